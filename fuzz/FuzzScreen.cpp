// What the targets that draw share: fonts loaded once and a shown form.
#include "fuzz/FuzzSupport.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

void fuzz::LoadFonts()
{
    TBitmap bitmap;
    bitmap.SetSize(8, 8);
    bitmap.GetCanvas()->GetFont()->SetName(u"Arial");
    bitmap.GetCanvas()->TextWidth(u"Ag");
}

TForm* fuzz::ShownForm(int width, int height)
{
    InstallDeviceContextFactory();
    LoadFonts();
    auto* form = new TForm(nullptr);
    form->SetPosition(poDesigned);
    form->SetBounds(0, 0, width, height);
    form->Show();
    return form;
}

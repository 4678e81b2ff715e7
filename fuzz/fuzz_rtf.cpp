// Rich text (RTF) a user pastes or opens: read into the rich text model and
// written back out, then loaded into the platform's rich edit on a form,
// measured and drawn with EM_FORMATRANGE, and its content read back as RTF.
// Foreign and hostile RTF is read as far as it makes sense and never raises.
#include "fuzz/FuzzSupport.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/RichEdit.h"

namespace {

TRichEdit* g_edit = nullptr;
TBitmap* g_page = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UsePrivateFolders();
    TForm* form = fuzz::ShownForm(400, 300);
    g_edit = new TRichEdit(form);
    g_edit->SetBounds(10, 10, 300, 200);
    g_edit->SetParent(form);
    g_page = new TBitmap;
    g_page->SetSize(160, 120);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    TRichDocument doc;
    ReadRtf(bytes, TRichCharFormat {}, doc);
    TRichDocument again;
    ReadRtf(WriteRtf(doc), TRichCharFormat {}, again);
    doc.PlainText();

    g_edit->SetRtf(bytes);
    g_edit->RequiredSize();
    g_edit->GetRtf();
    FORMATRANGE fr {};
    fr.hdc = fr.hdcTarget = g_page->GetCanvas()->GetHandle();
    fr.rc = TRect(0, 0, 160 * 15, 120 * 15);
    fr.rcPage = fr.rc;
    fr.chrg.cpMin = 0;
    fr.chrg.cpMax = -1;
    g_edit->Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&fr));
    g_edit->Perform(EM_FORMATRANGE, 0, 0);
    return 0;
}

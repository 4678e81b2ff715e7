// Grid settings a user may be sent: the column-state text, the visual
// properties file (then the grid is painted with them), the print settings
// of an ini file (then a print preview is drawn with them) and the column
// widths and order stored in an ini file. The first byte chooses; the rest
// is the text or file. A bad text must give an exception of the library's
// own; the grid must still paint and print.
#include "fuzz/FuzzSupport.h"
#include "grid/core/DedOzovedUrad.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"

namespace {

TForm* g_form = nullptr;
TBitmap* g_settings_page = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UsePrivateFolders();
    g_form = fuzz::ShownForm(320, 240);
    g_settings_page = new TBitmap;
    g_settings_page->SetSize(200, 160);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::TInput in(data, size);
    const std::uint8_t choice = in.Byte();
    const std::string_view rest = in.Rest();

    auto grid = std::make_unique<TDedOzovedUrad>(g_form);
    grid->SetParent(g_form);
    grid->SetBounds(0, 0, 300, 200);
    grid->SetColCount(4);
    grid->SetRowCount(4);
    for (int c = 0; c < 4; ++c)
        grid->SetCellEx(c, 1, u"x" + IntToStr(c));
    if (choice & 8)
        grid->HideColumn(2);
    try {
        switch (choice % 4) {
        case 0: grid->StringToColumnStates(fuzz::Text(rest)); break;
        case 1: grid->LoadVisualProps(fuzz::InputFile("look.txt", rest)); break;
        case 2: grid->LoadPrintSettings(fuzz::InputFile("print.ini", rest), u"Print"); break;
        default: {
            TColumnSize& columns = *grid->GetColumnSize();
            columns.SetLocation(clIniFile);
            columns.SetKey(fuzz::InputFile("columns.ini", rest));
            columns.SetSection(u"Columns");
            grid->ReadColSizes();
            grid->LoadColPositions();
            break;
        }
        }
    } catch (const Exception&) {
    }
    if (choice % 4 == 2) {
        g_settings_page->GetCanvas()->FillRect(TRect(0, 0, 200, 160));
        try {
            grid->PrintPreview(g_settings_page->GetCanvas(), TRect(0, 0, 200, 160));
        } catch (const Exception&) {
        }
    } else {
        grid->Invalidate();
        Application->ProcessMessages();
    }
    return 0;
}

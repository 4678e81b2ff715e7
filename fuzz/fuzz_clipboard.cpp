// What a user pastes or drops on the string grid from another program. The
// first byte chooses the road: the input as a clipboard block of Unicode
// text (its bytes as they are, or its UTF-8 decoded), of UTF-8 text, of
// "Rich Text Format", of "HTML Format" (with the text a browser puts beside
// it) or of the grid's private cell format,
// pasted at the grid's start or into its selection (with the smart fill);
// or the input dropped on a cell as text or as a cell stream. The second
// byte sets the grid's paste switches and where the selection or drop is.
// A bad block must give an exception of the library's own or paste nothing.
#include <cstring>

#include "fuzz/FuzzSupport.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/views/io/GridOleDrop.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Clipboard.h"

namespace {

TForm* g_clipboard_form = nullptr;

void PutOnClipboard(const std::vector<std::pair<UINT, std::string_view>>& blocks)
{
    if (!OpenClipboard(nullptr))
        std::abort();
    EmptyClipboard();
    for (const auto& [format, bytes] : blocks) {
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        if (!bytes.empty()) {
            std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
            GlobalUnlock(h);
        }
        SetClipboardData(format, h);
    }
    CloseClipboard();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UsePrivateFolders();
    g_clipboard_form = fuzz::ShownForm(420, 260);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::TInput in(data, size);
    const std::uint8_t choice = in.Byte();
    const std::uint8_t flags = in.Byte();
    const std::string_view bytes = in.Rest();

    auto grid = std::make_unique<TDedOzovedUrad>(g_clipboard_form);
    grid->SetParent(g_clipboard_form);
    grid->SetBounds(0, 0, 400, 240);
    grid->SetDefaultColWidth(60);
    grid->SetDefaultRowHeight(20);
    grid->SetColCount(5);
    grid->SetRowCount(8);
    grid->SetCellEx(2, 2, u"kept");
    if (!(flags & 1))
        grid->SetOptions(grid->GetOptions() + TGridOptions { goEditing });
    TNavigation& nav = *grid->GetNavigation();
    nav.SetAllowSmartClipboard(flags & 2);
    nav.SetClipboardPasteAction(flags & 4 ? paInsert : paReplace);
    nav.SetAllowClipboardColGrow(!(flags & 8));
    nav.SetAllowClipboardRowGrow(!(flags & 8));
    nav.SetAllowRTFClipboard(true);
    nav.SetAllowFmtClipboard(true);
    grid->SetExcelClipboardFormat(flags & 16);
    const int col = 1 + (flags >> 5) % 4, row = 1 + (flags >> 5);
    TGridRect selection { col, row, col + (choice >> 4) % 3, row + (choice >> 6) };
    grid->SetSelection(selection);

    static const UINT rtf = RegisterClipboardFormat(u"Rich Text Format");
    static const UINT html = RegisterClipboardFormat(u"HTML Format");
    static const UINT cells = RegisterClipboardFormat(u"TDedOzovedUrad Cells");
    const String text = fuzz::Text(bytes);
    const std::string_view wide(reinterpret_cast<const char*>(text.data()), text.size() * 2);
    try {
        switch (choice % 8) {
        case 0: PutOnClipboard({ { CF_UNICODETEXT, bytes } }); break;
        case 1: PutOnClipboard({ { CF_TEXT, bytes } }); break;
        case 2: PutOnClipboard({ { rtf, bytes } }); break;
        case 3: PutOnClipboard({ { html, bytes }, { CF_UNICODETEXT, wide } }); break;
        case 4: PutOnClipboard({ { cells, bytes } }); break;
        case 7: PutOnClipboard({ { CF_UNICODETEXT, wide } }); break;
        }
        const TPoint at = grid->ClientToScreen(TPoint(col * 60 + 5, row * 20 + 5));
        TComPtr<TGridDropTarget> target(new TGridDropTarget(grid.get()));
        switch (choice % 8) {
        case 5: target->DropText(at, text); break;
        case 6: {
            auto stream = std::make_unique<TMemoryStream>();
            if (!bytes.empty())
                stream->WriteBuffer(bytes.data(), Int64(bytes.size()));
            target->DropStream(at, std::move(stream));
            break;
        }
        default:
            if (choice & 8)
                grid->PasteSelectionFromClipboard();
            else
                grid->PasteFromClipboard();
        }
    } catch (const Exception&) {
    }
    return 0;
}

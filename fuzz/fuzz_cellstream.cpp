// The string grid's own formats, as a user opens a file or another grid's
// cells arrive: the binary cell stream (loaded whole, at a point, pasted
// with the grid growing or rows inserted, its head read as a drop does),
// the grid text stream and the grid text file. The first byte chooses the
// road and the grid's switches, the second the point; the rest is the
// stream or file. A bad input must give an exception of the library's own.
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/views/io/GridCellIO.h"
#include "platform/rtl/Streams.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UsePrivateFolders();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::TInput in(data, size);
    const std::uint8_t choice = in.Byte();
    const std::uint8_t place = in.Byte();
    const std::string_view bytes = in.Rest();

    TDedOzovedUrad grid { nullptr };
    grid.SetColCount(4);
    grid.SetRowCount(5);
    grid.SetCellEx(2, 2, u"kept");
    grid.SetSaveFixedCells(!(choice & 8));
    grid.SetSaveHiddenCells(choice & 16);
    grid.SetMultilinecells(choice & 32);
    if (choice & 64)
        grid.HideColumn(1);
    TNavigation& nav = *grid.GetNavigation();
    nav.SetAllowClipboardColGrow(!(choice & 128));
    nav.SetAllowClipboardRowGrow(!(choice & 128));
    nav.SetClipboardPasteAction(place & 128 ? paInsert : paReplace);
    const TPoint at((place & 7), (place >> 3) & 15);

    TMemoryStream stream;
    if (!bytes.empty())
        stream.WriteBuffer(bytes.data(), Int64(bytes.size()));
    stream.SetPosition(0);
    try {
        switch (choice % 8) {
        case 0: grid.LoadFromBinStream(stream); break;
        case 1: grid.LoadAtPointFromBinStream(at, stream); break;
        case 2: {
            int rows = 0, cols = 0;
            String heights;
            ReadCellStreamHead(stream, rows, cols, heights);
            stream.SetPosition(0);
            grid.PasteCellStream(at.X, at.Y, stream, cols, rows);
            break;
        }
        case 3: grid.LoadFromStream(stream); break;
        case 4: grid.LoadFromFile(fuzz::InputFile("grid.txt", bytes)); break;
        case 5: grid.LoadFromBinFile(fuzz::InputFile("grid.bin", bytes)); break;
        default: grid.LoadFromBinStream(stream); break;
        }
    } catch (const Exception&) {
        return 0;
    }
    if (choice % 8 < 6)
        return 0;
    // What the grid took in, it must be able to read back as its own.
    TMemoryStream again;
    grid.SaveToBinStream(again);
    again.SetPosition(0);
    TDedOzovedUrad copy { nullptr };
    try {
        copy.LoadFromBinStream(again);
    } catch (const Exception&) {
        std::abort();
    }
    return 0;
}

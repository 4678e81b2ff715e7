// Delimited text into the string grid, as a user opens a CSV file: the
// first byte chooses the delimiter ("," ";" TAB, character 164, or guessed
// from the text), whether the text is loaded or inserted below the rows
// already there, whether a row is out of view and the hidden cells are
// read, and whether the grid is then appended to the same file; the second
// sets the reader's switches and row limits; the rest is the file. A bad
// file must give an exception of the library's own, and an append must
// keep the file's bytes (but for the grid's own marked footer's line at its
// end, which an append under the last-row footer writes anew).
#include <fstream>
#include <iterator>

#include "fuzz/FuzzSupport.h"
#include "grid/core/DedOzovedUrad.h"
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
    const std::uint8_t flags = in.Byte();
    const std::string_view text = in.Rest();
    static const Char delimiters[] = { u',', u';', u'\t', Char(164), Char(0) };

    TDedOzovedUrad grid { nullptr };
    grid.SetColCount(3);
    grid.SetRowCount(4);
    grid.SetCellEx(1, 1, u"kept");
    grid.SetDelimiter(delimiters[choice % 5]);
    grid.SetCSVMultilineCellImport(!(flags & 1));
    grid.SetJavaCSV(flags & 2);
    grid.SetLoadFirstRow(!(flags & 4));
    grid.SetCSVTrimSpaces(!(flags & 8));
    grid.SetSaveFixedCells(!(flags & 16));
    grid.GetFloatingFooter()->SetVisible(flags & 32);
    // With the hidden cells a load fills the rows out of view too.
    if (choice & 16) {
        grid.SetSaveHiddenCells(true);
        grid.HideRow(2);
    }
    const int maxRows = (flags & 64) ? 2 : 0;
    const int ignoreRows = (flags & 128) ? 1 : 0;
    try {
        if (choice & 8) {
            grid.InsertFromCSV(fuzz::InputFile("insert.csv", text), maxRows, ignoreRows);
        } else {
            TMemoryStream stream;
            if (!text.empty())
                stream.WriteBuffer(text.data(), Int64(text.size()));
            stream.SetPosition(0);
            grid.LoadFromCSVStream(stream, maxRows, ignoreRows);
        }
    } catch (const Exception&) {
    }
    if (choice & 32) {
        const String file = fuzz::InputFile("append.csv", text);
        try {
            grid.AppendToCSV(file, bool(flags & 1));
        } catch (const Exception&) {
        }
        std::ifstream in(StringToUtf8(file), std::ios::binary);
        const std::string after { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
        const bool footerLine = grid.GetFloatingFooter()->GetVisible() && grid.GetSaveFixedCells();
        if (!footerLine && after.compare(0, text.size(), text) != 0)
            std::abort();
    }
    return 0;
}

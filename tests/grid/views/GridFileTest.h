#pragma once
// What the tests of the grid's file formats share: file bytes in and out,
// paths as grid texts, and a grid filled from a table of texts.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/FloatingFooter.h"
#include "platform/win/Clipboard.h"
#include "tests/support/Fixtures.h"

namespace gridfiletest {

inline String P(const std::filesystem::path& Path) { return Utf8ToString(Path.string()); }

inline std::string ReadBytes(const std::filesystem::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

inline void WriteBytes(const std::filesystem::path& Path, const std::string& Bytes)
{
    std::ofstream Out(Path, std::ios::binary);
    Out << Bytes;
}

// What the clipboard holds as text.
inline String ClipText()
{
    String Text;
    if (!OpenClipboard(nullptr))
        return Text;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        Text = static_cast<const Char*>(GlobalLock(h));
        GlobalUnlock(h);
    }
    CloseClipboard();
    return Text;
}

// A grid without fixed lines of two columns and one row, under the
// last-row footer summing column 1 where Footed (the footer's row then
// below that row), as a program shows a price list.
inline void TwoColumnGrid(TDedOzovedUrad& G, bool Footed)
{
    G.SetFixedRows(0);
    G.SetFixedCols(0);
    G.SetColCount(2);
    G.SetRowCount(Footed ? 2 : 1);
    if (Footed) {
        G.GetFloatingFooter()->SetFooterStyle(fsFixedLastRow);
        G.GetFloatingFooter()->SetVisible(true);
        G.GetFloatingFooter()->SetColumnCalc(1, acSUM);
    }
}

// The texts of a two-column grid, row by row.
using TTwoColumns = std::vector<std::pair<String, String>>;
inline TTwoColumns TwoColumnRows(TDedOzovedUrad& G)
{
    TTwoColumns Rows;
    for (int r = 0; r < G.GetRowCount(); ++r)
        Rows.push_back({ G.GetCellEx(0, r), G.GetCellEx(1, r) });
    return Rows;
}

// A grid without fixed lines holding rows x columns of texts, and a folder
// of the test's own.
struct TTextGridTest : ::testing::Test {
    TDedOzovedUrad G { nullptr };
    testsupport::TempDir Dir;

    void Fill(const std::vector<std::vector<String>>& Rows)
    {
        G.SetFixedRows(0);
        G.SetFixedCols(0);
        G.SetRowCount(int(Rows.size()));
        G.SetColCount(int(Rows[0].size()));
        for (int r = 0; r < int(Rows.size()); ++r)
            for (int c = 0; c < int(Rows[r].size()); ++c)
                G.SetCellEx(c, r, Rows[r][c]);
    }
};

} // namespace gridfiletest

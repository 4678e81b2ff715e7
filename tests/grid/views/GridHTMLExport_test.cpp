/*
 * Exercises export of a text grid to HTML, mostly as a string through SaveRectToHTMLString over
 * the whole grid. Each test fills the grid and sets options, exports it, and then checks the
 * output. The checks compare a golden table, or look for substrings and count them, or read the
 * saved files, or parse XHTML with libxml2. The cases cover per-look style classes, merged cells,
 * links and their escaping, hidden columns beside merges, widths on the header row, file
 * encodings, picture files and well-formed XHTML.
 */
#include <gtest/gtest.h>

#include <libxml/parser.h>

#include <filesystem>

#include "grid/core/DedOzovedUrad.h"
#include "tests/grid/views/GridFileTest.h"

using namespace gridfiletest;

namespace {

struct HTMLExport : TTextGridTest {
    // Exports every cell, fixed rows and columns included. Dir is the folder given for picture
    // files, which is empty by default.
    String Html(const String& Dir = String())
    {
        TGridRect R;
        R.Left = 0;
        R.Top = 0;
        R.Right = G.GetColCount() - 1;
        R.Bottom = G.GetRowCount() - 1;
        return G.SaveRectToHTMLString(R, Dir);
    }
    // The search resumes one character past each hit, so overlapping hits count: "aa" is found
    // twice in "aaa".
    static int Count(const String& Text, StringView What)
    {
        int n = 0;
        for (std::size_t p = Text.find(What); p != String::npos; p = Text.find(What, p + 1))
            ++n;
        return n;
    }
};

TEST_F(HTMLExport, TwoByTwoGolden)
{
    Fill({ { u"a", u"" }, { u"b", u"c" } });
    // Only the first column gets a width, so only its cells carry width=40px. The empty cell is
    // written as &nbsp;, and all cells share the single class c0.
    G.GetHTMLSettings()->GetColWidths()->Add(40);
    const String Style = u"background-color: #FFFFFF;color: #000000;font-size:8pt;font-family: Tahoma;vertical-align: top";
    EXPECT_EQ(Html(),
        u"<style>\r\n.c0 {" + Style
            + u"}\r\n</style>\r\n"
              u"<table border=\"1\" cellspacing=\"0\" cellpadding=\"0\"  width=\"100%\">\r\n"
              u"<tr><td class=\"c0\" width=40px>a</td><td class=\"c0\">&nbsp;</td></tr>\r\n"
              u"<tr><td class=\"c0\" width=40px>b</td><td class=\"c0\">c</td></tr>\r\n"
              u"</table>\r\n");
}

TEST_F(HTMLExport, DistinctLooksMergesAndLinks)
{
    Fill({ { u"a", u"b", u"http://x.org/p?q=1" }, { u"c", u"d", u"http://e/\"onclick=x" }, { u"e", u"f", u"mailto:me@x.org" } });
    // One differently coloured cell gives a second class, c1, so exactly two class definitions
    // start with ".c".
    G.GetCellProperties(1, 0)->SetBrushColor(clRed);
    // The merge covers columns 0 to 1 on rows 1 to 2, written once at cell (0,1) with both spans.
    G.MergeCells(0, 1, 2, 2);
    G.SetURLShow(true);
    const String H = Html();
    EXPECT_NE(H.find(u".c1 {background-color: #FF0000;"), String::npos);
    EXPECT_EQ(Count(H, u".c"), 2);
    EXPECT_NE(H.find(u"<td class=\"c0\" colspan=\"2\" rowspan=\"2\">c</td>"), String::npos);
    EXPECT_EQ(Count(H, u"<td"), 6); // nine cells, three covered by the merge
    // With URLShow on, the link text drops the scheme while href keeps the whole URL. The quote in
    // the second URL is escaped as &quot;, and SetURLFull brings the scheme back into the text.
    EXPECT_NE(H.find(u"<a href=\"http://x.org/p?q=1\">x.org/p?q=1</a>"), String::npos);
    EXPECT_NE(H.find(u"<a href=\"http://e/&quot;onclick=x\">"), String::npos);
    EXPECT_NE(H.find(u"<a href=\"mailto:me@x.org\">me@x.org</a>"), String::npos);
    G.SetURLFull(true);
    EXPECT_NE(Html().find(u"<a href=\"http://x.org/p?q=1\">http://x.org/p?q=1</a>"), String::npos);
}

// A merged area right of a hidden column is written once, at its base
// cell, spanning the columns it shows.
TEST_F(HTMLExport, MergeRightOfAHiddenColumn)
{
    Fill({ { u"a", u"b", u"c", u"d", u"e" }, { u"f", u"g", u"h", u"i", u"j" } });
    struct TCase {
        const char* What;
        int Hide;
        String Row1;
    };
    const TCase Cases[] = {
        { "hidden left of the area", 1, u"<tr><td>f</td><td>h</td><td colspan=\"2\">i</td></tr>" },
        { "hidden inside the area", 4, u"<tr><td>f</td><td>g</td><td>h</td><td>i</td></tr>" },
    };
    for (const TCase& c : Cases) {
        SCOPED_TRACE(c.What);
        // Each case undoes the hiding and merging of the previous one, so the cases stay
        // independent.
        G.UnHideColumnsAll();
        G.SplitAllCells();
        // Column 3, row 1, two columns wide and one row high: cells i and j.
        G.MergeCells(3, 1, 2, 1);
        G.HideColumn(c.Hide);
        String H = Html();
        // Only the cells and their attributes matter here.
        for (std::size_t p; (p = H.find(u" class=\"c0\"")) != String::npos;)
            H.erase(p, 11);
        EXPECT_NE(H.find(c.Row1), String::npos) << StringToUtf8(H);
    }
}

TEST_F(HTMLExport, HeaderRowCarriesTheWidths)
{
    Fill({ { u"H1", u"H2" }, { u"a", u"b" } });
    G.SetFixedRows(1);
    G.GetHTMLSettings()->GetColWidths()->Add(10);
    G.GetHTMLSettings()->GetColWidths()->Add(20);
    const String H = Html();
    EXPECT_NE(H.find(u"width=10px>H1</td>"), String::npos);
    EXPECT_NE(H.find(u"width=20px>H2</td>"), String::npos);
    // The third width= is the table's width="100%".
    EXPECT_EQ(Count(H, u"width="), 3); // the table's and the two header cells'
}

TEST_F(HTMLExport, FilesInUSASCIIAndInTheGridsEncoding)
{
    Fill({ { u"caf\u00E9" } });
    const auto Ascii = Dir / "a.html", Utf = Dir / "u.html";
    // The third argument picks the encoding: without it é becomes "?", and with it the file starts
    // with the UTF-8 byte order mark and holds é as UTF-8.
    G.SaveToHTML(P(Ascii), false, false);
    G.SaveToHTML(P(Utf), false, true);
    const std::string A = ReadBytes(Ascii), U = ReadBytes(Utf);
    EXPECT_EQ(A.find("caf\xC3\xA9"), std::string::npos);
    EXPECT_NE(A.find("caf?"), std::string::npos);
    EXPECT_EQ(U.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(U.find("caf\xC3\xA9"), std::string::npos);
}

// Header pictures and body pictures keep distinct files.
TEST_F(HTMLExport, EveryPictureOfAnExportIsKept)
{
    Fill({ { u"h", u"h" }, { u"b", u"b" } });
    G.SetFixedRows(1);
    TBitmap Bmp;
    Bmp.SetSize(3, 3);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            G.AddBitmap(c, r, &Bmp, false, haLeft, vaTop);
    // The trailing slash is needed because the pictures are written under this folder as
    // images/img1.jpg to img4.jpg.
    const String D = P(Dir.path()) + u"/";
    const String H = Html(D);
    // Two header pictures and two body pictures must give four distinct references and four files.
    EXPECT_EQ(Count(H, u"<img src= \"file://"), 4);
    for (int i = 1; i <= 4; ++i)
        EXPECT_TRUE(std::filesystem::exists(Dir / "images" / ("img" + std::to_string(i) + ".jpg"))) << i;
}

TEST_F(HTMLExport, XHTMLIsWellFormedXML)
{
    Fill({ { u"a & b \u00E9 <x>", u"" }, { u"line\r\nbreak", u"http://x.org/?a=1" } });
    G.GetHTMLSettings()->SetXHTML(true);
    G.GetHTMLSettings()->SetConvertSpecialChars(true);
    G.GetHTMLSettings()->SetNonBreakingText(true);
    G.GetHTMLSettings()->GetColWidths()->Add(30);
    G.SetURLShow(true);
    TBitmap Bmp;
    Bmp.SetSize(3, 3);
    G.AddBitmap(1, 0, &Bmp, false, haLeft, vaTop);
    const std::string X = StringToUtf8(Html(P(Dir.path()) + u"/"));
    // XML predefines no &nbsp;, so the non-breaking space must appear as the numeric &#160; for
    // the parse below to succeed. Line breaks become <br />.
    EXPECT_NE(X.find("&#160;"), std::string::npos);
    EXPECT_NE(X.find("<br />"), std::string::npos);
    EXPECT_EQ(X.find("<HTML"), std::string::npos);
    // NONET keeps the parser off the network and NOERROR silences its reports. A null result means
    // the output is not well-formed.
    xmlDocPtr Doc = xmlReadMemory(X.data(), int(X.size()), "x.html", nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR);
    EXPECT_NE(Doc, nullptr) << X;
    if (Doc)
        xmlFreeDoc(Doc);
}

} // namespace

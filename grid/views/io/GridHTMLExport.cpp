// A rectangle of the grid as an HTML table: one style class per distinct
// cell look, merged cells as spans, links, and cell pictures as JPEG files
// beside the page. The clipboard's HTML copy uses the same text.
//
// With XHTML the output is well-formed XML: lower-case tags, empty
// elements closed, and "&#160;" in place of the HTML-only "&nbsp;".

#include <sys/stat.h>

#include "foundation/VuzErazs.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridUtils.h"
#include "grid/views/GridDataViewsImpl.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/JPEG.h"
#include "richtext/MiniHTML.h"

using namespace VuzEraz;

namespace {

// Sentinel colour that Style presets on the brush and the font; a colour still equal to it after
// the grid's visual properties are read is left out of the style.
constexpr TColor NoColor = TColor(2147483647);

// Markup characters of an attribute value.
String EscapeAttribute(StringView s)
{
    String r;
    r.reserve(s.size());
    for (Char c : s) {
        // Only these four characters change and everything else is copied as it is, so the result
        // belongs inside double quotes, which is how every caller here writes it.
        switch (c) {
        case u'&': r += u"&amp;"; break;
        case u'"': r += u"&quot;"; break;
        case u'<': r += u"&lt;"; break;
        case u'>': r += u"&gt;"; break;
        default: r += c;
        }
    }
    return r;
}

// The search resumes after each replacement, so inserted text is never scanned again: replacing "
// " with "&nbsp;" in "a b" gives "a&nbsp;b" and does not touch the new ampersand.
String ReplaceAll(const String& s, StringView From, StringView To)
{
    String r;
    std::size_t p = 0;
    while (true) {
        const std::size_t q = s.find(From, p);
        if (q == String::npos)
            break;
        r.append(s, p, q - p);
        r += To;
        p = q + From.size();
    }
    r.append(s, p, String::npos);
    return r;
}

// The markup characters as XML's own entities and every other character
// beyond ASCII by its number: named HTML entities are no XML.
String EscapeXML(StringView s)
{
    String r;
    r.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const Char c = s[i];
        // A high surrogate followed by a low one becomes a single numeric reference. For example,
        // 0xD83D then 0xDE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is written as
        // "&#128512;". A lone surrogate falls through to the next branch and is written with its
        // own number.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] < 0xE000) {
            r += u"&#" + IntToStr(0x10000 + ((int(c) - 0xD800) << 10) + (int(s[i + 1]) - 0xDC00)) + u";";
            ++i;
        } else if (c > 127)
            r += u"&#" + IntToStr(int(c)) + u";";
        else if (c == u'&' || c == u'"' || c == u'<' || c == u'>')
            r += EscapeAttribute(StringView(&c, 1));
        else
            r += c;
    }
    return r;
}

// Every character at or below the space counts as blank, control characters included, so an empty
// text is blank too.
bool IsBlank(StringView s)
{
    for (Char c : s)
        if (c > u' ')
            return false;
    return true;
}

bool MakeFolder(const String& Dir)
{
    // An empty path needs no folder. Otherwise the result of ForceDirectories decides whether
    // ImageTag may write there.
    if (Dir.empty() || DirectoryExists(Dir))
        return true;
    return ForceDirectories(Dir);
}

// One export: its style classes, its picture counter and its options.
struct THTMLWriter {
    TDedOzovedUrad& G;
    THTMLSettings& S;
    String Dir;
    // XHTML output: it selects "&#160;", "<br />", self-closed image tags and quoted width values.
    bool X;
    // Distinct style texts in the order first met; the position of a text is its class number,
    // written as ".cN".
    std::vector<String> Styles;
    // Numbers the picture files across the whole export, starting at 1 and growing by one per
    // saved image, whether or not the save succeeds.
    int Picture { 1 };

    String Space() const { return X ? u"&#160;" : u"&nbsp;"; }
    String Br() const { return X ? u"<br />" : u"<br>"; }

    // Equal style texts share one class. The first style gets 0 and a second, different one gets
    // 1; the first seen again gets 0 again.
    int StyleClass(const String& Style)
    {
        for (std::size_t i = 0; i < Styles.size(); ++i)
            if (Styles[i] == Style)
                return int(i);
        Styles.push_back(Style);
        return int(Styles.size() - 1);
    }

    // Saves the picture as the next JPEG file; the image tag.
    String ImageTag(TGraphic* Graphic)
    {
        const String Folder = Dir + S.GetImageFolder();
        if (!MakeFolder(Folder))
            throw Exception(u"Cannot create " + Folder);
        // Built as Dir + image folder + "/" + base name + counter; with base "img" the third
        // picture goes to "img3.jpg".
        const String Path = Folder + u"/" + S.GetImageBaseName() + IntToStr(Picture++) + u".jpg";
        // A JPEG is saved as it stands. Any other graphic is drawn onto a bitmap of its own size
        // and converted, so every file is a JPEG.
        if (auto* J = dynamic_cast<TJPEGImage*>(Graphic)) {
            J->SaveToFile(Path);
        } else {
            TBitmap Bmp;
            Bmp.SetSize(Graphic->GetWidth(), Graphic->GetHeight());
            Bmp.GetCanvas()->Draw(0, 0, Graphic);
            TJPEGImage Jpeg;
            Jpeg.Assign(&Bmp);
            Jpeg.SaveToFile(Path);
        }
        return u"<img src= \"file://" + EscapeAttribute(Path) + (X ? u"\" />" : u"\">");
    }

    // The cell text as HTML: escaped, spaces kept, line breaks and links.
    String CellText(const String& Raw, bool Header)
    {
        String t = Raw;
        // Escaping comes first so that the "&nbsp;" and "<br>" inserted afterwards are not escaped
        // again.
        if (S.GetConvertSpecialChars())
            t = X ? EscapeXML(t) : VovHTMLE::EscapeHTMLText(t, true);
        if (S.GetNonBreakingText())
            t = ReplaceAll(t, u" ", Space());
        // CR LF is first folded to CR, then each CR becomes one break. A lone LF is left as it is.
        t = ReplaceAll(ReplaceAll(t, u"\r\n", u"\r"), u"\r", Br());
        // No link is made when the text already contains a closing tag. The href always takes the
        // raw cell text, while the visible part comes from the escaped text.
        if (G.GetURLShow() && t.find(u"</") == String::npos) {
            const std::size_t Mail = Raw.find(u"mailto:");
            const std::size_t Web = t.find(u"://");
            if (Mail != String::npos)
                t = u"<a href=\"" + EscapeAttribute(Raw) + u"\">" + t.substr(std::min(t.size(), t.find(u"mailto:") + 7))
                    + u"</a>";
            else if (Web != String::npos)
                t = u"<a href=\"" + EscapeAttribute(Raw) + u"\">"
                    + (G.GetURLFull() ? t : t.substr(Web + 3, 255)) + u"</a>";
        }
        // A header cell gets a space only when it is empty; a data cell gets one when it is blank,
        // so neither is written without content.
        if (Header ? t.empty() : IsBlank(t))
            t = Space();
        return t;
    }

    String Style(int c, int r, bool Fixed)
    {
        TBrush Brush;
        TFont Font;
        Font.Assign(G.GetFont());
        Brush.SetColor(NoColor);
        Font.SetColor(NoColor);
        TGridDrawState State;
        if (Fixed)
            State.Include(gdFixed);
        TColor ColorTo = clNone, Mirror = clNone, MirrorTo = clNone;
        TAlignment HA = taLeftJustify;
        TVAlignment VA = vtaTop;
        bool WW = G.GetWordWrap();
        TCellGradientDirection GD {};
        G.GetVisualProperties(ShownColOf(c), ShownRowOf(r), State, false, false, &Brush, ColorTo, Mirror, MirrorTo,
            &Font, HA, VA, WW, GD);
        // Fixed cells take the grid's fixed colour instead of the brush colour from the visual
        // properties.
        TColor Back = Fixed ? G.GetFixedColor() : Brush.GetColor();
        std::vector<String> D;
        if (Back != NoColor && S.GetSaveColor())
            D.push_back(u"background-color: #" + ColorToHexRGB(ColorToRGB(Back)));
        if (Font.GetColor() != NoColor && S.GetSaveColor())
            D.push_back(u"color: #" + ColorToHexRGB(ColorToRGB(Font.GetColor())));
        D.push_back(u"font-size:" + IntToStr(Font.GetSize()) + u"pt");
        if (Font.GetStyle().Contains(fsItalic))
            D.push_back(u"font-style: italic");
        if (Font.GetStyle().Contains(fsBold))
            D.push_back(u"font-weight: bold");
        D.push_back(u"font-family: " + Font.GetName());
        // Left alignment writes no rule; vertical alignment is always written.
        if (HA == taRightJustify)
            D.push_back(u"text-align: right");
        else if (HA == taCenter)
            D.push_back(u"text-align: center");
        D.push_back(VA == vtaTop ? u"vertical-align: top" : VA == vtaCenter ? u"vertical-align: middle" : u"vertical-align: bottom");
        String Text;
        // Declarations are joined with ";", for example "font-size:10pt;font-family:
        // Arial;vertical-align: top".
        for (std::size_t i = 0; i < D.size(); ++i) {
            if (i)
                Text += u";";
            Text += D[i];
        }
        // A second result is passed back through a member. Cell reads it right after calling
        // Style, so nothing may run a different Style call in between.
        WrapOut = WW;
        return Text;
    }
    bool WrapOut { false };

    // The content of a cell with a picture; empty when the cell has none
    // (then the plain text is written).
    bool PictureContent(int c, int RC, int r, const String& Text, String& Out)
    {
        // Returns true when Out replaces the cell content. Bitmaps and pictures come after the
        // text, image-list pictures before it. A data image shows only its picture, and an empty
        // string when the cell value is no number or no valid index.
        if (!S.GetExportImages())
            return false;
        TCellGraphic* Gr = G.GetCellGraphic(StoredColOf(RC), ShownRowOf(r));
        if (!Gr)
            return false;
        TCustomImageList* Images = G.GetGridImages();
        auto ListImage = [&](int Idx) -> String {
            TBitmap Bmp;
            if (!Images || Idx < 0 || Idx >= Images->GetCount() || !Images->GetBitmap(Idx, &Bmp))
                return String();
            return ImageTag(&Bmp);
        };
        switch (Gr->GetCellType()) {
        case ctBitmap:
            if (!Gr->GetCellBitmap() || Gr->GetCellBitmap()->GetEmpty())
                return false;
            Out = Text + ImageTag(Gr->GetCellBitmap());
            return true;
        case ctPicture: {
            TPicture* Pic = Gr->GetCellPicture();
            if (!Pic || !Pic->GetGraphic() || Pic->GetGraphic()->GetEmpty())
                return false;
            Out = Text + ImageTag(Pic->GetGraphic());
            return true;
        }
        case ctInterface: {
            IGridCellObject* I = Gr->GetCellInterface();
            if (!I)
                return false;
            const TRect CR = G.CellRect(ShownColOf(c), ShownRowOf(r));
            // A zero or negative size from the object falls back to the cell's rectangle. If
            // either side is still not positive, the plain text is written.
            const int W = I->GetWidth() > 0 ? I->GetWidth() : CR.Width();
            const int H = I->GetHeight() > 0 ? I->GetHeight() : CR.Height();
            if (W <= 0 || H <= 0)
                return false;
            TBitmap Bmp;
            Bmp.SetSize(W, H);
            I->Draw(Bmp.GetCanvas(), TRect(0, 0, W, H), RC, r, false, &G);
            Out = Text + ImageTag(&Bmp);
            return true;
        }
        case ctImageList: {
            const String Tag = ListImage(Gr->GetCellIndex());
            if (Tag.empty())
                return false;
            Out = Tag + Text;
            return true;
        }
        case ctDataImage: {
            int Idx = -1;
            String Tag;
            if (TryStrToInt(G.GetCellEx(StoredColOf(RC), ShownRowOf(r)), Idx))
                Tag = ListImage(Idx);
            Out = Tag;
            return true;
        }
        case ctImages: {
            String Tags;
            if (TIntList* L = Gr->GetCellImages())
                for (int i = 0; i < L->Count(); ++i)
                    Tags += ListImage((*L)[i]);
            Out = Tags + Text;
            return true;
        }
        // A node cell is marked with a leading "+" instead of a picture.
        case ctNode: Out = u"+" + Text; return true;
        default: return false;
        }
    }

    // c and r are shown positions and RC is the stored column behind c. A cell counts as fixed by
    // its shown position, fixed rows or fixed columns alike.
    String Cell(int c, int r, bool Header, int Left, bool Widths)
    {
        const int RC = G.DisplayToRealCol(ShownColOf(c)).Value;
        const bool Fixed = c < G.GetFixedCols() || r < G.GetFixedRows();
        String Attrs;
        // The columns in view the cell spans.
        const TGridRect Area = G.ShownFullCell(ShownColOf(c), ShownRowOf(r));
        // A merged area spanning shown columns 2 to 4 gets colspan="3"; rows work the same way
        // with rowspan.
        if (Area.Right > Area.Left)
            Attrs += u" colspan=\"" + IntToStr(Area.Right - Area.Left + 1) + u"\"";
        if (Area.Bottom > Area.Top)
            Attrs += u" rowspan=\"" + IntToStr(Area.Bottom - Area.Top + 1) + u"\"";
        const String StyleText = Style(c, r, Fixed);
        if (!WrapOut)
            Attrs += u" nowrap=\"nowrap\"";
        TIntList* W = S.GetColWidths();
        // The header row indexes the widths by shown column, data rows by offset from the
        // rectangle's left edge. With Left 1 and c 3, a header cell reads entry 3 and a data cell
        // reads entry 2.
        const int WIdx = Header ? c : c - Left;
        if ((Header || Widths) && WIdx >= 0 && WIdx < W->Count())
            Attrs += u" width=" + String(X ? u"\"" : u"") + IntToStr((*W)[WIdx]) + u"px" + String(X ? u"\"" : u"");
        const String Raw = G.SaveCell(StoredColOf(RC), ShownRowOf(r));
        const String Text = CellText(Raw, Header);
        String Content = Text;
        String Pic;
        if (PictureContent(c, RC, r, Text, Pic))
            Content = Pic;
        // The class number matches the ".cN" rule that SaveRectToHTMLString writes into the style
        // block.
        return u"<td class=\"c" + IntToStr(StyleClass(StyleText)) + u"\"" + Attrs + u">" + Content + u"</td>";
    }
};

} // namespace

String TDedOzovedUrad::SaveRectToHTMLString(const TGridRect& ARect, const String& dir)
{
    THTMLSettings& S = *GetHTMLSettings();
    // One writer serves the whole rectangle, so style classes and picture numbers are shared by
    // all of its cells.
    THTMLWriter W { *this, S, dir, S.GetXHTML(), {} };
    const String CRLF = u"\r\n";
    String Head;
    if (W.X) {
        Head += u"<?xml version=\"1.0\" encoding=\"utf-8\"?>" + CRLF;
        Head += u"<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\"" + CRLF;
        Head += u"\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">" + CRLF;
        Head += u"<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"en\" lang=\"en\">" + CRLF;
    }
    Head += S.GetHeaderText();
    Head += S.GetPrefixTag();
    std::vector<String> Lines;
    String Table = u"<table border=\"" + IntToStr(S.GetBorderSize()) + u"\" cellspacing=\"" + IntToStr(S.GetCellSpacing())
        + u"\" cellpadding=\"" + IntToStr(S.GetCellPadding()) + u"\" ";
    if (!S.GetSummary().empty())
        Table += u"summary=\"" + EscapeAttribute(S.GetSummary()) + u"\" ";
    if (!S.GetTableStyle().empty())
        Table += u" " + S.GetTableStyle() + u" ";
    Table += u" width=\"" + IntToStr(S.GetWidth()) + u"%\">";
    Lines.push_back(Table);
    // A merged area is written once, at its first cell in view.
    auto FirstShownOfArea = [this](int c, int r) {
        const TGridRect Area = ShownFullCell(ShownColOf(c), ShownRowOf(r));
        return Area.Left == c && Area.Top == r;
    };
    int First = ARect.Top;
    // Only row 0 becomes the header row, and only when fixed rows exist, the rectangle starts
    // inside them and fixed rows are saved. Data rows then resume at 1, whatever ARect.Top was.
    const bool HeaderRow = GetFixedRows() > 0 && ARect.Top < GetFixedRows() && (FSaveFixedCells || FSaveFixedRows);
    if (HeaderRow) {
        String Row = u"<tr>";
        for (int c = ARect.Left; c <= ARect.Right; ++c)
            if (FirstShownOfArea(c, 0))
                Row += W.Cell(c, 0, true, ARect.Left, false);
        Lines.push_back(Row + u"</tr>");
        First = 1;
    }
    ExportNotification(esExportStart, First);
    for (int r = First; r <= ARect.Bottom; ++r) {
        ExportNotification(esExportNextRow, r);
        String Row = u"<tr>";
        for (int c = ARect.Left; c <= ARect.Right; ++c)
            if (FirstShownOfArea(c, r))
                Row += W.Cell(c, r, false, ARect.Left, !HeaderRow);
        Lines.push_back(Row + u"</tr>");
    }
    ExportNotification(esExportDone, -1);
    Lines.push_back(u"</table>");
    if (!S.GetSuffixTag().empty())
        Lines.push_back(S.GetSuffixTag());
    if (!S.GetFooterText().empty())
        Lines.push_back(S.GetFooterText());
    if (W.X)
        Lines.push_back(u"</html>");
    // The style block is assembled last because the classes are only known after every cell is
    // written, yet it is placed in front of the table.
    String Result = Head + u"<style>" + CRLF;
    for (std::size_t i = 0; i < W.Styles.size(); ++i)
        Result += u".c" + IntToStr(int(i)) + u" {" + W.Styles[i] + u"}" + CRLF;
    Result += u"</style>" + CRLF;
    for (const String& L : Lines)
        Result += L + CRLF;
    return Result;
}

String TDedOzovedUrad::SaveToHTMLString(const String& dir)
{
    TGridRect R;
    const bool Cols = FSaveFixedCells || FSaveFixedCols, Rows = FSaveFixedCells || FSaveFixedRows;
    R.Left = Cols ? 0 : GetFixedCols();
    // Leaving out fixed columns drops those on the right as well as those on the left.
    R.Right = Cols ? GetColCount() - 1 : GetColCount() - GetFixedRightCols() - 1;
    R.Top = Rows ? 0 : GetFixedRows();
    // With 12 rows, one row below the data and fixed rows not saved, Bottom is 12 - 1 - 1 = 10.
    R.Bottom = (Rows ? GetRowCount() - FooterSpareRows() : GetRowCount() - GetRowsBelowData()) - 1;
    return SaveRectToHTMLString(R, dir);
}

void TDedOzovedUrad::WriteHTMLFile(const String& FileName, bool Append, bool Unicode, bool Show)
{
    THTMLSettings& S = *GetHTMLSettings();
    TStringList Lines;
    // If the existing file cannot be read, the new content is written without it. A header or
    // footer file that fails to load raises an error.
    if (Append && FileExists(FileName)) {
        try {
            Lines.LoadFromFile(FileName);
        } catch (const Exception&) {
        }
    }
    if (!S.GetHeaderFile().empty()) {
        TStringList H;
        H.LoadFromFile(S.GetHeaderFile());
        Lines.AddStrings(H);
    }
    String Dir = ExtractFilePath(FileName);
    for (Char& c : Dir)
        if (c == u'\\')
            c = u'/';
    Lines.Add(SaveToHTMLString(Dir));
    if (!S.GetFooterFile().empty()) {
        TStringList F;
        F.LoadFromFile(S.GetFooterFile());
        Lines.AddStrings(F);
    }
    // The grid's encoding is used only when Unicode is asked for and the grid has one; otherwise
    // the file is written as ASCII.
    Lines.SaveToFile(FileName, Unicode && GetEncoding() ? GetEncoding() : TEncoding::ASCII());
    // The finished file is opened when the caller asks for it or the settings preview
    // automatically.
    if (Show || S.GetAutoPreview())
        TVuzErazs::OpenFile(FileName);
}

void TDedOzovedUrad::SaveToHTML(const String& FileName, bool Show, bool Unicode)
{
    // Replaces the file; AppendToHTML below keeps the existing lines in front of the new content.
    WriteHTMLFile(FileName, false, Unicode, Show);
}

void TDedOzovedUrad::AppendToHTML(const String& FileName, bool Show, bool Unicode)
{
    WriteHTMLFile(FileName, true, Unicode, Show);
}

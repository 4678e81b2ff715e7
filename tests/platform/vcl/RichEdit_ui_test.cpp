/*
 * Drives a rich edit control through its messages and properties, then checks the results as drawn
 * pixels, text, parent notifications and saved RTF. The fixture puts the edit inside a
 * TNotifyPanel so that the WM_NOTIFY codes the edit sends are recorded. Its Format helper runs
 * EM_FORMATRANGE into a TBitmapDC, and Count and Ink then inspect what was drawn. Load feeds RTF
 * through the control's Lines, so each test starts from known formatted text. Printing is checked
 * by rendering into a PDF page and rasterising it with pdftoppm.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/gdi/Codecs.h"
#include "platform/gdi/Printer.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/RichEdit.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "tests/platform/vcl/SimpleControlsFixture.h"
#include "tests/support/Fixtures.h"

namespace {

// Red "RED", blue "BLUE" at 20 points, then a right-aligned red line.
const char* const kTwoLines = R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\colortbl ;\red255\green0\blue0;\red0\green0\blue255;})"
                              R"(\f0\fs40\cf1 RED \cf2 BLUE\par\qr\cf1 right})";

// A parent that records the notifications its children send.
class TNotifyPanel : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Notification codes in arrival order; only WM_NOTIFY messages with a non-null LParam are
    // recorded.
    std::vector<UINT> Codes;
    void Dispatch(TMessage& m) override
    {
        // LParam of WM_NOTIFY points at the NMHDR the child filled in. The base Dispatch still
        // runs afterwards, so normal handling is unchanged.
        if (m.Msg == WM_NOTIFY && m.LParam)
            Codes.push_back(reinterpret_cast<const NMHDR*>(m.LParam)->code);
        TCustomControl::Dispatch(m);
    }
};

// A white 32-bit bitmap selected into a memory device context.
struct TBitmapDC {
    TBitmapDC(int W, int H) : Width(W), Height(H)
    {
        DC = CreateCompatibleDC(nullptr);
        BITMAPINFO bi {};
        bi.bmiHeader.biWidth = W;
        // A negative height makes the DIB top-down, so bitmap row y is device row y, which Count,
        // Ink and FirstInkRow rely on.
        bi.bmiHeader.biHeight = -H;
        bi.bmiHeader.biBitCount = 32;
        Bitmap = CreateDIBSection(DC, &bi, DIB_RGB_COLORS, nullptr, nullptr, 0);
        // Old keeps the DC's previous bitmap so the destructor can select it back before deleting
        // this one.
        Old = SelectObject(DC, Bitmap);
        // WHITENESS makes every pixel white first, so any non-white pixel afterwards is ink from
        // the text.
        PatBlt(DC, 0, 0, W, H, WHITENESS);
    }
    ~TBitmapDC()
    {
        SelectObject(DC, Old);
        DeleteObject(Bitmap);
        DeleteDC(DC);
    }
    // Pixels of colour `C` in a device rectangle.
    int Count(COLORREF C, TRect R) const
    {
        int n = 0;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                n += (GetPixel(DC, x, y) & 0xFFFFFF) == C;
        return n;
    }
    // Pixels that are not white.
    int Ink(TRect R) const
    {
        int n = 0;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                n += (GetPixel(DC, x, y) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }
    // The topmost row with ink in a column band.
    int FirstInkRow(int Left, int Right) const
    {
        // Rows are scanned from the top, so the first hit is the highest ink; -1 means the band
        // holds none.
        for (int y = 0; y < Height; ++y)
            for (int x = Left; x < Right; ++x)
                if ((GetPixel(DC, x, y) & 0xFFFFFF) != 0xFFFFFF)
                    return y;
        return -1;
    }
    int Width, Height;
    HDC DC;
    HBITMAP Bitmap;
    HGDIOBJ Old;
};

class RichEditUi : public SimpleControls {
protected:
    void SetUp() override
    {
        SimpleControls::SetUp();
        form = MakeForm(500, 300);
        // The edit is a child of the panel, not of the form, so its WM_NOTIFY messages pass
        // through TNotifyPanel::Dispatch.
        panel = Add<TNotifyPanel>(form.get(), form.get(), TRect(0, 0, 480, 280));
        edit = Add<TRichEdit>(form.get(), panel, TRect(10, 10, 310, 110));
        edit->SetBorderStyle(bsNone);
        form->Show();
        Pump();
    }
    void TearDown() override
    {
        // Destroys the form, and with it the panel and the edit, before the base fixture tears
        // down.
        form.reset();
        SimpleControls::TearDown();
    }
    // EM_FORMATRANGE of the whole text into a pixel rectangle of a 96 dpi DC.
    LRESULT Format(HDC DC, TRect Px, bool Render, int From = 0, int To = -1, RECT* Used = nullptr)
    {
        FORMATRANGE fr;
        fr.hdc = fr.hdcTarget = DC;
        // EM_FORMATRANGE takes twips; at 96 dpi a pixel is 1440 / 96 = 15 twips, so the pixel rect
        // (10, 10)-(290, 90) becomes (150, 150)-(4350, 1350).
        fr.rc = TRect(Px.Left * 15, Px.Top * 15, Px.Right * 15, Px.Bottom * 15);
        fr.rcPage = fr.rc;
        fr.chrg.cpMin = From;
        // A cpMax of -1 means up to the end of the text.
        fr.chrg.cpMax = To;
        // Render is passed as wParam: false only measures, true also draws. The result is the
        // index of the first character that did not fit.
        const LRESULT r = edit->Perform(EM_FORMATRANGE, Render, reinterpret_cast<LPARAM>(&fr));
        // On return rc holds the area actually used, still in twips.
        if (Used)
            *Used = fr.rc;
        return r;
    }
    void Load(const std::string& Rtf)
    {
        TStringStream s(Utf8ToString(Rtf));
        edit->GetLines()->LoadFromStream(s);
    }
    std::unique_ptr<TForm> form;
    TNotifyPanel* panel { nullptr };
    TRichEdit* edit { nullptr };
};

TEST_F(RichEditUi, FormatRangeDrawsRunsWithTheirColoursAndAlignment)
{
    Load(kTwoLines);
    // The text is 15 characters long: eight, then the two-character paragraph break, then five. So
    // 15 is the position after the last character.
    ASSERT_EQ(edit->GetText(), u"RED BLUE\r\nright");
    TBitmapDC bmp(300, 100);
    const TRect rc(10, 10, 290, 90);
    EXPECT_EQ(Format(bmp.DC, rc, false), 15) << "measuring answers the end";
    EXPECT_EQ(bmp.Ink(TRect(0, 0, 300, 100)), 0) << "measuring draws nothing";
    RECT used {};
    EXPECT_EQ(Format(bmp.DC, rc, true, 0, -1, &used), 15);
    // 15 * 40 twips is 40 pixels. A 20-point line is about 27 pixels at 96 dpi, so two lines fall
    // between 40 and 80 pixels.
    EXPECT_GT(used.Bottom, used.Top + 15 * 40) << "two lines of 20 points";
    EXPECT_LT(used.Bottom, used.Top + 15 * 80);
    // A null FORMATRANGE releases the formatting information the control cached for the device.
    edit->Perform(EM_FORMATRANGE, 0, 0);
    // Line 1: red then blue from the left; line 2: red at the right.
    EXPECT_GT(bmp.Count(RGB(255, 0, 0), TRect(10, 10, 60, 45)), 20);
    EXPECT_GT(bmp.Count(RGB(0, 0, 255), TRect(60, 10, 150, 45)), 20);
    // No blue before x 55 shows that the blue run follows "RED " on the same line.
    EXPECT_EQ(bmp.Count(RGB(0, 0, 255), TRect(10, 10, 55, 45)), 0);
    EXPECT_GT(bmp.Count(RGB(255, 0, 0), TRect(220, 45, 290, 85)), 20);
    EXPECT_EQ(bmp.Ink(TRect(10, 45, 150, 90)), 0);
    // No background: outside the glyphs the bitmap stays white.
    EXPECT_EQ(bmp.Ink(TRect(0, 0, 10, 100)), 0);
    EXPECT_EQ(bmp.Ink(TRect(290, 0, 300, 100)), 0);
}

TEST_F(RichEditUi, FormatRangeAnswersTheFirstCharacterNotDrawn)
{
    Load(kTwoLines);
    TBitmapDC bmp(300, 100);
    // Room for one line: the second starts after "RED BLUE" and its break.
    EXPECT_EQ(Format(bmp.DC, TRect(10, 10, 290, 45), true), 10);
    EXPECT_EQ(bmp.Ink(TRect(0, 45, 300, 100)), 0);
    // The rest, from there.
    TBitmapDC rest(300, 100);
    // Starting at 10 draws "right" into the same rect, still right-aligned, and ends at 15, the
    // end of the text.
    EXPECT_EQ(Format(rest.DC, TRect(10, 10, 290, 45), true, 10), 15);
    EXPECT_GT(rest.Count(RGB(255, 0, 0), TRect(220, 10, 290, 45)), 20);
    // A range that ends early draws only its characters.
    TBitmapDC part(300, 100);
    // The range 0..3 covers "RED" only, so the answer is 3 and no blue appears anywhere.
    EXPECT_EQ(Format(part.DC, TRect(10, 10, 290, 90), true, 0, 3), 3);
    EXPECT_GT(part.Count(RGB(255, 0, 0), TRect(10, 10, 60, 45)), 20);
    EXPECT_EQ(part.Count(RGB(0, 0, 255), TRect(0, 0, 300, 100)), 0);
    // Without word wrap a narrow rectangle clips instead of wrapping.
    edit->SetWordWrap(false);
    TBitmapDC narrow(300, 100);
    // All 15 characters count as formatted, even though the 30-pixel-wide rect clips them and no
    // ink passes x 40.
    EXPECT_EQ(Format(narrow.DC, TRect(10, 10, 40, 90), true), 15);
    EXPECT_EQ(narrow.Ink(TRect(40, 0, 300, 100)), 0);
}

TEST_F(RichEditUi, FormatRangeUsesDevicePixelsWhateverTheMapping)
{
    Load(kTwoLines);
    TBitmapDC plain(300, 100), mapped(300, 100);
    Format(plain.DC, TRect(10, 10, 290, 90), true);
    // MM_LOMETRIC and a moved viewport origin change logical coordinates. The test expects the
    // same device pixels as on the plain DC, so the control must draw in device units.
    SetMapMode(mapped.DC, MM_LOMETRIC);
    SetViewportOrgEx(mapped.DC, 40, 30, nullptr);
    Format(mapped.DC, TRect(10, 10, 290, 90), true);
    EXPECT_EQ(GetMapMode(mapped.DC), MM_LOMETRIC) << "the mapping is restored";
    POINT origin {};
    GetViewportOrgEx(mapped.DC, &origin);
    EXPECT_EQ(origin.X, 40);
    // Pixels are compared in device units.
    SetMapMode(mapped.DC, MM_TEXT);
    SetViewportOrgEx(mapped.DC, 0, 0, nullptr);
    EXPECT_GT(plain.Ink(TRect(0, 0, 300, 100)), 100);
    // Every third pixel is sampled in both directions; the first mismatch stops the test and
    // reports its coordinates.
    for (int y = 0; y < 100; y += 3)
        for (int x = 0; x < 300; x += 3)
            ASSERT_EQ(GetPixel(plain.DC, x, y), GetPixel(mapped.DC, x, y)) << x << "," << y;
}

TEST_F(RichEditUi, SelectionFormatsRenderAndOffsetsRaiseAndLowerText)
{
    // Three runs of the same letters: plain, raised green, lowered blue.
    Load(R"({\rtf1\fs40 xxxx xxxx xxxx})");
    // Selects [from, to), colours it, then sets only the vertical offset through EM_SETCHARFORMAT,
    // which answers 1 on success. The runs sit at positions 0..3, 5..8 and 10..13.
    auto format = [&](int from, int to, TColor colour, int twips) {
        edit->SetSel(from, to);
        edit->GetSelAttributes()->SetColor(colour);
        CHARFORMAT2W f;
        f.dwMask = CFM_OFFSET;
        f.yOffset = twips;
        EXPECT_EQ(edit->Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f)), 1);
    };
    // 80 twips are 4 points: 5 pixels at 96 dots per inch.
    format(5, 9, TColor(RGB(0, 160, 0)), 80);
    // A negative offset lowers the third run by the same 5 pixels.
    format(10, 14, TColor(RGB(0, 0, 255)), -80);
    TBitmapDC bmp(400, 100);
    Format(bmp.DC, TRect(0, 0, 400, 100), true);
    // Returns the top row holding any pixel of colour c, or -1. The unformatted run is black, RGB
    // 0.
    auto top = [&](COLORREF c) {
        for (int y = 0; y < 100; ++y)
            if (bmp.Count(c, TRect(0, y, 400, y + 1)))
                return y;
        return -1;
    };
    const int normal = top(0), raised = top(RGB(0, 160, 0)), lowered = top(RGB(0, 0, 255));
    ASSERT_GE(normal, 0);
    ASSERT_GE(raised, 0);
    ASSERT_GE(lowered, 0);
    // Raised text starts about 5 pixels above plain text and lowered text about 5 below; one pixel
    // of slack covers rounding 5.33.
    EXPECT_NEAR(normal - raised, 5, 1);
    EXPECT_NEAR(lowered - normal, 5, 1);
}

TEST_F(RichEditUi, OffsetAndFormatsRoundTripThroughMessagesAndRtf)
{
    edit->SetText(u"H2O x2");
    struct TCase {
        int From, To, Twips;
    };
    // Subscript on the "2" of "H2O", superscript on the "2" of "x2", and a zero offset on "H".
    const TCase cases[] = { { 1, 2, -40 }, { 5, 6, 40 }, { 0, 1, 0 } };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Twips);
        edit->SetSel(c.From, c.To);
        CHARFORMAT2W f;
        f.dwMask = CFM_OFFSET;
        f.yOffset = c.Twips;
        edit->Perform(EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&f));
        CHARFORMAT2W r;
        // EM_GETCHARFORMAT answers the mask of attributes that are the same across the whole
        // selection.
        const LRESULT mask = edit->Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&r));
        EXPECT_TRUE(mask & CFM_OFFSET);
        EXPECT_EQ(r.yOffset, c.Twips);
    }
    // Over mixed offsets the offset is not consistent.
    edit->SetSel(0, 3);
    CHARFORMAT2W mixed;
    EXPECT_FALSE(edit->Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&mixed)) & CFM_OFFSET);
    // A short CHARFORMAT is served too, within its size.
    CHARFORMATW small;
    edit->SetSel(1, 2);
    edit->Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&small));
    EXPECT_EQ(small.cbSize, sizeof(CHARFORMATW));
    EXPECT_EQ(small.yOffset, -40);

    edit->SetSel(0, 1);
    // Bold, Courier New and 14 points go on "H" only, to check that they survive the RTF round
    // trip.
    edit->GetSelAttributes()->SetStyle(TFontStyles { fsBold });
    edit->GetSelAttributes()->SetName(u"Courier New");
    edit->GetSelAttributes()->SetSize(14);

    TStringStream saved;
    edit->GetLines()->SaveToStream(saved);
    const std::string rtf = StringToUtf8(saved.GetDataString());
    // rfind starting at position 0 can only match at the start, so this checks that the saved
    // stream begins with the RTF header.
    EXPECT_EQ(rtf.rfind("{\\rtf1", 0), 0u);
    edit->Clear();
    EXPECT_EQ(edit->GetText(), u"");
    Load(rtf);
    EXPECT_EQ(edit->GetText(), u"H2O x2");
    // Expected offsets after the reload: H 0, 2 -40, O 0, space 0, x 0, 2 +40.
    const int expected[] = { 0, -40, 0, 0, 0, 40 };
    for (int i = 0; i < 6; ++i) {
        edit->SetSel(i, i + 1);
        CHARFORMAT2W r;
        edit->Perform(EM_GETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&r));
        EXPECT_EQ(r.yOffset, expected[i]) << i;
    }
    edit->SetSel(0, 1);
    EXPECT_EQ(edit->GetSelAttributes()->GetName(), u"Courier New");
    EXPECT_EQ(edit->GetSelAttributes()->GetSize(), 14);
    EXPECT_TRUE(edit->GetSelAttributes()->GetStyle().Contains(fsBold));
    // A font takes the selection's format through its Assign; another target refuses it.
    TFont font;
    font.Assign(edit->GetSelAttributes());
    EXPECT_EQ(font.GetName(), u"Courier New");
    EXPECT_EQ(font.GetSize(), 14);
    EXPECT_TRUE(font.GetStyle().Contains(fsBold));
    TStringList other;
    // A string list cannot take text attributes, so Assign raises EConvertError.
    EXPECT_THROW(other.Assign(edit->GetSelAttributes()), EConvertError);
    edit->SetSel(1, 2);
    // Bold was set on character 0 only, so the "2" after it stays plain.
    EXPECT_FALSE(edit->GetSelAttributes()->GetStyle().Contains(fsBold));
}

TEST_F(RichEditUi, RequestResizeReportsTheTextSize)
{
    std::vector<TRect> asked;
    edit->OnResizeRequest = [&](TObject*, const TRect& r) { asked.push_back(r); };
    // EN_REQUESTRESIZE is sent only while the event mask includes ENM_REQUESTRESIZE.
    edit->Perform(EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE);
    edit->SetWordWrap(false);
    Load(R"({\rtf1\fs20 short\par a much longer second line of text})");
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(panel->Codes.back(), EN_REQUESTRESIZE) << "sent to the parent as WM_NOTIFY";
    const TRect twoLines = asked.back();
    EXPECT_GT(twoLines.Width(), 200) << "the longest line, wider than the control allows";
    // \fs20 is 10 points, about 13 pixels a line, so two lines come to roughly 30 pixels.
    EXPECT_NEAR(twoLines.Height(), 2 * 15, 6);

    // Word wrap at the control's width: more lines, the control's width.
    asked.clear();
    // Narrowing to 120 pixels and then turning wrap on makes the long line wrap, and that triggers
    // a request by itself.
    edit->SetWidth(120);
    edit->SetWordWrap(true);
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().Width(), 120);
    EXPECT_GT(asked.back().Height(), twoLines.Height() + 10);

    // A bigger font, and an explicit request, ask again.
    asked.clear();
    edit->SelectAll();
    edit->GetSelAttributes()->SetSize(20);
    ASSERT_FALSE(asked.empty());
    const int bigger = asked.back().Height();
    // Setting 20 points on all the text more than doubles the 10-point height.
    EXPECT_GT(bigger, twoLines.Height() * 2);
    asked.clear();
    // An explicit EM_REQUESTRESIZE asks exactly once, reporting the same height as the last
    // notice.
    edit->Perform(EM_REQUESTRESIZE);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked.back().Height(), bigger);

    // Without the event mask nothing is asked.
    edit->Perform(EM_SETEVENTMASK, 0, 0);
    // Once the mask is cleared, neither a text change nor an explicit request produces a notice.
    asked.clear();
    edit->SetText(u"x");
    edit->Perform(EM_REQUESTRESIZE);
    EXPECT_TRUE(asked.empty());
}

TEST_F(RichEditUi, EditingContinuesTheFormatAroundTheCaret)
{
    // Paragraph 1 is "ab", bold "cd", then "ef"; paragraph 2 is the centred word.
    Load(R"({\rtf1\fs20 ab{\b cd}ef\par\qc centred})");
    int changes = 0, selections = 0;
    edit->OnChange = [&](TObject*) { ++changes; };
    edit->OnSelectionChange = [&](TObject*) { ++selections; };
    edit->SetFocus();
    Pump();
    edit->SetSelStart(3); // inside the bold run
    EXPECT_GT(selections, 0);
    // The X lands between the bold c and d and comes out bold.
    Headless::Type(u"X");
    Pump();
    EXPECT_EQ(edit->GetText(), u"abcXdef\r\ncentred");
    EXPECT_GT(changes, 0);
    edit->SetSel(3, 4);
    EXPECT_TRUE(edit->GetSelAttributes()->GetStyle().Contains(fsBold));
    // A new paragraph inside the centred one stays centred.
    edit->SetSelStart(int(edit->GetText().size()) - 3);
    // The text is 16 characters long, so the caret sits at 13, between "cent" and "red". Return
    // splits the centred paragraph there.
    Headless::Key(VK_RETURN);
    Pump();
    const TRichDocument doc = edit->GetDocument();
    ASSERT_EQ(doc.Paragraphs.size(), 3u);
    EXPECT_EQ(doc.Paragraphs[1].Alignment, raCenter);
    EXPECT_EQ(doc.Paragraphs[2].Alignment, raCenter);
    EXPECT_EQ(doc.Paragraphs[0].Alignment, raLeft);
    // Plain text in and out through Lines.
    edit->SetPlainText(true);
    TStringStream plain;
    edit->GetLines()->SaveToStream(plain);
    // Plain-text saving writes each paragraph as one line ending in CRLF, with no formatting.
    EXPECT_EQ(plain.GetDataString(), u"abcXdef\r\ncent\r\nred\r\n");
}

TEST_F(RichEditUi, ContentSurvivesWindowRecreation)
{
    Load(kTwoLines);
    // The RTF captured before recreation must come back unchanged on the new window handle.
    const std::string before = edit->GetRtf();
    edit->RecreateWnd();
    Pump();
    ASSERT_TRUE(edit->HandleAllocated());
    EXPECT_EQ(edit->GetRtf(), before);
    EXPECT_EQ(edit->GetText(), u"RED BLUE\r\nright");
}

TEST_F(RichEditUi, PaintsFormatsAndKeepsAnUnfocusedSelectionWhenAsked)
{
    Load(R"({\rtf1{\colortbl ;\red255\green0\blue0;}\fs40\cf1 WWWW})");
    Pump();
    int red = 0;
    // Samples every other row of the first 80 by 30 pixels, looking for the red of the loaded RTF.
    for (int x = 0; x < 80; ++x)
        for (int y = 0; y < 30; y += 2)
            red += PixelAt(edit, TPoint(x, y)) == TColor(RGB(255, 0, 0));
    EXPECT_GT(red, 10);
    // With HideSelection off, the selection stays painted in clHighlight after focus moves to the
    // panel.
    edit->SetHideSelection(false);
    edit->SetSel(0, 2);
    panel->SetFocus();
    Pump();
    int highlight = 0;
    for (int x = 0; x < 80; ++x)
        highlight += PixelAt(edit, TPoint(x, 3)) == TColor(ColorToRGB(clHighlight));
    EXPECT_GT(highlight, 10);
}

TEST_F(RichEditUi, TransparentWindowLetsTheMousePass)
{
    const TPoint inside = edit->ClientToScreen(TPoint(20, 20));
    EXPECT_EQ(WindowFromPoint(inside), edit->GetHandle());
    // WS_EX_TRANSPARENT makes hit testing pass through the edit, so the same point now finds the
    // parent panel.
    SetWindowLong(edit->GetHandle(), GWL_EXSTYLE, GetWindowLong(edit->GetHandle(), GWL_EXSTYLE) | LONG(WS_EX_TRANSPARENT));
    EXPECT_EQ(WindowFromPoint(inside), panel->GetHandle());
}

// Printing: the same runs on a 600 dpi PDF page, looked at through pdftoppm.
TEST_F(RichEditUi, FormatRangeIntoAPdfPage)
{
    // command -v exits nonzero when pdftoppm is not on the path, and the test is skipped in that
    // case.
    if (std::system("command -v pdftoppm > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftoppm is not installed";
    Load(kTwoLines);
    testsupport::TempDir dir;
    TPrinterSettings s;
    s.OutputFile = Utf8ToString((dir / "rich.pdf").string());
    HDC dc = CreatePrinterDC(s);
    ASSERT_NE(dc, nullptr);
    ASSERT_GT(StartDoc(dc, nullptr), 0);
    ASSERT_EQ(StartPage(dc), 1);
    // One to four inches across, one inch down, in twips.
    FORMATRANGE fr;
    fr.hdc = fr.hdcTarget = dc;
    // 1440 twips are an inch: x runs from 1 to 4 inches and y from 1 to 3 inches.
    fr.rc = TRect(1440, 1440, 4 * 1440, 3 * 1440);
    fr.rcPage = fr.rc;
    fr.chrg.cpMax = -1;
    EXPECT_EQ(edit->Perform(EM_FORMATRANGE, 1, reinterpret_cast<LPARAM>(&fr)), 15);
    // Releases the formatting cached for the printer DC before the page and the document are
    // ended.
    edit->Perform(EM_FORMATRANGE, 0, 0);
    ASSERT_EQ(EndPage(dc), 1);
    ASSERT_EQ(EndDoc(dc), 1);
    DeleteDC(dc);
    // pdftoppm rasterises at 96 dpi into page-1.png, so page pixels follow the same arithmetic as
    // the screen checks.
    const std::string cmd = "pdftoppm -r 96 -png '" + (dir / "rich.pdf").string() + "' '" + (dir / "page").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const TImage page = LoadImageFile(Utf8ToString((dir / "page-1.png").string()));
    const auto& f = page.Frames[0];
    auto count = [&](auto pred, TRect r) {
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += pred(f.At(x, y) & 0xFFFFFF);
        return n;
    };
    // Reddish ink and bluish ink, allowing for anti-aliasing.
    auto red = [](std::uint32_t c) { return ((c >> 16) & 0xFF) > 180 && (c & 0xFF) < 100 && ((c >> 8) & 0xFF) < 100; };
    // The predicates read red from bits 16..23 and blue from bits 0..7 of each pixel.
    auto blue = [](std::uint32_t c) { return (c & 0xFF) > 180 && ((c >> 16) & 0xFF) < 100; };
    // At 96 dpi the rectangle is (96, 96)-(384, 288); line 1 is 20 points.
    EXPECT_GT(count(red, TRect(96, 96, 150, 130)), 20);
    EXPECT_GT(count(blue, TRect(150, 96, 250, 130)), 20);
    // The second line starts about one 27-pixel line below y 96 and ends at the rect's right edge,
    // x 384.
    EXPECT_GT(count(red, TRect(320, 126, 384, 165)), 20) << "right-aligned second line";
    // No ink appears left of the one-inch margin at x 96.
    EXPECT_EQ(count(red, TRect(0, 0, 90, 400)), 0);
}

} // namespace

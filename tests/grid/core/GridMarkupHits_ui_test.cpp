// Marked-up cell text is hit-tested on the layout it is painted with. Over
// random cells (texts with one to three links, short and longer than the
// cell, a form control and a linked picture, any width, wrap and EnhTextSize
// on or off, left-to-right or right-to-left grids (their text read either
// way), a hidden column to the left, a check box, a merged area, a zoom),
// every link the painter draws is the one a press at the middle of its drawn
// box follows, the one the hover there shows the hand for and the one whose
// hint the grid gives there; so is a drawn picture's link, and a press on a
// drawn control clicks that control and opens its editor over it; a press or
// hover on blank space finds none. All through the window's message path on
// a shown grid.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/GridTransEdit.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "tests/support/ScopedEnv.h"

namespace {

// Each link's text is drawn in a colour of its own, so its ink tells where
// the painter put it.
const char16_t* const LinkColors[] = { u"#E00000", u"#00A000", u"#0000E0" };
constexpr int MaxLinks = 3;
// The linked picture is one colour, drawn as it is.
constexpr TColor PictureColor = TColor(0xFF00FF);
// The border of a drawn EDIT control.
constexpr TColor ControlBorder = TColor(0x808080);

// The link whose colour a pixel shows; -1 for the white cell, the black text
// and the grey of their blended edges, and the picture.
int LinkOf(TColor C)
{
    if (C == PictureColor)
        return -1;
    const int Ch[] = { GetRValue(C), GetGValue(C), GetBValue(C) };
    const int High = std::max({ Ch[0], Ch[1], Ch[2] }), Low = std::min({ Ch[0], Ch[1], Ch[2] });
    if (High - Low < 60)
        return -1;
    return Ch[0] == High ? 0 : Ch[1] == High ? 1 : 2;
}

bool IsInk(TColor C) { return std::min({ GetRValue(C), GetGValue(C), GetBValue(C) }) < 0xE0; }

// One random cell and the grid around it.
struct TCellCase {
    int Width { 90 };
    int Height { 24 };
    bool WordWrap { true };
    bool EnhTextSize { false };
    bool RightToLeft { false };
    // The text engine reads right to left too (only under a Middle-East
    // locale).
    bool RightToLeftReading { false };
    bool HiddenColumn { false };
    bool CheckBox { false };
    bool Control { false };
    bool Picture { false };
    // The cell is the base of a merged area two columns wide and two rows
    // high; the grid is zoomed by Zoom.
    bool Merged { false };
    int Zoom { 0 };
    int Links { 1 };
    bool Titled[MaxLinks] {};
    String Text;
};

// Words of letters without ascenders or descenders keep the lines of a link
// apart in its ink.
String RandomWords(std::mt19937& Rng, int Count)
{
    static const char16_t Letters[] = u"acemnorsuvwxz";
    String Words;
    for (int w = 0; w < Count; ++w) {
        if (w > 0)
            Words += u' ';
        const int Length = std::uniform_int_distribution<int>(2, 7)(Rng);
        for (int i = 0; i < Length; ++i)
            Words += Letters[std::uniform_int_distribution<int>(0, 12)(Rng)];
    }
    return Words;
}

TCellCase RandomCase(unsigned Seed)
{
    std::mt19937 Rng(Seed);
    auto Chance = [&Rng](int Percent) { return std::uniform_int_distribution<int>(0, 99)(Rng) < Percent; };
    auto Between = [&Rng](int Low, int High) { return std::uniform_int_distribution<int>(Low, High)(Rng); };
    TCellCase C;
    C.Width = Between(40, 230);
    C.Height = Between(20, 90);
    C.WordWrap = Chance(50);
    C.EnhTextSize = Chance(50);
    C.RightToLeft = Chance(50);
    C.RightToLeftReading = C.RightToLeft && Chance(50);
    C.HiddenColumn = Chance(50);
    C.CheckBox = Chance(30);
    C.Links = Between(1, MaxLinks);
    for (int k = 0; k < C.Links; ++k) {
        String Plain = RandomWords(Rng, Between(0, 3));
        if (!Plain.empty() && Chance(30))
            Plain = u"<b>" + Plain + u"</b>";
        if (!Plain.empty())
            C.Text += Plain + u" ";
        // Short links, or links longer than any cell.
        const String Words = RandomWords(Rng, Chance(40) ? Between(6, 14) : Between(1, 2));
        C.Titled[k] = Chance(50);
        const String Id = IntToStr(k);
        C.Text += u"<a href=\"link" + Id + u"\"" + (C.Titled[k] ? u" title=\"hint" + Id + u"\"" : String()) + u">"
            + u"<font color=\"" + LinkColors[k] + u"\">" + Words + u"</font></a> ";
    }
    C.Text += RandomWords(Rng, Between(0, 3));
    // A form control and a linked picture, at the start or the end.
    auto Place = [&](const String& Item) { C.Text = Chance(50) ? Item + u" " + C.Text : C.Text + u" " + Item; };
    C.Control = Chance(40);
    if (C.Control)
        Place(u"<control type=\"EDIT\" id=\"field\" value=\"\" width=\"36\">");
    C.Picture = Chance(40);
    if (C.Picture)
        Place(u"<a href=\"picture\"><img src=\"idx:0\"></a>");
    C.Merged = Chance(30);
    C.Zoom = Chance(30) ? Between(-2, 4) : 0;
    return C;
}

// A link over every place of a cell, for the hidden column.
String HiddenText()
{
    String Text = u"<a href=\"hidden\">";
    for (int i = 0; i < 40; ++i)
        Text += u"hidden ";
    return Text + u"</a>";
}

String Link(int k) { return u"link" + IntToStr(k); }

// Where a link shows in one line: the box of its ink there.
struct TDrawnLink {
    int Link;
    TRect Box;
};

// A shown grid with the case's cell in stored column 2, row 3, painted on
// request into a bitmap; the links followed, entered and hinted are recorded.
struct TMarkupGrid {
    static constexpr int StoredCol = 2, Row = 3;
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* Grid = nullptr;
    int DisplayCol = StoredCol;
    TBitmap Surface;
    TImageList Images { 14, 14 };
    std::vector<String> Followed, Entered, Hinted, ControlsClicked;

    explicit TMarkupGrid(const TCellCase& C)
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 800, 560);
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        // Room for the widest merged and zoomed area.
        Grid->SetBounds(10, 10, 640, 400);
        Grid->SetLook(glStandard);
        Grid->SetDefaultColWidth(90);
        Grid->SetDefaultRowHeight(24);
        Grid->SetColCount(5);
        Grid->SetRowCount(8);
        if (C.RightToLeft)
            Grid->SetBiDiMode(bdRightToLeft);
        Grid->SetWordWrap(C.WordWrap);
        Grid->SetEnhTextSize(C.EnhTextSize);
        Grid->SetAnchorHint(true);
        Grid->SetColWidths(StoredCol, C.Width);
        Grid->SetRowHeights(Row, C.Height);
        // Each stored column its own font size: a look asked for by the
        // shown column instead would lay the text out in another size.
        Grid->OnGetCellColor = [](TObject*, int, int ACol, TGridDrawState, TBrush*, TFont* AFont) {
            AFont->SetSize(ACol == StoredCol ? 11 : 7);
        };
        TBitmap Picture(14, 14);
        Picture.GetCanvas()->GetBrush()->SetColor(PictureColor);
        Picture.GetCanvas()->FillRect(TRect(0, 0, 14, 14));
        Images.AddMasked(&Picture, clNone);
        Grid->SetGridImages(&Images);
        // Form controls are clicked and edited in an editable grid only.
        if (C.Control)
            Grid->SetOptions(Grid->GetOptions() + TGridOptions { goEditing });
        Grid->SetCells(StoredCol, Row, C.Text);
        if (C.CheckBox)
            Grid->AddCheckBox(StoredCol, Row, false, false);
        if (C.HiddenColumn) {
            // What a reader of the wrong column would find there.
            Grid->SetCells(1, Row, HiddenText());
            Grid->HideColumn(1);
            DisplayCol = StoredCol - 1;
        }
        if (C.Merged) {
            // What the covered cells would show if they were read on their own.
            Grid->SetCells(StoredCol + 1, Row, HiddenText());
            Grid->SetCells(StoredCol, Row + 1, HiddenText());
            Grid->MergeCells(StoredCol, Row, 2, 2);
        }
        if (C.Zoom != 0)
            Grid->Zoom(C.Zoom);
        Grid->OnAnchorClick = [this](TObject*, int, int, const String& Anchor, bool& AutoHandle) {
            Followed.push_back(Anchor);
            AutoHandle = false;
        };
        Grid->OnAnchorEnter = [this](TObject*, int, int, const String& Anchor) { Entered.push_back(Anchor); };
        Grid->OnControlClick = [this](TObject*, int, int, const String& ID, const String&, const String&) {
            ControlsClicked.push_back(ID);
        };
        Form->Show();
        Application->ProcessMessages();
    }

    TRect Cell() { return Grid->CellRect(DisplayCol, Row); }
    // The part of a merged area the base cell would take alone.
    TRect BaseCell()
    {
        const TRect R = Cell();
        const int Width = Grid->GetColWidths(DisplayCol), Height = Grid->GetRowHeights(Row);
        return Grid->UseRightToLeftAlignment() ? TRect(R.Right - Width, R.Top, R.Right, R.Top + Height)
                                               : TRect(R.Left, R.Top, R.Left + Width, R.Top + Height);
    }
    TColor At(int X, int Y) { return TColor(Surface.GetCanvas()->GetPixel(X, Y) & 0xFFFFFF); }
    TPoint Screen(TPoint P) { return Grid->ClientToScreen(P); }

    void Paint()
    {
        Surface.SetSize(Grid->GetClientWidth(), Grid->GetClientHeight());
        Grid->PaintTo(Surface.GetCanvas()->GetHandle(), 0, 0);
    }

    // The links as drawn: for each link, the box of its ink in each line.
    std::vector<TDrawnLink> DrawnLinks()
    {
        const TRect R = Cell();
        std::vector<TDrawnLink> Drawn;
        for (int k = 0; k < MaxLinks; ++k) {
            TRect Box(R.Right, 0, R.Left, 0);
            bool InLine = false;
            for (int y = R.Top; y < R.Bottom; ++y) {
                bool Row = false;
                for (int x = R.Left; x < R.Right; ++x)
                    if (LinkOf(At(x, y)) == k) {
                        Row = true;
                        Box.Left = std::min(Box.Left, x);
                        Box.Right = std::max(Box.Right, x + 1);
                    }
                if (Row && !InLine)
                    Box.Top = y;
                if (!Row && InLine) {
                    Box.Bottom = y;
                    Drawn.push_back({ k, Box });
                    Box = TRect(R.Right, 0, R.Left, 0);
                }
                InLine = Row;
            }
            if (InLine) {
                Box.Bottom = R.Bottom;
                Drawn.push_back({ k, Box });
            }
        }
        return Drawn;
    }

    // Where the picture and the control show, each one box in this cell
    // (empty when it shows nowhere): the picture's colour, and the control's
    // border, the runs of its grey at least 20 pixels long.
    TRect DrawnPicture()
    {
        return DrawnBox([this](int X, int Y) { return At(X, Y) == PictureColor; });
    }
    TRect DrawnControl()
    {
        return DrawnBox([this](int X, int Y) {
            int Run = 0;
            for (int x = X; x < X + 20 && At(x, Y) == ControlBorder; ++x)
                ++Run;
            for (int x = X - 1; x > X - 20 && At(x, Y) == ControlBorder; --x)
                ++Run;
            return Run >= 20;
        });
    }
    template<class TIn>
    TRect DrawnBox(TIn In)
    {
        // Clear of the grid lines at the cell's edges.
        const TRect R = Cell();
        TRect Box(R.Right, R.Bottom, R.Left, R.Top);
        for (int y = R.Top + 1; y < R.Bottom - 1; ++y)
            for (int x = R.Left + 1; x < R.Right - 1; ++x)
                if (In(x, y)) {
                    Box.Left = std::min(Box.Left, x);
                    Box.Right = std::max(Box.Right, x + 1);
                    Box.Top = std::min(Box.Top, y);
                    Box.Bottom = std::max(Box.Bottom, y + 1);
                }
        return Box.Left < Box.Right ? Box : TRect();
    }

    // Points of the cell clear of its borders with no text beside them or
    // above or below them within about a line: right of the lines' ends and
    // below the text. (Between the dots of an ellipsis is no blank space.)
    std::vector<TPoint> BlankPoints()
    {
        constexpr int ClearX = 6, ClearY = 16;
        const TRect R = Cell();
        std::vector<TPoint> Blank;
        for (int y = R.Top + 4; y < R.Bottom - 4; y += 3)
            for (int x = R.Left + 4; x < R.Right - 4; x += 3) {
                bool Near = false;
                for (int dy = std::max(R.Top, y - ClearY); dy < std::min(R.Bottom, y + ClearY) && !Near; ++dy)
                    for (int dx = x - ClearX; dx <= x + ClearX && !Near; ++dx)
                        Near = IsInk(At(dx, dy));
                if (!Near)
                    Blank.push_back({ x, y });
            }
        return Blank;
    }

    // The pointer rests on P after coming from outside any link.
    void Hover(THeadlessSession& Session, TPoint P)
    {
        const TRect Corner = Grid->CellRect(0, 0);
        Headless::MouseMove(Screen({ Corner.Left + 2, Corner.Top + 2 }));
        Headless::PumpUntilIdle();
        Entered.clear();
        Session.PassTime(50);
        Headless::MouseMove(Screen(P));
        Headless::PumpUntilIdle();
    }

    // The hint the grid gives for the pointer at P.
    String Hint(TPoint P)
    {
        THintInfo Info;
        Info.HintControl = Grid;
        Info.CursorPos = P;
        Info.HintPos = { -1, -1 };
        Grid->Perform(CM_HINTSHOW, 0, reinterpret_cast<LPARAM>(&Info));
        return Info.HintStr;
    }

    // A press and release at P, far in time from the one before.
    void Click(THeadlessSession& Session, TPoint P)
    {
        Followed.clear();
        ControlsClicked.clear();
        Session.PassTime(2000);
        Headless::MouseDown(Screen(P));
        Headless::PumpUntilIdle();
        Headless::MouseUp(Screen(P));
        Headless::PumpUntilIdle();
    }
};

String Describe(const TCellCase& C)
{
    return u"width " + IntToStr(C.Width) + u", height " + IntToStr(C.Height) + u", wrap "
        + IntToStr(int(C.WordWrap)) + u", EnhTextSize " + IntToStr(int(C.EnhTextSize)) + u", right-to-left "
        + IntToStr(int(C.RightToLeft)) + u", read right to left " + IntToStr(int(C.RightToLeftReading))
        + u", hidden column " + IntToStr(int(C.HiddenColumn)) + u", check box "
        + IntToStr(int(C.CheckBox)) + u", merged " + IntToStr(int(C.Merged)) + u", zoom " + IntToStr(C.Zoom) + u"\n"
        + C.Text;
}

TEST(GridMarkupHits, WhatIsPaintedIsWhatIsClickedHoveredAndHinted)
{
    THeadlessSession Session;
    InstallDeviceContextFactory();
    int LinksChecked = 0, BlanksChecked = 0, PicturesChecked = 0, ControlsChecked = 0, BoxedRightToLeft = 0;
    int CoveredLinks = 0, ZoomedLinks = 0;
    for (unsigned Seed = 1; Seed <= 100; ++Seed) {
        const TCellCase C = RandomCase(Seed);
        SCOPED_TRACE(testing::Message() << "seed " << Seed << ": " << StringToUtf8(Describe(C)));
        const testsupport::TScopedEnv Locale("LC_ALL", std::string(C.RightToLeftReading ? "ar_EG.UTF-8" : "C.UTF-8"));
        TMarkupGrid G(C);
        G.Paint();
        const std::vector<TDrawnLink> Drawn = G.DrawnLinks();
        const std::vector<TPoint> Blank = G.BlankPoints();
        const TRect Picture = G.DrawnPicture(), Control = G.DrawnControl();
        if (C.CheckBox && C.RightToLeftReading)
            BoxedRightToLeft += int(Drawn.size());

        for (const TDrawnLink& D : Drawn) {
            const TPoint P((D.Box.Left + D.Box.Right) / 2, (D.Box.Top + D.Box.Bottom) / 2);
            SCOPED_TRACE(testing::Message() << "link " << D.Link << " drawn at (" << D.Box.Left << "," << D.Box.Top
                                            << ")-(" << D.Box.Right << "," << D.Box.Bottom << ")");
            const String Expected = Link(D.Link);
            const String ExpectedHint = C.Titled[D.Link] ? u"hint" + IntToStr(D.Link) : Expected;
            G.Hover(Session, P);
            EXPECT_EQ(G.Grid->GetCursor(), TCursor(8009)) << "the hand over the link";
            EXPECT_EQ(G.Entered, std::vector<String> { Expected });
            EXPECT_EQ(G.Hint(P), ExpectedHint);
            G.Click(Session, P);
            EXPECT_EQ(G.Followed, std::vector<String> { Expected });
            ++LinksChecked;
            // Drawn in a cell the merged area covers, beside or below the base.
            CoveredLinks += int(C.Merged && !G.BaseCell().Contains(P));
            ZoomedLinks += int(C.Zoom != 0);
        }

        if (!Picture.IsEmpty()) {
            const TPoint P((Picture.Left + Picture.Right) / 2, (Picture.Top + Picture.Bottom) / 2);
            SCOPED_TRACE(testing::Message() << "picture drawn at (" << Picture.Left << "," << Picture.Top << ")");
            G.Hover(Session, P);
            EXPECT_EQ(G.Grid->GetCursor(), TCursor(8009)) << "the hand over the picture";
            EXPECT_EQ(G.Entered, std::vector<String> { u"picture" });
            EXPECT_EQ(G.Hint(P), u"picture");
            G.Click(Session, P);
            EXPECT_EQ(G.Followed, std::vector<String> { u"picture" });
            ++PicturesChecked;
        }

        // A few blank points, spread over the cell.
        const std::size_t Step = std::max<std::size_t>(1, Blank.size() / 3);
        for (std::size_t i = Step / 2; i < Blank.size(); i += Step) {
            const TPoint P = Blank[i];
            SCOPED_TRACE(testing::Message() << "blank (" << P.X << "," << P.Y << ")");
            G.Hover(Session, P);
            EXPECT_NE(G.Grid->GetCursor(), TCursor(8009));
            EXPECT_TRUE(G.Entered.empty());
            EXPECT_EQ(G.Hint(P), String());
            G.Click(Session, P);
            EXPECT_TRUE(G.Followed.empty());
            EXPECT_TRUE(G.ControlsClicked.empty());
            ++BlanksChecked;
        }

        // Last, as its editor stays open over it.
        if (!Control.IsEmpty()) {
            const TPoint P((Control.Left + Control.Right) / 2, (Control.Top + Control.Bottom) / 2);
            SCOPED_TRACE(testing::Message() << "control drawn at (" << Control.Left << "," << Control.Top << ")-("
                                            << Control.Right << "," << Control.Bottom << ")");
            G.Click(Session, P);
            EXPECT_EQ(G.ControlsClicked, std::vector<String> { u"field" });
            const TWinControl* Editor = G.Grid->GetFormControlEdit();
            ASSERT_NE(Editor, nullptr);
            EXPECT_TRUE(Editor->GetVisible());
            EXPECT_GE(Editor->GetLeft(), Control.Left);
            EXPECT_LE(Editor->GetLeft() + Editor->GetWidth(), Control.Right);
            ++ControlsChecked;
        }
    }
    // The random cells drew links, pictures and controls, links beside a
    // check box read right to left, in the covered part of a merged area
    // and in a zoomed grid among them, and left blank space to press on.
    EXPECT_GT(LinksChecked, 60);
    EXPECT_GT(BlanksChecked, 60);
    EXPECT_GT(PicturesChecked, 10);
    EXPECT_GT(ControlsChecked, 10);
    EXPECT_GT(BoxedRightToLeft, 3);
    EXPECT_GT(CoveredLinks, 10);
    EXPECT_GT(ZoomedLinks, 10);
}

} // namespace

// Painting of cell objects, headless: a grid on a form is painted into an
// offscreen bitmap and probed pixel by pixel.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "GridDataViewsDouble.h"
#include "grid/core/paint/CellPainters.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/paint/GridPainters.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/PngImage.h"
#include "platform/vcl/Themes.h"

namespace {

// TColor values are in the platform's blue-green-red byte order, so 0xFF0000 is blue and 0x0000FF
// is red.
constexpr TColor ObjectWhite = TColor(0xFFFFFF);
constexpr TColor ObjectBlue = TColor(0xFF0000);
constexpr TColor ObjectRed = TColor(0x0000FF);
constexpr TColor ObjectGreen = TColor(0x00FF00);
constexpr TColor Yellow = TColor(0x00FFFF);
constexpr TColor Silver = TColor(0xC0C0C0);

// The button face as plain RGB, with the top byte masked off so it can be compared with probed
// pixels.
TColor RGBOfFace() { return TColor(ColorToRGB(clBtnFace) & 0xFFFFFF); }

// A pixel counts as dark ink, such as text or digits, when all three channels are below 0x90.
// Lighter anti-aliased edges are not counted.
bool IsObjectInk(TColor C) { return GetRValue(C) < 0x90 && GetGValue(C) < 0x90 && GetBValue(C) < 0x90; }

// Uses QT_TEST_OUTPUT_DIR when it is set and non-empty, and otherwise a test-output folder under
// the working directory, creating the folder if needed.
std::filesystem::path ObjectOutputDir()
{
    const char* env = std::getenv("QT_TEST_OUTPUT_DIR");
    std::filesystem::path dir
        = env && *env ? std::filesystem::path(env) : std::filesystem::current_path() / "test-output";
    std::filesystem::create_directories(dir);
    return dir;
}

struct ObjectPaint : ::testing::Test {
    // The node tests set this recording scope's node count, spans and contracted set to drive what
    // the node glyphs show.
    TRecordingDataViewsScope Views;
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    // Created with the form as owner, and no delete of it appears here.
    TDedOzovedUrad* Grid = nullptr;
    TBitmap Surface;

    void SetUp() override
    {
        Form->SetBounds(0, 0, 800, 600);
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 700, 400);
        Form->HandleNeeded();
        Grid->HandleNeeded();
        Grid->SetLook(glStandard);
        Grid->SetColCount(5);
        Grid->SetRowCount(8);
        // Every normal column is 124 wide and every row 26 high, which leaves room for the probe
        // rectangles used below.
        for (int c = 1; c < 5; ++c)
            Grid->SetColWidths(c, 124);
        for (int r = 1; r < 8; ++r)
            Grid->SetRowHeights(r, 26);
    }
    void Paint()
    {
        // The surface is resized to the client area before each paint, and PaintTo draws at the
        // origin, so surface pixels line up with CellRect coordinates.
        Surface.SetSize(Grid->GetClientWidth(), Grid->GetClientHeight());
        Grid->PaintTo(Surface.GetCanvas()->GetHandle(), 0, 0);
    }
    // The top byte is masked off so probed pixels compare equal to the plain colour constants.
    TColor At(int X, int Y) { return TColor(Surface.GetCanvas()->GetPixel(X, Y) & 0xFFFFFF); }
    // Counts the pixels of R that satisfy P. R's Right and Bottom edges are exclusive.
    template<class Pred>
    int Count(const TRect& R, Pred P)
    {
        int n = 0;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                n += P(At(x, y));
        return n;
    }
    int Count(const TRect& R, TColor C)
    {
        return Count(R, [C](TColor P) { return P == C; });
    }
    // Returns the pixels row by row, so two regions of the same size can be compared for any
    // difference.
    std::vector<TColor> Pixels(const TRect& R)
    {
        std::vector<TColor> V;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                V.push_back(At(x, y));
        return V;
    }
    // Bar pixels on one line near the top of a progress cell.
    int BarWidth(int ACol, int ARow, TColor C)
    {
        const TRect R = Grid->CellRect(ACol, ARow);
        return Count(TRect(R.Left, R.Top + 3, R.Right, R.Top + 4), C);
    }
};

} // namespace

TEST_F(ObjectPaint, ProgressBarsFillTheirShareAndNeverFailOnText)
{
    struct Case {
        const char* Name;
        const char16_t* Text;
        int Min, Max;
        const char16_t* Format;
        int Percent;
    };
    // Expected fills: 40 of 0..100 is 40; 130 clamps to 100 and -5 to 0; text that is not a number
    // counts as 0; 5 of 0..10 is 50; an empty or inverted range gives 0. A format with more
    // placeholders than values still fills 50.
    const Case Cases[] = {
        { "plain 40", u"40", 0, 100, u"", 40 },
        { "over 100 fills the bar", u"130", 0, 100, u"", 100 },
        { "below 0 fills nothing", u"-5", 0, 100, u"", 0 },
        { "text counts as 0", u"abc", 0, 100, u"", 0 },
        { "formatted half", u"5", 0, 10, u"%d items", 50 },
        { "empty range draws an empty bar", u"5", 10, 10, u"%d", 0 },
        { "inverted range draws an empty bar", u"5", 10, 0, u"%d", 0 },
        { "a bad format still fills", u"5", 0, 10, u"%s %s %s", 50 },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        Grid->AddProgressFormatted(1, 1, ObjectBlue, ObjectWhite, ObjectWhite, TColor(0), c.Format, c.Min, c.Max, 1);
        Grid->SetCells(1, 1, c.Text);
        ASSERT_NO_THROW(Paint());
        // Inner width is the cell width plus one, less the progress margin on each side; a
        // 124-pixel cell with margin m gives 125 - 2m.
        const int Inner = Grid->CellRect(1, 1).Width() + 1 - 2 * Grid->GetControlLook()->GetProgressMarginX();
        // Two pixels of slack cover the bar's edges and integer rounding of Inner * Percent / 100.
        EXPECT_NEAR(BarWidth(1, 1, ObjectBlue), Inner * c.Percent / 100, 2);
    }
    // The colour hook sees and changes the four colours.
    Grid->OnProgressColor = [](TObject*, int, int, TColor& FG, TColor&, TColor&, TColor&) { FG = ObjectGreen; };
    Grid->SetCells(1, 1, u"100");
    Paint();
    EXPECT_GT(BarWidth(1, 1, ObjectGreen), 50);
    EXPECT_EQ(BarWidth(1, 1, ObjectBlue), 0);
}

TEST_F(ObjectPaint, ThemedProgressWithAnEmptyRangeOrTextDrawsAnEmptyBar)
{
    // With gradient and percentage text turned off, Level0 pixels can come only from the bar fill.
    Grid->GetProgressAppearance()->SetShowGradient(false);
    Grid->GetProgressAppearance()->SetShowPercentage(false);
    const TColor Level0 = Grid->GetProgressAppearance()->GetLevel0Color();
    Grid->AddLumProgress(1, 1, 0, 100);
    Grid->SetCells(1, 1, u"50");
    // A range of 20..20 is empty, and n/a in row 3 is no number. Both must draw no Level0 pixel,
    // while the valid 50 in row 1 draws more than 100.
    Grid->AddLumProgress(1, 2, 20, 20);
    Grid->SetCells(1, 2, u"50");
    Grid->AddLumProgress(1, 3, 0, 100);
    Grid->SetCells(1, 3, u"n/a");
    ASSERT_NO_THROW(Paint());
    EXPECT_GT(Count(Grid->CellRect(1, 1), Level0), 100);
    EXPECT_EQ(Count(Grid->CellRect(1, 2), Level0), 0);
    EXPECT_EQ(Count(Grid->CellRect(1, 3), Level0), 0);
}

// Stars fill from the end they start at: the left, or right to left the
// right, and so does the half star.
TEST_F(ObjectPaint, RatingShowsFullHalfAndEmptyStars)
{
    Grid->AddRating(1, 1, 5, Yellow, Silver);
    // 3.7 of five stars gives three full stars, a partly filled fourth and an empty fifth. The
    // checks treat the fourth as a half star.
    Grid->SetCells(1, 1, u"3.7");
    for (const bool RightToLeft : { false, true }) {
        SCOPED_TRACE(RightToLeft ? "right to left" : "left to right");
        Grid->SetBiDiMode(RightToLeft ? bdRightToLeft : bdLeftToRight);
        Paint();
        const TRect R = Grid->CellRect(1, 1);
        // The stars start one pixel inside the cell's text inset.
        const int Step = RightToLeft ? -1 : 1;
        // Walks inward from the starting edge one column at a time to the first column holding any
        // yellow; star 0 begins there.
        int Start = RightToLeft ? R.Right - 1 : R.Left;
        while (Start >= R.Left && Start < R.Right && Count(TRect(Start, R.Top, Start + 1, R.Bottom), Yellow) == 0)
            Start += Step;
        // Star i inside the grid lines, or the half of it nearer the start.
        auto Slot = [&](int i, int Width = 16) {
            // Stars step by 18 pixels and are 16 wide. Right to left, slot i ends at Start and
            // extends leftward, so its Left is Start + 1 - 18*i - Width.
            const int Left = RightToLeft ? Start + 1 - 18 * i - Width : Start + 18 * i;
            return TRect(Left, R.Top + 1, Left + Width, R.Bottom - 1);
        };
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_GT(Count(Slot(i), Yellow), 40);
            EXPECT_EQ(Count(Slot(i), Silver), 0);
        }
        // The half slot is the 8 pixels of star 3 nearest the start. More than twice as much
        // yellow there as in the far 8 pixels shows that the fill begins at the start end.
        const int HalfFilled = Count(Slot(3, 8), Yellow);
        EXPECT_GT(HalfFilled, 10) << "half filled";
        EXPECT_GT(HalfFilled, 2 * (Count(Slot(3), Yellow) - HalfFilled)) << "from the start";
        EXPECT_GT(Count(Slot(3), Silver), 10) << "half empty";
        EXPECT_EQ(Count(Slot(4), Yellow), 0);
        EXPECT_GT(Count(Slot(4), Silver), 40);
        // The text of a rating cell is not drawn.
        EXPECT_EQ(Count(R, IsObjectInk), 0);
    }
}

// A comment marks the top corner at the end the cell reads to: the right,
// or right to left the left.
TEST_F(ObjectPaint, TheCommentMarkStandsInTheCornerTheCellReadsTo)
{
    Grid->AddComment(2, 2, u"a note");
    for (const bool RightToLeft : { false, true }) {
        SCOPED_TRACE(RightToLeft ? "right to left" : "left to right");
        Grid->SetBiDiMode(RightToLeft ? bdRightToLeft : bdLeftToRight);
        Paint();
        const TRect R = Grid->CellRect(2, 2);
        // 10x8 probes at the two top corners: the red mark must show in one and not at all in the
        // other.
        const TRect LeftCorner(R.Left, R.Top, R.Left + 10, R.Top + 8);
        const TRect RightCorner(R.Right - 10, R.Top, R.Right, R.Top + 8);
        EXPECT_GT(Count(RightToLeft ? LeftCorner : RightCorner, ObjectRed), 8);
        EXPECT_EQ(Count(RightToLeft ? RightCorner : LeftCorner, ObjectRed), 0);
    }
}

TEST_F(ObjectPaint, ImagesOutsideTheListOrFromTextDrawNothing)
{
    // The list holds one 16x16 red image, so a drawn image is exactly 256 red pixels and any index
    // but 0 lies outside the list.
    TImageList Images(16, 16);
    TBitmap Red16(16, 16);
    VuzEraz::FillRectColor(Red16.GetCanvas(), TRect(0, 0, 16, 16), ObjectRed);
    Images.AddMasked(&Red16, clNone);
    Grid->SetGridImages(&Images);
    Grid->AddImageIdx(1, 1, 0, haLeft, vaTop);
    Grid->AddImageIdx(1, 2, 5, haLeft, vaTop);
    // A data image reads its number from the cell text. Row 3 yields image 0, while row 4's text
    // abc, set before the object, names no image and draws nothing.
    Grid->AddDataImage(1, 3, 0, haLeft, vaTop);
    Grid->SetCells(1, 4, u"abc");
    Grid->AddDataImage(1, 4, 0, haLeft, vaTop);
    // Of the indexes added, only 0 lies inside the one-image list, and the count expects exactly
    // one image's 256 red pixels.
    TIntList* Multi = Grid->AddMultiImage(1, 5, 0, haLeft, vaTop);
    Multi->Add(0);
    Multi->Add(7);
    ASSERT_NO_THROW(Paint());
    EXPECT_EQ(Count(Grid->CellRect(1, 1), ObjectRed), 256);
    EXPECT_EQ(Count(Grid->CellRect(1, 2), ObjectRed), 0) << "index 5 of a one-image list";
    EXPECT_EQ(Count(Grid->CellRect(1, 3), ObjectRed), 256) << "the number 0 in the text";
    EXPECT_EQ(Count(Grid->CellRect(1, 4), ObjectRed), 0) << "text is no image number";
    EXPECT_EQ(Count(Grid->CellRect(1, 5), ObjectRed), 256) << "only the index inside the list";
}

TEST_F(ObjectPaint, EveryCheckAndRadioStyleShowsItsState)
{
    // Both glyphs are 12x12 with white borders around an 8x8 centre, green for on and red for off,
    // so only the centres differ.
    TBitmap On(12, 12), Off(12, 12);
    // The corner colour is the transparent one.
    VuzEraz::FillRectColor(On.GetCanvas(), TRect(0, 0, 12, 12), ObjectWhite);
    VuzEraz::FillRectColor(On.GetCanvas(), TRect(2, 2, 10, 10), ObjectGreen);
    VuzEraz::FillRectColor(Off.GetCanvas(), TRect(0, 0, 12, 12), ObjectWhite);
    VuzEraz::FillRectColor(Off.GetCanvas(), TRect(2, 2, 10, 10), ObjectRed);
    TControlLook* Look = Grid->GetControlLook();
    // The enabled looks: a read-only grid greys its boxes.
    Look->SetNoDisabledCheckRadioLook(true);
    Look->SetCheckedGlyph(&On);
    Look->SetUnCheckedGlyph(&Off);
    Look->SetRadioOnGlyph(&On);
    Look->SetRadioOffGlyph(&Off);
    Grid->AddCheckBox(1, 1, true, false);
    Grid->AddCheckBox(1, 2, false, false);
    Grid->AddRadioButton(2, 1, true);
    Grid->AddRadioButton(2, 2, false);
    using namespace RirEvoz;
    const RirEvoz::TControlStyle Styles[] = { csClassic, csFlat, csWinXP, csKestrel, csZID, csGlyph, csTheme };
    for (RirEvoz::TControlStyle S : Styles) {
        SCOPED_TRACE(int(S));
        Look->SetControlStyle(S);
        Paint();
        for (int c = 1; c <= 2; ++c) {
            SCOPED_TRACE(c);
            const TRect A = Grid->CellRect(c, 1), B = Grid->CellRect(c, 2);
            // Probes the left 30 pixels of each cell. Some pixels must be other than white, and
            // the checked and unchecked rows must differ pixel for pixel.
            const TRect Box(A.Left, A.Top, A.Left + 30, A.Bottom);
            const TRect Box2(B.Left, B.Top, B.Left + 30, B.Bottom);
            EXPECT_GT(Count(Box, [](TColor P) { return P != ObjectWhite; }), 10) << "column " << c;
            EXPECT_NE(Pixels(Box), Pixels(Box2)) << "checked and unchecked look alike in column " << c;
        }
    }
}

TEST_F(ObjectPaint, SortGlyphsNumberTheSortColumnsAndRotatedHeadersKeepThem)
{
    TSortSettings* Sort = Grid->GetSortSettings();
    Sort->SetShow(true);
    Sort->SetColumn(2);
    auto Black = [](TColor P) { return P == TColor(0); };
    // A plain, a marked-up (red) and a rotated header, in a grid read either
    // way: the glyph shows in the sorted column's header, the rotated one's
    // at its top right.
    for (const bool RightToLeft : { false, true })
        for (const char16_t* Header : { u"", u"<font color=\"#FF0000\">Hdr</font>", u"rotated" }) {
            // The header text is converted to UTF-8 only for the trace message.
            SCOPED_TRACE(testing::Message() << StringToUtf8(Header) << (RightToLeft ? ", right to left" : ""));
            Grid->SetBiDiMode(RightToLeft ? bdRightToLeft : bdLeftToRight);
            const bool Rotated = Header == String(u"rotated");
            // The rotated object is added to header cell (2,0) and removed after painting, so the
            // next header starts without it.
            if (Rotated)
                Grid->AddRotated(2, 0, 90, u"Hdr");
            else
                Grid->SetCells(2, 0, Header);
            Paint();
            const TRect H1 = Grid->CellRect(1, 0), H2 = Grid->CellRect(2, 0);
            // For the rotated header only the top right patch is probed, 4 to 16 pixels in from
            // the right and 2 to 15 down. H1 is empty and unsorted, so it must hold no black at
            // all.
            const TRect Glyph = Rotated ? TRect(H2.Right - 16, H2.Top + 2, H2.Right - 4, H2.Top + 15) : H2;
            EXPECT_GT(Count(Glyph, Black), 10) << "the sort triangle";
            EXPECT_EQ(Count(H1, Black), 0);
            if (Rotated)
                Grid->RemoveRotated(2, 0);
        }
    Grid->SetBiDiMode(bdLeftToRight);
    Grid->SetCells(2, 0, u"");

    // Index numbers from 1 on the index colour, one per sort column.
    Sort->SetIndexShow(true);
    Sort->SetIndexColor(ObjectGreen);
    // Three sort columns, with the second descending. Each header gets a green index triangle that
    // holds its number.
    Grid->GetSortIndexes().AddIndex(1, true);
    Grid->GetSortIndexes().AddIndex(2, false);
    Grid->GetSortIndexes().AddIndex(3, true);
    Paint();
    std::vector<std::vector<TColor>> Numbers;
    for (int c = 1; c <= 3; ++c) {
        SCOPED_TRACE(c);
        const TRect H = Grid->CellRect(c, 0);
        EXPECT_GT(Count(H, ObjectGreen), 20) << "the index triangle";
        // The digit: dark ink inside the green triangle.
        TRect Tri(H.Right, H.Bottom, H.Left, H.Top);
        for (int y = H.Top; y < H.Bottom; ++y)
            for (int x = H.Left; x < H.Right; ++x)
                if (At(x, y) == ObjectGreen) {
                    Tri.Left = std::min(Tri.Left, x);
                    Tri.Right = std::max(Tri.Right, x + 1);
                    Tri.Top = std::min(Tri.Top, y);
                    Tri.Bottom = std::max(Tri.Bottom, y + 1);
                }
        // If no green pixel was found, the box stays inverted and the test stops here.
        ASSERT_LT(Tri.Left, Tri.Right);
        EXPECT_GT(Count(Tri, IsObjectInk), 3);
        // A 14x13 patch from the triangle's top left is kept for each column so the digits can be
        // compared.
        Numbers.push_back(Pixels(TRect(Tri.Left, Tri.Top, Tri.Left + 14, Tri.Top + 13)));
    }
    // Columns 1 and 3 are both ascending, so any difference between them comes from the digit, not
    // from the sort direction.
    EXPECT_NE(Numbers[0], Numbers[2]) << "1 and 3 differ";
}

TEST_F(ObjectPaint, NodeGlyphsFollowTheContractedStateOfTheDataViews)
{
    // The recording views report one node, with a span of 3 stored under key 1. Cell (0,1) is
    // given a node object that the glyph is drawn for.
    Views.Log->NodeCount = 1;
    Views.Log->NodeSpans[1] = 3;
    Grid->CreateCellGraphic(0, 1)->SetNode({ 1, false, 3, 0 });
    Grid->SetColWidths(0, 40);
    const TRect Cell = Grid->CellRect(0, 1);
    const TNodeType Types[] = { cnFlat, cn3D, cnGlyph, cnLeaf, cnXP };
    for (TNodeType T : Types) {
        SCOPED_TRACE(int(T));
        Grid->GetCellNode()->SetNodeType(T);
        // Only the contracted set changes between the two paints, so any difference between the
        // captures comes from the node state read from the views.
        Views.Log->ContractedNodes = { 1 };
        Paint();
        const std::vector<TColor> Contracted = Pixels(Cell);
        Views.Log->ContractedNodes.clear();
        Paint();
        const std::vector<TColor> Expanded = Pixels(Cell);
        EXPECT_NE(Contracted, Expanded);
        if (T == cnFlat) {
            // A plus has a vertical stroke the minus lacks.
            const TColor Node = TColor(ColorToRGB(Grid->GetCellNode()->GetNodeColor()) & 0xFFFFFF);
            int Plus = 0, Minus = 0;
            for (TColor C : Contracted)
                Plus += C == Node;
            for (TColor C : Expanded)
                Minus += C == Node;
            EXPECT_GT(Plus, Minus);
        }
    }
}

// A node's glyph stands on a square of the colour around it: the grid's
// colour in a row that is not selected, the selection colour in a row
// selected with row selection while the selection is shown.
TEST_F(ObjectPaint, ANodeGlyphInASelectedRowStandsOnTheSelectionColour)
{
    Views.Log->NodeCount = 1;
    Views.Log->NodeSpans[1] = 3;
    // With no fixed columns, column 0 is a normal cell that row selection can colour.
    Grid->SetFixedCols(0);
    Grid->SetColWidths(0, 40);
    Grid->SetColor(ObjectGreen);
    Grid->SetSelectionColor(ObjectRed);
    // Row selection selects the whole current row, so moving between rows 1 and 2 switches cell
    // (0,1) between selected and not selected.
    Grid->SetOptions(Grid->GetOptions() + goRowSelect);
    Grid->CreateCellGraphic(0, 1)->SetNode({ 1, false, 3, 0 });
    const TRect Cell = Grid->CellRect(0, 1);
    for (TNodeType T : { cnLeaf, cnXP })
        for (const bool Selected : { false, true }) {
            SCOPED_TRACE(testing::Message() << "node type " << int(T) << (Selected ? ", selected" : ""));
            Grid->GetCellNode()->SetNodeType(T);
            Grid->SetRowEx(Selected ? 1 : 2);
            Paint();
            // Each state must show its own background colour and none of the other, anywhere in
            // the cell.
            EXPECT_GT(Count(Cell, Selected ? ObjectRed : ObjectGreen), 0);
            EXPECT_EQ(Count(Cell, Selected ? ObjectGreen : ObjectRed), 0);
        }
}

TEST_F(ObjectPaint, APressedButtonMovesItsCaptionOnePixel)
{
    // A read-only grid would draw its buttons disabled, and never pressed.
    Grid->GetControlLook()->SetNoDisabledButtonLook(true);
    Grid->AddButton(1, 1, 80, 22, u"Go", haLeft, vaTop);
    Paint();
    TRect B = Grid->CellButtonRect(1, 1);
    // Shrinking by 4 pixels per side keeps the button's own border out of the ink search.
    B.Inflate(-4, -4);
    // Finds the leftmost and topmost ink pixel. Only Left and Top are updated, which is enough to
    // show a one-pixel shift.
    auto InkBox = [&] {
        TRect I(B.Right, B.Bottom, B.Left, B.Top);
        for (int y = B.Top; y < B.Bottom; ++y)
            for (int x = B.Left; x < B.Right; ++x)
                if (IsObjectInk(At(x, y))) {
                    I.Left = std::min(I.Left, x);
                    I.Top = std::min(I.Top, y);
                }
        return I;
    };
    const TRect Up = InkBox();
    // Fails when no ink is found at all, since the shift check would then compare nothing.
    ASSERT_LT(Up.Left, B.Right);
    // In the down state, the caption's first ink must move exactly one pixel right and one pixel
    // down.
    Grid->PushButton(1, 1, true);
    Paint();
    const TRect Down = InkBox();
    EXPECT_EQ(Down.Left, Up.Left + 1);
    EXPECT_EQ(Down.Top, Up.Top + 1);
}

// Under a platform style a cell button is the style's push button with its
// caption in the style's window text colour.
TEST_F(ObjectPaint, UnderAPlatformStyleButtonsAreTheStylesButtons)
{
    Grid->GetControlLook()->SetNoDisabledButtonLook(true);
    Grid->AddButton(1, 1, 80, 22, u"WWW", haLeft, vaTop);
    // Paints, then returns the pixels inside the button rectangle less 3 pixels per side.
    auto Colours = [&] {
        Paint();
        TRect B = Grid->CellButtonRect(1, 1);
        B.Inflate(-3, -3);
        return Pixels(B);
    };
    const std::vector<TColor> Classic = Colours();
    // Switches to a platform style and restores the default Windows style when the scope ends,
    // including an early return from a failed assertion.
    struct TStyleScope {
        TStyleScope() { TStyleManager::SetStyle(u"Cyan Night"); }
        ~TStyleScope() { TStyleManager::SetStyle(u"Windows"); }
    } Style;
    // The style's window text colour, masked to RGB, must appear among the caption pixels, and the
    // classic button face colour must not appear at all.
    const TColor Text = TColor(ColorToRGB(StyleServices()->GetSystemColor(clWindowText)) & 0xFFFFFF);
    const std::vector<TColor> Styled = Colours();
    EXPECT_NE(Styled, Classic);
    EXPECT_GT(std::count(Styled.begin(), Styled.end(), Text), 0);
    EXPECT_EQ(std::count(Styled.begin(), Styled.end(), RGBOfFace()), 0); // no classic face
}

// The row indicator narrows the current row's first cell only up to its 3D
// edges: tree lines and the cell object keep their places.
TEST_F(ObjectPaint, TheRowIndicatorDoesNotMoveTheTreeLines)
{
    // Node level 1 in rows 1 and 2 gives both rows a red tree line in column 0.
    Views.Log->NodeCount = 1;
    Grid->SetColWidths(0, 60);
    Grid->GetCellNode()->SetShowTree(true);
    Grid->GetCellNode()->SetTreeColor(ObjectRed);
    for (int r = 1; r <= 2; ++r)
        Grid->GetCellProperties(0, r)->SetNodeLevel(1);
    TBitmap Indicator(10, 10);
    VuzEraz::FillRectColor(Indicator.GetCanvas(), TRect(0, 0, 10, 10), ObjectBlue);
    Grid->SetRowIndicator(&Indicator);
    // The hovered row paints its fixed cells as normal ones, tree lines included.
    Grid->SetHoverRow(true);
    Grid->SetHoverRowCells({ hcNormal, hcFixed });
    Grid->SetHoverRowIdx(1);
    auto TreeLineLeft = [&] {
        Paint();
        const TRect R = Grid->CellRect(0, 1);
        // Probes a 4-pixel band around the vertical middle of the cell and returns the offset from
        // the cell's left edge of the first red pixel, or -1 if there is none.
        const int Y = R.Top + (R.Bottom - R.Top) / 2 - 1;
        for (int x = R.Left; x < R.Right; ++x)
            for (int y = Y - 1; y <= Y + 2; ++y)
                if (At(x, y) == ObjectRed)
                    return x - R.Left;
        return -1;
    };
    // With row 2 current, row 1 gives the plain position. With row 1 current, the indicator is
    // drawn in that cell, and the tree line must keep the same offset.
    Grid->SetRowEx(2);
    const int Plain = TreeLineLeft();
    ASSERT_GE(Plain, 0);
    Grid->SetRowEx(1);
    EXPECT_EQ(TreeLineLeft(), Plain);
}

// Builds a grid holding one of each cell object, paints it and writes the result as a PNG for
// people to look at. It checks only that the file exists and that the marker underline is red.
TEST_F(ObjectPaint, AGridOfEveryCellKindIsWrittenForPeopleToLook)
{
    TImageList Images(16, 16);
    TBitmap Img(16, 16);
    VuzEraz::FillRectColor(Img.GetCanvas(), TRect(0, 0, 16, 16), TColor(0x3366CC));
    Images.AddMasked(&Img, clNone);
    Grid->SetGridImages(&Images);
    // A sixth column, also 124 wide, holds the picture kinds.
    Grid->SetColCount(6);
    Grid->SetRowCount(8);
    Grid->SetColWidths(5, 124);
    const char16_t* Headers[] = { u"", u"Boxes", u"Progress", u"Shapes", u"Buttons", u"Pictures" };
    for (int c = 1; c < 6; ++c)
        Grid->SetCells(c, 0, Headers[c]);
    Grid->GetSortSettings()->SetShow(true);
    Grid->GetSortSettings()->SetColumn(2);
    Grid->AddCheckBox(1, 1, true, false);
    Grid->SetCells(1, 1, u"check");
    // Passing a state value rather than a flag gives the box its grayed third state.
    Grid->AddCheckBox(1, 2, cbGrayed);
    Grid->AddRadioButton(1, 3, true);
    TStrings* Items = Grid->CreateRadio(1, 4, 1, 1);
    Items->Add(u"a");
    Items->Add(u"b");
    Grid->AddProgress(2, 1, TColor(0x00A000), ObjectWhite);
    Grid->SetCells(2, 1, u"65");
    Grid->AddLumProgress(2, 2, 0, 100);
    Grid->SetCells(2, 2, u"85");
    Grid->AddProgressPie(2, 3, ObjectRed, 30);
    Grid->AddRangeIndicator(2, 4, 100, ObjectRed, ObjectGreen, true);
    Grid->SetCells(2, 4, u"-40");
    Grid->AddRating(2, 5, 5, Yellow, Silver);
    Grid->SetCells(2, 5, u"3.5");
    const int Shapes[] = { VuzEraz::csStar, VuzEraz::csCircle, VuzEraz::csArrowUp, VuzEraz::csDiamond,
        VuzEraz::csTriangleRight, VuzEraz::csRoundRect };
    for (int i = 0; i < 6; ++i)
        Grid->AddShape(3, i + 1, Shapes[i], Yellow, TColor(0), haCenter, vaCenter);
    Grid->AddButton(4, 1, 70, 20, u"Press", haLeft, vaTop);
    Grid->AddBitButton(4, 2, 70, 20, u"Glyph", &Img, haLeft, vaTop);
    Grid->AddExpand(4, 3, 60);
    Grid->AddComment(4, 4, u"a comment");
    Grid->SetCells(4, 4, u"commented");
    Grid->AddMarker(4, 5, 0, 5);
    Grid->SetCells(4, 5, u"Wrnog spelling");
    Grid->AddImageIdx(5, 1, 0, haBeforeText, vaCenter);
    Grid->SetCells(5, 1, u"image");
    TIntList* Multi = Grid->AddMultiImage(5, 2, 0, haLeft, vaTop);
    Multi->Add(0);
    Multi->Add(0);
    Grid->AddRotated(5, 3, 30, u"turned");
    Grid->AddBalloon(5, 4, u"Title", u"Balloon text", biInfo);
    Grid->SetCells(5, 4, u"balloon");
    Grid->CreateBitmap(5, 5, false, haRight, vaTop)->Assign(&Img);
    // The node in row 1 of column 0 uses the same recording views setup as the node tests.
    Views.Log->NodeCount = 1;
    Views.Log->NodeSpans[1] = 3;
    Grid->CreateCellGraphic(0, 1)->SetNode({ 1, false, 3, 0 });
    ASSERT_NO_THROW(Paint());
    // The surface is copied into a PNG image and saved under the output folder; only the saved
    // file's existence is checked.
    TPngImage Png;
    Png.Assign(&Surface);
    const std::filesystem::path File = ObjectOutputDir() / "grid-cell-objects.png";
    Png.SaveToFile(Utf8ToString(File.string()));
    EXPECT_TRUE(std::filesystem::exists(File));
    // The misspelt word of the marker cell is underlined in red.
    EXPECT_GT(Count(Grid->CellRect(4, 5), ObjectRed), 5);
}

/*
 * Checks how much room each kind of cell object claims. It covers the picture record's fitting
 * rule for each stretch mode, the extent CellGraphicCanvasSize reports for bitmaps, boxes,
 * progress pies, ratings, shapes, buttons, self-drawing objects and radio groups, and the size a
 * picture keeps after the cell's text insets and a margin. The grids have no parent, and a 1x1
 * bitmap supplies the canvas that measures text. Each extent case clears cell (1,1), sets its text
 * and object, applies a DPI scale through the test access helper, and compares the reported point
 * with the expected one.
 */
#include <gtest/gtest.h>

#include <functional>

#include "GridTestAccess.h"
#include "grid/core/objects/CellGraphic.h"
#include "grid/core/DedOzovedUrad.h"
#include "platform/rtl/StringList.h"

namespace {

// A picture record of the given natural size.
struct PictureRecord {
    // Picture is declared before Record, so it is built first and destroyed last, outliving the
    // record that refers to it.
    TPicture Picture;
    TCellGraphic Record;
    PictureRecord(int w, int h, TStretchMode Mode, int Padding)
    {
        TBitmap Bmp;
        Bmp.SetSize(w, h);
        Picture.SetBitmap(&Bmp);
        Record.SetPicture(&Picture, false, Mode, Padding, haLeft, vaTop);
    }
};

// A self-drawing cell object that draws nothing and reports a fixed size. A height of 0 exercises
// the rule that such an object then takes the whole cell.
class TSizedObject : public TObject, public IGridCellObject {
public:
    TSizedObject(int w, int h) : W(w), H(h) { }
    void Draw(TCanvas*, TRect, int, int, bool, TDedOzovedUrad*) override { }
    int GetWidth() override { return W; }
    int GetHeight() override { return H; }
    bool IsBackground() override { return false; }
    int W, H;
};

} // namespace

TEST(PictureSize, FitsByStretchMode)
{
    struct Case {
        const char* Name;
        int w, h;
        TStretchMode Mode;
        int Padding, cw, rh;
        TPoint Expected;
    };
    // Worked numbers: Stretch with padding 4 in a 50x20 area gives 46x16. A 100x50 picture with
    // aspect ratio in 60x60 scales by 0.6 to 60x30. Shrink only keeps the natural size when both
    // sides fit; 100x20 in 60x60 fills 60x60. The last two cases give a height of 2.5 and 3.5,
    // which come out as 2 and 4, halves going to the even neighbour.
    const Case Cases[] = {
        { "no stretch keeps the natural size", 100, 50, noStretch, 0, 60, 60, TPoint(100, 50) },
        { "stretch fills the area less padding", 100, 50, Stretch, 4, 50, 20, TPoint(46, 16) },
        { "aspect ratio by the width", 100, 50, StretchWithAspectRatio, 0, 60, 60, TPoint(60, 30) },
        { "aspect ratio by the height", 50, 100, StretchWithAspectRatio, 0, 60, 60, TPoint(30, 60) },
        { "a tie goes by the height", 100, 100, StretchWithAspectRatio, 0, 40, 40, TPoint(40, 40) },
        { "aspect ratio grows a small picture", 10, 5, StretchWithAspectRatio, 0, 60, 60, TPoint(60, 30) },
        { "shrink keeps a picture that fits", 30, 20, Shrink, 0, 60, 60, TPoint(30, 20) },
        { "shrink fills when too big", 100, 20, Shrink, 0, 60, 60, TPoint(60, 60) },
        { "shrink with aspect keeps a fitting picture", 100, 50, ShrinkWithAspectRatio, 0, 200, 200,
            TPoint(100, 50) },
        { "shrink with aspect scales a big one", 100, 50, ShrinkWithAspectRatio, 0, 50, 50, TPoint(50, 25) },
        { "2.5 rounds to 2", 10, 5, StretchWithAspectRatio, 0, 5, 100, TPoint(5, 2) },
        { "3.5 rounds to 4", 10, 7, StretchWithAspectRatio, 0, 5, 100, TPoint(5, 4) },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        PictureRecord P(c.w, c.h, c.Mode, c.Padding);
        TPoint Result(-1, -1);
        P.Record.GetPictureSize(c.cw, c.rh, nullptr, true, Result);
        EXPECT_EQ(Result.X, c.Expected.X);
        EXPECT_EQ(Result.Y, c.Expected.Y);
    }
    // Other kinds leave the result as the caller set it; a data picture
    // takes the container's picture.
    TCellGraphic Other;
    // An image index record is no picture kind, so the result keeps the caller's 7,8.
    Other.SetImageIdx(0, haLeft, vaTop);
    TPoint Result(7, 8);
    Other.GetPictureSize(10, 10, nullptr, false, Result);
    EXPECT_EQ(Result.X, 7);
    EXPECT_EQ(Result.Y, 8);
    TBitmap Graph;
    Graph.SetSize(20, 10);
    // A data picture takes its size from the bitmap passed as the container. Its stretch mode is
    // carried by SetCellAngle: Stretch fills the width of 30, and noStretch gives the bitmap's
    // 20x10.
    Other.SetDataPicture(haLeft, vaTop);
    Other.SetCellAngle(Stretch);
    Other.GetPictureSize(30, 30, &Graph, false, Result);
    EXPECT_EQ(Result.X, 30);
    Other.SetCellAngle(noStretch);
    Other.GetPictureSize(30, 30, &Graph, false, Result);
    EXPECT_EQ(Result.X, 20);
    EXPECT_EQ(Result.Y, 10);
}

TEST(CellGraphicExtent, EachKindTakesItsRoom)
{
    TDedOzovedUrad G(nullptr);
    G.SetColCount(3);
    G.SetRowCount(3);
    G.SetColWidths(1, 80);
    G.SetRowHeights(1, 30);
    TBitmap Bmp;
    Bmp.SetSize(16, 12);
    TStringList Three;
    Three.Add(u"one");
    Three.Add(u"two");
    Three.Add(u"three");
    // Sized reports a height of 0 and must take the whole 80x30 cell. Fixed reports 33x22 and
    // keeps that size.
    TSizedObject Sized(33, 0), Fixed(33, 22);
    TBitmap Surface; // any canvas measures; the grid has no window here
    Surface.SetSize(1, 1);
    TCanvas* Canvas = Surface.GetCanvas();
    struct Case {
        const char* Name;
        const char16_t* Text;
        std::function<void(TCellGraphic*)> Setup;
        double Scale;
        std::function<TPoint()> Expected;
    };
    // At wraps a fixed point in a callable, so fixed and computed expectations share one field.
    // The shape and radio group cases compute their point only when the case runs.
    auto At = [](int x, int y) { return [=] { return TPoint(x, y); }; };
    // A 16x12 bitmap claims its width before the text, its height under the text, and 16 by the
    // full 30-pixel row at vaFull. The check box is 15 pixels, so at 1.25 it is 18.75, rounded to
    // 19. Buttons scale 40x20 by 1.5 to 60x30, but a centred button over text claims nothing.
    const Case Cases[] = {
        { "no object", u"x", nullptr, 1.0, At(0, 0) },
        { "bitmap beside no text", u"", [&](TCellGraphic* g) { g->SetBitmap(&Bmp, false, haLeft, vaTop); }, 1.0,
            At(16, 12) },
        { "bitmap at the left of text takes nothing", u"text",
            [&](TCellGraphic* g) { g->SetBitmap(&Bmp, false, haLeft, vaTop); }, 1.0, At(0, 0) },
        { "bitmap before text takes its width", u"text",
            [&](TCellGraphic* g) { g->SetBitmap(&Bmp, false, haBeforeText, vaTop); }, 1.0, At(16, 0) },
        { "bitmap under text takes its height", u"text",
            [&](TCellGraphic* g) { g->SetBitmap(&Bmp, false, haLeft, vaUnderText); }, 1.0, At(0, 12) },
        { "bitmap full height", u"",
            [&](TCellGraphic* g) { g->SetBitmap(&Bmp, false, haLeft, vaFull); }, 1.0, At(16, 30) },
        { "check box at 1.25", u"Y", [](TCellGraphic* g) { g->SetCheckBox(true, true, true, haBeforeText, vaTop); },
            1.25, At(19, 19) },
        { "radio button unscaled", u"",
            [](TCellGraphic* g) { g->SetRadioButton(false, true, haLeft, vaTop, rgNone); }, 2.0, At(10, 10) },
        { "progress pie", u"", [](TCellGraphic* g) { g->SetCellType(ctProgressPie); }, 1.0, At(20, 20) },
        { "rating skips the full-cell rule", u"",
            [](TCellGraphic* g) {
                g->SetCellType(ctRating);
                // The expected 90x16 is five 18-pixel steps, matching the 5 set here. haFull on
                // the next line does not widen it to the 80-pixel cell.
                g->SetCellAngle(5);
                g->SetCellHAlign(haFull);
            },
            1.0, At(90, 16) },
        { "shape", u"", [](TCellGraphic* g) { g->SetCellType(ctShape); }, 1.0,
            [&] { return TPoint(G.GetDefaultRowHeight() - 4, G.GetDefaultRowHeight() - 4); } },
        { "button scaled", u"", [](TCellGraphic* g) { g->SetButton(40, 20, u"", haLeft, vaTop); }, 1.5, At(60, 30) },
        { "button centred over text", u"t", [](TCellGraphic* g) { g->SetButton(40, 20, u"", haCenter, vaTop); },
            1.0, At(0, 0) },
        { "button beside text keeps its height", u"t",
            [](TCellGraphic* g) { g->SetButton(40, 20, u"", haAfterText, vaTop); }, 1.0, At(40, 20) },
        { "self-drawing object without height takes the cell", u"",
            [&](TCellGraphic* g) { g->SetInterfacedCell(&Sized); }, 1.0, At(80, 30) },
        { "self-drawing object", u"", [&](TCellGraphic* g) { g->SetInterfacedCell(&Fixed); }, 1.0, At(33, 22) },
        { "stacked radio group", u"",
            [&](TCellGraphic* g) {
                // The string list itself is the interfaced object. Switching the type to ctRadio
                // makes the grid measure it as a stacked group of its three items.
                g->SetInterfacedCell(&Three);
                g->SetCellType(ctRadio);
            },
            1.0,
            [&] {
                int Widest = 0;
                for (int i = 0; i < 3; ++i)
                    Widest = std::max(Widest, Canvas->TextWidth(Three.GetStrings(i)));
                // Each item takes a line of the height of gh plus 3, with 16 as the floor; the
                // width is 12 plus the widest item text.
                return TPoint(12 + Widest, std::max(16, (Canvas->TextHeight(u"gh") + 3) * 3));
            } },
        { "empty radio group", u"", [](TCellGraphic* g) { g->SetCellType(ctRadio); }, 1.0, At(12, 16) },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        // Freeing first keeps any case from inheriting the previous case's object, and the text is
        // reset as well.
        G.FreeCellGraphic(1, 1);
        G.SetCells(1, 1, c.Text);
        if (c.Setup)
            c.Setup(G.CreateCellGraphic(1, 1));
        TDedOzovedUradTestAccess::SetDPIScale(G, c.Scale);
        TPoint Result(-1, -1);
        G.CellGraphicCanvasSize(Canvas, 1, 1, 0, 1.0, Result);
        const TPoint Expected = c.Expected();
        EXPECT_EQ(Result.X, Expected.X);
        EXPECT_EQ(Result.Y, Expected.Y);
    }
    G.FreeCellGraphic(1, 1);
    // Back at scale 1, the check box added next reports its unscaled 15.
    TDedOzovedUradTestAccess::SetDPIScale(G, 1.0);
    EXPECT_EQ(G.GetCellGraphicSize(1, 1).cx, 0);
    EXPECT_EQ(G.GetCellGraphicSize(1, 1).cy, 0);
    G.AddCheckBox(1, 1, true, false);
    EXPECT_EQ(G.GetCellGraphicSize(1, 1).cx, 15);
    TPoint Print;
    // The print size of the check box stays 15 at a factor of 1.0, whatever the 100x100 area
    // passed in.
    G.CellGraphicPrintSize(1, 1, 100, 100, 1.0, Print);
    EXPECT_EQ(Print.X, 15);
}

// A picture takes the cell less the text insets, the margin and one pixel.
TEST(CellGraphicExtent, PicturesFitTheCellLessInsetsAndMargin)
{
    TDedOzovedUrad G(nullptr);
    G.SetColCount(3);
    G.SetRowCount(3);
    G.SetColWidths(1, 60);
    G.SetRowHeights(1, 40);
    TPicture Pic;
    TBitmap Bmp;
    Bmp.SetSize(200, 100);
    Pic.SetBitmap(&Bmp);
    G.CreateCellGraphic(1, 1)->SetPicture(&Pic, false, Stretch, 0, haLeft, vaTop);
    // With margin 0, the 60x40 cell loses the text insets and one more pixel on each axis, and the
    // stretched 200x100 picture fills what remains.
    const TSize Plain = G.GetCellGraphicSizeMargin(1, 1, 0);
    EXPECT_EQ(Plain.cx, 60 - G.XYOffsetWidth() - 1);
    EXPECT_EQ(Plain.cy, 40 - G.XYOffsetHeight() - 1);
    // A margin of 6 comes off the height once.
    EXPECT_EQ(G.GetCellGraphicSizeMargin(1, 1, 6).cy, Plain.cy - 6);
    TPoint Print;
    // For printing, the stretched picture fills the given 30x20 area with no insets taken off.
    G.CellGraphicPrintSize(1, 1, 30, 20, 1.0, Print);
    EXPECT_EQ(Print.X, 30);
    EXPECT_EQ(Print.Y, 20);
}

/*
 * Tests the grid's picture and control kinds, each attached by an add call, read back by its own
 * query and cleared by its remove call, which must leave cell (1,1) with no object before the next
 * kind is added. The fixture gives a 4 by 5 grid with a 16 by 16 image list, which the image-list
 * kinds need. Further tests check that data images keep cell text, that comments and markers sit
 * beside a kind's values without disturbing them, and that SetRotated frees the previous kind's
 * objects. A static helper that places rotated text inside a rectangle is checked by quadrant and
 * alignment.
 */
#include <gtest/gtest.h>

#include <functional>

#include "grid/core/paint/CellPainters.h"
#include "grid/core/DedOzovedUrad.h"
#include "platform/vcl/ImgList.h"

namespace {

struct CellPictures : ::testing::Test {
    TDedOzovedUrad G { nullptr };
    TImageList Images { 16, 16 };
    void SetUp() override
    {
        G.SetColCount(4);
        G.SetRowCount(5);
        // Without this list the image-index, data-image and multi-image adds do nothing, as the
        // end of the first test shows.
        G.SetGridImages(&Images);
    }
};

} // namespace

TEST_F(CellPictures, EachKindIsAddedQueriedAndRemoved)
{
    struct Case {
        const char* Name;
        TCellType Kind;
        std::function<void()> Add;
        std::function<bool()> Has; // the kind's own query
        std::function<void()> Remove;
    };
    TBitmap Caller;
    // All cases share cell (1,1), so a Remove that left an object behind would make the next
    // case's kind check fail.
    const Case Cases[] = {
        { "bitmap", ctBitmap, [&] { G.AddBitmap(1, 1, &Caller, true, haLeft, vaTop); },
            [&] { return G.GetBitmap(1, 1) == &Caller && G.HasBitmap(1, 1); }, [&] { G.RemoveBitmap(1, 1); } },
        { "created picture", ctPicture,
            [&] { G.CreatePicture(1, 1, false, Stretch, 2, haLeft, vaTop); },
            [&] { return G.GetPicture(1, 1) != nullptr && G.HasPicture(1, 1); }, [&] { G.RemovePicture(1, 1); } },
        { "created file picture", ctFilePicture,
            [&] { G.CreateFilePicture(1, 1, false, noStretch, 0, haLeft, vaTop); },
            [&] { return G.GetFilePicture(1, 1) != nullptr; }, [&] { G.RemoveFilePicture(1, 1); } },
        { "created icon", ctIcon, [&] { G.CreateIcon(1, 1, haLeft, vaTop); },
            [&] { return G.GetCellGraphic(1, 1)->GetCellIcon() != nullptr; }, [&] { G.RemoveIcon(1, 1); } },
        { "image index", ctImageList, [&] { G.AddImageIdx(1, 1, 4, haLeft, vaTop); },
            [&] {
                int i = -1;
                // The index is changed from 4 to 5 first, so the query checks the setter as well
                // as the add.
                G.SetImageIdx(1, 1, 5);
                return G.GetImageIdx(1, 1, i) && i == 5;
            },
            [&] { G.RemoveImageIdx(1, 1); } },
        { "images", ctImages, [&] { G.AddMultiImage(1, 1, 0, haLeft, vaTop)->Add(2); },
            [&] { return G.GetCellImages(1, 1) && G.GetCellImages(1, 1)->Count() == 1; },
            [&] { G.RemoveMultiImage(1, 1); } },
        { "rotated", ctRotated, [&] { G.AddRotated(1, 1, -90, u"up"); },
            [&] {
                int a = 0;
                // An angle of -90 is stored as 270, and the text argument becomes the cell's text.
                return G.IsRotated(1, 1, a) && a == 270 && G.GetCells(1, 1) == u"up";
            },
            [&] { G.RemoveRotated(1, 1); } },
        { "progress", ctProgress, [&] { G.AddProgressFormatted(1, 1, clBlue, clWhite, clWhite, clBlack, u"%d", 5, 10, 2); },
            [&] {
                const TCellGraphic* g = G.GetCellGraphic(1, 1);
                // The range {5, 10} and the format string come from the add call's arguments.
                return G.HasProgress(1, 1) && g->GetCellRange() == TCellValueRange { 5, 10 }
                    && g->GetCellProgress().Format == u"%d" && g->GetCellProgress().UseText;
            },
            [&] { G.RemoveProgress(1, 1); } },
        { "themed progress", ctXPProgress, [&] { G.AddLumProgress(1, 1, 0, 50); },
            [&] { return G.GetCellGraphic(1, 1)->GetCellRange().Max == 50; }, [&] { G.RemoveLumProgress(1, 1); } },
        { "pie", ctProgressPie, [&] { G.AddProgressPie(1, 1, clRed, 10); },
            [&] {
                // The pie keeps its value in the record's angle field, so 25 is read back through
                // GetCellAngle.
                G.SetProgressPie(1, 1, 25);
                return G.GetCellGraphic(1, 1)->GetCellAngle() == 25;
            },
            [&] { G.RemoveProgressPie(1, 1); } },
        { "range indicator", ctRangeIndicator, [&] { G.AddRangeIndicator(1, 1, 100, clRed, clGreen, true); },
            [&] {
                const TCellGraphic* g = G.GetCellGraphic(1, 1);
                // The range indicator keeps its value, 100, in the index field, beside its two
                // colours.
                return g->GetCellIndex() == 100 && g->GetCellColor() == clRed && g->GetCellColorTo() == clGreen;
            },
            [&] { G.RemoveRangeIndicator(1, 1); } },
        { "shape", ctShape, [&] { G.AddShape(1, 1, VuzEraz::csStar, clYellow, clBlack, haCenter, vaCenter); },
            [&] {
                G.SetShapeColor(1, 1, clRed);
                return G.HasShape(1, 1) && G.GetShapeColor(1, 1) == clRed;
            },
            [&] { G.RemoveShape(1, 1); } },
        { "rating", ctRating, [&] { G.AddRating(1, 1, 5, clYellow, clSilver); },
            [&] { return G.HasRating(1, 1) && G.GetCellGraphic(1, 1)->GetCellHAlign() == haFull; },
            [&] { G.RemoveRating(1, 1); } },
        { "scroll bar", ctScrollbar, [&] { G.AddScrollBar(1, 1, false); },
            [&] {
                G.SetScrollPosition(1, 1, 7);
                G.SetScrollProp(1, 1, { 10, 200 });
                // The position and the {10, 200} properties are stored apart: setting one leaves
                // the other as set.
                return G.GetScrollPosition(1, 1) == 7 && G.GetScrollProp(1, 1) == TScrollProp { 10, 200 };
            },
            [&] { G.RemoveScrollBar(1, 1); } },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        c.Add();
        EXPECT_EQ(G.GetCellType(1, 1), c.Kind);
        EXPECT_TRUE(c.Has());
        c.Remove();
        EXPECT_EQ(G.GetCellGraphic(1, 1), nullptr);
    }
    // Getters of other kinds.
    EXPECT_EQ(G.GetBitmap(2, 2), nullptr);
    // Cell (2,2) holds no object, so these getters return clNone, -1 and {-1, -1} rather than
    // failing.
    EXPECT_EQ(G.GetShapeColor(2, 2), clNone);
    EXPECT_EQ(G.GetScrollPosition(2, 2), -1);
    EXPECT_EQ(G.GetScrollProp(2, 2), (TScrollProp { -1, -1 }));
    // The image-list kinds need an image list.
    G.SetGridImages(nullptr);
    G.AddImageIdx(2, 2, 1, haLeft, vaTop);
    G.AddDataImage(2, 2, 1, haLeft, vaTop);
    // With no image list the multi-image add returns null, and none of the three calls leaves an
    // object in the cell.
    EXPECT_EQ(G.AddMultiImage(2, 2, 0, haLeft, vaTop), nullptr);
    EXPECT_EQ(G.GetCellGraphic(2, 2), nullptr);
}

TEST_F(CellPictures, DataImagesKeepTheirTextAndCommentsSitOnAnyObject)
{
    G.SetCells(1, 1, u"3");
    G.AddDataImage(1, 1, 7, haLeft, vaTop);
    // A cell that already has text keeps it: "3" stays although the image index is 7.
    EXPECT_EQ(G.GetCells(1, 1), u"3");
    G.AddDataImage(2, 1, 7, haLeft, vaTop);
    EXPECT_EQ(G.GetCells(2, 1), u"7") << "an empty cell takes the index";
    G.RemoveDataImage(2, 1);
    // Removing the data image clears the text it wrote.
    EXPECT_EQ(G.GetCells(2, 1), u"");

    G.AddComment(1, 2, u"note");
    // A comment alone gives an object of kind ctNone, yet the cell counts as non-empty.
    EXPECT_EQ(G.GetCellType(1, 2), ctNone);
    EXPECT_FALSE(G.GetCellEmpty(1, 2));
    EXPECT_EQ(G.GetComment(1, 2), u"note");
    G.RemoveComment(1, 2);
    EXPECT_TRUE(G.GetCellEmpty(1, 2));
    // Removing the comment empties the cell but keeps its object.
    EXPECT_NE(G.GetCellGraphic(1, 2), nullptr) << "the object stays";

    G.CreatePicture(2, 2, false, noStretch, 0, haLeft, vaTop);
    G.GetCellGraphic(2, 2)->SetCellText(u"caption");
    String Comment;
    // For a picture, IsComment reports the picture's caption text.
    EXPECT_TRUE(G.IsComment(2, 2, Comment));
    EXPECT_EQ(Comment, u"caption");
}

TEST_F(CellPictures, MarkersKeepClearOfTheValuesOfEveryKind)
{
    G.AddProgressFormatted(1, 1, clBlue, clWhite, clWhite, clBlack, u"", 10, 20, 1);
    // The marker spans from 2 for 3 characters and is kept apart from the progress range.
    G.AddMarker(1, 1, 2, 3);
    int From = 0, Len = 0;
    G.GetMarker(1, 1, From, Len);
    EXPECT_EQ(From, 2);
    EXPECT_EQ(Len, 3);
    EXPECT_EQ(G.GetCellGraphic(1, 1)->GetCellRange(), (TCellValueRange { 10, 20 })) << "the range stays";

    G.AddMarker(2, 2, 0, 4);
    // A marker on an empty cell makes an object, but the cell's kind stays ctEmpty.
    EXPECT_EQ(G.GetCellType(2, 2), ctEmpty);
    G.RemoveAllMarkers();
    // RemoveAllMarkers frees an object that held only a marker, and keeps an object of any other
    // kind with its values.
    EXPECT_EQ(G.GetCellGraphic(2, 2), nullptr) << "a marker-only object goes";
    EXPECT_EQ(G.GetCellType(1, 1), ctProgress);
    EXPECT_EQ(G.GetCellGraphic(1, 1)->GetCellRange(), (TCellValueRange { 10, 20 }));
    G.GetMarker(1, 1, From, Len);
    EXPECT_EQ(Len, 0);
}

TEST_F(CellPictures, SetRotatedFreesWhatTheOldKindHeld)
{
    // Run under the sanitizer build: a created bitmap left behind leaks.
    G.CreateBitmap(1, 1, false, haLeft, vaTop)->SetSize(4, 4);
    // Turning a created bitmap cell into rotated text frees the bitmap and leaves the record with
    // no object.
    G.SetRotated(1, 1, 45);
    int Angle = 0;
    EXPECT_TRUE(G.IsRotated(1, 1, Angle));
    EXPECT_EQ(Angle, 45);
    EXPECT_EQ(G.GetBitmap(1, 1), nullptr);
    EXPECT_EQ(G.GetCellGraphic(1, 1)->GetCellObject(), nullptr);

    G.CreateRadio(2, 1, 0, 0)->Add(u"a");
    G.SetRotated(2, 1, 90);
    // The radio list made by CreateRadio goes too.
    EXPECT_EQ(G.GetRadioStrings(2, 1), nullptr);

    G.AddCheckBox(3, 1, true, false);
    G.AddBalloon(3, 1, u"t", u"x", biInfo);
    // 400 comes back as 40, and the check box and the balloon riding on it both go.
    G.SetRotated(3, 1, 400);
    EXPECT_FALSE(G.HasCheckBox(3, 1));
    String T, X;
    int I = 0;
    EXPECT_FALSE(G.IsBalloon(3, 1, T, X, I));
    EXPECT_TRUE(G.IsRotated(3, 1, Angle));
    EXPECT_EQ(Angle, 40);
}

TEST(RotatedText, OriginByQuadrantAndAlignment)
{
    // Rect (10, 20)-(110, 60); extents A = 4, B = 30, C = 8, D = 6.
    struct Case {
        int Angle;
        Byte HA, VA;
        int X, Y;
    };
    // For example, at 0 degrees with right and bottom alignment, X is 110 - 6 - 8 = 96 and Y is 60
    // - 4 = 56; at 300 degrees and centred, X is 10 + (100 + 8 - 6) / 2 = 61.
    const Case Cases[] = {
        { 0, 0, 0, 10, 50 },     // left, top + B
        { 0, 1, 2, 96, 56 },     // right - D - C, bottom - A
        { 90, 2, 1, 53, 53 },    // centred both ways
        { 180, 0, 0, 16, 54 },   // left + D, top + A + B
        { 270, 1, 2, 110, 30 },  // right, bottom - B
        { 300, 2, 0, 61, 20 },   // left + (R - L + C - D) / 2, top
        { 45, 7, 9, 10, 20 },    // other alignment values leave the corner
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Angle);
        TRect R(10, 20, 110, 60);
        TDedOzovedUrad::RotatedTextOrigin(R, c.HA, c.VA, 4, 30, 8, 6, c.Angle);
        EXPECT_EQ(R.Left, c.X);
        EXPECT_EQ(R.Top, c.Y);
        // Only Left and Top move; Right keeps its value.
        EXPECT_EQ(R.Right, 110);
    }
    TRect R(10, 20, 110, 60);
    // With all extents, alignments and the angle at zero, the rectangle comes back unchanged.
    TDedOzovedUrad::RotatedTextOrigin(R, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(R, TRect(10, 20, 110, 60));
}

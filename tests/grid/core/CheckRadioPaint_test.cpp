/*
 * Compares check boxes and radio groups drawn by the shared painters in several control styles,
 * pixel by pixel, on White bitmaps. The fixture points the paint context at a look object whose
 * always-active flags, colour and glyphs the tests change between draws. Most checks only assert
 * that two drawings match or differ, so they pin down which inputs change the picture rather than
 * its exact pixels.
 */
#include <gtest/gtest.h>

#include "grid/core/paint/CheckRadioPaint.h"
#include "grid/core/paint/GridPainters.h"
#include "platform/rtl/StringList.h"

#include <memory>

using namespace RirEvoz;

namespace {

constexpr TColor CheckWhite = TColor(0xFFFFFF);

struct TCheckSurface {
    // Holding the bitmap by unique_ptr lets Box return a surface by moving it.
    std::unique_ptr<TBitmap> Bitmap { std::make_unique<TBitmap>() };
    TCheckSurface(int w, int h)
    {
        Bitmap->SetSize(w, h);
        VuzEraz::FillRectColor(Canvas(), TRect(0, 0, w, h), CheckWhite);
    }
    TCanvas* Canvas() { return Bitmap->GetCanvas(); }
    TColor At(int x, int y) { return Canvas()->GetPixel(x, y) & 0xFFFFFF; }
    // Lets a freshly made blank surface be compared as a temporary.
    bool SameAs(TCheckSurface&& o) { return SameAs(o); }
    // Walks this bitmap's size, so o must be at least as large.
    bool SameAs(TCheckSurface& o)
    {
        for (int y = 0; y < Bitmap->GetHeight(); ++y)
            for (int x = 0; x < Bitmap->GetWidth(); ++x)
                if (At(x, y) != o.At(x, y))
                    return false;
        return true;
    }
};

class CheckRadio : public ::testing::Test {
protected:
    // Pointing the context at look here means every later change to look reaches every draw.
    void SetUp() override { context.Look = &look; }
    // Draws one check box into 2,2..22,22 of a fresh 24 by 24 surface; state and triState matter
    // only for three-state boxes.
    TCheckSurface Box(RirEvoz::TControlStyle style, bool checked, bool enabled, TCheckBoxState state = cbUnchecked,
        bool triState = false)
    {
        TCheckSurface s(24, 24);
        DrawCellCheckBox(s.Canvas(), context, TRect(2, 2, 22, 22), checked, state, triState, style, false, enabled);
        return s;
    }
    TControlLook look;
    TCheckRadioContext context;
};

} // namespace

TEST_F(CheckRadio, ThemeLookFallsBackToClassicWithoutThemes)
{
    for (const bool checked : { false, true }) {
        TCheckSurface themed = Box(csTheme, checked, true);
        TCheckSurface classic = Box(csClassic, checked, true);
        EXPECT_TRUE(themed.SameAs(classic)) << checked;
        EXPECT_FALSE(classic.SameAs(TCheckSurface(24, 24))) << "something was drawn";
    }
    // Checked, unchecked, flat and disabled boxes all look different.
    TCheckSurface on = Box(csClassic, true, true), off = Box(csClassic, false, true);
    TCheckSurface flat = Box(csFlat, true, true), disabled = Box(csClassic, true, false);
    EXPECT_FALSE(on.SameAs(off));
    EXPECT_FALSE(on.SameAs(flat));
    EXPECT_FALSE(on.SameAs(disabled));
    // Three states: grayed differs from both.
    TCheckSurface grayed = Box(csClassic, false, true, cbGrayed, true);
    EXPECT_FALSE(grayed.SameAs(on));
    EXPECT_FALSE(grayed.SameAs(off));
    // With three states on, cbChecked draws like the two-state checked box even though checked is
    // false, so the state decides.
    TCheckSurface triChecked = Box(csClassic, false, true, cbChecked, true);
    EXPECT_TRUE(triChecked.SameAs(on));
}

// For each style, a disabled box differs from the enabled one until the look's always-active flag
// is set, and then it matches the enabled box.
TEST_F(CheckRadio, AlwaysActiveDrawsTheEnabledLook)
{
    for (const RirEvoz::TControlStyle style : { csClassic, csZID, csWinXP, csKestrel }) {
        SCOPED_TRACE(int(style));
        look.SetCheckAlwaysActive(false);
        TCheckSurface enabled = Box(style, true, true);
        TCheckSurface disabled = Box(style, true, false);
        EXPECT_FALSE(enabled.SameAs(disabled));
        look.SetCheckAlwaysActive(true);
        TCheckSurface forced = Box(style, true, false);
        EXPECT_TRUE(forced.SameAs(enabled));
    }
}

TEST_F(CheckRadio, BitmapLooksDrawTheirOwnGlyphsTransparently)
{
    for (const RirEvoz::TControlStyle style : { csZID, csWinXP }) {
        SCOPED_TRACE(int(style));
        TCheckSurface on = Box(style, true, true), off = Box(style, false, true);
        EXPECT_FALSE(on.SameAs(off));
        EXPECT_NE(on.At(8, 8), CheckWhite) << "the box is drawn at the top left";
        EXPECT_EQ(on.At(2 + 15, 2 + 15), CheckWhite) << "the glyph's background is left out";
        EXPECT_EQ(on.At(2, 2 + 15), CheckWhite);
    }
    EXPECT_FALSE(Box(csZID, true, true).SameAs(Box(csWinXP, true, true)));
}

TEST_F(CheckRadio, KestrelTickAndApplicationGlyphs)
{
    // The look colour is used for the tick, so counting that colour shows the tick was drawn.
    look.SetColor(TColor(0x0000FF));
    TCheckSurface on = Box(csKestrel, true, true), off = Box(csKestrel, false, true);
    int red = 0;
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x)
            red += on.At(x, y) == TColor(0x0000FF);
    EXPECT_GT(red, 10);
    // The unchecked box's inside takes the button face colour.
    EXPECT_EQ(off.At(10, 10), TColor(ColorToRGB(clBtnFace)) & 0xFFFFFF);

    TBitmap checked(8, 8), unchecked(8, 8), grayed(8, 8);
    VuzEraz::FillRectColor(checked.GetCanvas(), TRect(0, 0, 8, 8), TColor(0x00FF00));
    VuzEraz::FillRectColor(unchecked.GetCanvas(), TRect(0, 0, 8, 8), TColor(0x0000FF));
    VuzEraz::FillRectColor(grayed.GetCanvas(), TRect(0, 0, 8, 8), TColor(0x808080));
    for (TBitmap* b : { &checked, &unchecked, &grayed })
        b->GetCanvas()->SetPixel(0, 7, TColor(0xFF00FF)); // the transparent colour
    // No glyphs set: nothing drawn.
    EXPECT_TRUE(Box(csGlyph, true, true).SameAs(TCheckSurface(24, 24)));
    look.SetCheckedGlyph(&checked);
    look.SetUnCheckedGlyph(&unchecked);
    // The glyph is drawn from the box's top left at 2,2, so 4,4 falls inside the 8 by 8 glyph.
    EXPECT_EQ(Box(csGlyph, true, true).At(4, 4), TColor(0x00FF00));
    EXPECT_EQ(Box(csGlyph, false, true).At(4, 4), TColor(0x0000FF));
    EXPECT_EQ(Box(csGlyph, false, true, cbGrayed, true).At(4, 4), TColor(0x0000FF)) << "no grayed glyph yet";
    look.SetGrayedGlyph(&grayed);
    EXPECT_EQ(Box(csGlyph, false, true, cbGrayed, true).At(4, 4), TColor(0x808080));
    // 2,9 is glyph pixel 0,7, the one set to the transparent colour, so the White background shows
    // through.
    EXPECT_EQ(Box(csGlyph, true, true).At(2, 9), CheckWhite) << "transparent corner";
}

TEST_F(CheckRadio, RadioItemsAndWhichIsChecked)
{
    look.SetColor(TColor(0x0000FF));
    const TColor face = TColor(ColorToRGB(clBtnFace)) & 0xFFFFFF;
    // Kestrel items are 16 pixels: item i's diamond centre is at 16 i - 14 + 8.
    auto centre = [](int i) { return 16 * i - 6; };

    // Three bare items, the second checked.
    TCheckSurface bare(80, 20);
    // Checked index 1 marks the second item, so the index counts from 0 while centre counts items
    // from 1.
    DrawCellRadio(bare.Canvas(), context, TRect(0, 0, 80, 20), false, 1.0, csKestrel, false, nullptr, false, true, 1,
        3, u"");
    // The 16-pixel items are centred in the 20-pixel cell, which gives a top of 2.
    const int top = (20 - 16) / 2;
    EXPECT_EQ(bare.At(centre(1), top + 8), face);
    EXPECT_EQ(bare.At(centre(2), top + 8), TColor(0x0000FF));
    EXPECT_EQ(bare.At(centre(3), top + 8), face);
    EXPECT_EQ(bare.At(centre(4), top + 8), CheckWhite) << "only three";

    // With captions and CheckedIndex -1 the item matching the cell text is
    // checked, and every item starts after the previous caption.
    TStringList items;
    items.Add(u"Yes");
    items.Add(u"No");
    TCheckSurface captioned(200, 20);
    TCanvas* c = captioned.Canvas();
    // With index -1 the checked item is the one whose caption equals the cell text, here "No", the
    // second.
    DrawCellRadio(c, context, TRect(0, 0, 200, 20), false, 1.0, csKestrel, false, &items, false, true, -1, 2, u"No");
    const int yes = c->TextWidth(u"Yes");
    EXPECT_EQ(captioned.At(centre(1), top + 8), face);
    // The second diamond sits further right by the width of "Yes", the caption drawn before it.
    EXPECT_EQ(captioned.At(centre(2) + yes, top + 8), TColor(0x0000FF));
    // Nothing matches: nothing checked; no count, nothing drawn.
    TCheckSurface none(200, 20);
    DrawCellRadio(none.Canvas(), context, TRect(0, 0, 200, 20), false, 1.0, csKestrel, false, &items, false, true, -1,
        2, u"Maybe");
    EXPECT_EQ(none.At(centre(2) + yes, top + 8), face);
    TCheckSurface empty(40, 20);
    // A count of 0 leaves the surface blank.
    DrawCellRadio(empty.Canvas(), context, TRect(0, 0, 40, 20), false, 1.0, csKestrel, false, nullptr, false, true, 0,
        0, u"");
    EXPECT_TRUE(empty.SameAs(TCheckSurface(40, 20)));
}

TEST_F(CheckRadio, RadioLooksDiffer)
{
    // Draws two items in a 60 by 60 cell, choosing which is checked, whether they are disabled and
    // whether they sit side by side.
    auto draw = [&](RirEvoz::TControlStyle style, int checkedIndex, bool disabled, bool horizontal) {
        TCheckSurface s(60, 60);
        DrawCellRadio(s.Canvas(), context, TRect(0, 0, 60, 60), false, 1.0, style, false, nullptr, disabled,
            horizontal, checkedIndex, 2, u"");
        return s;
    };
    for (const RirEvoz::TControlStyle style : { csClassic, csFlat, csWinXP, csZID }) {
        SCOPED_TRACE(int(style));
        TCheckSurface first = draw(style, 0, false, true), second = draw(style, 1, false, true);
        EXPECT_FALSE(first.SameAs(second));
        EXPECT_FALSE(first.SameAs(draw(style, 0, true, true)));
        EXPECT_FALSE(first.SameAs(draw(style, 0, false, false))) << "stacked differs from side by side";
    }
    // The theme style draws the same radio items as the classic one here.
    EXPECT_TRUE(draw(csTheme, 0, false, true).SameAs(draw(csClassic, 0, false, true)));
    look.SetRadioAlwaysActive(true);
    // With radio always active, disabled ZID items draw the same as enabled ones.
    EXPECT_TRUE(draw(csZID, 0, true, true).SameAs(draw(csZID, 0, false, true)));
}

/*
 * Drives TLumSmoothProgressBar on a form in a headless session, where Ticks advances the session
 * clock so the bar's timers fire between ProcessMessages calls. SmoothProgressBarUi checks state
 * without looking at pixels: the position animation, limits and steps, the glow and marquee
 * timers, style and tone recolouring, Assign and scaling. Every announced position is recorded in
 * changes through OnPositionChanged, so tests can count notifications. SmoothProgressBarPaint adds
 * the GDI+ check. It probes screen pixels of the shown form through PixelAt after MakePlain has
 * reduced the appearance to flat colours.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <vector>

#include "platform/gdi/Gdi.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "richtext/LumAppStyler.h"
#include "richtext/LumSmoothProgressBar.h"
#include "tests/platform/gdi/PixelProbe.h"

namespace {

// Makes the fill paint exactly one colour: no end colour and the solid gradient type.
void Solid(TGDIPFill* f, TColor color)
{
    f->SetColor(color);
    f->SetColorTo(clNone);
    f->SetGradientType(LumGDIP::gtSolid);
}

class SmoothProgressBarUi : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallDeviceContextFactory();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(100, 100, 300, 200);
        form->SetPosition(poDesigned);
        form->SetColor(clYellow);
        // The form is the bar's owner and parent; the fixture keeps only a raw pointer and never
        // deletes it.
        bar = new TLumSmoothProgressBar(form.get());
        bar->SetBounds(10, 10, 200, 20);
        bar->SetParent(form.get());
        // Records every value announced, so tests can count notifications and read the last one.
        bar->OnPositionChanged = [this](TObject*, double v) { changes.push_back(v); };
    }
    void Ticks(int n)
    {
        // Messages are processed on both sides of the time step: queued work settles before the
        // clock moves, and the timer messages it raises are handled after.
        Application->ProcessMessages();
        session.PassTime(UInt64(n) * 10);
        Application->ProcessMessages();
    }
    // Ticks until the animation has arrived; the number of ticks taken, or
    // -1 when it is still running after `limit`.
    int TicksToArrive(int limit)
    {
        for (int i = 1; i <= limit; ++i) {
            Ticks(1);
            // Arrival needs both conditions: the animation has stopped and the shown position
            // equals the target.
            if (!bar->AnimationInProgress() && bar->GetPosition() == bar->GetNextPosition())
                return i;
        }
        return -1;
    }
    // Plain colours, no shadows, overlays or glow: pixels can be probed.
    void MakePlain(TColor back, TColor progress)
    {
        TGDIPProgress* a = bar->GetAppearance();
        Solid(a->GetBackGroundFill(), back);
        Solid(a->GetProgressFill(), progress);
        a->SetShadows(false);
        a->SetOverlays(false);
        bar->SetGlowAnimation(false);
        bar->SetProgressAnimation(false);
    }
    // Converts a bar client point to screen coordinates and drops the top byte, leaving 0xRRGGBB,
    // the form the expected values are written in.
    std::uint32_t PixelAt(int x, int y) { return Headless::ScreenPixel(bar->ClientToScreen({ x, y })) & 0xFFFFFF; }

    THeadlessSession session;
    std::unique_ptr<TForm> form;
    TLumSmoothProgressBar* bar { nullptr };
    std::vector<double> changes;
};

// With animation on, SetPosition only sets the target. The first tick moves 100 / 15 ≈ 6.67, and
// the second adds (100 - 6.67) / 15 ≈ 6.22. The gap shrinks by 14/15 per tick, 100 x (14/15)^n,
// which is what takes more than 200 ticks.
TEST_F(SmoothProgressBarUi, AnimationCoversAFifteenthOfTheRestPerTickAndArrivesExactly)
{
    bar->SetPosition(100);
    EXPECT_EQ(bar->GetNextPosition(), 100);
    EXPECT_EQ(bar->GetPosition(), 0);
    EXPECT_TRUE(changes.empty());

    Ticks(1);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_DOUBLE_EQ(changes[0], 100.0 / 15);
    EXPECT_TRUE(bar->AnimationInProgress());
    Ticks(1);
    EXPECT_DOUBLE_EQ(bar->GetPosition(), 100.0 / 15 + (100 - 100.0 / 15) / 15);

    // About 270 ticks to come within a millionth; the last step lands on the target.
    const int ticks = TicksToArrive(1000);
    EXPECT_GT(ticks, 200);
    EXPECT_EQ(bar->GetPosition(), 100);
    EXPECT_EQ(changes.back(), 100);
    const std::size_t count = changes.size();
    Ticks(5);
    EXPECT_EQ(changes.size(), count) << "an arrived bar raises no more changes";
}

TEST_F(SmoothProgressBarUi, AnimationFarFromZeroArrivesInsteadOfSteppingInPlace)
{
    // Near 1e12 a step of a millionth is below the value's precision.
    bar->SetMaximum(1e12);
    bar->SetPosition(1e12);
    // TicksToArrive returns -1 if the bar never finishes, so a positive count shows the last step
    // lands exactly on 1e12.
    EXPECT_GT(TicksToArrive(2000), 0);
    EXPECT_EQ(bar->GetPosition(), 1e12);
}

TEST_F(SmoothProgressBarUi, PositionIsLimitedAndJumpsWithoutAnimation)
{
    struct Case {
        const char* name;
        double minimum, maximum, value, expected;
    };
    const Case cases[] = {
        { "beyond maximum", 0, 100, 250, 100 },
        { "below minimum", 0, 100, -5, 0 },
        { "inside", 0, 100, 42.5, 42.5 },
        // A minimum above the maximum is no error; the minimum wins.
        { "inverted range", 50, 10, 30, 50 },
    };
    // With animation off, each SetPosition changes the shown position at once and raises exactly
    // one change.
    bar->SetProgressAnimation(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case first widens the range and sets 0.125, a value no expectation equals, so the
        // case's SetPosition is always a real change and raises one notification.
        bar->SetMinimum(-1000);
        bar->SetMaximum(1000);
        bar->SetPosition(0.125);
        bar->SetMinimum(c.minimum);
        bar->SetMaximum(c.maximum);
        changes.clear();
        bar->SetPosition(c.value);
        EXPECT_EQ(bar->GetPosition(), c.expected);
        EXPECT_EQ(bar->GetNextPosition(), c.expected);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_EQ(changes[0], c.expected);
    }
    // Not a number leaves everything as it is.
    changes.clear();
    // NaN leaves the last case's 50 in place and raises nothing.
    bar->SetPosition(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(bar->GetPosition(), 50);
    EXPECT_TRUE(changes.empty());
}

// After three ticks towards 80, a new target of 30 is shown at once with no animation. The next
// tick still reports 30, and the animation is over.
TEST_F(SmoothProgressBarUi, NewPositionDuringAnimationShowsAtOnce)
{
    bar->SetPosition(80);
    Ticks(3);
    ASSERT_TRUE(bar->AnimationInProgress());
    bar->SetPosition(30);
    EXPECT_EQ(bar->GetPosition(), 30);
    EXPECT_EQ(bar->GetNextPosition(), 30);
    Ticks(1);
    EXPECT_EQ(changes.back(), 30);
    EXPECT_FALSE(bar->AnimationInProgress());
}

// Two ticks into the animation towards 60, switching animation off jumps the shown position to the
// target and announces it exactly once.
TEST_F(SmoothProgressBarUi, SwitchingAnimationOffJumpsToTheTarget)
{
    bar->SetPosition(60);
    Ticks(2);
    changes.clear();
    bar->SetProgressAnimation(false);
    EXPECT_EQ(bar->GetPosition(), 60);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0], 60);
}

// Next adds the step to the target, not to the shown position, which has not moved since no tick
// ran: 0 + 10 + 10 = 20, then Previous(5) gives 15. GoToEnd and GoToStart use the default range
// 0..100.
TEST_F(SmoothProgressBarUi, StepsMoveFromTheTarget)
{
    bar->SetStep(10);
    bar->Next();
    bar->Next();
    EXPECT_EQ(bar->GetNextPosition(), 20) << "the second step counts from where the first was heading";
    bar->Previous(5);
    EXPECT_EQ(bar->GetNextPosition(), 15);
    bar->GoToEnd();
    EXPECT_EQ(bar->GetNextPosition(), 100);
    bar->GoToValue(33);
    EXPECT_EQ(bar->GetNextPosition(), 33);
    bar->GoToStart();
    EXPECT_EQ(bar->GetNextPosition(), 0);
}

// Lowering the maximum to 50 always clamps the target. A jumping bar moves its shown position
// along with it. An animated bar keeps showing its old 80 or 20 and then animates to 50.
TEST_F(SmoothProgressBarUi, NarrowingTheRangeKeepsShownAndTargetInside)
{
    struct Case {
        const char* name;
        bool animate;
        double position;     // reached before the range changes
        double heading;      // target set afterwards without waiting (animate only)
        double nextExpected; // after lowering the maximum to 50
        double shownExpected;
    };
    const Case cases[] = {
        { "jumping bar at 80", false, 80, 80, 50, 50 },
        { "jumping bar at 30", false, 30, 30, 30, 30 },
        // The shown position stays until the animation brings it down.
        { "animated bar at 80", true, 80, 80, 50, 80 },
        // Heading beyond the new maximum from below it.
        { "animated bar heading for 90", true, 20, 90, 50, 20 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bar->SetMaximum(100);
        // The start position is reached with animation off; the case's animation setting is
        // applied afterwards.
        bar->SetProgressAnimation(false);
        bar->SetPosition(c.position);
        bar->SetProgressAnimation(c.animate);
        if (c.animate)
            bar->SetPosition(c.heading);
        bar->SetMaximum(50);
        EXPECT_EQ(bar->GetNextPosition(), c.nextExpected);
        EXPECT_EQ(bar->GetPosition(), c.shownExpected);
        if (c.animate) {
            EXPECT_GT(TicksToArrive(1000), 0);
            EXPECT_EQ(bar->GetPosition(), 50);
        }
    }
}

// The inside is 199 wide, so half of it gives the 99.5 filled pixels the comment below uses. Each
// tick moves the glow by 3.
TEST_F(SmoothProgressBarUi, GlowRunsAtThreePixelsPerTickThenPauses)
{
    bar->SetProgressAnimation(false);
    bar->SetPosition(50);
    const double start = bar->GetGlowPos();
    Ticks(1);
    EXPECT_EQ(bar->GetGlowPos(), start + 3);
    // The filled part is 99.5 pixels long: from -37 the glow passes its end
    // on the 46th tick and restarts left of it, then rests 150 ticks.
    Ticks(45);
    EXPECT_EQ(bar->GetGlowPos(), start + 3 * 46);
    Ticks(1);
    EXPECT_EQ(bar->GetGlowPos(), -60);
    Ticks(150);
    EXPECT_EQ(bar->GetGlowPos(), -60);
    Ticks(1);
    EXPECT_EQ(bar->GetGlowPos(), -57);

    // At the minimum the glow stands still.
    bar->SetPosition(0);
    Ticks(5);
    EXPECT_EQ(bar->GetGlowPos(), -57);
}

// Switching to marquee stops the animation timer and starts the marquee timer. With an interval of
// 20, two ticks advance the clock by one interval, a single marquee step that moves the glow 8.
// Because the animation timer is off, the target of 70 is never approached and the shown position
// stays 0. The loop stops at the first step where the glow goes backwards.
TEST_F(SmoothProgressBarUi, MarqueeRunsItsOwnTimerAndWraps)
{
    bar->SetMarqueeSize(20);
    bar->SetStyle(pbstMarquee);
    EXPECT_FALSE(bar->GetAnimationTimer()->GetEnabled());
    EXPECT_TRUE(bar->GetMarqueeTimer()->GetEnabled());
    bar->SetMarqueeInterval(20);
    EXPECT_EQ(bar->GetMarqueeTimer()->GetInterval(), 20u);

    bar->SetPosition(70); // no animation timer runs: the target waits
    const double start = bar->GetGlowPos();
    Ticks(2);
    EXPECT_EQ(bar->GetGlowPos(), start + 8);
    EXPECT_EQ(bar->GetPosition(), 0);
    // Width 200 + 2 x 20: the glow passes 240 and starts again at -40.
    for (int i = 0; i < 100; ++i) {
        const double before = bar->GetGlowPos();
        Ticks(2);
        if (bar->GetGlowPos() < before)
            break;
    }
    EXPECT_EQ(bar->GetGlowPos(), -40);

    bar->SetStyle(pbstNormal);
    EXPECT_TRUE(bar->GetAnimationTimer()->GetEnabled());
    EXPECT_FALSE(bar->GetMarqueeTimer()->GetEnabled());
}

// Each case first sets overlays, shadows, the progress mirror type and glow to values the style
// has to change, so the checks prove SetComponentStyle sets them. Overlays and shadows follow the
// table, glow animation is on after each style, and both background colours come out equal.
// tsTerminal is the case that leaves the mirror type as it was.
TEST_F(SmoothProgressBarUi, StylesRecolourBothFills)
{
    struct Case {
        ROZEVizer style;
        bool overlays;
        TColor back, backBorder, progress, progressTo, progressBorder;
        TLumGradientType mirrorType;
        TColor font;
    };
    const Case cases[] = {
        { tsOffice2007Luna, true, 0xFFD2AF, 0xC0C0C0, 0xFFEFE3, 0xFFDDC4, 0xFFD1AD, LumGDIP::gtVertical,
            clWindowText },
        { tsWindowsXP, true, 0xB6B6B6, 0xC0C0C0, 0xFFFFFF, clBtnFace, 0x000000, LumGDIP::gtVertical, clWindowText },
        { tsWindows10, false, 0xF7F6F5, 0xE4E3E2, 0xF7E0C9, clNone, clNone, LumGDIP::gtVertical, clWindowText },
        { tsOffice2019Black, false, 0x303132, 0x686868, 0x828282, clNone, 0x828282, LumGDIP::gtNone, 0xFFFFFF },
        // Keeps the mirror gradient it had.
        { tsTerminal, true, clBtnFace, 0x808080, 0xC0C0C0, 0xC0C0C0, 0x808080, LumGDIP::gtHatch, clWindowText },
    };
    TGDIPProgress* a = bar->GetAppearance();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.style));
        a->SetOverlays(!c.overlays);
        a->SetShadows(!c.overlays);
        a->GetProgressFill()->SetGradientMirrorType(LumGDIP::gtHatch);
        bar->SetGlowAnimation(false);
        bar->SetComponentStyle(c.style);
        EXPECT_EQ(bar->GetComponentStyle(), c.style);
        EXPECT_EQ(a->GetOverlays(), c.overlays);
        EXPECT_EQ(a->GetShadows(), c.overlays);
        EXPECT_TRUE(bar->GetGlowAnimation());
        EXPECT_EQ(a->GetBackGroundFill()->GetColor(), c.back);
        EXPECT_EQ(a->GetBackGroundFill()->GetColorTo(), c.back);
        EXPECT_EQ(a->GetBackGroundFill()->GetBorderColor(), c.backBorder);
        EXPECT_EQ(a->GetProgressFill()->GetColor(), c.progress);
        EXPECT_EQ(a->GetProgressFill()->GetColorTo(), c.progressTo);
        EXPECT_EQ(a->GetProgressFill()->GetBorderColor(), c.progressBorder);
        EXPECT_EQ(a->GetProgressFill()->GetGradientMirrorType(), c.mirrorType);
        EXPECT_EQ(a->GetFont()->GetColor(), c.font);
    }

    // The custom style is remembered and changes no colour.
    a->GetBackGroundFill()->SetColor(0x123456);
    bar->SetUIStyle(tsCustom);
    EXPECT_EQ(bar->GetUIStyle(), tsCustom);
    EXPECT_EQ(a->GetBackGroundFill()->GetColor(), 0x123456);
}

// A bar placed on a form in design state takes its colours from a TLumFormStyler on that form, or
// white when there is none, yet reports tsCustom.
TEST_F(SmoothProgressBarUi, DesignerTakesTheFormStylersStyleAndKeepsCustom)
{
    struct Case {
        const char* name;
        std::optional<ROZEVizer> stylerStyle;
        TColor back;
    };
    const Case cases[] = {
        { "no styler on the form", std::nullopt, 0xFFFFFF }, // the 2019 white style
        { "a styler with a style", tsOffice2010Blue, 0xFDF6EF },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TForm designed(nullptr);
        designed.SetDesigning(true);
        if (c.stylerStyle) {
            // The styler and the bar are owned by the stack form and go with it at the end of each
            // case.
            auto* styler = new TLumFormStyler(&designed);
            styler->SetStyle(*c.stylerStyle);
        }
        auto* placed = new TLumSmoothProgressBar(&designed);
        EXPECT_EQ(placed->GetAppearance()->GetBackGroundFill()->GetColor(), c.back);
        EXPECT_EQ(placed->GetUIStyle(), tsCustom);
    }
}

// The bar answers both styling interfaces. SetColorTones switches overlays, shadows and glow off
// and paints flat colours. All four background colours come from the first foreground tone and the
// border from the second. The progress takes the first selected tone, its border the second, and
// the font the third.
TEST_F(SmoothProgressBarUi, ColourTonesComeThroughTheStylingInterface)
{
    ILumTones* tones = nullptr;
    ASSERT_TRUE(Supports(bar, ILumTones::IID, reinterpret_cast<void**>(&tones)));
    ASSERT_TRUE(Supports(bar, ILumStyle::IID));
    TColorTones t;
    t.Foreground = { 0x111111, 0x222222, 0x333333 };
    t.Selected = { 0x444444, 0x555555, 0x666666 };
    tones->SetColorTones(t);
    TGDIPProgress* a = bar->GetAppearance();
    EXPECT_FALSE(a->GetOverlays());
    EXPECT_FALSE(a->GetShadows());
    EXPECT_FALSE(bar->GetGlowAnimation());
    TGDIPFill* back = a->GetBackGroundFill();
    TGDIPFill* progress = a->GetProgressFill();
    for (TColor c : { back->GetColor(), back->GetColorTo(), back->GetColorMirror(), back->GetColorMirrorTo() })
        EXPECT_EQ(c, 0x111111);
    EXPECT_EQ(back->GetBorderColor(), 0x222222);
    for (TColor c : { progress->GetColor(), progress->GetColorTo(), progress->GetColorMirror(),
             progress->GetColorMirrorTo() })
        EXPECT_EQ(c, 0x444444);
    EXPECT_EQ(progress->GetBorderColor(), 0x555555);
    EXPECT_EQ(a->GetFont()->GetColor(), 0x666666);
}

// Assign copies range, step, marquee colour, appearance and the animation switch. It sets both
// shown and target position to other's shown 150, dropping the 90 the bar was heading for. With
// animation copied as off, later ticks leave the bar at 150.
TEST_F(SmoothProgressBarUi, AssignTakesTheShownPositionAsTarget)
{
    TLumSmoothProgressBar other(nullptr);
    other.SetProgressAnimation(false);
    other.SetMaximum(200);
    other.SetPosition(150);
    other.SetStep(7);
    other.SetMarqueeColor(clRed);
    other.GetAppearance()->SetValueVisible(true);

    bar->SetPosition(90); // animation on: heading for 90
    bar->Assign(&other);
    EXPECT_EQ(bar->GetMaximum(), 200);
    EXPECT_EQ(bar->GetStep(), 7);
    EXPECT_EQ(bar->GetMarqueeColor(), clRed);
    EXPECT_TRUE(bar->GetAppearance()->GetValueVisible());
    EXPECT_FALSE(bar->GetProgressAnimation());
    EXPECT_EQ(bar->GetPosition(), 150);
    EXPECT_EQ(bar->GetNextPosition(), 150);
    Ticks(5);
    EXPECT_EQ(bar->GetPosition(), 150) << "nothing pulls the bar back to the old target";
}

// ChangeScale(3, 2) multiplies font heights by 3 / 2: -12 becomes -18, and the progress font's -10
// becomes -15.
TEST_F(SmoothProgressBarUi, ScalingScalesBothFonts)
{
    bar->GetAppearance()->GetFont()->SetHeight(-12);
    bar->GetAppearance()->GetProgressFont()->SetHeight(-10);
    bar->ChangeScale(3, 2, false);
    EXPECT_EQ(bar->GetAppearance()->GetFont()->GetHeight(), -18);
    EXPECT_EQ(bar->GetAppearance()->GetProgressFont()->GetHeight(), -15);
}

class SmoothProgressBarPaint : public SmoothProgressBarUi {
protected:
    // GDI+ is checked before the base SetUp, so a skipped test makes no form or bar.
    void SetUp() override
    {
        if (!EnsureGdiplusStarted())
            GTEST_SKIP() << "libgdiplus is not installed";
        SmoothProgressBarUi::SetUp();
    }
};

// At 50 of 0..100, half of the bar is red. The horizontal bar, 200 by 20, is red at x = 40 and
// blue at x = 160. The vertical bar, resized to 20 by 150, is red at y = 130 near the bottom and
// blue at y = 20.
TEST_F(SmoothProgressBarPaint, OpaqueBarPaintsBackgroundAndProgress)
{
    struct Case {
        TGDIPProgressDirection direction;
        TPoint filled, empty;
    };
    // A vertical bar fills from the bottom up.
    const Case cases[] = {
        { pbdHorizontal, { 40, 10 }, { 160, 10 } },
        { pbdVertical, { 10, 130 }, { 10, 20 } },
    };
    MakePlain(clBlue, clRed);
    bar->SetPosition(50);
    form->Show();
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.direction));
        bar->SetDirection(c.direction);
        if (c.direction == pbdVertical)
            bar->SetBounds(10, 10, 20, 150);
        Application->ProcessMessages();
        EXPECT_EQ(PixelAt(c.filled.X, c.filled.Y), 0xFF0000u) << "progress";
        EXPECT_EQ(PixelAt(c.empty.X, c.empty.Y), 0x0000FFu) << "background";
    }
}

// A bar at rest repaints when it takes another appearance.
TEST_F(SmoothProgressBarPaint, ANewAppearanceShowsAtOnce)
{
    // Only one message round follows SetAppearance, with no Invalidate, so the bar must repaint by
    // itself for the lime background to show.
    MakePlain(clBlue, clRed);
    form->Show();
    Application->ProcessMessages();
    ASSERT_EQ(PixelAt(160, 10), 0x0000FFu);
    TGDIPProgress other;
    other.Assign(bar->GetAppearance());
    Solid(other.GetBackGroundFill(), clLime);
    bar->SetAppearance(&other);
    Application->ProcessMessages();
    EXPECT_EQ(PixelAt(160, 10), 0x00FF00u);
}

TEST_F(SmoothProgressBarPaint, TransparentBarShowsItsParentBehindTheProgress)
{
    struct Case {
        const char* name;
        bool transparent;
        Byte opacity;
        int rounding;
        TPoint probe;
        std::uint32_t expected;
    };
    // Probes at bar x 160 and 199 lie over the shape, which starts at form x 150 while the bar
    // starts at 10. Half-opaque blue over green gives blue 255 x 128/255 = 128 = 0x80 and green
    // 255 x 127/255 = 127 = 0x7F, each checked within 2. The top-right pixel of a bar rounded by 8
    // shows the shape's green.
    const Case cases[] = {
        { "transparent appearance", true, 255, 0, { 160, 10 }, 0x00FF00 },
        // A half-opaque blue fill over the green the form paints.
        { "half-opaque background", false, 128, 0, { 160, 10 }, 0x007F80 },
        { "rounded corner", false, 255, 8, { 199, 0 }, 0x00FF00 },
    };
    // A green shape of the form lies under the bar's right half: what shows
    // there comes from the parent's painting, not only from its colour.
    auto* shape = new TShape(form.get());
    shape->SetBounds(150, 0, 150, 200);
    shape->GetBrush()->SetColor(clLime);
    shape->GetPen()->SetColor(clLime);
    shape->SetParent(form.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakePlain(clBlue, clRed);
        TGDIPProgress* a = bar->GetAppearance();
        a->SetTransparent(c.transparent);
        a->GetBackGroundFill()->SetOpacity(c.opacity);
        a->GetBackGroundFill()->SetRounding(c.rounding);
        bar->SetPosition(50);
        form->Show();
        // Both the form and the bar are invalidated, so the parent repaints what lies behind the
        // bar under each case's settings.
        form->Invalidate();
        bar->Invalidate();
        Application->ProcessMessages();
        EXPECT_EQ(PixelAt(40, 10), 0xFF0000u) << "progress";
        const std::uint32_t got = PixelAt(c.probe.X, c.probe.Y);
        for (int shift : { 0, 8, 16 })
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((c.expected >> shift) & 0xFF), 2) << "channel at bit " << shift;
    }
}

// Position 10 fills about 199 x 0.1 = 19.9 pixels, so x = 30 is background. The lit pixel keeps
// full red and gains green from the white light, while the background beyond the fill stays pure
// blue. As a marquee, the glow moves 8 per tick and lights the blue background in the marquee
// colour, red.
TEST_F(SmoothProgressBarPaint, GlowLightsTheFilledPartOnlyAndMarqueeRunsInItsColour)
{
    MakePlain(clBlue, clRed);
    bar->SetGlowAnimation(true);
    bar->SetPosition(10); // about 20 pixels filled
    form->Show();
    Ticks(17);            // the glow peaks at 11, its band reaching to 41
    ASSERT_EQ(bar->GetGlowPos(), 11);
    Application->ProcessMessages();
    const std::uint32_t lit = PixelAt(11, 10);
    EXPECT_EQ(lit >> 16, 0xFFu);
    EXPECT_GT((lit >> 8) & 0xFF, 90u) << "white light over the red part";
    EXPECT_EQ(PixelAt(30, 10), 0x0000FFu) << "no light beyond the filled part";

    bar->SetMarqueeColor(clRed);
    bar->SetStyle(pbstMarquee);
    Ticks(8); // the marquee glow peaks at 11 + 8 x 8 = 75
    ASSERT_EQ(bar->GetGlowPos(), 75);
    Application->ProcessMessages();
    EXPECT_GT(PixelAt(75, 10) >> 16, 90u) << "red light over the blue background";
    EXPECT_EQ(PixelAt(150, 10), 0x0000FFu) << "beyond the marquee band";
}

// The glow narrows the clip to the filled part for its band and gives the
// clip in force back: painted into a context that shows only a part of the
// bar (a child window's share of the back buffer), it lights nothing
// outside that part.
TEST_F(SmoothProgressBarPaint, GlowKeepsToTheClipOfTheContextItIsPaintedInto)
{
    MakePlain(clBlue, clRed);
    bar->SetGlowAnimation(true);
    bar->SetPosition(50); // about 100 pixels filled
    form->Show();
    Ticks(17); // the glow peaks at 11, its band from -19 to 41
    ASSERT_EQ(bar->GetGlowPos(), 11);
    // The context is cleared to black and clipped to x 12 onward before PaintTo. Once the clip is
    // removed, every non-black pixel left of 12 is collected, and that set must be empty. COLORREF
    // keeps red in the low byte, so the lit pixel at x 13 must have full red and green above 90.
    TMemDC dc(200, 20, RGB(0, 0, 0));
    IntersectClipRect(dc.DC, 12, 0, 200, 20);
    bar->PaintTo(dc.DC, 0, 0);
    SelectClipRgn(dc.DC, nullptr); // pixels outside a clip read as none
    std::set<std::pair<int, int>> outside;
    for (const auto& p : dc.Ink(RGB(0, 0, 0)))
        if (p.first < 12)
            outside.insert(p);
    EXPECT_TRUE(outside.empty()) << outside.size() << " pixels left of the clip, the first at x "
                                 << outside.begin()->first;
    // Inside the clip the light lies over the red part.
    const COLORREF lit = dc.At(13, 10);
    EXPECT_EQ(lit & 0xFF, 0xFFu);
    EXPECT_GT(lit >> 8 & 0xFF, 90u);
}

// Marquee style ignores the position: at 100 the probes at x 40 and 160 both show background blue,
// while the shown position itself stays 100.
TEST_F(SmoothProgressBarPaint, MarqueeDrawsNoProgressWhateverThePosition)
{
    MakePlain(clBlue, clRed);
    bar->SetPosition(100);
    bar->SetStyle(pbstMarquee);
    bar->SetMarqueeSize(0); // no glow band over the probes
    form->Show();
    Application->ProcessMessages();
    EXPECT_EQ(bar->GetPosition(), 100);
    EXPECT_EQ(PixelAt(40, 10), 0x0000FFu);
    EXPECT_EQ(PixelAt(160, 10), 0x0000FFu);
}

} // namespace

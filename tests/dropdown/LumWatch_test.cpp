/*
 * Tests for TLumWatch, an analogue clock control, and its TWatchSettings and TWatchAppearance
 * parts. The Clock fixture turns animation off so setters, key handlers and clicks land at once,
 * and counts OnChange calls. Dir turns a clock angle into a point on the control, which the tests
 * feed to XYToMinute, XYToHour and MouseUp. Results are read back either as hh:mm:ss through Shown
 * or as the raw TDateTime value, which carries the day as its integer part. The preset tests call
 * SetStyle and SetComponentStyle and check the appearance fields they leave behind.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "dropdown/LumWatch.h"
#include "platform/rtl/DateUtils.h"

namespace {

// A bare time of day is a fraction of a day, so At(6, 0) is 0.25 and At(23, 59) lies just under
// 1.0.
TDateTime At(int h, int m, int s = 0, int ms = 0) { return EncodeTime(Word(h), Word(m), Word(s), Word(ms)); }
// A time of the day before the first day of the calendar (value 0).
TDateTime DayBefore(int h, int m, int s = 0) { return EncodeDateTime(1899, 12, 29, Word(h), Word(m), Word(s), 0); }

// Only hours, minutes and seconds are shown, so the date part and milliseconds drop out of
// comparisons.
String Shown(TDateTime t)
{
    Word h, m, s, ms;
    DecodeTime(t, h, m, s, ms);
    return Format(u"%.2d:%.2d:%.2d", { int(h), int(m), int(s) });
}

// A clock without animation: every change lands at once.
struct Clock : ::testing::Test {
    TLumWatch W;
    int Changes { 0 };
    void SetUp() override
    {
        // With animation on, a change could reach the time in steps rather than at once, and the
        // immediate checks below would fail.
        W.SetAnimation(false);
        W.OnChange = [this](TObject*) { ++Changes; };
    }
    // The point at the given clock angle and distance from the centre.
    TPoint Dir(double Degrees, double d = 60)
    {
        // Zero degrees points straight up and angles grow clockwise; screen Y grows downward,
        // hence the minus on the cosine. With the centre at (90, 90), Dir(90) gives (150, 90),
        // three o'clock.
        const TPoint c = W.GetCenterPoint();
        return TPoint(c.X + int(std::lround(std::sin(Degrees * M_PI / 180) * d)),
            c.Y - int(std::lround(std::cos(Degrees * M_PI / 180) * d)));
    }
};

} // namespace

TEST_F(Clock, Defaults)
{
    // The dial is inset 10 pixels on each side of the 180-pixel control, so its radius is (170 -
    // 10) / 2 = 80.
    EXPECT_EQ(W.GetWidth(), 180);
    EXPECT_EQ(W.GetHeight(), 180);
    EXPECT_EQ(W.GetVersion(), u"1.3.2.2");
    EXPECT_EQ(W.GetStyle(), wsClassic);
    EXPECT_EQ(W.GetAnimationFactor(), 10);
    EXPECT_EQ(W.GetWatchRect(), TRect(10, 10, 170, 170));
    EXPECT_EQ(W.GetCenterPoint(), TPoint(90, 90));
    EXPECT_EQ(W.GetRadius(), 80.0);
    const TWatchAppearance* A = W.GetAppearance();
    EXPECT_EQ(A->GetHourFont()->GetName(), u"Tahoma");
    EXPECT_EQ(A->GetAMPMFont()->GetSize(), 10);
    EXPECT_EQ(A->GetMinuteColor(), clGray);
    EXPECT_EQ(A->GetBorderWidth(), 4);

    // A smaller size centres the dial: (180 - 100) / 2 = 40 on each side.
    W.GetAppearance()->SetSize(100);
    EXPECT_EQ(W.GetWatchRect(), TRect(40, 40, 140, 140));
    W.GetAppearance()->SetSize(500);  // no larger than the control
    EXPECT_EQ(W.GetWatchRect(), TRect(0, 0, 180, 180));
}

TEST_F(Clock, PointingAtMinutesAndHours)
{
    const TPoint c = W.GetCenterPoint();
    struct Case {
        const char* what;
        TPoint p;
        int minute;
    };
    const Case cases[] = {
        { "the centre itself counts as 45 degrees", c, 23 },
        { "above", TPoint(c.X, c.Y - 50), 0 },
        { "below", TPoint(c.X, c.Y + 50), 30 },
        { "left", TPoint(c.X - 50, c.Y), 45 },
        { "right", TPoint(c.X + 50, c.Y), 15 },
        { "minute 10", Dir(60), 10 },
        { "minute 40", Dir(240), 40 },
        { "minute 52", Dir(312), 52 },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        EXPECT_EQ(W.XYToMinute(k.p.X, k.p.Y), k.minute);
    }
    // The hour read from a point follows the current half of the day: the same point gives 5
    // before noon and 17 once the time is 14:00.
    EXPECT_EQ(W.XYToHour(c.X, c.Y), 5);
    W.SetTime(At(14, 0));
    EXPECT_FALSE(W.IsAM());
    EXPECT_EQ(W.XYToHour(c.X, c.Y), 17);

    // Near 12 o'clock the hour is 0 in the first half of the day, 12 in the second.
    for (int m : { 58, 59, 0, 1, 2 }) {
        // Dir(6 * m) points at minute m, so these five angles straddle 12 o'clock.
        SCOPED_TRACE(m);
        W.SetTime(At(9, 0));
        EXPECT_EQ(W.XYToHour(Dir(6 * m).X, Dir(6 * m).Y), 0);
        W.SetTime(At(21, 0));
        EXPECT_EQ(W.XYToHour(Dir(6 * m).X, Dir(6 * m).Y), 12);
    }

    // A resolution of 15 snaps minutes to quarters and hours with them.
    W.SetTime(At(9, 0));
    // Minutes snap to the nearest quarter and the hour follows the snapped angle: 80 degrees is
    // minute 13.3, snapped to 15, hour 3; 250 degrees is 41.7, snapped to 45, hour 9; 350 degrees
    // is 58.3, which wraps round to 0.
    W.SetResolution(15);
    struct Snap {
        double degrees;
        int minute, hour;
    };
    for (const Snap& s : { Snap { 20, 0, 0 }, Snap { 80, 15, 3 }, Snap { 200, 30, 6 }, Snap { 250, 45, 9 },
             Snap { 350, 0, 0 } }) {
        SCOPED_TRACE(s.degrees);
        EXPECT_EQ(W.XYToMinute(Dir(s.degrees).X, Dir(s.degrees).Y), s.minute);
        EXPECT_EQ(W.XYToHour(Dir(s.degrees).X, Dir(s.degrees).Y), s.hour);
    }
    // A resolution the clock refuses leaves the previous one in force.
    W.SetResolution(31);  // ignored
    EXPECT_EQ(W.GetResolution(), 15);
}

TEST_F(Clock, SettingMinutesAndHours)
{
    // From 10:45:12 minute 0 lands on 11:00:12, whereas from 10:20 it lands on 10:00; in both
    // cases the seconds are kept as they were.
    W.SetTime(At(10, 45, 12, 500));
    EXPECT_EQ(Changes, 0);  // writing Time announces nothing
    W.SetMinute(0);
    EXPECT_EQ(Shown(W.GetTime()), u"11:00:12");
    EXPECT_EQ(Changes, 1);
    W.SetTime(At(10, 20));
    W.SetMinute(0);
    EXPECT_EQ(Shown(W.GetTime()), u"10:00:00");
    W.SetHour(23);
    EXPECT_EQ(Shown(W.GetTime()), u"23:00:00");
    EXPECT_FALSE(W.IsAM());
    W.SetHour(23);  // the same: nothing
    // Two SetMinute calls and one effective SetHour make three announcements; repeating the same
    // hour adds none.
    EXPECT_EQ(Changes, 3);

    // A minute of 60 or more is refused and changes nothing.
    EXPECT_THROW(W.SetMinute(60), EConvertError);
    // The refused minute throws before the time is touched, so neither the time nor the change
    // count moves.
    try {
        W.SetMinute(75);
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.GetMessage(), u"Invalid time");
    }
    EXPECT_EQ(Shown(W.GetTime()), u"23:00:00");
    EXPECT_EQ(Changes, 3);
}

// KeyDown is the clock's own key path, which can carry into the next or previous day; HandleKey is
// the drop-down path, which stays within the day.
TEST_F(Clock, KeysOfTheClockAndOfTheDropDown)
{
    struct Case {
        const char* what;
        TDateTime from;
        WORD key;
        bool ctrl, dropDown;
        double to;  // the value; for the drop-down keys a time of day
    };
    // For example, Ctrl+Down adds an hour, Up takes a minute off, End sets 06:00 (0.25) and a
    // keypad digit sets the hour while keeping minutes and seconds. In the drop-down, End rounds
    // to the nearest hour, Home sets 12 o'clock, P adds twelve hours and A takes them off.
    const Case cases[] = {
        { "Right at 23:59 carries into the next day", At(23, 59), VK_RIGHT, false, false, 1.0 },
        { "Left", At(10, 30), VK_LEFT, false, false, At(10, 29) },
        { "Ctrl+Down", At(10, 30), VK_DOWN, true, false, At(11, 30) },
        { "Up", At(10, 30), VK_UP, false, false, At(10, 29) },
        { "Home", At(10, 30, 5), VK_HOME, false, false, 0.0 },
        { "End", At(10, 30), VK_END, false, false, 0.25 },
        { "keypad 7", At(10, 30, 5), VK_NUMPAD0 + 7, false, false, At(7, 30, 5) },
        // Back past midnight the date part goes back a day.
        { "Left at 00:00", At(0, 0), VK_LEFT, false, false, DayBefore(23, 59) },
        { "Ctrl+Up at 00:30", At(0, 30), VK_UP, true, false, DayBefore(23, 30) },
        { "Right at 23:59 of the day before", DayBefore(23, 59), VK_RIGHT, false, false, 0.0 },
        { "Home on the day before", DayBefore(23, 59), VK_HOME, false, false, DayBefore(0, 0) },
        { "End on the day before", DayBefore(23, 59), VK_END, false, false, DayBefore(6, 0) },
        { "keypad 7 on the day before", DayBefore(23, 30, 5), VK_NUMPAD0 + 7, false, false, DayBefore(7, 30, 5) },
        { "drop-down: Right at 23:59", At(23, 59), VK_RIGHT, false, true, At(0, 0) },
        { "drop-down: Left at 00:00", At(0, 0, 30), VK_LEFT, false, true, At(23, 59, 30) },
        { "drop-down: Home sets 12 o'clock", At(9, 41), VK_HOME, false, true, At(12, 41) },
        { "drop-down: End past the half hour", At(9, 41), VK_END, false, true, At(10, 0) },
        { "drop-down: End before it", At(9, 20), VK_END, false, true, At(9, 0) },
        { "drop-down: Page Up at 23", At(23, 5), VK_PRIOR, false, true, At(0, 5) },
        { "drop-down: Page Down at 0", At(0, 5), VK_NEXT, false, true, At(23, 5) },
        { "drop-down: P", At(9, 5), 'P', false, true, At(21, 5) },
        { "drop-down: A", At(21, 5), 'A', false, true, At(9, 5) },
        { "drop-down: Up does nothing", At(9, 5), VK_UP, false, true, At(9, 5) },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        W.SetTime(k.from);
        if (k.dropDown) {
            W.HandleKey(k.key);
        } else {
            // KeyDown takes the key by reference, so a modifiable copy is passed in.
            WORD key = k.key;
            W.KeyDown(key, k.ctrl ? TShiftState { ssCtrl } : TShiftState {});
        }
        // Times are doubles, so they are compared with a tolerance rather than exactly.
        EXPECT_NEAR(double(W.GetTime()), k.to, 1e-9);
    }

    // Resolution 0 steps by one minute; a read-only clock takes no keys.
    W.SetResolution(0);
    // Under resolution 0 each arrow key moves the time by one minute.
    W.SetTime(At(8, 0));
    WORD key = VK_RIGHT;
    W.KeyDown(key, {});
    EXPECT_EQ(Shown(W.GetTime()), u"08:01:00");
    W.SetReadOnly(true);
    W.KeyDown(key, {});
    EXPECT_EQ(Shown(W.GetTime()), u"08:01:00");
}

TEST_F(Clock, ClicksSetTheHourInsideAndTheMinuteOutside)
{
    W.SetTime(At(9, 10));
    // Dir(90) lies 60 pixels from the centre, inside the 80-pixel dial, so the click sets the hour
    // and keeps the morning: 09:10 becomes 03:10.
    W.MouseUp(mbLeft, {}, Dir(90).X, Dir(90).Y);       // inside, at 3 o'clock
    EXPECT_EQ(Shown(W.GetTime()), u"03:10:00");
    // (175, 90) lies 85 pixels from the centre, outside the dial, so the click sets minute 15.
    W.MouseUp(mbLeft, {}, 175, 90);                      // outside the dial, at 3
    EXPECT_EQ(Shown(W.GetTime()), u"03:15:00");
    const TRect Label = W.GetAMPMRect();
    // A click on the AM/PM label switches the half of the day: 03:15 becomes 15:15.
    W.MouseUp(mbLeft, {}, (Label.Left + Label.Right) / 2, (Label.Top + Label.Bottom) / 2);
    EXPECT_EQ(Shown(W.GetTime()), u"15:15:00");
    EXPECT_FALSE(W.IsAM());

    // A live clock and a read-only one take no clicks.
    W.SetReadOnly(true);
    W.MouseUp(mbLeft, {}, 175, 90);
    EXPECT_EQ(Shown(W.GetTime()), u"15:15:00");
    W.SetReadOnly(false);
    // Auto makes the clock live, and its clicks are then ignored just like a read-only clock's.
    W.GetSettings()->SetAuto(true);
    const TDateTime Live = W.GetTime();
    W.MouseUp(mbLeft, {}, 90, 175);
    EXPECT_EQ(W.GetTime(), Live);
}

TEST(LumWatchPresets, StylesApplyAfterAChange)
{
    TLumWatch W;
    TWatchAppearance* A = W.GetAppearance();
    // The clock starts out recorded as wsClassic, so only a real change applies a preset; the
    // fonts stay Tahoma.
    W.SetStyle(wsClassic);  // already recorded: nothing happens
    EXPECT_EQ(A->GetHourFont()->GetName(), u"Tahoma");
    W.SetStyle(wsTower);
    EXPECT_EQ(A->GetShape(), wsRect);
    EXPECT_EQ(A->GetAMPMColor(), TColor(0xB1F0FE));
    EXPECT_FALSE(W.GetShowNumbers());
    // Switching style first resets the appearance and then applies the preset, so the rectangle
    // shape left by wsTower is gone.
    W.SetStyle(wsClassic);
    EXPECT_EQ(A->GetShape(), wsCircle);  // reset first
    EXPECT_EQ(A->GetHourFont()->GetName(), u"Comic Sans MS");
    EXPECT_EQ(A->GetHourFont()->GetSize(), 10);
    EXPECT_EQ(A->GetHourMarkLength(), 8);

    // The next preset names a font without a style: the bold one stays.
    W.SetStyle(wsBlack);
    // The bold style carried over from the previous preset stays in place.
    EXPECT_EQ(A->GetHourFont()->GetName(), u"Century Gothic");
    EXPECT_TRUE(A->GetHourFont()->GetStyle().Contains(fsBold));
    EXPECT_EQ(A->GetHourFont()->GetColor(), clWhite);
    EXPECT_EQ(A->GetBackgroundColor(), TColor(0x202020));

    // wsCustom keeps the look it finds.
    W.SetStyle(wsCustom);
    EXPECT_EQ(A->GetBackgroundColor(), TColor(0x202020));
}

TEST(LumWatchPresets, LengthsFollowTheSizeAndStayInAByte)
{
    struct Case {
        int side;
        int hourMark, minuteMark, centre;
    };
    // Lengths scale with the side and stop at 255: a 180-pixel side gives 40 and 60, an 800-pixel
    // side gives 178 and a capped 255, and 1200 caps all three.
    for (const Case& c : { Case { 180, 40, 60, 50 }, Case { 800, 178, 255, 222 }, Case { 1200, 255, 255, 255 } }) {
        SCOPED_TRACE(c.side);
        TLumWatch W;
        W.SetBounds(0, 0, c.side, c.side + 7);
        W.SetStyle(wsSuperNova);
        EXPECT_EQ(W.GetAppearance()->GetHourMarkLength(), c.hourMark);
        EXPECT_EQ(W.GetAppearance()->GetMinuteMarkLength(), c.minuteMark);
        W.SetStyle(wsSports);
        EXPECT_EQ(W.GetAppearance()->GetCenterPointSize(), c.centre);
    }
}

TEST(LumWatchPresets, ComponentStyles)
{
    TLumWatch W;
    TWatchAppearance* A = W.GetAppearance();
    A->GetHourFont()->SetColor(clRed);
    const TColor Background = A->GetBackgroundColor();
    // tsCustom leaves a colour set by hand in place.
    W.SetComponentStyle(tsCustom);
    EXPECT_EQ(A->GetHourFont()->GetColor(), clRed);

    // This style changes only the centre point's outer border and the font colours, and leaves the
    // background alone.
    W.SetComponentStyle(tsWindows10);  // not in the table: only the first step
    EXPECT_EQ(A->GetCenterPointOuterBorderColor(), clBlack);
    EXPECT_EQ(A->GetHourFont()->GetColor(), clBlack);
    EXPECT_EQ(A->GetAMPMFont()->GetColor(), clBlack);
    EXPECT_EQ(A->GetBackgroundColor(), Background);

    W.SetComponentStyle(tsOffice2007Obsidian);
    EXPECT_EQ(A->GetHourFont()->GetColor(), TColor(0xF2F1F0));
    EXPECT_EQ(A->GetAMPMFont()->GetColor(), TColor(0xF2F1F0));
    EXPECT_EQ(A->GetBackgroundColor(), TColor(0x5C534C));
    EXPECT_EQ(A->GetAMPMColor(), TColor(0x5C534C));

    W.SetComponentStyle(tsOffice2007Silver);
    EXPECT_EQ(A->GetCenterPointBorderColor(), TColor(0xE8E0DB));
    EXPECT_EQ(A->GetCenterPointColor(), TColor(0x74706F));
    EXPECT_EQ(A->GetHourFont()->GetColor(), clBlack);
    W.SetComponentStyle(tsWindowsVista);
    EXPECT_EQ(A->GetBackgroundColor(), TColor(0xFFFDF9));
    EXPECT_EQ(A->GetBackgroundColorTo(), TColor(0xFFFAF0));
    W.SetComponentStyle(tsOffice2010Silver);
    EXPECT_EQ(A->GetHourPointerShadow(), clSilver);
    EXPECT_EQ(A->GetMinutePointer(), TColor(0xD2CDC8));
}

TEST(LumWatchParts, SettingsAndAppearanceCopies)
{
    TWatchSettings S;
    int changes = 0;
    S.FOnChange = [&](TObject*) { ++changes; };
    TWatchSettings Other;
    Other.SetAuto(true);
    Other.SetTimeOffset(30);
    Other.SetSecond(false);
    S.Assign(&Other);
    // Assign copies every field, but only the Auto setter announces the change, so the count is
    // one.
    EXPECT_EQ(changes, 1);  // only Auto announces itself
    EXPECT_EQ(S.GetTimeOffset(), 30);
    EXPECT_FALSE(S.GetSecond());

    TWatchAppearance A, B;
    B.SetBorderWidth(9);
    B.SetTickMarks(tmNone);
    B.GetHourFont()->SetStyle(TFontStyles { fsItalic });
    int notes = 0;
    A.FOnChange = [&](TObject*) { ++notes; };
    A.Assign(&B);
    EXPECT_EQ(A.GetBorderWidth(), 9);
    EXPECT_EQ(A.GetTickMarks(), tmNone);
    EXPECT_TRUE(A.GetHourFont()->GetStyle().Contains(fsItalic));
    // All the fields are copied, yet only the tick marks fire FOnChange.
    EXPECT_EQ(notes, 1);  // the tick marks went through their setter

    // A reset keeps the fonts' style and colour.
    A.GetHourFont()->SetColor(clRed);
    // ResetAppearance restores defaults such as a border width of 4, while font colour and style
    // survive.
    A.ResetAppearance();
    EXPECT_EQ(A.GetBorderWidth(), 4);
    EXPECT_EQ(A.GetHourFont()->GetColor(), clRed);
    EXPECT_TRUE(A.GetHourFont()->GetStyle().Contains(fsItalic));
}

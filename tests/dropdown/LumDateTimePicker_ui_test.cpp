/*
 * UI tests drive TLumDateTimePicker on a headless form. The fixture switches to invariant format
 * settings and builds a form holding the picker and a plain edit, which gives the tests somewhere
 * to move focus away to. The helpers pump messages after every focus change and keystroke, so the
 * picker's enter, exit and auto-tab handling has finished before each check. The tests cover how
 * the date and its child time part split one value, min and max clamping, the null-date cycle,
 * auto tab, label placement, the checkbox, free-text parsing and freeing a picker while its
 * balloon is shown.
 */
#include <gtest/gtest.h>

#include <memory>

#include "dropdown/LumDateTimePicker.h"
#include "dropdown/LumToolTip.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ExtCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

namespace {

// Milliseconds are always 0, so exact equality against GetDateTime works whenever the picker keeps
// whole seconds.
TDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) { return EncodeDateTime(y, mo, d, h, mi, s, 0); }
// DateOf drops the time of day, so this compares equal to a date-only value such as a time part's
// date.
TDateTime Today() { return DateOf(Now()); }

struct LumPicker : ::testing::Test {
    THeadlessSession Session;
    // Copied before SetUp overwrites the global settings; TearDown writes it back so later tests
    // see the original settings.
    TFormatSettings Saved { FormatSettings };
    // The form owns the picker and the edit, so resetting it frees them. P and After are
    // non-owning pointers.
    std::unique_ptr<TForm> Form;
    TLumDateTimePicker* P { nullptr };
    TEdit* After { nullptr };

    void SetUp() override
    {
        InstallDeviceContextFactory();
        // Invariant settings fix ShortDateFormat at MM/dd/yyyy, which AutoTabOverTheDate asserts
        // and the no-format cases depend on.
        FormatSettings = TFormatSettings::Invariant();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 500, 300);
        P = new TLumDateTimePicker(Form.get());
        P->SetParent(Form.get());
        P->SetBounds(150, 100, 200, 23);
        After = new TEdit(Form.get());
        After->SetParent(Form.get());
        After->SetBounds(150, 200, 100, 21);
        Form->Show();
        // The form gave the picker the focus; tests enter it themselves.
        Focus(After);
    }
    void TearDown() override
    {
        Form.reset();
        FormatSettings = Saved;
    }
    void Focus(TWinControl* C)
    {
        C->SetFocus();
        Headless::PumpUntilIdle();
    }
    // Presses Right at most four times until the caret reaches Field. The bound stops the loop
    // when the field is never reached, and the assert then fails the test. For example, going from
    // field 0 to field 2 takes two presses if each press moves one field.
    void GoToField(int Field)
    {
        for (int i = 0; i < 4 && P->GetFieldIndex() != Field; ++i) {
            Headless::Key(VK_RIGHT);
            Headless::PumpUntilIdle();
        }
        ASSERT_EQ(P->GetFieldIndex(), Field);
    }
    // One key at a time, as a person types.
    void Type(const String& Keys)
    {
        for (Char k : Keys) {
            Headless::Type(String(1, k));
            Headless::PumpUntilIdle();
        }
    }
    // Reads the native control's window text, which is what is actually displayed rather than the
    // format string.
    String Shown() { return GetWindowText(P->GetHandle()); }
};

} // namespace

TEST_F(LumPicker, DateAndTimeParts)
{
    ASSERT_EQ(P->GetKind(), dkDateTime);
    P->SetDateTime(At(2024, 12, 31, 10, 20, 30));
    TCustomDateTimePicker* T = P->GetTimePicker();
    ASSERT_NE(T, nullptr);
    EXPECT_TRUE(T->GetVisible());
    EXPECT_EQ(T->GetParent(), P);
    EXPECT_TRUE(T->GetIsTimePicker());
    EXPECT_EQ(P->GetDateTime(), At(2024, 12, 31, 10, 20, 30));
    // The time part holds today's date.
    EXPECT_EQ(DateOf(T->GetDateTime()), Today());
    // The time part's time of day is the picker's.
    T->SetTime(EncodeTime(14, 5, 0, 0));
    EXPECT_EQ(P->GetDateTime(), At(2024, 12, 31, 14, 5));
    EXPECT_EQ(P->GetTime(), EncodeTime(14, 5, 0, 0));
    // Writing the date keeps the time of day.
    P->SetDate(At(2025, 1, 5));
    EXPECT_EQ(P->GetDateTime(), At(2025, 1, 5, 14, 5));
    // Placed near the right edge for the platform's common controls
    // (6.10, no theme): top 2, four pixels shorter than the picker.
    EXPECT_EQ(T->GetTop(), 2);
    // With the fixture's height of 23, the time part is 19 high.
    EXPECT_EQ(T->GetHeight(), P->GetHeight() - 4);
    // With the fixture's width of 200, the time part's right edge lands at 179.
    EXPECT_EQ(T->GetLeft() + T->GetWidth(), P->GetWidth() - 21);

    // Date 0 stands for today while NullDateIsToday.
    P->SetNullDateIsToday(true);
    // A pure time value has date 0, which NullDateIsToday turns into today.
    P->SetDateTime(EncodeTime(9, 15, 0, 0));
    EXPECT_EQ(P->GetDateTime(), Today() + EncodeTime(9, 15, 0, 0));
    P->SetNullDateIsToday(false);
    // MinDate bounds the date and keeps the time of day.
    P->SetMinDate(At(2024, 6, 1));
    // January 2 lies before MinDate, so the date becomes June 1 while 08:30 is kept.
    P->SetDateTime(At(2024, 1, 2, 8, 30));
    EXPECT_EQ(P->GetDateTime(), At(2024, 6, 1, 8, 30));

    // The other kinds have no time part.
    P->SetKind(dkDate);
    EXPECT_EQ(P->GetTimePicker(), nullptr);
    // The date that MinDate clamped earlier is still there after the kind changes.
    EXPECT_EQ(P->GetDate(), At(2024, 6, 1));
}

TEST_F(LumPicker, TimeWindowOfATimePicker)
{
    P->SetKind(dkTime);
    P->SetTimeFormat(u"HH:mm");
    EXPECT_EQ(P->GetFormat(), u"HH:mm");
    struct Case {
        const char* what;
        TTime min, max;
        const char16_t* typed;
        TTime expected;
    };
    const TTime Eight = EncodeTime(8, 0, 0, 0), Five = EncodeTime(17, 0, 0, 0);
    // The window runs from 08:00 to 17:00. Typing 18 into the hour field gives 17:00, typing 07
    // gives 08:00, and with equal bounds no clamp applies.
    const Case cases[] = {
        { "after the window", Eight, Five, u"18", Five },
        { "before it", Eight, Five, u"07", Eight },
        { "inside it", Eight, Five, u"12", EncodeTime(12, 0, 0, 0) },
        { "equal bounds bound nothing", Eight, Eight, u"18", EncodeTime(18, 0, 0, 0) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        P->SetMinTime(c.min);
        P->SetMaxTime(c.max);
        // Every case starts again from 10:00, so the typed hour replaces the same value each time.
        P->SetDateTime(EncodeTime(10, 0, 0, 0));
        Focus(P);
        GoToField(0);
        Type(c.typed);
        EXPECT_EQ(P->GetTime(), c.expected);
        // The clamp leaves a value of day 0; the time of day is still written.
        P->SetTime(EncodeTime(11, 30, 0, 0));
        EXPECT_EQ(P->GetTime(), EncodeTime(11, 30, 0, 0));
        Focus(After);
    }
}

TEST_F(LumPicker, TimeWrittenInADateAndTimePickerShowsInTheTimePart)
{
    P->SetDateTime(At(2024, 3, 4, 5, 6, 7));
    P->SetTime(EncodeTime(22, 10, 0, 0));
    EXPECT_EQ(P->GetTime(), EncodeTime(22, 10, 0, 0));
    EXPECT_EQ(P->GetDateTime(), At(2024, 3, 4, 22, 10));
    EXPECT_EQ(TimeOf(P->GetTimePicker()->GetDateTime()), EncodeTime(22, 10, 0, 0));
}

TEST_F(LumPicker, NullDateCycle)
{
    P->SetFormat(u"dd/MM/yyyy");
    P->SetTimeFormat(u"HH:mm");
    P->SetNullDateFormat(u"'None'");
    // A value of 0 is the null date.
    P->SetDateTime(0);
    // The null date shows its own format in both parts.
    EXPECT_EQ(P->GetFormat(), u"'None'");
    EXPECT_EQ(P->GetTimeFormat(), u"'None'");
    EXPECT_EQ(Shown(), u"None");
    EXPECT_EQ(GetWindowText(P->GetTimePicker()->GetHandle()), u"None");

    // Entering shows today in the normal formats...
    Focus(P);
    // Entering the picker replaces the null date with today and restores the normal formats.
    EXPECT_EQ(P->GetDateTime(), Today());
    EXPECT_EQ(P->GetFormat(), u"dd/MM/yyyy");
    EXPECT_EQ(P->GetTimeFormat(), u"HH:mm");
    // ...leaving without a change brings the null date back.
    Focus(After);
    EXPECT_EQ(P->GetDateTime(), 0);
    EXPECT_EQ(Shown(), u"None");

    // Leaving after a change keeps the new value.
    Focus(P);
    GoToField(0);
    // Up on field 0 changes the day, so the value differs from today but still has no time of day.
    Headless::Key(VK_UP);
    Headless::PumpUntilIdle();
    const TDateTime Changed = P->GetDateTime();
    EXPECT_NE(Changed, Today());
    EXPECT_EQ(DateOf(Changed), Changed);
    Focus(After);
    EXPECT_EQ(P->GetDateTime(), Changed);
    EXPECT_EQ(P->GetFormat(), u"dd/MM/yyyy");
}

TEST_F(LumPicker, CtrlDeleteClearsOnlyWithANullDateFormat)
{
    struct Case {
        const char16_t* nullFormat;
        bool cleared;
    };
    // With an empty null-date format, Delete with Ctrl held leaves the value alone.
    for (const Case c : { Case { u"'None'", true }, Case { u"", false } }) {
        SCOPED_TRACE(StringToUtf8(c.nullFormat));
        P->SetNullDateFormat(c.nullFormat);
        P->SetDateTime(At(2024, 5, 6, 7, 8));
        Focus(P);
        Headless::Key(VK_DELETE, false, true);
        Headless::PumpUntilIdle();
        EXPECT_EQ(P->GetDateTime(), c.cleared ? 0 : At(2024, 5, 6, 7, 8));
        Focus(After);
    }
}

TEST_F(LumPicker, AFormatEqualToTheNullFormatIsNotRemembered)
{
    struct Case {
        const char16_t* nullFormat;
    };
    for (const Case c : { Case { u"'None'" }, Case { u"" } }) {
        SCOPED_TRACE(StringToUtf8(c.nullFormat));
        // Clearing the null format first means dd/MM/yyyy is remembered no matter what the
        // previous round set.
        P->SetNullDateFormat(u"");
        P->SetFormat(u"dd/MM/yyyy");
        P->SetNullDateFormat(c.nullFormat);
        P->SetDateTime(At(2024, 5, 6));
        // Setting a format equal to the null format shows it, but entering the picker brings back
        // the remembered dd/MM/yyyy.
        P->SetFormat(c.nullFormat);
        EXPECT_EQ(P->GetFormat(), String(c.nullFormat));
        Focus(P);
        EXPECT_EQ(P->GetFormat(), u"dd/MM/yyyy");
        Focus(After);
    }
}

TEST_F(LumPicker, AutoTabOverTheDate)
{
    P->SetAutoTab(true);
    P->SetDateTime(At(2024, 12, 31, 10, 20));
    struct Case {
        const char* what;
        TLumDateTimeKind kind;
        const char16_t* format;
        int field;
        const char16_t* typed;
        int fieldAfter;          // the caret's field when the focus stays
        const char* focusAfter;  // "picker", "time part" or "away"
    };
    // A full entry in the last field leaves the picker. In dkDateTime that means the time part in
    // the first case, or another control in the "away" case; dkDate keeps the focus. fieldAfter is
    // only checked when the focus stays in the picker, so -1 is never compared.
    const Case cases[] = {
        { "last field 'y', a new year: into the time part", dkDateTime, u"dd/MM/yyyy", 2, u"2025", 2, "time part" },
        { "last field 'y', a new day: caret right", dkDateTime, u"dd/MM/yyyy", 0, u"15", 1, "picker" },
        { "last field 'y', a new month: caret right", dkDateTime, u"dd/MM/yyyy", 1, u"03", 2, "picker" },
        // Without a format the locale's: MM/dd/yyyy.
        { "no format, the month it has", dkDateTime, u"", 0, u"12", 1, "picker" },
        { "no format, the day it has", dkDateTime, u"", 1, u"31", 2, "picker" },
        { "no format, the year it has", dkDateTime, u"", 2, u"2024", -1, "away" },
        { "no format, the year it has, a date picker", dkDate, u"", 2, u"2024", 2, "picker" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Checked on every round because the expected locale field order depends on it.
        ASSERT_EQ(FormatSettings.ShortDateFormat, u"MM/dd/yyyy");
        P->SetKind(c.kind);
        // A null-date format of its own, so that an empty format is taken.
        P->SetNullDateFormat(u"'-'");
        P->SetFormat(c.format);
        EXPECT_EQ(P->GetFormat(), String(c.format));
        P->SetDateTime(At(2024, 12, 31, 10, 20));
        Focus(P);
        GoToField(c.field);
        Type(c.typed);
        const std::string where = c.focusAfter;
        if (where == "picker") {
            EXPECT_TRUE(P->Focused());
            EXPECT_EQ(P->GetFieldIndex(), c.fieldAfter);
        } else if (where == "time part") {
            ASSERT_NE(P->GetTimePicker(), nullptr);
            EXPECT_TRUE(P->GetTimePicker()->Focused());
        } else {
            EXPECT_FALSE(P->Focused());
        }
        Focus(After);
    }
}

TEST_F(LumPicker, LabelPositions)
{
    P->SetLabelCaption(u"Due");
    TLabel* Label = P->GetPickerLabel();
    ASSERT_NE(Label, nullptr);
    EXPECT_EQ(Label->GetParent(), Form.get());
    EXPECT_EQ(P->GetLabelCaption(), u"Due");
    // a is the gap between label and picker; b is the offset used in vertical centring.
    const int L = P->GetLeft(), T = P->GetTop(), W = P->GetWidth(), H = P->GetHeight(), a = 4, b = 2;
    struct Case {
        TLabelPosition position;
        int top, left; // with lw, lh, tw below
    };
    auto Check = [&] {
        // The label's width serves as the text width on the left side.
        const int lw = Label->GetWidth(), lh = Label->GetHeight(), tw = lw;
        // Centring beside the picker: with H = 23 and lh = 15 the label top is T + 3, and with lh
        // = 45 it is T - 12.
        const int vc = lh < H ? T + (H - b - lh) / 2 : T - (b + lh - H) / 2;
        // Centring over the picker: with W = 200 and lw = 30 the label left is L + 85.
        const int hc = L + (W - lw) / 2;
        const Case cases[] = {
            { lpLeftTop, T, L - tw - a }, { lpLeftCenter, vc, L - tw - a }, { lpLeftBottom, T + H - lh, L - tw - a },
            { lpTopLeft, T - lh - a, L }, { lpBottomLeft, T + H + a, L }, { lpLeftTopLeft, T, L - a },
            { lpLeftCenterLeft, vc, L - a }, { lpLeftBottomLeft, T + H - lh, L - a },
            { lpTopCenter, T - lh - a, hc }, { lpBottomCenter, T + H + a, hc }, { lpRightTop, T, L + W + a },
            { lpRightCenter, vc, L + W + a }, { lpRighBottom, T + H - lh, L + W + a },
            { lpTopRight, T - lh - a, L + W - lw }, { lpBottomRight, T + H + a, L + W - lw },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(int(c.position));
            P->SetLabelPosition(c.position);
            EXPECT_EQ(Label->GetTop(), c.top);
            EXPECT_EQ(Label->GetLeft(), c.left);
        }
    };
    Check();
    // A label taller than the picker, centred beside it.
    P->GetLabelFont()->SetSize(30);
    ASSERT_GT(Label->GetHeight(), H);
    P->SetLabelPosition(lpLeftCenter);
    EXPECT_EQ(Label->GetTop(), T - (2 + Label->GetHeight() - H) / 2);
    // Every position is checked again with the tall label.
    Check();
}

TEST_F(LumPicker, AlignedPickerMakesRoomForItsLabel)
{
    auto* Panel = new TPanel(Form.get());
    Panel->SetParent(Form.get());
    Panel->SetBounds(0, 0, 400, 40);
    Panel->SetBevelOuter(bvNone);
    P->SetLabelCaption(u"Due");
    P->SetParent(Panel);
    const int lw = P->GetPickerLabel()->GetWidth();
    P->SetAlign(alClient);
    // Aligned to the client area, the picker moves right by the label width plus the gap of 4.
    // With lw = 25 its left is 29 and its width is the panel's client width minus 29, while the
    // label sits at 0.
    EXPECT_EQ(P->GetLeft(), 4 + lw);
    EXPECT_EQ(P->GetWidth(), Panel->GetClientWidth() - 4 - lw);
    EXPECT_EQ(P->GetPickerLabel()->GetLeft(), 0);
}

TEST_F(LumPicker, VersionAndCheckBox)
{
    EXPECT_EQ(P->GetVersion(), u"1.3.6.6");
    // The version is fixed, so the setter changes nothing.
    P->SetVersion(u"9.9.9.9");
    EXPECT_EQ(P->GetVersion(), u"1.3.6.6");

    int Clicks = 0;
    P->OnCheckClick = [&](TObject*) { ++Clicks; };
    P->SetShowCheckbox(true);
    P->SetDateTime(At(2024, 1, 2, 3, 4));
    ASSERT_NE(P->GetTimePicker(), nullptr);
    EXPECT_TRUE(P->GetTimePicker()->GetEnabled());
    Focus(P);
    // Space toggles the checkbox while the picker is focused. Unchecking disables the time part,
    // rechecking enables it, and each toggle fires OnCheckClick once.
    Headless::Type(u" ");
    Headless::PumpUntilIdle();
    EXPECT_FALSE(P->GetChecked());
    EXPECT_EQ(Clicks, 1);
    EXPECT_FALSE(P->GetTimePicker()->GetEnabled());
    Headless::Type(u" ");
    Headless::PumpUntilIdle();
    EXPECT_TRUE(P->GetChecked());
    EXPECT_EQ(Clicks, 2);
    EXPECT_TRUE(P->GetTimePicker()->GetEnabled());
}

TEST_F(LumPicker, TypedTextThePickerCannotRead)
{
    P->SetKind(dkDate);
    P->SetFormat(u"dd/MM/yyyy");
    // With ParseInput set, F2 opens a free-text edit control and Return commits what was typed.
    P->SetParseInput(true);
    const TDateTime Old = At(2024, 5, 6);
    struct Case {
        const char* what;
        const char16_t* typed;
        bool handler;
        TDateTime expected;
    };
    // The readable case expects July 8, so the text is read month-first, as the invariant short
    // date format is, not as dd/MM/yyyy.
    const Case cases[] = {
        { "unreadable, no handler: kept", u"garbage", false, Old },
        { "readable, no handler: taken", u"07/08/2023", false, At(2023, 7, 8) },
        { "unreadable, a handler decides", u"garbage", true, At(2020, 2, 2) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        P->SetDateTime(Old);
        if (c.handler)
            P->OnUserInput = [](TObject*, const String&, TDateTime& Value, bool& Ok) {
                Value = EncodeDate(2020, 2, 2);
                Ok = true;
            };
        else
            P->OnUserInput = nullptr;
        Focus(P);
        Headless::Key(VK_F2);
        Headless::PumpUntilIdle();
        ASSERT_TRUE(P->GetEditControl()->GetVisible());
        Headless::Type(c.typed);
        Headless::PumpUntilIdle();
        Headless::Key(VK_RETURN);
        Headless::PumpUntilIdle();
        EXPECT_EQ(P->GetDateTime(), c.expected);
        Focus(After);
    }
}

TEST_F(LumPicker, FreedWithItsBalloonShown)
{
    if (!EnsureGdiplusStarted())
        GTEST_SKIP() << "libgdiplus is not installed";
    // The settings go first, then the picker with its balloon.
    auto* Look = new TLumToolTip(Form.get());
    Look->SetBorderColor(clBlue);
    P->SetToolTip(Look);
    P->SetBorderColor(clGreen);
    P->ShowValidation(u"Not a working day");
    ASSERT_NE(P->GetToolTipWindow(), nullptr);
    EXPECT_TRUE(P->GetToolTipWindow()->GetVisible());
    // The balloon recolours only a control that publishes its border
    // colour; the picker's is public, so its frame stays as it was.
    EXPECT_EQ(GetPropInfo(P, u"BorderColor"), nullptr);
    EXPECT_EQ(P->GetBorderColor(), clGreen);
    delete Look;
    // Deleting the tooltip clears the picker's and the balloon window's references to it.
    EXPECT_EQ(P->GetToolTip(), nullptr);
    EXPECT_EQ(P->GetToolTipWindow()->GetToolTip(), nullptr);
    P->HideValidation();
    EXPECT_EQ(P->GetBorderColor(), clGreen);

    P->ShowValidation(u"Again");
    // The picker is freed while a balloon is shown. P is cleared so no later step uses the freed
    // pointer, and the pump runs any queued messages afterwards.
    delete P;
    P = nullptr;
    Application->ProcessMessages();
}

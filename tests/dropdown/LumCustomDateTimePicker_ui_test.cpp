/*
 * Runs a TCustomDateTimePicker on a headless form and checks its defaults, auto-tab between time
 * fields, focus moves, its border frames, framing when embedded, the Tab dialog code, and the
 * metro-style button, mostly by reading screen pixels. The fixture places an edit before and after
 * the picker so focus changes can be seen. It switches FormatSettings to invariant and restores it
 * in TearDown. TTestPicker makes the protected colour setters public and lets a test mark an
 * instance as embedded. Pixel pumps messages before every read so pending paints land first, and
 * Count tallies the exact matches in a rectangle.
 */
#include <gtest/gtest.h>

#include <memory>

#include "dropdown/LumDateTimePicker.h"
#include "grid/core/DedOzovedUrad.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Headless.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

namespace {

// Picked to differ from the white picker face and the blue border, so each frame probe below can
// tell which colour painted which ring.
constexpr TColor PickerFormColor = TColor(0x00FFFF); // yellow

// Screen pixels are 0x00RRGGBB; colours are 0x00BBGGRR.
std::uint32_t Rgb(TColor c)
{
    // ColorToRGB first turns system colours such as clBtnFace into concrete values, so the swap
    // also works for them. Example: clBlue is 0x00FF0000 as a TColor and becomes the pixel
    // 0x0000FF.
    const std::uint32_t v = std::uint32_t(ColorToRGB(c));
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

// The base with the looks its descendant publishes, standing alone or embedded.
class TTestPicker : public TCustomDateTimePicker {
public:
    using TCustomDateTimePicker::TCustomDateTimePicker;
    using TCustomDateTimePicker::SetBorderColor;
    using TCustomDateTimePicker::SetButtonBorderColor;
    using TCustomDateTimePicker::SetButtonColor;
    using TCustomDateTimePicker::SetButtonTextColor;
    using TCustomDateTimePicker::SetButtonTextColorDown;
    // Overrides the base's hook with a plain field, so one test class can serve as both a
    // stand-alone and an embedded picker.
    bool IsEmbedded() const override { return Embedded; }
    bool Embedded { false };
};

struct DateTimePickerBase : ::testing::Test {
    THeadlessSession Session;
    // Copied before SetUp overwrites the global, so TearDown can put the caller's settings back
    // for later tests.
    TFormatSettings Saved { FormatSettings };
    std::unique_ptr<TForm> Form;
    TEdit* Before { nullptr };
    TTestPicker* P { nullptr };
    TEdit* After { nullptr };

    void SetUp() override
    {
        InstallDeviceContextFactory();
        // Invariant settings keep the "dd/MM/yyyy" format and the typed digits independent of the
        // machine's locale.
        FormatSettings = TFormatSettings::Invariant();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 420, 200);
        Form->SetColor(PickerFormColor);
        // The edits made before and after the picker give it a previous and a next control, so
        // focus moves can be checked against Before and After.
        Before = MakeEdit(10);
        P = new TTestPicker(Form.get());
        P->SetParent(Form.get());
        P->SetBounds(20, 50, 150, 23);
        P->SetFormat(u"dd/MM/yyyy");
        P->SetDateTime(EncodeDateTime(2024, 12, 31, 10, 20, 30, 0));
        After = MakeEdit(100);
        // Showing the form and pumping once here means every test starts with the windows created
        // and painted.
        Form->Show();
        Application->ProcessMessages();
    }
    void TearDown() override
    {
        // The form owns the edits and pickers, so resetting it frees them all before the settings
        // are restored.
        Form.reset();
        FormatSettings = Saved;
    }
    TEdit* MakeEdit(int Top)
    {
        auto* e = new TEdit(Form.get());
        e->SetParent(Form.get());
        e->SetBounds(20, Top, 100, 21);
        return e;
    }
    // The pixel at a point of the picker's window (frame included).
    std::uint32_t Pixel(int x, int y)
    {
        Application->ProcessMessages();
        // The origin is the picker's top-left corner in screen coordinates, so (0, 0) is the
        // outermost frame pixel, not the client area.
        const TPoint origin = Form->ClientToScreen({ P->GetLeft(), P->GetTop() });
        // Masking drops the top byte and leaves 0x00RRGGBB, the form Rgb() returns.
        return Headless::ScreenPixel({ origin.X + x, origin.Y + y }) & 0xFFFFFF;
    }
    int Count(const TRect& r, std::uint32_t rgb)
    {
        // Only exact matches count, so callers that probe anti-aliased arrows or glyphs use lower
        // bounds rather than exact totals.
        int n = 0;
        for (int y = r.Top; y < r.Bottom; ++y)
            for (int x = r.Left; x < r.Right; ++x)
                n += Pixel(x, y) == rgb;
        return n;
    }
};

} // namespace

TEST_F(DateTimePickerBase, EnvironmentAndDefaults)
{
    EXPECT_TRUE(TCustomDateTimePicker::IsComCtl6());
    EXPECT_TRUE(TCustomDateTimePicker::HasLocaleInfoEx());
    EXPECT_FALSE(P->ThemeActive());
    EXPECT_TRUE(P->GetIsThemed());
    EXPECT_FALSE(P->GetCtl3D());
    EXPECT_FALSE(P->GetAutoTab());
    EXPECT_TRUE(P->GetAutoTabToNext());
    // The button is the vertical scrollbar width plus 2; with a 17-pixel metric it is 19 pixels
    // wide.
    EXPECT_EQ(P->GetButtonWidth(), GetSystemMetrics(SM_CXVSCROLL) + 2);
    EXPECT_FLOAT_EQ(P->GetFormDPIScale(), 1.0f);
    // One message number, whoever registers the name first.
    EXPECT_NE(DTPShiftFocusMessage(), 0u);
    EXPECT_EQ(DTPShiftFocusMessage(), GridUnit().WM_DTPSHIFTFOCUS);
}

TEST_F(DateTimePickerBase, AutoTabOverHoursMinutesAndSeconds)
{
    P->SetKind(dtkTime);
    P->SetFormat(u"HH:mm:ss");
    struct Case {
        const char* what;
        bool autoTab, toNext;
        int field;           // the caret's field before typing
        const char16_t* typed;
        int fieldAfter;      // -1: the focus went on
    };
    // Each case starts at 10:20:30. Typing "10" into the hour leaves its value as it was, so the
    // caret stays put, while "12" changes it and moves on. With toNext false, a finished seconds
    // field wraps the caret back to field 0 rather than leaving the control.
    const Case cases[] = {
        { "the hour it had: nothing", true, true, 0, u"10", 0 },
        { "a new hour: caret right", true, true, 0, u"12", 1 },
        { "a new minute: caret right", true, true, 1, u"45", 2 },
        { "a new second: next control", true, true, 2, u"59", -1 },
        { "a new second, not to next: caret right", true, false, 2, u"59", 0 },
        { "auto-tab off", false, true, 0, u"12", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The time is reset in every case so that "10" really is the hour the picker already has.
        P->SetDateTime(EncodeDateTime(2024, 12, 31, 10, 20, 30, 0));
        P->SetAutoTab(c.autoTab);
        P->SetAutoTabToNext(c.toNext);
        P->SetFocus();
        Application->ProcessMessages();
        // At most three Right presses bring the caret to the wanted field; if it never gets there,
        // the ASSERT ends the case rather than typing into the wrong field.
        for (int i = 0; i < 3 && P->GetFieldIndex() != c.field; ++i) {
            Headless::Key(VK_RIGHT);
            Headless::PumpUntilIdle();
        }
        ASSERT_EQ(P->GetFieldIndex(), c.field);
        // One key at a time, as a person types.
        for (const char16_t* k = c.typed; *k; ++k) {
            Headless::Type(String(1, *k));
            Headless::PumpUntilIdle();
        }
        if (c.fieldAfter < 0) {
            EXPECT_TRUE(After->Focused());
        } else {
            EXPECT_TRUE(P->Focused());
            EXPECT_EQ(P->GetFieldIndex(), c.fieldAfter);
        }
    }
}

TEST_F(DateTimePickerBase, AHiddenPickerNeverMovesTheFocus)
{
    Before->SetFocus();
    P->SetVisible(false);
    // While hidden, the call leaves focus on Before. Once the picker is shown again, the same call
    // ends with the picker itself focused.
    P->FocusNextControl();
    EXPECT_TRUE(Before->Focused());
    P->SetVisible(true);
    Application->ProcessMessages();
    P->FocusNextControl();
    EXPECT_TRUE(P->Focused());
}

TEST_F(DateTimePickerBase, BorderFrames)
{
    P->SetBorderColor(clNone);
    P->SetColor(clWhite);
    Before->SetFocus();
    // Focus goes to Before so the picker paints in its unfocused state.
    const int W = P->GetWidth(), H = P->GetHeight(), BW = P->GetButtonWidth();
    // Outline and the two outer frames in the form's colour, the innermost
    // in the picker's; the inner frames leave the button strip out.
    struct Probe {
        int x, y;
        std::uint32_t rgb;
    };
    // x = 0, x = W - 1 and y = H - 1 hit the outline, x or y = 1 the second ring, and x or y = 2
    // the innermost one. If BW were 19 and W 150, column 129 would be form-coloured and column 128
    // white, where the inner rings stop at the button strip.
    const Probe probes[] = {
        { 0, 5, Rgb(PickerFormColor) }, { W - 1, 5, Rgb(PickerFormColor) }, { 5, H - 1, Rgb(PickerFormColor) },
        { 1, 5, Rgb(PickerFormColor) }, { 5, 1, Rgb(PickerFormColor) }, { W - BW - 2, 5, Rgb(PickerFormColor) },
        { 2, 5, Rgb(clWhite) }, { 5, 2, Rgb(clWhite) }, { W - BW - 3, 5, Rgb(clWhite) },
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(Pixel(p.x, p.y), p.rgb);
    }

    // A border colour frames the picker once.
    P->SetBorderColor(clBlue);
    EXPECT_EQ(Pixel(0, 5), Rgb(clBlue));
    EXPECT_EQ(Pixel(W - 1, H - 1), Rgb(clBlue));
    // Disabled on themed common controls: the themed frame, whatever the colour.
    P->SetEnabled(false);
    P->Invalidate();
    for (const TPoint p : { TPoint { 0, 0 }, TPoint { W - 1, 5 }, TPoint { 5, H - 1 } }) {
        SCOPED_TRACE(testing::Message() << p.X << "," << p.Y);
        // A fixed pixel value is compared, not Rgb() of a colour, because in this state neither
        // the border colour nor the form colour decides the frame.
        EXPECT_EQ(Pixel(p.X, p.Y), 0x7F9DB9u);
    }
}

// A picker embedded in another draws the outer picker's frame on the outer
// picker's window: its own left column and top row keep its own look.
TEST_F(DateTimePickerBase, AnEmbeddedPickerFramesTheOuterPickerOnItsWindow)
{
    // A blue outer border means any blue pixel inside the embedded picker's area shows that the
    // outer frame was painted over it.
    P->SetBorderColor(clBlue);
    auto* Embedded = new TTestPicker(Form.get());
    Embedded->Embedded = true;
    Embedded->SetParent(P);
    // The bounds are in the outer picker's client coordinates; the width of 60 is checked again
    // after the window rectangle is read.
    Embedded->SetBounds(70, 2, 60, 19);
    Before->SetFocus();
    Embedded->Invalidate();
    Application->ProcessMessages();
    const int W = P->GetWidth(), H = P->GetHeight();
    // The embedded picker's window, frame included, in the outer one's.
    TRect Outer, Inner;
    GetWindowRect(P->GetHandle(), Outer);
    GetWindowRect(Embedded->GetHandle(), Inner);
    // Moving Inner by the outer window's corner puts it in the same frame-included coordinates
    // that Pixel uses.
    Inner.Offset(-Outer.Left, -Outer.Top);
    ASSERT_EQ(Inner.Width(), 60);
    EXPECT_EQ(Count(TRect(Inner.Left, Inner.Top, Inner.Left + 1, Inner.Bottom), Rgb(clBlue)), 0) << "left column";
    EXPECT_EQ(Count(TRect(Inner.Left, Inner.Top, Inner.Right, Inner.Top + 1), Rgb(clBlue)), 0) << "top row";
    for (const TPoint p : { TPoint { 0, 5 }, TPoint { 5, 0 }, TPoint { W - 1, 5 }, TPoint { 5, H - 1 } }) {
        SCOPED_TRACE(testing::Message() << p.X << "," << p.Y);
        EXPECT_EQ(Pixel(p.X, p.Y), Rgb(clBlue));
    }
}

TEST_F(DateTimePickerBase, GridTabRule)
{
    auto* Embedded = new TTestPicker(Form.get());
    Embedded->Embedded = true;
    Embedded->SetParent(Form.get());
    Embedded->SetBounds(200, 50, 90, 23);
    Application->ProcessMessages();
    struct Case {
        bool embedded, shift, grid, wantsTab;
    };
    // With grid handling on, the picker wants Tab exactly when embedded and shift differ: a
    // stand-alone picker only with Shift held, an embedded one only without it. With grid handling
    // off it wants Tab in neither case. For example {true, false, true} expects true.
    const Case cases[] = {
        { false, false, true, false }, { false, true, true, true }, { true, false, true, true },
        { true, true, true, false }, { false, true, false, false }, { true, false, false, false },
    };
    BYTE keys[256] {};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.embedded << c.shift << c.grid);
        TTestPicker* Target = c.embedded ? Embedded : P;
        Target->SetGridTabhandling(c.grid);
        // The high bit 0x80 marks a key as down in a keyboard-state array, which is what a shift
        // check reads.
        keys[VK_SHIFT] = c.shift ? 0x80 : 0;
        SetKeyboardState(keys);
        const LRESULT code = Target->Perform(WM_GETDLGCODE, 0, 0);
        EXPECT_EQ((code & DLGC_WANTTAB) != 0, c.wantsTab);
        // The platform's own answer stays.
        EXPECT_NE(code & DLGC_WANTARROWS, 0);
    }
    // Shift is released again so the held state does not leak into later tests.
    keys[VK_SHIFT] = 0;
    SetKeyboardState(keys);
}

TEST_F(DateTimePickerBase, MetroButton)
{
    P->SetBorderColor(clNone);
    P->SetMetroStyle(true);
    Before->SetFocus();
    const int W = P->GetWidth(), H = P->GetHeight(), BW = P->GetButtonWidth();
    // The strip is the button column inside the one-pixel outline: x from W - BW - 1 to W - 1, y
    // from 1 to H - 1.
    const TRect Strip(W - BW - 1, 1, W - 1, H - 1);
    // No button colours: the flat frame-control button with its arrow.
    EXPECT_GT(Count(Strip, 0x000000), 3);
    EXPECT_GT(Count(Strip, Rgb(clBtnFace)), 40);

    P->SetButtonColor(clLime);
    P->SetButtonTextColor(clBlue);
    P->SetButtonTextColorDown(clRed);
    P->SetButtonBorderColor(clFuchsia);
    // The counts are lower bounds because the arrow and the edges are small and may blend with
    // their neighbours.
    EXPECT_GT(Count(Strip, Rgb(clLime)), 60);
    EXPECT_GT(Count(Strip, Rgb(clBlue)), 4);
    EXPECT_GT(Count(Strip, Rgb(clFuchsia)), 5);
    // No red yet: the down text colour is only used while a mouse button is held.
    EXPECT_EQ(Count(Strip, Rgb(clRed)), 0);
    // Any mouse button held anywhere gives the arrow its pressed colour.
    const TPoint Elsewhere = Form->ClientToScreen({ 300, 150 });
    Headless::MouseDown(Elsewhere);
    P->Invalidate();
    EXPECT_GT(Count(Strip, Rgb(clRed)), 4);
    EXPECT_EQ(Count(Strip, Rgb(clBlue)), 0);
    // Releasing the button lets later paints use the normal text colour again.
    Headless::MouseUp(Elsewhere);

    // A time picker keeps its up-down buttons.
    P->SetKind(dtkTime);
    P->Invalidate();
    // No lime pixels shows that the custom-coloured drop button is not drawn for a time picker.
    EXPECT_EQ(Count(Strip, Rgb(clLime)), 0);
}

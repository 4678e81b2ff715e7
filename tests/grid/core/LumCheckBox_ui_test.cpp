/*
 * Drives a check box on a shown form without a real screen, through queued mouse, keyboard and
 * dialog-char input, and then reads its state, focus and screen pixels. The fixture places the box
 * and an edit on a coloured form and counts OnClick calls. It also converts box-relative points to
 * screen points for both clicks and pixel reads. The subclass fixes the DPI scale the box paints
 * at, so the drawn sizes do not depend on the machine. Each step pumps messages until idle before
 * it checks anything, because input and painting arrive as messages.
 */
#include <gtest/gtest.h>

#include <memory>

#include "grid/core/companions/LumCheckBox.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Edits.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"

namespace {

// A check box painting at a fixed DPI scale.
class TScaledCheckBox : public TLumCheckBox {
public:
    using TLumCheckBox::TLumCheckBox;
    // Returned by CurrentDPIScale; no test changes it, so painting runs at 1.0, while BoxRect and
    // CaptionLeft take their scale as an argument instead.
    double Scale { 1.0 };

protected:
    double CurrentDPIScale() override { return Scale; }
};

class CheckBoxUi : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallDeviceContextFactory();
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(100, 100, 300, 200);
        form->SetPosition(poDesigned);
        // TColor keeps red in the low byte, so this colour reads back from the screen as 0xC0C000,
        // and TColor(0x0000FF) reads back as 0xFF0000.
        form->SetColor(TColor(0x00C0C0));
        // The form owns both controls and destroys them in TearDown, so the raw pointers kept here
        // never delete anything.
        box = new TScaledCheckBox(form.get());
        box->SetParent(form.get());
        box->SetBounds(10, 10, 120, 20);
        box->SetCaption(u"Match case");
        box->OnClick = [this](TObject*) { ++clicks; };
        // Exists only to hold the focus elsewhere and to be the next tab stop.
        other = new TEdit(form.get());
        other->SetParent(form.get());
        other->SetBounds(10, 60, 100, 20);
        form->Show();
        Headless::PumpUntilIdle();
    }
    void TearDown() override { form.reset(); }
    // Goes from a point inside the box to the form's client coordinates, then to the screen.
    TPoint At(int x, int y) const { return form->ClientToScreen({ box->GetLeft() + x, box->GetTop() + y }); }
    // Masks off the top byte, leaving 0xRRGGBB for the comparisons.
    std::uint32_t Pixel(int x, int y) { return Headless::ScreenPixel(At(x, y)) & 0xFFFFFF; }

    // Declared before the form, so the session outlives every control even without TearDown.
    THeadlessSession session;
    std::unique_ptr<TForm> form;
    TScaledCheckBox* box { nullptr };
    TEdit* other { nullptr };
    int clicks { 0 };
};

} // namespace

TEST_F(CheckBoxUi, StartsAsDescribed)
{
    TLumCheckBox plain(nullptr);
    EXPECT_EQ(plain.GetCaption(), u"TLumCheckBox");
    EXPECT_EQ(plain.GetWidth(), 98);
    EXPECT_EQ(plain.GetHeight(), 20);
    EXPECT_FALSE(plain.GetTabStop());
    EXPECT_EQ(plain.GetState(), cbUnchecked);
    EXPECT_EQ(plain.GetColor(), clWindow);
}

TEST_F(CheckBoxUi, MouseTogglesOnlyOnAFullClickInside)
{
    Headless::Click(At(5, 10));
    Headless::PumpUntilIdle();
    EXPECT_TRUE(box->GetChecked());
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(box->Focused());

    // Pressed, dragged out and released outside: no toggle, no click.
    Headless::MouseDown(At(5, 10));
    Headless::PumpUntilIdle();
    EXPECT_TRUE(box->GetDown());
    Headless::MouseMove(At(200, 100));
    Headless::PumpUntilIdle();
    EXPECT_FALSE(box->GetDown());
    Headless::MouseUp(At(200, 100));
    Headless::PumpUntilIdle();
    EXPECT_TRUE(box->GetChecked());
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(box->GetDown());
}

TEST_F(CheckBoxUi, SpaceTogglesAndReadOnlyStillClicks)
{
    box->SetFocus();
    Headless::Key(VK_SPACE);
    Headless::PumpUntilIdle();
    EXPECT_TRUE(box->GetChecked());
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(box->GetDown());

    // While read-only, both the key and the click still fire OnClick, taking the count from 1 to
    // 3, but they leave the box checked.
    box->SetReadOnly(true);
    Headless::Key(VK_SPACE);
    Headless::Click(At(5, 10));
    Headless::PumpUntilIdle();
    EXPECT_TRUE(box->GetChecked());
    EXPECT_EQ(clicks, 3);
}

TEST_F(CheckBoxUi, ReturnActsAsTabWhenAsked)
{
    box->SetTabStop(true);
    other->SetTabStop(true);
    box->SetFocus();
    Headless::Key(VK_RETURN);
    Application->ProcessMessages();
    EXPECT_TRUE(box->Focused()); // Return is an ordinary key by default
    box->SetReturnIsTab(true);
    Headless::Key(VK_RETURN);
    Application->ProcessMessages();
    EXPECT_TRUE(other->Focused());
    // Return moved the focus without toggling the box or firing OnClick.
    EXPECT_FALSE(box->GetChecked());
    EXPECT_EQ(clicks, 0);
}

TEST_F(CheckBoxUi, StatesAndCheckedAgree)
{
    box->SetState(cbGrayed);
    EXPECT_FALSE(box->GetChecked());
    box->SetChecked(true);
    EXPECT_EQ(box->GetState(), cbChecked);
    box->Toggle();
    EXPECT_EQ(box->GetState(), cbUnchecked);
}

TEST_F(CheckBoxUi, BoxAndCaptionFollowAlignmentAndScale)
{
    struct Case {
        TLeftRight align;
        TTextLayout vert;
        double scale;
        TRect boxRect;
        int captionLeft;
    };
    // A 120 x 20 control.
    const Case cases[] = {
        { taLeftJustify, tlTop, 1.0, { 0, 4, 13, 17 }, 19 },
        { taLeftJustify, tlTop, 1.5, { 0, 4, 20, 24 }, 24 },
        { taLeftJustify, tlCenter, 1.0, { 0, 4, 13, 17 }, 19 },
        { taLeftJustify, tlBottom, 1.0, { 0, 7, 13, 20 }, 19 },
        { taRightJustify, tlTop, 1.0, { 106, 4, 119, 17 }, 10 },
    };
    // At scale 1.0 the box is 13 px square. tlTop and tlCenter both put it at 4, and tlBottom at
    // 20 - 13 = 7. The caption starts 6 px after the box, at 19. At 1.5 the box grows to 20 and
    // the caption moves to 24. Right alignment ends the box at 119 and puts the caption at 10.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.align) << " " << int(c.vert) << " " << c.scale);
        box->SetAlignment(c.align);
        box->SetButtonVertAlign(c.vert);
        const TRect r = box->BoxRect(c.scale);
        EXPECT_EQ(r.Left, c.boxRect.Left);
        EXPECT_EQ(r.Top, c.boxRect.Top);
        EXPECT_EQ(r.Right, c.boxRect.Right);
        EXPECT_EQ(r.Bottom, c.boxRect.Bottom);
        EXPECT_EQ(box->CaptionLeft(c.scale), c.captionLeft);
    }
}

TEST_F(CheckBoxUi, PaintsBoxCaptionAndTransparency)
{
    box->SetCaption(u"WWWW");
    box->GetFont()->SetColor(TColor(0x0000FF));
    Headless::PumpUntilIdle();
    // Opaque: the control's own colour around the box and the caption.
    EXPECT_EQ(Pixel(60, 1), 0xFFFFFFu);
    // The classic box: a white well with a dark frame.
    EXPECT_EQ(Pixel(6, 10), 0xFFFFFFu);
    bool red = false;
    for (int x = 19; x < 70 && !red; ++x)
        for (int y = 2; y < 18 && !red; ++y)
            red = Pixel(x, y) == 0xFF0000u;
    EXPECT_TRUE(red) << "the caption in the font colour";
    // Columns 14 to 18 lie between the box's right edge at 13 and the caption at 19, so they must
    // hold no red.
    bool redBefore = false;
    for (int x = 14; x < 19; ++x)
        for (int y = 2; y < 18; ++y)
            redBefore |= Pixel(x, y) == 0xFF0000u;
    EXPECT_FALSE(redBefore) << "the caption starts after the box";

    box->SetTransparent(true);
    Headless::PumpUntilIdle();
    EXPECT_EQ(Pixel(60, 1), 0xC0C000u) << "the parent shows through";
    // With caching on, a forced repaint must still show the parent at another point.
    box->SetTransparentChaching(true);
    box->Invalidate();
    Headless::PumpUntilIdle();
    EXPECT_EQ(Pixel(100, 1), 0xC0C000u);

    // Disabled: the caption in grey over a white shadow.
    box->SetEnabled(false);
    Headless::PumpUntilIdle();
    bool grey = false;
    for (int x = 19; x < 70 && !grey; ++x)
        for (int y = 2; y < 18 && !grey; ++y)
            grey = Pixel(x, y) == 0x808080u;
    EXPECT_TRUE(grey);
}

TEST_F(CheckBoxUi, AcceleratorTogglesAndTakesTheFocusOnlyWithTabStop)
{
    box->SetCaption(u"&Match case");
    other->SetFocus();
    // 'm' matches the ampersand accelerator in the caption, and a Result of 1 marks the message as
    // handled.
    TMessage key { CM_DIALOGCHAR, WPARAM(u'm'), 0, 0 };
    box->Dispatch(key);
    EXPECT_EQ(key.Result, 1);
    EXPECT_TRUE(box->GetChecked());
    // Without TabStop the accelerator toggles the box but leaves the focus on the edit.
    EXPECT_FALSE(box->Focused());
    box->SetTabStop(true);
    TMessage again { CM_DIALOGCHAR, WPARAM(u'm'), 0, 0 };
    box->Dispatch(again);
    EXPECT_FALSE(box->GetChecked());
    EXPECT_TRUE(box->Focused());
    // 'x' matches no accelerator, so the message is left unhandled and the state stays as it was.
    TMessage other { CM_DIALOGCHAR, WPARAM(u'x'), 0, 0 };
    box->Dispatch(other);
    EXPECT_EQ(other.Result, 0);
    EXPECT_FALSE(box->GetChecked());
    // No accelerator toggle fired OnClick.
    EXPECT_EQ(clicks, 0);
}

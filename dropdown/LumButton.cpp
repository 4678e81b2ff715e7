/*
 * A custom-drawn button. It first paints its parent's background beneath itself, then draws a
 * gradient or solid fill, a border, an optional image and the caption, all taken from an
 * appearance object. The mouse and key handlers keep the flags FDown, FMouseInControl,
 * FMouseDownInControl and FDragging, which DrawButton reads to pick its colours. A button with a
 * nonzero group index latches: SetDown broadcasts CM_BUTTONPRESSED through the parent, and the
 * other buttons of that group release. A click sets the parent form's modal result and, when a
 * drop-down is linked, hides that drop-down, accepting or cancelling according to that result.
 */
#include "dropdown/LumButton.h"

#include "dropdown/LumCustomDropDown.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Timers.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

QT_PUBLISHED(TLumButton)

TLumButton::TLumButton(TComponent* AOwner)
    : TCustomControl(AOwner)
{
    SetBounds(0, 0, 22, 23);
    m_controlStyle.Include(csCaptureMouse);
    m_controlStyle.Include(csClickEvents);
    m_controlStyle.Include(csDoubleClicks);
    SetParentFont(true);
    GetFont()->SetName(u"MS Sans Serif");
    SetShowHint(false);
    SetDoubleBuffered(true);
    // The timer starts disabled. MouseEnter starts it; MouseLeave and UnHotTimerTick stop it
    // again.
    FUnHotTimer = new TTimer(this);
    FUnHotTimer->SetInterval(1);
    FUnHotTimer->SetEnabled(false);
    FUnHotTimer->OnTimer = [this](TObject*) { UnHotTimerTick(); };
}

TLumButton::~TLumButton()
{
    // The field is cleared before the delete, so any Notification or tick handler reached during
    // the delete sees no timer.
    TTimer* Timer = FUnHotTimer;
    FUnHotTimer = nullptr;
    delete Timer;
}

void TLumButton::SetAppearance(TLumButtonAppearance* Value)
{
    FAppearance = Value;
    Invalidate();
}

void TLumButton::SetImages(TCustomImageList* Value)
{
    // The free notification lets Notification clear FImages when the list is destroyed, so Paint
    // never draws from a freed list.
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (FImages)
        FImages->FreeNotification(this);
    Invalidate();
}

void TLumButton::SetImageIndex(int Value)
{
    FImageIndex = Value;
    Invalidate();
}

void TLumButton::SetLumDropDown(TLumCustomDropDown* Value)
{
    // Setting the same drop-down again returns early, which keeps the notification from being
    // removed and added again.
    if (Value == FLumDropDown)
        return;
    if (FLumDropDown)
        FLumDropDown->RemoveFreeNotification(this);
    FLumDropDown = Value;
    if (FLumDropDown)
        FLumDropDown->FreeNotification(this);
}

void TLumButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    if (AComponent == FImages)
        FImages = nullptr;
    if (AComponent == FLumDropDown)
        FLumDropDown = nullptr;
    // The tick and enter handlers check FUnHotTimer for null, so clearing it here is enough once
    // the timer is gone.
    if (AComponent == FUnHotTimer)
        FUnHotTimer = nullptr;
}

void TLumButton::Loaded()
{
    TCustomControl::Loaded();
    // SetDown, when called during loading, records FInitialDown, but its result depends on FStyle
    // and FGroupIndex, which may load later; the value is applied again here once every property
    // is in.
    if (FInitialDown != FDown)
        SetDown(FInitialDown);
}

void TLumButton::RepaintNow()
{
    // Repaint draws at once only if a window exists; without a handle the control can only be
    // invalidated.
    if (HandleAllocated())
        Repaint();
    else
        Invalidate();
}

// ---- size ----

void TLumButton::SizeToContent()
{
    if (!FAppearance)
        return;
    TBitmap Measure;
    Measure.SetSize(1, 1);
    TCanvas* Canvas = Measure.GetCanvas();
    Canvas->GetFont()->Assign(FAppearance->GetFont());
    String Caption = GetCaption();
    // This is only a bound for tfCalcRect, which shrinks R to the single-line text's extent.
    TRect R(0, 0, 1000, 500);
    TSize Size;
    if (!Caption.empty()) {
        Canvas->TextRect(R, Caption, { tfSingleLine, tfCalcRect });
        Size = TSize(R.Width(), R.Height());
    }
    if (FImages && FImageIndex >= 0) {
        Size.cx = std::max(Size.cx, FImages->GetWidth());
        Size.cy = std::max(Size.cy, FImages->GetHeight());
    }
    // The padding is 4 vertically and 8 horizontally. Example: a 40×13 caption with a 16×16 image
    // gives max(40,16)+8 = 48 wide and max(13,16)+4 = 20 high.
    SetHeight(Size.cy + 4);
    SetWidth(Size.cx + 8);
}

// ---- painting ----

void TLumButton::Paint()
{
    // FState is settled before drawing: disabling ends any drag, re-enabling gives absExclusive to
    // a latched grouped button and absUp otherwise, and a check-style button that is down always
    // shows absDown.
    if (!GetEnabled()) {
        FState = absDisabled;
        FDragging = false;
    } else if (FState == absDisabled) {
        FState = FDown && FGroupIndex != 0 ? absExclusive : absUp;
    }
    if (FStyle == tasCheck && FDown)
        FState = absDown;
    PaintParentBackground(GetCanvas());
    DrawButton(GetCanvas());
}

// The parent paints itself under the button, so its gradient shows around it.
void TLumButton::PaintParentBackground(TCanvas* Canvas)
{
    TWinControl* Parent = GetParent();
    if (!Parent || !Parent->HandleAllocated())
        return;
    HDC DC = Canvas->GetHandle();
    // The clip and the window-origin change are both undone by RestoreDC, so the button's own
    // drawing that follows is unaffected.
    const int Saved = SaveDC(DC);
    IntersectClipRect(DC, 0, 0, GetWidth(), GetHeight());
    POINT Old {};
    // Moving the origin to the button's position makes the parent paint in its own coordinates, so
    // exactly the patch under the button lands in this DC.
    SetWindowOrgEx(DC, GetLeft(), GetTop(), &Old);
    Parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), 0);
    Parent->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    LumDropDown::PaintCtrls(Parent, DC, nullptr);
    RestoreDC(DC, Saved);
}

void TLumButton::DrawButton(TCanvas* Canvas)
{
    if (!FAppearance)
        return;
    const TLumButtonAppearance& A = *FAppearance;
    // Colours are chosen in priority order: disabled, then pressed with the pointer still inside,
    // then latched down, then hot or focused, then normal. If the pointer is dragged out during a
    // press, the choice falls back to latched or normal.
    TColor Fill = A.GetColor(), FillTo = A.GetColorTo(), Border = A.GetBorderColor();
    if (!GetEnabled()) {
        Fill = A.GetColorDisabled();
        FillTo = A.GetColorDisabledTo();
        Border = A.GetBorderColorDisabled();
    } else if (FMouseDownInControl && FMouseInControl) {
        Fill = FillTo = A.GetColorDown();
        Border = A.GetBorderColorDown();
    } else if (FDown) {
        Fill = FillTo = A.GetColorChecked();
        Border = A.GetBorderColorChecked();
    } else if (FMouseInControl || (HandleAllocated() && Focused())) {
        Fill = FillTo = A.GetColorHot();
        Border = A.GetBorderColorHot();
    }
    const TRect R = GetClientRect();
    // A FillTo colour gives a gradient. Otherwise Fill gives a solid fill. When both are clNone,
    // the parent's background painted earlier shows through.
    if (FillTo != clNone) {
        LumDropDown::DrawGradient(Canvas, Fill, FillTo, A.GetGradient() == gdHorizontal, R, 80);
    } else if (Fill != clNone) {
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->GetBrush()->SetColor(Fill);
        Canvas->FillRect(R);
    }
    if (Border != clNone) {
        Canvas->GetBrush()->SetStyle(bsClear);
        Canvas->GetPen()->SetColor(Border);
        Canvas->GetPen()->SetWidth(1);
        Canvas->Rectangle(R);
    }
    Canvas->GetBrush()->SetStyle(bsClear);
    Canvas->GetFont()->Assign(A.GetFont());
    TRect TextR = R;
    TTextFormat Format { tfSingleLine, tfVerticalCenter, tfEndEllipsis };
    // With an image, the picture sits 4 pixels in and is centred vertically, and the text starts 8
    // pixels past the image width, left-aligned. Without one, the text is centred.
    if (FImages && FImageIndex >= 0) {
        FImages->Draw(Canvas, R.Left + 4, R.Top + (R.Height() - FImages->GetHeight()) / 2, FImageIndex, true);
        TextR.Left = R.Left + FImages->GetWidth() + 8;
    } else {
        Format.Include(tfCenter);
    }
    String Caption = GetCaption();
    if (!Caption.empty())
        Canvas->TextRect(TextR, Caption, Format);
}

// ---- mouse ----

void TLumButton::MouseEnter()
{
    TCustomControl::MouseEnter();
    // There is no hover tracking at design time.
    if (GetComponentState().Contains(csDesigning))
        return;
    FMouseInControl = true;
    if (GetEnabled())
        Invalidate();
    // The timer is what clears the hover state when no leave message arrives.
    if (FUnHotTimer)
        FUnHotTimer->SetEnabled(true);
}

void TLumButton::MouseLeave()
{
    TCustomControl::MouseLeave();
    if (FUnHotTimer)
        FUnHotTimer->SetEnabled(false);
    FMouseInControl = FHot = false;
    if (GetEnabled())
        Invalidate();
}

// The pointer may leave without a leave message (a window opened over the
// button, say); the timer notices.
void TLumButton::UnHotTimerTick()
{
    POINT P {};
    GetCursorPos(P);
    // While the pointer is over the client area, the timer keeps ticking and nothing changes.
    if (GetClientRect().Contains(ScreenToClient(TPoint(P))))
        return;
    if (FUnHotTimer)
        FUnHotTimer->SetEnabled(false);
    FMouseInControl = FHot = false;
    if (GetEnabled())
        Invalidate();
}

void TLumButton::UpdateTracking()
{
    if (!GetEnabled())
        return;
    POINT P {};
    GetCursorPos(P);
    // The enter or leave message is sent by hand, so the hover flags follow the pointer even when
    // the real messages were missed.
    if (FindDragTarget(TPoint(P), true) == this)
        Perform(CM_MOUSEENTER, 0, 0);
    else
        Perform(CM_MOUSELEAVE, 0, 0);
}

void TLumButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !GetEnabled() || GetComponentState().Contains(csDesigning))
        return;
    FMouseDownInControl = true;
    // Only a button that is not already down shows the pressed look. A check-style button is
    // repainted at once so the press shows before the release.
    if (!FDown) {
        FState = absDown;
        Invalidate();
    }
    if (FStyle == tasCheck) {
        FState = absDown;
        RepaintNow();
    }
    // FDragging marks a press that MouseMove and MouseUp must resolve. Presses at design time,
    // with a button other than the left one, or while disabled never set it.
    FDragging = true;
}

void TLumButton::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (GetComponentState().Contains(csDesigning))
        return;
    if (FDragging) {
        // During a press, the state shows absDown over the button and absUp outside. A latched
        // button keeps absExclusive, and a check-style button that is down stays absDown.
        TLumButtonState NewState = FDown ? absExclusive : absUp;
        if (X >= 0 && X < GetClientWidth() && Y >= 0 && Y <= GetClientHeight())
            NewState = FDown ? absExclusive : absDown;
        if (FStyle == tasCheck && FDown)
            NewState = absDown;
        if (NewState != FState) {
            FState = NewState;
            Invalidate();
        }
    } else if (!FMouseInControl) {
        // When the pointer is not pressing and is not yet hot, the position is checked again in
        // case the enter message was lost.
        UpdateTracking();
    }
}

void TLumButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (GetComponentState().Contains(csDesigning))
        return;
    FMouseDownInControl = false;
    Invalidate();
    if (FDragging) {
        FDragging = false;
        const bool Inside = X >= 0 && X < GetClientWidth() && Y >= 0 && Y <= GetClientHeight();
        // A grouped button toggles only on a release inside the button. SetDown may refuse the
        // release when FAllowAllUp is false.
        if (FGroupIndex != 0) {
            if (Inside) {
                SetDown(!FDown);
                if (FDown)
                    Invalidate();
            } else {
                if (FDown)
                    FState = absExclusive;
                Invalidate();
            }
        } else {
            FState = absUp;
            FMouseInControl = FHot = false;
            // Of the buttons without a group, only check style toggles on release; a plain button
            // never stays down.
            if (FStyle == tasCheck) {
                SetDown(!FDown);
                FState = absUp;
            }
            if (Inside && FState != absDown && FState != absExclusive)
                Invalidate();
        }
    }
    // Hover is synced again after the release, since the pointer may now be outside.
    UpdateTracking();
}

// ---- clicks and keys ----

void TLumButton::Click()
{
    // The modal result is passed to the form on every click, whatever its value.
    if (TCustomForm* Form = GetParentForm(this))
        Form->SetModalResult(FModalResult);
    if (FLumDropDown) {
        // Accepting results hide the drop-down as accepted and cancelling ones hide it as
        // cancelled; any other result leaves the drop-down as it is.
        switch (FModalResult) {
        case mrOk: case mrYes: case mrAll: case mrYesToAll:
            FLumDropDown->DoHideDropDown(false);
            break;
        case mrCancel: case mrAbort: case mrIgnore: case mrNo: case mrNoToAll:
            FLumDropDown->DoHideDropDown(true);
            break;
        default:
            break;
        }
    }
    // A click coming from Enter or Space in KeyDown skips the base Click. It still sets the modal
    // result and hides the drop-down.
    if (!FInternalClick)
        TCustomControl::Click();
}

void TLumButton::KeyDown(WORD& Key, TShiftState Shift)
{
    if (Key == VK_RETURN || Key == VK_SPACE) {
        if (!FDown) {
            FState = absDown;
            Invalidate();
        }
        if (FStyle == tasCheck) {
            FState = absDown;
            RepaintNow();
        }
        // The guard clears FInternalClick when KeyDown's block ends, even if Click throws.
        struct Guard {
            bool& Flag;
            ~Guard() { Flag = false; }
        } G { FInternalClick = true };
        Click();
    }
    TCustomControl::KeyDown(Key, Shift);
}

void TLumButton::Dispatch(TMessage& Message)
{
    // FBusy counts the Dispatch calls in progress, re-entrant ones included. It drops again on
    // every return path.
    struct TBusy {
        int& Depth;
        explicit TBusy(int& D) : Depth(++D) { }
        ~TBusy() { --Depth; }
    } Busy(FBusy);
    switch (Message.Msg) {
    case CM_DIALOGCHAR:
        // Typing the caption's accelerator character clicks the button and marks the message as
        // handled.
        if (GetEnabled() && IsAccel(WORD(Message.WParam), GetCaption())) {
            Click();
            Message.Result = 1;
            return;
        }
        break;
    case CM_BUTTONPRESSED:
        // Other buttons of the parent broadcast the same message.
        ButtonPressed(int(Message.WParam), dynamic_cast<TLumButton*>(reinterpret_cast<TControl*>(Message.LParam)));
        return;
    default:
        break;
    }
    TCustomControl::Dispatch(Message);
    // Enabling and focus both change DrawButton's colours, so the button repaints after the base
    // has handled them.
    switch (Message.Msg) {
    case CM_ENABLEDCHANGED:
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        Invalidate();
        break;
    default:
        break;
    }
}

// ---- latching and groups ----

void TLumButton::SetDown(bool Value)
{
    // FInitialDown is recorded for Loaded before the value is adjusted.
    if (GetComponentState().Contains(csLoading))
        FInitialDown = Value;
    // A plain button with no group can never be down.
    if (FStyle == tasButton && FGroupIndex == 0)
        Value = false;
    // Check style takes any value, with no group broadcast and no FAllowAllUp check.
    if (FStyle == tasCheck) {
        FDown = Value;
        FState = Value ? absDown : absUp;
        Invalidate();
        return;
    }
    // A button that is down and has FAllowAllUp false cannot be released here. Example: clicking
    // again on the latched button of a group without all-up keeps it down.
    if (Value == FDown || (FDown && !FAllowAllUp))
        return;
    FDown = Value;
    if (Value) {
        if (FState == absUp)
            Invalidate();
        FState = absExclusive;
        // Going down broadcasts to the group so the sibling that was down releases.
        UpdateExclusive();
    } else {
        FState = absUp;
        Invalidate();
    }
}

void TLumButton::UpdateExclusive()
{
    if (FGroupIndex == 0 || !GetParent())
        return;
    // LParam carries this button as a TControl pointer, which ButtonPressed turns back with
    // dynamic_cast.
    TMessage Msg { CM_BUTTONPRESSED, WPARAM(FGroupIndex), reinterpret_cast<LPARAM>(static_cast<TControl*>(this)), 0 };
    GetParent()->Broadcast(Msg);
}

void TLumButton::ButtonPressed(int Group, TLumButton* Sender)
{
    // The broadcast also reaches the sender itself and any non-TLumButton controls, for which the
    // cast yields null; both are ignored.
    if (Group != FGroupIndex || !Sender || Sender == this)
        return;
    if (Sender->FDown && FDown) {
        // FDown is set directly rather than through SetDown, so the release neither broadcasts
        // again nor runs into the FAllowAllUp check.
        FDown = false;
        FState = absUp;
        Invalidate();
    }
    // Every button of the group copies the sender's FAllowAllUp, so after any press the whole
    // group shares one setting.
    FAllowAllUp = Sender->FAllowAllUp;
}

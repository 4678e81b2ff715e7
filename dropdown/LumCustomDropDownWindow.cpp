// The drop-down edit's window: creating it, opening it below or above the
// edit within the work area at its fixed, automatic or remembered size,
// closing it (the text held at opening comes back when cancelled), and
// passing keys and wheel turns from the window and its content to the edit.

#include "dropdown/LumCustomDropDown.h"
#include "dropdown/LumDropDownButton.h"
#include "dropdown/LumDropDownForm.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

namespace {

// Rounds half to even: at scale 1.5, a value of 25 gives 37.5, which becomes 38, and 27 gives
// 40.5, which becomes 40.
int ScaledWindow(double Scale, int Value) { return int(RoundHalfEven(Scale * Value)); }

// A second click on the button of an open drop-down arrives after the
// window closed on losing activation; within this time it does not reopen it.
constexpr DWORD ReopenDelayMs = 250;

} // namespace

// The window is made once. Later calls return at once, and its event handlers pass keys, wheel
// turns, hiding, resizing and destruction to the edit.
void TLumCustomDropDown::MakeDropDownForm()
{
    if (FDropDownForm)
        return;
    FDropDownForm = new TDropDownForm(this);
    FDropDownForm->SetLumDropDown(this);
    FDropDownForm->SetBorderStyle(bsNone);
    FDropDownForm->SetPosition(poDesigned);
    FDropDownForm->SetVisible(false);
    FDropDownForm->SetWidth(FDropDownWidth);
    FDropDownForm->SetHeight(FDropDownHeight);
    FDropDownForm->OnClose = [](TObject*, TCloseAction&) { };
    // Hiding clears FDroppedDown and gives focus back to the edit (see DropDownHidden).
    FDropDownForm->OnHide = [this](TObject*) { DropDownHidden(); };
    FDropDownForm->OnKeyPress = [this](TObject*, Char& Key) { FormKeyPress(Key); };
    FDropDownForm->OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) { FormKeyDown(Key, Shift); };
    FDropDownForm->OnKeyUp = [this](TObject*, WORD& Key, TShiftState Shift) { FormKeyUp(Key, Shift); };
    FDropDownForm->OnMouseWheelDown = [this](TObject*, TShiftState Shift, TPoint Pos, bool& Handled) {
        FormMouseWheelDown(Shift, Pos, Handled);
    };
    FDropDownForm->OnMouseWheelUp = [this](TObject*, TShiftState Shift, TPoint Pos, bool& Handled) {
        FormMouseWheelUp(Shift, Pos, Handled);
    };
    FDropDownForm->OnDestroy = [this](TObject*) { DropDownFormDestroyed(); };
    FDropDownForm->OnSizing = [this](TObject*) { DropDownResized(); };
    FDropDownForm->OnSize = [this](TObject*) { DropDownResized(); };
    FDropDownForm->SetScaled(true);
    FDropDownForm->SetDoubleBuffered(true);
}

// The hook NeedDropDownContent calls once to build the window and its content.
void TLumCustomDropDown::CreateDropDownForm() { MakeDropDownForm(); }

void TLumCustomDropDown::NeedDropDownContent()
{
    // The editors make their content in their override, which can run only
    // once the whole object exists: at window creation or the first opening.
    if (FContentMade || GetComponentState().Contains(csDesigning))
        return;
    // Set before the call, so a repeated or nested call never builds the content twice.
    FContentMade = true;
    CreateDropDownForm();
}

void TLumCustomDropDown::DropDownButtonClick(TObject*)
{
    if (GetComponentState().Contains(csDesigning))
        return;
    NeedDropDownContent();
    if (!FDropDownForm || FDropDownForm->GetVisible())
        return;
    // Unsigned, so a tick count that wrapped still compares right.
    if (GetTickCount() - FDropDownForm->GetDeActivateTime() > ReopenDelayMs)
        DoShowDropDown();
}

void TLumCustomDropDown::ShowDropDown()
{
    NeedDropDownContent();
    DoShowDropDown();
}

void TLumCustomDropDown::HideDropDown(bool CancelChanges)
{
    DoHideDropDown(CancelChanges);
    // Cleared because DoShowDropDown refuses to open while the window reports it is deactivating.
    if (FDropDownForm)
        FDropDownForm->SetIsDeactivating(false);
}

// The size of a resizable open window comes first, then a fixed width and height, then the
// content's size, otherwise an empty size.
TSize TLumCustomDropDown::GetDropDownSize() const
{
    if (FDropDownForm && FDropDownSizeable)
        return TSize(FDropDownForm->GetWidth(), FDropDownForm->GetHeight());
    if (FDropDownWidth != 0 && FDropDownHeight != 0)
        return TSize(FDropDownWidth, FDropDownHeight);
    if (FControl)
        return TSize(FControl->GetWidth(), FControl->GetHeight());
    return TSize();
}

void TLumCustomDropDown::HeaderChanged()
{
    // Only a visible drop-down is rebuilt.
    if (!FDropDownForm || !FDropDownForm->GetVisible())
        return;
    FDropDownForm->InitializeAndUpdate();
    if (FDropDownForm->GetHeader())
        FDropDownForm->GetHeader()->Invalidate();
}

void TLumCustomDropDown::FooterChanged()
{
    if (!FDropDownForm || !FDropDownForm->GetVisible())
        return;
    FDropDownForm->InitializeAndUpdate();
    if (FDropDownForm->GetFooter())
        FDropDownForm->GetFooter()->Invalidate();
}

void TLumCustomDropDown::PlaceDropDownControl()
{
    if (!FDropDownForm || !FControl)
        return;
    FControl->SetParent(FDropDownForm);
    // The header's height plus 2 when a header shows, otherwise the border width.
    FControl->SetTop(FDropDownHeader->GetVisible() ? FDropDownHeader->GetHeight() + 2 : FDropDownBorderWidth);
    FControl->SetAlign(alClient);
    FControl->SetVisible(true);
}

void TLumCustomDropDown::UpdateDropDownSize()
{
    if (!FDropDownForm)
        return;
    // Width comes from a fixed width, else the content's unscaled width, else the edit's width.
    // Height is a fixed height or the sum of the parts. At scale 1.25 with border 1, a visible
    // header of 20, a hidden footer and content of 100, the height is 2 + 25 + 125 = 152.
    const double S = FDPIScale;
    const bool Content = FControl && FControl->GetVisible();
    int W = GetWidth();
    if (FDropDownWidth > 0)
        W = ScaledWindow(S, FDropDownWidth);
    else if (Content)
        W = ScaledWindow(S, FOrigCtrlW);
    int H;
    if (FDropDownHeight > 0) {
        H = ScaledWindow(S, FDropDownHeight);
    } else {
        H = 2 * FDropDownBorderWidth;
        if (FDropDownHeader->GetVisible())
            H += ScaledWindow(S, FDropDownHeader->GetHeight());
        if (FDropDownFooter->GetVisible())
            H += ScaledWindow(S, FDropDownFooter->GetHeight());
        if (Content)
            H += ScaledWindow(S, FOrigCtrlH);
    }
    FDropDownForm->SetWidth(W);
    FDropDownForm->SetHeight(H);
}

void TLumCustomDropDown::DoShowDropDown()
{
    // Refuses to open at design time, without a window, while already open, disabled, read-only,
    // deactivating, or while an opening is already running.
    if (GetComponentState().Contains(csDesigning) || !FDropDownForm || FDropDownForm->GetVisible() || !GetEnabled()
        || GetReadOnly() || FDropDownForm->GetIsDeactivating() || FDoShowBusy)
        return;
    struct Busy {
        bool& Flag;
        ~Busy() { Flag = false; }
    } Guard { FDoShowBusy = true };
    TDropDownForm* Form = FDropDownForm;

    // Taken before the editors load their content, which may show an
    // entry's text in place of a typed one.
    FOldText = GetEditText();
    BeforeDropDown();
    Form->SetShadow(FDropDownShadow);
    if (FControl) {
        FControl->SetParent(Form);
        PlaceDropDownControl();
    }
    Form->InitializeAndUpdate();
    Form->HandleNeeded();
    const ULONG_PTR ClassStyle = GetClassLongPtr(Form->GetHandle(), GCL_STYLE);
    // Adds or removes the shadow class style. A class style applies to every window of that class.
    SetClassLongPtr(Form->GetHandle(), GCL_STYLE,
        LONG_PTR(Form->GetShadow() ? ClassStyle | CS_DROPSHADOW : ClassStyle & ~ULONG_PTR(CS_DROPSHADOW)));
    Form->SetLeft(GetLeft());
    Form->SetTop(GetTop());
    UpdateDropDownSize();
    PlaceDropDownControl();
    // The window is never smaller than 80 by 50 pixels.
    Form->GetConstraints()->SetMinWidth(80);
    Form->GetConstraints()->SetMinHeight(50);
    Form->SetWidth(std::max(Form->GetWidth(), 80));
    Form->SetHeight(std::max(Form->GetHeight(), 50));
    // Keys typed in windowed content are passed to the edit's Control handlers.
    if (auto* Content = dynamic_cast<TWinControl*>(FControl)) {
        Content->OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) { ControlKeyDown(Key, Shift); };
        Content->OnKeyPress = [this](TObject*, Char& Key) { ControlKeyPress(Key); };
        Content->OnKeyUp = [this](TObject*, WORD& Key, TShiftState Shift) { ControlKeyUp(Key, Shift); };
    }

    // P is the edit's top-left corner in screen coordinates.
    TPoint P = GetParent() ? GetParent()->ClientToScreen(TPoint(GetLeft(), GetTop())) : ClientToScreen(TPoint(0, 0));
    const int a = GetBorderStyle() == bsNone ? 2 : 0;
    // A size remembered at the last closing overrides the computed height.
    if (FUserDropDownHeight != -1)
        Form->SetHeight(ScaledWindow(FDPIScale, FUserDropDownHeight));
    int W = Form->GetWidth(), H = Form->GetHeight();
    bool Below = true;
    if (FDropPosition == dpAuto)
        Below = Form->GetHeight() + P.Y < GetSystemMetrics(SM_CYSCREEN);
    else
        Below = FDropPosition == dpDown;
    Form->SetLeft(P.X - a);
    // Below, the top overlaps the edit's bottom edge by one pixel. Above, the window's bottom edge
    // meets the edit's top.
    Form->SetTop(Below ? P.Y + GetHeight() + a - 1 : P.Y + a - Form->GetHeight());
    Form->SetWidth(W);
    Form->SetHeight(H);

    bool Accept = true;
    if (OnDropDown)
        OnDropDown(this, Accept);
    // On a veto nothing is shown and FDroppedDown stays unchanged.
    if (!Accept)
        return;

    TRect WorkArea;
    // The work area of the monitor under the edit, or of the whole screen when no monitor is
    // found.
    if (TMonitor* Monitor = Screen->MonitorFromPoint(P))
        WorkArea = Monitor->GetWorkareaRect();
    else
        WorkArea = Screen->GetWorkAreaRect();
    if (FUserDropDownWidth != -1)
        Form->SetWidth(ScaledWindow(FDPIScale, FUserDropDownWidth));
    // A window that runs past the right of the work area is moved left so its right edge meets
    // that edge.
    if (WorkArea.Left >= 0 && Form->GetLeft() + Form->GetWidth() > WorkArea.Right && Form->GetLeft() < WorkArea.Right)
        Form->SetLeft(WorkArea.Right - Form->GetWidth());
    P = TPoint(Form->GetLeft(), Form->GetTop());
    if (OnGetDropDownPos) {
        OnGetDropDownPos(this, P);
        Form->SetLeft(P.X);
        Form->SetTop(P.Y);
    }
    W = Form->GetWidth();
    H = Form->GetHeight();
    if (FDropDownShadow && FForceShadow) {
        // Shown once at 1 x 1, so the shadow is made for the window.
        Form->Hide();
        Form->SetBounds(P.X, P.Y, 1, 1);
        SetWindowPos(Form->GetHandle(), HWND_TOPMOST, P.X, P.Y, 1, 1, SWP_SHOWWINDOW | SWP_NOACTIVATE);
        SetWindowPos(Form->GetHandle(), nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    }
    AdjustDropDownHeight(H);
    // Set before showing, so handlers run while the window appears see it as open.
    FDroppedDown = true;
    SetWindowPos(Form->GetHandle(), HWND_TOPMOST, P.X, P.Y, W, H, SWP_SHOWWINDOW);
    if (auto* Content = dynamic_cast<TWinControl*>(FControl); Content && Content->CanFocus())
        Content->SetFocus();
    AfterDropDown();
    Form->SetVisible(true);
}

bool TLumCustomDropDown::IsDropDownOpen() const
{
    return !GetComponentState().Contains(csDesigning) && FDropDownForm && FDropDownForm->GetVisible();
}

void TLumCustomDropDown::DoHideDropDown(bool Cancel)
{
    // Closing a drop-down that is not open does nothing, so no events fire.
    if (!IsDropDownOpen())
        return;
    if (OnBeforeDropUp)
        OnBeforeDropUp(this);
    const double S = FDPIScale > 0 ? FDPIScale : 1.0;
    // The size is kept in unscaled units for the next opening. For example, a width of 300 at
    // scale 1.5 is stored as 200 and comes back as 300.
    FUserDropDownWidth = int(RoundHalfEven(FDropDownForm->GetWidth() / S));
    FUserDropDownHeight = int(RoundHalfEven(FDropDownForm->GetHeight() / S));
    FDropDownForm->Hide();
    Application->CancelHint();
    // Cancelling puts back the text taken at opening.
    if (Cancel)
        RestoreOpeningText();
    if (OnDropUp)
        OnDropUp(this, Cancel);
    if (FButton)
        FButton->GetButton()->Invalidate();
}

void TLumCustomDropDown::RestoreOpeningText()
{
    // Unchanged text is left alone. Otherwise the old text returns and the modified flag is
    // cleared.
    if (GetEditText() == FOldText)
        return;
    SetRawText(FOldText);
    SetModifiedFlag(false);
}

void TLumCustomDropDown::DropDownHidden()
{
    FDroppedDown = false;
    // The window's own focus goes back to the edit; a window that closes as
    // the program gives the focus to another control of the edit's form
    // (which activates that form) leaves it to that control.
    const TCustomForm* Form = GetParentForm(this);
    const TWinControl* Asked = Form ? Form->GetActiveControl() : nullptr;
    if (Asked && Asked != this && !Form->GetActive())
        return;
    // Takes the focus only when the edit is a tab stop, can be focused, is not already focused and
    // is not being destroyed.
    if (GetTabStop() && CanFocus() && !Focused() && !GetComponentState().Contains(csDestroying))
        SetFocus();
}

void TLumCustomDropDown::AfterDropDown()
{
    // After opening, the focus goes to the chosen focus control when it can take it.
    if (FFocusControl && FFocusControl->GetTabStop() && FFocusControl->CanFocus() && !FFocusControl->Focused())
        FFocusControl->SetFocus();
    if (FDropDownForm)
        FDropDownForm->InitializeAndUpdate();
    if (OnAfterDropDown)
        OnAfterDropDown(this);
}

bool TLumCustomDropDown::DoMouseWheel(TShiftState Shift, int WheelDelta, TPoint MousePos)
{
    const bool Result = TCustomMaskEdit::DoMouseWheel(Shift, WheelDelta, MousePos);
    // While closed, only a turn over the edit's client area steps the value. A negative delta
    // steps down. The base result is returned either way.
    if (!FDroppedDown && !GetClientRect().Contains(ScreenToClient(MousePos)))
        return Result;
    if (WheelDelta < 0)
        DoWheelDown();
    else
        DoWheelUp();
    return Result;
}

// ---- the content ----

void TLumCustomDropDown::SetControl(TControl* Value)
{
    // Setting the same control again or the edit itself is ignored.
    if (Value == FControl || Value == this)
        return;
    if (FControl) {
        // The old content is detached and hidden, and no longer reports its destruction to the
        // edit.
        FControl->RemoveFreeNotification(this);
        FControl->SetAlign(alNone);
        FControl->SetVisible(false);
    }
    FControl = Value;
    if (!Value)
        return;
    Value->FreeNotification(this);
    const double S = FDPIScale > 0 ? FDPIScale : 1.0;
    // Stored in unscaled units. For example, a width of 150 at scale 1.5 is stored as 100.
    FOrigCtrlW = ScaledWindow(1 / S, Value->GetWidth());
    FOrigCtrlH = ScaledWindow(1 / S, Value->GetHeight());
    // A narrow content takes about the edit's width.
    if (FDropDownWidth == 0 && FOrigCtrlW < GetWidth())
        FOrigCtrlW = ScaledWindow(1 / S, GetWidth() - GetSystemMetrics(SM_CXVSCROLL));
    if (!GetComponentState().Contains(csDesigning))
        Value->SetVisible(false);
}

void TLumControlDropDown::Loaded()
{
    TLumDropDown::Loaded();
    // After loading, the content is placed into the window if that window already exists.
    if (!GetComponentState().Contains(csDesigning))
        PlaceDropDownControl();
}

/*
 * Provides a mask edit with an attached push button, a variant of it that shows and picks a unit,
 * and two speed buttons with their own painting. TLumSpeedButton paints its face in one of four
 * styles: its owner TVovEditButton's colours, the visual theme, a flat edge, or a classic frame.
 * It then draws the glyph and caption on top. TVovEditButton is a windowed control that the speed
 * button always fills; a left press followed by a release becomes Click, and focus then moves to
 * the focus control or to the button itself. TVovEditBtn places a TVovEditButton at one side and
 * narrows the edit's text rectangle around it; a button click or F4 fires OnClickBtn.
 * TVovUnitEditBtn draws a unit beside the text, and a popup menu chooses the unit by sending
 * WM_COMMAND with the unit's index plus one back to the edit.
 */
#include "grid/edit/VovEdit.h"

#include <algorithm>

#include "platform/gdi/DrawText.h"
#include "platform/gdi/Frames.h"
#include "platform/gdi/Theme.h"
#include "platform/vcl/Menus.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

// ---- TLumSpeedButton ----

QT_PUBLISHED(TLumSpeedButton, QT_PROP(IsWinXP))

TLumSpeedButton::TLumSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner) { }

TVovEditButton* TLumSpeedButton::ButtonOwner() const
{
    // Asks the owner, not the parent; the result is nullptr when the owner is no TVovEditButton,
    // and Paint then uses one of the other three styles.
    return dynamic_cast<TVovEditButton*>(const_cast<TLumSpeedButton*>(this)->GetOwner());
}

void TLumSpeedButton::SetIsWinXP(bool v)
{
    FIsWinXP = v;
    Invalidate();
}

void TLumSpeedButton::MouseEnter()
{
    // FHot selects the hot colour or themed state 2 in Paint, so the button must repaint.
    FHot = true;
    Invalidate();
    TSpeedButton::MouseEnter();
}

void TLumSpeedButton::MouseLeave()
{
    FHot = false;
    Invalidate();
    TSpeedButton::MouseLeave();
}

void TLumSpeedButton::Paint()
{
    TCanvas* canvas = GetCanvas();
    HDC dc = canvas->GetHandle();
    TRect r { 0, 0, GetWidth(), GetHeight() };
    const TButtonState state = GetState();
    // bsExclusive counts as pressed, so a button that stays down keeps its pressed face.
    const bool pressed = state == bsDown || state == bsExclusive;
    TVovEditButton* owner = ButtonOwner();
    HTHEME theme = nullptr;
    // Owner colours win over the theme, and they make the button flat.
    if (owner && owner->GetButtonColor() != clNone) {
        if (!GetFlat())
            SetFlat(true);
        // Down beats hot: a pressed button under the mouse takes ButtonColorDown, and a hot or
        // down colour of clNone falls back to ButtonColor.
        const TColor fill = pressed ? owner->GetButtonColorDown() : FHot ? owner->GetButtonColorHot() : owner->GetButtonColor();
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->GetBrush()->SetColor(fill == clNone ? owner->GetButtonColor() : fill);
        canvas->FillRect(r);
    } else if (FIsWinXP && IsThemeActive() && GetParent() && (theme = OpenThemeData(GetParent()->GetHandle(), u"button"))) {
        RECT rc = r;
        // The themed state ids are 3 for pressed, 2 for hot and 1 for normal.
        DrawThemeBackground(theme, dc, BP_PUSHBUTTON, pressed ? 3 : FHot ? 2 : 1, &rc, nullptr);
        CloseThemeData(theme);
    } else if (GetFlat()) {
        RECT rc = r;
        DrawEdge(dc, &rc, pressed ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
        // The caption rectangle shrinks to the area inside the one-pixel edge.
        r.Inflate(-1, -1);
    } else {
        RECT rc = r;
        // DFCS_ADJUSTRECT shrinks rc to the inside of the frame, and that becomes the caption
        // rectangle.
        DrawFrameControl(dc, &rc, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? DFCS_PUSHED : 0u));
        r = TRect(rc);
    }
    // The face moves with the press, not for a button that stays down.
    const int shift = state == bsDown ? 1 : 0;
    TBitmap* glyph = GetGlyph();
    if (glyph && !glyph->GetEmpty()) {
        // The transparency is set on a local copy, so the button's own glyph keeps its setting.
        TBitmap shown;
        shown.Assign(glyph);
        shown.SetTransparent(true);
        // Centres the glyph when it is smaller than the button; for example, a 16-wide glyph on a
        // 20-wide button gives x = 2. A glyph that is not smaller is placed at 0.
        const int x = glyph->GetWidth() < GetWidth() ? (GetWidth() - glyph->GetWidth()) / 2 : 0;
        const int y = glyph->GetHeight() < GetHeight() ? (GetHeight() - glyph->GetHeight()) / 2 : 0;
        canvas->Draw(x + shift, y + shift, &shown);
    }
    String caption = GetCaption();
    if (!caption.empty()) {
        canvas->GetFont()->Assign(GetFont());
        canvas->GetFont()->SetColor(clBlack);
        canvas->GetBrush()->SetStyle(bsClear);
        TRect tr = r;
        tr.Offset(shift, shift);
        canvas->TextRect(tr, caption, { tfSingleLine, tfVerticalCenter, tfCenter });
    }
}

// ---- TVovEditButton ----

QT_PUBLISHED(TVovEditButton, QT_PROP(FocusControl), QT_PROP(Flat), QT_PROP(Glyph),
    QT_PROP_T(NumGlyphs, u"TNumGlyphs"), QT_PROP(ButtonCaption), QT_PROP_T(ButtonColor, u"TColor"),
    QT_PROP_T(ButtonColorHot, u"TColor"), QT_PROP_T(ButtonColorDown, u"TColor"), QT_PROP_T(ButtonTextColor, u"TColor"),
    QT_PROP_T(ButtonTextColorHot, u"TColor"), QT_PROP_T(ButtonTextColorDown, u"TColor"),
    QT_PROP_T(ButtonBorderColor, u"TColor"))

TVovEditButton::TVovEditButton(TComponent* AOwner) : TWinControl(AOwner)
{
    m_controlStyle.Exclude(csAcceptsControls);
    m_controlStyle.Exclude(csSetCaption);
    m_controlStyle.Include(csOpaque);
    // The speed button is both owned and parented by this control, and the size handlers below
    // keep it covering the whole client area.
    FButton = new TLumSpeedButton(this);
    FButton->SetVisible(true);
    FButton->SetParent(this);
    FButton->OnMouseDown = [this](TObject*, TMouseButton Button, TShiftState, int, int) { ButtonMouseDown(Button); };
    FButton->OnMouseUp = [this](TObject*, TMouseButton Button, TShiftState, int, int) { ButtonMouseUp(Button); };
    // The SetBounds override also stretches the speed button to 20 by 25.
    SetBounds(0, 0, 20, 25);
}

void TVovEditButton::SetFocusControl(TWinControl* v)
{
    // Drops the old control's free notification before switching, so a stale registration cannot
    // clear the new pointer.
    if (FFocusControl)
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = v;
    // The owner is not registered, because it holds this button itself.
    if (v && v != GetOwner())
        v->FreeNotification(this);
}

void TVovEditButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TWinControl::Notification(AComponent, Operation);
    // Clears the pointer so that ButtonMouseUp does not touch a freed control.
    if (Operation == opRemove && AComponent == FFocusControl)
        FFocusControl = nullptr;
}

void TVovEditButton::FillWithButton()
{
    // While loading, sizes are still arriving; Loaded makes the one call at the end.
    if (FButton && !GetComponentState().Contains(csLoading))
        FButton->SetBounds(0, 0, GetWidth(), GetHeight());
}

void TVovEditButton::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TWinControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    FillWithButton();
}

void TVovEditButton::Loaded()
{
    TWinControl::Loaded();
    FillWithButton();
}

void TVovEditButton::Dispatch(TMessage& Message)
{
    // The base handles WM_SIZE first, so the new size is already in place.
    TWinControl::Dispatch(Message);
    if (Message.Msg == WM_SIZE)
        FillWithButton();
}

void TVovEditButton::ButtonMouseDown(TMouseButton Button)
{
    // Marks that a left press began on the button; a release only counts after one.
    if (Button == mbLeft)
        FPressed = true;
}

void TVovEditButton::ButtonMouseUp(TMouseButton Button)
{
    if (Button != mbLeft || !FPressed)
        return;
    // Cleared before the click handler runs, so only one click comes from each press.
    FPressed = false;
    if (OnClick)
        Click();
    // Focus goes to the focus control when it can take focus and does not hold it yet. In every
    // other case, including when it already has focus, the button itself is tried.
    if (FFocusControl && FFocusControl->GetTabStop() && FFocusControl->CanFocus() && !FFocusControl->Focused())
        FFocusControl->SetFocus();
    else if (GetTabStop() && !Focused() && CanFocus())
        SetFocus();
}

// ---- TVovEditBtn ----

QT_PUBLISHED(TVovEditBtn, QT_PROP(EditorEnabled), QT_PROP(RightAlign), QT_PROP(ButtonAlign), QT_PROP(ButtonWidth),
    QT_PROP(Glyph), QT_PROP(ButtonCaption), QT_EVENT(OnClickBtn))

TVovEditBtn::TVovEditBtn(TComponent* AOwner) : TCustomMaskEdit(AOwner)
{
    m_controlStyle.Exclude(csSetCaption);
    FButton = new TVovEditButton(this);
    FButton->SetBounds(0, 0, 18, 18);
    FButton->SetVisible(true);
    FButton->SetParent(this);
    // The edit is its own button's focus control, so a click sends focus back to the text.
    FButton->SetFocusControl(this);
    FButton->OnClick = [this](TObject* Sender) { ClickButton(Sender); };
    SetText(u"0");
}

TVovEditBtn::~TVovEditBtn()
{
    // The button goes first, and the edit no longer reaches for it.
    TVovEditButton* button = FButton;
    FButton = nullptr;
    delete button;
}

void TVovEditBtn::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomMaskEdit::Notification(AComponent, Operation);
    // Once the button is gone, the accessors below return 0, nullptr or an empty string.
    if (Operation == opRemove && AComponent == FButton)
        FButton = nullptr;
}

void TVovEditBtn::SetRightAlign(bool v)
{
    if (v == FRightAlign)
        return;
    FRightAlign = v;
    // ES_RIGHT only applies when the window is created, so the window is rebuilt and CreateParams
    // sets it.
    if (HandleAllocated())
        RecreateWnd();
}

void TVovEditBtn::SetButtonAlign(TButtonAlign v)
{
    FButtonAlign = v;
    PlaceButton();
}

int TVovEditBtn::GetButtonWidth() const { return FButton ? FButton->GetWidth() : 0; }

void TVovEditBtn::SetButtonWidth(int v)
{
    if (!FButton)
        return;
    FButton->SetWidth(v);
    PlaceButton();
}

void TVovEditBtn::SetIsWinXP(bool v)
{
    FIsWinXP = v;
    if (FButton)
        FButton->GetButton()->SetIsWinXP(v);
}

TBitmap* TVovEditBtn::GetGlyph() const { return FButton ? FButton->GetGlyph() : nullptr; }

void TVovEditBtn::SetGlyph(TBitmap* v)
{
    if (FButton)
        FButton->SetGlyph(v);
}

String TVovEditBtn::GetButtonCaption() { return FButton ? FButton->GetButtonCaption() : String(); }

void TVovEditBtn::SetButtonCaption(const String& v)
{
    if (FButton)
        FButton->SetButtonCaption(v);
}

void TVovEditBtn::ClickButton(TObject* Sender)
{
    if (OnClickBtn)
        OnClickBtn(Sender);
}

bool TVovEditBtn::Validate(const String& Value, int& Pos) { return TCustomMaskEdit::Validate(Value, Pos); }

// Validates only masked, modified text, starting the position at 0.
void TVovEditBtn::ValidateEdit()
{
    if (IsMasked() && GetModified()) {
        int pos = 0;
        Validate(GetEditText(), pos);
    }
}

void TVovEditBtn::CreateParams(TCreateParams& Params)
{
    TCustomMaskEdit::CreateParams(Params);
    // Both alignment bits are cleared so that FRightAlign alone decides. ES_MULTILINE is needed
    // because edit controls process EM_SETRECTNP only when multiline, and WS_CLIPCHILDREN keeps
    // the edit from painting over the button.
    Params.Style &= ~DWORD(ES_RIGHT | ES_CENTER);
    Params.Style |= ES_MULTILINE | WS_CLIPCHILDREN;
    if (FRightAlign)
        Params.Style |= ES_RIGHT;
}

void TVovEditBtn::CreateWnd()
{
    TCustomMaskEdit::CreateWnd();
    // Placement waits for the window, because SetEditRect needs a handle.
    PlaceButton();
}

int TVovEditBtn::GetMinHeight()
{
    HDC dc = GetDC(nullptr);
    TEXTMETRICW sys {}, own {};
    // The screen DC still has its default font here; the control's font is selected next and
    // restored afterwards.
    GetTextMetrics(dc, &sys);
    HGDIOBJ saved = SelectObject(dc, GetFont()->GetHandle());
    GetTextMetrics(dc, &own);
    SelectObject(dc, saved);
    ReleaseDC(nullptr, dc);
    // For example, a system height of 16 and a font height of 13 give 13 + 13 / 4 = 16.
    return own.tmHeight + std::min(sys.tmHeight, own.tmHeight) / 4;
}

void TVovEditBtn::PlaceButton()
{
    if (!FButton)
        return;
    const int bw = FButton->GetWidth();
    if (GetCtl3D()) {
        // With a 3D border the inset is 5, without one it is 1. For example, width 100 with button
        // width 18 puts the button at x = 77 and makes it height − 5 tall.
        const int e = GetBorderStyle() == bsNone ? 1 : 5;
        FButton->SetBounds(FButtonAlign == btnRight ? GetWidth() - bw - e : e, 0, bw, GetHeight() - e);
    } else {
        FButton->SetBounds(FButtonAlign == btnRight ? GetWidth() - bw : 0, 1, bw, GetHeight() - 3);
    }
    SetEditRect();
}

void TVovEditBtn::SetEditRect()
{
    if (!HandleAllocated() || !FButton)
        return;
    // The margin is 3 without a border and 1 with one; the rectangle's bottom runs one pixel past
    // the client area.
    const int m = GetBorderStyle() == bsNone ? 3 : 1;
    const int bw = FButton->GetWidth(), cw = GetClientWidth();
    RECT loc { m, m, 0, GetClientHeight() + 1 };
    if (FButtonAlign == btnRight) {
        // Leaves room for the button, the unit and a gap. For example, cw 120, bw 18 and FUnitSize
        // 0 give right = 97; FUnitSize 20 gives 120 − 43 − 3 = 74.
        loc.Right = cw - (bw + FUnitSize + 5) - (FUnitSize ? 3 : 0);
    } else {
        loc.Left = bw + m;
        loc.Right = cw - FUnitSize - (FUnitSize ? 6 : 3);
    }
    // The NP form sets the rectangle without repainting.
    Perform(EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&loc));
}

void TVovEditBtn::KeyDown(WORD& Key, TShiftState Shift)
{
    TCustomMaskEdit::KeyDown(Key, Shift);
    // GetKeyState returns a negative value while a key is down, so both Alt keys must be up for F4
    // to act as a button click.
    if (Key == VK_F4 && !Shift.Contains(ssCtrl) && !Shift.Contains(ssAlt) && GetKeyState(VK_LMENU) >= 0
        && GetKeyState(VK_RMENU) >= 0)
        ClickButton(this);
}

void TVovEditBtn::DoEnter()
{
    TCustomMaskEdit::DoEnter();
    // A click places the caret where it lands.
    if (GetAutoSelect() && !(GetKeyState(VK_LBUTTON) & 0x8000))
        SelectAll();
}

void TVovEditBtn::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_CHAR:
        // Returning here skips the base handler, so no typed character reaches the text.
        if (!FEditorEnabled)
            return;
        break;
    case WM_CUT:
    case WM_PASTE:
        if (!FEditorEnabled || GetReadOnly())
            return;
        break;
    case WM_SIZE: {
        // The base handles the resize first; then the minimum height is enforced, and the button
        // is placed for the final height.
        TCustomMaskEdit::Dispatch(Message);
        const int least = GetMinHeight();
        if (GetHeight() < least)
            SetHeight(least);
        PlaceButton();
        return;
    }
    default:
        break;
    }
    TCustomMaskEdit::Dispatch(Message);
}

// ---- TVovUnitEditBtn ----

QT_PUBLISHED(TVovUnitEditBtn, QT_PROP(Units), QT_PROP(UnitID), QT_PROP(UnitSpace), QT_EVENT(OnUnitChanged))

TVovUnitEditBtn::TVovUnitEditBtn(TComponent* AOwner) : TVovEditBtn(AOwner), FUnits(std::make_unique<TStringList>())
{
    // FUnitSize is the space the edit rectangle reserves for the unit; it starts equal to
    // FUnitSpace.
    FUnitSize = FUnitSpace;
    SetRightAlign(true);
}

void TVovUnitEditBtn::SetUnits(TStrings* v)
{
    // A null list is ignored; otherwise the items are copied into the control's own list.
    if (v)
        FUnits->Assign(v);
}

void TVovUnitEditBtn::SetUnitID(const String& v)
{
    FUnitID = v;
    Invalidate();
}

void TVovUnitEditBtn::SetUnitSpace(int v)
{
    FUnitSpace = v;
    // Both fields are kept equal: SetEditRect reads FUnitSize, and PaintWindow reads FUnitSpace.
    FUnitSize = v;
    SetEditRect();
    Invalidate();
}

String TVovUnitEditBtn::GetTextAndUnit() { return GetText() + FUnitID; }

void TVovUnitEditBtn::SetTextAndUnit(const String& v)
{
    // The longest unit wins, so "12kg" is 12 kg even when "g" is listed too.
    int best = -1;
    for (int i = 0; i < FUnits->GetCount(); ++i) {
        const String& u = FUnits->GetStrings(i);
        // Skips empty units and any unit that is not a suffix of v.
        if (u.empty() || u.size() > v.size() || v.compare(v.size() - u.size(), u.size(), u) != 0)
            continue;
        // The comparison is strict, so among units of equal length the first one listed stays.
        if (best < 0 || u.size() > FUnits->GetStrings(best).size())
            best = i;
    }
    // With no matching unit, the text and the unit are left as they were.
    if (best < 0)
        return;
    const String unit = FUnits->GetStrings(best);
    SetText(v.substr(0, v.size() - unit.size()));
    SetUnitID(unit);
}

void TVovUnitEditBtn::ClickButton(TObject*)
{
    // OnClickBtn fires with the edit as sender before the menu opens.
    TVovEditBtn::ClickButton(this);
    // Items carry their number; the choice arrives as WM_COMMAND with it.
    auto menu = std::make_unique<TPopupMenu>(nullptr);
    for (int i = 0; i < FUnits->GetCount(); ++i) {
        auto* item = new TMenuItem(menu.get());
        item->SetCaption(FUnits->GetStrings(i));
        // Ids start at 1, and Dispatch maps them back with n − 1.
        const WPARAM id = WPARAM(i + 1);
        item->OnClick = [this, id](TObject*) {
            if (HandleAllocated())
                SendMessage(GetHandle(), WM_COMMAND, id, 0);
        };
        menu->GetItems()->Add(item);
    }
    menu->SetPopupComponent(this);
    // The menu opens 15 pixels left of the client's right edge, at its bottom.
    const TPoint at = ClientToScreen({ GetClientWidth() - 15, GetClientHeight() });
    menu->Popup(at.X, at.Y);
}

void TVovUnitEditBtn::Dispatch(TMessage& Message)
{
    // EN_CHANGE notifications and out-of-range ids fall through to the edit's normal handling.
    if (Message.Msg == WM_COMMAND && HIWORD(Message.WParam) != EN_CHANGE) {
        const int n = LOWORD(Message.WParam);
        if (n >= 1 && n <= FUnits->GetCount()) {
            const String previous = FUnitID;
            SetUnitID(FUnits->GetStrings(n - 1));
            // OnUnitChanged fires only when the unit actually differs from the previous one.
            if (FUnitID != previous && OnUnitChanged)
                OnUnitChanged(this, FUnitID);
            return;
        }
    }
    TVovEditBtn::Dispatch(Message);
}

void TVovUnitEditBtn::PaintWindow(HDC DC)
{
    TVovEditBtn::PaintWindow(DC);
    const int cw = GetClientWidth(), bw = GetButtonWidth();
    // The unit box is FUnitSpace wide and ends 3 pixels left of the button. For example, cw 120,
    // bw 18 and space 20 give 79 to 99.
    RECT r { cw - bw - 3 - FUnitSpace, 2, cw - bw - 3, GetClientHeight() };
    HGDIOBJ savedFont = SelectObject(DC, GetFont()->GetHandle());
    const int savedMode = SetBkMode(DC, TRANSPARENT);
    const COLORREF savedColor = SetTextColor(DC, ColorToRGB(GetFont()->GetColor()));
    DrawText(DC, FUnitID.c_str(), int(FUnitID.size()), &r, DT_EDITCONTROL);
    // The DC's colour, mode and font are restored in reverse order.
    SetTextColor(DC, savedColor);
    SetBkMode(DC, savedMode);
    SelectObject(DC, savedFont);
}

// ---- TVovSpeedButton ----

QT_PUBLISHED(TVovSpeedButton, QT_PROP(Picture), QT_PROP(Images), QT_PROP(ImageIndex))

TVovSpeedButton::TVovSpeedButton(TComponent* AOwner) : TSpeedButton(AOwner), FPicture(std::make_unique<TPicture>()) { }

TVovSpeedButton::~TVovSpeedButton() = default;

void TVovSpeedButton::SetPicture(TPicture* v)
{
    FPicture->Assign(v);
    Invalidate();
}

void TVovSpeedButton::SetImages(TCustomImageList* v)
{
    // Same free-notification pattern as SetFocusControl, so a freed image list is dropped.
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = v;
    if (v)
        v->FreeNotification(this);
}

void TVovSpeedButton::SetImageIndex(int v)
{
    // An unchanged index does not repaint.
    if (v == FImageIndex)
        return;
    FImageIndex = v;
    Invalidate();
}

void TVovSpeedButton::Notification(TComponent* AComponent, TOperation Operation)
{
    TSpeedButton::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FImages)
        FImages = nullptr;
}

void TVovSpeedButton::Paint()
{
    TSpeedButton::Paint();
    TCanvas* canvas = GetCanvas();
    // The index is checked against the list's count; the image is centred over the standard face.
    if (FImages && FImageIndex >= 0 && FImageIndex < FImages->GetCount())
        FImages->Draw(canvas, (GetWidth() - FImages->GetWidth()) / 2, (GetHeight() - FImages->GetHeight()) / 2, FImageIndex);
    // The picture is drawn after the image, so it lies on top of it.
    if (TGraphic* g = FPicture->GetGraphic(); g && !g->GetEmpty())
        canvas->Draw((GetWidth() - g->GetWidth()) / 2, (GetHeight() - g->GetHeight()) / 2, g);
}

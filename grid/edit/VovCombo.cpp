/*
 * Implements a combo box that can paint its own drop-down button and window frame, using flat,
 * coloured, focus-coloured or themed-disabled styles. It also swaps its colour while focused and
 * keeps an optional caption label beside it on the same parent. Property setters store a value and
 * then invalidate, redraw the frame or move the label. Dispatch catches focus, enable, font,
 * visibility, command and non-client paint messages and sends them on to DrawBorders,
 * FocusGained/FocusLost and UpdateLabel. Paint uses the base painting unless NeedsOwnPaint finds a
 * custom look; in that case it draws the button first and clips it out so the base field paints
 * around it. FFrameDrawn links DrawBorders to WM_NCPAINT, so a custom frame that is no longer
 * wanted is replaced by the sunken client edge.
 */
#include "grid/edit/VovCombo.h"

#include <algorithm>

#include "platform/gdi/Frames.h"
#include "platform/gdi/Theme.h"
#include "platform/rtl/FileUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

using namespace VovCombo;

namespace {

// The frame of a disabled themed combo without its own disabled border.
constexpr TColor DisabledThemedBorder = TColor(0xB99D7F); // RGB(127, 157, 185)

// Outlines R one pixel wide in Color on DC. The brush lives only for this call and is deleted
// before returning.
void FrameWith(HDC DC, const TRect& R, TColor Color)
{
    HBRUSH brush = CreateSolidBrush(ColorToRGB(Color));
    RECT r = R;
    FrameRect(DC, &r, brush);
    DeleteObject(brush);
}

} // namespace

QT_PUBLISHED(TVovComboBox)

// Published here so the grid's combos, which derive from the custom class, stream them too.
QT_PUBLISHED(TVovCustomCombo, QT_PROP(AutoFocus), QT_PROP_T(BorderColor, u"TColor"),
    QT_PROP_T(FocusBorderColor, u"TColor"), QT_PROP(FocusBorder), QT_PROP(DisabledBorder), QT_PROP(ButtonWidth),
    QT_PROP(Flat), QT_PROP_T(FlatLineColor, u"TColor"), QT_PROP(FlatParentColor), QT_PROP(Etched),
    QT_PROP_T(FocusColor, u"TColor"), QT_PROP(FocusLabel), QT_PROP_T(Color, u"TColor"), QT_PROP(DropWidth),
    QT_PROP(LabelCaption), QT_PROP(LabelPosition), QT_PROP(LabelMargin), QT_PROP(LabelTransparent),
    QT_PROP(LabelAlwaysEnabled), QT_PROP(LabelFont), QT_EVENT(OnDropUp))

TVovCustomCombo::TVovCustomCombo(TComponent* AOwner)
    : TCustomComboBox(AOwner), FLabelFont(std::make_unique<TFont>())
{
    // The default button width is the system vertical scrollbar width plus two. A metric of 17
    // gives 19, which lies inside the 14..32 range SetButtonWidth accepts.
    FButtonWidth = GetSystemMetrics(SM_CXVSCROLL) + 2;
    // Theming is possible only when the common-controls library's major version (the high 16 bits
    // of its file version) is above 5. ThemesActive also requires the system theme to be switched
    // on.
    FIsThemed = (GetFileVersion(u"COMCTL32.DLL") >> 16) > 5;
    FLabelFont->SetHeight(-11);
    // Edits to the stored label font reach the label through LabelFontChanged. The destructor
    // clears this handler before the combo goes away.
    FLabelFont->OnChange = [this](TObject* Sender) { LabelFontChanged(Sender); };
}

TVovCustomCombo::~TVovCustomCombo()
{
    // The font handler is detached first, so a late change cannot call into a combo being
    // destroyed. FLabel is cleared before the delete, so any notification raised while the label
    // is destroyed finds no pointer to it.
    FLabelFont->OnChange = nullptr;
    TLabel* label = FLabel;
    FLabel = nullptr;
    delete label;
}

void TVovCustomCombo::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomComboBox::Notification(AComponent, Operation);
    // When the label is destroyed from elsewhere, the pointer is dropped so UpdateLabel, the focus
    // code and the destructor skip it.
    if (Operation == opRemove && AComponent == FLabel)
        FLabel = nullptr;
}

bool TVovCustomCombo::ThemesActive() const { return FIsThemed && IsThemeActive(); }

// True from the flag CM_ENTER sets, or else from the live focus of the window or of its inner edit
// control. The handle check keeps Focused from being asked of a control with no window, and
// const_cast is needed because those queries are non-const.
bool TVovCustomCombo::HasFocus() const
{
    if (FHasFocus)
        return true;
    TVovCustomCombo* self = const_cast<TVovCustomCombo*>(this);
    return self->HandleAllocated() && (self->Focused() || (GetEditControl() && GetEditControl()->Focused()));
}

// A negative GetAsyncKeyState value means the high bit is set, so the button is held down right
// now. The button is then drawn in its pressed state.
bool TVovCustomCombo::MouseButtonDown() const { return GetAsyncKeyState(VK_LBUTTON) < 0 || GetAsyncKeyState(VK_RBUTTON) < 0; }

// ---- properties ----

void TVovCustomCombo::SetButtonWidth(int v)
{
    // A width outside 14..32 pixels is ignored without notice, and so is an unchanged width, so
    // neither causes a repaint. For example, 40 leaves the width as it was.
    if (v < 14 || v > 32 || v == FButtonWidth)
        return;
    FButtonWidth = v;
    Invalidate();
}

void TVovCustomCombo::SetBorderColor(TColor v)
{
    FBorderColor = v;
    RepaintWithFrame();
}

// Invalidate alone repaints only the client area. RDW_FRAME also sends WM_NCPAINT, which is where
// the custom borders are drawn.
void TVovCustomCombo::RepaintWithFrame()
{
    if (HandleAllocated())
        RedrawWindow(GetHandle(), nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE);
}

void TVovCustomCombo::SetFlat(bool v)
{
    if (v == FFlat)
        return;
    FFlat = v;
    // A flat combo drops the 3-D edge. With FlatParentColor it takes the parent's brush colour;
    // otherwise it returns to the colour SetColor recorded during loading, so turning Flat off
    // restores the streamed colour.
    SetCtl3D(!v);
    if (FFlat && FFlatParentColor && GetParent())
        TControl::SetColor(GetParent()->GetBrush()->GetColor());
    else
        TControl::SetColor(FLoadedColor);
    Invalidate();
}

void TVovCustomCombo::SetFlatLineColor(TColor v)
{
    FFlatLineColor = v;
    Invalidate();
}

void TVovCustomCombo::SetFlatParentColor(bool v)
{
    FFlatParentColor = v;
    Invalidate();
}

void TVovCustomCombo::SetEtched(bool v)
{
    FEtched = v;
    Invalidate();
}

void TVovCustomCombo::SetColor(TColor v)
{
    // Only colours set while streaming are remembered in FLoadedColor. SetFlat and Loaded fall
    // back to that value.
    if (GetComponentState().Contains(csLoading))
        FLoadedColor = v;
    TControl::SetColor(v);
}

void TVovCustomCombo::SetDropWidth(int v)
{
    // A width of zero or less is stored but not applied, so the list keeps the width it had.
    // Loaded applies a positive value again after streaming.
    FDropWidth = v;
    if (v > 0)
        SetDroppedWidth(v);
}

void TVovCustomCombo::SetEnabled(bool v)
{
    // The change is measured before the base call, because afterwards GetEnabled already returns
    // v. The label is not touched while loading, when Loaded syncs it later, or at design time.
    const bool changed = v != GetEnabled();
    TCustomComboBox::SetEnabled(v);
    if (!changed || GetComponentState().Contains(csLoading) || GetComponentState().Contains(csDesigning))
        return;
    if (FLabel && !FLabelAlwaysEnabled)
        FLabel->SetEnabled(v);
    UpdateLabel();
}

void TVovCustomCombo::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Every move or resize of the combo moves the label along with it.
    TCustomComboBox::SetBounds(ALeft, ATop, AWidth, AHeight);
    UpdateLabel();
}

void TVovCustomCombo::SelectItem(const String& AString)
{
    // IndexOf looks for an exact match. An unknown string leaves the current selection unchanged
    // rather than clearing it.
    const int i = GetItems()->IndexOf(AString);
    if (i >= 0)
        SetItemIndex(i);
}

// ---- caption label ----

String TVovCustomCombo::GetLabelCaption() const { return FLabel ? FLabel->GetCaption() : String(); }

// The label is owned by the combo, shares its parent and names the combo as its focus control. It
// is created only from SetLabelCaption, so a combo without a caption has no label at all.
void TVovCustomCombo::CreateLabel()
{
    FLabel = new TLabel(this);
    FLabel->SetParent(GetParent());
    FLabel->SetFocusControl(this);
    FLabel->GetFont()->Assign(FLabelFont.get());
    FLabel->SetParentFont(GetParentFont());
}

void TVovCustomCombo::SetLabelCaption(const String& v)
{
    if (!FLabel)
        CreateLabel();
    FLabel->SetCaption(v);
    UpdateLabel();
}

void TVovCustomCombo::SetLabelPosition(TLabelPosition v)
{
    FLabelPosition = v;
    UpdateLabel();
}

void TVovCustomCombo::SetLabelMargin(int v)
{
    FLabelMargin = v;
    UpdateLabel();
}

void TVovCustomCombo::SetLabelTransparent(bool v)
{
    FLabelTransparent = v;
    UpdateLabel();
}

void TVovCustomCombo::SetLabelAlwaysEnabled(bool v)
{
    FLabelAlwaysEnabled = v;
    // An always-enabled label stays enabled; otherwise it follows the combo's enabled state.
    if (FLabel)
        FLabel->SetEnabled(v || GetEnabled());
}

void TVovCustomCombo::LabelFontChanged(TObject*)
{
    // While ParentFont is set, the label keeps the combo's font and ignores LabelFont. At design
    // time, editing LabelFont outside loading turns ParentFont off, so the edit is not overridden.
    if (FLabel && !GetParentFont())
        FLabel->GetFont()->Assign(FLabelFont.get());
    UpdateLabel();
    if (GetComponentState().Contains(csDesigning) && !GetComponentState().Contains(csLoading))
        SetParentFont(false);
}

// Measures the caption in the label's font on a 1x1 scratch bitmap. tfCalcRect makes TextRect
// adjust r to the text's extent instead of drawing, starting from a 1000x255 box. tfHidePrefix
// keeps an ampersand from being counted. FLabel must not be null here.
int TVovCustomCombo::LabelTextWidth()
{
    TBitmap measure;
    measure.SetSize(1, 1);
    measure.GetCanvas()->GetFont()->Assign(FLabel->GetFont());
    TRect r(0, 0, 1000, 255);
    String caption = FLabel->GetCaption();
    measure.GetCanvas()->TextRect(r, caption, { tfCalcRect, tfHidePrefix });
    return r.Width();
}

// Moves the label, without resizing it, to a place around the combo's bounds chosen by
// FLabelPosition. The left-side positions use the measured text width w so the text ends m pixels
// before the combo: L = 100, w = 40, m = 4 gives left 56. The centred positions use the label's
// own height or width: T = 20, H = 21, lh = 13 gives top 24. The label's visibility is made to
// match the combo's.
void TVovCustomCombo::UpdateLabel()
{
    if (!FLabel)
        return;
    FLabel->SetTransparent(FLabelTransparent);
    if (!GetParentFont())
        FLabel->GetFont()->Assign(FLabelFont.get());
    // The label is reparented first so it shares the coordinate space of the combo's Left and Top,
    // which the positions below are computed in.
    if (FLabel->GetParent() != GetParent())
        FLabel->SetParent(GetParent());
    const int w = LabelTextWidth();
    const int L = GetLeft(), T = GetTop(), W = GetWidth(), H = GetHeight(), m = FLabelMargin;
    const int lh = FLabel->GetHeight(), lw = FLabel->GetWidth();
    int top = T, left = L;
    switch (FLabelPosition) {
    case lpLeftTop: top = T; left = L - w - m; break;
    case lpLeftCenter: top = T + (H - lh) / 2; left = L - w - m; break;
    case lpLeftBottom: top = T + H - lh; left = L - w - m; break;
    case lpTopLeft: top = T - lh - m; left = L; break;
    case lpBottomLeft: top = T + H + m; left = L; break;
    case lpLeftTopLeft: top = T; left = L - m; break;
    case lpLeftCenterLeft: top = T + (H - lh) / 2; left = L - m; break;
    case lpLeftBottomLeft: top = T + H - lh; left = L - m; break;
    case lpTopCenter: top = T - lh - m; left = L + (W - lw) / 2; break;
    case lpBottomCenter: top = T + H + m; left = L + (W - lw) / 2; break;
    case lpRightTop: top = T; left = L + W + m; break;
    case lpRightCenter: top = T + (H - lh) / 2; left = L + W + m; break;
    case lpRighBottom: top = T + H - lh; left = L + W + m; break;
    }
    FLabel->SetBounds(left, top, FLabel->GetWidth(), FLabel->GetHeight());
    FLabel->SetVisible(GetVisible());
}

// ---- focus, mouse and messages ----

void TVovCustomCombo::FocusGained()
{
    // This is skipped when no focus colour is set or the colour already matches. WM_SETFOCUS and
    // CM_ENTER both call this method, so without the check the second call would overwrite
    // FNormalColor with the focus colour.
    if (FFocusColor != clNone && GetColor() != FFocusColor) {
        // What leaving restores: the colour it had (its loaded colour when
        // it was streamed in and not changed since).
        FNormalColor = GetColor();
        TControl::SetColor(FFocusColor);
    }
    // Bold is added to the label's style set here, and FocusLost removes it again.
    if (FFocusLabel && FLabel)
        FLabel->GetFont()->SetStyle(FLabel->GetFont()->GetStyle() + fsBold);
}

void TVovCustomCombo::FocusLost()
{
    // The colour is restored only when one was captured; clNone means there is nothing to restore.
    if (FFocusColor != clNone && FNormalColor != clNone)
        TControl::SetColor(FNormalColor);
    if (FFocusLabel && FLabel)
        FLabel->GetFont()->SetStyle(FLabel->GetFont()->GetStyle() - fsBold);
}

void TVovCustomCombo::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomComboBox::MouseMove(Shift, X, Y);
    // The hover zone runs from the button's left edge (client width minus button width) to the
    // window's right edge. With a client width of 120 and a button of 19, X runs from 102 up to
    // the full width. The control repaints only when the hover state flips.
    const bool hover = X > GetClientWidth() - FButtonWidth && X < GetWidth();
    if (hover != FButtonHover) {
        FButtonHover = hover;
        Invalidate();
    }
}

void TVovCustomCombo::MouseEnter()
{
    TCustomComboBox::MouseEnter();
    // A disabled combo never records the mouse as inside, so its flat borders stay unlit.
    if (GetEnabled())
        FMouseInControl = true;
    DrawBorders();
    // AutoFocus takes focus on hover only when the form is the active window, or when there is no
    // form. Hovering over a background window therefore does not take focus.
    if (FAutoFocus && !GetComponentState().Contains(csDesigning) && CanFocus()) {
        TCustomForm* form = GetParentForm(this);
        if (!form || (form->HandleAllocated() && GetActiveWindow() == form->GetHandle()))
            SetFocus();
    }
    if (FIsWinXP)
        Invalidate();
}

void TVovCustomCombo::MouseLeave()
{
    TCustomComboBox::MouseLeave();
    FMouseInControl = false;
    FButtonHover = false;
    DrawBorders();
    if (FIsWinXP)
        Invalidate();
}

void TVovCustomCombo::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    // The base handler runs first and the flag is set before drawing, so HasFocus already reports
    // focus while DrawBorders runs. Focus is not painted at design time.
    case CM_ENTER:
        TCustomComboBox::Dispatch(Message);
        if (!GetComponentState().Contains(csDesigning)) {
            FHasFocus = true;
            DrawBorders();
            FocusGained();
        }
        return;
    case CM_EXIT:
        TCustomComboBox::Dispatch(Message);
        if (!GetComponentState().Contains(csDesigning)) {
            FHasFocus = false;
            DrawBorders();
            FocusLost();
            // A focus frame drawn over the window's edge must go as well.
            if (FFocusBorderColor != clNone || FFocusBorder)
                RepaintWithFrame();
        }
        return;
    // FocusGained may already have run from CM_ENTER; its colour check keeps the saved normal
    // colour intact.
    case WM_SETFOCUS:
        if (FFocusBorderColor != clNone)
            RepaintWithFrame();
        FocusGained();
        TCustomComboBox::Dispatch(Message);
        return;
    case WM_KILLFOCUS: {
        TCustomComboBox::Dispatch(Message);
        // The focus moving into the combo's own edit does not leave it.
        HWND to = reinterpret_cast<HWND>(Message.WParam);
        // WParam holds the window that receives focus. When that window is the combo itself or one
        // of its children, such as the edit, the colour and frame are kept.
        if (to && (to == GetHandle() || IsChild(GetHandle(), to)))
            return;
        FocusLost();
        RepaintWithFrame();
        return;
    }
    case CN_COMMAND: {
        // The notification code is read before the base handler runs. On drop-down and close-up
        // only the button strip (client width minus FButtonWidth, up to the right edge) is
        // invalidated, without erasing, so its pressed look updates. OnDropUp fires only after
        // close-up.
        const WORD code = HIWORD(Message.WParam);
        TCustomComboBox::Dispatch(Message);
        if (code == CBN_DROPDOWN || code == CBN_CLOSEUP) {
            if (HandleAllocated()) {
                TRect r = GetClientRect();
                r.Left = r.Right - FButtonWidth;
                RECT rc = r;
                InvalidateRect(GetHandle(), &rc, FALSE);
            }
            if (code == CBN_CLOSEUP && OnDropUp)
                OnDropUp(this);
        }
        return;
    }
    case CM_ENABLEDCHANGED:
        // Only flat combos that have a window and are not loading swap colours. FOldParentColor
        // and FOldColor hold what enabling restores.
        if (FFlat && HandleAllocated() && !GetComponentState().Contains(csLoading)) {
            // A disabled flat combo takes its parent's colour until enabled again.
            if (!GetEnabled()) {
                FOldParentColor = GetParentColor();
                FOldColor = GetColor();
                SetParentColor(true);
            } else {
                SetParentColor(FOldParentColor);
                if (FOldColor != clNone)
                    TControl::SetColor(FOldColor);
            }
        }
        TCustomComboBox::Dispatch(Message);
        return;
    case CM_VISIBLECHANGED:
        TCustomComboBox::Dispatch(Message);
        if (FLabel)
            FLabel->SetVisible(GetVisible());
        return;
    case CM_FONTCHANGED:
        TCustomComboBox::Dispatch(Message);
        // At design time, a combo that follows its parent's font copies that font into LabelFont
        // and the label, so the published LabelFont matches what is shown.
        if (GetComponentState().Contains(csDesigning) && GetParentFont()) {
            FLabelFont->Assign(GetFont());
            if (FLabel)
                FLabel->GetFont()->Assign(GetFont());
        }
        return;
    case CM_PARENTFONTCHANGED:
        TCustomComboBox::Dispatch(Message);
        if (FLabel && GetParentFont()) {
            FLabel->GetFont()->Assign(GetFont());
            UpdateLabel();
        }
        return;
    case WM_NCPAINT: {
        TCustomComboBox::Dispatch(Message);
        // coloured is true when any custom frame applies. If none applies but one was drawn
        // before, DrawClientEdge paints the sunken edge over it, and clearing FFrameDrawn makes
        // this happen only once.
        const bool coloured = FFlat || (!GetEnabled() && ThemesActive() && !FDisabledBorder)
            || (FFocusBorderColor != clNone && HasFocus()) || FBorderColor != clNone;
        if (FFlat || (!GetEnabled() && ThemesActive() && !FDisabledBorder))
            DrawBorders();
        if ((FFocusBorderColor != clNone && HasFocus()) || FBorderColor != clNone)
            DrawBorders();
        if (!coloured && FFrameDrawn) {
            DrawClientEdge();
            FFrameDrawn = false;
        }
        return;
    }
    default:
        TCustomComboBox::Dispatch(Message);
    }
}

void TVovCustomCombo::Loaded()
{
    TCustomComboBox::Loaded();
    // Streamed values may arrive in any order, so the drop width, colour and label state are
    // applied again here, when all of them are known.
    if (FDropWidth > 0)
        SetDroppedWidth(FDropWidth);
    FOldColor = FLoadedColor;
    // The streamed colour is applied in every case except a non-flat combo with FlatParentColor
    // set.
    if (!(FFlatParentColor && !FFlat))
        TControl::SetColor(FLoadedColor);
    if (FLabel && !FLabelAlwaysEnabled)
        FLabel->SetEnabled(GetEnabled());
    if (FLabel && GetParentFont())
        FLabel->GetFont()->Assign(GetFont());
    UpdateLabel();
    // This captures the baseline colour that FocusLost restores after a focus colour.
    FNormalColor = GetColor();
}

// ---- painting ----

bool TVovCustomCombo::NeedsOwnPaint() const
{
    return FFlat || FButtonColor != clNone || FBorderColor != clNone || (FFocusBorderColor != clNone && HasFocus())
        || (!GetEnabled() && ThemesActive() && !FDisabledBorder);
}

void TVovCustomCombo::Paint()
{
    if ((FIsVista && FButtonColor == clNone) || !NeedsOwnPaint()) {
        TCustomComboBox::Paint();
        return;
    }
    TCanvas* canvas = GetCanvas();
    HDC dc = canvas->GetHandle();
    const bool leftToRight = !UseRightToLeftAlignment();
    // In every style except the simple one, the whole client area is first filled with the
    // control's colour.
    if (GetStyle() != csSimple) {
        canvas->GetBrush()->SetStyle(bsSolid);
        canvas->GetBrush()->SetColor(GetColor());
        canvas->FillRect(GetClientRect());
    }
    const int saved = SaveDC(dc);
    // The button's area is excluded from clipping after it is drawn, so the base paint below
    // cannot paint over it; SaveDC/RestoreDC undo that clip afterwards. In right-to-left layout no
    // custom button or border is drawn.
    if (GetStyle() != csSimple && leftToRight) {
        const TRect kept = DrawButton(dc);
        ExcludeClipRect(dc, kept.Left, kept.Top, kept.Right, kept.Bottom);
    }
    // The field, as the platform draws it, around the button.
    TCustomComboBox::Paint();
    RestoreDC(dc, saved);
    if (leftToRight)
        DrawBorders();
}

// Draws the drop-down button in one of three ways: a custom fill with an optional left border line
// and a triangle arrow when ButtonColor is set, the themed drop-down part when themes are active,
// or a classic frame control otherwise. The returned rectangle, which the caller clips out, spans
// from 4 pixels left of the button strip to 2 pixels past the client width, at full client height.
TRect TVovCustomCombo::DrawButton(HDC DC)
{
    const int cw = GetClientWidth(), ch = GetClientHeight();
    TRect r(0, 0, GetWidth(), GetHeight());
    r.Left = cw - FButtonWidth + 2;
    r.Inflate(-1, -1);
    const bool down = MouseButtonDown();
    if (FButtonColor != clNone) {
        TColor fill = FButtonColor;
        // While hovered, the fill switches to the down or hot colour; either of these, if unset,
        // falls back to ButtonColor.
        if (FButtonHover)
            fill = down ? FButtonColorDown : FButtonColorHot;
        if (fill == clNone)
            fill = FButtonColor;
        const TRect face(r.Left - 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
        TCanvas* c = GetCanvas();
        c->GetPen()->SetColor(fill);
        c->GetBrush()->SetStyle(bsSolid);
        c->GetBrush()->SetColor(fill);
        c->Rectangle(face);
        if (FButtonBorderColor != clNone) {
            c->GetPen()->SetColor(FButtonBorderColor);
            c->MoveTo(face.Left, face.Top);
            c->LineTo(face.Left, face.Bottom);
        }
        TColor arrow = down && FButtonColorDown != clNone ? FButtonTextColorDown : FButtonTextColor;
        if (arrow == clNone)
            arrow = clBlack;
        c->GetPen()->SetColor(arrow);
        c->GetBrush()->SetColor(arrow);
        // The arrow is a triangle 6 pixels wide and 3 high, offset from the face's top-left
        // corner.
        c->Polygon({ { face.Left + 4, face.Top + 7 }, { face.Left + 10, face.Top + 7 }, { face.Left + 7, face.Top + 10 } });
    } else if (HTHEME theme = ThemesActive() ? OpenThemeData(GetHandle(), u"combobox") : nullptr) {
        // Hot is the default state. Disabled takes precedence; next comes pressed, when the mouse
        // is down on an open list; otherwise the state is normal when the mouse is down, the
        // pointer is off the button or the list is open.
        int state = CBXS_HOT;
        if (!GetEnabled())
            state = CBXS_DISABLED;
        else if (down && GetDroppedDown())
            state = CBXS_PRESSED;
        else if (down || !FButtonHover || GetDroppedDown())
            state = CBXS_NORMAL;
        RECT rc = r;
        DrawThemeBackground(theme, DC, CP_DROPDOWNBUTTON, state, &rc, nullptr);
        CloseThemeData(theme);
    } else {
        RECT rc { r.Left - 4, r.Top - 1, r.Right, r.Bottom + 1 };
        DrawFrameControl(DC, &rc, DFC_SCROLL, DFCS_SCROLLCOMBOBOX | (GetEnabled() ? DFCS_FLAT : DFCS_INACTIVE));
    }
    return TRect(cw - FButtonWidth - 4, 0, cw + 2, ch);
}

// Paints on the window DC, so the frame outside the client area is included. It exits for an
// enabled, non-flat combo with neither border colour. While focused, the focus border colour
// replaces BorderColor, and it is also used whenever BorderColor is clNone. If both colours are
// clNone, flat frames are drawn; a focus-only colour on an unfocused combo draws nothing.
// FFrameDrawn tells WM_NCPAINT to restore the client edge later.
void TVovCustomCombo::DrawBorders()
{
    if (!HandleAllocated())
        return;
    if ((GetEnabled() && !FFlat && FBorderColor == clNone && FFocusBorderColor == clNone)
        || (FIsVista && FBorderColor == clNone))
        return;
    HDC dc = GetWindowDC(GetHandle());
    if (!dc)
        return;
    const TRect r(0, 0, GetWidth(), GetHeight());
    const bool focused = HasFocus();
    if (!GetEnabled() && ThemesActive() && !FDisabledBorder) {
        FrameWith(dc, r, DisabledThemedBorder);
    } else {
        TColor color = FBorderColor;
        if (color == clNone || (focused && FFocusBorderColor != clNone))
            color = FFocusBorderColor;
        if (color == clNone)
            DrawFlatBorders(dc, r);
        else if (color == FBorderColor || focused)
            FrameWith(dc, r, color);
    }
    FFrameDrawn = true;
    ReleaseDC(GetHandle(), dc);
}

// The window layer leaves a client edge to the control: once a coloured or
// flat frame is no longer wanted, the classic sunken edge replaces it.
void TVovCustomCombo::DrawClientEdge()
{
    // The edge is restored only on windows that have the WS_EX_CLIENTEDGE extended style.
    if (!HandleAllocated() || !(GetWindowLong(GetHandle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE))
        return;
    if (HDC dc = GetWindowDC(GetHandle())) {
        RECT r { 0, 0, GetWidth(), GetHeight() };
        DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
        ReleaseDC(GetHandle(), dc);
    }
}

// Draws the flat look as rings from the outside in. With FocusBorder on, and the mouse over the
// combo or focus inside it, it draws a sunken outer edge, a button-face ring and a ring in the
// control colour. Otherwise the outer ring, and a second ring round the text field only, take the
// parent's colour, and the innermost ring takes the control colour.
void TVovCustomCombo::DrawFlatBorders(HDC DC, TRect R)
{
    TCustomForm* form = GetParentForm(this);
    const bool active = form && form->GetActiveControl() && (form->GetActiveControl() == this || ContainsControl(form->GetActiveControl()));
    const bool focusBorder = FFocusBorder && !GetComponentState().Contains(csDesigning) && (FMouseInControl || active);
    const TColor outer = focusBorder ? clBtnFace : GetParent() ? GetParent()->GetBrush()->GetColor() : clBtnFace;
    const TColor inner = GetColor();
    if (focusBorder) {
        RECT rc = R;
        DrawEdge(DC, &rc, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
        R = TRect(rc);
        FrameWith(DC, R, outer);
        R.Inflate(-1, -1);
        FrameWith(DC, R, inner);
    } else {
        FrameWith(DC, R, outer);
        R.Inflate(-1, -1);
        TRect field = R;
        field.Right -= FButtonWidth;
        FrameWith(DC, field, outer);
        R.Inflate(-1, -1);
        FrameWith(DC, R, inner);
    }
    if (FFlat && FFlatLineColor != clNone) {
        HPEN pen = CreatePen(PS_SOLID, 1, ColorToRGB(FFlatLineColor));
        HGDIOBJ old = SelectObject(DC, pen);
        // R has been inset twice, so R.Left - 2 reaches the window's left edge. The underline runs
        // along the bottom row and stops before the button strip.
        MoveToEx(DC, R.Left - 2, GetHeight() - 1, nullptr);
        LineTo(DC, R.Right - FButtonWidth - 1, GetHeight() - 1);
        SelectObject(DC, old);
        DeleteObject(pen);
    }
    // The flat button: only a ring round the arrow changes with the state.
    if (GetStyle() == csSimple || (FIsWinXP && ThemesActive()))
        return;
    const int cw = GetClientWidth(), ch = GetClientHeight();
    // The arrow's area is clipped out first so the plain fill below leaves it intact. The whole
    // button rectangle is then clipped out, so any later drawing on this DC does not touch the
    // button.
    ExcludeClipRect(DC, cw - FButtonWidth + 4, 4, cw - 4, ch - 4);
    TRect button(0, 0, GetWidth(), GetHeight());
    button.Left = cw - FButtonWidth - 2;
    button.Inflate(-2, -2);
    // At design time the button is plain only when disabled. At run time it is plain unless the
    // mouse is over the combo or focus is inside it.
    const bool plain = GetComponentState().Contains(csDesigning) ? !GetEnabled() : !(FMouseInControl || active);
    if (plain) {
        HBRUSH face = CreateSolidBrush(ColorToRGB(clBtnFace));
        RECT rc { button.Left, button.Top + 1, button.Right - 1, button.Bottom - 1 };
        FillRect(DC, &rc, face);
        DeleteObject(face);
    }
    ExcludeClipRect(DC, button.Left, button.Top, button.Right, button.Bottom);
}

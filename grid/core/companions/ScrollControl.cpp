/*
 * Three helpers the grid places on or over itself. TScrollControl is a thin scroll indicator that
 * takes the parent grid as its background. It works out a thumb from the grid's line counts and
 * top line, pages on clicks beside the thumb, and moves the top line while the thumb is dragged.
 * THeaderDragButton is a bordered popup window that paints a fixed grid cell behind a plain or
 * HTML caption. TNoActiveForm is a popup form that a mouse click does not activate.
 */
#include "grid/core/companions/ScrollControl.h"

#include "grid/core/DedOzovedUrad.h"
#include "platform/gdi/DrawText.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/MathUtils.h"
#include "richtext/MiniHTML.h"

QT_PUBLISHED(TScrollControl, QT_PROP_T(Color, u"TColor"), QT_PROP(ScrollWidth), QT_PROP(Direction))
QT_PUBLISHED(THeaderDragButton, QT_PROP(Caption), QT_PROP(Flat))
QT_PUBLISHED(TNoActiveForm)

namespace {

// Puts back the DC state that SaveDC saved when the scope ends, so the window-origin shift is
// undone even if the parent's painting throws.
struct TSavedDC {
    HDC DC;
    int Saved;
    ~TSavedDC() { RestoreDC(DC, Saved); }
};

int RoundNearest(double v) { return int(RoundHalfEven(v)); }

} // namespace

// ---- TScrollControl ----

TScrollControl::TScrollControl(TComponent* AOwner) : TCustomControl(AOwner)
{
    // Without csOpaque the control is not treated as covering its whole area; Paint draws the
    // parent first and then only a thumb over it.
    m_controlStyle = m_controlStyle - TControlStyle { csOpaque };
}

void TScrollControl::SetColor(TColor Value)
{
    if (Value == FColor)
        return;
    FColor = Value;
    Invalidate();
}

// Null when the parent is not the grid; every method below then does nothing or reports zero.
TDedOzovedUrad* TScrollControl::ParentGrid() const { return dynamic_cast<TDedOzovedUrad*>(GetParent()); }

// Pixels taken by the leading fixed rows, or fixed columns, where the track begins; the count is
// clamped to the line count. Example: two fixed rows of 20 px give 40.
int TScrollControl::FixedExtent() const
{
    TDedOzovedUrad* Grid = ParentGrid();
    if (!Grid)
        return 0;
    int Extent = 0;
    if (FDirection == sdVertical)
        for (int r = 0; r < Grid->GetFixedRows() && r < Grid->GetRowCount(); ++r)
            Extent += Grid->GetRowHeights(r);
    else
        for (int c = 0; c < Grid->GetFixedCols() && c < Grid->GetColCount(); ++c)
            Extent += Grid->GetColWidths(c);
    return Extent;
}

// Control length minus the leading fixed lines and the trailing fixed footers or right columns.
// Example: height 300, fixed 40, one 20 px footer gives 240; a short control can give a negative
// value.
int TScrollControl::TrackLength() const
{
    TDedOzovedUrad* Grid = ParentGrid();
    if (!Grid)
        return 0;
    int Track = (FDirection == sdVertical ? GetHeight() : GetWidth()) - FixedExtent();
    // Starting at max(0, …) keeps a footer count above the row count from indexing below row 0.
    if (FDirection == sdVertical)
        for (int r = std::max(0, Grid->GetRowCount() - Grid->GetFixedFooters()); r < Grid->GetRowCount(); ++r)
            Track -= Grid->GetRowHeights(r);
    else
        for (int c = std::max(0, Grid->GetColCount() - Grid->GetFixedRightCols()); c < Grid->GetColCount(); ++c)
            Track -= Grid->GetColWidths(c);
    return Track;
}

// Pos places the first scrollable line's share of the track after the fixed part, and Len is the
// visible share with a 20 px minimum. Example: Track 240, R 102, F 2, T 52, V 10 gives Pos
// 40+120=160 and Len round(23.5)=24.
void TScrollControl::GetThumb(int& Pos, int& Len) const
{
    Pos = Len = 0;
    TDedOzovedUrad* Grid = ParentGrid();
    if (!Grid)
        return;
    const bool Vert = FDirection == sdVertical;
    const int R = Vert ? Grid->GetRowCount() : Grid->GetColCount();
    const int F = Vert ? Grid->GetFixedRows() : Grid->GetFixedCols();
    const int V = Vert ? Grid->GetVisibleRowCount() : Grid->GetVisibleColCount();
    const int T = Vert ? Grid->GetTopRow() : Grid->GetLeftCol();
    const int H = Vert ? GetHeight() : GetWidth();
    const int Track = TrackLength();
    // max(1, …) avoids dividing by zero when no lines scroll.
    Pos = FixedExtent() + RoundNearest(double(Track) * (T - F) / std::max(1, R - F));
    Len = std::max(20, RoundNearest(double(Track) * V / std::max(1, R)));
    // A thumb that would run past the end is moved back so it ends at the control's edge.
    if (Pos + Len > H)
        Pos = H - Len;
}

// A thumb exists only when the scrollable lines outnumber the visible ones. Example: 12 rows, 2
// fixed, 10 visible gives 10 > 10, which is false, so there is no thumb.
bool TScrollControl::HasThumb() const
{
    TDedOzovedUrad* Grid = ParentGrid();
    if (!Grid)
        return false;
    if (FDirection == sdVertical)
        return Grid->GetRowCount() - Grid->GetFixedRows() > Grid->GetVisibleRowCount();
    return Grid->GetColCount() - Grid->GetFixedCols() > Grid->GetVisibleColCount();
}

void TScrollControl::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_ERASEBKGND) {
        // The grid under the control is the background; Paint draws it.
        Message.Result = 1;
        return;
    }
    TCustomControl::Dispatch(Message);
}

// Lets the parent erase and paint itself into our DC, so the control shows what lies under it. A
// double-buffered form parent is switched off for the two messages and switched back on only if it
// was on before.
void TScrollControl::PaintParentInto(HDC DC)
{
    TWinControl* Parent = GetParent();
    if (!Parent || !Parent->HandleAllocated())
        return;
    auto* Form = dynamic_cast<TCustomForm*>(Parent);
    const bool WasDoubleBuffered = Form && Form->GetDoubleBuffered();
    if (WasDoubleBuffered)
        Form->SetDoubleBuffered(false);
    {
        // This scope closes before double buffering is restored, so the origin is reset first.
        const TSavedDC Restore { DC, SaveDC(DC) };
        // The parent's origin lands on ours: it paints as onto itself and
        // only our area is kept.
        OffsetWindowOrgEx(DC, GetLeft(), GetTop(), nullptr);
        // With the DC in wParam, the parent paints into this DC rather than its own.
        Parent->Perform(WM_ERASEBKGND, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(DC));
        Parent->Perform(WM_PAINT, reinterpret_cast<WPARAM>(DC), 0);
    }
    if (WasDoubleBuffered)
        Form->SetDoubleBuffered(true);
}

// Without a grid nothing is drawn. Otherwise the thumb is an FScrollWidth-thick bar at the left or
// top edge, with pen and brush both in FColor, so it has no separate outline.
void TScrollControl::Paint()
{
    if (!ParentGrid())
        return;
    TCanvas* Canvas = GetCanvas();
    PaintParentInto(Canvas->GetHandle());
    if (!HasThumb())
        return;
    int Pos = 0, Len = 0;
    GetThumb(Pos, Len);
    Canvas->GetPen()->SetColor(FColor);
    Canvas->GetBrush()->SetColor(FColor);
    Canvas->GetBrush()->SetStyle(bsSolid);
    if (FDirection == sdVertical)
        Canvas->Rectangle(0, Pos, FScrollWidth, Pos + Len);
    else
        Canvas->Rectangle(Pos, 0, Pos + Len, FScrollWidth);
}

// A click before the thumb pages back by the visible count, but not before the first scrollable
// line. A click after it pages forward, capped at R-V. Example: T 52, V 10, R 102 gives 42 back or
// 62 forward. A click on the thumb, or exactly at its end, starts a drag.
void TScrollControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    TDedOzovedUrad* Grid = ParentGrid();
    if (!Grid)
        return;
    int Pos = 0, Len = 0;
    GetThumb(Pos, Len);
    const bool Vert = FDirection == sdVertical;
    const int At = Vert ? Y : X;
    const int R = Vert ? Grid->GetRowCount() : Grid->GetColCount();
    const int F = Vert ? Grid->GetFixedRows() : Grid->GetFixedCols();
    const int V = Vert ? Grid->GetVisibleRowCount() : Grid->GetVisibleColCount();
    const int T = Vert ? Grid->GetTopRow() : Grid->GetLeftCol();
    auto MoveTo = [&](int First) {
        if (Vert)
            Grid->SetTopRowEx(First);
        else
            Grid->SetLeftCol(First);
    };
    if (At < Pos) {
        MoveTo(std::max(F, T - V));
    } else if (At > Pos + Len) {
        MoveTo(std::min(T + V, R - V));
    } else {
        FDownOnScroller = true;
        FDownPos = At;
        FDownRow = T;
        // Capture keeps moves outside the control arriving until MouseUp releases them.
        SetCaptureControl(this);
    }
    Invalidate();
}

void TScrollControl::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    TDedOzovedUrad* Grid = ParentGrid();
    if (!Grid || !FDownOnScroller)
        return;
    const bool Vert = FDirection == sdVertical;
    const int R = Vert ? Grid->GetRowCount() : Grid->GetColCount();
    const int F = Vert ? Grid->GetFixedRows() : Grid->GetFixedCols();
    const int V = Vert ? Grid->GetVisibleRowCount() : Grid->GetVisibleColCount();
    // The span a drag across the whole track covers; a control no longer
    // than the first line has none, and the drag does nothing.
    const int Span = Vert ? GetHeight() - Grid->GetRowHeights(0) : GetWidth() - Grid->GetColWidths(0);
    if (Span <= 0)
        return;
    const int Moved = (Vert ? Y : X) - FDownPos;
    // The pixel offset from the press scales by R/Span into lines, is added to the top line at the
    // press and is clamped to F..R-V, with F winning when R-V is smaller. Example: Span 280, R
    // 102, 56 px gives round(20.4)=20, so 52 becomes 72.
    const int First = std::max(F, std::min(FDownRow + RoundNearest(double(Moved) / Span * R), R - V));
    if (Vert)
        Grid->SetTopRowEx(First);
    else
        Grid->SetLeftCol(First);
    Invalidate();
}

// Releases capture only if this control still holds it, and always ends the drag.
void TScrollControl::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (FDownOnScroller && GetCaptureControl() == this)
        SetCaptureControl(nullptr);
    FDownOnScroller = false;
}

// ---- THeaderDragButton ----

THeaderDragButton::THeaderDragButton(TComponent* AOwner) : TCustomControl(AOwner)
{
    TControl::SetColor(clBtnFace);
}

void THeaderDragButton::SetCaption(const String& Value)
{
    if (Value == FCaption)
        return;
    FCaption = Value;
    Invalidate();
}

// The style is replaced, not added to, so the window is a bordered top-level popup rather than a
// child. CS_SAVEBITS lets the system restore the pixels under it when it moves or hides.
void THeaderDragButton::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    Params.Style = WS_POPUP | WS_BORDER;
    Params.WindowClassStyle |= CS_SAVEBITS;
}

// With a grid set, the grid paints a fixed cell across the client area as the background before
// the caption is drawn.
void THeaderDragButton::Paint()
{
    TCanvas* Canvas = GetCanvas();
    const TRect R = GetClientRect();
    if (FGrid)
        FGrid->PaintCellExt(Canvas, ShownColOf(0), ShownRowOf(0), R, TGridDrawState { gdFixed });
    Canvas->GetBrush()->SetStyle(bsClear);
    // Any closing tag sends the caption to the HTML renderer; for example, "Name" is drawn as
    // centred single-line text cut with an ellipsis, while "<b>Name</b>" is rendered as HTML. The
    // renderer's many output values are not used.
    if (FCaption.find(u"</") == String::npos) {
        RECT Area = R;
        DrawTextEx(Canvas->GetHandle(), FCaption.c_str(), int(FCaption.size()), &Area,
            DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, nullptr);
        return;
    }
    String Anchor, Stripped, FocusAnchor, AnchorTitle, ControlID, ControlValue, ControlType;
    int XSize = 0, YSize = 0, AnchorCount = 0, AnchorIndex = 0;
    TRect AnchorRect, ControlRect;
    VovHTMLE::DrawHTMLText(Canvas, FCaption, R, FGrid ? FGrid->GetGridImageList() : nullptr, 0, 0, -1, -1, 1, false, false,
        false, false, false, false, true, false, String(), 1.0, clBlue, clNone, clNone, clGray, Anchor, Stripped,
        FocusAnchor, AnchorTitle, XSize, YSize, AnchorCount, AnchorIndex, AnchorRect, ControlRect, ControlID,
        ControlValue, ControlType, FGrid ? FGrid->GetImageCache() : nullptr,
        FGrid ? FGrid->GetPictureContainer() : nullptr, GetHandle(), 1.0f, 0);
}

// ---- TNoActiveForm ----

TNoActiveForm::TNoActiveForm(TComponent* AOwner, bool AEnabled) : TForm(AOwner), FEnabled(AEnabled) { }

// When disabled, the popup also gets WS_DISABLED and a border, so it takes no input. Its owner's
// window, when that exists, owns it and keeps it above the owner.
void TNoActiveForm::CreateParams(TCreateParams& Params)
{
    TForm::CreateParams(Params);
    Params.Style = FEnabled ? WS_POPUP : (WS_POPUP | WS_DISABLED | WS_BORDER);
    Params.WindowClassStyle |= CS_SAVEBITS;
    if (auto* Owner = dynamic_cast<TWinControl*>(GetOwner()); Owner && Owner->HandleAllocated())
        Params.WndParent = Owner->GetHandle();
}

void TNoActiveForm::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_ACTIVATE:
        TForm::Dispatch(Message);
        Message.Result = 1;
        return;
    // Answering MA_NOACTIVATE means a click on the form leaves activation with the window that had
    // it.
    case WM_MOUSEACTIVATE:
        Message.Result = MA_NOACTIVATE;
        return;
    default:
        TForm::Dispatch(Message);
    }
}

// The mouse wheel and middle-button panning. The window procedure hands
// wheel turns, the pan timer and the presses and keys that end panning to
// WheelAndPanMessage before anything else sees them; the platform's wheel
// hooks run when a turn is left to the platform.

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridGuards.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Controls.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "platform/win/WinUser.h"

namespace {

// The cursor must leave a band of this many pixels each way around the pan origin before PanStep
// moves in that direction; with the origin at y=100, y from 95 to 105 gives no vertical move and
// y=106 gives a move down.
constexpr int PanDeadZone = 5;

// Pan cursors by vertical (rows) and horizontal (columns) direction, -1,
// 0 or +1 each.
int PanCursorFor(int V, int H)
{
    // Rows are indexed by V+1 and columns by H+1, so V=-1,H=0 picks the middle entry of the first
    // row and V=H=0 picks the centre entry, the id StartPanning sets; V and H must each be -1, 0
    // or 1 or the index leaves the table.
    static constexpr int Table[3][3] = {
        { 8006, 8004, 8005 },
        { 8002, 8000, 8003 },
        { 8008, 8001, 8007 },
    };
    return Table[V + 1][H + 1];
}

bool SameRect(const TGridRect& A, const TGridRect& B)
{
    // All four edges are compared; WheelTurn and PanStep use this to call SelectionChanged only
    // when a step really changed the shown selection.
    return A.Left == B.Left && A.Top == B.Top && A.Right == B.Right && A.Bottom == B.Bottom;
}

// Sets a flag for the time of a scope and puts its value back on every way
// out.
struct TMoveRowOnScrollOff {
    TNavigation& Navigation;
    bool Old;
    // The old value is read before the flag is cleared, and the destructor writes it back on every
    // way out, a thrown exception included.
    explicit TMoveRowOnScrollOff(TNavigation& N) : Navigation(N), Old(N.GetMoveRowOnScroll())
    {
        Navigation.SetMoveRowOnScroll(false);
    }
    ~TMoveRowOnScrollOff() { Navigation.SetMoveRowOnScroll(Old); }
    // Copying is deleted so that only one object ever writes the saved value back.
    TMoveRowOnScrollOff(const TMoveRowOnScrollOff&) = delete;
    TMoveRowOnScrollOff& operator=(const TMoveRowOnScrollOff&) = delete;
};

} // namespace

// Answers true when the message was dealt with here and its Result set, and false to leave it to
// the usual handling.
bool TDedOzovedUrad::WheelAndPanMessage(TMessage& Message)
{
    const UINT Msg = Message.Msg;
    // Destroying the window while panning drops the capture and the panning flag, and still lets
    // destruction go on.
    if (Msg == WM_DESTROY && FPanning) {
        FPanning = false;
        if (GetCapture() == GetHandle())
            ReleaseCapture();
        return false;
    }
    // A quick second press comes as a double click: it counts as a press.
    const bool MiddlePress = Msg == WM_MBUTTONDOWN || Msg == WM_MBUTTONDBLCLK;
    if (FPanning && (MiddlePress || Msg == WM_LBUTTONDOWN || Msg == WM_LBUTTONDBLCLK || Msg == WM_RBUTTONDOWN
                        || Msg == WM_RBUTTONDBLCLK || Msg == WM_KEYDOWN)) {
        // The press or key that ends panning is then handled as usual
        // (a middle press does not start panning again).
        EndPanning();
        return false;
    }
    // The pan timer's tick is answered here even after panning has ended, so a late tick is
    // absorbed rather than passed on.
    if (Msg == WM_TIMER && Message.WParam == PanTimerId) {
        if (FPanning)
            PanStep();
        Message.Result = 0;
        return true;
    }
    // Panning starts only with a registered wheel message, IntelliPan on, rows below the fixed
    // ones and a window handle; the point is unpacked as signed 16-bit values so positions left of
    // or above the client area stay negative.
    if (MiddlePress && FWheelMsg != 0 && !FPanning && GetIntelliPan() != ipNone
        && GetFixedRows() < GetRowCount() && HandleAllocated()) {
        StartPanning(TPoint(std::int16_t(LOWORD(Message.LParam)), std::int16_t(HIWORD(Message.LParam))));
        Message.Result = 0;
        return true;
    }
    // While panning the registered wheel message falls through unhandled.
    if (FWheelMsg != 0 && Msg == FWheelMsg && !FPanning && !IsDesigning()) {
        WheelTurn(Message);
        return true;
    }
    // An edit link's control hands a turn it leaves up its parents. Under
    // waScroll the grid's own hooks leave it too; the grid's turn takes
    // the focus from the link's control (storing its edit) and scrolls.
    if (Msg == CM_MOUSEWHEEL && !FPanning && !IsDesigning() && GetEnableWheel() && EditMode
        && EditControl == edCustom && EditCtrl && EditCtrl->HandleAllocated()
        && (GetFocus() == EditCtrl->GetHandle() || IsChild(EditCtrl->GetHandle(), GetFocus()))
        && FMouseActions->GetWheelAction() == waScroll) {
        // Result 1 tells the control that passed the turn up that it was handled.
        WheelTurn(Message);
        Message.Result = 1;
        return true;
    }
    return false;
}

void TDedOzovedUrad::WheelTurn(TMessage& Message)
{
    // Result starts at 0, not handled, and every early return below keeps that value.
    Message.Result = 0;
    const int Delta = GET_WHEEL_DELTA_WPARAM(Message.WParam);
    // A wheel message carries screen coordinates; they are turned into client ones only for the
    // waMouseOver test.
    const TPoint ScreenPos(std::int16_t(LOWORD(Message.LParam)), std::int16_t(HIWORD(Message.LParam)));

    if (FScrollBar && FScrollBar->GetVisible())
        FScrollBar->SetVisible(false);

    // Under waMouseOver a turn with the pointer outside the client area is dropped.
    if (FMouseActions->GetWheelActive() == waMouseOver) {
        const TPoint P = ScreenToClient(ScreenPos);
        if (P.X < 0 || P.Y < 0 || P.X >= GetClientWidth() || P.Y >= GetClientHeight())
            return;
    }

    // An unfocused grid offers the turn to its parent first and stops if the parent answers
    // nonzero.
    if (GetParent() && !Focused()) {
        if (GetParent()->Perform(CM_MOUSEWHEEL, Message.WParam, Message.LParam) != 0)
            return;
    }

    // Control counts as held when either the message's key state or the live keyboard state has it
    // down.
    const bool Ctrl = (GET_KEYSTATE_WPARAM(Message.WParam) & MK_CONTROL) != 0 || (GetKeyState(VK_CONTROL) < 0);
    if (Ctrl && GetIntelliZoom()) {
        // Zooms by FWheelScrollLines steps, negative for a turn with a negative delta.
        Zoom(Delta < 0 ? -FWheelScrollLines : FWheelScrollLines);
        DoIntelliZoom();
        return;
    }

    // With the wheel disabled the base window procedure handles the turn as usual.
    if (!GetEnableWheel()) {
        TBaseGrid::WndProc(Message);
        return;
    }

    if (FFixedRowAlways && GetRowCount() == 1)
        return;

    // Handlers claim the turn by setting Handled; then nothing moves and Result is 1.
    bool Handled = false;
    const TShiftState Shift = KeysToShiftState(GET_KEYSTATE_WPARAM(Message.WParam));
    if (Delta < 0) {
        if (OnMouseWheelDown)
            OnMouseWheelDown(this, Shift, ScreenPos, Handled);
    } else if (OnMouseWheelUp)
        OnMouseWheelUp(this, Shift, ScreenPos, Handled);
    if (Handled) {
        Message.Result = 1;
        return;
    }

    const TGridRect OldSelection = GridRectOf(ShownSelection());
    int Moved = 0;
    {
        // MoveRowOnScroll stays off for this block only; the guard restores the old value at the
        // closing brace.
        TMoveRowOnScrollOff NoMoveRow(*FNavigation);
        // 9. A spin editor or a linked editor control would take the turn
        // for its own value: the grid takes the focus, which ends the edit.
        const bool SpinKind = EditControl == edSpinEdit || EditControl == edFloatSpinEdit
            || EditControl == edTimeSpinEdit || EditControl == edDateSpinEdit;
        if (EditMode && (EditControl == edCustom || SpinKind) && CanFocus())
            SetFocus();
        int q = GetRow();
        // The step is the wheel increment, else FWheelScrollLines, else 1; an increment of 0 with
        // 3 scroll lines gives n=3.
        int n = FMouseActions->GetWheelIncrement();
        if (n < 1)
            n = FWheelScrollLines;
        if (n < 1)
            n = 1;
        const bool Down = Delta < 0;
        const int FixedRows = GetFixedRows();

        if (FMouseActions->GetWheelAction() == waScroll) {
            const int Top = GetTopRow();
            if (Down) {
                // Scrolls down only while rows remain below the view, capping the top row at
                // RowCount minus VisibleRowCount but not below FixedRows; 100 rows, 20 visible,
                // top 78 and n=3 give top 80.
                if (Top < GetRowCount() - GetVisibleRowCount() && Top + n >= FixedRows)
                    SetTopRow(std::min(Top + n, std::max(FixedRows, GetRowCount() - GetVisibleRowCount())));
            } else {
                // The step shrinks to what is left above the view: top 3 with 1 fixed row and n=5
                // gives n=2 and top 1.
                if (Top - n < FixedRows)
                    n = Top - FixedRows;
                if (Top > FixedRows && Top - n >= FixedRows)
                    SetTopRow(Top - n);
            }
        } else if (Down) {
            // Any action other than waScroll moves the focus row itself by n, passing suppressed
            // rows in the turn's direction.
            q = GetRow() + n;
            while (q < GetRowCount() && IsSuppressedRow(ShownRowOf(q)))
                ++q;
        } else {
            q = GetRow() - n;
            while (q > FixedRows && q < GetRowCount() && IsSuppressedRow(ShownRowOf(q)))
                --q;
        }

        // Keeps the target among the normal rows, neither in the fixed rows nor in the rows below
        // the data; with 50 rows and 2 below the data, a target of 60 becomes 47.
        q = std::clamp(q, FixedRows, std::max(FixedRows, GetRowCount() - GetRowsBelowData() - 1));
        if (GetCol() >= GetColCount() && GetRow() >= GetRowCount())
            FocusCell(ShownColOf(GetColCount() - 1), ShownRowOf(GetRowCount() - 1));
        // A focus column in the fixed columns or past the last one is pulled back into range.
        const int ClampedCol = std::clamp(GetCol(), GetFixedCols(), std::max(GetFixedCols(), GetColCount() - 1));
        if (ClampedCol != GetCol() && ClampedCol < GetColCount())
            SetCol(ClampedCol);

        if (q >= 0 && q < GetRowCount())
            Moved = WheelMoveFocus(q, Down);
    }

    // WheelMoved is a hook that may clear Handled; the default keeps it true.
    Handled = true;
    WheelMoved(Moved, Handled);
    if (Handled) {
        Message.Result = 1;
        // Styled scroll bars hear the turn too; with a wheel increment the
        // focus row stays where the turn put it.
        if (FUseScrollStyles) {
            // The row is taken before the base class handles the turn, since that handling may
            // move it; SetRowEx puts it back when a wheel increment is set.
            const int q = GetRow();
            TBaseGrid::WndProc(Message);
            if (FMouseActions->GetWheelIncrement() > 0) {
                if (FMouseActions->GetDisjunctRowSelect())
                    ClearRowSelect();
                SetRowEx(q);
            }
        }
    } else {
        TBaseGrid::WndProc(Message);
    }

    // The selection from before the turn is compared with the one after all steps, so the change
    // is reported once.
    if (!SameRect(OldSelection, GridRectOf(ShownSelection()))) {
        const TGridRect S = GridRectOf(ShownSelection());
        SelectionChanged(S.Left, S.Top, S.Right, S.Bottom);
    }
    // 15. Scrolled to the end with the search footer showing.
    if (FSearchFooter->GetVisible() && GetTopRow() == GetRowCount() - GetVisibleRowCount())
        UpdateSearchFooter();
}

// Moves the focus row to q for one wheel turn inside an update bracket and
// answers by how many rows it moved.
int TDedOzovedUrad::WheelMoveFocus(int q, bool Down)
{
    // The left column and outer update count are saved so Close's destructor restores them however
    // the method is left.
    const int X = GetLeftCol();
    const bool KeepHoriz = GetOptions().Contains(goRowSelect) && FNavigation->GetKeepHorizScroll();
    // Without KeepHoriz the count is set back straight to this value rather than through
    // EndUpdate.
    const int OuterCount = FUpdateCount;
    if (KeepHoriz)
        BeginUpdate();
    else
        StartUpdate();
    struct TClose {
        TDedOzovedUrad& Grid;
        bool KeepHoriz;
        int X, OuterCount;
        ~TClose()
        {
            if (KeepHoriz) {
                Grid.SetLeftCol(X);
                Grid.EndUpdate();
            } else
                Grid.FUpdateCount = OuterCount;
        }
    } Close { *this, KeepHoriz, X, OuterCount };

    // The answer is the intended move, measured before the row is set: from row 10 toward q=13 it
    // is 3 even when row 11 refuses the focus.
    const int Moved = q - GetRow();
    const bool MoveSelection = FMouseActions->GetWheelAction() == waMoveSelection;
    if (FMouseActions->GetDisjunctRowSelect() && MoveSelection && Moved != 0)
        ClearRowSelect();
    if (MoveSelection) {
        SetRowEx(q);
        // A row that refuses the focus: go on past it by the shortfall.
        for (int Guard = GetRowCount(); GetRow() != q && Guard > 0; --Guard) {
            q += q - GetRow();
            if (Down ? q >= GetRowCount() : q < GetFixedRows())
                break;
            SetRowEx(q);
        }
    }
    // A row still short of the target gets half the way, rounded half to even, and the view
    // scrolls one row in the turn's direction; row 10 toward q=15 gives row 12, as 2.5 rounds to
    // 2.
    if (GetRow() != q) {
        const int Half = GetRow() + int(RoundHalfEven(double(q - GetRow()) / 2.0));
        if (Half >= GetFixedRows() && Half < GetRowCount())
            SetRowEx(Half);
        if (Down) {
            if (GetTopRow() + GetVisibleRowCount() < GetRowCount())
                SetTopRow(GetTopRow() + 1);
        } else if (GetTopRow() > GetFixedRows())
            SetTopRow(GetTopRow() - 1);
    }
    return Moved;
}

// Default hook called by WheelTurn after the move: it ignores the delta and leaves the turn
// handled.
void TDedOzovedUrad::WheelMoved(int /*Delta*/, bool& Handled)
{
    Handled = true;
}

bool TDedOzovedUrad::DoMouseWheelDown(TShiftState Shift, TPoint MousePos)
{
    return WheelHook(true, Shift, MousePos);
}

bool TDedOzovedUrad::DoMouseWheelUp(TShiftState Shift, TPoint MousePos)
{
    return WheelHook(false, Shift, MousePos);
}

// Shared body of DoMouseWheelDown and DoMouseWheelUp; under waScroll or with the wheel disabled
// only the OnMouseWheel event decides whether the turn is handled.
bool TDedOzovedUrad::WheelHook(bool Down, TShiftState Shift, TPoint MousePos)
{
    if (FilterListShowing())
        return false;
    if (FMouseActions->GetWheelAction() == waScroll || !GetEnableWheel()) {
        bool Handled = false;
        if (Down ? bool(OnMouseWheelDown) : bool(OnMouseWheelUp))
            (Down ? OnMouseWheelDown : OnMouseWheelUp)(this, Shift, MousePos, Handled);
        return Handled;
    }
    // An up turn with the focus outside the cell range is reported handled and does nothing.
    if (!Down && (GetRow() >= GetRowCount() || GetCol() >= GetColCount()))
        return true;
    // DirectEdit is off while the base class moves the focus, and Restore puts it back on every
    // return.
    const bool OldDirectEdit = FMouseActions->GetDirectEdit();
    FMouseActions->SetDirectEdit(false);
    struct TRestore {
        TMouseActions& Actions;
        bool Old;
        ~TRestore() { Actions.SetDirectEdit(Old); }
    } Restore { *FMouseActions, OldDirectEdit };

    // With goRowSelect and KeepHorizScroll, the left column is put back after the base move and
    // the update count reset to its value before StartUpdate.
    if (GetOptions().Contains(goRowSelect) && FNavigation->GetKeepHorizScroll()) {
        const int X = GetLeftCol();
        const int OuterCount = FUpdateCount;
        StartUpdate();
        struct TClose {
            TDedOzovedUrad& Grid;
            int X, OuterCount;
            ~TClose()
            {
                Grid.SetLeftCol(X);
                Grid.FUpdateCount = OuterCount;
            }
        } Close { *this, X, OuterCount };
        return Down ? TBaseGrid::DoMouseWheelDown(Shift, MousePos) : TBaseGrid::DoMouseWheelUp(Shift, MousePos);
    }
    // The editing state is read before the move so the focus returns to the grid only when an edit
    // was open.
    const bool WasEditing = GetEditorMode() || EditMode;
    // A spin editor shown on the old row would keep the turn's value.
    if (FEditSpin && FEditSpin->GetVisible())
        FEditSpin->SetVisible(false);
    const bool Result = Down ? TBaseGrid::DoMouseWheelDown(Shift, MousePos) : TBaseGrid::DoMouseWheelUp(Shift, MousePos);
    if (WasEditing && CanFocus())
        SetFocus();
    return Result;
}

// ---- middle-button panning ----

void TDedOzovedUrad::StartPanning(TPoint ClientPos)
{
    // Panning starts with the centre id, the one PanStep's table gives inside the dead zone; the
    // old cursor is kept for EndPanning.
    FICursor = GridCursor(8000);
    FPrevCursor = ::SetCursor(FICursor);
    FPanCursorId = 8000;
    FPanning = true;
    // Each 10 ms tick reaches PanStep through WheelAndPanMessage, and the capture keeps mouse
    // messages coming while the pointer is outside the grid.
    SetTimer(GetHandle(), PanTimerId, 10, nullptr);
    FWheelPanPos = ClientPos;
    SetCapture(GetHandle());
    SetShowHint(false);
    DrawWheelPanMark(FWheelPanPos);
}

void TDedOzovedUrad::EndPanning()
{
    // Does nothing when not panning, so each way out of panning can call it.
    if (!FPanning)
        return;
    if (GetCapture() == GetHandle())
        ReleaseCapture();
    // The timer is killed only while the window still has a handle.
    if (HandleAllocated())
        KillTimer(GetHandle(), PanTimerId);
    ::SetCursor(FPrevCursor);
    SetShowHint(true);
    FPanning = false;
    FPanCursorId = 0;
    InvalidateWheelPanMark(FWheelPanPos);
}

void TDedOzovedUrad::PanStep()
{
    // With ipNone a tick does nothing, though the timer runs until EndPanning.
    const TIntelliPan Pan = GetIntelliPan();
    if (Pan == ipNone)
        return;
    POINT Screen;
    GetCursorPos(Screen);
    const TPoint P = ScreenToClient(TPoint(Screen.X, Screen.Y));
    const TPoint O = FWheelPanPos;
    // V and H are -1, 0 or 1 by which side of the dead zone the pointer lies; ipHorizontal zeroes
    // V, and ipVertical leaves H at 0.
    int V = P.Y < O.Y - PanDeadZone ? -1 : P.Y > O.Y + PanDeadZone ? 1 : 0;
    if (Pan == ipHorizontal)
        V = 0;
    int H = 0;
    if (Pan != ipVertical)
        H = P.X > O.X + PanDeadZone ? 1 : P.X < O.X - PanDeadZone ? -1 : 0;
    const int CursorId = PanCursorFor(V, H);

    const TGridRect OldSelection = GridRectOf(ShownSelection());
    const int LastRow = GetRowCount() - GetRowsBelowData() - 1;
    const int LastCol = GetColCount() - GetFixedRightCols() - 1;
    // A focus cell outside the normal rows or columns is pulled back into them before moving.
    if (LastRow >= GetFixedRows() && (GetRow() < GetFixedRows() || GetRow() > LastRow))
        SetRowEx(std::clamp(GetRow(), GetFixedRows(), LastRow));
    if (LastCol >= GetFixedCols() && (GetCol() < GetFixedCols() || GetCol() > LastCol))
        SetCol(std::clamp(GetCol(), GetFixedCols(), LastCol));

    // Under waScroll only the view moves, by one row and one column at most per tick; otherwise
    // the focus cell moves by the same amounts.
    if (FMouseActions->GetWheelAction() == waScroll) {
        // The mark is invalidated before each scroll so its old spot repaints; DrawWheelPanMark
        // draws it again at the end of the step.
        if (H == -1 && GetLeftCol() > GetFixedCols()) {
            InvalidateWheelPanMark(FWheelPanPos);
            SetLeftCol(GetLeftCol() - 1);
        }
        if (H == 1 && GetLeftCol() < GetColCount() - GetVisibleColCount()) {
            InvalidateWheelPanMark(FWheelPanPos);
            SetLeftCol(GetLeftCol() + 1);
        }
        if (V == -1 && GetTopRow() > GetFixedRows()) {
            InvalidateWheelPanMark(FWheelPanPos);
            SetTopRow(GetTopRow() - 1);
        }
        if (V == 1 && GetTopRow() < GetRowCount() - GetVisibleRowCount()) {
            InvalidateWheelPanMark(FWheelPanPos);
            SetTopRow(GetTopRow() + 1);
        }
    } else {
        const auto OutOfView = [this](int C, int R) {
            return C < GetLeftCol() || C >= GetLeftCol() + GetVisibleColCount() || R < GetTopRow()
                || R >= GetTopRow() + GetVisibleRowCount();
        };
        int C = GetCol(), R = GetRow();
        if (H == -1 && C > GetFixedCols())
            --C;
        if (H == 1 && C < LastCol)
            ++C;
        if (V == -1 && R > GetFixedRows())
            --R;
        if (V == 1 && R < LastRow)
            ++R;
        if (C != GetCol() || R != GetRow()) {
            // Only a move onto a cell outside the visible range invalidates the mark.
            if (OutOfView(C, R))
                InvalidateWheelPanMark(FWheelPanPos);
            if (C != GetCol())
                SetCol(C);
            if (R != GetRow())
                SetRowEx(R);
        }
    }

    FPanCursorId = CursorId;
    ::SetCursor(CursorId == 8000 ? FICursor : GridCursor(CursorId));
    DrawWheelPanMark(FWheelPanPos);
    if (!SameRect(OldSelection, GridRectOf(ShownSelection()))) {
        const TGridRect S = GridRectOf(ShownSelection());
        SelectionChanged(S.Left, S.Top, S.Right, S.Bottom);
    }
}

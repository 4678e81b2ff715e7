// Scrolling: bringing a cell into view, the top row, the flat scroll bars
// of the common-controls library (when it offers them), scroll bars whose
// thumb follows the pixel sizes of the lines, the scroll hint, the cell
// scroll bar, scrolling while dragging over the edges and the glide of
// touch scrolling. The platform grid scrolls; this is what wraps it.

#include <cmath>
#include <cstdint>
#include <limits>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridGuards.h"
#include "grid/core/companions/HTMLHintWindow.h"
#include "grid/core/companions/ScrollControl.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/Modules.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Timers.h"
#include "platform/win/Input.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

using GridGuards::TValueGuard;

namespace {

// Flat scroll-bar properties of the common-controls library.
constexpr UINT WSB_PROP_CYHSCROLL = 4;
// Property indices for FlatSB_SetScrollProp: ApplyFlatStyles sets the bar widths, the background
// colours and the two styles with them.
constexpr UINT WSB_PROP_CXVSCROLL = 8;
constexpr UINT WSB_PROP_VBKGCOLOR = 0x40;
constexpr UINT WSB_PROP_HBKGCOLOR = 0x80;
constexpr UINT WSB_PROP_VSTYLE = 0x100;
constexpr UINT WSB_PROP_HSTYLE = 0x200;
// Style values for the two style properties; ApplyFlatStyles picks flat or encarta by FScrollType
// and regular for any other type.
constexpr std::intptr_t FSB_REGULAR_MODE = 0;
constexpr std::intptr_t FSB_ENCARTA_MODE = 1;
constexpr std::intptr_t FSB_FLAT_MODE = 2;

// Touch-scroll glide steps every 10 ms.
constexpr UINT GlideInterval = 10;

// The flat scroll-bar functions are looked up by name at every call; a
// library or function that is not there makes the call do nothing.
class TFlatScrollBars {
public:
    // Each helper below builds one of these on its stack, so the library is loaded and freed again
    // at every call; a failed load leaves FModule null and every Proc lookup then yields null.
    TFlatScrollBars() : FModule(LoadLibrary(u"comctl32.dll")) { }
    ~TFlatScrollBars()
    {
        // Only a loaded module is freed.
        if (FModule)
            FreeLibrary(FModule);
    }
    // Copying is deleted so that one module handle is never freed by two owners.
    TFlatScrollBars(const TFlatScrollBars&) = delete;
    TFlatScrollBars& operator=(const TFlatScrollBars&) = delete;

    // Casts the looked-up address to the function type the caller names, so the template argument
    // must match the real signature; returns null when the module or the name is missing.
    template<class Fn>
    Fn* Proc(const char* Name) const
    {
        return FModule ? reinterpret_cast<Fn*>(GetProcAddress(FModule, Name)) : nullptr;
    }

private:
    HMODULE FModule;
};

using TInitializeFlatSB = BOOL(HWND);
using TUninitializeFlatSB = HRESULT(HWND);
using TFlatSBSetScrollProp = BOOL(HWND, UINT, std::intptr_t, BOOL);
using TFlatSBSetScrollInfo = int(HWND, int, SCROLLINFO*, BOOL);
using TFlatSBShowScrollBar = BOOL(HWND, int, BOOL);

// Returns true when the function was found, whatever the function itself returns; SetScrollType
// and InitFlatScrollBars store this in FIsFlat, which gates every other flat call in this file.
bool InitializeFlatSB(HWND Wnd)
{
    const TFlatScrollBars Lib;
    if (auto* Fn = Lib.Proc<TInitializeFlatSB>("InitializeFlatSB")) {
        Fn(Wnd);
        return true;
    }
    return false;
}

void UninitializeFlatSB(HWND Wnd)
{
    const TFlatScrollBars Lib;
    if (auto* Fn = Lib.Proc<TUninitializeFlatSB>("UninitializeFlatSB"))
        Fn(Wnd);
}

// The final TRUE asks the library to redraw the bar at once.
void FlatSBSetScrollProp(HWND Wnd, UINT Index, std::intptr_t Value)
{
    const TFlatScrollBars Lib;
    if (auto* Fn = Lib.Proc<TFlatSBSetScrollProp>("FlatSB_SetScrollProp"))
        Fn(Wnd, Index, Value, TRUE);
}

// Info is passed through unchanged, so the flat bar gets exactly the fields and mask the caller
// filled.
void FlatSBSetScrollInfo(HWND Wnd, int Bar, SCROLLINFO& Info)
{
    const TFlatScrollBars Lib;
    if (auto* Fn = Lib.Proc<TFlatSBSetScrollInfo>("FlatSB_SetScrollInfo"))
        Fn(Wnd, Bar, &Info, TRUE);
}

void FlatSBShowScrollBar(HWND Wnd, int Bar, bool Show)
{
    const TFlatScrollBars Lib;
    if (auto* Fn = Lib.Proc<TFlatSBShowScrollBar>("FlatSB_ShowScrollBar"))
        Fn(Wnd, Bar, Show ? TRUE : FALSE);
}

// ssBoth counts for both directions.
bool HasVert(TScrollStyle Bars) { return Bars == ssVertical || Bars == ssBoth; }
bool HasHorz(TScrollStyle Bars) { return Bars == ssHorizontal || Bars == ssBoth; }

// Truncation that a NaN or an out-of-range value cannot turn undefined.
int TruncSafe(double v)
{
    // Callers pass values such as (E + 127) / (1 - E), which grows without bound as E nears 1 and
    // is NaN for a NaN E; these branches keep the int conversion defined, clamping to the int
    // limits.
    if (std::isnan(v))
        return 0;
    if (v >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return int(v);
}

} // namespace

// ---- bringing cells into view ----

void TDedOzovedUrad::ScrollInView(TDisplayCol ShownCol, TDisplayRow ShownRow, TScrollPosition Position)
{
    // Any index outside the grid leaves the view as it is.
    int ColIndex = ShownCol.Value;
    int RowIndex = ShownRow.Value;
    if (ColIndex >= GetColCount() || RowIndex >= GetRowCount() || ColIndex < 0 || RowIndex < 0)
        return;
    int NewLeft = GetLeftCol(), NewTop = GetTopRow();
    const int VisCols = GetVisibleColCount(), VisRows = GetVisibleRowCount();
    // The column is outside the window of visible columns. With 10 visible columns and ColIndex
    // 30, spMiddle gives NewLeft 25, spTrailing 21 and spLeading 30.
    if (ColIndex < GetLeftCol() || ColIndex > GetLeftCol() + VisCols - 1) {
        if (IsSelectionHidden())
            UnHideSelection();
        // A fixed column cannot be the current column, so only a scrolling one is made current.
        if (ColIndex >= GetFixedCols())
            SetCol(ColIndex);
        switch (Position) {
        case spMiddle: NewLeft = ColIndex - VisCols / 2; break;
        case spTrailing: NewLeft = ColIndex + 1 - VisCols; break;
        case spLeading: NewLeft = ColIndex; break;
        }
        NewLeft = std::max(NewLeft, GetFixedCols());
    }
    // Rows follow the same three placements as columns, with SetRowEx making a non-fixed row
    // current.
    if (RowIndex < GetTopRow() || RowIndex > GetTopRow() + VisRows - 1) {
        if (RowIndex >= GetFixedRows())
            SetRowEx(RowIndex);
        switch (Position) {
        case spMiddle: NewTop = RowIndex - VisRows / 2; break;
        case spTrailing: NewTop = RowIndex - VisRows + 1; break;
        case spLeading: NewTop = RowIndex; break;
        }
        NewTop = std::max(NewTop, GetFixedRows());
    }
    // Keeps the last columns filling the view: with 40 columns and 10 visible, NewLeft is at most
    // 31.
    NewLeft = std::min(NewLeft, GetColCount() + 1 - VisCols);
    // When all columns fit beside the fixed ones there is nothing to scroll horizontally.
    if (GetFixedCols() + VisCols < GetColCount())
        SetLeftCol(std::max(NewLeft, GetFixedCols()));
    // Clamped from both sides: never past the end, never into the fixed rows.
    NewTop = std::max(std::min(NewTop, GetRowCount() + 1 - VisRows), GetFixedRows());
    // All rows fit, so the top row is left alone and the search-bar case below is never reached.
    if (GetFixedRows() + VisRows >= GetRowCount())
        return;
    // Without the search bar covering the bottom, the computed top row is enough.
    if (!FSearchFooter->GetVisible() || FFloatingFooter->GetVisible()) {
        SetTopRow(NewTop);
        return;
    }
    // The search bar covers the bottom: the row moves up until it shows.
    SetTopRow(NewTop - 1);
    while (CellRect(ShownColOf(0), ShownRowOf(RowIndex)).Bottom > GetClientHeight()
        && GetTopRow() < GetRowCount() - GetFixedRows() - FFixedFooters) {
        const int Before = GetTopRow();
        SetTopRow(Before + 1);
        if (GetTopRow() == Before)
            break;
    }
}

void TDedOzovedUrad::SetTopRow(int Value)
{
    // Out-of-range values are ignored rather than clamped, so callers clamp first when they need a
    // move to happen.
    if (Value >= GetFixedRows() && Value <= GetRowCount() - 1)
        TBaseGrid::SetTopRow(Value);
}

// ---- scroll settings ----

void TDedOzovedUrad::SetScrollType(TScrollType Value)
{
    // Setting the same type again does nothing, not even restyling.
    if (FScrollType == Value)
        return;
    FScrollType = Value;
    // Without a window handle only the field changes; the ApplyFlatStyles call at the end then
    // returns early.
    if (HandleAllocated()) {
        // Flat bars are shown only in the directions whose lines overflow the view, then take over
        // the native bars' ranges and positions.
        if (Value == ssFlat || Value == ssEncarta) {
            FIsFlat = InitializeFlatSB(GetHandle());
            ApplyFlatStyles();
            const bool RowsScroll = GetVisibleRowCount() + GetFixedRows() < GetRowCount();
            const bool ColsScroll = GetVisibleColCount() + GetFixedCols() < GetColCount();
            ShowFlatScrollBar(SB_VERT, RowsScroll);
            ShowFlatScrollBar(SB_HORZ, ColsScroll);
            SyncFlatVertScrollBar();
            SyncFlatHorzScrollBar();
        } else {
            // Leaving a flat type undoes the library's setup only if it had been done.
            const bool Was = FIsFlat;
            FIsFlat = false;
            if (Was)
                UninitializeFlatSB(GetHandle());
        }
        // The metro type replaces the native bars with its own controls; every other type restores
        // both native bars.
        if (Value == ssMetro) {
            CreateMetroScrollControls();
            SetScrollBars(ssNone);
        } else {
            FreeMetroScrollControls();
            SetScrollBars(ssBoth);
        }
    }
    ApplyFlatStyles();
}

// The same initialisation as SetScrollType without showing or syncing the bars, and only for the
// two flat types once a handle exists.
void TDedOzovedUrad::InitFlatScrollBars()
{
    if (!HandleAllocated() || (FScrollType != ssFlat && FScrollType != ssEncarta))
        return;
    FIsFlat = InitializeFlatSB(GetHandle());
    ApplyFlatStyles();
}

void TDedOzovedUrad::ApplyFlatStyles()
{
    if (!FIsFlat || !HandleAllocated())
        return;
    const HWND Wnd = GetHandle();
    // Under the metro type the style properties are left as they are; colour and width still
    // apply.
    if (FScrollType != ssMetro) {
        const std::intptr_t Mode = FScrollType == ssFlat ? FSB_FLAT_MODE
            : FScrollType == ssEncarta             ? FSB_ENCARTA_MODE
                                                   : FSB_REGULAR_MODE;
        FlatSBSetScrollProp(Wnd, WSB_PROP_VSTYLE, Mode);
        FlatSBSetScrollProp(Wnd, WSB_PROP_HSTYLE, Mode);
    }
    // clNone leaves the bar colour as the library has it.
    if (FScrollColor != clNone) {
        FlatSBSetScrollProp(Wnd, WSB_PROP_VBKGCOLOR, std::intptr_t(FScrollColor));
        FlatSBSetScrollProp(Wnd, WSB_PROP_HBKGCOLOR, std::intptr_t(FScrollColor));
    }
    FlatSBSetScrollProp(Wnd, WSB_PROP_CXVSCROLL, FScrollWidth);
    FlatSBSetScrollProp(Wnd, WSB_PROP_CYHSCROLL, FScrollWidth);
}

void TDedOzovedUrad::SetScrollColor(TColor Value)
{
    FScrollColor = Value;
    ApplyFlatStyles();
}

void TDedOzovedUrad::SetScrollWidth(int Value)
{
    FScrollWidth = Value;
    ApplyFlatStyles();
}

// Turning proportional thumbs on recomputes both bars at once; turning them off drops the flat
// setup for the normal type and sets a page of 0 on both native bars, so their thumbs lose the
// proportional size.
void TDedOzovedUrad::SetScrollProportional(bool Value)
{
    FScrollProportional = Value;
    if (Value) {
        UpdateVertScrollProportion();
        UpdateHorzScrollProportion();
        return;
    }
    if (FIsFlat && FScrollType == ssNormal && HandleAllocated()) {
        FIsFlat = false;
        UninitializeFlatSB(GetHandle());
    }
    if (HandleAllocated()) {
        SCROLLINFO Info;
        Info.fMask = SIF_PAGE;
        Info.nPage = 0;
        SetScrollInfo(GetHandle(), SB_VERT, Info, true);
        SetScrollInfo(GetHandle(), SB_HORZ, Info, true);
    }
}

// The hint window is made once, and only with a handle; setting shNone later keeps the window.
void TDedOzovedUrad::SetScrollHints(TScrollHintType Value)
{
    FScrollHints = Value;
    if (Value != shNone && !FScrollHintWnd && HandleAllocated())
        FScrollHintWnd = new THTMLHintWindow(this);
}

// Copies the native bar's whole scroll info into the flat bar, so the flat bar mirrors whatever
// the platform grid last set; called after each change to the native bar.
void TDedOzovedUrad::SyncFlatVertScrollBar()
{
    if (!FIsFlat || !HasVert(GetScrollBars()) || !HandleAllocated())
        return;
    SCROLLINFO Info;
    Info.fMask = SIF_ALL;
    GetScrollInfo(GetHandle(), SB_VERT, Info);
    FlatSBSetScrollInfo(GetHandle(), SB_VERT, Info);
}

void TDedOzovedUrad::SyncFlatHorzScrollBar()
{
    if (!FIsFlat || !HasHorz(GetScrollBars()) || !HandleAllocated())
        return;
    SCROLLINFO Info;
    Info.fMask = SIF_ALL;
    GetScrollInfo(GetHandle(), SB_HORZ, Info);
    FlatSBSetScrollInfo(GetHandle(), SB_HORZ, Info);
}

// Only a bar that the ScrollBars setting includes is shown or hidden.
void TDedOzovedUrad::ShowFlatScrollBar(int Bar, bool Show)
{
    if (!FIsFlat || !HandleAllocated())
        return;
    if ((Bar == SB_VERT && HasVert(GetScrollBars())) || (Bar == SB_HORZ && HasHorz(GetScrollBars())))
        FlatSBShowScrollBar(GetHandle(), Bar, Show);
}

// ---- proportional thumbs ----

// The sum of (line width + size) over lines First .. Last - 1.
namespace {
// With LW 1 and two lines of width 64 each, LineSum(0, 2, ...) gives 130.
template<class Size>
double LineSum(int First, int Last, int LW, Size SizeOf)
{
    double Sum = 0;
    for (int i = First; i < Last; ++i)
        Sum += LW + SizeOf(i);
    return Sum;
}
} // namespace

// The thumb works on a fixed range: nMax minus nPage is always 126 once the page is at least 0, so
// positions run 0..127, while the page grows with E, the share of the scrollable width that fits.
// Avail 500, Fixed 65, Total 1000 give E 0.435, F 225.5, nMax 225, nPage 99.
void TDedOzovedUrad::UpdateHorzScrollProportion()
{
    // The search panel is laid out before the checks below, so it follows width changes even when
    // no thumb is updated.
    if (HandleAllocated() && FSearchFooter->GetVisible())
        LayoutSearchPanel();
    if (IsLoading() || IsDesigning() || !HandleAllocated())
        return;
    if (!HasHorz(GetScrollBars()) || !FScrollProportional || FScrollType == ssMetro || FScrollLock)
        return;
    SCROLLINFO Info;
    Info.fMask = SIF_ALL;
    GetScrollInfo(GetHandle(), SB_HORZ, Info);
    const int LW = GetGridLineWidth();
    double Avail = GetWidth();
    // Rows that overflow bring a vertical bar, which takes its width from the room for columns.
    if (GetVisibleRowCount() + GetFixedRows() < GetRowCount())
        Avail -= GetSystemMetrics(SM_CXVSCROLL);
    auto Width = [this](int c) { return GetColWidths(c); };
    const double Fixed = LW + LineSum(0, GetFixedCols(), LW, Width);
    const double Total = LW + LineSum(GetFixedCols(), GetColCount(), LW, Width);
    const double Before = LW + LineSum(GetFixedCols(), GetLeftCol(), LW, Width);
    if (Total <= 0)
        return;
    const float E = float((Avail - Fixed) / Total);
    // When nearly everything fits the bar is left as the platform set it.
    if (E >= 0.99999f)
        return;
    const double F = (double(E) + 127) / (1 - double(E));
    // The position is the share of the scrollable width already passed, scaled to 128: Before 250
    // of 500 scrollable pixels gives 64; when everything fits, the current position stays.
    const double Pos = Avail < Total ? Before / (Total - Avail) * 128 : double(Info.nPos);
    if (Fixed + Total - Avail < 0)
        return;
    const int nMax = TruncSafe(F);
    const int nPage = nMax - 126;
    // A page this large comes from E very near 1; the bar is then left untouched.
    if (nPage >= 10000)
        return;
    Info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    Info.nMin = 0;
    Info.nMax = nMax;
    Info.nPage = UINT(std::max(0, nPage));
    Info.nPos = TruncSafe(Pos);
    SetScrollInfo(GetHandle(), SB_HORZ, Info, true);
    SyncFlatHorzScrollBar();
}

void TDedOzovedUrad::UpdateVertScrollProportion()
{
    if (IsLoading() || IsDesigning() || !HandleAllocated())
        return;
    if (!HasVert(GetScrollBars()) || !FScrollProportional || FScrollType == ssMetro || FScrollLock)
        return;
    // All rows fit, so there is no thumb to size.
    if (GetVisibleRowCount() + GetFixedRows() >= GetRowCount())
        return;
    SCROLLINFO Info;
    Info.fMask = SIF_ALL;
    GetScrollInfo(GetHandle(), SB_VERT, Info);
    const int LW = GetGridLineWidth();
    double Avail = GetHeight();
    // Columns that overflow bring a horizontal bar, which takes its height from the room for rows.
    if (GetVisibleColCount() < GetColCount())
        Avail -= GetSystemMetrics(SM_CYHSCROLL);
    // The row sums come from the platform's prefix sums of the row
    // extents, so a long grid costs no walk over its rows.
    const int PlatformLW = TCustomGrid::GetGridLineWidth();
    // m_rows.Start holds the platform's prefix sums, built with its own line width; each row's
    // difference to LW is added back. Rows 2..5 with a Start difference of 66, LW 2 and a platform
    // width of 1 give 69.
    auto Extent = [&](int a, int b) {
        return double(m_rows.Start(b) - m_rows.Start(a)) + double(b - a) * (LW - PlatformLW);
    };
    const double Fixed = LW + Extent(0, GetFixedRows());
    const double Total = LW + Extent(GetFixedRows(), GetRowCount());
    const double Before = LW + Extent(GetFixedRows(), GetTopRow());
    if (Total <= 0)
        return;
    const float E = float((Avail - Fixed) / Total);
    if (E >= 0.9999f)
        return;
    const double F = (double(E) + 127) / (1 - double(E));
    // When the rows fit in the available height the thumb goes to the far end, 127.
    const double Pos = Avail < Total ? Before / (Total - Avail) * 128 : 127;
    const int nMax = TruncSafe(F);
    Info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    Info.nMin = 0;
    Info.nMax = nMax;
    Info.nPage = UINT(std::max(0, nMax - 126));
    Info.nPos = TruncSafe(Pos);
    SetScrollInfo(GetHandle(), SB_VERT, Info, true);
    SyncFlatVertScrollBar();
}

// ---- scroll messages ----

void TDedOzovedUrad::Dispatch(TMessage& Message)
{
    // GridLookMessage sees every message first and consumes it by returning true.
    if (GridLookMessage(Message))
        return;
    switch (Message.Msg) {
    case WM_VSCROLL:
        // A vertical scroll whose LParam is the cell scroll bar's handle comes from that control,
        // not from the grid's bar; at design time it goes to the platform instead.
        if (FScrollBar && Message.LParam != 0 && FScrollBar->HandleAllocated()
            && reinterpret_cast<HWND>(Message.LParam) == FScrollBar->GetHandle()) {
            if (IsDesigning())
                TBaseGrid::Dispatch(Message);
            else
                CellScrollBarScroll(Message);
            return;
        }
        WMScroll(Message, true);
        return;
    case WM_HSCROLL:
        WMScroll(Message, false);
        return;
    case WM_GETDLGCODE:
        WMGetDlgCode(Message);
        return;
    default:
        TBaseGrid::Dispatch(Message);
    }
}

void TDedOzovedUrad::ShowScrollHint(bool Vertical, int Pos)
{
    // Maps a thumb position 0..127 onto a line: 101 rows, 20 visible and 1 fixed give a range of
    // 80, and Pos 64 gives MulDiv(64, 80, 127) + 1 = 41.
    const int N = Vertical
        ? MulDiv(Pos, GetRowCount() - GetVisibleRowCount() - GetFixedRows(), 127) + GetFixedRows()
        : MulDiv(Pos, GetColCount() - GetVisibleColCount() - GetFixedCols(), 127) + GetFixedCols();
    String Hint = (Vertical ? u"Row : " : u"Col : ") + IntToStr(N);
    // The handler may rewrite Hint; the window is sized for the text it leaves.
    if (OnScrollHint)
        InEditHandler([&] { OnScrollHint(this, N, Hint); });
    TRect R = FScrollHintWnd->CalcHintRect(100, Hint, nullptr);
    FScrollHintWnd->SetColor(GetHintColor());
    POINT Cursor;
    GetCursorPos(Cursor);
    // The hint sits 10 pixels right of the cursor, at most 100 pixels wide.
    R.Offset(Cursor.X + 10, Cursor.Y);
    FScrollHintWnd->ActivateHint(R, Hint);
    FScrollHintShow = true;
}

void TDedOzovedUrad::WMScroll(TMessage& Message, bool Vertical)
{
    const WORD Code = LOWORD(Message.WParam);
    // The position is read as a signed 16-bit value.
    int Pos = std::int16_t(HIWORD(Message.WParam));
    const bool Hints = Vertical ? (FScrollHints == shVertical || FScrollHints == shBoth)
                                : (FScrollHints == shHorizontal || FScrollHints == shBoth);
    if (Hints && FScrollHintWnd) {
        // The hint lives from the first thumb drag to the end of the scroll.
        if (Code == SB_ENDSCROLL) {
            FScrollHintWnd->ReleaseHandle();
            FScrollHintShow = false;
        } else if (Code == SB_THUMBTRACK) {
            ShowScrollHint(Vertical, Pos);
        }
    }
    // Taken before the editor is hidden, so KeepFocusInGrid knows whether the edit held the keys.
    const bool HadFocus = EditorHasFocus();
    if (FNavigation->GetAlwaysEdit() && GetEditorMode())
        HideInplaceEdit();
    // With 10 of 40 columns visible P is 32, and a reported 48 becomes 48 * 127 / 96 = 63.5,
    // rounded half to even to 64.
    if (!Vertical && Code == SB_THUMBPOSITION && FIsFlat && GetColCount() > 0) {
        // Flat bars report positions in a range shortened by the page.
        const int P = int(RoundHalfEven(GetVisibleColCount() * 128.0 / GetColCount()));
        if (P != 128)
            Pos = int(RoundHalfEven(Pos * 127.0 / (128 - P)));
    }
    int Target = Vertical ? GetTopRow() : GetLeftCol();
    // With synchronised scrolling the grid follows the thumb while it is dragged; the horizontal
    // case is skipped under styled drawing.
    if (FScrollSynch && Code == SB_THUMBTRACK) {
        if (Vertical) {
            Target = MulDiv(Pos, GetRowCount() - GetVisibleRowCount() - GetFixedRows(), 127) + GetFixedRows();
            SetTopRow(std::max(Target, GetFixedRows()));
        } else if (!(FUseStyleServices && UsesStyledDrawing())) {
            Target = MulDiv(Pos, GetColCount() - GetVisibleColCount() - GetFixedCols(), 127) + GetFixedCols();
            SetLeftCol(std::max(Target, GetFixedCols()));
        }
    }
    // With no fixed columns, a scroll at or past the current column hides the editor.
    if (!Vertical && GetFixedCols() == 0 && Target >= GetCol())
        HideInplaceEdit();
    // An edit these steps ended leaves the keys with the grid.
    KeepFocusInGrid(HadFocus);
    const TBackGround* Back = FBackGround.get();
    // A fixed background picture does not move with the cells, so after a scroll that really moved
    // the view the whole grid is repainted; thumb tracking is left out.
    const bool FixedPicture = Back->GetDisplay() == bdFixed && Back->GetBitmap() && !Back->GetBitmap()->Empty();
    const TPoint OldTopLeft(GetLeftCol(), GetTopRow());
    // The platform scrolls; it knows the position as the message carries it.
    Message.WParam = MAKEWPARAM(Code, WORD(std::int16_t(Pos)));
    TBaseGrid::Dispatch(Message);
    if (FixedPicture && Code != SB_THUMBTRACK && OldTopLeft != TPoint(GetLeftCol(), GetTopRow()))
        Invalidate();
    if (!Vertical && Code == SB_ENDSCROLL) {
        // After a horizontal scroll ends, right-to-left grids with merged cells and one-column
        // grids are repainted whole.
        if ((UseRightToLeftAlignment() && GetMergeCount() > 0) || GetColCount() == 1)
            Invalidate();
    }
    // The platform has just changed the native bars; the flat bars take their new state.
    SyncFlatVertScrollBar();
    SyncFlatHorzScrollBar();
    // A checkbox cell does not stay in editor mode after a scroll.
    if (CellHasCheckBox(StoredColOf(GetRealCol()), ShownRowOf(GetRow())) && GetEditorMode())
        SetEditorMode(false);
    if (!Vertical)
        UpdateFooter();
}

// The scroll bar shown over a scroll-bar cell moves the cell's value.
void TDedOzovedUrad::CellScrollBarScroll(TMessage& Message)
{
    const WORD Code = LOWORD(Message.WParam);
    // The code is kept in FLastScrollCode, and the control first handles the message itself before
    // the grid sets its position.
    FLastScrollCode = Code;
    FScrollBar->Perform(Message.Msg, Message.WParam, Message.LParam);
    const int Old = FScrollBar->GetPosition();
    int New = Old;
    switch (Code) {
    // Line steps move by 10 within the bar's limits; page steps move by 100 with no clamping here;
    // a thumb drag takes the signed position from the message.
    case SB_LINEUP: New = std::max(FScrollBar->GetMin(), Old - 10); break;
    case SB_LINEDOWN: New = std::min(FScrollBar->GetMax(), Old + 10); break;
    case SB_PAGEUP: New = Old - 100; break;
    case SB_PAGEDOWN: New = Old + 100; break;
    case SB_THUMBTRACK: New = std::int16_t(HIWORD(Message.WParam)); break;
    default: break;
    }
    FScrollBar->SetPosition(New);
    // When the position did not change, the cell's value is not written, the cell is not repainted
    // and no event fires.
    if (FScrollBar->GetPosition() == Old)
        return;
    // Result 1 tells the sender the scroll was handled.
    Message.Result = 1;
    SetScrollPosition(StoredColOf(FScrollCol), ShownRowOf(FScrollRow), FScrollBar->GetPosition());
    RepaintCell(DisplColIndex(StoredColOf(FScrollCol)), ShownRowOf(FScrollRow));
    DoScrollCell();
}

void TDedOzovedUrad::DoScrollCell()
{
    if (OnScrollCell && FScrollBar)
        InEditHandler([&] {
            OnScrollCell(this, FScrollCol, FScrollRow, FScrollBar->GetPosition(), FScrollBar->GetMin(),
                FScrollBar->GetMax());
        });
}

// ---- drag scrolling ----

void TDedOzovedUrad::StopDragTimer()
{
    // Deleting a null pointer does nothing, so this may be called whether or not a timer exists.
    delete FDragTmr;
    FDragTmr = nullptr;
}

void TDedOzovedUrad::DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept)
{
    // With drag scrolling off any timer goes, but the platform still gets the drag notice.
    if (!FDragScrollOptions->GetActive()) {
        StopDragTimer();
    } else {
        // The directions are rebuilt from the margins at each notice; WasEmpty remembers whether
        // the last notice had any.
        const bool WasEmpty = FDragScrollDirection.Empty();
        FDragScrollDirection.Clear();
        if (State == dsDragLeave) {
            StopDragTimer();
        } else {
            const TDragScrollMargins* M = FDragScrollOptions->GetMargins();
            // Vertical and horizontal are decided apart, so a corner scrolls both ways at each
            // tick.
            if (Y < M->GetTopMargin())
                FDragScrollDirection.Include(dsdUp);
            else if (Y > GetHeight() - M->GetBottomMargin())
                FDragScrollDirection.Include(dsdDown);
            if (X < M->GetLeftMargin())
                FDragScrollDirection.Include(dsdLeft);
            else if (X > GetWidth() - M->GetRightMargin())
                FDragScrollDirection.Include(dsdRight);
            // A negative delay counts as 0.
            const UINT Initial = UINT(std::max(0, FDragScrollOptions->GetDelays()->GetInitialDelay()));
            if (FDragScrollDirection.Empty()) {
                StopDragTimer();
            } else if (!FDragTmr) {
                FDragTmr = new TTimer(this);
                FDragTmr->SetEnabled(false);
                FDragTmr->SetInterval(Initial);
                FDragTmr->OnTimer = [this](TObject*) { DragScrollTick(); };
                FDragTmr->SetEnabled(true);
            } else if (!WasEmpty) {
                FDragTmr->SetInterval(Initial);
            }
        }
    }
    TBaseGrid::DragOver(Source, X, Y, State, Accept);
}

void TDedOzovedUrad::DragScrollTick()
{
    // A tick arriving after StopDragTimer deleted the timer is ignored.
    if (!FDragTmr)
        return;
    if (!FDragScrollOptions->GetActive()) {
        // The timer goes with the next drag notice; from inside its own
        // tick it only stops.
        FDragTmr->SetEnabled(false);
        return;
    }
    // After the first tick the timer runs at the repeat delay.
    FDragTmr->SetInterval(UINT(std::max(0, FDragScrollOptions->GetDelays()->GetRepeatDelay())));
    // The handler can veto this tick's scroll by clearing CanScroll.
    if (OnDragScroll) {
        bool CanScroll = true;
        InEditHandler([&] { OnDragScroll(this, GetTopRow(), GetLeftCol(), FDragScrollDirection, CanScroll); });
        if (!CanScroll)
            return;
    }
    // Each direction moves by one line per tick, and only while lines remain beyond the view on
    // that side.
    if (FDragScrollDirection.Contains(dsdUp) && GetTopRow() > GetFixedRows())
        SetTopRow(GetTopRow() - 1);
    if (FDragScrollDirection.Contains(dsdDown) && GetTopRow() + GetVisibleRowCount() < GetRowCount())
        SetTopRow(GetTopRow() + 1);
    if (FDragScrollDirection.Contains(dsdLeft) && GetLeftCol() > GetFixedCols())
        SetLeftCol(GetLeftCol() - 1);
    if (FDragScrollDirection.Contains(dsdRight) && GetVisibleColCount() + GetLeftCol() < GetColCount())
        SetLeftCol(GetLeftCol() + 1);
}

// ---- touch-scroll glide ----

void TDedOzovedUrad::StartScrollGlide(int Delta, int Steps, bool Vertical)
{
    // A negative count is taken as 0; FScrollEnd is true only when there is nothing to glide.
    FScrollDelta = Delta;
    FScrollSteps = std::max(0, Steps);
    FScrollVert = Vertical;
    FScrollEnd = FScrollSteps == 0;
    // The timer is made once and reused by later glides; it runs only while steps remain.
    if (!FScrollTimer) {
        FScrollTimer = new TTimer(this);
        FScrollTimer->SetEnabled(false);
        FScrollTimer->SetInterval(GlideInterval);
        FScrollTimer->OnTimer = [this](TObject*) { ScrollGlideTick(); };
    }
    FScrollTimer->SetEnabled(FScrollSteps > 0);
}

void TDedOzovedUrad::ScrollGlideTick()
{
    // Each tick moves by Delta, never into the fixed lines: Delta 3 with 5 steps moves 15 lines
    // over about 50 ms.
    if (FScrollSteps == 0)
        return;
    if (FScrollVert)
        SetTopRow(std::max(GetFixedRows(), GetTopRow() + FScrollDelta));
    else
        SetLeftCol(std::max(GetFixedCols(), GetLeftCol() + FScrollDelta));
    --FScrollSteps;
    // FScrollEnd goes false once a glide has moved, even on its last step.
    FScrollEnd = false;
    if (FScrollTimer)
        FScrollTimer->SetEnabled(FScrollSteps > 0);
}

// ---- count changes ----

void TDedOzovedUrad::SizeChanged(int OldColCount, int OldRowCount)
{
    // No stretching or bar updates without a parent, while loading or reading, or once the
    // application is terminating.
    if (!GetParent() || IsLoading() || GetComponentState().Contains(csReading))
        return;
    if (Application && Application->GetTerminated())
        return;
    // Stretching runs before the platform's size change, so the stretched widths are in place when
    // it relays out.
    if (HandleAllocated() && FColumnSize->GetStretch())
        ApplyColumnStretch(StretchColumnInView(FColumnSize->GetStretchColumn()), -1);
    TBaseGrid::SizeChanged(OldColCount, OldRowCount);
    if (!HandleAllocated())
        return;
    // The line counts changed, so each flat bar is shown or hidden by whether its lines overflow,
    // then synced with the native bar.
    ShowFlatScrollBar(SB_VERT, GetVisibleRowCount() + GetFixedRows() < GetRowCount());
    SyncFlatVertScrollBar();
    ShowFlatScrollBar(SB_HORZ, GetVisibleColCount() + GetFixedCols() < GetColCount());
    SyncFlatHorzScrollBar();
}

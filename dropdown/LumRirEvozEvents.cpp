// The grid drop-down's re-published grid events: the routing that points
// the embedded grid's events at the drop-down, and the forwarding
// operations that fire the OnGrid events.

#include "dropdown/LumDropDownForm.h"
#include "dropdown/LumRirEvozDropDown.h"
#include "platform/rtl/MathUtils.h"
#include "platform/win/Window.h"

namespace DuzEzirezUderArirOver {

namespace {

// Re-publishes the embedded column grid's events as the drop-down's OnGrid events. RouteGridEvents
// points grid events at lambdas that call DoGrid methods or the drop-down's own selection and sort
// handlers; with Route false it sets each of them to nullptr again. Each DoGrid method passes its
// arguments to the matching OnGrid event through Fire, which skips an unset event, so reference
// arguments return to the grid as the grid sent them. A few methods first fill in values from the
// drop-down's columns, and the anchor, button and ellipsis methods run their handler inside a
// TKeepOpen guard.
template<class E, class... A>
void Fire(const E& Event, A&&... Args)
{
    // An unset event is skipped, so out and in-out arguments keep whatever the caller put in them.
    if (Event)
        Event(std::forward<A>(Args)...);
}

// Either branch replaces whatever the event held before, so calling RouteGridEvents with true
// twice still leaves one handler per event.
template<class E, class F>
void Point(E& Event, bool Route, F&& Handler)
{
    if (Route)
        Event = std::forward<F>(Handler);
    else
        Event = nullptr;
}

// While a cell's anchor, button or ellipsis handler runs, the window does
// not close on losing the activation: a dialog the handler opens takes it.
// A dialog that has gone leaves no window active; the window takes the
// activation back, so that a later click elsewhere closes it as usual.
class TKeepOpen {
public:
    // FSaved and FWasActive are read before the block is switched on, so the destructor can put
    // back the earlier state; a null Form leaves both false and the guard does nothing.
    explicit TKeepOpen(TDropDownForm* Form)
        : FForm(Form)
        , FSaved(Form && Form->GetBlockActivate())
        , FWasActive(Form && Form->HandleAllocated() && GetActiveWindow() == Form->GetHandle())
    {
        if (FForm)
            FForm->SetBlockActivate(true);
    }
    // Runs when the enclosing DoGrid method returns, after the event handler and any modal dialog
    // it opened have finished.
    ~TKeepOpen()
    {
        if (!FForm)
            return;
        // Restoring the saved value instead of false lets guards nest: an inner guard leaves the
        // block on for an outer one that is still running.
        FForm->SetBlockActivate(FSaved);
        // The activation is taken back only if the window had it before, is still shown, and no
        // window at all is active now, so a window the handler activated keeps the activation.
        if (FWasActive && FForm->GetVisible() && !GetActiveWindow())
            SetActiveWindow(FForm->GetHandle());
    }
    // Copying is deleted so each guard restores the block flag exactly once.
    TKeepOpen(const TKeepOpen&) = delete;
    TKeepOpen& operator=(const TKeepOpen&) = delete;

private:
    // Not owned; the guard must not outlive the form it was built with.
    TDropDownForm* FForm;
    // Block-activate value found on entry, written back on exit.
    bool FSaved;
    // Whether the form's window was the active window when the guard was built.
    bool FWasActive;
};

} // namespace

// With Route true each grid event below gets a handler on the drop-down; with Route false they are
// all set to nullptr, so the grid stops calling into the drop-down.
void TCustomRirEvozDropDown::RouteGridEvents(bool Route)
{
    DOdoZedAvud* G = FLumColGrid;
    // Without a grid there is nothing to route, and no event is touched.
    if (!G)
        return;
    // The generic handlers hand the grid's arguments on as they come.
#define FORWARD(Name) [this](auto&&... A) { DoGrid##Name(A...); }
    // The lambdas capture this, so the routing has to be undone with Route false before the
    // drop-down goes away while the grid can still fire.
    Point(G->OnAnchorClick, Route, FORWARD(AnchorClick));
    Point(G->OnAnchorEnter, Route, FORWARD(AnchorEnter));
    Point(G->OnAnchorExit, Route, FORWARD(AnchorExit));
    Point(G->OnAnchorHint, Route, FORWARD(AnchorHint));
    Point(G->OnButtonClick, Route, FORWARD(ButtonClick));
    Point(G->OnColumnSize, Route, FORWARD(ColumnSize));
    Point(G->OnColumnSizing, Route, FORWARD(ColumnSizing));
    Point(G->OnEndColumnSize, Route, FORWARD(EndColumnSize));
    Point(G->OnRowSize, Route, FORWARD(RowSize));
    Point(G->OnRowSizing, Route, FORWARD(RowSizing));
    Point(G->OnEndRowSize, Route, FORWARD(EndRowSize));
    Point(G->OnRowMove, Route, FORWARD(RowMove));
    Point(G->OnRowMoving, Route, FORWARD(RowMoving));
    Point(G->OnRowMoved, Route, FORWARD(RowMoved));
    Point(G->OnColumnMove, Route, FORWARD(ColumnMove));
    Point(G->OnColumnMoving, Route, FORWARD(ColumnMoving));
    Point(G->OnColumnMoved, Route, FORWARD(ColumnMoved));
    // The grid paints differently while a custom draw handler is there.
    Point(G->OnCustomCellDraw, Route && bool(OnGridCustomCellDraw), FORWARD(CustomCellDraw));
    Point(G->OnCustomCellBkgDraw, Route && bool(OnGridCustomCellBkgDraw), FORWARD(CustomCellBkgDraw));
    Point(G->OnCellBalloon, Route, FORWARD(CellBalloon));
    Point(G->OnGetAlignment, Route, FORWARD(GetAlignment));
    Point(G->OnGetCellColor, Route, FORWARD(GetCellColor));
    Point(G->OnGetCellGradient, Route, FORWARD(GetCellGradient));
    Point(G->OnGetFloatFormat, Route, FORWARD(GetFloatFormat));
    Point(G->OnGetEditorType, Route, FORWARD(GetEditorType));
    Point(G->OnGetEditorPropInt, Route, FORWARD(GetEditorProp));
    Point(G->OnCanEditCell, Route, FORWARD(CanEditCell));
    Point(G->OnEllipsClick, Route, FORWARD(EllipsClick));
    Point(G->OnGetDisplText, Route, FORWARD(GetDiplText));
    Point(G->OnGetFormat, Route, FORWARD(GetFormat));
    Point(G->OnGridHint, Route, FORWARD(Hint));
    Point(G->OnOfficeHint, Route, FORWARD(OfficeHint));
    Point(G->OnMouseMove, Route, FORWARD(MouseMove));
    Point(G->OnMouseDown, Route, FORWARD(MouseDown));
    Point(G->OnMouseUp, Route, FORWARD(MouseUp));
    Point(G->OnRightClickCell, Route, FORWARD(RightClickCell));
    Point(G->OnScrollHint, Route, FORWARD(ScrollHint));
    // The grid's sender is dropped and the drop-down itself is handed on as Sender.
    Point(G->OnTopLeftChanged, Route, [this](TObject*) { DoGridTopLeftChanged(this); });
    Point(G->OnSearchEditChange, Route, FORWARD(SearchEditChange));
    Point(G->OnAutoAddRow, Route, FORWARD(AutoAddRow));
    Point(G->OnAutoInsertRow, Route, FORWARD(InsertRow));
    Point(G->OnAutoInsertCol, Route, FORWARD(InsertCol));
    Point(G->OnAutoDeleteRow, Route, FORWARD(DeleteRow));
    Point(G->OnCanAddRow, Route, FORWARD(CanAddRow));
    Point(G->OnCanInsertRow, Route, FORWARD(CanInsertRow));
    Point(G->OnCanDeleteRow, Route, FORWARD(CanDeleteRow));
#undef FORWARD
    // Check box clicks have no DoGrid method and go straight to OnGridCheckBoxClick with the
    // grid's own sender.
    Point(G->OnCheckBoxClick, Route, [this](auto&&... A) { Fire(OnGridCheckBoxClick, A...); });
    // The drop-down's own handlers: a confirmed pick, a moved cell, a sort
    // that keeps the item, and the end of a drag that blocked activation.
    Point(G->OnSelect, Route, [this](TObject* Sender) { GridSelect(Sender); });
    // CanSelect is passed by reference, so GridSelectCell can refuse the move to that cell.
    Point(G->OnSelectCell, Route, [this](TObject*, int ACol, int ARow, bool& CanSelect) {
        GridSelectCell(ACol, ARow, CanSelect);
    });
    // Sort requests go to the drop-down's own GridCanSort and GridClickSort, which get the column
    // but not the sender.
    Point(G->OnCanSort, Route, [this](TObject*, int ACol, bool& DoSort) { GridCanSort(ACol, DoSort); });
    Point(G->OnClickSort, Route, [this](TObject*, int ACol) { GridClickSort(ACol); });
    // Clears the block outright rather than restoring an earlier value, and skips it when there is
    // no drop-down form.
    Point(G->OnEndBlockFocus, Route, [this](TObject*) {
        if (GetDropDownForm())
            GetDropDownForm()->SetBlockActivate(false);
    });
    // Cleared for both values of Route, so the grid never has a start-of-block handler from this
    // routing.
    G->OnStartBlockFocus = nullptr;
}

// ---- forwarding, in slot order ----

void TCustomRirEvozDropDown::DoGridAnchorClick(TObject* Sender, int ARow, int ACol, const String& Anchor, bool& AutoHandle)
{
    // The guard lives until this method returns, so the block covers the whole handler call.
    const TKeepOpen Open(GetDropDownForm());
    Fire(OnGridAnchorClick, Sender, ARow, ACol, Anchor, AutoHandle);
}

void TCustomRirEvozDropDown::DoGridAnchorEnter(TObject* Sender, int ARow, int ACol, const String& Anchor)
{
    Fire(OnGridAnchorEnter, Sender, ARow, ACol, Anchor);
}

void TCustomRirEvozDropDown::DoGridAnchorExit(TObject* Sender, int ARow, int ACol, const String& Anchor)
{
    Fire(OnGridAnchorExit, Sender, ARow, ACol, Anchor);
}

void TCustomRirEvozDropDown::DoGridAnchorHint(TObject* Sender, int ARow, int ACol, String& Anchor)
{
    Fire(OnGridAnchorHint, Sender, ARow, ACol, Anchor);
}

void TCustomRirEvozDropDown::DoGridButtonClick(TObject* Sender, int ACol, int ARow)
{
    // Same guard as the anchor click: the window stays open while the button handler runs.
    const TKeepOpen Open(GetDropDownForm());
    Fire(OnGridButtonClick, Sender, ACol, ARow);
}

void TCustomRirEvozDropDown::DoGridCanSort(TObject* Sender, int ACol, bool& DoSort)
{
    Fire(OnGridCanSort, Sender, ACol, DoSort);
}

void TCustomRirEvozDropDown::DoGridClickSort(TObject* Sender, int ACol) { Fire(OnGridClickSort, Sender, ACol); }

// Res comes back as the grid passed it when no handler is set.
void TCustomRirEvozDropDown::DoGridCustomCompare(TObject* Sender, const String& str1, const String& str2, int& Res)
{
    Fire(OnGridCustomCompare, Sender, str1, str2, Res);
}

// Rows are passed by index; with no handler Res is not changed.
void TCustomRirEvozDropDown::DoGridRawCompare(TObject* Sender, int ACol, int Row1, int Row2, int& Res)
{
    Fire(OnGridRawCompare, Sender, ACol, Row1, Row2, Res);
}

void TCustomRirEvozDropDown::DoGridColumnSize(TObject* Sender, int Index, bool& Allow)
{
    Fire(OnGridColumnSize, Sender, Index, Allow);
}

void TCustomRirEvozDropDown::DoGridColumnSizing(TObject* Sender, int Index, int Size)
{
    Fire(OnGridColumnSizing, Sender, Index, Size);
}

void TCustomRirEvozDropDown::DoGridEndColumnSize(TObject* Sender, int ACol) { Fire(OnGridEndColumnSize, Sender, ACol); }

void TCustomRirEvozDropDown::DoGridRowSize(TObject* Sender, int Index, bool& Allow)
{
    Fire(OnGridRowSize, Sender, Index, Allow);
}

void TCustomRirEvozDropDown::DoGridRowSizing(TObject* Sender, int Index, int Size)
{
    Fire(OnGridRowSizing, Sender, Index, Size);
}

void TCustomRirEvozDropDown::DoGridEndRowSize(TObject* Sender, int ARow) { Fire(OnGridEndRowSize, Sender, ARow); }

void TCustomRirEvozDropDown::DoGridRowMove(TObject* Sender, int Index, bool& Allow)
{
    Fire(OnGridRowMove, Sender, Index, Allow);
}

void TCustomRirEvozDropDown::DoGridRowMoving(TObject* Sender, int Index, bool& Allow)
{
    Fire(OnGridRowMoving, Sender, Index, Allow);
}

void TCustomRirEvozDropDown::DoGridRowMoved(TObject* Sender, int FromIndex, int ToIndex)
{
    Fire(OnGridRowMoved, Sender, FromIndex, ToIndex);
}

void TCustomRirEvozDropDown::DoGridColumnMove(TObject* Sender, int Index, bool& Allow)
{
    Fire(OnGridColumnMove, Sender, Index, Allow);
}

void TCustomRirEvozDropDown::DoGridColumnMoving(TObject* Sender, int Index, bool& Allow)
{
    Fire(OnGridColumnMoving, Sender, Index, Allow);
}

void TCustomRirEvozDropDown::DoGridColumnMoved(TObject* Sender, int FromIndex, int ToIndex)
{
    Fire(OnGridColumnMoved, Sender, FromIndex, ToIndex);
}

void TCustomRirEvozDropDown::DoGridCustomCellDraw(TObject* Sender, TCanvas* Canvas, int ACol, int ARow,
    TGridDrawState AState, TRect ARect, bool Printing)
{
    Fire(OnGridCustomCellDraw, Sender, Canvas, ACol, ARow, AState, ARect, Printing);
}

void TCustomRirEvozDropDown::DoGridCustomCellBkgDraw(TObject* Sender, TCanvas* Canvas, int ACol, int ARow,
    TGridDrawState AState, TRect ARect, bool Printing)
{
    Fire(OnGridCustomCellBkgDraw, Sender, Canvas, ACol, ARow, AState, ARect, Printing);
}

void TCustomRirEvozDropDown::DoGridCellBalloon(
    TObject* Sender, int ACol, int ARow, String& ATitle, String& AText, int& AIcon)
{
    Fire(OnGridCellBalloon, Sender, ACol, ARow, ATitle, AText, AIcon);
}

void TCustomRirEvozDropDown::DoGridGetAlignment(
    TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign)
{
    // Only an index inside the drop-down's column list takes the column's alignment; for example
    // ACol 3 with two columns leaves HAlign as the grid passed it. VAlign is never set here.
    if (ACol >= 0 && ACol < FColumns->GetCount())
        HAlign = FColumns->GetItem(ACol)->GetAlignment();
    // The handler runs after the column value is set, so it can override the alignment.
    Fire(OnGridGetAlignment, Sender, ARow, ACol, HAlign, VAlign);
}

void TCustomRirEvozDropDown::DoGridGetCellColor(
    TObject* Sender, int ARow, int ACol, TGridDrawState AState, TBrush* ABrush, TFont* AFont)
{
    // FLumColGrid is tested here because its DPI scale is needed below.
    if (FLumColGrid && ACol >= 0 && ACol < FColumns->GetCount()) {
        TDropDownColumn* Column = FColumns->GetItem(ACol);
        ABrush->SetColor(Column->GetColor());
        // Assign copies the whole column font, and the next line then overwrites its height with a
        // scaled one.
        AFont->Assign(Column->GetFont());
        // The height is scaled by the grid's DPI factor and rounded half to even: a height of 13
        // at scale 1.5 gives 19.5 and becomes 20, while 11 gives 16.5 and becomes 16.
        AFont->SetHeight(int(RoundHalfEven(Column->GetFont()->GetHeight() * FLumColGrid->GetDPIScale())));
    }
    // The handler sees the column colour and font already applied and may change them.
    Fire(OnGridGetCellColor, Sender, ARow, ACol, AState, ABrush, AFont);
}

void TCustomRirEvozDropDown::DoGridGetCellGradient(TObject* Sender, int ARow, int ACol, TColor& Color,
    TColor& ColorTo, TColor& ColorMirror, TColor& ColorMirrorTo, TCellGradientDirection& GD)
{
    Fire(OnGridGetCellGradient, Sender, ARow, ACol, Color, ColorTo, ColorMirror, ColorMirrorTo, GD);
}

void TCustomRirEvozDropDown::DoGridGetFloatFormat(
    TObject* Sender, int ACol, int ARow, bool& IsFloat, String& FloatFormat)
{
    // FloatFormat is cleared before the handler runs, so with no handler set the grid gets back a
    // cleared format whatever it passed in.
    FloatFormat.clear();
    Fire(OnGridGetFloatFormat, Sender, ACol, ARow, IsFloat, FloatFormat);
}

void TCustomRirEvozDropDown::DoGridGetEditorType(TObject* Sender, int ACol, int ARow, TEditorType& AEditor)
{
    Fire(OnGridGetEditorType, Sender, ACol, ARow, AEditor);
}

void TCustomRirEvozDropDown::DoGridGetEditorProp(TObject* Sender, int ACol, int ARow)
{
    Fire(OnGridGetEditorProp, Sender, ACol, ARow);
}

void TCustomRirEvozDropDown::DoGridCanEditCell(TObject* Sender, int ARow, int ACol, bool& CanEdit)
{
    Fire(OnGridCanEditCell, Sender, ARow, ACol, CanEdit);
}

void TCustomRirEvozDropDown::DoGridEllipsClick(TObject* Sender, int ACol, int ARow, String& S)
{
    // The ellipsis handler may edit S, and the guard keeps the window open while it runs.
    const TKeepOpen Open(GetDropDownForm());
    Fire(OnGridEllipsClick, Sender, ACol, ARow, S);
}

void TCustomRirEvozDropDown::DoGridGetDiplText(TObject* Sender, int ACol, int ARow, String& Value)
{
    Fire(OnGridGetDiplText, Sender, ACol, ARow, Value);
}

void TCustomRirEvozDropDown::DoGridGetFormat(
    TObject* Sender, int ACol, TSortStyle& AStyle, String& aPrefix, String& aSuffix)
{
    Fire(OnGridGetFormat, Sender, ACol, AStyle, aPrefix, aSuffix);
}

void TCustomRirEvozDropDown::DoGridHint(TObject* Sender, int ARow, int ACol, String& HintStr)
{
    Fire(OnGridHint, Sender, ARow, ACol, HintStr);
}

// The hint info object is passed by pointer, so the handler fills it in place.
void TCustomRirEvozDropDown::DoGridOfficeHint(TObject* Sender, int ACol, int ARow, TLumHintInfo* OfficeHint)
{
    Fire(OnGridOfficeHint, Sender, ACol, ARow, OfficeHint);
}

void TCustomRirEvozDropDown::DoGridMouseMove(TObject* Sender, TShiftState Shift, int X, int Y)
{
    // The balloon window was set up while the grid was hidden; switching it
    // off and on makes it anew for the shown grid.
    if (!FBalloonInit) {
        // The flag is set before the check, so only the first mouse move does this, whether or not
        // balloons are enabled then.
        FBalloonInit = true;
        // The toggle runs only when balloons are enabled, and it ends with them enabled again.
        if (FLumColGrid && FLumColGrid->GetBalloon()->GetEnable()) {
            FLumColGrid->GetBalloon()->SetEnable(false);
            FLumColGrid->GetBalloon()->SetEnable(true);
        }
    }
    // The user's handler is fired on every move, including the first.
    Fire(OnGridMouseMove, Sender, Shift, X, Y);
}

void TCustomRirEvozDropDown::DoGridMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Fire(OnGridMouseDown, Sender, Button, Shift, X, Y);
}

void TCustomRirEvozDropDown::DoGridMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)
{
    Fire(OnGridMouseUp, Sender, Button, Shift, X, Y);
}

// Key is passed by reference, so a handler can change or clear it before the grid acts on it.
void TCustomRirEvozDropDown::DoGridKeyDown(TObject* Sender, WORD& Key, TShiftState Shift)
{
    Fire(OnGridKeyDown, Sender, Key, Shift);
}

void TCustomRirEvozDropDown::DoGridKeyUp(TObject* Sender, WORD& Key, TShiftState Shift)
{
    Fire(OnGridKeyUp, Sender, Key, Shift);
}

// Char is passed by reference, so the handler can replace the typed character.
void TCustomRirEvozDropDown::DoGridKeyPress(TObject* Sender, Char& Key) { Fire(OnGridKeyPress, Sender, Key); }

void TCustomRirEvozDropDown::DoGridRightClickCell(TObject* Sender, int ARow, int ACol)
{
    Fire(OnGridRightClickCell, Sender, ARow, ACol);
}

void TCustomRirEvozDropDown::DoGridScrollHint(TObject* Sender, int ARow, String& HintStr)
{
    Fire(OnGridScrollHint, Sender, ARow, HintStr);
}

void TCustomRirEvozDropDown::DoGridTopLeftChanged(TObject* Sender) { Fire(OnGridTopLeftChanged, Sender); }

// DefaultSearch is passed by reference, so the handler can switch off the grid's own search for
// this change.
void TCustomRirEvozDropDown::DoGridSearchEditChange(TObject* Sender, const String& Value, bool& DefaultSearch)
{
    Fire(OnGridSearchEditChange, Sender, Value, DefaultSearch);
}

// AValue and UpDown are passed by value, so the handler cannot change the spin result.
void TCustomRirEvozDropDown::DoGridSpinClick(TObject* Sender, int ACol, int ARow, int AValue, bool UpDown)
{
    Fire(OnGridSpinClick, Sender, ACol, ARow, AValue, UpDown);
}

void TCustomRirEvozDropDown::DoGridAutoAddRow(TObject* Sender, int ARow) { Fire(OnGridAutoAddRow, Sender, ARow); }

void TCustomRirEvozDropDown::DoGridInsertRow(TObject* Sender, int ARow) { Fire(OnGridInsertRow, Sender, ARow); }

void TCustomRirEvozDropDown::DoGridInsertCol(TObject* Sender, int ARow) { Fire(OnGridInsertCol, Sender, ARow); }

void TCustomRirEvozDropDown::DoGridDeleteRow(TObject* Sender, int ARow) { Fire(OnGridDeleteRow, Sender, ARow); }

// CanAdd is passed by reference and keeps the grid's value when no handler is set.
void TCustomRirEvozDropDown::DoGridCanAddRow(TObject* Sender, bool& CanAdd) { Fire(OnGridCanAddRow, Sender, CanAdd); }

void TCustomRirEvozDropDown::DoGridCanInsertRow(TObject* Sender, int ARow, bool& CanInsert)
{
    Fire(OnGridCanInsertRow, Sender, ARow, CanInsert);
}

// CanDelete keeps the grid's value unless a handler changes it.
void TCustomRirEvozDropDown::DoGridCanDeleteRow(TObject* Sender, int ARow, bool& CanDelete)
{
    Fire(OnGridCanDeleteRow, Sender, ARow, CanDelete);
}

} // namespace DuzEzirezUderArirOver

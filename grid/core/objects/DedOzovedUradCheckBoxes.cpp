// Check boxes in cells: adding and removing them, reading and writing their
// state, the toggle of the mouse and keyboard with the group logic of
// grouped grids, and the hit test of the glyph.

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/FloatingFooter.h"
#include "grid/core/editors/RirEvozUndoRedo.h"
#include "grid/core/util/GridGuards.h"
#include "platform/rtl/MathUtils.h"

namespace {

bool IsCheckKind(TCellType Kind)
{
    switch (Kind) {
    case ctCheckBox:
    case ctDataCheckBox:
    case ctVirtCheckBox:
    case ctRowCheckBox:
    case ctTriStateCheckBox: return true;
    default: return false;
    }
}

bool IsDataKind(TCellType Kind) { return Kind == ctDataCheckBox || Kind == ctVirtCheckBox; }

// The kinds that keep a Boolean state in the object while a narrow-down
// condition is in force.
bool IsNarrowDownKind(TCellType Kind) { return Kind == ctCheckBox || IsDataKind(Kind); }

TCellVAlign CheckVAlignOf(TVAlignment VA)
{
    switch (VA) {
    case vtaCenter: return vaCenter;
    case vtaBottom: return vaBottom;
    default: return vaTop;
    }
}

} // namespace

// ---- adding and removing ----

// The row is also accepted below RowCount plus the hidden rows.
void TDedOzovedUrad::CheckValidCell(TRealCol ACol, TDisplayRow ARow)
{
    if (!StoredCols(*this).Holds(ACol) || ARow.Value < 0 || ARow.Value >= GetRowCount() + NumHiddenRows())
        throw Exception(u"Invalid cell");
}

void TDedOzovedUrad::AddCheckBox(TRealCol ACol, TDisplayRow ARow, bool State, bool Data)
{
    CheckValidCell(ACol, ARow);
    if (HoldsNode(ACol, ARow))
        return;
    CreateCellGraphic(ACol, ARow)->SetCheckBox(State, Data, true, haBeforeText, CheckVAlignOf(GetVAlignment()));
    if (Data) {
        const String Text = GetCellEx(ACol, ARow);
        if (Text != GetCheckTrue() && Text != GetCheckFalse())
            SetCellEx(ACol, ARow, State ? GetCheckTrue() : GetCheckFalse());
    }
}

void TDedOzovedUrad::AddCheckBox(TRealCol ACol, TDisplayRow ARow, TCheckBoxState State)
{
    CheckValidCell(ACol, ARow);
    if (HoldsNode(ACol, ARow))
        return;
    CreateCellGraphic(ACol, ARow)->SetCheckBox(State, true, haBeforeText, CheckVAlignOf(GetVAlignment()));
}

namespace {

// The first row of a check-box column: the last fixed row too when it
// holds the check-all box.
int FirstCheckRow(int FixedRows, bool CheckAllCheck) { return CheckAllCheck ? std::max(0, FixedRows - 1) : FixedRows; }

} // namespace

// Column 0 under HotmailRowSelect shows each row's selection as its box:
// boxes of a column put there would lie hidden behind them, yet be kept,
// counted and written out. The column members leave it alone.
void TDedOzovedUrad::AddCheckBoxColumn(int ACol, bool DefaultState, bool DataCheckBox)
{
    if (ACol == 0 && FMouseActions->GetHotmailRowSelect())
        return;
    const bool AutoCheckGroup = FGrouping->GetAutoCheckGroup();
    const int Last = GetRowCount() - GetRowsBelowData() - 1;
    for (int r = FirstCheckRow(GetFixedRows(), FMouseActions->GetCheckAllCheck()); r <= Last; ++r) {
        if (IsSummary(ShownRowOf(r)))
            continue;
        if (IsNode(ShownRowOf(r))) {
            if (AutoCheckGroup)
                AddCheckBox(StoredColOf(ACol), ShownRowOf(r), DefaultState ? cbChecked : cbUnchecked);
            else if (FGroupColumn < 0)
                AddCheckBox(StoredColOf(ACol), ShownRowOf(r), DefaultState, DataCheckBox);
        } else {
            // The fixed row's box checks every row: a plain box, so the
            // column's header keeps its text.
            AddCheckBox(StoredColOf(ACol), ShownRowOf(r), DefaultState, DataCheckBox && r >= GetFixedRows());
        }
    }
    if (AutoCheckGroup)
        Invalidate();
}

void TDedOzovedUrad::AddTriStateCheckBoxColumn(int ACol, TCheckBoxState State)
{
    if (ACol == 0 && FMouseActions->GetHotmailRowSelect())
        return;
    for (int r = FirstCheckRow(GetFixedRows(), FMouseActions->GetCheckAllCheck()); r < GetRowCount(); ++r)
        AddCheckBox(StoredColOf(ACol), ShownRowOf(r), State);
}

bool TDedOzovedUrad::TakeCheckBox(TRealCol ACol, TDisplayRow ARow)
{
    TCellGraphic* G = GetCellGraphic(ACol, ARow);
    if (!G)
        return false;
    const TCellType Kind = G->GetCellType();
    if (Kind != ctCheckBox && Kind != ctDataCheckBox && Kind != ctTriStateCheckBox)
        return false;
    G->RemoveCellBalloon();
    FreeCellGraphic(ACol, ARow);
    return true;
}

// The entries that set a box that went end with it: undo would write its
// state as text over the cell's own (a data box's entries are its text's,
// and stay).
void TDedOzovedUrad::RemoveCheckBox(TRealCol ACol, TDisplayRow ARow)
{
    if (TakeCheckBox(ACol, ARow))
        if (TRirEvozUndoRedo* Undo = GetUndoRedo())
            Undo->EndEntriesOf(ACol, { RealRowIndex(ARow) }, true);
}

// Each cell's own box: HasCheckBox answers for a covered cell with its
// area's base, which would leave the box of a cell a merge covers.
void TDedOzovedUrad::RemoveCheckBoxColumn(int ACol)
{
    const TRealCol Col = StoredColOf(ACol);
    std::vector<TRealRow> Went;
    for (int r = FirstCheckRow(GetFixedRows(), FMouseActions->GetCheckAllCheck()); r < GetRowCount(); ++r)
        if (TakeCheckBox(Col, ShownRowOf(r)))
            Went.push_back(RealRowIndex(ShownRowOf(r)));
    if (TRirEvozUndoRedo* Undo = GetUndoRedo(); Undo && !Went.empty())
        Undo->EndEntriesOf(Col, Went, true);
}

// ---- reading ----

bool TDedOzovedUrad::IsDataCheckBoxColumn(TRealCol ACol)
{
    const TDisplayRow First = ShownRowOf(GetFixedRows());
    return ShownRows(*this).Holds(First + 1) && HasDataCheckBox(ACol, First) && HasDataCheckBox(ACol, First + 1);
}

String TDedOzovedUrad::CheckTextAt(TRealCol ACol, TRealRow ARow, bool Checked)
{
    if (HiddenRowItem(ARow))
        return Checked ? GetCheckTrueText(ACol, ARow) : GetCheckFalseText(ACol, ARow);
    const TDisplayRow Shown = RealToDisplayRow(ARow);
    return Checked ? GetCheckTrueText(ACol, Shown) : GetCheckFalseText(ACol, Shown);
}

bool TDedOzovedUrad::GetCheckBoxState(TRealCol ACol, TRealRow ARow, TCheckBoxState& State)
{
    TCellGraphic* G = nullptr;
    String Text;
    bool RowSelected = false;
    if (NumHiddenRows() == 0) {
        const TDisplayRow Shown = RealToDisplayRow(ARow);
        G = GetCellGraphic(ACol, Shown);
        if (G && IsDataKind(G->GetCellType()))
            Text = GetCellEx(ACol, Shown);
        RowSelected = RowCheckSelected(Shown);
    } else if (HiddenRowItem(ARow)) {
        G = ObjectByRealRow(ACol, ARow);
        Text = CellByRealRow(ACol, ARow);
        // A hidden row has a selection of its own only while it persists.
        RowSelected = FMouseActions->GetRowSelectPersistent() && GetRowSelect(SelRowOf(ARow));
    } else {
        G = ObjectByRealRow(ACol, ARow);
        Text = CellByRealRow(ACol, ARow);
        RowSelected = G && G->GetCellBoolean();
    }
    if (!G)
        return false;
    switch (G->GetCellType()) {
    case ctCheckBox: State = BoolToCheckBoxState(G->GetCellBoolean()); return true;
    case ctDataCheckBox:
    case ctVirtCheckBox: State = BoolToCheckBoxState(Text == CheckTextAt(ACol, ARow, true)); return true;
    case ctTriStateCheckBox: State = G->GetCellCheckBoxState(); return true;
    case ctRowCheckBox:
        if (ACol != StoredColOf(0))
            return false;
        State = BoolToCheckBoxState(RowSelected);
        return true;
    default: return false;
    }
}

bool TDedOzovedUrad::GetCheckBoxState(TRealCol ACol, TRealRow ARow, bool& State)
{
    const bool RowCheckColumn = ACol == StoredColOf(0);
    auto FromCell = [&](TDisplayRow ShownRow, bool RowFromObject) {
        TCellGraphic* G = GetCellGraphic(ACol, ShownRow);
        if (!G)
            return false;
        switch (G->GetCellType()) {
        case ctCheckBox: State = G->GetCellBoolean(); return true;
        case ctDataCheckBox:
        case ctVirtCheckBox:
            State = GetCellEx(ACol, ShownRow) == GetCheckTrueText(ACol, ShownRow);
            return true;
        case ctRowCheckBox:
            if (!RowCheckColumn)
                return false;
            State = RowFromObject ? G->GetCellBoolean() : RowCheckSelected(ShownRow);
            return true;
        default: return false;
        }
    };
    // 1. No hidden rows: display and real rows are one.
    if (NumHiddenRows() == 0)
        return FromCell(RealToDisplayRow(ARow), false);
    // 2. The row check box column: the row's selection.
    if (FMouseActions->GetHotmailRowSelect() && RowCheckColumn) {
        const bool Persistent = FMouseActions->GetRowSelectPersistent();
        State = Persistent ? GetRowSelect(SelRowOf(ARow))
                           : !HiddenRowItem(ARow) && RowCheckSelected(RealToDisplayRow(ARow));
        return true;
    }
    // 3. Narrowed down: the state kept in the object, not reported.
    if (FNarrowDownActive) {
        if (TCellGraphic* G = ObjectByRealRow(ACol, ARow); G && IsNarrowDownKind(G->GetCellType()))
            State = G->GetCellBoolean();
        return false;
    }
    // 4. A hidden row: object and text from the hidden-row store.
    if (HiddenRowItem(ARow)) {
        TCellGraphic* G = ObjectByRealRow(ACol, ARow);
        if (!G)
            return false;
        switch (G->GetCellType()) {
        case ctCheckBox: State = G->GetCellBoolean(); return true;
        case ctDataCheckBox:
        case ctVirtCheckBox:
        case ctTriStateCheckBox:
            State = CellByRealRow(ACol, ARow) == GetCheckTrueText(ACol, ARow);
            return true;
        case ctRowCheckBox:
            if (!RowCheckColumn)
                return false;
            State = FMouseActions->GetRowSelectPersistent() && GetRowSelect(SelRowOf(ARow));
            return true;
        default: return false;
        }
    }
    // 5. A row in view.
    return FromCell(RealToDisplayRow(ARow), true);
}

bool TDedOzovedUrad::IsChecked(int ACol, int ARow)
{
    bool State = false;
    GetCheckBoxState(StoredColOf(ACol), StoredRowOf(ARow), State);
    return State;
}

// ---- writing ----

bool TDedOzovedUrad::SetCheckBoxState(TRealCol ACol, TRealRow ARow, bool State)
{
    // A hidden row's check box in column 0 is its selection, kept by stored
    // row; kept as shown, a hidden row has none.
    if (ACol.Value == 0 && FMouseActions->GetHotmailRowSelect() && HiddenRowItem(ARow) && !FNarrowDownActive) {
        if (!FMouseActions->GetRowSelectPersistent())
            return false;
        SetRowSelect(SelRowOf(ARow), State);
        return true;
    }
    TCellGraphic* G = ObjectByRealRow(ACol, ARow);
    if (!G)
        return false;
    const TCellType Kind = G->GetCellType();
    const bool Hidden = HiddenRowItem(ARow) != nullptr;
    const TDisplayRow Shown = RealToDisplayRow(ARow);
    auto Repaint = [&] {
        if (!Hidden)
            RepaintCell(DisplColIndex(ACol), Shown);
    };
    if (FNarrowDownActive) {
        if (!IsNarrowDownKind(Kind))
            return false;
        G->SetCellBoolean(State);
        Repaint();
        return true;
    }
    switch (Kind) {
    case ctCheckBox:
        G->SetCellBoolean(State);
        Repaint();
        return true;
    case ctTriStateCheckBox:
        G->SetCellCheckBoxState(BoolToCheckBoxState(State));
        Repaint();
        return true;
    case ctDataCheckBox:
    case ctVirtCheckBox:
        SetCellsEx(ACol, ARow, CheckTextAt(ACol, ARow, State));
        return true;
    case ctRowCheckBox:
        if (ACol != StoredColOf(0) || Hidden)
            return false;
        SetRowSelect(SelRowOf(Shown, ARow), State);
        return true;
    default: return false;
    }
}

bool TDedOzovedUrad::SetCheckBoxState(TRealCol ACol, TRealRow ARow, TCheckBoxState State)
{
    TCellGraphic* G = ObjectByRealRow(ACol, ARow);
    if (!G)
        return false;
    const bool Hidden = HiddenRowItem(ARow) != nullptr;
    auto Repaint = [&] {
        if (!Hidden)
            RepaintCell(DisplColIndex(ACol), RealToDisplayRow(ARow));
    };
    if (FNarrowDownActive) {
        if (!IsNarrowDownKind(G->GetCellType()))
            return false;
        G->SetCellBoolean(State == cbChecked);
        Repaint();
        return true;
    }
    if (G->GetCellType() != ctTriStateCheckBox)
        return false;
    G->SetCellCheckBoxState(State);
    Repaint();
    return true;
}

void TDedOzovedUrad::SetCheckBoxFromText(int ACol, int ARow, const String& Value)
{
    SetCheckBoxState(StoredColOf(ACol), StoredRowOf(ARow), Value == GetCheckTrue());
}

void TDedOzovedUrad::SetStoredRowCell(TRealCol ACol, TRealRow ARow, const String& Value, bool CheckBoxStep)
{
    // The box gets its state back, also while a narrow-down is on: the
    // narrow-down's marks are not the state a data box or the row check
    // box shows.
    const TCellGraphic* G = CheckBoxStep ? ObjectByRealRow(ACol, ARow) : nullptr;
    // The row check box is drawn for the rows in view alone; a hidden row's
    // stands for its selection all the same.
    const bool RowBox = CheckBoxStep && ACol.Value == 0 && FMouseActions->GetHotmailRowSelect();
    // A data box's state is its cell's text: a cell a merge covered since
    // takes it as its own text, the area's stays.
    const bool CoveredData
        = G && IsDataKind(G->GetCellType()) && !(StoredBaseOf(ACol, ARow) == TStoredRowCell { ACol, ARow });
    if (CoveredData) {
        SetOwnCellText(ACol, ARow, Value);
    } else if (G && G->GetCellType() == ctTriStateCheckBox) {
        // Three states: SetCheckBoxFromText would name two of them.
        GridGuards::TValueGuard States(FNarrowDownActive, false);
        SetCheckBoxState(ACol, ARow, CheckStateOfUndoText(Value));
    } else if (RowBox || (G && IsCheckKind(G->GetCellType()))) {
        GridGuards::TValueGuard States(FNarrowDownActive, false);
        SetCheckBoxFromText(ACol, ARow, Value);
    } else {
        // A cell a merge covered since keeps the text its entry gives back
        // (a split shows it again); the area's own text stays.
        SetOwnCellText(ACol, ARow, Value);
    }
}

String TDedOzovedUrad::CheckStateUndoText(TCheckBoxState State)
{
    return State == cbChecked ? GetCheckTrue() : State == cbGrayed ? String(u"-") : GetCheckFalse();
}

TCheckBoxState TDedOzovedUrad::CheckStateOfUndoText(const String& Text)
{
    if (Text == GetCheckTrue())
        return cbChecked;
    return Text == u"-" && GetCheckFalse() != u"-" ? cbGrayed : cbUnchecked;
}

void TDedOzovedUrad::SetStoredRowBox(TRealCol ACol, TRealRow ARow, const TUndoBox* Box, const String& State)
{
    // Only a box goes, or is replaced: another object the cell took since
    // (a node) stays.
    auto IsBox = [](const TObject* O) {
        const auto* G = dynamic_cast<const TCellGraphic*>(O);
        return G
            && (G->GetCellType() == ctCheckBox || G->GetCellType() == ctDataCheckBox
                || G->GetCellType() == ctTriStateCheckBox);
    };
    if (!Box) {
        TCellProperties* Props = StoredPropertiesAt(ACol, ARow);
        TObject* G = Props ? Props->GetGraphicObject() : nullptr;
        if (!IsBox(G))
            return;
        const bool Owned = Props->GetOwnsGraphicObject();
        Props->SetGraphicObject(nullptr);
        if (Owned)
            delete G;
    } else {
        if (const TCellProperties* Now = StoredPropertiesAt(ACol, ARow);
            Now && Now->GetGraphicObject() && !IsBox(Now->GetGraphicObject()))
            return;
        TCellProperties* Props = StoredPropertiesFor(ACol, ARow);
        if (!Props)
            return;
        auto Made = std::make_unique<TCellGraphic>();
        if (Box->Type == ctTriStateCheckBox)
            Made->SetCheckBox(CheckStateOfUndoText(State), true, Box->HAlign, Box->VAlign);
        else
            Made->SetCheckBox(State == GetCheckTrue(), Box->Type == ctDataCheckBox, true, Box->HAlign, Box->VAlign);
        TObject* Old = Props->GetGraphicObject();
        const bool OwnedOld = Props->GetOwnsGraphicObject();
        Props->SetGraphicObject(Made.release(), true);
        if (OwnedOld)
            delete Old;
    }
    if (const int Shown = ViewRowOf(ARow); Shown >= 0)
        RepaintCell(DisplColIndex(ACol), ShownRowOf(Shown));
}

bool TDedOzovedUrad::TakesUndo(TRealRow ARow)
{
    // The footer's row holds what the grid calculates: what was typed there
    // before it became the footer's is not written back over it. Once a
    // data row again, it takes undo again.
    return !(FFloatingFooter->GetVisible() && FFloatingFooter->GetFooterStyle() == fsFixedLastRow
        && GetRowCount() > GetFixedRows() && ViewRowOf(ARow) == GetRowCount() - 1);
}

bool TDedOzovedUrad::ApplyCheckBoxValue(TRealCol ACol, TDisplayRow ARow, bool Value)
{
    const int Shown = DisplColIndex(ACol).Value;
    if (FNarrowDownActive) {
        TCellGraphic* G = GetCellGraphic(ACol, ARow);
        if (!G || !IsNarrowDownKind(G->GetCellType()))
            return false;
        G->SetCellBoolean(Value);
        RepaintCell(ShownColOf(Shown), ARow);
        return true;
    }
    const TRealRow Real = RealRowIndex(ARow);
    TCellGraphic* G = NumHiddenRows() > 0 ? ObjectByRealRow(ACol, Real) : GetCellGraphic(ACol, ARow);
    if (!G)
        return false;
    switch (G->GetCellType()) {
    case ctCheckBox:
        if (G->GetCellBoolean() != Value) {
            G->SetCellBoolean(Value);
            CheckBoxChanged(ACol, ARow, Value);
            RepaintCell(ShownColOf(Shown), ARow);
        }
        return true;
    case ctTriStateCheckBox: G->SetCellCheckBoxState(BoolToCheckBoxState(Value)); return false;
    case ctDataCheckBox:
    case ctVirtCheckBox: {
        const String TrueText = GetCheckTrueText(ACol, ARow);
        const bool Was = GetCellEx(ACol, ARow) == TrueText;
        SetCellEx(ACol, ARow, Value ? TrueText : GetCheckFalseText(ACol, ARow));
        if (Was != Value)
            CheckBoxChanged(ACol, ARow, Value);
        return true;
    }
    case ctRowCheckBox:
        if (ACol != StoredColOf(0))
            return false;
        if (RowCheckSelected(ARow) != Value) {
            SetRowSelect(SelRowOf(ARow, Real), Value);
            CheckBoxChanged(ACol, ARow, Value);
        }
        return true;
    default: return false;
    }
}

void TDedOzovedUrad::CheckAll(TRealCol ACol)
{
    for (TDisplayRow r : ShownRows(*this).Inner(GetFixedRows(), 0))
        ApplyCheckBoxValue(ACol, r, true);
    if (NumHiddenColumns() > 0)
        RepaintCol(DisplColIndex(ACol));
}

void TDedOzovedUrad::UnCheckAll(TRealCol ACol)
{
    for (TDisplayRow r : ShownRows(*this).Inner(GetFixedRows(), 0))
        ApplyCheckBoxValue(ACol, r, false);
}

void TDedOzovedUrad::CheckBoxChanged(int ACol, int ARow, bool State)
{
    if (OnCheckBoxChange)
        InEditHandler([&] { OnCheckBoxChange(this, ACol, ARow, State); });
}

// ---- the toggle ----

bool TDedOzovedUrad::DoToggleCheckBox(int ACol, int ARow, bool ByUser)
{
    // A cell of a merged area toggles what the area shows: the box of its
    // first cell in view. A covered cell's own box is not shown, and its
    // text reads and writes the base's.
    if (ARow >= 0 && ARow < GetRowCount() && ACol >= 0 && ACol < GetAllColCount()) {
        const TStoredCell B = BaseCell(StoredColOf(ACol), ShownRowOf(ARow));
        ACol = B.Col.Value;
        ARow = B.Row.Value;
    }
    TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    if (!G)
        return false;
    const TCellType Kind = G->GetCellType();
    const String TrueText = GetCheckTrueText(StoredColOf(ACol), ShownRowOf(ARow));
    const String FalseText = GetCheckFalseText(StoredColOf(ACol), ShownRowOf(ARow));

    bool Current = G->GetCellBoolean();
    if (IsDataKind(Kind))
        Current = GetCellEx(StoredColOf(ACol), ShownRowOf(ARow)) == TrueText;
    else if (Kind == ctRowCheckBox)
        Current = RowCheckSelected(ShownRowOf(ARow));
    else if (Kind == ctTriStateCheckBox)
        Current = G->GetCellCheckBoxState() == cbChecked;
    if (OnCheckBoxCanToggle) {
        bool Allow = true;
        InEditHandler([&] { OnCheckBoxCanToggle(this, ACol, ARow, Current, Allow); });
        if (!Allow)
            return false;
    }

    const bool Group = FGrouping->GetAutoCheckGroup() && FGroupColumn >= 0 && ARow >= GetFixedRows();
    const bool NodeRow = Group && IsNode(ShownRowOf(ARow));
    // A click on a check-all box gives its column's rows one of two states:
    // like a node's box it never turns half-way, which no row could take.
    // A program's toggle of the box changes no row, and cycles as any box.
    const bool CheckAllBox = ByUser && ARow < GetFixedRows() && FMouseActions->GetCheckAllCheck();

    if (!IsCheckKind(Kind))
        return false;
    if (ByUser && !FControlLook->GetCheckAlwaysActive()) {
        bool Allow = true;
        CanEditCell(StoredColOf(ACol), ShownRowOf(ARow), Allow);
        if (!Allow)
            return false;
    }

    bool S = false;
    const TCheckBoxState TriWas = G->GetCellCheckBoxState();
    switch (Kind) {
    case ctCheckBox:
        S = !G->GetCellBoolean();
        G->SetCellBoolean(S);
        break;
    case ctTriStateCheckBox: {
        const TCheckBoxState Was = G->GetCellCheckBoxState();
        TCheckBoxState Next = cbChecked;
        if (Was == cbChecked)
            Next = cbUnchecked;
        else if (Was == cbUnchecked && !NodeRow && !CheckAllBox && FNavigation->GetToggleTriStateCheck() == tsAllStates)
            Next = cbGrayed;
        G->SetCellCheckBoxState(Next);
        S = Next == cbChecked;
        break;
    }
    case ctRowCheckBox: {
        // The row check box is the row's selection: the cell text is data.
        S = !Current;
        SetRowSelect(SelRowOf(ShownRowOf(ARow)), S);
        break;
    }
    default:
        S = GetCellEx(StoredColOf(ACol), ShownRowOf(ARow)) != TrueText;
        SetCellEx(StoredColOf(ACol), ShownRowOf(ARow), S ? TrueText : FalseText);
        break;
    }
    RepaintCell(DisplColIndex(StoredColOf(ACol)), ShownRowOf(ARow));

    if (Group) {
        if (NodeRow)
            ToggleGroupChildren(StoredColOf(ACol), ShownRowOf(ARow), S);
        else
            UpdateGroupParent(StoredColOf(ACol), ShownRowOf(ARow));
    }

    CheckBoxChanged(StoredColOf(ACol), ShownRowOf(ARow), S);
    FGridModified = true;
    // A data box's state is its text, which goes to its area's base; any
    // other box's entry sets the box toggled, this cell's own.
    // A three-state box names the state it left and the one it took.
    if (TRirEvozUndoRedo* Undo = GetUndoRedo()) {
        if (Kind == ctTriStateCheckBox)
            Undo->RegisterChange(StoredColOf(ACol), RealRowIndex(ShownRowOf(ARow)), CheckStateUndoText(TriWas),
                CheckStateUndoText(G->GetCellCheckBoxState()), ukCheckBox);
        else
            Undo->RegisterChange(StoredColOf(ACol), RealRowIndex(ShownRowOf(ARow)), S ? FalseText : TrueText,
                S ? TrueText : FalseText, IsDataKind(Kind) ? ukAsCell : ukCheckBox);
    }
    return true;
}

void TDedOzovedUrad::CheckAllRows(TRealCol ACol, bool State)
{
    TRirEvozUndoRedo* Undo = GetUndoRedo();
    // The footer's row below the data is no row of the column's.
    for (int r = GetFixedRows(); r < GetRowCount() - GetRowsBelowData(); ++r) {
        if (IsSuppressedRow(ShownRowOf(r)))
            continue;
        const TRealRow Real = RealRowIndex(ShownRowOf(r));
        TCellGraphic* G = ObjectByRealRow(ACol, Real);
        if (!G)
            continue;
        // The click is the user's change of each box: a box the user may
        // not toggle (read-only, by its area's base) keeps its state.
        if (!FControlLook->GetCheckAlwaysActive()) {
            bool Allow = true;
            CanEditCell(ACol, ShownRowOf(r), Allow);
            if (!Allow)
                continue;
        }
        const TCellType Kind = G->GetCellType();
        // A data box's state is its text, written through to its area's
        // base; any other box's is its own. What changed is what undo gives
        // back (a narrow-down's marks are the filter's, not the cells').
        const TStoredRowCell Base = StoredBaseOf(ACol, Real);
        const String TextWas = GetCellsEx(ACol, Real);
        const bool BoolWas = G->GetCellBoolean();
        const TCheckBoxState TriWas = G->GetCellCheckBoxState();
        // A narrow-down keeps two-state marks, which a three-state box has
        // none of: the box takes the state itself, as a click on it does.
        bool Set = false;
        {
            GridGuards::TValueGuard Marks(FNarrowDownActive, FNarrowDownActive && Kind != ctTriStateCheckBox);
            Set = SetCheckBoxState(ACol, Real, State);
        }
        if (!Set || !Undo)
            continue;
        if (IsDataKind(Kind)) {
            if (const String Text = GetCellsEx(ACol, Real); Text != TextWas)
                Undo->RegisterChange(Base.Col, Base.Row, TextWas, Text, ukAsCell);
        } else if (Kind == ctTriStateCheckBox) {
            if (G->GetCellCheckBoxState() != TriWas)
                Undo->RegisterChange(ACol, Real, CheckStateUndoText(TriWas), CheckStateUndoText(G->GetCellCheckBoxState()),
                    ukCheckBox);
        } else if (Kind == ctCheckBox && G->GetCellBoolean() != BoolWas) {
            Undo->RegisterChange(ACol, Real, CheckTextAt(ACol, Real, BoolWas), CheckTextAt(ACol, Real, !BoolWas), ukCheckBox);
        }
    }
}

void TDedOzovedUrad::ToggleGroupChildren(TRealCol ACol, TDisplayRow ARow, bool State)
{
    // The span counts stored rows: rows out of view (in a contracted node,
    // taken out by a filter) are the node's children too.
    const int Span = FDataViews->GetNodeSpan(ARow);
    const TRealRow Real = RealRowIndex(ARow);
    for (int i = 1; i < Span; ++i)
        SetCheckBoxState(ACol, Real + i, State);
}

void TDedOzovedUrad::UpdateGroupParent(TRealCol ACol, TDisplayRow ARow)
{
    const int Parent = FDataViews->GetParentRow(ARow);
    if (Parent < 0)
        return;
    const int Span = FDataViews->GetNodeSpan(ShownRowOf(Parent));
    const TRealRow RealParent = RealRowIndex(ShownRowOf(Parent));
    bool First = false, AllSame = true;
    for (int i = 1; i < Span; ++i) {
        bool State = false;
        GetCheckBoxState(ACol, RealParent + i, State);
        if (i == 1)
            First = State;
        else if (State != First)
            AllSame = false;
    }
    SetCheckBoxState(ACol, RealParent, AllSame ? BoolToCheckBoxState(First) : cbGrayed);
}

// ---- hit test ----

bool TDedOzovedUrad::IsInCheckBox(TRealCol Col, TDisplayRow Row, int XPos, int YPos)
{
    const int ACol = Col.Value, ARow = Row.Value;
    const TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    if (!G || !(IsCheckKind(G->GetCellType()) || G->GetCellType() == ctRadioButton))
        return false;
    if (!FMouseActions->GetPreciseCheckBoxCheck())
        return true;

    const double Scale = GetDPIScale();
    const int d = int(RoundHalfEven(2 * Scale));
    const int CheckSize = FControlLook->GetCheckSize();
    const int s = int(RoundHalfEven(CheckSize * Scale));
    const int Shown = DisplColIndex(StoredColOf(ACol)).Value;
    const TRect Cell = CellRect(ShownColOf(Shown), ShownRowOf(ARow));

    TVAlignment VA = G->GetCellVAlign() == vaBottom ? vtaBottom : G->GetCellVAlign() == vaCenter ? vtaCenter : vtaTop;
    // The event may move the box vertically; horizontally it follows the
    // cell's resolved text alignment.
    const TAlignment HA = TAlignment(ResolveCellAlignment(StoredColOf(ACol), ShownRowOf(ARow)) & 0xFF);
    if (OnGetAlignment) {
        TAlignment EventHA = HA;
        InEditHandler([&] { OnGetAlignment(this, ARow, ACol, EventHA, VA); });
    }

    TRect Box;
    switch (VA) {
    case vtaCenter: Box.Top = Cell.Top + (Cell.Height() - CheckSize) / 2; break;
    case vtaBottom: Box.Top = Cell.Bottom - d - CheckSize; break;
    default: Box.Top = Cell.Top + d; break;
    }
    Box.Bottom = Box.Top + s;

    const String Text = GetCellEx(StoredColOf(ACol), ShownRowOf(ARow));
    int TextWidth = 0;
    if (!Text.empty()) {
        TCanvas* Canvas = MeasureCanvas();
        Canvas->GetFont()->Assign(GetFonts(StoredColOf(ACol), ShownRowOf(ARow)));
        TextWidth = Canvas->TextWidth(Text);
    }
    switch (HA) {
    case taRightJustify: Box.Left = Cell.Right - d - s - TextWidth; break;
    case taCenter: Box.Left = Cell.Left + (Cell.Width() - TextWidth - s) / 2; break;
    default: Box.Left = Cell.Left + d; break;
    }
    Box.Right = Box.Left + s;
    Box = ShownInCell(Box, Cell);
    return XPos >= Box.Left && XPos < Box.Right && YPos >= Box.Top && YPos < Box.Bottom;
}

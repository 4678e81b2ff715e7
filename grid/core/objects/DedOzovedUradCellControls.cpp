// Radio buttons, radio groups, push buttons, expand buttons and balloons in
// cells: adding and removing them, their state, the selection logic of
// radio buttons and groups, and the rectangles the mouse code hits.

#include <algorithm>
#include <optional>

#include "grid/core/DedOzovedUrad.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/StringList.h"

namespace {

// Maps the grid's vertical alignment to a cell alignment. Any value other than center or bottom
// falls back to top.
TCellVAlign RadioVAlignOf(TVAlignment VA)
{
    switch (VA) {
    case vtaCenter: return vaCenter;
    case vtaBottom: return vaBottom;
    default: return vaTop;
    }
}

int ScaledRound(double v) { return int(RoundHalfEven(v)); }

} // namespace

// Takes a displayed column and row. Negative coordinates give nullptr before any mapping; the
// column is then mapped from shown to stored.
TCellGraphic* TDedOzovedUrad::DisplayCellGraphic(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0)
        return nullptr;
    return GetCellGraphic(RealColIndex(ShownColOf(ACol)), ShownRowOf(ARow));
}

// ---- radio buttons ----

void TDedOzovedUrad::AddRadioButton(TRealCol ACol, TDisplayRow ARow, bool State)
{
    // A plain radio button joins the column group rgCol, so checking it unchecks the neighbouring
    // buttons in its column.
    AddRadioButtonGroup(ACol, ARow, rgCol, State);
}

void TDedOzovedUrad::AddRadioButtonGroup(TRealCol ACol, TDisplayRow ARow, TRadioButtonGroup Group, bool State)
{
    // The row bound counts hidden rows too. With 10 rows and 3 hidden, rows 0 to 12 are accepted
    // and 13 throws.
    if (!StoredCols(*this).Holds(ACol) || ARow.Value < 0 || ARow.Value >= GetRowCount() + NumHiddenRows())
        throw Exception(u"Invalid cell");
    // A node cell keeps its node, and the call returns without any error.
    if (HoldsNode(ACol, ARow))
        return;
    // The button goes before the text and follows the grid's vertical alignment.
    CreateCellGraphic(ACol, ARow)->SetRadioButton(State, true, haBeforeText, RadioVAlignOf(GetVAlignment()), Group);
}

void TDedOzovedUrad::AddRadioButtonColumn(int ACol)
{
    // Adds an unchecked button to each row that Inner returns for the fixed-row count. Node cells
    // among them are left alone by AddRadioButtonGroup.
    for (TDisplayRow r : ShownRows(*this).Inner(GetFixedRows(), 0))
        AddRadioButton(StoredColOf(ACol), r, false);
}

void TDedOzovedUrad::AddRadioButtonGroupColumn(int ACol)
{
    // Each button is grouped along its row (rgRow), so checking one unchecks the buttons to its
    // left and right instead of those above and below.
    for (TDisplayRow r : ShownRows(*this).Inner(GetFixedRows(), 0))
        AddRadioButtonGroup(StoredColOf(ACol), r, rgRow, false);
}

void TDedOzovedUrad::RemoveRadioButton(TRealCol ACol, TDisplayRow ARow)
{
    // Removes the object only when the cell's type is exactly ctRadioButton; any other object
    // stays.
    RemoveCellGraphic(ACol, ARow, ctRadioButton);
}

void TDedOzovedUrad::RemoveRadioButtonColumn(int ACol)
{
    for (TDisplayRow r : ShownRows(*this).Inner(GetFixedRows(), 0))
        if (HasRadioButton(StoredColOf(ACol), r))
            RemoveRadioButton(StoredColOf(ACol), r);
}

bool TDedOzovedUrad::HasRadioButtonGroup(int ACol, int ARow, TRadioButtonGroup Group)
{
    // HasRadioButton and BaseCellGraphic both look at the base cell, so every cell of a merged
    // area reports the base's button and group.
    if (!HasRadioButton(StoredColOf(ACol), ShownRowOf(ARow)))
        return false;
    const TCellGraphic* G = BaseCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    return G && G->GetCellRadioGroup() == Group;
}

bool TDedOzovedUrad::IsRadioButtonChecked(TRealCol ACol, TDisplayRow ARow)
{
    // Gives false both for a cell without a button and for an unchecked one; callers cannot tell
    // these apart.
    if (!HasRadioButton(ACol, ARow))
        return false;
    const TCellGraphic* G = BaseCellGraphic(ACol, ARow);
    return G && G->GetCellBoolean();
}

bool TDedOzovedUrad::SetRadioButtonState(TRealCol ACol, TDisplayRow ARow, bool State)
{
    if (!HasRadioButton(ACol, ARow))
        return false;
    TCellGraphic* G = BaseCellGraphic(ACol, ARow);
    // Repaints only when the state really changes, yet returns true for any cell that has a
    // button.
    if (G->GetCellBoolean() != State) {
        G->SetCellBoolean(State);
        RepaintCell(DisplColIndex(ACol), ARow);
    }
    return true;
}

// Every stored column of the row. The cells of a merged area show one
// button, its base's: it is set once, checked when Index lies in the area
// (the area's other cells would turn it off again).
void TDedOzovedUrad::SetRadioButtonRowIndex(TDisplayRow ARow, TRealCol Index)
{
    const TStoredCell On = BaseCell(Index, ARow);
    std::optional<TStoredCell> Last;
    for (TRealCol c : StoredCols(*this).Inner(GetFixedCols(), 0)) {
        const TStoredCell B = BaseCell(c, ARow);
        // Last starts empty, so the first base never matches it. For example, with columns 2 to 4
        // merged in the row and Index 3, base (2,row) is visited once and checked, and columns 3
        // and 4 are skipped.
        if (B == Last)
            continue;
        Last = B;
        // Bases without a radio button make SetRadioButtonState return false without change, so
        // rows that mix buttons and other cells are fine.
        SetRadioButtonState(B.Col, B.Row, B == On);
    }
}

// Every shown row of the column, each area's button once, as above.
void TDedOzovedUrad::SetRadioButtonColumnIndex(TRealCol ACol, TDisplayRow Index)
{
    const TStoredCell On = BaseCell(ACol, Index);
    std::optional<TStoredCell> Last;
    for (TDisplayRow r : ShownRows(*this).Inner(GetFixedRows(), 0)) {
        const TStoredCell B = BaseCell(ACol, r);
        if (B == Last)
            continue;
        Last = B;
        // Each base is compared with the area that holds Index, so only that area's button ends up
        // checked.
        SetRadioButtonState(B.Col, B.Row, B == On);
    }
}

int TDedOzovedUrad::GetRadioButtonColumnIndex(int ACol)
{
    // Returns the value of the first checked row from the top, or -1 when no button in the column
    // is checked.
    for (TDisplayRow r : ShownRows(*this).Inner(GetFixedRows(), 0))
        if (IsRadioButtonChecked(StoredColOf(ACol), r))
            return r.Value;
    return -1;
}

void TDedOzovedUrad::UncheckRadioRun(int ACol, int ARow, TRadioButtonGroup Group)
{
    // Each walk stops at the first cell without a radio button: such a cell
    // splits the line into independent runs.
    auto Uncheck = [this](int c, int r) {
        // Returning false for a cell without a radio button ends the calling loop.
        TCellGraphic* G = GetCellGraphic(StoredColOf(c), ShownRowOf(r));
        if (!G || G->GetCellType() != ctRadioButton)
            return false;
        if (G->GetCellBoolean()) {
            G->SetCellBoolean(false);
            RepaintCell(DisplColIndex(StoredColOf(c)), ShownRowOf(r));
        }
        return true;
    };
    if (Group == rgCol) {
        // Columns walk rows below and then above. For example, with buttons in rows 2 to 5 and row
        // 6 empty, checking row 3 unchecks rows 4, 5 and 2. Groups other than rgCol and rgRow
        // uncheck nothing.
        for (int r = ARow + 1; r < GetRowCount() && Uncheck(ACol, r); ++r) { }
        for (int r = ARow - 1; r >= 0 && Uncheck(ACol, r); --r) { }
    } else if (Group == rgRow) {
        // The column walk counts hidden columns. With 5 shown and 2 hidden, Last is 6.
        const int Last = GetColCount() + NumHiddenColumns() - 1;
        for (int c = ACol + 1; c <= Last && Uncheck(c, ARow); ++c) { }
        for (int c = ACol - 1; c >= 0 && Uncheck(c, ARow); --c) { }
    }
}

bool TDedOzovedUrad::DoToggleRadioButton(int ACol, int ARow, bool ByUser)
{
    TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    if (!G || G->GetCellType() != ctRadioButton)
        return false;
    // Only user actions are checked. Allow starts true, so a CanEditCell that leaves it untouched
    // permits the toggle.
    if (ByUser && !FControlLook->GetRadioAlwaysActive()) {
        bool Allow = true;
        CanEditCell(StoredColOf(ACol), ShownRowOf(ARow), Allow);
        if (!Allow)
            return false;
    }
    // Toggling an already checked button does not uncheck it. It still marks the grid modified and
    // returns true.
    if (!G->GetCellBoolean()) {
        G->SetCellBoolean(true);
        RepaintCell(DisplColIndex(StoredColOf(ACol)), ShownRowOf(ARow));
        // The group comes from the clicked cell's own graphic, and the run is walked in displayed
        // column and row numbers.
        UncheckRadioRun(ACol, ARow, G->GetCellRadioGroup());
    }
    SetGridModified(true);
    return true;
}

// ---- radio groups ----

void TDedOzovedUrad::AddRadio(int ACol, int ARow, int DirRadio, int IdxRadio, TStrings* sl)
{
    // Passes the caller's list with a false flag. CreateRadio passes a list it made itself with
    // true. A nonzero DirRadio becomes true.
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow))->SetRadio(sl, false, DirRadio != 0, IdxRadio);
}

TStrings* TDedOzovedUrad::CreateRadio(TRealCol ACol, TDisplayRow ARow, int DirRadio, int IdxRadio)
{
    if (HoldsNode(ACol, ARow))
        return nullptr;
    // No list is allocated for a node cell, and nullptr is returned. Otherwise the new list is
    // returned empty for the caller to fill.
    auto* Items = new TStringList;
    CreateCellGraphic(ACol, ARow)->SetRadio(Items, true, DirRadio != 0, IdxRadio);
    return Items;
}

void TDedOzovedUrad::RemoveRadio(int ACol, int ARow)
{
    RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctRadio);
}

bool TDedOzovedUrad::GetRadioIdx(TRealCol ACol, TDisplayRow ARow, int& IdxRadio)
{
    const TCellGraphic* G = GetCellGraphic(ACol, ARow);
    if (!G || G->GetCellType() != ctRadio)
        return false;
    // On false, IdxRadio is left as the caller passed it.
    IdxRadio = G->GetCellIndex();
    return true;
}

bool TDedOzovedUrad::SetRadioIdx(TRealCol ACol, TDisplayRow ARow, int IdxRadio)
{
    TCellGraphic* G = GetCellGraphic(ACol, ARow);
    if (!G || G->GetCellType() != ctRadio)
        return false;
    G->SetCellIndex(IdxRadio);
    // Setting index -1 also empties the cell text.
    if (IdxRadio == -1)
        SetCellEx(ACol, ARow, String());
    RepaintCell(DisplColIndex(ACol), ARow);
    return true;
}

TStrings* TDedOzovedUrad::GetRadioStrings(int ACol, int ARow)
{
    // As with the other kind tests, a merged area answers with its base cell's items.
    if (!IsRadio(StoredColOf(ACol), ShownRowOf(ARow)))
        return nullptr;
    const TCellGraphic* G = BaseCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    return G ? G->GetCellRadioItems() : nullptr;
}

bool TDedOzovedUrad::StepRadioSelection(int ACol, int ARow, bool ByUser)
{
    TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    if (!G || G->GetCellType() != ctRadio)
        return false;
    if (ByUser && !FControlLook->GetRadioAlwaysActive()) {
        bool Allow = true;
        CanEditCell(StoredColOf(ACol), ShownRowOf(ARow), Allow);
        if (!Allow)
            return false;
    }
    TStrings* Items = G->GetCellRadioItems();
    const int Count = Items ? Items->GetCount() : 0;
    // A group without items has nothing to move to.
    if (Count == 0)
        return false;
    const int Index = G->GetCellIndex();
    // With an index, the selection steps forward. Without one, it steps from the item matching the
    // cell text, and text not found gives IndexOf -1 and so item 0. For example, with 3 items,
    // index 2 gives 3, which wraps to 0; text equal to item 1 gives 2.
    int Next = Index >= 0 ? Index + 1 : Items->IndexOf(GetCellEx(StoredColOf(ACol), ShownRowOf(ARow))) + 1;
    if (Next >= Count)
        Next = 0;
    // A group that followed its text keeps its own index from now on.
    if (Index >= -1)
        G->SetCellIndex(Next);
    G->SetCellVar(Variant(Next));
    SetCellEx(StoredColOf(ACol), ShownRowOf(ARow), Items->GetStrings(Next));
    RepaintCell(DisplColIndex(StoredColOf(ACol)), ShownRowOf(ARow));
    return false;
}

// ---- buttons ----

void TDedOzovedUrad::AddButton(int ACol, int ARow, int bw, int bh, const String& Caption, TCellHAlign hal,
    TCellVAlign val)
{
    // A node cell is left unchanged, as with every adder here.
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow))->SetButton(bw, bh, Caption, hal, val);
}

void TDedOzovedUrad::AddBitButton(int ACol, int ARow, int bw, int bh, const String& Caption, TBitmap* Glyph,
    TCellHAlign hal, TCellVAlign val)
{
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow))->SetBitButton(bw, bh, Caption, Glyph, hal, val);
}

TBitmap* TDedOzovedUrad::CreateBitButton(TRealCol ACol, TDisplayRow ARow, int bw, int bh, const String& Caption,
    TCellHAlign hal, TCellVAlign val)
{
    if (HoldsNode(ACol, ARow))
        return nullptr;
    // The new glyph is returned for the caller to draw on, and the graphic is marked created.
    // AddBitButton instead passes the caller's glyph and does not mark it.
    auto* Glyph = new TBitmap;
    TCellGraphic* G = CreateCellGraphic(ACol, ARow);
    G->SetBitButton(bw, bh, Caption, Glyph, hal, val);
    G->SetCellCreated(true);
    return Glyph;
}

void TDedOzovedUrad::SetButtonText(int ACol, int ARow, const String& Caption)
{
    // Sets the text of whatever object the displayed cell holds, not only of buttons.
    if (TCellGraphic* G = DisplayCellGraphic(ACol, ARow)) {
        G->SetCellText(Caption);
        RepaintCell(ShownColOf(ACol), ShownRowOf(ARow));
    }
}

String TDedOzovedUrad::GetButtonText(int ACol, int ARow)
{
    const TCellGraphic* G = DisplayCellGraphic(ACol, ARow);
    return G ? G->GetCellText() : String();
}

void TDedOzovedUrad::PushButton(TDisplayCol ACol, TDisplayRow ARow, bool push)
{
    TCellGraphic* G = DisplayCellGraphic(ACol.Value, ARow.Value);
    // Any object other than a node gets its CellBoolean set to the pushed state.
    if (!G || G->GetCellType() == ctNode)
        return;
    G->SetCellBoolean(push);
    RepaintCell(ACol, ARow);
}

void TDedOzovedUrad::RemoveButton(TRealCol ACol, TDisplayRow ARow)
{
    // Tries ctButton first and falls back to ctBitButton only when that removal did nothing.
    if (!RemoveCellGraphic(ACol, ARow, ctButton))
        RemoveCellGraphic(ACol, ARow, ctBitButton);
}

void TDedOzovedUrad::RemoveBitButton(int ACol, int ARow)
{
    RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctBitButton);
}

void TDedOzovedUrad::RemoveAllButtons()
{
    // Visits every stored column and every shown row. HasButton tests each cell through its merged
    // area's base.
    for (TRealCol c : StoredCols(*this))
        for (TDisplayRow r : ShownRows(*this))
            if (HasButton(c, r))
                RemoveButton(c, r);
}

TRect TDedOzovedUrad::CellButtonRect(TDisplayCol ACol, TDisplayRow ARow)
{
    const TCellGraphic* G = DisplayCellGraphic(ACol.Value, ARow.Value);
    if (!G)
        return TRect();
    const TRect Cell = CellRect(ACol, ARow);
    // CellValue packs the offset from the cell's corner: x in the low 16 bits and y in the high 16
    // bits. CellIndex packs the size the same way. For example, a size of 0x00140050 at DPI scale
    // 1.5 gives 120 by 30. Only the size is scaled, not the offset.
    const unsigned Offset = unsigned(ScaledRound(G->GetCellValue()));
    const unsigned Size = unsigned(G->GetCellIndex());
    TRect R;
    R.Left = Cell.Left + int(Offset & 0xFFFFu);
    R.Top = Cell.Top + int((Offset >> 16) & 0xFFFFu);
    R.Right = R.Left + ScaledRound((Size & 0xFFFFu) * GetDPIScale());
    R.Bottom = R.Top + ScaledRound(((Size >> 16) & 0xFFFFu) * GetDPIScale());
    // Full alignment stretches the button over the whole cell on that axis and ignores the packed
    // values.
    if (G->GetCellVAlign() == vaFull) {
        R.Top = Cell.Top;
        R.Bottom = Cell.Bottom;
    }
    if (G->GetCellHAlign() == haFull) {
        R.Left = Cell.Left;
        R.Right = Cell.Right;
    }
    return R;
}

// ---- expand buttons ----

void TDedOzovedUrad::AddExpand(int ACol, int ARow, int ExpandedHeight)
{
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    TCellGraphic* G = CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    // CellAngle holds the expanded height and CellIndex the collapsed one. CellVar false means
    // collapsed, and GetExpandHeight reads these back.
    G->SetCellType(ctExpand);
    G->SetCellAngle(ExpandedHeight);
    G->SetCellVar(Variant(false));
    // The collapsed height is the row's height at the time the button is added, or the default
    // height for a row outside 0 to RowCount-1.
    G->SetCellIndex(ARow >= 0 && ARow < GetRowCount() ? GetRowHeights(ARow) : GetDefaultRowHeight());
}

void TDedOzovedUrad::RemoveExpand(int ACol, int ARow)
{
    RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctExpand);
}

namespace {

bool VariantTrue(const Variant& V)
{
    // Empty, null and values that fail to convert all count as false, so an unset CellVar reads as
    // collapsed.
    if (V.IsEmpty() || V.IsNull())
        return false;
    try {
        return V.AsBoolean();
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace

bool TDedOzovedUrad::ToggleExpand(TRealCol ACol, TDisplayRow ARow)
{
    TCellGraphic* G = BaseCellGraphic(ACol, ARow);
    if (!G)
        return false;
    // Flips the stored state and returns the new one. Row heights are not changed here.
    const bool Now = !VariantTrue(G->GetCellVar());
    G->SetCellVar(Variant(Now));
    return Now;
}

bool TDedOzovedUrad::GetExpandState(TRealCol ACol, TDisplayRow ARow)
{
    const TCellGraphic* G = BaseCellGraphic(ACol, ARow);
    return G && VariantTrue(G->GetCellVar());
}

int TDedOzovedUrad::GetExpandHeight(TRealCol ACol, TDisplayRow ARow, bool Expanded)
{
    const TCellGraphic* G = BaseCellGraphic(ACol, ARow);
    // A cell without an object reports the default row height for either state.
    if (!G)
        return GetDefaultRowHeight();
    return Expanded ? G->GetCellAngle() : G->GetCellIndex();
}

int TDedOzovedUrad::ExpandedRowHeight(int ACol, int ARow, bool Expanded)
{
    const TRealCol Col = StoredColOf(ACol);
    const TDisplayRow Row = ShownRowOf(ARow);
    // Returns -1 when the cell has no expand button, so callers can tell this apart from any real
    // height.
    return HasExpand(Col, Row) ? GetExpandHeight(Col, Row, Expanded) : -1;
}

TRect TDedOzovedUrad::ExpandButtonRect(TDisplayCol ACol, TDisplayRow ARow)
{
    if (!HasExpand(RealColIndex(ACol), ARow))
        return TRect();
    const TRect Cell = CellRect(ACol, ARow);
    // Places an 11 by 11 box at the top right with 2-pixel margins. For a cell with Left 0, Right
    // 100 and Top 20, this gives (87,22,98,33), or (2,22,13,33) when ShownInCell mirrors it about
    // 100.
    return ShownInCell(TRect(Cell.Right - 13, Cell.Top + 2, Cell.Right - 2, Cell.Top + 13), Cell);
}

// ---- balloons ----

void TDedOzovedUrad::AddBalloon(int ACol, int ARow, const String& Title, const String& Text, TBalloonIcon Icon)
{
    // An empty cell gets a balloon object of its own. The listed kinds carry the balloon beside
    // their own object. Any other object leaves the call without effect.
    TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    if (!G) {
        G = CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
        G->SetCellType(ctBalloon);
        G->SetCellBalloon(Title, Text, int(Icon));
        return;
    }
    switch (G->GetCellType()) {
    case ctBalloon:
    case ctIcon:
    case ctCheckBox:
    case ctDataCheckBox:
    case ctRadioButton: G->SetCellBalloon(Title, Text, int(Icon)); break;
    default: break;
    }
}

void TDedOzovedUrad::RemoveBalloon(int ACol, int ARow)
{
    TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    if (!G)
        return;
    // A balloon mark means the balloon rides on another object, so only its data goes. Otherwise
    // the cell's ctBalloon object is removed, if there is one.
    if (G->HasBalloonMark())
        G->RemoveCellBalloon();
    else
        RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctBalloon);
}

bool TDedOzovedUrad::IsBalloon(int ACol, int ARow, String& ATitle, String& AText, int& AIcon)
{
    const TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    if (!G)
        return false;
    switch (G->GetCellType()) {
    case ctBalloon:
    case ctIcon:
    case ctCheckBox:
    case ctDataCheckBox:
    case ctRadioButton: break;
    default: return false;
    }
    const TCellBalloonData* B = G->GetCellBalloon();
    // Without balloon data the outputs keep what the caller passed.
    if (!B)
        return false;
    ATitle = B->Title;
    AText = B->Text;
    AIcon = B->Icon;
    return true;
}

// The views of the string grid's cell store (by real row, raw, wide, by
// display column, by original column, by unsorted row), the user objects
// and widths by real index, and the per-cell attributes as indexed
// properties with their row and rectangle setters.

#include "grid/core/objects/ControlList.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridUtils.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/MathUtils.h"

namespace {

// Pixels per inch the cell font heights are measured in: the grid canvas'
// once the window exists, the screen's standard density before.
int FontPixelsPerInch(TDedOzovedUrad& Grid)
{
    if (Grid.HandleAllocated())
        if (const int Dpi = GetDeviceCaps(Grid.GetCanvas()->GetHandle(), LOGPIXELSY); Dpi > 0)
            return Dpi;
    return 96;
}

} // namespace

// ---- text by real row ----

// Hidden rows keep their cells in the store's item; reading beyond the
// saved texts answers empty, writing pads them, and only stored columns
// (0 .. AllColCount - 1) are reached either way.
TStrings* TDedOzovedUrad::HiddenRowCells(TGridItem* Item, int c)
{
    TStrings* Cells = Item->GetItems();
    while (Cells->GetCount() <= c)
        Cells->Add(String());
    return Cells;
}

TStringGrid::TCellSlot* TDedOzovedUrad::CellOutOfView(TRealCol Col, TRealRow Row, bool Make)
{
    const int c = Col.Value;
    TGridItem* Item = c >= 0 ? HiddenRowItem(Row) : nullptr;
    if (!Item)
        return nullptr;
    TStringGrid::TStoredRow& Cells = Item->Cells();
    if (c >= int(Cells.size())) {
        if (!Make)
            return nullptr;
        Cells.resize(std::size_t(c) + 1);
    }
    return &Cells[std::size_t(c)];
}

// A covered cell of a merged area reads and writes its area's base,
// wherever the rows of the two stand.
String TDedOzovedUrad::GetCellsEx(TRealCol Col, TRealRow Row)
{
    const int c = Col.Value, r = Row.Value;
    if (c < 0 || r < 0)
        return String();
    if (HiddenRowItem(StoredRowOf(r))) {
        const TStringGrid::TCellSlot* Slot = c < GetAllColCount() ? CellOutOfView(Col, Row, false) : nullptr;
        if (!Slot)
            return String();
        if (Slot->Object)
            if (const TStoredRowCell Base = StoredBaseOf(Col, Row); Base != TStoredRowCell { Col, Row })
                return GetCellsEx(Base.Col, Base.Row);
        String Value = Slot->Text;
        FormatStoredRowText(Col, Row, Value);
        return Value;
    }
    return GetCellEx(Col, RealToDisplayRow(Row));
}

// SetCellEx repaints the cell where it is shown.
void TDedOzovedUrad::SetCellsEx(TRealCol Col, TRealRow Row, const String& Value)
{
    const int c = Col.Value;
    if (TGridItem* Item = HiddenRowItem(Row)) {
        if (c < 0 || c >= GetAllColCount())
            return;
        if (const TStoredRowCell Base = StoredBaseOf(Col, Row); Base != TStoredRowCell { Col, Row })
            SetCellsEx(Base.Col, Base.Row, Value);
        else
            HiddenRowCellsToWrite(Item, c)->SetStrings(c, Value);
        return;
    }
    SetCellEx(Col, RealToDisplayRow(Row), Value);
}

String TDedOzovedUrad::GetGridCellsEx(TRealCol Col, TRealRow Row)
{
    const int c = Col.Value, r = Row.Value;
    if (c < 0 || r < 0)
        return String();
    if (TGridItem* Item = HiddenRowItem(StoredRowOf(r))) {
        TStrings* Cells = Item->GetItems();
        return c < GetAllColCount() && c < Cells->GetCount() ? Cells->GetStrings(c) : String();
    }
    return GetGridCell(Col, RealToDisplayRow(Row));
}

void TDedOzovedUrad::SetGridCellsEx(TRealCol Col, TRealRow Row, const String& Value)
{
    const int c = Col.Value;
    if (TGridItem* Item = HiddenRowItem(Row)) {
        if (c >= 0 && c < GetAllColCount())
            HiddenRowCellsToWrite(Item, c)->SetStrings(c, Value);
        return;
    }
    SetGridCell(Col, RealToDisplayRow(Row), Value);
}

String TDedOzovedUrad::GetWideCellsEx(TRealCol c, TRealRow r) { return VuzEraz::DecodeWideCellText(GetCellsEx(c, r)); }
String TDedOzovedUrad::GetWideCells(TRealCol c, TDisplayRow r) { return VuzEraz::DecodeWideCellText(GetCellEx(c, r)); }

// ---- original columns and unsorted rows ----

// While grouped the recorded order lacks the grouped column (its removal
// took its entry out and closed the gap), yet callers still name columns
// by their places with it: a place right of it is one less in the order,
// and the grouped column itself has no place in the grid.
int TDedOzovedUrad::ColumnPosition(TRealCol StoredCol) const
{
    int ACol = StoredCol.Value;
    if (FGroupColumn != -1) {
        if (ACol == FGroupColumnId)
            return -1;
        if (ACol > FGroupColumnId)
            --ACol;
    }
    if (FColumnOrder->Count() == 0)
        return ACol;
    const int Last = std::min(GetAllColCount(), FColumnOrder->Count());
    for (int i = 0; i < Last; ++i)
        if (FColumnOrder->GetInteger(i) == ACol)
            return i;
    return ACol;
}

int TDedOzovedUrad::OriginalColumn(int c) const { return ColumnPosition(StoredColOf(c)); }

String TDedOzovedUrad::GetOriginalCells(int c, int r)
{
    const int Col = OriginalColumn(c);
    return Col < 0 ? String() : GetCellEx(StoredColOf(Col), ShownRowOf(r));
}

void TDedOzovedUrad::SetOriginalCells(int c, int r, const String& Value)
{
    // The grouped column's cells live only in its headers until UnGroup:
    // no other column takes the write.
    if (const int Col = OriginalColumn(c); Col >= 0)
        SetCellEx(StoredColOf(Col), ShownRowOf(r), Value);
}

int TDedOzovedUrad::UnSortedCellRow(int c, int r)
{
    const int Count = FSortRowXRef->Count();
    if (Count == 0 || Count < r || (!FSortXRefTags.empty() && !SortXRefHolds(-1)))
        return r;
    // After sorts of one column alone the other columns' cells never moved.
    if (FSortXRefKind == -2 || (FSortXRefKind > 0 && UndoColTagAt(StoredColOf(c)) != FSortXRefKind))
        return r;
    for (int i = 0; i < Count; ++i)
        if (FSortRowXRef->GetInteger(i) == r)
            return i;
    return Count;
}

int TDedOzovedUrad::SortedRowIndex(int ARow) const
{
    return ARow >= 0 && ARow < FSortRowXRef->Count() ? FSortRowXRef->GetInteger(ARow) : ARow;
}

int TDedOzovedUrad::UnSortedRowIndex(int ARow) const
{
    const int Count = FSortRowXRef->Count();
    if (Count == 0)
        return ARow;
    for (int i = 0; i < Count; ++i)
        if (FSortRowXRef->GetInteger(i) == ARow)
            return i;
    return Count;
}

// ---- objects and widths by real index ----

TObject* TDedOzovedUrad::GetObjectsEx(TRealCol Col, TRealRow Row)
{
    const int c = Col.Value;
    if (TGridItem* Item = HiddenRowItem(Row)) {
        TStrings* Cells = Item->GetItems();
        if (c < 0 || c >= GetAllColCount() || c >= Cells->GetCount())
            return nullptr;
        TObject* Saved = Cells->GetObjects(c);
        if (auto* Props = dynamic_cast<TCellProperties*>(Saved))
            return Props->GetCellObject();
        return Saved; // a plain object kept there as it is
    }
    return GetObjectEx(Col, RealToDisplayRow(Row));
}

void TDedOzovedUrad::SetObjectsEx(TRealCol Col, TRealRow Row, TObject* Value)
{
    const int c = Col.Value;
    if (TGridItem* Item = HiddenRowItem(Row)) {
        if (c < 0 || c >= GetAllColCount())
            return;
        TStrings* Cells = HiddenRowCellsToWrite(Item, c);
        if (auto* Props = dynamic_cast<TCellProperties*>(Cells->GetObjects(c))) {
            Props->SetCellObject(Value);
            return;
        }
        // Blank: the row in view at its place is another row, whose look
        // this cell does not have.
        auto* Props = new TCellProperties(this, c, RealToDisplayRow(Row).Value);
        Props->SetAlignment(DefaultCellAlignment());
        Props->SetCellObject(Value);
        Cells->SetObjects(c, Props);
        return;
    }
    SetObjectEx(Col, RealToDisplayRow(Row), Value);
}

int TDedOzovedUrad::GetAllColWidths(TRealCol Col) const
{
    const int c = Col.Value;
    if (IsHiddenColumn(StoredColOf(c)) && c < int(FAllColWidths.size()))
        return FAllColWidths[std::size_t(c)];
    const int Shown = RealToDisplayCol(Col).Value;
    return Shown >= 0 && Shown < GetColCount() ? GetColWidths(Shown) : GetDefaultColWidth();
}

void TDedOzovedUrad::SetAllColWidths(TRealCol Col, int Value)
{
    const int c = Col.Value;
    if (c >= 0 && c < int(FAllColWidths.size()))
        FAllColWidths[std::size_t(c)] = Value;
    if (IsHiddenColumn(StoredColOf(c)))
        return;
    const int Shown = RealToDisplayCol(Col).Value;
    if (Shown >= 0 && Shown < GetColCount())
        SetColWidths(Shown, Value);
}

// ---- per-cell attributes ----

void TDedOzovedUrad::RepaintAttributeCell(TRealCol c, TDisplayRow r)
{
    if (FUpdateCount == 0)
        RepaintCell(DisplColIndex(c), r);
}

TColor TDedOzovedUrad::GetColors(TRealCol c, TDisplayRow r) const
{
    const TCellProperties* p = PropertiesAt(c, r);
    return p ? p->GetBrushColor() : clNone;
}

void TDedOzovedUrad::SetColors(TRealCol c, TDisplayRow r, TColor Value)
{
    GetCellProperties(c, r)->SetBrushColor(Value);
    RepaintAttributeCell(c, r);
}

TColor TDedOzovedUrad::GetColorsTo(TRealCol c, TDisplayRow r) const
{
    const TCellProperties* p = PropertiesAt(c, r);
    return p ? p->GetBrushColorTo() : clNone;
}

void TDedOzovedUrad::SetColorsTo(TRealCol c, TDisplayRow r, TColor Value)
{
    GetCellProperties(c, r)->SetBrushColorTo(Value);
    RepaintCell(DisplColIndex(c), r);
}

TCellGradientDirection TDedOzovedUrad::GetGradients(TRealCol c, TDisplayRow r) const
{
    const TCellProperties* p = PropertiesAt(c, r);
    return p ? p->GetGradientDirection() : GradientVertical;
}

void TDedOzovedUrad::SetGradients(TRealCol c, TDisplayRow r, TCellGradientDirection Value)
{
    GetCellProperties(c, r)->SetGradientDirection(Value);
    RepaintCell(DisplColIndex(c), r);
}

TColor TDedOzovedUrad::GetFontColors(TRealCol c, TDisplayRow r) const
{
    const TCellProperties* p = PropertiesAt(c, r);
    return p ? p->GetFontColor() : clNone;
}

void TDedOzovedUrad::SetFontColors(TRealCol c, TDisplayRow r, TColor Value)
{
    GetCellProperties(c, r)->SetFontColor(Value);
    RepaintAttributeCell(c, r);
}

TFontStyles TDedOzovedUrad::GetFontStyles(TRealCol c, TDisplayRow r) const
{
    const TCellProperties* p = PropertiesAt(c, r);
    return p ? p->GetFontStyle() : TFontStyles {};
}

void TDedOzovedUrad::SetFontStyles(TRealCol c, TDisplayRow r, TFontStyles Value)
{
    GetCellProperties(c, r)->SetFontStyle(Value);
    RepaintAttributeCell(c, r);
}

int TDedOzovedUrad::GetFontSizes(TRealCol c, TDisplayRow r)
{
    const TCellProperties* p = PropertiesAt(c, r);
    const int Height = p && p->GetFontSize() != 0 ? p->GetFontSize() : GetFont()->GetHeight();
    return MulDiv(-Height, 72, FontPixelsPerInch(*this));
}

void TDedOzovedUrad::SetFontSizes(TRealCol c, TDisplayRow r, int Value)
{
    const int Dpi = HandleAllocated() ? FontPixelsPerInch(*this) : 96;
    GetCellProperties(c, r)->SetFontSize(-MulDiv(Value, Dpi, 72));
    RepaintAttributeCell(c, r);
}

String TDedOzovedUrad::GetFontNames(TRealCol c, TDisplayRow r) const
{
    const TCellProperties* p = PropertiesAt(c, r);
    return p && !p->GetFontName().empty() ? p->GetFontName() : GetFont()->GetName();
}

void TDedOzovedUrad::SetFontNames(TRealCol c, TDisplayRow r, const String& Value)
{
    GetCellProperties(c, r)->SetFontName(Value);
    RepaintAttributeCell(c, r);
}

TFont* TDedOzovedUrad::GetFonts(TRealCol c, TDisplayRow r)
{
    const TCellProperties* p = PropertiesAt(c, r);
    if (!p)
        return GetFont();
    // What the cell has no font of its own for, it shows of the grid's.
    FScratchFont->SetName(!p->GetFontName().empty() ? p->GetFontName() : GetFont()->GetName());
    FScratchFont->SetHeight(p->GetFontSize() != 0 ? p->GetFontSize() : GetFont()->GetHeight());
    FScratchFont->SetStyle(!p->GetFontStyle().Empty() ? p->GetFontStyle() : GetFont()->GetStyle());
    FScratchFont->SetColor(p->GetFontColor() != clNone ? p->GetFontColor() : GetFont()->GetColor());
    return FScratchFont.get();
}

void TDedOzovedUrad::SetFonts(TRealCol c, TDisplayRow r, TFont* Value)
{
    if (!Value)
        return;
    TCellProperties* p = GetCellProperties(c, r);
    p->SetFontName(Value->GetName());
    p->SetFontSize(Value->GetHeight());
    p->SetFontStyle(Value->GetStyle());
    p->SetFontColor(Value->GetColor());
    RepaintAttributeCell(c, r);
}

TAlignment TDedOzovedUrad::GetAlignments(TRealCol c, TDisplayRow r) const
{
    const TCellProperties* p = PropertiesAt(c, r);
    return p ? p->GetAlignment() : taLeftJustify;
}

void TDedOzovedUrad::SetAlignments(TRealCol c, TDisplayRow r, TAlignment Value)
{
    GetCellProperties(c, r)->SetAlignment(Value);
    RepaintAttributeCell(c, r);
}

bool TDedOzovedUrad::GetWordWraps(TRealCol c, TDisplayRow r) { return GetCellProperties(c, r)->GetWordWrap(); }

void TDedOzovedUrad::SetWordWraps(TRealCol c, TDisplayRow r, bool Value)
{
    GetCellProperties(c, r)->SetWordWrap(Value);
    RepaintAttributeCell(c, r);
}

bool TDedOzovedUrad::GetReadOnly(TRealCol c, TDisplayRow r) const
{
    const TCellProperties* p = PropertiesAt(c, r);
    return p && p->GetReadOnly();
}

void TDedOzovedUrad::SetReadOnly(TRealCol c, TDisplayRow r, bool Value)
{
    GetCellProperties(c, r)->SetReadOnly(Value);
    RepaintAttributeCell(c, r);
}

// ---- cell controls ----

TControl* TDedOzovedUrad::GetCellControls(TRealCol c, TDisplayRow r) const
{
    const TCellProperties* p = PropertiesAt(c, r);
    return p ? p->GetControl() : nullptr;
}

// The control list keys a cell by real row, on the way in and out.
void TDedOzovedUrad::SetCellControls(TRealCol Col, TDisplayRow r, TControl* Value)
{
    const TRealRow Row = RealRowIndex(r);
    if (!Value) {
        TCellProperties* p = PropertiesAt(Col, r);
        if (!p)
            return;
        if (p->GetControl()) {
            if (const int i = FControlList->ControlIndex(Col, Row); i >= 0)
                FControlList->RemoveControl(i);
            FNumCellControls = std::max(0, FNumCellControls - 1);
        }
        p->SetControl(nullptr);
        RepaintAttributeCell(Col, r);
        return;
    }
    TCellProperties* p = GetCellProperties(Col, r);
    for (int i = FControlList->ControlIndex(Col, Row); i >= 0; i = FControlList->ControlIndex(Col, Row))
        FControlList->RemoveControl(i);
    if (!p->GetControl())
        ++FNumCellControls;
    if (p->GetControl() != Value)
        HookCellControl(Value);
    FControlList->AddControl(Col, Row, Value);
    p->SetControl(Value);
    Value->SetParent(this);
    // A hidden column has no place in view: the control shows with it.
    if (IsHiddenColumn(Col)) {
        Value->SetVisible(false);
        return;
    }
    const TRect Cell = CellRect(DisplColIndex(Col), r);
    Value->SetBounds(Cell.Left, Cell.Top, std::max(0, Cell.Width() - 1), std::max(0, Cell.Height() - 1));
}

// ---- whole rows ----

// What new properties of the cell get, made the way GetCellProperties
// makes them: with a blank properties object in the slot meanwhile.
std::unique_ptr<TCellProperties> TDedOzovedUrad::NewCellLooks(TRealCol Col, TDisplayRow Row)
{
    const int c = Col.Value, r = Row.Value;
    TObject* Slot = GetStoredObject(c, r);
    TCellProperties Blank(this, c, r);
    Blank.SetAlignment(DefaultCellAlignment());
    SetStoredObject(c, r, &Blank);
    std::unique_ptr<TCellProperties> Fresh;
    try {
        Fresh.reset(NewCellProperties(Col, Row));
    } catch (...) {
        SetStoredObject(c, r, Slot);
        throw;
    }
    SetStoredObject(c, r, Slot);
    return Fresh;
}

// True when the properties of (c, r) hold nothing a cell without them
// would not show: no object, control, merge or calculation, and every
// attribute as a new properties object gets it (a colour may also be
// unset).
bool TDedOzovedUrad::HoldsOnlyDefaults(TRealCol Col, TDisplayRow Row, const TCellProperties& p, bool Streamed)
{
    if (!Streamed && (p.GetCalcObject() || p.GetCalcType() != acNONE || p.GetMergeCollaps()))
        return false;
    // A contracted node row marks every cell of it that has properties; the
    // mark tells something only of a cell in an area (which it collapses).
    if (p.GetGraphicObject() || p.GetCellObject() || p.GetControl() || (p.GetMergeCollaps() && InMergedArea(Col, Row))
        || IsMergedCell(Col, Row))
        return false;
    const std::unique_ptr<TCellProperties> Fresh = NewCellLooks(Col, Row);
    auto Unset = [](TColor v, TColor Default) { return v == clNone || v == Default; };
    // A font left unset follows the grid's, as a cell without properties
    // does; one set on purpose is the cell's own, the grid's or not.
    const bool Font = (p.GetFontName().empty() || p.GetFontName() == Fresh->GetFontName())
        && (p.GetFontSize() == 0 || p.GetFontSize() == Fresh->GetFontSize())
        && (p.GetFontStyle().Empty() || p.GetFontStyle() == Fresh->GetFontStyle());
    // A new cell where the selection stands gets no colour, elsewhere the
    // grid's: either is the colour of a cell without one of its own.
    const bool Brush = Unset(p.GetBrushColor(), Fresh->GetBrushColor()) || p.GetBrushColor() == GetColor();
    return Brush && Unset(p.GetBrushColorTo(), Fresh->GetBrushColorTo())
        && Unset(p.GetFontColor(), Fresh->GetFontColor()) && p.GetBrushStyle() == Fresh->GetBrushStyle()
        && p.GetAlignment() == Fresh->GetAlignment() && p.GetVAlignment() == Fresh->GetVAlignment()
        && p.GetWordWrap() == Fresh->GetWordWrap() && Font
        && p.GetGradientDirection() == Fresh->GetGradientDirection() && p.GetBorderWidth() == Fresh->GetBorderWidth()
        && p.GetBorderColor() == Fresh->GetBorderColor() && p.GetEditor() == Fresh->GetEditor()
        && p.GetReadOnly() == Fresh->GetReadOnly() && p.GetNodeLevel() == Fresh->GetNodeLevel();
}

void TDedOzovedUrad::ResetRowColour(TDisplayRow r, void (TCellProperties::*Reset)(TColor))
{
    for (TRealCol c : StoredCols(*this).Inner(GetFixedCols(), 0)) {
        TCellProperties* p = PropertiesAt(c, r);
        if (!p)
            continue;
        (p->*Reset)(clNone);
        if (HoldsOnlyDefaults(c, r, *p))
            FreeCellProperties(c, r);
    }
}

void TDedOzovedUrad::SetRowColor(TDisplayRow Row, TColor Value)
{
    const int r = Row.Value;
    if (Value == clNone)
        ResetRowColour(Row, &TCellProperties::SetBrushColor);
    else
        for (TRealCol c : StoredCols(*this).Inner(GetFixedCols(), 0))
            GetCellProperties(c, Row)->SetBrushColor(Value);
    RepaintRow(ShownRowOf(r));
}

void TDedOzovedUrad::SetRowColorTo(TDisplayRow Row, TColor Value)
{
    const int r = Row.Value;
    if (Value == clNone)
        ResetRowColour(Row, &TCellProperties::SetBrushColorTo);
    else
        for (TRealCol c : StoredCols(*this).Inner(GetFixedCols(), 0))
            GetCellProperties(c, Row)->SetBrushColorTo(Value);
    RepaintRow(ShownRowOf(r));
}

void TDedOzovedUrad::SetRowFontColor(TDisplayRow Row, TColor Value)
{
    const int r = Row.Value;
    if (Value == clNone)
        ResetRowColour(Row, &TCellProperties::SetFontColor);
    else
        for (TRealCol c : StoredCols(*this).Inner(GetFixedCols(), 0))
            GetCellProperties(c, Row)->SetFontColor(Value);
    RepaintRow(ShownRowOf(r));
}

// ---- rectangles ----

// The rectangle's columns are stored ones, its rows shown ones.
template<class Apply>
void TDedOzovedUrad::ForEachCell(const TGridRect& GridRect, Apply Fn) const
{
    for (TRealCol c : IndexRange(StoredColOf(GridRect.Left), StoredColOf(GridRect.Right)))
        for (TDisplayRow r : IndexRange(ShownRowOf(GridRect.Top), ShownRowOf(GridRect.Bottom)))
            Fn(c, r);
}

void TDedOzovedUrad::SetCellColor(const TGridRect& GridRect, TColor AColor)
{
    ForEachCell(GridRect, [&](TRealCol c, TDisplayRow r) { SetColors(c, r, AColor); });
}

void TDedOzovedUrad::SetCellTextColor(const TGridRect& GridRect, TColor AColor)
{
    ForEachCell(GridRect, [&](TRealCol c, TDisplayRow r) { SetFontColors(c, r, AColor); });
}

void TDedOzovedUrad::SetCellFontName(const TGridRect& GridRect, const String& AName)
{
    ForEachCell(GridRect, [&](TRealCol c, TDisplayRow r) { SetFontNames(c, r, AName); });
}

void TDedOzovedUrad::SetCellFontSize(const TGridRect& GridRect, int ASize)
{
    ForEachCell(GridRect, [&](TRealCol c, TDisplayRow r) { SetFontSizes(c, r, ASize); });
}

void TDedOzovedUrad::SetAlignment(const TGridRect& GridRect, TAlignment AAlignment)
{
    ForEachCell(GridRect, [&](TRealCol c, TDisplayRow r) { SetAlignments(c, r, AAlignment); });
}

void TDedOzovedUrad::SetFontStyle(const TGridRect& GridRect, TFontStyle AStyle, bool DoSet)
{
    ForEachCell(GridRect, [&](TRealCol c, TDisplayRow r) {
        const TFontStyles Styles = GetFontStyles(c, r);
        SetFontStyles(c, r, DoSet ? Styles + AStyle : Styles - AStyle);
    });
}

bool TDedOzovedUrad::IsAlignment(const TGridRect& GridRect, TAlignment AAlignment) const
{
    bool All = true;
    ForEachCell(GridRect, [&](TRealCol c, TDisplayRow r) { All = All && GetAlignments(c, r) == AAlignment; });
    return All;
}

bool TDedOzovedUrad::IsFontStyle(const TGridRect& GridRect, TFontStyle AStyle) const
{
    bool All = true;
    ForEachCell(GridRect, [&](TRealCol c, TDisplayRow r) { All = All && GetFontStyles(c, r).Contains(AStyle); });
    return All;
}

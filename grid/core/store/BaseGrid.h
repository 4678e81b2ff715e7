#pragma once
// The base grid: the cell model over the platform string grid. Cell text
// stays in the platform's sparse store; the object slot of a cell holds a
// TCellProperties made the first time the cell needs one (colours, font,
// alignment, editor kind, merge span, the user's object, a cell graphic).
// Merged areas live entirely in those properties (BaseGridMerge.cpp).
//
// Ownership: the grid owns every TCellProperties in its slots and frees
// them explicitly (FreeCellProperties, FreeCellPropertiesRange, the
// destructor). Slots are plain pointers because row operations copy them
// from one row to another for a while, so no slot is a unique owner.
// A properties object owns its graphic object only when the grid made it
// (GetOwnsGraphicObject); a graphic object handed in stays its giver's, and
// so does the user's object.

#include <climits>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "grid/core/store/GridIndex.h"
#include "platform/vcl/Grids.h"
#include "platform/vcl/StdCtrls.h"

class TBaseGrid;
class TRirEvozUndoRedo;
struct TUndoBox;

enum TVAlignment { vtaTop, vtaCenter, vtaBottom };
QT_ENUM(TVAlignment, vtaTop, vtaCenter, vtaBottom)
enum TCellGradientDirection { GradientVertical, GradientHorizontal };
QT_ENUM(TCellGradientDirection, GradientVertical, GradientHorizontal)
enum TColumnCalcType { acNONE, acSUM, acAVG, acCOUNT, acMIN, acMAX, acSPREAD, acCUSTOM, acDISTINCT, acSTDDEV };
QT_ENUM(TColumnCalcType, acNONE, acSUM, acAVG, acCOUNT, acMIN, acMAX, acSPREAD, acCUSTOM, acDISTINCT, acSTDDEV)

// The editor kinds of a cell.
enum TEditorType {
    edNormal, edSpinEdit, edComboEdit, edComboList, edEditBtn, edCheckBox, edDateEdit, edDateEditUpDown, edTimeEdit,
    edButton, edDataCheckBox, edNumeric, edPositiveNumeric, edFloat, edCapital, edMixedCase, edPassword, edUnitEditBtn,
    edLowerCase, edUpperCase, edFloatSpinEdit, edTimeSpinEdit, edDateSpinEdit, edNumericEditBtn, edFloatEditBtn,
    edCustom, edRichEdit, edNone, edDateTimeEdit, edValidChars, edTrackbarDropDown, edMemoDropDown,
    edCalculatorDropDown, edTimePickerDropDown, edDetailDropDown, edGridDropDown, edColorPickerDropDown,
    edImagePickerDropDown, edRirEvozDropDown, edControlDropDown, edPositiveFloat, edNumericUnitEditBtn,
    edFloatUnitEditBtn, edMaskEditBtn
};
QT_ENUM(TEditorType, edNormal, edSpinEdit, edComboEdit, edComboList, edEditBtn, edCheckBox, edDateEdit,
    edDateEditUpDown, edTimeEdit, edButton, edDataCheckBox, edNumeric, edPositiveNumeric, edFloat, edCapital,
    edMixedCase, edPassword, edUnitEditBtn, edLowerCase, edUpperCase, edFloatSpinEdit, edTimeSpinEdit, edDateSpinEdit,
    edNumericEditBtn, edFloatEditBtn, edCustom, edRichEdit, edNone, edDateTimeEdit, edValidChars, edTrackbarDropDown,
    edMemoDropDown, edCalculatorDropDown, edTimePickerDropDown, edDetailDropDown, edGridDropDown,
    edColorPickerDropDown, edImagePickerDropDown, edRirEvozDropDown, edControlDropDown, edPositiveFloat,
    edNumericUnitEditBtn, edFloatUnitEditBtn, edMaskEditBtn)

// The kinds the grid's text editor edits.
constexpr bool IsTextEditorKind(TEditorType Kind)
{
    switch (Kind) {
    case edNormal: case edNumeric: case edPositiveNumeric: case edFloat: case edCapital: case edMixedCase:
    case edPassword: case edLowerCase: case edUpperCase: case edValidChars: case edPositiveFloat:
        return true;
    default:
        return false;
    }
}

enum TGridSelectionStyle { ssDefault, ssVista, ssWin7, ssOffice2007 };
QT_ENUM(TGridSelectionStyle, ssDefault, ssVista, ssWin7, ssOffice2007)
enum THoverRowCell { hcNormal, hcFixed, hcSelected, hcGroupHeader, hcGroupSummary };
QT_ENUM(THoverRowCell, hcNormal, hcFixed, hcSelected, hcGroupHeader, hcGroupSummary)
using THoverRowCells = Set<THoverRowCell>;

using TGetDisplTextEvent = std::function<void(TObject* Sender, int ACol, int ARow, String& Value)>;
using TGetDisplWideTextEvent = std::function<void(TObject* Sender, int ACol, int ARow, String& Value)>;

class TCellProperties : public TPersistent {
    QT_CLASS(TCellProperties, TPersistent)
public:
    TCellProperties(TBaseGrid* AOwner = nullptr, int ACol = 0, int ARow = 0);

    TBaseGrid* GetOwnerGrid() const { return FOwnerGrid; }
    int GetOwnerCol() const { return FOwnerCol; }
    void SetOwnerCol(int v) { FOwnerCol = v; }
    int GetOwnerRow() const { return FOwnerRow; }
    void SetOwnerRow(int v) { FOwnerRow = v; }
    TObject* GetCellObject() const { return FObject; }
    void SetCellObject(TObject* v) { FObject = v; }
    TObject* GetGraphicObject() const { return FGraphicObject; }
    // Owned: the grid made the object and frees it with the properties.
    void SetGraphicObject(TObject* v, bool Owned = false)
    {
        FGraphicObject = v;
        FOwnsGraphic = v && Owned;
    }
    bool GetOwnsGraphicObject() const { return FOwnsGraphic; }
    TBrushStyle GetBrushStyle() const { return FBrushStyle; }
    void SetBrushStyle(TBrushStyle v) { FBrushStyle = v; }
    TColor GetBrushColor() const { return FBrushColor; }
    void SetBrushColor(TColor v);
    TColor GetBrushColorTo() const { return FBrushColorTo; }
    void SetBrushColorTo(TColor v);
    int GetFontSize() const { return FFontHeight; }
    void SetFontSize(int v) { FFontHeight = v; }
    TColor GetFontColor() const { return FFontColor; }
    void SetFontColor(TColor v) { FFontColor = v; }
    TFontStyles GetFontStyle() const { return FFontStyle; }
    void SetFontStyle(TFontStyles v) { FFontStyle = v; }
    // The Y span as read: 0 while the area is collapsed.
    int GetCellSpanY() const { return FMergeCollaps ? 0 : FCellSpanY; }
    void SetCellSpanY(int v) { FCellSpanY = v; }
    int GetCellSpanX() const { return FCellSpanX; }
    void SetCellSpanX(int v) { FCellSpanX = v; }
    int GetBorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int v) { FBorderWidth = v; }
    TColor GetBorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor v) { FBorderColor = v; }
    TAlignment GetAlignment() const { return FAlignment; }
    void SetAlignment(TAlignment v) { FAlignment = v; }
    TVAlignment GetVAlignment() const { return FVAlignment; }
    void SetVAlignment(TVAlignment v);
    int GetPaintID() const { return FPaintID; }
    void SetPaintID(int v) { FPaintID = v; }
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v);
    bool GetIsBaseCell() const { return FIsBaseCell; }
    void SetIsBaseCell(bool v) { FIsBaseCell = v; }
    TColumnCalcType GetCalcType() const { return FCalcType; }
    void SetCalcType(TColumnCalcType v) { FCalcType = v; }
    TObject* GetCalcObject() const { return FCalcObject; }
    void SetCalcObject(TObject* v) { FCalcObject = v; }
    int GetNodeLevel() const { return FNodeLevel; }
    void SetNodeLevel(int v) { FNodeLevel = v; }
    TEditorType GetEditor() const { return FEditor; }
    void SetEditor(TEditorType v) { FEditor = v; }
    const String& GetFontName() const { return FFontName; }
    void SetFontName(const String& v) { FFontName = v; }
    bool GetReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool v) { FReadOnly = v; }
    TCellGradientDirection GetGradientDirection() const { return FGradientDirection; }
    void SetGradientDirection(TCellGradientDirection v) { FGradientDirection = v; }
    TControl* GetControl() const { return FControl; }
    void SetControl(TControl* v) { FControl = v; }
    bool GetMergeCollaps() const { return FMergeCollaps; }
    void SetMergeCollaps(bool v) { FMergeCollaps = v; }
    // The text a group calculation wrote into the cell (of a node row the
    // program made): while the cell holds it, it is the calculation's, no
    // value of its column, as a group header's is none.
    void SetGroupCalcText(const String& v) { FGroupCalcText = v; }
    bool HoldsGroupCalc(const String& Text) const { return FGroupCalcText && *FGroupCalcText == Text; }
    // Whether a group calculation ever wrote into the cell (a cheap test
    // before its text is read).
    bool HasGroupCalc() const { return FGroupCalcText.has_value(); }

    // The base cell of the area this cell (at c, r) belongs to.
    TPoint GetBaseCell(int c, int r) const;
    // Copies the look, spans and user object; not BrushColorTo, the
    // graphic object, the calculation or the gradient direction.
    void Assign(TPersistent* Source) override;

private:
    friend class TBaseGrid;
    void RepaintOwnerCell();
    TBaseGrid* FOwnerGrid { nullptr };
    int FOwnerCol { 0 };
    int FOwnerRow { 0 };
    TObject* FObject { nullptr };
    TObject* FGraphicObject { nullptr };
    bool FOwnsGraphic { false };
    TBrushStyle FBrushStyle { bsSolid };
    TColor FBrushColor { clNone };
    TColor FBrushColorTo { clNone };
    int FFontHeight { 0 };
    TColor FFontColor { clNone };
    TFontStyles FFontStyle;
    int FCellSpanY { -1 };
    int FCellSpanX { -1 };
    int FBorderWidth { 0 };
    TColor FBorderColor { TColor(0) };
    TAlignment FAlignment { taLeftJustify };
    TVAlignment FVAlignment { vtaTop };
    int FPaintID { 0 };
    bool FWordWrap { true };
    bool FIsBaseCell { true };
    TColumnCalcType FCalcType { acNONE };
    TObject* FCalcObject { nullptr };
    int FNodeLevel { 0 };
    TEditorType FEditor { edNormal };
    String FFontName;
    bool FReadOnly { false };
    TCellGradientDirection FGradientDirection { GradientVertical };
    TControl* FControl { nullptr };
    bool FMergeCollaps { false };
    std::optional<String> FGroupCalcText;
};

// Adds nothing to the platform string grid.
class TObjStringGrid : public TStringGrid {
    QT_CLASS(TObjStringGrid, TStringGrid)
public:
    using TStringGrid::TStringGrid;
};

// The platform's rectangle of shown cells typed, where it enters the grid
// (the selection, an event's argument), and back for the platform.
constexpr TShownRect ShownRectOf(const TGridRect& R)
{
    return { ShownColOf(R.Left), ShownRowOf(R.Top), ShownColOf(R.Right), ShownRowOf(R.Bottom) };
}
constexpr TGridRect GridRectOf(const TShownRect& R)
{
    return TGridRect { R.Left.Value, R.Top.Value, R.Right.Value, R.Bottom.Value };
}

class TBaseGrid : public TObjStringGrid {
    QT_CLASS(TBaseGrid, TObjStringGrid)
public:
    explicit TBaseGrid(TComponent* AOwner = nullptr);
    ~TBaseGrid() override;

    // The range selection: the grid's own code reads it typed, as shown
    // cells, so a shown row reaches a member that takes a stored one only
    // through the maps.
    TShownRect ShownSelection() const { return ShownRectOf(TObjStringGrid::GetSelection()); }
    GRID_PUBLIC_INT TGridRect GetSelection() const { return TObjStringGrid::GetSelection(); }

    // ---- cell access (stored columns, rows in view) ----
    // Text of a cell: a covered cell of a merged area reads and writes its
    // base cell; reading applies the display-text hooks.
    // The grid's own code passes the column and row typed; the plain int
    // forms are the public ones and forward, so a shown column or a stored
    // row cannot reach the store inside the grid without a visible
    // conversion.
    GRID_PUBLIC_INT String GetCells(int c, int r) { return GetCellEx(StoredColOf(c), ShownRowOf(r)); }
    GRID_PUBLIC_INT void SetCells(int c, int r, const String& v) { SetCellEx(StoredColOf(c), ShownRowOf(r), v); }
    GRID_PUBLIC_INT String GetCellEx(int c, int r) { return GetCellEx(StoredColOf(c), ShownRowOf(r)); }
    // Most cells hold no object, so no merged area can cover them: their
    // text is copied and shown here, where the caller is, and only a cell
    // with an object takes the longer way.
    String GetCellEx(TRealCol Col, TDisplayRow Row)
    {
        const int c = Col.Value, r = Row.Value;
        TObject* Object = nullptr;
        const String& Text = GetStoredCellAndObject(c, r, Object);
        if (Object)
            return GetCellBehindObject(Col, Row, Text, Object);
        String Value = Text;
        ShowAsDisplayed(Col, Row, Value);
        return Value;
    }
    // GetCellEx of a cell about to go, read as its own: its stored text
    // moves into the result instead of being copied, unless a display
    // handler may read it (a covered cell of a merged area gives its own
    // text, not its area's, which stays with the base).
    String TakeCellEx(TRealCol c, TDisplayRow r);
    GRID_PUBLIC_INT void SetCellEx(int c, int r, const String& Value)
    {
        SetCellEx(StoredColOf(c), ShownRowOf(r), Value);
    }
    // A text over the text of a cell without object, while no window shows
    // the grid or an update block repaints it at its end, goes straight in
    // place: the usual write of a bulk fill, one look-up and a copy.
    // Everything else (merged areas, repaints, the footer row, a first or an
    // empty text) takes WriteCell.
    void SetCellEx(TRealCol Col, TDisplayRow Row, const String& Value)
    {
        CellChanging(Col.Value, Row.Value, Value);
        TObject* Object = nullptr;
        String* Text = TextInPlace(Col.Value, Row.Value, Object);
        if (Text && !Object && !Value.empty() && !FHideLastRow && (GetUpdating() || !HandleAllocated()))
            *Text = Value;
        else
            WriteCell(Col, Row, Value, Text, Object);
    }
    // The same with a text the caller gives up (a paste's fields): it moves
    // into the cell, also into a row that has no slots yet.
    void SetCellEx(TRealCol Col, TDisplayRow Row, String&& Value)
    {
        CellChanging(Col.Value, Row.Value, Value);
        TObject* Object = nullptr;
        String* Text = TextInPlace(Col.Value, Row.Value, Object);
        if (!Object && !Value.empty() && !FHideLastRow && (GetUpdating() || !HandleAllocated())) {
            if (Text)
                *Text = std::move(Value);
            else
                SetStoredCell(Col.Value, Row.Value, std::move(Value));
        } else {
            WriteCell(Col, Row, Value, Text, Object);
        }
    }
    // The stored text itself: no redirection, no hooks, no repaint.
    GRID_PUBLIC_INT String GetGridCell(int c, int r) const { return GetGridCell(StoredColOf(c), ShownRowOf(r)); }
    GRID_PUBLIC_INT void SetGridCell(int c, int r, const String& v) { SetGridCell(StoredColOf(c), ShownRowOf(r), v); }
    GRID_PUBLIC_INT void SetGridCell(int c, int r, String&& v)
    {
        SetGridCell(StoredColOf(c), ShownRowOf(r), std::move(v));
    }
    String GetGridCell(TRealCol c, TDisplayRow r) const { return GetStoredCell(c.Value, r.Value); }
    void SetGridCell(TRealCol c, TDisplayRow r, const String& v) { SetStoredCell(c.Value, r.Value, v); }
    void SetGridCell(TRealCol c, TDisplayRow r, String&& v) { SetStoredCell(c.Value, r.Value, std::move(v)); }
    // The user's object of a cell (inside its properties).
    GRID_PUBLIC_INT TObject* GetObjects(int c, int r) const { return GetObjectEx(StoredColOf(c), ShownRowOf(r)); }
    GRID_PUBLIC_INT void SetObjects(int c, int r, TObject* v) { SetObjectEx(StoredColOf(c), ShownRowOf(r), v); }
    GRID_PUBLIC_INT TObject* GetObjectEx(int c, int r) const { return GetObjectEx(StoredColOf(c), ShownRowOf(r)); }
    GRID_PUBLIC_INT void SetObjectEx(int c, int r, TObject* Value)
    {
        SetObjectEx(StoredColOf(c), ShownRowOf(r), Value);
    }
    TObject* GetObjectEx(TRealCol c, TDisplayRow r) const;
    void SetObjectEx(TRealCol c, TDisplayRow r, TObject* Value);
    GRID_PUBLIC_INT TObject* GetGraphicObjects(int c, int r) const
    {
        return GetGraphicObjectEx(StoredColOf(c), ShownRowOf(r));
    }
    GRID_PUBLIC_INT void SetGraphicObjects(int c, int r, TObject* v)
    {
        SetGraphicObjectEx(StoredColOf(c), ShownRowOf(r), v);
    }
    GRID_PUBLIC_INT TObject* GetGraphicObjectEx(int c, int r) const
    {
        return GetGraphicObjectEx(StoredColOf(c), ShownRowOf(r));
    }
    // `GridOwned`: the grid made the object and frees it with the cell.
    GRID_PUBLIC_INT void SetGraphicObjectEx(int c, int r, TObject* Value, bool GridOwned = false)
    {
        SetGraphicObjectEx(StoredColOf(c), ShownRowOf(r), Value, GridOwned);
    }
    TObject* GetGraphicObjectEx(TRealCol c, TDisplayRow r) const { return GraphicObjectOf(PropertiesAt(c, r)); }
    void SetGraphicObjectEx(TRealCol c, TDisplayRow r, TObject* Value, bool GridOwned = false);
    // The properties slot itself.
    GRID_PUBLIC_INT TObject* GetGridObject(int c, int r) const { return GetStoredObject(c, r); }
    GRID_PUBLIC_INT void SetGridObject(int c, int r, TObject* v) { SetStoredObject(c, r, v); }
    TObject* GetGridObject(TRealCol c, TDisplayRow r) const { return GetStoredObject(c.Value, r.Value); }
    void SetGridObject(TRealCol c, TDisplayRow r, TObject* v) { SetStoredObject(c.Value, r.Value, v); }
    static TObject* GraphicObjectOf(const TCellProperties* Props) { return Props ? Props->GetGraphicObject() : nullptr; }

    // ---- cell properties ----
    GRID_PUBLIC_INT bool HasCellProperties(int c, int r) const
    {
        return HasCellProperties(StoredColOf(c), ShownRowOf(r));
    }
    bool HasCellProperties(TRealCol c, TDisplayRow r) const;
    // The cell's properties, made on first use.
    GRID_PUBLIC_INT TCellProperties* GetCellProperties(int c, int r)
    {
        return GetCellProperties(StoredColOf(c), ShownRowOf(r));
    }
    TCellProperties* GetCellProperties(TRealCol c, TDisplayRow r);
    GRID_PUBLIC_INT TCellProperties* CreateCellProperties(int c, int r)
    {
        return CreateCellProperties(StoredColOf(c), ShownRowOf(r));
    }
    TCellProperties* CreateCellProperties(TRealCol c, TDisplayRow r);
    // Properties with the look cell (c, r) has now, not stored anywhere
    // (the caller owns them): for cells kept outside the store.
    GRID_PUBLIC_INT TCellProperties* NewCellProperties(int c, int r)
    {
        return NewCellProperties(StoredColOf(c), ShownRowOf(r));
    }
    TCellProperties* NewCellProperties(TRealCol c, TDisplayRow r);
    // Frees what the slot holds (with the graphic object the grid made,
    // unless Value carries it on) and stores Value; nothing happens when
    // Value already is in the slot.
    GRID_PUBLIC_INT void SetCellProperties(int c, int r, TCellProperties* Value)
    {
        SetCellProperties(StoredColOf(c), ShownRowOf(r), Value);
    }
    void SetCellProperties(TRealCol c, TDisplayRow r, TCellProperties* Value);
    // Frees the properties (and graphic objects the grid owns) of the
    // cells of the block.
    GRID_PUBLIC_INT void FreeCellPropertiesRange(int FromCol, int FromRow, int ToCol, int ToRow)
    {
        FreeCellPropertiesRange(StoredColOf(FromCol), ShownRowOf(FromRow), StoredColOf(ToCol), ShownRowOf(ToRow));
    }
    void FreeCellPropertiesRange(TRealCol FromCol, TDisplayRow FromRow, TRealCol ToCol, TDisplayRow ToRow);
    // Every stored column's, in the rows in view.
    void FreeAllCellProperties();
    // Frees one cell's properties, not its graphic object.
    GRID_PUBLIC_INT void FreeCellProperties(int c, int r) { FreeCellProperties(StoredColOf(c), ShownRowOf(r)); }
    void FreeCellProperties(TRealCol c, TDisplayRow r);
    // Gives the cell new properties (the look a new cell takes) in place of
    // its own, keeping only its place in a merged area. The old graphic and
    // user objects are dropped, not freed: the caller has dealt with them.
    GRID_PUBLIC_INT void ResetCellProperties(int c, int r) { ResetCellProperties(StoredColOf(c), ShownRowOf(r)); }
    void ResetCellProperties(TRealCol c, TDisplayRow r);
    // Empty the slot without freeing, then the text (callers free first):
    // every stored column of a row, every row in view of a column, one cell.
    GRID_PUBLIC_INT void ClearRowCells(int r) { ClearRowCells(ShownRowOf(r)); }
    void ClearRowCells(TDisplayRow r);
    GRID_PUBLIC_INT void ClearColCells(int c) { ClearColCells(StoredColOf(c)); }
    void ClearColCells(TRealCol c);
    GRID_PUBLIC_INT void ClearCell(int c, int r) { ClearCell(StoredColOf(c), ShownRowOf(r)); }
    void ClearCell(TRealCol c, TDisplayRow r);
    GRID_PUBLIC_INT void RepaintCell(int c, int r) { RepaintCell(ShownColOf(c), ShownRowOf(r)); }
    void RepaintCell(TDisplayCol c, TDisplayRow r);

    // ---- merged cells (BaseGridMerge.cpp) ----
    // Stored columns, rows in view; the typed forms are the grid's own.
    // An area is a block of stored lines: a covered cell keeps its offsets
    // from the base in stored columns and stored rows, so lines of the
    // area out of view (hidden or filtered rows, hidden columns) leave every
    // cell bound to its own area, and its text reads and writes the base
    // wherever that stands. Asked about a cell in view, the queries below
    // answer for the area's part in view: its base there is its first cell
    // in view (the base itself unless its row or column is out of view),
    // and its spans reach the area's last line in view.
    GRID_PUBLIC_INT TPoint BaseCell(int ACol, int ARow) const
    {
        const TStoredCell b = BaseCell(StoredColOf(ACol), ShownRowOf(ARow));
        return { b.Col.Value, b.Row.Value };
    }
    // A cell without properties is its own base: answered inline, as most
    // cells are.
    TStoredCell BaseCell(TRealCol ACol, TDisplayRow ARow) const
    {
        const TCellProperties* p = PropertiesAt(ACol, ARow);
        return p ? BaseCellOf(ACol, ARow, p) : TStoredCell { ACol, ARow };
    }
    TStoredCell BaseCellOf(TRealCol ACol, TDisplayRow ARow, const TCellProperties* p) const;
    // True when the cell is its own base; otherwise the base in BCol/BRow.
    GRID_PUBLIC_INT bool ResolveBaseCell(int c, int r, int& BCol, int& BRow) const
    {
        TRealCol Col;
        TDisplayRow Row;
        const bool Base = ResolveBaseCell(StoredColOf(c), ShownRowOf(r), Col, Row);
        BCol = Col.Value;
        BRow = Row.Value;
        return Base;
    }
    bool ResolveBaseCell(TRealCol c, TDisplayRow r, TRealCol& BCol, TDisplayRow& BRow) const;
    GRID_PUBLIC_INT bool IsBaseCell(int ACol, int ARow) const
    {
        return IsBaseCell(StoredColOf(ACol), ShownRowOf(ARow));
    }
    bool IsBaseCell(TRealCol ACol, TDisplayRow ARow) const;
    GRID_PUBLIC_INT bool IsMergedCell(int ACol, int ARow) const
    {
        return IsMergedCell(StoredColOf(ACol), ShownRowOf(ARow));
    }
    bool IsMergedCell(TRealCol ACol, TDisplayRow ARow) const;
    GRID_PUBLIC_INT bool IsMergedNonBaseCell(int ACol, int ARow) const
    {
        return IsMergedNonBaseCell(StoredColOf(ACol), ShownRowOf(ARow));
    }
    bool IsMergedNonBaseCell(TRealCol ACol, TDisplayRow ARow) const
    {
        return IsMergedCell(ACol, ARow) && !IsBaseCell(ACol, ARow);
    }
    // Whether the cell lies in an area, and whether that area holds more
    // than one row, also while it reads as one row (collapsed onto a
    // contracted node's row): what the splits of whole rows, columns or
    // the grid take apart.
    bool InMergedArea(TRealCol ACol, TDisplayRow ARow) const { return InAnyArea(PropertiesAt(ACol, ARow)); }
    bool AreaHoldsRows(TRealCol ACol, TDisplayRow ARow) const;
    // Whether the cell's area reads as fewer rows than it holds.
    bool AreaCollapsed(TRealCol ACol, TDisplayRow ARow) const;
    // The last row in view of the cell's area read whole, collapsed or not
    // (the row itself for a cell in no area).
    TDisplayRow WholeAreaLastRow(TRealCol ACol, TDisplayRow ARow) const;
    GRID_PUBLIC_INT bool IsXMergedCell(int ACol, int ARow) const
    {
        return IsXMergedCell(StoredColOf(ACol), ShownRowOf(ARow));
    }
    bool IsXMergedCell(TRealCol ACol, TDisplayRow ARow) const;
    GRID_PUBLIC_INT bool IsYMergedCell(int ACol, int ARow) const
    {
        return IsYMergedCell(StoredColOf(ACol), ShownRowOf(ARow));
    }
    bool IsYMergedCell(TRealCol ACol, TDisplayRow ARow) const;
    // Extra columns (stored ones, hidden ones too) and rows of the area.
    GRID_PUBLIC_INT TPoint CellSpan(int ACol, int ARow) const { return CellSpan(StoredColOf(ACol), ShownRowOf(ARow)); }
    TPoint CellSpan(TRealCol ACol, TDisplayRow ARow) const;
    // From the cell to the far edge of its area.
    GRID_PUBLIC_INT TPoint CellExt(int ACol, int ARow) const { return CellExt(StoredColOf(ACol), ShownRowOf(ARow)); }
    TPoint CellExt(TRealCol ACol, TDisplayRow ARow) const;
    GRID_PUBLIC_INT TGridRect FullCell(int ACol, int ARow) const
    {
        return FullCell(StoredColOf(ACol), ShownRowOf(ARow));
    }
    TGridRect FullCell(TRealCol ACol, TDisplayRow ARow) const;
    // The area of the cell shown at (ACol, ARow) in shown columns: from the
    // shown column of its base to the last shown column it covers.
    TGridRect ShownFullCell(TDisplayCol ACol, TDisplayRow ARow);
    // Merging first splits every area that overlaps the block.
    GRID_PUBLIC_INT virtual void MergeCells(int c, int r, int spanx, int spany);
    void MergeCells(TRealCol c, TDisplayRow r, int spanx, int spany);
    GRID_PUBLIC_INT virtual void SplitCells(int c, int r);
    void SplitCells(TRealCol c, TDisplayRow r);
    // Cell rectangle of a display column: a merged area as one rectangle.
    GRID_PUBLIC_INT TRect CellRect(int c, int r) { return CellRect(ShownColOf(c), ShownRowOf(r)); }
    TRect CellRect(TDisplayCol c, TDisplayRow r);
    // The rectangle of a cell computed from the line sizes, in view or not.
    GRID_PUBLIC_INT TRect ComputeCellRect(int c, int r) { return ComputeCellRect(ShownColOf(c), ShownRowOf(r)); }
    TRect ComputeCellRect(TDisplayCol c, TDisplayRow r);
    // The left and right edges of ComputeCellRect(c, r), the same for every
    // row: a measure that needs no more asks no row's place.
    GRID_PUBLIC_INT void ComputeCellEdges(int c, int& Left, int& Right) { ComputeCellEdges(ShownColOf(c), Left, Right); }
    void ComputeCellEdges(TDisplayCol c, int& Left, int& Right);
    GRID_PUBLIC_INT TPoint CellSize(int c, int r);
    // Over every stored column of the row.
    GRID_PUBLIC_INT int MinRowSpan(int ARow) const;
    GRID_PUBLIC_INT int MaxRowSpan(int ARow) const;
    GRID_PUBLIC_INT bool RowSpanIdentical(int ARow1, int ARow2) const
    {
        return RowSpanIdentical(ShownRowOf(ARow1), ShownRowOf(ARow2));
    }
    bool RowSpanIdentical(TDisplayRow ARow1, TDisplayRow ARow2) const;
    // The column counterpart of RowSpanIdentical: wherever both columns
    // are spanned horizontally they share the base column, at least once.
    GRID_PUBLIC_INT bool ColSpanIdentical(int ACol1, int ACol2) const
    {
        return ColSpanIdentical(StoredColOf(ACol1), StoredColOf(ACol2));
    }
    bool ColSpanIdentical(TRealCol ACol1, TRealCol ACol2) const;
    void MoveToBaseCell();
    int GetMergeCount() const { return FMergeCount; }
    // Whether every line of the area of a cell in view is in view (true
    // for a cell in none).
    bool IsAreaWhollyInView(TRealCol ACol, TDisplayRow ARow) const;
    // The stored cell whose text a cell (stored column and row, wherever
    // the row stands) reads and writes: its area's base, or the cell itself.
    TStoredRowCell StoredBaseOf(TRealCol ACol, TRealRow ARow) const;
    // The stored text (no hooks) a cell in view shows: its area's base's.
    // Most cells hold no object, so no area covers them.
    const String& GetBaseGridCell(TRealCol ACol, TDisplayRow ARow)
    {
        TObject* Object = nullptr;
        const String& Text = GetStoredCellAndObject(ACol.Value, ARow.Value, Object);
        return Object ? BaseTextBehindObject(ACol, ARow, Text, Object) : Text;
    }
    // The cell's own text goes in (undo restores a covered cell's own text,
    // which a split shows again), never its area's.
    void SetOwnCellText(TRealCol ACol, TRealRow ARow, const String& Value);

    // ---- look ----
    bool GetDefaultDrawing() const { return FDefaultDrawing; }
    void SetDefaultDrawing(bool v);
    int GetGridLineWidth() const { return FGridLineWidth; }
    void SetGridLineWidth(int v);
    TColor GetGridLineColor() const { return FGridLineColor; }
    void SetGridLineColor(TColor v) { SetAndRepaint(FGridLineColor, v); }
    TColor GetGridFixedLineColor() const { return FGridFixedLineColor; }
    void SetGridFixedLineColor(TColor v) { SetAndRepaint(FGridFixedLineColor, v); }
    int GetGridFixedLineWidth() const { return FGridFixedLineWidth; }
    void SetGridFixedLineWidth(int v) { SetAndRepaint(FGridFixedLineWidth, v); }
    bool GetActiveRowShow() const { return FActiveRowShow; }
    void SetActiveRowShow(bool v) { SetAndRepaint(FActiveRowShow, v); }
    TColor GetActiveRowColor() const { return FActiveRowColor; }
    void SetActiveRowColor(TColor v) { SetAndRepaint(FActiveRowColor, v); }
    TColor GetActiveRowColorTo() const { return FActiveRowColorTo; }
    void SetActiveRowColorTo(TColor v) { SetAndRepaint(FActiveRowColorTo, v); }
    TColor GetActiveRowMirrorColor() const { return FActiveRowMirrorColor; }
    void SetActiveRowMirrorColor(TColor v) { SetAndRepaint(FActiveRowMirrorColor, v); }
    TColor GetActiveRowMirrorColorTo() const { return FActiveRowMirrorColorTo; }
    void SetActiveRowMirrorColorTo(TColor v) { SetAndRepaint(FActiveRowMirrorColorTo, v); }
    TGridSelectionStyle GetSelectionStyle() const { return FSelectionStyle; }
    void SetSelectionStyle(TGridSelectionStyle v) { SetAndRepaint(FSelectionStyle, v); }
    bool GetHoverRow() const { return FHoverRow; }
    void SetHoverRow(bool v) { FHoverRow = v; }
    TColor GetHoverRowColor() const { return FHoverRowColor; }
    void SetHoverRowColor(TColor v) { FHoverRowColor = v; }
    TColor GetHoverRowColorTo() const { return FHoverRowColorTo; }
    void SetHoverRowColorTo(TColor v) { FHoverRowColorTo = v; }
    THoverRowCells GetHoverRowCells() const { return FHoverRowCells; }
    void SetHoverRowCells(THoverRowCells v) { FHoverRowCells = v; }
    bool GetWordWrap() const { return FWordWrap; }
    void SetWordWrap(bool v) { FWordWrap = v; }
    TRirEvozUndoRedo* GetUndoRedo() const { return FUndoRedo; }
    // Links the undo component both ways; either side going unlinks it.
    void SetUndoRedo(TRirEvozUndoRedo* Value);
    // Undo entries name the cell they changed by tags that go with its
    // stored row and column wherever those move (sorts, groups, inserts,
    // removals, moves), so an undo writes that cell and no other. A line
    // is tagged when an entry first names it; 0 for a line outside the grid.
    int UndoRowTag(TRealRow ARow);
    int UndoColTag(TRealCol ACol);
    // A column taken out and put back (the grouped column) takes its tag
    // again, so entries of its cells still find them.
    void SetUndoColTag(TRealCol ACol, int Tag) { FUndoColTags.Set(ACol, Tag); }
    // The stored column a tag went with; none once that column went. The
    // tags follow every column change, so they also tell a column that
    // another feature must find again (the group headers' values).
    int UndoColTagAt(TRealCol ACol) const { return FUndoColTags.Get(ACol); }
    std::optional<TRealCol> ColOfUndoTag(int Tag) const
    {
        if (Tag == 0)
            return std::nullopt;
        const std::vector<TRealCol> At = FUndoColTags.IndexesOf(Tag);
        return At.empty() ? std::nullopt : std::optional<TRealCol>(At.front());
    }
    // Two cells changed places while their rows and columns stayed (a swap
    // of cells, a sort of one column alone): the entries of the cells go
    // with their texts.
    void UndoCellsExchanged(TStoredRowCell Cell1, TStoredRowCell Cell2);
    // A row's data moved whole into a new row (a node row giving what it
    // held to its new first child): the entries and the edit that name the
    // row go with the data; the row left behind is named by none.
    void UndoRowDataMoved(TRealRow From, TRealRow To)
    {
        FUndoRowTags.Set(To, FUndoRowTags.Get(From));
        FUndoRowTags.Set(From, 0);
    }
    // A row a load wrote holds other data: the entries that named it end,
    // as those of a removed row do (a later change tags it afresh).
    bool HasUndoRowTags() const { return FUndoRowTags.Count() > 0; }
    // A row's tag without making one (0: none).
    int UndoRowTagAt(TRealRow ARow) const { return FUndoRowTags.Get(ARow); }
    // The stored row a tag went with; none once that row went.
    std::optional<TRealRow> RowOfUndoTag(int Tag) const
    {
        if (Tag == 0)
            return std::nullopt;
        const std::vector<TRealRow> At = FUndoRowTags.IndexesOf(Tag);
        return At.empty() ? std::nullopt : std::optional<TRealRow>(At.front());
    }
    void EndUndoOfRow(TRealRow ARow)
    {
        // The row holds other data from now on: its entries end (a load
        // ended an open edit before it began).
        if (FUndoRowTags.Get(ARow) != 0)
            FUndoRowTags.Set(ARow, 0);
    }
    // Where the tagged lines stand now: tag to stored row, tag to stored
    // column (a line that went is not found).
    void UndoTagPlaces(std::unordered_map<int, int>& Rows, std::unordered_map<int, int>& Cols) const;
    // A cell by stored column and stored row wherever the row stands (the
    // string grid keeps rows out of view); CheckBoxStep sets a check box
    // from the text instead of writing it.
    virtual String GetStoredRowCell(TRealCol ACol, TRealRow ARow) { return GetCellEx(ACol, ShownRowOf(ARow.Value)); }
    virtual void SetStoredRowCell(TRealCol ACol, TRealRow ARow, const String& Value, bool CheckBoxStep);
    // Gives the cell its own box back (Box) with its check text State, or
    // takes its box away (Box null); the base grid keeps no boxes.
    virtual void SetStoredRowBox(TRealCol /*ACol*/, TRealRow /*ARow*/, const TUndoBox* /*Box*/, const String& /*State*/) { }
    // False for a row whose cells hold what the grid calculates (the
    // last-row footer's): undo and redo pass it by.
    virtual bool TakesUndo(TRealRow /*ARow*/) { return true; }
    // Ends an edit the user left open, storing it, before undo or redo
    // writes cells (the base grid opens no editor).
    virtual void EndOpenEdit() { }
    // The cell's merged area's base is read-only (it takes the area's text).
    bool BaseReadOnly(TRealCol ACol, TRealRow ARow) const;
    // The row where a stored row shows, -1 while it is out of view.
    virtual int ViewRowOf(TRealRow ARow) { return ARow.Value; }
    // The stored cell of a row out of view (the string grid keeps hidden
    // rows apart from the rows in view); Make: the row's cells reach the
    // column. Null for a row in view, or past the row's cells.
    virtual TStringGrid::TCellSlot* CellOutOfView(TRealCol /*ACol*/, TRealRow /*ARow*/, bool /*Make*/)
    {
        return nullptr;
    }
    int GetNormalRowCount() const { return FNormalRowCount; }
    void SetNormalRowCount(int v) { FNormalRowCount = v; }
    bool GetHideLastRow() const { return FHideLastRow; }
    void SetHideLastRow(bool v) { FHideLastRow = v; }
    bool GetEditCellSet() const { return FEditCellSet; }
    bool GetHasCellProps() const { return FHasCellProps; }

    TGetDisplTextEvent OnGetDisplText;
    TGetDisplWideTextEvent OnGetDisplWideText;

    // ---- overridable steps ----
    // Makes the cell the focus cell and the whole selection.
    GRID_PUBLIC_INT virtual void FocusCell(int ACol, int ARow) { TObjStringGrid::FocusCell(ACol, ARow, true); }
    void FocusCell(TDisplayCol ACol, TDisplayRow ARow) { GRID_CALLS_PUBLIC_INT(FocusCell(ACol.Value, ARow.Value)); }
    virtual double DPIScaleFactor() { return 1.0; }
    GRID_PUBLIC_INT virtual bool IsFixed(int /*ACol*/, int /*ARow*/) { return false; }
    bool IsFixed(TDisplayCol ACol, TDisplayRow ARow)
    {
        bool Fixed = false;
        GRID_CALLS_PUBLIC_INT(Fixed = IsFixed(ACol.Value, ARow.Value));
        return Fixed;
    }
    GRID_PUBLIC_INT virtual int RowIndent(int /*ARow*/) { return 0; }
    int RowIndent(TDisplayRow ARow)
    {
        int Indent;
        GRID_CALLS_PUBLIC_INT(Indent = RowIndent(ARow.Value));
        return Indent;
    }
    virtual bool HasNodes() { return false; }
    // Display rows.
    GRID_PUBLIC_INT virtual bool IsNode(int ARow) = 0;
    bool IsNode(TDisplayRow ARow)
    {
        bool Node;
        GRID_CALLS_PUBLIC_INT(Node = IsNode(ARow.Value));
        return Node;
    }
    GRID_PUBLIC_INT virtual bool IsSummary(int ARow) = 0;
    bool IsSummary(TDisplayRow ARow)
    {
        bool Summary;
        GRID_CALLS_PUBLIC_INT(Summary = IsSummary(ARow.Value));
        return Summary;
    }
    // The content of a cell in view.
    GRID_PUBLIC_INT virtual void DrawGridCell(TCanvas* ACanvas, int ACol, int ARow, TRect ARect, TGridDrawState AState);
    void DrawGridCell(TCanvas* ACanvas, TDisplayCol ACol, TDisplayRow ARow, TRect ARect, TGridDrawState AState)
    {
        GRID_CALLS_PUBLIC_INT(DrawGridCell(ACanvas, ACol.Value, ARow.Value, ARect, AState));
    }
    virtual void FooterChanged() { }
    // A cell's properties holding a control were replaced or freed: the
    // control no longer belongs to the cell.
    virtual void CellControlLetGo() { }
    // A stored column's cell in view; the check box is set by stored row.
    GRID_PUBLIC_INT virtual bool CellHasCheckBox(int ACol, int ARow) = 0;
    bool CellHasCheckBox(TRealCol ACol, TDisplayRow ARow)
    {
        bool Has = false;
        GRID_CALLS_PUBLIC_INT(Has = CellHasCheckBox(ACol.Value, ARow.Value));
        return Has;
    }
    GRID_PUBLIC_INT virtual void SetCheckBoxFromText(int ACol, int ARow, const String& Value) = 0;
    void SetCheckBoxFromText(TRealCol ACol, TRealRow ARow, const String& Value)
    {
        GRID_CALLS_PUBLIC_INT(SetCheckBoxFromText(ACol.Value, ARow.Value, Value));
    }
    // The display text of a stored column's cell in view.
    GRID_PUBLIC_INT virtual void FormatDisplayText(int ACol, int ARow, String& Value);
    void FormatDisplayText(TRealCol ACol, TDisplayRow ARow, String& Value)
    {
        GRID_CALLS_PUBLIC_INT(FormatDisplayText(ACol.Value, ARow.Value, Value));
    }
    GRID_PUBLIC_INT virtual void FormatDisplayWideText(int ACol, int ARow, String& Value);
    void FormatDisplayWideText(TRealCol ACol, TDisplayRow ARow, String& Value)
    {
        GRID_CALLS_PUBLIC_INT(FormatDisplayWideText(ACol.Value, ARow.Value, Value));
    }
    // Gives new properties p the name, size and styles of the look Font
    // (GetCellDefaults); the base grid keeps them whole.
    virtual void TakeCellFont(TCellProperties& p, const TFont& Font);
    // The look a stored column's cell in view has.
    GRID_PUBLIC_INT virtual void GetCellDefaults(int ACol, int ARow, TFont* AFont, TBrush* ABrush, TColor& AColorTo,
        TColor& AMirrorColor, TColor& AMirrorColorTo, TAlignment& HA, TVAlignment& VA, bool& WW,
        TCellGradientDirection& GD);
    void GetCellDefaults(TRealCol ACol, TDisplayRow ARow, TFont* AFont, TBrush* ABrush, TColor& AColorTo,
        TColor& AMirrorColor, TColor& AMirrorColorTo, TAlignment& HA, TVAlignment& VA, bool& WW,
        TCellGradientDirection& GD)
    {
        GRID_CALLS_PUBLIC_INT(GetCellDefaults(
            ACol.Value, ARow.Value, AFont, ABrush, AColorTo, AMirrorColor, AMirrorColorTo, HA, VA, WW, GD));
    }
    virtual TAlignment DefaultCellAlignment() { return taLeftJustify; }
    // A stored cell's text changed.
    GRID_PUBLIC_INT virtual void CellTextChanged(int /*ACol*/, int /*ARow*/) { }
    void CellTextChanged(TRealCol ACol, TDisplayRow ARow)
    {
        GRID_CALLS_PUBLIC_INT(CellTextChanged(ACol.Value, ARow.Value));
    }
    virtual bool HasCellBorderEvent() { return false; }
    virtual bool UsesStyledDrawing() { return false; }
    // The look of a cell: here the grid's font and colour (the fixed colour
    // for fixed cells), the default alignment, no gradient. Remap says the
    // column is a shown one; without it, a stored one.
    GRID_PUBLIC_INT virtual void GetVisualProperties(int ACol, int ARow, TGridDrawState& AState, bool Print,
        bool Select, bool Remap, TBrush* ABrush, TColor& AColorTo, TColor& AMirrorColor, TColor& AMirrorColorTo,
        TFont* AFont, TAlignment& HA, TVAlignment& VA, bool& WW, TCellGradientDirection& GD);
    // The look of a shown column's cell (painting, the editor, export).
    void GetVisualProperties(TDisplayCol ACol, TDisplayRow ARow, TGridDrawState& AState, bool Print, bool Select,
        TBrush* ABrush, TColor& AColorTo, TColor& AMirrorColor, TColor& AMirrorColorTo, TFont* AFont, TAlignment& HA,
        TVAlignment& VA, bool& WW, TCellGradientDirection& GD)
    {
        GRID_CALLS_PUBLIC_INT(GetVisualProperties(ACol.Value, ARow.Value, AState, Print, Select, true, ABrush,
            AColorTo, AMirrorColor, AMirrorColorTo, AFont, HA, VA, WW, GD));
    }
    // The look of a stored column's cell (printing, a cell's defaults).
    void GetVisualProperties(TRealCol ACol, TDisplayRow ARow, TGridDrawState& AState, bool Print, bool Select,
        TBrush* ABrush, TColor& AColorTo, TColor& AMirrorColor, TColor& AMirrorColorTo, TFont* AFont, TAlignment& HA,
        TVAlignment& VA, bool& WW, TCellGradientDirection& GD)
    {
        GRID_CALLS_PUBLIC_INT(GetVisualProperties(ACol.Value, ARow.Value, AState, Print, Select, false, ABrush,
            AColorTo, AMirrorColor, AMirrorColorTo, AFont, HA, VA, WW, GD));
    }
    // Nothing is hidden in the base grid: a shown column is its stored one.
    virtual TRealCol RealColIndex(TDisplayCol ACol) { return SameStoredCol(ACol); }
    virtual TDisplayCol DisplColIndex(TRealCol ACol) { return ShownColOf(ACol.Value); }
    virtual int TotalColCount() const { return GetColCount(); }
    // The same for rows: a hidden row maps to the next row in view.
    virtual TRealRow RealRowIndex(TDisplayRow ARow) { return StoredRowOf(ARow.Value); }
    virtual TDisplayRow DisplRowIndex(TRealRow ARow) { return ShownRowOf(ARow.Value); }

    // ---- painting frame (BaseGridPaint.cpp) ----
    // Every cell the platform paints passes through one frame step: a
    // merged area paints once per pass as one rectangle, cells scrolled
    // under the fixed lines do not paint over them, the look is resolved
    // once, hover and active rows are applied, the background and grid lines
    // are drawn and the inner rectangle goes to DrawGridCell.
    // The frame with content, on any canvas (one cell, printing).
    GRID_PUBLIC_INT void PaintCell(TCanvas* ACanvas, int ACol, int ARow, TRect ARect, TGridDrawState AState)
    {
        PaintCell(ACanvas, ShownColOf(ACol), ShownRowOf(ARow), ARect, AState);
    }
    void PaintCell(TCanvas* ACanvas, TDisplayCol ACol, TDisplayRow ARow, TRect ARect, TGridDrawState AState);
    // The frame without content: background, selection and grid lines.
    GRID_PUBLIC_INT void PaintCellExt(TCanvas* ACanvas, int ACol, int ARow, TRect ARect, TGridDrawState AState)
    {
        PaintCellExt(ACanvas, ShownColOf(ACol), ShownRowOf(ARow), ARect, AState);
    }
    void PaintCellExt(TCanvas* ACanvas, TDisplayCol ACol, TDisplayRow ARow, TRect ARect, TGridDrawState AState);
    // Widths of the fixed columns, heights of the fixed rows.
    int FixedColsWidth();
    int FixedRowsHeight();
    // The number of the paint pass under way (it starts at 1).
    int GetPaintID() const { return FPaintID; }
    int GetHoverRowIdx() const { return FHoverRowIdx; }
    void SetHoverRowIdx(int v) { FHoverRowIdx = v; }

    // ---- platform steps ----
    // The platform asks these with shown indexes; the grid's own code calls
    // the typed forms, which call them, so an override sees every call.
    GRID_PUBLIC_INT bool SelectCell(int ACol, int ARow) override;
    bool SelectCell(TDisplayCol ACol, TDisplayRow ARow)
    {
        bool Allowed = false;
        GRID_CALLS_PUBLIC_INT(Allowed = SelectCell(ACol.Value, ARow.Value));
        return Allowed;
    }
    // The platform paints each cell in view with its shown indexes.
    GRID_PUBLIC_INT void DrawCell(int ACol, int ARow, const TRect& ARect, TGridDrawState AState) override
    {
        DrawCell(ShownColOf(ACol), ShownRowOf(ARow), ARect, AState);
    }
    void DrawCell(TDisplayCol ACol, TDisplayRow ARow, const TRect& ARect, TGridDrawState AState);
    void KeyDown(WORD& Key, TShiftState Shift) override;
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    void TopLeftChanged() override;
    void ChangeScale(int M, int D, bool isDpiChange = false) override { TObjStringGrid::ChangeScale(M, D, isDpiChange); }
    GRID_PUBLIC_INT String GetEditText(int ACol, int ARow) override { return TObjStringGrid::GetEditText(ACol, ARow); }
    String GetEditText(TDisplayCol ACol, TDisplayRow ARow)
    {
        String Text;
        GRID_CALLS_PUBLIC_INT(Text = GetEditText(ACol.Value, ARow.Value));
        return Text;
    }
    GRID_PUBLIC_INT void SetEditText(int ACol, int ARow, const String& Value) override
    {
        TObjStringGrid::SetEditText(ACol, ARow, Value);
    }
    void SetEditText(TDisplayCol ACol, TDisplayRow ARow, const String& Value)
    {
        GRID_CALLS_PUBLIC_INT(SetEditText(ACol.Value, ARow.Value, Value));
    }
    // The platform's edit text of a stored cell (its store is kept by
    // stored column), without the grid's own steps.
    String StoredEditText(TRealCol ACol, TDisplayRow ARow)
    {
        return TObjStringGrid::GetEditText(ACol.Value, ARow.Value);
    }
    // The platform's store of an edit's text in its two steps: the text
    // written, then its event (OnSetEditText), a handler of the edit's.
    void SetStoredEditText(TRealCol ACol, TDisplayRow ARow, const String& Value)
    {
        TObjStringGrid::SetCells(ACol.Value, ARow.Value, Value);
    }
    void FireSetEditText(TRealCol ACol, TDisplayRow ARow, const String& Value)
    {
        TDrawGrid::SetEditText(ACol.Value, ARow.Value, Value);
    }

protected:
    using TObjStringGrid::FocusCell;
    // A merge or split over stored columns Left..Right and stored rows
    // Top..Bottom is about to change which cell a text belongs to: an edit
    // open in a cell there ends first.
    virtual void EditedAreaChanging(TRealCol /*Left*/, TRealRow /*Top*/, TRealCol /*Right*/, TRealRow /*Bottom*/) { }
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // The platform's paint of every cell in view, then the next pass number.
    void Paint() override;
    void PaintCellCore(TCanvas* ACanvas, TDisplayCol ACol, TDisplayRow ARow, TRect ARect, TGridDrawState AState,
        bool Content);
    // The merged-cell key step around the platform's own key handling.
    virtual void HandleKeyDown(WORD& Key, TShiftState Shift);
    // Repaints merged cells of the fixed lines after scrolling.
    void TopLeftMoved();
    bool IsDestroying() const { return GetComponentState().Contains(csDestroying); }

    // Brings the merged areas onto the lines they hold now, at a moment the
    // row and column maps are whole.
    void SettleMovedAreas() const
    {
        if (FMergeLinesMoved)
            SettleMergedAreas();
    }
    // The properties object of a stored column's cell in view, or null.
    TCellProperties* PropertiesAt(TRealCol c, TDisplayRow r) const
    {
        if (FMergeLinesMoved)
            SettleMergedAreas();
        return CellPropertiesAt(c, r);
    }
    // Most cells hold no object: they are answered here, where the caller
    // is, with one look at the store.
    TCellProperties* CellPropertiesAt(TRealCol c, TDisplayRow r) const
    {
        TObject* Object = GetStoredObject(c.Value, r.Value);
        return Object ? PropertiesOfObject(c, Object) : nullptr;
    }
    // CellPropertiesAt of a cell in stored column c whose slot holds Object.
    TCellProperties* PropertiesOfObject(TRealCol c, TObject* Object) const;
    // A cell's properties by stored row, wherever the row stands, or null;
    // StoredPropertiesFor makes them when the cell has none.
    TCellProperties* StoredPropertiesAt(TRealCol c, TRealRow R) const;
    TCellProperties* StoredPropertiesFor(TRealCol c, TRealRow R);
    // The stored text of a cell by stored row, wherever the row stands
    // (null past a hidden row's cells), and a write of it: no hooks, no
    // repaint.
    const String* StoredTextAt(TRealCol c, TRealRow R);
    void PutStoredText(TRealCol c, TRealRow R, const String& Value);
    // Line operations report how stored lines moved: each line's new place,
    // none for a line that went. The areas' lines follow; the cells'
    // encoding is written again before the next look at a cell.
    using TRowMove = std::function<std::optional<TRealRow>(TRealRow)>;
    using TColMove = std::function<std::optional<TRealCol>(TRealCol)>;
    void MergedRowsMoved(const TRowMove& NewRow);
    void MergedColsMoved(const TColMove& NewCol);
    bool HasMergedAreas() const { return !FMergeAreas.empty(); }
    // Every area with a cell in the stored cells given splits (the cells
    // are about to move apart from their areas' other cells).
    void SplitAreasAt(const std::vector<TStoredRowCell>& Cells);
    // Where the areas' lines stand, to be put back after a line operation
    // that reports its moves at once (see TakeRowFlags).
    struct TMergeLines {
        std::vector<std::pair<TRealCol, int>> Cols; // stored column now, offset when last written
        std::vector<std::pair<TRealRow, int>> Rows;
        int SpanX { 0 }, SpanY { 0 };              // the spans last written
    };
    const std::vector<TMergeLines>& GetMergeAreas() const { return FMergeAreas; }
    void PutMergeAreas(std::vector<TMergeLines> Areas)
    {
        FMergeAreas = std::move(Areas);
        FMergeLinesMoved = !FMergeAreas.empty();
    }
    // GetCellEx of a cell whose look-up found an object beside its text.
    String GetCellBehindObject(TRealCol c, TDisplayRow r, const String& Text, TObject* Object);
    const String& BaseTextBehindObject(TRealCol c, TDisplayRow r, const String& Text, TObject* Object);
    // SetCellEx's way for every write but a plain one in place; Text and
    // Object are what its look-up of the cell found.
    void WriteCell(TRealCol Col, TDisplayRow Row, const String& Value, String* Text, TObject* Object);
    // A cell's stored text turned into its text as shown (scratch rows of a
    // sort are read as stored).
    void ShowAsDisplayed(TRealCol c, TDisplayRow r, String& value)
    {
        if (r.Value >= FNormalRowCount)
            return;
        FormatDisplayText(c, r, value);
        if (OnGetDisplWideText)
            ShowWideAsDisplayed(c, r, value);
    }
    void ShowWideAsDisplayed(TRealCol c, TDisplayRow r, String& value);

    bool FDefaultDrawing { false };
    int FGridLineWidth { 1 };
    TColor FGridLineColor { TColor(0xC0C0C0) };
    TColor FGridFixedLineColor { TColor(0x808080) };
    int FGridFixedLineWidth { 1 };
    int FPaintID { 1 };
    bool FCustomSelect { true };
    bool FHideLastRow { false };
    int FNormalRowCount { INT_MAX }; // rows at or beyond it are a sort's scratch rows
    TRirEvozUndoRedo* FUndoRedo { nullptr };
    // The undo tags (0: none) by stored line; the grid's row and column
    // operations carry them as they carry every list kept by stored line.
    TIndexedList<TRealRow, int> FUndoRowTags;
    TIndexedList<TRealCol, int> FUndoColTags;
    int FUndoTagCount { 0 };
    bool FWordWrap { true };
    bool FActiveRowShow { false };
    TColor FActiveRowColor { TColor(0xFF000018) };
    TColor FActiveRowColorTo { clNone };
    TColor FActiveRowMirrorColor { clNone };
    TColor FActiveRowMirrorColorTo { clNone };
    TGridSelectionStyle FSelectionStyle { ssDefault };
    std::unique_ptr<TFont> FDefFont;
    std::unique_ptr<TBrush> FDefBrush;
    int FHoverRowIdx { -1 };
    bool FHoverRow { false };
    THoverRowCells FHoverRowCells { hcNormal, hcSelected };
    TColor FHoverRowColor { TColor(0xFF000018) };
    TColor FHoverRowColorTo { clNone };
    bool FShowSel { true };
    bool FHasCellProps { false };
    int FMergeCount { 0 };
    // The merged areas by their lines, kept through line operations.
    std::vector<TMergeLines> FMergeAreas;
    // Lines of an area moved since the encoding was written.
    mutable bool FMergeLinesMoved { false };
    bool FEditCellSet { false };

private:
    friend class TCellProperties;
    template<class T>
    void SetAndRepaint(T& field, T v)
    {
        if (field == v)
            return;
        field = v;
        Invalidate();
    }
    // Frees the properties (and the graphic object the grid made) and
    // empties the slot.
    void FreeSlot(int c, int r, TCellProperties* p);
    // Gives new properties the look cell (c, r) has now (GetCellDefaults).
    void ApplyCellDefaults(TRealCol c, TDisplayRow r, TCellProperties* p);
    bool MoveBeyondArea(WORD Key, TShiftState Shift);
    TBaseGrid& Self() const { return const_cast<TBaseGrid&>(*this); }
    // An area by stored lines: its base and its spans.
    struct TStoredArea {
        TRealCol Left;
        TRealRow Top;
        int SpanX { 0 }, SpanY { 0 };
        TRealCol Right() const { return Left + SpanX; }
        TRealRow Bottom() const { return Top + SpanY; }
    };
    // The area of a cell with properties p (the cell alone when it is no
    // part of one).
    TStoredArea StoredAreaOf(TRealCol c, TRealRow R, const TCellProperties* p) const;
    // The part in view of the area of a cell in view: its first stored
    // column in view (its first one while none is), its first and last
    // rows in view, its last stored column.
    struct TViewArea {
        TRealCol BaseCol;
        TDisplayRow BaseRow;
        TRealCol LastCol;
        TDisplayRow LastRow;
    };
    TViewArea ViewAreaOf(TRealCol c, TDisplayRow r, const TCellProperties* p) const;
    // Writes the encoding of an area over stored lines; Reset: its cells
    // become plain cells again.
    void WriteArea(const TStoredArea& A, bool Reset);
    void AreaChanging(const TStoredArea& A)
    {
        if (m_guardEdits)
            EditedAreaChanging(A.Left, A.Top, A.Right(), A.Bottom());
    }
    void SplitStoredArea(const TStoredArea& A);
    // The area with every row it holds, also while it reads as its base row
    // alone (collapsed onto a contracted node row): what a split or a
    // merge over it must take apart.
    TStoredArea WholeArea(TStoredArea A) const;
    // Whether the cell is part of an area, collapsed or not.
    static bool InAnyArea(const TCellProperties* p) { return p && (p->FCellSpanX > 0 || p->FCellSpanY > 0); }
    // Repaints the area's cells in view.
    void RepaintArea(const TStoredArea& A);
    // The areas' encoding written again from where their lines stand.
    void SettleMergedAreas() const;
    void SettleMergedArea(TMergeLines& Area, bool& Keep);
};

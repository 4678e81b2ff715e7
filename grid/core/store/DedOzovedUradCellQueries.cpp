// What the string grid asks about one cell: whether it is fixed, may be
// edited, which editor kind it has and which buttons it shows unedited,
// whether it masks its text; the look a cell's new properties start from;
// rich text between a cell and a rich edit.

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/LumRichEdit.h"
#include "platform/rtl/MathUtils.h"

namespace {

// Sets a flag for one scope and puts the old value back.
struct TFlagValue {
    bool& Flag;
    bool Old;
    TFlagValue(bool& F, bool Value) : Flag(F), Old(F) { Flag = Value; }
    ~TFlagValue() { Flag = Old; }
};

bool IsComboKind(TEditorType Kind)
{
    switch (Kind) {
    case edComboEdit:
    case edComboList:
    case edDetailDropDown:
    case edGridDropDown:
    case edRirEvozDropDown:
        return true;
    default:
        return false;
    }
}

bool IsSpinKind(TEditorType Kind)
{
    return Kind == edSpinEdit || Kind == edFloatSpinEdit || Kind == edTimeSpinEdit || Kind == edDateSpinEdit;
}

} // namespace

// ---- fixed cells ----

bool TDedOzovedUrad::IsFixed(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0)
        return false;
    // A merged area is as fixed as its base cell.
    const TStoredCell Base = BaseCell(RealColIndex(ShownColOf(ACol)), ShownRowOf(ARow));
    const TDisplayCol Shown = DisplColIndex(Base.Col);
    const int Col = Shown.Value;
    const int Row = Base.Row.Value;
    if (Row >= GetRowCount() - GetRowsBelowData())
        return true;
    if (Col >= GetColCount() - FFixedRightCols && Col <= GetColCount() - 1)
        return true;
    bool Fixed = false;
    DoIsFixedCell(Shown, Base.Row, Fixed);
    return Fixed;
}

void TDedOzovedUrad::DoIsFixedCell(int ACol, int ARow, bool& IsFixed)
{
    // A grid held at its fixed lines alone (FixedRowAlways, FixedColAlways)
    // has nothing but fixed cells.
    IsFixed = IsFixed || ACol < GetFixedCols() || ARow < GetFixedRows()
        || (FFixedRowAlways && GetRowCount() <= FFixedRowsMin) || (FFixedColAlways && GetColCount() <= FFixedColsMin);
    if (!IsFixed && OnIsFixedCell)
        InEditHandler([&] { OnIsFixedCell(this, ARow, ACol, IsFixed); });
}

// ---- editing ----

void TDedOzovedUrad::CanEditCell(int ACol, int ARow, bool& Allow)
{
    const TStoredCell Base = BaseCell(StoredColOf(ACol), ShownRowOf(ARow));
    const bool InRange = Base.Col.Value < GetAllColCount();
    if (const TCellProperties* p = PropertiesAt(Base.Col, Base.Row); p && Allow) {
        // The area's stored base takes the text wherever it stands: its
        // flag counts, not that of a covered cell heading the area in view
        // while the base's row or column is out of view.
        Allow = !BaseReadOnly(StoredColOf(ACol), RealRowIndex(ShownRowOf(ARow)));
        if (!GetOptions().Contains(goEditing) && !FEditDisable && !FMouseActions->GetRangeSelectAndEdit())
            Allow = false;
        if (InRange)
            DoCanEditCell(Base.Col, Base.Row, Allow);
    } else if (InRange) {
        DoCanEditCell(Base.Col, Base.Row, Allow);
    } else {
        Allow = true;
    }
}

void TDedOzovedUrad::DoCanEditCell(int ACol, int ARow, bool& CanEdit)
{
    if (OnCanEditCell)
        InEditHandler([&] { OnCanEditCell(this, ARow, ACol, CanEdit); });
}

void TDedOzovedUrad::DoGetEditorType(int ACol, int ARow, TEditorType& AEditor)
{
    if (OnGetEditorType)
        InEditHandler([&] { OnGetEditorType(this, ACol, ARow, AEditor); });
}

void TDedOzovedUrad::DoGetEditorTypeForSpin(int ACol, int ARow, TEditorType& AEditor)
{
    if (OnGetEditorType)
        InEditHandler([&] { OnGetEditorType(this, ACol, ARow, AEditor); });
}

bool TDedOzovedUrad::HasCellComboBox(int ACol, int ARow, TEditorType AEditor)
{
    if (OnHasComboBox) {
        bool Has = false;
        InEditHandler([&] { OnHasComboBox(this, ACol, ARow, Has); });
        return Has;
    }
    if (!FControlLook->GetDropDownAlwaysVisible())
        return false;
    TEditorType Kind = AEditor;
    if (Kind == edNone) {
        Kind = FDefaultEditor;
        DoGetEditorType(StoredColOf(ACol), ShownRowOf(ARow), Kind);
    }
    return IsComboKind(Kind) || (Kind == edCustom && EditLinkDropDown());
}

bool TDedOzovedUrad::HasCellEditBtn(int ACol, int ARow, TEditorType AEditor)
{
    if (OnHasEditBtn) {
        bool Has = false;
        InEditHandler([&] { OnHasEditBtn(this, ACol, ARow, Has); });
        return Has;
    }
    if (!FControlLook->GetDropDownAlwaysVisible())
        return false;
    TEditorType Kind = AEditor;
    if (Kind == edNone) {
        Kind = FDefaultEditor;
        DoGetEditorType(StoredColOf(ACol), ShownRowOf(ARow), Kind);
    }
    return Kind == edEditBtn;
}

bool TDedOzovedUrad::HasCellSpinEdit(int ACol, int ARow, TEditorType AEditor)
{
    if (ACol < GetFixedCols() || ARow < GetFixedRows())
        return false;
    if (OnHasSpinEdit) {
        bool Has = false;
        InEditHandler([&] { OnHasSpinEdit(this, ACol, ARow, Has); });
        return Has;
    }
    if (!FControlLook->GetSpinButtonsAlwaysVisible())
        return false;
    TEditorType Kind = AEditor;
    if (Kind == edNone) {
        Kind = FDefaultEditor;
        DoGetEditorTypeForSpin(StoredColOf(ACol), ShownRowOf(ARow), Kind);
    }
    return IsSpinKind(Kind);
}

bool TDedOzovedUrad::HasCellFilterEdit(int ACol, int ARow)
{
    bool Has = FFilterEdit->GetEnabled() && ARow == FFilterEdit->GetRow();
    if (Has && FFilterEdit->GetColumns() == fdNormal)
        Has = ACol >= GetFixedCols() && ACol < GetAllColCount() - FFixedRightCols;
    if (Has && OnHasFilterEdit)
        InEditHandler([&] { OnHasFilterEdit(this, ACol, Has); });
    return Has;
}

void TDedOzovedUrad::DoIsPasswordCell(int ACol, int ARow, bool& IsPassword)
{
    if (OnIsPasswordCell)
        InEditHandler([&] { OnIsPasswordCell(this, ARow, ACol, IsPassword); });
}

// ---- the look new properties start from ----

void TDedOzovedUrad::GetCellDefaults(int ACol, int ARow, TFont* AFont, TBrush* ABrush, TColor& AColorTo,
    TColor& AMirrorColor, TColor& AMirrorColorTo, TAlignment& HA, TVAlignment& VA, bool& WW,
    TCellGradientDirection& GD)
{
    // What the look resolution leaves alone keeps the base grid's answer.
    GRID_CALLS_PUBLIC_INT(TBaseGrid::GetCellDefaults(
        ACol, ARow, AFont, ABrush, AColorTo, AMirrorColor, AMirrorColorTo, HA, VA, WW, GD));
    TGridDrawState State;
    {
        // A disabled row's grey is no colour of the cell's own.
        TFlagValue NoDisabledFont(FUseDisabledFont, false);
        GetVisualProperties(StoredColOf(ACol), ShownRowOf(ARow), State, false, false, ABrush, AColorTo, AMirrorColor,
            AMirrorColorTo, AFont, HA, VA, WW, GD);
    }
    // Colours that come from where the cell stands, not from the cell: they
    // must not stick to it. Nor do the grid's own colour and font colour:
    // properties made for a box or a look hold no colour of the cell's own,
    // and the cell follows the grid's colours when they change (as a cell
    // without properties does) instead of keeping those of the day they
    // were made.
    const int Shown = DisplColIndex(StoredColOf(ACol)).Value;
    // A hidden column has no place in view to be selected or fixed by.
    const bool Hidden = IsHiddenColumn(StoredColOf(ACol));
    const TGridRect Sel = GridRectOf(ShownSelection());
    const bool Selected = State.Contains(gdSelected)
        || (!Hidden && Shown >= std::min(Sel.Left, Sel.Right) && Shown <= std::max(Sel.Left, Sel.Right)
            && ARow >= std::min(Sel.Top, Sel.Bottom) && ARow <= std::max(Sel.Top, Sel.Bottom));
    const TBackGroundDisplay Display = FBackGround->GetDisplay();
    const bool Fixed = Hidden ? State.Contains(gdFixed) : IsFixed(ShownColOf(Shown), ShownRowOf(ARow));
    if (Fixed || FBands->GetActive() || Display == bdGradientHorz || Display == bdGradientVert
        || Selected) {
        ABrush->SetColor(clNone);
        AColorTo = clNone;
    } else if (ABrush->GetColor() == GetColor()) {
        ABrush->SetColor(clNone);
    }
    if (AFont->GetColor() == GetFont()->GetColor())
        AFont->SetColor(clNone);
    // A fixed cell shows the fixed font where it stands, which is no font
    // of the cell's own either: what it has of it is taken as the grid's,
    // left out below and in TakeCellFont.
    if (Fixed && GetUseFixedFont()) {
        if (AFont->GetName() == FFixedFont->GetName())
            AFont->SetName(GetFont()->GetName());
        if (AFont->GetStyle() == FFixedFont->GetStyle())
            AFont->SetStyle(GetFont()->GetStyle());
        const double Scale = FDPIScale == 0 ? 1.0 : FDPIScale;
        if (AFont->GetHeight() == int(RoundHalfEven(FFixedFont->GetHeight() * Scale)))
            AFont->SetHeight(ShownGridFontHeight());
    }
    // The same holds for the grid font's size (its name and styles are
    // left out where the properties take them): a height the cell shows
    // because the grid's font has it is no size of the cell's own. The font
    // here is already scaled as the cell shows it (GetCellColor).
    if (AFont->GetHeight() == ShownGridFontHeight())
        AFont->SetHeight(0);
}

// Properties keep no name or styles of the grid's font (a TFont cannot go
// without a name, so GetCellDefaults leaves them in): the cell goes on
// following the grid's font as a cell without properties does. Its size
// GetCellDefaults has already left out.
void TDedOzovedUrad::TakeCellFont(TCellProperties& p, const TFont& Font)
{
    TBaseGrid::TakeCellFont(p, Font);
    if (Font.GetName() == GetFont()->GetName())
        p.SetFontName(String());
    if (Font.GetStyle() == GetFont()->GetStyle())
        p.SetFontStyle(TFontStyles());
}

// The height a cell without a size of its own shows the grid's font at:
// the base font is unscaled for the cell's look and scaled again for the
// cell (AssignBaseFont, GetCellColor).
int TDedOzovedUrad::ShownGridFontHeight()
{
    const int Height = GetFont()->GetHeight();
    if (FDPIScale == 0 || FDPIScale == 1.0)
        return Height;
    return int(RoundHalfEven(int(RoundHalfEven(Height / FDPIScale)) * FDPIScale));
}

// ---- rich text ----

TLumRichEdit* TDedOzovedUrad::GetRichEdit()
{
    if (!FRichEdit) {
        FRichEdit = new TLumRichEdit(this);
        FRichEdit->SetVisible(false);
        FRichEdit->SetParent(this);
    }
    return FRichEdit;
}

void TDedOzovedUrad::CellToRich(TRealCol StoredCol, TDisplayRow ShownRow, TCustomRichEdit* Richeditor)
{
    int Col = StoredCol.Value;
    int Row = ShownRow.Value;
    if (!Richeditor)
        return;
    const String Text = GetCellEx(StoredColOf(Col), ShownRowOf(Row));
    if (Text.empty())
        Richeditor->SetDocument(TRichDocument {});
    else
        Richeditor->SetRtf(StringToAnsi(Text));
}

String TDedOzovedUrad::RichToString(TCustomRichEdit* Richeditor)
{
    if (!Richeditor || TBaseGrid::IsDestroying())
        return String();
    String Rich = AnsiToString(Richeditor->GetRtf());
    std::erase(Rich, Char(0));
    return Rich;
}

// The base grid's cell store: text access with display hooks, the cell
// properties kept in the object slots, and their freeing.

#include "grid/core/store/BaseGrid.h"

#include "grid/core/util/GridUtils.h"
#include "platform/gdi/DrawText.h"
#include "platform/win/Window.h"

QT_PUBLISHED(TCellProperties, QT_PROP_RO(OwnerCol), QT_PROP_RO(OwnerRow), QT_PROP(BrushStyle),
    QT_PROP_T(BrushColor, u"TColor"), QT_PROP_T(BrushColorTo, u"TColor"), QT_PROP(FontSize),
    QT_PROP_T(FontColor, u"TColor"), QT_PROP(FontStyle), QT_PROP(CellSpanY), QT_PROP(CellSpanX), QT_PROP(BorderWidth),
    QT_PROP_T(BorderColor, u"TColor"), QT_PROP(Alignment), QT_PROP(VAlignment), QT_PROP(WordWrap), QT_PROP(IsBaseCell),
    QT_PROP(NodeLevel), QT_PROP(Editor), QT_PROP(FontName), QT_PROP(ReadOnly), QT_PROP(GradientDirection),
    QT_PROP(Control), QT_PROP(CellObject))
QT_PUBLISHED(TObjStringGrid)
QT_PUBLISHED(TBaseGrid, QT_PROP(ActiveRowShow), QT_PROP_T(ActiveRowColor, u"TColor"), QT_PROP(DefaultDrawing),
    QT_PROP(GridLineWidth), QT_PROP_T(GridLineColor, u"TColor"), QT_PROP_T(GridFixedLineColor, u"TColor"),
    QT_PROP(GridFixedLineWidth), QT_PROP(HoverRow), QT_PROP_T(HoverRowColor, u"TColor"),
    QT_PROP_T(HoverRowColorTo, u"TColor"), QT_PROP(HoverRowCells), QT_EVENT_T(OnGetDisplText, u"TGetDisplTextEvent"),
    QT_EVENT_T(OnGetDisplWideText, u"TGetDisplWideTextEvent"))

namespace {

// Raises a flag for one scope; an exception cannot leave it set.
struct TFlagGuard {
    bool& flag;
    explicit TFlagGuard(bool& f) : flag(f) { flag = true; }
    ~TFlagGuard() { flag = false; }
};

} // namespace

// ---- TCellProperties ----

TCellProperties::TCellProperties(TBaseGrid* AOwner, int ACol, int ARow) : FOwnerGrid(AOwner), FOwnerCol(ACol), FOwnerRow(ARow)
{
    if (FOwnerGrid) {
        FOwnerGrid->FHasCellProps = true;
        FWordWrap = FOwnerGrid->GetWordWrap();
    }
}

void TCellProperties::RepaintOwnerCell()
{
    if (FOwnerGrid)
        FOwnerGrid->RepaintCell(FOwnerGrid->DisplColIndex(StoredColOf(FOwnerCol)), ShownRowOf(FOwnerRow));
}

void TCellProperties::SetBrushColor(TColor v)
{
    FBrushColor = v;
    RepaintOwnerCell();
}

void TCellProperties::SetBrushColorTo(TColor v)
{
    FBrushColorTo = v;
    RepaintOwnerCell();
}

void TCellProperties::SetVAlignment(TVAlignment v)
{
    FVAlignment = v;
    RepaintOwnerCell();
}

void TCellProperties::SetWordWrap(bool v)
{
    FWordWrap = v;
    RepaintOwnerCell();
}

TPoint TCellProperties::GetBaseCell(int c, int r) const
{
    if (!FIsBaseCell && FCellSpanX != -1 && GetCellSpanY() >= 0)
        return { c - FCellSpanX, r - GetCellSpanY() };
    return { c, r };
}

void TCellProperties::Assign(TPersistent* Source)
{
    auto* s = dynamic_cast<TCellProperties*>(Source);
    if (!s || s == this)
        return;
    FIsBaseCell = s->FIsBaseCell;
    FCellSpanX = s->FCellSpanX;
    FCellSpanY = s->GetCellSpanY();
    FOwnerRow = s->FOwnerRow;
    FOwnerCol = s->FOwnerCol;
    FObject = s->FObject;
    FAlignment = s->FAlignment;
    FBorderColor = s->FBorderColor;
    FBorderWidth = s->FBorderWidth;
    FBrushColor = s->FBrushColor;
    FBrushStyle = s->FBrushStyle;
    FFontColor = s->FFontColor;
    FFontStyle = s->FFontStyle;
    FFontName = s->FFontName;
    FFontHeight = s->FFontHeight;
    FReadOnly = s->FReadOnly;
    FEditor = s->FEditor;
    FVAlignment = s->FVAlignment;
    FWordWrap = s->FWordWrap;
    FNodeLevel = s->FNodeLevel;
    FControl = s->FControl;
    FMergeCollaps = s->FMergeCollaps;
}

// ---- TBaseGrid: life ----

TBaseGrid::TBaseGrid(TComponent* AOwner) : TObjStringGrid(AOwner)
{
    // The grid draws its own lines and cells.
    TCustomGrid::SetGridLineWidth(0);
    TCustomGrid::SetDefaultDrawing(false);
    FDefFont = std::make_unique<TFont>();
    FDefBrush = std::make_unique<TBrush>();
}

TBaseGrid::~TBaseGrid()
{
    IncludeComponentState(csDestroying);
    FDefFont.reset();
    FDefBrush.reset();
    // Every stored slot, also beyond the counts: cells of rows and columns
    // cut off by a shrink keep their properties in the store.
    for (int r = 0; r < GetStoredRowCount(); ++r)
        for (int c = 0; c < GetStoredColCount(r); ++c)
            if (auto* p = dynamic_cast<TCellProperties*>(GetStoredObject(c, r)))
                FreeSlot(c, r, p);
}

void TBaseGrid::FreeSlot(int c, int r, TCellProperties* p)
{
    // Only what the grid made; a graphic object handed in stays its giver's.
    if (p->GetOwnsGraphicObject())
        delete p->GetGraphicObject();
    delete p;
    SetStoredObject(c, r, nullptr);
}

// ---- look ----

void TBaseGrid::SetDefaultDrawing(bool v)
{
    FDefaultDrawing = v;
    TCustomGrid::SetDefaultDrawing(false);
}

void TBaseGrid::SetGridLineWidth(int v)
{
    FGridLineWidth = v;
    TCustomGrid::SetGridLineWidth(0);
    Invalidate();
}

// ---- cell properties ----

// A slot with an object lies at a column and row of at least 0; one beyond
// every column holds no properties the grid knows of.
TCellProperties* TBaseGrid::PropertiesOfObject(TRealCol Col, TObject* Object) const
{
    return Col.Value < TotalColCount() ? dynamic_cast<TCellProperties*>(Object) : nullptr;
}

TCellProperties* TBaseGrid::StoredPropertiesAt(TRealCol c, TRealRow R) const
{
    const int Shown = Self().ViewRowOf(R);
    if (Shown >= 0)
        return PropertiesAt(c, ShownRowOf(Shown));
    if (c.Value < 0 || c.Value >= TotalColCount())
        return nullptr;
    if (FMergeLinesMoved)
        SettleMergedAreas();
    const TStringGrid::TCellSlot* Slot = Self().CellOutOfView(c, R, false);
    return Slot ? dynamic_cast<TCellProperties*>(Slot->Object) : nullptr;
}

TCellProperties* TBaseGrid::StoredPropertiesFor(TRealCol c, TRealRow R)
{
    const int Shown = ViewRowOf(R);
    if (Shown >= 0)
        return GetCellProperties(c, ShownRowOf(Shown));
    TStringGrid::TCellSlot* Slot = CellOutOfView(c, R, true);
    if (!Slot)
        return nullptr;
    if (auto* p = dynamic_cast<TCellProperties*>(Slot->Object))
        return p;
    // The grid's own look: nothing of the rows in view it stands between.
    // Its colours and font stay the grid's (none of the cell's own),
    // followed when they change, as new properties in view do.
    auto* p = new TCellProperties(this, c.Value, R.Value);
    p->FAlignment = DefaultCellAlignment();
    p->FWordWrap = FWordWrap;
    p->FFontColor = clNone;
    p->FBrushColor = clNone;
    Slot->Object = p;
    return p;
}

const String* TBaseGrid::StoredTextAt(TRealCol c, TRealRow R)
{
    const int Shown = ViewRowOf(R);
    if (Shown >= 0)
        return &GetStoredCell(c.Value, Shown);
    const TStringGrid::TCellSlot* Slot = CellOutOfView(c, R, false);
    return Slot ? &Slot->Text : nullptr;
}

void TBaseGrid::PutStoredText(TRealCol c, TRealRow R, const String& Value)
{
    const int Shown = ViewRowOf(R);
    if (Shown >= 0)
        SetStoredCell(c.Value, Shown, Value);
    else if (TStringGrid::TCellSlot* Slot = CellOutOfView(c, R, true))
        Slot->Text = Value;
}

TStoredRowCell TBaseGrid::StoredBaseOf(TRealCol ACol, TRealRow ARow) const
{
    const TCellProperties* p = StoredPropertiesAt(ACol, ARow);
    if (!p || p->GetIsBaseCell())
        return { ACol, ARow };
    const TStoredArea A = StoredAreaOf(ACol, ARow, p);
    return { A.Left, A.Top };
}

bool TBaseGrid::BaseReadOnly(TRealCol ACol, TRealRow ARow) const
{
    const TStoredRowCell Base = StoredBaseOf(ACol, ARow);
    const TCellProperties* p = StoredPropertiesAt(Base.Col, Base.Row);
    return p && p->GetReadOnly();
}

void TBaseGrid::SetOwnCellText(TRealCol ACol, TRealRow ARow, const String& Value)
{
    const TCellProperties* p = StoredPropertiesAt(ACol, ARow);
    const int Shown = ViewRowOf(ARow);
    if (!p || p->GetIsBaseCell()) {
        if (Shown >= 0)
            SetCellEx(ACol, ShownRowOf(Shown), Value);
        else
            PutStoredText(ACol, ARow, Value);
        return;
    }
    // A covered cell: out of sight until its area splits.
    PutStoredText(ACol, ARow, Value);
}

bool TBaseGrid::HasCellProperties(TRealCol Col, TDisplayRow Row) const
{
    const int c = Col.Value, r = Row.Value;
    return c >= 0 && c < TotalColCount() && r >= 0 && GetStoredObject(c, r) != nullptr;
}

TCellProperties* TBaseGrid::GetCellProperties(TRealCol Col, TDisplayRow Row)
{
    // The slot itself, also beyond the column count, so a second call never
    // replaces (and loses) the first object.
    if (auto* p = dynamic_cast<TCellProperties*>(GetStoredObject(Col.Value, Row.Value)))
        return p;
    return CreateCellProperties(Col, Row);
}

TCellProperties* TBaseGrid::CreateCellProperties(TRealCol Col, TDisplayRow Row)
{
    const int c = Col.Value, r = Row.Value;
    if (c < 0 || r < 0)
        throw EGridException(u"Grid index out of range");
    auto* p = new TCellProperties(this, c, r);
    p->FAlignment = DefaultCellAlignment();
    SetStoredObject(c, r, p);
    ApplyCellDefaults(Col, Row, p);
    return p;
}

TCellProperties* TBaseGrid::NewCellProperties(TRealCol Col, TDisplayRow Row)
{
    const int c = Col.Value, r = Row.Value;
    auto p = std::make_unique<TCellProperties>(this, c, r);
    p->FAlignment = DefaultCellAlignment();
    ApplyCellDefaults(Col, Row, p.get());
    return p.release();
}

void TBaseGrid::ApplyCellDefaults(TRealCol c, TDisplayRow r, TCellProperties* p)
{
    TColor colorTo = clNone, mirror = clNone, mirrorTo = clNone;
    TAlignment ha = p->FAlignment;
    TVAlignment va = vtaTop;
    bool ww = FWordWrap;
    TCellGradientDirection gd = GradientVertical;
    GetCellDefaults(c, r, FDefFont.get(), FDefBrush.get(), colorTo, mirror, mirrorTo, ha, va, ww, gd);
    // The look the cell has now, stored without repainting.
    p->FCalcType = acNONE;
    p->FAlignment = ha;
    p->FVAlignment = va;
    p->FWordWrap = ww;
    TakeCellFont(*p, *FDefFont);
    p->FFontColor = FDefFont->GetColor();
    p->FBrushColor = FDefBrush->GetColor();
    p->FBrushColorTo = colorTo;
    p->FGradientDirection = gd;
}

void TBaseGrid::TakeCellFont(TCellProperties& p, const TFont& Font)
{
    p.SetFontName(Font.GetName());
    p.SetFontSize(Font.GetHeight());
    p.SetFontStyle(Font.GetStyle());
}

void TBaseGrid::GetCellDefaults(int, int, TFont* AFont, TBrush* ABrush, TColor& AColorTo, TColor& AMirrorColor,
    TColor& AMirrorColorTo, TAlignment& HA, TVAlignment& VA, bool& WW, TCellGradientDirection& GD)
{
    AFont->Assign(GetFont());
    ABrush->SetColor(GetColor());
    AColorTo = AMirrorColor = AMirrorColorTo = clNone;
    HA = DefaultCellAlignment();
    VA = vtaTop;
    WW = FWordWrap;
    GD = GradientVertical;
}

void TBaseGrid::SetCellProperties(TRealCol c, TDisplayRow r, TCellProperties* Value)
{
    TObject* old = GetStoredObject(c.Value, r.Value);
    if (old == Value)
        return; // freeing it would leave the slot dangling
    const auto* Was = dynamic_cast<TCellProperties*>(old);
    const bool LetGo = Was && Was->GetControl() && (!Value || Value->GetControl() != Was->GetControl());
    // A graphic the grid made (a check box, say) is reachable only through
    // its properties: it goes with them, unless the new properties carry it
    // on, which then free it in their turn.
    if (auto* p = dynamic_cast<TCellProperties*>(old); p && p->GetOwnsGraphicObject()) {
        TObject* Graphic = p->GetGraphicObject();
        if (Value && Value->GetGraphicObject() == Graphic)
            Value->SetGraphicObject(Graphic, true);
        else
            delete Graphic;
    }
    // The row's place among the nodes is no look of the cell: new properties
    // (or none: a clear) given to a cell of the node column inside a node's
    // rows keep it. Without it the row would fall out of its group for the
    // sub-groups and sorts that follow, and the spans read back from the
    // levels would come out short.
    const int Level = Was ? Was->GetNodeLevel() : 0;
    SetStoredObject(c.Value, r.Value, nullptr);
    delete old;
    if (Level != 0) {
        if (!Value)
            Value = NewCellProperties(c, r);
        Value->SetNodeLevel(Level);
    }
    SetStoredObject(c.Value, r.Value, Value);
    if (LetGo)
        CellControlLetGo();
}

void TBaseGrid::FreeCellProperties(TRealCol c, TDisplayRow r)
{
    if (auto* p = PropertiesAt(c, r)) {
        delete p;
        SetStoredObject(c.Value, r.Value, nullptr);
    }
}

void TBaseGrid::FreeCellPropertiesRange(TRealCol FromCol, TDisplayRow FromRow, TRealCol ToCol, TDisplayRow ToRow)
{
    if (!FHasCellProps)
        return;
    for (TDisplayRow r : IndexRange(FromRow, ToRow))
        for (TRealCol c : IndexRange(FromCol, ToCol))
            if (TCellProperties* p = PropertiesAt(c, r))
                FreeSlot(c.Value, r.Value, p);
}

void TBaseGrid::ResetCellProperties(TRealCol Col, TDisplayRow Row)
{
    const int c = Col.Value, r = Row.Value;
    std::unique_ptr<TCellProperties> old(PropertiesAt(Col, Row));
    if (!old)
        return;
    // Out of the slot first, so the new look is not taken from the old one.
    SetStoredObject(c, r, nullptr);
    TCellProperties* fresh = NewCellProperties(Col, Row);
    fresh->FIsBaseCell = old->FIsBaseCell;
    fresh->FCellSpanX = old->FCellSpanX;
    fresh->FCellSpanY = old->FCellSpanY;
    fresh->FMergeCollaps = old->FMergeCollaps;
    // The row's place among the nodes is no look of the cell.
    fresh->FNodeLevel = old->FNodeLevel;
    SetStoredObject(c, r, fresh);
}

void TBaseGrid::FreeAllCellProperties()
{
    const TIndexRange<TRealCol> Cols = StoredCols(*this);
    const TIndexRange<TDisplayRow> Rows = ShownRows(*this);
    FreeCellPropertiesRange(Cols.First(), Rows.First(), Cols.Last(), Rows.Last());
}

// ---- text ----

String TBaseGrid::GetCellBehindObject(TRealCol c, TDisplayRow r, const String& Text, TObject* Object)
{
    // The encoding is written again first where lines moved (the cell's
    // text and object stay where they are).
    if (FMergeLinesMoved)
        SettleMergedAreas();
    // A covered cell of a merged area reads its base instead, wherever the
    // base's row stands; a hidden base shows where its area's first row in
    // view does.
    String value = Text;
    if (c.Value < TotalColCount())
        if (const auto* p = dynamic_cast<const TCellProperties*>(Object); p && !p->GetIsBaseCell()) {
            const TStoredArea A = StoredAreaOf(c, RealRowIndex(r), p);
            const String* BaseText = StoredTextAt(A.Left, A.Top);
            value = BaseText ? *BaseText : String();
            c = A.Left;
            r = DisplRowIndex(A.Top);
        }
    ShowAsDisplayed(c, r, value);
    return value;
}

const String& TBaseGrid::BaseTextBehindObject(TRealCol c, TDisplayRow r, const String& Text, TObject* Object)
{
    if (FMergeLinesMoved)
        SettleMergedAreas();
    const auto* p = dynamic_cast<const TCellProperties*>(Object);
    if (!p || p->GetIsBaseCell() || c.Value >= TotalColCount())
        return Text;
    const TStoredArea A = StoredAreaOf(c, RealRowIndex(r), p);
    static const String None;
    const String* BaseText = StoredTextAt(A.Left, A.Top);
    return BaseText ? *BaseText : None;
}

String TBaseGrid::TakeCellEx(TRealCol Col, TDisplayRow Row)
{
    const int c = Col.Value, r = Row.Value;
    // The cell's own text goes, a covered cell's too (its area's stays with
    // the base): what comes back into the cell later is its own.
    // A display handler may read the cell it is asked for: then the text is
    // copied, and the cell emptied once the handler has run.
    const bool Hooked = OnGetDisplText || OnGetDisplWideText;
    String value = Hooked ? GetStoredCell(c, r) : TakeStoredCell(c, r);
    ShowAsDisplayed(Col, Row, value);
    if (Hooked)
        TakeStoredCell(c, r);
    return value;
}

void TBaseGrid::ShowWideAsDisplayed(TRealCol c, TDisplayRow r, String& value)
{
    String wide = VuzEraz::DecodeWideCellText(value);
    FormatDisplayWideText(c, r, wide);
    value = VuzEraz::EncodeWideCellText(wide);
}

// The cell repaints where it is shown (c is a stored column). Most cells
// hold no object, so the properties are looked for only behind one, and
// the cell's place on screen is worked out only when a window shows it.
// Text and Object come from the caller's look-up of the cell.
void TBaseGrid::WriteCell(TRealCol Col, TDisplayRow Row, const String& Value, String* Text, TObject* Object)
{
    const int c = Col.Value, r = Row.Value;
    if (const TCellProperties* p = Object ? PropertiesAt(Col, Row) : nullptr) {
        const int Shown = DisplColIndex(Col).Value;
        if (p->GetIsBaseCell()) {
            SetStoredCell(c, r, Value);
            CellTextChanged(Col, Row);
        } else {
            // The area's base, wherever its row stands.
            const TStoredArea A = StoredAreaOf(Col, RealRowIndex(Row), p);
            PutStoredText(A.Left, A.Top, Value);
            CellTextChanged(A.Left, DisplRowIndex(A.Top));
        }
        if (GetParent())
            RepaintCell(ShownColOf(Shown), ShownRowOf(r));
    } else {
        TFlagGuard guard(FEditCellSet);
        if (Text && !Value.empty())
            *Text = Value;
        else
            SetStoredCell(c, r, Value);
        // Inside an update block the block's end repaints everything: the
        // shown column is not looked for at every write.
        if (HandleAllocated() && !GetUpdating())
            InvalidateCell(DisplColIndex(Col).Value, r);
    }
    if (FHideLastRow && r == GetRowCount() - 1)
        FooterChanged();
}

void TBaseGrid::FormatDisplayText(int ACol, int ARow, String& Value)
{
    if (OnGetDisplText)
        OnGetDisplText(this, ACol, ARow, Value);
}

void TBaseGrid::FormatDisplayWideText(int ACol, int ARow, String& Value)
{
    if (OnGetDisplWideText)
        OnGetDisplWideText(this, ACol, ARow, Value);
}

// ---- objects ----

TObject* TBaseGrid::GetObjectEx(TRealCol c, TDisplayRow r) const
{
    const TCellProperties* p = PropertiesAt(c, r);
    return p ? p->GetCellObject() : nullptr;
}

void TBaseGrid::SetObjectEx(TRealCol c, TDisplayRow r, TObject* Value)
{
    // The slot holds the properties whatever the text; no placeholder text
    // is needed to keep it.
    GetCellProperties(c, r)->SetCellObject(Value);
}

void TBaseGrid::SetGraphicObjectEx(TRealCol Col, TDisplayRow Row, TObject* Value, bool GridOwned)
{
    const int c = Col.Value, r = Row.Value;
    if (IsDestroying()) {
        if (!Value)
            if (TCellProperties* p = PropertiesAt(Col, Row))
                p->SetGraphicObject(nullptr);
        return;
    }
    TCellProperties* p = dynamic_cast<TCellProperties*>(GetStoredObject(c, r));
    if (!p) {
        // Made like CreateCellProperties, but through the setters, which
        // repaint, and with a font and brush of its own.
        if (c < 0 || r < 0)
            throw EGridException(u"Grid index out of range");
        p = new TCellProperties(this, c, r);
        SetStoredObject(c, r, p);
        TFont font;
        TBrush brush;
        TColor colorTo = clNone, mirror = clNone, mirrorTo = clNone;
        TAlignment ha = DefaultCellAlignment();
        TVAlignment va = vtaTop;
        bool ww = FWordWrap;
        TCellGradientDirection gd = GradientVertical;
        GetCellDefaults(Col, Row, &font, &brush, colorTo, mirror, mirrorTo, ha, va, ww, gd);
        p->SetCalcType(acNONE);
        p->SetAlignment(ha);
        p->SetVAlignment(va);
        p->SetWordWrap(ww);
        TakeCellFont(*p, font);
        p->SetFontColor(font.GetColor());
        p->SetBrushColor(brush.GetColor());
        p->SetBrushColorTo(colorTo);
        p->SetGradientDirection(gd);
    }
    // A graphic the grid made is reachable through this cell alone: set
    // over, it goes; set again, it stays the grid's.
    TObject* Old = p->GetGraphicObject();
    const bool OwnedOld = p->GetOwnsGraphicObject();
    p->SetGraphicObject(Value, GridOwned || (Value == Old && OwnedOld));
    if (OwnedOld && Old != Value)
        delete Old;
}

// ---- clearing ----

// The slot is emptied first, so the text emptied is the cell's own, not
// its merge base's.
void TBaseGrid::ClearRowCells(TDisplayRow r)
{
    for (TRealCol c : StoredCols(*this)) {
        SetStoredObject(c.Value, r.Value, nullptr);
        SetCellEx(c, r, String());
    }
}

void TBaseGrid::ClearColCells(TRealCol c)
{
    for (TDisplayRow r : ShownRows(*this)) {
        SetStoredObject(c.Value, r.Value, nullptr);
        SetCellEx(c, r, String());
    }
}

void TBaseGrid::ClearCell(TRealCol c, TDisplayRow r)
{
    SetCellEx(c, r, String());
    SetStoredObject(c.Value, r.Value, nullptr);
}

void TBaseGrid::RepaintCell(TDisplayCol c, TDisplayRow r)
{
    if (!HandleAllocated() || IsDestroying())
        return;
    const RECT rc = CellRect(c, r);
    if (!rc.IsEmpty())
        InvalidateRect(GetHandle(), &rc, true);
}

// ---- platform steps ----

bool TBaseGrid::SelectCell(int ACol, int ARow)
{
    const bool allowed = TObjStringGrid::SelectCell(ACol, ARow);
    if (UseRightToLeftAlignment()) {
        Invalidate();
    } else {
        RepaintCell(ShownColOf(GetCol()), ShownRowOf(GetRow()));
        RepaintCell(ShownColOf(ACol), ShownRowOf(ARow));
    }
    return allowed;
}

// The object a cell carries besides its text: attaching, detaching, which
// object a cell reports and the kind tests.

#include <cstdint>
#include <functional>

#include "grid/core/DedOzovedUrad.h"

namespace {

// A key for the sort of image columns: equal for cells sharing one picture
// object, stable while it lives.
int ObjectKey(const void* Object)
{
    return Object ? int(std::hash<const void*> {}(Object) & 0x7FFFFFFF) : -1;
}

const TCellTypes CheckBoxKinds { ctCheckBox, ctDataCheckBox, ctVirtCheckBox, ctRowCheckBox, ctTriStateCheckBox };

} // namespace

TCellGraphic* TDedOzovedUrad::SlotCellGraphic(TRealCol ACol, TDisplayRow ARow) const
{
    if (ACol.Value < 0 || ARow.Value < 0)
        return nullptr;
    return dynamic_cast<TCellGraphic*>(GetGraphicObjectEx(ACol, ARow));
}

bool TDedOzovedUrad::RowCheckSelected(TDisplayRow ARow)
{
    if (!ShownRows(*this).Holds(ARow))
        return false;
    return GetRowSelect(SelRowOf(ARow));
}

TCellGraphic* TDedOzovedUrad::GetCellGraphic(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0)
        return nullptr;
    const TDisplayRow Row = ShownRowOf(ARow);
    TObject* Slot = GetGraphicObjectEx(StoredColOf(ACol), Row);
    if (Slot && !dynamic_cast<TCellGraphic*>(Slot))
        return nullptr;
    if (ACol == 0 && FMouseActions->GetHotmailRowSelect()) {
        TCellGraphic* G = FCellGraphic.get();
        G->SetCellType(ctRowCheckBox);
        if (ARow == 0) {
            bool Some = false;
            const bool All = AllDataRowsSelected(&Some);
            G->SetCellAngle(Some && !All ? 1 : 0);
            G->SetCellBoolean(All);
        } else {
            G->SetCellAngle(0);
            G->SetCellBoolean(RowCheckSelected(Row));
        }
        G->SetCellTransparent(FControlLook->GetControlStyle() == RirEvoz::csFlat);
        return G;
    }
    return static_cast<TCellGraphic*>(Slot);
}

TCellType TDedOzovedUrad::GetCellType(int ACol, int ARow)
{
    if (ACol < 0 || ARow < 0)
        return ctEmpty;
    // Most cells hold no object and so no graphic: only column 0's row
    // check box is the grid's own.
    if (ACol >= TotalColCount() || !GetGridObject(StoredColOf(ACol), ShownRowOf(ARow)))
        return ACol == 0 && FMouseActions->GetHotmailRowSelect() ? ctRowCheckBox : ctEmpty;
    TObject* Slot = GetGraphicObjectEx(StoredColOf(ACol), ShownRowOf(ARow));
    auto* G = dynamic_cast<TCellGraphic*>(Slot);
    if (Slot && !G)
        return ctEmpty;
    if (ACol == 0 && FMouseActions->GetHotmailRowSelect())
        return ctRowCheckBox;
    return G ? G->GetCellType() : ctEmpty;
}

bool TDedOzovedUrad::GetCellEmpty(int ACol, int ARow)
{
    const TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    return !(G && (G->GetCellType() != ctNone || !G->GetCellComment().empty()));
}

TIntList* TDedOzovedUrad::GetCellImages(TRealCol ACol, TDisplayRow ARow)
{
    const TCellGraphic* G = GetCellGraphic(ACol, ARow);
    return G && G->GetCellType() == ctImages ? G->GetCellImages() : nullptr;
}

int TDedOzovedUrad::GetCellImageIdx(TRealCol ACol, TDisplayRow ARow)
{
    const TCellGraphic* G = GetCellGraphic(ACol, ARow);
    if (!G)
        return -1;
    switch (G->GetCellType()) {
    case ctImageList: return G->GetCellIndex();
    case ctBitmap: return ObjectKey(G->GetCellObject());
    case ctIcon: return ObjectKey(G->GetCellIcon());
    default: return -1;
    }
}

// A cell holds one object: a box, button, radio, picture, indicator or any
// other object put on a node's cell would take the node's place while the
// grid still counts it, and the rows of a contracted node would stay out of
// view with nothing to open them. The members that put an object in a cell
// leave a node's cell as it is; those that hand back what they made give
// nullptr there.
bool TDedOzovedUrad::HoldsNode(TRealCol ACol, TDisplayRow ARow)
{
    if (ACol.Value < 0 || ARow.Value < 0)
        return false;
    const auto* Held = dynamic_cast<const TCellGraphic*>(GetGraphicObjectEx(ACol, ARow));
    return Held && Held->GetCellType() == ctNode;
}

TCellGraphic* TDedOzovedUrad::CreateCellGraphic(TRealCol ACol, TDisplayRow ARow)
{
    // The slot's own object goes (the setter frees one the grid made), also
    // in column 0 under HotmailRowSelect where the cell shows the grid's row
    // check box instead.
    auto Made = std::make_unique<TCellGraphic>();
    SetGraphicObjectEx(ACol, ARow, Made.get(), true);
    TCellGraphic* New = Made.release();
    RepaintCell(DisplColIndex(ACol), ARow);
    return New;
}

bool TDedOzovedUrad::FreeCellGraphic(TRealCol ACol, TDisplayRow ARow)
{
    TCellProperties* Props = ACol.Value < 0 || ARow.Value < 0 ? nullptr : PropertiesAt(ACol, ARow);
    auto* G = Props ? dynamic_cast<TCellGraphic*>(Props->GetGraphicObject()) : nullptr;
    if (!G)
        return false;
    const bool Owned = Props->GetOwnsGraphicObject();
    Props->SetGraphicObject(nullptr);
    if (Owned)
        delete G;
    if (!IsDestroying())
        RepaintCell(DisplColIndex(ACol), ARow);
    return true;
}

bool TDedOzovedUrad::RemoveCellGraphic(TRealCol ACol, TDisplayRow ARow, TCellType Kind)
{
    return GetCellType(ACol, ARow) == Kind && FreeCellGraphic(ACol, ARow);
}

bool TDedOzovedUrad::IsCellTypeIn(TRealCol ACol, TDisplayRow ARow, TCellTypes Kinds)
{
    if (ACol.Value < 0 || ARow.Value < 0)
        return false;
    const TCellGraphic* G = BaseCellGraphic(ACol, ARow);
    return G && Kinds.Contains(G->GetCellType());
}

bool TDedOzovedUrad::HasCheckBox(TRealCol ACol, TDisplayRow ARow) { return IsCellTypeIn(ACol, ARow, CheckBoxKinds); }

bool TDedOzovedUrad::HasOwnCheckBox(TRealCol ACol, TDisplayRow ARow) const
{
    const TCellGraphic* G = SlotCellGraphic(ACol, ARow);
    return G && CheckBoxKinds.Contains(G->GetCellType());
}

bool TDedOzovedUrad::HasDataCheckBox(TRealCol ACol, TDisplayRow ARow)
{
    return IsCellTypeIn(ACol, ARow, { ctDataCheckBox, ctVirtCheckBox, ctRowCheckBox });
}

bool TDedOzovedUrad::HasButton(TRealCol ACol, TDisplayRow ARow)
{
    return IsCellTypeIn(ACol, ARow, { ctButton, ctBitButton, ctVirtButton });
}

bool TDedOzovedUrad::IsRadio(TRealCol ACol, TDisplayRow ARow) { return IsCellTypeIn(ACol, ARow, { ctRadio }); }
bool TDedOzovedUrad::HasExpand(TRealCol ACol, TDisplayRow ARow) { return IsCellTypeIn(ACol, ARow, { ctExpand }); }
bool TDedOzovedUrad::HasRating(TRealCol ACol, TDisplayRow ARow) { return IsCellTypeIn(ACol, ARow, { ctRating }); }
bool TDedOzovedUrad::HasScrollBar(TRealCol ACol, TDisplayRow ARow) { return IsCellTypeIn(ACol, ARow, { ctScrollbar }); }

bool TDedOzovedUrad::HasRadioButton(TRealCol ACol, TDisplayRow ARow)
{
    return IsCellTypeIn(ACol, ARow, { ctRadioButton });
}

// The public forms without a typed one: the grid itself does not ask them.
bool TDedOzovedUrad::HasBalloon(int ACol, int ARow)
{
    return IsCellTypeIn(StoredColOf(ACol), ShownRowOf(ARow), { ctBalloon });
}
bool TDedOzovedUrad::HasProgress(int ACol, int ARow)
{
    return IsCellTypeIn(StoredColOf(ACol), ShownRowOf(ARow), { ctProgress });
}
bool TDedOzovedUrad::HasShape(int ACol, int ARow)
{
    return IsCellTypeIn(StoredColOf(ACol), ShownRowOf(ARow), { ctShape });
}

bool TDedOzovedUrad::HasDataImage(int ACol, int ARow)
{
    return IsCellTypeIn(StoredColOf(ACol), ShownRowOf(ARow), { ctDataImage });
}

bool TDedOzovedUrad::HasDataPicture(int ACol, int ARow)
{
    return IsCellTypeIn(StoredColOf(ACol), ShownRowOf(ARow), { ctDataPicture });
}

bool TDedOzovedUrad::HasBitmap(int ACol, int ARow)
{
    const TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    return G && G->GetCellType() == ctBitmap;
}

bool TDedOzovedUrad::HasPicture(TRealCol ACol, TDisplayRow ARow)
{
    const TCellGraphic* G = GetCellGraphic(ACol, ARow);
    return G && G->GetCellType() == ctPicture;
}

bool TDedOzovedUrad::HasFilePicture(int ACol, int ARow)
{
    const TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    return G && G->GetCellType() == ctFilePicture;
}

bool TDedOzovedUrad::IsControlCell(TRealCol ACol, TDisplayRow ARow)
{
    if (IsCellTypeIn(ACol, ARow,
            { ctCheckBox, ctDataCheckBox, ctRadio, ctVirtCheckBox, ctRowCheckBox, ctRadioButton, ctTriStateCheckBox }))
        return true;
    return !FNavigation->GetAllowEditButtonCells() && HasButton(ACol, ARow);
}

bool TDedOzovedUrad::CellHasCheckBox(int ACol, int ARow) { return HasCheckBox(StoredColOf(ACol), ShownRowOf(ARow)); }

TCellGraphic* TDedOzovedUrad::ObjectByRealRow(TRealCol ACol, TRealRow ARow)
{
    if (ACol.Value < 0 || ARow.Value < 0)
        return nullptr;
    if (TGridItem* Item = HiddenRowItem(ARow)) {
        TStrings* Cells = Item->GetItems();
        if (ACol.Value >= Cells->GetCount())
            return nullptr;
        auto* Props = dynamic_cast<TCellProperties*>(Cells->GetObjects(ACol.Value));
        return Props ? dynamic_cast<TCellGraphic*>(Props->GetGraphicObject()) : nullptr;
    }
    return GetCellGraphic(ACol, RealToDisplayRow(ARow));
}

// ---- where an object shows ----

TRect TDedOzovedUrad::ShownInCell(const TRect& R, const TRect& Cell) const
{
    if (!MirrorsCellLayout())
        return R;
    const int Axis = Cell.Left + Cell.Right;
    return TRect(Axis - R.Right, R.Top, Axis - R.Left, R.Bottom);
}

int TDedOzovedUrad::OffsetInCell(int ACol, int ARow, int X)
{
    const TRect Cell = CellRect(ShownColOf(ACol), ShownRowOf(ARow));
    return MirrorsCellLayout() ? Cell.Right - 1 - X : X - Cell.Left;
}

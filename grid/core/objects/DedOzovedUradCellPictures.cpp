// Pictures and indicators in cells: bitmaps, pictures, file pictures, icons,
// image-list images, rotated text, progress bars and pies, range
// indicators, shapes, ratings, cell scroll bars, error markers, comments
// and objects that draw themselves. Each kind is one Add..., Create... where
// the cell owns the picture, Remove... and its queries.

#include "grid/core/paint/CellPainters.h"
#include "grid/core/DedOzovedUrad.h"
#include "richtext/PictureContainer.h"

// ---- bitmaps, pictures, icons ----

void TDedOzovedUrad::AddBitmap(int ACol, int ARow, TBitmap* ABmp, bool Transparent, TCellHAlign hal, TCellVAlign val)
{
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    // The cell must not hold a node, or the call returns without change. Unlike CreateBitmap, no
    // SetCellCreated(true) is made, so this graphic is not marked as made by the cell.
    CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow))->SetBitmap(ABmp, Transparent, hal, val);
}

TBitmap* TDedOzovedUrad::CreateBitmap(TRealCol ACol, TDisplayRow ARow, bool transparent, TCellHAlign hal,
    TCellVAlign val)
{
    // Returns nullptr when the cell holds a node, so a caller must check the result before drawing
    // into it.
    if (HoldsNode(ACol, ARow))
        return nullptr;
    auto* Bmp = new TBitmap;
    TCellGraphic* G = CreateCellGraphic(ACol, ARow);
    G->SetBitmap(Bmp, transparent, hal, val);
    // This flag is the only step that separates the Create path from AddBitmap; the bitmap made
    // above is handed to the graphic before it is set.
    G->SetCellCreated(true);
    return Bmp;
}

TBitmap* TDedOzovedUrad::GetBitmap(int ACol, int ARow)
{
    const TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    // Gives nullptr both when the cell has no graphic and when its graphic is another kind, such
    // as a picture or an icon.
    return G && G->GetCellType() == ctBitmap ? G->GetCellBitmap() : nullptr;
}

void TDedOzovedUrad::RemoveBitmap(int ACol, int ARow)
{
    // The expected kind goes to RemoveCellGraphic, so a cell that holds another kind keeps it. The
    // bool result, which RemoveDataImage uses, is ignored here.
    RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctBitmap);
}

void TDedOzovedUrad::AddPicture(int ACol, int ARow, TPicture* APicture, bool transparent, TStretchMode stretchmode,
    int padding, TCellHAlign hal, TCellVAlign val)
{
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    // The column and row are converted separately for the node test and for the creation. Both
    // conversions must name the same cell.
    CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow))
        ->SetPicture(APicture, transparent, stretchmode, padding, hal, val);
}

TPicture* TDedOzovedUrad::CreatePicture(TRealCol ACol, TDisplayRow ARow, bool transparent, TStretchMode stretchmode,
    int padding, TCellHAlign hal, TCellVAlign val)
{
    // Takes the stored column and shown row directly, unlike AddPicture, which converts public
    // indices first.
    if (HoldsNode(ACol, ARow))
        return nullptr;
    auto* Pic = new TPicture;
    TCellGraphic* G = CreateCellGraphic(ACol, ARow);
    G->SetPicture(Pic, transparent, stretchmode, padding, hal, val);
    G->SetCellCreated(true);
    return Pic;
}

TPicture* TDedOzovedUrad::GetPicture(int ACol, int ARow)
{
    const TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    // Only a ctPicture graphic yields its picture; a file picture in the same cell reads as
    // nullptr here and needs GetFilePicture.
    return G && G->GetCellType() == ctPicture ? G->GetCellPicture() : nullptr;
}

void TDedOzovedUrad::RemovePicture(int ACol, int ARow)
{
    RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctPicture);
}

void TDedOzovedUrad::AddFilePicture(int ACol, int ARow, TFilePicture* AFilePicture, bool Transparent,
    TStretchMode stretchmode, int padding, TCellHAlign hal, TCellVAlign val)
{
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow))
        ->SetFilePicture(AFilePicture, Transparent, stretchmode, padding, hal, val);
}

TFilePicture* TDedOzovedUrad::CreateFilePicture(TRealCol ACol, TDisplayRow ARow, bool Transparent,
    TStretchMode StretchMode, int padding, TCellHAlign hal, TCellVAlign val)
{
    // A node cell yields nullptr and no TFilePicture is allocated.
    if (HoldsNode(ACol, ARow))
        return nullptr;
    auto* Pic = new TFilePicture;
    TCellGraphic* G = CreateCellGraphic(ACol, ARow);
    G->SetFilePicture(Pic, Transparent, StretchMode, padding, hal, val);
    G->SetCellCreated(true);
    return Pic;
}

TFilePicture* TDedOzovedUrad::GetFilePicture(int ACol, int ARow)
{
    const TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    // A null result means either no graphic or a graphic of another kind.
    return G && G->GetCellType() == ctFilePicture ? G->GetCellFilePicture() : nullptr;
}

void TDedOzovedUrad::RemoveFilePicture(int ACol, int ARow)
{
    RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctFilePicture);
}

void TDedOzovedUrad::AddIcon(int ACol, int ARow, TIcon* AIcon, TCellHAlign hal, TCellVAlign val)
{
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    // The icon has only alignments; it has no transparency, stretch or padding as the picture
    // kinds do.
    CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow))->SetIcon(AIcon, hal, val);
}

TIcon* TDedOzovedUrad::CreateIcon(TRealCol ACol, TDisplayRow ARow, TCellHAlign hal, TCellVAlign val)
{
    // Same rule as the other Create methods: nullptr on a node cell, otherwise an empty icon the
    // caller fills.
    if (HoldsNode(ACol, ARow))
        return nullptr;
    auto* Icon = new TIcon;
    TCellGraphic* G = CreateCellGraphic(ACol, ARow);
    G->SetIcon(Icon, hal, val);
    G->SetCellCreated(true);
    return Icon;
}

void TDedOzovedUrad::RemoveIcon(int ACol, int ARow) { RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctIcon); }

// ---- image-list images ----

void TDedOzovedUrad::AddImageIdx(TRealCol ACol, TDisplayRow ARow, int Aidx, TCellHAlign hal, TCellVAlign val)
{
    // This overload takes stored column and shown row as they are, with no conversion.
    if (HoldsNode(ACol, ARow))
        return;
    // The index points into the grid's image list, so without a list nothing is created.
    if (!GetGridImages())
        return;
    CreateCellGraphic(ACol, ARow)->SetImageIdx(Aidx, hal, val);
    // Of the Add methods shown, only this one repaints at once. The stored column is mapped back
    // to its display index for the repaint.
    RepaintCell(DisplColIndex(ACol), ARow);
}

bool TDedOzovedUrad::GetImageIdx(TRealCol ACol, TDisplayRow ARow, int& idx)
{
    const TCellGraphic* G = GetCellGraphic(ACol, ARow);
    // idx is left untouched when false is returned, so a caller must test the result before
    // reading it.
    if (!GetGridImages() || !G || G->GetCellType() != ctImageList)
        return false;
    idx = G->GetCellIndex();
    return true;
}

void TDedOzovedUrad::SetImageIdx(TRealCol ACol, TDisplayRow ARow, int Idx)
{
    TCellGraphic* G = GetCellGraphic(ACol, ARow);
    // Never creates a graphic and does not repaint. Only a cell that already holds an image-list
    // image takes the new index.
    if (GetGridImages() && G && G->GetCellType() == ctImageList)
        G->SetCellIndex(Idx);
}

void TDedOzovedUrad::RemoveImageIdx(int ACol, int ARow)
{
    RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctImageList);
}

void TDedOzovedUrad::AddDataImage(int ACol, int ARow, int Aidx, TCellHAlign hal, TCellVAlign val)
{
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    if (!GetGridImages())
        return;
    CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow))->SetDataImage(Aidx, hal, val);
    // Existing text wins: a cell showing "3" keeps "3" when Aidx is 5, while the graphic still
    // stores 5. An empty cell gets "5".
    if (GetCellEx(StoredColOf(ACol), ShownRowOf(ARow)).empty())
        SetInts(StoredColOf(ACol), ShownRowOf(ARow), Aidx);
}

void TDedOzovedUrad::RemoveDataImage(int ACol, int ARow)
{
    // The text is cleared only when a data-image graphic was really removed. A call on a cell of
    // another kind leaves its text alone.
    if (RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctDataImage))
        SetCellEx(StoredColOf(ACol), ShownRowOf(ARow), String());
}

void TDedOzovedUrad::AddDataPicture(int ACol, int ARow, const String& AName, TCellHAlign hal, TCellVAlign val)
{
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    // Without a picture container no graphic is made and the name is not written.
    if (!GetPictureContainer())
        return;
    // The graphic gets no name; the name lives only in the cell text, and is written only when
    // that text is empty.
    CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow))->SetDataPicture(hal, val);
    if (GetCellEx(StoredColOf(ACol), ShownRowOf(ARow)).empty())
        SetCellEx(StoredColOf(ACol), ShownRowOf(ARow), AName);
}

void TDedOzovedUrad::RemoveDataPicture(int ACol, int ARow)
{
    // Like RemoveDataImage: the text that held the name goes only if a data-picture graphic was
    // removed.
    if (RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctDataPicture))
        SetCellEx(StoredColOf(ACol), ShownRowOf(ARow), String());
}

TIntList* TDedOzovedUrad::AddMultiImage(int ACol, int ARow, int Dir, TCellHAlign hal, TCellVAlign val)
{
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return nullptr;
    // Null is returned both for a node cell and for a grid without images, so callers cannot tell
    // the two apart.
    if (!GetGridImages())
        return nullptr;
    TCellGraphic* G = CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    // The public ACol and ARow are handed on unconverted. The callback gets them back as c and r
    // and converts them as the public methods do. Repaints are skipped while the grid is being
    // destroyed.
    G->SetMultiImage(ACol, ARow, Dir, hal, val, [this](TObject*, int c, int r) {
        if (!IsDestroying())
            RepaintCell(DisplColIndex(StoredColOf(c)), ShownRowOf(r));
    });
    // The returned list belongs to the graphic; callers fill it with indices.
    return G->GetCellImages();
}

void TDedOzovedUrad::RemoveMultiImage(int ACol, int ARow)
{
    RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctImages);
}

// ---- rotated text ----

void TDedOzovedUrad::AddRotated(int ACol, int ARow, short AAngle, const String& s)
{
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    // The angle goes on the graphic, while the text to draw turned goes into the cell's ordinary
    // text.
    CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow))->SetAngle(AAngle);
    SetCellEx(StoredColOf(ACol), ShownRowOf(ARow), s);
}

void TDedOzovedUrad::SetRotated(int ACol, int ARow, short AAngle)
{
    // Node cells are left as they are, as in the Add methods.
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    // Unlike AddRotated, an existing graphic is reused, so this turns a cell of any kind into
    // rotated text.
    if (!G)
        G = CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    // The old kind's pictures, lists and balloon go with it.
    G->ReleaseKind();
    G->SetAngle(AAngle);
    // SetAngle alone does not redraw, so the repaint is explicit.
    RepaintCell(DisplColIndex(StoredColOf(ACol)), ShownRowOf(ARow));
}

bool TDedOzovedUrad::IsRotated(int ACol, int ARow, int& Angle)
{
    // Zeroed first, so a caller gets 0 whenever false is returned.
    Angle = 0;
    const TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    if (!G || G->GetCellType() != ctRotated)
        return false;
    Angle = G->GetCellAngle();
    return true;
}

void TDedOzovedUrad::RemoveRotated(int ACol, int ARow)
{
    RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctRotated);
}

// ---- progress bars and indicators ----

namespace {

void SetProgressKind(TCellGraphic* G, TColor FG, TColor BK, const TCellProgressData& Text, int Min, int Max)
{
    // Shared by the three progress Add methods: the bar colour goes in CellColor and the
    // background in CellColorTo, with the range and the text settings passed in.
    G->SetCellType(ctProgress);
    G->SetCellColor(FG);
    G->SetCellColorTo(BK);
    G->SetCellProgress(Text);
    G->SetCellRange({ Min, Max });
    G->SetCellHAlign(haLeft);
    G->SetCellVAlign(vaTop);
}

} // namespace

void TDedOzovedUrad::AddProgress(int ACol, int ARow, TColor FGColor, TColor BKColor)
{
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    // An empty TCellProgressData with range 0 to 100 gives a bar without text.
    SetProgressKind(CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow)), FGColor, BKColor, {}, 0, 100);
    // With automatic number alignment the cell's own text alignment is set right-justified, next
    // to the bar.
    if (GetAutoNumAlign())
        SetAlignments(StoredColOf(ACol), ShownRowOf(ARow), taRightJustify);
}

void TDedOzovedUrad::AddProgressEx(int ACol, int ARow, TColor FGColor, TColor FGTextColor, TColor BKColor,
    TColor BKTextColor)
{
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    TCellProgressData Text;
    Text.TextColor = FGTextColor;
    Text.BkTextColor = BKTextColor;
    // UseText switches on the text drawn over the bar, in one colour over the filled part and
    // another over the background.
    Text.UseText = true;
    SetProgressKind(CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow)), FGColor, BKColor, Text, 0, 100);
    if (GetAutoNumAlign())
        SetAlignments(StoredColOf(ACol), ShownRowOf(ARow), taRightJustify);
}

void TDedOzovedUrad::AddProgressFormatted(int ACol, int ARow, TColor FGColor, TColor FGTextColor, TColor BKColor,
    TColor BKTextColor, const String& Fmt, int Min, int Max, double Scale)
{
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    TCellProgressData Text;
    Text.TextColor = FGTextColor;
    Text.BkTextColor = BKTextColor;
    Text.Format = Fmt;
    Text.Scale = Scale;
    Text.UseText = true;
    // Unlike the two plain variants, the caller chooses the range and gives a format and a scale.
    SetProgressKind(CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow)), FGColor, BKColor, Text, Min, Max);
    if (GetAutoNumAlign())
        SetAlignments(StoredColOf(ACol), ShownRowOf(ARow), taRightJustify);
}

void TDedOzovedUrad::RemoveProgress(int ACol, int ARow)
{
    RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctProgress);
}

void TDedOzovedUrad::AddLumProgress(int ACol, int ARow, int Min, int Max)
{
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    TCellGraphic* G = CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    // This kind gets only a range and alignment, with no colours.
    G->SetCellType(ctXPProgress);
    G->SetCellRange({ Min, Max });
    G->SetCellHAlign(haLeft);
    G->SetCellVAlign(vaTop);
}

void TDedOzovedUrad::RemoveLumProgress(int ACol, int ARow)
{
    RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctXPProgress);
}

void TDedOzovedUrad::AddProgressPie(int ACol, int ARow, TColor Color, int Value)
{
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    TCellGraphic* G = CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    G->SetCellType(ctProgressPie);
    G->SetCellColor(Color);
    // The pie's value is kept in the angle field; SetProgressPie writes the same field.
    G->SetCellAngle(Value);
    G->SetCellHAlign(haBeforeText);
    G->SetCellVAlign(vaTop);
}

void TDedOzovedUrad::SetProgressPie(int ACol, int ARow, int Value)
{
    TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    // Only an existing pie is updated; a missing graphic or another kind is ignored without
    // creating one.
    if (!G || G->GetCellType() != ctProgressPie)
        return;
    G->SetCellAngle(Value);
    RepaintCell(DisplColIndex(StoredColOf(ACol)), ShownRowOf(ARow));
}

void TDedOzovedUrad::RemoveProgressPie(int ACol, int ARow)
{
    RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctProgressPie);
}

void TDedOzovedUrad::AddRangeIndicator(int ACol, int ARow, int Range, TColor NegColor, TColor PosColor,
    bool ShowValue)
{
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    TCellGraphic* G = CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    G->SetCellType(ctRangeIndicator);
    // The range is kept in the index field, the negative colour in Color, the positive colour in
    // ColorTo, and ShowValue in the boolean.
    G->SetCellIndex(Range);
    G->SetCellColor(NegColor);
    G->SetCellColorTo(PosColor);
    G->SetCellBoolean(ShowValue);
    G->SetCellHAlign(haLeft);
    G->SetCellVAlign(vaTop);
}

void TDedOzovedUrad::RemoveRangeIndicator(int ACol, int ARow)
{
    RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctRangeIndicator);
}

void TDedOzovedUrad::AddShape(int ACol, int ARow, int Shape, TColor FillColor, TColor LineColor, TCellHAlign hal,
    TCellVAlign val)
{
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    TCellGraphic* G = CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    G->SetCellType(ctShape);
    // The shape number is kept in the angle field; the fill colour goes in Color and the line
    // colour in ColorTo.
    G->SetCellAngle(Shape);
    G->SetCellColor(FillColor);
    G->SetCellColorTo(LineColor);
    G->SetCellHAlign(hal);
    G->SetCellVAlign(val);
}

void TDedOzovedUrad::SetShapeColor(TRealCol ACol, TDisplayRow ARow, TColor FillColor)
{
    TCellGraphic* G = GetCellGraphic(ACol, ARow);
    // No repaint follows, so the new colour shows on the next paint.
    if (G && G->GetCellType() == ctShape)
        G->SetCellColor(FillColor);
}

TColor TDedOzovedUrad::GetShapeColor(TRealCol ACol, TDisplayRow ARow)
{
    const TCellGraphic* G = GetCellGraphic(ACol, ARow);
    // clNone stands for "no shape here", both with no graphic and with another kind.
    return G && G->GetCellType() == ctShape ? G->GetCellColor() : clNone;
}

void TDedOzovedUrad::RemoveShape(int ACol, int ARow)
{
    RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctShape);
}

void TDedOzovedUrad::AddRating(int ACol, int ARow, int Scale, TColor FillColor, TColor EmptyColor)
{
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    TCellGraphic* G = CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    G->SetCellType(ctRating);
    // The scale is stored in the angle field. The full horizontal alignment lets the rating span
    // the cell's width.
    G->SetCellAngle(Scale);
    G->SetCellColor(FillColor);
    G->SetCellColorTo(EmptyColor);
    G->SetCellHAlign(haFull);
    G->SetCellVAlign(vaTop);
}

void TDedOzovedUrad::RemoveRating(int ACol, int ARow)
{
    RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctRating);
}

// ---- cell scroll bars ----

void TDedOzovedUrad::AddScrollBar(int ACol, int ARow, bool AutoRange)
{
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    TCellGraphic* G = CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    G->SetCellType(ctScrollbar);
    // Index holds the position and angle holds the page size. A new bar starts at position 0, page
    // 0 and range 0 to 100.
    G->SetCellIndex(0);
    G->SetCellAngle(0);
    G->SetCellRange({ 0, 100 });
    G->SetCellBoolean(AutoRange);
    // An auto-range bar runs the cell's current text through CellTextChanged straight away, not
    // only on the next edit.
    if (AutoRange)
        CellTextChanged(StoredColOf(ACol), ShownRowOf(ARow));
}

bool TDedOzovedUrad::HasAutoRangeScrollBar(int ACol, int ARow)
{
    if (!HasScrollBar(StoredColOf(ACol), ShownRowOf(ARow)))
        return false;
    // Read through BaseCellGraphic, as ScrollBarOf does, and only after HasScrollBar has answered
    // yes.
    const TCellGraphic* G = BaseCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    return G && G->GetCellBoolean();
}

void TDedOzovedUrad::RemoveScrollBar(int ACol, int ARow)
{
    RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctScrollbar);
}

namespace {

TCellGraphic* ScrollBarOf(TDedOzovedUrad* Grid, TRealCol ACol, TDisplayRow ARow)
{
    // Gives null unless HasScrollBar holds, so the setters below do nothing on other cells.
    if (!Grid->HasScrollBar(ACol, ARow))
        return nullptr;
    return Grid->BaseCellGraphic(ACol, ARow);
}

} // namespace

void TDedOzovedUrad::SetScrollPosition(int ACol, int ARow, int Position)
{
    if (TCellGraphic* G = ScrollBarOf(this, StoredColOf(ACol), ShownRowOf(ARow))) {
        G->SetCellIndex(Position);
        // Only an existing bar is repainted; on other cells nothing happens.
        RepaintCell(DisplColIndex(StoredColOf(ACol)), ShownRowOf(ARow));
    }
}

int TDedOzovedUrad::GetScrollPosition(TRealCol ACol, TDisplayRow ARow)
{
    const TCellGraphic* G = ScrollBarOf(this, ACol, ARow);
    // -1 marks a cell with no scroll bar.
    return G ? G->GetCellIndex() : -1;
}

void TDedOzovedUrad::SetScrollProp(int ACol, int ARow, TScrollProp Prop)
{
    if (TCellGraphic* G = ScrollBarOf(this, StoredColOf(ACol), ShownRowOf(ARow))) {
        G->SetCellAngle(Prop.PageSize);
        // Example: PageSize 10 and Range 50 are stored as angle 10 and range {0, 50};
        // GetScrollProp then returns {10, 50}.
        G->SetCellRange({ 0, Prop.Range });
    }
}

TScrollProp TDedOzovedUrad::GetScrollProp(TRealCol ACol, TDisplayRow ARow)
{
    const TCellGraphic* G = ScrollBarOf(this, ACol, ARow);
    // Both members are -1 when there is no bar.
    if (!G)
        return { -1, -1 };
    return { G->GetCellAngle(), G->GetCellRange().Max };
}

void TDedOzovedUrad::SetCellScrollBarRange(int ACol, int ARow, int Page, int Range)
{
    TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    // Only auto-range bars take this range. This method reads through GetCellGraphic, not
    // BaseCellGraphic.
    if (!G || G->GetCellType() != ctScrollbar || !G->GetCellBoolean())
        return;
    G->SetCellAngle(Page);
    G->SetCellRange({ 0, Range });
}

// ---- error markers ----

void TDedOzovedUrad::AddMarker(int ACol, int ARow, int ErrPos, int ErrLen)
{
    TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    // A cell without a graphic gets a ctEmpty one that holds just the marker. An existing graphic
    // keeps its kind and gains the error range.
    if (!G) {
        G = CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
        G->SetCellType(ctEmpty);
    }
    G->SetCellErrFrom(ErrPos);
    G->SetCellErrLen(ErrLen);
    // Adding a marker repaints at once; removing one does not.
    RepaintCell(DisplColIndex(StoredColOf(ACol)), ShownRowOf(ARow));
}

void TDedOzovedUrad::RemoveMarker(TRealCol ACol, TDisplayRow ARow)
{
    TCellGraphic* G = GetCellGraphic(ACol, ARow);
    if (!G)
        return;
    // The graphic is freed only when it exists for the marker alone: ctEmpty with no comment.
    // Otherwise just the range is reset to 0.
    if (G->GetCellType() == ctEmpty && G->GetCellComment().empty()) {
        FreeCellGraphic(ACol, ARow);
        return;
    }
    G->SetCellErrFrom(0);
    G->SetCellErrLen(0);
}

void TDedOzovedUrad::RemoveAllMarkers()
{
    // Visits every stored column by every shown row, so cells in hidden rows are not reached.
    for (TRealCol c : StoredCols(*this))
        for (TDisplayRow r : ShownRows(*this))
            RemoveMarker(c, r);
}

void TDedOzovedUrad::GetMarker(int ACol, int ARow, int& ErrPos, int& ErrLen)
{
    const TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    // A cell with no graphic reads as position 0 and length 0.
    ErrPos = G ? G->GetCellErrFrom() : 0;
    ErrLen = G ? G->GetCellErrLen() : 0;
}

// ---- comments ----

void TDedOzovedUrad::AddComment(TRealCol ACol, TDisplayRow ARow, const String& Comment)
{
    // The colour comes from the control look at the time of the call.
    AddColorComment(ACol, ARow, Comment, FControlLook->GetCommentColor());
}

void TDedOzovedUrad::AddColorComment(TRealCol ACol, TDisplayRow ARow, const String& Comment, TColor Color)
{
    TCellGraphic* G = GetCellGraphic(ACol, ARow);
    if (!G) {
        G = CreateCellGraphic(ACol, ARow);
        // A comment-only graphic gets ctNone; an existing graphic keeps its kind and gains the
        // comment.
        G->SetCellType(ctNone);
    }
    G->SetCellComment(Comment);
    G->SetCommentColor(Color);
}

void TDedOzovedUrad::SetComment(int ACol, int ARow, const String& Value)
{
    // An existing graphic keeps its comment colour. Only a new one gets the default colour through
    // AddComment.
    if (TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow)))
        G->SetCellComment(Value);
    else
        AddComment(StoredColOf(ACol), ShownRowOf(ARow), Value);
}

String TDedOzovedUrad::GetComment(int ACol, int ARow)
{
    String Comment;
    // The result is empty when IsComment finds nothing, because Comment starts empty and is then
    // left alone.
    IsComment(StoredColOf(ACol), ShownRowOf(ARow), Comment);
    return Comment;
}

bool TDedOzovedUrad::IsComment(TRealCol ACol, TDisplayRow ARow, String& comment)
{
    const TCellGraphic* G = GetCellGraphic(ACol, ARow);
    if (!G)
        return false;
    if (!G->GetCellComment().empty())
        comment = G->GetCellComment();
    // For a picture cell, its own text is reported as the comment and overrides any stored
    // comment. It returns true even when the comment is empty.
    if (G->GetCellType() == ctPicture && !G->GetCellText().empty()) {
        comment = G->GetCellText();
        return true;
    }
    // When both the comment and the picture text are empty, the out parameter keeps whatever the
    // caller passed in.
    return !G->GetCellComment().empty();
}

void TDedOzovedUrad::RemoveComment(TRealCol ACol, TDisplayRow ARow)
{
    // Only the text is cleared; the graphic stays even if nothing else remains in it.
    if (TCellGraphic* G = GetCellGraphic(ACol, ARow))
        G->SetCellComment(String());
}

void TDedOzovedUrad::RemoveAllComments()
{
    for (TRealCol c : StoredCols(*this))
        for (TDisplayRow r : ShownRows(*this))
            RemoveComment(c, r);
    // One invalidate after the loop repaints everything, instead of one repaint per cell.
    Invalidate();
}

// ---- objects that draw themselves ----

void TDedOzovedUrad::AddInterfacedCell(int ACol, int ARow, TObject* AObject)
{
    if (HoldsNode(StoredColOf(ACol), ShownRowOf(ARow)))
        return;
    // The object is only attached. Unlike the Create methods, no SetCellCreated call is made.
    CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow))->SetInterfacedCell(AObject);
}

TObject* TDedOzovedUrad::GetInterfacedCell(int ACol, int ARow)
{
    const TCellGraphic* G = GetCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    // nullptr for any kind other than ctInterface.
    return G && G->GetCellType() == ctInterface ? G->GetCellObject() : nullptr;
}

void TDedOzovedUrad::RemoveInterfacedCell(int ACol, int ARow)
{
    RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), ctInterface);
}

// ---- dispatchers ----

void TDedOzovedUrad::ProgressColors(int ACol, int ARow, TColor& ColorFG, TColor& ColorBK, TColor& TextColorFG,
    TColor& TextColorBK)
{
    // Without a handler the four colours keep the values the caller passed in. The handler runs
    // inside InEditHandler.
    if (OnProgressColor)
        InEditHandler([&] { OnProgressColor(this, ACol, ARow, ColorFG, ColorBK, TextColorFG, TextColorBK); });
}

bool TDedOzovedUrad::RatingChanging(int ACol, int ARow, double& NewRate)
{
    // The change is allowed unless a handler sets Allow to false; the handler may also rewrite
    // NewRate.
    bool Allow = true;
    if (OnRatingChange)
        InEditHandler([&] { OnRatingChange(this, ACol, ARow, NewRate, Allow); });
    return Allow;
}

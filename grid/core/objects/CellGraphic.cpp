// The cell object record, its setters per kind and the fitting of pictures.

#include "grid/core/objects/CellGraphic.h"

#include "grid/core/paint/CellPainters.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/StringList.h"

// Names the properties published for the base record and for the derived one; the range, progress
// data, node, colours, balloon, CellVar, radio group and covered key are not among them.
QT_PUBLISHED(TBaseCellGraphic, QT_PROP(CellType), QT_PROP(CellVAlign), QT_PROP(CellHAlign), QT_PROP(CellIndex),
    QT_PROP(CellTransparent), QT_PROP(CellCreated), QT_PROP(CellBoolean), QT_PROP(CellAngle), QT_PROP(CellValue),
    QT_PROP(CellErrFrom), QT_PROP(CellErrLen), QT_PROP(CellText), QT_PROP(CellCheckBoxState))
QT_PUBLISHED(TCellGraphic, QT_PROP(CellComment), QT_PROP_T(CommentColor, u"TColor"))

TBaseCellGraphic::~TBaseCellGraphic() { ReleaseOwned(); }

// Frees the main object and icon only when the record made them, and otherwise just forgets them.
// It always ends with both pointers null and CellCreated clear, so a second call frees nothing.
void TBaseCellGraphic::ReleaseOwned()
{
    if (FCellCreated) {
        // An image list's change handler may speak to a grid that is going.
        if (auto* List = dynamic_cast<TIntList*>(FCellObject))
            List->OnChange = nullptr;
        delete FCellObject;
        delete FCellIcon;
    }
    FCellObject = nullptr;
    FCellIcon = nullptr;
    FCellCreated = false;
}

// Example: the record made a TIntList and SetBitmap passes in an application bitmap. Keep is
// false, the list is deleted, the bitmap is installed and CellCreated goes false. If the same
// owned object is passed in again, it is neither deleted nor disowned.
void TBaseCellGraphic::ReplaceObject(TObject* AObject, TIcon* AIcon)
{
    // An object installed again stays owned; anything else the record made goes.
    const bool Keep = FCellCreated && ((AObject && AObject == FCellObject) || (AIcon && AIcon == FCellIcon));
    if (FCellCreated) {
        if (FCellObject != AObject)
            delete FCellObject;
        if (FCellIcon != AIcon)
            delete FCellIcon;
    }
    FCellObject = AObject;
    FCellIcon = AIcon;
    FCellCreated = Keep;
}

void TBaseCellGraphic::Assign(TPersistent* Source)
{
    // A source that is not a cell record goes to TPersistent's handling. Copying a record onto
    // itself returns at once.
    auto* S = dynamic_cast<TBaseCellGraphic*>(Source);
    if (!S) {
        TPersistent::Assign(Source);
        return;
    }
    if (S == this)
        return;
    FCellType = S->FCellType;
    FCellVAlign = S->FCellVAlign;
    FCellHAlign = S->FCellHAlign;
    FCellIndex = S->FCellIndex;
    FCellTransparent = S->FCellTransparent;
    FCellValue = S->FCellValue;
    FCellAngle = S->FCellAngle;
    FCellBoolean = S->FCellBoolean;
    FCellErrFrom = S->FCellErrFrom;
    FCellErrLen = S->FCellErrLen;
    FCellText = S->FCellText;
    FCellRange = S->FCellRange;
    FCellProgress = S->FCellProgress;
    FCellNode = S->FCellNode;
    FCoveredKey = S->FCoveredKey;
    FCellRadioGroup = S->FCellRadioGroup;
}

// These views cast the main object without looking at CellType. Each returns null when the object
// is of another class, such as GetCellBitmap on a radio group's TStrings.
TBitmap* TBaseCellGraphic::GetCellBitmap() const { return dynamic_cast<TBitmap*>(FCellObject); }
TPicture* TBaseCellGraphic::GetCellPicture() const { return dynamic_cast<TPicture*>(FCellObject); }
TFilePicture* TBaseCellGraphic::GetCellFilePicture() const { return dynamic_cast<TFilePicture*>(FCellObject); }
TStrings* TBaseCellGraphic::GetCellRadioItems() const { return dynamic_cast<TStrings*>(FCellObject); }
TIntList* TBaseCellGraphic::GetCellImages() const { return dynamic_cast<TIntList*>(FCellObject); }
IGridCellObject* TBaseCellGraphic::GetCellInterface() const { return dynamic_cast<IGridCellObject*>(FCellObject); }

void TBaseCellGraphic::SetCellBalloon(const String& Title, const String& Text, int Icon)
{
    // Any earlier balloon is freed as the unique_ptr takes the new one.
    FCellBalloon = std::make_unique<TCellBalloonData>(TCellBalloonData { Title, Text, Icon });
}

// ---- setters per kind ----

void TBaseCellGraphic::SetBitmap(TBitmap* ABmp, bool Transparent, TCellHAlign hal, TCellVAlign val)
{
    ReplaceObject(ABmp, nullptr);
    FCellType = ctBitmap;
    FCellTransparent = Transparent;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TBaseCellGraphic::SetIcon(TIcon* AIcon, TCellHAlign hal, TCellVAlign val)
{
    ReplaceObject(nullptr, AIcon);
    FCellType = ctIcon;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TBaseCellGraphic::SetImageIdx(int idx, TCellHAlign hal, TCellVAlign val)
{
    // This setter does not call ReplaceObject, so an earlier main object stays held, and owned if
    // the record made it, until ReleaseKind or a setter that installs an object.
    FCellType = ctImageList;
    FCellIndex = idx;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TBaseCellGraphic::SetDataImage(int idx, TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctDataImage;
    FCellIndex = idx;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TBaseCellGraphic::SetDataPicture(TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctDataPicture;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TBaseCellGraphic::SetMultiImage(int Col, int Row, int dir, TCellHAlign hal, TCellVAlign val,
    TImageChangeEvent Notifier)
{
    auto List = std::make_unique<TIntList>(Col, Row);
    List->OnChange = std::move(Notifier);
    ReplaceObject(List.release(), nullptr);
    // ReplaceObject leaves CellCreated false for a new object. Setting it here afterwards makes
    // the record own the list it just made.
    FCellCreated = true;
    FCellType = ctImages;
    // True means side by side (dir 0); any other dir gives false.
    FCellBoolean = dir == 0;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TBaseCellGraphic::SetPicture(TPicture* APicture, bool Transparent, TStretchMode StretchMode, int padding,
    TCellHAlign hal, TCellVAlign val)
{
    ReplaceObject(APicture, nullptr);
    FCellType = ctPicture;
    FCellTransparent = Transparent;
    // The stretch mode is stored in CellAngle and the padding in CellIndex; GetPictureSize reads
    // both back from there.
    FCellAngle = int(StretchMode);
    FCellIndex = padding;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TBaseCellGraphic::SetFilePicture(TFilePicture* APicture, bool Transparent, TStretchMode StretchMode,
    int padding, TCellHAlign hal, TCellVAlign val)
{
    ReplaceObject(APicture, nullptr);
    FCellType = ctFilePicture;
    FCellTransparent = Transparent;
    FCellAngle = int(StretchMode);
    FCellIndex = padding;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TBaseCellGraphic::SetCheckBox(bool Value, bool Data, bool Flat, TCellHAlign hal, TCellVAlign val)
{
    FCellType = Data ? ctDataCheckBox : ctCheckBox;
    FCellAngle = 0;
    FCellBoolean = Value;
    FCellTransparent = Flat;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TBaseCellGraphic::SetCheckBox(TCheckBoxState Value, bool Flat, TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctTriStateCheckBox;
    FCellCheckBoxState = Value;
    FCellBoolean = false;
    FCellTransparent = Flat;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TBaseCellGraphic::SetRadioButton(bool Value, bool Flat, TCellHAlign hal, TCellVAlign val,
    TRadioButtonGroup Group)
{
    FCellType = ctRadioButton;
    FCellBoolean = Value;
    FCellTransparent = Flat;
    FCellHAlign = hal;
    FCellVAlign = val;
    FCellRadioGroup = Group;
}

void TBaseCellGraphic::SetButton(int bw, int bh, const String& caption, TCellHAlign hal, TCellVAlign val)
{
    FCellType = ctButton;
    // Packs the height into the high 16 bits and the width into the low 16. Example: bw 75, bh 23
    // gives 23 × 65536 + 75 = 1507403. A width above 65535 loses its high bits.
    FCellIndex = int((unsigned(bh) << 16) | (unsigned(bw) & 0xFFFFu));
    FCellBoolean = false;
    FCellText = caption;
    FCellHAlign = hal;
    FCellVAlign = val;
}

void TBaseCellGraphic::SetBitButton(int bw, int bh, const String& caption, TBitmap* Glyph, TCellHAlign hal,
    TCellVAlign val)
{
    // SetButton stores the size, caption and placement first. The glyph is then installed as the
    // main object, and the kind is overwritten last.
    SetButton(bw, bh, caption, hal, val);
    ReplaceObject(Glyph, nullptr);
    FCellType = ctBitButton;
}

void TBaseCellGraphic::SetAngle(short AAngle)
{
    // Widened to int before folding. Example: -30 becomes 330, -360 becomes 0, and 720 becomes
    // 360, because the loop only subtracts while the angle is above 360.
    int Angle = AAngle;
    while (Angle < 0)
        Angle += 360;
    while (Angle > 360)
        Angle -= 360;
    FCellType = ctRotated;
    FCellAngle = Angle;
}

void TBaseCellGraphic::SetInterfacedCell(TObject* AObject)
{
    ReplaceObject(AObject, nullptr);
    FCellType = ctInterface;
}

void TBaseCellGraphic::SetNode(const TCellNodeData& Node)
{
    FCellType = ctNode;
    FCellNode = Node;
}

void TBaseCellGraphic::SetRadio(TStrings* Items, bool Owned, bool Horizontal, int Index)
{
    ReplaceObject(Items, nullptr);
    // Replaces the flag ReplaceObject set. The record owns the items only when Owned is true and
    // Items is non-null.
    FCellCreated = Owned && Items;
    FCellType = ctRadio;
    FCellBoolean = Horizontal;
    FCellIndex = Index;
    // Holds the item count of a list the record does not own; an owned or null list gives 0.
    FCellAngle = Items && !Owned ? Items->GetCount() : 0;
}

void TBaseCellGraphic::ReleaseKind()
{
    // Only the objects and the balloon go. The kind, placement and every value member stay until
    // the next setter writes them.
    ReleaseOwned();
    FCellBalloon.reset();
}

// ---- picture fitting ----

TPoint TBaseCellGraphic::NaturalPictureSize(TGraphic* Graph) const
{
    // The picture kinds measure their own object, while ctDataPicture measures the Graph passed
    // in. A missing object or Graph falls through to (0, 0).
    switch (FCellType) {
    case ctPicture:
        if (const TPicture* P = GetCellPicture())
            return TPoint(P->GetWidth(), P->GetHeight());
        break;
    case ctFilePicture:
        if (const TFilePicture* P = GetCellFilePicture())
            return TPoint(P->GetWidth(), P->GetHeight());
        break;
    case ctDataPicture:
        if (Graph)
            return TPoint(Graph->GetWidth(), Graph->GetHeight());
        break;
    default: break;
    }
    return TPoint(0, 0);
}

void TBaseCellGraphic::GetPictureSize(int cw, int rh, TGraphic* Graph, bool /*hastext*/, TPoint& Result) const
{
    // Non-picture kinds return without touching Result.
    if (FCellType != ctPicture && FCellType != ctFilePicture && FCellType != ctDataPicture)
        return;
    const TPoint Natural = NaturalPictureSize(Graph);
    const int w = Natural.X, h = Natural.Y;
    // The padding is taken off both the width and the height of the area.
    const int a = cw - FCellIndex, b = rh - FCellIndex;
    // A picture with no width or height gets a factor of 1 on that axis.
    double fx = w < 1 ? 1.0 : double(a) / w;
    double fy = h < 1 ? 1.0 : double(b) / h;
    // Scales by the smaller factor so the limiting axis fills exactly. Example: area 100 × 50 and
    // picture 200 × 50 give fx 0.5 and fy 1, so the result is (100, 25).
    auto Aspect = [&] {
        if (fx < fy)
            Result = TPoint(a, int(RoundHalfEven(h * fx)));
        else
            Result = TPoint(int(RoundHalfEven(w * fy)), b);
    };
    switch (TStretchMode(FCellAngle)) {
    case Stretch: Result = TPoint(a, b); break;
    case StretchWithAspectRatio: Aspect(); break;
    // If either side overflows, the whole area is used for both sides, not just for the side that
    // overflowed.
    case Shrink: Result = (w > a || h > b) ? TPoint(a, b) : TPoint(w, h); break;
    case ShrinkWithAspectRatio:
        if (w <= a && h <= b) {
            Result = TPoint(w, h);
        } else {
            // Capping both factors at 1 keeps the shrink from enlarging the other side. Example:
            // picture 200 × 20 in 100 × 50 gives fx 0.5 and fy 2.5 capped to 1, so the result is
            // (100, 10).
            fx = std::min(fx, 1.0);
            fy = std::min(fy, 1.0);
            Aspect();
        }
        break;
    // noStretch, and any unlisted value, keeps the natural size.
    default: Result = TPoint(w, h); break;
    }
}

// ---- TCellGraphic ----

void TCellGraphic::Assign(TPersistent* Source)
{
    TBaseCellGraphic::Assign(Source);
    // The comment and its colour are copied only when the source is itself a TCellGraphic; a plain
    // base record leaves them as they were.
    if (auto* S = dynamic_cast<TCellGraphic*>(Source)) {
        FCellComment = S->FCellComment;
        FCommentColor = S->FCommentColor;
    }
}

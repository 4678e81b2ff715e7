// A cell's mini-HTML text as the painter lays it out, for the hit tests:
// the press, the hover, the anchor hint and the form-control lookup. The
// rectangle, font and wrap of the text come out of many painting steps
// (merging, the cell's look and zoom, scroll bars, check boxes and other cell
// objects, editor buttons, offsets, the filter and sort marks), so the layout
// is taken from the painter itself rather than worked out a second time.

#include "grid/core/paint/DedOzovedUradCellPaint.h"

#include "grid/core/util/GridGuards.h"
#include "richtext/MiniHTML.h"

bool TDedOzovedUrad::CapturesMarkup(const TCellPaint& P) const
{
    return FMarkupCapture && FMarkupScratch && P.Canvas == FMarkupScratch->GetCanvas();
}

// A canvas of its own, so that laying out and hit-testing draws nowhere and
// leaves the grid's canvas as it was.
TCanvas* TDedOzovedUrad::MarkupCanvas()
{
    if (!FMarkupScratch) {
        FMarkupScratch = std::make_unique<TBitmap>();
        FMarkupScratch->SetSize(1, 1);
    }
    return FMarkupScratch->GetCanvas();
}

bool TDedOzovedUrad::CellMarkupLayout(int ACol, int ARow, TMarkupLayout& L)
{
    L.Col = L.Row = -1;
    if (ACol < 0 || ARow < 0 || ACol >= GetColCount() || ARow >= GetRowCount())
        return false;
    // A covered cell shows its merged area's text, painted from the base.
    const TStoredCell Base = BaseCell(RealColIndex(ShownColOf(ACol)), ShownRowOf(ARow));
    int TextKind = 0;
    CellPaintText(Base.Col.Value, Base.Row.Value, TextKind);
    if (TextKind != 1)
        return false;
    const TDisplayCol Col = DisplColIndex(Base.Col);
    const TRect Cell = CellRect(Col, Base.Row);
    if (Cell.IsEmpty())
        return false;
    // The painter's steps up to the text, in the state the next paint would
    // draw the cell in; its text step hands the layout over instead of
    // drawing.
    TCanvas* Canvas = MarkupCanvas();
    GridGuards::TValueGuard<TMarkupLayout*> Capture(FMarkupCapture, &L);
    try {
        PaintCellCore(Canvas, Col, Base.Row, Cell, CellDrawState(Col.Value, Base.Row.Value, GridRectOf(ShownSelection())), true);
    } catch (const Exception&) {
        // A cell whose look cannot be had offers nothing to hit.
        L.Col = L.Row = -1;
    }
    return L.Col >= 0;
}

bool TDedOzovedUrad::MarkupHitTest(TMarkupLayout& L, int X, int Y, TMarkupHit& Hit, const String& LocateID)
{
    Hit = TMarkupHit();
    Hit.ControlID = LocateID;
    TCanvas* Canvas = MarkupCanvas();
    Canvas->GetFont()->Assign(&L.Font);
    String Stripped, FocusHref;
    int XSize = 0, YSize = 0, AnchorCount = 0;
    TRect AnchorRect;
    // Located, the engine measures each line again where it was painted
    // (aligned), so positions are exact.
    const bool Found = VovHTMLE::DrawHTMLText(Canvas, L.Text, L.Rect, FGridImages, X, Y, -1, -1, 1, true, false, false,
        false, false, false, L.WordWrap, false, String(), 1.0, L.URLColor, clNone, clNone, TColor(0x808080), Hit.Anchor,
        Stripped, FocusHref, Hit.Title, XSize, YSize, AnchorCount, Hit.AnchorIndex, AnchorRect, Hit.ControlRect,
        Hit.ControlID, Hit.ControlValue, Hit.ControlType, FImageCache.get(), FPictureContainer,
        HandleAllocated() ? GetHandle() : nullptr, float(FDPIScale), L.BiDiMode);
    // The engine notes an anchor on every line above the point that has one
    // in the point's column; only its answer says the point itself is on it.
    if (Found && (!Hit.Anchor.empty() || !Hit.ControlType.empty()))
        return true;
    Hit = TMarkupHit();
    return false;
}

bool TDedOzovedUrad::AnchorHintAt(TPoint P, String& Hint)
{
    int ACol = -1, ARow = -1;
    MouseToCell(P.X, P.Y, ACol, ARow);
    TMarkupLayout L;
    TMarkupHit Hit;
    if (!CellMarkupLayout(ACol, ARow, L) || !MarkupHitTest(L, P.X, P.Y, Hit) || Hit.Anchor.empty())
        return false;
    Hint = Hit.Title.empty() ? Hit.Anchor : Hit.Title;
    return true;
}

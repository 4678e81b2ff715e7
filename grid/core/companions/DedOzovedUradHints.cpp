// The grid's answer to the platform's hint request: comments, anchor
// hints of mini-HTML links, cell texts and the full text of cells too
// small for it, placed at the cell, with the application's last word.

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridGuards.h"
#include "grid/core/util/GridUtils.h"
#include "grid/core/companions/HTMLHintWindow.h"
#include "richtext/MiniHTML.h"

// Builds the hint for the cell under the cursor. Each later step may replace HintStr and Pos, so
// the order of precedence is comment, anchor, cell text, then large text. GetCellHint lets the
// application change the result last.
void TDedOzovedUrad::BuildCellHint(String& HintStr, THintInfo& HintInfo)
{
    const TPoint Cursor = HintInfo.CursorPos;
    int ACol = -1, ARow = -1;
    MouseToCell(Cursor.X, Cursor.Y, ACol, ARow);
    if (FControlLook->GetHintMaxWidth() > 0)
        HintInfo.HintMaxWidth = FControlLook->GetHintMaxWidth();

    // Outside any cell, GetCellHint still runs, with column and row -1, and no hint position is
    // set.
    if (ACol < 0 || ARow < 0) {
        String Wide;
        GetCellHint(ShownColOf(-1), ShownRowOf(-1), HintStr, Wide);
        HintInfo.HintColor = GetHintColor();
        return;
    }

    // The merge and the texts are kept by stored column.
    const TStoredCell Base = BaseCell(RealColIndex(ShownColOf(ACol)), ShownRowOf(ARow));
    const int RealCol = Base.Col.Value;
    // ACol and ARow move to the merge's base cell, so a hint over any part of a merged area is
    // placed and filled for the whole area.
    ACol = DisplColIndex(Base.Col).Value;
    ARow = Base.Row.Value;
    FLastHintPos = TPoint(ACol, ARow);
    const TRect r = CellRect(ShownColOf(ACol), ShownRowOf(ARow));
    const String Text = GetCellEx(Base.Col, Base.Row);
    const int Kind = VuzEraz::DetectTextKind(Text, GetEnableHTML());
    const bool Wide = Kind == 5;

    // The default place is 6 pixels below the cell's bottom, at the cursor's x.
    TPoint Pos(Cursor.X, r.Bottom + 6);
    String Comment;
    if (IsComment(Base.Col, Base.Row, Comment)) {
        HintStr = Comment;
        Pos = TPoint(r.Right, r.Top);
    }

    String Anchor;
    // An anchor hint overrides a comment and sits 8 pixels right of and 16 pixels above the
    // cursor.
    if (GetAnchorHint() && AnchorHintAt(Cursor, Anchor)) {
        if (OnAnchorHint)
            InEditHandler([&] { OnAnchorHint(this, ARow, RealCol, Anchor); });
        FLastAnchorHint = Anchor;
        HintStr = Anchor;
        Pos = TPoint(Cursor.X + 8, Cursor.Y - 16);
    }

    // Fixed columns at either edge, fixed rows and footer rows get no cell-text hint.
    const bool NormalCell = ACol >= GetFixedCols() && ACol < GetColCount() - FFixedRightCols && ARow >= GetFixedRows()
        && ARow < GetRowCount() - FFixedFooters;
    if (GetHintShowCells() && NormalCell) {
        Pos.Y = r.Top;
        // Kind 5 uses the wide form. With HTMLHint on, the raw text is used; otherwise the
        // stripped text is used.
        HintStr = Wide ? GetWideCells(Base.Col, Base.Row) : GetHTMLHint() ? Text : GetStrippedCells(Base.Col, Base.Row);
    }

    TSize Size;
    {
        // Measured as the cell is sized, without the enhanced text sizing.
        GridGuards::TValueGuard<bool> Plain(FEnhTextSize, false);
        MeasureCellText(ShownColOf(ACol), StoredColOf(RealCol), ShownRowOf(ARow), true, false, false, Size);
    }
    // Only text measured larger than the cell, in either direction, gets the large-text hint. It
    // is stripped only for kind 1 with HTMLHint off.
    if (GetHintShowLargeText() && (Size.cx > r.Width() || Size.cy > r.Height())) {
        if (GetHintShowLargeTextPos() == hpCell)
            Pos = TPoint(r.Left, r.Top);
        HintStr = (Wide || GetHTMLHint() || Kind != 1) ? Text : GetStrippedCells(Base.Col, Base.Row);
    }

    // The floating footer's row is left out of GetCellHint while that footer is visible.
    const bool FooterRow = FFloatingFooter->GetVisible() && ARow == GetRowCount() - 1;
    if (!FooterRow) {
        String WideHint;
        GetCellHint(ShownColOf(ACol), ShownRowOf(ARow), HintStr, WideHint);
    }

    const int HintKind = VuzEraz::DetectTextKind(HintStr, true);
    // Only a final text of kind 1 or 5 is drawn by THTMLHintWindow, which gets the grid as its
    // HintData.
    if ((HintKind == 1 || HintKind == 5) && GetUseInternalHintClass()) {
        HintInfo.HintWindowClass = [](TComponent* AOwner) -> THintWindow* { return new THTMLHintWindow(AOwner); };
        HintInfo.HintData = this;
    }
    HintInfo.HintPos = ClientToScreen(Pos);
    HintInfo.HintColor = GetHintColor();
}

// Copying another string grid: settings, layout, looks, then its cells.

#include "grid/core/DedOzovedUrad.h"

void TDedOzovedUrad::Assign(TPersistent* Source)
{
    // Only another grid of this class is copied; any other source, and the grid itself, leave it
    // unchanged.
    auto* S = dynamic_cast<TDedOzovedUrad*>(Source);
    if (!S || S == this)
        return;
    // The other grid's records replace these: an open edit ends first.
    EndOpenEdit();

    // Each settings object below copies the source's through its own Assign; the grid keeps its
    // own instances and shares no pointer with the source.
    GetFont()->Assign(S->GetFont());
    // Values with setters go through them, and others are written straight into fields, so any
    // side effect of a setter happens only for the first kind.
    SetActiveCellShow(S->FActiveCellShow);
    SetActiveCellColor(S->FActiveCellColor);
    SetActiveCellColorTo(S->FActiveCellColorTo);
    FActiveCellFont->Assign(S->FActiveCellFont.get());
    FAutoColor->Assign(S->FAutoColor.get());
    SetActiveRowShow(S->GetActiveRowShow());
    SetAlign(S->GetAlign());
    FFilterDropDown->Assign(S->FFilterDropDown.get());
    FAnchorHint = S->FAnchorHint;
    FAutoSize = S->FAutoSize;

    FMouseActions->Assign(S->FMouseActions.get());
    FNavigation->Assign(S->FNavigation.get());
    FGrouping->Assign(S->FGrouping.get());
    FSearchFooter->Assign(S->FSearchFooter.get());
    FPrintSettings->Assign(S->FPrintSettings.get());
    FFilter->Assign(S->FFilter.get());
    FHTMLSettings->Assign(S->FHTMLSettings.get());
    FBands->Assign(S->FBands.get());
    FBackGround->Assign(S->FBackGround.get());
    FCellNode->Assign(S->FCellNode.get());
    FSortSettings->Assign(S->FSortSettings.get());
    FDragScrollOptions->Assign(S->FDragScrollOptions.get());
    FDragDropSettings->Assign(S->FDragDropSettings.get());
    FProgressAppearance->Assign(S->FProgressAppearance.get());
    FColumnSize->Assign(S->FColumnSize.get());
    FSyncGrid->Assign(S->FSyncGrid.get());
    FFocusHelper->Assign(S->FFocusHelper.get());
    FFilterEdit->Assign(S->FFilterEdit.get());
    FHoverButtons->Assign(S->FHoverButtons.get());
    FShowModified->Assign(S->FShowModified.get());
    FControlLook->Assign(S->FControlLook.get());
    FBalloon->Assign(S->FBalloon.get());
    FOfficeHint->Assign(S->FOfficeHint.get());

    // Layout.
    SetFixedRowAlways(S->FFixedRowAlways);
    // Column and row counts are set before the fixed counts and before the per-column and per-row
    // sizes copied further down.
    SetColCount(S->GetColCount());
    SetRowCount(S->GetRowCount());
    SetFixedRows(S->GetFixedRows());
    SetFixedCols(S->GetFixedCols());
    SetDefaultColWidth(S->GetDefaultColWidth());
    SetDefaultRowHeight(S->GetDefaultRowHeight());
    SetFixedRowHeight(S->FFixedRowHeight);
    SetFixedColWidth(S->GetFixedColWidth());
    FInvalidEntryTitle = S->FInvalidEntryTitle;
    FInvalidEntryIcon = S->FInvalidEntryIcon;
    FInvalidEntryText = S->FInvalidEntryText;
    SetOptions(S->GetOptions());
    // This is bounded by both grids' counts, so a count this grid did not take cannot index past
    // either grid.
    for (int c = 0; c < GetColCount() && c < S->GetColCount(); ++c)
        SetColWidths(c, S->GetColWidths(c));
    // Headers are copied after the column widths.
    FColumnHeaders->Assign(S->FColumnHeaders.get());
    for (int r = 0; r < GetRowCount() && r < S->GetRowCount(); ++r)
        SetRowHeights(r, S->GetRowHeights(r));

    // Scrolling.
    FScrollProportional = S->FScrollProportional;
    FScrollSynch = S->FScrollSynch;
    FScrollWidth = S->FScrollWidth;
    FScrollHints = S->FScrollHints;
    SetScrollBarAlways(S->FScrollBarAlways);
    // The always-shown flag is set before the scroll bar style.
    SetScrollBars(S->GetScrollBars());
    FScrollColor = S->FScrollColor;
    SetScrollType(S->FScrollType);

    // Looks and behaviour.
    SetLook(S->FLook);
    SetBorderColor(S->FBorderColor);
    SetSelectionColor(S->FSelectionColor);
    SetSelectionColorTo(S->FSelectionColorTo);
    SetSelectionMirrorColor(S->FSelectionMirrorColor);
    SetSelectionMirrorColorTo(S->FSelectionMirrorColorTo);
    SetSelectionTextColor(S->FSelectionTextColor);
    SetSelectionRTFKeep(S->FSelectionRTFKeep);
    SetSelectionResizer(S->FSelectionResizer);
    FAutoFilterUpdate = S->FAutoFilterUpdate;
    SetAutoHideSelection(S->FAutoHideSelection);
    FAutoNumAlign = S->FAutoNumAlign;
    FAutoThemeAdapt = S->FAutoThemeAdapt;
    FDefaultEditor = S->FDefaultEditor;
    SetDisabledFontColor(S->FDisabledFontColor);
    FEditWithTags = S->FEditWithTags;
    SetEnableHTML(S->FEnableHTML);
    SetEnableBlink(S->FEnableBlink);
    FEnhRowColMove = S->FEnhRowColMove;
    FEnhTextSize = S->FEnhTextSize;
    FExcelStyleDecimalSeparator = S->FExcelStyleDecimalSeparator;
    FFilterDropDownAuto = S->FFilterDropDownAuto;
    FFilterDropDownMultiCol = S->FFilterDropDownMultiCol;
    FFilterDropDownCheck = S->FFilterDropDownCheck;
    FFilterDropDownColumns = S->FFilterDropDownColumns;
    FFilterDropDownClear = S->FFilterDropDownClear;
    FFilterDropDownCheckUnCheckAll = S->FFilterDropDownCheckUnCheckAll;
    SetFilterDropDownRow(S->FFilterDropDownRow);
    SetFixedAsButtons(S->FFixedAsButtons);
    SetFixedFooters(S->FFixedFooters);
    SetFixedRightCols(S->FFixedRightCols);
    SetGridLineColor(S->GetGridLineColor());
    SetGridLineWidth(S->GetGridLineWidth());
    SetHighlightColor(S->FHighlightColor);
    SetHighlightTextColor(S->FHighlightTextColor);
    FHintColor = S->FHintColor;
    FHintShowCells = S->FHintShowCells;
    FHintShowLargeText = S->FHintShowLargeText;
    FHintShowLargeTextPos = S->FHintShowLargeTextPos;
    FHintShowSizing = S->FHintShowSizing;
    FHovering = S->FHovering;
    SetHoverRow(S->GetHoverRow());
    SetHoverRowColor(S->GetHoverRowColor());
    SetHoverRowColorTo(S->GetHoverRowColorTo());
    FIntelliZoom = S->FIntelliZoom;
    FIntelliPan = S->FIntelliPan;
    SetIntegralHeight(S->FIntegralHeight);
    FHTMLHint = S->FHTMLHint;
    SetHTMLKeepLineBreak(S->FHTMLKeepLineBreak);
    FLookup = S->FLookup;
    FLookupCaseSensitive = S->FLookupCaseSensitive;
    FLookupHistory = S->FLookupHistory;
    // Lookup items are copied item by item through Assign, not shared.
    FLookupItems->Assign(S->FLookupItems.get());
    FMaxComboLength = S->FMaxComboLength;
    FMaxEditLength = S->FMaxEditLength;
    FMultilinecells = S->FMultilinecells;

    // Cells come last, after settings and layout are in place.
    AssignCells(S);
}

void TDedOzovedUrad::AssignCells(TPersistent* Source)
{
    // Self-assignment is not excluded here: a grid passed itself saves and reloads its own cells.
    auto* S = dynamic_cast<TDedOzovedUrad*>(Source);
    if (!S)
        return;
    TMemoryStream Stream;
    S->SaveToStream(Stream);
    // This rewinds after writing; the load would otherwise start at the stream's end.
    Stream.SetPosition(0);
    LoadFromStream(Stream);
}

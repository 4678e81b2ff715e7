// The string grid's published properties and the setters that do more
// than store.

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/settings/GridPublish.h"
#include "grid/core/companions/RirEvozPopup.h"
#include "grid/core/editors/LumInplaceEdit.h"
#include "platform/vcl/ImgList.h"
#include "richtext/MiniHTML.h"
#include "richtext/PictureContainer.h"


QT_PUBLISHED(TDedOzovedUrad, GRID_PLAIN_PROPS(GRID_PUBLISH_PROP) GRID_LOOK_PROPS(GRID_PUBLISH_PROP) QT_PROP(ColCount),
    QT_PROP(RowCount), QT_PROP(FixedCols), QT_PROP(FixedRows), QT_PROP(DefaultRowHeight), QT_PROP(FixedRightCols),
    QT_PROP(FixedFooters), QT_PROP(FixedRowAlways), QT_PROP(FixedColAlways), QT_PROP(FixedRowHeight),
    QT_PROP(FixedColWidth), QT_PROP(IntegralHeight), QT_PROP(SizeWithForm), QT_PROP(AutoSize), QT_PROP(WordWrap),
    QT_PROP(Cursor), QT_PROP(BorderStyle), QT_PROP(Look), QT_PROP(UIStyle), QT_PROP_T(BorderColor, u"TColor"),
    QT_PROP(SelectionColorMixerFactor), QT_PROP(ShowSelection), QT_PROP(HTMLKeepLineBreak), QT_PROP(ScrollType),
    QT_PROP(ScrollBarAlways), QT_PROP(ScrollWidth), QT_PROP(FilterActive), QT_PROP(FilterDropDownRow),
    QT_PROP(FilterDropDownAuto),
    QT_PROP(FixedFont), QT_PROP(ActiveCellFont), QT_PROP(GridImages), QT_PROP(PictureContainer), QT_PROP(AutoColor),
    QT_PROP_T(HighlightColor, u"TColor"), QT_PROP_T(HighlightTextColor, u"TColor"), QT_PROP(AutoThemeAdapt),
    QT_PROP(FocusHelper), QT_PROP(SearchFooter), QT_PROP(FloatingFooter), QT_PROP(SortSettings),
    QT_PROP(DragDropSettings), QT_PROP(DragScrollOptions), QT_PROP(ControlLook), QT_PROP(Navigation),
    QT_PROP(ColumnSize), QT_PROP(CellNode), QT_PROP(Bands), QT_PROP(MouseActions), QT_PROP(Grouping),
    QT_PROP(ColumnHeaders), QT_PROP(RowHeaders), QT_PROP(LookupItems), QT_PROP(BackGround),
    QT_PROP(ProgressAppearance), QT_PROP(SyncGrid), QT_PROP(Filter), QT_PROP(Balloon), QT_PROP(ShowModified),
    QT_PROP(OfficeHint), QT_PROP(FilterDropDown), QT_PROP(FilterEdit), QT_PROP(HoverButtons),
    QT_PROP(RowIndicator), QT_PROP_T(URLColor, u"TColor"), QT_PROP(URLFull), QT_PROP_T(ScrollColor, u"TColor"),
    QT_PROP(ScrollProportional), QT_PROP(ScrollHints), QT_PROP(MaxEditLength), QT_PROP(VAlignment), QT_PROP(Flat),
    QT_PROP(CellChecker), QT_PROP(PopupToolBar), QT_PROP(Version))

// ---- dimensions ----

void TDedOzovedUrad::SetFixedRightCols(int Value)
{
    // A fixed region that changes may take the cell typed in for itself: an
    // open edit ends first.
    if (Value != FFixedRightCols)
        EndOpenEdit();
    FFixedRightCols = Value;
    Invalidate();
}

void TDedOzovedUrad::SetFixedFooters(int Value)
{
    // While FInnerColumns is set, a changed footer count leaves the edit open.
    if (Value != FFixedFooters && !FInnerColumns)
        EndOpenEdit();
    // GroupFooterSwitching runs only with a group column, and only when footers appear or vanish:
    // 0 to 2 passes true, 2 to 0 passes false, and 1 to 2 calls nothing. It runs before
    // FFixedFooters changes.
    if (FGroupColumn > 0 && (Value > 0) != (FFixedFooters > 0))
        FDataViews->GroupFooterSwitching(Value > 0);
    FFixedFooters = Value;
    Invalidate();
}

void TDedOzovedUrad::SetFixedRowHeight(int Value)
{
    FFixedRowHeight = Value;
    // While loading, the value is only stored. Otherwise each fixed row gets it, with the loop
    // also bounded by RowCount.
    if (IsLoading())
        return;
    for (int r = 0; r < GetFixedRows() && r < GetRowCount(); ++r)
        SetRowHeights(r, Value);
}

void TDedOzovedUrad::SetFixedColWidth(int Value)
{
    // The value is applied to each fixed column rather than kept. A value equal to the default
    // column width, or a call during loading, changes nothing.
    if (IsLoading() || Value == GetDefaultColWidth())
        return;
    for (int c = 0; c < GetFixedCols() && c < GetColCount(); ++c)
        SetColWidths(c, Value);
}

void TDedOzovedUrad::SetIntegralHeight(bool Value)
{
    FIntegralHeight = Value;
    // The current bounds go back through SetBounds so that the new value is applied to them.
    SetBounds(GetLeft(), GetTop(), GetWidth(), GetHeight());
}

void TDedOzovedUrad::SetSizeWithForm(bool Value)
{
    if (FSizeWithForm == Value)
        return;
    FSizeWithForm = Value;
    // A change in either direction anchors all four sides.
    SetAnchors(TAnchors { akLeft, akTop, akRight, akBottom });
}

void TDedOzovedUrad::SetAutoSize(bool Value)
{
    FAutoSize = Value;
    // Turning it on sizes the columns at once unless the grid is loading; turning it off leaves
    // the widths as they are.
    if (Value && !IsLoading())
        AutoSizeColumns(false, 10);
}

void TDedOzovedUrad::SetWordWrap(bool Value)
{
    TBaseGrid::SetWordWrap(Value);
    FGridWordWrap = Value;
    // The grid keeps one text editor for its life: it wraps, or scrolls
    // sideways, as the grid says, a running edit included.
    if (TLumInplaceEdit* Editor = GetNormalEdit())
        Editor->SetWordWrap(Value);
    if (FUpdateCount == 0)
        Invalidate();
}

void TDedOzovedUrad::SetCursor(TCursor Value)
{
    TBaseGrid::SetCursor(Value);
    // FOldCursor keeps the cursor set here, in addition to the base grid's copy.
    FOldCursor = Value;
}

void TDedOzovedUrad::SetBorderStyle(TBorderStyle Value)
{
    if (FBorderStyle == Value)
        return;
    FBorderStyle = Value;
    // Before a window exists only the field changes; with one, RecreateWnd builds the window again
    // with the new border style.
    if (HandleAllocated())
        RecreateWnd();
}

// ---- look ----

void TDedOzovedUrad::SetBorderColor(TColor Value)
{
    FBorderColor = Value;
    // The non-client border is repainted at once only when the parent has a window.
    if (GetParent() && GetParent()->HandleAllocated())
        DrawNonClientBorder();
}

void TDedOzovedUrad::SetSelectionColorMixerFactor(int Value)
{
    if (Value == FSelectionColorMixerFactor)
        return;
    // Stored values are clamped to 0..100, so 150 stores 100 and -5 stores 0.
    FSelectionColorMixerFactor = std::clamp(Value, 0, 100);
    Invalidate();
}

void TDedOzovedUrad::SetShowSelection(bool Value)
{
    if (Value == FShowSelection)
        return;
    FShowSelection = Value;
    // FShowSel is kept in step with FShowSelection.
    FShowSel = Value;
    Invalidate();
}

void TDedOzovedUrad::SetHTMLKeepLineBreak(bool Value)
{
    FHTMLKeepLineBreak = Value;
    // The setting is also passed on to VovHTMLE.
    VovHTMLE::SetHTMLKeepLineBreak(Value);
}

void TDedOzovedUrad::SetScrollBarAlways(TScrollBarAlways Value)
{
    FScrollBarAlways = Value;
    ApplyScrollBarAlways(false);
}

void TDedOzovedUrad::SetFilterDropDownRow(int Value)
{
    // Only a fixed row index is accepted: with FixedRows 1 only 0 is stored, and anything else is
    // ignored without error.
    if (Value < 0 || Value >= GetFixedRows())
        return;
    FFilterDropDownRow = Value;
    Invalidate();
}

void TDedOzovedUrad::SetFilterDropDownAuto(bool Value)
{
    if (FFilterDropDownAuto == Value)
        return;
    FFilterDropDownAuto = Value;
    // Turning it on forces FixedRowAlways on; turning it off empties FFilterList.
    if (Value)
        SetFixedRowAlways(true);
    else
        FFilterList->Clear();
    Invalidate();
}

void TDedOzovedUrad::SetGridImages(TCustomImageList* Value)
{
    FGridImages = Value;
    // FreeNotification makes the image list tell the grid when it is freed; nullptr just clears
    // the reference.
    if (Value)
        Value->FreeNotification(this);
    Invalidate();
}

void TDedOzovedUrad::SetPictureContainer(TPictureContainer* Value)
{
    FPictureContainer = Value;
    // As with the image list, the container reports its freeing to the grid.
    if (Value)
        Value->FreeNotification(this);
    Invalidate();
}

// ---- notifiers ----

void TDedOzovedUrad::RegisterNotifier(TGridChangeNotifier* ANotifier)
{
    // Null and already registered notifiers are ignored, so each notifier appears in the list at
    // most once.
    if (!ANotifier || std::find(FNotifierList.begin(), FNotifierList.end(), ANotifier) != FNotifierList.end())
        return;
    FNotifierList.push_back(ANotifier);
    // A notifier freed while registered leaves the list by itself.
    ANotifier->FreeNotification(this);
}

void TDedOzovedUrad::UnRegisterNotifier(TGridChangeNotifier* ANotifier)
{
    // Removes every match; a notifier that is not in the list changes nothing.
    std::erase(FNotifierList, ANotifier);
}

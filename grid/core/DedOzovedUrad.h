#pragma once
// The string grid: TBaseGrid's cell model plus everything the program's
// grid view needs (looks, settings objects, the floating footer, and the
// way into its data views). The class is declared once here and defined in
// grid/core's rooms, one sub-folder per concern with one source file per
// concern in it; each section header below starts with the room, in
// brackets, that defines its members. The rooms, bottom to top, with
// their main files:
//
//   util/       stateless helpers: integer lists, text, number and date
//               utilities, Excel number formats, the filter expression
//               language, scope guards, the platform's answers
//   store/      the cell store and the base grid's cell model, merged cells,
//               display and real index maps, counts and fixed regions,
//               hiding, row and column operations, typed and formatted cell
//               text, aggregates
//       DedOzovedUradFormatted.cpp  a cell's formatted text (float formats)
//       DedOzovedUradDimensions.cpp counts, fixed regions, zoom
//       DedOzovedUradIndexMap.cpp   display and real rows and columns
//       DedOzovedUradCells.cpp      the views of the cell store and the
//                                   per-cell attributes
//       DedOzovedUradCellQueries.cpp what the grid asks about one cell
//       DedOzovedUradCellHooks.cpp  a cell's text on its way into or out of a
//                                   file
//       DedOzovedUradClear.cpp      emptying, trimming, merging and numbering
//                                   ranges of cells
//       DedOzovedUradTyped.cpp      numbers and dates in cell texts
//       DedOzovedUradTextForms.cpp  a cell's text in other forms, headers,
//                                   column order
//       DedOzovedUradCalc.cpp       column, row and rectangle aggregates, the
//                                   footer row's calculations
//       DedOzovedUradHiding.cpp     hiding, filtering out and suppressing lines
//       DedOzovedUradRowOps.cpp     inserting, removing, moving and swapping
//                                   rows; removing duplicates
//       DedOzovedUradColOps.cpp     the same for columns
//   settings/   the settings objects the grid owns (behaviour, sort, filter,
//               grouping, nodes, print, HTML, drop-down strips) and the
//               grid's property setters
//       DedOzovedUradSettings.cpp   property setters and settings objects
//   objects/    what a cell carries besides its text: check boxes, radio
//               buttons and groups, buttons, pictures and indicators,
//               controls placed in cells, and the room they take
//       DedOzovedUradCellObjects.cpp the object a cell carries besides its text
//       DedOzovedUradCellExtents.cpp the room a cell object takes
//       DedOzovedUradCheckBoxes.cpp check boxes in cells
//       DedOzovedUradCellControls.cpp radio buttons, radio groups, buttons,
//                                   expand buttons and balloons in cells
//       DedOzovedUradCellPictures.cpp pictures and indicators in cells,
//                                   markers and comments
//   paint/      painting: the paint frame, a cell's look and its painting
//               steps (text, object, mini-HTML layout), the shared painters,
//               text measurement and auto-sizing, looks and style presets
//       DedOzovedUradLook.cpp       the Look presets
//       DedOzovedUradStyles.cpp     the style presets, colour tones, Office themes
//       DedOzovedUradGridPaint.cpp  the paint frame, border, sizing lines, focus
//                                   glow, design panel, tool tip notifications
//       DedOzovedUradVisual.cpp     the look of a cell and its dispatchers
//       DedOzovedUradPaintCell.cpp  the cell painting sequence
//       DedOzovedUradPaintText.cpp  the text step of a cell's painting
//       DedOzovedUradPaintObject.cpp placing and drawing a cell's object, the
//                                   sort glyph, rotated text
//       DedOzovedUradMeasure.cpp    the size a cell's text takes
//       DedOzovedUradAutoSize.cpp   sizing lines to content, fitting, stretching
//   editors/    in-place and typed editors: the text editor, the rich edit,
//               edit links, the typed editors, fixed-cell editing,
//               validation, the editor registry, the drop-down editors'
//               shared rules, undo and redo of cell texts
//   input/      keyboard and Tab, mouse, wheel and panning, drag and drop,
//               focus, navigation, selection and scrolling
//       DedOzovedUradSelection.cpp  selection, repaint services, FocusCell
//       DedOzovedUradNavigation.cpp the focus row, row flags, the advance to
//                                   the next cell, Enter and type-ahead
//       DedOzovedUradScrolling.cpp  scrolling, scroll bars, hints, drag scroll
//       DedOzovedUradFocus.cpp      gaining and losing the focus, the old cell
//       DedOzovedUradCellChange.cpp the cell change query
//   companions/ the grid's companion windows and controls: floating footer,
//               search panel, hint windows, the focus glow and drag arrows,
//               scroll indicator and pop-up forms, buttons, the cell tool
//               bar, check box, the filter row's lists, mini-HTML of the
//               chrome
//       FloatingFooter.cpp          the footer strip and its settings
//   window/     the grid as a component and a window: construction, loading,
//               copying, the window procedure, the update bracket, scale
//               changes, the unit's start-up, events and hooks, small
//               services, the ways out to the data views and data binders
//       DedOzovedUradLifecycle.cpp  construction, window creation, loading,
//                                   resizing, destruction, unit start-up
//       DedOzovedUradAssign.cpp     copying another grid
//       DedOzovedUradViews.cpp      what goes through IGridDataViews
//       DedOzovedUradHooks.cpp      changed cells, width hooks, text inset
//       DedOzovedUradDisplayText.cpp display text hook, link settings, small
//                                   event hooks, the auxiliary windows
//       DedOzovedUradUpdate.cpp     the update bracket
//       DedOzovedUradWindow.cpp     the window procedure, timers, paint, size,
//                                   cursors, scrolling, controls on cells
//
// The CSV and workbook methods are declared here and defined in
// grid/views/io, which the grid core never calls.
//
// Editor kinds whose control lives above the grid core (the drop-downs)
// are reached only through the editor registry (GridEditorRegistry.h);
// without a registered class they open nothing.

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "grid/core/store/BaseGrid.h"
#include "grid/core/editors/GridEditSession.h"
#include "grid/core/objects/CellGraphic.h"
#include "grid/core/objects/CellGraphicKinds.h"
#include "grid/core/settings/CellNodeSettings.h"
#include "grid/core/paint/CheckRadioPaint.h"
#include "grid/core/paint/ControlLook.h"
#include "grid/core/util/ExcelNumberFormat.h"
#include "grid/core/companions/FloatingFooter.h"
#include "grid/core/input/GridCellSet.h"
#include "grid/core/store/GridCompanions.h"
#include "grid/core/window/GridDataBinder.h"
#include "grid/core/window/GridDataViews.h"
#include "grid/core/settings/GridFilter.h"
#include "grid/core/settings/GridHost.h"
#include "grid/core/paint/GridMeasureMemo.h"
#include "grid/core/settings/GridPrintTypes.h"
#include "grid/core/settings/GridSettings.h"
#include "grid/core/settings/GroupFilterSettings.h"
#include "grid/core/settings/HTMLSettings.h"
#include "grid/core/util/IntList.h"
#include "grid/core/settings/PrintSettings.h"
#include "grid/core/settings/SortSettings.h"
#include "grid/core/settings/VuzUdo.h"
#include "grid/edit/DedOzovedUradCheck.h"
#include "platform/rtl/DateUtils.h"
#include "richtext/LumHintInfo.h"
#include "richtext/LumStyles.h"

class TCustomImageList;
class TCustomRichEdit;
class TImageList;
class TPictureContainer;
class THTMLPictureCache;
class THTMLHintWindow;
class TLumRichEdit;
class IGridDropDownControl;
class TGridFocusWindow;
class TArrowWindow;
class TLumControlList;
class TScrollBar;
class TCustomForm;
class TScrollControl;
class THeaderDragButton;
class TNoActiveForm;
class TTimer;
class TDateTimePicker;
class TCustomComboBox;
class TCustomEdit;
class TGridTransEdit;
class TUndoRedoItem;
class TGridTransCombo;
class TControlEdit;
class TControlCombo;
class TDropList;
class TDropCheckList;
class TSearchPanel;
class TRirEvozPopup;
class TForm;
class TCustomListBox;
struct THintInfo;

// Bad indexes, failed typed reads and failures of the grid's file formats.
QT_DECLARE_EXCEPTION(ERirEvozError, Exception);

enum TScrollType { ssNormal, ssFlat, ssEncarta, ssMetro };
QT_ENUM(TScrollType, ssNormal, ssFlat, ssEncarta, ssMetro)
enum TScrollBarAlways { saNone, saVert, saHorz, saBoth };
QT_ENUM(TScrollBarAlways, saNone, saVert, saHorz, saBoth)
enum TScrollHintType { shNone, shVertical, shHorizontal, shBoth };
QT_ENUM(TScrollHintType, shNone, shVertical, shHorizontal, shBoth)
enum THintPos { hpCell, hpCursor };
QT_ENUM(THintPos, hpCell, hpCursor)
enum TInvalidEntryIcon { ieNone, ieInfo, ieWarning, ieError };
QT_ENUM(TInvalidEntryIcon, ieNone, ieInfo, ieWarning, ieError)
enum TIntelliPan { ipVertical, ipHorizontal, ipBoth, ipNone };
QT_ENUM(TIntelliPan, ipVertical, ipHorizontal, ipBoth, ipNone)
enum THoverFixedCells { hfNone, hfAll, hfFixedRows, hfFixedColumns };
QT_ENUM(THoverFixedCells, hfNone, hfAll, hfFixedRows, hfFixedColumns)
enum TPopupToolBarMode { tbActiveCell, tbHoverCell, tbHoverNormalCell, tbNone };
QT_ENUM(TPopupToolBarMode, tbActiveCell, tbHoverCell, tbHoverNormalCell, tbNone)
// How a filter takes rows out of view.
enum TGridFilterType { ftHide, ftSuppress };
QT_ENUM(TGridFilterType, ftHide, ftSuppress)
// The data type a column's first two normal rows suggest.
enum TColumnType { ctNumeric, ctFloat, ctAlpha, ctDate, ctTime, ctBoolean };
QT_ENUM(TColumnType, ctNumeric, ctFloat, ctAlpha, ctDate, ctTime, ctBoolean)
enum TNarrowDownOption { ndCaseSensitive, ndRemoveAccented };
QT_ENUM(TNarrowDownOption, ndCaseSensitive, ndRemoveAccented)
using TNarrowDownOptions = Set<TNarrowDownOption>;
// What a cell search (Find, FindAll, Replace) compares and how it walks.
enum TFindParameters {
    fnMatchCase, fnMatchFull, fnMatchRegular, fnDirectionLeftRight, fnMatchStart, fnFindInCurrentRow,
    fnFindInCurrentCol, fnIncludeFixed, fnAutoGoto, fnIgnoreHTMLTags, fnBackward, fnIncludeHiddenColumns,
    fnFindInPresetCol, fnFindInPresetRow, fnSelectedCells, fnIncludeHiddenRows, fnIgnoreAccents
};
QT_ENUM(TFindParameters, fnMatchCase, fnMatchFull, fnMatchRegular, fnDirectionLeftRight, fnMatchStart,
    fnFindInCurrentRow, fnFindInCurrentCol, fnIncludeFixed, fnAutoGoto, fnIgnoreHTMLTags, fnBackward,
    fnIncludeHiddenColumns, fnFindInPresetCol, fnFindInPresetRow, fnSelectedCells, fnIncludeHiddenRows,
    fnIgnoreAccents)
using TFindParams = Set<TFindParameters>;
// How FindMulti compares one column (not the search bar's VuzUdo::TSearchType).
enum TSearchType { stStartsWith, stEndsWith, stContains, stEqual, stNotEqual, stNotContains };
QT_ENUM(TSearchType, stStartsWith, stEndsWith, stContains, stEqual, stNotEqual, stNotContains)
// The filter lists' events: the value list of a column to change, a chosen
// or checked value's condition to change, a check box toggled.
class TCheckListBox;
using TGetColumnFilterEvent = std::function<void(TObject* Sender, int Column, TStrings* Filter)>;
using TFilterSelectEvent
    = std::function<void(TObject* Sender, int Column, int ItemIndex, const String& FriendlyName, String& FilterCondition)>;
using TFilterCheckEvent = std::function<void(TObject* Sender, int Column, int ItemIndex, const String& FriendlyName,
    String& FilterCondition, TCheckListBox* CheckList)>;
using TFilterCheckClickEvent
    = std::function<void(TObject* Sender, int Column, int ItemIndex, bool State, TCheckListBox* CheckList)>;
class TGridDataViews;
// A pasted text split into its lines and fields (grid/views/io).
struct TPastedClipText;
using TCustomCompareEvent = std::function<void(TObject* Sender, const String& str1, const String& str2, int& Res)>;
using TRawCompareEvent = std::function<void(TObject* Sender, int ACol, int Row1, int Row2, int& Res)>;
using TRowChangedEvent = std::function<void(TObject* Sender, int OldRow, int NewRow)>;
using TFilterRowEvent = std::function<void(TObject* Sender, int ARow, bool& AcceptRow)>;
using TFilterProgressEvent = std::function<void(TObject* Sender, std::int16_t Progress)>;
// The grid's own style presets, in the order of ROZEVizer.
enum TXPColorScheme { xpNone, xpBlue, xpGreen, xpGray, vistaAero };
QT_ENUM(TXPColorScheme, xpNone, xpBlue, xpGreen, xpGray, vistaAero)

enum TRirEvozStyle {
    gsOffice2003Blue, gsOffice2003Silver, gsOffice2003Olive, gsOffice2003Classic, gsOffice2007Luna,
    gsOffice2007Obsidian, gsWindowsXP, gsWhidbey, gsCustom, gsOffice2007Silver, gsWindowsVista, gsWindows7,
    gsTerminal, gsOffice2010Blue, gsOffice2010Silver, gsOffice2010Black, gsWindows8, gsOffice2013White,
    gsOffice2013LightGray, gsOffice2013Gray, gsWindows10, gsOffice2016White, gsOffice2016Gray, gsOffice2016Black,
    gsOffice2019White, gsOffice2019Gray, gsOffice2019Black
};
QT_ENUM(TRirEvozStyle, gsOffice2003Blue, gsOffice2003Silver, gsOffice2003Olive, gsOffice2003Classic,
    gsOffice2007Luna, gsOffice2007Obsidian, gsWindowsXP, gsWhidbey, gsCustom, gsOffice2007Silver, gsWindowsVista,
    gsWindows7, gsTerminal, gsOffice2010Blue, gsOffice2010Silver, gsOffice2010Black, gsWindows8, gsOffice2013White,
    gsOffice2013LightGray, gsOffice2013Gray, gsWindows10, gsOffice2016White, gsOffice2016Gray, gsOffice2016Black,
    gsOffice2019White, gsOffice2019Gray, gsOffice2019Black)

using TGridColorEvent = std::function<void(TObject* Sender, int ARow, int ACol, TGridDrawState AState,
    TBrush* ABrush, TFont* AFont)>;
using TClickCellEvent = std::function<void(TObject* Sender, int ARow, int ACol)>;
using TRowCountChangeEvent = std::function<void(TObject* Sender, int FromCount, int ToCount)>;
using TEndRowSizeEvent = std::function<void(TObject* Sender, int ARow)>;
using TGridHintEvent = std::function<void(TObject* Sender, int ARow, int ACol, String& HintStr)>;
using TCellBalloonEvent = std::function<void(TObject* Sender, int ACol, int ARow, String& ATitle, String& AText,
    int& AIcon)>;
// Allow (preset True) False keeps the line from being sized.
using TCanSizeEvent = std::function<void(TObject* Sender, int Index, bool& Allow)>;
using TCanEditCellEvent = std::function<void(TObject* Sender, int ARow, int ACol, bool& CanEdit)>;
using TGetEditorTypeEvent = std::function<void(TObject* Sender, int ACol, int ARow, TEditorType& AEditor)>;
// IsFixed, IsPassword and the like: a yes/no answer about one cell (row first).
using TIsCellEvent = std::function<void(TObject* Sender, int ARow, int ACol, bool& Value)>;
// OnHasComboBox, OnHasEditBtn, OnHasSpinEdit (column first, answer preset False).
using THasCellEditorEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& Value)>;
using THasFilterEditEvent = std::function<void(TObject* Sender, int ACol, bool& HasFilter)>;

enum TCellBorder { cbLeft, cbTop, cbRight, cbBottom };
QT_ENUM(TCellBorder, cbLeft, cbTop, cbRight, cbBottom)
using TCellBorders = Set<TCellBorder>;

using TGridGradientEvent = std::function<void(TObject* Sender, int ARow, int ACol, TColor& Color, TColor& ColorTo,
    TColor& ColorMirror, TColor& ColorMirrorTo, TCellGradientDirection& GD)>;
using TGridAlignEvent
    = std::function<void(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign)>;
using TWordWrapEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool& WordWrap)>;
using TCustomCellDrawEvent = std::function<void(TObject* Sender, TCanvas* Canvas, int ACol, int ARow,
    TGridDrawState AState, TRect ARect, bool Printing)>;
using TGridBorderEvent
    = std::function<void(TObject* Sender, int ARow, int ACol, TPen* APen, TCellBorders& Borders)>;
using TGridBorderPropEvent = std::function<void(TObject* Sender, int ARow, int ACol, TPen* LeftPen, TPen* TopPen,
    TPen* RightPen, TPen* BottomPen)>;
// What an export, calculation or row sizing is doing (ExportNotification).
enum TGridExportState {
    esExportStart, esExportNewRow, esExportDone, esExportSelRow, esExportFail, esExportNextRow, esExportFindRow
};
QT_ENUM(TGridExportState, esExportStart, esExportNewRow, esExportDone, esExportSelRow, esExportFail,
    esExportNextRow, esExportFindRow)
enum TGridImportState { isImportStart, isImportNewRow, isImportDone, isImportSelRow };
QT_ENUM(TGridImportState, isImportStart, isImportNewRow, isImportDone, isImportSelRow)
// R: the changed cells, real columns Left..Right, rows Top..Bottom.
using TCellsChangedEvent = std::function<void(TObject* Sender, const TRect& R)>;
// The width a column is about to get; the handler may change it.
using TUpdateColumnSizeEvent = std::function<void(TObject* Sender, int ACol, int& AWidth)>;
using TEndColumnSizeEvent = std::function<void(TObject* Sender, int ACol)>;
enum TSearchAction { saFindFirst, saFindPrevious, saFindNext };
QT_ENUM(TSearchAction, saFindFirst, saFindPrevious, saFindNext)
using TCanSortEvent = std::function<void(TObject* Sender, int ACol, bool& DoSort)>;
using TSearchFooterActionEvent
    = std::function<void(TObject* Sender, const String& Value, int ACol, int ARow, TSearchAction SearchAction)>;
using TSearchFooterSearchEvent = std::function<void(TObject* Sender, String& Value)>;
using TSearchFooterSearchEndEvent = std::function<void(TObject* Sender, bool& ContinueFromStart)>;
// OnButtonClick: column first.
using TButtonClickEvent = std::function<void(TObject* Sender, int ACol, int ARow)>;
using TExpandClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool Expanded)>;
// The icon a cell balloon shows.
enum TBalloonIcon { biNone, biInfo, biWarning, biError };
QT_ENUM(TBalloonIcon, biNone, biInfo, biWarning, biError)
// Page size and range of a cell scroll bar.
struct TScrollProp {
    int PageSize { 0 };
    int Range { 0 };
    bool operator==(const TScrollProp&) const = default;
};
using TProgressColorEvent = std::function<void(TObject* Sender, int ACol, int ARow, TColor& ColorFG, TColor& ColorBK,
    TColor& TextColorFG, TColor& TextColorBK)>;
using TRatingChangeEvent
    = std::function<void(TObject* Sender, int ACol, int ARow, double& NewRate, bool& Allow)>;
using TGetCellCursorEvent = std::function<void(TObject* Sender, int ACol, int ARow, int X, int Y, TCursor& ACursor)>;
using TOfficeHintEvent = std::function<void(TObject* Sender, int ACol, int ARow, TLumHintInfo* OfficeHint)>;
using TGridFormatEvent
    = std::function<void(TObject* Sender, int ACol, TSortStyle& AStyle, String& aPrefix, String& aSuffix)>;
using TFilterEditEvent
    = std::function<void(TObject* Sender, int ACol, const String& Condition, TFilterType FilterType)>;
using TGetCheckTextEvent = std::function<void(TObject* Sender, int ACol, int ARow, String& Value)>;
using TDateTimeChangeEvent = std::function<void(TObject* Sender, int ACol, int ARow, TDateTime ADateTime)>;
using TEditChangeEvent = std::function<void(TObject* Sender, int ACol, int ARow, const String& Value)>;
// In-place text editor: the clipboard events (Sender is the editor), the
// editor-property event (AEditLink nil for the text editor) and the
// characters of edValidChars cells when ValidChars is empty.
class TEditLink;
class TLumInplaceEdit;
using TGridClipboardEvent = std::function<void(TObject* Sender, bool& Allow)>;
using TGridClipboardCellEvent
    = std::function<void(TObject* Sender, int ACol, int ARow, String& Value, bool& Allow)>;
using TGridClipboardPastedEvent = std::function<void(TObject* Sender, int ACol, int ARow, const String& Value)>;
// A cell stream read and checked whole (grid/views/io/GridCellStream.cpp).
struct TParsedCellStream;
// The last clipboard operation of a grid, handed to NotifyCellsPasted.
enum TClipOperation { coCut, coCopy };
QT_ENUM(TClipOperation, coCut, coCopy)
// Wide texts ("|\\"-encoded cells) on their way in from the clipboard.
using TGridClipboardWideCellEvent
    = std::function<void(TObject* Sender, int ACol, int ARow, String& Value, bool& Allow)>;
using TGridClipboardWidePastedEvent = std::function<void(TObject* Sender, int ACol, int ARow, const String& Value)>;
using TGridClipboardPasteDoneEvent = std::function<void(TObject* Sender, const TGridRect& CellRect)>;
using TGetEditorPropEvent = std::function<void(TObject* Sender, int ACol, int ARow, TEditLink* AEditLink)>;
using TGridCharSet = std::bitset<256>;
using TFloatFormatEvent
    = std::function<void(TObject* Sender, int ACol, int ARow, bool& IsFloat, String& FloatFormat)>;
// Sender is the footer strip.
// OnLoadCell / OnSaveCell: the text of a cell on its way into or out of a
// file; the handler may change it.
using TCellLoadSaveEvent = std::function<void(TObject* Sender, int ACol, int ARow, String& Value)>;
// Progress of a long import or export, in percent.
using TFileProgressEvent = std::function<void(TObject* Sender, std::int16_t Progress)>;
using TFooterPaintEvent = std::function<void(TObject* Sender, int ACol, TRect ARect, TCanvas* ACanvas)>;
// The control's scale factor after a scale change (1.0 at 96 pixels per inch).
using TChangeScaleEvent = std::function<void(TObject* Sender, float NewScale)>;

class TPopupMenu;

// Hooks of editing, filtering and hover buttons.
using TFixedEditEvent
    = std::function<void(TObject* Sender, int ACol, int ARow, TGridFixedCellEditor& AEditor, TStrings* Values)>;
// Fixed-cell editing, form controls and anchors.
using TComboChangeEvent
    = std::function<void(TObject* Sender, int ACol, int ARow, int AItemIndex, const String& ASelection)>;
using TControlClickEvent = std::function<void(TObject* Sender, int ARow, int ACol, const String& CtrlID,
    const String& CtrlType, const String& CtrlVal)>;
using TControlComboListEvent = std::function<void(TObject* Sender, int ARow, int ACol, const String& CtrlID,
    const String& CtrlType, const String& CtrlVal, TStrings* Values, bool& Edit, int& DropCount)>;
using TControlComboSelectEvent = std::function<void(TObject* Sender, int ARow, int ACol, int ItemIndex,
    const String& CtrlID, const String& CtrlValue)>;
using TControlEditDoneEvent = std::function<void(TObject* Sender, int ARow, int ACol, const String& CtrlID,
    const String& CtrlType, const String& CtrlVal)>;
using TAnchorClickEvent
    = std::function<void(TObject* Sender, int ARow, int ACol, const String& Anchor, bool& AutoHandle)>;
using TBeforeEditEvent = std::function<void(TObject* Sender, int ARow, int ACol, bool& Allow)>;
using TFilterShowEvent = std::function<void(TObject* Sender, int ACol, bool& Allow)>;
using THoverButtonsShowEvent = std::function<void(TObject* Sender, int X, int Y, bool& Allow)>;
// In-place editing: the editor's properties, validation of an edited text.
using TGetEditorPropIntEvent = std::function<void(TObject* Sender, int ACol, int ARow)>;
using TCellValidateEvent = std::function<void(TObject* Sender, int ACol, int ARow, String& Value, bool& Valid)>;

// Told the focus cell's column and the row the selection moves to.
class ITDedOzovedUradSelect : public virtual IInterface {
public:
    virtual void SelectionChange(int ACol, int ARow) = 0;

protected:
    ~ITDedOzovedUradSelect() = default;
};
// Row changes, the advance to the next cell (the handler may change the
// target or refuse), and rows or columns appended by the advance.
using TRowUpdateEvent = std::function<void(TObject* Sender, int OldRow, int NewRow)>;
using TAutoAdvanceEvent
    = std::function<void(TObject* Sender, int OldRow, int OldCol, int& NewRow, int& NewCol, bool& Allow)>;
using TCellChangingEvent
    = std::function<void(TObject* Sender, int OldRow, int OldCol, int NewRow, int NewCol, bool& Allow)>;
using TAutoAddRowEvent = std::function<void(TObject* Sender, int ARow)>;
// What RectCalc computes.
enum TCalcType { ctSum, ctAvg, ctMin, ctMax };
QT_ENUM(TCalcType, ctSum, ctAvg, ctMin, ctMax)
// Res comes in 0; the handler sets the value of the rows FromRow..ToRow.
using TGroupCalcEvent = std::function<void(TObject* Sender, int ACol, int FromRow, int ToRow, double& Res)>;

// Where ScrollInView puts the cell.
enum TScrollPosition { spMiddle, spTrailing, spLeading };
QT_ENUM(TScrollPosition, spMiddle, spTrailing, spLeading)
enum TDragScrollDirectionItem { dsdUp, dsdDown, dsdLeft, dsdRight };
QT_ENUM(TDragScrollDirectionItem, dsdUp, dsdDown, dsdLeft, dsdRight)
using TDragScrollDirection = Set<TDragScrollDirectionItem>;

// CanAdd / CanInsert / Allow come in True.
using TCanAddEvent = std::function<void(TObject* Sender, bool& CanAdd)>;
using TCanInsertRowEvent = std::function<void(TObject* Sender, int ARow, bool& CanInsert)>;
using TColorSelectEvent = std::function<void(TObject* Sender, int ACol, int ARow, TColor Color, const String& Value)>;
using TImageSelectEvent = std::function<void(TObject* Sender, int ACol, int ARow, int Index)>;
// Rows, and with the column events columns, in the first argument.
using TRowDisjunctSelectEvent = std::function<void(TObject* Sender, int ARow, bool AState, bool& Allow)>;
using TRowDisjunctSelectedEvent = std::function<void(TObject* Sender, int ARow)>;
using TSelectionChangedEvent = std::function<void(TObject* Sender, int ALeft, int ATop, int ARight, int ABottom)>;
using TRowChangingEvent = std::function<void(TObject* Sender, int OldRow, int NewRow, bool& Allow)>;
// For a column hint the column number comes in ARow.
using TScrollHintEvent = std::function<void(TObject* Sender, int ARow, String& HintStr)>;
using TDragScrollEvent = std::function<void(TObject* Sender, int TopRow, int LeftCol,
    TDragScrollDirection& DragScrollDir, bool& CanScroll)>;
using TScrollCellEvent = std::function<void(TObject* Sender, int ACol, int ARow, int ScrollPosition, int ScrollMin,
    int ScrollMax)>;

// The window messages and clipboard format the grid unit registers once per
// process, before the first grid exists.
struct TGridUnitRegistrations {
    UINT CF_GRIDCELLS { 0 };
    UINT WM_GRIDEDITDONE { 0 };
    UINT WM_GRIDEDITSHOW { 0 };
    UINT WM_GRIDEDITINVALID { 0 };
    UINT WM_GRIDEDITPROP { 0 };
    UINT WM_DTPSHIFTFOCUS { 0 };
    UINT WM_FILTEREDITUPDATE { 0 };
    // The common-controls library is newer than 4.69.
    bool ComCtrlsAbove470 { false };
};
// Runs the unit's start-up on first use.
const TGridUnitRegistrations& GridUnit();

// The process's format settings, one field each.
Char LocaleTimeSeparator();
Char LocaleDateSeparator();
Char LocaleThousandSeparator();
Char LocaleDecimalSeparator();
String LocaleShortDateFormat();
String LocaleShortTimeFormat();
String LocaleLongTimeFormat();
String LocaleCurrencyString();
// Below 0, 0 or above 0: runs of digits compare by value, letters ignoring case.
int NaturalCompareText(const String& S1, const String& S2);
TGridRect MakeGridRect(int ALeft, int ATop, int ARight, int ABottom);
// Adds the transparent extended style to the window.
void SetWindowTransparent(HWND Handle);
// The high half of the file version (major << 16 | minor); -1 without
// version information.
int GetDllFileVersion(const String& FileName);
// While installed (from the unit's start-up to its end), every move or
// resize of a top-level window asks the registered grid to place its focus
// window again.
void InstallFocusWindowHook();
void FocusWindowHookProc(HWND Top);
void RemoveFocusWindowHook();
bool FocusWindowHookInstalled();
// The unit's counted start-up and shutdown: the first grid made starts OLE
// on the thread and installs the focus-window hook; when the last grid is
// gone OLE is shut down and the hook removed.
void AcquireGridUnit();
void ReleaseGridUnit();
int GridUnitUsers();
class TDedOzovedUrad;
void SetFocusWindowGrid(TDedOzovedUrad* Grid);
TDedOzovedUrad* GetFocusWindowGrid();

// Plain properties: stored, nothing else happens on a write.
#define GRID_PLAIN_PROPS(X)                                                                                   \
    X(TEditorType, DefaultEditor, edNormal) X(String, FloatFormat, u"%.2f")                                   \
    X(int, MaxComboLength, 0) X(String, ValidChars, String())                                                   \
    X(TColor, HintColor, clInfoBk) X(bool, HintShowCells, false) X(bool, HintShowLargeText, false)             \
    X(bool, HintShowSizing, false) X(bool, HTMLHint, false) X(bool, AnchorHint, false)                        \
    X(THintPos, HintShowLargeTextPos, hpCell) X(bool, UseInternalHintClass, true) X(bool, EditWithTags, false) \
    X(bool, URLEdit, false) X(bool, ScrollSynch, false) X(bool, EnableWheel, true)                           \
    X(bool, IntelliZoom, true) X(TIntelliPan, IntelliPan, ipVertical) X(TGridFilterType, FilterType, ftHide)   \
    X(bool, FilterNormalCellsOnly, true) X(bool, AutoFilterUpdate, true)                                       \
    X(bool, FilterDropDownMultiCol, true) X(bool, FilterDropDownCheck, false)                                 \
    X(TFilterDropDownColumns, FilterDropDownColumns, fdNormal) X(String, FilterDropDownClear, u"(All)")       \
    X(String, FilterDropDownCheckUnCheckAll, String()) X(bool, Lookup, false) X(bool, LookupCaseSensitive, false) \
    X(bool, LookupHistory, false) X(bool, Multilinecells, false) X(bool, OemConvert, false)                   \
    X(bool, ExcelStyleDecimalSeparator, false) X(TInvalidEntryIcon, InvalidEntryIcon, ieWarning)             \
    X(String, InvalidEntryTitle, String()) X(String, InvalidEntryText, String()) X(bool, EnhRowColMove, true) \
    X(bool, EnhTextSize, false) X(bool, AutoNumAlign, false) X(bool, Hovering, false)                         \
    X(THoverFixedCells, HoverFixedCells, hfNone) X(TPopupToolBarMode, PopupToolBarMode, tbActiveCell)
// Public, not published: file formats and small switches.
#define GRID_PUBLIC_PROPS(X)                                                                                  \
    X(String, CheckTrue, u"Y") X(String, CheckFalse, u"N") X(String, XMLEncoding, u"ISO-8859-1")              \
    X(String, CSVLineBreak, String()) X(Char, Delimiter, Char(0)) X(Char, PasswordChar, u'*')                 \
    X(bool, JavaCSV, false) X(bool, QuoteEmptyCells, true) X(bool, AlwaysQuotes, false)                       \
    X(bool, SaveFixedCells, true) X(bool, SaveFixedRows, false) X(bool, SaveFixedCols, false)                 \
    X(bool, SaveHiddenCells, false) X(bool, SaveMergedCells, true) X(bool, SaveVirtCells, true)               \
    X(bool, SaveWithHTML, true) X(bool, ShowNullDates, true) X(bool, UseDisabledFont, true)                   \
    X(bool, ClearTextOnly, false) X(bool, FilterIncremental, false)
// Switches of the CSV reader and writer and of the export text of a cell.
#define GRID_FILE_PROPS(X)                                                                                    \
    X(bool, QuoteQuoteCells, true) X(bool, CSVMultilineCellImport, true) X(bool, CSVTrimSpaces, true)        \
    X(bool, LoadFirstRow, true) X(bool, SaveWithRTF, false)
// Look properties: a changed value is stored and the grid repainted.
#define GRID_LOOK_PROPS(X)                                                                                    \
    X(TAlignment, DefaultAlignment, taLeftJustify)                                                            \
    X(TColor, DisabledFontColor, TColor(0xC0C0C0)) X(bool, UseFixedFont, true) X(bool, FixedAsButtons, false) \
    X(bool, HideFocusRect, false) X(bool, ShowDesignHelper, true) X(bool, EnableBlink, false)                 \
    X(TColor, SelectionColor, TColor(0xEACAB6)) X(TColor, SelectionColorTo, clNone)                           \
    X(TColor, SelectionMirrorColor, clNone) X(TColor, SelectionMirrorColorTo, clNone)                         \
    X(TColor, SelectionTextColor, TColor(0)) X(bool, SelectionColorMixer, false)                              \
    X(bool, SelectionRectangle, false) X(bool, SelectionResizer, false) X(bool, SelectionRTFKeep, false)      \
    X(bool, ShowFocusedSelectionColor, true) X(bool, UseSelectionTextColor, true)                             \
    X(bool, AutoHideSelection, false)                                                                         \
    X(bool, ActiveCellShow, false)                                                                            \
    X(TColor, ActiveCellColor, TColor(0x808080)) X(TColor, ActiveCellColorTo, clNone)                         \
    X(bool, EnableHTML, true) X(bool, URLUnderline, true) X(bool, URLShow, false)                            \
    X(bool, URLShowInText, false)                                                                             \
    X(bool, URLUnderlineOnHover, false) X(TFormatType, FormatType, ftVCL)

class TDedOzovedUrad : public TBaseGrid, public IGridHost, public ILumStyleEx, public ILumTones,
                       public VOzuDazeZiravaRiru {
    QT_CLASS(TDedOzovedUrad, TBaseGrid)
    QT_INTERFACES(ILumStyleEx, ILumStyle, ILumTones)

#define GRID_PLAIN_FIELD(T, N, V)                  \
public:                                            \
    T Get##N() const { return F##N; }              \
    void Set##N(T v) { F##N = v; }                 \
                                                   \
private:                                           \
    T F##N { V };
#define GRID_LOOK_FIELD(T, N, V)                   \
public:                                            \
    T Get##N() const { return F##N; }              \
    void Set##N(T v)                               \
    {                                              \
        if (F##N == v)                             \
            return;                                \
        F##N = v;                                  \
        Invalidate();                              \
    }                                              \
                                                   \
private:                                           \
    T F##N { V };
    GRID_PLAIN_PROPS(GRID_PLAIN_FIELD)
    GRID_PUBLIC_PROPS(GRID_PLAIN_FIELD)
    GRID_FILE_PROPS(GRID_PLAIN_FIELD)
    GRID_LOOK_PROPS(GRID_LOOK_FIELD)
#undef GRID_PLAIN_FIELD
#undef GRID_LOOK_FIELD

public:
    // ---- [window] construction and lifecycle ----
    explicit TDedOzovedUrad(TComponent* AOwner = nullptr);
    ~TDedOzovedUrad() override;
    void Loaded() override;
    // Layout, looks, settings and (through the data views' cell streams)
    // cells of another string grid; any other source changes nothing.
    void Assign(TPersistent* Source) override;
    virtual void AssignCells(TPersistent* Source);
    // Skipped once while an in-place edit keystroke raised the edit-change
    // flag; repaints the floating footer too.
    void Invalidate() override;
    // With IntegralHeight the height is trimmed to whole default rows.
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // Wheel message and line count; Ask would query old wheel drivers,
    // which this platform has none of.
    virtual void InitWheelScroll(bool Ask);
    // The grid was newly placed in a form designer.
    bool GetDesignTime() const { return FDesignTime; }
    bool GetGridLoaded() const { return FLoaded; }
    bool IsLoading() const { return GetComponentState().Contains(csLoading); }
    bool IsDesigning() const { return GetComponentState().Contains(csDesigning); }
    // Update bracket: while open, per-cell setters do not repaint; the
    // last EndUpdate repaints once (DedOzovedUradUpdate.cpp).
    void BeginUpdate() override;
    void EndUpdate() override;
    int GetUpdateCount() const { return FUpdateCount; }
    // The wheel message and the lines one notch scrolls.
    UINT GetWheelMessage() const { return FWheelMsg; }
    int GetWheelScrollLines() const { return FWheelScrollLines; }
    double GetDPIScale() const { return FDPIScale; }
    double DPIScaleFactor() override { return FDPIScale; }

    // ---- [window] data views (sorting, nodes, filtering, streams; DedOzovedUradViews.cpp) ----
    IGridDataViews& DataViews() { return *FDataViews; }
    void QSort() override;
    void QSortIndexed() override;
    virtual void QSortGroup();
    virtual void QSortGroupIndexed();
    virtual void QUnSort();
    void InitSortXRef() { FDataViews->InitSortXRef(); }
    GRID_PUBLIC_INT bool IsNode(int ARow) override;
    using TBaseGrid::IsNode;
    GRID_PUBLIC_INT bool IsSummary(int ARow) override;
    using TBaseGrid::IsSummary;
    int GetNodeCount() { return FDataViews->GetNodeCount(); }
    bool HasNodes() override { return GetNodeCount() > 0; }
    // The node level of the row times CellNode.NodeIndent.
    GRID_PUBLIC_INT int RowIndent(int ARow) override;
    using TBaseGrid::RowIndent;
    void ExpandAll() { FDataViews->ExpandAll(); }
    void ContractAll() { FDataViews->ContractAll(); }
    bool GetFilterActive() const { return FFilterActive; }
    void SetFilterActive(bool Value)
    {
        if (!Value)
            EndEditDroppingFilterRun();
        FDataViews->SetFilterActive(Value);
    }
    // For the data views: the filter state after they applied or removed it.
    void SetFilterActiveState(bool Value) { FFilterActive = Value; }
    void RemoveAllFilters()
    {
        EndEditDroppingFilterRun();
        FDataViews->RemoveAllFilters();
    }
    GRID_PUBLIC_INT virtual bool CollectFilterValues(int ACol, bool StopAtFirst, bool IncludeHidden);
    bool CollectFilterValues(TRealCol ACol, bool StopAtFirst, bool IncludeHidden)
    {
        bool Result;
        GRID_CALLS_PUBLIC_INT(Result = CollectFilterValues(ACol.Value, StopAtFirst, IncludeHidden));
        return Result;
    }
    TStringList* GetFilterList() const { return FFilterList.get(); }
    void SaveToStream(TStream& Stream) { FDataViews->SaveToStream(Stream); }
    void LoadFromStream(TStream& Stream) { FDataViews->LoadFromStream(Stream); }
    void SaveColSizes() { FDataViews->SaveColSizes(); }
    void LoadColSizes() { FDataViews->LoadColSizes(); }
    int GetGroupColumn() const { return FGroupColumn; }
    // Grouping (grid/views GridGrouping.cpp through the data views): -1
    // ungroups, a column above 0 groups by it, 0 does nothing.
    void SetGroupColumn(int Value);
    GRID_PUBLIC_INT virtual void Group(int Colindex);
    void Group(TRealCol Colindex)
    {
        GRID_CALLS_PUBLIC_INT(Group(Colindex.Value));
    }
    virtual void UnGroup();
    GRID_PUBLIC_INT virtual void SubGroup(int Colindex);
    GRID_PUBLIC_INT virtual void SubUnGroup(int Colindex);
    // Method 1 sum, 2 average, 3 minimum, 4 maximum, 5 count, 6 custom
    // (OnGroupCalc), 7 distinct, 8 standard deviation.
    GRID_PUBLIC_INT void GroupCalc(int Colindex, int Method) { GroupCalc(StoredColOf(Colindex), Method); }
    void GroupCalc(TRealCol Colindex, int Method);
    GRID_PUBLIC_INT void GroupSum(int Colindex);
    GRID_PUBLIC_INT void GroupAvg(int Colindex);
    GRID_PUBLIC_INT void GroupMin(int Colindex);
    GRID_PUBLIC_INT void GroupMax(int Colindex);
    GRID_PUBLIC_INT void GroupCount(int Colindex);
    GRID_PUBLIC_INT void GroupCustomCalc(int Colindex) { GroupCalc(StoredColOf(Colindex), 6); }
    GRID_PUBLIC_INT void GroupDistinct(int Colindex) { GroupCalc(StoredColOf(Colindex), 7); }
    GRID_PUBLIC_INT void GroupStdDev(int Colindex) { GroupCalc(StoredColOf(Colindex), 8); }
    void MergeGroupRows() { FDataViews->MergeGroupRows(); }
    void SplitGroupRows() { FDataViews->SplitGroupRows(); }

    // ---- sorting, filtering and row nodes (grid/views: GridSort.cpp,
    // GridFiltering.cpp, GridNodes.cpp); the state lives in the views object ----
    // Sets the sort column and direction and sorts.
    GRID_PUBLIC_INT void Sort(int Column, TSortDirection Direction);
    GRID_PUBLIC_INT void SortByColumn(int Col);
    // Sorts display rows Left .. Right without focus, footer or scroll handling.
    GRID_PUBLIC_INT void QuickSort(int Col, int Left, int Right);
    void QuickSortIndexed(int Left, int Right);
    // Swaps the two rows when they are out of order; True when it did.
    GRID_PUBLIC_INT bool SortLine(int Col, int ARow1, int ARow2);
    GRID_PUBLIC_INT TColumnType ColumnType(int Col);
    // -1, 0 or +1: how the two rows' cells of ACol order ascending.
    GRID_PUBLIC_INT int CompareCells(int ACol, int ARow1, int ARow2, TSortDirection Direction);
    GRID_PUBLIC_INT virtual bool RowMatchesFilter(int ARow);
    bool RowMatchesFilter(TDisplayRow ARow)
    {
        bool Result;
        GRID_CALLS_PUBLIC_INT(Result = RowMatchesFilter(ARow.Value));
        return Result;
    }
    GRID_PUBLIC_INT bool FilterRow(int ARow);
    void ApplyFilter();
    bool RemoveLastFilter();
    GRID_PUBLIC_INT void NarrowDown(const String& ACondition, TNarrowDownOptions AOptions, int AColumn);
    GRID_PUBLIC_INT void NarrowDown(const String& ACondition, bool DoRemoveAccented, int AColumn);
    GRID_PUBLIC_INT void NarrowDown(const String& ACondition, int AColumn);
    void SaveFilter(const String& FileName);
    void LoadFilter(const String& FileName);
    bool GetNarrowDownFromStart() const;
    void SetNarrowDownFromStart(bool Value);
    // Real rows for AddNode, RemoveNode, Expand/Contract/ToggleNode,
    // InsertChildRow, RemoveChildRow and InsertNormalRow; display rows else.
    GRID_PUBLIC_INT void AddNode(int ARow, int Span) { AddNode(StoredRowOf(ARow), Span); }
    void AddNode(TRealRow ARow, int Span);
    GRID_PUBLIC_INT void RemoveNode(int ARow) { RemoveNode(StoredRowOf(ARow)); }
    void RemoveNode(TRealRow ARow);
    GRID_PUBLIC_INT void ExpandNode(int ARow) { ExpandNode(StoredRowOf(ARow)); }
    void ExpandNode(TRealRow ARow);
    GRID_PUBLIC_INT void ContractNode(int ARow) { ContractNode(StoredRowOf(ARow)); }
    void ContractNode(TRealRow ARow);
    GRID_PUBLIC_INT void ToggleNode(int ARow) { ToggleNode(StoredRowOf(ARow)); }
    void ToggleNode(TRealRow ARow);
    void RemoveAllNodes();
    GRID_PUBLIC_INT bool GetNodeState(int ARow) { return GetNodeState(ShownRowOf(ARow)); }
    bool GetNodeState(TDisplayRow ARow);
    GRID_PUBLIC_INT void SetNodeState(int ARow, bool Value) { SetNodeState(ShownRowOf(ARow), Value); }
    void SetNodeState(TDisplayRow ARow, bool Value);
    GRID_PUBLIC_INT int GetNodeLevel(int ARow) { return GetNodeLevel(ShownRowOf(ARow)); }
    int GetNodeLevel(TDisplayRow ARow);
    GRID_PUBLIC_INT int GetNodeSpan(int ARow) { return GetNodeSpan(ShownRowOf(ARow)); }
    int GetNodeSpan(TDisplayRow ARow);
    GRID_PUBLIC_INT void SetNodeSpan(int ARow, int Span) { SetNodeSpan(ShownRowOf(ARow), Span); }
    void SetNodeSpan(TDisplayRow ARow, int Span);
    GRID_PUBLIC_INT void UpdateNodeSpan(int ARow, int Delta) { UpdateNodeSpan(ShownRowOf(ARow), Delta); }
    void UpdateNodeSpan(TDisplayRow ARow, int Delta);
    GRID_PUBLIC_INT int GetSubNodeCount(int ARow) { return GetSubNodeCount(ShownRowOf(ARow)); }
    int GetSubNodeCount(TDisplayRow ARow);
    GRID_PUBLIC_INT void UpdateSubNodeCount(int ARow, int Delta) { UpdateSubNodeCount(ShownRowOf(ARow), Delta); }
    void UpdateSubNodeCount(TDisplayRow ARow, int Delta);
    GRID_PUBLIC_INT int GetNodeSpanType(int ARow) { return GetNodeSpanType(ShownRowOf(ARow)); }
    int GetNodeSpanType(TDisplayRow ARow);
    // The display row of the nearest enclosing node; -1 when none.
    GRID_PUBLIC_INT int GetParentRow(int ARow) { return GetParentRow(ShownRowOf(ARow)); }
    int GetParentRow(TDisplayRow ARow);
    GRID_PUBLIC_INT void InsertChildRow(int ARow, int InsertAt) { InsertChildRow(StoredRowOf(ARow), InsertAt); }
    void InsertChildRow(TRealRow ARow, int InsertAt);
    GRID_PUBLIC_INT void RemoveChildRow(int ARow) { RemoveChildRow(StoredRowOf(ARow)); }
    void RemoveChildRow(TRealRow ARow);
    GRID_PUBLIC_INT void InsertNormalRow(int ARow) { InsertNormalRow(StoredRowOf(ARow)); }
    void InsertNormalRow(TRealRow ARow);
    GRID_PUBLIC_INT void RemoveNormalRow(int ARow) { RemoveNormalRow(ShownRowOf(ARow)); }
    void RemoveNormalRow(TDisplayRow ARow);
    GRID_PUBLIC_INT bool IsNodeClickHit(int ARow, int X) { return IsNodeClickHit(ShownRowOf(ARow), X); }
    bool IsNodeClickHit(TDisplayRow ARow, int X);
    // The image index a sort by images compares; -1 for a cell without one.
    GRID_PUBLIC_INT virtual int CellImageIndex(int ACol, int ARow)
    {
        return GetCellImageIdx(StoredColOf(ACol), ShownRowOf(ARow));
    }
    int CellImageIndex(TRealCol ACol, TDisplayRow ARow)
    {
        int Index;
        GRID_CALLS_PUBLIC_INT(Index = CellImageIndex(ACol.Value, ARow.Value));
        return Index;
    }

    // ---- find and replace (grid/views/GridFind.cpp) ----
    // Cells are display columns and rows, except that fnIncludeHiddenColumns
    // counts columns and fnIncludeHiddenRows rows as real indexes. (-1, -1)
    // when nothing is found.
    TPoint Find(TPoint StartCell, const String& s, TFindParams FindParams);
    TPoint FindWide(TPoint StartCell, const String& s, TFindParams FindParams);
    TPoint FindFirst(const String& s, TFindParams FindParams);
    // From SearchCell with the last search's text and parameters.
    TPoint FindNext();
    // The first match; NumResults counts every match, each cell once.
    TPoint FindAll(const String& s, TFindParams FindParams, int& NumResults);
    // Replaces OrigStr in the raw text of every matching cell (case as
    // fnMatchCase says); the number of cells changed. An empty OrigStr
    // changes nothing.
    int Replace(const String& OrigStr, const String& NewStr, TFindParams FindParams);
    // The first row whose columns all pass their conditions; -1 when none.
    // Raises Exception when the arrays differ in length.
    int FindMulti(const std::vector<String>& Conditions, const std::vector<int>& Columns,
        const std::vector<TSearchType>& Searchtypes, const std::vector<bool>& CaseSensitive, bool IgnoreHTML,
        bool AutoGoto);
    int FindMultiNext();
    // A filter condition for one FindMulti column, the value quoted as
    // typed filter values are.
    static String BuildMatchCondition(TSearchType Kind, const String& Value);
    // The type-ahead search: the first normal row whose sort-column text
    // starts with s (upper-cased by the caller); -1 when none.
    int Search(const String& s) { return FDataViews->Search(s); }
    TPoint GetSearchCell() const { return FSearchCell; }
    void SetSearchCell(TPoint Value) { FSearchCell = Value; }
    int GetFindCol() const { return FFindCol; }
    void SetFindCol(int Value) { FFindCol = Value; }
    int GetFindRow() const { return FFindRow; }
    void SetFindRow(int Value) { FFindRow = Value; }
    bool GetFindBusy() const { return FFindBusy; }
    TFindParams GetFindParams() const { return FFindParams; }
    const String& GetSearchCache() const { return FSearchCache; }
    const String& GetSearchCacheWide() const { return FSearchCacheWide; }
    // The type-ahead text (the same field as SearchInc).
    const String& GetIncrSearchText() const { return FSearchInc; }
    void SetIncrSearchText(const String& Value) { FSearchInc = Value; }
    // The filter lists (grid/views/GridFilterValues.cpp). The texts a
    // checked and an unchecked data check box of the column stand for.
    virtual String CheckTrueValue(int /*ACol*/) { return GetCheckTrue(); }
    virtual String CheckFalseValue(int /*ACol*/) { return GetCheckFalse(); }
    TGetColumnFilterEvent OnGetColumnFilter;
    TFilterSelectEvent OnFilterSelect;
    TFilterCheckEvent OnFilterCheck;
    TFilterCheckClickEvent OnFilterCheckClick;
    TFilterCheckClickEvent OnFilterCheckMouseDown;

private:
    TPoint FindCell(TPoint StartCell, const String& s, const String& ws, TFindParams FindParams, bool Wide);
    bool MatchCell(int ACol, int ARow, bool Wide);
    // A column as the search counts it, as a stored and as a shown column.
    int StoredFindCol(int ACol) const;
    int ShownFindCol(int ACol) const;
    bool RowMatchesMulti(int ARow);
    // Focus and scrolling after a search that moves to its match.
    void GotoFoundCell(TPoint Cell);
    void ScrollAfterFind();
    TPoint FSearchCell { -1, -1 };
    int FFindCol { 0 };
    int FFindRow { 0 };
    bool FFindBusy { false };
    TFindParams FFindParams;
    String FSearchCache;
    String FSearchCacheWide;
    std::vector<String> FConditions;
    std::vector<int> FColumns;
    std::vector<bool> FCase;
    bool FIgnoreHTMLMulti { false };

public:

    // ---- [settings] what the filter and sort settings ask of the grid (IGridHost) ----
    // 1 while FixedRowAlways keeps a fixed row the platform cannot hold.
    int GetFixedRows() const override;
    int GetRowCount() const override { return TBaseGrid::GetRowCount(); }
    GRID_PUBLIC_INT int GetMergeSpanY(int ACol, int ARow) const
    {
        return GetMergeSpanY(StoredColOf(ACol), ShownRowOf(ARow));
    }
    int GetMergeSpanY(TRealCol ACol, TDisplayRow ARow) const override { return CellSpan(ACol, ARow).Y; }
    bool IsDestroying() const override { return TBaseGrid::IsDestroying(); }
    // Repaint services (DedOzovedUradSelection.cpp).
    GRID_PUBLIC_INT void RepaintCell(int ACol, int ARow) { RepaintCell(ShownColOf(ACol), ShownRowOf(ARow)); }
    void RepaintCell(TDisplayCol ACol, TDisplayRow ARow) override;
    GRID_PUBLIC_INT void RepaintRow(int ARow) { RepaintRow(ShownRowOf(ARow)); }
    void RepaintRow(TDisplayRow ARow) override;
    TSortIndexList& GetSortIndexes() override { return *FSortIndexes; }

    // ---- [store] dimensions and fixed regions (DedOzovedUradDimensions.cpp) ----
    // ColCount, Col and FixedCols count display columns; hidden columns are
    // stored beyond ColCount, and the per-column arrays grow with both.
    virtual void SetColCount(int Value);
    // Fires OnRowCountChange before anything changes (not while the grid is
    // being destroyed); a visible floating footer's row stays the last row.
    virtual void SetRowCount(int Value);
    // With FixedColAlways / FixedRowAlways the fixed lines outlive a grid
    // without normal lines: the platform holds one line fewer for a while,
    // the fixed count reads as asked, and the count asked for comes back as
    // soon as the grid has lines for it.
    virtual void SetFixedCols(int Value);
    virtual void SetFixedRows(int Value);
    int GetFixedCols() const;
    virtual void SetDefaultRowHeight(int Value);
    // The platform's focus move; remembers the selection and moves a
    // synchronised grid's column along.
    void SetCol(int Value) override;
    int GetFixedRightCols() const { return FFixedRightCols; }
    void SetFixedRightCols(int Value);
    int GetFixedFooters() const { return FFixedFooters; }
    void SetFixedFooters(int Value);
    bool GetFixedRowAlways() const { return FFixedRowAlways; }
    void SetFixedRowAlways(bool Value) { FFixedRowAlways = Value; }
    bool GetFixedColAlways() const { return FFixedColAlways; }
    void SetFixedColAlways(bool Value) { FFixedColAlways = Value; }
    int GetFixedRowHeight() const { return FFixedRowHeight; }
    void SetFixedRowHeight(int Value);
    int GetFixedColWidth() const { return GetColWidths(0); }
    void SetFixedColWidth(int Value);
    bool GetIntegralHeight() const { return FIntegralHeight; }
    void SetIntegralHeight(bool Value);
    bool GetSizeWithForm() const { return FSizeWithForm; }
    void SetSizeWithForm(bool Value);
    // Sizes the columns to their content (not the control's own autosize).
    bool GetAutoSize() const { return FAutoSize; }
    void SetAutoSize(bool Value) override;
    bool GetWordWrap() const { return FGridWordWrap; }
    void SetWordWrap(bool Value);
    TCursor GetCursor() const { return TBaseGrid::GetCursor(); }
    void SetCursor(TCursor Value);
    int GetAllColCount() const { return GetColCount() + FNumHidden; }
    int GetAllRowCount() const { return GetRowCount() + NumHiddenRows(); }
    int GetLastCol() const { return GetColCount() - 1; }
    int GetLastRow() const { return GetRowCount() - 1; }
    // Rows in view: less the suppressed normal rows under ftSuppress.
    int GetFilteredRows() const;
    // Width of the fixed columns at both sides.
    int FixedColumnsWidth() const;
    int GetMaxRowCount() const { return FMaxRowCount; }
    int GetMaxColCount() const { return FMaxColCount; }
    // ScrollBarAlways: keeps the named window scroll bars shown (disabled)
    // while everything fits; with saNone and Hide, hides a bar with nothing
    // to scroll.
    virtual void ApplyScrollBarAlways(bool Hide);
    // Grows every column and row by x pixels (times the DPI scale) and the
    // cell fonts by x points, within a zoom of -20..20.
    virtual void Zoom(int x);
    void ZoomReset() { Zoom(-GetZoomFactor()); }
    // A line of Size pixels zoomed by x at the given DPI scale: it grows by
    // the scaled amount unless it is hidden (0) or would vanish.
    static int ZoomLineSize(int Size, int x, double Scale);
    // The point size a cell font of Size points is drawn and measured with
    // at the current zoom; never below 1.
    int ZoomedFontSize(int Size) const { return std::max(1, Size + GetZoomFactor()); }
    void ApplyZoom(TFont* AFont) const;
    // The platform's sizing test, then OnColumnSize / OnRowSize may refuse.
    void CalcSizingState(int X, int Y, TGridState& State, int& Index, int& SizingPos, int& SizingOfs) override;
    TBorderStyle GetBorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle Value);

    // ---- [store] display and real indexes (DedOzovedUradIndexMap.cpp) ----
    // Hidden rows leave the platform grid for the store GetGridItems() (one
    // TGridItem per row, keyed by Idx); hidden columns stay stored at their
    // real index and are only flagged. Each row mapping costs O(log h) for
    // h hidden rows: a sorted lookup of the store is kept until the store
    // changes. Negative indexes map to themselves.
    TRealRow DisplayToRealRow(TDisplayRow ARow);
    TDisplayRow RealToDisplayRow(TRealRow ARow);
    TRealCol DisplayToRealCol(TDisplayCol ACol) const;
    TDisplayCol RealToDisplayCol(TRealCol ACol) const;
    TRealRow RealRowIndex(TDisplayRow ARow) override { return DisplayToRealRow(ARow); }
    TDisplayRow DisplRowIndex(TRealRow ARow) override { return RealToDisplayRow(ARow); }
    TRealCol RealColIndex(TDisplayCol ACol) override { return DisplayToRealCol(ACol); }
    TDisplayCol DisplColIndex(TRealCol ACol) override { return RealToDisplayCol(ACol); }
    // Real row indexes.
    GRID_PUBLIC_INT bool IsHiddenRow(int RowIndex) { return IsHiddenRow(StoredRowOf(RowIndex)); }
    bool IsHiddenRow(TRealRow RowIndex);
    // For a run of questions with the store unchanged: the first call fills
    // ListHidden (owned by the caller) with the sorted Idx values.
    GRID_PUBLIC_INT bool IsHiddenRow(int RowIndex, std::unique_ptr<TIntList>& ListHidden) const;
    // The stored row of real row RowIndex; nullptr when it is in view.
    GRID_PUBLIC_INT TGridItem* HiddenRowItem(int RowIndex) { return HiddenRowItem(StoredRowOf(RowIndex)); }
    TGridItem* HiddenRowItem(TRealRow RowIndex);
    int NumHiddenRows() const { return FGridItems->Count(); }
    int TotalRowCount() const { return GetRowCount() + NumHiddenRows(); }
    int NumHiddenColumns() const { return FNumHidden; }
    int TotalColCount() const override { return GetAllColCount(); }
    // Real columns; indexes outside the columns are visible and not hidden.
    GRID_PUBLIC_INT bool IsHiddenColumn(int ColIndex) const { return IsHiddenColumn(StoredColOf(ColIndex)); }
    bool IsHiddenColumn(TRealCol ColIndex) const;
    // By stored column; the grid's own code passes the typed column.
    GRID_PUBLIC_INT bool ColVisibleFlag(int Pos) const { return ColVisibleFlag(StoredColOf(Pos)); }
    // A program's write hides or shows the column, as HideColumn and
    // UnHideColumn do, so that the flags, the shown columns and the count of
    // hidden ones keep agreeing; the hiding code itself writes the bare flag
    // through the typed form.
    GRID_PUBLIC_INT void SetColVisibleFlag(int Pos, bool Value)
    {
        const TRealCol c = StoredColOf(Pos);
        if (c.Value < 0 || c.Value >= GetAllColCount() || ColVisibleFlag(c) == Value)
            return;
        if (Value)
            UnHideColumn(c);
        else
            HideColumn(c);
    }
    bool ColVisibleFlag(TRealCol Pos) const;
    void SetColVisibleFlag(TRealCol Pos, bool Value);
    // IgnoreColumns lists stored columns.
    GRID_PUBLIC_INT bool IsIgnoredColumn(int ACol) const { return IsIgnoredColumn(StoredColOf(ACol)); }
    bool IsIgnoredColumn(TRealCol ACol) const { return FIgnoreColumns->HasValue(ACol.Value); }
    TIntList* GetIgnoreColumns() const { return FIgnoreColumns.get(); }
    // Display indexes. A row counts as suppressed by its height alone, a
    // column only while it remembers a width.
    GRID_PUBLIC_INT bool IsSuppressedRow(int RowIndex) const { return IsSuppressedRow(ShownRowOf(RowIndex)); }
    bool IsSuppressedRow(TDisplayRow RowIndex) const { return GetRowHeights(RowIndex.Value) == 0; }
    // A row a filter or a contracted node suppresses stays at height 0 while
    // it is out: a height set then is the one it comes back at. Any other
    // row takes the height at once.
    void SetRowHeights(int ARow, int Value);
    bool SuppressedByView(TDisplayRow Row);
    // Every row SuppressedByView holds, in one walk down the rows (asked
    // row by row, each walks up to its node).
    std::vector<int> RowsSuppressedByView();
    GRID_PUBLIC_INT bool IsSuppressedColumn(int ColIndex) const;
    int NumSuppressedRows() const;
    TIntList* GetSuppressColSizes() const { return FSuppressColSizes.get(); }
    // By stored row: a remembered height stays with its row.
    const TIndexedList<TRealRow, int>& GetSuppressRowSizes() const { return FSuppressRowSizes; }
    int GetRealCol() const { return DisplayToRealCol(ShownColOf(GetCol())).Value; }
    int GetRealRow() { return DisplayToRealRow(ShownRowOf(GetRow())).Value; }
    // The focus cell's merge base, in the store.
    TStoredCell FocusBaseCell() { return BaseCell(DisplayToRealCol(ShownColOf(GetCol())), ShownRowOf(GetRow())); }
    // Whether a cell in view is its merged area's own base (a base whose
    // line is out of view has its area's first cell in view stand for it).
    bool IsStoredBase(TStoredCell Cell);
    // The editor's text into the base a cell in view stands for.
    void StoreAreaEditText(TStoredCell Base, const String& Value);
    // The display cell under a point in screen coordinates.
    void ScreenToCell(TPoint pt, int& ACol, int& ARow);
    void BuildHiddenRowLookup();
    void FreeHiddenRowLookup() { FHiddenRowLookup.reset(); }
    // What the writers export: with SaveFixedCells (or SaveFixedRows /
    // SaveFixedCols) the fixed lines too.
    int GetSaveStartCol() const;
    int GetSaveStartRow() const;
    int GetSaveEndCol() const;
    int GetSaveEndRow() const;
    int GetSaveColCount() const;
    int GetSaveRowCount() const;

    // ---- [store] cell views and per-cell attributes (DedOzovedUradCells.cpp) ----
    // Columns are stored (real) columns and rows display rows, except where
    // said: the All... views take real rows, so they reach hidden rows too.
    GRID_PUBLIC_INT String GetCellsEx(int c, int r) { return GetCellsEx(StoredColOf(c), StoredRowOf(r)); }
    GRID_PUBLIC_INT void SetCellsEx(int c, int r, const String& Value)
    {
        SetCellsEx(StoredColOf(c), StoredRowOf(r), Value);
    }
    String GetCellsEx(TRealCol c, TRealRow r);
    void SetCellsEx(TRealCol c, TRealRow r, const String& Value);
    GRID_PUBLIC_INT String CellByRealRow(int c, int r) { return GetCellsEx(StoredColOf(c), StoredRowOf(r)); }
    String CellByRealRow(TRealCol c, TRealRow r) { return GetCellsEx(c, r); }
    // As AllCells, raw: no display hook.
    GRID_PUBLIC_INT String GetGridCellsEx(int c, int r) { return GetGridCellsEx(StoredColOf(c), StoredRowOf(r)); }
    GRID_PUBLIC_INT void SetGridCellsEx(int c, int r, const String& Value)
    {
        SetGridCellsEx(StoredColOf(c), StoredRowOf(r), Value);
    }
    String GetGridCellsEx(TRealCol c, TRealRow r);
    void SetGridCellsEx(TRealCol c, TRealRow r, const String& Value);
    // Wide views: a wide-encoded text reads decoded; the store is UTF-16,
    // so a text is written as it is.
    GRID_PUBLIC_INT String GetWideCellsEx(int c, int r) { return GetWideCellsEx(StoredColOf(c), StoredRowOf(r)); }
    GRID_PUBLIC_INT void SetWideCellsEx(int c, int r, const String& Value)
    {
        SetCellsEx(StoredColOf(c), StoredRowOf(r), Value);
    }
    String GetWideCellsEx(TRealCol c, TRealRow r);
    GRID_PUBLIC_INT String GetWideCells(int c, int r) { return GetWideCells(StoredColOf(c), ShownRowOf(r)); }
    GRID_PUBLIC_INT void SetWideCells(int c, int r, const String& Value)
    {
        SetCellEx(StoredColOf(c), ShownRowOf(r), Value);
    }
    String GetWideCells(TRealCol c, TDisplayRow r);
    // By display column.
    GRID_PUBLIC_INT String GetRealCell(int c, int r) { return GetCellEx(RealColIndex(ShownColOf(c)), ShownRowOf(r)); }
    GRID_PUBLIC_INT void SetRealCell(int c, int r, const String& Value)
    {
        SetCellEx(RealColIndex(ShownColOf(c)), ShownRowOf(r), Value);
    }
    // By the column's position before columns were moved. The grouped
    // column is out of the grid while grouped: it reads empty and takes no
    // write.
    GRID_PUBLIC_INT String GetOriginalCells(int c, int r);
    GRID_PUBLIC_INT void SetOriginalCells(int c, int r, const String& Value);
    // By the row's position before sorting.
    GRID_PUBLIC_INT String GetUnSortedCell(int c, int r)
    {
        return GetCellEx(StoredColOf(c), ShownRowOf(UnSortedCellRow(c, r)));
    }
    GRID_PUBLIC_INT void SetUnSortedCell(int c, int r, const String& Value)
    {
        SetCellEx(StoredColOf(c), ShownRowOf(UnSortedCellRow(c, r)), Value);
    }
    GRID_PUBLIC_INT int SortedRowIndex(int ARow) const;
    GRID_PUBLIC_INT int UnSortedRowIndex(int ARow) const;
    // Where stored column ACol stands now (ACol before any move).
    GRID_PUBLIC_INT int ColumnPosition(int ACol) const { return ColumnPosition(StoredColOf(ACol)); }
    int ColumnPosition(TRealCol ACol) const;
    TIntList* GetSortRowXRef() const { return FSortRowXRef.get(); }
    // The user object by real row; a hidden row keeps it in the properties
    // among its saved cells.
    GRID_PUBLIC_INT TObject* GetObjectsEx(int c, int r) { return GetObjectsEx(StoredColOf(c), StoredRowOf(r)); }
    GRID_PUBLIC_INT void SetObjectsEx(int c, int r, TObject* Value)
    {
        SetObjectsEx(StoredColOf(c), StoredRowOf(r), Value);
    }
    TObject* GetObjectsEx(TRealCol c, TRealRow r);
    void SetObjectsEx(TRealCol c, TRealRow r, TObject* Value);
    // A hidden column's remembered width, else its display column's.
    GRID_PUBLIC_INT int GetAllColWidths(int c) const { return GetAllColWidths(StoredColOf(c)); }
    GRID_PUBLIC_INT void SetAllColWidths(int c, int Value) { SetAllColWidths(StoredColOf(c), Value); }
    int GetAllColWidths(TRealCol c) const;
    void SetAllColWidths(TRealCol c, int Value);

    // Per-cell attributes. Reading a cell without properties answers the
    // default and makes none; writing makes them and repaints the cell
    // unless an update is open.
    GRID_PUBLIC_INT TColor GetColors(int c, int r) const { return GetColors(StoredColOf(c), ShownRowOf(r)); }
    TColor GetColors(TRealCol c, TDisplayRow r) const;
    GRID_PUBLIC_INT void SetColors(int c, int r, TColor Value) { SetColors(StoredColOf(c), ShownRowOf(r), Value); }
    void SetColors(TRealCol c, TDisplayRow r, TColor Value);
    GRID_PUBLIC_INT TColor GetColorsTo(int c, int r) const { return GetColorsTo(StoredColOf(c), ShownRowOf(r)); }
    TColor GetColorsTo(TRealCol c, TDisplayRow r) const;
    GRID_PUBLIC_INT void SetColorsTo(int c, int r, TColor Value) { SetColorsTo(StoredColOf(c), ShownRowOf(r), Value); }
    void SetColorsTo(TRealCol c, TDisplayRow r, TColor Value);
    GRID_PUBLIC_INT TCellGradientDirection GetGradients(int c, int r) const
    {
        return GetGradients(StoredColOf(c), ShownRowOf(r));
    }
    TCellGradientDirection GetGradients(TRealCol c, TDisplayRow r) const;
    GRID_PUBLIC_INT void SetGradients(int c, int r, TCellGradientDirection Value)
    {
        SetGradients(StoredColOf(c), ShownRowOf(r), Value);
    }
    void SetGradients(TRealCol c, TDisplayRow r, TCellGradientDirection Value);
    GRID_PUBLIC_INT TColor GetFontColors(int c, int r) const { return GetFontColors(StoredColOf(c), ShownRowOf(r)); }
    TColor GetFontColors(TRealCol c, TDisplayRow r) const;
    GRID_PUBLIC_INT void SetFontColors(int c, int r, TColor Value)
    {
        SetFontColors(StoredColOf(c), ShownRowOf(r), Value);
    }
    void SetFontColors(TRealCol c, TDisplayRow r, TColor Value);
    GRID_PUBLIC_INT TFontStyles GetFontStyles(int c, int r) const
    {
        return GetFontStyles(StoredColOf(c), ShownRowOf(r));
    }
    TFontStyles GetFontStyles(TRealCol c, TDisplayRow r) const;
    GRID_PUBLIC_INT void SetFontStyles(int c, int r, TFontStyles Value)
    {
        SetFontStyles(StoredColOf(c), ShownRowOf(r), Value);
    }
    void SetFontStyles(TRealCol c, TDisplayRow r, TFontStyles Value);
    // Points, from and to the stored pixel height at the canvas' density.
    GRID_PUBLIC_INT int GetFontSizes(int c, int r) { return GetFontSizes(StoredColOf(c), ShownRowOf(r)); }
    int GetFontSizes(TRealCol c, TDisplayRow r);
    GRID_PUBLIC_INT void SetFontSizes(int c, int r, int Value) { SetFontSizes(StoredColOf(c), ShownRowOf(r), Value); }
    void SetFontSizes(TRealCol c, TDisplayRow r, int Value);
    GRID_PUBLIC_INT String GetFontNames(int c, int r) const { return GetFontNames(StoredColOf(c), ShownRowOf(r)); }
    String GetFontNames(TRealCol c, TDisplayRow r) const;
    GRID_PUBLIC_INT void SetFontNames(int c, int r, const String& Value)
    {
        SetFontNames(StoredColOf(c), ShownRowOf(r), Value);
    }
    void SetFontNames(TRealCol c, TDisplayRow r, const String& Value);
    // One scratch font shared by every read (the next read changes it); the
    // grid's Font for a cell without properties.
    GRID_PUBLIC_INT TFont* GetFonts(int c, int r) { return GetFonts(StoredColOf(c), ShownRowOf(r)); }
    TFont* GetFonts(TRealCol c, TDisplayRow r);
    GRID_PUBLIC_INT void SetFonts(int c, int r, TFont* Value) { SetFonts(StoredColOf(c), ShownRowOf(r), Value); }
    void SetFonts(TRealCol c, TDisplayRow r, TFont* Value);
    GRID_PUBLIC_INT TAlignment GetAlignments(int c, int r) const
    {
        return GetAlignments(StoredColOf(c), ShownRowOf(r));
    }
    TAlignment GetAlignments(TRealCol c, TDisplayRow r) const;
    GRID_PUBLIC_INT void SetAlignments(int c, int r, TAlignment Value)
    {
        SetAlignments(StoredColOf(c), ShownRowOf(r), Value);
    }
    void SetAlignments(TRealCol c, TDisplayRow r, TAlignment Value);
    // Reading makes the properties.
    GRID_PUBLIC_INT bool GetWordWraps(int c, int r) { return GetWordWraps(StoredColOf(c), ShownRowOf(r)); }
    bool GetWordWraps(TRealCol c, TDisplayRow r);
    GRID_PUBLIC_INT void SetWordWraps(int c, int r, bool Value) { SetWordWraps(StoredColOf(c), ShownRowOf(r), Value); }
    void SetWordWraps(TRealCol c, TDisplayRow r, bool Value);
    GRID_PUBLIC_INT bool GetReadOnly(int c, int r) const { return GetReadOnly(StoredColOf(c), ShownRowOf(r)); }
    bool GetReadOnly(TRealCol c, TDisplayRow r) const;
    GRID_PUBLIC_INT void SetReadOnly(int c, int r, bool Value) { SetReadOnly(StoredColOf(c), ShownRowOf(r), Value); }
    void SetReadOnly(TRealCol c, TDisplayRow r, bool Value);
    // A control placed over the cell (parented to the grid, never owned).
    GRID_PUBLIC_INT TControl* GetCellControls(int c, int r) const
    {
        return GetCellControls(StoredColOf(c), ShownRowOf(r));
    }
    GRID_PUBLIC_INT void SetCellControls(int c, int r, TControl* Value)
    {
        SetCellControls(StoredColOf(c), ShownRowOf(r), Value);
    }
    TControl* GetCellControls(TRealCol c, TDisplayRow r) const;
    void SetCellControls(TRealCol c, TDisplayRow r, TControl* Value);
    int GetNumCellControls() const { return FNumCellControls; }
    // Every cell of the row from FixedCols on. clNone resets that colour;
    // a cell whose properties then hold nothing else loses them.
    GRID_PUBLIC_INT void SetRowColor(int r, TColor Value) { SetRowColor(ShownRowOf(r), Value); }
    void SetRowColor(TDisplayRow r, TColor Value);
    GRID_PUBLIC_INT void SetRowColorTo(int r, TColor Value) { SetRowColorTo(ShownRowOf(r), Value); }
    void SetRowColorTo(TDisplayRow r, TColor Value);
    GRID_PUBLIC_INT void SetRowFontColor(int r, TColor Value) { SetRowFontColor(ShownRowOf(r), Value); }
    void SetRowFontColor(TDisplayRow r, TColor Value);
    // Every cell of a rectangle (nothing when Right < Left).
    void SetCellColor(const TGridRect& GridRect, TColor AColor);
    void SetCellTextColor(const TGridRect& GridRect, TColor AColor);
    void SetCellFontName(const TGridRect& GridRect, const String& AName);
    void SetCellFontSize(const TGridRect& GridRect, int ASize);
    void SetAlignment(const TGridRect& GridRect, TAlignment AAlignment);
    void SetFontStyle(const TGridRect& GridRect, TFontStyle AStyle, bool DoSet);
    virtual void ClearRect(const TGridRect& ARect)
    {
        GRID_CALLS_PUBLIC_INT(ClearRect(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom));
    }
    // True when every cell of the rectangle has it (and for no cell).
    bool IsAlignment(const TGridRect& GridRect, TAlignment AAlignment) const;
    bool IsFontStyle(const TGridRect& GridRect, TFontStyle AStyle) const;

    // ---- [store] what the grid asks about one cell (DedOzovedUradCellQueries.cpp) ----
    // Display column. Footer rows and fixed right columns are fixed; then
    // DoIsFixedCell, at the base cell of a merged area.
    GRID_PUBLIC_INT bool IsFixed(int ACol, int ARow) override;
    using TBaseGrid::IsFixed;
    // Each Do... gives the grid's answer and then asks its event.
    GRID_PUBLIC_INT virtual void DoIsFixedCell(int ACol, int ARow, bool& IsFixed);
    void DoIsFixedCell(TDisplayCol ACol, TDisplayRow ARow, bool& IsFixed)
    {
        GRID_CALLS_PUBLIC_INT(DoIsFixedCell(ACol.Value, ARow.Value, IsFixed));
    }
    // Stored column. Read-only cells and a grid that does not edit refuse
    // before OnCanEditCell; a cell beyond all columns is editable.
    GRID_PUBLIC_INT virtual void CanEditCell(int ACol, int ARow, bool& Allow);
    void CanEditCell(TRealCol ACol, TDisplayRow ARow, bool& Allow)
    {
        GRID_CALLS_PUBLIC_INT(CanEditCell(ACol.Value, ARow.Value, Allow));
    }
    GRID_PUBLIC_INT virtual void DoCanEditCell(int ACol, int ARow, bool& CanEdit);
    void DoCanEditCell(TRealCol ACol, TDisplayRow ARow, bool& CanEdit)
    {
        GRID_CALLS_PUBLIC_INT(DoCanEditCell(ACol.Value, ARow.Value, CanEdit));
    }
    GRID_PUBLIC_INT virtual void DoGetEditorType(int ACol, int ARow, TEditorType& AEditor);
    void DoGetEditorType(TRealCol ACol, TDisplayRow ARow, TEditorType& AEditor)
    {
        GRID_CALLS_PUBLIC_INT(DoGetEditorType(ACol.Value, ARow.Value, AEditor));
    }
    GRID_PUBLIC_INT virtual void DoGetEditorTypeForSpin(int ACol, int ARow, TEditorType& AEditor);
    void DoGetEditorTypeForSpin(TRealCol ACol, TDisplayRow ARow, TEditorType& AEditor)
    {
        GRID_CALLS_PUBLIC_INT(DoGetEditorTypeForSpin(ACol.Value, ARow.Value, AEditor));
    }
    // Whether the cell shows its drop-down, edit or spin button without
    // being edited; AEditor edNone stands for the grid's DefaultEditor.
    GRID_PUBLIC_INT virtual bool HasCellComboBox(int ACol, int ARow, TEditorType AEditor);
    bool HasCellComboBox(TRealCol ACol, TDisplayRow ARow, TEditorType AEditor)
    {
        bool Result;
        GRID_CALLS_PUBLIC_INT(Result = HasCellComboBox(ACol.Value, ARow.Value, AEditor));
        return Result;
    }
    GRID_PUBLIC_INT virtual bool HasCellEditBtn(int ACol, int ARow, TEditorType AEditor);
    bool HasCellEditBtn(TRealCol ACol, TDisplayRow ARow, TEditorType AEditor)
    {
        bool Result;
        GRID_CALLS_PUBLIC_INT(Result = HasCellEditBtn(ACol.Value, ARow.Value, AEditor));
        return Result;
    }
    GRID_PUBLIC_INT virtual bool HasCellSpinEdit(int ACol, int ARow, TEditorType AEditor);
    bool HasCellSpinEdit(TRealCol ACol, TDisplayRow ARow, TEditorType AEditor)
    {
        bool Result;
        GRID_CALLS_PUBLIC_INT(Result = HasCellSpinEdit(ACol.Value, ARow.Value, AEditor));
        return Result;
    }
    GRID_PUBLIC_INT virtual bool HasCellFilterEdit(int ACol, int ARow);
    bool HasCellFilterEdit(TDisplayCol ACol, TDisplayRow ARow)
    {
        bool Result;
        GRID_CALLS_PUBLIC_INT(Result = HasCellFilterEdit(ACol.Value, ARow.Value));
        return Result;
    }
    GRID_PUBLIC_INT virtual void DoIsPasswordCell(int ACol, int ARow, bool& IsPassword);
    void DoIsPasswordCell(TRealCol ACol, TDisplayRow ARow, bool& IsPassword)
    {
        GRID_CALLS_PUBLIC_INT(DoIsPasswordCell(ACol.Value, ARow.Value, IsPassword));
    }
    // The look a cell has now, without the passing colours of the fixed
    // regions, bands, background and selection.
    GRID_PUBLIC_INT void GetCellDefaults(int ACol, int ARow, TFont* AFont, TBrush* ABrush, TColor& AColorTo,
        TColor& AMirrorColor, TColor& AMirrorColorTo, TAlignment& HA, TVAlignment& VA, bool& WW,
        TCellGradientDirection& GD) override;
    using TBaseGrid::GetCellDefaults;
    // The grid's font name and styles are none of new properties' own.
    void TakeCellFont(TCellProperties& p, const TFont& Font) override;
    TAlignment DefaultCellAlignment() override { return GetDefaultAlignment(); }
    // Rich text between a cell and a rich edit.
    GRID_PUBLIC_INT void CellToRich(int Col, int Row, TCustomRichEdit* Richeditor)
    {
        CellToRich(StoredColOf(Col), ShownRowOf(Row), Richeditor);
    }
    void CellToRich(TRealCol Col, TDisplayRow Row, TCustomRichEdit* Richeditor);
    String RichToString(TCustomRichEdit* Richeditor);
    // The text painters, measurers and exporters show: the display text.
    GRID_PUBLIC_INT virtual String GetFormattedCell(int ACol, int ARow);
    String GetFormattedCell(TRealCol ACol, TDisplayRow ARow)
    {
        String Text;
        GRID_CALLS_PUBLIC_INT(Text = GetFormattedCell(ACol.Value, ARow.Value));
        return Text;
    }

    // ---- [store] the text of a cell going into or out of a file (DedOzovedUradCellHooks.cpp) ----
    // Every reader stores a cell through DoLoadCell: OnLoadCell may change
    // the text, which then becomes the raw stored text (no change events).
    // The grid's own readers call the typed form, which calls the
    // overridable one. The row of a loaded cell holds other data from then
    // on: its undo entries end.
    GRID_PUBLIC_INT virtual void DoLoadCell(int ACol, int ARow, String Value);
    void DoLoadCell(TRealCol ACol, TDisplayRow ARow, String Value)
    {
        // An open edit ends before the load (the record typed in is the
        // file's from here on): its entry ends with the row.
        if (m_guardEdits)
            EndOpenEdit();
        if (HasUndoRowTags())
            EndUndoOfRow(RealRowIndex(ARow));
        GRID_CALLS_PUBLIC_INT(DoLoadCell(ACol.Value, ARow.Value, std::move(Value)));
    }
    // The text every writer takes for a stored cell: the display or the
    // raw text, empty for a cell covered by a merge unless SaveMergedCells,
    // mini-HTML stripped unless SaveWithHTML, rich text as one line
    // (SaveWithRTF) or as its plain text; OnSaveCell has the last word.
    GRID_PUBLIC_INT virtual String SaveCell(int ACol, int ARow);
    String SaveCell(TRealCol ACol, TDisplayRow ARow)
    {
        String Text;
        GRID_CALLS_PUBLIC_INT(Text = SaveCell(ACol.Value, ARow.Value));
        return Text;
    }

    // ---- CSV files (grid/views/io/GridCSV.cpp) ----
    // MaxRows <= 0 reads every record; IgnoreRows drops that many leading
    // lines (none when there are not more lines than that). Records go to
    // the rows from SaveStartRow (insert: after the last row) and the
    // columns from SaveStartCol; the row count is cut to the records read.
    // Without an encoding the bytes are decoded by their byte-order mark,
    // else as the system code page. A zero-length file loads nothing;
    // a stream or text without a line raises "File is empty".
    void LoadFromCSV(const String& FileName, int MaxRows = 0, int IgnoreRows = 0);
    void LoadFromCSV(const String& FileName, TEncoding* AEncoding, int MaxRows = 0, int IgnoreRows = 0);
    // From the stream's position on.
    void LoadFromCSVStream(TStream& AStream, int MaxRows = 0, int IgnoreRows = 0);
    // The stream is still decoded by its byte-order mark.
    void LoadFromCSVStream(TStream& AStream, TEncoding* AEncoding, int MaxRows = 0, int IgnoreRows = 0);
    void InsertFromCSV(const String& FileName, int MaxRows = 0, int IgnoreRows = 0);
    void InsertFromCSV(const String& FileName, TEncoding* AEncoding, int MaxRows = 0, int IgnoreRows = 0);
    // The save range, or ARect (display columns and rows, both ends
    // included). Unicode: UTF-8 with its byte-order mark, else US-ASCII.
    // The file is written beside the target and renamed over it.
    void SaveToCSV(const String& FileName, bool Unicode = false);
    void SaveToCSV(const String& FileName, const TGridRect& ARect, bool Unicode = false);
    void SaveToCSV(const String& FileName, TEncoding* AEncoding);
    void SaveToCSV(const String& FileName, const TGridRect& ARect, TEncoding* AEncoding);
    // The file's lines, then the save range; raises and leaves the file as
    // it was when its lines cannot be written in the target encoding.
    void AppendToCSV(const String& FileName, bool Unicode = false);
    void AppendToCSV(const String& FileName, TEncoding* AENcoding);

    // ---- Excel workbooks through "Excel.Application" (grid/views/io/GridExcel.cpp) ----
    // Writes the save range (hidden columns left out) as one block of texts:
    // into a new workbook from A1, or, when the server already has a
    // workbook open and CreateNewSheet is off, into its active sheet from
    // the active cell's row; the workbook is then saved as FileName.
    void SaveToXLS(const String& FileName, bool CreateNewSheet = false);
    // Into the sheet of that name of FileName (opened when it exists; the
    // sheet is added when missing), from A1.
    void SaveToXLSSheet(const String& FileName, const String& SheetName);
    // The used range of the active (or named) sheet into the grid, from
    // the first saved column and row.
    void LoadFromXLS(const String& FileName);
    void LoadFromXLSSheet(const String& FileName, const String& SheetName);
    // The names of the workbook's worksheets, in their order.
    std::unique_ptr<TStringList> GetXLSSheets(const String& FileName);

    // ---- XML and JSON (grid/views/io/GridXML.cpp) ----
    // The save range as one element per record and per field, FieldDescr
    // (may be nullptr) naming the fields, written in the encoding the
    // declaration names (XMLEncoding); "&" is written as "&amp;".
    void SaveToXML(const String& FileName, const String& ListDescr, const String& RecordDescr, TStrings* FieldDescr,
        bool ExportEmptyCells = false);
    // Reads an XML document through "Microsoft.XMLDOM" into the cells from
    // the first saved column; the grid is not cleared first.
    void LoadFromXML(const String& FileName, bool LevelToRow = false, bool LoadFieldDescr = false);
    // The save range as JSON (lines joined by CR LF, one at the end);
    // every string escaped as JSON requires.
    void SaveToJSON(const String& RecordDescr, TStrings* FieldDescr, String& JSON);
    void SaveToJSON(const String& FileName, const String& RecordDescr, TStrings* FieldDescr);
    String BuildJSON(const String& RecordDescr, TStrings* FieldDescr);

    // ---- fixed-width text (grid/views/io/GridFixed.cpp) ----
    // The length of the longest line among the export texts of a stored
    // column (every line with Multilinecells, else the first); 0 when empty.
    GRID_PUBLIC_INT int ColumnMaxLineLength(int ACol) { return ColumnMaxLineLength(StoredColOf(ACol)); }
    int ColumnMaxLineLength(TRealCol ACol);
    // A listing whose columns are as wide as their longest line, aligned
    // like the grid, one space apart; Unicode: in Encoding (UTF-8 with its
    // byte-order mark by default), else the system code page.
    void SaveToASCII(const String& FileName, bool Unicode = false);
    // The file's lines first.
    void AppendToASCII(const String& FileName, bool Unicode = false);
    // The save range with the given field widths, one record per line (a
    // line break inside a field becomes a space); missing widths (longest
    // line + 1) are appended to Positions.
    void SaveToFixed(const String& FileName, TIntList* Positions);
    // Fields between neighbouring 1-based positions; MaxRows -1 reads all.
    void LoadFromFixed(const String& FileName, TIntList* Positions, bool DoTrim = true, int MaxRows = -1);
    void WriteASCII(const String& FileName, bool Append, bool Unicode);

    // ---- grid text files and cell streams (grid/views/io/GridCellStream.cpp) ----
    // "cols,rows", a "cw i,width" line per column, then "col,row,text" per
    // non-empty cell; line breaks and control characters in a text are
    // escaped so every text comes back as it was. Unicode: UTF-8 with its
    // byte-order mark, else the system code page.
    void SaveToFile(const String& FileName, bool Unicode = false);
    // Counts that are not numbers, negative or beyond what a grid can hold
    // raise ERirEvozError "File contains no data or corrupt file <name>"
    // with the grid unchanged.
    void LoadFromFile(const String& FileName);
    // What SaveToStream and LoadFromStream do: the same lines as UTF-16 at
    // the stream's position, positions relative to the save range. The
    // reader stops before the first line that is no cell, so data after
    // the grid's stays in the stream.
    void WriteGridTextStream(TStream& Stream);
    void ReadGridTextStream(TStream& Stream);
    // The stored column a grid text file's or stream's column stands for.
    TRealCol TextFileColumn(int FileCol) const;
    // Cells with their properties and objects (display columns and rows,
    // both ends included).
    void SaveRectToBinStream(const TRect& Rect, TStream& Stream, bool SaveHidden);
    void SaveToBinStream(TStream& Stream);
    void SaveToBinFile(const String& FileName);
    // The stream is read whole and checked before any cell changes: a
    // malformed, truncated or foreign stream raises ERirEvozError and
    // leaves the grid as it was. Cells beyond the grid are dropped.
    // The stream's columns are shown ones unless SaveHiddenCells, as
    // SaveRectToBinStream writes them.
    void LoadAtPointFromBinStream(TPoint Point, TStream& Stream);
    // At the shown cell (a drop): the cells land in the columns in view,
    // each with its looks whole (none where it had none).
    void LoadAtPointFromBinStream(TDisplayCol ACol, TDisplayRow ARow, TStream& Stream);
    void LoadFromBinStream(TStream& Stream);
    void LoadFromBinFile(const String& FileName);
    // The clipboard's private format at the cell: the grid grows by
    // Navigation's flags (paInsert inserts the rows) and cells that are
    // not editable keep their contents unless AllowClipboardAlways. The
    // count of cells the stream holds. Read, when given, runs once the
    // stream has been read through and checked, before the grid changes;
    // the stream's memory is not read after it.
    int PasteCellStream(int ACol, int ARow, TStream& Stream, int& Cols, int& Rows,
        const std::function<void()>& Read = nullptr);
    // The identity a cell stream carries of the grid that wrote it.
    std::int64_t CellStreamID();

private:
    void PlaceStreamCells(TPoint Point, TParsedCellStream& S, bool KeepReadOnly, bool ShownCols);
    // The listed columns of the listed rows (both ascending), stored side by
    // side and one below the other. Contracted: the real rows (ascending)
    // of the nodes written as contracted, whose rows the stream holds.
    void WriteBinStream(const std::vector<int>& Cols, const std::vector<int>& Rows, TStream& Stream, bool SaveHidden,
        const std::vector<int>& Contracted = {});
    void SaveRectToBinStream(
        const TRect& Rect, TStream& Stream, bool SaveHidden, const std::vector<int>& Contracted);

public:

    // ---- clipboard (grid/views/io/GridClipboard.cpp) ----
    // Text (TAB between fields, CR LF after rows of a several-row copy;
    // a text with CR or LF quoted, inner quotes doubled, CR LF as LF),
    // with Navigation's flags also the rich text of the top-left cell and
    // the cell stream in "TDedOzovedUrad Cells".
    void CopyToClipBoard();
    void CopySelectionToClipboard();
    void CutToClipboard();
    void CutSelectionToClipboard();
    void CopyToClipBoardAsHTML();
    void CopyRectToClipboardAsHTML(const TGridRect& ARect);
    String GetSelectionAsText();
    String BuildSelectionText(const TGridRect& R, bool HonourDisjunct);
    void CopySelectionFormats(const TGridRect& R, bool HonourDisjunct);
    GRID_PUBLIC_INT void CopyRTFCell(int ACol, int ARow) { CopyRTFCell(ShownColOf(ACol), ShownRowOf(ARow)); }
    void CopyRTFCell(TDisplayCol ACol, TDisplayRow ARow);
    // HonourDisjunct: only the selected rows of a disjunct row selection.
    void CopyCellsFormat(const TGridRect& R, bool HonourDisjunct = false);
    void PasteFromClipboard();
    void PasteSelectionFromClipboard();
    // TAB/CR LF text from the selection's top-left cell as raw texts.
    void SetSelectionAsText(const String& Value);
    // The count of fields placed or tried (the smart paste's n).
    GRID_PUBLIC_INT int PasteFromClipboardFormats(int ACol, int ARow, int& Cols, int& Rows)
    {
        return PasteFromClipboardFormats(ShownColOf(ACol), ShownRowOf(ARow), Cols, Rows);
    }
    int PasteFromClipboardFormats(TDisplayCol ACol, TDisplayRow ARow, int& Cols, int& Rows);
    GRID_PUBLIC_INT int PasteTextAt(int ACol, int ARow, const String& Text, int& Cols, int& Rows)
    {
        return PasteTextAt(ShownColOf(ACol), ShownRowOf(ARow), Text, Cols, Rows);
    }
    int PasteTextAt(TDisplayCol ACol, TDisplayRow ARow, const String& Text, int& Cols, int& Rows);
    // Whether a text pasted at the cell may go anywhere at all.
    bool TextPasteAllowedAt(TDisplayCol ACol, TDisplayRow ARow);
    // PasteTextAt's placing of a text already split; its fields move into
    // the cells.
    int PlacePastedText(TDisplayCol ACol, TDisplayRow ARow, TPastedClipText& Text, int& Cols, int& Rows);
    TPoint GetClipTopLeft() const { return FClipTopLeft; }
    TClipOperation GetClipLastOp() const { return FClipLastOp; }
    // Stores one pasted value (display column; check boxes by CheckTrue).
    // The value is the cell's to keep: a paste hands over each field it made.
    GRID_PUBLIC_INT virtual void PasteCell(int ACol, int ARow, String Value);
    void PasteCell(TDisplayCol ACol, TDisplayRow ARow, String Value)
    {
        GRID_CALLS_PUBLIC_INT(PasteCell(ACol.Value, ARow.Value, std::move(Value)));
    }
    virtual void BeginClipboardPaste() { }
    virtual void EndClipboardPaste() { }
    // Opens the undo sequence of the selection paste running, once (see
    // FPasteUndoStep); nothing outside one.
    void OpenPasteUndoStep();
    // With ShowModified the rows of R are marked modified.
    virtual void NotifyCellsPasted(TPoint From, const TRect& R, TClipOperation Op);
    virtual bool UsesCellsClipboardFormat();
    // The selection grows to cover merged areas at its corners.
    virtual void ExpandSelectionToMerges();
    // The range selection grown over merged areas, unless the selection is
    // disjunct rows, columns or cells (what the clipboard takes then).
    void GrowRangeOverMerges();
    virtual void DoClipboardPasteDone(const TGridRect& R);
    TGridClipboardWideCellEvent OnClipboardBeforePasteWideCell;
    TGridClipboardWidePastedEvent OnClipboardAfterPasteWideCell;
    TGridClipboardPasteDoneEvent OnClipboardPasteDone;

    // ---- HTML (grid/views/io/GridHTMLExport.cpp) ----
    // The save range as an HTML table; pictures as JPEG files under the
    // file's folder. Unicode: in Encoding, else US-ASCII.
    void SaveToHTML(const String& FileName, bool Show = false, bool Unicode = false);
    void AppendToHTML(const String& FileName, bool Show = false, bool Unicode = false);
    String SaveToHTMLString(const String& dir);
    // ARect: display columns and rows, both ends included; pictures go to
    // dir + ImageFolder (dir empty: the current folder).
    String SaveRectToHTMLString(const TGridRect& ARect, const String& dir);
    void WriteHTMLFile(const String& FileName, bool Append, bool Unicode, bool Show);

    // ---- Word tables and database queries (grid/views/io/GridWordAccess.cpp) ----
    // The whole grid as a table through "word.application": at the start of
    // a new document (or, with CreateNewDocument off and a document open in
    // a running Word, of that one), saved as Filename.
    void SaveToDOC(const String& Filename, bool CreateNewDocument = true);
    // Opens Filename and adds the table at Bookmark, or after a new last
    // paragraph when the document has no such bookmark.
    void AppendToDoc(const String& Filename, const String& Bookmark);
    void WriteDOC(const String& Filename, const String& Bookmark, bool Append, bool CreateNewDocument);
    // The result of SQL on a database file into the cells after the fixed
    // ones; field names into the last fixed row.
    void LoadFromMDBSQL(const String& Filename, const String& SQL);
    void LoadFromMDBTable(const String& Filename, const String& Table);

    // ---- column state (grid/views/io/GridColumnState.cpp) ----
    // "n#widths#order#flags": n = ColCount + hidden columns, the widths of
    // display columns 0..n-1, the recorded column order (identity when
    // none) and a visible flag per real column.
    String ColumnStatesToString();
    // Applies such a text: columns shown, reordered, hidden again and
    // sized (width 0 suppresses). A text without "#" is ignored; any other
    // malformed text raises ERirEvozError with the grid unchanged.
    void StringToColumnStates(const String& Value);
    // What the data views' SaveColSizes and LoadColSizes do: the display
    // columns' widths under "Col<i>" in ColumnSize's ini file or registry
    // key (only with Key and Section set, not in a designer), stored at
    // 96 pixels per inch. Scale is the DPI scale the widths are taken at
    // (0: the grid's own) and given for (0: the screen's).
    void WriteColSizes(double Scale = 0);
    void ReadColSizes(double Scale = 0);
    // ColumnOrder under "Pos<i>" in the same store, and back; stored
    // positions that are missing or damaged leave the order as it is.
    // Not virtual: the grid core's vtable cannot name what grid/views
    // defines.
    void SaveColPositions();
    void LoadColPositions();

    // ---- visual properties and print settings files (grid/views/io/GridSettingsFiles.cpp) ----
    // The look (colours, fonts, styles) as "key=value" lines, CR LF after
    // each; raises "Cannot Create <file>".
    void SaveVisualProps(const String& FileName);
    // Applies such a file through the properties' setters and marks the
    // look glCustom; raises "Cannot open file <file>", and a missing or
    // malformed integer raises with what came before it applied.
    void LoadVisualProps(const String& FileName);
    // PrintSettings as one section of the ini file Key, and back (missing
    // keys take their defaults; out-of-range values are passed over).
    void SavePrintSettings(const String& Key, const String& Section);
    void LoadPrintSettings(const String& Key, const String& Section);
    TPrintSettings* GetPrintSettings() const { return FPrintSettings.get(); }
    void SetPrintSettings(TPrintSettings* Value) { FPrintSettings->Assign(Value); }

    // ---- [window] scale change and a cell's number (DedOzovedUradScale.cpp) ----
    // Scales the column widths, row heights, DefaultRowHeight, the row
    // height limits and the heights of hidden rows by M / D (and, on a DPI
    // change, the font heights of cells with their own properties), takes
    // the control's scale factor and fires OnChangeScale. 1 / 1 runs only
    // the platform's scaling.
    void ChangeScale(int M, int D, bool isDpiChange = false) override;
    // The number the cell's text shows (GetCellEx, normalised as a number:
    // thousands separators dropped, "(12)" is -12); 0 for an empty cell.
    // Raises ERirEvozError "Error at position: <p> in Cell [<col>, <row>]."
    GRID_PUBLIC_INT double CellToReal(int ACol, int ARow);
    // The in-place editor's text starts with "=" (True) or no longer does;
    // for descendants.
    virtual void FormulaEditing(bool /*Active*/) { }
    TChangeScaleEvent OnChangeScale;

    // ---- [paint] look (DedOzovedUradLook.cpp) ----
    TGridLook GetLook() const { return FLook; }
    // Applies the preset; the same value does nothing.
    void SetLook(TGridLook Value);
    static void GridLookName(TGridLook Look, String& Name);
    static void GridLookCaption(TGridLook Look, String& Caption);

    // ---- [paint] style presets (DedOzovedUradStyles.cpp) ----
    // A named style's colours; AppColor (clNone: none) tints the Office
    // 2016 and 2019 styles.
    virtual void SetStyleAndAppColor(TRirEvozStyle AStyle, TColor AppColor);
    // The styling interface: stores the style, applies it (tsCustom changes
    // nothing else) and passes it on to the drop-down editors.
    void SetComponentStyleAndAppColor(ROZEVizer AStyle, TColor AppColor) override;
    // The Metro look of the tones.
    void SetColorTones(const TColorTones& ATones) override;
    const TColorTones& GetColorTones() const { return FTones; }
    // The fixed-cell gradient of an older XP colour scheme.
    void SetTheme(TXPColorScheme Scheme);
    static ROZEVizer OfficeThemeStyle(TOfficeTheme Theme);
    TOfficeTheme GetOldOfficeTheme() const { return FOldOfficeTheme; }
    // After a style was applied through the styling interface.
    virtual void StyleApplied() { }
    virtual void ToneDropDownEditors(const TColorTones& ATones);
    virtual void SetStyle(TRirEvozStyle AStyle);
    void SetComponentStyle(ROZEVizer AStyle) override;
    virtual void StyleDropDownEditors(ROZEVizer AStyle);
    virtual void AdaptToOfficeTheme();

    // ---- [paint] grid paint, border, focus glow, design panel (DedOzovedUradGridPaint.cpp) ----
    // The cells, a frame round the edited cell, the area beyond the last
    // column and row, the design panel; then OnPainted.
    void Paint() override;
    // Dotted lines that follow a column or row being sized; a second call
    // at the same place erases the line.
    void DrawColSizeLine(int X);
    void DrawRowSizeLine(int Y);
    // The glow around a cell (client coordinates); the grid becomes the
    // owner of the process's one glow.
    void ShowFocusWindow(TRect R);
    // Forgets the owner and hides the glow.
    void HideFocusWindow();
    TGridFocusWindow* GetFocusWindow() const { return FFocusWindow; }
    TArrowWindow* ArwU { nullptr };
    TArrowWindow* ArwD { nullptr };
    TArrowWindow* ArwL { nullptr };
    TArrowWindow* ArwR { nullptr };
    TColor GetArrowColor() const;
    void SetArrowColor(TColor Value);
    // Raises for a cell that is not fixed.
    GRID_PUBLIC_INT void ShowFixedInplaceEdit(int ACol, int ARow);
    void HideFixedInplaceEdit();
    virtual void HideHoverButtons();
    bool GetFitCellsInGrid() const { return FFitCellsInGrid; }
    void SetFitCellsInGrid(bool Value) { FFitCellsInGrid = Value; }
    bool GetShowColNrs() const { return FShowColNrs; }
    void SetShowColNrs(bool Value);
    // The quick configuration panel shown at design time: 1 "Allow edit",
    // 2 "Column numbers", 3 "Set look", 4 the close box, -1 elsewhere.
    virtual void PaintDesignPanel(TCanvas* C);
    virtual int DesignPanelHitTest(int X, int Y);
    virtual void DesignPanelClick(int X, int Y);
    virtual void DesignEditingToggled() { }
    virtual bool FooterScrollQuery() { return false; }
    // The areas right of the last column and below the last row that no
    // cell covers (empty rectangles where there is none).
    bool OutsideCellsRegion(TRect& Right, TRect& Bottom);
    // The tool tip's text buffer, as last filled for a balloon.
    const String& GetToolTipText() const { return FToolTipText; }
    TNotifyEvent OnPainted;
    ROZEVizer GetUIStyle() const { return FStyle; }
    void SetUIStyle(ROZEVizer Value) { SetComponentStyle(Value); }
    TColor GetBorderColor() const { return FBorderColor; }
    // Stores and redraws the border.
    void SetBorderColor(TColor Value);
    int GetSelectionColorMixerFactor() const { return FSelectionColorMixerFactor; }
    // Kept within 0..100.
    void SetSelectionColorMixerFactor(int Value);
    bool GetShowSelection() const { return FShowSelection; }
    void SetShowSelection(bool Value);
    bool GetHTMLKeepLineBreak() const { return FHTMLKeepLineBreak; }
    // Also the mini-HTML engine's process-wide switch.
    void SetHTMLKeepLineBreak(bool Value);
    TScrollType GetScrollType() const { return FScrollType; }
    TScrollBarAlways GetScrollBarAlways() const { return FScrollBarAlways; }
    void SetScrollBarAlways(TScrollBarAlways Value);
    int GetScrollWidth() const { return FScrollWidth; }
    // Stores, then gives flat scroll bars the width.
    void SetScrollWidth(int Value);
    // The fixed row with the filter drop-down buttons; a value not among
    // the fixed rows is refused.
    int GetFilterDropDownRow() const { return FFilterDropDownRow; }
    void SetFilterDropDownRow(int Value);
    // The grid collects each column's filter values itself; on, it keeps a
    // fixed row, off, it forgets the values collected.
    bool GetFilterDropDownAuto() const { return FFilterDropDownAuto; }
    void SetFilterDropDownAuto(bool Value);
    TFont* GetFixedFont() const { return FFixedFont.get(); }
    void SetFixedFont(TFont* Value) { FFixedFont->Assign(Value); }
    TFont* GetActiveCellFont() const { return FActiveCellFont.get(); }
    void SetActiveCellFont(TFont* Value);
    TEncoding* GetEncoding() const { return FEncoding; }
    void SetEncoding(TEncoding* Value) { FEncoding = Value; }
    TCustomImageList* GetGridImages() const { return FGridImages; }
    void SetGridImages(TCustomImageList* Value);
    TPictureContainer* GetPictureContainer() const { return FPictureContainer; }
    void SetPictureContainer(TPictureContainer* Value);
    THTMLPictureCache* GetImageCache() const { return FImageCache.get(); }
    // The fixed-cell gradient colours the fixed-cell painter reads.
    struct TFixedGradientState {
        TColor From, To, MirrorFrom, MirrorTo;
        TColor HoverFrom, HoverTo, HoverMirrorFrom, HoverMirrorTo, HoverBorder;
        TColor DownFrom, DownTo, DownMirrorFrom, DownMirrorTo, DownBorder;
    };
    TFixedGradientState GetFixedGradientState() const
    {
        return { FLumGradFrom, FLumGradTo, FLumGradMirrorFrom, FLumGradMirrorTo, FLumGradHoverFrom, FLumGradHoverTo,
            FLumGradHoverMirrorFrom, FLumGradHoverMirrorTo, FLumGradHoverBorder, FLumGradDownFrom, FLumGradDownTo,
            FLumGradDownMirrorFrom, FLumGradDownMirrorTo, FLumGradDownBorder };
    }
    // The nine condition-type glyphs of the filter row, by TFilterType.
    TImageList* GetFilterGlyphs() const { return FFltrList; }
    virtual void PlaceFocusWindow();
    virtual void DrawNonClientBorder();

    // ---- [settings] settings objects (the setters copy into the owned object) ----
    TAutoColor* GetAutoColor() const { return FAutoColor.get(); }
    void SetAutoColor(TAutoColor* Value) { FAutoColor->Assign(Value); }
    TFocusHelper* GetFocusHelper() const { return FFocusHelper.get(); }
    void SetFocusHelper(TFocusHelper* Value) { FFocusHelper->Assign(Value); }
    TSearchFooter* GetSearchFooter() const { return FSearchFooter.get(); }
    void SetSearchFooter(TSearchFooter* Value) { FSearchFooter->Assign(Value); }
    TFloatingFooter* GetFloatingFooter() const { return FFloatingFooter.get(); }
    void SetFloatingFooter(TFloatingFooter* Value) { FFloatingFooter->Assign(Value); }
    TSortSettings* GetSortSettings() const { return FSortSettings.get(); }
    void SetSortSettings(TSortSettings* Value) { FSortSettings->Assign(Value); }
    TDragDropSettings* GetDragDropSettings() const { return FDragDropSettings.get(); }
    void SetDragDropSettings(TDragDropSettings* Value) { FDragDropSettings->Assign(Value); }
    TDragScrollOptions* GetDragScrollOptions() const { return FDragScrollOptions.get(); }
    void SetDragScrollOptions(TDragScrollOptions* Value) { FDragScrollOptions->Assign(Value); }
    TControlLook* GetControlLook() const { return FControlLook.get(); }
    void SetControlLook(TControlLook* Value) { FControlLook->Assign(Value); }
    TNavigation* GetNavigation() const { return FNavigation.get(); }
    void SetNavigation(TNavigation* Value) { FNavigation->Assign(Value); }
    TColumnSize* GetColumnSize() const { return FColumnSize.get(); }
    void SetColumnSize(TColumnSize* Value) { FColumnSize->Assign(Value); }
    TCellNode* GetCellNode() const { return FCellNode.get(); }
    void SetCellNode(TCellNode* Value) { FCellNode->Assign(Value); }
    TBands* GetBands() const { return FBands.get(); }
    void SetBands(TBands* Value) { FBands->Assign(Value); }
    TSizeWhileTyping* GetSizeWhileTyping() const { return FSizeWhileTyping.get(); }
    TMouseActions* GetMouseActions() const { return FMouseActions.get(); }
    void SetMouseActions(TMouseActions* Value) { FMouseActions->Assign(Value); }
    TGrouping* GetGrouping() const { return FGrouping.get(); }
    void SetGrouping(TGrouping* Value) { FGrouping->Assign(Value); }
    TStringList* GetColumnHeaders() const { return FColumnHeaders.get(); }
    // Writing empties the header row first (with fixed rows), then shows the list.
    void SetColumnHeaders(TStrings* Value);
    TStringList* GetRowHeaders() const { return FRowHeaders.get(); }
    void SetRowHeaders(TStrings* Value);
    TStringList* GetLookupItems() const { return FLookupItems.get(); }
    void SetLookupItems(TStrings* Value)
    {
        if (Value)
            FLookupItems->Assign(Value);
    }
    TBackGround* GetBackGround() const { return FBackGround.get(); }
    void SetBackGround(TBackGround* Value);
    TGridProgressAppearance* GetProgressAppearance() const { return FProgressAppearance.get(); }
    void SetProgressAppearance(TGridProgressAppearance* Value) { FProgressAppearance->Assign(Value); }
    TSyncGrid* GetSyncGrid() const { return FSyncGrid.get(); }
    void SetSyncGrid(TSyncGrid* Value) { FSyncGrid->Assign(Value); }
    TFilter* GetFilter() const { return FFilter.get(); }
    void SetFilter(TFilter* Value) { FFilter->Assign(Value); }
    TBalloonSettings* GetBalloon() const { return FBalloon.get(); }
    void SetBalloon(TBalloonSettings* Value) { FBalloon->Assign(Value); }
    TShowModified* GetShowModified() const { return FShowModified.get(); }
    void SetShowModified(TShowModified* Value) { FShowModified->Assign(Value); }
    TLumHintInfo* GetOfficeHint() const { return FOfficeHint.get(); }
    void SetOfficeHint(TLumHintInfo* Value) { FOfficeHint->Assign(Value); }
    TFilterDropDown* GetFilterDropDown() const { return FFilterDropDown.get(); }
    void SetFilterDropDown(TFilterDropDown* Value) { FFilterDropDown->Assign(Value); }
    TFilterEdit* GetFilterEdit() const { return FFilterEdit.get(); }
    void SetFilterEdit(TFilterEdit* Value) { FFilterEdit->Assign(Value); }
    THoverButtons* GetHoverButtons() const { return FHoverButtons.get(); }
    void SetHoverButtons(THoverButtons* Value) { FHoverButtons->Assign(Value); }
    TBitmap* GetRowIndicator() const { return FRowIndicator.get(); }
    void SetRowIndicator(TBitmap* Value);
    // The scratch font Fonts[c, r] hands out.
    TFont* GetScratchFont() const { return FScratchFont.get(); }
    TLumControlList* GetControlList() const { return FControlList.get(); }
    TCollection* GetGridItems() const { return FGridItems.get(); }

    // ---- [companions] the footer panel, change notifiers, rich edits, cell scroll bar and scroll
    //      hint the grid keeps ----
    TFooterPanel* GetFooterPanel() const { return FFooterPanel; }
    // Called by the constructor, so a descendant's override is not the one
    // that runs there.
    virtual TFooterPanel* CreateFooterPanel();
    // Notifiers hear about changed cell ranges, in registration order.
    void RegisterNotifier(TGridChangeNotifier* ANotifier);
    void UnRegisterNotifier(TGridChangeNotifier* ANotifier);
    const std::vector<TGridChangeNotifier*>& GetNotifiers() const { return FNotifierList; }
    // The rich edits the grid measures rich text with (made on first
    // read, hidden) and edits it in.
    TLumRichEdit* GetRichEdit();
    TLumRichEdit* GetInplaceRichEdit();
    bool IsInplaceRichEdit(const TLumRichEdit* Edit) const { return Edit && Edit == FInplaceRichEdit; }
    // The scroll bar control shown over a cell scroll bar (run time only).
    TScrollBar* GetCellScrollBar() const { return FScrollBar; }
    TScrollBar* GetPaintScrollBar() const { return FPaintScrollBar; }
    THTMLHintWindow* GetScrollHintWindow() const { return FScrollHintWnd; }
    bool GetOleDropTargetAssigned() const { return FOleDropTargetAssigned; }
    virtual void InitSearchPanel();
    virtual void LayoutSearchPanel();
    GRID_PUBLIC_INT virtual String SearchHighlightText(int ACol, int ARow, const String& Text);
    String SearchHighlightText(TRealCol ACol, TDisplayRow ARow, const String& Text)
    {
        String Result;
        GRID_CALLS_PUBLIC_INT(Result = SearchHighlightText(ACol.Value, ARow.Value, Text));
        return Result;
    }

    // ---- [editors] overridable steps (DedOzovedUradEditLink.cpp, DedOzovedUradEditing.cpp,
    //      DedOzovedUradFixedEdit.cpp, DedOzovedUradTypedEditors.cpp) ----
    // The edit link shows a drop-down button in its cells (DedOzovedUradEditLink.cpp).
    virtual bool EditLinkDropDown();
    // Ends the running edit and stores its value (does nothing while it
    // already runs); starts editing the focus cell.
    virtual void HideInplaceEdit();
    virtual void ShowInplaceEdit();
    virtual void StopFixedCellEdit();
    GRID_PUBLIC_INT virtual void StartFixedCellEdit(int ACol, int ARow, bool AsFilter);
    void StartFixedCellEdit(TDisplayCol ACol, TDisplayRow ARow, bool AsFilter)
    {
        GRID_CALLS_PUBLIC_INT(StartFixedCellEdit(ACol.Value, ARow.Value, AsFilter));
    }
    // The grid's combo editor, once made.
    virtual TCustomComboBox* GetComboEditor();

    // ---- [objects] overridable steps (DedOzovedUradCellObjects.cpp, DedOzovedUradCheckBoxes.cpp,
    //      DedOzovedUradCellExtents.cpp) ----
    GRID_PUBLIC_INT bool CellHasCheckBox(int ACol, int ARow) override;
    GRID_PUBLIC_INT void SetCheckBoxFromText(int ACol, int ARow, const String& Value) override;
    using TBaseGrid::CellHasCheckBox;
    using TBaseGrid::SetCheckBoxFromText;
    // Undo's door to a cell by stored row, hidden rows included.
    String GetStoredRowCell(TRealCol ACol, TRealRow ARow) override { return GetCellsEx(ACol, ARow); }
    void SetStoredRowCell(TRealCol ACol, TRealRow ARow, const String& Value, bool CheckBoxStep) override;
    void SetStoredRowBox(TRealCol ACol, TRealRow ARow, const TUndoBox* Box, const String& State) override;
    bool TakesUndo(TRealRow ARow) override;
    int ViewRowOf(TRealRow ARow) override
    {
        return HiddenRowItem(ARow) ? -1 : RealToDisplayRow(ARow).Value;
    }
    TStringGrid::TCellSlot* CellOutOfView(TRealCol ACol, TRealRow ARow, bool Make) override;
    // The room the cell object takes (stored column), and with the margin
    // row sizing leaves around it.
    GRID_PUBLIC_INT virtual TSize GetCellGraphicSize(int ACol, int ARow);
    TSize GetCellGraphicSize(TRealCol ACol, TDisplayRow ARow)
    {
        TSize Size;
        GRID_CALLS_PUBLIC_INT(Size = GetCellGraphicSize(ACol.Value, ARow.Value));
        return Size;
    }
    GRID_PUBLIC_INT virtual TSize GetCellGraphicSizeMargin(int ACol, int ARow, int Margin);
    TSize GetCellGraphicSizeMargin(TRealCol ACol, TDisplayRow ARow, int Margin)
    {
        TSize Size;
        GRID_CALLS_PUBLIC_INT(Size = GetCellGraphicSizeMargin(ACol.Value, ARow.Value, Margin));
        return Size;
    }
    GRID_PUBLIC_INT virtual TCellType GetCellType(int ACol, int ARow);
    TCellType GetCellType(TRealCol ACol, TDisplayRow ARow)
    {
        TCellType Kind;
        GRID_CALLS_PUBLIC_INT(Kind = GetCellType(ACol.Value, ARow.Value));
        return Kind;
    }

    // ---- [window] overridable steps and handlers (DedOzovedUradServices.cpp,
    //      DedOzovedUradHooks.cpp, DedOzovedUradLifecycle.cpp) ----
    // The balloon window (DedOzovedUradServices.cpp).
    virtual void BalloonInit();
    virtual void BalloonDone();
    virtual void BalloonInitSettings(HWND ToolTip);
    // The colours of the active visual style (DedOzovedUradServices.cpp).
    virtual void ApplyStyleColors(bool Force);
    // The filter edit row was switched on or off: filtering stops, the
    // conditions and the row's texts go, and switched off the column
    // headers come back.
    virtual void FilterEditEnabledChanged();
    // Four bytes, highest first: the version of the grid.
    virtual unsigned GetVersionNr();
    // The mouse-leave handler of the cell scroll bar: hides it.
    void CellScrollBarMouseLeave(TObject* Sender);

    // ---- [paint] cell look (DedOzovedUradVisual.cpp) ----
    // Resolves the look of a cell (display column; Remap maps it to the
    // stored column for every per-cell lookup). WW comes in as the grid's
    // word-wrap setting. The sources apply in a fixed order, the last writer
    // winning: grid, banding, fixed look, cell properties, number colours,
    // the colour and gradient events, the selection, the disabled look.
    GRID_PUBLIC_INT void GetVisualProperties(int ACol, int ARow, TGridDrawState& AState, bool Print, bool Select,
        bool Remap, TBrush* ABrush, TColor& AColorTo, TColor& AMirrorColor, TColor& AMirrorColorTo, TFont* AFont,
        TAlignment& HA, TVAlignment& VA, bool& WW, TCellGradientDirection& GD) override;
    using TBaseGrid::GetVisualProperties;
    // The font part alone, as measuring needs it.
    GRID_PUBLIC_INT void GetFontProperties(int ACol, int RCol, int ARow, TGridDrawState& AState, TFont* AFont,
        TBrush* ABrush, bool Remap)
    {
        GetFontProperties(ShownColOf(ACol), StoredColOf(RCol), ShownRowOf(ARow), AState, AFont, ABrush, Remap);
    }
    // ACol is where the cell stands in view, RCol its stored column.
    void GetFontProperties(TDisplayCol ACol, TRealCol RCol, TDisplayRow ARow, TGridDrawState& AState, TFont* AFont,
        TBrush* ABrush, bool Remap);
    // Horizontal alignment in the low byte, vertical in the high byte (stored column).
    GRID_PUBLIC_INT int ResolveCellAlignment(int ACol, int ARow)
    {
        return ResolveCellAlignment(StoredColOf(ACol), ShownRowOf(ARow));
    }
    int ResolveCellAlignment(TRealCol ACol, TDisplayRow ARow);
    // Percent of AColor over ABase, per channel; clNone on either side gives the other.
    static TColor MixColors(TColor AColor, TColor ABase, int Percent);
    static TColor SelectionMixColor(TColor ASelection, TColor ACell, bool Mixer, int Factor);
    // The selection counts as shown: ShowSelection, a selection colour, and
    // with AutoHideSelection the focus.
    virtual bool SelectionVisible();
    // Dispatchers the painters ask (stored columns); each gives the grid's
    // answer, then fires its event.
    GRID_PUBLIC_INT virtual void GetCellColor(int ACol, int ARow, TGridDrawState AState, TBrush* ABrush, TFont* AFont);
    void GetCellColor(TRealCol ACol, TDisplayRow ARow, TGridDrawState AState, TBrush* ABrush, TFont* AFont)
    {
        GRID_CALLS_PUBLIC_INT(GetCellColor(ACol.Value, ARow.Value, AState, ABrush, AFont));
    }
    GRID_PUBLIC_INT virtual void DoGetCellPrintColor(int ACol, int ARow, TGridDrawState AState, TBrush* ABrush,
        TFont* AFont);
    void DoGetCellPrintColor(TRealCol ACol, TDisplayRow ARow, TGridDrawState AState, TBrush* ABrush, TFont* AFont)
    {
        GRID_CALLS_PUBLIC_INT(DoGetCellPrintColor(ACol.Value, ARow.Value, AState, ABrush, AFont));
    }
    GRID_PUBLIC_INT virtual void GetCellAlignment(int ACol, int ARow, TAlignment& HAlign, TVAlignment& VAlign);
    void GetCellAlignment(TRealCol ACol, TDisplayRow ARow, TAlignment& HAlign, TVAlignment& VAlign)
    {
        GRID_CALLS_PUBLIC_INT(GetCellAlignment(ACol.Value, ARow.Value, HAlign, VAlign));
    }
    GRID_PUBLIC_INT virtual void DoGetWordWrap(int ACol, int ARow, bool& WordWrap);
    void DoGetWordWrap(TRealCol ACol, TDisplayRow ARow, bool& WordWrap)
    {
        GRID_CALLS_PUBLIC_INT(DoGetWordWrap(ACol.Value, ARow.Value, WordWrap));
    }
    GRID_PUBLIC_INT virtual void GetCellBorder(int ACol, int ARow, TPen* APen, TCellBorders& Borders);
    void GetCellBorder(TRealCol ACol, TDisplayRow ARow, TPen* APen, TCellBorders& Borders)
    {
        GRID_CALLS_PUBLIC_INT(GetCellBorder(ACol.Value, ARow.Value, APen, Borders));
    }
    // The cell font before any cell's own settings: the fixed font for fixed
    // cells with UseFixedFont, else Font (with Scale, its height undone by
    // the DPI scale).
    virtual void AssignBaseFont(TFont* AFont, bool Fixed, bool Scale);
    // A visual style paints fixed and selected cells.
    bool UsesStyledDrawing() override;
    bool HasCellBorderEvent() override { return bool(OnGetCellBorder); }
    // Fixed-cell hover applies to the cell.
    GRID_PUBLIC_INT bool IsHoverFixedCell(int ACol, int ARow)
    {
        return IsHoverFixedCell(ShownColOf(ACol), ShownRowOf(ARow));
    }
    bool IsHoverFixedCell(TDisplayCol ACol, TDisplayRow ARow);
    bool GetUseStyleServices() const { return FUseStyleServices; }
    // A change takes the active visual style's colours again.
    void SetUseStyleServices(bool Value);
    bool GetNoDefaultDraw() const { return FNoDefaultDraw; }
    void SetNoDefaultDraw(bool Value) { FNoDefaultDraw = Value; }
    bool GetNoImageAndText() const { return FNoImageAndText; }
    TColor GetSelectionRectangleColor() const { return FSelectionRectangleColor; }
    void SetSelectionRectangleColor(TColor Value)
    {
        if (Value == FSelectionRectangleColor)
            return;
        FSelectionRectangleColor = Value;
        Invalidate();
    }
    void SetNoImageAndText(bool Value) { FNoImageAndText = Value; }
    // The disabled rows' look (a row disabled by real index).
    bool GetUseEnabledRows() const { return FUseEnabledRows; }

    // ---- [paint] cell painting (DedOzovedUradPaintCell.cpp, DedOzovedUradPaintText.cpp) ----
    // Layers one cell inside the frame's rectangle: fixed-cell looks, editor
    // buttons, the text, user drawing, borders, tree lines, the cell object
    // and the focus rectangle.
    GRID_PUBLIC_INT void DrawGridCell(TCanvas* ACanvas, int ACol, int ARow, TRect ARect,
        TGridDrawState AState) override;
    using TBaseGrid::DrawGridCell;
    // Renders the cell's rich text into Rect through the hidden rich edit.
    GRID_PUBLIC_INT void DrawRichTextCell(int ACol, int ARow, TRect Rect, TCanvas* Canvas)
    {
        DrawRichTextCell(StoredColOf(ACol), ShownRowOf(ARow), Rect, Canvas);
    }
    void DrawRichTextCell(TRealCol ACol, TDisplayRow ARow, TRect Rect, TCanvas* Canvas);
    // The height of "hg" in the font of the last painted multi-line cell or
    // cell with an object beside its text.
    int GetTextHeight() const { return FTextHeight; }
    // The text of a formula cell: the stored display text unless a
    // descendant computes it.
    GRID_PUBLIC_INT virtual String CalculatedCellText(int ACol, int ARow)
    {
        return GetCellEx(StoredColOf(ACol), ShownRowOf(ARow));
    }
    String CalculatedCellText(TRealCol ACol, TDisplayRow ARow)
    {
        String Result;
        GRID_CALLS_PUBLIC_INT(Result = CalculatedCellText(ACol.Value, ARow.Value));
        return Result;
    }
    virtual bool PrintUsesDisplayFont() { return FPrintSettings->GetUseDisplayFont(); }
    virtual TFont* PrintFont(bool Fixed) { return Fixed ? FPrintSettings->GetFixedFont() : FPrintSettings->GetFont(); }

    // ---- [objects] radio buttons, radio groups, buttons, expand buttons, balloons
    //      (DedOzovedUradCellControls.cpp) ----
    // Columns are stored columns and rows display rows unless said otherwise.
    // "Invalid cell" for a cell outside every column and row.
    GRID_PUBLIC_INT void AddRadioButton(int ACol, int ARow, bool State)
    {
        AddRadioButton(StoredColOf(ACol), ShownRowOf(ARow), State);
    }
    void AddRadioButton(TRealCol ACol, TDisplayRow ARow, bool State);
    GRID_PUBLIC_INT void AddRadioButtonGroup(int ACol, int ARow, TRadioButtonGroup Group, bool State)
    {
        AddRadioButtonGroup(StoredColOf(ACol), ShownRowOf(ARow), Group, State);
    }
    void AddRadioButtonGroup(TRealCol ACol, TDisplayRow ARow, TRadioButtonGroup Group, bool State);
    GRID_PUBLIC_INT void AddRadioButtonColumn(int ACol);
    GRID_PUBLIC_INT void AddRadioButtonGroupColumn(int ACol);
    GRID_PUBLIC_INT void RemoveRadioButton(int ACol, int ARow)
    {
        RemoveRadioButton(StoredColOf(ACol), ShownRowOf(ARow));
    }
    void RemoveRadioButton(TRealCol ACol, TDisplayRow ARow);
    GRID_PUBLIC_INT void RemoveRadioButtonColumn(int ACol);
    GRID_PUBLIC_INT bool HasRadioButtonGroup(int ACol, int ARow, TRadioButtonGroup Group);
    GRID_PUBLIC_INT bool IsRadioButtonChecked(int ACol, int ARow)
    {
        return IsRadioButtonChecked(StoredColOf(ACol), ShownRowOf(ARow));
    }
    bool IsRadioButtonChecked(TRealCol ACol, TDisplayRow ARow);
    // False without a radio button; the other buttons of its group stay.
    GRID_PUBLIC_INT bool SetRadioButtonState(int ACol, int ARow, bool State)
    {
        return SetRadioButtonState(StoredColOf(ACol), ShownRowOf(ARow), State);
    }
    bool SetRadioButtonState(TRealCol ACol, TDisplayRow ARow, bool State);
    // Checks the button of stored column Index in the row, unchecks the rest.
    GRID_PUBLIC_INT void SetRadioButtonRowIndex(int ARow, int Index)
    {
        SetRadioButtonRowIndex(ShownRowOf(ARow), StoredColOf(Index));
    }
    void SetRadioButtonRowIndex(TDisplayRow ARow, TRealCol Index);
    // Checks the button of row Index in the column, unchecks the rest.
    GRID_PUBLIC_INT void SetRadioButtonColumnIndex(int ACol, int Index)
    {
        SetRadioButtonColumnIndex(StoredColOf(ACol), ShownRowOf(Index));
    }
    void SetRadioButtonColumnIndex(TRealCol ACol, TDisplayRow Index);
    // The first normal row whose button is checked; -1 for none.
    GRID_PUBLIC_INT int GetRadioButtonColumnIndex(int ACol);
    // The click on a radio button: checks it, unchecks the others of its
    // contiguous run and marks the grid modified.
    GRID_PUBLIC_INT virtual bool DoToggleRadioButton(int ACol, int ARow, bool ByUser);
    bool DoToggleRadioButton(TRealCol ACol, TDisplayRow ARow, bool ByUser)
    {
        bool Toggled;
        GRID_CALLS_PUBLIC_INT(Toggled = DoToggleRadioButton(ACol.Value, ARow.Value, ByUser));
        return Toggled;
    }
    // A radio group of the caller's items (not owned); DirRadio <> 0 lays
    // them out side by side.
    GRID_PUBLIC_INT void AddRadio(int ACol, int ARow, int DirRadio, int IdxRadio, TStrings* sl);
    // The same with a new list the cell owns, returned to be filled
    // (nullptr on a node's cell, which keeps its node).
    GRID_PUBLIC_INT TStrings* CreateRadio(int ACol, int ARow, int DirRadio, int IdxRadio)
    {
        return CreateRadio(StoredColOf(ACol), ShownRowOf(ARow), DirRadio, IdxRadio);
    }
    TStrings* CreateRadio(TRealCol ACol, TDisplayRow ARow, int DirRadio, int IdxRadio);
    GRID_PUBLIC_INT void RemoveRadio(int ACol, int ARow);
    GRID_PUBLIC_INT bool GetRadioIdx(int ACol, int ARow, int& IdxRadio)
    {
        return GetRadioIdx(StoredColOf(ACol), ShownRowOf(ARow), IdxRadio);
    }
    bool GetRadioIdx(TRealCol ACol, TDisplayRow ARow, int& IdxRadio);
    // -1 also empties the cell text.
    GRID_PUBLIC_INT bool SetRadioIdx(int ACol, int ARow, int IdxRadio)
    {
        return SetRadioIdx(StoredColOf(ACol), ShownRowOf(ARow), IdxRadio);
    }
    bool SetRadioIdx(TRealCol ACol, TDisplayRow ARow, int IdxRadio);
    GRID_PUBLIC_INT TStrings* GetRadioStrings(int ACol, int ARow);
    // The space key's step to the next item; answers False.
    GRID_PUBLIC_INT virtual bool StepRadioSelection(int ACol, int ARow, bool ByUser);
    bool StepRadioSelection(TRealCol ACol, TDisplayRow ARow, bool ByUser)
    {
        bool Stepped;
        GRID_CALLS_PUBLIC_INT(Stepped = StepRadioSelection(ACol.Value, ARow.Value, ByUser));
        return Stepped;
    }
    // Buttons of bw x bh unscaled pixels. CreateBitButton's glyph belongs
    // to the cell (nullptr on a node's cell, which keeps its node).
    GRID_PUBLIC_INT void AddButton(int ACol, int ARow, int bw, int bh, const String& Caption, TCellHAlign hal,
        TCellVAlign val);
    GRID_PUBLIC_INT void AddBitButton(int ACol, int ARow, int bw, int bh, const String& Caption, TBitmap* Glyph,
        TCellHAlign hal, TCellVAlign val);
    GRID_PUBLIC_INT TBitmap* CreateBitButton(int ACol, int ARow, int bw, int bh, const String& Caption,
        TCellHAlign hal, TCellVAlign val)
    {
        return CreateBitButton(StoredColOf(ACol), ShownRowOf(ARow), bw, bh, Caption, hal, val);
    }
    TBitmap* CreateBitButton(TRealCol ACol, TDisplayRow ARow, int bw, int bh, const String& Caption, TCellHAlign hal,
        TCellVAlign val);
    // ACol a display column: the caption of whatever object the cell holds.
    GRID_PUBLIC_INT void SetButtonText(int ACol, int ARow, const String& Caption);
    GRID_PUBLIC_INT String GetButtonText(int ACol, int ARow);
    // ACol a display column: drawn pressed while push is set.
    GRID_PUBLIC_INT void PushButton(int ACol, int ARow, bool push)
    {
        PushButton(ShownColOf(ACol), ShownRowOf(ARow), push);
    }
    void PushButton(TDisplayCol ACol, TDisplayRow ARow, bool push);
    GRID_PUBLIC_INT void RemoveButton(int ACol, int ARow) { RemoveButton(StoredColOf(ACol), ShownRowOf(ARow)); }
    void RemoveButton(TRealCol ACol, TDisplayRow ARow);
    GRID_PUBLIC_INT void RemoveBitButton(int ACol, int ARow);
    void RemoveAllButtons();
    // The button's rectangle in client coordinates (display column).
    GRID_PUBLIC_INT TRect CellButtonRect(int ACol, int ARow)
    {
        return CellButtonRect(ShownColOf(ACol), ShownRowOf(ARow));
    }
    TRect CellButtonRect(TDisplayCol ACol, TDisplayRow ARow);
    GRID_PUBLIC_INT void AddExpand(int ACol, int ARow, int ExpandedHeight);
    GRID_PUBLIC_INT void RemoveExpand(int ACol, int ARow);
    GRID_PUBLIC_INT bool ToggleExpand(int ACol, int ARow) { return ToggleExpand(StoredColOf(ACol), ShownRowOf(ARow)); }
    bool ToggleExpand(TRealCol ACol, TDisplayRow ARow);
    GRID_PUBLIC_INT bool GetExpandState(int ACol, int ARow)
    {
        return GetExpandState(StoredColOf(ACol), ShownRowOf(ARow));
    }
    bool GetExpandState(TRealCol ACol, TDisplayRow ARow);
    // DefaultRowHeight for a cell without expand button.
    GRID_PUBLIC_INT int GetExpandHeight(int ACol, int ARow, bool Expanded)
    {
        return GetExpandHeight(StoredColOf(ACol), ShownRowOf(ARow), Expanded);
    }
    int GetExpandHeight(TRealCol ACol, TDisplayRow ARow, bool Expanded);
    // The 11 x 11 box in the top-right corner of an expand button cell
    // (display column); empty otherwise.
    GRID_PUBLIC_INT TRect ExpandButtonRect(int ACol, int ARow)
    {
        return ExpandButtonRect(ShownColOf(ACol), ShownRowOf(ARow));
    }
    TRect ExpandButtonRect(TDisplayCol ACol, TDisplayRow ARow);
    // A balloon of its own, or riding on an icon, check box or radio button.
    GRID_PUBLIC_INT void AddBalloon(int ACol, int ARow, const String& Title, const String& Text, TBalloonIcon Icon);
    GRID_PUBLIC_INT void RemoveBalloon(int ACol, int ARow);
    // The hovered cell button (display column, row), set by the mouse code;
    // (-1, -1) for none.
    TPoint GetHotButtonCell() const { return FHotButtonCell; }
    void SetHotButtonCell(TPoint Value) { FHotButtonCell = Value; }
    // A ctBalloon object, or a balloon riding on an icon, check box or
    // radio button: its title, text and icon.
    GRID_PUBLIC_INT virtual bool IsBalloon(int ACol, int ARow, String& ATitle, String& AText, int& AIcon);
    bool IsBalloon(TRealCol ACol, TDisplayRow ARow, String& ATitle, String& AText, int& AIcon)
    {
        bool Has;
        GRID_CALLS_PUBLIC_INT(Has = IsBalloon(ACol.Value, ARow.Value, ATitle, AText, AIcon));
        return Has;
    }
    // The row height an expand button cell asks for, -1 for none.
    GRID_PUBLIC_INT virtual int ExpandedRowHeight(int ACol, int ARow, bool Expanded);
    int ExpandedRowHeight(TRealCol ACol, TDisplayRow ARow, bool Expanded)
    {
        int Height;
        GRID_CALLS_PUBLIC_INT(Height = ExpandedRowHeight(ACol.Value, ARow.Value, Expanded));
        return Height;
    }

    // ---- [objects] pictures and indicators (DedOzovedUradCellPictures.cpp) ----
    // Pictures handed in stay the caller's; Create... pictures belong to
    // the cell. Getters of other kinds answer nil, -1 or clNone. A node's
    // cell keeps its node: nothing is put there, and Create... and
    // AddMultiImage answer nullptr.
    GRID_PUBLIC_INT void AddBitmap(int ACol, int ARow, TBitmap* ABmp, bool Transparent, TCellHAlign hal,
        TCellVAlign val);
    GRID_PUBLIC_INT TBitmap* CreateBitmap(int ACol, int ARow, bool transparent, TCellHAlign hal, TCellVAlign val)
    {
        return CreateBitmap(StoredColOf(ACol), ShownRowOf(ARow), transparent, hal, val);
    }
    TBitmap* CreateBitmap(TRealCol ACol, TDisplayRow ARow, bool transparent, TCellHAlign hal, TCellVAlign val);
    GRID_PUBLIC_INT TBitmap* GetBitmap(int ACol, int ARow);
    GRID_PUBLIC_INT void RemoveBitmap(int ACol, int ARow);
    GRID_PUBLIC_INT void AddPicture(int ACol, int ARow, TPicture* APicture, bool transparent,
        TStretchMode stretchmode, int padding, TCellHAlign hal, TCellVAlign val);
    GRID_PUBLIC_INT TPicture* CreatePicture(int ACol, int ARow, bool transparent, TStretchMode stretchmode,
        int padding, TCellHAlign hal, TCellVAlign val)
    {
        return CreatePicture(StoredColOf(ACol), ShownRowOf(ARow), transparent, stretchmode, padding, hal, val);
    }
    TPicture* CreatePicture(TRealCol ACol, TDisplayRow ARow, bool transparent, TStretchMode stretchmode, int padding,
        TCellHAlign hal, TCellVAlign val);
    GRID_PUBLIC_INT TPicture* GetPicture(int ACol, int ARow);
    GRID_PUBLIC_INT void RemovePicture(int ACol, int ARow);
    GRID_PUBLIC_INT void AddFilePicture(int ACol, int ARow, TFilePicture* AFilePicture, bool Transparent,
        TStretchMode stretchmode, int padding, TCellHAlign hal, TCellVAlign val);
    GRID_PUBLIC_INT TFilePicture* CreateFilePicture(int ACol, int ARow, bool Transparent, TStretchMode StretchMode,
        int padding, TCellHAlign hal, TCellVAlign val)
    {
        return CreateFilePicture(StoredColOf(ACol), ShownRowOf(ARow), Transparent, StretchMode, padding, hal, val);
    }
    TFilePicture* CreateFilePicture(TRealCol ACol, TDisplayRow ARow, bool Transparent, TStretchMode StretchMode,
        int padding, TCellHAlign hal, TCellVAlign val);
    GRID_PUBLIC_INT TFilePicture* GetFilePicture(int ACol, int ARow);
    GRID_PUBLIC_INT void RemoveFilePicture(int ACol, int ARow);
    GRID_PUBLIC_INT void AddIcon(int ACol, int ARow, TIcon* AIcon, TCellHAlign hal, TCellVAlign val);
    GRID_PUBLIC_INT TIcon* CreateIcon(int ACol, int ARow, TCellHAlign hal, TCellVAlign val)
    {
        return CreateIcon(StoredColOf(ACol), ShownRowOf(ARow), hal, val);
    }
    TIcon* CreateIcon(TRealCol ACol, TDisplayRow ARow, TCellHAlign hal, TCellVAlign val);
    GRID_PUBLIC_INT void RemoveIcon(int ACol, int ARow);
    // The image-list kinds do nothing while GridImages is unassigned.
    GRID_PUBLIC_INT void AddImageIdx(int ACol, int ARow, int Aidx, TCellHAlign hal, TCellVAlign val)
    {
        AddImageIdx(StoredColOf(ACol), ShownRowOf(ARow), Aidx, hal, val);
    }
    void AddImageIdx(TRealCol ACol, TDisplayRow ARow, int Aidx, TCellHAlign hal, TCellVAlign val);
    GRID_PUBLIC_INT bool GetImageIdx(int ACol, int ARow, int& idx)
    {
        return GetImageIdx(StoredColOf(ACol), ShownRowOf(ARow), idx);
    }
    bool GetImageIdx(TRealCol ACol, TDisplayRow ARow, int& idx);
    GRID_PUBLIC_INT void SetImageIdx(int ACol, int ARow, int Idx)
    {
        SetImageIdx(StoredColOf(ACol), ShownRowOf(ARow), Idx);
    }
    void SetImageIdx(TRealCol ACol, TDisplayRow ARow, int Idx);
    GRID_PUBLIC_INT void RemoveImageIdx(int ACol, int ARow);
    // The image shown is the number in the cell text; an empty text takes Aidx.
    GRID_PUBLIC_INT void AddDataImage(int ACol, int ARow, int Aidx, TCellHAlign hal, TCellVAlign val);
    GRID_PUBLIC_INT void RemoveDataImage(int ACol, int ARow);
    // The container's picture named by the cell text; an empty text takes AName.
    GRID_PUBLIC_INT void AddDataPicture(int ACol, int ARow, const String& AName, TCellHAlign hal, TCellVAlign val);
    GRID_PUBLIC_INT void RemoveDataPicture(int ACol, int ARow);
    // Dir 0 side by side, else stacked; the returned list repaints the cell.
    GRID_PUBLIC_INT TIntList* AddMultiImage(int ACol, int ARow, int Dir, TCellHAlign hal, TCellVAlign val);
    GRID_PUBLIC_INT void RemoveMultiImage(int ACol, int ARow);
    GRID_PUBLIC_INT void AddRotated(int ACol, int ARow, short AAngle, const String& s);
    // Turns the cell's object (a new one when there is none) into rotated
    // text; what the old kind held goes.
    GRID_PUBLIC_INT void SetRotated(int ACol, int ARow, short AAngle);
    GRID_PUBLIC_INT void RemoveRotated(int ACol, int ARow);
    GRID_PUBLIC_INT void AddProgress(int ACol, int ARow, TColor FGColor, TColor BKColor);
    GRID_PUBLIC_INT void AddProgressEx(int ACol, int ARow, TColor FGColor, TColor FGTextColor, TColor BKColor,
        TColor BKTextColor);
    GRID_PUBLIC_INT void AddProgressFormatted(int ACol, int ARow, TColor FGColor, TColor FGTextColor, TColor BKColor,
        TColor BKTextColor, const String& Fmt, int Min, int Max, double Scale);
    GRID_PUBLIC_INT void RemoveProgress(int ACol, int ARow);
    GRID_PUBLIC_INT void AddLumProgress(int ACol, int ARow, int Min, int Max);
    GRID_PUBLIC_INT void RemoveLumProgress(int ACol, int ARow);
    GRID_PUBLIC_INT void AddProgressPie(int ACol, int ARow, TColor Color, int Value);
    GRID_PUBLIC_INT void SetProgressPie(int ACol, int ARow, int Value);
    GRID_PUBLIC_INT void RemoveProgressPie(int ACol, int ARow);
    GRID_PUBLIC_INT void AddRangeIndicator(int ACol, int ARow, int Range, TColor NegColor, TColor PosColor,
        bool ShowValue);
    GRID_PUBLIC_INT void RemoveRangeIndicator(int ACol, int ARow);
    GRID_PUBLIC_INT void AddShape(int ACol, int ARow, int Shape, TColor FillColor, TColor LineColor, TCellHAlign hal,
        TCellVAlign val);
    GRID_PUBLIC_INT void SetShapeColor(int ACol, int ARow, TColor FillColor)
    {
        SetShapeColor(StoredColOf(ACol), ShownRowOf(ARow), FillColor);
    }
    void SetShapeColor(TRealCol ACol, TDisplayRow ARow, TColor FillColor);
    GRID_PUBLIC_INT TColor GetShapeColor(int ACol, int ARow)
    {
        return GetShapeColor(StoredColOf(ACol), ShownRowOf(ARow));
    }
    TColor GetShapeColor(TRealCol ACol, TDisplayRow ARow);
    GRID_PUBLIC_INT void RemoveShape(int ACol, int ARow);
    GRID_PUBLIC_INT void AddRating(int ACol, int ARow, int Scale, TColor FillColor, TColor EmptyColor);
    GRID_PUBLIC_INT void RemoveRating(int ACol, int ARow);
    GRID_PUBLIC_INT void AddScrollBar(int ACol, int ARow, bool AutoRange);
    GRID_PUBLIC_INT bool HasAutoRangeScrollBar(int ACol, int ARow);
    GRID_PUBLIC_INT void RemoveScrollBar(int ACol, int ARow);
    GRID_PUBLIC_INT int GetScrollPosition(int ACol, int ARow)
    {
        return GetScrollPosition(StoredColOf(ACol), ShownRowOf(ARow));
    }
    int GetScrollPosition(TRealCol ACol, TDisplayRow ARow);
    GRID_PUBLIC_INT void SetScrollProp(int ACol, int ARow, TScrollProp Prop);
    GRID_PUBLIC_INT TScrollProp GetScrollProp(int ACol, int ARow)
    {
        return GetScrollProp(StoredColOf(ACol), ShownRowOf(ARow));
    }
    TScrollProp GetScrollProp(TRealCol ACol, TDisplayRow ARow);
    // Error markers on the text, kept apart from every kind's own values.
    GRID_PUBLIC_INT void AddMarker(int ACol, int ARow, int ErrPos, int ErrLen);
    GRID_PUBLIC_INT void RemoveMarker(int ACol, int ARow) { RemoveMarker(StoredColOf(ACol), ShownRowOf(ARow)); }
    void RemoveMarker(TRealCol ACol, TDisplayRow ARow);
    void RemoveAllMarkers();
    GRID_PUBLIC_INT void GetMarker(int ACol, int ARow, int& ErrPos, int& ErrLen);
    GRID_PUBLIC_INT void AddComment(int ACol, int ARow, const String& Comment)
    {
        AddComment(StoredColOf(ACol), ShownRowOf(ARow), Comment);
    }
    void AddComment(TRealCol ACol, TDisplayRow ARow, const String& Comment);
    GRID_PUBLIC_INT void AddColorComment(int ACol, int ARow, const String& Comment, TColor Color)
    {
        AddColorComment(StoredColOf(ACol), ShownRowOf(ARow), Comment, Color);
    }
    void AddColorComment(TRealCol ACol, TDisplayRow ARow, const String& Comment, TColor Color);
    GRID_PUBLIC_INT void SetComment(int ACol, int ARow, const String& Value);
    GRID_PUBLIC_INT String GetComment(int ACol, int ARow);
    // The comment, or a picture's caption.
    GRID_PUBLIC_INT bool IsComment(int ACol, int ARow, String& comment)
    {
        return IsComment(StoredColOf(ACol), ShownRowOf(ARow), comment);
    }
    bool IsComment(TRealCol ACol, TDisplayRow ARow, String& comment);
    GRID_PUBLIC_INT void RemoveComment(int ACol, int ARow) { RemoveComment(StoredColOf(ACol), ShownRowOf(ARow)); }
    void RemoveComment(TRealCol ACol, TDisplayRow ARow);
    void RemoveAllComments();
    GRID_PUBLIC_INT void AddInterfacedCell(int ACol, int ARow, TObject* AObject);
    GRID_PUBLIC_INT TObject* GetInterfacedCell(int ACol, int ARow);
    GRID_PUBLIC_INT void RemoveInterfacedCell(int ACol, int ARow);
    // Lets OnProgressColor change a progress cell's four colours.
    GRID_PUBLIC_INT virtual void ProgressColors(int ACol, int ARow, TColor& ColorFG, TColor& ColorBK,
        TColor& TextColorFG, TColor& TextColorBK);
    void ProgressColors(TRealCol ACol, TDisplayRow ARow, TColor& ColorFG, TColor& ColorBK, TColor& TextColorFG,
        TColor& TextColorBK)
    {
        GRID_CALLS_PUBLIC_INT(ProgressColors(ACol.Value, ARow.Value, ColorFG, ColorBK, TextColorFG, TextColorBK));
    }
    // Whether OnRatingChange lets a new rating in.
    GRID_PUBLIC_INT virtual bool RatingChanging(int ACol, int ARow, double& NewRate);
    bool RatingChanging(TRealCol ACol, TDisplayRow ARow, double& NewRate)
    {
        bool Allow;
        GRID_CALLS_PUBLIC_INT(Allow = RatingChanging(ACol.Value, ARow.Value, NewRate));
        return Allow;
    }
    TProgressColorEvent OnProgressColor;
    TRatingChangeEvent OnRatingChange;
    // A scroll-bar cell object takes the page and range (when its range
    // follows the text).
    GRID_PUBLIC_INT virtual void SetCellScrollBarRange(int ACol, int ARow, int Page, int Range);
    void SetCellScrollBarRange(TRealCol ACol, TDisplayRow ARow, int Page, int Range)
    {
        GRID_CALLS_PUBLIC_INT(SetCellScrollBarRange(ACol.Value, ARow.Value, Page, Range));
    }
    // Whether the cell shows its text turned by Angle degrees.
    GRID_PUBLIC_INT virtual bool IsRotated(int ACol, int ARow, int& Angle);
    bool IsRotated(TRealCol ACol, TDisplayRow ARow, int& Angle)
    {
        bool Rotated;
        GRID_CALLS_PUBLIC_INT(Rotated = IsRotated(ACol.Value, ARow.Value, Angle));
        return Rotated;
    }

    // ---- [paint] object painting (DedOzovedUradPaintObject.cpp) ----
    static int ClampPercent(int Value) { return std::clamp(Value, 0, 100); }
    // The origin of a text of extents A..D rotated by Angle in Rect (HA 0
    // left, 1 right, 2 centre; VA 0 top, 1 centre, 2 bottom).
    static void RotatedTextOrigin(TRect& Rect, Byte HA, Byte VA, int A, int B, int C, int D, int Angle);
    // The extent of Text (plus one "w") in the grid's canvas font and its
    // origin turned by Angle inside Rect shrunk by 2.
    void PlaceRotatedText(TRect& Rect, TSize& Size, int Angle, const String& Text, Byte HA, Byte VA);
    // The object the cell paints (stored column) and the room it takes;
    // nullptr for a cell whose object shows nothing.
    GRID_PUBLIC_INT virtual TObject* GetCellGraphicMetrics(int ACol, int ARow, int& W, int& H, bool& TextBeside,
        TCellHAlign& HAlign, TCellVAlign& VAlign);
    TObject* GetCellGraphicMetrics(TRealCol ACol, TDisplayRow ARow, int& W, int& H, bool& TextBeside,
        TCellHAlign& HAlign, TCellVAlign& VAlign)
    {
        TObject* Graphic;
        GRID_CALLS_PUBLIC_INT(Graphic = GetCellGraphicMetrics(ACol.Value, ARow.Value, W, H, TextBeside, HAlign,
            VAlign));
        return Graphic;
    }
    // Places and draws the cell's object in R, beside a text TextWidth wide.
    GRID_PUBLIC_INT virtual void DrawCellGraphic(TCanvas* ACanvas, int ACol, int ARow, TRect R, TObject* Graphic,
        int TextWidth, TAlignment HA, TVAlignment VA);
    void DrawCellGraphic(TCanvas* ACanvas, TRealCol ACol, TDisplayRow ARow, TRect R, TObject* Graphic, int TextWidth,
        TAlignment HA, TVAlignment VA)
    {
        GRID_CALLS_PUBLIC_INT(DrawCellGraphic(ACanvas, ACol.Value, ARow.Value, R, Graphic, TextWidth, HA, VA));
    }
    // The sort glyph of a header (display column ACol) centred on (X, Y).
    GRID_PUBLIC_INT virtual void DrawSortIndicator(TCanvas* ACanvas, int ACol, int Y, int X);
    void DrawSortIndicator(TCanvas* ACanvas, TDisplayCol ACol, int Y, int X)
    {
        GRID_CALLS_PUBLIC_INT(DrawSortIndicator(ACanvas, ACol.Value, Y, X));
    }
    // The red zigzag under characters ErrFrom .. ErrFrom + ErrLen - 1 of a
    // text shown in R, measured with one hidden edit the grid keeps.
    virtual void DrawErrorUnderline(TCanvas* ACanvas, TRect R, const String& Text, int ErrFrom, int ErrLen);

private:
    // Set while a stored row out of view gets its display text.
    bool FStoredRowText { false };
    TPoint FHotButtonCell { -1, -1 };
    // The hidden single-line edit DrawErrorUnderline measures with.
    TCustomEdit* FErrorMeter { nullptr };
    // Checks a radio button and unchecks the others of its run.
    void UncheckRadioRun(int ACol, int ARow, TRadioButtonGroup Group);
    // The object a call addressed by display column means.
    TCellGraphic* DisplayCellGraphic(int ACol, int ARow);
    // Node glyph and tree of a ctNode cell.
    void DrawNodeGraphic(TCanvas* ACanvas, int ACol, int ARow, TRect R, TCellGraphic* G);
    void DrawButtonGraphic(TCanvas* ACanvas, int ACol, int ARow, TRect R, TRect G, TCellGraphic* Obj);
    void DrawRotatedGraphic(TCanvas* ACanvas, int ACol, int ARow, TRect R, TCellGraphic* G, TAlignment HA,
        TVAlignment VA);
    // A cell's float value, 0 for a text that is no number.
    double GraphicFloatValue(int ACol, int ARow);
    // What the check box and radio painters need of this grid.
    RirEvoz::TCheckRadioContext CheckRadioContext();
    // Right to left, a cell shows as the mirror image of its left-to-right
    // self: its objects stand mirrored within it (at the right for one
    // before the text), the text's room is taken on their side, plain text
    // takes the other alignment, and a press looks for each object where it
    // is drawn.
    bool MirrorsCellLayout() const { return UseRightToLeftAlignment() && !FNoRTLOrientation; }
    // R mirrored within Cell when the cell's layout is mirrored.
    TRect ShownInCell(const TRect& R, const TRect& Cell) const;
    // How far X lies into the cell (display column) from the end its
    // layout starts at: the left, or the right when mirrored.
    int OffsetInCell(int ACol, int ARow, int X);

public:

    // ---- [window] hooks and notifications (DedOzovedUradHooks.cpp) ----
    // Cells changed in bulk (real columns): every registered notifier in
    // registration order, then OnCellsChanged, then the footer.
    virtual void DoCellsChanged(const TRect& R);
    // Exports, calculations and row sizing announce their start (with the
    // first row), each row they visit and their end (row -1); the clipboard
    // paste announces its rows likewise. Nothing happens here.
    virtual void ExportNotification(TGridExportState /*AState*/, int /*ARow*/) { }
    virtual void ImportNotification(TGridImportState /*AState*/, int /*ARow*/) { }
    // A cell's text as filter matching, alignment and measuring read it.
    GRID_PUBLIC_INT virtual String FilterCellText(int ACol, int ARow)
    {
        return GetCellEx(StoredColOf(ACol), ShownRowOf(ARow));
    }
    // The width FitColumnWidth is about to give a column, and the width a
    // mouse sizing left; both fire OnUpdateColumnSize.
    GRID_PUBLIC_INT virtual void UpdateAutoColumnSize(int ACol, int& AWidth);
    void UpdateAutoColumnSize(TDisplayCol ACol, int& AWidth)
    {
        GRID_CALLS_PUBLIC_INT(UpdateAutoColumnSize(ACol.Value, AWidth));
    }
    GRID_PUBLIC_INT virtual void UpdateColumnSize(int ACol, int& AWidth);
    void UpdateColumnSize(TDisplayCol ACol, int& AWidth)
    {
        GRID_CALLS_PUBLIC_INT(UpdateColumnSize(ACol.Value, AWidth));
    }
    // The text inset on both sides (one side with XYOffsetTopLeftOnly).
    int XYOffsetWidth() const { return FXYOffsetTopLeftOnly ? FXYOffset.X : 2 * FXYOffset.X; }
    int XYOffsetHeight() const { return FXYOffsetTopLeftOnly ? FXYOffset.Y : 2 * FXYOffset.Y; }
    // With Multilinecells, the most lines among the row's stored texts;
    // else 1.
    GRID_PUBLIC_INT int RowLineCount(int ARow) { return RowLineCount(ShownRowOf(ARow)); }
    int RowLineCount(TDisplayRow ARow);
    TPoint GetXYOffset() const { return FXYOffset; }
    void SetXYOffset(TPoint Value);
    // Stores without repainting.
    void UpdateXYOffset(int X, int Y) { FXYOffset = TPoint(X, Y); }
    TPoint GetXYRTFOffset() const { return FXYRTFOffset; }
    void SetXYRTFOffset(TPoint Value);
    bool GetXYOffsetTopLeftOnly() const { return FXYOffsetTopLeftOnly; }
    void SetXYOffsetTopLeftOnly(bool Value);
    // More hooks a descendant replaces; each fires its event when assigned.
    GRID_PUBLIC_INT virtual void DoFixedEdit(int ACol, int ARow, TGridFixedCellEditor& AEditor, TStrings* Values);
    void DoFixedEdit(TDisplayCol ACol, TDisplayRow ARow, TGridFixedCellEditor& AEditor, TStrings* Values)
    {
        GRID_CALLS_PUBLIC_INT(DoFixedEdit(ACol.Value, ARow.Value, AEditor, Values));
    }
    // The default editor's text after a key release or focus loss.
    virtual void EditorTextHook(const String& /*Text*/, int& /*Pos*/, int /*SelStart*/) { }
    // Allow comes in True; an editor opens only when it stays True.
    GRID_PUBLIC_INT virtual bool DoBeforeEdit(int ACol, int ARow);
    bool DoBeforeEdit(TRealCol ACol, TDisplayRow ARow)
    {
        bool Result;
        GRID_CALLS_PUBLIC_INT(Result = DoBeforeEdit(ACol.Value, ARow.Value));
        return Result;
    }
    // A row inserted or deleted by the keyboard (a node grid keeps its node
    // spans in step through the data views): display rows, except that a
    // grid with nodes inserts at the stored row ARow.
    GRID_PUBLIC_INT virtual void DoAutoInsertRow(int ARow);
    GRID_PUBLIC_INT virtual void DoAutoDeleteRow(int ARow);
    virtual void DoFilterDone();
    GRID_PUBLIC_INT virtual void DoFilterShow(int ACol, bool& Allow);
    void DoFilterShow(TDisplayCol ACol, bool& Allow)
    {
        GRID_CALLS_PUBLIC_INT(DoFilterShow(ACol.Value, Allow));
    }
    GRID_PUBLIC_INT virtual void DoFilterClose(int ACol);
    void DoFilterClose(TRealCol ACol)
    {
        GRID_CALLS_PUBLIC_INT(DoFilterClose(ACol.Value));
    }
    virtual void DoBeforeFilter();
    virtual String DefaultCheckTrueText() { return FCheckTrue; }
    virtual String DefaultCheckFalseText() { return FCheckFalse; }
    // The search footer panel's height: 34 pixels at 100 %, never less.
    virtual int SearchPanelHeight();
    virtual void DoHoverButtonsShow(int X, int Y, bool& Allow);
    virtual void DoIntelliZoom();
    // The text exports take: the display text.
    GRID_PUBLIC_INT virtual String ExportCell(int ACol, int ARow)
    {
        return GetCellEx(StoredColOf(ACol), ShownRowOf(ARow));
    }
    String ExportCell(TRealCol ACol, TDisplayRow ARow)
    {
        String Result;
        GRID_CALLS_PUBLIC_INT(Result = ExportCell(ACol.Value, ARow.Value));
        return Result;
    }
    // The filter-edit row's text of the column becomes its filter
    // condition. With OnFilterEditUpdate clearing FDoAutoEditFilter the
    // grid posts "FilterEditUpdate" and leaves the filtering to the
    // application (OnFilterEditDone).
    GRID_PUBLIC_INT void ApplyFilterEdit(int ACol, TFilterType FilterType)
    {
        ApplyFilterEdit(StoredColOf(ACol), FilterType);
    }
    void ApplyFilterEdit(TRealCol ACol, TFilterType FilterType);
    // What ApplyFilterEdit left for the application.
    bool GetDoAutoEditFilter() const { return FDoAutoEditFilter; }
    void SetDoAutoEditFilter(bool Value) { FDoAutoEditFilter = Value; }
    const String& GetEditFilterCondition() const { return FEditFilterCondition; }
    TFilterType GetEditFilterType() const { return FEditFilterType; }
    int GetEditFilterColumn() const { return FEditFilterColumn; }
    // The one selection listener, held by reference count until released
    // (or replaced).
    void RegisterSelListener(ITDedOzovedUradSelect* AListener) { FISelect = AListener; }
    void UnRegisterSelListener(ITDedOzovedUradSelect* /*AListener*/) { FISelect.reset(); }
    ITDedOzovedUradSelect* GetSelListener() const { return FISelect.get(); }
    // The popup menu of the fixed cells' drop-down buttons.
    TPopupMenu* GetFixedDropDownMenu() const { return FFixedDropDownMenu; }
    void SetFixedDropDownMenu(TPopupMenu* Value);
    // The <hi> colours of every grid's mini-HTML (the engine keeps one pair).
    TColor GetHighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor Value);
    TColor GetHighlightTextColor() const { return FHighlightTextColor; }
    void SetHighlightTextColor(TColor Value);
    // Follows the Office theme: the look adapts now and whenever the shared
    // theme notifier reports a change.
    bool GetAutoThemeAdapt() const { return FAutoThemeAdapt; }
    void SetAutoThemeAdapt(bool Value);
    int GetZoomFactor() const { return FZoomFactor; }
    void SetZoomFactor(int Value);
    TFixedEditEvent OnFixedEdit;
    TBeforeEditEvent OnBeforeEdit;
    TAutoAddRowEvent OnAutoDeleteRow;
    TNotifyEvent OnFilterDone;
    TNotifyEvent OnBeforeFilter;
    TFilterShowEvent OnFilterShow;
    TAutoAddRowEvent OnFilterClose;
    TFilterEditEvent OnFilterEditDone;
    THoverButtonsShowEvent OnHoverButtonsShow;
    TNotifyEvent OnIntelliZoom;

private:
    bool FDoAutoEditFilter { false };
    String FEditFilterCondition;
    TFilterType FEditFilterType { ftNone };
    int FEditFilterColumn { -1 };
    TComPtr<ITDedOzovedUradSelect> FISelect;
    TPopupMenu* FFixedDropDownMenu { nullptr };
    TColor FHighlightColor { clHighlight };
    TColor FHighlightTextColor { clHighlightText };
    bool FAutoThemeAdapt { false };
    int FZoomFactor { 0 };

public:

    // ---- [store] calculations (DedOzovedUradCalc.cpp) ----
    // Stored column. FromRow or ToRow -1 stands for all normal rows. A range
    // that reaches past the rows in view is taken as real rows, so hidden
    // rows count too. Texts that are no number are skipped (an empty cell
    // reads 0); averages and the standard deviation divide by the rows of
    // the range, not by the cells counted.
    //
    // The typed forms walk the rows the caller names: rows in view, or
    // stored rows (those out of view too), both ends included.
    struct TCalcRows {
        int From, To;
        bool Stored;
        TCalcRows(TIndexRange<TDisplayRow> Rows) : From(Rows.First().Value), To(Rows.Last().Value), Stored(false) { }
        TCalcRows(TIndexRange<TRealRow> Rows) : From(Rows.First().Value), To(Rows.Last().Value), Stored(true) { }
    };
    GRID_PUBLIC_INT double ColumnSum(int ACol, int FromRow, int ToRow)
    {
        return ColumnSum(StoredColOf(ACol), CalcRowsOf(FromRow, ToRow));
    }
    double ColumnSum(TRealCol ACol, TCalcRows Rows);
    GRID_PUBLIC_INT double ColumnAvg(int ACol, int FromRow, int ToRow)
    {
        return ColumnAvg(StoredColOf(ACol), CalcRowsOf(FromRow, ToRow));
    }
    double ColumnAvg(TRealCol ACol, TCalcRows Rows);
    // 0 when the range holds no number.
    GRID_PUBLIC_INT double ColumnMin(int ACol, int FromRow, int ToRow)
    {
        return ColumnMin(StoredColOf(ACol), CalcRowsOf(FromRow, ToRow));
    }
    double ColumnMin(TRealCol ACol, TCalcRows Rows);
    GRID_PUBLIC_INT double ColumnMax(int ACol, int FromRow, int ToRow)
    {
        return ColumnMax(StoredColOf(ACol), CalcRowsOf(FromRow, ToRow));
    }
    double ColumnMax(TRealCol ACol, TCalcRows Rows);
    // Population form (divided by the row count).
    GRID_PUBLIC_INT double ColumnStdDev(int ACol, int FromRow, int ToRow)
    {
        return ColumnStdDev(StoredColOf(ACol), CalcRowsOf(FromRow, ToRow));
    }
    double ColumnStdDev(TRealCol ACol, TCalcRows Rows);
    // Distinct display texts, case ignored (an empty text counts).
    GRID_PUBLIC_INT double ColumnDistinct(int ACol, int FromRow, int ToRow)
    {
        return ColumnDistinct(StoredColOf(ACol), CalcRowsOf(FromRow, ToRow));
    }
    double ColumnDistinct(TRealCol ACol, TCalcRows Rows);
    GRID_PUBLIC_INT double ColumnCount(int ACol, int FromRow, int ToRow);
    // What OnColumnCalc / OnGroupCalc answer; 0 without a handler.
    GRID_PUBLIC_INT double ColumnCustomCalc(int ACol, int FromRow, int ToRow);
    GRID_PUBLIC_INT double GroupCalcValue(int ACol, int FromRow, int ToRow)
    {
        return FireGroupCalc(ACol, FromRow, ToRow);
    }
    double GroupCalcValue(TRealCol ACol, TCalcRows Rows) { return FireGroupCalc(ACol.Value, Rows.From, Rows.To); }
    // The base cells of fromCol..toCol of a display row.
    GRID_PUBLIC_INT double RowSum(int ARow, int fromCol, int toCol)
    {
        return RowSum(ShownRowOf(ARow), StoredColOf(fromCol), StoredColOf(toCol));
    }
    double RowSum(TDisplayRow ARow, TRealCol fromCol, TRealCol toCol);
    GRID_PUBLIC_INT double RowAvg(int ARow, int fromCol, int toCol);
    GRID_PUBLIC_INT double RowMin(int ARow, int fromCol, int toCol);
    GRID_PUBLIC_INT double RowMax(int ARow, int fromCol, int toCol);
    // Every cell of the (normalised) rectangle, rows as real rows; a text
    // that is no number raises ERirEvozError. A merged area counts once,
    // here and in the selection's calculations.
    double RectCalc(const TGridRect& GR, TCalcType CalcType);
    double RectSum(const TGridRect& GR) { return RectCalc(GR, ctSum); }
    double RectAvg(const TGridRect& GR) { return RectCalc(GR, ctAvg); }
    double RectMin(const TGridRect& GR) { return RectCalc(GR, ctMin); }
    double RectMax(const TGridRect& GR) { return RectCalc(GR, ctMax); }
    // The cells the selection shows, wherever hidden lines put them.
    double SelectionSum() { return SelectionCalc(ctSum); }
    double SelectionAvg() { return SelectionCalc(ctAvg); }
    double SelectionMin() { return SelectionCalc(ctMin); }
    double SelectionMax() { return SelectionCalc(ctMax); }
    // The export texts of the column (hidden rows included), each once, in
    // sorted order and in the form met first; CaseSensitive tells "a" and
    // "A" apart.
    GRID_PUBLIC_INT std::unique_ptr<TStringList> DistinctValues(int ACol, bool CaseSensitive);
    // The footer row's calculations (FloatingFooter in fsFixedLastRow),
    // for one column or, with -1, for all.
    GRID_PUBLIC_INT virtual void CalcFooter(int ACol);
    void CalcFooter(TRealCol ACol) { GRID_CALLS_PUBLIC_INT(CalcFooter(ACol.Value)); }
    // Every footer column again, after a paste or a fill.
    virtual void RecalcFooters() { CalcAllFooters(); }
    GRID_PUBLIC_INT virtual void ComputeFooterCells(int ACol);
    // Repaints the floating footer.
    virtual void UpdateFooter();
    void FooterChanged() override;
    // Places the controls again, which lets one its cell no longer holds go.
    void CellControlLetGo() override;
    TGroupCalcEvent OnGroupCalc;
    TGroupCalcEvent OnColumnCalc;
    // Value comes in empty; acCUSTOM footer cells take it.
    TCalcFooterEvent OnFooterCalc;

private:
    // A cell's number as Floats (display row) / AllFloats (real row) read
    // it; False for a text that is no number.
    bool TryFloats(TRealCol c, TDisplayRow r, double& Value);
    bool TryAllFloats(TRealCol c, TRealRow r, double& Value);
    double SelectionCalc(TCalcType CalcType);
    // A block's calculation, by shown or stored lines.
    double AreaBlockCalc(const TGridRect& GR, TCalcType CalcType, bool Shown);
    // Every footer column (CalcFooter's -1), through the overridable form.
    void CalcAllFooters() { GRID_CALLS_PUBLIC_INT(CalcFooter(-1)); }
    // The rows of an int range: -1 at either end stands for every normal
    // row; a range past the rows in view is taken as stored rows.
    TCalcRows CalcRowsOf(int FromRow, int ToRow);
    double FireGroupCalc(int ACol, int FromRow, int ToRow);
    // Whether row r of an aggregate's range is a header or summary row
    // grouping made, in view (no data).
    bool IsGroupingRow(TCalcRows Rows, int r);
    // Whether column c's cell in row r of an aggregate's range holds what a
    // group calculation wrote there (no value of the column).
    bool HoldsGroupCalc(TRealCol c, TCalcRows Rows, int r);
    // Whether the cell of stored row R with properties p and text Text
    // holds a group calculation's subtotal in a node row.
    bool HoldsNodeCalc(TRealRow R, const TCellProperties* p, const String& Text) const;
    // Visits the counted rows of a column aggregate with each row's number;
    // gives the number of the range's rows that hold no data of the column
    // (headers and summary rows grouping made, a group calculation's cells).
    template<class Visit>
    int ForEachColumnValue(TRealCol Col, TCalcRows Rows, Visit Fn);
    // Visits the numbers of a row's base cells.
    template<class Visit>
    void ForEachRowValue(TDisplayRow Row, TRealCol First, TRealCol Last, Visit Fn);

public:

    // ---- [input] focus cell, row flags and cell navigation (DedOzovedUradNavigation.cpp) ----
    // Row's setter. A row above the normal rows goes to the first normal
    // row; tells OnRowUpdate and a synchronised grid (SyncGrid.SelectionRow).
    virtual void SetRowEx(int Value);
    // The platform grid's SetRow, reached through a plain grid pointer (a
    // synchronised partner, the platform's own row moves), runs SetRowEx.
    void SetRow(int Value) override { SetRowEx(Value); }
    // Row, then column (display column).
    GRID_PUBLIC_INT void GotoCell(int ACol, int ARow) { GotoCell(ShownColOf(ACol), ShownRowOf(ARow)); }
    void GotoCell(TDisplayCol ACol, TDisplayRow ARow);
    // Focuses the grid, goes to the cell and shows the in-place editor.
    GRID_PUBLIC_INT void EditCell(int ACol, int ARow);
    // The platform's move with the selection anchor, scrolling the cell into view.
    GRID_PUBLIC_INT void MoveFocusTo(int ACol, int ARow) { MoveFocusTo(ShownColOf(ACol), ShownRowOf(ARow)); }
    void MoveFocusTo(TDisplayCol ACol, TDisplayRow ARow);
    // Per real row; the modified mark is drawn in column 0. A negative row
    // reads False and is not written. The grid's own code passes the typed
    // row.
    GRID_PUBLIC_INT bool GetRowModified(int ARow) const { return GetRowModified(StoredRowOf(ARow)); }
    GRID_PUBLIC_INT void SetRowModified(int ARow, bool Value) { SetRowModified(StoredRowOf(ARow), Value); }
    bool GetRowModified(TRealRow ARow) const { return FModifiedRows.Get(ARow); }
    void SetRowModified(TRealRow ARow, bool Value);
    int GetModifiedRowCount() const { return FModifiedRows.CountOf(true); }
    void ClearModifiedRows();
    // Per real row; disabling the focus row first moves the focus to the
    // first enabled row. A negative row reads True and is not written.
    GRID_PUBLIC_INT bool GetRowEnabled(int ARow) const { return GetRowEnabled(StoredRowOf(ARow)); }
    GRID_PUBLIC_INT void SetRowEnabled(int ARow, bool Value) { SetRowEnabled(StoredRowOf(ARow), Value); }
    bool GetRowEnabled(TRealRow ARow) const { return FEnabledRows.Get(ARow); }
    void SetRowEnabled(TRealRow ARow, bool Value);
    // The stored rows that are modified, disabled or (persistently)
    // selected, taken before rows are rearranged in a way no single step
    // carries their flags through, and put back at the rows' new stored
    // rows (NewRow gives one for an old one, -1 for a row that went).
    struct TRowFlags {
        std::vector<int> Modified, Disabled, Selected, Filtered;
        std::vector<std::pair<int, int>> UndoTags; // stored row, tag
        std::vector<int> Heights; // the height each stored row had before it was suppressed
        std::vector<TMergeLines> Merges;           // the merged areas' lines
    };
    TRowFlags TakeRowFlags() const;
    void PutRowFlags(const TRowFlags& Flags, const std::function<int(int)>& NewRow);
    // The advance to the next cell in Navigation.AdvanceDirection order
    // (display column), skipping what cannot take the cursor, wrapping and
    // appending rows or columns as Navigation asks. The search visits each
    // cell at most once; when no cell takes the focus it stays where it was.
    // The cursor walk out of an editor: the display column beside Col in
    // the direction when it holds a control cell (check box, radio,
    // button), which takes the focus without an advance; -1 otherwise.
    GRID_PUBLIC_INT int ControlCellBeside(int Col, int Row, bool Forward)
    {
        return ControlCellBeside(ShownColOf(Col), ShownRowOf(Row), Forward);
    }
    int ControlCellBeside(TDisplayCol Col, TDisplayRow Row, bool Forward);
    // The walk on from the cell (Col, Row) along its row whatever the
    // advance order, forward from the last column of its merge span.
    GRID_PUBLIC_INT void WalkAlongRow(int Col, int Row, bool Forward)
    {
        WalkAlongRow(ShownColOf(Col), ShownRowOf(Row), Forward);
    }
    void WalkAlongRow(TDisplayCol Col, TDisplayRow Row, bool Forward);
    GRID_PUBLIC_INT virtual void MoveToNextCell(int ACol, int ARow, bool Force, bool AutoEdit, bool Forward,
        bool Again, bool ShowEditor);
    void MoveToNextCell(TDisplayCol ACol, TDisplayRow ARow, bool Force, bool AutoEdit, bool Forward, bool Again,
        bool ShowEditor)
    {
        GRID_CALLS_PUBLIC_INT(MoveToNextCell(ACol.Value, ARow.Value, Force, AutoEdit, Forward, Again, ShowEditor));
    }
    // The next cell after (ACol, ARow) in advance order that takes the
    // cursor; (-1, -1) when none.
    GRID_PUBLIC_INT TPoint NextAdvanceCell(int ACol, int ARow)
    {
        return NextAdvanceCell(ShownColOf(ACol), ShownRowOf(ARow));
    }
    TPoint NextAdvanceCell(TDisplayCol ACol, TDisplayRow ARow);
    // Display column. In editing mode an editable cell, otherwise any cell
    // that is not fixed; never a column of width 0; OnSelectCell has the
    // last word.
    GRID_PUBLIC_INT bool CellTakesCursor(int ACol, int ARow)
    {
        return CellTakesCursor(ShownColOf(ACol), ShownRowOf(ARow));
    }
    bool CellTakesCursor(TDisplayCol ACol, TDisplayRow ARow);
    int FirstCursorCol();
    // The first / last column of the row that takes the cursor; -1 when none.
    GRID_PUBLIC_INT int FirstCellInRow(int ARow) { return FirstCellInRow(ShownRowOf(ARow)); }
    int FirstCellInRow(TDisplayRow ARow);
    GRID_PUBLIC_INT int LastCellInRow(int ARow) { return LastCellInRow(ShownRowOf(ARow)); }
    int LastCellInRow(TDisplayRow ARow);
    // The nearest column (row) at or after the given one, in the direction
    // of the move, whose width (height) is not 0.
    GRID_PUBLIC_INT int StepToVisibleCol(int ACol) { return StepToVisibleCol(ShownColOf(ACol)); }
    int StepToVisibleCol(TDisplayCol ACol);
    GRID_PUBLIC_INT int AdjacentVisibleCol(int ACol, bool Forward)
    {
        return AdjacentVisibleCol(ShownColOf(ACol), Forward);
    }
    int AdjacentVisibleCol(TDisplayCol ACol, bool Forward);
    GRID_PUBLIC_INT int AdjacentVisibleRow(int ARow) { return AdjacentVisibleRow(ShownRowOf(ARow)); }
    int AdjacentVisibleRow(TDisplayRow ARow);
    // Stored column. Grid-level editing is on and the cell may be edited.
    GRID_PUBLIC_INT bool IsEditable(int ACol, int ARow) { return IsEditable(StoredColOf(ACol), ShownRowOf(ARow)); }
    bool IsEditable(TRealCol ACol, TDisplayRow ARow);
    // A covered cell answers as its base; fixed cells are not editable.
    GRID_PUBLIC_INT bool IsCellEditable(int ACol, int ARow)
    {
        return IsCellEditable(StoredColOf(ACol), ShownRowOf(ARow));
    }
    bool IsCellEditable(TRealCol ACol, TDisplayRow ARow);
    // The cell's merged area's base is read-only and the program's can-edit
    // hook does not allow it anyway: no user's clear may empty it.
    bool LockedForUser(TRealCol ACol, TDisplayRow ARow);
    // The same of the cell itself, its area aside: what keeps a covered
    // cell once its area comes apart.
    bool OwnCellLocked(TRealCol ACol, TDisplayRow ARow);
    // Enter, Esc and type-ahead (Navigation.AutoGotoWhenSorted).
    void KeyPress(char16_t& Key) override;
    // The keys the grid asks for: typed characters for type-ahead, and
    // no Tab while Ctrl is held (Ctrl+Tab leaves the grid).
    void WMGetDlgCode(TMessage& Message);
    // The text the edit began with back into the cell (Esc while editing).
    virtual void RestoreCellFromCache();
    // The keyboard focus into a windowed control placed on the target of
    // an advance; True when it took it (it must be shown and enabled).
    virtual bool FocusCellControl(TWinControl* Control);
    // A left click inside the cell (and its release with WithMouseUp),
    // without the grid's OnMouseDown and OnMouseUp.
    GRID_PUBLIC_INT virtual void ClickCell(int ACol, int ARow, bool WithMouseUp);
    void ClickCell(TDisplayCol ACol, TDisplayRow ARow, bool WithMouseUp)
    {
        GRID_CALLS_PUBLIC_INT(ClickCell(ACol.Value, ARow.Value, WithMouseUp));
    }
    Char GetStartEditChar() const { return FStartEditChar; }
    int GetSearchTics() const { return FSearchTics; }
    void SetSearchTics(int Value) { FSearchTics = Value; }
    TRowUpdateEvent OnRowUpdate;
    TAutoAdvanceEvent OnAutoAdvance;
    TCellChangingEvent OnCellChanging;
    TAutoAddRowEvent OnAutoAddRow;
    TAutoAddRowEvent OnAutoInsertCol;

private:
    // One step of the advance from (ACol, ARow) to the next candidate;
    // False when the advance ends here.
    bool StepToNextCell(int& ACol, int& ARow, bool Forward);
    // Appends a row for the advance when OnCanAddRow allows; False when refused.
    bool AppendRowAtEnd(int& ARow);
    // Takes the target: the events may refuse or change it.
    void MoveOnTo(int ACol, int ARow, int StartCol, int StartRow);
    // The editor and check-box steps after the focus moved; False when
    // they end the advance (a cell control took the keyboard focus, or the
    // cell to edit may not be edited).
    bool ShowEditorAfterMove(int StartCol, int StartRow, bool AutoEdit);

    // Lines in sight. A row or column of size 0 (a row a suppressing filter
    // or a contracted node holds out, a line shut to 0) shows nowhere: no
    // key, advance or search leaves the focus there, and no key acts on a
    // cell there. Display indexes. A cell of a merged area is in sight
    // where any part of the area is: its base may stand on a suppressed row
    // while the area shows on the rows after it.
    bool RowInSight(int ARow) const;
    bool ColInSight(int ACol) const;
    bool CellInSight(int ACol, int ARow);
    bool FocusCellInSight() { return CellInSight(GetCol(), GetRow()); }
    // The first row (column) in sight from Start on, stepping by Step (1 or
    // -1) no further than Stop; -1 when none.
    int NextRowInSight(int Start, int Step, int Stop) const;
    int NextColInSight(int Start, int Step, int Stop) const;
    // Where a move of the focus from the cell From aimed at the cell To ends:
    // To when the cell is in sight (a merged area's cell where any part of
    // the area is); else on each axis it travelled along, To when the line
    // is in sight, else the nearest line in sight beyond To in the
    // direction of travel, else the nearest one back towards From (From
    // itself when it is in sight), From when no line of the grid is; on an
    // axis it did not travel along, the line it stands on.
    TPoint CellInSightFor(TPoint From, TPoint To);
    // A key or step moved the focus from From onto a line out of sight: it
    // goes on to the cell CellInSightFor names. True when it moved.
    bool KeepFocusInSight(TPoint From);
    // The focus to where a move from From aimed at Aim ends in sight (the
    // range's anchor kept while Shift extends it), and on to its area's
    // first cell. True when it moved.
    bool MoveFocusInSight(TPoint From, TPoint Aim);
    // Set while a key's own navigation runs: the cell change query refuses a
    // cell out of sight and notes it, so that the key goes on from there
    // instead of passing through a cell the user does not see.
    bool FKeyTravel { false };
    TPoint FUnseenTarget { -1, -1 };
    int FOldRowSel { -1 };
    bool FDisableChange { false };
    Char FStartEditChar { 0 };
    int FSearchTics { 0 };

    // ---- [input] keyboard and Tab (DedOzovedUradKeys.cpp, DedOzovedUradTabs.cpp) ----
public:
    using TRadioClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, int AIdx)>;
    using TClipboardDoneEvent = std::function<void(TObject* Sender, const TGridRect& CellRect)>;
    using TCanDeleteRowEvent = std::function<void(TObject* Sender, int ARow, bool& CanDelete)>;
    void KeyDown(WORD& Key, TShiftState Shift) override;
    void KeyUp(WORD& Key, TShiftState Shift) override;
    // The focus cell goes to the cell; the editor opens once the current
    // message has been handled ("GridEditShow" posted to the grid).
    GRID_PUBLIC_INT void LaunchEdit(int ACol, int ARow);
    // The next cell after an edit: the filter row's next column editor, or
    // the advance to the next cell.
    GRID_PUBLIC_INT virtual void NextEdit(int ACol, int ARow, bool AForward);
    // Asks the cell change query again for the focus cell.
    void Select();
    // The fixed right columns that are not hidden.
    int VisibleFixedRightCols();
    // The first / last normal row (column) with a height (width), the row
    // (column) of the focus when none has; the focus does not move.
    int FirstVisibleRow();
    int LastVisibleRow();
    int FirstVisibleCol();
    int LastVisibleCol();
    // A key left a selection other than the one the last key left: the
    // selection-changed notification, unless rows are selected disjunctly.
    void NotifyKeySelectionChange();
    // One press of Tab (Backward: Shift+Tab) from the focus cell. False
    // only when the key went on to the parent form's next control.
    bool NavigateFromEditor(bool Backward);
    // Asked before a Tab move goes on into the next row.
    virtual bool CanTabToNextRow() { return true; }
    TPoint GetLastKeyCell() const { return FLastKeyCell; }
    std::function<void(TObject* Sender, int ACol, int ARow, bool State)> OnCheckBoxClick;
    TRadioClickEvent OnRadioClick;
    TButtonClickEvent OnRadioButtonClick;
    TClipboardDoneEvent OnClipboardCutDone;
    TClipboardDoneEvent OnClipboardCopyDone;
    TCanDeleteRowEvent OnCanDeleteRow;
    TAutoAddRowEvent OnAutoInsertRow;

protected:
    // Steps of the search footer and the cell's form controls.
    // Ctrl+F while the search footer shows: its edit takes the focus.
    virtual void FocusSearchFooterEdit();
    // Down on the last row while the search footer shows: nothing here.
    virtual void SearchFooterKeyUpdate() { }
    // Enter or F2 on a cell whose text holds form controls: the first of
    // them that edits takes the focus.
    GRID_PUBLIC_INT virtual void FocusFirstFormControl(int ACol, int ARow)
    {
        FocusNextHTMLControl(ACol, ARow, String());
    }
    void FocusFirstFormControl(TDisplayCol ACol, TDisplayRow ARow)
    {
        GRID_CALLS_PUBLIC_INT(FocusFirstFormControl(ACol.Value, ARow.Value));
    }
    // After F2 has been handled: nothing here.
    virtual void F2KeyHandled() { }

    // The base grid's key step, run so that the key's own move stops short
    // of a cell out of sight and goes on from there to one in sight.
    void HandleKeyDown(WORD& Key, TShiftState Shift) override;

private:
    // Each key ends with the focus in sight wherever its steps took it
    // (KeepFocusInSight after the steps of each handler).
    void WMKeyDown(TMessage& Message);
    void WMKeyDownSteps(TMessage& Message);
    void WMChar(TMessage& Message);
    void WMCharSteps(TMessage& Message);
    // Scrolls the focus cell to the middle of the view when it is out of
    // view, before typing opens its editor.
    void ScrollFocusCellInView();
    void WMKeyUp(TMessage& Message);
    // The Shift state OnKeyDown gets: Ctrl, Shift and the left Alt key.
    static TShiftState LiveShiftState();
    // The text of the focus cell is mini-HTML holding form controls.
    bool FocusCellHasFormControl();
    bool KeyScrollOnly(WORD Key);
    void KeyOnControlCell(WORD Key, int RealCol);
    // Home and End by Navigation.HomeEndKey; True when the key was handled.
    bool HomeEndKey(TMessage& Message, WORD Key, TShiftState Shift, int Row0, int LeftCol0);
    void KeyRowJump(WORD Key, TShiftState Shift, int Row0, int LeftCol0);
    // SkipFixedCells / SkipReadOnly: True when the walk used the key.
    bool KeySkip(WORD& Key, TShiftState Shift);
    // Navigation.AppendOnArrowDown: Down on the last normal row adds a row.
    void AppendOnArrowDownKey(WORD Key);
    void KeyClipboard(WORD Key, TShiftState Shift, bool& Done);
    void KeyInsertRow();
    void KeyDeleteRow();
    void KeyDisjunctSelect(WORD Key, TShiftState Shift, TSelRow R);
    void KeyUpDisjunctCells(WORD Key, TShiftState Shift, const TGridRect& S);
    // One Tab move from the focus cell; True when the move must go on
    // from the cell it reached (the cell cannot be stopped at).
    bool TabStep(bool Backward, bool& Result);
    void TabBackwardStep();
    bool TabForwardStep(bool& Result);
    bool TabLeftRightStep(bool& Result);
    // A data row Tab may stop in past a row's end: with height, and enabled
    // when SkipDisabledRows asks, as the arrow keys reach it.
    bool RowTakesTab(int ARow);
    // Hands Tab on to the parent form when Navigation asks; True when it did.
    bool TabToParent();
    // The focus to a cell Tab reached, without stopping on a cell of the way.
    void TabMoveTo(int ACol, int ARow);
    // Shift+Tab's move into another row, to the area of (ACol, ARow).
    void TabBackInto(int ACol, int ARow);
    // A cell a Tab walk down or up a column may stop at.
    bool TabStopsInColumn(int ACol, int ARow);
    TPoint FLastKeyCell { -1, -1 };
    TGridRect FMoveSelection { -1, -1, -1, -1 };
    bool FBlockSelChange { false };

public:

    // ---- [store] clearing and cell ranges (DedOzovedUradClear.cpp) ----
    // Empties the cells of a rectangle: text, and unless ClearTextOnly their
    // properties and cell objects (stored columns; display columns mapped
    // with SaveHiddenCells). A merged area reaching out of the rectangle
    // keeps its merge in every cell and loses only its text and the looks
    // of its cells inside.
    GRID_PUBLIC_INT virtual void ClearRect(int ACol1, int ARow1, int ACol2, int ARow2);
    // The grid's own forms: a block of stored columns, or the stored cells
    // of a block of shown ones.
    void ClearRect(TRealCol ACol1, TDisplayRow ARow1, TRealCol ACol2, TDisplayRow ARow2);
    void ClearRect(TDisplayCol ACol1, TDisplayRow ARow1, TDisplayCol ACol2, TDisplayRow ARow2);
private:
    // Splits the merged areas in view whose every row (Rows) or column is
    // selected, before the selected lines are cleared one at a time.
    void SplitAreasSelectedWhole(bool Rows);
    void ClearBlock(int ACol1, int ARow1, int ACol2, int ARow2, bool ShownCols);
    // The cell's object is the row's place among the others, not its
    // content: a clear keeps it with the row.
    bool KeptThroughClear(TRealCol Col, TDisplayRow Row);
    void UnGroupBeforeClearing();
public:
    // Every stored cell of the rows in view; counts, sizes, hidden columns
    // and the rows stored as hidden stay.
    void Clear();
    // Shows every hidden line first, then empties everything the grid ever held.
    void ClearAll();
    GRID_PUBLIC_INT void ClearRows(int RowIndex, int RCount) { ClearRows(ShownRowOf(RowIndex), RCount); }
    void ClearRows(TDisplayRow RowIndex, int RCount);
    GRID_PUBLIC_INT void ClearCols(int ColIndex, int CCount) { ClearCols(StoredColOf(ColIndex), CCount); }
    void ClearCols(TRealCol ColIndex, int CCount);
    GRID_PUBLIC_INT void ClearNormalRows(int RowIndex, int RCount);
    GRID_PUBLIC_INT void ClearNormalCols(int ColIndex, int CCount);
    void ClearNormalCells();
    void ClearSelection();
    // Leading and trailing blanks and control characters off the display texts.
    // The columns as ClearRect reads them.
    GRID_PUBLIC_INT virtual void TrimRect(int ACol1, int ARow1, int ACol2, int ARow2);
    GRID_PUBLIC_INT void TrimColumn(int ACol);
    GRID_PUBLIC_INT void TrimRow(int ARow);
    void TrimAll();
    GRID_PUBLIC_INT void ColorRect(int ACol1, int ARow1, int ACol2, int ARow2, TColor AColor);
    GRID_PUBLIC_INT void SplitColumnCells(int ColIndex) { SplitColumnCells(StoredColOf(ColIndex)); }
    void SplitColumnCells(TRealCol ColIndex);
    GRID_PUBLIC_INT void SplitRowCells(int RowIndex) { SplitRowCells(ShownRowOf(RowIndex)); }
    void SplitRowCells(TDisplayRow RowIndex);
    void SplitAllCells();
    // Merges runs of equal neighbouring texts; without MainMerge a run also
    // stops where the vertical (horizontal) merges of the two lines differ.
    GRID_PUBLIC_INT void MergeColumnCells(int ColIndex, bool MainMerge)
    {
        MergeColumnCells(StoredColOf(ColIndex), MainMerge);
    }
    void MergeColumnCells(TRealCol ColIndex, bool MainMerge);
    GRID_PUBLIC_INT void MergeRowCells(int RowIndex, bool MainMerge);
    // Numbers the normal rows (columns) from AutoNumberStart on.
    GRID_PUBLIC_INT void AutoNumberCol(int ACol);
    GRID_PUBLIC_INT void AutoNumberRow(int ARow);
    // The first cell, row by row, whose stored text is SubStr.
    bool IsCell(const String& SubStr, int& ACol, int& ARow);
    GRID_PUBLIC_INT bool IsWideCell(int ACol, int ARow) { return IsWideCell(StoredColOf(ACol), ShownRowOf(ARow)); }
    bool IsWideCell(TRealCol ACol, TDisplayRow ARow);
    // The smallest and largest column and row holding display text;
    // (0, 0, 0, 0) when none does.
    virtual TRect UsedCellsBounds();
    bool GetOwnsObjects() const { return FOwnsObjects; }
    void SetOwnsObjects(bool Value) { FOwnsObjects = Value; }
    int GetAutoNumberStart() const { return FAutoNumberStart; }
    void SetAutoNumberStart(int Value) { FAutoNumberStart = Value; }
    int GetAutoNumberOffset() const { return FAutoNumberOffset; }
    void SetAutoNumberOffset(int Value) { FAutoNumberOffset = Value; }
    TSortDirection GetAutoNumberDirection() const { return FAutoNumberDirection; }
    void SetAutoNumberDirection(TSortDirection Value) { FAutoNumberDirection = Value; }
    // The type-ahead text.
    const String& GetSearchInc() const { return FSearchInc; }
    void SetSearchInc(const String& Value) { FSearchInc = Value; }

    // ---- [store] typed cell access (DedOzovedUradTyped.cpp) ----
    // Stored column, display row; the All... forms take the real row. Reads
    // of texts that are no number raise ERirEvozError; the locale's
    // separators are read as the locale writes them.
    GRID_PUBLIC_INT int GetInts(int c, int r) { return GetInts(StoredColOf(c), ShownRowOf(r)); }
    GRID_PUBLIC_INT void SetInts(int c, int r, int Value) { SetInts(StoredColOf(c), ShownRowOf(r), Value); }
    int GetInts(TRealCol c, TDisplayRow r);
    void SetInts(TRealCol c, TDisplayRow r, int Value);
    GRID_PUBLIC_INT int GetAllInts(int c, int r);
    GRID_PUBLIC_INT void SetAllInts(int c, int r, int Value);
    GRID_PUBLIC_INT double GetFloats(int c, int r) { return GetFloats(StoredColOf(c), ShownRowOf(r)); }
    double GetFloats(TRealCol c, TDisplayRow r);
    // Written with FloatFormat.
    GRID_PUBLIC_INT void SetFloats(int c, int r, double Value) { SetFloats(StoredColOf(c), ShownRowOf(r), Value); }
    void SetFloats(TRealCol c, TDisplayRow r, double Value);
    GRID_PUBLIC_INT double GetAllFloats(int c, int r) { return GetAllFloats(StoredColOf(c), StoredRowOf(r)); }
    double GetAllFloats(TRealCol c, TRealRow r);
    GRID_PUBLIC_INT void SetAllFloats(int c, int r, double Value);
    // Dates and times raise the platform's conversion error; a date of 0 or
    // below writes empty text unless ShowNullDates. DateTimes never raises.
    GRID_PUBLIC_INT TDateTime GetDates(int c, int r);
    GRID_PUBLIC_INT void SetDates(int c, int r, TDateTime Value) { SetDates(StoredColOf(c), ShownRowOf(r), Value); }
    void SetDates(TRealCol c, TDisplayRow r, TDateTime Value);
    GRID_PUBLIC_INT TDateTime GetTimes(int c, int r);
    GRID_PUBLIC_INT void SetTimes(int c, int r, TDateTime Value);
    GRID_PUBLIC_INT TDateTime GetDateTimes(int c, int r);
    GRID_PUBLIC_INT void SetDateTimes(int c, int r, TDateTime Value);
    // FloatFormat, or OnGetFloatFormat's format when it says the cell is a float.
    GRID_PUBLIC_INT virtual String GetFloatFormat(int ACol, int ARow);
    // Every occurrence of Text outside tags wrapped in <hi> / <e>, and the tags removed.
    String HilightText(bool DoCase, const String& S, const String& Text);
    String MarkText(bool DoCase, const String& S, const String& Text);
    String UnHilightText(const String& S);
    String UnMarkText(const String& S);
    // Over the base cells of a cell, column, row or the grid (DoFixed: the
    // fixed lines too); a cell is written only when its text changes.
    GRID_PUBLIC_INT void HilightInCell(bool DoCase, int Col, int Row, const String& HiText, bool FullText);
    GRID_PUBLIC_INT void HilightInCol(bool DoFixed, bool DoCase, int Col, const String& HiText, bool FullText);
    GRID_PUBLIC_INT void HilightInRow(bool DoFixed, bool DoCase, int Row, const String& HiText, bool FullText);
    void HilightInGrid(bool DoFixed, bool DoCase, const String& HiText, bool FullText);
    GRID_PUBLIC_INT void MarkInCell(bool DoCase, int Col, int Row, const String& HiText);
    GRID_PUBLIC_INT void MarkInCol(bool DoFixed, bool DoCase, int Col, const String& HiText);
    GRID_PUBLIC_INT void MarkInRow(bool DoFixed, bool DoCase, int Row, const String& HiText);
    void MarkInGrid(bool DoFixed, bool DoCase, const String& HiText);
    // The tags off again; entities of the processed texts become characters.
    GRID_PUBLIC_INT void UnHilightInCell(int Col, int Row);
    GRID_PUBLIC_INT void UnHilightInCol(bool DoFixed, int Col);
    GRID_PUBLIC_INT void UnHilightInRow(bool DoFixed, int Row);
    void UnHilightInGrid(bool DoFixed);
    GRID_PUBLIC_INT void UnMarkInCell(int Col, int Row);
    GRID_PUBLIC_INT void UnMarkInCol(bool DoFixed, int Col);
    GRID_PUBLIC_INT void UnMarkInRow(bool DoFixed, int Row);
    void UnMarkInGrid(bool DoFixed);
    // Through CellChecker; True without one, or when the texts pass.
    GRID_PUBLIC_INT bool CheckCell(int Col, int Row) { return CheckCell(StoredColOf(Col), ShownRowOf(Row)); }
    bool CheckCell(TRealCol Col, TDisplayRow Row);
    GRID_PUBLIC_INT bool CheckCells(int FromCol, int FromRow, int ToCol, int ToRow);
    GRID_PUBLIC_INT bool CheckCol(bool DoFixed, int Col);
    GRID_PUBLIC_INT bool CheckRow(bool DoFixed, int Row);
    bool CheckGrid(bool DoFixed);
    // Generated values into every cell or the data cells, then the footer.
    void TextFill(bool DoFixed, const String& Txt);
    // Fmt gets the column and the row.
    void FormatFill(bool DoFixed, const String& Fmt);
    void RandomFill(bool DoFixed, int Rnd);
    // "column:row".
    void LinearFill(bool DoFixed);
    // The last print layout's column widths and offsets (0 <= ACol < AllColCount).
    GRID_PUBLIC_INT int GetPrintColWidth(int ACol);
    GRID_PUBLIC_INT int GetPrintColOffset(int ACol);
    // The four bytes of GetVersionNr, highest first, joined by "."; the
    // published Version reads it and ignores writes.
    String GetVersion();
    void SetVersion(const String&) { }
    // The version, then the release date.
    virtual String GetVersionString();
    TDedOzovedUradCheck* GetCellChecker() const { return FCellChecker; }
    // The checker then checks this grid.
    void SetCellChecker(TDedOzovedUradCheck* Value);

    // ---- [store] cell text forms, headers and column order (DedOzovedUradTextForms.cpp) ----
    // The display text without markup: rich text as its plain text,
    // mini-HTML without tags.
    GRID_PUBLIC_INT String GetStrippedCells(int c, int r) { return GetStrippedCells(StoredColOf(c), ShownRowOf(r)); }
    String GetStrippedCells(TRealCol c, TDisplayRow r);
    // The header lists into row 0 and column 0 ("\\n" in a header is a line
    // break), and emptying those cells.
    virtual void ShowColumnHeaders();
    virtual void ShowRowHeaders();
    void ClearColumnHeaders();
    void ClearRowHeaders();
    // The focus cell's base cell (stored column): its display text with
    // VirtualEdit, else its raw text; writing stores a display text.
    virtual String GetCurrentCell();
    virtual void SetCurrentCell(const String& Value);
    virtual String CurrentCellDisplayText();
    GRID_PUBLIC_INT virtual String CellRawText(int ACol, int ARow);
    virtual void StoreCurrentCellText(const String& Value);
    bool GetVirtualEdit() const { return FVirtualEdit; }
    void SetVirtualEdit(bool Value) { FVirtualEdit = Value; }
    // The text the in-place editor loads (display column), without markup
    // unless EditWithTags; storing goes to the base cell of a merged area.
    GRID_PUBLIC_INT String GetEditText(int ACol, int ARow) override;
    GRID_PUBLIC_INT void SetEditText(int ACol, int ARow, const String& Value) override;
    using TBaseGrid::GetEditText;
    using TBaseGrid::SetEditText;
    // A scroll-bar cell follows the height of its text.
    GRID_PUBLIC_INT void CellTextChanged(int ACol, int ARow) override;
    using TBaseGrid::CellTextChanged;
    GRID_PUBLIC_INT int GetLinesInCell(int c, int r);
    // "://" or "mailto:" in the text.
    GRID_PUBLIC_INT bool HasHyperlink(int i, int j);
    GRID_PUBLIC_INT bool HasHTMLForm(int ACol, int ARow) { return HasHTMLForm(StoredColOf(ACol), ShownRowOf(ARow)); }
    bool HasHTMLForm(TRealCol ACol, TDisplayRow ARow);
    // The first link of the text in lower case, up to a closing quote.
    GRID_PUBLIC_INT String GetHyperlink(int c, int r);
    // The link as written and, for a link tag, its anchor text.
    GRID_PUBLIC_INT void GetHyperlinkDetails(int i, int j, String& URL, String& Text);
    // The value of a mini-HTML form control of the cell.
    GRID_PUBLIC_INT String GetControlValues(int c, int r, const String& ID);
    GRID_PUBLIC_INT void SetControlValues(int c, int r, const String& ID, const String& Value);
    GRID_PUBLIC_INT void RichToCell(int Col, int Row, TCustomRichEdit* Richeditor);
    // Columns whose equal neighbouring texts merge by themselves.
    TIntList* GetMergedColumns() const { return FMergedColumns.get(); }
    // Records the order as it stands (identity) and the column widths.
    void SetColumnOrder();
    // MergedColumns changed: every column split, then the listed ones merged.
    virtual void MergedColumnsChanged();
    // The stored column at a position of the recorded order.
    GRID_PUBLIC_INT int ColumnAtPosition(int ACol);
    // The first stored column whose row-0 text is AValue (case matters); -1 when none.
    int ColumnByHeader(const String& AValue);
    // Shows all columns and moves them back to the recorded order.
    void ResetColumnOrder();
    TIntList* GetColumnOrder() const { return FColumnOrder.get(); }

    // ---- [window] event dispatch (DedOzovedUradEvents.cpp) ----
    // Each gives the grid's part of the answer and then fires its event.
    GRID_PUBLIC_INT virtual void DoCanSort(int ACol, bool& DoSort);
    void DoCanSort(TRealCol ACol, bool& DoSort)
    {
        GRID_CALLS_PUBLIC_INT(DoCanSort(ACol.Value, DoSort));
    }
    GRID_PUBLIC_INT virtual void DoSearchFooterAction(
        const String& Value, int ACol, int ARow, TSearchAction SearchAction);
    // The cell found (in view), -1 and -1 when none was.
    void DoSearchFooterAction(const String& Value, TDisplayCol ACol, TDisplayRow ARow, TSearchAction SearchAction)
    {
        GRID_CALLS_PUBLIC_INT(DoSearchFooterAction(Value, ACol.Value, ARow.Value, SearchAction));
    }
    virtual String DoSearchFooterSearch(const String& Value);
    virtual void DoSearchFooterSearchEnd(bool& ContinueFromStart);
    GRID_PUBLIC_INT virtual void DoButtonClick(int ACol, int ARow);
    void DoButtonClick(TDisplayCol ACol, TDisplayRow ARow)
    {
        GRID_CALLS_PUBLIC_INT(DoButtonClick(ACol.Value, ARow.Value));
    }
    // ACol the column in view. Then the row takes the height the cell asks
    // for in that state.
    GRID_PUBLIC_INT virtual void DoExpandClick(int ACol, int ARow, bool Expanded);
    void DoExpandClick(TDisplayCol ACol, TDisplayRow ARow, bool Expanded)
    {
        GRID_CALLS_PUBLIC_INT(DoExpandClick(ACol.Value, ARow.Value, Expanded));
    }
    GRID_PUBLIC_INT virtual void DoComboCloseUp(int ARow, int ACol);
    void DoComboCloseUp(TDisplayRow ARow, TRealCol ACol)
    {
        GRID_CALLS_PUBLIC_INT(DoComboCloseUp(ARow.Value, ACol.Value));
    }
    GRID_PUBLIC_INT virtual void DoComboDropDown(int ARow, int ACol);
    void DoComboDropDown(TDisplayRow ARow, TRealCol ACol)
    {
        GRID_CALLS_PUBLIC_INT(DoComboDropDown(ARow.Value, ACol.Value));
    }
    // The cell scroll bar moved: OnScrollCell with its cell, position and range.
    virtual void DoScrollCell();
    // A cursor other than the grid's shows at once.
    GRID_PUBLIC_INT virtual void DoGetCellCursor(int ACol, int ARow, int X, int Y);
    void DoGetCellCursor(TDisplayCol ACol, TDisplayRow ARow, int X, int Y)
    {
        GRID_CALLS_PUBLIC_INT(DoGetCellCursor(ACol.Value, ARow.Value, X, Y));
    }
    // OnGridHint (copied into OfficeHint's notes), OnGridWideHint (a wide
    // hint replaces Hint in its wide-cell encoding), OnOfficeHint.
    GRID_PUBLIC_INT virtual void GetCellHint(int ACol, int ARow, String& Hint, String& WideHint);
    void GetCellHint(TDisplayCol ACol, TDisplayRow ARow, String& Hint, String& WideHint)
    {
        GRID_CALLS_PUBLIC_INT(GetCellHint(ACol.Value, ARow.Value, Hint, WideHint));
    }
    GRID_PUBLIC_INT virtual void DoGetCellPrintBorder(int ACol, int ARow, TPen* APen, TCellBorders& Borders);
    void DoGetCellPrintBorder(TRealCol ACol, TDisplayRow ARow, TPen* APen, TCellBorders& Borders)
    {
        GRID_CALLS_PUBLIC_INT(DoGetCellPrintBorder(ACol.Value, ARow.Value, APen, Borders));
    }
    GRID_PUBLIC_INT virtual void DoGetFormat(int ACol, TSortStyle& AStyle, String& aPrefix, String& aSuffix);
    void DoGetFormat(TRealCol ACol, TSortStyle& AStyle, String& aPrefix, String& aSuffix)
    {
        GRID_CALLS_PUBLIC_INT(DoGetFormat(ACol.Value, AStyle, aPrefix, aSuffix));
    }
    // True when OnGetEditorType answers edNone (asked with edNormal).
    GRID_PUBLIC_INT virtual bool IsEditorNone(int ACol, int ARow, TEditorType& AEditor);
    bool IsEditorNone(TRealCol ACol, TDisplayRow ARow, TEditorType& AEditor)
    {
        bool Result;
        GRID_CALLS_PUBLIC_INT(Result = IsEditorNone(ACol.Value, ARow.Value, AEditor));
        return Result;
    }
    GRID_PUBLIC_INT virtual void DoFilterEditUpdate(int ACol, const String& Condition, TFilterType FilterType);
    void DoFilterEditUpdate(TRealCol ACol, const String& Condition, TFilterType FilterType)
    {
        GRID_CALLS_PUBLIC_INT(DoFilterEditUpdate(ACol.Value, Condition, FilterType));
    }
    // The event gets the stored column and the row as the grid holds the
    // cell: its row in view, or its stored row while it is out of view.
    GRID_PUBLIC_INT virtual String GetCheckTrueText(int ACol, int ARow);
    GRID_PUBLIC_INT virtual String GetCheckFalseText(int ACol, int ARow);
    template<class Row>
        requires std::is_same_v<Row, TDisplayRow> || std::is_same_v<Row, TRealRow>
    String GetCheckTrueText(TRealCol ACol, Row ARow)
    {
        String Text;
        GRID_CALLS_PUBLIC_INT(Text = GetCheckTrueText(ACol.Value, ARow.Value));
        return Text;
    }
    template<class Row>
        requires std::is_same_v<Row, TDisplayRow> || std::is_same_v<Row, TRealRow>
    String GetCheckFalseText(TRealCol ACol, Row ARow)
    {
        String Text;
        GRID_CALLS_PUBLIC_INT(Text = GetCheckFalseText(ACol.Value, ARow.Value));
        return Text;
    }
    // Navigation passes over the cell (display column).
    GRID_PUBLIC_INT bool MustSkip(int ACol, int ARow) { return MustSkip(ShownColOf(ACol), ShownRowOf(ARow)); }
    bool MustSkip(TDisplayCol ACol, TDisplayRow ARow);
    void ClickCurrentCellButton();
    // Handlers for the date editors and the in-place rich editor (bound
    // when those editors are made). The picker's value comes in as read
    // from it; DatePickerDropDown gives the calendar the editor's settings.
    void DateTimeEditorChanged(TObject* Sender, TDateTime Value);
    void DatePickerChanged(TDateTimePicker* Picker);
    void DatePickerCloseUp(TObject* Sender);
    void DatePickerDropDown(TDateTimePicker* Picker, bool ShowToday, bool ShowTodayCircle, bool WeekNumbers);
    void RichEditSelectionChange(TObject* Sender);

    // ---- [settings] look and behaviour setters (DedOzovedUradSetters.cpp) ----
    // Sets up the grid as a spreadsheet (selection rectangle and resizer,
    // range selection, editing, smart clipboard); False only stores.
    bool GetSpreadSheet() const { return FSpreadSheet; }
    void SetSpreadSheet(bool Value);
    TVAlignment GetVAlignment() const { return FVAlignment; }
    void SetVAlignment(TVAlignment Value);
    int GetMaxEditLength() const { return FMaxEditLength; }
    void SetMaxEditLength(int Value);
    bool GetFlat() const { return FFlat; }
    void SetFlat(bool Value);
    // Stored as RGB (system colours resolved).
    TColor GetZIDGradientFrom() const { return FZIDGradientFrom; }
    void SetZIDGradientFrom(TColor Value);
    TColor GetZIDGradientTo() const { return FZIDGradientTo; }
    void SetZIDGradientTo(TColor Value);
    TColor GetZIDGradientMirrorFrom() const { return FZIDGradientMirrorFrom; }
    void SetZIDGradientMirrorFrom(TColor Value);
    TColor GetZIDGradientMirrorTo() const { return FZIDGradientMirrorTo; }
    void SetZIDGradientMirrorTo(TColor Value);
    // The process's hint windows show mini-HTML.
    bool GetUseHTMLHints() const { return FUseHTMLHints; }
    void SetUseHTMLHints(bool Value);
    void SetStyleElements(TStyleElements Value);
    // The 32 x 32 mark of the middle-button pan's origin, centred on P
    // (client coordinates), its arrows by IntelliPan; invalidating it leaves
    // the background to the cells' repaint.
    void DrawWheelPanMark(TPoint P);
    void InvalidateWheelPanMark(TPoint P);
    // The in-place editor's length limit: MaxEditLength.
    int GetEditLimit() override;

    // ---- [paint] text measurement (DedOzovedUradMeasure.cpp) ----
    // The size the text of a cell takes as painted: its font and zoom, the
    // text inset, room for always-visible editor buttons (and 17 more pixels
    // with SB), as plain, mini-HTML, rich or rotated text; VS wraps it to
    // the cell's width. ACol is a display column.
    GRID_PUBLIC_INT TSize GetCellTextSize(int ACol, int ARow, bool VS, bool SB)
    {
        return GetCellTextSize(ShownColOf(ACol), ShownRowOf(ARow), VS, SB);
    }
    TSize GetCellTextSize(TDisplayCol ACol, TDisplayRow ARow, bool VS, bool SB);
    // ACol display column, RCol the stored column of the text. Unbounded
    // lifts the right edge; WrapToWidth measures as drawn with word breaks,
    // otherwise line by line; Reserve keeps 17 pixels free on the right.
    GRID_PUBLIC_INT void MeasureCellText(int ACol, int RCol, int ARow, bool Unbounded, bool WrapToWidth,
        bool Reserve, TSize& Size)
    {
        MeasureCellText(ShownColOf(ACol), StoredColOf(RCol), ShownRowOf(ARow), Unbounded, WrapToWidth, Reserve, Size);
    }
    void MeasureCellText(TDisplayCol ACol, TRealCol RCol, TDisplayRow ARow, bool Unbounded, bool WrapToWidth,
        bool Reserve, TSize& Size);

    // ---- [paint] auto-sizing and stretching (DedOzovedUradAutoSize.cpp) ----
    // Every normal column (or every column) as wide as its widest content
    // plus the inset, the grid lines and Padding, within MinColWidth ..
    // MaxColWidth.
    virtual void AutoSizeColumns(bool DoFixedCols, int Padding);
    void AutoGrowColumns(bool DoFixedCols, int Padding);
    GRID_PUBLIC_INT void AutoSizeCol(int ACol, int Padding) { AutoSizeCol(ShownColOf(ACol), Padding); }
    void AutoSizeCol(TDisplayCol ACol, int Padding);
    GRID_PUBLIC_INT void AutoGrowCol(int ACol, int Padding);
    GRID_PUBLIC_INT void FitColumnWidth(int ACol, bool GrowOnly);
    void AutoSizeRows(bool DoFixedRows, int Padding);
    GRID_PUBLIC_INT void AutoSizeRow(int ARow, int Padding) { AutoSizeRow(ShownRowOf(ARow), Padding); }
    void AutoSizeRow(TDisplayRow ARow, int Padding);
    GRID_PUBLIC_INT void FitRowHeight(int ARow, bool GrowOnly, int Margin)
    {
        FitRowHeight(ShownRowOf(ARow), GrowOnly, Margin);
    }
    void FitRowHeight(TDisplayRow ARow, bool GrowOnly, int Margin);
    GRID_PUBLIC_INT void FitRowHeightToLines(int ARow, int Lines, int Extra)
    {
        FitRowHeightToLines(ShownRowOf(ARow), Lines, Extra);
    }
    void FitRowHeightToLines(TDisplayRow ARow, int Lines, int Extra);
    void AutoSizeCells(bool DoFixedCells, int PaddingX, int PaddingY);
    // The columns fill the grid's width, in proportion to their widths.
    void AutoFitColumns(bool DoFixedCells);
    void SizeToCols();
    void SizeToRows();
    void SizeToCells();
    void StretchColumns();
    void StretchRightColumn();
    // Index -1: the last column; Width -1: the client width.
    GRID_PUBLIC_INT virtual void ApplyColumnStretch(int Index, int Width);
    void ApplyColumnStretch(TDisplayCol Index, int Width)
    {
        GRID_CALLS_PUBLIC_INT(ApplyColumnStretch(Index.Value, Width));
    }
    // The pointer is on a sizable border of a fixed cell.
    bool IsOnSizingBorder(int X, int Y);
    // Value within Min .. Max, where a limit of 0 (or Min = Max) does not apply.
    static int LimitValue(int Value, int Min, int Max);
    int GetMinColWidth() const { return FMinColWidth; }
    void SetMinColWidth(int Value) { FMinColWidth = Value; }
    int GetMaxColWidth() const { return FMaxColWidth; }
    void SetMaxColWidth(int Value) { FMaxColWidth = Value; }
    int GetMinRowHeight() const { return FMinRowHeight; }
    void SetMinRowHeight(int Value) { FMinRowHeight = Value; }
    int GetMaxRowHeight() const { return FMaxRowHeight; }
    void SetMaxRowHeight(int Value) { FMaxRowHeight = Value; }
    bool GetSizeGrowOnly() const { return FSizeGrowOnly; }
    void SetSizeGrowOnly(bool Value) { FSizeGrowOnly = Value; }
    // The column widths proportional sizing starts from.
    void InitOrigColSizes();
    TIntList* GetOrigColSizes() const { return FOrigColSizes.get(); }

    // ---- [window] display text, links and small hooks (DedOzovedUradDisplayText.cpp) ----
    // After OnGetDisplText: URLs inside longer texts become links
    // (URLShowInText, the first of the known prefixes found), and a group
    // header row shows its row count beside its value, in column 1 or the
    // column Group put the value in (Grouping.ShowGroupCount; a
    // GroupCountFormat that cannot format the count leaves the text as it
    // is).
    GRID_PUBLIC_INT void FormatDisplayText(int ACol, int ARow, String& Value) override;
    using TBaseGrid::FormatDisplayText;
    // The same for a stored row out of view (the hooks get its stored row):
    // what belongs to a row in view, a header's count, is not added.
    void FormatStoredRowText(TRealCol ACol, TRealRow ARow, String& Value);
    // Repaints only while URLShow draws links.
    TColor GetURLColor() const { return FURLColor; }
    void SetURLColor(TColor Value);
    bool GetURLFull() const { return FURLFull; }
    void SetURLFull(bool Value);
    // The image list of image-index cells.
    virtual TCustomImageList* GetGridImageList() { return FGridImages; }
    // Each fires its event (CanAdd / CanInsert preset by the caller).
    virtual void CanAddRow(bool& CanAdd);
    virtual void CanAddCol(bool& CanAdd);
    GRID_PUBLIC_INT virtual void CanInsertRow(int ARow, bool& CanInsert);
    // The colour and image picker editors report a choice for the focus cell.
    virtual void ColorSelected(TColor AColor, const String& AValue);
    virtual void ImageSelected(int AIndex);
    // The fixed cells of both cells' columns and rows, so the active-header
    // look follows the focus.
    GRID_PUBLIC_INT void RepaintActiveHeaders(int ACol1, int ARow1, int ACol2, int ARow2)
    {
        RepaintActiveHeaders(ShownColOf(ACol1), ShownRowOf(ARow1), ShownColOf(ACol2), ShownRowOf(ARow2));
    }
    void RepaintActiveHeaders(TDisplayCol ACol1, TDisplayRow ARow1, TDisplayCol ACol2, TDisplayRow ARow2);
    // The control itself when it is a form, else its first parent form.
    static TCustomForm* ParentFormOf(TControl* AControl);
    // The hover-button window's mouse leave: hides it.
    virtual void HoverButtonsMouseLeave(TObject* Sender);
    // The thin scroll controls of ssMetro, one per bar ScrollBars enables;
    // existing ones stay.
    void CreateMetroScrollBars();
    TScrollControl* GetVertScrollControl() const { return vscrlctrl; }
    TScrollControl* GetHorzScrollControl() const { return hscrlctrl; }
    // The header drag image and the hover-button window (run time only).
    THeaderDragButton* GetMoveButton() const { return MoveButton; }
    TNoActiveForm* GetButtonForm() const { return FButtonForm; }

    // ---- [input] repaint services and the focus cell (DedOzovedUradSelection.cpp) ----
    // Column ACol in the rows in view (fixed rows not included).
    GRID_PUBLIC_INT void RepaintCol(int ACol) { RepaintCol(ShownColOf(ACol)); }
    void RepaintCol(TDisplayCol ACol);
    // A rectangle of cells (Left, Top, Right, Bottom); any negative
    // coordinate repaints nothing, a rectangle out of view the whole grid.
    void RepaintRect(const TRect& R);
    void InvalidateGridRect(const TGridRect& R);
    // The cell becomes the whole selection (nothing scrolls) and no
    // advance is under way.
    GRID_PUBLIC_INT void FocusCell(int ACol, int ARow) override;
    void FocusCell(TDisplayCol ACol, TDisplayRow ARow) { TBaseGrid::FocusCell(ACol, ARow); }

    // ---- [input] selection (DedOzovedUradSelection.cpp) ----
    // Display indexes. Reading answers the platform's rectangle (the grid's
    // own code reads ShownSelection); writing also repaints the active-cell
    // headers (ActiveCellShow) and the row of the bottom edge (ActiveRowShow).
    GRID_PUBLIC_INT TGridRect GetSelection() const { return GridRectOf(ShownSelection()); }
    void SetSelection(const TGridRect& Value);
    void SetSelection(const TShownRect& Value) { SetSelection(GridRectOf(Value)); }
    // The rectangle moves outside every cell; UnHideSelection brings it
    // back, or the first normal cell when it no longer fits the grid.
    void HideSelection();
    virtual bool IsSelectionHidden();
    virtual void UnHideSelection();
    bool GetSelHidden() const { return FSelHidden; }
    // Runs the may-select query for the focus cell again.
    void UpdateEditMode();
    GRID_PUBLIC_INT void SelectRange(int FromCol, int ToCol, int FromRow, int ToRow);
    GRID_PUBLIC_INT void SelectCells(int FromCol, int FromRow, int ToCol, int ToRow)
    {
        SelectCells(ShownColOf(FromCol), ShownRowOf(FromRow), ShownColOf(ToCol), ShownRowOf(ToRow));
    }
    void SelectCells(TDisplayCol FromCol, TDisplayRow FromRow, TDisplayCol ToCol, TDisplayRow ToRow);
    // Disjunct row flags, by display row (by real row with
    // RowSelectPersistent). Reading past the flags answers False; without
    // RowSelectPersistent a row outside the grid raises ERirEvozError. The
    // grid's own code passes the typed row (SelRowOf).
    GRID_PUBLIC_INT bool GetRowSelect(int ARow) { return GetRowSelect(SelectionRowOf(ARow)); }
    GRID_PUBLIC_INT void SetRowSelect(int ARow, bool Value) { SetRowSelect(SelectionRowOf(ARow), Value); }
    bool GetRowSelect(TSelRow ARow);
    void SetRowSelect(TSelRow ARow, bool Value);
    // Disjunct column flags and cells, by display column; the grid keeps
    // them by stored column, so a column hidden or shown beside them leaves
    // them on their cells.
    GRID_PUBLIC_INT bool GetColSelect(int ACol) { return GetColSelect(ShownColOf(ACol)); }
    bool GetColSelect(TDisplayCol ACol);
    GRID_PUBLIC_INT void SetColSelect(int ACol, bool Value) { SetColSelect(ShownColOf(ACol), Value); }
    void SetColSelect(TDisplayCol ACol, bool Value);
    GRID_PUBLIC_INT void SelectRows(int RowIndex, int RCount) { SelectRows(ShownRowOf(RowIndex), RCount); }
    void SelectRows(TDisplayRow RowIndex, int RCount);
    GRID_PUBLIC_INT void UnSelectRows(int RowIndex, int RCount);
    void SelectAll();
    GRID_PUBLIC_INT void SelectCols(int ColIndex, int CCount);
    GRID_PUBLIC_INT void UnSelectCols(int ColIndex, int CCount);
    void ResetRowSelectList();
    void ClearRowSelect();
    void ClearColSelect();
    bool SyncRowSelectWithSelection(bool All);
    void SyncColSelectWithSelection(bool All);
    int GetRowSelectCount();
    int GetColSelectCount();
    int GetSelectedRowCount();
    int GetSelectedColCount();
    // -1 past the selected rows.
    int GetSelectedRow(int i);
    bool GetSelectedCells(int i, int j);
    void SetSelectedCells(int i, int j, bool Value);
    // (-1, -1) past the selected cells.
    TGridCoord GetSelectedCell(int i) const;
    int GetSelectedCellsCount();
    void ClearSelectedCells();
    GRID_PUBLIC_INT bool IsSelected(int ACol, int ARow) { return IsSelected(ShownColOf(ACol), ShownRowOf(ARow)); }
    bool IsSelected(TDisplayCol ACol, TDisplayRow ARow);
    // The selected cells' display texts, TAB between cells, CR LF after
    // rows (not after the last one of a range).
    String SelectedText();
    // The platform grid's rectangle changed.
    virtual void SelectionChanged(int ALeft, int ATop, int ARight, int ABottom);
    bool GetRowSelMod() const { return FRowSelMod; }
    bool GetSelChange() const { return FSelChange; }
    void SetSelChange(bool Value) { FSelChange = Value; }
    const TGridRect& GetDisSelection() const { return FDisSelection; }
    // SelectedText puts multi-line texts in quotes with their line breaks
    // as character 11, as spreadsheets paste them.
    bool GetExcelClipboardFormat() const { return FExcelClipboardFormat; }
    void SetExcelClipboardFormat(bool Value) { FExcelClipboardFormat = Value; }

    // ---- [store] hiding rows and columns (DedOzovedUradHiding.cpp) ----
    // Real columns. The last visible column never goes.
    GRID_PUBLIC_INT void HideColumns(int FromCol, int ToCol) { HideColumns(StoredColOf(FromCol), StoredColOf(ToCol)); }
    void HideColumns(TRealCol FromCol, TRealCol ToCol);
    GRID_PUBLIC_INT void HideColumn(int ColIndex) { HideColumn(StoredColOf(ColIndex)); }
    void HideColumn(TRealCol ColIndex) { HideColumns(ColIndex, ColIndex); }
    GRID_PUBLIC_INT void UnHideColumns(int FromCol, int ToCol)
    {
        UnHideColumns(StoredColOf(FromCol), StoredColOf(ToCol));
    }
    void UnHideColumns(TRealCol FromCol, TRealCol ToCol);
    GRID_PUBLIC_INT void UnHideColumn(int ColIndex) { UnHideColumn(StoredColOf(ColIndex)); }
    void UnHideColumn(TRealCol ColIndex) { UnHideColumns(ColIndex, ColIndex); }
    virtual void UnHideColumnsAll();
    // Real rows; the store stays sorted by Idx.
    GRID_PUBLIC_INT void HideRows(int FromRow, int ToRow) { HideRows(StoredRowOf(FromRow), StoredRowOf(ToRow)); }
    void HideRows(TRealRow FromRow, TRealRow ToRow);
    GRID_PUBLIC_INT void HideRow(int RowIndex) { HideRow(StoredRowOf(RowIndex)); }
    void HideRow(TRealRow RowIndex) { HideRows(RowIndex, RowIndex); }
    // One filter level of display rows (ascending): hidden or suppressed
    // by FilterType; one row always stays in view.
    void HideRowList(TIntList* RowList);
    // HideRows, unless FromRow is stored already.
    GRID_PUBLIC_INT void HideRowsEx(int FromRow, int ToRow);
    GRID_PUBLIC_INT void UnHideRow(int RowIndex);
    GRID_PUBLIC_INT void UnHideRows(int FromRow, int ToRow) { UnHideRows(StoredRowOf(FromRow), StoredRowOf(ToRow)); }
    // A row of a contracted node's span stays out of view with the node.
    void UnHideRows(TRealRow FromRow, TRealRow ToRow) { UnHideRowsOf(FromRow, ToRow, TUnHide::Program); }
    // The rows of the range a contracted node took out of view come back;
    // those the program hid stay hidden.
    void UnHideNodeRows(TRealRow FromRow, TRealRow ToRow) { UnHideRowsOf(FromRow, ToRow, TUnHide::NodeRows); }
    // Every stored row back but those a filter level keeps.
    virtual void UnHideRowsAll();
    // The rows of the latest filter level back in their places; rows
    // hidden otherwise stay stored.
    void UnHideRowList();
    void HideSelectedRows();
    void HideUnSelectedRows();
    // Takes Count display rows out of the platform grid keeping footers,
    // focus, selection and heights in step; Remove: they are deleted,
    // otherwise stored as HideRows stores them.
    GRID_PUBLIC_INT void HideRowRange(int RowIndex, int Count, bool Remove)
    {
        HideRowRange(ShownRowOf(RowIndex), Count, Remove);
    }
    void HideRowRange(TDisplayRow RowIndex, int Count, bool Remove);
    GRID_PUBLIC_INT void SuppressColumn(int ColIndex) { SuppressColumn(ShownColOf(ColIndex)); }
    void SuppressColumn(TDisplayCol ColIndex);
    GRID_PUBLIC_INT void SuppressRow(int RowIndex) { SuppressRow(ShownRowOf(RowIndex)); }
    void SuppressRow(TDisplayRow RowIndex);
    GRID_PUBLIC_INT void SuppressRows(int FromRow, int ToRow) { SuppressRows(ShownRowOf(FromRow), ShownRowOf(ToRow)); }
    void SuppressRows(TDisplayRow FromRow, TDisplayRow ToRow);
    GRID_PUBLIC_INT void UnSuppressColumn(int ColIndex);
    GRID_PUBLIC_INT void UnSuppressRow(int RowIndex);
    GRID_PUBLIC_INT void UnSuppressRows(int FromRow, int ToRow)
    {
        UnSuppressRows(ShownRowOf(FromRow), ShownRowOf(ToRow));
    }
    void UnSuppressRows(TDisplayRow FromRow, TDisplayRow ToRow);
    void UnSuppressAllColumns();
    void UnSuppressAllRows();
    void UnSuppressAllOpenRows();
    // The next filter level; the data views lower it when the last filter goes.
    int GetFilterLevel() const { return FFilterLevel; }
    void SetFilterLevel(int Value) { FFilterLevel = Value; }
    // The rows a suppressing filter took out, by stored row: a node opened
    // over them leaves them at height 0.
    bool IsFilteredRow(TRealRow ARow) const { return FFilteredRows.Get(ARow); }
    int GetFilteredRowCount() const { return FFilteredRows.CountOf(true); }
    bool GetBlockFilterUpdate() const { return FBlockFilterUpdate; }

    // ---- [input] scrolling and scroll bars (DedOzovedUradScrolling.cpp) ----
    // Brings the cell into view (and makes it the focus where it is a
    // normal cell); indexes at the counts do nothing.
    GRID_PUBLIC_INT void ScrollInView(int ColIndex, int RowIndex, TScrollPosition Position)
    {
        ScrollInView(ShownColOf(ColIndex), ShownRowOf(RowIndex), Position);
    }
    void ScrollInView(TDisplayCol ColIndex, TDisplayRow RowIndex, TScrollPosition Position);
    int GetTopRow() const { return TBaseGrid::GetTopRow(); }
    // Ignored outside FixedRows .. RowCount - 1.
    void SetTopRow(int Value) override;
    int GetTopRowEx() const { return GetTopRow(); }
    void SetTopRowEx(int Value) { SetTopRow(Value); }
    TColor GetScrollColor() const { return FScrollColor; }
    void SetScrollColor(TColor Value);
    bool GetScrollProportional() const { return FScrollProportional; }
    void SetScrollProportional(bool Value);
    TScrollHintType GetScrollHints() const { return FScrollHints; }
    void SetScrollHints(TScrollHintType Value);
    // Thumb size and position from the pixel sizes of the lines.
    virtual void UpdateVertScrollProportion();
    virtual void UpdateHorzScrollProportion();
    virtual void SyncFlatVertScrollBar();
    virtual void SyncFlatHorzScrollBar();
    void ShowFlatScrollBar(int Bar, bool Show);
    // Flat scroll bars of the common-controls library, when it offers them.
    virtual void InitFlatScrollBars();
    bool GetIsFlat() const { return FIsFlat; }
    virtual void CreateMetroScrollControls() { CreateMetroScrollBars(); }
    virtual void FreeMetroScrollControls();
    void DragOver(TObject* Source, int X, int Y, TDragState State, bool& Accept) override;
    void SizeChanged(int OldColCount, int OldRowCount) override;
    // One step of the touch-scroll glide (set up by the mouse code).
    void ScrollGlideTick();
    void StartScrollGlide(int Delta, int Steps, bool Vertical);
    TDragScrollDirection GetDragScrollDirection() const { return FDragScrollDirection; }
    // Repaints the metro scroll controls along.
    void TopLeftChanged() override;
    void SetScrollType(TScrollType Value);
    bool GetScrollHintShow() const { return FScrollHintShow; }
    void Dispatch(TMessage& Message) override;

    // ---- [store] row and column structure (DedOzovedUradRowOps.cpp, DedOzovedUradColOps.cpp) ----
    // Display rows. Inserted rows are empty with the default height; rows
    // stored as hidden below the insertion point keep their real index.
    GRID_PUBLIC_INT virtual void InsertRows(int RowIndex, int RCount, bool UpdateCellControls = true);
    void InsertRows(TDisplayRow RowIndex, int RCount, bool UpdateCellControls = true)
    {
        GRID_CALLS_PUBLIC_INT(InsertRows(RowIndex.Value, RCount, UpdateCellControls));
    }
    void AddRow();
    // One empty row after the last data row (before the footer's row), as
    // an inserted row joins the nodes there.
    virtual void AppendGridRow() { InsertRows(ShownRowOf(DataRowEnd()), 1); }
    // Removes the rows that exist of RowIndex .. RowIndex + RCount - 1 with
    // their properties, cell controls and flags; under a filter, from the
    // unfiltered grid.
    GRID_PUBLIC_INT virtual void RemoveRows(int RowIndex, int RCount);
    void RemoveRows(TDisplayRow RowIndex, int RCount) { GRID_CALLS_PUBLIC_INT(RemoveRows(RowIndex.Value, RCount)); }
    // The removal itself, of display rows as they stand.
    GRID_PUBLIC_INT virtual void DeleteRowsCore(int RowIndex, int RCount);
    void DeleteRowsCore(TDisplayRow RowIndex, int RCount)
    {
        GRID_CALLS_PUBLIC_INT(DeleteRowsCore(RowIndex.Value, RCount));
    }
    GRID_PUBLIC_INT virtual void RemoveRowsEx(int RowIndex, int RCount);
    // Before a load sets its row count: the rows in view from End on that
    // held data when the load began (below Held) go as removed rows go,
    // with their flags, looks and undo entries, and the rows stored out of
    // view after them move up behind the rows left. The count the load
    // sets then cuts only rows it added itself.
    void CutLoadedRows(TDisplayRow End, int Held);
    // With the fixed lines saved, a file's last line is the last-row
    // footer's row: a load keeps that row below the records and puts the
    // line back into it.
    bool FooterLineInFiles() const;
    // The rows a load of a whole grid leaves below the rows it reads: the
    // footer's row or a preview footer's spare row, but for a file with
    // the fixed lines, which holds every row but the spare one.
    int RowsBelowLoad() const;
    // The row of such a file that is the footer's, for a file ending before
    // row FileEnd; -1 when none is (no such footer, or the file holds no
    // row below the fixed rows).
    int FooterLineAt(int FileEnd) const;
    GRID_PUBLIC_INT virtual void DeleteDisplayRows(int RowIndex, int RCount);
    void DeleteDisplayRows(TDisplayRow RowIndex, int RCount)
    {
        GRID_CALLS_PUBLIC_INT(DeleteDisplayRows(RowIndex.Value, RCount));
    }
    // Display rows, ascending, in one pass; the rows that stay keep their
    // raw texts and properties.
    void RemoveRowList(TIntList* RowList);
    void RemoveCheckedRows(int CheckBoxColumn, bool RemoveChecked);
    void RemoveSelectedRows();
    void RemoveUnSelectedRows();
    // Keeps the first row of each group of equal display texts in column
    // ACol (display column); DoCase compares case-sensitively.
    GRID_PUBLIC_INT void RemoveDuplicates(int ACol, bool DoCase);
    void MoveRow(int FromIndex, int ToIndex) override;
    void MoveRows(int FromIndex, int ToIndex, int Count);
    GRID_PUBLIC_INT void SwapRows(int ARow1, int ARow2);
    GRID_PUBLIC_INT virtual void SortSwapRows(int ARow1, int ARow2);
    void SortSwapRows(TDisplayRow ARow1, TDisplayRow ARow2)
    {
        GRID_CALLS_PUBLIC_INT(SortSwapRows(ARow1.Value, ARow2.Value));
    }
    // Stored (real) columns.
    GRID_PUBLIC_INT virtual void InsertCols(int ColIndex, int CCount);
    void InsertCols(TRealCol ColIndex, int CCount) { GRID_CALLS_PUBLIC_INT(InsertCols(ColIndex.Value, CCount)); }
    // The new column goes in after the columns in view (before hidden ones
    // that end the store), so it shows as the last column.
    void AddColumn() { InsertCols(DisplayToRealCol(ShownColOf(GetColCount() - 1)) + 1, 1); }
    GRID_PUBLIC_INT virtual void RemoveCols(int ColIndex, int CCount);
    void RemoveCols(TRealCol ColIndex, int CCount) { GRID_CALLS_PUBLIC_INT(RemoveCols(ColIndex.Value, CCount)); }
    void RemoveSelectedCols();
    void RemoveUnSelectedCols();
    // Display columns, through the platform's column move.
    void MoveColumn(int FromIndex, int ToIndex) override;
    GRID_PUBLIC_INT void SwapColumns(int ACol1, int ACol2);
    GRID_PUBLIC_INT void MergeCols(int ColIndex1, int ColIndex2, const String& Separator);
    // Raw texts and object slots of two cells; nothing repaints.
    void SwapCells(TGridCoord FromCell, TGridCoord ToCell);
    // Counters of the sort.
    int Compares { 0 };
    int Swaps { 0 };
    int SortTime { 0 };
    int SortRow { -1 };
    // The column a sort of one column alone moves while a sort runs by
    // another column than the sort settings name (a range's, a pair's, the
    // first sort key's); -1: the settings' column.
    int SortColumnAlone { -1 };
    // The first sort key's column (-1 without keys), and the one column a
    // sort of one column alone moves: SortColumnAlone, else the settings'
    // column, else with the keys shown the first key's.
    int FirstSortKeyColumn() const;
    int SingleSortColumn() const;
    // Stored columns 0 .. FixedCols - 1 are all in view.
    bool FixedColumnsInView();
    // What a sort's swaps move now, as FSortXRefKind names it.
    int SortSwapKind();
    // The cross-reference list still describes the rows and was made by
    // swaps of Kind (-1: of whatever kind).
    bool SortXRefHolds(int Kind);
    // Before a sort whose swaps are of Kind: the list goes on while it
    // holds, else it begins afresh.
    void KeepSortXRef(int Kind);
    TStringList* GetSortlist() const { return FSortlist.get(); }
    bool GetBlockCellChanging() const { return FBlockCellChanging; }

    // ---- [objects] cell objects (DedOzovedUradCellObjects.cpp, DedOzovedUradCellExtents.cpp) ----
    // A cell (stored column, display row) carries at most one TCellGraphic,
    // kept in its properties whatever its text; attaching and detaching
    // leave the text alone and fire no change event, undo entry or modified
    // flag. In column 0 under MouseActions.HotmailRowSelect every cell shows
    // the grid's own row check box (FCellGraphic), which mirrors the row's
    // selection; a cell's own object there stays in its slot.
    // The cell's object; the row check box in column 0 under
    // HotmailRowSelect; nullptr when the slot holds another class.
    GRID_PUBLIC_INT virtual TCellGraphic* GetCellGraphic(int ACol, int ARow);
    TCellGraphic* GetCellGraphic(TRealCol ACol, TDisplayRow ARow)
    {
        TCellGraphic* G;
        GRID_CALLS_PUBLIC_INT(G = GetCellGraphic(ACol.Value, ARow.Value));
        return G;
    }
    // The object of the cell's merge base cell.
    TCellGraphic* BaseCellGraphic(TRealCol ACol, TDisplayRow ARow)
    {
        const TStoredCell Base = BaseCell(ACol, ARow);
        return GetCellGraphic(Base.Col, Base.Row);
    }
    // The object in the cell's own slot, whatever column 0 shows.
    GRID_PUBLIC_INT TCellGraphic* SlotCellGraphic(int ACol, int ARow) const
    {
        return SlotCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    }
    TCellGraphic* SlotCellGraphic(TRealCol ACol, TDisplayRow ARow) const;
    // False only for a cell whose object is of a kind or carries a comment.
    GRID_PUBLIC_INT virtual bool GetCellEmpty(int ACol, int ARow);
    GRID_PUBLIC_INT TIntList* GetCellImages(int ACol, int ARow)
    {
        return GetCellImages(StoredColOf(ACol), ShownRowOf(ARow));
    }
    TIntList* GetCellImages(TRealCol ACol, TDisplayRow ARow);
    // The image index of a ctImageList cell; for ctBitmap and ctIcon a key
    // equal for cells sharing one picture object; -1 otherwise.
    GRID_PUBLIC_INT int GetCellImageIdx(int ACol, int ARow)
    {
        return GetCellImageIdx(StoredColOf(ACol), ShownRowOf(ARow));
    }
    int GetCellImageIdx(TRealCol ACol, TDisplayRow ARow);
    // Attaches a fresh object (owned by the cell) in place of the cell's
    // own, which is freed when the cell owned it; the caller fills it.
    GRID_PUBLIC_INT TCellGraphic* CreateCellGraphic(int ACol, int ARow)
    {
        return CreateCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    }
    TCellGraphic* CreateCellGraphic(TRealCol ACol, TDisplayRow ARow);
    // Detaches the cell's own object (freed when the cell owned it); True
    // when there was one.
    GRID_PUBLIC_INT bool FreeCellGraphic(int ACol, int ARow)
    {
        return FreeCellGraphic(StoredColOf(ACol), ShownRowOf(ARow));
    }
    bool FreeCellGraphic(TRealCol ACol, TDisplayRow ARow);
    // FreeCellGraphic when the cell reports Kind; True when it removed one.
    GRID_PUBLIC_INT bool RemoveCellGraphic(int ACol, int ARow, TCellType Kind)
    {
        return RemoveCellGraphic(StoredColOf(ACol), ShownRowOf(ARow), Kind);
    }
    bool RemoveCellGraphic(TRealCol ACol, TDisplayRow ARow, TCellType Kind);
    // Whether the object of the cell's merge base cell is of a kind in Kinds.
    GRID_PUBLIC_INT bool IsCellTypeIn(int ACol, int ARow, TCellTypes Kinds)
    {
        return IsCellTypeIn(StoredColOf(ACol), ShownRowOf(ARow), Kinds);
    }
    bool IsCellTypeIn(TRealCol ACol, TDisplayRow ARow, TCellTypes Kinds);
    GRID_PUBLIC_INT bool HasCheckBox(int ACol, int ARow) { return HasCheckBox(StoredColOf(ACol), ShownRowOf(ARow)); }
    bool HasCheckBox(TRealCol ACol, TDisplayRow ARow);
    // A check box in the cell's own slot, not its merged area's.
    bool HasOwnCheckBox(TRealCol ACol, TDisplayRow ARow) const;
    GRID_PUBLIC_INT bool HasDataCheckBox(int ACol, int ARow)
    {
        return HasDataCheckBox(StoredColOf(ACol), ShownRowOf(ARow));
    }
    bool HasDataCheckBox(TRealCol ACol, TDisplayRow ARow);
    GRID_PUBLIC_INT bool HasButton(int ACol, int ARow) { return HasButton(StoredColOf(ACol), ShownRowOf(ARow)); }
    bool HasButton(TRealCol ACol, TDisplayRow ARow);
    GRID_PUBLIC_INT bool IsRadio(int ACol, int ARow) { return IsRadio(StoredColOf(ACol), ShownRowOf(ARow)); }
    bool IsRadio(TRealCol ACol, TDisplayRow ARow);
    GRID_PUBLIC_INT bool HasExpand(int ACol, int ARow) { return HasExpand(StoredColOf(ACol), ShownRowOf(ARow)); }
    bool HasExpand(TRealCol ACol, TDisplayRow ARow);
    // A ctBalloon object (not a balloon riding on another kind).
    GRID_PUBLIC_INT bool HasBalloon(int ACol, int ARow);
    GRID_PUBLIC_INT bool HasProgress(int ACol, int ARow);
    GRID_PUBLIC_INT bool HasShape(int ACol, int ARow);
    GRID_PUBLIC_INT bool HasRating(int ACol, int ARow) { return HasRating(StoredColOf(ACol), ShownRowOf(ARow)); }
    bool HasRating(TRealCol ACol, TDisplayRow ARow);
    GRID_PUBLIC_INT bool HasScrollBar(int ACol, int ARow) { return HasScrollBar(StoredColOf(ACol), ShownRowOf(ARow)); }
    bool HasScrollBar(TRealCol ACol, TDisplayRow ARow);
    GRID_PUBLIC_INT bool HasRadioButton(int ACol, int ARow)
    {
        return HasRadioButton(StoredColOf(ACol), ShownRowOf(ARow));
    }
    bool HasRadioButton(TRealCol ACol, TDisplayRow ARow);
    GRID_PUBLIC_INT bool HasDataImage(int ACol, int ARow);
    GRID_PUBLIC_INT bool HasDataPicture(int ACol, int ARow);
    // These three look at the cell itself, not at its base cell.
    GRID_PUBLIC_INT bool HasBitmap(int ACol, int ARow);
    GRID_PUBLIC_INT bool HasPicture(int ACol, int ARow) { return HasPicture(StoredColOf(ACol), ShownRowOf(ARow)); }
    bool HasPicture(TRealCol ACol, TDisplayRow ARow);
    GRID_PUBLIC_INT bool HasFilePicture(int ACol, int ARow);
    // The kinds whose picture follows the cell text.
    GRID_PUBLIC_INT static bool IsDataGraphicCell(TDedOzovedUrad* Grid, int ACol, int ARow)
    {
        return Grid && Grid->IsDataGraphicCell(StoredColOf(ACol), ShownRowOf(ARow));
    }
    bool IsDataGraphicCell(TRealCol ACol, TDisplayRow ARow)
    {
        return IsCellTypeIn(ACol, ARow, { ctDataCheckBox, ctDataImage, ctVirtCheckBox, ctRowCheckBox });
    }
    // Operated as a control rather than edited as text.
    GRID_PUBLIC_INT bool IsControlCell(int ACol, int ARow)
    {
        return IsControlCell(StoredColOf(ACol), ShownRowOf(ARow));
    }
    bool IsControlCell(TRealCol ACol, TDisplayRow ARow);
    // The object of a real row: from the hidden-row store for a hidden row.
    GRID_PUBLIC_INT TCellGraphic* ObjectByRealRow(int ACol, int ARow)
    {
        return ObjectByRealRow(StoredColOf(ACol), StoredRowOf(ARow));
    }
    TCellGraphic* ObjectByRealRow(TRealCol ACol, TRealRow ARow);
    // The room the object takes beside or above the text on Canvas (X
    // width, Y height); Zoom divides text-derived widths, Margin comes off
    // the height pictures get.
    GRID_PUBLIC_INT virtual void CellGraphicCanvasSize(TCanvas* Canvas, int ACol, int ARow, int Margin, double Zoom,
        TPoint& Result);
    void CellGraphicCanvasSize(TCanvas* Canvas, TRealCol ACol, TDisplayRow ARow, int Margin, double Zoom,
        TPoint& Result)
    {
        GRID_CALLS_PUBLIC_INT(CellGraphicCanvasSize(Canvas, ACol.Value, ARow.Value, Margin, Zoom, Result));
    }
    // The natural size of the object for printing, pictures fitted into W x H.
    GRID_PUBLIC_INT virtual void CellGraphicPrintSize(int ACol, int ARow, int W, int H, double Zoom, TPoint& Result);
    void CellGraphicPrintSize(TRealCol ACol, TDisplayRow ARow, int W, int H, double Zoom, TPoint& Result)
    {
        GRID_CALLS_PUBLIC_INT(CellGraphicPrintSize(ACol.Value, ARow.Value, W, H, Zoom, Result));
    }
    // Set by a toggled check box (and later by edits); the application clears it.
    bool GetGridModified() const { return FGridModified; }
    void SetGridModified(bool Value) { FGridModified = Value; }
    // Set by the data views while a narrow-down condition is in force.
    bool GetNarrowDownActive() const { return FNarrowDownActive; }
    void SetNarrowDownActive(bool Value) { FNarrowDownActive = Value; }
    // The position of the base cell's scroll bar (repaints the cell).
    GRID_PUBLIC_INT virtual void SetScrollPosition(int ACol, int ARow, int Position);
    void SetScrollPosition(TRealCol ACol, TDisplayRow ARow, int Position)
    {
        GRID_CALLS_PUBLIC_INT(SetScrollPosition(ACol.Value, ARow.Value, Position));
    }

    // ---- [objects] check boxes (DedOzovedUradCheckBoxes.cpp) ----
    // Plain boxes keep their state in the object, data and virtual boxes in
    // the cell text (CheckTrue / CheckFalse), three-state boxes in the
    // object; the row check box is the row's selection. Columns are stored
    // columns; rows display rows unless said otherwise.
    using TCheckBoxClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool State)>;
    using TCheckBoxAllowEvent = std::function<void(TObject* Sender, int ACol, int ARow, bool State, bool& Allow)>;
    // "Invalid cell" for a cell outside every column and row. A data box
    // gives a cell holding neither check text the one of State.
    GRID_PUBLIC_INT void AddCheckBox(int ACol, int ARow, bool State, bool Data)
    {
        AddCheckBox(StoredColOf(ACol), ShownRowOf(ARow), State, Data);
    }
    GRID_PUBLIC_INT void AddCheckBox(int ACol, int ARow, TCheckBoxState State)
    {
        AddCheckBox(StoredColOf(ACol), ShownRowOf(ARow), State);
    }
    void AddCheckBox(TRealCol ACol, TDisplayRow ARow, bool State, bool Data);
    void AddCheckBox(TRealCol ACol, TDisplayRow ARow, TCheckBoxState State);
    GRID_PUBLIC_INT void AddCheckBoxColumn(int ACol, bool DefaultState = false, bool DataCheckBox = false);
    GRID_PUBLIC_INT void AddTriStateCheckBoxColumn(int ACol, TCheckBoxState State);
    GRID_PUBLIC_INT void RemoveCheckBox(int ACol, int ARow) { RemoveCheckBox(StoredColOf(ACol), ShownRowOf(ARow)); }
    void RemoveCheckBox(TRealCol ACol, TDisplayRow ARow);
    GRID_PUBLIC_INT void RemoveCheckBoxColumn(int ACol);
private:
    // The cell's own plain, data or three-state box goes; false when it
    // holds none.
    bool TakeCheckBox(TRealCol ACol, TDisplayRow ARow);
public:
    GRID_PUBLIC_INT bool IsDataCheckBoxColumn(int ACol) { return IsDataCheckBoxColumn(StoredColOf(ACol)); }
    bool IsDataCheckBoxColumn(TRealCol ACol);
    // With hidden rows ARow is a real row (it is one without them too).
    // False for a cell without a box.
    GRID_PUBLIC_INT bool GetCheckBoxState(int ACol, int ARow, TCheckBoxState& State)
    {
        return GetCheckBoxState(StoredColOf(ACol), StoredRowOf(ARow), State);
    }
    GRID_PUBLIC_INT bool GetCheckBoxState(int ACol, int ARow, bool& State)
    {
        return GetCheckBoxState(StoredColOf(ACol), StoredRowOf(ARow), State);
    }
    bool GetCheckBoxState(TRealCol ACol, TRealRow ARow, TCheckBoxState& State);
    bool GetCheckBoxState(TRealCol ACol, TRealRow ARow, bool& State);
    static TCheckBoxState BoolToCheckBoxState(bool bChecked) { return bChecked ? cbChecked : cbUnchecked; }
    // A three-state box's state as an undo entry keeps it: the check texts,
    // "-" for the third state (as the files write it), and back.
    String CheckStateUndoText(TCheckBoxState State);
    TCheckBoxState CheckStateOfUndoText(const String& Text);
    // ARow a real row; no event fires.
    GRID_PUBLIC_INT bool SetCheckBoxState(int ACol, int ARow, bool State)
    {
        return SetCheckBoxState(StoredColOf(ACol), StoredRowOf(ARow), State);
    }
    GRID_PUBLIC_INT bool SetCheckBoxState(int ACol, int ARow, TCheckBoxState State)
    {
        return SetCheckBoxState(StoredColOf(ACol), StoredRowOf(ARow), State);
    }
    bool SetCheckBoxState(TRealCol ACol, TRealRow ARow, bool State);
    bool SetCheckBoxState(TRealCol ACol, TRealRow ARow, TCheckBoxState State);
    // Sets a box and reports a change through OnCheckBoxChange.
    GRID_PUBLIC_INT bool ApplyCheckBoxValue(int ACol, int ARow, bool Value)
    {
        return ApplyCheckBoxValue(StoredColOf(ACol), ShownRowOf(ARow), Value);
    }
    bool ApplyCheckBoxValue(TRealCol ACol, TDisplayRow ARow, bool Value);
    GRID_PUBLIC_INT void CheckAll(int ACol) { CheckAll(StoredColOf(ACol)); }
    GRID_PUBLIC_INT void UnCheckAll(int ACol) { UnCheckAll(StoredColOf(ACol)); }
    void CheckAll(TRealCol ACol);
    void UnCheckAll(TRealCol ACol);
    GRID_PUBLIC_INT bool ToggleCheckBox(int ACol, int ARow)
    {
        return DoToggleCheckBox(StoredColOf(ACol), ShownRowOf(ARow), false);
    }
    // The toggle the mouse and keyboard trigger; True when the box changed.
    GRID_PUBLIC_INT virtual bool DoToggleCheckBox(int ACol, int ARow, bool ByUser);
    bool DoToggleCheckBox(TRealCol ACol, TDisplayRow ARow, bool ByUser)
    {
        bool Changed;
        GRID_CALLS_PUBLIC_INT(Changed = DoToggleCheckBox(ACol.Value, ARow.Value, ByUser));
        return Changed;
    }
    GRID_PUBLIC_INT virtual void CheckBoxChanged(int ACol, int ARow, bool State);
    void CheckBoxChanged(TRealCol ACol, TDisplayRow ARow, bool State)
    {
        GRID_CALLS_PUBLIC_INT(CheckBoxChanged(ACol.Value, ARow.Value, State));
    }
    // Whether the point (client coordinates) hits the box's glyph.
    GRID_PUBLIC_INT bool IsInCheckBox(int ACol, int ARow, int XPos, int YPos)
    {
        return IsInCheckBox(StoredColOf(ACol), ShownRowOf(ARow), XPos, YPos);
    }
    bool IsInCheckBox(TRealCol ACol, TDisplayRow ARow, int XPos, int YPos);
    TCheckBoxClickEvent OnCheckBoxChange;
    TCheckBoxAllowEvent OnCheckBoxCanToggle;
    // A stored column and a stored row, as GetCheckBoxState reads them.
    GRID_PUBLIC_INT virtual bool IsChecked(int ACol, int ARow);
    bool IsChecked(TRealCol ACol, TDisplayRow ARow)
    {
        // The shown row's own box, wherever rows out of view stand above it.
        bool Checked;
        GRID_CALLS_PUBLIC_INT(Checked = IsChecked(ACol.Value, RealRowIndex(ARow).Value));
        return Checked;
    }

private:
    // The row check box column 0 shows under HotmailRowSelect.
    std::unique_ptr<TCellGraphic> FCellGraphic { std::make_unique<TCellGraphic>() };
    bool FGridModified { false };
    bool FNarrowDownActive { false };
    // Selection state of display row ARow as the row check box shows it.
    bool RowCheckSelected(TDisplayRow ARow);
    // The check text of a stored row's cell, asked as every other read asks
    // it: with the row in view, or with the stored row while it is hidden.
    String CheckTextAt(TRealCol ACol, TRealRow ARow, bool Checked);
    // "Invalid cell" for a cell outside every column and row.
    void CheckValidCell(TRealCol ACol, TDisplayRow ARow);
    // The cell's own object is a node.
    bool HoldsNode(TRealCol ACol, TDisplayRow ARow);
    // The group steps of a toggle in a grouped grid.
    void ToggleGroupChildren(TRealCol ACol, TDisplayRow ARow, bool State);
    // A click on a column's check-all box: every data row in view that a
    // filter leaves its height takes State, but for a box the user may not
    // toggle (read-only), each change an entry of the undo sequence the
    // header's own toggle began.
    void CheckAllRows(TRealCol ACol, bool State);
    void UpdateGroupParent(TRealCol ACol, TDisplayRow ARow);

public:

    // ---- [window] events ----
    TGridColorEvent OnGetCellColor;
    TClickCellEvent OnClickCell;
    TRowCountChangeEvent OnRowCountChange;
    TEndRowSizeEvent OnEndRowSize;
    TGridHintEvent OnGridHint;
    TCellBalloonEvent OnCellBalloon;
    TFooterPaintEvent OnPaintFooter;
    TNotifyEvent OnCreatedFloatingFooter;
    TCanSizeEvent OnColumnSize;
    TCanSizeEvent OnRowSize;
    TCanEditCellEvent OnCanEditCell;
    TGetEditorTypeEvent OnGetEditorType;
    TIsCellEvent OnIsFixedCell;
    TIsCellEvent OnIsPasswordCell;
    THasCellEditorEvent OnHasComboBox;
    THasCellEditorEvent OnHasEditBtn;
    THasCellEditorEvent OnHasSpinEdit;
    THasFilterEditEvent OnHasFilterEdit;
    TGridColorEvent OnGetCellPrintColor;
    TGridGradientEvent OnGetCellGradient;
    TGridAlignEvent OnGetAlignment;
    TWordWrapEvent OnGetWordWrap;
    TCustomCellDrawEvent OnCustomCellBkgDraw;
    TCustomCellDrawEvent OnCustomCellDraw;
    TGridBorderEvent OnGetCellBorder;
    TGridBorderPropEvent OnGetCellBorderProp;
    TIsCellEvent OnIsFixedHoverCell;
    TCanSortEvent OnCanSort;
    TSearchFooterActionEvent OnSearchFooterAction;
    TSearchFooterSearchEvent OnSearchFooterSearch;
    TSearchFooterSearchEndEvent OnSearchFooterSearchEnd;
    TButtonClickEvent OnButtonClick;
    TExpandClickEvent OnExpandClick;
    TClickCellEvent OnComboCloseUp;
    TClickCellEvent OnComboDropDown;
    TGetCellCursorEvent OnGetCellCursor;
    TGridHintEvent OnGridWideHint;
    TOfficeHintEvent OnOfficeHint;
    TGridBorderEvent OnGetCellPrintBorder;
    TGridFormatEvent OnGetFormat;
    TFilterEditEvent OnFilterEditUpdate;
    TGetCheckTextEvent OnGetCheckTrue;
    TGetCheckTextEvent OnGetCheckFalse;
    TDateTimeChangeEvent OnDateTimeChange;
    TEditChangeEvent OnEditChange;
    TClickCellEvent OnDatePickerCloseUp;
    TClickCellEvent OnDatePickerDropDown;
    TNotifyEvent OnRichEditSelectionChange;
    TFloatFormatEvent OnGetFloatFormat;
    TCellsChangedEvent OnCellsChanged;
    TUpdateColumnSizeEvent OnUpdateColumnSize;
    TEndColumnSizeEvent OnEndColumnSize;
    TCellLoadSaveEvent OnLoadCell;
    TCellLoadSaveEvent OnSaveCell;
    TFileProgressEvent OnFileProgress;
    TCanAddEvent OnCanAddRow;
    TCanAddEvent OnCanAddCol;
    TCanInsertRowEvent OnCanInsertRow;
    TColorSelectEvent OnColorSelect;
    TImageSelectEvent OnImageSelect;
    // The colour and image picker editors' values on their way into the
    // cell: the handlers may change them.
    std::function<void(TObject* Sender, int ACol, int ARow, TColor& Color, String& Value)> OnColorSelected;
    std::function<void(TObject* Sender, int ACol, int ARow, int& Index)> OnImageSelected;
    // A header or footer button of a drop-down cell editor's window, for the focus cell.
    std::function<void(TObject* Sender, int ACol, int ARow, int ButtonIndex)> OnDropDownHeaderButtonClick;
    std::function<void(TObject* Sender, int ACol, int ARow, int ButtonIndex)> OnDropDownFooterButtonClick;
    TRowDisjunctSelectEvent OnRowDisjunctSelect;
    TRowDisjunctSelectedEvent OnRowDisjunctSelected;
    TRowDisjunctSelectEvent OnColDisjunctSelect;
    TRowDisjunctSelectedEvent OnColDisjunctSelected;
    TSelectionChangedEvent OnSelectionChanged;
    TRowChangingEvent OnRowChanging;
    TCustomCompareEvent OnCustomCompare;
    TRawCompareEvent OnRawCompare;
    TRowChangedEvent OnRowChanged;
    TFilterRowEvent OnCustomFilter;
    TFilterProgressEvent OnFilterProgress;
    TScrollHintEvent OnScrollHint;
    TDragScrollEvent OnDragScroll;
    TScrollCellEvent OnScrollCell;

    // Set while a focus move the grid makes itself is under way; editors
    // then ignore their focus loss.
    bool InvokedFocusChange { false };

protected:
    // Around the zoom's own row-height changes: the reaction to changed row
    // heights stays out of the way.
    virtual void BeginRowHeightChange() { FRHChanging = true; }
    virtual void EndRowHeightChange() { FRHChanging = false; }
    bool GetRowHeightChanging() const { return FRHChanging; }

    void CreateParams(TCreateParams& Params) override;
    void CreateWnd() override;
    void Resize() override;

    // Painting state the mouse and editing code keep (read by the painters).
    bool FMouseDown { false };       // a selection drag is under way
    bool FMouseDownMove { false };   // the pointer is pressed on a fixed cell
    bool FDropDownDown { false };    // ... on its drop-down part
    int FMoveColInd { -1 };          // the column being moved, -1 for none
    bool FEditing { false };
    bool FStyleBkg { false };        // a visual style paints the background
    bool FUseStyleServices { true };
    bool FNoDefaultDraw { false };
    bool FNoImageAndText { false };
    bool FUseEnabledRows { false };
    bool FXYOffsetTopLeftOnly { false };
    TColor FSelectionRectangleColor { clBlack };
    bool FNoRTLOrientation { false };
    TColorTones FTones;
    bool FBlinkOn { false };
    int FHoverHTMLAnchor { -1 };     // the anchor under the pointer in FHoverHTMLCell
    TPoint FHoverHTMLCell { -1, -1 };

    // The platform's notifications of changed line sizes: stretching, the
    // scaling of all lines after a mouse sizing with AllColumnSize /
    // AllRowSize, and the end-of-sizing events.
    void ColWidthsChanged() override;
    void RowHeightsChanged() override;

    // State of a mouse sizing (kept by the mouse code) and of stretching.
    bool ColSized { false };      // a column was sized with the mouse
    bool RowSized { false };      // a row was sized with the mouse
    int Colclicked { -1 };        // the column and row sized
    int Rowclicked { -1 };
    int Colclickedsize { 0 };     // their sizes before
    int Rowclickedsize { 0 };
    bool ColSizeFlg { false };    // a column-widths change went through
    bool ColchgFlg { true };      // stretching may run
    bool FIsColChanging { false }; // a stretch is running
    // Emptying only drops what the cells' slots hold (moved elsewhere).
    bool FNilObjects { false };
    // Emptying announces no changed cells.
    bool FBlockCellChange { false };

private:
    friend class TControlLook;
    friend class TDragDropSettings;
    friend class TFloatingFooter;
    friend class TLoadLastRowFlags;
    friend class TColumnSize;
    friend class TFooterPanel;
    // Tests set hidden-column flags the way hiding leaves them.
    friend struct TDedOzovedUradTestAccess;
    // The data views work on the store, the hidden rows and the counters.
    friend class TGridDataViews;

    // Helpers of the dimension setters (DedOzovedUradDimensions.cpp).
    void GrowColumnArrays();
    void DropHiddenColumnsCutOff(int Value);
    // The recorded column order without the stored columns from FromCol on.
    void ColumnOrderCut(int FromCol);
    // Grouped, with an order recorded that reaches the grouped column's
    // place: the column's entry, kept aside, follows the columns that come
    // and go as it would in the order.
    bool GroupEntryAside() const;
    // The recorded order after stored columns came in or went.
    void OrderColsInserted(int ColIndex, int CCount);
    void OrderColsRemoved(int ColIndex, int CCount);
    // Filter conditions on stored columns that go (ColOps.cpp).
    bool DropFilterConditions(int ColIndex, int CCount);
    void RefilterAfterConditionsGone();
    // LastHeight: the height the old last row had.
    void KeepFooterRowLast(int OldRowCount, int LastHeight);
    bool HiddenRowsAfter(TRealRow Real) const;
    // A lower count of a grid with nodes: Cut rows in view from First go.
    void CutRowsWithNodes(int First, int Cut);
    bool CutReachesNodes(int First, int Cut);
    // Frees the cells a lower count cut off.
    void FreeCutColumns(int FromCol);
    void FreeCutRows(int FromRow, int ToRow);
    void FreeCutCell(TStringGrid::TCellSlot& Cell);
    // Hides the controls of cells past the stored rows and drops them from
    // the list.
    void DropCutRowControls();
    // Rows a move takes out of view for a moment keep their flags by
    // stored row past the end: the count going down then cuts no flags.
    bool FRowsInTransit { false };
    // Row operations and loads that place what is kept by stored row
    // themselves (flags, merged areas' lines) hold it while they change the
    // count; a count set on its own moves the footer row's with its row and
    // drops the cut rows'.
    bool FRowStatesHeld { false };
    // Set while a count a program asked for is being reached by a row
    // operation (a cut through nodes or before rows out of view): the
    // request fired OnRowCountChange once, and the counts the operation
    // passes through on its way are none of the program's.
    bool FRowCountChangeFired { false };
    void AfterCountChange();
    // Helpers of the cell views (DedOzovedUradCells.cpp).
    // The stored column at original place c; -1 for the grouped column.
    int OriginalColumn(int c) const;
    // The row that held place r before the sort, for a cell of stored
    // column c: row r itself when the cross-reference list no longer
    // describes the rows, or when a sort of one column alone moved another
    // column's cells than c's.
    int UnSortedCellRow(int c, int r);
    // The saved cells of a hidden row padded to hold column c.
    TStrings* HiddenRowCells(TGridItem* Item, int c);
    // The same for a write.
    TStrings* HiddenRowCellsToWrite(TGridItem* Item, int c) { return HiddenRowCells(Item, c); }
    template<class Apply>
    void ForEachCell(const TGridRect& GridRect, Apply Fn) const;
    // Resets one colour of the row's cells; frees what then holds nothing.
    void ResetRowColour(TDisplayRow r, void (TCellProperties::*Reset)(TColor));
    // True when p holds nothing a cell without properties would not show;
    // Streamed: only what a cell stream carries counts, so a calculation
    // the cell holds (a footer's sum) and the collapse a contracted node
    // marks its row's cells with are left aside (the stream carries
    // neither).
    bool HoldsOnlyDefaults(TRealCol c, TDisplayRow r, const TCellProperties& p, bool Streamed = false);
    // The looks new properties of the cell would get (not stored).
    std::unique_ptr<TCellProperties> NewCellLooks(TRealCol c, TDisplayRow r);
    // The font height a cell without a size of its own shows.
    int ShownGridFontHeight();
    void RepaintAttributeCell(TRealCol c, TDisplayRow r);

    // Steps of the cell look and cell painting.
    bool StyledDrawingActive();
    bool IsCellColSelected(TRealCol RCol) const { return FColSelect.Get(RCol); }
    void RepaintSelectedCells();
    bool IsCellRowSelected(TSelRow ARow) const { return FRowSelect.Get(ARow); }
    // The index the disjunct row selection keeps a row in view by: its
    // stored row while the selection persists, else the row itself. The
    // second form takes a row whose stored row is already known.
    TSelRow SelRowOf(TDisplayRow ARow);
    TSelRow SelRowOf(TDisplayRow ARow, TRealRow Real) const;
    // A stored row's: a hidden row has one only while the selection persists.
    TSelRow SelRowOf(TRealRow Real);
    // Where a row of the selection store shows (-1 for a stored row out of view).
    TDisplayRow ShownRowOfSelection(TSelRow ARow);
    // The same for shown rows (ascending in, ascending out).
    std::vector<TSelRow> SelRowsOf(const std::vector<int>& Rows);
    struct TCellPaint;
    void DrawFixedCellLook(TCellPaint& P);
    void DrawEditorButtons(TCellPaint& P);
    void DrawCellBorders(TCellPaint& P);
    void DrawFixedEdges(TCellPaint& P);
    void DrawTreeLines(TCellPaint& P);
    void DrawCellText(TCellPaint& P);
    void DrawCellBackground(TCellPaint& P);
    void DrawSelectionRectangle(TCellPaint& P);
    void DrawPlainText(TCellPaint& P, String Text);
    bool IsSortHeaderCell(int ACol, int ARow, bool& ShowIndicator);
    // The text a cell paints (stored column) and its kind as DetectTextKind
    // names it: the formatted text with the search highlight, a formula's
    // value, wide text decoded, a password's stand-in characters.
    String CellPaintText(int RCol, int ARow, int& TextKind);

    // ---- [paint] a cell's mini-HTML text as painted (DedOzovedUradMarkupLayout.cpp) ----
    // What places the text: the (base) cell, the text, the rectangle and
    // font the engine gets, and its wrap and reading order. The painter draws
    // from it; the press, the hover, the anchor hint and the form-control
    // lookup hit-test it, so that they find what was drawn.
    struct TMarkupLayout {
        int Col { -1 }; // display column
        int Row { -1 };
        String Text;
        TRect Rect;
        TFont Font;
        bool WordWrap { false };
        int BiDiMode { 0 };
        TColor URLColor { clNone };
    };
    // What lies under a point of a laid-out text: an anchor, or a form control.
    struct TMarkupHit {
        String Anchor;
        String Title;
        int AnchorIndex { -1 };
        String ControlID;
        String ControlType;
        String ControlValue;
        TRect ControlRect;
    };
    // Lays out the mini-HTML text of display cell (ACol, ARow), or of the
    // merged area over it, by the painter's own steps; false when the cell
    // paints no mini-HTML text.
    bool CellMarkupLayout(int ACol, int ARow, TMarkupLayout& L);
    // The anchor or form control at client point (X, Y) of a laid-out text;
    // with LocateID, the form control of that id wherever it lies.
    bool MarkupHitTest(TMarkupLayout& L, int X, int Y, TMarkupHit& Hit, const String& LocateID = String());
    // The hint of the anchor at client point P: its title, else the anchor.
    bool AnchorHintAt(TPoint P, String& Hint);
    // While CellMarkupLayout asks, the painter's text step fills this layout
    // instead of drawing on the scratch canvas.
    bool CapturesMarkup(const TCellPaint& P) const;
    TCanvas* MarkupCanvas();
    TMarkupLayout* FMarkupCapture { nullptr };
    std::unique_ptr<TBitmap> FMarkupScratch;
    int FTextHeight { 0 };
    // The vertical DrawText flag of the last plain text drawn.
    UINT FVAlign { 0 };

    // Steps of measuring and sizing.
    friend class TMeasureMemoScope;
    TCanvas* MeasureCanvas();
    void SelectMeasureFont(TCanvas* Canvas);
    void FitColumnsToContent(int First, int Last, bool GrowOnly, int Padding);
    void SizeNodeColumn();
    bool DoColumnSize(int ACol);

    // The CSV reader and writer (grid/views/io/GridCSV.cpp).
    void ReadCSVFile(const String& FileName, bool DoInsert, int MaxRows, int IgnoreRows);
    void ReadCSVStream(TStream& AStream, bool DoInsert, int MaxRows, int IgnoreRows, TEncoding* AEncoding);
    // Decoded text split into its lines for the reader.
    void ReadCSVText(const String& Text, bool DoInsert, int MaxRows, int IgnoreRows);
    // The reader proper, on the text's physical lines.
    void ReadCSVLines(std::vector<String> Lines, bool DoInsert, int MaxRows, int IgnoreRows);
    void WriteCSVFile(const String& FileName, bool Append, TEncoding* AEncoding);
    void WriteCSVRect(const String& FileName, const TGridRect& ARect, bool Append, TEncoding* AEncoding);
    // The workbook writer and reader (grid/views/io/GridExcel.cpp).
    void WriteXLSSheet(const String& FileName, const String& SheetName, bool CreateNewSheet);
    void ReadXLSSheet(const String& FileName, const String& SheetName);
    // The print settings (made with the grid) and the scale factor the last
    // scale change found.
    std::unique_ptr<TPrintSettings> FPrintSettings { std::make_unique<TPrintSettings>(this) };
    double FOldDPIScale { 1.0 };

    // Steps of construction and loading (DedOzovedUradLifecycle.cpp).
    void CreateSettingsObjects();
    void CreateLists();
    void CreateRunTimeControls();
    void LoadFilterGlyphs();
    void WindowCreated();
    void RecordLoadedLayout();

    // Owned objects, in the order the constructor makes them.
    TFooterPanel* FFooterPanel { nullptr }; // a child component of the grid
    std::unique_ptr<TAutoColor> FAutoColor;
    std::unique_ptr<TFont> FScratchFont;
    std::unique_ptr<TFocusHelper> FFocusHelper;
    std::unique_ptr<TSearchFooter> FSearchFooter;
    std::unique_ptr<TFloatingFooter> FFloatingFooter;
    std::unique_ptr<TSortSettings> FSortSettings;
    std::unique_ptr<TDragDropSettings> FDragDropSettings;
    std::unique_ptr<TDragScrollOptions> FDragScrollOptions;
    std::unique_ptr<TControlLook> FControlLook;
    std::unique_ptr<TNavigation> FNavigation;
    std::unique_ptr<TColumnSize> FColumnSize;
    std::unique_ptr<TCellNode> FCellNode;
    std::unique_ptr<TBands> FBands;
    std::unique_ptr<TSizeWhileTyping> FSizeWhileTyping;
    std::unique_ptr<TMouseActions> FMouseActions;
    std::unique_ptr<TGrouping> FGrouping;
    std::unique_ptr<TStringList> FColumnHeaders;
    std::unique_ptr<TIntList> FCacheRowHeights;
    std::unique_ptr<THTMLPictureCache> FImageCache;
    std::unique_ptr<TIntList> FOrigColSizes;
    std::unique_ptr<TIntList> FSuppressColSizes;
    std::unique_ptr<TFont> FFixedFont;
    std::unique_ptr<TFont> FActiveCellFont;
    std::unique_ptr<TStringList> FRowHeaders;
    std::unique_ptr<TStringList> FLookupItems;
    std::unique_ptr<TStringList> FSortlist;
    // Row and column selection flags.
    TIndexedList<TSelRow, bool> FRowSelect;
    TIndexedList<TRealCol, bool> FColSelect;
    std::unique_ptr<TSortIndexList> FSortIndexes;
    std::unique_ptr<TIntList> FSortRowXRef;
    // Who stood at each place when the cross-reference list began (each
    // display row's undo tag, which follows its row through every insert,
    // removal, move and load), and what the sorts since moved: 0 whole
    // rows, a column's undo tag for a sort of that column alone, -2 for a
    // sort of one column alone that names none, -1 nothing yet. The list
    // takes the rows back only while both still hold: a row that came,
    // went or moved otherwise, or swaps of another kind, would send rows
    // or cells to places they never had.
    std::vector<int> FSortXRefTags;
    int FSortXRefKind { -1 };
    std::unique_ptr<TIntList> FUnSortRowXRef;
    std::unique_ptr<TIntList> FMergedColumns;
    // The combo items when the combo editor is no combo box.
    std::unique_ptr<TStringList> FComboItems;
    // The disjunct cell selection, by stored column.
    TGridCellSet FSelectedCells;
    // What the last Shift key release put into FSelectedCells: the next one
    // visits only the cells that change while the list is as it left it.
    struct TCellKeySync {
        TGridRect Rect;
        TGridCoord Focus;
        std::uint64_t Version { 0 };
        bool Valid { false };
    };
    TCellKeySync FCellKeySync;
    // The modified and enabled flags, by stored row.
    TIndexedList<TRealRow, bool> FModifiedRows;
    TIndexedList<TRealRow, bool> FEnabledRows { true };
    // The rows a suppressing filter took out, by stored row (they move with
    // their rows as the modified flags do).
    TIndexedList<TRealRow, bool> FFilteredRows;
    // The heights suppressed rows had, by stored row (0: none kept).
    TIndexedList<TRealRow, int> FSuppressRowSizes;
    std::unique_ptr<TBitmap> FRowIndicator;
    std::unique_ptr<TBackGround> FBackGround;
    std::unique_ptr<TLumControlList> FControlList;
    std::unique_ptr<TGridProgressAppearance> FProgressAppearance;
    std::unique_ptr<TSyncGrid> FSyncGrid;
    // The hidden rows.
    std::unique_ptr<TCollection> FGridItems;
    // The store sorted by Idx, made by the first mapping after it changed.
    struct THiddenRowLookup {
        std::vector<int> Idx;          // every item's Idx, ascending
        std::vector<TGridItem*> Items; // the item of each Idx entry
        std::vector<int> Distinct;     // each Idx once, ascending
        std::vector<int> InViewBefore; // rows in view before Distinct[i]
        // A bit per row up to the last hidden one, set where the row is
        // hidden; empty while an Idx is negative, repeated or very large.
        std::vector<std::uint64_t> Bits;
        std::vector<int> HiddenBefore; // hidden rows before each word of Bits, and in all
        std::vector<int> SampleWord;   // the word holding row in view 64k, for each k
    };
    std::optional<THiddenRowLookup> FHiddenRowLookup;
    static void BuildHiddenRowBits(THiddenRowLookup& Lookup);
    static std::unique_ptr<TCollection> MakeHiddenRowStore(TDedOzovedUrad* Grid);
    // A new item last in the hidden-row store, for the row Idx.
    TGridItem* AddHiddenItem(int Idx);
    std::unique_ptr<TFilter> FFilter;
    std::unique_ptr<TBalloonSettings> FBalloon;
    std::unique_ptr<TShowModified> FShowModified;
    // Per stored column: visible flag and remembered width.
    std::vector<bool> FVisibleCol;
    std::vector<int> FAllColWidths;
    std::vector<TGridChangeNotifier*> FNotifierList;
    std::unique_ptr<TIntList> FColumnOrder;
    std::unique_ptr<TLumHintInfo> FOfficeHint;
    std::unique_ptr<TIntList> FIgnoreColumns;
    std::unique_ptr<TFilterDropDown> FFilterDropDown;
    std::unique_ptr<TStringList> FFilterList;
    std::unique_ptr<TFilterEdit> FFilterEdit;
    TImageList* FFltrList { nullptr }; // a component of the grid
    std::unique_ptr<THoverButtons> FHoverButtons;
    std::unique_ptr<IGridDataViews> FDataViews;

    // Run-time controls (children of the grid, hidden until used).
    TScrollBar* FScrollBar { nullptr };
    TScrollBar* FPaintScrollBar { nullptr };
    THTMLHintWindow* FScrollHintWnd { nullptr };
    TLumRichEdit* FRichEdit { nullptr };
    TLumRichEdit* FInplaceRichEdit { nullptr };
    TCustomImageList* FGridImages { nullptr };
    TPictureContainer* FPictureContainer { nullptr };

    // The fixed-cell gradient state the fixed-cell painter reads; the
    // ControlLook gradient setters and the style presets write it.
    TColor FLumGradFrom { clNone };
    TColor FLumGradTo { clNone };
    TColor FLumGradMirrorFrom { clNone };
    TColor FLumGradMirrorTo { clNone };
    TColor FLumGradHoverFrom { clNone };
    TColor FLumGradHoverTo { clNone };
    TColor FLumGradHoverMirrorFrom { clNone };
    TColor FLumGradHoverMirrorTo { clNone };
    TColor FLumGradHoverBorder { clNone };
    TColor FLumGradDownFrom { clNone };
    TColor FLumGradDownTo { clNone };
    TColor FLumGradDownMirrorFrom { clNone };
    TColor FLumGradDownMirrorTo { clNone };
    TColor FLumGradDownBorder { clNone };

    // Properties with their own setters.
    int FFixedRightCols { 0 };
    int FFixedFooters { 0 };
    bool FFixedRowAlways { false };
    bool FFixedColAlways { false };
    int FFixedRowHeight { 22 };
    bool FIntegralHeight { false };
    bool FSizeWithForm { false };
    bool FAutoSize { false };
    bool FGridWordWrap { true };
    TBorderStyle FBorderStyle { bsSingle };
    TGridLook FLook { glXP };
    ROZEVizer FStyle { tsCustom };
    TColor FBorderColor { TColor(0x808080) };
    int FSelectionColorMixerFactor { 50 };
    bool FShowSelection { true };
    bool FHTMLKeepLineBreak { true };
    TScrollType FScrollType { ssNormal };
    TScrollBarAlways FScrollBarAlways { saNone };
    int FScrollWidth { 17 };
    int FFilterDropDownRow { 0 };
    bool FFilterDropDownAuto { false };
    bool FFilterActive { false };
    TEncoding* FEncoding { nullptr };

    // State.
    bool FDesignTime { false };
    bool FLoaded { false };
    bool FWasLoading { false };
    bool FEditChange { false };
    int FUpdateCount { 0 };
    double FDPIScale { 1.0 };
    TPoint FXYOffset { 2, 2 };
    TPoint FXYRTFOffset { 0, 0 };
    int FMinRowHeight { 0 };
    int FMaxRowHeight { 0 };
    int FMinColWidth { 0 };
    int FMaxColWidth { 0 };
    int FFixedRowsMin { 1 };
    int FFixedColsMin { 1 };
    int FMaxRowCount { 0 };
    int FMaxColCount { 0 };
    int FNumHidden { 0 };
    int FOldLeftCol { 1 };
    int FGroupColumn { -1 };
    // The grouped column's entry in the recorded column order (its place
    // before columns moved), kept while the column is out of the grid (-1
    // while Group takes it out and UnGroup puts it back in: their own
    // column change leaves the entry as it is).
    int FGroupColumnId { -1 };
    int FFilterCol { -1 };
    // The entries the open filter list was built from, one per item.
    std::vector<String> FFilterListShown;
    int FHoverFixedX { -1 };
    int FHoverFixedY { -1 };
    int FComboIdx { -1 };
    int FPrintPageFrom { 1 };
    int FPrintPageTo { 1 };
    int FLastScrollCode { 255 };
    int FLastTabCol { -1 };
    int FLastTabRow { -1 };
    // The current Tab move appended a row (it appends one at most).
    bool FTabAppended { false };
    int FHoverLink { -1 };
    TGridRect FDisSelection { -1, -1, -1, -1 };
    // The auto-edit cell.
    int FAECol { -1 };
    int FAERow { -1 };
    bool FRHChanging { false };
    // Suspends the proportional scroll range updates.
    bool FScrollLock { false };
    // Editing is only suspended at a read-only cell.
    bool FEditDisable { false };
    int FNumCellControls { 0 };
    // A fixed line is being sized.
    bool FSizeFixed { false };
    TCursor FOldCursor { crDefault };
    bool FIsWinXP { false };
    bool FIsWin7 { false };
    bool FIsComCtl6 { false };
    bool FIsWinVista { false };
    TOfficeTheme FOldOfficeTheme { otUnknown };
    void SetSortHeaderColors(TColor From, TColor To, TColor MirrorFrom, TColor MirrorTo);
    // Grid paint, border, glow and design panel.
    void CreateOverlayWindows();
    void FreeOverlayWindows();
    int PaintedClientBottom();
    void PaintOutsideCells(TCanvas* C);
    void DrawSizeLine(int X1, int Y1, int X2, int Y2);
    struct TDesignPanelLayout {
        TRect Panel;
        int S { 16 };
        int Line { 0 };
        String Texts[3];
        int TextLeft[3] {}, TextTop[3] {}, TextRight[3] {};
    };
    TDesignPanelLayout DesignPanelLayout();
    void NudgeParentForm();
    bool GridLookMessage(TMessage& Message);
    bool GridNotify(TMessage& Message);
    void BalloonTextRequest(TMessage& Message);
    TGridFocusWindow* FFocusWindow { nullptr };
    bool FPlacingFocusWindow { false };
    bool FFitCellsInGrid { false };
    bool FShowColNrs { false };
    int FLastDesignChoice { -1 };
    String FToolTipText;
    bool FOleDropTargetAssigned { false };
    UINT FWheelMsg { 0 };
    int FWheelScrollLines { 0 };
    bool FPanning { false };
    // Setters of their own.
    bool FSpreadSheet { false };
    TVAlignment FVAlignment { vtaTop };
    int FMaxEditLength { 0 };
    bool FFlat { false };
    TColor FZIDGradientFrom { clNone };
    TColor FZIDGradientTo { clNone };
    TColor FZIDGradientMirrorFrom { clNone };
    TColor FZIDGradientMirrorTo { clNone };
    bool FUseHTMLHints { false };
    TRect PanMarkRect(TPoint P);
    TDedOzovedUradCheck* FCellChecker { nullptr };
    bool FVirtualEdit { false };
    // The grid itself is loading the editor's text: no OnEditChange.
    bool FNoEditChange { false };
    // Clearing and cell ranges.
    bool FOwnsObjects { false };
    int FAutoNumberStart { 0 };
    int FAutoNumberOffset { 0 };
    TSortDirection FAutoNumberDirection { sdAscending };
    String FSearchInc;
    // Sizing.
    bool FSizeGrowOnly { false };
    // Text measurement: a canvas of its own (no window needed), the font
    // of the cell being measured, and whether the canvas holds that look.
    std::unique_ptr<TBitmap> FMeasureBitmap;
    std::unique_ptr<TFont> FMeasureFont;
    std::unique_ptr<TBrush> FMeasureBrush;
    // Sizes of texts measured while a sizing call runs (none outside one).
    std::unique_ptr<TMeasureMemo> FMeasureMemo;

    // ---- [input, store] selection, hiding, scrolling and structure state ----
    // Steps of the hiding and structure operations (DedOzovedUradRowOps.cpp,
    // DedOzovedUradHiding.cpp). Rows are display rows unless named real.
    void FreeRowProperties(const TStringGrid::TStoredRow& Row);
    void EmptyStoredRow(int r, bool FreeProperties);
    void UpdateOwnerRows(int First, int Last);
    // The cell properties of stored row r learn Owner as their row.
    void SetOwnerRowOf(int r, int Owner);
    // While above 0, UpdateOwnerRows does nothing: a bulk reordering (a
    // sort's or a grouping's moves) sets the rows once when it is done.
    int FOwnerRowsDeferred { 0 };
    void TakeRowOut(int r, TGridItem* Item);
    void PutRowBack(int r, TGridItem* Item);
    void RotateRows(int First, int Middle, int Last);
    int DataRowEnd() const;
    // The spare row a preview footer adds below the data (0 or 1).
    int FooterSpareRows() const;
public:
    // The rows below the data: the footer rows and a preview footer's spare
    // row, which no data operation, walk or navigation reaches.
    int GetRowsBelowData() const { return FFixedFooters + FooterSpareRows(); }
private:
    void GrowRowCount(int N);
    void ShiftStoredForRemoval(const std::vector<int>& Removed);
    void ShiftControlsForRemoval(const std::vector<int>& Removed);
    // The merged areas follow rows that went (stored rows, ascending) or
    // changed places.
    void MergedRowsRemoved(const std::vector<TRealRow>& Gone);
    void MergedRowsExchanged(TRealRow Real1, TRealRow Real2);
    void RemoveRowFlags(const std::vector<int>& Removed, const std::vector<TRealRow>& RealRemoved);
    void RemoveRowSelectFlags(const std::vector<TSelRow>& Gone);
    void InsertRowSelectFlags(TSelRow At, int Count);
    void ExchangeRowFlags(int ARow1, int ARow2, TRealRow Real1, TRealRow Real2);
    void ExchangeRowControls(TRealRow Real1, TRealRow Real2);
    void RotateRowSelectFlags(int First, int Middle, int Last);
    // The row-select flags move to the other store's index of each row
    // (stored row when ToStored, shown row otherwise) before the switch.
    void RekeyRowSelectFlags(bool ToStored);
    // Whether every data row in view is selected (Some: whether any is),
    // what column 0's check-all box shows and its click turns over: the
    // footer's row below the data takes no flag, and a flag kept for a row
    // out of view is no row the user sees.
    bool AllDataRowsSelected(bool* Some = nullptr);
    std::vector<TRealRow> RealRowsOf(const std::vector<int>& Rows);
    // NewRows: stored rows from the insertion point on move down (flags,
    // hidden rows); false for rows that come back from the store or move.
    void InsertRowsCore(int RowIndex, int RCount, bool UpdateCellControls, bool NewRows);
    // What is kept by stored row (flags, cell controls) follows shown rows
    // First .. Last - 1 that turned so that row Middle came first (the stored
    // rows under them stay).
    void RowsTurned(int First, int Middle, int Last);
    void RemoveDisplayRows(int RowIndex, int Count, bool Free);
    void RestoreFocusRow(int OldRow, int OldTop, int NormalEnd);
    // After rows went (End: where the data rows end then, Count: the row
    // count): the focus back on the row it stood on, off the footer's row,
    // or on the first normal row once that is gone.
    void KeepFocusRow(int OldRow, int OldTop, int End, int Count);
    String BoxStateText(TStoredRowCell Box, TRealCol Col, TDisplayRow Row);
    // The focus on the footer's row (the last row) goes to the row above,
    // a disabled one too, selecting nothing on the way.
    void FocusOffFooterRow();
    void ForceFocusRow(int ARow);
    // With every data row out of view the platform kept no fixed row at the
    // last row; rows back in view bring the fixed rows asked for back.
    void RestoreAskedFixedRows();
    // The same for columns: hiding every normal column left the platform
    // no fixed column; columns back in view bring the fixed ones back.
    void RestoreAskedFixedCols();
    enum class TRowsOut { Removed, Moved };
    void RemoveRowsExCore(int RowIndex, int RCount, TRowsOut How);
    std::vector<int> ValidRowList(const std::vector<int>& Rows) const;
    void CompactOut(const std::vector<int>& Rows, bool Free);
    int StoredBefore(int RealRow);
    void TakeOutRows(std::vector<int> Rows, bool Remove);
    // Display rows named to go (ascending): the group headers and
    // contracted nodes a row of whose span stays are taken back; a run of
    // rows that holds one goes not at all (RunCutsNode).
    void KeepCutNodeRows(std::vector<int>& Rows);
    bool RunCutsNode(int RowIndex, int RCount);
    // Under the active filter: the shown rows named (any order) go from the
    // unfiltered grid, then the filter runs again, once.
    void RemoveFilteredRows(const std::vector<int>& Rows);
    bool SelectedDataRows(int& First, int& Last) const;
    int RememberedRowSize(int RowIndex);
    // Where each item coming back stands in view: its Idx less the stored
    // rows staying out of view before it. Staying: the Idx of every stored
    // item that is not coming back, in any order.
    static std::vector<int> ShownPlaces(const std::vector<TGridItem*>& Items, std::vector<int> Staying);
    void MergeBack(const std::vector<TGridItem*>& Items, const std::vector<int>& Places, int First, int OldEnd,
        int NewEnd);
    void HideRowsBySelection(bool Selected);
    // UnHideRowsAll; FilterRowsToo: the filter levels' rows as well;
    // ContractedToo: the rows contracted nodes keep as well (every node
    // opens, or the grid goes).
    void PutStoredRowsBack(bool FilterRowsToo, bool ContractedToo);
    void ExchangeColumnData(int ACol1, int ACol2);
    // Which stored rows of a range come back: the program's (a row inside
    // a contracted node staying out with the node), a node's opening (the
    // node's rows alone), or every row but a filter pass's (a cut takes
    // whole spans).
    enum class TUnHide { Program, NodeRows, Every };
    void UnHideRowsOf(TRealRow First, TRealRow Last, TUnHide Which);
    // The stored rows (first, last) inside the span of each contracted
    // node in view.
    std::vector<std::pair<int, int>> ContractedSpans();
    // After rows came back in a suppressing grid: those inside a
    // contracted node go to height 0 with it.
    void SuppressInContracted(const std::vector<int>& RealRows);
    // While grouped, the place the grouped column comes back at (Gap) and
    // the column the headers keep their values in follow a change of
    // columns: Where maps a stored column's index before the change to its
    // index after it (-1 when gone).
    void GroupedColumnsMoved(int Gap, const std::function<int(int)>& Where)
    {
        if (FGroupColumn > 0)
            FDataViews->GroupColumnsMoved(Gap, Where);
    }
    void GroupedColumnsGoing(int From, int Count)
    {
        if (FGroupColumn > 0)
            FDataViews->GroupColumnsGoing(From, Count);
    }
    // Stored columns From .. From + Count - 1 are about to go: the program's
    // nodes go with the node column among them. (Grouped, the node column
    // holds the headers, which a column count never cuts.)
    void NodeColumnsGoing(int From, int Count)
    {
        const int NodeCol = FCellNode->GetNodeColumn();
        if (FGroupColumn < 0 && NodeCol >= From && NodeCol < From + Count)
            FDataViews->NodeColumnGoing();
    }
    // Steps of scrolling (DedOzovedUradScrolling.cpp).
    void ApplyFlatStyles();
    void ShowScrollHint(bool Vertical, int Pos);
    void DragScrollTick();
    void StopDragTimer();
    void CellScrollBarScroll(TMessage& Message);
    void WMScroll(TMessage& Message, bool Vertical);

    TGridRect FOldSelection { 0, 0, 0, 0 };
    bool FSelHidden { false };
    bool FRowSelMod { false };
    bool FSelChange { false };
    TSelectedRowList FSelectedRowList;
    bool FExcelClipboardFormat { false };
    // The clipboard: the top-left cell of the last copied rectangle, the
    // last operation, and whether PasteFromClipboard (not the selection
    // paste) runs.
    TPoint FClipTopLeft { -1, -1 };
    TClipOperation FClipLastOp { coCut };
    bool FPasteAll { false };
    // A selection paste that places its cells in several goes (a smart
    // paste filling the range from its first cell) is one undo step: the
    // sequence opens with the first change registered and closes when the
    // paste ends. Active while such a paste runs; Open once it registered.
    struct TPasteUndoStep {
        bool Active { false };
        bool Open { false };
    } FPasteUndoStep;
    int FFilterLevel { 0 };
    // Set while the active filter passes again over the rows it let through
    // with the conditions it had (rows or a condition's column went): the
    // pass is the grid's own, not a filter the program asked for, so an
    // open edit goes on; a row the pass takes out of view ends it as a row
    // hidden does.
    bool FFilterPassesAgain { false };
    bool FBlockCellChanging { false };
    bool FBlockFilterUpdate { false };
    bool ccuCall { true };
    bool FEntered { false };
    bool FForceSel { false };
    // A block cleared before its row goes: a merged area reaching into it
    // from another row keeps its text.
    bool FKeepAreaTexts { false };
    // Set while RemoveCols brings the count down after taking its columns
    // out itself: what a lower count does to the columns it cuts (the
    // headers' values, the nodes) was done to the removed ones already.
    bool FColumnsRemoved { false };
    // A user's clear (Delete, a cut) is under way: ClearBlock leaves the
    // read-only cells whole, text, looks and all.
    bool FKeepLocked { false };
    // A user's key copies, cuts or empties the selection (Ctrl+C, Ctrl+X,
    // Delete): a row without height in it (a suppressing filter's, a
    // contracted node's) is out of the user's sight and out of what the
    // key does, as a hidden row is.
    bool FSeenRowsOnly { false };
    bool OutOfSight(int ARow) const { return FSeenRowsOnly && GetRowHeights(ARow) == 0; }
    // The first row from ARow on that a paste writes into: a row without
    // height (a suppressing filter's, a contracted node's) is out of the
    // user's sight and takes nothing pasted, as under a hiding filter, where
    // it is no row in view at all. The rows below the data count as they
    // are.
    int SeenRowFrom(int ARow) const;
    // The row that line Line (0 the first) of a paste starting at ARow goes
    // to, each line on the next row SeenRowFrom gives; rows past the data
    // count as the rows a growing paste adds.
    Int64 PastedLineRow(int ARow, Int64 Line) const;
    // One NotifyCellsPasted for each run of neighbouring rows among Rows
    // (ascending): the rows a paste passed over are in none.
    void NotifyPastedRows(TPoint From, int Left, int Right, const std::vector<int>& Rows, TClipOperation Op);
    // Set while the data views insert or remove rows whose node spans they
    // keep themselves (child rows, grouping's own rows): the row operations
    // leave the spans alone then.
    bool FNodeRowsHeld { false };
    // Set while a sort of the grid's own exchanges rows it chose within the
    // nodes' spans: an exchange a program asks for is checked first.
    bool FSortSwapsHeld { false };
    TColor FURLColor { TColor(0xFF0000) };
    bool FURLFull { false };
    TColor FScrollColor { clNone };
    bool FScrollProportional { false };
    TScrollHintType FScrollHints { shNone };
    bool FIsFlat { false };
    bool FScrollHintShow { false };
    TTimer* FDragTmr { nullptr };
    TDragScrollDirection FDragScrollDirection;
    TTimer* FScrollTimer { nullptr };
    int FScrollDelta { 0 };
    int FScrollSteps { 0 };
    bool FScrollVert { true };
    bool FScrollEnd { true };
    int FScrollCol { -1 };
    int FScrollRow { -1 };
    TScrollControl* vscrlctrl { nullptr };
    TScrollControl* hscrlctrl { nullptr };
    THeaderDragButton* MoveButton { nullptr };
    TNoActiveForm* FButtonForm { nullptr };

    // ---- [window, input] update locking, the window's messages, focus and the cell change query
    //      (DedOzovedUradUpdate.cpp, DedOzovedUradWindow.cpp, DedOzovedUradFocus.cpp,
    //      DedOzovedUradCellChange.cpp) ----
public:
    // Counting only: no redraw switch, no repaint at the end (painting
    // still waits while the count is above 0).
    void StartUpdate() { ++FUpdateCount; }
    void ResetUpdate() { FUpdateCount = 0; }
    bool IsUpdating() const { return FUpdateCount > 0; }
    bool GetLockUpdate() const { return FUpdateCount != 0; }
    void SetLockUpdate(bool Value)
    {
        if (Value)
            BeginUpdate();
        else
            EndUpdate();
    }
    void WndProc(TMessage& Message) override;
    // Places the controls of CellControls on their cells; Rebuild first
    // collects them again from the cells' properties.
    virtual void CellControlsUpdate(bool Rebuild);
    // The controls placed again after their cells moved as a whole.
    void ControlsToTheirCells();
    void ResetFixedCellHighlight();
    // The ticks of the grid timer since the window was made.
    int GetTimerTicks() const { return FTimerTicks; }
    // The width InitOrigColSizes recorded the column widths at.
    int GetOldSize() const { return FOldSize; }
    // The blink phase of the mini-HTML blink tag.
    bool GetGridBlink() const { return FBlinkOn; }
    // What the pointer is about to do, as the mouse code sets it; the
    // cursor follows it.
    enum TMouseSelectMode { msNormal, msColumn, msRow, msAll, msURL, msResize };
    TMouseSelectMode GetMouseSelectMode() const { return FMouseSelectMode; }
    void SetMouseSelectMode(TMouseSelectMode Value, bool ByMouse)
    {
        FMouseSelectMode = Value;
        Invokedchange = ByMouse;
    }
    bool GetCellSelectorMode() const { return FCellSelectorMode; }
    void SetCellSelectorMode(bool Value) { FCellSelectorMode = Value; }
    // The cursor shapes of the selection modes (8010 rows, 8011 columns,
    // 8012 whole grid and sizing, 8014 cell selector); null when missing.
    static HCURSOR GridCursor(int Id);
    // Answers WM_GETDLGCODE of a control placed on a cell with arrows,
    // Tab and characters added under goTabs; the rest goes to the
    // control's own procedure.
    void HookCellControl(TControl* Control);
    // The cell change query: may (ACol, ARow) become the focus cell.
    GRID_PUBLIC_INT bool SelectCell(int ACol, int ARow) override;
    using TBaseGrid::SelectCell;
    // OnColChanging, OnRowChanging, OnCellChanging in that order.
    GRID_PUBLIC_INT virtual void CellChanging(int NewCol, int NewRow, bool& Allow);
    void CellChanging(TDisplayCol NewCol, TDisplayRow NewRow, bool& Allow)
    {
        GRID_CALLS_PUBLIC_INT(CellChanging(NewCol.Value, NewRow.Value, Allow));
    }
    // The focus cell as an edit starts from it (display column).
    GRID_PUBLIC_INT virtual void SaveOldCell(int ACol, int ARow);
    void SaveOldCell(TDisplayCol ACol, TDisplayRow ARow)
    {
        GRID_CALLS_PUBLIC_INT(SaveOldCell(ACol.Value, ARow.Value));
    }
    int GetOldCol() const { return FOldCol; }
    int GetOldRow() const { return FOldRow; }
    const String& GetOldCellText() const { return FOldCellText; }
    const String& GetOldCellTextWide() const { return FOldCellTextWide; }
    bool GetOldModifiedValue() const { return FOldModifiedValue; }
    bool GetModified() const { return FModified; }
    void SetModified(bool Value) { FModified = Value; }
    const String& GetCellCache() const { return FCellCache; }
    bool GetEditDisable() const { return FEditDisable; }
    // While an editor's value is being stored the grid ignores losing the
    // focus; while DoneInplaceEdit hands the focus back it ignores entering.
    bool GetBlockKill() const { return FBlockKill; }
    void SetBlockKill(bool Value) { FBlockKill = Value; }
    bool GetBlockFocus() const { return FBlockFocus; }
    void SetBlockFocus(bool Value) { FBlockFocus = Value; }
    void SetForceSel(bool Value) { FForceSel = Value; }
    bool GetInvalidSel() const { return FInvalidSel; }
    // A pressed mini-HTML form control in a cell (springs back on focus loss).
    void SetCtrlDown(bool Value, TPoint Cell)
    {
        FCtrlDown = Value;
        FCtrlXY = Cell;
    }
    bool GetCtrlDown() const { return FCtrlDown; }
    void DoEnter() override;
    void DoExit() override;
    void Click() override;
    TButtonClickEvent OnEditCellDone;
    TRowChangingEvent OnColChanging;

    // ---- [editors] in-place text editor (LumInplaceEdit.cpp, DedOzovedUradTextEditor.cpp) ----
    // The platform grid's editor is the grid's text editor.
    friend class TLumInplaceEdit;
    TInplaceEdit* CreateEditor() override;
    // The text editor; nil until the grid first edits.
    TLumInplaceEdit* GetNormalEdit() const;
    // The editor kind of the running edit (EditControl); without one, the
    // kind the focus cell's base cell gets.
    virtual TEditorType GetEditControl();
    // "." typed into the text editor becomes the locale's decimal separator.
    bool GetForceDecimalSeparator() const { return FForceDecimalSeparator; }
    void SetForceDecimalSeparator(bool Value) { FForceDecimalSeparator = Value; }
    const TGridCharSet& GetValidCharSet() const { return FValidCharSet; }
    void SetValidCharSet(const TGridCharSet& Value) { FValidCharSet = Value; }
    TGridClipboardEvent OnClipboardCopy;
    TGridClipboardEvent OnClipboardCut;
    TGridClipboardEvent OnClipboardPaste;
    TGridClipboardCellEvent OnClipboardBeforePasteCell;
    TGridClipboardPastedEvent OnClipboardAfterPasteCell;
    TClickCellEvent OnDblClickCell;

protected:
    void DestroyWnd() override;

private:
    void WMTimer(TMessage& Message);
    void GridTimerTick();
    void ScrollTimerTick(TMessage& Message);
    void BlinkCells();
    void WMPaint(TMessage& Message);
    void WMSize(TMessage& Message);
    void SynchColumnsWithWidth(int Width);
    bool StretchOnSize(int Width);
    // The column a stretch column setting names (-1: the last column in view).
    TDisplayCol StretchColumnInView(int Setting) const
    {
        return Setting == -1 ? ShownCols(*this).Last() : ShownColOf(Setting);
    }
    void WMSetCursor(TMessage& Message);
    void WMSetFocus(TMessage& Message);
    void WMKillFocus(TMessage& Message);
    bool RegisteredMessage(TMessage& Message);
    void RepaintFocusArea();
    bool CellChangeFooter(int ACol, int ARow, bool& Answer);
    void CellChangeEditability(int ACol, int ARow, int RCol, String& N);
    void CellChangeRepaints(int ACol, int ARow, const TGridRect& OldSel, int OldCol, int OldRow, bool Result);
    // The grid timer (id 111, every 500 ms while the window exists).
    UINT_PTR FGridTimerID { 0 };
    int FTimerTicks { 0 };
    int FPaintCount { 0 };
    bool FInWMSize { false };
    bool FDisableSize { false };
    int FOldSize { 0 };
    int FOldTopRow { 1 };
    TMouseSelectMode FMouseSelectMode { msNormal };
    bool Invokedchange { false };
    bool FCellSelectorMode { false };
    bool FSizingFixed { false };
    bool FSizeFixedR { false };
    bool FSizingFixedR { false };
    bool FNoMouseLeave { false };
    int FOldCol { -1 };
    int FOldRow { -1 };
    String FOldCellText;
    String FOldCellTextWide;
    bool FOldModifiedValue { false };
    bool FModified { false };
    bool FBlockKill { false };
    bool FBlockFocus { false };
    bool FCtrlDown { false };
    TPoint FCtrlXY { -1, -1 };
    bool FInvalidSel { false };
    String FInvalidCache;
    String FEditText;
    String FCellCache;
    bool FIsDBVersion { false };

    // ---- [editors] in-place editing: choosing, showing and storing the editor, the editors, combo
    //      items, validation (DedOzovedUradEditing.cpp, DedOzovedUradEditors.cpp,
    //      DedOzovedUradValidation.cpp) ----
public:
    // An edit of the focus cell runs (text editor or editor control).
    bool EditMode { false };
    // The kind of the running or last edit.
    TEditorType EditControl { edNormal };
    // The editor control on the cell; none for the text editor, the check
    // box and the date-and-time picker.
    TWinControl* EditCtrl { nullptr };

    // The platform's may-the-editor-show query: text kinds answer yes, the
    // other kinds get their editor control placed on the cell instead.
    bool CanEditShow() override { return CanShowInplaceEdit(); }
    bool CanShowInplaceEdit();
    // Shows the control of EditControl on the cell (display column).
    GRID_PUBLIC_INT void ShowEditorControl(int ACol, int ARow)
    {
        ShowEditorControl(ShownColOf(ACol), ShownRowOf(ARow));
    }
    void ShowEditorControl(TDisplayCol ACol, TDisplayRow ARow);
    // Under MouseActions.RangeSelectAndEdit: editing on, then F2.
    void ShowCellEdit();
    // Stores the focus cell's editor value without hiding the text editor.
    void HideCellEdit();
    // An open edit of any kind (the cell's text editor or editor control,
    // a fixed cell's or the filter edit row's, a form control's) is an edit
    // session (GridEditSession.h): bound to the record and field typed in,
    // it stores there and nowhere else. It ends by what happened to its
    // cell: every change of the lines, the counts and the focus is a change
    // bracket (the platform grid's TEditsChange, TLinesChange, the bulk
    // update bracket), and once the outermost one is done each open edit
    // looks where its cell stands (SettleEditSessions). Where the cell
    // moved from its place, left the view or went, or the focus left it,
    // the edit ends then, into its record; anywhere else it stays open,
    // whatever the change touched. A program's own move of the focus off
    // the cell ends the cell's edit before it moves. A merge or split over
    // the cell ends it first (EditedAreaChanging), as do the members whose
    // steps begin by ending the edit or that read what was typed: they
    // call this. A write of a cell's text ends nothing (EditedCellWriting).
    // Inside an edit's own step (its editor's messages and the handlers
    // they call, its store and validation, its opening) nothing ends: the
    // edit follows its record once the handler returns, or ends into it
    // where it left the view.
    void EndOpenEdit() override;
    // Ends an open edit whose cell is this one (stored column and row), or
    // lies in the merged area this cell is the base of: a member about to
    // read and move or rewrite the cell's text takes what was typed.
    void EndEditOfCell(TRealCol Col, TRealRow Row);
    // Ends a cell edit whose cell (or its area's base) lies in stored
    // columns From..To: a member about to read those columns' texts (a
    // sort's keys, a filter's conditions, the grouped column, duplicates,
    // columns merged) reads what was typed. A header's edit stays open.
    void EndEditReadIn(TRealCol From, TRealCol To);
    // A change under way gives the cell of stored column Col and row Row a
    // text of the program's (a group header's value moving in from a column
    // that goes): where that is the open cell edit's cell (its area's
    // base), the text is the one the edit began with from now on, as after
    // any write of the cell. (The writes a change makes while it moves
    // lines are not noted: the place they name may be another record's.)
    void EditedCellGiven(TRealCol Col, TRealRow Row, const String& Value);
    // Whether a write of the open edit's cell made now comes from outside
    // the edit (a program's, or a handler's its opening fires before the
    // editor holds the value): only such a write renews the text the edit
    // began with; the edit's own steps and its handlers leave it.
    bool WriteFromOutsideEdit();
    // A program's text in the open cell edit's cell: what a cancel gives
    // back and what the edit's undo entry and validation compare with.
    void EditBeginsWith(const String& Text)
    {
        FCellCache = Text;
        FOldCellText = Text;
    }
    // Whether Editor's edit is the grid's open cell edit: a drop-down's
    // list, a picker or a link's control that outlived its edit (ended by a
    // change of the grid) acts on nothing.
    bool EditOpenIn(TWinControl* Editor);
    // The open cell edit's cell where it shows now (display column and
    // row); false while none is open or its cell is out of view.
    bool EditedShownCell(TDisplayCol& Col, TDisplayRow& Row);
    // Whether the open cell edit's record and field show at that place.
    bool IsEditedCellAt(int ACol, int ARow);
    // Whether the cell (stored column, shown row) holds the text of an open
    // cell edit (the cell typed in, or its merged area's base).
    bool IsOpenEditBase(TRealCol Col, TDisplayRow Row)
    {
        return FCellSession && (EditMode || GetEditorMode()) && FCellSessionBase.X == Col.Value
            && FCellSessionBase.Y == Row.Value;
    }
    // Whether the cell shows in the grid's view (not scrolled out of it).
    bool CellInView(TDisplayCol Col, TDisplayRow Row);
    // The row in view a session's record and field show on; -1 where it went,
    // is out of view or its column is hidden.
    int ShownRowOfPlace(const std::optional<TStoredRowCell>& Cell);
    // An editor window moved as its cell moved from Old to New, keeping its
    // place inside the cell.
    static void ShiftWithCell(TWinControl* Editor, const TRect& Old, const TRect& New);
    // The text of the open cell edit's cell (its area's base), and a write
    // of it, wherever the focus went since; the focus cell while no cell
    // edit is open.
    String GetEditedCell();
    void SetEditedCell(const String& Value);
    // Esc, or any other cancel of the open cell edit: the end that follows
    // (the editor's own leave step, HideInplaceEdit) stores no editor's
    // value. It gives the cell back the text the edit began with, or the
    // one a program wrote since, exactly as kept; nothing is validated or
    // registered for undo.
    void MarkEditCancelled()
    {
        if (!EditMode && !GetEditorMode())
            return;
        FEditCancelled = true;
        FEditing = false;
    }
    bool GetEditCancelled() const { return FEditCancelled; }
    // Whether the keyboard focus is on a window of the grid's editors, and
    // the grid taking it back from an editor that hid or went disabled with
    // it (nothing else took it meanwhile): an edit that ends without the
    // user moving the focus elsewhere leaves it with the grid.
    bool EditorHasFocus();
    void TakeFocusFromHiddenEditor();
    // Runs a handler an edit fires (every event the grid or an editor fires
    // while an edit may be open, grid/README.md says which are left out):
    // what it changes ends nothing while it runs; afterwards each open edit
    // follows its record to where it stands, or ends into it where it left
    // the view, or where the handler itself moved the focus elsewhere. A
    // handler a member's change fires is part of that change: the change
    // settles the edit once it is done.
    template<class Handler>
    void InEditHandler(Handler&& Call)
    {
        if (FEditHandlers == 0)
            FHandlerMovedFocus = false;
        {
            struct TCount {
                int& N;
                explicit TCount(int& V) : N(V) { ++N; }
                ~TCount() { --N; }
            } Count { FEditHandlers };
            Call();
        }
        if (FEditHandlers == 0 && FEditsChangeDepth == 0)
            SettleEditSessions(true);
    }
    // Runs a handler the store of an editor's value fires before it writes
    // (a colour's or an image's pick) inside the edit: Cell then names the
    // record typed in where it stands, in view or out of it. False where
    // the handler took the record away: the store writes nothing.
    template<class Handler>
    bool InStoreHandler(TStoredRowCell& Cell, Handler&& Call)
    {
        TGridEditSession Edited(*this, TEditSessionKind::Cell, Cell.Col, Cell.Row);
        InEditHandler(std::forward<Handler>(Call));
        const std::optional<TStoredRowCell> Place = Edited.Place();
        if (!Place)
            return false;
        Cell = *Place;
        return true;
    }
    // Whether an edit of any kind is open.
    bool AnyEditOpen();
    // A change of the lines by one of the grid's own members, for as long
    // as the member changes them (see EndOpenEdit).
    class TLinesChange : public TEditsChange {
    public:
        explicit TLinesChange(TDedOzovedUrad& Grid) : TEditsChange(Grid, true) { }
    };
    // The edit's own steps, for the editors the grid places (a fixed cell's
    // edit ending, a form control's), and painting: changes inside them end
    // no edit.
    class TEditStep {
    public:
        explicit TEditStep(TDedOzovedUrad& Grid) : G(Grid) { ++G.FEditSteps; }
        ~TEditStep() { --G.FEditSteps; }
        TEditStep(const TEditStep&) = delete;
        TEditStep& operator=(const TEditStep&) = delete;

    private:
        TDedOzovedUrad& G;
    };
    // Reads the editor control of EditControl and writes the cell (display
    // column), then hides the control and ends the edit.
    GRID_PUBLIC_INT void StoreEditorValue(int ACol, int ARow) { StoreEditorValue(ShownColOf(ACol), ShownRowOf(ARow)); }
    void StoreEditorValue(TDisplayCol ACol, TDisplayRow ARow);
    // SetEditText of the display column of ACol, then SetCellEx (stored
    // column).
    GRID_PUBLIC_INT virtual void WriteEditorText(int ACol, int ARow, const String& Value);
    // Value written into the cell Edited was begun in, wherever it stands
    // (by stored row out of view), nowhere once it went.
    void WriteIntoEditedCell(TGridEditSession& Edited, const String& Value);
    // An editor's store into the record's cell: in view as WriteEditorText
    // writes it, out of view by stored row. The cell colour likewise.
    void WriteEditorRecordText(TStoredRowCell Cell, const String& Value);
    void SetRecordColors(TStoredRowCell Cell, TColor Value);
    // The cell edit ended, then Value written into the cell typed in: a
    // list-like combo's accepted text. A handler the end runs (the list's
    // close-up) may move or remove the record, so the focus cell may be
    // another's by then. With no cell edit open, the focus cell takes it.
    void EndCellEditWriting(const String& Value);
    void WriteEditorText(TRealCol ACol, TDisplayRow ARow, const String& Value)
    {
        GRID_CALLS_PUBLIC_INT(WriteEditorText(ACol.Value, ARow.Value, Value));
    }
    // OnEditingDone, the editor hidden, "GridEditDone" posted (stored column).
    GRID_PUBLIC_INT void FinishEditorEdit(int ACol, int ARow) { FinishEditorEdit(StoredColOf(ACol), ShownRowOf(ARow)); }
    void FinishEditorEdit(TRealCol ACol, TDisplayRow ARow);
    // An editor ended with Key: the edit is stored and the focus moves.
    void DoneInplaceEdit(WORD Key, TShiftState Shift);
    // The focus row is the last one above the footer rows (or the
    // floating footer's row).
    bool IsOnLastNormalRow();
    // Down on the last row under Navigation.AppendOnArrowDown: one row more
    // (OnCanAddRow may refuse), the floating footer kept last.
    void AppendRowOnArrowDown();
    // Tab validates in the editors: goTabs or a validation handler.
    bool WantsEditorTab();
    GRID_PUBLIC_INT bool IsPasswordCell(int ACol, int ARow);
    // The ellipsis query: OnEllipsClick may change the text.
    String EllipsClick(const String& Text);

    // The editors. NormalEdit is the text editor (made when the grid first
    // edits); the others are made on first read through the editor
    // registry and answer nil while no factory is registered for them.
    // None unless EditMode; else EditCtrl, or NormalEdit without one.
    TWinControl* GetCellEditor();
    TWinControl* GetCombobox();
    TWinControl* GetUniCombo() { return GetCombobox(); }
    TWinControl* GetSpinEdit();
    TWinControl* GetDateTimePicker();
    TWinControl* GetDateAndTimePicker();
    TWinControl* GetEditBtnEditor();
    TWinControl* GetUnitEditBtnEditor();
    TWinControl* GetCheckEditor();
    TWinControl* GetGridButtonEditor();
    TWinControl* GetTrackbarDropDown() { return DropDownEditor(edTrackbarDropDown); }
    TWinControl* GetMemoDropDown() { return DropDownEditor(edMemoDropDown); }
    TWinControl* GetCalculatorDropDown() { return DropDownEditor(edCalculatorDropDown); }
    TWinControl* GetTimePickerDropDown() { return DropDownEditor(edTimePickerDropDown); }
    TWinControl* GetDetailPickerDropDown() { return DropDownEditor(edDetailDropDown); }
    TWinControl* GetGridDropDown() { return DropDownEditor(edGridDropDown); }
    TWinControl* GetColorPickerDropDown() { return DropDownEditor(edColorPickerDropDown); }
    TWinControl* GetImagePickerDropDown() { return DropDownEditor(edImagePickerDropDown); }
    TWinControl* GetRirEvozDropDown() { return DropDownEditor(edRirEvozDropDown); }
    TWinControl* GetControlDropDown() { return DropDownEditor(edControlDropDown); }

    // The combo item list every combo cell shows: the items of the one
    // combo editor (made here when it is not there yet), so a handler that
    // fills the editor's items fills this list.
    TStrings* GetComboItems();
    void ClearComboString();
    void AddComboString(const String& s);
    void AddComboStringObject(const String& s, TObject* AObject);
    bool RemoveComboString(const String& s);
    // The item the next combo selects; False (and no change) for a text
    // that is not an item.
    bool SetComboSelectionString(const String& s);
    // Forces item idx in the next combo-list editor.
    void SetComboSelection(int idx);
    int GetComboSelection() const { return FComboIdx; }
    bool GetForceComboSelection() const { return FForceComboSel; }
    int GetComboCount();
    // OnGetEditorProp for the cell first (its handler fills the items).
    GRID_PUBLIC_INT int GetComboIndex(int ACol, int ARow);
    GRID_PUBLIC_INT void SetComboIndex(int ACol, int ARow, int Value);

    GRID_PUBLIC_INT virtual void DoGetEditorProp(int ACol, int ARow, TEditLink* AEditLink);
    void DoGetEditorProp(TRealCol ACol, TDisplayRow ARow, TEditLink* AEditLink)
    {
        GRID_CALLS_PUBLIC_INT(DoGetEditorProp(ACol.Value, ARow.Value, AEditLink));
    }

    // Validation of an edited text against the old-cell snapshot; True
    // when accepted.
    virtual bool ValidateCell(const String& NewValue);
    virtual bool ValidateCellWide(const String& NewValue);
    // A validated cell: the column's footer is recalculated.
    GRID_PUBLIC_INT virtual void CellValidated(int ACol, int ARow);
    void CellValidated(TRealCol ACol, TDisplayRow ARow)
    {
        GRID_CALLS_PUBLIC_INT(CellValidated(ACol.Value, ARow.Value));
    }
    // "GridEditInvalid": the refused text goes back into the editor of the
    // cell that refused it, validated again and all selected.
    void ReenterInvalidEntry();
    bool GetAlwaysValidate() const { return FAlwaysValidate; }
    void SetAlwaysValidate(bool Value) { FAlwaysValidate = Value; }
    // The text being validated, then the validated text.
    const String& GetNewCellText() const { return FNewCellText; }
    bool GetValidating() const { return FValidating; }
    void SetValidating(bool Value) { FValidating = Value; }
    bool GetEditing() const { return FEditing; }
    void SetEditing(bool Value) { FEditing = Value; }
    bool GetLastValidation() const { return FLastValidation; }
    bool GetEditActive() const { return FEditActive; }
    bool GetSpecialEditor() const { return FSpecialEditor; }
    bool GetDoneEditing() const { return FDoneEditing; }
    bool GetNoEditChange() const { return FNoEditChange; }
    void SetNoEditChange(bool Value) { FNoEditChange = Value; }
    void SetStartEditChar(Char Value) { FStartEditChar = Value; }
    void SetOldCellText(const String& Value) { FOldCellText = Value; }

    TGetEditorPropEvent OnGetEditorProp;
    TGetEditorPropIntEvent OnGetEditorPropInt;
    TNotifyEvent OnEditingDone;
    TCellValidateEvent OnCellValidate;
    TCellValidateEvent OnCellValidateWide;
    std::function<void(TObject* Sender, int ACol, int ARow, String& S)> OnEllipsClick;

private:
    // An editor control going away is forgotten.
    void ForgetEditor(TComponent* AComponent);
    TWinControl* DropDownEditor(TEditorType Kind);
    TWinControl* MakeEditor(TWinControl*& Field, TEditorType Kind);
    // The steps of ShowEditorControl.
    // Load, when given, loads the value instead of the text.
    void PlaceEditorControl(TWinControl* Control, const TRect& R, TColor EditorColor, bool LoadText,
        const std::function<void()>& Load = {});
    void ShowRichEditor(const TRect& R);
    // A drop-down cell editor (GridDropDownRules.h) placed and loaded.
    void ShowDropDownEditor(IGridDropDownControl& Editor, const TRect& R, TColor EditorColor);
    // The balloon tip of a refused entry, on the editor that shows.
    void ShowInvalidEntryBalloon();
    bool ValidationFormActive();
    void RestoreEditOnDblClick();
    void RefuseEntry(int ACol, const String& Text, bool Corrected, bool Wide = false);

    TWinControl* FEditCombo { nullptr };
    TWinControl* FEditSpin { nullptr };
    TWinControl* FEditDate { nullptr };
    TWinControl* FEditDateTime { nullptr };
    TWinControl* FEditBtn { nullptr };
    TWinControl* FUnitEditBtn { nullptr };
    TWinControl* FEditCheck { nullptr };
    TWinControl* FGridButton { nullptr };
    std::vector<std::pair<TEditorType, TWinControl*>> FDropDownEditors;
    bool FForceComboSel { false };
    bool FSpecialEditor { false };
    bool FEditActive { false };
    bool FShowEditProcess { false };
    bool FLastValidation { true };
    bool FGetEditTextAlign { false };
    bool FSpinUpClick { false };
    bool FSpinDnClick { false };
    TDateTime FOriginalDateTime { 0 };
    bool FValidating { false };
    bool FValidateDblClick { false };
    bool FRestoreDblClick { false };
    // Counts refused validations (the cell change query tells whether the
    // edit it ended was refused).
    int FRefusals { 0 };
    bool FAlwaysValidate { false };
    bool FDoneEditing { false };
    bool FIsEditHiding { false };
    String FNewCellText;
    // Edit steps under way (TEditStep), and handlers of an edit running.
    int FEditSteps { 0 };
    int FEditHandlers { 0 };
    // The undo entry the cell edit's validation registered, until the store
    // of its text takes it: where the store's handler removed the record,
    // the entry goes.
    int FEditUndoEntry { -1 };
    // The entry the open cell edit's last validation registered, kept past
    // its store until the edit is over: for the end that writes the
    // accepted text after it (EndCellEditWriting), whose handlers (a list's
    // close-up as the editor goes) may take the record away.
    int FSessionUndoEntry { -1 };
    // Whether the cell an undo entry names is gone (its row or column
    // removed).
    bool UndoEntryCellGone(const TUndoRedoItem& Item);
    // An entry of the ending edit's text goes where its record went
    // meanwhile.
    void WithdrawEntryOfGoneCell(int Entry);
    // The row (by its tag) the cell edit's validation marked modified where
    // it was not, until the edit is over.
    int FEditMarkedRow { 0 };
    // The undo entry of that id where it names the cell, else null.
    TUndoRedoItem* UndoEntryOfCell(int Entry, TRealCol Col, TRealRow Row);
    // The open edits, one of each kind at most, and where the cell edit's
    // cell showed when last placed.
    std::optional<TGridEditSession> FCellSession;
    std::optional<TGridEditSession> FFixedSession;
    std::optional<TGridEditSession> FFormSession;
    TGridCoord FCellSessionShown { -1, -1 };
    // Where the text of the cell edit's cell (its area's base) lies in the
    // store: stored column, row in view.
    TGridCoord FCellSessionBase { -1, -1 };
    void NoteCellSessionPlace(TGridCoord Shown);
    // The cell edit's cell lies in a merged area whose base is another cell
    // (see SettleCellSession).
    bool FCellSessionCovered { false };
    // Set by MarkEditCancelled until the end of the cell edit takes it.
    bool FEditCancelled { false };
    // An editor control is being placed and loaded: an end its opening's
    // handlers bring (their change took the record out of view) stores the
    // text the edit kept, not the editor's, which is no value of the cell's
    // yet.
    bool FEditorOpening { false };
    // Counts the cell edits begun: an end can tell its edit from one a
    // handler of its opened meanwhile.
    unsigned FCellSessionCount { 0 };
    // Set while an end closes its editor's windows: the close-up steps
    // meant for the user's own close (DirectDateClose, DirectComboClose)
    // do not run then.
    bool FClosingEditorWindows { false };
    // Set while the handler of a button in an editor's list header or
    // footer runs: the click leaves the list open (it picks nothing), so an
    // end that handler brings about closes the list as an end from outside
    // does, though the click is a message of the editor's own windows.
    bool FListButtonHandler { false };
    // The "GridEditDone" messages posted and not handled yet, in order:
    // each names the record and field its edit was on, so its handler
    // reports where they stand then.
    struct TPendingEditDone {
        int ColTag;
        int RowTag;
        // Where the lines stood: almost always where they still stand.
        TRealCol Col;
        TRealRow Row;
        bool ShownCol;
    };
    std::vector<TPendingEditDone> FPendingEditDone;
    // Set while a member that switches filtering off ends a filter edit
    // row's edit: the condition is taken, and no filter runs.
    bool FDropFilterRun { false };
public:
    // Ends an open edit as a member that switches filtering off does: a
    // filter edit row's condition is taken, its filter does not run.
    void EndEditDroppingFilterRun();
    // A fixed cell's stop validates through this: OnCellValidate and, for
    // an accepted value, OnEditingDone run inside the edit (Col a stored
    // column, Row a shown row); then, where
    // the cell stands: in view, Col and Row name its place and the stop
    // goes on (true); out of view or gone, the edit ends here, the accepted
    // Value stored into its record by stored row and nothing where it
    // went, and the stop has nothing left to do (false).
    bool ValidateFixedEdit(int& Col, int& Row, String& Value, bool& Valid);

private:
    void RunEditedFilter();
    void EditsChanging(bool Lines, bool Opens) override;
    void EditsChanged() override;
    bool HoldsEditor() override;
    void EditedCellWriting(int ACol, int ARow, const String& Value) override;
    void EditedAreaChanging(TRealCol Left, TRealRow Top, TRealCol Right, TRealRow Bottom) override;
    // Ends the open edits of the kinds Which names (the cell edit's, a
    // fixed cell's or the filter edit row's, a form control's), each into
    // its own cell.
    enum : unsigned { kCellEdit = 1, kFixedEdit = 2, kFormEdit = 4, kAllEdits = 7 };
    void EndEdits(unsigned Which = kAllEdits);
    void EndCellEdit();
    // Change brackets open (TEditsChange), and where the focus stood when
    // the outermost one opened.
    int FEditsChangeDepth { 0 };
    // Set while an edit ends: its own steps act on its editor.
    bool FEndingEdits { false };
    TGridCoord FFocusAtChange { -1, -1 };
    // A handler of an edit moved the focus itself (Row, Col, FocusCell, ...
    // outside any member's change): the edit ends into its cell rather than
    // follow it.
    bool FHandlerMovedFocus { false };
    // The keyboard focus was on an editor window of an edit that ends
    // (EditorHasFocus): the grid takes it, unless the user moved it
    // elsewhere.
    void KeepFocusInGrid(bool EditorHadIt);
    bool InEditStep();
    // The cell edit's session, begun at the focus cell when an editor
    // opened without one; the session ends with the edit.
    TGridEditSession& CellSession();
    void BeginCellSession();
    // The cell edit is over, however it ended: its session goes, and the
    // character typed to open it with it.
    void DropCellSession();
    void EndSessionsThatEnded();
    // Each open edit moved, hidden or removed since it was last placed
    // looks where its cell stands. After a handler of the edit
    // (AfterHandler) the edit follows its record (the focus with it, but
    // where the handler moved the focus itself); after any other change it
    // ends where its cell moved or the focus left it. Either way an edit
    // whose cell left the view or went ends.
    void SettleEditSessions(bool AfterHandler);
    void SettleCellSession(bool AfterHandler);
    void SettleFixedSession();
    void SettleFormSession(bool AfterHandler);
    // The cell edit's editor, old-cell record and (MoveFocus: where it
    // stood on the edited cell, or always with Force) focus moved from where
    // the edited cell showed (Was) onto its new place.
    void FollowEditedCell(TGridCoord Was, TDisplayCol Col, TDisplayRow Row, bool MoveFocus = true, bool Force = false);
    // Ends the cell edit whose cell left the view (Cell, its record) or
    // went (none): validated and stored into its record by stored row, a
    // refused text giving the record its old text back; nothing is written
    // where the cell showed, and nothing at all for a record gone.
    // Stored: the validation wrote the record already.
    void EndCellEditOutOfView(std::optional<TStoredRowCell> Cell, bool Stored = false);
    // A validation handler took the record typed in out of view (Cell) or
    // removed it: the validation wrote what goes to it, and the edit ends.
    void EndEditThatLeftTheView(std::optional<TStoredRowCell> Cell)
    {
        if (!FValidateOutOfView && (EditMode || GetEditorMode()))
            EndCellEditOutOfView(Cell, true);
    }
    // The text editor's store is validated by the cell query that follows
    // it, on the focus cell. Where the store's handler (OnSetEditText) moved
    // the record typed in (Edited) away from that place, the validation
    // goes to the record where it stands (by stored row out of view), and
    // nowhere where it went: true then. A cell query there would validate
    // the focus cell's text, another record's, as the edit's.
    bool ValidateStoreOfMovedRecord(std::optional<TGridEditSession>& Edited);
    // The fixed cell's and the form control's edit whose cell left the view
    // (Cell, its record) or went (none): the fixed cell's text validated
    // (or as its stop's validation left it: Validated, Valid) and stored by
    // stored row, the control's value into its cell's text; their editors
    // close.
    void EndFixedEditOutOfView(std::optional<TStoredRowCell> Cell, const String* Validated = nullptr, bool Valid = true);
    void EndFormEditOutOfView(std::optional<TStoredRowCell> Cell);
    // The fixed cell's editor moved onto its cell's place now (stored cell,
    // shown row); false where it stood there already.
    bool MoveFixedEditor(TStoredRowCell Cell, int Shown);
    // Where a fixed cell's editor stands over the shown cell: inside its
    // lines, the filter edit row's clear of the condition-type button.
    TRect FixedEditRect(int ACol, int ARow, bool AsFilter);
    // An open fixed cell's editor goes with its cell as lines are sized: a
    // line before it moves it, its own lines size it.
    void FixedEditorToItsCell();
    // Set while a fixed cell's stop validates: the stop settles the edit.
    bool FFixedEditStopping { false };
public:
    // Set while one of the grid's changes shows hidden columns for its own
    // work and hides them again (a sort's frame, the rows out of view put
    // back), or takes the floating footer's row away and back (a sort's
    // frame): the columns' and footers' members leave an open edit to that
    // change.
    bool FInnerColumns { false };
    // Set while the text editor of an edit that ended out of view hides:
    // its focus loss finds the edit ended already.
    bool FEditEndedOutOfView { false };
private:
    // Set while the validation of an edit whose cell is out of view runs:
    // the record it writes to.
    std::optional<TStoredRowCell> FValidateOutOfView;
    // A key that reaches the grid while its text editor stands out of view
    // with its edit open (the cell scrolled away): the cell comes back into
    // view with its editor, and the key (and the character it makes) goes
    // there. False for any other key.
    bool KeyToEditorOutOfView(TMessage& Message);
    bool FCharToEditor { false };
    // Posts "GridEditDone" for the record and field of an edit that ended
    // out of view (its handler finds it out of view and reports nothing
    // unless it came back).
    void PostEditDoneOf(TRealCol Col, TRealRow Row);
    // What an edit asks of its editor, one answer per kind
    // (DedOzovedUradEditorKinds.cpp): every end of an edit, whatever road
    // it takes, ends every kind the same way. The session notes the value
    // the editor made of the kept text as it loaded it; an edit whose value
    // the user did not change (no key that changed the text, no pick, step
    // or toggle) ends leaving the cell as a cancel does.
    class TEditorKind {
    public:
        struct TPlace {
            TRect R;
            TColor Color;
            TAlignment HA;
            int W;
            int H;
        };
        virtual ~TEditorKind() = default;
        // Puts the editor on the cell loaded with the cell's (kept) text.
        virtual void Load(TDedOzovedUrad& G, const TPlace& P) const = 0;
        // The text the editor's value stores as; false for one whose value
        // is no text. A value the user left pending (a calculation) is
        // computed first.
        virtual bool Value(TDedOzovedUrad& G, String& Text) const = 0;
        // Writes the editor's value into the cell (stored column, shown
        // row) the way the kind stores it, and takes the editor away.
        virtual void Store(TDedOzovedUrad& G, int RCol, int ARow) const;
        // Whether the user changed the value since the load.
        virtual bool Changed(TDedOzovedUrad& G) const;
        // Takes the editor away without reading it.
        virtual void PutAway(TDedOzovedUrad& G) const;
    };
    class TTextKind;
    class TSpinKind;
    class TComboKind;
    class TEditBtnKind;
    class TUnitKind;
    class TCheckKind;
    class TDateKind;
    class TDateTimeKind;
    class TButtonKind;
    class TLinkKind;
    class TRichKind;
    class TDropDownKind;
    static const TEditorKind& EditorKindOf(TEditorType Kind);
    // The value the open editor made of the kept text as it loaded it, and
    // whether the user changed it since (a key, a pick, a step, a toggle).
    String FEditorLoaded;
    bool FEditorChanged { false };
    // An editor the user did not change committed the kept text: the end
    // that follows leaves the cell, whatever the editor shows by then.
    bool FEditKeepsCell { false };
    // A handler of the open cell edit wrote its cell: an end that stores
    // nothing gives the cell its kept text back, as Esc does.
    bool FEditHandlerWrote { false };
public:
    // Whether the user changed the open editor's value (true while no
    // editor is open).
    bool EditorChanged();
    // Whether the open cell edit ends leaving its cell as it is: the user
    // changed nothing in its editor. Its end stores nothing, and its
    // validation (where AlwaysValidate asks for one) hears the kept text
    // and compares with it.
    bool EditLeavesCell();
    // The user changed the open editor's value (a pick, a step, a toggle):
    // noted for the edit's end.
    void NoteEditorChanged();
    // The text an editor's commit (Enter, Tab, an arrow) validates and
    // stores: the one it offers, or the kept text where the user changed
    // nothing (the end then leaves the cell). Refused, the user goes on.
    String EditorCommitText(const String& Offered);
    void EditorCommitRefused() { FEditKeepsCell = false; }
private:
    // Closes the windows an editor control opened besides itself (a
    // drop-down's list, a picker's calendar, a combo's list, a link's
    // pop-up form), without a pick.
    void CloseEditorWindows(TWinControl* Control);
    // Whether a window among the grid's editors (or inside one) is
    // handling a message.
    bool EditorHandlesMessage();
    bool IsOwnEditor(TWinControl* Control);
    bool IsEditorWindow(HWND Window);
    // EditEnded: a refused text's re-entry and an editor's reopening still
    // queued are dropped (they would open on whatever cell the change
    // leaves under the focus).
    void SettleQueuedEditMessages(bool EditEnded);
    // Posts "GridEditDone" for a cell (its column a shown one when
    // ShownCol, else a stored one; a shown row), noting its record.
    void PostEditDone(int ACol, int ARow, bool ShownCol);
    // The cell the oldest "GridEditDone" names, where its record and field
    // stand now; false once they went or left the view.
    bool TakeEditDonePlace(int& ACol, int& ARow);
    // The control that edits a kind (none for the text kinds).
    TWinControl* EditorControlOf(TEditorType Kind);

    // ---- [editors] the typed editors (GridTypedEditors.cpp) ----
    friend class TGridSpin;
    friend class TGridCombo;
    friend class TGridCheckBox;
    friend class TGridButton;
    friend class TGridEditBtn;
    friend class TGridUnitEditBtn;
    friend class TGridDatePicker;
public:
    using TSpinClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, int AValue, bool UpDown)>;
    using TFloatSpinClickEvent
        = std::function<void(TObject* Sender, int ACol, int ARow, double AValue, bool UpDown)>;
    using TDateTimeSpinClickEvent
        = std::function<void(TObject* Sender, int ACol, int ARow, TDateTime AValue, bool UpDown)>;
    using TComboObjectChangeEvent = std::function<void(
        TObject* Sender, int ACol, int ARow, int AItemIndex, const String& ASelection, TObject* AObject)>;
    using TUnitChangedEvent = std::function<void(TObject* Sender, int ACol, int ARow, const String& NewUnit)>;
    // A refused commit in an editor: the key that ended it does not advance.
    bool GetNoAutoAdvance() const { return FNoAutoAdvance; }
    void SetNoAutoAdvance(bool Value) { FNoAutoAdvance = Value; }
    // When a click gave the editor the focus (MouseActions.CaretPositioning),
    // its caret goes under the mouse with nothing selected, once.
    void PlaceCaretAtClick(TCustomEdit* Edit);
    // The date-and-time editor's value when it opened; Esc restores it.
    TDateTime GetOriginalDateTime() const { return FOriginalDateTime; }
    TSpinClickEvent OnSpinClick;
    TFloatSpinClickEvent OnFloatSpinClick;
    TDateTimeSpinClickEvent OnDateSpinClick;
    TDateTimeSpinClickEvent OnTimeSpinClick;
    TComboObjectChangeEvent OnComboObjectChange;
    TUnitChangedEvent OnUnitChanged;
    // Reads a date cell's text for the date editor; ADate starts as now.
    std::function<void(TObject* Sender, const String& Value, TDateTime& ADate)> OnCustomStrToDate;

private:
    // The editor of a kind the grid makes itself; nullptr for the kinds
    // made above the grid.
    TWinControl* MakeTypedEditor(TEditorType Kind);
    // The per-kind steps of ShowEditorControl.
    void ShowSpinEditor(TWinControl* Control, const TRect& R, TColor EditorColor);
    void ShowComboEditor(TWinControl* Control, const TRect& R, TColor EditorColor, int H);
    void ShowEditBtnEditor(TWinControl* Control, const TRect& R, TColor EditorColor, TAlignment HA, int H);
    void ShowUnitEditor(TWinControl* Control, const TRect& R, TColor EditorColor, int H);
    void ShowDateEditor(TWinControl* Control, const TRect& R, TColor EditorColor, int H);
    void ShowDateTimeEditor(TWinControl* Control, const TRect& R, TColor EditorColor, int W, int H);
    // EN_CHANGE of the editor of a text, spin or edit-button kind: while a
    // text edit runs (FShowEditProcess) the cell follows the editor's text.
    void EditorTextChanged(HWND From);
    // CBN_* of the combo editor, of an edit link's control or of another
    // combo of the grid: the combo events, the close-up with
    // DirectComboClose and the drop-down.
    void ComboNotification(WORD Code, HWND From);
    // The cell follows the combo editor's text (a change or a pick in it),
    // before the combo's own handlers run.
    void ComboEditorTextChanged(WORD Code, HWND From);
    // OnComboChange and OnComboObjectChange for the combo editor's item.
    void FireComboEditorChange(TCustomComboBox* Combo, bool OnlyWhenChanged);
    // Counts those reports, so that a key that changed the item reports it
    // once whichever way it arrives.
    int FComboEditorReports { 0 };
    bool FNoAutoAdvance { false };

    // ---- printing and preview (grid/views/print) ----
public:
    // Print to Printer(): the whole grid, the selection, a display range,
    // the selected rows or columns only.
    void Print();
    void PrintSelection();
    void PrintRect(const TGridRect& Gridrect);
    void PrintSelectedRows();
    void PrintSelectedCols();
    // Page PreviewPage of the printout drawn on Canvas into Displayrect.
    void PrintPreview(TCanvas* Canvas, TRect Displayrect);
    void PrintPreviewRect(TCanvas* Canvas, TRect Displayrect, const TGridRect& Gridrect);
    void PrintPreviewSelection(TCanvas* Canvas, TRect Displayrect);
    void PrintPreviewSelectedRows(TCanvas* Canvas, TRect Displayrect);
    void PrintPreviewSelectedCols(TCanvas* Canvas, TRect Displayrect);
    // The first page of the printout drawn into DrawRect (device units).
    void PrintDraw(TCanvas* Canvas, TRect DrawRect);
    void PrintDrawRect(TCanvas* Canvas, TRect DrawRect, const TGridRect& Gridrect);
    // A point size as a font height in 0.1 mm, scaled by Fontscalefactor;
    // and back.
    int MapFontHeight(int pointsize) const;
    static int MapFontSize(int Height);
    int GetPreviewPage() const { return FPrintPageFrom; }
    void SetPreviewPage(int Value)
    {
        FPrintPageFrom = Value;
        FPrintPageTo = Value;
    }
    int GetPrintPageTo() const { return FPrintPageTo; }
    int GetPrintNrOfPages() const { return FPrint.PrintNrOfPages; }
    int GetPrintPageWidth() const { return FPrint.PrintPageWidth; }
    int GetPrintColStart() const { return FPrint.PrintColStart; }
    int GetPrintColEnd() const { return FPrint.PrintColEnd; }
    TRect GetPrintPageRect() const { return FPrint.PrintPageRect; }
    TRect GetPrevRect() const { return FPrint.PrevRect; }
    double GetFontscalefactor() const { return FPrint.Fontscalefactor; }
    bool GetIsPrintPreview() const { return FPrint.IsPrintPreview; }
    // Skips the counting pass (the page count is then unknown).
    bool GetFastPrint() const { return FPrint.FastPrint; }
    void SetFastPrint(bool Value) { FPrint.FastPrint = Value; }
    // Rotated text turns the way the printer driver expects.
    bool GetPrinterDriverFix() const { return FPrint.PrinterDriverFix; }
    void SetPrinterDriverFix(bool Value) { FPrint.PrinterDriverFix = Value; }
    // The time page headers and footers print (the local time by default).
    void SetPrintClock(std::function<TDateTime()> Now) { FPrint.Now = std::move(Now); }
    // The angle the printer's driver turns a portrait page by for landscape.
    static int PrinterLandscapeAngle();
    THTMLSettings* GetHTMLSettings() const { return FHTMLSettings.get(); }
    void SetHTMLSettings(THTMLSettings* Value) { FHTMLSettings->Assign(Value); }
    TPrintStartEvent OnPrintStart;
    TPrintPageEvent OnPrintPage;
    TPrintPageTopBottomSizeEvent OnPrintPageTopBottomSize;
    TPrintNewPageEvent OnPrintNewPage;
    TPrintPageDoneEvent OnPrintPageDone;
    TPrintCancelEvent OnPrintCancel;
    TNotifyEvent OnPrintDone;
    TFitToPageEvent OnFitToPage;
    TPrintColumnWidthEvent OnPrintSetColumnWidth;
    TPrintRowHeightEvent OnPrintSetRowHeight;
    TPrintGetPageNumEvent OnPrintGetPageNum;
    TCustomCellSizeEvent OnCustomCellSize;

private:
    friend class TGridPrintJob;
    TGridPrintState FPrint;
    std::unique_ptr<THTMLSettings> FHTMLSettings { std::make_unique<THTMLSettings>() };
    // ---- [store] column and row moves (DedOzovedUradColumnMoves.cpp) ----
public:
    // Set by an enhanced move; the next left release clears it.
    bool GetColMoveFlg() const { return ColMoveFlg; }
    void SetColMoveFlg(bool Value) { ColMoveFlg = Value; }
    // A row moved to ToIndex would take the place of a fixed-last-row
    // footer: such a move does nothing.
    bool RowMoveOntoFooter(int ToIndex) const;
    // A move or swap of rows the grid refuses: onto or from the footer's row
    // or its spare row, or, with nodes, of a node row or between rows of
    // different nodes (a node's span would then hold other rows). A move
    // is refused over a row out of view too (it would shift past it); an
    // exchange of two rows moves no row between them.
    bool RowMoveRefused(int FromIndex, int ToIndex, bool Exchange = false);

protected:
    void ColumnMoved(int FromIndex, int ToIndex) override;
    void RowMoved(int FromIndex, int ToIndex) override;
    bool ColMoveFlg { false };
    // Set on the partner grid while it repeats this grid's move.
    bool FSyncedMove { false };

private:
    void RenumberSortIndexes(int RFrom, int RTo, int AllCols);

    // ---- [input] the mouse wheel and middle-button panning (DedOzovedUradWheel.cpp) ----
public:
    // After a wheel step, with the rows the focus moved; the grid answers
    // Handled true.
    virtual void WheelMoved(int Delta, bool& Handled);
    bool GetPanning() const { return FPanning; }
    // The pan cursor shown (8000 to 8008), 0 while not panning.
    int GetPanCursorId() const { return FPanCursorId; }
    TPoint GetWheelPanPos() const { return FWheelPanPos; }
    static constexpr UINT_PTR PanTimerId = 999;

protected:
    bool DoMouseWheelDown(TShiftState Shift, TPoint MousePos) override;
    bool DoMouseWheelUp(TShiftState Shift, TPoint MousePos) override;
    // True while a filter drop-down list is shown; a turn then belongs to
    // the list.
    bool FilterListShowing() const;

private:
    // Wheel turns, the pan timer and what starts or ends panning; true when
    // the message was consumed.
    bool WheelAndPanMessage(TMessage& Message);
    void WheelTurn(TMessage& Message);
    int WheelMoveFocus(int q, bool Down);
    bool WheelHook(bool Down, TShiftState Shift, TPoint MousePos);
    void StartPanning(TPoint ClientPos);
    void EndPanning();
    void PanStep();
    TPoint FWheelPanPos { 0, 0 };
    HCURSOR FPrevCursor { nullptr };
    HCURSOR FICursor { nullptr };
    int FPanCursorId { 0 };

    // ---- [editors] fixed-cell editing, form controls and anchors (DedOzovedUradFixedEdit.cpp,
    //      GridTransEdit.cpp) ----
public:
    // Opens the header editor over a fixed cell (display column and row);
    // FilterEdit opens the filter edit row's edit.
    GRID_PUBLIC_INT virtual void EditFixedCell(int ACol, int ARow, bool FilterEdit)
    {
        StartFixedCellEdit(ShownColOf(ACol), ShownRowOf(ARow), FilterEdit);
    }
    void EditFixedCell(TDisplayCol ACol, TDisplayRow ARow, bool FilterEdit)
    {
        GRID_CALLS_PUBLIC_INT(EditFixedCell(ACol.Value, ARow.Value, FilterEdit));
    }
    TGridTransEdit* GetFixedEdit() const { return EditTrans; }
    TGridTransCombo* GetFixedComboBox() const { return ComboTrans; }
    TControlEdit* GetFormControlEdit() const { return FEditControl; }
    TControlCombo* GetFormControlCombo() const { return FComboControl; }
    // A press on an anchor or a form control of a cell's mini-HTML text
    // (display column; the control's id, type, value and rectangle in
    // client pixels from the layout, empty for a plain anchor): toggles or
    // edits the control, or follows the anchor.
    virtual void AnchorControlClick(int ACol, int ARow, const String& Anchor, const String& CtrlID,
        const String& CtrlType, const String& CtrlValue, const TRect& CtrlRect);
    // Opens the edit or combo over an EDIT, PASSWORD, MASK or COMBO control.
    virtual void StartFormControlEdit(const String& CellText, const String& CtrlType, int ARow, int RealCol, int ACol,
        const TRect& CtrlRect, const String& CtrlValue, const String& CtrlID);
    // Writes the open form control's value into the cell text and closes it.
    void StopFormControlEdit();
    // Esc in a form control's editor: the cell gets back the text it had as
    // the edit began (or the one a program wrote since), exactly; the
    // editor closes and the grid takes the focus.
    void CancelFormControlEdit();
    // Esc in a header's or the filter edit row's editor: it closes storing
    // nothing (the cell keeps its text, no filter runs) and the grid takes
    // the focus. Also what a change does with a refused text left there.
    void CancelFixedCellEdit();
    // A pressed BUTTON form control springs back (FCtrlDown cleared, its
    // cell repainted).
    void ReleaseFormButton();
    void FormControlComboSelect(TObject* Sender);
    // Opens the editor of the next editable form control after ControlID in
    // the cell (display column); without one the grid takes the focus.
    void FocusNextHTMLControl(int ACol, int ARow, const String& ControlID);
    // Return (Tab false) or Tab in a form-control editor.
    void FormControlKey(bool Tab);
    bool GetCtrlEditing() const { return FCtrlEditing; }
    const String& GetCtrlID() const { return FCtrlID; }
    const String& GetCtrlType() const { return FCtrlType; }
    const String& GetCtrlDownId() const { return FCtrlDownId; }
    TPoint GetCtrlXY() const { return FCtrlXY; }
    bool GetAnchorClick() const { return FAnchorClick; }
    void SetAnchorClick(bool Value) { FAnchorClick = Value; }
    int GetFixedColEdit() const { return FFixedColEdit; }
    int GetFixedRowEdit() const { return FFixedRowEdit; }
    // Opens an http, https or mailto anchor outside the grid (the desktop's
    // handler); replaceable for tests.
    static std::function<void(const String&)> AnchorShellOpen;
    TComboChangeEvent OnComboChange;
    TControlClickEvent OnControlClick;
    TControlComboListEvent OnControlComboList;
    TControlComboSelectEvent OnControlComboSelect;
    TControlEditDoneEvent OnControlEditDone;
    TAnchorClickEvent OnAnchorClick;

private:
    void CreateFixedCellEditors();
    void FreeFixedCellEditors();
    void FixedEditChange(TObject* Sender);
    void FixedComboSelect(TObject* Sender);
    // A form control's edit keeps its cell's text in step with it.
    void FormControlChange();
    TGridTransEdit* EditTrans { nullptr };   // children of the grid
    TGridTransCombo* ComboTrans { nullptr };
    TControlEdit* FEditControl { nullptr };
    TControlCombo* FComboControl { nullptr };
    int FFixedColEdit { -1 };
    int FFixedRowEdit { -1 };
    String FCtrlID;
    String FCtrlType;
    String FCtrlDownId;
    bool FCtrlEditing { false };
    bool FAnchorClick { false };

    // ---- [editors] in-place text editor (LumInplaceEdit.cpp, DedOzovedUradTextEditor.cpp) ----
    bool FForceDecimalSeparator { false };
    TGridCharSet FValidCharSet;
    // ---- [companions] filter drop-down list, cell hints (DedOzovedUradFilterList.cpp,
    //      DedOzovedUradHints.cpp) and the search panel (DedOzovedUradSearchPanel.cpp) ----
public:
    // Opens the value list of display column ACol under its filter button.
    void ShowFilterDropDown(int ACol);
    // Fills, sizes, places and shows the list for the display cell (ACol,
    // ARow) from FilterList, which must be filled before.
    virtual void BuildFilterList(int ACol, int ARow);
    // Bound to both lists' OnClose: the grid takes the focus back.
    virtual void FilterListClose(TObject* Sender);
    TDropList* GetDropList() const { return FDropList; }
    TDropCheckList* GetDropCheckList() const { return FDropCheckList; }
    // The real column whose list is open, -1 for none.
    int GetFilterCol() const { return FFilterCol; }
    void SetFilterCol(int Value) { FFilterCol = Value; }
    // The FilterList entry behind item Index of the filter list List, as
    // the list was built: the value the user picked or checked there,
    // whatever was collected since. None where the item does not show that
    // entry (a program changed the items).
    std::optional<String> FilterListEntryShown(TCustomListBox* List, int Index) const;
    // Fills the hint text and placement for the cell under the pointer
    // (the CM_HINTSHOW request).
    virtual void BuildCellHint(String& HintStr, THintInfo& HintInfo);
    // The base cell of the last hint and the last anchor hint.
    TPoint GetLastHintPos() const { return FLastHintPos; }
    const String& GetLastAnchorHint() const { return FLastAnchorHint; }

    TSearchPanel* GetSearchPanel() const { return FSearchPanel; }
    // Keeps the search panel along the grid's bottom edge at full client
    // width (above a horizontal scroll bar).
    void UpdateSearchPanel();
    // The panel's close, highlight and match-case actions.
    virtual void SearchPanelClose(TObject* Sender);
    virtual void SearchPanelHighLight(TObject* Sender);
    virtual void SearchPanelMatchCase(TObject* Sender);
    // Whether the search panel's highlight button is down.
    bool SearchHighLightOn() const;
    // Ends at the search panel's top while the search footer shows.
    TRect GetClientRect() override;

    std::function<void(TObject* Sender, int ARow, int ACol, String& Anchor)> OnAnchorHint;
    TNotifyEvent OnSearchFooterClose;
    TNotifyEvent OnCreatedSearchFooter;
    std::function<void(TObject* Sender, const String& Value, bool& DefaultSearch)> OnSearchEditChange;

protected:
    // The empty hook after the search footer was laid out.
    virtual void UpdateSearchFooter() { }

private:
    friend class TSearchPanel;
    void CreateFilterListsAndSearchPanel();
    // Runs the accelerator of a search panel button; True when one ran.
    bool SearchPanelDialogChar(TMessage& Message);
    // The search panel's step of EndUpdate.
    void SearchPanelEndUpdate();
    // Shows or hides the search panel; hidden with the keyboard focus
    // inside, it leaves the focus with the grid.
    void SetSearchPanelShown(bool Shown);
    TDropList* FDropList { nullptr };
    TDropCheckList* FDropCheckList { nullptr };
    TSearchPanel* FSearchPanel { nullptr };
    TPoint FLastHintPos { -1, -1 };
    String FLastAnchorHint;
    // ---- [input] mouse: the left press and the mouse-down step (DedOzovedUradMouseDown.cpp,
    //      DedOzovedUradMouseStep.cpp) ----
public:
    using TCanClickCellEvent = std::function<void(TObject* Sender, int ARow, int ACol, bool& Allow)>;
    using TEllipsClickEvent = std::function<void(TObject* Sender, int ACol, int ARow, String& S)>;
    using TCanRowDragEvent = std::function<void(TObject* Sender, int FromRow, bool& Allow)>;
    using TNodeAllowEvent = std::function<void(TObject* Sender, int ARow, int ARowReal, bool& Allow)>;
    using TNodeEvent = std::function<void(TObject* Sender, int ARow, int ARowReal)>;
    using TCanShowFixedDropDownEvent = std::function<void(TObject* Sender, int ACol, bool& Allow)>;
    using TFixedDropDownClickEvent
        = std::function<void(TObject* Sender, int ACol, int ARow, TPopupMenu*& AMenu, bool& KeepFixedCellHighlighted)>;
    // Selects the item of a radio group cell (stored column) under an
    // offset from the cell's top-left corner; nothing between two items.
    void ClickRadioGroup(int ACol, int ARow, int XOffset, int YOffset);
    // Whether the fixed-cell drop-down menu may show for the column.
    virtual bool CanShowFixedDropDown(int ACol);
    // The click step the platform runs for every press it handles.
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // What the press left for mouse move and release.
    bool GetDoOnClick() const { return FDoOnClick; }
    bool GetMouseKeepDown() const { return FMouseKeepDown; }
    bool GetMouseDownMove() const { return FMouseDownMove; }
    bool GetSpinUpClick() const { return FSpinUpClick; }
    bool GetSpinDnClick() const { return FSpinDnClick; }
    bool GetMouseResize() const { return FMouseResize; }
    bool GetSelectionClick() const { return FSelectionClick; }
    TPoint GetPushedCellButton() const { return FPushedCellButton; }
    bool GetFixedCellPushed() const { return FFixedCellPushed; }
    bool GetSizingFixed() const { return FSizingFixed; }
    int GetSizingFixedCol() const { return FSizingFixedCol; }
    bool GetSizingFixedR() const { return FSizingFixedR; }
    int GetSizingFixedRow() const { return FSizingFixedRow; }
    bool GetDeselectState() const { return FDeselectState; }
    bool GetMouseDownFlag() const { return FMouseDown; }
    bool GetScrollStart() const { return FScrollStart; }
    int GetMovecell() const { return Movecell; }
    TPoint GetMoveOfs() const { return TPoint(MoveOfsX, MoveOfsY); }
    TPoint GetClickedBorderCell() const { return TPoint(Colclicked, Rowclicked); }
    TPoint GetMouseDownPt() const { return FMouseDownPt; }
    int GetFltrPopPressCol() const { return FFltrPopPressCol; }
    bool GetDropDownDown() const { return FDropDownDown; }
    bool GetNoMouseLeave() const { return FNoMouseLeave; }
    TPoint GetHoverFixedCell() const { return TPoint(FHoverFixedX, FHoverFixedY); }
    int GetMouseSelectStart() const { return FMouseSelectStart; }
    // Set by mouse move when the pointer rests on a fixed column's or row's
    // border; the next press starts sizing it.
    void SetSizeFixed(bool Value) { FSizeFixed = Value; }
    void SetSizeFixedR(bool Value) { FSizeFixedR = Value; }
    TCanClickCellEvent OnCanClickCell;
    TCanRowDragEvent OnCanDisjunctRowSelectDrag;
    TNodeAllowEvent OnBeforeExpandNode;
    TNodeAllowEvent OnBeforeContractNode;
    TNodeEvent OnExpandNode;
    TNodeEvent OnContractNode;
    TCanShowFixedDropDownEvent OnCanShowFixedDropDown;
    TFixedDropDownClickEvent OnFixedDropDownClick;

protected:
    // The grid's own handling of the left button press.
    void WMLButtonDown(TMessage& Message);
    virtual void DoClickCell(int ARow, int ACol);
    virtual void CheckBoxClick(int ACol, int ARow, bool State);
    // Hooks of the press for descendants; here each does what it says.
    // A press while the cell selector mode is on: nothing.
    virtual void CellSelectorClick(int /*ACol*/, int /*ARow*/) { }
    // The select-all rectangle of a corner click: unchanged.
    virtual void SelectAllRect(TGridRect& /*R*/) { }
    // The anchor or mini-HTML form control under a press in a cell (stored
    // column): a link text with URLShow, or what the cell's mini-HTML has
    // at the point as painted; kept for AnchorOrControlClick.
    virtual bool PressedAnchorOrControl(int ACol, int ARow, int X, int Y);
    // The click on the anchor or form control found there.
    virtual void AnchorOrControlClick(int ACol, int ARow, int X, int Y);
    // Validates the open editor's value before a press moves away from it;
    // False when it was refused.
    virtual bool ValidatePressedEditor();
    // Whether a validation snapshot of the current cell is wanted after a
    // press: with an OnCellValidate handler.
    virtual bool WantsValidationSnapshot() { return bool(OnCellValidate); }
    // The OLE drag that a press into the selection prepares: nothing here
    // (the mouse move starts the drag, RunSelectionDrag).
    virtual void PrepareOleDrag() { }
    // Ends a press at once without its release steps: capture released,
    // the platform's selecting state ended, the press flags cleared.
    void EndPressDirectly();

private:
    TShiftState PressShiftState() const;
    void FireMouseDown(TMouseButton Button, TShiftState Shift, int X, int Y);
    void RunPlatformPress(TMessage& Message);
    bool PressOnResizeHandle(TMessage& Message, int ACol, int ARow);
    bool PressStartsTouchScroll(TMessage& Message, int ACol, int ARow, TShiftState Shift);
    bool PressSizesFixedLine(int X, int Y);
    bool PressOnCheckOrRadio(int ACol, int ARow, int RealCol, bool FixedClick, int X, int Y, TShiftState Shift);
    bool PressOnEditButton(int ACol, int ARow, int RealCol, int X);
    bool PressEditsDirectly(int ACol, int ARow, bool CanEdit, bool ComboHit);
    void PressOnHeaders(int ACol, int ARow, int X, int Y, TShiftState Shift);
    void PressStartsEdit(int ACol, int ARow, int OrigCol, int OrigRow, bool CanEdit, bool ComboHit, int X, int Y);
    bool StepFixedDropDown(int ACol, int ARow, int X);
    bool StepFixedCellEdit(TMouseButton Button, int ACol, int ARow, int X, int Y);
    void StepSyncGrid();
    // Runs a partner grid's column or row change with the partner's OnClick
    // quiet, so that it moves as if by itself.
    template<class Fn>
    static void QuietPartner(TStringGrid* Other, Fn Apply);
    bool FDoOnClick { false };
    bool FMouseKeepDown { false };
    TGridRect FOrigSelection { -1, -1, -1, -1 };
    // The selection a drag of it (or a resize of it by the mouse) started
    // from, shown cells.
    TShownRect FDropSelection { ShownColOf(-1), ShownRowOf(-1), ShownColOf(-1), ShownRowOf(-1) };
    // Where a drop into this grid landed during a drag of its own selection
    // (shown cells): a move keeps what it dropped over its own source.
    TShownRect FDroppedHere { ShownColOf(-1), ShownRowOf(-1), ShownColOf(-1), ShownRowOf(-1) };
    // The cells of FDroppedHere a dropped text's last line left unwritten
    // (its empty last fields): a move empties those of its source.
    TShownRect FDroppedUnwritten { ShownColOf(-1), ShownRowOf(-1), ShownColOf(-1), ShownRowOf(-1) };
    // Rows such a drop inserted inside the dragged rows (X the shown row of
    // the first, Y how many; none when Y is 0): the source then stands
    // above and below them.
    TPoint FDropSplit { -1, 0 };
    bool FMouseResize { false };
    int FMoveRowInd { -1 };
    bool FSelectionClick { false };
    // What a press into the selection found: the selection's corners
    // (anchor first) and whether a cell edit was open. An editable grid's
    // press goes on into the platform's, and a drag it begins takes back
    // what that did (PressBecomesDrag).
    TGridRect FPressSelection {};
    bool FPressFoundCellEdit { false };
    TPoint FPushedCellButton { -1, -1 };
    TRect FPushedFixedCell {};
    bool FFixedCellPushed { false };
    int FOldKeepLeftCol { 1 };
    int Clickposx { 0 };
    int Clickposy { 0 };
    int Clickposdx { 0 };
    int Clickposdy { 0 };
    int FSizeFixedX { 0 };
    int FSizingFixedCol { -1 };
    int FSizeFixedY { 0 };
    int FSizingFixedRow { -1 };
    bool LButFlg { false };
    bool FDeselectState { false };
    int Movecell { -1 };
    int MoveOfsX { 0 };
    int MoveOfsY { 0 };
    int FMouseSelectStart { -1 };
    TPoint ptdown { 0, 0 };
    int FTopDown { 0 };
    int FLeftRight { 0 };
    UInt64 FTimeStart { 0 };
    bool FScrollStart { false };
    TPoint FMouseDownPt { -1, -1 };
    int FFltrPopPressCol { -1 };
    bool FEditStart { false };
    int FHotFixedCol { -1 };
    int FHotFixedRow { -1 };
    // The header node's glyph: every node contracted by it.
    bool FHeaderNodeContracted { false };

    // ---- [input] mouse: moving, hover and drag feedback (DedOzovedUradMouseMove.cpp) ----
public:
    using TOleDragEvent = std::function<void(TObject* Sender, int ARow, int ACol, String& Data, bool& Allow)>;
    using TAnchorEvent = std::function<void(TObject* Sender, int ARow, int ACol, const String& Anchor)>;
    using TLineSizingEvent = std::function<void(TObject* Sender, int Index, int Size)>;
    using THoverButtonClickEvent
        = std::function<void(TObject* Sender, int ARow, THoverButtonsCollectionItem* AButton)>;
    // Every pointer move over the grid, button up or down.
    void MouseMove(TShiftState Shift, int X, int Y) override;
    // A translucent picture of the cells of ARect (display indexes) on a
    // borderless, non-activating form the grid owns; the caller shows,
    // moves and frees it.
    TForm* SelectionToForm(const TGridRect& ARect);
    // The tool bar shown above a cell (not owned; forgotten when freed).
    TRirEvozPopup* GetPopupToolBar() const { return FPopupToolBar; }
    void SetPopupToolBar(TRirEvozPopup* Value);
    // A hover button was clicked: OnHoverButtonClick for the hover row.
    virtual void HoverButtonClick(int ButtonIndex);
    // What the moves left for painting and the next press.
    TPoint GetHotFixedCell() const { return TPoint(FHotFixedCol, FHotFixedRow); }
    TPoint GetHoverHTMLCell() const { return FHoverHTMLCell; }
    int GetHoverHTMLAnchor() const { return FHoverHTMLAnchor; }
    const String& GetHoverAnchor() const { return FAnchor; }
    TPoint GetToolBarPopupCell() const { return FToolBarPopupCell; }
    int GetHoverButtonRow() const { return FHoverButtonRow; }
    TNoActiveForm* GetHoverButtonForm() const { return FButtonForm; }
    TForm* GetMoveForm() const { return MoveForm; }
    TPoint GetMoveTarget() const { return TPoint(FMoveColInd, FMoveRowInd); }
    bool GetSizeFixed() const { return FSizeFixed; }
    bool GetSizeFixedR() const { return FSizeFixedR; }
    TOleDragEvent OnOleDrag;
    TNotifyEvent OnStartBlockFocus;
    TCanSizeEvent OnColumnMove;
    TCanSizeEvent OnRowMove;
    TCanSizeEvent OnColumnMoving;
    TCanSizeEvent OnRowMoving;
    TAnchorEvent OnAnchorEnter;
    TAnchorEvent OnAnchorExit;
    TLineSizingEvent OnColumnSizing;
    TLineSizingEvent OnRowSizing;
    THoverButtonClickEvent OnHoverButtonClick;

protected:
    void MouseEnter() override;
    void MouseLeave() override;
    virtual void DoStartBlockFocus();
    // The OLE drag of the selection once OnOleDrag allowed it (ACol the
    // real column, ScreenPt the pointer, ColumnDrag a header drag of a
    // column).
    virtual void DragSelectionOut(int ACol, int ARow, TPoint ScreenPt, bool ColumnDrag)
    {
        RunSelectionDrag(ACol, ARow, ScreenPt, ColumnDrag);
    }

private:
    // A press into the selection becomes a drag: the cell edit the press
    // opened ends as it began, the selection is the one pressed into
    // again, and the press ends (the drag loop takes its release).
    void PressBecomesDrag();
    // Whether the row holds a text or a check box in a hidden column: cells
    // neither the dragged text nor the cell stream carries.
    bool HoldsHiddenCells(TDisplayRow Row);
    // The steps of MouseMove, in their order.
    void MoveTouchScroll(int X, int Y);
    void MovePopupToolBar(int ACol, int ARow);
    void MoveHoverRow(int ARow);
    void MoveCellScrollBar(int ACol, int ARow);
    void MoveHoverButtons(int ACol, int ARow, int X, int Y);
    void MoveHoverFixedCells(int ACol, int ARow);
    void MoveHotCellButton(int ACol, int ARow, int X, int Y);
    bool MoveWholeLineDrag(int ACol, int ARow, int Y);
    void MoveFixedBorders(int ACol, int ARow, int X, int Y);
    bool OnResizeHandle(int ACol, int ARow, int X, int Y);
    void MoveOleDragStart(int ACol, int ARow, int X, int Y, bool OnHandle);
    void MoveEnhancedFeedback(int ACol, int ARow, int X, int Y);
    void MoveHeaderModes(int ACol, int ARow, int X, int Y, bool OnHandle, bool ScrolledUp, bool& CursorSet);
    void MoveLinksAndAnchors(int X, int Y, bool& CursorSet);
    void MoveSizingHint(int X, int Y);
    void ShowSizingHint(const String& Text, int ACol, int ARow);
    void BuildHoverButtons();
    void ShowHandCursor();
    TRirEvozPopup* FPopupToolBar { nullptr };
    TPoint FToolBarPopupCell { -1, -1 };
    int FHoverButtonRow { -1 };
    String FAnchor;
    TPoint FLastBalloonPos { -2, -2 };
    TGridRect FSizeSelection { -1, -1, -1, -1 };
    TForm* MoveForm { nullptr };

    // ---- [input] mouse: the left release and the mouse-up step (DedOzovedUradMouseUp.cpp) ----
public:
    using TSelectionResizeEvent = std::function<void(TObject* Sender, TGridRect OrigSelection, TGridRect NewSelection)>;
    using TRadioMouseUpEvent = std::function<void(TObject* Sender, int ACol, int ARow, int AIdx)>;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    // Set by a double click that sized a column: the next release does not
    // sort.
    void SetDblClk(bool Value) { FDblClk = Value; }
    TButtonClickEvent OnFixedCellClick;
    TEndColumnSizeEvent OnClickSort;
    TSelectionResizeEvent OnSelectionResize;
    TSelectionResizeEvent OnSelectionResized;
    TCheckBoxClickEvent OnCheckBoxMouseUp;
    TRadioMouseUpEvent OnRadioMouseUp;

protected:
    void WMLButtonUp(TMessage& Message);
    virtual void DoClickSort(int ACol);

private:
    bool ReleaseEndsTouchScroll(int X, int Y);
    void ReleasePushedButton(int ACol, int ARow, int X, int Y);
    void ReleaseClickSort(int ACol, int ARow, int X, int Y, bool Moved, TShiftState Shift);
    bool FDblClk { false };

    // ---- [input] OLE drag and drop: the drag of the selection and the drop events
    //      (DedOzovedUradOleDrag.cpp; drops land through grid/views/io/GridOleDrop) ----
public:
    using TOleDropEvent = std::function<void(TObject* Sender, int ARow, int ACol, const String& Data, bool& Allow)>;
    using TOleDroppedEvent = std::function<void(TObject* Sender, TGridRect ARect)>;
    using TOleDragOverEvent = std::function<void(TObject* Sender, int ARow, int ACol, bool& Allow)>;
    using TOleDropColEvent = std::function<void(TObject* Sender, int ARow, int ACol, int DropCol)>;
    using TOleDropFilesEvent = std::function<void(TObject* Sender, int ARow, int ACol, TStrings* Files)>;
    using TOleDragStartEvent = std::function<void(TObject* Sender, int ARow, int ACol)>;
    using TOleDragStopEvent = std::function<void(TObject* Sender, int OLEEffect)>;
    // The drag of the selection once it is allowed: a drop source for the
    // grid, OnOleDragStart, then a column drag (ColumnDrag) or a drag of the
    // selected text and cells; after a move the source cells are removed or
    // cleared; OnOleDragStop unless cancelled. ACol is a real column,
    // ScreenPt the pointer.
    void RunSelectionDrag(int ACol, int ARow, TPoint ScreenPt, bool ColumnDrag);
    // A column dragged out of a column-picker list box.
    void OleColumnDragStart(int ACol, int AIndex, TCustomListBox* AList);
    TOleDropEvent OnOleDrop;
    TOleDroppedEvent OnOleDropped;
    TOleDragOverEvent OnOleDragOver;
    TOleDropColEvent OnOleDropCol;
    TOleDropEvent OnOleDropFile;
    TOleDropFilesEvent OnOleDropFiles;
    TOleDropEvent OnOleDropURL;
    TOleDragStartEvent OnOleDragStart;
    TOleDragStopEvent OnOleDragStop;
    // A name given while the grid is newly placed in a form designer, before
    // it has a window, makes its window's creation take the form's style.
    void SetName(const String& NewName) override;
    bool GetStyleFromDesignerForm() const { return FStyleFromDesignerForm; }

private:
    friend class TGridDropTarget;
    friend class TGridDropSource;
    int FOleDragCol { -1 };
    int FOleDragIndex { -1 };
    TCustomListBox* FOleDragList { nullptr };
    bool FStyleFromDesignerForm { false };
    // ---- [window] balloon window, style colours, data binder and small services
    //      (DedOzovedUradServices.cpp) ----
public:
    HWND GetBalloonToolTip() const { return FHToolTip; }
    bool GetBalloonCreated() const { return FBalloonCreated; }
    bool GetUseVCLStyles() const { return FUseVCLStyles; }
    bool GetUseScrollStyles() const { return FUseScrollStyles; }
    TCanvas* GetFooterCanvas();
    int GetOleDragCol() const { return FOleDragCol; }
    int GetOleDragIndex() const { return FOleDragIndex; }
    TCustomListBox* GetOleDragList() const { return FOleDragList; }
    // The data binder: counts and cells of the data area, from 0.
    void SetDataColumnCount(int N) override;
    void SetDataRowCount(int N) override;
    int GetDataRowCount() override;
    void ClearData() override;
    void SetDataCell(int ACol, int ARow, const String& Value) override;
    void SetDataHeader(int ACol, const String& Value) override;
    // Handlers the grid attaches to its editors: the unit edit's unit
    // change, the drop-down editors' header and footer buttons, the memo
    // drop-down's text change.
    void UnitChanged(TObject* Sender, const String& NewUnit);
    void DropDownHeaderButtonClick(TObject* Sender, int ButtonIndex);
    void DropDownFooterButtonClick(TObject* Sender, int ButtonIndex);
    void MemoDropDownChange(const String& Text);

private:
    void ResetDefaultColors();
    // The tones reach the grid's own editors that exist: the buttons of the
    // edit-button, combo and spin editors, the combo's border.
    void ToneGridEditors(const TColorTones& ATones);
    HWND FHToolTip { nullptr };
    bool FBalloonCreated { false };
    bool FUseVCLStyles { false };
    bool FUseScrollStyles { false };
    // ---- [editors] edit links (DedOzovedUradEditLink.cpp) ----
public:
    // The link that edits edCustom cells; the grid does not own it.
    TEditLink* GetEditLink() const { return FEditLink; }
    void SetEditLink(TEditLink* Value);
    // The mask of the text editor: EditMask, then OnGetEditMask may change it.
    const String& GetEditMask() const { return FEditMask; }
    void SetEditMask(const String& Value) { FEditMask = Value; }
    String GetEditMask(int ACol, int ARow) override;

private:
    friend class TEditLink;
    // edCustom's steps of ShowEditorControl and StoreEditorValue.
    void ShowEditLink(const TRect& R, TColor EditorColor);
    void StoreEditLinkValue(int RCol, int ARow);
    // The grid is being destroyed: every open edit goes, unstored, so no
    // editor's end or focus loss stores, validates or tells a handler.
    void LetEditsGo();
    TEditLink* FEditLink { nullptr };
    String FEditMask;
    // ---- [input] mouse: the right button and the double click (DedOzovedUradMouseClicks.cpp) ----
public:
    // Fires also for a press outside the cells, with -1 indices.
    TClickCellEvent OnRightClickCell;
    bool GetDblClk() const { return FDblClk; }
    using TShowFilterEditEvent = std::function<void(TObject* Sender, int ACol, int AIndex, bool& DoShow)>;
    // Whether the filter-type menu offers the type AIndex for the column.
    TShowFilterEditEvent OnShowFilterEdit;
    // The end of an enhanced column or row move.
    TNotifyEvent OnEndBlockFocus;
    // The filter-edit row's type menu, made on first use.
    TPopupMenu* GetFilterTypeMenu() const { return FFltrPopup; }
    // The anchor and form control the last press found in a cell.
    const String& GetPressedAnchor() const { return FPressAnchor; }
    const String& GetPressedControlID() const { return FPressCtrlID; }

protected:
    void WMRButtonDown(TMessage& Message);
    void WMRButtonUp(TMessage& Message);
    void WMLButtonDblClk(TMessage& Message);

private:
    // A left click at (X, Y) through the mouse-down and mouse-up steps.
    void SimulateLeftClick(int X, int Y);
    // Runs Action with the left column kept, for row selection under
    // Navigation.KeepHorizScroll.
    template <typename F> void KeepingLeftCol(F Action);
    void RightPressSelects(int ACol, int ARow, int X, int Y, TShiftState Shift, bool WasSelected);
    // The header border auto-size of a double click; True when it ends the
    // handler.
    bool DblClickSizesColumn(TMessage& Message, int ACol, int ARow, int X);
    void DblClickSizeColumn(int ACol);
    // The release's steps beyond the click sort.
    bool ReleaseOpensFilterTypeMenu(int ACol, int ARow, int X, int Y);
    // True over the filter row's list button of a column that offers one:
    // a click there is the button's, whatever else its cell holds.
    bool OnFilterListButton(int ACol, int ARow, int X, int Y);
    // Whether (X, Y) lies in the list button's zone of the display cell
    // (ACol, ARow) of the filter row, whether the column offers values or not.
    bool InFilterListButtonZone(int ACol, int ARow, int X, int Y);
    // Whether the column offers filter values (its filter-row cell shows
    // the list button). The values go into a list of the question's own:
    // FilterList keeps the values of the list last opened, which the pick
    // and a program read.
    bool HasFilterValues(TRealCol ACol);
    void CloseOpenFilterList();
    void ReleaseSelectsGroup(int ACol, int ARow);
    void ReleaseDisjunctRows(int ACol, int ARow, TShiftState Shift, bool& RowDeselected);
    // Around a click sort: the auto-merged columns are split before and
    // merged again after.
    void SplitAllColumnCells();
    void MergeListedColumns();
    virtual void DoEndBlockFocus();
    TPopupMenu* FFltrPopup { nullptr };
    String FPressAnchor;
    String FPressCtrlID;
    String FPressCtrlType;
    String FPressCtrlValue;
    TRect FPressCtrlRect {};
};

template<class Fn>
void TDedOzovedUrad::QuietPartner(TStringGrid* Other, Fn Apply)
{
    auto* Grid = dynamic_cast<TDedOzovedUrad*>(Other);
    if (!Grid) {
        Apply();
        return;
    }
    TNotifyEvent Click = std::move(Grid->OnClick);
    Grid->OnClick = nullptr;
    try {
        Apply();
    } catch (...) {
        Grid->OnClick = std::move(Click);
        throw;
    }
    Grid->OnClick = std::move(Click);
}

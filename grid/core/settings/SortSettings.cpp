/*
 * Implements the sort settings: copying, the compact text form that saves and restores the sort
 * state, and setters that make the grid repaint. Every grid call goes through FGrid and is skipped
 * when it is null, so the object also works detached from a grid. LoadFromString uses the grid's
 * sort indexes and its QSort or QSortIndexed to sort again after restoring. SaveToString writes
 * the same forms that LoadFromString reads.
 */
#include "grid/core/settings/SortSettings.h"

#include "grid/core/settings/GridHost.h"
#include "grid/core/util/IntList.h"
#include "platform/rtl/SysUtils.h"

QT_PUBLISHED(TSortSettings, QT_PROP(Column), QT_PROP(Row), QT_PROP(Direction), QT_PROP(InitSortDirection), QT_PROP(Show),
    QT_PROP(IndexShow), QT_PROP_T(IndexColor, u"TColor"), QT_PROP(IndexSortKey), QT_PROP(Full), QT_PROP(SingleColumn),
    QT_PROP(IgnoreBlanks), QT_PROP(BlankPos), QT_PROP(AutoFormat), QT_PROP(DefaultFormat), QT_PROP(IgnoreCase),
    QT_PROP(FixedCols), QT_PROP(NormalCellsOnly), QT_PROP(AutoColumnMerge), QT_PROP(UndoSort), QT_PROP(AutoSortForGrouping),
    QT_PROP(SortOnVirtualCells), QT_PROP_T(HeaderColor, u"TColor"), QT_PROP_T(HeaderColorTo, u"TColor"),
    QT_PROP_T(HeaderMirrorColor, u"TColor"), QT_PROP_T(HeaderMirrorColorTo, u"TColor"), QT_PROP(UpGlyph), QT_PROP(DownGlyph),
    QT_PROP(IndexUpGlyph), QT_PROP(IndexDownGlyph))

TSortSettings::~TSortSettings() = default;

void TSortSettings::Assign(TPersistent* Source)
{
    auto* src = dynamic_cast<TSortSettings*>(Source);
    // Any other source, nullptr included, is handed to the base class.
    if (!src) {
        TPersistent::Assign(Source);
        return;
    }
    // These are plain field copies, so no setter runs. Show and the header colours, like Column,
    // change without any Invalidate or RepaintRow.
    FAutoSortForGrouping = src->FAutoSortForGrouping;
    FAutoColumnMerge = src->FAutoColumnMerge;
    FDefaultFormat = src->FDefaultFormat;
    FColumn = src->FColumn;
    FShow = src->FShow;
    FIndexShow = src->FIndexShow;
    FIndexColor = src->FIndexColor;
    FFull = src->FFull;
    FSingleColumn = src->FSingleColumn;
    FIgnoreBlanks = src->FIgnoreBlanks;
    FBlankPos = src->FBlankPos;
    FAutoFormat = src->FAutoFormat;
    FDirection = src->FDirection;
    // The glyphs copy bitmap content into this object's own bitmaps, so the source keeps its own.
    FUpGlyph->Assign(src->FUpGlyph.get());
    FDownGlyph->Assign(src->FDownGlyph.get());
    FIndexUpGlyph->Assign(src->FIndexUpGlyph.get());
    FIndexDownGlyph->Assign(src->FIndexDownGlyph.get());
    FIndexSortKey = src->FIndexSortKey;
    FInitSortDirection = src->FInitSortDirection;
    FFixedCols = src->FFixedCols;
    FNormalCellsOnly = src->FNormalCellsOnly;
    FRow = src->FRow;
    FUndoSort = src->FUndoSort;
    FHeaderColor = src->FHeaderColor;
    FHeaderColorTo = src->FHeaderColorTo;
    FHeaderMirrorColor = src->FHeaderMirrorColor;
    FHeaderMirrorColorTo = src->FHeaderMirrorColorTo;
}

String TSortSettings::SaveToString() const
{
    // The indexed form is "i;" followed by the grid's sort-index list in its own text form.
    // Without a grid only "i;" is written, which LoadFromString accepts without sorting.
    if (FIndexShow)
        return u"i;" + (FGrid ? FGrid->GetSortIndexes().SaveToString() : String());
    // Example: column 3 descending gives "d3", and no column (-1) ascending gives "u-1".
    return (FDirection == sdDescending ? u"d" : u"u") + IntToStr(FColumn);
}

void TSortSettings::LoadFromString(const String& Value)
{
    // An empty text changes nothing, not even Show.
    if (Value.empty())
        return;
    // Any non-empty text turns the indicator on, even a text that is then rejected or fails to
    // parse.
    SetShow(true);
    // Example: "u" raises, while "u5" goes on.
    if (Value.size() < 2)
        throw Exception(u"Invalid sort settings specifier");
    // The indexed form is recognised by "i;" anywhere in the text. The index list is always taken
    // from the third character on.
    if (Value.find(u"i;") != String::npos) {
        FIndexShow = true;
        const String rest = Value.substr(2);
        // With an empty list or no grid, only the flag is set. Otherwise the grid reloads its
        // indexes and sorts by them.
        if (!rest.empty() && FGrid) {
            FGrid->GetSortIndexes().LoadFromString(rest);
            FGrid->QSortIndexed();
        }
        return;
    }
    FIndexShow = false;
    // Any "u" means ascending and anything else means descending: "u5" is ascending and "d5"
    // descending.
    FDirection = Value.find(u'u') != String::npos ? sdAscending : sdDescending;
    int column;
    // The number starts after the direction letter. A text such as "dx" keeps the direction just
    // set but leaves the column unchanged and sorts nothing.
    if (!TryStrToInt(StringView(Value).substr(1), column))
        return;
    // Goes through SetColumn, so the sort row is repainted only when the column actually changes.
    SetColumn(column);
    // "u-1" is the saved form of "no sorted column": nothing to sort.
    if (column >= 0 && FGrid)
        FGrid->QSort();
}

void TSortSettings::Remove()
{
    // SetColumn repaints the sort row if the column was not already -1. The index list is then
    // cleared and the last fixed row repainted.
    SetColumn(-1);
    if (FGrid) {
        FGrid->GetSortIndexes().Clear();
        RepaintLastFixedRow();
    }
}

void TSortSettings::SetColumn(int Value)
{
    // Setting the same column again does nothing, not even a repaint.
    if (Value == FColumn)
        return;
    FColumn = Value;
    // Only the sort row is repainted, passed through ShownRowOf. A negative sort row skips the
    // repaint.
    if (FGrid && FRow >= 0)
        FGrid->RepaintRow(ShownRowOf(FRow));
}

void TSortSettings::SetRow(int Value)
{
    // The check needs a grid; without one, any value is stored. Example: with 1 fixed row, 0 is
    // accepted and 1 raises before FRow changes.
    if (FGrid && Value >= FGrid->GetFixedRows())
        throw Exception(u"Sort row should be smaller than number of fixed rows");
    FRow = Value;
}

void TSortSettings::SetShow(bool Value)
{
    // An unchanged value causes no Invalidate; a change invalidates the whole grid.
    if (Value == FShow)
        return;
    FShow = Value;
    if (FGrid)
        FGrid->Invalidate();
}

// Shared by the four header colour setters: field is the member to change. An unchanged value
// repaints nothing.
void TSortSettings::SetHeaderColour(TColor& field, TColor Value)
{
    if (Value == field)
        return;
    field = Value;
    RepaintLastFixedRow();
}

void TSortSettings::RepaintLastFixedRow()
{
    // A grid with no fixed rows is left alone, so row -1 is never requested.
    if (FGrid && FGrid->GetFixedRows() > 0)
        FGrid->RepaintRow(ShownRowOf(FGrid->GetFixedRows() - 1));
}

bool ShowsSortIndicator(const TSortSettings& Settings, const IGridHost& Grid, int ACol, int ARow)
{
    // Example: with 1 fixed row and 2 rows in all, 2 <= 1 + 1, so no cell shows the indicator.
    if (!Settings.GetShow() || Grid.GetRowCount() <= Grid.GetFixedRows() + 1)
        return false;
    const int row = Settings.GetRow();
    // The merge span is asked with the stored column but the shown row.
    const int span = Grid.GetMergeSpanY(StoredColOf(ACol), ShownRowOf(ARow));
    // Example: ARow 0 with span 2 covers rows 0 to 2, so sort row 1 shows the indicator. A span of
    // zero or less covers ARow only.
    return row >= ARow && row <= ARow + (span > 0 ? span : 0);
}

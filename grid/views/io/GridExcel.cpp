// Workbooks through the "Excel.Application" automation server: the save
// range goes out as one block of texts, made row by row as the server reads
// it, a sheet's used range comes in cell by cell through DoLoadCell, and the sheet names of a workbook are listed.
// Every call shows the hourglass and gives the server back on every path:
// a server started here quits, and the cursor comes back as it was.

#include <functional>
#include <memory>

#include "grid/core/DedOzovedUrad.h"
#include "grid/views/io/GridLoadLastRow.h"
#include "grid/core/util/GridUtils.h"
#include "platform/automation/ComObj.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"

namespace {

const String ExcelProgID = u"Excel.Application";

// What one worksheet holds.
constexpr int MaxSheetColumns = 16384;
constexpr int MaxSheetRows = 1048576;

// A1 column letters: 1 "A" .. 26 "Z", 27 "AA" .. 702 "ZZ", 703 "AAA" ..
// 16384 "XFD".
String ColumnLetters(int Col)
{
    String s;
    while (Col > 0) {
        --Col;
        s.insert(s.begin(), Char(u'A' + Col % 26));
        Col /= 26;
    }
    return s;
}

// The number of column letters ("A" 1, "AA" 27, "XFD" 16384); 0 when the
// text is not one to three letters.
int ColumnNumber(StringView Letters)
{
    if (Letters.empty() || Letters.size() > 3)
        return 0;
    int n = 0;
    for (Char ch : Letters) {
        if (ch >= u'a' && ch <= u'z')
            ch = Char(ch - u'a' + u'A');
        if (ch < u'A' || ch > u'Z')
            return 0;
        n = n * 26 + (ch - u'A' + 1);
    }
    return n;
}

bool ReadNumber(StringView Text, int& Value)
{
    if (Text.empty() || Text.size() > 9)
        return false;
    Value = 0;
    for (Char ch : Text) {
        if (ch < u'0' || ch > u'9')
            return false;
        Value = Value * 10 + (ch - u'0');
    }
    return Value > 0;
}

struct TSheetArea {
    int Col1 { 1 }, Row1 { 1 }, Col2 { 1 }, Row2 { 1 };
};

// One corner of an absolute address: "$B$2" or "B$2". False when its
// letters or its number cannot be read.
bool ParseCorner(StringView Part, int& Col, int& Row)
{
    if (!Part.empty() && Part[0] == u'$')
        Part.remove_prefix(1);
    const std::size_t Dollar = Part.find(u'$');
    if (Dollar == StringView::npos)
        return false;
    Col = ColumnNumber(Part.substr(0, Dollar));
    return Col > 0 && ReadNumber(Part.substr(Dollar + 1), Row);
}

// The used range's address ("$B$2:$D$4", "$C$5", or whole rows "$1:$5")
// as columns and rows; false when a part cannot be read.
bool ParseUsedAddress(StringView Address, TSheetArea& Area)
{
    const std::size_t Colon = Address.find(u':');
    if (Colon == StringView::npos) {
        if (Address.find(u'$') == StringView::npos) {
            Area = {};
            return true;
        }
        if (!ParseCorner(Address, Area.Col1, Area.Row1))
            return false;
        Area.Col2 = Area.Col1;
        Area.Row2 = Area.Row1;
        return true;
    }
    StringView First = Address.substr(0, Colon);
    StringView Last = Address.substr(Colon + 1);
    if (!First.empty() && First[0] == u'$')
        First.remove_prefix(1);
    if (First.find(u'$') == StringView::npos) {
        // Whole rows.
        if (!Last.empty() && Last[0] == u'$')
            Last.remove_prefix(1);
        Area.Col1 = 1;
        Area.Col2 = 256;
        return ReadNumber(First, Area.Row1) && ReadNumber(Last, Area.Row2);
    }
    return ParseCorner(First, Area.Col1, Area.Row1) && ParseCorner(Last, Area.Col2, Area.Row2);
}

// The hourglass for the length of one call.
class THourGlass {
public:
    THourGlass() : FOld(Screen->GetCursor()) { Screen->SetCursor(crHourGlass); }
    ~THourGlass() { Screen->SetCursor(FOld); }
    THourGlass(const THourGlass&) = delete;
    THourGlass& operator=(const THourGlass&) = delete;

private:
    TCursor FOld;
};

// The server for one call: a workbook opened for reading is closed
// unsaved, and an instance started here quits, however the call ends.
class TExcelSession {
public:
    // Attach: a running instance when there is one.
    explicit TExcelSession(bool Attach)
    {
        if (Attach) {
            try {
                App = GetActiveOleObject(ExcelProgID);
                return;
            } catch (const Exception&) {
            }
        }
        try {
            App = CreateOleObject(ExcelProgID);
        } catch (const Exception&) {
            throw ERirEvozError(u"Excel OLE server not found");
        }
        FStarted = true;
    }
    ~TExcelSession()
    {
        try {
            if (!OpenedBook.IsEmpty())
                DispCall(OpenedBook, u"Close", { Variant(false) });
        } catch (...) {
        }
        try {
            if (FStarted)
                DispCall(App, u"Quit");
        } catch (...) {
        }
    }
    TExcelSession(const TExcelSession&) = delete;
    TExcelSession& operator=(const TExcelSession&) = delete;

    Variant App;
    // A workbook to close without saving when the session ends.
    Variant OpenedBook;

private:
    bool FStarted { false };
};

Variant SheetNamed(const Variant& Book, const String& Name)
{
    const Variant Sheets = DispGet(Book, u"WorkSheets");
    const int Count = DispGet(Sheets, u"Count").AsInteger();
    for (int i = 1; i <= Count; ++i) {
        Variant Sheet = DispGet(Sheets, u"Item", { i });
        if (DispGet(Sheet, u"Name").AsString() == Name)
            return Sheet;
    }
    return {};
}

// A cell text as the sheet holds it: the grid's CR LF line breaks as the
// LF a worksheet cell uses. A lone CR is no line break of either and stays
// (the server stores it escaped). The server takes a leading apostrophe
// for the mark of a text, as typed input, so a text starting with one gets
// another in front.
String SheetText(String Text)
{
    VuzEraz::CRLFToLF(Text);
    if (!Text.empty() && Text[0] == u'\'')
        Text.insert(Text.begin(), u'\'');
    return Text;
}

// A sheet's used range runs from its first used cell to its last, and a
// cell written empty is none: a block whose last row or last column is
// empty reads back smaller, one whose first row or first column is empty
// reads back moved up or left. A lone apostrophe, an empty text the server
// keeps as a value (another program shows an empty cell), in the cell the
// used range would otherwise end before or start after makes the sheet
// reach as far as the block. It is no mark to the reader: an empty text in
// a sheet from elsewhere reads as the empty cell it is.
const String SheetEndMark = u"'";

// The name the grid defines for its sheet where it wrote the last-row
// footer's line as the block's last row: the row it refers to goes back to
// the footer's row when it is the sheet's last. A name, unlike a row, is no
// line another program shows among the records, and the office suite keeps
// a sheet's names through its own save. No program defines it by chance,
// and it refers to one row only.
const String FooterLineName = u"GridFooterLine";

// The sheet's row the name refers to; 0 when it has none the grid can read.
int FooterNamedRow(const Variant& Sheet)
{
    String RefersTo;
    try {
        RefersTo = DispGet(DispGet(DispGet(Sheet, u"Names"), u"Item", { FooterLineName }), u"RefersTo").AsString();
    } catch (const Exception&) {
        return 0;
    }
    const std::size_t Bang = RefersTo.rfind(u'!');
    TSheetArea Named;
    if (Bang == String::npos || !ParseUsedAddress(StringView(RefersTo).substr(Bang + 1), Named)
        || Named.Row1 != Named.Row2)
        return 0;
    return Named.Row1;
}

// The sheet's name for its footer's line, as this block leaves the sheet:
// referring to the block's last row where that is the footer's line, else
// gone (an earlier save's name would take a record for the footer's line).
void NameFooterLine(const Variant& Sheet, bool FooterLast, int LastRow, int Cols)
{
    const Variant Names = DispGet(Sheet, u"Names");
    if (FooterLast) {
        // Defined anew, so one this sheet had is replaced.
        const String SheetName = StringReplace(DispGet(Sheet, u"Name").AsString(), u"'", u"''", rfReplaceAll);
        DispCall(Names, u"Add",
            { FooterLineName,
                u"='" + SheetName + u"'!$A$" + IntToStr(LastRow) + u":$" + ColumnLetters(Cols) + u"$" + IntToStr(LastRow) });
        return;
    }
    Variant Old;
    try {
        Old = DispGet(Names, u"Item", { FooterLineName });
    } catch (const Exception&) {
        return;
    }
    DispCall(Old, u"Delete");
}

// A sheet's LF line breaks in the grid's own form, CR LF, so a text saved
// from the grid comes back as it was; null when the text has none.
const String* GridLineBreaks(const String& Text, String& Converted)
{
    if (Text.find(u'\n') == String::npos)
        return nullptr;
    Converted.clear();
    Converted.reserve(Text.size() + 8);
    for (std::size_t i = 0; i < Text.size(); ++i) {
        if (Text[i] == u'\n' && (i == 0 || Text[i - 1] != u'\r'))
            Converted += u'\r';
        Converted += Text[i];
    }
    return &Converted;
}

// The save range as the value block: each row's texts are made when the
// server reads that row, so a save to a file holds one row of them, not the
// whole range. Rows read after Freeze come from the copy it takes.
class TSaveRangeRows : public TVarArrayRows {
public:
    using TMakeRow = std::function<void(int, std::vector<Variant>&)>;
    explicit TSaveRangeRows(int RowCount, TMakeRow MakeRow) : FRowCount(RowCount), FMakeRow(std::move(MakeRow)) { }

    void GetRow(int Index, std::vector<Variant>& Elements) override
    {
        if (FFrozen)
            Elements = FCopy[std::size_t(Index)];
        else
            FMakeRow(Index, Elements);
    }

    // Takes every row, for a server that keeps the block once the grid's
    // call is over (a workbook left open in a running instance); a row that
    // cannot be made stays empty there.
    void Freeze() noexcept
    {
        if (FFrozen)
            return;
        FCopy.resize(std::size_t(FRowCount));
        try {
            for (int i = 0; i < FRowCount; ++i)
                FMakeRow(i, FCopy[std::size_t(i)]);
        } catch (...) {
        }
        FFrozen = true;
        FMakeRow = nullptr;
    }

private:
    int FRowCount;
    TMakeRow FMakeRow;
    bool FFrozen { false };
    std::vector<std::vector<Variant>> FCopy;
};

// The text of a value read from a sheet. False for an error value (a cell
// showing #N/A) or an object: the grid cell is left as it is.
bool ValueText(const Variant& Value, String& Text)
{
    const TVarType Type = Value.VarType() & varTypeMask;
    if (Type == varError || Type == varDispatch || Type == varUnknown)
        return false;
    Text = Value.IsEmpty() ? String() : VarToStr(Value);
    return true;
}

// Attaches to the server (or starts it), finds the workbook and sheet the
// block goes to, puts it there and saves the workbook; the server's objects
// are all given back when this returns.
void WriteBlockToServer(const String& FileName, const String& SheetName, bool CreateNewSheet, const Variant& Block,
    int Rows, int Cols, bool FooterLast)
{
    THourGlass Wait;
    TExcelSession Excel(true);
    Variant Book, Sheet;
    int FirstRow = 1;
    bool SaveAs = true;
    const Variant Books = DispGet(Excel.App, u"WorkBooks");
    if (SheetName.empty()) {
        if (DispGet(Books, u"Count").AsInteger() == 0 || CreateNewSheet) {
            Book = DispCall(Books, u"Add");
            Sheet = DispGet(DispGet(Book, u"Sheets"), u"Item", { 1 });
        } else {
            // Into the workbook open in the running instance, from the row
            // of its active cell.
            Book = DispGet(Excel.App, u"ActiveWorkBook");
            Sheet = DispGet(Book, u"ActiveSheet");
            FirstRow = DispPath(Excel.App, { u"ActiveCell", u"Row" }).AsInteger();
        }
    } else {
        // A file that cannot be opened is never replaced by a new workbook:
        // the error goes to the caller and the file stays as it is.
        if (FileExists(FileName)) {
            Book = DispCall(Books, u"Open", { FileName });
            SaveAs = false;
        } else {
            Book = DispCall(Books, u"Add");
        }
        Sheet = SheetNamed(Book, SheetName);
        if (Sheet.IsEmpty()) {
            Sheet = DispCall(DispGet(Book, u"WorkSheets"), u"Add");
            DispPut(Sheet, u"Name", SheetName);
        }
    }

    if (!Block.IsEmpty()) {
        if (FirstRow < 1 || FirstRow > MaxSheetRows - Rows + 1)
            throw ERirEvozError(u"The grid's " + IntToStr(Rows) + u" rows do not fit in the worksheet from row "
                + IntToStr(FirstRow));
        const String Address = u"A" + IntToStr(FirstRow) + u":" + ColumnLetters(Cols) + IntToStr(FirstRow + Rows - 1);
        DispPut(DispGet(Sheet, u"Range", { Address }), u"Value", Block);
        NameFooterLine(Sheet, FooterLast, FirstRow + Rows - 1, Cols);
    }
    // A failed save is the caller's to hear about.
    if (SaveAs)
        DispCall(Book, u"SaveAs", { FileName });
    else
        DispCall(Book, u"Save");
}

} // namespace

void TDedOzovedUrad::SaveToXLS(const String& FileName, bool CreateNewSheet)
{
    WriteXLSSheet(FileName, String(), CreateNewSheet);
}

void TDedOzovedUrad::SaveToXLSSheet(const String& FileName, const String& SheetName)
{
    WriteXLSSheet(FileName, SheetName, false);
}

void TDedOzovedUrad::LoadFromXLS(const String& FileName) { ReadXLSSheet(FileName, String()); }

void TDedOzovedUrad::LoadFromXLSSheet(const String& FileName, const String& SheetName)
{
    ReadXLSSheet(FileName, SheetName);
}

void TDedOzovedUrad::WriteXLSSheet(const String& FileName, const String& SheetName, bool CreateNewSheet)
{
    const int StartRow = GetSaveStartRow();
    const int StartCol = GetSaveStartCol();
    // The save range's rows, as every writer takes them: without the fixed
    // lines the last-row footer's row stays out (read back, it would come in
    // as a record and the footer's row would sum it), and a preview footer's
    // spare row holds nothing.
    // With the fixed lines the last-row footer's row goes as the block's
    // last row, and the sheet names it so, so that a read takes a sheet's
    // last row for the footer's only where the grid wrote it there: in a
    // sheet from elsewhere the last row is a record.
    const int Rows = GetSaveEndRow() - StartRow + 1;
    const bool FooterLast = FooterLineInFiles() && GetSaveEndRow() == GetRowCount() - 1 && Rows > 0;
    const int Cols = GetColCount() - StartCol;
    if (Cols > MaxSheetColumns || Rows > MaxSheetRows)
        throw ERirEvozError(u"The grid's " + IntToStr(std::max(Rows, 0)) + u" rows and " + IntToStr(std::max(Cols, 0))
            + u" columns do not fit in a worksheet");

    // The block's rows are made as the server reads them: into a new sheet
    // while the workbook is saved, into an open one when it is put.
    std::shared_ptr<TSaveRangeRows> BlockRows;
    Variant Block;
    if (Rows > 0 && Cols > 0) {
        // Read back into a grid with lines the sheet leaves out (rows out of
        // view, hidden columns, fixed lines not saved, the footer's row), a
        // sheet ending before the block's empty last line cut that line with
        // their texts in it, and under the last-row footer it took the last
        // data row for the footer's line: such a block keeps its end. A grid
        // the sheet holds whole loses no text with an empty line, and its
        // sheet stays as it was (a listing's empty columns stay out of it).
        const bool KeepEnd = StartRow > 0 || StartCol > 0 || GetRowsBelowData() > 0 || NumHiddenRows() > 0
            || NumHiddenColumns() > 0;
        // LastColumnUsed, FirstColumnUsed: whether a row made before holds
        // a text in the last or the first column. The server reads the rows
        // in order; were the last one read first, its marks would only be
        // more than needed. The block's start is kept whatever the grid
        // holds: read from the used range, a sheet starting later moves
        // every text.
        BlockRows = std::make_shared<TSaveRangeRows>(Rows,
            [=, this, LastColumnUsed = false, FirstColumnUsed = false](
                int Index, std::vector<Variant>& Elements) mutable {
                Elements.reserve(std::size_t(Cols));
                const int r = StartRow + Index;
                ExportNotification(esExportNextRow, r);
                bool RowUsed = false, LastUsed = false;
                for (int c = StartCol; c < StartCol + Cols; ++c) {
                    String Text = SheetText(SaveCell(DisplayToRealCol(ShownColOf(c)), ShownRowOf(r)));
                    LastUsed = !Text.empty();
                    RowUsed = RowUsed || LastUsed;
                    FirstColumnUsed = FirstColumnUsed || (c == StartCol && LastUsed);
                    Elements.emplace_back(std::move(Text));
                }
                LastColumnUsed = LastColumnUsed || LastUsed;
                if ((Index == 0 && !RowUsed) || (Index == Rows - 1 && !FirstColumnUsed)) {
                    Elements.front() = Variant(SheetEndMark);
                    FirstColumnUsed = true;
                }
                if (KeepEnd && Index == Rows - 1 && !LastUsed && (!RowUsed || !LastColumnUsed))
                    Elements.back() = Variant(SheetEndMark);
            });
        Block = VarArrayFromRows(1, Rows, 1, Cols, BlockRows);
        ExportNotification(esExportStart, StartRow);
    }
    // A server that still holds the block when the call is over (beyond
    // this function and the block's own variant) gets a copy of its rows:
    // the grid may change or go away.
    const auto Finish = [&] {
        if (!BlockRows)
            return;
        if (BlockRows.use_count() > 2)
            BlockRows->Freeze();
        ExportNotification(esExportDone, -1);
    };
    try {
        WriteBlockToServer(FileName, SheetName, CreateNewSheet, Block, Rows, Cols, FooterLast);
    } catch (...) {
        Finish();
        throw;
    }
    Finish();
}


void TDedOzovedUrad::ReadXLSSheet(const String& FileName, const String& SheetName)
{
    // A load replaces the records: an open edit ends first, into its
    // record as it stands.
    EndOpenEdit();
    {
        THourGlass Wait;
        TExcelSession Excel(false);
        Excel.OpenedBook = DispCall(DispGet(Excel.App, u"WorkBooks"), u"Open", { FileName });
        Variant Sheet;
        if (SheetName.empty()) {
            Sheet = DispGet(Excel.OpenedBook, u"ActiveSheet");
        } else {
            Sheet = SheetNamed(Excel.OpenedBook, SheetName);
            if (Sheet.IsEmpty())
                throw ERirEvozError(u"Excel worksheet " + SheetName + u" not found");
        }

        // The sheet comes in as its used range, from its first used cell
        // (the grid's own sheet keeps an empty first row or column in it).
        const Variant Used = DispGet(Sheet, u"UsedRange");
        TSheetArea Area;
        if (!ParseUsedAddress(DispGet(Used, u"Address").AsString(), Area)) {
            Area = {};
            Area.Row2 = std::max(1, DispPath(Used, { u"Rows", u"Count" }).AsInteger());
            Area.Col2 = std::max(1, DispPath(Used, { u"Columns", u"Count" }).AsInteger());
        }
        if (Area.Col2 < Area.Col1)
            std::swap(Area.Col1, Area.Col2);
        if (Area.Row2 < Area.Row1)
            std::swap(Area.Row1, Area.Row2);
        const int SheetCols = Area.Col2 - Area.Col1 + 1, SheetRows = Area.Row2 - Area.Row1 + 1;
        const bool Single = SheetCols == 1 && SheetRows == 1;

        // Values that cannot be read or turned into text mean the file is
        // not what it should be; what a load handler raises stays its own.
        // They are read before the grid changes: a range the server cannot
        // hand over leaves the grid as it was.
        const auto Incorrect = [] { return Exception(u"Incorrect Excel file"); };
        Variant Value, Block;
        try {
            if (Single)
                Value = DispGet(DispGet(DispGet(Sheet, u"Rows"), u"Cells", { Area.Row1, Area.Col1 }), u"Value");
            else
                Block = DispGet(DispGet(Sheet, u"Range",
                                    { ColumnLetters(Area.Col1) + IntToStr(Area.Row1) + u":"
                                        + ColumnLetters(Area.Col2) + IntToStr(Area.Row2) }),
                    u"Value");
        } catch (const Exception&) {
            throw Incorrect();
        }
        if (!Single && (!Block.IsArray() || Block.DimCount() != 2))
            throw Incorrect();
        // The grid's own sheet names its last-row footer's line.
        const bool FooterNamed = FooterLineInFiles() && FooterNamedRow(Sheet) == Area.Row2;

        BeginUpdate();
        struct TEndUpdate {
            TDedOzovedUrad& Grid;
            ~TEndUpdate() { Grid.EndUpdate(); }
        } EndBlock { *this };
        // The footer's row, or a preview footer's spare row, stays below
        // the rows read; the last-row footer's line of the grid's own sheet
        // (with the fixed lines, the sheet's last row where it names it so)
        // goes back to the footer's row. A sheet from elsewhere keeps its
        // last row among the records.
        const int Below = FooterNamed ? FooterSpareRows() : RowsBelowLoad();
        const TLoadLastRowFlags LastRow(*this, Below < GetRowsBelowData());

        const int OldFixedCols = GetFixedCols();
        const int OldFixedRows = GetFixedRows();
        const int ColOffset = GetSaveFixedCells() || GetSaveFixedCols() ? 0 : OldFixedCols;
        const int RowOffset = GetSaveFixedCells() || GetSaveFixedRows() ? 0 : OldFixedRows;
        SetColCount(SheetCols + ColOffset);
        CutLoadedRows(ShownRowOf(SheetRows + RowOffset), DataRowEnd());
        SetRowCount(SheetRows + RowOffset + Below);
        if (GetFixedCols() != OldFixedCols && OldFixedCols < GetColCount())
            SetFixedCols(OldFixedCols);
        if (GetFixedRows() != OldFixedRows && OldFixedRows < GetRowCount())
            SetFixedRows(OldFixedRows);

        // A sheet holds the columns in view, as the grid writes them (with
        // SaveHiddenCells too): its columns go back into those, and a
        // hidden column keeps its texts.
        const auto SheetColumn = [&](int j) { return DisplayToRealCol(ShownColOf(j + ColOffset)); };
        String Text;
        if (Single) {
            bool Usable;
            try {
                Usable = ValueText(Value, Text);
            } catch (const Exception&) {
                throw Incorrect();
            }
            if (Usable) {
                String Converted;
                const String* Broken = GridLineBreaks(Text, Converted);
                DoLoadCell(SheetColumn(0), ShownRowOf(RowOffset), Broken ? *Broken : Text);
            }
        } else {
            const int RowLow = Block.LowBound(1), ColLow = Block.LowBound(2);
            const int BlockRows = std::min(Block.HighBound(1) - RowLow + 1, SheetRows);
            const int BlockCols = std::min(Block.HighBound(2) - ColLow + 1, SheetCols);
            String Converted;
            for (int i = 0; i < BlockRows; ++i) {
                const int Row = i + RowOffset;
                for (int j = 0; j < BlockCols; ++j) {
                    Variant Element;
                    // Texts, most of a listing, go in without a copy of their own.
                    const String* Held = nullptr;
                    bool Usable;
                    try {
                        Element = Block.GetElement({ RowLow + i, ColLow + j });
                        Held = Element.StringValue();
                        Usable = Held || ValueText(Element, Text);
                    } catch (const Exception&) {
                        throw Incorrect();
                    }
                    if (!Usable)
                        continue;
                    const String& Read = Held ? *Held : Text;
                    const String* Broken = GridLineBreaks(Read, Converted);
                    DoLoadCell(SheetColumn(j), ShownRowOf(Row), Broken ? *Broken : Read);
                }
            }
        }
    }
    DoCellsChanged(TRect(0, 0, GetColCount(), GetRowCount()));
    CalcAllFooters();
}

std::unique_ptr<TStringList> TDedOzovedUrad::GetXLSSheets(const String& FileName)
{
    THourGlass Wait;
    TExcelSession Excel(false);
    const Variant Book = DispCall(DispGet(Excel.App, u"WorkBooks"), u"Open", { FileName });
    auto Names = std::make_unique<TStringList>();
    const Variant Sheets = DispGet(Book, u"WorkSheets");
    const int Count = DispGet(Sheets, u"Count").AsInteger();
    for (int i = 1; i <= Count; ++i)
        Names->Add(DispGet(DispGet(Sheets, u"Item", { i }), u"Name").AsString());
    DispPut(Book, u"Saved", Variant(true));
    return Names;
}

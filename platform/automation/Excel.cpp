// The "Excel.Application" automation server: application, workbooks,
// workbook, sheets, worksheet and range objects over the .xlsx cell store.
// The objects are thin: each holds the shared state it stands for, so a
// reference handed out stays usable until its workbook is closed.

#include <algorithm>

#include "platform/automation/Xlsx.h"
#include "platform/rtl/SysUtils.h"

namespace {

// Serves an Excel-like object model by automation over the .xlsx cell store. An application owns
// one TExcelState, which every object it hands out shares. Workbooks, sheets, names and ranges are
// small dispatch objects that hold shared pointers to the state, book and sheet they stand for. A
// call by name goes through TAutoDispatch into each class's DoInvoke, which switches on the DISPID
// its enum gives the matching Names() entry. Closing a book sets its Closed flag and drops it from
// Books, so objects that still hold it raise on their next call through RequireOpen; Active is the
// book that ActiveWorkBook, ActiveSheet and ActiveCell read.
struct TExcelState {
    std::vector<std::shared_ptr<TXlsxWorkbook>> Books;
    std::shared_ptr<TXlsxWorkbook> Active;
};
using PState = std::shared_ptr<TExcelState>;
using PBook = std::shared_ptr<TXlsxWorkbook>;
using PSheet = std::shared_ptr<TXlsxSheet>;

// Called first by each member of an object tied to one book, so a reference kept after Close
// raises instead of reading a book that is no longer in the list.
void RequireOpen(const TXlsxWorkbook& book)
{
    if (book.Closed)
        throw EOleError(u"The workbook has been closed");
}

// Common base so every Excel object reports "Excel" as the source of the exceptions it raises.
class TExcelObject : public TAutoDispatch {
protected:
    String SourceName() const override { return u"Excel"; }
};

// ---- range

class TExcelRange : public TExcelObject {
public:
    // rvRows and rvColumns only change what Count returns; every other member treats the area as
    // cells.
    enum TView { rvCells, rvRows, rvColumns };

    // The state is kept so that Activate and the ranges made from this one can update the
    // application's active book.
    TExcelRange(PState state, PBook book, PSheet sheet, TRangeRef area, TView view = rvCells)
        : FState(std::move(state)), FBook(std::move(book)), FSheet(std::move(sheet)), FArea(area), FView(view) { }

protected:
    // Each enumerator must keep the same position as its name in Names(), because a name's DISPID
    // is its position plus one: Value is 1 and Item is 11.
    enum { idValue = 1, idValue2, idAddress, idRows, idColumns, idCount, idCells, idRow, idColumn, idActivate, idItem };
    std::span<const StringView> Names() const override
    {
        static const StringView names[] = { u"Value", u"Value2", u"Address", u"Rows", u"Columns", u"Count", u"Cells",
            u"Row", u"Column", u"Activate", u"Item" };
        return names;
    }
    // With Value as the default member, a caller can read or write a range without naming a
    // member.
    DISPID DefaultMember() const override { return idValue; }

    Variant DoInvoke(DISPID id, WORD flags, std::span<const Variant> args, const Variant* value) override
    {
        // Every member checks the book first, even reads such as Row or Column that do not touch
        // the cells.
        RequireOpen(*FBook);
        switch (id) {
        // Value and Value2 behave the same here; a non-null value means a property put.
        case idValue:
        case idValue2:
            if (value) {
                PutValue(*value);
                return {};
            }
            return GetValue();
        case idAddress: {
            // Address(RowAbsolute, ColumnAbsolute): a missing or Empty argument counts as true, so
            // the default is fully absolute, and Address(False, True) on row 3 puts a $ before the
            // column letters but leaves the 3 bare.
            const bool rowAbs = args.size() < 1 || args[0].IsEmpty() || args[0].AsBoolean();
            const bool colAbs = args.size() < 2 || args[1].IsEmpty() || args[1].AsBoolean();
            String first = (colAbs ? u"$" : u"") + ColumnLetters(FArea.Col1) + (rowAbs ? u"$" : u"") + IntToStr(FArea.Row1);
            // A single cell gives one address; a larger area gives its first and last cells joined
            // by a colon.
            if (FArea.RowCount() == 1 && FArea.ColCount() == 1)
                return Variant(first);
            return Variant(first + u":" + (colAbs ? u"$" : u"") + ColumnLetters(FArea.Col2) + (rowAbs ? u"$" : u"")
                + IntToStr(FArea.Row2));
        }
        // Rows and Columns return the same area under another view, so only their Count differs
        // from this range's.
        case idRows: return MakeDispatch<TExcelRange>(FState, FBook, FSheet, FArea, rvRows);
        case idColumns: return MakeDispatch<TExcelRange>(FState, FBook, FSheet, FArea, rvColumns);
        case idCount:
            if (FView == rvRows)
                return Variant(FArea.RowCount());
            if (FView == rvColumns)
                return Variant(FArea.ColCount());
            // The cells view counts every cell, as a double so that the product of rows and
            // columns is not bounded by int.
            return Variant(double(FArea.RowCount()) * FArea.ColCount());
        case idCells:
        case idItem: {
            // Cells or Item with no arguments returns the same area in the cells view, which also
            // turns a Rows or Columns view back into cells.
            if (args.empty())
                return MakeDispatch<TExcelRange>(FState, FBook, FSheet, FArea);
            RequireArgs(args, 2);
            // Indices are relative to the area's top-left cell and may reach past the area: for an
            // area starting at row 3, column 2, Cells(2, 1) is row 4, column 2. Only the sheet's
            // limits are checked.
            const int r = FArea.Row1 + args[0].AsInteger() - 1;
            const int c = FArea.Col1 + args[1].AsInteger() - 1;
            if (r < 1 || r > XlsxMaxRows || c < 1 || c > XlsxMaxCols)
                throw EOleError(u"Cells: row " + args[0].AsString() + u", column " + args[1].AsString()
                    + u" lies outside the worksheet");
            return MakeDispatch<TExcelRange>(FState, FBook, FSheet, TRangeRef { r, c, r, c });
        }
        case idRow: return Variant(FArea.Row1);
        case idColumn: return Variant(FArea.Col1);
        case idActivate: {
            // Activate moves the sheet's active cell to the area's top-left cell, makes this sheet
            // the book's active sheet and makes the book the application's active one.
            FSheet->ActiveCell = { FArea.Row1, FArea.Col1 };
            auto& sheets = FBook->Sheets;
            FBook->ActiveSheet = int(std::find(sheets.begin(), sheets.end(), FSheet) - sheets.begin());
            FState->Active = FBook;
            return Variant(true);
        }
        }
        (void)flags;
        return {};
    }

private:
    // Counted in 64 bits so that the cell count of a whole-sheet area cannot overflow.
    std::uint64_t CellCount() const { return std::uint64_t(FArea.RowCount()) * std::uint64_t(FArea.ColCount()); }

    // Refuses an area above the read limit's cell count before anything is allocated for it.
    void RequireSize() const
    {
        if (CellCount() > XlsxReadLimits().MaxCells)
            throw EOleError(u"The range " + RangeAddress(FArea, false) + u" is too large");
    }

    Variant GetValue() const
    {
        // The sheet is settled before its cells are read, for a single cell and a block alike.
        FBook->Settle(*FSheet);
        // One cell returns its own value rather than an array, and skips the size checks.
        if (FArea.RowCount() == 1 && FArea.ColCount() == 1)
            return FSheet->Value(FArea.Row1, FArea.Col1, FBook->Date1904);
        RequireSize();
        // Besides the cell limit, the array itself must fit the byte limit, counted as one Variant
        // per cell.
        if (CellCount() > XlsxReadLimits().MaxArrayBytes / sizeof(Variant))
            throw EOleError(u"The range " + RangeAddress(FArea, false) + u" of the sheet \"" + FSheet->Name
                + u"\" spans " + IntToStr(Int64(CellCount())) + u" cells, more than can be read as one array");
        // The array is 1-based in both dimensions, rows first, in the area's shape.
        Variant block = VarArrayCreate({ 1, FArea.RowCount(), 1, FArea.ColCount() }, varVariant);
        // Only stored rows and cells are visited, starting at the first row not below Row1; cells
        // that are not stored or are empty keep the array's initial element.
        for (auto it = FSheet->Rows.lower_bound(FArea.Row1); it != FSheet->Rows.end() && it->first <= FArea.Row2; ++it)
            for (const TXlsxCell& c : it->second.Cells)
                if (c.Col >= FArea.Col1 && c.Col <= FArea.Col2 && c.Kind != TXlsxCell::ckEmpty)
                    block.PutElement({ it->first - FArea.Row1 + 1, c.Col - FArea.Col1 + 1 },
                        it->second.ValueOf(c, FBook->Date1904));
        return block;
    }

    void PutValue(const Variant& value)
    {
        // A row source with two dimensions goes to PutRowBlock whole, with the area's full size;
        // every other value is first copied into rows.
        if (VarArrayRowSource(value) && value.DimCount() == 2) {
            FBook->PutRowBlock(*FSheet, FArea.Row1, FArea.Col1, FArea.RowCount(), FArea.ColCount(), value);
            return;
        }
        std::vector<std::vector<Variant>> rows;
        if (value.IsArray()) {
            const int dims = value.DimCount();
            // A one-dimensional array fills only the first row and is cut to the area's width:
            // five elements put into a three-column area write three cells of the top row.
            if (dims == 1) {
                const int lo = value.LowBound(1);
                const int n = std::min(value.HighBound(1) - lo + 1, FArea.ColCount());
                rows.emplace_back();
                for (int j = 0; j < n; ++j)
                    rows.back().push_back(value.GetElement({ lo + j }));
            } else if (dims == 2) {
                // Two dimensions are clipped on both sides: a 3 by 3 array put into a 2 by 4 area
                // writes 2 rows of 3 cells, and the cells outside the array are not in rows at
                // all.
                const int lo1 = value.LowBound(1), lo2 = value.LowBound(2);
                const int n = std::min(value.HighBound(1) - lo1 + 1, FArea.RowCount());
                const int m = std::min(value.HighBound(2) - lo2 + 1, FArea.ColCount());
                // The max with 0 keeps a negative count from becoming a huge size when converted
                // to size_t.
                rows.resize(std::size_t(std::max(n, 0)));
                for (int i = 0; i < n; ++i) {
                    rows[std::size_t(i)].reserve(std::size_t(std::max(m, 0)));
                    for (int j = 0; j < m; ++j)
                        rows[std::size_t(i)].push_back(value.GetElement({ lo1 + i, lo2 + j }));
                }
            } else {
                throw EOleError(u"A range takes a value or a one- or two-dimensional array");
            }
        } else {
            // One value fills the whole range.
            RequireSize();
            // The size check comes before this copy because the value is repeated into every cell
            // of the area, which can be the whole sheet.
            rows.assign(std::size_t(FArea.RowCount()), std::vector<Variant>(std::size_t(FArea.ColCount()), value));
        }
        // Every path except the row source ends here, writing at the area's top-left cell.
        FBook->WriteBlock(*FSheet, FArea.Row1, FArea.Col1, rows);
    }

    PState FState;
    PBook FBook;
    PSheet FSheet;
    // Row and column numbers are 1-based; the area is fixed for the object's life.
    TRangeRef FArea;
    TView FView;
};

// ---- names of a sheet

class TExcelName : public TExcelObject {
public:
    // Only the name's text is kept, not a pointer to its definition, so each call looks the name
    // up again and a deleted name is noticed.
    TExcelName(PBook book, PSheet sheet, String name) : FBook(std::move(book)), FSheet(std::move(sheet)), FName(std::move(name)) { }

protected:
    enum { idName = 1, idRefersTo, idDelete };
    std::span<const StringView> Names() const override
    {
        static const StringView names[] = { u"Name", u"RefersTo", u"Delete" };
        return names;
    }

    Variant DoInvoke(DISPID id, WORD, std::span<const Variant>, const Variant* value) override
    {
        RequireOpen(*FBook);
        // Once the name has been deleted, through this object or any other, every member of this
        // object raises.
        TXlsxSheetName* defined = FBook->FindSheetName(*FSheet, FName);
        if (!defined)
            throw EOleError(u"The sheet \"" + FSheet->Name + u"\" has no name \"" + FName + u"\" any more");
        switch (id) {
        case idName: return Variant(defined->Name);
        case idRefersTo:
            // Setting RefersTo redefines the name through the book, using the value as text.
            if (value) {
                FBook->DefineSheetName(FSheet, FName, value->AsString());
                return {};
            }
            // The stored reference has no leading equals sign; a read adds one.
            return Variant(u"=" + defined->RefersTo);
        // After Delete, the next call on this object raises because the lookup fails.
        case idDelete: FBook->DeleteSheetName(*FSheet, FName); return {};
        }
        return {};
    }

private:
    PBook FBook;
    PSheet FSheet;
    String FName;
};

// The names defined for one sheet.
class TExcelNames : public TExcelObject {
public:
    TExcelNames(PBook book, PSheet sheet) : FBook(std::move(book)), FSheet(std::move(sheet)) { }

protected:
    enum { idCount = 1, idItem, idAdd };
    std::span<const StringView> Names() const override
    {
        static const StringView names[] = { u"Count", u"Item", u"Add" };
        return names;
    }
    DISPID DefaultMember() const override { return idItem; }

    Variant DoInvoke(DISPID id, WORD, std::span<const Variant> args, const Variant*) override
    {
        RequireOpen(*FBook);
        // This sheet's names are gathered anew on each call in the book's order, so indices follow
        // the book's list and shift after a Delete.
        std::vector<const TXlsxSheetName*> own;
        for (const TXlsxSheetName& n : FBook->SheetNames)
            if (n.Sheet == FSheet)
                own.push_back(&n);
        switch (id) {
        case idCount: return Variant(int(own.size()));
        case idItem: {
            RequireArgs(args, 1);
            // A string picks a name through the book's lookup; any other value is a 1-based index
            // into this sheet's names.
            if (VarIsStr(args[0])) {
                const TXlsxSheetName* found = FBook->FindSheetName(*FSheet, args[0].AsString());
                if (!found)
                    throw EOleError(u"The sheet \"" + FSheet->Name + u"\" has no name \"" + args[0].AsString() + u"\"");
                return MakeDispatch<TExcelName>(FBook, FSheet, found->Name);
            }
            const int index = args[0].AsInteger();
            if (index < 1 || index > int(own.size()))
                throw EOleError(u"Name index " + IntToStr(index) + u" is out of range");
            return MakeDispatch<TExcelName>(FBook, FSheet, own[std::size_t(index - 1)]->Name);
        }
        case idAdd: {
            // Add(Name, RefersTo) defines the name for this sheet and returns an object for it
            // under the name as given.
            RequireArgs(args, 2);
            const String name = args[0].AsString();
            FBook->DefineSheetName(FSheet, name, args[1].AsString());
            return MakeDispatch<TExcelName>(FBook, FSheet, name);
        }
        }
        return {};
    }

private:
    PBook FBook;
    PSheet FSheet;
};

// ---- worksheet

int IndexOf(const TXlsxWorkbook& book, const PSheet& sheet)
{
    // The 0-based position of the sheet in the book's list; a sheet that is not in the list gives
    // the list's size.
    return int(std::find(book.Sheets.begin(), book.Sheets.end(), sheet) - book.Sheets.begin());
}

class TExcelWorksheet : public TExcelObject {
public:
    TExcelWorksheet(PState state, PBook book, PSheet sheet)
        : FState(std::move(state)), FBook(std::move(book)), FSheet(std::move(sheet)) { }

protected:
    enum { idName = 1, idRange, idUsedRange, idRows, idColumns, idCells, idActivate, idIndex, idNames };
    std::span<const StringView> Names() const override
    {
        static const StringView names[] = { u"Name", u"Range", u"UsedRange", u"Rows", u"Columns", u"Cells",
            u"Activate", u"Index", u"Names" };
        return names;
    }

    Variant DoInvoke(DISPID id, WORD, std::span<const Variant> args, const Variant* value) override
    {
        RequireOpen(*FBook);
        // The whole sheet, the area behind Rows, Columns and Cells.
        const TRangeRef whole { 1, 1, XlsxMaxRows, XlsxMaxCols };
        switch (id) {
        case idName:
            if (value) {
                const String name = value->AsString();
                // The name is checked against the book before anything changes, and the book is
                // marked unsaved only when the name really differs.
                FBook->CheckSheetName(name, FSheet.get());
                if (name != FSheet->Name)
                    FBook->Saved = false;
                FSheet->Name = name;
                return {};
            }
            return Variant(FSheet->Name);
        case idRange: {
            RequireArgs(args, 1);
            TRangeRef area;
            // Range takes one address or two corners: Range("A1", "C3") is parsed as "A1:C3".
            const String text = args.size() >= 2 ? args[0].AsString() + u":" + args[1].AsString() : args[0].AsString();
            if (!ParseRangeRef(text, area))
                throw EOleError(u"Range: \"" + text + u"\" is no cell address");
            // A chart sheet is refused only after the text has parsed, so a bad address is
            // reported first.
            RequireCells();
            return MakeDispatch<TExcelRange>(FState, FBook, FSheet, area);
        }
        case idUsedRange: {
            RequireCells();
            FBook->Settle(*FSheet);
            TRangeRef used = FSheet->UsedRange();
            // A Row1 of 0 means no cell is used, and such a sheet reports A1 alone.
            if (used.Row1 == 0)
                used = { 1, 1, 1, 1 };
            return MakeDispatch<TExcelRange>(FState, FBook, FSheet, used);
        }
        case idRows: RequireCells(); return MakeDispatch<TExcelRange>(FState, FBook, FSheet, whole, TExcelRange::rvRows);
        case idColumns: RequireCells(); return MakeDispatch<TExcelRange>(FState, FBook, FSheet, whole, TExcelRange::rvColumns);
        case idCells: {
            RequireCells();
            Variant all = MakeDispatch<TExcelRange>(FState, FBook, FSheet, whole);
            if (args.empty())
                return all;
            RequireArgs(args, 2);
            // Cells with indices goes back through the automation layer to the whole-sheet range,
            // so that range's bounds check and message apply here too.
            return DispGet(all, u"Cells", { args[0], args[1] });
        }
        case idActivate:
            // A sheet's Activate leaves the active cell where it was; only a range's Activate
            // moves it.
            FBook->ActiveSheet = IndexOf(*FBook, FSheet);
            FState->Active = FBook;
            return {};
        // Index is 1-based and counts chart sheets too.
        case idIndex: return Variant(IndexOf(*FBook, FSheet) + 1);
        case idNames: return MakeDispatch<TExcelNames>(FBook, FSheet);
        }
        return {};
    }

private:
    void RequireCells() const
    {
        if (FSheet->ChartSheet)
            throw EOleError(u"The chart sheet \"" + FSheet->Name + u"\" has no cells");
    }

    PState FState;
    PBook FBook;
    PSheet FSheet;
};

// ---- sheets collection

class TExcelSheets : public TExcelObject {
public:
    // worksheetsOnly leaves chart sheets out, so Worksheets(2) and Sheets(2) may be different
    // sheets.
    TExcelSheets(PState state, PBook book, bool worksheetsOnly)
        : FState(std::move(state)), FBook(std::move(book)), FWorksheetsOnly(worksheetsOnly) { }

protected:
    enum { idCount = 1, idItem, idAdd };
    std::span<const StringView> Names() const override
    {
        static const StringView names[] = { u"Count", u"Item", u"Add" };
        return names;
    }
    DISPID DefaultMember() const override { return idItem; }

    Variant DoInvoke(DISPID id, WORD, std::span<const Variant> args, const Variant*) override
    {
        RequireOpen(*FBook);
        // The list is rebuilt on each call, so Count and indices take in sheets added since the
        // object was made.
        const auto list = Listed();
        switch (id) {
        case idCount: return Variant(int(list.size()));
        case idItem: {
            RequireArgs(args, 1);
            if (VarIsStr(args[0])) {
                // Names are matched ignoring case, and the first match wins.
                for (const PSheet& s : list)
                    if (AnsiSameText(s->Name, args[0].AsString()))
                        return MakeDispatch<TExcelWorksheet>(FState, FBook, s);
                throw EOleError(u"No sheet is named \"" + args[0].AsString() + u"\"");
            }
            const int index = args[0].AsInteger();
            if (index < 1 || index > int(list.size()))
                throw EOleError(u"Sheet index " + IntToStr(index) + u" is out of range (1 to "
                    + IntToStr(int(list.size())) + u")");
            return MakeDispatch<TExcelWorksheet>(FState, FBook, list[std::size_t(index - 1)]);
        }
        case idAdd: {
            auto sheet = std::make_shared<TXlsxSheet>();
            sheet->Name = FBook->NextSheetName();
            // Add inserts before the active sheet and makes the new sheet active: with three
            // sheets and index 1 active, the new sheet goes to index 1 and the old active sheet
            // moves to 2. The clamp keeps the insert position inside the list.
            const int at = std::clamp(FBook->ActiveSheet, 0, int(FBook->Sheets.size()));
            FBook->Sheets.insert(FBook->Sheets.begin() + at, sheet);
            FBook->ActiveSheet = at;
            FBook->Saved = false;
            return MakeDispatch<TExcelWorksheet>(FState, FBook, sheet);
        }
        }
        return {};
    }

private:
    std::vector<PSheet> Listed() const
    {
        std::vector<PSheet> out;
        for (const auto& s : FBook->Sheets)
            if (!FWorksheetsOnly || !s->ChartSheet)
                out.push_back(s);
        return out;
    }

    PState FState;
    PBook FBook;
    bool FWorksheetsOnly;
};

// ---- workbook

void CloseBook(TExcelState& state, const PBook& book)
{
    // Closed is set so any object still holding the book raises. If the closed book was active,
    // the last book left in the list becomes active, or none.
    book->Closed = true;
    std::erase(state.Books, book);
    if (state.Active == book)
        state.Active = state.Books.empty() ? nullptr : state.Books.back();
}

class TExcelWorkbook : public TExcelObject {
public:
    TExcelWorkbook(PState state, PBook book) : FState(std::move(state)), FBook(std::move(book)) { }

protected:
    enum { idSheets = 1, idWorkSheets, idActiveSheet, idSave, idSaveAs, idClose, idSaved, idFullName, idActivate };
    std::span<const StringView> Names() const override
    {
        static const StringView names[] = { u"Sheets", u"WorkSheets", u"ActiveSheet", u"Save", u"SaveAs", u"Close",
            u"Saved", u"FullName", u"Activate" };
        return names;
    }

    Variant DoInvoke(DISPID id, WORD, std::span<const Variant> args, const Variant* value) override
    {
        RequireOpen(*FBook);
        switch (id) {
        case idSheets: return MakeDispatch<TExcelSheets>(FState, FBook, false);
        case idWorkSheets: return MakeDispatch<TExcelSheets>(FState, FBook, true);
        case idActiveSheet:
            return MakeDispatch<TExcelWorksheet>(FState, FBook, FBook->Sheets[std::size_t(FBook->ActiveSheet)]);
        // Save writes to the book's current file name.
        case idSave: FBook->SaveAs(FBook->FileName); return {};
        case idSaveAs:
            RequireArgs(args, 1);
            FBook->SaveAs(args[0].AsString());
            return {};
        case idClose: {
            // Close(SaveChanges, FileName) saves only when SaveChanges is true and the book is
            // unsaved, to FileName if one is given; otherwise changes are dropped, and the book is
            // closed either way.
            const bool save = !args.empty() && !args[0].IsEmpty() && args[0].AsBoolean();
            if (save && !FBook->Saved)
                FBook->SaveAs(args.size() >= 2 && !args[1].IsEmpty() ? args[1].AsString() : FBook->FileName);
            CloseBook(*FState, FBook);
            return {};
        }
        case idSaved:
            if (value) {
                // Setting Saved to true makes a later Close(True) skip the save.
                FBook->Saved = value->AsBoolean();
                return {};
            }
            return Variant(FBook->Saved);
        case idFullName: return Variant(FBook->FileName);
        case idActivate: FState->Active = FBook; return {};
        }
        return {};
    }

private:
    PState FState;
    PBook FBook;
};

// ---- workbooks collection

class TExcelWorkbooks : public TExcelObject {
public:
    explicit TExcelWorkbooks(PState state) : FState(std::move(state)) { }

protected:
    enum { idCount = 1, idItem, idAdd, idOpen, idClose };
    std::span<const StringView> Names() const override
    {
        static const StringView names[] = { u"Count", u"Item", u"Add", u"Open", u"Close" };
        return names;
    }
    DISPID DefaultMember() const override { return idItem; }

    Variant DoInvoke(DISPID id, WORD, std::span<const Variant> args, const Variant*) override
    {
        // This collection is not tied to one book, so it checks nothing first.
        switch (id) {
        case idCount: return Variant(int(FState->Books.size()));
        case idItem: {
            RequireArgs(args, 1);
            const int index = args[0].AsInteger();
            if (index < 1 || index > int(FState->Books.size()))
                throw EOleError(u"Workbook index " + IntToStr(index) + u" is out of range");
            return MakeDispatch<TExcelWorkbook>(FState, FState->Books[std::size_t(index - 1)]);
        }
        // Add and Open both go through Adopt, so the new book becomes the active one.
        case idAdd: return Adopt(TXlsxWorkbook::CreateNew());
        case idOpen:
            RequireArgs(args, 1);
            return Adopt(TXlsxWorkbook::Open(args[0].AsString()));
        case idClose:
            // Each CloseBook removes the last entry, so the loop ends with an empty list and no
            // active book.
            while (!FState->Books.empty())
                CloseBook(*FState, FState->Books.back());
            return {};
        }
        return {};
    }

private:
    Variant Adopt(PBook book)
    {
        // The book is appended and made active before its object is returned.
        FState->Books.push_back(book);
        FState->Active = book;
        return MakeDispatch<TExcelWorkbook>(FState, book);
    }

    PState FState;
};

// ---- application

class TExcelApplication : public TExcelObject {
public:
    // Each application has its own state, so two applications never see each other's books.
    TExcelApplication() : FState(std::make_shared<TExcelState>()) { }

protected:
    enum { idWorkBooks = 1, idActiveWorkBook, idActiveSheet, idActiveCell, idQuit };
    std::span<const StringView> Names() const override
    {
        static const StringView names[] = { u"WorkBooks", u"ActiveWorkBook", u"ActiveSheet", u"ActiveCell", u"Quit" };
        return names;
    }

    Variant DoInvoke(DISPID id, WORD, std::span<const Variant>, const Variant*) override
    {
        switch (id) {
        case idWorkBooks: return MakeDispatch<TExcelWorkbooks>(FState);
        case idActiveWorkBook:
            // ActiveWorkBook is Empty when no book is open, while ActiveSheet and ActiveCell
            // raise.
            return FState->Active ? MakeDispatch<TExcelWorkbook>(FState, FState->Active) : Variant();
        case idActiveSheet:
        case idActiveCell: {
            if (!FState->Active)
                throw EOleError(u"No workbook is open");
            const PBook& book = FState->Active;
            const PSheet& sheet = book->Sheets[std::size_t(book->ActiveSheet)];
            if (id == idActiveSheet)
                return MakeDispatch<TExcelWorksheet>(FState, book, sheet);
            // ActiveCell is the single cell stored as the sheet's active cell, which a range's
            // Activate sets.
            const TCellRef cell = sheet->ActiveCell;
            return MakeDispatch<TExcelRange>(FState, book, sheet, TRangeRef { cell.Row, cell.Col, cell.Row, cell.Col });
        }
        case idQuit:
            // Unsaved work is dropped: there is no one to ask.
            while (!FState->Books.empty())
                CloseBook(*FState, FState->Books.back());
            return {};
        }
        return {};
    }

private:
    PState FState;
};

} // namespace

// Each call makes a new application with an empty book list.
TComPtr<IDispatch> ExcelApplicationFactory() { return TComPtr<IDispatch>(new TExcelApplication()); }

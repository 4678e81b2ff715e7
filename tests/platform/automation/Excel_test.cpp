// The dispatch core and the Excel-shaped object model, driven the way the
// grid drives them: by name, through Variants.

#include <gtest/gtest.h>

#include "platform/automation/ComObj.h"
#include "platform/automation/Xlsx.h"
#include "tests/platform/automation/XlsxTestKit.h"
#include "tests/support/Fixtures.h"

using namespace xlsxtest;

namespace {

// One ProgID is used to create the server, to register and look up the running object, and to
// unregister and re-register the class.
const String ProgID = u"Excel.Application";

Variant NewApp() { return CreateOleObject(ProgID); }

// Add on the WorkBooks collection returns the new workbook.
Variant AddBook(const Variant& app) { return DispCall(DispGet(app, u"WorkBooks"), u"Add"); }

// The default member, called with an empty name, indexes Sheets from 1, so index 1 is the first
// sheet.
Variant FirstSheet(const Variant& book) { return DispGet(DispGet(book, u"Sheets"), u"", { 1 }); }

// The address comes back in absolute form, such as "$B$2:$D$4", which is what the tests compare
// against.
String UsedAddress(const Variant& sheet) { return DispGet(DispGet(sheet, u"UsedRange"), u"Address").AsString(); }

void PutRange(const Variant& sheet, const String& address, const Variant& value)
{
    DispPut(DispGet(sheet, u"Range", { address }), u"Value", value);
}

Variant GetRange(const Variant& sheet, const String& address)
{
    return DispGet(DispGet(sheet, u"Range", { address }), u"Value");
}

// Returns the EOleException's message, or "(no exception)" when f completes, so an EXPECT_EQ on
// the message fails visibly; exceptions of other types pass through.
template<class F>
String OleMessage(F&& f)
{
    try {
        f();
    } catch (const EOleException& e) {
        return e.Message;
    }
    return u"(no exception)";
}

} // namespace

TEST(ExcelAddress, ColumnLettersBothWays)
{
    // Letters count in bijective base 26: 27 is AA, 702 = 26·26 + 26 is ZZ, 703 is AAA, and 16384
    // (XFD) is the last column accepted.
    const std::pair<int, const char16_t*> table[] = { { 1, u"A" }, { 26, u"Z" }, { 27, u"AA" }, { 52, u"AZ" },
        { 53, u"BA" }, { 702, u"ZZ" }, { 703, u"AAA" }, { 16384, u"XFD" } };
    for (const auto& [n, letters] : table) {
        SCOPED_TRACE(n);
        EXPECT_EQ(ColumnLetters(n), letters);
        EXPECT_EQ(ColumnNumber(letters), n);
        EXPECT_EQ(ColumnNumber(StrLower(letters)), n);
    }
    // Just past the last column, a number of 0 and an empty letter string mark the refusal.
    EXPECT_EQ(ColumnNumber(u"XFE"), 0);
    EXPECT_EQ(ColumnLetters(16385), u"");

    TRangeRef r;
    ASSERT_TRUE(ParseRangeRef(u"$B$2:$D$4", r));
    // The fields hold row before column: XFD1048576 below gives {1048576, 16384, …}, so this is
    // top row, left column, bottom row, right column.
    EXPECT_EQ(r, (TRangeRef { 2, 2, 4, 4 }));
    EXPECT_EQ(RangeAddress(r), u"$B$2:$D$4");
    ASSERT_TRUE(ParseRangeRef(u"$C$5", r));
    EXPECT_EQ(RangeAddress(r), u"$C$5");
    ASSERT_TRUE(ParseRangeRef(u"XFD1048576", r));
    EXPECT_EQ(r, (TRangeRef { 1048576, 16384, 1048576, 16384 }));
    // The bad cases are a column past XFD, a row past 1048576, row 0, digits before letters, no
    // row, a trailing colon and a doubled dollar sign.
    for (const char16_t* bad : { u"XFE1", u"A1048577", u"A0", u"1A", u"A", u"A1:", u"$$A1" }) {
        SCOPED_TRACE(StringToUtf8(bad));
        EXPECT_FALSE(ParseRangeRef(bad, r));
    }
}

TEST(ExcelTypedInput, NumbersOnlyWhenTheyReadBackAsWritten)
{
    struct Case {
        const char16_t* Text;
        bool Number;
    };
    // A text becomes a number only if it reads back unchanged: "0800" would read back as 800,
    // "+61" as 61, ".5" as 0.5 and "5." as 5, and seventeen digits exceed what a double holds
    // exactly, so each stays text.
    const Case cases[] = { { u"2000", true }, { u"-33.8688", true }, { u"0.5", true }, { u"0800", false },
        { u"+61", false }, { u"1e5", false }, { u" 12", false }, { u"12 ", false }, { u"1,234", false },
        { u"12345678901234567", false }, { u"NaN", false }, { u"INF", false }, { u"2024-01-31", false },
        { u"31/01/2024", false }, { u"TRUE", false }, { u"=1+1", false }, { u".5", false }, { u"5.", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.Text));
        const Variant v = TypedInput(c.Text);
        EXPECT_EQ(!VarIsStr(v), c.Number);
        // Whichever type is chosen, the text must convert back unchanged.
        EXPECT_EQ(VarToStr(v), c.Text);
    }
    // An empty input gives an Empty Variant rather than an empty text.
    EXPECT_TRUE(TypedInput(u"").IsEmpty());

    // A leading apostrophe marks a text and is none of it; alone it leaves
    // an empty text, which is no Empty.
    const std::pair<const char16_t*, const char16_t*> quoted[]
        = { { u"'2000", u"2000" }, { u"'0800", u"0800" }, { u"''s", u"'s" }, { u"'", u"" } };
    for (const auto& [text, typed] : quoted) {
        SCOPED_TRACE(StringToUtf8(text));
        const Variant v = TypedInput(text);
        EXPECT_TRUE(VarIsStr(v));
        EXPECT_EQ(VarToStr(v), typed);
    }
}

TEST(ExcelDispatch, ServerTableAndRunningObjects)
{
    // Nothing runs until someone registers it.
    try {
        GetActiveOleObject(ProgID);
        FAIL() << "no running instance expected";
    } catch (const EOleSysError& e) {
        // MK_E_UNAVAILABLE is the code for no registered instance, as opposed to an unknown class.
        EXPECT_EQ(e.ErrorCode, MK_E_UNAVAILABLE);
    }
    Variant app = NewApp();
    EXPECT_EQ(DispGet(DispGet(app, u"workbooks"), u"COUNT").AsInteger(), 0);

    RegisterActiveObject(ProgID, VarToDispatch(app));
    // The ProgID lookup ignores case, as member names do.
    Variant running = GetActiveOleObject(u"excel.APPLICATION");
    EXPECT_EQ(VarToDispatch(running), VarToDispatch(app));
    RevokeActiveObject(ProgID);
    EXPECT_THROW(GetActiveOleObject(ProgID), EOleSysError);

    // The class is unregistered and then registered again with its factory, which the later tests
    // in this process need for NewApp to work.
    UnregisterOleClass(ProgID);
    try {
        CreateOleObject(ProgID);
        ADD_FAILURE() << "the server should be gone";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.ErrorCode, CO_E_CLASSSTRING);
    }
    RegisterOleClass(ProgID, ExcelApplicationFactory);
    EXPECT_NO_THROW(NewApp());

    // Unknown members are the automation layer's error, not the member's.
    try {
        DispGet(app, u"NoSuchMember");
        ADD_FAILURE();
    } catch (const EOleException&) {
        ADD_FAILURE() << "an unknown name is no member failure";
    } catch (const EOleSysError& e) {
        EXPECT_EQ(e.ErrorCode, DISP_E_UNKNOWNNAME);
    }
}

namespace {

// A server whose members fail the way library code does.
class TFailingServer : public TAutoDispatch {
protected:
    // The test expects Memory to give E_OUTOFMEMORY, and DoInvoke throws bad_alloc for id 1, so
    // ids follow this list's order counting from 1.
    std::span<const StringView> Names() const override
    {
        static const StringView names[] = { u"Memory", u"Range" };
        return names;
    }
    Variant DoInvoke(DISPID id, WORD, std::span<const Variant>, const Variant*) override
    {
        if (id == 1)
            throw std::bad_alloc();
        // at(3) on an empty vector throws std::out_of_range, a library exception with no COM code
        // of its own.
        return Variant(std::vector<int>().at(3));
    }
    // The name given here is what the caller sees as the exception's Source.
    String SourceName() const override { return u"Failing"; }
};

} // namespace

TEST(ExcelDispatch, ForeignExceptionsArriveAsMemberFailures)
{
    const Variant server = TAutoDispatch::AsVariant(new TFailingServer);
    struct TCase {
        const char16_t* Member;
        HRESULT Code;
    };
    // bad_alloc arrives as E_OUTOFMEMORY, and any other foreign exception as DISP_E_EXCEPTION;
    // both carry the server's Source and a non-empty message.
    for (const TCase c : { TCase { u"Memory", E_OUTOFMEMORY }, TCase { u"Range", DISP_E_EXCEPTION } }) {
        SCOPED_TRACE(StringToUtf8(c.Member));
        try {
            DispCall(server, c.Member);
            ADD_FAILURE() << "no failure";
        } catch (const EOleException& e) {
            EXPECT_EQ(e.ErrorCode, c.Code);
            EXPECT_EQ(e.Source, u"Failing");
            EXPECT_FALSE(e.Message.empty());
        }
    }
}

TEST(ExcelModel, NewWorkbookSheetsAndUsedRange)
{
    Variant app = NewApp();
    Variant book = AddBook(app);
    Variant sheets = DispGet(book, u"Sheets");
    ASSERT_EQ(DispGet(sheets, u"Count").AsInteger(), 1);
    Variant sheet = DispGet(sheets, u"", { 1 });
    EXPECT_EQ(DispGet(sheet, u"Name").AsString(), u"Sheet1");
    EXPECT_EQ(DispPath(app, { u"ActiveCell", u"Row" }).AsInteger(), 1);
    // An empty sheet still reports $A$1 as its used range.
    EXPECT_EQ(UsedAddress(sheet), u"$A$1");

    PutRange(sheet, u"C5", Variant(u"x"));
    EXPECT_EQ(UsedAddress(sheet), u"$C$5");
    PutRange(sheet, u"B2:D4", Block({ { u"1", u"2", u"3" }, { u"4", u"", u"6" }, { u"7", u"8", u"9" } }));
    // The block B2:D4 together with C5 spans $B$2:$D$5; the block's empty string leaves C3 empty,
    // as checked below.
    EXPECT_EQ(UsedAddress(sheet), u"$B$2:$D$5");
    // Putting an empty text clears the cell, so the used range shrinks back to the block.
    PutRange(sheet, u"C5", Variant(u""));
    EXPECT_EQ(UsedAddress(sheet), u"$B$2:$D$4");
    Variant used = DispGet(sheet, u"UsedRange");
    EXPECT_EQ(DispPath(used, { u"Rows", u"Count" }).AsInteger(), 3);
    EXPECT_EQ(DispPath(used, { u"Columns", u"Count" }).AsInteger(), 3);
    Variant block = DispGet(used, u"Value");
    ASSERT_EQ(VarArrayDimCount(block), 2);
    EXPECT_EQ(VarArrayLowBound(block, 1), 1);
    EXPECT_EQ(VarArrayHighBound(block, 2), 3);
    // The element at row 1, column 3 is the "3" written as text, now typed as the number 3.
    EXPECT_EQ(block.GetElement({ 1, 3 }).AsDouble(), 3);
    EXPECT_TRUE(block.GetElement({ 2, 2 }).IsEmpty());
    // Cells of a range count from its first cell; the sheet's Rows.Cells from A1.
    EXPECT_EQ(DispGet(DispGet(used, u"Cells", { 3, 1 }), u"Value").AsDouble(), 7);
    EXPECT_EQ(DispGet(DispCall(DispGet(sheet, u"Rows"), u"Cells", { 3, 4 }), u"Value").AsDouble(), 6);
    EXPECT_EQ(DispGet(DispGet(sheet, u"Rows"), u"Count").AsInteger(), 1048576);

    // Names are case-insensitive; collections count from 1.
    EXPECT_EQ(DispGet(DispGet(book, u"WORKSHEETS"), u"count").AsInteger(), 1);
    // The message gives the valid range, here 1 to 1 for a single sheet.
    EXPECT_EQ(OleMessage([&] { DispGet(sheets, u"", { 0 }); }), u"Sheet index 0 is out of range (1 to 1)");
    EXPECT_THROW(DispGet(DispGet(book, u"worksheets"), u"Item", { 2 }), EOleException);
}

TEST(ExcelModel, AddedSheetsGoBeforeTheActiveOneAndNamesAreChecked)
{
    Variant app = NewApp();
    Variant book = AddBook(app);
    Variant sheets = DispGet(book, u"WorkSheets");
    // Add names the sheet by the next number, inserts it before the active sheet and makes it
    // active, so Sheet1 moves to index 2.
    Variant added = DispCall(sheets, u"Add");
    EXPECT_EQ(DispGet(added, u"Name").AsString(), u"Sheet2");
    EXPECT_EQ(DispGet(DispGet(sheets, u"Item", { 1 }), u"Name").AsString(), u"Sheet2");
    EXPECT_EQ(DispPath(book, { u"ActiveSheet", u"Name" }).AsString(), u"Sheet2");
    EXPECT_EQ(DispGet(DispGet(sheets, u"Item", { 2 }), u"Name").AsString(), u"Sheet1");

    // Refused names: empty, holding one of : / [ ] or leading and trailing quotes, another sheet's
    // name in any case, the reserved "History", and a 34-character name.
    for (const char16_t* bad : { u"", u"a:b", u"a/b", u"[x]", u"'quoted'", u"sheet1", u"History",
             u"0123456789012345678901234567890123" }) {
        SCOPED_TRACE(StringToUtf8(bad));
        EXPECT_THROW(DispPut(added, u"Name", Variant(String(bad))), EOleException);
    }
    // Each failed rename left the old name in place.
    EXPECT_EQ(DispGet(added, u"Name").AsString(), u"Sheet2");
    DispPut(added, u"Name", Variant(u"Listings"));
    // Sheets can be found by name in any case, and the renamed sheet keeps index 1.
    EXPECT_EQ(DispGet(DispGet(sheets, u"", { u"LISTINGS" }), u"Index").AsInteger(), 1);
}

TEST(ExcelModel, ValueKindsAndLimits)
{
    Variant app = NewApp();
    Variant sheet = FirstSheet(AddBook(app));
    PutRange(sheet, u"A1", Variant(true));
    PutRange(sheet, u"A2", Variant::FromDate(45000.5));
    PutRange(sheet, u"A3", CellErrorVariant(u"#N/A"));
    PutRange(sheet, u"A4", Variant(u"0800"));
    EXPECT_EQ(VarType(GetRange(sheet, u"A1")), varBoolean);
    EXPECT_EQ(VarType(GetRange(sheet, u"A2")), varDate);
    EXPECT_EQ(GetRange(sheet, u"A2").AsDouble(), 45000.5);
    EXPECT_EQ(VarType(GetRange(sheet, u"A3")), varError);
    // The #N/A cell reads back as varError with the code this test fixes.
    EXPECT_EQ(GetRange(sheet, u"A3").ErrorCode(), std::int32_t(0x800A07FAu));
    // A string Variant put directly stays text; typing applies to Block's texts, not here.
    EXPECT_EQ(GetRange(sheet, u"A4").AsString(), u"0800");

    // One over a limit raises, and nothing of the block is written.
    const String longest(XlsxMaxCellText, u'x');
    PutRange(sheet, u"B1", Variant(longest));
    EXPECT_EQ(GetRange(sheet, u"B1").AsString().size(), longest.size());
    try {
        // C1 is valid and C2 is one character over; the whole block is refused, so C1 stays empty,
        // and the message gives the cell by address and by 1-based row and column.
        PutRange(sheet, u"C1:C2", Block({ { u"kept out" }, { longest + u"y" } }));
        ADD_FAILURE() << "no exception";
    } catch (const EOleException& e) {
        EXPECT_EQ(e.Message, u"A cell holds at most 32767 characters; the text for cell C2 (row 2, column 3) has 32768");
    }
    EXPECT_TRUE(GetRange(sheet, u"C1").IsEmpty());
    EXPECT_THROW(DispGet(sheet, u"Range", { u"A1048577" }), EOleException);
    EXPECT_THROW(DispGet(sheet, u"Range", { u"XFE1" }), EOleException);
    EXPECT_NO_THROW(PutRange(sheet, u"XFD1048576", Variant(u"corner")));
    // Writing the last cell of the sheet makes the used range span the whole sheet from A1.
    EXPECT_EQ(UsedAddress(sheet), u"$A$1:$XFD$1048576");

    auto book = TXlsxWorkbook::CreateNew();
    // Starting at the last row, a two-row block would pass the row limit, and starting at the last
    // column, a two-column block would pass the column limit; each is refused as a whole.
    EXPECT_THROW(book->WriteBlock(*book->Sheets[0], 1048576, 1, { { Variant(1) }, { Variant(2) } }), EXlsxError);
    EXPECT_THROW(book->WriteBlock(*book->Sheets[0], 1, 16384, { { Variant(1), Variant(2) } }), EXlsxError);
}

// Put into a cell, a leading apostrophe marks the rest as text: "'12"
// stays the text "12", and a lone apostrophe leaves a cell holding an empty
// text, which counts in the used range as any value does. The cells stay so
// through a save, as a block streamed into a new workbook, as a block put
// into one, and patched into an opened one, and their limit is that of the
// text without its mark.
TEST(ExcelModel, ALeadingApostropheMarksAText)
{
    testsupport::TempDir dir;
    // Rows are supplied on demand by their 0-based index from Values.
    struct TRows : TVarArrayRows {
        std::vector<std::vector<Variant>> Values;
        void GetRow(int Index, std::vector<Variant>& Elements) override { Elements = Values[std::size_t(Index)]; }
    };
    // These texts read back as "12", "'s", Empty and an empty text.
    const std::vector<std::vector<String>> texts = { { u"'12", u"''s" }, { u"", u"'" } };
    const auto check = [](const Variant& sheet, const String& first, const String& last) {
        EXPECT_EQ(GetRange(sheet, first + u"1").AsString(), u"12");
        EXPECT_EQ(GetRange(sheet, last + u"1").AsString(), u"'s");
        EXPECT_TRUE(GetRange(sheet, first + u"2").IsEmpty());
        const Variant mark = GetRange(sheet, last + u"2");
        EXPECT_TRUE(VarIsStr(mark) && mark.AsString().empty());
        // "12" stays a string, because the mark overrides the number typing.
        EXPECT_TRUE(VarIsStr(GetRange(sheet, first + u"1")));
    };
    const auto reopened = [](const Variant& reader, const String& file) {
        return DispGet(DispCall(DispGet(reader, u"WorkBooks"), u"Open", { file }), u"ActiveSheet");
    };
    Variant app = NewApp();
    // A second server reads each saved file from disk, not from the writer's open workbook.
    Variant reader = NewApp();
    for (const bool streamed : { false, true }) {
        SCOPED_TRACE(streamed ? "streamed into a new workbook" : "put into a new workbook");
        const String file = S8(dir / (streamed ? "streamed.xlsx" : "put.xlsx"));
        Variant book = AddBook(app);
        if (streamed) {
            auto rows = std::make_shared<TRows>();
            for (const auto& row : texts)
                rows->Values.push_back({ Variant(row[0]), Variant(row[1]) });
            // Bounds of 1 to 2 in each dimension make a 2 by 2 block over the rows.
            PutRange(FirstSheet(book), u"A1:B2", VarArrayFromRows(1, 2, 1, 2, rows));
        } else {
            // The put case is checked before the save as well; the streamed block is read only
            // when the workbook is saved.
            PutRange(FirstSheet(book), u"A1:B2", Block(texts));
            EXPECT_EQ(UsedAddress(FirstSheet(book)), u"$A$1:$B$2");
            check(FirstSheet(book), u"A", u"B");
        }
        DispCall(book, u"SaveAs", { file });
        const Variant sheet = reopened(reader, file);
        EXPECT_EQ(UsedAddress(sheet), u"$A$1:$B$2");
        check(sheet, u"A", u"B");
    }
    const String file = S8(dir / "put.xlsx");
    // The put file is opened again in the writer and patched with the same texts in C1:D2 and a
    // marked text at the length limit in E1.
    const Variant opened = reopened(app, file);
    PutRange(opened, u"C1:D2", Block(texts));
    PutRange(opened, u"E1", Variant(u"'" + String(XlsxMaxCellText, u'x')));
    // Save writes back to the file the workbook was opened from.
    DispCall(DispGet(app, u"ActiveWorkBook"), u"Save");
    const Variant sheet = reopened(reader, file);
    EXPECT_EQ(UsedAddress(sheet), u"$A$1:$E$2");
    check(sheet, u"C", u"D");
    // The text is one character longer than the limit only by its mark, which does not count.
    EXPECT_EQ(GetRange(sheet, u"E1").AsString().size(), std::size_t(XlsxMaxCellText));
    DispCall(reader, u"Quit");
    DispCall(app, u"Quit");
}

TEST(ExcelModel, RunningInstanceWritesAtItsActiveCellRow)
{
    testsupport::TempDir dir;
    // The grid attaches to a running server and writes from the active cell's row.
    Variant app = NewApp();
    Variant book = AddBook(app);
    // Activating C5 sets the active cell's row to 5, where the grid then writes.
    DispCall(DispCall(FirstSheet(book), u"Range", { u"C5" }), u"Activate");
    RegisterActiveObject(ProgID, VarToDispatch(app));

    Variant running = GetActiveOleObject(ProgID);
    const int row = DispPath(running, { u"ActiveCell", u"Row" }).AsInteger();
    EXPECT_EQ(row, 5);
    Variant active = DispPath(running, { u"ActiveWorkBook", u"ActiveSheet" });
    // The block goes to A5:B6; its "1" and "2" become numbers, as the varDouble check on B6 shows.
    PutRange(active, u"A" + IntToStr(row) + u":B" + IntToStr(row + 1), Block({ { u"a", u"1" }, { u"b", u"2" } }));
    Variant activeBook = DispGet(running, u"ActiveWorkBook");
    EXPECT_FALSE(DispGet(activeBook, u"Saved").AsBoolean());
    const String file = S8(dir / "running.xlsx");
    DispCall(activeBook, u"SaveAs", { file });
    // SaveAs clears the workbook's unsaved flag.
    EXPECT_TRUE(DispGet(activeBook, u"Saved").AsBoolean());
    RevokeActiveObject(ProgID);

    // The workbook stays open in the running server.
    EXPECT_EQ(DispPath(app, { u"WorkBooks", u"Count" }).AsInteger(), 1);
    Variant reader = NewApp();
    Variant opened = DispCall(DispGet(reader, u"WorkBooks"), u"Open", { file });
    Variant sheet = DispGet(opened, u"ActiveSheet");
    EXPECT_EQ(UsedAddress(sheet), u"$A$5:$B$6");
    EXPECT_EQ(VarType(GetRange(sheet, u"B6")), varDouble);
    EXPECT_EQ(GetRange(sheet, u"A6").AsString(), u"b");
    // The saved file keeps C5 as the active cell, so the reader's active row is 5.
    EXPECT_EQ(DispPath(reader, { u"ActiveCell", u"Row" }).AsInteger(), 5);
    DispCall(opened, u"Close", { false });
    DispCall(reader, u"Quit");
    // Once the reader has quit, a sheet taken from it raises on use.
    EXPECT_THROW(DispGet(sheet, u"Name"), EOleException);
}

TEST(ExcelModel, SaveWithoutAFileAndQuitDropsUnsavedWork)
{
    testsupport::TempDir dir;
    Variant app = NewApp();
    Variant book = AddBook(app);
    PutRange(FirstSheet(book), u"A1", Variant(u"x"));
    // A workbook never saved has no file, so Save raises, and so does Close asked to save.
    EXPECT_THROW(DispCall(book, u"Save"), EOleException);
    EXPECT_THROW(DispCall(book, u"Close", { true }), EOleException);
    // Quit discards the unsaved workbook, leaves no workbooks open and writes nothing to the
    // folder.
    DispCall(app, u"Quit");
    EXPECT_EQ(DispPath(app, { u"WorkBooks", u"Count" }).AsInteger(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

// A block over rows made as they are read goes into an empty sheet of a new
// workbook unread and is read row by row, once, while the workbook is saved;
// its values are typed and checked as any block's are. Into a sheet that
// holds cells it is written when it is put.
TEST(ExcelModel, BlockOverRowsIsReadWhileTheWorkbookIsSaved)
{
    struct TRows : TVarArrayRows {
        std::vector<std::vector<Variant>> Values;
        std::vector<int> Asked;
        // Each request is logged, so the test can check which rows were read and when.
        void GetRow(int Index, std::vector<Variant>& Elements) override
        {
            Asked.push_back(Index);
            Elements = Values[std::size_t(Index)];
        }
    };
    testsupport::TempDir dir;
    const String file = S8(dir / "rows.xlsx");
    auto rows = std::make_shared<TRows>();
    rows->Values = { { Variant(u"name"), Variant(u"2000"), Variant(u"0800") },
        { Variant(u""), Variant(u"two\nlines"), Variant(u"-33.8688") }, { Variant(u"last"), Variant(), Variant(u"x") } };
    Variant app = NewApp();
    Variant book = AddBook(app);
    Variant sheet = FirstSheet(book);
    PutRange(sheet, u"B2:D4", VarArrayFromRows(1, 3, 1, 3, rows));
    // Put into an empty sheet of a new workbook, the block is held unread until the save.
    EXPECT_TRUE(rows->Asked.empty()) << "read when the workbook is saved";
    DispCall(book, u"SaveAs", { file });
    // The save reads rows 0, 1 and 2 once each, in order.
    EXPECT_EQ(rows->Asked, (std::vector<int> { 0, 1, 2 }));

    Variant reader = NewApp();
    Variant opened = DispGet(DispCall(DispGet(reader, u"WorkBooks"), u"Open", { file }), u"ActiveSheet");
    EXPECT_EQ(UsedAddress(opened), u"$B$2:$D$4");
    EXPECT_EQ(GetRange(opened, u"B2").AsString(), u"name");
    // "2000" was typed as a number, while "0800" stays text; the empty text and the Empty Variant
    // both leave their cells empty.
    EXPECT_EQ(VarType(GetRange(opened, u"C2")), varDouble);
    EXPECT_EQ(GetRange(opened, u"D2").AsString(), u"0800");
    EXPECT_TRUE(GetRange(opened, u"B3").IsEmpty());
    EXPECT_EQ(GetRange(opened, u"C3").AsString(), u"two\nlines");
    EXPECT_EQ(GetRange(opened, u"D3").AsDouble(), -33.8688);
    EXPECT_TRUE(GetRange(opened, u"C4").IsEmpty());
    DispCall(reader, u"Quit");

    // Read through the server, the block is stored in the sheet, once.
    EXPECT_EQ(GetRange(sheet, u"D4").AsString(), u"x");
    // Reading a value through the server stores the block in the sheet, asking each row once more
    // for 3 + 3 = 6 requests; later saves ask for none.
    EXPECT_EQ(rows->Asked.size(), 6u);
    PutRange(sheet, u"A1", Variant(u"more"));
    DispCall(book, u"SaveAs", { file });
    EXPECT_EQ(rows->Asked.size(), 6u);

    // A sheet that holds cells takes the block when it is put.
    rows->Asked.clear();
    Variant second = DispCall(DispGet(book, u"WorkSheets"), u"Add");
    PutRange(second, u"A1", Variant(u"first"));
    // The second sheet already holds A1, so the block is read as soon as it is put.
    PutRange(second, u"A2:C4", VarArrayFromRows(1, 3, 1, 3, rows));
    EXPECT_EQ(rows->Asked, (std::vector<int> { 0, 1, 2 }));
    // The block starts at A2, so row index 2's first value lands in A4.
    EXPECT_EQ(GetRange(second, u"A4").AsString(), u"last");

    // A value no cell can hold fails the save and leaves the file as it was.
    const auto before = std::filesystem::last_write_time(dir / "rows.xlsx");
    // Row index 1, column index 1 becomes cell B2 of the A1:C3 block, with 32768 characters.
    rows->Values[1][1] = Variant(String(XlsxMaxCellText + 1, u'y'));
    Variant third = FirstSheet(AddBook(app));
    PutRange(third, u"A1:C3", VarArrayFromRows(1, 3, 1, 3, rows));
    EXPECT_EQ(OleMessage([&] { DispCall(DispGet(app, u"ActiveWorkBook"), u"SaveAs", { file }); }),
        u"A cell holds at most 32767 characters; the text for cell B2 (row 2, column 2) has 32768. The file \""
            + file + u"\" was left as it was.");
    EXPECT_EQ(std::filesystem::last_write_time(dir / "rows.xlsx"), before);
    // Only rows.xlsx remains in the folder, so the failed save left no other file behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
    DispCall(app, u"Quit");
}

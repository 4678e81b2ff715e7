/*
 * Keeps a workbook's cells in memory and writes them out as worksheet XML. It converts between A1
 * addresses and row and column numbers, and turns typed input and error texts into Variants. Each
 * row holds its cells in column order, and all of the row's texts are packed into one byte string
 * that the cells point into by position and size. A block of values is checked in full before any
 * cell changes; a block put into an untouched sheet of a new workbook is kept as the array itself
 * until Settle spreads it into rows. Saving writes a replacement file, commits it, and only then
 * resets the sheets' change flags in AfterSave.
 */
#include "platform/automation/Xlsx.h"

#include <algorithm>
#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <unistd.h>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"

// One set of read limits, made on first use and shared by every caller in the process.
TXlsxLimits& XlsxReadLimits()
{
    static TXlsxLimits limits;
    return limits;
}

// ---- addresses

String ColumnLetters(int col)
{
    // Letters in bijective base 26: col 28 gives d = 27 % 26 = 1 ('B') and col = 27 / 26 = 1, then
    // d = 0 ('A'), so the result is "AB". A column outside 1..XlsxMaxCols gives an empty string.
    if (col < 1 || col > XlsxMaxCols)
        return {};
    String s;
    while (col > 0) {
        const int d = (col - 1) % 26;
        s.insert(s.begin(), char16_t(u'A' + d));
        col = (col - 1) / 26;
    }
    return s;
}

int ColumnNumber(StringView letters)
{
    // Takes one to three letters in either case: "ab" gives 1*26 + 2 = 28. Any bad input, or a
    // result past XlsxMaxCols, gives 0, so 0 means no column.
    if (letters.empty() || letters.size() > 3)
        return 0;
    int n = 0;
    for (char16_t ch : letters) {
        ch = AsciiUpper(ch);
        if (ch < u'A' || ch > u'Z')
            return 0;
        n = n * 26 + (ch - u'A' + 1);
    }
    return n <= XlsxMaxCols ? n : 0;
}

bool ParseCellRef(StringView text, TCellRef& ref)
{
    // An optional "$" may stand before the letters and before the digits: "$B$12" gives row 12,
    // column 2. At most seven digits are read, which keeps row below int's overflow before the
    // range check. A sign, a space or no digits at all fails.
    std::size_t i = 0;
    if (i < text.size() && text[i] == u'$')
        ++i;
    const std::size_t letters = i;
    while (i < text.size() && ((text[i] >= u'A' && text[i] <= u'Z') || (text[i] >= u'a' && text[i] <= u'z')))
        ++i;
    const int col = ColumnNumber(text.substr(letters, i - letters));
    if (i < text.size() && text[i] == u'$')
        ++i;
    if (i >= text.size() || text.size() - i > 7)
        return false;
    int row = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < u'0' || text[i] > u'9')
            return false;
        row = row * 10 + (text[i] - u'0');
    }
    if (col == 0 || row < 1 || row > XlsxMaxRows)
        return false;
    ref = { row, col };
    return true;
}

bool ParseRangeRef(StringView text, TRangeRef& ref)
{
    // Only the first colon splits the text, so a second colon makes the right part fail. A single
    // cell is a one-cell range, and the corners are put in order: "B5:A2" gives rows 2..5 and
    // columns 1..2.
    const auto colon = text.find(u':');
    TCellRef a, b;
    if (colon == StringView::npos) {
        if (!ParseCellRef(text, a))
            return false;
        b = a;
    } else if (!ParseCellRef(text.substr(0, colon), a) || !ParseCellRef(text.substr(colon + 1), b)) {
        return false;
    }
    ref = { std::min(a.Row, b.Row), std::min(a.Col, b.Col), std::max(a.Row, b.Row), std::max(a.Col, b.Col) };
    return true;
}

// With absolute, "$" goes before both parts: (12, 2) gives "$B$12". A column out of range gives no
// letters.
String CellAddress(int row, int col, bool absolute)
{
    const String rowText = IntToStr(row);
    return absolute ? u"$" + ColumnLetters(col) + u"$" + rowText : ColumnLetters(col) + rowText;
}

// A one-cell range is written as that cell alone, "B5" rather than "B5:B5".
String RangeAddress(const TRangeRef& r, bool absolute)
{
    String first = CellAddress(r.Row1, r.Col1, absolute);
    if (r.Row1 == r.Row2 && r.Col1 == r.Col2)
        return first;
    return first + u":" + CellAddress(r.Row2, r.Col2, absolute);
}

// ---- typed input and error values

namespace {

// Only texts that the variant-to-text rules give back unchanged become
// numbers, so a cell read back shows exactly what was written: "0800",
// "+61", "1e5" and long ids stay texts.
bool TypedNumber(const String& text, double& value)
{
    if (text.empty())
        return false;
    const char16_t first = text[0];
    // The text must begin with a minus sign or a digit, parse as a finite number, and print back
    // through VarToStr as exactly the same text. Any text that prints back differently stays a
    // text.
    return (first == u'-' || (first >= u'0' && first <= u'9')) && TryStrToFloat(text, value) && std::isfinite(value)
        && VarToStr(Variant(value)) == text;
}

// A leading apostrophe marks what follows as a text and is no part of it,
// as typing it does: "'0800" is the text "0800", "'" alone a cell holding
// an empty text (it counts in the used range), "''s" the text "'s".
bool QuotedText(const String& text) { return !text.empty() && text[0] == u'\''; }

} // namespace

// The apostrophe test comes before the empty test so that "'" gives an empty text rather than
// Empty. Otherwise an empty string gives Empty, and the rest becomes a number when TypedNumber
// accepts it and stays a text when it does not.
Variant TypedInput(const String& text)
{
    if (QuotedText(text))
        return Variant(text.substr(1));
    if (text.empty())
        return Variant();
    double value = 0;
    return TypedNumber(text, value) ? Variant(value) : Variant(text);
}

namespace {

// The text a cell shows for an error, paired with the code its error Variant carries.
struct TErrorName {
    const char16_t* Text;
    std::int32_t Code;
};

constexpr TErrorName ErrorNames[] = { { u"#NULL!", 2000 }, { u"#DIV/0!", 2007 }, { u"#VALUE!", 2015 },
    { u"#REF!", 2023 }, { u"#NAME?", 2029 }, { u"#NUM!", 2036 }, { u"#N/A", 2042 }, { u"#GETTING_DATA", 2043 } };

constexpr std::int32_t ServerErrorBase = std::int32_t(0x800A0000u);

} // namespace

// Only an exact match of the text is accepted; any other text falls back to the code paired with
// "#N/A". The code is ORed onto ServerErrorBase.
Variant CellErrorVariant(StringView errorText)
{
    for (const auto& e : ErrorNames)
        if (errorText == e.Text)
            return Variant::FromError(ServerErrorBase | e.Code);
    return Variant::FromError(ServerErrorBase | 2042);
}

String CellErrorText(const Variant& v)
{
    // Only the low 16 bits are compared, so the base in the upper bits plays no part. A code that
    // is not in the table reads as "#N/A".
    const std::int32_t code = v.ErrorCode() & 0xFFFF;
    for (const auto& e : ErrorNames)
        if (code == e.Code)
            return e.Text;
    return u"#N/A";
}

// ---- the cell store

namespace {

// Gives the first cell whose column is not below col, or end when every column is smaller. Cells
// must be sorted by column.
auto LowerCol(std::vector<TXlsxCell>& cells, int col)
{
    // Blocks are written left to right, so the end is the likely place.
    if (cells.empty() || cells.back().Col < col)
        return cells.end();
    return std::lower_bound(cells.begin(), cells.end(), col, [](const TXlsxCell& c, int v) { return c.Col < v; });
}

// Below this many unused bytes a row is not worth compacting.
constexpr std::size_t kCompactSlack = 4096;

} // namespace

// If the cell already holds a text or error and the new text fits its slot, the text is
// overwritten in place and the spare bytes count as unused: old size 10 and new size 4 add 6.
// Otherwise the whole old slot and its NUL become unused, and the text is appended. Compaction
// runs only when the unused bytes exceed both 4096 and half the store: 5,000 unused out of 8,000
// compacts, while 5,000 out of 12,000 does not.
void TXlsxRow::SetText(TXlsxCell& c, std::string_view utf8)
{
    const bool had = c.Kind == TXlsxCell::ckText || c.Kind == TXlsxCell::ckError;
    if (had && utf8.size() <= c.Text.Size) {
        FUnused += c.Text.Size - utf8.size();
        std::copy(utf8.begin(), utf8.end(), FTexts.begin() + c.Text.At);
        FTexts[c.Text.At + utf8.size()] = '\0';
        c.Text.Size = std::uint32_t(utf8.size());
        return;
    }
    if (had)
        FUnused += c.Text.Size + 1;
    // Compacting comes first: the cell's kind may not yet say it holds a text.
    if (FUnused > kCompactSlack && FUnused > FTexts.size() / 2)
        Compact();
    // MakeRoom may compact again or throw, so the slot is set only after room is known.
    MakeRoom(utf8.size() + 1);
    c.Text.At = std::uint32_t(FTexts.size());
    c.Text.Size = std::uint32_t(utf8.size());
    FTexts.append(utf8);
    FTexts.push_back('\0');
}

// The UTF-16 text is turned into WTF-8 directly in the store. Room is reserved for the worst case
// of three bytes per unit, and the size is taken after the append. The old slot is never reused in
// place.
void TXlsxRow::SetText(TXlsxCell& c, StringView text)
{
    const bool had = c.Kind == TXlsxCell::ckText || c.Kind == TXlsxCell::ckError;
    if (had)
        FUnused += c.Text.Size + 1;
    // Compacting comes first: the cell's kind may not yet say it holds a text.
    if (FUnused > kCompactSlack && FUnused > FTexts.size() / 2)
        Compact();
    MakeRoom(text.size() * 3 + 1);
    c.Text.At = std::uint32_t(FTexts.size());
    AppendStringWtf8(FTexts, text);
    c.Text.Size = std::uint32_t(FTexts.size() - c.Text.At);
    FTexts.push_back('\0');
}

// Called before each append so that every At and Size still fits in 32 bits. When the store would
// pass 0xFFFFFFFF bytes, dropping unused bytes is tried first, and only then does the row refuse.
void TXlsxRow::MakeRoom(std::size_t bytes)
{
    // Positions are 32-bit: a row's store stays below 4 GiB.
    constexpr std::size_t limit = 0xFFFFFFFFu;
    if (FTexts.size() + bytes <= limit)
        return;
    Compact();
    if (FTexts.size() + bytes > limit)
        throw EXlsxError(u"The texts of one row cannot exceed 4 GiB");
}

// Cells and store are emptied together, since cells point into the store by position.
void TXlsxRow::Clear()
{
    Cells.clear();
    FTexts.clear();
    FUnused = 0;
}

// Only a cell whose kind still says text or error gives its slot and NUL back as unused. The slot
// is reset, and the kind is left for the caller to set.
void TXlsxRow::DropText(TXlsxCell& c)
{
    if (c.Kind == TXlsxCell::ckText || c.Kind == TXlsxCell::ckError)
        FUnused += c.Text.Size + 1;
    c.Text = { 0, 0 };
}

// Copies each live text with its NUL, in cell order, into a new string and repoints At; cells of
// other kinds are skipped. Afterwards nothing counts as unused.
void TXlsxRow::Compact()
{
    std::string kept;
    kept.reserve(FTexts.size() - FUnused);
    for (TXlsxCell& c : Cells) {
        if (c.Kind != TXlsxCell::ckText && c.Kind != TXlsxCell::ckError)
            continue;
        const std::uint32_t at = std::uint32_t(kept.size());
        kept.append(FTexts, c.Text.At, std::size_t(c.Text.Size) + 1);
        c.Text.At = at;
    }
    FTexts = std::move(kept);
    FUnused = 0;
}

// Booleans are stored as 0 or 1 in Number. Dates add 1462 to the stored serial when date1904
// holds. Error cells keep their text and are turned back into error Variants by CellErrorVariant.
Variant TXlsxRow::ValueOf(const TXlsxCell& c, bool date1904) const
{
    switch (c.Kind) {
    case TXlsxCell::ckNumber: return Variant(c.Number);
    case TXlsxCell::ckText: return Variant(Wtf8ToString(Text(c)));
    case TXlsxCell::ckBoolean: return Variant(c.Number != 0);
    case TXlsxCell::ckError: return CellErrorVariant(Utf8ToString(Text(c)));
    case TXlsxCell::ckDate: return Variant::FromDate(TDateTime(date1904 ? c.Number + 1462 : c.Number));
    case TXlsxCell::ckEmpty: break;
    }
    return Variant();
}

// Gives the cell at col, or inserts an empty one at its sorted place so Cells stays ordered by
// column.
TXlsxCell& TXlsxRow::At(int col)
{
    auto it = LowerCol(Cells, col);
    if (it != Cells.end() && it->Col == col)
        return *it;
    it = Cells.insert(it, TXlsxCell {});
    it->Col = col;
    return *it;
}

const TXlsxCell* TXlsxRow::Find(int col) const
{
    // A plain binary search, because LowerCol's end shortcut takes a non-const vector; gives
    // nullptr when the column has no cell.
    auto it = std::lower_bound(Cells.begin(), Cells.end(), col, [](const TXlsxCell& c, int v) { return c.Col < v; });
    return it != Cells.end() && it->Col == col ? &*it : nullptr;
}

const TXlsxCell* TXlsxSheet::Find(int row, int col) const
{
    // Gives nullptr when either the row or the cell is absent.
    auto r = Rows.find(row);
    return r == Rows.end() ? nullptr : r->second.Find(col);
}

Variant TXlsxSheet::Value(int row, int col, bool date1904) const
{
    // An absent row or cell reads as Empty, the same as an empty cell.
    auto r = Rows.find(row);
    if (r == Rows.end())
        return Variant();
    const TXlsxCell* c = r->second.Find(col);
    return c ? r->second.ValueOf(*c, date1904) : Variant();
}

TRangeRef TXlsxSheet::UsedRange() const
{
    // The box covers only cells that hold a value, and a Row1 of 0 marks that none has been seen
    // yet. With no such cell, the box is returned as it was built.
    TRangeRef box;
    for (const auto& [row, cells] : Rows)
        for (const TXlsxCell& c : cells.Cells) {
            if (c.Kind == TXlsxCell::ckEmpty)
                continue;
            if (box.Row1 == 0) {
                box = { row, c.Col, row, c.Col };
                continue;
            }
            box.Row1 = std::min(box.Row1, row);
            box.Row2 = std::max(box.Row2, row);
            box.Col1 = std::min(box.Col1, c.Col);
            box.Col2 = std::max(box.Col2, c.Col);
        }
    return box;
}

std::uint64_t TXlsxSheet::CellCount() const
{
    // Counts stored cells, empty ones included.
    std::uint64_t n = 0;
    for (const auto& [row, cells] : Rows)
        n += cells.Cells.size();
    return n;
}

// ---- workbooks

std::shared_ptr<TXlsxWorkbook> TXlsxWorkbook::CreateNew()
{
    // A new workbook starts with the single sheet "Sheet1".
    auto book = std::make_shared<TXlsxWorkbook>();
    auto sheet = std::make_shared<TXlsxSheet>();
    sheet->Name = u"Sheet1";
    book->Sheets.push_back(std::move(sheet));
    return book;
}

void TXlsxWorkbook::CheckSheetName(const String& name, const TXlsxSheet* self) const
{
    // Names compare case-insensitively, and self is the sheet being renamed, so its own name is no
    // clash while "sheet1" clashes with another sheet's "Sheet1".
    if (name.empty() || name.size() > 31)
        throw EXlsxError(u"A sheet name must have 1 to 31 characters: \"" + name + u"\"");
    if (name.find_first_of(u":\\/?*[]") != String::npos || name.front() == u'\'' || name.back() == u'\'')
        throw EXlsxError(u"A sheet name cannot hold : \\ / ? * [ ] or begin or end with an apostrophe: \"" + name
            + u"\"");
    for (char16_t ch : name)
        if (ch < 0x20)
            throw EXlsxError(u"A sheet name cannot hold control characters");
    if (AnsiSameText(name, u"History"))
        throw EXlsxError(u"\"History\" is a reserved sheet name");
    for (const auto& s : Sheets)
        if (s.get() != self && AnsiSameText(s->Name, name))
            throw EXlsxError(u"The sheet name \"" + name + u"\" is already taken");
}

String TXlsxWorkbook::NextSheetName() const
{
    // Gives the first "SheetN" from 1 up that no sheet uses in any case: with "Sheet1" and
    // "sheet2" present it gives "Sheet3".
    for (int n = 1;; ++n) {
        String name = u"Sheet" + IntToStr(n);
        bool used = false;
        for (const auto& s : Sheets)
            used = used || AnsiSameText(s->Name, name);
        if (!used)
            return name;
    }
}

namespace {

bool AsciiDigit(char16_t ch) { return ch >= u'0' && ch <= u'9'; }
// Any unit at or above 0x80 counts as a letter, so names in other scripts pass.
bool NameLetter(char16_t ch) { return (ch >= u'A' && ch <= u'Z') || (ch >= u'a' && ch <= u'z') || ch >= 0x80; }

// "R", "C", "R1C1", "R2", "C3" (any case): what a formula reads as a cell
// or a line in the R1C1 style.
bool R1C1Shaped(StringView name)
{
    std::size_t i = 0;
    // Each part takes its letter in either case and any digits after it; R must come before C.
    // "RC12" and "c" are shaped, but "CR" leaves a character unread and is not.
    const auto part = [&](char16_t letter) {
        if (i >= name.size() || (name[i] != letter && name[i] != letter + (u'a' - u'A')))
            return false;
        ++i;
        while (i < name.size() && AsciiDigit(name[i]))
            ++i;
        return true;
    };
    const bool row = part(u'R');
    const bool col = part(u'C');
    return (row || col) && i == name.size();
}

} // namespace

// Names belong to a sheet: the same text on another sheet is a different name. The match is
// case-insensitive, and the pointer points into SheetNames.
TXlsxSheetName* TXlsxWorkbook::FindSheetName(const TXlsxSheet& sheet, StringView name)
{
    for (TXlsxSheetName& n : SheetNames)
        if (n.Sheet.get() == &sheet && AnsiSameText(n.Name, name))
            return &n;
    return nullptr;
}

void TXlsxWorkbook::DefineSheetName(const std::shared_ptr<TXlsxSheet>& sheet, const String& name, const String& refersTo)
{
    TCellRef cell;
    // A name starts with a letter, "_" or "\", holds only letters, digits, "_", "." and "\", and
    // has at most 255 characters. It must also not read as a cell address such as "A1" or "$b$2",
    // or as an R1C1 reference.
    bool valid = !name.empty() && name.size() <= 255 && (NameLetter(name[0]) || name[0] == u'_' || name[0] == u'\\')
        && !ParseCellRef(name, cell) && !R1C1Shaped(name);
    for (char16_t ch : name)
        valid = valid && (NameLetter(ch) || AsciiDigit(ch) || ch == u'_' || ch == u'.' || ch == u'\\');
    if (!valid)
        throw EXlsxError(u"\"" + name + u"\" is no name a workbook can define");
    // "=" alone is refused, and the stored formula has no leading "=". Redefining a name with the
    // same formula changes nothing and leaves Saved as it is.
    if (refersTo.size() < 2 || refersTo[0] != u'=')
        throw EXlsxError(u"A name refers to a formula starting with \"=\", not \"" + refersTo + u"\"");
    const String formula = refersTo.substr(1);
    if (TXlsxSheetName* old = FindSheetName(*sheet, name)) {
        if (old->RefersTo == formula)
            return;
        old->RefersTo = formula;
    } else {
        SheetNames.push_back({ sheet, name, formula });
    }
    NamesChanged = true;
    Saved = false;
}

void TXlsxWorkbook::DeleteSheetName(const TXlsxSheet& sheet, StringView name)
{
    // NamesChanged and Saved change only when at least one definition was removed.
    if (const std::size_t n = std::erase_if(SheetNames,
            [&](const TXlsxSheetName& d) { return d.Sheet.get() == &sheet && AnsiSameText(d.Name, name); });
        n > 0) {
        NamesChanged = true;
        Saved = false;
    }
}

namespace {

// Raises for a value the cell at (row, col) cannot hold, naming that cell,
// so a block is refused before any of it is written.
void CheckCellValue(const Variant& value, int row, int col)
{
    // The cell's description is built only when an error is raised.
    const auto where = [&] {
        return u"cell " + CellAddress(row, col, false) + u" (row " + IntToStr(row) + u", column " + IntToStr(col)
            + u")";
    };
    if (value.IsArray())
        throw EXlsxError(u"A cell cannot hold an array: " + where());
    const TVarType t = value.VarType() & varTypeMask;
    if (t == varDispatch || t == varUnknown)
        throw EXlsxError(u"A cell cannot hold an object: " + where());
    if (const String* text = value.StringValue()) {
        // A leading apostrophe does not count toward XlsxMaxCellText, since it is dropped when the
        // text is stored.
        const std::size_t n = text->size() - (QuotedText(*text) ? 1 : 0);
        if (n > std::size_t(XlsxMaxCellText))
            throw EXlsxError(u"A cell holds at most 32767 characters; the text for " + where() + u" has "
                + IntToStr(Int64(n)));
    } else if (VarIsNumeric(value) && !std::isfinite(value.AsDouble())) {
        throw EXlsxError(u"A cell cannot hold an infinite or undefined number: " + where());
    } else if (t != varEmpty && t != varNull && t != varBoolean && t != varDate && t != varError && !VarIsNumeric(value)) {
        throw EXlsxError(u"A cell cannot hold a value of type " + VarTypeAsText(t) + u": " + where());
    }
}

bool IsEmptyValue(const Variant& value)
{
    // Empty, null and the empty string count as empty. "'" does not, because it stores an empty
    // text.
    const TVarType t = value.VarType() & varTypeMask;
    if (t == varEmpty || t == varNull)
        return true;
    const String* text = value.StringValue();
    return text && text->empty();
}

// Puts a checked value into cell `c` of `row`.
void StoreValue(TXlsxRow& row, TXlsxCell& c, const Variant& value)
{
    // SetText runs before c.Kind is updated, which is why SetText compacts first. A text that
    // TypedNumber accepts ends as ckNumber, with number already filled in. Kinds without a text
    // give their old slot back through DropText before Number is set, and every store clears
    // Formula and sets Written.
    double number = 0;
    TXlsxCell::TKind kind = TXlsxCell::ckNumber;
    switch (value.VarType() & varTypeMask) {
    case varEmpty:
    case varNull: kind = TXlsxCell::ckEmpty; break;
    case varBoolean:
        kind = TXlsxCell::ckBoolean;
        number = value.AsBoolean() ? 1 : 0;
        break;
    case varDate:
        kind = TXlsxCell::ckDate;
        number = double(value.AsDate());
        break;
    case varError:
        row.SetText(c, StringView(CellErrorText(value)));
        kind = TXlsxCell::ckError;
        break;
    default:
        if (const String* text = value.StringValue()) {
            if (QuotedText(*text)) {
                row.SetText(c, StringView(*text).substr(1));
                kind = TXlsxCell::ckText;
            } else if (text->empty()) {
                kind = TXlsxCell::ckEmpty;
            } else if (!TypedNumber(*text, number)) {
                row.SetText(c, StringView(*text));
                kind = TXlsxCell::ckText;
            }
        } else {
            number = value.AsDouble();
        }
        break;
    }
    if (kind != TXlsxCell::ckText && kind != TXlsxCell::ckError) {
        row.DropText(c);
        c.Number = number;
    }
    c.Kind = kind;
    c.Formula = false;
    c.Written = true;
}

// The UTF-8 bytes a row of values needs at most for its texts, when all are ASCII.
std::size_t TextBytes(const std::vector<Variant>& values)
{
    // Adds one byte per text for its NUL. The result is an upper bound only when every text is
    // ASCII.
    std::size_t n = 0;
    for (const Variant& v : values)
        if (const String* text = v.StringValue())
            n += text->size() + 1;
    return n;
}

} // namespace

// Cells are appended rather than looked up, so the row must start empty and columns go up. Empty
// values take no cell. Each value is checked just before it is stored, so a bad value throws with
// the earlier cells already in `cells`.
void StoreFreshRow(TXlsxRow& cells, int row, int col, const std::vector<Variant>& values)
{
    cells.Cells.reserve(values.size());
    cells.ReserveTexts(TextBytes(values));
    for (std::size_t j = 0; j < values.size(); ++j) {
        CheckCellValue(values[j], row, col + int(j));
        if (IsEmptyValue(values[j]))
            continue;
        TXlsxCell& cell = cells.Cells.emplace_back();
        cell.Col = col + int(j);
        StoreValue(cells, cell, values[j]);
    }
}

namespace {

// The block with its first cell at (row, col); raises when it does not fit
// in a worksheet.
TRangeRef BlockArea(int row, int col, std::size_t rows, std::size_t cols)
{
    // The check uses 64 bits so a large size cannot wrap around: row 1,048,570 with 10 rows ends
    // at 1,048,579 and is refused. A row or column below 1 is refused too.
    if (row < 1 || col < 1 || std::uint64_t(row) + rows - 1 > std::uint64_t(XlsxMaxRows))
        throw EXlsxError(u"A worksheet has at most 1048576 rows");
    if (std::uint64_t(col) + cols - 1 > std::uint64_t(XlsxMaxCols))
        throw EXlsxError(u"A worksheet has at most 16384 columns");
    return { row, col, row + int(rows) - 1, col + int(cols) - 1 };
}

} // namespace

void TXlsxWorkbook::PutRowBlock(TXlsxSheet& sheet, int row, int col, int rows, int cols, const Variant& values)
{
    TVarArrayRows* source = VarArrayRowSource(values);
    if (!source || values.DimCount() != 2)
        throw EXlsxError(u"A row block takes an array over rows");
    // Rows and columns are clipped to the array's bounds, and an empty result writes nothing.
    rows = std::min(rows, values.HighBound(1) - values.LowBound(1) + 1);
    cols = std::min(cols, values.HighBound(2) - values.LowBound(2) + 1);
    if (rows <= 0 || cols <= 0)
        return;
    const TRangeRef area = BlockArea(row, col, std::size_t(rows), std::size_t(cols));
    // Only the untouched sheet of a new workbook keeps the array itself, with no rows built.
    // Otherwise rows are copied out, short ones padded with Empty, and written through WriteBlock.
    if (SourceFile.empty() && sheet.PartName.empty() && sheet.Rows.empty() && !sheet.Streamed) {
        sheet.Streamed = TXlsxSheet::TStreamedBlock { area, values };
        sheet.Modified = true;
        Saved = false;
        return;
    }
    std::vector<std::vector<Variant>> block(static_cast<std::size_t>(rows));
    std::vector<Variant> elements;
    for (int i = 0; i < rows; ++i) {
        elements.clear();
        source->GetRow(i, elements);
        elements.resize(std::size_t(cols));
        block[std::size_t(i)] = std::move(elements);
    }
    WriteBlock(sheet, row, col, block);
}

// The block is taken out of the sheet before any row is built. PutRowBlock keeps a block only for
// a sheet with no rows, so clearing every row on an exception undoes a partial spread. Rows arrive
// in ascending order, which makes end the right hint for insertion.
void TXlsxWorkbook::Settle(TXlsxSheet& sheet)
{
    if (!sheet.Streamed)
        return;
    const TXlsxSheet::TStreamedBlock block = std::move(*sheet.Streamed);
    sheet.Streamed.reset();
    TVarArrayRows* source = VarArrayRowSource(block.Values);
    std::vector<Variant> values;
    try {
        for (int r = block.Area.Row1; r <= block.Area.Row2; ++r) {
            values.clear();
            source->GetRow(r - block.Area.Row1, values);
            values.resize(std::size_t(block.Area.ColCount()));
            TXlsxRow fresh;
            StoreFreshRow(fresh, r, block.Area.Col1, values);
            if (!fresh.empty())
                sheet.Rows.insert_or_assign(sheet.Rows.end(), r, std::move(fresh));
        }
    } catch (...) {
        sheet.Rows.clear();
        throw;
    }
}

void TXlsxWorkbook::WriteBlock(TXlsxSheet& sheet, int row, int col, const std::vector<std::vector<Variant>>& values)
{
    // The width is the widest row's; shorter rows are written as they are, without padding.
    // Bounds, the settling of any streamed block, the refusal of cut formulas and the check of
    // every value all come before any cell changes. A refused block therefore leaves the sheet's
    // values as they were.
    std::size_t width = 0;
    for (const auto& r : values)
        width = std::max(width, r.size());
    if (values.empty() || width == 0)
        return;
    const TRangeRef block = BlockArea(row, col, values.size(), width);
    Settle(sheet);

    // Formulas that would be cut in two are refused before anything changes.
    for (const TRangeRef& a : sheet.ArrayFormulas)
        if (block.Intersects(a) && !block.Contains(a))
            throw EXlsxError(u"Cannot change part of an array formula (" + RangeAddress(a, false) + u")");
    for (const TSharedFormula& f : sheet.SharedFormulas)
        if (block.Contains(f.Master.Row, f.Master.Col) && !block.Contains(f.Area))
            throw EXlsxError(u"Cannot change " + CellAddress(f.Master.Row, f.Master.Col, false)
                + u": other cells use its shared formula");

    for (std::size_t i = 0; i < values.size(); ++i)
        for (std::size_t j = 0; j < values[i].size(); ++j)
            CheckCellValue(values[i][j], row + int(i), col + int(j));

    // Array and shared formulas lying wholly inside the block are dropped, since the block
    // overwrites all their cells.
    std::erase_if(sheet.ArrayFormulas, [&](const TRangeRef& a) { return block.Contains(a); });
    std::erase_if(sheet.SharedFormulas, [&](const TSharedFormula& f) { return block.Contains(f.Area); });
    // A sheet with a part name was read from a file, and its cells are looked up and overwritten
    // one by one.
    const bool opened = !sheet.PartName.empty();
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int r = row + int(i);
        const auto& source = values[i];
        if (!opened) {
            // A block into fresh rows of a new sheet: the row is made whole.
            auto it = sheet.Rows.find(r);
            if (it == sheet.Rows.end() || it->second.empty()) {
                TXlsxRow fresh;
                StoreFreshRow(fresh, r, col, source);
                if (!fresh.empty())
                    sheet.Rows.insert_or_assign(sheet.Rows.end(), r, std::move(fresh));
                continue;
            }
        }
        TXlsxRow* cells = nullptr;
        for (std::size_t j = 0; j < source.size(); ++j) {
            const int c = col + int(j);
            // Nothing was there; in a new sheet nothing needs to be.
            if (!opened && IsEmptyValue(source[j]) && !sheet.Find(r, c))
                continue;
            // A row entry is made only once a cell is written, so empty values into a new sheet
            // add no row.
            if (!cells)
                cells = &sheet.Rows[r];
            TXlsxCell& dst = cells->At(c);
            // FormulaOverwritten records that a formula cell received a plain value.
            if (dst.Formula)
                FormulaOverwritten = true;
            StoreValue(*cells, dst, source[j]);
        }
    }
    sheet.Modified = true;
    Saved = false;
}

// ---- saving

namespace {

std::string u8(const String& s) { return StringToUtf8(s); }

// err is an errno value, and strerror gives its text.
[[noreturn]] void RaiseSave(const String& fileName, int err)
{
    throw EXlsxError(u"Cannot save \"" + fileName + u"\": " + Utf8ToString(std::strerror(err)));
}

} // namespace

void TXlsxWorkbook::SaveAs(const String& fileName)
{
    if (fileName.empty())
        throw EXlsxError(u"The workbook has no file name; use SaveAs");
    // The package is written by name into a file of the save's own and put
    // in the target's place (the file a link leads to) when whole, with the
    // target's owner, group and mode (or written into the target where it
    // cannot have them, by TReplacementFile's rule): a folder, a pipe, a
    // device or a file the user may not write is refused.
    TReplacementFile file;
    // Create gives a descriptor, kNotARegularFile, or another negative value that leaves errno
    // set. The descriptor is closed at once, since SaveNew and SavePatched write the file by name.
    const int fd = file.Create(u8(fileName));
    if (fd == TReplacementFile::kNotARegularFile)
        throw EXlsxError(u"Cannot save \"" + fileName + u"\": it is not a regular file");
    if (fd < 0)
        RaiseSave(fileName, errno);
    ::close(fd);
    // A new workbook is written whole; one read from a file is written by patching SourceFile into
    // the save's file.
    try {
        if (SourceFile.empty())
            SaveNew(Utf8ToString(file.Name()));
        else
            SavePatched(Utf8ToString(file.Name()));
    } catch (EXlsxError& e) {
        // Only the save's own file was written.
        e.SetMessage(e.Message + u". The file \"" + fileName + u"\" was left as it was.");
        throw;
    }
    // Commit gives a nonzero error on failure. Only after it succeeds does AfterSave mark the
    // workbook as saved.
    if (const int err = file.Commit())
        throw EXlsxError(u"Cannot save \"" + fileName + u"\": " + file.Failure(err));
    AfterSave(fileName);
}

// Cells lose their Written flag. In a new workbook, empty cells and rows left without cells are
// dropped, while an opened workbook keeps them and takes the saved file as its SourceFile. Sheets
// that the save gave a part to, found by index in Package.NewPartNames where the entry is not
// empty, take that part name and relationship id. The sheet names and the active tab are then
// recorded as the originals.
void TXlsxWorkbook::AfterSave(const String& fileName)
{
    FileName = fileName;
    Saved = true;
    NamesChanged = false;
    const bool opened = !SourceFile.empty();
    if (opened) {
        SourceFile = fileName;
        FormulaOverwritten = false;
    }
    for (auto& sheet : Sheets) {
        if (!sheet->Modified)
            continue;
        for (auto it = sheet->Rows.begin(); it != sheet->Rows.end();) {
            auto& cells = it->second.Cells;
            for (TXlsxCell& c : cells)
                c.Written = false;
            if (!opened)
                std::erase_if(cells, [](const TXlsxCell& c) { return c.Kind == TXlsxCell::ckEmpty; });
            it = cells.empty() ? sheet->Rows.erase(it) : std::next(it);
        }
        sheet->Modified = false;
    }
    for (std::size_t i = 0; i < Sheets.size(); ++i)
        if (opened && i < Package.NewPartNames.size() && !Package.NewPartNames[i].empty()) {
            Sheets[i]->PartName = Package.NewPartNames[i];
            Sheets[i]->RelId = Package.NewRelIds[i];
        }
    for (auto& sheet : Sheets)
        sheet->OriginalName = sheet->Name;
    Package.OriginalActiveTab = ActiveSheet;
    Package.NewPartNames.clear();
    Package.NewRelIds.clear();
}

// ---- text escapes

namespace {

template<class C>
int EscapeAt(std::basic_string_view<C> text, std::size_t i)
{
    // An escape is seven characters: "_x", four hex digits in either case, then "_". "_x000D_"
    // gives 13, and anything else gives -1.
    if (i + 7 > text.size() || text[i] != C('_') || text[i + 1] != C('x') || text[i + 6] != C('_'))
        return -1;
    int code = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        const int h = HexDigitValue(char16_t(text[k]));
        if (h < 0)
            return -1;
        code = code * 16 + h;
    }
    return code;
}

} // namespace

int XlsxEscapeAt(StringView text, std::size_t i) { return EscapeAt(text, i); }
int XlsxEscapeAt(std::string_view text, std::size_t i) { return EscapeAt(text, i); }

String DecodeXlsxEscapes(String text)
{
    // Texts without "_x" are returned as they are. Each escape becomes one UTF-16 unit, so
    // "_xD83D__xDE00_" gives a surrogate pair. An "_x" that starts no valid escape is kept.
    if (text.find(u"_x") == String::npos)
        return text;
    String out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const int code = XlsxEscapeAt(text, i);
        if (code >= 0) {
            out += char16_t(code);
            i += 7;
        } else {
            out += text[i++];
        }
    }
    return out;
}

void AppendDecodedXlsxText(std::string& out, std::string_view utf8)
{
    if (utf8.find("_x") == std::string_view::npos) {
        out.append(utf8);
        return;
    }
    // Escapes name UTF-16 units (a pair for characters beyond the BMP, or a
    // lone surrogate), so they are decoded in that form.
    AppendStringWtf8(out, DecodeXlsxEscapes(Utf8ToString(utf8)));
}

namespace {

// The code of the escape the character starting at byte i needs, or -1:
// U+FFFE and U+FFFF and a lone surrogate (held in its three-byte form),
// which XML cannot carry; every control character but TAB and LF, NUL and
// CR among them (a parser reads CR as LF); and the underscore of a literal
// "_xHHHH_" text, so that it reads back as written.
int CellTextEscape(std::string_view utf8, std::size_t i)
{
    // Bytes EF BF BE and EF BF BF give 0xFFFE and 0xFFFF. ED followed by A0..BF gives a surrogate,
    // so ED A0 80 gives 0xD800. An underscore that starts a literal "_x0041_" gets "_x005F_", so
    // the text reads back as "_x0041_" rather than "A".
    const unsigned char ch = static_cast<unsigned char>(utf8[i]);
    if (ch < 0x20)
        return ch != '\t' && ch != '\n' ? ch : -1;
    if (ch == 0xEF && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xBF
        && (static_cast<unsigned char>(utf8[i + 2]) & 0xFE) == 0xBE)
        return 0xFFFE + (static_cast<unsigned char>(utf8[i + 2]) & 1);
    if (ch == 0xED && i + 2 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xE0) == 0xA0)
        return 0xD000 | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3F) << 6)
            | (static_cast<unsigned char>(utf8[i + 2]) & 0x3F);
    if (ch == '_' && XlsxEscapeAt(utf8, i) >= 0)
        return '_';
    return -1;
}

// UTF-8 text as element content of a cell: XML-escaped, with every
// character XML cannot carry, every CR and literal "_xHHHH_" texts written as
// "_xHHHH_" escapes, so the text reads back exactly as it was. Runs of bytes
// that need nothing go in whole.
void AppendCellText(std::string& out, std::string_view utf8)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    // Only bytes that may need escaping leave the run: controls, "_", the lead bytes EF and ED,
    // and & < >. An EF or ED that starts an ordinary character, and an underscore with no escape
    // after it, are copied as single bytes.
    const auto plain = [](unsigned char ch) {
        return ch >= 0x20 && ch != '_' && ch != 0xEF && ch != 0xED && ch != '&' && ch != '<' && ch != '>';
    };
    std::size_t run = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        if (plain(static_cast<unsigned char>(utf8[i])))
            continue;
        out.append(utf8.substr(run, i - run));
        const int code = CellTextEscape(utf8, i);
        if (code >= 0) {
            out += "_x";
            for (int shift = 12; shift >= 0; shift -= 4)
                out += hex[(code >> shift) & 0xF];
            out += '_';
            // The other two bytes of a non-character or a surrogate go with
            // it; the rest of an escaped literal follows as it is.
            if (code >= 0xD800)
                i += 2;
        } else {
            const char ch = utf8[i];
            if (ch == '&')
                out += "&amp;";
            else if (ch == '<')
                out += "&lt;";
            else if (ch == '>')
                out += "&gt;";
            else
                out += ch;
        }
        // i is the last byte consumed, so the next run of plain bytes starts after it.
        run = i + 1;
    }
    out.append(utf8.substr(std::min(run, utf8.size())));
}

void AppendNumber(std::string& out, double d)
{
    char buf[32];
    // std::to_chars with no format gives the shortest text that reads back as the same double, so
    // 0.1 is written as "0.1".
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    out.append(buf, end);
}

} // namespace

void AppendCellXml(
    std::string& out, std::string_view prefix, int row, const TXlsxRow& texts, const TXlsxCell& c, std::string_view style)
{
    // An empty cell is written only when it has a style, as a self-closed "<c r=.../>". The prefix
    // goes before every element name.
    if (c.Kind == TXlsxCell::ckEmpty && style.empty())
        return;
    // Letters are filled backwards so they end at address + 8, and the row's digits follow from
    // there: column 28 and row 5 give "AB5".
    char address[24];
    char* at = address + 8;
    for (int col = c.Col; col > 0; col = (col - 1) / 26)
        *--at = char('A' + (col - 1) % 26);
    const auto [end, ec] = std::to_chars(address + 8, address + sizeof address, row);
    const auto open = [&](std::string_view tag) {
        out += '<';
        out += prefix;
        out += tag;
    };
    const auto close = [&](std::string_view tag) {
        out += "</";
        out += prefix;
        out += tag;
    };
    open("c r=\"");
    out.append(at, end);
    out += '"';
    if (!style.empty()) {
        out += " s=\"";
        out += style;
        out += '"';
    }
    // Dates are written as their serial number, just like numbers. Errors are written as their
    // text with t="e", and texts are written inline, not as shared strings.
    switch (c.Kind) {
    case TXlsxCell::ckEmpty: out += "/>"; return;
    case TXlsxCell::ckNumber:
    case TXlsxCell::ckDate:
        out += '>';
        open("v>");
        AppendNumber(out, c.Number);
        close("v>");
        break;
    case TXlsxCell::ckBoolean:
        out += " t=\"b\">";
        open("v>");
        out += c.Number != 0 ? '1' : '0';
        close("v>");
        break;
    case TXlsxCell::ckError:
        out += " t=\"e\">";
        open("v>");
        AppendCellText(out, texts.Text(c));
        close("v>");
        break;
    case TXlsxCell::ckText: {
        const std::string_view text = texts.Text(c);
        auto space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n'; };
        // A leading or trailing space, tab or LF needs xml:space="preserve" so a reader keeps it.
        const bool edgeSpace = !text.empty() && (space(text.front()) || space(text.back()));
        out += " t=\"inlineStr\">";
        open("is>");
        open(edgeSpace ? "t xml:space=\"preserve\">" : "t>");
        AppendCellText(out, text);
        close("t>");
        close("is>");
        break;
    }
    }
    close("c>");
}

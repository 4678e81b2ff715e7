// New workbooks go out through libxlsxwriter in constant-memory mode: rows
// are streamed to temporary files in our private folder and texts are
// written as inline strings.

#include "platform/automation/Xlsx.h"

#include <cmath>

#include <xlsxwriter.h>
#include <zip.h>

#include "platform/rtl/FileUtils.h"

namespace {

// libxlsxwriter escapes the markup and the control characters from 1 to 31
// (after its check of the length, which so counts each as one character).
// It takes NUL-terminated texts, so a NUL would cut the text short; U+FFFE
// and U+FFFF would go into the sheet raw and damage it; a literal "_xHHHH_"
// text would read back as the character it names. Those are escaped here.
const char* LibraryText(std::string& buffer, const TXlsxRow& row, const TXlsxCell& c)
{
    return EscapeForCellWriter(buffer, row.Text(c)) ? buffer.c_str() : row.CText(c);
}

[[noreturn]] void RaiseLibrary(lxw_error err)
{
    throw EXlsxError(u"The workbook could not be written: " + Utf8ToString(lxw_strerror(err)));
}

void Check(lxw_error err)
{
    if (err != LXW_NO_ERROR)
        RaiseLibrary(err);
}

// libxlsxwriter does not notice when its temporary row files cannot be
// written (a full disk, a size limit): the package it then makes lacks rows
// yet looks complete. So each sheet part is inflated once more and its cells
// are counted before the file may replace anything.
void VerifyPackage(const String& file, const std::vector<std::uint64_t>& expectedCells)
{
    int err = 0;
    zip_t* z = zip_open(StringToUtf8(file).c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
    if (!z)
        throw EXlsxError(u"The workbook could not be written completely");
    std::unique_ptr<zip_t, void (*)(zip_t*)> holder(z, [](zip_t* p) { zip_discard(p); });
    static constexpr std::string_view cellTag = "<c r=\"";
    static constexpr std::string_view endTag = "</worksheet>";
    for (std::size_t i = 0; i < expectedCells.size(); ++i) {
        const std::string part = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
        zip_file_t* f = zip_fopen(z, part.c_str(), 0);
        if (!f)
            throw EXlsxError(u"The workbook could not be written completely");
        std::uint64_t cells = 0;
        std::string buf(1 << 16, '\0');
        std::string carry;
        zip_int64_t n;
        while ((n = zip_fread(f, buf.data(), buf.size())) > 0) {
            std::string chunk = carry + buf.substr(0, std::size_t(n));
            for (std::size_t at = chunk.find(cellTag); at != std::string::npos; at = chunk.find(cellTag, at + 1))
                ++cells;
            const std::size_t keep = std::min(chunk.size(), endTag.size());
            carry = chunk.substr(chunk.size() - keep);
            // A tag split across chunks is counted in the next one only.
            if (carry.find(cellTag) != std::string::npos)
                --cells;
        }
        zip_fclose(f);
        if (n < 0 || cells != expectedCells[i] || carry.find(endTag) == std::string::npos)
            throw EXlsxError(u"The workbook could not be written completely (the disk may be full)");
    }
}

struct TFormats {
    lxw_format* Date { nullptr };
    lxw_format* DateTime { nullptr };
};

// The cells of one row through the library; the number of cells written.
std::uint64_t WriteRow(lxw_worksheet* ws, int row, const TXlsxRow& cells, const TFormats& formats, std::string& buffer)
{
    const lxw_row_t r = lxw_row_t(row - 1);
    std::uint64_t written = 0;
    for (const TXlsxCell& c : cells.Cells) {
        const lxw_col_t col = lxw_col_t(c.Col - 1);
        switch (c.Kind) {
        case TXlsxCell::ckEmpty: continue;
        case TXlsxCell::ckNumber: Check(worksheet_write_number(ws, r, col, c.Number, nullptr)); break;
        case TXlsxCell::ckText: Check(worksheet_write_string(ws, r, col, LibraryText(buffer, cells, c), nullptr)); break;
        case TXlsxCell::ckBoolean: Check(worksheet_write_boolean(ws, r, col, c.Number != 0, nullptr)); break;
        case TXlsxCell::ckDate:
            Check(worksheet_write_number(ws, r, col, c.Number,
                c.Number == std::floor(c.Number) ? formats.Date : formats.DateTime));
            break;
        case TXlsxCell::ckError:
            // The library writes no error cells; a formula of the error gives the same value.
            Check(worksheet_write_formula(ws, r, col, cells.CText(c), nullptr));
            break;
        }
        ++written;
    }
    return written;
}

// A streamed block row by row: each row's values are checked and typed as
// a written block's are, in one row's room used again for the next.
std::uint64_t WriteStreamed(
    lxw_worksheet* ws, const TXlsxSheet::TStreamedBlock& block, const TFormats& formats, std::string& buffer)
{
    TVarArrayRows* source = VarArrayRowSource(block.Values);
    std::vector<Variant> values;
    TXlsxRow cells;
    std::uint64_t written = 0;
    for (int r = block.Area.Row1; r <= block.Area.Row2; ++r) {
        values.clear();
        source->GetRow(r - block.Area.Row1, values);
        values.resize(std::size_t(block.Area.ColCount()));
        cells.Clear();
        StoreFreshRow(cells, r, block.Area.Col1, values);
        written += WriteRow(ws, r, cells, formats, buffer);
    }
    return written;
}

} // namespace

void TXlsxWorkbook::SaveNew(const String& tempFile) const
{
    std::string tmpdir = StringToUtf8(GetPrivateTempDirectory());
    lxw_workbook_options options {};
    options.constant_memory = LXW_TRUE;
    options.tmpdir = tmpdir.data();
    lxw_workbook* wb = workbook_new_opt(StringToUtf8(tempFile).c_str(), &options);
    if (!wb)
        throw EXlsxError(u"The workbook could not be written: out of memory");
    std::vector<std::uint64_t> expected;
    try {
        TFormats formats;
        formats.Date = workbook_add_format(wb);
        format_set_num_format(formats.Date, "yyyy\\-mm\\-dd");
        formats.DateTime = workbook_add_format(wb);
        format_set_num_format(formats.DateTime, "yyyy\\-mm\\-dd\\ hh:mm:ss");
        std::string utf8;
        for (std::size_t i = 0; i < Sheets.size(); ++i) {
            const TXlsxSheet& sheet = *Sheets[i];
            lxw_worksheet* ws = workbook_add_worksheet(wb, StringToUtf8(sheet.Name).c_str());
            if (!ws)
                throw EXlsxError(u"The workbook could not be written: the sheet \"" + sheet.Name + u"\" was refused");
            if (int(i) == ActiveSheet)
                worksheet_activate(ws);
            if (!(sheet.ActiveCell == TCellRef { 1, 1 }))
                worksheet_set_selection(ws, lxw_row_t(sheet.ActiveCell.Row - 1), lxw_col_t(sheet.ActiveCell.Col - 1),
                    lxw_row_t(sheet.ActiveCell.Row - 1), lxw_col_t(sheet.ActiveCell.Col - 1));
            std::uint64_t written = 0;
            if (sheet.Streamed)
                written = WriteStreamed(ws, *sheet.Streamed, formats, utf8);
            else
                for (const auto& [row, cells] : sheet.Rows)
                    written += WriteRow(ws, row, cells, formats, utf8);
            expected.push_back(written);
        }
    } catch (...) {
        workbook_close(wb);
        throw;
    }
    Check(workbook_close(wb));
    VerifyPackage(tempFile, expected);
}

// New workbooks: libxlsxwriter makes the package with every sheet empty
// (the workbook, styles, sheet views, document properties), then each
// sheet's cells are written here into its part and the part replaces the
// empty one. The cells go out as the patched save writes them (inline
// strings) and are deflated in pieces on worker threads while the next rows
// are made; the pieces go to a file in our private folder in order, so a
// large save holds a few pieces at a time, never the sheet.

#include "platform/automation/Xlsx.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <deque>
#include <future>
#include <thread>

#include <xlsxwriter.h>
#include <zip.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include "platform/rtl/FileUtils.h"

namespace {

[[noreturn]] void RaiseIncomplete()
{
    throw EXlsxError(u"The workbook could not be written completely (the disk may be full)");
}

[[noreturn]] void RaiseLibrary(lxw_error err)
{
    throw EXlsxError(u"The workbook could not be written: " + Utf8ToString(lxw_strerror(err)));
}

// A sheet part as raw deflate data: its head (held in memory, so that it
// can be made last, once the sheet's dimension is known) and its body in a
// file. The body is deflated in pieces, each primed with the end of the
// piece before, so the data compress about as well as one stream does; a
// piece ends on a byte boundary (a sync flush) and the last one ends the
// stream.
class TDeflatedPart {
public:
    // The file is made in `folder` and unlinked at once: nothing is left
    // behind, whatever happens to the save.
    explicit TDeflatedPart(const String& folder)
    {
        std::string path = StringToUtf8(folder) + "sheet.XXXXXX";
        const int fd = ::mkostemp(path.data(), O_CLOEXEC);
        if (fd < 0)
            RaiseIncomplete();
        ::unlink(path.c_str());
        FFile = ::fdopen(fd, "w+b");
        if (!FFile) {
            ::close(fd);
            RaiseIncomplete();
        }
    }
    ~TDeflatedPart()
    {
        // Pieces still being deflated after a failure are waited for here.
        FPending.clear();
        std::fclose(FFile);
    }
    TDeflatedPart(const TDeflatedPart&) = delete;
    TDeflatedPart& operator=(const TDeflatedPart&) = delete;

    // Where the body's XML is appended; Flush hands a full piece on.
    std::string& Body() { return FPiece; }
    void Flush()
    {
        if (FPiece.size() >= kPieceBytes)
            Submit(false);
    }
    // Ends the body and deflates the head, which is written before it.
    void Finish(const std::string& head)
    {
        Submit(true);
        while (!FPending.empty())
            WriteOldest();
        if (std::fflush(FFile) != 0 || std::ferror(FFile))
            RaiseIncomplete();
        TPiece h = Deflate(head, {}, false);
        if (!h.Ok)
            RaiseIncomplete();
        FHead = std::move(h.Data);
        FCrc = crc32_combine(h.Crc, FCrc, z_off_t(FSize));
        FSize += head.size();
    }

    // The part for libzip: deflated already, so it is copied as it is.
    zip_source_t* Source(zip_t* archive)
    {
        return zip_source_function(archive, &TDeflatedPart::Callback, this);
    }

private:
    static constexpr std::size_t kPieceBytes = 1 << 18;
    static constexpr std::size_t kWindow = 32768;

    struct TPiece {
        std::string Data;
        std::size_t Size { 0 };  // of the data before deflating
        uLong Crc { 0 };
        bool Ok { false };
    };

    static unsigned Workers()
    {
        return std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    }

    static TPiece Deflate(const std::string& in, const std::string& primer, bool last)
    {
        TPiece p;
        p.Size = in.size();
        z_stream z {};
        if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            return p;
        if (!primer.empty())
            deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(primer.data()), uInt(primer.size()));
        p.Data.resize(deflateBound(&z, uLong(in.size())) + 64);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
        z.avail_in = uInt(in.size());
        z.next_out = reinterpret_cast<Bytef*>(p.Data.data());
        z.avail_out = uInt(p.Data.size());
        const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        p.Ok = (last ? rc == Z_STREAM_END : rc == Z_OK) && z.avail_in == 0 && z.avail_out > 0;
        p.Data.resize(z.total_out);
        deflateEnd(&z);
        p.Crc = crc32(0, reinterpret_cast<const Bytef*>(in.data()), uInt(in.size()));
        return p;
    }

    void Submit(bool last)
    {
        if (FPending.size() >= Workers())
            WriteOldest();
        std::string primer = FPrimer;
        FPrimer.assign(FPiece.size() >= kWindow ? FPiece.substr(FPiece.size() - kWindow) : FPrimer + FPiece);
        if (FPrimer.size() > kWindow)
            FPrimer.erase(0, FPrimer.size() - kWindow);
        // Runs on a thread of its own where one can be had, else when waited for.
        FPending.push_back(std::async(std::launch::async | std::launch::deferred,
            [in = std::move(FPiece), primer = std::move(primer), last] { return Deflate(in, primer, last); }));
        FPiece.clear();
        FPiece.reserve(kPieceBytes + 4096);
    }

    void WriteOldest()
    {
        const TPiece p = FPending.front().get();
        FPending.pop_front();
        if (!p.Ok || std::fwrite(p.Data.data(), 1, p.Data.size(), FFile) != p.Data.size())
            RaiseIncomplete();
        FCrc = FSize == 0 ? p.Crc : crc32_combine(FCrc, p.Crc, z_off_t(p.Size));
        FSize += p.Size;
        FBodyBytes += p.Data.size();
    }

    static zip_int64_t Callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd)
    {
        auto& self = *static_cast<TDeflatedPart*>(state);
        switch (cmd) {
        case ZIP_SOURCE_OPEN:
            self.FRead = 0;
            return std::fseek(self.FFile, 0, SEEK_SET) == 0 ? 0 : -1;
        case ZIP_SOURCE_READ: {
            auto* out = static_cast<char*>(data);
            zip_uint64_t n = 0;
            if (self.FRead < self.FHead.size()) {
                n = std::min<zip_uint64_t>(len, self.FHead.size() - self.FRead);
                std::copy_n(self.FHead.data() + self.FRead, n, out);
            } else {
                n = std::fread(out, 1, len, self.FFile);
                if (n < len && std::ferror(self.FFile)) {
                    zip_error_set(&self.FError, ZIP_ER_READ, errno);
                    return -1;
                }
            }
            self.FRead += n;
            return zip_int64_t(n);
        }
        case ZIP_SOURCE_CLOSE: return 0;
        case ZIP_SOURCE_STAT: {
            auto* st = static_cast<zip_stat_t*>(data);
            zip_stat_init(st);
            st->valid = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE | ZIP_STAT_COMP_METHOD | ZIP_STAT_CRC;
            st->size = self.FSize;
            st->comp_size = self.FHead.size() + self.FBodyBytes;
            st->comp_method = ZIP_CM_DEFLATE;
            st->crc = zip_uint32_t(self.FCrc);
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR: return zip_error_to_data(&self.FError, data, len);
        case ZIP_SOURCE_FREE: return 0;
        case ZIP_SOURCE_SUPPORTS:
            return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
        default: zip_error_set(&self.FError, ZIP_ER_OPNOTSUPP, 0); return -1;
        }
    }

    std::FILE* FFile { nullptr };
    std::string FPiece, FPrimer, FHead;
    std::deque<std::future<TPiece>> FPending;
    std::uint64_t FSize { 0 }, FBodyBytes { 0 };
    uLong FCrc { 0 };
    zip_uint64_t FRead { 0 };
    zip_error_t FError {};
};

// The styles of date cells: the index of each format in the workbook.
struct TFormats {
    std::string Date, DateTime;
};

// A sheet's rows into its part, and the box of the cells written.
class TSheetWriter {
public:
    TSheetWriter(TDeflatedPart& part, const TFormats& formats)
        : FPart(part)
        , FFormats(formats)
    {
    }

    void Row(int row, const TXlsxRow& cells)
    {
        std::string& out = FPart.Body();
        const std::size_t start = out.size();
        out += "<row r=\"";
        char digits[16];
        out.append(digits, std::to_chars(digits, digits + sizeof digits, row).ptr);
        out += "\">";
        const std::size_t empty = out.size();
        for (const TXlsxCell& c : cells.Cells) {
            if (c.Kind == TXlsxCell::ckEmpty)
                continue;
            const std::string_view style = c.Kind != TXlsxCell::ckDate ? std::string_view()
                : c.Number == std::floor(c.Number)                    ? FFormats.Date
                                                                       : FFormats.DateTime;
            AppendCellXml(out, {}, row, cells, c, style);
            if (FBox.Row1 == 0)
                FBox = { row, c.Col, row, c.Col };
            FBox.Row1 = std::min(FBox.Row1, row);
            FBox.Row2 = std::max(FBox.Row2, row);
            FBox.Col1 = std::min(FBox.Col1, c.Col);
            FBox.Col2 = std::max(FBox.Col2, c.Col);
        }
        if (out.size() == empty)
            out.resize(start);
        else
            out += "</row>";
        FPart.Flush();
    }

    // "A1" for a sheet without cells.
    std::string Dimension() const
    {
        return FBox.Row1 == 0 ? std::string("A1") : StringToUtf8(RangeAddress(FBox, false));
    }

private:
    TDeflatedPart& FPart;
    const TFormats& FFormats;
    TRangeRef FBox;
};

// A streamed block row by row: each row's values are checked and typed as
// a written block's are, in one row's room used again for the next.
void WriteStreamed(TSheetWriter& writer, const TXlsxSheet::TStreamedBlock& block)
{
    TVarArrayRows* source = VarArrayRowSource(block.Values);
    std::vector<Variant> values;
    TXlsxRow cells;
    for (int r = block.Area.Row1; r <= block.Area.Row2; ++r) {
        values.clear();
        source->GetRow(r - block.Area.Row1, values);
        values.resize(std::size_t(block.Area.ColCount()));
        cells.Clear();
        StoreFreshRow(cells, r, block.Area.Col1, values);
        writer.Row(r, cells);
    }
}

// The empty package: every sheet, its name, view and selection, and the
// date formats, with no cells. The library's constant-memory mode is not
// asked for: it buys nothing for sheets without cells, and it never closes
// the row file of a sheet left empty, which cost the process a file handle
// on every save.
TFormats WriteEmptyPackage(const std::vector<std::shared_ptr<TXlsxSheet>>& sheets, int activeSheet,
    const String& tempFile)
{
    std::string tmpdir = StringToUtf8(GetPrivateTempDirectory());
    lxw_workbook_options options {};
    options.tmpdir = tmpdir.data();
    lxw_workbook* wb = workbook_new_opt(StringToUtf8(tempFile).c_str(), &options);
    if (!wb)
        throw EXlsxError(u"The workbook could not be written: out of memory");
    TFormats formats;
    try {
        lxw_format* date = workbook_add_format(wb);
        format_set_num_format(date, "yyyy\\-mm\\-dd");
        lxw_format* dateTime = workbook_add_format(wb);
        format_set_num_format(dateTime, "yyyy\\-mm\\-dd\\ hh:mm:ss");
        // Asking for a format's index puts it into the styles part.
        formats.Date = std::to_string(lxw_format_get_xf_index(date));
        formats.DateTime = std::to_string(lxw_format_get_xf_index(dateTime));
        for (std::size_t i = 0; i < sheets.size(); ++i) {
            const TXlsxSheet& sheet = *sheets[i];
            lxw_worksheet* ws = workbook_add_worksheet(wb, StringToUtf8(sheet.Name).c_str());
            if (!ws)
                throw EXlsxError(u"The workbook could not be written: the sheet \"" + sheet.Name + u"\" was refused");
            if (int(i) == activeSheet)
                worksheet_activate(ws);
            if (!(sheet.ActiveCell == TCellRef { 1, 1 }))
                worksheet_set_selection(ws, lxw_row_t(sheet.ActiveCell.Row - 1), lxw_col_t(sheet.ActiveCell.Col - 1),
                    lxw_row_t(sheet.ActiveCell.Row - 1), lxw_col_t(sheet.ActiveCell.Col - 1));
        }
    } catch (...) {
        workbook_close(wb);
        throw;
    }
    if (const lxw_error err = workbook_close(wb); err != LXW_NO_ERROR)
        RaiseLibrary(err);
    return formats;
}

// The names of the sheets as the workbook part's element: each with the
// index of its sheet.
std::string DefinedNamesXml(
    const std::vector<std::shared_ptr<TXlsxSheet>>& sheets, const std::vector<TXlsxSheetName>& names)
{
    const auto escaped = [](const String& text) {
        std::string out;
        for (const char ch : StringToUtf8(text)) {
            switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += ch;
            }
        }
        return out;
    };
    std::string out = "<definedNames>";
    for (const TXlsxSheetName& n : names) {
        const auto at = std::find(sheets.begin(), sheets.end(), n.Sheet);
        if (at == sheets.end())
            continue;
        out += "<definedName name=\"" + escaped(n.Name) + "\" localSheetId=\"" + std::to_string(at - sheets.begin())
            + "\">" + escaped(n.RefersTo) + "</definedName>";
    }
    return out + "</definedNames>";
}

} // namespace

void TXlsxWorkbook::SaveNew(const String& tempFile) const
{
    const TFormats formats = WriteEmptyPackage(Sheets, ActiveSheet, tempFile);

    // The parts outlive the package's handle: libzip reads them when it is
    // closed, and may ask them to free themselves when it is dropped.
    std::vector<std::unique_ptr<TDeflatedPart>> parts;
    int err = 0;
    zip_t* z = zip_open(StringToUtf8(tempFile).c_str(), ZIP_CHECKCONS, &err);
    if (!z)
        RaiseIncomplete();
    std::unique_ptr<zip_t, void (*)(zip_t*)> holder(z, [](zip_t* p) { zip_discard(p); });
    // The sheets' names go into the workbook part, after its sheets (the
    // library would take a sheet's name apart at its first "!").
    std::string workbookPart;
    if (!SheetNames.empty()) {
        const zip_int64_t index = zip_name_locate(z, "xl/workbook.xml", 0);
        if (index < 0)
            RaiseIncomplete();
        workbookPart = ReadZipPart(z, index, u"xl/workbook.xml");
        const std::size_t sheetsEnd = workbookPart.find("</sheets>");
        if (sheetsEnd == std::string::npos)
            throw EXlsxError(u"The workbook could not be written: the workbook part lists no sheets");
        workbookPart.insert(sheetsEnd + 9, DefinedNamesXml(Sheets, SheetNames));
        zip_source_t* source = zip_source_buffer(z, workbookPart.data(), workbookPart.size(), 0);
        if (!source || zip_file_replace(z, zip_uint64_t(index), source, 0) < 0) {
            zip_source_free(source);
            RaiseIncomplete();
        }
    }
    static constexpr std::string_view emptyData = "<sheetData/>";
    for (std::size_t i = 0; i < Sheets.size(); ++i) {
        const TXlsxSheet& sheet = *Sheets[i];
        const std::string name = "xl/worksheets/sheet" + std::to_string(i + 1) + ".xml";
        const zip_int64_t index = zip_name_locate(z, name.c_str(), 0);
        if (index < 0)
            RaiseIncomplete();
        const std::string empty = ReadZipPart(z, index, Utf8ToString(name));
        const std::size_t data = empty.find(emptyData);
        if (data == std::string::npos)
            throw EXlsxError(u"The workbook could not be written: the sheet part has no place for cells");

        auto& part = *parts.emplace_back(std::make_unique<TDeflatedPart>(GetPrivateTempDirectory()));
        TSheetWriter writer(part, formats);
        if (sheet.Streamed)
            WriteStreamed(writer, *sheet.Streamed);
        else
            for (const auto& [row, cells] : sheet.Rows)
                writer.Row(row, cells);
        part.Body() += "</sheetData>";
        part.Body().append(empty, data + emptyData.size());

        std::string head = empty.substr(0, data) + "<sheetData>";
        static constexpr std::string_view emptyDimension = "<dimension ref=\"A1\"/>";
        if (const std::size_t dim = head.find(emptyDimension); dim != std::string::npos)
            head.replace(dim, emptyDimension.size(), "<dimension ref=\"" + writer.Dimension() + "\"/>");
        part.Finish(head);

        zip_source_t* source = part.Source(z);
        if (!source || zip_file_replace(z, zip_uint64_t(index), source, 0) < 0) {
            zip_source_free(source);
            RaiseIncomplete();
        }
    }
    if (zip_close(z) != 0)
        RaiseIncomplete();
    holder.release();
}

// Delimiter-separated text in and out of the string grid: the reader joins
// records that run over several lines, guesses the delimiter when none is
// set and stores every field through DoLoadCell; the writer takes every
// cell through SaveCell and quotes what would otherwise not come back.

#include <cstring>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridGuards.h"
#include "grid/core/util/GridUtils.h"
#include "grid/views/GridDataViewsImpl.h"
#include "grid/views/io/GridLoadLastRow.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/MathUtils.h"

using namespace VuzEraz;

namespace {

constexpr Char Quote = u'"';
constexpr Char Space = u' ';

// Tried in this order when the grid has no delimiter.
constexpr Char DelimiterCandidates[] = { u',', u';', u'#', u'\t', u'|', u'@', u'*', u'-', u'+', u'&' };

// What the guess could take for a delimiter outside quotes: the candidates,
// and the apostrophe, which opens a quoted stretch for it.
constexpr Char GuessedCharacters[] = u";#\t|@*-+&'";

// The line the grid writes before the last-row footer's line, alone on its
// line (GridLoadLastRow.h). An empty line would be no mark: files written
// elsewhere hold empty lines (a blank line before a totals line), and
// their last record went into the footer's row. Another program reads the
// mark as a record with one character no one sees, where it read the empty
// line as an empty record.
constexpr Char FooterMark = FooterLineMark;
bool IsFooterMark(StringView Line) { return Line.size() == 1 && Line[0] == FooterMark; }

// One physical line of a text (CR, LF and CR LF each end one; a break at
// the very end ends the last line and starts none): where it starts, its
// length and the length of the line break that ends it (0 for a last line
// without one).
struct TLineSpan {
    std::size_t Start, Size, Break;
};

std::vector<TLineSpan> LineSpans(StringView Text)
{
    std::vector<TLineSpan> Spans;
    std::size_t Start = 0;
    const std::size_t n = Text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const Char c = Text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        const std::size_t Break = c == u'\r' && i + 1 < n && Text[i + 1] == u'\n' ? 2 : 1;
        Spans.push_back({ Start, i - Start, Break });
        i += Break - 1;
        Start = i + 1;
    }
    if (Start < n)
        Spans.push_back({ Start, n - Start, 0 });
    return Spans;
}

// Physical lines, as LineSpans cuts them.
std::vector<String> SplitLines(StringView Text)
{
    std::vector<String> Lines;
    for (const TLineSpan& Span : LineSpans(Text))
        Lines.emplace_back(Text.substr(Span.Start, Span.Size));
    return Lines;
}

// The first CR or LF byte from p on (End when none), sixteen bytes at a
// time: the lines of a big file are long.
const std::uint8_t* LineEnd(const std::uint8_t* p, const std::uint8_t* End)
{
    using TBytes16 = std::uint8_t __attribute__((vector_size(16)));
    for (; End - p >= 16; p += 16) {
        TBytes16 Bytes;
        std::memcpy(&Bytes, p, sizeof Bytes);
        const TBytes16 CR = TBytes16 {} + std::uint8_t('\r'), LF = TBytes16 {} + std::uint8_t('\n');
        const auto Breaks = (Bytes == CR) | (Bytes == LF);
        std::uint64_t Words[2];
        std::memcpy(Words, &Breaks, sizeof Words);
        if (Words[0] | Words[1])
            return p + (Words[0] ? __builtin_ctzll(Words[0]) : 64 + __builtin_ctzll(Words[1])) / 8;
    }
    while (p < End && *p != '\r' && *p != '\n')
        ++p;
    return p;
}

// The lines of a CSV text given as bytes: decoded by its byte-order mark,
// else in the system code page. UTF-8 (and the system code page, which is
// UTF-8) is decoded line by line: CR and LF bytes never occur inside a
// multi-byte sequence, so this gives what decoding the whole would, without
// a second copy of a text that may run to many megabytes.
std::vector<String> BytesToLines(const std::uint8_t* Data, std::size_t Size)
{
    TEncoding* Enc = nullptr;
    const int Preamble
        = TEncoding::GetBufferEncoding(TBytes(Data, Data + std::min<std::size_t>(Size, 4)), Enc, nullptr);
    if (Enc != TEncoding::UTF8() && Enc != TEncoding::ANSI())
        return SplitLines(Enc->GetString(TBytes(Data, Data + Size), std::size_t(Preamble), Size - std::size_t(Preamble)));
    std::vector<String> Lines;
    const std::uint8_t* p = Data + Preamble;
    const std::uint8_t* const End = Data + Size;
    while (p < End) {
        const std::uint8_t* q = LineEnd(p, End);
        Lines.push_back(Utf8ToString(p, std::size_t(q - p)));
        if (q < End && *q == '\r' && q + 1 < End && q[1] == '\n')
            ++q;
        p = q < End ? q + 1 : End;
    }
    return Lines;
}

// The line after the record that starts at line i: while a record holds an
// odd number of double quotes, a quoted field runs on into the next line.
template<class TLines>
std::size_t RecordEnd(const TLines& Lines, std::size_t i)
{
    int Quotes = CountCharOccurrences(Quote, Lines[i++]);
    while (Quotes % 2 != 0 && i < Lines.size())
        Quotes += CountCharOccurrences(Quote, Lines[i++]);
    return i;
}

// The lines of each record joined with CR LF. One pass, so a long run of
// joined lines costs no more than the lines themselves.
void JoinOpenQuotedLines(std::vector<String>& Lines)
{
    std::size_t Out = 0;
    for (std::size_t i = 0; i < Lines.size();) {
        const std::size_t End = RecordEnd(Lines, i);
        String Record = std::move(Lines[i++]);
        for (; i < End; ++i) {
            Record += u"\r\n";
            Record += Lines[i];
        }
        Lines[Out++] = std::move(Record);
    }
    Lines.resize(Out);
}

// How often Ch stands outside double-quoted stretches (every occurrence
// while a stretch is still open at the end of the line).
int CountOutsideDoubleQuotes(Char Ch, StringView Text)
{
    int Outside = 0;
    bool Open = false;
    for (Char c : Text) {
        if (c == Quote)
            Open = !Open;
        else if (!Open && c == Ch)
            ++Outside;
    }
    return Open ? CountCharOccurrences(Ch, Text) : Outside;
}

// The delimiter the first two lines agree on: first by counts outside
// quotes, then by plain counts, then by the larger count of either line.
// 0 when no candidate occurs at all. The last pass passes over a candidate
// that stands only inside double quotes while another stands outside them:
// such a guess splits inside a quoted field and drops the text after it,
// and the grid writes a record alone on its line with every candidate its
// texts hold inside double quotes. An apostrophe opens no field on reading,
// so between apostrophes (a file from elsewhere: "it's", "isn't") a
// candidate counts as any other.
Char DetectDelimiter(StringView First, StringView Second)
{
    Char Found = 0;
    int Best = 0;
    bool Outside[std::size(DelimiterCandidates)] {};
    bool AnyOutside = false;
    for (std::size_t i = 0; i < std::size(DelimiterCandidates); ++i) {
        const Char Ch = DelimiterCandidates[i];
        const int n = CountUnquotedChar(Ch, First), m = CountUnquotedChar(Ch, Second);
        Outside[i] = CountOutsideDoubleQuotes(Ch, First) > 0 || CountOutsideDoubleQuotes(Ch, Second) > 0;
        AnyOutside = AnyOutside || Outside[i];
        if (n == m && n > Best) {
            Found = Ch;
            Best = n;
        }
    }
    if (Found)
        return Found;
    for (Char Ch : DelimiterCandidates) {
        const int n = CountCharOccurrences(Ch, First);
        if (n == CountCharOccurrences(Ch, Second) && n > Best) {
            Found = Ch;
            Best = n;
        }
    }
    if (Found)
        return Found;
    for (std::size_t i = 0; i < std::size(DelimiterCandidates); ++i) {
        const Char Ch = DelimiterCandidates[i];
        const int n = std::max(CountCharOccurrences(Ch, First), CountCharOccurrences(Ch, Second));
        if (n > Best && (Outside[i] || !AnyOutside)) {
            Found = Ch;
            Best = n;
        }
    }
    return Found;
}

// A field as stored: line breaks travel as "~" (and an empty field as "^")
// in the Java form, else as character 11.
void DecodeField(String& Field, bool JavaCSV)
{
    if (JavaCSV) {
        if (Field.find(u'~') != String::npos || Field == u"^")
            TildeToCRLF(Field);
    } else if (FindUnit(Field, u'\v') != String::npos) {
        VTToCRLF(Field);
    }
}

// Every line break (CR LF, a lone CR, a lone LF) as CR LF.
String NormalizeLineBreaks(StringView Text)
{
    String r;
    r.reserve(Text.size() + 8);
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const Char c = Text[i];
        if (c == u'\r' || c == u'\n') {
            r += u"\r\n";
            if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n')
                ++i;
        } else {
            r += c;
        }
    }
    return r;
}

// The grid writes its mark before the last-row footer's line: a file ends
// with that line only where it is so marked.
bool EndsWithFooterLine(const std::vector<String>& Lines)
{
    return Lines.size() >= 2 && IsFooterMark(Lines[Lines.size() - 2]);
}


// What an append keeps of the file it appends to, and how it goes on.
struct TAppendPoint {
    // The characters kept: all of them, or those before the last-row
    // footer's marked line at the end.
    std::size_t Kept;
    // The line break the file's records end with (empty when none ends
    // with one), and whether the kept text ends inside a line.
    String LineBreak;
    bool OpenLine;
    // Whether the file's last record runs to its end inside a quoted field
    // (a file cut off): lines after it would read as that field's text.
    bool OpenQuote;
};

// Where an append to Old goes on. Records are read as a load reads them
// (their lines joined when JoinQuoted), so a line break inside a quoted
// field is no record's end, and a record still open at the file's end
// would take in whatever follows. With CutFooter the file's last record
// goes when it is the grid's marked footer's line, and its mark with it.
TAppendPoint AppendPointOf(StringView Old, bool JoinQuoted, bool CutFooter)
{
    const std::vector<TLineSpan> Spans = LineSpans(Old);
    std::vector<StringView> Lines;
    Lines.reserve(Spans.size());
    for (const TLineSpan& L : Spans)
        Lines.push_back(Old.substr(L.Start, L.Size));
    // The first line of each record.
    std::vector<std::size_t> Firsts;
    for (std::size_t i = 0; i < Lines.size(); i = JoinQuoted ? RecordEnd(Lines, i) : i + 1)
        Firsts.push_back(i);
    std::size_t KeptLines = Lines.size();
    if (CutFooter && Firsts.size() >= 2 && IsFooterMark(Lines[Firsts[Firsts.size() - 2]]))
        KeptLines = Firsts[Firsts.size() - 2];
    TAppendPoint Point { KeptLines < Spans.size() ? Spans[KeptLines].Start : Old.size(), String(), false, false };
    if (JoinQuoted && !Firsts.empty()) {
        int Quotes = 0;
        for (std::size_t i = Firsts.back(); i < Lines.size(); ++i)
            Quotes += CountCharOccurrences(Quote, Lines[i]);
        Point.OpenQuote = Quotes % 2 != 0;
    }
    // The break of the last record kept that ends with one.
    for (std::size_t k = Firsts.size(); k-- > 0;) {
        const std::size_t End = k + 1 < Firsts.size() ? Firsts[k + 1] : Lines.size();
        if (End > KeptLines || End == 0)
            continue;
        const TLineSpan& Last = Spans[End - 1];
        if (Last.Break > 0) {
            Point.LineBreak = String(Old.substr(Last.Start + Last.Size, Last.Break));
            break;
        }
    }
    Point.OpenLine = KeptLines > 0 && Spans[KeptLines - 1].Break == 0;
    return Point;
}

bool HoldsLineBreak(StringView Text) { return Text.find_first_of(u"\r\n") != StringView::npos; }

void Enclose(String& s)
{
    s.insert(s.begin(), Quote);
    s += Quote;
}

// The bytes of a file decoded by its byte-order mark, else in Default
// (the system code page when null); a given Forced encoding decodes
// whatever comes, only its own byte-order mark skipped.
String DecodeBytes(const TBytes& Bytes, TEncoding* Forced, TEncoding* Default = nullptr)
{
    TEncoding* Enc = Forced;
    const int Preamble = TEncoding::GetBufferEncoding(Bytes, Enc, Default);
    return Enc->GetString(Bytes, std::size_t(Preamble), Bytes.size() - std::size_t(Preamble));
}

TBytes ReadFileBytes(const String& FileName)
{
    TFileStream File(FileName, fmOpenRead | fmShareDenyNone);
    TBytes Bytes;
    const Int64 Size = File.GetSize();
    if (Size > 0)
        File.ReadBuffer(Bytes, Size);
    return Bytes;
}

// Writes the file anew through a temporary file beside it that replaces
// it once complete: a failure on the way leaves the old file as it was.
void ReplaceFile(const String& FileName, TBytes Preamble, const TBytes& Body)
{
    Preamble.insert(Preamble.end(), Body.begin(), Body.end());
    WriteFileAtomically(FileName, Preamble);
}

// With the hidden cells a CSV file holds the rows of contracted nodes and
// the rows the program hid: they come into view for a save and for a load
// alike, so that the load puts each record back into the row it came from,
// and go out again afterwards. The rows of filter passes come into view
// with them (that keeps the view exactly as it was afterwards) but are no
// lines of the file. The footer's sums stay as the grid shows them while
// the rows are in view. A save leaves the focus where it was too.
class TRowsOpened {
public:
    enum class TFor { Load, Save };
    TRowsOpened(TDedOzovedUrad& Grid, bool Open, TFor For)
        : FGrid(Grid), FViews(Open ? TGridDataViews::Of(Grid) : nullptr)
        , FCalculating(Grid.GetFloatingFooter()->GetEnableCalculation())
    {
        if (!FViews)
            return;
        // The rows come and go again as one change: an open edit whose cell
        // stands where it stood goes on.
        FChange.emplace(Grid);
        Grid.GetFloatingFooter()->SetEnableCalculation(false);
        try {
            FViews->OpenForExport(FState, For == TFor::Save);
        } catch (...) {
            Close();
            throw;
        }
    }
    ~TRowsOpened() { Close(); }
    TRowsOpened(const TRowsOpened&) = delete;
    TRowsOpened& operator=(const TRowsOpened&) = delete;

    bool IsOpen() const { return FViews != nullptr; }
    // A row in view for the time that a filter pass took out.
    bool FilteredOut(int Row) const { return FViews && FState.FilteredOut(Row); }
    // The rows from Row on were cut: nothing of them is put back.
    void CutFrom(int Row)
    {
        const auto Gone = [Row](int r) { return r >= Row; };
        std::erase_if(FState.Hidden, Gone);
        std::erase_if(FState.Filtered, Gone);
        std::erase_if(FState.Contracted, Gone);
        for (std::vector<int>& Pass : FState.Passes)
            std::erase_if(Pass, Gone);
    }
    void Close() noexcept
    {
        if (!FViews)
            return;
        try {
            FViews->CloseAfterExport(FState);
        } catch (...) {
            // The load's or save's own outcome is what the caller hears about.
        }
        FViews = nullptr;
        FGrid.GetFloatingFooter()->SetEnableCalculation(FCalculating);
        try {
            FChange.reset();
        } catch (...) {
        }
    }

private:
    std::optional<TDedOzovedUrad::TLinesChange> FChange;
    TDedOzovedUrad& FGrid;
    TGridDataViews* FViews;
    bool FCalculating;
    TGridDataViews::TExportState FState;
};

} // namespace

// ---- public entries ----

void TDedOzovedUrad::LoadFromCSV(const String& FileName, int MaxRows, int IgnoreRows)
{
    ReadCSVFile(FileName, false, MaxRows, IgnoreRows);
}

void TDedOzovedUrad::LoadFromCSV(const String& FileName, TEncoding* AEncoding, int MaxRows, int IgnoreRows)
{
    // Decoded once, in the encoding asked for, and handed to the reader as text.
    ReadCSVText(DecodeBytes(ReadFileBytes(FileName), AEncoding), false, MaxRows, IgnoreRows);
}

void TDedOzovedUrad::LoadFromCSVStream(TStream& AStream, int MaxRows, int IgnoreRows)
{
    ReadCSVStream(AStream, false, MaxRows, IgnoreRows, nullptr);
}

void TDedOzovedUrad::LoadFromCSVStream(TStream& AStream, TEncoding* AEncoding, int MaxRows, int IgnoreRows)
{
    ReadCSVStream(AStream, false, MaxRows, IgnoreRows, AEncoding);
}

void TDedOzovedUrad::InsertFromCSV(const String& FileName, int MaxRows, int IgnoreRows)
{
    ReadCSVFile(FileName, true, MaxRows, IgnoreRows);
}

void TDedOzovedUrad::InsertFromCSV(const String& FileName, TEncoding* AEncoding, int MaxRows, int IgnoreRows)
{
    ReadCSVText(DecodeBytes(ReadFileBytes(FileName), AEncoding), true, MaxRows, IgnoreRows);
}

void TDedOzovedUrad::SaveToCSV(const String& FileName, bool Unicode)
{
    WriteCSVFile(FileName, false, Unicode ? TEncoding::UTF8() : TEncoding::ASCII());
}

void TDedOzovedUrad::SaveToCSV(const String& FileName, const TGridRect& ARect, bool Unicode)
{
    WriteCSVRect(FileName, ARect, false, Unicode ? TEncoding::UTF8() : TEncoding::ASCII());
}

void TDedOzovedUrad::SaveToCSV(const String& FileName, TEncoding* AEncoding)
{
    WriteCSVFile(FileName, false, AEncoding);
}

void TDedOzovedUrad::SaveToCSV(const String& FileName, const TGridRect& ARect, TEncoding* AEncoding)
{
    WriteCSVRect(FileName, ARect, false, AEncoding);
}

void TDedOzovedUrad::AppendToCSV(const String& FileName, bool Unicode)
{
    WriteCSVFile(FileName, true, Unicode ? TEncoding::UTF8() : TEncoding::ASCII());
}

void TDedOzovedUrad::AppendToCSV(const String& FileName, TEncoding* AENcoding)
{
    WriteCSVFile(FileName, true, AENcoding);
}

// ---- reading ----

void TDedOzovedUrad::ReadCSVFile(const String& FileName, bool DoInsert, int MaxRows, int IgnoreRows)
{
    TFileStream File(FileName, fmOpenRead | fmShareDenyNone);
    if (File.GetSize() > 0)
        ReadCSVStream(File, DoInsert, MaxRows, IgnoreRows, nullptr);
}

void TDedOzovedUrad::ReadCSVStream(TStream& AStream, bool DoInsert, int MaxRows, int IgnoreRows, TEncoding*)
{
    const Int64 Size = AStream.GetSize() - AStream.GetPosition();
    if (Size <= 0) {
        ReadCSVLines({}, DoInsert, MaxRows, IgnoreRows);
        return;
    }
    // A memory stream is read where it lies; anything else is read first.
    if (auto* Memory = dynamic_cast<TCustomMemoryStream*>(&AStream)) {
        const auto* Data = static_cast<const std::uint8_t*>(Memory->GetMemory()) + AStream.GetPosition();
        AStream.Seek(Size, TSeekOrigin::soCurrent);
        ReadCSVLines(BytesToLines(Data, std::size_t(Size)), DoInsert, MaxRows, IgnoreRows);
        return;
    }
    TBytes Bytes;
    AStream.ReadBuffer(Bytes, Size);
    ReadCSVLines(BytesToLines(Bytes.data(), Bytes.size()), DoInsert, MaxRows, IgnoreRows);
}

void TDedOzovedUrad::ReadCSVText(const String& Text, bool DoInsert, int MaxRows, int IgnoreRows)
{
    ReadCSVLines(SplitLines(Text), DoInsert, MaxRows, IgnoreRows);
}

void TDedOzovedUrad::ReadCSVLines(std::vector<String> Lines, bool DoInsert, int MaxRows, int IgnoreRows)
{
    // A load replaces the records: an open edit ends first, into its
    // record as it stands.
    EndOpenEdit();
    const int StartCol = GetSaveStartCol();
    const int StartRow = GetSaveStartRow();
    if (IgnoreRows > 0 && IgnoreRows < int(Lines.size()))
        Lines.erase(Lines.begin(), Lines.begin() + IgnoreRows);
    if (Lines.empty())
        throw Exception(u"File is empty");

    BeginUpdate();
    // With the hidden cells the records go back into the rows a save with
    // them writes (a file written elsewhere fills those rows alike).
    TRowsOpened Opened(
        *this, GetSaveHiddenCells() && !DoInsert && (NumHiddenRows() > 0 || GetNodeCount() > 0), TRowsOpened::TFor::Load);
    // The footer row's flags go with it at the end, in one exchange.
    const GridGuards::TValueGuard<bool> FooterFlags(FRowStatesHeld, true);
    const Char SavedDelimiter = FDelimiter;
    int Row = DoInsert ? GetRowCount() : StartRow;
    const int Held = DataRowEnd();
    // The floating footer's row, kept aside while records are inserted.
    std::vector<std::pair<String, TObject*>> Footer;
    bool KeptFooter = false;
    // Where the kept row stood: the records start there, and its flags go
    // with it to the row after them.
    int KeptAt = -1;
    TRealRow KeptStored = StoredRowOf(-1);
    // The kept row's undo tag: a record written where the row stood ends
    // the entries of the stored row there, which is still the kept row's
    // while its flags wait for the one exchange; the row itself is not
    // written, so its entries go with it, unless the file's footer line
    // was read into it (FooterRead), which ends them as any loaded row's.
    int KeptTag = 0;
    bool FooterRead = false;
    // Whether a cell of the record being read has been stored.
    bool RowStarted = false;

    // The kept row's flags to the row it now stands on, its undo tag whole
    // unless a line was read into it.
    const auto KeptFlagsTo = [&](int Last) {
        const TRealRow Now = RealRowIndex(ShownRowOf(Last));
        ExchangeRowFlags(KeptAt, Last, KeptStored, Now);
        if (KeptTag != 0 && !FooterRead)
            FUndoRowTags.Set(Now, KeptTag);
    };
    // Cuts the grid to the records read and puts the footer row back.
    const auto Finish = [&](int RowsEnd) {
        const int Footers = GetFixedFooters();
        CutLoadedRows(ShownRowOf(RowsEnd), Held);
        if (RowsEnd < Held)
            Opened.CutFrom(RowsEnd);
        // The kept row (the footer's, or a preview footer's spare row) goes
        // back after the records, never over the last, as the one row below
        // them it was.
        const int Below = Footers + FooterSpareRows();
        SetRowCount(RowsEnd + (KeptFooter ? std::max(Below, 1) : Below));
        FMaxRowCount = GetRowCount();
        if (!KeptFooter && KeptAt >= 0 && GetRowCount() - 1 > KeptAt) {
            // Records past the rows grew the grid: the footer's row (or the
            // spare row) moved down to the new last row, its flags (kept by
            // stored row) go with it, off the record that took its place.
            KeptFlagsTo(GetRowCount() - 1);
        }
        if (KeptFooter) {
            const int Last = GetRowCount() - 1;
            for (int c = 0; c < int(Footer.size()); ++c) {
                SetGridCell(StoredColOf(c), ShownRowOf(Last), Footer[std::size_t(c)].first);
                SetGridObject(StoredColOf(c), ShownRowOf(Last), Footer[std::size_t(c)].second);
                if (auto* Props = dynamic_cast<TCellProperties*>(Footer[std::size_t(c)].second))
                    Props->SetOwnerRow(Last);
            }
            if (Last != KeptAt)
                KeptFlagsTo(Last);
            KeptFooter = false;
        }
        if (FooterRead)
            EndUndoOfRow(RealRowIndex(ShownRowOf(GetRowCount() - 1)));
    };

    try {
        if (GetCSVMultilineCellImport())
            JoinOpenQuotedLines(Lines);
        // The mark before the footer's line is no record, wherever it
        // stands (a grid without the footer appends after it) and whatever
        // grid reads it.
        const bool FooterLine = FooterLineInFiles() && EndsWithFooterLine(Lines);
        std::erase_if(Lines, [](const String& Line) { return IsFooterMark(Line); });

        if (DoInsert && FFloatingFooter->GetVisible() && GetRowCount() > 0) {
            const int Last = GetRowCount() - 1;
            // The objects are taken out of their slots first: the clear would
            // free them, and they go back onto the footer's row.
            for (int c = 0; c < GetAllColCount(); ++c) {
                Footer.emplace_back(
                    GetGridCell(StoredColOf(c), ShownRowOf(Last)), GetGridObject(StoredColOf(c), ShownRowOf(Last)));
                SetGridObject(StoredColOf(c), ShownRowOf(Last), nullptr);
            }
            ClearRowCells(ShownRowOf(Last));
            KeptFooter = true;
            KeptAt = Last;
            KeptStored = RealRowIndex(ShownRowOf(Last));
            KeptTag = FUndoRowTags.Get(KeptStored);
            Row = Last;
        } else if (!DoInsert && FFloatingFooter->GetVisible() && GetRowCount() > 0) {
            // The records are written over the rows; the last row moves
            // down as they grow the grid.
            KeptAt = GetRowCount() - 1;
            KeptStored = RealRowIndex(ShownRowOf(KeptAt));
            KeptTag = FUndoRowTags.Get(KeptStored);
        }

        // A row without height is no line of a file the grid saves: the
        // records pass over it and it keeps its texts, so a grid read back
        // from its own file under a suppressing filter is the grid it was.
        // With the hidden cells the nodes are open, so only a filter's rows
        // are without height, and the rows of the filter passes, in view for
        // the time, are passed over too.
        const bool PassSuppressed = !DoInsert;
        const auto PastSuppressed = [&](int r) {
            while (PassSuppressed && r < Held && (IsSuppressedRow(ShownRowOf(r)) || Opened.FilteredOut(r)))
                ++r;
            return r;
        };

        if (FDelimiter == 0 && !Lines.empty())
            FDelimiter = DetectDelimiter(Lines[0], Lines.size() > 1 ? StringView(Lines[1]) : StringView());
        const Char Delim = FDelimiter;

        std::size_t Next = 0;
        if (!GetLoadFirstRow())
            ++Next;
        int Total = 0;
        if (OnFileProgress) {
            Total = int(Lines.size() - std::min(Next, Lines.size()));
            if (DoInsert) {
                SetRowCount(int(Lines.size()) + GetRowCount());
            } else {
                int End = StartRow;
                for (std::size_t n = 0; n < Lines.size(); ++n)
                    End = PastSuppressed(End) + 1;
                End = PastSuppressed(End);
                CutLoadedRows(ShownRowOf(End), Held);
                SetRowCount(End + GetRowsBelowData());
            }
        }
        const int Hidden = GetSaveHiddenCells() ? NumHiddenColumns() : 0;
        const bool ShownFields = !GetSaveHiddenCells() && NumHiddenColumns() > 0;
        const bool Trim = GetCSVTrimSpaces();
        const bool Java = GetJavaCSV();

        // With the fixed lines the grid writes the last-row footer's row as
        // the file's last line, marked: read back, that line goes to the
        // footer's row, which stays below the records all the while, and is
        // no record. A load cut short by MaxRows has not reached it. The
        // last line of a file without the mark is a record like any other.
        const bool FooterLineLast = !DoInsert && FooterLine;
        bool InFooter = false;

        const auto Store = [&](int Col, String& Field) {
            DecodeField(Field, Java);
            if (Col >= GetColCount() + Hidden)
                SetColCount(Col + 1 - Hidden);
            RowStarted = !InFooter;
            // Without the hidden cells the fields were written from the
            // shown columns and go back into them.
            const TRealCol Stored = ShownFields ? DisplayToRealCol(ShownColOf(Col)) : StoredColOf(Col);
            DoLoadCell(Stored, ShownRowOf(InFooter ? GetRowCount() - 1 : Row), std::move(Field));
        };

        int Read = 0;
        int LastPercent = -1;
        for (; Next < Lines.size() && (MaxRows <= 0 || Read < MaxRows); ++Next) {
            // Room for more records; growing by half of what is there keeps
            // a long load linear. The count is cut to the records at the end.
            InFooter = FooterLineLast && Next + 1 == Lines.size();
            FooterRead = FooterRead || InFooter;
            if (!InFooter)
                Row = PastSuppressed(Row);
            if (!InFooter && Row >= GetRowCount() - GetRowsBelowData())
                SetRowCount(Row + std::max(1000, Row / 2));
            RowStarted = false;
            StringView Rest(Lines[Next]);
            int Col = StartCol;
            std::size_t p;
            // A delimiter at the very end opens one more, empty field.
            bool FieldFollows = false;
            while (Delim != 0 && (p = FindUnit(Rest, Delim)) != StringView::npos) {
                // p > 0: a space that is itself the delimiter stays.
                if (Trim)
                    while (Rest.size() > 1 && Rest[0] == Space && p > 0) {
                        Rest.remove_prefix(1);
                        --p;
                    }
                String Field;
                if (!Rest.empty() && Rest[0] == Quote && p > 0) {
                    Rest.remove_prefix(1);
                    --p;
                    // Mostly the first quote closes the field and no quote
                    // lies inside: the field is copied without a second look.
                    const std::size_t Close = FindUnit(Rest, Quote);
                    int q = 0;
                    if (Close != StringView::npos && (Close + 1 == Rest.size() || Rest[Close + 1] != Quote)) {
                        Field = String(Rest.substr(0, Close));
                        Rest.remove_prefix(Close + 1);
                    } else if (FindQuoteEnd(Quote, Rest, q) > 0) {
                        Field = CollapseDoubledChar(Quote, Rest.substr(0, std::size_t(q - 1)));
                        Rest.remove_prefix(std::size_t(q));
                    }
                    // A field without its closing quote is empty, and the
                    // line is read on from its next delimiter. Text between
                    // the closing quote and the next delimiter is dropped,
                    // all of it when no delimiter follows.
                    const std::size_t After = FindUnit(Rest, Delim);
                    p = After != StringView::npos ? After : Rest.size();
                } else {
                    Field = String(Rest.substr(0, p));
                }
                Store(Col, Field);
                FieldFollows = p < Rest.size();
                Rest.remove_prefix(std::min(p + 1, Rest.size()));
                ++Col;
            }
            if (!Rest.empty() || FieldFollows) {
                while (Rest.size() > 1 && Rest[0] == Space)
                    Rest.remove_prefix(1);
                String Field;
                if (!Rest.empty() && Rest[0] == Quote) {
                    Rest.remove_prefix(1);
                    if (!Rest.empty() && Rest.back() == Quote)
                        Rest.remove_suffix(1);
                    Field = CollapseDoubledChar(Quote, Rest);
                } else {
                    Field = String(Rest);
                }
                Store(Col, Field);
            }
            // The record is in the grid: its line goes, so the memory of the
            // lines read serves the fields still to come.
            String().swap(Lines[Next]);
            if (!InFooter)
                ++Row;
            InFooter = false;
            RowStarted = false;
            ++Read;
            if (OnFileProgress && Total >= 1) {
                const int Percent = int(RoundHalfEven(double(Read) * 100.0 / Total));
                if (Percent != LastPercent) {
                    LastPercent = Percent;
                    InEditHandler([&] { OnFileProgress(this, std::int16_t(Percent)); });
                }
            }
        }
        Finish(PastSuppressed(Row));
    } catch (...) {
        // What was read stays; the grid is left whole and usable.
        try {
            Finish(Row + (RowStarted ? 1 : 0));
        } catch (...) {
        }
        Opened.Close();
        FDelimiter = SavedDelimiter;
        EndUpdate();
        throw;
    }
    Opened.Close();
    FDelimiter = SavedDelimiter;
    EndUpdate();
    DoCellsChanged(TRect(0, 0, GetColCount(), GetRowCount()));
    CalcAllFooters();
}

// ---- writing ----

void TDedOzovedUrad::WriteCSVFile(const String& FileName, bool Append, TEncoding* AEncoding)
{
    WriteCSVRect(FileName, TGridRect { GetSaveStartCol(), GetSaveStartRow(), GetSaveEndCol(), GetSaveEndRow() }, Append,
        AEncoding);
}

void TDedOzovedUrad::WriteCSVRect(const String& FileName, const TGridRect& Rect, bool Append, TEncoding* AEncoding)
{
    TEncoding* Enc = AEncoding ? AEncoding : TEncoding::Default();
    String LineBreak = GetCSVLineBreak().empty() ? String(u"\r\n") : GetCSVLineBreak();

    // An append adds bytes after the file's own and changes none of them:
    // its lines keep their line breaks (a lone LF in a quoted field too),
    // its byte-order mark stays or stays away.
    String Out;
    TBytes Older;
    TEncoding* Source = nullptr;
    if (Append && FileExists(FileName))
        Older = ReadFileBytes(FileName);
    const bool Appending = !Older.empty();
    if (Appending) {
        const int Preamble = TEncoding::GetBufferEncoding(Older, Source);
        const String Old = Source->GetString(Older, std::size_t(Preamble), Older.size() - std::size_t(Preamble));
        // Bytes that are no text in the encoding the file is read in (a
        // file of another code page) say nothing of what new lines after
        // them should be written in: the file stays as it is.
        if (Source->GetBytes(Old) != TBytes(Older.begin() + Preamble, Older.end()))
            throw ERirEvozError(u"The lines of \"" + FileName + u"\" are no text in the encoding "
                + Source->EncodingName() + u"; nothing was appended");
        // Under the last-row footer the footer's line goes after the rows
        // appended, marked anew: the old one would read back as a record
        // amid the others. Only a line the grid marked goes: a file
        // written elsewhere keeps every line.
        const TAppendPoint Point = AppendPointOf(Old, GetCSVMultilineCellImport(), FooterLineInFiles());
        if (Point.OpenQuote)
            throw ERirEvozError(u"The last record of \"" + FileName
                + u"\" ends inside a quoted field that is never closed; nothing was appended");
        if (Point.Kept < Old.size())
            Older.resize(Older.size() - Source->GetBytes(StringView(Old).substr(Point.Kept)).size());
        // The new lines end as the file's own records do; a file whose
        // last line has no break gets one before them.
        if (!Point.LineBreak.empty())
            LineBreak = Point.LineBreak;
        if (Point.OpenLine)
            Out += LineBreak;
    }

    BeginUpdate();
    struct TEndUpdate {
        TDedOzovedUrad& Grid;
        ~TEndUpdate() { Grid.EndUpdate(); }
    } EndBlock { *this };
    // The range is taken with every row in view: a range that reached the
    // last row reaches the last row then.
    const int OldEnd = GetSaveEndRow();
    const TRowsOpened Opened(*this, GetSaveHiddenCells(), TRowsOpened::TFor::Save);
    TGridRect ARect = Rect;
    if (Opened.IsOpen() && ARect.Bottom >= OldEnd)
        ARect.Bottom = GetSaveEndRow();
    const int Hidden = GetSaveHiddenCells() ? NumHiddenColumns() : 0;
    const Char Sep = FDelimiter ? FDelimiter : u',';
    const bool QuoteQuotes = GetQuoteQuoteCells();
    const bool Always = GetAlwaysQuotes();
    const bool Java = GetJavaCSV();
    const bool QuoteEmpty = GetQuoteEmptyCells();
    const bool Multi = GetMultilinecells();
    const bool Trim = GetCSVTrimSpaces();
    // Read back without a delimiter, the file has its delimiter guessed:
    // whatever the guess could take for one is enclosed as the separator
    // is, so that it counts "," alone.
    const bool Guessed = FDelimiter == 0;

    // The last-row footer's row, calculated on reading, is marked where the
    // grid's reader takes it back into that row (with the fixed lines): the
    // reader takes no other line for it. Without them it is a record.
    const int FooterRow = FooterLineInFiles() ? GetRowCount() - 1 : -1;

    ExportNotification(esExportStart, GetSaveStartRow());
    int LastPercent = -1;
    for (int r = ARect.Top; r <= ARect.Bottom; ++r) {
        if (!IsSuppressedRow(ShownRowOf(r)) && !Opened.FilteredOut(r)) {
            if (r == FooterRow) {
                Out += FooterMark;
                Out += LineBreak;
            }
            ExportNotification(esExportNextRow, r);
            for (int c = ARect.Left; c <= ARect.Right + Hidden; ++c) {
                if (c > ARect.Left)
                    Out += Sep;
                const int Real = GetSaveHiddenCells() ? c : DisplayToRealCol(ShownColOf(c)).Value;
                String s = SaveCell(StoredColOf(Real), ShownRowOf(r));
                const bool HasQuote = s.find(Quote) != String::npos;
                // A cell holding the footer's mark is enclosed, so that no
                // line of the grid's own is the mark but the one it writes.
                const bool HasSep = s.find(Sep) != String::npos || s.find(FooterMark) != String::npos
                    || (Guessed && s.find_first_of(GuessedCharacters) != String::npos);
                if (QuoteQuotes && HasQuote)
                    s = DoubleQuoteChars(s);
                bool Quoted = false;
                // A leading space would be trimmed away by the reader unless
                // the field is quoted: in every field with CSVTrimSpaces,
                // in the last field of a line always.
                const bool TrimmedOnReading = !s.empty() && s[0] == Space && (Trim || c == ARect.Right + Hidden);
                if (QuoteQuotes && (Always || (!HasSep && HasQuote) || TrimmedOnReading)) {
                    Enclose(s);
                    Quoted = true;
                }
                if (s.empty()) {
                    if (Java)
                        s = u"^";
                    else if (QuoteEmpty)
                        s = u"\"\"";
                }
                // Any line break counts, a lone LF as much as CR LF: written
                // bare it would end the record.
                if (HasSep || HoldsLineBreak(s)) {
                    if (HoldsLineBreak(s))
                        s = NormalizeLineBreaks(s);
                    if (Java) {
                        CRLFToTilde(s);
                        // The separator inside a field needs the quotes.
                        if (HasSep && !Quoted)
                            Enclose(s);
                    } else if (Multi) {
                        if (!Quoted)
                            Enclose(s);
                    } else if (!Quoted) {
                        CRLFToVTQuoted(s);
                    } else {
                        CRLFToLF(s);
                    }
                }
                Out += s;
            }
            Out += LineBreak;
        }
        if (OnFileProgress) {
            const int Last = GetRowCount() - 1;
            const int Percent = Last > 0 ? int(RoundHalfEven(double(r) * 100.0 / Last)) : 100;
            if (Percent != LastPercent) {
                LastPercent = Percent;
                InEditHandler([&] { OnFileProgress(this, std::int16_t(Percent)); });
            }
        }
    }
    ExportNotification(esExportDone, -1);
    if (!Appending) {
        ReplaceFile(FileName, Enc->GetPreamble(), Enc->GetBytes(Out));
        return;
    }
    // The new lines in the encoding asked for where the file reads them as
    // that encoding does (US-ASCII after UTF-8), else in the file's own, so
    // that the file stays one text (UTF-8 lines after UTF-16 ones were
    // none).
    TBytes Added = Enc->GetBytes(Out);
    if (Enc->CodePage() != Source->CodePage() && Source->GetString(Added) != Enc->GetString(Added))
        Added = Source->GetBytes(Out);
    Older.insert(Older.end(), Added.begin(), Added.end());
    WriteFileAtomically(FileName, Older);
}

// The grid on the clipboard: copy and cut as TAB/CR LF text, the rich text
// of one cell, the private cell format and an HTML table; paste of the
// same forms back, with the "smart" fill of a larger selection.
//
// Text travels so that every cell comes back as it was: a text with a line
// break or a TAB, or one that starts with a double quote, is quoted, its
// inner quotes doubled and its CR LF written as LF; the paste removes the
// quotes, collapses doubled ones and turns LF back into CR LF. Every other
// text goes out as it is, so other programs paste it as before.

#include <cstring>
#include <optional>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridGuards.h"
#include "grid/core/util/GridUtils.h"
#include "grid/core/editors/LumRichEdit.h"
#include "grid/core/editors/RirEvozUndoRedo.h"
#include "grid/views/GridDataViewsImpl.h"
#include "grid/views/io/GridOleDrop.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Clipboard.h"

using namespace VuzEraz;

namespace {

UINT RTFFormat()
{
    static const UINT F = RegisterClipboardFormat(u"Rich Text Format");
    return F;
}

UINT HTMLFormat()
{
    static const UINT F = RegisterClipboardFormat(u"HTML Format");
    return F;
}

UINT CellsFormat() { return GridUnit().CF_GRIDCELLS; }

HWND ClipOwner(TDedOzovedUrad& G) { return G.HandleAllocated() ? G.GetHandle() : nullptr; }

// One opening of the clipboard; a clipboard that cannot be opened raises.
class TClipboardOpen {
public:
    explicit TClipboardOpen(HWND Owner)
    {
        if (!OpenClipboard(Owner))
            throw Exception(u"Cannot open clipboard");
    }
    ~TClipboardOpen() { CloseClipboard(); }
    TClipboardOpen(const TClipboardOpen&) = delete;
    TClipboardOpen& operator=(const TClipboardOpen&) = delete;
};

// A movable block holding the bytes; freed again unless the clipboard
// takes it.
class TBlock {
public:
    TBlock(const void* Data, std::size_t Size, std::size_t Room = 0)
        : FMem(GlobalAlloc(GMEM_MOVEABLE, std::max(Size, Room)))
    {
        if (!FMem)
            throw EOutOfMemory(u"Out of memory");
        if (Size) {
            std::memcpy(GlobalLock(FMem), Data, Size);
            GlobalUnlock(FMem);
        }
    }
    ~TBlock()
    {
        if (FMem)
            GlobalFree(FMem);
    }
    TBlock(TBlock&& Other) noexcept : FMem(Other.FMem) { Other.FMem = nullptr; }
    TBlock(const TBlock&) = delete;
    TBlock& operator=(const TBlock&) = delete;
    HGLOBAL Handle() const { return FMem; }
    // Hands the block to the clipboard under Format.
    void SetAs(UINT Format)
    {
        if (!SetClipboardData(Format, FMem))
            throw Exception(u"Cannot set clipboard data");
        FMem = nullptr;
    }

private:
    HGLOBAL FMem;
};

// The text and a NUL.
TBlock WideBlock(const String& Text)
{
    TBlock B(nullptr, 0, (Text.size() + 1) * 2);
    Char* p = static_cast<Char*>(GlobalLock(B.Handle()));
    std::memcpy(p, Text.data(), Text.size() * 2);
    p[Text.size()] = 0;
    GlobalUnlock(B.Handle());
    return B;
}

// The clipboard text: emptied first, as a new content.
void SetClipboardText(HWND Owner, const String& Text)
{
    TClipboardOpen Open(Owner);
    EmptyClipboard();
    WideBlock(Text).SetAs(CF_UNICODETEXT);
}

// A block on the clipboard, locked while the clipboard is open: its bytes
// are read in place (a cell stream can run to many megabytes). Data is
// null when the clipboard has no such block.
struct TOpenClipboardBlock {
    TClipboardOpen Open;
    HANDLE Handle { nullptr };
    const void* Data { nullptr };
    std::size_t Size { 0 };

    TOpenClipboardBlock(HWND Owner, UINT Format) : Open(Owner)
    {
        Handle = GetClipboardData(Format);
        Data = Handle ? GlobalLock(Handle) : nullptr;
        Size = Data ? GlobalSize(Handle) : 0;
    }
    ~TOpenClipboardBlock()
    {
        if (Data)
            GlobalUnlock(Handle);
    }
};

// Bytes read in place as a stream.
class TBytesReader : public TCustomMemoryStream {
public:
    TBytesReader(const void* Data, std::size_t Size) { SetPointer(const_cast<void*>(Data), Int64(Size)); }
    Int64 Write(const void*, Int64) override { return 0; }
};

// The text of a format that holds UTF-16 text, up to its first NUL. False
// when the clipboard has no such block.
bool ClipboardWideText(HWND Owner, UINT Format, String& Text)
{
    TClipboardOpen Open(Owner);
    HANDLE h = GetClipboardData(Format);
    Text = h ? GlobalWideText(h) : String();
    return h != nullptr;
}

// Appends a cell text as a clipboard field. A text the paste would split
// (a line break, a TAB) or unquote (a leading double quote) is quoted, its
// inner quotes doubled and each break written as LF (in the Excel form as
// character 11).
void AppendClipField(String& Out, StringView Text, bool Quoted, bool ExcelForm)
{
    if (!Quoted) {
        Out += Text;
        return;
    }
    Out += u'"';
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const Char c = Text[i];
        if (c == u'\r' || c == u'\n') {
            if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n')
                ++i;
            Out += ExcelForm ? Char(11) : u'\n';
        } else if (c == u'"') {
            Out += u"\"\"";
        } else {
            Out += c;
        }
    }
    Out += u'"';
}

// What one pass over a cell text finds.
struct TTextMarks {
    bool Quoted { false }; // a line break, a TAB or a leading double quote
    bool TagEnd { false }; // "</"
    bool Rich { false };   // "{\"
};

TTextMarks ScanText(StringView t)
{
    TTextMarks m;
    m.Quoted = t.starts_with(u'"');
    for (std::size_t i = 0; i < t.size(); ++i) {
        const Char c = t[i];
        if (c > u'{')
            continue;
        if (c == u'\r' || c == u'\n' || c == u'\t')
            m.Quoted = true;
        else if (c == u'<' && i + 1 < t.size() && t[i + 1] == u'/')
            m.TagEnd = true;
        else if (c == u'{' && i + 1 < t.size() && t[i + 1] == u'\\')
            m.Rich = true;
    }
    return m;
}

// ---- the text of a paste ----

// Inner line breaks of a quoted field (LF, character 11) as CR LF.
String FieldLineBreaks(StringView s)
{
    String r;
    r.reserve(s.size() + 4);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const Char c = s[i];
        if (c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') {
            r += u"\r\n";
            ++i;
        } else if (c == u'\n' || c == 11 || c == u'\r') {
            r += u"\r\n";
        } else {
            r += c;
        }
    }
    return r;
}

// TAB, LF, character 11 and CR all lie below this: one scan finds the end
// of a field and whatever it holds that must change.
constexpr Char kBelowFieldMarks = 14;

// Lines of TAB-separated fields. CR, CR LF and, outside quotes, LF end a
// line; a field that starts with a double quote runs to its closing quote
// (doubled quotes inside stand for one) and may hold line breaks. An
// opening quote that is never closed is an ordinary character. The sink
// hears Field(Text) for every field, Text a view that lives until the next
// call, with its quotes gone and its inner breaks (LF, character 11) as
// CR LF; and LineEnd(Broken, Empty, Blank, End) after every line: Broken
// when a line break ends it, Empty when it holds no character at all, Blank
// when none before its line break, End where its text ends (its line break
// or the end). The empty remainder after a final line break is a line
// without fields. A line's own text split alone gives the same fields: no
// field runs past the line break that ends it. The fields are found with
// the CSV reader's scans, eight code units at a time.
template<class TSink>
void SplitClipText(StringView T, TSink& Sink)
{
    const std::size_t n = T.size();
    std::size_t i = 0;
    bool Empty = true, Blank = true;
    // A field the split had to change.
    String Made;
    while (true) {
        StringView Field;
        bool Quoted = false;
        if (i < n && T[i] == u'"') {
            Made.clear();
            std::size_t j = i + 1;
            bool Closed = false;
            for (std::size_t q; (q = FindUnit(T, u'"', j)) != StringView::npos;) {
                Made.append(T.substr(j, q - j));
                if (q + 1 < n && T[q + 1] == u'"') {
                    Made += u'"';
                    j = q + 2;
                    continue;
                }
                Closed = true;
                j = q + 1;
                break;
            }
            if (Closed && (j >= n || T[j] == u'\t' || T[j] == u'\r' || T[j] == u'\n')) {
                if (FindUnitBelow(Made, kBelowFieldMarks) != StringView::npos)
                    Made = FieldLineBreaks(Made);
                Field = Made;
                Quoted = true;
                i = j;
            }
        }
        if (!Quoted) {
            const std::size_t s = i;
            // Characters 11 stand for line breaks inside a cell.
            bool Eleven = false;
            for (;; ++i) {
                i = FindUnitBelow(T, kBelowFieldMarks, i);
                if (i == StringView::npos) {
                    i = n;
                    break;
                }
                if (T[i] == u'\t' || T[i] == u'\r' || T[i] == u'\n')
                    break;
                Eleven = Eleven || T[i] == 11;
            }
            Field = T.substr(s, i - s);
            if (Eleven) {
                Made = FieldLineBreaks(Field);
                Field = Made;
            }
        }
        if (Quoted || !Field.empty())
            Empty = Blank = false;
        Sink.Field(Field);
        if (i >= n) {
            Sink.LineEnd(false, Empty, Blank, n);
            break;
        }
        if (T[i] == u'\t') {
            Empty = Blank = false;
            ++i;
            continue;
        }
        // A line break.
        const std::size_t End = i;
        if (T[i] == u'\r' && i + 1 < n && T[i + 1] == u'\n')
            ++i;
        ++i;
        Sink.LineEnd(true, false, Blank, End);
        Empty = Blank = true;
        if (i >= n) {
            // The empty remainder after a final line break.
            Sink.LineEnd(false, true, true, n);
            break;
        }
    }
}

} // namespace

// A pasted text split into lines, each line's text copied once into a text
// of its own, as the CSV reader keeps its lines; a line's fields are made
// from it when it is placed, each a text of its own that its cell takes
// over. The memory of the lines placed serves the fields still to come.
struct TPastedClipText {
    struct TLine {
        String Text;
        std::size_t Count { 0 }; // fields
        bool LastEmpty { true }; // its last field holds nothing
        bool Broken { false };   // a line break ends it
        bool Empty { true };     // no character at all
        bool Blank { true };     // no character before its line break
    };
    std::vector<TLine> Lines;

    // A field is placed when a TAB ends it, or when it is the last one and
    // holds text or a line break follows it.
    static bool Placed(const TLine& L, std::size_t Field)
    {
        return Field + 1 < L.Count || !L.LastEmpty || L.Broken;
    }
    // The fields up to the last one placed.
    static std::size_t PlacedCount(const TLine& L)
    {
        return L.Count == 0 || Placed(L, L.Count - 1) ? L.Count : L.Count - 1;
    }
    // The empty remainder after a final line break (not the first line).
    bool Remainder(std::size_t Line) const
    {
        return Line > 0 && Line + 1 == Lines.size() && Lines[Line].Empty;
    }
    // The fields of a line, each a text of its own (Fields' memory kept
    // from line to line).
    static void FieldsOf(const TLine& L, std::vector<String>& Fields);
};

namespace {

// The split's sink for a whole text: each line's text and marks.
struct TLineSink {
    TPastedClipText& Pasted;
    StringView Source;
    std::size_t Start { 0 }, Count { 0 };
    bool LastEmpty { true };

    void Field(StringView Text)
    {
        ++Count;
        LastEmpty = Text.empty();
    }
    void LineEnd(bool Broken, bool Empty, bool Blank, std::size_t End)
    {
        TPastedClipText::TLine& L = Pasted.Lines.emplace_back();
        L.Text.assign(Source.substr(Start, End - Start));
        L.Count = Count;
        L.LastEmpty = LastEmpty;
        L.Broken = Broken;
        L.Empty = Empty;
        L.Blank = Blank;
        Count = 0;
        LastEmpty = true;
        // Past the line break: CR LF, CR or LF.
        Start = End < Source.size() && Source[End] == u'\r' && End + 1 < Source.size() && Source[End + 1] == u'\n'
            ? End + 2
            : std::min(End + 1, Source.size());
    }
};

// The split's sink for one line: its fields as texts of their own.
struct TFieldSink {
    std::vector<String>& Fields;
    std::size_t Used { 0 };

    void Field(StringView Text)
    {
        if (Used < Fields.size())
            Fields[Used].assign(Text);
        else
            Fields.emplace_back(Text);
        ++Used;
    }
    void LineEnd(bool, bool, bool, std::size_t) { }
};

} // namespace

void TPastedClipText::FieldsOf(const TLine& L, std::vector<String>& Fields)
{
    TFieldSink Sink { Fields };
    SplitClipText(L.Text, Sink);
    Fields.resize(Sink.Used);
}

namespace {

TPastedClipText SplitPastedText(StringView Text)
{
    TPastedClipText Pasted;
    TLineSink Sink { Pasted, Text };
    SplitClipText(Text, Sink);
    return Pasted;
}

bool IsDateLike(const String& s, const TFormatSettings& fs)
{
    if (s.find(fs.TimeSeparator) != String::npos)
        return true;
    const std::size_t a = s.find(fs.DateSeparator, 1);
    return a != String::npos && s.find(fs.DateSeparator, a + 1) != String::npos;
}

} // namespace

void MeasureClipboardText(const String& Text, int& Width, int& Height, int* Spanned, int* LastPlaced)
{
    Width = 0;
    Height = 0;
    const TPastedClipText Pasted = SplitPastedText(Text);
    const auto& Lines = Pasted.Lines;
    if (LastPlaced) {
        *LastPlaced = 0;
        for (std::size_t i = Lines.size(); i-- > 0;)
            if (!Pasted.Remainder(i)) {
                *LastPlaced = int(TPastedClipText::PlacedCount(Lines[i]));
                break;
            }
    }
    if (Spanned)
        *Spanned = std::max(0, int(Lines.size()) - 1 - (!Lines.empty() && Lines.back().Empty ? 1 : 0));
    for (const TPastedClipText::TLine& L : Lines) {
        if (L.Blank) {
            if (Height > 0)
                --Height;
        } else {
            Width = std::max(Width, int(L.Count));
        }
        if (L.Broken)
            ++Height;
    }
}

// ---- the data views' entries ----

void TGridDataViews::CopySelectionToClipboard() { G.CopySelectionToClipboard(); }
void TGridDataViews::CutSelectionToClipboard() { G.CutSelectionToClipboard(); }
void TGridDataViews::PasteSelectionFromClipboard() { G.PasteSelectionFromClipboard(); }

// ---- copy ----

String TDedOzovedUrad::BuildSelectionText(const TGridRect& R, bool HonourDisjunct)
{
    // Every copy holds the rows in the user's sight, as every paste writes
    // them and every save of the range leaves a filter's rows out: a row
    // without height (a suppressing filter's, a contracted node's) goes as
    // a hidden row does, whoever copies.
    const GridGuards::TValueGuard<bool> Seen(FSeenRowsOnly, true);
    FClipTopLeft = TPoint(R.Left, R.Top);
    // Lines end with a break when the rectangle holds several rows the
    // user sees.
    int InSight = 0;
    for (int r = R.Top; r <= R.Bottom && InSight < 2; ++r)
        InSight += OutOfSight(r) ? 0 : 1;
    const bool Several = InSight > 1;
    struct TNotify {
        TDedOzovedUrad& G;
        bool On;
        ~TNotify()
        {
            if (On)
                G.ExportNotification(esExportDone, -1);
        }
    } Done { *this, Several };
    if (Several)
        ExportNotification(esExportStart, -1);
    const bool SubRange = R.Top > GetFixedRows() || R.Bottom < GetRowCount() - GetRowsBelowData() - 1;
    const bool RowDisjunct
        = HonourDisjunct && FMouseActions->GetDisjunctRowSelect() && !FMouseActions->GetDisjunctColSelect();
    const bool ColDisjunct = HonourDisjunct && FMouseActions->GetDisjunctColSelect();
    const bool Excel = FExcelClipboardFormat;
    const bool KeepTags = FNavigation->GetCopyHTMLTagsToClipboard();
    String Result;
    for (int r = R.Top; r <= R.Bottom; ++r) {
        // After the first row the text's size is known well enough.
        if (r == R.Top + 1 && Several)
            Result.reserve(Result.size() * std::size_t(R.Bottom - R.Top + 1) * 11 / 10);
        if (Several)
            ExportNotification(SubRange ? esExportSelRow : esExportNewRow, r);
        if ((RowDisjunct && !IsCellRowSelected(SelRowOf(ShownRowOf(r)))) || OutOfSight(r))
            continue;
        // Fields stand apart by tabs: a column left out adds none, so no
        // empty field follows the last one copied.
        bool FirstField = true;
        for (int c = R.Left; c <= R.Right; ++c) {
            if (ColDisjunct && !IsCellColSelected(DisplayToRealCol(ShownColOf(c))))
                continue;
            if (!FirstField)
                Result += u'\t';
            FirstField = false;
            const int RC = DisplayToRealCol(ShownColOf(c)).Value;
            String Text = SaveCell(StoredColOf(RC), ShownRowOf(r));
            if (Text.starts_with(u"|\\"))
                Text = DecodeWideCellText(Text);
            TTextMarks M = ScanText(Text);
            if (!KeepTags && M.TagEnd) {
                Text = GetStrippedCells(StoredColOf(RC), ShownRowOf(r));
                M = ScanText(Text);
            } else if (M.Rich) {
                TLumRichEdit* Rich = GetRichEdit();
                CellToRich(StoredColOf(RC), ShownRowOf(r), Rich);
                Text = Rich->GetText();
                M = ScanText(Text);
            }
            AppendClipField(Result, Text, M.Quoted, Excel);
        }
        if (Several) {
            ExportNotification(esExportNewRow, r);
            Result += u"\r\n";
        }
    }
    return Result;
}

String TDedOzovedUrad::GetSelectionAsText() { return BuildSelectionText(GridRectOf(ShownSelection()), false); }

void TDedOzovedUrad::CopySelectionFormats(const TGridRect& R, bool HonourDisjunct)
{
    SetClipboardText(ClipOwner(*this), BuildSelectionText(R, HonourDisjunct));
    if (FNavigation->GetAllowRTFClipboard())
        CopyRTFCell(ShownColOf(R.Left), ShownRowOf(R.Top));
    if (FNavigation->GetAllowFmtClipboard())
        CopyCellsFormat(R, HonourDisjunct);
}

void TDedOzovedUrad::CopyRTFCell(TDisplayCol ShownCol, TDisplayRow ShownRow)
{
    int ACol = ShownCol.Value;
    int ARow = ShownRow.Value;
    const String Text = GetCellEx(DisplayToRealCol(ShownColOf(ACol)), ShownRowOf(ARow));
    if (Text.find(u"{\\") == String::npos)
        return;
    TBlock Block = WideBlock(Text);
    if (!OpenClipboard(ClipOwner(*this)))
        return;
    try {
        Block.SetAs(RTFFormat());
    } catch (...) {
        CloseClipboard();
        throw;
    }
    CloseClipboard();
}

void TDedOzovedUrad::CopyCellsFormat(const TGridRect& R, bool HonourDisjunct)
{
    // The rows in sight, as the text holds them (BuildSelectionText): an
    // area over a row without height is whole when the copy holds its rows
    // in sight.
    const GridGuards::TValueGuard<bool> Seen(FSeenRowsOnly, true);
    TMemoryStream M;
    const bool RowDisjunct
        = HonourDisjunct && FMouseActions->GetDisjunctRowSelect() && !FMouseActions->GetDisjunctColSelect();
    const bool ColDisjunct = HonourDisjunct && FMouseActions->GetDisjunctColSelect();
    // The selected rows, or the selected columns, side by side as the text
    // has them.
    std::vector<int> Cols, Rows;
    for (int c = std::max(R.Left, 0); c <= R.Right && c < GetColCount(); ++c)
        if (!ColDisjunct || IsCellColSelected(DisplayToRealCol(ShownColOf(c))))
            Cols.push_back(c);
    for (int r = std::max(R.Top, 0); r <= R.Bottom && r < GetRowCount(); ++r)
        if ((!RowDisjunct || IsCellRowSelected(SelRowOf(ShownRowOf(r)))) && !OutOfSight(r))
            Rows.push_back(r);
    WriteBinStream(Cols, Rows, M, false);
    // No cells (no row selected): no block that a paste could not read.
    if (M.GetSize() == 0)
        return;
    TBlock Block(M.GetMemory(), std::size_t(M.GetSize()));
    TClipboardOpen Open(ClipOwner(*this));
    Block.SetAs(CellsFormat());
}

namespace {
TGridRect SaveRange(TDedOzovedUrad& G)
{
    TGridRect R;
    R.Left = G.GetSaveStartCol();
    R.Top = G.GetSaveStartRow();
    R.Right = G.GetSaveEndCol();
    R.Bottom = G.GetSaveEndRow();
    return R;
}
} // namespace

void TDedOzovedUrad::CopyToClipBoard()
{
    CopySelectionFormats(SaveRange(*this), false);
    FClipLastOp = coCopy;
}

void TDedOzovedUrad::CopySelectionToClipboard()
{
    GrowRangeOverMerges();
    if (FMouseActions->GetDisjunctRowSelect()) {
        // The selected rows, in both formats: a cut empties exactly them.
        TGridRect R;
        R.Left = GetFixedCols();
        R.Top = GetSaveStartRow();
        R.Right = GetColCount() - GetFixedRightCols() - 1;
        R.Bottom = GetSaveEndRow();
        CopySelectionFormats(R, true);
    } else if (!FMouseActions->GetDisjunctColSelect()) {
        CopySelectionFormats(GridRectOf(ShownSelection()), false);
    } else {
        // The selected columns, in both formats: a cut empties exactly them.
        CopySelectionFormats(SaveRange(*this), true);
    }
    FClipLastOp = coCopy;
}

// A cut or a paste ends an open edit first: it rewrites cells, the one
// typed in among them, and a paste may add rows. A copy only reads: the
// edit stays open, and the cells of the text kinds hold what is typed.
void TDedOzovedUrad::CutToClipboard()
{
    EndOpenEdit();
    const TGridRect R = SaveRange(*this);
    CopySelectionFormats(R, false);
    const bool Always = FNavigation->GetAllowClipboardAlways();
    // The last-row footer's row is copied with the rest but is no data: a
    // paste gives it nothing back, so the cut leaves it as it is. The cut
    // empties what the copy took: a row without height keeps its cells.
    const int Bottom = std::min(R.Bottom, GetRowCount() - GetRowsBelowData() - 1);
    std::vector<int> Cut;
    for (int r = std::max(R.Top, 0); r <= Bottom; ++r)
        if (GetRowHeights(r) > 0)
            Cut.push_back(r);
    // The cut registers no change: an undo of a change of before (an edit
    // the cut ended first among them) would write its text back into the
    // emptied cell, so those entries end.
    TRirEvozUndoRedo* Undo = GetUndoRedo();
    const bool Entries = Undo && Undo->GetItems()->Count() > 0;
    std::vector<TStoredRowCell> Emptied;
    for (const int r : Cut)
        for (int c = R.Left; c <= R.Right; ++c) {
            const TRealCol RC = DisplayToRealCol(ShownColOf(c));
            if (Always || IsEditable(RC, ShownRowOf(r))) {
                SetCellEx(RC, ShownRowOf(r), String());
                if (Entries)
                    Emptied.push_back({ RC, RealRowIndex(ShownRowOf(r)) });
            }
        }
    if (Entries)
        Undo->EndTextEntriesOf(Emptied);
    if (GetShowModified()->GetEnabled())
        for (const int r : Cut)
            SetRowModified(RealRowIndex(ShownRowOf(r)), true);
    if (FNavigation->GetClipboardCutAction() == caRemove && GetOptions().Contains(goRowSelect)) {
        if (int(Cut.size()) == Bottom - R.Top + 1) {
            RemoveRows(ShownRowOf(R.Top), Bottom - R.Top + 1);
        } else {
            TIntList Rows;
            for (const int r : Cut)
                Rows.Add(r);
            RemoveRowList(&Rows);
        }
    }
    FClipLastOp = coCut;
}

void TDedOzovedUrad::CutSelectionToClipboard()
{
    EndOpenEdit();
    const TShownRect Sel = ShownSelection();
    // The cut empties what the copy took: the rows in the user's sight.
    std::optional<GridGuards::TValueGuard<bool>> Seen(std::in_place, FSeenRowsOnly, true);
    CopySelectionToClipboard();
    const bool Always = FNavigation->GetAllowClipboardAlways();
    // Nor do the read-only ones empty, unless the clipboard reaches every
    // cell.
    std::optional<GridGuards::TValueGuard<bool>> KeepLocked(std::in_place, FKeepLocked, !Always);
    if (FMouseActions->GetDisjunctRowSelect()) {
        for (int r = GetFixedRows(); r < GetRowCount(); ++r)
            if (IsCellRowSelected(SelRowOf(ShownRowOf(r))) && !OutOfSight(r)) {
                // Only the shown normal cells went to the clipboard: the
                // fixed and hidden ones stay.
                ClearRect(ShownColOf(GetFixedCols()), ShownRowOf(r),
                    ShownColOf(GetColCount() - GetFixedRightCols() - 1), ShownRowOf(r));
                if (GetShowModified()->GetEnabled())
                    SetRowModified(RealRowIndex(ShownRowOf(r)), true);
            }
    } else if (FMouseActions->GetDisjunctColSelect()) {
        // The footer's cell of a column goes empty, but the calculation the
        // program set there is no text of the column's and stays.
        TFloatingFooter& Footer = *GetFloatingFooter();
        const bool FooterRow = Footer.GetVisible() && Footer.GetFooterStyle() == fsFixedLastRow;
        for (int c = GetFixedCols(); c < GetColCount(); ++c)
            if (const TRealCol Col = DisplayToRealCol(ShownColOf(c)); IsCellColSelected(Col)) {
                const TColumnCalcType Calc = FooterRow ? Footer.GetColumnCalc(Col.Value) : acNONE;
                ClearCols(Col, 1);
                if (Calc != acNONE)
                    GetCellProperties(Col, ShownRowOf(GetRowCount() - 1))->SetCalcType(Calc);
            }
    } else {
        const TShownRect S = ShownSelection();
        TRirEvozUndoRedo* Undo = GetUndoRedo();
        if (Undo)
            Undo->StartSequence();
        try {
            for (const TDisplayRow r : IndexRange(S.Top, S.Bottom)) {
                if (OutOfSight(r.Value))
                    continue;
                for (const TDisplayCol c : IndexRange(S.Left, S.Right)) {
                    const TRealCol RC = RealColIndex(c);
                    if (!Always && !IsEditable(RC, r))
                        continue;
                    if (Undo)
                        Undo->RegisterChange(RC, RealRowIndex(r), GetCellEx(RC, r), String(), ukText);
                    SetCellEx(RC, r, String());
                }
            }
            if (GetShowModified()->GetEnabled())
                for (const TDisplayRow r : IndexRange(S.Top, S.Bottom))
                    if (!OutOfSight(r.Value))
                        SetRowModified(RealRowIndex(r), true);
            // The cells went whole: their looks and objects go too, as a
            // clear takes them (a merged area reaching out of the selection
            // stays). The check boxes that go are part of the cut's undo
            // step: undo gives each cell its own box back with its state.
            if (FNavigation->GetAllowFmtClipboard()) {
                struct TBoxWas {
                    TRealCol Col;
                    TRealRow Row;
                    TUndoBox Box;
                    String State;
                };
                std::vector<TBoxWas> Boxes;
                for (const TDisplayRow r : IndexRange(S.Top, S.Bottom)) {
                    if (!Undo || OutOfSight(r.Value))
                        continue;
                    for (const TDisplayCol c : IndexRange(S.Left, S.Right)) {
                        const TRealCol RC = RealColIndex(c);
                        const TRealRow RR = RealRowIndex(r);
                        const TCellGraphic* Box = ObjectByRealRow(RC, RR);
                        if (!Box)
                            continue;
                        const TCellType Type = Box->GetCellType();
                        if (Type == ctCheckBox || Type == ctDataCheckBox)
                            Boxes.push_back({ RC, RR, { Type, Box->GetCellHAlign(), Box->GetCellVAlign() },
                                Box->GetCellBoolean() ? GetCheckTrue() : GetCheckFalse() });
                        else if (Type == ctTriStateCheckBox)
                            Boxes.push_back({ RC, RR, { Type, Box->GetCellHAlign(), Box->GetCellVAlign() },
                                CheckStateUndoText(Box->GetCellCheckBoxState()) });
                    }
                }
                ClearRect(S.Left, S.Top, S.Right, S.Bottom);
                for (const TBoxWas& B : Boxes) {
                    const TCellGraphic* Now = ObjectByRealRow(B.Col, B.Row);
                    if (!Now || Now->GetCellType() != B.Box.Type)
                        Undo->RegisterBoxRemoved(B.Col, B.Row, B.Box, B.State);
                }
            }
        } catch (...) {
            if (Undo)
                Undo->StopSequence();
            throw;
        }
        if (Undo)
            Undo->StopSequence();
    }
    KeepLocked.reset();
    Seen.reset();
    FClipLastOp = coCut;
    DoCellsChanged(TRect(Sel.Left.Value, Sel.Top.Value, Sel.Right.Value, Sel.Bottom.Value));
    // The rows cut go; a row out of sight stays, as its cells did.
    if (FNavigation->GetClipboardCutAction() == caRemove && GetOptions().Contains(goRowSelect)) {
        if (FMouseActions->GetDisjunctRowSelect()) {
            TIntList Rows;
            for (int r = GetFixedRows(); r < GetRowCount(); ++r)
                if (IsCellRowSelected(SelRowOf(ShownRowOf(r))) && GetRowHeights(r) > 0)
                    Rows.Add(r);
            for (int i = 0; i < Rows.Count(); ++i)
                SetRowSelect(SelRowOf(ShownRowOf(Rows[i])), false);
            RemoveRowList(&Rows);
        } else {
            const TShownRect S = ShownSelection();
            TIntList Rows;
            for (const TDisplayRow r : IndexRange(S.Top, S.Bottom))
                if (GetRowHeights(r.Value) > 0)
                    Rows.Add(r.Value);
            if (Rows.Count() == S.Bottom - S.Top + 1)
                RemoveRows(S.Top, Rows.Count());
            else
                RemoveRowList(&Rows);
        }
    }
    if (NumHiddenColumns() > 0)
        Invalidate();
}

void TDedOzovedUrad::CopyToClipBoardAsHTML()
{
    TGridRect R;
    R.Left = 0;
    R.Top = 0;
    R.Right = GetColCount() - 1;
    R.Bottom = GetRowCount() - 1;
    CopyRectToClipboardAsHTML(R);
}

void TDedOzovedUrad::CopyRectToClipboardAsHTML(const TGridRect& ARect)
{
    // Pictures go to the program's private folder, never to whatever the
    // current folder is; the page refers to them by absolute paths.
    String Dir = GetPrivateTempDirectory();
    if (!Dir.empty() && Dir.back() != u'/')
        Dir += u'/';
    String HTML = SaveRectToHTMLString(ARect, Dir);
    WrapClipboardHTML(HTML);
    const std::string Bytes = StringToUtf8(HTML);
    TBlock Block(Bytes.data(), Bytes.size());
    TClipboardOpen Open(ClipOwner(*this));
    EmptyClipboard();
    Block.SetAs(HTMLFormat());
    WideBlock(Utf8ToString(Bytes)).SetAs(CF_UNICODETEXT);
}

// ---- paste ----

// Editing suspended on a read-only focus cell (FEditDisable) is editing on
// for the grid: each cell is asked whether it takes the text.
bool TDedOzovedUrad::TextPasteAllowedAt(TDisplayCol ACol, TDisplayRow ARow)
{
    return ACol.Value >= 0 && ARow.Value >= 0
        && (GetOptions().Contains(goEditing) || FEditDisable || FNavigation->GetAllowClipboardAlways()
            || FMouseActions->GetRangeSelectAndEdit());
}

int TDedOzovedUrad::SeenRowFrom(int ARow) const
{
    const int End = GetRowCount() - GetRowsBelowData();
    while (ARow >= 0 && ARow < End && GetRowHeights(ARow) == 0)
        ++ARow;
    return ARow;
}

Int64 TDedOzovedUrad::PastedLineRow(int ARow, Int64 Line) const
{
    const int End = GetRowCount() - GetRowsBelowData();
    int r = SeenRowFrom(ARow);
    for (Int64 l = 0; l < Line; ++l) {
        // Past the data no row is passed over.
        if (r + 1 >= End)
            return r + (Line - l);
        r = SeenRowFrom(r + 1);
    }
    return r;
}

void TDedOzovedUrad::NotifyPastedRows(TPoint From, int Left, int Right, const std::vector<int>& Rows, TClipOperation Op)
{
    for (std::size_t i = 0; i < Rows.size();) {
        std::size_t j = i + 1;
        while (j < Rows.size() && Rows[j] == Rows[j - 1] + 1)
            ++j;
        NotifyCellsPasted(From, TRect(Left, Rows[i], Right, Rows[j - 1]), Op);
        i = j;
    }
}

int TDedOzovedUrad::PasteTextAt(TDisplayCol ShownCol, TDisplayRow ShownRow, const String& Text, int& Cols, int& Rows)
{
    EndOpenEdit();
    Cols = 0;
    Rows = 0;
    if (!TextPasteAllowedAt(ShownCol, ShownRow))
        return 0;
    TPastedClipText Pasted = SplitPastedText(Text);
    return PlacePastedText(ShownCol, ShownRow, Pasted, Cols, Rows);
}

int TDedOzovedUrad::PlacePastedText(TDisplayCol ShownCol, TDisplayRow ShownRow, TPastedClipText& Pasted, int& Cols,
    int& Rows)
{
    const int ACol = ShownCol.Value;
    const int ARow = ShownRow.Value;
    Cols = 0;
    Rows = 0;
    if (!TextPasteAllowedAt(ShownCol, ShownRow))
        return 0;
    const bool Always = FNavigation->GetAllowClipboardAlways();
    const bool ColGrow = FNavigation->GetAllowClipboardColGrow();
    const bool RowGrow = FNavigation->GetAllowClipboardRowGrow();
    const bool Insert = FNavigation->GetClipboardPasteAction() == paInsert;
    // The footer's row, or a preview footer's spare row, takes nothing
    // pasted: rows grown for the paste come above it.
    const int FooterRows = GetRowsBelowData();
    TRirEvozUndoRedo* Undo = GetUndoRedo();
    // The sequence opens with the first cell placed: a paste that places
    // none leaves the undo as it was (no step that undoes nothing, and the
    // steps to redo kept).
    bool Sequence = false;
    auto& Lines = Pasted.Lines;
    // The rows and columns the lines need, grown at once rather than line
    // by line (the same grid in the end).
    if (!Insert) {
        std::size_t Widest = 0;
        for (const TPastedClipText::TLine& L : Lines)
            Widest = std::max(Widest, Pasted.PlacedCount(L));
        if (ColGrow && Widest > 0 && ACol + int(Widest) - 1 >= GetColCount())
            SetColCount(ACol + int(Widest));
        int LastRow = SeenRowFrom(ARow);
        for (std::size_t i = 1; i < Lines.size(); ++i)
            if (!Pasted.Remainder(i))
                LastRow = SeenRowFrom(LastRow + 1);
        if (RowGrow && LastRow >= GetRowCount() - FooterRows)
            SetRowCount(LastRow + 1 + FooterRows);
    }
    int n = 0, Counted = 0;
    int MaxC = -1, MaxR = -1;
    // The rows a cell was written in, in order: a row whose cells under the
    // paste all refused it (read-only) took nothing and is not modified.
    std::vector<int> WroteRows;
    // Each line goes to the next row in the user's sight.
    int r = SeenRowFrom(ARow);
    // The fields of the line being placed.
    std::vector<String> LineFields;
    // One repaint at the end, not one per cell.
    BeginUpdate();
    struct TEndUpdate {
        TDedOzovedUrad& G;
        ~TEndUpdate() { G.EndUpdate(); }
    } EndUpdateAtExit { *this };
    try {
        for (std::size_t li = 0; li < Lines.size(); ++li) {
            TPastedClipText::TLine& L = Lines[li];
            ++Counted;
            ImportNotification(FPasteAll ? isImportNewRow : isImportSelRow, r);
            if (Pasted.Remainder(li)) {
                ++n; // the empty remainder after a final line break
                break;
            }
            if (Insert && !L.Empty)
                InsertRows(ShownRowOf(r), 1);
            TPastedClipText::FieldsOf(L, LineFields);
            // The line is in its fields now: its memory serves those to come.
            String().swap(L.Text);
            int c = ACol;
            for (std::size_t fi = 0; fi < L.Count; ++fi, ++c) {
                if (!Pasted.Placed(L, fi))
                    continue;
                ++n;
                if (ColGrow && c >= GetColCount())
                    SetColCount(c + 1);
                // The footer's row, or its spare row, takes nothing pasted.
                if (c >= GetColCount() || r >= GetRowCount() - GetRowsBelowData())
                    continue;
                if (!Always && !IsEditable(DisplayToRealCol(ShownColOf(c)), ShownRowOf(r)))
                    continue;
                // The field is this cell's alone: the hooks may change it, and
                // it moves into the cell unless a hook wants it afterwards.
                String& Field = LineFields[fi];
                bool Allow = true;
                const bool Wide = Field.starts_with(u"|\\");
                String W;
                if (Wide) {
                    W = DecodeWideCellText(Field);
                    if (OnClipboardBeforePasteWideCell)
                        InEditHandler([&] { OnClipboardBeforePasteWideCell(this, c, r, W, Allow); });
                    Field = EncodeWideCellText(W);
                } else if (OnClipboardBeforePasteCell) {
                    InEditHandler([&] { OnClipboardBeforePasteCell(this, c, r, Field, Allow); });
                }
                if (!Allow)
                    continue;
                const bool After = !Wide && OnClipboardAfterPasteCell;
                // Inside a selection paste of several goes, the paste's
                // own step takes the cells.
                if (Undo && !Sequence && !FPasteUndoStep.Active) {
                    Undo->StartSequence();
                    Sequence = true;
                }
                PasteCell(ShownColOf(c), ShownRowOf(r), After ? String(Field) : std::move(Field));
                MaxC = std::max(MaxC, c);
                MaxR = std::max(MaxR, r);
                if (WroteRows.empty() || WroteRows.back() != r)
                    WroteRows.push_back(r);
                if (Wide) {
                    if (OnClipboardAfterPasteWideCell)
                        InEditHandler([&] { OnClipboardAfterPasteWideCell(this, c, r, W); });
                } else if (After) {
                    InEditHandler([&] { OnClipboardAfterPasteCell(this, c, r, Field); });
                }
            }
            if (!L.Empty)
                Cols = int(L.Count);
            // The next line goes to the next row when text follows.
            const bool More = li + 1 < Lines.size() && !Pasted.Remainder(li + 1);
            if (More) {
                r = SeenRowFrom(r + 1);
                if (RowGrow && !Insert && r == GetRowCount() - FooterRows)
                    SetRowCount(GetRowCount() + 1);
            }
        }
    } catch (...) {
        if (Sequence)
            Undo->StopSequence();
        throw;
    }
    Rows = Counted - 1;
    if (Rows == 0 && Cols > 0)
        Rows = 1;
    if (Sequence)
        Undo->StopSequence();
    if (WroteRows.empty())
        NotifyCellsPasted(FClipTopLeft, TRect(ACol, ARow, MaxC, MaxR), FClipLastOp);
    NotifyPastedRows(FClipTopLeft, ACol, MaxC, WroteRows, FClipLastOp);
    if (MaxC >= 0)
        DoCellsChanged(
            TRect(DisplayToRealCol(ShownColOf(ACol)).Value, ARow, DisplayToRealCol(ShownColOf(MaxC)).Value, MaxR));
    return n;
}

int TDedOzovedUrad::PasteFromClipboardFormats(TDisplayCol ShownCol, TDisplayRow ShownRow, int& Cols, int& Rows)
{
    EndOpenEdit();
    int ACol = ShownCol.Value;
    int ARow = ShownRow.Value;
    Cols = 0;
    Rows = 0;
    if (UsesCellsClipboardFormat() && IsClipboardFormatAvailable(CellsFormat())) {
        // The stream is read while the clipboard holds it open; it closes
        // before the grid changes, where hooks may want it.
        std::optional<TOpenClipboardBlock> Block(std::in_place, ClipOwner(*this), CellsFormat());
        if (!Block->Data)
            return 0;
        TBytesReader M(Block->Data, Block->Size);
        bool Began = false;
        struct TEnd {
            TDedOzovedUrad& G;
            bool& Began;
            ~TEnd()
            {
                if (Began)
                    G.EndClipboardPaste();
            }
        } End { *this, Began };
        return PasteCellStream(ACol, ARow, M, Cols, Rows, [&] {
            Block.reset();
            BeginClipboardPaste();
            Began = true;
        });
    }
    if (FNavigation->GetAllowRTFClipboard() && IsClipboardFormatAvailable(RTFFormat())) {
        String Text;
        ClipboardWideText(ClipOwner(*this), RTFFormat(), Text);
        // A row without height takes nothing pasted: the text goes to the
        // next row in sight, as a text's first line does.
        const int Row = SeenRowFrom(ARow);
        if ((Row == ARow || Row < GetRowCount() - GetRowsBelowData())
            && IsEditable(DisplayToRealCol(ShownColOf(ACol)), ShownRowOf(Row)))
            PasteCell(ShownColOf(ACol), ShownRowOf(Row), Text);
        Cols = 1;
        Rows = 1;
        return 0;
    }
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !TextPasteAllowedAt(ShownCol, ShownRow))
        return 0;
    // The text is split where the clipboard holds it, up to its first NUL,
    // each field copied once into a text of its own; the clipboard closes
    // before the grid changes, where hooks may want it.
    TPastedClipText Pasted;
    {
        TOpenClipboardBlock Block(ClipOwner(*this), CF_UNICODETEXT);
        if (!Block.Data)
            return 0;
        StringView Text(static_cast<const Char*>(Block.Data), Block.Size / sizeof(Char));
        Text = Text.substr(0, FindUnit(Text, Char(0)));
        if (Text.empty())
            return 0;
        TLineSink Sink { Pasted, Text };
        SplitClipText(Text, Sink);
    }
    return PlacePastedText(ShownCol, ShownRow, Pasted, Cols, Rows);
}

void TDedOzovedUrad::PasteFromClipboard()
{
    ImportNotification(isImportStart, -1);
    FPasteAll = true;
    struct TReset {
        bool& F;
        ~TReset() { F = false; }
    } Reset { FPasteAll };
    int Cols = 0, Rows = 0;
    const int C0 = GetSaveStartCol(), R0 = GetSaveStartRow();
    PasteFromClipboardFormats(ShownColOf(C0), ShownRowOf(R0), Cols, Rows);
    ImportNotification(isImportDone, -1);
    TGridRect R;
    R.Left = C0;
    R.Top = R0;
    R.Right = C0 + Cols - 1;
    // Down to the last line's row: the lines passed over rows without
    // height.
    R.Bottom = Rows > 0 ? int(PastedLineRow(R0, Rows - 1)) : R0 + Rows - 1;
    DoClipboardPasteDone(R);
    RecalcFooters();
}

void TDedOzovedUrad::PasteSelectionFromClipboard()
{
    EndOpenEdit();
    // Every cell the paste writes, in however many goes, is one undo step.
    struct TOneStep {
        TDedOzovedUrad& G;
        TOneStep(TDedOzovedUrad& AG) : G(AG) { G.FPasteUndoStep = { true, false }; }
        ~TOneStep()
        {
            const bool Open = G.FPasteUndoStep.Open;
            G.FPasteUndoStep = {};
            if (TRirEvozUndoRedo* Undo = G.GetUndoRedo(); Undo && Open)
                Undo->StopSequence();
        }
    } OneStep { *this };
    ImportNotification(isImportStart, -1);
    FPasteAll = false;
    int Cols = 0, Rows = 0;
    GrowRangeOverMerges();
    const TShownRect Sel = ShownSelection();
    const bool RowSel = GetOptions().Contains(goRowSelect);
    const int n = PasteFromClipboardFormats(RowSel ? ShownColOf(GetFixedCols()) : Sel.Left, Sel.Top, Cols, Rows);
    if (!FNavigation->GetAllowSmartClipboard()) {
        ImportNotification(isImportDone, -1);
        if (Cols > 0 && Rows > 0) {
            DoClipboardPasteDone(GridRectOf(
                { Sel.Left, Sel.Top, Sel.Left + (Cols - 1), ShownRowOf(int(PastedLineRow(Sel.Top.Value, Rows - 1))) }));
            RecalcFooters();
        }
        return;
    }
    // The rows of the selection in the user's sight: a row without height
    // takes nothing pasted, as the first paste above passed over it.
    std::vector<TDisplayRow> Seen;
    for (const TDisplayRow r : IndexRange(Sel.Top, Sel.Bottom))
        if (GetRowHeights(r.Value) > 0)
            Seen.push_back(r);
    const int Area = int(Seen.size()) * (Sel.Right - Sel.Left + 1);
    if (n >= Area) {
        ImportNotification(isImportDone, -1);
        return;
    }
    const bool Always = FNavigation->GetAllowClipboardAlways();
    auto Editable = [&](TDisplayCol c, TDisplayRow r) { return Always || IsEditable(DisplayToRealCol(c), r); };
    // One value through the paste events into a cell.
    auto Put = [&](TDisplayCol c, TDisplayRow r, String Value) {
        bool Allow = true;
        if (OnClipboardBeforePasteCell)
            InEditHandler([&] { OnClipboardBeforePasteCell(this, c.Value, r.Value, Value, Allow); });
        if (!Allow)
            return;
        PasteCell(c, r, Value);
        NotifyCellsPasted(FClipTopLeft, TRect(c.Value, r.Value, c.Value, r.Value), coCopy);
        if (OnClipboardAfterPasteCell)
            InEditHandler([&] { OnClipboardAfterPasteCell(this, c.Value, r.Value, Value); });
    };
    const TRect SelRect(Sel.Left.Value, Sel.Top.Value, Sel.Right.Value, Sel.Bottom.Value);
    BeginClipboardPaste();
    const TDisplayRow Top = Seen.front();
    if (n == 1 && Area > 1) {
        const TRealCol RC = DisplayToRealCol(Sel.Left);
        String Value = GetCellEx(RC, Top);
        if (HasCheckBox(RC, Top)) {
            // The box the corner shows: a covered corner shows its area's
            // first cell in view, not the box it keeps itself. A data box
            // shows its text also while a narrow-down keeps a mark in its
            // object: the mark is no state of the cell's.
            const TStoredCell Shown = BaseCell(RC, Top);
            bool State = false;
            {
                GridGuards::TValueGuard Marks(FNarrowDownActive, false);
                GetCheckBoxState(Shown.Col, RealRowIndex(Shown.Row), State);
            }
            Value = State ? GetCheckTrue() : GetCheckFalse();
        }
        for (const TDisplayRow r : Seen)
            for (const TDisplayCol c : IndexRange(Sel.Left, Sel.Right))
                if ((c != Sel.Left || r != Top) && Editable(c, r))
                    Put(c, r, Value);
    }
    EndClipboardPaste();
    const bool OneCol = Sel.Left == Sel.Right, OneRow = Sel.Top == Sel.Bottom;
    if (n > 1 && (OneCol || OneRow)) {
        const TRealCol RC = DisplayToRealCol(Sel.Left);
        const String First = GetCellEx(RC, Top);
        const String Second = OneCol ? GetCellEx(RC, Seen[1]) : GetCellEx(DisplayToRealCol(Sel.Left + 1), Top);
        const TFormatSettings& FS = ProcessFormatSettings();
        // The cells of the selection in order, column by column.
        std::vector<std::pair<TDisplayCol, TDisplayRow>> Cells;
        for (const TDisplayCol c : IndexRange(Sel.Left, Sel.Right))
            for (const TDisplayRow r : Seen)
                Cells.emplace_back(c, r);
        auto Series = [&](auto&& Text, auto&& NextValue) {
            for (const auto& [c, r] : Cells) {
                if (Editable(c, r))
                    Put(c, r, Text());
                NextValue();
            }
        };
        bool Done = true;
        try {
            if (IsDateLike(First, FS) && IsDateLike(Second, FS)) {
                const TDateTime D1 = StrToDateTime(First, FS);
                const TDateTime D2 = StrToDateTime(Second, FS);
                Word y1, m1, d1, y2, m2, d2;
                DecodeDate(D1, y1, m1, d1);
                DecodeDate(D2, y2, m2, d2);
                const TDateTime Diff = TDateTime(double(D2) - double(D1));
                const bool TimeOnly = First.find(FS.DateSeparator) == String::npos;
                const int dy = int(y2) - int(y1), dm = int(m2) - int(m1), dd = int(d2) - int(d1);
                // Each value from the first, so a day a short month cut
                // comes back in the next long one.
                int Step = 0;
                TDateTime V = D1;
                Series([&] { return TimeOnly ? FormatDateTime(FS.LongTimeFormat, V, FS) : DateToStr(V, FS); },
                    [&] { V = DateSeriesValue(dy, dm, dd, D1, Diff, ++Step); });
            } else if (First.find(FS.DecimalSeparator) != String::npos
                || Second.find(FS.DecimalSeparator) != String::npos) {
                double V = StrToFloat(First, FS);
                const double Step = StrToFloat(Second, FS) - V;
                Series([&] { return Format(GetFloatFormat(), { V }, FS); }, [&] { V += Step; });
            } else if (int a, b; TryStrToInt(First, a) && TryStrToInt(Second, b)) {
                Int64 V = a;
                const Int64 Step = Int64(b) - a;
                Series([&] { return IntToStr(V); }, [&] { V += Step; });
            } else {
                Done = false;
            }
        } catch (const EConvertError&) {
            // A text that is no date or number ends the series where it is.
        }
        if (Done) {
            DoCellsChanged(SelRect);
            return;
        }
        const int k = n - 1;
        const TPoint Corner(Sel.Left.Value, Sel.Top.Value);
        if (OneCol) {
            // Each row in sight takes the text of the row k rows in sight
            // above it.
            std::vector<int> Filled;
            for (std::size_t p = std::size_t(k); p < Seen.size(); ++p) {
                if (Editable(Sel.Left, Seen[p]))
                    Put(Sel.Left, Seen[p], GetCellEx(RC, Seen[p - std::size_t(k)]));
                Filled.push_back(Seen[p].Value);
            }
            NotifyPastedRows(Corner, Sel.Left.Value, Sel.Left.Value, Filled, coCopy);
        } else {
            for (const TDisplayCol c : IndexRange(Sel.Left + k, Sel.Right))
                if (Editable(c, Top))
                    Put(c, Top, GetCellEx(DisplayToRealCol(c - k), Top));
            NotifyCellsPasted(Corner, TRect(Sel.Left.Value + k, Top.Value, Sel.Right.Value, Top.Value), coCopy);
        }
    }
    if (!OneCol && !OneRow) {
        // A block repeated down and across the selection.
        int C2 = 0, R2 = 0;
        if (Rows == 1) {
            for (std::size_t p = 1; p < Seen.size(); ++p)
                PasteFromClipboardFormats(Sel.Left, Seen[p], C2, R2);
            SetSelection(Sel);
        }
        if (Cols == 1) {
            for (const TDisplayCol c : IndexRange(Sel.Left + 1, Sel.Right))
                PasteFromClipboardFormats(c, Sel.Top, C2, R2);
            SetSelection(Sel);
        }
    }
    ImportNotification(isImportDone, -1);
    DoCellsChanged(SelRect);
    DoClipboardPasteDone(GridRectOf(Sel));
    RecalcFooters();
}

void TDedOzovedUrad::SetSelectionAsText(const String& Value)
{
    const TGridRect Sel = GridRectOf(ShownSelection());
    // The footer's row, or a preview footer's spare row, is no data row:
    // text running past the last data row grows the data above it.
    const int FooterRows = GetRowsBelowData();
    TPastedClipText Pasted = SplitPastedText(Value);
    const auto& Lines = Pasted.Lines;
    std::vector<String> LineFields;
    // A row without height takes no line, as in a paste; past the rows in
    // sight the data grows by a row.
    int r = SeenRowFrom(Sel.Top), MaxC = Sel.Left, MaxR = Sel.Top;
    if (r != Sel.Top && r == GetRowCount() - FooterRows)
        SetRowCount(GetRowCount() + 1);
    for (std::size_t li = 0; li < Lines.size(); ++li) {
        const TPastedClipText::TLine& L = Lines[li];
        if (Pasted.Remainder(li))
            break;
        TPastedClipText::FieldsOf(L, LineFields);
        int c = Sel.Left;
        for (std::size_t fi = 0; fi < L.Count; ++fi, ++c) {
            if (!Pasted.Placed(L, fi))
                continue;
            if (c >= GetColCount())
                SetColCount(c + 1);
            SetGridCell(DisplayToRealCol(ShownColOf(c)), ShownRowOf(r), std::move(LineFields[fi]));
            MaxC = std::max(MaxC, c);
            MaxR = std::max(MaxR, r);
        }
        const bool More = li + 1 < Lines.size() && !Pasted.Remainder(li + 1);
        if (More) {
            r = SeenRowFrom(r + 1);
            if (r == GetRowCount() - FooterRows)
                SetRowCount(GetRowCount() + 1);
        }
    }
    DoCellsChanged(
        TRect(DisplayToRealCol(ShownColOf(Sel.Left)).Value, Sel.Top, DisplayToRealCol(ShownColOf(MaxC)).Value, MaxR));
    Invalidate();
}

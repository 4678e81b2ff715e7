/*
 * Gives a memo rich-text behaviour while drawing and measuring the text itself. The memo still
 * holds the plain text. A parallel vector of cells, one per character plus one for the end,
 * records each character's format index, its paragraph's alignment and a soft-break flag. Formats
 * are interned in m_formats, whose index 0 follows the control's font. Rich-edit messages such as
 * EM_SETCHARFORMAT, EM_FORMATRANGE and EM_GETTEXTRANGE are answered in DefaultHandler from these
 * tables. Painting, measuring and printing read a TRichDocument snapshot built lazily from the
 * lines and cells. ContentChanged drops every derived cache, and edits to cells or the format
 * table call it.
 */
#include "platform/vcl/RichEdit.h"

#include <algorithm>
#include <climits>

#include "platform/gdi/SysColors.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/ControlPaint.h"
#include "platform/win/Window.h"

QT_PUBLISHED(TTextAttributes, QT_PROP(Name), QT_PROP(Size), QT_PROP(Style), QT_PROP(Color))
QT_PUBLISHED(TRichEditStrings)
QT_PUBLISHED(TCustomRichEdit, QT_PROP(PlainText))
QT_PUBLISHED(TRichEdit)

namespace {

// Pixels per inch assumed for on-screen layout and for devices that report none. It also converts
// between points and pixel heights.
constexpr int kScreenDpi = 96;


} // namespace

// ---- TTextAttributes ----

CHARFORMAT2W TTextAttributes::Get() const
{
    CHARFORMAT2W f;
    // Selected attributes query with SCF_SELECTION and default ones with SCF_DEFAULT. In this
    // control's EM_GETCHARFORMAT, the latter reads format 0.
    m_edit->Perform(EM_GETCHARFORMAT, m_type == atSelected ? SCF_SELECTION : SCF_DEFAULT, reinterpret_cast<LPARAM>(&f));
    return f;
}

void TTextAttributes::Set(const CHARFORMAT2W& F)
{
    m_edit->Perform(EM_SETCHARFORMAT, m_type == atSelected ? SCF_SELECTION : SCF_DEFAULT, reinterpret_cast<LPARAM>(&F));
}

String TTextAttributes::GetName() const
{
    return Get().szFaceName;
}

void TTextAttributes::SetName(const String& v)
{
    CHARFORMAT2W f;
    f.dwMask = CFM_FACE;
    // At most LF_FACESIZE - 1 characters are copied, so a longer face name is cut short.
    std::copy_n(v.begin(), std::min<std::size_t>(v.size(), LF_FACESIZE - 1), f.szFaceName);
    Set(f);
}

int TTextAttributes::GetSize() const
{
    // yHeight is in twentieths of a point, so 240 reads as 12.
    return Get().yHeight / 20;
}

void TTextAttributes::SetSize(int v)
{
    CHARFORMAT2W f;
    f.dwMask = CFM_SIZE;
    // The clamp to 1..1638 points keeps the twips value within 32760; e.g. 12 points becomes 240.
    f.yHeight = std::clamp(v, 1, 1638) * 20;
    Set(f);
}

int TTextAttributes::GetHeight() const
{
    // A negative pixel height at kScreenDpi: 12 points gives -MulDiv(12, 96, 72) = -16.
    return -MulDiv(GetSize(), kScreenDpi, 72);
}

void TTextAttributes::SetHeight(int v)
{
    // The sign is ignored: -16 or 16 pixels both become MulDiv(16, 72, 96) = 12 points.
    SetSize(MulDiv(std::abs(v), 72, kScreenDpi));
}

TFontStyles TTextAttributes::GetStyle() const
{
    const CHARFORMAT2W f = Get();
    TFontStyles s;
    if (f.dwEffects & CFE_BOLD)
        s.Include(fsBold);
    if (f.dwEffects & CFE_ITALIC)
        s.Include(fsItalic);
    if (f.dwEffects & CFE_UNDERLINE)
        s.Include(fsUnderline);
    if (f.dwEffects & CFE_STRIKEOUT)
        s.Include(fsStrikeOut);
    return s;
}

void TTextAttributes::SetStyle(TFontStyles v)
{
    CHARFORMAT2W f;
    f.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    f.dwEffects = (v.Contains(fsBold) ? CFE_BOLD : 0) | (v.Contains(fsItalic) ? CFE_ITALIC : 0)
        | (v.Contains(fsUnderline) ? CFE_UNDERLINE : 0) | (v.Contains(fsStrikeOut) ? CFE_STRIKEOUT : 0);
    Set(f);
}

TColor TTextAttributes::GetColor() const
{
    const CHARFORMAT2W f = Get();
    // Automatic colour reads as clWindowText, which SetColor maps back to automatic, so the value
    // round-trips.
    return (f.dwEffects & CFE_AUTOCOLOR) ? clWindowText : TColor(f.crTextColor);
}

void TTextAttributes::SetColor(TColor v)
{
    CHARFORMAT2W f;
    f.dwMask = CFM_COLOR;
    // clWindowText and clDefault both mean automatic colour, which follows the system text colour
    // instead of a fixed RGB.
    if (v == clWindowText || v == clDefault)
        f.dwEffects = CFE_AUTOCOLOR;
    else
        f.crTextColor = COLORREF(ColorToRGB(v));
    Set(f);
}

void TTextAttributes::Assign(TPersistent* Source)
{
    CHARFORMAT2W f;
    if (auto* font = dynamic_cast<TFont*>(Source)) {
        f.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR;
        const String& name = font->GetName();
        std::copy_n(name.begin(), std::min<std::size_t>(name.size(), LF_FACESIZE - 1), f.szFaceName);
        // A size below 1 point is raised to 1; unlike SetSize, no upper clamp is applied here.
        f.yHeight = std::max(1, font->GetSize()) * 20;
        const TFontStyles s = font->GetStyle();
        f.dwEffects = (s.Contains(fsBold) ? CFE_BOLD : 0) | (s.Contains(fsItalic) ? CFE_ITALIC : 0)
            | (s.Contains(fsUnderline) ? CFE_UNDERLINE : 0) | (s.Contains(fsStrikeOut) ? CFE_STRIKEOUT : 0);
        if (font->GetColor() == clWindowText || font->GetColor() == clDefault)
            f.dwEffects |= CFE_AUTOCOLOR;
        else
            f.crTextColor = COLORREF(ColorToRGB(font->GetColor()));
        Set(f);
        return;
    }
    if (auto* other = dynamic_cast<TTextAttributes*>(Source)) {
        f = other->Get();
        // All effects come from the other attributes, but only face, size, the four styles and
        // colour are applied.
        f.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR;
        Set(f);
        return;
    }
    TPersistent::Assign(Source);
}

void TTextAttributes::AssignTo(TPersistent* Dest)
{
    auto* font = dynamic_cast<TFont*>(Dest);
    // Only a font is handled as a target; anything else goes to the base class.
    if (!font)
        return TPersistent::AssignTo(Dest);
    font->SetName(GetName());
    font->SetSize(GetSize());
    font->SetStyle(GetStyle());
    font->SetColor(GetColor());
}

// ---- TRichEditStrings ----

TRichEditStrings::TRichEditStrings(TCustomRichEdit* Edit) : TMemoStrings(Edit), m_rich(Edit) { }

void TRichEditStrings::LoadFromStream(TStream& Stream, TEncoding* Encoding)
{
    if (m_rich->GetPlainText()) {
        TMemoStrings::LoadFromStream(Stream, Encoding);
        return;
    }
    // In rich mode the rest of the stream is taken as RTF bytes, and Encoding is not used.
    const Int64 size = Stream.GetSize() - Stream.GetPosition();
    std::string bytes;
    if (size > 0) {
        bytes.resize(std::size_t(size));
        // Shrinks to what Read returned, so a short read keeps only the bytes read, and a negative
        // result keeps none.
        bytes.resize(std::size_t(std::max<Int64>(0, Stream.Read(bytes.data(), size))));
    }
    m_rich->SetRtf(bytes);
}

void TRichEditStrings::SaveToStream(TStream& Stream, TEncoding* Encoding) const
{
    if (m_rich->GetPlainText()) {
        TMemoStrings::SaveToStream(Stream, Encoding);
        return;
    }
    const std::string rtf = m_rich->GetRtf();
    // The RTF bytes are written as GetRtf returns them, again without Encoding.
    Stream.WriteBuffer(rtf.data(), Int64(rtf.size()));
}

// ---- TCustomRichEdit ----

TCustomRichEdit::TCustomRichEdit(TComponent* AOwner)
    : TCustomMemo(AOwner), m_selAttributes(std::make_unique<TTextAttributes>(this, atSelected)),
      m_defAttributes(std::make_unique<TTextAttributes>(this, atDefaultText))
{
    // Replaces the memo's plain lines with lines that load and save RTF unless PlainText is set.
    ReplaceLines(std::make_unique<TRichEditStrings>(this));
    // Format 0 starts as the control's font. The cells start at one per character plus the end
    // cell.
    m_formats[0] = FontFormat();
    m_cells.assign(std::size_t(TextLength()) + 1, TCell {});
}

TCustomRichEdit::~TCustomRichEdit() = default;

TRichCharFormat TCustomRichEdit::FontFormat() const
{
    TFont* font = const_cast<TCustomRichEdit*>(this)->GetFont();
    TRichCharFormat f;
    f.Face = font->GetName();
    // Twips from points, at least 20: a 12-point font gives Size 240.
    f.Size = std::max(1, font->GetSize()) * 20;
    const TFontStyles s = font->GetStyle();
    f.Bold = s.Contains(fsBold);
    f.Italic = s.Contains(fsItalic);
    f.Underline = s.Contains(fsUnderline);
    f.StrikeOut = s.Contains(fsStrikeOut);
    f.AutoColor = font->GetColor() == clWindowText || font->GetColor() == clDefault;
    // Automatic colour stores 0, so two automatic formats never differ by a leftover colour.
    f.Color = f.AutoColor ? 0 : COLORREF(ColorToRGB(font->GetColor()));
    return f;
}

std::uint16_t TCustomRichEdit::Intern(const TRichCharFormat& F)
{
    // Index 0 follows the control's font; anything equal to it now shares
    // that fate, as unformatted text does.
    for (std::size_t i = 0; i < m_formats.size(); ++i)
        if (m_formats[i] == F)
            return std::uint16_t(i);
    // Indexes must fit a uint16_t. Once 0xFFFF formats exist, an unused slot other than 0 is
    // reused, and if all are in use, F falls back to format 0.
    if (m_formats.size() >= 0xFFFF) {
        // Rarely reached: drop formats no character uses any more.
        std::vector<bool> used(m_formats.size(), false);
        used[0] = true;
        // A slot counts as used if any cell or the pending insertion cell refers to it.
        for (const TCell& c : m_cells)
            used[c.Format] = true;
        if (m_insertCell)
            used[m_insertCell->Format] = true;
        for (std::size_t i = 1; i < m_formats.size(); ++i)
            if (!used[i]) {
                m_formats[i] = F;
                return std::uint16_t(i);
            }
        return 0;
    }
    m_formats.push_back(F);
    return std::uint16_t(m_formats.size() - 1);
}

TCustomRichEdit::TCell TCustomRichEdit::CellForInsert(int Offset) const
{
    // m_insertCell is a format chosen with an empty selection. It applies to the next typed text
    // until CheckSelection sees the selection move.
    if (m_insertCell)
        return *m_insertCell;
    // Inside a paragraph new text continues the character before it; at a
    // paragraph's start, the one it pushes along.
    const int line = LineOfOffset(Offset);
    const bool paraStart = Offset == LineStart(line);
    const std::size_t at = paraStart ? std::size_t(Offset) : std::size_t(Offset - 1);
    // The min keeps the index inside the cells. E.g. offset 5 in mid-paragraph uses cell 4, while
    // a paragraph starting at 5 uses cell 5.
    return m_cells[std::min(at, m_cells.size() - 1)];
}

// Keeps m_cells in step with an edit that replaced OldLength characters at Start with NewLength
// new ones. It sizes the cells from TextLength(), so it runs once the memo's text already holds
// the change.
void TCustomRichEdit::TextReplaced(int Start, int OldLength, int NewLength)
{
    // Both values are clamped so the erase stays inside the cells. Start may reach the end cell,
    // and OldLength is cut to the characters after Start.
    Start = std::clamp(Start, 0, int(m_cells.size()) - 1);
    OldLength = std::clamp(OldLength, 0, int(m_cells.size()) - 1 - Start);
    // The format comes from the text as it was: the character before the
    // change (unchanged) or the first one after it.
    TCell ins;
    if (m_insertCell) {
        ins = *m_insertCell;
    } else if (Start > 0 && !(Start == LineStart(LineOfOffset(Start)))) {
        ins = m_cells[std::size_t(Start - 1)];
    } else {
        ins = m_cells[std::size_t(Start + OldLength)];
    }
    // Inserted characters are never soft breaks, even when copied from a break's cell.
    ins.Soft = false;
    m_cells.erase(m_cells.begin() + Start, m_cells.begin() + Start + OldLength);
    m_cells.insert(m_cells.begin() + Start, std::size_t(std::max(0, NewLength)), ins);
    const std::size_t want = std::size_t(TextLength()) + 1;
    // If the given lengths disagree with the text, the cells are padded with the last cell or cut
    // to one more than the text length.
    if (m_cells.size() != want)
        m_cells.resize(want, m_cells.empty() ? TCell {} : m_cells.back());
    // New breaks take the alignment of the paragraph they split.
    const int line = LineOfOffset(std::min(Start + std::max(0, NewLength), TextLength()));
    // The cell after a paragraph's last character is its mark, which holds the paragraph's
    // alignment. The paragraph containing the end of the new text is the one its breaks split.
    const TRichAlignment align = m_cells[std::size_t(LineStart(line) + LineLength(line))].Align;
    for (int i = Start; i < Start + NewLength && i < int(m_cells.size()); ++i)
        m_cells[std::size_t(i)].Align = align;
    // While SetDocument runs (m_loading above 0), caches are rebuilt once at its end instead.
    if (m_loading == 0)
        ContentChanged();
}

void TCustomRichEdit::ContentChanged()
{
    // Each derived cache is dropped and rebuilt on next use; LayoutChanged and Invalidate then
    // make the memo re-lay and repaint.
    m_snapshot.reset();
    m_lineXs.clear();
    m_lineHeight = 0;
    m_rangeCache.reset();
    LayoutChanged();
    Invalidate();
    if (m_loading == 0)
        NotifyResize();
}

const TRichDocument& TCustomRichEdit::Snapshot() const
{
    // Built once per content change and kept until ContentChanged resets it.
    if (!m_snapshot) {
        TRichDocument doc;
        doc.Formats = m_formats;
        doc.Paragraphs.clear();
        doc.Paragraphs.reserve(std::size_t(LineCount()));
        for (int l = 0; l < LineCount(); ++l) {
            TRichParagraph p;
            p.Text = LineText(l);
            const std::size_t start = std::size_t(LineStart(l));
            p.Formats.reserve(p.Text.size());
            for (std::size_t i = 0; i < p.Text.size(); ++i)
                p.Formats.push_back(m_cells[start + i].Format);
            // The cell just past the paragraph's text is its mark. It supplies the alignment, the
            // soft-break flag and the format of the break itself.
            const TCell& mark = m_cells[start + p.Text.size()];
            p.MarkFormat = mark.Format;
            p.Alignment = mark.Align;
            // The last paragraph has no break after it, so it is never marked soft.
            p.SoftBreak = mark.Soft && l + 1 < LineCount();
            doc.Paragraphs.push_back(std::move(p));
        }
        m_snapshot = std::move(doc);
    }
    return *m_snapshot;
}

TRichDocument TCustomRichEdit::GetDocument() const
{
    return Snapshot();
}

// Replaces text and formats together. The lines come from the paragraphs, and formats are
// re-interned into a fresh table whose index 0 is the current font. The cells are rebuilt so that
// each paragraph's characters, its mark and, between paragraphs, a second cell for the LF line up
// with the text.
void TCustomRichEdit::SetDocument(const TRichDocument& Doc)
{
    std::vector<String> lines;
    lines.reserve(Doc.Paragraphs.size());
    for (const TRichParagraph& p : Doc.Paragraphs) {
        String s = p.Text;
        // A line break inside a paragraph's text would split the line.
        std::replace(s.begin(), s.end(), u'\r', u' ');
        std::replace(s.begin(), s.end(), u'\n', u' ');
        lines.push_back(std::move(s));
    }
    // An empty document still yields one empty line and, below, one end cell.
    if (lines.empty())
        lines.emplace_back();
    {
        ++m_loading;
        // The guard undoes the increment on leaving the block, even through an exception.
        struct Done { int& n; ~Done() { --n; } } done { m_loading };
        m_insertCell.reset();
        m_formats.assign(1, FontFormat());
        std::vector<std::uint16_t> map(Doc.Formats.size(), 0);
        for (std::size_t i = 0; i < Doc.Formats.size(); ++i)
            map[i] = Intern(Doc.Formats[i]);
        // Format indexes the document's table does not have fall back to 0.
        auto mapped = [&](std::uint16_t f) { return f < map.size() ? map[f] : std::uint16_t(0); };
        std::vector<TCell> cells;
        for (std::size_t pi = 0; pi < Doc.Paragraphs.size(); ++pi) {
            const TRichParagraph& p = Doc.Paragraphs[pi];
            for (std::size_t i = 0; i < p.Text.size(); ++i)
                cells.push_back({ mapped(i < p.Formats.size() ? p.Formats[i] : 0), p.Alignment, false });
            const TCell mark { mapped(p.MarkFormat), p.Alignment, p.SoftBreak };
            cells.push_back(mark);
            if (pi + 1 < Doc.Paragraphs.size())
                cells.push_back(mark); // the LF of the break
        }
        if (cells.empty())
            cells.push_back({});
        SetAllLines(std::move(lines));
        // The cells are assigned after the lines, replacing whatever the line change left in
        // m_cells. They are then padded to TextLength() + 1 with the last cell.
        m_cells = std::move(cells);
        m_cells.resize(std::size_t(TextLength()) + 1, m_cells.back());
    }
    // Outside the loading block, so caches are dropped and the size is reported once.
    ContentChanged();
    // The new text may have moved the selection; CheckSelection reports that.
    CheckSelection();
}

void TCustomRichEdit::SetRtf(const std::string& Bytes)
{
    TRichDocument doc;
    // RTF text without its own formatting takes the control's current font format.
    ReadRtf(Bytes, FontFormat(), doc);
    SetDocument(doc);
}

void TCustomRichEdit::SetWordWrap(bool v)
{
    // Only a real change notifies, since wrapping changes the size needed.
    const bool changed = v != GetWordWrap();
    TCustomMemo::SetWordWrap(v);
    if (changed)
        NotifyResize();
}

TRichFonts& TCustomRichEdit::ScreenFonts()
{
    if (!m_screenFonts)
        m_screenFonts = std::make_unique<TRichFonts>(kScreenDpi, kScreenDpi);
    return *m_screenFonts;
}

TSize TCustomRichEdit::RequiredSize()
{
    TMeasureDC m;
    TRichLayout layout;
    const TRect fr = FormatRect();
    const bool wrap = GetWordWrap();
    // Lays out the whole snapshot with screen fonts. With wrap the width is the format rectangle's
    // (at least 1); without wrap, 0 is passed.
    layout.Build(Snapshot(), m, ScreenFonts(), wrap ? std::max(1, fr.Width()) : 0);
    // inset is the client width the text does not use. Without wrap it is added to the widest
    // line; with wrap the control's current width is requested.
    const int inset = std::max(0, GetClientRect().Width() - fr.Width());
    return { wrap ? GetWidth() : layout.MaxWidth() + inset, layout.Height() };
}

void TCustomRichEdit::NotifyResize()
{
    // Needs the ENM_REQUESTRESIZE bit set through EM_SETEVENTMASK, and is skipped while loading or
    // while the component is being destroyed.
    if (!(m_eventMask & ENM_REQUESTRESIZE) || m_loading || GetComponentState().Contains(csDestroying))
        return;
    const TSize size = RequiredSize();
    REQRESIZE rr;
    rr.nmhdr.hwndFrom = m_handle;
    rr.nmhdr.idFrom = m_handle ? UINT_PTR(GetDlgCtrlID(m_handle)) : 0;
    rr.nmhdr.code = EN_REQUESTRESIZE;
    rr.rc = TRect(0, 0, size.cx, size.cy);
    HWND parent = m_handle ? ::GetParent(m_handle) : nullptr;
    // With a parent control of this library, the notification goes to it. Dispatch answers a
    // CN_NOTIFY carrying EN_REQUESTRESIZE by calling RequestSize.
    if (parent && TWinControl::FindControl(parent))
        SendMessage(parent, WM_NOTIFY, WPARAM(rr.nmhdr.idFrom), reinterpret_cast<LPARAM>(&rr));
    else
        RequestSize(TRect(rr.rc)); // nobody to reflect it: the control still hears it
}

void TCustomRichEdit::RequestSize(const TRect& Rect)
{
    if (OnResizeRequest)
        OnResizeRequest(this, Rect);
}

void TCustomRichEdit::SelectionChange()
{
    if (OnSelectionChange)
        OnSelectionChange(this);
}

void TCustomRichEdit::CheckSelection()
{
    const int start = GetSelStart(), length = GetSelLength();
    // OnSelectionChange fires only when start or length differ from the last values seen here.
    if (start == m_lastSelStart && length == m_lastSelLength)
        return;
    m_lastSelStart = start;
    m_lastSelLength = length;
    // A moved selection discards any format chosen for the caret through EM_SETCHARFORMAT.
    m_insertCell.reset();
    SelectionChange();
}

void TCustomRichEdit::CreateWnd()
{
    TCustomMemo::CreateWnd();
    // The text and its formats live in the control, not in the window, so
    // a re-created window shows them unchanged.
    ContentChanged();
}

// ---- character formats ----

namespace {

// `f` with the members `F` names changed.
TRichCharFormat Changed(TRichCharFormat f, const CHARFORMAT2W& F)
{
    // The face name is read up to its terminator, at most LF_FACESIZE characters.
    if (F.dwMask & CFM_FACE)
        f.Face = String(F.szFaceName, std::find(F.szFaceName, F.szFaceName + LF_FACESIZE, u'\0'));
    if (F.dwMask & CFM_SIZE)
        f.Size = std::clamp(int(F.yHeight), 20, 32760);
    if (F.dwMask & CFM_BOLD)
        f.Bold = (F.dwEffects & CFE_BOLD) != 0;
    if (F.dwMask & CFM_ITALIC)
        f.Italic = (F.dwEffects & CFE_ITALIC) != 0;
    if (F.dwMask & CFM_UNDERLINE)
        f.Underline = (F.dwEffects & CFE_UNDERLINE) != 0;
    if (F.dwMask & CFM_STRIKEOUT)
        f.StrikeOut = (F.dwEffects & CFE_STRIKEOUT) != 0;
    if (F.dwMask & CFM_COLOR) {
        f.AutoColor = (F.dwEffects & CFE_AUTOCOLOR) != 0;
        // Automatic colour stores 0, as FontFormat does, so equal formats intern to one index.
        f.Color = f.AutoColor ? 0 : F.crTextColor;
    }
    if (F.dwMask & CFM_OFFSET)
        f.Offset = std::clamp(int(F.yOffset), -32760, 32760);
    return f;
}

} // namespace

// An empty range only changes the pending insertion cell and does not redraw. Otherwise each cell
// in [From, To) gets its format changed by F, and From and To must lie within m_cells.
void TCustomRichEdit::ApplyFormat(int From, int To, const CHARFORMAT2W& F)
{
    // Each distinct old format maps to one new one.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> done;
    // One result is cached per old format, so a long range using two formats interns at most two
    // new ones.
    auto mapped = [&](std::uint16_t old) {
        for (const auto& [a, b] : done)
            if (a == old)
                return b;
        const std::uint16_t n = Intern(Changed(m_formats[old], F));
        done.emplace_back(old, n);
        return n;
    };
    if (From == To) {
        TCell c = CellForInsert(From);
        c.Format = mapped(c.Format);
        m_insertCell = c;
        return;
    }
    for (int i = From; i < To; ++i)
        m_cells[std::size_t(i)].Format = mapped(m_cells[std::size_t(i)].Format);
    ContentChanged();
}

// Describes format 0 when Default is set, the insertion format for an empty range, and otherwise
// the distinct formats in [From, To), reported with the values of the first one found.
CHARFORMAT2W TCustomRichEdit::ReadFormat(int From, int To, bool Default) const
{
    CHARFORMAT2W out;
    out.dwMask = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR | CFM_OFFSET
        | CFM_CHARSET;
    std::vector<std::uint16_t> formats;
    if (Default)
        formats.push_back(0);
    else if (From == To)
        formats.push_back(CellForInsert(From).Format);
    else
        for (int i = From; i < To; ++i)
            if (std::find(formats.begin(), formats.end(), m_cells[std::size_t(i)].Format) == formats.end())
                formats.push_back(m_cells[std::size_t(i)].Format);
    const TRichCharFormat& f = m_formats[formats.front()];
    std::copy_n(f.Face.begin(), std::min<std::size_t>(f.Face.size(), LF_FACESIZE - 1), out.szFaceName);
    out.yHeight = f.Size;
    out.yOffset = f.Offset;
    out.wWeight = WORD(f.Bold ? FW_BOLD : FW_NORMAL);
    out.dwEffects = (f.Bold ? CFE_BOLD : 0) | (f.Italic ? CFE_ITALIC : 0) | (f.Underline ? CFE_UNDERLINE : 0)
        | (f.StrikeOut ? CFE_STRIKEOUT : 0) | (f.AutoColor ? CFE_AUTOCOLOR : 0);
    // Automatic colour is reported as the current system window-text colour.
    out.crTextColor = f.AutoColor ? COLORREF(GetSysColor(COLOR_WINDOWTEXT)) : f.Color;
    // A mixed selection clears the mask bit of what differs.
    for (std::size_t k = 1; k < formats.size(); ++k) {
        const TRichCharFormat& g = m_formats[formats[k]];
        if (g.Face != f.Face)
            out.dwMask &= ~CFM_FACE;
        if (g.Size != f.Size)
            out.dwMask &= ~CFM_SIZE;
        if (g.Bold != f.Bold)
            out.dwMask &= ~CFM_BOLD;
        if (g.Italic != f.Italic)
            out.dwMask &= ~CFM_ITALIC;
        if (g.Underline != f.Underline)
            out.dwMask &= ~CFM_UNDERLINE;
        if (g.StrikeOut != f.StrikeOut)
            out.dwMask &= ~CFM_STRIKEOUT;
        if (g.AutoColor != f.AutoColor || g.Color != f.Color)
            out.dwMask &= ~CFM_COLOR;
        if (g.Offset != f.Offset)
            out.dwMask &= ~CFM_OFFSET;
    }
    return out;
}

// ---- rendering ----

LRESULT TCustomRichEdit::FormatRange(bool Render, const FORMATRANGE* Range)
{
    // A null range frees the cached print layout and returns 0.
    if (!Range) {
        m_rangeCache.reset();
        return 0;
    }
    // Only rc.Bottom is written through the cast, to report the height used.
    FORMATRANGE& fr = *const_cast<FORMATRANGE*>(Range);
    HDC dc = fr.hdc ? fr.hdc : fr.hdcTarget;
    if (!dc)
        return 0;
    int dpiX = GetDeviceCaps(dc, LOGPIXELSX), dpiY = GetDeviceCaps(dc, LOGPIXELSY);
    if (dpiX <= 0)
        dpiX = kScreenDpi;
    if (dpiY <= 0)
        dpiY = kScreenDpi;
    // rc is in twips (1/1440 inch); e.g. at 600 dpi a left edge of 1440 twips is pixel 600.
    const int left = MulDiv(fr.rc.Left, dpiX, 1440), top = MulDiv(fr.rc.Top, dpiY, 1440);
    const int right = MulDiv(fr.rc.Right, dpiX, 1440), bottom = MulDiv(fr.rc.Bottom, dpiY, 1440);
    const int width = std::max(0, right - left);
    const int textEnd = TextLength();
    const int from = std::clamp(int(fr.chrg.cpMin), 0, textEnd);
    // A negative cpMax means to the end of the text; otherwise it is at least from.
    const int to = fr.chrg.cpMax < 0 ? INT_MAX : std::max(from, int(fr.chrg.cpMax));
    const TRichDocument& doc = Snapshot();
    // A layout for this device and width is kept until a call without a
    // range frees it; one for the text's start may stop at the bottom.
    const int wrap = GetWordWrap() ? std::max(1, width) : 0;
    // Starting at offset 0 lets the layout stop after bottom - top + 1 pixels; later pages need
    // the whole text laid out, so the limit is INT_MAX.
    const int limit = from == 0 ? bottom - top + 1 : INT_MAX;
    TRangeCache* cache = m_rangeCache.get();
    // Rebuilt when the resolution or wrap width differs, or when a partial layout stopped short of
    // the limit this call needs.
    if (!cache || cache->Fonts->DpiX() != dpiX || cache->Fonts->DpiY() != dpiY || cache->Width != wrap
        || (!cache->Layout.Complete() && cache->Bottom < limit)) {
        m_rangeCache = std::make_unique<TRangeCache>();
        cache = m_rangeCache.get();
        cache->Fonts = std::make_unique<TRichFonts>(dpiX, dpiY);
        cache->Width = wrap;
        cache->Bottom = limit;
        cache->Layout.Build(doc, dc, *cache->Fonts, wrap, limit);
    }
    // SaveDC and RestoreDC return the mapping mode, origins and clip to the caller's state
    // afterwards.
    const int saved = SaveDC(dc);
    // Device pixels from the device origin, whatever the mapping.
    SetMapMode(dc, MM_TEXT);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    if (Render)
        IntersectClipRect(dc, left, top, right, bottom);
    // Drawing starts at the line holding from. With Render false it only measures, so the caller
    // learns where the page ends.
    const TRichLayout::TDrawResult r = cache->Layout.Draw(dc, doc, *cache->Fonts, cache->Layout.LineOfOffset(from), left,
        top, width, bottom, from, to, Render, COLORREF(GetSysColor(COLOR_WINDOWTEXT)));
    RestoreDC(dc, saved);
    // The used pixel height goes back to twips. The result is the first character not placed,
    // capped at the text length.
    fr.rc.Bottom = fr.rc.Top + MulDiv(r.UsedHeight, 1440, dpiY);
    return std::min(r.NextOffset, textEnd);
}

// Returns caret x positions for offsets Start..End of a line, shifted so the first is 0. Each
// line's positions are measured once with screen fonts and cached until ContentChanged clears
// m_lineXs. Start and End must lie within the line's positions.
std::vector<int> TCustomRichEdit::RowCaretXs(HDC, int Line, int Start, int End)
{
    // When the line count differs, every cached line is dropped.
    if (m_lineXs.size() != std::size_t(LineCount()))
        m_lineXs.assign(std::size_t(LineCount()), {});
    std::vector<int>& xs = m_lineXs[std::size_t(Line)];
    if (xs.empty()) {
        TMeasureDC m;
        xs = TRichLayout::ParagraphXs(Snapshot(), Line, m, ScreenFonts());
    }
    // E.g. line positions 0, 7, 14, 20 with Start 1 and End 3 give 0, 7, 13.
    std::vector<int> out(xs.begin() + Start, xs.begin() + End + 1);
    const int x0 = out.front();
    for (int& x : out)
        x -= x0;
    return out;
}

int TCustomRichEdit::LineHeight()
{
    // Computed once per content change. m_lineAscent is set alongside and holds the right value
    // only after a call here, as PaintRow makes.
    if (m_lineHeight <= 0) {
        // Rows share one height: the tallest format in use.
        TMeasureDC m;
        std::vector<bool> seen(m_formats.size(), false);
        int ascent = 1, descent = 0;
        for (const TCell& c : m_cells) {
            if (seen[c.Format])
                continue;
            seen[c.Format] = true;
            const TRichFonts::TFontInfo& f = ScreenFonts().Get(m, m_formats[c.Format]);
            // A raised format (positive offset) adds to the ascent and a lowered one to the
            // descent: ascent 12 with offset 3 needs 15 above the baseline.
            ascent = std::max(ascent, f.Ascent + std::max(0, f.Offset));
            descent = std::max(descent, f.Descent - std::min(0, f.Offset));
        }
        m_lineHeight = ascent + descent;
        m_lineAscent = ascent;
    }
    return m_lineHeight;
}

int TCustomRichEdit::RowX(int Width, int Line)
{
    const TRect fr = FormatRect();
    const TCell& mark = m_cells[std::size_t(LineStart(Line) + LineLength(Line))];
    // The paragraph's mark gives the alignment. Centring splits the spare width, so a 60-wide row
    // in a 200-wide rectangle starts 70 in, less the scroll.
    switch (mark.Align) {
    case raCenter: return fr.Left + (fr.Width() - Width) / 2 - ScrollX();
    case raRight: return fr.Right - Width - ScrollX();
    default: return fr.Left - ScrollX();
    }
}

void TCustomRichEdit::PaintRow(HDC DC, const TRow& Row, int Y, const TRect& Area)
{
    const std::vector<int> xs = RowCaretXs(DC, Row.Line, Row.Start, Row.End);
    const int x = RowX(xs.back(), Row.Line);
    const int base = LineStart(Row.Line) + Row.Start;
    const int n = Row.End - Row.Start;
    int selA = GetSelStart(), selB = selA + GetSelLength();
    if (!SelectionShown())
        selA = selB = 0;
    // The selection ends become positions inside this row, 0..n.
    const int a = std::clamp(selA - base, 0, n), b = std::clamp(selB - base, 0, n);
    // The break counts as selected when this row ends its paragraph, another paragraph follows and
    // the selection spans the break. It is shown as 4 extra pixels.
    const bool breakSelected = Row.End == LineLength(Row.Line) && Row.Line + 1 < LineCount() && selA <= base + n
        && selB > base + n;
    const int lh = LineHeight();
    if (a < b || breakSelected) {
        TRect sel(x + xs[std::size_t(a)], Y, x + xs[std::size_t(b)] + (breakSelected ? 4 : 0), Y + lh);
        IntersectRect(sel, sel, Area);
        if (!sel.IsEmpty())
            FillSolid(DC, sel, ControlColorToRGB(this, clHighlight, seClient));
    }
    const String& text = LineText(Row.Line);
    const UINT oldAlign = SetTextAlign(DC, TA_BASELINE | TA_LEFT);
    const int baseline = Y + m_lineAscent;
    const COLORREF autoColor = COLORREF(ControlColorToRGB(this, IsEnabledInChain() ? clWindowText : clGrayText, seFont));
    const COLORREF selColor = COLORREF(ControlColorToRGB(this, clHighlightText, seFont));
    TMeasureDC m;
    // Draws each run of characters sharing format and selection state with one ExtTextOut. A tab
    // is always a run of its own and draws no glyph, its width coming from xs.
    for (int i = 0; i < n;) {
        const std::uint16_t f = m_cells[std::size_t(base + i)].Format;
        const bool selected = i >= a && i < b;
        int j = i + 1;
        while (j < n && m_cells[std::size_t(base + j)].Format == f && (j >= a && j < b) == selected
            && text[std::size_t(Row.Start + j)] != u'\t' && text[std::size_t(Row.Start + i)] != u'\t')
            ++j;
        if (text[std::size_t(Row.Start + i)] != u'\t') {
            const TRichCharFormat& fmt = m_formats[f];
            const TRichFonts::TFontInfo& font = ScreenFonts().Get(m, fmt);
            HGDIOBJ old = SelectObject(DC, font.Font);
            SetTextColor(DC, selected ? selColor : fmt.AutoColor ? autoColor : fmt.Color);
            // A positive format offset raises the text above the shared baseline.
            ExtTextOut(DC, x + xs[std::size_t(i)], baseline - font.Offset, ETO_CLIPPED, nullptr,
                text.c_str() + Row.Start + i, UINT(j - i), nullptr);
            SelectObject(DC, old);
        }
        i = j;
    }
    SetTextAlign(DC, oldAlign);
}

// ---- messages ----

void TCustomRichEdit::Dispatch(TMessage& Message)
{
    // Two messages are answered before the memo sees them: a reflected EN_REQUESTRESIZE and hit
    // testing on a transparent window.
    switch (Message.Msg) {
    case CN_NOTIFY: {
        const auto* hdr = reinterpret_cast<const NMHDR*>(Message.LParam);
        if (hdr && hdr->code == EN_REQUESTRESIZE) {
            RequestSize(reinterpret_cast<const REQRESIZE*>(Message.LParam)->rc);
            return;
        }
        break;
    }
    case WM_NCHITTEST:
        // A transparent rich edit lets the mouse reach what lies below.
        if (m_handle && (DWORD(GetWindowLong(m_handle, GWL_EXSTYLE)) & WS_EX_TRANSPARENT)) {
            Message.Result = HTTRANSPARENT;
            return;
        }
        break;
    default:
        break;
    }
    // Taken before the memo handles the message, so a WM_SIZE that changes the wrap width can be
    // noticed.
    const int oldWidth = FormatRect().Width();
    TCustomMemo::Dispatch(Message);
    switch (Message.Msg) {
    case CM_FONTCHANGED:
        // Format 0 follows the font, so text without a format of its own restyles with it.
        m_formats[0] = FontFormat();
        ContentChanged();
        break;
    case WM_SIZE:
        if (GetWordWrap() && FormatRect().Width() != oldWidth) {
            m_rangeCache.reset();
            NotifyResize();
        }
        break;
    default:
        break;
    }
    // Runs after each message that reached the memo, since keys, clicks and EM_ messages can move
    // the selection.
    CheckSelection();
}

void TCustomRichEdit::DefaultHandler(TMessage& Message)
{
    const WPARAM w = Message.WParam;
    const LPARAM l = Message.LParam;
    switch (Message.Msg) {
    case EM_SETEVENTMASK:
        // The previous mask is returned, then replaced.
        Message.Result = LRESULT(m_eventMask);
        m_eventMask = DWORD(l);
        return;
    case EM_GETEVENTMASK:
        Message.Result = LRESULT(m_eventMask);
        return;
    case EM_REQUESTRESIZE:
        NotifyResize();
        return;
    case EM_FORMATRANGE:
        Message.Result = FormatRange(w != 0, reinterpret_cast<const FORMATRANGE*>(l));
        return;
    case EM_EXGETSEL:
        if (l) {
            auto* r = reinterpret_cast<CHARRANGE*>(l);
            r->cpMin = GetSelStart();
            r->cpMax = GetSelStart() + GetSelLength();
        }
        return;
    case EM_EXSETSEL:
        if (l) {
            const auto* r = reinterpret_cast<const CHARRANGE*>(l);
            SetSel(int(r->cpMin), int(r->cpMax));
        }
        // The result is the selection end after the change.
        Message.Result = GetSelStart() + GetSelLength();
        return;
    case EM_GETTEXTRANGE: {
        auto* tr = reinterpret_cast<TEXTRANGEW*>(l);
        if (!tr || !tr->lpstrText)
            return;
        // A negative cpMax copies to the end. The caller's buffer must hold b - a characters plus
        // the terminator written after them.
        const String& text = FullText();
        const int a = std::clamp(int(tr->chrg.cpMin), 0, int(text.size()));
        const int b = tr->chrg.cpMax < 0 ? int(text.size()) : std::clamp(int(tr->chrg.cpMax), a, int(text.size()));
        std::copy(text.begin() + a, text.begin() + b, tr->lpstrText);
        tr->lpstrText[b - a] = 0;
        Message.Result = b - a;
        return;
    }
    case EM_SETCHARFORMAT: {
        const auto* f = reinterpret_cast<const CHARFORMAT2W*>(l);
        // A structure smaller than a CHARFORMATW is refused with 0.
        if (!f || f->cbSize < sizeof(CHARFORMATW)) {
            Message.Result = 0;
            return;
        }
        CHARFORMAT2W in;
        // Copying just the CHARFORMATW part is enough, because Changed reads no member beyond it.
        static_cast<CHARFORMATW&>(in) = *f;
        // SCF_ALL takes precedence over SCF_SELECTION.
        if (w & SCF_ALL) {
            ApplyFormat(0, TextLength(), in);
        } else if (w & SCF_SELECTION) {
            ApplyFormat(GetSelStart(), GetSelStart() + GetSelLength(), in);
        } else {
            // The default format: the text without a format of its own.
            m_formats[0] = Changed(m_formats[0], in);
            ContentChanged();
        }
        Message.Result = 1;
        return;
    }
    case EM_GETCHARFORMAT: {
        auto* f = reinterpret_cast<CHARFORMATW*>(l);
        if (!f || f->cbSize < sizeof(CHARFORMATW))
            return;
        // Without SCF_SELECTION, default format 0 is read.
        const CHARFORMAT2W r = ReadFormat(GetSelStart(), GetSelStart() + GetSelLength(), !(w & SCF_SELECTION));
        const UINT size = f->cbSize;
        // Writes as much as the caller's structure holds and keeps its cbSize. The result is the
        // mask of the members that are the same throughout.
        if (size >= sizeof(CHARFORMAT2W))
            *static_cast<CHARFORMAT2W*>(f) = r;
        else
            *f = r;
        f->cbSize = size;
        Message.Result = LRESULT(r.dwMask);
        return;
    }
    default:
        break;
    }
    TCustomMemo::DefaultHandler(Message);
}

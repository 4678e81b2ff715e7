/*
 * Implements the edit control's text model, layout, painting and keyboard and mouse editing, with
 * the window holding only the styles. Text lives as a vector of lines without their breaks, and
 * offsets count each break as two characters (CR LF). Lazily filled caches (line starts, the
 * joined text, wrapped rows, the widest line) are marked stale by InvalidateFrom and LayoutChanged
 * after a change. Edits go through ReplaceRange or one of the line methods, which splice the
 * lines, report the change through TextReplaced, keep or reset the single undo record, place the
 * caret and send EN_CHANGE. ScrollCaret only requests caret scrolling; ApplyPendingScroll settles
 * it when a position is next needed or the control paints, and positions map to pixels through
 * rows, one per line or one per wrapped piece.
 */
#include "platform/vcl/Edits.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiText.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ControlPaint.h"
#include "platform/vcl/HintWindow.h"
#include "platform/vcl/Themes.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Caret.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

QT_PUBLISHED(TCustomEdit, QT_PROP(MaxLength), QT_PROP(ReadOnly), QT_PROP(PasswordChar), QT_PROP(CharCase),
    QT_PROP(NumbersOnly), QT_PROP(AutoSelect), QT_PROP(HideSelection), QT_PROP(Alignment), QT_PROP(BorderStyle),
    QT_PROP(TextHint), QT_EVENT(OnChange))
QT_PUBLISHED(TEdit)
QT_PUBLISHED(TEditButton, QT_PROP(Visible), QT_PROP(Enabled), QT_PROP(ImageIndex), QT_PROP(HotImageIndex),
    QT_PROP(PressedImageIndex), QT_PROP(DisabledImageIndex), QT_PROP(Hint))
QT_PUBLISHED(TButtonedEdit, QT_PROP(Images), QT_EVENT(OnLeftButtonClick), QT_EVENT(OnRightButtonClick))

namespace {

// Splits text at CR LF, lone CR and lone LF.
std::vector<String> SplitLines(const String& s)
{
    std::vector<String> out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t at = s.find_first_of(u"\r\n", pos);
        if (at == String::npos) {
            out.push_back(s.substr(pos));
            return out;
        }
        out.push_back(s.substr(pos, at - pos));
        // A CR followed by LF is one break and skips two characters; any other CR or LF skips one.
        // So "a\r\nb\rc\n" yields "a", "b", "c", "": a trailing break leaves an empty last line,
        // an empty string yields one empty line, and the result is never empty.
        pos = at + ((s[at] == u'\r' && at + 1 < s.size() && s[at + 1] == u'\n') ? 2 : 1);
    }
}

bool IsWordChar(Char c)
{
    // Blanks, line-break characters and the listed ASCII punctuation separate words; every other
    // character, all of those from 0x80 up included, counts as part of a word. For a zero
    // character strchr finds the string's terminator, so it is a separator too.
    return c != u' ' && c != u'\t' && c != u'\r' && c != u'\n' && !(c < 0x80 && std::strchr(".,;:!?\"'()[]{}<>/\\|-+=*&^%$#@~`", int(c)));
}

Char ConvertCase(Char c, DWORD es)
{
    // Applies the edit's case style to one typed character; with both ES_UPPERCASE and
    // ES_LOWERCASE set, upper case wins.
    if (es & ES_UPPERCASE)
        return AnsiUpperCase(String(1, c))[0];
    if (es & ES_LOWERCASE)
        return AnsiLowerCase(String(1, c))[0];
    return c;
}

// A memory DC with a font selected, for measuring outside painting.
class TFontMeasureDC {
public:
    // The object the DC held before is kept so the destructor can select it back before deleting
    // the DC.
    explicit TFontMeasureDC(HFONT font) : m_dc(CreateCompatibleDC(nullptr)) { m_old = SelectObject(m_dc, font); }
    ~TFontMeasureDC()
    {
        SelectObject(m_dc, m_old);
        DeleteDC(m_dc);
    }
    TFontMeasureDC(const TFontMeasureDC&) = delete;
    TFontMeasureDC& operator=(const TFontMeasureDC&) = delete;
    HDC Get() const { return m_dc; }

private:
    HDC m_dc;
    HGDIOBJ m_old { nullptr };
};

} // namespace

// ---- construction and styles ----

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner)
{
    m_controlStyle = { csCaptureMouse, csClickEvents, csSetCaption, csDoubleClicks, csFixedHeight };
    m_tabStop = true;
    m_parentColor = false;
    m_color = clWindow;
    m_brush->SetColor(m_color);
    m_cursor = crIBeam;
    m_autoSize = true;
    SetBounds(0, 0, 121, 21);
}

void TCustomEdit::SetAutoSize(bool v)
{
    TWinControl::SetAutoSize(v);
    AdjustHeight();
}

void TCustomEdit::AdjustHeight()
{
    // A bordered single-line edit is as high as its font plus the frame
    // and the room above and below the text.
    if (!m_autoSize || IsMultiLine() || m_borderStyle != bsSingle)
        return;
    // 8 covers the client edge of a 3D border plus the room around the text, 6 the flat WS_BORDER;
    // a font 13 pixels high gives 21 with the 3D border, the constructor's default height.
    SetHeight(LineHeight() + (m_ctl3D ? 8 : 6));
}

TCustomEdit::~TCustomEdit()
{
    // Any balloon still shown is hidden before the edit goes.
    HideBalloon();
}

void TCustomEdit::SetStyleBit(DWORD Bit, bool On)
{
    // Works from the cached m_es, so an unchanged bit returns before any repaint. When the
    // multi-line bit flips, the lines are joined or split first so the text model matches the new
    // style. Only this bit is changed in the live window's style; the others stay as the window
    // has them.
    const DWORD es = On ? (m_es | Bit) : (m_es & ~Bit);
    if (es == m_es)
        return;
    const bool wasMulti = IsMultiLine();
    m_es = es;
    if (wasMulti != IsMultiLine())
        NormaliseLines();
    if (m_handle)
        SetWindowLong(m_handle, GWL_STYLE, LONG((DWORD(GetWindowLong(m_handle, GWL_STYLE)) & ~Bit) | (On ? Bit : 0)));
    LayoutChanged();
    Invalidate();
}

void TCustomEdit::CreateParams(TCreateParams& Params)
{
    TWinControl::CreateParams(Params);
    // The cached edit styles go into the window's style; a single border becomes WS_EX_CLIENTEDGE
    // with Ctl3D and WS_BORDER without.
    Params.Style |= m_es;
    if (m_borderStyle == bsSingle) {
        if (m_ctl3D)
            Params.ExStyle |= WS_EX_CLIENTEDGE;
        else
            Params.Style |= WS_BORDER;
    }
}

void TCustomEdit::CreateWnd()
{
    TWinControl::CreateWnd();
    // A subclass may have changed the edit styles in CreateParams: the
    // window's styles rule from now on.
    const DWORD es = DWORD(GetWindowLong(m_handle, GWL_STYLE)) & 0xFFFF;
    // The low 16 bits of the window style are taken as the edit styles; a change of the multi-line
    // bit here reshapes the lines as SetStyleBit does.
    const bool wasMulti = IsMultiLine();
    m_es = es;
    if (wasMulti != IsMultiLine())
        NormaliseLines();
    LayoutChanged();
}

void TCustomEdit::NormaliseLines()
{
    // A multi-line edit splits a single line that still holds breaks, where a lone CR or LF
    // becomes a two-character break; a single-line edit gets all its lines joined with CR LF into
    // one. Anchor and caret are clamped afterwards since the text length can change.
    if (IsMultiLine()) {
        if (m_lines.size() == 1 && m_lines[0].find_first_of(u"\r\n") != String::npos)
            m_lines = SplitLines(m_lines[0]);
    } else if (m_lines.size() > 1) {
        const String all = FullText();
        m_lines.assign(1, all);
    }
    InvalidateFrom(0);
    m_anchor = std::min(m_anchor, TextLength());
    m_caret = std::min(m_caret, TextLength());
}

void TCustomEdit::SetMaxLength(int v)
{
    // Negative values become 0, and ReplaceRange applies the limit only when it is above 0, so 0
    // means no limit.
    m_maxLength = std::max(0, v);
}

void TCustomEdit::SetReadOnly(bool v)
{
    SetStyleBit(ES_READONLY, v);
}

void TCustomEdit::SetPasswordChar(Char v)
{
    // A zero character turns ES_PASSWORD off. The layout is marked stale even when the bit was
    // already set, since the shown width of every line depends on the character.
    m_passwordChar = v;
    SetStyleBit(ES_PASSWORD, v != 0);
    LayoutChanged();
    Invalidate();
}

void TCustomEdit::SetCharCase(TEditCharCase v)
{
    m_charCase = v;
    // Both case bits follow the one value, so ecNormal clears both and the other values leave
    // exactly one set.
    SetStyleBit(ES_UPPERCASE, v == ecUpperCase);
    SetStyleBit(ES_LOWERCASE, v == ecLowerCase);
    if (v == ecNormal)
        return;
    // Existing text is converted as well; when it changes, the text is replaced and the previous
    // anchor and caret are put back. Later input is converted by ReplaceRange and ConvertCase.
    const String text = FullText();
    const String converted = v == ecUpperCase ? AnsiUpperCase(text) : AnsiLowerCase(text);
    if (converted != text) {
        const int a = m_anchor, c = m_caret;
        SetText(converted);
        SetSel(a, c);
    }
}

void TCustomEdit::SetAlignment(TAlignment v)
{
    if (v == m_alignment)
        return;
    m_alignment = v;
    // Both bits follow the one value, so at most one of ES_RIGHT and ES_CENTER is on and
    // taLeftJustify clears both.
    SetStyleBit(ES_RIGHT, v == taRightJustify);
    SetStyleBit(ES_CENTER, v == taCenter);
}

void TCustomEdit::SetBorderStyle(TBorderStyle v)
{
    if (v == m_borderStyle)
        return;
    m_borderStyle = v;
    // The border comes from CreateParams, so the window is created anew to apply it.
    RecreateWnd();
}

void TCustomEdit::SetTextHint(const String& v)
{
    m_textHint = v;
    Invalidate();
}

// ---- the text model ----

void TCustomEdit::InvalidateFrom(int Line)
{
    // The start of the first changed line itself still holds.
    m_startsValid = std::min(m_startsValid, std::size_t(std::max(1, Line + 1)));
    m_firstChanged = std::min(m_firstChanged, std::max(0, Line));
    m_textCacheValid = false;
}

void TCustomEdit::LayoutChanged()
{
    // Wrapped rows are rebuilt on next use, and a negative m_widest makes WidestLine measure every
    // line again.
    m_rowsValid = false;
    m_widest = -1;
}

int TCustomEdit::LineStart(int Line) const
{
    // Starts are filled lazily from the first stale one up to Line: each is the previous start
    // plus the previous line's length plus 2 for its CR LF, so lines "ab" and "cde" start at 0 and
    // 4. InvalidateFrom never lowers m_startsValid below 1, so entry 0 is never recomputed here.
    // The caches are mutable so const readers can fill them.
    if (m_lineStart.size() < m_lines.size())
        m_lineStart.resize(m_lines.size());
    while (m_startsValid <= std::size_t(Line)) {
        const std::size_t i = m_startsValid;
        m_lineStart[i] = m_lineStart[i - 1] + int(m_lines[i - 1].size()) + 2;
        ++m_startsValid;
    }
    return m_lineStart[std::size_t(Line)];
}

int TCustomEdit::TextLength() const
{
    // The text has no break after its last line, so its length is where the last line starts plus
    // that line's length.
    const int last = LineCount() - 1;
    return LineStart(last) + LineLength(last);
}

int TCustomEdit::LineOfOffset(int Offset) const
{
    const int last = LineCount() - 1;
    LineStart(last);
    auto begin = m_lineStart.begin(), end = begin + LineCount();
    auto it = std::upper_bound(begin, end, Offset);
    return std::clamp(int(it - begin) - 1, 0, last);
}

const String& TCustomEdit::FullText() const
{
    // The lines joined with CR LF, built once and kept until InvalidateFrom marks them stale; the
    // returned reference sees its content replaced by the next rebuild.
    if (!m_textCacheValid) {
        m_textCache.clear();
        m_textCache.reserve(std::size_t(TextLength()));
        for (std::size_t i = 0; i < m_lines.size(); ++i) {
            if (i)
                m_textCache += u"\r\n";
            m_textCache += m_lines[i];
        }
        m_textCacheValid = true;
    }
    return m_textCache;
}

bool TCustomEdit::ReplaceRange(int Start, int End, String S, bool User)
{
    // Start and End are clamped to the text and put in order, so a reversed range replaces the
    // same text.
    const int len = TextLength();
    Start = std::clamp(Start, 0, len);
    End = std::clamp(End, 0, len);
    if (Start > End)
        std::swap(Start, End);
    // Only user edits are shaped: a single-line edit keeps S up to its first break, the case style
    // is applied, and MaxLength cuts what does not fit.
    if (User) {
        if (!IsMultiLine()) {
            const std::size_t br = S.find_first_of(u"\r\n");
            if (br != String::npos)
                S.resize(br);
        }
        if (m_es & ES_UPPERCASE)
            S = AnsiUpperCase(S);
        else if (m_es & ES_LOWERCASE)
            S = AnsiLowerCase(S);
        if (m_maxLength > 0) {
            // Room is the limit less the text that stays. With MaxLength 10, a text of 8 and 2
            // characters selected, room is 10 - 6 = 4, so pasting 6 characters keeps 4 and beeps.
            const int room = std::max(0, m_maxLength - (len - (End - Start)));
            if (int(S.size()) > room) {
                std::size_t keep = std::size_t(room);
                // Never split a surrogate pair or a line break.
                if (keep > 0 && keep < S.size() && (IsLowSurrogate(S[keep]) || (S[keep] == u'\n' && S[keep - 1] == u'\r')))
                    --keep;
                S.resize(keep);
                MessageBeep(MB_OK);
            }
        }
    }
    // An offset inside a CR LF maps to its line, and the columns are clamped to the line's length,
    // so such an offset counts as that line's end.
    const int l1 = LineOfOffset(Start), l2 = LineOfOffset(End);
    const int c1 = std::min(Start - LineStart(l1), LineLength(l1));
    const int c2 = std::min(End - LineStart(l2), LineLength(l2));
    String removed;
    if (Start != End) {
        if (l1 == l2) {
            removed = LineText(l1).substr(std::size_t(c1), std::size_t(c2 - c1));
        } else {
            removed = LineText(l1).substr(std::size_t(c1));
            for (int l = l1 + 1; l < l2; ++l)
                removed += u"\r\n" + LineText(l);
            removed += u"\r\n" + LineText(l2).substr(0, std::size_t(c2));
        }
    }
    // An empty range with nothing to insert answers false, with no undo record, caret move or
    // EN_CHANGE.
    if (removed.empty() && S.empty())
        return false;

    // A multi-line edit takes S as lines; a single-line edit keeps S whole as one line. inserted
    // counts each part plus 2 per break between parts, so "x\r\ny" counts 4 and "x\ry" counts 4 as
    // well, one more than its own length.
    std::vector<String> parts = IsMultiLine() ? SplitLines(S) : std::vector<String> { S };
    int inserted = 0;
    for (std::size_t i = 0; i < parts.size(); ++i)
        inserted += int(parts[i].size()) + (i ? 2 : 0);
    // The text before c1 on the first line and after c2 on the last is spliced onto the first and
    // last part, so the parts replace lines l1 to l2 whole.
    const String suffix = LineText(l2).substr(std::size_t(c2));
    parts.front().insert(0, LineText(l1), 0, std::size_t(c1));
    parts.back() += suffix;
    const auto first = m_lines.begin() + l1;
    // When the line count stays the same the parts are moved over the old lines in place;
    // otherwise the lines after l1 up to l2 are erased, l1 takes the first part and the rest are
    // inserted after it.
    if (parts.size() == std::size_t(l2 - l1 + 1)) {
        std::move(parts.begin(), parts.end(), first);
    } else {
        m_lines.erase(first + 1, first + (l2 - l1 + 1));
        m_lines[std::size_t(l1)] = std::move(parts.front());
        m_lines.insert(m_lines.begin() + l1 + 1, std::make_move_iterator(parts.begin() + 1), std::make_move_iterator(parts.end()));
    }
    InvalidateFrom(l1);
    LayoutChanged();
    TextReplaced(Start, End - Start, inserted);

    if (User) {
        // Consecutive typed characters merge into one undo step: typing at 5 records start 5
        // length 1, the next character at 6 extends it to length 2, so one undo removes both. A
        // deletion, a caret jump or a paste starts a new record, and any change by code drops it.
        const bool merge = m_typing && m_undo.valid && m_undo.typing && removed.empty()
            && Start == m_undo.start + m_undo.insertedLength;
        if (merge) {
            m_undo.insertedLength += inserted;
        } else {
            m_undo.Set(Start, inserted, removed, m_typing);
        }
        m_modified = true;
    } else {
        m_undo.Reset();
    }
    // Anchor and caret end just after the inserted text, collapsing the selection.
    m_anchor = m_caret = Start + inserted;
    Invalidate();
    ScrollCaret();
    Notify(EN_CHANGE);
    return true;
}

void TCustomEdit::InsertLines(int Index, const std::vector<String>& Lines)
{
    // The index is clamped, so a negative one inserts at the top and a large one appends. Each
    // string may hold several lines; parts is empty only when Lines is.
    Index = std::clamp(Index, 0, LineCount());
    std::vector<String> parts;
    for (const String& s : Lines)
        for (String& p : SplitLines(s))
            parts.push_back(std::move(p));
    if (parts.empty())
        return;
    const int caretLine = Index + int(parts.size()) - 1;
    // The new lines and their breaks: before an existing line each takes a
    // break after it; at the end each takes one before it.
    const bool atEnd = Index == LineCount();
    // Either way each new line brings its text plus one two-character break, so inserted is each
    // length plus 2.
    int inserted = 0;
    for (const String& p : parts)
        inserted += int(p.size()) + 2;
    // At the end the new text starts after the last character, break first; otherwise it starts
    // where line Index starts, break last.
    const int at = atEnd ? TextLength() : LineStart(Index);
    m_lines.insert(m_lines.begin() + Index, std::make_move_iterator(parts.begin()), std::make_move_iterator(parts.end()));
    InvalidateFrom(Index);
    // The widest line can only grow: only the new lines need measuring.
    m_measuredUpTo = std::min(m_measuredUpTo, Index);
    m_rowsValid = false;
    TextReplaced(at, 0, inserted);
    m_undo.Reset();
    // Like a replacement of the selection: the caret ends after the new text.
    m_anchor = m_caret = LineStart(caretLine) + LineLength(caretLine);
    TextChangedByCode();
}

void TCustomEdit::DeleteLine(int Index)
{
    // Out-of-range indexes are ignored.
    if (Index < 0 || Index >= LineCount())
        return;
    const int at = LineStart(Index);
    const bool last = Index == LineCount() - 1;
    // A line other than the last takes its break with it: deleting "b" from "a", "b", "c" removes
    // 3 characters at offset 3.
    const int removed = LineLength(Index) + (last ? 0 : 2);
    // The last line loses its text; the break before it stays.
    if (last)
        m_lines[std::size_t(Index)].clear();
    else
        m_lines.erase(m_lines.begin() + Index);
    InvalidateFrom(Index);
    LayoutChanged();
    TextReplaced(at, removed, 0);
    m_undo.Reset();
    // The caret goes to the start of the line that now has the index, or of the last line when the
    // index is past the end.
    m_anchor = m_caret = std::min(LineStart(std::min(Index, LineCount() - 1)), TextLength());
    TextChangedByCode();
}

void TCustomEdit::PutLine(int Index, const String& S)
{
    if (Index < 0 || Index >= LineCount())
        return;
    std::vector<String> parts = SplitLines(S);
    const int at = LineStart(Index), old = LineLength(Index);
    // Starts at -2 because the first part has no break before it: "x\r\ny" gives -2 + 3 + 3 = 4.
    int inserted = -2;
    for (const String& p : parts)
        inserted += int(p.size()) + 2;
    m_lines[std::size_t(Index)] = std::move(parts.front());
    m_lines.insert(m_lines.begin() + Index + 1, std::make_move_iterator(parts.begin() + 1), std::make_move_iterator(parts.end()));
    InvalidateFrom(Index);
    LayoutChanged();
    TextReplaced(at, old, inserted);
    m_undo.Reset();
    const int last = Index + int(parts.size()) - 1;
    m_anchor = m_caret = LineStart(last) + LineLength(last);
    TextChangedByCode();
}

void TCustomEdit::SetAllLines(std::vector<String> Lines)
{
    // An empty list becomes one empty line, so the model keeps at least one line; a single-line
    // edit gets the lines joined with CR LF into one.
    if (Lines.empty())
        Lines.emplace_back();
    if (!IsMultiLine() && Lines.size() > 1) {
        String all;
        for (std::size_t i = 0; i < Lines.size(); ++i)
            all += (i ? u"\r\n" : u"") + Lines[i];
        Lines.assign(1, all);
    }
    const int old = TextLength();
    m_lines = std::move(Lines);
    InvalidateFrom(0);
    LayoutChanged();
    TextReplaced(0, old, TextLength());
    m_undo.Reset();
    // The whole text counts as replaced, and caret, top row and horizontal scroll all go back to
    // the start.
    m_anchor = m_caret = 0;
    m_topRow = 0;
    m_scrollX = 0;
    TextChangedByCode();
}

void TCustomEdit::TextChangedByCode()
{
    // The shared tail of changes by code: repaint, ask for the caret to be scrolled into view and
    // send EN_CHANGE.
    Invalidate();
    ScrollCaret();
    Notify(EN_CHANGE);
}

// WM_SETTEXT, WM_GETTEXT and WM_GETTEXTLENGTH over the lines.
void TCustomEdit::TextMessage(TMessage& Message)
{
    const WPARAM w = Message.WParam;
    const LPARAM l = Message.LParam;
    switch (Message.Msg) {
    case WM_SETTEXT: {
        // A null text clears the edit; a multi-line edit splits the text at its breaks. Text set
        // this way leaves the edit unmodified.
        const String text = l ? String(reinterpret_cast<const char16_t*>(l)) : String();
        SetAllLines(IsMultiLine() ? SplitLines(text) : std::vector<String> { text });
        m_modified = false;
        Message.Result = TRUE;
        return;
    }
    case WM_GETTEXT: {
        // With no buffer or no room nothing is copied and 0 is answered.
        if (w == 0 || !l) {
            Message.Result = 0;
            return;
        }
        const String& text = FullText();
        auto* out = reinterpret_cast<char16_t*>(l);
        // At most WParam - 1 characters are copied so the terminating zero fits; the result counts
        // them without it. A buffer of 5 for "abcdef" gets "abcd" and 4.
        const std::size_t n = std::min<std::size_t>(text.size(), w - 1);
        std::copy_n(text.data(), n, out);
        out[n] = 0;
        Message.Result = LRESULT(n);
        return;
    }
    case WM_GETTEXTLENGTH:
        Message.Result = TextLength();
        return;
    }
}

// ---- notifications ----

void TCustomEdit::Notify(WORD Code)
{
    // The parent gets WM_COMMAND with the control ID in the low word, the code in the high word
    // and the edit's handle as LPARAM.
    HWND parent = m_handle ? ::GetParent(m_handle) : nullptr;
    if (parent)
        SendMessage(parent, WM_COMMAND, MAKEWPARAM(WORD(GetDlgCtrlID(m_handle)), Code), reinterpret_cast<LPARAM>(m_handle));
    // Without a parent control to reflect the notification (no window yet,
    // or a foreign parent window) the change still counts.
    if (Code == EN_CHANGE && !(parent && TWinControl::FindControl(parent)) && !GetComponentState().Contains(csDestroying))
        Change();
}

void TCustomEdit::Change()
{
    // OnChange is called only when assigned.
    if (OnChange)
        OnChange(this);
}

// ---- selection ----

String TCustomEdit::GetSelText() const
{
    // A selection within one line is cut straight from that line without joining the text; one
    // that spans lines is taken from FullText.
    const int a = GetSelStart(), n = GetSelLength();
    if (n == 0)
        return {};
    const int l1 = LineOfOffset(a), l2 = LineOfOffset(a + n);
    if (l1 == l2)
        return LineText(l1).substr(std::size_t(a - LineStart(l1)), std::size_t(n));
    return FullText().substr(std::size_t(a), std::size_t(n));
}

void TCustomEdit::SetSelText(const String& v)
{
    // MaxLength is lifted while the selection is replaced and put back by the guard's destructor,
    // even when the replacement throws; case conversion, the single-line break cut and undo still
    // apply.
    const int saved = m_maxLength;
    m_maxLength = 0;
    struct Restore { int& m; int v; ~Restore() { m = v; } } restore { m_maxLength, saved };
    ReplaceRange(GetSelStart(), GetSelStart() + GetSelLength(), v, true);
}

void TCustomEdit::SetSel(int Anchor, int Caret)
{
    const int len = TextLength();
    // -1 as the anchor collapses the selection at the caret; as the caret
    // it means the end of the text.
    if (Caret < 0)
        Caret = len;
    if (Anchor < 0)
        Anchor = Caret;
    Anchor = std::clamp(Anchor, 0, len);
    Caret = std::clamp(Caret, 0, len);
    // An unchanged selection causes no repaint or scroll request.
    if (Anchor == m_anchor && Caret == m_caret)
        return;
    m_anchor = Anchor;
    m_caret = Caret;
    Invalidate();
    ScrollCaret();
}

void TCustomEdit::MoveCaret(int To, bool Extend)
{
    // With Extend the anchor stays and only the caret moves, growing or shrinking the selection.
    To = std::clamp(To, 0, TextLength());
    SetSel(Extend ? m_anchor : To, To);
}

int TCustomEdit::WordStart(int Offset) const
{
    // Moves to the start of the word before Offset: separators first, then word characters. At the
    // start of a line it goes to the end of the previous line, in front of its break; at the start
    // of the text it stays at 0.
    const int line = LineOfOffset(Offset);
    const String& s = LineText(line);
    const int start = LineStart(line);
    int c = std::min(Offset - start, int(s.size()));
    if (c == 0)
        return line > 0 ? LineStart(line - 1) + LineLength(line - 1) : 0;
    while (c > 0 && !IsWordChar(s[std::size_t(c - 1)]))
        --c;
    while (c > 0 && IsWordChar(s[std::size_t(c - 1)]))
        --c;
    return start + c;
}

int TCustomEdit::WordEnd(int Offset) const
{
    // Moves past the rest of the word and the separators after it, to the next word's start. At a
    // line's end it goes to the next line's start, or stays at the end of the text.
    const int line = LineOfOffset(Offset);
    const String& s = LineText(line);
    const int start = LineStart(line);
    int c = std::min(Offset - start, int(s.size()));
    if (c == int(s.size()))
        return line + 1 < LineCount() ? LineStart(line + 1) : start + c;
    while (c < int(s.size()) && IsWordChar(s[std::size_t(c)]))
        ++c;
    while (c < int(s.size()) && !IsWordChar(s[std::size_t(c)]))
        ++c;
    return start + c;
}

// ---- layout: rows, positions ----

String TCustomEdit::Shown(const String& S) const
{
    // With a password character set, each UTF-16 unit shows as that character, keeping shown
    // positions one to one with the text.
    if ((m_es & ES_PASSWORD) && m_passwordChar)
        return String(S.size(), m_passwordChar);
    return S;
}

std::vector<int> TCustomEdit::CaretXs(HDC DC, const String& S)
{
    // One position per character plus one for the end; without a drawing context every position is
    // 0.
    auto dc = gdi::DCOf(DC);
    if (!dc)
        return std::vector<int>(S.size() + 1, 0);
    return gdi::CaretPositions(*dc, Shown(S));
}

std::vector<int> TCustomEdit::RowCaretXs(HDC DC, int Line, int Start, int End)
{
    // Positions for characters Start to End of one line, measured from the row's first character.
    return CaretXs(DC, LineText(Line).substr(std::size_t(Start), std::size_t(End - Start)));
}

int TCustomEdit::LineHeight()
{
    // Measured once from the font's text metrics; 0 or less means not yet measured, and at least 1
    // is kept so row arithmetic never divides by zero.
    if (m_lineHeight <= 0) {
        TFontMeasureDC m(GetFont()->GetHandle());
        TEXTMETRICW tm {};
        GetTextMetrics(m.Get(), &tm);
        m_lineHeight = std::max(1, int(tm.tmHeight));
    }
    return m_lineHeight;
}

TRect TCustomEdit::TextArea()
{
    return GetClientRect();
}

TRect TCustomEdit::FormatRect()
{
    // A stored format rectangle overrides the default: the client area less one pixel on each
    // side, plus one at the top of a single-line edit.
    if (m_formatRect)
        return *m_formatRect;
    TRect r = TextArea();
    r.Left += 1;
    r.Right -= 1;
    if (IsMultiLine())
        r.Top += 0;
    else
        r.Top += 1;
    return r;
}

int TCustomEdit::VisibleRows()
{
    const TRect r = FormatRect();
    // At least one row even when the rectangle is lower than a line.
    return std::max(1, r.Height() / LineHeight());
}

const std::vector<TCustomEdit::TRow>& TCustomEdit::WrappedRows()
{
    // Rows are rebuilt only when stale or when the format width changed. Each line gives at least
    // one row, and an empty line gives an empty one.
    const int width = std::max(1, FormatRect().Width());
    if (m_rowsValid && m_rowsWidth == width)
        return m_rows;
    m_rows.clear();
    TFontMeasureDC m(GetFont()->GetHandle());
    for (int l = 0; l < LineCount(); ++l) {
        const String& s = LineText(l);
        if (s.empty()) {
            m_rows.push_back({ l, 0, 0 });
            continue;
        }
        const std::vector<int> xs = RowCaretXs(m.Get(), l, 0, int(s.size()));
        int start = 0;
        while (start < int(s.size())) {
            int end = start + 1;
            // A row grows while its characters from start to end fit the width; the first
            // character is always taken, so a glyph wider than the row still moves on.
            while (end < int(s.size()) && xs[std::size_t(end + 1)] - xs[std::size_t(start)] <= width)
                ++end;
            if (end < int(s.size())) {
                // Break after the last blank that fits, else mid-word.
                int br = end;
                while (br > start && s[std::size_t(br - 1)] != u' ' && s[std::size_t(br - 1)] != u'\t')
                    --br;
                // Blanks stay at the end of the row they follow. With width 50, 10 pixels a
                // character and "aa bb cc", the row first reaches 5 characters, then backs off to
                // after the blank, giving "aa " and starting the next row at "bb".
                if (br > start)
                    end = br;
            }
            m_rows.push_back({ l, start, end });
            start = end;
        }
    }
    m_rowsValid = true;
    m_rowsWidth = width;
    return m_rows;
}

bool TCustomEdit::Wraps() const
{
    // Only a multi-line edit without ES_AUTOHSCROLL wraps; otherwise each line is one row.
    return IsMultiLine() && !(m_es & ES_AUTOHSCROLL);
}

int TCustomEdit::RowCount()
{
    return Wraps() ? int(WrappedRows().size()) : LineCount();
}

TCustomEdit::TRow TCustomEdit::RowAt(int Row)
{
    if (Wraps()) {
        const auto& rows = WrappedRows();
        // Out-of-range rows are clamped to the first or last.
        return rows[std::size_t(std::clamp(Row, 0, int(rows.size()) - 1))];
    }
    const int l = std::clamp(Row, 0, LineCount() - 1);
    return { l, 0, LineLength(l) };
}

int TCustomEdit::RowOfOffset(int Offset)
{
    const int line = LineOfOffset(Offset);
    if (!Wraps())
        return line;
    const int col = Offset - LineStart(line);
    const auto& rows = WrappedRows();
    // Finds the line's first row, then moves on while the next row of that line starts at or
    // before the column, so an offset at a wrap point belongs to the row that starts there.
    auto it = std::lower_bound(rows.begin(), rows.end(), line, [](const TRow& r, int l) { return r.Line < l; });
    int row = int(it - rows.begin());
    while (row + 1 < int(rows.size()) && rows[std::size_t(row + 1)].Line == line && rows[std::size_t(row + 1)].Start <= col)
        ++row;
    return row;
}

int TCustomEdit::WidestLine()
{
    if (m_widest < 0) {
        m_widest = 0;
        m_measuredUpTo = 0;
    }
    if (m_measuredUpTo < LineCount()) {
        // Sums of cached character advances: laying out every line of a
        // long memo only to size a scroll bar would cost far more, and
        // kerning moves the sum by a pixel or two at most.
        std::unique_ptr<TFontMeasureDC> m;
        // Widths are cached per character, and the measuring DC is created on the first cache miss
        // only.
        auto widthOf = [&](Char c) {
            auto it = m_charWidths.find(c);
            if (it != m_charWidths.end())
                return it->second;
            if (!m)
                m = std::make_unique<TFontMeasureDC>(GetFont()->GetHandle());
            SIZE sz {};
            GetTextExtentPoint32(m->Get(), &c, 1, &sz);
            return m_charWidths[c] = int(sz.cx);
        };
        for (int l = m_measuredUpTo; l < LineCount(); ++l) {
            int w = 0;
            // A masked line measures as the password character's width times the line length.
            if ((m_es & ES_PASSWORD) && m_passwordChar)
                w = widthOf(m_passwordChar) * LineLength(l);
            else
                for (Char c : LineText(l))
                    w += widthOf(c);
            m_widest = std::max(m_widest, w);
        }
        m_measuredUpTo = LineCount();
    }
    return m_widest;
}

int TCustomEdit::RowX(int Width, int /*Line*/)
{
    // The left edge for a row of the given width: right-aligned rows end at the format rectangle's
    // right edge, centred ones sit in its middle, and the horizontal scroll shifts all of them
    // left.
    const TRect fr = FormatRect();
    if (m_es & ES_RIGHT)
        return fr.Right - Width - m_scrollX;
    if (m_es & ES_CENTER)
        return fr.Left + (fr.Width() - Width) / 2 - m_scrollX;
    return fr.Left - m_scrollX;
}

int TCustomEdit::CharInRow(int Row, int X)
{
    const TRow r = RowAt(Row);
    const String part = LineText(r.Line).substr(std::size_t(r.Start), std::size_t(r.End - r.Start));
    TFontMeasureDC m(GetFont()->GetHandle());
    const std::vector<int> xs = RowCaretXs(m.Get(), r.Line, r.Start, r.End);
    // The caret position nearest X wins; on a tie the earlier one stays.
    const int x0 = RowX(xs.back(), r.Line);
    int best = 0;
    for (std::size_t i = 1; i < xs.size(); ++i)
        if (std::abs(x0 + xs[i] - X) < std::abs(x0 + xs[std::size_t(best)] - X))
            best = int(i);
    // A wrapped row's end is the next row's start: stay on this row.
    if (Wraps() && r.End < LineLength(r.Line) && best == int(part.size()) && best > 0)
        --best;
    return LineStart(r.Line) + r.Start + best;
}

TCustomEdit::TCharPos TCustomEdit::CharFromPos(TPoint P)
{
    // Pending caret scrolling is settled first so top row and horizontal scroll match what is
    // shown.
    ApplyPendingScroll();
    const TRect fr = FormatRect();
    const int lh = LineHeight();
    int row = 0;
    if (IsMultiLine()) {
        const int dy = P.Y - fr.Top;
        row = m_topRow + (dy >= 0 ? dy / lh : -((-dy + lh - 1) / lh));
    }
    row = std::clamp(row, 0, RowCount() - 1);
    return { CharInRow(row, P.X), RowAt(row).Line };
}

TPoint TCustomEdit::PosFromChar(int Index)
{
    ApplyPendingScroll();
    Index = std::clamp(Index, 0, TextLength());
    const int row = IsMultiLine() ? RowOfOffset(Index) : 0;
    const TRow r = RowAt(row);
    // The column is clamped to the row, so an offset inside a line break gets the row's end.
    const int col = std::clamp(Index - LineStart(r.Line) - r.Start, 0, r.End - r.Start);
    TFontMeasureDC m(GetFont()->GetHandle());
    const std::vector<int> xs = RowCaretXs(m.Get(), r.Line, r.Start, r.End);
    const TRect fr = FormatRect();
    // y counts from the top row, so a caret scrolled out of view gets a y outside the format
    // rectangle.
    return { RowX(xs.back(), r.Line) + xs[std::size_t(col)], fr.Top + (row - m_topRow) * LineHeight() };
}

// ---- scrolling ----

void TCustomEdit::SetTopRow(int Row)
{
    // Clamped to the row range; an unchanged row repaints nothing.
    Row = std::clamp(Row, 0, std::max(0, RowCount() - 1));
    if (Row == m_topRow)
        return;
    m_topRow = Row;
    Invalidate();
    ScrollChanged();
}

void TCustomEdit::SetScrollX(int X)
{
    // Negative offsets become 0; an unchanged offset repaints nothing.
    X = std::max(0, X);
    if (X == m_scrollX)
        return;
    m_scrollX = X;
    Invalidate();
    ScrollChanged();
}

void TCustomEdit::ScrollCaret()
{
    // Settled when the position is needed: a run of appended lines costs
    // one scroll, not one measurement per line.
    m_scrollCaretPending = true;
}

void TCustomEdit::ApplyPendingScroll()
{
    if (!m_scrollCaretPending)
        return;
    // The flag is cleared before measuring, so the PosFromChar call below, which settles pending
    // scrolling itself, does not come back here. Without a window the request is dropped.
    m_scrollCaretPending = false;
    if (!m_handle)
        return;
    const TRect fr = FormatRect();
    if (IsMultiLine()) {
        const int row = RowOfOffset(m_caret);
        const int visible = VisibleRows();
        int top = m_topRow;
        // The top row moves as little as needed to show the caret's row: caret row 30 with 10
        // visible rows and top 15 makes 21 the top.
        if (row < top)
            top = row;
        else if (row >= top + visible)
            top = row - visible + 1;
        m_topRow = std::clamp(top, 0, std::max(0, RowCount() - 1));
    }
    if (Wraps() || fr.Width() <= 0) {
        m_scrollX = 0;
    } else {
        const TPoint p = PosFromChar(m_caret);
        // A caret outside the format rectangle scrolls it a quarter of the width inside. With left
        // 1, right 101 and the caret at 120, the scroll grows by 120 - 101 + 25 = 44.
        const int quarter = std::max(1, fr.Width() / 4);
        if (p.X < fr.Left)
            m_scrollX = std::max(0, m_scrollX - (fr.Left - p.X) - quarter);
        else if (p.X >= fr.Right)
            m_scrollX += p.X - fr.Right + quarter;
        if (!IsMultiLine() && !(m_es & (ES_RIGHT | ES_CENTER))) {
            // Do not leave blank room at the end of a scrolled line.
            TFontMeasureDC m(GetFont()->GetHandle());
            const std::vector<int> xs = RowCaretXs(m.Get(), 0, 0, LineLength(0));
            m_scrollX = std::clamp(m_scrollX, 0, std::max(0, xs.back() - fr.Width() + 2));
        }
    }
    // ScrollChanged runs even when nothing moved.
    ScrollChanged();
}

// ---- painting ----

void TCustomEdit::PaintRow(HDC DC, const TRow& Row, int Y, const TRect& Area)
{
    // The row is drawn in the normal colour first; the selected part is then filled with the
    // highlight colour and the same text drawn again, clipped to it, in the highlight text colour,
    // so selected glyphs sit exactly where the rest put them.
    const String part = Shown(LineText(Row.Line).substr(std::size_t(Row.Start), std::size_t(Row.End - Row.Start)));
    const std::vector<int> xs = RowCaretXs(DC, Row.Line, Row.Start, Row.End);
    const int x = RowX(xs.back(), Row.Line);
    if (!part.empty())
        ExtTextOut(DC, x, Y, ETO_CLIPPED, nullptr, part.c_str(), UINT(part.size()), nullptr);
    const int selA = GetSelStart(), selB = selA + GetSelLength();
    // Nothing more when the selection is empty or SelectionShown is false.
    if (selA == selB || !SelectionShown())
        return;
    const int base = LineStart(Row.Line) + Row.Start;
    // The selection's ends as columns within this row.
    const int a = std::clamp(selA - base, 0, int(part.size()));
    const int b = std::clamp(selB - base, 0, int(part.size()));
    // A selected line break shows as a small block after the line.
    const bool breakSelected = Row.End == LineLength(Row.Line) && Row.Line + 1 < LineCount()
        && selA <= base + int(part.size()) && selB > base + int(part.size());
    if (a == b && !breakSelected)
        return;
    // The highlight spans columns a to b, plus 4 pixels for a selected break, cut to the paint
    // area.
    TRect sel(x + xs[std::size_t(a)], Y, x + xs[std::size_t(b)] + (breakSelected ? 4 : 0), Y + LineHeight());
    IntersectRect(sel, sel, Area);
    if (sel.IsEmpty())
        return;
    const int saved = SaveDC(DC);
    FillSolid(DC, sel, ControlColorToRGB(this, clHighlight, seClient));
    IntersectClipRect(DC, sel.Left, sel.Top, sel.Right, sel.Bottom);
    SetTextColor(DC, COLORREF(ControlColorToRGB(this, clHighlightText, seFont)));
    if (!part.empty())
        ExtTextOut(DC, x, Y, ETO_CLIPPED, nullptr, part.c_str(), UINT(part.size()), nullptr);
    RestoreDC(DC, saved);
}

void TCustomEdit::PaintWindow(HDC DC)
{
    ApplyPendingScroll();
    const TRect client = GetClientRect();
    const bool enabled = IsEnabledInChain();
    // When IsEnabledInChain is false the edit is painted on clBtnFace with clGrayText.
    const TColor back = enabled ? m_color : clBtnFace;
    FillSolid(DC, client, ControlColorToRGB(this, back, seClient));
    const TRect area = TextArea();
    TRect fr;
    IntersectRect(fr, FormatRect(), area);
    const int saved = SaveDC(DC);
    // Clipped to the format rectangle within the text area but never lower than one line, so a
    // single-line edit shorter than its font still shows the text.
    IntersectClipRect(DC, fr.Left, fr.Top, fr.Right, std::max(fr.Bottom, fr.Top + LineHeight()));
    HGDIOBJ oldFont = SelectObject(DC, GetFont()->GetHandle());
    SetBkMode(DC, TRANSPARENT);
    const TColor textColor = enabled ? GetFont()->GetColor() : clGrayText;
    SetTextColor(DC, COLORREF(ControlColorToRGB(this, textColor, seFont)));
    const int lh = LineHeight();
    // The hint shows only while the edit is empty and unfocused.
    if (TextLength() == 0 && !m_textHint.empty() && !Focused()) {
        SetTextColor(DC, COLORREF(ControlColorToRGB(this, clGrayText, seFont)));
        ExtTextOut(DC, fr.Left, fr.Top, ETO_CLIPPED, nullptr, m_textHint.c_str(), UINT(m_textHint.size()), nullptr);
    } else {
        const int rows = IsMultiLine() ? RowCount() : 1;
        // One row more than fits is painted so a partly visible last row still shows.
        const int visible = IsMultiLine() ? VisibleRows() + 1 : 1;
        for (int r = m_topRow; r < rows && r < m_topRow + visible; ++r)
            PaintRow(DC, RowAt(r), fr.Top + (r - m_topRow) * lh, fr);
    }
    // The caret is a 1-pixel bar in the text colour, drawn only when focused with no selection and
    // while CaretHidden is false for the window.
    if (Focused() && GetSelLength() == 0 && !CaretHidden(GetHandle())) {
        const TPoint p = PosFromChar(m_caret);
        FillSolid(DC, TRect(p.X, p.Y, p.X + 1, p.Y + lh), ControlColorToRGB(this, textColor, seFont));
    }
    SelectObject(DC, oldFont);
    RestoreDC(DC, saved);
}

// The frame in the style's edit border colour around the style's window
// colour, in place of the classic sunken edge.
void TCustomEdit::PaintStyledBorder()
{
    // Paints into the whole window, frame included: a 1-pixel ring in the border colour and inside
    // it a ring in the window colour (clBtnFace when disabled). The border starts as the style's
    // border colour, and GetElementColor is then asked for the focused or normal edit border's
    // colour.
    HDC dc = GetWindowDC(m_handle);
    if (!dc)
        return;
    RECT wr {};
    GetWindowRect(m_handle, wr);
    const TRect r(0, 0, wr.Right - wr.Left, wr.Bottom - wr.Top);
    TColor border = StyleServices()->GetStyleColor(scBorder);
    StyleServices()->GetElementColor(StyleServices()->GetElementDetails(Focused() ? teEditBorderNoScrollFocused : teEditBorderNoScrollNormal), ecBorderColor, border);
    const TColor inner = ControlColorToRGB(this, IsEnabledInChain() ? m_color : clBtnFace, seClient);
    FillSolid(dc, TRect(r.Left, r.Top, r.Right, r.Top + 1), ColorToRGB(border));
    FillSolid(dc, TRect(r.Left, r.Bottom - 1, r.Right, r.Bottom), ColorToRGB(border));
    FillSolid(dc, TRect(r.Left, r.Top, r.Left + 1, r.Bottom), ColorToRGB(border));
    FillSolid(dc, TRect(r.Right - 1, r.Top, r.Right, r.Bottom), ColorToRGB(border));
    const TRect in(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    FillSolid(dc, TRect(in.Left, in.Top, in.Right, in.Top + 1), inner);
    FillSolid(dc, TRect(in.Left, in.Bottom - 1, in.Right, in.Bottom), inner);
    FillSolid(dc, TRect(in.Left, in.Top, in.Left + 1, in.Bottom), inner);
    FillSolid(dc, TRect(in.Right - 1, in.Top, in.Right, in.Bottom), inner);
    ReleaseDC(m_handle, dc);
}

// ---- editing operations ----

void TCustomEdit::DoUndo()
{
    if (!m_undo.valid || GetReadOnly())
        return;
    // The record is copied because ReplaceRange overwrites it, and the text it inserted is read
    // before it goes, for the redo record. MaxLength and the case styles are lifted so the removed
    // text comes back exactly, then both are restored.
    const TUndo u = m_undo;
    const String inserted = FullText().substr(std::size_t(u.start), std::size_t(u.insertedLength));
    const int savedMax = m_maxLength;
    m_maxLength = 0;
    const DWORD savedCase = m_es & (ES_UPPERCASE | ES_LOWERCASE);
    m_es &= ~savedCase;
    ReplaceRange(u.start, u.start + u.insertedLength, u.removed, true);
    m_es |= savedCase;
    m_maxLength = savedMax;
    // Undoing the undo redoes.
    m_undo.Set(u.start, int(u.removed.size()), inserted, false);
    // The restored text ends up selected.
    SetSel(u.start, u.start + int(u.removed.size()));
}

void TCustomEdit::DoCopy(bool Cut)
{
    // Nothing is copied with no selection or in a password edit, so a cut removes nothing there
    // either.
    if (GetSelLength() == 0 || (m_es & ES_PASSWORD))
        return;
    const String text = GetSelText();
    if (OpenClipboard(m_handle)) {
        EmptyClipboard();
        // The clipboard gets a moveable block with the text and a terminating zero;
        // SetClipboardData is called only once the block could be locked and filled.
        HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
        if (auto* p = static_cast<char16_t*>(GlobalLock(mem))) {
            std::copy(text.begin(), text.end(), p);
            p[text.size()] = 0;
            GlobalUnlock(mem);
            SetClipboardData(CF_UNICODETEXT, mem);
        }
        CloseClipboard();
    }
    // Cut removes the selection only when the edit is not read-only; the text is copied either
    // way.
    if (Cut && !GetReadOnly())
        ReplaceRange(GetSelStart(), GetSelStart() + GetSelLength(), String(), true);
}

void TCustomEdit::DoPaste()
{
    if (GetReadOnly())
        return;
    String text;
    if (!OpenClipboard(m_handle))
        return;
    if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
        if (auto* p = static_cast<const char16_t*>(GlobalLock(h))) {
            const std::size_t n = GlobalSize(h) / sizeof(char16_t);
            // The text ends at the first zero or at the end of the block, whichever comes first.
            text.assign(p, std::find(p, p + n, u'\0'));
            GlobalUnlock(h);
        }
    }
    CloseClipboard();
    // A clipboard without Unicode text, or with an empty one, changes nothing.
    if (!text.empty())
        ReplaceRange(GetSelStart(), GetSelStart() + GetSelLength(), text, true);
}

void TCustomEdit::TypeChar(Char Ch)
{
    if (GetReadOnly()) {
        MessageBeep(MB_OK);
        return;
    }
    // With ES_NUMBER only the ASCII digits 0 to 9 are accepted.
    if ((m_es & ES_NUMBER) && !(Ch >= u'0' && Ch <= u'9')) {
        MessageBeep(MB_OK);
        return;
    }
    // m_typing marks this change as typing for ReplaceRange's undo merging; the guard clears it
    // when the call ends, even on an exception.
    m_typing = true;
    struct Reset { bool& f; ~Reset() { f = false; } } reset { m_typing };
    ReplaceRange(GetSelStart(), GetSelStart() + GetSelLength(), String(1, ConvertCase(Ch, m_es)), true);
}

void TCustomEdit::EditKey(WORD Key, TShiftState Shift)
{
    const bool shift = Shift.Contains(ssShift), ctrl = Shift.Contains(ssCtrl);
    const int line = LineOfOffset(m_caret);
    // A single-line edit moves one character instead; a multi-line one keeps the caret's x and
    // takes the nearest position in the target row, clamped to the first and last row.
    auto rowMove = [&](int delta) {
        if (!IsMultiLine()) {
            MoveCaret(delta < 0 ? m_caret - 1 : m_caret + 1, shift);
            return;
        }
        // The caret keeps its x position while moving between rows.
        const int x = PosFromChar(m_caret).X;
        MoveCaret(CharInRow(std::clamp(RowOfOffset(m_caret) + delta, 0, RowCount() - 1), x), shift);
    };
    switch (Key) {
    case VK_LEFT: {
        // With a selection and no Shift, Left and Right collapse it to its start or end without
        // moving further.
        if (GetSelLength() && !shift) {
            MoveCaret(GetSelStart(), false);
            break;
        }
        int to = ctrl ? WordStart(m_caret) : m_caret - 1;
        // At the start of a line Left skips both break characters; landing on a low surrogate
        // steps once more to the start of the pair. Ctrl moves by words.
        if (!ctrl && to >= 0 && line > 0 && m_caret == LineStart(line))
            to = m_caret - 2; // over the whole line break
        else if (!ctrl && to > 0 && IsLowSurrogate(FullText()[std::size_t(to)]))
            --to;
        MoveCaret(to, shift);
        break;
    }
    case VK_RIGHT: {
        if (GetSelLength() && !shift) {
            MoveCaret(GetSelStart() + GetSelLength(), false);
            break;
        }
        int to = ctrl ? WordEnd(m_caret) : m_caret + 1;
        // At a line's end Right jumps the whole break to the next line's start, and it steps past
        // a low surrogate so a pair is crossed at once.
        if (!ctrl && m_caret == LineStart(line) + LineLength(line) && line + 1 < LineCount())
            to = LineStart(line + 1);
        else if (!ctrl && to < TextLength() && IsLowSurrogate(FullText()[std::size_t(to)]))
            ++to;
        MoveCaret(to, shift);
        break;
    }
    case VK_UP: rowMove(-1); break;
    case VK_DOWN: rowMove(1); break;
    // Page Up and Page Down move by the number of whole rows that fit.
    case VK_PRIOR: rowMove(-VisibleRows()); break;
    case VK_NEXT: rowMove(VisibleRows()); break;
    case VK_HOME:
        // Home goes to the start of the text with Ctrl or in a single-line edit, else to the start
        // of the caret's row.
        if (ctrl || !IsMultiLine()) {
            MoveCaret(0, shift);
        } else {
            const TRow r = RowAt(RowOfOffset(m_caret));
            MoveCaret(LineStart(r.Line) + r.Start, shift);
        }
        break;
    case VK_END:
        if (ctrl || !IsMultiLine()) {
            MoveCaret(TextLength(), shift);
        } else {
            const TRow r = RowAt(RowOfOffset(m_caret));
            // On a wrapped row End stops one before the wrap point, since that offset belongs to
            // the next row.
            const bool wrappedEnd = r.End < LineLength(r.Line);
            MoveCaret(LineStart(r.Line) + r.End - (wrappedEnd ? 1 : 0), shift);
        }
        break;
    case VK_DELETE:
        // Shift+Delete cuts and Delete with a selection clears it, both through the window's
        // messages. Otherwise Delete at a line's end removes the two-character break, and before a
        // surrogate pair it removes both units.
        if (shift) {
            Perform(WM_CUT);
        } else if (GetSelLength()) {
            Perform(WM_CLEAR);
        } else if (!GetReadOnly() && m_caret < TextLength()) {
            int end = ctrl ? WordEnd(m_caret) : m_caret + 1;
            if (!ctrl && m_caret == LineStart(line) + LineLength(line))
                end = m_caret + 2;
            else if (!ctrl && end < TextLength() && IsLowSurrogate(FullText()[std::size_t(end)]))
                ++end;
            ReplaceRange(m_caret, end, String(), true);
        }
        break;
    case VK_INSERT:
        // Ctrl+Insert copies and Shift+Insert pastes; plain Insert does nothing.
        if (ctrl)
            Perform(WM_COPY);
        else if (shift)
            Perform(WM_PASTE);
        break;
    default:
        break;
    }
}

void TCustomEdit::MouseSelect(TPoint P, bool Extend)
{
    const int at = CharFromPos(P).Char;
    // In a word selection the selection grows by whole words from the first word: dragging before
    // it runs from the first word's end back to the start of the word under the mouse; dragging
    // after it runs from the first word's start to the end of the word under the mouse, at least
    // the first word's end.
    if (m_wordSelecting) {
        const int ws = WordStartAt(at), we = WordEndAt(at);
        if (at < m_wordAnchorStart)
            SetSel(m_wordAnchorEnd, ws);
        else
            SetSel(m_wordAnchorStart, std::max(we, m_wordAnchorEnd));
        return;
    }
    SetSel(Extend ? m_anchor : at, at);
}

// The word around `Offset` (its characters only), for double clicks.
int TCustomEdit::WordStartAt(int Offset) const
{
    const int line = LineOfOffset(Offset);
    const String& s = LineText(line);
    int c = std::min(Offset - LineStart(line), int(s.size()));
    // The kind of run, word or separator, comes from the character at Offset, or from the one
    // before it at a line's end. A run never includes a space, so a double click on a space
    // selects nothing and one on punctuation selects the punctuation run around it.
    const bool word = c < int(s.size()) ? IsWordChar(s[std::size_t(c)]) : (c > 0 && IsWordChar(s[std::size_t(c - 1)]));
    while (c > 0 && IsWordChar(s[std::size_t(c - 1)]) == word && s[std::size_t(c - 1)] != u' ')
        --c;
    return LineStart(line) + c;
}

int TCustomEdit::WordEndAt(int Offset) const
{
    const int line = LineOfOffset(Offset);
    const String& s = LineText(line);
    int c = std::min(Offset - LineStart(line), int(s.size()));
    // In "foo  bar", a double click on the first o selects "foo  ": the word and the two spaces
    // after it.
    const bool word = c < int(s.size()) && IsWordChar(s[std::size_t(c)]);
    while (c < int(s.size()) && IsWordChar(s[std::size_t(c)]) == word && s[std::size_t(c)] != u' ')
        ++c;
    // The blanks after a word belong to it.
    while (word && c < int(s.size()) && s[std::size_t(c)] == u' ')
        ++c;
    return LineStart(line) + c;
}

// ---- balloon tips ----

void TCustomEdit::ShowBalloon(const EDITBALLOONTIP& Tip)
{
    // Title and text are kept even without a window; only showing needs a handle.
    m_balloonTitle = Tip.pszTitle ? String(Tip.pszTitle) : String();
    m_balloonText = Tip.pszText ? String(Tip.pszText) : String();
    if (!m_handle)
        return;
    if (!m_balloon)
        m_balloon = std::make_unique<THintWindow>(nullptr);
    // A title goes on its own line above the text. CalcHintRect is given 300 as the width, and the
    // hint is placed on screen below the caret's line, 2 pixels lower.
    const String shown = m_balloonTitle.empty() ? m_balloonText : m_balloonTitle + u"\r\n" + m_balloonText;
    TRect r = m_balloon->CalcHintRect(300, shown, nullptr);
    const TPoint caret = ClientToScreen(PosFromChar(m_caret));
    r.Offset(caret.X, caret.Y + LineHeight() + 2);
    m_balloon->ActivateHint(r, shown);
}

void TCustomEdit::HideBalloon()
{
    // Only the hint window's handle is released; the object is kept for the next balloon.
    if (m_balloon)
        m_balloon->ReleaseHandle();
}

bool TCustomEdit::BalloonShowing() const
{
    // False when no balloon was ever created.
    return m_balloon && m_balloon->IsHintShowing();
}

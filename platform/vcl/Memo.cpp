/*
 * Presents a multi-line edit control's lines as a string list and extends the single-line edit
 * with word wrap, return and tab handling, and its own scroll bars. TMemoStrings reads and writes
 * through the memo's line calls and hides the empty line after a final break. It keeps hash
 * indexes of its lines, rebuilt from the first changed line onwards, so that lookups confirm only
 * a few candidates. The scroll bars and the text scroll each other, and a shared flag stops each
 * side from feeding the change back.
 */
#include "platform/vcl/Memo.h"

#include <algorithm>
#include <functional>

#include "platform/rtl/CollationKey.h"

#include "platform/win/System.h"

QT_PUBLISHED(TMemoStrings)
QT_PUBLISHED(TCustomMemo, QT_PROP(Lines), QT_PROP(WordWrap), QT_PROP(ScrollBars), QT_PROP(WantReturns),
    QT_PROP(WantTabs))
QT_PUBLISHED(TMemo)


// ---- TMemoStrings ----

int TMemoStrings::GetCount() const
{
    // A text that ends in a break has an empty last line, which is not counted: "a\r\nb\r\n" gives
    // three memo lines but a count of 2.
    const int n = m_memo->LineCount();
    return m_memo->LineText(n - 1).empty() ? n - 1 : n;
}

String TMemoStrings::Get(int Index) const
{
    if (Index < 0 || Index >= GetCount())
        Error(u"List index out of bounds (%d)", Index);
    return m_memo->LineText(Index);
}

void TMemoStrings::Put(int Index, const String& S)
{
    if (Index < 0 || Index >= GetCount())
        Error(u"List index out of bounds (%d)", Index);
    m_memo->PutLine(Index, S);
}

void TMemoStrings::Insert(int Index, const String& S)
{
    if (Index < 0 || Index > GetCount())
        Error(u"List index out of bounds (%d)", Index);
    // Before an existing line (the final empty one included) the new line
    // takes its place; after a last line with text it follows a new break.
    m_memo->InsertLines(Index, { S });
}

void TMemoStrings::Delete(int Index)
{
    if (Index < 0 || Index >= GetCount())
        Error(u"List index out of bounds (%d)", Index);
    m_memo->DeleteLine(Index);
}

void TMemoStrings::Clear()
{
    m_memo->SetAllLines({});
}

std::uint64_t TMemoStrings::CaseKey(std::uint64_t ACollation, const String& S)
{
    // Mixes the folded-text hash into the collation key, so two lines share a case key only if
    // both hashes agree.
    const std::uint64_t folded = std::hash<String>()(CaseFolded(S));
    return ACollation ^ (folded + 0x9e3779b97f4a7c15ull + (ACollation << 6) + (ACollation >> 2));
}

void TMemoStrings::SyncIndex() const
{
    // Hashes of another collation locale are of no use.
    if (m_collation != CollationGeneration()) {
        m_collation = CollationGeneration();
        m_index.clear();
        m_caseIndex.clear();
        m_lineKeys.clear();
    }
    // Removes only the one entry for this line, because lines with equal keys share a bucket.
    auto unindex = [](std::unordered_multimap<std::uint64_t, int>& AIndex, std::uint64_t AKey, int ALine) {
        for (auto [it, end] = AIndex.equal_range(AKey); it != end; ++it)
            if (it->second == ALine) {
                AIndex.erase(it);
                return;
            }
    };
    const int count = m_memo->LineCount();
    // Lines from the first changed line onwards are re-keyed. Earlier keys stay valid because
    // their lines are unchanged.
    const int stale = std::min(m_memo->TakeFirstChangedLine(), int(m_lineKeys.size()));
    // Entries are removed from the last line down to the stale one, while the stored keys still
    // tell which bucket each line sits in.
    for (int l = int(m_lineKeys.size()) - 1; l >= stale; --l) {
        unindex(m_index, m_lineKeys[std::size_t(l)].Collation, l);
        if (m_caseIndexed)
            unindex(m_caseIndex, m_lineKeys[std::size_t(l)].Case, l);
    }
    m_lineKeys.resize(std::size_t(stale));
    // Every memo line is indexed, the uncounted trailing empty line included. Lookups drop it with
    // the count check.
    for (int l = stale; l < count; ++l) {
        const String& line = m_memo->LineText(l);
        TLineKeys keys;
        keys.Collation = CollationKeyHash(line, true);
        m_index.emplace(keys.Collation, l);
        if (m_caseIndexed) {
            keys.Case = CaseKey(keys.Collation, line);
            m_caseIndex.emplace(keys.Case, l);
        }
        m_lineKeys.push_back(keys);
    }
}

// Lines that the collator finds equal have equal collation keys, so the
// index finds every candidate; the collator confirms it.
int TMemoStrings::IndexOf(const String& S) const
{
    const int n = GetCount();
    SyncIndex();
    // Matches in a bucket come in no set order, so the lowest confirmed line is kept. A value
    // still equal to n means no match.
    int best = n;
    for (auto [it, end] = m_index.equal_range(CollationKeyHash(S, true)); it != end; ++it)
        if (it->second < best && CompareStrings(m_memo->LineText(it->second), S) == 0)
            best = it->second;
    return best < n ? best : -1;
}

// Two lines are the same but for letter case exactly when both their
// collation keys and their case-folded texts are equal, so the hash of the
// two together finds the candidates; the rule confirms them.
int TMemoStrings::IndexOfSameButLetterCase(const String& S) const
{
    const int n = GetCount();
    SyncIndex();
    // The case index is built on the first such lookup. From then on SyncIndex keeps it current
    // along with the collation index.
    if (!m_caseIndexed) {
        m_caseIndexed = true;
        for (std::size_t l = 0; l < m_lineKeys.size(); ++l) {
            m_lineKeys[l].Case = CaseKey(m_lineKeys[l].Collation, m_memo->LineText(int(l)));
            m_caseIndex.emplace(m_lineKeys[l].Case, int(l));
        }
    }
    int best = n;
    // The searched text is keyed the same way as the lines: its collation key is combined with its
    // folded hash.
    for (auto [it, end] = m_caseIndex.equal_range(CaseKey(CollationKeyHash(S, true), S)); it != end; ++it)
        if (it->second < best && SameButLetterCase(m_memo->LineText(it->second), S))
            best = it->second;
    return best < n ? best : -1;
}

String TMemoStrings::GetText() const
{
    String text = m_memo->FullText();
    // Every counted line ends with a break, as a string list's text does.
    if (!text.empty() && !m_memo->LineText(m_memo->LineCount() - 1).empty())
        text += u"\r\n";
    return text;
}

void TMemoStrings::SetText(const String& Text)
{
    m_memo->SetText(Text);
}

// ---- TCustomMemo ----

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner), m_lines(std::make_unique<TMemoStrings>(this))
{
    // A memo has free height and a default size of 185 by 89. It keeps the text selection on focus
    // and scrolls vertically as text grows.
    m_controlStyle.Exclude(csFixedHeight);
    SetStyleBit(ES_MULTILINE, true);
    SetStyleBit(ES_AUTOVSCROLL, true);
    SetStyleBit(ES_WANTRETURN, true);
    SetStyleBit(ES_AUTOHSCROLL, false);
    SetAutoSelect(false);
    m_autoSize = false;
    SetBounds(0, 0, 185, 89);
}

TCustomMemo::~TCustomMemo()
{
    // The bars' change handlers capture this memo, so the bars are released here, before the rest
    // of the memo is torn down.
    m_vert.reset();
    m_horz.reset();
}

void TCustomMemo::SetWordWrap(bool v)
{
    if (v == m_wordWrap)
        return;
    m_wordWrap = v;
    // With wrapping on, lines break at the edge instead of scrolling sideways, so the horizontal
    // offset returns to 0.
    SetStyleBit(ES_AUTOHSCROLL, !v);
    SetScrollX(0);
    UpdateScrollBars();
}

void TCustomMemo::SetScrollBars(TScrollStyle v)
{
    if (v == m_scrollBars)
        return;
    m_scrollBars = v;
    LayoutChanged();
    UpdateScrollBars();
    Invalidate();
}

void TCustomMemo::SetWantReturns(bool v)
{
    m_wantReturns = v;
    SetStyleBit(ES_WANTRETURN, v);
}

TPoint TCustomMemo::GetCaretPos()
{
    // The caret is taken as the end of the selection. At offset 12 in row 1, which starts at
    // offset 7, the result is {5, 1}.
    const int at = GetSelStart() + GetSelLength();
    const int row = int(Perform(EM_LINEFROMCHAR, WPARAM(at)));
    const int start = int(Perform(EM_LINEINDEX, WPARAM(row)));
    return { at - start, row };
}

void TCustomMemo::SetCaretPos(TPoint v)
{
    // Negative coordinates are clamped to 0. A row past the end gives a negative line start, and
    // the caret then stays where it is.
    const LRESULT start = Perform(EM_LINEINDEX, WPARAM(std::max(0, v.Y)));
    if (start < 0)
        return;
    const int at = int(start) + std::max(0, v.X);
    SetSel(at, at);
}

void TCustomMemo::KeyPress(char16_t& Key)
{
    TCustomEdit::KeyPress(Key);
    // The base handler runs first. A return or tab the memo does not want is then cleared to 0, so
    // it is not typed.
    if ((Key == u'\r' && !m_wantReturns) || (Key == u'\t' && !m_wantTabs))
        Key = 0;
}

void TCustomMemo::Dispatch(TMessage& Message)
{
    TCustomEdit::Dispatch(Message);
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        // The base result is adjusted so the dialog keeps Tab for focus moves and Enter for
        // default buttons when the memo does not want them.
        if (m_wantTabs)
            Message.Result |= DLGC_WANTTAB;
        else
            Message.Result &= ~DLGC_WANTTAB;
        if (!m_wantReturns)
            Message.Result &= ~DLGC_WANTALLKEYS;
        break;
    case WM_SIZE:
        UpdateScrollBars();
        break;
    case WM_MOUSEWHEEL:
        if (!Message.Result) {
            // Each wheel notch scrolls three lines. A delta of +120 gives -3, which scrolls up,
            // while a partial notch of 60 divides to 0.
            const int delta = GET_WHEEL_DELTA_WPARAM(Message.WParam);
            Perform(EM_LINESCROLL, 0, LPARAM(-delta / WHEEL_DELTA * 3));
            Message.Result = 1;
        }
        break;
    default:
        break;
    }
}

TScrollBar* TCustomMemo::MakeBar(TScrollBarKind Kind)
{
    auto* bar = new TScrollBar(nullptr);
    bar->SetKind(Kind);
    bar->SetTabStop(false);
    bar->SetParent(this);
    bar->OnChange = [this, bar](TObject*) {
        // The guard breaks the loop between this handler and UpdateScrollBars or ScrollChanged.
        // The Reset object clears the flag on every exit path.
        if (m_syncingBars)
            return;
        m_syncingBars = true;
        struct Reset { bool& f; ~Reset() { f = false; } } reset { m_syncingBars };
        if (bar->GetKind() == sbVertical)
            SetTopRow(bar->GetPosition());
        else
            SetScrollX(bar->GetPosition());
    };
    return bar;
}

TRect TCustomMemo::TextArea()
{
    TRect r = GetClientRect();
    // The text area loses a strip for each visible bar, using the system's scroll bar sizes.
    if (HasVert())
        r.Right -= GetSystemMetrics(SM_CXVSCROLL);
    if (HasHorz())
        r.Bottom -= GetSystemMetrics(SM_CYHSCROLL);
    return r;
}

void TCustomMemo::UpdateScrollBars()
{
    if (m_syncingBars)
        return;
    m_syncingBars = true;
    struct Reset { bool& f; ~Reset() { f = false; } } reset { m_syncingBars };
    const TRect client = GetClientRect();
    const int cx = GetSystemMetrics(SM_CXVSCROLL), cy = GetSystemMetrics(SM_CYHSCROLL);
    if (HasVert()) {
        if (!m_vert)
            m_vert.reset(MakeBar(sbVertical));
        m_vert->SetBounds(client.Right - cx, 0, cx, std::max(0, client.Height() - (HasHorz() ? cy : 0)));
        const int rows = RowCount(), page = std::min(VisibleRows(), rows);
        // The page is cleared before the range changes and set again afterwards, so the old page
        // is never checked against the new range.
        m_vert->SetPageSize(0);
        // With 50 rows and 20 visible, the range is 0..49 with a page of 20.
        m_vert->SetParams(TopRow(), 0, std::max(0, rows - 1));
        m_vert->SetPageSize(std::max(1, page));
        m_vert->SetLargeChange(std::max(1, VisibleRows()));
        m_vert->SetVisible(true);
    } else if (m_vert) {
        m_vert->SetVisible(false);
    }
    if (HasHorz()) {
        if (!m_horz)
            m_horz.reset(MakeBar(sbHorizontal));
        m_horz->SetBounds(0, client.Bottom - cy, std::max(0, client.Width() - (HasVert() ? cx : 0)), cy);
        const int width = std::max(1, FormatRect().Width());
        // The width gets a 4-pixel margin and is never less than the view. A widest line of 300 in
        // a 200-wide view gives the range 0..303 with a page of 200.
        const int range = std::max(WidestLine() + 4, width);
        m_horz->SetPageSize(0);
        m_horz->SetParams(std::min(ScrollX(), range), 0, range - 1);
        m_horz->SetPageSize(width);
        m_horz->SetSmallChange(8);
        m_horz->SetLargeChange(std::max(1, width));
        m_horz->SetVisible(true);
    } else if (m_horz) {
        m_horz->SetVisible(false);
    }
}

void TCustomMemo::ScrollChanged()
{
    if (m_syncingBars)
        return;
    m_syncingBars = true;
    struct Reset { bool& f; ~Reset() { f = false; } } reset { m_syncingBars };
    // Runs when the text has scrolled by other means. Positions are clamped to each bar's maximum,
    // and the flag stops the bars' change handlers from scrolling the text back.
    if (m_vert && m_vert->GetVisible())
        m_vert->SetPosition(std::min(TopRow(), m_vert->GetMax()));
    if (m_horz && m_horz->GetVisible())
        m_horz->SetPosition(std::min(ScrollX(), m_horz->GetMax()));
}

void TCustomMemo::PaintWindow(HDC DC)
{
    TCustomEdit::PaintWindow(DC);
    // Ranges follow the text lazily: a run of appended lines sets them once.
    UpdateScrollBars();
}

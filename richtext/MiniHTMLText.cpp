// Routines that work on mini-HTML text as strings: plain text, highlighting,
// escaping and the form-control tags that cells may hold.

#include <vector>

#include "platform/rtl/SysUtils.h"
#include "richtext/MiniHTML.h"
#include "richtext/MiniHTMLMarkup.h"

namespace VovHTMLE {

namespace {

// Module-wide state read through the getters below. It starts as the system highlight colours and
// changes only through SetHTMLHighlightColors.
TColor HighlightBk = TColor(0xFF00000Du);   // the system highlight colour
TColor HighlightText = TColor(0xFF00000Eu); // the system highlight text colour
bool KeepLineBreak = true;

bool IsKnownEntity(StringView entity)
{
    // The four markup escapes match in any letter case, but only when the text is exactly one of
    // them.
    for (StringView e : { u"&quot;", u"&amp;", u"&gt;", u"&lt;" })
        if (entity.size() == e.size() && FindNoCase(entity, e) == 0)
            return true;
    // A row counts only when its name is the whole text, in its own case: "&eacute;x" finds the
    // row but fails the equality.
    const THTMLEntity* row = EntityRowAt(entity, 0);
    return row && entity == row->Name;
}

// One unit of marked-up text from `at`: a whole tag (counting as no
// character of the plain text), a whole entity the unescaping knows
// (counting as one), or one character.
std::size_t MarkupUnit(StringView s, std::size_t at, int& counts)
{
    if (s[at] == u'<') {
        const std::size_t gt = s.find(u'>', at);
        counts = 0;
        // A tag without its ">" takes the rest of the text and counts as no character.
        return (gt == StringView::npos ? s.size() : gt + 1) - at;
    }
    if (s[at] == u'&') {
        // Only as far as the longest name: a text of many bare "&" is
        // walked once, not once to its end for each of them.
        const std::size_t semi = s.substr(at, LongestEntityName).find(u';');
        // end stays at `at` when no ";" is in reach and more than LongestEntityName characters
        // remain, so the "&" is one plain character. A shorter tail without ";" is tested whole.
        std::size_t end = at;
        if (semi != StringView::npos)
            end = at + semi + 1;
        else if (s.size() - at <= LongestEntityName)
            end = s.size();
        if (end > at && IsKnownEntity(s.substr(at, end - at))) {
            // One entity counts as one plain character, matching the single character
            // UnescapeHTMLText leaves for it in HighlightHTMLText's comparison copy.
            counts = 1;
            return end - at;
        }
    }
    counts = 1;
    return 1;
}

// Where a "<CONTROL " tag lies in the text, plus the attribute values ParseHTMLControlTag read
// from it.
struct TControlTag {
    std::size_t Start { 0 }; // the "<"
    std::size_t End { 0 };   // after the ">"
    String Type, ID, MaxLen, Prop, Height, Width, Value;
};

std::vector<TControlTag> ControlTags(const String& text)
{
    std::vector<TControlTag> tags;
    // The search ignores case but needs the space after CONTROL. It resumes at the tag's end, so
    // text inside one tag is never taken for another.
    for (std::size_t p = 0; (p = FindNoCase(text, u"<CONTROL ", p)) != String::npos;) {
        TControlTag t;
        t.Start = p;
        const std::size_t gt = text.find(u'>', p);
        t.End = gt == String::npos ? text.size() : gt + 1;
        ParseHTMLControlTag(text.substr(p, t.End - p), t.Type, t.ID, t.MaxLen, t.Prop, t.Height, t.Width, t.Value);
        p = t.End;
        tags.push_back(std::move(t));
    }
    return tags;
}

// Returns the first tag whose ID equals id in exact case. The pointer points into `tags`, so
// callers keep that vector alive while they use it.
const TControlTag* FindControl(const std::vector<TControlTag>& tags, const String& id)
{
    for (const auto& t : tags)
        if (t.ID == id)
            return &t;
    return nullptr;
}

} // namespace

void SetHTMLHighlightColors(TColor ABackground, TColor AText)
{
    HighlightBk = ABackground;
    HighlightText = AText;
}

TColor HTMLHighlightBkColor() { return HighlightBk; }
TColor HTMLHighlightTextColor() { return HighlightText; }

void SetHTMLKeepLineBreak(bool AKeep) { KeepLineBreak = AKeep; }
bool HTMLKeepLineBreak() { return KeepLineBreak; }

String HTMLToPlainText(const String& AText)
{
    // <BR> and <HR>, in any case, become line breaks before tag removal, which would otherwise
    // drop them like any other tag.
    String s = ReplaceAllNoCase(ReplaceAllNoCase(AText, u"<BR>", u"\r\n"), u"<HR>", u"\r\n");
    String out;
    std::size_t p = 0;
    while (p < s.size()) {
        const std::size_t lt = s.find(u'<', p);
        const std::size_t gt = lt == String::npos ? String::npos : s.find(u'>', lt);
        // A "<" with no ">" after it ends the removal; it and the rest are kept as text.
        if (gt == String::npos) {
            out.append(s, p);
            break;
        }
        out.append(s, p, lt - p);
        p = gt + 1;
    }
    return out;
}

// A ">" standing before the first "<" does not stop the removal of the tags
// after it.
String RemoveHTMLTags(const String& AText)
{
    String out;
    std::size_t p = 0;
    for (;;) {
        const std::size_t lt = AText.find(u'<', p);
        const std::size_t gt = lt == String::npos ? String::npos : AText.find(u'>', lt);
        if (gt == String::npos)
            break;
        out.append(AText, p, lt - p);
        p = gt + 1;
    }
    out.append(AText, std::min(p, AText.size()));
    return out;
}

String EscapeHTMLText(const String& AText, bool AEntities)
{
    String s = ReplaceAll(AText, u"&", u"*amp;");
    s = ReplaceAll(s, u"*amp;", u"&amp;");
    // Ampersands were escaped first, so the "&" each of these escapes brings is not escaped again.
    s = ReplaceAll(s, u"\"", u"&quot;");
    s = ReplaceAll(s, u"<", u"&lt;");
    s = ReplaceAll(s, u">", u"&gt;");
    if (!AEntities)
        return s;
    // Each working row replaces its character with its name, in table order, over the whole text.
    for (const auto& e : WorkingEntities())
        s = ReplaceAll(s, StringView(&e.Character, 1), e.Name);
    // Characters beyond the table go as decimal references, a surrogate pair
    // as the one code point it stands for.
    String out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        const Char c = s[i];
        if (c <= 256) {
            out += c;
            continue;
        }
        std::uint32_t cp = c;
        if (IsHighSurrogate(c) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
            // A high and low surrogate combine into one code point: D83D DE00 gives 0x10000 +
            // (0x3D << 10) + 0x200 = 0x1F600, written "&#128512;". A lone surrogate is written as
            // its own value.
            cp = 0x10000 + ((std::uint32_t(c) - 0xD800) << 10) + (std::uint32_t(s[i + 1]) - 0xDC00);
            ++i;
        }
        out += u"&#" + IntToStr(cp) + u";";
    }
    return out;
}

String UnescapeHTMLText(const String& AText, bool AEntities)
{
    if (AText.find(u'&') == String::npos)
        return AText;
    // Three passes, each over the text the one before left: a less-than
    // escaped twice ("&amp;lt;") ends as a plain "<", and a name of the
    // table escaped once more than its letter still reads as that letter.
    static constexpr TLooseEntity markup[] = { { u"&quot;", u"\"" }, { u"&amp;", u"&" } };
    static constexpr TLooseEntity brackets[] = { { u"&gt;", u">" }, { u"&lt;", u"<" } };
    String s = DecodeEntities(AText, markup, false, false);
    s = DecodeEntities(s, brackets, false, false);
    return AEntities ? DecodeEntities(s, {}, true, false) : s;
}

String SpacesToNbsp(const String& AText) { return ReplaceAll(AText, u" ", u"&nbsp;"); }

void HighlightHTMLText(const String& AText, const String& ASearch, const String& ATag, String& AResult,
    bool AWholeText, bool ACaseSensitive)
{
    // The tags are built in upper case, so a tag "b" highlights with "<B>" and "</B>", the same
    // pair RemoveHTMLHighlight strips.
    const String t = StrUpper(ATag);
    const String open = u"<" + t + u">", close = u"</" + t + u">";
    // 1. An earlier highlight goes, and with it the escaping it gave a
    // plain text, so that highlighting again never escapes twice.
    String text;
    RemoveHTMLHighlight(AText, ATag, text);
    // 2.
    const bool markup = text.find(u"</") != String::npos;
    // Text holding any "</" counts as markup. Its comparison copy drops tags and decodes entities,
    // so positions in copy count plain characters, not markup characters.
    String copy = markup ? UnescapeHTMLText(RemoveHTMLTags(text), true) : text;
    String search = ASearch;
    if (!ACaseSensitive) {
        search = StrUpper(search);
        copy = StrUpper(copy);
    }
    // 3.
    if (AWholeText) {
        // Whole-text mode highlights only when the search equals the full plain text. Plain text
        // is then escaped with rows so that it is valid markup inside the tags.
        AResult = search == copy ? open + (markup ? text : EscapeHTMLText(text, true)) + close : text;
        return;
    }
    // An empty search highlights nothing; without this check, find of an empty string would match
    // at every position.
    if (search.empty() || copy.find(search) == String::npos) {
        AResult = text;
        return;
    }
    String out;
    // 4.
    if (!markup) {
        std::size_t from = 0;
        for (std::size_t p; (p = copy.find(search, from)) != String::npos; from = p + search.size()) {
            // For plain text, offsets found in copy are used directly in text. Each piece is
            // escaped without rows, so the result is markup.
            out += EscapeHTMLText(text.substr(from, p - from), false);
            out += open + EscapeHTMLText(text.substr(p, search.size()), false) + close;
        }
        out += EscapeHTMLText(text.substr(from), false);
        AResult = out;
        return;
    }
    // 5.
    std::size_t at = 0;  // in the markup
    // pos counts plain characters in copy while at walks the markup. MarkupUnit keeps the two in
    // step: a tag adds 0 to pos, an entity or character adds 1.
    std::size_t pos = 0; // in the comparison copy
    for (std::size_t hit; (hit = copy.find(search, pos)) != String::npos;) {
        while (pos < hit && at < text.size()) {
            int counts;
            const std::size_t n = MarkupUnit(text, at, counts);
            out.append(text, at, n);
            at += n;
            pos += std::size_t(counts);
        }
        // The highlight opens once pos reaches the hit, so a tag standing right at the hit falls
        // inside it.
        out += open;
        const std::size_t end = hit + search.size();
        while (pos < end && at < text.size()) {
            int counts;
            const std::size_t n = MarkupUnit(text, at, counts);
            const StringView unit = StringView(text).substr(at, n);
            out.append(unit);
            // A font end would reset the highlight colours.
            if (counts == 0 && FindNoCase(unit, u"</FONT") == 0)
                out += close + open;
            at += n;
            pos += std::size_t(counts);
        }
        out += close;
        // When the markup runs out before end, pos still moves to end, so the next search starts
        // after this hit.
        pos = std::max(pos, end);
    }
    out.append(text, std::min(at, text.size()));
    AResult = out;
}

void RemoveHTMLHighlight(const String& AText, const String& ATag, String& AResult)
{
    const String t = StrUpper(ATag);
    const bool hadClosing = AText.find(u"</") != String::npos;
    // The tags are removed in any letter case. If the text had a "</" and none is left, it was
    // plain text that highlighting escaped, so the escapes are undone: "<B>a&lt;b</B>" gives
    // "a<b".
    String s = ReplaceAllNoCase(ReplaceAllNoCase(AText, u"<" + t + u">", u""), u"</" + t + u">", u"");
    if (hadClosing && s.find(u"</") == String::npos)
        s = UnescapeHTMLText(s, false);
    AResult = s;
}

void ParseHTMLControlTag(const String& ATag, String& AType, String& AID, String& AMaxLen, String& AProp,
    String& AHeight, String& AWidth, String& AValue)
{
    const String upper = StrUpper(ATag);
    // TYPE is upper-cased, so comparisons with "BUTTON", "CHECK" and "RADIO" hold for any
    // spelling. VALUE and PROP are unescaped with rows; the others stay as written.
    AType = StrUpper(AttributeValue(ATag, upper, u"TYPE="));
    AWidth = AttributeValue(ATag, upper, u"WIDTH=");
    AHeight = AttributeValue(ATag, upper, u"HEIGHT=");
    AID = AttributeValue(ATag, upper, u"ID=");
    AValue = UnescapeHTMLText(AttributeValue(ATag, upper, u"VALUE="), true);
    AProp = UnescapeHTMLText(AttributeValue(ATag, upper, u"PROP="), true);
    AMaxLen = AttributeValue(ATag, upper, u"MAXLEN=");
}

bool ContainsHTMLControl(const String& AText) { return StrUpper(AText).find(u"<CONTROL") != String::npos; }

String NextHTMLControlID(const String& AText, const String& AID)
{
    // With an empty AID the first qualifying control is returned; otherwise the first one after
    // the control with AID. Types BUTTON, CHECK and RADIO are skipped, and an empty result means
    // none.
    bool passed = AID.empty();
    for (const auto& t : ControlTags(AText)) {
        if (passed && t.Type != u"BUTTON" && t.Type != u"CHECK" && t.Type != u"RADIO")
            return t.ID;
        if (t.ID == AID)
            passed = true;
    }
    return {};
}

String ResetHTMLRadioControls(const String& AText)
{
    String s = AText;
    // Tags are read from the original text, but each SetHTMLControlValue finds its tag again by ID
    // in s, so positions shifted by earlier rewrites do no harm.
    for (const auto& t : ControlTags(AText))
        if (t.Type == u"RADIO")
            SetHTMLControlValue(s, t.ID, u"FALSE");
    return s;
}

bool GetHTMLControlValue(const String& AText, const String& AID, String& AValue)
{
    const auto tags = ControlTags(AText);
    const TControlTag* t = FindControl(tags, AID);
    if (!t)
        return false;
    AValue = t->Value;
    return true;
}

String GetHTMLControlProp(const String& AText, const String& AID)
{
    const auto tags = ControlTags(AText);
    const TControlTag* t = FindControl(tags, AID);
    return t ? t->Prop : String();
}

int GetHTMLControlMaxLen(const String& AText, const String& AID)
{
    const auto tags = ControlTags(AText);
    const TControlTag* t = FindControl(tags, AID);
    int n = 0;
    // The partial value of ReadAttributeNumber is kept, so "12px" gives 12. A missing tag or
    // MAXLEN gives 0.
    if (t && !t->MaxLen.empty())
        ReadAttributeNumber(t->MaxLen, n);
    return n;
}

bool SetHTMLControlValue(String& AText, const String& AID, const String& ANewValue)
{
    const auto tags = ControlTags(AText);
    const TControlTag* t = FindControl(tags, AID);
    if (!t)
        return false;
    auto quoted = [](const String& v) { return u"\"" + v + u"\""; };
    // The tag is rebuilt with a fixed set of attributes in a fixed order. VALUE and PROP are
    // escaped with rows so ParseHTMLControlTag's unescaping restores them. Other attributes of the
    // old tag are not carried over, and WIDTH is written even when empty.
    String tag = u"<CONTROL ID=" + quoted(AID) + u" VALUE=" + quoted(EscapeHTMLText(ANewValue, true)) + u" WIDTH="
        + quoted(t->Width);
    if (!t->Height.empty())
        tag += u" HEIGHT=" + quoted(t->Height);
    tag += u" TYPE=" + quoted(t->Type);
    if (!t->Prop.empty())
        tag += u" PROP=" + quoted(EscapeHTMLText(t->Prop, true));
    if (!t->MaxLen.empty())
        tag += u" MAXLEN=" + quoted(t->MaxLen);
    tag += u">";
    // Only the first tag with AID is replaced, from its "<" to just after its ">".
    AText = AText.substr(0, t->Start) + tag + AText.substr(t->End);
    return true;
}

} // namespace VovHTMLE

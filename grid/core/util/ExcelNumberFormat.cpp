/*
 * Formats a variant the way a spreadsheet number format would. FormatExcelNumber sends text to
 * FormatText, and numbers and dates to FormatNumber; both split the format into at most four
 * sections at unquoted semicolons. FormatNumber picks a section by its bracketed condition or by
 * the value's sign. NumberSection then walks that section as bracket tags, literals, date runs and
 * number runs, hands each run to the date or float formatter, and joins the pieces. A value no
 * section covers, a negative date or a failed run gives ExcelNoSectionText; a section holding a
 * character no step reads gives the plain number.
 */
#include "grid/core/util/ExcelNumberFormat.h"

#include <array>
#include <cmath>
#include <optional>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/SysUtils.h"

namespace VuzEraz {

namespace {

// Largest magnitude that is turned into an integer count (elapsed time,
// digit runs); beyond it, and for NaN or infinity, the number is not shown.
constexpr double MaxWholeMagnitude = 9.0e18;

// True when c occurs anywhere in set.
bool IsIn(Char c, std::u16string_view set) { return set.find(c) != std::u16string_view::npos; }

bool IsLiteralChar(Char c) { return IsIn(c, u" !$&'()<=>^{}~\u00B4"); }
// Lowercase letters are accepted by shifting c down by 32 into the uppercase range.
bool IsDateChar(Char c) { return IsIn(c, u"./:ACDHMNPQSTWY\\") || IsIn(Char(c - 32), u"ACDHMNPQSTWY"); }
// A space or quote joins a number run only once the run has begun, since Render tries Literal
// first.
bool IsNumberChar(Char c) { return IsIn(c, u" \"#%*+,-.0?E\\e"); }

// What one section's condition says about the value: Has when the bracket text parsed as an
// operator and a number, True when the value meets it. ParseCondition sets FlagA and FlagB per
// operator, and ChooseSection reads them only to decide the sign handling.
struct Condition {
    bool Has { false };
    bool True { false };
    bool FlagA { false };
    bool FlagB { false };
};

// Cond entries are views into the format given to SplitSections, so a Sections value must not
// outlive that text; a section with no condition keeps an empty entry.
struct Sections {
    std::array<String, 4> Text;
    std::array<StringView, 4> Cond; // the bracket text after "[" of a condition
    int Count { 0 };
};

// Splits at unquoted, unescaped ";" and notes each section's condition text.
Sections SplitSections(StringView f)
{
    Sections s;
    std::size_t start = 0;
    bool quoted = false;
    std::size_t i = 0;
    // s.Count also picks the slot the next condition text is written to, so each condition belongs
    // to the section being scanned.
    auto close = [&](std::size_t end) {
        s.Text[std::size_t(s.Count)] = String(f.substr(start, end - start));
        ++s.Count;
    };
    while (i < f.size()) {
        const Char c = f[i];
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && c == u'\\') {
            // A backslash skips the following character, so an escaped ';' or '[' neither splits
            // nor opens a tag.
            ++i;
        } else if (!quoted && c == u';') {
            close(i);
            start = i + 1;
            // A fourth ';' ends the scan and the text after it is dropped: "a;b;c;d;e" gives the
            // sections a, b, c and d.
            if (s.Count == 4)
                return s;
        } else if (!quoted && c == u'[' && i + 2 < f.size()) {
            // Jumping to the ']' keeps a ';' inside brackets from splitting; a '[' needs at least
            // two characters after it to be looked at.
            const std::size_t end = f.find(u']', i);
            if (end == StringView::npos) {
                ++i; // no closing bracket: no condition, the scan goes on
                continue;
            }
            // A colour tag may come first; the first operator tag is the condition.
            if (s.Cond[std::size_t(s.Count)].empty() && IsIn(f[i + 1], u"<>="))
                s.Cond[std::size_t(s.Count)] = f.substr(i + 1, end - i - 1);
            // Every bracket, condition or not, is stepped over whole.
            i = end;
        }
        ++i;
    }
    // The text after the last ';' is the final section; an empty format still gives one empty
    // section.
    close(f.size());
    return s;
}

// "<=5", ">0", "=1" ... with n in the locale-independent notation.
Condition ParseCondition(StringView t, double v)
{
    Condition c;
    std::size_t opLen = 0;
    enum { Lt, Le, Ne, Eq, Gt, Ge } op;
    // Two-character operators are tested before their one-character prefixes, so "<=5" reads as Le
    // and not as Lt followed by "=5".
    if (t.starts_with(u"<=")) { op = Le; opLen = 2; }
    else if (t.starts_with(u">=")) { op = Ge; opLen = 2; }
    else if (t.starts_with(u"<>")) { op = Ne; opLen = 2; }
    else if (t.starts_with(u"<")) { op = Lt; opLen = 1; }
    else if (t.starts_with(u">")) { op = Gt; opLen = 1; }
    else if (t.starts_with(u"=")) { op = Eq; opLen = 1; }
    else return c;
    // The number is read with the locale-independent settings, e.g. "<=1.5"; if it does not parse,
    // Has stays false, as if the section had no condition.
    double n = 0;
    if (!TryStrToFloat(t.substr(opLen), n, InvariantFormatSettings()))
        return c;
    c.Has = true;
    // FlagB marks a condition whose section shows the magnitude when chosen by it: less-than tests
    // at zero or below, and every equality. FlagA is read only when the first condition of a
    // two-section format fails. For example, [<0] sets FlagB, while [>5] leaves FlagA clear.
    switch (op) {
    case Lt: c.True = v < n; c.FlagB = n <= 0; c.FlagA = true; break;
    case Le: c.True = v <= n; c.FlagB = n <= 0; c.FlagA = true; break;
    case Ne: c.True = v != n; c.FlagA = true; break;
    case Eq: c.True = v == n; c.FlagB = true; break;
    case Gt: c.True = v > n; c.FlagA = n <= 0; break;
    case Ge: c.True = v >= n; c.FlagA = n <= 0; break;
    }
    return c;
}

// The section to render, counted from 1, and whether the value is shown as its magnitude.
struct Choice {
    int Section { 0 }; // 1-based; 0: none
    bool Absolute { false };
};

Choice ChooseSection(const Sections& s, double v)
{
    // Slots past Count keep a default Condition, with Has false.
    std::array<Condition, 4> cond;
    for (int k = 0; k < s.Count; ++k)
        cond[std::size_t(k)] = ParseCondition(s.Cond[std::size_t(k)], v);
    // The first section whose condition holds wins.
    for (int k = 0; k < s.Count; ++k)
        if (cond[std::size_t(k)].Has && cond[std::size_t(k)].True)
            return { k + 1, cond[std::size_t(k)].FlagB };
    // When no condition holds, the choice goes by sign and section count. Section 1 takes
    // positives, NaN, one-section formats, and zero in formats of at most two sections, but only
    // if it has no condition. Otherwise, non-negative values in formats of three or more sections,
    // or any value once section 2 has a condition, go to section 3 (or to 4 when section 3 has a
    // condition). The rest go to section 2 as a magnitude, except in a two-section format with a
    // first condition, where that condition's FlagA decides.
    Choice ch;
    const int n = s.Count;
    // Example: "0;-0;-" gives section 1 for 5, section 3 for 0, and section 2 with the magnitude
    // for -5; "[>100]0;0" sends 50 to section 2 with FlagA clear, so 50 keeps its sign.
    if (!cond[0].Has && (v > 0 || std::isnan(v) || n < 2 || (v == 0 && n <= 2)))
        ch = { 1, false };
    else if (cond[1].Has || (v >= 0 && n > 2))
        ch = { cond[2].Has ? 4 : 3, false };
    else
        ch = { 2, n == 2 && cond[0].Has ? cond[0].FlagA : true };
    // A chosen section the format lacks means none: "[<0]a;[>5]b" with 2 picks section 3 of 2 and
    // returns 0.
    if (ch.Section > n)
        ch.Section = 0;
    return ch;
}

// Only the source character is raised from a-z by 32, so what must be given in upper case; the
// result is false when fewer than what.size() characters remain from at.
bool StartsWithNoCase(StringView s, std::size_t at, std::u16string_view what)
{
    if (at + what.size() > s.size())
        return false;
    for (std::size_t k = 0; k < what.size(); ++k) {
        Char a = s[at + k];
        if (a >= u'a' && a <= u'z')
            a = Char(a - 32);
        if (a != what[k])
            return false;
    }
    return true;
}

// "[Red]" and the other colour names, exact case; returns the length used.
std::size_t ColourTagLength(StringView s)
{
    // Matched only at the start of s and in this exact case; 0 when no name starts s.
    static constexpr std::u16string_view names[] = { u"[Black]", u"[Cyan]", u"[Blue]", u"[Green]",
                                                     u"[Magenta]", u"[Red]", u"[White]", u"[Yellow]" };
    for (auto n : names)
        if (s.starts_with(n))
            return n.size();
    return 0;
}

// The text used when the renderer cannot read a section: the value through the default float
// conversion, with no pattern.
String PlainText(double v) { return FloatToStr(v); }

// Date patterns use the process settings with "AM" and "PM" standing in for
// empty designators; a value the calendar cannot show gives "##".
String FormatExcelDate(StringView pattern, double v)
{
    try {
        const TFormatSettings& fs = ProcessFormatSettings();
        // The shared process settings are used as they are when both designators are set;
        // otherwise only a copy gets the "AM"/"PM" text.
        if (!fs.TimeAMString.empty() && !fs.TimePMString.empty())
            return FormatDateTime(pattern, v, fs);
        TFormatSettings own = fs;
        if (own.TimeAMString.empty())
            own.TimeAMString = u"AM";
        if (own.TimePMString.empty())
            own.TimePMString = u"PM";
        return FormatDateTime(pattern, v, own);
    } catch (const Exception&) {
        return u"##";
    }
}

// Renders one section of a number. Returns nothing when the section holds a
// character no step can use (the caller then shows the plain number).
class NumberSection {
public:
    // Twelve-hour mode is decided once for the whole section by finding "AM/PM", in any case,
    // anywhere in it.
    NumberSection(StringView s, double v) : m_s(s), m_v(v)
    {
        for (std::size_t k = 0; k < s.size() && !m_twelveHour; ++k)
            m_twelveHour = StartsWithNoCase(s, k, u"AM/PM");
    }

    std::optional<String> Render()
    {
        std::size_t p = ColourTagLength(m_s);
        while (p < m_s.size()) {
            const std::size_t before = p;
            // At each position the steps are tried in this order, so a character several of them
            // accept goes to the first: a space or quote to Literal before NumberRun, and a
            // leading backslash to Literal before DateRun.
            if (!(Bracket(p) || Literal(p) || DateRun(p) || NumberRun(p)))
                return std::nullopt;
            // One failed run spoils the whole section: ExcelNoSectionText replaces everything
            // rendered so far.
            if (m_failed)
                return String(ExcelNoSectionText);
            // A step that matched but did not move p would repeat forever, so such a section falls
            // back to the plain number.
            if (p == before)
                return std::nullopt;
        }
        return m_out;
    }

private:
    bool Bracket(std::size_t& p)
    {
        if (m_s[p] != u'[')
            return false;
        const std::size_t end = m_s.find(u']', p);
        if (end == StringView::npos)
            return false;
        const StringView inner = m_s.substr(p + 1, end - p - 1);
        // A currency tag such as "[$EUR-407]" writes the text between '$' and the first '-' (here
        // "EUR"), or everything after '$' when there is no '-'.
        if (inner.starts_with(u"$")) {
            m_out += inner.substr(1, inner.find(u'-') == StringView::npos ? StringView::npos : inner.find(u'-') - 1);
        } else if (!inner.empty() && inner.find_first_not_of(inner[0]) == StringView::npos && IsIn(Char(inner[0] | 0x20), u"hms")) {
            // One letter h, m or s repeated, in either case, as in "[hh]" or "[MM]", is elapsed
            // time; | 0x20 lowers an ASCII capital. Any other bracket is skipped with no output.
            Elapsed(Char(inner[0] | 0x20), inner.size());
        }
        p = end + 1;
        return true;
    }

    void Elapsed(Char unit, std::size_t width)
    {
        // The value counts days, so it is scaled to hours, minutes or seconds and truncated toward
        // zero: 1.5 days gives 36 under [h] and 2160 under [mm]; 0.1 days under [hh] gives 2,
        // padded to "02".
        const double factor = unit == u'h' ? 24.0 : unit == u'm' ? 1440.0 : 86400.0;
        const double t = std::trunc(m_v * factor);
        // Past this bound the conversion to long long could overflow, so the section fails
        // instead.
        if (!std::isfinite(t) || std::fabs(t) > MaxWholeMagnitude) {
            m_failed = true;
            return;
        }
        const auto n = static_cast<long long>(t);
        // The sign is written before the zero padding, so -6 under [hh] gives "-06".
        String digits = IntToStr(n < 0 ? -n : n);
        if (n < 0)
            m_out += u'-';
        for (std::size_t k = digits.size(); k < width; ++k)
            m_out += u'0';
        m_out += digits;
        // Only an elapsed hour count makes a following "mm" in a date run read as minutes.
        m_afterHour = unit == u'h';
    }

    bool Literal(std::size_t& p)
    {
        const Char c = m_s[p];
        if (IsLiteralChar(c)) {
            m_out += c;
            ++p;
        } else if (c == u'\\' || c == u'*') {
            // A backslash and '*' each write the next character once and skip the pair.
            if (p + 1 < m_s.size())
                m_out += m_s[p + 1];
            p += 2;
        } else if (c == u'_') {
            // '_' stands for the width of the next character: one space is written and that
            // character is skipped.
            m_out += u' ';
            p += 2;
        } else if (c == u'"') {
            // Quoted text is copied without its quotes; an unclosed quote takes the rest of the
            // section.
            const std::size_t end = m_s.find(u'"', p + 1);
            m_out += m_s.substr(p + 1, end == StringView::npos ? StringView::npos : end - p - 1);
            p = end == StringView::npos ? m_s.size() : end + 1;
        } else {
            return false;
        }
        // A pair skipped at the last character would put p past the end, so p is pulled back to
        // the size.
        p = std::min(p, m_s.size());
        return true;
    }

    bool DateRun(std::size_t& p)
    {
        String pattern;
        std::size_t q = p;
        while (q < m_s.size() && IsDateChar(m_s[q])) {
            const Char c = m_s[q];
            const Char up = c >= u'a' && c <= u'z' ? Char(c - 32) : c;
            // An escaped character is quoted so the date formatter writes it as text; a lone
            // trailing backslash is dropped.
            if (c == u'\\') {
                if (q + 1 < m_s.size()) {
                    pattern += u'"';
                    pattern += m_s[q + 1];
                    pattern += u'"';
                }
                q += 2;
                continue;
            }
            // "AM/PM" in any case becomes "ampm", whose designators come from the settings
            // FormatExcelDate supplies.
            if (StartsWithNoCase(m_s, q, u"AM/PM")) {
                pattern += u"ampm";
                q += 5;
                continue;
            }
            // A run of m is written as n (minutes) only right after an hour, and as m (months)
            // otherwise: "h:mm" becomes "h:nn", while "mm/dd" keeps "mm". ':' and '/' are not
            // letters, so they keep the link.
            if (up == u'M') {
                const bool minutes = m_afterHour;
                while (q < m_s.size() && (m_s[q] | 0x20) == u'm') {
                    pattern += minutes ? u'n' : u'm';
                    ++q;
                }
                m_afterHour = false;
                continue;
            }
            if (up == u'H' && m_twelveHour) {
                // The designator may stand in a later run ("h:mm AM/PM"),
                // where the date formatter cannot see it: the hours of the
                // whole section follow the 12-hour clock.
                std::size_t n = 0;
                while (q < m_s.size() && (m_s[q] | 0x20) == u'h') {
                    ++n;
                    ++q;
                }
                // Example: with AM/PM present and a value of 0.75 (18:00), "hh" writes the quoted
                // text "06" and "h" writes "6".
                pattern += u'"';
                pattern += TwelveHour(n > 1);
                pattern += u'"';
                m_afterHour = true;
                continue;
            }
            // Any other letter, such as s or d, between the hour and "mm" makes that mm read as
            // months.
            if (up == u'H')
                m_afterHour = true;
            else if (up >= u'A' && up <= u'Z')
                m_afterHour = false;
            pattern += c;
            ++q;
        }
        // No date character at p, so NumberRun gets its chance.
        if (q == p)
            return false;
        p = std::min(q, m_s.size());
        // Each run is formatted on its own with the section's value; only m_afterHour carries
        // context from one run to the next.
        m_out += FormatDate(pattern);
        return true;
    }

    String FormatDate(StringView pattern) const { return FormatExcelDate(pattern, m_v); }

    String TwelveHour(bool twoDigits) const
    {
        Word h = 0, m = 0, sec = 0, ms = 0;
        DecodeTime(m_v, h, m, sec, ms);
        // Hours 0 and 12 both show as 12, and later hours drop by 12, so 13 shows as 1.
        h = h % 12 == 0 ? 12 : h % 12;
        return twoDigits && h < 10 ? u"0" + IntToStr(h) : IntToStr(h);
    }

    bool NumberRun(std::size_t& p)
    {
        String pattern;
        // A copy, because percent signs scale only this run's number.
        double v = m_v;
        std::size_t q = p;
        while (q < m_s.size() && IsNumberChar(m_s[q])) {
            const Char c = m_s[q];
            // '?' is passed on as '#', a digit placeholder.
            if (c == u'?') {
                pattern += u'#';
            } else if ((c == u'*' || c == u'\\') && q + 1 < m_s.size()) {
                // The next character is text, even a digit placeholder.
                ++q;
                // Even a digit placeholder after '*' or a backslash is quoted, so the float
                // formatter prints it as text.
                pattern += u'"';
                pattern += m_s[q];
                pattern += u'"';
            } else if (c == u'"') {
                // Inside a run, quoted text keeps its quotes for the float formatter; q stops on
                // the closing quote, and the ++q below steps over it.
                const std::size_t end = m_s.find(u'"', q + 1);
                const std::size_t stop = end == StringView::npos ? m_s.size() : end;
                pattern += m_s.substr(q, stop - q);
                pattern += u'"';
                q = stop;
            } else {
                // Each '%' multiplies by 100, so "0%%" scales 0.5 to 5000.
                if (c == u'%')
                    v *= 100;
                // A '*' or backslash with nothing after it is dropped.
                if (c != u'*' && c != u'\\')
                    pattern += c;
            }
            ++q;
        }
        if (q == p)
            return false;
        p = std::min(q, m_s.size());
        // The bound is checked after percent scaling, so a large percentage can fail a value that
        // would show without it.
        if (!std::isfinite(v) || std::fabs(v) > MaxWholeMagnitude) {
            m_failed = true;
            return true;
        }
        // A pattern the float formatter rejects marks the section failed instead of letting the
        // exception leave the call.
        try {
            m_out += FormatFloat(pattern, v);
        } catch (const Exception&) {
            m_failed = true;
        }
        return true;
    }

    StringView m_s;
    double m_v;
    String m_out;
    bool m_afterHour { false };
    bool m_twelveHour { false };
    bool m_failed { false };
};

String FormatNumber(double v, bool isDate, StringView format)
{
    const Sections s = SplitSections(format);
    const Choice ch = ChooseSection(s, v);
    // A negative date has no display, whatever section was chosen.
    if (ch.Section == 0 || (isDate && v < 0))
        return ExcelNoSectionText;
    const String& section = s.Text[std::size_t(ch.Section - 1)];
    // Tags are found anywhere in the chosen section and in any case, so "[$-f800]" counts too.
    const auto find = [&](std::u16string_view tag) {
        for (std::size_t k = 0; k < section.size(); ++k)
            if (StartsWithNoCase(section, k, tag))
                return true;
        return false;
    };
    // The system's long date and long time formats.
    if (find(u"[$-F800]"))
        return FormatExcelDate(u"dddddd", v);
    if (find(u"[$-F400]"))
        return FormatExcelDate(u"tt", v);
    // With Absolute, both the rendered text and the plain fallback see the magnitude: -5 under
    // "0;(0)" renders as "(5)".
    const double shown = ch.Absolute ? std::fabs(v) : v;
    if (auto text = NumberSection(section, shown).Render())
        return *text;
    return PlainText(shown);
}

String FormatText(const String& text, StringView format)
{
    const Sections s = SplitSections(format);
    // A four-section format keeps its text section last; otherwise the first section is used, so
    // "0;-0;0;@" takes "@".
    const StringView section = s.Text[s.Count == 4 ? 3 : 0];
    // A section without '@' leaves the text as it is, so numeric formats do not change strings.
    if (section.find(u'@') == StringView::npos)
        return text;
    String out;
    std::size_t p = ColourTagLength(section);
    while (p < section.size()) {
        const Char c = section[p];
        if (c == u'@') {
            out += text;
            ++p;
        } else if (c == u'[') {
            const std::size_t end = section.find(u']', p);
            // An unclosed bracket, or below any character the walk does not know, abandons the
            // pattern and returns the text as it came.
            if (end == StringView::npos)
                return text;
            // Only a currency tag writes anything: "[$EUR-407]" writes "EUR". Other brackets are
            // skipped.
            if (section[p + 1] == u'$') {
                const StringView inner = section.substr(p + 2, end - p - 2);
                out += inner.substr(0, inner.find(u'-'));
            }
            p = end + 1;
        } else if (IsLiteralChar(c)) {
            out += c;
            ++p;
        } else if (c == u'\\' || c == u'*' || c == u'_') {
            // As in Literal, '_' writes one space, and a backslash or '*' writes the next
            // character; each skips two.
            if (c == u'_')
                out += u' ';
            else if (p + 1 < section.size())
                out += section[p + 1];
            p += 2;
        } else if (c == u'"') {
            const std::size_t end = section.find(u'"', p + 1);
            out += section.substr(p + 1, end == StringView::npos ? StringView::npos : end - p - 1);
            p = end == StringView::npos ? section.size() : end + 1;
        } else {
            return text;
        }
    }
    return out;
}

} // namespace

String FormatExcelNumber(const Variant& Value, StringView Format)
{
    // The mask strips the array and by-reference flags, so only the base type picks the branch.
    const TVarType t = Value.VarType() & varTypeMask;
    // Empty and null values show nothing, even under a format with literal text.
    if (t == varEmpty || t == varNull)
        return String();
    // With no format, every value shows its own string conversion.
    if (Format.empty())
        return Value.AsString();
    switch (t) {
    case varBoolean:
        // Booleans ignore the format.
        return Value.AsBoolean() ? u"TRUE" : u"FALSE";
    case varOleStr:
    case varString:
    case varUString:
        return FormatText(Value.AsString(), Format);
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varByte:
    case varInt64:
    case varDate:
        // Every numeric type is formatted as a double; only varDate makes negative values
        // unshowable.
        return FormatNumber(Value.AsDouble(), t == varDate, Format);
    default:
        // Any other type falls back to its string conversion.
        return Value.AsString();
    }
}

} // namespace VuzEraz

/*
 * Converts between UTF-16 String values and UTF-8, WTF-8, Latin-1 and ASCII bytes, maps letter
 * case one unit at a time, and compares or keys texts through ICU collators. UTF-8 decoding
 * funnels into DecodeUtf8, which copies ASCII runs in blocks and hands each other sequence to
 * DecodeUtf8Char; UTF-8 and WTF-8 encoding both funnel into AppendUtf8Form. Collation state lives
 * in one process-wide Collation record whose mutex guards the locale and both collators.
 * ensureCollators builds the collators lazily on first use, and again after SetCollationLocale,
 * and every collating function calls it under that lock.
 */
#include "platform/rtl/String.h"
#include "platform/rtl/CollationKey.h"
#include "platform/rtl/Utf8.h"

#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>
#include <mutex>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>

String Utf8ToString(std::string_view utf8)
{
    return Utf8ToString(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size());
}

bool DecodeUtf8Char(const std::uint8_t* p, std::size_t n, char32_t& cp, std::size_t& length)
{
    // Requires n >= 1, since the lead byte is read without a size check.
    const std::uint8_t b = p[0];
    length = 1;
    if (b < 0x80) {
        cp = b;
        return true;
    }
    std::size_t len;
    char32_t min;
    // The lead byte fixes the sequence length and the smallest code point that length may carry;
    // min rejects overlong forms, e.g. C0 80 decodes to 0, which is below 0x80. A stray
    // continuation byte or a lead of F8 and above fails in the else branch with length 1.
    if ((b & 0xE0) == 0xC0) { len = 2; cp = b & 0x1F; min = 0x80; }
    else if ((b & 0xF0) == 0xE0) { len = 3; cp = b & 0x0F; min = 0x800; }
    else if ((b & 0xF8) == 0xF0) { len = 4; cp = b & 0x07; min = 0x10000; }
    else return false;
    std::size_t k = 1;
    // Collects continuation bytes until the sequence is complete, the input ends, or a byte that
    // is not 10xxxxxx appears; that byte is left for the caller to decode next. For E2 82 41 the
    // loop stops at 41, so length is 2 and the 41 becomes its own character.
    for (; k < len && k < n; ++k) {
        const std::uint8_t c = p[k];
        if ((c & 0xC0) != 0x80)
            break;
        cp = (cp << 6) | (c & 0x3F);
    }
    length = k;
    if (k < len)
        return false; // truncated
    // Leads F5 to F7 pass the length test but give values above 0x10FFFF, and ED A0..BF give
    // surrogates; both fail here, spanning the full length.
    return cp >= min && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
}

String Utf8ToString(const std::uint8_t* p, std::size_t n)
{
    String out;
    AppendUtf8(out, p, n);
    return out;
}

namespace {

// Top bit of each byte in a 64-bit word; a zero AND means all eight bytes are ASCII.
constexpr std::uint64_t HighBits = 0x8080808080808080ull;

std::uint64_t Load8(const std::uint8_t* p)
{
    // memcpy reads eight bytes at any alignment without breaking aliasing rules.
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

} // namespace

// out must have room for n units: each input byte yields at most one unit, because a four-byte
// sequence gives two units and an invalid step gives one unit for at least one byte. Returns the
// number of units written.
std::size_t DecodeUtf8(const std::uint8_t* p, std::size_t n, Char* out)
{
    Char* const start = out;
    std::size_t i = 0;
    while (i < n) {
        // Runs of ASCII, the common case, sixteen or eight bytes at a time.
#if defined(__SSE2__)
        while (i + 16 <= n) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
            // movemask collects the high bit of each byte; any set bit means a non-ASCII byte in
            // the block, so the slower paths take over from here.
            if (_mm_movemask_epi8(bytes) != 0)
                break;
            const __m128i zero = _mm_setzero_si128();
            // Interleaving with zero widens the low and high eight bytes into sixteen
            // zero-extended UTF-16 units.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(bytes, zero));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 8), _mm_unpackhi_epi8(bytes, zero));
            out += 16;
            i += 16;
        }
#endif
        while (i + 8 <= n && (Load8(p + i) & HighBits) == 0) {
            for (int k = 0; k < 8; ++k)
                out[k] = Char(p[i + k]);
            out += 8;
            i += 8;
        }
        if (i >= n)
            break;
        std::uint8_t b = p[i];
        if (b < 0x80) {
            *out++ = Char(b);
            ++i;
            continue;
        }
        char32_t cp = 0;
        std::size_t length = 1;
        // length is always at least 1, so the loop advances even on invalid input; each failed
        // step writes one U+FFFD for the bytes it spanned.
        const bool valid = DecodeUtf8Char(p + i, n - i, cp, length);
        i += length;
        if (!valid) {
            *out++ = ReplacementChar;
        } else if (cp < 0x10000) {
            *out++ = Char(cp);
        } else {
            // A supplementary code point becomes a surrogate pair: U+1F600 leaves 0xF600, giving
            // 0xD83D and 0xDE00.
            cp -= 0x10000;
            *out++ = Char(0xD800 + (cp >> 10));
            *out++ = Char(0xDC00 + (cp & 0x3FF));
        }
    }
    return std::size_t(out - start);
}

namespace {

// Length implied by a lead byte; 1 also for ASCII, continuation and invalid leads, matching a
// one-byte decoding step.
int SequenceLength(std::uint8_t lead)
{
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

} // namespace

void AppendUtf8(String& out, const std::uint8_t* p, std::size_t n)
{
    const std::size_t old = out.size();
    // Grows by the upper bound DecodeUtf8 can write, then trims to what it actually wrote.
    out.resize(old + n);
    out.resize(old + DecodeUtf8(p, n, out.data() + old));
}

// Returns the largest position at or before at that does not cut a sequence. For bytes 61 E2 82 AC
// with at 3, the lead E2 is two back and needs three bytes, so 1 is returned; at values at or past
// n give n.
std::size_t Utf8SafeSplit(const std::uint8_t* p, std::size_t n, std::size_t at)
{
    if (at >= n)
        return n;
    // Every byte that is not a continuation byte starts a decoding step; a
    // split is safe unless such a step within the last three bytes reaches past it.
    for (std::size_t back = 1; back <= 3 && back <= at; ++back) {
        const std::uint8_t b = p[at - back];
        if ((b & 0xC0) != 0x80)
            return std::size_t(SequenceLength(b)) > back ? at - back : at;
    }
    return at;
}

void AppendCodePoint(String& s, char32_t cp)
{
    // Code points above 0x10FFFF become U+FFFD; values below 0x10000 are pushed as single units.
    if (cp < 0x10000) {
        s.push_back(Char(cp));
    } else if (cp <= 0x10FFFF) {
        cp -= 0x10000;
        s.push_back(Char(0xD800 + (cp >> 10)));
        s.push_back(Char(0xDC00 + (cp & 0x3FF)));
    } else {
        s.push_back(ReplacementChar);
    }
}

std::string StringToUtf8(StringView s)
{
    std::string out;
    AppendStringUtf8(out, s);
    return out;
}

namespace {

// KeepLone: a lone surrogate is written as its own unit's three bytes.
// The bytes are written into room for the longest form (three per unit: a
// pair of units takes four) and the rest cut off, rather than appended one
// by one.
template<bool KeepLone>
void AppendUtf8Form(std::string& out, StringView s)
{
    // Append position: the bytes go after whatever out already holds.
    const std::size_t at = out.size();
    out.resize(at + s.size() * 3);
    char* p = out.data() + at;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp < 0x80) {
            *p++ = char(cp);
            continue;
        }
        // Only a high unit directly followed by a low unit forms a pair; a low unit first, or a
        // high unit at the end, is lone.
        if (IsHighSurrogate(Char(cp)) && i + 1 < s.size() && IsLowSurrogate(s[i + 1])) {
            // For D83D DE00: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (!KeepLone && IsSurrogate(Char(cp))) {
            cp = ReplacementChar;
        }
        if (cp < 0x800) {
            *p++ = char(0xC0 | (cp >> 6));
            *p++ = char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            *p++ = char(0xE0 | (cp >> 12));
            *p++ = char(0x80 | ((cp >> 6) & 0x3F));
            *p++ = char(0x80 | (cp & 0x3F));
        } else {
            *p++ = char(0xF0 | (cp >> 18));
            *p++ = char(0x80 | ((cp >> 12) & 0x3F));
            *p++ = char(0x80 | ((cp >> 6) & 0x3F));
            *p++ = char(0x80 | (cp & 0x3F));
        }
    }
    out.resize(std::size_t(p - out.data()));
}

// Where the three-byte form of a surrogate starts at or after `from`.
std::size_t FindEncodedSurrogate(std::string_view bytes, std::size_t from)
{
    // An encoded surrogate is ED followed by A0..BF and one continuation byte; ED 80..9F start
    // ordinary BMP characters and are skipped.
    for (std::size_t i = bytes.find('\xED', from); i != std::string_view::npos; i = bytes.find('\xED', i + 1))
        if (i + 2 < bytes.size() && (std::uint8_t(bytes[i + 1]) & 0xE0) == 0xA0 && (std::uint8_t(bytes[i + 2]) & 0xC0) == 0x80)
            return i;
    return std::string_view::npos;
}

} // namespace

void AppendStringUtf8(std::string& out, StringView s) { AppendUtf8Form<false>(out, s); }

void AppendStringWtf8(std::string& out, StringView s) { AppendUtf8Form<true>(out, s); }

String Wtf8ToString(std::string_view bytes)
{
    // Without any encoded surrogate the input is read as plain UTF-8 in one pass.
    std::size_t at = FindEncodedSurrogate(bytes, 0);
    if (at == std::string_view::npos)
        return Utf8ToString(bytes);
    String out;
    // Each byte yields at most one unit, so this is enough room.
    out.reserve(bytes.size());
    std::size_t done = 0;
    for (; at != std::string_view::npos; at = FindEncodedSurrogate(bytes, done)) {
        // Decodes the UTF-8 stretch before the surrogate; the surrogate's own bytes are kept out
        // of it, because Utf8ToString would turn them into U+FFFD.
        AppendUtf8(out, reinterpret_cast<const std::uint8_t*>(bytes.data()) + done, at - done);
        // ED A0 80 rebuilds 0xD000 | (0x20 << 6) | 0 = 0xD800.
        out += Char(0xD000 | ((std::uint8_t(bytes[at + 1]) & 0x3F) << 6) | (std::uint8_t(bytes[at + 2]) & 0x3F));
        done = at + 3;
    }
    AppendUtf8(out, reinterpret_cast<const std::uint8_t*>(bytes.data()) + done, bytes.size() - done);
    return out;
}

bool ReadDigitField(StringView s, int& value)
{
    // Nine digits at most keep the value at or below 999999999, under INT_MAX, so v cannot
    // overflow; an empty field fails.
    if (s.empty() || s.size() > 9)
        return false;
    int v = 0;
    for (Char c : s) {
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
    }
    value = v;
    return true;
}

String Latin1ToString(std::string_view bytes)
{
    String out(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out[i] = Char(std::uint8_t(bytes[i]));
    return out;
}

std::string StringToLatin1(StringView s, char replacement)
{
    std::string out(s.size(), '\0');
    for (std::size_t i = 0; i < s.size(); ++i)
        out[i] = s[i] <= 0xFF ? char(s[i]) : replacement;
    return out;
}

String AsciiToString(std::string_view bytes)
{
    String out(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        auto b = std::uint8_t(bytes[i]);
        out[i] = b < 0x80 ? Char(b) : ReplacementChar;
    }
    return out;
}

std::string StringToAscii(StringView s, char replacement)
{
    std::string out(s.size(), '\0');
    for (std::size_t i = 0; i < s.size(); ++i)
        out[i] = s[i] < 0x80 ? char(s[i]) : replacement;
    return out;
}

Char CharUpper(Char c)
{
    if (c < 0x80)
        return AsciiUpper(c);
    // A single surrogate unit has no case mapping of its own.
    if (IsSurrogate(c))
        return c;
    UChar32 u = u_toupper(c);
    // ICU maps whole code points; a result outside the BMP or in the surrogate range would change
    // the unit count, so the unit is kept.
    return u <= 0xFFFF && !IsSurrogate(Char(u)) ? Char(u) : c;
}

Char CharLower(Char c)
{
    if (c < 0x80)
        return AsciiLower(c);
    if (IsSurrogate(c))
        return c;
    UChar32 u = u_tolower(c);
    return u <= 0xFFFF && !IsSurrogate(Char(u)) ? Char(u) : c;
}

String StrUpper(StringView s)
{
    String out(s);
    for (auto& c : out)
        c = CharUpper(c);
    return out;
}

String StrLower(StringView s)
{
    String out(s);
    for (auto& c : out)
        c = CharLower(c);
    return out;
}

namespace {

// Process-wide collation state. lock guards locale, exact and caseless; generation is atomic so
// CollationGeneration reads it without the lock. exact distinguishes case (tertiary strength),
// caseless ignores it (secondary strength).
struct Collation {
    std::mutex lock;
    std::atomic<unsigned> generation { 0 };
    std::string locale;
    std::unique_ptr<icu::Collator> exact;
    std::unique_ptr<icu::Collator> caseless;
};

Collation& collation()
{
    static Collation c;
    return c;
}

std::string environmentLocale()
{
    // The first variable with a non-empty value wins; the codeset and modifier are cut off, so
    // de_DE.UTF-8 gives de_DE. C, POSIX and no setting at all give en_US.
    for (const char* var : { "LC_ALL", "LC_COLLATE", "LANG" }) {
        const char* v = std::getenv(var);
        if (v && *v) {
            std::string s = v;
            s = s.substr(0, s.find_first_of(".@"));
            if (s == "C" || s == "POSIX")
                return "en_US";
            return s;
        }
    }
    return "en_US";
}

void ensureCollators(Collation& c)
{
    // Built once per locale; SetCollationLocale resets exact to make the next call rebuild.
    if (c.exact)
        return;
    if (c.locale.empty())
        c.locale = environmentLocale();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale loc(c.locale.c_str());
    c.exact.reset(icu::Collator::createInstance(loc, status));
    // A locale ICU cannot open falls back to the root collation rules.
    if (U_FAILURE(status) || !c.exact) {
        status = U_ZERO_ERROR;
        c.exact.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    // caseless is cloned from exact before either strength is set, then given its own strength.
    c.caseless.reset(c.exact->clone());
    c.exact->setStrength(icu::Collator::TERTIARY);
    c.caseless->setStrength(icu::Collator::SECONDARY);
}

} // namespace

void SetCollationLocale(const std::string& icuLocale)
{
    auto& c = collation();
    std::lock_guard g(c.lock);
    c.locale = icuLocale;
    // The collators are dropped here and rebuilt with the new locale by the next collating call;
    // the generation bump tells holders of CollationKeyHash values that theirs are stale.
    c.exact.reset();
    c.caseless.reset();
    ++c.generation;
}

unsigned CollationGeneration() { return collation().generation.load(); }

std::uint64_t CollationKeyHash(StringView s, bool ignoreCase)
{
    auto& c = collation();
    // Per-thread buffer reused across calls; it only grows. Hashing runs after the lock is
    // released, since the buffer belongs to this thread alone.
    thread_local std::vector<std::uint8_t> key(256);
    int32_t n;
    {
        std::lock_guard g(c.lock);
        ensureCollators(c);
        auto* coll = ignoreCase ? c.caseless.get() : c.exact.get();
        const auto* text = reinterpret_cast<const UChar*>(s.data());
        n = coll->getSortKey(text, int32_t(s.size()), key.data(), int32_t(key.size()));
        // getSortKey returns the full key length even when the buffer is too small, so a second
        // call with that size fills in the whole key.
        if (n > int32_t(key.size())) {
            key.resize(std::size_t(n));
            n = coll->getSortKey(text, int32_t(s.size()), key.data(), n);
        }
    }
    // FNV-1a over the key's bytes.
    std::uint64_t h = 1469598103934665603ull;
    for (int32_t i = 0; i < n; ++i) {
        h ^= key[std::size_t(i)];
        h *= 1099511628211ull;
    }
    return h;
}

// Appends the sort key bytes to Keys and returns their count, or returns 0 with Keys unchanged
// when the collator gives no key; the lock is held throughout.
std::size_t AppendCollationKey(StringView s, bool ignoreCase, std::string& Keys)
{
    auto& c = collation();
    const std::size_t At = Keys.size();
    std::lock_guard g(c.lock);
    ensureCollators(c);
    auto* coll = ignoreCase ? c.caseless.get() : c.exact.get();
    const auto* text = reinterpret_cast<const UChar*>(s.data());
    // Most keys fit in about three bytes per code unit; the collator says
    // how much a longer one needs.
    std::size_t Room = s.size() * 3 + 16;
    for (;;) {
        Keys.resize(At + Room);
        const int32_t n = coll->getSortKey(text, int32_t(s.size()), reinterpret_cast<uint8_t*>(Keys.data() + At),
            int32_t(Room));
        if (n <= 0) {
            Keys.resize(At);
            return 0;
        }
        if (std::size_t(n) <= Room) {
            Keys.resize(At + std::size_t(n));
            return std::size_t(n);
        }
        // The returned length is exactly the room a longer key needs, so the next pass fits.
        Room = std::size_t(n);
    }
}

// Upper then lower, so units whose lowercase forms differ but whose uppercase forms match fold
// alike.
String CaseFolded(StringView s) { return StrLower(StrUpper(s)); }

bool SameButLetterCase(StringView a, StringView b)
{
    // Both tests must hold: equality under caseless collation, and equal text after case folding,
    // which rules out texts that collate equal yet differ in more than letter case.
    return CompareStringLocale(a, b, true) == 0 && CaseFolded(a) == CaseFolded(b);
}

std::string GetCollationLocale()
{
    auto& c = collation();
    std::lock_guard g(c.lock);
    // Makes sure the locale has been read from the environment before it is returned.
    ensureCollators(c);
    return c.locale;
}

int CompareStringLocale(StringView a, StringView b, bool ignoreCase)
{
    auto& c = collation();
    std::lock_guard g(c.lock);
    ensureCollators(c);
    UErrorCode status = U_ZERO_ERROR;
    auto* coll = ignoreCase ? c.caseless.get() : c.exact.get();
    UCollationResult r = coll->compare(reinterpret_cast<const UChar*>(a.data()), int32_t(a.size()),
                                       reinterpret_cast<const UChar*>(b.data()), int32_t(b.size()), status);
    // On an ICU error the order falls back to plain code unit comparison.
    if (U_FAILURE(status))
        return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
    if (r == UCOL_EQUAL && !ignoreCase && a != b) {
        // Distinct texts never compare equal when case matters.
        return a.compare(b) < 0 ? -1 : 1;
    }
    return r == UCOL_LESS ? -1 : (r == UCOL_EQUAL ? 0 : 1);
}

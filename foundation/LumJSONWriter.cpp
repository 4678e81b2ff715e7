/*
 * Writes JSON to a stream. TLumJSONWriter keeps a stack of scopes that decides where commas,
 * colons, line breaks and indents go and refuses calls that would nest wrongly.
 * TLumJSONStreamWriter collects the output as UTF-8 bytes in a buffer that Flush hands to the
 * stream. A name is held back until its value is written, so the comma and the checks for both
 * happen at that point. Close requires exactly one finished root container and then flushes.
 */
#include "foundation/LumJSONWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

// ---- Buffer ----

TLumJSONStreamWriter::~TLumJSONStreamWriter()
{
    // A destructor cannot report a failing stream; callers that must know
    // call Flush (TLumJSONWriter::Close does) first.
    try {
        Flush();
    } catch (...) {
    }
}

// The new buffer holds the pending bytes with room for count more, and its capacity is at least
// twice FlushThreshold. The returned pointer is the write position in it.
char* TLumJSONStreamWriter::Grow(std::size_t count)
{
    const std::size_t capacity = std::max(FLength + count, 2 * FlushThreshold);
    std::unique_ptr<char[]> grown(new char[capacity]);
    std::copy_n(FBuffer.get(), FLength, grown.get());
    FBuffer = std::move(grown);
    FCapacity = capacity;
    return FBuffer.get() + FLength;
}

void TLumJSONStreamWriter::Write(StringView Value)
{
    // Almost everything written is ASCII: copy that part byte by byte.
    std::size_t i = 0;
    // Example: for café, caf is copied unit by unit and é goes through StringToUtf8 as its two
    // UTF-8 bytes. Nothing is escaped here.
    while (i < Value.size() && Value[i] < 0x80)
        ++i;
    char* out = Reserve(i);
    for (std::size_t k = 0; k < i; ++k)
        out[k] = char(Value[k]);
    Commit(out + i);
    if (i < Value.size())
        WriteAscii(StringToUtf8(Value.substr(i)));
}

namespace {

// Whether one unit goes out as itself: ASCII but for the quote, the
// backslash and the five named control characters.
bool IsPlain(Char c)
{
    switch (c) {
    case u'"': case u'\\': case u'\b': case u'\f': case u'\n': case u'\r': case u'\t':
        return false;
    default:
        return c < 0x80;
    }
}

#if defined(__SSE2__)
// Eight units at `p` that are all plain, written as eight bytes at `out`.
bool CopyPlain8(const Char* p, char* out)
{
    // All eight units are tested at once with the same rule as IsPlain, so vertical tab (11) is
    // let through.
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // Beyond ASCII: any bit of 0xFF80 set.
    __m128i bad = _mm_andnot_si128(_mm_cmpeq_epi16(_mm_and_si128(v, _mm_set1_epi16(short(0xFF80))), _mm_setzero_si128()),
        _mm_set1_epi16(-1));
    bad = _mm_or_si128(bad, _mm_cmpeq_epi16(v, _mm_set1_epi16('"')));
    bad = _mm_or_si128(bad, _mm_cmpeq_epi16(v, _mm_set1_epi16('\\')));
    // \b \t \n \f \r are 8, 9, 10, 12 and 13: below 14 and at least 8, but not 11.
    const __m128i low = _mm_and_si128(_mm_cmplt_epi16(v, _mm_set1_epi16(14)), _mm_cmpgt_epi16(v, _mm_set1_epi16(7)));
    bad = _mm_or_si128(bad, _mm_andnot_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(11)), low));
    if (_mm_movemask_epi8(bad) != 0)
        return false;
    // Every unit is below 0x80, so the unsigned saturating pack keeps each one exactly. Only the
    // low eight bytes are stored.
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_packus_epi16(v, v));
    return true;
}
#endif

} // namespace

void TLumJSONStreamWriter::WriteQuoted(StringView Value)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    // Six bytes per unit at most, and the quotes.
    char* out = Reserve(Value.size() * 6 + 2);
    *out++ = '"';
    const Char* p = Value.data();
    const Char* const end = p + Value.size();
    while (p < end) {
#if defined(__SSE2__)
        // After a block that holds a non-plain unit, one unit takes the scalar path and the fast
        // path resumes at the next unit.
        while (end - p >= 8 && CopyPlain8(p, out)) {
            p += 8;
            out += 8;
        }
        if (p == end)
            break;
#endif
        const Char c = *p++;
        if (IsPlain(c)) {
            *out++ = char(c);
            continue;
        }
        const char escape[6] = { '\\', 'u', hex[(c >> 12) & 15], hex[(c >> 8) & 15], hex[(c >> 4) & 15], hex[c & 15] };
        std::memcpy(out, escape, sizeof escape);
        out += sizeof escape;
    }
    *out++ = '"';
    Commit(out);
}

void TLumJSONStreamWriter::Flush()
{
    if (FLength == 0)
        return;
    // The buffer is emptied even when the stream fails, so nothing is written twice.
    const std::size_t length = FLength;
    FLength = 0;
    FStream.WriteBuffer(FBuffer.get(), Int64(length));
}

// ---- Writer ----

TLumJSONWriter::TLumJSONWriter(TStream& AStream)
    : FWriter(std::make_unique<TLumJSONStreamWriter>(AStream))
{
    Push(EmptyDocument);
}

TLumJSONWriter::~TLumJSONWriter() = default;

void TLumJSONWriter::SetIndentLength(int Value)
{
    // A positive length means that many spaces per level and ": " after names. Zero or less gives
    // compact output with no line breaks.
    static const String compact = u":", spaced = u": ";
    if (Value > 0) {
        FIndent.assign(std::size_t(Value), u' ');
        FSeparator = spaced;
    } else {
        FIndent.clear();
        FSeparator = compact;
    }
}

void TLumJSONWriter::Push(Scope scope)
{
    if (FStackSize >= MaxStackSize)
        throw ETooManyDepthLevels();
    FStack[std::size_t(FStackSize++)] = scope;
}

void TLumJSONWriter::NewLine()
{
    if (FIndent.empty())
        return;
    FWriter->WriteAscii("\r\n");
    // The document scope adds no indent: a member of the root object, at stack size 2, gets one
    // indent.
    for (int i = 1; i < FStackSize; ++i)
        FWriter->Write(FIndent);
}

// Writes the name held by WriteKey just before its value. A comma comes first when the object
// already has members. A name outside an object throws ECannotWriteName.
void TLumJSONWriter::WriteDeferredName()
{
    if (!FNameDeferred)
        return;
    Scope& top = Top();
    if (top == NonEmptyObject)
        FWriter->WriteAscii(",");
    else if (top != EmptyObject)
        throw ECannotWriteName();
    NewLine();
    top = DanglingName;
    FWriter->WriteQuoted(FDeferredName);
    FDeferredName.clear();
    FNameDeferred = false;
}

// isBegin is true for '{' and '['. The root must be one of them, so a scalar at document level
// throws EObjectOrArrayExpected.
void TLumJSONWriter::BeforeValue(bool isBegin)
{
    WriteDeferredName();
    Scope& top = Top();
    switch (top) {
    case EmptyDocument:
        if (!isBegin)
            throw EObjectOrArrayExpected();
        top = NonEmptyDocument;
        break;
    case EmptyArray:
        top = NonEmptyArray;
        NewLine();
        break;
    case NonEmptyArray:
        FWriter->WriteAscii(",");
        NewLine();
        break;
    case DanglingName:
        FWriter->Write(FSeparator);
        top = NonEmptyObject;
        break;
    case NonEmptyDocument:
        throw EMultipleRootNotAllowed();
    case EmptyObject:
    case NonEmptyObject:
        throw EInvalidNesting();
    }
}

void TLumJSONWriter::Begin(Scope scope, std::string_view bracket)
{
    // The comma and line break belong to the outer level, so they are written before the new scope
    // is pushed.
    BeforeValue(true);
    Push(scope);
    FWriter->WriteAscii(bracket);
}

void TLumJSONWriter::End(Scope emptyKind, Scope nonEmptyKind, std::string_view bracket)
{
    const Scope top = Top();
    if (top != emptyKind && top != nonEmptyKind)
        throw EInvalidNesting();
    if (FNameDeferred)
        throw EMissingValue();
    // Popping before NewLine puts the closing bracket at the outer level's indent. An empty
    // container gets no line break and closes as {} or [].
    --FStackSize;
    if (top == nonEmptyKind)
        NewLine();
    FWriter->WriteAscii(bracket);
}

TLumJSONWriter& TLumJSONWriter::WriteBeginObject()
{
    Begin(EmptyObject, "{");
    return *this;
}

TLumJSONWriter& TLumJSONWriter::WriteEndObject()
{
    End(EmptyObject, NonEmptyObject, "}");
    return *this;
}

TLumJSONWriter& TLumJSONWriter::WriteBeginArray()
{
    Begin(EmptyArray, "[");
    return *this;
}

TLumJSONWriter& TLumJSONWriter::WriteEndArray()
{
    End(EmptyArray, NonEmptyArray, "]");
    return *this;
}

TLumJSONWriter& TLumJSONWriter::WriteName(StringView Name)
{
    if (Name.empty())
        throw EEmptyName();
    return WriteKey(Name);
}

TLumJSONWriter& TLumJSONWriter::WriteKey(StringView Name)
{
    if (FNameDeferred)
        throw EMissingValue();
    if (FStackSize == 0)
        throw EEmptyJson();
    // The name is only stored here. Whether an object can take it is checked when its value is
    // written.
    FDeferredName.assign(Name);
    FNameDeferred = true;
    return *this;
}

TLumJSONWriter& TLumJSONWriter::WriteString(StringView Value)
{
    BeforeValue(false);
    FWriter->WriteQuoted(Value);
    return *this;
}

TLumJSONWriter& TLumJSONWriter::WriteRawString(StringView Value)
{
    BeforeValue(false);
    // Value goes out unescaped, so any quote or backslash in it is written as is.
    FWriter->WriteAscii("\"");
    FWriter->Write(Value);
    FWriter->WriteAscii("\"");
    return *this;
}

TLumJSONWriter& TLumJSONWriter::WriteBoolean(bool Value)
{
    BeforeValue(false);
    FWriter->WriteAscii(Value ? "true" : "false");
    return *this;
}

TLumJSONWriter& TLumJSONWriter::WriteNull()
{
    BeforeValue(false);
    FWriter->WriteAscii("null");
    return *this;
}

TLumJSONWriter& TLumJSONWriter::WriteInteger(Int64 Value)
{
    BeforeValue(false);
    // The longest Int64 text, -9223372036854775808, has 20 characters.
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, Value);
    FWriter->WriteAscii(std::string_view(buffer, std::size_t(result.ptr - buffer)));
    return *this;
}

TLumJSONWriter& TLumJSONWriter::WriteDouble(double Value)
{
    // JSON has no NaN or infinity. The check comes before BeforeValue, so a refused value leaves
    // the scope and the output untouched.
    if (!std::isfinite(Value))
        throw EInvalidNumber();
    BeforeValue(false);
    String text = FloatToStr(Value, InvariantFormatSettings());
    double back = 0;
    // For example, the largest double, about 1.7976931348623157e308, rounds at fifteen digits to
    // 1.79769313486232e308, which exceeds it.
    if (std::fabs(Value) > 1e308 && (!TryStrToFloat(text, back, InvariantFormatSettings()) || !std::isfinite(back))) {
        // Fifteen digits round the largest doubles up past the range; those
        // get the shortest text that reads back.
        char buffer[32];
        auto result = std::to_chars(buffer, buffer + sizeof buffer, Value);
        FWriter->WriteAscii(std::string_view(buffer, std::size_t(result.ptr - buffer)));
        return *this;
    }
    FWriter->Write(text);
    return *this;
}

TLumJSONWriter& TLumJSONWriter::Close()
{
    // Exactly the document scope must remain with its root written, so an unclosed container or an
    // empty document throws.
    if (FStackSize != 1 || Top() != NonEmptyDocument)
        throw EInvalidNesting();
    FClosed = true;
    FWriter->Flush();
    return *this;
}

/*
 * Reads an SVG document's text into a tree of elements plus a separate list of definitions and
 * class rules, then links elements to the rules, gradients, patterns and clip paths they refer to,
 * and settles the picture's view rectangle. LoadFromFile and LoadFromStream both end in
 * LoadFromText. LoadFromText clears all state, parses the XML and walks it with ParseElements and
 * ParseElement, which apply each element's declarations through TLumSVGStyleParser and grow a
 * measured rectangle. It then builds one TReferences index and runs the resolve passes in a fixed
 * order. Element objects come from a slot pool reused across documents, and a per-thread stack of
 * files being read stops embedded pictures from reading a file already in progress.
 */
#include "graphics/LumSVGParser.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <mutex>
#include <unordered_map>
#include <vector>

#include <sanitizer/asan_interface.h>

#include "foundation/VuzErazs.h"
#include "graphics/LumGraphics.h"
#include "platform/gdi/Codecs.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/ForwardFind.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The files whose documents are being read, outermost first: a document's
// pictures are read inside its own reading, on its thread.
std::vector<String>& FilesBeingRead()
{
    // One stack per thread, pushed and popped only through TFileReading, so nesting on one thread
    // never sees files read on another.
    static thread_local std::vector<String> files;
    return files;
}

// A file as one name, however it was written (links and ".." resolved).
String FileKey(const String& AFile)
{
    std::error_code error;
    // The error_code overload does not throw; on failure the text as given is the key, so the same
    // file written two ways may then yield two keys.
    const auto path = std::filesystem::weakly_canonical(std::filesystem::path(StringToUtf8(AFile)), error);
    return error ? AFile : Utf8ToString(path.string());
}

// Marks a file as being read for one scope.
class TFileReading {
public:
    // The destructor pops the back entry, which is right only because these objects live in nested
    // scopes and so end in reverse order of creation.
    explicit TFileReading(const String& AKey) { FilesBeingRead().push_back(AKey); }
    ~TFileReading() { FilesBeingRead().pop_back(); }
    TFileReading(const TFileReading&) = delete;
    TFileReading& operator=(const TFileReading&) = delete;
};

// substr clamps its count, so a prefix longer than the text compares the whole text and fails.
bool StartsWith(StringView AText, StringView APrefix) { return AText.substr(0, APrefix.size()) == APrefix; }
bool EndsWith(StringView AText, StringView ASuffix)
{
    // The size test comes first because size minus suffix size would wrap around for a text
    // shorter than the suffix.
    return AText.size() >= ASuffix.size() && AText.substr(AText.size() - ASuffix.size()) == ASuffix;
}

// Invariant format settings make "1.5" read the same under any locale. A value that is finite as a
// double but not as a float is refused: "1e39" becomes infinity as a float. On failure AValue is
// left as it was.
bool ReadFloat(StringView AText, float& AValue)
{
    double v = 0;
    if (AText.empty() || !TryStrToFloat(AText, v, InvariantFormatSettings()) || !std::isfinite(float(v)))
        return false;
    AValue = float(v);
    return true;
}

// Matched exactly and case-sensitively, one by one. XML text nodes are kept only because their
// node name matches the "#text" entry.
const struct {
    TLumGraphicsSVGElementType Type;
    const char16_t* Name;
} ElementNames[] = {
    { etContainer, u"g" }, { etSwitch, u"switch" }, { etDefs, u"defs" }, { etUse, u"use" }, { etRect, u"rect" },
    { etLine, u"line" }, { etPolyline, u"polyline" }, { etPolygon, u"polygon" }, { etCircle, u"circle" },
    { etEllipse, u"ellipse" }, { etPath, u"path" }, { etImage, u"image" }, { etText, u"text" },
    { etTextSpan, u"tspan" }, { etTextSpanChild, u"#text" }, { etTextPath, u"textPath" },
    { etClipPath, u"clipPath" }, { etLinearGradient, u"linearGradient" }, { etRadialGradient, u"radialGradient" },
    { etStyle, u"style" }, { etStop, u"stop" }, { etPattern, u"pattern" },
};

// etUnknown makes ParseElements skip the node together with everything under it.
TLumGraphicsSVGElementType ElementTypeOf(const String& AName)
{
    for (const auto& e : ElementNames)
        if (AName == e.Name)
            return e.Type;
    return etUnknown;
}

// Accepts null, as for a top-level element with no parent. It keeps the children of gradients and
// patterns off the element class list.
bool IsGradientOrPattern(const TLumGraphicsSVGElement* AElement)
{
    if (!AElement)
        return false;
    const auto t = AElement->GetType();
    return t == etLinearGradient || t == etRadialGradient || t == etPattern;
}

// Red goes in the low byte: (255, 0, 0) gives 0x0000FF and (0, 0, 255) gives 0xFF0000.
TColor ColorFromRGB(int R, int G, int B) { return TColor(R | (G << 8) | (B << 16)); }

// Font family names carry weight and slant words ("Arial-BoldMT").
String ParseFontFamily(const String& AValue, TFontStyles& AStyles)
{
    // Trace of "Arial-BoldMT": removing "Bold" leaves "Arial-MT", dropping "MT" leaves "Arial-",
    // and the trailing dash goes, giving "Arial" with fsBold. Only the first occurrence of each
    // word is removed.
    String name = AValue;
    auto removeWord = [&name](StringView AWord) {
        const auto at = name.find(AWord);
        if (at == String::npos)
            return false;
        name.erase(at, AWord.size());
        if (!name.empty() && name.back() == u'-')
            name.pop_back();
        return true;
    };
    if (removeWord(u"Bold"))
        AStyles.Include(fsBold);
    if (removeWord(u"Italic"))
        AStyles.Include(fsItalic);
    if (EndsWith(name, u"MT"))
        name.resize(name.size() - 2);
    if (!name.empty() && name.back() == u'-')
        name.pop_back();
    // With a comma, the entry between the first and second comma is returned trimmed: "a, b, c"
    // gives "b".
    const auto comma = name.find(u',');
    if (comma == String::npos)
        return name;
    const auto next = name.find(u',', comma + 1);
    return Trim(StringView(name).substr(comma + 1, next == String::npos ? String::npos : next - comma - 1));
}

// One colour declaration ("fill", "stroke", "stop-color"): sets the colour,
// and the declared text to "none" for a fully transparent rgba value.
void ApplyColor(const String& AValue, String& ADeclared, TColor& AColor, String* AURLRef)
{
    // The declared text is stored before any parsing, so an unreadable colour still leaves its
    // text on the element.
    ADeclared = AValue;
    if (AValue == u"none" || AValue == u"transparent" || AValue == TLumGraphicsSVGElement::DefaultValue) {
        // -1 is the colour meaning no colour; every failing branch below uses it too.
        AColor = -1;
        return;
    }
    if (StartsWith(AValue, u"#")) {
        // A colour that is not hexadecimal must not end the whole document.
        try {
            AColor = TLumGraphics::HTMLToColor(AValue);
        } catch (const Exception&) {
            AColor = -1;
        }
    }
    else if (AURLRef && (StartsWith(AValue, u"url(#") || StartsWith(AValue, u"url('#"))) {
        // For "url('#g1')" the hash is at 5 and "')" at 8, giving "g1". For "url(#g1)" there is no
        // "')" and the plain ')' ends the ID. This branch leaves AColor unchanged.
        const auto hash = AValue.find(u'#');
        auto end = AValue.find(u"')", hash);
        if (end == String::npos)
            end = AValue.find(u')', hash);
        *AURLRef = AValue.substr(hash + 1, end == String::npos ? String::npos : end - hash - 1);
    } else if (StartsWith(AValue, u"rgb")) {
        int alpha = 255;
        // The RGB value is kept even when alpha is zero; only the declared text changes to "none".
        AColor = ParseRGBColor(AValue, alpha);
        if (alpha == 0)
            ADeclared = u"none";
    } else
        AColor = TLumGraphics::TextToColor(AValue);
}

} // namespace

QT_PUBLISHED(TLumGraphicsSVGElement)
QT_PUBLISHED(TLumGraphicsSVGImport)

// ---- colours and lengths ----

TColor ParseRGBColor(const String& AValue, int& AAlpha)
{
    // AAlpha stays -1 when the text is not rgb(...) or rgba(...) at all.
    AAlpha = -1;
    const bool rgba = StartsWith(AValue, u"rgba(");
    if ((!rgba && !StartsWith(AValue, u"rgb(")) || !EndsWith(AValue, u")"))
        return -1;
    const std::size_t open = AValue.find(u'(');
    // The inner text lies between the first '(' and the closing ')': "rgba(10, 20, 30, 0)" gives
    // "10, 20, 30, 0".
    const String inner = Trim(StringView(AValue).substr(open + 1, AValue.size() - open - 2));
    std::vector<String> parts;
    std::size_t start = 0;
    while (true) {
        const auto comma = inner.find(u',', start);
        String part = inner.substr(start, comma == String::npos ? String::npos : comma - start);
        // Only leading spaces of later parts are trimmed. A space before a comma stays in the
        // part, and its digit test then fails.
        parts.push_back(parts.empty() ? part : TrimLeft(part));
        if (comma == String::npos)
            break;
        start = comma + 1;
    }
    // A fixed alpha of 255 gives rgb() four parts too. rgb() with four parts or rgba() with three
    // ends with a count other than four and returns -1.
    if (!rgba)
        parts.push_back(u"255");
    if (parts.size() != 4)
        return -1;
    auto partValue = [](String APart) -> int {
        // With the added "0", an empty part reads as 0. A part written "#ff" has its '#' at index
        // 1, and the digits after it are read in base 16. A bare run of hex letters such as "ff"
        // fails the decimal test and is also read in base 16.
        APart = u"0" + APart;
        const bool percent = !APart.empty() && APart.back() == u'%';
        if (percent)
            APart.pop_back();
        long long value = -1;
        const bool decimal = std::all_of(APart.begin(), APart.end(), [](Char c) { return c >= u'0' && c <= u'9'; });
        StringView hex = APart;
        if (hex.size() > 1 && hex[1] == u'#')
            hex = StringView(APart).substr(2);
        const bool isHex = !hex.empty() && std::all_of(hex.begin(), hex.end(), [](Char c) {
            return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        });
        if (!decimal && !isHex)
            return -1;
        value = 0;
        for (Char c : (decimal ? StringView(APart) : hex)) {
            const int d = c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10;
            // The cap keeps value * 16 from overflowing a long long on long digit runs; results
            // are clamped afterwards to 255, or to 100 for percentages.
            value = std::min<long long>(value * (decimal ? 10 : 16) + d, 1 << 20); // capped below anyway
        }
        if (percent)
            return int(std::nearbyint(double(std::min<long long>(value, 100)) * 2.55));
        return int(std::min<long long>(value, 255));
    };
    int v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = partValue(parts[std::size_t(i)]);
    // Alpha is read like the colour parts, as a whole number up to 255 or a percentage; a part
    // containing '.' is not readable. AAlpha is set even when a colour part failed.
    AAlpha = v[3];
    if (v[0] < 0 || v[1] < 0 || v[2] < 0 || v[3] < 0)
        return -1;
    return ColorFromRGB(v[0], v[1], v[2]);
}

float ParseSVGLength(const String& AValue, String* AUnit)
{
    // The number is multiplied by the factor of its unit, so "2mm" gives 20 and "3pt" gives 3.75;
    // em and ex keep the number as written.
    static const struct {
        const char16_t* Unit;
        float Factor;
    } Units[] = { { u"px", 1 }, { u"pt", 1.25f }, { u"pc", 15 }, { u"mm", 10 }, { u"cm", 100 }, { u"in", 25.4f },
        { u"em", 1 }, { u"ex", 1 } };
    StringView text = AValue;
    String unit;
    float factor = 1;
    // Only the last two characters are compared, and the first matching entry wins.
    for (const auto& u : Units)
        if (text.size() >= 2 && text.substr(text.size() - 2) == u.Unit) {
            unit = u.Unit;
            factor = u.Factor;
            break;
        }
    // A percentage keeps its number unscaled: "50%" returns 50 with unit "%", and callers such as
    // the offset declaration divide by 100 themselves.
    if (unit.empty() && !text.empty() && text.back() == u'%')
        unit = u"%";
    text.remove_suffix(unit.size());
    if (AUnit)
        *AUnit = unit;
    float value = 0;
    // AUnit is already set when the number is unreadable: "abcpx" returns 0 with unit "px".
    if (!ReadFloat(Trim(text), value))
        return 0;
    return value * factor;
}

// ---- elements ----

const TLumGraphicsSVGElement::TDetails& TLumGraphicsSVGElement::NoDetails()
{
    // A single shared, constant instance handed out by reference.
    static const TDetails none;
    return none;
}

TLumGraphicsSVGElement::~TLumGraphicsSVGElement() = default;

namespace {

// Slots for element objects, kept for the next document. A document's
// elements are most of the memory it takes; freed, the allocator gave that
// memory back to the system wherever nothing the program still held lay
// above it, and a later, larger document took it again a page fault at a
// time: in a program that had loaded other documents, 60,000 empty groups
// took ten times as long as 30,000, most of it in the allocator's faults.
// The program keeps the slots of as many elements as one document held at
// most, for every thread (the blocks are never freed, so an element may be
// freed on another thread than the one that made it).
class TElementSlots {
public:
    static TElementSlots& Get()
    {
        // Never destroyed: a document may be freed after static objects are.
        static TElementSlots* slots = new TElementSlots;
        return *slots;
    }

    // Pops the head of the free list and adds a block of 256 fresh slots when the list is empty.
    // The whole slot is unpoisoned before it is returned, so the constructor can write all of it.
    void* Take()
    {
        std::lock_guard lock(FLock);
        if (!FFree)
            AddBlock();
        TFree* slot = FFree;
        ASAN_UNPOISON_MEMORY_REGION(slot, Size);
        // Next lies in the first bytes of the slot, which are never poisoned, so reading it is
        // allowed even before the unpoisoning.
        FFree = slot->Next;
        return slot;
    }

    // Pushes the slot back onto the free list. Next overwrites the start of the dead object, so
    // only the bytes after it are poisoned.
    void Give(void* ASlot)
    {
        std::lock_guard lock(FLock);
        auto* slot = static_cast<TFree*>(ASlot);
        slot->Next = FFree;
        FFree = slot;
        // A freed element read again is caught under the address sanitizer.
        ASAN_POISON_MEMORY_REGION(reinterpret_cast<std::byte*>(slot) + sizeof(TFree), Size - sizeof(TFree));
    }

private:
    struct TFree {
        TFree* Next;
    };
    // Slots are exactly one element in size; operator new sends only requests of this size here.
    static constexpr std::size_t Size = sizeof(TLumGraphicsSVGElement);
    static constexpr std::size_t SlotsPerBlock = 256;
    // Slots are packed back to back in byte blocks, so every slot stays aligned only while the
    // size is a multiple of the alignment and the alignment needs no more than plain new gives.
    static_assert(Size >= sizeof(TFree) && Size % alignof(TLumGraphicsSVGElement) == 0
        && alignof(TLumGraphicsSVGElement) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

    void AddBlock()
    {
        FBlocks.push_back(std::make_unique_for_overwrite<std::byte[]>(Size * SlotsPerBlock));
        std::byte* block = FBlocks.back().get();
        // Slots are pushed in reverse, so the list hands them out from the block's first slot
        // upward: slot 0 is pushed last and becomes the head.
        for (std::size_t i = SlotsPerBlock; i-- > 0;) {
            auto* slot = reinterpret_cast<TFree*>(block + i * Size);
            slot->Next = FFree;
            FFree = slot;
            ASAN_POISON_MEMORY_REGION(block + i * Size + sizeof(TFree), Size - sizeof(TFree));
        }
    }

    std::mutex FLock;
    TFree* FFree { nullptr };
    // Blocks are owned here for the life of the pool; no slot memory is returned while the program
    // runs.
    std::vector<std::unique_ptr<std::byte[]>> FBlocks;
};

} // namespace

void* TLumGraphicsSVGElement::operator new(std::size_t ASize)
{
    // A request of another size, as for a larger derived class, goes to the global allocator.
    return ASize == sizeof(TLumGraphicsSVGElement) ? TElementSlots::Get().Take() : ::operator new(ASize);
}

void TLumGraphicsSVGElement::operator delete(void* AObject, std::size_t ASize)
{
    // Sized delete lets each object go back where operator new took it from, since both tests
    // compare the same size.
    if (ASize == sizeof(TLumGraphicsSVGElement))
        TElementSlots::Get().Give(AObject);
    else
        ::operator delete(AObject);
}

TLumBitmap* TLumGraphicsSVGElement::GetBitmap()
{
    // The bitmap, path list and child list are created on first request, so calling any of these
    // getters allocates one when none exists yet.
    if (!FBitmap)
        FBitmap = std::make_unique<TLumBitmap>();
    return FBitmap.get();
}

TLumGraphicsSVGElementPathList* TLumGraphicsSVGElement::GetPaths()
{
    if (!FPaths)
        FPaths = std::make_unique<TLumGraphicsSVGElementPathList>();
    return FPaths.get();
}

TLumGraphicsPath* TLumGraphicsSVGElement::GetActivePath() const
{
    // The newest path, or null when there is no list or it is empty.
    return FPaths && FPaths->GetCount() > 0 ? FPaths->Last() : nullptr;
}

TLumGraphicsPath* TLumGraphicsSVGElement::GetCombinedPath()
{
    // Built once from the paths present at the first call. Paths added afterwards are not in it,
    // and with no path list the result is null.
    if (!FCombinedPath && FPaths) {
        FCombinedPath = std::make_unique<TLumGraphicsPath>();
        for (TLumGraphicsPath* p : *FPaths)
            FCombinedPath->AddPath(p);
    }
    return FCombinedPath.get();
}

TLumGraphicsSVGElementList* TLumGraphicsSVGElement::GetElements()
{
    if (!FElements)
        FElements = std::make_unique<TLumGraphicsSVGElementList>();
    return FElements.get();
}

// Applies presentation declarations ("name: value; ...") to one element.
class TLumSVGStyleParser {
public:
    static void Apply(TLumGraphicsSVGElement& E, const String& AText, TLumGraphicsSVGElementClassList* AClassList)
    {
        const String text = Trim(AText);
        std::size_t start = 0;
        // Running up to and including the size applies the piece after the last ';' as well. Empty
        // pieces have no colon and are skipped by ApplyOne.
        while (start <= text.size()) {
            auto semi = text.find(u';', start);
            if (semi == String::npos)
                semi = text.size();
            ApplyOne(E, StringView(text).substr(start, semi - start), AClassList);
            start = semi + 1;
        }
    }

private:
    static void ApplyOne(TLumGraphicsSVGElement& E, StringView APiece, TLumGraphicsSVGElementClassList* AClassList)
    {
        std::size_t colon = APiece.find(u':');
        // "xlink:href" holds a colon of its own, so the separating colon is sought after its 10
        // characters: "xlink:href:#a" gives the name "xlink:href" and the value "#a".
        if (const auto href = APiece.find(u"xlink:href"); href != StringView::npos)
            colon = APiece.find(u':', href + 10);
        if (colon == StringView::npos)
            return;
        const String name = Trim(APiece.substr(0, colon));
        const String value = Trim(APiece.substr(colon + 1));
        if (name == u"display")
            E.SetDetails().DisplayValue = LowerCase(value);
        else if (name == u"fill")
            ApplyColor(value, E.FFillColorValue, E.FFillColor, &E.FURLRefID);
        else if (name == u"stroke")
            ApplyColor(value, E.FStrokeColorValue, E.FStrokeColor, &E.FURLRefID);
        else if (name == u"stroke-width") {
            // The declared text is always stored. An unreadable number leaves the previous width,
            // since ReadFloat does not write on failure.
            E.FStrokeWidthValue = value;
            if (E.HasStrokeWidth())
                ReadFloat(value, E.FStrokeWidth);
        } else if (name == u"font-family") {
            TFontStyles styles;
            auto& details = E.SetDetails();
            details.FontFamily = ParseFontFamily(value, styles);
            // Weight and slant words in the family name count only when no font style was set
            // before; likewise font-style sets italic only over an empty style, so the first
            // source to give a style keeps it.
            if (details.FontStyle.Empty())
                details.FontStyle = styles;
        } else if (name == u"font-style") {
            if (E.GetFontStyle().Empty() && value == u"italic")
                E.SetDetails().FontStyle = TFontStyles { fsItalic };
        } else if (name == u"font-size") {
            E.SetDetails().FontSizeValue = value;
            if (E.HasFontSize())
                E.SetDetails().FontSize = ParseSVGLength(value);
        } else if (name == u"preserveAspectRatio") {
            E.SetDetails().PreserveAspectRatioValue = value;
            if (E.HasPreserveAspectRatio())
                E.SetDetails().PreserveAspectRatio = value == u"none" ? parNone : parOther;
        } else if (name == u"offset") {
            E.SetDetails().OffsetValue = value;
            if (E.HasOffset()) {
                String unit;
                float& offset = E.SetDetails().Offset;
                offset = ParseSVGLength(value, &unit);
                // "50%" reads as 50 and is stored as 0.5.
                if (unit == u"%")
                    offset /= 100;
            }
        } else if (name == u"stop-opacity") {
            E.SetDetails().StopOpacityValue = value;
            if (E.HasStopOpacity())
                E.SetDetails().StopOpacity = ParseSVGLength(value);
        } else if (name == u"stop-color") {
            auto& details = E.SetDetails();
            ApplyColor(value, details.StopColorValue, details.StopColor, nullptr);
        } else if (name == u"opacity") {
            E.FOpacityValue = value;
            if (E.HasOpacity())
                ReadFloat(value, E.FOpacity);
        } else if (name == u"xlink:href" || name == u"href") {
            const auto hash = value.find(u'#');
            // A reference without '#' clears the ID.
            E.SetDetails().HRefID = hash == String::npos ? String() : value.substr(hash + 1);
        } else if (name == u"class") {
            E.FClassRefID = value;
            // An element's declarations are read in one go while it is the
            // newest element, so it can only be there as the last entry.
            if (AClassList && !IsGradientOrPattern(E.FParent) && (AClassList->empty() || AClassList->back() != &E))
                AClassList->push_back(&E);
        } else if (name == u"id")
            E.FID = value;
        else if (name == u"clip-path") {
            // "url(#c1)" gives "c1"; a value without '#' keeps any earlier reference.
            const auto hash = value.find(u'#');
            if (hash != String::npos) {
                const auto close = value.find(u')', hash);
                E.SetDetails().ClipPathRefID
                    = value.substr(hash + 1, close == String::npos ? String::npos : close - hash - 1);
            }
        }
    }
};

// ---- the document ----

struct TLumGraphicsSVGImport::TReferences {
    // Positions in the defs list: the first class rule of each class name,
    // and the first entry that names an ID in its url or clip-path reference.
    std::unordered_map<String, std::size_t> FirstRule, FirstNaming;
    // Of the defs entries with each ID that have children, the last two, and
    // the last two that are not gradients: a reference that takes the class
    // of such an entry's last child takes it from each in turn, and a child
    // that is the referring element itself leaves the one before standing.
    struct TLastTwo {
        // Filled only through Add, and only with entries that have children, so Last() of any
        // stored entry's list is non-null.
        TLumGraphicsSVGElement* Last { nullptr };
        TLumGraphicsSVGElement* Before { nullptr };
        void Add(TLumGraphicsSVGElement* AElement)
        {
            Before = Last;
            Last = AElement;
        }
        // The class of the last child of the last entry whose last child is
        // not AElement, or AElement's own.
        TLumGraphicsSVGElement* ClassFor(const TLumGraphicsSVGElement& AElement) const
        {
            // Last is tried before Before: when the last entry's last child is the element itself,
            // the class comes from the entry before it.
            for (TLumGraphicsSVGElement* d : { Last, Before })
                if (d && d->GetElements()->Last() != &AElement)
                    return d->GetElements()->Last()->GetClassRef();
            return AElement.GetClassRef();
        }
    };
    std::unordered_map<String, TLastTwo> WithChildren, OtherWithChildren;
    // Of the defs gradients with each ID, the last one; and of the
    // gradients and patterns of the document with each ID, the last one.
    std::unordered_map<String, TLumGraphicsSVGElement*> Gradient, Pattern;

    template<class T>
    static const T* Find(const std::unordered_map<String, T>& AMap, const String& AID)
    {
        // The pointer refers into the map and stays valid only while the map is not changed.
        const auto it = AMap.find(AID);
        return it == AMap.end() ? nullptr : &it->second;
    }
};

TLumGraphicsSVGImport::TLumGraphicsSVGImport()
{
    // Both lists own their elements, so clearing them frees every element through the slot pool.
    FElementList.SetOwnsObjects(true);
    FDefsList.SetOwnsObjects(true);
    Clear();
}

TLumGraphicsSVGImport::~TLumGraphicsSVGImport() = default;

void TLumGraphicsSVGImport::Clear()
{
    // These lists hold pointers into the owning lists below and are emptied with them, so none is
    // left pointing at a freed element.
    FElementClassList.clear();
    FElementPatternList.clear();
    FElementClipPathList.clear();
    FElementList.Clear();
    FDefsList.Clear();
    FXML = TXMLDocument();
    FMatrix = TLumGraphicsMatrix::Identity();
    FTextMatrix = TLumGraphicsMatrix::Identity();
    FViewRect = TRectF(EmptyMarkerLow, EmptyMarkerLow, EmptyMarkerHigh, EmptyMarkerHigh);
}

void TLumGraphicsSVGImport::LoadFromFile(const String& AFile)
{
    // The key is pushed before reading, so pictures this document loads cannot load this file
    // again; it is popped on return and on an exception alike.
    TFileReading reading(FileKey(AFile));
    TMemoryStream stream;
    stream.LoadFromFile(AFile);
    LoadFromStream(stream);
}

void TLumGraphicsSVGImport::LoadFromStream(TStream& AStream)
{
    // The whole stream is read from its start whatever its position; a negative size counts as
    // empty.
    AStream.SetPosition(0);
    const Int64 size = AStream.GetSize();
    std::string bytes(std::size_t(size > 0 ? size : 0), '\0');
    if (!bytes.empty())
        AStream.ReadBuffer(bytes.data(), Int64(bytes.size()));
    // A UTF-8 byte order mark is dropped before decoding.
    if (bytes.starts_with("\xEF\xBB\xBF"))
        bytes.erase(0, 3);
    LoadFromText(Utf8ToString(bytes));
}

void TLumGraphicsSVGImport::SaveToStream(TStream& AStream)
{
    // Writes the XML document as it was loaded, not anything rebuilt from the elements.
    if (FXML.IsLoaded())
        FXML.SaveToStream(AStream);
}

void TLumGraphicsSVGImport::SaveToFile(const String& AFile)
{
    TMemoryStream stream;
    SaveToStream(stream);
    stream.SaveToFile(AFile);
}

void TLumGraphicsSVGImport::LoadFromText(const String& AText)
{
    // Clearing first means a document whose root is missing or not "svg" leaves no elements and
    // the marker view rectangle.
    Clear();
    FXML.LoadFromText(AText);
    const TXMLNode root = FXML.GetDocumentElement();
    if (root.IsNull() || root.GetNodeName() != u"svg")
        return;

    TRectF declared(EmptyMarkerLow, EmptyMarkerLow, EmptyMarkerHigh, EmptyMarkerHigh);
    if (const auto viewBox = root.GetAttribute(u"viewBox")) {
        std::vector<float> numbers;
        bool readable = true;
        const String text = Trim(*viewBox);
        std::size_t start = 0;
        while (start < text.size()) {
            // Numbers are separated by spaces only; a run of spaces gives empty pieces, which are
            // skipped. "0 0 100 50" gives the rectangle from (0, 0) to (100, 50), while
            // "0,0,100,50" is one unreadable piece.
            auto blank = text.find(u' ', start);
            if (blank == String::npos)
                blank = text.size();
            if (blank > start) {
                float v = 0;
                // Once one number fails, readable stays false for the rest of the loop and the
                // viewBox is not used.
                readable = readable && ReadFloat(StringView(text).substr(start, blank - start), v);
                numbers.push_back(v);
            }
            start = blank + 1;
        }
        if (readable && numbers.size() == 4)
            declared = TRectF(numbers[0], numbers[1], numbers[0] + numbers[2], numbers[1] + numbers[3]);
    } else {
        // Width and height are used only without a viewBox, and only when both are given: "100mm"
        // becomes 1000.
        const auto width = root.GetAttribute(u"width");
        const auto height = root.GetAttribute(u"height");
        if (width && height)
            declared = TRectF(0, 0, ParseSVGLength(*width), ParseSVGLength(*height));
    }

    // Grown by ExtendViewRectByPath. A Left still equal to the marker afterwards means nothing was
    // measured.
    FMeasured = TRectF(EmptyMarkerLow, EmptyMarkerLow, EmptyMarkerHigh, EmptyMarkerHigh);
    try {
        // Top-level elements go to FElementList with measuring on, starting at depth 1.
        ParseElements(root, nullptr, &FElementList, true, 1);
    } catch (...) {
        // A refused document leaves no half-built picture behind.
        Clear();
        throw;
    }

    // The index is built once the whole tree and all defs are read, so a reference may point to an
    // element that comes later in the text.
    const TReferences refs = IndexReferences();
    ResolveClassReferences(FElementPatternList, refs);
    ResolveClassReferences(FElementClipPathList, refs);
    ResolveClassReferences(FElementClassList, refs);
    // Runs after the class passes, so a gradient or pattern found through an element's own url
    // replaces one taken from its class rule.
    ResolveGradientReferences(FElementList, refs);
    ResolveHRefReferences(refs);

    auto isMarker = [](float v) { return v == EmptyMarkerLow || v == EmptyMarkerHigh; };
    // The declared rectangle wins only when all four edges were set. Otherwise the measured bounds
    // are used, and with nothing measured the rectangle is empty at the origin.
    if (!isMarker(declared.Left) && !isMarker(declared.Top) && !isMarker(declared.Right) && !isMarker(declared.Bottom))
        FViewRect = declared;
    else if (FMeasured.Left != EmptyMarkerLow)
        FViewRect = FMeasured;
    else
        FViewRect = TRectF(0, 0, 0, 0);
}

void TLumGraphicsSVGImport::ParseElements(const TXMLNode& ANode, TLumGraphicsSVGElement* AParent,
    TLumGraphicsSVGElementList* AList, bool AMeasure, int ADepth)
{
    // The thrown error reaches LoadFromText, which clears the half-built document and passes the
    // error on.
    if (ADepth > MaxElementDepth)
        throw EXMLDocumentError(u"The SVG document is nested too deeply");
    for (const TXMLNode& child : ANode.GetChildren()) {
        const TXMLNodeType kind = child.GetNodeType();
        // Comments, processing instructions and other node kinds carry nothing drawable.
        if (kind != ntElement && kind != ntText)
            continue;
        const TLumGraphicsSVGElementType type = ElementTypeOf(child.GetNodeName());
        // Whitespace-only text is dropped, as are unknown elements together with their whole
        // subtree.
        if (type == etUnknown || (type == etTextSpanChild && Trim(child.GetNodeValue()).empty()))
            continue;
        ParseElement(child, type, AParent, AList, AMeasure, ADepth);
    }
}

void TLumGraphicsSVGImport::ParseElement(const TXMLNode& ANode, TLumGraphicsSVGElementType AType,
    TLumGraphicsSVGElement* AParent, TLumGraphicsSVGElementList* AList, bool AMeasure, int ADepth)
{
    switch (AType) {
    case etSwitch:
    // These are not built at all: nothing under them is read.
    case etUse: return;
    // Definitions go to FDefsList with no parent and are not measured, so they never widen the
    // picture.
    case etDefs: ParseElements(ANode, nullptr, &FDefsList, false, ADepth + 1); return;
    // A style element yields class rules in FDefsList rather than an element of its own.
    case etStyle: ParseStyleSheet(ANode.GetText()); return;
    default: break;
    }

    auto* element = new TLumGraphicsSVGElement();
    element->FType = AType;
    element->FParent = AParent;
    (AList ? *AList : *AParent->GetElements()).Add(element);
    TLumGraphicsSVGElement& E = *element;

    E.FMatrix = ParseTransform(ANode.GetAttribute(u"transform"));
    E.FGradientMatrix = ParseTransform(ANode.GetAttribute(u"gradientTransform"));
    auto length = [&ANode](const char16_t* AName, float& AValue) {
        const auto text = ANode.GetAttribute(AName);
        if (text)
            AValue = ParseSVGLength(*text);
        return text.has_value();
    };
    switch (AType) {
    case etCircle:
        length(u"cx", E.FXV);
        length(u"cy", E.FYV);
        // A circle's single radius fills both radii, so it is measured like an ellipse.
        if (length(u"r", E.FRx))
            E.FRy = E.FRx;
        break;
    case etEllipse:
        length(u"cx", E.FXV);
        length(u"cy", E.FYV);
        length(u"rx", E.FRx);
        length(u"ry", E.FRy);
        break;
    case etLine:
    case etLinearGradient:
        // A linear gradient keeps x2 and y2 in the width and height fields, as a line does.
        length(u"x1", E.FXV);
        length(u"y1", E.FYV);
        length(u"x2", E.FWidth);
        length(u"y2", E.FHeight);
        break;
    case etRadialGradient:
        // HasCX and HasCY record whether the centre was given at all, apart from its value.
        E.SetDetails().HasCX = length(u"cx", E.SetDetails().CX);
        E.SetDetails().HasCY = length(u"cy", E.SetDetails().CY);
        break;
    default:
        length(u"x", E.FXV);
        length(u"y", E.FYV);
        length(u"width", E.FWidth);
        length(u"height", E.FHeight);
        length(u"rx", E.FRx);
        length(u"ry", E.FRy);
        break;
    }

    // Attributes come after the style attribute, so they override it.
    String declarations;
    // With style="fill:red" and fill="blue", the joined text holds "fill:red" before "fill:blue",
    // and the later one wins.
    if (const auto style = ANode.GetAttribute(u"style"); style && !style->empty())
        declarations = *style + u";";
    for (int i = 0, n = ANode.GetAttributeCount(); i < n; ++i) {
        if (i > 0)
            declarations += u";";
        declarations += ANode.GetAttributeName(i) + u":" + ANode.GetAttributeValue(i);
    }
    // Every element passes the class list; Apply itself keeps the children of gradients and
    // patterns off it.
    TLumSVGStyleParser::Apply(E, declarations, &FElementClassList);

    switch (AType) {
    case etContainer:
    case etClipPath:
    case etLinearGradient:
    case etRadialGradient:
    case etPattern:
        // Children of groups are measured; those of clip paths, gradients and patterns are not.
        ParseElements(ANode, &E, nullptr, AType == etContainer, ADepth + 1);
        if (AType == etClipPath)
            FElementClipPathList.push_back(&E);
        else if (AType != etContainer)
            FElementPatternList.push_back(&E);
        break;
    case etRect:
    case etImage:
        if (AType == etImage)
            LoadImage(E, ANode);
        // The bounds come from x, y, width and height before the element's transform is applied.
        if (AMeasure)
            ExtendViewRect(E, TRectF(E.FXV, E.FYV, E.FXV + E.FWidth, E.FYV + E.FHeight));
        break;
    case etLine:
        if (AMeasure)
            ExtendViewRect(E, TRectF(std::min(E.FXV, E.FWidth), std::min(E.FYV, E.FHeight),
                std::max(E.FXV, E.FWidth), std::max(E.FYV, E.FHeight)));
        break;
    case etCircle:
    case etEllipse:
        if (AMeasure)
            ExtendViewRect(E, TRectF(E.FXV - E.FRx, E.FYV - E.FRy, E.FXV + E.FRx, E.FYV + E.FRy));
        break;
    case etPolyline:
    case etPolygon:
        // Missing points give an empty string; only a resulting path is measured.
        BuildPointsPath(ANode.GetAttribute(u"points").value_or(String()), AType == etPolygon, *E.GetPaths());
        if (AMeasure && E.HasActivePath())
            ExtendViewRectByPath(E, *E.GetActivePath());
        break;
    case etPath:
        BuildPathData(ANode.GetAttribute(u"d").value_or(String()), *E.GetPaths());
        // Every subpath of the data is measured, not only the last.
        if (AMeasure)
            for (TLumGraphicsPath* p : *E.GetPaths())
                ExtendViewRectByPath(E, *p);
        break;
    case etText:
    case etTextSpan:
    case etTextSpanChild:
    case etTextPath:
        // A text element whose only child is one text node takes that text directly; any other
        // text element gets child elements instead. Text is never measured.
        if (AType == etTextSpanChild)
            E.SetDetails().Text = ANode.GetNodeValue();
        else if (AType == etText && ANode.GetChildCount() == 1 && ANode.GetChild(0).GetNodeType() == ntText)
            E.SetDetails().Text = ANode.GetChild(0).GetNodeValue();
        else
            ParseElements(ANode, &E, nullptr, true, ADepth + 1);
        break;
    default: break;
    }
}

void TLumGraphicsSVGImport::ParseStyleSheet(const String& AText)
{
    // Each rule is read where it stands and the reading goes on after its
    // "}": the sheet is never rebuilt. What stood before a rule's "." holds
    // none of ".", "{" and "}", so taking it out, as cutting the rule from
    // the text would, changes no later rule.
    const String text = Trim(AText);
    TForwardFind dot(text, u'.'), open(text, u'{'), close(text, u'}');
    for (std::size_t at = 0;;) {
        // Each turn moves past the '}' it found, so every closing brace is visited once and the
        // loop ends when any of the three marks runs out.
        const std::size_t d = dot.From(at), o = open.From(at), c = close.From(at);
        if (d == String::npos || o == String::npos || c == String::npos)
            break;
        at = c + 1;
        // Not a class rule (a brace before the dot): passed over up to its brace.
        if (!(d < o && o < c))
            continue;
        auto rule = std::make_unique<TLumGraphicsSVGElement>();
        rule->FType = etStyle;
        // The class name is the text from the dot to the brace: ".st0{fill:red}" gives "st0".
        rule->FClassRefID = text.substr(d + 1, o - d - 1);
        // No class list is passed, so rules never land on the element class list.
        TLumSVGStyleParser::Apply(*rule, text.substr(o + 1, c - o - 1), nullptr);
        // A rule with an empty name is dropped, and the unique_ptr frees it.
        if (!rule->FClassRefID.empty())
            FDefsList.Add(rule.release());
    }
}

void TLumGraphicsSVGImport::LoadImage(TLumGraphicsSVGElement& AElement, const TXMLNode& ANode)
{
    // xlink:href is preferred when both forms are present.
    auto href = ANode.GetAttribute(u"xlink:href");
    if (!href)
        href = ANode.GetAttribute(u"href");
    if (!href || href->empty())
        return;
    // A picture that cannot be read leaves the image empty; the rest of the
    // document still loads.
    try {
        const auto data = href->find(u"data:");
        // Only "data:<type>;base64,<data>" is read; a data reference in any other form leaves the
        // image empty.
        if (data != String::npos) {
            const String rest = href->substr(data + 5);
            const auto semi = rest.find(u';');
            if (semi == String::npos || !StartsWith(StringView(rest).substr(semi), u";base64,"))
                return;
            // 8 is the length of ";base64,", so decoding starts at the first data character.
            TBytesStream stream(TVuzErazs::Decode64ToBytes(StringView(rest).substr(semi + 8)));
            stream.SetPosition(0);
            AElement.GetBitmap()->LoadFromStream(stream);
            return;
        }
        // Untrusted documents never reach the network: only local files load,
        // regular ones of a picture's size. A document never loads one that
        // is being read (itself, or one that loads it), and nests no deeper
        // than MaxNestedFiles.
        if (StartsWith(UpperCase(*href), u"HTTP"))
            return;
        const String key = FileKey(*href);
        const auto& reading = FilesBeingRead();
        if (int(reading.size()) >= MaxNestedFiles || std::find(reading.begin(), reading.end(), key) != reading.end())
            return;
        TBytesStream stream(ReadRegularFile(*href, kMaxPictureFileBytes));
        // Pushed for as long as the picture is decoded, so any document read during decoding on
        // this thread finds this file among those being read.
        TFileReading nested(key);
        AElement.GetBitmap()->LoadFromStream(stream);
    } catch (const Exception&) {
    }
}

void TLumGraphicsSVGImport::ExtendViewRect(const TLumGraphicsSVGElement& AElement, const TRectF& ARect)
{
    // A rectangle goes through the path code so it gets the same transform handling as any other
    // shape.
    TLumGraphicsPath path;
    path.AddRectangle(ARect);
    ExtendViewRectByPath(AElement, path);
}

void TLumGraphicsSVGImport::ExtendViewRectByPath(const TLumGraphicsSVGElement& AElement, const TLumGraphicsPath& APath)
{
    // The element's own transform, then those of the ancestors that pass
    // theirs on to their children.
    TLumGraphicsPath copy;
    copy.AddPath(&APath);
    copy.ApplyMatrix(GetElementMatrix(AElement));
    // An empty path leaves the measured rectangle unchanged.
    if (copy.GetCount() == 0)
        return;
    // The bounds of the transformed path, so a rotated rectangle adds its axis-aligned box.
    const TRectF b = copy.GetBounds();
    FMeasured.Left = std::min(FMeasured.Left, b.Left);
    FMeasured.Top = std::min(FMeasured.Top, b.Top);
    FMeasured.Right = std::max(FMeasured.Right, b.Right);
    FMeasured.Bottom = std::max(FMeasured.Bottom, b.Bottom);
}

TLumGraphicsSVGImport::TReferences TLumGraphicsSVGImport::IndexReferences() const
{
    TReferences refs;
    for (std::size_t i = 0; i < std::size_t(FDefsList.GetCount()); ++i) {
        TLumGraphicsSVGElement* d = FDefsList[int(i)];
        // try_emplace keeps the first position for each key; later entries with the same name do
        // not move it.
        if (!d->FClassRefID.empty())
            refs.FirstRule.try_emplace(d->FClassRefID, i);
        if (!d->FURLRefID.empty())
            refs.FirstNaming.try_emplace(d->FURLRefID, i);
        if (!d->GetClipPathRefID().empty())
            refs.FirstNaming.try_emplace(d->GetClipPathRefID(), i);
        const bool gradient = d->FType == etLinearGradient || d->FType == etRadialGradient;
        const bool children = d->HasElements() && d->FElements->GetCount() > 0;
        // Entries without an ID are indexed too, under the empty ID.
        if (children)
            refs.WithChildren[d->FID].Add(d);
        if (gradient)
            refs.Gradient[d->FID] = d;
        else if (children)
            refs.OtherWithChildren[d->FID].Add(d);
    }
    // Gradients and patterns from both the tree and defs, later ones with the same ID replacing
    // earlier ones.
    for (TLumGraphicsSVGElement* g : FElementPatternList)
        refs.Pattern[g->FID] = g;
    return refs;
}

void TLumGraphicsSVGImport::ResolveClassReferences(const TLumGraphicsSVGElementClassList& AList,
    const TReferences& ARefs)
{
    for (TLumGraphicsSVGElement* e : AList)
        ResolveClassReference(*e, ARefs);
}

// The first defs entry that either is a rule of the element's class or
// names the element's ID decides; an entry that is both counts as the rule.
void TLumGraphicsSVGImport::ResolveClassReference(TLumGraphicsSVGElement& E, const TReferences& ARefs)
{
    constexpr std::size_t none = std::size_t(-1);
    auto position = [](const std::unordered_map<String, std::size_t>& AMap, const String& AKey) {
        const auto it = AKey.empty() ? AMap.end() : AMap.find(AKey);
        return it == AMap.end() ? none : it->second;
    };
    const std::size_t rule = position(ARefs.FirstRule, E.FClassRefID);
    const std::size_t naming = position(ARefs.FirstNaming, E.FID);
    // With no naming entry, the position is the largest value, so any rule wins. A rule at 3 and a
    // naming entry at 1 leave the naming entry to decide.
    if (rule != none && rule <= naming) {
        TLumGraphicsSVGElement* r = FDefsList[int(rule)];
        if (!r->GetClipPathRefID().empty()) {
            if (const auto* clips = TReferences::Find(ARefs.WithChildren, r->GetClipPathRefID())) {
                E.FClassRef = clips->ClassFor(E);
                // The clip path is the last child of the last entry with that ID, even when the
                // class came from the entry before it.
                E.FClipPathRef = clips->Last->FElements->Last();
            }
        } else if (!r->FURLRefID.empty()) {
            if (const auto* gradient = TReferences::Find(ARefs.Gradient, r->FURLRefID))
                E.FPatternRef = *gradient;
            if (const auto* others = TReferences::Find(ARefs.OtherWithChildren, r->FURLRefID))
                E.FClassRef = others->ClassFor(E);
        } else
            E.FClassRef = r;
    } else if (naming != none && E.HasElements()) {
        for (TLumGraphicsSVGElement* c : *E.FElements)
            ResolveClassReference(*c, ARefs);
    }
}

void TLumGraphicsSVGImport::ResolveGradientReferences(TLumGraphicsSVGElementList& AList, const TReferences& ARefs)
{
    // Walks only the drawn tree, not defs, and replaces any pattern reference set by a class rule.
    for (TLumGraphicsSVGElement* e : AList) {
        if (!e->FURLRefID.empty())
            if (const auto* g = TReferences::Find(ARefs.Pattern, e->FURLRefID))
                e->FPatternRef = *g;
        if (e->HasElements())
            ResolveGradientReferences(*e->FElements, ARefs);
    }
}

void TLumGraphicsSVGImport::ResolveHRefReferences(const TReferences& ARefs)
{
    // Gradients and patterns that name another by href are linked to the last gradient or pattern
    // with that ID.
    for (TLumGraphicsSVGElement* a : FElementPatternList)
        if (!a->GetHRefID().empty())
            if (const auto* b = TReferences::Find(ARefs.Pattern, a->GetHRefID()))
                a->FHRefRef = *b;
}

void RegisterLumGraphicsSVGImport()
{
    // Each call of the factory makes a new, separate importer.
    SetLumSVGImportFactory([] { return std::make_unique<TLumGraphicsSVGImport>(); });
}

// The grid's own formats: the line-oriented grid text file, the UTF-16 grid
// text stream that may sit inside a larger stream, and the binary cell
// stream that carries texts with cell properties and cell objects (the
// clipboard's private format and what one grid drags to another).
//
// Streams come from the clipboard, from drags and from files: everything
// read is bounded by the bytes present, and a stream is read and checked
// whole before the first cell changes.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridGuards.h"
#include "grid/core/util/GridUtils.h"
#include "grid/views/GridDataViewsImpl.h"
#include "grid/views/io/GridCellIO.h"
#include "grid/views/io/GridLoadLastRow.h"
#include "platform/rtl/Encoding.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/MathUtils.h"

using namespace VuzEraz;

QT_PUBLISHED(TGridPropIO, QT_PROP(ColCount), QT_PROP(RowCount), QT_PROP(ColWidths), QT_PROP(RowHeights),
    QT_PROP(FullGrid), QT_PROP(ID))
QT_PUBLISHED(TGridCellIO, QT_PROP(Col), QT_PROP(Row), QT_PROP(Cell), QT_PROP(HasProp), QT_PROP(TextAsIs))
QT_PUBLISHED(TGridCellPropIO, QT_PROP(CellProperties), QT_PROP(HasGraphic))
QT_PUBLISHED(TGridGraphicIO, QT_PROP(CellGraphic), QT_PROP(HasComment))
QT_PUBLISHED(TGridBMPIO, QT_PROP(Bitmap))
QT_PUBLISHED(TGridIconIO, QT_PROP(Icon))
QT_PUBLISHED(TGridSLIO, QT_PROP(Strings))
QT_PUBLISHED(TGridPicIO, QT_PROP(Picture))
QT_PUBLISHED(TGridFilePicIO, QT_PROP(Picture))

namespace {

// Far beyond any grid the program shows, well below what would exhaust
// memory: counts above these are damage, not data.
constexpr int MaxStreamCols = 1 << 14;
constexpr int MaxStreamRows = 1 << 24;
constexpr Int64 MaxStreamCells = Int64(1) << 27;

// Whether a load may make the grid this large.
bool SaneGridSize(Int64 Cols, Int64 Rows)
{
    return Cols <= MaxStreamCols && Rows <= MaxStreamRows && Cols * Rows <= MaxStreamCells;
}

[[noreturn]] void Corrupt(const String& Name = String())
{
    String Msg = u"File contains no data or corrupt file";
    if (!Name.empty())
        Msg += u" " + Name;
    throw ERirEvozError(Msg);
}

// ---- cell texts in lines ----

// Line breaks become characters 9 (CR), 8 (LF) and 1 (NUL) so a text fits
// on one line. Texts that already hold those characters (a TAB in a
// multi-line cell) would come back changed, so an encoded text starts with
// character 2 and writes 1, 2, 8 and 9 of its own as 2 followed by a digit.
// Texts without any of them are written as they are.
bool NeedsEscape(StringView Text)
{
    for (Char c : Text)
        if (c == u'\r' || c == u'\n' || c == 0 || c == 1 || c == 2 || c == 8)
            return true;
    return false;
}

String EncodeCellText(StringView Text)
{
    if (!NeedsEscape(Text))
        return String(Text);
    String r;
    r.reserve(Text.size() + 2);
    r += Char(2);
    for (Char c : Text) {
        switch (c) {
        case 1: r += u"\x02" u"1"; break;
        case 2: r += u"\x02" u"2"; break;
        case 8: r += u"\x02" u"8"; break;
        case 9: r += u"\x02" u"9"; break;
        case u'\r': r += Char(9); break;
        case u'\n': r += Char(8); break;
        case 0: r += Char(1); break;
        default: r += c;
        }
    }
    return r;
}

// Every line comes back: Multilinecells is how a cell shows its text, not
// what it holds.
String DecodeCellText(StringView Text)
{
    String r;
    if (!Text.empty() && Text[0] == 2) {
        r.reserve(Text.size());
        for (std::size_t i = 1; i < Text.size(); ++i) {
            const Char c = Text[i];
            if (c == 2 && i + 1 < Text.size()) {
                const Char d = Text[++i];
                r += d == u'1' ? Char(1) : d == u'2' ? Char(2) : d == u'8' ? Char(8) : d == u'9' ? Char(9) : d;
            } else if (c == 9) {
                r += u'\r';
            } else if (c == 8) {
                r += u'\n';
            } else if (c == 1) {
                r += Char(0);
            } else {
                r += c;
            }
        }
    } else {
        // Written by the plain scheme (or no line breaks at all).
        r = DecodeLineBreaks(Text, true);
    }
    return r;
}

// A decimal number of at most nine digits, optionally negative.
bool ParseInt(StringView s, int& v)
{
    if (s.empty() || s.size() > 10)
        return false;
    std::size_t i = 0;
    bool Neg = false;
    if (s[0] == u'-') {
        Neg = true;
        i = 1;
    }
    if (i == s.size())
        return false;
    Int64 n = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < u'0' || s[i] > u'9')
            return false;
        n = n * 10 + (s[i] - u'0');
    }
    v = int(Neg ? -n : n);
    return true;
}

// "cols,rows": both numbers within what a grid can hold, else damage.
void ParseCountLine(StringView Line, int& Cols, int& Rows, const String& Name)
{
    const std::size_t p = Line.find(u',');
    if (p == StringView::npos || !ParseInt(Line.substr(0, p), Cols) || !ParseInt(Line.substr(p + 1), Rows))
        Corrupt(Name);
    if (Cols < 0 || Rows < 0 || Cols > MaxStreamCols || Rows > MaxStreamRows
        || Int64(Cols) * Int64(Rows) > MaxStreamCells)
        Corrupt(Name);
}

// "cw i,w": the index and the width; false for anything else.
bool ParseWidthLine(StringView Line, int& Index, int& Width)
{
    if (Line.size() < 3 || Line.substr(0, 2) != u"cw")
        return false;
    const StringView Rest = Line.substr(3);
    const std::size_t p = Rest.find(u',');
    return p != StringView::npos && ParseInt(Rest.substr(0, p), Index) && ParseInt(Rest.substr(p + 1), Width)
        && Width >= 0;
}

// "c,r,text": false when the two numbers are not there.
bool ParseCellLine(StringView Line, int& Col, int& Row, StringView& Text)
{
    const std::size_t p = Line.find(u',');
    if (p == StringView::npos)
        return false;
    const std::size_t q = Line.find(u',', p + 1);
    if (q == StringView::npos)
        return false;
    if (!ParseInt(Line.substr(0, p), Col) || !ParseInt(Line.substr(p + 1, q - p - 1), Row))
        return false;
    Text = Line.substr(q + 1);
    return true;
}

std::vector<String> SplitTextLines(StringView Text)
{
    std::vector<String> Lines;
    std::size_t Start = 0;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        const Char c = Text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        Lines.emplace_back(Text.substr(Start, i - Start));
        if (c == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n')
            ++i;
        Start = i + 1;
    }
    if (Start < Text.size())
        Lines.emplace_back(Text.substr(Start));
    return Lines;
}

// Reports a percentage when it changed.
struct TProgress {
    TDedOzovedUrad& G;
    int Last { -1 };
    void operator()(Int64 Done, Int64 Total)
    {
        if (!G.OnFileProgress)
            return;
        const int Percent = int(Done * 100 / std::max<Int64>(1, Total));
        if (Percent != Last) {
            Last = Percent;
            G.InEditHandler([&] { G.OnFileProgress(&G, std::int16_t(Percent)); });
        }
    }
};

// ---- the binary records ----

enum : std::uint8_t { pkOrdinal = 1, pkFloat = 2, pkString = 3, pkPicture = 4, pkStrings = 5, pkNested = 6 };

// The properties a record streams: read-write values and owned persistent
// objects (not components, not references to other objects).
bool IsPersistentObjectProp(PPropInfo P)
{
    if (!P->GetObj || !P->PropType || !P->PropType->ClassType)
        return false;
    const TClass C = P->PropType->ClassType;
    return C->InheritsFrom(TPersistent::StaticClassInfo()) && !C->InheritsFrom(TComponent::StaticClassInfo());
}

struct TClassProps {
    std::vector<PPropInfo> Props;
    std::unique_ptr<TObject> Default;
};

const TClassProps& PropsOf(TClass Cls)
{
    static std::map<TClass, TClassProps> Cache;
    auto It = Cache.find(Cls);
    if (It != Cache.end())
        return It->second;
    TClassProps& E = Cache[Cls];
    for (PPropInfo P : GetPropList(Cls)) {
        if (P->PropType && P->PropType->Kind == tkMethod)
            continue;
        if ((P->GetOrd && P->SetOrd) || (P->GetFloat && P->SetFloat) || (P->GetStr && P->SetStr)
            || IsPersistentObjectProp(P))
            E.Props.push_back(P);
    }
    try {
        E.Default.reset(Cls->Create(nullptr));
    } catch (const Exception&) {
    }
    return E;
}

class TOut {
public:
    explicit TOut(TStream& S) : FStream(S) { FBuf.reserve(1 << 16); }
    ~TOut() = default;
    void U8(std::uint8_t v) { FBuf.push_back(v); }
    void U16(std::uint16_t v) { Raw(&v, 2); }
    void U32(std::uint32_t v) { Raw(&v, 4); }
    void I64(std::int64_t v) { Raw(&v, 8); }
    void F64(double v) { Raw(&v, 8); }
    void Str(StringView s)
    {
        U32(std::uint32_t(s.size()));
        Raw(s.data(), s.size() * 2);
    }
    void Name(StringView s)
    {
        U8(std::uint8_t(s.size()));
        for (Char c : s)
            U8(std::uint8_t(c));
    }
    void Raw(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const std::uint8_t*>(p);
        FBuf.insert(FBuf.end(), b, b + n);
    }
    std::size_t Size() const { return FBuf.size(); }
    // Goes back to patch a count written before its items.
    void PatchU16(std::size_t At, std::uint16_t v) { std::memcpy(&FBuf[At], &v, 2); }
    std::uint16_t CountAt(std::size_t At) const
    {
        std::uint16_t v;
        std::memcpy(&v, &FBuf[At], 2);
        return v;
    }
    void Truncate(std::size_t Size) { FBuf.resize(Size); }
    void Flush()
    {
        if (!FBuf.empty())
            FStream.WriteBuffer(FBuf.data(), Int64(FBuf.size()));
        FBuf.clear();
    }

private:
    TStream& FStream;
    std::vector<std::uint8_t> FBuf;
};

void WriteProps(TOut& O, TObject* Obj, TObject* Default, int Depth);

// Writes one property when it differs from the default object's; false
// when it was left out.
bool WriteProp(TOut& O, PPropInfo P, TObject* Obj, TObject* Default, int Depth)
{
    if (P->GetOrd) {
        const std::int64_t v = P->GetOrd(Obj);
        if (Default && P->GetOrd(Default) == v)
            return false;
        O.Name(P->Name);
        O.U8(pkOrdinal);
        O.I64(v);
        return true;
    }
    if (P->GetFloat) {
        const double v = P->GetFloat(Obj);
        if (Default && P->GetFloat(Default) == v)
            return false;
        O.Name(P->Name);
        O.U8(pkFloat);
        O.F64(v);
        return true;
    }
    if (P->GetStr) {
        const String v = P->GetStr(Obj);
        if (Default && P->GetStr(Default) == v)
            return false;
        O.Name(P->Name);
        O.U8(pkString);
        O.Str(v);
        return true;
    }
    TObject* V = P->GetObj(Obj);
    if (!V)
        return false;
    if (auto* Gr = dynamic_cast<TGraphic*>(V)) {
        if (Gr->GetEmpty())
            return false;
        TMemoryStream M;
        Gr->SaveToStream(M);
        O.Name(P->Name);
        O.U8(pkPicture);
        O.U32(std::uint32_t(M.GetSize()));
        O.Raw(M.GetMemory(), std::size_t(M.GetSize()));
        return true;
    }
    if (auto* Pic = dynamic_cast<TPicture*>(V)) {
        if (!Pic->GetGraphic() || Pic->GetGraphic()->GetEmpty())
            return false;
        TMemoryStream M;
        Pic->SaveToStream(M);
        O.Name(P->Name);
        O.U8(pkPicture);
        O.U32(std::uint32_t(M.GetSize()));
        O.Raw(M.GetMemory(), std::size_t(M.GetSize()));
        return true;
    }
    if (auto* SL = dynamic_cast<TStrings*>(V)) {
        if (SL->GetCount() == 0)
            return false;
        O.Name(P->Name);
        O.U8(pkStrings);
        O.U32(std::uint32_t(SL->GetCount()));
        for (int i = 0; i < SL->GetCount(); ++i)
            O.Str(SL->GetStrings(i));
        return true;
    }
    if (Depth >= 4)
        return false;
    TObject* NestedDefault = Default ? P->GetObj(Default) : nullptr;
    const std::size_t Mark = O.Size();
    O.Name(P->Name);
    O.U8(pkNested);
    const std::size_t CountAt = O.Size();
    WriteProps(O, V, NestedDefault, Depth + 1);
    if (O.CountAt(CountAt) == 0) {
        // Nothing differs: the property stays out.
        O.Truncate(Mark);
        return false;
    }
    return true;
}

void WriteProps(TOut& O, TObject* Obj, TObject* Default, int Depth)
{
    const TClassProps& CP = PropsOf(Obj->ClassType());
    if (!Default)
        Default = CP.Default.get();
    const std::size_t CountAt = O.Size();
    O.U16(0);
    std::uint16_t Count = 0;
    for (PPropInfo P : CP.Props)
        if (WriteProp(O, P, Obj, Default, Depth))
            ++Count;
    O.PatchU16(CountAt, Count);
}

void WriteRecord(TOut& O, TPersistent* Rec)
{
    const String& Cls = Rec->ClassType()->Name;
    O.U16(std::uint16_t(Cls.size()));
    O.Raw(Cls.data(), Cls.size() * 2);
    O.U16(0); // the component name: none
    WriteProps(O, Rec, nullptr, 0);
}

// Bounded reading: every size is checked against the bytes left.
class TIn {
public:
    TIn(const std::uint8_t* Data, std::size_t Size) : p(Data), n(Size) { }
    std::size_t Left() const { return n - pos; }
    // Where reading stands, as an address.
    const std::uint8_t* Here() const { return p + pos; }
    void Need(std::size_t k) const
    {
        if (k > Left())
            Corrupt();
    }
    std::uint8_t U8()
    {
        Need(1);
        return p[pos++];
    }
    std::uint16_t U16() { return Get<std::uint16_t>(); }
    std::uint32_t U32() { return Get<std::uint32_t>(); }
    std::int64_t I64() { return Get<std::int64_t>(); }
    double F64() { return Get<double>(); }
    String Str()
    {
        const std::uint32_t Len = U32();
        Need(std::size_t(Len) * 2);
        String s(Len, u'\0');
        std::memcpy(s.data(), p + pos, std::size_t(Len) * 2);
        pos += std::size_t(Len) * 2;
        return s;
    }
    // The name's bytes, as a view into the data.
    std::string_view Name()
    {
        const std::uint8_t Len = U8();
        Need(Len);
        std::string_view s(reinterpret_cast<const char*>(p + pos), Len);
        pos += Len;
        return s;
    }
    const std::uint8_t* Take(std::size_t k)
    {
        Need(k);
        const std::uint8_t* r = p + pos;
        pos += k;
        return r;
    }

private:
    template<class T>
    T Get()
    {
        Need(sizeof(T));
        T v;
        std::memcpy(&v, p + pos, sizeof(T));
        pos += sizeof(T);
        return v;
    }
    const std::uint8_t* p;
    std::size_t n;
    std::size_t pos { 0 };
};

bool SameName(std::string_view a, const String& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Char(std::uint8_t(a[i])) != b[i])
            return false;
    return true;
}

// Whether an ordinal fits the property's type.
bool OrdinalFits(PPropInfo P, std::int64_t v)
{
    const TTypeInfo* T = P->PropType;
    if (!T)
        return false;
    if (T->IsBoolean())
        return v == 0 || v == 1;
    switch (T->GetBaseType()->Kind) {
    case tkEnumeration: return v >= T->GetBaseType()->MinValue && v <= T->GetBaseType()->MaxValue;
    case tkSet: {
        const TTypeInfo* E = T->GetBaseType()->CompType;
        const std::int64_t Bits = E ? E->GetBaseType()->MaxValue + 1 : 64;
        return v >= 0 && (Bits >= 63 || v < (std::int64_t(1) << Bits));
    }
    case tkInt64: return true;
    case tkChar: return v >= 0 && v <= 255;
    case tkWChar: return v >= 0 && v <= 0xFFFF;
    default: return v >= INT32_MIN && v <= INT32_MAX;
    }
}

void ReadProps(TIn& In, TObject* Obj, int Depth, std::vector<PPropInfo>* Present);

void ReadProp(TIn& In, TObject* Obj, int Depth, std::vector<PPropInfo>* Present)
{
    const std::string_view Name = In.Name();
    const std::uint8_t Kind = In.U8();
    PPropInfo P = nullptr;
    for (PPropInfo Q : PropsOf(Obj->ClassType()).Props)
        if (SameName(Name, Q->Name)) {
            P = Q;
            break;
        }
    if (!P)
        Corrupt();
    switch (Kind) {
    case pkOrdinal: {
        const std::int64_t v = In.I64();
        if (!P->SetOrd || !OrdinalFits(P, v))
            Corrupt();
        P->SetOrd(Obj, v);
        break;
    }
    case pkFloat: {
        const double v = In.F64();
        if (!P->SetFloat || !std::isfinite(v))
            Corrupt();
        P->SetFloat(Obj, v);
        break;
    }
    case pkString: {
        String v = In.Str();
        if (!P->SetStr)
            Corrupt();
        P->SetStr(Obj, v);
        break;
    }
    case pkPicture: {
        const std::uint32_t Len = In.U32();
        const std::uint8_t* Bytes = In.Take(Len);
        TObject* V = P->GetObj ? P->GetObj(Obj) : nullptr;
        auto* Gr = dynamic_cast<TGraphic*>(V);
        auto* Pic = dynamic_cast<TPicture*>(V);
        if (!Gr && !Pic)
            Corrupt();
        TMemoryStream M;
        M.WriteBuffer(Bytes, Len);
        M.SetPosition(0);
        try {
            if (Gr)
                Gr->LoadFromStream(M);
            else
                Pic->LoadFromStream(M);
        } catch (const Exception&) {
            Corrupt();
        }
        break;
    }
    case pkStrings: {
        auto* SL = dynamic_cast<TStrings*>(P->GetObj ? P->GetObj(Obj) : nullptr);
        if (!SL)
            Corrupt();
        const std::uint32_t Count = In.U32();
        In.Need(std::size_t(Count) * 4);
        SL->Clear();
        for (std::uint32_t i = 0; i < Count; ++i)
            SL->Add(In.Str());
        break;
    }
    case pkNested: {
        TObject* V = IsPersistentObjectProp(P) ? P->GetObj(Obj) : nullptr;
        if (!V || Depth >= 4)
            Corrupt();
        ReadProps(In, V, Depth + 1, Present);
        return;
    }
    default: Corrupt();
    }
    if (Present && Depth > 0)
        Present->push_back(P);
}

void ReadProps(TIn& In, TObject* Obj, int Depth, std::vector<PPropInfo>* Present)
{
    const std::uint16_t Count = In.U16();
    In.Need(std::size_t(Count) * 2);
    for (std::uint16_t i = 0; i < Count; ++i)
        ReadProp(In, Obj, Depth, Present);
}

// Reads the next record, which must be of class Expected.
void ReadRecord(TIn& In, TPersistent* Rec)
{
    const String& Cls = Rec->ClassType()->Name;
    const std::uint16_t Len = In.U16();
    if (Len != Cls.size())
        Corrupt();
    const std::uint8_t* Name = In.Take(std::size_t(Len) * 2);
    if (std::memcmp(Name, Cls.data(), std::size_t(Len) * 2) != 0)
        Corrupt();
    if (In.U16() != 0)
        Corrupt();
    std::vector<PPropInfo>* Present = nullptr;
    if (auto* PropIO = dynamic_cast<TGridCellPropIO*>(Rec))
        Present = &PropIO->Present;
    ReadProps(In, Rec, 0, Present);
}

// The smallest cell record: its class name and two empty counts.
constexpr std::size_t MinCellRecordBytes = 2 + 2 * 11 + 2 + 2;

// The record that follows a graphic record of this kind; nullptr for kinds
// that carry no object.
std::unique_ptr<TPersistent> ObjectRecordFor(TCellType Kind)
{
    switch (Kind) {
    case ctBitmap:
    case ctBitButton:
    case ctInterface: return std::make_unique<TGridBMPIO>();
    case ctIcon: return std::make_unique<TGridIconIO>();
    case ctRadio:
    case ctImages: return std::make_unique<TGridSLIO>();
    case ctPicture: return std::make_unique<TGridPicIO>();
    case ctFilePicture: return std::make_unique<TGridFilePicIO>();
    default: return nullptr;
    }
}

// A graphic that is a check box of any kind.
bool IsCheckBoxGraphic(const TCellGraphic* G)
{
    if (!G)
        return false;
    const TCellType Kind = G->GetCellType();
    return Kind == ctCheckBox || Kind == ctDataCheckBox || Kind == ctVirtCheckBox || Kind == ctRowCheckBox
        || Kind == ctTriStateCheckBox;
}

bool KindCarriedOnlyWhenGiven(TCellType Kind)
{
    switch (Kind) {
    case ctBitmap:
    case ctIcon:
    case ctRadio:
    case ctImages:
    case ctPicture:
    case ctFilePicture:
    case ctBitButton: return true;
    default: return false;
    }
}

// Comments ride in a comment-only record (kind ctComment, the text and
// the colour in CellText and CellIndex) or, beside an object, in the
// record's CellText and CellAngle for the kinds that leave those free, and
// otherwise in a string list record of their own.
bool CommentInTextAndAngle(TCellType Kind) { return Kind == ctImageList || Kind == ctImages || Kind == ctPicture; }

std::vector<int> ParseIntList(const String& Text, std::size_t MaxCount)
{
    std::vector<int> r;
    if (Text.empty())
        return r;
    std::size_t Start = 0;
    while (true) {
        const std::size_t p = Text.find(u',', Start);
        int v;
        if (!ParseInt(StringView(Text).substr(Start, p == String::npos ? String::npos : p - Start), v) || v < 0
            || v > 1000000)
            Corrupt();
        r.push_back(v);
        if (r.size() > MaxCount)
            Corrupt();
        if (p == String::npos)
            break;
        Start = p + 1;
    }
    return r;
}

String JoinInts(const std::vector<int>& v)
{
    String r;
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i)
            r += u',';
        r += IntToStr(v[i]);
    }
    return r;
}

// A placed cell takes its looks whole from From: the source's defaults
// before the source's own looks are set (the stream leaves out what the
// source had at them), or what a cell without looks shows. The target
// keeps none of its own: a mix of both is nobody's.
void ResetLooks(TCellProperties& P, const TCellProperties& From)
{
    P.SetBrushStyle(From.GetBrushStyle());
    P.SetBrushColor(From.GetBrushColor());
    P.SetBrushColorTo(From.GetBrushColorTo());
    P.SetGradientDirection(From.GetGradientDirection());
    P.SetFontName(From.GetFontName());
    P.SetFontSize(From.GetFontSize());
    P.SetFontColor(From.GetFontColor());
    P.SetFontStyle(From.GetFontStyle());
    P.SetBorderWidth(From.GetBorderWidth());
    P.SetBorderColor(From.GetBorderColor());
    P.SetAlignment(From.GetAlignment());
    P.SetVAlignment(From.GetVAlignment());
    P.SetWordWrap(From.GetWordWrap());
}

int PixelsPerInch(TDedOzovedUrad& G) { return std::max(1, int(RoundHalfEven(96.0 * G.GetDPIScale()))); }

int FontHeightToPoints(int Height, int DPI) { return -int(RoundHalfEven(double(Height) * 72.0 / DPI)); }
int PointsToFontHeight(int Points, int DPI) { return -int(RoundHalfEven(double(Points) * DPI / 72.0)); }

// The looks a cell record gives the cell it is placed on (the node level
// too unless nodes stay with the target's rows; never the record's place in
// a merged area, which the reader merges again itself).
void TakeRecordLooks(TCellProperties& Dst, const TGridCellPropIO& Rec, bool KeepNodes, int DPI)
{
    TCellProperties* Src = Rec.GetCellProperties();
    ResetLooks(Dst, TCellProperties());
    for (PPropInfo P : Rec.Present) {
        if (KeepNodes && P->Name == u"NodeLevel")
            continue;
        if (P->Name == u"IsBaseCell" || P->Name == u"CellSpanX" || P->Name == u"CellSpanY" || P->Name == u"MergeCollaps")
            continue;
        if (P->Name == u"FontSize")
            Dst.SetFontSize(PointsToFontHeight(Src->GetFontSize(), DPI));
        else if (P->GetOrd && P->SetOrd)
            P->SetOrd(&Dst, P->GetOrd(Src));
        else if (P->GetFloat && P->SetFloat)
            P->SetFloat(&Dst, P->GetFloat(Src));
        else if (P->GetStr && P->SetStr)
            P->SetStr(&Dst, P->GetStr(Src));
    }
}

} // namespace

// ---- grid text file ----

// The grid text file and stream hold the shown columns, numbered as shown
// (with SaveHiddenCells every stored column, numbered as stored), and are
// read back into the same columns.
TRealCol TDedOzovedUrad::TextFileColumn(int FileCol) const
{
    return FSaveHiddenCells || NumHiddenColumns() == 0 ? StoredColOf(FileCol) : DisplayToRealCol(ShownColOf(FileCol));
}

void TDedOzovedUrad::SaveToFile(const String& FileName, bool Unicode)
{
    const int Extra = FSaveHiddenCells ? NumHiddenColumns() : 0;
    const int C0 = GetSaveStartCol(), C1 = GetSaveEndCol() + Extra;
    const int R0 = GetSaveStartRow(), R1 = GetSaveEndRow();
    String Text = IntToStr(GetSaveColCount() + Extra) + u"," + IntToStr(GetSaveRowCount()) + u"\r\n";
    // The widths of the columns as shown.
    for (int c = C0; c <= GetSaveEndCol(); ++c)
        Text += u"cw " + IntToStr(c) + u"," + IntToStr(GetColWidths(c)) + u"\r\n";
    ExportNotification(esExportStart, R0);
    TProgress Progress { *this };
    for (int r = R0; r <= R1; ++r) {
        // A row a filter suppressed stays out of the file.
        if (!IsSuppressedRow(ShownRowOf(r))) {
            ExportNotification(esExportNextRow, r);
            for (int c = C0; c <= C1; ++c) {
                const String s = SaveCell(TextFileColumn(c), ShownRowOf(r));
                if (!s.empty())
                    Text += IntToStr(c) + u"," + IntToStr(r) + u"," + EncodeCellText(s) + u"\r\n";
            }
        }
        Progress(r - R0, GetSaveRowCount() - 1);
    }
    ExportNotification(esExportDone, -1);
    TEncoding* Enc = Unicode ? TEncoding::UTF8() : TEncoding::ANSI();
    TBytes Bytes = Unicode ? Enc->GetPreamble() : TBytes();
    const TBytes Body = Enc->GetBytes(Text);
    Bytes.insert(Bytes.end(), Body.begin(), Body.end());
    // A file that cannot be made or written raises the platform's file
    // error, as the CSV and JSON saves do.
    WriteFileAtomically(FileName, Bytes);
}

void TDedOzovedUrad::LoadFromFile(const String& FileName)
{
    // A load replaces the records: an open edit ends first, into its
    // record as it stands.
    EndOpenEdit();
    TBytes Bytes;
    {
        TFileStream File(FileName, fmOpenRead | fmShareDenyNone);
        if (File.GetSize() > 0)
            File.ReadBuffer(Bytes, File.GetSize());
    }
    TEncoding* Enc = nullptr;
    const int Preamble = TEncoding::GetBufferEncoding(Bytes, Enc);
    const std::vector<String> Lines
        = SplitTextLines(Enc->GetString(Bytes, std::size_t(Preamble), Bytes.size() - std::size_t(Preamble)));
    if (Lines.empty())
        Corrupt(FileName);
    int Cols = 0, Rows = 0;
    ParseCountLine(Lines[0], Cols, Rows, FileName);
    const int StartCol = (FSaveFixedCells || FSaveFixedCols) ? 0 : GetFixedCols();
    const int StartRow = (FSaveFixedCells || FSaveFixedRows) ? 0 : GetFixedRows();
    if (StartCol + Cols == 0 || StartRow + Rows == 0)
        Corrupt(FileName);
    // With the hidden cells the file counts the hidden columns too.
    const int Hidden = FSaveHiddenCells ? std::min(NumHiddenColumns(), std::max(0, StartCol + Cols - 1)) : 0;
    // The footer's row, or a preview footer's spare row, stays below the
    // rows read. With the fixed lines the file holds the footer's row as its
    // last line (a save writes it so), and that line goes back there.
    const int Below = RowsBelowLoad();
    const int FooterLine = FooterLineAt(StartRow + Rows);
    const int DataEnd = FooterLine >= 0 ? FooterLine : StartRow + Rows;
    const TLoadLastRowFlags LastRow(*this, FooterLine >= 0);
    BeginUpdate();
    try {
        SetColCount(StartCol + Cols - Hidden);
        CutLoadedRows(ShownRowOf(DataEnd), DataRowEnd());
        SetRowCount(DataEnd + Below);
        TProgress Progress { *this };
        for (std::size_t i = 1; i < Lines.size(); ++i) {
            const String& L = Lines[i];
            int a, b;
            StringView Text;
            if (L.starts_with(u"cw")) {
                if (ParseWidthLine(L, a, b) && a >= 0 && a < GetColCount())
                    SetColWidths(a, b);
                continue;
            }
            if (!ParseCellLine(L, a, b, Text))
                continue;
            const int Target = b == FooterLine && b >= 0 ? GetRowCount() - 1 : b < GetRowCount() - Below ? b : -1;
            if (a >= 0 && a < GetColCount() + Hidden && Target >= 0)
                DoLoadCell(TextFileColumn(a), ShownRowOf(Target), DecodeCellText(Text));
            Progress(std::clamp(b, 0, GetRowCount()), GetRowCount() - 1);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    DoCellsChanged(TRect(0, 0, GetColCount(), GetRowCount()));
    CalcAllFooters();
}

// ---- grid text stream ----

void TDedOzovedUrad::WriteGridTextStream(TStream& Stream)
{
    const int Extra = FSaveHiddenCells ? NumHiddenColumns() : 0;
    const int C0 = GetSaveStartCol(), C1 = GetSaveEndCol() + Extra;
    const int R0 = GetSaveStartRow(), R1 = GetSaveEndRow();
    String Text = IntToStr(GetSaveColCount() + Extra) + u"," + IntToStr(GetSaveRowCount()) + u"\r\n";
    for (int c = 0; c < GetColCount(); ++c)
        Text += u"cw " + IntToStr(c) + u"," + IntToStr(GetColWidths(c)) + u"\r\n";
    for (int r = R0; r <= R1; ++r)
        for (int c = C0; c <= C1; ++c) {
            const String s = SaveCell(TextFileColumn(c), ShownRowOf(r));
            if (!s.empty())
                Text += IntToStr(c - C0) + u"," + IntToStr(r - R0) + u"," + EncodeCellText(s) + u"\r\n";
        }
    if (!Text.empty())
        Stream.WriteBuffer(Text.data(), Int64(Text.size() * 2));
}

void TDedOzovedUrad::ReadGridTextStream(TStream& Stream)
{
    // A load replaces the records: an open edit ends first, into its
    // record as it stands.
    EndOpenEdit();
    const Int64 Start = Stream.GetPosition();
    const Int64 Size = Stream.GetSize() - Start;
    if (Size < 2)
        return;
    String All(std::size_t(Size / 2), u'\0');
    Stream.ReadBuffer(All.data(), Int64(All.size() * 2));
    // Lines end with CR; the LF after it is skipped.
    std::size_t Pos = 0;
    auto NextLine = [&](StringView& Line) {
        if (Pos >= All.size())
            return false;
        std::size_t e = All.find(u'\r', Pos);
        if (e == String::npos)
            e = All.size();
        Line = StringView(All).substr(Pos, e - Pos);
        Pos = e + 1;
        if (Pos < All.size() && All[Pos] == u'\n')
            ++Pos;
        return true;
    };
    StringView Line;
    NextLine(Line);
    if (Line.empty()) {
        Stream.SetPosition(Start + Int64(Pos) * 2);
        return;
    }
    // The count line: numbers that are no integers are a conversion error
    // as everywhere; impossible counts are damage.
    const std::size_t Comma = Line.find(u',');
    const int Cols = StrToInt(String(Line.substr(0, Comma)));
    const int Rows = Comma == StringView::npos ? 0 : StrToInt(String(Line.substr(Comma + 1)));
    if (Cols < 0 || Rows < 0 || Cols > MaxStreamCols || Rows > MaxStreamRows || Int64(Cols) * Rows > MaxStreamCells)
        Corrupt();
    struct TCellLine {
        int Col, Row;
        StringView Text;
    };
    std::vector<std::pair<int, int>> Widths;
    std::vector<TCellLine> Cells;
    std::size_t StopAt = Pos;
    while (true) {
        const std::size_t LineStart = Pos;
        if (!NextLine(Line)) {
            StopAt = Pos;
            break;
        }
        int a, b;
        StringView Text;
        if (Line.starts_with(u"cw")) {
            if (ParseWidthLine(Line, a, b))
                Widths.emplace_back(a, b);
            continue;
        }
        if (!ParseCellLine(Line, a, b, Text)) {
            StopAt = LineStart;
            break;
        }
        Cells.push_back({ a, b, Text });
    }
    Stream.SetPosition(Start + Int64(StopAt) * 2);
    const int C0 = GetSaveStartCol(), R0 = GetSaveStartRow();
    const int Hidden = FSaveHiddenCells ? std::min(NumHiddenColumns(), std::max(0, Cols + C0 - 1)) : 0;
    // The footer's row, or a preview footer's spare row, stays below the
    // rows read. With the fixed lines the file holds the footer's row as its
    // last line (a save writes it so), and that line goes back there.
    const int Below = RowsBelowLoad();
    const int FooterLine = FooterLineAt(Rows + R0);
    const int DataEnd = FooterLine >= 0 ? FooterLine : Rows + R0;
    const TLoadLastRowFlags LastRow(*this, FooterLine >= 0);
    BeginUpdate();
    try {
        SetColCount(Cols + C0 - Hidden);
        CutLoadedRows(ShownRowOf(DataEnd), DataRowEnd());
        SetRowCount(DataEnd + Below);
        for (auto [i, w] : Widths)
            if (i >= 0 && i < GetColCount())
                SetColWidths(i, w);
        for (const TCellLine& L : Cells) {
            const int c = L.Col + C0;
            int r = L.Row + R0;
            if (r == FooterLine && L.Row >= 0)
                r = GetRowCount() - 1;
            else if (r >= GetRowCount() - Below)
                continue;
            if (L.Col >= 0 && L.Row >= 0 && c < GetColCount() + Hidden)
                DoLoadCell(TextFileColumn(c), ShownRowOf(r), DecodeCellText(L.Text));
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
    DoCellsChanged(TRect(0, 0, GetColCount(), GetRowCount()));
    CalcAllFooters();
}

void TGridDataViews::SaveToStream(TStream& Stream) { G.WriteGridTextStream(Stream); }
void TGridDataViews::LoadFromStream(TStream& Stream) { G.ReadGridTextStream(Stream); }
void TGridDataViews::SaveRectToBinStream(const TRect& Rect, TStream& Stream, bool SaveHidden)
{
    G.SaveRectToBinStream(Rect, Stream, SaveHidden);
}
void TGridDataViews::SaveCellsToBinStream(const std::vector<int>& Cols, const std::vector<int>& Rows, TStream& Stream)
{
    G.WriteBinStream(Cols, Rows, Stream, false);
}

// ---- binary cell stream ----

void TDedOzovedUrad::SaveRectToBinStream(const TRect& Rect, TStream& Stream, bool SaveHidden)
{
    SaveRectToBinStream(Rect, Stream, SaveHidden, {});
}

void TDedOzovedUrad::SaveRectToBinStream(
    const TRect& Rect, TStream& Stream, bool SaveHidden, const std::vector<int>& Contracted)
{
    // Only cells the grid has; an empty rectangle writes nothing.
    std::vector<int> Cols, Rows;
    const int Extra = SaveHidden ? NumHiddenColumns() : 0;
    for (int c = std::max(0, Rect.Left); c <= std::min(Rect.Right + Extra, GetColCount() - 1 + NumHiddenColumns()); ++c)
        Cols.push_back(c);
    for (int r = std::max(0, Rect.Top); r <= std::min(Rect.Bottom, GetRowCount() - 1); ++r)
        Rows.push_back(r);
    WriteBinStream(Cols, Rows, Stream, SaveHidden, Contracted);
}

// The columns and rows listed (ascending) are written side by side and one
// below the other, as the cells of one rectangle: a reader places them
// together.
void TDedOzovedUrad::WriteBinStream(const std::vector<int>& Cols, const std::vector<int>& Rows, TStream& Stream,
    bool SaveHidden, const std::vector<int>& Contracted)
{
    if (Cols.empty() || Rows.empty())
        return;
    const int Left = Cols.front(), Top = Rows.front(), Bottom = Rows.back();
    const int Count = int(Rows.size());
    TOut O(Stream);
    {
        TGridPropIO P;
        P.SetColCount(int(Cols.size()));
        P.SetRowCount(Count);
        std::vector<int> W, H;
        for (int c : Cols)
            W.push_back(GetColWidths(std::min(c, GetColCount() - 1)));
        for (int r : Rows)
            H.push_back(GetRowHeights(r));
        P.SetColWidths(JoinInts(W));
        P.SetRowHeights(JoinInts(H));
        // Whole when the rectangle covers the grid as a save takes it (the
        // save range: no preview footer's spare row, and without the fixed
        // lines not them), its columns in view counted: the hidden ones a
        // save with them adds are left out, so a whole grid saved with its
        // hidden columns is a whole grid, and part of one is none.
        const int ShownCount = int(Cols.size()) - (SaveHidden ? NumHiddenColumns() : 0);
        P.SetFullGrid(Count == GetSaveEndRow() - GetSaveStartRow() + 1
            && ShownCount == GetSaveEndCol() - GetSaveStartCol() + 1);
        P.SetID(CellStreamID());
        WriteRecord(O, &P);
    }
    const bool Several = Bottom > Top;
    if (Several)
        ExportNotification(esExportStart, Top);
    const int DPI = PixelsPerInch(*this);
    TProgress Progress { *this };
    TGridCellIO CellIO;
    // A merged area goes into the stream as the cells of the stream it
    // covers, counted in the stream's own columns and rows, when the
    // stream holds all of it; cut by the stream's edges, its cells go as
    // plain cells. Of a user's copy the stream holds the rows in sight: a
    // row without height it leaves out (a suppressing filter's, a
    // contracted node's) is no row of an area there, as a row out of view
    // is none, and an area whose rows in sight it holds is whole.
    // Written gives the place of the first of the lines From to To in the
    // stream and their count, or -1 when the stream does not hold them all,
    // one after the other.
    auto Written = [](const std::vector<int>& Lines, int From, int To, auto Passed) {
        const auto First = std::lower_bound(Lines.begin(), Lines.end(), From);
        std::size_t At = std::size_t(First - Lines.begin()), Count = 0;
        for (int l = From; l <= To; ++l) {
            if (Passed(l))
                continue;
            if (At + Count >= Lines.size() || Lines[At + Count] != l)
                return std::pair<int, int> { -1, 0 };
            ++Count;
        }
        return std::pair<int, int> { Count > 0 ? int(At) : -1, int(Count) };
    };
    const auto NoLine = [](int) { return false; };
    const auto OutOfSightRow = [this](int r) { return OutOfSight(r); };
    auto StreamMerge = [&](TRealCol RC, int r, int i, int k, TCellProperties& P) {
        P.SetMergeCollaps(false);
        P.SetIsBaseCell(true);
        P.SetCellSpanX(-1);
        P.SetCellSpanY(-1);
        // A one-column area collapsed onto a contracted node's row reads as
        // no area at its base, which is still the base of the rows below.
        if (!IsMergedCell(RC, ShownRowOf(r)) && !AreaCollapsed(RC, ShownRowOf(r)))
            return;
        TGridRect Area = FullCell(RC, ShownRowOf(r));
        // An area on a contracted node's row reads as that row alone, while
        // its covered cells in the rows below still show its text: the
        // stream holds it whole, each covered cell with its own text, as it
        // reads once the node opens.
        if (AreaCollapsed(RC, ShownRowOf(r)))
            Area.Bottom = std::max(Area.Bottom, WholeAreaLastRow(RC, ShownRowOf(r)).Value);
        int ColFrom, ColTo;
        if (SaveHidden) {
            ColFrom = StoredBaseOf(RC, RealRowIndex(ShownRowOf(r))).Col.Value;
            ColTo = Area.Right;
        } else {
            const TGridRect Shown = ShownFullCell(DisplColIndex(RC), ShownRowOf(r));
            ColFrom = Shown.Left;
            ColTo = Shown.Right;
        }
        const auto [i0, Wide] = Written(Cols, ColFrom, ColTo, NoLine);
        const auto [k0, High] = Written(Rows, Area.Top, Area.Bottom, OutOfSightRow);
        if (i0 < 0 || k0 < 0 || (Wide == 1 && High == 1))
            return;
        const bool Base = i == i0 && k == k0;
        P.SetIsBaseCell(Base);
        P.SetCellSpanX(Base ? Wide - 1 : i - i0);
        P.SetCellSpanY(Base ? High - 1 : k - k0);
    };
    // A covered cell whose area the stream holds keeps its own stored text
    // there (as the store keeps it); every other cell goes with the text it
    // shows (an area's base in the stream, and a covered cell cut off from
    // its area, with its area's).
    auto StreamText = [&](TRealCol RC, int r, int i, int k) {
        TCellProperties Merge;
        StreamMerge(RC, r, i, k, Merge);
        const TRealRow Row = RealRowIndex(ShownRowOf(r));
        if (!Merge.GetIsBaseCell()) {
            String Own = GetSaveMergedCells() ? GetGridCell(RC, ShownRowOf(r)) : String();
            // A plain box keeps its state in its object alone: with no text
            // of its own the cell goes with the state's text, as any cell
            // with such a box does, or the state is lost on the way.
            // (Its own box: the one its area's base shows is the base's.)
            if (Own.empty())
                Own = BoxStateText({ RC, Row }, RC, ShownRowOf(r));
            return Own;
        }
        const TStoredRowCell Base = StoredBaseOf(RC, Row);
        if (Base == TStoredRowCell { RC, Row })
            return SaveCell(RC, ShownRowOf(r));
        if (const int Shown = ViewRowOf(Base.Row); Shown >= 0)
            return SaveCell(Base.Col, ShownRowOf(Shown));
        // A base out of view (a row the program hid inside the area): its
        // text, or as SaveCell gives a plain box without text, its state's.
        String Text = GetGridCellsEx(Base.Col, Base.Row);
        if (Text.empty())
            Text = BoxStateText(Base, RC, ShownRowOf(r));
        return Text;
    };
    // The cell a cell shows: its own, but for a covered cell cut off from
    // its area, its area's base.
    auto AreaShown = [&](TRealCol RC, int r, int i, int k) {
        TCellProperties Merge;
        StreamMerge(RC, r, i, k, Merge);
        const TRealRow Row = RealRowIndex(ShownRowOf(r));
        return Merge.GetIsBaseCell() ? StoredBaseOf(RC, Row) : TStoredRowCell { RC, Row };
    };
    for (int k = 0; k < Count; ++k) {
        const int r = Rows[std::size_t(k)];
        if (Several)
            ExportNotification(esExportNextRow, r);
        for (int i = 0; i < int(Cols.size()); ++i) {
            const int c = Cols[std::size_t(i)];
            const int RC = SaveHidden ? c : DisplayToRealCol(ShownColOf(c)).Value;
            CellIO.SetCol(Left + i);
            CellIO.SetRow(Top + k);
            bool AsIs;
            CellIO.SetCell(CellTextToStream(StreamText(StoredColOf(RC), r, i, k), AsIs));
            CellIO.SetTextAsIs(AsIs);
            // Properties holding only what a new cell gets (a cell merged
            // once and split since, a footer's cell with its sum, or a cell
            // of a contracted node's row, whose collapse the stream does
            // not carry) are no looks of the cell's own: the cell it lands
            // on keeps its own, as under a cell without any.
            const TCellProperties* Own = PropertiesAt(StoredColOf(RC), ShownRowOf(r));
            const bool HasProp = Own && !HoldsOnlyDefaults(StoredColOf(RC), ShownRowOf(r), *Own, true);
            CellIO.SetHasProp(HasProp);
            WriteRecord(O, &CellIO);
            if (!HasProp)
                continue;
            TCellProperties* Src = GetCellProperties(StoredColOf(RC), ShownRowOf(r));
            TCellGraphic* Gr = SlotCellGraphic(StoredColOf(RC), ShownRowOf(r));
            // A covered cell cut off from its area goes with its area's
            // text, and so with the check box that text belongs to: the
            // area's, the one the cell shows. Its own box lies hidden under
            // the area; written with the area's text it would pair a state
            // with a box the user never saw.
            if (const TStoredRowCell From = AreaShown(StoredColOf(RC), r, i, k);
                From != TStoredRowCell { StoredColOf(RC), RealRowIndex(ShownRowOf(r)) }) {
                TCellGraphic* AreaGr = ObjectByRealRow(From.Col, From.Row);
                const bool AreaBox = IsCheckBoxGraphic(AreaGr);
                if (AreaBox || IsCheckBoxGraphic(Gr))
                    Gr = AreaBox ? AreaGr : nullptr;
            }
            TGridCellPropIO PropIO;
            PropIO.GetCellProperties()->Assign(Src);
            PropIO.GetCellProperties()->SetBrushColorTo(Src->GetBrushColorTo());
            PropIO.GetCellProperties()->SetGradientDirection(Src->GetGradientDirection());
            PropIO.GetCellProperties()->SetCellObject(nullptr);
            PropIO.GetCellProperties()->SetFontSize(FontHeightToPoints(Src->GetFontSize(), DPI));
            StreamMerge(StoredColOf(RC), r, i, k, *PropIO.GetCellProperties());
            bool HasGraphic = false;
            if (Gr) {
                const TCellType Kind = Gr->GetCellType();
                HasGraphic = Kind != ctEmpty && !(KindCarriedOnlyWhenGiven(Kind) && Gr->GetCellCreated());
                if (Kind == ctNone && Gr->GetCellComment().empty())
                    HasGraphic = false;
            }
            PropIO.SetHasGraphic(HasGraphic);
            WriteRecord(O, &PropIO);
            if (!HasGraphic)
                continue;
            TGridGraphicIO GrIO;
            TBaseCellGraphic* Rec = GrIO.GetCellGraphic();
            Rec->Assign(Gr);
            const TCellType Kind = Gr->GetCellType();
            // A node's Boolean is its contracted state: set only when the
            // stream holds the rows the node keeps out of view (a whole
            // grid's save opens it for the time), so that a load closes it
            // over them. A file without it reads every node open.
            if (Kind == ctNode)
                Rec->SetCellBoolean(
                    std::binary_search(Contracted.begin(), Contracted.end(), RealRowIndex(ShownRowOf(r)).Value));
            const bool HasComment = !Gr->GetCellComment().empty();
            std::unique_ptr<TGridSLIO> CommentIO;
            if (HasComment) {
                if (Kind == ctNone) {
                    Rec->SetCellType(ctComment);
                    Rec->SetCellText(Gr->GetCellComment());
                    Rec->SetCellIndex(int(Gr->GetCommentColor()));
                } else if (CommentInTextAndAngle(Kind)) {
                    Rec->SetCellText(Gr->GetCellComment());
                    Rec->SetCellAngle(int(Gr->GetCommentColor()));
                } else {
                    // The kind keeps its text and index for itself.
                    CommentIO = std::make_unique<TGridSLIO>();
                    CommentIO->GetStrings()->Add(Gr->GetCellComment());
                    CommentIO->GetStrings()->Add(IntToStr(int(Gr->GetCommentColor())));
                    GrIO.SetHasComment(true);
                }
            }
            WriteRecord(O, &GrIO);
            switch (Kind) {
            case ctBitmap:
            case ctBitButton: {
                TGridBMPIO B;
                if (TBitmap* Bmp = Gr->GetCellBitmap())
                    B.GetBitmap()->Assign(Bmp);
                WriteRecord(O, &B);
                break;
            }
            case ctInterface: {
                // The object draws itself into a bitmap of its own size
                // (the cell's where it reports none).
                TGridBMPIO B;
                if (IGridCellObject* I = Gr->GetCellInterface()) {
                    const TRect CR = CellRect(ShownColOf(c), ShownRowOf(r));
                    const int W = I->GetWidth() > 0 ? I->GetWidth() : CR.Width();
                    const int H = I->GetHeight() > 0 ? I->GetHeight() : CR.Height();
                    if (W > 0 && H > 0) {
                        B.GetBitmap()->SetSize(W, H);
                        I->Draw(B.GetBitmap()->GetCanvas(), TRect(0, 0, W, H), RC, r, false, this);
                    }
                }
                WriteRecord(O, &B);
                break;
            }
            case ctIcon: {
                TGridIconIO I;
                if (TIcon* Icon = Gr->GetCellIcon())
                    I.GetIcon()->Assign(Icon);
                WriteRecord(O, &I);
                break;
            }
            case ctRadio: {
                TGridSLIO S;
                if (TStrings* Items = Gr->GetCellRadioItems())
                    S.GetStrings()->Assign(Items);
                WriteRecord(O, &S);
                break;
            }
            case ctImages: {
                TGridSLIO S;
                if (TIntList* L = Gr->GetCellImages())
                    S.GetStrings()->Add(L->GetStrValue());
                WriteRecord(O, &S);
                break;
            }
            case ctPicture: {
                TGridPicIO P;
                if (TPicture* Pic = Gr->GetCellPicture())
                    P.GetPicture()->Assign(Pic);
                WriteRecord(O, &P);
                break;
            }
            case ctFilePicture: {
                TGridFilePicIO P;
                if (TFilePicture* FP = Gr->GetCellFilePicture())
                    P.GetPicture()->Assign(FP);
                WriteRecord(O, &P);
                break;
            }
            default: break;
            }
            if (CommentIO)
                WriteRecord(O, CommentIO.get());
        }
        if (O.Size() > (1 << 16))
            O.Flush();
        Progress(k, Count - 1);
    }
    O.Flush();
    if (Several)
        ExportNotification(esExportDone, -1);
}

void TDedOzovedUrad::SaveToBinStream(TStream& Stream)
{
    // A contracted node's rows are the grid's rows as much as those in view,
    // only folded away: the save opens the contracted nodes for the time,
    // writes their rows at their places and each node as contracted, and
    // closes them again. The footer's sums are written as the grid shows
    // them: rows coming into view for the save do not count into them.
    TGridDataViews* Views = GetNodeCount() > 0 ? TGridDataViews::Of(*this) : nullptr;
    TGridDataViews::TExportState Opened;
    // The nodes open and close again as one change: an open edit whose
    // cell stands where it stood goes on.
    TLinesChange Change(*this);
    struct TRestore {
        TDedOzovedUrad& Grid;
        TGridDataViews* Views;
        TGridDataViews::TExportState& State;
        bool Calculating;
        ~TRestore()
        {
            if (!Views)
                return;
            try {
                Views->CloseNodesAfterSave(State);
            } catch (...) {
                // The save's own outcome is what the caller hears about.
            }
            Grid.GetFloatingFooter()->SetEnableCalculation(Calculating);
            Grid.EndUpdate();
        }
    } Restore { *this, Views, Opened, FFloatingFooter->GetEnableCalculation() };
    if (Views) {
        BeginUpdate();
        FFloatingFooter->SetEnableCalculation(false);
        Views->OpenNodesForSave(Opened);
    }
    SaveRectToBinStream(TRect(GetSaveStartCol(), GetSaveStartRow(), GetSaveEndCol(), GetSaveEndRow()), Stream,
        FSaveHiddenCells, Opened.Contracted);
}

void TDedOzovedUrad::SaveToBinFile(const String& FileName)
{
    TMemoryStream M;
    SaveToBinStream(M);
    M.SaveToFile(FileName);
}

std::int64_t TDedOzovedUrad::CellStreamID()
{
    // The window handle when there is one; else the grid's own address,
    // which is as unique in the process.
    return HandleAllocated() ? std::int64_t(reinterpret_cast<std::intptr_t>(GetHandle()))
                             : std::int64_t(reinterpret_cast<std::intptr_t>(this));
}

namespace {

// One cell as the stream holds it: its place (relative to the stream's
// first cell), its text and the records that came with it.
struct TParsedCell {
    int Col { 0 };
    int Row { 0 };
    String Text;
    // The text is no number in invariant form.
    bool AsIs { false };
    std::unique_ptr<TGridCellPropIO> Prop;
    std::unique_ptr<TGridGraphicIO> Graphic;
    std::unique_ptr<TPersistent> Object;
    std::unique_ptr<TGridSLIO> Comment;
};

} // namespace

// A checked cell stream: its head, and its bytes, from which the cells are
// read one at a time as they are placed (a stream of many cells would
// otherwise hold each cell's records at once before the first is placed).
struct TParsedCellStream {
    TGridPropIO Head;
    std::vector<int> ColWidths;
    std::vector<int> RowHeights;
    // The first cell's place in the grid that wrote the stream; cells are
    // kept relative to it.
    int OriginX { 0 };
    int OriginY { 0 };
    // Dropped or pasted cells: a node stays with the row it is on, none
    // comes with the cells (a row's place in the outline, its node and
    // level, is no look of its cells). A load takes the stream's nodes.
    bool KeepNodes { false };
    // The nodes a load placed in the node column (shown rows, top down),
    // each with the state its record carries, and the end of the rows it
    // wrote (the footer's row not among them): the stream carries no spans,
    // which the rows' levels give back once every row is in.
    std::vector<std::pair<int, bool>> Nodes;
    int NodeRowsEnd { 0 };
    // Dropped rows arrive as they were: a cell without looks of its own
    // leaves none of the target's behind either. A paste or a load leaves
    // the target's looks under such a cell.
    bool WholeLooks { false };
    // Dropped or pasted cells go to the rows in the user's sight from the
    // point on, as a text paste's lines do: a row without height (a
    // suppressing filter's, a contracted node's) takes none of them, as a
    // hiding filter's row, which is no row in view, takes none. A load
    // places each row as the stream holds it.
    bool SeenRowsOnly { false };
    // The cells the head counts, and where their records begin.
    Int64 CellCount { 0 };
    const std::uint8_t* Data { nullptr };
    std::size_t Size { 0 };
    std::size_t CellsAt { 0 };
    // The bytes of a stream not in memory, read in first.
    std::vector<std::uint8_t> Bytes;
    // When the stream's bytes go before the cells are placed (a clipboard
    // block closes first), the check keeps what placing needs in Kept:
    // each cell as its place, its text and the bytes of the records that
    // came with it, never more than the stream's own bytes. They are kept
    // in blocks the heap serves, as a text paste keeps its lines: one
    // buffer the size of the stream would be fresh memory every time.
    bool Keep { false };
    std::vector<std::vector<std::uint8_t>> Kept;
};

namespace {

// The records that follow a cell record whose HasProp is set: its
// properties, and with them its graphic, its object and its comment.
void ReadCellExtras(TIn& In, TParsedCell& C)
{
    C.Prop = std::make_unique<TGridCellPropIO>();
    ReadRecord(In, C.Prop.get());
    if (!C.Prop->GetHasGraphic())
        return;
    C.Graphic = std::make_unique<TGridGraphicIO>();
    ReadRecord(In, C.Graphic.get());
    TBaseCellGraphic* Rec = C.Graphic->GetCellGraphic();
    if (auto Obj = ObjectRecordFor(Rec->GetCellType())) {
        ReadRecord(In, Obj.get());
        C.Object = std::move(Obj);
    }
    if (C.Graphic->GetHasComment()) {
        // A comment beside an object that keeps its text.
        C.Comment = std::make_unique<TGridSLIO>();
        ReadRecord(In, C.Comment.get());
        if (C.Comment->GetStrings()->GetCount() != 2)
            Corrupt();
        int Color;
        if (!ParseInt(C.Comment->GetStrings()->GetStrings(1), Color))
            Corrupt();
    }
}

// The size of a block of kept cells (a cell larger than that gets a block
// of its own).
constexpr std::size_t KeptBlockBytes = 1 << 16;

template<class T>
void Append(std::vector<std::uint8_t>& To, const T& v)
{
    const auto* b = reinterpret_cast<const std::uint8_t*>(&v);
    To.insert(To.end(), b, b + sizeof(T));
}

template<class T>
T Fetch(const std::uint8_t*& p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    p += sizeof(T);
    return v;
}

// Reads the cells one at a time, with every check on them: each record
// whole and of its class, every cell inside the rectangle the head gives,
// no more cells than it counts and, at the end, not fewer. The check
// before anything changes reads the stream's records; placing reads them
// again, or what the check kept of them.
class TCellRecords {
public:
    // Keep: the check's reader, keeping each cell in S.Kept.
    TCellRecords(TParsedCellStream& S, bool Keep)
        : FIn(S.Data + S.CellsAt, S.Size - S.CellsAt), FHead(S.Head), FCellCount(S.CellCount)
        , FKeep(Keep ? &S.Kept : nullptr), FFromKept(!Keep && S.Keep), FBlocks(S.Kept)
    {
    }
    int OriginX() const { return FOriginX; }
    int OriginY() const { return FOriginY; }

    // The next cell into C, its records made afresh; false after the last.
    bool Next(TParsedCell& C)
    {
        C.Prop.reset();
        C.Graphic.reset();
        C.Object.reset();
        C.Comment.reset();
        if (FFromKept)
            return NextKept(C);
        if (FIn.Left() < 2) {
            // The writer writes every cell of its rectangle: fewer is a
            // stream cut short at a record's end.
            if (FRead != FCellCount)
                Corrupt();
            // A whole grid is rebuilt with its first cell at its own place:
            // the grid that makes must be one a grid can be.
            if (FHead.GetFullGrid()
                && !SaneGridSize(Int64(FOriginX) + FHead.GetColCount(), Int64(FOriginY) + FHead.GetRowCount()))
                Corrupt();
            return false;
        }
        FCellIO.Reset();
        ReadRecord(FIn, &FCellIO);
        if (FCellIO.GetCol() < 0 || FCellIO.GetRow() < 0 || FRead >= FCellCount)
            Corrupt();
        if (FRead == 0) {
            FOriginX = FCellIO.GetCol();
            FOriginY = FCellIO.GetRow();
        }
        const Int64 dx = Int64(FCellIO.GetCol()) - FOriginX, dy = Int64(FCellIO.GetRow()) - FOriginY;
        if (dx < 0 || dy < 0 || dx >= FHead.GetColCount() || dy >= FHead.GetRowCount())
            Corrupt();
        ++FRead;
        C.Col = int(dx);
        C.Row = int(dy);
        C.Text = FCellIO.TakeCell();
        C.AsIs = FCellIO.GetTextAsIs();
        const std::uint8_t* Extras = FIn.Here();
        if (FCellIO.GetHasProp())
            ReadCellExtras(FIn, C);
        if (FKeep) {
            const std::uint32_t Len = std::uint32_t(C.Text.size());
            const std::uint32_t ExtraLen = std::uint32_t(FIn.Here() - Extras);
            const std::size_t Bytes = 17 + std::size_t(Len) * 2 + ExtraLen;
            if (FKeep->empty() || FKeep->back().capacity() - FKeep->back().size() < Bytes) {
                FKeep->emplace_back();
                FKeep->back().reserve(std::max(KeptBlockBytes, Bytes));
            }
            std::vector<std::uint8_t>& To = FKeep->back();
            Append(To, std::uint32_t(C.Col));
            Append(To, std::uint32_t(C.Row));
            Append(To, std::uint8_t(C.AsIs));
            Append(To, Len);
            const auto* t = reinterpret_cast<const std::uint8_t*>(C.Text.data());
            To.insert(To.end(), t, t + std::size_t(Len) * 2);
            Append(To, ExtraLen);
            To.insert(To.end(), Extras, Extras + ExtraLen);
        }
        return true;
    }

private:
    // A cell the check kept: its place, its text, and its records read
    // again from their own bytes.
    bool NextKept(TParsedCell& C)
    {
        while (FKept == FKeptEnd) {
            if (FBlock == FBlocks.size())
                return false;
            FKept = FBlocks[FBlock].data();
            FKeptEnd = FKept + FBlocks[FBlock].size();
            ++FBlock;
        }
        C.Col = int(Fetch<std::uint32_t>(FKept));
        C.Row = int(Fetch<std::uint32_t>(FKept));
        C.AsIs = Fetch<std::uint8_t>(FKept) != 0;
        const std::uint32_t Len = Fetch<std::uint32_t>(FKept);
        // Kept bytes need not be aligned for characters: copied as bytes.
        C.Text.resize(Len);
        std::memcpy(C.Text.data(), FKept, std::size_t(Len) * 2);
        FKept += std::size_t(Len) * 2;
        const std::uint32_t ExtraLen = Fetch<std::uint32_t>(FKept);
        if (ExtraLen > 0) {
            TIn X(FKept, ExtraLen);
            ReadCellExtras(X, C);
        }
        FKept += ExtraLen;
        return true;
    }

    TIn FIn;
    const TGridPropIO& FHead;
    const Int64 FCellCount;
    TGridCellIO FCellIO;
    Int64 FRead { 0 };
    int FOriginX { 0 };
    int FOriginY { 0 };
    std::vector<std::vector<std::uint8_t>>* FKeep;
    const bool FFromKept;
    const std::vector<std::vector<std::uint8_t>>& FBlocks;
    std::size_t FBlock { 0 };
    const std::uint8_t* FKept { nullptr };
    const std::uint8_t* FKeptEnd { nullptr };
};

// Reads the head and checks the whole stream, every cell read and let go
// again; raises before anything is applied. Keep: the stream's bytes may
// go before the cells are placed (a clipboard block closed before the grid
// changes), and the check keeps what placing needs.
void ParseBinStream(TStream& Stream, TParsedCellStream& Out, bool Keep = false)
{
    const Int64 Left = std::max<Int64>(0, Stream.GetSize() - Stream.GetPosition());
    // A stream in memory is read in place; another one is read in first.
    if (auto* Memory = dynamic_cast<TCustomMemoryStream*>(&Stream); Memory && Memory->GetMemory()) {
        Out.Data = static_cast<const std::uint8_t*>(Memory->GetMemory()) + Stream.GetPosition();
        Out.Keep = Keep;
        Stream.Seek(Left, TSeekOrigin::soCurrent);
    } else {
        Out.Bytes.resize(std::size_t(Left));
        if (!Out.Bytes.empty())
            Stream.ReadBuffer(Out.Bytes.data(), Int64(Out.Bytes.size()));
        Out.Data = Out.Bytes.data();
    }
    Out.Size = std::size_t(Left);
    TIn In(Out.Data, Out.Size);
    ReadRecord(In, &Out.Head);
    const int Cols = Out.Head.GetColCount(), Rows = Out.Head.GetRowCount();
    if (Cols < 1 || Rows < 1 || Cols > MaxStreamCols || Rows > MaxStreamRows)
        Corrupt();
    const Int64 CellCount = Int64(Cols) * Rows;
    if (CellCount > MaxStreamCells || CellCount > Int64(In.Left() / MinCellRecordBytes) + 1)
        Corrupt();
    Out.ColWidths = ParseIntList(Out.Head.GetColWidths(), std::size_t(Cols));
    Out.RowHeights = ParseIntList(Out.Head.GetRowHeights(), std::size_t(Rows));
    Out.CellCount = CellCount;
    Out.CellsAt = Out.Size - In.Left();
    TCellRecords Cells(Out, Out.Keep);
    TParsedCell C;
    while (Cells.Next(C)) {
    }
    Out.OriginX = Cells.OriginX();
    Out.OriginY = Cells.OriginY();
}

} // namespace

bool ReadCellStreamHead(TStream& Stream, int& RowCount, int& ColCount, String& RowHeights)
{
    TParsedCellStream S;
    try {
        ParseBinStream(Stream, S);
    } catch (const ERirEvozError&) {
        return false;
    }
    RowCount = S.Head.GetRowCount();
    ColCount = S.Head.GetColCount();
    RowHeights.clear();
    for (std::size_t i = 0; i < S.RowHeights.size(); ++i) {
        if (i > 0)
            RowHeights += u',';
        RowHeights += IntToStr(S.RowHeights[i]);
    }
    return true;
}

void TDedOzovedUrad::LoadAtPointFromBinStream(TPoint Point, TStream& Stream)
{
    TParsedCellStream S;
    ParseBinStream(Stream, S);
    // A whole grid replaces this one only from the first cell: at another
    // cell it lands as a block, as a paste lands, and the grid keeps its
    // size and the cells around it.
    if (Point.X != 0 || Point.Y != 0)
        S.Head.SetFullGrid(false);
    PlaceStreamCells(Point, S, false, !FSaveHiddenCells);
}

void TDedOzovedUrad::LoadAtPointFromBinStream(TDisplayCol ACol, TDisplayRow ARow, TStream& Stream)
{
    TParsedCellStream S;
    ParseBinStream(Stream, S);
    S.KeepNodes = true;
    S.WholeLooks = true;
    S.SeenRowsOnly = true;
    // Cells dropped land at the cell as a block, even every cell of a
    // grid: a drop never clears or resizes the grid it lands on.
    S.Head.SetFullGrid(false);
    // The cells a user drops: a read-only cell under them keeps its own.
    GridGuards::TValueGuard<bool> KeepLocked(FKeepLocked, true);
    PlaceStreamCells(TPoint(ACol.Value, ARow.Value), S, false, true);
}

int TDedOzovedUrad::PasteCellStream(
    int ACol, int ARow, TStream& Stream, int& Cols, int& Rows, const std::function<void()>& Read)
{
    TParsedCellStream S;
    // What Read lets go of (the clipboard's block) is not read again: the
    // cells are placed from what the check kept of them.
    ParseBinStream(Stream, S, bool(Read));
    if (Read)
        Read();
    Cols = S.Head.GetColCount();
    Rows = S.Head.GetRowCount();
    // Only the place matters here: a pasted full grid lands at the cell
    // like any rectangle.
    S.Head.SetFullGrid(false);
    // The grid the paste grows to is checked before anything changes. The
    // footer's row, or a preview footer's spare row, takes nothing pasted:
    // rows grown for the paste come above it. Rows without height take
    // nothing pasted either: the stream's rows go to the rows in the user's
    // sight from the point on.
    const int Below = GetRowsBelowData();
    ARow = SeenRowFrom(ARow);
    const Int64 LastRow = PastedLineRow(ARow, Int64(Rows) - 1);
    const bool ColGrow = FNavigation->GetAllowClipboardColGrow() && Int64(ACol) + Cols >= GetColCount();
    const bool RowGrow = FNavigation->GetAllowClipboardRowGrow() && LastRow >= GetRowCount() - Below;
    const bool Insert = FNavigation->GetClipboardPasteAction() == paInsert;
    const Int64 NewCols = ColGrow ? Int64(ACol) + Cols : GetColCount();
    const Int64 NewRows = (RowGrow ? LastRow + 1 + Below : GetRowCount()) + (Insert ? Rows : 0);
    if ((ColGrow || RowGrow || Insert) && !SaneGridSize(NewCols, NewRows))
        Corrupt();
    if (ColGrow)
        SetColCount(ACol + Cols);
    if (RowGrow)
        SetRowCount(int(LastRow) + 1 + Below);
    if (Insert)
        InsertRows(ShownRowOf(ARow), Rows);
    S.KeepNodes = true;
    S.SeenRowsOnly = true;
    PlaceStreamCells(TPoint(ACol, ARow), S, !FNavigation->GetAllowClipboardAlways(), true);
    const TPoint From = S.Head.GetID() == CellStreamID() ? FClipTopLeft : TPoint(-1, -1);
    // The rows the stream's rows went to, each run of them noticed.
    std::vector<int> Pasted;
    for (int Line = 0, r = ARow; Line < Rows && r < GetRowCount() - Below; ++Line, r = SeenRowFrom(r + 1))
        Pasted.push_back(r);
    if (Pasted.empty())
        NotifyCellsPasted(From, TRect(ACol, ARow, ACol + Cols - 1, ARow + Rows - 1), FClipLastOp);
    NotifyPastedRows(From, ACol, ACol + Cols - 1, Pasted, FClipLastOp);
    return Cols * Rows;
}

// ShownCols: the point and the stream's columns are shown ones, each cell
// going to the stored column shown there; otherwise they are stored.
void TDedOzovedUrad::PlaceStreamCells(TPoint Point, TParsedCellStream& S, bool KeepReadOnly, bool ShownCols)
{
    // A load or paste of cells ends an open edit first: it stores into its
    // cell as the cell stood, before the clear and the rows written below
    // (ended halfway, its entry took the cleared text for the old one).
    EndOpenEdit();
    const bool Full = S.Head.GetFullGrid();
    // A whole grid replaces this one, groups and all: ungrouped first,
    // under a footer too (whose rows the clear below keeps), so that the
    // headers and the grouped column's absence do not outlive the nodes
    // the clear takes away. The rows and counts read below are the
    // ungrouped grid's.
    if (Full) {
        UnGroupBeforeClearing();
        // The stream's columns are stored ones unless shown: the hidden
        // columns among them are no shown columns. A hidden column past the
        // stream's last goes with the cut (the count names shown columns,
        // and would otherwise cut the stream's last ones in its place). The
        // count comes before the rows are cleared and counted: a filter's
        // condition on a cut column goes, and the rows it kept out come back
        // into view, where the load must clear, fill or cut them as any row.
        const int StreamCols = S.OriginX + S.Head.GetColCount();
        if (!ShownCols && StreamCols < GetAllColCount())
            UnHideColumns(StoredColOf(std::max(StreamCols, 0)), StoredCols(*this).Last());
        SetColCount(std::max(1, StreamCols - (ShownCols ? 0 : NumHiddenColumns())));
    }
    const int NodeCol = FCellNode->GetNodeColumn();
    // The footer's row, or a preview footer's spare row, is no row of a
    // paste. A whole grid keeps it below the rows read; with the fixed
    // lines the file holds the footer's row as its last row (a save writes
    // it so), and that row goes back there.
    const int Below = Full ? RowsBelowLoad() : GetRowsBelowData();
    const int FooterLine = Full ? FooterLineAt(S.OriginY + S.Head.GetRowCount()) : -1;
    const int DataEnd = FooterLine >= 0 ? FooterLine : S.OriginY + S.Head.GetRowCount();
    const TLoadLastRowFlags LastRow(*this, FooterLine >= 0);
    BeginUpdate();
    try {
        if (Full) {
            // The whole grid: its size, and every cell at its own place
            // (fixed lines that were not saved stay where they are, and so
            // do the rows below the data).
            if (Below == 0) {
                Clear();
            } else {
                if (GetNodeCount() > 0) {
                    ExpandAll();
                    FDataViews->RemoveAllNodes();
                }
                StopFixedCellEdit();
                // The footer's row keeps its calculations and objects: the
                // file's last row writes its texts and looks.
                if (GetRowCount() > Below && GetColCount() > 0)
                    ClearRect(StoredCols(*this).First(), ShownRows(*this).First(), StoredCols(*this).Last(),
                        ShownRowOf(GetRowCount() - Below - 1));
                FSearchInc.clear();
            }
            CutLoadedRows(ShownRowOf(DataEnd), DataRowEnd());
            SetRowCount(DataEnd + Below);
            for (std::size_t i = 0; i < S.ColWidths.size(); ++i)
                if (const int c = S.OriginX + int(i); c < GetColCount())
                    SetColWidths(c, S.ColWidths[i]);
            // A row a filter suppresses stays without height while the
            // filter keeps it out: the file's height is the one it comes
            // back at.
            for (std::size_t i = 0; i < S.RowHeights.size(); ++i)
                if (const int r = S.OriginY + int(i); r < GetRowCount() - Below) {
                    const TRealRow Real = RealRowIndex(ShownRowOf(r));
                    if (GetRowHeights(r) == 0 && FSuppressRowSizes.Holds(Real) && FSuppressRowSizes.Get(Real) > 0)
                        FSuppressRowSizes.Set(Real, S.RowHeights[i]);
                    else
                        SetRowHeights(r, S.RowHeights[i]);
                }
        }
        const Int64 X0 = Int64(Point.X) + (Full ? S.OriginX : 0);
        const Int64 Y0 = Int64(Point.Y) + (Full ? S.OriginY : 0);
        S.NodeRowsEnd = int(std::clamp<Int64>(
            Y0 + (FooterLine >= 0 ? FooterLine - S.OriginY : S.Head.GetRowCount()), 0, GetRowCount() - Below));
        const int DPI = PixelsPerInch(*this);
        const int ColLimit = ShownCols ? GetColCount() : GetAllColCount();
        TProgress Progress { *this };
        int LastRow = -1;
        // Each cell comes whole, merged area and all: an area of the grid a
        // placed cell belongs to comes apart first, and the areas the
        // stream holds are merged again over the cells they came with.
        struct TStreamArea {
            Int64 Col, Row;
            int SpanX;
            Int64 EndRow;
        };
        std::vector<TStreamArea> Areas;
        // The rows a paste's or drop's lines go to.
        std::vector<int> LineRows;
        const int RowsEnd = GetRowCount() - Below;
        const bool Seen = S.SeenRowsOnly && !Full && Y0 >= 0 && Y0 < RowsEnd;
        if (Seen)
            for (int r = SeenRowFrom(int(Y0)); r < RowsEnd && Int64(LineRows.size()) < S.Head.GetRowCount();
                 r = SeenRowFrom(r + 1))
                LineRows.push_back(r);
        // Past the rows in view a line lands below the data, where nothing
        // is placed.
        auto RowOfLine = [&](Int64 Line) {
            if (!Seen)
                return Y0 + Line;
            return Line < Int64(LineRows.size()) ? Int64(LineRows[std::size_t(Line)])
                                                 : RowsEnd + (Line - Int64(LineRows.size()));
        };
        TCellRecords Cells(S, false);
        TParsedCell C;
        // The file's last row, the footer's, goes to the footer's row below
        // the rows read.
        const Int64 FooterAt = FooterLine >= 0 ? Y0 + (FooterLine - S.OriginY) : -1;
        // A record of a row's place in the outline (a node, a level) in no
        // merged area the stream holds, with no other object, whose looks
        // are what a new cell at its place gets.
        auto RecordHoldsOnlyOutline = [&](const TParsedCell& C, TRealCol Col, TDisplayRow Row) {
            const TCellProperties* Src = C.Prop->GetCellProperties();
            if (!Src->GetIsBaseCell() || Src->GetCellSpanX() > 0 || Src->GetCellSpanY() > 0)
                return false;
            const bool Node = C.Graphic && C.Graphic->GetCellGraphic()->GetCellType() == ctNode;
            if (C.Graphic && !Node)
                return false;
            const auto& Present = C.Prop->Present;
            if (!Node && std::none_of(Present.begin(), Present.end(), [](PPropInfo P) { return P->Name == u"NodeLevel"; }))
                return false;
            TCellProperties Looks;
            TakeRecordLooks(Looks, *C.Prop, true, DPI);
            return HoldsOnlyDefaults(Col, Row, Looks, true);
        };
        while (Cells.Next(C)) {
            const Int64 tc = X0 + C.Col, tr = RowOfLine(C.Row);
            const bool InFooter = tr == FooterAt;
            if (tc < 0 || tr < 0 || tc >= ColLimit || (!InFooter && tr >= GetRowCount() - Below))
                continue;
            const TRealCol Col = ShownCols ? DisplayToRealCol(ShownColOf(int(tc))) : StoredColOf(int(tc));
            const int c = Col.Value, r = InFooter ? GetRowCount() - 1 : int(tr);
            // A cell of a merged area is judged by the area's base while the
            // area stands, but the cell is written once the area has come
            // apart, as its own: a flag of its own keeps it as well.
            const bool InArea = InMergedArea(Col, ShownRowOf(r));
            if ((KeepReadOnly && !IsEditable(StoredColOf(c), ShownRowOf(r)))
                || (FKeepLocked && LockedForUser(Col, ShownRowOf(r)))
                || ((KeepReadOnly || FKeepLocked) && InArea && OwnCellLocked(Col, ShownRowOf(r))))
                continue;
            // An area collapsed onto a contracted node's row reads as that
            // row alone, but holds the rows out of view: it comes apart all
            // the same, or they would show the cell placed when the node
            // opens.
            if (InArea)
                SplitCells(Col, ShownRowOf(r));
            if (const TCellProperties* P = C.Prop ? C.Prop->GetCellProperties() : nullptr; !InFooter && P
                && P->GetIsBaseCell() && (P->GetCellSpanX() > 0 || P->GetCellSpanY() > 0))
                Areas.push_back({ tc, tr, std::max(0, P->GetCellSpanX()), RowOfLine(C.Row + std::max(0, P->GetCellSpanY())) });
            DoLoadCell(Col, ShownRowOf(r), C.AsIs ? std::move(C.Text) : InvariantToLocalNumberText(std::move(C.Text)));
            if (r != LastRow) {
                LastRow = r;
                Progress(r, GetRowCount());
            }
            // The footer's row is not cleared before the load (it keeps its
            // calculations and boxes), so a footer cell the file gives no
            // looks goes back to a plain cell's: the line the file holds
            // brings the looks as it brings them to the cleared data rows.
            if (!C.Prop) {
                if (TCellProperties* Own = S.WholeLooks || InFooter ? PropertiesAt(Col, ShownRowOf(r)) : nullptr)
                    ResetLooks(*Own, *NewCellLooks(Col, ShownRowOf(r)));
                continue;
            }
            // A row's place in the outline, its node and level, is no look
            // of its cells: a cell whose record holds nothing else is placed
            // as a cell without looks of its own (a load still takes the
            // level it brings; a paste or drop leaves the target's).
            if (RecordHoldsOnlyOutline(C, Col, ShownRowOf(r))) {
                if (TCellProperties* Own = S.WholeLooks || InFooter ? PropertiesAt(Col, ShownRowOf(r)) : nullptr)
                    ResetLooks(*Own, *NewCellLooks(Col, ShownRowOf(r)));
                const auto& Present = C.Prop->Present;
                if (!S.KeepNodes && std::any_of(Present.begin(), Present.end(), [](PPropInfo P) {
                        return P->Name == u"NodeLevel";
                    }))
                    GetCellProperties(Col, ShownRowOf(r))->SetNodeLevel(C.Prop->GetCellProperties()->GetNodeLevel());
            } else {
                TakeRecordLooks(*GetCellProperties(Col, ShownRowOf(r)), *C.Prop, S.KeepNodes, DPI);
            }
            if (!C.Graphic)
                continue;
            TBaseCellGraphic* Rec = C.Graphic->GetCellGraphic();
            const TCellType Kind = Rec->GetCellType();
            if (S.KeepNodes && (Kind == ctNode || (c == NodeCol && IsNode(ShownRowOf(r)))))
                continue;
            TCellGraphic* Gr = nullptr;
            // The cell gets its own copy of each object. A node's cell
            // takes none of the kinds the grid makes and hands back (the
            // member places none on it): it keeps its node.
            switch (Kind) {
            case ctBitmap: {
                TBitmap* Bmp = CreateBitmap(Col, ShownRowOf(r), Rec->GetCellTransparent(), Rec->GetCellHAlign(),
                    Rec->GetCellVAlign());
                if (!Bmp)
                    break;
                Bmp->Assign(static_cast<TGridBMPIO*>(C.Object.get())->GetBitmap());
                Gr = SlotCellGraphic(StoredColOf(c), ShownRowOf(r));
                break;
            }
            case ctBitButton: {
                TBitmap* Glyph = CreateBitButton(Col, ShownRowOf(r), 0, 0, String(), Rec->GetCellHAlign(),
                    Rec->GetCellVAlign());
                if (!Glyph)
                    break;
                Glyph->Assign(static_cast<TGridBMPIO*>(C.Object.get())->GetBitmap());
                Gr = SlotCellGraphic(StoredColOf(c), ShownRowOf(r));
                break;
            }
            case ctInterface: {
                // What the other grid's object drew comes as a picture.
                TBitmap* Bmp = CreateBitmap(Col, ShownRowOf(r), Rec->GetCellTransparent(), Rec->GetCellHAlign(),
                    Rec->GetCellVAlign());
                if (!Bmp)
                    break;
                Bmp->Assign(static_cast<TGridBMPIO*>(C.Object.get())->GetBitmap());
                Gr = SlotCellGraphic(StoredColOf(c), ShownRowOf(r));
                Rec->SetCellType(ctBitmap);
                break;
            }
            case ctIcon: {
                TIcon* Icon = CreateIcon(Col, ShownRowOf(r), Rec->GetCellHAlign(), Rec->GetCellVAlign());
                if (!Icon)
                    break;
                Icon->Assign(static_cast<TGridIconIO*>(C.Object.get())->GetIcon());
                Gr = SlotCellGraphic(StoredColOf(c), ShownRowOf(r));
                break;
            }
            case ctRadio: {
                TStrings* Items = CreateRadio(Col, ShownRowOf(r), Rec->GetCellBoolean() ? 1 : 0, Rec->GetCellIndex());
                if (!Items)
                    break;
                Items->Assign(static_cast<TGridSLIO*>(C.Object.get())->GetStrings());
                Gr = SlotCellGraphic(StoredColOf(c), ShownRowOf(r));
                break;
            }
            case ctImages: {
                Gr = CreateCellGraphic(StoredColOf(c), ShownRowOf(r));
                Gr->SetMultiImage(c, r, Rec->GetCellBoolean() ? 1 : 0, Rec->GetCellHAlign(), Rec->GetCellVAlign(),
                    [this](TObject*, int ic, int ir) {
                        if (!IsDestroying())
                            RepaintCell(DisplColIndex(StoredColOf(ic)), ShownRowOf(ir));
                    });
                TStringList* SL = static_cast<TGridSLIO*>(C.Object.get())->GetStrings();
                if (SL->GetCount() > 0) {
                    try {
                        Gr->GetCellImages()->SetStrValue(SL->GetStrings(0));
                    } catch (const Exception&) {
                    }
                }
                break;
            }
            case ctPicture: {
                TPicture* Pic = CreatePicture(Col, ShownRowOf(r), Rec->GetCellTransparent(), TStretchMode(0), 0,
                    Rec->GetCellHAlign(), Rec->GetCellVAlign());
                if (!Pic)
                    break;
                Pic->Assign(static_cast<TGridPicIO*>(C.Object.get())->GetPicture());
                Gr = SlotCellGraphic(StoredColOf(c), ShownRowOf(r));
                break;
            }
            case ctFilePicture: {
                TFilePicture* FP = CreateFilePicture(Col, ShownRowOf(r), Rec->GetCellTransparent(), TStretchMode(0), 0,
                    Rec->GetCellHAlign(), Rec->GetCellVAlign());
                if (!FP)
                    break;
                FP->Assign(static_cast<TGridFilePicIO*>(C.Object.get())->GetPicture());
                Gr = SlotCellGraphic(StoredColOf(c), ShownRowOf(r));
                break;
            }
            default: Gr = CreateCellGraphic(StoredColOf(c), ShownRowOf(r)); break;
            }
            if (!Gr)
                continue;
            Gr->Assign(Rec);
            // A node's record carries its contracted state in its Boolean;
            // the node comes open, as a program's new node, and the load
            // gives it its span and closes it again once every row is in.
            if (Kind == ctNode) {
                Gr->SetCellBoolean(false);
                Gr->SetNode({ RealRowIndex(ShownRowOf(r)).Value, false, 0, 0 });
                Gr->SetCellVar(Variant(std::int32_t(-1)));
                if (c == NodeCol && !InFooter)
                    S.Nodes.push_back({ r, Rec->GetCellBoolean() });
            }
            if (Kind == ctComment) {
                Gr->SetCellType(ctNone);
                Gr->SetCellComment(Rec->GetCellText());
                Gr->SetCommentColor(TColor(Rec->GetCellIndex()));
                Gr->SetCellText(String());
            } else if (CommentInTextAndAngle(Kind)) {
                Gr->SetCellComment(Rec->GetCellText());
                Gr->SetCommentColor(TColor(Rec->GetCellAngle()));
            } else if (C.Comment) {
                int Color = 0;
                ParseInt(C.Comment->GetStrings()->GetStrings(1), Color);
                Gr->SetCellComment(C.Comment->GetStrings()->GetStrings(0));
                Gr->SetCommentColor(TColor(Color));
            }
            // The stream carries no scroll range: a scroll bar that follows
            // its text measures the text it came with.
            if (Kind == ctScrollbar && Gr->GetCellBoolean())
                CellTextChanged(StoredColOf(c), ShownRowOf(r));
        }
        for (const TStreamArea& A : Areas) {
            const Int64 EndCol = A.Col + A.SpanX, EndRow = A.EndRow;
            // The rows below the data took none of the cells: no area
            // reaches them either.
            if (EndCol >= ColLimit || EndRow >= GetRowCount() - Below)
                continue;
            const TRealCol From = ShownCols ? DisplayToRealCol(ShownColOf(int(A.Col))) : StoredColOf(int(A.Col));
            const TRealCol To = ShownCols ? DisplayToRealCol(ShownColOf(int(EndCol))) : StoredColOf(int(EndCol));
            MergeCells(From, ShownRowOf(int(A.Row)), To - From + 1, int(EndRow - A.Row) + 1);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TDedOzovedUrad::LoadFromBinStream(TStream& Stream)
{
    TParsedCellStream S;
    ParseBinStream(Stream, S);
    PlaceStreamCells(TPoint(0, 0), S, false, !FSaveHiddenCells);
    // Nodes that came with the cells.
    if (auto* V = TGridDataViews::Of(*this))
        V->NodesLoaded(S.Nodes, S.NodeRowsEnd);
}

// A node's span is not in the stream, but every row's level is: the rows
// of a node are those below it down to the first that stands at a lower
// level or heads another node of its level (a level counts the spans over
// the row, so a row past the node's last stands at most at the levels of
// the nodes around it). Rebuilt from the rows that came, the span holds no
// row the save left out. The nodes that were contracted close again over
// their rows, the innermost first, as each would have been closed.
void TGridDataViews::NodesLoaded(const std::vector<std::pair<int, bool>>& Nodes, int End)
{
    std::vector<int> Closed;
    for (const auto& [r, Contracted] : Nodes) {
        TCellNodeData* Node = NodeOf(r);
        if (!Node)
            continue;
        const int Level = LevelOf(r);
        int e = r + 1;
        while (Level > 0 && e < End && (LevelOf(e) > Level || (LevelOf(e) == Level && !IsNode(e))))
            ++e;
        Node->Span = Real(e - 1) - Real(r) + 1;
        if (Contracted)
            Closed.push_back(Real(r));
    }
    CountNodes();
    for (auto It = Closed.rbegin(); It != Closed.rend(); ++It)
        ContractNode(*It);
}

void TGridDataViews::CountNodes()
{
    const int NodeCol = G.GetCellNode()->GetNodeColumn();
    int Count = 0;
    for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
        if (const TCellGraphic* Gr = G.SlotCellGraphic(StoredColOf(NodeCol), ShownRowOf(r));
            Gr && Gr->GetCellType() == ctNode)
            ++Count;
    FNumNodes = Count;
    if (Count > 0)
        G.RepaintCol(ShownColOf(0));
}

void TDedOzovedUrad::LoadFromBinFile(const String& FileName)
{
    TMemoryStream M;
    M.LoadFromFile(FileName);
    M.SetPosition(0);
    LoadFromBinStream(M);
    CalcAllFooters();
}

/*
 * Reads JSON settings text back into existing or newly made objects through a TLumJSONReader that
 * each TLumReader owns. Read hands an object to ReadInto, which picks a reader by the declared
 * class: lists, dictionaries, collections, pictures and string lists each have one, and anything
 * else goes to ReadObjectForm. ReadObjectForm matches member names to published properties and
 * sets them through ReadProperty. Objects that the text itself describes come from ReadNewObject,
 * which reads the class-name member first and then creates the object through the IO reference or
 * the class registry. Reference properties are only queued while reading and are bound by a later
 * call to SolveReferences.
 */
#include "foundation/LumPersistence.h"

#include <limits>

#include "foundation/LumPersistenceGraphics.h"
#include "foundation/VuzErazs.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Collections.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

namespace {

// The name the writer uses for the class-name member by default; settings
// text read with the member name emptied may still carry it.
const String DefaultTypeMemberName = u"$type";

// Raised wherever TypeMemberName is set but the object's first member is not that name, so the
// descriptor is refused.
[[noreturn]] void RaiseTypeMemberMissing()
{
    throw ELumReaderException(u"\"" + TypeMemberName + u"\" property not found in Object descriptor.");
}

// "#RRGGBB" in either letter case as a colour with red in the lowest byte.
bool ParseHexColor(StringView text, std::int64_t& color)
{
    // Anything other than exactly seven characters led by '#' is refused, and color is left
    // untouched.
    if (text.size() != 7 || text[0] != u'#')
        return false;
    int bytes[3] {};
    for (int i = 0; i < 3; ++i) {
        // A negative HexDigitValue marks a character that is not a hex digit, and color then keeps
        // its old value.
        const int hi = HexDigitValue(text[std::size_t(1 + 2 * i)]), lo = HexDigitValue(text[std::size_t(2 + 2 * i)]);
        if (hi < 0 || lo < 0)
            return false;
        bytes[i] = hi * 16 + lo;
    }
    // The first pair becomes the lowest byte: "#FF8000" gives 255 + 128 * 256 + 0 * 65536 = 33023.
    color = bytes[0] + bytes[1] * 256 + bytes[2] * 65536;
    return true;
}

// Whether an integer fits the declared width of an integer property's type.
bool FitsIntegerType(const TTypeInfo* type, std::int64_t v)
{
    struct Range {
        StringView Name;
        std::int64_t Min, Max;
    };
    static constexpr Range ranges[] = {
        { u"Integer", std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max() },
        { u"Cardinal", 0, std::numeric_limits<std::uint32_t>::max() },
        { u"SmallInt", std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max() },
        { u"Word", 0, std::numeric_limits<std::uint16_t>::max() },
        { u"ShortInt", std::numeric_limits<std::int8_t>::min(), std::numeric_limits<std::int8_t>::max() },
        { u"Byte", 0, std::numeric_limits<std::uint8_t>::max() },
    };
    // The lookup uses the base type's name, so a subrange of Byte is checked against 0..255 rather
    // than against its own bounds.
    const String& base = type->GetBaseType()->Name;
    for (const Range& r : ranges)
        if (base == r.Name)
            return v >= r.Min && v <= r.Max;
    // A base type that matches no row, Int64 among them, counts as fitting.
    return true;
}

// Whether a bit pattern holds only elements of the set's element type.
bool FitsSetType(const TTypeInfo* type, std::int64_t bits)
{
    const TTypeInfo* element = type->CompType;
    // With no element type, or with elements outside bits 0 to 63, only a negative pattern is
    // refused.
    if (!element || element->MinValue < 0 || element->MaxValue > 63)
        return bits >= 0;
    std::uint64_t mask = 0;
    // Each element value sets its own bit. Elements 0..2 give mask 7, so a bits value of 5 fits
    // and 9 (bit 3 set) does not.
    for (std::int64_t e = element->MinValue; e <= element->MaxValue; ++e)
        mask |= std::uint64_t(1) << e;
    return (std::uint64_t(bits) & ~mask) == 0;
}

// Only classes whose construction needs no arguments of ours: components
// (no owner), collection items (no collection) and other persistents.
TObject* CreateInstance(TClass AClass)
{
    // A class outside TPersistent, or one without a Factory, is refused with an exception before
    // anything is made.
    if (!AClass->InheritsFrom(TPersistent::StaticClassInfo()) || !AClass->Factory)
        throw ELumReaderException(u"Type \"" + AClass->Name + u"\" not supported");
    return AClass->Create(nullptr);
}

} // namespace

// ---- object creation ----

TObject* TLumPersistence::CreateObject(const String& AClassName, TClass BaseClass)
{
    // Looks the name up in the class registry. An unknown name throws, and so does a class outside
    // BaseClass; a null BaseClass accepts any registered class.
    TClass cls = GetClass(AClassName);
    if (!cls)
        throw ELumReaderException(u"Type \"" + AClassName + u"\" not found");
    if (BaseClass && !cls->InheritsFrom(BaseClass))
        throw ELumReaderException(u"Type \"" + AClassName + u"\" does not inherit from " + BaseClass->Name);
    return CreateInstance(cls);
}

// ---- reader ----

TLumReader::TLumReader(TStream& AStream) : FReader(std::make_unique<TLumJSONReader>(AStream)) { }

TLumReader::~TLumReader() = default;

// Each of these setters also writes the matching global, so the reader configured most recently
// decides what the globals hold.
void TLumReader::SetIOReference(TObject* Value)
{
    FIOReference = Value;
    GlobalIOReference = Value;
}

void TLumReader::SetRootObject(TObject* Value)
{
    FRootObject = Value;
    GlobalRootObject = Value;
}

// CanReadProperty consults only the global copy, not FExcludeProperties.
void TLumReader::SetExcludeProperties(const TLumExcludePropertyListArray& Value)
{
    FExcludeProperties = Value;
    GlobalExcludeProperties = Value;
}

// A null object still consumes the next value as null, which keeps the stream position in step.
void TLumReader::Read(TObject* AObject)
{
    if (!AObject) {
        FReader->ReadNull();
        return;
    }
    ReadInto(AObject, AObject->ClassType());
}

TObject* TLumReader::Read(TClass AClass)
{
    return ReadNewObject(AClass).release();
}

// Scans one JSON object for members named AName and reads each one's array elements as objects of
// the class their type member names. Other members and null values are skipped. Several matching
// members all add to the same result.
TVuzUdoectArray TLumReader::ReadArray(const String& AName)
{
    TVuzUdoectArray result;
    try {
        FReader->ReadBeginObject();
        while (FReader->HasNext()) {
            const String name = FReader->ReadName();
            if (name != AName || FReader->IsNull()) {
                FReader->SkipValue();
                continue;
            }
            FReader->ReadBeginArray();
            while (FReader->HasNext()) {
                if (FReader->IsNull()) {
                    FReader->ReadNull();
                    continue;
                }
                if (auto item = ReadNewObject(TObject::StaticClassInfo()))
                    result.push_back(item.release());
            }
            FReader->ReadEndArray();
        }
    } catch (...) {
        for (TObject* o : result)
            delete o;
        throw;
    }
    return result;
}

// Does nothing while the IO reference lacks IVuzUdoectReferenceIO, which leaves the queue for a
// later call. Each queued property is set to whatever FindReference returns for its id, null
// included.
void TLumReader::SolveReferences()
{
    auto* io = Supports<IVuzUdoectReferenceIO>(FIOReference);
    if (!io)
        return;
    for (const auto& ref : FReferences)
        SetObjectProp(ref->Instance, ref->Prop, io->FindReference(ref->Id));
    // Emptying the queue stops a second call from setting the same properties again.
    FReferences.clear();
}

// Routes a value by the class it is read as: the declared class of a
// property, or the object's own class at the top.
void TLumReader::ReadInto(TObject* AObject, TClass ADeclared)
{
    // The tests run in this order and the first match wins. ReadClassProperty uses the same set of
    // tests to decide whether a value is read into the existing instance.
    TClass elementClass = nullptr;
    if (TLumElementKind kind = TLumPersistence::GenericListElementKind(ADeclared, &elementClass); kind != TLumElementKind::None)
        ReadGenericList(AObject, kind, elementClass);
    else if (TLumPersistence::IsGenericDictionary(ADeclared))
        ReadGenericDictionary(AObject);
    else if (TLumPersistence::IsList(ADeclared))
        ReadObjectList(AObject);
    else if (TLumPersistence::IsCollection(ADeclared))
        ReadCollection(AObject);
    else if (TLumPersistence::IsBitmap(ADeclared))
        ReadPicture(AObject);
    else if (TLumPersistence::IsStrings(ADeclared))
        ReadStrings(AObject);
    else
        ReadObjectForm(AObject);
}

// An item class that the container reports for itself overrides AFallback. With neither, items are
// read as TObject and their type member decides the class.
TClass TLumReader::ItemClassOf(TObject* AContainer, TClass AFallback)
{
    if (auto* itemClass = Supports<ILumPersistenceItemClass>(AContainer))
        if (TClass cls = itemClass->GetItemClass())
            return cls;
    return AFallback ? AFallback : TObject::StaticClassInfo();
}

bool TLumReader::IsReference(TClass ADeclared)
{
    auto* io = Supports<IVuzUdoectReferenceIO>(FIOReference);
    return io && io->IsReferenceClass(ADeclared);
}

void TLumReader::AnnounceItem(TObject* AItem, TObject* AList)
{
    if (auto* io = Supports<IVuzUdoectReferenceIO>(FIOReference))
        io->ItemAdded(AItem, AList);
}

// Reads a JSON array into an existing list and replaces its contents. If the object is not a
// TGenericList, or the element kind is Other, the whole value is skipped and the list is left as
// it was.
void TLumReader::ReadGenericList(TObject* AList, TLumElementKind AKind, TClass AElementClass)
{
    auto* list = dynamic_cast<TGenericList*>(AList);
    if (!list || AKind == TLumElementKind::Other) {
        FReader->SkipValue();
        return;
    }
    const TClass itemClass = AKind == TLumElementKind::Object ? ItemClassOf(AList, AElementClass) : nullptr;
    FReader->ReadBeginArray();
    // The list is cleared only after the array opens, so if ReadBeginArray throws, the old items
    // stay in place.
    list->Clear();
    while (FReader->HasNext()) {
        // Null elements are dropped: [1, null, 2] gives a list of two.
        if (FReader->IsNull()) {
            FReader->ReadNull();
            continue;
        }
        switch (AKind) {
        case TLumElementKind::String: list->AddString(FReader->ReadString()); break;
        case TLumElementKind::Integer: list->AddInt64(FReader->ReadInt64()); break;
        case TLumElementKind::Float: list->AddDouble(FReader->ReadDouble()); break;
        default:
            // The item is announced before it is added and released only after AddObject returns,
            // so an exception from either call still frees it.
            if (auto item = ReadNewObject(itemClass)) {
                AnnounceItem(item.get(), AList);
                list->AddObject(item.get());
                item.release();
            }
            break;
        }
    }
    FReader->ReadEndArray();
}

void TLumReader::ReadObjectList(TObject* AList)
{
    ReadGenericList(AList, TLumElementKind::Object, nullptr);
}

// The text is an array of one-member objects mapping a key to a value. [{"a": {...}}, null, {"b":
// null}] adds only key "a", because null elements and null values are both skipped.
void TLumReader::ReadGenericDictionary(TObject* ADictionary)
{
    auto* dict = dynamic_cast<TGenericDictionary*>(ADictionary);
    if (!dict) {
        FReader->SkipValue();
        return;
    }
    const TClass itemClass = ItemClassOf(ADictionary, TLumPersistence::GenericDictionaryValueClass(ADictionary->ClassType()));
    FReader->ReadBeginArray();
    dict->Clear();
    while (FReader->HasNext()) {
        if (FReader->IsNull()) {
            FReader->ReadNull();
            continue;
        }
        FReader->ReadBeginObject();
        const String key = FReader->ReadName();
        if (FReader->IsNull())
            FReader->ReadNull();
        else if (auto value = ReadNewObject(itemClass)) {
            dict->AddObject(key, value.get());
            value.release();
        }
        FReader->ReadEndObject();
    }
    FReader->ReadEndArray();
}

// Each element is read into a temporary object of the item class. It is then copied with Assign
// into an item supplied by the container's ILumPersistenceItemFactory, or by collection->Add if
// there is none. The temporary is freed at the end of each pass.
void TLumReader::ReadCollection(TObject* ACollection)
{
    auto* collection = dynamic_cast<TCollection*>(ACollection);
    if (!collection) {
        FReader->SkipValue();
        return;
    }
    const TClass itemClass = ItemClassOf(ACollection, collection->GetItemClass());
    auto* factory = Supports<ILumPersistenceItemFactory>(ACollection);
    FReader->ReadBeginArray();
    collection->Clear();
    while (FReader->HasNext()) {
        if (FReader->IsNull()) {
            FReader->ReadNull();
            continue;
        }
        std::unique_ptr<TObject> temp = ReadNewObject(itemClass);
        auto* source = dynamic_cast<TPersistent*>(temp.get());
        if (!source)
            continue;
        // The factory is given the temporary and may return null, in which case the element is
        // dropped.
        TCollectionItem* item = factory ? factory->CreateItem(temp.get()) : collection->Add();
        if (item)
            item->Assign(source);
    }
    FReader->ReadEndArray();
}

// The value is the picture's bytes written as hex text. Null or an empty string leaves the picture
// unchanged.
void TLumReader::ReadPicture(TObject* APicture)
{
    if (FReader->IsNull()) {
        FReader->ReadNull();
        return;
    }
    const String hex = FReader->ReadString();
    if (hex.empty())
        return;
    TMemoryStream image;
    TVuzErazs::LoadStreamFromHexStr(hex, image);
    // The picture loads from the current position, so the filled stream is rewound first.
    image.SetPosition(0);
    lumpersistence::LoadPictureImage(APicture, image);
}

void TLumReader::ReadStrings(TObject* AStrings)
{
    auto* strings = dynamic_cast<TStrings*>(AStrings);
    if (!strings) {
        FReader->SkipValue();
        return;
    }
    FReader->ReadBeginArray();
    strings->Clear();
    while (FReader->HasNext()) {
        if (FReader->IsNull())
            FReader->ReadNull();
        else
            strings->Add(FReader->ReadString());
    }
    FReader->ReadEndArray();
}

// Reads a JSON object into an object that already exists; unlike ReadNewObject, it never makes a
// new instance.
void TLumReader::ReadObjectForm(TObject* AObject)
{
    FReader->ReadBeginObject();
    // When TypeMemberName is set, the class-name member is required and must come first.
    if (!TypeMemberName.empty()) {
        if (!FReader->HasNext() || FReader->PeekName() != TypeMemberName)
            RaiseTypeMemberMissing();
        FReader->ReadName();
        FReader->ReadString(); // the stored class is not checked against the object's
    }
    ReadMembers(AObject);
    FReader->ReadEndObject();
}

// Reads one JSON object and makes the instance it describes. Returns null when MakeObject makes
// nothing; a null AItemClass is treated as TObject.
std::unique_ptr<TObject> TLumReader::ReadNewObject(TClass AItemClass)
{
    const TClass base = AItemClass ? AItemClass : TObject::StaticClassInfo();
    FReader->ReadBeginObject();
    String className;
    if (!TypeMemberName.empty()) {
        if (!FReader->HasNext() || FReader->PeekName() != TypeMemberName)
            RaiseTypeMemberMissing();
        FReader->ReadName();
        className = FReader->ReadString();
    } else if (FReader->HasNext() && FReader->PeekName() == DefaultTypeMemberName) {
        FReader->ReadName();
        className = FReader->ReadString();
    }
    if (className.empty())
        className = base->Name;
    // When nothing is made, the remaining members are read past, so the reader ends after this
    // object either way.
    std::unique_ptr<TObject> object(MakeObject(className, base));
    if (object)
        ReadMembers(object.get());
    else
        while (FReader->HasNext()) {
            FReader->ReadName();
            FReader->SkipValue();
        }
    FReader->ReadEndObject();
    return object;
}

// Creation goes first to an IVuzUdoectFactory on the IO reference, then to its
// IVuzUdoectReferenceIO, and only then to the class registry. The registry throws on unknown names
// and on classes outside ABaseClass.
TObject* TLumReader::MakeObject(const String& AClassName, TClass ABaseClass)
{
    if (auto* factory = Supports<IVuzUdoectFactory>(FIOReference))
        return factory->CreateObject(AClassName, ABaseClass);
    if (auto* io = Supports<IVuzUdoectReferenceIO>(FIOReference))
        return io->CreateObject(AClassName, ABaseClass);
    // An IO reference that makes no objects (FromJSON makes the loaded object
    // its own) leaves creation to the class registry, so items are not lost.
    // The container's own class needs no registration: it is known already.
    if (AClassName == ABaseClass->Name && !GetClass(AClassName))
        return CreateInstance(ABaseClass);
    return TLumPersistence::CreateObject(AClassName, ABaseClass);
}

void TLumReader::ReadMembers(TObject* AObject)
{
    // Computed once per object, because the Size conversion below applies only to TFont and its
    // descendants.
    const bool isFont = TLumPersistence::IsDescendingClass(AObject->ClassType(), { u"TFont" });
    while (FReader->HasNext()) {
        const String name = FReader->ReadName();
        PPropInfo prop = GetPropInfo(AObject, name);
        if (!prop) {
            FReader->SkipValue();
            continue;
        }
        ReadProperty(AObject, prop);
        // IsFMX is only honoured when it is the member right after Size.
        if (isFont && prop->Name == u"Size")
            ReadFMXFontSize(AObject);
    }
}

// Text written for a font of the other framework gives its size in pixels.
void TLumReader::ReadFMXFontSize(TObject* AFont)
{
    // A Size of 16 followed by "IsFMX": true becomes 16 / 96 * 72 = 12, and 15 becomes 11.25,
    // rounded to 11. A false or null flag is consumed and leaves Size as it was read.
    if (!FReader->HasNext() || FReader->PeekName() != u"IsFMX")
        return;
    FReader->ReadName();
    if (FReader->IsNull()) {
        FReader->ReadNull();
        return;
    }
    if (!FReader->ReadBoolean())
        return;
    PPropInfo size = GetPropInfo(AFont, u"Size");
    if (size && size->GetOrd && size->SetOrd)
        SetOrdProp(AFont, size, RoundHalfEven(double(GetOrdProp(AFont, size)) / 96.0 * 72.0));
}

bool TLumReader::CanReadProperty(TObject* AObject, PPropInfo AProp)
{
    // GlobalUnfiltered lets every property through. Otherwise an object implementing
    // ILumPersistence decides on its own, and the global exclusion list applies only to other
    // objects.
    if (GlobalUnfiltered)
        return true;
    if (auto* p = Supports<ILumPersistence>(AObject))
        return p->CanReadProperty(AObject, AProp->Name, TLumPersistence::GetPropInfoType(AProp));
    return TVuzErazs::IndexOfTextInArray(AProp->Name, GlobalExcludeProperties) < 0;
}

void TLumReader::ReadProperty(TObject* AObject, PPropInfo AProp)
{
    // An excluded property's value is still read past, so the next member name lines up.
    if (!CanReadProperty(AObject, AProp)) {
        FReader->SkipValue();
        return;
    }
    if (OnCustomReadProperty) {
        // A hook that sets canRead to false has taken the value itself. A hook that leaves it true
        // must leave the value unread for the code below.
        bool canRead = true;
        OnCustomReadProperty(AObject, AProp->Name, TLumPersistence::GetPropInfoType(AProp), *FReader, canRead);
        if (!canRead)
            return;
    }
    const TTypeInfo* type = AProp->PropType;
    // A null value clears a class property only when the property has a setter and its declared
    // class is a reference class. Other properties keep what they had.
    if (!AProp->HasGetter() || FReader->IsNull()) {
        FReader->ReadNull();
        if (type->Kind == tkClass && AProp->HasSetter() && IsReference(GetObjectPropClass(AProp)))
            SetObjectProp(AObject, AProp, nullptr);
        return;
    }
    // Every branch reads its value even when the property has no setter, so the stream stays in
    // step.
    const bool settable = AProp->HasSetter();
    switch (type->Kind) {
    case tkInteger:
        if (TLumPersistence::IsColor(type->Name))
            ReadColor(AObject, AProp);
        else
            ReadOrdinal(AObject, AProp);
        break;
    case tkSet:
    case tkEnumeration:
        if (type->IsBoolean()) {
            const bool v = FReader->ReadBoolean();
            if (settable)
                SetOrdProp(AObject, AProp, v ? 1 : 0);
        } else
            ReadOrdinal(AObject, AProp);
        break;
    case tkChar:
    case tkWChar: {
        const String s = FReader->ReadString();
        const Char c = s.empty() ? Char(0) : s[0];
        // A narrow char accepts only codes below 0x100: "é" (0xE9) is set, while "€" (0x20AC)
        // leaves the property as it was.
        if (settable && (type->Kind == tkWChar || c < 0x100))
            SetOrdProp(AObject, AProp, c);
        break;
    }
    case tkString:
    case tkLString:
    case tkUString: {
        const String s = FReader->ReadString();
        if (settable)
            SetStrProp(AObject, AProp, s);
        break;
    }
    case tkFloat: {
        const double v = FReader->ReadDouble();
        if (settable)
            SetFloatProp(AObject, AProp, v);
        break;
    }
    case tkInt64: {
        const std::int64_t v = FReader->ReadInt64();
        if (settable)
            SetInt64Prop(AObject, AProp, v);
        break;
    }
    case tkMethod:
        ReadMethod(AObject, AProp);
        break;
    case tkClass:
        ReadClassProperty(AObject, AProp);
        break;
    default:
        FReader->ReadNull();
        break;
    }
}

// Integers, enumerations and sets; a value outside the property's type
// leaves the property as it was.
void TLumReader::ReadOrdinal(TObject* AObject, PPropInfo AProp)
{
    // The value is read before the setter check, so a read-only property still consumes it.
    const std::int64_t v = FReader->ReadInt64();
    if (!AProp->HasSetter())
        return;
    const TTypeInfo* type = AProp->PropType;
    bool fits = true;
    if (type->Kind == tkEnumeration)
        fits = v >= type->MinValue && v <= type->MaxValue;
    else if (type->Kind == tkSet)
        fits = FitsSetType(type, v);
    else
        fits = FitsIntegerType(type, v);
    if (fits)
        SetOrdProp(AObject, AProp, v);
}

void TLumReader::ReadColor(TObject* AObject, PPropInfo AProp)
{
    static constexpr std::int64_t clNoneValue = 0x1FFFFFFF, clDefaultValue = 0x20000000;
    // Apart from the three names, only "#RRGGBB" text is accepted, and any other text leaves the
    // property unchanged.
    const String text = FReader->ReadString();
    std::int64_t color = 0;
    if (text == u"gcNull")
        color = -1;
    else if (text == u"clNone")
        color = clNoneValue;
    else if (text == u"clDefault")
        color = clDefaultValue;
    else if (!ParseHexColor(text, color))
        return;
    if (AProp->HasSetter())
        SetOrdProp(AObject, AProp, color);
}

// Handlers are bound by name to published methods of the root object. A
// name that binds to nothing leaves the handler as it is: settings text must
// not unhook wiring the object made for itself.
void TLumReader::ReadMethod(TObject* AObject, PPropInfo AProp)
{
    const String name = FReader->ReadString();
    if (!FRootObject || name.empty())
        return;
    const TMethod m = FindMethod(FRootObject, name);
    // Both the data and the code halves must be found before the handler is set.
    if (m.Data && m.Code)
        SetMethodProp(AObject, AProp, m);
}

// Containers are read into the instance the property already holds, references are queued, and
// component links are resolved by name. Other sub-objects are filled in place and never replaced.
void TLumReader::ReadClassProperty(TObject* AObject, PPropInfo AProp)
{
    const TClass declared = GetObjectPropClass(AProp);
    TObject* current = AProp->GetObj ? GetObjectProp(AObject, AProp) : nullptr;
    const bool container = TLumPersistence::GenericListElementKind(declared) != TLumElementKind::None
        || TLumPersistence::IsGenericDictionary(declared) || TLumPersistence::IsList(declared)
        || TLumPersistence::IsCollection(declared) || TLumPersistence::IsBitmap(declared)
        || TLumPersistence::IsStrings(declared);
    if (container) {
        if (current)
            ReadInto(current, declared);
        else
            FReader->SkipValue();
        return;
    }
    if (IsReference(declared)) {
        // null was taken by the caller; a string waits for SolveReferences.
        String id = FReader->ReadString();
        // Without a setter the id is still read but never queued.
        if (AProp->HasSetter())
            FReferences.push_back(std::make_unique<TVuzUdoectReference>(AObject, AProp, std::move(id)));
        return;
    }
    // Assignable properties hold a component's name, which is looked up among the root component's
    // owned components. OnCustomIsAssignableProperty may overturn the decision.
    bool assignable = TLumPersistence::IsAssignableProperty(AObject, AProp);
    if (OnCustomIsAssignableProperty)
        OnCustomIsAssignableProperty(AObject, AProp->Name, assignable);
    if (assignable) {
        const String name = FReader->ReadString();
        auto* root = dynamic_cast<TComponent*>(FRootObject);
        if (!root || !AProp->HasSetter())
            return;
        TComponent* target = name.empty() ? nullptr : root->FindComponent(name);
        // An empty or unknown name stores null, and a null declared class accepts any component. A
        // found component of the wrong class leaves the property as it was.
        if (!target || !declared || target->InheritsFrom(declared))
            SetObjectProp(AObject, AProp, target);
        return;
    }
    // With no current instance, the value is read as null and nothing is made.
    if (!current) {
        FReader->ReadNull();
        return;
    }
    ReadObjectForm(current);
}

// ---- loading ----

void TLumPersistence::LoadSettingsFromStream(TObject* AObject, TStream& AStream)
{
    // Reading always starts at the beginning of the stream, whatever its position on entry.
    AStream.SetPosition(0);
    TLumReader reader(AStream);
    reader.SetIOReference(GlobalIOReference);
    reader.SetRootObject(GlobalRootObject);
    // Forwards to the static TLumPersistence hook, which is looked up on every call, so changing
    // the hook takes effect during a read.
    reader.OnCustomReadProperty = [](TObject* o, const String& name, TTypeKind kind, TLumJSONReader& r, bool& can) {
        if (TLumPersistence::OnCustomReadProperty)
            TLumPersistence::OnCustomReadProperty(o, name, kind, r, can);
    };
    reader.Read(AObject);
}

void TLumPersistence::LoadSettingsFromFile(TObject* AObject, const String& AFileName)
{
    TMemoryStream stream;
    stream.LoadFromFile(AFileName);
    LoadSettingsFromStream(AObject, stream);
}

/*
 * Classifies classes and properties by the names in their runtime type information, and writes
 * objects as JSON through TLumJSONWriter. TLumWriter::Write picks a form from the object's class:
 * typed generic lists, dictionaries, plain lists, collections, pictures, string lists, ids for
 * classes the IO reference claims, and otherwise an object form made of an optional class-name
 * member followed by the published properties. Process-wide globals (type member name, exclude
 * list, unfiltered flag, IO reference, root object) steer filtering and references. The entry
 * points set them and restore them with a scope guard, even when an exception is thrown.
 * SaveSettingsToStream makes one writer per call, writes one root value and then closes the JSON
 * writer.
 */
#include "foundation/LumPersistence.h"

#include "foundation/LumPersistenceGraphics.h"
#include "foundation/VuzErazs.h"
#include "platform/rtl/Collection.h"
#include "platform/rtl/Collections.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/Streams.h"
#include "platform/rtl/SysUtils.h"

// WriteObjectForm writes the class-name member only while this is non-empty; FromJSON clears it
// for the duration of its read.
String TypeMemberName = u"$type";
// CanWriteProperty reads this global rather than a writer's own list, so SetExcludeProperties
// takes effect by overwriting it.
TLumExcludePropertyListArray GlobalExcludeProperties;
bool GlobalUnfiltered = false;
TObject* GlobalIOReference = nullptr;
// SaveSettingsToStream copies this into the writer, whose WriteProperty names method properties
// through the root object's class.
TObject* GlobalRootObject = nullptr;

// The array's size is fixed at 53, so adding or removing a name means changing the count here and
// in the header's extern declaration.
const std::array<String, 53> ExcludedControlProperties = {
    u"Align", u"AllowFocus", u"Anchors", u"BevelEdges", u"BevelInner", u"BevelKind", u"BevelOuter", u"BevelWidth",
    u"BiDiMode", u"PictureContainer", u"BorderSpacing", u"CanParentFocus", u"ClipChildren", u"ClipParent",
    u"Constraints", u"Ctl3D", u"DisableFocusEffect", u"DoubleBuffered", u"DragCursor", u"DragKind", u"DragMode",
    u"Enabled", u"EnableDragHighLight", u"Height", u"Hint", u"HitTest", u"Locked", u"Margins", u"Name", u"Opacity",
    u"Padding", u"ParentBiDiMode", u"ParentColor", u"ParentCtl3D", u"ParentDoubleBuffered", u"ParentFont",
    u"ParentShowHint", u"PopupMenu", u"Position", u"RotationAngle", u"RotationCenter", u"Scale", u"ShowHint", u"Size",
    u"StyleElements", u"StyleName", u"TabOrder", u"TabStop", u"Tag", u"Touch", u"TouchTargetExpansion", u"Visible",
    u"Width"
};

// ---- classification ----

namespace {

// substr clamps to the size of s, so a prefix longer than s compares unequal instead of failing.
bool StartsWith(StringView s, StringView prefix) { return s.substr(0, prefix.size()) == prefix; }

// The type argument of the first generic class of the chain whose name
// starts with one of the prefixes: "TList<String>" gives "String".
bool GenericArgument(TClass cls, std::initializer_list<StringView> prefixes, String* arg)
{
    // Walks from the class itself up through Parent until it reaches null, so an argument declared
    // on a generic ancestor is still found.
    for (TClass c = cls; c; c = c->Parent) {
        for (StringView p : prefixes) {
            // Needs at least one character past the prefix and a closing '>': with "TList<String>"
            // and prefix "TList<" (6 characters), the argument is substr(6, 13-6-1) = "String".
            if (StartsWith(c->Name, p) && c->Name.size() > p.size() && c->Name.back() == u'>') {
                // Callers that only need a yes or no pass a null arg.
                if (arg)
                    *arg = c->Name.substr(p.size(), c->Name.size() - p.size() - 1);
                return true;
            }
        }
    }
    return false;
}

} // namespace

TTypeKind TLumPersistence::GetPropInfoType(PPropInfo APropInfo)
{
    // A null property or property type gives tkUnknown, so the callers below may pass null.
    return APropInfo && APropInfo->PropType ? APropInfo->PropType->Kind : tkUnknown;
}

String TLumPersistence::GetPropInfoName(PPropInfo APropInfo)
{
    return APropInfo ? APropInfo->Name : String();
}

String TLumPersistence::GetPropInfoTypeName(PPropInfo APropInfo)
{
    return APropInfo && APropInfo->PropType ? APropInfo->PropType->Name : String();
}

const TTypeInfo* TLumPersistence::GetPropInfoDataTypeInfo(PPropInfo APropInfo)
{
    return APropInfo && APropInfo->PropType ? APropInfo->PropType->GetBaseType() : nullptr;
}

TClass TLumPersistence::GetPropInfoDataTypeInfoClassType(PPropInfo APropInfo)
{
    return APropInfo ? GetObjectPropClass(APropInfo) : nullptr;
}

String TLumPersistence::GetEnumName(const TTypeInfo* ATypeInfo, std::int64_t AValue)
{
    return ::GetEnumName(ATypeInfo, AValue);
}

void TLumPersistence::GetEnumValues(TStrings& AValues, PPropInfo APropInfo)
{
    // For a set, the names come from its element type; anything other than an enumeration leaves
    // AValues unchanged.
    const TTypeInfo* type = APropInfo ? APropInfo->PropType : nullptr;
    if (type && type->Kind == tkSet)
        type = type->CompType;
    if (!type || type->Kind != tkEnumeration)
        return;
    // The range is inclusive of both bounds, and names are appended without clearing AValues
    // first.
    for (std::int64_t v = type->MinValue; v <= type->MaxValue; ++v)
        AValues.Add(::GetEnumName(type, v));
}

bool TLumPersistence::IsAssignableProperty(TObject* AObject, PPropInfo APropInfo)
{
    // The null case yields tkUnknown and returns here, before APropInfo is dereferenced; a
    // property without a getter is never assignable.
    if (GetPropInfoType(APropInfo) != tkClass || !APropInfo->GetObj)
        return false;
    TObject* value = GetObjectProp(AObject, APropInfo);
    // An empty value counts as assignable, so an unset reference is written as an empty name
    // rather than as null.
    return !value || IsComponent(value->ClassType());
}

bool TLumPersistence::IsColor(StringView ATypeName)
{
    return ATypeName == u"TAlphaColor" || ATypeName == u"TColor" || ATypeName == u"TGraphicsColor";
}

bool TLumPersistence::IsDescendingClass(TClass AClass, std::initializer_list<StringView> AClassParentList)
{
    for (TClass c = AClass; c; c = c->Parent)
        for (StringView name : AClassParentList)
            if (c->Name == name)
                return true;
    return false;
}

bool TLumPersistence::IsGenericList(TClass AClass, StringView AType)
{
    String arg;
    if (!GenericArgument(AClass, { u"TList<", u"TObjectList<" }, &arg))
        return false;
    // An empty AType matches any generic list; otherwise the argument is compared without regard
    // to case.
    return AType.empty() || SameText(arg, AType);
}

bool TLumPersistence::IsGenericDictionary(TClass AClass)
{
    return GenericArgument(AClass, { u"TDictionary<", u"TObjectDictionary<" }, nullptr);
}

TLumElementKind TLumPersistence::GenericListElementKind(TClass AClass, TClass* AElementClass)
{
    if (AElementClass)
        *AElementClass = nullptr;
    String arg;
    // A TObjectList<T> descends from TList<T>, whose argument is the same.
    if (!GenericArgument(AClass, { u"TList<" }, &arg))
        return TLumElementKind::None;
    // Boolean lists are counted as integers, so their items are written as 0 and 1.
    static const StringView integers[] = { u"Integer", u"Cardinal", u"SmallInt", u"Word", u"ShortInt", u"Byte",
        u"Int64", u"UInt64", u"Boolean" };
    if (arg == u"String")
        return TLumElementKind::String;
    for (StringView i : integers)
        if (arg == i)
            return TLumElementKind::Integer;
    if (arg == u"Double" || arg == u"Single")
        return TLumElementKind::Float;
    // Records and nested generic arguments get Other, which WriteGenericList writes as null.
    if (arg == u"Record" || arg.find(u'<') != String::npos)
        return TLumElementKind::Other;
    // The kind stays Object even when GetClass finds no registered class for the name.
    if (AElementClass)
        *AElementClass = GetClass(arg);
    return TLumElementKind::Object;
}

TClass TLumPersistence::GenericDictionaryValueClass(TClass AClass)
{
    String args;
    if (!GenericArgument(AClass, { u"TDictionary<", u"TObjectDictionary<" }, &args))
        return nullptr;
    // The value argument follows the comma that is not inside a nested argument list.
    int depth = 0;
    std::size_t comma = String::npos;
    // Only the last comma at depth 0 counts: in "TPair<A,B>,TFoo" the comma at index 7 is inside
    // the nested list, and the one at index 10 yields "TFoo".
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] == u'<')
            ++depth;
        else if (args[i] == u'>')
            --depth;
        else if (args[i] == u',' && depth == 0)
            comma = i;
    }
    // Without a top-level comma there is no value argument, so the result is null.
    return comma == String::npos ? nullptr : GetClass(StringView(args).substr(comma + 1));
}

// ---- writer ----

TLumWriter::TLumWriter(TStream& AStream) : FWriter(std::make_unique<TLumJSONWriter>(AStream)) { }

TLumWriter::~TLumWriter() = default;

void TLumWriter::SetIOReference(TObject* Value)
{
    FIOReference = Value;
    // Write reads the global rather than the member, so the value stays in force process-wide
    // after this writer is gone.
    GlobalIOReference = Value;
}

void TLumWriter::SetRootObject(TObject* Value)
{
    FRootObject = Value;
    GlobalRootObject = Value;
}

void TLumWriter::SetExcludeProperties(const TLumExcludePropertyListArray& Value)
{
    FExcludeProperties = Value;
    GlobalExcludeProperties = Value;
}

void TLumWriter::WriteArray(const String& AName, const TVuzUdoectArray& AArray)
{
    FWriter->WriteBeginObject();
    FWriter->WriteName(AName);
    FWriter->WriteBeginArray();
    for (TObject* o : AArray) {
        if (o)
            WriteObjectForm(o);
        else
            FWriter->WriteNull();
    }
    FWriter->WriteEndArray();
    FWriter->WriteEndObject();
}

void TLumWriter::Write(TObject* AObject)
{
    // A null object becomes a JSON null instead of an object form.
    if (!AObject) {
        FWriter->WriteNull();
        return;
    }
    TClass cls = AObject->ClassType();
    // The generic-list and dictionary checks come before the plain TList check, so a class matched
    // by a generic prefix takes the typed path; a TList descendant without an argument has its
    // items written as objects.
    if (TLumElementKind kind = TLumPersistence::GenericListElementKind(cls); kind != TLumElementKind::None)
        WriteGenericList(AObject, kind);
    else if (TLumPersistence::IsGenericDictionary(cls))
        WriteGenericDictionary(AObject);
    else if (TLumPersistence::IsList(cls))
        WriteGenericList(AObject, TLumElementKind::Object);
    else if (TLumPersistence::IsCollection(cls))
        WriteCollection(AObject);
    else if (TLumPersistence::IsBitmap(cls))
        WritePicture(AObject);
    else if (TLumPersistence::IsStrings(cls))
        WriteStrings(AObject);
    else {
        String id;
        auto* io = Supports<IVuzUdoectReferenceIO>(GlobalIOReference);
        // Classes the IO reference claims are written only as their id string; their properties
        // are not expanded.
        if (io && io->IsReferenceClass(cls)) {
            // id starts empty, so if GetReferenceId leaves it untouched, an empty string is
            // written.
            io->GetReferenceId(AObject, id);
            FWriter->WriteString(id);
        } else
            WriteObjectForm(AObject);
    }
}

void TLumWriter::WriteGenericList(TObject* AList, TLumElementKind AKind)
{
    auto* list = dynamic_cast<TGenericList*>(AList);
    FWriter->WriteBeginArray();
    // When the cast fails the count is 0, so the output is an empty array.
    for (int i = 0, n = list ? list->GetCount() : 0; i < n; ++i) {
        switch (AKind) {
        case TLumElementKind::String: FWriter->WriteString(list->GetItemString(i)); break;
        case TLumElementKind::Integer: FWriter->WriteInteger(list->GetItemInt64(i)); break;
        case TLumElementKind::Float: FWriter->WriteDouble(list->GetItemDouble(i)); break;
        case TLumElementKind::Object:
            if (TObject* item = list->GetItemObject(i))
                WriteObjectForm(item);
            else
                FWriter->WriteNull();
            break;
        // Elements the format has no form for (records, enumerations).
        default: FWriter->WriteNull(); break;
        }
    }
    FWriter->WriteEndArray();
}

void TLumWriter::WriteGenericDictionary(TObject* ADictionary)
{
    auto* dict = dynamic_cast<TGenericDictionary*>(ADictionary);
    FWriter->WriteBeginArray();
    for (int i = 0, n = dict ? dict->GetCount() : 0; i < n; ++i) {
        // Each entry becomes a one-member object: a key "a" with an object value gives
        // {"a":{...}}. WriteKey is used because keys may be empty.
        FWriter->WriteBeginObject();
        FWriter->WriteKey(dict->GetKeyText(i));
        if (TObject* value = dict->GetValueObject(i))
            WriteObjectForm(value);
        else
            FWriter->WriteNull();
        FWriter->WriteEndObject();
    }
    FWriter->WriteEndArray();
}

void TLumWriter::WriteCollection(TObject* ACollection)
{
    auto* collection = dynamic_cast<TCollection*>(ACollection);
    FWriter->WriteBeginArray();
    for (int i = 0, n = collection ? collection->GetCount() : 0; i < n; ++i)
        WriteObjectForm(collection->GetItem(i));
    FWriter->WriteEndArray();
}

void TLumWriter::WritePicture(TObject* APicture)
{
    TMemoryStream image;
    // An empty string is written on failure instead of nothing, so the property name already
    // written still gets a value.
    if (!lumpersistence::SavePictureImage(APicture, image)) {
        FWriter->WriteString(u"");
        return;
    }
    image.SetPosition(0);
    FWriter->WriteString(TVuzErazs::SaveStreamToHexStr(image));
}

void TLumWriter::WriteStrings(TObject* AStrings)
{
    auto* strings = dynamic_cast<TStrings*>(AStrings);
    FWriter->WriteBeginArray();
    for (int i = 0, n = strings ? strings->GetCount() : 0; i < n; ++i)
        FWriter->WriteString(strings->GetStrings(i));
    FWriter->WriteEndArray();
}

void TLumWriter::WriteObjectForm(TObject* AObject)
{
    FWriter->WriteBeginObject();
    if (!TypeMemberName.empty()) {
        FWriter->WriteName(TypeMemberName);
        FWriter->WriteString(AObject->ClassName());
    }
    // Computed once per object, not once per property.
    const bool isFont = TLumPersistence::IsDescendingClass(AObject->ClassType(), { u"TFont" });
    for (PPropInfo prop : GetPropList(AObject, true)) {
        if (!CanWriteProperty(AObject, prop))
            continue;
        // The hook may write its own value and clear canWrite to skip the default; if it leaves
        // canWrite true, the default name and value are also written.
        if (OnCustomWriteProperty) {
            bool canWrite = true;
            OnCustomWriteProperty(AObject, prop->Name, TLumPersistence::GetPropInfoType(prop), *FWriter, canWrite);
            if (!canWrite)
                continue;
        }
        FWriter->WriteName(prop->Name);
        // Every branch of WriteProperty writes exactly one value, so no name is left without one.
        WriteProperty(AObject, prop);
        // Font objects get an extra "IsFMX": false member right after Size.
        if (isFont && prop->Name == u"Size") {
            FWriter->WriteName(u"IsFMX");
            FWriter->WriteBoolean(false);
        }
    }
    FWriter->WriteEndObject();
}

bool TLumWriter::CanWriteProperty(TObject* AObject, PPropInfo AProp)
{
    // Unfiltered bypasses both the object's own filter and the exclude list.
    if (GlobalUnfiltered)
        return true;
    // When the object filters itself, its answer alone decides and the exclude list is not
    // consulted.
    if (auto* p = Supports<ILumPersistence>(AObject))
        return p->CanWriteProperty(AObject, AProp->Name, TLumPersistence::GetPropInfoType(AProp));
    // The property is written only when its name is not found in the list (index below 0).
    return TVuzErazs::IndexOfTextInArray(AProp->Name, GlobalExcludeProperties) < 0;
}

void TLumWriter::WriteColor(std::int64_t AValue)
{
    static constexpr std::int64_t clNoneValue = 0x1FFFFFFF, clDefaultValue = 0x20000000;
    // The two "no colour" values have no RGB form; they keep their names so
    // they read back as themselves.
    if (AValue == -1) {
        // -1 is written as its name, like the two values below, rather than as an RGB form.
        FWriter->WriteString(u"gcNull");
        return;
    }
    if (AValue == clNoneValue) {
        FWriter->WriteString(u"clNone");
        return;
    }
    if (AValue == clDefaultValue) {
        FWriter->WriteString(u"clDefault");
        return;
    }
    const std::int64_t rgb = lumpersistence::ColorToRGBValue(AValue);
    // The lowest byte comes first: an RGB value of 0x00336699 gives "#996633".
    FWriter->WriteString(u"#" + IntToHex(rgb & 0xFF, 2) + IntToHex((rgb >> 8) & 0xFF, 2) + IntToHex((rgb >> 16) & 0xFF, 2));
}

void TLumWriter::WriteProperty(TObject* AObject, PPropInfo AProp)
{
    // A write-only property still gets a null, so its name is not left without a value.
    if (!AProp->HasGetter()) {
        FWriter->WriteNull();
        return;
    }
    const TTypeInfo* type = AProp->PropType;
    switch (type->Kind) {
    case tkInteger:
        // Only integer properties whose type name is a colour type go through WriteColor.
        if (TLumPersistence::IsColor(type->Name))
            WriteColor(GetOrdProp(AObject, AProp));
        else
            FWriter->WriteInteger(GetOrdProp(AObject, AProp));
        break;
    case tkChar:
    case tkWChar:
        FWriter->WriteString(String(1, Char(GetOrdProp(AObject, AProp))));
        break;
    case tkString:
    case tkLString:
    case tkUString:
        FWriter->WriteString(GetStrProp(AObject, AProp));
        break;
    case tkEnumeration:
        // A boolean enumeration is written as true or false; any other enumeration is written as
        // its ordinal, not its name.
        if (type->IsBoolean())
            FWriter->WriteBoolean(GetOrdProp(AObject, AProp) != 0);
        else
            FWriter->WriteInteger(GetOrdProp(AObject, AProp));
        break;
    case tkSet:
        FWriter->WriteInteger(GetOrdProp(AObject, AProp));
        break;
    case tkFloat:
        FWriter->WriteDouble(GetFloatProp(AObject, AProp));
        break;
    case tkInt64:
        FWriter->WriteInteger(GetInt64Prop(AObject, AProp));
        break;
    case tkMethod: {
        const TMethod m = GetMethodProp(AObject, AProp);
        // Needs both an assigned method and a root object, because the name is looked up by code
        // address in the root's class.
        if (m.Assigned && FRootObject)
            FWriter->WriteString(MethodName(FRootObject->ClassType(), m.Code));
        else
            FWriter->WriteNull();
        break;
    }
    case tkClass:
        WriteClassProperty(AObject, AProp);
        break;
    default:
        FWriter->WriteNull();
        break;
    }
}

bool TLumWriter::IsAssignable(TObject* AObject, PPropInfo AProp)
{
    bool assignable = TLumPersistence::IsAssignableProperty(AObject, AProp);
    // The hook sees the default answer and may change it in either direction.
    if (OnCustomIsAssignableProperty)
        OnCustomIsAssignableProperty(AObject, AProp->Name, assignable);
    return assignable;
}

void TLumWriter::WriteClassProperty(TObject* AObject, PPropInfo AProp)
{
    TObject* value = GetObjectProp(AObject, AProp);
    // An assignable value is written as its component name, or as an empty string when it is empty
    // or not a component; any other value goes through Write, which may recurse into a nested
    // object.
    if (IsAssignable(AObject, AProp)) {
        auto* component = dynamic_cast<TComponent*>(value);
        FWriter->WriteString(component ? component->GetName() : String());
        return;
    }
    Write(value);
}

// ---- saving ----

namespace {

// Restores a process-wide value when the scope ends, also on failure.
template<class T>
class TRestore {
public:
    // Copies the current value now; the destructor moves it back, including during exception
    // unwinding.
    explicit TRestore(T& target) : FTarget(target), FSaved(target) { }
    ~TRestore() { FTarget = std::move(FSaved); }
    TRestore(const TRestore&) = delete;
    TRestore& operator=(const TRestore&) = delete;

private:
    T& FTarget;
    T FSaved;
};

} // namespace

// Numbers go through the JSON writer's invariant formatting, so the
// process-wide separators are never touched and cannot leak into getters.
void TLumPersistence::SaveSettingsToStream(TObject* AObject, TStream& AStream)
{
    TLumWriter writer(AStream);
    // Reapplying the globals to themselves copies them into the writer's members as well.
    writer.SetIOReference(GlobalIOReference);
    writer.SetRootObject(GlobalRootObject);
    // The class-wide hook is read at each call; when it is unset, can stays true and the default
    // write goes ahead.
    writer.OnCustomWriteProperty = [](TObject* o, const String& name, TTypeKind kind, TLumJSONWriter& w, bool& can) {
        if (TLumPersistence::OnCustomWriteProperty)
            TLumPersistence::OnCustomWriteProperty(o, name, kind, w, can);
    };
    writer.Write(AObject);
    // Close runs after the single root value, and its errors propagate to the caller.
    writer.GetJSONWriter().Close();
}

void TLumPersistence::SaveSettingsToFile(TObject* AObject, const String& AFileName)
{
    // The file is written only after the JSON has been closed without error.
    TMemoryStream stream;
    SaveSettingsToStream(AObject, stream);
    stream.SaveToFile(AFileName);
}

String TLumPersistence::ToJSON(TObject* AObject)
{
    TStringStream stream;
    SaveSettingsToStream(AObject, stream);
    return stream.GetDataString();
}

String TLumPersistence::ToJSON(TObject* AObject, const TVuzUdoectExcludePropertyListArray& AExcludedProperties)
{
    // The guard is created before the assignment, so the earlier list returns even if ToJSON
    // throws.
    TRestore<TLumExcludePropertyListArray> restore(GlobalExcludeProperties);
    GlobalExcludeProperties = AExcludedProperties;
    return ToJSON(AObject);
}

void TLumPersistence::FromJSON(TObject* AObject, const String& Value)
{
    TStringStream stream(Value);
    TRestore<String> restoreType(TypeMemberName);
    TRestore<TObject*> restoreIO(GlobalIOReference);
    // With the type member empty, text without class names is read; while reading, the target
    // object serves as the IO reference.
    TypeMemberName.clear();
    GlobalIOReference = AObject;
    LoadSettingsFromStream(AObject, stream);
}

void TLumPersistence::CopyProperties(TObject* ASource, TObject* ATarget)
{
    TRestore<bool> restore(GlobalUnfiltered);
    // The flag stays set across both ToJSON and FromJSON, so properties that settings leave out
    // are copied too.
    GlobalUnfiltered = true;
    FromJSON(ATarget, ToJSON(ASource));
}

void TLumPersistence::Log(TObject* AObject)
{
    const String text = ToJSON(AObject);
    // A set LogHook replaces the utilities' log entirely.
    if (LogHook)
        LogHook(text);
    else
        TVuzErazs::Log(text);
}

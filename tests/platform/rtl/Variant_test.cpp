/*
 * Tests the Variant type: its text under two format settings, conversion between types with
 * rounding and range errors, comparison across types, arrays with several dimensions and any low
 * bound, arrays whose rows come from a callback, and reference counting of interfaces. Dot gives
 * the invariant settings. Comma gives a copy with comma decimals, dot thousands and a day-first
 * date, so a case can be checked under both. Results and errors are checked through their text, so
 * a case fails on a wrong value and on a changed message alike.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/rtl/Variant.h"

namespace {

// Returns the invariant settings by reference; no copy is made.
const TFormatSettings& Dot()
{
    return InvariantFormatSettings();
}

TFormatSettings Comma()
{
    // Works on a copy, so changing the separators leaves the invariant settings as they are.
    TFormatSettings fs = InvariantFormatSettings();
    fs.DecimalSeparator = u',';
    fs.ThousandSeparator = u'.';
    fs.DateSeparator = u'.';
    fs.ShortDateFormat = u"dd.MM.yyyy";
    return fs;
}

// A reference-counted class used to watch a Variant take and give back references.
class TCountedIntf : public TInterfacedObject {
    QT_CLASS(TCountedIntf, TInterfacedObject)
};
QT_PUBLISHED(TCountedIntf)

} // namespace

TEST(Variant, TextOfEachKind)
{
    // Built once, so every row reads it from the same object.
    const TFormatSettings comma = Comma();
    struct Case {
        const char* what;
        Variant value;
        const char16_t* dot;
        const char16_t* comma;
    };
    // Only decimal separators and the date layout differ between the two settings.
    // Currency::FromScaled(12345) reads as 1.2345, four decimal places.
    const Case cases[] = {
        { "empty", Variant(), u"", u"" },
        { "null", Variant::Null(), u"", u"" },
        { "smallint", Variant(std::int16_t(-7)), u"-7", u"-7" },
        { "int64", Variant(5000000000LL), u"5000000000", u"5000000000" },
        { "uint64", Variant(18446744073709551615ULL), u"18446744073709551615", u"18446744073709551615" },
        { "byte", Variant(std::uint8_t(255)), u"255", u"255" },
        { "double", Variant(1.5), u"1.5", u"1,5" },
        { "single", Variant(0.1f), u"0.1", u"0,1" },
        { "currency", Variant(Currency::FromScaled(12345)), u"1.2345", u"1,2345" },
        { "date", Variant::FromDate(EncodeDate(2024, 2, 29) + EncodeTime(13, 5, 0, 0)), u"02/29/2024 13:05:00",
            u"29.02.2024 13:05:00" },
        // A date part of 0 is a time of day alone.
        { "time", Variant::FromDate(EncodeTime(6, 30, 0, 0)), u"06:30:00", u"06:30:00" },
        { "true", Variant(true), u"True", u"True" },
        { "string", Variant(u"abc"), u"abc", u"abc" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VarToStr(c.value, Dot()), c.dot);
        EXPECT_EQ(VarToStr(c.value, comma), c.comma);
    }
    // VarToStrDef gives its default for Null, where AsString throws.
    EXPECT_EQ(VarToStrDef(Variant::Null(), u"n/a"), u"n/a");
    EXPECT_THROW(Variant::Null().AsString(), EVariantError);
    // An error variant has no text.
    EXPECT_THROW(VarToStr(Variant::FromError(5)), EVariantError);
}

TEST(Variant, NumericConversionsRoundHalfEvenAndCheckRange)
{
    struct Case {
        const char* what;
        Variant value;
        TVarType target;
        const char16_t* expected; // text of the result, or the error message
        bool fails;
    };
    // Conversions to integer round half to even: 2.5 → 2, 3.5 → 4, -2.5 → -2, and currency -3.5 →
    // -4. True becomes -1 and Empty 0. Failures give either an overflow message or a
    // could-not-convert message, each naming both types.
    const Case cases[] = {
        { "2.5 to int", Variant(2.5), varInteger, u"2", false },
        { "3.5 to int", Variant(3.5), varInteger, u"4", false },
        { "-2.5 to int", Variant(-2.5), varInteger, u"-2", false },
        { "currency 2.5 to int", Variant(Currency::FromScaled(25000)), varInteger, u"2", false },
        { "currency -3.5 to int", Variant(Currency::FromScaled(-35000)), varInteger, u"-4", false },
        { "true to int", Variant(true), varInteger, u"-1", false },
        { "empty to int", Variant(), varInteger, u"0", false },
        { "text to int", Variant(u" 42 "), varInteger, u"42", false },
        { "hex text to int", Variant(u"$FF"), varInteger, u"255", false },
        { "text to double", Variant(u"2.25"), varDouble, u"2.25", false },
        { "int to byte", Variant(255), varByte, u"255", false },
        { "text to bool", Variant(u"false"), varBoolean, u"False", false },
        { "zero to bool", Variant(0.0), varBoolean, u"False", false },
        { "int to currency", Variant(3), varCurrency, u"3", false },
        { "double to currency", Variant(1.23456), varCurrency, u"1.2346", false },
        { "int to text", Variant(-3), varUString, u"-3", false },
        { "256 to byte", Variant(256), varByte, u"Overflow while converting variant of type (Integer) into type (Byte)", true },
        { "-1 to word", Variant(-1), varWord, u"Overflow while converting variant of type (Integer) into type (Word)", true },
        { "1e10 to int", Variant(1e10), varInteger, u"Overflow while converting variant of type (Double) into type (Integer)", true },
        { "nan to int", Variant(std::nan("")), varInt64, u"Overflow while converting variant of type (Double) into type (Int64)", true },
        { "1e300 to single", Variant(1e300), varSingle, u"Overflow while converting variant of type (Double) into type (Single)", true },
        { "null to int", Variant::Null(), varInteger, u"Could not convert variant of type (Null) into type (Integer)", true },
        { "word to int", Variant(u"abc"), varDouble, u"Could not convert variant of type (UnicodeString) into type (Double)", true },
        { "text to bool", Variant(u"maybe"), varBoolean, u"Could not convert variant of type (UnicodeString) into type (Boolean)", true },
        { "error to int", Variant::FromError(1), varInteger, u"Could not convert variant of type (Error) into type (Integer)", true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // A row that should fail but converts trips EXPECT_FALSE; a row that should succeed
            // but throws trips the check in the catch.
            Variant r = VarAsType(c.value, c.target, Dot());
            EXPECT_FALSE(c.fails);
            EXPECT_EQ(r.VarType(), c.target);
            // Shown under the invariant settings, so 1.23456 as currency reads 1.2346.
            EXPECT_EQ(VarToStr(r, Dot()), c.expected);
        } catch (const EVariantError& e) {
            EXPECT_TRUE(c.fails) << StringToUtf8(e.Message);
            EXPECT_EQ(e.Message, c.expected);
        }
    }
    // Text is read with the separators it is given.
    EXPECT_EQ(Variant(u"1,5").AsDouble(Comma()), 1.5);
    // With Comma's dd.MM.yyyy, "01.02.2024" is 1 February.
    EXPECT_EQ(VarAsType(Variant(u"01.02.2024"), varDate, Comma()).AsDate(), EncodeDate(2024, 2, 1));
    // Under the invariant settings the comma is no decimal separator, so "1,5" is not a number.
    EXPECT_THROW(VarAsType(Variant(u"1,5"), varDouble, Dot()), EVariantError);
}

TEST(Variant, ComparisonsFollowTheValueNotTheType)
{
    SetCollationLocale("en_US");
    struct Case {
        const char* what;
        Variant a, b;
        TVariantRelationship expected;
    };
    // Numbers compare by value whatever their type, so the unsigned 64-bit maximum stays above -1
    // instead of wrapping. Null equals Null and sorts before anything else. NaN is neither equal
    // nor ordered. Strings use the collator set above, where lower case sorts first.
    const Case cases[] = {
        { "int and double", Variant(2), Variant(2.0), vrEqual },
        { "byte and int64", Variant(std::uint8_t(3)), Variant(4LL), vrLessThan },
        { "uint64 max and int", Variant(18446744073709551615ULL), Variant(-1), vrGreaterThan },
        { "currency and int", Variant(Currency::FromScaled(20000)), Variant(2), vrEqual },
        { "currency fraction", Variant(Currency::FromScaled(20001)), Variant(2), vrGreaterThan },
        { "true is -1", Variant(true), Variant(-1), vrEqual },
        { "empty is zero", Variant(), Variant(0), vrEqual },
        { "empty is empty text", Variant(), Variant(u""), vrEqual },
        { "strings by case", Variant(u"a"), Variant(u"A"), vrLessThan },
        { "strings differ", Variant(u"apple"), Variant(u"banana"), vrLessThan },
        { "number and numeric text", Variant(10), Variant(u"9"), vrGreaterThan },
        { "null and null", Variant::Null(), Variant::Null(), vrEqual },
        { "null before anything", Variant::Null(), Variant(-5), vrLessThan },
        { "nan", Variant(std::nan("")), Variant(1.0), vrNotEqual },
        { "dates", Variant::FromDate(45000), Variant::FromDate(45000.5), vrLessThan },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VarCompareValue(c.a, c.b), c.expected);
        // == and < must agree with VarCompareValue, so vrNotEqual makes both false.
        EXPECT_EQ(c.a == c.b, c.expected == vrEqual);
        EXPECT_EQ(c.a < c.b, c.expected == vrLessThan);
    }
    // A number against non-numeric text throws, and so does comparing two arrays.
    EXPECT_THROW(VarCompareValue(Variant(1), Variant(u"x")), EVariantError);
    EXPECT_THROW(VarCompareValue(VarArrayOf({ 1 }), VarArrayOf({ 1 })), EVariantError);
}

TEST(Variant, ArraysWithLowBoundsAndTwoDimensions)
{
    // Bounds come as a low and high pair per dimension: rows 1..3 and columns -1..0, 6 elements.
    Variant a = VarArrayCreate({ 1, 3, -1, 0 }, varInteger);
    EXPECT_TRUE(VarIsArray(a));
    EXPECT_EQ(a.VarType(), varArray | varInteger);
    EXPECT_EQ(VarTypeAsText(a.VarType()), u"Array Integer");
    EXPECT_EQ(VarArrayDimCount(a), 2);
    EXPECT_EQ(VarArrayLowBound(a, 1), 1);
    EXPECT_EQ(VarArrayHighBound(a, 1), 3);
    EXPECT_EQ(VarArrayLowBound(a, 2), -1);
    EXPECT_EQ(VarArrayHighBound(a, 2), 0);
    // Element (i, j) gets i * 10 + j as text, stored as Integer, so (2, -1) holds 19.
    for (int i = 1; i <= 3; ++i)
        for (int j = -1; j <= 0; ++j)
            a.PutElement({ i, j }, Variant(u"" + IntToStr(i * 10 + j))); // stored as Integer
    EXPECT_EQ(a.GetElement({ 2, -1 }).VarType(), varInteger);
    EXPECT_EQ(a.GetElement({ 2, -1 }).AsInteger(), 19);
    EXPECT_EQ(a.GetElement({ 3, 0 }).AsInteger(), 30);

    Variant copy = a; // a copy is independent
    copy.PutElement({ 1, 0 }, 99);
    EXPECT_EQ(a.GetElement({ 1, 0 }).AsInteger(), 10);

    VarArrayRedim(a, 2); // grows the last dimension, keeping the elements
    EXPECT_EQ(VarArrayHighBound(a, 2), 2);
    EXPECT_EQ(a.GetElement({ 3, 0 }).AsInteger(), 30);
    // The elements added by the redim read as 0.
    EXPECT_EQ(a.GetElement({ 3, 2 }).AsInteger(), 0);

    // Each call throws EVariantError: an index out of bounds or with the wrong count, a third
    // dimension, bounds not in pairs or high below low, a Null element type, text that is no
    // Integer, and an array to a scalar.
    const std::pair<const char*, std::function<void()>> errors[] = {
        { "index high", [&] { a.GetElement({ 4, 0 }); } },
        { "index low", [&] { a.GetElement({ 0, 0 }); } },
        { "wrong dimension count", [&] { a.GetElement({ 1 }); } },
        { "dimension 3", [&] { VarArrayLowBound(a, 3); } },
        { "not an array", [&] { VarArrayHighBound(Variant(1), 1); } },
        { "odd bounds", [&] { VarArrayCreate({ 0 }, varVariant); } },
        { "negative count", [&] { VarArrayCreate({ 5, 2 }, varVariant); } },
        { "bad element type", [&] { VarArrayCreate({ 0, 1 }, varNull); } },
        { "unconvertible element", [&] { a.PutElement({ 1, 0 }, Variant(u"x")); } },
        { "array to scalar", [&] { VarAsType(a, varInteger); } },
    };
    for (const auto& [what, call] : errors) {
        SCOPED_TRACE(what);
        EXPECT_THROW(call(), EVariantError);
    }

    // VarArrayOf makes one dimension from 0, so three values give a high bound of 2. Each element
    // keeps its own type.
    Variant mixed = VarArrayOf({ 1, u"two", Variant::Null() });
    EXPECT_EQ(VarArrayHighBound(mixed, 1), 2);
    EXPECT_EQ(mixed.GetElement({ 1 }).VarType(), varUString);
    EXPECT_TRUE(VarIsNull(mixed.GetElement({ 2 })));
}

// An array over rows made as they are read: its rows are asked for one at a
// time as elements are read, and a change makes it an ordinary array.
TEST(Variant, ArrayOverRowsMadeAsTheyAreRead)
{
    // Records each index asked for. Row Index holds Index * 10 and "r" followed by Index.
    struct TRows : TVarArrayRows {
        std::vector<int> Asked;
        void GetRow(int Index, std::vector<Variant>& Elements) override
        {
            Asked.push_back(Index);
            Elements = { Variant(Index * 10), Variant(u"r" + IntToStr(Index)) };
        }
    };
    auto rows = std::make_shared<TRows>();
    // Rows 1..3 and columns 0..1. Row indices count from the low bound, so array row 2 is row
    // index 1, as the reads below show.
    Variant a = VarArrayFromRows(1, 3, 0, 1, rows);
    EXPECT_EQ(VarArrayRowSource(a), rows.get());
    EXPECT_EQ(VarArrayDimCount(a), 2);
    EXPECT_EQ(VarArrayHighBound(a, 1), 3);
    EXPECT_EQ(VarArrayHighBound(a, 2), 1);
    EXPECT_TRUE(rows->Asked.empty());
    EXPECT_EQ(a.GetElement({ 2, 0 }).AsInteger(), 10);
    EXPECT_EQ(a.GetElement({ 2, 1 }).AsString(), u"r1");
    EXPECT_EQ(a.GetElement({ 3, 1 }).AsString(), u"r2");
    // Two reads of array row 2 caused one request for index 1, so a row is asked for once.
    EXPECT_EQ(rows->Asked, (std::vector<int> { 1, 2 }));
    EXPECT_THROW(a.GetElement({ 4, 0 }), EVariantError);

    Variant copy = a;
    // Writing makes the copy an ordinary array. It reports no row source, still reads the other
    // rows, and leaves a and its source as they were.
    copy.PutElement({ 1, 1 }, Variant(u"changed"));
    EXPECT_EQ(VarArrayRowSource(copy), nullptr);
    EXPECT_EQ(copy.GetElement({ 1, 1 }).AsString(), u"changed");
    EXPECT_EQ(copy.GetElement({ 3, 0 }).AsInteger(), 20);
    EXPECT_EQ(a.GetElement({ 1, 1 }).AsString(), u"r0");
    EXPECT_EQ(VarArrayRowSource(a), rows.get());
    // A missing row source is refused.
    EXPECT_THROW(VarArrayFromRows(0, 1, 0, 1, nullptr), EVariantError);
}

TEST(Variant, InterfacesKeepTheirObjectAlive)
{
    auto* obj = new TCountedIntf;
    {
        // Built with true, the Variant takes a reference and the count becomes 1.
        Variant v(static_cast<IInterface*>(obj), true);
        EXPECT_EQ(v.VarType(), varDispatch);
        EXPECT_EQ(obj->GetRefCount(), 1);
        Variant copy = v;
        EXPECT_EQ(obj->GetRefCount(), 2);
        EXPECT_TRUE(copy == v);
        EXPECT_EQ(VarAsType(v, varUnknown).AsInterface(), v.AsInterface());
        EXPECT_THROW(VarToStr(v), EVariantError);
        obj->AddRef(); // keep it for the check below
    }
    // Both Variants gave theirs back, so of 3 references 1 remains: the one taken by hand, which
    // Release then returns.
    EXPECT_EQ(obj->GetRefCount(), 1);
    obj->Release();
    EXPECT_TRUE(VarIsClear(Variant()));
    // A null interface counts as clear, like Empty; Null does not.
    EXPECT_TRUE(VarIsClear(Variant(static_cast<IInterface*>(nullptr))));
    EXPECT_FALSE(VarIsClear(Variant::Null()));
}

#include <gtest/gtest.h>

#include "grid/core/util/GridFilterMatch.h"
#include "grid/core/settings/GridFilter.h"
#include "tests/grid/core/FakeGrid.h"

using namespace VuzEraz;

namespace {

// Columns of the items in list order, used to compare a whole filter list in one check.
std::vector<int> Columns(const TFilter& f)
{
    std::vector<int> r;
    for (int i = 0; i < f.GetCount(); ++i)
        r.push_back(f[i]->GetColumn());
    return r;
}

// Builds the condition a fresh TFilterData makes for this type and value.
String Condition(TFilterType type, const String& value)
{
    TFilterData d;
    d.SetFilterType(type);
    d.BuildCondition(value);
    return d.GetCondition();
}

} // namespace

TEST(GridFilter, BuildConditionByType)
{
    struct Case {
        TFilterType type;
        const char16_t* value;
        const char16_t* condition;
    };
    // A value with a space is quoted, because unquoted spaces are removed. A quote inside the
    // value is doubled and the whole value quoted. Only a leading "=" forces quotes, so "5=5"
    // stays bare. An empty value for ftStartsWith leaves the bare "*".
    const Case cases[] = {
        { ftStartsWith, u"ab", u"ab*" }, { ftStartsWith, u"", u"*" }, { ftEndsWith, u"ab", u"*ab" },
        { ftContains, u"New York", u"*\"New York\"*" }, { ftNotContains, u"ab", u"!*ab*" }, { ftEqual, u"ab", u"ab" },
        { ftNotEqual, u"ab", u"!ab" }, { ftLargerThan, u"5", u">5" }, { ftSmallerThan, u"5", u"<5" },
        { ftEqual, u"a\"b", u"\"a\"\"b\"" }, { ftEqual, u"=5", u"\"=5\"" }, { ftEqual, u"5=5", u"5=5" },
        { ftClear, u"ab", u"kept" }, { ftNone, u"ab", u"kept" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(StringToUtf8(c.value));
        TFilterData d;
        // Preset so types that build nothing, ftClear and ftNone, show the condition left
        // untouched.
        d.SetCondition(u"kept");
        d.SetFilterType(c.type);
        d.BuildCondition(c.value);
        EXPECT_EQ(d.GetCondition(), c.condition);
    }
}

TEST(GridFilter, ConditionsFromSpecialValuesMatchExactlyTheirRows)
{
    // Each special character appears alone, at the start, at the end and inside other text, along
    // with near misses such as "NewYork" and the halves "(x" and "x)".
    const std::vector<String> rows = { u"R&D", u"R&D team", u"old R&D", u"R", u"D", u"a;b", u"a", u"b", u">5", u"9",
        u"6", u"(x)", u"x", u"a\"b", u"=5", u"5", u"a|b", u"x^y", u"New York", u"NewYork", u"a<b", u"", u"!no",
        u"no", u"(x", u"x)" };
    const std::vector<String> values = { u"R&D", u"a;b", u">5", u"(x)", u"a\"b", u"=5", u"a|b", u"x^y", u"New York",
        u"a<b", u"(x", u"x)", u"!no" };
    struct Type {
        TFilterType type;
        bool (*expected)(const String& row, const String& value);
    };
    // Each filter type is judged by the plain string operation it stands for.
    const Type types[] = {
        { ftStartsWith, [](const String& r, const String& v) { return r.starts_with(v); } },
        { ftEndsWith, [](const String& r, const String& v) { return r.ends_with(v); } },
        { ftContains, [](const String& r, const String& v) { return r.find(v) != String::npos; } },
        { ftNotContains, [](const String& r, const String& v) { return r.find(v) == String::npos; } },
        { ftEqual, [](const String& r, const String& v) { return r == v; } },
        { ftNotEqual, [](const String& r, const String& v) { return r != v; } },
    };
    // 6 types by 13 values by 26 rows gives 2028 checks, each a condition built from a value run
    // against one row.
    for (const Type& t : types)
        for (const String& v : values) {
            const String condition = Condition(t.type, v);
            for (const String& row : rows) {
                SCOPED_TRACE(StringToUtf8(u"condition " + condition + u" row " + row));
                EXPECT_EQ(MatchFilterExpression(condition, row, true), t.expected(row, v));
            }
        }
}

TEST(GridFilter, QuotingKeepsWildcardsButMakesANegationText)
{
    // "*" and "?" stay patterns inside quotes; a quoted "!" is the text "!".
    EXPECT_TRUE(MatchFilterExpression(Condition(ftEqual, u"a*b"), u"axxb", true));
    EXPECT_TRUE(MatchFilterExpression(Condition(ftEqual, u"a?"), u"ab", true));
    // Contains of "!no" builds a condition where the "!" stands between quotes, so it must be
    // found as text and does not negate.
    const String Contains = Condition(ftContains, u"!no");
    EXPECT_FALSE(MatchFilterExpression(Contains, u"unrelated", true));
    EXPECT_TRUE(MatchFilterExpression(Contains, u"say !no twice", true));
    // Unquoted, "!" still negates.
    EXPECT_TRUE(MatchFilterExpression(u"*!no*", u"unrelated", true));
}

TEST(GridFilter, AddInsertAndOperations)
{
    FakeGrid grid;
    TFilter f(&grid);
    // The first item gets foNONE because nothing comes before it to combine with; later ones get
    // foAND.
    EXPECT_EQ(f.Add()->GetOperation(), foNONE);
    EXPECT_EQ(f.Add()->GetOperation(), foAND);
    TFilterData* explicitItem = f.Add(4, u"x*", foOR);
    EXPECT_EQ(explicitItem->GetColumn(), 4);
    EXPECT_EQ(explicitItem->GetCondition(), u"x*");
    EXPECT_EQ(explicitItem->GetOperation(), foOR);
    // Add with arguments still sets case-sensitive matching and fmExpression by default.
    EXPECT_TRUE(explicitItem->GetCaseSensitive());
    EXPECT_EQ(explicitItem->GetMethod(), fmExpression);

    f[0]->SetColumn(10);
    f[1]->SetColumn(11);
    // Insert appends whatever the index, with Add's operation.
    for (const int Index : { 1, 0, 9 })
        f.Insert(Index)->SetColumn(70000 + Index);
    // The inserts run with index 1, 0, then 9, so the items land at the end in loop order: 70001,
    // 70000, 70009.
    EXPECT_EQ(Columns(f), (std::vector<int> { 10, 11, 4, 70001, 70000, 70009 }));
    EXPECT_EQ(f[4]->GetOperation(), foAND);
    TFilter empty(&grid);
    // On an empty list Insert gives the first item, so it takes foNONE as Add would.
    EXPECT_EQ(empty.Insert(5)->GetOperation(), foNONE);
    EXPECT_EQ(empty.GetCount(), 1);
}

TEST(GridFilter, ColumnQueriesAndRemoval)
{
    FakeGrid grid;
    TFilter f(&grid);
    // A column with no condition reports ftContains, and HasFilter stays false.
    EXPECT_EQ(f.HasFilterType(3), ftContains);
    EXPECT_FALSE(f.HasFilter(3));

    // GetColumnFilter creates the column's condition on first use and returns the same item
    // afterwards.
    TFilterData* c3 = f.GetColumnFilter(3);
    EXPECT_EQ(c3->GetColumn(), 3);
    EXPECT_EQ(c3->GetOperation(), foNONE);
    EXPECT_EQ(f.GetColumnFilter(3), c3);
    EXPECT_EQ(f.GetColumnFilter(5)->GetOperation(), foAND);
    EXPECT_TRUE(f.HasFilter(5));
    // Column 3 has another column's condition beside it, namely the one for 5.
    EXPECT_TRUE(f.HasOtherFilter(3));

    f.Add(3, u"b*", foOR)->SetFilterType(ftEqual);
    f.Add(7, u"c*", foAND);
    c3->SetFilterType(ftEndsWith);
    // Column 3 now has two conditions, and the answer comes from c3, the earlier one, not from the
    // ftEqual one added after it.
    EXPECT_EQ(f.HasFilterType(3), ftEndsWith);

    grid.Calls.clear();
    // Both conditions on column 3 go, leaving 5 and 7, and the last repaint is the header cell of
    // column 3 in row 0.
    f.RemoveColumnFilter(3);
    EXPECT_EQ(Columns(f), (std::vector<int> { 5, 7 }));
    ASSERT_FALSE(grid.Calls.empty());
    EXPECT_EQ(grid.Calls.back(), "cell 3,0");
    EXPECT_FALSE(f.HasFilter(3));
    f.RemoveColumnFilter(5);
    f.RemoveColumnFilter(7);
    // With 5 and 7 removed as well, no condition on any other column is left.
    EXPECT_FALSE(f.HasOtherFilter(3));
}

// Conditions name stored columns; the header cell repainted is the one
// where the column shows.
TEST(GridFilter, RemovingAColumnsConditionRepaintsItsHeaderWhereItShows)
{
    FakeGrid grid;
    // Stored column 3 shows at position 2, so the repaint goes to cell 2,0.
    grid.ShownCols[3] = 2;
    TFilter f(&grid);
    f.Add(3, u"a*", foNONE);
    f.RemoveColumnFilter(3);
    ASSERT_FALSE(grid.Calls.empty());
    EXPECT_EQ(grid.Calls.back(), "cell 2,0");
}

TEST(GridFilter, ChangesRepaintTheHeaderUnlessTheGridIsGoing)
{
    FakeGrid grid;
    TFilter f(&grid);
    f.Add();
    // Adding repaints the whole header row.
    EXPECT_EQ(grid.Calls, (std::vector<std::string> { "row 0" }));
    grid.Destroying = true;
    grid.Calls.clear();
    // With the grid marked as being destroyed, Clear makes no repaint calls.
    f.Clear();
    EXPECT_TRUE(grid.Calls.empty());
}

TEST(GridFilter, AssignCopiesTheConditionFields)
{
    // Built without a grid, so changes need no grid to repaint.
    TFilter f;
    TFilterData* src = f.Add(9, u"a*", foXOR);
    src->SetCaseSensitive(false);
    src->SetData(fcStripHTML);
    src->SetPrefix(u"<");
    src->SetSuffix(u">");
    src->SetRemoveAccented(true);
    src->SetEnabled(false);
    src->SetMethod(fmLiteral);
    src->SetFilterType(ftEqual);
    src->SetFriendlyName(u"name");

    TFilterData* dst = f.Add();
    dst->Assign(src);
    EXPECT_EQ(dst->GetColumn(), 9);
    EXPECT_EQ(dst->GetCondition(), u"a*");
    EXPECT_EQ(dst->GetOperation(), foXOR);
    EXPECT_FALSE(dst->GetCaseSensitive());
    EXPECT_EQ(dst->GetData(), fcStripHTML);
    EXPECT_EQ(dst->GetPrefix(), u"<");
    EXPECT_EQ(dst->GetSuffix(), u">");
    EXPECT_TRUE(dst->GetRemoveAccented());
    // Not copied.
    EXPECT_TRUE(dst->GetEnabled());
    EXPECT_EQ(dst->GetMethod(), fmExpression);
    EXPECT_EQ(dst->GetFilterType(), ftStartsWith);
    EXPECT_EQ(dst->GetFriendlyName(), u"");

    TFilter other;
    // Assign accepts only a TFilterData; a TFilter source raises EInvalidCast.
    EXPECT_THROW(dst->Assign(&other), EInvalidCast);
}

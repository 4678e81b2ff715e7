#include <gtest/gtest.h>

#include <string>

#include "dropdown/DropDownRowList.h"

using namespace dropdownrows;

TEST(DropDownRowList, CompletionFromTheLookupLines)
{
    TStringList Entries;
    for (const char16_t* E : { u"Apple", u"apricot", u"Banana", u"" })
        Entries.Add(E);
    struct Case {
        String Text, Typed;
        bool Exact;
        int Index;
        String Completed;
    };
    const Case Cases[] = {
        { u"ap", u"ap", false, 0, u"apple" },        // typed letters stay as typed
        { u"ap", u"ap", true, 1, u"apricot" },       // an exact compare skips "Apple"
        { u"BANx", u"BAN", false, 2, u"BANana" },    // only the typed part counts
        { u"cherry", u"cherry", false, -1, u"" },
        { u"x", u"", false, -1, u"" },               // nothing typed names nothing
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(StringToUtf8(C.Typed));
        const TCompletion R = Complete(&Entries, C.Text, C.Typed, C.Exact);
        EXPECT_EQ(R.Index, C.Index);
        EXPECT_EQ(R.Text, C.Completed);
    }
}

TEST(DropDownRowList, NavigationStepsStayInsideTheRows)
{
    struct Case {
        int Index, Count, Delta, Expected;
    };
    const Case Cases[] = {
        { -1, 15, 10, 0 },  // nothing chosen: the first row
        { 2, 15, 10, 12 },
        { 8, 15, 10, 14 },  // a page past the end: the last row
        { 3, 15, -10, 0 },
        { 14, 15, 1, 14 },
        { 0, 15, -1, 0 },
        { 0, 0, 1, -1 },    // no rows
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Index);
        EXPECT_EQ(StepIndex(C.Index, C.Count, C.Delta), C.Expected);
    }
    // Whole rows under a 25-pixel header: 200 gives 7 rows of 22.
    EXPECT_EQ(WholeRowsHeight(200, 0, 25, 22, 6), 185);
    EXPECT_EQ(WholeRowsHeight(200, 0, 25, 0, 6), 200);
}

// The line a text names, compared as the list's IndexOf compares: the
// chosen one where it is among the lines the text names, else the first;
// none where no line is the text.
TEST(DropDownRowList, TheLineATextNames)
{
    TStringList Lines;
    for (const char16_t* L : { u"Apple", u"Banana", u"apple", u"Ban" })
        Lines.Add(L);
    struct Case {
        const char16_t* Text;
        int Chosen;
        bool CaseSensitive;
        int Expected;
    };
    const Case Cases[] = {
        { u"Ban", -1, false, 3 },
        { u"BANANA", 3, false, 1 },
        { u"Apple", -1, false, 0 },  // "apple" is its twin without case
        { u"Apple", 1, false, 0 },   // the chosen line is not among them
        { u"Apple", 2, false, 2 },   // the chosen twin
        { u"Apple", 0, false, 0 },
        { u"Apple", 2, true, 0 },
        { u"apple", -1, true, 2 },
        { u"Cherry", 1, false, -1 },
        { u"", 1, false, -1 },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(StringToUtf8(C.Text) + " " + std::to_string(C.Chosen) + (C.CaseSensitive ? " exact" : ""));
        Lines.SetCaseSensitive(C.CaseSensitive);
        EXPECT_EQ(LineOfText(&Lines, C.Text, C.Chosen), C.Expected);
    }
}

// Backspace typed in an open list takes the tail the lookup completed, or
// else one character, never the text for the lookup word.
TEST(DropDownRowList, BackspaceInAnOpenListTakesTheCompletedTailOrOneCharacter)
{
    struct Case {
        const char* Name;
        String Text;
        int SelectedTail;
        String Word, Left, WordAfter;
    };
    const Case Cases[] = {
        { "a completed tail", u"Banana", 3, u"ban", u"Ban", u"ban" },
        { "the typed word", u"Ban", 0, u"ban", u"Ba", u"ba" },
        { "a value nobody typed", u"Apricot", 0, u"", u"Aprico", u"" },
        { "a whole value selected, nothing typed", u"Apricot", 7, u"", u"Aprico", u"" },
        { "an empty text", u"", 0, u"", u"", u"" },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        String Word = C.Word;
        EXPECT_EQ(BackspaceInList(C.Text, C.SelectedTail, Word), C.Left);
        EXPECT_EQ(Word, C.WordAfter);
    }
}

// Every event of the string grid that grid/ and dropdown/ fire goes through
// the edit session's door (InEditHandler, or InStoreHandler for a store's
// handler), unless it is one of those listed below as fired by an edit's
// own end. The sources are read as they are: a new event fired any other
// way fails here until it goes through the door or is listed with its
// reason.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Fixtures.h"

namespace fs = std::filesystem;

namespace {

// Events fired outside the door, by why no open edit's handler is among
// them: each is fired by an edit's own end, inside its steps, where what a
// handler changes ends nothing.
const std::map<std::string, std::vector<std::string>> kOutsideTheDoor = {
    // The end's validation of the typed text: the string validation follows
    // the record itself (the value goes where the record stands after the
    // handler), the wide one runs inside the validating step.
    { "the end's validation", { "OnCellValidate", "OnCellValidateWide" } },
    // The end's notices, fired where the value already went into its record
    // or goes there by its stored row, or once the edit is over: a text or
    // fixed cell's OnEditingDone and OnEditCellDone, a form control's
    // OnControlEditDone, and the date picker's close-up the end's own closing
    // of its windows causes.
    { "the end's notices", { "OnControlEditDone", "OnDatePickerCloseUp", "OnEditCellDone", "OnEditingDone" } },
};

// The doors: a handler called inside their argument list runs inside the
// open edit's session.
const char* const kDoors[] = { "InEditHandler", "InStoreHandler" };

// The names a grid goes by where another class fires its events.
const std::set<std::string> kGridNames = { "G", "Grid", "FGrid" };

std::string Read(const fs::path& File)
{
    std::ifstream In(File, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
}

// The text with comments and string literals blanked (lines kept).
std::string Code(const std::string& Text)
{
    std::string Out = Text;
    for (std::size_t i = 0; i < Out.size(); ++i) {
        if (Out.compare(i, 2, "//") == 0) {
            while (i < Out.size() && Out[i] != '\n')
                Out[i++] = ' ';
        } else if (Out.compare(i, 2, "/*") == 0) {
            const std::size_t End = Out.find("*/", i + 2);
            const std::size_t Stop = End == std::string::npos ? Out.size() : End + 2;
            for (; i < Stop; ++i)
                if (Out[i] != '\n')
                    Out[i] = ' ';
            --i;
        } else if (Out[i] == '"' || (Out[i] == '\'' && i > 0 && !std::isalnum(static_cast<unsigned char>(Out[i - 1])))) {
            const char Quote = Out[i];
            for (++i; i < Out.size() && Out[i] != Quote; ++i) {
                if (Out[i] == '\\')
                    Out[i++] = ' ';
                if (i < Out.size() && Out[i] != '\n')
                    Out[i] = ' ';
            }
        }
    }
    return Out;
}

bool IdentChar(char C) { return std::isalnum(static_cast<unsigned char>(C)) || C == '_'; }

struct TToken {
    std::size_t At;
    std::string Name;
};

// The identifiers starting "On" and an upper-case letter.
std::vector<TToken> EventNames(const std::string& Code)
{
    std::vector<TToken> Names;
    for (std::size_t i = 0; i + 2 < Code.size(); ++i) {
        if (Code[i] != 'O' || Code[i + 1] != 'n' || !std::isupper(static_cast<unsigned char>(Code[i + 2]))
            || (i > 0 && IdentChar(Code[i - 1])))
            continue;
        std::size_t End = i;
        while (End < Code.size() && IdentChar(Code[End]))
            ++End;
        Names.push_back({ i, Code.substr(i, End - i) });
        i = End;
    }
    return Names;
}

std::size_t SkipSpace(const std::string& S, std::size_t i)
{
    while (i < S.size() && std::isspace(static_cast<unsigned char>(S[i])))
        ++i;
    return i;
}

// The grid's events: its members declared "Type OnName;".
std::set<std::string> GridEvents(const std::string& Header)
{
    std::set<std::string> Events;
    for (const TToken& T : EventNames(Header)) {
        const std::size_t After = SkipSpace(Header, T.At + T.Name.size());
        std::size_t Before = T.At;
        while (Before > 0 && std::isspace(static_cast<unsigned char>(Header[Before - 1])))
            --Before;
        if (After < Header.size() && Header[After] == ';' && Before > 0
            && (IdentChar(Header[Before - 1]) || Header[Before - 1] == '>'))
            Events.insert(T.Name);
    }
    return Events;
}

// The spans of the doors' argument lists.
std::vector<std::pair<std::size_t, std::size_t>> DoorSpans(const std::string& Code)
{
    std::vector<std::pair<std::size_t, std::size_t>> Spans;
    for (const char* Door : kDoors)
        for (std::size_t At = Code.find(Door); At != std::string::npos; At = Code.find(Door, At + 1)) {
            std::size_t i = SkipSpace(Code, At + std::string(Door).size());
            if (i >= Code.size() || Code[i] != '(')
                continue;
            int Depth = 0;
            const std::size_t Open = i;
            for (; i < Code.size(); ++i) {
                Depth += Code[i] == '(' ? 1 : Code[i] == ')' ? -1 : 0;
                if (Depth == 0)
                    break;
            }
            Spans.push_back({ Open, i });
        }
    return Spans;
}

struct TCall {
    std::string File;
    int Line;
    std::string Event;
    bool InDoor;
};

// The calls of the grid's events in one source: "OnName(" in the grid's
// own members, "Grid->OnName(" (or G., FGrid->) elsewhere, each told as
// made inside a door's argument list or not.
std::vector<TCall> EventCalls(const fs::path& File, const std::set<std::string>& Events)
{
    const std::string Text = Code(Read(File));
    const bool GridMembers = Text.find("TDedOzovedUrad::") != std::string::npos;
    const auto Spans = DoorSpans(Text);
    std::vector<TCall> Calls;
    for (const TToken& T : EventNames(Text)) {
        if (!Events.count(T.Name))
            continue;
        const std::size_t After = SkipSpace(Text, T.At + T.Name.size());
        if (After >= Text.size() || Text[After] != '(')
            continue;
        std::size_t Before = T.At;
        while (Before > 0 && std::isspace(static_cast<unsigned char>(Text[Before - 1])))
            --Before;
        bool Qualified = false;
        if (Before >= 2 && Text.compare(Before - 2, 2, "->") == 0) {
            Qualified = true;
            Before -= 2;
        } else if (Before >= 1 && Text[Before - 1] == '.') {
            Qualified = true;
            Before -= 1;
        }
        if (Qualified) {
            std::size_t From = Before;
            while (From > 0 && IdentChar(Text[From - 1]))
                --From;
            if (!kGridNames.count(Text.substr(From, Before - From)))
                continue;
        } else {
            // A declaration or a definition, or another class's event.
            if (!GridMembers || (Before >= 2 && Text.compare(Before - 2, 2, "::") == 0)
                || (Before > 0 && IdentChar(Text[Before - 1])))
                continue;
        }
        bool Inside = false;
        for (const auto& [Open, Close] : Spans)
            Inside = Inside || (T.At > Open && T.At < Close);
        Calls.push_back({ File.string(), 1 + int(std::count(Text.begin(), Text.begin() + long(T.At), '\n')), T.Name,
            Inside });
    }
    return Calls;
}

std::vector<TCall> CallsOutsideTheDoor(const fs::path& File, const std::set<std::string>& Events)
{
    std::vector<TCall> Calls = EventCalls(File, Events);
    std::erase_if(Calls, [](const TCall& C) { return C.InDoor; });
    return Calls;
}

fs::path SourceRoot() { return testsupport::FixturesDir().parent_path().parent_path(); }

} // namespace

TEST(GridEventDoor, EveryEventFiredOutsideTheDoorIsListedWithItsReason)
{
    const fs::path Root = SourceRoot();
    ASSERT_TRUE(fs::exists(Root / "grid/core/DedOzovedUrad.h")) << Root;
    const std::set<std::string> Events = GridEvents(Code(Read(Root / "grid/core/DedOzovedUrad.h")));
    // The events a user's edit fires are among them.
    for (const char* Event : { "OnEditChange", "OnUnitChanged", "OnColorSelected", "OnImageSelected",
             "OnDropDownHeaderButtonClick", "OnDropDownFooterButtonClick", "OnDateTimeChange" })
        EXPECT_TRUE(Events.count(Event)) << Event;
    std::set<std::string> Listed;
    for (const auto& [Reason, Names] : kOutsideTheDoor)
        Listed.insert(Names.begin(), Names.end());
    std::set<std::string> Fired, ThroughTheDoor;
    for (const char* Folder : { "grid", "dropdown" })
        for (const fs::directory_entry& E : fs::recursive_directory_iterator(Root / Folder)) {
            const std::string Ext = E.path().extension().string();
            if (!E.is_regular_file() || (Ext != ".cpp" && Ext != ".h" && Ext != ".inc" && Ext != ".inl"))
                continue;
            for (const TCall& C : EventCalls(E.path(), Events)) {
                (C.InDoor ? ThroughTheDoor : Fired).insert(C.Event);
                EXPECT_TRUE(C.InDoor || Listed.count(C.Event))
                    << C.File << ":" << C.Line << ": " << C.Event << " is fired outside the edit session's door";
            }
        }
    // The scan finds the calls it is to judge: those of a user's edit, the
    // grid's own input, a member's change and a paint, which go through
    // the door, and the end's own, which do not.
    for (const char* Event : { "OnEditChange", "OnUnitChanged", "OnColorSelected", "OnImageSelected",
             "OnDropDownHeaderButtonClick", "OnDropDownFooterButtonClick", "OnDateTimeChange", "OnClickCell",
             "OnCellChanging", "OnFilterDone", "OnGetCellColor", "OnSaveCell", "OnPrintPage" })
        EXPECT_TRUE(ThroughTheDoor.count(Event)) << Event << " is not found fired through the door";
    EXPECT_TRUE(Fired.count("OnEditingDone"));
    // A listed event no longer fired outside the door leaves the list.
    for (const std::string& Name : Listed)
        EXPECT_TRUE(Fired.count(Name)) << Name << " is listed but fired only through the door";
}

// The scan itself: a call outside the door is found, one inside is not,
// nor another class's event of the same name.
TEST(GridEventDoor, TheScanTellsACallInsideTheDoorFromOneOutside)
{
    testsupport::TempDir Dir;
    const fs::path File = Dir / "Sample.cpp";
    std::ofstream(File) << "void TDedOzovedUrad::A()\n{\n    InEditHandler([&] { OnEditChange(this, 1, 2, T); });\n"
                           "    if (OnEditChange)\n        OnEditChange(this, 1, 2, T);\n"
                           "    Other->OnEditChange(this);\n    // OnEditChange(this);\n"
                           "    Grid->InStoreHandler(C, R, [&] { Grid->OnImageSelected(Grid, C, R, I); });\n"
                           "    FGrid->OnImageSelected(FGrid, C, R, I);\n}\n";
    const auto Calls = CallsOutsideTheDoor(File, { "OnEditChange", "OnImageSelected" });
    ASSERT_EQ(Calls.size(), 2u);
    EXPECT_EQ(Calls[0].Line, 5);
    EXPECT_EQ(Calls[0].Event, "OnEditChange");
    EXPECT_EQ(Calls[1].Line, 9);
    EXPECT_EQ(Calls[1].Event, "OnImageSelected");
    // The calls inside the doors are found as such.
    std::vector<int> InDoorLines;
    for (const TCall& C : EventCalls(File, { "OnEditChange", "OnImageSelected" }))
        if (C.InDoor)
            InDoorLines.push_back(C.Line);
    EXPECT_EQ(InDoorLines, (std::vector<int> { 3, 8 }));
}

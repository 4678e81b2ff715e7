#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "dropdown/LumCalculatorDropdown.h"
#include "dropdown/LumColorPickerDropDown.h"
#include "dropdown/LumDetailDropDown.h"
#include "dropdown/LumDropDownForm.h"
#include "dropdown/LumImagePickerDropDown.h"
#include "dropdown/LumMemoDropDown.h"
#include "dropdown/LumMultiColumnDropDown.h"
#include "dropdown/LumRirEvozDropDown.h"
#include "dropdown/LumTimePickerDropDown.h"
#include "dropdown/LumTrackBarDropDown.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls_List.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"

namespace {

// One drop-down editor: how it is made with its content, how a program sets
// its value number n (0, 1 or 2) and how the value reads back (everything
// an Escape must give back: text, entry, colour, lines or time).
struct EscapeFamily {
    const char* Name;
    std::function<TLumCustomDropDown*(TForm*)> Make;
    std::function<void(TLumCustomDropDown*, int)> Set;
    std::function<String(TLumCustomDropDown*)> Get;
    // Values are list entries: in the open window the user moves from
    // value 0 to value 2 with the arrows and takes it with Return. Else a
    // program sets value 2 there and F4 closes keeping it.
    bool ChosenByKeys { true };
    bool NeedsGdiplus { false };
    // Typed into the edit: a text naming no entry, and one naming an entry
    // (nullptr where the edit takes no typing, or has no entries).
    const char16_t* TypedNoEntry { nullptr };
    const char16_t* TypedEntry { nullptr };
    // The start of entry 3 that the edit completes (nullptr: none completes).
    const char16_t* TypedStart { nullptr };
    // Escape in the closed edit takes the entry its text names.
    bool EscapeTakesNamedEntry { false };
};

template<class T>
T* EditorAs(TLumCustomDropDown* D) { return static_cast<T*>(D); }

String IndexAndText(int Index, const String& Text) { return IntToStr(Index) + u" " + Text; }

// Entry 2 repeats entry 0's text, so only the index tells them apart; entry
// 4's text starts entry 1's.
const char16_t* const Fruits[] = { u"Apple", u"Banana", u"Apple", u"Cherry", u"Ban" };

const EscapeFamily EscapeFamilies[] = {
    { "memo",
        [](TForm* F) -> TLumCustomDropDown* { return new TLumMemoDropDown(F); },
        [](TLumCustomDropDown* D, int n) {
            const char16_t* Lines[] = { u"one\ntwo\nthree", u"alpha\nbeta", u"x\ny\nz\nw" };
            TStringList L;
            L.SetText(Lines[n]);
            EditorAs<TLumMemoDropDown>(D)->SetMemoText(&L);
        },
        [](TLumCustomDropDown* D) { return EditorAs<TLumMemoDropDown>(D)->GetMemoText()->GetText() + u"|" + D->GetText(); },
        false, false, u"typed line" },
    { "image picker",
        [](TForm* F) -> TLumCustomDropDown* {
            auto* P = new TLumImagePickerDropDown(F);
            for (const char16_t* c : { u"a", u"b", u"a", u"d" })
                P->GetItems()->Add()->SetCaption(c);
            return P;
        },
        [](TLumCustomDropDown* D, int n) { EditorAs<TLumImagePickerDropDown>(D)->SetItemIndex(n); },
        [](TLumCustomDropDown* D) { return IndexAndText(EditorAs<TLumImagePickerDropDown>(D)->GetItemIndex(), D->GetText()); } },
    { "detail",
        [](TForm* F) -> TLumCustomDropDown* {
            auto* P = new TLumDetailDropDown(F);
            for (const char16_t* c : Fruits)
                P->GetItems()->Add()->SetCaption(c);
            return P;
        },
        [](TLumCustomDropDown* D, int n) { EditorAs<TLumDetailDropDown>(D)->SetItemIndex(n); },
        [](TLumCustomDropDown* D) { return IndexAndText(EditorAs<TLumDetailDropDown>(D)->GetItemIndex(), D->GetText()); },
        true, false, u"Durian", u"Banana", u"Ch", true },
    { "multi-column",
        [](TForm* F) -> TLumCustomDropDown* {
            auto* P = new LumMultiColumnDropDown::TLumMultiColumnDropDown(F);
            P->GetColumns()->Add()->SetHeader(u"Name");
            P->BeginUpdate();
            for (const char16_t* c : Fruits)
                P->GetItems()->Add()->GetText()->Add(c);
            P->EndUpdate();
            return P;
        },
        [](TLumCustomDropDown* D, int n) { EditorAs<LumMultiColumnDropDown::TLumMultiColumnDropDown>(D)->SetItemIndex(n); },
        [](TLumCustomDropDown* D) {
            return IndexAndText(EditorAs<LumMultiColumnDropDown::TLumMultiColumnDropDown>(D)->GetItemIndex(), D->GetText());
        },
        true, false, u"Durian", u"Banana", u"Ch" },
    { "grid",
        [](TForm* F) -> TLumCustomDropDown* {
            auto* P = new DuzEzirezUderArirOver::TLumRirEvozDropDown(F);
            P->GetColumns()->Add()->SetHeader(u"Name");
            P->BeginUpdate();
            for (const char16_t* c : Fruits)
                P->GetItems()->Add()->GetText()->Add(c);
            P->EndUpdate();
            return P;
        },
        [](TLumCustomDropDown* D, int n) { EditorAs<DuzEzirezUderArirOver::TLumRirEvozDropDown>(D)->SetItemIndex(n); },
        [](TLumCustomDropDown* D) {
            return IndexAndText(EditorAs<DuzEzirezUderArirOver::TLumRirEvozDropDown>(D)->GetItemIndex(), D->GetText());
        },
        true, false, u"Durian", u"Banana", u"Ch", true },
    { "colour picker",
        [](TForm* F) -> TLumCustomDropDown* {
            auto* P = new TLumColorPickerDropDown(F);
            P->BeginUpdate();
            P->AddDefaultColors();
            P->EndUpdate();
            return P;
        },
        [](TLumCustomDropDown* D, int n) { EditorAs<TLumColorPickerDropDown>(D)->SetItemIndex(n); },
        [](TLumCustomDropDown* D) {
            auto* P = EditorAs<TLumColorPickerDropDown>(D);
            return IndexAndText(P->GetItemIndex(), IntToHex(int(P->GetSelectedColor()), 8) + u"|" + D->GetText());
        } },
    { "time picker",
        [](TForm* F) -> TLumCustomDropDown* { return new TLumTimePickerDropDown(F); },
        [](TLumCustomDropDown* D, int n) { EditorAs<TLumTimePickerDropDown>(D)->SetTime(EncodeTime(Word(n + 7), 15, 0, 0)); },
        [](TLumCustomDropDown* D) { return FloatToStr(EditorAs<TLumTimePickerDropDown>(D)->GetTime()) + u"|" + D->GetText(); },
        false, true },
    { "plain",
        [](TForm* F) -> TLumCustomDropDown* { return new TLumDropDown(F); },
        [](TLumCustomDropDown* D, int n) { D->SetText(IntToStr(100 + n)); },
        [](TLumCustomDropDown* D) { return D->GetText(); }, false, false, u"typed text" },
    { "control",
        [](TForm* F) -> TLumCustomDropDown* {
            auto* P = new TLumControlDropDown(F);
            auto* List = new TListBox(F);
            List->SetParent(F);
            List->SetBounds(0, 200, 120, 80);
            List->GetItems()->Add(u"one");
            P->SetControl(List);
            return P;
        },
        [](TLumCustomDropDown* D, int n) { D->SetText(IntToStr(100 + n)); },
        [](TLumCustomDropDown* D) { return D->GetText(); }, false, false, u"typed text" },
    { "track bar",
        [](TForm* F) -> TLumCustomDropDown* { return new TLumTrackBarDropDown(F); },
        [](TLumCustomDropDown* D, int n) { EditorAs<TLumTrackBarDropDown>(D)->SetPosition(2 + 3 * n); },
        [](TLumCustomDropDown* D) { return IntToStr(EditorAs<TLumTrackBarDropDown>(D)->GetPosition()) + u"|" + D->GetText(); },
        false },
    { "calculator",
        [](TForm* F) -> TLumCustomDropDown* {
            auto* P = new TLumCalculatorDropdown(F);
            P->SetShowThousandSeparator(true);
            return P;
        },
        [](TLumCustomDropDown* D, int n) { EditorAs<TLumCalculatorDropdown>(D)->SetValue(1000 * (n + 1)); },
        [](TLumCustomDropDown* D) { return D->GetText(); }, false, false, u"123.5" },
};

void Pump() { Application->ProcessMessages(); }

void Key(WORD K)
{
    Headless::Key(K);
    Pump();
}

void Focus(TLumCustomDropDown* D)
{
    D->SetFocus();
    Pump();
    ASSERT_TRUE(D->Focused());
}

// What the edit's own Backspace leaves of its text: the selection, else the
// character before the caret.
String Backspaced(TLumCustomDropDown* D)
{
    String Text = D->GetEditText();
    const std::size_t Start = std::size_t(D->GetSelStart()), Length = std::size_t(D->GetSelLength());
    if (Length > 0)
        Text.erase(Start, Length);
    else if (Start > 0)
        Text.erase(Start - 1, 1);
    return Text;
}

// A way the edit comes to its text.
struct Way {
    const char* Name;
    // False where the way is not one this editor has.
    std::function<bool(const EscapeFamily&, TLumCustomDropDown*)> Reach;
    // The entry the text then names that is not the chosen one (-1: none).
    int Names { -1 };
};

// Typed over a value chosen before, whose entry the text may not name.
std::function<bool(const EscapeFamily&, TLumCustomDropDown*)> Typing(const char16_t* EscapeFamily::*Text)
{
    return [Text](const EscapeFamily& F, TLumCustomDropDown* D) {
        if (!(F.*Text))
            return false;
        F.Set(D, 1);
        Focus(D);
        D->SelectAll();
        Headless::Type(F.*Text);
        Pump();
        EXPECT_EQ(D->GetText(), F.*Text);
        return true;
    };
}

const Way Ways[] = {
    { "set by the program", [](const EscapeFamily& F, TLumCustomDropDown* D) { F.Set(D, 1); return true; } },
    { "typed, naming no entry", Typing(&EscapeFamily::TypedNoEntry) },
    { "typed, naming an entry", Typing(&EscapeFamily::TypedEntry) },
    { "completed",
        [](const EscapeFamily& F, TLumCustomDropDown* D) {
            if (!F.TypedStart)
                return false;
            F.Set(D, 3);
            const String Entry = D->GetText();
            F.Set(D, 1);
            Focus(D);
            D->SelectAll();
            Headless::Type(F.TypedStart);
            Pump();
            EXPECT_EQ(D->GetText(), Entry);
            EXPECT_GT(D->GetSelLength(), 0) << "the completed tail is selected";
            return true;
        } },
    { "chosen from the list",
        [](const EscapeFamily& F, TLumCustomDropDown* D) {
            if (!F.ChosenByKeys)
                return false;
            F.Set(D, 2);
            const String Third = F.Get(D);
            F.Set(D, 0);
            D->ShowDropDown();
            Pump();
            EXPECT_TRUE(D->GetDroppedDown());
            Key(VK_DOWN);
            Key(VK_DOWN);
            Key(VK_RETURN);
            EXPECT_FALSE(D->GetDroppedDown());
            EXPECT_EQ(F.Get(D), Third) << "entry 2 chosen";
            return true;
        } },
    // Backspace completes nothing, so the text comes to name another entry.
    { "shortened to name another entry",
        [](const EscapeFamily& F, TLumCustomDropDown* D) {
            if (!F.TypedEntry)
                return false;
            F.Set(D, 1);
            Focus(D);
            Key(VK_END);
            for (int i = 0; i < 3; ++i)
                Key(VK_BACK);
            EXPECT_EQ(D->GetText(), u"Ban");
            return true;
        },
        4 },
};

struct DropDownEscape : ::testing::Test {
    THeadlessSession Session;
    std::unique_ptr<TForm> Form;

    void SetUp() override { InstallDeviceContextFactory(); }
    TLumCustomDropDown* Make(const EscapeFamily& F)
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 500, 400);
        TLumCustomDropDown* D = F.Make(Form.get());
        D->SetParent(Form.get());
        D->SetBounds(20, 20, 200, 22);
        Form->Show();
        Pump();
        return D;
    }
    // The value entry n gives, read from the drop-down being tested.
    static String ValueOf(const EscapeFamily& F, TLumCustomDropDown* D, int n)
    {
        F.Set(D, n);
        return F.Get(D);
    }
};

} // namespace

// Escape cancels a close: in a closed edit it closes nothing, so the value a
// program set or an accepted close left stays. In an open window it still
// brings back the value the window opened with.
TEST_F(DropDownEscape, AClosedEditKeepsItsValueAndAnOpenWindowGivesBackItsOpeningValue)
{
    for (const EscapeFamily& F : EscapeFamilies) {
        SCOPED_TRACE(F.Name);
        if (F.NeedsGdiplus && !EnsureGdiplusStarted())
            continue;
        TLumCustomDropDown* D = Make(F);
        const auto Value = [&](int n) {
            F.Set(D, n);
            return F.Get(D);
        };
        const String V0 = Value(0), V2 = Value(2), V1 = Value(1);

        // Never opened: the value the program set stays.
        Focus(D);
        Key(VK_ESCAPE);
        EXPECT_EQ(F.Get(D), V1) << "before any opening";

        // Opened at one value, closed keeping another.
        F.Set(D, 0);
        D->ShowDropDown();
        Pump();
        ASSERT_TRUE(D->GetDroppedDown());
        if (F.ChosenByKeys) {
            Key(VK_DOWN);
            Key(VK_DOWN);
            Key(VK_RETURN);
        } else {
            F.Set(D, 2);
            Key(VK_F4);
        }
        ASSERT_FALSE(D->GetDroppedDown());
        ASSERT_EQ(F.Get(D), V2);
        Focus(D);
        Key(VK_ESCAPE);
        EXPECT_EQ(F.Get(D), V2) << "after an accepted close";

        // Set by the program since the last opening.
        F.Set(D, 1);
        Key(VK_ESCAPE);
        EXPECT_EQ(F.Get(D), V1) << "set after the last opening";

        // Escape in the open window brings back the opening value.
        F.Set(D, 1);
        D->ShowDropDown();
        Pump();
        ASSERT_TRUE(D->GetDroppedDown());
        F.Set(D, 0);
        ASSERT_EQ(F.Get(D), V0);
        Key(VK_ESCAPE);
        EXPECT_FALSE(D->GetDroppedDown());
        EXPECT_EQ(F.Get(D), V1) << "Escape in the open window";
        Form.reset();
    }
}

// However the edit came to its value (a program, typing that names an entry
// or none, a completion, a pick from the list of an entry whose text an
// earlier entry has, Backspaces), Escape gives back what the edit showed: in
// the closed edit it changes nothing, but for taking the entry the text
// names where the drop-down keeps its entry with its text; in the open window
// it undoes the moves made there, and so does losing the activation where
// that cancels. OnDropUp sees the value the close leaves.
TEST_F(DropDownEscape, GivesBackTheTextAndEntryTheEditShowedHoweverItCameThere)
{
    for (const EscapeFamily& F : EscapeFamilies) {
        if (F.NeedsGdiplus && !EnsureGdiplusStarted())
            continue;
        for (const Way& W : Ways) {
            SCOPED_TRACE(std::string(F.Name) + ", " + W.Name);
            TLumCustomDropDown* D = Make(F);
            const String Named = W.Names >= 0 ? ValueOf(F, D, W.Names) : String();
            if (!W.Reach(F, D)) {
                Form.reset();
                continue;
            }
            String Before = F.Get(D);
            String AtDropUp;
            D->OnDropUp = [&](TObject*, bool) { AtDropUp = F.Get(D); };

            Focus(D);
            Key(VK_ESCAPE);
            if (W.Names >= 0 && F.EscapeTakesNamedEntry)
                Before = Named;
            EXPECT_EQ(F.Get(D), Before) << "Escape in the closed edit";

            // Moves in the open window: the arrows in a list, the program
            // elsewhere.
            const auto OpenAndMove = [&] {
                D->ShowDropDown();
                Pump();
                ASSERT_TRUE(D->GetDroppedDown());
                if (F.ChosenByKeys) {
                    Key(VK_DOWN);
                    if (F.Get(D) == Before)
                        Key(VK_UP);  // the last entry
                } else {
                    F.Set(D, 2);
                    if (F.Get(D) == Before)
                        F.Set(D, 0);
                }
                ASSERT_NE(F.Get(D), Before) << "the move changed nothing";
                AtDropUp = u"no OnDropUp";
            };
            OpenAndMove();
            Key(VK_ESCAPE);
            EXPECT_FALSE(D->GetDroppedDown());
            EXPECT_EQ(F.Get(D), Before) << "Escape in the open window";
            EXPECT_EQ(AtDropUp, Before) << "OnDropUp of Escape";

            OpenAndMove();
            if (D->GetDropDownForm()->GetCancelOnDeActivate()) {
                Headless::Click(Form->ClientToScreen(TPoint(480, 380)));
                Pump();
                EXPECT_FALSE(D->GetDroppedDown());
                EXPECT_EQ(F.Get(D), Before) << "the window losing the activation";
                EXPECT_EQ(AtDropUp, Before) << "OnDropUp of losing the activation";
            }
            Form.reset();
        }
    }
}

// Return in the closed edit takes the entry its text names, and a chosen
// entry is that entry even where an earlier one has the same text.
TEST_F(DropDownEscape, ReturnTakesTheEntryTheTextNamesAndKeepsAChosenTwin)
{
    for (const EscapeFamily& F : EscapeFamilies) {
        if (!F.TypedEntry)
            continue;
        for (const Way& W : Ways) {
            SCOPED_TRACE(std::string(F.Name) + ", " + W.Name);
            TLumCustomDropDown* D = Make(F);
            const String Named = W.Names >= 0 ? ValueOf(F, D, W.Names) : String();
            if (W.Reach(F, D)) {
                const String Before = F.Get(D);
                Focus(D);
                Key(VK_RETURN);
                EXPECT_EQ(F.Get(D), W.Names >= 0 ? Named : Before);
            }
            Form.reset();
        }
    }
}

// Backspace takes from what the edit shows what an edit's Backspace takes
// (the selection, else the character before the caret), however the text
// came there. Typed in an open list, it takes the last character (there the
// edit's selection is what a pick left, not the user's); Escape then gives
// the opening text back.
TEST_F(DropDownEscape, BackspaceTakesOneCharacterOfWhatTheEditShows)
{
    for (const EscapeFamily& F : EscapeFamilies) {
        if (F.NeedsGdiplus && !EnsureGdiplusStarted())
            continue;
        for (const Way& W : Ways) {
            SCOPED_TRACE(std::string(F.Name) + ", " + W.Name);
            TLumCustomDropDown* D = Make(F);
            if (!D->GetEditorEnabled() || !W.Reach(F, D)) {
                Form.reset();
                continue;
            }
            Focus(D);
            const auto Backspace = [&](const char* Where) {
                const String Expected = Backspaced(D);
                Key(VK_BACK);
                EXPECT_EQ(D->GetEditText(), Expected) << Where;
            };
            Backspace("as the way left the edit");
            Key(VK_END);
            Backspace("at the end");
            Backspace("at the end again");

            if (F.ChosenByKeys) {
                Key(VK_END);
                const String Opening = D->GetEditText();
                D->ShowDropDown();
                Pump();
                ASSERT_TRUE(D->GetDroppedDown());
                const String Shown = D->GetEditText();
                Key(VK_BACK);
                EXPECT_TRUE(D->GetDroppedDown());
                EXPECT_EQ(D->GetEditText(), Shown.substr(0, Shown.size() - 1)) << "in the open list";
                Key(VK_ESCAPE);
                EXPECT_EQ(D->GetEditText(), Opening) << "Escape after it";
            }
            Form.reset();
        }
    }
}

// Escape in the closed edit takes the entry the text names, as Return does:
// the chosen one where it is among the entries the text names, else the
// first of them (the detail drop-down announces a new one); a text that
// names none leaves the entry and the text as they are.
TEST_F(DropDownEscape, EscapeTakesTheEntryTheTextNames)
{
    struct Case {
        int Chosen;  // before the text is written
        const char16_t* Text;
        int Entry;  // after Escape
        int Selects;
    };
    const Case Cases[] = {
        { 1, u"Ban", 4, 1 },
        { 1, u"Cherry", 3, 1 },
        { 1, u"Banana", 1, 0 },
        { 1, u"Durian", 1, 0 },  // names none
        { -1, u"Durian", -1, 0 },
        { 1, u"Apple", 0, 1 },   // entries 0 and 2, neither chosen: the first
        { 2, u"Apple", 2, 0 },   // the chosen twin stays
        { 0, u"Apple", 0, 0 },
        { -1, u"Apple", 0, 1 },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(std::to_string(C.Chosen) + " " + StringToUtf8(C.Text));
        for (const EscapeFamily& F : EscapeFamilies) {
            if (!F.EscapeTakesNamedEntry)
                continue;
            SCOPED_TRACE(F.Name);
            TLumCustomDropDown* D = Make(F);
            F.Set(D, C.Chosen);
            int Selects = 0;
            if (auto* P = dynamic_cast<TLumDetailDropDown*>(D))
                P->OnSelect = [&](TObject*) { ++Selects; };
            D->SetText(C.Text);
            Focus(D);
            Key(VK_ESCAPE);
            EXPECT_EQ(F.Get(D), IndexAndText(C.Entry, C.Text));
            if (dynamic_cast<TLumDetailDropDown*>(D)) {
                EXPECT_EQ(Selects, C.Selects);
            }
            // Return in the same state takes the same entry.
            F.Set(D, C.Chosen);
            D->SetText(C.Text);
            Key(VK_RETURN);
            EXPECT_EQ(F.Get(D), IndexAndText(C.Entry, C.Text)) << "Return";
            Form.reset();
        }
    }
}

namespace {

// The drop-downs that look typed text up, each way they look it up.
struct LookupKind {
    const char* Name;
    const char* Family;  // in EscapeFamilies
    std::function<void(TLumCustomDropDown*)> Configure;
};

const LookupKind LookupKinds[] = {
    { "detail", "detail", [](TLumCustomDropDown*) { } },
    { "multi-column", "multi-column", [](TLumCustomDropDown*) { } },
    { "multi-column, incremental", "multi-column",
        [](TLumCustomDropDown* D) { EditorAs<LumMultiColumnDropDown::TLumMultiColumnDropDown>(D)->SetLookupIncr(true); } },
    { "grid, lookup", "grid", [](TLumCustomDropDown*) { } },
    { "grid, narrowing down", "grid",
        [](TLumCustomDropDown* D) {
            EditorAs<DuzEzirezUderArirOver::TLumRirEvozDropDown>(D)->SetLookupMethod(DuzEzirezUderArirOver::lmNarrowDown);
        } },
};

const EscapeFamily& FamilyNamed(const char* Name)
{
    for (const EscapeFamily& F : EscapeFamilies)
        if (std::string(F.Name) == Name)
            return F;
    throw std::logic_error(Name);
}

} // namespace

// Characters typed after a value the edit did not get by typing (a
// program's, a pick's) only type: the lookup runs on the typed word only
// while it is what the edit shows before the caret. Typed into an empty or
// wholly selected edit, the word is looked up and completed.
TEST_F(DropDownEscape, TypingAfterAValueOnlyTypesAndAFreshWordIsLookedUp)
{
    struct Case {
        const char* Name;
        // Brings the edit to its value and places the caret.
        std::function<void(const EscapeFamily&, TLumCustomDropDown*)> Before;
        const char16_t* Typed;
        const char16_t* Expected;  // entry and text, upper-cased
        const char16_t* Selected;  // what the edit then has selected
    };
    const auto Program = [](const EscapeFamily& F, TLumCustomDropDown* D) {
        F.Set(D, 1);
        Focus(D);
        Key(VK_END);
    };
    const auto Picked = [](const EscapeFamily& F, TLumCustomDropDown* D) {
        F.Set(D, 0);
        Focus(D);
        D->ShowDropDown();
        Pump();
        ASSERT_TRUE(D->GetDroppedDown());
        Key(VK_DOWN);
        Key(VK_RETURN);
        ASSERT_FALSE(D->GetDroppedDown());
        ASSERT_EQ(F.Get(D), u"1 Banana");
        Key(VK_END);
    };
    const auto Empty = [](const EscapeFamily& F, TLumCustomDropDown* D) {
        F.Set(D, -1);
        Focus(D);
    };
    const auto WhollySelected = [](const EscapeFamily& F, TLumCustomDropDown* D) {
        F.Set(D, 1);
        Focus(D);
        D->SelectAll();
    };
    // A word typed before the program's value is no part of what is typed
    // over that value.
    const auto AfterAnEarlierWord = [](const EscapeFamily& F, TLumCustomDropDown* D) {
        F.Set(D, -1);
        Focus(D);
        Headless::Type(u"a");
        Pump();
        F.Set(D, 1);
        D->SelectAll();
    };
    const Case Cases[] = {
        { "set by the program", Program, u"c", u"1 BANANAC", u"" },
        { "set by the program", Program, u" c", u"1 BANANA C", u"" },
        { "set by the program", Program, u" split", u"1 BANANA SPLIT", u"" },
        { "picked from the list", Picked, u"c", u"1 BANANAC", u"" },
        { "picked from the list", Picked, u" c", u"1 BANANA C", u"" },
        { "typed into the empty edit", Empty, u"c", u"3 CHERRY", u"herry" },
        { "typed into the empty edit", Empty, u"ch", u"3 CHERRY", u"erry" },
        // Shift is released between the capital and the next letter.
        { "typed into the empty edit", Empty, u"Ch", u"3 CHERRY", u"erry" },
        { "typed over the whole value", WhollySelected, u"c", u"3 CHERRY", u"herry" },
        { "typed over the whole value after an earlier word", AfterAnEarlierWord, u"c", u"3 CHERRY", u"herry" },
    };
    for (const LookupKind& K : LookupKinds) {
        const EscapeFamily& F = FamilyNamed(K.Family);
        for (const Case& C : Cases) {
            SCOPED_TRACE(std::string(K.Name) + ", " + C.Name + ", \"" + StringToUtf8(C.Typed) + "\"");
            TLumCustomDropDown* D = Make(F);
            K.Configure(D);
            C.Before(F, D);
            Headless::Type(C.Typed);
            Pump();
            EXPECT_EQ(AnsiUpperCase(F.Get(D)), C.Expected);
            EXPECT_EQ(D->GetEditText().substr(std::size_t(D->GetSelStart()), std::size_t(D->GetSelLength())), C.Selected);
            Form.reset();
        }
    }
}

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "dropdown/LumColorPickerDropDown.h"
#include "dropdown/LumDetailDropDown.h"
#include "dropdown/LumImagePickerDropDown.h"
#include "dropdown/LumMemoDropDown.h"
#include "dropdown/LumMultiColumnDropDown.h"
#include "dropdown/LumRirEvozDropDown.h"
#include "dropdown/LumTimePickerDropDown.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"

namespace {

// One drop-down editor: how it is made with its content, how a program sets
// its value number n (0, 1 or 2) and how the value reads back.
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
};

template<class T>
T* EditorAs(TLumCustomDropDown* D) { return static_cast<T*>(D); }

String IndexAndText(int Index, const String& Text) { return IntToStr(Index) + u" " + Text; }

const EscapeFamily EscapeFamilies[] = {
    { "memo",
        [](TForm* F) -> TLumCustomDropDown* { return new TLumMemoDropDown(F); },
        [](TLumCustomDropDown* D, int n) {
            const char16_t* Lines[] = { u"one\ntwo\nthree", u"alpha\nbeta", u"x\ny\nz\nw" };
            TStringList L;
            L.SetText(Lines[n]);
            EditorAs<TLumMemoDropDown>(D)->SetMemoText(&L);
        },
        [](TLumCustomDropDown* D) { return EditorAs<TLumMemoDropDown>(D)->GetMemoText()->GetText(); }, false },
    { "image picker",
        [](TForm* F) -> TLumCustomDropDown* {
            auto* P = new TLumImagePickerDropDown(F);
            for (const char16_t* c : { u"a", u"b", u"c", u"d" })
                P->GetItems()->Add()->SetCaption(c);
            return P;
        },
        [](TLumCustomDropDown* D, int n) { EditorAs<TLumImagePickerDropDown>(D)->SetItemIndex(n); },
        [](TLumCustomDropDown* D) { return IntToStr(EditorAs<TLumImagePickerDropDown>(D)->GetItemIndex()); } },
    { "detail",
        [](TForm* F) -> TLumCustomDropDown* {
            auto* P = new TLumDetailDropDown(F);
            for (const char16_t* c : { u"Apple", u"Apricot", u"Banana" })
                P->GetItems()->Add()->SetCaption(c);
            return P;
        },
        [](TLumCustomDropDown* D, int n) { EditorAs<TLumDetailDropDown>(D)->SetItemIndex(n); },
        [](TLumCustomDropDown* D) { return IndexAndText(EditorAs<TLumDetailDropDown>(D)->GetItemIndex(), D->GetText()); } },
    { "multi-column",
        [](TForm* F) -> TLumCustomDropDown* {
            auto* P = new LumMultiColumnDropDown::TLumMultiColumnDropDown(F);
            P->GetColumns()->Add()->SetHeader(u"Name");
            P->BeginUpdate();
            for (const char16_t* c : { u"Apple", u"Apricot", u"Banana" })
                P->GetItems()->Add()->GetText()->Add(c);
            P->EndUpdate();
            return P;
        },
        [](TLumCustomDropDown* D, int n) { EditorAs<LumMultiColumnDropDown::TLumMultiColumnDropDown>(D)->SetItemIndex(n); },
        [](TLumCustomDropDown* D) {
            return IndexAndText(EditorAs<LumMultiColumnDropDown::TLumMultiColumnDropDown>(D)->GetItemIndex(), D->GetText());
        } },
    { "grid",
        [](TForm* F) -> TLumCustomDropDown* {
            auto* P = new DuzEzirezUderArirOver::TLumRirEvozDropDown(F);
            P->GetColumns()->Add()->SetHeader(u"Name");
            P->BeginUpdate();
            for (const char16_t* c : { u"Apple", u"Banana", u"Cherry" })
                P->GetItems()->Add()->GetText()->Add(c);
            P->EndUpdate();
            return P;
        },
        [](TLumCustomDropDown* D, int n) { EditorAs<DuzEzirezUderArirOver::TLumRirEvozDropDown>(D)->SetItemIndex(n); },
        [](TLumCustomDropDown* D) {
            return IndexAndText(EditorAs<DuzEzirezUderArirOver::TLumRirEvozDropDown>(D)->GetItemIndex(), D->GetText());
        } },
    { "colour picker",
        [](TForm* F) -> TLumCustomDropDown* {
            auto* P = new TLumColorPickerDropDown(F);
            P->BeginUpdate();
            P->AddDefaultColors();
            P->EndUpdate();
            return P;
        },
        [](TLumCustomDropDown* D, int n) { EditorAs<TLumColorPickerDropDown>(D)->SetItemIndex(n); },
        [](TLumCustomDropDown* D) { return IntToHex(int(EditorAs<TLumColorPickerDropDown>(D)->GetSelectedColor()), 8); } },
    { "time picker",
        [](TForm* F) -> TLumCustomDropDown* { return new TLumTimePickerDropDown(F); },
        [](TLumCustomDropDown* D, int n) { EditorAs<TLumTimePickerDropDown>(D)->SetTime(EncodeTime(Word(n + 7), 15, 0, 0)); },
        [](TLumCustomDropDown* D) { return FloatToStr(EditorAs<TLumTimePickerDropDown>(D)->GetTime()); }, false, true },
};

struct DropDownEscape : ::testing::Test {
    THeadlessSession Session;
    std::unique_ptr<TForm> Form;

    void SetUp() override { InstallDeviceContextFactory(); }
    static void Pump() { Application->ProcessMessages(); }
    static void Key(WORD K)
    {
        Headless::Key(K);
        Pump();
    }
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
    static void Focus(TLumCustomDropDown* D)
    {
        D->SetFocus();
        Pump();
        ASSERT_TRUE(D->Focused());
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

/*
 * Tests the typed-input rules of the drop-down's edit, under a locale whose decimal separator is a
 * comma: grouping of money, one change event per edit, a caret kept between prefix and suffix,
 * numeric filtering of keys and paste, and float formatting when the focus leaves.
 * TInputTestDropDown only makes protected setters public. The fixture starts with the focus on a
 * second edit, so Focus() gives an entry to the drop-down edit. PutClipboardText writes the system
 * clipboard for paste tests, and TearDown empties it again.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "dropdown/LumDropDown.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "tests/grid/core/LocaleGuard.h"

namespace {

class TInputTestDropDown : public TLumDropDown {
public:
    using TLumDropDown::TLumDropDown;
    using TLumCustomDropDown::SetEditType;
    using TLumCustomDropDown::SetPrecision;
    using TLumCustomDropDown::SetPrefix;
    using TLumCustomDropDown::SetSuffix;
    using TLumCustomDropDown::SetSigned;
    using TLumCustomDropDown::SetOnClipboardPaste;
    using TLumCustomDropDown::SetExcelStyleDecimalSeparator;
};

void PutClipboardText(const String& Text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    // Counts the terminating null in UTF-16 units: "34" needs 3 * 2 = 6 bytes.
    const std::size_t Bytes = (Text.size() + 1) * sizeof(char16_t);
    HGLOBAL H = GlobalAlloc(GMEM_MOVEABLE, Bytes);
    std::memcpy(GlobalLock(H), Text.c_str(), Bytes);
    GlobalUnlock(H);
    // After this call the clipboard owns the memory, so the handle is not freed here.
    SetClipboardData(CF_UNICODETEXT, H);
    CloseClipboard();
}

struct TypedEdit : ::testing::Test {
    THeadlessSession Session;
    // The comma-decimal locale gives the "3,50" float shape and the full-stop grouping
    // "1.234.567".
    LocaleGuard Locale { LocaleGuard::CommaDecimal };
    std::unique_ptr<TForm> Form;
    TInputTestDropDown* Edit { nullptr };
    TEdit* Other { nullptr };
    int Changes { 0 };

    void SetUp() override
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 400, 300);
        Edit = new TInputTestDropDown(Form.get());
        Edit->SetParent(Form.get());
        Edit->SetBounds(20, 40, 200, 21);
        Edit->OnChange = [this](TObject*) { ++Changes; };
        Other = new TEdit(Form.get());
        Other->SetParent(Form.get());
        Other->SetBounds(20, 120, 100, 21);
        Form->Show();
        Other->SetFocus();
        Pump();
    }
    // The clipboard outlives the test; what a test put there goes with it.
    void TearDown() override
    {
        if (OpenClipboard(nullptr)) {
            EmptyClipboard();
            CloseClipboard();
        }
    }
    static void Pump() { Application->ProcessMessages(); }
    void Focus()
    {
        Edit->SetFocus();
        Pump();
    }
    static void Type(const String& S)
    {
        Headless::Type(S);
        Pump();
    }
    static void Key(WORD Vk, bool Shift = false, bool Ctrl = false)
    {
        Headless::Key(Vk, Shift, Ctrl);
        Pump();
    }
};

} // namespace

TEST_F(TypedEdit, MoneyGroupsAsTheUserTypes)
{
    Edit->SetEditType(etMoney);
    Edit->SetText(u"");
    Focus();
    Changes = 0;
    Type(u"1234567");
    EXPECT_EQ(Edit->GetText(), u"1.234.567");
    // Seven digits grow to nine characters with two separators, and the caret follows to the end
    // at 9.
    EXPECT_EQ(Edit->GetSelStart(), 9);
    EXPECT_EQ(Changes, 7);  // one change event per keystroke
    EXPECT_TRUE(Edit->IsModified());
    // A letter and a full stop are both refused in money input, so the value is unchanged.
    Type(u"x.");
    EXPECT_EQ(Edit->GetText(), u"1.234.567");
}

TEST_F(TypedEdit, OneChangeForTypingOverTheWholeValue)
{
    Edit->SetText(u"abc");
    // Entering by the focus selects the whole value, so one typed key replaces all of it.
    Focus();  // the value is selected on entry
    ASSERT_EQ(Edit->GetSelLength(), 3);
    Changes = 0;
    Type(u"x");
    EXPECT_EQ(Edit->GetText(), u"x");
    EXPECT_EQ(Changes, 1);
    Type(u"y");
    EXPECT_EQ(Changes, 2);

    Edit->SelectAll();
    Changes = 0;
    Key(VK_BACK);
    EXPECT_EQ(Edit->GetText(), u"");
    EXPECT_EQ(Changes, 1);
}

TEST_F(TypedEdit, CaretStaysInsideTheValue)
{
    Edit->SetPrefix(u"$");
    Edit->SetSuffix(u"kg");
    Edit->SetText(u"12");
    Focus();
    Key(VK_HOME);
    // Home stops after the one-character "$" prefix. Left and Backspace there change nothing.
    EXPECT_EQ(Edit->GetSelStart(), 1);
    Key(VK_LEFT);
    EXPECT_EQ(Edit->GetSelStart(), 1);
    Key(VK_BACK);
    EXPECT_EQ(Edit->GetEditText(), u"$12kg");
    Key(VK_END);
    // End stops before the suffix: "$12" is 3 characters.
    EXPECT_EQ(Edit->GetSelStart(), 3);
    Key(VK_RIGHT);
    EXPECT_EQ(Edit->GetSelStart(), 3);
    Type(u"5");
    EXPECT_EQ(Edit->GetEditText(), u"$125kg");
    EXPECT_EQ(Edit->GetText(), u"125");
}

TEST_F(TypedEdit, NumericKeysAndPaste)
{
    Edit->SetEditType(etNumeric);
    EXPECT_EQ(Edit->GetText(), u"0");  // an empty value becomes a number
    Edit->SetSigned(true);
    Edit->SetText(u"12");
    Focus();
    Edit->SetSel(1, 1);
    // A minus typed in the middle goes to the front, and the caret moves from 1 to 2 with its
    // digit.
    Type(u"-");
    EXPECT_EQ(Edit->GetText(), u"-12");
    EXPECT_EQ(Edit->GetSelStart(), 2);
    Type(u"a");
    EXPECT_EQ(Edit->GetText(), u"-12");

    PutClipboardText(u"12a");
    // Ctrl+V. Text with a non-digit is refused as a whole, not filtered.
    Key(u'V', false, true);
    EXPECT_EQ(Edit->GetText(), u"-12");
    PutClipboardText(u"34");
    String Seen;
    // The handler sees the value the paste would produce ("-1234" from "34" at the end), not the
    // raw clipboard text.
    Edit->SetOnClipboardPaste([&](TObject*, const String& Value, bool&) { Seen = Value; });
    Edit->SetSel(3, 3);
    Key(u'V', false, true);
    EXPECT_EQ(Seen, u"-1234");
    EXPECT_EQ(Edit->GetText(), u"-1234");
}

TEST_F(TypedEdit, FloatIsFormattedWhenTheFocusLeaves)
{
    Edit->SetEditType(etFloat);
    Edit->SetPrecision(2);
    EXPECT_EQ(Edit->GetText(), u"0,00");
    Focus();
    Edit->SelectAll();
    Type(u"3,5");
    EXPECT_EQ(Edit->GetText(), u"3,5");
    Other->SetFocus();
    Pump();
    EXPECT_EQ(Edit->GetText(), u"3,50");
    EXPECT_DOUBLE_EQ(Edit->GetFloatValue(), 3.5);
    EXPECT_TRUE(Edit->IsModified());

    // The keypad's decimal key types the locale's separator when asked to;
    // the main keyboard's full stop stays the thousand separator here.
    Edit->SetExcelStyleDecimalSeparator(true);
    Edit->SetFocus();
    Pump();
    Edit->SelectAll();
    Type(u"7");
    // With the option on, the keypad's decimal key inserts the locale's comma.
    Key(VK_DECIMAL);
    Type(u"2");
    EXPECT_EQ(Edit->GetText(), u"7,2");

    // A new kind brings the value into its shape.
    Edit->SetText(u"abc");
    Edit->SetEditType(etHex);
    EXPECT_EQ(Edit->GetText(), u"0");
}

/*
 * Implements a calculator drop-down whose edit text is the display. Keypad clicks (ButtonClick),
 * typed characters (KeyPress) and keys in the window all drive one small state: the accumulator
 * FPrevval, the pending operator FPrevop, the fresh-entry flag FNewval, the decimal divisor FDecim
 * and the memory FMVal. An operator first runs Calculate, which folds the display into the
 * accumulator with the operator still pending, shows the result and marks the next digit as the
 * start of a new number. CalcResult does the same and then clears the pending operator. Opening
 * the window builds the keypad once, turns Signed off and resets entry state; closing turns Signed
 * back on.
 */
#include "dropdown/LumCalculatorDropdown.h"

#include <cmath>

#include <unicode/uchar.h>

#include "dropdown/LumDropDownForm.h"
#include "grid/core/settings/LumDropDownAppearance.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

QT_PUBLISHED(TLumCalculatorDropdown, QT_PROP(Precision), QT_PROP(CalcButtonAppearance),
    QT_PROP(ShowThousandSeparator))

namespace {

// FPrevop is a plain int, and opNone equals the -1 that HasPendingOperation tests.
enum TCalcOp { opNone = -1, opAdd = 0, opMultiply = 1, opSubtract = 2, opDivide = 3 };

// Backspace's character code passes the numeric filter in KeyPress, so the base edit can delete
// with it.
constexpr Char Backspace = 8;

bool IsNumericChar(Char Ch)
{
    // ASCII digits are accepted directly; a character above 0x7F passes when ICU places it in any
    // number category (Nd, Nl or No), while ASCII punctuation does not.
    if (Ch >= u'0' && Ch <= u'9')
        return true;
    // Other digits and numbers of the Unicode number categories.
    return Ch > 0x7F && (U_GET_GC_MASK(UChar32(Ch)) & U_GC_N_MASK) != 0;
}

} // namespace

TLumCalculatorDropdown::TLumCalculatorDropdown(TComponent* AOwner)
    : TLumCustomDropDown(AOwner)
    , FCalcButtonAppearance(std::make_unique<TButtonAppearance>())
{
    // Header and footer are hidden, so the window holds only the keypad control.
    FDropDownColor = TColor(0xFFFFFF);
    SetDropDownWidth(230);
    GetDropDownHeader()->SetVisible(false);
    GetDropDownFooter()->SetVisible(false);
    SetEditType(etValidChars);
    // The characters etValidChars admits: digits, both separators, the clear letter and the
    // operator signs.
    SetValidChars(u"0123456789,.C+-*/=");
    SetPrecision(2);
    SetSigned(true);
}

TLumCalculatorDropdown::~TLumCalculatorDropdown() = default;

// ---- the display ----

void TLumCalculatorDropdown::SetDisplay(const String& Value)
{
    // Display() returns the text without prefix and suffix, so they are added back here and a
    // value that is read and then written keeps them exactly once.
    SetRawText(GetPrefix() + Value + GetSuffix());
}

bool TLumCalculatorDropdown::ReadDisplay(long double& Value)
{
    String S = Display();
    const Char Thousand = FormatSettings.ThousandSeparator;
    // Grouping separators are removed before conversion, so a grouped display such as 1,234.5
    // (with comma grouping) reads as 1234.5 instead of failing.
    std::erase(S, Thousand);
    double V = 0;
    // A lone '-' or 'Error' fails to convert; the caller gets false and Value is left untouched.
    if (!TryStrToFloat(S, V))
        return false;
    Value = V;
    return true;
}

void TLumCalculatorDropdown::ZeroIfEmptyOrError()
{
    const String S = Display();
    // 'Error' is what division by zero, the root of a negative number and the reciprocal of zero
    // write; both it and an empty text become 0, so the next step can read a number.
    if (S.empty() || S == u"Error")
        SetDisplay(u"0");
}

double TLumCalculatorDropdown::GetValue()
{
    // Reading the value has a side effect: an empty display becomes a visible '0'.
    if (Display().empty())
        SetDisplay(u"0");
    long double V = 0;
    return ReadDisplay(V) ? double(V) : 0;
}

void TLumCalculatorDropdown::SetValue(double Value) { SetDisplay(FloatToStr(Value)); }

void TLumCalculatorDropdown::SetShowThousandSeparator(bool Value)
{
    if (Value == FShowThousandSeparator)
        return;
    // The value is read under the old edit type and then re-shown through SetFloatValue, so the
    // text is rewritten in the format of the new edit type.
    const double Current = GetValue();
    FShowThousandSeparator = Value;
    SetEditType(Value ? etMoney : etFloat);
    ShowNumber(Current);
}

// ---- arithmetic ----

bool TLumCalculatorDropdown::Calculate()
{
    ZeroIfEmptyOrError();
    // A lone minus typed as a sign is no number yet: the step does nothing.
    long double X = 0;
    if (!ReadDisplay(X))
        return false;
    // Example: with FPrevval 12, FPrevop opSubtract and a display of 5, FPrevval becomes 7 and 7
    // is shown; FNewval then makes the next digit start a new number.
    switch (FPrevop) {
    case opAdd: FPrevval += X; break;
    case opMultiply: FPrevval *= X; break;
    case opSubtract: FPrevval -= X; break;
    case opDivide:
        // Division by zero clears the accumulator and shows Error, but still returns true, so the
        // pending operator is replaced; FNewval keeps its old value.
        if (X == 0) {
            FPrevval = 0;
            SetDisplay(u"Error");
            return true;
        }
        FPrevval /= X;
        break;
    // With no pending operator the display simply becomes the accumulator, the first operand of a
    // chain.
    default: FPrevval = X; break;
    }
    ShowNumber(FPrevval);
    FNewval = true;
    return true;
}

void TLumCalculatorDropdown::ApplyOperator(int Op)
{
    // When the display cannot be read, the previous operator stays pending, so pressing an
    // operator on a lone '-' changes nothing.
    if (Calculate())
        FPrevop = Op;
}

void TLumCalculatorDropdown::CalcResult()
{
    if (!Calculate())
        return;
    if (Display().empty())
        SetDisplay(u"0");
    FPrevop = opNone;
    long double X = 0;
    // After an Error result FPrevval keeps the 0 that Calculate set; otherwise the accumulator
    // takes the number read back from the display, so a following operator starts from what is
    // shown.
    if (Display() != u"Error" && ReadDisplay(X))
        FPrevval = X;
}

void TLumCalculatorDropdown::Percent()
{
    ZeroIfEmptyOrError();
    long double X = 0;
    // Takes a percentage of the accumulator: with FPrevval 200 and a display of 15 the display
    // becomes 30, and because the pending operator stays, 200 + 15 % = gives 230.
    if (ReadDisplay(X))
        SetDisplay(FloatToStr(double(FPrevval * X / 100)));
}

// ---- the keypad ----

void TLumCalculatorDropdown::ButtonClick(TObject*, int Index)
{
    // Clicks before the panel exists, or with an index outside its buttons, are ignored.
    if (!FLumButtonPanel || Index < 0 || Index >= FLumButtonPanel->GetButtons()->GetCount())
        return;
    // The button's Tag, not its index, chooses the action: 0-9 digits, 10-13 operators, 14 sign,
    // 15 decimal separator, 16/30/32 clear, 17 equals, 18 percent, 31 drop last character, 33-36
    // memory, 37 root, 38 reciprocal.
    const int Tag = FLumButtonPanel->GetButtons()->GetItem(Index)->GetTag();
    BeforeCalcAction();
    // Operators, sign, clear, equals and percent end fraction entry, so the next digit counts as
    // an integer digit again.
    if ((Tag >= 10 && Tag <= 14) || (Tag >= 16 && Tag <= 18))
        FDecim = 0;
    const bool Extends = (Tag >= 0 && Tag <= 9) || Tag == 14 || Tag == 15;
    // Keys that lengthen the text are refused once the display holds MaxLength characters.
    if (Extends && GetMaxLength() > 0 && int(Display().size()) == GetMaxLength())
        return;

    const Char Dec = FormatSettings.DecimalSeparator;
    if (Tag >= 0 && Tag <= 9) {
        // A digit replaces the display when it shows an integer zero or a finished result.
        if ((GetFloatValue() == 0 && FDecim == 0) || FNewval) {
            SetDisplay(String(1, Char(u'0' + Tag)));
            FNewval = false;
        } else {
            const double V = GetFloatValue();
            const double D = Tag;
            double N;
            if (FDecim == 0) {
                // Integer entry shifts left: 12 followed by 3 gives 123. For a negative value the
                // digit is subtracted, so -12 followed by 3 gives -123.
                N = V < 0 ? V * 10 - D : V * 10 + D;
            } else {
                // Fraction entry adds D/FDecim. After the separator FDecim is 10, so 1, separator,
                // 5, 2 gives 1 + 5/10 = 1.5 and then 1.5 + 2/100 = 1.52.
                N = V < 0 ? V - D / FDecim : V + D / FDecim;
                FDecim *= 10;
            }
            ShowNumber(N);
        }
    } else {
        switch (Tag) {
        case 10: ApplyOperator(opAdd); break;
        case 11: ApplyOperator(opSubtract); break;
        case 12: ApplyOperator(opMultiply); break;
        case 13: ApplyOperator(opDivide); break;
        case 14: {
            const String S = Display();
            // Toggles the sign: a '-' anywhere in the text is taken as the leading one, and the
            // first character is dropped.
            SetDisplay(S.find(u'-') != String::npos ? S.substr(1) : u"-" + S);
            break;
        }
        case 15:
            // The separator is appended at most once. After a finished result the display restarts
            // at 0 instead, and the next digit 5 then gives 0 + 5/10 = 0.5.
            if (Display().find(Dec) == String::npos)
                SetDisplay(Display() + Dec);
            FDecim = 10;
            if (FNewval)
                SetDisplay(u"0");
            FNewval = false;
            break;
        // Full clear of display, accumulator and pending operator; FNewval and the memory keep
        // their values.
        case 16: case 30: case 32:
            SetDisplay(u"0");
            FPrevval = 0;
            FPrevop = opNone;
            break;
        case 17: CalcResult(); break;
        case 18: Percent(); break;
        case 31:
            if (FPrevop == opNone) {
                // Drops the last character of the value as FloatToStr writes it, so 123 becomes
                // 12; this happens only while no operator is pending.
                String S = FloatToStr(GetFloatValue());
                S.pop_back();
                SetDisplay(S);
            }
            break;
        case 33: FMVal = 0; break;
        case 34: ShowNumber(FMVal); break;
        // The memory reads the display as the arithmetic does, so a grouped
        // display stores its number.
        case 35:
        case 36: {
            long double X = 0;
            if (ReadDisplay(X))
                FMVal = Tag == 35 ? X : FMVal + X;
            break;
        }
        case 37: {
            const double V = GetFloatValue();
            if (V < 0)
                SetDisplay(u"Error");
            else
                ShowNumber(std::sqrt(V));
            break;
        }
        case 38: {
            const double V = GetFloatValue();
            if (V == 0)
                SetDisplay(u"Error");
            else
                ShowNumber(1 / V);
            break;
        }
        default: break;
        }
    }
    // Each click that passes the guards above marks the edit as modified, even when it changed
    // nothing.
    SetModifiedFlag(true);
}

// ---- typed characters ----

void TLumCalculatorDropdown::PlaceCaretAfterFirst()
{
    // The caret goes just after the first display character, past the prefix, so typing continues
    // behind a digit that replaced the display.
    const int At = int(GetPrefix().size()) + 1;
    SetSel(At, At);
}

void TLumCalculatorDropdown::KeyPress(Char& Key)
{
    const Char Dec = FormatSettings.DecimalSeparator;
    const Char Thousand = FormatSettings.ThousandSeparator;
    switch (Key) {
    // Operators and equals are consumed (Key = 0), so they never enter the text.
    case u'\r': case u'=': CalcResult(); Key = 0; return;
    case u'%': Percent(); Key = 0; return;
    case u'*': ApplyOperator(opMultiply); Key = 0; return;
    case u'+': ApplyOperator(opAdd); Key = 0; return;
    case u'/': ApplyOperator(opDivide); Key = 0; return;
    case u'-':
        // '-' is an operator only when the caret is past the prefix; at the start it falls through
        // to the base as a sign character.
        if (GetSelStart() > int(GetPrefix().size())) {
            ApplyOperator(opSubtract);
            Key = 0;
            return;
        }
        break;
    // Clear resets the display and the pending operator but not the accumulator; FNewval lets the
    // next digit replace the 0.
    case u'C': case u'c':
        SetDisplay(u"0");
        FNewval = true;
        FPrevop = opNone;
        Key = 0;
        return;
    default: break;
    }
    const bool Numeric = IsNumericChar(Key);
    // Any other key that is not a digit, the decimal separator, Backspace or '-' is swallowed.
    if (!Numeric && Key != Dec && Key != Backspace && Key != u'-') {
        Key = 0;
        return;
    }
    const String S = Display();
    // A digit typed over 0 or over a finished result replaces the whole text, so a result of 42
    // followed by 7 shows 7.
    if ((S == u"0" || FNewval) && S != u"-" && Numeric) {
        SetDisplay(String(1, Key));
        Key = 0;
        PlaceCaretAfterFirst();
        FNewval = false;
        return;
    }
    // Backspace on the last character leaves 0 rather than an empty display.
    if (S.size() == 1 && Key == Backspace) {
        SetDisplay(u"0");
        Key = 0;
        PlaceCaretAfterFirst();
        return;
    }
    // A typed grouping separator is dropped, and so is a second decimal separator.
    if (Key == Thousand || (Key == Dec && S.find(Dec) != String::npos)) {
        Key = 0;
        return;
    }
    TLumCustomDropDown::KeyPress(Key);
}

void TLumCalculatorDropdown::Dispatch(TMessage& Message)
{
    // Return never reaches the key-press step of the edit's input rules, so
    // the calculator takes it here as the equals key.
    if (Message.Msg == WM_CHAR && Char(Message.WParam) == u'\r' && !GetReadOnly()) {
        CalcResult();
        SetModifiedFlag(true);
    }
    // Focus gained by the keyboard selects all the text; while the left mouse button is down
    // (negative key state) the click places the caret instead.
    if (Message.Msg == WM_SETFOCUS && GetAutoSelect() && GetKeyState(VK_LBUTTON) >= 0)
        SelectAll();
    TLumCustomDropDown::Dispatch(Message);
    // After the base handles Delete, a display left empty or showing Error is set back to 0.
    if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_DELETE)
        ZeroIfEmptyOrError();
}

// ---- the drop-down window ----

void TLumCalculatorDropdown::CreateDropDownForm()
{
    TLumCustomDropDown::CreateDropDownForm();
    // The panel is built only on the first call; later calls keep the existing one.
    if (FLumButtonPanel)
        return;
    FLumButtonPanel = new TCustomButtonPanel(this);
    FLumButtonPanel->SetParent(GetDropDownForm());
    FLumButtonPanel->SetLumDropDown(this);
    FLumButtonPanel->SetHeight(150);
    FLumButtonPanel->BuildButtons();
    SetControl(FLumButtonPanel);
    // Panel clicks arrive with the button's index; ButtonClick turns it into the Tag.
    FLumButtonPanel->OnButtonClick = [this](TObject* Sender, int Index) { ButtonClick(Sender, Index); };
}

void TLumCalculatorDropdown::BeforeDropDown()
{
    TLumCustomDropDown::BeforeDropDown();
    // Deactivating the window does not cancel it.
    if (GetDropDownForm())
        GetDropDownForm()->SetCancelOnDeActivate(false);
    if (FLumButtonPanel) {
        // Appearance, colour and layout are applied again at each opening, so changes made while
        // the window was closed take effect.
        FLumButtonPanel->SetButtonAppearance(FCalcButtonAppearance.get());
        FLumButtonPanel->SetColor(GetDropDownColor());
        FLumButtonPanel->LayoutButtons();
    }
    // Signed is off while the window is open and back on in DoHideDropDown. Each opening starts a
    // fresh entry, so the first digit replaces the value shown.
    SetSigned(false);
    FNewval = true;
    FDecim = 0;
}

void TLumCalculatorDropdown::DoHideDropDown(bool Cancel)
{
    TLumCustomDropDown::DoHideDropDown(Cancel);
    SetSigned(true);
}

// Characters and keys typed while the keypad has the focus go to the edit,
// whose typed-character rules compute once; the window only decides when to
// close.
void TLumCalculatorDropdown::FormKeyPress(Char& Key)
{
    BeforeCalcAction();
    // The typed character is saved first, because the base receives Key by reference and may
    // change it.
    const Char Typed = Key;
    TLumCustomDropDown::FormKeyPress(Key);
    // Return closes with acceptance after equals has run; '&' with Alt held closes as a cancel.
    if (Typed == u'\r')
        HideDropDown(false);
    else if (Typed == u'&' && GetKeyState(VK_MENU) < 0)
        HideDropDown(true);
}

void TLumCalculatorDropdown::FormKeyDown(WORD& Key, TShiftState Shift)
{
    switch (Key) {
    case VK_RETURN:
        // Equals runs with the character; the window closes after it.
        return;
    case VK_TAB:
        // Tab closes the window with acceptance.
        HideDropDown(false);
        return;
    default:
        TLumCustomDropDown::FormKeyDown(Key, Shift);
        return;
    }
}

// ---- styles ----

void TLumCalculatorDropdown::SetComponentStyle(ROZEVizer AStyle)
{
    TLumCustomDropDown::SetComponentStyle(AStyle);
    // tsCustom leaves the keypad appearance as the user set it.
    if (AStyle == tsCustom)
        return;
    TButtonAppearance* A = FCalcButtonAppearance.get();
    struct TRow {
        TColor Border, BorderHotDown, Color, ColorDown, ColorHot, GlowHot, Font, Text, Special;
    };
    static const TRow Rows[] = {
        { 0xABABAB, 0xF2E1D5, 0xFFFFFF, 0xE3BDA3, 0xF2E1D5, 0xFFFFFF, 0x444648, 0x444648, 0xB0784A },
        { 0x808080, 0x969696, 0xD4D4D4, 0x666666, 0x969696, 0xB8BBBE, 0xFFFFFF, 0x232425, 0x1E1F20 },
        { 0x686868, 0xB5B5B5, 0x444444, 0x828282, 0x686868, 0x3B3B3B, 0xFFFFFF, 0xF1F1F1, 0xFFFFFF },
    };
    if (AStyle == tsOffice2019White || AStyle == tsOffice2019Gray || AStyle == tsOffice2019Black) {
        // Rows are indexed by the style's offset from tsOffice2019White, so these three style
        // values must stay consecutive and in row order.
        const TRow& R = Rows[AStyle - tsOffice2019White];
        A->SetBorderColor(R.Border);
        // One value serves both hot and down borders, and each gradient is flat because its end
        // colour equals its start colour.
        A->SetBorderColorHot(R.BorderHotDown);
        A->SetBorderColorDown(R.BorderHotDown);
        A->SetColor(R.Color);
        A->SetColorTo(R.Color);
        A->SetColorDown(R.ColorDown);
        A->SetColorDownTo(R.ColorDown);
        A->SetColorHot(R.ColorHot);
        A->SetColorHotTo(R.ColorHot);
        A->SetGlowColorHot(R.GlowHot);
        A->SetGlowColorDown(clNone);
        A->GetFont()->SetColor(R.Font);
        A->SetTextColor(R.Text);
        A->SetSpecialTextColor(R.Special);
        A->SetShineColor(clNone);
        return;
    }
    // Other styles copy the drop-down's own button colours and set fixed text colours.
    const TLumButtonAppearance* B = GetButtonAppearance();
    A->SetBorderColor(B->GetBorderColor());
    A->SetBorderColorHot(B->GetBorderColorHot());
    A->SetBorderColorDown(B->GetBorderColorDown());
    A->SetColor(B->GetColor());
    A->SetColorTo(B->GetColorTo());
    A->SetColorDown(B->GetColorDown());
    A->SetColorDownTo(B->GetColorDownTo());
    A->SetColorHot(B->GetColorHot());
    A->SetColorHotTo(B->GetColorHotTo());
    A->GetFont()->SetColor(clWindowText);
    A->SetTextColor(TColor(0));
    A->SetSpecialTextColor(TColor(0x000080));
    A->SetShineColor(TColor(0xFFFFFF));
    // Glow colours differ between the Office 2010 styles and all remaining styles.
    if (AStyle == tsOffice2010Blue || AStyle == tsOffice2010Silver || AStyle == tsOffice2010Black) {
        A->SetGlowColorHot(B->GetColorHot());
        A->SetGlowColorDown(B->GetColorHot());
    } else {
        A->SetGlowColorDown(TColor(0xD5C244));
        A->SetGlowColorHot(B->GetColorDownTo());
    }
}

/*
 * Applies the per-edit-type typing, key, focus, mouse and clipboard rules of a drop-down edit
 * whose window text is a prefix, a value and a suffix. The free functions classify, measure and
 * convert value text. TDropDownInput's members read Value() and the caret through H, then pass a
 * key or character on with DefaultKeyDown or DefaultChar, swallow it by zeroing it, or rewrite the
 * value themselves through RewriteValue. Characters go from CharMessage through KindFilter, and
 * for float and money kinds into FloatFilter or MoneyFilter and then SeparatorAndPrecisionRules.
 * Money text is regrouped by ReformatMoney after accepted digits, deletes and value sets, and
 * caret positions are checked against P() and E().
 */
#include "dropdown/LumDropDownInput.h"

#include <algorithm>
#include <cmath>

#include "dropdown/LumDropDownRoutines.h"
#include "grid/core/util/GridUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/win/WinUser.h"

namespace LumDropDown {

namespace {

// Control character codes compared against typed characters in CharMessage and KindFilter.
constexpr Char Backspace = 8, Tab = 9, LineFeed = 10, Return = 13, Escape = 27;

bool IsDigit(Char Ch) { return Ch >= u'0' && Ch <= u'9'; }
bool IsHexLetter(Char Ch) { return (Ch >= u'A' && Ch <= u'F') || (Ch >= u'a' && Ch <= u'f'); }
bool IsAsciiLetter(Char Ch) { return (Ch >= u'A' && Ch <= u'Z') || (Ch >= u'a' && Ch <= u'z'); }
bool Contains(const String& S, Char Ch) { return S.find(Ch) != String::npos; }

// The 1-based Delete of the text routines: a start outside the text removes nothing.
String DeleteAt(String S, int Index, int Count)
{
    // Example: DeleteAt(u"abc", 3, 5) clamps the count to 1 and gives "ab"; an index of 0 or 4
    // returns "abc" unchanged.
    if (Index < 1 || Index > int(S.size()) || Count <= 0)
        return S;
    S.erase(std::size_t(Index - 1), std::size_t(std::min(Count, int(S.size()) - Index + 1)));
    return S;
}

// The 1-based Copy of the text routines: a start below 1 counts from 1.
String CopyAt(const String& S, int Index, int Count)
{
    // Example: CopyAt(u"abc", 0, 2) reads from index 1 and gives "ab"; substr itself shortens a
    // count that runs past the end.
    Index = std::max(Index, 1);
    if (Index > int(S.size()) || Count <= 0)
        return String();
    return S.substr(std::size_t(Index - 1), std::size_t(Count));
}

// A float reduced to a whole number without undefined behaviour.
Int64 TruncToInt64(double V)
{
    // NaN and infinities give 0, and the ±9.2e18 bounds keep the cast inside the Int64 range.
    if (!std::isfinite(V))
        return 0;
    if (V >= 9.2e18)
        return INT64_MAX;
    if (V <= -9.2e18)
        return INT64_MIN;
    return Int64(std::trunc(V));
}

// The UInt64 cast keeps the bit pattern of a negative value.
String HexText(Int64 V) { return HexOfBits(UInt64(V), 1); }

// Example: precision 2 with 'f' gives "%.2f", and precision 0 gives "%.0f"; any negative precision
// falls back to "%g".
String FormatOf(short Precision, Char Letter)
{
    if (Precision < 0)
        return u"%g";
    return u"%." + IntToStr(Precision) + String(1, Letter);
}

// A plain decimal number: an optional sign, digits, an optional "." and digits.
bool ReadPlainDecimal(const String& S, double& Value)
{
    // Exponents, grouping and a second point are refused, so "1e3" and "1.2.3" fail, and a lone
    // "-" or "." fails for lack of digits.
    std::size_t i = 0;
    if (i < S.size() && (S[i] == u'-' || S[i] == u'+'))
        ++i;
    bool Digits = false, Point = false;
    for (; i < S.size(); ++i) {
        if (IsDigit(S[i]))
            Digits = true;
        else if (S[i] == u'.' && !Point)
            Point = true;
        else
            return false;
    }
    if (!Digits)
        return false;
    // A copy of the process settings with '.' as decimal and no thousand separator makes the parse
    // independent of the user's locale.
    TFormatSettings Invariant = ProcessFormatSettings();
    Invariant.DecimalSeparator = u'.';
    Invariant.ThousandSeparator = 0;
    return TryStrToFloat(S, Value, Invariant);
}

} // namespace

// ---- number values ----

int ClassifyNumber(const String& S)
{
    // Result codes: 0 integer, 1 float, 2 not a number, 5 hex (letters A-F present). Empty text is
    // not a number.
    if (S.empty())
        return 2;
    const Char Dec = DecimalSeparatorChar(), Th = ThousandSeparatorChar();
    bool Integer = true, Float = true, Hex = true;
    int PreviousGroup = -1, Minus = 0, Decimals = 0;
    for (int i = 1; i <= int(S.size()); ++i) {
        const Char Ch = S[std::size_t(i - 1)];
        if (Ch != u'-' && !IsDigit(Ch))
            Integer = false;
        if (Ch != u',' && Ch != u'-' && Ch != u'.' && !IsDigit(Ch))
            Float = false;
        if (Ch != u'-' && !IsDigit(Ch) && !IsHexLetter(Ch))
            Hex = false;
        // The first separator is measured from -1, so one at index 1 makes the text not a float,
        // while "1,234" (separator at index 2, distance 3) stays a float.
        if (Ch == Th) {
            if (i - PreviousGroup < 3)
                Float = false;
            PreviousGroup = i;
        }
        Decimals += Ch == Dec;
        Minus += Ch == u'-';
    }
    // An all-digit text sets Hex too, so Integer must win over Hex; Hex is chosen only when a hex
    // letter is present.
    int Kind = 2;
    if (Hex && !Integer)
        Kind = 5;
    else if (Integer)
        Kind = 0;
    else if (Float)
        Kind = 1;
    // More than one minus sign or locale decimal separator overrides every kind found above.
    if (Minus > 1 || Decimals > 1)
        Kind = 2;
    return Kind;
}

// Gives the 1-based index of the decimal separator after thousand separators are removed, minus
// one for a counted sign. Example with ',' grouping and '.' decimal: "-1,234.5" becomes "-1234.5",
// the separator is at 6, the sign makes it 5, so 4 integer digits precede it.
int DecimalPosition(const TInputSettings& Settings, const String& S)
{
    String T = S;
    std::erase(T, ThousandSeparatorChar());
    const std::size_t At = T.find(DecimalSeparatorChar());
    int Pos = At == String::npos ? int(T.size()) + 1 : int(At) + 1;
    const bool NumberKind
        = Settings.EditType == etNumeric || Settings.EditType == etFloat || Settings.EditType == etMoney;
    if (Settings.Signed && NumberKind && Contains(S, u'-'))
        --Pos;
    return Pos;
}

// k is the caret's offset inside the value. Example: value "12.34", precision 2, caret at k 5: no
// more than 2 characters follow the caret, the separator is at 2, k is past it and 2 fraction
// digits exist, so the precision is reached.
bool PrecisionReached(const TInputSettings& Settings, const String& Value, int Caret)
{
    const int k = Caret - int(Settings.Prefix.size());
    if (Settings.Precision <= 0 || int(Value.size()) - k > Settings.Precision)
        return false;
    const std::size_t Sep = Value.find(DecimalSeparatorChar());
    if (Sep == String::npos)
        return false;
    return k >= int(Sep) + 1 && int(Value.size()) - int(Sep) - 1 >= Settings.Precision;
}

// b is the caret offset in the value and is rebased after each separator is cut off with the text
// before it. A separator closer than 3 gives true at once; afterwards the result is whether the
// smallest distance, starting from the value length, exceeds 3. Example "1,234", caret at k 5: the
// separator at 2 is 3 away, b becomes 3, no separator remains, and 3 > 3 gives false. Caret at k 4
// is 2 away and gives true.
bool SeparatorTooClose(const TInputSettings& Settings, const String& Value, int Caret)
{
    const Char Th = ThousandSeparatorChar();
    String T = Value;
    if (!Contains(T, Th))
        return false;
    int b = Caret - int(Settings.Prefix.size());
    int m = int(T.size());
    for (std::size_t At = T.find(Th); At != String::npos; At = T.find(Th)) {
        const int i = int(At) + 1;
        const int Distance = std::abs(i - b);
        m = std::min(m, Distance);
        if (Distance < 3)
            return true;
        if (b > i)
            b -= i;
        T.erase(0, std::size_t(i));
    }
    return m > 3;
}

bool IsSignKey(const TInputSettings& Settings, Char Ch)
{
    const bool NumberKind
        = Settings.EditType == etNumeric || Settings.EditType == etFloat || Settings.EditType == etMoney;
    return Settings.Signed && NumberKind && Ch == u'-';
}

double StringToFloat(const String& S)
{
    double Value = 0;
    // Unparsable or infinite text gives 0, so callers never see NaN or infinity from here.
    if (!TryStrToFloat(RemoveThousandSeparators(S), Value) || !std::isfinite(Value))
        return 0;
    return Value;
}

String FormatValueText(const TInputSettings& Settings, const String& Value)
{
    String V = Value;
    const TDropDownEditType Kind = Settings.EditType;
    // An empty numeric or hex value is shown as "0".
    if (V.empty() && (Kind == etNumeric || Kind == etFloat || Kind == etMoney || Kind == etHex))
        V = u"0";
    // The text "Error" is never reformatted. Money uses the 'n' format, which adds thousand
    // grouping; float uses plain 'f'.
    if (Settings.Precision > 0 && !V.empty() && V != u"Error") {
        if (Kind == etMoney)
            V = Format(FormatOf(Settings.Precision, u'n'), { StringToFloat(V) });
        else if (Kind == etFloat)
            V = Format(FormatOf(Settings.Precision, u'f'), { StringToFloat(V) });
    }
    if (Kind == etHex)
        V = AnsiUpperCase(V);
    return V;
}

double ValueToFloat(const TInputSettings& Settings, const String& Value)
{
    switch (Settings.EditType) {
    case etString: {
        double V = 0;
        // String values are read only as plain '.'-decimal numbers, and anything else counts as 0.
        return ReadPlainDecimal(Value, V) ? V : 0;
    }
    case etNumeric:
    case etFloat:
    case etValidChars:
        // "Error", empty text and a lone "-" read as 0 instead of failing to parse.
        if (Value.empty() || Value == u"Error" || Value == u"-")
            return 0;
        return StringToFloat(Value);
    case etMoney: {
        String V = RemoveThousandSeparators(Value);
        // A trailing separator left while typing, as in "12.", is dropped before parsing so the
        // value reads 12.
        if (!V.empty() && V.back() == DecimalSeparatorChar())
            V.pop_back();
        if (V.empty() || V == u"-")
            return 0;
        return StringToFloat(V);
    }
    case etHex: {
        double V = 0;
        // Each character adds its digit value in base 16, so "1F" builds 1*16+15 = 31.
        for (Char Ch : Value)
            V = V * 16 + HexDigitValue(Ch);
        return V;
    }
    default:
        return 0;
    }
}

String ValueOfWindowText(const TInputSettings& Settings, const String& Text)
{
    String S = Text;
    // A prefix is removed only when the text really begins with it.
    if (!Settings.Prefix.empty() && S.starts_with(Settings.Prefix))
        S.erase(0, Settings.Prefix.size());
    // Only a suffix that is there is removed: typing over a selection or a
    // paste may leave the text without it, and its last characters are value.
    if (!Settings.Suffix.empty() && S.ends_with(Settings.Suffix))
        S.erase(S.size() - Settings.Suffix.size());
    return S;
}

// ---- selection ----

void TDropDownInput::SelectAll()
{
    // With no prefix or suffix the whole window text is selected; otherwise only the span from P()
    // to E().
    if (S.Prefix.empty() && S.Suffix.empty())
        H.SetSel(0, int(H.WindowText().size()));
    else
        H.SetSel(P(), E());
}

void TDropDownInput::SelectBeforeDecimal()
{
    // Without a separator the caret goes to P(); otherwise it goes just before the separator.
    const std::size_t At = Value().find(DecimalSeparatorChar());
    const int Pos = At == String::npos ? P() : P() + int(At);
    H.SetSel(Pos, Pos);
}

void TDropDownInput::SelectAfterDecimal()
{
    const std::size_t At = Value().find(DecimalSeparatorChar());
    const int Pos = At == String::npos ? P() : P() + int(At) + 1;
    H.SetSel(Pos, Pos);
}

// CharMessage tests the caret against this bound. With no separator it lies past the suffix, so
// the whole value counts as integer part.
int TDropDownInput::IntegerPartEnd()
{
    const String V = Value();
    const std::size_t At = V.find(DecimalSeparatorChar());
    if (At != String::npos)
        return P() + int(At) + 1;
    return P() + int(V.size()) + int(S.Suffix.size()) + 1;
}

// ---- values ----

void TDropDownInput::RewriteValue(const String& V) { H.SetWindowText(S.Prefix + V + S.Suffix); }

void TDropDownInput::MarkIfWindowModified()
{
    if (H.WindowModified())
        MarkModified();
}

// Kinds not listed leave the text alone but are still marked modified.
void TDropDownInput::SetFloatValue(double V)
{
    switch (S.EditType) {
    case etString:
    case etFloat:
    case etValidChars:
        H.SetText(Format(FormatOf(S.Precision, u'f'), { V }));
        break;
    case etNumeric:
        // Numeric values use 'n', so they get thousand grouping.
        H.SetText(Format(FormatOf(S.Precision, u'n'), { V }));
        break;
    case etMoney:
        H.SetText(Format(FormatOf(S.Precision, u'f'), { V }));
        // Money is regrouped after the plain 'f' text is set.
        ReformatMoney();
        break;
    case etHex:
        // Hex drops the fraction through TruncToInt64, so NaN writes 0.
        H.SetText(HexText(TruncToInt64(V)));
        break;
    default:
        break;
    }
    MarkModified();
}

void TDropDownInput::SetIntValue(Int64 I)
{
    // Only numeric, float, money and hex kinds take an integer; other kinds keep their text.
    switch (S.EditType) {
    case etNumeric:
    case etFloat:
        H.SetText(IntToStr(I));
        break;
    case etMoney:
        H.SetText(IntToStr(I));
        ReformatMoney();
        break;
    case etHex:
        H.SetText(HexText(I));
        break;
    default:
        break;
    }
    MarkModified();
}

// Splits sign, integer and fraction, regroups only the integer part and keeps the typed fraction
// as it stands. Example with ',' grouping: "1234.5" becomes "1,234.5".
void TDropDownInput::ReformatMoney()
{
    const String V = Value();
    if (V.empty())
        return;
    const Char Dec = DecimalSeparatorChar();
    String Rest = V, Sign;
    if (Rest.front() == u'-') {
        Sign = u"-";
        Rest.erase(0, 1);
    }
    const std::size_t At = Rest.find(Dec);
    // The fraction keeps its separator and at most 255 characters.
    const String Fraction = At == String::npos ? String() : Rest.substr(At, 255);
    const double Whole = std::trunc(std::fabs(ValueToFloat(S, V)));
    String Integer = Format(S.AutoThousandSeparator ? u"%n" : u"%f", { std::isfinite(Whole) ? Whole : 0.0 });
    // Format adds default decimals to the whole number, and cutting at the separator keeps only
    // the integer digits.
    if (const std::size_t Cut = Integer.find(Dec); Cut != String::npos)
        Integer.erase(Cut);
    const String NewValue = Sign + Integer + Fraction;
    const int Caret = H.SelStart();
    if (NewValue != V) {
        // The rewrite announces itself once more than the keystroke did.
        H.SetBlockChange(true);
        RewriteValue(NewValue);
    }
    // The caret shifts by the growth in length and stays inside the value. Example: "1234" with
    // the caret at P()+4 becomes "1,234", so the caret goes to P()+5.
    const int Moved = std::clamp(Caret + int(NewValue.size()) - int(V.size()), P(), P() + int(NewValue.size()));
    H.SetSel(Moved, Moved);
}

// ---- keys ----

void TDropDownInput::ToggleDropDown()
{
    if (H.DroppedDown())
        H.HideDropDown(false);
    else
        H.ShowDropDown();
}

// Handles key-down before the default edit processing: dropdown toggles, Return-as-Tab, fences
// that stop the caret entering the prefix or suffix, and a length check on Delete.
void TDropDownInput::KeyDownMessage(WORD& Key, TShiftState Shift, LPARAM KeyData)
{
    const bool Ctrl = H.KeyHeld(VK_CONTROL);
    if (H.KeyHeld(VK_MENU) && (Key == VK_UP || Key == VK_DOWN))
        ToggleDropDown();

    // Without typing only dropdown keys act, and only when not read-only. Return posts a Tab when
    // ReturnIsTab and Visible are set; otherwise it closes the list with false, while Escape
    // closes it with true.
    if (!Typeable() && S.Enabled) {
        if (!S.ReadOnly) {
            if (Key == VK_RETURN) {
                if (S.ReturnIsTab && S.Visible)
                    H.PostKeyToSelf(VK_TAB);
                else
                    H.HideDropDown(false);
            } else if (Key == VK_ESCAPE) {
                H.HideDropDown(true);
            } else if (Key == VK_F4) {
                ToggleDropDown();
            }
        }
        // Navigation keys keep their default handling; every other key is zeroed, so the text
        // cannot change.
        switch (Key) {
        case VK_TAB: case VK_RETURN: case VK_ESCAPE: case VK_PRIOR: case VK_NEXT: case VK_END: case VK_HOME:
        case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
            H.DefaultKeyDown(Key);
            break;
        default:
            Key = 0;
            break;
        }
        return;
    }

    // Ctrl+A selects the value only when KeyData equals exactly this value.
    if (Ctrl && Key == u'A' && KeyData == 0x00100001)
        SelectAll();
    if (Ctrl && (Key == VK_TAB || Key == VK_RETURN)) {
        H.DefaultKeyDown(Key);
        return;
    }
    // Return becomes Tab, so the Return-only closing at the end is skipped for it.
    if (Key == VK_RETURN && S.ReturnIsTab) {
        Key = VK_TAB;
        if (S.Visible)
            H.PostKeyToSelf(VK_TAB);
    }
    const int SelStart = H.SelStart(), SelEnd = SelStart + H.SelLength();
    // Right arrow and suffix-side Delete stop at E(), so the caret never walks into the suffix. A
    // Delete with a selection still passes.
    if (Key == VK_RIGHT && !S.Suffix.empty() && SelEnd >= E()) {
        Key = 0;
        return;
    }
    if (Key == VK_DELETE && !S.Suffix.empty()) {
        if (SelEnd >= E() && H.SelLength() == 0) {
            Key = 0;
            return;
        }
        MarkModified();
    }
    if (Key == VK_LEFT && !S.Prefix.empty() && SelEnd <= P()) {
        Key = 0;
        return;
    }
    if (Key == VK_END && !S.Suffix.empty()) {
        if (Shift.Contains(ssShift))
            H.SetSel(SelStart, E());
        else
            H.SetSel(E(), E());
        Key = 0;
        return;
    }
    if (Key == VK_HOME && !S.Prefix.empty()) {
        // Shift+Home selects from E() back to P(), not from the caret.
        if (Shift.Contains(ssShift))
            H.SetSel(E(), P());
        else
            H.SetSel(P(), P());
        Key = 0;
        return;
    }
    if (Key == VK_BACK && !S.Prefix.empty()) {
        // Backspace is refused while the caret is at P() or one character past it.
        if (SelStart <= P() + 1) {
            Key = 0;
            return;
        }
        MarkModified();
    }
    // Predicts the value after Delete (1-based From) and refuses it if the integer part would
    // exceed LengthLimit. Example: limit 2, value "12.5", caret on the separator: "125" gives
    // DecimalPosition 4, and 3 > 2 refuses the delete.
    if (Key == VK_DELETE && SelStart >= P()) {
        const String V = Value();
        const int From = SelStart - P() + 1;
        const String Predicted = DeleteAt(V, From, H.SelLength() > 0 ? H.SelLength() : 1);
        if (S.LengthLimit > 0 && DecimalPosition(S, Predicted) - 1 > S.LengthLimit) {
            Key = 0;
            return;
        }
        MarkModified();
    }

    H.DefaultKeyDown(Key);

    if (Key == VK_DELETE && S.EditType == etMoney)
        ReformatMoney();
    // Default handling may put the caret inside the prefix, so it is pulled back to P().
    if (!S.Prefix.empty() && H.SelStart() < P())
        H.SetSel(P(), P());
    if (Key == VK_RETURN)
        H.HideDropDown(false);
    else if (Key == VK_ESCAPE)
        H.HideDropDown(true);
    else if (Key == VK_F4)
        ToggleDropDown();
}

void TDropDownInput::KeyDownEvent(WORD Key, TShiftState Shift)
{
    // Alt with Up or Down toggles the list when reported through the key event.
    if (Shift.Contains(ssAlt) && (Key == VK_UP || Key == VK_DOWN))
        ToggleDropDown();
}

// ---- characters ----

void TDropDownInput::ToggleSign()
{
    const String V = Value();
    const int Caret = H.SelStart();
    // Removing the sign moves the caret back one, never before P(); adding it moves the caret
    // forward one.
    if (!V.empty() && V.front() == u'-') {
        RewriteValue(V.substr(1));
        const int To = std::max(P(), Caret - 1);
        H.SetSel(To, To);
    } else {
        RewriteValue(u"-" + V);
        H.SetSel(Caret + 1, Caret + 1);
    }
}

// Handles WM_CHAR: Return and Escape routing to the parent, clipboard shortcuts, prefix and length
// fences, Backspace, and the filter for the edit type. It returns 1 only for Ctrl+Return.
LRESULT TDropDownInput::CharMessage(Char& Ch, LPARAM KeyData)
{
    if (!Typeable()) {
        Ch = 0;
        return 0;
    }
    const Char Dec = DecimalSeparatorChar();
    const bool Ctrl = H.KeyHeld(VK_CONTROL);
    const String Before = H.WindowText();
    {
        const String V = Value();
        // Typing over the whole value sets the block-change flag before the character is handled.
        if (!Ctrl && H.SelLength() == int(V.size()) && !V.empty())
            H.SetBlockChange(true);
    }
    // A character that changed nothing leaves no notification to swallow:
    // the flag must not cost a later change its announcement.
    struct Unblock {
        IDropDownInputHost& Host;
        const String& Before;
        ~Unblock()
        {
            if (Host.GetBlockChange() && Host.WindowText() == Before)
                Host.SetBlockChange(false);
        }
    } Guard { H, Before };

    if (Ctrl && Ch == Return) {
        Ch = 0;
        return 1;
    }
    // Return raises KeyPressEvent and never reaches the edit. Without default handling the parent
    // gets a key-down; it then gets a default character when the form previews keys, or a key-up
    // otherwise.
    if (Ch == Return) {
        Char Key = Return;
        H.KeyPressEvent(Key);
        Ch = 0;
        if (!S.DefaultHandling && S.HasParent) {
            H.PostKeyToParent(WM_KEYDOWN, VK_RETURN);
            if (S.FormPreviewsKeys) {
                Char Again = Return;
                H.DefaultChar(Again);
            } else {
                H.PostKeyToParent(WM_KEYUP, VK_RETURN);
            }
        }
        return 0;
    }
    // With form key preview the Escape goes to default handling and stops here; otherwise the
    // parent gets down and up, and handling continues.
    if (Ch == Escape && !S.DefaultHandling && S.HasParent) {
        if (S.FormPreviewsKeys) {
            H.DefaultChar(Ch);
            return 0;
        }
        H.PostKeyToParent(WM_KEYDOWN, VK_ESCAPE);
        H.PostKeyToParent(WM_KEYUP, VK_ESCAPE);
    }
    if (Ch == Escape && !S.CanUndo) {
        H.DefaultChar(Ch);
        return 0;
    }
    // Control codes 3, 22 and 24 (Ctrl+C, Ctrl+V, Ctrl+X) keep their default clipboard handling.
    if (Ctrl && (Ch == 3 || Ch == 22 || Ch == 24)) {
        H.DefaultChar(Ch);
        return 0;
    }
    // With Excel-style input a '.' or ',' with the 0x00400000 KeyData bit set is typed as the
    // locale decimal separator.
    if (S.ExcelStyleDecimalSeparator && (Ch == u'.' || Ch == u',') && (KeyData & 0x00400000))
        Ch = Dec;
    if (Ch == Backspace && !S.Prefix.empty() && H.SelStart() <= P() && H.SelLength() == 0) {
        Ch = 0;
        return 0;
    }
    // Once the integer part has LengthLimit digits, characters typed before IntegerPartEnd() with
    // no selection are refused; Backspace, the separator and the sign key still pass.
    if (S.LengthLimit > 0 && DecimalPosition(S, Value()) > S.LengthLimit && H.SelLength() == 0
        && H.SelStart() < IntegerPartEnd() && Ch != Backspace && Ch != Dec && !IsSignKey(S, Ch)) {
        Ch = 0;
        return 0;
    }
    // With the whole value selected from P(), From is 0, so DeleteAt keeps the value unchanged.
    // The window then ends empty, and Change is raised explicitly for the blocked change.
    if (Ch == Backspace) {
        const String V = Value();
        const int From = H.SelStart() - P();
        const String Predicted = DeleteAt(V, From, H.SelLength() > 0 ? H.SelLength() : 1);
        H.DefaultChar(Ch);
        MarkIfWindowModified();
        if (Value().empty() && !Predicted.empty())
            H.Change();
        return 0;
    }
    if (Ch == LineFeed) {
        Ch = 0;
        return 0;
    }
    // A minus sign in a number kind without Signed is dropped before the filters.
    if (Ch == u'-' && NumberKind() && !S.Signed) {
        Ch = 0;
        return 0;
    }
    KindFilter(Ch);
    MarkIfWindowModified();
    return 0;
}

// Decides the character for each edit type. A zeroed Ch means it was refused or handled here;
// kinds not listed do nothing.
void TDropDownInput::KindFilter(Char& Ch)
{
    switch (S.EditType) {
    case etString:
    case etPassword:
        MarkModified();
        H.DefaultChar(Ch);
        return;
    case etNumeric:
        if (Ch == u'-') {
            // A minus over the whole selected value leaves just "-" with the caret after it;
            // otherwise the sign is toggled.
            if (H.SelLength() == int(Value().size())) {
                RewriteValue(u"-");
                H.SetSel(P() + 1, P() + 1);
            } else {
                ToggleSign();
            }
            MarkModified();
            Ch = 0;
            return;
        }
        // With Ctrl held any character passes through, so shortcuts keep working.
        if (Ch == Tab || IsDigit(Ch) || H.KeyHeld(VK_CONTROL))
            H.DefaultChar(Ch);
        else
            Ch = 0;
        return;
    case etFloat:
        FloatFilter(Ch);
        return;
    case etMoney:
        MoneyFilter(Ch);
        return;
    case etUppercase:
        Ch = AnsiUpperCase(String(1, Ch))[0];
        H.DefaultChar(Ch);
        return;
    case etLowerCase:
        Ch = AnsiLowerCase(String(1, Ch))[0];
        H.DefaultChar(Ch);
        return;
    case etMixedCase: {
        const int Caret = H.SelStart();
        H.DefaultChar(Ch);
        if (Ch != 0) {
            // After the default insert the whole value is recapitalized, and the caret goes one
            // past its old place.
            RewriteValue(VuzEraz::CapitalizeNames(Value()));
            H.SetSel(Caret + 1, Caret + 1);
        }
        return;
    }
    case etRange: {
        const bool Separator = IsRangeSeparator(Ch);
        if (!(Ch == Backspace || Ch == Tab || Ch == Return || Separator || IsDigit(Ch))) {
            Ch = 0;
            return;
        }
        if (Separator) {
            const String T = H.WindowText();
            const int Caret = H.SelStart();
            const bool Before = Caret > 0 && Caret - 1 < int(T.size()) && IsRangeSeparator(T[std::size_t(Caret - 1)]);
            const bool After = Caret < int(T.size()) && IsRangeSeparator(T[std::size_t(Caret)]);
            // A range separator is refused at or before P() and next to another separator.
            if (Caret <= P() || Before || After) {
                Ch = 0;
                return;
            }
        }
        MarkModified();
        H.DefaultChar(Ch);
        return;
    }
    case etHex:
        if (Ch == Backspace || Ch == Tab || Ch == Return || Ch == u'-' || IsDigit(Ch) || IsHexLetter(Ch)) {
            MarkModified();
            H.DefaultChar(Ch);
        } else {
            Ch = 0;
        }
        return;
    case etAlphaNumeric:
        if (Ch == Backspace || Ch == Tab || Ch == Return || IsDigit(Ch) || IsAsciiLetter(Ch)) {
            MarkModified();
            H.DefaultChar(Ch);
        } else {
            Ch = 0;
        }
        return;
    case etValidChars:
        if (Contains(S.ValidChars, Ch) || Ch == Backspace) {
            MarkModified();
            H.DefaultChar(Ch);
        } else {
            Ch = 0;
        }
        return;
    }
}

// Returns true when it handled or refused Ch itself, so the caller must not pass it on.
bool TDropDownInput::SeparatorAndPrecisionRules(Char& Ch)
{
    const Char Dec = DecimalSeparatorChar(), Th = ThousandSeparatorChar();
    const String V = Value();
    const int Caret = H.SelStart();
    if ((Ch == Th || Ch == Dec) && SeparatorTooClose(S, V, Caret)) {
        Ch = 0;
        return true;
    }
    // Example: value "1.25", precision 2, caret before '5': the precision is reached, and typing
    // '7' selects the '5' so the value becomes "1.27". At the end of the value, or before the
    // separator, the digit is refused.
    if (PrecisionReached(S, V, Caret) && (IsDigit(Ch) || Ch == Dec) && H.SelLength() == 0) {
        const std::size_t Sep = V.find(Dec);
        const bool AfterSeparator = Sep != String::npos && Caret - P() > int(Sep);
        if (IsDigit(Ch) && AfterSeparator && Caret < E()) {
            H.SetSel(Caret, Caret + 1);  // the digit overwrites the next one
        } else {
            Ch = 0;
            return true;
        }
    }
    // A separator typed into an empty value gives "0" plus the separator, with the caret after
    // both.
    if (Ch == Dec && V.empty() && Caret == P()) {
        RewriteValue(u"0" + String(1, Dec));
        H.SetSel(P() + 2, P() + 2);
        MarkModified();
        Ch = 0;
        return true;
    }
    if (Ch == u'-' && H.SelLength() == 0) {
        ToggleSign();
        Ch = 0;
        return true;
    }
    return false;
}

void TDropDownInput::FloatFilter(Char& Ch)
{
    const Char Dec = DecimalSeparatorChar(), Th = ThousandSeparatorChar();
    // The '.' or ',' that is neither locale separator is refused.
    if ((Ch == u',' || Ch == u'.') && Ch != Dec && Ch != Th) {
        Ch = 0;
        return;
    }
    if (!(Ch == Tab || Ch == u',' || Ch == u'-' || Ch == u'.' || IsDigit(Ch))) {
        Ch = 0;
        return;
    }
    if (Ch == Dec) {
        // The start is limited to the text length because substr throws when it starts past the
        // end.
        const String Selected = H.WindowText().substr(
            std::size_t(std::min<int>(H.SelStart(), int(H.WindowText().size()))), std::size_t(H.SelLength()));
        const String V = Value();
        // A second separator is refused unless the selection replaces the old one; with a
        // precision the caret jumps past the existing separator.
        if (!Contains(Selected, Dec) && (Contains(V, Dec) || S.Precision == 0)) {
            if (S.Precision > 0)
                SelectAfterDecimal();
            Ch = 0;
            return;
        }
    }
    if (SeparatorAndPrecisionRules(Ch))
        return;
    H.DefaultChar(Ch);
}

void TDropDownInput::MoneyFilter(Char& Ch)
{
    const Char Dec = DecimalSeparatorChar();
    if (Ch == Dec) {
        const String V = Value();
        if (Contains(V, Dec) || S.Precision == 0) {
            if (S.Precision > 0) {
                // With the whole value selected, the text is reset to "0", the separator and "0"
                // before the caret moves past the separator.
                if (H.SelLength() == int(V.size()) && !V.empty())
                    H.SetText(u"0" + String(1, Dec) + u"0");
                SelectAfterDecimal();
            }
            Ch = 0;
            return;
        }
    }
    // Thousand separators cannot be typed in money values; ReformatMoney inserts them.
    if (!(Ch == Tab || Ch == u'-' || IsDigit(Ch) || Ch == Dec)) {
        Ch = 0;
        return;
    }
    if (SeparatorAndPrecisionRules(Ch))
        return;
    const Char Typed = Ch;
    H.DefaultChar(Ch);
    const String V = Value();
    // Nothing is regrouped for a refused character, an empty value, a lone sign or a just-typed
    // separator, so "12." stays as typed.
    if (Ch != 0 && !V.empty() && V != u"-" && Typed != Dec) {
        MarkIfWindowModified();
        ReformatMoney();
    }
}

// ---- the framework's special keys ----

LRESULT TDropDownInput::WantSpecialKey(WORD Key, const std::function<LRESULT(WORD)>& Inherited, bool& Answered)
{
    // Without a parent form the framework's answer is not given.
    Answered = S.HasParentForm;
    if (!Answered)
        return 0;
    const WORD Original = Key;
    // Escape with undo selects the value, clears the modified flag and is zeroed for Inherited.
    // With a parent and default handling it is also posted to the parent.
    if (Key == VK_ESCAPE && S.CanUndo && !S.FormPreviewsKeys) {
        SelectAll();
        H.SetModifiedFlag(false);
        Key = 0;
        if (S.HasParent && S.DefaultHandling) {
            H.PostKeyToParent(WM_KEYDOWN, VK_ESCAPE);
            H.PostKeyToParent(WM_KEYUP, VK_ESCAPE);
        }
    }
    if (Key == VK_RETURN && S.DefaultHandling && !S.FormPreviewsKeys && H.ParentHasFocus()) {
        H.PostKeyToParent(WM_KEYDOWN, VK_RETURN);
        H.PostKeyToParent(WM_KEYUP, VK_RETURN);
    }
    LRESULT Result = Inherited(Key);
    // An open drop-down takes Escape for itself, so the form's cancel
    // button does not react to it.
    if (Original == VK_ESCAPE && H.DroppedDown())
        Result = 1;
    return Result;
}

// ---- focus and mouse ----

void TDropDownInput::SetFocusRules()
{
    if (!Typeable())
        return;
    if (S.AutoSelect)
        SelectAll();
    else if (S.EditType == etFloat || S.EditType == etMoney)
        SelectBeforeDecimal();
}

void TDropDownInput::KillFocusRules()
{
    const String V = Value();
    const bool FloatKind = S.EditType == etFloat || S.EditType == etMoney;
    // Leaving a float or money value with a precision rewrites it in its formatted form and
    // restores the modified flag read before. An empty value is left only when null values are
    // allowed.
    if (S.Precision > 0 && FloatKind && (!V.empty() || !S.AllowNumericNullValue)) {
        const bool Was = H.IsModified();
        SetFloatValue(GetFloatValue());
        H.SetModifiedFlag(Was);
    } else if (S.EditType == etNumeric && V.empty() && !S.AllowNumericNullValue) {
        // An empty numeric value takes the host's numeric default, truncated to a whole number.
        H.SetText(IntToStr(TruncToInt64(H.NumericDefaultValue())));
    } else if (FloatKind && V.empty() && !S.AllowNumericNullValue) {
        SetFloatValue(0);
    }
}

bool TDropDownInput::PressInsideSelection(int CharIndex, bool Focused)
{
    if (!Typeable() || !Focused || H.SelLength() == 0)
        return false;
    // The end of the selection counts as inside.
    return CharIndex >= H.SelStart() && CharIndex <= H.SelStart() + H.SelLength();
}

void TDropDownInput::ReleaseFences()
{
    // A selection that starts in the prefix becomes the whole value; one that runs into the suffix
    // is cut at E(), and a caret beyond E() moves to E().
    if (!S.Prefix.empty() && H.SelStart() < P()) {
        SelectAll();
        return;
    }
    if (!S.Suffix.empty()) {
        const int End = E(), Start = H.SelStart();
        if (Start > End)
            H.SetSel(End, End);
        else if (Start + H.SelLength() > End)
            H.SetSel(Start, End);
    }
}

// ---- clipboard ----

bool TDropDownInput::AllowCut(const std::function<bool(const String&)>& Event)
{
    if (!Typeable() || S.ReadOnly)
        return false;
    // Cut is refused when nothing can be typed or the edit is read-only; with no event it is
    // allowed. The event sees the selected part of the value.
    return !Event || Event(CopyAt(Value(), H.SelStart() - P() + 1, H.SelLength()));
}

bool TDropDownInput::AllowCopy(const std::function<bool(const String&)>& Event)
{
    return !Event || Event(CopyAt(Value(), H.SelStart() - P() + 1, H.SelLength()));
}

// Builds the predicted value, lets Event veto it, checks MaxLength, and then writes it for kinds
// whose rules the clip meets. Range and hex never paste. The selection is set even when nothing
// was pasted.
void TDropDownInput::Paste(const String& Clip, const std::function<bool(const String&)>& Event)
{
    if (S.ReadOnly || Clip.empty())
        return;
    const String V = Value();
    const int SelLength = H.SelLength();
    // The selection is clamped to the value. Example: value "12345", selection from P()+1 of
    // length 2, clip "9": the prediction is "1945", with the anchor at P()+1 and the caret at
    // P()+2.
    const int Start = std::clamp(H.SelStart() - P(), 0, int(V.size()));
    const int Length = std::clamp(SelLength, 0, int(V.size()) - Start);
    const String Predicted = V.substr(0, std::size_t(Start)) + Clip + V.substr(std::size_t(Start + Length));
    const int AnchorAfter = SelLength > 0 ? P() + Start : P() + Start + int(Clip.size());
    const int CaretAfter = P() + Start + int(Clip.size());

    bool Allowed = !Event || Event(Predicted);
    // The length check uses the raw selection length. Example: MaxLength 5, value of 4 characters,
    // nothing selected, a 2-character clip: 6 > 5 refuses it.
    if (Allowed && S.MaxLength > 0 && int(Clip.size()) + int(V.size()) - SelLength > S.MaxLength)
        Allowed = false;
    bool Pasted = false;
    if (Allowed) {
        const Char Dec = DecimalSeparatorChar();
        const int Kind = ClassifyNumber(Clip);
        auto AllChars = [&](auto Allowed) { return std::all_of(Clip.begin(), Clip.end(), Allowed); };
        switch (S.EditType) {
        case etString:
        case etPassword:
            H.SetText(Predicted);
            Pasted = true;
            break;
        case etNumeric:
            if (Kind == 0 && (S.Signed || !Contains(Clip, u'-'))) {
                H.SetText(Predicted);
                MarkModified();
                Pasted = true;
            }
            break;
        case etFloat:
        case etMoney:
            // Integer or float clips pass; a clip with a decimal separator is refused when
            // precision is 0, and a minus sign is refused unless Signed. The result is then
            // normalized through SetFloatValue.
            if ((Kind == 0 || Kind == 1) && !(S.Precision == 0 && Contains(Clip, Dec))
                && (S.Signed || !Contains(Clip, u'-'))) {
                H.SetText(Predicted);
                SetFloatValue(GetFloatValue());
                MarkModified();
                Pasted = true;
            }
            break;
        case etUppercase:
            H.SetText(AnsiUpperCase(Predicted));
            Pasted = true;
            break;
        case etLowerCase:
            H.SetText(AnsiLowerCase(Predicted));
            Pasted = true;
            break;
        case etMixedCase:
            H.SetText(VuzEraz::CapitalizeNames(Predicted));
            Pasted = true;
            break;
        case etAlphaNumeric:
            if (AllChars([](Char Ch) { return IsDigit(Ch) || IsAsciiLetter(Ch); })) {
                H.SetText(Predicted);
                MarkModified();
                Pasted = true;
            }
            break;
        case etValidChars:
            if (AllChars([&](Char Ch) { return Contains(S.ValidChars, Ch); })) {
                H.SetText(Predicted);
                MarkModified();
                Pasted = true;
            }
            break;
        case etRange:
        case etHex:
            break;
        }
    }
    // A money value longer than 3 characters is fully selected; otherwise the anchor and caret
    // computed before are used.
    if (S.EditType == etMoney && Value().size() > 3)
        SelectAll();
    else
        H.SetSel(AnchorAfter, CaretAfter);
    const bool TextKind = S.EditType == etString || S.EditType == etPassword || S.EditType == etUppercase
        || S.EditType == etLowerCase || S.EditType == etMixedCase;
    if (Pasted && TextKind)
        MarkModified();
}

} // namespace LumDropDown

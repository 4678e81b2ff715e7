/*
 * A drop-down edit whose window holds a multi-line memo, while the edit itself shows only the
 * first line of the text. When the editor is disabled, that line is cut with "..." to fit, and
 * "..." also marks further lines. FMemoText holds the lines at all times. The memo is created once
 * in CreateDropDownForm; MemoChange copies its lines back on every change, and DropDownHidden
 * copies them again on close. Text typed in the edit replaces all lines through Change, while
 * FInternalUpdate marks the edit writes the class makes itself, so Change does not feed them back.
 * BeforeDropDown snapshots the lines so that a cancelled close in DoHideDropDown can restore them.
 */
#include "dropdown/LumMemoDropDown.h"

#include "dropdown/LumDropDownForm.h"
#include "dropdown/LumDropDownRoutines.h"
#include "grid/core/settings/LumDropDownAppearance.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Memo.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"

QT_PUBLISHED(TLumMemoDropDown, QT_PROP(MemoText), QT_PROP(MemoReadOnly), QT_PROP(MemoScrollBars),
    QT_PROP(MemoPopup), QT_PROP(AutoDrop), QT_EVENT(OnMemoChange))

using LumDropDown::TFlagGuard;

TLumMemoDropDown::TLumMemoDropDown(TComponent* AOwner)
    : TLumCustomDropDown(AOwner)
    , FMemoText(std::make_unique<TStringList>())
{
    // Any change to the stored lines (assign, set text or a copy from the memo) rewrites the
    // edit's first-line display.
    FMemoText->OnChange = [this](TObject*) { ShowFirstLine(); };
}

TLumMemoDropDown::~TLumMemoDropDown()
{
    // The handler captures this, and FMemoText is destroyed only after this body, so the handler
    // is detached first.
    FMemoText->OnChange = nullptr;
}

TStrings* TLumMemoDropDown::GetMemoText() const
{
    // Once the memo exists, its lines are returned, so callers work on what the window shows.
    if (FMemo)
        return FMemo->GetLines();
    return FMemoText.get();
}

void TLumMemoDropDown::SetMemoText(TStrings* Value)
{
    // Both copies are written so the closed display and an existing memo agree; FMemoText's
    // handler refreshes the edit.
    FMemoText->Assign(Value);
    if (FMemo)
        FMemo->GetLines()->Assign(Value);
}

void TLumMemoDropDown::SetMemoReadOnly(bool Value)
{
    FMemoReadOnly = Value;
    // While closed, only the field is stored; BeforeDropDown pushes it to the memo at the next
    // opening.
    if (FMemo && GetDroppedDown())
        FMemo->SetReadOnly(Value);
}

void TLumMemoDropDown::CreateDropDownForm()
{
    TLumCustomDropDown::CreateDropDownForm();
    // The memo is built once and reused on each later opening; its starting lines come from
    // FMemoText.
    if (!FMemo) {
        FMemo = new TMemo(this);
        FMemo->SetParent(GetDropDownForm());
        FMemo->SetHeight(100);
        FMemo->SetBorderStyle(bsNone);
        FMemo->SetWantTabs(true);
        FMemo->SetTabStop(true);
        FMemo->GetLines()->Assign(FMemoText.get());
        FMemo->OnChange = [this](TObject* Sender) { MemoChange(Sender); };
    }
    SetControl(FMemo);
}

void TLumMemoDropDown::BeforeDropDown()
{
    TLumCustomDropDown::BeforeDropDown();
    if (GetDropDownForm())
        GetDropDownForm()->SetCancelOnDeActivate(false);
    // Snapshot for DoHideDropDown: a cancelled close puts exactly these lines back.
    FLinesAtOpen = FMemoText->GetText();
    if (!FMemo)
        return;
    // Settings are pushed at every opening, so changes made while the window was closed take
    // effect at the next drop.
    FMemo->SetPopupMenu(FMemoPopup);
    FMemo->SetMaxLength(GetMaxLength());
    FMemo->SetScrollBars(FMemoScrollBars);
    FMemo->SetReadOnly(FMemoReadOnly);
    FMemo->SetFont(GetFont());
}

void TLumMemoDropDown::AfterDropDown()
{
    TLumCustomDropDown::AfterDropDown();
    if (FMemo)
        FMemo->SetFont(GetFont());
}

void TLumMemoDropDown::DoEnter()
{
    TLumCustomDropDown::DoEnter();
    if (FAutoDrop && !GetDroppedDown())
        ShowDropDown();
}

void TLumMemoDropDown::DoHideDropDown(bool Cancel)
{
    // The focus coming back to the edit must not open the window again.
    TFlagGuard NoDrop(FAutoDrop, false);
    // A cancel restores both copies to the snapshot. FInternalUpdate keeps the base's restore of
    // the edit text from reaching Change, which would otherwise replace the lines with that single
    // line.
    if (Cancel && IsDropDownOpen()) {
        if (FMemo)
            FMemo->GetLines()->SetText(FLinesAtOpen);
        FMemoText->SetText(FLinesAtOpen);
        // The edit gets its opening text back; the lines are already theirs.
        TFlagGuard Keep(FInternalUpdate, true);
        TLumCustomDropDown::DoHideDropDown(Cancel);
        return;
    }
    TLumCustomDropDown::DoHideDropDown(Cancel);
}

void TLumMemoDropDown::DropDownHidden()
{
    TLumCustomDropDown::DropDownHidden();
    // The memo's final lines become the stored copy. ShowFirstLine is also called directly, so the
    // display refreshes even without a memo, and the caret goes to the start.
    if (FMemo)
        FMemoText->Assign(FMemo->GetLines());
    ShowFirstLine();
    SetSel(0, 0);
}

void TLumMemoDropDown::MemoChange(TObject*)
{
    // Each memo edit copies all lines back, which also refreshes the edit through FMemoText's
    // handler.
    FMemoText->Assign(FMemo->GetLines());
    if (OnMemoChange)
        OnMemoChange(this);
}

int TLumMemoDropDown::TextAreaWidth()
{
    if (!HandleAllocated())
        return GetClientWidth();
    RECT R {};
    // EM_GETRECT gives the edit's formatting rectangle, which excludes its margins; without a
    // handle, the client width is used instead.
    SendMessage(GetHandle(), EM_GETRECT, 0, LPARAM(&R));
    return R.Right - R.Left;
}

void TLumMemoDropDown::ShowFirstLine()
{
    String Shown;
    if (FMemoText->GetCount() > 0) {
        Shown = FMemoText->GetStrings(0);
        if (!GetEditorEnabled()) {
            HDC DC = GetDC(nullptr);
            HGDIOBJ Old = SelectObject(DC, GetFont()->GetHandle());
            auto Width = [&](const String& S) {
                SIZE Sz {};
                GetTextExtentPoint32W(DC, S.c_str(), int(S.size()), &Sz);
                return int(Sz.cx);
            };
            const int Area = TextAreaWidth();
            // If the first line fits, "..." is added only when more lines follow. Otherwise the
            // longest prefix that fits with "..." appended is kept; for a 13-character line the
            // search runs over lengths 0 to 12. A negative Keep leaves the full line.
            if (Width(Shown) < Area) {
                if (FMemoText->GetCount() > 1)
                    Shown += u"...";
            } else {
                auto Cut = [&](int Keep) { return Shown.substr(0, std::size_t(Keep)) + u"..."; };
                const int Keep
                    = LumDropDown::LongestFitting(0, int(Shown.size()) - 1, [&](int k) { return Width(Cut(k)) < Area; });
                if (Keep >= 0)
                    Shown = Cut(Keep);
            }
            // The previous font is selected back before the screen DC is released.
            SelectObject(DC, Old);
            ReleaseDC(nullptr, DC);
        }
    }
    // SetRawText must not reach Change as typing, which would collapse the lines to this one.
    TFlagGuard Internal(FInternalUpdate, true);
    SetRawText(Shown);
}

void TLumMemoDropDown::Change()
{
    if (!FInternalUpdate) {
        const String Text = GetText();
        // OnChange is parked so that replacing the lines from the edit text does not run
        // ShowFirstLine, which would rewrite the edit while the user types in it.
        TNotifyEvent Saved = std::move(FMemoText->OnChange);
        FMemoText->OnChange = nullptr;
        if (FMemo)
            FMemo->GetLines()->SetText(Text);
        FMemoText->SetText(Text);
        FMemoText->OnChange = std::move(Saved);
    }
    TLumCustomDropDown::Change();
}

// Keys typed in the memo stay there, but for Esc, F4 and Alt keys; Tab
// leaves the memo for the edit.
void TLumMemoDropDown::ControlKeyDown(WORD& Key, TShiftState Shift)
{
    // Tab closes the window as accepted and selects the edit's text; zeroing Key keeps the memo
    // from inserting a tab.
    if (Key == VK_TAB) {
        Key = 0;
        HideDropDown(false);
        SelectAll();
        return;
    }
    if (Key == u'A' && Shift.Contains(ssCtrl) && FMemo) {
        FMemo->SelectAll();
        return;
    }
    // Any other key stays with the memo and never reaches the base handling.
    if (Key == VK_ESCAPE || Key == VK_F4 || Shift.Contains(ssAlt))
        TLumCustomDropDown::ControlKeyDown(Key, Shift);
}

void TLumMemoDropDown::ControlKeyUp(WORD& Key, TShiftState Shift)
{
    if (Key == VK_ESCAPE || Key == VK_F4 || Shift.Contains(ssAlt))
        TLumCustomDropDown::ControlKeyUp(Key, Shift);
}

void TLumMemoDropDown::ControlKeyPress(Char& Key)
{
    // The Tab character is swallowed here too, so the memo never receives it.
    if (Key == u'\t') {
        Key = 0;
        SelectAll();
        return;
    }
    // 27 is the Esc character; while Alt is held, the base also sees the press.
    if (Key == 27 || GetKeyState(VK_MENU) < 0)
        TLumCustomDropDown::ControlKeyPress(Key);
}

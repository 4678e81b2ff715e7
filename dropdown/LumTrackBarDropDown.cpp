/*
 * Holds a track bar's range, position, step and page size in its own fields and shows the position
 * as text in a numeric edit whose drop-down is a TTrackBar. Moving the bar writes the text and
 * raises OnTrackChange; a typed number moves the position; with the editor disabled, Up, Down and
 * dragging across the edit step it. Each setter forwards to the bar once it exists, and
 * BeforeDropDown pushes all fields to it at every opening.
 */
#include "dropdown/LumTrackBarDropDown.h"

#include "dropdown/LumDropDownForm.h"
#include "grid/core/settings/LumDropDownAppearance.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/ComCtrls_TrackBar.h"

QT_PUBLISHED(TLumTrackBarDropDown, QT_PROP(Min), QT_PROP(Max), QT_PROP(Frequency), QT_PROP(Position),
    QT_PROP(PageSize), QT_EVENT(OnTrackChange))

TLumTrackBarDropDown::TLumTrackBarDropDown(TComponent* AOwner)
    : TLumCustomDropDown(AOwner)
{
    SetEditorEnabled(false);
    SetDropDownEnabled(true);
    SetEditType(etNumeric);
    // The number kind writes 0; a new editor shows nothing until the bar moves.
    SetRawText(String());
    GetDropDownHeader()->SetVisible(false);
    GetDropDownFooter()->SetVisible(false);
    FForceShadow = true;
}

void TLumTrackBarDropDown::SetMin(int Value)
{
    FMin = Value;
    if (FTrackBar) {
        FTrackBar->SetMin(Value);
        // The value is read back so the field holds whatever the bar accepted.
        FMin = FTrackBar->GetMin();
    }
}

void TLumTrackBarDropDown::SetMax(int Value)
{
    FMax = Value;
    if (FTrackBar) {
        FTrackBar->SetMax(Value);
        FMax = FTrackBar->GetMax();
    }
}

void TLumTrackBarDropDown::SetPosition(int Value)
{
    FPosition = Value;
    if (FTrackBar) {
        FTrackBar->SetPosition(Value);
        FPosition = FTrackBar->GetPosition();
    }
}

void TLumTrackBarDropDown::SetFrequency(int Value)
{
    FFrequency = Value;
    if (FTrackBar)
        FTrackBar->SetFrequency(Value);
}

void TLumTrackBarDropDown::SetPageSize(int Value)
{
    FPageSize = Value;
    if (FTrackBar)
        FTrackBar->SetPageSize(Value);
}

void TLumTrackBarDropDown::CreateDropDownForm()
{
    TLumCustomDropDown::CreateDropDownForm();
    if (!FTrackBar) {
        FTrackBar = new TTrackBar(this);
        FTrackBar->SetParent(GetDropDownForm());
        FTrackBar->SetBounds(0, 0, FTrackBar->GetWidth(), 40);
    }
    // Reattached at each call; the bar itself is made once, 40 pixels high.
    FTrackBar->OnChange = [this](TObject* Sender) { TrackBarChange(Sender); };
}

void TLumTrackBarDropDown::BeforeDropDown()
{
    TLumCustomDropDown::BeforeDropDown();
    if (GetDropDownForm())
        GetDropDownForm()->SetCancelOnDeActivate(false);
    if (!FTrackBar)
        return;
    // Range before position, so the position is set against the new range; the bar takes the
    // edit's width.
    FTrackBar->SetMin(FMin);
    FTrackBar->SetMax(FMax);
    FTrackBar->SetPosition(FPosition);
    FTrackBar->SetPageSize(FPageSize);
    FTrackBar->SetFrequency(FFrequency);
    FTrackBar->SetWidth(GetWidth());
    SetControl(FTrackBar);
}

void TLumTrackBarDropDown::TrackBarChange(TObject*)
{
    FPosition = FTrackBar->GetPosition();
    SetRawText(IntToStr(FPosition));
    if (OnTrackChange)
        OnTrackChange(this);
}

void TLumTrackBarDropDown::Change()
{
    TLumCustomDropDown::Change();
    const String S = GetText();
    if (S.empty()) {
        // An empty text moves the position to the minimum.
        SetPosition(FMin);
        return;
    }
    // A text that is no integer (too many digits, say) leaves the position.
    Integer V = 0;
    if (TryStrToInt(S, V))
        SetPosition(V);
}

void TLumTrackBarDropDown::KeyDown(WORD& Key, TShiftState Shift)
{
    TLumCustomDropDown::KeyDown(Key, Shift);
    if (GetEditorEnabled() || Shift.Contains(ssAlt))
        return;
    // Up moves down by Frequency and Down up, only while the result stays within the range: from
    // position 3 with minimum 0 and frequency 5, Up does nothing.
    if (Key == VK_UP && FPosition - FFrequency >= FMin)
        SetPosition(FPosition - FFrequency);
    else if (Key == VK_DOWN && FPosition + FFrequency <= FMax)
        SetPosition(FPosition + FFrequency);
}

void TLumTrackBarDropDown::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TLumCustomDropDown::MouseDown(Button, Shift, X, Y);
    // Dragging starts only when the drop-down is enabled and the editor disabled.
    if (!GetDropDownEnabled() || GetEditorEnabled())
        return;
    FMouseX = X;
    FMouseDraging = true;
}

void TLumTrackBarDropDown::MouseMove(TShiftState Shift, int X, int Y)
{
    TLumCustomDropDown::MouseMove(Shift, X, Y);
    if (!FMouseDraging)
        return;
    // A page size of 0 moves one step per pixel.
    const int Step = FPageSize == 0 ? 1 : FPageSize;
    // Division truncates and FMouseX moves to X each time: with page size 4, a 7-pixel move steps
    // 1 and the other 3 pixels are not carried over.
    const int Delta = (X - FMouseX) / Step;
    FMouseX = X;
    if (Delta != 0)
        SetPosition(FPosition + Delta);
}

void TLumTrackBarDropDown::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TLumCustomDropDown::MouseUp(Button, Shift, X, Y);
    // Any button's release ends the drag.
    FMouseDraging = false;
}

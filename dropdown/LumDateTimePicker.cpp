/*
 * Implements a date picker that can host a second, time-only picker as its time part, a caption
 * label beside it, a validation balloon and a "null date" display format. For the date-and-time
 * kind, the host control holds the date and the child picker holds the time of day. GetDateTime
 * merges the two, and InternalSetDateTime splits a value back into both. Entering the control
 * swaps a null date for today and sets FInternalChangedFlag. Exiting restores the null date if
 * nothing changed, then ApplyNullDateFormat picks the format. Dispatch keeps the child's bounds
 * and enabled state, and the label's font, place and visibility, in step with the host.
 */
#include "dropdown/LumDateTimePicker.h"

#include <cmath>

#include "dropdown/LumDropDownRoutines.h"
#include "dropdown/LumToolTip.h"
#include "platform/gdi/DrawText.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/vcl/Themes.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "richtext/LumStyles.h"

QT_PUBLISHED(TLumDateTimePicker, QT_PROP(BorderStyle), QT_PROP(Ctl3D), QT_PROP(Date), QT_PROP(DateTime),
    QT_PROP(Format), QT_PROP(MinTime), QT_PROP(MaxTime), QT_PROP(Kind), QT_PROP(TabStop), QT_PROP(Time),
    QT_PROP(TimeFormat), QT_PROP(ToolTip), QT_PROP(Version), QT_PROP(FocusLabel), QT_PROP(LabelCaption),
    QT_PROP(LabelPosition), QT_PROP(LabelMargin), QT_PROP(LabelTransparent), QT_PROP(LabelAlwaysEnabled),
    QT_PROP(LabelFont), QT_PROP(NullDateDate), QT_PROP(NullDateFormat), QT_EVENT(OnCheckClick),
    QT_EVENT(OnLabelClick), QT_EVENT(OnLabelDblClick))

using LumDropDown::TFlagGuard;

namespace {

// Truncates toward zero, so 45000.75 gives 45000 and -1.25 gives -1.
TDateTime DatePart(TDateTime v) { return std::trunc(v); }
// Takes the absolute fractional part, so both 45000.75 and -1.75 give 0.75; the result always lies
// in [0, 1).
TDateTime TimeOfDay(TDateTime v) { return std::fabs(v - std::trunc(v)); }
// Milliseconds are forced to 0, so any value written through this loses its sub-second part.
TDateTime WholeSeconds(Word h, Word m, Word s) { return EncodeTime(h, m, s, 0); }

// Pads one digit to two, e.g. 7 gives "07", so it can be compared with the two typed keys in
// CheckAutoTab.
String TwoDigits(Word v) { return v < 10 ? u"0" + IntToStr(v) : IntToStr(v); }

} // namespace

TLumDateTimePicker::TLumDateTimePicker(TComponent* AOwner)
    : TCustomDateTimePicker(AOwner)
    , FLabelFont(std::make_unique<TFont>())
{
    // Calls the base setter directly, so the override's UpdateTimePicker call is skipped while no
    // time part exists.
    TCustomDateTimePicker::SetBorderStyle(bsSingle);
    SetCtl3D(true);
    FLabelFont->SetSize(GetFont()->GetSize());
    // Label font edits are routed to LabelFontChanged, which refreshes the label and records the
    // font's height.
    FLabelFont->OnChange = [this](TObject* Sender) { LabelFontChanged(Sender); };
}

TLumDateTimePicker::~TLumDateTimePicker()
{
    // The balloon gives this picker its border colour back while it still is one.
    HideValidation();
    if (FLabel) {
        // The label lives on the picker's parent, so it is detached from that parent before it is
        // deleted.
        FLabel->SetParent(nullptr);
        delete FLabel;
        FLabel = nullptr;
    }
    // Unhooked so font changes during teardown no longer reach LabelFontChanged.
    FLabelFont->OnChange = nullptr;
    delete FTimePicker;
    FTimePicker = nullptr;
}

String TLumDateTimePicker::GetVersion() const
{
    const int v = GetVersionNr();
    return Format(u"%d.%d.%d.%d", { (v >> 24) & 0xFF, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF });
}

void TLumDateTimePicker::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomDateTimePicker::Notification(AComponent, Operation);
    // Only removals matter. Any cached pointer that names the component being freed is cleared, so
    // later code never touches it.
    if (Operation != opRemove)
        return;
    if (AComponent == FToolTip)
        FToolTip = nullptr;
    if (AComponent == FLabel)
        FLabel = nullptr;
    if (AComponent == FTimePicker)
        FTimePicker = nullptr;
    if (AComponent == FToolTipWindow)
        FToolTipWindow = nullptr;
}

void TLumDateTimePicker::SetToolTip(TLumToolTip* Value)
{
    // Returning on the same value avoids dropping and re-adding the free notification for it.
    if (FToolTip == Value)
        return;
    if (FToolTip)
        FToolTip->RemoveFreeNotification(this);
    FToolTip = Value;
    // Registers for removal notice, so Notification nulls FToolTip if that tooltip is freed.
    if (FToolTip)
        FToolTip->FreeNotification(this);
}

void TLumDateTimePicker::ShowValidation(const String& AText)
{
    // The balloon window is made on first use and reused; Show receives FToolTip, which may be
    // null.
    if (!FToolTipWindow)
        FToolTipWindow = new TLumToolTipWindow(this);
    FToolTipWindow->SetText(AText);
    FToolTipWindow->Show(this, FToolTip);
}

void TLumDateTimePicker::HideValidation()
{
    TLumToolTipWindow* Window = FToolTipWindow;
    // The field is nulled before the delete, so anything reached while the window is destroyed
    // sees no window.
    FToolTipWindow = nullptr;
    delete Window;
}

// ---- kind and the time part ----

void TLumDateTimePicker::SetKind(TLumDateTimeKind Value)
{
    if (Value == FKind)
        return;
    FKind = Value;
    // The base control knows only date or time: both dkDate and dkDateTime map to dtkDate, and the
    // time is shown by the child picker.
    TDateTimePicker::SetKind(Value == dkTime ? dtkTime : dtkDate);
    if (Value == dkDateTime) {
        // The value is read before the child exists and written back afterwards, so the new child
        // receives the current time of day.
        const TDateTime v = GetDateTime();
        CreateTimePicker();
        InternalSetDateTime(v);
    }
    // Also deletes the child when the new kind is not dkDateTime.
    UpdateTimePicker();
}

void TLumDateTimePicker::CreateTimePicker()
{
    // At most one child, and only for the date-and-time kind.
    if (FTimePicker || FKind != dkDateTime)
        return;
    auto* T = new TCustomDateTimePicker(this);
    FTimePicker = T;
    // While loading at design time the child stays unparented; UpdateTimePicker parents it later.
    if (!(Designing() && Loading()))
        T->SetParent(this);
    T->SetName(u"TimePicker1");
    // A provisional size only; PlaceTimePicker sets the real bounds.
    T->SetBounds(T->GetLeft(), T->GetTop(), 90, 17);
    T->SetIsTimePicker(true);
    // Starts hidden; UpdateTimePicker shows it once the kind is dkDateTime.
    T->SetVisible(false);
    T->SetEnabled(GetEnabled());
    T->SetKind(dtkTime);
    // The child's events are forwarded to this control's handlers, so users see one control.
    T->OnChange = [this](TObject* Sender) { TimePickerChanged(Sender); };
    T->OnClick = [this](TObject*) { DoClick(); };
    T->OnKeyPress = [this](TObject* Sender, Char& Key) { TimePickerKeyPress(Sender, Key); };
    // One key handler covers both parts.
    T->OnKeyDown = [this](TObject*, WORD& Key, TShiftState Shift) { KeyDown(Key, Shift); };
    T->OnExit = [this](TObject*) { Invalidate(); };
    // Copies the auto-tab settings once; later changes reach the child through this class's
    // setters.
    T->SetAutoTabToNext(GetAutoTabToNext());
    T->SetGridTabhandling(GetGridTabhandling());
}

void TLumDateTimePicker::UpdateTimePicker()
{
    TCustomDateTimePicker* T = FTimePicker;
    if (!T)
        return;
    if (T->GetParent() != this)
        T->SetParent(this);
    T->SetColor(GetColor());
    // The time part is enabled only when the host is enabled and the checkbox is either hidden or
    // checked.
    T->SetEnabled(GetEnabled() && (GetChecked() || !GetShowCheckbox()));
    T->SetVisible(FKind == dkDateTime);
    const TTime Time = GetTime();
    // The time part always carries today's date.
    T->SetDateTime(DatePart(Now()) + TimeOfDay(Time));
    T->SetDateTime(DatePart(Now()) + TimeOfDay(GetDateTime()));
    T->SetFormat(FTimeFormat);
    T->GetFont()->Assign(GetFont());
    // A hidden child (kind not dkDateTime) is deleted, except during run-time loading, when it is
    // kept and placed. The field is cleared before the delete.
    if (T->GetVisible() || (Loading() && !Designing())) {
        PlaceTimePicker();
    } else {
        FTimePicker = nullptr;
        delete T;
    }
}

void TLumDateTimePicker::PlaceTimePicker()
{
    TCustomDateTimePicker* T = FTimePicker;
    // Scaled width, e.g. FDPIScale 1.5 gives 31.5, which rounds half-even to 32.
    const int c = int(RoundHalfEven(FDPIScale * 21));
    String Text;
    // Without a window handle the text stays empty, so the width d is just c + 10.
    if (T->HandleAllocated()) {
        Text = GetWindowText(T->GetHandle()).substr(0, 255);
    }
    const int tw = MeasureText(Text, GetFont()).cx;
    // E.g. at scale 1.0 with 50 px of text, c is 21 and d is 81; without locale support the
    // child's left is W - 102.
    const int d = tw + c + 10;
    // The platform's bevels stand as raised inside, lowered outside: only
    // the bevel kind decides.
    const int bev = GetBevelKind() != bkNone ? 4 : 0;
    const int W = GetWidth(), H = GetHeight();
    const int Theme = ThemeLibraryState();
    // The branch is chosen by platform feature and theme state; bev shifts the left edge and
    // shortens the height when a bevel is set.
    if (!HasLocaleInfoEx())
        T->SetBounds(W - d - c, -2, d, H);
    else if (IsComCtl6() && Theme == 1)
        T->SetBounds(MetroMode() ? W - d - c - bev : W - d - c - 13 - bev, 1, d, H - 2 - bev);
    else if (IsComCtl6() && Theme == 0)
        T->SetBounds(W - d - c - bev, 2, d, H - 4 - bev);
    else
        T->SetBounds(W - d - c - 2 - bev, -2, d, H - bev);
}

void TLumDateTimePicker::TimePickerChanged(TObject*)
{
    // Handlers run before the clamp, so they may see an out-of-range time.
    DoChange();
    // Equal minimum and maximum mean no limit. E.g. with 08:00 to 17:00, a pick of 18:30 is set
    // back to 17:00.
    if (FTimePicker && FMinTime != FMaxTime) {
        const TTime t = TimeOfDay(FTimePicker->GetTime());
        if (t < TimeOfDay(FMinTime))
            FTimePicker->SetTime(TimeOfDay(FMinTime));
        if (TimeOfDay(FTimePicker->GetTime()) > TimeOfDay(FMaxTime))
            FTimePicker->SetTime(TimeOfDay(FMaxTime));
    }
    if (OnTimeChange)
        OnTimeChange(this);
}

// ---- values ----

TDateTime TLumDateTimePicker::GetDateTime()
{
    // The host's date is joined with the child's time of day. The result is written into the host
    // only when it differs, so reading has a side effect, and later base reads agree.
    if (FTimePicker) {
        const TDateTime Own = TDateTimePicker::GetDateTime();
        const TDateTime Merged = DatePart(Own) + TimeOfDay(FTimePicker->GetTime());
        if (Merged != Own)
            TDateTimePicker::SetDateTime(Merged);
    }
    return TDateTimePicker::GetDateTime();
}

TTime TLumDateTimePicker::GetTime() const
{
    // The child's time is used only while the kind is dkDateTime and a child exists.
    if (FKind == dkDateTime && FTimePicker)
        return FTimePicker->GetTime();
    return TDateTimePicker::GetTime();
}

void TLumDateTimePicker::SetDate(TDate Value)
{
    // Keeps the current time of day, e.g. date 45000.9 with time 0.5 gives 45000.5.
    SetDateTime(DatePart(Value) + TimeOfDay(GetDateTime()));
}

void TLumDateTimePicker::SetDateTime(TDateTime Value)
{
    InternalSetDateTime(Value);
    // A value set by the program clears the flag, so DoExit will not turn it back into the null
    // date.
    FInternalChangedFlag = false;
}

void TLumDateTimePicker::InternalSetDateTime(TDateTime Value)
{
    Word h, m, s, ms;
    // The time is decoded before clamping, so a clamped value takes the bound's date but keeps its
    // own time of day.
    DecodeTime(Value, h, m, s, ms);
    CreateTimePicker();
    // A zero MinDate or MaxDate means that bound is not applied.
    if (GetMinDate() != 0 && Value < GetMinDate())
        Value = GetMinDate();
    if (GetMaxDate() != 0 && Value > GetMaxDate())
        Value = GetMaxDate();
    // Day 0 becomes today's date when FNullDateIsToday is set; otherwise the date passes through
    // unchanged.
    const TDateTime Day = DatePart(Value) == 0 && FNullDateIsToday ? DatePart(Now()) : DatePart(Value);
    TDateTimePicker::SetDateTime(Day + WholeSeconds(h, m, s));
    if (FTimePicker)
        FTimePicker->SetDateTime(DatePart(Now()) + WholeSeconds(h, m, s));
    // The value is final by now, so the null-date format check sees what was stored.
    ApplyNullDateFormat();
}

void TLumDateTimePicker::SetTime(TTime Value)
{
    const TDateTime Own = TDateTimePicker::GetDateTime();
    // A time picker takes the time of day whatever its date part is (the
    // time window writes values of day 0); the date kinds keep the null
    // date untouched.
    if (FKind == dkTime || DatePart(Own) != 0)
        TDateTimePicker::SetDateTime(DatePart(Own) + TimeOfDay(Value));
    // The time part shows the written time.
    if (FKind == dkDateTime && FTimePicker)
        FTimePicker->SetDateTime(DatePart(Now()) + TimeOfDay(Value));
    // Re-syncs the child's enabled state, visibility, format and placement after the write.
    UpdateTimePicker();
}

void TLumDateTimePicker::Change()
{
    // Any edit by the user clears the flag, so DoExit keeps the edited value instead of restoring
    // the null date.
    FInternalChangedFlag = false;
    // Only the time kind is clamped here; the date-and-time kind is clamped in TimePickerChanged.
    // SetDateTime also clears the flag again.
    if (FKind == dkTime && FMinTime != FMaxTime) {
        if (TimeOfDay(GetDateTime()) < TimeOfDay(FMinTime))
            SetDateTime(TimeOfDay(FMinTime));
        if (TimeOfDay(GetDateTime()) > TimeOfDay(FMaxTime))
            SetDateTime(TimeOfDay(FMaxTime));
    }
    TCustomDateTimePicker::Change();
}

void TLumDateTimePicker::DoCheckClick()
{
    if (OnCheckClick)
        OnCheckClick(this);
}

void TLumDateTimePicker::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void TLumDateTimePicker::DoClick()
{
    if (OnClick)
        OnClick(this);
}

bool TLumDateTimePicker::MsgSetDateTime(const SYSTEMTIME& Value)
{
    const bool Taken = TCustomDateTimePicker::MsgSetDateTime(Value);
    if (GetShowCheckbox() && FTimePicker) {
        // After the base handles the set, the time part follows the checkbox.
        FTimePicker->SetEnabled(GetEnabled() && GetChecked());
        // A value set by the program raises no change notification here, so
        // there is no echo to skip: the user's next toggle must count.
        FIgnoreTimePickerCheck = false;
    }
    return Taken;
}

// ---- formats and the null date ----

void TLumDateTimePicker::SetFormat(const String& Value)
{
    // The null-date format is never recorded as an original, so RestoreFormats cannot bring it
    // back.
    if (Value != FNullDateFormat)
        FOriginalFormat = Value;
    TDateTimePicker::SetFormat(Value);
}

void TLumDateTimePicker::SetTimeFormat(const String& Value)
{
    if (Value != FNullDateFormat)
        FOriginalTimeFormat = Value;
    if (FTimePicker)
        FTimePicker->SetFormat(Value);
    // For the time kind, the host itself shows the time, so it takes the time format too.
    if (FKind == dkTime)
        SetFormat(Value);
    FTimeFormat = Value;
    UpdateTimePicker();
}

void TLumDateTimePicker::RestoreFormats()
{
    SetFormat(FOriginalFormat);
    SetTimeFormat(FOriginalTimeFormat);
}

void TLumDateTimePicker::ApplyNullDateFormat()
{
    // Both formats switch only when the value equals FNullDateDate and a null format exists. Any
    // other value gets the originals back.
    if (GetDateTime() == FNullDateDate && !FNullDateFormat.empty()) {
        SetFormat(FNullDateFormat);
        SetTimeFormat(FNullDateFormat);
    } else {
        RestoreFormats();
    }
}

void TLumDateTimePicker::DoEnter()
{
    FInternalChangedFlag = false;
    // A null date is replaced by today for editing. The flag is set after the write, since
    // InternalSetDateTime leaves it alone, so DoExit knows to restore the null date if no edit
    // cleared it.
    if (GetDateTime() == FNullDateDate) {
        InternalSetDateTime(DatePart(Now()));
        FInternalChangedFlag = true;
    }
    RestoreFormats();
    TCustomDateTimePicker::DoEnter();
}

void TLumDateTimePicker::DoExit()
{
    // Still set only when the value substituted on entry was left untouched.
    if (FInternalChangedFlag) {
        FInternalChangedFlag = false;
        InternalSetDateTime(FNullDateDate);
    }
    ApplyNullDateFormat();
    TCustomDateTimePicker::DoExit();
}

// ---- properties ----

void TLumDateTimePicker::SetTabStop(bool Value)
{
    TDateTimePicker::SetTabStop(Value);
    // TabStop and the auto-tab settings are mirrored onto the child, so both parts behave alike.
    if (FTimePicker)
        FTimePicker->SetTabStop(Value);
}

void TLumDateTimePicker::SetAutoTab(bool Value)
{
    TCustomDateTimePicker::SetAutoTab(Value);
    if (FTimePicker)
        FTimePicker->SetAutoTab(Value);
}

void TLumDateTimePicker::SetAutoTabToNext(bool Value)
{
    TCustomDateTimePicker::SetAutoTabToNext(Value);
    if (FTimePicker)
        FTimePicker->SetAutoTabToNext(Value);
}

void TLumDateTimePicker::SetBorderStyle(TBorderStyle Value)
{
    TCustomDateTimePicker::SetBorderStyle(Value);
    // UpdateTimePicker re-places the child, since its bounds depend on the border.
    UpdateTimePicker();
}

// ---- auto-tab over the date ----

void TLumDateTimePicker::CheckAutoTab()
{
    // Fy, Fm and Fd hold the date captured in Dispatch on WM_CHAR, before the digit was applied;
    // changes against them show which field was just completed.
    if (FKind == dkTime) {
        TCustomDateTimePicker::CheckAutoTab();
        return;
    }
    Word y, m, d;
    DecodeDate(GetDateTime(), y, m, d);
    // A posted right-arrow moves the native control's caret to its next field.
    auto CaretRight = [this] {
        if (HandleAllocated())
            PostMessage(GetHandle(), WM_KEYDOWN, VK_RIGHT, 0);
    };
    auto FocusTimePart = [this] {
        if (FTimePicker && FTimePicker->CanFocus())
            FTimePicker->SetFocus();
    };
    const String Fmt = GetFormat();
    if (!Fmt.empty()) {
        // The format's last letter names the last field.
        const Char Last = Fmt.back();
        const bool LastChanged = (Last == u'd' || Last == u'D') ? d != Fd
            : (Last == u'm' || Last == u'M')                   ? m != Fm
            : (Last == u'y' || Last == u'Y')                   ? y != Fy
                                                              : false;
        if (LastChanged)
            FocusTimePart();
        else if (d != Fd || m != Fm || y != Fy)
            CaretRight();
        return;
    }
    // Without a format, a day or month change goes to the next field. A year change leaves the
    // control for dkDate and goes to the time part otherwise.
    if (d != Fd || m != Fm) {
        CaretRight();
    } else if (y != Fy) {
        if (FKind == dkDate)
            FocusNextControl();
        else
            FocusTimePart();
    } else {
        // Typing the digits a field already has still completes it.
        if (FLast2Keys.size() == 2 && (FLast2Keys == TwoDigits(d) || FLast2Keys == TwoDigits(m))) {
            FLast4Keys.clear();
            CaretRight();
        }
        if (FLast4Keys.size() == 4 && FLast4Keys == IntToStr(y) && FKind == dkDateTime)
            FocusNextControl();
    }
    // A full buffer is cleared, so the next field's keys are collected from empty.
    if (FLast2Keys.size() == 2)
        FLast2Keys.clear();
    if (FLast4Keys.size() == 4)
        FLast4Keys.clear();
}

// ---- caption label ----

String TLumDateTimePicker::GetLabelCaption() const { return FLabel ? FLabel->GetCaption() : String(); }

void TLumDateTimePicker::CreatePickerLabel()
{
    // The label is a sibling on the picker's parent, and clicking it focuses the picker.
    FLabel = new TLabel(this);
    FLabel->SetParent(GetParent());
    FLabel->SetFocusControl(this);
    FLabel->GetFont()->Assign(FLabelFont.get());
    FLabel->SetParentFont(GetParentFont());
    FLabel->OnClick = [this](TObject*) {
        if (OnLabelClick)
            OnLabelClick(this);
    };
    FLabel->OnDblClick = [this](TObject*) {
        if (OnLabelDblClick)
            OnLabelDblClick(this);
    };
}

void TLumDateTimePicker::SetLabelCaption(const String& Value)
{
    // The label is created on the first caption set.
    if (!FLabel)
        CreatePickerLabel();
    FLabel->SetCaption(Value);
    RefreshLabel();
}

void TLumDateTimePicker::SetLabelFont(TFont* Value)
{
    // With ParentFont on, the new font is ignored and the label keeps the control's font.
    if (!GetParentFont())
        FLabelFont->Assign(Value);
    if (FLabel)
        RefreshLabel();
}

void TLumDateTimePicker::SetLabelPosition(TLabelPosition Value)
{
    FLabelPosition = Value;
    if (FLabel)
        RefreshLabel();
}

void TLumDateTimePicker::SetLabelMargin(int Value)
{
    FLabelMargin = Value;
    if (FLabel)
        RefreshLabel();
}

void TLumDateTimePicker::SetLabelTransparent(bool Value)
{
    FLabelTransparent = Value;
    if (FLabel)
        RefreshLabel();
}

void TLumDateTimePicker::SetLabelAlwaysEnabled(bool Value)
{
    FLabelAlwaysEnabled = Value;
    // Turning this off does not disable the label; its enabled state is re-synced on
    // CM_ENABLEDCHANGED and in Loaded.
    if (Value && FLabel)
        FLabel->SetEnabled(true);
    Invalidate();
}

void TLumDateTimePicker::LabelFontChanged(TObject*)
{
    // Set while CreateWnd or ChangeScale rescale the font, so those changes neither refresh the
    // label nor overwrite the stored height.
    if (FLblUpdate)
        return;
    if (FLabel)
        RefreshLabel();
    if (Designing() && !Loading())
        SetParentFont(false);
    FLblFntHeight = FLabelFont->GetHeight();
    // Recorded so CM_FONTCHANGED keeps the label font following the control's font while the two
    // are equal.
    FLabelFontEqual = SameFont(GetFont(), FLabelFont.get());
}

void TLumDateTimePicker::RefreshLabel()
{
    // Needs a parent; the label's position is in parent coordinates.
    if (!FLabel || !FLabel->GetParent())
        return;
    FLabel->SetTransparent(FLabelTransparent);
    // The control's own font is used when ParentFont was on at load time.
    FLabel->GetFont()->Assign(FParentFnt ? GetFont() : FLabelFont.get());
    if (FFocusLabel) {
        TFontStyles Style = FLabel->GetFont()->GetStyle();
        // With FFocusLabel set, the label turns bold while the picker has focus.
        if (Focused())
            Style.Include(fsBold);
        else
            Style.Exclude(fsBold);
        FLabel->GetFont()->SetStyle(Style);
    }
    // Placement waits for the parent's window; CreateWnd places the label later.
    if (FLabel->GetParent()->HandleAllocated())
        PlaceLabel();
    FLabel->Invalidate();
}

void TLumDateTimePicker::PlaceLabel()
{
    const String Caption = FLabel->GetCaption();
    // Measured in the label's font; the label's own canvas exists only while it paints.
    HDC DC = GetDC(nullptr);
    // tw, the caption width, is used only by the left-of-control positions.
    const int tw = CalcTextRect(DC, FLabel->GetFont(), Caption, TRect(0, 0, 1000, 255), DT_HIDEPREFIX).cx;
    ReleaseDC(nullptr, DC);
    const int a = int(RoundHalfEven(GetFormDPIScale() * FLabelMargin));
    // A single border takes 2 px off the height used for vertical centring.
    const int b = GetBorderStyle() == bsSingle ? 2 : 0;
    const int L = GetLeft(), T = GetTop(), W = GetWidth(), H = GetHeight();
    const int lw = FLabel->GetWidth(), lh = FLabel->GetHeight();
    // E.g. T 100, H 21, label height 15, border 2 gives 100 + (21 - 2 - 15) / 2 = 102.
    const int VCentre = lh < H ? T + (H - b - lh) / 2 : T - (b + lh - H) / 2;
    const int HCentre = W - lw > 0 ? L + (W - lw) / 2 : L - (lw - W) / 2;
    int Top = T, Left = L;
    switch (FLabelPosition) {
    case lpLeftTop: Top = T; Left = L - tw - a; break;
    case lpLeftCenter: Top = VCentre; Left = L - tw - a; break;
    case lpLeftBottom: Top = T + H - lh; Left = L - tw - a; break;
    case lpTopLeft: Top = T - lh - a; Left = L; break;
    case lpBottomLeft: Top = T + H + a; Left = L; break;
    case lpLeftTopLeft: Top = T; Left = L - a; break;
    case lpLeftCenterLeft: Top = VCentre; Left = L - a; break;
    case lpLeftBottomLeft: Top = T + H - lh; Left = L - a; break;
    case lpTopCenter: Top = T - lh - a; Left = HCentre; break;
    case lpBottomCenter: Top = T + H + a; Left = HCentre; break;
    case lpRightTop: Top = T; Left = L + W + a; break;
    case lpRightCenter: Top = VCentre; Left = L + W + a; break;
    case lpRighBottom: Top = T + H - lh; Left = L + W + a; break;
    case lpTopRight: Top = T - lh - a; Left = L + W - lw; break;
    case lpBottomRight: Top = T + H + a; Left = L + W - lw; break;
    }
    FLabel->SetBounds(Left, Top, lw, lh);
    // The label's visibility follows the control.
    FLabel->SetVisible(GetVisible());
}

void TLumDateTimePicker::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // When aligned, the parent sets the control's bounds, so room for the label is taken from the
    // control. E.g. margin 3 at scale 1, label width 40, left label, alTop: left grows by 43 and
    // width shrinks by 43.
    if (FLabel) {
        const int a = int(RoundHalfEven(GetFormDPIScale() * FLabelMargin));
        const int lw = FLabel->GetWidth(), lh = FLabel->GetHeight();
        const TAlign Al = GetAlign();
        switch (FLabelPosition) {
        case lpLeftTop: case lpLeftCenter: case lpLeftBottom:
            if (Al == alTop || Al == alBottom || Al == alClient) {
                ALeft += a + lw;
                AWidth -= a + lw;
            }
            break;
        case lpTopLeft: case lpTopCenter: case lpTopRight:
            if (Al == alTop || Al == alLeft || Al == alRight || Al == alClient)
                ATop += lh;
            break;
        case lpRightTop: case lpRightCenter: case lpRighBottom:
            if (Al == alTop || Al == alBottom || Al == alClient)
                AWidth -= a + lw;
            break;
        default:
            break;
        }
    }
    TCustomDateTimePicker::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (FLabel && FLabel->GetParent())
        RefreshLabel();
}

void TLumDateTimePicker::SetParent(TWinControl* AParent)
{
    // The label is moved to the same parent, since it is a sibling placed in that parent's
    // coordinates.
    TCustomDateTimePicker::SetParent(AParent);
    if (FLabel) {
        FLabel->SetParent(AParent);
        if (AParent)
            RefreshLabel();
    }
}

// ---- window life ----

void TLumDateTimePicker::CreateWnd()
{
    TCustomDateTimePicker::CreateWnd();
    // Baseline for Notify, which fires OnCheckClick when the check state differs from it.
    FOldCheck = GetChecked();
    // The kind again: the date kind stands, the time kind sets the
    // platform's, the date-and-time kind makes and places the time part.
    const TLumDateTimeKind Kept = FKind;
    // Forcing dkDate first stops SetKind's same-value check from returning, so the kind is applied
    // to the new window.
    FKind = dkDate;
    SetKind(Kept);
    // Rescales the label font from its stored height, e.g. -11 at scale 1.5 gives -16.5, which
    // rounds half-even to -16. The guard keeps LabelFontChanged from overwriting FLblFntHeight.
    if (!GetParentFont() && !GetLabelCaption().empty() && !Designing() && FLblFntHeight != 0) {
        const TFlagGuard Guard(FLblUpdate, true);
        FLabelFont->SetHeight(int(RoundHalfEven(GetFormDPIScale() * FLblFntHeight)));
    }
    if (FLabel)
        PlaceLabel();
}

void TLumDateTimePicker::Loaded()
{
    TCustomDateTimePicker::Loaded();
    // The originals are taken after streaming, so RestoreFormats returns to the loaded formats.
    FOriginalFormat = GetFormat();
    FOriginalTimeFormat = FTimeFormat;
    if (!Designing()) {
        CreateTimePicker();
        UpdateTimePicker();
        // An unchecked state is applied again, and the time part is disabled to match.
        if (!GetChecked()) {
            TDateTimePicker::SetChecked(false);
            if (FTimePicker)
                FTimePicker->SetEnabled(false);
        }
    }
    if (FLabel && !FLabelAlwaysEnabled)
        FLabel->SetEnabled(GetEnabled());
    RefreshLabel();
    if (GetParentFont() && FLabel)
        FLabel->GetFont()->Assign(GetFont());
    // RefreshLabel reads this flag, so the label is refreshed once more after it is set.
    FParentFnt = GetParentFont();
    RefreshLabel();
    // With a style active at run time, the label is made transparent.
    if (!Designing() && IsVCLStyleActive())
        SetLabelTransparent(true);
}

void TLumDateTimePicker::ChangeScale(int M, int D, bool isDpiChange)
{
    TCustomDateTimePicker::ChangeScale(M, D, isDpiChange);
    {
        const TFlagGuard Guard(FLblUpdate, true);
        // Guarded like CreateWnd, so scaling does not count as a user font edit.
        FLabelFont->SetHeight(MulDiv(FLabelFont->GetHeight(), M, D));
    }
    // E.g. M 144 gives FDPIScale 1.5; M of 1 or less leaves it unchanged.
    if (M > 1)
        FDPIScale = float(M) / 96.0f;
    if (FTimePicker)
        UpdateTimePicker();
}

// ---- notifications ----

void TLumDateTimePicker::UserString(NMDATETIMESTRINGW& Info)
{
    const String Text = Info.pszUserString ? String(Info.pszUserString) : String();
    TDateTime Value = GetDateTime();
    TDateTime Parsed;
    // Parses with FormatSettings. The handler may replace both Value and Ok.
    bool Ok = TryStrToDateTime(Text, Parsed, FormatSettings);
    if (Ok)
        Value = Parsed;
    if (OnUserInput)
        OnUserInput(this, Text, Value, Ok);
    // Without a handler a text that reads as no date is refused: the
    // control keeps its value.
    if (Ok) {
        // Only a valid result writes a time into the reply; GDT_ERROR tells the control to keep
        // its value.
        Info.dwFlags = DWORD(GDT_VALID);
        DateTimeToSystemTime(Value, Info.st);
    } else {
        Info.dwFlags = DWORD(GDT_ERROR);
    }
    FIgnoreTimePickerCheck = false;
}

void TLumDateTimePicker::Notify(TMessage& Message)
{
    auto* Header = reinterpret_cast<NMHDR*>(Message.LParam);
    // A message with no header is handed to the base unchanged.
    if (!Header) {
        TCustomDateTimePicker::Dispatch(Message);
        return;
    }
    switch (Header->code) {
    case DTN_DATETIMECHANGE:
        TCustomDateTimePicker::Dispatch(Message);
        if (GetShowCheckbox()) {
            // The time part is enabled only when the host is enabled, checked, and the new value
            // is not GDT_NONE. FIgnoreTimePickerCheck skips this once.
            if (FTimePicker && !FIgnoreTimePickerCheck) {
                const auto* Change = reinterpret_cast<NMDATETIMECHANGE*>(Header);
                FTimePicker->SetEnabled(
                    GetEnabled() && GetChecked() && LRESULT(std::int32_t(Change->dwFlags)) != GDT_NONE);
            }
            FIgnoreTimePickerCheck = false;
        }
        break;
    case DTN_USERSTRINGW:
    case DTN_USERSTRINGA:
        UserString(*reinterpret_cast<NMDATETIMESTRINGW*>(Header));
        // The user-string notification is answered here and not passed to the base.
        Message.Result = 0;
        break;
    case DTN_DROPDOWN:
    case DTN_CLOSEUP:
        TCustomDateTimePicker::Dispatch(Message);
        break;
    default:
        FIgnoreTimePickerCheck = false;
        TCustomDateTimePicker::Dispatch(Message);
        break;
    }
    // The check state is compared after every notification, and each change fires OnCheckClick
    // once.
    if (GetChecked() != FOldCheck) {
        FOldCheck = GetChecked();
        DoCheckClick();
    }
}

void TLumDateTimePicker::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case CN_NOTIFY:
        Notify(Message);
        return;
    case WM_CHAR:
        // Snapshots the date before the digit is applied, for CheckAutoTab to compare against.
        if (GetAutoTab() && Message.WParam >= u'0' && Message.WParam <= u'9')
            DecodeDate(GetDateTime(), Fy, Fm, Fd);
        break;
    case WM_KEYUP:
        TCustomDateTimePicker::Dispatch(Message);
        // Ctrl+Delete clears the value to 0 when a null format is configured. With
        // FNullDateIsToday, InternalSetDateTime turns day 0 into today.
        if (Message.WParam == VK_DELETE && GetKeyState(VK_CONTROL) < 0 && !FNullDateFormat.empty())
            SetDateTime(0);
        return;
    case WM_SETFOCUS:
        // While loading, focus changes skip the label refresh and border redraw.
        if (Loading()) {
            TCustomDateTimePicker::Dispatch(Message);
            return;
        }
        TCustomDateTimePicker::Dispatch(Message);
        if (FFocusLabel)
            RefreshLabel();
        if (HandleAllocated())
            PostMessage(GetHandle(), WM_NCPAINT, 0, 0);
        // Typed-key buffers restart on each new focus.
        FLast2Keys.clear();
        FLast4Keys.clear();
        return;
    case WM_KILLFOCUS:
        TCustomDateTimePicker::Dispatch(Message);
        if (Loading())
            return;
        if (FFocusLabel)
            RefreshLabel();
        if (HandleAllocated())
            PostMessage(GetHandle(), WM_NCPAINT, 0, 0);
        return;
    case DTM_SETSYSTEMTIME:
        TCustomDateTimePicker::Dispatch(Message);
        // Clearing the value disables the time part until the checkbox is checked again.
        if (LRESULT(Message.WParam) == GDT_NONE && GetShowCheckbox() && !Designing() && FTimePicker)
            FTimePicker->SetEnabled(GetEnabled() && GetChecked());
        return;
    case WM_PAINT:
        TCustomDateTimePicker::Dispatch(Message);
        // The first paint runs one more UpdateTimePicker, once the window can report its text and
        // size.
        if (FFirstRun) {
            FFirstRun = false;
            UpdateTimePicker();
        }
        return;
    case WM_SIZE:
        TCustomDateTimePicker::Dispatch(Message);
        UpdateTimePicker();
        return;
    case WM_NCPAINT:
        TCustomDateTimePicker::Dispatch(Message);
        // A custom border colour is painted again after the base draws the frame.
        if (GetBorderColor() != clNone)
            RedrawBorderFrame();
        return;
    case CM_COLORCHANGED:
        TCustomDateTimePicker::Dispatch(Message);
        UpdateTimePicker();
        return;
    case CM_ENABLEDCHANGED:
        TCustomDateTimePicker::Dispatch(Message);
        if (FTimePicker)
            FTimePicker->SetEnabled(GetEnabled());
        if (FLabel && !FLabelAlwaysEnabled)
            FLabel->SetEnabled(GetEnabled());
        return;
    case CM_VISIBLECHANGED:
    case CM_SHOWINGCHANGED:
        TCustomDateTimePicker::Dispatch(Message);
        if (FLabel)
            FLabel->SetVisible(GetVisible());
        return;
    case CM_FONTCHANGED:
        // At design time, while the label font matched the control's font, it keeps following it.
        // The base then receives the message after the switch.
        if (Designing() && !Loading() && FLabelFontEqual) {
            FLabelFont->Assign(GetFont());
            if (FLabel)
                FLabel->GetFont()->Assign(GetFont());
        }
        break;
    case CM_PARENTFONTCHANGED:
        TCustomDateTimePicker::Dispatch(Message);
        // The label takes the control's font only while ParentFont is on.
        if (FLabel && GetParentFont())
            FLabel->GetFont()->Assign(GetFont());
        return;
    default:
        break;
    }
    TCustomDateTimePicker::Dispatch(Message);
}

/*
 * Implements an analog clock control whose hands can be set by keyboard or mouse and can animate
 * to a new position. TWatchSettings and TWatchAppearance hold the options and report each change
 * through FOnChange, which TLumWatch routes to SettingsChanged (timer, time reload, repaint) or
 * AppearanceChanged (repaint). The shown time is the system clock plus an offset in Auto mode,
 * otherwise FTime. Setters, keys and clicks go through SetHour, SetMinute or SetTime. These either
 * hand a target to the animation timer or change the time at once and redraw the hands. Flags
 * raised in TFlagGuard scopes (FInternalSet, FInternalCall, FAnimationStep, FDrawingPointers)
 * change how nested calls behave.
 */
#include "dropdown/LumWatch.h"

#include <cmath>

#include "dropdown/LumDropDownRoutines.h"
#include "platform/rtl/DateUtils.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Timers.h"
#include "platform/win/Input.h"

QT_PUBLISHED(TWatchSettings, QT_PROP(Auto), QT_PROP(Second), QT_PROP(TimeOffset))
QT_PUBLISHED(TWatchAppearance, QT_PROP(Size), QT_PROP_T(HourPointer, u"TColor"),
    QT_PROP_T(BackgroundColor, u"TColor"), QT_PROP_T(MinutePointerShadow, u"TColor"),
    QT_PROP_T(BackgroundColorTo, u"TColor"), QT_PROP_T(HourPointerShadow, u"TColor"),
    QT_PROP_T(SecondPointer, u"TColor"), QT_PROP_T(BorderColor, u"TColor"), QT_PROP_T(MinutePointer, u"TColor"),
    QT_PROP(HourFont), QT_PROP(AMPMFont), QT_PROP(Picture), QT_PROP(AMPMFrame), QT_PROP(Shape),
    QT_PROP(PointerStyle), QT_PROP(HourPointerSize), QT_PROP(SecondPointerSize), QT_PROP(MinutePointerSize),
    QT_PROP_T(HourColor, u"TColor"), QT_PROP_T(MinuteColor, u"TColor"), QT_PROP(CenterPointSize),
    QT_PROP_T(CenterPointColor, u"TColor"), QT_PROP_T(CenterPointBorderColor, u"TColor"),
    QT_PROP(BackgroundGradient), QT_PROP(HourMarkLength), QT_PROP(HourMarkWidth), QT_PROP(MinuteMarkLength),
    QT_PROP(MinuteMarkWidth), QT_PROP(BorderWidth), QT_PROP_T(AMPMColor, u"TColor"),
    QT_PROP_T(AMPMBorderColor, u"TColor"), QT_PROP_T(CenterPointOuterBorderColor, u"TColor"), QT_PROP(TickMarks),
    QT_PROP(HourMarkStyle))
QT_PUBLISHED(TLumWatch, QT_PROP(Appearance), QT_PROP(Settings), QT_PROP(Time), QT_PROP(Animation),
    QT_PROP(AnimationFactor), QT_PROP(ShowAMPM), QT_PROP(ShowNumbers), QT_PROP(Style), QT_PROP(ReadOnly),
    QT_PROP(Resolution), QT_PROP(Version), QT_EVENT(OnChange))

using LumDropDown::TFlagGuard;

namespace {

// Plain int fields, so code such as h - 12 or Hour + 1 works without unsigned Word wrap-around.
struct TClockTime {
    int Hour { 0 };
    int Minute { 0 };
    int Second { 0 };
    int MilliSecond { 0 };
};

// Splits only the time of day into its fields; the date part of Value plays no role in the result.
TClockTime Decode(TDateTime Value)
{
    Word h = 0, m = 0, s = 0, ms = 0;
    DecodeTime(Value, h, m, s, ms);
    return { h, m, s, ms };
}

// A pure time of day, no date part.
TDateTime Encode(const TClockTime& T)
{
    // Callers keep Hour in 0..23 and Minute in 0..59 themselves, for example by turning 23 + 1
    // into 0.
    return EncodeTime(Word(T.Hour), Word(T.Minute), Word(T.Second), Word(T.MilliSecond));
}

// Rounds halves to the even neighbour: R(2.5) is 2 and R(3.5) is 4, which matters where minutes
// are divided into hours or steps.
int R(double x) { return int(RoundHalfEven(x)); }

} // namespace

// ---- TWatchSettings ----

void TWatchSettings::Changed()
{
    // With no owner hooked up, a change is silent.
    if (FOnChange)
        FOnChange(this);
}

void TWatchSettings::SetAuto(bool Value)
{
    // Equal values return early, so the owner's SettingsChanged (timer toggle, time reload,
    // repaint) runs only on a real change.
    if (FAuto == Value)
        return;
    FAuto = Value;
    Changed();
}

void TWatchSettings::SetSecond(bool Value)
{
    if (FSeconds == Value)
        return;
    FSeconds = Value;
    Changed();
}

// The offset is in minutes: GetDisplayTime divides it by 1440, so 90 moves the shown time on by an
// hour and a half.
void TWatchSettings::SetTimeOffset(int Value)
{
    if (FTimeOffset == Value)
        return;
    FTimeOffset = Value;
    Changed();
}

void TWatchSettings::Assign(TPersistent* Source)
{
    auto* Other = dynamic_cast<TWatchSettings*>(Source);
    if (!Other) {
        TPersistent::Assign(Source);
        return;
    }
    // These two fields are copied without a notice. Only SetAuto can notify, and only when Auto
    // differs, so copying a new offset alone fires nothing.
    FSeconds = Other->FSeconds;
    FTimeOffset = Other->FTimeOffset;
    SetAuto(Other->FAuto);
}

// ---- TWatchAppearance ----

TWatchAppearance::TWatchAppearance()
    : FHourFont(std::make_unique<TFont>()), FAMPMFont(std::make_unique<TFont>()), FPicture(std::make_unique<TPicture>())
{
    // A newly loaded or edited picture reports through the appearance's own Changed, so the watch
    // repaints.
    FPicture->OnChange = [this](TObject*) { Changed(); };
    // FOnChange is still unset here, so the Changed at the end of the reset reaches no one during
    // construction.
    ResetAppearance();
}

TWatchAppearance::~TWatchAppearance() = default;

void TWatchAppearance::Changed()
{
    if (FOnChange)
        FOnChange(this);
}

void TWatchAppearance::ResetAppearance()
{
    // A size of 0 makes GetWatchRect take the client area less 20 pixels instead of a fixed size.
    FSize = 0;
    FHourPointer = clBlack;
    FBackgroundColor = clWhite;
    FMinutePointerShadow = clBtnShadow;
    // With clNone as the second colour, DrawBackground uses BackgroundColor at both ends, which
    // gives a flat fill.
    FBackgroundColorTo = clNone;
    FHourPointerShadow = clBtnShadow;
    FSecondPointer = clRed;
    FBorderColor = clBlack;
    FMinutePointer = clBlack;
    FHourFont->SetName(u"Tahoma");
    FHourFont->SetSize(8);
    FAMPMFont->SetName(u"Tahoma");
    FAMPMFont->SetSize(10);
    FAMPMFrame = apRect;
    FWatchShape = wsCircle;
    FPointerStyle = psLine;
    FHourPointerSize = 4;
    FSecondPointerSize = 1;
    FMinutePointerSize = 3;
    FHourColor = clBlack;
    FMinuteColor = clGray;
    FCenterPointSize = 4;
    FCenterPointColor = clBlack;
    FCenterPointBorderColor = clNone;
    FBackgroundGradient = wgVertical;
    // A mark length of 0 makes DrawTickMarks use 90% (hour) or 95% (minute) of the inner radius as
    // the mark start.
    FHourMarkLength = 0;
    FHourMarkWidth = 1;
    FMinuteMarkLength = 0;
    FMinuteMarkWidth = 1;
    FBorderWidth = 4;
    FAMPMColor = clWhite;
    FAMPMBorderColor = clBlack;
    FCenterPointOuterBorderColor = clNone;
    FTickMarks = tmAll;
    FHourMarkStyle = hmsLine;
    Changed();
}

void TWatchAppearance::SetHourFont(TFont* Value)
{
    // Copies the font's settings into the owned font; the caller keeps ownership of Value.
    FHourFont->Assign(Value);
    Changed();
}

void TWatchAppearance::SetAMPMFont(TFont* Value)
{
    FAMPMFont->Assign(Value);
    Changed();
}

void TWatchAppearance::SetPicture(TPicture* Value)
{
    FPicture->Assign(Value);
    Changed();
}

void TWatchAppearance::Assign(TPersistent* Source)
{
    auto* O = dynamic_cast<TWatchAppearance*>(Source);
    if (!O) {
        TPersistent::Assign(Source);
        return;
    }
    FSize = O->FSize;
    FHourPointer = O->FHourPointer;
    FBackgroundColor = O->FBackgroundColor;
    FMinutePointerShadow = O->FMinutePointerShadow;
    FBackgroundColorTo = O->FBackgroundColorTo;
    FHourPointerShadow = O->FHourPointerShadow;
    FSecondPointer = O->FSecondPointer;
    FBorderColor = O->FBorderColor;
    FMinutePointer = O->FMinutePointer;
    {
        // The copies are silent: no notice from the objects' own events.
        auto Notify = std::move(FPicture->OnChange);
        FHourFont->Assign(O->FHourFont.get());
        FAMPMFont->Assign(O->FAMPMFont.get());
        FPicture->Assign(O->FPicture.get());
        // Puts the handler back, so later edits to the picture again reach Changed.
        FPicture->OnChange = std::move(Notify);
    }
    FAMPMFrame = O->FAMPMFrame;
    FWatchShape = O->FWatchShape;
    FPointerStyle = O->FPointerStyle;
    FHourPointerSize = O->FHourPointerSize;
    FSecondPointerSize = O->FSecondPointerSize;
    FMinutePointerSize = O->FMinutePointerSize;
    FHourColor = O->FHourColor;
    FMinuteColor = O->FMinuteColor;
    FCenterPointSize = O->FCenterPointSize;
    FCenterPointColor = O->FCenterPointColor;
    FCenterPointBorderColor = O->FCenterPointBorderColor;
    FBackgroundGradient = O->FBackgroundGradient;
    FHourMarkLength = O->FHourMarkLength;
    FHourMarkWidth = O->FHourMarkWidth;
    FMinuteMarkLength = O->FMinuteMarkLength;
    FMinuteMarkWidth = O->FMinuteMarkWidth;
    FBorderWidth = O->FBorderWidth;
    FAMPMColor = O->FAMPMColor;
    FAMPMBorderColor = O->FAMPMBorderColor;
    // These last three go through their setters, so any notice they give comes after all other
    // fields are copied.
    SetCenterPointOuterBorderColor(O->FCenterPointOuterBorderColor);
    SetTickMarks(O->FTickMarks);
    SetHourMarkStyle(O->FHourMarkStyle);
}

// ---- TLumWatch ----

TLumWatch::TLumWatch(TComponent* AOwner)
    : TCustomControl(AOwner)
    , FAppearance(std::make_unique<TWatchAppearance>())
    , FSettings(std::make_unique<TWatchSettings>())
    , FBKGCache(std::make_unique<TBitmap>())
    , FWatchTimer(std::make_unique<TTimer>())
    , FAnimationTimer(std::make_unique<TTimer>())
{
    // The lambdas capture this; the appearance and settings are owned by the watch and die with
    // it.
    FAppearance->FOnChange = [this](TObject* Sender) { AppearanceChanged(Sender); };
    FSettings->FOnChange = [this](TObject* Sender) { SettingsChanged(Sender); };
    // A 100 ms poll keeps the hands and second pointer within a tenth of a second of the clock.
    // The timer runs only in Auto mode.
    FWatchTimer->SetInterval(100);
    FWatchTimer->SetEnabled(FSettings->GetAuto());
    FWatchTimer->OnTimer = [this](TObject* Sender) { WatchTimerTick(Sender); };
    FAnimationTimer->SetEnabled(false);
    // Each animation tick moves a hand one step toward its target; see AnimationTimerTick.
    FAnimationTimer->SetInterval(1);
    FAnimationTimer->OnTimer = [this](TObject* Sender) { AnimationTimerTick(Sender); };
    SetBounds(GetLeft(), GetTop(), 180, 180);
}

TLumWatch::~TLumWatch()
{
    // The timers are freed before the other members, so no tick handler outlives the appearance,
    // settings or cache it uses.
    FAnimationTimer.reset();
    FWatchTimer.reset();
}

String TLumWatch::GetVersion() const
{
    const int v = GetVersionNr();
    return Format(u"%d.%d.%d.%d", { (v >> 24) & 0xFF, (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF });
}

bool TLumWatch::IsAnimating() const
{
    // Stays true from SetHour or SetMinute starting an animation until StepHour or StepMinute
    // reaches the target and stops the timer.
    return FAnimationTimer->GetEnabled();
}

void TLumWatch::SetShowAMPM(bool Value)
{
    FShowAMPM = Value;
    Invalidate();
}

void TLumWatch::SetShowNumbers(bool Value)
{
    FShowNumbers = Value;
    Invalidate();
}

void TLumWatch::SetResolution(int Value)
{
    // Values above 30 are ignored and the old one stays. XYToMinute snaps only above 1, and
    // KeyDown treats 0 or less as 1.
    if (Value <= 30)
        FResolution = Value;
}

void TLumWatch::AppearanceChanged(TObject*)
{
    Invalidate();
}

void TLumWatch::SettingsChanged(TObject*)
{
    FWatchTimer->SetEnabled(FSettings->GetAuto());
    if (FSettings->GetAuto()) {
        // Entering Auto mode loads the current system time into FTime.
        SetTime(SystemTime());
        // FInternalSet keeps SetAM from sliding the label. The half of the day comes from the
        // shown time, offset included.
        const TFlagGuard Internal(FInternalSet, true);
        SetAM(Decode(GetDisplayTime()).Hour < 12);
    }
    Invalidate();
}

void TLumWatch::WatchTimerTick(TObject*)
{
    UpdatePointers();
}

TDateTime TLumWatch::GetDisplayTime()
{
    // Minutes become a fraction of a day: an offset of 60 adds 60/1440 = 1/24 day, one hour.
    if (FSettings->GetAuto())
        return TDateTime(double(SystemTime()) + FSettings->GetTimeOffset() / 1440.0);
    return FTime;
}

// Returns a square centred in the client area. For a 200x150 client with Size 0: s = 130, Left =
// 35, Top = 10. A client under 20 pixels gives a negative side, which painting code tests for.
TRect TLumWatch::GetWatchRect()
{
    const TRect C = GetClientRect();
    const int W = C.Width(), H = C.Height();
    int s;
    if (FAppearance->GetSize() > 0)
        s = std::min(std::min(FAppearance->GetSize(), H), W);
    else
        s = std::min(W, H) - 20;
    const int L = C.Left + (W - s) / 2, T = C.Top + (H - s) / 2;
    return TRect(L, T, L + s, T + s);
}

TPoint TLumWatch::GetCenterPoint()
{
    const TRect R = GetWatchRect();
    return TPoint(R.Left + (R.Right - R.Left) / 2, R.Top + (R.Bottom - R.Top) / 2);
}

double TLumWatch::GetRadius()
{
    const TRect R = GetWatchRect();
    // Integer halving before the conversion: a 131-pixel side gives a radius of 65, not 65.5.
    return double((R.Right - R.Left) / 2);
}

TRect TLumWatch::GetAMPMRect()
{
    // An all -1 rect is empty, so Contains fails for every point and clicks or the cursor never
    // hit a hidden label.
    if (!FShowAMPM)
        return TRect(-1, -1, -1, -1);
    // Measures "AM" in the AM/PM font on a throwaway bitmap, then widens it by 8 pixels of
    // padding.
    TBitmap Measure(1, 1);
    TCanvas* Canvas = Measure.GetCanvas();
    Canvas->GetFont()->Assign(FAppearance->GetAMPMFont());
    TRect Box(0, 0, 200, 200);
    String Text = u"AM";
    Canvas->TextRect(Box, Text, TTextFormat { tfCalcRect, tfSingleLine });
    const int w = Box.Width() + 8, h = Box.Height();
    const TPoint C = GetCenterPoint();
    const double r = GetRadius();
    // The label is centred horizontally, with its top a third of (radius − height) below the
    // centre: r = 80, h = 16 gives C.Y + 21.
    const int Left = C.X - w / 2, Top = C.Y + R((r - h) / 3);
    return TRect(Left, Top, Left + w, Top + h);
}

void TLumWatch::SetTime(TDateTime Value)
{
    // In Auto mode the stored FTime changes, but GetDisplayTime ignores it.
    if (Value == FTime)
        return;
    InternalSetTime(Value);
    UpdatePointers();
}

void TLumWatch::InternalSetTime(TDateTime Value)
{
    if (Value == FTime)
        return;
    FTime = Value;
    // FInternalSet makes the AM/PM switch a plain redraw with no slide.
    const TFlagGuard Internal(FInternalSet, true);
    SetAM(Decode(Value).Hour < 12);
}

void TLumWatch::SetAM(bool Value)
{
    if (FAM == Value)
        return;
    FAM = Value;
    if (FDrawingPointers) {
        // The hands are being drawn over the old dial: the label changes with the next full paint.
        Invalidate();
        return;
    }
    // The label slides only for a switch that is not internal, with animation on and a filled,
    // visible label.
    if (FAnimation && FShowAMPM && FAppearance->GetAMPMColor() != clNone && !FInternalSet)
        SlideAMPM(Value);
    // Repaints the whole dial cache, because the AM/PM label is part of it.
    DrawWatch();
}

int TLumWatch::XYToMinute(int X, int Y)
{
    const TPoint C = GetCenterPoint();
    // a and b are the vertical and horizontal distances from the centre. A zero is raised to 1 so
    // atan never gets 0/0.
    double a = std::abs(double(C.Y - Y)), b = std::abs(double(C.X - X));
    if (a == 0)
        a = 1;
    if (b == 0)
        b = 1;
    // The angle from the horizontal in degrees / 6 gives 0..15 minutes inside a quadrant. The
    // branches below turn it into a clockwise minute. Straight above the centre: atan(50) ≈ 88.9°,
    // m = 15, then +45 = 60, which the range check turns into 0.
    int m = R(std::atan(a / b) * 180.0 / M_PI / 6.0);
    if (X >= C.X && Y >= C.Y)
        m += 15;
    else if (X <= C.X && Y >= C.Y)
        m = 45 - m;
    else if (X <= C.X && Y <= C.Y)
        m += 45;
    else
        m = 15 - m;
    if (m < 0 || m >= 60)
        m = 0;
    if (FResolution > 1) {
        // Snaps to the resolution: with 5, minute 58 gives R(11.6) = 12, times 5 = 60, which wraps
        // to 0.
        m = R(double(m) / FResolution) * FResolution;
        if (m >= 60)
            m = 0;
    }
    return m;
}

int TLumWatch::XYToHour(int X, int Y)
{
    // The minute position divided by 5 gives a 12-hour dial position, and FAM picks the half of
    // the day. Minute 35 gives 7, so 19 in PM. Minute 58 gives 12, so 0 in AM or 12 in PM.
    const int h = R(XYToMinute(X, Y) / 5.0);
    if (h == 0 || h == 12)
        return FAM ? 0 : 12;
    return FAM ? h : h + 12;
}

bool TLumWatch::Animating() const
{
    const TComponentState State = GetComponentState();
    // Internal calls, loading and design time always set the time at once instead of animating.
    return FAnimation && !FInternalCall && !State.Contains(csLoading) && !State.Contains(csDesigning);
}

bool TLumWatch::ChangeMayFire(int Value, int Target) const
{
    // During an animation step, OnChange fires only for the step that lands on the target. Outside
    // steps it always may.
    return !FAnimationStep || Value == Target;
}

void TLumWatch::SetHour(int Value)
{
    // Compares with the shown time, so the hour already on the dial changes nothing and fires
    // nothing.
    const TClockTime Now = Decode(GetDisplayTime());
    if (Value == Now.Hour)
        return;
    if (Animating()) {
        // Only records the target and starts the timer. The hand moves in AnimationTimerTick, and
        // this call fires no OnChange.
        FCurrentHourTo = Byte(Value);
        FHourAnimating = true;
        FAnimationTimer->SetEnabled(true);
        return;
    }
    TClockTime T = Now;
    T.Hour = Value;
    // Encode gives a time with no date part, so FTime loses any date it carried.
    InternalSetTime(Encode(T));
    UpdatePointers();
    if (ChangeMayFire(Value, FCurrentHourTo) && OnChange)
        OnChange(this);
}

void TLumWatch::SetMinute(int Value)
{
    // The range is checked before anything else, so a bad minute changes nothing.
    if (Value >= 60 || Value < 0)
        throw EConvertError(u"Invalid time");
    const TClockTime Now = Decode(GetDisplayTime());
    if (Value == Now.Minute)
        return;
    if (Animating()) {
        FCurrentMinuteTo = Byte(Value);
        FHourAnimating = false;
        // FMinuteFrom records where the sweep started, so a later 0 reached from past the half
        // hour counts as passing 12.
        FMinuteFrom = Byte(Now.Minute);
        FAnimationTimer->SetEnabled(true);
        return;
    }
    if (!FAnimation)
        FMinuteFrom = Byte(Now.Minute);
    TClockTime T = Now;
    T.Minute = Value;
    // Passing 12 o'clock forwards moves on to the next hour.
    if (Value == 0 && FMinuteFrom > 30) {
        T.Hour = T.Hour == 23 ? 0 : T.Hour + 1;
        // Clearing FMinuteFrom stops a second set to 0 from moving the hour on again.
        FMinuteFrom = 0;
    }
    InternalSetTime(Encode(T));
    UpdatePointers();
    if (ChangeMayFire(Value, FCurrentMinuteTo) && OnChange)
        OnChange(this);
}

void TLumWatch::AnimationTimerTick(TObject*)
{
    const TComponentState State = GetComponentState();
    if (State.Contains(csLoading) || State.Contains(csDesigning))
        return;
    if (!FAnimation) {
        FAnimationTimer->SetEnabled(false);
        return;
    }
    // A factor of 0 would divide by zero: it steps like 1.
    const int Factor = FAnimationFactor == 0 ? 1 : FAnimationFactor;
    const TClockTime Now = Decode(GetDisplayTime());
    if (FHourAnimating) {
        // The step is the remaining distance divided by the factor: from 3 to 9 with factor 4,
        // R(1.5) = 2 hours per tick. Hours step in a straight line and never wrap past 23.
        StepHour(Now.Hour, R(std::abs(FCurrentHourTo - Now.Hour) / double(Factor)));
        return;
    }
    const int Target = FCurrentMinuteTo;
    // A target of 0 from past the half hour runs forward to 60. From 50 the distance is 10, so
    // factor 2 gives 5 minutes per tick.
    const bool ThroughTwelve = Target == 0 && Now.Minute > 30;
    const int Distance = (ThroughTwelve ? 60 : Target) - Now.Minute;
    StepMinute(Now.Minute, R(std::abs(Distance) / double(Factor)), Now.Minute < Target || ThroughTwelve);
}

void TLumWatch::StepHour(int Hour, int Step)
{
    // FInternalCall makes SetHour apply at once. FAnimationStep keeps OnChange quiet until the
    // step that lands on the target.
    const TFlagGuard AtOnce(FInternalCall, true);
    const TFlagGuard StepFlag(FAnimationStep, true);
    if (Hour == FCurrentHourTo) {
        FAnimationTimer->SetEnabled(false);
        // The landing step's SetHour has already fired OnChange. This call finds the hour equal
        // and returns at once.
        SetHour(FCurrentHourTo);
        return;
    }
    Step = std::max(Step, 1);
    // Clamping to the target means a large step never overshoots. A step of 0 from rounding is
    // raised to 1, so the hand always moves.
    SetHour(Hour < FCurrentHourTo ? std::min(Hour + Step, int(FCurrentHourTo)) : std::max(Hour - Step, int(FCurrentHourTo)));
}

void TLumWatch::StepMinute(int Minute, int Step, bool Forward)
{
    const TFlagGuard AtOnce(FInternalCall, true);
    const TFlagGuard StepFlag(FAnimationStep, true);
    if (Minute == FCurrentMinuteTo) {
        FAnimationTimer->SetEnabled(false);
        SetMinute(FCurrentMinuteTo);
        return;
    }
    Step = std::max(Step, 1);
    int Next = Forward ? Minute + Step : Minute - Step;
    // A forward step past 59 becomes 0, which SetMinute treats as passing 12 and moves the hour
    // on.
    if (Next >= 60)
        Next = 0;
    SetMinute(Next);
}

void TLumWatch::ApplyTimeChange(TDateTime Value, TDateTime Before)
{
    SetTime(Value);
    // OnChange fires only if the time really differs from the one before the key.
    if (FTime != Before && OnChange)
        OnChange(this);
}

void TLumWatch::KeyDown(WORD& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    if (FReadOnly)
        return;
    // Arrow keys move by the resolution in minutes, or by an hour with Ctrl. Home gives midnight
    // and End 06:00 of FTime's date.
    const int Step = FResolution <= 0 ? 1 : FResolution;
    const bool Ctrl = Shift.Contains(ssCtrl);
    const TDateTime Before = FTime;
    // The platform's date arithmetic: the date part follows the time past
    // midnight either way, also before the first day.
    switch (Key) {
    case VK_LEFT:
    case VK_UP:
        ApplyTimeChange(IncMinute(FTime, Ctrl ? -60 : -Step), Before);
        break;
    case VK_RIGHT:
    case VK_DOWN:
        ApplyTimeChange(IncMinute(FTime, Ctrl ? 60 : Step), Before);
        break;
    case VK_HOME:
        ApplyTimeChange(DateOf(FTime), Before);
        break;
    case VK_END:
        ApplyTimeChange(IncHour(DateOf(FTime), 6), Before);
        break;
    default:
        if (Key >= VK_NUMPAD0 && Key <= VK_NUMPAD0 + 9)
            ApplyTimeChange(IncHour(FTime, int(Key - VK_NUMPAD0) - Decode(FTime).Hour), Before);
        break;
    }
}

void TLumWatch::HandleKey(WORD Key)
{
    // In Auto mode the shown time follows the system clock, so these keys do nothing.
    if (FSettings->GetAuto())
        return;
    const TClockTime Now = Decode(GetDisplayTime());
    const int h = Now.Hour, m = Now.Minute;
    auto AtOnce = [this](auto Change) {
        const TFlagGuard Internal(FInternalCall, true);
        Change();
    };
    switch (Key) {
    case 'A':
        // 'A' and 'P' move twelve hours into the wanted half: 15:00 and 'A' give 3:00.
        if (h >= 12)
            SetHour(h - 12);
        break;
    case 'P':
        if (h < 12)
            SetHour(h + 12);
        break;
    case VK_PRIOR:
        if (h == 23)
            AtOnce([this] { SetHour(0); });
        else
            SetHour(h + 1);
        break;
    case VK_NEXT:
        if (h == 0)
            AtOnce([this] { SetHour(23); });
        else
            SetHour(h - 1);
        break;
    case VK_HOME:
        AtOnce([this] { SetHour(12); });
        break;
    case VK_END:
        // From past the half hour this moves on to the next hour, as SetMinute does for 0.
        SetMinute(0);
        break;
    case VK_LEFT:
        if (m == 0) {
            TClockTime T = Now;
            T.Hour = h == 0 ? 23 : h - 1;
            T.Minute = 59;
            // SetTime applies at once, with no animation and no OnChange, and avoids SetMinute's
            // wrap at minute 0.
            SetTime(Encode(T));
        } else {
            SetMinute(m - 1);
        }
        break;
    case VK_RIGHT:
        // 59 to 0 goes through SetMinute's wrap, so the hour moves on as well.
        SetMinute(m == 59 ? 0 : m + 1);
        break;
    default:
        break;
    }
}

void TLumWatch::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (FReadOnly || FSettings->GetAuto())
        return;
    const TRect D = GetWatchRect();
    const double rx = D.Width() / 2.0, ry = D.Height() / 2.0;
    const double dx = X - (D.Left + rx), dy = Y - (D.Top + ry);
    // Tests the point against the ellipse inscribed in the watch rect: (dx/rx)² + (dy/ry)² ≤ 1.
    const bool InDial = rx > 0 && ry > 0 && (dx * dx) / (rx * rx) + (dy * dy) / (ry * ry) <= 1.0;
    if (!InDial) {
        // A click outside the dial sets the minute from the angle of the point.
        SetMinute(XYToMinute(X, Y));
        return;
    }
    if (GetAMPMRect().Contains(TPoint(X, Y))) {
        if (FAnimation)
            SetAM(!FAM);
        const int h = Decode(GetDisplayTime()).Hour;
        // Twelve hours away: 9 becomes 21, and 21 becomes 9.
        FCurrentHourTo = Byte(h < 12 ? h + 12 : h - 12);
        // FInternalCall makes the half-day jump happen at once instead of animating across twelve
        // hours.
        const TFlagGuard Internal(FInternalCall, true);
        SetHour(FCurrentHourTo);
        return;
    }
    SetHour(XYToHour(X, Y));
}

void TLumWatch::Dispatch(TMessage& Message)
{
    switch (Message.Msg) {
    case WM_GETDLGCODE:
        // With a tab stop, the dialog passes arrow and all other keys to the control, so KeyDown
        // receives them.
        Message.Result = GetTabStop() ? DLGC_WANTARROWS | DLGC_WANTALLKEYS : 0;
        return;
    case WM_SETCURSOR:
        // At run time, the pointer over the AM/PM label becomes a hand. A result of 1 tells
        // Windows the cursor is set, so default handling stops.
        if (LOWORD(Message.LParam) == HTCLIENT && !GetComponentState().Contains(csDesigning)) {
            POINT P {};
            GetCursorPos(P);
            const TPoint C = ScreenToClient(P);
            const bool OverLabel = GetAMPMRect().Contains(C);
            ::SetCursor(Screen->GetCursors(OverLabel ? crHandPoint : crDefault));
            Message.Result = 1;
            return;
        }
        break;
    default:
        break;
    }
    TCustomControl::Dispatch(Message);
}

/*
 * Implements the base drop-down edit, where the window text is a prefix, then the value, then a
 * suffix. The constructor builds the header, footer, button-appearance and label-font objects and
 * hooks their change callbacks, then makes the drop-down window (not at design time) and the edit
 * button. The value-text helpers turn caret and selection positions in the window text into
 * positions within the value. The caption label is made on the first caption and placed by
 * UpdateLabel whenever bounds, scale, fonts or the window change. Dispatch gives messages to the
 * edit's own paint and input handlers first, then to the base, then reacts to size, visibility and
 * font changes.
 */
#include "dropdown/LumCustomDropDown.h"

#include <algorithm>

#include "dropdown/LumDropDownButton.h"
#include "dropdown/LumDropDownForm.h"
#include "grid/core/paint/GridPainters.h"
#include "grid/core/util/GridPlatform.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Window.h"

QT_PUBLISHED(TLumCustomDropDown, QT_PROP(EditorEnabled), QT_PROP(DropDownEnabled), QT_PROP(DropDownWidth),
    QT_PROP(DropDownHeight), QT_PROP_T(DropDownColor, u"TColor"), QT_PROP_T(DropDownColorTo, u"TColor"),
    QT_PROP_T(DropDownBorderColor, u"TColor"), QT_PROP(DropDownBorderWidth), QT_PROP(DropDownShadow),
    QT_PROP(DropDownSizeable), QT_PROP(DropPosition), QT_PROP(DropDownButtonWidth), QT_PROP(DropDownButtonHint),
    QT_PROP(DropDownButtonGlyph), QT_PROP(Precision),
    QT_PROP_T(BorderColor, u"TColor"), QT_PROP_T(FocusBorderColor, u"TColor"), QT_PROP(DisabledBorder),
    QT_PROP_T(SelectionColor, u"TColor"), QT_PROP_T(SelectionColorTo, u"TColor"), QT_PROP(SelectionColorStyle),
    QT_PROP(EmptyText), QT_PROP(EmptyTextStyle), QT_PROP(EmptyTextFocused), QT_PROP(ReturnIsTab),
    QT_PROP(LabelCaption), QT_PROP(LabelPosition), QT_PROP(LabelMargin), QT_PROP(LabelTransparent),
    QT_PROP(LabelAlwaysEnabled), QT_PROP(LabelFont), QT_PROP(ButtonAppearance), QT_PROP(DropDownHeader),
    QT_PROP(DropDownFooter), QT_PROP(Images), QT_PROP(UIStyle), QT_PROP(Version), QT_EVENT(OnAfterDropDown),
    QT_EVENT(OnBeforeDropDown), QT_EVENT(OnDropDown), QT_EVENT(OnBeforeDropUp), QT_EVENT(OnDropUp),
    QT_EVENT(OnDropDownHeaderButtonClick), QT_EVENT(OnDropDownFooterButtonClick), QT_EVENT(OnDrawHeader),
    QT_EVENT(OnDrawFooter), QT_EVENT(OnGetHeaderText), QT_EVENT(OnGetFooterText), QT_EVENT(OnLabelClick),
    QT_EVENT(OnLabelDblClick), QT_EVENT(OnGetDropDownPos))

// The properties are published on the base so that the events bind to its members.
QT_PUBLISHED(TLumDropDown)
QT_PUBLISHED(TLumControlDropDown, QT_PROP(Control))

TLumCustomDropDown::TLumCustomDropDown(TComponent* AOwner)
    : TCustomMaskEdit(AOwner)
    , FDropDownHeader(std::make_unique<THeaderAppearance>(this))
    , FButtonAppearance(std::make_unique<TLumButtonAppearance>())
    , FDropDownFooter(std::make_unique<TFooterAppearance>(this))
    , FLabelFont(std::make_unique<TFont>())
{
    // Themed drawing is chosen when the common controls library reports major version 6 or later.
    FIsThemed = GridPlatform::ComCtl32MajorVersion >= 6;
    // Keeps the current position and gives a default size of 200 by 21.
    SetBounds(GetLeft(), GetTop(), 200, 21);
    // The header and the footer each report both look and button changes through one handler.
    FDropDownHeader->OnChange = [this](TObject*) { HeaderChanged(); };
    FDropDownHeader->OnButtonsChanged = [this](TObject*) { HeaderChanged(); };
    FDropDownFooter->OnChange = [this](TObject*) { FooterChanged(); };
    FDropDownFooter->OnButtonsChanged = [this](TObject*) { FooterChanged(); };
    // The copy is made before OnChange is hooked, so this first Assign does not run
    // LabelFontChanged on a label that does not exist yet.
    FLabelFont->Assign(GetFont());
    FLabelFont->OnChange = [this](TObject* Sender) { LabelFontChanged(Sender); };
    // Double clicks start on to match the FEditorEnabled default of true; SetEditorEnabled removes
    // them for a pure selector.
    SetControlStyle(GetControlStyle() + csDoubleClicks);
    // At design time no drop-down window is made.
    if (!GetComponentState().Contains(csDesigning))
        MakeDropDownForm();
    // The qualified call names this class's version; in a constructor a derived override would not
    // run anyway.
    TLumCustomDropDown::CreateEditButton();
}

TLumCustomDropDown::~TLumCustomDropDown()
{
    // The button and the window go first, and the edit no longer reaches
    // for them; the window's events must not call into a half-gone edit.
    TDropDownEditButton* Button = FButton;
    FButton = nullptr;
    delete Button;
    if (TDropDownForm* Form = FDropDownForm) {
        FDropDownForm = nullptr;
        Form->OnHide = nullptr;
        Form->OnDestroy = nullptr;
        Form->OnSize = nullptr;
        Form->OnSizing = nullptr;
        delete Form;
    }
}

void TLumCustomDropDown::CreateParams(TCreateParams& Params)
{
    TCustomMaskEdit::CreateParams(Params);
    // Multi-line lets the formatting rectangle be narrowed to keep the text
    // clear of the button.
    Params.Style |= ES_MULTILINE | WS_CLIPCHILDREN;
}

// ---- value text ----

String TLumCustomDropDown::GetText() { return LumDropDown::ValueOfWindowText(InputSettings(), GetEditText()); }

int TLumCustomDropDown::ValueEnd()
{
    const String Window = GetEditText();
    // The prefix is counted only when the window text really begins with it.
    const std::size_t Start = !FPrefix.empty() && Window.starts_with(FPrefix) ? FPrefix.size() : 0;
    // Example: with prefix "$", window text "$12 kg" and a value of "12", Start is 1 and the
    // result is 3.
    return int(Start + GetText().size());
}

int TLumCustomDropDown::SelectedTail()
{
    const int End = ValueEnd(), Start = GetSelStart(), Length = GetSelLength();
    // No selection, a selection starting at or after the value's end, or one ending before it,
    // gives no tail.
    if (Length <= 0 || Start >= End || Start + Length < End)
        return 0;
    // Capped at the value's length, so a selection that starts inside the prefix counts only value
    // characters. With End 3 and value "12": start 2, length 4 gives 1; start 0, length 3 gives 2.
    return std::min(End - Start, int(GetText().size()));
}

String TLumCustomDropDown::ValueBeforeCaret()
{
    const String Value = GetText();
    // Start is where the value begins in the window text, found from its end and its length.
    const int Start = ValueEnd() - int(Value.size());
    // The caret offset is clamped into the value. With "$12 kg", caret 2 gives "1"; a caret inside
    // the prefix gives "", and one inside the suffix gives the whole value.
    return Value.substr(0, std::size_t(std::clamp(GetSelStart() - Start, 0, int(Value.size()))));
}

bool TLumCustomDropDown::TypingReplacesValue()
{
    const int End = ValueEnd(), Start = End - int(GetText().size());
    // Start equal to End means an empty value. Otherwise the selection must begin at or before the
    // value's first character and reach at least its end.
    return Start == End || (GetSelStart() <= Start && GetSelStart() + GetSelLength() >= End);
}

void TLumCustomDropDown::SetText(const String& Value)
{
    const String V = LumDropDown::FormatValueText(InputSettings(), Value);
    // The value is formatted by the current input settings before the prefix and suffix wrap it.
    TCustomMaskEdit::SetEditText(FPrefix + V + FSuffix);
    // A program-set value counts as unmodified.
    SetModifiedFlag(false);
}

void TLumCustomDropDown::SetModifiedFlag(bool Value)
{
    // While loading, while editing is off, or while read-only, neither the control's Modified nor
    // FIsModified changes.
    if (GetComponentState().Contains(csLoading) || !FEditorEnabled || GetReadOnly())
        return;
    SetModified(Value);
    FIsModified = Value;
}

// ---- properties ----

void TLumCustomDropDown::SetEditorEnabled(bool Value)
{
    FEditorEnabled = Value;
    // A pure selector takes a double click as a second single click.
    SetControlStyle(Value ? GetControlStyle() + csDoubleClicks : GetControlStyle() - csDoubleClicks);
}

void TLumCustomDropDown::SetDropDownWidth(int Value)
{
    // Dropping the user's dragged size lets the new fixed width take effect.
    FDropDownWidth = Value;
    ForgetUserSize();
}

void TLumCustomDropDown::SetDropDownHeight(int Value)
{
    // A negative height is ignored, and the user's dragged size is kept in that case.
    if (Value < 0)
        return;
    FDropDownHeight = Value;
    ForgetUserSize();
}

void TLumCustomDropDown::SetSelectionColor(TColor Value)
{
    FSelectionColor = Value;
    // Choosing a colour by hand switches the style to scCustom, so DrawSelection paints a flat
    // fill in this colour.
    FSelectionColorStyle = scCustom;
}

void TLumCustomDropDown::SetEmptyText(const String& Value)
{
    FEmptyText = Value;
    Invalidate();
}

void TLumCustomDropDown::SetEmptyTextStyle(TFontStyles Value)
{
    FEmptyTextStyle = Value;
    Invalidate();
}

void TLumCustomDropDown::SetFocusControl(TWinControl* Value)
{
    // Unregistering from the old control and registering with the new one keeps Notification able
    // to clear the field when that control is freed.
    if (FFocusControl)
        FFocusControl->RemoveFreeNotification(this);
    FFocusControl = Value;
    if (FFocusControl)
        FFocusControl->FreeNotification(this);
}

void TLumCustomDropDown::SetImages(TCustomImageList* Value)
{
    // Registered the same way as the focus control, so a freed image list is dropped by
    // Notification.
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (FImages)
        FImages->FreeNotification(this);
}

String TLumCustomDropDown::GetVersion() const
{
    const unsigned V = unsigned(const_cast<TLumCustomDropDown*>(this)->GetVersionNr());
    return IntToStr(V >> 24) + u"." + IntToStr((V >> 16) & 0xFF) + u"." + IntToStr((V >> 8) & 0xFF) + u"."
        + IntToStr(V & 0xFF);
}

void TLumCustomDropDown::Assign(TPersistent* Source)
{
    auto* S = dynamic_cast<TLumCustomDropDown*>(Source);
    // Any other source is left to the mask edit's own Assign.
    if (!S) {
        TCustomMaskEdit::Assign(Source);
        return;
    }
    FFocusDraw = S->FFocusDraw;
    FForceShadow = S->FForceShadow;
    // Some values go through their setters for their side effects: the width and height drop the
    // user's dragged size, editor enabling toggles double clicks, and the button settings reach
    // the button at once.
    SetDropDownEnabled(S->FDropDownEnabled);
    FDropDownColor = S->FDropDownColor;
    FDropDownColorTo = S->FDropDownColorTo;
    FDropDownGradient = S->FDropDownGradient;
    FDropDownBorderColor = S->FDropDownBorderColor;
    FDropDownBorderWidth = S->FDropDownBorderWidth;
    FDropDownShadow = S->FDropDownShadow;
    SetDropDownWidth(S->FDropDownWidth);
    SetDropDownHeight(S->FDropDownHeight);
    FDropDownSizeable = S->FDropDownSizeable;
    FEditType = S->FEditType;
    FReturnIsTab = S->FReturnIsTab;
    FLengthLimit = S->FLengthLimit;
    FPrecision = S->FPrecision;
    FPrefix = S->FPrefix;
    FSuffix = S->FSuffix;
    FDefaultHandling = S->FDefaultHandling;
    FCanUndo = S->FCanUndo;
    FExcelStyleDecimalSeparator = S->FExcelStyleDecimalSeparator;
    FValidChars = S->FValidChars;
    FSigned = S->FSigned;
    FAutoThousandSeparator = S->FAutoThousandSeparator;
    // The appearance objects are copied into this control's own instances; the source's objects
    // are not shared.
    FButtonAppearance->Assign(S->FButtonAppearance.get());
    FDropDownHeader->Assign(S->FDropDownHeader.get());
    FDropDownFooter->Assign(S->FDropDownFooter.get());
    FDropPosition = S->FDropPosition;
    SetDropDownButtonWidth(S->FButtonWidth);
    SetDropDownButtonHint(S->FButtonHint);
    SetEditorEnabled(S->FEditorEnabled);
    SetDropDownButtonGlyph(S->GetDropDownButtonGlyph());
    SetDropDownButtonCaption(S->GetDropDownButtonCaption());
    SetImages(S->FImages);
    // The style and colours are copied as fields, not through the setters, so the style is not
    // forced to scCustom and no preset overwrites the copied colours.
    FSelectionColorStyle = S->FSelectionColorStyle;
    FSelectionColor = S->FSelectionColor;
    FSelectionColorTo = S->FSelectionColorTo;
}

void TLumCustomDropDown::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomMaskEdit::Notification(AComponent, Operation);
    // Only removals matter. Each field is compared on its own, so a component held in two roles is
    // cleared from both.
    if (Operation != opRemove)
        return;
    if (AComponent == FImages) {
        FImages = nullptr;
        Invalidate();
    }
    // A content that is being freed is only forgotten: it is past being
    // hidden or re-aligned.
    if (AComponent == FControl)
        FControl = nullptr;
    if (AComponent == FFocusControl)
        FFocusControl = nullptr;
    if (AComponent == FLabel)
        FLabel = nullptr;
    if (AComponent == FButton)
        FButton = nullptr;
    if (AComponent == FDropDownForm)
        FDropDownForm = nullptr;
}

// ---- caption label ----

String TLumCustomDropDown::GetLabelCaption() const { return FLabel ? FLabel->GetCaption() : String(); }

void TLumCustomDropDown::CreateLabel()
{
    // Owned by this edit and parented to the edit's parent, so it sits beside the edit rather than
    // inside it.
    FLabel = new TLabel(this);
    FLabel->SetParent(GetParent());
    FLabel->SetFocusControl(this);
    FLabel->GetFont()->Assign(FLabelFont.get());
    FLabel->SetParentFont(GetParentFont());
    // Clicks are routed to the virtual handlers, which editors may override before the events
    // fire.
    FLabel->OnClick = [this](TObject*) { LabelClick(); };
    FLabel->OnDblClick = [this](TObject*) { LabelDblClick(); };
}

void TLumCustomDropDown::SetLabelCaption(const String& Value)
{
    // The label exists only once a caption has been set.
    if (!FLabel)
        CreateLabel();
    FLabel->SetCaption(Value);
    UpdateLabel();
}

void TLumCustomDropDown::SetLabelPosition(TLabelPosition Value)
{
    FLabelPosition = Value;
    UpdateLabel();
}

void TLumCustomDropDown::SetLabelMargin(int Value)
{
    FLabelMargin = Value;
    UpdateLabel();
}

void TLumCustomDropDown::SetLabelTransparent(bool Value)
{
    FLabelTransparent = Value;
    UpdateLabel();
}

void TLumCustomDropDown::SetLabelAlwaysEnabled(bool Value)
{
    FLabelAlwaysEnabled = Value;
    if (FLabel)
        FLabel->SetEnabled(Value || GetEnabled());
}

void TLumCustomDropDown::SetLabelFont(TFont* Value)
{
    // Ignored while the edit takes its parent's font.
    if (!GetParentFont())
        FLabelFont->Assign(Value);
}

void TLumCustomDropDown::LabelFontChanged(TObject*)
{
    // ChangeScale sets FLblUpdate while it scales the font, then copies the font and places the
    // label itself afterwards.
    if (FLblUpdate)
        return;
    if (FLabel)
        FLabel->GetFont()->Assign(FLabelFont.get());
    UpdateLabel();
}

void TLumCustomDropDown::UpdateLabel()
{
    if (!FLabel)
        return;
    FLabel->SetTransparent(FLabelTransparent);
    // FParentFnt is taken in Loaded; until then the label uses its own font.
    FLabel->GetFont()->Assign(FParentFnt ? GetFont() : FLabelFont.get());
    if (FLabel->GetParent() != GetParent())
        FLabel->SetParent(GetParent());

    int W = 0;
    // The caption is measured only when the parent has a window; otherwise W stays 0, and
    // left-side positions sit just the margin away from the edit.
    if (FLabel->GetParent() && FLabel->GetParent()->HandleAllocated()) {
        TBitmap Measure;
        Measure.SetSize(1, 1);
        Measure.GetCanvas()->GetFont()->Assign(FLabel->GetFont());
        TRect R(0, 0, 1000, 255);
        String Caption = FLabel->GetCaption();
        // The text is measured, not drawn, into the 1000 by 255 box, with prefix characters hidden
        // as the label shows them.
        Measure.GetCanvas()->TextRect(R, Caption, { tfCalcRect, tfHidePrefix });
        W = R.Width();
    }
    const int L = GetLeft(), T = GetTop(), Wd = GetWidth(), Ht = GetHeight(), M = FLabelMargin;
    const int h = FLabel->GetHeight(), lw = FLabel->GetWidth();
    int Top = T, Left = L;
    // The left-side positions use the measured width. The "Left" variants ignore it and use only
    // the margin. Top, bottom and right positions use the label's own width. Example: edit at left
    // 100 with margin 4 and a measured width of 40 gives lpLeftTop a left of 56; an edit top of 50
    // with label height 13 gives lpTopLeft a top of 33.
    switch (FLabelPosition) {
    case lpLeftTop: Top = T; Left = L - W - M; break;
    case lpLeftCenter: Top = T + (Ht - h) / 2; Left = L - W - M; break;
    case lpLeftBottom: Top = T + Ht - h; Left = L - W - M; break;
    case lpTopLeft: Top = T - h - M; Left = L; break;
    case lpBottomLeft: Top = T + Ht + M; Left = L; break;
    case lpLeftTopLeft: Top = T; Left = L - M; break;
    case lpLeftCenterLeft: Top = T + (Ht - h) / 2; Left = L - M; break;
    case lpLeftBottomLeft: Top = T + Ht - h; Left = L - M; break;
    case lpTopCenter: Top = T - h - M; Left = L + (Wd - lw) / 2; break;
    case lpBottomCenter: Top = T + Ht + M; Left = L + (Wd - lw) / 2; break;
    case lpRightTop: Top = T; Left = L + Wd + M; break;
    case lpRightCenter: Top = T + (Ht - h) / 2; Left = L + Wd + M; break;
    case lpRighBottom: Top = T + Ht - h; Left = L + Wd + M; break;
    case lpTopRight: Top = T - h - M; Left = L + Wd - lw; break;
    case lpBottomRight: Top = T + Ht + M; Left = L + Wd - lw; break;
    }
    FLabel->SetTop(Top);
    FLabel->SetLeft(Left);
    // The label's visibility follows the edit's.
    FLabel->SetVisible(GetVisible());
}

void TLumCustomDropDown::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    TCustomMaskEdit::SetBounds(ALeft, ATop, AWidth, AHeight);
    // The label follows the edit only after it has a parent.
    if (FLabel && FLabel->GetParent())
        UpdateLabel();
}

void TLumCustomDropDown::Dispatch(TMessage& Message)
{
    // A message taken by the edit's own handlers reaches neither the base nor the reactions below.
    if (PaintMessage(Message) || InputMessage(Message))
        return;
    switch (Message.Msg) {
    case CN_COMMAND:
        // A rewrite of the whole value announces itself once too often.
        if (HIWORD(Message.WParam) == EN_CHANGE && FBlockChange) {
            // The flag is cleared here, so only the first EN_CHANGE after it is set is dropped.
            FBlockChange = false;
            return;
        }
        break;
    default:
        break;
    }
    TCustomMaskEdit::Dispatch(Message);
    // These reactions run after the base has handled the message.
    switch (Message.Msg) {
    case WM_SIZE:
        ResizeControl();
        break;
    case CM_VISIBLECHANGED:
        // A label with an empty caption stays hidden when the edit is shown.
        if (FLabel && !FLabel->GetCaption().empty())
            FLabel->SetVisible(GetVisible());
        break;
    case CM_PARENTFONTCHANGED:
        if (FLabel && GetParentFont()) {
            FLabel->GetFont()->Assign(GetFont());
            UpdateLabel();
        }
        break;
    case CM_FONTCHANGED:
        // A new font changes the text height, so the formatting rectangle is rebuilt when a window
        // exists.
        if (HandleAllocated())
            SetEditRect();
        break;
    default:
        break;
    }
}

void TLumCustomDropDown::ChangeScale(int M, int D, bool isDpiChange)
{
    TCustomMaskEdit::ChangeScale(M, D, isDpiChange);
    FDPIScale = float(ScaleFactorForControl(this, nullptr));
    // The button width is scaled from the unscaled setting each time, so scaling does not
    // compound. Example: 17 at a scale of 1.5 is 25.5, which rounds half-even to 26.
    if (FButton)
        FButton->SetBWidth(int(RoundHalfEven(FButtonWidth * FDPIScale)));
    ResizeControl();
    {
        struct Guard {
            bool& Flag;
            ~Guard() { Flag = false; }
        } G { FLblUpdate = true };
        // Example: height 12 going from 96 to 144 becomes 18.
        FLabelFont->SetHeight(MulDiv(FLabelFont->GetHeight(), M, D));
    }
    if (FLabel)
        FLabel->GetFont()->Assign(FLabelFont.get());
    UpdateLabel();
}

void TLumCustomDropDown::Loaded()
{
    TCustomMaskEdit::Loaded();
    // The parent-font setting is read only once the streamed properties are in.
    FParentFnt = GetParentFont();
    SetEditRect();
    ResizeControl();
    // The button and label take the enabled state the edit was loaded with; a label set to stay
    // enabled is left alone.
    if (FButton)
        FButton->SetEnabled(GetEnabled());
    if (FLabel && !FLabelAlwaysEnabled)
        FLabel->SetEnabled(GetEnabled());
    UpdateLabel();
}

void TLumCustomDropDown::CreateWnd()
{
    TCustomMaskEdit::CreateWnd();
    // The editors' content is asked for before the edit rectangle is set, which needs the new
    // window.
    NeedDropDownContent();
    SetEditRect();
    UpdateLabel();
}

// ---- virtual operations with a base behaviour ----

void TLumCustomDropDown::LabelClick()
{
    if (OnLabelClick)
        OnLabelClick(this);
}

void TLumCustomDropDown::LabelDblClick()
{
    if (OnLabelDblClick)
        OnLabelDblClick(this);
}

void TLumCustomDropDown::BeforeDropDown()
{
    if (OnBeforeDropDown)
        OnBeforeDropDown(this);
}

void TLumCustomDropDown::FormMouseWheelDown(TShiftState, TPoint, bool&) { DoWheelDown(); }
void TLumCustomDropDown::FormMouseWheelUp(TShiftState, TPoint, bool&) { DoWheelUp(); }

void TLumCustomDropDown::FormKeyPress(Char& Key)
{
    // A key reaching the form is sent to the edit's own window and handled before this returns,
    // with an lParam of 0.
    if (HandleAllocated())
        SendMessage(GetHandle(), WM_CHAR, WPARAM(Key), 0);
}

void TLumCustomDropDown::FormKeyDown(WORD& Key, TShiftState)
{
    if (HandleAllocated())
        SendMessage(GetHandle(), WM_KEYDOWN, WPARAM(Key), 0);
}

void TLumCustomDropDown::FormKeyUp(WORD& Key, TShiftState)
{
    if (HandleAllocated())
        SendMessage(GetHandle(), WM_KEYUP, WPARAM(Key), 0);
}

// Keys from the content go the same way as keys from the form.
void TLumCustomDropDown::ControlKeyDown(WORD& Key, TShiftState Shift) { FormKeyDown(Key, Shift); }
void TLumCustomDropDown::ControlKeyUp(WORD& Key, TShiftState Shift) { FormKeyUp(Key, Shift); }
void TLumCustomDropDown::ControlKeyPress(Char& Key) { FormKeyPress(Key); }

// ---- looks ----

void TLumCustomDropDown::SetSelectionColorStyle(TSelectionColorStyle AStyle)
{
    FSelectionColorStyle = AStyle;
    // The preset styles set both selection colours; scCustom keeps the current ones.
    switch (AStyle) {
    case scOffice2007: FSelectionColor = 0xD7FFFD; FSelectionColorTo = 0x58D4FC; break;
    case scWindowsVista: FSelectionColor = 0xFDF8F1; FSelectionColorTo = 0xFCEFD5; break;
    case scWindows7: FSelectionColor = 0xFCEBDC; FSelectionColorTo = 0xFCDBC1; break;
    case scCustom: break;
    }
}

void TLumCustomDropDown::DrawSelection(TCanvas* Canvas, const TRect& R, int EndKind, TColor CornerColor)
{
    struct Preset {
        TColor InnerCorner, Outer, LowerInner, UpperInner, MirrorTo, Mirror;
    };
    // Rows are indexed by style minus scOffice2007, so their order must follow the enum order
    // after scCustom.
    static const Preset Presets[] = {
        { 0xC3D9DF, 0x8DD7D3, 0xCAF8FF, 0xF4FEFF, 0xB3F1FC, 0x58D4FC },  // scOffice2007
        { 0xFCEDCB, 0xFDDE99, 0xFDF5E7, 0xFDFBF6, clNone, clNone },      // scWindowsVista
        { 0xE0C5AE, 0xCEA27D, 0xFDEADB, 0xFDF4EB, clNone, clNone },      // scWindows7
    };
    // The custom style draws a flat fill, and EndKind, CornerColor and FSelectionColorTo are not
    // used.
    if (FSelectionColorStyle == scCustom) {
        Canvas->GetPen()->SetColor(FSelectionColor);
        Canvas->GetBrush()->SetColor(FSelectionColor);
        Canvas->FillRect(R);
        return;
    }
    const Preset& P = Presets[FSelectionColorStyle - scOffice2007];
    // The preset styles draw a rounded selection from FSelectionColor to FSelectionColorTo with
    // the preset's edge colours; two presets pass clNone for the mirror colours.
    VuzEraz::DrawRoundedSelection(Canvas, FSelectionColor, FSelectionColorTo, P.Mirror, P.MirrorTo, P.UpperInner,
        P.LowerInner, P.Outer, P.InnerCorner, CornerColor, R, EndKind);
}

void TLumCustomDropDown::DrawGradientBackground(TCanvas* Canvas, TColor FromColor, TGradientDirection Direction,
    const TRect& R, int Steps, TColor ToColor)
{
    // Only gdHorizontal gives a horizontal gradient; any other direction is drawn vertically.
    LumDropDown::DrawGradient(Canvas, FromColor, ToColor, Direction == gdHorizontal, R, Steps);
}

void TLumCustomDropDown::SetColorTones(const TColorTones& ATones)
{
    // Without a button, only the edit's border takes the tones.
    if (FButton) {
        FButton->SetButtonColor(ATones.Background.BrushColor);
        FButton->SetButtonColorHot(ATones.Hover.BrushColor);
        FButton->SetButtonColorDown(ATones.Selected.BrushColor);
        FButton->SetButtonBorderColor(ATones.Background.BorderColor);
    }
    // The edit's border uses the same background border colour as the button's.
    SetBorderColor(ATones.Background.BorderColor);
}

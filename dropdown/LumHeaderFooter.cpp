/*
 * Implements the header and footer strips of the drop-down window, plus a pointer list whose item
 * access checks bounds. A strip takes its button items and appearance from its drop-down:
 * SetLumDropDown copies the images and appearance, CreateButtons builds one button per item, and
 * ArrangeButtons lines the buttons up from the left or the right. Paint draws the background,
 * border, image and mini-HTML caption. Button clicks go to the drop-down's header or footer click
 * event, with the button's tag as the index. A button removed during its own click is retired and
 * freed later, on a posted release message; the footer adds a size grip whose mouse handling hands
 * resizing to the parent window.
 */
#include "dropdown/LumHeaderFooter.h"

#include "dropdown/LumDropDownRoutines.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/ImgList.h"
#include "platform/vcl/Themes.h"
#include "platform/win/Input.h"
#include "platform/win/Window.h"
#include "richtext/LumStyles.h"

QT_PUBLISHED(TDbgList)
QT_PUBLISHED(TLumDropDownStrip, QT_PROP(Images), QT_PROP_RO(Buttons), QT_EVENT(OnDrawBackGround), QT_EVENT(OnGetText))
QT_PUBLISHED(TLumHeader, QT_PROP(Appearance))
QT_PUBLISHED(TLumFooter, QT_PROP(Appearance))

// ---- TDbgList ----

void* TDbgList::GetItemsEx(int Index) const
{
    // An out-of-range index raises an exception here instead of reaching the plain item read.
    if (Index < 0 || Index >= GetCount())
        throw Exception(u"Index out of bounds in list read access");
    return GetItem(Index);
}

void TDbgList::SetItemsEx(int Index, void* Value)
{
    if (Index < 0 || Index >= GetCount())
        throw Exception(u"Index out of bounds in list write access");
    SetItem(Index, Value);
}

void TDbgList::AssignList(const TList<>& List)
{
    // The list is cleared first, so afterwards it holds exactly List's items, in the same order.
    Clear();
    for (int i = 0; i < List.GetCount(); ++i)
        Add(List.GetItem(i));
}

// ---- the strip ----

TLumDropDownStrip::TLumDropDownStrip(TComponent* AOwner)
    : TCustomControl(AOwner)
{
    // The strip must accept child controls, because CreateButtons parents each button on it.
    m_controlStyle.Include(csAcceptsControls);
    SetBorderWidth(0);
    SetDoubleBuffered(true);
}

TLumDropDownStrip::~TLumDropDownStrip() = default;

void TLumDropDownStrip::SetImages(TCustomImageList* Value)
{
    // The free notification moves from the old list to the new one, so Notification can clear
    // FImages when the list is destroyed.
    if (FImages)
        FImages->RemoveFreeNotification(this);
    FImages = Value;
    if (FImages)
        FImages->FreeNotification(this);
}

void TLumDropDownStrip::SetLumDropDown(TLumCustomDropDown* Value)
{
    if (FLumDropDown != Value) {
        if (FLumDropDown)
            FLumDropDown->RemoveFreeNotification(this);
        FLumDropDown = Value;
        if (FLumDropDown)
            FLumDropDown->FreeNotification(this);
    }
    // Detaching also drops the images. Attaching takes the drop-down's images and copies its
    // header or footer settings into the strip's own appearance.
    if (!Value) {
        SetImages(nullptr);
        return;
    }
    SetImages(Value->GetImages());
    GetStripAppearance()->Assign(DropDownAppearance());
}

void TLumDropDownStrip::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    // Only removals matter; every other operation is ignored.
    if (Operation != opRemove)
        return;
    if (AComponent == FImages)
        FImages = nullptr;
    if (AComponent == FLumDropDown)
        FLumDropDown = nullptr;
    // A button freed from elsewhere leaves the lists.
    for (int i = FButtonList.GetCount() - 1; i >= 0; --i)
        if (static_cast<TComponent*>(static_cast<TLumButton*>(FButtonList.GetItem(i))) == AComponent)
            FButtonList.Delete(i);
    // A retired button that is freed elsewhere is dropped too, so FreeRetired does not delete it a
    // second time.
    std::erase_if(FRetired, [&](TLumButton* Button) { return static_cast<TComponent*>(Button) == AComponent; });
}

void TLumDropDownStrip::AppearanceChanged()
{
    TStripAppearance* A = GetStripAppearance();
    // Called from the appearance's change event that the header and footer constructors set up.
    SetVisible(A->GetVisible());
    SetHeight(A->GetHeight());
}

void TLumDropDownStrip::InitButtons()
{
    // Buttons can only be built once a drop-down is known, because their items and styling come
    // from it.
    if (FLumDropDown)
        CreateButtons();
}

float TLumDropDownStrip::Scale()
{
    // The window that holds the strip belongs to its drop-down.
    TComponent* Window = GetOwner();
    // The drop-down's DPI scale applies only when the strip's owner has an owner and a drop-down
    // is set; otherwise the scale is 1.0.
    if (Window && Window->GetOwner() && FLumDropDown)
        return FLumDropDown->GetDPIScale();
    return 1.0f;
}

// ---- buttons ----

void TLumDropDownStrip::ClearButtons()
{
    // The loop walks backwards, so Delete never shifts an index that is still to be visited.
    for (int i = FButtonList.GetCount() - 1; i >= 0; --i) {
        auto* Button = static_cast<TLumButton*>(FButtonList.GetItem(i));
        FButtonList.Delete(i);
        if (!Button->GetBusy()) {
            delete Button;
            continue;
        }
        // The button is inside its own click: it goes once the click is over.
        Button->OnClick = nullptr;
        Button->SetVisible(false);
        FRetired.push_back(Button);
        // The release message is posted only when a window exists. Otherwise the button waits in
        // FRetired until the next FreeRetired call.
        if (HandleAllocated())
            PostMessage(GetHandle(), CM_RELEASE, 0, 0);
    }
    FButtonList.Clear();
    // Any earlier retired button whose click has ended is freed now.
    FreeRetired();
}

void TLumDropDownStrip::FreeRetired()
{
    // Deleting a button can bring a removal Notification back into this strip, and that also edits
    // FRetired. Deleting only after erase_if has finished keeps the two edits apart.
    std::vector<TLumButton*> Done;
    std::erase_if(FRetired, [&](TLumButton* Button) {
        if (Button->GetBusy())
            return false;
        Done.push_back(Button);
        return true;
    });
    for (TLumButton* Button : Done)
        delete Button;
}

void TLumDropDownStrip::Dispatch(TMessage& Message)
{
    // A button still busy (a dialog its handler opened runs on) stays
    // retired until a later rebuild or the strip goes.
    if (Message.Msg == CM_RELEASE) {
        // The message is handled here and not passed on.
        FreeRetired();
        return;
    }
    TCustomControl::Dispatch(Message);
}

void TLumDropDownStrip::CreateButtons()
{
    THeaderButtons* Items = GetButtons();
    if (!Items || !FLumDropDown)
        return;
    // Existing buttons go first; busy ones are retired instead of freed.
    ClearButtons();
    const int H = GetButtonsHeight();
    for (int i = 0; i < Items->GetCount(); ++i) {
        THeaderButton* Item = Items->GetItems(i);
        auto* Button = new TLumButton(this);
        Button->SetParent(this);
        // Only footer items carry a modal result, and only their buttons are linked to the
        // drop-down.
        if (auto* FooterItem = dynamic_cast<TFooterButton*>(Item)) {
            Button->SetLumDropDown(FLumDropDown);
            Button->SetModalResult(FooterItem->GetModalResult());
        }
        Button->SetAppearance(FLumDropDown->GetButtonAppearance());
        Button->SetCaption(Item->GetCaption());
        Button->SetImages(FLumDropDown->GetImages());
        Button->SetImageIndex(Item->GetImageIndex());
        Button->SetEnabled(Item->GetEnabled());
        // The size follows the content first, then a positive item width or height overrides it,
        // and finally the height is capped at H. Example: a content height of 30 with H at 24
        // gives 24.
        Button->SizeToContent();
        if (Item->GetWidth() > 0)
            Button->SetWidth(Item->GetWidth());
        if (Item->GetHeight() > 0)
            Button->SetHeight(Item->GetHeight());
        if (Button->GetHeight() > H)
            Button->SetHeight(H);
        // The tag is the item's index, which ButtonClick passes to the event.
        Button->SetTag(i);
        Button->OnClick = [this](TObject* Sender) { ButtonClick(Sender); };
        FButtonList.Add(Button);
    }
    ArrangeButtons();
}

void TLumDropDownStrip::UpdateButtons()
{
    THeaderButtons* Items = GetButtons();
    if (!Items || !FLumDropDown)
        return;
    // The buttons are updated in place, without being recreated.
    for (int i = 0; i < FButtonList.GetCount(); ++i) {
        TLumButton* Button = GetButton(i);
        Button->SetAppearance(FLumDropDown->GetButtonAppearance());
        Button->SetImages(IsFooter() ? FLumDropDown->GetImages() : FImages);
        // A button beyond the current item count keeps its caption, image index and enabled state.
        if (i < Items->GetCount()) {
            THeaderButton* Item = Items->GetItems(i);
            Button->SetCaption(Item->GetCaption());
            Button->SetImageIndex(Item->GetImageIndex());
            Button->SetImages(FLumDropDown->GetImages());
            Button->SetEnabled(Item->GetEnabled());
        }
        Button->SetAutoSize(true);
    }
    ArrangeButtons();
}

TRect TLumDropDownStrip::GetButtonsRect()
{
    TRect R = GetClientRect();
    // There are insets of 2 on three sides and 3 at the bottom; TLumFooter has its own version.
    R.Left += 2;
    R.Top += 2;
    R.Right -= 2;
    R.Bottom -= 3;
    return R;
}

void TLumDropDownStrip::ArrangeButtons()
{
    if (FButtonList.GetCount() == 0)
        return;
    const TRect Area = GetButtonsRect();
    const bool Right = GetStripAppearance()->GetButtonAlignment() == baRight;
    // With right alignment, each button is placed to the left of the one before it, so the first
    // item ends up rightmost. Left alignment runs the other way.
    int X = Right ? Area.Right : Area.Left;
    for (int i = 0; i < FButtonList.GetCount(); ++i) {
        TLumButton* Button = GetButton(i);
        // Centred as (Bottom - height) / 2, but never above the area's top. Example: Bottom 27 and
        // height 21 give a top of 3.
        const int Top = std::max(Area.Top, (Area.Bottom - Button->GetHeight()) / 2);
        if (Right) {
            Button->SetBounds(X - Button->GetWidth(), Top, Button->GetWidth(), Button->GetHeight());
            X = Button->GetLeft();
        } else {
            Button->SetBounds(X, Top, Button->GetWidth(), Button->GetHeight());
            X += Button->GetWidth();
        }
    }
}

TRect TLumDropDownStrip::GetCaptionRect()
{
    // (-1,-1,-1,-1) stands for no caption area; Paint asks for it only when buttons exist.
    if (FButtonList.GetCount() == 0)
        return TRect(-1, -1, -1, -1);
    TRect R = GetButtonsRect();
    // The caption ends 2 pixels before the left edge of the last button in the list.
    R.Right = GetButton(FButtonList.GetCount() - 1)->GetLeft() - 2;
    return R;
}

void TLumDropDownStrip::Resize()
{
    TCustomControl::Resize();
    // Buttons are rearranged on every resize, so right-aligned buttons stay at the new right edge.
    ArrangeButtons();
}

void TLumDropDownStrip::ButtonClick(TObject* Sender)
{
    auto* Button = dynamic_cast<TLumButton*>(Sender);
    if (!Button || !FLumDropDown)
        return;
    // The footer reports to the footer click event, and the header to the header click event.
    const auto& Event
        = IsFooter() ? FLumDropDown->OnDropDownFooterButtonClick : FLumDropDown->OnDropDownHeaderButtonClick;
    if (Event)
        Event(FLumDropDown, Button->GetTag());
}

// ---- painting ----

void TLumDropDownStrip::Paint()
{
    TCanvas* Canvas = GetCanvas();
    const TRect R = GetClientRect();
    const float S = Scale();
    // A handler takes over all the painting: no background, image, caption or size grip is drawn.
    if (OnDrawBackGround) {
        OnDrawBackGround(this, Canvas, R);
        return;
    }
    TStripAppearance* A = GetStripAppearance();
    const int BW = A->GetBorderWidth();
    // When a VCL style is active and styles the client, the styled fixed-cell element replaces
    // both the fill and the border.
    if (GetStyleElements().Contains(seClient) && IsVCLStyleActive()) {
        StyleServices()->DrawElement(Canvas->GetHandle(), StyleServices()->GetElementDetails(tgFixedCellNormal), R);
    } else {
        if (A->GetColorTo() == clNone) {
            if (A->GetColor() != clNone) {
                Canvas->GetBrush()->SetStyle(bsSolid);
                Canvas->GetBrush()->SetColor(A->GetColor());
                Canvas->FillRect(R);
            }
        } else {
            LumDropDown::DrawGradient(
                Canvas, A->GetColor(), A->GetColorTo(), A->GetGradientDirection() == gdHorizontal, R, 80);
        }
        if (A->GetBorderColor() != clNone && BW > 0) {
            Canvas->GetPen()->SetColor(A->GetBorderColor());
            Canvas->GetPen()->SetWidth(BW);
            // Towards the content a line; the other sides only when the
            // drop-down window draws no border of its own.
            const bool Alone = !FLumDropDown || FLumDropDown->GetDropDownBorderWidth() < 1
                || FLumDropDown->GetDropDownBorderColor() == clNone;
            // Bottom and Right are the last pixel row and column inside R. Each polyline ends one
            // pixel past its corner, because a line's last point is not drawn.
            const int Bottom = R.Bottom - 1, Right = R.Right - 1;
            if (IsFooter()) {
                Canvas->MoveTo(R.Left, R.Top);
                Canvas->LineTo(R.Right, R.Top);
                if (Alone)
                    Canvas->Polyline({ { R.Left, R.Top }, { R.Left, Bottom }, { Right, Bottom }, { Right, R.Top - 1 } });
            } else {
                Canvas->MoveTo(R.Left, Bottom);
                Canvas->LineTo(R.Right, Bottom);
                if (Alone)
                    Canvas->Polyline({ { R.Left, Bottom }, { R.Left, R.Top }, { Right, R.Top }, { Right, Bottom + 1 } });
            }
            Canvas->GetPen()->SetWidth(1);
            // A light line inside the border.
            Canvas->GetPen()->SetColor(LumDropDown::BlendColor(A->GetBorderColor(), clWhite, 20));
            Canvas->GetBrush()->SetStyle(bsClear);
            // With no window border, every side of the inner line steps in by BW. Otherwise only
            // the side facing the content moves. Example: a header with BW 1 and R bottom 30 gets
            // an inner bottom of 29.
            TRect Inner = R;
            if (Alone)
                Inner.Inflate(-BW, -BW);
            else if (IsFooter())
                Inner.Top += BW;
            else
                Inner.Bottom -= BW;
            Canvas->Rectangle(Inner);
        }
    }

    TRect T = R;
    // The caption area starts inside the border. An image takes a 4-pixel margin, then its width,
    // then 4 more pixels before the text.
    T.Inflate(-BW, -BW);
    if (A->GetImageIndex() >= 0 && FImages) {
        FImages->Draw(Canvas, T.Left + 4, T.Top + (T.Height() - FImages->GetHeight()) / 2, A->GetImageIndex(), true);
        T.Left += FImages->GetWidth() + 8;
    }
    String Text = A->GetCaption();
    // OnGetText may replace the caption before it is drawn.
    if (OnGetText)
        OnGetText(this, Text);
    if (!Text.empty()) {
        // The caption's right edge stops before the buttons.
        if (FButtonList.GetCount() > 0)
            T.Right = GetCaptionRect().Right;
        Canvas->GetFont()->Assign(A->GetFont());
        // Only the footer scales its font height by the DPI scale here.
        if (IsFooter())
            Canvas->GetFont()->SetHeight(int(RoundHalfEven(A->GetFont()->GetHeight() * double(S))));
        Canvas->GetBrush()->SetStyle(bsClear);
        TSize Size;
        // A long caption wraps onto more lines rather than being cut.
        LumDropDown::DrawHTMLCaption(Canvas, Text, T, Size, S, GetHandle(), false, FImages, true);
        if (Size.cy < T.Height())
            T.Top += (T.Height() - Size.cy) / 2;
        LumDropDown::DrawHTMLCaption(Canvas, Text, T, Size, S, GetHandle(), true, FImages, true);
    }
    if (auto* Footer = dynamic_cast<TLumFooter*>(this); Footer && Footer->HasSizeGrip())
        Footer->DrawSizeGrip(Canvas, TRect(R.Right - BW - 16, 1, R.Right - BW - 1, R.Bottom));
}

// ---- header ----

TLumHeader::TLumHeader(TComponent* AOwner)
    : TLumDropDownStrip(AOwner)
    , FAppearance(std::make_unique<THeaderAppearance>(AOwner))
{
    // The appearance's change event re-applies visibility and height; changes to its button list
    // are ignored.
    FAppearance->OnChange = [this](TObject*) { AppearanceChanged(); };
    FAppearance->OnButtonsChanged = [](TObject*) { };
}

THeaderButtons* TLumHeader::GetButtons() const
{
    // Without a drop-down there are no items, and CreateButtons and UpdateButtons then do nothing.
    return FLumDropDown ? FLumDropDown->GetDropDownHeader()->GetButtons() : nullptr;
}

TStripAppearance* TLumHeader::DropDownAppearance() const
{
    return FLumDropDown ? FLumDropDown->GetDropDownHeader() : nullptr;
}

// ---- footer ----

TLumFooter::TLumFooter(TComponent* AOwner)
    : TLumDropDownStrip(AOwner)
    , FAppearance(std::make_unique<TFooterAppearance>(AOwner))
{
    FAppearance->OnChange = [this](TObject*) { AppearanceChanged(); };
    // With mouse capture, the footer keeps receiving mouse events while a button is held down.
    m_controlStyle.Include(csCaptureMouse);
}

THeaderButtons* TLumFooter::GetButtons() const
{
    return FLumDropDown ? FLumDropDown->GetDropDownFooter()->GetButtons() : nullptr;
}

TStripAppearance* TLumFooter::DropDownAppearance() const
{
    return FLumDropDown ? FLumDropDown->GetDropDownFooter() : nullptr;
}

bool TLumFooter::HasSizeGrip() const
{
    // The grip shows only when the appearance asks for it and the drop-down is sizeable.
    return FAppearance->GetSizeGrip() && FLumDropDown && FLumDropDown->GetDropDownSizeable();
}

TRect TLumFooter::GetButtonsRect()
{
    TRect R = GetClientRect();
    R.Left += 2;
    R.Top += 2;
    R.Bottom -= 2;
    // The right side leaves 14 pixels for the grip instead of 2.
    R.Right -= HasSizeGrip() ? 14 : 2;
    return R;
}

// Six dots in a triangle at the bottom right, each white with a dot in the
// border colour one pixel up and to the left.
void TLumFooter::DrawSizeGrip(TCanvas* Canvas, const TRect& G)
{
    const int L = G.Left, B = G.Bottom;
    struct Dot {
        int X, Y;
    };
    // Offsets are measured from the grip's left edge and bottom. Example: with G.Left 100 and
    // G.Bottom 30, the first white dot fills 105..107 × 26..28, and its dark twin fills 104..106 ×
    // 25..27.
    const Dot Dots[] = { { 5, 4 }, { 9, 4 }, { 13, 4 }, { 9, 8 }, { 13, 8 }, { 13, 12 } };
    for (const Dot& D : Dots) {
        const TRect White(L + D.X, B - D.Y, L + D.X + 2, B - D.Y + 2);
        Canvas->GetPen()->SetColor(clWhite);
        Canvas->GetBrush()->SetStyle(bsSolid);
        Canvas->GetBrush()->SetColor(clWhite);
        Canvas->FillRect(White);
        TRect Dark = White;
        Dark.Offset(-1, -1);
        Canvas->GetPen()->SetColor(FAppearance->GetBorderColor());
        Canvas->GetBrush()->SetColor(FAppearance->GetBorderColor());
        Canvas->FillRect(Dark);
    }
}

bool TLumFooter::InGripZone(int X, int Y) const
{
    // Example: with width 200 and height 30, the zone is x from 189 and y from 16 onwards.
    return HasSizeGrip() && GetParent() && X > GetWidth() - 12 && Y > GetHeight() - 15;
}

void TLumFooter::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TLumDropDownStrip::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !InGripZone(X, Y) || !GetParent()->HandleAllocated())
        return;
    // The window's own sizing from its bottom-right corner takes over.
    ReleaseCapture();
    const TPoint P = ClientToScreen({ X, Y });
    // The screen coordinates are packed into 16-bit words, as this non-client message expects
    // them.
    SendMessage(GetParent()->GetHandle(), WM_NCLBUTTONDOWN, HTBOTTOMRIGHT, MAKELPARAM(WORD(P.X), WORD(P.Y)));
}

void TLumFooter::MouseMove(TShiftState Shift, int X, int Y)
{
    TLumDropDownStrip::MouseMove(Shift, X, Y);
    if (!HasSizeGrip() || !GetParent())
        return;
    // Outside the zone, the cursor saved on entry is put back.
    const TCursor Wanted = InGripZone(X, Y) ? crSizeNWSE : FOldCursor;
    if (Screen->GetCursor() != Wanted)
        Screen->SetCursor(Wanted);
}

void TLumFooter::MouseEnter()
{
    TLumDropDownStrip::MouseEnter();
    // The cursor is saved only when it is not already the sizing cursor, so the grip's cursor is
    // not saved as the one to restore.
    if (Screen->GetCursor() != crSizeNWSE)
        FOldCursor = Screen->GetCursor();
}

void TLumFooter::RestoreCursor()
{
    if (Screen->GetCursor() != FOldCursor)
        Screen->SetCursor(FOldCursor);
}

void TLumFooter::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TLumDropDownStrip::MouseUp(Button, Shift, X, Y);
    // Releasing a button or leaving the footer both put back the saved cursor.
    RestoreCursor();
}

void TLumFooter::MouseLeave()
{
    TLumDropDownStrip::MouseLeave();
    RestoreCursor();
}

// The grid's side of an edit link: edCustom's steps of showing and storing
// an editor, the link assignment, and the text editor's mask.

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/EditLink.h"
#include "grid/core/util/GridGuards.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Window.h"

using GridGuards::TValueGuard;

void TDedOzovedUrad::SetEditLink(TEditLink* Value)
{
    if (Value == FEditLink)
        return;
    // A link this grid no longer holds keeps its notification: it may have
    // shown itself here.
    FEditLink = Value;
    if (FEditLink)
        FEditLink->FreeNotification(this);
}

String TDedOzovedUrad::GetEditMask(int ACol, int ARow)
{
    String Value = FEditMask;
    if (OnGetEditMask)
        InEditHandler([&] { OnGetEditMask(this, ACol, ARow, Value); });
    return Value;
}

bool TDedOzovedUrad::EditLinkDropDown() { return FEditLink && FEditLink->GetDropDown(); }

void TDedOzovedUrad::ShowEditLink(const TRect& R, TColor EditorColor)
{
    TEditLink* Link = FEditLink;
    EditMode = true;
    Link->Attach(this, TPoint(GetRealCol(), GetRow()));

    if (Link->GetEditStyle() == esPopup) {
        if (Link->GetAutoPopupWidth())
            Link->SetPopupWidth(R.Right - R.Left);
        // A coordinate left at -1 comes from the cell's place on the screen.
        const TPoint CellOnScreen = ClientToScreen(TPoint(R.Left, R.Top));
        const TPoint At(Link->GetPopupLeft() == -1 ? CellOnScreen.X : Link->GetPopupLeft(),
            Link->GetPopupTop() == -1 ? CellOnScreen.Y : Link->GetPopupTop());
        const double Scale = GetDPIScale();
        const int W = int(RoundHalfEven(Link->GetPopupWidth() * Scale));
        const int H = int(RoundHalfEven(Link->GetPopupHeight() * Scale));
        TForm* Form = Link->PopupFormAt(At, W, H, Scale);
        Link->CreateEditor(Form);
        Link->SetRect(TRect(0, 0, W, H));
    } else {
        Link->CreateEditor(this);
        Link->SetRect(R);
    }
    Link->SetVisible(true);
    Link->SetCellProps(EditorColor, GetCanvas()->GetFont());
    Link->SetProperties();
    DoGetEditorProp(StoredColOf(GetRealCol()), ShownRowOf(GetRow()), Link);
    {
        TValueGuard Tags(FEditWithTags, FEditWithTags || Link->GetWantHTML());
        Link->SetEditorValue(GetEditText(ShownColOf(GetCol()), ShownRowOf(GetRow())));
    }
    Link->SetFocus(true);
    FEditActive = true;
    TWinControl* Control = Link->GetEditControl();
    if (FStartEditChar != 0 && Control && Control->HandleAllocated())
        PostMessage(Control->GetHandle(), WM_CHAR, WPARAM(FStartEditChar), 0);
    EditCtrl = Control;
}

void TDedOzovedUrad::StoreEditLinkValue(int RCol, int ARow)
{
    TEditLink* Link = FEditLink;
    // With the drop-down buttons always showing the cell may have another
    // kind now: asked again (from the kind of this edit), it decides whether
    // the store finishes the edit, and the button is drawn for it.
    if (FControlLook->GetDropDownAlwaysVisible()) {
        DoGetEditorType(StoredColOf(RCol), ShownRowOf(ARow), EditControl);
        RepaintCell(ShownColOf(GetCol()), ShownRowOf(ARow));
    }
    WriteEditorText(StoredColOf(RCol), ShownRowOf(ARow), Link->GetEditorValue());
    if (Link->GetEditStyle() != esPopup)
        Link->SetVisible(false);
    Link->RestoreWinProc();
    EditMode = false;
}

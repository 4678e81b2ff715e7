/*
 * Tab sheets and the page control that holds them, which keeps them in an ordered page list and
 * shows one active page at a time, hiding the rest. A sheet joins a control through
 * SetPageControl, which reparents it and calls InsertPage; RemovePage undoes this and picks a
 * replacement active page. Only sheets with TabVisible get a tab, so a page index counts every
 * sheet while a tab index counts only sheets with visible tabs. Clicks and keys go through
 * ChangeActivePageByUser, which asks OnChanging first and raises OnChange after. SetActivePage
 * alone raises neither event. Tab geometry is recomputed on every call from the font, the captions
 * and the image list.
 */
#include "platform/vcl/ComCtrls.h"

#include <algorithm>

#include "platform/gdi/DrawText.h"
#include "platform/gdi/Frames.h"
#include "platform/vcl/ComCtrlsInternal.h"
#include "platform/vcl/ControlPaint.h"
#include "platform/vcl/Menus.h"
#include "platform/vcl/Themes.h"

// A tab sheet's PageControl property is not published: the two classes
// refer to each other.
QT_PUBLISHED(TTabSheet, QT_PROP(PageIndex), QT_PROP(TabVisible), QT_PROP(ImageIndex))
QT_PUBLISHED(TPageControl, QT_PROP(ActivePage), QT_PROP(Images), QT_EVENT(OnChange), QT_EVENT(OnChanging))

// ---- TTabSheet ----

TTabSheet::TTabSheet(TComponent* AOwner) : TCustomControl(AOwner)
{
    // A sheet starts hidden; only ShowActivePage makes a sheet visible, and only the active one.
    m_align = alClient;
    m_visible = false;
    m_controlStyle = { csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks, csSetCaption };
}

TTabSheet::~TTabSheet()
{
    // Unregisters so the control's page list never keeps a pointer to a destroyed sheet. The
    // control's destructor nulls this pointer first, so a sheet outliving its control skips this.
    if (m_pageControl)
        m_pageControl->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* v)
{
    if (v == m_pageControl)
        return;
    // Leaving the old control first lets RemovePage choose a new active page there. m_pageControl
    // is set or cleared by InsertPage and RemovePage, not here.
    if (m_pageControl)
        m_pageControl->RemovePage(this);
    SetParent(v);
    if (v)
        v->InsertPage(this);
}

int TTabSheet::GetPageIndex() const
{
    if (!m_pageControl)
        return -1;
    const auto& pages = m_pageControl->m_pages;
    return int(std::find(pages.begin(), pages.end(), this) - pages.begin());
}

void TTabSheet::SetPageIndex(int v)
{
    if (!m_pageControl)
        return;
    auto& pages = m_pageControl->m_pages;
    // Clamped against size-1 because the list is one shorter after the erase. Example: with 3
    // pages, moving page 0 to 5 clamps to 2, the erase leaves 2 pages, and the insert at 2
    // appends.
    v = std::clamp(v, 0, int(pages.size()) - 1);
    pages.erase(pages.begin() + GetPageIndex());
    pages.insert(pages.begin() + v, this);
    m_pageControl->Invalidate();
}

void TTabSheet::SetTabVisible(bool v)
{
    if (v == m_tabVisible)
        return;
    m_tabVisible = v;
    if (m_pageControl) {
        // Hiding the active sheet's tab activates the next sheet with a visible tab, wrapping
        // around. m_tabVisible is already false here, so this sheet is never picked; with no other
        // visible tab, nothing is active.
        if (!v && m_pageControl->m_activePage == this)
            m_pageControl->SetActivePage(m_pageControl->FindNextPage(this, true, true));
        m_pageControl->Realign();
        m_pageControl->Invalidate();
    }
}

int TTabSheet::GetTabIndex() const
{
    if (!m_pageControl || !m_tabVisible)
        return -1;
    // Counts only visible tabs before this sheet. Example: pages A (visible), B (hidden), C
    // (visible) give C tab index 1 but page index 2.
    int index = 0;
    for (TTabSheet* p : m_pageControl->m_pages) {
        if (p == this)
            return index;
        if (p->m_tabVisible)
            ++index;
    }
    return -1;
}

void TTabSheet::SetImageIndex(int v)
{
    m_imageIndex = v;
    if (m_pageControl)
        m_pageControl->Invalidate();
}

void TTabSheet::Dispatch(TMessage& Message)
{
    TCustomControl::Dispatch(Message);
    // Tab widths depend on the caption, so a caption change repaints the control.
    if (Message.Msg == CM_TEXTCHANGED && m_pageControl)
        m_pageControl->Invalidate();
}

void TTabSheet::Paint()
{
    const bool styled = StyledElement(this, seClient);
    FillSolid(GetCanvas()->GetHandle(), GetClientRect(), styled ? StyleColorToRGB(m_color) : ColorToRGB(m_color));
}

// ---- TPageControl ----

TPageControl::TPageControl(TComponent* AOwner) : TCustomControl(AOwner)
{
    m_width = 289;
    m_height = 193;
    m_tabStop = true;
    m_controlStyle = { csAcceptsControls, csCaptureMouse, csClickEvents, csDoubleClicks };
}

TPageControl::~TPageControl()
{
    // Clears each sheet's back pointer so sheets destroyed later do not call RemovePage on this
    // dead control.
    for (TTabSheet* p : m_pages)
        p->m_pageControl = nullptr;
    m_pages.clear();
    m_activePage = nullptr;
}

void TPageControl::InsertPage(TTabSheet* Page)
{
    if (std::find(m_pages.begin(), m_pages.end(), Page) != m_pages.end())
        return;
    m_pages.push_back(Page);
    Page->m_pageControl = this;
    // The first sheet inserted with a visible tab becomes active; sheets with hidden tabs never
    // become active this way.
    if (!m_activePage && Page->m_tabVisible)
        SetActivePage(Page);
    Invalidate();
}

void TPageControl::RemovePage(TTabSheet* Page)
{
    auto it = std::find(m_pages.begin(), m_pages.end(), Page);
    if (it == m_pages.end())
        return;
    // The successor is found before the erase because FindNextPage needs Page's position. It can
    // return Page itself when Page is the only candidate; that case is cleared just below.
    TTabSheet* next = m_activePage == Page ? FindNextPage(Page, true, true) : m_activePage;
    m_pages.erase(it);
    Page->m_pageControl = nullptr;
    if (next == Page)
        next = nullptr;
    // Clearing m_activePage first keeps SetActivePage from checking the focus inside the removed
    // sheet. It also keeps SetActivePage from returning early when next is null.
    if (m_activePage == Page)
        m_activePage = nullptr;
    // While the control is being destroyed, no other page is shown.
    if (!GetComponentState().Contains(csDestroying))
        SetActivePage(next);
    Invalidate();
}

void TPageControl::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    // Pairs with the FreeNotification in SetImages so a freed image list is not drawn.
    if (Operation == opRemove && AComponent == m_images)
        m_images = nullptr;
}

void TPageControl::SetImages(TCustomImageList* v)
{
    m_images = v;
    if (v)
        v->FreeNotification(this);
    Invalidate();
}

int TPageControl::GetActivePageIndex() const
{
    return m_activePage ? m_activePage->GetPageIndex() : -1;
}

void TPageControl::SetActivePageIndex(int v)
{
    // An out-of-range index, including -1, leaves no page active.
    SetActivePage(v >= 0 && v < GetPageCount() ? m_pages[std::size_t(v)] : nullptr);
}

void TPageControl::SetActivePage(TTabSheet* v)
{
    // A sheet of another control is ignored silently.
    if (v && v->m_pageControl != this)
        return;
    if (v == m_activePage)
        return;
    // The focus leaves a page that is hidden.
    TCustomForm* form = GetParentForm(this);
    // The outgoing page is about to be hidden, so a focus inside it moves to the control itself,
    // or to nothing if the control cannot take focus.
    if (form && m_activePage && m_activePage->ContainsControl(form->GetActiveControl()))
        form->SetActiveControl(this->CanFocus() ? this : nullptr);
    m_activePage = v;
    ShowActivePage();
}

void TPageControl::ShowControl(TControl* AControl)
{
    // Showing one of this control's sheets makes it the active page, without OnChanging or
    // OnChange.
    if (auto* page = dynamic_cast<TTabSheet*>(AControl); page && page->m_pageControl == this)
        SetActivePage(page);
    TCustomControl::ShowControl(AControl);
}

void TPageControl::ShowActivePage()
{
    for (TTabSheet* p : m_pages)
        if (p != m_activePage)
            p->SetVisible(false);
    if (m_activePage) {
        m_activePage->SetVisible(true);
        m_activePage->BringToFront();
    }
    Realign();
    Invalidate();
}

std::vector<TTabSheet*> TPageControl::VisibleTabs() const
{
    std::vector<TTabSheet*> tabs;
    for (TTabSheet* p : m_pages)
        if (p->m_tabVisible)
            tabs.push_back(p);
    return tabs;
}

TTabSheet* TPageControl::FindNextPage(TTabSheet* CurrentPage, bool GoForward, bool CheckTabVisible)
{
    const int count = GetPageCount();
    if (count == 0)
        return nullptr;
    auto it = std::find(m_pages.begin(), m_pages.end(), CurrentPage);
    // When the current page is not found, start sits just before the first step. Forward starts at
    // count-1 so the first step lands on 0; backward starts at 0 so it lands on count-1.
    int start = it == m_pages.end() ? (GoForward ? count - 1 : 0) : int(it - m_pages.begin());
    int i = start;
    // At most count steps, so the current page is tested last and is returned only when no other
    // page qualifies. Example: with 3 pages and current index 2 going forward, the order is 0, 1,
    // 2.
    for (int n = 0; n < count; ++n) {
        i = GoForward ? (i + 1) % count : (i + count - 1) % count;
        TTabSheet* p = m_pages[std::size_t(i)];
        if (!CheckTabVisible || p->m_tabVisible)
            return p;
    }
    return nullptr;
}

void TPageControl::SelectNextPage(bool GoForward, bool CheckTabVisible)
{
    TTabSheet* page = FindNextPage(m_activePage, GoForward, CheckTabVisible);
    // Nothing happens when the only page that qualifies is the active one.
    if (page && page != m_activePage)
        ChangeActivePageByUser(page);
}

bool TPageControl::CanChange()
{
    bool allow = true;
    if (OnChanging)
        OnChanging(this, allow);
    return allow;
}

void TPageControl::Change()
{
    if (OnChange)
        OnChange(this);
}

void TPageControl::ChangeActivePageByUser(TTabSheet* Page)
{
    if (Page == m_activePage || !CanChange())
        return;
    SetActivePage(Page);
    Change();
}

int TPageControl::GetTabHeight()
{
    // The taller of the text "Ag" and an image, plus 6 pixels of padding.
    return std::max(TextExtent(m_font.get(), u"Ag").cy, m_images ? m_images->GetHeight() : 0) + 6;
}

TRect TPageControl::TabRect(int TabIndex)
{
    const std::vector<TTabSheet*> tabs = VisibleTabs();
    if (TabIndex < 0 || TabIndex >= int(tabs.size()))
        return {};
    const int height = GetTabHeight();
    // Tabs are laid out left to right from x=2; each is the caption width plus 12, plus image
    // width plus 3 when the sheet has an image. Example: a 40-pixel caption without an image gives
    // a tab from 2 to 54, and the next tab starts at 54.
    int x = 2;
    for (int i = 0; i < int(tabs.size()); ++i) {
        const int imageWidth = m_images && tabs[std::size_t(i)]->m_imageIndex >= 0 ? m_images->GetWidth() + 3 : 0;
        const int w = TextExtent(m_font.get(), tabs[std::size_t(i)]->GetCaption()).cx + imageWidth + 12;
        if (i == TabIndex)
            return { x, 2, x + w, 2 + height };
        x += w;
    }
    return {};
}

int TPageControl::IndexOfTabAt(int X, int Y)
{
    const int count = int(VisibleTabs().size());
    for (int i = 0; i < count; ++i)
        if (TabRect(i).Contains({ X, Y }))
            return i;
    return -1;
}

void TPageControl::AdjustClientRect(TRect& Rect)
{
    Rect = GetClientRect();
    // Example: a 289x193 client with 19-pixel tabs gets top 21, then insetting by 4 gives
    // (4,25)-(285,189), then the top moves back up to 23.
    if (!VisibleTabs().empty())
        Rect.Top += GetTabHeight() + 2;
    Rect.Inflate(-4, -4);
    Rect.Top -= 2;
    // Keeps the rectangle from turning negative on a control too small for the tabs and margins.
    if (Rect.Right < Rect.Left)
        Rect.Right = Rect.Left;
    if (Rect.Bottom < Rect.Top)
        Rect.Bottom = Rect.Top;
}

void TPageControl::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    const int tab = IndexOfTabAt(X, Y);
    if (tab < 0)
        return;
    if (CanFocus())
        SetFocus();
    // IndexOfTabAt and VisibleTabs count the same visible tabs, so the index picks the clicked
    // sheet.
    ChangeActivePageByUser(VisibleTabs()[std::size_t(tab)]);
}

void TPageControl::KeyDown(WORD& Key, TShiftState Shift)
{
    TCustomControl::KeyDown(Key, Shift);
    // Ctrl+Tab goes forward and Ctrl+Shift+Tab goes back. Plain Left and Right act only while the
    // control itself has the focus; Key = 0 marks the key as handled.
    if (Key == VK_TAB && Shift.Contains(ssCtrl)) {
        SelectNextPage(!Shift.Contains(ssShift));
        Key = 0;
    } else if (Focused() && (Key == VK_LEFT || Key == VK_RIGHT) && Shift.Empty()) {
        SelectNextPage(Key == VK_RIGHT);
        Key = 0;
    }
}

void TPageControl::Dispatch(TMessage& Message)
{
    if (Message.Msg == WM_GETDLGCODE) {
        // Answers alone, without the inherited handling, so dialog navigation leaves the arrow
        // keys to KeyDown.
        Message.Result = DLGC_WANTARROWS;
        return;
    }
    TCustomControl::Dispatch(Message);
    // Font and size changes change the tab height and the page area.
    if (Message.Msg == CM_FONTCHANGED || Message.Msg == WM_SIZE) {
        Realign();
        Invalidate();
    }
}

void TPageControl::Paint()
{
    HDC dc = GetCanvas()->GetHandle();
    const TRect c = GetClientRect();
    const bool styled = StyledElement(this, seClient);
    auto rgb = [&](TColor col) { return styled ? StyleColorToRGB(col) : ColorToRGB(col); };
    // The area outside the tabs and body takes the parent's colour.
    TColor parentBack = m_parent ? rgb(m_parent->GetColor()) : rgb(clBtnFace);
    FillSolid(dc, c, parentBack);
    const std::vector<TTabSheet*> tabs = VisibleTabs();
    const int tabHeight = tabs.empty() ? 0 : GetTabHeight();
    // The body starts just below the tab strip, whose tabs span from y=2 to 2 plus the tab height.
    TRect body { c.Left, c.Top + (tabs.empty() ? 0 : tabHeight + 2), c.Right, c.Bottom };
    TCustomStyleServices* s = StyleServices();
    if (styled) {
        s->DrawElement(dc, s->GetElementDetails(ttPane), body);
    } else {
        FillSolid(dc, body, ColorToRGB(clBtnFace));
        RECT rb = body;
        DrawEdge(dc, &rb, EDGE_RAISED, BF_RECT | BF_SOFT);
    }
    const bool enabled = IsEnabledInChain();
    for (int i = 0; i < int(tabs.size()); ++i) {
        TTabSheet* page = tabs[std::size_t(i)];
        const bool active = page == m_activePage;
        TRect r = TabRect(i);
        // The active tab grows 2 pixels on each side and 3 at the bottom, overlapping the body's
        // top edge so it looks joined to the page.
        if (active)
            r = { r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 3 };
        TColor text = enabled ? rgb(m_font->GetColor()) : rgb(clGrayText);
        if (styled) {
            s->DrawElement(dc, s->GetElementDetails(active ? ttTabItemSelected : ttTabItemNormal), r);
            if (StyledElement(this, seFont))
                text = s->GetStyleFontColor(active ? sfTabTextActiveNormal : sfTabTextInactiveNormal);
        } else {
            FillSolid(dc, r, ColorToRGB(clBtnFace));
            RECT rr = r;
            DrawEdge(dc, &rr, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT | BF_SOFT);
        }
        TRect t = r;
        t.Left += 6;
        if (m_images && page->m_imageIndex >= 0) {
            m_images->Draw(GetCanvas(), t.Left, t.Top + (t.Height() - m_images->GetHeight()) / 2, page->m_imageIndex,
                enabled);
            t.Left += m_images->GetWidth() + 3;
        }
        DrawTextIn(dc, m_font.get(), page->GetCaption(), t, DT_SINGLELINE | DT_VCENTER, text);
        // Only the active tab shows a focus rectangle, and only while the control has the focus.
        if (active && Focused()) {
            RECT f { r.Left + 3, r.Top + 3, r.Right - 3, r.Bottom - 3 };
            DrawFocusRect(dc, &f);
        }
    }
}


// The grid's search panel: made with the grid, laid out from SearchFooter,
// kept at the bottom edge, its close, highlight and match-case actions, its
// accelerators, and the highlighting of the search text in painted cells.

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/GridDropDownSizing.h"
#include "grid/core/companions/GridFilterList.h"
#include "grid/core/companions/SearchPanel.h"
#include "platform/rtl/MathUtils.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"
#include "richtext/MiniHTML.h"

// The filter lists and the search panel exist for the grid's whole life.
void TDedOzovedUrad::CreateFilterListsAndSearchPanel()
{
    FDropList = new TDropList(this);
    FDropCheckList = new TDropCheckList(this);
    // Both lists start as hidden, zero-sized children of the grid.
    for (TCustomListBox* List : { static_cast<TCustomListBox*>(FDropList), static_cast<TCustomListBox*>(FDropCheckList) }) {
        List->SetParent(this);
        List->SetBounds(0, 0, 0, 0);
        List->SetVisible(false);
    }
    // A pick in either list goes to FDataViews: a single pick applies one filter value, and the
    // check list applies its checked values.
    FDropList->OnSelect = [this](TObject* Sender, int Index) { FDataViews->ApplySelectedFilterValue(Sender, Index); };
    FDropCheckList->OnSelect
        = [this](TObject* Sender, int Index) { FDataViews->ApplyCheckedFilterValues(Sender, Index); };
    FDropList->OnClose = [this](TObject* Sender) { FilterListClose(Sender); };
    FDropCheckList->OnClose = [this](TObject* Sender) { FilterListClose(Sender); };

    // The panel starts hidden with height 0. GetClientRect shortens the grid only once
    // InitSearchPanel or LayoutSearchPanel gives it a height.
    FSearchPanel = new TSearchPanel(this);
    FSearchPanel->SetHeight(0);
    FSearchPanel->SetBorderWidth(0);
    FSearchPanel->SetDoubleBuffered(true);
    FSearchPanel->SetVisible(false);
    // Typing and stepping go to FDataViews. Close, highlight and match case come back to the
    // grid's own handlers below.
    FSearchPanel->OnEditChange = [this](TObject*) { FDataViews->SearchPanelEditChange(); };
    FSearchPanel->OnForwardClick = [this](TObject*) { FDataViews->SearchPanelFindNext(); };
    FSearchPanel->OnBackwardClick = [this](TObject*) { FDataViews->SearchPanelFindPrevious(); };
    FSearchPanel->OnExitClick = [this](TObject* Sender) { SearchPanelClose(Sender); };
    FSearchPanel->OnHighlightClick = [this](TObject* Sender) { SearchPanelHighLight(Sender); };
    FSearchPanel->OnMatchCaseClick = [this](TObject* Sender) { SearchPanelMatchCase(Sender); };
}

// Window creation (and the end of loading) puts the panel on the grid.
void TDedOzovedUrad::InitSearchPanel()
{
    if (!FSearchPanel)
        return;
    // Visibility and height both follow SearchFooter's Visible. A hidden panel gets height 0, so
    // the client rectangle keeps its full size.
    const bool Shown = FSearchFooter->GetVisible();
    FSearchPanel->SetParent(this);
    SetSearchPanelShown(Shown);
    FSearchPanel->GetEditControl()->SetColor(FSearchFooter->GetSearchColor());
    FSearchPanel->GetEditControl()->GetFont()->SetColor(FSearchFooter->GetSearchTextColor());
    FSearchPanel->SetHeight(Shown ? SearchPanelHeight() : 0);
}

void TDedOzovedUrad::SetSearchPanelShown(bool Shown)
{
    auto InPanel = [this](HWND W) {
        return W && FSearchPanel->HandleAllocated()
            && (W == FSearchPanel->GetHandle() || IsChild(FSearchPanel->GetHandle(), W));
    };
    // Only hiding can strand the focus. HadKeys records whether the panel or one of its children
    // had the focus before the panel goes.
    const bool HadKeys = !Shown && InPanel(::GetFocus());
    FSearchPanel->SetVisible(Shown);
    // The keys would go with the panel to no window: the user types on
    // into the grid, at the focus cell the search left.
    if (!HadKeys || !CanFocus() || TBaseGrid::IsDestroying())
        return;
    // Focus returns to the grid only if no window has it now or it still sits in the hidden panel.
    // A focus taken by another window is left alone.
    if (const HWND Now = ::GetFocus(); !Now || InPanel(Now))
        SetFocus();
}

void TDedOzovedUrad::LayoutSearchPanel()
{
    // Nothing is laid out while loading. InitSearchPanel places the panel then.
    if (IsLoading() || !FSearchPanel)
        return;
    TSearchFooter* F = FSearchFooter.get();
    TSearchPanel* P = FSearchPanel;
    // WasShown is read before SetSearchPanelShown changes the panel's visibility, for the repaint
    // check below.
    const bool WasShown = P->GetVisible();
    SetSearchPanelShown(F->GetVisible());
    // Without a window handle, the visibility is set but no control is laid out.
    if (!P->HandleAllocated())
        return;
    // S scales a pixel count by the DPI factor, rounding half to even. For example, 20 at scale
    // 1.25 gives 25, and 18 at 1.5 gives 27.
    auto S = [this](int v) { return int(RoundHalfEven(v * FDPIScale)); };
    TRirEvozButton* Next = P->GetForwardButton();
    TRirEvozButton* Prev = P->GetBackwardButton();
    TRirEvozButton* Hilite = P->GetHiliteButton();
    TRirEvozButton* Close = P->GetExitButton();
    TLumCheckBox* MatchCase = P->GetMatchCase();
    TLabel* Result = P->GetResultLabel();
    TRetEdit* Edit = P->GetEditControl();

    // The highlights change when the bar goes with its highlight button down.
    if ((Hilite->GetDown() && WasShown && !F->GetVisible()) || F->GetAlwaysHighLight())
        Invalidate();

    P->SetColor(F->GetColor());
    P->SetColorTo(F->GetColorTo());
    P->SetFindNextCaption(F->GetFindNextCaption());
    P->SetFindPrevCaption(F->GetFindPrevCaption());
    P->SetMatchCaseCaption(F->GetMatchCaseCaption());
    P->SetHighLightCaption(F->GetHighLightCaption());
    Next->SetCaption(F->GetFindNextCaption());
    Prev->SetCaption(F->GetFindPrevCaption());
    MatchCase->SetCaption(F->GetMatchCaseCaption());
    Hilite->SetCaption(F->GetHighLightCaption());
    Edit->SetColor(F->GetSearchColor());
    Edit->GetFont()->SetColor(F->GetSearchTextColor());
    P->SetHintFindNext(F->GetHintFindNext());
    P->SetHintFindPrev(F->GetHintFindPrev());
    P->SetHintClose(F->GetHintClose());
    P->SetHintHighlight(F->GetHintHighlight());
    P->GetFont()->Assign(F->GetFont());
    // The panel takes the footer's font, with its height multiplied by the DPI factor.
    P->GetFont()->SetHeight(int(RoundHalfEven(F->GetFont()->GetHeight() * FDPIScale)));

    const TRirEvozButton* Three[] = { Next, Prev, Hilite };
    for (const TRirEvozButton* C : Three) {
        auto* B = const_cast<TRirEvozButton*>(C);
        // With AutoThemeAdapt, the three buttons are flat and theme-adapted whatever the control
        // style. Otherwise the control style decides, and any other style leaves the button as it
        // was.
        if (F->GetAutoThemeAdapt()) {
            B->SetAutoThemeAdapt(true);
            B->SetFlat(true);
            continue;
        }
        switch (FControlLook->GetControlStyle()) {
        case RirEvoz::csFlat: B->SetFlat(true); break;
        case RirEvoz::csWinXP:
        case RirEvoz::csTheme:
            B->SetAutoXPStyle(true);
            B->SetFlat(false);
            break;
        case RirEvoz::csClassic:
            B->SetAutoXPStyle(false);
            B->SetFlat(false);
            break;
        default: break;
        }
    }

    // The find and highlight buttons show only with the stSearch type. Close and match case follow
    // only their own flags.
    const bool Searching = F->GetSearchType() == VuzUdo::stSearch;
    Hilite->SetVisible(F->GetShowHighLight() && Searching);
    Close->SetVisible(F->GetShowClose());
    MatchCase->SetVisible(F->GetShowMatchCase());
    MatchCase->SetTransparent(true);
    Prev->SetVisible(F->GetShowFindPrev() && Searching);
    Next->SetVisible(F->GetShowFindNext() && Searching);

    // One width for the three buttons: the widest caption plus 40.
    TBitmap Scratch(1, 1);
    TCanvas* Measure = Scratch.GetCanvas();
    Measure->GetFont()->Assign(F->GetFont());
    // The captions are measured with the footer's unscaled font. For example, caption widths 60,
    // 72 and 50 give 112 for each button.
    int ButtonWidth = 0;
    for (const String& Caption : { F->GetFindNextCaption(), F->GetFindPrevCaption(), F->GetHighLightCaption() })
        ButtonWidth = std::max(ButtonWidth, Measure->TextWidth(Caption));
    ButtonWidth += 40;
    Next->SetWidth(ButtonWidth);
    Prev->SetWidth(ButtonWidth);
    Hilite->SetWidth(ButtonWidth);

    const bool RTL = UseRightToLeftAlignment();
    const int ClientWidth = TBaseGrid::GetClientRect().Width();
    // Right to left, close goes 5 scaled pixels from the right edge and the edit 8 pixels left of
    // it, and the row starts left of the edit. Left to right, the row starts at Next's current
    // left.
    if (RTL) {
        Close->SetLeft(ClientWidth - S(5) - Close->GetWidth());
        Edit->SetLeft(Close->GetLeft() - Edit->GetWidth() - 8);
    }
    int x = RTL ? Edit->GetLeft() - Next->GetWidth() - 8 : Next->GetLeft();
    // x moves right, or left in right-to-left layout. A hidden button is placed but does not move
    // x, so the next visible one takes its slot. For example, Next at 10 with width 112 puts Prev
    // at 130 and Hilite at 250.
    auto StepBy = [&](int By) { x += RTL ? -By : By; };
    for (TRirEvozButton* B : { Next, Prev, Hilite }) {
        B->SetLeft(x);
        if (B->GetVisible())
            StepBy(B->GetWidth() + 8);
    }
    // The match-case box is as wide as its caption on its own canvas plus 20 scaled pixels, with
    // 10 more before the result label.
    MatchCase->SetLeft(x);
    if (MatchCase->GetVisible()) {
        TCanvas* BoxCanvas = MatchCase->GetCanvas();
        MatchCase->SetWidth(BoxCanvas->TextWidth(F->GetMatchCaseCaption()) + S(20));
        StepBy(MatchCase->GetWidth() + S(10));
    }
    Result->SetLeft(x);
    Result->SetVisible(F->GetShowResults());

    // A control shows a hint only when its text is not empty.
    auto Hint = [](TControl* C, const String& Text) {
        C->SetHint(Text);
        C->SetShowHint(!Text.empty());
    };
    Hint(Next, F->GetHintFindNext());
    Hint(Prev, F->GetHintFindPrev());
    Hint(Close, F->GetHintClose());
    Hint(Hilite, F->GetHintHighlight());

    // Close is centred on the edit vertically. For example, an edit 21 high and a close button 15
    // high give an offset of 3.
    Close->SetTop(Edit->GetTop() + (Edit->GetHeight() - Close->GetHeight()) / 2);
    for (TRirEvozButton* B : { Next, Prev, Hilite })
        B->SetHeight(B->GetVisible() ? Edit->GetHeight() + 2 : 0);
    MatchCase->SetHeight(MatchCase->GetVisible() ? S(18) : 0);

    // Only a visible bar gets its height and position.
    if (F->GetVisible()) {
        P->SetHeight(SearchPanelHeight());
        UpdateSearchPanel();
        UpdateSearchFooter();
    } else {
        P->SetHeight(0);
    }
}

void TDedOzovedUrad::UpdateSearchPanel()
{
    if (!HandleAllocated() || !FSearchPanel || !FSearchPanel->GetVisible())
        return;
    // The summed column widths decide whether a horizontal scroll bar shows. An owning drop-down
    // that sizes the columns with itself cancels that.
    int Sum = 0;
    for (int c = 0; c < GetColCount(); ++c)
        Sum += GetColWidths(c);
    bool SizedByDropDown = false;
    if (TWinControl* Parent = GetParent())
        if (auto* DropDown = dynamic_cast<IGridDropDownSizing*>(Parent->GetOwner()))
            SizedByDropDown = DropDown->GetColumnSizeWithDropDown();

    // Heights here are in the grid's client coordinates: the non-client
    // border (and a window scroll bar that already shows) are taken off the
    // grid's height, so a bar raised for a scroll bar sits just above it.
    const TRect Client = TBaseGrid::GetClientRect();
    const int ScrollHeight = GetSystemMetrics(SM_CYHSCROLL);
    const bool WindowBar = (GetWindowLong(GetHandle(), GWL_STYLE) & WS_HSCROLL) != 0;
    const int NonClient = GetHeight() - Client.Height() - (WindowBar ? ScrollHeight : 0);
    // For example, with the grid 300 high, the client 280 high, the WS_HSCROLL style set and a
    // scroll height of 17, NonClient is 3 and Height is 297.
    const int Height = GetHeight() - NonClient;
    const bool ScrollBarShows = (Client.Width() < Sum && !SizedByDropDown) || FScrollBarAlways == saHorz
        || FScrollBarAlways == saBoth;
    // The panel's bottom meets Height, raised by a scroll height when a bar is expected.
    int Top = Height - FSearchPanel->GetHeight();
    if (ScrollBarShows)
        Top -= ScrollHeight;
    FSearchPanel->SetBounds(Client.Left, Top, Client.Width(), FSearchPanel->GetHeight());
}

TRect TDedOzovedUrad::GetClientRect()
{
    // The grid's client area ends at the panel's top while the bar shows on this grid with a
    // height. The max keeps the bottom from going above the top.
    TRect R = TBaseGrid::GetClientRect();
    if (FSearchPanel && FSearchFooter && FSearchFooter->GetVisible() && FSearchPanel->GetParent() == this
        && FSearchPanel->GetHeight() > 0)
        R.Bottom = std::max(R.Top, std::min(R.Bottom, FSearchPanel->GetTop()));
    return R;
}

void TDedOzovedUrad::SearchPanelEndUpdate()
{
    if (!FSearchPanel || !FSearchFooter->GetVisible() || !FSearchPanel->HandleAllocated())
        return;
    // Nothing happens while the search edit has the focus.
    if (FSearchPanel->GetEditControl()->Focused())
        return;
    FSearchFooter->SetVisible(true);
    // Moved off its place and back, the panel repaints over the grid.
    FSearchPanel->SetTop(FSearchPanel->GetTop() + 1);
    // UpdateSearchPanel moves it back to its computed top.
    UpdateSearchPanel();
}

bool TDedOzovedUrad::SearchHighLightOn() const
{
    return FSearchPanel && FSearchPanel->GetHiliteButton()->GetDown();
}

// The application hears of the close first. With stNarrowDown, the narrowing is cleared by an
// empty text before the footer is hidden.
void TDedOzovedUrad::SearchPanelClose(TObject*)
{
    if (OnSearchFooterClose)
        InEditHandler([&] { OnSearchFooterClose(this); });
    if (FSearchFooter->GetSearchType() == VuzUdo::stNarrowDown)
        FDataViews->NarrowDown(String(), -1);
    FSearchFooter->SetVisible(false);
}

void TDedOzovedUrad::SearchPanelHighLight(TObject*) { Invalidate(); }

// A match-case change reruns the edit-change search only while the highlight button is down.
void TDedOzovedUrad::SearchPanelMatchCase(TObject*)
{
    if (SearchHighLightOn())
        FDataViews->SearchPanelEditChange();
}

// Treats a dialog character as the accelerator of a visible, enabled Next, Prev or Highlight
// caption, and returns true when one takes it. The highlight accelerator only repaints; it does
// not change the button's Down state. With the bar hidden, it returns false.
bool TDedOzovedUrad::SearchPanelDialogChar(TMessage& Message)
{
    if (!FSearchPanel || !FSearchFooter->GetVisible())
        return false;
    const WORD Key = WORD(Message.WParam);
    for (TRirEvozButton* B : { FSearchPanel->GetForwardButton(), FSearchPanel->GetBackwardButton(),
             FSearchPanel->GetHiliteButton() }) {
        if (!B->GetVisible() || !B->GetEnabled() || !IsAccel(Key, B->GetCaption()))
            continue;
        if (B == FSearchPanel->GetForwardButton())
            FDataViews->SearchPanelFindNext();
        else if (B == FSearchPanel->GetBackwardButton())
            FDataViews->SearchPanelFindPrevious();
        else
            Invalidate();
        return true;
    }
    return false;
}

void TDedOzovedUrad::FocusSearchFooterEdit()
{
    if (!FSearchPanel)
        return;
    TRetEdit* Edit = FSearchPanel->GetEditControl();
    if (Edit->CanFocus())
        Edit->SetFocus();
}

// Marks the search text in normal cells of the search column while the
// bar shows with highlighting on.
String TDedOzovedUrad::SearchHighlightText(int ACol, int ARow, const String& Text)
{
    if (!FSearchPanel || !FSearchFooter->GetVisible())
        return Text;
    if (!SearchHighLightOn() && !FSearchFooter->GetAlwaysHighLight())
        return Text;
    const String Search = FSearchPanel->GetEditControl()->GetText();
    if (Search.empty())
        return Text;
    // Only rows between the fixed rows and the rows below the data are marked.
    if (ARow < GetFixedRows() || ARow >= GetRowCount() - GetRowsBelowData())
        return Text;
    // ACol and SearchColumn are real columns; the normal columns are
    // counted as shown.
    const int Shown = RealToDisplayCol(StoredColOf(ACol)).Value;
    const int SearchCol = FSearchFooter->GetSearchColumn();
    // With a search column set, only that real column is marked. With a negative one, each column
    // shown between the fixed columns at both edges is marked.
    if (SearchCol >= 0 ? ACol != SearchCol : (Shown < GetFixedCols() || Shown >= GetColCount() - FFixedRightCols))
        return Text;
    String Marked;
    // The tag u"hi", whether the footer's HighLight is hFullCell, and the match-case box's state
    // are passed to HighlightHTMLText.
    VovHTMLE::HighlightHTMLText(Text, Search, u"hi", Marked, FSearchFooter->GetHighLight() == hFullCell,
        FSearchPanel->GetMatchCase()->GetChecked());
    return Marked;
}

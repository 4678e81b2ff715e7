#pragma once
// What the two drop-downs that show their items as rows of a grid share
// (the grid drop-down of DuzEzirezUderArirOver and the multi-column
// drop-down): looking typed text up in a column, completing the edit text,
// Return in the edit, the row a navigation key reaches, making and placing
// the list, a window of whole rows, column widths spread over the window,
// and measuring the cells' texts. Their small deliberate differences come
// in as parameters.

#include <algorithm>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/WinUser.h"

class TControl;
class TCustomGrid;
class TLumCustomDropDown;

namespace dropdownrows {

// ---- lookup and completion ----

// S as compared: as it is when Exact, else upper-cased.
String Cased(const String& S, bool Exact);

// The first of Count texts (Text(i)) that starts with Prefix, compared
// as Cased; -1 when none does. An empty prefix names nothing.
template<class TextOf>
int FindPrefix(int Count, const String& Prefix, bool Exact, TextOf&& Text)
{
    if (Prefix.empty())
        return -1;
    const String P = Cased(Prefix, Exact);
    for (int i = 0; i < Count; ++i)
        if (Cased(Text(i), Exact).starts_with(P))
            return i;
    return -1;
}

// The lookup column's text of every item, in item order (an item with
// fewer lines gives an empty one); left as it is without a column or items.
template<class TItems>
void FillLookupLines(TStrings* Lines, const TItems* Items, int Column)
{
    if (Column < 0 || Items->GetCount() == 0)
        return;
    Lines->BeginUpdate();
    Lines->Clear();
    for (int i = 0; i < Items->GetCount(); ++i)
        Lines->Add(Items->GetItem(i)->Line(Column));
    Lines->EndUpdate();
}

// Whether the lookup word Word is what the edit shows (Shown, the value
// before the caret), compared as Cased; an empty word is shown nowhere.
inline bool ShowsWord(const String& Shown, const String& Word, bool Exact)
{
    return !Word.empty() && Cased(Shown, Exact) == Cased(Word, Exact);
}

// The first entry that starts with Typed, and the text it completes:
// Text's first characters as typed, followed by the whole rest of the
// entry (a cut one would name no item). Index -1 when none starts so.
struct TCompletion {
    int Index { -1 };
    String Text;
};
TCompletion Complete(const TStrings* Entries, const String& Text, const String& Typed, bool Exact);

// ---- keys in the edit ----

// With ReturnIsTab, Return moves the focus on as Tab would (a Tab key-down
// is posted to the edit) and the key goes no further.
void ReturnMovesOn(TLumCustomDropDown* DropDown, WORD& Key);

// The line of Lines that Text is, compared as IndexOf compares: the chosen
// one, Chosen, when it is Text (so a chosen entry keeps its place beside an
// earlier one of the same text), else the first; -1 when none is.
int LineOfText(const TStrings* Lines, const String& Text, int Chosen);

// What Backspace typed in an open list leaves of the edit's value Text (the
// list has the keys, so the edit never gets the key itself): the tail the
// list's lookup completed, when a lookup word was typed and the last
// SelectedTail characters are selected, else the last character. The
// lookup word loses its last character unless the tail went.
String BackspaceInList(const String& Text, int SelectedTail, String& LookupWord);

// Return in the edit: a text that is one of the lookup Lines (compared
// without case) takes that line's spelling (PutText) and its item, and the
// change is announced; then ReturnMovesOn. A read-only edit does none of it
// unless EvenReadOnly. True when an item was taken.
template<class TDropDown, class PutTextOf>
bool ReturnInEdit(TDropDown* D, WORD& Key, const TStrings* Lines, bool EvenReadOnly, PutTextOf&& PutText)
{
    if (Key != VK_RETURN || (D->GetReadOnly() && !EvenReadOnly))
        return false;
    const int i = LineOfText(Lines, D->GetText(), D->GetItemIndex());
    if (i >= 0) {
        PutText(Lines->GetStrings(i));
        D->SetItemIndex(i);
        D->Change();
    }
    ReturnMovesOn(D, Key);
    return i >= 0;
}

// With ReturnIsTab a typed Return goes no further (its key-down moved the
// focus on); true when it was swallowed so.
bool SwallowReturn(const TLumCustomDropDown* DropDown, Char& Key);

// The row a navigation key reaches from Index among Count rows, Delta rows
// on and kept inside them; with nothing chosen (Index < 0) the first row;
// -1 without rows.
inline int StepIndex(int Index, int Count, int Delta)
{
    if (Count <= 0)
        return -1;
    return Index < 0 ? 0 : std::clamp(Index + Delta, 0, Count - 1);
}

// ---- the window and its list ----

// Makes the drop-down's list once its window exists: a child of the
// window, linked to the drop-down, at the top left, 180 high, in the
// drop-down colour, double buffered. False when there was one already or
// no window yet.
template<class TGrid, class TDropDown>
bool MakeRowList(TDropDown* D, TGrid*& Grid)
{
    if (Grid || !D->GetDropDownForm())
        return false;
    Grid = new TGrid(D);
    Grid->SetParent(D->GetDropDownForm());
    Grid->SetLumDropDown(D);
    Grid->SetBounds(0, 0, Grid->GetWidth(), 180);
    Grid->SetColor(D->GetDropDownColor());
    Grid->SetDoubleBuffered(true);
    return true;
}

// Makes the list the window's content, then places it as any content is
// placed. (The drop-downs name it a friend: the content is theirs to set.)
template<class TDropDown>
void PlaceRowList(TDropDown* D, TControl* Grid)
{
    if (Grid)
        D->SetControl(Grid);
    D->TLumCustomDropDown::PlaceDropDownControl();
}

// The list sits in the drop-down's window, whose canvas measures its texts.
bool InDropDownWindow(const TControl* Grid, const TLumCustomDropDown* DropDown);
// Every data row of the grid is in view.
bool AllRowsVisible(TCustomGrid* Grid);
// The width that shows every column inside a border of Border pixels on
// each side, with a vertical scroll bar when not all rows fit.
int ColumnsWidth(TCustomGrid* Grid, int Border);
// The list's lines are its own (drawn with the cells, or not at all): the
// width is stored in Stored and the platform grid's own lines stay at 0;
// Repaint when the cells draw them.
void SetOwnLineWidth(TCustomGrid* Grid, int& Stored, int Value, bool Repaint);

// The height of the window's visible header and footer strips.
int StripsHeight(TLumCustomDropDown* DropDown);
// A window height near H that shows whole rows of RowHeight under the
// header row, with Margin pixels of frame.
int WholeRowsHeight(int H, int Strips, int HeaderHeight, int RowHeight, int Margin);
// Makes the grid Width wide and the window as wide as the grid and its border.
void FitWindowWidth(TLumCustomDropDown* DropDown, TControl* Grid, int Width);
// The grid scrolls vertically only; its first columns share the window's
// width (less a scroll bar when not all rows fit) in proportion to Widths,
// each rounded, the rounding error carried on so the sum stays.
void SpreadColumns(TCustomGrid* Grid, const std::vector<int>& Widths, int WindowWidth);

// ---- measuring ----

int TextWidth(TCanvas* Canvas, const String& Text);
int WrappedTextHeight(TCanvas* Canvas, const String& Text, int Width, TTextFormat Extra = {});

// The width a column's cells need over the first Count items: an image and
// 4 pixels for an image column, the text and 6 pixels; at least Least.
template<class TColumn, class TItems>
int ColumnContentWidth(
    TCanvas* Canvas, const TColumn* Column, int Index, const TItems* Items, int Count, TCustomImageList* Images, int Least)
{
    using TType = decltype(Column->GetColumnType());
    Canvas->GetFont()->Assign(Column->GetFont());
    int W = Least;
    for (int i = 0; i < Count; ++i) {
        const auto* Item = Items->GetItem(i);
        int p = Column->GetColumnType() == TType::ctImage && Item->GetImageIndex() >= 0 && Images
            ? Images->GetWidth() + 4
            : 0;
        const String Text = Item->Line(Index);
        if (!Text.empty())
            p += TextWidth(Canvas, Text) + 6;
        W = std::max(W, p);
    }
    return W;
}

// The height an item's row needs for its word-wrapped columns: at least
// 24, an image and 6 pixels, the text wrapped at the column's width
// (WidthOf(c)) and 6 pixels.
template<class TColumns, class TItem, class WidthOf>
int WrappedRowHeight(TCanvas* Canvas, const TColumns* Columns, int ColumnCount, const TItem* Item,
    TCustomImageList* Images, WidthOf&& Width, TTextFormat Extra = {})
{
    int H = 24;
    for (int c = 0; c < ColumnCount; ++c) {
        const auto* Column = Columns->GetItem(c);
        if (!Column->GetWordwrap())
            continue;
        using TType = decltype(Column->GetColumnType());
        int b = 0;
        if (Item && Column->GetColumnType() == TType::ctImage && Item->GetImageIndex() >= 0 && Images)
            b = Images->GetHeight() + 6;
        const String Text = Item ? Item->Line(c) : String();
        if (!Text.empty()) {
            Canvas->GetFont()->Assign(Column->GetFont());
            b = std::max(b, WrappedTextHeight(Canvas, Text, Width(c), Extra) + 6);
        }
        H = std::max(H, b);
    }
    return H;
}

} // namespace dropdownrows

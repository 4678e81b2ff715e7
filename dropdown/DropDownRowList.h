#pragma once
// What the two drop-downs that show their items as rows of a grid share
// (the grid drop-down of DuzEzirezUderArirOver and the multi-column
// drop-down): looking typed text up in a column, completing the edit text,
// the row a navigation key reaches, a window of whole rows, column widths
// spread over the window, and measuring the cells' texts. Their small
// deliberate differences come in as parameters.

#include <algorithm>
#include <vector>

#include "platform/rtl/String.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/ImgList.h"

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

// The first entry that starts with Typed, and the text it completes:
// Text's first characters as typed, followed by the whole rest of the
// entry (a cut one would name no item). Index -1 when none starts so.
struct TCompletion {
    int Index { -1 };
    String Text;
};
TCompletion Complete(const TStrings* Entries, const String& Text, const String& Typed, bool Exact);

// The row a navigation key reaches from Index among Count rows, Delta rows
// on and kept inside them; with nothing chosen (Index < 0) the first row;
// -1 without rows.
inline int StepIndex(int Index, int Count, int Delta)
{
    if (Count <= 0)
        return -1;
    return Index < 0 ? 0 : std::clamp(Index + Delta, 0, Count - 1);
}

// ---- the window ----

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

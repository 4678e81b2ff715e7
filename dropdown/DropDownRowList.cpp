/*
 * Shared helpers for the drop-downs whose list is a grid of rows: prefix lookup and completion
 * over a string list, Backspace and Return in the edit, window and row height arithmetic, column
 * widths spread in proportion, and measuring text on a canvas. Each function works only on the
 * drop-down, grid or values passed in and keeps no state of its own. Complete relies on the
 * header's FindPrefix. ColumnsWidth and SpreadColumns both ask AllRowsVisible whether a vertical
 * scroll bar's width must be counted.
 */
#include "dropdown/DropDownRowList.h"

#include "dropdown/LumCustomDropDown.h"
#include "dropdown/LumDropDownForm.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/StringList.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Grids.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"

namespace dropdownrows {

String Cased(const String& S, bool Exact) { return Exact ? S : AnsiUpperCase(S); }

TCompletion Complete(const TStrings* Entries, const String& Text, const String& Typed, bool Exact)
{
    TCompletion C;
    // Entries are read lazily through the lambda, so the scan stops at the first match; an empty
    // Typed gives -1 and C keeps its empty Text.
    C.Index = FindPrefix(Entries->GetCount(), Typed, Exact, [&](int i) { return Entries->GetStrings(i); });
    if (C.Index < 0)
        return C;
    const String Entry = Entries->GetStrings(C.Index);
    const std::size_t n = Typed.size();
    // The first n characters keep the user's own casing and the rest comes from the entry; for
    // example, Typed "ap", Text "ap" and entry "Apple" without Exact give "ap" + "ple" = "apple".
    C.Text = Text.substr(0, std::min(n, Text.size())) + Entry.substr(std::min(n, Entry.size()));
    return C;
}

int LineOfText(const TStrings* Lines, const String& Text, int Chosen)
{
    // When Text is no line, -1 is returned whatever Chosen is.
    const int First = Lines->IndexOf(Text);
    // Lines alike to IndexOf share their first; so the chosen line is Text
    // exactly when its first is Text's.
    if (First < 0 || Chosen <= First || Chosen >= Lines->GetCount())
        return First;
    return Lines->IndexOf(Lines->GetStrings(Chosen)) == First ? Chosen : First;
}

String BackspaceInList(const String& Text, int SelectedTail, String& LookupWord)
{
    const std::size_t Tail = std::size_t(std::max(SelectedTail, 0));
    // A selected tail with a lookup word cuts the tail and leaves the word as it is: "apple" with
    // a tail of 3 gives "ap". The min keeps a tail longer than the text from underflowing the
    // size.
    if (Tail > 0 && !LookupWord.empty())
        return Text.substr(0, Text.size() - std::min(Tail, Text.size()));
    if (!LookupWord.empty())
        LookupWord.pop_back();
    // An empty text stays empty, which also keeps size()-1 from wrapping.
    return Text.empty() ? Text : Text.substr(0, Text.size() - 1);
}

void ReturnMovesOn(TLumCustomDropDown* DropDown, WORD& Key)
{
    if (!DropDown->GetReturnIsTab())
        return;
    // The posted Tab is handled after the current key. Key is cleared even without a handle, so
    // Return goes no further either way.
    if (DropDown->HandleAllocated())
        PostMessage(DropDown->GetHandle(), WM_KEYDOWN, VK_TAB, 0);
    Key = 0;
}

bool SwallowReturn(const TLumCustomDropDown* DropDown, Char& Key)
{
    if (!DropDown->GetReturnIsTab() || Key != u'\r')
        return false;
    Key = 0;
    return true;
}

int StripsHeight(TLumCustomDropDown* DropDown)
{
    int H = 0;
    if (DropDown->GetDropDownHeader()->GetVisible())
        H += DropDown->GetDropDownHeader()->GetHeight();
    if (DropDown->GetDropDownFooter()->GetVisible())
        H += DropDown->GetDropDownFooter()->GetHeight();
    return H;
}

int WholeRowsHeight(int H, int Strips, int HeaderHeight, int RowHeight, int Margin)
{
    // A row height of 0 has no whole rows to count: the height stays.
    if (RowHeight <= 0)
        return H;
    // The 2 pixels are taken off before dividing, and max keeps a too-small H at zero rows. For
    // example, H 200, no strips, header 20 and rows of 18 give 178/18 = 9 rows, so the result is
    // 20 + 162 + Margin.
    const int Rows = std::max(0, (H - Strips - HeaderHeight - 2) / RowHeight);
    return Strips + HeaderHeight + Rows * RowHeight + Margin;
}

void FitWindowWidth(TLumCustomDropDown* DropDown, TControl* Grid, int Width)
{
    // With alClient the grid would follow the form's width, so alignment is dropped while the
    // width is set and then restored.
    Grid->SetAlign(alNone);
    Grid->SetWidth(Width);
    DropDown->GetDropDownForm()->SetWidth(Width + 2 * DropDown->GetDropDownBorderWidth());
    Grid->SetAlign(alClient);
}

bool InDropDownWindow(const TControl* Grid, const TLumCustomDropDown* DropDown)
{
    return DropDown && DropDown->GetDropDownForm() && Grid->GetParent() == DropDown->GetDropDownForm();
}

bool AllRowsVisible(TCustomGrid* Grid)
{
    return Grid->GetVisibleRowCount() + Grid->GetFixedRows() >= Grid->GetRowCount();
}

int ColumnsWidth(TCustomGrid* Grid, int Border)
{
    // The border counts on both sides.
    int W = 2 * Border;
    for (int c = 0; c < Grid->GetColCount(); ++c)
        W += Grid->GetColWidths(c);
    if (!AllRowsVisible(Grid))
        W += GetSystemMetrics(SM_CXVSCROLL);
    return W;
}

void SetOwnLineWidth(TCustomGrid* Grid, int& Stored, int Value, bool Repaint)
{
    Stored = Value;
    // The platform grid draws no lines of its own; the cell drawing uses Stored instead.
    Grid->SetGridLineWidth(0);
    if (Repaint)
        Grid->Invalidate();
}

void SpreadColumns(TCustomGrid* Grid, const std::vector<int>& Widths, int WindowWidth)
{
    Grid->SetScrollBars(ssVertical);
    if (Widths.empty())
        return;
    // Total is one more than the sum of Widths. For example, {50, 50} over 202 pixels gives c = 2
    // and columns of 100 and 100.
    int Total = 1;
    for (int w : Widths)
        Total += w;
    int Available = WindowWidth;
    if (!AllRowsVisible(Grid))
        Available -= GetSystemMetrics(SM_CXVSCROLL);
    const double c = double(Available) / Total;
    double e = 0;
    for (int i = 0; i < Grid->GetColCount() && i < int(Widths.size()); ++i) {
        const double Exact = c * Widths[std::size_t(i)];
        // The rounding errors accumulate in e, and once they pass 1 the column takes an extra
        // pixel. Exact widths of 10.4, 10.4 and 10.4 give 10 (e 0.4), 10 (e 0.8) and 11 (e 1.2,
        // then 0.2).
        const int w = int(RoundHalfEven(Exact));
        e += Exact - w;
        if (e > 1) {
            Grid->SetColWidths(i, w + 1);
            e -= 1;
        } else {
            Grid->SetColWidths(i, w);
        }
    }
}

int TextWidth(TCanvas* Canvas, const String& Text)
{
    // With tfCalcRect, TextRect draws nothing and shrinks R to the text's extent, so R's width is
    // the measurement.
    TRect R(0, 0, 1000, 500);
    String T = Text;
    Canvas->TextRect(R, T, TTextFormat { tfCalcRect, tfSingleLine, tfNoPrefix });
    return R.Width();
}

int WrappedTextHeight(TCanvas* Canvas, const String& Text, int Width, TTextFormat Extra)
{
    // The width is kept at least 1 so that word breaking has a positive width to wrap at.
    TRect R(0, 0, std::max(Width, 1), 500);
    String T = Text;
    Canvas->TextRect(R, T, TTextFormat { tfCalcRect, tfWordBreak, tfNoPrefix } + Extra);
    return R.Height();
}

} // namespace dropdownrows

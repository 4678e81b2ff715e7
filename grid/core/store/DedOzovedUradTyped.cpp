// Numbers, dates and times read from and written to cell texts with the
// locale's separators and formats, the number format a cell is shown with,
// search texts highlighted and marked in cells, the cell checker's
// corrections, and fills of generated values.

#include <cmath>
#include <random>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridUtils.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/SysUtils.h"
#include "richtext/MiniHTML.h"

namespace {

// Text with a separator of the locale reads as a number with decimals,
// rounded to the nearest integer (halves to even): "1,5" and "2.500" read as
// the locale writes them. Anything else must be an integer.
int IntegerOfText(const String& Text, bool AllowSeparators)
{
    if (Text.empty() || Text == u"-")
        return 0;
    const bool Separators = Text.find(VuzEraz::DecimalSeparatorChar()) != String::npos
        || Text.find(VuzEraz::ThousandSeparatorChar()) != String::npos;
    if (AllowSeparators && Separators) {
        double Value = 0;
        if (TryStrToFloat(VuzEraz::ExtractNumberText(Text), Value, InvariantFormatSettings())
            && Value >= double(INT32_MIN) && Value <= double(INT32_MAX))
            return int(RoundHalfEven(Value));
    } else {
        Integer Value = 0;
        if (TryStrToInt(Text, Value))
            return Value;
    }
    throw ERirEvozError(u"Cell does not contain integer value");
}

double FloatOfText(const String& Text)
{
    if (Text.empty() || Text == u"-")
        return 0;
    double Value = 0;
    if (!TryStrToFloat(Text, Value, InvariantFormatSettings()))
        throw ERirEvozError(u"Cell does not contain a float value");
    return Value;
}

} // namespace

// ---- integers ----

int TDedOzovedUrad::GetInts(TRealCol c, TDisplayRow r) { return IntegerOfText(Trim(GetStrippedCells(c, r)), true); }

void TDedOzovedUrad::SetInts(TRealCol c, TDisplayRow r, int Value)
{
    SetCellEx(c, r, IntToStr(Value));
    if (FNumHidden > 0)
        RepaintCell(DisplColIndex(c), r);
}

int TDedOzovedUrad::GetAllInts(int c, int r)
{
    return IntegerOfText(Trim(GetCellsEx(StoredColOf(c), StoredRowOf(r))), false);
}

void TDedOzovedUrad::SetAllInts(int c, int r, int Value)
{
    SetCellsEx(StoredColOf(c), StoredRowOf(r), IntToStr(Value));
}

// ---- floats ----

double TDedOzovedUrad::GetFloats(TRealCol c, TDisplayRow r)
{
    return FloatOfText(VuzEraz::ExtractNumberText(VovHTMLE::HTMLToPlainText(GetCellEx(c, r))));
}

void TDedOzovedUrad::SetFloats(TRealCol c, TDisplayRow r, double Value)
{
    SetCellEx(c, r, Format(FFloatFormat, { Value }));
}

double TDedOzovedUrad::GetAllFloats(TRealCol c, TRealRow r)
{
    return FloatOfText(VuzEraz::ExtractNumberText(GetCellsEx(c, r)));
}

void TDedOzovedUrad::SetAllFloats(int c, int r, double Value)
{
    SetCellsEx(StoredColOf(c), StoredRowOf(r), Format(FFloatFormat, { Value }));
}

String TDedOzovedUrad::GetFloatFormat(int ACol, int ARow)
{
    if (OnGetFloatFormat) {
        bool IsFloat = false;
        String Format;
        InEditHandler([&] { OnGetFloatFormat(this, ACol, ARow, IsFloat, Format); });
        if (IsFloat)
            return Format;
    }
    return FFloatFormat;
}

// ---- dates and times ----

TDateTime TDedOzovedUrad::GetDates(int c, int r) { return StrToDate(GetCellEx(StoredColOf(c), ShownRowOf(r))); }

void TDedOzovedUrad::SetDates(TRealCol c, TDisplayRow r, TDateTime Value)
{
    // 0 is a valid date (30 December 1899), written only with ShowNullDates.
    SetCellEx(c, r, Value > 0 || FShowNullDates ? DateToStr(Value) : String());
}

TDateTime TDedOzovedUrad::GetTimes(int c, int r) { return StrToTime(GetCellEx(StoredColOf(c), ShownRowOf(r))); }

void TDedOzovedUrad::SetTimes(int c, int r, TDateTime Value)
{
    SetCellEx(StoredColOf(c), ShownRowOf(r), FormatDateTime(FormatSettings.LongTimeFormat, Value));
}

TDateTime TDedOzovedUrad::GetDateTimes(int c, int r)
{
    TDateTime Value = 0;
    const String Text = GetCellEx(StoredColOf(c), ShownRowOf(r));
    if (Text.empty() || !TryStrToDateTime(Text, Value))
        return 0;
    return Value;
}

void TDedOzovedUrad::SetDateTimes(int c, int r, TDateTime Value)
{
    const TRealCol Col = StoredColOf(c);
    const TDisplayRow Row = ShownRowOf(r);
    if (Value > 0 || FShowNullDates)
        SetCellEx(
            Col, Row, FormatDateTime(FormatSettings.ShortDateFormat + u" " + FormatSettings.ShortTimeFormat, Value));
    else
        SetCellEx(Col, Row, String());
}

// ---- highlighting and marking ----

String TDedOzovedUrad::HilightText(bool DoCase, const String& S, const String& Text)
{
    String Result;
    VovHTMLE::HighlightHTMLText(S, Text, u"hi", Result, false, DoCase);
    return Result;
}

String TDedOzovedUrad::MarkText(bool DoCase, const String& S, const String& Text)
{
    String Result;
    VovHTMLE::HighlightHTMLText(S, Text, u"e", Result, false, DoCase);
    return Result;
}

String TDedOzovedUrad::UnHilightText(const String& S)
{
    String Result;
    VovHTMLE::RemoveHTMLHighlight(S, u"hi", Result);
    return Result;
}

String TDedOzovedUrad::UnMarkText(const String& S)
{
    String Result;
    VovHTMLE::RemoveHTMLHighlight(S, u"e", Result);
    return Result;
}

namespace {

// A block of cells: stored columns x rows in view.
struct TCellRange {
    TIndexRange<TRealCol> Cols;
    TIndexRange<TDisplayRow> Rows;
};

// The ranges of the highlight operations: every stored column (hidden ones
// too) and every row, or the data part of them.
TCellRange WholeRange(TDedOzovedUrad& G) { return { StoredCols(G), ShownRows(G) }; }

TCellRange DataRange(TDedOzovedUrad& G)
{
    return { StoredCols(G).Inner(G.GetFixedCols(), G.GetFixedRightCols()),
        ShownRows(G).Inner(G.GetFixedRows(), G.GetRowsBelowData()) };
}

TCellRange RangeOf(TDedOzovedUrad& G, bool DoFixed) { return DoFixed ? WholeRange(G) : DataRange(G); }

TCellRange CellOf(int Col, int Row)
{
    return { IndexRange(StoredColOf(Col), StoredColOf(Col)), IndexRange(ShownRowOf(Row), ShownRowOf(Row)) };
}

TCellRange ColumnOf(TDedOzovedUrad& G, bool DoFixed, int Col)
{
    return { IndexRange(StoredColOf(Col), StoredColOf(Col)), RangeOf(G, DoFixed).Rows };
}

TCellRange RowOf(TDedOzovedUrad& G, bool DoFixed, int Row)
{
    return { RangeOf(G, DoFixed).Cols, IndexRange(ShownRowOf(Row), ShownRowOf(Row)) };
}

// Visits every base cell of a range (covered cells of merged areas are left
// out) with its text: the display text when a display hook is set, else
// the stored one. The cell an edit is open in holds what the user is
// typing, not a text of the program's: it is left alone, so that Esc still
// gives back the text from before the edit.
template<class Fn>
void ForBaseCells(TDedOzovedUrad& G, const TCellRange& R, Fn Visit)
{
    for (TDisplayRow r : R.Rows)
        for (TRealCol c : R.Cols) {
            if (!G.IsBaseCell(c, r) || G.IsOpenEditBase(c, r))
                continue;
            // The cell that stands in for a base out of view reads the area's
            // text, not the one it keeps for itself.
            Visit(c, r, G.OnGetDisplText ? G.GetCellEx(c, r) : String(G.GetBaseGridCell(c, r)));
        }
}

void Highlight(TDedOzovedUrad& G, const TCellRange& R, const char16_t* Tag, bool DoCase, const String& HiText,
    bool FullText)
{
    const String Search = VovHTMLE::EscapeHTMLText(HiText, false);
    ForBaseCells(G, R, [&](TRealCol c, TDisplayRow r, const String& Text) {
        String Result;
        VovHTMLE::HighlightHTMLText(Text, Search, Tag, Result, FullText, DoCase);
        if (Result != Text)
            G.SetCellEx(c, r, Result);
    });
}

void Unhighlight(TDedOzovedUrad& G, const TCellRange& R, const char16_t* Tag)
{
    ForBaseCells(G, R, [&](TRealCol c, TDisplayRow r, const String& Text) {
        String Result;
        VovHTMLE::RemoveHTMLHighlight(VovHTMLE::UnescapeHTMLText(Text, false), Tag, Result);
        G.SetCellEx(c, r, Result);
    });
}

} // namespace

void TDedOzovedUrad::HilightInCell(bool DoCase, int Col, int Row, const String& HiText, bool FullText)
{
    Highlight(*this, CellOf(Col, Row), u"hi", DoCase, HiText, FullText);
}

void TDedOzovedUrad::HilightInCol(bool DoFixed, bool DoCase, int Col, const String& HiText, bool FullText)
{
    Highlight(*this, ColumnOf(*this, DoFixed, Col), u"hi", DoCase, HiText, FullText);
}

void TDedOzovedUrad::HilightInRow(bool DoFixed, bool DoCase, int Row, const String& HiText, bool FullText)
{
    Highlight(*this, RowOf(*this, DoFixed, Row), u"hi", DoCase, HiText, FullText);
}

void TDedOzovedUrad::HilightInGrid(bool DoFixed, bool DoCase, const String& HiText, bool FullText)
{
    Highlight(*this, RangeOf(*this, DoFixed), u"hi", DoCase, HiText, FullText);
}

void TDedOzovedUrad::MarkInCell(bool DoCase, int Col, int Row, const String& HiText)
{
    Highlight(*this, CellOf(Col, Row), u"e", DoCase, HiText, false);
}

void TDedOzovedUrad::MarkInCol(bool DoFixed, bool DoCase, int Col, const String& HiText)
{
    Highlight(*this, ColumnOf(*this, DoFixed, Col), u"e", DoCase, HiText, false);
}

void TDedOzovedUrad::MarkInRow(bool DoFixed, bool DoCase, int Row, const String& HiText)
{
    Highlight(*this, RowOf(*this, DoFixed, Row), u"e", DoCase, HiText, false);
}

void TDedOzovedUrad::MarkInGrid(bool DoFixed, bool DoCase, const String& HiText)
{
    Highlight(*this, RangeOf(*this, DoFixed), u"e", DoCase, HiText, false);
}

void TDedOzovedUrad::UnHilightInCell(int Col, int Row) { Unhighlight(*this, CellOf(Col, Row), u"hi"); }
void TDedOzovedUrad::UnHilightInCol(bool DoFixed, int Col) { Unhighlight(*this, ColumnOf(*this, DoFixed, Col), u"hi"); }
void TDedOzovedUrad::UnHilightInRow(bool DoFixed, int Row) { Unhighlight(*this, RowOf(*this, DoFixed, Row), u"hi"); }
void TDedOzovedUrad::UnHilightInGrid(bool DoFixed) { Unhighlight(*this, RangeOf(*this, DoFixed), u"hi"); }
void TDedOzovedUrad::UnMarkInCell(int Col, int Row) { Unhighlight(*this, CellOf(Col, Row), u"e"); }
void TDedOzovedUrad::UnMarkInCol(bool DoFixed, int Col) { Unhighlight(*this, ColumnOf(*this, DoFixed, Col), u"e"); }
void TDedOzovedUrad::UnMarkInRow(bool DoFixed, int Row) { Unhighlight(*this, RowOf(*this, DoFixed, Row), u"e"); }
void TDedOzovedUrad::UnMarkInGrid(bool DoFixed) { Unhighlight(*this, RangeOf(*this, DoFixed), u"e"); }

// ---- checking ----

bool TDedOzovedUrad::CheckCell(TRealCol RCol, TDisplayRow DRow)
{
    if (!FCellChecker)
        return true;
    const int Col = RCol.Value, Row = DRow.Value;
    const String s = UnMarkText(GetCellEx(RCol, DRow));
    if (FCellChecker->GetGotoCell())
        FocusCell(DisplColIndex(RCol), ShownRowOf(Row));
    String t = s;
    // Both get the text as it was: with both on, the marked text wins.
    if (FCellChecker->GetUseCorrect())
        t = FCellChecker->Correct(Col, Row, s);
    if (FCellChecker->GetUseMarkError())
        t = FCellChecker->MarkError(Col, Row, s);
    SetCellEx(RCol, DRow, t);
    return t == s;
}

namespace {

// Checks the cells of the listed stored columns, row by row, until the
// checker says stop; the focus comes back when the checker moved it. Each
// check starts afresh: a stop said in an earlier check would otherwise
// pass every cell of this one unchecked. A cell the check did not reach
// after a stop is not known to be fine, so the answer is False then.
bool CheckColumns(TDedOzovedUrad& G, const std::vector<TRealCol>& Cols, TIndexRange<TDisplayRow> Rows)
{
    TDedOzovedUradCheck* Checker = G.GetCellChecker();
    if (!Checker)
        return true;
    Checker->SetLastResult(mrOk);
    Checker->StartCheck();
    const int WasCol = G.GetCol(), WasRow = G.GetRow();
    const bool Passed = [&] {
        bool AllFine = true;
        for (TDisplayRow r : Rows)
            for (TRealCol c : Cols) {
                if (Checker->GetLastResult() != mrOk)
                    return false;
                AllFine = G.CheckCell(c, r) && AllFine;
            }
        return AllFine;
    }();
    Checker->StopCheck();
    if (Checker->GetGotoCell())
        G.FocusCell(ShownColOf(WasCol), ShownRowOf(WasRow));
    return Passed;
}

// The stored columns of the shown columns in view, without the fixed ones
// unless DoFixed: a hidden column is neither checked nor filled.
std::vector<TRealCol> ShownStoredCols(TDedOzovedUrad& G, bool DoFixed)
{
    std::vector<TRealCol> Cols;
    const TIndexRange<TDisplayCol> All = ShownCols(G);
    for (TDisplayCol c : DoFixed ? All : All.Inner(G.GetFixedCols(), G.GetFixedRightCols()))
        Cols.push_back(G.RealColIndex(c));
    return Cols;
}

} // namespace

bool TDedOzovedUrad::CheckCells(int FromCol, int FromRow, int ToCol, int ToRow)
{
    std::vector<TRealCol> Cols;
    for (TRealCol c : IndexRange(StoredColOf(FromCol), StoredColOf(ToCol)))
        Cols.push_back(c);
    return CheckColumns(*this, Cols, IndexRange(ShownRowOf(FromRow), ShownRowOf(ToRow)));
}

bool TDedOzovedUrad::CheckCol(bool DoFixed, int Col)
{
    return CheckColumns(*this, { StoredColOf(Col) }, RangeOf(*this, DoFixed).Rows);
}

bool TDedOzovedUrad::CheckRow(bool DoFixed, int Row)
{
    return CheckColumns(*this, ShownStoredCols(*this, DoFixed), IndexRange(ShownRowOf(Row), ShownRowOf(Row)));
}

bool TDedOzovedUrad::CheckGrid(bool DoFixed)
{
    return CheckColumns(*this, ShownStoredCols(*this, DoFixed), RangeOf(*this, DoFixed).Rows);
}

void TDedOzovedUrad::SetCellChecker(TDedOzovedUradCheck* Value)
{
    if (FCellChecker == Value)
        return;
    if (FCellChecker)
        FCellChecker->RemoveFreeNotification(this);
    FCellChecker = Value;
    if (FCellChecker) {
        FCellChecker->FreeNotification(this);
        FCellChecker->SetGrid(this);
    }
}

// ---- fills ----

namespace {

// Fills the columns in view, each at its stored column (the value is made
// for the stored column), so a hidden column keeps its texts.
template<class Fn>
void FillRange(TDedOzovedUrad& G, bool DoFixed, Fn Value)
{
    const std::vector<TRealCol> Cols = ShownStoredCols(G, DoFixed);
    for (TDisplayRow r : RangeOf(G, DoFixed).Rows)
        for (TRealCol c : Cols)
            Value(c, r);
    G.RecalcFooters();
}

} // namespace

void TDedOzovedUrad::TextFill(bool DoFixed, const String& Txt)
{
    FillRange(*this, DoFixed, [&](TRealCol c, TDisplayRow r) { SetCellEx(c, r, Txt); });
}

void TDedOzovedUrad::FormatFill(bool DoFixed, const String& Fmt)
{
    FillRange(*this, DoFixed, [&](TRealCol c, TDisplayRow r) { SetCellEx(c, r, Format(Fmt, { c.Value, r.Value })); });
}

void TDedOzovedUrad::RandomFill(bool DoFixed, int Rnd)
{
    static std::minstd_rand Random(std::random_device {}());
    FillRange(
        *this, DoFixed, [&](TRealCol c, TDisplayRow r) { SetInts(c, r, Rnd > 0 ? int(Random() % unsigned(Rnd)) : 0); });
}

void TDedOzovedUrad::LinearFill(bool DoFixed)
{
    FillRange(*this, DoFixed,
        [&](TRealCol c, TDisplayRow r) { SetCellEx(c, r, IntToStr(c.Value) + u":" + IntToStr(r.Value)); });
}

// ---- print layout and version ----

int TDedOzovedUrad::GetPrintColWidth(int ACol)
{
    if (ACol < 0 || ACol >= GetAllColCount())
        throw ERirEvozError(u"Columns is not in valid range");
    return FDataViews->GetPrintColWidth(ShownColOf(ACol));
}

int TDedOzovedUrad::GetPrintColOffset(int ACol)
{
    if (ACol < 0 || ACol >= GetAllColCount())
        throw ERirEvozError(u"Columns is not in valid range");
    return FDataViews->GetPrintColOffset(ShownColOf(ACol));
}

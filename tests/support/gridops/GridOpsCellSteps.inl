// Steps of a program that writes cells by index: members of TPlay, included
// by GridOps.cpp inside its unnamed namespace.

// ---- cell text by index ----

// One cell written through one of the grid's index forms, each naming its
// cell in its own spaces: a stored column and a shown row (SetCells,
// SetCellEx, SetWideCells, SetGridCell), a stored column and a stored row
// (SetCellsEx, which reaches rows out of view), a shown column and a shown
// row (SetRealCell), a stored column and a row's place before the sort
// (SetUnSortedCell), or the focus cell (SetCurrentCell). Every form but
// SetGridCell, the raw store, writes through a covered cell to its area's
// base; SetGridCell writes the cell's own text, which shows once the area
// comes apart.
std::string TPlay::CellText(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.empty() || Cols.size() < 2)
        return {};
    static const char16_t* const kTexts[] = { u"1", u"2", u"10", u"ab", u"c", u"" };
    const String Value = kTexts[S.C % 6];
    const int How = S.A % 8;
    const int c = 1 + S.A / 8 % (M.Cols() - 1);       // a stored column, in view or not
    const int k = 1 + S.A / 8 % int(Cols.size() - 1); // a shown column
    const int d = S.B % int(Rows.size());             // a shown row
    const int DRow = kFixedRows + d;
    int i = Rows[std::size_t(d)]; // the row written (index in Rows)
    int Col = c;                  // and its stored column
    int Arg = DRow;               // the row the call names
    switch (How) {
    case 2: i = S.B % int(M.Rows.size()); Arg = Stored(i); break;
    case 4: Col = Cols[std::size_t(k)]; break;
    case 6: {
        // The place a row had before the sort is the model's to say only
        // while the order before that sort is known (the grid keeps its
        // cross-reference list through later changes of rows, but the model
        // keeps the order as rows, which those changes make unknown).
        if (!M.SortBaseValid || M.SortBase.empty())
            return {};
        const int u = S.B % int(M.SortBase.size());
        const auto At = std::find_if(Rows.begin(), Rows.end(),
            [&](int n) { return StrToInt(M.Rows[std::size_t(n)].Cells[0].Text) == M.SortBase[std::size_t(u)]; });
        if (At == Rows.end())
            return {};
        i = *At;
        Arg = kFixedRows + u;
        break;
    }
    case 7:
        if (FocusUid < 0)
            return {};
        i = M.RowOf(FocusUid);
        Col = M.ColOf(FocusColId);
        break;
    default: break;
    }
    const bool Own = How == 3;
    // Column 0 holds the ids the model knows the rows by: no write goes
    // there, directly or through a merged area whose base stands there.
    if ((Own ? Col : M.BaseOf(i, Col).second) == 0)
        return {};
    const std::string Args = std::to_string(How == 4 ? k : Col) + ", " + std::to_string(Arg) + ", " + Quote(Value);
    std::string What;
    switch (How) {
    case 0: G->SetCells(Col, Arg, Value); What = "SetCells(" + Args + ")"; break;
    case 1: G->SetCellEx(Col, Arg, Value); What = "SetCellEx(" + Args + ")"; break;
    case 2: G->SetCellsEx(Col, Arg, Value); What = "SetCellsEx(" + Args + ")"; break;
    case 3: G->SetGridCell(Col, Arg, Value); What = "SetGridCell(" + Args + ")"; break;
    case 4: G->SetRealCell(k, Arg, Value); What = "SetRealCell(" + Args + ")"; break;
    case 5: G->SetWideCells(Col, Arg, Value); What = "SetWideCells(" + Args + ")"; break;
    case 6: G->SetUnSortedCell(Col, Arg, Value); What = "SetUnSortedCell(" + Args + ")"; break;
    default: G->SetCurrentCell(Value); What = "SetCurrentCell(" + Quote(Value) + ") on the focus cell"; break;
    }
    (Own ? M.Rows[std::size_t(i)].Cells[std::size_t(Col)] : M.WriteTo(i, Col)).Text = Value;
    return What;
}

// ---- typed cells ----

// A number, a date or a time written into one cell as the grid writes it:
// an integer as digits, a float with FloatFormat (two decimals), a date,
// a time or both in the locale's formats. The forms by shown row take a stored column and a shown row, the
// All... forms a stored column and a stored row, which reaches rows out of
// view; a covered cell writes its area's base.
std::string TPlay::TypedCell(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows();
    if (Rows.empty() || M.ShownCols().size() < 2)
        return {};
    const int How = S.A % 7;
    const int c = 1 + S.A / 8 % (M.Cols() - 1);
    const bool ByStored = How == 1 || How == 3;
    const int i = ByStored ? S.B % int(M.Rows.size()) : Rows[std::size_t(S.B % int(Rows.size()))];
    const int R = ByStored ? Stored(i) : kFixedRows + S.B % int(Rows.size());
    // Column 0 holds the ids the model knows the rows by.
    if (M.BaseOf(i, c).second == 0)
        return {};
    const int N = int(S.C % 40) - 8;
    const double F = N / 4.0;
    const TDateTime Day = S.C % 8 == 0 ? 0 : 45000 + S.C;
    const TDateTime Time = (S.C % 96) / 96.0;
    // A date of 0 or below writes empty text, unless ShowNullDates (the
    // default) asks for the locale's text of day 0; the date forms play
    // either.
    const bool NullDates = S.C % 16 != 0;
    const std::string At = std::to_string(c) + ", " + std::to_string(R) + ", ";
    const std::string Nulls = NullDates ? "" : "ShowNullDates := false, ";
    if (How >= 4)
        G->SetShowNullDates(NullDates);
    String Text;
    std::string What;
    switch (How) {
    case 0:
    case 1:
        Text = IntToStr(N);
        if (How == 0)
            G->SetInts(c, R, N);
        else
            G->SetAllInts(c, R, N);
        What = (How == 0 ? "SetInts(" : "SetAllInts(") + At + std::to_string(N) + ")";
        break;
    case 2:
    case 3:
        Text = Format(u"%.2f", { F });
        if (How == 2)
            G->SetFloats(c, R, F);
        else
            G->SetAllFloats(c, R, F);
        What = (How == 2 ? "SetFloats(" : "SetAllFloats(") + At + U8(Text) + ")";
        break;
    case 4:
        Text = Day > 0 || NullDates ? DateToStr(Day) : String();
        G->SetDates(c, R, Day);
        What = Nulls + "SetDates(" + At + std::to_string(int(Day)) + ")";
        break;
    case 5:
        Text = FormatDateTime(FormatSettings.LongTimeFormat, Time);
        G->SetTimes(c, R, Time);
        What = "SetTimes(" + At + U8(Text) + ")";
        break;
    default:
        Text = Day + Time > 0 || NullDates ? FormatDateTime(FormatSettings.ShortDateFormat + u" " + FormatSettings.ShortTimeFormat, Day + Time)
                              : String();
        G->SetDateTimes(c, R, Day + Time);
        What = Nulls + "SetDateTimes(" + At + std::to_string(Day + Time) + ")";
        break;
    }
    M.WriteTo(i, c).Text = Text;
    return What;
}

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
        // A place in view before the sort: the row the cross-reference list
        // says came from there, while the list describes the rows and moved
        // this column's cells (or whole rows); otherwise the place itself.
        Arg = DRow;
        int Place = Arg;
        if (!M.XRefFrom.empty() && XRefHolds(-1)
            && (M.XRefKind == 0 || M.XRefKind == -1 || M.XRefKind == 1 + M.ColId[std::size_t(Col)])) {
            const auto At = std::find(M.XRefFrom.begin(), M.XRefFrom.end(), Arg);
            Place = int(At - M.XRefFrom.begin());
        }
        if (Place - kFixedRows < 0 || Place - kFixedRows >= int(Rows.size()))
            return {};
        i = Rows[std::size_t(Place - kFixedRows)];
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
    NoteWriteThrough(i, Col, Own);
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
    NoteWriteThrough(i, c);
    M.WriteTo(i, c).Text = Text;
    return What;
}

// ---- clearing by program ----

void TPlay::GiveIds(const std::vector<int>& Emptied, const std::vector<int>& Old)
{
    for (std::size_t n = 0; n < Emptied.size(); ++n) {
        TModelRow& Row = M.Rows[std::size_t(Emptied[n])];
        Row.Cells[0].Text = NewId();
        G->SetGridCellsEx(0, Stored(Emptied[n]), Row.Cells[0].Text);
        std::replace(M.SortBase.begin(), M.SortBase.end(), Old[n], StrToInt(Row.Cells[0].Text));
    }
}

// The cells a program empties: a block, rows, columns, the normal cells,
// the selection, or every cell. What goes through the grid's block clear
// (ClearRect and the forms built on it) empties text, looks and check box;
// a node row keeps its node (its node column's cell is emptied all the
// same); a merged area all of whose cells are cleared, every line in view, goes,
// one reaching out keeps its area with its text emptied, and so does one
// collapsed onto its contracted node's row (it holds the node's rows, which
// a later expansion shows whole). ClearRect takes
// stored columns, or shown ones with SaveHiddenCells; the normal rows and
// cells are every stored column but the fixed one either way. The rows of
// the forms that reach column 0 get new ids from the program afterwards.
std::string TPlay::ClearByProgram(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.empty() || Cols.size() < 2)
        return {};
    const int How = S.A % 9;
    const int d0 = S.B % int(Rows.size());
    const int n = std::min(1 + S.C % 3, int(Rows.size()) - d0);
    const int DRow = kFixedRows + d0;
    // The columns: stored ones, or with SaveHiddenCells the shown ones the
    // int ClearRect takes.
    const bool ShownCols = M.SaveHidden;
    const int Span = ShownCols ? int(Cols.size()) : M.Cols();
    const int c1 = 1 + S.C / 4 % (Span - 1), c2 = std::min(Span - 1, c1 + S.C / 16 % 2);
    auto Stored = [&](int c) { return ShownCols ? Cols[std::size_t(c)] : c; };
    std::vector<int> RowsOf, ColsOf; // indexes in Rows; stored columns
    bool HeaderToo = false;         // the header row and the footer's row too
    std::string What;
    switch (How) {
    case 0:
        for (int d = d0; d < d0 + n; ++d)
            RowsOf.push_back(Rows[std::size_t(d)]);
        for (int c = c1; c <= c2; ++c)
            ColsOf.push_back(Stored(c));
        What = "ClearRect(" + std::to_string(c1) + ", " + std::to_string(DRow) + ", " + std::to_string(c2) + ", "
            + std::to_string(DRow + n - 1) + ")";
        break;
    case 1:
    case 2:
        for (int d = d0; d < d0 + n; ++d)
            RowsOf.push_back(Rows[std::size_t(d)]);
        for (int c = How == 1 ? 0 : 1; c < M.Cols(); ++c)
            ColsOf.push_back(c);
        What = std::string(How == 1 ? "ClearRows(" : "ClearNormalRows(") + std::to_string(DRow) + ", "
            + std::to_string(n) + ")";
        break;
    case 3:
    case 4:
        RowsOf = Rows;
        for (int c = c1; c <= (How == 3 ? c2 : c1 + n - 1) && c < (How == 3 ? M.Cols() : Span); ++c)
            ColsOf.push_back(How == 3 ? c : Stored(c));
        HeaderToo = How == 3;
        What = std::string(How == 3 ? "ClearCols(" : "ClearNormalCols(") + std::to_string(c1) + ", "
            + std::to_string(How == 3 ? c2 - c1 + 1 : int(ColsOf.size())) + ")";
        break;
    case 5:
        RowsOf = Rows;
        for (int c = 1; c < M.Cols(); ++c)
            ColsOf.push_back(c);
        What = "ClearNormalCells()";
        break;
    default: {
        // The selection: a range (in shown columns), the selected rows in
        // every stored column, or the selected columns as ClearCols.
        if (M.Disjunct) {
            for (int i : Rows)
                if (M.Rows[std::size_t(i)].Selected)
                    RowsOf.push_back(i);
            for (int c = 0; c < M.Cols(); ++c)
                ColsOf.push_back(c);
        } else if (M.CellMode) {
            RowsOf = Rows;
            for (int c : Cols)
                if (c > 0 && M.SelCols.contains(c))
                    ColsOf.push_back(c);
            HeaderToo = true;
        } else {
            const TGridRect R = ChosenRect(S);
            if (!Reachable(R))
                return {};
            Select(R);
            for (int r = R.Top; r <= R.Bottom; ++r)
                RowsOf.push_back(RowIndex(RowAt(r)));
            for (int k = R.Left; k <= R.Right; ++k)
                ColsOf.push_back(Cols[std::size_t(k)]);
            What = RectName(R) + ", ";
        }
        if (RowsOf.empty() || ColsOf.empty())
            return {};
        What += "ClearSelection()";
        break;
    }
    }
    // The ids are given back cell by cell, raw: a merged area over a
    // cleared row's column 0 would keep its id covered.
    const bool Ids = std::find(ColsOf.begin(), ColsOf.end(), 0) != ColsOf.end();
    for (int i : RowsOf)
        if (Ids && M.AreaOf(i, 0))
            return {};
    std::vector<int> OldIds;
    for (int i : RowsOf)
        OldIds.push_back(Ids ? StrToIntDef(M.Rows[std::size_t(i)].Cells[0].Text, -1) : -1);
    std::set<std::pair<int, int>> Cells;
    for (int i : RowsOf)
        for (int c : ColsOf)
            Cells.insert({ i, c });
    ClearCells(Cells);
    if (HeaderToo)
        for (int c : ColsOf) {
            M.Header[std::size_t(c)].clear();
            // A check-all box goes with the header's looks.
            M.HeaderBoxes.erase(M.ColId[std::size_t(c)]);
            // The footer's cell is cleared with the calculation it held.
            if (M.Footer == 0) {
                M.FooterRow.Cells[std::size_t(c)] = TModelCell();
                M.FooterSums.erase(M.ColId[std::size_t(c)]);
            }
        }
    switch (How) {
    case 0: G->ClearRect(c1, DRow, c2, DRow + n - 1); break;
    case 1: G->ClearRows(DRow, n); break;
    case 2: G->ClearNormalRows(DRow, n); break;
    case 3: G->ClearCols(c1, c2 - c1 + 1); break;
    case 4: G->ClearNormalCols(c1, int(ColsOf.size())); break;
    case 5: G->ClearNormalCells(); break;
    default: G->ClearSelection(); break;
    }
    if (Ids)
        GiveIds(RowsOf, OldIds);
    return What;
}

// The steps, played on the grid the way a user or a program does them
// (keys and clicks through the window's message path, public operations for
// what a program calls), and on the model as the grid's documented
// behaviour says; then the two are compared.

#include "tests/support/gridops/GridOps.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "grid/core/DedOzovedUrad.h"
#include "platform/gdi/Gdi.h"
#include "platform/rtl/Clock.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/StdCtrls.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "tests/support/gridops/GridModel.h"

namespace gridops {

namespace {

constexpr int kFixedRows = 1;
constexpr int kMaxRows = 14;
constexpr int kMaxCols = 7;
// Rows a grid may hold with its headers and sub-headers; all of them fit
// in view, so clicks and paints reach every row.
constexpr int kMaxShown = 40;
constexpr int kColWidth = 48;
constexpr int kRowHeight = 16;

enum TKind : std::uint8_t {
    kEdit,
    kToggle,      // ToggleCheckBox, as a program calls it
    kToggleKey,   // Space on the focus cell
    kToggleClick, // a click on the cell
    kHideRow,
    kUnHideRow,
    kHideCol,
    kUnHideCol,
    kInsertRow,
    kRemoveRows,
    kMoveRow,
    kSwapRows,
    kInsertCol,
    kRemoveCol,
    kMoveCol,
    kSwapCols,
    kSort,
    kUnSort,
    kFilterOn,
    kFilterOff,
    kNarrow,
    kGroup,
    kUnGroup,
    kSubGroup,
    kSubUnGroup,
    kContract,
    kExpand,
    kNodeClick,
    kCopyPaste,
    kSaveCSV,
    kSelectRow,
    kSetEnabled,
    kSetModified,
    kClearModified,
    kUnHideAll,
    kLoadCSV,
    kKeySelect, // Down or Shift+Down onto the next row in view
    kDeleteKey, // Delete of the focus row
    kKindCount
};

// How often each kind is drawn by RandomSteps: even seeds lean on rows and
// columns, odd seeds on the data views (filters, groups, nodes).
constexpr int kWeight[kKindCount] = {
    8, 3, 3, 3, // edits and toggles
    4, 3, 2, 2, // hiding
    3, 3, 3, 2, // row structure
    1, 1, 1, 1, // column structure
    3, 2,       // sorting
    3, 3, 4,    // filtering
    2, 2, 2, 2, // grouping
    3, 3, 2,    // nodes
    3, 2,       // clipboard, CSV
    3, 1, 1, 1, // flags
    2,          // every hidden row back
    1,          // the grid saved and loaded back
    3, 2,       // keys: select rows, delete a row
};
constexpr int kViewsWeight[kKindCount] = {
    6, 2, 2, 2, // edits and toggles
    0, 1, 1, 1, // hiding
    1, 1, 1, 1, // row structure
    0, 0, 1, 1, // column structure
    2, 2,       // sorting
    2, 3, 2,    // filtering
    6, 1, 4, 3, // grouping
    5, 5, 4,    // nodes
    2, 2,       // clipboard, CSV
    2, 1, 1, 1, // flags
    3,          // every hidden row back
    1,          // the grid saved and loaded back
    2, 1,       // keys: select rows, delete a row
};

// The undo that may follow a step at once (kKindCount: none).
TKind UndoOf(TKind K)
{
    switch (K) {
    case kFilterOn: return kFilterOff;
    case kGroup: return kUnGroup;
    case kSubGroup: return kSubUnGroup;
    case kContract: return kExpand;
    case kSort: return kUnSort;
    default: return kKindCount;
    }
}

const char16_t* const kWords[] = { u"a", u"b", u"c", u"ab", u"ba", u"ca", u"bb" };
constexpr int kWordCount = 7;

std::string U8(const String& s) { return StringToUtf8(s); }

std::string Quote(const String& s) { return "\"" + U8(s) + "\""; }

// ---- a snapshot of what the grid says, to compare an undone step ----

std::string GridState(TDedOzovedUrad& G)
{
    std::ostringstream Out;
    Out << "cols " << G.GetColCount() << "+" << G.NumHiddenColumns() << " rows " << G.GetRowCount() << "+"
        << G.NumHiddenRows() << "\n";
    for (int d = 0; d < G.GetColCount(); ++d)
        Out << G.DisplayToRealCol(TDisplayCol(d)).Value << " ";
    Out << "\n";
    for (int d = 0; d < G.GetRowCount(); ++d)
        Out << G.DisplayToRealRow(TDisplayRow(d)).Value << (G.GetRowHeights(d) == 0 ? "s " : " ");
    Out << "\n";
    for (int r = 0; r < G.TotalRowCount(); ++r) {
        for (int c = 0; c < G.GetAllColCount(); ++c) {
            Out << Quote(G.GetCellsEx(c, r));
            if (const TCellGraphic* O = G.ObjectByRealRow(c, r)) {
                Out << "[" << int(O->GetCellType());
                if (O->GetCellType() == ctCheckBox)
                    Out << (O->GetCellBoolean() ? "+" : "-");
                if (O->GetCellType() == ctNode)
                    Out << O->GetCellNode().Span << (O->GetCellNode().Contracted ? "c" : "o");
                Out << "]";
            }
            Out << " ";
        }
        // Without disjunct rows the selection is the focus range, which
        // no undo gives back.
        const bool Selected = G.GetMouseActions()->GetDisjunctRowSelect() && G.GetRowSelect(r);
        Out << (G.GetRowModified(r) ? "M" : "") << (G.GetRowEnabled(r) ? "" : "D") << (Selected ? "S" : "") << "\n";
    }
    // The disjunct columns and cells, where they show.
    if (G.GetMouseActions()->GetDisjunctCellSelect()) {
        for (int d = 0; d < G.GetColCount(); ++d) {
            Out << (G.GetColSelect(d) ? "C" : "-");
            for (int r = G.GetFixedRows(); r < G.GetRowCount(); ++r)
                Out << (G.IsSelected(d, r) ? "+" : ".");
            Out << "\n";
        }
    }
    return Out.str();
}

class TPlay {
public:
    TPlay(TForm* Form, const std::string& Folder, const TSetup& Setup);
    ~TPlay();
    // What the step did, as read against the state it met; empty when it
    // does not apply there.
    std::string Apply(const TStep& Step);
    // What differs between the grid and the model; empty when nothing.
    std::string Compare();
    // The grid painted: every shown cell asks for the text of its own
    // stored column and row.
    std::string ComparePainted();
    // A step that undoes the one before it must give the grid back as it
    // was: what differs from the state before that step.
    std::string CompareUndone();
    std::string Errors;

private:
    TDedOzovedUrad* G { nullptr };
    // Another control of the form: a user's edit ends as the focus goes
    // there (a click on a tool bar, another field).
    TEdit* Other { nullptr };
    TForm* Form;
    TExceptionEvent SavedOnException;
    std::string Folder;
    TModel M;
    int NextId { 1 };
    // The state before a step that the next step may undo.
    TKind Undoable { kKindCount };
    int UndoArg { -1 };
    // What the step worked on, for the undo that must name the same (the
    // node an expansion opens).
    int StepArg { -1 };
    std::string Before;
    bool Undone { false };
    // Set by a step that cannot be undone by the one its kind names.
    bool NotUndoable { false };

    int Shown() { return int(M.ShownRows().size()); }
    int Stored(int ModelIndex) const { return kFixedRows + ModelIndex; }
    String NewId() { return IntToStr(100 + NextId++); }
    TModelRow NewRow();
    void Pump() { Headless::PumpUntilIdle(); }
    TPoint CellCentre(int DCol, int DRow);
    void Click(TPoint Client);
    // The keys go to the grid.
    void GridFocus()
    {
        if (!G->Focused()) {
            G->SetFocus();
            Pump();
        }
    }
    bool Grouped() const { return M.GroupCol >= 0; }
    bool SubGrouped() const;

    std::string Edit(const TStep& S);
    std::string Toggle(const TStep& S, TKind How);
    std::string HideRow(const TStep& S, bool Hide);
    std::string HideCol(const TStep& S, bool Hide);
    std::string UnHideAll();
    std::string InsertRow(const TStep& S);
    std::string RemoveRows(const TStep& S);
    std::string MoveRow(const TStep& S, bool Swap);
    std::string InsertCol(const TStep& S);
    std::string RemoveCol(const TStep& S);
    std::string MoveCol(const TStep& S, bool Swap);
    std::string Sort(const TStep& S);
    std::string UnSort();
    std::string FilterOn(const TStep& S);
    std::string FilterOff();
    std::string Narrow(const TStep& S);
    std::string Group(const TStep& S);
    std::string UnGroup();
    std::string SubGroup(const TStep& S);
    std::string SubUnGroup();
    std::string Node(const TStep& S, TKind How);
    std::string CopyPaste(const TStep& S);
    std::string SaveCSV(const TStep& S);
    std::string LoadCSV();
    std::string Flag(const TStep& S, TKind How);
    std::string SelectCell(const TStep& S);
    std::string KeySelect(const TStep& S);
    std::string DeleteKey(const TStep& S);
};

TPlay::TPlay(TForm* AForm, const std::string& AFolder, const TSetup& Setup)
    : Form(AForm), Folder(AFolder)
{
    Form->SetBounds(Form->GetLeft(), Form->GetTop(), kColWidth * (kMaxCols + 1) + 60, kRowHeight * (kMaxShown + 2) + 90);
    G = new TDedOzovedUrad(Form);
    G->SetParent(Form);
    G->SetBounds(4, 4, kColWidth * (kMaxCols + 1) + 30, kRowHeight * (kMaxShown + 2) + 20);
    G->SetDefaultColWidth(kColWidth);
    G->SetDefaultRowHeight(kRowHeight);
    G->SetColCount(5);
    G->SetRowCount(kFixedRows + Setup.Rows);
    G->SetFixedRows(kFixedRows);
    G->SetFixedCols(1);
    G->SetOptions(G->GetOptions() + TGridOptions { goEditing });
    G->SetFilterType(Setup.Suppress ? ftSuppress : ftHide);
    G->GetShowModified()->SetEnabled(true);
    G->GetMouseActions()->SetDisjunctRowSelect(!Setup.Range && !Setup.Cells);
    G->GetMouseActions()->SetDisjunctCellSelect(Setup.Cells);
    G->GetMouseActions()->SetDisjunctColSelect(Setup.Cells);
    G->GetMouseActions()->SetRowSelectPersistent(true);
    G->GetMouseActions()->SetHotmailRowSelect(Setup.Hotmail);
    G->GetNavigation()->SetMoveRowOnSort(true);
    G->GetNavigation()->SetAllowDeleteRow(true);
    G->GetNavigation()->SetAllowClipboardRowGrow(false);
    G->GetNavigation()->SetAllowClipboardColGrow(false);
    TSortSettings& SS = *G->GetSortSettings();
    SS.SetAutoFormat(false);
    SS.SetDefaultFormat(ssAlphabetic);
    SS.SetFull(false);
    SS.SetAutoSortForGrouping(false);

    M.Suppress = Setup.Suppress;
    M.Hotmail = Setup.Hotmail;
    M.Disjunct = !Setup.Range && !Setup.Cells;
    M.CellMode = Setup.Cells;
    M.ColHidden.assign(5, false);
    M.Header = { u"id", u"h1", u"h2", u"h3", u"h4" };
    for (int c = 0; c < 5; ++c)
        G->SetCellEx(c, 0, M.Header[std::size_t(c)]);
    std::mt19937 Rnd(std::uint32_t(Setup.Rows * 7919 + (Setup.Suppress ? 1 : 0)));
    for (int r = 0; r < Setup.Rows; ++r) {
        TModelRow Row = NewRow();
        Row.Cells[1].Text = kWords[Rnd() % 3];
        Row.Cells[2].Text = kWords[Rnd() % kWordCount];
        Row.Cells[3].Box = 'p';
        Row.Cells[3].On = Rnd() % 2;
        Row.Cells[4].Box = 'd';
        Row.Cells[4].Text = Rnd() % 2 ? u"Y" : u"N";
        const int R = Stored(r);
        for (int c = 0; c < 5; ++c)
            if (c != 3)
                G->SetCellEx(c, R, Row.Cells[std::size_t(c)].Text);
        G->AddCheckBox(3, R, Row.Cells[3].On, false);
        G->AddCheckBox(4, R, Row.Cells[4].Text == u"Y", true);
        M.Rows.push_back(std::move(Row));
    }
    Other = new TEdit(Form);
    Other->SetParent(Form);
    Other->SetBounds(4, G->GetTop() + G->GetHeight() + 4, 100, 22);
    SavedOnException = Application->OnException;
    Application->OnException = [this](TObject*, const Exception& E) {
        Errors += "the program would show: " + U8(E.GetMessage()) + "\n";
    };
    Form->Show();
    Pump();
    G->SetFocus();
    Pump();
}

TPlay::~TPlay()
{
    Application->OnException = SavedOnException;
    delete Other;
    delete G;
    Pump();
}

TModelRow TPlay::NewRow()
{
    TModelRow Row;
    Row.Cells.resize(std::size_t(M.Cols()));
    Row.Cells[0].Text = NewId();
    return Row;
}

bool TPlay::SubGrouped() const
{
    return std::any_of(M.Rows.begin(), M.Rows.end(), [](const TModelRow& R) { return R.NodeCol >= 0; });
}

TPoint TPlay::CellCentre(int DColumn, int DRow)
{
    const TRect R = G->CellRect(DColumn, DRow);
    return TPoint((R.Left + R.Right) / 2, (R.Top + R.Bottom) / 2);
}

void TPlay::Click(TPoint Client)
{
    // Far apart in time from the click before, so that none pairs into a
    // double click.
    if (auto* Clock = dynamic_cast<TManualClock*>(&GetClock()))
        Headless::PassTime(*Clock, 2000);
    const TPoint P = G->ClientToScreen(Client);
    Headless::MouseDown(P);
    Pump();
    Headless::MouseUp(P);
    Pump();
}

std::string TPlay::Apply(const TStep& S)
{
    const TKind K = TKind(S.Kind % kKindCount);
    // A pending undo pairs only with the step right after it.
    const TKind Expected = Undoable;
    const int ExpectedArg = UndoArg;
    Undoable = kKindCount;
    StepArg = -1;
    Undone = false;
    const std::string Snapshot = std::move(Before);
    Before.clear();
    if (UndoOf(K) != kKindCount) {
        Before = GridState(*G);
        Undoable = K;
    }
    std::string Done;
    NotUndoable = false;
    switch (K) {
    case kEdit: Done = Edit(S); break;
    case kToggle:
    case kToggleKey:
    case kToggleClick: Done = Toggle(S, K); break;
    case kHideRow: Done = HideRow(S, true); break;
    case kUnHideRow: Done = HideRow(S, false); break;
    case kHideCol: Done = HideCol(S, true); break;
    case kUnHideCol: Done = HideCol(S, false); break;
    case kInsertRow: Done = InsertRow(S); break;
    case kRemoveRows: Done = RemoveRows(S); break;
    case kMoveRow: Done = MoveRow(S, false); break;
    case kSwapRows: Done = MoveRow(S, true); break;
    case kInsertCol: Done = InsertCol(S); break;
    case kRemoveCol: Done = RemoveCol(S); break;
    case kMoveCol: Done = MoveCol(S, false); break;
    case kSwapCols: Done = MoveCol(S, true); break;
    case kSort: Done = Sort(S); break;
    case kUnSort: Done = UnSort(); break;
    case kFilterOn: Done = FilterOn(S); break;
    case kFilterOff: Done = FilterOff(); break;
    case kNarrow: Done = Narrow(S); break;
    case kGroup: Done = Group(S); break;
    case kUnGroup: Done = UnGroup(); break;
    case kSubGroup: Done = SubGroup(S); break;
    case kSubUnGroup: Done = SubUnGroup(); break;
    case kContract:
    case kExpand:
    case kNodeClick: Done = Node(S, K); break;
    case kCopyPaste: Done = CopyPaste(S); break;
    case kSaveCSV: Done = SaveCSV(S); break;
    case kSelectRow:
    case kSetEnabled:
    case kSetModified:
    case kClearModified: Done = Flag(S, K); break;
    case kUnHideAll: Done = UnHideAll(); break;
    case kLoadCSV: Done = LoadCSV(); break;
    case kKeySelect: Done = KeySelect(S); break;
    case kDeleteKey: Done = DeleteKey(S); break;
    case kKindCount: break;
    }
    UndoArg = StepArg;
    if (Done.empty() || NotUndoable) {
        Undoable = kKindCount;
        Before.clear();
    }
    if (!Done.empty() && Expected != kKindCount && UndoOf(Expected) == K && StepArg == ExpectedArg
        && !Snapshot.empty()) {
        Before = Snapshot;
        Undone = true;
    }
    return Done;
}

// ---- edits and check boxes ----

std::string TPlay::Edit(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.empty() || Cols.size() < 2)
        return {};
    const int d = S.A % int(Rows.size());
    const int k = 1 + S.B % int(Cols.size() - 1);
    TModelRow& Row = M.Rows[std::size_t(Rows[std::size_t(d)])];
    TModelCell& Cell = Row.Cells[std::size_t(Cols[std::size_t(k)])];
    // A disabled row does not take the focus (Navigation.SkipDisabledRows).
    if (Cell.Box || M.Suppressed(Row) || Row.Disabled)
        return {};
    const String Text = kWords[S.C % kWordCount];
    GridFocus();
    G->FocusCell(k, kFixedRows + d);
    // One key at a time, as a user types: each is handled before the next.
    for (char16_t Ch : Text) {
        Headless::Type(String(1, Ch));
        Pump();
    }
    Headless::Key(VK_RETURN);
    Pump();
    Other->SetFocus();
    Pump();
    if (Cell.Text != Text)
        Row.Modified = true;
    Cell.Text = Text;
    return "type " + U8(Text) + " into shown cell " + std::to_string(k) + "," + std::to_string(kFixedRows + d);
}

std::string TPlay::Toggle(const TStep& S, TKind How)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.empty())
        return {};
    const int d = S.A % int(Rows.size());
    TModelRow& Row = M.Rows[std::size_t(Rows[std::size_t(d)])];
    // The boxes of the row in view.
    std::vector<int> Boxes;
    for (std::size_t k = 1; k < Cols.size(); ++k)
        if (Row.Cells[std::size_t(Cols[k])].Box)
            Boxes.push_back(int(k));
    if (Boxes.empty() || M.Suppressed(Row) || (How != kToggle && Row.Disabled))
        return {};
    // Under HotmailRowSelect column 0 is the row's check box: a click
    // there flips the row's selection.
    if (How == kToggleClick && M.Hotmail && S.C % 3 == 0) {
        G->FocusCell(1, kFixedRows + d);
        Click(CellCentre(0, kFixedRows + d));
        Row.Selected = !Row.Selected;
        Row.Modified = true;
        return "click on the row check box of shown row " + std::to_string(kFixedRows + d);
    }
    const int k = Boxes[std::size_t(S.B) % Boxes.size()];
    const int c = Cols[std::size_t(k)];
    TModelCell& Cell = Row.Cells[std::size_t(c)];
    const int DRow = kFixedRows + d;
    std::string Done;
    switch (How) {
    case kToggle:
        G->ToggleCheckBox(c, DRow);
        Done = "ToggleCheckBox(" + std::to_string(c) + ", " + std::to_string(DRow) + ")";
        break;
    case kToggleKey:
        GridFocus();
        G->FocusCell(k, DRow);
        Headless::Key(VK_SPACE);
        Pump();
        Done = "Space on shown cell " + std::to_string(k) + "," + std::to_string(DRow);
        break;
    default:
        G->FocusCell(k, DRow);
        Click(CellCentre(k, DRow));
        Done = "click on shown cell " + std::to_string(k) + "," + std::to_string(DRow);
        break;
    }
    if (Cell.Box == 'd')
        Cell.Text = Cell.Text == u"Y" ? u"N" : u"Y";
    else
        Cell.On = !Cell.On;
    if (How != kToggle)
        Row.Modified = true;
    // Under disjunct row selection Space also flips the row's selection,
    // and a plain click selects the row released on and only that one.
    if (How == kToggleKey && M.Disjunct) {
        Row.Selected = !Row.Selected;
    } else if (How == kToggleClick && M.Disjunct) {
        for (TModelRow& R : M.Rows)
            R.Selected = false;
        Row.Selected = true;
    }
    // With disjunct cells and columns Space flips the focus cell's column
    // (it selects cells only outside editing mode, and the grid edits); a
    // click selects the cell and its column alone.
    if (How == kToggleKey && M.CellMode && !M.SelCols.erase(c))
        M.SelCols.insert(c);
    if (How == kToggleClick && M.CellMode) {
        M.SelCells = { { c, DRow } };
        M.SelCols = { c };
    }
    return Done;
}

// ---- hiding ----

std::string TPlay::HideRow(const TStep& S, bool Hide)
{
    if (Grouped())
        return {};
    std::vector<int> Candidates;
    for (int i = 0; i < int(M.Rows.size()); ++i) {
        const TModelRow& Row = M.Rows[std::size_t(i)];
        if (Hide ? M.Shown(Row) : Row.Hidden)
            Candidates.push_back(i);
    }
    if (Candidates.empty() || (Hide && Shown() < 2))
        return {};
    const int i = Candidates[std::size_t(S.A) % Candidates.size()];
    M.Rows[std::size_t(i)].Hidden = Hide;
    // A row the program hides leaves the filter's suppression: shown again
    // it is in view.
    if (Hide)
        M.Rows[std::size_t(i)].Filtered = false;
    M.SortBaseValid = false;
    if (Hide)
        G->HideRow(Stored(i));
    else
        G->UnHideRow(Stored(i));
    return std::string(Hide ? "HideRow(" : "UnHideRow(") + std::to_string(Stored(i)) + ")";
}

// Every row the program hid comes back (no filter pass or closed node holds
// rows then: UnHideRowsAll would take theirs too).
std::string TPlay::UnHideAll()
{
    if (Grouped() || M.Passes > 0 || std::none_of(M.Rows.begin(), M.Rows.end(), [](const TModelRow& R) { return R.Hidden; }))
        return {};
    for (TModelRow& Row : M.Rows)
        Row.Hidden = false;
    M.SortBaseValid = false;
    G->UnHideRowsAll();
    return "UnHideRowsAll()";
}

std::string TPlay::HideCol(const TStep& S, bool Hide)
{
    std::vector<int> Candidates;
    for (int c = 1; c < M.Cols(); ++c)
        if (M.ColHidden[std::size_t(c)] != Hide)
            Candidates.push_back(c);
    if (Candidates.empty() || (Hide && M.ShownCols().size() < 3))
        return {};
    const int c = Candidates[std::size_t(S.A) % Candidates.size()];
    M.ColHidden[std::size_t(c)] = Hide;
    if (Hide)
        G->HideColumn(c);
    else
        G->UnHideColumn(c);
    return std::string(Hide ? "HideColumn(" : "UnHideColumn(") + std::to_string(c) + ")";
}

// ---- rows ----

std::string TPlay::InsertRow(const TStep& S)
{
    if (Grouped() || int(M.Rows.size()) >= kMaxRows)
        return {};
    const std::vector<int> Rows = M.ShownRows();
    const int d = S.A % (int(Rows.size()) + 1);
    const int At = d < int(Rows.size()) ? Rows[std::size_t(d)] : int(M.Rows.size());
    TModelRow Row = NewRow();
    const String Id = Row.Cells[0].Text;
    M.Rows.insert(M.Rows.begin() + At, std::move(Row));
    M.SortBaseValid = false;
    G->InsertRows(kFixedRows + d, 1);
    G->SetCellEx(0, kFixedRows + d, Id);
    return "InsertRows(" + std::to_string(kFixedRows + d) + ", 1) and id " + U8(Id);
}

std::string TPlay::RemoveRows(const TStep& S)
{
    if (Grouped())
        return {};
    const std::vector<int> Rows = M.ShownRows();
    if (Rows.size() < 2)
        return {};
    const int d = S.A % int(Rows.size() - 1);
    const int n = 1 + S.B % std::min(3, int(Rows.size()) - 1 - d);
    for (int k = n - 1; k >= 0; --k)
        M.Rows.erase(M.Rows.begin() + Rows[std::size_t(d + k)]);
    M.SortBaseValid = false;
    if (M.FilterMode == TModel::fmActive) {
        // The rows go from the unfiltered grid; the filter then runs again.
        M.UndoAllPasses();
        M.FilterPass(M.Active);
    }
    G->RemoveRows(kFixedRows + d, n);
    return "RemoveRows(" + std::to_string(kFixedRows + d) + ", " + std::to_string(n) + ")";
}

std::string TPlay::MoveRow(const TStep& S, bool Swap)
{
    if (Grouped())
        return {};
    std::vector<int> Rows = M.ShownRows();
    if (Rows.size() < 2)
        return {};
    const int From = S.A % int(Rows.size());
    int To = S.B % int(Rows.size() - 1);
    if (To >= From)
        ++To;
    if (Swap) {
        std::swap(Rows[std::size_t(From)], Rows[std::size_t(To)]);
    } else {
        const int Moved = Rows[std::size_t(From)];
        Rows.erase(Rows.begin() + From);
        Rows.insert(Rows.begin() + To, Moved);
    }
    M.Reorder(Rows);
    M.SortBaseValid = false;
    if (Swap)
        G->SwapRows(kFixedRows + From, kFixedRows + To);
    else
        G->MoveRow(kFixedRows + From, kFixedRows + To);
    return std::string(Swap ? "SwapRows(" : "MoveRow(") + std::to_string(kFixedRows + From) + ", "
        + std::to_string(kFixedRows + To) + ")";
}

// ---- columns ----

std::string TPlay::InsertCol(const TStep& S)
{
    if (Grouped() || M.FilterMode == TModel::fmActive || M.Cols() >= kMaxCols)
        return {};
    const int c = 1 + S.A % M.Cols();
    M.ColHidden.insert(M.ColHidden.begin() + c, false);
    M.Header.insert(M.Header.begin() + c, String());
    for (TModelRow& Row : M.Rows)
        Row.Cells.insert(Row.Cells.begin() + c, TModelCell());
    G->InsertCols(c, 1);
    return "InsertCols(" + std::to_string(c) + ", 1)";
}

std::string TPlay::RemoveCol(const TStep& S)
{
    if (Grouped() || M.FilterMode == TModel::fmActive || M.Cols() <= 3)
        return {};
    const int c = 1 + S.A % (M.Cols() - 1);
    if (!M.ColHidden[std::size_t(c)] && M.ShownCols().size() < 3)
        return {};
    M.ColHidden.erase(M.ColHidden.begin() + c);
    M.Header.erase(M.Header.begin() + c);
    for (TModelRow& Row : M.Rows)
        Row.Cells.erase(Row.Cells.begin() + c);
    G->RemoveCols(c, 1);
    return "RemoveCols(" + std::to_string(c) + ", 1)";
}

std::string TPlay::MoveCol(const TStep& S, bool Swap)
{
    if (Grouped())
        return {};
    if (Swap) {
        if (M.Cols() < 3)
            return {};
        const int a = 1 + S.A % (M.Cols() - 1);
        int b = 1 + S.B % (M.Cols() - 2);
        if (b >= a)
            ++b;
        // The cells change places; which stored columns are hidden does not.
        std::swap(M.Header[std::size_t(a)], M.Header[std::size_t(b)]);
        for (TModelRow& Row : M.Rows)
            std::swap(Row.Cells[std::size_t(a)], Row.Cells[std::size_t(b)]);
        G->SwapColumns(a, b);
        return "SwapColumns(" + std::to_string(a) + ", " + std::to_string(b) + ")";
    }
    const std::vector<int> Cols = M.ShownCols();
    if (Cols.size() < 3)
        return {};
    const int From = 1 + S.A % int(Cols.size() - 1);
    int To = 1 + S.B % int(Cols.size() - 2);
    if (To >= From)
        ++To;
    // The stored column moves, hidden columns between taking one step.
    const int RFrom = Cols[std::size_t(From)], RTo = Cols[std::size_t(To)];
    auto Rotate = [&](auto& List) {
        // A value, not a proxy of a std::vector<bool> entry.
        const typename std::decay_t<decltype(List)>::value_type Moved = List[std::size_t(RFrom)];
        List.erase(List.begin() + RFrom);
        List.insert(List.begin() + RTo, Moved);
    };
    Rotate(M.ColHidden);
    Rotate(M.Header);
    for (TModelRow& Row : M.Rows)
        Rotate(Row.Cells);
    if (M.Active.Column == RFrom)
        M.Active.Column = RTo;
    else if (RTo < RFrom && M.Active.Column >= RTo && M.Active.Column < RFrom)
        ++M.Active.Column;
    else if (RTo > RFrom && M.Active.Column > RFrom && M.Active.Column <= RTo)
        --M.Active.Column;
    G->MoveColumn(From, To);
    return "MoveColumn(" + std::to_string(From) + ", " + std::to_string(To) + ")";
}

// ---- sorting ----

std::string TPlay::Sort(const TStep& S)
{
    if (Grouped() || M.Cols() < 2)
        return {};
    const int c = 1 + S.A % (M.Cols() - 1);
    const bool Down = S.B % 2;
    // QUnSort goes back to the order before the first of several sorts.
    NotUndoable = M.SortBaseValid;
    if (!M.SortBaseValid) {
        // The order to come back to is the one before this sort.
        G->InitSortXRef();
        M.SortBase.clear();
        for (int i : M.ShownRows())
            M.SortBase.push_back(i);
        for (int& i : M.SortBase)
            i = StrToInt(M.Rows[std::size_t(i)].Cells[0].Text);
        M.SortBaseValid = true;
    }
    G->Sort(c, Down ? sdDescending : sdAscending);
    // Rows with equal keys may come in any order: the grid's order is
    // taken when it is sorted and holds the same rows.
    const std::vector<int> Rows = M.ShownRows();
    std::map<String, int> ById;
    for (int i : Rows)
        ById[M.Rows[std::size_t(i)].Cells[0].Text] = i;
    std::vector<int> Order;
    for (int d = 0; d < int(Rows.size()); ++d) {
        const auto It = ById.find(G->GetCellEx(0, kFixedRows + d));
        if (It == ById.end())
            return "Sort(" + std::to_string(c) + (Down ? ", down)" : ", up)") + " [rows changed]";
        Order.push_back(It->second);
        ById.erase(It);
    }
    for (std::size_t k = 1; k < Order.size(); ++k) {
        const String& a = M.Rows[std::size_t(Order[k - 1])].Cells[std::size_t(c)].Text;
        const String& b = M.Rows[std::size_t(Order[k])].Cells[std::size_t(c)].Text;
        if (Down ? a < b : b < a)
            return "Sort(" + std::to_string(c) + (Down ? ", down)" : ", up)") + " [not sorted]";
    }
    M.Reorder(Order);
    return "Sort(" + std::to_string(c) + (Down ? ", down)" : ", up)");
}

std::string TPlay::UnSort()
{
    if (Grouped() || !M.SortBaseValid)
        return {};
    std::map<int, int> ById;
    for (int i : M.ShownRows())
        ById[StrToInt(M.Rows[std::size_t(i)].Cells[0].Text)] = i;
    std::vector<int> Order;
    for (int Id : M.SortBase)
        Order.push_back(ById.at(Id));
    M.Reorder(Order);
    G->QUnSort();
    return "QUnSort()";
}

// ---- filtering ----

std::string TPlay::FilterOn(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows();
    if (M.FilterMode != TModel::fmNone || Rows.empty() || M.Cols() < 2)
        return {};
    TModelCondition C;
    C.Column = 1 + S.A % (M.Cols() - 1);
    // One or two of the texts the column holds, none empty.
    for (int k : { S.B, S.C }) {
        const String& T = M.Rows[std::size_t(Rows[std::size_t(k) % Rows.size()])].Cells[std::size_t(C.Column)].Text;
        if (!T.empty() && std::find(C.Values.begin(), C.Values.end(), T) == C.Values.end())
            C.Values.push_back(T);
        if (k == S.B && S.C % 2)
            break;
    }
    if (C.Values.empty())
        return {};
    String Condition;
    for (const String& V : C.Values)
        Condition += (Condition.empty() ? u"" : u"|") + V;
    G->GetFilter()->Clear();
    TFilterData* F = G->GetFilter()->Add();
    F->SetColumn(C.Column);
    F->SetCondition(Condition);
    F->SetMethod(fmLiteral);
    F->SetData(fcNormal);
    M.Active = C;
    M.FilterMode = TModel::fmActive;
    M.FilterPass(C);
    M.SortBaseValid = false;
    G->SetFilterActive(true);
    return "filter column " + std::to_string(C.Column) + " on " + U8(Condition);
}

std::string TPlay::FilterOff()
{
    if (M.FilterMode != TModel::fmActive)
        return {};
    M.UndoAllPasses();
    M.FilterMode = TModel::fmNone;
    M.SortBaseValid = false;
    G->SetFilterActive(false);
    return "filter off";
}

std::string TPlay::Narrow(const TStep& S)
{
    if (M.FilterMode == TModel::fmActive)
        return {};
    const String Last = M.LastNarrow;
    String Text;
    switch (S.A % 4) {
    case 0: Text = Last.size() < 3 ? Last + kWords[S.B % 3] : Last; break;
    case 1: Text = Last.empty() ? String() : Last.substr(0, Last.size() - 1); break;
    case 2: Text = String(); break;
    default: Text = kWords[S.B % kWordCount]; break;
    }
    if (Text == Last)
        return {};
    const std::vector<int> Cols = M.ShownCols();
    const int Column = S.C % 2 || Cols.size() < 2 ? -1 : Cols[1 + S.C / 2 % (Cols.size() - 1)];
    TModelCondition C;
    C.Narrow = true;
    C.Column = Column;
    C.Text = Text;
    if (Text.empty()) {
        M.UndoAllPasses();
    } else if (Text.size() == Last.size() + 1 && Text.starts_with(Last)) {
        M.FilterPass(C);
    } else if (Text.size() + 1 == Last.size() && Last.starts_with(Text) && M.Passes > 1) {
        M.UndoLastPass();
    } else {
        M.UndoAllPasses();
        M.FilterPass(C);
    }
    M.LastNarrow = Text;
    M.FilterMode = Text.empty() ? TModel::fmNone : TModel::fmNarrow;
    M.SortBaseValid = false;
    G->NarrowDown(Text, Column);
    return "NarrowDown(" + Quote(Text) + ", " + std::to_string(Column) + ")";
}

// ---- grouping and nodes ----

std::string TPlay::Group(const TStep& S)
{
    const std::vector<int> Cols = M.ShownCols();
    // Column 0 shows the row check boxes or the groups' nodes, not both.
    if (Grouped() || M.Hotmail || M.AnyHiddenRow() || M.FilterMode != TModel::fmNone || Cols.size() < 3
        || M.Rows.size() < 2)
        return {};
    const int g = Cols[1 + S.A % (Cols.size() - 1)];
    // The grouped column comes back with its values, not with its cells'
    // check boxes or other objects: grouping goes by values.
    if (std::any_of(M.Rows.begin(), M.Rows.end(), [g](const TModelRow& R) { return R.Cells[std::size_t(g)].Box != 0; }))
        return {};
    const int V = g == 1 ? 2 : 1;
    std::vector<TModelRow> Rows;
    String Previous;
    bool First = true;
    int HeaderAt = -1;
    for (TModelRow& Row : M.Rows) {
        const String& Value = Row.Cells[std::size_t(g)].Text;
        if (First || Value != Previous) {
            TModelRow H = TModelRow();
            H.Cells.resize(std::size_t(M.Cols()));
            H.Cells[std::size_t(V)].Text = Value;
            H.Header = true;
            H.Span = 1;
            HeaderAt = int(Rows.size());
            Rows.push_back(std::move(H));
            Previous = Value;
            First = false;
        }
        Row.GroupValue = Value;
        ++Rows[std::size_t(HeaderAt)].Span;
        Rows.push_back(std::move(Row));
    }
    M.Rows = std::move(Rows);
    M.GroupCol = g;
    M.GroupHeaderText = M.Header[std::size_t(g)];
    M.Header.erase(M.Header.begin() + g);
    M.ColHidden.erase(M.ColHidden.begin() + g);
    for (TModelRow& Row : M.Rows)
        Row.Cells.erase(Row.Cells.begin() + g);
    M.SortBaseValid = false;
    // Grouping ends with the focus on the first row; from there the focus
    // row's selection does not change.
    G->FocusCell(1, kFixedRows);
    G->Group(g);
    return "Group(" + std::to_string(g) + ")";
}

std::string TPlay::UnGroup()
{
    if (!Grouped() || SubGrouped())
        return {};
    for (TModelRow& Row : M.Rows)
        Row.Closed = false;
    M.UpdateClosed();
    const int g = M.GroupCol;
    M.Header.insert(M.Header.begin() + g, M.GroupHeaderText);
    M.ColHidden.insert(M.ColHidden.begin() + g, false);
    std::vector<TModelRow> Rows;
    String Value;
    for (TModelRow& Row : M.Rows) {
        if (Row.Span > 0) {
            Value = Row.Cells[1].Text;
            continue;
        }
        Row.Cells.insert(Row.Cells.begin() + g, TModelCell { Value });
        Row.GroupValue.clear();
        Rows.push_back(std::move(Row));
    }
    M.Rows = std::move(Rows);
    M.GroupCol = -1;
    M.SortBaseValid = false;
    G->UnGroup();
    return "UnGroup()";
}

std::string TPlay::SubGroup(const TStep& S)
{
    if (!Grouped() || SubGrouped() || M.AnyHiddenRow() != std::any_of(M.Rows.begin(), M.Rows.end(),
            [&](const TModelRow& R) { return !M.Shown(R) && R.InClosed; }))
        return {};
    // Every data row may take a sub-header: they all fit in view.
    if (M.FilterMode != TModel::fmNone || M.Cols() < 3 || 2 * int(M.Rows.size()) > kMaxShown)
        return {};
    const int s = 1 + S.A % (M.Cols() - 2);
    std::vector<TModelRow> Rows;
    int Group = -1;
    int Sub = -1;
    String Previous;
    for (std::size_t i = 0; i < M.Rows.size(); ++i) {
        TModelRow& Row = M.Rows[i];
        if (Row.Span > 0) {
            Group = int(Rows.size());
            Sub = -1;
            Rows.push_back(std::move(Row));
            continue;
        }
        // The rows of a contracted group stay as they are when they are out
        // of view; suppressed rows are in view and take their sub-groups.
        const TModelRow& Head = Rows[std::size_t(Group)];
        if (Head.Closed && !M.Suppress) {
            Rows.push_back(std::move(Row));
            continue;
        }
        const String Value = Row.Cells[std::size_t(s)].Text;
        if (Sub < 0 || Value != Previous) {
            TModelRow H;
            H.Cells.resize(std::size_t(M.Cols()));
            H.Cells[std::size_t(s) + 1].Text = Value;
            H.Span = 1;
            H.NodeCol = s;
            Sub = int(Rows.size());
            Rows.push_back(std::move(H));
            ++Rows[std::size_t(Group)].Span;
            Previous = Value;
        }
        ++Rows[std::size_t(Sub)].Span;
        Row.Cells[std::size_t(s)].Text.clear();
        Rows.push_back(std::move(Row));
    }
    M.Rows = std::move(Rows);
    M.UpdateClosed();
    G->FocusCell(1, kFixedRows);
    G->SubGroup(s);
    return "SubGroup(" + std::to_string(s) + ")";
}

std::string TPlay::SubUnGroup()
{
    if (!SubGrouped())
        return {};
    // The groups keep their state; the sub-groups go.
    int s = -1;
    for (TModelRow& Row : M.Rows)
        if (Row.NodeCol >= 0)
            s = Row.NodeCol;
    M.UpdateClosed();
    std::vector<TModelRow> Rows;
    int Group = -1;
    String Value;
    int Left = 0;
    for (TModelRow& Row : M.Rows) {
        if (Row.NodeCol == s) {
            Value = Row.Cells[std::size_t(s) + 1].Text;
            Left = Row.Span - 1;
            --Rows[std::size_t(Group)].Span;
            continue;
        }
        if (Row.Span > 0) {
            Group = int(Rows.size());
            Left = 0;
        } else if (Left > 0) {
            Row.Cells[std::size_t(s)].Text = Value;
            --Left;
        }
        Rows.push_back(std::move(Row));
    }
    M.Rows = std::move(Rows);
    M.UpdateClosed();
    G->SubUnGroup(s);
    return "SubUnGroup(" + std::to_string(s) + ")";
}

std::string TPlay::Node(const TStep& S, TKind How)
{
    const std::vector<int> Rows = M.ShownRows();
    std::vector<int> Nodes;
    for (int d = 0; d < int(Rows.size()); ++d) {
        const TModelRow& Row = M.Rows[std::size_t(Rows[std::size_t(d)])];
        if (Row.Span > 0 && !M.Suppressed(Row) && (How == kNodeClick || Row.Closed == (How == kExpand)))
            Nodes.push_back(d);
    }
    if (Nodes.empty())
        return {};
    const int d = Nodes[std::size_t(S.A) % Nodes.size()];
    const int i = Rows[std::size_t(d)];
    TModelRow& Node = M.Rows[std::size_t(i)];
    StepArg = i;
    const bool Close = !Node.Closed;
    // Expanding a node opens the nodes inside it: a contraction over a
    // contracted inner node is not undone by the expansion.
    for (int k = i + 1; k < i + Node.Span && k < int(M.Rows.size()); ++k)
        if (Close && M.Rows[std::size_t(k)].Closed)
            NotUndoable = true;
    Node.Closed = Close;
    for (int k = i + 1; k < i + Node.Span && k < int(M.Rows.size()); ++k)
        if (!Close || !M.Suppress)
            M.Rows[std::size_t(k)].Closed = false;
    M.UpdateClosed();
    M.SortBaseValid = false;
    const int DRow = kFixedRows + d;
    if (How == kNodeClick) {
        G->FocusCell(1, DRow);
        // The glyph of a sub-group's header stands one indent further in.
        const int Indent = Node.NodeCol >= 0 ? G->GetCellNode()->GetNodeIndent() : 0;
        Click(TPoint(G->CellRect(0, DRow).Left + 8 + Indent, CellCentre(0, DRow).Y));
        // The release marks the columns of the selection (the focus cell's).
        if (M.CellMode)
            M.SelCols.insert(M.ShownCols()[1]);
        return std::string("glyph click on shown row ") + std::to_string(DRow);
    }
    if (Close)
        G->ContractNode(Stored(i));
    else
        G->ExpandNode(Stored(i));
    return std::string(Close ? "ContractNode(" : "ExpandNode(") + std::to_string(Stored(i)) + ")";
}

// ---- clipboard and files ----

// What the grid writes for a cell: a plain check box without text by its
// state.
String SavedText(const TModelCell& Cell)
{
    if (Cell.Text.empty() && Cell.Box == 'p')
        return Cell.On ? u"Y" : u"N";
    return Cell.Text;
}

std::string TPlay::CopyPaste(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.empty() || Cols.size() < 2 || M.CellMode)
        return {};
    // Under disjunct row selection a copy takes the selected rows over the
    // normal columns; otherwise the selected range, set here.
    std::vector<std::vector<String>> Copied;
    std::string What;
    if (M.Disjunct) {
        for (int i : Rows) {
            if (!M.Rows[std::size_t(i)].Selected)
                continue;
            Copied.emplace_back();
            for (std::size_t k = 1; k < Cols.size(); ++k)
                Copied.back().push_back(SavedText(M.Rows[std::size_t(i)].Cells[std::size_t(Cols[k])]));
        }
        What = "copy " + std::to_string(Copied.size()) + " selected rows";
    } else {
        const int Top = S.C % int(Rows.size()), Bottom = std::min(int(Rows.size()) - 1, Top + S.C / 64);
        const int Left = 1 + S.C / 8 % int(Cols.size() - 1), Right = std::min(int(Cols.size()) - 1, Left + S.C / 16 % 3);
        for (int r = Top; r <= Bottom; ++r) {
            Copied.emplace_back();
            for (int k = Left; k <= Right; ++k)
                Copied.back().push_back(SavedText(M.Rows[std::size_t(Rows[std::size_t(r)])].Cells[std::size_t(Cols[std::size_t(k)])]));
        }
        G->SetSelection(TGridRect { Left, kFixedRows + Top, Right, kFixedRows + Bottom });
        What = "copy shown cells " + std::to_string(Left) + "," + std::to_string(kFixedRows + Top) + " to "
            + std::to_string(Right) + "," + std::to_string(kFixedRows + Bottom);
    }
    const int d = S.A % int(Rows.size());
    const int k = 1 + S.B % int(Cols.size() - 1);
    G->CopySelectionToClipboard();
    G->FocusCell(k, kFixedRows + d);
    G->PasteSelectionFromClipboard();
    Pump();
    // A range of one row is copied without a line break: an empty last
    // field is then no field.
    if (!M.Disjunct && Copied.size() == 1 && Copied.back().back().empty())
        Copied.back().pop_back();
    int LastRow = -1;
    for (std::size_t l = 0; l < Copied.size() && d + int(l) < int(Rows.size()); ++l) {
        TModelRow& Row = M.Rows[std::size_t(Rows[std::size_t(d) + l])];
        if (Copied[l].empty())
            break;
        for (std::size_t f = 0; f < Copied[l].size() && k + int(f) < int(Cols.size()); ++f) {
            TModelCell& Cell = Row.Cells[std::size_t(Cols[std::size_t(k) + f])];
            if (Cell.Box == 'p')
                Cell.On = Copied[l][f] == u"Y";
            else
                Cell.Text = Copied[l][f];
        }
        LastRow = d + int(l);
    }
    for (int r = d; r <= LastRow; ++r)
        M.Rows[std::size_t(Rows[std::size_t(r)])].Modified = true;
    return What + ", paste at shown cell " + std::to_string(k) + "," + std::to_string(kFixedRows + d);
}

std::string TPlay::SaveCSV(const TStep& S)
{
    const bool Hidden = S.A % 2;
    const std::string Path = Folder + "/gridops.csv";
    G->SetSaveHiddenCells(Hidden);
    G->SaveToCSV(Utf8ToString(Path), true);
    G->SetSaveHiddenCells(false);
    // What the file must hold: the rows and columns in view, or with hidden
    // cells every column and the rows hidden by contracted nodes or the
    // program too, never rows a filter took out.
    std::vector<int> Cols;
    for (int c = 0; c < M.Cols(); ++c)
        if (Hidden || !M.ColHidden[std::size_t(c)])
            Cols.push_back(c);
    std::vector<std::vector<String>> Want;
    Want.emplace_back();
    for (int c : Cols)
        Want.back().push_back(M.Header[std::size_t(c)]);
    for (const TModelRow& Row : M.Rows) {
        const bool Written = Hidden ? Row.Pass < 0 && !Row.Filtered : M.Shown(Row) && !M.Suppressed(Row);
        if (!Written)
            continue;
        Want.emplace_back();
        for (int c : Cols)
            Want.back().push_back(SavedText(Row.Cells[std::size_t(c)]));
    }
    TDedOzovedUrad Loaded(nullptr);
    Loaded.LoadFromCSV(Utf8ToString(Path));
    std::filesystem::remove(Path);
    std::ostringstream Diff;
    if (Loaded.GetRowCount() != int(Want.size()))
        Diff << "the file holds " << Loaded.GetRowCount() << " lines, not " << Want.size() << "; ";
    for (int r = 0; r < std::min(Loaded.GetRowCount(), int(Want.size())); ++r)
        for (int c = 0; c < int(Cols.size()); ++c)
            if (Loaded.GetGridCell(c, r) != Want[std::size_t(r)][std::size_t(c)]) {
                Diff << "line " << r << " field " << c << " is " << Quote(Loaded.GetGridCell(c, r)) << ", not "
                     << Quote(Want[std::size_t(r)][std::size_t(c)]) << "; ";
                break;
            }
    if (!Diff.str().empty())
        Errors += "CSV file: " + Diff.str() + "\n";
    return std::string("SaveToCSV") + (Hidden ? " with hidden cells" : "");
}

// The whole grid (hidden columns too) saved and loaded back into itself:
// every row must be in the file, so none may be out of view.
std::string TPlay::LoadCSV()
{
    if (std::any_of(M.Rows.begin(), M.Rows.end(), [this](const TModelRow& R) { return !M.Shown(R) || M.Suppressed(R); }))
        return {};
    const std::string Path = Folder + "/gridops.csv";
    G->SetSaveHiddenCells(true);
    G->SaveToCSV(Utf8ToString(Path), true);
    G->LoadFromCSV(Utf8ToString(Path));
    G->SetSaveHiddenCells(false);
    std::filesystem::remove(Path);
    // A plain check box without text was written as its state.
    for (TModelRow& Row : M.Rows)
        for (TModelCell& Cell : Row.Cells)
            Cell.Text = SavedText(Cell);
    return "SaveToCSV and LoadFromCSV with hidden cells";
}

// ---- keys ----

// Down from a row in view onto the next: the row reached is selected alone;
// with Shift the two rows are.
std::string TPlay::KeySelect(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows();
    if (!M.Disjunct || M.ShownCols().size() < 2 || Rows.size() < 2)
        return {};
    const int d = S.A % int(Rows.size() - 1);
    TModelRow& From = M.Rows[std::size_t(Rows[std::size_t(d)])];
    TModelRow& To = M.Rows[std::size_t(Rows[std::size_t(d) + 1])];
    // Navigation passes over rows without height and disabled rows.
    if (M.Suppressed(From) || M.Suppressed(To) || From.Disabled || To.Disabled)
        return {};
    const bool Shift = S.B % 2;
    GridFocus();
    G->FocusCell(1, kFixedRows + d);
    Headless::Key(VK_DOWN, Shift);
    Pump();
    for (TModelRow& Row : M.Rows)
        Row.Selected = false;
    To.Selected = true;
    From.Selected = Shift;
    return std::string(Shift ? "Shift+Down" : "Down") + " from shown row " + std::to_string(kFixedRows + d);
}

// Delete takes out the focus row (with a filter on, from the unfiltered
// grid, the filter running again after).
std::string TPlay::DeleteKey(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows();
    if (Grouped() || Rows.size() < 2 || M.ShownCols().size() < 2)
        return {};
    const int d = S.A % int(Rows.size());
    const TModelRow& Row = M.Rows[std::size_t(Rows[std::size_t(d)])];
    if (M.Suppressed(Row) || Row.Disabled)
        return {};
    GridFocus();
    G->FocusCell(1, kFixedRows + d);
    Headless::Key(VK_DELETE);
    Pump();
    M.Rows.erase(M.Rows.begin() + Rows[std::size_t(d)]);
    M.SortBaseValid = false;
    if (M.FilterMode == TModel::fmActive) {
        M.UndoAllPasses();
        M.FilterPass(M.Active);
    }
    return "Delete on shown row " + std::to_string(kFixedRows + d);
}

// ---- flags ----

// A program selects a cell or a column in view, or takes it out of the
// selection, by its shown column.
std::string TPlay::SelectCell(const TStep& S)
{
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (Rows.empty() || Cols.size() < 2)
        return {};
    const int k = 1 + S.B % int(Cols.size() - 1);
    const bool Value = S.C % 2;
    if (S.C / 2 % 2) {
        if (Value)
            M.SelCols.insert(Cols[std::size_t(k)]);
        else
            M.SelCols.erase(Cols[std::size_t(k)]);
        G->SetColSelect(k, Value);
        return "SetColSelect(" + std::to_string(k) + (Value ? ", true)" : ", false)");
    }
    const int DRow = kFixedRows + S.A % int(Rows.size());
    if (Value)
        M.SelCells.insert({ Cols[std::size_t(k)], DRow });
    else
        M.SelCells.erase({ Cols[std::size_t(k)], DRow });
    G->SetSelectedCells(k, DRow, Value);
    return "SetSelectedCells(" + std::to_string(k) + ", " + std::to_string(DRow) + (Value ? ", true)" : ", false)");
}

std::string TPlay::Flag(const TStep& S, TKind How)
{
    if (M.Rows.empty())
        return {};
    const int i = S.A % int(M.Rows.size());
    TModelRow& Row = M.Rows[std::size_t(i)];
    const bool Value = S.B % 2;
    // Disabling the focus row moves the focus on (and the selection with
    // it): left out.
    if (How == kSetEnabled && !Value && G->GetRealRow() == Stored(i))
        return {};
    switch (How) {
    case kSelectRow:
        if (M.CellMode)
            return SelectCell(S);
        if (!M.Disjunct)
            return {};
        Row.Selected = Value;
        G->SetRowSelect(Stored(i), Value);
        return "SetRowSelect(" + std::to_string(Stored(i)) + ", " + (Value ? "true)" : "false)");
    case kSetEnabled:
        Row.Disabled = !Value;
        G->SetRowEnabled(Stored(i), Value);
        return "SetRowEnabled(" + std::to_string(Stored(i)) + ", " + (Value ? "true)" : "false)");
    case kSetModified:
        Row.Modified = Value;
        G->SetRowModified(Stored(i), Value);
        return "SetRowModified(" + std::to_string(Stored(i)) + ", " + (Value ? "true)" : "false)");
    default:
        for (TModelRow& R : M.Rows)
            R.Modified = false;
        G->ClearModifiedRows();
        return "ClearModifiedRows()";
    }
}

// ---- comparing ----

std::string TPlay::Compare()
{
    std::ostringstream Out;
    int Count = 0;
    auto Differ = [&](const std::string& What) {
        if (Count++ < 8)
            Out << What << "\n";
    };
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    if (G->GetColCount() != int(Cols.size()) || G->NumHiddenColumns() != M.Cols() - int(Cols.size()))
        Differ("columns " + std::to_string(G->GetColCount()) + "+" + std::to_string(G->NumHiddenColumns())
            + " hidden, not " + std::to_string(Cols.size()) + "+" + std::to_string(M.Cols() - int(Cols.size())));
    if (G->GetRowCount() != kFixedRows + int(Rows.size())
        || G->NumHiddenRows() != int(M.Rows.size()) - int(Rows.size()))
        Differ("rows " + std::to_string(G->GetRowCount()) + "+" + std::to_string(G->NumHiddenRows())
            + " hidden, not " + std::to_string(kFixedRows + Rows.size()) + "+"
            + std::to_string(M.Rows.size() - Rows.size()));
    if (Count)
        return Out.str();
    for (int d = 0; d < int(Cols.size()); ++d)
        if (G->DisplayToRealCol(TDisplayCol(d)).Value != Cols[std::size_t(d)])
            Differ("shown column " + std::to_string(d) + " is stored column "
                + std::to_string(G->DisplayToRealCol(TDisplayCol(d)).Value) + ", not "
                + std::to_string(Cols[std::size_t(d)]));
    for (int c = 0; c < M.Cols(); ++c)
        if (G->GetGridCell(c, 0) != M.Header[std::size_t(c)])
            Differ("header of stored column " + std::to_string(c) + " is " + Quote(G->GetGridCell(c, 0)) + ", not "
                + Quote(M.Header[std::size_t(c)]));
    for (int d = 0; d < int(Rows.size()); ++d) {
        const int DRow = kFixedRows + d;
        const TModelRow& Row = M.Rows[std::size_t(Rows[std::size_t(d)])];
        const int Real = G->DisplayToRealRow(TDisplayRow(DRow)).Value;
        if (Real != Stored(Rows[std::size_t(d)]))
            Differ("shown row " + std::to_string(DRow) + " is stored row " + std::to_string(Real) + ", not "
                + std::to_string(Stored(Rows[std::size_t(d)])));
        for (int k = 0; k < int(Cols.size()); ++k) {
            const String Text = G->GetCellEx(Cols[std::size_t(k)], DRow);
            if (Text != Row.Cells[std::size_t(Cols[std::size_t(k)])].Text)
                Differ("shown cell " + std::to_string(k) + "," + std::to_string(DRow) + " shows " + Quote(Text)
                    + ", not " + Quote(Row.Cells[std::size_t(Cols[std::size_t(k)])].Text));
        }
        if ((G->GetRowHeights(DRow) == 0) != M.Suppressed(Row))
            Differ("shown row " + std::to_string(DRow) + (M.Suppressed(Row) ? " is not suppressed" : " is suppressed"));
        // A cell's looks repaint the row they name: it must be the row they
        // stand on after every move.
        for (int c = 0; c < G->GetAllColCount(); ++c)
            if (G->HasCellProperties(c, DRow) && G->GetCellProperties(c, DRow)->GetOwnerRow() != DRow)
                Differ("the looks of stored column " + std::to_string(c) + " on shown row " + std::to_string(DRow)
                    + " name row " + std::to_string(G->GetCellProperties(c, DRow)->GetOwnerRow()));
    }
    for (int i = 0; i < int(M.Rows.size()); ++i) {
        const TModelRow& Row = M.Rows[std::size_t(i)];
        const int R = Stored(i);
        const std::string Name = "stored row " + std::to_string(R) + " (" + U8(Row.Cells[0].Text) + ")";
        for (int c = 0; c < M.Cols(); ++c) {
            const TModelCell& Cell = Row.Cells[std::size_t(c)];
            const String Text = G->GetCellsEx(c, R);
            if (Text != Cell.Text)
                Differ(Name + " column " + std::to_string(c) + " holds " + Quote(Text) + ", not " + Quote(Cell.Text));
            const TCellGraphic* O = G->ObjectByRealRow(c, R);
            const TCellType Type = O ? O->GetCellType() : ctEmpty;
            if (c == 0) {
                const bool Node = Type == ctNode;
                if (Node != (Row.Span > 0))
                    Differ(Name + (Node ? " is a node" : " is no node"));
                else if (Node
                    && (O->GetCellNode().Span != Row.Span || O->GetCellNode().Contracted != Row.Closed))
                    Differ(Name + " node spans " + std::to_string(O->GetCellNode().Span)
                        + (O->GetCellNode().Contracted ? " contracted" : " expanded") + ", not "
                        + std::to_string(Row.Span) + (Row.Closed ? " contracted" : " expanded"));
                continue;
            }
            const char Box = Type == ctCheckBox ? 'p' : Type == ctDataCheckBox ? 'd' : 0;
            if (Box != Cell.Box)
                Differ(Name + " column " + std::to_string(c) + " has box '" + (Box ? Box : '-') + "', not '"
                    + (Cell.Box ? Cell.Box : '-') + "'");
            else if (Box == 'p' && O->GetCellBoolean() != Cell.On)
                Differ(Name + " column " + std::to_string(c) + (Cell.On ? " is not checked" : " is checked"));
        }
        if (G->GetRowModified(R) != Row.Modified)
            Differ(Name + (Row.Modified ? " is not modified" : " is modified"));
        if (G->GetRowEnabled(R) == Row.Disabled)
            Differ(Name + (Row.Disabled ? " is enabled" : " is disabled"));
        if (M.Disjunct && G->GetRowSelect(R) != Row.Selected)
            Differ(Name + (Row.Selected ? " is not selected" : " is selected"));
    }
    if (M.CellMode)
        for (int k = 1; k < int(Cols.size()); ++k) {
            const int c = Cols[std::size_t(k)];
            if (G->GetColSelect(k) != M.SelCols.contains(c))
                Differ("shown column " + std::to_string(k) + (M.SelCols.contains(c) ? " is not selected" : " is selected"));
            for (int d = 0; d < int(Rows.size()); ++d)
                if (G->IsSelected(k, kFixedRows + d) != M.SelCells.contains({ c, kFixedRows + d }))
                    Differ("shown cell " + std::to_string(k) + "," + std::to_string(kFixedRows + d)
                        + (M.SelCells.contains({ c, kFixedRows + d }) ? " is not selected" : " is selected"));
        }
    if (Count > 8)
        Out << "(" << Count - 8 << " more)\n";
    return Out.str();
}

std::string TPlay::ComparePainted()
{
    std::set<std::pair<int, int>> Asked;
    G->OnGetDisplText = [&](TObject*, int ACol, int ARow, String&) { Asked.insert({ ACol, ARow }); };
    TBitmap Surface;
    Surface.SetSize(G->GetClientWidth(), G->GetClientHeight());
    G->PaintTo(Surface.GetCanvas()->GetHandle(), 0, 0);
    G->OnGetDisplText = nullptr;
    const std::vector<int> Rows = M.ShownRows(), Cols = M.ShownCols();
    std::ostringstream Out;
    // The rows and columns in the window.
    const int Top = G->GetTopRow(), Bottom = Top + G->GetVisibleRowCount();
    const int Left = G->GetLeftCol(), Right = Left + G->GetVisibleColCount();
    for (int d = 0; d < int(Rows.size()); ++d) {
        if (M.Suppressed(M.Rows[std::size_t(Rows[std::size_t(d)])]) || kFixedRows + d < Top || kFixedRows + d >= Bottom)
            continue;
        for (int k = 0; k < int(Cols.size()); ++k)
            if (k < G->GetFixedCols() || (k >= Left && k < Right))
            if (!Asked.contains({ Cols[std::size_t(k)], kFixedRows + d })) {
                Out << "painting shown cell " << k << "," << kFixedRows + d << " did not read stored column "
                    << Cols[std::size_t(k)] << "\n";
                return Out.str();
            }
    }
    for (const auto& [c, r] : Asked)
        if (c >= 0 && c < M.Cols() && M.ColHidden[std::size_t(c)] && r >= kFixedRows) {
            Out << "painting read hidden stored column " << c << " of shown row " << r << "\n";
            break;
        }
    return Out.str();
}

std::string TPlay::CompareUndone()
{
    if (!Undone)
        return {};
    const std::string Now = GridState(*G);
    if (Now == Before)
        return {};
    return "the grid is not as before the step this one undoes:\nbefore:\n" + Before + "now:\n" + Now;
}

} // namespace

TSetup TSetup::From(std::uint32_t Value)
{
    TSetup S;
    S.Suppress = Value & 1;
    S.Hotmail = Value % 5 == 3;
    S.Range = !S.Hotmail && Value % 7 == 5;
    S.Cells = !S.Hotmail && !S.Range && Value % 11 == 7;
    S.Rows = 5 + int((Value >> 1) % 6);
    return S;
}

std::string TFailure::Report() const
{
    std::ostringstream Out;
    Out << "after step " << Step << ":\n";
    for (std::size_t i = 0; i < Played.size(); ++i)
        Out << "  " << i << ": " << Played[i] << "\n";
    Out << Difference;
    return Out.str();
}

TFailure Play(TForm* Form, const std::string& Folder, const TSetup& Setup, const std::vector<TStep>& Steps)
{
    // Clicks are spaced out on a clock that stands still otherwise; a
    // caller's own virtual clock serves, else one is put in for the run.
    IClock& Previous = GetClock();
    TManualClock Own(Previous.NowMs());
    const bool Virtual = Previous.IsVirtual();
    if (!Virtual)
        SetClock(&Own);
    struct TRestore {
        IClock* Clock;
        ~TRestore()
        {
            if (Clock)
                SetClock(Clock);
        }
    } Restore { Virtual ? nullptr : &Previous };
    TFailure F;
    TPlay P(Form, Folder, Setup);
    std::string Diff = P.Compare();
    if (!Diff.empty()) {
        F.Step = 0;
        F.Difference = "before any step: " + Diff;
        return F;
    }
    for (std::size_t i = 0; i < Steps.size(); ++i) {
        std::string Done;
        try {
            Done = P.Apply(Steps[i]);
        } catch (const std::exception& E) {
            F.Step = int(i);
            F.Played.push_back("step kind " + std::to_string(Steps[i].Kind % kKindCount) + " raised");
            F.Difference = std::string("raised: ") + E.what();
            return F;
        }
        if (Done.empty())
            continue;
        F.Played.push_back(Done);
        if (std::getenv("GRIDOPS_TRACE"))
            std::fprintf(stderr, "STEP %s\n", Done.c_str());
        Diff = P.Errors + P.Compare() + P.CompareUndone();
        if (Diff.empty() && F.Played.size() % 8 == 0)
            Diff = P.ComparePainted();
        if (!Diff.empty()) {
            F.Step = int(i);
            F.Difference = Diff;
            return F;
        }
    }
    return F;
}

std::vector<TStep> RandomSteps(std::uint32_t Seed, int Count)
{
    std::mt19937 Rnd(Seed);
    const int* Weight = Seed % 2 ? kViewsWeight : kWeight;
    int Total = 0;
    for (int k = 0; k < kKindCount; ++k)
        Total += Weight[k];
    std::vector<TStep> Steps;
    while (int(Steps.size()) < Count) {
        int Pick = int(Rnd() % std::uint32_t(Total));
        int K = 0;
        while (Pick >= Weight[K])
            Pick -= Weight[K++];
        TStep S { std::uint8_t(K), std::uint8_t(Rnd()), std::uint8_t(Rnd()), std::uint8_t(Rnd()) };
        Steps.push_back(S);
        // An undo right after its step a third of the time, so that
        // undoing is checked against the state before.
        if (UndoOf(TKind(K)) != kKindCount && Rnd() % 3 == 0)
            Steps.push_back({ std::uint8_t(UndoOf(TKind(K))), S.A, S.B, S.C });
    }
    return Steps;
}

std::vector<TStep> StepsFromBytes(const std::uint8_t* Data, std::size_t Size)
{
    std::vector<TStep> Steps;
    for (std::size_t i = 0; i < Size; i += 4) {
        auto At = [&](std::size_t k) { return i + k < Size ? Data[i + k] : std::uint8_t(0); };
        Steps.push_back({ At(0), At(1), At(2), At(3) });
    }
    return Steps;
}

std::vector<TStep> Shrink(std::vector<TStep> Steps, const std::function<bool(const std::vector<TStep>&)>& Fails,
    int Budget)
{
    for (std::size_t Chunk = Steps.size() / 2; Chunk >= 1 && Budget > 0; Chunk /= 2) {
        for (std::size_t At = 0; At + Chunk <= Steps.size() && Budget > 0;) {
            std::vector<TStep> Fewer = Steps;
            Fewer.erase(Fewer.begin() + std::ptrdiff_t(At), Fewer.begin() + std::ptrdiff_t(At + Chunk));
            --Budget;
            if (Fails(Fewer))
                Steps = std::move(Fewer);
            else
                At += Chunk;
        }
        if (Chunk == 1)
            break;
    }
    return Steps;
}

} // namespace gridops

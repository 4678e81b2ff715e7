#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "GridTestAccess.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/LumRichEdit.h"

namespace {

struct Cell {
    int Col, Row;
    bool operator==(const Cell&) const = default;
};

} // namespace

// 5 columns (1 fixed, 1 fixed at the right), 10 rows (1 fixed, 1 footer).
TEST(GridCellQueries, FixedCellsAtEveryEdge)
{
    TDedOzovedUrad G(nullptr);
    G.SetFixedFooters(1);
    G.SetFixedRightCols(1);
    G.MergeCells(2, 6, 2, 3); // columns 2..3, rows 6..8
    std::vector<Cell> Asked;
    G.OnIsFixedCell = [&](TObject*, int ARow, int ACol, bool& IsFixed) {
        Asked.push_back({ ACol, ARow });
        IsFixed = ACol == 2 && ARow == 4;
    };
    struct Case {
        int Col, Row;
        bool Fixed, Asked;
    };
    const Case Cases[] = {
        { 0, 5, true, false },  // fixed column
        { 2, 0, true, false },  // fixed row
        { 2, 9, true, false },  // footer row
        { 4, 5, true, false },  // fixed right column
        { 3, 5, false, true },  // normal cell
        { 2, 4, true, true },   // the handler's answer
        { 3, 8, false, true },  // covered: asked for its base (2, 6)
        { -1, 3, false, false },
        { 2, -1, false, false },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(::testing::Message() << c.Col << "," << c.Row);
        Asked.clear();
        EXPECT_EQ(G.IsFixed(c.Col, c.Row), c.Fixed);
        EXPECT_EQ(!Asked.empty(), c.Asked);
    }
    Asked.clear();
    G.IsFixed(3, 8);
    EXPECT_EQ(Asked, (std::vector<Cell> { { 2, 6 } }));
}

// A grid held at its one fixed row by FixedRowAlways has fixed cells only.
TEST(GridCellQueries, FixedRowAlwaysMakesEveryCellFixed)
{
    TDedOzovedUrad G(nullptr);
    G.SetFixedRowAlways(true);
    G.SetFixedRows(1);
    G.SetRowCount(1);
    int Asked = 0;
    G.OnIsFixedCell = [&](TObject*, int, int, bool&) { ++Asked; };
    for (int c = 0; c < G.GetColCount(); ++c) {
        bool Fixed = false;
        G.DoIsFixedCell(c, 0, Fixed);
        EXPECT_TRUE(Fixed) << c;
    }
    EXPECT_EQ(Asked, 0);
    G.SetRowCount(3);
    bool Fixed = false;
    G.DoIsFixedCell(2, 2, Fixed);
    EXPECT_FALSE(Fixed);
    EXPECT_EQ(Asked, 1);
}

TEST(GridCellQueries, CanEditCell)
{
    TDedOzovedUrad G(nullptr);
    G.SetOptions(G.GetOptions() + goEditing);
    std::vector<Cell> Asked;
    bool Answer = true;
    G.OnCanEditCell = [&](TObject*, int ARow, int ACol, bool& CanEdit) {
        Asked.push_back({ ACol, ARow });
        CanEdit = Answer;
    };
    auto Can = [&](int c, int r, bool Allow = true) {
        G.CanEditCell(c, r, Allow);
        return Allow;
    };
    // A read-only cell is refused before the handler, which may still allow it.
    G.SetReadOnly(2, 2, true);
    Answer = true;
    EXPECT_TRUE(Can(2, 2));
    G.OnCanEditCell = [&](TObject*, int, int, bool& CanEdit) { EXPECT_FALSE(CanEdit); };
    Can(2, 2);
    G.OnCanEditCell = [&](TObject*, int ARow, int ACol, bool& CanEdit) {
        Asked.push_back({ ACol, ARow });
        CanEdit = Answer;
    };
    // A covered cell asks for its base.
    G.MergeCells(1, 5, 2, 2);
    Asked.clear();
    Answer = false;
    EXPECT_FALSE(Can(2, 6));
    EXPECT_EQ(Asked, (std::vector<Cell> { { 1, 5 } }));
    // Beyond all columns nobody is asked and the cell is editable.
    Asked.clear();
    EXPECT_TRUE(Can(G.GetAllColCount(), 3, false));
    EXPECT_TRUE(Asked.empty());
    // A grid that does not edit refuses cells with properties.
    G.SetOptions(G.GetOptions() - goEditing);
    G.OnCanEditCell = nullptr;
    G.SetColors(3, 3, clRed);
    EXPECT_FALSE(Can(3, 3));
    EXPECT_TRUE(Can(3, 4));
    G.GetMouseActions()->SetRangeSelectAndEdit(true);
    EXPECT_TRUE(Can(3, 3));
}

// An area is edited through its base, which takes the typed text wherever
// it stands: with the base's row or column out of view its read-only flag
// still decides, not that of the covered cell that then heads the area in
// view (shown at column 1, row 2 in every case).
TEST(GridCellQueries, AreaWithBaseOutOfViewAnswersByItsBase)
{
    struct Case {
        const char* Name;
        bool HideColumn; // else the base's row goes out of view
        bool BaseReadOnly; // else the covered cell heading the area in view
    };
    const Case Cases[] = {
        { "row hidden, covered cell read-only", false, false },
        { "row hidden, base read-only", false, true },
        { "column hidden, covered cell read-only", true, false },
        { "column hidden, base read-only", true, true },
    };
    for (const Case& c : Cases) {
        SCOPED_TRACE(c.Name);
        TDedOzovedUrad G(nullptr);
        G.SetOptions(G.GetOptions() + goEditing);
        // Column 1, rows 2..4, or columns 1..2 of row 2.
        const Cell Covered = c.HideColumn ? Cell { 2, 2 } : Cell { 1, 3 };
        const Cell ReadOnly = c.BaseReadOnly ? Cell { 1, 2 } : Covered;
        G.SetReadOnly(ReadOnly.Col, ReadOnly.Row, true);
        if (c.HideColumn) {
            G.MergeCells(1, 2, 2, 1);
            G.HideColumn(1);
        } else {
            G.MergeCells(1, 2, 1, 3);
            G.HideRow(2);
        }
        ASSERT_EQ(G.DisplayToRealCol(TDisplayCol(1)), TRealCol(Covered.Col));
        ASSERT_EQ(G.DisplayToRealRow(TDisplayRow(2)), TRealRow(Covered.Row));
        const TRealCol Col = G.DisplayToRealCol(TDisplayCol(1));
        bool Allow = true;
        G.CanEditCell(Col.Value, 2, Allow);
        EXPECT_EQ(Allow, !c.BaseReadOnly);
        EXPECT_EQ(G.IsCellEditable(Col.Value, 2), !c.BaseReadOnly);
        EXPECT_EQ(G.LockedForUser(Col, TDisplayRow(2)), c.BaseReadOnly);
        // The covered cell's own flag is still its own.
        EXPECT_EQ(G.OwnCellLocked(Col, TDisplayRow(2)), !c.BaseReadOnly);
    }
}

TEST(GridCellQueries, ButtonsShownWithoutEditing)
{
    TDedOzovedUrad G(nullptr);
    G.SetDefaultEditor(edComboList);
    EXPECT_FALSE(G.HasCellComboBox(2, 2, edNone));
    G.GetControlLook()->SetDropDownAlwaysVisible(true);
    for (const Cell c : { Cell { 0, 0 }, Cell { 2, 2 }, Cell { 4, 9 } }) {
        SCOPED_TRACE(::testing::Message() << c.Col << "," << c.Row);
        EXPECT_TRUE(G.HasCellComboBox(c.Col, c.Row, edNone));
        EXPECT_FALSE(G.HasCellEditBtn(c.Col, c.Row, edNone));
    }
    // The cell's own kind, or the one the event gives for the default.
    EXPECT_FALSE(G.HasCellComboBox(2, 2, edNormal));
    EXPECT_TRUE(G.HasCellComboBox(2, 2, edGridDropDown));
    EXPECT_TRUE(G.HasCellEditBtn(2, 2, edEditBtn));
    EXPECT_FALSE(G.HasCellComboBox(2, 2, edCustom)); // no edit link
    G.OnGetEditorType = [](TObject*, int ACol, int, TEditorType& AEditor) {
        if (ACol == 3)
            AEditor = edEditBtn;
    };
    EXPECT_TRUE(G.HasCellEditBtn(3, 2, edNone));
    EXPECT_FALSE(G.HasCellComboBox(3, 2, edNone));
    // An OnHasComboBox handler decides alone.
    G.OnHasComboBox = [](TObject*, int ACol, int, bool& Has) { Has = ACol == 1; };
    EXPECT_TRUE(G.HasCellComboBox(1, 2, edNormal));
    EXPECT_FALSE(G.HasCellComboBox(2, 2, edComboList));

    // Spin buttons never show in fixed cells.
    G.GetControlLook()->SetSpinButtonsAlwaysVisible(true);
    G.OnGetEditorType = [](TObject*, int, int, TEditorType& AEditor) { AEditor = edFloatSpinEdit; };
    EXPECT_TRUE(G.HasCellSpinEdit(2, 2, edNone));
    EXPECT_FALSE(G.HasCellSpinEdit(0, 2, edNone));
    EXPECT_FALSE(G.HasCellSpinEdit(2, 0, edNone));
    EXPECT_FALSE(G.HasCellSpinEdit(2, 2, edComboList));
    G.OnHasSpinEdit = [](TObject*, int, int, bool& Has) { Has = false; };
    EXPECT_FALSE(G.HasCellSpinEdit(2, 2, edSpinEdit));
}

TEST(GridCellQueries, FilterEditCellsAndPasswordCells)
{
    TDedOzovedUrad G(nullptr);
    G.SetFixedRightCols(1);
    EXPECT_FALSE(G.HasCellFilterEdit(1, 0));
    G.GetFilterEdit()->SetEnabled(true);
    G.GetFilterEdit()->SetRow(0);
    struct Case {
        int Col, Row;
        bool Has;
    };
    const Case Cases[] = { { 0, 0, false }, { 1, 0, true }, { 3, 0, true }, { 4, 0, false }, { 2, 1, false } };
    for (const Case& c : Cases) {
        SCOPED_TRACE(::testing::Message() << c.Col << "," << c.Row);
        EXPECT_EQ(G.HasCellFilterEdit(c.Col, c.Row), c.Has);
    }
    G.GetFilterEdit()->SetColumns(fdAll);
    EXPECT_TRUE(G.HasCellFilterEdit(0, 0));
    G.OnHasFilterEdit = [](TObject*, int ACol, bool& Has) { Has = ACol != 2; };
    EXPECT_FALSE(G.HasCellFilterEdit(2, 0));
    EXPECT_TRUE(G.HasCellFilterEdit(1, 0));

    bool Password = false;
    G.DoIsPasswordCell(1, 1, Password);
    EXPECT_FALSE(Password);
    G.OnIsPasswordCell = [](TObject*, int ARow, int ACol, bool& IsPassword) { IsPassword = ACol == 3 && ARow == 1; };
    G.DoIsPasswordCell(3, 1, Password);
    EXPECT_TRUE(Password);
}

// New properties start from the look the cell has without the colours of
// where it stands, and without the grid's colour, which is no colour of the
// cell's own either: the cell keeps following it.
TEST(GridCellQueries, NewPropertiesStartWithoutPassingColours)
{
    TDedOzovedUrad G(nullptr);
    G.SetDefaultAlignment(taRightJustify);
    G.SetColor(clWhite);
    EXPECT_EQ(G.GetCellProperties(3, 4)->GetBrushColor(), clNone);
    EXPECT_EQ(G.GetCellProperties(3, 4)->GetAlignment(), taRightJustify);
    EXPECT_EQ(G.GetCellProperties(0, 4)->GetBrushColor(), clNone); // fixed
    EXPECT_EQ(G.GetCellProperties(G.GetCol(), G.GetRow())->GetBrushColor(), clNone); // selected
    G.GetBands()->SetActive(true);
    EXPECT_EQ(G.GetCellProperties(3, 5)->GetBrushColor(), clNone);
}

namespace {

// The font a cell's look resolves to, as it is painted.
void ShownFont(TDedOzovedUrad& G, int Col, int Row, TFont& Font)
{
    TGridDrawState State;
    TBrush Brush;
    TColor To = clNone, Mirror = clNone, MirrorTo = clNone;
    TAlignment HA = taLeftJustify;
    TVAlignment VA = vtaTop;
    bool WW = true;
    TCellGradientDirection GD = GradientVertical;
    G.GetVisualProperties(Col, Row, State, false, false, false, &Brush, To, Mirror, MirrorTo, &Font, HA, VA, WW, GD);
}

} // namespace

// Nor is the grid's font, its name, size or styles, a font of the cell's
// own: properties made for something else leave the cell following the
// grid's font when it changes, and hold nothing a cell without them would
// not show (taking the row's colour off frees them). A font set on purpose
// stays the cell's, also when it was the grid's at the time.
TEST(GridCellQueries, TheGridsFontIsNoFontOfACellsOwn)
{
    const struct {
        const char* Name;
        std::function<void(TFont*, int)> Give; // the grid's font gets value 0 or 1
        std::function<void(TDedOzovedUrad&)> OnPurpose; // cell (2, 3) gets value 0
        std::function<int(const TFont*)> Which; // the value a font has, -1 for neither
    } Aspects[] = {
        { "name", [](TFont* F, int k) { F->SetName(k ? u"Verdana" : u"Tahoma"); },
            [](TDedOzovedUrad& G) { G.SetFontNames(2, 3, u"Tahoma"); },
            [](const TFont* F) { return F->GetName() == u"Tahoma" ? 0 : F->GetName() == u"Verdana" ? 1 : -1; } },
        { "size", [](TFont* F, int k) { F->SetHeight(k ? -20 : -16); },
            [](TDedOzovedUrad& G) { G.SetFontSizes(2, 3, 12); }, // -16 at 96 pixels an inch
            [](const TFont* F) { return F->GetHeight() == -16 ? 0 : F->GetHeight() == -20 ? 1 : -1; } },
        { "styles", [](TFont* F, int k) { F->SetStyle(k ? TFontStyles { fsItalic } : TFontStyles { fsBold }); },
            [](TDedOzovedUrad& G) { G.SetFontStyles(2, 3, TFontStyles { fsBold }); },
            [](const TFont* F) {
                return F->GetStyle() == TFontStyles { fsBold } ? 0 : F->GetStyle() == TFontStyles { fsItalic } ? 1 : -1;
            } },
    };
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&, const std::function<void(TDedOzovedUrad&)>&)> Make;
        int Shown; // the value the cell shows once the grid's font has value 1
        bool Kept; // its properties stay when the row's colour is taken off
    } Sources[] = {
        { "a check box", [](TDedOzovedUrad& G, auto&) { G.AddCheckBox(2, 3, false, false); }, 1, true },
        { "a colour", [](TDedOzovedUrad& G, auto&) { G.SetColors(2, 3, clRed); }, 1, false },
        { "an alignment taken back",
            [](TDedOzovedUrad& G, auto&) {
                G.SetAlignments(2, 3, taCenter);
                G.SetAlignments(2, 3, taLeftJustify);
            },
            1, false },
        { "the grid's font set on purpose",
            [](TDedOzovedUrad& G, auto& OnPurpose) {
                OnPurpose(G);
                G.SetColors(2, 3, clRed);
            },
            0, true },
        { "the grid's font set on purpose, the row's colour taken off before the grid's font changed",
            [](TDedOzovedUrad& G, auto& OnPurpose) {
                OnPurpose(G);
                G.SetColors(2, 3, clRed);
                G.SetRowColor(3, clNone);
            },
            0, true },
    };
    for (const auto& A : Aspects)
        for (const auto& S : Sources) {
            SCOPED_TRACE(std::string(A.Name) + ", " + S.Name);
            TDedOzovedUrad G(nullptr);
            A.Give(G.GetFont(), 0);
            S.Make(G, A.OnPurpose);
            A.Give(G.GetFont(), 1);
            TFont Font;
            ShownFont(G, 2, 3, Font);
            EXPECT_EQ(A.Which(&Font), S.Shown);
            EXPECT_EQ(A.Which(G.GetFonts(2, 3)), S.Shown);
            G.SetRowColor(3, clNone);
            EXPECT_EQ(G.HasCellProperties(2, 3), S.Kept);
        }
}

// A fixed cell shows the fixed font where it stands: properties made for it
// there keep none of it, and once the row is no longer fixed (a footer taken
// away) the cell shows the grid's font as any other.
TEST(GridCellQueries, AFixedCellsFontIsNoFontOfItsOwn)
{
    TDedOzovedUrad G(nullptr);
    G.SetUseFixedFont(true);
    G.GetFixedFont()->SetName(u"Courier New");
    G.GetFixedFont()->SetHeight(-24);
    G.GetFixedFont()->SetStyle(TFontStyles { fsBold });
    G.GetFont()->SetName(u"Tahoma");
    G.GetFont()->SetHeight(-16);
    G.GetFont()->SetStyle(TFontStyles());
    G.SetFixedFooters(1);
    const int Last = G.GetRowCount() - 1;
    G.AddCheckBox(2, Last, false, false);
    G.SetFixedFooters(0);
    EXPECT_EQ(G.GetFontNames(2, Last), u"Tahoma");
    EXPECT_EQ(G.GetFonts(2, Last)->GetHeight(), -16);
    EXPECT_TRUE(G.GetFonts(2, Last)->GetStyle().Empty());
    TFont Font;
    ShownFont(G, 2, Last, Font);
    EXPECT_EQ(Font.GetName(), u"Tahoma");
}

// Properties without a size of their own show the grid's font at the size a
// cell without properties shows it, at any scale.
TEST(GridCellQueries, APropertiesFontWithoutASizeIsScaledAsTheGrids)
{
    TDedOzovedUrad G(nullptr);
    G.GetFont()->SetHeight(-20);
    TDedOzovedUradTestAccess::SetDPIScale(G, 1.5);
    G.AddCheckBox(2, 3, false, false);
    for (const int Height : { -20, -24 }) {
        SCOPED_TRACE(Height);
        G.GetFont()->SetHeight(Height);
        TFont Plain, Boxed;
        ShownFont(G, 2, 4, Plain);
        ShownFont(G, 2, 3, Boxed);
        EXPECT_EQ(Boxed.GetHeight(), Plain.GetHeight());
    }
    TDedOzovedUradTestAccess::SetDPIScale(G, 1.0);
}

TEST(GridCellQueries, RichTextBetweenCellAndEditor)
{
    TDedOzovedUrad G(nullptr);
    G.SetCells(1, 1, u"{\\rtf1\\ansi {\\b Bold} text}");
    TLumRichEdit* Rich = G.GetRichEdit();
    ASSERT_NE(Rich, nullptr);
    EXPECT_EQ(G.GetRichEdit(), Rich);
    G.CellToRich(1, 1, Rich);
    EXPECT_EQ(Rich->GetText(), u"Bold text");
    const String Saved = G.RichToString(Rich);
    EXPECT_TRUE(Saved.starts_with(u"{\\rtf")) << StringToUtf8(Saved);
    EXPECT_EQ(Saved.find(Char(0)), String::npos);
    // Through a second cell and back: the same text.
    G.SetCells(2, 2, Saved);
    G.CellToRich(2, 2, Rich);
    EXPECT_EQ(Rich->GetText(), u"Bold text");
    // An empty cell empties the editor.
    G.CellToRich(3, 3, Rich);
    EXPECT_EQ(Rich->GetText(), u"");

    G.OnGetDisplText = [](TObject*, int, int, String& Value) { Value = u"<" + Value + u">"; };
    G.SetCells(4, 4, u"x");
    EXPECT_EQ(G.GetFormattedCell(4, 4), u"<x>");
}

// Properties made for something else than a colour, in view or on a row out
// of view, hold none of the grid's colours: once the grid's colour and font
// colour change, the cell has no colour of its own and shows the grid's
// font colour, as a cell without properties does.
TEST(GridCellQueries, PropertiesMadeByTheGridFollowItsColours)
{
    const struct {
        const char* Name;
        std::function<void(TDedOzovedUrad&)> Make; // gives cell (1, 3) properties
    } Cases[] = {
        { "a look every cell shows", [](TDedOzovedUrad& G) { G.SetFontStyles(1, 3, TFontStyles()); } },
        { "an area taken apart that reached over the row out of view",
            [](TDedOzovedUrad& G) {
                G.HideRow(3);
                G.MergeCells(1, 2, 1, 2);
                G.SplitCells(1, 2);
                G.UnHideRow(3);
            } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        TDedOzovedUrad G(nullptr);
        G.SetColCount(4);
        G.SetRowCount(6);
        C.Make(G);
        ASSERT_TRUE(G.HasCellProperties(1, 3));
        G.SetColor(clWhite);
        G.GetFont()->SetColor(clRed);
        EXPECT_EQ(G.GetColors(1, 3), clNone);
        EXPECT_EQ(G.GetFonts(1, 3)->GetColor(), clRed);
    }
}

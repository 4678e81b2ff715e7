#include <gtest/gtest.h>

#include <memory>

#include "GridDataViewsDouble.h"
#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/HTMLHintWindow.h"
#include "grid/core/editors/LumRichEdit.h"
#include "platform/vcl/Forms.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/ImgList.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"

namespace {

// A form with a grid on it, its window made.
struct GridOnForm : ::testing::Test {
    std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
    TDedOzovedUrad* Grid = nullptr;

    void SetUp() override
    {
        Form->SetBounds(0, 0, 640, 480);
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Form->HandleNeeded();
        Grid->HandleNeeded();
    }
};

} // namespace

TEST_F(GridOnForm, RunTimeGridHasItsDefaultsAndItsRunTimeControls)
{
    EXPECT_EQ(Grid->GetColCount(), 5);
    EXPECT_EQ(Grid->GetRowCount(), 10);
    EXPECT_EQ(Grid->GetFixedCols(), 1);
    EXPECT_EQ(Grid->GetFixedRows(), 1);
    EXPECT_EQ(Grid->GetAllColCount(), Grid->GetColCount()); // every column visible
    EXPECT_EQ(Grid->GetDefaultRowHeight(), 22);
    EXPECT_EQ(Grid->GetFixedRowHeight(), 22);
    for (int r = 0; r < Grid->GetRowCount(); ++r)
        EXPECT_EQ(Grid->GetRowHeights(r), 22) << "row " << r;
    EXPECT_EQ(Grid->GetWidth(), 400);
    EXPECT_EQ(Grid->GetHeight(), 250);
    EXPECT_EQ(Grid->GetDrawingStyle(), gdsClassic);
    EXPECT_FALSE(Grid->GetDesignTime());

    // Run-time controls: children of the grid, hidden and disabled.
    ASSERT_NE(Grid->GetCellScrollBar(), nullptr);
    ASSERT_NE(Grid->GetPaintScrollBar(), nullptr);
    for (TScrollBar* Bar : { Grid->GetCellScrollBar(), Grid->GetPaintScrollBar() }) {
        EXPECT_EQ(Bar->GetParent(), Grid);
        EXPECT_FALSE(Bar->GetVisible());
        EXPECT_FALSE(Bar->GetEnabled());
        EXPECT_EQ(Bar->GetKind(), sbVertical);
        EXPECT_EQ(Bar->GetWidth(), 17);
    }
    // The footer strip is parented with the window, hidden while the footer is.
    ASSERT_NE(Grid->GetFooterPanel(), nullptr);
    EXPECT_EQ(Grid->GetFooterPanel()->GetParent(), Grid);
    EXPECT_FALSE(Grid->GetFooterPanel()->GetVisible());
    EXPECT_EQ(Grid->GetFooterPanel()->GetAlign(), alBottom);
    // A single border with the client edge.
    EXPECT_TRUE(DWORD(GetWindowLong(Grid->GetHandle(), GWL_EXSTYLE)) & WS_EX_CLIENTEDGE);
    // Theme-less platform: the XP look flag drops with the window.
    EXPECT_GT(Grid->GetWheelScrollLines(), 0);
    EXPECT_EQ(Grid->GetWheelMessage(), WM_MOUSEWHEEL);
}

TEST(DedOzovedUradDesignTime, DesignedGridHasNoEditorControls)
{
    TForm Form(nullptr);
    Form.SetDesigning(true);
    Form.SetBounds(0, 0, 640, 480);
    auto* Grid = new TDedOzovedUrad(&Form);
    Grid->SetParent(&Form);
    EXPECT_TRUE(Grid->IsDesigning());
    EXPECT_TRUE(Grid->GetDesignTime());
    EXPECT_EQ(Grid->GetCellScrollBar(), nullptr);
    EXPECT_EQ(Grid->GetPaintScrollBar(), nullptr);
    EXPECT_EQ(Grid->GetFixedEdit(), nullptr);
    EXPECT_EQ(Grid->GetFixedComboBox(), nullptr);
    EXPECT_EQ(Grid->GetFormControlEdit(), nullptr);
    EXPECT_EQ(Grid->GetFormControlCombo(), nullptr);
    EXPECT_EQ(Grid->GetActiveCellFont()->GetName(), u"MS Sans Serif");
    EXPECT_EQ(Grid->GetFilterDropDown()->GetTextChecked(), u"Checked");
    EXPECT_EQ(Grid->GetFilterDropDown()->GetTextUnChecked(), u"Unchecked");
    EXPECT_EQ(Grid->GetSearchFooter()->GetFindNextCaption().empty(), false);

    Form.HandleNeeded();
    Grid->HandleNeeded();
    // A fresh designed grid takes the designer's font and keeps a scroll hint ready.
    EXPECT_EQ(Grid->GetFont()->GetName(), u"Tahoma");
    EXPECT_NE(Grid->GetScrollHintWindow(), nullptr);
    EXPECT_EQ(Grid->GetUIStyle(), tsCustom);

    // At design time a release on the quick-config panel runs its line:
    // the second one switches the column numbers.
    const int W = Grid->GetClientWidth(), H = Grid->GetClientHeight();
    int Y = H - 100;
    while (Y < H && Grid->DesignPanelHitTest(W - 140, Y) != 2)
        ++Y;
    ASSERT_LT(Y, H);
    const bool ColNrs = Grid->GetShowColNrs();
    Grid->Perform(WM_LBUTTONUP, 0, MAKELPARAM(W - 140, Y));
    EXPECT_NE(Grid->GetShowColNrs(), ColNrs);

    // Switching the drop target on at design time registers nothing.
    TRecordingDataViewsScope Views;
    auto* Other = new TDedOzovedUrad(&Form);
    Other->GetDragDropSettings()->SetOleDropTarget(true);
    EXPECT_TRUE(Other->GetDragDropSettings()->GetOleDropTarget());
    EXPECT_FALSE(Views.Log->Saw("RegisterDropTarget"));
}

TEST_F(GridOnForm, IntegralHeightTrimsToWholeRows)
{
    Grid->SetIntegralHeight(true);
    Grid->SetHeight(250);
    // 250 + 2 - (248 mod 22)
    EXPECT_EQ(Grid->GetHeight(), 246);
    Grid->SetHeight(248);
    EXPECT_EQ(Grid->GetHeight(), 246);
    // An open update keeps the height as asked.
    Grid->BeginUpdate();
    Grid->SetHeight(250);
    Grid->EndUpdate();
    EXPECT_EQ(Grid->GetHeight(), 250);
    Grid->SetIntegralHeight(false);
    Grid->SetHeight(250);
    EXPECT_EQ(Grid->GetHeight(), 250);
}

TEST_F(GridOnForm, DestroyingAGridWithMergedCellsFreesTheirProperties)
{
    for (int r = 0; r < Grid->GetRowCount(); ++r)
        for (int c = 0; c < Grid->GetColCount(); ++c)
            Grid->SetCells(c, r, u"x");
    Grid->MergeCells(1, 1, 3, 2);
    Grid->MergeCells(1, 5, 2, 4);
    Grid->GetCellProperties(4, 8)->SetBrushColor(clRed);
    // Cells cut off by a smaller count stay stored and are freed too.
    Grid->GetCellProperties(3, 9)->SetFontColor(clBlue);
    Grid->SetRowCount(6);
    ASSERT_TRUE(Grid->IsMergedCell(2, 2));
    delete Grid; // the sanitizer build reports a leak or a bad access here
    Grid = nullptr;
    EXPECT_EQ(Form->GetComponentCount(), 0);
}

// A program's MoveRows over rows a merged area covers: while the moved
// rows are out, the rows left behind point at an area's base that is not
// there. The focus, on a row past those left, goes to the first normal row
// as a removal of the rows would put it, but only once the rows are back:
// asked then, it found the area's base above the grid ("Grid index out of
// range") or in the fixed row. The rows land where asked, every cell's area
// lies in the grid, and the focus rests on an area's base.
TEST_F(GridOnForm, RowsMovedOverAColumnsMergedRunsLandWhereAsked)
{
    struct Case {
        const char* Name;
        int From, To, Count;
        const char* Ids; // column 2 down the rows afterwards
    } const Cases[] = {
        { "the base and rows below it moved down", 1, 5, 3, "r4 r1 r2 r3 r5 r6 r7 r8" },
        { "the base moved inside its area", 1, 4, 1, "r2 r3 r1 r4 r5 r6 r7 r8" },
        { "covered rows moved above the base", 5, 1, 2, "r5 r6 r1 r2 r3 r4 r7 r8" },
        { "the whole area moved to the end", 1, 9, 6, "r7 r8 r1 r2 r3 r4 r5 r6" },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Name);
        Grid->SplitAllCells();
        Grid->SetColCount(3);
        Grid->SetRowCount(9);
        for (int r = 1; r < 9; ++r) {
            Grid->SetCells(1, r, r == 7 ? u"ab" : u"");
            Grid->SetCells(2, r, u"r" + IntToStr(r));
        }
        // Rows 1 to 6 of column 1 are one area.
        Grid->MergeColumnCells(1, true);
        ASSERT_TRUE(Grid->IsMergedCell(1, 4));
        Grid->FocusCell(1, 8);
        ASSERT_NO_THROW(Grid->MoveRows(C.From, C.To, C.Count));
        std::string Ids;
        for (int r = 1; r < 9; ++r)
            Ids += (r > 1 ? " " : "") + StringToUtf8(Grid->GetCells(2, r));
        EXPECT_EQ(Ids, C.Ids);
        for (int r = 0; r < 9; ++r)
            for (int c = 0; c < 3; ++c) {
                const TGridRect A = Grid->FullCell(StoredColOf(c), ShownRowOf(r));
                EXPECT_TRUE(A.Top >= 0 && A.Bottom < 9 && A.Top <= r && r <= A.Bottom) << c << "," << r;
            }
        EXPECT_EQ(Grid->GetRow(), Grid->BaseCell(StoredColOf(1), ShownRowOf(1)).Row.Value);
        EXPECT_EQ(Grid->GetCol(), 1);
    }
}

TEST(DedOzovedUradViews, DestroyingExpandsNodesThenRemovesFilters)
{
    TRecordingDataViewsScope Views;
    Views.Log->NodeCount = 3;
    {
        TDedOzovedUrad Grid(nullptr);
    }
    const auto& Calls = Views.Log->Calls;
    const auto Expand = std::find(Calls.begin(), Calls.end(), "ExpandAll");
    const auto Remove = std::find(Calls.begin(), Calls.end(), "RemoveAllFilters");
    ASSERT_NE(Expand, Calls.end());
    ASSERT_NE(Remove, Calls.end());
    EXPECT_LT(Expand, Remove);

    // Without nodes nothing is expanded; filters still go.
    Views.Log->Calls.clear();
    Views.Log->NodeCount = 0;
    {
        TDedOzovedUrad Grid(nullptr);
    }
    EXPECT_FALSE(Views.Log->Saw("ExpandAll"));
    EXPECT_TRUE(Views.Log->Saw("RemoveAllFilters"));
}

TEST(DedOzovedUradViews, SavedColumnWidthsGoOutAtDestructionAndComeBackWithTheWindow)
{
    TRecordingDataViewsScope Views;
    TForm Form(nullptr);
    auto* Grid = new TDedOzovedUrad(&Form);
    Grid->GetColumnSize()->SetSave(true);
    Grid->SetParent(&Form);
    Form.HandleNeeded();
    Grid->HandleNeeded();
    EXPECT_EQ(Views.Log->Count("LoadColSizes"), 1);
    delete Grid;
    EXPECT_EQ(Views.Log->Count("SaveColSizes"), 1);
}

TEST(DedOzovedUradLifecycle, TheFormKeepsItsOwnResizeHandler)
{
    TForm Form(nullptr);
    int Resizes = 0;
    Form.OnResize = [&Resizes](TObject*) { ++Resizes; };
    auto* Grid = new TDedOzovedUrad(&Form);
    Grid->SetParent(&Form);
    Grid->SetSizeWithForm(true);
    delete Grid;
    ASSERT_TRUE(bool(Form.OnResize));
    Form.SetBounds(0, 0, 300, 200);
    EXPECT_GE(Resizes, 1);
}

TEST(DedOzovedUradViews, DropTargetRegistersOnceAndAgainForANewWindow)
{
    TRecordingDataViewsScope Views;
    TForm Form(nullptr);
    auto* Grid = new TDedOzovedUrad(&Form);
    Grid->SetParent(&Form);
    Form.HandleNeeded();
    TDragDropSettings* Settings = Grid->GetDragDropSettings();

    Settings->SetOleDropTarget(true);
    Settings->SetOleDropTarget(true);
    EXPECT_EQ(Views.Log->Count("RegisterDropTarget"), 1);
    EXPECT_TRUE(Grid->GetOleDropTargetAssigned());

    // A new window gets the registration again.
    Views.Log->Calls.clear();
    Grid->RecreateWnd();
    Grid->HandleNeeded();
    // The old window's destruction lets go of its target; the new one
    // revokes what the flag still says and registers.
    EXPECT_EQ(Views.Log->Calls,
        (std::vector<std::string> { "RevokeDropTarget", "RevokeDropTarget", "RegisterDropTarget" }));

    Settings->SetOleDropTarget(false);
    EXPECT_EQ(Views.Log->Count("RevokeDropTarget"), 3);

    // A failed registration leaves the setting on, and switching it off
    // then revokes nothing.
    Views.Log->Calls.clear();
    Views.Log->RegisterSucceeds = false;
    Settings->SetOleDropTarget(true);
    EXPECT_TRUE(Settings->GetOleDropTarget());
    EXPECT_FALSE(Grid->GetOleDropTargetAssigned());
    Settings->SetOleDropTarget(false);
    EXPECT_FALSE(Views.Log->Saw("RevokeDropTarget"));
}

TEST(DedOzovedUradViews, AssignCellsCopiesThroughTheCellStream)
{
    TRecordingDataViewsScope Views;
    Views.Log->StreamBytes = "cells of the source";
    TDedOzovedUrad Source(nullptr), Target(nullptr);
    Target.AssignCells(&Source);
    EXPECT_EQ(Views.Log->LoadedBytes, "cells of the source");
    // From anything but a string grid nothing is read.
    const int Loads = Views.Log->Count("LoadFromStream");
    TPersistent NotAGrid;
    Target.AssignCells(&NotAGrid);
    EXPECT_EQ(Views.Log->Count("LoadFromStream"), Loads);
}

TEST_F(GridOnForm, FooterStripMouseToCellAnswersTheColumnUnderX)
{
    Grid->SetColCount(8);
    Grid->SetColWidths(0, 40);
    Grid->SetLeftCol(3);
    TFooterPanel* Panel = Grid->GetFooterPanel();
    struct Case {
        int X, Col;
    };
    // Fixed column 0 (0..39), then columns 3, 4, ... of 64 pixels each.
    const Case cases[] = { { 0, 0 }, { 20, 0 }, { 39, 0 }, { 40, 3 }, { 103, 3 }, { 104, 4 }, { 5000, 7 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.X);
        int C = -2, R = -2;
        Panel->MouseToCell(c.X, 5, C, R);
        EXPECT_EQ(C, c.Col);
        EXPECT_EQ(R, Grid->GetRowCount() - 1);
    }
}

TEST_F(GridOnForm, FooterVisibleOnTheLastRowMakesAFixedFooter)
{
    TFloatingFooter* Footer = Grid->GetFloatingFooter();
    Footer->SetHeight(30);
    Footer->SetVisible(true);
    EXPECT_EQ(Grid->GetFixedFooters(), 1);
    EXPECT_TRUE(Grid->GetHideLastRow());
    EXPECT_TRUE(Grid->GetFooterPanel()->GetVisible());
    EXPECT_EQ(Grid->GetFooterPanel()->GetHeight(), 29);
    EXPECT_TRUE(Grid->GetFixedRowAlways());
    EXPECT_EQ(Grid->GetRowCount(), 10);

    Footer->SetVisible(false);
    EXPECT_EQ(Grid->GetFixedFooters(), 0);
    EXPECT_FALSE(Grid->GetHideLastRow());
    EXPECT_EQ(Grid->GetFooterPanel()->GetHeight(), 0);
}

TEST_F(GridOnForm, FooterPreviewStylesAddARowOfTheirOwn)
{
    TFloatingFooter* Footer = Grid->GetFloatingFooter();
    Footer->SetVisible(true);
    Footer->SetFooterStyle(fsColumnPreview);
    EXPECT_EQ(Grid->GetRowCount(), 11);
    EXPECT_TRUE(Footer->GetDidInc());
    Footer->SetFooterStyle(fsCustomPreview);
    EXPECT_EQ(Grid->GetRowCount(), 11);
    Footer->SetFooterStyle(fsFixedLastRow);
    EXPECT_EQ(Grid->GetRowCount(), 10);
    EXPECT_FALSE(Footer->GetDidInc());
    // Hiding a preview footer gives its row back.
    Footer->SetFooterStyle(fsColumnPreview);
    Footer->SetVisible(false);
    EXPECT_EQ(Grid->GetRowCount(), 10);
}

TEST_F(GridOnForm, FooterStateDoesNotDependOnTheOrderOfVisibleAndStyle)
{
    struct Case {
        const char* Order;
        bool StyleFirst;
        TFooterStyle Style;
        int Footers;
        bool HideLastRow;
    };
    const Case cases[] = {
        { "style, then visible", true, fsColumnPreview, 0, false },
        { "visible, then style", false, fsColumnPreview, 0, false },
        { "style, then visible", true, fsFixedLastRow, 1, true },
        { "visible, then style", false, fsFixedLastRow, 1, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Order) + " " + std::to_string(c.Style));
        TDedOzovedUrad G(Form.get());
        G.SetParent(Form.get());
        TFloatingFooter* Footer = G.GetFloatingFooter();
        if (c.StyleFirst) {
            Footer->SetFooterStyle(c.Style);
            Footer->SetVisible(true);
        } else {
            Footer->SetVisible(true);
            Footer->SetFooterStyle(c.Style);
        }
        EXPECT_EQ(G.GetFixedFooters(), c.Footers);
        EXPECT_EQ(G.GetHideLastRow(), c.HideLastRow);
    }
}

TEST_F(GridOnForm, FilterGlyphsAreLoadedInConditionOrder)
{
    ASSERT_NE(Grid->GetFilterGlyphs(), nullptr);
    EXPECT_EQ(Grid->GetFilterGlyphs()->GetCount(), 9);
}

TEST_F(GridOnForm, LoadingAppliesAStoredZIDLookAndTheAlwaysShowEditorOption)
{
    Grid->IncludeComponentState(csLoading);
    Grid->SetLook(glZID); // only stored while loading: no colours yet
    EXPECT_EQ(Grid->GetSelectionColor(), TColor(0xEACAB6));
    Grid->GetControlLook()->SetFixedGradientHoverFrom(clRed);
    Grid->SetOptions(Grid->GetOptions() + goAlwaysShowEditor);
    Grid->Loaded();
    EXPECT_TRUE(Grid->GetGridLoaded());
    EXPECT_EQ(Grid->GetLook(), glZID);
    EXPECT_EQ(Grid->GetControlLook()->GetFixedGradientHoverFrom(), TColor(0xCFD0D1));
    EXPECT_EQ(Grid->GetControlLook()->GetFixedGradientTo(), TColor(0xC0C0C0));
    EXPECT_TRUE(Grid->GetNavigation()->GetAlwaysEdit());
    EXPECT_FALSE(Grid->GetOptions().Contains(goAlwaysShowEditor));
    // No theme is active: the themed control style falls back to classic.
    EXPECT_EQ(Grid->GetControlLook()->GetControlStyle(), RirEvoz::csClassic);
}

TEST(HTMLHintWindow, StaysInsideTheMonitor)
{
    THTMLHintWindow Hint(nullptr);
    const TRect Monitor = Screen->MonitorFromPoint(TPoint(0, 0))->GetBoundsRect();
    const String Long(400, u'W');
    Hint.ActivateHint(TRect(Monitor.Right - 50, 10, Monitor.Right - 40, 20), Long);
    EXPECT_EQ(Hint.GetLeft() + Hint.GetWidth(), Monitor.Right - 2);
    EXPECT_GT(Hint.GetWidth(), 100);
    Hint.ActivateHint(TRect(10, Monitor.Bottom - 5, 20, Monitor.Bottom), u"<b>bold</b> hint");
    EXPECT_EQ(Hint.GetTop() + Hint.GetHeight(), Monitor.Bottom - 2);
    EXPECT_EQ(Hint.GetLeft(), 10);
    // Mini-HTML gets 16 pixels of room, wide text 8.
    EXPECT_EQ(Hint.GetWidth(), Hint.GetTextWidth() + 16);
    EXPECT_EQ(Hint.GetHeight(), Hint.GetTextHeight() + 4);
}

TEST_F(GridOnForm, RichEditMarksSubAndSuperscript)
{
    auto* Rich = new TLumRichEdit(Grid);
    Rich->SetParent(Form.get());
    Rich->HandleNeeded();
    EXPECT_EQ(Rich->GetGrid(), Grid);
    Rich->SetText(u"H2O and x2");
    struct Case {
        int Start, Length;
        void (TLumRichEdit::*Mark)();
        bool (TLumRichEdit::*Is)();
    };
    const Case cases[] = {
        { 1, 1, &TLumRichEdit::SelSubscript, &TLumRichEdit::IsSelSubscript },
        { 9, 1, &TLumRichEdit::SelSuperscript, &TLumRichEdit::IsSelSuperscript },
        { 1, 1, &TLumRichEdit::SelNormal, &TLumRichEdit::IsSelNormal },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Start);
        Rich->SetSel(c.Start, c.Start + c.Length);
        (Rich->*c.Mark)();
        Rich->SetSel(0, 0);
        Rich->SetSel(c.Start, c.Start + c.Length);
        EXPECT_TRUE((Rich->*c.Is)());
    }
    Rich->SetSel(9, 10);
    EXPECT_FALSE(Rich->IsSelSubscript());
    EXPECT_FALSE(Rich->IsSelNormal());
    // Tab stays in the editor's hands (the grid moves on with it).
    EXPECT_TRUE(Rich->Perform(WM_GETDLGCODE, 0, 0) & DLGC_WANTTAB);
}

TEST_F(GridOnForm, FooterStripPaintsEveryStyle)
{
    Grid->SetCells(0, 9, u"Sum");
    Grid->SetCells(2, 9, u"42");
    Grid->SetCells(2, 3, u"current");
    TFloatingFooter* Footer = Grid->GetFloatingFooter();
    Footer->SetHeight(23);
    Footer->SetVisible(true);
    Footer->SetBorderColor(clRed);
    Footer->SetCustomTemplate(u"Value <#2> and <#70>");
    int FooterPaints = 0;
    Grid->OnPaintFooter = [&FooterPaints](TObject*, int, TRect, TCanvas*) { ++FooterPaints; };
    TFooterPanel* Panel = Grid->GetFooterPanel();
    TBitmap Surface;
    Surface.SetSize(Panel->GetWidth(), Panel->GetHeight());
    for (TFooterStyle Style : { fsFixedLastRow, fsColumnPreview, fsCustomPreview, fsCustomPaint }) {
        SCOPED_TRACE(Style);
        Footer->SetFooterStyle(Style);
        ASSERT_GT(Panel->GetHeight(), 0);
        Panel->PaintTo(Surface.GetCanvas()->GetHandle(), 0, 0);
        // The border line along the top of the painted part.
        if (Style != fsCustomPaint) {
            EXPECT_EQ(Surface.GetCanvas()->GetPixel(10, 0) & 0xFFFFFF, TColor(0x0000FF));
        }
    }
    // Scrolled columns of the last row go through the event, and the custom style.
    EXPECT_GE(FooterPaints, 2);
    EXPECT_EQ(Panel->PaintedWidth(), 5 * 64);
}

TEST(DedOzovedUradFocusWindow, MovingATopLevelWindowPlacesTheRegisteredGridsFocusWindow)
{
    struct TCountingGrid : TDedOzovedUrad {
        using TDedOzovedUrad::TDedOzovedUrad;
        int Placed { 0 };
        void PlaceFocusWindow() override { ++Placed; }
    };
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 300, 200);
    auto* Grid = new TCountingGrid(Form.get());
    Grid->SetParent(Form.get());
    Form->HandleNeeded();

    // Nobody registered: moving asks no grid.
    Form->SetBounds(10, 10, 300, 200);
    EXPECT_EQ(Grid->Placed, 0);

    SetFocusWindowGrid(Grid);
    Form->SetBounds(40, 30, 300, 200);
    EXPECT_EQ(Grid->Placed, 1);
    Form->SetBounds(40, 30, 320, 220); // resized
    EXPECT_EQ(Grid->Placed, 2);
    Grid->SetBounds(5, 5, 100, 100); // a child window is no top-level move
    EXPECT_EQ(Grid->Placed, 2);

    // A grid that goes lets go of its registration.
    delete Grid;
    EXPECT_EQ(GetFocusWindowGrid(), nullptr);
    Form->SetBounds(60, 60, 300, 200);
}

TEST_F(GridOnForm, WheelPanMarkIsDrawnOverWhiteWithItsKeyColourLeftOut)
{
    struct TCase {
        TIntelliPan Pan;
        const char16_t* Resource;
    };
    const TCase Cases[] = { { ipVertical, u"INTLI3" }, { ipHorizontal, u"INTLI2" }, { ipBoth, u"INTLI1" } };
    Form->Show();
    for (const TCase& C : Cases) {
        SCOPED_TRACE(StringToUtf8(C.Resource));
        TBitmap Mark;
        Mark.LoadFromResourceName(nullptr, C.Resource);
        ASSERT_EQ(Mark.GetWidth(), 32);
        ASSERT_EQ(Mark.GetHeight(), 32);
        const TColor Key = Mark.GetCanvas()->GetPixel(0, 0);
        Grid->SetIntelliPan(C.Pan);
        const TPoint At { 120, 80 };
        Grid->DrawWheelPanMark(At);
        int Drawn = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const TColor Source = TColor(Mark.GetCanvas()->GetPixel(x, y) & 0xFFFFFF);
                const TColor Shown = TColor(Grid->GetCanvas()->GetPixel(At.X - 16 + x, At.Y - 16 + y) & 0xFFFFFF);
                if (Source == (Key & 0xFFFFFF)) {
                    ASSERT_EQ(Shown, TColor(0xFFFFFF)) << x << "," << y;
                } else {
                    ASSERT_EQ(Shown, Source) << x << "," << y;
                    ++Drawn;
                }
            }
        EXPECT_GT(Drawn, 20); // a drawing, not an empty square
    }
}

// A cell written by its stored column repaints where it is shown, with or
// without properties, also with a hidden column left of it.
TEST(DedOzovedUradRepaint, AWrittenCellRepaintsWhereItIsShown)
{
    THeadlessSession Session;
    InstallDeviceContextFactory();
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetPosition(poDesigned);
    Form->SetBounds(100, 100, 640, 480);
    auto* Grid = new TDedOzovedUrad(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetBounds(10, 10, 600, 300);
    Grid->SetColCount(5);
    Form->Show();
    Headless::PumpUntilIdle();
    Grid->HideColumn(1); // stored column 3 is shown as column 2
    for (const bool Props : { false, true }) {
        SCOPED_TRACE(Props ? "with properties" : "plain");
        if (Props)
            Grid->SetColors(3, 2, clYellow);
        Headless::PumpUntilIdle();
        ASSERT_TRUE(GetUpdateRegion(Grid->GetHandle()).IsEmpty());
        Grid->SetCellEx(3, 2, Props ? u"with" : u"plain");
        EXPECT_TRUE(TRegion(Grid->CellRect(2, 2)).Subtract(GetUpdateRegion(Grid->GetHandle())).IsEmpty());
    }
}

// The grid's small services: the balloon tooltip window, the colours of the
// active visual style, the version texts and the data binder.

#include <gtest/gtest.h>

#include <memory>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/editors/GridEditorRegistry.h"
#include "grid/edit/VovCombo.h"
#include "grid/edit/VovEdit.h"
#include "grid/edit/VovSpinEdit.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Themes.h"
#include "platform/vcl/ToolTips.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"

namespace {

// Fixture that shows the grid on a form inside a headless session, so window handles such as the
// balloon tooltip can really be created and queried.
struct ServicesGrid : ::testing::Test {
    THeadlessSession Session;
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* Grid = nullptr;

    void SetUp() override
    {
        InstallDeviceContextFactory();
        Form = std::make_unique<TForm>(nullptr);
        // poDesigned keeps the form at the bounds set on the next line instead of letting the form
        // choose its own position.
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 640, 480);
        // The form is passed as owner, so it frees the grid; the fixture never deletes this raw
        // pointer.
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 400, 250);
        Form->Show();
        // Pending messages are handled so the shown form and grid have their windows before a test
        // body runs.
        Application->ProcessMessages();
    }
    // Counts the tools registered in the balloon window; the tests use it to see that repeated
    // setup never adds a second tool.
    LRESULT ToolCount() { return SendMessage(Grid->GetBalloonToolTip(), TTM_GETTOOLCOUNT, 0, 0); }
};

} // namespace

TEST_F(ServicesGrid, BalloonWindowIsMadeOnceAndGoesWithBalloonDone)
{
    // Called before any balloon window exists; the test expects it to leave the handle null rather
    // than fail.
    Grid->BalloonDone(); // nothing made yet: nothing to do
    EXPECT_EQ(Grid->GetBalloonToolTip(), nullptr);

    Grid->GetBalloon()->SetInitialDelay(250);
    Grid->GetBalloon()->SetAutoHideDelay(4000);
    // Enabling creates the window: right after this the handle is set, and the delays read back as
    // 250 ms initial and 4000 ms auto-pop.
    Grid->GetBalloon()->SetEnable(true);
    const HWND Tip = Grid->GetBalloonToolTip();
    ASSERT_NE(Tip, nullptr);
    EXPECT_TRUE(IsWindow(Tip));
    EXPECT_EQ(ToolCount(), 1);
    EXPECT_EQ(SendMessage(Tip, TTM_GETDELAYTIME, TTDT_INITIAL, 0), 250);
    EXPECT_EQ(SendMessage(Tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 4000);

    // A second init keeps the window and its single tool.
    Grid->BalloonInit();
    EXPECT_EQ(Grid->GetBalloonToolTip(), Tip);
    EXPECT_EQ(ToolCount(), 1);

    // Disabling destroys the window and clears the created flag, so the following BalloonDone has
    // nothing to free and BalloonInit makes a fresh window.
    Grid->GetBalloon()->SetEnable(false);
    EXPECT_FALSE(IsWindow(Tip));
    EXPECT_FALSE(Grid->GetBalloonCreated());
    Grid->BalloonDone();
    Grid->BalloonInit();
    EXPECT_TRUE(IsWindow(Grid->GetBalloonToolTip()));
}

TEST_F(ServicesGrid, TransparencyMakesTheTooltipLayeredOnlyAboveZero)
{
    Grid->BalloonInit();
    const HWND Tip = Grid->GetBalloonToolTip();
    // With the default transparency the tooltip is not a layered window.
    EXPECT_EQ(GetWindowLong(Tip, GWL_EXSTYLE) & LONG(WS_EX_LAYERED), 0);

    Grid->GetBalloon()->SetTransparency(55);
    // Applies the new transparency to the existing window.
    Grid->BalloonInitSettings(Tip);
    EXPECT_NE(GetWindowLong(Tip, GWL_EXSTYLE) & LONG(WS_EX_LAYERED), 0);
    BYTE Alpha = 0;
    DWORD Flags = 0;
    ASSERT_TRUE(GetLayeredWindowAttributes(Tip, nullptr, &Alpha, &Flags));
    // Transparency 55 gives alpha 200, which is 255 minus the 55 set.
    EXPECT_EQ(Alpha, 200);
    EXPECT_EQ(Flags & LWA_ALPHA, LWA_ALPHA);
}

TEST_F(ServicesGrid, StyleColorsWithoutAStyleResetOnlyWhenForced)
{
    Grid->SetColor(TColor(0x123456));
    Grid->SetGridLineColor(TColor(0x111111));
    Grid->GetFixedFont()->SetColor(TColor(0x222222));
    // The fixed lines are removed so the forced reset can be seen to turn them back on.
    Grid->SetOptions(Grid->GetOptions() - TGridOptions { goFixedVertLine, goFixedHorzLine });

    // Without force and with no active style, the colours set above survive.
    Grid->ApplyStyleColors(false);
    EXPECT_EQ(Grid->GetColor(), TColor(0x123456));
    EXPECT_EQ(Grid->GetGridLineColor(), TColor(0x111111));

    // Forced with no style: window colours, C0C0C0 grid lines, 808080 fixed lines and the fixed
    // lines option back on.
    Grid->ApplyStyleColors(true);
    EXPECT_EQ(Grid->GetColor(), clWindow);
    EXPECT_EQ(Grid->GetGridLineColor(), TColor(0xC0C0C0));
    EXPECT_EQ(Grid->GetGridFixedLineColor(), TColor(0x808080));
    EXPECT_EQ(Grid->GetFixedFont()->GetColor(), clWindowText);
    EXPECT_EQ(Grid->GetSelectionTextColor(), clWindowText);
    EXPECT_TRUE(Grid->GetOptions().Contains(goFixedVertLine));
    EXPECT_TRUE(Grid->GetOptions().Contains(goFixedHorzLine));
    EXPECT_FALSE(Grid->GetUseVCLStyles());
}

TEST_F(ServicesGrid, ActiveStyleGivesTheGridItsCellColours)
{
    std::vector<String> Names = TStyleManager::GetStyleNames();
    // Takes any style other than the default "Windows"; the test fails when no other style is
    // installed.
    auto Styled = std::find_if(Names.begin(), Names.end(), [](const String& N) { return N != u"Windows"; });
    ASSERT_NE(Styled, Names.end());
    // Restores the default style on scope exit, even after a failed ASSERT, so later tests see an
    // unstyled application.
    struct TRestoreStyle {
        ~TRestoreStyle() { TStyleManager::SetStyle(u"Windows"); }
    } Restore;
    TStyleManager::SetStyle(*Styled);
    // A cell with its own brush colour; under the active style it ends up with the style's
    // normal-cell fill instead.
    Grid->CreateCellProperties(1, 1)->SetBrushColor(TColor(0x0000FF));

    Grid->ApplyStyleColors(true);
    EXPECT_TRUE(Grid->GetUseVCLStyles());
    EXPECT_TRUE(Grid->GetUseScrollStyles());
    TCustomStyleServices* Style = StyleServices();
    TColor Fill = clNone;
    ASSERT_TRUE(Style->GetElementColor(Style->GetElementDetails(tgCellNormal), ecFillColor, Fill));
    EXPECT_EQ(Grid->GetColor(), Fill);
    EXPECT_FALSE(Grid->GetOptions().Contains(goFixedVertLine));
    EXPECT_EQ(Grid->GetCellProperties(1, 1)->GetBrushColor(), Fill);

    // Switching the style services off brings the defaults back.
    Grid->SetUseStyleServices(false);
    EXPECT_FALSE(Grid->GetUseVCLStyles());
    EXPECT_EQ(Grid->GetColor(), clWindow);
}

TEST(GridDataBinder, CountsAndCellsAreOfTheDataArea)
{
    TDedOzovedUrad G(nullptr);
    G.SetColCount(4);
    G.SetRowCount(6);
    G.SetFixedCols(1);
    G.SetFixedRows(1);
    G.SetFixedFooters(1);
    G.SetFixedRightCols(1);
    // The binder view of the same grid addresses only the data area between the fixed column,
    // fixed row, footer and right fixed column.
    VOzuDazeZiravaRiru& Binder = G;

    Binder.BeginUpdate();
    Binder.SetDataColumnCount(3);
    Binder.SetDataRowCount(5);
    Binder.EndUpdate();
    // 3 data columns plus one left and one right fixed column give 5; 5 data rows plus the fixed
    // row and the footer give 7.
    EXPECT_EQ(G.GetColCount(), 5);
    EXPECT_EQ(G.GetRowCount(), 7);
    EXPECT_EQ(Binder.GetDataRowCount(), 5);
    // Matched BeginUpdate and EndUpdate leave the update count at zero.
    EXPECT_EQ(G.GetUpdateCount(), 0);

    // Data coordinates are offset by the fixed column and row: data (0,0) is cell (1,1), (2,4) is
    // cell (3,5), and header 1 is cell (2,0).
    Binder.SetDataCell(0, 0, u"first");
    Binder.SetDataCell(2, 4, u"last");
    Binder.SetDataHeader(1, u"Head");
    EXPECT_EQ(G.GetCellEx(1, 1), u"first");
    EXPECT_EQ(G.GetCellEx(3, 5), u"last");
    EXPECT_EQ(G.GetCellEx(2, 0), u"Head");

    Binder.ClearData();
    EXPECT_EQ(G.GetCellEx(1, 1), u"");
    Binder.SetDataRowCount(0);
    EXPECT_EQ(G.GetRowCount(), 2); // the fixed row and the footer row
    EXPECT_EQ(Binder.GetDataRowCount(), 0);
}

TEST(GridServices, OleColumnDragAndTheEditorHandlers)
{
    TDedOzovedUrad G(nullptr);
    G.SetColCount(3);
    G.SetRowCount(3);
    // Stores column 2 and index 7 as the column drag in progress.
    G.OleColumnDragStart(2, 7, nullptr);
    EXPECT_EQ(G.GetOleDragCol(), 2);
    EXPECT_EQ(G.GetOleDragIndex(), 7);

    // UnitChanged reports the focused cell with the new unit, so focus is put at column 2, row 1
    // first.
    G.SetCol(2);
    G.SetRowEx(1);
    int Col = -1, Row = -1, Button = -1;
    String Unit;
    G.OnUnitChanged = [&](TObject*, int c, int r, const String& U) { Col = c, Row = r, Unit = U; };
    G.OnDropDownFooterButtonClick = [&](TObject*, int c, int r, int b) { Col = c, Row = r, Button = b; };
    G.UnitChanged(nullptr, u"cm");
    EXPECT_EQ(Unit, u"cm");
    EXPECT_EQ(Col, 2);
    EXPECT_EQ(Row, 1);
    // The button number reaches the handler together with the focused cell.
    G.DropDownFooterButtonClick(nullptr, 3);
    EXPECT_EQ(Button, 3);
    G.DropDownHeaderButtonClick(nullptr, 5); // no handler: nothing happens
    EXPECT_EQ(Button, 3);
}

TEST_F(ServicesGrid, ColourTonesReachTheEditorsThatExist)
{
    // Editor factories are registered so the grid's getters can create the editors; the destructor
    // below unregisters all three even after a failed assertion, leaving the registry as before
    // for other tests.
    GridEditorRegistry::Register(edEditBtn, [](TDedOzovedUrad* G) -> TWinControl* { return new TVovEditBtn(G); });
    GridEditorRegistry::Register(edComboEdit, [](TDedOzovedUrad* G) -> TWinControl* { return new TVovComboBox(G); });
    GridEditorRegistry::Register(edSpinEdit, [](TDedOzovedUrad* G) -> TWinControl* { return new TVovSpinEdit(G); });
    struct TUnregister {
        ~TUnregister()
        {
            for (TEditorType Kind : { edEditBtn, edComboEdit, edSpinEdit })
                GridEditorRegistry::Unregister(Kind);
        }
    } Unregister;
    // Each getter creates its editor through the registry; dynamic_cast checks it is the
    // registered type.
    auto* Edit = dynamic_cast<TVovEditBtn*>(Grid->GetEditBtnEditor());
    auto* Combo = dynamic_cast<TVovCustomCombo*>(Grid->GetCombobox());
    auto* Spin = dynamic_cast<TVovSpinEdit*>(Grid->GetSpinEdit());
    ASSERT_TRUE(Edit && Combo && Spin);

    TColorTones Tones;
    Tones.Background = { TColor(0x111111), TColor(0x222222), TColor(0x333333) };
    Tones.Foreground = { TColor(0x444444), TColor(0x555555), TColor(0x666666) };
    Tones.Selected = { TColor(0x777777), TColor(0x888888), TColor(0x999999) };
    Tones.Hover = { TColor(0xAAAAAA), TColor(0xBBBBBB), TColor(0xCCCCCC) };
    // Background[0] becomes the button fill and the grid colour, Background[1] the border,
    // Hover[0] the hot colour and Selected[0] the pressed colour; the combo's border follows the
    // grid colour.
    Grid->SetColorTones(Tones);

    EXPECT_EQ(Edit->GetButton()->GetButtonColor(), TColor(0x111111));
    EXPECT_EQ(Edit->GetButton()->GetButtonColorHot(), TColor(0xAAAAAA));
    EXPECT_EQ(Edit->GetButton()->GetButtonColorDown(), TColor(0x777777));
    EXPECT_EQ(Edit->GetButton()->GetButtonBorderColor(), TColor(0x222222));
    EXPECT_EQ(Spin->GetButton()->GetButtonColor(), TColor(0x111111));
    EXPECT_EQ(Spin->GetButton()->GetButtonColorDown(), TColor(0x777777));
    EXPECT_EQ(Combo->GetButtonColorHot(), TColor(0xAAAAAA));
    EXPECT_EQ(Combo->GetBorderColor(), Grid->GetColor());
    EXPECT_EQ(Grid->GetColor(), TColor(0x111111));
    EXPECT_TRUE(Combo->GetFlat());
}

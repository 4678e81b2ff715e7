#pragma once
// A grid shown on a form with the real data views, for tests whose input
// goes through the window's message path as real input does.

#include <gtest/gtest.h>

#include <memory>

#include "grid/core/DedOzovedUrad.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"

namespace gridviewstest {

struct TShownGrid : ::testing::Test {
    THeadlessSession Session;
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* Grid = nullptr;

    void SetUp() override
    {
        InstallDeviceContextFactory();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(100, 100, 640, 480);
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(10, 10, 500, 400);
        Grid->SetColCount(3);
        Form->Show();
        Headless::PumpUntilIdle();
    }
    // A left click at (DX, DY) inside the cell (display column and row),
    // far apart in time from the one before, so that none pairs into a
    // double click.
    void ClickCell(int ACol, int ARow, int DX, int DY)
    {
        const TRect R = Grid->CellRect(ACol, ARow);
        const TPoint P = Grid->ClientToScreen(TPoint(R.Left + DX, R.Top + DY));
        Session.PassTime(2000);
        Headless::MouseDown(P);
        Headless::PumpUntilIdle();
        Headless::MouseUp(P);
        Headless::PumpUntilIdle();
    }
};

} // namespace gridviewstest

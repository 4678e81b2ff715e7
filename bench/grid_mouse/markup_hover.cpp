// Pointer moves over a shown grid whose cells hold mini-HTML text with two
// links each: every move goes through the window's message path, where the
// grid lays the hovered cell's text out as its painter does and hit-tests
// it. The baseline, in the same process, is the engine's hit test alone on
// the same texts, rectangles and font (what a hover costs at the least).
// Prints the time per move of both and the ratio.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench/CpuTime.h"
#include "grid/core/DedOzovedUrad.h"
#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "platform/win/Window.h"
#include "richtext/MiniHTML.h"

namespace {

constexpr int kCols = 8, kRows = 16, kWidth = 140, kHeight = 40, kMoves = 4000;

String CellText(int c, int r)
{
    return Utf8ToString("row " + std::to_string(r) + " <a href=\"one\">first link</a> and <b>the</b> <a href=\"two\""
        + " title=\"second\">second link of column " + std::to_string(c) + "</a> after");
}

// The pointer's path: across the cells and down the rows, a few pixels a move.
TPoint PointOf(int i)
{
    const int Width = (kCols - 1) * kWidth, Height = (kRows - 1) * kHeight;
    return { 70 + (i * 7) % Width, 30 + (i * 3) % Height };
}

} // namespace

int main()
{
    THeadlessSession Session({ 1400, 900 });
    InstallDeviceContextFactory();
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetPosition(poDesigned);
    Form->SetBounds(0, 0, 1280, 800);
    auto* Grid = new TDedOzovedUrad(Form.get());
    Grid->SetParent(Form.get());
    Grid->SetBounds(0, 0, 1200, 720);
    Grid->SetColCount(kCols);
    Grid->SetRowCount(kRows);
    Grid->SetDefaultColWidth(kWidth);
    Grid->SetDefaultRowHeight(kHeight);
    Grid->SetEnhTextSize(true);
    for (int r = 1; r < kRows; ++r)
        for (int c = 1; c < kCols; ++c)
            Grid->SetCells(c, r, CellText(c, r));
    int Entered = 0;
    Grid->OnAnchorEnter = [&Entered](TObject*, int, int, const String&) { ++Entered; };
    Form->Show();
    Headless::PumpUntilIdle();

    auto Hover = [&] {
        for (int i = 0; i < kMoves; ++i) {
            const TPoint P = PointOf(i);
            Grid->Perform(WM_MOUSEMOVE, 0, LPARAM((P.Y << 16) | P.X));
        }
    };
    // The engine alone, in each move's cell rectangle with the grid's font.
    TBitmap Scratch;
    Scratch.SetSize(1, 1);
    TCanvas* Canvas = Scratch.GetCanvas();
    Canvas->GetFont()->Assign(Grid->GetFont());
    int Hits = 0;
    auto Engine = [&] {
        for (int i = 0; i < kMoves; ++i) {
            const TPoint P = PointOf(i);
            int c = 0, r = 0;
            Grid->MouseToCell(P.X, P.Y, c, r);
            String Anchor, Stripped, Focus, Title, ID, Value, Type;
            int XSize = 0, YSize = 0, Count = 0, Index = -1;
            TRect AnchorRect, ControlRect;
            Hits += VovHTMLE::DrawHTMLText(Canvas, Grid->GetCells(c, r), Grid->CellRect(c, r), nullptr, P.X, P.Y, -1,
                -1, 1, true, false, false, false, false, false, true, false, String(), 1.0, clBlue, clNone, clNone,
                clGray, Anchor, Stripped, Focus, Title, XSize, YSize, Count, Index, AnchorRect, ControlRect, ID, Value,
                Type, nullptr, nullptr, nullptr, 1.0f, 0);
        }
    };
    // Alternating rounds, so warming up favours neither side.
    std::vector<double> Grids, Engines;
    for (int Round = 0; Round < 5; ++Round) {
        Grids.push_back(benchcpu::Time(Hover));
        Engines.push_back(benchcpu::Time(Engine));
    }
    const double GridMs = benchcpu::Median(Grids) * 1000 / kMoves;
    const double EngineMs = benchcpu::Median(Engines) * 1000 / kMoves;
    if (Entered == 0 || Hits == 0)
        std::printf("the pointer never met a link\n");
    std::printf("%d pointer moves over %d x %d cells of mini-HTML with two links\n", kMoves, kCols - 1, kRows - 1);
    std::printf("grid hover %9.4f ms per move   engine hit test alone %9.4f ms per move   ratio %6.2f\n", GridMs,
        EngineMs, EngineMs > 0 ? GridMs / EngineMs : 0.0);
    return 0;
}

// Random sequences of what users and programs do to a shown grid (hiding,
// filtering, sorting, grouping, nodes, row and column changes, edits, check
// boxes, the clipboard, files and exports, find, sums, sizes and looks,
// selections), each played on the grid and on a plain model of its
// documented behaviour and compared after every step. A failure names the
// seed, the step and the steps that led there, cut down to fewer steps
// that still fail.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "tests/support/Fixtures.h"
#include "tests/support/gridops/GridOps.h"

namespace {

// Every sequence is played on a fresh grid on one shown form.
class GridOps : public ::testing::Test {
protected:
    GridOps()
    {
        InstallDeviceContextFactory();
        Form = std::make_unique<TForm>(nullptr);
        Form->SetPosition(poDesigned);
        Form->SetBounds(20, 20, 460, 380);
    }
    THeadlessSession Session;
    testsupport::TempDir Dir;
    std::unique_ptr<TForm> Form;
};

TEST_F(GridOps, FixedSeedsAgreeWithTheModel)
{
    // Seed 84 is a second one with disjunct cells and columns (7 is the
    // other); seed 19 a third with one range selection, which a drag of
    // cells needs (5 and 12 are the others). Seeds 8 to 12 keep the focus
    // row where it was through a sort; of them 9 keeps the row selection
    // by shown row (24 is a second), and 10 has its nodes in stored column
    // 2 (25 is a second). Seed 27 plays a grouping there and back, which
    // the others do not reach. GRIDOPS_SEEDS=first:last plays those seeds
    // instead, for a wider search.
    std::vector<std::uint32_t> Seeds = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 19, 24, 25, 27, 84 };
    const bool Fixed = !std::getenv("GRIDOPS_SEEDS");
    if (const char* Range = std::getenv("GRIDOPS_SEEDS")) {
        unsigned First = 0, Last = 0;
        if (std::sscanf(Range, "%u:%u", &First, &Last) == 2) {
            Seeds.clear();
            for (unsigned s = First; s <= Last; ++s)
                Seeds.push_back(s);
        }
    }
    std::vector<int> Played(std::size_t(gridops::KindCount()), 0);
    for (std::uint32_t Seed : Seeds) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        const gridops::TSetup Setup = gridops::TSetup::From(Seed);
        const std::vector<gridops::TStep> Steps = gridops::RandomSteps(Seed, 150);
        // A step that does not apply where it is met is drawn again.
        const gridops::TFailure Failure
            = gridops::Play(Form.get(), Dir.path().string(), Setup, Steps, gridops::Redrawer(Seed));
        for (std::size_t k = 0; k < Played.size(); ++k)
            Played[k] += Failure.KindsPlayed[k];
        if (!Failure)
            continue;
        // The steps as played replay without drawing again: they are cut down
        // and written as the fuzz target reads them (setup byte, then four
        // bytes a step), for a file of fuzz/regressions/gridops.
        auto Run = [&](const std::vector<gridops::TStep>& S) {
            return gridops::Play(Form.get(), Dir.path().string(), Setup, S);
        };
        const std::vector<gridops::TStep> Cut
            = gridops::Shrink(Failure.PlayedSteps, [&](const std::vector<gridops::TStep>& S) { return bool(Run(S)); });
        std::ostringstream Bytes;
        Bytes << std::hex << Seed;
        for (const gridops::TStep& S : Cut)
            Bytes << " " << int(S.Kind) << " " << int(S.A) << " " << int(S.B) << " " << int(S.C);
        ADD_FAILURE() << "seed " << Seed << " fails at step " << Failure.Step << ":\n"
                      << Failure.Report() << "\ncut down to " << Cut.size() << " steps (bytes " << Bytes.str()
                      << "):\n" << Run(Cut).Report();
    }
    std::ostringstream Counts;
    for (std::size_t k = 0; k < Played.size(); ++k)
        Counts << gridops::KindName(int(k)) << " " << Played[k] << (k + 1 < Played.size() ? ", " : "\n");
    std::printf("steps played by kind: %s", Counts.str().c_str());
    // The fixed seeds reach every kind of step.
    if (Fixed) {
        for (std::size_t k = 0; k < Played.size(); ++k)
            EXPECT_GT(Played[k], 0) << gridops::KindName(int(k)) << " is never played";
    }
}

// A seed plays the same steps to the same end whatever was played before
// it on the same form, so that a failure met in a range of seeds (or by the
// fuzz target, which plays many inputs in one process) shows again when its
// seed is played alone.
TEST_F(GridOps, ASeedPlaysTheSameAfterOtherSeeds)
{
    auto Run = [&](std::uint32_t Seed) {
        return gridops::Play(Form.get(), Dir.path().string(), gridops::TSetup::From(Seed),
            gridops::RandomSteps(Seed, 150), gridops::Redrawer(Seed));
    };
    // Seed 13 draws random numbers into cells, then filters on them.
    const gridops::TFailure First = Run(13);
    Run(12);
    const gridops::TFailure Again = Run(13);
    EXPECT_EQ(First.Played, Again.Played);
    EXPECT_EQ(First.Step, Again.Step);
    EXPECT_EQ(First.Difference, Again.Difference);
}

} // namespace
// Sequences a wider search found, cut down, played as they were found
// (each failed before its mend).
TEST_F(GridOps, FoundSequencesAgreeWithTheModel)
{
    const struct {
        const char* Name;
        std::uint32_t Setup;
        std::vector<gridops::TStep> Steps;
    } Cases[] = {
        // A merged area, rows hidden, then Group: its column removal left
        // the areas to settle, and the hiding of its header rows settled
        // them while the rows were going out, on the wrong rows; the area
        // was dropped with its other cell left covered.
        { "seed 645", 0x285,
            { { 0x3b, 0xdc, 0x33, 0x4 }, { 0x2, 0x2e, 0x24, 0xf6 }, { 0x2b, 0x5a, 0xf3, 0x5b }, { 0x15, 0xfc, 0xf6, 0x7e } } },
        // With SaveHiddenCells, ClearNormalRows read its bound (which counts
        // the hidden columns) as a shown column: hidden column 2 kept its
        // texts and the last column was emptied twice.
        { "seed 3", 0x3, { { 0x2c, 0xda, 0x96, 0x42 }, { 0x6, 0x1, 0x0, 0x0 }, { 0x4a, 0x5c, 0x9, 0xb6 } } },
        // Clearing rows of a group took their level (kept in the node
        // column's cells) with their texts: SubGroup then left them out of
        // their group's span.
        { "seed 481", 0x1e1, { { 0x15, 0xcc, 0x4a, 0xfb }, { 0x4a, 0x76, 0x31, 0x97 }, { 0x17, 0x63, 0x18, 0x98 } } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const gridops::TFailure F = gridops::Play(Form.get(), Dir.path().string(), gridops::TSetup::From(C.Setup), C.Steps);
        EXPECT_FALSE(F) << F.Report();
    }
}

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
        // Find going to a match under the disjunct row selection, the focus
        // on the base of an area over the match's row in the focus column:
        // the focus stayed there, and its row was left unselected.
        { "seed 4970", 0x136a,
            { { 0x42, 0xdf, 0x2c, 0xca }, { 0x41, 0x48, 0x2b, 0xd5 }, { 0x24, 0xfe, 0x7a, 0x40 }, { 0x2b, 0x83, 0x60, 0xeb },
                { 0x42, 0xbb, 0xf9, 0x32 }, { 0x3a, 0xc3, 0x10, 0x4c }, { 0x44, 0x6, 0x14, 0xfb }, { 0x0, 0x2b, 0x33, 0x42 },
                { 0xf, 0xc1, 0x47, 0xd0 }, { 0x2a, 0x9b, 0x3a, 0x8c } } },
        // Group and UnGroup with a box in the last-row footer's row of the
        // grouped column: the column comes back without boxes (see Group).
        { "seed 4995", 0x1383,
            { { 0x42, 0xaf, 0xb3, 0x5d }, { 0x6, 0xfa, 0x11, 0xd5 }, { 0x9, 0x8d, 0xa4, 0xf6 }, { 0x41, 0xfc, 0x10, 0x64 },
                { 0x42, 0xc, 0x14, 0xbd }, { 0x8, 0xbb, 0x7c, 0x24 }, { 0x27, 0x64, 0x7d, 0x8a }, { 0x9, 0x89, 0x8b, 0xc5 },
                { 0x3e, 0xcb, 0x43, 0xfc }, { 0x7, 0x26, 0x49, 0xd4 }, { 0x22, 0xc7, 0x35, 0xd3 }, { 0x45, 0xcc, 0x5c, 0xe2 },
                { 0x26, 0x28, 0xdd, 0x92 }, { 0x14, 0x5f, 0x91, 0x76 }, { 0x34, 0xf3, 0x1a, 0x83 } } },
        // The same as seed 4970, the found column hidden.
        { "seed 5362", 0x14f2,
            { { 0xc, 0xe7, 0x3c, 0x90 }, { 0xd, 0xc4, 0x69, 0x60 }, { 0x42, 0x1b, 0x72, 0xde }, { 0x44, 0x54, 0x93, 0x5b },
                { 0x6, 0x27, 0xd3, 0xbd }, { 0x42, 0x33, 0x7a, 0x29 }, { 0xf, 0x1c, 0xd2, 0xdb }, { 0xf, 0x46, 0xfb, 0x6b },
                { 0x6, 0x5d, 0xe1, 0xab }, { 0xc, 0x86, 0x13, 0x1f }, { 0xf, 0xb0, 0x41, 0x35 }, { 0x2a, 0xa2, 0x1d, 0xdc } } },
        // A paste in the grid's own format over a preview footer's spare row
        // marked it modified; a load after the footer went showed the flag.
        { "seed 5497", 0x1579,
            { { 0x9, 0xd9, 0x7d, 0x54 }, { 0x9, 0x1e, 0xad, 0xa9 }, { 0x3, 0x96, 0x2e, 0xad }, { 0x2c, 0xfb, 0x7b, 0x73 },
                { 0x42, 0x27, 0x68, 0xa2 }, { 0x1e, 0x7, 0xcd, 0x7f }, { 0x26, 0xf2, 0xc8, 0x33 }, { 0x45, 0x29, 0x7e, 0x8d },
                { 0x1c, 0x71, 0x86, 0x23 }, { 0x45, 0x41, 0x63, 0xaa }, { 0x42, 0x1d, 0x22, 0x30 } } },
        // A text file that writes nothing of a group header row leaves its
        // undo entries standing.
        { "seed 5615", 0x15ef,
            { { 0x15, 0x94, 0xf7, 0x22 }, { 0x0, 0x4b, 0xc0, 0xe8 }, { 0x6, 0xc9, 0xa2, 0x6a }, { 0x3d, 0xba, 0xef, 0x48 },
                { 0x38, 0x94, 0x27, 0x5c } } },
        // The same as seed 5497, a column preview, rows out of view.
        { "seed 5783", 0x1697,
            { { 0x42, 0x74, 0xd, 0xc1 }, { 0x3, 0x31, 0x30, 0x1d }, { 0x42, 0xf4, 0x86, 0xb6 }, { 0x32, 0x7a, 0xaa, 0x88 },
                { 0x2c, 0x13, 0x81, 0x3f }, { 0x9, 0x1, 0x71, 0x89 }, { 0x41, 0xf1, 0x2b, 0x1d }, { 0x1e, 0x89, 0x17, 0xd0 },
                { 0x45, 0xc5, 0xc1, 0xdd }, { 0x1e, 0x6c, 0x11, 0xc7 }, { 0x1c, 0xb6, 0x7, 0x8f }, { 0x45, 0xa5, 0x69, 0x74 },
                { 0x42, 0xce, 0x8b, 0x36 } } },
        // A cell file loaded over an area reaching into the last column,
        // hidden: the clear took the area as one in view and emptied the
        // covered cell's own text.
        { "seed 5822", 0x16be,
            { { 0xc, 0xe3, 0x84, 0x34 }, { 0xc, 0x50, 0xb5, 0x5 }, { 0xd, 0x90, 0x35, 0x99 }, { 0x8, 0xe4, 0x89, 0x30 },
                { 0x42, 0xd7, 0xee, 0x28 }, { 0x6, 0xd9, 0xba, 0xca }, { 0x27, 0xbd, 0x85, 0xac }, { 0x3b, 0x82, 0xee, 0xdf },
                { 0xd, 0xfd, 0xa8, 0xc0 }, { 0xd, 0x14, 0x7b, 0xfb }, { 0xd, 0xe9, 0xe2, 0x41 }, { 0x32, 0x2c, 0x9f, 0x4e },
                { 0x42, 0x53, 0x78, 0x87 } } },
        // A cut of a selected column in the grid's own format takes the
        // last-row footer's cell with its colour, as every cell's.
        { "seed 7729", 0x1e31,
            { { 0x2, 0x84, 0x7c, 0xdf }, { 0x25, 0x5b, 0xfd, 0x63 }, { 0x25, 0xf6, 0x97, 0xf9 }, { 0x15, 0x31, 0x99, 0x2b },
                { 0x27, 0xe0, 0xbd, 0x87 }, { 0x2f, 0x27, 0x28, 0x48 }, { 0x46, 0x29, 0x6f, 0x67 }, { 0x10, 0x28, 0x37, 0xae },
                { 0x15, 0x88, 0xe6, 0xd0 }, { 0x16, 0x58, 0xd2, 0x3d }, { 0x45, 0x91, 0xb8, 0x47 }, { 0x2c, 0xff, 0xb4, 0x7 },
                { 0x26, 0xb2, 0x9b, 0x18 } } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const gridops::TFailure F = gridops::Play(Form.get(), Dir.path().string(), gridops::TSetup::From(C.Setup), C.Steps);
        EXPECT_FALSE(F) << F.Report();
    }
}

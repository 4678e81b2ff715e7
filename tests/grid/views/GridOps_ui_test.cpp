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
    // 2 (25 is a second). GRIDOPS_SEEDS=first:last plays those seeds
    // instead, for a wider search.
    std::vector<std::uint32_t> Seeds = { 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 17, 19, 24, 25, 84 };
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
        // A change undone in a group header, the header's text column
        // hidden, the grid's text file saved and loaded back: the file held
        // no cell of the header row, and the redo still applies to it.
        { "seed 4605", 0x11fd,
            { { 0x15, 0xec, 0x9f, 0x28 }, { 0x0, 0xb4, 0x2e, 0xd2 }, { 0x38, 0x8a, 0x76, 0x4 }, { 0x6, 0xb1, 0x5, 0xf8 }, { 0x3d, 0x98, 0x76, 0x52 }, { 0x38, 0x3f, 0xaf, 0x29 } } },
        // ToggleCheckBox on a covered cell whose own box does not show:
        // the grid took the covered cell's box and wrote "Y" over the
        // base's text.
        { "seed 4426", 0x114a,
            { { 0x28, 0x6a, 0xcf, 0x4a }, { 0x12, 0x11, 0x2c, 0xc9 }, { 0x2, 0xa6, 0x41, 0xe7 }, { 0x42, 0xcb, 0xbc, 0x7c }, { 0xa, 0xf6, 0x9, 0x71 }, { 0x40, 0xb6, 0x61, 0xa4 }, { 0x26, 0x36, 0xfb, 0xe5 }, { 0x38, 0xd0, 0x3c, 0x8e }, { 0x13, 0x53, 0xac, 0x38 }, { 0xd, 0x44, 0x88, 0xbd }, { 0x9, 0x9, 0x10, 0xdc }, { 0x3b, 0xaf, 0xaf, 0x85 }, { 0x40, 0x4f, 0x9a, 0x33 }, { 0x42, 0x2c, 0x6c, 0x5a }, { 0x9, 0x95, 0x92, 0x2d }, { 0x12, 0x63, 0x61, 0x2a }, { 0xb, 0x89, 0xbd, 0x14 }, { 0x41, 0xef, 0x4f, 0xae }, { 0x6, 0xa3, 0xb4, 0xc4 }, { 0x1, 0x2e, 0x0, 0x40 } } },
        // A group sum over a column whose merged area's base column is
        // hidden: the area's number went to the first column in view.
        { "seed 3505", 0xdb1,
            { { 0x37, 0x36, 0xf2, 0x51 }, { 0x8, 0xc2, 0x60, 0x55 }, { 0xe, 0xa0, 0xc2, 0x11 }, { 0x15, 0x37, 0x26, 0xbb }, { 0x3a, 0x43, 0xdc, 0x8b }, { 0x44, 0x56, 0xa0, 0x7e }, { 0x19, 0xef, 0x9d, 0xad }, { 0x6, 0x55, 0x35, 0x61 }, { 0x47, 0xed, 0xac, 0xec } } },
        // A search going to a match in a row a filter took out below the
        // rows in view selected the preview footer's spare row, whose
        // flag then stayed for the row a load added there.
        { "seed 4332", 0x10ec,
            { { 0x45, 0x91, 0xef, 0x58 }, { 0x12, 0xc5, 0x6c, 0x98 }, { 0x39, 0xf0, 0x96, 0xcd }, { 0x45, 0x79, 0x8a, 0x45 }, { 0x42, 0xb3, 0x67, 0xe4 } } },
        // The XML export with the last-row footer and a merged area: the
        // model read the footer's line as a row in view past the last one.
        { "seed 3280", 0xcd0,
            { { 0x9, 0x3, 0x31, 0xd6 }, { 0x42, 0xc4, 0x2d, 0x86 }, { 0x8, 0x58, 0x6d, 0xbc }, { 0x6, 0x5, 0x1f, 0x2 }, { 0x44, 0x2c, 0x10, 0x4f }, { 0x45, 0x34, 0x6c, 0x52 }, { 0x30, 0xb2, 0x36, 0x32 } } },
        // A moved row emptied whole: its merged area, whose last column
        // (the grid's last) was hidden, counted as wholly in view and was
        // freed, leaving the hidden column loose.
        { "seed 2425", 0x979,
            { { 0x25, 0x8, 0xac, 0x84 }, { 0x42, 0x47, 0xd3, 0xbc }, { 0x3e, 0xc7, 0x5, 0x7 }, { 0x9, 0xae, 0x1c, 0x14 }, { 0x26, 0xe1, 0xde, 0x81 }, { 0x3b, 0xf0, 0xf6, 0x3d }, { 0x6, 0x73, 0xbd, 0x83 }, { 0x40, 0xc1, 0xf4, 0xce } } },
        // A search going to a row whose cell in the focus column a merged
        // area covers, the focus on the area already: the focus row's
        // selection, cleared for the match, was not given back.
        { "seed 4420", 0x1144,
            { { 0x8, 0x7a, 0xb6, 0x4e }, { 0xa, 0xa9, 0x75, 0x79 }, { 0x6, 0x3, 0x47, 0x4e }, { 0x42, 0x3c, 0xd, 0xb6 }, { 0x42, 0xb3, 0xc9, 0x2b }, { 0xc, 0x41, 0xd9, 0x13 }, { 0x8, 0xe6, 0xf7, 0x8b }, { 0x42, 0x5d, 0x99, 0xd7 }, { 0x12, 0xbc, 0x86, 0xe1 }, { 0x8, 0x4a, 0x7d, 0xe7 }, { 0x4, 0xb7, 0x9e, 0x80 }, { 0x8, 0xe1, 0x69, 0xcc }, { 0x9, 0x72, 0xdf, 0xd }, { 0x5, 0x91, 0x72, 0x18 }, { 0x13, 0xb4, 0x76, 0xa7 }, { 0x9, 0x6a, 0xb0, 0x9c }, { 0x9, 0x21, 0xaf, 0xfb }, { 0xf, 0xbe, 0x5f, 0xf3 }, { 0xc, 0x2e, 0xdf, 0x36 }, { 0x24, 0x2e, 0xf5, 0xb8 }, { 0x4, 0x55, 0x9, 0xc6 }, { 0x9, 0x58, 0x6f, 0xe3 }, { 0x2, 0x38, 0xe, 0x6d }, { 0x7, 0xd, 0x10, 0x1c }, { 0x44, 0xa0, 0x47, 0x12 }, { 0x39, 0xa0, 0x8f, 0xee } } },
        { "seed 2777", 0xad9,
            { { 0x15, 0x51, 0x78, 0x52 }, { 0x6, 0xb1, 0xd1, 0xf5 }, { 0x1c, 0xe0, 0x21, 0xf4 }, { 0x3d, 0xf4, 0x50, 0x30 }, { 0x17, 0xab, 0xa6, 0x8d }, { 0x38, 0xea, 0x1, 0x3e } } },
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Name);
        const gridops::TFailure F = gridops::Play(Form.get(), Dir.path().string(), gridops::TSetup::From(C.Setup), C.Steps);
        EXPECT_FALSE(F) << F.Report();
    }
}

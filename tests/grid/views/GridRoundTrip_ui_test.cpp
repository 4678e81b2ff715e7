// What the grid saves comes back as saved. Each seed builds a grid in the
// states the model of tests/support/gridops plays (rows and columns out of
// view, filters, nodes, groups, merged areas, footers, empty lines and
// cells), fills its cells with texts of every kind (line breaks, tabs,
// quotes, delimiters, spaces at the ends, numbers in two locales, markup,
// entity-like sequences, non-ASCII and emoji, long texts) and saves it in
// every format, CSV with every delimiter, then reads each file into a grid
// of its own and loads files of every format into the same grid, comparing
// every cell, the lines out of view too, with what the format keeps
// (tests/README.md, "What the grid's files bring back").

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/grid/views/GridOpsForm.h"
#include "tests/support/gridops/GridOps.h"

namespace {

class GridRoundTrip : public gridviewstest::TGridOpsForm { };

// GRIDOPS_SEEDS=first:last plays those seeds instead of the fixed ones (1 to
// 3000 take some minutes), without the check that every format is reached.
TEST_F(GridRoundTrip, EveryFormatBringsBackWhatItKeeps)
{
    // Even seeds lean on rows and columns, odd ones on filters, groups and
    // nodes, which suppress rows instead of hiding them; 3 and 13 show the
    // row check boxes, 7 selects disjunct cells, 5 and 12 one range; 9, 10,
    // 12 and 13 leave the focus row where a sort found it, 10 with its
    // nodes in stored column 2.
    std::vector<std::uint32_t> Seeds = { 1, 2, 3, 4, 5, 6, 7, 9, 10, 12, 13, 16 };
    const bool Fixed = !gridops::SeedsFromEnvironment(Seeds);
    std::set<std::string> Reached;
    for (std::uint32_t Seed : Seeds) {
        SCOPED_TRACE("seed " + std::to_string(Seed));
        std::vector<gridops::TStep> Steps = gridops::RandomSteps(Seed, 40);
        for (const gridops::TStep& S : gridops::RoundTripSteps(Seed))
            Steps.push_back(S);
        const gridops::TFailure Failure = gridops::Play(Form.get(), Dir.path().string(), gridops::TSetup::From(Seed),
            Steps, gridops::Redrawer(Seed));
        for (const gridops::TStep& S : Failure.PlayedSteps)
            Reached.insert(gridops::SaveBackName(S));
        if (Failure) {
            ADD_FAILURE() << "seed " << Seed << " fails at step " << Failure.Step << ":\n"
                          << Failure.Report() << "\n"
                          << gridops::CutDown(Form.get(), Dir.path().string(), Seed, Failure);
        }
    }
    if (Fixed) {
        for (const std::string& Name : gridops::SaveBackNames()) {
            EXPECT_TRUE(Reached.contains(Name)) << Name << " is never saved and read back";
        }
    }
}

} // namespace

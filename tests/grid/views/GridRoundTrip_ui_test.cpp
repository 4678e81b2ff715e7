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

#include <memory>
#include <set>
#include <string>

#include "platform/gdi/Gdi.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Headless.h"
#include "tests/support/Fixtures.h"
#include "tests/support/gridops/GridOps.h"

namespace {

class GridRoundTrip : public ::testing::Test {
protected:
    GridRoundTrip()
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

// GRIDOPS_SEEDS=first:last plays those seeds instead of the fixed ones (1 to
// 3000 take some minutes), without the check that every format is reached.
TEST_F(GridRoundTrip, EveryFormatBringsBackWhatItKeeps)
{
    // Even seeds lean on rows and columns, odd ones on filters, groups and
    // nodes; 3 and 9 suppress rows, 7 selects disjunct cells, 5 and 12 one
    // range, 10 has its nodes in stored column 2.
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
        if (Failure)
            ADD_FAILURE() << "seed " << Seed << " fails at step " << Failure.Step << ":\n"
                          << Failure.Report() << "\n"
                          << gridops::CutDown(Form.get(), Dir.path().string(), Seed, Failure);
    }
    if (Fixed)
        for (const std::string& Name : gridops::SaveBackNames())
            EXPECT_TRUE(Reached.contains(Name)) << Name << " is never saved and read back";
}

} // namespace

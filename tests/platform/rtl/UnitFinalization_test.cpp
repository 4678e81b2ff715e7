#include "platform/rtl/UnitFinalization.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace {

// The end runs once per process, so each case runs in a child of its own
// and writes down the order the steps ran in.
std::string g_order;

void Note(const char* step)
{
    if (!g_order.empty())
        g_order += ' ';
    g_order += step;
}

[[noreturn]] void Report()
{
    std::fprintf(stderr, "order: %s.\n", g_order.c_str());
    std::_Exit(0);
}

TEST(UnitFinalizationDeathTest, TheProgramEndsFirstThenEachUnitNewestFirst)
{
    EXPECT_EXIT(
        {
            AddUnitFinalization([] { Note("unit1"); });
            AddProgramFinalization([] { Note("forms"); });
            AddUnitFinalization([] { Note("unit2"); });
            AddProgramFinalization([] { Note("screen"); });
            FinalizeUnits();
            FinalizeUnits(); // a second end does nothing
            Report();
        },
        ::testing::ExitedWithCode(0), "order: screen forms unit2 unit1\\.");
}

TEST(UnitFinalizationDeathTest, AStepThatFailsLeavesTheOthersToRun)
{
    EXPECT_EXIT(
        {
            AddUnitFinalization([] { Note("unit1"); });
            AddUnitFinalization([] { throw std::runtime_error("disk gone"); });
            AddProgramFinalization([] { throw 7; });
            FinalizeUnits();
            Report();
        },
        ::testing::ExitedWithCode(0), "A finalisation step failed\n(.|\n)*disk gone(.|\n)*order: unit1\\.");
}

// A unit started while the forms are destroyed, or by another unit's end,
// is finalised as well; the forms never outlive a unit.
TEST(UnitFinalizationDeathTest, UnitsStartedDuringTheEndAreFinalisedToo)
{
    EXPECT_EXIT(
        {
            AddUnitFinalization([] { Note("unit1"); });
            AddProgramFinalization([] {
                Note("forms");
                AddUnitFinalization([] {
                    Note("late");
                    AddUnitFinalization([] { Note("later"); });
                });
            });
            FinalizeUnits();
            Report();
        },
        ::testing::ExitedWithCode(0), "order: forms late later unit1\\.");
}

} // namespace

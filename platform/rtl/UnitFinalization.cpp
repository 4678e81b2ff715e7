#include "platform/rtl/UnitFinalization.h"

#include <cstdio>
#include <exception>
#include <mutex>
#include <vector>

namespace {

struct TSteps {
    std::mutex Lock;
    std::vector<std::function<void()>> Program;
    std::vector<std::function<void()>> Units;
};

// Never destroyed: units start and register from anywhere, static
// initialisers included, and the flag must still answer after the
// process's statics are gone.
TSteps& Steps()
{
    static auto* steps = new TSteps;
    return *steps;
}

bool g_finalized = false;

// Takes the last step of `list`; empty when none is left.
std::function<void()> TakeLast(std::vector<std::function<void()>>& list)
{
    std::lock_guard guard(Steps().Lock);
    if (list.empty())
        return {};
    std::function<void()> step = std::move(list.back());
    list.pop_back();
    return step;
}

void RunAll(std::vector<std::function<void()>>& list)
{
    while (std::function<void()> step = TakeLast(list)) {
        try {
            step();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "A finalisation step failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "A finalisation step failed\n");
        }
    }
}

} // namespace

void AddUnitFinalization(std::function<void()> Step)
{
    TSteps& steps = Steps();
    std::lock_guard guard(steps.Lock);
    steps.Units.push_back(std::move(Step));
}

void AddProgramFinalization(std::function<void()> Step)
{
    TSteps& steps = Steps();
    std::lock_guard guard(steps.Lock);
    steps.Program.push_back(std::move(Step));
}

void FinalizeUnits()
{
    if (g_finalized)
        return;
    g_finalized = true;
    TSteps& steps = Steps();
    RunAll(steps.Program);
    RunAll(steps.Units);
}

#pragma once
// Doubling benches: a reader of input that a user or a page can make as
// large as it likes must take time that grows with the input, not with its
// square. Each one is timed on an input of size n and on one of size 2n in
// the same process, in eleven rounds of one run of each (CPU seconds of the
// measuring thread; a run should take some tens of milliseconds). The ratio
// is the median of the rounds' own ratios: a round's two runs meet the
// machine in the same state (their order turns from round to round), so a
// busy or slowed spell of the shared machine falls on both sides of a
// round's ratio, and the median passes over the rounds it hit unevenly. The
// times printed are the best of each size. About 2 is linear, 4 quadratic.

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "bench/CpuTime.h"

namespace benchdoubling {

// Linear time with room for noise and for an n log n sort.
constexpr double kGoal = 2.3;

struct TDoubling {
    std::string Name;
    long N { 0 };
    double Small { 0 }; // the best CPU seconds at n
    double Large { 0 }; // the best CPU seconds at 2n
    double Ratio { 0 }; // the median of the rounds' ratios
    bool Meets() const { return Ratio <= kGoal; }
};

// Rounds of one untimed preparation and one timed run of each size, the
// order turned every round.
template<class PA, class A, class PB, class B>
TDoubling Rounds(std::string Name, long N, int Reps, PA&& PrepareA, A&& RunA, PB&& PrepareB, B&& RunB)
{
    TDoubling D { std::move(Name), N, 1e9, 1e9, 0 };
    std::vector<double> Ratios;
    for (int Rep = 0; Rep < Reps; ++Rep) {
        double TA = 0, TB = 0;
        if (Rep % 2 == 0) {
            PrepareA();
            TA = benchcpu::Time(RunA);
            PrepareB();
            TB = benchcpu::Time(RunB);
        } else {
            PrepareB();
            TB = benchcpu::Time(RunB);
            PrepareA();
            TA = benchcpu::Time(RunA);
        }
        D.Small = std::min(D.Small, TA);
        D.Large = std::min(D.Large, TB);
        Ratios.push_back(TA > 0 ? TB / TA : 0);
    }
    D.Ratio = benchcpu::Median(Ratios);
    return D;
}

// Whether KeepFreedMemory changed the allocator's settings in this process.
inline bool& FreedMemoryKept()
{
    static bool Kept = false;
    return Kept;
}

// The allocator keeps what a run frees for the next one. Otherwise it
// hands large blocks back after each run and the next one faults them in
// again, a cost of the kernel's memory accounting that weighs on the larger
// input more than twice (seen with a reader whose instruction count grows
// 1.95 times) and says nothing of the reader.
inline void KeepFreedMemory()
{
    static const bool Done = [] {
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
        mallopt(M_TOP_PAD, 256 << 20);
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        FreedMemoryKept() = true;
        return true;
    }();
    (void)Done;
}

// Make(n) builds an input of size n once per size (not timed); Run(input)
// reads it and must leave it as it was.
template<class Make, class Run>
TDoubling Measure(std::string Name, long N, Make&& MakeInput, Run&& RunOn, int Reps = 11)
{
    KeepFreedMemory();
    const auto Small = MakeInput(N);
    const auto Large = MakeInput(2 * N);
    auto Nothing = [] { };
    return Rounds(std::move(Name), N, Reps, Nothing, [&] { RunOn(Small); }, Nothing, [&] { RunOn(Large); });
}

// For readers a long-running program meets after others: on the heap as
// such a program has it, not as KeepFreedMemory leaves it (the allocator
// gives freed memory back to the system above whatever the program still
// holds, and takes it again a page fault at a time), after the reader ran
// on inputs of other sizes (Others: multiples of n), the sizes strictly
// alternated: each run follows one of the other size, as when a program
// loads one document after another (a round that turned the order would
// run a size after itself). The two inputs are made first, and nothing of
// the bench's own is made between the runs: made later, it would lie above
// the memory the runs took and keep all of it the program's, as nothing in
// a program keeps its heap's top on purpose. A bench that uses it runs
// before any KeepFreedMemory of its process: the allocator's settings
// cannot be put back.
template<class Make, class Run>
TDoubling MeasureOnUsedHeap(std::string Name, long N, Make&& MakeInput, Run&& RunOn,
    std::initializer_list<double> Others = { 0.3, 2.5, 0.7, 1.5 }, int Reps = 11)
{
    if (FreedMemoryKept())
        Name += " [allocator settings of an earlier bench: run it alone]";
    const auto Small = MakeInput(N);
    const auto Large = MakeInput(2 * N);
    for (const double Factor : Others)
        RunOn(MakeInput(long(double(N) * Factor)));
    TDoubling D { std::move(Name), N, 1e9, 1e9, 0 };
    std::vector<double> Ratios;
    Ratios.reserve(std::size_t(Reps));
    for (int Rep = 0; Rep < Reps; ++Rep) {
        const double TA = benchcpu::Time([&] { RunOn(Small); });
        const double TB = benchcpu::Time([&] { RunOn(Large); });
        D.Small = std::min(D.Small, TA);
        D.Large = std::min(D.Large, TB);
        Ratios.push_back(TA > 0 ? TB / TA : 0);
    }
    D.Ratio = benchcpu::Median(Ratios);
    return D;
}

// For readers that change or use up their input: Make(n) runs before every
// timed run.
template<class Make, class Run>
TDoubling MeasureFresh(std::string Name, long N, Make&& MakeInput, Run&& RunOn, int Reps = 11)
{
    KeepFreedMemory();
    decltype(MakeInput(N)) Small {}, Large {};
    return Rounds(
        std::move(Name), N, Reps, [&] { Small = MakeInput(N); }, [&] { RunOn(Small); },
        [&] { Large = MakeInput(2 * N); }, [&] { RunOn(Large); });
}

// A reader run several times over its input. Where the input and what the
// reader builds outgrow a cache at 2n but not at n, the ratio shows 2.2 to
// 2.7 for a reader whose count of instructions grows twice (a scan of 512 Ki
// against 1 Mi characters crossed a core's 2 MB cache). Both sizes belong
// on one side of every cache: text read several times a run, at most 1 MB
// at 2n (the tens of milliseconds a steady figure needs), or documents
// whose parsed form takes tens of megabytes at n.
template<class Run>
auto Repeated(int Times, Run RunOn)
{
    return [Times, RunOn](const auto& Input) {
        for (int i = 0; i < Times; ++i)
            RunOn(Input);
    };
}

// "<name>: n=1000 12.3 ms, 2n 24.9 ms, ratio 2.02 (goal <= 2.3: meets)"
inline void Print(const TDoubling& D)
{
    std::printf("%s: n=%ld %.1f ms, 2n %.1f ms, ratio %.2f%s\n", D.Name.c_str(), D.N, D.Small * 1e3, D.Large * 1e3,
        D.Ratio, benchcpu::Goal(D.Ratio, kGoal).c_str());
    std::fflush(stdout);
}

// The line, and the figures as counters of a Google Benchmark state, for
// programs made of benchmarks (run each with Iterations(1)).
template<class State>
void Report(State& S, const TDoubling& D)
{
    Print(D);
    S.counters["n"] = double(D.N);
    S.counters["n_ms"] = D.Small * 1e3;
    S.counters["2n_ms"] = D.Large * 1e3;
    S.counters["ratio"] = D.Ratio;
    S.SetLabel(benchcpu::Goal(D.Ratio, kGoal));
}

} // namespace benchdoubling

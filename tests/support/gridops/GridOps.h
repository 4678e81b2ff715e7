#pragma once
// Random sequences of what users and programs do to a string grid, played
// on a real grid and on a plain model of it side by side, and compared
// after every step: the stored texts of every stored row, what each shown
// row and column shows, the row flags, the check boxes, the nodes, the
// selections and the focus, row heights, column widths and cell colours.
// The model states what a sound grid does. The unit test plays fixed
// seeds; the fuzz target lets its input bytes choose the steps.
//
// The model is a table of stored rows in stored order; a row in view or
// out of it says so itself (hidden by the program, by a filter pass, by a
// closed node). Rows in view keep the places they had among the stored
// rows: moving or sorting rows in view never moves a hidden row, so a
// hidden row always comes back between the rows it stood between.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class TForm;

namespace gridops {

// One step: its kind and three numbers that it reads against the state it
// meets (which row, which column, which variant).
struct TStep {
    std::uint8_t Kind { 0 };
    std::uint8_t A { 0 }, B { 0 }, C { 0 };
};

// The grid a sequence starts from: chosen by the first number of a run.
struct TSetup {
    bool Suppress { false }; // the filter and nodes suppress rows instead of hiding them
    bool Hotmail { false };  // column 0 shows each row's selection as a check box
    bool Range { false };    // one range selection instead of disjunct rows
    bool Cells { false };    // disjunct cells and columns instead of disjunct rows
    int Rows { 8 };          // data rows below the header row
    bool MoveOnSort { true }; // the focus row moves with its row through a sort
    bool Persistent { true }; // the disjunct row selection is kept by stored row
    int NodeCol { 0 };        // the stored column whose cells carry the nodes
    static TSetup From(std::uint32_t Value);
};

// Where a sequence went wrong: the step, the steps played up to it (as
// read) and what differs; and, failing or not, the steps as played and
// how many of each kind.
struct TFailure {
    int Step { -1 };
    std::vector<std::string> Played;
    std::string Difference;
    std::vector<TStep> PlayedSteps;
    std::vector<int> KindsPlayed;
    explicit operator bool() const { return Step >= 0; }
    std::string Report() const;
};

// Another step in place of one that does not apply where it is met.
using TRedraw = std::function<TStep()>;

// Plays Steps on a fresh grid on Form and its model; stops at the first
// difference. Folder: where files may be written. A step that does not
// apply is skipped, or with Redraw replaced by a few draws until one
// applies. With the environment variable GRIDOPS_TRACE set every step
// played is written to stderr.
TFailure Play(TForm* Form, const std::string& Folder, const TSetup& Setup, const std::vector<TStep>& Steps,
    const TRedraw& Redraw = nullptr);

int KindCount();
// Whether random sequences draw the kind (a kind still being built is not).
bool KindDrawn(int Kind);
const char* KindName(int Kind);

// Count steps drawn from a seed: an even seed leans on rows and columns,
// an odd one on filters, groups and nodes.
std::vector<TStep> RandomSteps(std::uint32_t Seed, int Count);
// Draws steps the way RandomSteps(Seed, ...) does, from a stream of its own.
TRedraw Redrawer(std::uint32_t Seed);
// The steps four bytes each (a short end is padded with zeros).
std::vector<TStep> StepsFromBytes(const std::uint8_t* Data, std::size_t Size);

// Fewer steps that still fail (Fails tells): whole runs and single steps
// are dropped while the failure stays, within Budget replays.
std::vector<TStep> Shrink(std::vector<TStep> Steps, const std::function<bool(const std::vector<TStep>&)>& Fails,
    int Budget = 400);

// A failing sequence cut down (Shrink) and played again: the steps as the
// fuzz target reads them (setup value, then four numbers a step, in hex)
// and what the shorter sequence reports.
std::string CutDown(TForm* Form, const std::string& Folder, std::uint32_t SetupValue, const TFailure& Failure);

// GRIDOPS_SEEDS=first:last in place of Seeds; true when it named them.
bool SeedsFromEnvironment(std::vector<std::uint32_t>& Seeds);

// The round trips a seed plays after its random steps: the grid saved in
// every format (CSV with every delimiter) and read into a grid of its own,
// then its own files and other grids' files of every format loaded into it,
// all with texts of every kind; the options drawn from Seed.
std::vector<TStep> RoundTripSteps(std::uint32_t Seed);
// The format (and CSV's delimiter) a step that saves and reads back takes,
// empty for a step of another kind; and every one there is.
std::string SaveBackName(const TStep& Step);
std::vector<std::string> SaveBackNames();

} // namespace gridops

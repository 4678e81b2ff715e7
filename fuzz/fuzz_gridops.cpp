// What users and programs do to a shown string grid, in an order the input
// chooses: the first byte sets up the grid (how many rows, whether filters
// and nodes hide or suppress rows), every following four bytes are one
// step (its kind and what it reads against the grid: a row, a column, a
// variant). Each step is played on the grid and on a plain model of its
// documented behaviour; any difference, an error the program would show or
// an exception aborts with the steps that led there.
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "platform/vcl/Forms.h"
#include "tests/support/gridops/GridOps.h"

namespace {

TForm* g_gridops_form = nullptr;
std::string g_folder;

// At most this many steps are read: a longer input only repeats states.
constexpr std::size_t kMaxSteps = 200;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UsePrivateFolders();
    g_gridops_form = fuzz::ShownForm(460, 380);
    g_folder = StringToUtf8(fuzz::InputFile("gridops.csv", "")) + ".d";
    std::filesystem::create_directories(g_folder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const gridops::TSetup Setup = gridops::TSetup::From(data[0]);
    std::vector<gridops::TStep> Steps = gridops::StepsFromBytes(data + 1, size - 1);
    if (Steps.size() > kMaxSteps)
        Steps.resize(kMaxSteps);
    const gridops::TFailure Failure = gridops::Play(g_gridops_form, g_folder, Setup, Steps);
    if (Failure) {
        std::fprintf(stderr, "gridops: the grid and its model differ %s\n", Failure.Report().c_str());
        std::abort();
    }
    return 0;
}

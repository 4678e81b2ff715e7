// The road a user takes at the end of a capture: a CSV of 100,000 listings
// of 15 fields (non-ASCII names, quoted fields holding commas and quotes,
// one row in ten with opening hours on two lines) loaded into the results
// view's grid with LoadFromCSV and saved with SaveToXLS. Against it, in the
// same run, LibreOffice's headless conversion of the same file (a private
// profile, the UTF-8 CSV import filter), the tool a user would pick instead.
// Both sides are wall time (LibreOffice runs its own processes), best of
// three, the two taken in turns so that a busy spell of the machine falls
// on both alike. The grid's road runs in a child process each time, so its peak
// memory is its own: printed is the road's peak and what the save added
// over the memory the loaded grid held. The workbook is then read back and
// checked cell for cell against the fields written.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include "bench/CpuTime.h"
#include "grid/core/DedOzovedUrad.h"
#include "platform/rtl/FileUtils.h"
#include "platform/vcl/Forms.h"

namespace {

// CSV_TO_XLSX_ROWS=n runs on n rows (for a profiler).
const int kRows = std::getenv("CSV_TO_XLSX_ROWS") ? std::atoi(std::getenv("CSV_TO_XLSX_ROWS")) : 100000;
constexpr int kCols = 15;
constexpr int kReps = 3;
constexpr double kGoal = 0.12;

using Table = std::vector<std::vector<std::string>>;

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The fields of a captured listing, in UTF-8.
std::string ListingField(int Col, int Row)
{
    static const char* const Names[] = { "Smith & Sons Plumbing", "Café Zürich", "Łódź Deli, \"the original\"",
        "Northside Électrique", "Blue Gum Florist", "Ōsaka Sushi 大阪" };
    static const char* const Suburbs[] = { "Millers Point", "Surry Hills", "Newtown", "Glebe", "Manly", "Bondi" };
    const std::string r = std::to_string(Row);
    switch (Col) {
    case 0: return Names[Row % 6];
    case 1: return "Plumbers, Gas Fitters & Électriciens";
    case 2: return "Level 3, " + std::to_string(10 + Row % 90) + " Kent Street";
    case 3: return Suburbs[Row % 6];
    case 4: return "NSW";
    case 5: return std::to_string(2000 + Row % 900);
    case 6: return "(02) 9" + std::to_string(1000000 + Row % 8999999);
    case 7: return "0400 " + std::to_string(100000 + Row * 7 % 899999);
    case 8: return "info@listing" + r + ".example.com, sales@listing" + r + ".example.com";
    case 9: return "https://www.listing" + r + ".example.com/";
    case 10: return "https://www.directory.example/listing/" + r;
    case 11: return "-33.8" + std::to_string(600 + Row % 300);
    case 12: return "151.20" + std::to_string(10 + Row % 90);
    case 13: return Row % 10 == 0 ? "Open today\r\n8am – 5pm" : "Open today 8am – 5pm";
    default: return "\"Best pies\" in town, since 19" + std::to_string(50 + Row % 50) + " — «très bon»";
    }
}

// Every field in quotes, inner quotes doubled, CR LF after each record.
std::string CsvText(const Table& T)
{
    std::string Out;
    for (const auto& Row : T) {
        for (std::size_t c = 0; c < Row.size(); ++c) {
            if (c)
                Out += ',';
            Out += '"';
            for (char ch : Row[c]) {
                if (ch == '"')
                    Out += '"';
                Out += ch;
            }
            Out += '"';
        }
        Out += "\r\n";
    }
    return Out;
}

long StatusKB(const char* Key)
{
    std::ifstream In("/proc/self/status");
    std::string Line;
    while (std::getline(In, Line))
        if (Line.rfind(Key, 0) == 0)
            return std::atol(Line.c_str() + std::strlen(Key));
    return 0;
}

// Sets the process's peak resident size back to what is resident now, so
// the next peak read is that of the step that follows. False when the
// kernel does not allow it.
bool ResetPeak()
{
    const int Fd = ::open("/proc/self/clear_refs", O_WRONLY | O_CLOEXEC);
    if (Fd < 0)
        return false;
    const bool Done = ::write(Fd, "5", 1) == 1;
    ::close(Fd);
    return Done;
}

struct TRoad {
    double Load { 0 }, Save { 0 };
    double PeakMB { 0 };       // the process's peak over the whole road
    double SaveAddedMB { -1 }; // the save's peak over what the loaded grid held
    bool Done { false };
};

// The results view's grid as the main window makes it.
TDedOzovedUrad* MakeGrid(TForm& Form)
{
    auto* Grid = new TDedOzovedUrad(&Form);
    Grid->SetParent(&Form);
    Grid->SetBounds(0, 0, 1200, 700);
    Form.HandleNeeded();
    Grid->SetColCount(25);
    Grid->SetRowCount(50);
    Grid->SetFixedRows(0);
    Grid->SetFixedCols(0);
    return Grid;
}

// The grid's road in this process.
TRoad GridRoad(const String& Csv, const String& Xlsx)
{
    TRoad R;
    auto Form = std::make_unique<TForm>(nullptr);
    Form->SetBounds(0, 0, 1280, 800);
    TDedOzovedUrad* Grid = MakeGrid(*Form);
    Grid->SetDelimiter(u',');
    auto t = std::chrono::steady_clock::now();
    Grid->LoadFromCSV(Csv);
    R.Load = Seconds(t);
    const double LoadPeak = double(StatusKB("VmHWM:"));
    const long Held = StatusKB("VmRSS:");
    const bool Reset = ResetPeak();
    t = std::chrono::steady_clock::now();
    Grid->SaveToXLS(Xlsx, false);
    R.Save = Seconds(t);
    const double SavePeak = double(StatusKB("VmHWM:"));
    R.PeakMB = std::max(LoadPeak, SavePeak) / 1024;
    if (Reset)
        R.SaveAddedMB = (SavePeak - double(Held)) / 1024;
    R.Done = true;
    return R;
}

// The grid's road in a child process, so that its memory figures are its
// own and no run inherits the heap of the one before.
TRoad GridRoadInChild(const String& Csv, const String& Xlsx)
{
    int Pipe[2];
    if (::pipe(Pipe) != 0)
        return {};
    std::fflush(nullptr);
    const pid_t Child = ::fork();
    if (Child == 0) {
        ::close(Pipe[0]);
        TRoad R;
        try {
            R = GridRoad(Csv, Xlsx);
        } catch (const Exception& E) {
            std::fprintf(stderr, "the grid's road failed: %s\n", StringToUtf8(E.Message).c_str());
        }
        const bool Written = ::write(Pipe[1], &R, sizeof R) == ssize_t(sizeof R);
        ::_exit(Written ? 0 : 1);
    }
    ::close(Pipe[1]);
    TRoad R;
    if (Child < 0 || ::read(Pipe[0], &R, sizeof R) != ssize_t(sizeof R))
        R = {};
    ::close(Pipe[0]);
    if (Child > 0)
        ::waitpid(Child, nullptr, 0);
    return R;
}

struct TOffice {
    double Seconds { 0 };
    double PeakMB { 0 };
    bool Done { false };
};

// LibreOffice's command line tool, where one is installed.
std::string OfficeProgram()
{
    for (const char* Name : { "/usr/bin/soffice", "/usr/local/bin/soffice", "/usr/bin/libreoffice" })
        if (::access(Name, X_OK) == 0)
            return Name;
    return {};
}

// One headless conversion of the CSV to a workbook: comma-separated,
// double-quoted, UTF-8 (character set 76), from line 1; its own profile
// folder so a desktop's running instance is neither used nor disturbed.
TOffice OfficeConvert(const std::string& Program, const std::string& Profile, const std::string& Csv,
    const std::string& OutDir)
{
    TOffice O;
    const std::string Env = "-env:UserInstallation=file://" + Profile;
    const auto t = std::chrono::steady_clock::now();
    const pid_t Child = ::fork();
    if (Child == 0) {
        const int Null = ::open("/dev/null", O_RDWR);
        ::dup2(Null, 1);
        ::dup2(Null, 2);
        ::execl(Program.c_str(), Program.c_str(), Env.c_str(), "--headless", "--norestore", "--convert-to", "xlsx",
            "--infilter=CSV:44,34,76,1", "--outdir", OutDir.c_str(), Csv.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (Child < 0)
        return O;
    int Status = 0;
    rusage Usage {};
    ::wait4(Child, &Status, 0, &Usage);
    O.Seconds = Seconds(t);
    // The largest of the process and its waited-for descendants.
    O.PeakMB = double(Usage.ru_maxrss) / 1024;
    O.Done = WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
    return O;
}

// Reads the workbook back through the grid and compares every cell with
// the fields written: a number-like text comes back as the same text, and a
// sheet's line break as the grid's CR LF.
bool WorkbookHolds(const String& Xlsx, const Table& T)
{
    auto Form = std::make_unique<TForm>(nullptr);
    TDedOzovedUrad* Grid = MakeGrid(*Form);
    Grid->LoadFromXLS(Xlsx);
    if (Grid->GetRowCount() != int(T.size()) || Grid->GetColCount() < kCols)
        return false;
    for (std::size_t r = 0; r < T.size(); ++r)
        for (int c = 0; c < Grid->GetColCount(); ++c)
            if (Grid->GetCells(c, int(r)) != (c < kCols ? Utf8ToString(T[r][std::size_t(c)]) : String()))
                return false;
    return true;
}

} // namespace

int main()
{
    Table Cells(static_cast<std::size_t>(kRows));
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kCols; ++c)
            Cells[std::size_t(r)].push_back(ListingField(c, r));
    const std::string Text = CsvText(Cells);

    const String Folder = GetPrivateTempDirectory();
    const String Csv = Folder + u"listings.csv";
    const String Xlsx = Folder + u"listings.xlsx";
    {
        std::ofstream Out(StringToUtf8(Csv), std::ios::binary);
        Out << Text;
    }
    std::printf("CSV to workbook: %d listings of %d fields, %.1f MB of CSV (wall time, best of %d)\n", kRows, kCols,
        double(Text.size()) / 1e6, kReps);

    const std::string Office = OfficeProgram();
    const std::string Profile = StringToUtf8(Folder) + "office-profile";
    const std::string OfficeOut = StringToUtf8(Folder) + "office";
    if (!Office.empty()) {
        ::mkdir(OfficeOut.c_str(), 0700);
        // The first start makes the profile: a user's is there already.
        OfficeConvert(Office, Profile, StringToUtf8(Csv), OfficeOut);
    }

    TRoad Best;
    Best.Load = Best.Save = 1e30;
    TOffice Other;
    Other.Seconds = 1e30;
    bool RoadFailed = false, OfficeFailed = false;
    for (int i = 0; i < kReps; ++i) {
        const TRoad R = GridRoadInChild(Csv, Xlsx);
        RoadFailed = RoadFailed || !R.Done;
        if (R.Done && R.Load + R.Save < Best.Load + Best.Save) {
            Best.Load = R.Load;
            Best.Save = R.Save;
        }
        Best.PeakMB = std::max(Best.PeakMB, R.PeakMB);
        Best.SaveAddedMB = std::max(Best.SaveAddedMB, R.SaveAddedMB);
        if (!Office.empty()) {
            const TOffice O = OfficeConvert(Office, Profile, StringToUtf8(Csv), OfficeOut);
            OfficeFailed = OfficeFailed || !O.Done;
            Other.Seconds = std::min(Other.Seconds, O.Seconds);
            Other.PeakMB = std::max(Other.PeakMB, O.PeakMB);
        }
    }
    if (RoadFailed) {
        std::printf("the grid's road failed\n");
        return 1;
    }
    const bool Same = WorkbookHolds(Xlsx, Cells);
    std::printf("grid: LoadFromCSV %7.1f ms + SaveToXLS %7.1f ms = %7.1f ms   peak %6.1f MB, the save added %6.1f MB%s\n",
        Best.Load * 1000, Best.Save * 1000, (Best.Load + Best.Save) * 1000, Best.PeakMB, Best.SaveAddedMB,
        Same ? "" : "  RESULTS DIFFER");
    if (Office.empty()) {
        std::printf("LibreOffice is not installed (scripts/setup installs libreoffice-calc-nogui): "
                    "the comparison is skipped\n");
    } else if (OfficeFailed) {
        std::printf("LibreOffice's conversion failed: the comparison is skipped\n");
    } else {
        std::printf("LibreOffice --convert-to xlsx %7.1f ms   peak %6.1f MB\n", Other.Seconds * 1000, Other.PeakMB);
        const double Ratio = (Best.Load + Best.Save) / Other.Seconds;
        std::printf("ratio %5.3f%s\n", Ratio, benchcpu::Goal(Ratio, kGoal).c_str());
    }
    DeleteFile(Csv);
    DeleteFile(Xlsx);
    std::error_code Ignored;
    std::filesystem::remove_all(Profile, Ignored);
    std::filesystem::remove_all(OfficeOut, Ignored);
    return Same ? 0 : 1;
}

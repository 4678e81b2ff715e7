// The application's road through a big grid: AutoSizeColumns(False, 4) over
// 100,000 rows of 15 listing texts, against two loops over the same strings
// in the same order and fonts: one that shapes each string with HarfBuzz and
// sums its advances (the floor of measuring), and one that builds a pango
// layout per string (the way the widths were measured before). Then the
// program's own tab switch to the spreadsheet view on 100,000 captured lines
// (the memo's lines into the grid, then the column sizing) against the fill
// alone, and Clear of the whole grid against emptying a std::vector table.

#include <hb.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "grid/core/DedOzovedUrad.h"
#include "platform/gdi/Gdi.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/vcl/ComCtrls.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/Memo.h"

namespace {

// GRID_AUTOSIZE_ROWS=n runs on n rows (for a profiler).
const int kRows = std::getenv("GRID_AUTOSIZE_ROWS") ? std::atoi(std::getenv("GRID_AUTOSIZE_ROWS")) : 100000;
constexpr int kCols = 15;
constexpr int kReps = 3;

double Seconds(std::chrono::steady_clock::time_point from)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - from).count();
}

// The fields of a captured listing, varied by row.
String ListingField(int Col, int Row)
{
    static const char* const Names[] = { "Smith & Sons Plumbing", "Harbour View Dental", "Oak Street Bakery",
        "Northside Electrical", "Blue Gum Florist" };
    const std::string r = std::to_string(Row);
    std::string s;
    switch (Col) {
    case 0: s = Names[Row % 5]; break;
    case 1: s = std::to_string(10 + Row % 90) + " Main Street"; break;
    case 2: s = "Springfield"; break;
    case 3: s = "VIC"; break;
    case 4: s = std::to_string(3000 + Row % 900); break;
    case 5: s = "(03) 9" + std::to_string(1000000 + Row % 8999999); break;
    case 6: s = "0400 " + std::to_string(100000 + Row * 7 % 899999); break;
    case 7: s = "http://www.listing" + r + ".example.com"; break;
    case 8: s = "info@listing" + r + ".example.com"; break;
    case 9: s = "Plumbers & Gas Fitters"; break;
    case 10: s = "https://www.directory.example/listing/" + r; break;
    case 11: s = Row % 3 ? "Open today 8am - 5pm" : ""; break;
    case 12: s = "Listing " + r; break;
    case 13: s = std::to_string(Row % 5) + " reviews"; break;
    default: s = "Field " + std::to_string(Col) + " of " + r; break;
    }
    return Utf8ToString(s);
}

// The pango font a VCL font paints with.
PangoFontDescription* DescriptionOf(TFont* Font)
{
    HDC DC = CreateCompatibleDC(nullptr);
    SelectObject(DC, Font->GetHandle());
    gdi::TFont& Selected = *gdi::DCOf(DC)->State.Font;
    gdi::EnsureFontDescription(Selected);
    PangoFontDescription* Desc = pango_font_description_copy(Selected.Desc);
    DeleteDC(DC);
    return Desc;
}

struct TBench {
    std::unique_ptr<TForm> Form;
    TDedOzovedUrad* Grid { nullptr };
    // The texts as a table, row 0 the headers.
    std::vector<std::vector<String>> Table;
    // The same texts in UTF-8, for the pango loop.
    std::vector<std::vector<std::string>> Utf8;

    TBench()
    {
        Form = std::make_unique<TForm>(nullptr);
        Form->SetBounds(0, 0, 1280, 800);
        Grid = new TDedOzovedUrad(Form.get());
        Grid->SetParent(Form.get());
        Grid->SetBounds(0, 0, 1200, 700);
        Form->HandleNeeded();
        Grid->SetFixedCols(0);
        Grid->SetColCount(kCols);
        Grid->SetRowCount(kRows + 1);
        Table.resize(kRows + 1);
        Utf8.resize(kRows + 1);
        for (int c = 0; c < kCols; ++c)
            Table[0].push_back(Utf8ToString("Column " + std::to_string(c + 1)));
        for (int r = 1; r <= kRows; ++r)
            for (int c = 0; c < kCols; ++c)
                Table[std::size_t(r)].push_back(ListingField(c, r));
        for (int r = 0; r <= kRows; ++r)
            for (const String& Text : Table[std::size_t(r)])
                Utf8[std::size_t(r)].push_back(StringToUtf8(Text));
        Fill();
    }

    // The baseline's table is filled along with the grid, so both free
    // texts that were allocated the same way.
    std::vector<std::vector<String>> Copy;

    void Fill()
    {
        Copy.assign(Table.size(), std::vector<String>(kCols));
        Grid->BeginUpdate();
        for (int r = 0; r <= kRows; ++r)
            for (int c = 0; c < kCols; ++c) {
                const String& Text = Table[std::size_t(r)][std::size_t(c)];
                Grid->SetCells(c, r, Text);
                Copy[std::size_t(r)][std::size_t(c)] = Text;
            }
        Grid->EndUpdate();
    }

    double AutoSize()
    {
        for (int c = 0; c < kCols; ++c)
            Grid->SetColWidths(c, 64);
        const auto t = std::chrono::steady_clock::now();
        Grid->AutoSizeColumns(false, 4);
        return Seconds(t);
    }

    // One HarfBuzz shaping per string with the font the grid measures it in
    // (the header row in the fixed font), advances summed, column by column.
    double HarfBuzzBaseline()
    {
        PangoFontDescription* Descs[2] = { DescriptionOf(Grid->GetFixedFont()), DescriptionOf(Grid->GetFont()) };
        hb_font_t* Fonts[2];
        PangoFont* Loaded[2];
        for (int i = 0; i < 2; ++i) {
            Loaded[i] = pango_font_map_load_font(gdi::SharedFontMap(), gdi::SharedPangoContext(), Descs[i]);
            Fonts[i] = pango_font_get_hb_font(Loaded[i]);
        }
        hb_buffer_t* Buffer = hb_buffer_create();
        std::vector<hb_position_t> Widest(kCols, 0);
        const auto t = std::chrono::steady_clock::now();
        for (int c = 0; c < kCols; ++c) {
            for (int r = 0; r <= kRows; ++r) {
                const String& Text = Table[std::size_t(r)][std::size_t(c)];
                hb_buffer_clear_contents(Buffer);
                hb_buffer_add_utf16(Buffer, reinterpret_cast<const uint16_t*>(Text.data()), int(Text.size()), 0,
                    int(Text.size()));
                hb_buffer_guess_segment_properties(Buffer);
                hb_shape(Fonts[r == 0 ? 0 : 1], Buffer, nullptr, 0);
                unsigned Count = 0;
                const hb_glyph_position_t* Positions = hb_buffer_get_glyph_positions(Buffer, &Count);
                hb_position_t Sum = 0;
                for (unsigned i = 0; i < Count; ++i)
                    Sum += Positions[i].x_advance;
                Widest[std::size_t(c)] = std::max(Widest[std::size_t(c)], Sum);
            }
        }
        const double s = Seconds(t);
        hb_buffer_destroy(Buffer);
        for (int i = 0; i < 2; ++i) {
            g_object_unref(Loaded[i]);
            pango_font_description_free(Descs[i]);
        }
        return s;
    }

    // One pango layout per string, its logical width in pixels: the widths
    // as the grid paints them.
    double PangoBaseline(std::vector<int>& Widest)
    {
        PangoFontDescription* Descs[2] = { DescriptionOf(Grid->GetFixedFont()), DescriptionOf(Grid->GetFont()) };
        Widest.assign(kCols, 0);
        const auto t = std::chrono::steady_clock::now();
        for (int c = 0; c < kCols; ++c) {
            for (int r = 0; r <= kRows; ++r) {
                const std::string& Text = Utf8[std::size_t(r)][std::size_t(c)];
                PangoLayout* Layout = pango_layout_new(gdi::SharedPangoContext());
                pango_layout_set_font_description(Layout, Descs[r == 0 ? 0 : 1]);
                pango_layout_set_text(Layout, Text.data(), int(Text.size()));
                PangoRectangle Logical;
                pango_layout_get_pixel_extents(Layout, nullptr, &Logical);
                Widest[std::size_t(c)] = std::max(Widest[std::size_t(c)], Logical.width);
                g_object_unref(Layout);
            }
        }
        const double s = Seconds(t);
        for (PangoFontDescription* Desc : Descs)
            pango_font_description_free(Desc);
        return s;
    }

    double Clear()
    {
        const auto t = std::chrono::steady_clock::now();
        Grid->Clear();
        return Seconds(t);
    }

    double ClearBaseline()
    {
        const auto t = std::chrono::steady_clock::now();
        for (auto& Row : Copy)
            std::vector<String>(Row.size()).swap(Row);
        return Seconds(t);
    }
};

// The results of a capture of kRows listings, as the crawl writes them.
String CapturedLine(int Row)
{
    String Line;
    for (int c = 0; c < kCols; ++c) {
        Line += c == 0 ? u"\"" : u"\",\"";
        Line += ListingField(c, Row);
    }
    return Line + u"\"";
}

// The main window's spreadsheet tab: the fill alone (the hidden button) and
// the tab change that fills and sizes the columns, best of kReps each.
void TabSwitch(double& Fill, double& Switch)
{
    const std::filesystem::path Settings
        = std::filesystem::temp_directory_path() / ("quarrytide-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(Settings);
    setenv("QUARRYTIDE_REGISTRY_DIR", Settings.c_str(), 1);
    InstallDeviceContextFactory();
    {
        TfrmMyBrowser Main(nullptr);
        TStrings* Lines = Main.mmResults->GetLines();
        Lines->BeginUpdate();
        Lines->Clear();
        for (int r = 1; r <= kRows; ++r)
            Lines->Add(CapturedLine(r));
        Lines->EndUpdate();
        Fill = Switch = 1e30;
        for (int i = 0; i < kReps; ++i) {
            auto t = std::chrono::steady_clock::now();
            Main.ToolButton3Click(Main.ToolButton3);
            Fill = std::min(Fill, Seconds(t));
            Main.PageControl1->SetActivePage(Main.tbResults);
            // The results changed since the fill, as after a capture: the
            // tab fills the view again.
            Lines->Add(CapturedLine(0));
            Lines->Delete(Lines->GetCount() - 1);
            Main.PageControl1->SetActivePage(Main.tbSaveToExcel);
            t = std::chrono::steady_clock::now();
            Main.PageControl1Change(Main.PageControl1);
            Switch = std::min(Switch, Seconds(t));
        }
    }
    std::filesystem::remove_all(Settings);
}

} // namespace

int main()
{
    std::printf("A grid of %d rows of %d listing texts (best of %d runs; the pango loop once)\n", kRows, kCols, kReps);
    TBench B;
    // GRID_AUTOSIZE_ONLY: only the sizing, for a profiler.
    if (std::getenv("GRID_AUTOSIZE_ONLY")) {
        for (int i = 0; i < kReps; ++i)
            B.AutoSize();
        return 0;
    }
    double Grid = 1e30, HarfBuzz = 1e30;
    for (int i = 0; i < kReps; ++i) {
        HarfBuzz = std::min(HarfBuzz, B.HarfBuzzBaseline());
        Grid = std::min(Grid, B.AutoSize());
    }
    std::vector<int> Widest;
    const double Pango = B.PangoBaseline(Widest);
    // The widths must be the painted texts plus the frame and padding.
    int Mismatches = 0;
    const int Frame = B.Grid->XYOffsetWidth() + 2 * B.Grid->GetGridLineWidth() + 2 + 4;
    for (int c = 0; c < kCols; ++c)
        if (B.Grid->GetColWidths(c) != Widest[std::size_t(c)] + Frame)
            ++Mismatches;
    std::printf("AutoSizeColumns(False, 4) %8.1f ms   HarfBuzz advance sums %8.1f ms   pango layouts %8.1f ms%s\n",
        Grid * 1000, HarfBuzz * 1000, Pango * 1000, Mismatches ? "   WIDTHS DIFFER FROM THE PAINTED TEXTS" : "");
    std::printf("AutoSizeColumns vs HarfBuzz advance sums (goal <= 1.5): ratio %.2f\n", Grid / HarfBuzz);
    std::printf("AutoSizeColumns vs pango layout per string (goal <= 0.1): ratio %.3f\n", Grid / Pango);

    double Fill = 0, Switch = 0;
    TabSwitch(Fill, Switch);
    std::printf("Spreadsheet tab on %d captured lines: fill %8.1f ms   tab switch (fill and sizing) %8.1f ms\n", kRows,
        Fill * 1000, Switch * 1000);
    std::printf("tab switch vs fill (goal <= 2): ratio %.2f\n", Switch / Fill);

    double GridClear = 1e30, BaseClear = 1e30;
    for (int i = 0; i < kReps; ++i) {
        if (i > 0)
            B.Fill();
        BaseClear = std::min(BaseClear, B.ClearBaseline());
        GridClear = std::min(GridClear, B.Clear());
    }
    std::printf("Clear                     %8.1f ms   emptying a std::vector table %8.1f ms   ratio %5.2f "
                "(goal <= 3)\n",
        GridClear * 1000, BaseClear * 1000, GridClear / BaseClear);
    return 0;
}

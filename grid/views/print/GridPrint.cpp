// Print jobs and page layout: the grid's Print*, PrintPreview* and
// PrintDraw* operations, and the engine's page layout (column widths,
// fitting, column pages, row pages, margins, new pages).

#include "grid/views/print/GridPrintJob.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "grid/core/util/GridUtils.h"
#include "platform/gdi/Printer.h"
#include "platform/rtl/MathUtils.h"
#include "platform/vcl/Printers.h"

namespace {

// The grid's Print*, PrintPreview* and PrintDraw* calls feed three entry points: PrintRange for
// the printer, PreviewRange for a display canvas, and DrawRange for one page on any canvas. Print
// and preview first run a counting job, unless FastPrint is set, to learn the page count and fill
// the row-height cache, then let OnPrintStart narrow the pages before the drawing job runs. Each
// TGridPrintJob runs Prepare, ComputePrintColumnWidths, FitToPage and SplitColumnPages in that
// order. It then walks the rows of each column page, starting a new page when the next row would
// cross the bottom margin. The jobs share their state through the grid's FPrint: PrintRect,
// MaxWidths, Indents, CacheRowHeights and Fontscalefactor. An optional recorder hears page
// operations.
TGridPrintRecorder& Recorder()
{
    static TGridPrintRecorder R;
    return R;
}

// Restores a canvas's mapping mode, origins and objects when a job ends.
struct TMappingScope {
    TCanvas* Canvas;
    int Saved;
    // SaveDC takes a snapshot when the job starts, and the destructor restores it, so the
    // MM_LOMETRIC mapping and viewport origin that Prepare sets do not outlive the job; Refresh
    // makes the canvas pick up the restored DC state.
    explicit TMappingScope(TCanvas* C) : Canvas(C), Saved(SaveDC(C->GetHandle())) { }
    ~TMappingScope()
    {
        RestoreDC(Canvas->GetHandle(), Saved);
        Canvas->Refresh();
    }
};

bool IsTop(TPrintPosition P)
{
    return P == DedOzovedUrad::ppTopLeft || P == DedOzovedUrad::ppTopRight || P == DedOzovedUrad::ppTopCenter;
}

bool IsBottom(TPrintPosition P)
{
    return P == DedOzovedUrad::ppBottomLeft || P == DedOzovedUrad::ppBottomRight
        || P == DedOzovedUrad::ppBottomCenter;
}

// Rounds halves to the even neighbour: 2.5 gives 2, 3.5 gives 4.
int Rnd(double v) { return int(RoundHalfEven(v)); }

} // namespace

// Record tests the recorder before each call, so installing an empty one turns recording off.
void SetGridPrintRecorder(TGridPrintRecorder R) { Recorder() = std::move(R); }

// ---- the grid's operations ----

int TDedOzovedUrad::MapFontHeight(int pointsize) const
{
    // Points become 0.1 mm at 254/72 per point, scaled by Fontscalefactor and made negative as a
    // font height; for example, 10 pt at factor 1 gives -TruncToInt(35.27) = -35.
    return -TruncToInt(pointsize * 254.0 / 72.0 * FPrint.Fontscalefactor);
}

// The inverse conversion without sign or scale factor, truncating: 35 gives TruncToInt(9.92) = 9.
int TDedOzovedUrad::MapFontSize(int Height) { return TruncToInt(Height * 72.0 / 254.0); }

void TDedOzovedUrad::Print()
{
    TGridPrintJob::PrintRange(*this, TGridRect { 0, 0, GetColCount() - 1, GetRowCount() - 1 }, false);
}

void TDedOzovedUrad::PrintSelection() { TGridPrintJob::PrintRange(*this, GridRectOf(ShownSelection()), false); }

void TDedOzovedUrad::PrintRect(const TGridRect& Gridrect) { TGridPrintJob::PrintRange(*this, Gridrect, false); }

void TDedOzovedUrad::PrintSelectedRows()
{
    // Takes the whole grid with SelectedOnly set; RowPrinted and ColumnPrinted then drop the
    // unselected rows and columns.
    TGridPrintJob::PrintRange(*this, TGridRect { 0, 0, GetColCount() - 1, GetRowCount() - 1 }, true);
}

// Columns are filtered by the same SelectedOnly flag in ColumnPrinted, so this runs the same job
// as the rows variant.
void TDedOzovedUrad::PrintSelectedCols() { PrintSelectedRows(); }

void TDedOzovedUrad::PrintPreview(TCanvas* Canvas, TRect Displayrect)
{
    TGridPrintJob::PreviewRange(*this, Canvas, Displayrect, TGridRect { 0, 0, GetColCount() - 1, GetRowCount() - 1 },
        false);
}

void TDedOzovedUrad::PrintPreviewRect(TCanvas* Canvas, TRect Displayrect, const TGridRect& Gridrect)
{
    TGridPrintJob::PreviewRange(*this, Canvas, Displayrect, Gridrect, false);
}

void TDedOzovedUrad::PrintPreviewSelection(TCanvas* Canvas, TRect Displayrect)
{
    TGridPrintJob::PreviewRange(*this, Canvas, Displayrect, GridRectOf(ShownSelection()), false);
}

void TDedOzovedUrad::PrintPreviewSelectedRows(TCanvas* Canvas, TRect Displayrect)
{
    TGridPrintJob::PreviewRange(*this, Canvas, Displayrect, TGridRect { 0, 0, GetColCount() - 1, GetRowCount() - 1 },
        true);
}

void TDedOzovedUrad::PrintPreviewSelectedCols(TCanvas* Canvas, TRect Displayrect)
{
    PrintPreviewSelectedRows(Canvas, Displayrect);
}

void TDedOzovedUrad::PrintDraw(TCanvas* Canvas, TRect DrawRect)
{
    // One page only, with no counting pass and no export notifications.
    TGridPrintJob::DrawRange(*this, Canvas, DrawRect, TGridRect { 0, 0, GetColCount() - 1, GetRowCount() - 1 });
}

void TDedOzovedUrad::PrintDrawRect(TCanvas* Canvas, TRect DrawRect, const TGridRect& Gridrect)
{
    TGridPrintJob::DrawRange(*this, Canvas, DrawRect, Gridrect);
}

int TDedOzovedUrad::PrinterLandscapeAngle()
{
    const String Name = Printer()->GetPrinterName();
    // DC_ORIENTATION gives the rotation of landscape relative to portrait in degrees; an empty
    // printer name is passed as null, and any answer other than 90 or 270 is reported as 0.
    const int Angle = DeviceCapabilities(Name.empty() ? nullptr : reinterpret_cast<LPCWSTR>(Name.c_str()), nullptr,
        DC_ORIENTATION, nullptr, nullptr);
    return Angle == 90 || Angle == 270 ? Angle : 0;
}

// ---- starting jobs ----

namespace {

TGridRect Normalized(TGridRect R)
{
    // Loops run from Left to Right and from Top to Bottom, so a selection made backwards, such as
    // Left 5 and Right 1, becomes 1..5.
    if (R.Left > R.Right)
        std::swap(R.Left, R.Right);
    if (R.Top > R.Bottom)
        std::swap(R.Top, R.Bottom);
    return R;
}

// The export hook hears the start and the end of a job, also when it fails.
struct TExportScope {
    TDedOzovedUrad& G;
    bool Armed { true };
    // Start is sent when the scope is built, and done is sent on every exit, exceptions included,
    // unless Armed has been cleared; -1 stands for no row.
    explicit TExportScope(TDedOzovedUrad& Grid) : G(Grid) { G.ExportNotification(esExportStart, -1); }
    ~TExportScope()
    {
        if (Armed)
            G.ExportNotification(esExportDone, -1);
    }
};

} // namespace

void TGridPrintJob::PrintRange(TDedOzovedUrad& G, const TGridRect& Range, bool SelectedOnly)
{
    TGridPrintState& P = G.FPrint;
    TPrintSettings& S = *G.GetPrintSettings();
    TPrinter* Prn = Printer();
    TExportScope Hook(G);
    P.PrintRect = Normalized(Range);
    // Drops heights measured by an earlier job; the counting pass fills the cache again so that
    // drawing breaks pages at the same rows.
    P.UseCacheRowHeights = false;
    P.CacheRowHeights.clear();
    // A document that is already printing keeps its orientation.
    if (!Prn->GetPrinting() && !S.GetUseDefaultOrientation())
        Prn->SetOrientation(S.GetOrientation());
    // The page in 0.1 mm from the printer's page in device pixels.
    const int Dpi = 600;
    // Page pixels are taken at 600 dpi and turned into 0.1 mm, so 4800 px gives 2032; the counting
    // pass sizes its page from this rectangle in Prepare's default branch.
    P.PrevRect = TRect(0, 0, Rnd(254.0 / Dpi * Prn->GetPageWidth()), Rnd(254.0 / Dpi * Prn->GetPageHeight()));
    Prn->SetTitle(S.GetJobName());

    // INT_MAX marks an unknown count, as tested by PageUnknown, when FastPrint skips counting.
    int Pages = INT_MAX;
    if (!P.FastPrint) {
        // Counting draws into a memory DC compatible with the screen, with no printer attached, so
        // nothing reaches paper.
        HDC DC = CreateCompatibleDC(nullptr);
        TCanvas Counting;
        Counting.SetHandle(DC);
        {
            // Count lives in its own block so that its destructor runs before the DC is detached
            // and deleted.
            TGridPrintJob Count(G, &Counting, nullptr, pmCountPrint, 0, SelectedOnly);
            Pages = Count.RunPrintJob();
        }
        Counting.SetHandle(nullptr);
        DeleteDC(DC);
        P.UseCacheRowHeights = true;
    }
    G.FPrintPageFrom = 1;
    G.FPrintPageTo = Pages;
    P.PrintNrOfPages = Pages;
    int From = 1, To = Pages;
    if (G.OnPrintStart)
        G.InEditHandler([&] { G.OnPrintStart(&G, Pages, From, To); });
    // A page range rejected by the handler ends the job quietly; clearing Armed suppresses
    // esExportDone even though start was sent.
    if (From <= 0 || To <= 0 || From > To) {
        Hook.Armed = false;
        return;
    }
    G.FPrintPageFrom = From;
    G.FPrintPageTo = To;
    // When the caller already has a document open, the job prints into it and leaves BeginDoc and
    // EndDoc to the caller.
    const bool WasPrinting = Prn->GetPrinting();
    if (!WasPrinting)
        Prn->BeginDoc();
    try {
        // The drawing pass sees the last chosen page as its total.
        P.PrintNrOfPages = To;
        TGridPrintJob Job(G, Prn->GetCanvas(), Prn, pmPrint, Pages, SelectedOnly);
        Job.RunPrintJob();
    } catch (...) {
        // Closes only a document this call opened, then passes the exception on.
        if (!WasPrinting && Prn->GetPrinting())
            Prn->EndDoc();
        throw;
    }
    if (!WasPrinting)
        Prn->EndDoc();
}

void TGridPrintJob::PreviewRange(TDedOzovedUrad& G, TCanvas* Canvas, TRect Displayrect, const TGridRect& Range,
    bool SelectedOnly)
{
    TGridPrintState& P = G.FPrint;
    // Clears IsPrintPreview on every exit, exceptions included.
    struct TPreviewFlag {
        TGridPrintState& P;
        ~TPreviewFlag() { P.IsPrintPreview = false; }
    } Flag { P };
    TExportScope Hook(G);
    P.PrintRect = Normalized(Range);
    P.UseCacheRowHeights = false;
    P.CacheRowHeights.clear();
    P.PrevRect = Displayrect;
    // The page shown is PreviewPage; counting sees every page.
    const int ShowFrom = G.FPrintPageFrom, ShowTo = G.FPrintPageTo;
    int Pages = 1;
    if (!P.FastPrint) {
        G.FPrintPageFrom = 1;
        G.FPrintPageTo = INT_MAX;
        TGridPrintJob Count(G, Canvas, nullptr, pmCountPreview, 0, SelectedOnly);
        Pages = Count.RunPrintJob();
        P.PrintNrOfPages = Pages;
        P.UseCacheRowHeights = true;
    }
    G.FPrintPageFrom = ShowFrom;
    G.FPrintPageTo = ShowTo;
    P.IsPrintPreview = true;
    int From = 1, To = Pages;
    if (G.OnPrintStart)
        G.InEditHandler([&] { G.OnPrintStart(&G, Pages, From, To); });
    // Unlike PrintRange, a rejected range only skips drawing, and the armed hook still reports
    // done.
    if (From > 0 && To > 0 && To >= From) {
        P.PrevRect = Displayrect;
        TGridPrintJob Job(G, Canvas, nullptr, pmPreview, Pages, SelectedOnly);
        Job.RunPrintJob();
    }
}

void TGridPrintJob::DrawRange(TDedOzovedUrad& G, TCanvas* Canvas, TRect DrawRect, const TGridRect& Range)
{
    TGridPrintState& P = G.FPrint;
    P.PrintRect = Normalized(Range);
    P.PrevRect = DrawRect;
    // Runs in pmPrint mode with no printer, so Prepare sizes the page from DrawRect and
    // StartNewPage never calls NewPage.
    G.FPrintPageFrom = G.FPrintPageTo = 1;
    P.PrintNrOfPages = 1;
    P.UseCacheRowHeights = false;
    P.CacheRowHeights.clear();
    TGridPrintJob Job(G, Canvas, nullptr, pmPrint, 1, false);
    Job.RunPrintJob();
}

// ---- the job ----

TGridPrintJob::TGridPrintJob(TDedOzovedUrad& Grid, TCanvas* ACanvas, TPrinter* Printer, int AMode, int APages,
    bool ASelectedOnly)
    : G(Grid), Canvas(ACanvas), FPrinter(Printer), Mode(AMode), Pages(APages), SelectedOnly(ASelectedOnly)
{
    // A screen-compatible DC supplies the screen's PPI and the grid's screen font metrics, which
    // Prepare uses for r, d and g.
    ScreenDC = CreateCompatibleDC(nullptr);
    Screen = std::make_unique<TCanvas>();
    Screen->SetHandle(ScreenDC);
}

TGridPrintJob::~TGridPrintJob()
{
    Screen->SetHandle(nullptr);
    DeleteDC(ScreenDC);
}

// True when PrintRange skipped counting under FastPrint.
bool TGridPrintJob::PageUnknown() const { return Pages == INT_MAX; }

int TGridPrintJob::MaxW(int c) const
{
    const auto& M = P().MaxWidths;
    // Columns outside MaxWidths count as width 0, for example -1 or the slot past the end.
    return c >= 0 && c < int(M.size()) ? M[std::size_t(c)] : 0;
}

int& TGridPrintJob::Indent(int c)
{
    auto& I = P().Indents;
    // The index is clamped into Indents, whose last slot is one past the last column and holds
    // Indent(Last + 1), the right edge.
    c = std::clamp(c, 0, int(I.size()) - 1);
    return I[std::size_t(c)];
}

bool TGridPrintJob::RowPrinted(int ARow)
{
    if (!SelectedOnly)
        return true;
    // With FixedCellsAlways set, fixed rows print whatever the selection.
    if (S().GetFixedCellsAlways() && ARow < G.GetFixedRows())
        return true;
    TMouseActions* MA = G.GetMouseActions();
    // Under disjunct row selection each row's own selected flag decides; otherwise the row must
    // lie within the selection's row span.
    if (MA->GetDisjunctRowSelect())
        return G.GetRowSelect(G.SelRowOf(ShownRowOf(ARow)));
    const TGridRect Sel = Normalized(GridRectOf(G.ShownSelection()));
    return ARow >= Sel.Top && ARow <= Sel.Bottom;
}

bool TGridPrintJob::ColumnPrinted(int ACol)
{
    if (!SelectedOnly)
        return true;
    if (S().GetFixedCellsAlways() && ACol < G.GetFixedCols())
        return true;
    TMouseActions* MA = G.GetMouseActions();
    // Disjunct row selection picks whole rows, so every column prints.
    if (MA->GetDisjunctRowSelect())
        return true;
    if (MA->GetDisjunctColSelect())
        return G.GetColSelect(ShownColOf(ACol));
    const TGridRect Sel = Normalized(GridRectOf(G.ShownSelection()));
    return ACol >= Sel.Left && ACol <= Sel.Right;
}

void TGridPrintJob::Prepare()
{
    TGridPrintState& St = P();
    // One slot per column plus one, so Indent(c + 1) for the last column has a place.
    const std::size_t Cols = std::size_t(std::max(0, G.GetAllColCount())) + 1;
    St.MaxWidths.assign(Cols, 0);
    St.Indents.assign(Cols, 0);
    const HDC DC = Canvas->GetHandle();
    const int ScreenPPI = GetDeviceCaps(ScreenDC, LOGPIXELSY);
    const int CanvasPPI = GetDeviceCaps(DC, LOGPIXELSY);
    // r turns screen pixels into 0.1 mm: at 96 PPI it is 2.646, so a 64 px column becomes Rnd(68 ×
    // 2.646) = 180; the value 96 is used when the DC reports no PPI.
    r = 254.0 / (ScreenPPI > 0 ? ScreenPPI : 96);
    // d is the canvas-to-screen PPI ratio, for example 600/96 = 6.25.
    d = ScreenPPI > 0 && CanvasPPI > 0 ? double(CanvasPPI) / ScreenPPI : 1.0;
    // Under MM_LOMETRIC a logical unit is 0.1 mm and y grows upward, so rows are placed at falling
    // negative y and H comes out negative.
    OldMapMode = SetMapMode(DC, MM_LOMETRIC);
    Canvas->Refresh();
    St.Fontscalefactor = 1.0;

    Canvas->GetPen()->SetColor(clBlack);
    Canvas->GetPen()->SetStyle(S().GetBorderStyle());
    // Double borders use a 1 mm pen; all other border styles use 0.2 mm.
    Canvas->GetPen()->SetWidth(S().GetBorders() == pbDouble ? 10 : 2);

    TFont* Font = Canvas->GetFont();
    Font->Assign(S().GetHeaderFont());
    Font->SetHeight(G.MapFontHeight(S().GetHeaderFont()->GetSize()));
    // hh and hf are the header and footer line heights, measured on "gh" to include both ascender
    // and descender.
    hh = Canvas->TextHeight(u"gh");
    Font->Assign(S().GetFooterFont());
    Font->SetHeight(G.MapFontHeight(S().GetFooterFont()->GetSize()));
    hf = Canvas->TextHeight(u"gh");
    // The body font is left selected, because cell measuring and drawing use it.
    Font->Assign(S().GetFont());
    Font->SetHeight(G.MapFontHeight(S().GetFont()->GetSize()));
    Screen->GetFont()->Assign(G.GetFont());
    // g is an eighth of the grid's screen text height and serves as the gap in ComputeMargins.
    g = Screen->TextHeight(u"gh") / 8;
    q = Canvas->TextWidth(u"g") / 2;
    // pad is the room added to each column: the column spacing plus 20 (2 mm), or 0 when widths
    // are fixed or autosizing is off.
    pad = S().GetUseFixedWidth() || S().GetNoAutoSize() ? 0 : S().GetColumnSpacing() + 20;

    switch (Mode) {
    case pmPreview:
    case pmCountPreview: {
        POINT C[2] = { { St.PrevRect.Left, St.PrevRect.Top }, { St.PrevRect.Right, St.PrevRect.Bottom } };
        // The page starts at the display rectangle's corner.
        SetViewportOrgEx(DC, St.PrevRect.Left, St.PrevRect.Top, nullptr);
        C[1].X -= C[0].X;
        C[1].Y -= C[0].Y;
        C[0] = { 0, 0 };
        DPtoLP(DC, C, 2);
        W = C[1].X - C[0].X;
        H = C[1].Y - C[0].Y;
        break;
    }
    case pmPrint: {
        if (FPrinter) {
            // The printer's clip box is already in logical units: W is its larger x and H is its
            // smaller, negative, y.
            const TRect Clip = Canvas->GetClipRect();
            // Clip boxes come normalised: the page's bottom is the smaller y.
            W = std::max(Clip.Left, Clip.Right);
            H = std::min(Clip.Top, Clip.Bottom);
        } else {
            POINT C[2] = { { St.PrevRect.Left, St.PrevRect.Top }, { St.PrevRect.Right, St.PrevRect.Bottom } };
            SetViewportOrgEx(DC, St.PrevRect.Left, St.PrevRect.Top, nullptr);
            C[1].X -= C[0].X;
            C[1].Y -= C[0].Y;
            C[0] = { 0, 0 };
            DPtoLP(DC, C, 2);
            W = C[1].X - C[0].X;
            H = C[1].Y - C[0].Y;
        }
        break;
    }
    default:
        // The counting page comes from PrevRect in 0.1 mm; PrintRange's rectangle has Top 0, so H
        // = -Bottom, for example -2794 for an 11 inch page.
        W = St.PrevRect.Width();
        H = -St.PrevRect.Bottom - St.PrevRect.Top;
        break;
    }
    // W and H are published for the handlers; H is negative.
    St.PrintPageRect = TRect(0, 0, W, H);
}

void TGridPrintJob::ComputePrintColumnWidths()
{
    const TGridRect& R = P().PrintRect;
    auto& MW = P().MaxWidths;
    // Without autosizing, screen widths plus 4 px are converted to 0.1 mm, and hidden columns
    // (width below 1) get 0.
    if (S().GetNoAutoSize()) {
        for (int c = R.Left; c <= R.Right; ++c)
            if (ColumnPrinted(c) && c < int(MW.size())) {
                const int Screen = G.GetColWidths(c);
                MW[std::size_t(c)] = Screen < 1 ? 0 : Rnd((Screen + 4) * r);
            }
        return;
    }
    std::vector<int> Rows;
    // Fixed rows above the range print again on each page when RepeatFixedRows is set, so their
    // cells also count toward the widths.
    if (S().GetRepeatFixedRows())
        for (int Row = 0; Row < G.GetFixedRows() && Row < R.Top; ++Row)
            Rows.push_back(Row);
    for (int Row = R.Top; Row <= R.Bottom; ++Row)
        Rows.push_back(Row);
    for (int c = R.Left; c <= R.Right; ++c) {
        if (!ColumnPrinted(c) || c >= int(MW.size()))
            continue;
        const int rc = G.DisplayToRealCol(ShownColOf(c)).Value;
        for (int Row : Rows) {
            const TGridRect Full = G.FullCell(StoredColOf(rc), ShownRowOf(Row));
            // A merged cell spanning several columns is skipped so that its text cannot widen the
            // one column it starts in.
            if (Full.Right > Full.Left)
                continue;
            const int w = S().GetUseFixedWidth() ? S().GetFixedWidth() : MeasurePrintCell(rc, Row).X;
            MW[std::size_t(c)] = std::max(MW[std::size_t(c)], w);
        }
    }
}

// The widths and pads of the printed columns only: an unprinted column
// takes no room, so it must not count in the pad either.
void TGridPrintJob::FitToPage()
{
    const TFitToPage Fit = S().GetFitToPage();
    const TGridRect& R = P().PrintRect;
    f = 1.0;
    if (Fit != fpNever) {
        // T sums widths plus pads and Pd sums the pads alone, so only T - Pd, the bare widths, is
        // scaled.
        long long T = 0, Pd = 0;
        for (int c = R.Left; c <= R.Right; ++c)
            if (ColumnPrinted(c)) {
                T += MaxW(c) + pad;
                Pd += pad;
            }
        if (T - Pd > 0)
            f = double(W - S().GetRightSize() - S().GetLeftSize() - Pd) / double(T - Pd);
        if (Fit == fpShrink && f > 1)
            f = 1;
        if (Fit == fpGrow && f < 1)
            f = 1;
        // The handler may change f, or reject it, which keeps the widths unscaled.
        if (Fit == fpCustom && f != 1 && G.OnFitToPage) {
            bool Allow = true;
            G.InEditHandler([&] { G.OnFitToPage(&G, f, Allow); });
            if (!Allow)
                f = 1;
        }
        // A factor of zero or less, which happens when margins and pads exceed the page, falls
        // back to 1.
        if (f <= 0)
            f = 1;
        if (f != 1) {
            for (int c = R.Left; c <= R.Right && c < int(P().MaxWidths.size()); ++c)
                P().MaxWidths[std::size_t(c)] = TruncToInt(P().MaxWidths[std::size_t(c)] * f);
            // Header line height scales along with the widths; widths truncate, while hh rounds.
            hh = Rnd(hh * f);
        }
    }
    // The handler can override each final width, even under fpNever.
    if (G.OnPrintSetColumnWidth)
        for (int c = R.Left; c <= R.Right && c < int(P().MaxWidths.size()); ++c)
            G.InEditHandler([&] { G.OnPrintSetColumnWidth(&G, c, P().MaxWidths[std::size_t(c)]); });
}

// A column page takes the columns that fit across the page, and at least
// one so that printing always advances (a column wider than the page prints
// alone, clipped at the page's edge).
std::vector<TGridPrintJob::TColPage> TGridPrintJob::SplitColumnPages()
{
    std::vector<TColPage> Result;
    const TGridRect& R = P().PrintRect;
    const int FixedCols = G.GetFixedCols();
    int First = R.Left;
    while (First <= R.Right) {
        // Fixed columns repeat on every later column page, and also on the first when the range's
        // left column is greater than the fixed-column count.
        const bool Repeat = FixedCols > 0 && S().GetRepeatFixedCols() && (!Result.empty() || FixedCols < R.Left);
        int Used = 0;
        if (Repeat)
            for (int j = 0; j < FixedCols; ++j)
                Used += MaxW(j) + pad;
        int Last = First;
        Used += MaxW(First) + pad;
        for (int c = First + 1; c <= R.Right; ++c) {
            // Only the right margin is tested here. Example: W 2000, right 100, columns of 600
            // with pad 40: 640 and 1280 fit, 1920 exceeds 1900, so the page takes two columns.
            if (Used + MaxW(c) + pad > W - S().GetRightSize())
                break;
            Used += MaxW(c) + pad;
            Last = c;
        }
        Result.push_back({ First, Last });
        First = Last + 1;
    }
    return Result;
}

void TGridPrintJob::LayoutColumnPage(const TColPage& Page)
{
    const int FixedCols = G.GetFixedCols();
    const TGridRect& R = P().PrintRect;
    // The same repeat rule as in SplitColumnPages, using the current ColPageNr.
    RepeatFixedColsOnPage = FixedCols > 0 && S().GetRepeatFixedCols() && (ColPageNr > 1 || FixedCols < R.Left);
    int F = 0;
    if (RepeatFixedColsOnPage)
        for (int j = 0; j < FixedCols; ++j)
            F += MaxW(j) + pad;
    int Used = F;
    for (int c = Page.First; c <= Page.Last; ++c)
        Used += MaxW(c) + pad;
    P().PrintPageWidth = Used;
    // Centred pages start at 0 and are shifted below; other pages start at the left margin.
    const int Base = S().GetCentered() ? 0 : S().GetLeftSize();
    Indent(Page.First) = Base;
    Indent(0) = Base;
    for (int c = Page.First; c <= Page.Last; ++c)
        Indent(c + 1) = Indent(c) + (ColumnPrinted(c) ? MaxW(c) + pad : 0);
    P().PrintColStart = Page.First;
    P().PrintColEnd = Page.Last;
    if (RepeatFixedColsOnPage)
        for (int j = 1; j < FixedCols; ++j)
            Indent(j) = Indent(j - 1) + MaxW(j - 1) + pad;
    if (S().GetCentered() && Used < W) {
        // Example: W 2000 with Used 1600 shifts everything right by 200.
        const int Shift = (W - Used) / 2;
        for (int c = Page.First; c <= Page.Last + 1; ++c)
            Indent(c) += Shift;
        if (RepeatFixedColsOnPage)
            for (int j = 0; j < FixedCols; ++j)
                Indent(j) += Shift;
    }
    // The page's columns move right by F, the width of the repeated fixed columns, so they start
    // after them.
    for (int c = Page.First; c <= Page.Last + 1; ++c)
        Indent(c) += F;
}

// The room a title of several lines or in markup takes below its first
// line; the same for the counting pass, the drawing pass and every page.
// A title text takes the place of the first line, and of a marked-up
// title whole.
int TGridPrintJob::TitleExtraHeight()
{
    const TStringList* Lines = S().GetTitleLines();
    if (Lines->GetCount() == 0)
        return 0;
    const String Joined = Lines->GetText();
    // Kind 1 is marked-up text; a set title text replaces a marked-up title whole, so it needs no
    // extra room.
    if (VuzEraz::DetectTextKind(Joined, G.GetEnableHTML()) == 1) {
        const int Height = S().GetTitleText().empty() ? MarkedUpTitleHeight(Joined) : 0;
        return Height ? Height + hs : 0;
    }
    // Each plain line after the first adds hh, plus hs once: 3 lines with hh 40 and hs 50 give 80
    // + 50 = 130.
    return (Lines->GetCount() - 1) * hh + (Lines->GetCount() > 1 ? hs : 0);
}

void TGridPrintJob::ComputeMargins()
{
    // Header and footer sizes follow the fit factor when scaling is set for them.
    hs = S().GetScaleHeader() ? Rnd(S().GetHeaderSize() * f) : S().GetHeaderSize();
    fs = S().GetScaleFooter() ? Rnd(S().GetFooterSize() * f) : S().GetFooterSize();
    const TPrintPosition Pos[4] = { S().GetTime(), S().GetDate(), S().GetPageNr(), S().GetTitle() };
    const bool AnyTop = std::any_of(std::begin(Pos), std::end(Pos), IsTop);
    const bool AnyBottom = std::any_of(std::begin(Pos), std::end(Pos), IsBottom);
    const int LineCount = S().GetTitleLines()->GetCount();
    TopMargin = hs;
    if (AnyTop) {
        // Room for the gap, one header line and the header size, plus any extra title lines when
        // the title is on top.
        TopMargin = g + hh + hs;
        if (LineCount > 0 && IsTop(S().GetTitle()))
            TopMargin += TitleExtraHeight();
    }
    if (AnyBottom) {
        // Bottom items get two gap-plus-footer rows plus the footer size, and each extra bottom
        // title line adds hf; without bottom items one row is still kept.
        BottomMargin = 2 * (g + hf) + fs;
        if (LineCount > 0 && IsBottom(S().GetTitle()))
            BottomMargin += (LineCount - 1) * hf;
    } else {
        BottomMargin = g + hf + fs;
    }
}

void TGridPrintJob::StartNewPage(int n)
{
    if (!PageInRange(n + 1))
        return;
    // Sheets are ejected only once n reaches FPrintPageFrom: with From 3, going from page 2 to 3
    // does not call NewPage, so page 3 goes on the sheet BeginDoc opened.
    if (Mode == pmPrint && FPrinter && n >= G.FPrintPageFrom) {
        FPrinter->NewPage();
        TGridPrintOp Op;
        Op.Kind = TGridPrintOp::opPage;
        Op.Page = n + 1;
        Record(Op);
    }
    // The mapping mode is set again for the new page, and the canvas is refreshed to match.
    SetMapMode(Canvas->GetHandle(), MM_LOMETRIC);
    Canvas->Refresh();
    if (Drawing() && G.OnPrintPage)
        G.InEditHandler([&] { G.OnPrintPage(&G, Canvas, n + 1, W, H); });
}

int TGridPrintJob::PrintRowHeight(int ARow)
{
    TGridPrintState& St = P();
    if (ARow < 0 || ARow >= G.GetRowCount())
        return 0;
    // Heights the counting pass stored are reused; -1 marks a slot not yet measured.
    if (St.UseCacheRowHeights && ARow < int(St.CacheRowHeights.size()) && St.CacheRowHeights[std::size_t(ARow)] >= 0)
        return St.CacheRowHeights[std::size_t(ARow)];
    if (S().GetNoAutoSizeRow())
        return Rnd(G.GetRowHeights(ARow) * r) + 4;
    int Height;
    if (S().GetUseFixedHeight()) {
        Height = S().GetFixedHeight();
    } else {
        const double Saved = St.Fontscalefactor;
        // Cells are measured with fonts scaled by f, because MapFontHeight reads Fontscalefactor;
        // the saved value is put back after.
        St.Fontscalefactor = f;
        int m = 0;
        const TGridRect& R = St.PrintRect;
        for (int c = R.Left; c <= R.Right; ++c) {
            const int rc = G.DisplayToRealCol(ShownColOf(c)).Value;
            const TGridRect Full = G.FullCell(StoredColOf(rc), ShownRowOf(ARow));
            // A cell merged across several rows is skipped, so it does not stretch this row.
            if (Full.Bottom > Full.Top)
                continue;
            m = std::max(m, MeasurePrintCell(rc, ARow).Y);
        }
        St.Fontscalefactor = Saved;
        // Adds an eighth: a tallest cell of 80 gives 90; the handler may still change it.
        Height = m + m / 8;
        if (G.OnPrintSetRowHeight)
            G.InEditHandler([&] { G.OnPrintSetRowHeight(&G, ARow, Height); });
    }
    if (ARow >= int(St.CacheRowHeights.size()))
        St.CacheRowHeights.resize(std::size_t(ARow) + 1, -1);
    St.CacheRowHeights[std::size_t(ARow)] = Height;
    return Height;
}

// The repeated fixed columns first, then the page's columns.
int TGridPrintJob::PrintRow(int y, int ARow)
{
    // The fixed columns print on the same line, and the row's height comes from the page's own
    // columns.
    if (RepeatFixedColsOnPage)
        PrintPageCells(y, 0, G.GetFixedCols() - 1, ARow);
    return PrintPageCells(y, P().PrintColStart, P().PrintColEnd, ARow);
}

int TGridPrintJob::RunPrintJob()
{
    // Locals are destroyed in reverse order, so pen, font and brush come back first, then the font
    // scale, then the DC state.
    TMappingScope Mapping(Canvas);
    struct TFontScale {
        TGridPrintState& St;
        ~TFontScale() { St.Fontscalefactor = 1.0; }
    } FontScale { P() };
    // The canvas's own pen, font and brush come back when the job ends.
    TPen SavedPen;
    SavedPen.Assign(Canvas->GetPen());
    TFont SavedFont;
    SavedFont.Assign(Canvas->GetFont());
    TBrush SavedBrush;
    SavedBrush.Assign(Canvas->GetBrush());
    struct TRestore {
        TCanvas* C;
        TPen& Pen;
        TFont& Font;
        TBrush& Brush;
        ~TRestore()
        {
            C->GetPen()->Assign(&Pen);
            C->GetFont()->Assign(&Font);
            C->GetBrush()->Assign(&Brush);
        }
    } Restore { Canvas, SavedPen, SavedFont, SavedBrush };
    // This order is required: Prepare sets W, r and pad and sizes the vectors, the widths use
    // them, and FitToPage's f feeds the margins and row heights.
    Prepare();
    ComputePrintColumnWidths();
    FitToPage();

    const TGridRect Range = P().PrintRect;
    const std::vector<TColPage> ColPages = SplitColumnPages();
    MultiColPages = ColPages.size() > 1;
    // A range covering all data rows reports esExportNewRow for each row; any other range reports
    // esExportSelRow.
    const bool AllRows = Range.Top <= G.GetFixedRows()
        && Range.Bottom >= G.GetRowCount() - 1 - G.GetRowsBelowData();
    for (std::size_t i = 0; i < ColPages.size() && !Cancelled; ++i) {
        ColPageNr = int(i) + 1;
        RowPageNr = 1;
        LayoutColumnPage(ColPages[i]);
        ComputeMargins();
        // This fires for the first page of each column page; later pages fire from StartNewPage.
        if (Drawing() && G.OnPrintPage)
            G.InEditHandler([&] { G.OnPrintPage(&G, Canvas, PagesDone + 1, W, H); });
        int y = 0;
        bool PageStart = true;
        bool SkipRest = false;
        for (int Row = Range.Top; Row <= Range.Bottom && !Cancelled && !SkipRest;) {
            G.ExportNotification(AllRows ? esExportNewRow : esExportSelRow, Row);
            if (PageStart) {
                if (Drawing() && G.OnPrintPageTopBottomSize)
                    G.InEditHandler([&] {
                        G.OnPrintPageTopBottomSize(&G, Canvas, PagesDone + 1, TopMargin, BottomMargin);
                    });
                PageTopMargin = TopMargin;
                // Rows are placed downward from below the top margin, at negative y.
                y = -TopMargin;
                DrawHeaderFooter();
                y -= Rnd(S().GetTitleSpacing() * f);
                // Fixed rows repeat on continuation pages, and on the first page when the range
                // starts at or below them; a page starting at row 0 never repeats them.
                if (Row != 0 && S().GetRepeatFixedRows() && G.GetFixedRows() > 0
                    && (RowPageNr > 1 || G.GetFixedRows() <= Range.Top))
                    for (int Fr = 0; Fr < G.GetFixedRows(); ++Fr)
                        y -= PrintRow(y, Fr);
                PageStart = false;
            }
            if (RowPrinted(Row))
                y -= PrintRow(y, Row);
            const int Next = Row + 1;
            // h is the next row's advance, used for the fit test; it is 0 when there is no next
            // printed row.
            const int h = Next < G.GetRowCount() && Next <= Range.Bottom && RowPrinted(Next) ? RowAdvance(Next) : 0;
            bool NewPage = false;
            if (G.OnPrintNewPage && Next <= Range.Bottom)
                G.InEditHandler([&] { G.OnPrintNewPage(&G, Next, NewPage); });
            const bool Exhausted = Next > Range.Bottom;
            // Breaks when the rows are done, when the next row would pass H + BottomMargin, or
            // when the handler asks. Example: H -2794 and BottomMargin 150 set the limit at -2644;
            // y -2600 with h 60 gives -2660, so a new page starts.
            if (Exhausted || y - h < H + BottomMargin || NewPage) {
                if (Drawing()) {
                    if (G.OnPrintPageDone)
                        G.InEditHandler([&] { G.OnPrintPageDone(&G, Canvas, Next, y, PagesDone + 1, W, H); });
                    bool Cancel = false;
                    if (G.OnPrintCancel)
                        G.InEditHandler([&] { G.OnPrintCancel(&G, PagesDone + 1, Cancel); });
                    if (Cancel)
                        Cancelled = true;
                }
                if (!Exhausted && !Cancelled) {
                    // Frames the rows just printed before the page advances.
                    DrawPageFrame(P().PrintColStart, P().PrintColEnd, y);
                    StartNewPage(PagesDone + 1);
                    ++PagesDone;
                    ++RowPageNr;
                    ComputeMargins();
                    PageStart = true;
                    // With an unknown count under FastPrint, the rows stop once the pages done
                    // pass FPrintPageTo.
                    if (P().FastPrint && PagesDone - 1 > G.FPrintPageTo)
                        SkipRest = true;
                }
            }
            Row = Next;
        }
        // Frames the last page of this column page; a new page starts only between column pages,
        // never after the last one.
        DrawPageFrame(P().PrintColStart, P().PrintColEnd, y);
        if (i + 1 < ColPages.size() && !Cancelled)
            StartNewPage(PagesDone + 1);
        ++PagesDone;
    }
    if (G.OnPrintDone)
        G.InEditHandler([&] { G.OnPrintDone(&G); });
    // The counting pass returns this total as the page count.
    return PagesDone;
}

void TGridPrintJob::Record(TGridPrintOp Op)
{
    if (Recorder()) {
        // Page operations carry their own page number; every other operation is stamped with the
        // current page.
        if (Op.Kind != TGridPrintOp::opPage)
            Op.Page = PagesDone + 1;
        Recorder()(Op);
    }
}

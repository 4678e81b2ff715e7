#include <dlfcn.h>
#include <pango/pango.h>
#include <unistd.h>

#include <cmath>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <vector>

#include "platform/gdi/Codecs.h"
#include "platform/gdi/GdiObjects.h"
#include "platform/gdi/MetafilePlayer.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/rtl/Resources.h"
#include "platform/win/Window.h"

using namespace Gdiplus;

namespace {

void* LoadLibrary()
{
    // Fonts first: the library's text then uses the project's font map.
    InitFonts();
    void* lib = dlopen("libgdiplus.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!lib)
        lib = dlopen("libgdiplus.so", RTLD_NOW | RTLD_LOCAL);
    return lib;
}

// The library's own function, bypassing the bridge.
template <class Sig> Sig* Lib(const char* name)
{
    void* lib = GdiplusLibrary();
    return lib ? reinterpret_cast<Sig*>(dlsym(lib, name)) : nullptr;
}

#define QT_LIB(Name, ...)                                                          \
    std::add_pointer_t<__VA_ARGS__> Name##_lib()                                   \
    {                                                                              \
        static auto* fn = Lib<__VA_ARGS__>(#Name);                                 \
        return fn;                                                                 \
    }

QT_LIB(GdipDeleteGraphics, GpStatus(GpGraphics*))
QT_LIB(GdipMeasureString, GpStatus(GpGraphics*, const char16_t*, int, const GpFont*, const GpRectF*, const GpStringFormat*, GpRectF*, int*, int*))
QT_LIB(GdipDrawString, GpStatus(GpGraphics*, const char16_t*, int, const GpFont*, const GpRectF*, const GpStringFormat*, const GpBrush*))
QT_LIB(GdipGetFontUnit, GpStatus(GpFont*, int*))
QT_LIB(GdipGetStringFormatFlags, GpStatus(const GpStringFormat*, int*))
QT_LIB(GdipGetPageUnit, GpStatus(GpGraphics*, int*))
QT_LIB(GdipGetPageScale, GpStatus(GpGraphics*, REAL*))
QT_LIB(GdipClonePath, GpStatus(GpPath*, GpPath**))
QT_LIB(GdipGetPathFillMode, GpStatus(GpPath*, int*))
QT_LIB(GdipLoadImageFromFile, GpStatus(const char16_t*, GpImage**))
QT_LIB(GdipLoadImageFromFileICM, GpStatus(const char16_t*, GpImage**))
QT_LIB(GdipCreateBitmapFromFile, GpStatus(const char16_t*, GpBitmap**))
QT_LIB(GdipCreateBitmapFromFileICM, GpStatus(const char16_t*, GpBitmap**))
QT_LIB(GdipSaveImageToFile, GpStatus(GpImage*, const char16_t*, const TGUID*, const EncoderParameters*))
#undef QT_LIB

struct TBridged {
    GpBitmap* Bitmap { nullptr };
    HDC DC { nullptr };
    HWND Window { nullptr }; // the context came from GetDC of this window
    // Paper has no pixels to share: the library draws into a bitmap of its
    // own over the clip box, painted onto the page when the graphics goes.
    bool Paper { false };
    TRect Box;
    double Scale { 1 };
};

std::mutex g_lock;
std::map<GpGraphics*, TBridged>& Bridged()
{
    static auto* m = new std::map<GpGraphics*, TBridged>();
    return *m;
}

// Pixels of one bitmap for paper, at most (about 64 MB).
constexpr double kMaxPaperPixels = 16.0 * 1024 * 1024;

void ApplyDCTransform(GpGraphics* g, const gdi::TDC& dc)
{
    const auto& s = dc.State;
    GdipTranslateWorldTransform(g, REAL(s.ViewportOrg.X), REAL(s.ViewportOrg.Y), MatrixOrderPrepend);
    if (s.MapMode != MM_TEXT)
        GdipScaleWorldTransform(g, REAL(dc.ScaleX()), REAL(dc.ScaleY()), MatrixOrderPrepend);
    GdipTranslateWorldTransform(g, REAL(-s.WindowOrg.X), REAL(-s.WindowOrg.Y), MatrixOrderPrepend);
}

GpStatus CreateForPaper(HDC h, gdi::TDC& dc, GpGraphics** graphics)
{
    if (!dc.Surface)
        return WrongState; // outside a page
    const TRect box = dc.EffectiveClip().Bounds();
    if (box.IsEmpty())
        return InvalidParameter;
    const double area = double(box.Width()) * box.Height();
    const double scale = area > kMaxPaperPixels ? std::sqrt(kMaxPaperPixels / area) : 1.0;
    const int w = std::max(1, int(std::ceil(box.Width() * scale))), hgt = std::max(1, int(std::ceil(box.Height() * scale)));
    GpBitmap* bmp = nullptr;
    GpStatus st = GdipCreateBitmapFromScan0(w, hgt, 0, PixelFormat32bppPARGB, nullptr, &bmp);
    if (st != Ok)
        return st;
    GpGraphics* g = nullptr;
    if ((st = GdipGetImageGraphicsContext(bmp, &g)) != Ok) {
        GdipDisposeImage(bmp);
        return st;
    }
    GdipGraphicsClear(g, 0);
    GdipScaleWorldTransform(g, REAL(scale), REAL(scale), MatrixOrderPrepend);
    GdipTranslateWorldTransform(g, REAL(-box.Left), REAL(-box.Top), MatrixOrderPrepend);
    ApplyDCTransform(g, dc);
    GdipSetPageUnit(g, UnitPixel);
    std::lock_guard lock(g_lock);
    TBridged b;
    b.Bitmap = bmp;
    b.DC = h;
    b.Paper = true;
    b.Box = box;
    b.Scale = scale;
    Bridged()[g] = b;
    *graphics = g;
    return Ok;
}

// Paints a paper graphics' bitmap onto the page, inside the context's clip.
void PaintOnPaper(const TBridged& b)
{
    auto dc = gdi::DCOf(b.DC);
    if (!dc || !dc->Surface)
        return;
    UINT w = 0, h = 0;
    GdipGetImageWidth(b.Bitmap, &w);
    GdipGetImageHeight(b.Bitmap, &h);
    const GpRect rect { 0, 0, int(w), int(h) };
    BitmapData data;
    if (GdipBitmapLockBits(b.Bitmap, &rect, ImageLockModeRead, PixelFormat32bppPARGB, &data) != Ok)
        return;
    cairo_surface_t* img = cairo_image_surface_create_for_data(static_cast<unsigned char*>(data.Scan0), CAIRO_FORMAT_ARGB32, int(w), int(h), data.Stride);
    gdi::BeginCairo(*dc);
    cairo_translate(dc->Cr, b.Box.Left, b.Box.Top);
    cairo_scale(dc->Cr, 1 / b.Scale, 1 / b.Scale);
    cairo_set_source_surface(dc->Cr, img, 0, 0);
    cairo_paint(dc->Cr);
    gdi::EndCairo(*dc);
    cairo_surface_destroy(img);
    GdipBitmapUnlockBits(b.Bitmap, &data);
}


// Starts the library with the startup call resolved directly, since callers
// of the bridge may not have started it.
std::uintptr_t g_token = 0;

GpStatus RegionFromTRegion(const TRegion& r, GpRegion** out)
{
    GpStatus st = GdipCreateRegion(out);
    if (st != Ok)
        return st;
    GdipSetEmpty(*out);
    for (const auto& rc : r.Rects()) {
        const GpRect g { rc.Left, rc.Top, rc.Width(), rc.Height() };
        GdipCombineRegionRectI(*out, &g, CombineModeUnion);
    }
    return Ok;
}

// A bitmap of the library holding a frame's straight pixels.
GpStatus BitmapFromFrame(const TImageFrame& f, GpBitmap** out)
{
    GpStatus st = GdipCreateBitmapFromScan0(f.Width, f.Height, 0, PixelFormat32bppARGB, nullptr, out);
    if (st != Ok)
        return st;
    const GpRect rect { 0, 0, f.Width, f.Height };
    BitmapData data;
    st = GdipBitmapLockBits(*out, &rect, ImageLockModeWrite, PixelFormat32bppARGB, &data);
    if (st != Ok) {
        GdipDisposeImage(*out);
        *out = nullptr;
        return st;
    }
    for (int y = 0; y < f.Height; ++y)
        std::memcpy(static_cast<std::uint8_t*>(data.Scan0) + std::size_t(y) * std::size_t(data.Stride), f.Pixels.data() + std::size_t(y) * std::size_t(f.Width), std::size_t(f.Width) * 4);
    return GdipBitmapUnlockBits(*out, &data);
}

GpStatus FrameFromGpBitmap(GpBitmap* bmp, TImageFrame& f)
{
    UINT w = 0, h = 0;
    if (GpStatus st = GdipGetImageWidth(bmp, &w); st != Ok)
        return st;
    GdipGetImageHeight(bmp, &h);
    if (w == 0 || h == 0 || w > 65535 || h > 65535)
        return InvalidParameter;
    const GpRect rect { 0, 0, int(w), int(h) };
    BitmapData data;
    if (GpStatus st = GdipBitmapLockBits(bmp, &rect, ImageLockModeRead, PixelFormat32bppARGB, &data); st != Ok)
        return st;
    f.Width = int(w);
    f.Height = int(h);
    f.Pixels.resize(std::size_t(w) * h);
    for (UINT y = 0; y < h; ++y)
        std::memcpy(f.Pixels.data() + std::size_t(y) * w, static_cast<const std::uint8_t*>(data.Scan0) + std::size_t(y) * std::size_t(data.Stride), std::size_t(w) * 4);
    GdipBitmapUnlockBits(bmp, &data);
    return Ok;
}

// A private temporary file for handing bytes to the library's file calls.
class TTempFile {
public:
    TTempFile()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "gdip-XXXXXX").string();
        const int fd = mkstemp(tmpl.data());
        if (fd >= 0) {
            close(fd);
            Path = tmpl;
        }
    }
    ~TTempFile()
    {
        if (!Path.empty())
            std::remove(Path.c_str());
    }
    bool Write(const TBytes& bytes) const
    {
        std::ofstream out(Path, std::ios::binary | std::ios::trunc);
        return out && out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    String Path16() const { return Utf8ToString(Path); }
    std::string Path;
};

} // namespace

void* GdiplusLibrary()
{
    static void* lib = LoadLibrary();
    return lib;
}

namespace {

std::mutex g_startLock;
std::set<std::uintptr_t> g_liveTokens;
std::uintptr_t g_nextToken = 0;

GpStatus CountedStartup(std::uintptr_t* token, const GdiplusStartupInput* input, GdiplusStartupOutput* output)
{
    if (!token)
        return InvalidParameter;
    std::lock_guard lock(g_startLock);
    if (g_liveTokens.empty()) {
        auto* startup = Lib<GpStatus(std::uintptr_t*, const GdiplusStartupInput*, GdiplusStartupOutput*)>("GdiplusStartup");
        if (!startup)
            return GdiplusNotInitialized;
        GdiplusStartupInput in;
        if (input)
            in = *input;
        GdiplusStartupOutput out;
        if (const GpStatus st = startup(&g_token, &in, &out); st != Ok)
            return st;
    }
    *token = ++g_nextToken;
    g_liveTokens.insert(*token);
    // The library has no notification thread to hook.
    if (output)
        *output = {};
    return Ok;
}

void CountedShutdown(std::uintptr_t token)
{
    std::lock_guard lock(g_startLock);
    // An unknown or already returned token must not take another user's start-up.
    if (g_liveTokens.erase(token) == 0 || !g_liveTokens.empty())
        return;
    if (auto* shutdown = Lib<void(std::uintptr_t)>("GdiplusShutdown"))
        shutdown(g_token);
}

} // namespace

bool EnsureGdiplusStarted()
{
    static const bool started = [] {
        // This start-up lives as long as the process and is never returned.
        std::uintptr_t token = 0;
        GdiplusStartupInput in;
        GdiplusStartupOutput out;
        return CountedStartup(&token, &in, &out) == Ok;
    }();
    return started;
}

int GdiplusStartupCount()
{
    std::lock_guard lock(g_startLock);
    return int(g_liveTokens.size());
}

namespace {

// Metafiles in streams are not offered: the library's own forms would read
// our stream objects as something else.
struct GpMetafile;
struct MetafileHeader;
GpStatus NoMetafileFromStream(IStream*, GpMetafile**)
{
    return NotImplemented;
}
GpStatus NoMetafileHeaderFromStream(IStream*, MetafileHeader*)
{
    return NotImplemented;
}
GpStatus NoRecordMetafileStream(IStream*, HDC, int, const GpRectF*, int, const char16_t*, GpMetafile**)
{
    return NotImplemented;
}
GpStatus NoRecordMetafileStreamI(IStream*, HDC, int, const GpRect*, int, const char16_t*, GpMetafile**)
{
    return NotImplemented;
}

// The library answers widening and warping a path with success and leaves
// the path as it was (warning about it on the way), so they are refused.
GpStatus NoWidenPath(GpPath*, GpPen*, GpMatrix*, REAL)
{
    return NotImplemented;
}
GpStatus NoWarpPath(GpPath*, GpMatrix*, const GpPointF*, int, REAL, REAL, REAL, REAL, int, REAL)
{
    return NotImplemented;
}

GpStatus CreateFromHWNDICM(HWND window, GpGraphics** graphics)
{
    return GdipCreateFromHWND(window, graphics);
}

} // namespace

namespace {

// An amount of a unit in pixels at a resolution (display units are pixels
// on a screen, as they are here).
REAL InPixels(REAL amount, int unit, REAL dpi)
{
    switch (unit) {
    case UnitPoint: return amount * dpi / 72;
    case UnitInch: return amount * dpi;
    case UnitDocument: return amount * dpi / 300;
    case UnitMillimeter: return amount * dpi / REAL(25.4);
    default: return amount;
    }
}

// The em of a font in the graphics' pixels, before its transforms.
REAL EmPixels(GpGraphics* graphics, const GpFont* font)
{
    REAL size = 0, dpi = 96;
    int unit = UnitPoint;
    if (!font || GdipGetFontSize(const_cast<GpFont*>(font), &size) != Ok || !GdipGetFontUnit_lib())
        return 0;
    GdipGetFontUnit_lib()(const_cast<GpFont*>(font), &unit);
    if (graphics)
        GdipGetDpiX(graphics, &dpi);
    return InPixels(size, unit, dpi);
}

// Text layout keeps 1/6 em free before and after the text, except with the
// typographic format (no-fit-black-box among its flags); the library lays
// out without it, so the bridge adds it around the library's calls.
REAL TextPadding(GpGraphics* graphics, const GpFont* font, const GpStringFormat* format)
{
    constexpr int NoFitBlackBox = 0x4;
    int flags = 0;
    if (format && GdipGetStringFormatFlags_lib() && GdipGetStringFormatFlags_lib()(format, &flags) == Ok && (flags & NoFitBlackBox))
        return 0;
    return EmPixels(graphics, font) / 6;
}

// An affine map x' = A x + C y + E, y' = B x + D y + F, in doubles.
struct TAffine {
    double A { 1 }, B { 0 }, C { 0 }, D { 1 }, E { 0 }, F { 0 };

    std::pair<double, double> Map(double x, double y) const { return { A * x + C * y + E, B * x + D * y + F }; }
    // This map, then next.
    TAffine Then(const TAffine& next) const
    {
        return { next.A * A + next.C * B, next.B * A + next.D * B, next.A * C + next.C * D, next.B * C + next.D * D,
            next.A * E + next.C * F + next.E, next.B * E + next.D * F + next.F };
    }
    // False for a map that folds the plane onto a line (or holds no number).
    bool Inverse(TAffine& out) const
    {
        const double det = A * D - B * C;
        if (det == 0 || !std::isfinite(det))
            return false;
        out = { D / det, -B / det, -C / det, A / det, (C * F - D * E) / det, (B * E - A * F) / det };
        return true;
    }
};

// How a point of a coordinate space of the graphics (world, page or
// device) lands on the device: the world matrix takes world to page, the
// page unit and scale take page to device. False for an unknown space.
bool SpaceToDevice(GpGraphics* graphics, int space, TAffine& map)
{
    map = {};
    if (space == CoordinateSpaceDevice)
        return true;
    if (space != CoordinateSpaceWorld && space != CoordinateSpacePage)
        return false;
    int unit = UnitPixel;
    REAL page = 1, dpi = 96;
    double scale = 1;
    if (GdipGetPageUnit_lib() && GdipGetPageUnit_lib()(graphics, &unit) == Ok && GdipGetPageScale_lib()
        && GdipGetPageScale_lib()(graphics, &page) == Ok && GdipGetDpiX(graphics, &dpi) == Ok)
        scale = InPixels(page, unit, dpi);
    const TAffine toDevice { scale, 0, 0, scale, 0, 0 };
    if (space == CoordinateSpacePage) {
        map = toDevice;
        return true;
    }
    GpMatrix* world = nullptr;
    REAL m[6] = { 1, 0, 0, 1, 0, 0 };
    if (GdipCreateMatrix(&world) == Ok) {
        if (GdipGetWorldTransform(graphics, world) == Ok)
            GdipGetMatrixElements(world, m);
        GdipDeleteMatrix(world);
    }
    map = TAffine { m[0], m[1], m[2], m[3], m[4], m[5] }.Then(toDevice);
    return true;
}

// The map from one coordinate space of the graphics to another. The
// library answers GdipTransformPoints with success, maps nothing and
// prints a line on standard output, so the bridge maps the points itself.
GpStatus SpaceToSpace(GpGraphics* graphics, int destSpace, int srcSpace, TAffine& map)
{
    TAffine from, to, back;
    if (!graphics || !SpaceToDevice(graphics, srcSpace, from) || !SpaceToDevice(graphics, destSpace, to))
        return InvalidParameter;
    if (!to.Inverse(back))
        return InvalidParameter;
    map = from.Then(back);
    return Ok;
}

// The points mapped in place, each coordinate put back by convert.
template <class TPoint, class TConvert>
GpStatus MapPoints(GpGraphics* graphics, int destSpace, int srcSpace, TPoint* points, int count, TConvert convert)
{
    TAffine map;
    if (!points || count <= 0)
        return InvalidParameter;
    if (GpStatus st = SpaceToSpace(graphics, destSpace, srcSpace, map); st != Ok)
        return st;
    for (int i = 0; i < count; ++i) {
        const auto [x, y] = map.Map(points[i].X, points[i].Y);
        points[i] = { convert(x), convert(y) };
    }
    return Ok;
}

GpStatus MapPointsBetweenSpaces(GpGraphics* graphics, int destSpace, int srcSpace, GpPointF* points, int count)
{
    return MapPoints(graphics, destSpace, srcSpace, points, count, [](double v) { return REAL(v); });
}

// Whole points are rounded half to even and held inside the integer range.
GpStatus MapPointsBetweenSpacesI(GpGraphics* graphics, int destSpace, int srcSpace, GpPoint* points, int count)
{
    return MapPoints(graphics, destSpace, srcSpace, points, count, [](double v) {
        return int(std::nearbyint(std::isnan(v) ? 0.0 : std::clamp(v, -2147483648.0, 2147483647.0)));
    });
}

// How much the graphics' page and world transforms enlarge what is drawn.
double GraphicsScale(GpGraphics* graphics)
{
    TAffine m;
    SpaceToDevice(graphics, CoordinateSpaceWorld, m);
    return std::max(std::hypot(m.A, m.B), std::hypot(m.C, m.D));
}

// The library asks the font library for the font's em times the graphics'
// scale twice over (it scales the font, and the drawing scales it again),
// and the font library refuses sizes past 65,535 pixels, leaving what it made
// for them unfreed. So text is laid out in the caller's font, or where that
// would be asked for past this size, in a copy just small enough (`made`
// holds it for the caller to delete).
constexpr double MaxAskedFontPixels = 60000;

const GpFont* FontWithinLimit(GpGraphics* graphics, const GpFont* font, GpFont*& made)
{
    made = nullptr;
    const double scale = graphics ? GraphicsScale(graphics) : 1;
    const double asked = EmPixels(graphics, font) * scale * scale;
    if (!std::isfinite(asked) || asked <= MaxAskedFontPixels)
        return font;
    REAL size = 0;
    int style = 0, unit = UnitPoint;
    GpFontFamily* family = nullptr;
    auto* f = const_cast<GpFont*>(font);
    if (GdipGetFontSize(f, &size) == Ok && GdipGetFontStyle(f, &style) == Ok && GdipGetFontUnit_lib()(f, &unit) == Ok
        && GdipGetFamily(f, &family) == Ok) {
        GdipCreateFont(family, REAL(size * MaxAskedFontPixels / asked), style, unit, &made);
        GdipDeleteFontFamily(family);
    }
    return made ? made : font;
}

// The layout rectangle less the padding on both sides (an unbounded width stays unbounded).
GpRectF Inset(const GpRectF* layout, REAL pad)
{
    GpRectF r = layout ? *layout : GpRectF {};
    r.X += pad;
    if (r.Width > 0)
        r.Width = std::max<REAL>(r.Width - 2 * pad, REAL(0.0001));
    return r;
}

GpStatus PaddedMeasureString(GpGraphics* graphics, const char16_t* text, int length, const GpFont* font, const GpRectF* layout,
    const GpStringFormat* format, GpRectF* box, int* fitted, int* lines)
{
    auto* measure = GdipMeasureString_lib();
    if (!measure)
        return GdiplusNotInitialized;
    GpFont* made = nullptr;
    font = FontWithinLimit(graphics, font, made);
    const REAL pad = layout ? TextPadding(graphics, font, format) : 0;
    const GpRectF inner = Inset(layout, pad);
    const GpStatus st = measure(graphics, text, length, font, layout ? &inner : nullptr, format, box, fitted, lines);
    if (st == Ok && box && box->Width > 0) {
        box->X -= pad;
        box->Width += 2 * pad;
    }
    if (made)
        GdipDeleteFont(made);
    return st;
}

GpStatus PaddedDrawString(GpGraphics* graphics, const char16_t* text, int length, const GpFont* font, const GpRectF* layout,
    const GpStringFormat* format, const GpBrush* brush)
{
    auto* draw = GdipDrawString_lib();
    if (!draw)
        return GdiplusNotInitialized;
    GpFont* made = nullptr;
    font = FontWithinLimit(graphics, font, made);
    GpStatus st;
    if (layout) {
        const GpRectF inner = Inset(layout, TextPadding(graphics, font, format));
        st = draw(graphics, text, length, font, &inner, format, brush);
    } else {
        st = draw(graphics, text, length, font, layout, format, brush);
    }
    if (made)
        GdipDeleteFont(made);
    return st;
}

// Where each figure of a path begins.
std::vector<std::size_t> FigureStarts(const std::vector<BYTE>& types)
{
    constexpr BYTE PointTypeMask = 0x07, PointTypeStart = 0;
    std::vector<std::size_t> firsts;
    for (std::size_t i = 0; i < types.size(); ++i)
        if (i == 0 || (types[i] & PointTypeMask) == PointTypeStart)
            firsts.push_back(i);
    return firsts;
}

// The figures of a flattened path as one closed polygon: each figure ends
// at its first point, and the figures are joined by edges walked once each
// way, which cover nothing under either fill mode. A join never slants,
// so it passes no pixel centre: it leaves its figure's first point along
// the device row (a level edge crosses no row of pixel centres), runs up or
// down a device column left of every pixel there is, and comes back along
// the next figure's row.
std::vector<GpPointF> JoinedFigures(GpGraphics* graphics, const std::vector<GpPointF>& points, const std::vector<BYTE>& types)
{
    const std::vector<std::size_t> firsts = FigureStarts(types);
    std::vector<GpPointF> outline;
    if (firsts.size() <= 1) {
        outline = points;
        if (!points.empty())
            outline.push_back(points.front());
        return outline;
    }
    // The joins' column, in device space, and where each join meets it.
    TAffine toDevice, toWorld;
    if (SpaceToSpace(graphics, CoordinateSpaceDevice, CoordinateSpaceWorld, toDevice) != Ok
        || !toDevice.Inverse(toWorld))
        toDevice = toWorld = {};
    double left = 0;
    for (const GpPointF& p : points)
        left = std::min(left, toDevice.Map(p.X, p.Y).first);
    left = std::isfinite(left) ? std::floor(left) - 16 : -16;
    std::vector<GpPointF> turns;
    for (std::size_t first : firsts) {
        const auto [x, y] = toWorld.Map(left, toDevice.Map(points[first].X, points[first].Y).second);
        turns.push_back({ REAL(x), REAL(y) });
    }

    outline.reserve(points.size() + 3 * firsts.size() + 1);
    for (std::size_t k = 0; k < firsts.size(); ++k) {
        const std::size_t first = firsts[k], next = k + 1 < firsts.size() ? firsts[k + 1] : points.size();
        if (k > 0)
            outline.push_back(turns[k]);
        outline.insert(outline.end(), points.begin() + std::ptrdiff_t(first), points.begin() + std::ptrdiff_t(next));
        outline.push_back(points[first]);
        outline.push_back(turns[k]);
    }
    // Along the column back to the first figure's row, where the polygon closes.
    outline.push_back(turns.front());
    return outline;
}

// The device pixels a fill can reach: the bridge's bitmap under the
// graphics where it made one, else as far as the library's surfaces go.
TRect DeviceReach(GpGraphics* graphics)
{
    constexpr UINT MaxSurface = 32767;
    GpBitmap* bitmap = nullptr;
    {
        std::lock_guard lock(g_lock);
        if (auto it = Bridged().find(graphics); it != Bridged().end())
            bitmap = it->second.Bitmap;
    }
    UINT w = MaxSurface, h = MaxSurface;
    if (bitmap && (GdipGetImageWidth(bitmap, &w) != Ok || GdipGetImageHeight(bitmap, &h) != Ok))
        w = h = MaxSurface;
    return { 0, 0, int(std::min(w, MaxSurface)), int(std::min(h, MaxSurface)) };
}

// Pixels [Left, Right) of one device row.
struct TRun {
    int Row, Left, Right;
};

// The pixels whose centres the figures cover as the fill mode counts them,
// row by row, within reach: on each row its runs from left to right, apart.
// A centre on a figure's left or upper edge is covered, one on its right or
// lower edge is not.
std::vector<std::vector<TRun>> CoveredRuns(const std::vector<std::pair<double, double>>& device,
    const std::vector<std::size_t>& firsts, int mode, const TRect& reach)
{
    struct TEdge {
        int First, Last; // the rows whose centres it crosses
        double X0, Y0, Slope; // its upper end, and dx / dy
        int Dir;
    };
    std::vector<TEdge> edges;
    for (std::size_t k = 0; k < firsts.size(); ++k) {
        const std::size_t first = firsts[k], end = k + 1 < firsts.size() ? firsts[k + 1] : device.size();
        for (std::size_t i = first; i < end; ++i) {
            auto a = device[i], b = device[i + 1 < end ? i + 1 : first];
            if (!std::isfinite(a.first) || !std::isfinite(a.second) || !std::isfinite(b.first) || !std::isfinite(b.second)
                || a.second == b.second)
                continue;
            const int dir = a.second < b.second ? 1 : -1;
            if (dir < 0)
                std::swap(a, b);
            const double firstRow = std::ceil(a.second - 0.5), lastRow = std::ceil(b.second - 0.5) - 1;
            if (lastRow < firstRow || lastRow < reach.Top || firstRow >= reach.Bottom)
                continue;
            edges.push_back({ int(std::max<double>(firstRow, reach.Top)), int(std::min<double>(lastRow, reach.Bottom - 1)),
                a.first, a.second, (b.first - a.first) / (b.second - a.second), dir });
        }
    }
    std::sort(edges.begin(), edges.end(), [](const TEdge& a, const TEdge& b) { return a.First < b.First; });

    std::vector<std::vector<TRun>> rows;
    std::vector<const TEdge*> active;
    std::vector<std::pair<double, int>> crossings;
    const auto pixel = [&](double x) { // the first pixel whose centre is at or right of x
        return int(std::ceil(std::clamp(x, double(reach.Left), double(reach.Right)) - 0.5));
    };
    int row = edges.empty() ? 0 : edges.front().First;
    for (std::size_t next = 0; next < edges.size() || !active.empty(); ++row) {
        if (active.empty() && next < edges.size())
            row = std::max(row, edges[next].First);
        while (next < edges.size() && edges[next].First == row)
            active.push_back(&edges[next++]);
        crossings.clear();
        for (const TEdge* e : active)
            crossings.push_back({ e->X0 + (row + 0.5 - e->Y0) * e->Slope, e->Dir });
        std::sort(crossings.begin(), crossings.end());
        std::vector<TRun> runs;
        int count = 0;
        for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
            count += crossings[i].second;
            const bool inside = mode == FillModeWinding ? count != 0 : count % 2 != 0;
            const int left = pixel(crossings[i].first), right = pixel(crossings[i + 1].first);
            if (!inside || left >= right)
                continue;
            if (!runs.empty() && runs.back().Right >= left)
                runs.back().Right = std::max(runs.back().Right, right);
            else
                runs.push_back({ row, left, right });
        }
        if (!runs.empty())
            rows.push_back(std::move(runs));
        std::erase_if(active, [&](const TEdge* e) { return e->Last <= row; });
    }
    return rows;
}

// The n-th run of every row that has one, as one outline of whole device
// pixels: down the runs' left ends and up their right ends, along device
// rows between them. Across rows without a run it goes down and back up
// the same column, which covers nothing.
std::vector<std::pair<double, double>> RunsOutline(const std::vector<std::vector<TRun>>& rows, std::size_t n)
{
    std::vector<std::pair<double, double>> left, right;
    const TRun* previous = nullptr;
    for (const std::vector<TRun>& runs : rows) {
        if (runs.size() <= n)
            continue;
        const TRun& r = runs[n];
        if (previous && r.Row != previous->Row + 1) {
            left.push_back({ r.Left, previous->Row + 1 });
            right.push_back({ r.Left, previous->Row + 1 });
            right.push_back({ r.Left, r.Row });
        }
        // A run under one of the same end only lengthens the side.
        const bool under = previous && r.Row == previous->Row + 1;
        if (under && r.Left == previous->Left) {
            left.back().second = r.Row + 1;
        } else {
            left.push_back({ r.Left, r.Row });
            left.push_back({ r.Left, r.Row + 1 });
        }
        if (under && r.Right == previous->Right) {
            right.back().second = r.Row + 1;
        } else {
            right.push_back({ r.Right, r.Row });
            right.push_back({ r.Right, r.Row + 1 });
        }
        previous = &r;
    }
    left.insert(left.end(), right.rbegin(), right.rend());
    return left;
}

// Fills, without smoothing, the pixels the flattened figures cover: the
// n-th run of every row as one polygon, for each n.
GpStatus FillCoveredRuns(GpGraphics* graphics, GpBrush* brush, const std::vector<GpPointF>& points,
    const std::vector<BYTE>& types, int mode, const TAffine& toDevice, const TAffine& toWorld)
{
    std::vector<std::pair<double, double>> device;
    device.reserve(points.size());
    for (const GpPointF& p : points)
        device.push_back(toDevice.Map(p.X, p.Y));
    const auto rows = CoveredRuns(device, FigureStarts(types), mode, DeviceReach(graphics));
    std::size_t most = 0;
    for (const std::vector<TRun>& runs : rows)
        most = std::max(most, runs.size());
    GpStatus st = Ok;
    for (std::size_t n = 0; n < most && st == Ok; ++n) {
        std::vector<GpPointF> outline;
        for (const auto& [x, y] : RunsOutline(rows, n)) {
            const auto [wx, wy] = toWorld.Map(x, y);
            outline.push_back({ REAL(wx), REAL(wy) });
        }
        st = GdipFillPolygon(graphics, brush, outline.data(), int(outline.size()), FillModeAlternate);
    }
    return st;
}

// libgdiplus strokes a path's outline, one pixel wide, over its fill: a
// 10 x 10 rectangle covers 11 x 11 pixels, and a translucent fill gets a
// darker rim, where the same shape filled as a rectangle, an ellipse or a
// polygon does not. So the bridge fills a path through polygons: its curves
// flattened to a quarter of a device pixel. With smoothing its figures are
// joined into one polygon. Without, the library's rasteriser fills a gap
// of one pixel between two runs of a row, so one polygon of several
// figures would light pixels no figure covers: where two figures pass
// within a pixel of each other, and at the bitmap's edges, onto which it
// moves whatever lies beyond them. So the bridge finds the pixels itself
// and hands the library only outlines of whole pixels with one run a row.
GpStatus FillPathWithoutOutline(GpGraphics* graphics, GpBrush* brush, GpPath* path)
{
    if (!graphics || !brush || !path)
        return InvalidParameter;
    auto* clone = GdipClonePath_lib();
    auto* fillMode = GdipGetPathFillMode_lib();
    if (!clone || !fillMode)
        return GdiplusNotInitialized;
    GpPath* flat = nullptr;
    if (GpStatus st = clone(path, &flat); st != Ok)
        return st;
    const double scale = GraphicsScale(graphics);
    const REAL flatness = REAL(std::isfinite(scale) && scale > 0 ? 0.25 / scale : 0.25);
    int count = 0, mode = FillModeAlternate;
    std::vector<GpPointF> points;
    std::vector<BYTE> types;
    GpStatus st = GdipFlattenPath(flat, nullptr, flatness);
    if (st == Ok)
        st = GdipGetPointCount(flat, &count);
    if (st == Ok && count > 0) {
        points.resize(std::size_t(count));
        types.resize(std::size_t(count));
        st = GdipGetPathPoints(flat, points.data(), count);
        if (st == Ok)
            st = GdipGetPathTypes(flat, types.data(), count);
    }
    if (st == Ok)
        st = fillMode(flat, &mode);
    GdipDeletePath(flat);
    if (st != Ok)
        return st;

    // The library smooths for these two modes only.
    int smoothing = SmoothingModeNone;
    GdipGetSmoothingMode(graphics, &smoothing);
    const bool smooth = smoothing == SmoothingModeAntiAlias || smoothing == SmoothingModeHighQuality;
    TAffine toDevice, toWorld;
    if (!smooth && SpaceToSpace(graphics, CoordinateSpaceDevice, CoordinateSpaceWorld, toDevice) == Ok
        && toDevice.Inverse(toWorld))
        return FillCoveredRuns(graphics, brush, points, types, mode, toDevice, toWorld);
    const std::vector<GpPointF> outline = JoinedFigures(graphics, points, types);
    if (outline.size() < 3)
        return Ok; // nothing to cover
    return GdipFillPolygon(graphics, brush, outline.data(), int(outline.size()), mode);
}

} // namespace

namespace {
GpStatus CheckedLoadImageFromFile(const char16_t* path, GpImage** image);
GpStatus CheckedLoadImageFromFileICM(const char16_t* path, GpImage** image);
GpStatus CheckedCreateBitmapFromFile(const char16_t* path, GpBitmap** bitmap);
GpStatus CheckedCreateBitmapFromFileICM(const char16_t* path, GpBitmap** bitmap);
} // namespace

void* GdiplusGetProcAddress(const char* name)
{
    if (!name)
        return nullptr;
    static const std::map<std::string_view, void*> bridge = {
        { "GdipCreateFromHWNDICM", reinterpret_cast<void*>(&CreateFromHWNDICM) },
        { "GdipCreateMetafileFromStream", reinterpret_cast<void*>(&NoMetafileFromStream) },
        { "GdipGetMetafileHeaderFromStream", reinterpret_cast<void*>(&NoMetafileHeaderFromStream) },
        { "GdipRecordMetafileStream", reinterpret_cast<void*>(&NoRecordMetafileStream) },
        { "GdipRecordMetafileStreamI", reinterpret_cast<void*>(&NoRecordMetafileStreamI) },
        { "GdipWidenPath", reinterpret_cast<void*>(&NoWidenPath) },
        { "GdipWarpPath", reinterpret_cast<void*>(&NoWarpPath) },
        { "GdipCreateFromHDC", reinterpret_cast<void*>(&GdipCreateFromHDC) },
        { "GdipCreateFromHDC2", reinterpret_cast<void*>(&GdipCreateFromHDC2) },
        { "GdipCreateFromHWND", reinterpret_cast<void*>(&GdipCreateFromHWND) },
        { "GdipDeleteGraphics", reinterpret_cast<void*>(&GdipDeleteGraphics) },
        { "GdipGetDC", reinterpret_cast<void*>(&GdipGetDC) },
        { "GdipReleaseDC", reinterpret_cast<void*>(&GdipReleaseDC) },
        { "GdipCreateHBITMAPFromBitmap", reinterpret_cast<void*>(&GdipCreateHBITMAPFromBitmap) },
        { "GdipCreateBitmapFromHBITMAP", reinterpret_cast<void*>(&GdipCreateBitmapFromHBITMAP) },
        { "GdipCreateHICONFromBitmap", reinterpret_cast<void*>(&GdipCreateHICONFromBitmap) },
        { "GdipCreateBitmapFromHICON", reinterpret_cast<void*>(&GdipCreateBitmapFromHICON) },
        { "GdipCreateBitmapFromResource", reinterpret_cast<void*>(&GdipCreateBitmapFromResource) },
        { "GdipCreateFontFromDC", reinterpret_cast<void*>(&GdipCreateFontFromDC) },
        { "GdipCreateFontFromLogfontW", reinterpret_cast<void*>(&GdipCreateFontFromLogfontW) },
        { "GdipCreateFontFromLogfontA", reinterpret_cast<void*>(&GdipCreateFontFromLogfontA) },
        { "GdipCreateRegionHrgn", reinterpret_cast<void*>(&GdipCreateRegionHrgn) },
        { "GdipGetRegionHRgn", reinterpret_cast<void*>(&GdipGetRegionHRgn) },
        { "GdipLoadImageFromStream", reinterpret_cast<void*>(&GdipLoadImageFromStream) },
        { "GdipLoadImageFromStreamICM", reinterpret_cast<void*>(&GdipLoadImageFromStreamICM) },
        { "GdipCreateBitmapFromStream", reinterpret_cast<void*>(&GdipCreateBitmapFromStream) },
        { "GdipCreateBitmapFromStreamICM", reinterpret_cast<void*>(&GdipCreateBitmapFromStreamICM) },
        { "GdipLoadImageFromFile", reinterpret_cast<void*>(&CheckedLoadImageFromFile) },
        { "GdipLoadImageFromFileICM", reinterpret_cast<void*>(&CheckedLoadImageFromFileICM) },
        { "GdipCreateBitmapFromFile", reinterpret_cast<void*>(&CheckedCreateBitmapFromFile) },
        { "GdipCreateBitmapFromFileICM", reinterpret_cast<void*>(&CheckedCreateBitmapFromFileICM) },
        { "GdiplusStartup", reinterpret_cast<void*>(&CountedStartup) },
        { "GdipMeasureString", reinterpret_cast<void*>(&PaddedMeasureString) },
        { "GdipDrawString", reinterpret_cast<void*>(&PaddedDrawString) },
        { "GdiplusShutdown", reinterpret_cast<void*>(&CountedShutdown) },
        { "GdipSaveImageToStream", reinterpret_cast<void*>(&GdipSaveImageToStream) },
        { "GdipFillPath", reinterpret_cast<void*>(&FillPathWithoutOutline) },
        { "GdipTransformPoints", reinterpret_cast<void*>(&MapPointsBetweenSpaces) },
        { "GdipTransformPointsI", reinterpret_cast<void*>(&MapPointsBetweenSpacesI) },
    };
    if (auto it = bridge.find(name); it != bridge.end())
        return it->second;
    void* lib = GdiplusLibrary();
    if (!lib)
        return nullptr;
    void* fn = dlsym(lib, name);
    return fn ? fn : GdiplusStandIn(name);
}

// A graphics over a device context: a premultiplied bitmap over the context's
// pixels, clipped to the context's clip and moved to its origin.
GpStatus GdipCreateFromHDC(HDC h, GpGraphics** graphics)
{
    if (!graphics)
        return InvalidParameter;
    *graphics = nullptr;
    auto dc = gdi::DCOf(h);
    if (!dc)
        return InvalidParameter;
    if (!EnsureGdiplusStarted())
        return GdiplusNotInitialized;
    if (dc->Vector)
        return CreateForPaper(h, *dc, graphics);
    if (!dc->Surface)
        return InvalidParameter;
    gdi::BeginPixels(*dc);
    auto* data = cairo_image_surface_get_data(dc->Surface);
    const int w = cairo_image_surface_get_width(dc->Surface), hgt = cairo_image_surface_get_height(dc->Surface);
    const int stride = cairo_image_surface_get_stride(dc->Surface);
    GpBitmap* bmp = nullptr;
    GpStatus st = GdipCreateBitmapFromScan0(w, hgt, stride, PixelFormat32bppPARGB, data, &bmp);
    if (st != Ok)
        return st;
    GpGraphics* g = nullptr;
    st = GdipGetImageGraphicsContext(bmp, &g);
    if (st != Ok) {
        GdipDisposeImage(bmp);
        return st;
    }
    // The clip is set in surface pixels before the transform moves the origin.
    TRegion clip = dc->EffectiveClip();
    clip.Offset(dc->SurfaceOffset.X, dc->SurfaceOffset.Y);
    if (clip.Rects().size() == 1) {
        const TRect r = clip.Rects()[0];
        GdipSetClipRectI(g, r.Left, r.Top, r.Width(), r.Height(), CombineModeReplace);
    } else {
        GpRegion* rgn = nullptr;
        if (RegionFromTRegion(clip, &rgn) == Ok) {
            GdipSetClipRegion(g, rgn, CombineModeReplace);
            GdipDeleteRegion(rgn);
        }
    }
    GdipTranslateWorldTransform(g, REAL(dc->SurfaceOffset.X), REAL(dc->SurfaceOffset.Y), MatrixOrderPrepend);
    ApplyDCTransform(g, *dc);
    GdipSetPageUnit(g, UnitPixel);
    {
        std::lock_guard lock(g_lock);
        TBridged b;
        b.Bitmap = bmp;
        b.DC = h;
        Bridged()[g] = b;
    }
    *graphics = g;
    return Ok;
}

GpStatus GdipCreateFromHDC2(HDC dc, HANDLE, GpGraphics** graphics)
{
    return GdipCreateFromHDC(dc, graphics);
}

GpStatus GdipCreateFromHWND(HWND window, GpGraphics** graphics)
{
    if (!graphics)
        return InvalidParameter;
    *graphics = nullptr;
    HDC dc = GetDC(window);
    if (!dc)
        return InvalidParameter;
    const GpStatus st = GdipCreateFromHDC(dc, graphics);
    if (st != Ok) {
        ReleaseDC(window, dc);
        return st;
    }
    std::lock_guard lock(g_lock);
    Bridged()[*graphics].Window = window;
    return Ok;
}

GpStatus GdipDeleteGraphics(GpGraphics* graphics)
{
    if (!graphics)
        return InvalidParameter;
    auto* del = GdipDeleteGraphics_lib();
    if (!del)
        return GdiplusNotInitialized;
    TBridged b;
    bool bridged = false;
    {
        std::lock_guard lock(g_lock);
        auto it = Bridged().find(graphics);
        if (it != Bridged().end()) {
            b = it->second;
            bridged = true;
            Bridged().erase(it);
        }
    }
    const GpStatus st = del(graphics);
    if (!bridged)
        return st;
    if (b.Paper) {
        PaintOnPaper(b);
        GdipDisposeImage(b.Bitmap);
        return st;
    }
    GdipDisposeImage(b.Bitmap);
    // The device context draws on over what the library drew.
    if (auto dc = gdi::DCOf(b.DC))
        gdi::EndPixels(*dc);
    if (b.Window)
        ReleaseDC(b.Window, b.DC);
    return st;
}

GpStatus GdipGetDC(GpGraphics* graphics, HDC* dc)
{
    if (!graphics || !dc)
        return InvalidParameter;
    HDC found = nullptr;
    {
        std::lock_guard lock(g_lock);
        auto it = Bridged().find(graphics);
        if (it != Bridged().end() && !it->second.Paper)
            found = it->second.DC;
    }
    if (!found)
        return NotImplemented; // only graphics over a context's pixels have one
    GdipFlush(graphics, FlushIntentionSync);
    if (auto d = gdi::DCOf(found))
        gdi::EndPixels(*d);
    *dc = found;
    return Ok;
}

GpStatus GdipReleaseDC(GpGraphics* graphics, HDC dc)
{
    if (!graphics || !dc)
        return InvalidParameter;
    std::lock_guard lock(g_lock);
    auto it = Bridged().find(graphics);
    if (it == Bridged().end() || it->second.DC != dc)
        return InvalidParameter;
    if (auto d = gdi::DCOf(dc))
        gdi::BeginPixels(*d);
    return Ok;
}

GpStatus GdipCreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* result, ARGB background)
{
    if (!bitmap || !result)
        return InvalidParameter;
    *result = nullptr;
    TImageFrame f;
    if (GpStatus st = FrameFromGpBitmap(bitmap, f); st != Ok)
        return st;
    // An opaque background shows through transparent pixels; a clear one
    // keeps the alpha.
    const std::uint32_t ba = background >> 24;
    if (ba != 0) {
        for (auto& p : f.Pixels) {
            const std::uint32_t a = p >> 24;
            auto mix = [&](int s) { return ((((p >> s) & 0xFF) * a + ((background >> s) & 0xFF) * (255 - a) + 127) / 255) << s; };
            p = 0xFF000000u | mix(16) | mix(8) | mix(0);
        }
    }
    try {
        *result = CreateBitmapFromFrame(f);
    } catch (const Exception&) {
        return OutOfMemory;
    }
    return Ok;
}

GpStatus GdipCreateBitmapFromHBITMAP(HBITMAP hbm, HPALETTE, GpBitmap** result)
{
    if (!result)
        return InvalidParameter;
    *result = nullptr;
    if (!EnsureGdiplusStarted())
        return GdiplusNotInitialized;
    TImageFrame f;
    try {
        f = FrameFromBitmap(hbm);
    } catch (const Exception&) {
        return InvalidParameter;
    }
    // The bitmap's alpha is not taken over, as device bitmaps have none.
    for (auto& p : f.Pixels) {
        const std::uint32_t a = p >> 24;
        if (a != 255 && a != 0) {
            auto c = [&](int s) { return ((((p >> s) & 0xFF) * a + 127) / 255) << s; };
            p = c(16) | c(8) | c(0);
        }
        p |= 0xFF000000u;
    }
    return BitmapFromFrame(f, result);
}

GpStatus GdipCreateHICONFromBitmap(GpBitmap* bitmap, HICON* result)
{
    if (!bitmap || !result)
        return InvalidParameter;
    *result = nullptr;
    TImageFrame f;
    if (GpStatus st = FrameFromGpBitmap(bitmap, f); st != Ok)
        return st;
    *result = CreateIconFromFrame(f);
    return *result ? Ok : OutOfMemory;
}

GpStatus GdipCreateBitmapFromHICON(HICON icon, GpBitmap** result)
{
    if (!result)
        return InvalidParameter;
    *result = nullptr;
    if (!EnsureGdiplusStarted())
        return GdiplusNotInitialized;
    TImageFrame f;
    try {
        f = FrameFromIcon(icon);
    } catch (const Exception&) {
        return InvalidParameter;
    }
    return BitmapFromFrame(f, result);
}

GpStatus GdipCreateBitmapFromResource(HINSTANCE instance, const char16_t* name, GpBitmap** result)
{
    if (!result || !name)
        return InvalidParameter;
    *result = nullptr;
    if (!EnsureGdiplusStarted())
        return GdiplusNotInitialized;
    HRSRC res = FindResource(HMODULE(instance), name, RT_BITMAP);
    if (!res)
        return InvalidParameter;
    const auto* data = static_cast<const std::uint8_t*>(LockResource(LoadResource(HMODULE(instance), res)));
    const DWORD size = SizeofResource(HMODULE(instance), res);
    if (!data || size < 16)
        return InvalidParameter;
    TBytes bytes;
    if (data[0] != 'B' || data[1] != 'M') {
        // Bitmap resources hold the bitmap without its file header.
        bytes = { 'B', 'M' };
        const std::uint32_t total = 14 + size;
        for (int i = 0; i < 4; ++i)
            bytes.push_back(BYTE(total >> (8 * i)));
        bytes.insert(bytes.end(), 8, 0);
        bytes[10] = 0; // pixel offset: let the reader find it after the palette
    }
    bytes.insert(bytes.end(), data, data + size);
    try {
        const TImage img = DecodeImage(bytes);
        return BitmapFromFrame(img.Frames.front(), result);
    } catch (const Exception&) {
        return InvalidParameter;
    }
}

GpStatus GdipCreateFontFromLogfontW(HDC, const LOGFONTW* lf, GpFont** font)
{
    if (!lf || !font)
        return InvalidParameter;
    *font = nullptr;
    if (!EnsureGdiplusStarted())
        return GdiplusNotInitialized;
    HFONT hf = CreateFontIndirectW(lf);
    auto f = gdi::LookupAs<gdi::TFont>(hf, gdi::TKind::Font);
    if (!f)
        return InvalidParameter;
    gdi::EnsureFontDescription(*f);
    const REAL em = REAL(pango_font_description_get_size(f->Desc)) / PANGO_SCALE;
    DeleteObject(hf);
    String face(lf->lfFaceName, std::char_traits<char16_t>::length(lf->lfFaceName));
    if (face.empty())
        face = u"MS Shell Dlg";
    GpFontFamily* family = nullptr;
    if (GdipCreateFontFamilyFromName(face.c_str(), nullptr, &family) != Ok) {
        const String resolved = ResolveFontFamily(face);
        if (resolved.empty() || GdipCreateFontFamilyFromName(resolved.c_str(), nullptr, &family) != Ok)
            if (GdipGetGenericFontFamilySansSerif(&family) != Ok)
                return FontFamilyNotFound;
    }
    int style = FontStyleRegular;
    if (lf->lfWeight >= FW_SEMIBOLD)
        style |= FontStyleBold;
    if (lf->lfItalic)
        style |= FontStyleItalic;
    if (lf->lfUnderline)
        style |= FontStyleUnderline;
    if (lf->lfStrikeOut)
        style |= FontStyleStrikeout;
    const GpStatus st = GdipCreateFont(family, em, style, UnitPixel, font);
    GdipDeleteFontFamily(family);
    return st;
}

GpStatus GdipCreateFontFromLogfontA(HDC dc, const LOGFONTA* lf, GpFont** font)
{
    if (!lf || !font)
        return InvalidParameter;
    HFONT hf = CreateFontIndirectA(lf);
    LOGFONTW w;
    GetObject(hf, sizeof w, &w);
    DeleteObject(hf);
    return GdipCreateFontFromLogfontW(dc, &w, font);
}

GpStatus GdipCreateFontFromDC(HDC h, GpFont** font)
{
    if (!font)
        return InvalidParameter;
    auto dc = gdi::DCOf(h);
    if (!dc)
        return InvalidParameter;
    return GdipCreateFontFromLogfontW(h, &dc->State.Font->Log, font);
}

GpStatus GdipCreateRegionHrgn(HRGN rgn, GpRegion** region)
{
    if (!region)
        return InvalidParameter;
    *region = nullptr;
    if (GetObjectType(rgn) != OBJ_REGION)
        return InvalidParameter;
    if (!EnsureGdiplusStarted())
        return GdiplusNotInitialized;
    return RegionFromTRegion(GetRegionData(rgn), region);
}

GpStatus GdipGetRegionHRgn(GpRegion* region, GpGraphics* graphics, HRGN* rgn)
{
    if (!region || !rgn)
        return InvalidParameter;
    *rgn = nullptr;
    // The infinite region has no handle form.
    GpBitmap* scratch = nullptr;
    GpGraphics* g = graphics;
    if (!g) {
        GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, &scratch);
        if (scratch)
            GdipGetImageGraphicsContext(scratch, &g);
    }
    BOOL infinite = FALSE;
    GpStatus st = GdipIsInfiniteRegion(region, g, &infinite);
    if (!graphics) {
        if (g)
            GdipDeleteGraphics(g);
        if (scratch)
            GdipDisposeImage(scratch);
    }
    if (st != Ok)
        return st;
    if (infinite)
        return Ok;
    GpMatrix* identity = nullptr;
    if ((st = GdipCreateMatrix(&identity)) != Ok)
        return st;
    UINT count = 0;
    st = GdipGetRegionScansCount(region, &count, identity);
    std::vector<GpRect> rects(count);
    int got = int(count);
    if (st == Ok && count)
        st = GdipGetRegionScansI(region, rects.data(), &got, identity);
    GdipDeleteMatrix(identity);
    if (st != Ok)
        return st;
    std::vector<TRect> out;
    for (int i = 0; i < got && i < int(rects.size()); ++i)
        out.emplace_back(rects[std::size_t(i)].X, rects[std::size_t(i)].Y, rects[std::size_t(i)].X + rects[std::size_t(i)].Width, rects[std::size_t(i)].Y + rects[std::size_t(i)].Height);
    *rgn = CreateRgnFromRegion(TRegion::FromRects(out));
    return Ok;
}

namespace {

// Metafiles are drawn by the drawing layer's player, as the library's own
// draws few of their records: the library gets a picture of one at its size.
template <class T> GpStatus LoadMetafile(const TBytes& bytes, T** result)
{
    if (!EnsureGdiplusStarted())
        return GdiplusNotInitialized;
    try {
        const TMetafileHeader header = ReadMetafileHeader(bytes);
        GpBitmap* bitmap = nullptr;
        const GpStatus st = BitmapFromFrame(RenderMetafile(bytes, header.Width, header.Height), &bitmap);
        *result = bitmap;
        return st;
    } catch (const EImageTooLarge&) {
        return OutOfMemory;
    } catch (const EImageError&) {
        return InvalidParameter;
    }
}

// The library reads images from files only: the stream's bytes go through a
// private temporary file.
template <class T> GpStatus LoadThroughFile(IStream* stream, T** result, GpStatus (*load)(const char16_t*, T**))
{
    if (!stream || !result)
        return InvalidParameter;
    *result = nullptr;
    if (!EnsureGdiplusStarted())
        return GdiplusNotInitialized;
    TBytes bytes;
    if (!ReadWholeStream(stream, bytes) || bytes.empty())
        return InvalidParameter;
    if (IsMetafile(bytes.data(), bytes.size()))
        return LoadMetafile(bytes, result);
    // The library allocates whatever a picture declares; a few bytes may
    // declare gigabytes.
    if (!DeclaredSizesWithinCaps(bytes.data(), bytes.size()))
        return OutOfMemory;
    TTempFile file;
    if (file.Path.empty() || !file.Write(bytes))
        return Win32Error;
    return load ? load(file.Path16().c_str(), result) : GdiplusNotInitialized;
}

// A picture file goes to the library only if the sizes it declares keep
// within the codecs' caps.
template <class T> GpStatus LoadCheckedFile(const char16_t* path, T** result, GpStatus (*load)(const char16_t*, T**))
{
    if (!path || !result)
        return InvalidParameter;
    *result = nullptr;
    if (!load)
        return GdiplusNotInitialized;
    std::ifstream in(StringToUtf8(String(path)), std::ios::binary);
    if (in) {
        const TBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (IsMetafile(bytes.data(), bytes.size()))
            return LoadMetafile(bytes, result);
        if (!DeclaredSizesWithinCaps(bytes.data(), bytes.size()))
            return OutOfMemory;
    }
    return load(path, result);
}

GpStatus CheckedLoadImageFromFile(const char16_t* path, GpImage** image)
{
    return LoadCheckedFile(path, image, GdipLoadImageFromFile_lib());
}

GpStatus CheckedLoadImageFromFileICM(const char16_t* path, GpImage** image)
{
    return LoadCheckedFile(path, image, GdipLoadImageFromFileICM_lib());
}

GpStatus CheckedCreateBitmapFromFile(const char16_t* path, GpBitmap** bitmap)
{
    return LoadCheckedFile(path, bitmap, GdipCreateBitmapFromFile_lib());
}

GpStatus CheckedCreateBitmapFromFileICM(const char16_t* path, GpBitmap** bitmap)
{
    return LoadCheckedFile(path, bitmap, GdipCreateBitmapFromFileICM_lib());
}

} // namespace

GpStatus GdipLoadImageFromStream(IStream* stream, GpImage** image)
{
    return LoadThroughFile(stream, image, GdipLoadImageFromFile_lib());
}

GpStatus GdipLoadImageFromStreamICM(IStream* stream, GpImage** image)
{
    return LoadThroughFile(stream, image, GdipLoadImageFromFileICM_lib());
}

GpStatus GdipCreateBitmapFromStream(IStream* stream, GpBitmap** bitmap)
{
    return LoadThroughFile(stream, bitmap, GdipCreateBitmapFromFile_lib());
}

GpStatus GdipCreateBitmapFromStreamICM(IStream* stream, GpBitmap** bitmap)
{
    return LoadThroughFile(stream, bitmap, GdipCreateBitmapFromFileICM_lib());
}

GpStatus GdipSaveImageToStream(GpImage* image, IStream* stream, const TGUID* encoder, const EncoderParameters* params)
{
    if (!image || !stream || !encoder)
        return InvalidParameter;
    auto* save = GdipSaveImageToFile_lib();
    if (!save)
        return GdiplusNotInitialized;
    TTempFile file;
    if (file.Path.empty())
        return Win32Error;
    const GpStatus st = save(image, file.Path16().c_str(), encoder, params);
    if (st != Ok)
        return st;
    std::ifstream in(file.Path, std::ios::binary);
    const TBytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ULONG written = 0;
    if (stream->Write(bytes.data(), ULONG(bytes.size()), &written) < 0 || written != bytes.size())
        return Win32Error;
    return Ok;
}

/*
 * Implements a GDI-style drawing API on top of cairo image surfaces and pango font descriptions.
 * Every pen, brush, font, bitmap, region and device context is owned through a shared_ptr in one
 * mutex-guarded table, and its handle is simply the object's address. Creation functions build an
 * object and register it, while the other functions look a handle up and read or change it. A
 * device context carries a TState that holds the selected objects, colours, mapping mode and clip
 * region, plus a stack of saved states. Objects selected into a context stay alive through those
 * shared_ptrs after their handle is deleted. A static installer hands windows a factory that wraps
 * their paint buffers in device contexts.
 */
#include "platform/gdi/GdiObjects.h"

#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <utility>

#include "platform/gdi/Frames.h"
#include "platform/gdi/SysColors.h"
#include "platform/win/Surface.h"
#include "platform/win/System.h"
#include "platform/win/WinUser.h"

namespace gdi {

namespace {

// Every access to the handle table goes through this mutex; Register, Lookup and Unregister each
// hold it only for the map operation.
std::mutex g_lock;
std::unordered_map<const void*, std::shared_ptr<TObject>>& Table()
{
    // Allocated with new and never deleted, so the table stays usable while other statics are
    // being destroyed.
    static auto* table = new std::unordered_map<const void*, std::shared_ptr<TObject>>();
    return *table;
}

int RoundInt(double v)
{
    if (!std::isfinite(v))
        return 0;
    v = std::nearbyint(v);
    if (v > 1e9)
        return 1000000000;
    if (v < -1e9)
        return -1000000000;
    return int(v);
}

} // namespace

// The handle is the object's own address, so registering the same object twice only overwrites its
// entry. A null object gives a null handle and is not stored.
HGDIOBJ Register(std::shared_ptr<TObject> obj)
{
    if (!obj)
        return nullptr;
    std::lock_guard lock(g_lock);
    const void* key = obj.get();
    // The table's strong reference keeps the object alive until Unregister removes it.
    Table()[key] = std::move(obj);
    return const_cast<void*>(key);
}

// Returns a shared copy, so a caller keeps using the object even if another thread unregisters the
// handle meanwhile. Unknown or null handles give null.
std::shared_ptr<TObject> Lookup(HGDIOBJ h)
{
    if (!h)
        return nullptr;
    std::lock_guard lock(g_lock);
    auto it = Table().find(h);
    return it == Table().end() ? nullptr : it->second;
}

void Unregister(HGDIOBJ h)
{
    // Locals die in reverse order, so the lock is released before keep runs the object's
    // destructor. A destructor that reached the table again would otherwise block on this
    // non-recursive mutex.
    std::shared_ptr<TObject> keep; // destroyed after the lock is released
    std::lock_guard lock(g_lock);
    auto it = Table().find(h);
    if (it == Table().end())
        return;
    keep = std::move(it->second);
    Table().erase(it);
}

// Inverse of Register's key: only the address is converted, not checked against the table. A null
// object gives a null handle.
HGDIOBJ HandleOf(const TObject* obj)
{
    return const_cast<TObject*>(obj);
}

TFont::~TFont()
{
    if (Desc)
        pango_font_description_free(Desc);
}

// The bitmap owns one reference to its surface, and each context that selects it takes another.
// Destroying the bitmap therefore leaves a context's surface valid.
TBitmap::~TBitmap()
{
    if (Surface)
        cairo_surface_destroy(Surface);
}

TIcon::~TIcon()
{
    if (Surface)
        cairo_surface_destroy(Surface);
}

// Caller-visible DIB bits into the drawing surface (and back): rows may be
// bottom-up and pixels 24 bits; the alpha byte of 32-bit bits is kept as is.
void TBitmap::BitsToSurface()
{
    if (!NeedsConversion())
        return;
    // The flush writes pending cairo drawing into the pixel memory before it is read. The
    // mark_dirty at the end tells cairo that the memory was changed behind its back.
    cairo_surface_flush(Surface);
    auto* dst = cairo_image_surface_get_data(Surface);
    const int dstStride = cairo_image_surface_get_stride(Surface);
    for (int y = 0; y < Height; ++y) {
        // A bottom-up DIB stores the last image row first. With Height 4, surface row 0 reads
        // source row 3.
        const int srcRow = TopDown ? y : Height - 1 - y;
        const std::uint8_t* s = Bits.data() + std::size_t(srcRow) * UserStride;
        auto* d = reinterpret_cast<std::uint32_t*>(dst + std::size_t(y) * dstStride);
        for (int x = 0; x < Width; ++x) {
            // 24-bit source bytes come in B, G, R order and are packed as 0xAARRGGBB with alpha
            // forced opaque. The bytes 10 20 30 (hex) become 0xFF302010.
            if (BitsPixel == 24)
                d[x] = 0xFF000000u | (std::uint32_t(s[x * 3 + 2]) << 16) | (std::uint32_t(s[x * 3 + 1]) << 8) | s[x * 3];
            else
                std::memcpy(&d[x], s + x * 4, 4);
        }
    }
    cairo_surface_mark_dirty(Surface);
}

// Reverse of BitsToSurface. 24-bit output drops the alpha byte, and 32-bit pixels are copied
// verbatim. Nothing is written to the surface, so it is not marked dirty.
void TBitmap::SurfaceToBits()
{
    if (!NeedsConversion())
        return;
    cairo_surface_flush(Surface);
    const auto* src = cairo_image_surface_get_data(Surface);
    const int srcStride = cairo_image_surface_get_stride(Surface);
    for (int y = 0; y < Height; ++y) {
        const int dstRow = TopDown ? y : Height - 1 - y;
        std::uint8_t* d = Bits.data() + std::size_t(dstRow) * UserStride;
        const auto* s = reinterpret_cast<const std::uint32_t*>(src + std::size_t(y) * srcStride);
        for (int x = 0; x < Width; ++x) {
            if (BitsPixel == 24) {
                // The low byte of 0xAARRGGBB is blue, which comes first in DIB byte order.
                d[x * 3] = BYTE(s[x]);
                d[x * 3 + 1] = BYTE(s[x] >> 8);
                d[x * 3 + 2] = BYTE(s[x] >> 16);
            } else {
                std::memcpy(d + x * 4, &s[x], 4);
            }
        }
    }
}

// Rejects sizes that are zero, negative or over 32767 on either axis. The ARGB32 surface starts
// zeroed by cairo. On a cairo failure the error surface is already stored in bmp, so TBitmap's
// destructor releases it when bmp goes out of scope.
std::shared_ptr<TBitmap> MakeBitmap(int w, int h)
{
    if (w <= 0 || h <= 0 || w > 32767 || h > 32767)
        return nullptr;
    auto bmp = std::make_shared<TBitmap>();
    bmp->Surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    if (cairo_surface_status(bmp->Surface) != CAIRO_STATUS_SUCCESS)
        return nullptr;
    bmp->Width = w;
    bmp->Height = h;
    return bmp;
}

// The cairo context is destroyed before the surface reference it was created from.
TDC::~TDC()
{
    if (Cr)
        cairo_destroy(Cr);
    if (Surface)
        cairo_surface_destroy(Surface);
}

// Takes ownership of one reference to surface: callers pass either a fresh surface or
// cairo_surface_reference. The previous context and surface are released, so any cairo state set
// on the old Cr is lost. Bounds must already be expressed in this context's device coordinates.
void TDC::AttachSurface(cairo_surface_t* surface, TPoint offset, const TRegion& bounds)
{
    if (Cr)
        cairo_destroy(Cr);
    if (Surface)
        cairo_surface_destroy(Surface);
    Surface = surface;
    Cr = surface ? cairo_create(surface) : nullptr;
    SurfaceOffset = offset;
    Bounds = bounds;
}

// Device units per logical unit along x. A zero window extent falls back to 1.0 rather than
// dividing by zero. For MM_LOMETRIC at 96 dpi this is 96/254, about 0.378.
double TDC::ScaleX() const
{
    return State.WindowExt.cx ? double(State.ViewportExt.cx) / State.WindowExt.cx : 1.0;
}

double TDC::ScaleY() const
{
    return State.WindowExt.cy ? double(State.ViewportExt.cy) / State.WindowExt.cy : 1.0;
}

// device = (logical - WindowOrg) * scale + ViewportOrg. MM_TEXT skips the multiply because its
// extents are 1:1. In MM_TEXT, with WindowOrg.X 10 and ViewportOrg.X 5, logical x 20 maps to 15.
// The negative y viewport extent of the metric modes flips the y axis.
TPointF TDC::ToDevice(double x, double y) const
{
    if (State.MapMode == MM_TEXT)
        return { float(x - State.WindowOrg.X + State.ViewportOrg.X), float(y - State.WindowOrg.Y + State.ViewportOrg.Y) };
    return { float((x - State.WindowOrg.X) * ScaleX() + State.ViewportOrg.X),
        float((y - State.WindowOrg.Y) * ScaleY() + State.ViewportOrg.Y) };
}

// Same mapping, rounded through RoundInt so huge or non-finite results stay in range.
TPoint TDC::ToDeviceI(int x, int y) const
{
    auto p = ToDevice(x, y);
    return { RoundInt(p.X), RoundInt(p.Y) };
}

// Inverse of ToDevice. MM_TEXT stays in exact integer arithmetic. A zero scale has no inverse, so
// the point is returned unchanged.
TPoint TDC::ToLogical(int x, int y) const
{
    if (State.MapMode == MM_TEXT)
        return { x - State.ViewportOrg.X + State.WindowOrg.X, y - State.ViewportOrg.Y + State.WindowOrg.Y };
    const double sx = ScaleX(), sy = ScaleY();
    if (sx == 0 || sy == 0)
        return { x, y };
    return { RoundInt((x - State.ViewportOrg.X) / sx + State.WindowOrg.X),
        RoundInt((y - State.ViewportOrg.Y) / sy + State.WindowOrg.Y) };
}

// COLORREF holds red, green and blue bytes; each is turned into a 0..1 cairo channel and the
// source is made fully opaque.
void SetSourceColor(cairo_t* cr, COLORREF c)
{
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

// Created on first request, kept for the life of the process in a static array, and registered so
// the handle resolves. Ids are taken relative to WHITE_PEN, and only three consecutive ids are
// accepted. The Stock flag turns DeleteObject into a no-op.
std::shared_ptr<TPen> StockPen(int which)
{
    static std::shared_ptr<TPen> pens[3];
    const int i = which - WHITE_PEN;
    if (i < 0 || i > 2)
        return nullptr;
    if (!pens[i]) {
        pens[i] = std::make_shared<TPen>();
        pens[i]->Stock = true;
        // Only WHITE_PEN is white; the other two are black, and NULL_PEN also gets PS_NULL so it
        // draws nothing.
        pens[i]->Color = which == WHITE_PEN ? 0xFFFFFF : 0;
        pens[i]->Style = which == NULL_PEN ? PS_NULL : PS_SOLID;
        Register(pens[i]);
    }
    return pens[i];
}

std::shared_ptr<TBrush> StockBrush(int which)
{
    // Both the cache and the colors table are indexed by the stock id itself, in id order from
    // WHITE_BRUSH to NULL_BRUSH. NULL_BRUSH gets BS_NULL, so its colour entry only fills the slot.
    static std::shared_ptr<TBrush> brushes[6];
    if (which < WHITE_BRUSH || which > NULL_BRUSH)
        return nullptr;
    auto& b = brushes[which];
    if (!b) {
        static const COLORREF colors[] = { 0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0x000000, 0 };
        b = std::make_shared<TBrush>();
        b->Stock = true;
        b->Color = colors[which];
        b->Style = which == NULL_BRUSH ? BS_NULL : BS_SOLID;
        Register(b);
    }
    return b;
}

std::shared_ptr<TFont> StockFont(int which)
{
    // Accepts ids from OEM_FIXED_FONT through DEFAULT_GUI_FONT and refuses DEFAULT_PALETTE
    // explicitly, since it is not a font.
    static std::shared_ptr<TFont> fonts[8];
    const int i = which - OEM_FIXED_FONT;
    if (i < 0 || i > DEFAULT_GUI_FONT - OEM_FIXED_FONT || which == DEFAULT_PALETTE)
        return nullptr;
    auto& f = fonts[i];
    if (!f) {
        f = std::make_shared<TFont>();
        f->Stock = true;
        const bool fixed = which == OEM_FIXED_FONT || which == ANSI_FIXED_FONT || which == SYSTEM_FIXED_FONT;
        const char16_t* face = fixed ? u"Courier New" : which == DEFAULT_GUI_FONT ? u"MS Shell Dlg" : u"System";
        std::char_traits<char16_t>::copy(f->Log.lfFaceName, face, std::char_traits<char16_t>::length(face));
        // Following the LOGFONT convention, a negative height asks for a character height rather
        // than a cell height.
        f->Log.lfHeight = which == DEFAULT_GUI_FONT ? -11 : -16;
        f->Log.lfWeight = which == SYSTEM_FONT ? FW_BOLD : FW_NORMAL;
        Register(f);
    }
    return f;
}

namespace {

// Every new context starts with a black pen, a white brush and the system font, all of them stock
// objects that DeleteObject leaves alone.
std::shared_ptr<TDC> NewDC()
{
    auto dc = std::make_shared<TDC>();
    dc->State.Pen = StockPen(BLACK_PEN);
    dc->State.Brush = StockBrush(WHITE_BRUSH);
    dc->State.Font = StockFont(SYSTEM_FONT);
    return dc;
}

// Adapter that the window layer calls to get and release contexts for its paint buffers and to
// draw non-client parts. Each method only forwards to the matching free function.
class TWindowDCFactory : public IDeviceContextFactory {
public:
    HDC CreateWindowDC(const TPaintTarget& target) override { return CreateDCForTarget(target); }
    void ReleaseWindowDC(HDC dc) override { DeleteDC(dc); }
    void DrawScrollBar(HDC dc, const TRect& bar, bool vertical, const TRect& thumb, UINT disabledArrows) override
    {
        DrawWindowScrollBar(dc, bar, vertical, thumb, disabledArrows);
    }
    void DrawScrollCorner(HDC dc, const TRect& corner) override { ::DrawScrollCorner(dc, corner); }
    void DrawWindowFrame(HDC dc, const TRect& windowRect, DWORD style, DWORD exStyle) override
    {
        ::DrawWindowFrame(dc, windowRect, style, exStyle);
    }
};

TWindowDCFactory g_factory;

// Windows hand out device contexts once the drawing layer is linked in.
struct TFactoryInstaller {
    // Runs during static initialization, so the factory is in place as soon as this file is
    // linked, before main.
    TFactoryInstaller() { SetDeviceContextFactory(&g_factory); }
} g_installer;

} // namespace

} // namespace gdi

using namespace gdi;

// Does explicitly what g_installer does during static initialization.
void InstallDeviceContextFactory()
{
    SetDeviceContextFactory(&g_factory);
}

HDC CreateDCForTarget(const TPaintTarget& target)
{
    const auto& b = target.Buffer;
    // ARGB32 needs 4 bytes per pixel, so a stride below Width * 4 could not hold a row.
    if (!b.Data || b.Width <= 0 || b.Height <= 0 || b.Stride < b.Width * 4)
        return nullptr;
    auto dc = NewDC();
    dc->Window = true;
    // The surface wraps the caller's memory without copying it, so the buffer must outlive the
    // context.
    auto* surface = cairo_image_surface_create_for_data(b.Data, CAIRO_FORMAT_ARGB32, b.Width, b.Height, b.Stride);
    // The target clip is limited to the buffer and then shifted by the origin. With Origin
    // (100,50), an 800x600 buffer and a full clip, the bounds become (-100,-50)-(700,550).
    TRegion bounds = target.Clip.Intersect(TRegion(TRect(0, 0, b.Width, b.Height)));
    bounds.Offset(-target.Origin.X, -target.Origin.Y);
    dc->AttachSurface(surface, target.Origin, bounds);
    return HDC(Register(dc));
}

// The argument is ignored. A memory context starts with a 1x1 bitmap marked Stock, so DeleteObject
// cannot free it. The context holds its own reference to that bitmap's surface.
HDC CreateCompatibleDC(HDC)
{
    auto dc = NewDC();
    dc->Memory = true;
    auto bmp = MakeBitmap(1, 1);
    bmp->Stock = true;
    dc->State.Bitmap = bmp;
    dc->AttachSurface(cairo_surface_reference(bmp->Surface), {}, TRegion(TRect(0, 0, 1, 1)));
    return HDC(Register(dc));
}

BOOL DeleteDC(HDC h)
{
    auto dc = DCOf(h);
    if (!dc)
        return FALSE;
    // A printer context must end its print job before its handle disappears.
    if (dc->Printer)
        EndPrinterDC(*dc);
    // Dropping the table entry releases the context once every shared_ptr obtained from Lookup
    // elsewhere is gone.
    Unregister(h);
    return TRUE;
}

int SaveDC(HDC h)
{
    auto dc = DCOf(h);
    if (!dc)
        return 0;
    // Copies the whole state, including shared_ptrs to the selected objects, so those objects stay
    // alive while the level is saved. Returns the new 1-based depth.
    dc->Saved.push_back(dc->State);
    return int(dc->Saved.size());
}

BOOL RestoreDC(HDC h, int saved)
{
    auto dc = DCOf(h);
    if (!dc)
        return FALSE;
    const int n = int(dc->Saved.size());
    // A positive value is a 1-based level, and a negative value counts back from the top. With 3
    // saved levels, -1 gives index 2 and 2 gives index 1. That level and every level above it are
    // discarded.
    const int index = saved < 0 ? n + saved : saved - 1;
    if (index < 0 || index >= n)
        return FALSE;
    // The bitmap in effect before the restore is kept so the code can tell whether the restore
    // changed it.
    auto bitmap = dc->State.Bitmap;
    dc->State = dc->Saved[std::size_t(index)];
    dc->Saved.resize(std::size_t(index));
    // A memory context draws into its selected bitmap, so its surface has to follow the restored
    // bitmap. Window contexts keep the surface they were created with.
    if (dc->Memory && dc->State.Bitmap != bitmap && dc->State.Bitmap) {
        auto& b = *dc->State.Bitmap;
        dc->AttachSurface(cairo_surface_reference(b.Surface), {}, TRegion(TRect(0, 0, b.Width, b.Height)));
    }
    return TRUE;
}

// Returns the handle of the object that was selected before, or null on a bad handle or kind. The
// previous object is still kept alive by whatever else holds it.
HGDIOBJ SelectObject(HDC h, HGDIOBJ obj)
{
    auto dc = DCOf(h);
    auto o = Lookup(obj);
    if (!dc || !o)
        return nullptr;
    auto& s = dc->State;
    switch (o->Kind) {
    case TKind::Pen: {
        auto old = s.Pen;
        s.Pen = std::static_pointer_cast<TPen>(o);
        return HandleOf(old.get());
    }
    case TKind::Brush: {
        auto old = s.Brush;
        s.Brush = std::static_pointer_cast<TBrush>(o);
        return HandleOf(old.get());
    }
    case TKind::Font: {
        auto old = s.Font;
        s.Font = std::static_pointer_cast<TFont>(o);
        return HandleOf(old.get());
    }
    case TKind::Bitmap: {
        // Only memory contexts accept bitmaps, since a window context's surface is the window
        // buffer.
        if (!dc->Memory)
            return nullptr;
        auto old = s.Bitmap;
        auto bmp = std::static_pointer_cast<TBitmap>(o);
        s.Bitmap = bmp;
        dc->AttachSurface(cairo_surface_reference(bmp->Surface), {}, TRegion(TRect(0, 0, bmp->Width, bmp->Height)));
        // The old clip was sized for the previous bitmap, so it is dropped rather than applied to
        // the new one.
        s.Clip.reset();
        return HandleOf(old.get());
    }
    case TKind::Region: {
        auto r = std::static_pointer_cast<TRegionObj>(o);
        // The region is copied into the state, so later edits to the region object do not affect
        // this context. The return value is a region-complexity code cast to a handle, not an
        // object.
        s.Clip = r->Rgn;
        const auto clip = dc->EffectiveClip();
        return reinterpret_cast<HGDIOBJ>(std::intptr_t(clip.IsEmpty() ? NULLREGION
                : clip.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION));
    }
    default:
        return nullptr;
    }
}

// Returns the handle of the pen, brush, font or bitmap currently held in the state; null for other
// types or a bad context.
HGDIOBJ GetCurrentObject(HDC h, UINT type)
{
    auto dc = DCOf(h);
    if (!dc)
        return nullptr;
    switch (type) {
    case OBJ_PEN: return HandleOf(dc->State.Pen.get());
    case OBJ_BRUSH: return HandleOf(dc->State.Brush.get());
    case OBJ_FONT: return HandleOf(dc->State.Font.get());
    case OBJ_BITMAP: return HandleOf(dc->State.Bitmap.get());
    default: return nullptr;
    }
}

// Objects selected into a context stay alive there until deselected: the
// handle goes, the context keeps its reference.
BOOL DeleteObject(HGDIOBJ obj)
{
    auto o = Lookup(obj);
    // Contexts and icons are refused here; contexts are released with DeleteDC.
    if (!o || o->Kind == TKind::DC || o->Kind == TKind::Icon)
        return FALSE;
    // Stock objects report success but stay registered, so their handles keep working.
    if (o->Stock)
        return TRUE;
    // Only the handle goes. A context that has the object selected keeps its own reference to it.
    Unregister(obj);
    return TRUE;
}

DWORD GetObjectType(HGDIOBJ obj)
{
    auto o = Lookup(obj);
    if (!o)
        return 0;
    switch (o->Kind) {
    // Pens from ExtCreatePen report OBJ_EXTPEN, and memory contexts report OBJ_MEMDC.
    case TKind::Pen: return static_cast<TPen&>(*o).Extended ? DWORD(OBJ_EXTPEN) : DWORD(OBJ_PEN);
    case TKind::Brush: return OBJ_BRUSH;
    case TKind::Font: return OBJ_FONT;
    case TKind::Bitmap: return OBJ_BITMAP;
    case TKind::Region: return OBJ_REGION;
    case TKind::DC: return static_cast<TDC&>(*o).Memory ? DWORD(OBJ_MEMDC) : DWORD(OBJ_DC);
    default: return 0;
    }
}

// With out null, returns the size a full copy needs. Pens, brushes and bitmaps return 0 when the
// buffer is too small, whereas fonts copy a truncated prefix.
int GetObject(HGDIOBJ obj, int size, void* out)
{
    auto o = Lookup(obj);
    if (!o)
        return 0;
    switch (o->Kind) {
    case TKind::Pen: {
        auto& p = static_cast<TPen&>(*o);
        if (p.Extended) {
            EXTLOGPEN e;
            // ExtCreatePen keeps the geometric flag apart from Style, so it is put back into the
            // reported style.
            e.elpPenStyle = p.Style | (p.Geometric ? DWORD(PS_GEOMETRIC) : 0u);
            e.elpWidth = DWORD(p.Width);
            e.elpColor = p.Color;
            if (out && size >= int(sizeof e))
                std::memcpy(out, &e, sizeof e);
            // Same contract as the LOGPEN branch: with out null the size is returned; otherwise
            // the size is returned when the buffer fits, and 0 when it does not.
            return out ? (size >= int(sizeof e) ? int(sizeof e) : 0) : int(sizeof e);
        }
        LOGPEN lp;
        lp.lopnStyle = p.Style;
        lp.lopnWidth = { p.Width, 0 };
        lp.lopnColor = p.Color;
        if (!out)
            return int(sizeof lp);
        if (size < int(sizeof lp))
            return 0;
        std::memcpy(out, &lp, sizeof lp);
        return int(sizeof lp);
    }
    case TKind::Brush: {
        auto& b = static_cast<TBrush&>(*o);
        LOGBRUSH lb { b.Style, b.Color, std::uintptr_t(b.Hatch) };
        if (!out)
            return int(sizeof lb);
        if (size < int(sizeof lb))
            return 0;
        std::memcpy(out, &lb, sizeof lb);
        return int(sizeof lb);
    }
    case TKind::Font: {
        auto& f = static_cast<TFont&>(*o);
        if (!out)
            return int(sizeof(LOGFONTW));
        // A font copies min(size, sizeof LOGFONTW) bytes; a size of 10 copies the first 10 bytes
        // and returns 10.
        const int n = std::min<int>(size, sizeof(LOGFONTW));
        if (n <= 0)
            return 0;
        std::memcpy(out, &f.Log, std::size_t(n));
        return n;
    }
    case TKind::Bitmap: {
        auto& b = static_cast<TBitmap&>(*o);
        DIBSECTION ds;
        ds.dsBm.bmWidth = b.Width;
        ds.dsBm.bmHeight = b.Height;
        ds.dsBm.bmBitsPixel = WORD(b.BitsPixel);
        // Device-dependent rows are padded to 16 bits. Width 10 at 24 bpp gives (240 + 15) / 16 *
        // 2 = 30 bytes.
        ds.dsBm.bmWidthBytes = ((b.Width * b.BitsPixel + 15) / 16) * 2;
        ds.dsBm.bmBits = b.IsDib ? b.UserBits : nullptr;
        ds.dsBmih.biWidth = b.Width;
        // A negative biHeight marks a top-down DIB, the same convention CreateDIBSection reads.
        ds.dsBmih.biHeight = b.TopDown ? -b.Height : b.Height;
        ds.dsBmih.biBitCount = WORD(b.BitsPixel);
        // The full DIBSECTION is returned only for a DIB with a buffer large enough for it.
        // Otherwise only the leading BITMAP is copied.
        const int want = b.IsDib && size >= int(sizeof(DIBSECTION)) ? int(sizeof(DIBSECTION)) : int(sizeof(BITMAP));
        if (!out)
            return want;
        if (size < int(sizeof(BITMAP)))
            return 0;
        std::memcpy(out, &ds, std::size_t(want));
        return want;
    }
    case TKind::Region:
    default:
        return 0;
    }
}

int GetObjectW(HGDIOBJ obj, int size, void* out)
{
    return GetObject(obj, size, out);
}

// Tries the pen, brush and font tables in turn; each returns null outside its own id range.
// DC_BRUSH and DC_PEN are separate lazily created stock objects flagged DCBrush and DCPen. The
// per-context colours for them sit in State.DCBrushColor and State.DCPenColor.
HGDIOBJ GetStockObject(int which)
{
    if (auto p = StockPen(which))
        return HandleOf(p.get());
    if (auto b = StockBrush(which))
        return HandleOf(b.get());
    if (auto f = StockFont(which))
        return HandleOf(f.get());
    if (which == DC_BRUSH) {
        static std::shared_ptr<TBrush> dcBrush;
        if (!dcBrush) {
            dcBrush = std::make_shared<TBrush>();
            dcBrush->Stock = true;
            dcBrush->DCBrush = true;
            Register(dcBrush);
        }
        return HandleOf(dcBrush.get());
    }
    if (which == DC_PEN) {
        static std::shared_ptr<TPen> dcPen;
        if (!dcPen) {
            dcPen = std::make_shared<TPen>();
            dcPen->Stock = true;
            dcPen->DCPen = true;
            Register(dcPen);
        }
        return HandleOf(dcPen.get());
    }
    return nullptr;
}

int GetDeviceCaps(HDC h, int index)
{
    auto dc = DCOf(h);
    if (!dc)
        return 0;
    // Printer contexts answer from the printer.
    if (dc->Printer)
        return PrinterDeviceCaps(*dc, index);
    // Display contexts, memory ones included, describe the screen.
    const int w = GetSystemMetrics(SM_CXSCREEN), hgt = GetSystemMetrics(SM_CYSCREEN);
    switch (index) {
    case TECHNOLOGY: return DT_RASDISPLAY;
    case LOGPIXELSX: return dc->DpiX;
    case LOGPIXELSY: return dc->DpiY;
    case HORZRES: case PHYSICALWIDTH: return w;
    case VERTRES: case PHYSICALHEIGHT: return hgt;
    // Millimetres = pixels * 25.4 / dpi, so 1920 pixels at 96 dpi give 508. A zero dpi yields
    // infinity, which RoundInt turns into 0.
    case HORZSIZE: return RoundInt(w * 25.4 / dc->DpiX);
    case VERTSIZE: return RoundInt(hgt * 25.4 / dc->DpiY);
    case BITSPIXEL: return 32;
    case PLANES: return 1;
    case NUMCOLORS: return -1;
    case PHYSICALOFFSETX: case PHYSICALOFFSETY: return 0;
    default: return 0;
    }
}

// Nothing is queued in this file, so this only reports success.
BOOL GdiFlush()
{
    return TRUE;
}

HPEN CreatePen(int style, int width, COLORREF color)
{
    auto p = std::make_shared<TPen>();
    // Styles above PS_INSIDEFRAME fall back to PS_SOLID. A negative width becomes 0, and the
    // colour's top byte is cleared.
    p->Style = DWORD(style) & PS_STYLE_MASK;
    if (p->Style > PS_INSIDEFRAME)
        p->Style = PS_SOLID;
    p->Width = std::max(width, 0);
    // Wide pens draw only solid (or inside-frame) lines.
    if (p->Width > 1 && p->Style >= PS_DASH && p->Style <= PS_DASHDOTDOT)
        p->Style = PS_SOLID;
    p->Color = color & 0xFFFFFF;
    return HPEN(Register(p));
}

HPEN CreatePenIndirect(const LOGPEN* lp)
{
    // Only lopnWidth.X is used as the width.
    return lp ? CreatePen(int(lp->lopnStyle), lp->lopnWidth.X, lp->lopnColor) : nullptr;
}

// Needs a brush, which supplies the colour. A cosmetic pen must be exactly 1 wide, and
// PS_ALTERNATE is refused for geometric pens. The width is capped at 10000. A BS_NULL brush turns
// the style into PS_NULL while keeping the end-cap and join bits.
HPEN ExtCreatePen(DWORD style, DWORD width, const LOGBRUSH* brush, DWORD styleCount, const DWORD* styles)
{
    if (!brush)
        return nullptr;
    auto p = std::make_shared<TPen>();
    p->Extended = true;
    p->Geometric = (style & PS_TYPE_MASK) == PS_GEOMETRIC;
    p->Style = style & (PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK);
    if (!p->Geometric && width != 1)
        return nullptr; // cosmetic pens are one pixel wide
    if ((style & PS_STYLE_MASK) == PS_ALTERNATE && p->Geometric)
        return nullptr;
    p->Width = int(std::min<DWORD>(width, 10000));
    p->Color = brush->lbStyle == BS_NULL ? 0 : brush->lbColor & 0xFFFFFF;
    if (brush->lbStyle == BS_NULL)
        p->Style = (p->Style & ~PS_STYLE_MASK) | PS_NULL;
    // A user style needs 1 to 16 dash lengths, which are copied into the pen.
    if ((style & PS_STYLE_MASK) == PS_USERSTYLE) {
        if (!styles || styleCount == 0 || styleCount > 16)
            return nullptr;
        p->UserStyle.assign(styles, styles + styleCount);
    }
    return HPEN(Register(p));
}

HBRUSH CreateSolidBrush(COLORREF color)
{
    auto b = std::make_shared<TBrush>();
    b->Color = color & 0xFFFFFF;
    return HBRUSH(Register(b));
}

HBRUSH CreateHatchBrush(int hatch, COLORREF color)
{
    // Accepts only hatch ids from HS_HORIZONTAL through HS_DIAGCROSS.
    if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS)
        return nullptr;
    auto b = std::make_shared<TBrush>();
    b->Style = BS_HATCHED;
    b->Hatch = hatch;
    b->Color = color & 0xFFFFFF;
    return HBRUSH(Register(b));
}

HBRUSH CreatePatternBrush(HBITMAP bitmap)
{
    auto src = LookupAs<TBitmap>(bitmap, TKind::Bitmap);
    if (!src)
        return nullptr;
    // The brush keeps its own copy, so the bitmap may be deleted.
    auto copy = MakeBitmap(src->Width, src->Height);
    // Syncs the source first so that DIB bits written through the caller's pointer reach the
    // surface before it is copied.
    src->BitsToSurface();
    cairo_t* cr = cairo_create(copy->Surface);
    // SOURCE replaces destination pixels, alpha included, instead of blending onto the zeroed
    // copy.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, src->Surface, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    auto b = std::make_shared<TBrush>();
    b->Style = BS_PATTERN;
    b->Pattern = copy;
    return HBRUSH(Register(b));
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb)
{
    if (!lb)
        return nullptr;
    switch (lb->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(lb->lbColor);
    // A null brush maps to the stock NULL_BRUSH, so deleting the returned handle is a no-op.
    case BS_NULL: return HBRUSH(GetStockObject(NULL_BRUSH));
    case BS_HATCHED: return CreateHatchBrush(int(lb->lbHatch), lb->lbColor);
    // For patterns, lbHatch carries the bitmap handle.
    case BS_PATTERN: return CreatePatternBrush(HBITMAP(lb->lbHatch));
    default: return nullptr;
    }
}

HFONT CreateFontIndirectW(const LOGFONTW* lf)
{
    if (!lf)
        return nullptr;
    auto f = std::make_shared<TFont>();
    f->Log = *lf;
    // The face name is forced to end in a terminator even when the caller's does not.
    f->Log.lfFaceName[LF_FACESIZE - 1] = 0;
    return HFONT(Register(f));
}

HFONT CreateFontIndirect(const LOGFONTW* lf)
{
    return CreateFontIndirectW(lf);
}

HFONT CreateFontIndirectA(const LOGFONTA* lf)
{
    if (!lf)
        return nullptr;
    LOGFONTW w;
    w.lfHeight = lf->lfHeight;
    w.lfWidth = lf->lfWidth;
    w.lfEscapement = lf->lfEscapement;
    w.lfOrientation = lf->lfOrientation;
    w.lfWeight = lf->lfWeight;
    w.lfItalic = lf->lfItalic;
    w.lfUnderline = lf->lfUnderline;
    w.lfStrikeOut = lf->lfStrikeOut;
    w.lfCharSet = lf->lfCharSet;
    w.lfOutPrecision = lf->lfOutPrecision;
    w.lfClipPrecision = lf->lfClipPrecision;
    w.lfQuality = lf->lfQuality;
    w.lfPitchAndFamily = lf->lfPitchAndFamily;
    // strnlen bounds a name that has no terminator. The UTF-8 text is converted, then at most
    // LF_FACESIZE - 1 units are copied.
    const String face = Utf8ToString(std::string(lf->lfFaceName, strnlen(lf->lfFaceName, LF_FACESIZE)));
    face.copy(w.lfFaceName, std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
    return CreateFontIndirectW(&w);
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, DWORD italic,
    DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
    DWORD pitchAndFamily, LPCWSTR face)
{
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    // Any nonzero flag is stored as 1.
    lf.lfItalic = BYTE(italic != 0);
    lf.lfUnderline = BYTE(underline != 0);
    lf.lfStrikeOut = BYTE(strikeOut != 0);
    lf.lfCharSet = BYTE(charSet);
    lf.lfOutPrecision = BYTE(outPrecision);
    lf.lfClipPrecision = BYTE(clipPrecision);
    lf.lfQuality = BYTE(quality);
    lf.lfPitchAndFamily = BYTE(pitchAndFamily);
    // Copies up to the face's terminator or LF_FACESIZE - 1 units; a null face leaves the name as
    // declared.
    if (face)
        for (int i = 0; i < LF_FACESIZE - 1 && face[i]; ++i)
            lf.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&lf);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    // Only one plane at 1, 24 or 32 bits per pixel is accepted. Storage is always the 32-bit
    // surface, and BitsPixel only records what GetObject reports.
    if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32))
        return nullptr;
    auto bmp = MakeBitmap(width, height);
    if (!bmp)
        return nullptr;
    bmp->BitsPixel = int(bitsPerPixel);
    if (bits) {
        // Rows of device-dependent bitmaps are padded to 16 bits.
        const int srcStride = ((width * int(bitsPerPixel) + 15) / 16) * 2;
        auto* data = cairo_image_surface_get_data(bmp->Surface);
        const int stride = cairo_image_surface_get_stride(bmp->Surface);
        const auto* src = static_cast<const std::uint8_t*>(bits);
        for (int y = 0; y < height; ++y) {
            auto* d = reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * stride);
            const std::uint8_t* s = src + std::size_t(y) * srcStride;
            for (int x = 0; x < width; ++x) {
                // Bits are read from the most significant end: x = 10 tests byte 1 with mask 0x20.
                // A set bit becomes opaque white, and a clear bit becomes opaque black.
                if (bitsPerPixel == 1)
                    d[x] = (s[x / 8] & (0x80 >> (x % 8))) ? 0xFFFFFFFFu : 0xFF000000u;
                else if (bitsPerPixel == 24)
                    d[x] = 0xFF000000u | (std::uint32_t(s[x * 3 + 2]) << 16) | (std::uint32_t(s[x * 3 + 1]) << 8) | s[x * 3];
                else
                    std::memcpy(&d[x], s + x * 4, 4);
            }
        }
        cairo_surface_mark_dirty(bmp->Surface);
    }
    return HBITMAP(Register(bmp));
}

// The context is ignored; the bitmap is always a 32-bit surface.
HBITMAP CreateCompatibleBitmap(HDC, int width, int height)
{
    auto bmp = MakeBitmap(width, height);
    return bmp ? HBITMAP(Register(bmp)) : nullptr;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD)
{
    // *bits is cleared first, so every failure leaves the caller with null.
    if (bits)
        *bits = nullptr;
    if (!info)
        return nullptr;
    const auto& h = info->bmiHeader;
    if ((h.biBitCount != 24 && h.biBitCount != 32) || (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS))
        return nullptr;
    const bool topDown = h.biHeight < 0;
    const long long height = topDown ? -(long long)h.biHeight : h.biHeight;
    // Clamping to 1 << 20 keeps the narrowing to int in range; MakeBitmap then rejects anything
    // over 32767.
    auto bmp = MakeBitmap(h.biWidth, int(std::min<long long>(height, 1 << 20)));
    if (!bmp)
        return nullptr;
    bmp->IsDib = true;
    bmp->BitsPixel = h.biBitCount;
    bmp->TopDown = topDown;
    // A 32-bit top-down DIB whose surface rows are tightly packed can hand out the surface memory
    // itself, so no conversion is needed.
    if (h.biBitCount == 32 && topDown && cairo_image_surface_get_stride(bmp->Surface) == bmp->Width * 4) {
        bmp->UserBits = cairo_image_surface_get_data(bmp->Surface);
        bmp->UserStride = bmp->Width * 4;
    } else {
        // Otherwise rows are padded to 32 bits. Width 10 at 24 bpp gives (240 + 31) / 32 * 4 = 32
        // bytes. BitsToSurface and SurfaceToBits then move pixels between this buffer and the
        // surface.
        bmp->UserStride = ((bmp->Width * h.biBitCount + 31) / 32) * 4;
        bmp->Bits.assign(std::size_t(bmp->UserStride) * bmp->Height, 0);
        bmp->UserBits = bmp->Bits.data();
    }
    if (bits)
        *bits = bmp->UserBits;
    return HBITMAP(Register(bmp));
}

// State.
#define QT_DC_STATE(Getter, Setter, Type, Field)      \
    Type Setter(HDC h, Type v)                        \
    {                                                 \
        auto dc = DCOf(h);                           \
        if (!dc)                                      \
            return Type(0);                           \
        Type old = dc->State.Field;                   \
        dc->State.Field = v;                          \
        return old;                                   \
    }                                                 \
    Type Getter(HDC h)                                \
    {                                                 \
        auto dc = DCOf(h);                           \
        return dc ? dc->State.Field : Type(0);        \
    }

// Each line expands into a setter and a getter. The setter stores the value unchecked and returns
// the previous one, and both return 0 for a bad handle.
QT_DC_STATE(GetTextColor, SetTextColor, COLORREF, TextColor)
QT_DC_STATE(GetBkColor, SetBkColor, COLORREF, BkColor)
QT_DC_STATE(GetTextAlign, SetTextAlign, UINT, TextAlign)
QT_DC_STATE(GetStretchBltMode, SetStretchBltMode, int, StretchMode)
#undef QT_DC_STATE

int SetBkMode(HDC h, int mode)
{
    auto dc = DCOf(h);
    // Only OPAQUE and TRANSPARENT are accepted, and 0 signals failure; otherwise the previous mode
    // is returned.
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT))
        return 0;
    return std::exchange(dc->State.BkMode, mode);
}

int GetBkMode(HDC h)
{
    auto dc = DCOf(h);
    return dc ? dc->State.BkMode : 0;
}

int SetROP2(HDC h, int rop)
{
    auto dc = DCOf(h);
    // Accepts only codes from R2_BLACK through R2_WHITE; 0 signals failure.
    if (!dc || rop < R2_BLACK || rop > R2_WHITE)
        return 0;
    return std::exchange(dc->State.Rop2, rop);
}

int GetROP2(HDC h)
{
    auto dc = DCOf(h);
    return dc ? dc->State.Rop2 : 0;
}

int SetPolyFillMode(HDC h, int mode)
{
    auto dc = DCOf(h);
    if (!dc || (mode != ALTERNATE && mode != WINDING))
        return 0;
    return std::exchange(dc->State.PolyFillMode, mode);
}

int GetPolyFillMode(HDC h)
{
    auto dc = DCOf(h);
    return dc ? dc->State.PolyFillMode : 0;
}

COLORREF SetDCBrushColor(HDC h, COLORREF c)
{
    auto dc = DCOf(h);
    // A bad handle returns CLR_INVALID rather than 0, because 0 is black. The colour's top byte is
    // cleared before it is stored.
    return dc ? std::exchange(dc->State.DCBrushColor, c & 0xFFFFFF) : CLR_INVALID;
}

COLORREF SetDCPenColor(HDC h, COLORREF c)
{
    auto dc = DCOf(h);
    return dc ? std::exchange(dc->State.DCPenColor, c & 0xFFFFFF) : CLR_INVALID;
}

BOOL SetBrushOrgEx(HDC h, int x, int y, POINT* old)
{
    auto dc = DCOf(h);
    if (!dc)
        return FALSE;
    // The previous brush origin is copied out before the new one is stored.
    if (old)
        *old = dc->State.BrushOrg;
    dc->State.BrushOrg = { x, y };
    return TRUE;
}

int SetMapMode(HDC h, int mode)
{
    auto dc = DCOf(h);
    // Modes outside MM_TEXT through MM_ANISOTROPIC are refused with 0; otherwise the previous mode
    // is returned.
    if (!dc || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return 0;
    auto& s = dc->State;
    const int old = s.MapMode;
    s.MapMode = mode;
    const int dx = dc->DpiX, dy = dc->DpiY;
    switch (mode) {
    case MM_TEXT: s.WindowExt = { 1, 1 }; s.ViewportExt = { 1, 1 }; break;
    // For the metric modes the window extent is logical units per inch and the viewport extent is
    // dpi, negated on y so that y grows upward. At 96 dpi in MM_LOENGLISH, 100 logical units span
    // 96 pixels.
    case MM_LOMETRIC: s.WindowExt = { 254, 254 }; s.ViewportExt = { dx, -dy }; break;
    case MM_HIMETRIC: s.WindowExt = { 2540, 2540 }; s.ViewportExt = { dx, -dy }; break;
    case MM_LOENGLISH: s.WindowExt = { 100, 100 }; s.ViewportExt = { dx, -dy }; break;
    case MM_HIENGLISH: s.WindowExt = { 1000, 1000 }; s.ViewportExt = { dx, -dy }; break;
    case MM_TWIPS: s.WindowExt = { 1440, 1440 }; s.ViewportExt = { dx, -dy }; break;
    case MM_ISOTROPIC:
        // Coming from MM_ANISOTROPIC, the isotropic mode keeps the current extents; from any other
        // mode it starts with the MM_LOMETRIC ratio. MM_ANISOTROPIC always keeps the extents.
        if (old != MM_ANISOTROPIC) {
            s.WindowExt = { 254, 254 };
            s.ViewportExt = { dx, -dy };
        }
        break;
    default: break;
    }
    return old;
}

int GetMapMode(HDC h)
{
    auto dc = DCOf(h);
    return dc ? dc->State.MapMode : 0;
}

namespace {

// In the isotropic mode one logical unit has the same size on both axes: the
// viewport extent of the axis with the larger scale shrinks to match.
void FixIsotropic(TDC& dc)
{
    // Window 100x100 and viewport 200x-100 give sx 2 and sy 1. The x viewport extent then becomes
    // 1 * 100 = 100 with its sign kept, so x shrinks to match y.
    auto& s = dc.State;
    if (s.MapMode != MM_ISOTROPIC || !s.WindowExt.cx || !s.WindowExt.cy)
        return;
    const double sx = std::fabs(double(s.ViewportExt.cx) / s.WindowExt.cx);
    const double sy = std::fabs(double(s.ViewportExt.cy) / s.WindowExt.cy);
    if (sx > sy) {
        const double v = sy * std::abs(s.WindowExt.cx);
        s.ViewportExt.cx = (s.ViewportExt.cx < 0 ? -1 : 1) * RoundInt(v);
    } else if (sy > sx) {
        const double v = sx * std::abs(s.WindowExt.cy);
        s.ViewportExt.cy = (s.ViewportExt.cy < 0 ? -1 : 1) * RoundInt(v);
    }
}

// Shared by the Set and Offset origin functions through a pointer to member. old receives the
// value before the change, and offset adds x and y to it instead of replacing it.
BOOL SetPointField(HDC h, TPoint TState::*field, int x, int y, POINT* old, bool offset)
{
    auto dc = DCOf(h);
    if (!dc)
        return FALSE;
    auto& p = dc->State.*field;
    if (old)
        *old = p;
    p = offset ? TPoint(p.X + x, p.Y + y) : TPoint(x, y);
    return TRUE;
}

// old is filled even when nothing changes. In the fixed modes the extents cannot be changed, yet
// the call still succeeds. A zero component fails after old was written.
BOOL SetExtField(HDC h, TSize TState::*field, int x, int y, SIZE* old)
{
    auto dc = DCOf(h);
    if (!dc)
        return FALSE;
    auto& s = dc->State.*field;
    if (old)
        *old = s;
    if (dc->State.MapMode != MM_ISOTROPIC && dc->State.MapMode != MM_ANISOTROPIC)
        return TRUE;
    if (x == 0 || y == 0)
        return FALSE;
    s = { x, y };
    // Runs after every extent change, so in the isotropic mode the result depends on whether the
    // window or the viewport extent is set last.
    FixIsotropic(*dc);
    return TRUE;
}

} // namespace

BOOL SetWindowOrgEx(HDC h, int x, int y, POINT* old) { return SetPointField(h, &TState::WindowOrg, x, y, old, false); }
BOOL SetViewportOrgEx(HDC h, int x, int y, POINT* old) { return SetPointField(h, &TState::ViewportOrg, x, y, old, false); }
BOOL OffsetWindowOrgEx(HDC h, int x, int y, POINT* old) { return SetPointField(h, &TState::WindowOrg, x, y, old, true); }
BOOL OffsetViewportOrgEx(HDC h, int x, int y, POINT* old) { return SetPointField(h, &TState::ViewportOrg, x, y, old, true); }
BOOL SetWindowExtEx(HDC h, int x, int y, SIZE* old) { return SetExtField(h, &TState::WindowExt, x, y, old); }
BOOL SetViewportExtEx(HDC h, int x, int y, SIZE* old) { return SetExtField(h, &TState::ViewportExt, x, y, old); }

BOOL GetWindowOrgEx(HDC h, POINT* p)
{
    auto dc = DCOf(h);
    if (!dc || !p)
        return FALSE;
    *p = dc->State.WindowOrg;
    return TRUE;
}

BOOL GetViewportOrgEx(HDC h, POINT* p)
{
    auto dc = DCOf(h);
    if (!dc || !p)
        return FALSE;
    *p = dc->State.ViewportOrg;
    return TRUE;
}

BOOL GetWindowExtEx(HDC h, SIZE* s)
{
    auto dc = DCOf(h);
    if (!dc || !s)
        return FALSE;
    *s = dc->State.WindowExt;
    return TRUE;
}

BOOL GetViewportExtEx(HDC h, SIZE* s)
{
    auto dc = DCOf(h);
    if (!dc || !s)
        return FALSE;
    *s = dc->State.ViewportExt;
    return TRUE;
}

BOOL LPtoDP(HDC h, POINT* points, int count)
{
    auto dc = DCOf(h);
    // A zero count with a null array succeeds; a negative count fails.
    if (!dc || (!points && count > 0) || count < 0)
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = dc->ToDeviceI(points[i].X, points[i].Y);
    return TRUE;
}

BOOL DPtoLP(HDC h, POINT* points, int count)
{
    auto dc = DCOf(h);
    if (!dc || (!points && count > 0) || count < 0)
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = dc->ToLogical(points[i].X, points[i].Y);
    return TRUE;
}

BOOL MoveToEx(HDC h, int x, int y, POINT* old)
{
    auto dc = DCOf(h);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->State.CurPos;
    dc->State.CurPos = { x, y };
    // Inside a path bracket, a move starts a new figure at the unrounded device position.
    if (dc->InPath) {
        TFigure f;
        f.Points.push_back(dc->ToDevice(x, y));
        dc->Path.push_back(std::move(f));
    }
    return TRUE;
}

BOOL GetCurrentPositionEx(HDC h, POINT* p)
{
    auto dc = DCOf(h);
    if (!dc || !p)
        return FALSE;
    *p = dc->State.CurPos;
    return TRUE;
}

// Clipping.
namespace {

// Maps a region to the codes the clip functions return: an empty region gives NULLREGION, one
// rectangle gives SIMPLEREGION, more give COMPLEXREGION.
int RegionComplexity(const TRegion& r)
{
    return r.IsEmpty() ? NULLREGION : r.Rects().size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

TRect DeviceRect(const TDC& dc, int l, int t, int r, int b)
{
    // Both corners are mapped and then re-ordered, because a flipped axis swaps them. In
    // MM_LOMETRIC, the logical top becomes the larger device y.
    const TPoint a = dc.ToDeviceI(l, t), c = dc.ToDeviceI(r, b);
    return { std::min(a.X, c.X), std::min(a.Y, c.Y), std::max(a.X, c.X), std::max(a.Y, c.Y) };
}

} // namespace

int ExtSelectClipRgn(HDC h, HRGN rgn, int mode)
{
    auto dc = DCOf(h);
    if (!dc)
        return ERROR;
    auto r = LookupAs<TRegionObj>(rgn, TKind::Region);
    auto& clip = dc->State.Clip;
    // A null region is accepted only with RGN_COPY, and it clears the context's clip.
    if (!r) {
        if (mode != RGN_COPY)
            return ERROR;
        clip.reset();
        return RegionComplexity(dc->EffectiveClip());
    }
    // With no clip set, combining starts from the context's Bounds. RGN_DIFF then gives the bounds
    // minus the region.
    const TRegion current = clip ? *clip : dc->Bounds;
    switch (mode) {
    // The region object's contents are copied, so later changes to the region do not reach the
    // context.
    case RGN_COPY: clip = r->Rgn; break;
    case RGN_AND: clip = current.Intersect(r->Rgn); break;
    case RGN_OR: clip = current.Union(r->Rgn); break;
    case RGN_XOR: clip = current.Xor(r->Rgn); break;
    case RGN_DIFF: clip = current.Subtract(r->Rgn); break;
    default: return ERROR;
    }
    return RegionComplexity(dc->EffectiveClip());
}

int SelectClipRgn(HDC h, HRGN rgn)
{
    return ExtSelectClipRgn(h, rgn, RGN_COPY);
}

int IntersectClipRect(HDC h, int l, int t, int r, int b)
{
    auto dc = DCOf(h);
    if (!dc)
        return ERROR;
    const TRegion rect(DeviceRect(*dc, l, t, r, b));
    // With no clip yet, the rectangle is limited to Bounds. An existing clip is intersected
    // directly.
    dc->State.Clip = dc->State.Clip ? dc->State.Clip->Intersect(rect) : rect.Intersect(dc->Bounds);
    return RegionComplexity(dc->EffectiveClip());
}

int ExcludeClipRect(HDC h, int l, int t, int r, int b)
{
    auto dc = DCOf(h);
    if (!dc)
        return ERROR;
    const TRegion rect(DeviceRect(*dc, l, t, r, b));
    // Excluding starts from Bounds when there is no clip, so the result never includes anything
    // outside the drawable area.
    dc->State.Clip = (dc->State.Clip ? *dc->State.Clip : dc->Bounds).Subtract(rect);
    return RegionComplexity(dc->EffectiveClip());
}

int OffsetClipRgn(HDC h, int dx, int dy)
{
    auto dc = DCOf(h);
    if (!dc)
        return ERROR;
    // dx and dy are in logical units and are scaled to device units. At scale 0.378, dx 100 moves
    // the clip 38 pixels. With no clip set, nothing moves.
    if (dc->State.Clip)
        dc->State.Clip->Offset(RoundInt(dx * dc->ScaleX()), RoundInt(dy * dc->ScaleY()));
    return RegionComplexity(dc->EffectiveClip());
}

int GetClipBox(HDC h, RECT* r)
{
    auto dc = DCOf(h);
    if (!dc || !r)
        return ERROR;
    const TRegion clip = dc->EffectiveClip();
    const TRect b = clip.Bounds();
    // The device bounding box is mapped back to logical units and re-ordered, because a flipped y
    // axis swaps top and bottom.
    const TPoint a = dc->ToLogical(b.Left, b.Top), c = dc->ToLogical(b.Right, b.Bottom);
    *r = { std::min(a.X, c.X), std::min(a.Y, c.Y), std::max(a.X, c.X), std::max(a.Y, c.Y) };
    return RegionComplexity(clip);
}

// Returns -1 for a bad context or region, 0 when no clip is set, and 1 after overwriting the
// caller's region with the device-space clip.
int GetClipRgn(HDC h, HRGN rgn)
{
    auto dc = DCOf(h);
    auto r = LookupAs<TRegionObj>(rgn, TKind::Region);
    if (!dc || !r)
        return -1;
    if (!dc->State.Clip)
        return 0;
    r->Rgn = *dc->State.Clip;
    return 1;
}

BOOL PtVisible(HDC h, int x, int y)
{
    auto dc = DCOf(h);
    if (!dc)
        return FALSE;
    // The point is tested in device units after rounding.
    return dc->EffectiveClip().Contains(dc->ToDeviceI(x, y));
}

BOOL RectVisible(HDC h, const RECT* r)
{
    auto dc = DCOf(h);
    if (!dc || !r)
        return FALSE;
    // The rectangle is mapped and re-ordered as in DeviceRect before it is tested against the
    // clip.
    return dc->EffectiveClip().Intersects(DeviceRect(*dc, r->Left, r->Top, r->Right, r->Bottom));
}

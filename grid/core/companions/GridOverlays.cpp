/*
 * Builds the grid's overlay windows and the pictures they show. ShowAround draws a white rounded
 * frame on black with MakeGlowMask, softens it with GaussianBlur (MakeGaussianKernel sizes the
 * kernel, BlurLine applies it per row and column), and turns a solid glow colour into
 * premultiplied pixels with that grey as alpha through TGridAlphaMask::MergeMask. It then hands
 * the picture to a layered pop-up whose region leaves the cell out. An arrow window takes its
 * shape from ArrowPoints when its handle is made, so Init must set any direction but arrUp before
 * that.
 */
#include "grid/core/companions/GridOverlays.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/gdi/Gdi.h"
#include "platform/gdi/WindowRegions.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/MathUtils.h"
#include "platform/win/Surface.h"
#include "platform/win/Window.h"

namespace {

// The glow's colour and the frame it is drawn from.
constexpr TColor GlowColor = TColor(0xFDD397);
// Applied to the whole window on top of each pixel's own alpha.
constexpr Byte GlowOpacity = 230;
constexpr int GlowMargin = 4;
// The window is the cell plus 9 pixels each way: 4 on the left and top (GlowMargin), 5 on the
// right and bottom. A 100 x 20 cell gets a 109 x 29 glow starting 4 pixels up and left of it.
constexpr int GlowGrowth = 9;

// Bytes from one row to the next, taken from where rows 0 and 1 lie, so it is negative when rows
// run bottom-up. With fewer than two rows it is width times 3 or 4.
int RowStride(TBitmap* Bitmap)
{
    if (Bitmap->GetHeight() < 2)
        return Bitmap->GetWidth() * (Bitmap->GetPixelFormat() == pf24bit ? 3 : 4);
    return int(static_cast<Byte*>(Bitmap->ScanLine(1)) - static_cast<Byte*>(Bitmap->ScanLine(0)));
}

} // namespace

QT_PUBLISHED(TGridFocusWindow)
QT_PUBLISHED(TGridAlphaMask)
QT_PUBLISHED(TArrowWindow)

// ---- focus glow window ----

TGridFocusWindow::TGridFocusWindow(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetVisible(false);
    SetBounds(0, 0, 0, 0);
    SetColor(TColor(0x0000FF));
}

void TGridFocusWindow::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    // Disabled, so clicks and activation never land on the glow; with no parent window it is a
    // top-level pop-up, kept off the taskbar by the tool-window style.
    Params.Style = WS_POPUP | WS_DISABLED;
    Params.ExStyle = WS_EX_TOPMOST | WS_EX_TOOLWINDOW;
    Params.WndParent = nullptr;
}

void TGridFocusWindow::ShowAround(const TRect& CellOnScreen)
{
    const int cw = CellOnScreen.Width(), ch = CellOnScreen.Height();
    // An empty or inverted cell hides the glow rather than building zero-size pictures.
    if (cw <= 0 || ch <= 0) {
        HideGlow();
        return;
    }
    const int w = cw + GlowGrowth, h = ch + GlowGrowth;
    TBitmap mask;
    // Pen width 4 insets the frame 4 / 2 + 2 = 4 pixels, which equals GlowMargin, so the white
    // line runs along the cell's edge before radius 3 softens it.
    VuzUdo::MakeGlowMask(&mask, w, h, 3, 5, 4);
    TBitmap colour;
    colour.SetPixelFormat(pf24bit);
    colour.SetSize(w, h);
    colour.GetCanvas()->GetBrush()->SetColor(GlowColor);
    colour.GetCanvas()->FillRect(TRect(0, 0, w, h));
    TGridAlphaMask image;
    // MergeMask ignores its colour argument; the glow's colour comes from the filled picture.
    image.MergeMask(&mask, &colour, GlowColor);
    image.Opacity = GlowOpacity;

    HandleNeeded();
    HWND hwnd = GetHandle();
    // UpdateLayeredWindow only works on a window with the layered style, which is added here
    // rather than at creation.
    SetWindowLong(hwnd, GWL_EXSTYLE, GetWindowLong(hwnd, GWL_EXSTYLE) | LONG(WS_EX_LAYERED));
    const POINT at { CellOnScreen.Left - GlowMargin, CellOnScreen.Top - GlowMargin };
    const SIZE size { w, h };
    // Only the halo takes part: the cell itself stays clickable and visible.
    HRGN outer = CreateRectRgn(0, 0, w, h);
    HRGN cell = CreateRectRgn(GlowMargin, GlowMargin, GlowMargin + cw, GlowMargin + ch);
    CombineRgn(outer, outer, cell, RGN_DIFF);
    DeleteObject(cell);
    SetWindowPos(hwnd, HWND_TOPMOST, at.X, at.Y, w, h, SWP_NOACTIVATE | SWP_NOREDRAW);
    // After a successful SetWindowRgn the system owns the region, so it is deleted only on
    // failure.
    if (!SetWindowRgn(hwnd, outer, false))
        DeleteObject(outer);
    ShowWindow(hwnd, SW_SHOWNOACTIVATE);
    // The picture goes in last: it is the window's whole content, so no
    // paint of the window's own may come after it.
    VuzEraz::DynUpdateLayeredWindow(hwnd, &at, &size, &image, image.Opacity);
}

// Hides nothing when no handle exists, so hiding never creates a window.
void TGridFocusWindow::HideGlow()
{
    if (HandleAllocated())
        ShowWindow(GetHandle(), SW_HIDE);
}

// ---- alpha mask ----

TGridAlphaMask::TGridAlphaMask()
{
    SetPixelFormat(pf32bit);
}

// From another mask: opacity and the overlapping pixels, 4 bytes each. A 10 x 5 mask assigned from
// an 8 x 7 one copies 5 rows of 32 bytes. Any other source goes through TBitmap and comes back as
// 32-bit.
void TGridAlphaMask::Assign(TPersistent* Source)
{
    if (auto* other = dynamic_cast<TGridAlphaMask*>(Source)) {
        Opacity = other->Opacity;
        SetPixelFormat(pf32bit);
        // The caller sizes this mask first; only the common part is copied.
        const int rows = std::min(GetHeight(), other->GetHeight());
        const int bytes = std::min(GetWidth(), other->GetWidth()) * 4;
        for (int y = 0; y < rows; ++y)
            std::memcpy(ScanLine(y), other->ScanLine(y), size_t(bytes));
        Changed();
        return;
    }
    TBitmap::Assign(Source);
    SetPixelFormat(pf32bit);
}

void TGridAlphaMask::MergeMask(TBitmap* Mask, TBitmap* Bitmap, TColor)
{
    if (!Mask || !Bitmap || Bitmap->GetPixelFormat() != pf24bit || Mask->GetPixelFormat() != pf24bit)
        return;
    const int w = Bitmap->GetWidth(), h = Bitmap->GetHeight();
    if (Mask->GetWidth() != w || Mask->GetHeight() != h)
        return;
    SetPixelFormat(pf32bit);
    SetAlphaFormat(afIgnored);
    SetSize(w, h);
    for (int y = 0; y < h; ++y) {
        const Byte* m = static_cast<const Byte*>(Mask->ScanLine(y));
        const Byte* b = static_cast<const Byte*>(Bitmap->ScanLine(y));
        Byte* d = static_cast<Byte*>(ScanLine(y));
        for (int x = 0; x < w; ++x) {
            // Byte 2 of each 3-byte mask pixel is the alpha. A mask value of 128 over a colour
            // byte of 253 gives 128 / 255 * 253 = 126.996, stored as 127, with 128 as alpha.
            const int alpha = m[x * 3 + 2];
            for (int k = 0; k < 3; ++k)
                d[x * 4 + k] = Byte(RoundHalfEven(alpha / 255.0 * b[x * 3 + k]));
            d[x * 4 + 3] = Byte(alpha);
        }
    }
    Changed();
}

// ---- move arrows ----

TArrowWindow::TArrowWindow(TComponent* AOwner) : TPanel(AOwner)
{
    SetVisible(false);
    SetColor(TColor(0x00FF00));
    SetBevelOuter(bvNone);
    SetCaption(u"");
}

// Bounds of 10 x 10 match the polygon coordinates, which run from 0 to 10.
void TArrowWindow::Init(TWinControl* AOwner, TArrowDirection Direction)
{
    FDir = Direction;
    SetVisible(false);
    SetParent(AOwner);
    SetBounds(0, 0, 10, 10);
}

void TArrowWindow::ArrowPoints(TArrowDirection Direction, POINT (&Points)[7])
{
    // Rows follow the enum order. The arrUp tip is at (5, 0), arrDown's at (5, 8), and arrRight's
    // at (0, 5) facing left.
    static constexpr POINT shapes[4][7] = {
        { { 5, 0 }, { 10, 5 }, { 7, 5 }, { 7, 9 }, { 3, 9 }, { 3, 5 }, { 0, 5 } },
        { { 3, 0 }, { 7, 0 }, { 7, 4 }, { 9, 4 }, { 5, 8 }, { 1, 4 }, { 3, 4 } },
        // The left arrow stands left of its target and points right at it.
        { { 0, 3 }, { 0, 7 }, { 4, 7 }, { 4, 10 }, { 8, 5 }, { 4, 0 }, { 4, 3 } },
        { { 0, 5 }, { 4, 10 }, { 4, 7 }, { 8, 7 }, { 8, 3 }, { 4, 3 }, { 4, 0 } },
    };
    std::copy(std::begin(shapes[Direction]), std::end(shapes[Direction]), Points);
}

void TArrowWindow::CreateParams(TCreateParams& Params)
{
    TPanel::CreateParams(Params);
    // Replaces the panel's styles: a plain pop-up with no extended style.
    Params.Style = WS_POPUP;
    Params.ExStyle = 0;
}

void TArrowWindow::CreateWnd()
{
    TPanel::CreateWnd();
    POINT points[7];
    ArrowPoints(FDir, points);
    // The region is in window coordinates; on success the system owns it, otherwise it is freed.
    HRGN rgn = CreatePolygonRgn(points, 7, WINDING);
    if (!SetWindowRgn(GetHandle(), rgn, true))
        DeleteObject(rgn);
}

// Fills the whole client area; the window's region trims the paint to the arrow.
void TArrowWindow::Paint()
{
    TCanvas* c = GetCanvas();
    c->GetPen()->SetColor(GetColor());
    c->GetBrush()->SetColor(GetColor());
    c->Rectangle(GetClientRect());
}

// ---- glow picture ----

namespace VuzUdo {

void MakeGlowMask(TBitmap* Bitmap, int Width, int Height, int Radius, int Roundness, int PenWidth)
{
    Bitmap->SetPixelFormat(pf24bit);
    Bitmap->SetSize(Width, Height);
    TCanvas* c = Bitmap->GetCanvas();
    c->GetBrush()->SetStyle(bsSolid);
    c->GetBrush()->SetColor(clBlack);
    c->FillRect(TRect(0, 0, Width, Height));
    if (PenWidth >= 1) {
        c->GetPen()->SetStyle(psSolid);
        c->GetPen()->SetWidth(PenWidth);
        c->GetPen()->SetColor(clWhite);
        // A black brush leaves the inside black, so only the outline is white. With no pen width
        // the shape is filled white instead.
        c->GetBrush()->SetColor(clBlack);
    } else {
        c->GetPen()->SetStyle(psSolid);
        c->GetPen()->SetWidth(1);
        c->GetPen()->SetColor(clWhite);
        c->GetBrush()->SetColor(clWhite);
    }
    // PenWidth 4 gives an inset of 4, and PenWidth 0 gives 2.
    const int inset = std::max(PenWidth, 0) / 2 + 2;
    c->RoundRect(inset, inset, Width - inset, Height - inset, Roundness, Roundness);
    c->GetPen()->SetWidth(1);
    if (Radius > 0)
        GaussianBlur(Bitmap, Radius);
}

// Weights are exp(-t²/2) with t = offset / Radius, normalised over -10..10. The reach then shrinks
// from 10, dropping pairs of end weights until the dropped total reaches 1/510, and the kept
// weights are normalised again. For Radius 3, dropping offset 10 (0.0010) and offset 9 (0.0030)
// passes 1/510, so Size is 8.
TGaussianKernel MakeGaussianKernel(int Radius)
{
    TGaussianKernel k;
    if (Radius <= 0)
        return k;
    float sum = 0;
    for (int j = -10; j <= 10; ++j) {
        const float t = float(j) / float(Radius);
        k.Weights[j + 10] = std::exp(-t * t / 2.0f);
        sum += k.Weights[j + 10];
    }
    for (float& w : k.Weights)
        w /= sum;
    // The reach: the tail beyond it weighs less than half a grey level.
    int j = 10;
    float tail = 0;
    while (tail < 1.0f / 510.0f && j > 1) {
        tail += 2 * k.Weights[j + 10];
        --j;
    }
    k.Size = j;
    float inner = 0;
    for (int i = -k.Size; i <= k.Size; ++i)
        inner += k.Weights[i + 10];
    for (int i = -k.Size; i <= k.Size; ++i)
        k.Weights[i + 10] /= inner;
    return k;
}

namespace {

Byte ChannelByte(float v)
{
    // The weights sum to a hair under or over one in single precision; a
    // uniform line must come back unchanged.
    v += 1.0f / 1024.0f;
    // A line of 200s with weights summing to 0.9999999 gives 199.99998; the bias lifts it to
    // 200.00096, which truncates to 200.
    if (v < 0)
        return 0;
    if (v >= 255)
        return 255;
    return Byte(int(v));
}

// Blurs `n` pixels of 3 bytes each, `step` bytes apart.
void BlurLine(Byte* line, int n, int step, const TGaussianKernel& k, std::vector<Byte>& buffer)
{
    // Results go to the buffer and are copied back only after the whole line, because later pixels
    // still read the unblurred neighbours.
    buffer.resize(size_t(n) * 3);
    for (int x = 0; x < n; ++x) {
        float sums[3] = { 0, 0, 0 };
        for (int d = -k.Size; d <= k.Size; ++d) {
            // Offsets past either end reuse the end pixel: for x = 0 and d = 2 the pixel read is
            // 0.
            const int at = std::clamp(x - d, 0, n - 1);
            const Byte* p = line + ptrdiff_t(at) * step;
            const float w = k.Weights[d + 10];
            sums[0] += w * p[0];
            sums[1] += w * p[1];
            sums[2] += w * p[2];
        }
        for (int c = 0; c < 3; ++c)
            buffer[size_t(x) * 3 + c] = ChannelByte(sums[c]);
    }
    for (int x = 0; x < n; ++x)
        std::memcpy(line + ptrdiff_t(x) * step, &buffer[size_t(x) * 3], 3);
}

} // namespace

void GaussianBlur(TBitmap* Bitmap, int Radius)
{
    // A null picture or one not 24-bit throws; nothing else is checked before scan lines are read.
    if (!Bitmap || Bitmap->GetPixelFormat() != pf24bit)
        throw Exception(u"Blur only works for 24-bit bitmaps");
    // A radius of 0 or less would divide by zero: nothing to blur.
    if (Radius <= 0)
        return;
    const int w = Bitmap->GetWidth(), h = Bitmap->GetHeight();
    if (w <= 0 || h <= 0)
        return;
    const TGaussianKernel k = MakeGaussianKernel(Radius);
    std::vector<Byte> buffer;
    // row() steps by the signed stride, so it finds each row whichever way the rows are stored.
    Byte* top = static_cast<Byte*>(Bitmap->ScanLine(0));
    const int stride = RowStride(Bitmap);
    auto row = [&](int y) { return top + ptrdiff_t(y) * stride; };
    for (int y = 0; y < h; ++y) {
        // Rows 0..20 are blurred first, so row 15 is already blurred when the middle rows copy it.
        // Only pictures at least 42 rows high have middle rows; a 29-row glow blurs every row.
        if (y > 20 && y < h - 20)
            std::memcpy(row(y), row(15), size_t(w) * 3);
        else
            BlurLine(row(y), w, 3, k, buffer);
    }
    for (int x = 0; x < w; ++x) {
        // Same for columns: with w = 109, columns 21..88 copy the blurred column 15, and columns
        // 0..20 and 89..108 are blurred down their length.
        if (x > 20 && x < w - 20) {
            for (int y = 0; y < h; ++y)
                std::memcpy(row(y) + x * 3, row(y) + 15 * 3, 3);
        } else {
            BlurLine(top + x * 3, h, stride, k, buffer);
        }
    }
    Bitmap->GetCanvas()->Refresh();
}

} // namespace VuzUdo

namespace VuzEraz {

bool DynUpdateLayeredWindow(HWND Window, const POINT* Position, const SIZE* Size, TBitmap* Image, BYTE Alpha)
{
    if (!Image || Image->GetPixelFormat() != pf32bit || Image->GetEmpty())
        return false;
    TPixelBuffer pixels { static_cast<std::uint8_t*>(Image->ScanLine(0)), Image->GetWidth(), Image->GetHeight(),
        RowStride(Image) };
    return UpdateLayeredWindowPixels(Window, Position, Size, pixels, Alpha);
}

bool DynSetLayeredWindowAttributes(HWND Window, COLORREF Key, BYTE Alpha, DWORD Flags)
{
    return SetLayeredWindowAttributes(Window, Key, Alpha, Flags);
}

} // namespace VuzEraz

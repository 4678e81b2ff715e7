// This program never sees libgdiplus, as on a machine where it is not
// installed: every wrapper of both GDI+ sets is still made, on the heap as on
// the stack, reports the missing library as a status, and drawing through
// GDI+ leaves the pixels alone instead of crashing.

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "graphics/LumGDIPlusClassesGraphics.h"
#include "graphics/LumGDIPlusClassesPaths.h"
#include "graphics/LumGraphics.h"
#include "platform/gdiplus/Gdiplus.h"
#include "platform/vcl/Graphics.h"
#include "richtext/GDIPFill.h"
#include "richtext/GDIPPicture.h"
#include "richtext/LumGDIP.h"

// Every attempt to load the library fails; other libraries load as usual.
extern "C" void* dlopen(const char* file, int mode)
{
    if (file && std::strstr(file, "libgdiplus"))
        return nullptr;
    static auto* next = reinterpret_cast<void* (*)(const char*, int)>(dlsym(RTLD_NEXT, "dlopen"));
    return next(file, mode);
}

namespace {

constexpr TColor Background = 0x00FF00;

// A bitmap of one colour and the number of its pixels of another.
struct TCanvasProbe {
    TCanvasProbe() : Bitmap(40, 30)
    {
        Bitmap.GetCanvas()->GetBrush()->SetColor(Background);
        Bitmap.GetCanvas()->FillRect(TRect { 0, 0, 40, 30 });
    }
    int Changed()
    {
        int n = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 40; ++x)
                n += (Bitmap.GetCanvas()->GetPixel(x, y) & 0xFFFFFF) != Background;
        return n;
    }
    TBitmap Bitmap;
};

TEST(NoGdiplus, TheLibraryIsHidden)
{
    EXPECT_EQ(GdiplusLibrary(), nullptr);
    EXPECT_FALSE(EnsureGdiplusStarted());
    // A missing allocator answers no memory, not a status code.
    const TGdipFunction<void*(std::size_t)> alloc { "GdipAlloc" };
    EXPECT_EQ(alloc(16), nullptr);
}

TEST(NoGdiplus, StaticWrappersOnTheHeapAndOnTheStackReportTheMissingLibrary)
{
    using namespace LumGDIP;
    auto matrix = std::make_unique<TGPMatrix>();
    EXPECT_EQ(matrix->nativeMatrix, nullptr);
    EXPECT_EQ(matrix->GetLastStatus(), GdiplusNotInitialized);
    EXPECT_EQ(matrix->Translate(1, 2), GdiplusNotInitialized);

    std::unique_ptr<TGPGraphicsPath> path(new TGPGraphicsPath());
    EXPECT_EQ(path->AddLine(0.f, 0.f, 10.f, 10.f), GdiplusNotInitialized);
    EXPECT_EQ(path->GetPointCount(), 0);

    TGPSolidBrush brush(0xFFFF0000);
    EXPECT_EQ(brush.lastResult, GdiplusNotInitialized);

    TCanvasProbe probe;
    {
        TGPGraphics graphics(probe.Bitmap.GetCanvas()->GetHandle());
        EXPECT_EQ(graphics.GetLastStatus(), GdiplusNotInitialized);
        EXPECT_EQ(graphics.FillRectangle(&brush, 0.f, 0.f, 40.f, 30.f), GdiplusNotInitialized);
        TGDIPGradientParams params;
        params.Graphics = &graphics;
        params.R = TGPRectF { 0, 0, 40, 30 };
        params.GradientType = gtVertical;
        params.ColorFrom = clRed;
        params.ColorTo = clBlue;
        params.BorderColor = clBlack;
        params.BorderWidth = 1;
        DrawGDIPGradient(params);
        TGDIPFill fill;
        fill.Fill(&graphics, TGPRectF { 0, 0, 40, 30 });
    }
    EXPECT_EQ(probe.Changed(), 0);
}

TEST(NoGdiplus, GdiplusPicturesDrawNothingAndTheProgramRunsOn)
{
    // A 2x2 red bitmap file: decoded by GDI+ only.
    TBitmap red(2, 2);
    red.GetCanvas()->GetBrush()->SetColor(clRed);
    red.GetCanvas()->FillRect(TRect { 0, 0, 2, 2 });
    TCanvasProbe probe;
    TGDIPPicture picture;
    picture.Assign(&red);
    picture.SetTransparentBitmap(false);
    picture.Draw(probe.Bitmap.GetCanvas(), TRect { 0, 0, 20, 20 });
    LumGDIP::TLumGDIPPicture lumPicture;
    lumPicture.Assign(&red);
    lumPicture.Draw(probe.Bitmap.GetCanvas(), TRect { 0, 0, 20, 20 });
    EXPECT_EQ(probe.Changed(), 0);
}

TEST(NoGdiplus, RunTimeWrappersOnTheHeapAndTheDrawingApiThroughGdiplus)
{
    using namespace LumGDIPlusClasses;
    std::unique_ptr<TGPGraphicsPath> path(new TGPGraphicsPath());
    EXPECT_EQ(path->GetLastStatus(), GdiplusNotInitialized);
    EXPECT_EQ(path->AddLine(0.f, 0.f, 10.f, 10.f), GdiplusNotInitialized);
    TGPMatrix matrix;
    EXPECT_EQ(matrix.GetLastStatus(), GdiplusNotInitialized);

    TCanvasProbe probe;
    auto graphics = TGPGraphics::FromHDC(probe.Bitmap.GetCanvas()->GetHandle());
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(graphics->GetLastStatus(), GdiplusNotInitialized);
    graphics.reset();

    {
        TLumGraphics g(probe.Bitmap.GetCanvas(), true);
        g.GetFill()->SetColor(clRed);
        g.GetStroke()->SetColor(clBlue);
        g.DrawRectangle(TRect { 2, 2, 30, 20 });
        g.DrawText(TRectF { 0, 0, 40, 30 }, u"Text");
    }
    EXPECT_EQ(probe.Changed(), 0);
}

} // namespace

#pragma once
// Pixel probes of a grid painted headless into an offscreen bitmap.

#include <algorithm>
#include <functional>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "platform/vcl/Graphics.h"

// Paints the grid into Surface at its client size.
inline void PaintGridTo(TDedOzovedUrad* Grid, TBitmap& Surface)
{
    Surface.SetSize(Grid->GetClientWidth(), Grid->GetClientHeight());
    Grid->PaintTo(Surface.GetCanvas()->GetHandle(), 0, 0);
}

// What Change adds to the painted grid within R: the bounds of the pixels
// it changes there (empty when none). Surface holds the grid painted after
// the change.
inline TRect InkAddedBy(TDedOzovedUrad* Grid, TBitmap& Surface, const TRect& R, const std::function<void()>& Change)
{
    auto At = [&](int X, int Y) { return unsigned(Surface.GetCanvas()->GetPixel(X, Y)) & 0xFFFFFFu; };
    PaintGridTo(Grid, Surface);
    std::vector<COLORREF> Before;
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x)
            Before.push_back(At(x, y));
    Change();
    PaintGridTo(Grid, Surface);
    TRect B(R.Right, R.Bottom, R.Left, R.Top);
    std::size_t i = 0;
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x)
            if (At(x, y) != Before[i++])
                B = TRect(std::min(B.Left, x), std::min(B.Top, y), std::max(B.Right, x + 1), std::max(B.Bottom, y + 1));
    return B.Left < B.Right ? B : TRect();
}

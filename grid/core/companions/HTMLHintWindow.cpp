/*
 * Shows a grid cell hint in a borderless window, with a drop shadow where
 * GridPlatform::WindowsAbove(5, 0) holds. ActivateHintData first copies the image list and picture
 * container from the grid passed as data. ActivateHint then stores the text as the caption,
 * measures it, sizes the window to it plus margins and pulls it back inside the monitor. Measure
 * and Paint make the same split: wide-encoded text drawn on one line, or mini-HTML drawn by
 * DrawGridHTML. Measure leaves the text size in FTextWidth and FTextHeight, and Paint uses them to
 * centre the text vertically.
 */
#include "grid/core/companions/HTMLHintWindow.h"

#include <algorithm>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/companions/GridHTML.h"
#include "grid/core/util/GridPlatform.h"
#include "grid/core/util/GridUtils.h"
#include "platform/gdi/DrawText.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Window.h"

QT_PUBLISHED(THTMLHintWindow)

namespace {

bool IsWideText(const String& Text) { return Text.starts_with(u"|\\"); }

// Width the hint text is laid out in before the window is sized to it.
constexpr int LayoutWidth = 1008;
// WideMargin or HTMLMargin is added to the measured width, depending on the kind of text;
// VerticalMargin is added to the height in both cases.
constexpr int WideMargin = 8;
constexpr int HTMLMargin = 16;
constexpr int VerticalMargin = 4;
// Distance kept from the monitor's right and bottom edges.
constexpr int MonitorInset = 2;

} // namespace

THTMLHintWindow::THTMLHintWindow(TComponent* AOwner) : THintWindow(AOwner) { }

void THTMLHintWindow::CreateParams(TCreateParams& Params)
{
    THintWindow::CreateParams(Params);
    // The standard border is removed so the 3D edge drawn in Paint is the only frame.
    Params.Style &= ~WS_BORDER;
    if (GridPlatform::WindowsAbove(5, 0))
        Params.WindowClassStyle |= CS_DROPSHADOW;
}

void THTMLHintWindow::Dispatch(TMessage& Message)
{
    THintWindow::Dispatch(Message);
    // Paint draws from the caption, so new text needs a full repaint.
    if (Message.Msg == CM_TEXTCHANGED)
        Invalidate();
}

TSize THTMLHintWindow::Measure(const String& AHint, int MaxWidth, const String& FontName)
{
    // A 1x1 bitmap gives a canvas carrying the hint font, so text can be measured without using
    // the window's own device context.
    TBitmap Surface;
    Surface.SetSize(1, 1);
    TCanvas* Canvas = Surface.GetCanvas();
    Canvas->GetFont()->Assign(GetFont());
    if (IsWideText(AHint)) {
        // FWideCaption keeps the decoded text as a side effect; the HTML branch below clears it.
        FWideCaption = VuzEraz::DecodeWideCellText(AHint);
        if (!FontName.empty())
            Canvas->GetFont()->SetName(FontName);
        // With DT_CALCRECT, DrawText fills in R's right and bottom instead of drawing; the width
        // is at least 1, even for a zero or negative MaxWidth.
        RECT R { 0, 0, std::max(1, MaxWidth), 0 };
        String Text = FWideCaption;
        DrawText(Canvas->GetHandle(), Text, &R, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        return TSize(R.Width(), R.Height());
    }
    FWideCaption.clear();
    RirEvoz::THTMLTextSource Source;
    Source.Images = FImages;
    Source.PictureContainer = FPictureContainer;
    // The layout area is bounded at 4096 pixels high; the last argument is false here and true in
    // Paint, which draws.
    return RirEvoz::DrawGridHTML(Canvas, AHint, TRect(0, 0, std::max(1, MaxWidth), 4096), Source, false);
}

TRect THTMLHintWindow::CalcHintRect(int MaxWidth, const String& AHint, void* AData)
{
    String FontName;
    // Data that is not a grid leaves FontName empty, so the hint's own font is kept.
    if (auto* Grid = dynamic_cast<TDedOzovedUrad*>(static_cast<TObject*>(AData)))
        FontName = Grid->GetFont()->GetName();
    // The size is also stored in the fields, so Paint can use these numbers.
    const TSize S = Measure(AHint, MaxWidth, FontName);
    FTextWidth = S.cx;
    FTextHeight = S.cy;
    return TRect(0, 0, S.cx, S.cy);
}

void THTMLHintWindow::ActivateHintData(TRect Rect, const String& AHint, void* AData)
{
    if (auto* Grid = dynamic_cast<TDedOzovedUrad*>(static_cast<TObject*>(AData))) {
        FImages = Grid->GetGridImages();
        FPictureContainer = Grid->GetPictureContainer();
    }
    // Without a grid, the images and picture container of the previous hint stay in place.
    ActivateHint(Rect, AHint);
}

void THTMLHintWindow::ActivateHint(TRect Rect, const String& AHint)
{
    SetCaption(AHint);
    // The incoming rect's size is ignored and the text is measured again at LayoutWidth, so the
    // rect only supplies the top-left corner.
    const TSize S = Measure(AHint, LayoutWidth, String());
    FTextWidth = S.cx;
    FTextHeight = S.cy;
    const int Margin = IsWideText(AHint) ? WideMargin : HTMLMargin;
    // For example, a 200x14 HTML hint at (100,50) becomes (100,50)-(316,68).
    Rect.Right = Rect.Left + S.cx + Margin;
    Rect.Bottom = Rect.Top + S.cy + VerticalMargin;

    if (TMonitor* Monitor = Screen->MonitorFromPoint(Rect.TopLeft())) {
        const TRect M = Monitor->GetBoundsRect();
        // A hint that crosses the monitor's right edge is moved left and keeps its width; with a
        // monitor right of 1920, a rect from 1800 to 2016 becomes 1702 to 1918.
        if (Rect.Right > M.Right - MonitorInset) {
            const int W = Rect.Width();
            Rect.Right = M.Right - MonitorInset;
            Rect.Left = Rect.Right - W;
        }
        if (Rect.Bottom > M.Bottom - MonitorInset) {
            const int H = Rect.Height();
            Rect.Bottom = M.Bottom - MonitorInset;
            Rect.Top = Rect.Bottom - H;
        }
    }
    // The handle must exist before SetWindowPos; HWND_TOPMOST with SWP_NOACTIVATE shows the hint
    // above other windows without taking focus.
    HandleNeeded();
    SetWindowPos(GetHandle(), HWND_TOPMOST, Rect.Left, Rect.Top, Rect.Width(), Rect.Height(),
        SWP_NOACTIVATE | SWP_SHOWWINDOW);
    // The control's bounds are read back because SetWindowPos moved the window directly.
    UpdateBoundsFromWindow();
    SetVisible(true);
    Invalidate();
}

void THTMLHintWindow::Paint()
{
    TCanvas* Canvas = GetCanvas();
    const TRect R = GetClientRect();
    Canvas->GetBrush()->SetStyle(bsSolid);
    Canvas->GetBrush()->SetColor(GetColor());
    Canvas->FillRect(R);
    Canvas->GetPen()->SetWidth(1);
    // A light top-left edge and a dark bottom-right edge draw the 1-pixel raised frame that
    // replaces the removed border.
    Canvas->GetPen()->SetColor(cl3DLight);
    Canvas->MoveTo(R.Left, R.Bottom - 1);
    Canvas->LineTo(R.Left, R.Top);
    Canvas->LineTo(R.Right - 1, R.Top);
    Canvas->GetPen()->SetColor(cl3DDkShadow);
    Canvas->LineTo(R.Right - 1, R.Bottom - 1);
    Canvas->LineTo(R.Left, R.Bottom - 1);

    Canvas->GetFont()->Assign(GetFont());
    // The text is centred vertically using the height that Measure stored, with 4 pixels of
    // padding on the left and right.
    const int Top = R.Top + (R.Height() - FTextHeight) / 2;
    TRect T(R.Left + 4, Top, R.Right - 4, Top + FTextHeight);
    Canvas->GetBrush()->SetStyle(bsClear);
    const String Caption = GetCaption();
    if (IsWideText(Caption)) {
        String Text = VuzEraz::DecodeWideCellText(Caption);
        RECT DR = T;
        DrawText(Canvas->GetHandle(), Text, &DR, DT_SINGLELINE | DT_NOPREFIX);
    } else {
        RirEvoz::THTMLTextSource Source;
        Source.Images = FImages;
        Source.PictureContainer = FPictureContainer;
        Source.Window = HandleAllocated() ? GetHandle() : nullptr;
        RirEvoz::DrawGridHTML(Canvas, Caption, T, Source, true);
    }
}

// Pictures of marked-up text as a person sees it: colour emoji and list
// bullets, drawn through the fonts the controls ask for. The picture is
// written to test-output/ to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "platform/vcl/Graphics.h"
#include "platform/vcl/PngImage.h"
#include "richtext/MiniHTML.h"

namespace {

std::filesystem::path OutputDir()
{
    const char* env = std::getenv("QT_TEST_OUTPUT_DIR");
    std::filesystem::path dir = env && *env ? std::filesystem::path(env) : std::filesystem::current_path() / "test-output";
    std::filesystem::create_directories(dir);
    return dir;
}

void Draw(TCanvas* canvas, const String& markup, const TRect& r)
{
    String hit, stripped, focus, title, id, value, type;
    int xs = 0, ys = 0, anchors = 0, index = 0;
    TRect hitRect {}, controlRect {};
    VovHTMLE::DrawHTMLText(canvas, markup, r, nullptr, -1, -1, -1, 0, 1, false, false, false, false, true, false,
        true, false, u"", 1.0, TColor(0xFF0000), clNone, clNone, TColor(0x808080), hit, stripped, focus, title, xs, ys,
        anchors, index, hitRect, controlRect, id, value, type, nullptr, nullptr, nullptr, 1.0f, 0);
}

// Pixels in a box that are clearly coloured (not grey), the rows they span,
// and the dark pixels.
struct TInk {
    int Coloured { 0 };
    int ColouredTop { INT_MAX }, ColouredBottom { INT_MIN };
    int Dark { 0 };
};

TInk InkIn(TCanvas* canvas, const TRect& box)
{
    TInk ink;
    for (int y = box.Top; y < box.Bottom; ++y)
        for (int x = box.Left; x < box.Right; ++x) {
            const TColor c = canvas->GetPixel(x, y);
            const int r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
            if (std::max({ r, g, b }) - std::min({ r, g, b }) > 80) {
                ++ink.Coloured;
                ink.ColouredTop = std::min(ink.ColouredTop, y);
                ink.ColouredBottom = std::max(ink.ColouredBottom, y + 1);
            }
            ink.Dark += r + g + b < 3 * 128;
        }
    return ink;
}

} // namespace

// An emoji shows in colour; a bulleted list item starts with a solid bullet,
// not the small middle dot a text font has at that character.
TEST(MiniHTMLPicture, ColourEmojiAndSolidListBullets)
{
    TBitmap bitmap;
    bitmap.SetSize(240, 60);
    TCanvas* canvas = bitmap.GetCanvas();
    canvas->GetBrush()->SetColor(clWhite);
    canvas->FillRect(TRect(0, 0, 240, 60));
    canvas->GetFont()->SetName(u"Tahoma");
    canvas->GetFont()->SetSize(14);
    canvas->GetFont()->SetColor(clBlack);
    const int gh = canvas->TextHeight(u"gh");

    Draw(canvas, u"<UL><LI>item</UL>", TRect(0, 0, 120, 60));
    Draw(canvas, u"&#x1F600;", TRect(120, 0, 240, 60));

    // The bullet stands at the pen of the first level, 12 pixels in.
    const TInk bullet = InkIn(canvas, TRect(1, 0, 13, gh));
    // The same character as a text font draws it, for comparison.
    TBitmap dot;
    dot.SetSize(20, gh);
    dot.GetCanvas()->GetBrush()->SetColor(clWhite);
    dot.GetCanvas()->FillRect(TRect(0, 0, 20, gh));
    dot.GetCanvas()->GetFont()->Assign(canvas->GetFont());
    dot.GetCanvas()->TextOut(0, 0, u"\u00B7");
    const TInk middleDot = InkIn(dot.GetCanvas(), TRect(0, 0, 20, gh));
    EXPECT_GT(middleDot.Dark, 0);
    EXPECT_GE(bullet.Dark, 3 * middleDot.Dark) << "a solid bullet, not a middle dot";

    const TInk emoji = InkIn(canvas, TRect(120, 0, 240, 60));
    EXPECT_GT(emoji.Coloured, 50) << "the emoji is drawn in colour";
    EXPECT_GE(emoji.ColouredBottom - emoji.ColouredTop, gh * 2 / 3) << "the whole emoji shows on its line";

    TPngImage png;
    png.Assign(&bitmap);
    const std::filesystem::path file = OutputDir() / "minihtml-emoji-and-bullet.png";
    png.SaveToFile(Utf8ToString(file.string()));
    std::cout << "picture written to " << file.string() << "\n";
}

// Writes the seed inputs of every fuzz target: the tests' fixtures (cards,
// harvested pages, result pages, SVG files) in each target's input layout,
// pictures encoded by the codecs themselves, metafiles of every kind of
// record the player draws, the listing cards as a grid
// writes them in each of its formats (CSV, cell streams, text files,
// workbooks, documents, XML, clipboard forms, settings), and small samples
// of the JSON, expression, markup and rich text the tests use, and the
// grid step sequences of the grid data views test.
//
//   fuzz_seeds <tests/fixtures folder> <output folder>
//
// The output gets one folder per target (json, regexpr, ...).

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "grid/core/DedOzovedUrad.h"
#include "grid/core/util/GridUtils.h"
#include "platform/automation/ComObj.h"
#include "platform/gdi/Codecs.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/RichText.h"
#include "platform/vcl/WICImage.h"
#include "tests/support/Iconv.h"
#include "tests/support/MetafileWriter.h"
#include "tests/support/gridops/GridOps.h"

namespace fs = std::filesystem;

namespace {

// Seeds larger than this are cut: a fuzzer mutates small inputs faster.
// Zip packages cannot be cut; they are written whole up to their targets'
// limit (scripts/fuzz's -max_len).
constexpr std::size_t kMaxSeed = 16 * 1024;
constexpr std::size_t kMaxZipSeed = 64 * 1024;

fs::path g_out;
int g_written = 0;

void Write(const std::string& target, const std::string& name, const std::string& bytes)
{
    const fs::path dir = g_out / target;
    fs::create_directories(dir);
    std::ofstream out(dir / name, std::ios::binary);
    const bool zip = target == "xlsx" || target == "docx";
    if (zip && bytes.size() > kMaxZipSeed)
        return;
    out.write(bytes.data(), std::streamsize(zip ? bytes.size() : std::min(bytes.size(), kMaxSeed)));
    ++g_written;
}

void Write(const std::string& target, const std::string& name, const TBytes& bytes)
{
    Write(target, name, std::string(bytes.begin(), bytes.end()));
}

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The fixture files below `folder` with one of the extensions.
std::vector<fs::path> Files(const fs::path& folder, std::initializer_list<const char*> extensions)
{
    std::vector<fs::path> found;
    if (!fs::exists(folder))
        return found;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            for (const char* ext : extensions)
                if (e.path().extension() == ext)
                    found.push_back(e.path());
    std::sort(found.begin(), found.end());
    return found;
}

std::string Stem(const fs::path& fixtures, const fs::path& p)
{
    std::string s = fs::relative(p, fixtures).string();
    for (char& c : s)
        if (c == '/' || c == '.')
            c = '_';
    return s;
}

std::string Byte(int b) { return std::string(1, char(b)); }
std::string Nul() { return std::string(1, '\0'); }

TImageFrame Pattern(int w, int h, bool alpha)
{
    TImageFrame f;
    f.Width = w;
    f.Height = h;
    f.Pixels.resize(std::size_t(w) * std::size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            f.At(x, y) = (alpha ? std::uint32_t(x * 255 / std::max(1, w - 1)) << 24 : 0xFF000000u)
                | std::uint32_t((x * 40) & 0xFF) << 16 | std::uint32_t((y * 60) & 0xFF) << 8 | 0x80;
    return f;
}

void Put16(std::string& b, unsigned v)
{
    b += char(v & 0xFF);
    b += char((v >> 8) & 0xFF);
}

void Put32(std::string& b, unsigned v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// A GIF of a w x h screen with `frames` one-pixel frames, the second one
// interlaced and with a graphic control block.
std::string Gif(unsigned w, unsigned h, int frames)
{
    std::string b = "GIF89a";
    Put16(b, w);
    Put16(b, h);
    b += std::string("\x80\0\0", 3);
    b += std::string("\0\0\0\xFF\xFF\xFF", 6);
    b += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (int i = 0; i < frames; ++i) {
        b += std::string("\x21\xF9\x04\x09\x0A\x00\x01\x00", 8); // dispose to background, delay, transparent 1
        b += '\x2C';
        Put16(b, unsigned(i));
        Put16(b, 0);
        Put16(b, 1);
        Put16(b, 1);
        b += char(i % 2 ? 0x40 : 0);
        b += std::string("\x02\x02\x44\x01\x00", 5);
    }
    b += '\x3B';
    return b;
}

// An icon file holding one PNG picture.
std::string IconOfPng(const TBytes& png, int w, int h)
{
    std::string b;
    Put16(b, 0);
    Put16(b, 1);
    Put16(b, 1);
    b += char(w);
    b += char(h);
    b += std::string("\0\0", 2);
    Put16(b, 1);
    Put16(b, 32);
    Put32(b, unsigned(png.size()));
    Put32(b, 22);
    b.append(png.begin(), png.end());
    return b;
}

void ImageSeeds()
{
    Write("image", "png_rgba", EncodePng(Pattern(7, 5, true)));
    Write("image", "png_rgb", EncodePng(Pattern(16, 3, false)));
    Write("image", "bmp_24", EncodeBmp(Pattern(5, 4, false)));
    Write("image", "bmp_32", EncodeBmp(Pattern(3, 6, true), true));
    Write("image", "jpeg", EncodeJpeg(Pattern(16, 16, false), 50));
    Write("image", "jpeg_odd", EncodeJpeg(Pattern(9, 17, false), 90));
    Write("image", "gif", Gif(4, 3, 3));
    Write("image", "ico_png", IconOfPng(EncodePng(Pattern(16, 16, true)), 16, 16));
    Write("image", "tiff", EncodeTiff(Pattern(6, 4, true)));
}

// Metafiles: the tests' samples, and pictures of every kind of record the
// player draws (shapes, paths, bitmaps, text, clipping, saved states and
// transforms), so that fuzzing starts from records, not from headers.
void MetafileSeeds()
{
    using testsupport::FloatBits;
    using testsupport::TEmfWriter;
    using testsupport::TWmfWriter;
    Write("image", "wmf_sample", testsupport::SampleWmf());
    Write("image", "emf_sample", testsupport::SampleEmf());
    const auto u = [](int v) { return std::uint32_t(v); };
    const TBytes dib24 = testsupport::Dib(3, 2, 24), dib32 = testsupport::Dib(2, 2, 32);
    const std::uint32_t dibBits24 = u(int(dib24.size()) - 40), dibBits32 = u(int(dib32.size()) - 40);

    TEmfWriter shapes(64, 48);
    shapes.Record(17, { 8 });                                  // anisotropic mapping
    shapes.Record(9, { 640, 480 });                            // window extent
    shapes.Record(11, { 64, 48 });                             // viewport extent
    shapes.Record(10, { 10, 0 });                              // window origin
    shapes.Record(39, { 1, 0, 0x00FF00, 0 });                  // solid brush
    shapes.Record(39, { 2, 2, 0x0000FF, 3 });                  // hatched brush
    shapes.Record(38, { 3, 0, 20, 0, 0xFF0000 });              // pen
    shapes.Record(95, { 4, 0, 0, 0, 0, 0x10200, 30, 0, 0x808080, 0, 0 }); // geometric extended pen
    shapes.Record(37, { 1 });
    shapes.Record(37, { 3 });
    shapes.Record(3, { 0, 0, 0, 0, 3, 10, 10, 300, 40, 120, 400 });   // polygon
    shapes.Record(37, { 2 });
    shapes.Record(8, { 0, 0, 0, 0, 2, 6, 3, 3, 0, 0, 100, 0, 0, 100, 200, 200, 300, 200, 250, 300 }); // poly-polygon
    shapes.Record(37, { 4 });
    shapes.Record(4, { 0, 0, 0, 0, 3, 0, 470, 320, 240, 630, 470 }); // polyline
    shapes.Record(2, { 0, 0, 0, 0, 4, 0, 0, 200, 400, 400, 0, 600, 400 }); // bezier
    shapes.Record(86, { 0, 0, 0, 0, 3, 0x00640064, 0x00C800FA, 0x012C0064 }); // polygon of 16-bit points
    shapes.Record(91, { 0, 0, 0, 0, 1, 3, 3, 0x00000000, 0x00640064, 0x006400C8 }); // poly-polygon of 16-bit points
    shapes.Record(87, { 0, 0, 0, 0, 2, 0x01900000, 0x0190027F });    // polyline of 16-bit points
    shapes.Record(35, { FloatBits(0.5f), 0, 0, FloatBits(0.5f), FloatBits(40), FloatBits(20) }); // world transform
    shapes.Record(42, { 20, 20, 200, 160 });                   // ellipse
    shapes.Record(36, { FloatBits(2), 0, 0, FloatBits(1.5f), FloatBits(-5), 0, 2 }); // ... times a scale, first
    shapes.Record(44, { 300, 20, 500, 200, 40, 30 });          // round rectangle
    shapes.Record(36, { FloatBits(1), 0, 0, FloatBits(1), FloatBits(7), FloatBits(3), 3 }); // ... then a move
    shapes.Record(45, { 0, 200, 200, 400, 0, 300, 200, 300 }); // arc
    shapes.Record(46, { 200, 200, 400, 400, 200, 300, 400, 300 }); // chord
    shapes.Record(47, { 400, 200, 600, 400, 400, 300, 600, 300 }); // pie
    shapes.Record(36, { 0, 0, 0, 0, 0, 0, 1 });                // identity
    shapes.Record(27, { 10, 450 });                            // move to
    shapes.Record(54, { 630, 450 });                           // line to
    shapes.Record(59, {});                                     // a path: filled, stroked, then a clip
    shapes.Record(27, { 100, 100 });
    shapes.Record(54, { 300, 100 });
    shapes.Record(55, { 100, 100, 500, 400, 300, 100, 100, 300 }); // arc to
    shapes.Record(61, {});
    shapes.Record(60, {});
    shapes.Record(63, { 0, 0, 0, 0 });
    shapes.Record(59, {});
    shapes.Record(6, { 0, 0, 0, 0, 3, 50, 50, 600, 50, 300, 450 }); // polyline to
    shapes.Record(5, { 0, 0, 0, 0, 3, 100, 400, 200, 0, 600, 400 }); // bezier to
    shapes.Record(60, {});
    shapes.Record(67, { 1 });                                  // clip to the path
    shapes.Record(43, { 0, 0, 640, 480 });
    shapes.Record(15, { 320, 240, 0x123456 });                 // pixel
    shapes.Record(40, { 4 });
    Write("image", "emf_shapes", shapes.Bytes());

    TEmfWriter state(64, 48);
    state.Record(39, { 1, 0, 0x3366CC, 0 });
    state.Record(37, { 1 });
    state.Record(33, {});                                      // save
    state.Record(30, { 4, 4, 60, 44 });                        // intersect clip
    state.Record(29, { 10, 10, 20, 20 });                      // exclude clip
    state.Record(29, { 30, 0, 32, 48 });
    state.Record(33, {});
    state.Record(75, { 0, 5 });                                // clip region reset
    state.Record(24, { 0x00FF00 });
    state.Record(43, { 0, 0, 64, 48 });
    state.Record(34, { u(-1) });                               // restore the last
    state.Record(43, { 2, 2, 62, 46 });
    state.Record(34, { 1 });                                   // restore the first
    state.Record(19, { 2 });                                   // winding fill
    state.Record(20, { 7 });                                   // raster operation
    state.Record(18, { 1 });
    state.Record(22, { 24 });                                  // text on its baseline
    state.Record(42, { 8, 8, 56, 40 });
    Write("image", "emf_clip_and_state", state.Bytes());

    TEmfWriter pictures(64, 48);
    TBytes font;
    for (std::uint32_t v : { u(-14), 0u, 0u, 0u, 700u })
        testsupport::Put32(font, v);
    font.insert(font.end(), 8, 0);
    const char16_t face[] = u"Arial";
    for (char16_t c : face)
        testsupport::Put16(font, c);
    font.resize(92, 0);
    pictures.Record(82, { 1 }, font);
    pictures.Record(37, { 1 });
    pictures.Record(24, { 0x0000FF });
    TBytes wide;                                               // text with its rectangle and advances
    for (std::uint32_t v : { 0u, 0u, 0u, 0u, 1u, 0u, 0u, 2u, 4u, 3u, 76u, 6u, 0u, 0u, 40u, 20u, 84u })
        testsupport::Put32(wide, v);
    for (char16_t c : u"Fuz")
        if (c)
            testsupport::Put16(wide, c);
    wide.resize(wide.size() + 2, 0);
    for (std::uint32_t dx : { 8u, 9u, 7u })
        testsupport::Put32(wide, dx);
    pictures.Record(84, {}, wide);
    TBytes narrow;                                             // 8-bit text
    for (std::uint32_t v : { 0u, 0u, 0u, 0u, 1u, 0u, 0u, 2u, 24u, 4u, 76u, 0u, 0u, 0u, 0u, 0u, 0u })
        testsupport::Put32(narrow, v);
    narrow.insert(narrow.end(), { 'z', 0x80, 0xE9, '!' });
    pictures.Record(83, {}, narrow);
    // Bitmaps: stretched, copied, and a copy without a bitmap (a brush fill).
    pictures.Record(81, { 0, 0, 0, 0, 4, 30, 0, 0, 3, 2, 80, 40, 120, dibBits24, 0, 0xCC0020, 24, 16 }, dib24);
    pictures.Record(76, { 0, 0, 0, 0, 36, 4, 2, 2, 0xCC0020, 0, 0, FloatBits(1), 0, 0, FloatBits(1), 0, 0, 0, 0, 100, 40,
        140, dibBits32 }, dib32);
    pictures.Record(77, { 0, 0, 0, 0, 40, 30, 20, 16, 0x660046, 0, 0, FloatBits(1), 0, 0, FloatBits(1), 0, 0, 0, 0, 108,
        40, 148, dibBits32, 2, 2 }, dib32);
    pictures.Record(76, { 0, 0, 0, 0, 50, 2, 10, 10, 0x5A0049, 0, 0, FloatBits(1), 0, 0, FloatBits(1), 0, 0, 0, 0, 0, 0,
        0, 0 });
    Write("image", "emf_text_and_bitmaps", pictures.Bytes());

    TWmfWriter wmf(640, 480, 960, 8);
    wmf.Record(0x020B, { 0, 0 });                              // window origin
    wmf.Record(0x020C, { 480, 640 });                          // window extent
    wmf.Record(0x02FC, { 0, 0x00FF, 0, 0 });                   // object 0: solid brush
    wmf.Record(0x02FA, { 2, 3, 0, 0x3300, 0 });                // object 1: dashed pen
    TBytes wmfFont;
    for (int v : { -40, 0, 0, 0, 400 })
        testsupport::Put16(wmfFont, v);
    wmfFont.insert(wmfFont.end(), { 1, 1, 0, 0, 0, 0, 0, 0, 'T', 'a', 'h', 'o', 'm', 'a', 0, 0 });
    wmf.Record(0x02FB, {}, wmfFont);                           // object 2: font
    wmf.Record(0x06FF, { 0, 0, 0, 0, 0 });                     // object 3: a region
    wmf.Record(0x012D, { 0 });
    wmf.Record(0x012D, { 1 });
    wmf.Record(0x012D, { 2 });
    wmf.Record(0x001E, {});                                    // save
    wmf.Record(0x0416, { 460, 620, 20, 20 });                  // intersect clip (bottom, right, top, left)
    wmf.Record(0x0415, { 200, 200, 100, 100 });                // exclude clip
    wmf.Record(0x0324, { 3, 10, 10, 300, 40, 120, 400 });     // polygon
    wmf.Record(0x0325, { 3, 0, 470, 320, 240, 630, 470 });     // polyline
    wmf.Record(0x0538, { 2, 3, 3, 0, 0, 100, 0, 0, 100, 200, 200, 300, 200, 250, 300 }); // poly-polygon
    wmf.Record(0x012C, { 3 });                                 // select the region as the clip
    wmf.Record(0x0127, { -1 });                                // restore
    wmf.Record(0x0418, { 160, 200, 20, 20 });                  // ellipse
    wmf.Record(0x061C, { 30, 40, 200, 500, 20, 300 });         // round rectangle
    wmf.Record(0x0817, { 300, 0, 300, 200, 400, 200, 200, 0 }); // arc
    wmf.Record(0x081A, { 300, 400, 300, 600, 400, 600, 200, 400 }); // pie
    wmf.Record(0x0830, { 300, 200, 300, 400, 400, 400, 200, 200 }); // chord
    wmf.Record(0x0214, { 450, 10 });                           // move to (y, x)
    wmf.Record(0x0213, { 450, 630 });                          // line to
    wmf.Record(0x041F, { 0x5678, 0x12, 240, 320 });            // pixel
    wmf.Record(0x0102, { 1 });
    wmf.Record(0x0209, { 0x00FF, 0 });
    wmf.Record(0x0521, { 3 }, TBytes { 'W', 'm', 'f', 0, 20, 0, 10, 0 }); // text (y, x after it)
    wmf.Record(0x0A32, { 60, 10, 3, 6, 0, 50, 100, 90, 'E' | ('x' << 8), 't', 30, 31, 32 }); // text with a rectangle and advances
    wmf.Record(0x061D, { 0x0049, 0x005A, 20, 40, 400, 500 });  // brush fill
    // Bitmaps: stretched, copied, and a copy without a bitmap.
    wmf.Record(0x0F43, { 0x0020, 0x00CC, 0, 2, 3, 0, 0, 80, 120, 300, 20 }, dib24);
    wmf.Record(0x0940, { 0x0020, 0x00CC, 0, 0, 20, 20, 300, 200 }, dib32);
    wmf.Record(0x0B41, { 0x0020, 0x00CC, 2, 2, 0, 0, 40, 60, 300, 300 }, dib32);
    wmf.Record(0x0940, { 0x0042, 0x0000, 0, 0, 0, 20, 20, 0, 0 }); // a copy without a bitmap
    wmf.Record(0x01F0, { 1 });                                 // delete the pen
    wmf.Record(0x020F, { 10, 10 });                            // move the window
    wmf.Record(0x041B, { 470, 630, 10, 10 });                  // rectangle
    Write("image", "wmf_records", wmf.Bytes());
}

void TextSeeds(const fs::path& fixtures)
{
    // JSON: the first byte chooses how values are read.
    const char* const json[] = {
        "{\"a\":[1,2.5,-3e10,true,false,null,\"x\\u00e9\\n\"],\"b\":{}}",
        "[[[[]]],{\"k\":\"\\ud83d\\ude00\"},9223372036854775807,1e400,-0]",
        "{\"name\":\"value\",\"list\":[{\"n\":1},{\"n\":2}]}",
    };
    for (int i = 0; i < int(std::size(json)); ++i)
        for (int mode : { 0, 7 })
            Write("json", "json" + std::to_string(i) + "_" + std::to_string(mode), Byte(mode) + json[i]);

    // Persistence: stored objects of the target's sample class.
    const char* const stored[] = {
        ("{\"$type\":\"TSample\",\"Count\":-42,\"Small\":200,\"Letter\":\"e\",\"Shape\":\"shStar\",\"Enabled\":true,"
         "\"Edges\":\"[edLeft,edRight]\",\"Ratio\":1.5,\"Title\":\"t\",\"Big\":5000000000,\"Color\":\"clRed\","
         "\"When\":\"2024-02-29T10:20:30.000\",\"Sub\":{\"$type\":\"TThing\",\"Label\":\"sub\",\"Weight\":0.25}}"),
        ("{\"$type\":\"TSample\",\"Items\":[{\"$type\":\"TItem\",\"Caption\":\"a\",\"Value\":1},{\"Caption\":\"b\"}],"
         "\"Lines\":[\"one\",null,\"three\"],\"Names\":[\"x\"],\"Numbers\":[3,-1],\"Values\":[0.5,-1e300],"
         "\"Things\":[{\"$type\":\"TThing\",\"Label\":\"plain\"}],\"Map\":{\"key\":{\"$type\":\"TThing\"}}}"),
        ("{\"$type\":\"TSample\",\"Buddy\":\"Buddy\",\"OnChange\":\"HandleChange\",\"Font\":{\"$type\":\"TFont\","
         "\"Name\":\"Arial\",\"Size\":12,\"Style\":\"[fsBold]\",\"Color\":\"#FF0000\"},\"Picture\":\"\"}"),
    };
    for (int i = 0; i < int(std::size(stored)); ++i)
        Write("persistence", "stored" + std::to_string(i), stored[i]);

    // Expressions with subjects: modifiers byte, expression, NUL, subject.
    const std::string emailPattern = "[_a-zA-Z\\d\\-\\.]+@[_a-zA-Z\\d\\-]+(\\.[_a-zA-Z\\d\\-]+)+";
    const char* const patterns[] = { "(a|b)*c", "^\\s*(\\w+)=(\\d{2,4})$", "[^<>]+?>", "(x+x+)+y", "\\bfoo\\B",
        "(?i)ab(?-i)c", "a{2,3}?b", "(\\d+)\\.\\1", "[\\x00-\\x1F\\u00e9]+", "(?m)^.+$" };
    int n = 0;
    for (const char* p : patterns) {
        Write("regexpr", "pattern" + std::to_string(n), Byte(n % 2 ? 0x0D : 0x8F) + p + Nul() + "abc ab aab xxxxy\nfoo=1234\n12.12");
        ++n;
    }
    for (const fs::path& page : Files(fixtures / "harvest", { ".html" })) {
        const std::string text = ReadFile(page);
        Write("regexpr", "email_" + Stem(fixtures, page), Byte(0x0C) + emailPattern + Nul() + text);
        Write("email", Stem(fixtures, page), text);
    }
    for (const fs::path& page : Files(fixtures / "directory_site", { ".html" })) {
        Write("email", Stem(fixtures, page), ReadFile(page));
        Write("minihtml", Stem(fixtures, page), Byte(0) + Byte(10) + Byte(10) + ReadFile(page));
    }

    // Cards: choice byte, the page's id=e-mail pairs, NUL, the card.
    const std::string pairs = "15467890=info@acme.com.au\r\n2001=a@b.c,d@e.f";
    for (const fs::path& card : Files(fixtures / "cards", { ".txt" })) {
        const std::string text = ReadFile(card);
        Write("listing", Stem(fixtures, card), Byte(2) + Nul() + text);
        Write("listing", Stem(fixtures, card) + "_emails", Byte(3) + pairs + Nul() + text);
    }
    for (const fs::path& card : Files(fixtures / "harvest", { ".txt" }))
        Write("listing", Stem(fixtures, card), Byte(3) + pairs + Nul() + ReadFile(card));

    // SVG: a flags byte, then the document.
    for (const fs::path& svg : Files(fixtures / "svg", { ".svg" }))
        for (int flags : { 0, 3 })
            Write("svg", Stem(fixtures, svg) + "_" + std::to_string(flags), Byte(flags) + ReadFile(svg));
    const char* const drawings[] = {
        "<svg viewBox='0 0 100 100'><path d='M10 10C90 10 10 90 90 90Q50 0 10 50A20 30 45 1 0 60 60Z' stroke='blue' "
        "stroke-width='4' fill='red'/></svg>",
        "<svg width='50' height='40'><defs><linearGradient id='g'><stop offset='0' stop-color='red'/><stop "
        "offset='1' stop-color='#00f' stop-opacity='.5'/></linearGradient><clipPath id='c'><circle cx='20' cy='20' "
        "r='15'/></clipPath></defs><g transform='rotate(30) scale(1.5)'><rect width='40' height='30' rx='5' "
        "fill='url(#g)' clip-path='url(#c)'/><polyline points='0,0 10,20 30,5'/><text x='5' y='20' "
        "font-size='12'>Hi</text></g></svg>",
        "<svg viewBox='0 0 10 10'><style>.a{fill:lime}</style><ellipse class='a' cx='5' cy='5' rx='4' ry='2'/>"
        "<line x1='0' y1='0' x2='10' y2='10' stroke='black' stroke-dasharray='1 2'/></svg>",
        "<!DOCTYPE svg [<!ATTLIST svg xmlns CDATA #FIXED 'http://www.w3.org/2000/svg'><!ATTLIST use xmlns:xlink "
        "CDATA #FIXED 'http://www.w3.org/1999/xlink'>]><svg width='20' height='20'><defs><rect id='r' width='5' "
        "height='5'/></defs><use xlink:href='#r' x='10'/><use xlink:href='#r' y='10'/></svg>",
    };
    n = 0;
    for (const char* d : drawings)
        for (int flags : { 0, 1, 6 })
            Write("svg", "drawing" + std::to_string(n++), Byte(flags) + d);

    // Mini-HTML: flags, hit point, markup.
    const char* const markups[] = {
        "<B>Bold</B> <I>italic</I> <U>under</U> <S>struck</S><BR><FONT color=\"clRed\" size=\"14\" "
        "face=\"Arial\">big red</FONT> <A href=\"x\" title=\"t\">anchor</A>",
        "<UL><LI>one<LI>two</UL><OL><LI>a</OL><P align=\"right\">right</P><HR><SUB>1</SUB><SUP>2</SUP>"
        "<SHAD>shadow</SHAD><HI>high</HI><E>error</E>",
        "<IND x=\"20\">indented <CONTROL TYPE=\"EDIT\" WIDTH=\"60\" ID=\"e1\" VALUE=\"v\"> <CONTROL "
        "TYPE=\"CHECK\" ID=\"c1\"> &amp;&lt;&gt;&quot;&#65;&nbsp;&euro;</IND><IMG SRC=\"idx:0\" WIDTH=\"8\">",
    };
    n = 0;
    for (const char* m : markups)
        Write("minihtml", "markup" + std::to_string(n++), Byte(0x21) + Byte(30) + Byte(20) + m);

    // Filter expressions: choice byte, expression, NUL, value.
    const char* const filters[][2] = { { ">5&<10", "7" }, { "(a|b)&c", "a" }, { "*a*&(ab|cd)", "ab" },
        { "!a*", "xbc" }, { ">\"b c\"", "b d" }, { "=abc", "ABC" }, { ">=31/12/2023", "1/1/2024 10:00" },
        { "a?c|*x*;\"q|r\"", "q|r" }, { "<>1,000.5", "1000.5" } };
    n = 0;
    for (const auto& f : filters) {
        Write("filter", "filter" + std::to_string(n), Byte(n % 2) + f[0] + Nul() + f[1]);
        ++n;
    }
}


// ---- the grid's formats ----

String U(const fs::path& p) { return Utf8ToString(p.string()); }

// The small listing cards, one card a row and its first lines the columns,
// as the program's spreadsheet view holds captured listings.
std::vector<std::vector<String>> CardTable(const fs::path& fixtures)
{
    std::vector<std::vector<String>> rows;
    for (const fs::path& card : Files(fixtures / "cards", { ".txt" })) {
        if (fs::file_size(card) > 2048)
            continue;
        std::vector<String> fields;
        std::string text = ReadFile(card);
        std::size_t start = 0;
        while (start < text.size() && fields.size() < 5) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            fields.push_back(Utf8ToString(text.substr(start, end - start)));
            start = end + 1;
        }
        fields.resize(5);
        rows.push_back(fields);
    }
    if (rows.empty())
        rows.push_back({ u"Acme", u"Plumbers", u"1 Main St", u"Call", u"Website" });
    return rows;
}

// A grid holding the cards, with one fixed row of field names, a multi-line
// text, a quoted one, a number, and cells with properties, a picture, a
// comment, a check box and radio items.
void FillGrid(TDedOzovedUrad& grid, const std::vector<std::vector<String>>& table, bool objects)
{
    grid.SetFixedCols(0);
    grid.SetFixedRows(1);
    grid.SetColCount(5);
    grid.SetRowCount(int(table.size()) + 3);
    const char16_t* names[] = { u"Name", u"Category", u"Address", u"Phone", u"Site" };
    for (int c = 0; c < 5; ++c)
        grid.SetCellEx(c, 0, names[c]);
    for (std::size_t r = 0; r < table.size(); ++r)
        for (int c = 0; c < 5; ++c)
            grid.SetCellEx(c, int(r) + 1, table[r][std::size_t(c)]);
    const int extra = int(table.size()) + 1;
    grid.SetCellEx(0, extra, u"two\r\nlines");
    grid.SetCellEx(1, extra, u"say \"hi\", then go");
    grid.SetCellEx(2, extra, u"1234.5");
    grid.SetCellEx(3, extra, u"tab\there");
    grid.SetColWidths(2, 91);
    if (!objects)
        return;
    grid.GetCellProperties(0, 1)->SetBrushColor(clRed);
    grid.GetCellProperties(0, 1)->SetFontSize(-16);
    TBitmap* bitmap = grid.CreateBitmap(1, 1, false, haRight, vaCenter);
    bitmap->SetSize(3, 2);
    bitmap->GetCanvas()->SetPixel(1, 1, clBlue);
    grid.AddComment(1, 1, u"note");
    grid.AddCheckBox(2, 1, true, false);
    TStrings* items = grid.CreateRadio(3, 1, 0, 1);
    items->Add(u"one");
    items->Add(u"two");
    grid.AddComment(4, 2, u"plain comment");
}

std::string StreamBytes(TMemoryStream& stream)
{
    return std::string(static_cast<const char*>(stream.GetMemory()), std::size_t(stream.GetSize()));
}

void GridSeeds(const fs::path& fixtures)
{
    const fs::path work = g_out / ".work";
    fs::create_directories(work);
    const auto table = CardTable(fixtures);
    TDedOzovedUrad grid { nullptr };
    FillGrid(grid, table, false);

    // CSV: delimiter and mode byte, switches byte, the file.
    grid.SaveToCSV(U(work / "cards.csv"), true);
    const std::string csv = ReadFile(work / "cards.csv");
    grid.SetDelimiter(u';');
    grid.SetJavaCSV(true);
    grid.SaveToCSV(U(work / "java.csv"), false);
    grid.SetDelimiter(Char(0));
    grid.SetJavaCSV(false);
    Write("gridcsv", "cards_comma", Byte(0) + Byte(0) + csv);
    Write("gridcsv", "cards_guessed", Byte(4) + Byte(0) + csv);
    Write("gridcsv", "cards_inserted", Byte(8) + Byte(32) + csv);
    Write("gridcsv", "java_semicolon", Byte(1) + Byte(2) + ReadFile(work / "java.csv"));
    Write("gridcsv", "tabs", Byte(2) + Byte(0) + "a\tb\tc\r\n\"x\ty\"\t2\t\r\n");
    Write("gridcsv", "char164", Byte(3) + Byte(64) + "\"a\"\xC2\xA4\"b\"\r\n\"multi\r\nline\"\xC2\xA4\"c\"\r\n");
    Write("gridcsv", "utf16", Byte(0) + Byte(1) + std::string("\xFF\xFE" "a\0,\0b\0\r\0\n\0", 12));
    Write("gridcsv", "footer_marked_hidden",
        Byte(20) + Byte(32) + "h,n\r\na,1\r\nb,2\r\nc,3\r\n\x1E\r\ntotal,6.00\r\n");
    for (const fs::path& file : Files(fixtures / "other_programs", { ".csv" }))
        Write("gridcsv", Stem(fixtures, file), Byte(4) + Byte(32) + ReadFile(file));

    // Cell streams and text files: road byte, place byte, the bytes.
    TDedOzovedUrad dressed { nullptr };
    FillGrid(dressed, table, true);
    TMemoryStream whole;
    dressed.SaveToBinStream(whole);
    TMemoryStream part;
    dressed.SaveRectToBinStream(TRect(1, 1, 3, 2), part, false);
    for (int road : { 0, 1, 2, 6 }) {
        Write("cellstream", "whole_" + std::to_string(road), Byte(road) + Byte(9) + StreamBytes(whole));
        Write("cellstream", "part_" + std::to_string(road), Byte(road) + Byte(0x89) + StreamBytes(part));
    }
    TMemoryStream text;
    grid.SaveToStream(text);
    Write("cellstream", "text_stream", Byte(3) + Byte(0) + StreamBytes(text));
    grid.SaveToFile(U(work / "cards.txt"), true);
    Write("cellstream", "text_file", Byte(4) + Byte(0) + ReadFile(work / "cards.txt"));
    dressed.SaveToBinFile(U(work / "cards.bin"));
    Write("cellstream", "bin_file", Byte(5) + Byte(0) + ReadFile(work / "cards.bin"));

    // Workbooks and documents as the servers write them.
    grid.SaveToXLS(U(work / "cards.xlsx"), true);
    Write("xlsx", "cards", ReadFile(work / "cards.xlsx"));
    grid.SaveToXLSSheet(U(work / "cards.xlsx"), u"Second");
    Write("xlsx", "cards_two_sheets", ReadFile(work / "cards.xlsx"));
    grid.SaveToDOC(U(work / "cards.docx"), true);
    Write("docx", "cards", ReadFile(work / "cards.docx"));
    grid.AppendToDoc(U(work / "cards.docx"), u"Here");
    Write("docx", "cards_appended", ReadFile(work / "cards.docx"));

    // XML: mode byte, the file.
    TStringList fields;
    for (const char16_t* f : { u"Name", u"Category", u"Address", u"Phone", u"Site" })
        fields.Add(f);
    grid.SaveToXML(U(work / "cards.xml"), u"listings", u"listing", &fields, true);
    const std::string xml = ReadFile(work / "cards.xml");
    for (int mode : { 0, 1, 2, 7 })
        Write("xmldom", "cards_" + std::to_string(mode), Byte(mode) + xml);
    Write("xmldom", "nested", Byte(1) + "<?xml version=\"1.0\"?><a x=\"1\"><b>t<![CDATA[c]]></b><!-- n --><c><d/>"
        "<?pi x?></c>&#65;&amp;</a>");
    // Namespace declarations a document type gives by default, to elements
    // written out and in an entity's text.
    Write("xmldom", "namespaces_by_default", Byte(0) + "<!DOCTYPE listings [<!ATTLIST listings xmlns CDATA #FIXED "
        "'urn:l'><!ATTLIST listing xmlns:p CDATA 'urn:p' xmlns:q CDATA 'urn:q'><!ENTITY e '<listing Name=\"e\"/>'>]>"
        "<listings><listing Name='a' p:Site='x'/><listing Name='b'/>&e;</listings>");
    // The same file in encodings libxml2 reads through a converter: after a
    // declaration in ASCII, from the first bytes, or one then the other.
    const std::string records = xml.substr(xml.starts_with("<?xml") ? xml.find("?>") + 2 : 0);
    using testsupport::Iconv;
    Write("xmldom", "cards_utf7", Byte(0) + "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" + Iconv(records, "UTF-7"));
    Write("xmldom", "cards_ebcdic", Byte(0) + Iconv("<?xml version=\"1.0\" encoding=\"IBM500\"?>" + records, "IBM500"));
    std::string head = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";
    head.insert(head.size() - 3, 45 - head.size(), ' ');
    Write("xmldom", "cards_utf16_latin1", Byte(0) + "\xFF\xFE" + Iconv(head, "UTF-16LE") + Iconv(records, "ISO-8859-1"));

    // Rich text: what the rich text writer makes, and samples.
    TRichDocument doc;
    TRichCharFormat bold;
    bold.Bold = true;
    bold.Color = 0x0000FF;
    bold.AutoColor = false;
    doc.Paragraphs[0].Text = u"Bold \u00e9\u4e2d";
    doc.Paragraphs[0].Formats.assign(doc.Paragraphs[0].Text.size(), doc.Intern(bold));
    doc.Paragraphs.push_back({ u"right", std::vector<std::uint16_t>(5, 0), 0, raRight, false });
    Write("rtf", "written", WriteRtf(doc));
    Write("rtf", "table", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Courier New;}}{\\colortbl;\\red255"
        "\\green0\\blue0;}\\f0\\fs24 a\\cf1\\b b\\b0\\i\\ul c\\ulnone\\strike d\\super e\\nosupersub\\line f\\par\\qc "
        "g\\u8364?\\'e9{\\*\\ignored x}\\tab h\\par}");
    Write("rtf", "plain", "just text\r\nsecond line");

    // Settings: road byte, the text or file.
    TDedOzovedUrad arranged { nullptr };
    FillGrid(arranged, table, false);
    arranged.HideColumn(1);
    arranged.SetColWidths(3, 33);
    Write("gridsettings", "column_states", Byte(0) + StringToUtf8(arranged.ColumnStatesToString()));
    arranged.SaveVisualProps(U(work / "look.txt"));
    Write("gridsettings", "visual_props", Byte(1) + ReadFile(work / "look.txt"));
    arranged.SavePrintSettings(U(work / "print.ini"), u"Print");
    Write("gridsettings", "print_settings", Byte(2) + ReadFile(work / "print.ini"));
    TColumnSize& columns = *arranged.GetColumnSize();
    columns.SetLocation(clIniFile);
    columns.SetKey(U(work / "columns.ini"));
    columns.SetSection(u"Columns");
    arranged.WriteColSizes();
    arranged.SaveColPositions();
    Write("gridsettings", "column_sizes", Byte(3) + ReadFile(work / "columns.ini"));

    // Clipboard and drops: road byte, switches byte, the block.
    grid.SetSelection(TGridRect { 0, 0, 4, grid.GetRowCount() - 1 });
    const std::string clipText = StringToUtf8(grid.GetSelectionAsText());
    const String wide = grid.GetSelectionAsText();
    const std::string wideBytes(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
    Write("clipboard", "text_wide", Byte(0) + Byte(0x20) + wideBytes);
    Write("clipboard", "text_utf8", Byte(1) + Byte(0x22) + clipText);
    Write("clipboard", "text_smart", Byte(0x18 | 7) + Byte(0x42) + "1\t2\r\n3\t4\r\n");
    Write("clipboard", "text_quoted", Byte(7) + Byte(0x10) + "\"a\"\"b\nc\"\td\r\n");
    const String rtfCell = u"{\\rtf1\\ansi x\\b y\\par}";
    Write("clipboard", "rtf", Byte(2) + Byte(0) + std::string(reinterpret_cast<const char*>(rtfCell.data()),
        rtfCell.size() * 2));
    String html = grid.SaveRectToHTMLString(TGridRect { 0, 0, 2, 2 }, String());
    VuzEraz::WrapClipboardHTML(html);
    Write("clipboard", "html", Byte(3) + Byte(0) + StringToUtf8(html));
    Write("clipboard", "cells", Byte(4) + Byte(0x24) + StreamBytes(part));
    Write("clipboard", "drop_text", Byte(5) + Byte(0x40) + clipText);
    Write("clipboard", "drop_cells", Byte(6) + Byte(0x40) + StreamBytes(part));
    fs::remove_all(work);
}

// Step sequences as the unit test draws them from its seeds: a setup byte,
// then four bytes per step.
void GridOpsSeeds()
{
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        std::string bytes = Byte(int(seed));
        for (const gridops::TStep& s : gridops::RandomSteps(seed, 80))
            bytes += Byte(s.Kind) + Byte(s.A) + Byte(s.B) + Byte(s.C);
        Write("gridops", "steps_" + std::to_string(seed), bytes);
    }
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: fuzz_seeds <tests/fixtures folder> <output folder>\n");
        return 2;
    }
    const fs::path fixtures = argv[1];
    g_out = argv[2];
    ImageSeeds();
    MetafileSeeds();
    TextSeeds(fixtures);
    GridSeeds(fixtures);
    GridOpsSeeds();
    std::printf("fuzz_seeds: %d seed inputs in %s\n", g_written, g_out.c_str());
    return 0;
}

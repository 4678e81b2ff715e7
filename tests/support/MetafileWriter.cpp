#include "tests/support/MetafileWriter.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace testsupport {

void Put16(TBytes& b, int v)
{
    b.push_back(Byte(v & 0xFF));
    b.push_back(Byte((v >> 8) & 0xFF));
}
void Put32(TBytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(Byte(v >> (8 * i)));
}
std::uint32_t FloatBits(float f)
{
    std::uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

namespace {

void Set32(TBytes& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + std::size_t(i)] = Byte(v >> (8 * i));
}

constexpr std::uint32_t Red = 0x0000FF, Blue = 0xFF0000, Green = 0x008000; // COLORREF: red in the low byte

} // namespace

void TEmfWriter::Record(std::uint32_t type, std::initializer_list<std::uint32_t> values, const TBytes& tail)
{
    Put32(FBody, type);
    Put32(FBody, std::uint32_t(8 + values.size() * 4 + tail.size()));
    for (std::uint32_t v : values)
        Put32(FBody, v);
    FBody.insert(FBody.end(), tail.begin(), tail.end());
    ++FRecords;
}

TBytes TEmfWriter::Bytes() const
{
    TBytes out;
    Put32(out, 1);
    Put32(out, 88);
    for (int v : { 0, 0, FWidth - 1, FHeight - 1 })
        Put32(out, std::uint32_t(v));           // bounds in device pixels
    for (int v : { 0, 0, FWidth * 2540 / 96, FHeight * 2540 / 96 })
        Put32(out, std::uint32_t(v));           // frame in hundredths of a millimetre
    Put32(out, 0x464D4520);                     // " EMF"
    Put32(out, 0x10000);
    Put32(out, 0);                              // bytes, set below
    Put32(out, std::uint32_t(FRecords + 2));    // with the header and the end
    Put16(out, FObjects);
    Put16(out, 0);
    // A reference device of exactly 96 pixels per inch.
    for (std::uint32_t v : { 0u, 0u, 0u, 960u, 960u, 254u, 254u })
        Put32(out, v);
    out.insert(out.end(), FBody.begin(), FBody.end());
    for (std::uint32_t v : { 14u, 20u, 0u, 16u, 20u })
        Put32(out, v);                          // end of file
    Set32(out, 48, std::uint32_t(out.size()));
    return out;
}

void TWmfWriter::Record(int function, std::initializer_list<int> words, const TBytes& tail)
{
    const std::size_t size = 3 + words.size() + tail.size() / 2;
    Put32(FBody, std::uint32_t(size));
    Put16(FBody, function);
    for (int w : words)
        Put16(FBody, w);
    FBody.insert(FBody.end(), tail.begin(), tail.end());
    FLargest = std::max(FLargest, size);
}

TBytes TWmfWriter::Bytes() const
{
    TBytes out;
    Put32(out, 0x9AC6CDD7);                     // placeable header
    Put16(out, 0);
    for (int v : { 0, 0, FWidth, FHeight, FUnitsPerInch })
        Put16(out, v);
    Put32(out, 0);
    int checksum = 0;
    for (std::size_t i = 0; i < out.size(); i += 2)
        checksum ^= out[i] | (out[i + 1] << 8);
    Put16(out, checksum);
    Put16(out, 1);                              // memory metafile
    Put16(out, 9);
    Put16(out, 0x300);
    Put32(out, std::uint32_t((18 + FBody.size()) / 2 + 3));
    Put16(out, FObjects);
    Put32(out, std::uint32_t(std::max<std::size_t>(FLargest, 3)));
    Put16(out, 0);
    out.insert(out.end(), FBody.begin(), FBody.end());
    for (int w : { 3, 0, 0 })
        Put16(out, w);                          // end of file
    return out;
}

TBytes Dib(int width, int height, int bitCount)
{
    TBytes b;
    for (std::uint32_t v : { 40u, std::uint32_t(width), std::uint32_t(height) })
        Put32(b, v);
    Put16(b, 1);
    Put16(b, bitCount);
    for (int i = 0; i < 6; ++i)
        Put32(b, 0);
    const int bytesPerPixel = bitCount / 8, stride = (width * bytesPerPixel + 3) & ~3;
    for (int y = 0; y < height; ++y) {
        TBytes row(std::size_t(stride), 0);
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < bytesPerPixel; ++c)
                row[std::size_t(x * bytesPerPixel + c)] = Byte(c == 3 ? 0xFF : ((x + y + c) % 3) * 0x7F);
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

TBytes SampleWmf()
{
    constexpr int T = 15; // twips per pixel
    TWmfWriter w(120 * T, 72 * T, 1440);
    w.Record(0x020B, { 0, 0 });               // window origin (y, x)
    w.Record(0x020C, { 72 * T, 120 * T });    // window extent (y, x)
    w.Record(0x0102, { 1 });                  // transparent text background
    TBytes brush;                             // style, colour, hatch
    Put32(brush, Red);
    brush.insert(brush.begin(), { 0, 0 });
    Put16(brush, 0);
    w.Record(0x02FC, {}, brush);              // object 0: red brush
    w.Record(0x012D, { 0 });
    w.Record(0x02FA, { 5, 0, 0, 0, 0 });      // object 1: null pen
    w.Record(0x012D, { 1 });
    w.Record(0x041B, { 40 * T, 60 * T, 10 * T, 10 * T }); // rectangle (bottom, right, top, left)
    w.Record(0x02FA, { 0, 3 * T, 0, int(Blue & 0xFFFF), int(Blue >> 16) }); // object 2: blue pen
    w.Record(0x012D, { 2 });
    w.Record(0x0214, { 60 * T, 5 * T });      // move to (y, x)
    w.Record(0x0213, { 60 * T, 115 * T });    // line to (y, x)
    TBytes font;
    for (int v : { -24 * T, 0, 0, 0, 700 })
        Put16(font, v);
    font.insert(font.end(), 8, 0);
    const std::string face = "Arial";
    font.insert(font.end(), face.begin(), face.end());
    font.insert(font.end(), 32 - face.size(), 0);
    w.Record(0x02FB, {}, font);               // object 3: the font
    w.Record(0x012D, { 3 });
    w.Record(0x0209, { int(Green & 0xFFFF), int(Green >> 16) });
    w.Record(0x0521, { 2 }, TBytes { 'H', 'i', Byte(8 * T), Byte((8 * T) >> 8), Byte(75 * T), Byte((75 * T) >> 8) });
    return w.Bytes();
}

TBytes SampleEmf()
{
    constexpr int U = 10; // units per pixel
    TEmfWriter e(120, 72);
    e.Record(17, { 8 });                        // MM_ANISOTROPIC
    e.Record(9, { 120 * U, 72 * U });           // window extent
    e.Record(11, { 120, 72 });                  // viewport extent
    e.Record(18, { 1 });                        // transparent text background
    e.Record(39, { 1, 0, Red, 0 });             // object 1: red brush
    e.Record(37, { 1 });
    e.Record(37, { 0x80000008 });               // stock null pen
    e.Record(43, { 10 * U, 10 * U, 60 * U, 40 * U }); // rectangle
    e.Record(38, { 2, 0, 3 * U, 0, Blue });     // object 2: blue pen
    e.Record(37, { 2 });
    e.Record(27, { 5 * U, 60 * U });            // move to
    e.Record(54, { 115 * U, 60 * U });          // line to
    TBytes face(64, 0);
    const char16_t name[] = u"Arial";
    std::memcpy(face.data(), name, sizeof name - 2);
    TBytes font;
    for (std::uint32_t v : { std::uint32_t(-24 * U), 0u, 0u, 0u, 700u })
        Put32(font, v);
    font.insert(font.end(), 8, 0);
    font.insert(font.end(), face.begin(), face.end());
    e.Record(82, { 3 }, font);                  // object 3: the font
    e.Record(37, { 3 });
    e.Record(24, { Green });
    // The text: bounds, graphics mode, scales, then reference point, count,
    // string offset, options, rectangle, offset of the advances.
    constexpr std::uint32_t stringAt = 76;
    TBytes text;
    for (std::uint32_t v : { 0u, 0u, 0u, 0u, 1u, 0u, 0u, 75u * U, 8u * U, 2u, stringAt, 0u, 0u, 0u, 0u, 0u, 0u })
        Put32(text, v);
    text.insert(text.end(), { 'H', 0, 'i', 0 });
    e.Record(84, {}, text);
    return e.Bytes();
}

} // namespace testsupport

#pragma once
// Metafiles written record by record, for tests and the fuzz targets' seeds;
// no test framework needed.

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "platform/rtl/String.h"
#include "platform/rtl/Types.h"

namespace testsupport {

void Put16(TBytes& b, int v);
void Put32(TBytes& b, std::uint32_t v);
// The bits of a 32-bit float, as enhanced metafiles store transforms.
std::uint32_t FloatBits(float f);

// Writes an enhanced metafile record by record: a picture of width x height
// pixels on a reference device of 96 pixels per inch.
class TEmfWriter {
public:
    TEmfWriter(int width, int height, int objects = 4) : FWidth(width), FHeight(height), FObjects(objects) { }
    // A record of its type, 32-bit values, then any bytes.
    void Record(std::uint32_t type, std::initializer_list<std::uint32_t> values, const TBytes& tail = {});
    // The header, the records and the end-of-file record.
    TBytes Bytes() const;

private:
    int FWidth;
    int FHeight;
    int FObjects;
    int FRecords { 0 };
    TBytes FBody;
};

// Writes a placeable Windows metafile record by record: its bounding box is
// width x height units of which `unitsPerInch` make an inch.
class TWmfWriter {
public:
    TWmfWriter(int width, int height, int unitsPerInch, int objects = 4)
        : FWidth(width), FHeight(height), FUnitsPerInch(unitsPerInch), FObjects(objects) { }
    // A record of its function, 16-bit parameters, then any bytes.
    void Record(int function, std::initializer_list<int> words, const TBytes& tail = {});
    TBytes Bytes() const;

private:
    int FWidth;
    int FHeight;
    int FUnitsPerInch;
    int FObjects;
    std::size_t FLargest { 0 };
    TBytes FBody;
};

// A bitmap as metafile records hold one: its 40-byte header, then width x
// height pixels of 24 or 32 bits, bottom-up, in a few colours.
TBytes Dib(int width, int height, int bitCount);

// Small metafiles, one of each kind, holding the same picture of 120 x 72
// pixels (at 96 per inch) in a few records:
// - a red rectangle filled without outline over (10,10)-(60,40);
// - a blue line 3 pixels wide from (5,60) to (115,60);
// - the text "Hi" in green, bold Arial 24 pixels high, its top-left at (75,8).
// The Windows metafile counts in twips (a window of 1800 x 1080), the
// enhanced one in tenths of a pixel (an anisotropic window of 1200 x 720).
TBytes SampleWmf();
TBytes SampleEmf();

} // namespace testsupport

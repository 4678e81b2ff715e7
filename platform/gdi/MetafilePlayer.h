#pragma once
// Windows metafiles (with the placeable header that gives their size) and
// enhanced metafiles: read and checked from their bytes, and played onto a
// device context through the drawing calls of this layer. The records of
// shapes, lines, text, bitmaps of 24 and 32 bits a pixel, paths, clipping
// and mapping (map modes, windows, viewports, world transforms that scale
// and move) are drawn; others (palettes, regions, pattern brushes, comments)
// are passed over.

#include <cstdint>

#include "platform/gdi/Codecs.h"

struct TMetafileHeader {
    bool Enhanced { false };
    // The picture's size in pixels at 96 per inch and in hundredths of a millimetre.
    int Width { 0 };
    int Height { 0 };
    int MMWidth { 0 };
    int MMHeight { 0 };
};

// Whether the bytes begin as a placeable Windows metafile (key D7 CD C6 9A)
// or an enhanced one (record type 1 with " EMF" at offset 40).
bool IsMetafile(const std::uint8_t* data, std::size_t size);
// The header of a metafile whose records all lie within the bytes, the last
// one ending the file. Raises EImageError with a clear message otherwise.
TMetafileHeader ReadMetafileHeader(const TBytes& bytes);
// What one playback did: the records it played and the work they cost. A
// record costs a unit for each rectangle of the clip it is drawn through
// (at least one), as the drawing layer pays for each; a picture whose work
// would pass kMaxMetafileWork is cut there and drawn in part, so that a
// small hostile file cannot hold the painting thread for minutes.
struct TMetafilePlayback {
    std::size_t Records { 0 };
    std::uint64_t Work { 0 };
    bool Cut { false };
};
constexpr std::uint64_t kMaxMetafileWork = 1u << 20;

// Plays the metafile stretched into the rectangle (in the context's logical
// coordinates), clipped to it; the context's state is as before afterwards.
// Bytes that ReadMetafileHeader refuses draw nothing. Running out of memory
// while drawing cuts the picture there too: painting never raises.
TMetafilePlayback PlayMetafile(HDC dc, const TBytes& bytes, const TRect& r);
// The metafile drawn at the given size on a transparent picture. Raises
// EImageError for bytes ReadMetafileHeader refuses, and EImageTooLarge past
// kMaxImagePixels or when memory runs out for the picture.
TImageFrame RenderMetafile(const TBytes& bytes, int width, int height);

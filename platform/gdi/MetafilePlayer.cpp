/*
 * Checks and plays placeable Windows metafiles and enhanced metafiles onto a GDI device context.
 * ReadLayout validates the header and splits the bytes into bounded TRecord views held in a
 * TLayout, throwing EImageError on anything malformed. PlayMetafile then builds a TPlayer that
 * replays the records through GDI calls. The player folds the picture's own mapping and the
 * destination rectangle into one MM_ANISOTROPIC mapping of the context. It owns the objects it
 * creates, charges each record a work cost against kMaxMetafileWork in the shared
 * TMetafilePlayback, and marks the playback Cut when that budget or memory runs out.
 * RenderMetafile draws the picture into a fresh 32-bit DIB section and returns it as an image
 * frame.
 */
#include "platform/gdi/MetafilePlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

namespace {

// The first four bytes of a placeable Windows metafile; IsMetafile and ReadLayout choose the
// Windows reader on this value.
constexpr std::uint32_t PlaceableKey = 0x9AC6CDD7;
constexpr std::uint32_t EmfSignature = 0x464D4520; // " EMF"
// The 22-byte placeable header comes before the 18-byte standard header, and both must fit before
// any record is read.
constexpr std::size_t PlaceableHeaderSize = 22;
constexpr std::size_t WmfHeaderSize = 18;
// An enhanced header shorter than this cannot hold the frame and reference-device fields that
// ReadEmf reads, the last of which is at offset 84.
constexpr std::size_t EmfHeaderMinSize = 88;
// Device pixels one unit of a picture may take at most, and that a font's
// height or a pen's width may take.
constexpr double kMaxUnitPixels = 1e4;
constexpr double kMaxObjectPixels = 8192;
// Each saved state holds a copy of the clip: deeper saves are refused, as a
// device context out of room refuses them.
constexpr std::size_t kMaxSavedStates = 256;
// A clip of more rectangles would make every later record pay for each of
// them; a clip record that would pass this is refused.
constexpr std::size_t kMaxClipRects = 4096;

// These raw little-endian reads do no bounds check, so callers must have checked the range first;
// TRecord does this for record fields.
std::uint16_t U16(const std::uint8_t* p) { return std::uint16_t(p[0] | (p[1] << 8)); }
std::uint32_t U32(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24); }

// Every parse failure ends in this exception. PlayMetafile catches it and draws nothing, while
// ReadMetafileHeader and RenderMetafile let it through.
[[noreturn]] void Invalid(const char16_t* why) { throw EImageError(String(u"Invalid metafile: ") + why); }

// Little-endian reads within one record; a read past its end marks the
// record short, and the player passes short records over.
class TRecord {
public:
    // FData points into the metafile bytes and is not copied, so a record is only usable while
    // those bytes live.
    TRecord(const std::uint8_t* data, std::size_t size) : FData(data), FSize(size) { }
    std::size_t Size() const { return FSize; }
    // Testing count against FSize - at, after at <= FSize, keeps at + count from overflowing. For
    // example, size 10, at 8 and count 4 fail because 4 > 2.
    bool Has(std::size_t at, std::size_t count) const { return at <= FSize && count <= FSize - at; }
    const std::uint8_t* At(std::size_t at, std::size_t count) const
    {
        // The flag sticks, so a caller can make all its reads first and test Short() once.
        if (!Has(at, count)) {
            FShort = true;
            return nullptr;
        }
        return FData + at;
    }
    // A short read yields 0, so later arithmetic on it stays defined; callers that must not act on
    // those zeros check Short().
    std::uint16_t U16(std::size_t at) const { auto* p = At(at, 2); return p ? ::U16(p) : 0; }
    std::int16_t S16(std::size_t at) const { return std::int16_t(U16(at)); }
    std::uint32_t U32(std::size_t at) const { auto* p = At(at, 4); return p ? ::U32(p) : 0; }
    std::int32_t S32(std::size_t at) const { return std::int32_t(U32(at)); }
    float F32(std::size_t at) const
    {
        const std::uint32_t bits = U32(at);
        float f;
        std::memcpy(&f, &bits, 4);
        // NaN and infinities from the file become 0, which SetWorld and ModifyWorld then treat as
        // a scale of 1.
        return std::isfinite(f) ? f : 0.f;
    }
    bool Short() const { return FShort; }

private:
    const std::uint8_t* FData;
    std::size_t FSize;
    // Mutable so that the const readers can record a short read.
    mutable bool FShort { false };
};

// Where each record starts and how long it is, for a checked metafile.
struct TLayout {
    TMetafileHeader Header;
    // Views into the caller's bytes in file order, ending with the end-of-file record, which is
    // kept.
    std::vector<TRecord> Records;
    // Placeable Windows metafiles: the bounding box in logical units, and the
    // number of slots of the object table.
    TRect Box;
    // The number of slots in the player's object table, read from the Windows header or from
    // offset 56 of the enhanced header.
    int Objects { 0 };
    // Enhanced metafiles: the frame in hundredths of a millimetre and the
    // reference device's pixels per millimetre.
    double FrameLeft { 0 }, FrameTop { 0 }, FrameWidth { 0 }, FrameHeight { 0 };
    // Defaults of 96 dots per inch, used by Windows metafiles in MetricScale; ReadEmf replaces
    // them from its header.
    double DevicePerMMX { 96 / 25.4 };
    double DevicePerMMY { 96 / 25.4 };
};

// A size the header gives, in whole units; no picture is that large past
// the integer range.
int HeaderSize(double size)
{
    // A negative extent, such as a box given right to left, counts by its magnitude. The negated
    // test also refuses NaN, because NaN < max is false.
    size = std::fabs(size);
    if (!(size < double(std::numeric_limits<int>::max())))
        Invalid(u"the header gives a size out of range");
    // Rounding cannot leave the int range, because size is already below it.
    return int(std::lround(size));
}

// Reads the placeable header, which gives the box and the units per inch, then the standard
// header, then records whose sizes count 16-bit words.
TLayout ReadWmf(const TBytes& bytes)
{
    TLayout l;
    if (bytes.size() < PlaceableHeaderSize + WmfHeaderSize)
        Invalid(u"the header is truncated");
    const std::uint8_t* p = bytes.data();
    const auto s16 = [&](std::size_t at) { return int(std::int16_t(U16(p + at))); };
    // The box fields are signed 16-bit values at offsets 6 to 12, in the left, top, right, bottom
    // order that TRect takes.
    l.Box = TRect(s16(6), s16(8), s16(10), s16(12));
    // Logical units per inch; a value of zero would divide by zero in the sizes below.
    const int inch = U16(p + 14);
    if (inch == 0 || l.Box.Width() == 0 || l.Box.Height() == 0)
        Invalid(u"the placeable header gives no size");
    const std::uint8_t* h = p + PlaceableHeaderSize;
    const int type = U16(h), headerWords = U16(h + 2), version = U16(h + 4);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x100 && version != 0x300))
        Invalid(u"the header is not a Windows metafile's");
    l.Objects = U16(h + 10);
    // Sizes at 96 pixels per inch and in hundredths of a millimetre. For example, a box 1440 units
    // wide at 1440 units per inch gives Width 96 and MMWidth 2540.
    l.Header.Width = HeaderSize(l.Box.Width() * 96.0 / inch);
    l.Header.Height = HeaderSize(l.Box.Height() * 96.0 / inch);
    l.Header.MMWidth = HeaderSize(l.Box.Width() * 2540.0 / inch);
    l.Header.MMHeight = HeaderSize(l.Box.Height() * 2540.0 / inch);
    // Records start right after both headers, because the header check requires the standard
    // header to be exactly 9 words.
    std::size_t at = PlaceableHeaderSize + WmfHeaderSize;
    for (;;) {
        // at never passes bytes.size(), since each record was checked to fit, so this subtraction
        // cannot wrap.
        if (bytes.size() - at < 6)
            Invalid(u"it is truncated (no end-of-file record)");
        // The size counts 16-bit words and is widened to 64 bits so that doubling a 32-bit count
        // cannot overflow. A record needs at least its 4-byte size and 2-byte function.
        const std::uint64_t size = std::uint64_t(U32(p + at)) * 2;
        if (size < 6)
            Invalid(u"a record has an impossible size");
        if (size > bytes.size() - at)
            Invalid(u"a record runs past the end of the file");
        l.Records.emplace_back(p + at, std::size_t(size));
        // A function of 0 ends the list, after its record has been added.
        if (U16(p + at + 4) == 0)
            break;
        at += std::size_t(size);
    }
    return l;
}

// The enhanced header is itself the first record, so the record walk below starts at offset 0.
TLayout ReadEmf(const TBytes& bytes)
{
    TLayout l;
    l.Header.Enhanced = true;
    const std::uint8_t* p = bytes.data();
    const std::uint32_t headerSize = U32(p + 4);
    // Since headerSize is at least 88 and no more than the byte count, every fixed field read
    // below lies within the bytes.
    if (headerSize < EmfHeaderMinSize || headerSize > bytes.size())
        Invalid(u"the header is truncated");
    const auto s32 = [&](std::size_t at) { return std::int32_t(U32(p + at)); };
    l.FrameLeft = s32(24);
    l.FrameTop = s32(28);
    // The subtraction is done in double, so subtracting two extreme 32-bit values cannot overflow.
    l.FrameWidth = double(s32(32)) - s32(24);
    l.FrameHeight = double(s32(36)) - s32(28);
    const std::int32_t devX = s32(72), devY = s32(76), mmX = s32(80), mmY = s32(84);
    if (devX <= 0 || devY <= 0 || mmX <= 0 || mmY <= 0)
        Invalid(u"the header names no reference device");
    // Reference-device pixels per millimetre; for example, 1920 pixels over 508 mm gives about
    // 3.78.
    l.DevicePerMMX = double(devX) / mmX;
    l.DevicePerMMY = double(devY) / mmY;
    if (l.FrameWidth == 0 || l.FrameHeight == 0)
        Invalid(u"the header gives no size");
    l.Objects = U16(p + 56);
    // The frame counts hundredths of a millimetre, and 2540 of them make an inch shown at 96
    // pixels. For example, a frame 25400 wide gives Width 960.
    l.Header.Width = HeaderSize(l.FrameWidth * 96 / 2540);
    l.Header.Height = HeaderSize(l.FrameHeight * 96 / 2540);
    l.Header.MMWidth = HeaderSize(l.FrameWidth);
    l.Header.MMHeight = HeaderSize(l.FrameHeight);
    std::size_t at = 0;
    for (;;) {
        if (bytes.size() - at < 8)
            Invalid(u"it is truncated (no end-of-file record)");
        const std::uint32_t size = U32(p + at + 4);
        // Enhanced records are 4-byte aligned and hold at least their type and size.
        if (size < 8 || size % 4 != 0)
            Invalid(u"a record has an impossible size");
        if (size > bytes.size() - at)
            Invalid(u"a record runs past the end of the file");
        l.Records.emplace_back(p + at, size);
        // A record of type 14 ends the list, after it has been added.
        if (U32(p + at) == 14)
            break;
        at += size;
    }
    return l;
}

// IsMetafile has already checked that the first field is present, so the key test cannot read past
// the end.
TLayout ReadLayout(const TBytes& bytes)
{
    if (!IsMetafile(bytes.data(), bytes.size()))
        Invalid(u"neither a placeable Windows metafile nor an enhanced metafile");
    return U32(bytes.data()) == PlaceableKey ? ReadWmf(bytes) : ReadEmf(bytes);
}

// Text of 8-bit records, in the Western code page metafiles are written in.
String DecodeAnsi(const std::uint8_t* text, std::size_t count)
{
    // Bytes 0x80 to 0x9F are looked up in this 32-entry table, and every other byte becomes the
    // code unit of the same value.
    static const char16_t High[32] = { u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020',
        u'\u2021', u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F', u'\u0090',
        u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014', u'\u02DC', u'\u2122', u'\u0161',
        u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178' };
    String s;
    s.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        s.push_back(text[i] >= 0x80 && text[i] < 0xA0 ? High[text[i] - 0x80] : char16_t(text[i]));
    return s;
}

// Keeps the three low bytes of a colour value and clears the top byte, so no flag stored there
// reaches GDI.
COLORREF Colour(std::uint32_t c) { return c & 0x00FFFFFF; }

// A font from what both formats keep of one: sizes, angles and weight, then
// eight bytes of flags (italic, underline, strike-out, character set,
// precisions, quality, pitch and family); the face name follows them.
LOGFONTW FontOf(LONG height, LONG width, LONG escapement, LONG orientation, LONG weight, const std::uint8_t* flags)
{
    // The callers fill in the face name.
    LOGFONTW lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = flags[0];
    lf.lfUnderline = flags[1];
    lf.lfStrikeOut = flags[2];
    lf.lfCharSet = flags[3];
    lf.lfOutPrecision = flags[4];
    lf.lfClipPrecision = flags[5];
    lf.lfQuality = flags[6];
    lf.lfPitchAndFamily = flags[7];
    return lf;
}

// A device-independent bitmap inside a record, checked to lie within it
// before the drawing layer reads it.
struct TDib {
    // Info points into InfoCopy's buffer and Bits points into the record, so both are valid only
    // while that buffer and the record's bytes live.
    const BITMAPINFO* Info { nullptr };
    const void* Bits { nullptr };
    std::vector<std::uint8_t> InfoCopy; // aligned copy of the header and colour table
};

// The bytes of a bitmap's header, masks and colour table, from its header.
std::uint64_t DibInfoSize(const std::uint8_t* info)
{
    // Reads header fields up to offset 35, so callers must have 40 bytes there. A colour count of
    // 0 with 8 or fewer bits means a full table of 1 << bitCount entries; for example, 4 bits
    // gives 16 entries, or 64 bytes.
    const int bitCount = U16(info + 14);
    std::uint64_t colours = U32(info + 32);
    if (colours == 0 && bitCount <= 8)
        colours = 1u << std::min(bitCount, 8);
    const std::uint64_t headerSize = U32(info);
    // Three 4-byte masks follow a 40-byte header when the compression is bit fields; they are not
    // added for any other header size.
    const std::uint64_t masks = U32(info + 16) == BI_BITFIELDS && headerSize == 40 ? 12 : 0;
    // Every term is 64-bit, so a huge colour count cannot wrap. For example, a 32-bit bit-fields
    // bitmap with a 40-byte header gives 40 + 12 + 0 = 52.
    return headerSize + masks + colours * 4;
}

// Checks that a bitmap's header at infoAt and its pixels at bitsAt lie within r and have a form
// the drawing layer takes. On success it fills dib; on failure it returns false and the caller
// draws nothing.
bool ReadDib(const TRecord& r, std::size_t infoAt, std::size_t infoSize, std::size_t bitsAt, std::size_t bitsSize, TDib& dib)
{
    const std::uint8_t* info = r.At(infoAt, infoSize);
    const std::uint8_t* bits = r.At(bitsAt, bitsSize);
    // The header must be at least the 40-byte form, and its masks and colour table must fit in the
    // given header size.
    if (!info || !bits || infoSize < 40 || U32(info) < 40 || DibInfoSize(info) > infoSize)
        return false;
    const std::int32_t width = std::int32_t(U32(info + 4)), height = std::int32_t(U32(info + 8));
    const int bitCount = U16(info + 14);
    const std::uint32_t compression = U32(info + 16);
    // A negative height marks a top-down bitmap. INT32_MIN is refused because its magnitude does
    // not fit in 32 bits.
    if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min())
        return false;
    // The drawing layer takes bitmaps of 24 and 32 bits a pixel.
    if (bitCount != 24 && bitCount != 32)
        return false;
    if (compression != BI_RGB && compression != BI_BITFIELDS)
        return false;
    const std::uint64_t rows = std::uint64_t(std::abs(std::int64_t(height)));
    // The pixel count is computed in 64 bits, so width * rows cannot wrap.
    if (std::uint64_t(width) * rows > kMaxImagePixels)
        return false;
    // Rows are padded to 4 bytes. For example, width 3 at 24 bits is 72 bits, rounded up to 96
    // bits, or 12 bytes per row.
    const std::uint64_t stride = ((std::uint64_t(width) * std::uint64_t(bitCount) + 31) / 32) * 4;
    if (stride * rows > bitsSize)
        return false;
    // The copy gives an aligned header, and padding it to sizeof(BITMAPINFO) means the drawing
    // layer never reads past the vector.
    dib.InfoCopy.assign(info, info + infoSize);
    // The drawing layer reads the header as its own structure.
    dib.InfoCopy.resize(std::max<std::size_t>(infoSize, sizeof(BITMAPINFO)));
    dib.Info = reinterpret_cast<const BITMAPINFO*>(dib.InfoCopy.data());
    dib.Bits = bits;
    return true;
}

// Plays the records of one metafile. The picture's own mapping (map mode,
// window, viewport, a scaling world transform) is kept here and combined
// with the placement in the destination into one mapping of the device
// context, so pens, fonts and clipping scale with the picture.
class TPlayer {
public:
    // Works out the scales and offsets that take the picture's coordinates onto device, the
    // destination rectangle in device pixels.
    TPlayer(HDC dc, const TLayout& layout, const TRect& device, TMetafilePlayback& playback)
        : FDC(dc), FLayout(layout), FPlayback(playback)
    {
        // A negative count gives an empty table, and Store deletes at once any object sent past
        // the table's end.
        FObjects.resize(std::size_t(std::max(layout.Objects, 0)));
        if (layout.Header.Enhanced) {
            // Records count in reference-device pixels; the frame places them.
            const double left = layout.FrameLeft / 100.0 * layout.DevicePerMMX;
            const double top = layout.FrameTop / 100.0 * layout.DevicePerMMY;
            const double width = layout.FrameWidth / 100.0 * layout.DevicePerMMX;
            const double height = layout.FrameHeight / 100.0 * layout.DevicePerMMY;
            FScaleX = (double(device.Right) - device.Left) / width;
            FScaleY = (double(device.Bottom) - device.Top) / height;
            // Chosen so that the frame's left edge lands on device.Left.
            FOffsetX = device.Left - left * FScaleX;
            FOffsetY = device.Top - top * FScaleY;
        } else {
            // The file's window is always shown on the bounding box.
            const TRect& box = layout.Box;
            // With window equal to viewport, the picture's own scale is 1 until a record sets its
            // window, and FScale alone maps the box onto the device rectangle.
            FMap.MapMode = MM_ANISOTROPIC;
            FMap.WindowOrgX = FMap.ViewportOrgX = box.Left;
            FMap.WindowOrgY = FMap.ViewportOrgY = box.Top;
            FMap.WindowExtX = FMap.ViewportExtX = box.Width();
            FMap.WindowExtY = FMap.ViewportExtY = box.Height();
            // For example, a box 1000 units wide drawn 250 pixels wide gives FScaleX 0.25 and
            // FOffsetX = device.Left - box.Left * 0.25.
            FScaleX = (double(device.Right) - device.Left) / box.Width();
            FScaleY = (double(device.Bottom) - device.Top) / box.Height();
            FOffsetX = device.Left - box.Left * FScaleX;
            FOffsetY = device.Top - box.Top * FScaleY;
        }
        // FApplied is what ApplyMapping falls back to if the first mapping proves not finite.
        FApplied = FMap;
    }
    // The table owns the objects it holds. PlayMetafile restores the context before this
    // destructor runs, so none of them is still selected.
    ~TPlayer()
    {
        for (const TSlot& slot : FObjects)
            if (slot.Object)
                DeleteObject(slot.Object);
    }
    TPlayer(const TPlayer&) = delete;
    TPlayer& operator=(const TPlayer&) = delete;

    // Replays the records in order until the work budget runs out. The context's state is left as
    // the picture set it, so the caller must save and restore it, as PlayMetafile does.
    void Play()
    {
        // Every playback starts from the drawing defaults.
        SelectObject(FDC, GetStockObject(BLACK_PEN));
        SelectObject(FDC, GetStockObject(WHITE_BRUSH));
        SelectObject(FDC, GetStockObject(SYSTEM_FONT));
        SetTextColor(FDC, 0);
        SetBkColor(FDC, 0xFFFFFF);
        SetBkMode(FDC, OPAQUE);
        SetTextAlign(FDC, TA_LEFT | TA_TOP);
        SetPolyFillMode(FDC, ALTERNATE);
        SetROP2(FDC, R2_COPYPEN);
        // Puts the combined mapping on the context before any coordinate is drawn; MoveToEx then
        // sets the current position to the picture's origin.
        ApplyMapping();
        MoveToEx(FDC, 0, 0, nullptr);
        // Each record is charged the clip's rectangle count, because it is drawn through every
        // rectangle.
        FClipRects = ClipRects();
        for (const TRecord& r : FLayout.Records) {
            // Work is checked before it is charged, so a record over the limit is neither counted
            // nor played. For example, with a clip of 3 rectangles each record adds 3.
            const std::uint64_t work = FPlayback.Work + std::max<std::size_t>(FClipRects, 1);
            if (work > kMaxMetafileWork) {
                // Cut tells the caller the picture was not drawn in full.
                FPlayback.Cut = true;
                return;
            }
            FPlayback.Work = work;
            ++FPlayback.Records;
            if (FLayout.Header.Enhanced)
                PlayEmf(r);
            else
                PlayWmf(r);
        }
    }

private:
    // The picture's mapping as the records set it, in the picture's own terms; only ApplyMapping
    // turns it into settings of the context.
    struct TMapping {
        int MapMode { MM_TEXT };
        double WindowOrgX { 0 }, WindowOrgY { 0 }, WindowExtX { 1 }, WindowExtY { 1 };
        double ViewportOrgX { 0 }, ViewportOrgY { 0 }, ViewportExtX { 1 }, ViewportExtY { 1 };
        // The world transform, as far as it scales and moves.
        double M11 { 1 }, M22 { 1 }, Dx { 0 }, Dy { 0 };
    };

    // Reference-device pixels per logical unit of the fixed map modes (y
    // grows upwards in them); 1 for any other.
    void MetricScale(int mode, double& sx, double& sy) const
    {
        double mmPerUnit = 0;
        switch (mode) {
        case MM_LOMETRIC: mmPerUnit = 0.1; break;
        case MM_HIMETRIC: mmPerUnit = 0.01; break;
        case MM_LOENGLISH: mmPerUnit = 0.254; break;
        case MM_HIENGLISH: mmPerUnit = 0.0254; break;
        case MM_TWIPS: mmPerUnit = 25.4 / 1440; break;
        default: sx = sy = 1; return;
        }
        sx = mmPerUnit * FLayout.DevicePerMMX;
        // The y scale is negative because these modes count y upwards while the device counts it
        // downwards. For example, MM_LOMETRIC at 3.78 pixels per millimetre gives sx 0.378 and sy
        // -0.378.
        sy = -mmPerUnit * FLayout.DevicePerMMY;
    }

    // Folds window, viewport, world transform and placement into one scale and offset per axis. A
    // device x is FScaleX * (sx * (M11 * x + Dx - WindowOrgX) + ViewportOrgX) + FOffsetX, written
    // to the context as an MM_ANISOTROPIC window and viewport with the window origin at 0.
    void ApplyMapping()
    {
        const TMapping& m = FMap;
        double sx = 1, sy = 1;
        if (m.MapMode == MM_ISOTROPIC || m.MapMode == MM_ANISOTROPIC) {
            // A zero window extent would divide by zero, so it counts as a scale of 1.
            sx = m.WindowExtX ? m.ViewportExtX / m.WindowExtX : 1;
            sy = m.WindowExtY ? m.ViewportExtY / m.WindowExtY : 1;
            if (m.MapMode == MM_ISOTROPIC) {
                // Isotropic mode keeps units square by taking the smaller magnitude on both axes,
                // while each axis keeps its own sign. For example, sx 2 and sy -0.5 become 0.5 and
                // -0.5.
                const double s = std::min(std::fabs(sx), std::fabs(sy));
                sx = std::copysign(s, sx);
                sy = std::copysign(s, sy);
            }
        } else {
            MetricScale(m.MapMode, sx, sy);
        }
        const double rawX = FScaleX * sx * m.M11, rawY = FScaleY * sy * m.M22;
        const double offsetX = FScaleX * (sx * (m.Dx - m.WindowOrgX) + m.ViewportOrgX) + FOffsetX;
        const double offsetY = FScaleY * (sy * (m.Dy - m.WindowOrgY) + m.ViewportOrgY) + FOffsetY;
        // Transforms multiplied past the range of numbers (or an infinite
        // scale times an extent of 0) map nowhere: the record that asked
        // for it is refused and the mapping stays as it was.
        if (!std::isfinite(rawX) || !std::isfinite(rawY) || !std::isfinite(offsetX) || !std::isfinite(offsetY)) {
            // Copying FApplied back also undoes every field the refused record set, so the next
            // record starts from the mapping that is on the context.
            FMap = FApplied;
            return;
        }
        FApplied = FMap;
        // A unit of more than kMaxUnitPixels is a damaged file's: it is held there.
        const auto held = [](double scale) {
            // Magnitudes are held between 1e-7 and kMaxUnitPixels with their sign kept, so a scale
            // never becomes 0 and Bounded never divides by 0.
            return std::copysign(std::clamp(std::fabs(scale), 1e-7, kMaxUnitPixels), scale);
        };
        const double scaleX = held(rawX), scaleY = held(rawY);
        // Pen widths and font heights are bounded with these values so they stay under
        // kMaxObjectPixels.
        FUnitX = std::fabs(scaleX);
        FUnitY = std::fabs(scaleY);
        // One window unit of K: the viewport extent K times the scale keeps
        // the scale's precision in whole numbers.
        const auto extent = [](double scale, int& window, int& viewport) {
            // k is the largest window extent, up to 2^30, for which scale * k stays within 2^30.
            // For example, scale 0.25 gives k = 2^30 and viewport 2^28, while scale 1000 gives k =
            // 1073741 and viewport 1073741000.
            const double k = std::clamp(std::floor(double(1 << 30) / std::max(std::fabs(scale), 1.0)), 1.0, double(1 << 30));
            window = int(k);
            const double v = std::clamp(std::nearbyint(scale * k), -double(1 << 30), double(1 << 30));
            // A viewport of 0 would collapse the axis, so a result that rounds to 0 becomes 1 or
            // -1 with the scale's sign.
            viewport = v == 0 ? (scale < 0 ? -1 : 1) : int(v);
        };
        int wx, vx, wy, vy;
        extent(scaleX, wx, vx);
        extent(scaleY, wy, vy);
        // Offsets are rounded to whole device pixels and held within 1e9 either way, so the
        // conversion to int stays in range.
        const auto whole = [](double v) { return int(std::clamp(std::nearbyint(v), -1e9, 1e9)); };
        // With the window origin at 0, the viewport origin carries the whole offset.
        SetMapMode(FDC, MM_ANISOTROPIC);
        SetWindowOrgEx(FDC, 0, 0, nullptr);
        SetWindowExtEx(FDC, wx, wy, nullptr);
        SetViewportExtEx(FDC, vx, vy, nullptr);
        SetViewportOrgEx(FDC, whole(offsetX), whole(offsetY), nullptr);
    }

    // ---- objects ----

    // A font or pen size in the picture's units, held to what can be drawn
    // (a damaged file may ask for sizes beyond any device).
    LONG Bounded(LONG size, double unit) const
    {
        // The limit is kMaxObjectPixels device pixels divided by the current unit. For example, at
        // 0.5 device pixels per unit a size may be at most 16384 units either way.
        const double limit = kMaxObjectPixels / std::max(unit, 1e-7);
        return LONG(std::clamp(double(size), -limit, limit));
    }

    // A slot of the object table. Windows metafiles put each new object in
    // the first free slot, so objects this player cannot make (palettes,
    // regions, pattern brushes) still take one, holding no object.
    struct TSlot {
        HGDIOBJ Object { nullptr };
        // Used marks a taken slot even when Object is null, so StoreInFreeSlot passes over it.
        bool Used { false };
    };

    // An index with the top bit set names a stock object by its low bits; any other index is a
    // table slot. An index out of range, an empty slot or a stock number above DC_PEN gives null.
    HGDIOBJ Object(std::uint32_t index) const
    {
        if (index & 0x80000000u) {
            const int stock = int(index & 0x7FFFFFFF);
            return stock <= DC_PEN ? GetStockObject(stock) : nullptr;
        }
        return index < FObjects.size() ? FObjects[index].Object : nullptr;
    }
    // Deletes whatever the slot held before replacing it. An object with no slot to go to is
    // deleted at once rather than kept.
    void Store(std::uint32_t index, HGDIOBJ object)
    {
        if (index < FObjects.size()) {
            Delete(index);
            FObjects[index] = TSlot { object, true };
        } else if (object) {
            DeleteObject(object);
        }
    }
    // With no free slot, find_if returns end, whose index equals the table size, so Store deletes
    // the object. For example, a table of 2 full slots gives index 2.
    void StoreInFreeSlot(HGDIOBJ object)
    {
        const auto free = std::find_if(FObjects.begin(), FObjects.end(), [](const TSlot& slot) { return !slot.Used; });
        Store(std::uint32_t(free - FObjects.begin()), object);
    }
    // A null object, from an empty slot or an unknown index, is not selected, so the current one
    // stays.
    void Select(std::uint32_t index)
    {
        if (HGDIOBJ o = Object(index))
            SelectObject(FDC, o);
    }
    // Leaves the slot free for the next StoreInFreeSlot.
    void Delete(std::uint32_t index)
    {
        if (index >= FObjects.size())
            return;
        if (FObjects[index].Object)
            DeleteObject(FObjects[index].Object);
        FObjects[index] = TSlot {};
    }

    // ---- state shared by both formats ----

    void SaveState()
    {
        // Past kMaxSavedStates, or when the context refuses, the save is dropped, which keeps
        // FSaved in step with the context's own saved levels.
        if (FSaved.size() >= kMaxSavedStates || !SaveDC(FDC))
            return;
        // Each level keeps the picture's mapping, which the context's own save does not hold.
        FSaved.push_back(FMap);
    }
    // A negative which goes back that many levels, and a positive one names a saved level counted
    // from 1 at the bottom. For example, with 3 saves, which 2 gives levels 2 and leaves 1 saved.
    // A value of 0, or one beyond the saved depth, is ignored.
    void RestoreState(std::int32_t which)
    {
        const std::int64_t depth = std::int64_t(FSaved.size());
        const std::int64_t levels = which < 0 ? -std::int64_t(which) : depth - which + 1;
        if (levels < 1 || levels > depth)
            return;
        RestoreDC(FDC, -int(levels));
        // FApplied is set too, because RestoreDC has already put this mapping back on the context.
        FMap = FApplied = FSaved[std::size_t(depth - levels)];
        FSaved.resize(std::size_t(depth - levels));
        // The restored clip may have a different rectangle count, and that count sets each
        // record's cost.
        FClipRects = ClipRects();
    }

    // The rectangles of the clip drawing goes through (the whole device when none is set).
    std::size_t ClipRects() const
    {
        // GetClipRgn returns 1 only when a clip region is set, copying it into rgn; with no clip
        // the whole device counts as one rectangle.
        HRGN rgn = CreateRectRgn(0, 0, 0, 0);
        const std::size_t rects = GetClipRgn(FDC, rgn) == 1 ? GetRegionData(rgn).Rects().size() : 1;
        DeleteObject(rgn);
        return rects;
    }
    // Changes the clip, unless the change would take it past kMaxClipRects.
    template <class Change> void Clip(Change change)
    {
        HRGN before = CreateRectRgn(0, 0, 0, 0);
        const bool had = GetClipRgn(FDC, before) == 1;
        change();
        const std::size_t rects = ClipRects();
        if (rects > kMaxClipRects)
            SelectClipRgn(FDC, had ? before : nullptr);
        else
            FClipRects = rects;
        DeleteObject(before);
    }
    void ExcludeClip(int left, int top, int right, int bottom)
    {
        Clip([&] { ExcludeClipRect(FDC, left, top, right, bottom); });
    }
    void IntersectClip(int left, int top, int right, int bottom)
    {
        Clip([&] { IntersectClipRect(FDC, left, top, right, bottom); });
    }
    // Only the opaque and clipped options are passed on. The spacing is used only when it has one
    // value per character; otherwise the font's own spacing applies.
    void DrawText(int x, int y, UINT options, const RECT* rect, const String& text, const std::vector<int>& dx)
    {
        if (text.empty())
            return;
        ExtTextOutW(FDC, x, y, options & (ETO_OPAQUE | ETO_CLIPPED), rect, text.c_str(), UINT(text.size()),
            dx.size() == text.size() ? dx.data() : nullptr);
    }
    void DrawDib(int x, int y, int w, int h, int xs, int ys, int ws, int hs, const TDib& dib, DWORD rop)
    {
        // Maps the bitmap's source rectangle xs, ys, ws, hs onto the destination x, y, w, h,
        // stretching as needed.
        StretchDIBits(FDC, x, y, w, h, xs, ys, ws, hs, dib.Bits, dib.Info, DIB_RGB_COLORS, rop);
    }

    // ---- enhanced metafiles ----

    std::vector<POINT> EmfPoints(const TRecord& r, std::size_t at, std::uint32_t count, bool small) const
    {
        std::vector<POINT> points;
        const std::size_t each = small ? 4 : 8;
        if (!r.Has(at, std::size_t(count) * each))
            return points;
        points.resize(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t p = at + i * each;
            points[i] = small ? POINT { r.S16(p), r.S16(p + 2) } : POINT { r.S32(p), r.S32(p + 4) };
        }
        return points;
    }

    // The records of one list of points (bounds, count, points).
    template <class Count> void EmfPoly(const TRecord& r, bool small, BOOL (*draw)(HDC, const POINT*, Count))
    {
        const auto points = EmfPoints(r, 28, r.U32(24), small);
        if (!points.empty())
            draw(FDC, points.data(), Count(points.size()));
    }
    // The polygon count is at 24 and the total point count at 28, followed by one count per
    // polygon and then all the points. Each count is capped at total and the counts must add up to
    // total, so the draw calls stay within the points read; for example, counts 3 and 4 need a
    // total of 7.
    void EmfPolyPoly(const TRecord& r, bool small, bool filled)
    {
        const std::uint32_t polys = r.U32(24), total = r.U32(28);
        if (!r.Has(32, std::size_t(polys) * 4))
            return;
        std::vector<int> counts(polys);
        std::uint64_t sum = 0;
        for (std::uint32_t i = 0; i < polys; ++i) {
            counts[i] = int(std::min<std::uint32_t>(r.U32(32 + i * 4), total));
            sum += std::uint32_t(counts[i]);
        }
        if (sum != total)
            return;
        const auto points = EmfPoints(r, 32 + std::size_t(polys) * 4, total, small);
        if (points.empty())
            return;
        if (filled) {
            PolyPolygon(FDC, points.data(), counts.data(), int(polys));
            return;
        }
        // Without filling, each list is drawn as its own polyline, starting where the previous
        // list ended in points.
        std::size_t at = 0;
        for (int n : counts) {
            Polyline(FDC, points.data() + at, n);
            at += std::size_t(n);
        }
    }
    // Reads the reference point, character count, string offset, options, rectangle and spacing
    // offset, then draws through DrawText. Wide text is taken as UTF-16 units; 8-bit text goes
    // through DecodeAnsi.
    void EmfText(const TRecord& r, bool wide)
    {
        const int x = r.S32(36), y = r.S32(40);
        const std::uint32_t count = r.U32(44), offString = r.U32(48), options = r.U32(52);
        const RECT rect { r.S32(56), r.S32(60), r.S32(64), r.S32(68) };
        const std::uint32_t offDx = r.U32(72);
        // The text must lie within the record, and Short() also catches any fixed field above that
        // was cut off.
        const std::uint8_t* text = r.At(offString, std::size_t(count) * (wide ? 2 : 1));
        if (!text || r.Short())
            return;
        String s;
        if (wide) {
            s.resize(count);
            for (std::uint32_t i = 0; i < count; ++i)
                s[i] = char16_t(::U16(text + i * 2));
        } else {
            s = DecodeAnsi(text, count);
        }
        std::vector<int> dx;
        // The spacing is kept only when all count values fit; an offset of 0 means there is none.
        if (offDx && r.Has(offDx, std::size_t(count) * 4))
            for (std::uint32_t i = 0; i < count; ++i)
                dx.push_back(r.S32(offDx + i * 4));
        DrawText(x, y, options, (options & (ETO_OPAQUE | ETO_CLIPPED)) ? &rect : nullptr, s, dx);
    }
    void EmfFont(const TRecord& r)
    {
        // The font needs 92 bytes from offset 12: five 32-bit sizes and angles, eight flag bytes,
        // and 32 UTF-16 face characters.
        if (!r.Has(12, 92))
            return;
        // The height is bounded by the vertical unit and the width by the horizontal one.
        LOGFONTW lf = FontOf(Bounded(r.S32(12), FUnitY), Bounded(r.S32(16), FUnitX), r.S32(20), r.S32(24), r.S32(28), r.At(32, 8));
        for (int i = 0; i < LF_FACESIZE - 1; ++i)
            lf.lfFaceName[i] = char16_t(r.U16(40 + std::size_t(i) * 2));
        // Store puts the font in the slot the record names, deleting any object already there.
        Store(r.U32(8), CreateFontIndirectW(&lf));
    }
    // BITBLT, STRETCHBLT and STRETCHDIBITS: the source bitmap (if any) follows the fixed part.
    void EmfBlit(const TRecord& r, std::uint32_t type)
    {
        const int x = r.S32(24), y = r.S32(28);
        // This type gives the bitmap's header offset and size and its pixel offset and size at 48
        // to 60, the raster operation at 68, the destination size at 72 and 76, and the source
        // rectangle at 32 to 44.
        if (type == 81) { // STRETCHDIBITS
            TDib dib;
            if (ReadDib(r, r.U32(48), r.U32(52), r.U32(56), r.U32(60), dib))
                DrawDib(x, y, r.S32(72), r.S32(76), r.S32(32), r.S32(36), r.S32(40), r.S32(44), dib, r.U32(68));
            return;
        }
        const int w = r.S32(32), h = r.S32(36);
        const DWORD rop = r.U32(40);
        const int xs = r.S32(44), ys = r.S32(48);
        const std::uint32_t offBmi = r.U32(84), cbBmi = r.U32(88), offBits = r.U32(92), cbBits = r.U32(96);
        // Checked before anything is drawn, because every fixed field read above must lie within
        // the record.
        if (r.Short())
            return;
        // With no source bitmap, the destination is filled with the current brush through the
        // raster operation.
        if (cbBmi == 0) {
            PatBlt(FDC, x, y, w, h, rop);
            return;
        }
        // Only type 77 gives a source size of its own; for type 76 the source size is the
        // destination's.
        const int ws = type == 77 ? r.S32(100) : w, hs = type == 77 ? r.S32(104) : h;
        TDib dib;
        if (ReadDib(r, offBmi, cbBmi, offBits, cbBits, dib))
            DrawDib(x, y, w, h, xs, ys, ws, hs, dib, rop);
    }

    // Dispatches on the record type, and unknown types draw nothing. Coordinates go to GDI in the
    // picture's logical units, because ApplyMapping maps them, and fields past a short record's
    // end read as 0.
    void PlayEmf(const TRecord& r)
    {
        const std::uint32_t type = r.U32(0);
        const auto rect = [&](std::size_t at) { return RECT { r.S32(at), r.S32(at + 4), r.S32(at + 8), r.S32(at + 12) }; };
        switch (type) {
        case 2: EmfPoly(r, false, &PolyBezier); break;
        case 3: EmfPoly(r, false, &Polygon); break;
        case 4: EmfPoly(r, false, &Polyline); break;
        case 5: EmfPoly(r, false, &PolyBezierTo); break;
        case 6: EmfPoly(r, false, &PolylineTo); break;
        case 7: EmfPolyPoly(r, false, false); break;
        case 8: EmfPolyPoly(r, false, true); break;
        // Types 9 to 12 set the window extent, window origin, viewport extent and viewport origin;
        // each one is remapped at once.
        case 9: FMap.WindowExtX = r.S32(8); FMap.WindowExtY = r.S32(12); ApplyMapping(); break;
        case 10: FMap.WindowOrgX = r.S32(8); FMap.WindowOrgY = r.S32(12); ApplyMapping(); break;
        case 11: FMap.ViewportExtX = r.S32(8); FMap.ViewportExtY = r.S32(12); ApplyMapping(); break;
        case 12: FMap.ViewportOrgX = r.S32(8); FMap.ViewportOrgY = r.S32(12); ApplyMapping(); break;
        case 15: SetPixel(FDC, r.S32(8), r.S32(12), Colour(r.U32(16))); break;
        case 17:
            // Only map modes from MM_TEXT to MM_ANISOTROPIC are taken; any other value leaves the
            // mode as it was.
            if (const int mode = r.S32(8); mode >= MM_TEXT && mode <= MM_ANISOTROPIC) {
                FMap.MapMode = mode;
                ApplyMapping();
            }
            break;
        case 18: SetBkMode(FDC, r.S32(8)); break;
        case 19: SetPolyFillMode(FDC, r.S32(8)); break;
        case 20: SetROP2(FDC, r.S32(8)); break;
        case 21: SetStretchBltMode(FDC, r.S32(8)); break;
        case 22: SetTextAlign(FDC, r.U32(8)); break;
        case 24: SetTextColor(FDC, Colour(r.U32(8))); break;
        case 25: SetBkColor(FDC, Colour(r.U32(8))); break;
        case 27: MoveToEx(FDC, r.S32(8), r.S32(12), nullptr); break;
        // Clip changes go through Clip so they cannot take the clip past kMaxClipRects.
        case 29: { const RECT c = rect(8); ExcludeClip(c.Left, c.Top, c.Right, c.Bottom); break; }
        case 30: { const RECT c = rect(8); IntersectClip(c.Left, c.Top, c.Right, c.Bottom); break; }
        case 33: SaveState(); break;
        case 34: RestoreState(r.S32(8)); break;
        // Of the matrix at 8, only the scales at 8 and 20 and the moves at 24 and 28 are kept; the
        // terms at 12 and 16 are not read.
        case 35: SetWorld(r.F32(8), r.F32(20), r.F32(24), r.F32(28)); break;
        case 36: ModifyWorld(r); break;
        case 37: Select(r.U32(8)); break;
        case 38: {
            LOGPEN lp;
            lp.lopnStyle = r.U32(12);
            // The pen width is in logical units and bounded by the horizontal unit.
            lp.lopnWidth = POINT { Bounded(r.S32(16), FUnitX), 0 };
            lp.lopnColor = Colour(r.U32(24));
            Store(r.U32(8), CreatePenIndirect(&lp));
            break;
        }
        case 39: {
            LOGBRUSH lb;
            lb.lbStyle = r.U32(12);
            lb.lbColor = Colour(r.U32(16));
            lb.lbHatch = r.U32(20);
            // Pattern brushes come in records of their own.
            if (lb.lbStyle == BS_SOLID || lb.lbStyle == BS_NULL || lb.lbStyle == BS_HATCHED)
                Store(r.U32(8), CreateBrushIndirect(&lb));
            break;
        }
        case 40: Delete(r.U32(8)); break;
        case 42: { const RECT c = rect(8); Ellipse(FDC, c.Left, c.Top, c.Right, c.Bottom); break; }
        case 43: { const RECT c = rect(8); Rectangle(FDC, c.Left, c.Top, c.Right, c.Bottom); break; }
        case 44: { const RECT c = rect(8); RoundRect(FDC, c.Left, c.Top, c.Right, c.Bottom, r.S32(24), r.S32(28)); break; }
        case 45:
        case 46:
        case 47:
        case 55: {
            const RECT c = rect(8);
            // These four types share a bounding rectangle and two end points. ArcTo also moves the
            // current position.
            auto* draw = type == 45 ? &Arc : type == 46 ? &Chord : type == 47 ? &Pie : &ArcTo;
            draw(FDC, c.Left, c.Top, c.Right, c.Bottom, r.S32(24), r.S32(28), r.S32(32), r.S32(36));
            break;
        }
        case 54: LineTo(FDC, r.S32(8), r.S32(12)); break;
        case 59: BeginPath(FDC); break;
        case 60: EndPath(FDC); break;
        case 61: CloseFigure(FDC); break;
        case 62: FillPath(FDC); break;
        case 63: StrokeAndFillPath(FDC); break;
        case 64: StrokePath(FDC); break;
        // The current path becomes part of the clip, in the mode given at 8, subject to Clip's
        // rectangle limit.
        case 67: Clip([&] { SelectClipPath(FDC, r.S32(8)); }); break;
        case 68: AbortPath(FDC); break;
        case 76:
        case 77:
        case 81: EmfBlit(r, type); break;
        case 82: EmfFont(r); break;
        case 83: EmfText(r, false); break;
        case 84: EmfText(r, true); break;
        case 85: EmfPoly(r, true, &PolyBezier); break;
        case 86: EmfPoly(r, true, &Polygon); break;
        case 87: EmfPoly(r, true, &Polyline); break;
        case 88: EmfPoly(r, true, &PolyBezierTo); break;
        case 89: EmfPoly(r, true, &PolylineTo); break;
        case 90: EmfPolyPoly(r, true, false); break;
        case 91: EmfPolyPoly(r, true, true); break;
        case 95: {
            // An extended pen; its width counts in logical units when geometric.
            LOGBRUSH lb;
            lb.lbStyle = r.U32(36);
            lb.lbColor = Colour(r.U32(40));
            DWORD style = r.U32(28);
            // The dash lengths of a user style are not kept: a solid line stands for it.
            if ((style & PS_STYLE_MASK) == PS_USERSTYLE)
                style &= ~DWORD(PS_STYLE_MASK);
            // The width is read unsigned and held to the largest LONG before bounding, so a value
            // with the top bit set is not taken as negative.
            const LONG width = Bounded(LONG(std::min<std::uint32_t>(r.U32(32), 0x7FFFFFFF)), FUnitX);
            // Pattern styles would need a bitmap this record is not read for, so they make no pen
            // and the slot keeps what it held.
            if (!r.Short() && lb.lbStyle != BS_PATTERN && lb.lbStyle != BS_DIBPATTERN)
                Store(r.U32(8), ExtCreatePen(style, DWORD(width), &lb, 0, nullptr));
            break;
        }
        default: break;
        }
    }

    // A zero scale counts as 1, so the world transform cannot collapse the picture.
    void SetWorld(double m11, double m22, double dx, double dy)
    {
        FMap.M11 = m11 ? m11 : 1;
        FMap.M22 = m22 ? m22 : 1;
        FMap.Dx = dx;
        FMap.Dy = dy;
        ApplyMapping();
    }
    // Only the scaling and moving parts of a world transform are drawn;
    // rotation and shear have no mapping in the drawing layer.
    void ModifyWorld(const TRecord& r)
    {
        // The matrix is at 8 to 28 and the mode at 32.
        const double m11 = r.F32(8), m22 = r.F32(20), dx = r.F32(24), dy = r.F32(28);
        switch (r.U32(32)) {
        case 1: FMap.M11 = 1; FMap.M22 = 1; FMap.Dx = 0; FMap.Dy = 0; break; // identity
        case 2: // left-multiply: the new transform applies first
            // Applying the new transform first gives x' = M11 * (m11 * x + dx) + Dx. For example,
            // an old M11 2 and Dx 10 with a new m11 3 and dx 5 give M11 6 and Dx 20.
            FMap.Dx += dx * FMap.M11;
            FMap.Dy += dy * FMap.M22;
            FMap.M11 *= m11 ? m11 : 1;
            FMap.M22 *= m22 ? m22 : 1;
            break;
        case 3: // right-multiply: the new transform applies last
            // Applying it last scales the old offset too: x' = m11 * (M11 * x + Dx) + dx. For
            // example, an old M11 2 and Dx 10 with m11 3 and dx 5 give M11 6 and Dx 35.
            FMap.Dx = FMap.Dx * m11 + dx;
            FMap.Dy = FMap.Dy * m22 + dy;
            FMap.M11 *= m11 ? m11 : 1;
            FMap.M22 *= m22 ? m22 : 1;
            break;
        // Returns directly, because SetWorld applies the mapping itself.
        case 4: SetWorld(m11, m22, dx, dy); return;
        default: return;
        }
        ApplyMapping();
    }

    // ---- Windows metafiles ----

    POINT WmfPoint(const TRecord& r, std::size_t at) const { return POINT { r.S16(at), r.S16(at + 2) }; }

    // Reads count pairs of 16-bit x and y. The result is empty when count is not positive or the
    // list does not fit in the record.
    std::vector<POINT> WmfPoints(const TRecord& r, std::size_t at, int count) const
    {
        std::vector<POINT> points;
        if (count <= 0 || !r.Has(at, std::size_t(count) * 4))
            return points;
        for (int i = 0; i < count; ++i)
            points.push_back(WmfPoint(r, at + std::size_t(i) * 4));
        return points;
    }

    // Windows font records take the first free slot. A record too short for its flags also takes
    // one, with no font, so later objects land in the slots the file expects.
    void WmfFont(const TRecord& r)
    {
        const std::uint8_t* flags = r.At(16, 8);
        if (!flags) {
            StoreInFreeSlot(nullptr);
            return;
        }
        // Height, width, escapement, orientation and weight are signed 16-bit values at 6 to 14.
        LOGFONTW lf = FontOf(Bounded(r.S16(6), FUnitY), Bounded(r.S16(8), FUnitX), r.S16(10), r.S16(12), r.S16(14), flags);
        // Face name bytes are read one at a time until a 0 byte, the end of the record, or 31
        // characters, each decoded through the same code page as the text records.
        for (std::size_t i = 0; i + 1 < std::size_t(LF_FACESIZE) && r.Has(24 + i, 1); ++i) {
            const std::uint8_t c = *r.At(24 + i, 1);
            if (c == 0)
                break;
            lf.lfFaceName[i] = DecodeAnsi(&c, 1)[0];
        }
        StoreInFreeSlot(CreateFontIndirectW(&lf));
    }

    // The plain record holds a count, the text padded to an even length, then y and x. The
    // extended record holds y, x, count, options, an optional rectangle, the padded text, and
    // optional spacing.
    void WmfText(const TRecord& r, bool extended)
    {
        if (!extended) {
            const std::size_t count = r.U16(6);
            // For example, 5 characters take 6 bytes, so y is read at 14 and x at 16.
            const std::size_t padded = (count + 1) & ~std::size_t(1);
            const std::uint8_t* text = r.At(8, count);
            const int y = r.S16(8 + padded), x = r.S16(10 + padded);
            if (text && !r.Short())
                DrawText(x, y, 0, nullptr, DecodeAnsi(text, count), {});
            return;
        }
        const int y = r.S16(6), x = r.S16(8), count = r.U16(10);
        const UINT options = r.U16(12);
        std::size_t at = 14;
        RECT rect {};
        // The rectangle is present only when one of these options is set, which moves the text
        // from offset 14 to 22.
        const bool hasRect = options & (ETO_OPAQUE | ETO_CLIPPED);
        if (hasRect) {
            rect = RECT { r.S16(14), r.S16(16), r.S16(18), r.S16(20) };
            at += 8;
        }
        const std::uint8_t* text = r.At(at, std::size_t(count));
        if (!text || r.Short() || count == 0)
            return;
        std::vector<int> dx;
        const std::size_t dxAt = at + ((std::size_t(count) + 1) & ~std::size_t(1));
        // Spacing values are 16-bit, one per character, and are kept only when all of them fit.
        if (r.Has(dxAt, std::size_t(count) * 2))
            for (int i = 0; i < count; ++i)
                dx.push_back(r.S16(dxAt + std::size_t(i) * 2));
        DrawText(x, y, options, hasRect ? &rect : nullptr, DecodeAnsi(text, std::size_t(count)), dx);
    }

    // The bitmap records; one without a bitmap fills with the brush.
    void WmfBlit(const TRecord& r, std::uint16_t function)
    {
        const DWORD rop = r.U32(6);
        // 0x0940 is the only one of these three that does not stretch; the others give a source
        // size of their own.
        const bool stretchDib = function == 0x0F43, stretch = function != 0x0940;
        // The size of a record without a bitmap is given by its function.
        const bool hasBitmap = stretchDib || r.Size() != (std::size_t(function >> 8) + 3) * 2;
        std::size_t at = stretchDib ? 12 : 10; // after the raster operation (and colour use)
        int xs = 0, ys = 0, ws = 0, hs = 0;
        if (stretch) {
            hs = r.S16(at);
            ws = r.S16(at + 2);
            at += 4;
        }
        ys = r.S16(at);
        xs = r.S16(at + 2);
        // Without a bitmap, the destination fields start one word further on.
        at += hasBitmap ? 4 : 6;
        const int h = r.S16(at), w = r.S16(at + 2), y = r.S16(at + 4), x = r.S16(at + 6);
        // A copy that does not stretch takes its source size from the destination.
        if (!stretch) {
            hs = h;
            ws = w;
        }
        // Covers every field read above, so nothing is drawn from a cut-off record.
        if (r.Short())
            return;
        if (!hasBitmap) {
            PatBlt(FDC, x, y, w, h, rop);
            return;
        }
        // The bitmap header follows the four destination words.
        const std::size_t dibAt = at + 8;
        if (!r.Has(dibAt, 40))
            return;
        // DibInfoSize needs 40 bytes, checked just above, and the header with its colour table
        // must fit in what remains of the record.
        const std::uint64_t infoSize = DibInfoSize(r.At(dibAt, 40));
        if (infoSize > r.Size() - dibAt)
            return;
        TDib dib;
        const std::size_t bitsAt = dibAt + std::size_t(infoSize);
        // The pixels take the rest of the record after the header.
        if (ReadDib(r, dibAt, std::size_t(infoSize), bitsAt, r.Size() - bitsAt, dib))
            DrawDib(x, y, w, h, xs, ys, ws, hs, dib, rop);
    }

    // Dispatches on the 16-bit function at offset 4. Coordinates are taken from the highest
    // parameter index down; for example, a rectangle uses p(3), p(2), p(1), p(0) as left, top,
    // right and bottom.
    void PlayWmf(const TRecord& r)
    {
        const std::uint16_t function = r.U16(4);
        // Parameters follow the six bytes of size and function.
        const auto p = [&](int i) { return int(r.S16(6 + std::size_t(i) * 2)); };
        switch (function) {
        case 0x001E: SaveState(); break;
        case 0x0102: SetBkMode(FDC, p(0)); break;
        case 0x0104: SetROP2(FDC, p(0)); break;
        case 0x0106: SetPolyFillMode(FDC, p(0)); break;
        case 0x0107: SetStretchBltMode(FDC, p(0)); break;
        // The level is signed, so a negative value counts back from the top as RestoreState
        // expects.
        case 0x0127: RestoreState(p(0)); break;
        // Cast to 16 bits, so a table index can never set the stock-object bit that Object tests.
        case 0x012D: Select(std::uint16_t(p(0))); break;
        case 0x012E: SetTextAlign(FDC, r.U16(6)); break;
        case 0x01F0: Delete(std::uint16_t(p(0))); break;
        case 0x0201: SetBkColor(FDC, Colour(r.U32(6))); break;
        case 0x0209: SetTextColor(FDC, Colour(r.U32(6))); break;
        // Windows records give y before x.
        case 0x020B: FMap.WindowOrgY = p(0); FMap.WindowOrgX = p(1); ApplyMapping(); break;
        case 0x020C:
            // A zero extent is ignored rather than set.
            if (p(0) && p(1)) {
                FMap.WindowExtY = p(0);
                FMap.WindowExtX = p(1);
                ApplyMapping();
            }
            break;
        // Moves the window origin by the given amounts.
        case 0x020F: FMap.WindowOrgY += p(0); FMap.WindowOrgX += p(1); ApplyMapping(); break;
        case 0x0213: LineTo(FDC, p(1), p(0)); break;
        case 0x0214: MoveToEx(FDC, p(1), p(0), nullptr); break;
        case 0x0324:
        case 0x0325: {
            // The point count is at 6 and the points start at 8.
            const auto points = WmfPoints(r, 8, p(0));
            if (!points.empty())
                (function == 0x0324 ? Polygon : Polyline)(FDC, points.data(), int(points.size()));
            break;
        }
        // The polygon count is at 6, followed by one count per polygon from 8 and then all the
        // points. Negative counts become 0, and all the points must fit or nothing is drawn.
        case 0x0538: {
            const int polys = p(0);
            if (polys <= 0 || !r.Has(8, std::size_t(polys) * 2))
                break;
            std::vector<int> counts;
            int total = 0;
            for (int i = 0; i < polys; ++i) {
                counts.push_back(std::max(0, p(1 + i)));
                total += counts.back();
            }
            const auto points = WmfPoints(r, 8 + std::size_t(polys) * 2, total);
            if (!points.empty())
                PolyPolygon(FDC, points.data(), counts.data(), polys);
            break;
        }
        case 0x041B: Rectangle(FDC, p(3), p(2), p(1), p(0)); break;
        case 0x0418: Ellipse(FDC, p(3), p(2), p(1), p(0)); break;
        case 0x061C: RoundRect(FDC, p(5), p(4), p(3), p(2), p(1), p(0)); break;
        case 0x0817:
        case 0x081A:
        case 0x0830: {
            // These share a bounding rectangle and two end points, read from the highest parameter
            // down.
            auto* draw = function == 0x0817 ? &Arc : function == 0x081A ? &Pie : &Chord;
            draw(FDC, p(7), p(6), p(5), p(4), p(3), p(2), p(1), p(0));
            break;
        }
        case 0x0415: ExcludeClip(p(3), p(2), p(1), p(0)); break;
        case 0x0416: IntersectClip(p(3), p(2), p(1), p(0)); break;
        // The colour's 32 bits come first at 6 and 8, then y and x as p(2) and p(3).
        case 0x041F: SetPixel(FDC, p(3), p(2), Colour(r.U32(6))); break;
        case 0x0521: WmfText(r, false); break;
        case 0x0A32: WmfText(r, true); break;
        // The 32-bit raster operation comes first, then the rectangle from the highest parameter
        // down.
        case 0x061D: PatBlt(FDC, p(5), p(4), p(3), p(2), r.U32(6)); break;
        case 0x0940:
        case 0x0B41:
        case 0x0F43: WmfBlit(r, function); break;
        case 0x02FA: {
            LOGPEN lp;
            // The style is at 6, the width at 8 as p(1), and the colour at 12.
            lp.lopnStyle = r.U16(6);
            lp.lopnWidth = POINT { Bounded(p(1), FUnitX), 0 };
            lp.lopnColor = Colour(r.U32(12));
            // A short record still takes a slot, empty, so later objects keep their indexes.
            StoreInFreeSlot(r.Short() ? nullptr : CreatePenIndirect(&lp));
            break;
        }
        case 0x02FC: {
            LOGBRUSH lb;
            lb.lbStyle = r.U16(6);
            lb.lbColor = Colour(r.U32(8));
            lb.lbHatch = r.U16(12);
            const bool plain = lb.lbStyle == BS_SOLID || lb.lbStyle == BS_NULL || lb.lbStyle == BS_HATCHED;
            StoreInFreeSlot(plain && !r.Short() ? CreateBrushIndirect(&lb) : nullptr);
            break;
        }
        case 0x02FB: WmfFont(r); break;
        // Each of these takes the next free slot with no object, so the indexes of later objects
        // line up.
        case 0x00F7: // palette
        case 0x01F9: // pattern brush
        case 0x0142: // bitmap pattern brush
        case 0x06FF: // region
            StoreInFreeSlot(nullptr);
            break;
        default: break;
        }
    }

    HDC FDC;
    const TLayout& FLayout;
    TMetafilePlayback& FPlayback;
    std::vector<TSlot> FObjects;
    // One mapping per saved level that SaveDC actually made, kept in step by SaveState and
    // RestoreState.
    std::vector<TMapping> FSaved;
    // The mapping as the records set it; ApplyMapping puts it on the context, or rolls it back to
    // FApplied.
    TMapping FMap;
    // The mapping last set on the context.
    TMapping FApplied;
    // The current clip's rectangle count, which is charged per record; it starts at 1, as for no
    // clip.
    std::size_t FClipRects { 1 };
    // From the picture's own device to the destination's.
    double FScaleX { 1 }, FScaleY { 1 }, FOffsetX { 0 }, FOffsetY { 0 };
    // Device pixels per unit of the picture, as last mapped.
    double FUnitX { 1 }, FUnitY { 1 };
};

} // namespace

// Recognises only the two layouts ReadLayout reads: the placeable key, or an enhanced header with
// type 1 and its signature at offset 40. It reads no more than the first 44 bytes.
bool IsMetafile(const std::uint8_t* data, std::size_t size)
{
    if (!data || size < 4)
        return false;
    if (U32(data) == PlaceableKey)
        return true;
    return size >= 44 && U32(data) == 1 && U32(data + 40) == EmfSignature;
}

// Throws EImageError on a malformed file, as ReadLayout does.
TMetafileHeader ReadMetafileHeader(const TBytes& bytes) { return ReadLayout(bytes).Header; }

// Draws into r, given in the context's logical units, and reports the work done. A malformed file
// or lack of memory while reading returns an empty report. The context is saved and restored
// around playback, with the clip narrowed to r, so the picture's mapping, objects and clip are
// undone afterwards.
TMetafilePlayback PlayMetafile(HDC dc, const TBytes& bytes, const TRect& r)
{
    TMetafilePlayback playback;
    if (r.IsEmpty())
        return playback;
    TLayout layout;
    try {
        layout = ReadLayout(bytes);
    } catch (const EImageError&) {
        return playback;
    } catch (const std::bad_alloc&) {
        return playback;
    }
    // The player works in device pixels, so r's corners are mapped through the context's current
    // mapping before the player replaces it.
    POINT corners[2] = { { r.Left, r.Top }, { r.Right, r.Bottom } };
    LPtoDP(dc, corners, 2);
    // Without a saved level nothing could be undone, so nothing is drawn.
    const int saved = SaveDC(dc);
    if (!saved)
        return playback;
    IntersectClipRect(dc, r.Left, r.Top, r.Right, r.Bottom);
    try {
        // Making the object table can throw bad_alloc, which the outer handler catches, restoring
        // the context.
        TPlayer player(dc, layout, TRect(corners[0].X, corners[0].Y, corners[1].X, corners[1].Y), playback);
        try {
            player.Play();
        } catch (const std::bad_alloc&) {
            playback.Cut = true;
        }
        // Before the player deletes the picture's objects, so that none is
        // still selected.
        RestoreDC(dc, saved);
    } catch (const std::bad_alloc&) {
        playback.Cut = true;
        RestoreDC(dc, saved);
    }
    return playback;
}

// Checks the file, plays it over a width by height 32-bit top-down DIB section, and returns the
// result as an image frame. Unlike PlayMetafile it throws: EImageError for a malformed file or a
// bitmap it cannot make, and EImageTooLarge for too many pixels or lack of memory.
TImageFrame RenderMetafile(const TBytes& bytes, int width, int height)
{
    // Called only so that a malformed file throws before any bitmap is made; PlayMetafile reads
    // the layout again.
    ReadLayout(bytes);
    if (width <= 0 || height <= 0)
        throw EImageError(u"Invalid metafile: the picture has no size");
    if (std::uint64_t(width) * std::uint64_t(height) > kMaxImagePixels)
        throw EImageTooLarge(u"The metafile is too large to draw");
    BITMAPINFO info {};
    info.bmiHeader.biWidth = width;
    // A negative height makes the bitmap top-down, so row 0 is the top of the picture.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = nullptr;
    try {
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (!bitmap)
            throw EImageError(u"Cannot make a picture for the metafile");
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, bitmap);
        // A cut playback still leaves what it drew in the bitmap.
        PlayMetafile(dc, bytes, TRect(0, 0, width, height));
        // The bitmap is deselected before the context is deleted and before the frame is read from
        // it.
        SelectObject(dc, old);
        DeleteDC(dc);
        TImageFrame frame = FrameFromBitmap(bitmap);
        DeleteObject(bitmap);
        return frame;
    } catch (const std::bad_alloc&) {
        if (bitmap)
            DeleteObject(bitmap);
        throw EImageTooLarge(u"The metafile is too large to draw");
    }
}

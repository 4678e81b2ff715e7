/*
 * Holds a picture either as SVG text, parsed into a document made by an installable factory, or as
 * raw image bytes that GDI+ decodes when needed, and paints, sizes, copies and streams it.
 * TGDIPSVGPicture keeps two stores, FStream for SVG source and FDatastream for image bytes, and
 * HasSVG decides which one every getter, writer and draw call uses. Loading fills one store and
 * clears the other, and the LoadFromFile and LoadFromStream overrides then refresh the sizes and
 * call Changed. TLumGDIPPicture can take file sizes from header parsers for JPEG, PNG, BMP, TIFF
 * and GIF instead of decoding. Streamed form data is either a length-prefixed SVG block or bare
 * image bytes.
 */
#include "richtext/GDIPPicture.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <mutex>
#include <optional>

#include "foundation/VuzErazs.h"
#include "platform/gdi/Codecs.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/PngImage.h"

using namespace LumGDIP;

// ---- SVG documents ----

namespace {

// Guards the factory slot against a concurrent SetLumSVGDocumentFactory while a picture is being
// constructed.
std::mutex g_factoryLock;
// A function-local static, so the slot exists before any picture asks for it.
TLumSVGDocumentFactory& Factory()
{
    static TLumSVGDocumentFactory factory;
    return factory;
}

// Returns null while no factory is installed; every SVG method then falls back on the raw bytes in
// FStream alone.
std::unique_ptr<ILumSVGDocument> NewSVGDocument()
{
    std::lock_guard lock(g_factoryLock);
    return Factory() ? Factory()() : nullptr;
}

// Every byte from the stream's position to its end.
TBytes RemainingBytes(TStream& stream)
{
    TBytes bytes;
    // Reads in 64 KiB chunks until Read reports nothing more, so the stream's size is never
    // consulted.
    std::uint8_t buffer[65536];
    for (Int64 n; (n = stream.Read(buffer, sizeof buffer)) > 0;)
        bytes.insert(bytes.end(), buffer, buffer + n);
    return bytes;
}

// Leaves the target rewound to 0 so that the next parse or decode starts at the first byte.
void ReplaceBytes(TMemoryStream& target, const TBytes& bytes)
{
    target.Clear();
    if (!bytes.empty())
        target.WriteBuffer(bytes.data(), Int64(bytes.size()));
    target.SetPosition(0);
}

// A stream with no memory block yields an empty vector instead of reading through a null pointer.
TBytes StreamBytes(TMemoryStream& stream)
{
    const auto* p = static_cast<const std::uint8_t*>(stream.GetMemory());
    return p ? TBytes(p, p + stream.GetSize()) : TBytes {};
}

} // namespace

// Replacing the factory affects only pictures constructed afterwards; existing documents are kept.
void SetLumSVGDocumentFactory(TLumSVGDocumentFactory factory)
{
    std::lock_guard lock(g_factoryLock);
    Factory() = std::move(factory);
}

QT_PUBLISHED(TGDIPSVGPicture)

TGDIPSVGPicture::TGDIPSVGPicture() : FSVG(NewSVGDocument()) { }
TGDIPSVGPicture::~TGDIPSVGPicture() = default;

// With a document, only parsed elements count, so unparsable text reports no SVG; without one, any
// stored bytes count.
bool TGDIPSVGPicture::HasSVG() const
{
    if (FSVG)
        return FSVG->HasElements();
    return const_cast<TMemoryStream&>(FStream).GetSize() > 0;
}

TBytes TGDIPSVGPicture::GetSVGSource() { return StreamBytes(FStream); }

// The document is cleared first so that a failed load leaves it empty rather than holding the
// previous drawing. When raise is false, a parse error is swallowed and the source bytes stay in
// FStream.
void TGDIPSVGPicture::Parse(bool raise)
{
    if (!FSVG)
        return;
    FSVG->Clear();
    FStream.SetPosition(0);
    try {
        FSVG->LoadFromStream(FStream);
    } catch (...) {
        if (raise)
            throw;
    }
    FStream.SetPosition(0);
}

// Parse errors propagate here, so Changed is reached only for text that loaded.
void TGDIPSVGPicture::SVGLoadFromBytes(const TBytes& bytes)
{
    ReplaceBytes(FStream, bytes);
    Parse(true);
    Changed();
}

void TGDIPSVGPicture::SVGLoadFromStream(TStream& stream)
{
    // Bad SVG text leaves the picture without a document; the change is reported anyway.
    try {
        FFileName.clear();
        ReplaceBytes(FStream, RemainingBytes(stream));
        Parse(false);
    } catch (const Exception&) {
    }
    Changed();
}

// Writes the bare SVG text with no length prefix, in contrast to SVGWriteData.
void TGDIPSVGPicture::SVGSaveToStream(TStream& stream)
{
    const TBytes bytes = StreamBytes(FStream);
    if (!bytes.empty())
        stream.WriteBuffer(bytes);
}

// Reads a 4-byte length followed by that many bytes of SVG text, the format SVGWriteData produces.
void TGDIPSVGPicture::SVGReadData(TStream& stream)
{
    std::int32_t length = 0;
    stream.ReadBuffer(&length, 4);
    // The length is checked against the bytes left before any buffer is sized, so a corrupt prefix
    // cannot request more than the stream holds.
    if (length < 0 || length > stream.GetSize() - stream.GetPosition())
        throw EReadError(u"Stream read error");
    TBytes bytes;
    stream.ReadBuffer(bytes, length);
    ReplaceBytes(FStream, bytes);
    Parse(true);
}

// The length is written in host byte order; IsSVGFormData reads it back as little-endian.
void TGDIPSVGPicture::SVGWriteData(TStream& stream)
{
    const TBytes bytes = StreamBytes(FStream);
    const std::int32_t length = std::int32_t(bytes.size());
    stream.WriteBuffer(&length, 4);
    if (!bytes.empty())
        stream.WriteBuffer(bytes);
}

// A null source or self-assignment returns without calling Changed.
void TGDIPSVGPicture::SVGAssign(TGDIPSVGPicture* source)
{
    if (!source || source == this)
        return;
    try {
        if (FSVG)
            FSVG->Clear();
        ReplaceBytes(FStream, StreamBytes(source->FStream));
        Parse(false);
    } catch (const Exception&) {
    }
    Changed();
}

// The integer rectangle becomes a float rectangle in the same coordinates; nothing is drawn
// without parsed elements.
void TGDIPSVGPicture::SVGDraw(TCanvas* canvas, const TRect& rect)
{
    if (FSVG && FSVG->HasElements() && canvas)
        FSVG->Draw(canvas, TRectF(float(rect.Left), float(rect.Top), float(rect.Right), float(rect.Bottom)));
}

void TGDIPSVGPicture::SVGDraw(TGPGraphics* graphics, float x, float y, float w, float h)
{
    if (!graphics || !FSVG || !FSVG->HasElements())
        return;
    // GetHDC locks the graphics object until ReleaseHDC, so the canvas works on the same device
    // context.
    HDC dc = graphics->GetHDC();
    if (!dc)
        return;
    {
        TCanvas canvas;
        canvas.SetHandle(dc);
        FSVG->Draw(&canvas, TRectF(x, y, x + w, y + h));
        // The handle is detached and the scope closes before ReleaseHDC, so the device context is
        // handed back only after the canvas is done with it.
        canvas.SetHandle(nullptr);
    }
    graphics->ReleaseHDC(dc);
}

// The view rectangle's width rounds half to even, e.g. 100.5 gives 100 and 101.5 gives 102.
int TGDIPSVGPicture::SVGWidth() const
{
    if (!FSVG)
        return 0;
    const TRectF v = FSVG->GetViewRect();
    return int(RoundHalfEven(double(v.Right - v.Left)));
}

int TGDIPSVGPicture::SVGHeight() const
{
    if (!FSVG)
        return 0;
    const TRectF v = FSVG->GetViewRect();
    return int(RoundHalfEven(double(v.Bottom - v.Top)));
}

// Drops both the parsed document and its source text, so HasSVG turns false either way.
void TGDIPSVGPicture::ClearSVG()
{
    if (FSVG)
        FSVG->Clear();
    FStream.Clear();
    FFileName.clear();
}

// ---- image headers ----

namespace {

// Bounded reads over a stream: every read past the end fails.
class THeaderReader {
public:
    // Holds only a reference; the caller owns the stream and its position.
    explicit THeaderReader(TStream& s) : FStream(s) { }
    bool Byte(std::uint8_t& b) { return FStream.Read(&b, 1) == 1; }
    bool Bytes(std::uint8_t* p, int n) { return FStream.Read(p, n) == n; }
    bool BE16(std::uint32_t& v)
    {
        std::uint8_t b[2];
        if (!Bytes(b, 2))
            return false;
        v = (std::uint32_t(b[0]) << 8) | b[1];
        return true;
    }
    // Refuses a negative count or a target past the end, so a corrupt segment length ends parsing
    // instead of seeking outside the data.
    bool Skip(Int64 n)
    {
        const Int64 target = FStream.GetPosition() + n;
        if (n < 0 || target > FStream.GetSize())
            return false;
        return FStream.Seek(target, soBeginning) == target;
    }
    // Seeks to an absolute position, e.g. a TIFF directory offset, then reads n bytes there.
    bool At(Int64 pos, std::uint8_t* p, int n) { return pos >= 0 && FStream.Seek(pos, soBeginning) == pos && Bytes(p, n); }

private:
    TStream& FStream;
};

// Assembles fixed-width integers from bytes, so results do not depend on host byte order or
// alignment.
std::uint32_t LE32(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24); }
std::uint32_t BE32(const std::uint8_t* p) { return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | std::uint32_t(p[3]); }
std::uint32_t LE16(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8); }

// A signed 32-bit field as a size: its magnitude, refused when it does not fit.
bool Magnitude(std::uint32_t raw, int& out)
{
    // Reinterprets the field as signed, e.g. raw 0xFFFFFF38 becomes -200 and yields 200; only the
    // magnitude of INT_MIN, 2147483648, exceeds INT_MAX and is refused.
    const std::int64_t v = std::int64_t(std::int32_t(raw));
    const std::int64_t m = v < 0 ? -v : v;
    if (m > INT_MAX)
        return false;
    out = int(m);
    return true;
}

// Walks JPEG markers from the start-of-image signature until a baseline, extended or progressive
// start-of-frame segment gives the dimensions.
bool JpegSize(THeaderReader& r, int& w, int& h)
{
    std::uint8_t sig[2];
    if (!r.Bytes(sig, 2) || sig[0] != 0xFF || sig[1] != 0xD8)
        return false;
    std::uint8_t b = 0;
    if (!r.Byte(b))
        return false;
    // Any byte other than 0xFF where a marker is expected ends the walk with failure.
    while (b == 0xFF) {
        std::uint8_t m = 0;
        if (!r.Byte(m))
            return false;
        // Repeated 0xFF bytes are fill before a marker.
        if (m == 0xFF)
            continue;
        // Skips the 2-byte segment length and the 1-byte precision; height comes before width in
        // the frame header.
        if (m == 0xC0 || m == 0xC1 || m == 0xC2) {
            std::uint32_t hh = 0, ww = 0;
            if (!r.Skip(3) || !r.BE16(hh) || !r.BE16(ww))
                return false;
            w = int(ww);
            h = int(hh);
            return true;
        }
        // These markers carry no length field, so only the next byte is read.
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
            if (!r.Byte(b))
                return false;
            continue;
        }
        std::uint32_t length = 0;
        // A length below 2 would step backwards and never end.
        if (!r.BE16(length) || length < 2 || !r.Skip(Int64(length) - 2) || !r.Byte(b))
            return false;
    }
    return false;
}

bool PngSize(THeaderReader& r, int& w, int& h)
{
    // The 8-byte PNG signature, followed by the IHDR chunk whose width and height sit big-endian
    // at offsets 16 and 20.
    static constexpr std::uint8_t sig[8] = { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A };
    std::uint8_t head[24];
    if (!r.Bytes(head, 24) || !std::equal(sig, sig + 8, head))
        return false;
    // Values above INT_MAX are refused rather than wrapping to negative ints.
    const std::uint32_t ww = BE32(head + 16), hh = BE32(head + 20);
    if (ww > INT_MAX || hh > INT_MAX)
        return false;
    w = int(ww);
    h = int(hh);
    return true;
}

// Reads the 14-byte file header and the start of the info header; width is at offset 18 and height
// at 22, both little-endian.
bool BmpSize(THeaderReader& r, int& w, int& h)
{
    std::uint8_t head[26];
    if (!r.Bytes(head, 26) || head[0] != 'B' || head[1] != 'M')
        return false;
    // A negative height marks a top-down bitmap.
    return Magnitude(LE32(head + 18), w) && Magnitude(LE32(head + 22), h);
}

// Only little-endian ("II") TIFF is read; the first image directory's offset is at byte 4.
bool TiffSize(THeaderReader& r, int& w, int& h)
{
    std::uint8_t head[8];
    if (!r.Bytes(head, 8) || head[0] != 'I' || head[1] != 'I')
        return false;
    // Each directory entry is 12 bytes; tags 256 and 257 carry the width and height, read here as
    // 32-bit values at entry offset 8.
    const Int64 ifd = LE32(head + 4);
    std::uint8_t countBytes[2];
    if (!r.At(ifd, countBytes, 2))
        return false;
    const std::uint32_t count = LE16(countBytes);
    bool haveW = false, haveH = false;
    // Stops as soon as both dimensions are found or the directory's entry count runs out.
    for (std::uint32_t i = 0; i < count && !(haveW && haveH); ++i) {
        std::uint8_t e[12];
        if (!r.Bytes(e, 12))
            return false;
        const std::uint32_t tag = LE16(e);
        if (tag == 256)
            haveW = Magnitude(LE32(e + 8), w);
        else if (tag == 257)
            haveH = Magnitude(LE32(e + 8), h);
    }
    return haveW && haveH;
}

// The logical screen descriptor ends at byte 13; a global colour table, if present, follows it.
bool GifSize(THeaderReader& r, int& w, int& h)
{
    std::uint8_t head[20];
    if (!r.Bytes(head, 20) || head[0] != 'G' || head[1] != 'I' || head[2] != 'F')
        return false;
    Int64 pos = 13;
    // Bit 7 flags a global colour table of 3 × 2^(n+1) bytes, n being the low three bits; e.g.
    // 0x82 gives 3 × 8 = 24, so scanning starts at 37.
    if (head[10] & 0x80)
        pos += 3 * (Int64(1) << ((head[10] & 7) + 1));
    std::uint8_t b = 0;
    if (!r.At(pos, &b, 1))
        return false;
    // Scans forward byte by byte to the image-descriptor separator, failing at end of stream.
    while (b != 0x2C)
        if (!r.Byte(b))
            return false;
    std::uint8_t desc[8];
    if (!r.Bytes(desc, 8))
        return false;
    // After the separator, the descriptor holds left and top, then width and height as
    // little-endian 16-bit values.
    w = int(LE16(desc + 4));
    h = int(LE16(desc + 6));
    return true;
}

} // namespace

// ext must be upper case with its dot, e.g. ".JPG"; an unknown extension or failed parse leaves
// both sizes 0 and returns false.
bool ReadImageHeaderSize(TStream& stream, const String& ext, int& width, int& height)
{
    width = height = 0;
    THeaderReader r(stream);
    int w = 0, h = 0;
    bool ok = false;
    if (ext == u".JPG" || ext == u".JPEG")
        ok = JpegSize(r, w, h);
    else if (ext == u".PNG")
        ok = PngSize(r, w, h);
    else if (ext == u".BMP")
        ok = BmpSize(r, w, h);
    else if (ext == u".TIFF" || ext == u".TIF")
        ok = TiffSize(r, w, h);
    else if (ext == u".GIF")
        ok = GifSize(r, w, h);
    if (ok) {
        width = w;
        height = h;
    }
    return ok;
}

namespace {

// Reads up to n bytes at the position and puts the position back.
int Peek(TStream& stream, std::uint8_t* p, int n)
{
    // The position is restored even when fewer than n bytes were available.
    const Int64 pos = stream.GetPosition();
    const int got = int(stream.Read(p, n));
    stream.Seek(pos, soBeginning);
    return got;
}

} // namespace

// Asks the image-type detector whether the bytes at the current position are a recognised image
// format.
bool IsKnownImage(TStream& stream) { return !TVuzErazs::GetImageType(stream, false).empty(); }

// Form SVG data is a 4-byte little-endian length equal to the bytes after it, e.g. 105 bytes left
// means a length of 101. At least one body byte is needed, hence rest < 5. The position is
// restored before returning.
bool IsSVGFormData(TStream& stream)
{
    const Int64 pos = stream.GetPosition();
    const Int64 rest = stream.GetSize() - pos;
    std::uint8_t head[4];
    if (rest < 5 || Peek(stream, head, 4) < 4 || Int64(LE32(head)) != rest - 4)
        return false;
    // Text: no NUL bytes, and some markup.
    stream.Seek(pos + 4, soBeginning);
    const TBytes body = RemainingBytes(stream);
    stream.Seek(pos, soBeginning);
    return std::find(body.begin(), body.end(), 0) == body.end() && std::find(body.begin(), body.end(), '<') != body.end();
}

// ---- shared picture steps ----

std::unique_ptr<TGPImage> DecodePictureBytes(TMemoryStream& data)
{
    const Int64 size = data.GetSize();
    if (size <= 0)
        return nullptr;
    IStream* stream = nullptr;
    try {
        // Allocation failure while creating the stream is reported as an Exception, which the draw
        // and size callers catch.
        if (CreateStreamOnHGlobal(nullptr, TRUE, &stream) < 0 || !stream)
            return nullptr;
    } catch (const std::bad_alloc&) {
        throw Exception(u"Could not allocate memory for image");
    }
    ULONG written = 0;
    // A partial write gives no image, so the decoder never sees truncated bytes.
    const bool complete = stream->Write(data.GetMemory(), ULONG(size), &written) >= 0 && Int64(written) == size;
    std::unique_ptr<TGPImage> image;
    if (complete) {
        stream->Seek(0, STREAM_SEEK_SET, nullptr);
        image = std::make_unique<TGPImage>(stream, false);
    }
    stream->Release();
    // GDI+ reports a decode failure through a null native image rather than an exception, so that
    // case also returns null.
    if (image && !image->nativeImage)
        return nullptr;
    return image;
}

// Decoding errors yield an empty frame rather than propagating.
TImageFrame FirstFrameOfBytes(TMemoryStream& data)
{
    try {
        TImage img = ::DecodeImage(StreamBytes(data));
        if (!img.Frames.empty())
            return std::move(img.Frames.front());
    } catch (const Exception&) {
    }
    return {};
}

// The data stream is rewound before and after loading, so later decodes start at byte 0. Automatic
// transparency takes its colour from the bitmap itself.
std::unique_ptr<TBitmap> AutoTransparentBitmap(TMemoryStream& data)
{
    auto bmp = std::make_unique<TBitmap>();
    data.SetPosition(0);
    bmp->LoadFromStream(data);
    data.SetPosition(0);
    bmp->SetTransparentMode(tmAuto);
    bmp->SetTransparent(true);
    return bmp;
}

namespace {

// The graphics object's transform is kept around a temporary rotation: a
// reset would drop the device context's own origin.
class TSavedTransform {
public:
    // Copies the current world transform on construction; the destructor puts it back when the
    // rotated draw ends.
    explicit TSavedTransform(TGPGraphics& g) : FGraphics(g) { GdipGetWorldTransform(g.nativeGraphics, FMatrix.nativeMatrix); }
    ~TSavedTransform() { FGraphics.SetTransform(&FMatrix); }

private:
    TGPGraphics& FGraphics;
    TGPMatrix FMatrix;
};

// Only s is upper-cased, so callers pass prefix already in upper case.
bool StartsWithText(const String& s, StringView prefix)
{
    return s.size() >= prefix.size() && UpperCase(s.substr(0, prefix.size())) == prefix;
}

// Which loader a picture address asks for.
template <class Picture> void LoadPictureFromURL(Picture& p, const String& url)
{
    if (StartsWithText(url, u"RES://")) {
        const String name = url.substr(6);
        if (!name.empty())
            p.LoadFromResourceName(nullptr, name);
    } else if (StartsWithText(url, u"FILE://")) {
        p.LoadFromFile(url.substr(7));
    }
}

// A missing resource returns quietly instead of constructing a resource stream for it; a null
// instance searches the process's own module.
template <class Picture> void LoadPictureFromResourceName(Picture& p, HINSTANCE instance, const String& name)
{
    // Only RT_RCDATA resources are looked up.
    if (!FindResource(HMODULE(instance), name.c_str(), RT_RCDATA))
        return;
    TResourceStream stream(instance, name, RT_RCDATA);
    p.LoadFromStream(stream);
}

// The bytes of a framework graphic in its own file format.
bool GraphicBytes(TPersistent* source, TBytes& out)
{
    // A TPicture is unwrapped to the graphic it holds; anything else must itself be a TGraphic.
    TGraphic* graphic = dynamic_cast<TGraphic*>(source);
    if (auto* picture = dynamic_cast<TPicture*>(source))
        graphic = picture->GetGraphic();
    if (!graphic)
        return false;
    TBytesStream stream;
    graphic->SaveToStream(stream);
    // Only the first GetSize bytes are copied, since the stream's byte buffer can be longer than
    // its content.
    out.assign(stream.GetBytes().begin(), stream.GetBytes().begin() + stream.GetSize());
    return true;
}

// An SVG picture holding no SVG returns null, so Assign copies its image bytes instead.
TGDIPSVGPicture* SVGSourceOf(TPersistent* source)
{
    auto* svg = dynamic_cast<TGDIPSVGPicture*>(source);
    return svg && svg->HasSVG() ? svg : nullptr;
}

} // namespace

// ---- the image bytes both pictures keep ----

bool TGDIPSVGPicture::GetEmpty() const { return HasSVG() ? false : FIsEmpty; }
// SVG dimensions come from the document's view rectangle; otherwise the cached FWidth and FHeight
// are used.
int TGDIPSVGPicture::GetWidth() const { return HasSVG() ? SVGWidth() : FWidth; }
int TGDIPSVGPicture::GetHeight() const { return HasSVG() ? SVGHeight() : FHeight; }

std::unique_ptr<TGPImage> TGDIPSVGPicture::DecodeImage()
{
    // Bytes that failed once are not handed to the decoder at every paint.
    if (FIsEmpty || FUndecodable)
        return nullptr;
    // The bytes are decoded again on every call; the result is owned by the caller.
    auto image = DecodePictureBytes(FDatastream);
    // Set only for non-empty bytes that failed, and cleared by each path that stores new image
    // bytes.
    FUndecodable = !image && FDatastream.GetSize() > 0;
    return image;
}

// An empty picture writes nothing.
void TGDIPSVGPicture::SaveToStream(TStream& stream)
{
    if (HasSVG())
        SVGSaveToStream(stream);
    else if (FDatastream.GetSize() > 0)
        stream.WriteBuffer(FDatastream.GetMemory(), FDatastream.GetSize());
}

// SVG is written with its length prefix so that ReadData can tell it from bare image bytes.
void TGDIPSVGPicture::WriteData(TStream& stream)
{
    if (HasSVG())
        SVGWriteData(stream);
    else
        SaveToStream(stream);
}

// A picture holding SVG or no image gives an empty frame.
TImageFrame TGDIPSVGPicture::GetImageFrame() { return HasSVG() || FIsEmpty ? TImageFrame {} : FirstFrameOfBytes(FDatastream); }

void TGDIPSVGPicture::LoadFromResourceName(HINSTANCE instance, const String& resName)
{
    LoadPictureFromResourceName(*this, instance, resName);
}

void TGDIPSVGPicture::LoadFromResourceID(HINSTANCE instance, int resID)
{
    auto stream = TResourceStream::CreateFromID(instance, resID, RT_RCDATA);
    LoadFromStream(*stream);
}

void TGDIPSVGPicture::LoadFromURL(const String& url) { LoadPictureFromURL(*this, url); }

// Copying from a null source empties the picture, and the SVG too when FEmptyAssignClearsSVG is
// set.
void TGDIPSVGPicture::Assign(TPersistent* source)
{
    // Starts as empty; only the image-byte branches below set it from what was copied.
    FIsEmpty = true;
    if (!source) {
        FDatastream.Clear();
        if (FEmptyAssignClearsSVG)
            ClearSVG();
        Changed();
        if (OnClear)
            OnClear(this);
        return;
    }
    TBytes bytes;
    // An SVG source wins, and its SVG text replaces this picture's image bytes.
    if (auto* svg = SVGSourceOf(source)) {
        FDatastream.Clear();
        SVGAssign(svg);
    } else if (auto* same = dynamic_cast<TGDIPSVGPicture*>(source)) {
        ClearSVG();
        FUndecodable = false;
        ReplaceBytes(FDatastream, StreamBytes(same->FDatastream));
        FIsEmpty = FDatastream.GetSize() == 0;
    } else if (GraphicBytes(source, bytes)) {
        ClearSVG();
        FUndecodable = false;
        ReplaceBytes(FDatastream, bytes);
        FIsEmpty = false;
    }
    Changed();
    GetImageSizes();
}

// Any bytes not recognised as an image are handed to the SVG parser, whose errors propagate to
// LoadFromFile.
void TGDIPSVGPicture::LoadImageOrSVGFile(const String& fileName)
{
    FUndecodable = false;
    // Cell markup and hints name files too: only a regular file of a
    // picture's size is read.
    const TBytes bytes = ReadRegularFile(fileName, kMaxPictureFileBytes);
    ReplaceBytes(FDatastream, bytes);
    FDatastream.SetPosition(0);
    // Needs the rewind above so that detection reads the file's first bytes.
    if (IsKnownImage(FDatastream)) {
        ClearSVG();
    } else {
        FDatastream.Clear();
        SVGLoadFromBytes(bytes);
    }
    // Marked non-empty even on the SVG path, where GetEmpty defers to HasSVG anyway.
    FIsEmpty = false;
    if (OnClear)
        OnClear(this);
}

// Detection and copying start at the stream's current position, not at 0.
void TGDIPSVGPicture::LoadImageOrSVGStream(TStream& stream)
{
    if (IsKnownImage(stream)) {
        ClearSVG();
        FUndecodable = false;
        ReplaceBytes(FDatastream, RemainingBytes(stream));
    } else {
        FDatastream.Clear();
        SVGLoadFromStream(stream);
    }
    FIsEmpty = false;
}

// An SVG picture reports success without touching FWidth or FHeight; a decode failure leaves them
// as they were.
bool TGDIPSVGPicture::GetImageSizes()
{
    if (HasSVG())
        return true;
    try {
        auto image = DecodeImage();
        if (!image)
            return false;
        FWidth = int(image->GetWidth());
        FHeight = int(image->GetHeight());
        return true;
    } catch (const Exception&) {
        return false;
    }
}

void TGDIPSVGPicture::DrawSVG(TGPGraphics* graphics, float x, float y, float w, float h) { SVGDraw(graphics, x, y, w, h); }

// SVG is drawn straight into the rectangle and never rotated.
void TGDIPSVGPicture::CanvasDraw(TCanvas* canvas, const TRect& rect, TBitmapPaint bitmap, int angle)
{
    if (!canvas)
        return;
    if (HasSVG()) {
        SVGDraw(canvas, rect);
        return;
    }
    try {
        auto image = DecodeImage();
        if (!image)
            return;
        // Bitmaps drawn as Stretched or AtCorner go through a TBitmap for automatic transparency
        // instead of GDI+.
        if (image->GetFormat() == ifBMP && bitmap != TBitmapPaint::AsImage) {
            auto bmp = AutoTransparentBitmap(FDatastream);
            if (bitmap == TBitmapPaint::Stretched)
                canvas->StretchDraw(rect, bmp.get());
            else
                canvas->Draw(rect.Left, rect.Top, bmp.get());
            return;
        }
        FWidth = int(image->GetWidth());
        FHeight = int(image->GetHeight());
        TGPGraphics graphics(canvas->GetHandle());
        // The optional saves the transform only for a rotation, and its destructor restores it
        // when the try block ends.
        std::optional<TSavedTransform> saved;
        if (angle != 0) {
            saved.emplace(graphics);
            TGPMatrix rotation;
            // Pivots at the centre of the image's natural size placed at the rectangle's corner,
            // e.g. Left 10, Top 20 and a 40×30 image give (30, 35).
            rotation.RotateAt(float(angle), TGPPointF { rect.Left + FWidth / 2.0f, rect.Top + FHeight / 2.0f });
            graphics.MultiplyTransform(&rotation, MatrixOrderPrepend);
        }
        graphics.DrawImageRect(image.get(), rect.Left, rect.Top, rect.Width(), rect.Height());
    } catch (const Exception&) {
    }
}

// ---- TLumGDIPPicture ----

namespace LumGDIP {

QT_PUBLISHED(TLumGDIPPicture)

TLumGDIPPicture::TLumGDIPPicture() { FTransparent = false; }
TLumGDIPPicture::~TLumGDIPPicture() = default;

// Sizes come from the file's header by extension instead of from decoding.
void TLumGDIPPicture::LoadFromFile(const String& fileName)
{
    try {
        LoadImageOrSVGFile(fileName);
        GetImageSizesFromFileName(fileName);
        Changed();
    } catch (...) {
        // Any failure, including an unreadable file or bad SVG, leaves the picture flagged empty
        // and Changed is not called.
        FIsEmpty = true;
    }
}

void TLumGDIPPicture::LoadFromStream(TStream& stream)
{
    // Nothing left to read leaves the picture as it was, with no change reported.
    if (stream.GetSize() - stream.GetPosition() <= 0)
        return;
    LoadImageOrSVGStream(stream);
    GetImageSizes();
    Changed();
}

void TLumGDIPPicture::ReadData(TStream& stream)
{
    // The SVG length-prefix test comes first so that an SVG block is not mistaken for image bytes.
    if (!IsSVGFormData(stream) && IsKnownImage(stream)) {
        ClearSVG();
        const TBytes bytes = RemainingBytes(stream);
        if (!bytes.empty()) {
            FUndecodable = false;
            ReplaceBytes(FDatastream, bytes);
            FIsEmpty = false;
            GetImageSizes();
        }
        return;
    }
    FDatastream.Clear();
    SVGReadData(stream);
}

bool TLumGDIPPicture::GetImageSizesFromFileName(const String& fileName)
{
    if (HasSVG())
        return true;
    if (FIsEmpty)
        return false;
    const auto dot = fileName.find_last_of(u'.');
    const String ext = dot == String::npos ? String() : UpperCase(fileName.substr(dot));
    try {
        TFileStream file(fileName, fmOpenRead | fmShareDenyNone);
        // The header parser writes FWidth and FHeight directly, setting both to 0 when the header
        // is not understood.
        const bool ok = ReadImageHeaderSize(file, ext, FWidth, FHeight);
        return ok;
    } catch (const Exception&) {
        FWidth = FHeight = 0;
        return false;
    }
}

void TLumGDIPPicture::Draw(TCanvas* canvas, const TRect& rect) { CanvasDraw(canvas, rect, TBitmapPaint::AtCorner); }

// Caches the decoded image's format details alongside its size for later queries.
void TLumGDIPPicture::RecordImageInfo(const TGPImage& image)
{
    FHasAlpha = image.HasAlphaChannel();
    FHasPalette = image.HasPalette();
    FPixelDepth = int(image.GetPixelDepth());
    FPixelFormat = image.GetPixelFormat();
    FWidth = int(image.GetWidth());
    FHeight = int(image.GetHeight());
}

void TLumGDIPPicture::DrawDecoded(TGPGraphics* graphics, const TGPRectF& rect)
{
    auto image = DecodeImage();
    if (!image)
        return;
    RecordImageInfo(*image);
    // Bitmaps are colour-keyed only while the picture is transparent; other formats are drawn as
    // they are.
    if (image->GetFormat() == ifBMP && GetTransparent()) {
        ARGB key = MakeARGBFromColor(255, FBitmapTransparentColor);
        if (FBitmapTransparentMode == tmAuto) {
            ARGB pixel = 0;
            // Automatic mode takes the key from the bottom-left pixel, forcing full alpha so that
            // it matches opaque pixels of that colour.
            GdipBitmapGetPixel(static_cast<GpBitmap*>(image->nativeImage), 0, FHeight - 1, &pixel);
            key = pixel | 0xFF000000u;
        }
        TGPImageAttributes attributes;
        // Equal low and high keys make exactly one colour transparent.
        attributes.SetColorKey(key, key);
        graphics->DrawImage(image.get(), rect, 0, 0, float(FWidth), float(FHeight), UnitPixel, &attributes);
        return;
    }
    graphics->DrawImageRect(image.get(), rect);
}

void TLumGDIPPicture::GDIPDraw(TGPGraphics* graphics, const TRect& rect)
{
    if (!graphics)
        return;
    if (HasSVG()) {
        DrawSVG(graphics, float(rect.Left), float(rect.Top), float(rect.Width()), float(rect.Height()));
        return;
    }
    try {
        // Whole-pixel rectangles stay whole through the float form.
        DrawDecoded(graphics, TGPRectF { float(rect.Left), float(rect.Top), float(rect.Width()), float(rect.Height()) });
    } catch (const Exception&) {
    }
}

// FDrawing turns away a draw of this picture started while one is already running.
void TLumGDIPPicture::GDIPDraw(TGPGraphics* graphics, const TGPRectF& rect)
{
    if (!graphics || FDrawing)
        return;
    FDrawing = true;
    // The destructor clears FDrawing on every exit, including the early SVG return and exceptions.
    struct TReset {
        bool& Flag;
        ~TReset() { Flag = false; }
    } reset { FDrawing };
    if (HasSVG()) {
        DrawSVG(graphics, rect.X, rect.Y, rect.Width, rect.Height);
        return;
    }
    try {
        DrawDecoded(graphics, rect);
    } catch (const Exception&) {
    }
}

// The image is tiled as a texture across the path.
void TLumGDIPPicture::FillPath(TGPGraphics* graphics, const TGPGraphicsPath* path)
{
    if (!graphics)
        return;
    try {
        auto image = DecodeImage();
        if (!image)
            return;
        // The brush is destroyed before the image it refers to, since locals are destroyed in
        // reverse order.
        const TGPTextureBrush brush(image.get(), WrapModeTile);
        graphics->FillPath(&brush, path);
    } catch (const Exception&) {
    }
}

void TLumGDIPPicture::FillRect(TGPGraphics* graphics, const TGPRectF& r)
{
    if (!graphics)
        return;
    try {
        auto image = DecodeImage();
        if (!image)
            return;
        const TGPTextureBrush brush(image.get(), WrapModeTile);
        graphics->FillRectangle(&brush, r);
    } catch (const Exception&) {
    }
}

} // namespace LumGDIP

// ---- TGDIPPicture ----

QT_PUBLISHED(TGDIPPicture)

TGDIPPicture::TGDIPPicture() { FEmptyAssignClearsSVG = true; }
TGDIPPicture::~TGDIPPicture() = default;

// Unlike TLumGDIPPicture, records the file name and decodes the bytes for their size.
void TGDIPPicture::LoadFromFile(const String& fileName)
{
    try {
        LoadImageOrSVGFile(fileName);
        FFileName = fileName;
        GetImageSizes();
        Changed();
    } catch (...) {
        FIsEmpty = true;
    }
}

// No guard for an exhausted stream: the stored bytes are replaced with whatever remains, possibly
// none.
void TGDIPPicture::LoadFromStream(TStream& stream)
{
    LoadImageOrSVGStream(stream);
    GetImageSizes();
    Changed();
}

// Unlike TLumGDIPPicture::ReadData, empty image data still replaces the stored bytes and the
// picture is marked non-empty.
void TGDIPPicture::ReadData(TStream& stream)
{
    if (!IsSVGFormData(stream) && IsKnownImage(stream)) {
        ClearSVG();
        FUndecodable = false;
        ReplaceBytes(FDatastream, RemainingBytes(stream));
    } else {
        FDatastream.Clear();
        SVGReadData(stream);
    }
    FIsEmpty = false;
}

// Bitmaps go through the TBitmap path only when FTransparentBitmap is set, and then stretched;
// rotation uses FAngle.
void TGDIPPicture::Draw(TCanvas* canvas, const TRect& rect)
{
    CanvasDraw(canvas, rect, FTransparentBitmap ? TBitmapPaint::Stretched : TBitmapPaint::AsImage, FAngle);
}

// SVG is drawn at the picture's own size; images at their native size through DrawImage.
void TGDIPPicture::DrawImage(TGPGraphics* graphics, int x, int y)
{
    if (!graphics)
        return;
    if (HasSVG()) {
        SVGDraw(graphics, float(x), float(y), float(GetWidth()), float(GetHeight()));
        return;
    }
    try {
        if (auto image = DecodeImage())
            graphics->DrawImage(image.get(), x, y);
    } catch (const Exception&) {
    }
}

void TGDIPPicture::DrawImageRect(TGPGraphics* graphics, int x, int y, int w, int h)
{
    if (!graphics)
        return;
    if (HasSVG()) {
        SVGDraw(graphics, float(x), float(y), float(w), float(h));
        return;
    }
    try {
        if (auto image = DecodeImage())
            graphics->DrawImageRect(image.get(), x, y, w, h);
    } catch (const Exception&) {
    }
}

// Classifies the stored bytes by signature without decoding them.
TPictureFormat TGDIPPicture::GetPictureFormat()
{
    const TBytes b = StreamBytes(FDatastream);
    // The metafile test reads 4 bytes at offset 40, so at least 44 bytes are needed before any
    // test.
    if (b.size() <= 43)
        return pfNone;
    // The first two 16-bit words, read little-endian, are compared against the format signatures
    // below.
    const std::uint32_t w1 = LE16(b.data()), w2 = LE16(b.data() + 2);
    switch (w1) {
    case 0x4D42: return pfBMP;
    case 0xD8FF: return pfJPG;
    case 0x4949: return w2 == 42 ? pfTiff : pfNone;
    case 0x4D4D: return w2 == 0x2A00 ? pfTiff : pfNone;
    default: break;
    }
    static constexpr std::uint8_t png[8] = { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A };
    // PNG is checked by its full 8-byte signature after the 2-byte cases fail.
    if (std::equal(png, png + 8, b.begin()))
        return pfPNG;
    const std::uint32_t first = LE32(b.data());
    if (first == 0x9AC6CDD7u || (first == 1 && LE32(b.data() + 40) == 0x464D4520u))
        return pfMetaFile;
    if (b[0] == 'G' && b[1] == 'I' && b[2] == 'F')
        return pfGIF;
    // Anything left whose second word is 1 is taken for an icon.
    if (w2 == 1)
        return pfICO;
    return pfNone;
}

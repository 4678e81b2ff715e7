// The picture decoders over any bytes: BMP, PNG, JPEG, GIF, ICO and CUR by
// their signature, TIFF, and metafiles (checked, then played into a small
// picture, and as a loaded picture onto a larger canvas, where clips and
// shapes have room to cost). A bad file must give the codec's clear error; a
// decoded picture must be as large as it says, and drawing never raises.
#include <algorithm>
#include <cstdlib>

#include "fuzz/FuzzSupport.h"
#include "platform/gdi/Codecs.h"
#include "platform/gdi/MetafilePlayer.h"
#include "platform/rtl/Streams.h"
#include "platform/vcl/Metafile.h"
#include "platform/vcl/WICImage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::UsePrivateFolders();
    fuzz::LoadFonts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    try {
        const TImage image = DecodeImage(data, size);
        if (image.Frames.empty())
            std::abort();
        for (const TImageFrame& f : image.Frames)
            if (f.Width <= 0 || f.Height <= 0 || f.Pixels.size() != std::size_t(f.Width) * std::size_t(f.Height))
                std::abort();
    } catch (const EImageError&) {
    }
    if (size >= 4 && ((data[0] == 'I' && data[1] == 'I') || (data[0] == 'M' && data[1] == 'M'))) {
        try {
            const TImageFrame f = DecodeTiff(TBytes(data, data + size));
            if (f.Pixels.size() != std::size_t(f.Width) * std::size_t(f.Height))
                std::abort();
        } catch (const EInvalidGraphic&) {
        }
    }
    if (IsMetafile(data, size)) {
        const TBytes bytes(data, data + size);
        try {
            const TMetafileHeader header = ReadMetafileHeader(bytes);
            const TImageFrame f = RenderMetafile(bytes, std::clamp(header.Width, 1, 64), std::clamp(header.Height, 1, 64));
            if (f.Pixels.size() != std::size_t(f.Width) * std::size_t(f.Height))
                std::abort();
        } catch (const EImageError&) {
            return 0;
        }
        TMetafile metafile;
        TBytesStream stream(bytes);
        metafile.LoadFromStream(stream);
        TBitmap canvas(256, 256);
        metafile.Draw(canvas.GetCanvas(), TRect(0, 0, 256, 256));
    }
    return 0;
}

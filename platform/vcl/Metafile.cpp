/*
 * Keeps a metafile as its raw bytes plus the header parsed from them. Loading parses the header
 * before replacing anything, so a failed load leaves the old bytes and header in place. Drawing,
 * rendering and saving all work from the stored bytes, which are written back unchanged.
 */
#include "platform/vcl/Metafile.h"

#include "platform/vcl/GraphicStreams.h"

using namespace vcl_detail;

QT_PUBLISHED(TMetafile)

void TMetafile::Assign(TPersistent* source)
{
    if (!source) {
        FData.clear();
        FHeader = {};
        Changed();
        return;
    }
    if (auto* m = dynamic_cast<TMetafile*>(source)) {
        if (m == this)
            return;
        FData = m->FData;
        FHeader = m->FHeader;
        Changed();
        return;
    }
    // A picture hands over its graphic. The recursive call copies it if it is a metafile, clears
    // this one if it is null, and otherwise leaves it to the base class.
    if (auto* p = dynamic_cast<TPicture*>(source)) {
        Assign(p->GetGraphic());
        return;
    }
    TGraphic::Assign(source);
}

void TMetafile::Draw(TCanvas* canvas, const TRect& r)
{
    if (canvas && !GetEmpty())
        PlayMetafile(canvas->GetHandle(), FData, r);
}

bool TMetafile::CanLoadFromStream(TStream& stream)
{
    const TBytes head = PeekBytes(stream, 44);
    return IsMetafile(head.data(), head.size());
}

void TMetafile::LoadFromStream(TStream& stream)
{
    TBytes bytes = ReadRest(stream);
    try {
        FHeader = ReadMetafileHeader(bytes);
    } catch (const EImageError& e) {
        throw EInvalidGraphic(e.Message);
    }
    FData = std::move(bytes);
    Changed();
}

void TMetafile::SaveToStream(TStream& stream)
{
    if (!GetEmpty())
        WriteBytes(stream, FData);
}

TImageFrame TMetafile::GetImageFrame()
{
    if (GetEmpty())
        return {};
    try {
        return RenderMetafile(FData, FHeader.Width, FHeader.Height);
    } catch (const EImageError& e) {
        throw EInvalidGraphic(e.Message);
    }
}

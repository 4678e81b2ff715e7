#pragma once
// Metafile pictures: placeable Windows metafiles (.wmf) and enhanced
// metafiles (.emf). The file's bytes are kept as loaded and saved unchanged;
// the size comes from the file's header, and drawing plays its records
// stretched into the rectangle, leaving the background showing through.

#include "platform/gdi/MetafilePlayer.h"
#include "platform/vcl/Graphics.h"

class TMetafile : public TGraphic {
    QT_CLASS(TMetafile, TGraphic)
public:
    TMetafile() = default;
    void Assign(TPersistent* source) override;

    bool GetEmpty() const override { return FData.empty(); }
    int GetWidth() const override { return FHeader.Width; }
    int GetHeight() const override { return FHeader.Height; }
    // Sizes come from the file; these are ignored.
    void SetWidth(int) override { }
    void SetHeight(int) override { }
    bool GetTransparent() const override { return true; }
    // Whether the picture is an enhanced metafile rather than a Windows one.
    bool GetEnhanced() const { return FHeader.Enhanced; }

    void Draw(TCanvas* canvas, const TRect& r) override;
    // Raises EInvalidGraphic for bytes that are no complete metafile; the
    // picture keeps what it held.
    void LoadFromStream(TStream& stream) override;
    void SaveToStream(TStream& stream) override;
    static bool CanLoadFromStream(TStream& stream);
    TImageFrame GetImageFrame() override;

private:
    TBytes FData;
    TMetafileHeader FHeader;
};

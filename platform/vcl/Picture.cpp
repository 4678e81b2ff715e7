/*
 * Holds one graphic behind a picture and picks its class from a process-wide registry of file
 * formats. Each entry has an extension, a description, a graphic class and an optional probe. The
 * registry is filled on first use with this library's formats and guarded by a mutex. Lookups
 * iterate over a copy taken under the lock, so probes and constructors run without holding it.
 * Loading probes the stream first and, for files, falls back to the extension. It then creates a
 * fresh graphic, loads it and only then swaps it in through TakeGraphic, which routes the
 * graphic's change events to the picture.
 */
#include <algorithm>

#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/GIFImg.h"
#include "platform/vcl/GraphicStreams.h"
#include "platform/vcl/Graphics.h"
#include "platform/vcl/JPEG.h"
#include "platform/vcl/Metafile.h"
#include "platform/vcl/PngImage.h"
#include "platform/vcl/WICImage.h"

namespace {

struct TFileFormat {
    String Extension; // lower case, no dot
    String Description;
    TGraphicClass GraphicClass { nullptr };
    // May be null: such a format is skipped when probing a stream and can only be found by its
    // extension.
    TCanLoadFromStream CanLoad { nullptr };
};

struct TFormatRegistry {
    std::mutex Lock;
    std::vector<TFileFormat> Formats;
};

// Strips one leading dot and lowers the case, so ".PNG", "Png" and "png" all give "png".
String NormalExtension(const String& extension)
{
    String e = extension;
    if (!e.empty() && e.front() == u'.')
        e.erase(0, 1);
    return StrLower(e);
}

void AddFormat(TFormatRegistry& r, const String& ext, const String& desc, TGraphicClass cls, TCanLoadFromStream probe)
{
    // Duplicates are kept. Lookups take the earliest match, so re-registering an existing
    // extension does not change what FindGraphicClassByExtension returns.
    r.Formats.push_back({ NormalExtension(ext), desc, cls, probe });
}

// The registry with the formats of this library, made on first use so that
// other libraries may register theirs from their own start-up code.
TFormatRegistry& Registry()
{
    // The local static is initialised once, even if first calls race. The lambda fills the list
    // without the lock because nothing else can reach it yet.
    static TFormatRegistry* r = [] {
        auto* reg = new TFormatRegistry;
        AddFormat(*reg, u"bmp", u"Bitmaps", TBitmap::StaticClassInfo(), &TBitmap::CanLoadFromStream);
        AddFormat(*reg, u"ico", u"Icons", TIcon::StaticClassInfo(), &TIcon::CanLoadFromStream);
        // Cursors share TIcon and its probe with icons, so a stream of either resolves to TIcon.
        AddFormat(*reg, u"cur", u"Cursors", TIcon::StaticClassInfo(), &TIcon::CanLoadFromStream);
        AddFormat(*reg, u"png", u"Portable Network Graphics", TPngImage::StaticClassInfo(), &TPngImage::CanLoadFromStream);
        AddFormat(*reg, u"jpg", u"JPEG Image File", TJPEGImage::StaticClassInfo(), &TJPEGImage::CanLoadFromStream);
        AddFormat(*reg, u"jpeg", u"JPEG Image File", TJPEGImage::StaticClassInfo(), &TJPEGImage::CanLoadFromStream);
        AddFormat(*reg, u"jpe", u"JPEG Image File", TJPEGImage::StaticClassInfo(), &TJPEGImage::CanLoadFromStream);
        AddFormat(*reg, u"jfif", u"JPEG Image File", TJPEGImage::StaticClassInfo(), &TJPEGImage::CanLoadFromStream);
        AddFormat(*reg, u"gif", u"GIF Image", TGIFImage::StaticClassInfo(), &TGIFImage::CanLoadFromStream);
        AddFormat(*reg, u"tif", u"TIFF Image", TWICImage::StaticClassInfo(), &TWICImage::CanLoadFromStream);
        AddFormat(*reg, u"tiff", u"TIFF Image", TWICImage::StaticClassInfo(), &TWICImage::CanLoadFromStream);
        AddFormat(*reg, u"emf", u"Enhanced Metafiles", TMetafile::StaticClassInfo(), &TMetafile::CanLoadFromStream);
        AddFormat(*reg, u"wmf", u"Metafiles", TMetafile::StaticClassInfo(), &TMetafile::CanLoadFromStream);
        return reg;
    }();
    return *r;
}

// Copying under the lock lets callers run probes and constructors unlocked while registration
// stays possible from other threads.
std::vector<TFileFormat> Snapshot()
{
    auto& r = Registry();
    std::lock_guard guard(r.Lock);
    return r.Formats;
}

} // namespace

QT_PUBLISHED(TPicture)

TPicture::TPicture() = default;
TPicture::~TPicture() = default;

void TPicture::RegisterFileFormat(const String& extension, const String& description, TGraphicClass graphicClass,
    TCanLoadFromStream canLoad)
{
    // The check runs on the normalised extension, so a lone "." is refused just like an empty
    // string.
    if (!graphicClass || NormalExtension(extension).empty())
        throw EInvalidGraphic(u"A picture format needs an extension and a graphic class");
    auto& r = Registry();
    std::lock_guard guard(r.Lock);
    AddFormat(r, extension, description, graphicClass, canLoad);
}

void TPicture::UnregisterGraphicClass(TGraphicClass graphicClass)
{
    auto& r = Registry();
    std::lock_guard guard(r.Lock);
    // Removes every entry for exactly this class; entries whose class merely derives from it stay.
    std::erase_if(r.Formats, [&](const TFileFormat& f) { return f.GraphicClass == graphicClass; });
}

TGraphicClass TPicture::FindGraphicClassByExtension(const String& extension)
{
    const String ext = NormalExtension(extension);
    for (const auto& f : Snapshot())
        if (f.Extension == ext)
            return f.GraphicClass;
    return nullptr;
}

TGraphicClass TPicture::FindGraphicClassByStream(TStream& stream)
{
    // Probes may read from the stream, so the position is put back after each one, claimed or not.
    // The winning class then loads from the original position.
    const Int64 pos = stream.GetPosition();
    for (const auto& f : Snapshot()) {
        if (!f.CanLoad)
            continue;
        const bool claims = f.CanLoad(stream);
        stream.SetPosition(pos);
        if (claims)
            return f.GraphicClass;
    }
    return nullptr;
}

String TPicture::GraphicFilter(TGraphicClass graphicClass)
{
    String allMasks, parts;
    int count = 0;
    for (const auto& f : Snapshot()) {
        // With a class given, only formats whose class is that class or derives from it are
        // listed; null lists all of them.
        if (graphicClass && !f.GraphicClass->InheritsFrom(graphicClass))
            continue;
        const String mask = u"*." + f.Extension;
        allMasks += (allMasks.empty() ? u"" : u";") + mask;
        parts += u"|" + f.Description + u" (" + mask + u")|" + mask;
        ++count;
    }
    if (count == 0)
        return {};
    // A single format needs no "All" entry; substr drops the leading bar.
    if (count == 1)
        return parts.substr(1);
    // E.g. bmp and png give "All (*.bmp;*.png)|*.bmp;*.png|Bitmaps (*.bmp)|*.bmp|Portable Network
    // Graphics (*.png)|*.png".
    return u"All (" + allMasks + u")|" + allMasks + parts;
}

std::unique_ptr<TGraphic> TPicture::NewGraphic(TGraphicClass graphicClass)
{
    // A null class and a class whose instance is not a TGraphic both end in EInvalidGraphic; the
    // stray object is deleted first.
    TObject* obj = graphicClass ? graphicClass->Create() : nullptr;
    auto* g = dynamic_cast<TGraphic*>(obj);
    if (!g) {
        delete obj;
        throw EInvalidGraphic(u"Cannot create a picture of this format");
    }
    return std::unique_ptr<TGraphic>(g);
}

void TPicture::TakeGraphic(std::unique_ptr<TGraphic> graphic)
{
    FGraphic = std::move(graphic);
    // Edits made directly to the owned graphic fire the picture's OnChange through this handler.
    if (FGraphic)
        FGraphic->OnChange = [this](TObject* sender) { Changed(sender); };
    // Replacing the graphic, even with none, is itself reported as a change.
    Changed(this);
}

void TPicture::Changed(TObject*)
{
    if (OnChange)
        OnChange(this);
}

void TPicture::SetGraphic(TGraphic* value)
{
    // The held graphic assigned to itself does nothing. Any other graphic is copied into a new
    // instance of its own class, so the caller keeps ownership of value.
    if (value == FGraphic.get())
        return;
    if (!value) {
        TakeGraphic(nullptr);
        return;
    }
    auto copy = NewGraphic(value->ClassType());
    copy->Assign(value);
    TakeGraphic(std::move(copy));
}

TBitmap* TPicture::GetBitmap()
{
    // Any other graphic, or none, is replaced by an empty bitmap and the old content is lost. The
    // static_cast below relies on this.
    if (!dynamic_cast<TBitmap*>(FGraphic.get()))
        TakeGraphic(std::make_unique<TBitmap>());
    return static_cast<TBitmap*>(FGraphic.get());
}

TIcon* TPicture::GetIcon()
{
    // As with GetBitmap: anything but an icon is discarded for an empty TIcon.
    if (!dynamic_cast<TIcon*>(FGraphic.get()))
        TakeGraphic(std::make_unique<TIcon>());
    return static_cast<TIcon*>(FGraphic.get());
}

void TPicture::Assign(TPersistent* source)
{
    if (!source) {
        SetGraphic(nullptr);
        return;
    }
    if (auto* p = dynamic_cast<TPicture*>(source)) {
        // A source picture without a graphic leaves this one empty too.
        SetGraphic(p->GetGraphic());
        return;
    }
    if (auto* g = dynamic_cast<TGraphic*>(source)) {
        SetGraphic(g);
        return;
    }
    TPersistent::Assign(source);
}

void TPicture::LoadFromStream(TStream& stream)
{
    // A bare stream has no extension to fall back on, so an unrecognised format raises here.
    TGraphicClass cls = FindGraphicClassByStream(stream);
    if (!cls)
        throw EInvalidGraphic(u"Unknown picture format");
    auto graphic = NewGraphic(cls);
    // The new graphic loads before TakeGraphic, so a failing load throws and the picture keeps its
    // old graphic.
    graphic->LoadFromStream(stream);
    TakeGraphic(std::move(graphic));
}

void TPicture::LoadFromFile(const String& fileName)
{
    TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
    // The bytes decide; the extension only names a format no probe recognises.
    TGraphicClass cls = FindGraphicClassByStream(stream);
    if (!cls) {
        const String ext = ExtractFileExt(fileName);
        cls = FindGraphicClassByExtension(ext);
        if (!cls)
            throw EInvalidGraphic(u"Unknown picture file extension (" + ext + u")");
    }
    // Probing left the stream at its opening position, so the chosen graphic reads the file from
    // there.
    auto graphic = NewGraphic(cls);
    graphic->LoadFromStream(stream);
    TakeGraphic(std::move(graphic));
}

void TPicture::SaveToStream(TStream& stream)
{
    // An empty picture writes nothing.
    if (FGraphic)
        FGraphic->SaveToStream(stream);
}

void TPicture::SaveToFile(const String& fileName)
{
    if (FGraphic)
        FGraphic->SaveToFile(fileName);
}

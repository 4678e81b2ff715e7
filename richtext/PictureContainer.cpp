/*
 * Holds pictures for rich text. THTMLPicture keeps either raw raster bytes in FDatastream or SVG
 * source through its inherited SVG graphic, and FHoldsSVG decides which path each load, save, size
 * and draw call takes. Every raster load ends in DataChanged, which drops the cached frame list,
 * size and decode failure so that RefreshFrame and the GIF frame routines recompute them from the
 * new bytes. Step drives animation from repeated timer calls, and the cache and TPictureCollection
 * step all their pictures together. TPictureContainer owns named TPictureItems and, on Changed,
 * invalidates its registered controls and raises OnChange.
 */
#include "richtext/PictureContainer.h"

#include <algorithm>

#include "foundation/VuzErazs.h"
#include "platform/gdi/Codecs.h"
#include "platform/rtl/Collections.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/SysUtils.h"
#include "platform/vcl/Controls.h"
#include "richtext/GDIPPicture.h"

using namespace LumGDIP;

QT_PUBLISHED(THTMLPicture)
QT_PUBLISHED(TPictureItem, QT_PROP(Picture), QT_PROP(Name), QT_PROP_T(Tag, u"NativeInt"))
QT_PUBLISHED(TPictureCollection)
QT_PUBLISHED(TPictureContainer, QT_PROP(Items), QT_PROP(Version), QT_EVENT(OnChange))

namespace {

const Byte* Bytes(TMemoryStream& s) { return static_cast<const Byte*>(s.GetMemory()); }

// A little-endian 16-bit word at p, 0 where the data ends before it.
Word WordAt(TMemoryStream& s, Int64 p)
{
    // Reads the low byte first: bytes 34 12 give 0x1234. A word reaching past the data, or a
    // negative offset, reads as 0.
    if (p < 0 || p + 2 > s.GetSize())
        return 0;
    return Word(Bytes(s)[p] | (Bytes(s)[p + 1] << 8));
}

bool HasPrefix(const String& s, StringView prefix)
{
    return s.size() >= prefix.size() && AnsiSameText(StringView(s).substr(0, prefix.size()), prefix);
}

// Frames are counted in 32 bits; beyond that the counters start again from
// the same relation instead of overflowing.
constexpr int CounterLimit = 100'000'000;

} // namespace

// ---- THTMLPicture ----

THTMLPicture::THTMLPicture() { FTransparent = true; }

THTMLPicture::~THTMLPicture() = default;

bool THTMLPicture::HasSVG() const { return FHoldsSVG; }

// Raster pictures report the emptiness and size cached by the loaders and RefreshFrame; SVG ones
// ask the inherited graphic.
bool THTMLPicture::GetEmpty() const { return FHoldsSVG ? Inherited::GetEmpty() : FIsEmpty; }

int THTMLPicture::GetWidth() const { return FHoldsSVG ? Inherited::GetWidth() : FWidth; }

int THTMLPicture::GetHeight() const { return FHoldsSVG ? Inherited::GetHeight() : FHeight; }

void THTMLPicture::DataChanged()
{
    // -1 marks a value not yet known. The frame list is rebuilt on the next GetFrameCount and the
    // delay read on the next Step, and size and decodability are tried again.
    FFrameCount = -1;
    FFramePositions.clear();
    FNextCount = -1;
    FTimerCount = -1;
    FSizeKnown = false;
    FUndecodable = false;
}

void THTMLPicture::ClearSVG()
{
    GetSVG()->Clear();
    GetSourceStream().Clear();
    FHoldsSVG = false;
}

void THTMLPicture::ClearData()
{
    FDatastream.Clear();
    DataChanged();
}

void THTMLPicture::TakeRasterData(TStream& Stream)
{
    // Clears the SVG side first, so the picture never holds both kinds. Only the bytes from the
    // stream's current position on are copied, and the copy is rewound for the decoders.
    ClearSVG();
    FDatastream.Clear();
    const Int64 remaining = Stream.GetSize() - Stream.GetPosition();
    if (remaining > 0)
        FDatastream.CopyFrom(Stream, remaining);
    FDatastream.SetPosition(0);
    DataChanged();
}

void THTMLPicture::TakeSVGSource(TStream& Stream)
{
    ClearData();
    TMemoryStream& source = GetSourceStream();
    GetSVG()->Clear();
    source.Clear();
    const Int64 remaining = Stream.GetSize() - Stream.GetPosition();
    if (remaining > 0)
        source.CopyFrom(Stream, remaining);
    // Set only when some source was copied, so an empty stream leaves an empty picture.
    FHoldsSVG = source.GetSize() > 0;
    source.SetPosition(0);
    try {
        GetSVG()->LoadFromStream(source);
    } catch (const Exception&) {
        // Bad SVG text keeps its source (saved unchanged) and draws what parsed.
    }
}

void THTMLPicture::LoadFromFile(const String& FileName)
{
    try {
        // Cell markup names files: only a regular file of a picture's size
        // is read, and opening one never waits.
        TBytesStream file(ReadRegularFile(FileName, kMaxPictureFileBytes));
        // Bytes that IsKnownImage does not recognise are taken as SVG source.
        if (IsKnownImage(file))
            TakeRasterData(file);
        else
            TakeSVGSource(file);
        FIsEmpty = DataIsEmpty() && !FHoldsSVG;
        RefreshFrame();
    } catch (const Exception&) {
        // A file that cannot be read leaves no half of an older picture behind.
        ClearSVG();
        ClearData();
        FIsEmpty = true;
    }
    Changed();
}

void THTMLPicture::LoadFromStream(TStream& Stream)
{
    if (IsKnownImage(Stream))
        TakeRasterData(Stream);
    else
        TakeSVGSource(Stream);
    FIsEmpty = DataIsEmpty() && !FHoldsSVG;
    RefreshFrame();
    Changed();
}

void THTMLPicture::ReadData(TStream& Stream)
{
    // Data is read as raster only when it is not SVG form data and is a known image; everything
    // else goes to the inherited reader. Unlike the loaders, this raises no Changed.
    if (!IsSVGFormData(Stream) && IsKnownImage(Stream)) {
        TakeRasterData(Stream);
    } else {
        ClearData();
        Inherited::ReadData(Stream);
        FHoldsSVG = GetSourceStream().GetSize() > 0;
    }
    FIsEmpty = DataIsEmpty() && !FHoldsSVG;
    RefreshFrame();
}

void THTMLPicture::SaveToStream(TStream& Stream)
{
    // Raster bytes are written unchanged, so they read back through IsKnownImage. An empty picture
    // writes nothing.
    if (FHoldsSVG)
        Inherited::SaveToStream(Stream);
    else if (!DataIsEmpty())
        Stream.WriteBuffer(FDatastream.GetMemory(), FDatastream.GetSize());
}

void THTMLPicture::WriteData(TStream& Stream)
{
    if (FHoldsSVG)
        Inherited::WriteData(Stream);
    else
        SaveToStream(Stream);
}

TImageFrame THTMLPicture::GetImageFrame()
{
    if (FHoldsSVG)
        return Inherited::GetImageFrame();
    return FIsEmpty ? TImageFrame {} : FirstFrameOfBytes(FDatastream);
}

void THTMLPicture::Assign(TPersistent* Source)
{
    if (Source == this)
        return;
    FIsEmpty = true;
    FFrameCount = -1;
    FNextCount = -1;
    FTimerCount = -1;
    // SetFrame can already refresh and raise OnFrameChange with the old data, before anything is
    // copied.
    SetFrame(1);
    if (!Source) {
        ClearSVG();
        ClearData();
        Changed();
        return;
    }
    // A TPicture is replaced by the graphic it holds; one holding none clears this picture like a
    // null source.
    if (auto* picture = dynamic_cast<TPicture*>(Source)) {
        Source = picture->GetGraphic();
        if (!Source) {
            Assign(nullptr);
            return;
        }
    }
    if (auto* html = dynamic_cast<THTMLPicture*>(Source)) {
        FStretched = html->FStretched;
        FFrame = html->FFrame;
        FID = html->FID;
        if (html->FHoldsSVG) {
            ClearData();
            // Take* copy from the current position, so the source is rewound first; otherwise only
            // its unread part would be copied.
            html->GetSourceStream().SetPosition(0);
            TakeSVGSource(html->GetSourceStream());
        } else {
            html->FDatastream.SetPosition(0);
            TakeRasterData(html->FDatastream);
        }
        // Only a source that holds something makes this picture non-empty.
        FIsEmpty = DataIsEmpty() && !FHoldsSVG;
        RefreshFrame();
        Changed();
        return;
    }
    if (auto* graphic = dynamic_cast<TGraphic*>(Source)) {
        // Any other graphic is serialised to memory and loaded back, so its format is detected
        // like any stream's.
        TMemoryStream stream;
        graphic->SaveToStream(stream);
        stream.SetPosition(0);
        LoadFromStream(stream);
        return;
    }
    Inherited::Assign(Source);
}

void THTMLPicture::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    if (!ACanvas)
        return;
    if (FHoldsSVG) {
        Inherited::Draw(ACanvas, Rect);
        return;
    }
    // FUndecodable stops retries on bytes that already failed; only new data, through DataChanged,
    // clears it.
    if (FIsEmpty || FUndecodable)
        return;
    // Painting never raises: a picture that cannot be decoded draws nothing.
    try {
        auto image = DecodePictureBytes(FDatastream);
        if (!image) {
            FUndecodable = true;
            return;
        }
        // Bitmaps are drawn through the canvas so that their transparency setting applies; other
        // formats are drawn by GDI+ on the canvas handle. Decoding happens at every draw.
        if (image->GetFormat() == ifBMP) {
            auto bmp = AutoTransparentBitmap(FDatastream);
            bmp->SetTransparent(GetTransparent());
            ACanvas->StretchDraw(Rect, bmp.get());
            return;
        }
        TGPGraphics graphics(ACanvas->GetHandle());
        // Stretching blends edge pixels outward; the picture keeps to its box.
        TGPRegion box(TGPRectF { float(Rect.Left), float(Rect.Top), float(Rect.Width()), float(Rect.Height()) });
        graphics.SetClip(&box, CombineModeIntersect);
        graphics.DrawImageRect(image.get(), Rect.Left, Rect.Top, Rect.Width(), Rect.Height());
    } catch (const Exception&) {
    }
}

void THTMLPicture::DrawSVG(TCanvas* ACanvas, int X, int Y, int W, int H)
{
    if (ACanvas && FHoldsSVG)
        GetSVG()->Draw(ACanvas, TRectF(float(X), float(Y), float(X) + float(W), float(Y) + float(H)), true);
}

void THTMLPicture::LoadFromResourceName(HINSTANCE Instance, const String& ResName)
{
    // A missing resource leaves the picture as it was.
    if (!FindResource(HMODULE(Instance), ResName.c_str(), RT_RCDATA))
        return;
    TResourceStream stream(Instance, ResName, RT_RCDATA);
    LoadFromStream(stream);
}

void THTMLPicture::LoadFromResourceID(HINSTANCE Instance, int ResID)
{
    auto stream = TResourceStream::CreateFromID(Instance, ResID, RT_RCDATA);
    LoadFromStream(*stream);
}

void THTMLPicture::LoadFromURL(const String& url)
{
    if (HasPrefix(url, u"RES://")) {
        FID = url;
        const String name = url.substr(6);
        if (!name.empty())
            LoadFromResourceName(nullptr, name);
    } else if (HasPrefix(url, u"FILE://")) {
        FID = url;
        LoadFromFile(url.substr(7));
    } else if (!FAsynch) {
        FURL = url;
        FID = url;
    } else if (!FThreadBusy) {
        FURL = url;
        FThreadBusy = true;
        TDownLoadThread::Start(this);
    }
}

bool THTMLPicture::GetIsGIF() const
{
    auto& data = const_cast<TMemoryStream&>(FDatastream);
    // Needs at least five bytes, with "GIF8" as the first four. The const_cast is there only
    // because Bytes takes a non-const stream.
    return data.GetSize() >= 5 && std::equal(Bytes(data), Bytes(data) + 4, "GIF8");
}

void THTMLPicture::CountFrames()
{
    FFramePositions.clear();
    const Byte* b = Bytes(FDatastream);
    const Int64 size = FDatastream.GetSize();
    // A graphic control extension (21 F9 04, five bytes) right before an
    // image descriptor (2C).
    for (Int64 p = 0; p + 9 < size; ++p)
        if (b[p] == 0x21 && b[p + 1] == 0xF9 && b[p + 2] == 4 && b[p + 8] == 0x2C)
            FFramePositions.push_back(p);
    // Each position is the 21 byte of an extension. Its delay word lies at +4 and the image
    // descriptor at +8, which GetFrameTime and RefreshFrame read.
    FFrameCount = int(FFramePositions.size());
}

int THTMLPicture::GetFrameCount()
{
    // Non-GIF data gives -1. A GIF is scanned once per data change, and the count is kept.
    if (!GetIsGIF())
        return -1;
    if (FFrameCount < 0)
        CountFrames();
    return FFrameCount;
}

int THTMLPicture::GetFrameTime(int i)
{
    if (GetFrameCount() < 0 || i < 1 || i > FFrameCount)
        return -1;
    return WordAt(FDatastream, FFramePositions[std::size_t(i - 1)] + 4);
}

void THTMLPicture::RefreshFrame()
{
    if (FHoldsSVG || DataIsEmpty())
        return;
    FFrameXPos = 0;
    FFrameYPos = 0;
    // Frames are known only once counted; until then the picture stays at its origin.
    if (GetIsGIF() && FFrameCount >= 1 && FFrame >= 1 && FFrame <= FFrameCount) {
        // The descriptor's left and top words follow its 2C byte, at +1 and +3.
        const Int64 descriptor = FFramePositions[std::size_t(FFrame - 1)] + 8;
        FFrameXPos = WordAt(FDatastream, descriptor + 1);
        FFrameYPos = WordAt(FDatastream, descriptor + 3);
    }
    // The size is decoded once per data. After a failure FSizeKnown stays false, and FUndecodable
    // keeps later calls from decoding again.
    if (FSizeKnown)
        return;
    FWidth = 0;
    FHeight = 0;
    if (FUndecodable)
        return;
    auto image = DecodePictureBytes(FDatastream);
    if (!image) {
        FUndecodable = true;
        return;
    }
    FWidth = int(image->GetWidth());
    FHeight = int(image->GetHeight());
    FSizeKnown = true;
}

void THTMLPicture::SetFrame(int Value)
{
    FFrame = Value;
    // The frame number is stored even without data; only with data is it applied and OnFrameChange
    // raised.
    if (DataIsEmpty())
        return;
    RefreshFrame();
    if (OnFrameChange)
        OnFrameChange(this);
}

void THTMLPicture::FrameNext()
{
    // Wraps to frame 1 after the last. With no counted frames (count -1 or 0) it always gives 1.
    FFrame = FFrame >= FFrameCount ? 1 : FFrame + 1;
}

// Wraps from frame 1 to the last counted frame, or stays at 1 when none are counted.
void THTMLPicture::FramePrev()
{
    // Without counted frames there is nothing to go back to.
    FFrame = FFrame > 1 ? FFrame - 1 : std::max(FFrameCount, 1);
}

bool THTMLPicture::Step()
{
    // Only animations with at least two counted frames step. Frames are counted through
    // GetFrameCount, not here.
    if (FFrameCount < 2 || FIsEmpty)
        return false;
    // FTimerCount counts calls, and FNextCount holds the delay units at which the next frame is
    // due; each call is worth 10 units. With a first delay of 5, the first call (0 < 5) only
    // counts and the second (10 ≥ 5) advances. A missing delay counts as 0.
    if (FNextCount == -1)
        FNextCount = std::max(GetFrameTime(FFrame), 0);
    // Halving keeps 10·FTimerCount − FNextCount unchanged. From 100,000,000 calls, 50,000,000 go
    // and 500,000,000 units go with them, so the next frame stays due after the same number of
    // calls.
    if (FTimerCount >= CounterLimit) {
        const int rebase = FTimerCount / 2;
        FTimerCount -= rebase;
        FNextCount -= rebase * 10;
    }
    // Widened so that the product cannot overflow int.
    if (Int64(FTimerCount) * 10 < FNextCount) {
        ++FTimerCount;
        return false;
    }
    FrameNext();
    RefreshFrame();
    FNextCount += std::max(GetFrameTime(FFrame), 0);
    ++FTimerCount;
    return true;
}

// ---- TDownLoadThread ----

void TDownLoadThread::Start(THTMLPicture* aHTMLPicture)
{
    auto* thread = new TDownLoadThread(aHTMLPicture);
    // The thread frees itself when it ends. If starting fails it never runs, so it is deleted here
    // and the error is passed on.
    thread->SetFreeOnTerminate(true);
    try {
        thread->TThread::Start();
    } catch (...) {
        delete thread;
        throw;
    }
}

// ---- THTMLPictureCache ----

THTMLPictureCache::~THTMLPictureCache() { ClearPictures(); }

THTMLPicture* THTMLPictureCache::AddPicture()
{
    // The cache owns each picture. The returned pointer stays valid until that slot is replaced or
    // the cache is cleared.
    FItems.push_back(std::make_unique<THTMLPicture>());
    return FItems.back().get();
}

THTMLPicture* THTMLPictureCache::FindPicture(const String& ID) const
{
    for (const auto& p : FItems)
        if (p && p->GetID() == ID)
            return p.get();
    return nullptr;
}

void THTMLPictureCache::ClearPictures() { FItems.clear(); }

bool THTMLPictureCache::Animate()
{
    bool changed = false;
    // Step is called before the ||, so every picture advances even after an earlier one reported a
    // change.
    for (const auto& p : FItems)
        changed = (p && p->Step()) || changed;
    return changed;
}

THTMLPicture* THTMLPictureCache::GetPicture(int Index) const
{
    if (Index < 0 || Index >= GetCount())
        RaiseListIndexError(Index);
    return FItems[std::size_t(Index)].get();
}

void THTMLPictureCache::SetPicture(int Index, THTMLPicture* Value)
{
    if (GetPicture(Index) == Value)
        return;
    // Owning one picture twice would free it twice.
    if (Value && std::any_of(FItems.begin(), FItems.end(), [Value](const auto& p) { return p.get() == Value; }))
        throw EListError(u"The picture is already in the cache");
    // The cache takes ownership of Value and frees the picture it replaces; null empties the slot.
    FItems[std::size_t(Index)].reset(Value);
}

// ---- TPictureItem ----

TPictureItem::TPictureItem(TCollection* Collection) : TCollectionItem(Collection) { }

TPictureItem::~TPictureItem() = default;

std::unique_ptr<TGraphic> TPictureItem::CreatePicture() { return std::make_unique<THTMLPicture>(); }

TGraphic* TPictureItem::GetPicture()
{
    // Made on first use, so a descendant's CreatePicture is the one called.
    if (!FPicture)
        FPicture = CreatePicture();
    return FPicture.get();
}

void TPictureItem::SetPicture(TGraphic* Value)
{
    // Copies the content into this item's own picture; Value stays with its owner.
    if (Value != GetPicture())
        GetPicture()->Assign(Value);
}

void TPictureItem::Assign(TPersistent* Source)
{
    auto* item = dynamic_cast<TPictureItem*>(Source);
    if (!item) {
        Inherited::Assign(Source);
        return;
    }
    FName = item->FName;
    FTag = item->FTag;
    // Name, tag and picture content are copied; each item keeps its own picture object.
    SetPicture(item->GetPicture());
}

TPictureContainer* TPictureItem::Container() const
{
    return GetCollection() ? dynamic_cast<TPictureContainer*>(GetCollection()->GetOwner()) : nullptr;
}

TPicture* TPictureItem::Bitmap()
{
    // The returned TPicture belongs to the container and is replaced by the next ScratchPictureOf
    // or FindBitmap call, so callers must not keep it.
    TPictureContainer* container = Container();
    return container ? container->ScratchPictureOf(GetPicture()) : nullptr;
}

// ---- TPictureCollection ----

TPictureCollection::TPictureCollection(TComponent* AOwner) : TLumOwnedCollection(AOwner) { }

bool TPictureCollection::Animate()
{
    bool changed = false;
    // Skips items whose picture is not a THTMLPicture. As in the cache, Step runs for every
    // remaining item.
    for (TPictureItem* item : *this)
        if (auto* picture = dynamic_cast<THTMLPicture*>(item->GetPicture()))
            changed = picture->Step() || changed;
    return changed;
}

// ---- TPictureContainer ----

TPictureContainer::TPictureContainer(TComponent* AOwner)
    : TComponent(AOwner)
    , FItems(CreateItems())
{
}

TPictureContainer::~TPictureContainer()
{
    Destroying();
    FControls.clear();
}

std::unique_ptr<TPictureCollection> TPictureContainer::CreateItems()
{
    return std::make_unique<TPictureCollection>(this);
}

void TPictureContainer::SetItems(TPictureCollection* Value)
{
    // The container keeps its own collection: a collection handed over stays
    // its giver's, and only its items are copied.
    if (Value && Value != FItems.get())
        FItems->Assign(Value);
}

int TPictureContainer::GetVersionNr() const
{
    return int((2u << 24) | (1u << 16) | (1u << 8) | 0u);
}

String TPictureContainer::GetVersion() const
{
    const auto v = std::uint32_t(GetVersionNr());
    return IntToStr(int(v >> 24)) + u"." + IntToStr(int((v >> 16) & 0xFF)) + u"." + IntToStr(int((v >> 8) & 0xFF)) + u"."
        + IntToStr(int(v & 0xFF));
}

TPictureItem* TPictureContainer::FindItem(const String& s) const
{
    // Returns the first item whose name matches, ignoring case; null when none does.
    for (TPictureItem* item : *FItems)
        if (AnsiSameText(item->GetName(), s))
            return item;
    return nullptr;
}

TGraphic* TPictureContainer::FindPicture(const String& s)
{
    TPictureItem* item = FindItem(s);
    return item ? item->GetPicture() : nullptr;
}

TPicture* TPictureContainer::ScratchPictureOf(TGraphic* graphic)
{
    // The old scratch picture is dropped before the new one wraps graphic, so only one exists at a
    // time.
    FPicture.reset();
    FPicture = std::make_unique<TPicture>();
    FPicture->SetGraphic(graphic);
    return FPicture.get();
}

TPicture* TPictureContainer::FindBitmap(const String& s)
{
    // A name that is not found still drops the previous scratch picture.
    FPicture.reset();
    TPictureItem* item = FindItem(s);
    return item ? ScratchPictureOf(item->GetPicture()) : nullptr;
}

void TPictureContainer::Changed()
{
    // A control repainting may register or leave; walk a copy.
    const std::vector<TControl*> controls = FControls;
    for (TControl* control : controls)
        if (std::find(FControls.begin(), FControls.end(), control) != FControls.end())
            control->Invalidate();
    if (OnChange)
        OnChange(this);
}

void TPictureContainer::RegisterControl(TControl* AControl)
{
    if (!AControl)
        return;
    // A control registered twice is listed twice; Notification removes all its entries.
    FControls.push_back(AControl);
    // A control on another form would otherwise go unnoticed when freed.
    AControl->FreeNotification(this);
}

void TPictureContainer::Notification(TComponent* AComponent, TOperation Operation)
{
    // On removal, every entry of that control goes before the inherited handling runs.
    if (Operation == opRemove)
        std::erase_if(FControls, [AComponent](TControl* c) { return static_cast<TComponent*>(c) == AComponent; });
    Inherited::Notification(AComponent, Operation);
}

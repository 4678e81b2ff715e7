/*
 * Implements OLE drag and drop for the grid: reading what a dropped data object offers, a drop
 * target that routes dropped data to hooks, a drop source, and a data object with its format
 * enumerator. Reading goes through TEnumFormats: HasFormat walks the object's enumerator and stops
 * on the matching entry, then Handle copies that entry's global memory and Fetch turns it into a
 * byte vector that the typed readers parse. The drop target decides at DragEnter whether it
 * accepts and which formats it saw; DragOver and Drop rely on that state. The cell block written
 * by MakeBlock and read by Stream has the same layout: a 4-byte count, 4 zero bytes, then the
 * stream's bytes.
 */
#include "grid/core/input/GridDragDrop.h"

#include <cstring>

#include "grid/core/settings/GridSettings.h"
#include "platform/rtl/Exceptions.h"
#include "platform/vcl/Forms.h"
#include "platform/win/Clipboard.h"
#include "platform/win/DragDrop.h"

QT_PUBLISHED(TDOUDropTarget)
QT_PUBLISHED(TDOUDropSource)
QT_PUBLISHED(TSourceDataObject)
QT_PUBLISHED(TSourceEnumFormatEtc)

const TDragDropFormats& DragDropFormats()
{
    // A static local is initialised once, so the formats are registered on the first call only and
    // every later call returns the same values.
    static const TDragDropFormats Formats = [] {
        TDragDropFormats F;
        F.RTF = CLIPFORMAT(RegisterClipboardFormat(u"Rich Text Format"));
        F.Col = CLIPFORMAT(RegisterClipboardFormat(u"Grid Column"));
        F.GridCells = CLIPFORMAT(RegisterClipboardFormat(u"TDedOzovedUrad Cells"));
        F.URL = CLIPFORMAT(RegisterClipboardFormat(u"UniformResourceLocator"));
        F.FileContents = CLIPFORMAT(RegisterClipboardFormat(u"FileContents") | 0x8000);
        F.FileGroupDescriptor = CLIPFORMAT(RegisterClipboardFormat(u"FileGroupDescriptor") | 0x8000);
        F.FileGroupDescriptorW = CLIPFORMAT(RegisterClipboardFormat(u"FileGroupDescriptorW") | 0x8000);
        return F;
    }();
    return Formats;
}

// Example: Effect COPY|MOVE without Ctrl gives MOVE; the same with Ctrl gives COPY; Effect COPY
// alone gives COPY.
DWORD KeyStateEffect(DWORD KeyState, DWORD Effect)
{
    if (KeyState & MK_CONTROL)
        return DROPEFFECT_COPY;
    return (Effect & DROPEFFECT_MOVE) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
}

// ---- TEnumFormats ----

TEnumFormats::TEnumFormats(IDataObject* ADataObject)
{
    // Registers the drag-and-drop formats before the object is read.
    DragDropFormats();
    SetDataObject(ADataObject);
}

TEnumFormats::~TEnumFormats() = default;

void TEnumFormats::SetDataObject(IDataObject* Value)
{
    FDataObject = TComPtr<IDataObject>(Value);
    // The old enumerator is dropped before the new one is asked for, so after a throw Next and
    // Reset return false instead of walking the earlier object.
    FEnum.reset();
    IEnumFORMATETC* E = nullptr;
    if (!Value || Value->EnumFormatEtc(DATADIR_GET, &E) != S_OK || !E)
        throw EAssertionFailed(u"Cannot get the format enumerator");
    FEnum = TComPtr<IEnumFORMATETC>::Adopt(E);
    Reset();
}

bool TEnumFormats::Reset()
{
    // Clearing FValid makes Handle refuse until Next has fetched an entry again.
    FValid = false;
    FCount = 0;
    if (!FEnum)
        return false;
    return FEnum->Reset() == S_OK;
}

bool TEnumFormats::Next()
{
    if (!FEnum)
        return false;
    ULONG Fetched = 0;
    FORMATETC F;
    // Valid only when exactly one entry came back; on failure FormatEtc keeps the previous entry
    // but FValid is false.
    FValid = FEnum->Next(1, &F, &Fetched) == S_OK && Fetched == 1;
    if (FValid) {
        FormatEtc = F;
        ++FCount;
    }
    return FValid;
}

bool TEnumFormats::HasFormat(CLIPFORMAT ClipFormat)
{
    // Always starts again from the first entry, and returns with the match as the current entry,
    // which is the entry Fetch and Files read right after.
    Reset();
    while (Next())
        if (FormatEtc.cfFormat == ClipFormat)
            return true;
    return false;
}

HGLOBAL TEnumFormats::Handle(DWORD Tymed)
{
    if (!FValid || !(FormatEtc.tymed & Tymed) || !FDataObject)
        return nullptr;
    // Asks for only the requested medium, not every medium the entry lists.
    FORMATETC F = FormatEtc;
    F.tymed = Tymed;
    STGMEDIUM M;
    if (FDataObject->GetData(&F, &M) != S_OK)
        return nullptr;
    // A medium of another kind or a null handle is released and treated as absent.
    if (M.tymed != TYMED_HGLOBAL || !M.hGlobal) {
        ReleaseStgMedium(&M);
        return nullptr;
    }
    // The medium may belong to the giver (a release object): hand the
    // caller a copy of its own.
    HGLOBAL Copy = HGLOBAL(OleDuplicateData(M.hGlobal, F.cfFormat, 0));
    ReleaseStgMedium(&M);
    return Copy;
}

bool TEnumFormats::Fetch(CLIPFORMAT Format, std::vector<std::uint8_t>& Bytes)
{
    // Cleared first, so any false return leaves Bytes empty.
    Bytes.clear();
    if (!HasFormat(Format))
        return false;
    HGLOBAL Block = GlobalHandle();
    if (!Block)
        return false;
    // GlobalSize may exceed the data written, so the readers below stop at a NUL or at the given
    // length rather than trusting the block's end.
    const std::size_t Size = GlobalSize(Block);
    if (const void* P = GlobalLock(Block)) {
        Bytes.assign(static_cast<const std::uint8_t*>(P), static_cast<const std::uint8_t*>(P) + Size);
        GlobalUnlock(Block);
    }
    // The block is the copy made by Handle, so it is freed here whether or not the lock succeeded.
    GlobalFree(Block);
    return true;
}

namespace {

// UTF-16 text up to its first NUL, within the bytes present (an odd last
// byte is no character).
String WideText(const std::vector<std::uint8_t>& Bytes)
{
    // Example: 7 bytes give 3 characters and the odd byte is dropped; without a NUL, find returns
    // npos and substr keeps the whole string.
    String S(Bytes.size() / 2, u'\0');
    if (!S.empty())
        std::memcpy(S.data(), Bytes.data(), S.size() * 2);
    return S.substr(0, S.find(u'\0'));
}

String AnsiText(const std::vector<std::uint8_t>& Bytes)
{
    // N stops at the first zero byte or at the end, so a block without a terminator is read in
    // full and never past its end.
    std::size_t N = 0;
    while (N < Bytes.size() && Bytes[N] != 0)
        ++N;
    return AnsiToString(std::string_view(reinterpret_cast<const char*>(Bytes.data()), N));
}

} // namespace

String TEnumFormats::Text()
{
    std::vector<std::uint8_t> B;
    return Fetch(CF_UNICODETEXT, B) ? WideText(B) : String();
}

String TEnumFormats::RTF()
{
    std::vector<std::uint8_t> B;
    return Fetch(DragDropFormats().RTF, B) ? AnsiText(B) : String();
}

String TEnumFormats::URI()
{
    std::vector<std::uint8_t> B;
    // Through the ANSI code page, as the URL format travels.
    return Fetch(DragDropFormats().URL, B) ? AnsiToString(StringToAnsi(WideText(B))) : String();
}

int TEnumFormats::Col()
{
    std::vector<std::uint8_t> B;
    // A block shorter than 4 bytes gives -1, the same value as no column.
    if (!Fetch(DragDropFormats().Col, B) || B.size() < 4)
        return -1;
    std::int32_t V = 0;
    std::memcpy(&V, B.data(), 4);
    return V;
}

std::unique_ptr<TMemoryStream> TEnumFormats::Stream()
{
    std::vector<std::uint8_t> B;
    if (!Fetch(DragDropFormats().GridCells, B) || B.size() < 8)
        return nullptr;
    std::int32_t N = 0;
    std::memcpy(&N, B.data(), 4);
    // Example: a 20-byte block holds 12 bytes after the header, so N = 12 passes and N = 13 is
    // refused. B.size() - 8 cannot wrap because the size was checked to be at least 8.
    if (N < 0 || std::size_t(N) > B.size() - 8)
        return nullptr;
    auto S = std::make_unique<TMemoryStream>();
    if (N > 0)
        S->Write(B.data() + 8, N);
    S->SetPosition(0);
    return S;
}

TStringList* TEnumFormats::Files()
{
    // The list belongs to this object and is refilled on each call, so a returned pointer shows
    // only the latest read.
    FFiles->Clear();
    if (!HasFile())
        return FFiles.get();
    HGLOBAL Block = GlobalHandle();
    if (!Block)
        return FFiles.get();
    std::vector<String> Names;
    // Names are added only when the whole list was read successfully.
    if (ReadDropFiles(Block, Names) == S_OK)
        for (const String& N : Names)
            FFiles->Add(N);
    GlobalFree(Block);
    return FFiles.get();
}

// ---- TDOUDropTarget ----

HRESULT TDOUDropTarget::DragEnter(IDataObject* DataObj, DWORD grfKeyState, POINTL pt, DWORD* dwEffect)
{
    (void)pt;
    // The target outlives one drag, so the state of the previous drag is cleared before the new
    // object is looked at.
    FIsURI = false;
    FOk = false;
    FDropFormats = {};
    try {
        // Throws when the object has no enumerator; the catch below then leaves FOk false.
        TEnumFormats F(DataObj);
        const bool Text = F.HasText(), File = F.HasFile(), RTF = F.HasRTF(), Col = F.HasCol(), URL = F.HasURL(),
                   Cells = F.HasGridCells();
        // Cells are accepted whatever the Accept flags say; RTF needs both RTF drops enabled and
        // AcceptText.
        FOk = (Text && AcceptText) || (File && AcceptFiles) || (RTF && RTFDropEnabled() && AcceptText)
            || (Col && AcceptCols) || (URL && AcceptURLs) || Cells;
        // Text, file, RTF, column and cell formats are recorded even when not accepted, so
        // DragMouseMove sees what is offered; the URL formats only when URLs are accepted.
        if (Text)
            FDropFormats.Include(dfText);
        if (File)
            FDropFormats.Include(dfFile);
        if (RTF)
            FDropFormats.Include(dfRTF);
        if (Col)
            FDropFormats.Include(dfCol);
        if (URL && AcceptURLs) {
            FDropFormats.Include(dfURL);
            FDropFormats.Include(dfURI);
        }
        if (Cells)
            FDropFormats.Include(dfGridCells);
    } catch (const EAssertionFailed&) {
        // An object without formats offers nothing to accept.
    }
    // A URL drag gets the link effect, and FIsURI keeps it for the following DragOver calls.
    if (dwEffect) {
        if (!FOk)
            *dwEffect = DROPEFFECT_NONE;
        else if (FDropFormats.Contains(dfURI)) {
            *dwEffect = DROPEFFECT_LINK;
            FIsURI = true;
        } else
            *dwEffect = KeyStateEffect(grfKeyState, *dwEffect);
    }
    // The enter hook runs whether or not the drag was accepted.
    DragMouseEnter();
    return S_OK;
}

HRESULT TDOUDropTarget::DragOver(DWORD grfKeyState, POINTL pt, DWORD* dwEffect)
{
    DWORD Effect = DROPEFFECT_NONE;
    // Recomputed on each move because the Ctrl key can change during the drag.
    if (FOk)
        Effect = FIsURI ? DROPEFFECT_LINK : KeyStateEffect(grfKeyState, dwEffect ? *dwEffect : 0);
    bool Allow = Effect != DROPEFFECT_NONE;
    // The hook can refuse by clearing Allow; setting it to true cannot turn a refused drag into an
    // accepted one, since Effect is already NONE.
    DragMouseMove(pt, Allow, FDropFormats);
    if (!Allow)
        Effect = DROPEFFECT_NONE;
    if (dwEffect)
        *dwEffect = Effect;
    return S_OK;
}

HRESULT TDOUDropTarget::DragLeave()
{
    // FOk and FDropFormats stay as they are; the next DragEnter resets them.
    FIsURI = false;
    DragMouseLeave();
    return S_OK;
}

HRESULT TDOUDropTarget::Drop(IDataObject* DataObj, DWORD grfKeyState, POINTL pt, DWORD* dwEffect)
{
    DWORD Effect = dwEffect ? *dwEffect : 0;
    // Acceptance was decided in DragEnter; a refused drag never reads the object.
    if (!FOk) {
        if (dwEffect)
            *dwEffect = DROPEFFECT_NONE;
        return S_OK;
    }
    try {
        TEnumFormats F(DataObj);
        // A URL takes precedence over every other format; the hook receives the object's Unicode
        // text, which is empty when the object has no text format.
        if (F.HasURL() && AcceptURLs) {
            DropURL(pt, F.Text());
        } else if (F.HasCol()) {
            DropCol(pt, F.Col());
        } else {
            // A cell block whose size does not hold together is no cells.
            std::unique_ptr<TMemoryStream> Cells = F.HasGridCells() && AcceptsCellStreams() ? F.Stream() : nullptr;
            if (Cells)
                DropStream(pt, std::move(Cells));
            else if (F.HasRTF() && RTFDropEnabled() && AcceptText)
                DropRTF(pt, F.RTF());
            else if (F.HasText() && AcceptText) {
                if (!DropText(pt, F.Text()))
                    Effect = DROPEFFECT_NONE;
            }
            // Files and addresses only where they are accepted (a refused
            // text still lets an accepted file list through).
            if (F.HasFile() && AcceptFiles)
                DropFiles(pt, F.Files());
            if (F.HasURL() && AcceptURLs)
                DropURL(pt, F.Text());
        }
    } catch (const EAssertionFailed&) {
        // An object without an enumerator drops silently with no effect.
        Effect = DROPEFFECT_NONE;
    } catch (const Exception&) {
        // A hook that failed (a dropped file that cannot be read) is
        // reported like any failure of an event; the drop had no effect.
        Effect = DROPEFFECT_NONE;
        // Application may be absent, and then the failure is not reported.
        if (Application)
            Application->HandleException(this);
    }
    // A successful drop still reports copy or move from the keys; a refused DropText or a failure
    // stays NONE.
    if (Effect != DROPEFFECT_NONE)
        Effect = KeyStateEffect(grfKeyState, Effect);
    if (dwEffect)
        *dwEffect = Effect;
    return S_OK;
}

// ---- TDOUDropSource ----

HRESULT TDOUDropSource::QueryContinueDrag(BOOL fEscapePressed, DWORD grfKeyState)
{
    // The hook runs on each poll, before Escape or the button are looked at.
    QueryDrag();
    // Escape is checked first, so it cancels even when the button was released in the same poll.
    if (fEscapePressed) {
        DragStopped();
        return DRAGDROP_S_CANCEL;
    }
    // Releasing the left button ends the drag with a drop.
    if (!(grfKeyState & MK_LBUTTON)) {
        DragStopped();
        return DRAGDROP_S_DROP;
    }
    return S_OK;
}

HRESULT TDOUDropSource::GiveFeedback(DWORD dwEffect)
{
    // Kept so RunDrag can turn the loop's result into a cancel when the last feedback had no
    // effect.
    FNoAccept = dwEffect == DROPEFFECT_NONE;
    CurrentEffect(dwEffect);
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

// ---- TSourceDataObject ----

TSourceDataObject::TSourceDataObject(const String& Text, const String& RTF, int Col, TStream* Stream)
    : FText(Text), FRTF(RTF), FCol(Col), FStream(Stream)
{
    DragDropFormats();
}

HRESULT TSourceDataObject::QueryGetData(const FORMATETC* format)
{
    // Only the content aspect with exactly the global-memory medium is served.
    if (!format || format->dwAspect != DVASPECT_CONTENT || format->tymed != TYMED_HGLOBAL)
        return DV_E_FORMATETC;
    const TDragDropFormats& D = DragDropFormats();
    const CLIPFORMAT F = format->cfFormat;
    if ((F == CF_TEXT || F == CF_UNICODETEXT) && !FText.empty())
        return S_OK;
    if (F == D.RTF && !FText.empty() && RTFDropEnabled())
        return S_OK;
    if (F == D.GridCells && FStream)
        return S_OK;
    // -1 means no column, so the column format is then refused.
    if (F == D.Col && FCol != -1)
        return S_OK;
    return DV_E_FORMATETC;
}

namespace {

HGLOBAL BlockOf(const void* Data, std::size_t Size, std::size_t Extra)
{
    // GHND allocates zeroed memory, so the Extra bytes past the data are zero and serve as the
    // terminator.
    HGLOBAL Block = GlobalAlloc(GHND, Size + Extra);
    if (!Block)
        return nullptr;
    // With no data the block consists only of the zeroed Extra bytes.
    if (Size > 0) {
        void* P = GlobalLock(Block);
        if (!P) {
            GlobalFree(Block);
            return nullptr;
        }
        std::memcpy(P, Data, Size);
        GlobalUnlock(Block);
    }
    return Block;
}

} // namespace

HGLOBAL TSourceDataObject::MakeBlock(CLIPFORMAT Format) const
{
    const TDragDropFormats& D = DragDropFormats();
    if (Format == CF_TEXT || Format == D.RTF) {
        // Sized from the encoded bytes, so characters of several bytes fit.
        const std::string Bytes = StringToAnsi(Format == CF_TEXT ? FText : FRTF);
        // One zero byte terminates the ANSI text.
        return BlockOf(Bytes.data(), Bytes.size(), 1);
    }
    if (Format == CF_UNICODETEXT)
        return BlockOf(FText.data(), FText.size() * 2, 2);
    if (Format == D.Col) {
        const std::int32_t V = FCol;
        // Four bytes, the length Col() requires on the reading side.
        return BlockOf(&V, 4, 0);
    }
    if (Format == D.GridCells) {
        const Int64 Size = FStream->GetSize();
        // Sizes outside this range are refused; the accepted ones fit the 32-bit count at the head
        // of the block.
        if (Size < 0 || Size > 0x7FFFFFF0)
            return nullptr;
        std::vector<std::uint8_t> Bytes(std::size_t(Size) + 8, 0);
        const std::int32_t N = std::int32_t(Size);
        std::memcpy(Bytes.data(), &N, 4);
        // Reads from the start and restores the old position, so each GetData gets the whole
        // stream and the caller's position is unchanged.
        const Int64 Old = FStream->GetPosition();
        FStream->SetPosition(0);
        const Int64 Read = Size > 0 ? FStream->Read(Bytes.data() + 8, Size) : 0;
        FStream->SetPosition(Old);
        // A short read gives no block rather than a partly filled one.
        if (Read != Size)
            return nullptr;
        return BlockOf(Bytes.data(), Bytes.size(), 0);
    }
    return nullptr;
}

HRESULT TSourceDataObject::GetData(const FORMATETC* format, STGMEDIUM* medium)
{
    if (!medium || QueryGetData(format) != S_OK)
        return DV_E_FORMATETC;
    HGLOBAL Block = MakeBlock(format->cfFormat);
    if (!Block)
        return DV_E_FORMATETC;
    // pUnkForRelease null hands the block to the receiver, who frees it through ReleaseStgMedium.
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = Block;
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

HRESULT TSourceDataObject::GetDataHere(const FORMATETC*, STGMEDIUM*) { return DV_E_FORMATETC; }

HRESULT TSourceDataObject::GetCanonicalFormatEtc(const FORMATETC*, FORMATETC* canonical)
{
    if (canonical)
        canonical->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT TSourceDataObject::SetData(const FORMATETC*, STGMEDIUM*, BOOL) { return DV_E_FORMATETC; }

HRESULT TSourceDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** result)
{
    if (!result)
        return E_INVALIDARG;
    *result = nullptr;
    if (direction != DATADIR_GET)
        return E_NOTIMPL;
    // The enumerator lists the column and the cells only when this object has them; the caller
    // receives one reference.
    auto* E = new TSourceEnumFormatEtc(FCol != -1, FStream != nullptr);
    E->AddRef();
    *result = E;
    return S_OK;
}

HRESULT TSourceDataObject::DAdvise(const FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT TSourceDataObject::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT TSourceDataObject::EnumDAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }

// ---- TSourceEnumFormatEtc ----

std::vector<CLIPFORMAT> TSourceEnumFormatEtc::Formats() const
{
    const TDragDropFormats& D = DragDropFormats();
    // The three text formats are always listed; QueryGetData refuses them when the text is empty.
    std::vector<CLIPFORMAT> F { CF_TEXT, CF_UNICODETEXT, D.RTF };
    if (FHasCol)
        F.push_back(D.Col);
    if (FHasGridCells)
        F.push_back(D.GridCells);
    return F;
}

HRESULT TSourceEnumFormatEtc::Next(ULONG count, FORMATETC* formats, ULONG* fetched)
{
    if (fetched)
        *fetched = 0;
    if (count > 0 && !formats)
        return E_INVALIDARG;
    const std::vector<CLIPFORMAT> F = Formats();
    ULONG n = 0;
    // FIndex persists between calls. Example: with a column and cells there are 5 formats; Next(3)
    // returns 3 and S_OK, a second Next(3) returns 2 and S_FALSE.
    while (n < count && std::size_t(FIndex) < F.size()) {
        FORMATETC& E = formats[n++];
        E = FORMATETC();
        E.cfFormat = F[std::size_t(FIndex++)];
        E.ptd = nullptr;
        E.dwAspect = DVASPECT_CONTENT;
        E.lindex = -1;
        E.tymed = TYMED_HGLOBAL;
    }
    if (fetched)
        *fetched = n;
    return n == count ? S_OK : S_FALSE;
}

HRESULT TSourceEnumFormatEtc::Skip(ULONG count)
{
    const int Size = int(Formats().size());
    // Example: 3 formats, FIndex 1, Skip(5): 2 remain, fewer than 5, so FIndex goes to 3 and
    // S_FALSE is returned.
    if (ULONG(Size - FIndex) < count) {
        FIndex = Size;
        return S_FALSE;
    }
    FIndex += int(count);
    return S_OK;
}

HRESULT TSourceEnumFormatEtc::Reset()
{
    FIndex = 0;
    return S_OK;
}

HRESULT TSourceEnumFormatEtc::Clone(IEnumFORMATETC** result)
{
    if (!result)
        return E_INVALIDARG;
    // The clone starts at the same position as this enumerator.
    auto* E = new TSourceEnumFormatEtc(FHasCol, FHasGridCells, FIndex);
    E->AddRef();
    *result = E;
    return S_OK;
}

// ---- starting a drag ----

namespace {

HRESULT RunDrag(TDOUDropSource* DropSource, TSourceDataObject* Data, DWORD OKEffects, DWORD& Effect)
{
    // Both objects are held in smart pointers for the length of the drag loop.
    TComPtr<TSourceDataObject> Hold(Data);
    TComPtr<TDOUDropSource> Source(DropSource);
    const HRESULT Result = DoDragDrop(Data, DropSource, OKEffects, &Effect);
    // A drop whose last feedback showed no effect is reported as a cancel, whatever the loop
    // returned.
    if (DropSource && DropSource->GetNoAccept())
        return DRAGDROP_S_CANCEL;
    return Result;
}

} // namespace

HRESULT StartTextDoDragDrop(TDOUDropSource* DropSource, const String& Text, const String& RTF, TStream* Stream,
    DWORD OKEffects, DWORD& Effect)
{
    // -1: the text drag carries no column.
    return RunDrag(DropSource, new TSourceDataObject(Text, RTF, -1, Stream), OKEffects, Effect);
}

HRESULT StartColDoDragDrop(TDOUDropSource* DropSource, int Column, DWORD OKEffects, DWORD& Effect)
{
    // No text and no stream, so only the column format can be served.
    return RunDrag(DropSource, new TSourceDataObject(String(), String(), Column, nullptr), OKEffects, Effect);
}

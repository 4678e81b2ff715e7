// The utilities that deal with the platform: image formats, DPI, fonts,
// forms, paths, the shell, messages and debug output.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <system_error>
#include <thread>

#include "foundation/LumPersistence.h"
#include "foundation/VuzErazs.h"
#include "platform/net/WinInet.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/MathUtils.h"
#include "platform/rtl/Resources.h"
#include "platform/rtl/StringList.h"
#include "platform/vcl/Forms.h"
#include "platform/vcl/GIFImg.h"
#include "platform/vcl/JPEG.h"
#include "platform/vcl/Metafile.h"
#include "platform/vcl/PngImage.h"
#include "platform/vcl/WICImage.h"
#include "platform/win/Clipboard.h"
#include "platform/win/Input.h"

using namespace net;

// The child process spawned below receives this process's environment through it.
extern char** environ;

// These stay zero until the start-up object below registers them, so code that runs earlier in
// static initialisation sees zero.
Word CF_RICHEDITORTEXT = 0;
Word CF_LUMCLIPBOARDSTREAM = 0;
Word CF_RTF = 0;
Word CF_HTML = 0;
Word CF_LUMBITMAP = 2;

namespace {

// Format ids are stored as Word, so an id above 0xFFFF throws ERangeError instead of being
// truncated.
Word RegisterFormat16(const String& name)
{
    const UINT id = RegisterClipboardFormat(name);
    if (id > 0xFFFF)
        throw ERangeError(u"Range check error");
    return Word(id);
}

// Start-up: the clipboard formats.
struct TVuzErazsStartup {
    // Runs during static initialisation, before any code in this file uses the format ids.
    TVuzErazsStartup()
    {
        CF_RICHEDITORTEXT = RegisterFormat16(u"RichEditorText");
        CF_LUMCLIPBOARDSTREAM = RegisterFormat16(u"TLumClipBoard.StreamFormat");
        CF_RTF = RegisterFormat16(u"Rich Text Format");
        CF_HTML = RegisterFormat16(u"HTML Format");
    }
} VuzErazsStartup;

// Only the first Count entries of Bytes are compared; the rest is padding.
struct TImageSignature {
    const char16_t* Extension;
    int Count;
    std::array<Byte, 4> Bytes;
};

// First match wins. Every JPEG starts FF D8 FF whatever marker follows, so
// the JPEG row compares three bytes.
const TImageSignature ImageSignatures[] = {
    { u".gif", 3, { 0x47, 0x49, 0x46, 0 } },
    { u".bmp", 2, { 0x42, 0x4D, 0, 0 } },
    { u".png", 4, { 0x89, 0x50, 0x4E, 0x47 } },
    { u".tiff", 3, { 0x49, 0x49, 0x2A, 0 } },
    { u".tiff", 3, { 0x4D, 0x4D, 0x00, 0 } },
    { u".jpg", 3, { 0xFF, 0xD8, 0xFF, 0 } },
    { u".unknown", 4, { 0x00, 0x00, 0x01, 0x00 } },
    { u".empty", 4, { 0x00, 0x00, 0x00, 0x00 } },
};

// Hands the target to the desktop's opener and returns at once. Where no
// desktop is recognised the opener runs a browser in the foreground until it
// is closed, so nothing here waits for it: it runs in a session of its own
// (signals of ours, Ctrl+C among them, do not reach it), with default signal
// handling and none of our files, and a thread of its own reaps it.
void RunDetached(const String& target)
{
    // The target is passed to xdg-open as one UTF-8 argument, and posix_spawnp finds xdg-open
    // through PATH.
    const std::string arg = StringToUtf8(target);
    const char* argv[] = { "xdg-open", arg.c_str(), nullptr };
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    // An empty signal mask plus default handling for every signal keeps our blocked and ignored
    // signals from carrying over to the child.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptors from 3 upward are closed in the child, so only standard input, output and error
    // remain open.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, "xdg-open", &actions, &attr, const_cast<char* const*>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    // When the spawn fails, nothing is reported and no thread is started.
    if (rc != 0)
        return;
    try {
        std::thread([pid] {
            // Waiting reaps the finished opener so it does not linger as a zombie process. EINTR
            // restarts the wait, and any other error ends the thread.
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the opener is reaped when this process ends.
    }
}

} // namespace

// ---- images ----

String TVuzErazs::GetImageType(TStream& AData, bool AResetPosition)
{
    // The position is restored on every path, so AResetPosition only decides whether the four
    // bytes come from the start or from the current position.
    const Int64 saved = AData.GetPosition();
    if (AResetPosition)
        AData.SetPosition(0);
    std::array<Byte, 4> head {};
    const Int64 got = AData.Read(head.data(), 4);
    AData.SetPosition(saved);
    // Fewer than four readable bytes give an empty string, even for a format whose signature is
    // shorter.
    if (got < 4)
        return {};
    // Rows are tried in table order, each comparing only its first Count bytes with the head. The
    // result is the row's extension, including the dot.
    for (const auto& sig : ImageSignatures)
        if (std::equal(sig.Bytes.begin(), sig.Bytes.begin() + sig.Count, head.begin()))
            return sig.Extension;
    return {};
}

// The picture is saved to memory in its own format, and the bytes are inspected from the start.
String TVuzErazs::GetImageType(TPicture& ABitmap, bool)
{
    TMemoryStream stream;
    ABitmap.SaveToStream(stream);
    return GetImageType(stream, true);
}

// Sets GraphicClass to the class that can load the bytes and returns true, or sets it to null and
// returns false.
bool TVuzErazs::FindGraphicClass(const void* Buffer, Int64 BufferSize, TClass& GraphicClass)
{
    GraphicClass = nullptr;
    if (!Buffer || BufferSize <= 0)
        return false;
    const auto* b = static_cast<const Byte*>(Buffer);
    auto has = [&](Int64 offset, std::initializer_list<Byte> bytes) {
        // A test that would reach past BufferSize is false, so a short buffer never causes a read
        // out of range.
        if (offset + Int64(bytes.size()) > BufferSize)
            return false;
        return std::equal(bytes.begin(), bytes.end(), b + offset);
    };
    // "II" or "MM" starts a TIFF, or else nothing this function knows.
    if (has(0, { 'I', 'I' })) {
        if (!has(2, { 42, 0 }))
            return false;
        GraphicClass = TWICImage::StaticClassInfo();
        return true;
    }
    if (has(0, { 'B', 'M' })) {
        GraphicClass = TBitmap::StaticClassInfo();
        return true;
    }
    if (has(0, { 'M', 'M' })) {
        if (!has(2, { 0, 42 }))
            return false;
        GraphicClass = TWICImage::StaticClassInfo();
        return true;
    }
    if (has(0, { 0xFF, 0xD8 })) {
        GraphicClass = TJPEGImage::StaticClassInfo();
        return true;
    }
    if (has(0, { 0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A })) {
        GraphicClass = TPngImage::StaticClassInfo();
        return true;
    }
    // A placeable Windows metafile, or an enhanced one (record type 1, " EMF" at 40).
    if (has(0, { 0xD7, 0xCD, 0xC6, 0x9A }) || (has(0, { 1, 0, 0, 0 }) && has(40, { ' ', 'E', 'M', 'F' }))) {
        GraphicClass = TMetafile::StaticClassInfo();
        return true;
    }
    if (has(0, { 'G', 'I', 'F' })) {
        GraphicClass = TGIFImage::StaticClassInfo();
        return true;
    }
    // Tried last because it checks only two bytes, at offset 2.
    if (has(2, { 0x01, 0x00 })) {
        GraphicClass = TIcon::StaticClassInfo();
        return true;
    }
    return false;
}

// Returns null for a missing or empty picture and for bytes that match no class. JPEG data is
// returned byte for byte; anything else is drawn onto a background and encoded.
std::unique_ptr<TMemoryStream> TVuzErazs::ConvertBitmapToJPEGStream(TPicture* ABitmap, float AQuality,
    TColor ABackgroundColor)
{
    if (!ABitmap || !ABitmap->GetGraphic())
        return nullptr;
    TMemoryStream source;
    ABitmap->SaveToStream(source);
    TClass cls = nullptr;
    if (!FindGraphicClass(source.GetMemory(), source.GetSize(), cls))
        return nullptr;
    auto result = std::make_unique<TMemoryStream>();
    if (cls == TJPEGImage::StaticClassInfo()) {
        // A count of 0 copies the whole source, and AQuality is not checked on this path.
        result->CopyFrom(source, 0);
        return result;
    }
    // AQuality is a fraction scaled to a percentage: 0.75 gives 75. A value of 0.004 rounds to 0,
    // and NaN or infinity becomes 0, so both throw.
    const double scaled = double(AQuality) * 100;
    const Int64 quality = std::isfinite(scaled) ? RoundHalfEven(scaled) : 0;
    if (quality < 1 || quality > 100)
        throw ERangeError(u"Range check error");
    std::unique_ptr<TGraphic> graphic(static_cast<TGraphic*>(cls->Create(nullptr)));
    source.SetPosition(0);
    graphic->LoadFromStream(source);
    TBitmap bitmap(graphic->GetWidth(), graphic->GetHeight());
    TColor background = ABackgroundColor;
    // clNone or -1 means there is no background colour, so white is used instead.
    if (background == clNone || background == -1)
        background = clWhite;
    bitmap.GetCanvas()->GetBrush()->SetColor(background);
    // The whole bitmap is filled before the graphic is drawn, so the background shows through any
    // transparent pixels.
    bitmap.GetCanvas()->FillRect(TRect { 0, 0, graphic->GetWidth(), graphic->GetHeight() });
    bitmap.GetCanvas()->Draw(0, 0, graphic.get());
    TJPEGImage jpeg;
    jpeg.Assign(&bitmap);
    jpeg.SetCompressionQuality(int(quality));
    jpeg.Compress();
    jpeg.SaveToStream(*result);
    return result;
}

// Returns an empty stream, not an error, when the Content-Type does not contain "image" in any
// letter case. Failing to start WinInet or to open the URL throws.
std::unique_ptr<TMemoryStream> TVuzErazs::DownloadImage(const String& AURL)
{
    // Both handles are closed whatever happens.
    struct THandle {
        HINTERNET h { nullptr };
        ~THandle()
        {
            if (h)
                InternetCloseHandle(h);
        }
    };
    auto result = std::make_unique<TMemoryStream>();
    THandle session { InternetOpen(u"TVuzErazs", INTERNET_OPEN_TYPE_PRECONFIG) };
    if (!session.h)
        throw Exception(u"Unable to initialize Wininet");
    // Reload, no cache write, pragma no-cache.
    THandle request { InternetOpenUrl(session.h, AURL, {}, 0x84000100) };
    if (!request.h)
        throw Exception(u"Cannot open URL " + AURL);
    String contentType;
    HttpQueryInfo(request.h, HTTP_QUERY_CONTENT_TYPE, contentType);
    if (StrUpper(contentType).find(u"IMAGE") != String::npos) {
        std::array<Byte, 1025> block {};
        DWORD read = 0;
        // Reading stops at the first failed call or zero-byte read and keeps whatever arrived
        // before it.
        while (InternetReadFile(request.h, block.data(), DWORD(block.size()), &read) && read > 0)
            result->WriteBuffer(block.data(), read);
    }
    return result;
}

std::unique_ptr<TResourceStream> TVuzErazs::GetResourceStream(const String& AResourceName, HINSTANCE AInstance)
{
    // A missing RCDATA resource gives null instead of a stream.
    if (!FindResource(AInstance, AResourceName.c_str(), RT_RCDATA))
        return nullptr;
    return std::make_unique<TResourceStream>(AInstance, AResourceName, RT_RCDATA);
}

std::unique_ptr<TResourceStream> TVuzErazs::GetResourceStream(const String& AResourceName)
{
    return GetResourceStream(AResourceName, GetHInstance());
}

HINSTANCE TVuzErazs::GetHInstance()
{
    // The program is one module; resources are looked up by name and type.
    return reinterpret_cast<HINSTANCE>(std::uintptr_t(0x400000));
}

// ---- DPI and fonts ----

float TVuzErazs::GetDPIScale(TComponent* AOwner, int ADefaultDPI)
{
    // The form is looked for first in the owner itself, then in the control's parent form, then
    // along the owner chain; with no owner, the main form is used. A missing or unscaled form
    // gives 1. Otherwise the result is the monitor's ppi over ADefaultDPI, for example 144 / 96 =
    // 1.5.
    TCustomForm* form = nullptr;
    if (AOwner) {
        form = dynamic_cast<TCustomForm*>(AOwner);
        if (!form)
            if (auto* control = dynamic_cast<TControl*>(AOwner))
                form = ::GetParentForm(control);
        if (!form)
            form = GetOwnerForm(AOwner);
    } else if (Application) {
        form = Application->GetMainForm();
    }
    // Every form of the framework has a canvas.
    if (!form || !form->GetScaled())
        return 1;
    // A non-positive default means 96, and a form without a monitor also counts as 96 ppi.
    if (ADefaultDPI <= 0)
        ADefaultDPI = 96;
    TMonitor* monitor = form->GetMonitor();
    const int ppi = monitor ? monitor->GetPixelsPerInch() : 96;
    return float(ppi) / float(ADefaultDPI);
}

bool TVuzErazs::IsHighDPIScale(TComponent* AOwner, int ADefaultDPI)
{
    // True only for a scale strictly above 1, so exactly 96 ppi does not count as high.
    return GetDPIScale(AOwner, ADefaultDPI) > 1;
}

void TVuzErazs::ScaleForDPI(TControl* AControl, int ADPI)
{
    if (AControl)
        AControl->ScaleForPPI(ADPI);
}

namespace {
// Sets each descendant control's font height back to its 96-ppi equivalent. It recurses into
// containers but stops at nested forms and everything inside them. For example, height -16 at 144
// ppi becomes MulDivInt(-16, 96, 144) = -11.
void RescaleFonts(TWinControl* parent)
{
    for (int i = 0; i < parent->GetControlCount(); ++i) {
        TControl* c = parent->GetControl(i);
        if (dynamic_cast<TCustomForm*>(c))
            continue;
        if (TFont* f = c->GetFont())
            f->SetHeight(TVuzErazs::MulDivInt(f->GetHeight(), 96, f->GetPixelsPerInch()));
        if (auto* w = dynamic_cast<TWinControl*>(c))
            RescaleFonts(w);
    }
}
}

void TVuzErazs::ScaleForCurrentDPI(TCustomForm* AForm)
{
    if (!AForm)
        return;
    // Fonts are brought back to 96 ppi before ScaleForPPI, so the scaling starts from that base.
    RescaleFonts(AForm);
    TMonitor* monitor = AForm->GetMonitor();
    AForm->ScaleForPPI(monitor ? monitor->GetPixelsPerInch() : 96);
    // Only this exact class name is matched, not its descendants, and its width and height are
    // multiplied by the scale as well.
    if (AForm->ClassName() == u"TLumCustomPopupForm") {
        const double scale = GetDPIScale(AForm, 96);
        AForm->SetWidth(RoundToInt(AForm->GetWidth() * scale));
        AForm->SetHeight(RoundToInt(AForm->GetHeight() * scale));
    }
}

int TVuzErazs::MulDivInt(int nNumber, int nNumerator, int nDenominator)
{
    // A zero denominator gives -1. The product is formed in 64 bits so it cannot overflow int: 5 *
    // 3 / 2 = 7.5 gives 8, and -16 * 96 / 144 = -10.67 gives -11.
    if (nDenominator == 0)
        return -1;
    const double q = double(Int64(nNumber) * Int64(nNumerator)) / nDenominator;
    // Half away from zero, saturated to the integer range.
    const double r = q < 0 ? std::ceil(q - 0.5) : std::floor(q + 0.5);
    return int(std::clamp(r, double(INT_MIN), double(INT_MAX)));
}

float TVuzErazs::MulDivSingle(int nNumber, int nNumerator, int nDenominator)
{
    // Works like MulDivInt but without rounding; a zero denominator also gives -1.
    if (nDenominator == 0)
        return -1;
    return float(double(Int64(nNumber) * Int64(nNumerator)) / nDenominator);
}

void TVuzErazs::SetFontSize(TFont* AFont, float ASize, float AScaleFactor)
{
    if (!AFont)
        return;
    // ASize is in pixels at 96 ppi, and AScaleFactor is a multiple of 96. A size of 16 at scale
    // 1.5 gives 12 points and 144 dpi, so the height is -MulDivInt(12, 144, 72) = -24.
    const int points = RoundToInt(ASize / 96.0 * 72.0);
    const int dpi = RoundToInt(AScaleFactor * 96.0);
    AFont->SetHeight(-MulDivInt(points, dpi, 72));
}

void TVuzErazs::GetFonts(TStringList& FontList)
{
    FontList.BeginUpdate();
    FontList.Clear();
    String previous;
    // A name is skipped only when it equals, ignoring case, the name just before it. Duplicates
    // that are not next to each other are kept.
    for (const String& name : Screen->GetFonts()) {
        if (!previous.empty() && StrLower(previous) == StrLower(name))
            continue;
        FontList.Add(name);
        previous = name;
    }
    FontList.EndUpdate();
    FontList.Sort();
}

// ---- forms, paths, shell ----

TCustomForm* TVuzErazs::GetOwnerForm(TComponent* AComponent)
{
    if (!AComponent)
        return nullptr;
    // The search starts at the component's owner, so a form passed in is never returned for
    // itself.
    for (TComponent* c = AComponent->GetOwner(); c; c = c->GetOwner())
        if (auto* form = dynamic_cast<TCustomForm*>(c))
            return form;
    return nullptr;
}

TCustomForm* TVuzErazs::GetParentForm(TControl* AControl)
{
    return AControl ? ::GetParentForm(AControl) : nullptr;
}

String TVuzErazs::GetTempPath()
{
    return AddForwardslash(GetTempDirectory());
}

String TVuzErazs::GetAppPath()
{
    char buffer[4096] = {};
    // readlink does not terminate the text, so its returned length is used and one byte of the
    // buffer is kept spare. A failure gives an empty string.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    return AddForwardslash(ExtractFilePath(Utf8ToString(std::string(buffer, std::size_t(n)))));
}

String TVuzErazs::GetDocumentsPath()
{
    // XDG_DOCUMENTS_DIR is used exactly as the environment holds it, with no slash added.
    // Otherwise the path is HOME plus "Documents", and with neither variable an EOSError is
    // thrown.
    String dir = GetEnvironmentVariable(u"XDG_DOCUMENTS_DIR");
    if (dir.empty()) {
        const String home = GetEnvironmentVariable(u"HOME");
        if (home.empty())
            throw EOSError(u"The documents folder is unknown (HOME is not set)");
        dir = AddForwardslash(home) + u"Documents";
    }
    return dir;
}

String TVuzErazs::AddBackslash(const String& AValue)
{
    // An empty path stays empty rather than becoming a lone separator.
    if (AValue.empty() || AValue.back() == u'\\')
        return AValue;
    return AValue + u"\\";
}

String TVuzErazs::AddForwardslash(const String& AValue)
{
    if (AValue.empty() || AValue.back() == u'/')
        return AValue;
    return AValue + u"/";
}

void TVuzErazs::OpenFile(const String& AFile, TControl*)
{
    // Returns before the file is opened, and failures of the opener are never reported.
    RunDetached(AFile);
}

void TVuzErazs::OpenURL(const String& AURL)
{
    RunDetached(AURL);
}

void TVuzErazs::Log(const String& AMessage)
{
    // Each message goes to standard error as UTF-8 on its own line.
    std::fprintf(stderr, "%s\n", StringToUtf8(AMessage).c_str());
}

std::unique_ptr<TComponent> TVuzErazs::Clone(TComponent* AComponent)
{
    if (!AComponent)
        return nullptr;
    // The copy has no owner and belongs to the caller.
    std::unique_ptr<TComponent> copy(static_cast<TComponent*>(AComponent->ClassType()->Create(nullptr)));
    // The copy takes every published property, also those a control leaves
    // out of its settings (size, place, hint, ...), and the empty name, so
    // it cannot clash with the original's.
    const String name = AComponent->GetName();
    AComponent->SetName(String());
    try {
        TLumPersistence::CopyProperties(AComponent, copy.get());
    } catch (...) {
        // The original's name is restored on both paths, so a failed copy leaves it as it was.
        AComponent->SetName(name);
        throw;
    }
    AComponent->SetName(name);
    return copy;
}

TPointF TVuzErazs::GetMousePos()
{
    POINT p {};
    GetCursorPos(p);
    return { float(p.X), float(p.Y) };
}

TDateTime TVuzErazs::EpochToDateTime(const String& AEpoch)
{
    // The text is a count of whole seconds since the Unix epoch, parsed with StrToInt64.
    return UnixToDateTime(StrToInt64(AEpoch));
}

String TVuzErazs::FormatBytesAsString(double ASize)
{
    static const char16_t* const Units[] = { u"Bytes", u"KB", u"MB", u"GB", u"TB" };
    // The negated comparison also catches NaN, so NaN and any value at or below -1 return an empty
    // string.
    if (!(ASize > -1))
        return {};
    int divisions = 0;
    // 1536 is divided once to 1.5 and gives "1.50 KB"; 500 stays as "500 Bytes" with no fixed
    // decimals.
    while (ASize >= 1024 && divisions < 4) {
        ASize /= 1024;
        ++divisions;
    }
    // Beyond terabytes the number simply grows in TB.
    const String number = divisions == 0 ? FloatToStr(ASize) : FormatFloat(u"0.00", ASize);
    return number + u" " + Units[divisions];
}

String TVuzErazs::FormatVersionNumber(Byte AMajor, Byte AMinor, Byte ARelease, Byte ABuild)
{
    return IntToStr(AMajor) + u"." + IntToStr(AMinor) + u"." + IntToStr(ARelease) + u"." + IntToStr(ABuild);
}

// ---- pictures as text ----

String TVuzErazs::SaveBitmapToBase64(TPicture* ABitmap, bool AURL)
{
    // A missing or empty picture gives an empty string. Otherwise the graphic's bytes are encoded
    // in the graphic's own format.
    if (!ABitmap || !ABitmap->GetGraphic() || ABitmap->GetGraphic()->Empty())
        return {};
    TMemoryStream stream;
    ABitmap->GetGraphic()->SaveToStream(stream);
    return SaveStreamToBase64(stream, AURL);
}

void TVuzErazs::LoadBitmapFromBase64(StringView ABase64, TPicture* ABitmap, bool AURL)
{
    if (!ABitmap)
        return;
    StringView text = ABase64;
    // Everything up to and including ";base64," is dropped, so "data:image/png;base64,AAAA"
    // decodes just "AAAA"; 8 is the length of that marker.
    const std::size_t marker = text.find(u";base64,");
    if (marker != StringView::npos)
        text = text.substr(marker + 8);
    TMemoryStream stream;
    LoadStreamFromBase64(text, stream, AURL);
    stream.SetPosition(0);
    ABitmap->LoadFromStream(stream);
}

String TVuzErazs::SaveBitmapToHexStr(TPicture* ABitmap)
{
    if (!ABitmap || !ABitmap->GetGraphic() || ABitmap->GetGraphic()->Empty())
        return {};
    TMemoryStream stream;
    ABitmap->GetGraphic()->SaveToStream(stream);
    return SaveStreamToHexStr(stream);
}

void TVuzErazs::LoadBitmapFromHexStr(StringView AHexStr, TPicture* ABitmap)
{
    if (!ABitmap)
        return;
    // The hex text is decoded first. Decoded bytes that contain ";base64," anywhere are refused,
    // as are bytes that match no graphic class, and in both cases the picture stays unchanged.
    const TBytes bytes = HexStrToBytes(AHexStr);
    const std::string_view asText(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (asText.find(";base64,") != std::string_view::npos)
        return;
    TClass cls = nullptr;
    if (!FindGraphicClass(bytes.data(), Int64(bytes.size()), cls))
        return;
    // A graphic of the detected class loads the bytes, and the picture copies it through Assign.
    std::unique_ptr<TGraphic> graphic(static_cast<TGraphic*>(cls->Create(nullptr)));
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), Int64(bytes.size()));
    stream.SetPosition(0);
    graphic->LoadFromStream(stream);
    ABitmap->Assign(graphic.get());
}

namespace {

struct TBitmapFactories {
    TVuzErazs::TBitmapFromBase64 FromBase64;
    TVuzErazs::TBitmapFromHexStr FromHexStr;
};

TBitmapFactories& BitmapFactories()
{
    // A function-local static is built on first use, so registration also works from other files'
    // static initialisation.
    static TBitmapFactories factories;
    return factories;
}

[[noreturn]] void NoBitmapFactory()
{
    throw Exception(u"No picture class is registered to make a picture from text");
}

} // namespace

void TVuzErazs::RegisterBitmapFactories(TBitmapFromBase64 AFromBase64, TBitmapFromHexStr AFromHexStr)
{
    // Both factories are replaced together, and if either is empty, its Create function throws.
    BitmapFactories() = { std::move(AFromBase64), std::move(AFromHexStr) };
}

TVuzErazs::TLumBitmapPtr TVuzErazs::CreateBitmapFromBase64(StringView ABase64, bool AURL)
{
    const auto& make = BitmapFactories().FromBase64;
    if (!make)
        NoBitmapFactory();
    return make(ABase64, AURL);
}

TVuzErazs::TLumBitmapPtr TVuzErazs::CreateBitmapFromHexStr(StringView AHexStr)
{
    const auto& make = BitmapFactories().FromHexStr;
    if (!make)
        NoBitmapFactory();
    return make(AHexStr);
}

/*
 * Maps file paths to indexes in a 16-pixel and a 32-pixel image list of file-kind icons, held by
 * one process-wide instance built on first use. Building it reads the shared MIME database's
 * extension globs and generic icon names from every XDG data folder, then adds the document,
 * folder and program kinds before any other. Later kinds are added on first request, taking a
 * themed PNG when the theme has both sizes and otherwise the index of their fallback TSystemIcon.
 * SystemIconIndex picks directory, extension kind, executable or document, in that order.
 */
#include "platform/vcl/ShellIcons.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unordered_map>
#include <vector>

#include "platform/gdi/Codecs.h"
#include "platform/rtl/FileUtils.h"
#include "platform/rtl/SysUtils.h"

namespace {

constexpr int SmallSize = 16, LargeSize = 32;

// The folders of shared data: $XDG_DATA_DIRS, by default /usr/local/share and /usr/share.
std::vector<std::string> DataDirs()
{
    const char* env = std::getenv("XDG_DATA_DIRS");
    std::string list = env && *env ? env : "/usr/local/share:/usr/share";
    std::vector<std::string> dirs;
    // Looping while start <= size also visits the piece after a trailing colon; empty pieces are
    // skipped, so "/a::/b:" gives "/a" and "/b".
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(':', start), list.size());
        if (end > start)
            dirs.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return dirs;
}

std::string Lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

// An icon drawn here, for kinds the icon theme does not have: a page with a
// folded corner, a folder, a window.
TImageFrame DrawnIcon(TSystemIcon kind, int size)
{
    TImageFrame f;
    f.Width = f.Height = size;
    f.Pixels.assign(std::size_t(size) * std::size_t(size), 0);
    // Shapes are laid out on a 16-unit grid scaled by u, so at 32 pixels each unit covers 2x2
    // pixels.
    const int u = size / 16;
    auto fill = [&](int l, int t, int r, int b, std::uint32_t argb) {
        for (int y = t * u; y < b * u; ++y)
            for (int x = l * u; x < r * u; ++x)
                f.At(x, y) = argb;
    };
    constexpr std::uint32_t Edge = 0xFF606060, White = 0xFFFFFFFF;
    switch (kind) {
    case siFolder:
        fill(1, 3, 7, 5, 0xFFC89A2C);
        fill(1, 4, 15, 14, 0xFFC89A2C);
        fill(2, 6, 14, 13, 0xFFF0C850);
        break;
    case siProgram:
        fill(1, 2, 15, 14, Edge);
        fill(2, 5, 14, 13, White);
        fill(2, 3, 14, 5, 0xFF2A5DB0);
        break;
    case siDocument:
        fill(3, 1, 13, 15, Edge);
        fill(4, 2, 12, 14, White);
        fill(10, 1, 13, 4, Edge);
        break;
    }
    return f;
}

class TShellIcons {
public:
    TShellIcons()
    {
        // Both lists hold 32-bit colour so the alpha of themed and drawn icons is kept.
        for (TCustomImageList* list : { &FSmall, &FLarge })
            list->SetColorDepth(cd32Bit);
        FDirs = DataDirs();
        ReadMimeDatabase();
        // The three fixed places, themed where the theme has them.
        AddKind("application-x-generic", { "application-x-generic", "text-x-generic" }, siDocument);
        AddKind("folder", { "folder", "inode-directory" }, siFolder);
        AddKind("application-x-executable", { "application-x-executable" }, siProgram);
    }

    TCustomImageList* List(bool large) { return large ? &FLarge : &FSmall; }

    // The index of a kind of file, added when first asked for.
    int KindIndex(const std::string& mimeType)
    {
        if (auto it = FIndexByName.find(mimeType); it != FIndexByName.end())
            return it->second;
        // Candidate names in order: "image/png" tries "image-png", then its generic icon from the
        // database if any, then "image-x-generic".
        std::string name = mimeType;
        for (char& c : name)
            if (c == '/')
                c = '-';
        std::vector<std::string> names { name };
        if (auto generic = FGenericIcons.find(mimeType); generic != FGenericIcons.end())
            names.push_back(generic->second);
        names.push_back(mimeType.substr(0, mimeType.find('/')) + "-x-generic");
        return AddKind(mimeType, names, siDocument);
    }

    // The kind of an extension (lower case, without the dot); empty when unknown.
    std::string KindOfExtension(const std::string& extension) const
    {
        auto it = FKindByExtension.find(extension);
        return it == FKindByExtension.end() ? std::string() : it->second;
    }

private:
    // "weight:type:glob[:flags]" lines, heaviest first; only "*.ext" globs
    // name an extension. The first folder that knows an extension wins.
    void ReadMimeDatabase()
    {
        for (const std::string& dir : FDirs) {
            std::ifstream globs(dir + "/mime/globs2");
            for (std::string line; std::getline(globs, line);) {
                // b stays npos when there is no first colon, so one test rejects lines with fewer
                // than two colons.
                const std::size_t a = line.find(':'), b = a == std::string::npos ? a : line.find(':', a + 1);
                if (line.empty() || line[0] == '#' || b == std::string::npos)
                    continue;
                // For "50:text/plain:*.txt:cs" the type is "text/plain" and the glob is "*.txt";
                // without a flags field find gives npos and substr takes the rest of the line.
                const std::string type = line.substr(a + 1, b - a - 1);
                std::string glob = line.substr(b + 1, line.find(':', b + 1) - b - 1);
                // Only a literal "*.ext" with at least one character after the dot is kept;
                // patterns such as "*.[ch]" or "*.tar.*" are skipped.
                if (glob.size() < 3 || glob.compare(0, 2, "*.") != 0 || glob.find_first_of("*?[", 2) != std::string::npos)
                    continue;
                // emplace does not replace an existing key, so the earliest line in the earliest
                // folder keeps the extension.
                FKindByExtension.emplace(Lower(glob.substr(2)), type);
            }
            std::ifstream generic(dir + "/mime/generic-icons");
            for (std::string line; std::getline(generic, line);)
                if (const std::size_t colon = line.find(':'); colon != std::string::npos)
                    FGenericIcons.emplace(line.substr(0, colon), line.substr(colon + 1));
        }
    }

    // A themed icon of one of the names at the size; false when none is found.
    bool ThemedIcon(const std::vector<std::string>& names, int size, TImageFrame& frame) const
    {
        // Theme folders are named by pixel size, such as "16x16".
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        for (const std::string& name : names)
            for (const std::string& dir : FDirs)
                for (const char* theme : { "Adwaita", "hicolor" })
                    for (const char* context : { "mimetypes", "places", "apps", "devices", "legacy" }) {
                        const std::string path = dir + "/icons/" + theme + "/" + folder + "/" + context + "/" + name + ".png";
                        struct stat st {};
                        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                            continue;
                        try {
                            TImage image = LoadImageFile(Utf8ToString(path));
                            // An image of another size is passed over, as is one that fails to
                            // load, and the search goes on with the next path.
                            if (image.Frames[0].Width == size && image.Frames[0].Height == size) {
                                frame = std::move(image.Frames[0]);
                                return true;
                            }
                        } catch (const Exception&) {
                        }
                    }
        return false;
    }

    // Adds the kind's icon to both lists; a kind the theme has no icon for
    // shares the fixed place it falls back to.
    int AddKind(const std::string& key, const std::vector<std::string>& names, TSystemIcon fallback)
    {
        TImageFrame small, large;
        // The kind counts as themed only if both sizes are found; the large search runs only when
        // the small one succeeded.
        const bool themed = ThemedIcon(names, SmallSize, small) && ThemedIcon(names, LargeSize, large);
        int index;
        // The fallback's value is used as a list index, so once the fixed kinds are in the lists
        // an unthemed kind reuses that entry instead of adding another drawn copy.
        if (!themed && FSmall.GetCount() > int(fallback)) {
            index = int(fallback);
        } else {
            if (!themed) {
                small = DrawnIcon(fallback, SmallSize);
                large = DrawnIcon(fallback, LargeSize);
            }
            index = Add(FSmall, small);
            // Both lists get the entry together, keeping small and large indexes equal.
            Add(FLarge, large);
        }
        // The key is cached, so each kind is searched for and added only once.
        FIndexByName.emplace(key, index);
        return index;
    }

    static int Add(TCustomImageList& list, const TImageFrame& frame)
    {
        TBitmap bitmap;
        bitmap.SetImageFrame(frame);
        return list.Add(&bitmap, nullptr);
    }

    TCustomImageList FSmall { SmallSize, SmallSize };
    TCustomImageList FLarge { LargeSize, LargeSize };
    std::vector<std::string> FDirs;
    std::unordered_map<std::string, std::string> FKindByExtension;
    std::unordered_map<std::string, std::string> FGenericIcons;
    std::unordered_map<std::string, int> FIndexByName;
};

TShellIcons& Icons()
{
    // A function-local static is constructed on the first call, and the database and theme are
    // read then.
    static TShellIcons icons;
    return icons;
}

} // namespace

TCustomImageList* SystemImageList(bool ALarge) { return Icons().List(ALarge); }

int SystemIconIndex(const String& APath)
{
    TShellIcons& icons = Icons();
    struct stat st {};
    // A path that cannot be stat'ed is still classed by its extension, but is never reported as a
    // folder or program.
    const bool exists = ::stat(StringToUtf8(APath).c_str(), &st) == 0;
    if (exists && S_ISDIR(st.st_mode))
        return siFolder;
    String extension = ExtractFileExt(APath);
    if (!extension.empty()) {
        // The leading dot is dropped and the extension lower-cased to match the keys stored by
        // ReadMimeDatabase.
        const std::string kind = icons.KindOfExtension(Lower(StringToUtf8(extension.substr(1))));
        if (!kind.empty())
            return icons.KindIndex(kind);
    }
    // The owner-execute bit is checked only for regular files whose extension gave no kind.
    if (exists && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR))
        return siProgram;
    return siDocument;
}

#include "platform/rtl/FileUtils.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <mutex>
#include <poll.h>
#include <random>
#include <stdio.h>
#include <string_view>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace {

std::string u8(const String& s) { return StringToUtf8(s); }

bool statPath(const String& name, struct stat& st, bool follow = true)
{
    std::string p = u8(name);
    if (p.empty())
        return false;
    return (follow ? ::stat(p.c_str(), &st) : ::lstat(p.c_str(), &st)) == 0;
}

std::size_t lastDelimiter(const String& s) { return s.rfind(PathDelim); }

// Local broken-down time of a file time.
TDateTime localDateTime(time_t t)
{
    struct tm tm {};
    if (!localtime_r(&t, &tm))
        return 0;
    TDateTime value = 0;
    if (!TryEncodeDateTime(Word(tm.tm_year + 1900), Word(tm.tm_mon + 1), Word(tm.tm_mday), Word(tm.tm_hour),
            Word(tm.tm_min), Word(std::min(tm.tm_sec, 59)), 0, value))
        return 0;
    return value;
}

// '*' and '?' against a name, ASCII letters ignoring case; iterative with
// one backtrack point, so long names cannot blow up.
bool maskMatches(StringView mask, StringView name)
{
    std::size_t m = 0, n = 0, starM = StringView::npos, starN = 0;
    while (n < name.size()) {
        if (m < mask.size() && (mask[m] == u'?' || AsciiLower(mask[m]) == AsciiLower(name[n]))) {
            ++m;
            ++n;
        } else if (m < mask.size() && mask[m] == u'*') {
            starM = m++;
            starN = n;
        } else if (starM != StringView::npos) {
            m = starM + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask[m] == u'*')
        ++m;
    return m == mask.size();
}

struct SearchState {
    DIR* dir { nullptr };
    std::string folder;
    String mask;
    Integer include { 0 };
    ~SearchState()
    {
        if (dir)
            ::closedir(dir);
    }
};

Integer attributesOf(const std::string& full, const String& name, bool& ok, struct stat& st)
{
    ok = ::stat(full.c_str(), &st) == 0;
    struct stat lst {};
    bool link = ::lstat(full.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode);
    if (!ok) {
        // A dangling link still shows as an entry.
        if (!link)
            return 0;
        st = lst;
        ok = true;
    }
    Integer attr = S_ISDIR(st.st_mode) ? faDirectory : faArchive;
    if (link)
        attr |= faSymLink;
    if (!name.empty() && name[0] == u'.' && name != u"." && name != u"..")
        attr |= faHidden;
    if (::access(full.c_str(), W_OK) != 0 && errno == EACCES)
        attr |= faReadOnly;
    return attr;
}

Integer findMatching(TSearchRec& f)
{
    auto* state = static_cast<SearchState*>(f.FindHandle.get());
    if (!state)
        return ERROR_NO_MORE_FILES;
    while (dirent* e = ::readdir(state->dir)) {
        String name = Utf8ToString(e->d_name);
        if (!maskMatches(state->mask, name))
            continue;
        std::string full = state->folder + e->d_name;
        bool ok = false;
        struct stat st {};
        Integer attr = attributesOf(full, name, ok, st);
        if (!ok)
            continue;
        if (attr & f.ExcludeAttr)
            continue;
        f.Name = name;
        f.Attr = attr;
        f.Size = S_ISDIR(st.st_mode) ? 0 : Int64(st.st_size);
        f.TimeStamp = localDateTime(st.st_mtime);
        f.Time = DateTimeToFileDate(f.TimeStamp);
        return 0;
    }
    return ERROR_NO_MORE_FILES;
}

std::string g_privateTemp;
std::mutex g_tempLock;

// Removes the private temporary folder at exit when nothing is left in it.
struct PrivateTempCleanup {
    ~PrivateTempCleanup()
    {
        if (!g_privateTemp.empty())
            ::rmdir(g_privateTemp.c_str());
    }
} g_cleanup;

// The private folder, made on first use (and again if it was removed, or
// if the process became another user, to whom the old one is closed); false
// with errno set when it cannot be made. The caller holds g_tempLock.
bool privateTempLocked()
{
    struct stat st {};
    if (g_privateTemp.empty() || ::stat(g_privateTemp.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)
        || st.st_uid != ::geteuid()) {
        std::string templ = u8(GetTempDirectory()) + "quarrytide-XXXXXX";
        if (!::mkdtemp(templ.data()))
            return false;
        g_privateTemp = templ;
    }
    return true;
}

// A new file "<prefix>XXXXXX<extension>" in the private folder, made
// without a race; its name goes to name. -1 with errno set on failure.
int CreatePrivateTemp(const std::string& prefix, const std::string& extension, std::string& name)
{
    std::lock_guard guard(g_tempLock);
    if (!privateTempLocked())
        return -1;
    name = g_privateTemp + "/" + prefix + "XXXXXX" + extension;
    return ::mkostemps(name.data(), int(extension.size()), O_CLOEXEC);
}

std::vector<std::string> commandLine()
{
    std::vector<std::string> args;
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::string arg;
    while (std::getline(in, arg, '\0'))
        args.push_back(arg);
    return args;
}

// Modules whose version the program asks for, with the values it expects.
struct KnownModule {
    const char16_t* name;
    DWORD versionMS;
    DWORD versionLS;
};
constexpr KnownModule kKnownModules[] = {
    { u"comctl32.dll", (6u << 16) | 10u, (19041u << 16) | 1u },
};

const KnownModule* knownModule(const String& fileName)
{
    String name = ExtractFileName(fileName);
    if (auto slash = name.rfind(u'\\'); slash != String::npos)
        name = name.substr(slash + 1);
    for (const auto& m : kKnownModules) {
        String known = m.name;
        if (known.size() == name.size()
            && std::equal(known.begin(), known.end(), name.begin(), [](Char a, Char b) { return AsciiLower(a) == AsciiLower(b); }))
            return &m;
    }
    return nullptr;
}

} // namespace

bool FileExists(const String& fileName)
{
    struct stat st {};
    return statPath(fileName, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const String& directory)
{
    struct stat st {};
    return statPath(directory, st) && S_ISDIR(st.st_mode);
}

bool CreateDir(const String& directory)
{
    std::string p = u8(directory);
    return !p.empty() && ::mkdir(p.c_str(), 0777) == 0;
}

bool ForceDirectories(const String& directory)
{
    String dir = ExcludeTrailingPathDelimiter(directory);
    if (dir.empty())
        return false;
    if (DirectoryExists(dir))
        return true;
    String parent = ExtractFileDir(dir);
    if (!parent.empty() && parent != dir && !ForceDirectories(parent))
        return false;
    return CreateDir(dir) || DirectoryExists(dir);
}

bool RemoveDir(const String& directory)
{
    std::string p = u8(directory);
    return !p.empty() && ::rmdir(p.c_str()) == 0;
}

bool DeleteFile(const String& fileName)
{
    std::string p = u8(fileName);
    struct stat st {};
    if (p.empty() || ::lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return ::unlink(p.c_str()) == 0;
}

bool RenameFile(const String& oldName, const String& newName)
{
    std::string from = u8(oldName), to = u8(newName);
    if (from.empty() || to.empty())
        return false;
    // link+unlink would refuse atomically but not for folders; renameat2's
    // no-replace flag does both.
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS)
        return false;
#endif
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0)
        return false;
    return ::rename(from.c_str(), to.c_str()) == 0;
}

String GetCurrentDir()
{
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? Utf8ToString(buf) : String();
}

bool SetCurrentDir(const String& directory)
{
    std::string p = u8(directory);
    return !p.empty() && ::chdir(p.c_str()) == 0;
}

String ExpandFileName(const String& fileName)
{
    String full = !fileName.empty() && fileName[0] == PathDelim ? fileName : IncludeTrailingPathDelimiter(GetCurrentDir()) + fileName;
    // Fold "." and ".." elements without touching the file system.
    std::vector<String> parts;
    std::size_t pos = 1;
    while (pos <= full.size()) {
        std::size_t end = full.find(PathDelim, pos);
        if (end == String::npos)
            end = full.size();
        String part = full.substr(pos, end - pos);
        if (part == u"..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != u".") {
            parts.push_back(part);
        }
        pos = end + 1;
    }
    String r;
    for (const auto& p : parts)
        r += PathDelim + p;
    if (r.empty() || (!full.empty() && full.back() == PathDelim && !parts.empty()))
        r += PathDelim;
    return r;
}

String ExtractFilePath(const String& fileName)
{
    auto at = lastDelimiter(fileName);
    return at == String::npos ? String() : fileName.substr(0, at + 1);
}

String ExtractFileDir(const String& fileName)
{
    auto at = lastDelimiter(fileName);
    if (at == String::npos)
        return {};
    // The root keeps its delimiter: it is a folder of its own.
    return at == 0 ? fileName.substr(0, 1) : fileName.substr(0, at);
}

String ExtractFileName(const String& fileName)
{
    auto at = lastDelimiter(fileName);
    return at == String::npos ? fileName : fileName.substr(at + 1);
}

String ExtractFileExt(const String& fileName)
{
    auto dot = fileName.rfind(u'.');
    auto slash = lastDelimiter(fileName);
    if (dot == String::npos || (slash != String::npos && dot < slash))
        return {};
    return fileName.substr(dot);
}

String ChangeFileExt(const String& fileName, const String& extension)
{
    auto dot = fileName.rfind(u'.');
    auto slash = lastDelimiter(fileName);
    if (dot == String::npos || (slash != String::npos && dot < slash))
        return fileName + extension;
    return fileName.substr(0, dot) + extension;
}

String IncludeTrailingPathDelimiter(const String& path)
{
    return !path.empty() && path.back() == PathDelim ? path : path + PathDelim;
}

String ExcludeTrailingPathDelimiter(const String& path)
{
    String r = path;
    while (r.size() > 1 && r.back() == PathDelim)
        r.pop_back();
    return r;
}

Integer FindFirst(const String& path, Integer attr, TSearchRec& f)
{
    FindClose(f);
    String folder = ExtractFilePath(path);
    String mask = ExtractFileName(path);
    if (mask == u"*.*")
        mask = u"*";
    auto state = std::make_shared<SearchState>();
    state->folder = u8(folder.empty() ? String(u"./") : folder);
    state->mask = mask;
    state->dir = ::opendir(state->folder.c_str());
    if (!state->dir)
        return ERROR_PATH_NOT_FOUND;
    f.ExcludeAttr = ~attr & (faHidden | faSysFile | faVolumeID | faDirectory);
    f.FindHandle = state;
    Integer r = findMatching(f);
    if (r != 0) {
        FindClose(f);
        return ERROR_FILE_NOT_FOUND;
    }
    return 0;
}

Integer FindNext(TSearchRec& f) { return findMatching(f); }

void FindClose(TSearchRec& f) { f.FindHandle.reset(); }

TDateTime FileDateToDateTime(Integer fileDate)
{
    auto v = std::uint32_t(fileDate);
    TDateTime value = 0;
    Word year = Word(((v >> 25) & 0x7F) + 1980), month = Word((v >> 21) & 0x0F), day = Word((v >> 16) & 0x1F);
    Word hour = Word((v >> 11) & 0x1F), minute = Word((v >> 5) & 0x3F), second = Word((v & 0x1F) * 2);
    if (!TryEncodeDateTime(year, month, day, hour, minute, second, 0, value))
        throw EConvertError(u"Invalid file date");
    return value;
}

Integer DateTimeToFileDate(TDateTime dateTime)
{
    Word year, month, day, hour, minute, second, msec;
    DecodeDateTime(dateTime, year, month, day, hour, minute, second, msec);
    if (year < 1980 || year > 2107)
        return 0;
    std::uint32_t v = (std::uint32_t(year - 1980) << 25) | (std::uint32_t(month) << 21) | (std::uint32_t(day) << 16)
        | (std::uint32_t(hour) << 11) | (std::uint32_t(minute) << 5) | std::uint32_t(second / 2);
    return Integer(v);
}

Integer FileAge(const String& fileName)
{
    TDateTime value;
    if (!FileAge(fileName, value))
        return -1;
    return DateTimeToFileDate(value);
}

bool FileAge(const String& fileName, TDateTime& fileDateTime)
{
    struct stat st {};
    if (!statPath(fileName, st) || S_ISDIR(st.st_mode))
        return false;
    fileDateTime = localDateTime(st.st_mtime);
    return true;
}

namespace {

// How long a pipe or device may take no data before a write to it gives up.
constexpr int kStalledWriteMs = 2000;

[[noreturn]] void CannotCreate(const String& fileName, const String& reason)
{
    throw EFCreateError(u"Cannot create file \"" + fileName + u"\". " + reason);
}

[[noreturn]] void CannotCreate(const String& fileName, int err)
{
    CannotCreate(fileName, Utf8ToString(std::strerror(err)));
}

// OpenFileForWriting for a path already in the system's form; errors name
// fileName, the name the user gave.
int OpenForWriting(const std::string& path, const String& fileName, unsigned newFileMode, bool readToo)
{
    if (path.empty())
        CannotCreate(fileName, ENOENT);
    struct stat existing {};
    const bool special = ::stat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode);
    // Opened without waiting: a pipe nobody reads (or a device that is not
    // ready) must not hold the caller, who is usually a window. A pipe or
    // device is only written to, or the stream would be its own reader.
    const int access = readToo && !special ? O_RDWR : O_WRONLY;
    const int fd = ::open(path.c_str(), access | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                          mode_t(newFileMode));
    if (fd < 0 && errno == ENXIO && S_ISFIFO(existing.st_mode))
        CannotCreate(fileName, u"No program is reading from the pipe.");
    if (fd < 0)
        CannotCreate(fileName, errno);
    return fd;
}

} // namespace

int OpenFileForWriting(const String& fileName, unsigned newFileMode, bool readToo)
{
    return OpenForWriting(u8(fileName), fileName, newFileMode, readToo);
}

int WriteToFile(int fd, const void* data, std::size_t size, std::size_t* written)
{
    const auto* bytes = static_cast<const Byte*>(data);
    std::size_t done = 0;
    int err = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p { fd, POLLOUT, 0 };
            const int ready = ::poll(&p, 1, kStalledWriteMs);
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready == 0) {
                err = ETIMEDOUT;
                break;
            }
            if (ready < 0) {
                err = errno;
                break;
            }
            continue;
        }
        if (n <= 0) {
            err = n < 0 ? errno : EIO;
            break;
        }
        done += std::size_t(n);
    }
    if (written)
        *written = done;
    return err;
}

namespace {

// A new file named target + "." + six random letters and digits, created
// with mode as open() applies it; its name goes to temp. -1 with errno set
// when none can be made.
int CreateBeside(const std::string& target, mode_t mode, std::string& temp)
{
    static constexpr char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937_64 engine { std::random_device {}() ^ std::uint64_t(::getpid()) };
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target + ".";
        for (int i = 0; i < 6; ++i)
            temp += Letters[engine() % (sizeof Letters - 1)];
        const int fd = ::open(temp.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

// The file a save to path replaces: the one a link leads to (the link itself
// when it leads nowhere), else path.
std::string SaveTargetOf(const std::string& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        if (char* real = ::realpath(path.c_str(), nullptr)) {
            std::string target = real;
            std::free(real);
            return target;
        }
    }
    return path;
}

// Renaming a new file over an existing one asks only its folder, so the file
// itself is asked whether this user may write it, as a file stream opening
// it would: 0, or the error that refuses it (a file its owner made
// read-only, one on a read-only mount, one marked immutable).
int WriteRefusal(const std::string& target)
{
    const int fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd >= 0) {
        ::close(fd);
        return 0;
    }
    const int err = errno;
    return err == EACCES || err == EPERM || err == EROFS ? err : 0;
}

// The folder takes no new name: this user may not write it, or it is shared
// with the sticky bit and the file there is another's.
bool FolderRefuses(int err) { return err == EACCES || err == EPERM; }

// Gives the file fd the owner and group of the file it is to replace:
// 0 where it has them now, else the error (this user may give a file only
// to themselves and to a group they belong to).
int TakeOwnerOf(int fd, uid_t owner, gid_t group)
{
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        return errno;
    if (st.st_uid == owner && st.st_gid == group)
        return 0;
    return ::fchown(fd, owner, group) == 0 ? 0 : errno;
}

// The most of a file's old content a save written in place keeps aside, in
// memory, to put back where the new content cannot be written whole. The
// room the new content needs is reserved first wherever the file system
// can, so this is the guard only where it cannot (and against failures
// other than a full disk); files this program writes are far smaller.
constexpr off_t kAsideLimit = off_t(64) << 20;

// Commit's error where a file written in place could neither have room
// reserved for its new content nor keep its old content aside.
constexpr int kCannotGuard = -3;

// Closes a descriptor at the end of a scope unless Release took it.
struct TDescriptor {
    int Fd;
    ~TDescriptor()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    int Release()
    {
        const int fd = Fd;
        Fd = -1;
        return fd;
    }
};

// Reads size bytes at offset 0: 0, or the error (EIO where the file ends
// short of them).
int ReadFromStart(int fd, char* data, std::size_t size)
{
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, data + done, size - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += std::size_t(n);
    }
    return 0;
}

// Writes the old content back over whatever was written of the new one and
// cuts the file to the old length: 0 where the file holds its old content
// again (flushed to disk), else the error.
int PutBack(int fd, const std::vector<char>& old)
{
    std::size_t done = 0;
    while (done < old.size()) {
        const ssize_t n = ::pwrite(fd, old.data() + done, old.size() - done, off_t(done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += std::size_t(n);
    }
    if (::ftruncate(fd, off_t(old.size())) != 0 || ::fsync(fd) != 0)
        return errno;
    return 0;
}

// Writes the whole content of from into target in place, over its old
// content from the start: target keeps its owner, mode, links and
// attributes. It is opened as a file stream opens it, so the system refuses
// here what it refuses a stream (a file of another user's in a shared
// folder, where the system protects those). Before the first byte changes,
// the room the new content needs is reserved (its blocks past the old ones;
// on a full disk this refuses the save) and the old content is read aside;
// where neither can be done, the save is refused. The file is cut to the
// new length only once the new content is whole, and the old content is
// put back where any write, the cut or the flush fails. 0, or the error;
// kept tells whether target holds its old content after a failure.
int WriteInPlace(const std::string& from, const std::string& target, unsigned newFileMode, bool& kept)
{
    kept = true;
    TDescriptor in { ::open(from.c_str(), O_RDONLY | O_CLOEXEC) };
    struct stat st {};
    if (in.Fd < 0 || ::fstat(in.Fd, &st) != 0)
        return errno;
    const off_t newSize = st.st_size;
    const int flags = O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    TDescriptor out { ::open(target.c_str(), O_RDWR | flags, mode_t(newFileMode)) };
    const bool readable = out.Fd >= 0;
    if (!readable && errno == EACCES)
        out.Fd = ::open(target.c_str(), O_WRONLY | flags, mode_t(newFileMode));
    if (out.Fd < 0 || ::fstat(out.Fd, &st) != 0)
        return errno;
    const off_t oldSize = st.st_size;

    // Blocks the old content holds are written again; the others the new
    // content needs (past the old end, or holes) are asked for now, the
    // file's length left as it is.
    int reserveErr = 0;
    if (newSize > 0)
        while ((reserveErr = ::fallocate(out.Fd, FALLOC_FL_KEEP_SIZE, 0, newSize) == 0 ? 0 : errno) == EINTR) { }
    const bool reserved = reserveErr == 0;
    // What a failed or refused reservation may have left past the end goes
    // back as well.
    auto releaseRoom = [&] {
        if (newSize > oldSize)
            ::fallocate(out.Fd, FALLOC_FL_PUNCH_HOLE | FALLOC_FL_KEEP_SIZE, oldSize, newSize - oldSize);
    };
    if (!reserved && reserveErr != EOPNOTSUPP && reserveErr != ENOSYS) {
        releaseRoom();
        return reserveErr;
    }
    std::vector<char> old;
    bool aside = false;
    if (readable && oldSize <= kAsideLimit) {
        old.resize(std::size_t(oldSize));
        aside = ReadFromStart(out.Fd, old.data(), old.size()) == 0;
    }
    if (!reserved && !aside)
        return kCannotGuard;

    std::vector<char> buffer(std::size_t(1) << 16);
    bool touched = false;
    int err = 0;
    while (!err) {
        const ssize_t n = ::read(in.Fd, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            err = n < 0 ? errno : 0;
            break;
        }
        std::size_t written = 0;
        err = WriteToFile(out.Fd, buffer.data(), std::size_t(n), &written);
        touched = touched || written > 0;
    }
    // Flushed before the cut too, so a failed flush finds the old tail
    // still there to put back.
    if (!err && ::fsync(out.Fd) != 0)
        err = errno;
    if (!err && newSize < oldSize) {
        touched = true;
        if (::ftruncate(out.Fd, newSize) != 0 || ::fsync(out.Fd) != 0)
            err = errno;
    }
    if (!err) {
        if (::close(out.Release()) == 0)
            return 0;
        // The descriptor is gone whatever close says; the content is put
        // back through a new one.
        err = errno;
        touched = true;
        out.Fd = ::open(target.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (out.Fd < 0) {
            kept = false;
            return err;
        }
    }
    if (aside)
        kept = PutBack(out.Fd, old) == 0;
    else
        kept = !touched;
    if (kept)
        releaseRoom();
    return err;
}

// Extended attributes the content decides, which a file stream does not
// keep either: the system drops a file's capabilities when it is written,
// and the integrity marks are a digest of the old content.
bool ContentAttribute(std::string_view name)
{
    return name == "security.capability" || name == "security.ima" || name == "security.evm";
}

// One call of the listxattr or getxattr family, asked for the size first
// and again while the value grows: 0 with the bytes in value, or the error.
template<class Call>
int ReadSized(Call call, std::string& value)
{
    for (;;) {
        const ssize_t size = call(nullptr, 0);
        if (size < 0)
            return errno;
        value.assign(std::size_t(size), '\0');
        const ssize_t n = call(value.data(), value.size());
        if (n >= 0) {
            value.resize(std::size_t(n));
            return 0;
        }
        if (errno != ERANGE)
            return errno;
    }
}

// The extended attributes of a file (path, or fd where path is null), by
// name: 0, or the error. A file system that keeps none gives none.
int AttributesOf(const char* path, int fd, std::vector<std::pair<std::string, std::string>>& attributes)
{
    attributes.clear();
    std::string names;
    int err = ReadSized([&](char* list, std::size_t size) {
        return path ? ::listxattr(path, list, size) : ::flistxattr(fd, list, size);
    }, names);
    if (err)
        return err == ENOTSUP ? 0 : err;
    for (std::size_t at = 0; at < names.size();) {
        const std::size_t end = names.find('\0', at);
        std::string name = names.substr(at, end == std::string::npos ? std::string::npos : end - at);
        at = end == std::string::npos ? names.size() : end + 1;
        if (name.empty() || ContentAttribute(name))
            continue;
        std::string value;
        err = ReadSized([&](char* bytes, std::size_t size) {
            return path ? ::getxattr(path, name.c_str(), bytes, size) : ::fgetxattr(fd, name.c_str(), bytes, size);
        }, value);
        if (err == ENODATA)
            continue; // removed meanwhile
        if (err)
            return err;
        attributes.emplace_back(std::move(name), std::move(value));
    }
    return 0;
}

// Gives the file fd exactly the extended attributes of the file at from
// (its access list among them), but those the content decides; those fd
// has that from lacks (a folder's default access list) are taken away.
// 0, or the error where one cannot be read, given or taken away.
int TakeAttributesOf(int fd, const std::string& from)
{
    std::vector<std::pair<std::string, std::string>> wanted, has;
    // A file removed meanwhile has nothing to give.
    if (int err = AttributesOf(from.c_str(), -1, wanted); err && err != ENOENT)
        return err;
    if (int err = AttributesOf(nullptr, fd, has))
        return err;
    const auto named = [](const std::string& name) { return [&name](const auto& a) { return a.first == name; }; };
    for (const auto& [name, value] : wanted) {
        const auto same = std::find_if(has.begin(), has.end(), named(name));
        if (same != has.end() && same->second == value)
            continue;
        if (::fsetxattr(fd, name.c_str(), value.data(), value.size(), 0) != 0)
            return errno;
    }
    for (const auto& entry : has) {
        const std::string& name = entry.first;
        if (std::none_of(wanted.begin(), wanted.end(), named(name)) && ::fremovexattr(fd, name.c_str()) != 0
            && errno != ENODATA)
            return errno;
    }
    return 0;
}

} // namespace

TReplacementFile::~TReplacementFile()
{
    if (!FTemp.empty())
        ::unlink(FTemp.c_str());
}

int TReplacementFile::Create(const std::string& path, unsigned newFileMode)
{
    FTarget = SaveTargetOf(path);
    FNewFileMode = newFileMode;
    if (FTarget.empty()) {
        errno = ENOENT;
        return -1;
    }
    struct stat existing {};
    const bool exists = ::stat(FTarget.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        if (!S_ISDIR(existing.st_mode))
            return kNotARegularFile;
        errno = EISDIR;
        return -1;
    }
    if (const int err = exists ? WriteRefusal(FTarget) : 0) {
        errno = err;
        return -1;
    }
    // A new file renamed over the old one is another file: it takes the old
    // one's place only where it can have all the old one has, its owner and
    // group as well as its mode, and no other name leads to the old one.
    // A file that replaces another takes its mode when whole, so it stays
    // this user's to write and read back until then; a new one gets what
    // open() gives it, so a user who keeps files private has them private.
    if (!exists || existing.st_nlink == 1) {
        const int fd = CreateBeside(FTarget, exists ? 0600 : mode_t(newFileMode), FTemp);
        const int err = fd < 0 ? errno : 0;
        if (fd >= 0 && (!exists || TakeOwnerOf(fd, existing.st_uid, existing.st_gid) == 0)) {
            FBeside = true;
            if (exists)
                FReplaced = TReplaced { existing.st_uid, existing.st_gid, unsigned(existing.st_mode & 07777) };
            return fd;
        }
        if (fd >= 0) {
            ::close(fd);
            ::unlink(FTemp.c_str());
        }
        FTemp.clear();
        if (fd < 0 && (!exists || !FolderRefuses(err))) {
            errno = err;
            return -1;
        }
    }
    // A file of another user's or group's, one with other names, or one in
    // a folder that takes no new file: its new content is made whole
    // elsewhere and then written into it, so it stays the same file.
    int fd = CreatePrivateTemp("save-", "", FTemp);
    if (fd < 0)
        FTemp.clear();
    return fd;
}

int TReplacementFile::Commit(bool synced)
{
    FKept = true;
    if (FBeside) {
        bool inPlace = false;
        int err = TakeReplacedsPlace(synced, inPlace);
        if (err == 0) {
            FTemp.clear();
            return 0;
        }
        if (!inPlace && !FolderRefuses(err))
            return err;
        // The file could not have all the old one has after all (a package
        // written by name is a new file again; an attribute the user may not
        // give), or the folder does not let it replace the old one: that
        // one is written in place, as a stream would.
        ::chmod(FTemp.c_str(), 0600);
    }
    const int err = WriteInPlace(FTemp, FTarget, FNewFileMode, FKept);
    ::unlink(FTemp.c_str());
    FTemp.clear();
    return err;
}

String TReplacementFile::Failure(int err) const
{
    const String reason = err == kCannotGuard
        ? u"The file is written in place, where no room can be reserved for its new content on this file system, "
          u"and its old content is too large or not readable to be kept aside meanwhile."
        : Utf8ToString(std::strerror(err)) + u".";
    return reason
        + (FKept ? u" The file was left as it was."
                 : u" Its old content could not be put back, so it may hold part of the new content.");
}

int TReplacementFile::TakeReplacedsPlace(bool synced, bool& inPlace)
{
    // Opened again by name: a library that wrote a package by name may
    // have put a new file there.
    const int fd = ::open(FTemp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno;
    // Flushed before the rename, so a crash leaves the old file or the new
    // one whole. The owner goes first: a change of owner clears the set-id
    // bits of the mode, and the mode last, as an access list sets it too.
    int err = !synced && ::fsync(fd) != 0 ? errno : 0;
    if (!err && FReplaced) {
        err = TakeOwnerOf(fd, FReplaced->Owner, FReplaced->Group);
        if (!err && (err = TakeAttributesOf(fd, FTarget)) != 0)
            inPlace = true;
        if (!err && ::fchmod(fd, mode_t(FReplaced->Mode)) != 0)
            err = errno;
    }
    ::close(fd);
    if (!err && ::rename(FTemp.c_str(), FTarget.c_str()) != 0)
        err = errno;
    return err;
}

TAtomicFileWriter::TAtomicFileWriter(const String& fileName, unsigned newFileMode)
    : FFileName(fileName)
{
    const std::string path = u8(fileName);
    FFd = FFile.Create(path, newFileMode);
    // A pipe or a device is written to in place: renaming over it would
    // replace the node itself.
    if (FFd == TReplacementFile::kNotARegularFile)
        FFd = OpenForWriting(SaveTargetOf(path), fileName, newFileMode, false);
    if (FFd < 0)
        CannotCreate(fileName, errno);
}

TAtomicFileWriter::~TAtomicFileWriter()
{
    if (FFd >= 0)
        ::close(FFd);
}

void TAtomicFileWriter::Commit(const void* data, std::size_t size)
{
    const bool replaces = !FFile.Name().empty();
    const int err = WriteToFile(FFd, data, size);
    const int syncErr = !err && replaces && ::fsync(FFd) != 0 ? errno : 0;
    const int closeErr = ::close(FFd) != 0 ? errno : 0;
    FFd = -1;
    if (err == ETIMEDOUT)
        CannotCreate(FFileName, u"The pipe or device is not taking the data.");
    const int writeErr = err ? err : syncErr ? syncErr : closeErr;
    if (writeErr && !replaces)
        CannotCreate(FFileName, writeErr);
    if (writeErr)
        CannotCreate(FFileName, FFile.Failure(writeErr));
    if (!replaces)
        return;
    if (const int putErr = FFile.Commit(true))
        CannotCreate(FFileName, FFile.Failure(putErr));
}

void WriteFileAtomically(const String& fileName, const TBytes& data, unsigned newFileMode)
{
    TAtomicFileWriter(fileName, newFileMode).Commit(data.data(), data.size());
}

TBytes ReadRegularFile(const String& fileName, std::uint64_t maxBytes)
{
    auto fail = [&](int err) {
        throw EFOpenError(u"Cannot open file \"" + fileName + u"\". " + Utf8ToString(std::strerror(err)));
    };
    const int fd = ::open(u8(fileName).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        fail(errno);
    struct TClose {
        int fd;
        ~TClose() { ::close(fd); }
    } closer { fd };
    struct stat st {};
    if (::fstat(fd, &st) != 0)
        fail(errno);
    if (S_ISDIR(st.st_mode))
        fail(EISDIR);
    if (!S_ISREG(st.st_mode))
        fail(EINVAL);
    if (std::uint64_t(st.st_size) > maxBytes)
        fail(EFBIG);
    TBytes bytes(std::size_t(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            fail(errno);
        if (n == 0)
            break; // the file shrank while being read
        done += std::size_t(n);
    }
    bytes.resize(done);
    return bytes;
}

String GetTempDirectory()
{
    const char* tmp = std::getenv("TMPDIR");
    String dir = Utf8ToString(tmp && *tmp ? tmp : "/tmp");
    return IncludeTrailingPathDelimiter(dir);
}

String GetUserTempDirectory()
{
    const std::string base = u8(GetTempDirectory()) + "quarrytide-" + std::to_string(::getuid());
    if (::mkdir(base.c_str(), 0700) != 0 && errno != EEXIST)
        return {};
    // One that is there already must be a real folder of this user's, or
    // another user would own the folder the private ones are made in; it is
    // closed to others again.
    const int fd = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat st {};
    const bool ours = ::fstat(fd, &st) == 0 && st.st_uid == ::getuid() && ::fchmod(fd, 0700) == 0;
    ::close(fd);
    return ours ? Utf8ToString(base) : String();
}

String GetPrivateTempDirectory()
{
    std::lock_guard guard(g_tempLock);
    if (!privateTempLocked())
        throw EInOutError(u"Cannot create a temporary folder: " + Utf8ToString(std::strerror(errno)));
    return IncludeTrailingPathDelimiter(Utf8ToString(g_privateTemp));
}

String CreateTempFile(const String& prefix, const String& extension)
{
    std::string templ;
    const int fd = CreatePrivateTemp(u8(prefix), u8(extension), templ);
    if (fd < 0)
        throw EInOutError(u"Cannot create a temporary file: " + Utf8ToString(std::strerror(errno)));
    ::close(fd);
    return Utf8ToString(templ);
}

String GetModuleFileName()
{
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? Utf8ToString(std::string_view(buf, std::size_t(n))) : String();
}

Integer ParamCount()
{
    auto args = commandLine();
    return args.empty() ? 0 : Integer(args.size() - 1);
}

String ParamStr(Integer index)
{
    if (index == 0)
        return GetModuleFileName();
    auto args = commandLine();
    if (index < 0 || std::size_t(index) >= args.size())
        return {};
    return Utf8ToString(args[std::size_t(index)]);
}

String GetEnvironmentVariable(const String& name)
{
    const char* v = std::getenv(u8(name).c_str());
    return v ? Utf8ToString(v) : String();
}

bool SetEnvironmentVariable(const String& name, const String& value)
{
    std::string n = u8(name);
    if (n.empty() || n.find('=') != std::string::npos)
        return false;
    return ::setenv(n.c_str(), u8(value).c_str(), 1) == 0;
}

DWORD GetFileVersionInfoSize(const String& fileName, DWORD* handle)
{
    if (handle)
        *handle = 0;
    return knownModule(fileName) ? DWORD(sizeof(VS_FIXEDFILEINFO)) : 0;
}

BOOL GetFileVersionInfo(const String& fileName, DWORD, DWORD length, void* data)
{
    const KnownModule* m = knownModule(fileName);
    if (!m || !data || length < sizeof(VS_FIXEDFILEINFO))
        return FALSE;
    VS_FIXEDFILEINFO info;
    info.dwSignature = VS_FFI_SIGNATURE;
    info.dwStrucVersion = 0x00010000;
    info.dwFileVersionMS = info.dwProductVersionMS = m->versionMS;
    info.dwFileVersionLS = info.dwProductVersionLS = m->versionLS;
    info.dwFileOS = 0x00040004;
    info.dwFileType = 2;
    std::memcpy(data, &info, sizeof info);
    return TRUE;
}

BOOL VerQueryValue(const void* block, const String& subBlock, void** buffer, UINT* length)
{
    if (!block || !buffer || subBlock != u"\\")
        return FALSE;
    *buffer = const_cast<void*>(block);
    if (length)
        *length = UINT(sizeof(VS_FIXEDFILEINFO));
    return TRUE;
}

DWORD GetFileVersion(const String& fileName)
{
    const KnownModule* m = knownModule(fileName);
    return m ? m->versionMS : 0xFFFFFFFFu;
}

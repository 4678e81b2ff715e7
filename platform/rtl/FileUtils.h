#pragma once
// Files, folders and paths; directory searches; file times; the temporary
// folder, the program's file name and arguments, environment variables; and
// the file version queries, which answer fixed values for the few system
// modules the program asks about.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "platform/rtl/DateUtils.h"
#include "platform/rtl/String.h"
#include "platform/rtl/Types.h"

constexpr Char PathDelim = u'/';
constexpr Char PathSep = u':';

bool FileExists(const String& fileName);
bool DirectoryExists(const String& directory);
// Creates the folder and its missing parents; false when that fails.
bool ForceDirectories(const String& directory);
bool CreateDir(const String& directory);
// Removes an empty folder.
bool RemoveDir(const String& directory);
bool DeleteFile(const String& fileName);
// Refuses to replace an existing file, as the platform does.
bool RenameFile(const String& oldName, const String& newName);
String GetCurrentDir();
bool SetCurrentDir(const String& directory);
String ExpandFileName(const String& fileName);

// Path pieces. The folder part keeps its trailing delimiter; the extension
// keeps its dot and is taken only from the last path element.
String ExtractFilePath(const String& fileName);
String ExtractFileDir(const String& fileName);
String ExtractFileName(const String& fileName);
String ExtractFileExt(const String& fileName);
String ChangeFileExt(const String& fileName, const String& extension);
String IncludeTrailingPathDelimiter(const String& path);
String ExcludeTrailingPathDelimiter(const String& path);

// File attributes.
constexpr Integer faReadOnly = 0x01;
constexpr Integer faHidden = 0x02;
constexpr Integer faSysFile = 0x04;
constexpr Integer faVolumeID = 0x08;
constexpr Integer faDirectory = 0x10;
constexpr Integer faArchive = 0x20;
constexpr Integer faNormal = 0x80;
constexpr Integer faSymLink = 0x400;
constexpr Integer faAnyFile = 0x1FF;

// Error codes of the searches.
constexpr Integer ERROR_FILE_NOT_FOUND = 2;
constexpr Integer ERROR_PATH_NOT_FOUND = 3;
constexpr Integer ERROR_NO_MORE_FILES = 18;

struct TSearchRec {
    Integer Time { 0 };        // local time in the packed date-and-time form
    Int64 Size { 0 };
    Integer Attr { 0 };
    String Name;               // the name alone, without the folder
    Integer ExcludeAttr { 0 };
    TDateTime TimeStamp { 0 }; // local time
    std::shared_ptr<void> FindHandle;
};

// Lists the entries of one folder whose names match the mask's last element
// (`*` any run, `?` one character; letters ignoring case; "*.*" is "*").
// An entry is skipped when it has one of faHidden, faSysFile, faVolumeID,
// faDirectory that `attr` does not include. Returns 0 on success, else
// ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND or ERROR_NO_MORE_FILES.
Integer FindFirst(const String& path, Integer attr, TSearchRec& f);
Integer FindNext(TSearchRec& f);
void FindClose(TSearchRec& f);

// The last-modified time of a file in the packed form, -1 when missing.
Integer FileAge(const String& fileName);
bool FileAge(const String& fileName, TDateTime& fileDateTime);
TDateTime FileDateToDateTime(Integer fileDate);
Integer DateTimeToFileDate(TDateTime dateTime);

// Opens a file the user named to be written from its start: a new or
// regular file is created or emptied (with newFileMode less the umask when
// new, as open() gives it, read as well with readToo); a pipe or device is opened without waiting, so a
// pipe nobody reads is refused at once instead of holding the caller.
// Raises EFCreateError "Cannot create file ..." with the reason.
int OpenFileForWriting(const String& fileName, unsigned newFileMode = 0666, bool readToo = false);

// Writes size bytes to a descriptor from OpenFileForWriting; 0, or the error
// number that stopped it (ETIMEDOUT: a pipe or device took no data for two
// seconds). written, when given, receives the count that went out.
int WriteToFile(int fd, const void* data, std::size_t size, std::size_t* written = nullptr);

// Every save that replaces a file follows one rule (TReplacementFile):
// - a file the user may not write (its owner made it read-only) is refused
//   with the error a file stream gives for it, and stays as it was;
// - a file the user may write keeps its owner, group, mode, links and
//   extended attributes (an access list among them), as with a file
//   stream. It is replaced whole where a new file can have all of them:
//   its new content goes to a temporary file beside it, given the old
//   one's owner, group, attributes and mode, flushed to disk and renamed
//   over it, so a crash leaves either the old or the new file. Where it
//   cannot (the file is another user's, or of a group the user is not in,
//   or has other names, or an attribute the user may not give a new file;
//   or its folder takes no new name: the user may not write the folder),
//   the new content is made whole in the private temporary folder first
//   and then written into the file in place, which stays the same file.
//   That write first reserves the room the new content needs and keeps the
//   old content aside in memory (up to 64 MiB); a failure puts the old
//   content back, and where the room cannot be reserved (the file system
//   has no such call) and the old content not kept aside either, the save
//   is refused before anything is written. So a save that fails leaves the
//   old content whole, and says so;
// - a new file needs a folder the user may write, as for a file stream, and
//   gets newFileMode less the umask (or the folder's default access list),
//   as open() gives it.
// A name that is a link replaces the file it leads to (the link itself when
// it leads nowhere).

// Replaces a file's content as one step, by the rule above. An existing
// target that is no regular file (a device, a pipe) is written in place,
// as renaming over it would replace the node itself, and without waiting
// for it: a pipe nobody reads is refused at once, and a pipe or device that
// takes no data for two seconds ends the write with an error.
// Raises EFCreateError "Cannot create file ..." when that fails.
void WriteFileAtomically(const String& fileName, const TBytes& data, unsigned newFileMode = 0666);

// The file a save writes the whole new content of a regular file into, by
// descriptor or by name (a package a library writes), and the step that
// puts it in the file's place, by the rule above. A replacement that goes
// without a Commit removes its file, and the target stays as it was.
class TReplacementFile {
public:
    TReplacementFile() = default;
    ~TReplacementFile();
    TReplacementFile(const TReplacementFile&) = delete;
    TReplacementFile& operator=(const TReplacementFile&) = delete;

    // Makes the empty file for a save to path (in the system's form): its
    // descriptor (the caller closes it), -1 with errno set when the save is
    // refused (EISDIR for a folder), kNotARegularFile where the target is a
    // pipe, a device or a socket, which renaming cannot replace.
    static constexpr int kNotARegularFile = -2;
    int Create(const std::string& path, unsigned newFileMode = 0666);
    // The file to write, in the system's form.
    const std::string& Name() const { return FTemp; }
    // Puts the written file in the target's place (synced: the caller
    // flushed it to disk through its descriptor): 0, or an error that
    // Failure describes.
    int Commit(bool synced = false);
    // The reason a save failed with err (an error number, or one Commit
    // gave), followed by what became of the target: "No space left on
    // device. The file was left as it was."
    String Failure(int err) const;

private:
    // Gives FTemp what the file it replaces has and renames it over that
    // one: 0, or the error, with inPlace set where the target is to be
    // written in place instead (FTemp cannot have all it has).
    int TakeReplacedsPlace(bool synced, bool& inPlace);

    std::string FTarget;
    std::string FTemp;
    unsigned FNewFileMode { 0666 };
    // What the file replaced has, given to FTemp when whole.
    struct TReplaced {
        unsigned Owner;
        unsigned Group;
        unsigned Mode;
    };
    std::optional<TReplaced> FReplaced;
    bool FBeside { false };  // FTemp is beside FTarget, to be renamed over it
    bool FKept { true };     // a failed Commit left the target as it was
};

// WriteFileAtomically in two steps, for a save that builds its content
// after it made its file: the replacement (or the pipe or device, opened
// without waiting) is made with the object, so a name that cannot be
// written is refused before anything else happens; Commit writes the bytes
// and puts them in the target's place. An object that goes without a
// Commit removes its temporary file, and the target stays as it was. Both
// steps raise EFCreateError.
class TAtomicFileWriter {
public:
    explicit TAtomicFileWriter(const String& fileName, unsigned newFileMode = 0666);
    ~TAtomicFileWriter();
    TAtomicFileWriter(const TAtomicFileWriter&) = delete;
    TAtomicFileWriter& operator=(const TAtomicFileWriter&) = delete;
    void Commit(const void* data, std::size_t size);

private:
    String FFileName;
    TReplacementFile FFile;  // empty when a pipe or device is written in place
    int FFd { -1 };
};

// The whole content of a regular file of at most maxBytes, for files whose
// names come from data (markup, documents): opening never waits (a pipe
// without a writer would hold the caller for good), and a pipe, device,
// socket, folder or a larger file raises EFOpenError without being read.
TBytes ReadRegularFile(const String& fileName, std::uint64_t maxBytes);

// The user's temporary folder ($TMPDIR, else /tmp), with a trailing delimiter.
String GetTempDirectory();
// A folder of this user's own in the temporary folder ("quarrytide-<uid>",
// mode 0700), for what would otherwise take a fixed name there, where any
// user can make one first; empty when that name is a link or another user's
// (or cannot be made). No trailing delimiter.
String GetUserTempDirectory();
// The folder private to this process (mode 0700) that CreateTempFile uses,
// with a trailing delimiter; raises EInOutError when it cannot be made.
String GetPrivateTempDirectory();
// A new empty file "<prefix>XXXXXX<extension>" in a folder private to this
// process (mode 0700), created without a race; raises EInOutError on failure.
String CreateTempFile(const String& prefix, const String& extension = {});

// The program file, and the arguments it was started with.
String GetModuleFileName();
Integer ParamCount();
String ParamStr(Integer index);

// An unset variable reads as empty text.
String GetEnvironmentVariable(const String& name);
bool SetEnvironmentVariable(const String& name, const String& value);

// ---- file version information

struct VS_FIXEDFILEINFO {
    DWORD dwSignature { 0 };
    DWORD dwStrucVersion { 0 };
    DWORD dwFileVersionMS { 0 };
    DWORD dwFileVersionLS { 0 };
    DWORD dwProductVersionMS { 0 };
    DWORD dwProductVersionLS { 0 };
    DWORD dwFileFlagsMask { 0 };
    DWORD dwFileFlags { 0 };
    DWORD dwFileOS { 0 };
    DWORD dwFileType { 0 };
    DWORD dwFileSubtype { 0 };
    DWORD dwFileDateMS { 0 };
    DWORD dwFileDateLS { 0 };
};
constexpr DWORD VS_FFI_SIGNATURE = 0xFEEF04BD;

// 0 when the module has no version information.
DWORD GetFileVersionInfoSize(const String& fileName, DWORD* handle);
BOOL GetFileVersionInfo(const String& fileName, DWORD handle, DWORD length, void* data);
// Sub-block "\" gives the VS_FIXEDFILEINFO inside `block`.
BOOL VerQueryValue(const void* block, const String& subBlock, void** buffer, UINT* length);
inline DWORD GetFileVersionInfoSizeW(const String& f, DWORD* h) { return GetFileVersionInfoSize(f, h); }
inline BOOL GetFileVersionInfoW(const String& f, DWORD h, DWORD n, void* d) { return GetFileVersionInfo(f, h, n, d); }
inline BOOL VerQueryValueW(const void* b, const String& s, void** p, UINT* n) { return VerQueryValue(b, s, p, n); }
// The high half of the file version (major << 16 | minor), 0xFFFFFFFF without one.
DWORD GetFileVersion(const String& fileName);

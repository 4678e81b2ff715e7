#pragma once
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/rtl/String.h"

namespace testsupport {

// A file's permission bits as four octal digits ("0644"); "missing" when
// there is no such file.
std::string FileMode(const std::filesystem::path& file);

// A file's whole content; empty where there is no such file.
std::string FileContent(const std::filesystem::path& file);

// Which file a name leads to, and whose it is; zeros where there is none.
struct TFileIdentity {
    ino_t Inode = 0;
    uid_t Owner = 0;
    gid_t Group = 0;
};
TFileIdentity IdentityOf(const std::filesystem::path& file);

// The process's umask for one scope (Set changes it), the one before it
// back at the scope's end.
class TScopedUmask {
public:
    TScopedUmask();
    ~TScopedUmask();
    TScopedUmask(const TScopedUmask&) = delete;
    TScopedUmask& operator=(const TScopedUmask&) = delete;
    void Set(unsigned mask);

private:
    unsigned m_saved;
};

// Cases that must meet the permission checks an ordinary user meets, which
// root passes one and all: where the tests run as root, each case runs in a
// child process that becomes the unprivileged user 65534 (with the test's
// folder handed to it, and its temporary files made there); otherwise it
// runs in the test itself, as the user running it.
class TUnprivilegedCase {
public:
    // folder: the test's own, where the case's files are made.
    explicit TUnprivilegedCase(const std::filesystem::path& folder);
    // Why cases cannot run as an unprivileged user here; empty when they can.
    const std::string& Unavailable() const { return m_unavailable; }
    // Whether files of another user's or group's can be made (only root
    // can), and the user be made a member of another group.
    bool CanMakeOthersFiles() const { return m_asChild; }
    // Whether each case runs in a process of its own (as root sets it up),
    // which it may change for good (RefuseSpaceReservations).
    bool RunsApart() const { return m_asChild; }
    // That user, and a group that is not the user's own.
    static constexpr unsigned kUser = 65534;
    static constexpr unsigned kOtherGroup = 100;
    // Hands a file, link or folder the test made to that user.
    void Give(const std::filesystem::path& path) const;
    // Runs action as that user (a member of kOtherGroup too where
    // inOtherGroup is set, which only root can arrange): "done", or the
    // class and message of the exception it raised ("EFCreateError: Cannot
    // create file ...").
    std::string Run(const std::function<void()>& action, bool inOtherGroup = false) const;

private:
    std::filesystem::path m_folder;
    std::string m_unavailable;
    bool m_asChild;
};

// Whose a case's file is: the user's own, in the user's own group, or one
// only root makes: root's (in root's group), or the user's or root's in
// another group, with the user a member of that group or not.
enum class TWhose { User, Root, UserOfOtherGroup, UserOfGroupJoined, RootOfGroupJoined };

// Whether a case's user runs as a member of the other group.
inline bool JoinsOtherGroup(TWhose whose)
{
    return whose == TWhose::UserOfGroupJoined || whose == TWhose::RootOfGroupJoined;
}

// The files of one such case in the test's folder dir: a folder "case" of
// folderMode holding "file" (content, of fileMode as four octal digits; no
// file where fileMode is null) and, where link is set, a link "link" in dir
// leading to that file; all the case user's, or root's where others is set
// (only root makes those). Removed at the object's end, the folder's mode
// opened again first (which a user other than root needs).
class TCaseFiles {
public:
    TCaseFiles(const TUnprivilegedCase& user, const std::filesystem::path& dir, unsigned folderMode,
        const char* fileMode, const std::string& content, bool link, bool others = false);
    ~TCaseFiles();
    TCaseFiles(const TCaseFiles&) = delete;
    TCaseFiles& operator=(const TCaseFiles&) = delete;
    // The name a save is given: the link, or the file itself.
    const std::filesystem::path& Name() const { return m_hasLink ? Link : File; }
    // Hands the file over as whose says (but for TWhose::User, only root can).
    void MakeWhose(TWhose whose) const;
    // Makes Second another name of the file (a hard link).
    void AddSecondName() const;

    const std::filesystem::path Folder;
    const std::filesystem::path File;
    const std::filesystem::path Link;
    const std::filesystem::path Second;

private:
    bool m_hasLink;
};

// A file's extended attributes by name (its access list as
// "system.posix_acl_access"); none where there is no such file.
std::map<std::string, std::string> Attributes(const std::filesystem::path& file);
// Sets one (throws where the file system refuses it).
void SetAttribute(const std::filesystem::path& file, const std::string& name, const std::string& value);
// An access list as the system keeps it in "system.posix_acl_access" (or
// "system.posix_acl_default" for a folder): the owner, group and others of
// mode (9 bits), one named user with userPerms (3 bits), and the mask
// covering the group and that user.
std::string AccessList(unsigned mode, unsigned user, unsigned userPerms);

// Makes every request of this process for room on a disk (fallocate) fail
// as a file system refuses what it does not support; for a case's own
// process only (TUnprivilegedCase::RunsApart). False where it cannot.
bool RefuseSpaceReservations();

// A tmpfs of a few pages mounted at a new folder of the test's, to make a
// disk full: mounted in a mount namespace of the test process's own, so it
// goes with the process whatever happens to it, and unmounted at the
// object's end. Only root mounts; Unavailable() says why it is not there.
class TSmallFileSystem {
public:
    TSmallFileSystem(const std::filesystem::path& at, std::size_t bytes);
    ~TSmallFileSystem();
    TSmallFileSystem(const TSmallFileSystem&) = delete;
    TSmallFileSystem& operator=(const TSmallFileSystem&) = delete;
    const std::string& Unavailable() const { return m_unavailable; }
    const std::filesystem::path& Path() const { return m_path; }
    // Fills it (a file of root's) to leave that many bytes free, whole pages.
    void LeaveFree(std::size_t bytes) const;
    std::size_t Free() const;

private:
    std::filesystem::path m_path;
    std::string m_unavailable;
};

// A save the checks below run on a file by its name; Replaces: where it
// may, it puts a new file in the old one's place (a stream does not).
struct TNamedSave {
    std::string Name;
    bool Replaces;
    std::function<void(const String&)> Save;
};

// Saves on a disk too full for their new content, and on one with room, as
// the unprivileged user: a file with one name, one with a second name and
// another user's 0666 file, the last two where the file system reserves
// room and where it refuses to. On the full disk each save reports the
// failure, naming the file and saying it was left as it was, and the old
// content stays whole under every name, the disk's free room as it was;
// where the new content fits, every name leads to it (isNew). oldContent
// is what the file holds before (a save may read it). Runs only as root,
// which mounts the disk; skips otherwise.
void CheckSavesOnAFullDisk(const std::filesystem::path& dir, const std::vector<TNamedSave>& saves,
    const std::string& oldContent, const std::function<bool(const std::string&)>& isNew);

// Saves of a file that carries extended attributes, as the unprivileged
// user: an access list granting the user 100 read and write and a user
// attribute on the user's own file (a new file gets them); besides those,
// one only root gives, which the user cannot give a new file (the file is
// written in place); and no access list on a file of a folder that gives
// new files one. Each file keeps exactly the attributes it had. Skips
// where the file system keeps no access lists.
void CheckSavesKeepAttributes(const std::filesystem::path& dir, const std::vector<TNamedSave>& saves,
    const std::string& oldContent);

} // namespace testsupport

#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

// A file's permission bits as four octal digits ("0644"); "missing" when
// there is no such file.
std::string FileMode(const std::filesystem::path& file);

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

} // namespace testsupport

#include "tests/support/FileModes.h"

#include <sys/stat.h>

#include <cstdio>

namespace testsupport {

std::string FileMode(const std::filesystem::path& file)
{
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0)
        return "missing";
    char text[8];
    std::snprintf(text, sizeof text, "%04o", unsigned(st.st_mode & 07777));
    return text;
}

// umask() only swaps: the old mask is read by setting one and put back.
TScopedUmask::TScopedUmask() : m_saved(::umask(022)) { ::umask(mode_t(m_saved)); }

TScopedUmask::~TScopedUmask() { ::umask(mode_t(m_saved)); }

void TScopedUmask::Set(unsigned mask) { ::umask(mode_t(mask)); }

} // namespace testsupport

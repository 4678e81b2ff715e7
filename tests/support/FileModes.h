#pragma once
#include <filesystem>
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

} // namespace testsupport

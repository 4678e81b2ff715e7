#include "tests/support/Fixtures.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace testsupport {

std::filesystem::path FixturesDir()
{
    if (const char* dir = std::getenv("QT_TEST_FIXTURES"))
        return dir;
    // The source tree's own, whatever the working folder (this file's name
    // is relative to the build folder where the compiler cache shares
    // objects between clones).
    return QT_TEST_FIXTURES_DIR;
}

TempDir::TempDir()
{
    std::string templ = (std::filesystem::temp_directory_path() / "qt-test-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("cannot create a temporary folder");
    m_path = templ;
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

} // namespace testsupport

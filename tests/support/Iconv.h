#pragma once
// Text in another encoding, through the C library's converters: for the
// tests, benches and fuzz seeds that write documents in them.

#include <string>

#include <iconv.h>

namespace testsupport {

// The UTF-8 text in iconv's encoding; empty where it cannot be written.
inline std::string Iconv(const std::string& AUtf8, const char* AEncoding)
{
    iconv_t cd = iconv_open(AEncoding, "UTF-8");
    if (cd == iconv_t(-1))
        return {};
    std::string out(AUtf8.size() * 8 + 16, '\0');
    char* in = const_cast<char*>(AUtf8.data());
    std::size_t inLeft = AUtf8.size();
    char* to = out.data();
    std::size_t toLeft = out.size();
    const bool ok = iconv(cd, &in, &inLeft, &to, &toLeft) != std::size_t(-1)
        && iconv(cd, nullptr, nullptr, &to, &toLeft) != std::size_t(-1);
    iconv_close(cd);
    if (!ok)
        return {};
    out.resize(out.size() - toLeft);
    return out;
}

} // namespace testsupport

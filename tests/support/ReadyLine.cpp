/*
 * Reads a server's ready line one byte at a time, waiting for each byte with poll, so a silent
 * server ends the read after EventLimit.
 */
#include "tests/support/ReadyLine.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "tests/support/Limits.h"

namespace testsupport {

std::string ReadReadyLine(int fd)
{
    std::string line;
    pollfd p { fd, POLLIN, 0 };
    const int limitMs = int(std::chrono::milliseconds(EventLimit).count());
    while (poll(&p, 1, limitMs) > 0) {
        char c = 0;
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file, a read error or the line end stops the line with what was read so far.
        if (n <= 0 || c == '\n')
            break;
        line += c;
    }
    return line;
}

} // namespace testsupport

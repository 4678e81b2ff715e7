/*
 * Runs a save into a named pipe on a worker thread, and opens and drains the pipe itself if the
 * save blocks for want of a reader, so that the worker ends. The worker fills the result, which is
 * returned only once the worker's future is ready.
 */
#include "tests/support/Pipes.h"

#include <chrono>
#include <exception>
#include <fcntl.h>
#include <future>
#include <poll.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace testsupport {

TUnreadPipeSave SaveToUnreadPipe(const std::filesystem::path& path, const std::function<void()>& save)
{
    if (::mkfifo(path.c_str(), 0600) != 0)
        throw std::runtime_error("cannot make a pipe");
    TUnreadPipeSave result;
    auto done = std::async(std::launch::async, [&] {
        try {
            save();
        } catch (const std::exception& e) {
            result.Raised = true;
            result.Message = e.what();
        }
    });
    // A save that finished within five seconds never blocked, and an exception it raised is
    // already recorded.
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::ready)
        return result;
    result.Waited = true;
    // Become the reader the save waits for, and take what it writes.
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    char buffer[4096];
    // Each 10 ms round reads until the pipe is empty, so a writer that fills the pipe's buffer can
    // go on to its end.
    while (done.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
        while (reader >= 0 && ::read(reader, buffer, sizeof buffer) > 0) { }
    if (reader >= 0)
        ::close(reader);
    return result;
}

} // namespace testsupport

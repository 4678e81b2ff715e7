#pragma once
#include <filesystem>
#include <functional>
#include <string>

namespace testsupport {

// What a save to a pipe nobody reads did.
struct TUnreadPipeSave {
    bool Waited { false }; // it hung until the test opened the pipe itself
    bool Raised { false };
    std::string Message; // the exception's text when it raised
};

// Makes a pipe at path (mkfifo) and runs save on another thread. A save
// still running after a few seconds is waiting for a reader: the pipe is
// then opened and drained so that it ends, and Waited is set, so a test of
// such a save fails instead of hanging.
TUnreadPipeSave SaveToUnreadPipe(const std::filesystem::path& path, const std::function<void()>& save);

} // namespace testsupport

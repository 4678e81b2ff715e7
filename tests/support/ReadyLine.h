#pragma once
#include <string>

namespace testsupport {

// Servers a test starts (a display, a message bus) write a line to a pipe
// once they accept connections. Reads that line from `fd` (without its line
// end), or what came before the server ended or stayed silent for
// EventLimit, so that a server that never starts cannot hang the test.
std::string ReadReadyLine(int fd);

} // namespace testsupport

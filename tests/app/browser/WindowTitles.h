#pragma once
// The titles of the top-level windows on the X display DISPLAY names, for
// tests that look at what another program shows there.

#include <string>
#include <vector>

namespace browsertest {

// Empty when no display can be opened.
std::vector<std::string> TopLevelWindowTitles();

} // namespace browsertest

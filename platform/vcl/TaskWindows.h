#pragma once
// Modal runs turn the program's other forms off while they last.

#include <vector>

#include "platform/win/WinUser.h"

class TCustomForm;

// Turns the controls of the other forms off while a modal window runs (a
// form of ours, or a dialog of another program), and back on.
class TTaskWindowsDisabler {
public:
    explicit TTaskWindowsDisabler(TCustomForm* modal);
    ~TTaskWindowsDisabler();
    TTaskWindowsDisabler(const TTaskWindowsDisabler&) = delete;
    TTaskWindowsDisabler& operator=(const TTaskWindowsDisabler&) = delete;

private:
    std::vector<HWND> m_windows;
};

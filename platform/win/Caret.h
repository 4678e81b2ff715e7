#pragma once
// The caret of the focus window. Editors draw their own caret; one hidden
// here is not drawn until ShowCaret or until the focus moves (the next
// focus window shows its own).

#include "platform/win/WinUser.h"

// A null window means the focus window; false when it is not the focus.
bool HideCaret(HWND hwnd);
bool ShowCaret(HWND hwnd);
bool CaretHidden(HWND hwnd);

#pragma once
// The shell's system image lists: the icons of files, folders and kinds of
// file, small (16 x 16) and large (32 x 32). Icons come from the desktop's
// icon theme by the kind of file (its type in the shared MIME database);
// where the theme has none, drawn ones stand in. Both lists hold the same
// icons at the same indexes: 0 a document, 1 a folder, 2 a program, then
// the kinds asked for, each added once. GUI thread only.

#include "platform/vcl/ImgList.h"

enum TSystemIcon { siDocument = 0, siFolder = 1, siProgram = 2 };

TCustomImageList* SystemImageList(bool ALarge);

// The icon of a path in both lists: an existing folder shows the folder, an
// existing file or a name that exists nowhere the kind of its extension (a
// program file without one the program). Looking a path up only reads its
// status, never the file.
int SystemIconIndex(const String& APath);

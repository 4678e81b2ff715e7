#include "platform/gdi/GdiText.h"

namespace gdi {

// Alone in its file: the path names this clone's folder, and every file
// compiled with it would miss the compiler cache in any other clone.
const char* ShippedFontsConf() { return QT_GDI_FONTS_CONF; }

} // namespace gdi

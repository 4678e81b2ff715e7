/*
 * Registers the cell tool-bar base class, publishing no properties.
 */
#include "grid/core/companions/RirEvozPopup.h"

QT_PUBLISHED(TRirEvozPopup)

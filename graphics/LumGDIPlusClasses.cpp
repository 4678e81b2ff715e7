#include "graphics/LumGDIPlusClassesBase.h"
#include "graphics/LumGDIPlusClassesFonts.h"

#include <utility>

#include "platform/rtl/UnitFinalization.h"

namespace LumGDIPlusClasses {

namespace {

bool g_initialized = false;
bool g_moduleIsLibrary = false;
bool g_finalizationAdded = false;

} // namespace

void InitializeGdiplusUnit(bool moduleIsLibrary)
{
    if (g_initialized)
        return;
    // The program's end finishes the unit when nothing finished it before.
    if (!std::exchange(g_finalizationAdded, true))
        AddUnitFinalization([] { FinalizeGdiplusUnit(); });
    g_initialized = true;
    g_moduleIsLibrary = moduleIsLibrary;
    BindGdiplusApi();
    // A loadable library must not start or stop GDI+ under its host.
    if (!moduleIsLibrary)
        StartupGdiplus();
}

void FinalizeGdiplusUnit()
{
    if (!g_initialized)
        return;
    FreeGenericFontObjects();
    if (!g_moduleIsLibrary)
        ShutdownGdiplus();
    UnbindGdiplusApi();
    g_initialized = false;
}

bool GdiplusUnitInitialized() { return g_initialized; }

void EnsureGdiplusUnit()
{
    if (!g_initialized)
        InitializeGdiplusUnit(false);
}

} // namespace LumGDIPlusClasses

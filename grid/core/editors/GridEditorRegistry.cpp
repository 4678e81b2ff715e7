/*
 * Keeps one factory per editor kind in a function-local static map built on its first use;
 * Register replaces an entry or, given an empty factory, erases it, and Create calls a copy of the
 * factory it finds.
 */
#include "grid/core/editors/GridEditorRegistry.h"

#include <map>

namespace {

std::map<TEditorType, TGridEditorFactory>& Factories()
{
    static std::map<TEditorType, TGridEditorFactory> Map;
    return Map;
}

} // namespace

namespace GridEditorRegistry {

void Register(TEditorType Kind, TGridEditorFactory Factory)
{
    // An empty factory stored here would throw when Create called it.
    if (Factory)
        Factories()[Kind] = std::move(Factory);
    else
        Factories().erase(Kind);
}

void Unregister(TEditorType Kind) { Factories().erase(Kind); }

bool IsRegistered(TEditorType Kind) { return Factories().count(Kind) > 0; }

TWinControl* Create(TEditorType Kind, TDedOzovedUrad* Grid)
{
    const auto It = Factories().find(Kind);
    if (It == Factories().end())
        return nullptr;
    // Copied: a factory may register or unregister kinds while it runs.
    const TGridEditorFactory Factory = It->second;
    return Factory(Grid);
}

} // namespace GridEditorRegistry

/*
 * Keeps one factory for the whole process in a function-local static, swaps it on registration,
 * and builds each grid's views from it, falling back to neutral views when it is empty or returns
 * null.
 */
#include "grid/core/window/GridDataViews.h"

#include "grid/core/input/GridDragDrop.h"

namespace {

TGridDataViewsFactory& Factory()
{
    static TGridDataViewsFactory factory;
    return factory;
}

} // namespace

TGridDataViewsFactory RegisterGridDataViews(TGridDataViewsFactory NewFactory)
{
    // The replaced factory is returned so that the caller can put it back later.
    TGridDataViewsFactory old = std::move(Factory());
    Factory() = std::move(NewFactory);
    return old;
}

std::unique_ptr<IGridDataViews> CreateGridDataViews(TDedOzovedUrad& Grid)
{
    if (Factory())
        if (auto Views = Factory()(Grid))
            return Views;
    return std::make_unique<TNeutralGridDataViews>();
}

TComPtr<TDOUDropSource> IGridDataViews::NewDropSource() { return TComPtr<TDOUDropSource>(new TDOUDropSource); }

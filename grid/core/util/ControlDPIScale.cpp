/*
 * Returns the scale factor of a control's scaled parent form: its monitor's pixels per inch over
 * 96, otherwise 1.
 */
#include "grid/core/util/GridUtils.h"

#include "platform/vcl/Forms.h"

namespace VuzEraz {

float ControlDPIScale(TControl* Control)
{
    TCustomForm* form = Control ? GetParentForm(Control) : nullptr;
    if (!form || !form->GetScaled())
        return 1.0f;
    TMonitor* monitor = form->GetMonitor();
    return monitor ? float(monitor->GetPixelsPerInch()) / 96.0f : 1.0f;
}

} // namespace VuzEraz

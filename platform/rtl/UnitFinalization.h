#pragma once
// The program's ordered end. A part of the library that keeps process-wide
// state (a "unit": a service registry, a start-up of GDI+, a window system
// back end) adds its finalisation as it starts. FinalizeUnits, called on the
// main thread at the end of main, first runs the program's own end (the
// application with its forms and their components), then every unit's
// finalisation in the reverse order of the start-ups. Nothing is left for
// static destruction to tear down in an order of its own, on whichever
// thread happens to end the process.

#include <functional>

// Adds the finalisation of a unit that has just started.
void AddUnitFinalization(std::function<void()> Step);
// Adds a step of the program's own end; these run first, last added first.
void AddProgramFinalization(std::function<void()> Step);
// Runs the program's end and then the units' finalisations, once; a step
// that starts a unit has that unit finalised too. A step that raises is
// reported and the others still run. Later calls do nothing.
void FinalizeUnits();

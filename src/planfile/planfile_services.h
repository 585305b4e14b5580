#pragma once
// What loading a plan leaves for the windows above it: the classes the main plan window lists.
// One object holds it; ResetPlanFileServices() puts it back to its start value.

#include "plandata/auswahlmenge.h"

namespace korva {

struct PlanFileServices {
    // Every load sets it to all classes that are not pseudo classes.
    TAuswahlMenge HauptplanKlassenfilter;
};

PlanFileServices& planFileServices();
// Every value back to its start value (for tests).
void ResetPlanFileServices();

} // namespace korva

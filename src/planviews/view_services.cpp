#include "planviews/view_services.h"

namespace korva {

ViewServices& viewServices()
{
    static ViewServices services;
    return services;
}

QWidget*& Eingabeplan = viewServices().inputPlan;
SlotTestFunction& PlacingSlotTest = viewServices().slotTest;
PlanGridPool*& GridPool = viewServices().pool;
PlanGridPool*& PlacingPool = viewServices().pool;
std::optional<MonthTable>& SelectionMonthTable = viewServices().monthTable;
std::optional<DayRange>& SelectionDayRange = viewServices().dayRange;
int& MainPlanWindowBottom = viewServices().mainPlanWindowBottom;
ProtocolPrinter& PrintProtocolLines = viewServices().printProtocol;

void ResetViewServices()
{
    viewServices() = ViewServices{};
}

} // namespace korva

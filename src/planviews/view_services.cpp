#include "planviews/view_services.h"

namespace korva {

QWidget* Eingabeplan = nullptr;
SlotTestFunction PlacingSlotTest;
UnitPoolView* PlacingPool = nullptr;
std::optional<MonthTable> SelectionMonthTable;
std::optional<DayRange> SelectionDayRange;
int MainPlanWindowBottom = 0;
ProtocolPrinter PrintProtocolLines;

void ResetViewServices()
{
    Eingabeplan = nullptr;
    PlacingSlotTest = nullptr;
    PlacingPool = nullptr;
    SelectionMonthTable.reset();
    SelectionDayRange.reset();
    MainPlanWindowBottom = 0;
    PrintProtocolLines = nullptr;
}

} // namespace korva

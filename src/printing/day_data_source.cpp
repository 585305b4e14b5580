/*
 * Links the layout engine to the day data: the source pointer and the opener both live in
 * printingServices(), which the setters fill. Before an output the layout is scanned for day-data
 * letters and fields. The opener is called only if the scan finds some and no source is set yet.
 */
#include "printing/day_data_source.h"

#include "printing/print_layout.h"
#include "printing/printing_services.h"

#include <array>
#include <cstring>

namespace korva {

void SetDayDataSource(DayDataSource* source) { printingServices().dayDataSource = source; }
DayDataSource* CurrentDayDataSource() { return printingServices().dayDataSource; }

void SetDayDataOpener(DayDataOpener opener) { printingServices().dayDataOpener = std::move(opener); }

std::unique_ptr<DayDataOutput> OpenDayDataFor(const tdruckformat2& layout)
{
    if (CurrentDayDataSource() || !printingServices().dayDataOpener || !LayoutUsesDayData(layout))
        return nullptr;
    return printingServices().dayDataOpener();
}

bool LayoutUsesDayData(const tdruckformat2& layout)
{
    static constexpr const char* kLetters = "AEFKLNPRTVXep";
    static constexpr std::array<const char*, 9> kFields = {"{V", "{T", "{lX", "{lj", "{lJ", "{lY", "{lm", "{lM", "{ly"};
    for (int i = 1; i <= layout.Count; ++i) {
        const tvformatelement2* e = layout.element(i);
        if (!e)
            continue;
        // strchr also finds the terminating zero of kLetters, so without the first test an element
        // with no letter would count as a match.
        if (e->Sort != '\0' && std::strchr(kLetters, e->Sort))
            return true;
        for (const char* field : kFields)
            if (e->Inhalt.find(field) != std::string::npos)
                return true;
    }
    return false;
}

} // namespace korva

// Old binary plan files arrive from anywhere; no content may crash the readers or make them
// follow a number outside the plan's tables.
#include "plandata/tdaten2.h"
#include "planfile/binary_gen2.h"
#include "platform/dialog_service.h"
#include "support/answering_dialogs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The readers may show messages and ask about school types: every box is closed.
    static testing_support::AnsweringDialogs dialogs;
    static const bool installed = (platform::setDialogService(&dialogs), true);
    (void)installed;
    static auto plan = std::make_unique<korva::tdaten2>();

    std::string error;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (!korva::ReadBinaryPlan(bytes, *plan, error)) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    for (std::size_t t = 1; t <= plan->LehrerZahl; ++t)
        for (std::int16_t v : plan->Lehrer[t]->Plan)
            if (v < -100 || v > plan->EinheitenZahl)
                __builtin_trap();
    for (std::size_t u = 1; u <= plan->EinheitenZahl; ++u) {
        const korva::TEinheit& e = *plan->Einheiten[u];
        if (e.Lehrer > plan->LehrerZahl || e.Klasse > plan->KlassenZahl || e.Kopplung > plan->KopplungenZahl ||
            e.Ringnachfolger < 1 || e.Ringnachfolger > plan->EinheitenZahl)
            __builtin_trap();
    }
    return 0;
}

// The readers of the plan file's record lines on any input, without the writing and second
// reading of the whole-file target: they must never crash, loop or write out of bounds, and
// every number they store must stay within the plan's tables.
#include "planfile/plan_text_format.h"
#include "planfile/plan_text_reader.h"

#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "support/answering_dialogs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The repairs after reading may show message boxes; they are all answered.
    static testing_support::AnsweringDialogs answering(platform::Button::Ok);
    platform::setDialogService(&answering);
    // A few record lines reach every line reader; long inputs only slow the run down and are
    // the whole-file target's.
    if (size > 512)
        return 0;
    static auto plan = std::make_unique<korva::tdaten2>();
    static const std::string header = korva::PlanFileHeaderLine() + "\r\n";
    std::string text = header;
    text.append(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> messages;
    if (!korva::ReadPlanText(*plan, text, &messages))
        __builtin_trap();
    const korva::tdaten2& p = *plan;
    if (p.LehrerZahl > korva::kMaxLehrer || p.KlassenZahl > korva::kMaxKlassen || p.EinheitenZahl > korva::kMaxEinheiten)
        __builtin_trap();
    for (std::size_t u = 1; u <= p.EinheitenZahl; ++u) {
        const korva::TEinheit* e = p.unit(u);
        if (e == nullptr || e->Lehrer > p.LehrerZahl || e->Klasse > p.KlassenZahl || e->Kopplung > p.KopplungenZahl)
            __builtin_trap();
    }
    return 0;
}

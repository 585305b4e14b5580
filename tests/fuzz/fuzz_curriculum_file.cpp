// Curriculum files are exchanged between schools and edited by hand; no text may crash the
// reader, and every value it stores must fit a unit's hours.
#include "basedata/school_types_logic.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"
#include "support/answering_dialogs.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

std::unique_ptr<korva::tdaten2> makePlan()
{
    auto plan = std::make_unique<korva::tdaten2>();
    for (const char* name : {"M", "D", "E", "Sp", "S", "Ma"})
        korva::AddSubject(*plan, name);
    korva::AddClass(*plan, "5a");
    return plan;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static testing_support::AnsweringDialogs answering(platform::Button::Yes);
    platform::setDialogService(&answering);
    static auto plan = makePlan();
    korva::LoadCurriculumText(*plan, std::string_view(reinterpret_cast<const char*>(data), size));
    if (plan->SchultypenZahl > korva::kMaxSchultypen)
        __builtin_trap();
    for (std::size_t t = 1; t <= plan->SchultypenZahl; ++t) {
        const korva::TSchultyp* type = plan->schoolType(t);
        if (!type || type->Name.empty())
            __builtin_trap();
        for (std::size_t s = 1; s <= plan->FaecherZahl; ++s)
            for (std::uint16_t hours : type->Stunden[s])
                if (hours > 255)
                    __builtin_trap();
    }
    return 0;
}

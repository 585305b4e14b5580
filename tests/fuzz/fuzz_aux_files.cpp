// The prepared files of the teaching-load window (qualifications, subject colours, class
// information) and the teacher wish file come from other programs or are typed by hand; no
// text may crash their readers, and they may only name what the plan has. The first byte
// chooses the reader.
#include "basedata/qualifications.h"
#include "distribution/load_aux_files.h"
#include "distribution/teacher_wishes.h"

#include "plandata/auswahlmenge.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include "platform/dialog_service.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

class Answering final : public platform::DialogService {
public:
    platform::Button message(const platform::Message&) override { return platform::Button::Yes; }
    int modal(const platform::ModalRequest&) override { return 0; }
};

std::unique_ptr<korva::tdaten2> makePlan()
{
    auto plan = std::make_unique<korva::tdaten2>();
    for (const char* name : {"A", "B", "Lw"})
        korva::AddTeacher(*plan, name);
    for (const char* name : {"M", "D", "Sp"})
        korva::AddSubject(*plan, name);
    for (const char* name : {"5a", "9a", "10b"})
        korva::AddClass(*plan, name);
    return plan;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Answering answering;
    platform::setDialogService(&answering);
    static auto plan = makePlan();
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t teachers = plan->LehrerZahl, subjects = plan->FaecherZahl, classes = plan->KlassenZahl;
    switch (data[0] % 4) {
    case 0:
        korva::AddQualificationsFromText(*plan, text);
        break;
    case 1:
        korva::ApplySubjectColourFile(*plan, text);
        break;
    case 2: {
        korva::ClassRoleSets roles;
        std::vector<std::string> notes;
        korva::ApplyClassInfoText(*plan, text, roles, &notes);
        // Only the plan's classes get sets, and only with the plan's teachers in them.
        if (roles.byClass.size() > classes + 1)
            __builtin_trap();
        for (const auto& sets : roles.byClass)
            for (const korva::TAuswahlMenge& set : sets)
                for (std::size_t t = teachers + 1; t <= teachers + 8; ++t)
                    if (korva::IsSetMember(t, set))
                        __builtin_trap();
        // The school type indexes the school-type table later on.
        for (std::size_t k = 1; k <= classes; ++k)
            if (plan->schoolClass(k)->Schultyp > plan->SchultypenZahl)
                __builtin_trap();
        break;
    }
    default: {
        korva::ClearWishList();
        std::size_t start = 0;
        while (start <= text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            const std::string line = text.substr(start, end - start);
            korva::CheckWishLine(*plan, line);
            korva::AppendWishLine(*plan, line);
            start = end + 1;
        }
        for (std::size_t i = 1; i <= korva::WunschZahl(); ++i) {
            int outcome = 0;
            korva::FormatWishLine(*plan, i);
            korva::GetWishStatusColour(*plan, i, false, outcome);
        }
        korva::ClearWishList();
        break;
    }
    }
    if (plan->LehrerZahl != teachers || plan->FaecherZahl != subjects || plan->KlassenZahl != classes)
        __builtin_trap();
    return 0;
}

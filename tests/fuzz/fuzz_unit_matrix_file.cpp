// The hours matrix of the creating lessons page is saved as text and may be edited by hand;
// no text may crash the reader, and it only ever writes cells of the matrix it was given.
#include "distribution/lesson_creation_page_model.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

std::unique_ptr<korva::tdaten2> makePlan()
{
    auto plan = std::make_unique<korva::tdaten2>();
    for (const char* name : {"M", "D", "E", "Sp"})
        korva::AddSubject(*plan, name);
    for (const char* name : {"5a", "5b", "5a"})
        korva::AddClass(*plan, name);
    return plan;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static auto plan = makePlan();
    korva::LessonCreationPageModel page(*plan);
    page.ReadMatrixText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (page.Classes().size() != plan->KlassenZahl || page.Subjects().size() != plan->FaecherZahl)
        __builtin_trap();
    // Whatever the file says, a cell holds at most what one entry carried.
    for (std::size_t r = 0; r < page.Classes().size(); ++r)
        for (std::size_t c = 0; c < page.Subjects().size(); ++c)
            if (page.Cell(r, c).size() > size)
                __builtin_trap();
    return 0;
}

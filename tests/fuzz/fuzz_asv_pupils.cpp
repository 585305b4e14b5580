// Any ASV pupil file is read into the pupil-number tables, its partial classes merged, its
// numbers written into a small plan and its split subjects distributed: nothing may crash, hang
// or give a unit more pupils than its count can hold.
#include "exchange_admin/asv_pupil_import_logic.h"
#include "exchange_admin/exchange_encoding.h"
#include "exchange_admin/split_subject_distribution.h"
#include "plandata/coupling_rings.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Two classes and a coupling of one class split between two teachers.
korva::tdaten2& basePlan()
{
    static korva::tdaten2 plan;
    static bool built = false;
    if (!built) {
        built = true;
        korva::AddClass(plan, "7a");
        korva::AddClass(plan, "7b");
        plan.schoolClass(1)->Jahrgangsstufe = 7;
        plan.schoolClass(2)->Jahrgangsstufe = 7;
        korva::AddSubject(plan, "Sp");
        korva::AddSubject(plan, "M");
        korva::AddTeacher(plan, "A");
        korva::AddTeacher(plan, "B");
        for (int i = 0; i < 3; ++i) {
            const auto u = korva::AppendLessonUnit(plan);
            plan.unit(u)->Klasse = 1;
            plan.unit(u)->Fach = 1;
            plan.unit(u)->Lehrer = static_cast<std::uint16_t>(1 + i % 2);
        }
        plan.unit(1)->Ringnachfolger = 2;
        plan.unit(2)->Ringnachfolger = 1;
        plan.unit(1)->Kopplung = plan.unit(2)->Kopplung = 1;
        plan.LeiteinheitenZahl = 2;
    }
    return plan;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace korva::exchange;
    const auto lines = DecodeLines(std::string_view(reinterpret_cast<const char*>(data), size),
                                   TextEncoding::Windows1252);
    auto work = korva::MakeTrialCopy(basePlan());
    if (!work)
        return 0;
    {
        AsvPupilImport import(*work);
        std::string error;
        if (import.Load(lines, error)) {
            if (import.HasClassesWithGroups()) {
                std::vector<std::string> classes;
                for (const AsvPartialClassEntry& e : import.PartialClasses())
                    classes.push_back(e.klasse);
                import.MergeAllGroupsOf(classes);
            }
            import.RenameClassGroups({{1, "7b"}});
            import.TransferPupilNumbers(basePlan(), size % 2 == 0);
            DistributeAllSplitSubjects(import, size % 3 == 0 ? kSplitListCsv : kSplitListText, true);
            import.LinesText();
        }
    }
    korva::FreePlanData(*work);
    return 0;
}

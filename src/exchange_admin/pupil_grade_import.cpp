/*
 * Carries pupils and course members from a grade export into a plan by way of a working copy. The
 * export is read and converted into `Zielplan`, then base data and lesson units of both plans are
 * matched in both directions, and the members go into the copy. The caller's plan is replaced only
 * in the last step, so every earlier return leaves it untouched.
 */
#include "exchange_admin/pupil_grade_import.h"

#include "exchange_admin/asv_data.h"

#include "checks/plan_matching.h"

#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include <algorithm>
#include <memory>
#include <new>

namespace korva::exchange {

std::string ImportPupilsFromGradeExport(tdaten2& plan, const std::string& path, const TAuswahlMenge& grades)
{
    const char* unreadable = "Datei exisitert nicht oder kann nicht gelesen werden";
    // The conversion works on a copy, so that an export that fails half-way leaves the plan whole.
    std::unique_ptr<tdaten2> work = MakeTrialCopy(plan);
    if (!work)
        return "Zu wenig Arbeitsspeicher!";
    std::unique_ptr<tasvdaten> data;
    try {
        data = std::make_unique<tasvdaten>(work.get());
    } catch (const std::bad_alloc&) {
        return "Zu wenig Arbeitsspeicher!";
    }
    if (!data->ReadGradeExport(path, true)) {
        // The reader's reason (a refused document, a damaged one) says more than the general text.
        std::string text = unreadable;
        for (const std::string& m : data->Meldungen)
            text += "\r\n" + m;
        return text;
    }
    // The conversion below has to start from an empty target plan.
    FreePlanData(*data->Zielplan);
    InitPlanData(*data->Zielplan);
    for (std::int32_t k = 1; k <= data->Klassen.count; ++k)
        if (data->IsFirstOfSameName(k) && data->IsPlainPlanClass(k))
            data->MergeClassGroups(data->Klassen[static_cast<std::size_t>(k)].Name.view());
    if (!data->ConvertToPlan(false))
        return "Die Daten des Notenexports passen nicht in den Plan.";
    const tdaten2& target = *data->Zielplan;
    // All ten tables are cleared so that the matching starts without numbers left by the
    // conversion. Base data comes before the units, because MapLessonUnits is given the finished
    // class, teacher and subject tables.
    for (auto* table : {&data->KlassenZielBasis, &data->KlassenBasisZiel, &data->LehrerZielBasis,
                        &data->LehrerBasisZiel, &data->RaeumeZielBasis, &data->RaeumeBasisZiel,
                        &data->FaecherZielBasis, &data->FaecherBasisZiel, &data->EinheitenZielBasis,
                        &data->EinheitenBasisZiel})
        std::fill(table->begin(), table->end(), 0);
    MapBaseDataByName(*work, target,
                      {data->KlassenBasisZiel, data->LehrerBasisZiel, data->RaeumeBasisZiel, data->FaecherBasisZiel});
    MapBaseDataByName(target, *work,
                      {data->KlassenZielBasis, data->LehrerZielBasis, data->RaeumeZielBasis, data->FaecherZielBasis});
    MapLessonUnits(*work, target, data->KlassenBasisZiel, data->LehrerBasisZiel, data->FaecherBasisZiel,
                   data->EinheitenBasisZiel);
    MapLessonUnits(target, *work, data->KlassenZielBasis, data->LehrerZielBasis, data->FaecherZielBasis,
                   data->EinheitenZielBasis);
    data->TransferCourseMembers(grades);
    // `data` was built on `work`, so it is released before the copy is handed over.
    data.reset();
    if (!ReplacePlanWithCopy(plan, *work))
        return "Zu wenig Arbeitsspeicher!";
    return {};
}

} // namespace korva::exchange

// Any lesson distribution the text reader accepts is converted into a fresh plan, and the plan
// is written back as ASV lines: neither may crash, hang or leave a table beyond its capacity.
#include "exchange_admin/asv_data.h"
#include "exchange_admin/exchange_encoding.h"
#include "plandata/auswahlmenge.h"
#include "plandata/plan_lifecycle.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace korva::exchange;
    const auto lines = DecodeLines(std::string_view(reinterpret_cast<const char*>(data), size), TextEncoding::Utf8);
    // The tables hold some 70,000 records; made once, they are emptied for each input as the
    // import window empties them between its passes, which leaves a cheap set-up per input.
    static korva::tdaten2 base;
    static tasvdaten d(&base);
    static tasvdaten back(&base);
    d.Clear();
    d.ReadPlanLines(lines);
    d.ReadPupilsText(lines);
    d.ReadPupilCoursesText(lines);
    korva::FillSet(d.Jahrgaenge);
    korva::FreePlanData(*d.Zielplan);
    for (auto* map : {&d.KlassenZielBasis, &d.KlassenBasisZiel, &d.LehrerZielBasis, &d.LehrerBasisZiel,
                      &d.RaeumeZielBasis, &d.RaeumeBasisZiel, &d.FaecherZielBasis, &d.FaecherBasisZiel,
                      &d.EinheitenZielBasis, &d.EinheitenBasisZiel})
        std::fill(map->begin(), map->end(), 0);
    korva::ClearSet(d.ZielEinheitenVergeben);
    d.ConvertToPlan(size % 2 == 1);
    if (d.Zielplan->EinheitenZahl > korva::kMaxEinheiten || d.Zielplan->SchuelerZahl > korva::kMaxSchueler)
        std::abort();

    // Back the other way, with the converted plan as the base plan.
    back.Clear();
    back.Basisplan = d.Zielplan.get();
    back.ReadPlanLines(lines);
    for (std::size_t n = 0; n <= d.Zielplan->EinheitenZahl; ++n)
        back.BuildExportLine(n);
    return 0;
}

// Any lesson distribution the text reader accepts is converted into a fresh plan, and the plan
// is written back as ASV lines: neither may crash, hang or leave a table beyond its capacity.
#include "exchange_admin/asv_data.h"
#include "exchange_admin/exchange_encoding.h"
#include "plandata/auswahlmenge.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace korva::exchange;
    const auto lines = DecodeLines(std::string_view(reinterpret_cast<const char*>(data), size), TextEncoding::Utf8);
    static korva::tdaten2 base;
    tasvdaten d(&base);
    d.ReadPlanLines(lines);
    d.ReadPupilsText(lines);
    d.ReadPupilCoursesText(lines);
    korva::FillSet(d.Jahrgaenge);
    d.Zielplan = std::make_unique<korva::tdaten2>();
    d.ConvertToPlan(size % 2 == 1);
    if (d.Zielplan->EinheitenZahl > korva::kMaxEinheiten || d.Zielplan->SchuelerZahl > korva::kMaxSchueler)
        std::abort();

    // Back the other way, with the converted plan as the base plan.
    tasvdaten back(d.Zielplan.get());
    back.ReadPlanLines(lines);
    for (std::size_t n = 0; n <= d.Zielplan->EinheitenZahl; ++n)
        back.BuildExportLine(n);
    return 0;
}

// The ASV text exports: one input is fed to every text reader in the order the import window
// uses, on one set of tables, so that lookups across the readers are exercised too.
#include "exchange_admin/asv_data.h"
#include "exchange_admin/exchange_encoding.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace korva::exchange;
    const auto lines = DecodeLines(std::string_view(reinterpret_cast<const char*>(data), size), TextEncoding::Utf8);
    // Made once and emptied for each input, as the import window empties its tables between
    // passes: a fresh set of some 70,000 records per input would cost most of the run.
    static korva::tdaten2 base;
    static tasvdaten d(&base);
    d.Clear();
    d.ReadPlanLines(lines);
    d.SplitPlaceholderTeachers();
    d.SplitTwinElements();
    d.ReadTeachersText(lines, true);
    d.ReadSubjectsText(lines, true);
    d.ReadClassesText(lines, true);
    d.ReadPupilsText(lines);
    d.ReadPupilCoursesText(lines);
    d.ReadCourseRailsText(lines);
    d.ReadCourseRailLinksText(lines);
    d.BuildRailCouplings();
    if (d.Klassen.count > 0)
        d.MergeClassGroups(d.Klassen[1].Name.view());
    d.MakeClassShortNamesUnique();
    d.DropUnusedEntities();
    return 0;
}

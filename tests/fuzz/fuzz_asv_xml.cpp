// The ASV XML exports and the grade export: the document is parsed with the limits of the
// import and then read by every XML reader.
#include "exchange_admin/asv_data.h"
#include "exchange_admin/qt_xml_loader.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace korva::exchange;
    XmlElement root;
    std::string error;
    XmlLimits limits;
    limits.maxElements = 20000;
    if (!ParseXmlDocument(std::string_view(reinterpret_cast<const char*>(data), size), root, error, limits)) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    static korva::tdaten2 base;
    tasvdaten d(&base);
    d.ReadPlanXml(root);
    d.ReadTeachersXml(root, true);
    d.ReadSubjectsXml(root, true);
    d.ReadClassesXml(root, true);
    d.ReadPupilsXml(root);
    d.ReadPupilCoursesXml(root);
    d.ReadCourseRailsXml(root);
    d.ReadCourseRailLinksXml(root);
    d.BuildRailCouplings();
    d.ReadGradeExportXml(root, true);
    d.ReadGradeExportXml(root, false);
    return 0;
}

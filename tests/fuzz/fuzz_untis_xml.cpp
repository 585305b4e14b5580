// The XML export: the document is parsed with the limits of the import and read by every XML
// step; the CSV files it would be completed with are missing.
#include "exchange_admin/qt_xml_loader.h"
#include "exchange_timetable/untis_import.h"
#include "plandata/tdaten2.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace korva::exchange;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    static auto plan = std::make_unique<korva::tdaten2>();
    UntisImport im;
    im.fileSource = [&](const std::string& path, std::string& out) {
        if (path != "export.xml")
            return false;
        out = bytes;
        return true;
    };
    im.xmlLoader = [&](const std::string&, XmlElement& root, std::string& error) {
        XmlLimits limits;
        limits.maxElements = 20000;
        return ParseXmlDocument(bytes, root, error, limits);
    };
    std::vector<std::string> protocol;
    (void)im.run(*plan, "export.xml", &protocol, kUntisFormatXml, false, false);
    return 0;
}

// The CSV exports: a small XML export brings a room, a subject, a teacher, a class and a
// lesson; the input is then every CSV file in turn (rooms, subjects, teachers, classes,
// lessons, time wishes), in the ANSI code page and with the UTF-8 option.
#include "exchange_timetable/untis_import.h"
#include "plandata/tdaten2.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace {

using korva::exchange::XmlElement;

XmlElement node(std::string name, std::string id = {}, std::string text = {}, std::vector<XmlElement> children = {})
{
    XmlElement e;
    e.name = std::move(name);
    e.text = std::move(text);
    e.children = std::move(children);
    if (!id.empty())
        e.attributes.emplace_back("id", std::move(id));
    return e;
}

XmlElement document()
{
    return node("document", {}, {},
                {node("timeperiods", {}, {}, {node("timeperiod", "TP_1", {}, {node("day", {}, "1"), node("period", {}, "1")})}),
                 node("rooms", {}, {}, {node("room", "RM_R1")}),
                 node("subjects", {}, {}, {node("subject", "SU_D")}),
                 node("teachers", {}, {}, {node("teacher", "TR_AB")}),
                 node("classes", {}, {}, {node("class", "CL_5a")}),
                 node("lessons", {}, {},
                      {node("lesson", "LS_100", {}, {node("periods", {}, "2"), node("lesson_subject", "SU_D"),
                                                     node("lesson_teacher", "TR_AB"), node("lesson_classes", "CL_5a")})})});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace korva::exchange;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    static const XmlElement doc = document();
    static auto plan = std::make_unique<korva::tdaten2>();
    for (const bool utf8 : {false, true}) {
        UntisImport im;
        im.fileSource = [&](const std::string&, std::string& out) {
            out = bytes;
            return true;
        };
        im.xmlLoader = [&](const std::string&, XmlElement& root, std::string&) {
            root = doc;
            return true;
        };
        std::vector<std::string> protocol;
        (void)im.run(*plan, "export.xml", &protocol, kUntisFormatXmlCsv, utf8, false);
    }
    return 0;
}

// Any bytes as the files the developers' anonymisation converts: the upper-school pupil export
// pair (split at the first NUL byte), a timetable export to renumber, a wish file and a teacher
// name list. Nothing may crash or hang, and a converted file keeps its number of lines.
#include "exchange_admin/developer_anonymisation.h"
#include "exchange_admin/exchange_encoding.h"
#include "plandata/plan_lifecycle.h"
#include "plandata/tdaten2.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace korva::exchange;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = bytes.find('\0');
    const std::string_view first = bytes.substr(0, cut);
    const std::string_view second = cut == std::string_view::npos ? std::string_view() : bytes.substr(cut + 1);
    const PupilExportConversion pupils = AnonymisePupilExportFiles(first, second);
    if (DecodeLines(pupils.pupils, DetectFileEncoding(pupils.pupils)).size() !=
        DecodeLines(first, DetectFileEncoding(first)).size())
        std::abort();
    RenumberExchangeFile(bytes);
    const auto lines = DecodeLines(bytes, DetectFileEncoding(bytes));
    const auto wishes = ConvertWishLines(lines, {{"A", "L1"}, {"B", ""}});
    if (wishes.size() != lines.size())
        std::abort();
    FormatWishLines(wishes, TextEncoding::Utf8);
    korva::tdaten2 plan;
    korva::AddTeacher(plan, "A");
    korva::AddTeacher(plan, "?B");
    korva::AddTeacher(plan, "C");
    ApplyTeacherNameList(plan, lines);
    return 0;
}

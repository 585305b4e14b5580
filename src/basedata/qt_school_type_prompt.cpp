#include "distribution/qt_school_type_prompt.h"

#include "distribution/school_type_operations.h"

#include "planviews/qt_text_input_dialog.h"

namespace korva {

bool AskSchoolTypeName(const tdaten2& plan, std::string& name, std::uint16_t& number)
{
    std::string text;
    name.clear();
    number = 0;
    if (!AskForText("Schultyp", "Geben Sie den gew\xFCnschten Schultyp ein:", text))
        return false;
    return SchoolTypeOfAnswer(plan, text, name, number);
}

} // namespace korva

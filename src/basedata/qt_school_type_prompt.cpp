/*
 * Asks for a school type by name and looks the answer up in the plan; the outputs are reset first,
 * so a cancel leaves them empty and 0.
 */
#include "basedata/qt_school_type_prompt.h"

#include "basedata/school_types_logic.h"

#include "planviews/qt_text_input_dialog.h"

namespace korva {

bool AskSchoolTypeName(const tdaten2& plan, std::string& name, std::uint16_t& number, bool* answered)
{
    std::string text;
    name.clear();
    number = 0;
    const bool confirmed = AskForText("Schultyp", "Geben Sie den gew\xFCnschten Schultyp ein:", text);
    if (answered)
        *answered = confirmed;
    return confirmed && SchoolTypeOfAnswer(plan, text, name, number);
}

} // namespace korva

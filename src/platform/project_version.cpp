/*
 * Joins the three numbers the build supplies as macros with dots, so 1, 4 and 2 give "1.4.2".
 */
#include "platform/project_version.h"

#include "project_version_values.h"

namespace platform {

ProjectVersion projectVersion()
{
    return {KORVA_PROJECT_VERSION_MAJOR, KORVA_PROJECT_VERSION_MINOR, KORVA_PROJECT_VERSION_PATCH};
}

std::string projectVersionText()
{
    const ProjectVersion v = projectVersion();
    return std::to_string(v.major) + "." + std::to_string(v.minor) + "." + std::to_string(v.patch);
}

} // namespace platform

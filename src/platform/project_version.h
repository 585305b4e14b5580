#pragma once
// The project's version from the build (CMake's project version): both programs give it to
// Qt as the application version, their about boxes show it and the plan file header carries
// the number derived from it.

#include <string>

namespace platform {

struct ProjectVersion {
    int major = 0;
    int minor = 0;
    int patch = 0;
};

ProjectVersion projectVersion();
// "major.minor.patch"
std::string projectVersionText();

} // namespace platform

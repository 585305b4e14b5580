#pragma once
// Finding the companion files of an exchange (the other exports beside a chosen one, the
// reports in a folder). Other programs name them in upper or lower case as they please, and a
// copy from a network share or an archive may change the case again, so they are found by
// name whatever the case of their letters.

#include "platform/files.h"

#include <filesystem>

namespace korva::exchange {

// The file `name` in `folder` whatever the case of its letters (platform::findFileIgnoringCase).
inline std::filesystem::path FindFileIgnoringCase(const std::filesystem::path& folder, const std::filesystem::path& name)
{
    return platform::findFileIgnoringCase(folder, name);
}

} // namespace korva::exchange

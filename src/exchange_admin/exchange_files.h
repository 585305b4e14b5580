#pragma once
// Finding the companion files of an exchange (the other exports beside a chosen one, the
// reports in a folder). Other programs name them in upper or lower case as they please, and a
// copy from a network share or an archive may change the case again, so they are found by
// name whatever the case of their letters.

#include <filesystem>

namespace korva::exchange {

// The file `name` in `folder`: the exact name when it exists, else the file whose name differs
// from it only in the case of its letters (the first by name when there are several), else
// folder / name unchanged, so that a message names the file that was looked for. An empty
// folder means the current folder, and the result then is a bare name as well.
std::filesystem::path FindFileIgnoringCase(const std::filesystem::path& folder, const std::filesystem::path& name);

} // namespace korva::exchange

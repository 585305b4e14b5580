#pragma once
// Pictures written as files: through the atomic write, so a picture of a plan (names of
// pupils and teachers) gets no permission for other users, like every other file we write.

#include "platform/files.h"

#include <filesystem>

class QImage;

namespace platform {

// Writes the image as a PNG file; the German cause on failure.
FileResult writePngFile(const QImage& image, const std::filesystem::path& file);

} // namespace platform

#pragma once
// Reading a binary plan file from disk for the byte readers: the whole file is read at once,
// and a failed read (also a file that ends too early) asks whether to try again.

#include <functional>
#include <string>
#include <string_view>

namespace korva {

// Calls `read` with the file's bytes. A file that cannot be read, or that `read` finds
// truncated, gives the file-error question (" Dateifehler in", the file, the cause,
// " Wiederholen ??"): Yes reads the file again, No gives false without a further message.
// Any other refusal is shown as a warning box, with the button Abort for a second-generation
// file and OK for a first-generation one, as the two old readers did.
bool ReadBinaryFileWith(const std::string& fileName,
                        const std::function<bool(std::string_view bytes, std::string& error)>& read);

} // namespace korva

#pragma once
// Two-way text scrambler: turns a short text into a string of small letters ("a".."q") and back,
// so that remarks and pupil names do not stand readable in plan and settings files.
//
// This only OBSCURES text. It is no protection and no encryption: anyone with this source can
// read every stored text. Never use it for passwords or other secrets.
//
// Mode 1 uses a fixed key, so plan files of one installation read on every other one; any other
// mode uses the installation's key text. Texts of more than 255 characters are cut to 255.

#include <cstdint>
#include <string>
#include <string_view>

namespace korva {

std::string ScrambleText(int32_t keyNumber, int mode, std::string_view text);
// The text, or "" when the stored form is not valid under this key.
std::string UnscrambleText(int32_t keyNumber, int mode, std::string_view stored);

// The key text of mode 0, the same for all mode-0 uses of one installation.
void SetInstallationKeyText(std::string keyText);

// Appends ";HSH;<checksum>;" and CR LF; the checksum runs over every character but CR and LF.
void AppendChecksumLine(std::string& text);

// The modulus of the checksum; whoever checks an exported file needs it too.
constexpr uint32_t kChecksumModulus = 99999989;

} // namespace korva

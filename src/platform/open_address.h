#pragma once
// Opening a web or file address with the system's default program. Plain code asks through
// this hook; the Qt side installs the desktop's handler, and tests install a recorder so that
// no browser starts.

#include <functional>
#include <string>

namespace platform {

// The address is UTF-8 and already percent-encoded. Returns whether the system took it.
using AddressOpener = std::function<bool(const std::string& address)>;

// False while no opener is installed.
bool openAddress(const std::string& address);
// An empty opener removes the installed one; returns the one that was in force.
AddressOpener setAddressOpener(AddressOpener opener);

} // namespace platform

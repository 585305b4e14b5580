/*
 * Keeps the installed opener in one function-local static, built on first use, which both calling
 * and swapping go through.
 */
#include "platform/open_address.h"

#include <utility>

namespace platform {
namespace {

AddressOpener& opener()
{
    static AddressOpener current;
    return current;
}

} // namespace

bool openAddress(const std::string& address)
{
    return opener() ? opener()(address) : false;
}

AddressOpener setAddressOpener(AddressOpener next)
{
    return std::exchange(opener(), std::move(next));
}

} // namespace platform

#include "distribution/distribution_services.h"

#include <memory>

namespace korva {

DistributionServices& distributionServices()
{
    static DistributionServices services;
    return services;
}

void ResetDistributionServices()
{
    // Made again in place: the open subjects' figures are about half a megabyte, too much for a
    // temporary on the stack.
    DistributionServices& services = distributionServices();
    std::destroy_at(&services);
    std::construct_at(&services);
}

} // namespace korva

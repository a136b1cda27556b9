#include "core/app_config.h"

#include <cstdlib>

namespace sprout {

std::string webHostName()
{
    // The environment name follows the settings convention ("webHost" ->
    // SPROUT_WEB_HOST) until the settings store answers for it.
    if (const char* host = std::getenv("SPROUT_WEB_HOST"); host && *host)
        return host;
    return kDefaultWebHost;
}

}

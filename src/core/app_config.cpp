#include "core/app_config.h"

#include "platform/foundation/settings.h"

namespace sprout {

std::string webHostName()
{
    return platform::Settings::shared().value(kWebHostKey, kDefaultWebHost);
}

std::string apiHostName()
{
    return platform::Settings::shared().value(kApiHostKey, kDefaultApiHost);
}

std::string apiPortText()
{
    return platform::Settings::shared().value(kApiPortKey, kDefaultPort);
}

std::string webPortText()
{
    return platform::Settings::shared().value(kWebPortKey, kDefaultPort);
}

}

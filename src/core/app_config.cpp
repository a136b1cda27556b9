#include "core/app_config.h"

#include "platform/foundation/settings.h"

namespace sprout {

std::string webHostName()
{
    return platform::Settings::shared().value(kWebHostKey, kDefaultWebHost);
}

}

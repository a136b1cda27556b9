#include "app/common/app_resources.h"

#include "platform/foundation/settings.h"

#include <system_error>

namespace sprout {

std::filesystem::path appResourcePath(std::string_view fileName)
{
    const std::filesystem::path name = fileName;
    if (auto configured = platform::Settings::shared().value("resourcesDirectory"))
        return std::filesystem::path(*configured) / name;
    std::error_code ec;
    auto beside = std::filesystem::read_symlink("/proc/self/exe", ec).parent_path() / "resources" / name;
    if (!ec && std::filesystem::exists(beside, ec))
        return beside;
    return std::filesystem::path(SPROUT_APP_SOURCE_RESOURCES) / name;
}

}

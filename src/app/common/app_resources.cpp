#include "app/common/app_resources.h"

#include "platform/foundation/settings.h"

#include <optional>
#include <system_error>

namespace sprout {

std::filesystem::path appResourcePath(std::string_view fileName)
{
    const std::filesystem::path name = fileName;
    if (auto configured = platform::Settings::shared().value("resourcesDirectory"))
        return std::filesystem::path(*configured) / name;
    // The binary does not move while it runs: its folder is read once (a
    // picture looked up by name asks for the folder each time).
    static const std::optional<std::filesystem::path> s_beside = [] () -> std::optional<std::filesystem::path> {
        std::error_code ec;
        auto binary = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (ec)
            return std::nullopt;
        return binary.parent_path() / "resources";
    }();
    std::error_code ec;
    if (s_beside && std::filesystem::exists(*s_beside / name, ec))
        return *s_beside / name;
    return std::filesystem::path(SPROUT_APP_SOURCE_RESOURCES) / name;
}

}

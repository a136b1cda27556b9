#pragma once

#include <filesystem>
#include <string_view>

namespace sprout {

// Where a resource file of the application is looked for: the folder of
// the setting "resourcesDirectory", else "resources" beside the binary, else
// the source tree's, so a run from any working directory finds them.
// The application installs it as the platform's lookup at start-up
// (platform::setResourceLocator), so named pictures and string tables
// follow the same rule.
std::filesystem::path appResourcePath(std::string_view name);

}

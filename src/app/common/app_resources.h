#pragma once

#include <filesystem>
#include <string_view>

namespace sprout {

// Where a resource file of the application is looked for: the folder of
// the setting "resourcesDirectory", else "resources" beside the binary, else
// the source tree's, so a run from any working directory finds them.
std::filesystem::path appResourcePath(std::string_view name);

}

#pragma once

#include <span>

namespace sprout {

// Every area under app/features/, found when the build is configured:
// registerEveryAreasScenes() calls each area's register...Scenes(), and
// areaFolders() names the folders in the same order.
void registerEveryAreasScenes();
std::span<const char* const> areaFolders();

}

#pragma once

#include "app/common/app_resources.h"

// The area list that ships with the application: China's provinces, their
// cities and the cities' districts with the service's area codes, read from
// the property list resource "area.plist". The location lookup and the area
// pickers read it.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

struct AreaModel {
    std::string key;   // the area code
    std::string value; // the area's name
    std::vector<std::shared_ptr<AreaModel>> children;
};
using AreaList = std::vector<std::shared_ptr<AreaModel>>;

// The provinces of "area.plist", read once per process and shared (the list
// never changes while the application runs). Empty when the resource is
// missing or not an area list; a node without a text "key" or a non-empty
// "value" is left out with its children. Any thread.
const AreaList& loadAreaList();
// The list in the property list at the path (XML or binary); empty when it
// cannot be read.
AreaList readAreaList(const std::filesystem::path& path);
// appResourcePath("area.plist").
std::filesystem::path areaListPath();

}

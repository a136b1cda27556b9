/*
 * Turns a property list of nested dictionaries into a tree of AreaModel nodes. readAreaList loads
 * and parses the file, then areaNodesOf walks the arrays recursively and copies the texts out.
 * loadAreaList keeps one such tree for the whole process.
 */
#include "app/common/location/area_model.h"
#include "app/common/location/plist_node.h"

#include "platform/foundation/log.h"
#include "platform/foundation/settings.h"

#include <fstream>
#include <iterator>

namespace sprout {

namespace {

std::string areaPlistText(plist_t dict, const char* key)
{
    std::string text;
    plistNodeText(plist_dict_get_item(dict, key), text);
    return text;
}

AreaList areaNodesOf(plist_t array, int depth)
{
    AreaList nodes;
    // The root array is depth 1 and each children array one deeper, so three levels are read; an
    // array at depth 4 gives an empty list, which also bounds the recursion.
    if (!array || plist_get_node_type(array) != PLIST_ARRAY || depth > 3)
        return nodes;
    const uint32_t count = plist_array_get_size(array);
    for (uint32_t i = 0; i < count; ++i) {
        plist_t item = plist_array_get_item(array, i);
        if (!item || plist_get_node_type(item) != PLIST_DICT)
            continue;
        auto area = std::make_shared<AreaModel>();
        area->key = areaPlistText(item, "key");
        area->value = areaPlistText(item, "value");
        if (area->value.empty())
            continue;
        area->children = areaNodesOf(plist_dict_get_item(item, "children"), depth + 1);
        nodes.push_back(std::move(area));
    }
    return nodes;
}

}

std::filesystem::path areaListPath()
{
    return appResourcePath("area.plist");
}


AreaList readAreaList(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        platform::logLine("area list: cannot read " + path.string());
        return {};
    }
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    plist_t raw = nullptr;
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
    PlistNodePtr root(raw);
    // raw stays null when parsing fails, so the null test stands in for the parser's result code.
    if (!root || plist_get_node_type(root.get()) != PLIST_ARRAY) {
        platform::logLine("area list: " + path.string() + " is not a list of areas");
        return {};
    }
    return areaNodesOf(root.get(), 1);
}

const AreaList& loadAreaList()
{
    // The first call reads the file while concurrent callers wait; an empty result from a failed
    // read is kept too, so it is not tried again.
    static const AreaList areas = readAreaList(areaListPath());
    return areas;
}

}

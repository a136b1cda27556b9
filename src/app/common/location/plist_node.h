#pragma once

// An owned libplist node, freed with its children when it goes.

#include <plist/plist.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <type_traits>

namespace sprout {

struct PlistNodeDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using PlistNodePtr = std::unique_ptr<std::remove_pointer_t<plist_t>, PlistNodeDeleter>;

// The text of a string node; nothing for any other node.
inline bool plistNodeText(plist_t node, std::string& text)
{
    if (!node || plist_get_node_type(node) != PLIST_STRING)
        return false;
    char* value = nullptr;
    plist_get_string_val(node, &value);
    text = value ? value : "";
    std::free(value);
    return true;
}

}

#pragma once

// What the generated models need: the key table type and the describe macros.

#if __has_include("core/model/base_model.h")
#include "core/model/base_model.h"
#endif

#include <boost/describe.hpp>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#if !__has_include("core/model/base_model.h")
namespace sprout {

// Field name -> JSON key, for the fields whose key differs from their name.
// A model's own table replaces its base's.
using KeyTable = std::vector<std::pair<std::string, std::string>>;

}
#endif

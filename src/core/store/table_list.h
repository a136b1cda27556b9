#pragma once

#include "core/model/model_description.h"

#include <vector>

namespace sprout {

// The record classes of each database file, in the order their tables are
// created and migrated.
const std::vector<const ModelDescription*>& systemTables();
const std::vector<const ModelDescription*>& userTables();

}

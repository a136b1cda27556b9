#pragma once

#include "core/model/model_description.h"

#include <string>
#include <vector>

namespace sprout {

// The record classes of each database file, in the order their tables are
// created and migrated.
const std::vector<const ModelDescription*>& systemTables();
const std::vector<const ModelDescription*>& userTables();
// Indexes beside the record tables, created after the tables each time a
// file is opened (a migration that rebuilds a table drops its indexes).
const std::vector<std::string>& userIndexes();

}

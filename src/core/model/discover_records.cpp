/*
 * Supplies the JSON key rename for a discover page button.
 */
#include "core/model/discover_records.h"

namespace sprout {

const KeyTable& DiscoverGird::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "desc", "description" } };
    return table;
}

}

/*
 * Selects stored school activities by the school of the current class.
 */
#include "core/model/sync_records.h"

#include "core/model/simple_class_model.h"
#include "core/store/db_manager.h"

namespace sprout {

std::vector<std::shared_ptr<SchoolActivity>> SchoolActivity::getCurrentSchoolActivity()
{
    // With no current class this binds 0, so only rows whose schoolId is 0 match.
    return DBManager::sharedInstance().loadTableData<SchoolActivity>({ " where schoolId =?", { SimpleClassModel::getCurrentSchoolId() } });
}

}

/*
 * Finds the class and school in use from the current account's class list and the class id stored
 * through DBManager. The school id is read from the class lookup, so a missing account, an unset
 * id or an id not in the list gives a null class and school 0.
 */
#include "core/model/simple_class_model.h"

#include "core/model/account_info.h"
#include "core/model/informations.h"
#include "core/store/db_manager.h"

namespace sprout {

bool SimpleClassModel::isInSchool()
{
    auto account = AccountInfo::currentAccount();
    if (!account)
        return false;
    // One class with a positive school id is enough, chosen or not, so this can be true while
    // getCurrentSchoolId() returns 0.
    for (const auto& simpleClass : account->classes) {
        if (simpleClass && simpleClass->schoolId > 0)
            return true;
    }
    return false;
}

std::shared_ptr<SimpleClassModel> SimpleClassModel::getCurrentSimpleClass()
{
    auto account = AccountInfo::currentAccount();
    if (!account)
        return nullptr;
    int64_t currentClassId = DBManager::sharedInstance().getLongInformationItem(KEY_CURRENT_CLASS_ID);
    // No class chosen yet: a class record without an id must not pass for it.
    if (currentClassId == 0)
        return nullptr;
    // Null entries are skipped and the first match wins. The caller shares the record with the
    // account's list, so changes to it show there too.
    for (const auto& simpleClass : account->classes) {
        if (simpleClass && simpleClass->classId == currentClassId)
            return simpleClass;
    }
    return nullptr;
}

int64_t SimpleClassModel::getCurrentSchoolId()
{
    auto simpleClass = getCurrentSimpleClass();
    return simpleClass ? simpleClass->schoolId : 0;
}

}

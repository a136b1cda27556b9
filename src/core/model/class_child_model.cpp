/*
 * Looks up children by scanning the current account's list on each call; results share the
 * account's own records, and no account gives null or an empty list.
 */
#include "core/model/class_child_model.h"

#include "core/model/account_info.h"

namespace sprout {

std::shared_ptr<ClassChildModel> ClassChildModel::getClassChildModelWithChildId(int64_t childId)
{
    auto account = AccountInfo::currentAccount();
    if (!account)
        return nullptr;
    for (const auto& child : account->children) {
        // Null entries are skipped, and the first match wins.
        if (child && child->childId == childId)
            return child;
    }
    return nullptr;
}

std::vector<std::shared_ptr<ClassChildModel>> ClassChildModel::getChildrenWithClassId(int64_t classId)
{
    std::vector<std::shared_ptr<ClassChildModel>> list;
    auto account = AccountInfo::currentAccount();
    if (!account)
        return list;
    for (const auto& child : account->children) {
        // A classId of 0 selects the children in no class.
        if (child && child->classId == classId)
            list.push_back(child);
    }
    return list;
}

}

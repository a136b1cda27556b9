/*
 * Looks up user cards and chat contacts and fills member records. A card lookup tries the current
 * account's profile, then the stored cards, then the user's stored profile, stopping at the first
 * hit; only the last source leads to a save.
 */
#include "core/model/member_records.h"

#include "core/model/account_info.h"
#include "core/model/user_profile.h"
#include "core/store/db_manager.h"

namespace sprout {

namespace {

std::shared_ptr<SimpleUserModel> cardFromProfile(const UserProfile& profile)
{
    auto card = std::make_shared<SimpleUserModel>();
    card->userId = profile.userId;
    card->userPicture = profile.picture;
    card->userName = profile.displayName;
    card->userPhone = profile.cellphone;
    card->userType = profile.userType;
    card->updateTime = profile.updateTime;
    card->gender = profile.gender;
    return card;
}

}

std::shared_ptr<SimpleUserModel> SimpleUserModel::getSimpleUserModel(int64_t userId)
{
    // The signed-in user's card always comes from the live profile, so a
    // changed name or picture shows at once.
    if (auto account = AccountInfo::currentAccount()) {
        // Without a loaded profile, even the signed-in user's id goes on to the stored rows below.
        if (account->userProfile && userId == account->getCurrentUserId())
            return cardFromProfile(*account->userProfile);
    }
    auto& db = DBManager::sharedInstance();
    if (auto stored = db.loadTableFirstData<SimpleUserModel>({ " where userId = ?", { userId } }))
        return stored;
    auto profile = UserProfile::getUserProfileById(userId);
    if (!profile)
        return nullptr;
    // The result of the save is dropped, so the card is returned even if storing it failed.
    auto card = cardFromProfile(*profile);
    (void)db.saveData(*card);
    return card;
}

// classChildStatus is not copied: on a new record it stays 0, so isInClass() is false even with
// classId 7.
ChildDetailModel& ChildDetailModel::getChildDetailModelWithClassChildModel(const ClassChildModel& child)
{
    birthday = child.birthday;
    classId = child.classId;
    gender = child.gender;
    childId = child.childId;
    displayName = child.displayName;
    picture = child.picture;
    recordCover = child.recordCover;
    return *this;
}

const KeyTable& TeacherInviteModel::replacedKeyFromPropertyName()
{
    // Applies to the JSON mapper; setValuesForKeysWithDictionary matches by field name and still
    // expects "inviteId".
    static const KeyTable table { { "inviteId", "id" } };
    return table;
}

std::shared_ptr<ChatContactsUserModel> ChatContactsUserModel::getChatContactsUserModel(int64_t userId)
{
    return DBManager::sharedInstance().loadTableFirstData<ChatContactsUserModel>({ "where userId = ?", { userId } });
}

}

// The stored account: the one LoginResultInfo row and the records made from
// and into it.
#include "core/store/db_manager.h"

#include "core/model/account_info.h"
#include "core/model/informations.h"
#include "core/model/json_mapper.h"
#include "core/model/user_tables.h"

#include "platform/foundation/paths.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace sprout {

namespace {

// A JSON array whose elements are the JSON texts of the records.
template <class T>
std::string arrayOfJsonTexts(const std::vector<std::shared_ptr<T>>& records)
{
    // Each record is serialised on its own and its text pushed as a string, so the result is an
    // array of strings, not of objects: one record whose text is {"a":1} becomes ["{\"a\":1}"].
    // Null records are left out, and an empty list gives [].
    nlohmann::json array = nlohmann::json::array();
    for (const auto& record : records) {
        if (record)
            array.push_back(JSONString(*record));
    }
    return array.dump();
}

// The records of such an array; an element that is itself an object is read
// as well, so a hand-edited or older row still yields its records.
template <class T>
std::vector<std::shared_ptr<T>> recordsFromArrayOfJsonTexts(const std::string& text)
{
    std::vector<std::shared_ptr<T>> records;
    // With exceptions turned off, malformed or empty text parses to a discarded value, which is
    // not an array, so it yields an empty list instead of a throw.
    auto array = nlohmann::json::parse(text, nullptr, false);
    if (!array.is_array())
        return records;
    for (const auto& element : array) {
        // get_ref throws when the element has another type, so is_string has to be asked first. An
        // element that yields no record is dropped, which lets callers dereference every entry of
        // the list.
        std::shared_ptr<T> record = element.is_string() ? objectWithJSONString<T>(element.get_ref<const std::string&>())
                                                        : objectWithKeyValues<T>(element);
        if (record)
            records.push_back(std::move(record));
    }
    return records;
}

// The table holds the one stored sign-in: it is replaced whole, in one
// transaction, so a crash or a reader never finds it missing.
void replaceLoginRow(const LoginResultInfo& row)
{
    (void)DBManager::sharedInstance().replaceData<LoginResultInfo>({}, row);
}

}

// Builds the row but does not store it; that is left to the caller. It starts from the stored row
// when there is one, so fields not assigned here keep their stored values through the whole-row
// replace.
std::shared_ptr<LoginResultInfo> LoginResultInfo::getLoginResultInfoWithUserLoginResultInfo(const std::shared_ptr<UserLoginResult>& result)
{
    if (!result)
        return nullptr;
    auto row = DBManager::sharedInstance().loadLoginInfo();
    if (!row)
        row = std::make_shared<LoginResultInfo>();
    row->isLogined = 1;
    row->account = result->account;
    row->sessionKey = result->sessionKey;
    // A result without a profile clears the stored one: the text becomes empty and the user id 0,
    // whatever the loaded row held.
    row->userProfileJson = result->userProfile ? JSONString(*result->userProfile) : std::string();
    row->childrenJson = arrayOfJsonTexts(result->children);
    row->classesJson = arrayOfJsonTexts(result->classes);
    row->userId = result->userProfile ? result->userProfile->userId : 0;
    return row;
}

// The reverse of getLoginResultInfoWithUserLoginResultInfo. loadAccountInfo returns an account
// even with no stored row, so neither it nor this result is null; the fields are then simply
// empty. The records are shared with the account, not copied.
std::shared_ptr<UserLoginResult> UserLoginResult::getCurrentDBMUserLoinResult()
{
    auto account = DBManager::sharedInstance().loadAccountInfo();
    auto result = std::make_shared<UserLoginResult>();
    result->userProfile = account->userProfile;
    result->children = account->children;
    result->classes = account->classes;
    if (account->loginInfo) {
        result->sessionKey = account->loginInfo->sessionKey;
        result->account = account->loginInfo->account;
    }
    return result;
}

std::shared_ptr<UserProfile> UserProfile::getUserProfileById(int64_t userId)
{
    return DBManager::sharedInstance().loadTableFirstData<UserProfile>({ "where userId =?", { userId } });
}

std::shared_ptr<LoginResultInfo> DBManager::loadLoginInfo() { return loadTableFirstData<LoginResultInfo>(); }

std::shared_ptr<LoginInfo> DBManager::loadOldLoginInfo() { return loadTableFirstData<LoginInfo>(); }

// Null both when no row is stored and when its profile text yields no record.
std::shared_ptr<UserProfile> DBManager::loadCurrentUserProfile()
{
    auto row = loadLoginInfo();
    return row ? objectWithJSONString<UserProfile>(row->userProfileJson) : nullptr;
}

std::shared_ptr<AccountInfo> DBManager::loadAccountInfo()
{
    auto account = std::make_shared<AccountInfo>();
    auto row = loadLoginInfo();
    if (!row)
        return account;
    account->userProfile = objectWithJSONString<UserProfile>(row->userProfileJson);
    account->children = recordsFromArrayOfJsonTexts<ClassChildModel>(row->childrenJson);
    account->classes = recordsFromArrayOfJsonTexts<SimpleClassModel>(row->classesJson);
    // The account holds the row itself, and saveAccountInfo later writes back only this row.
    // Changes to the account's profile, children or classes reach the table only once they are in
    // the row's JSON texts.
    account->loginInfo = row;

    std::shared_ptr<ClassChildModel> current;
    // An id of 0 or less means no child was chosen, so the search is skipped and the fallback
    // below decides.
    if (int64_t childId = getCurrentChildId(); childId > 0) {
        auto it = std::find_if(account->children.begin(), account->children.end(), [&](const auto& c) { return c->childId == childId; });
        if (it != account->children.end())
            current = *it;
    }
    // Falls back to the first child when the remembered one is gone. With 7 remembered and
    // children 3 and 5, child 3 becomes current, and setChildModel stores 3 in place of 7. With no
    // children the remembered id stays as it was.
    if (!current && !account->children.empty())
        current = account->children.front();
    if (current)
        account->setChildModel(current);
    return account;
}

void DBManager::saveAccountInfo(const AccountInfo& account)
{
    if (account.loginInfo)
        replaceLoginRow(*account.loginInfo);
}

void DBManager::saveSyncDataLoginResultInfoWithUserLoginReslut(const std::shared_ptr<UserLoginResult>& result)
{
    if (!result)
        return;
    if (auto row = LoginResultInfo::getLoginResultInfoWithUserLoginResultInfo(result))
        replaceLoginRow(*row);
}

// Reads the whole stored account, changes one child and writes the row back. A child with a known
// id is swapped in place, so the order, and with it the first-child fallback of loadAccountInfo,
// is kept; a new one goes to the end.
void DBManager::updateLoginResultInfoWithClassChildModel(const std::shared_ptr<ClassChildModel>& child)
{
    if (!child)
        return;
    auto result = UserLoginResult::getCurrentDBMUserLoinResult();
    auto it = std::find_if(result->children.begin(), result->children.end(), [&](const auto& c) { return c->childId == child->childId; });
    if (it != result->children.end())
        *it = child;
    else
        result->children.push_back(child);
    saveSyncDataLoginResultInfoWithUserLoginReslut(result);
}

// An unknown id removes nothing, but the row is still rewritten. If the removed child was the
// current one, its id stays remembered until the next loadAccountInfo finds no match and picks the
// first child.
void DBManager::deleteBabyUpdateLoginResultInfoWithChildId(int64_t childId)
{
    auto result = UserLoginResult::getCurrentDBMUserLoinResult();
    auto it = std::find_if(result->children.begin(), result->children.end(), [&](const auto& c) { return c->childId == childId; });
    if (it != result->children.end())
        result->children.erase(it);
    saveSyncDataLoginResultInfoWithUserLoginReslut(result);
}

// Touches only the profile text, leaving children, classes and session key alone. With no stored
// row it does nothing, so a profile update cannot create a sign-in.
void DBManager::updateLoginResultInfoWithUserProfile(const UserProfile& profile)
{
    auto row = loadLoginInfo();
    if (!row)
        return;
    row->userProfileJson = JSONString(profile);
    replaceLoginRow(*row);
}

// An absent item reads as "0", which loadAccountInfo takes as no choice made.
int64_t DBManager::getCurrentChildId()
{
    return codec::leadingInteger(getInformationItem(KEY_CURRENT_CHILD_ID, "0"));
}

void DBManager::changeCurrentChild(int64_t childId) { saveInformationItem(KEY_CURRENT_CHILD_ID, std::to_string(childId)); }

// Loads the row first because the replace writes whole records: the other sums must be carried
// over. The empty condition deletes every old row, leaving just this one.
void UserDataSum::resetUpdateTime(int64_t updateTime)
{
    auto& db = DBManager::sharedInstance();
    auto row = db.loadTableFirstData<UserDataSum>();
    if (!row)
        return;
    row->updateTime = updateTime;
    (void)db.replaceData<UserDataSum>({}, *row);
}

// A keyword with no row counts as closed, as does any value of open other than 1.
bool VipPermission::isVipOpen(std::string_view keyword)
{
    auto row = DBManager::sharedInstance().loadTableFirstData<VipPermission>({ "where keyword = ?", { std::string(keyword) } });
    return row && row->open == 1;
}

std::shared_ptr<LaunchAdResponse> LaunchAdResponse::getLaunchADResponse()
{
    return DBManager::sharedInstance().loadTableFirstData<LaunchAdResponse>();
}

bool LaunchAdResponse::launchADImageIsOpened()
{
    auto row = getLaunchADResponse();
    return row && row->opened;
}

// The image is a plain file in the caches directory, not part of the database. A missing or empty
// file gives nullopt, so a returned vector holds at least one byte.
std::optional<std::vector<uint8_t>> LaunchAdResponse::loadLaunchADImage()
{
    std::ifstream file(platform::cachesDirectory() / "startPage", std::ios::binary);
    if (!file)
        return std::nullopt;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

}

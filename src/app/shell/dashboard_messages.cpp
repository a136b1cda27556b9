// The push client's messages as the dashboard handles them.

#include "app/shell/dashboard_view_controller.h"

#include "service/cloud_manager.h"
#include "service/http_result.h"

#include "core/model/account_info.h"
#include "core/model/user_profile.h"
#include "core/model/user_tables.h"
#include "core/store/db_manager.h"

#include "platform/foundation/log.h"
#include "platform/ui/alert.h"
#include "platform/ui/custom_alert_view.h"

#include <nlohmann/json.hpp>

#include <string>

namespace sprout {

namespace {

// A text that holds a JSON object, as a dictionary; anything else gives an
// empty one, so every value read from it is absent.
nlohmann::json messageObject(const std::string& text)
{
    // The third argument turns exceptions off: malformed text parses to a discarded value, for
    // which is_object() is false, so broken text, an empty text and a valid "[1]" all end as the
    // empty object.
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::json::object();
}

// The value under the key as text: texts as they are, numbers written out,
// anything else (absent included) empty.
std::string messageText(const nlohmann::json& object, const char* key)
{
    auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return {};
    if (it->is_string())
        return it->get<std::string>();
    // Booleans take the same path as numbers, so 12 gives "12" and true gives "true". An object or
    // array under the key gives the empty text.
    if (it->is_number() || it->is_boolean())
        return it->dump();
    return {};
}

// An absent key reads as 0, so a caller for whom absent and 0 differ has to ask contains() first,
// as applyUserProfileUpdate does for the id.
int64_t messageInteger(const nlohmann::json& object, const char* key)
{
    auto it = object.find(key);
    return it == object.end() ? 0 : integerValue(*it);
}

}

// Handles one message on two levels: the text is a JSON object, and its "content" and "additional"
// are texts that mostly hold JSON of their own, parsed a second time by messageObject. With type
// CLASS_MOMENT_UPDATE and additional "{\"classId\":12}", the menu of class 12 is requested. If
// "additional" were a nested object instead of a text, messageText would give nothing and the id
// would be 0.
void DashBoardViewController::didReceiveData(const std::optional<std::string>& text)
{
    if (!text)
        return;
    auto message = nlohmann::json::parse(*text, nullptr, false);
    // The type has to be known to be a string here, because get<std::string>() below throws on any
    // other JSON kind.
    if (!message.is_object() || !message.contains("type") || !message["type"].is_string())
        return;
    const std::string type = message["type"].get<std::string>();
    const std::string content = messageText(message, "content");
    const std::string additional = messageText(message, "additional");
    auto& cloud = CloudManager::sharedInstance();

    if (type == "SYNC_CHAT_MSG") {
        cloud.asyncRequestGetChatMsg();
    } else if (type == "FEEDBACK_NEW") {
        cloud.asyncRequestGetOnlineCustomServiceMsg();
    } else if (type == "CHILD_PROFILE_UPDATE") {
        cloud.asyncUpdateChildProfileWithDic(messageObject(content));
    } else if (type == "CHILD_RECORD_UPDATE") {
        cloud.asyncUpdateChildRecordWithChildId(messageInteger(messageObject(additional), "childId"));
    } else if (type == "USER_PROFILE_UPDATE") {
        applyUserProfileUpdate(content);
    } else if (type == "CLASS_MOMENT_UPDATE") {
        cloud.asyncRequestGetClassMomentMenuDataWithClassId(messageInteger(messageObject(additional), "classId"));
    } else if (type == "SYNC_DATA") {
        cloud.asyncRequestSyncData();
    } else if (type == "FAMILY_MERGE_RESULT") {
        // Here the content is a bare word, not JSON, so it is handed on unparsed.
        applyFamilyMergeResult(content);
    } else if (type == "SYNC_FAMILY_PAYED") {
        cloud.asyncRequestSyncVipPermission();
    } else if (type == "USER_CURRENCY_UPDATE") {
        applyCurrencyUpdate(additional);
    } else if (type == "USER_NEW_MSG") {
        cloud.asyncRequestGetNewMessage();
    } else {
        NSLog("push message of unknown type \"%s\" ignored", type.c_str());
    }
}

void DashBoardViewController::applyUserProfileUpdate(const std::string& content)
{
    auto values = messageObject(content);
    // An absent id would read as 0 below and could match a profile whose userId is 0, so such a
    // message is dropped first.
    if (!values.contains("id"))
        return;
    auto account = CloudManager::sharedInstance().currentAccount();
    if (!account || !account->userProfile)
        return;
    // A reference, not a copy: the assignments below change the profile object the account holds
    // before updateUserProfile is given it.
    auto& profile = *account->userProfile;
    if (messageInteger(values, "id") != profile.userId)
        return;
    // These five fields are replaced without regard to what the message carries: a key it lacks
    // empties the text, or sets the gender to 0. A sender therefore has to send all of them, not
    // just the changed ones.
    profile.picture = messageText(values, "picture");
    profile.displayName = messageText(values, "displayName");
    profile.account = messageText(values, "account");
    profile.cellphone = messageText(values, "cellphone");
    profile.gender = messageInteger(values, "gender");
    CloudManager::sharedInstance().updateUserProfile(profile);
}

void DashBoardViewController::applyCurrencyUpdate(const std::string& additional)
{
    auto values = messageObject(additional);
    std::string keyName = messageText(values, "keyName");
    // With keyName "签到" and currency 5 the note reads "签到完成奖励5豆". Missing values leave gaps in the
    // text but do not stop the update.
    std::string note = keyName + "完成奖励" + messageText(values, "currency") + "豆";

    // The keyword goes to the store as a bound value; a keyword no row has
    // (or none at all) marks nothing.
    if (values.contains("keyword")) {
        auto& store = DBManager::sharedInstance();
        if (auto permission = store.loadTableFirstData<VipPermission>({ " where keyword=?", { messageText(values, "keyword") } })) {
            permission->todayDone = true;
            // The service counts the reward; the mark only spares a repeat note.
            (void)store.saveData(*permission);
        }
    }
    // The key stays unset when keyName is absent or null, which keeps "no name" distinct from a
    // name that is an empty text; the note above makes no such difference.
    std::optional<std::string> key;
    if (values.contains("keyName") && !values["keyName"].is_null())
        key = keyName;
    CloudManager::sharedInstance().updateUserCurrency(std::to_string(messageInteger(values, "totalCurrency")), key, note);
}

// Only these three words act; any other content is ignored. The first two leave a mark that
// didSyncFamily later turns into the matching alert, so the user hears of the result once the
// family's data is in.
void DashBoardViewController::applyFamilyMergeResult(const std::string& word)
{
    auto& cloud = CloudManager::sharedInstance();
    if (word == "INVITE_SUCCESS") {
        cloud.resetCurrentAccount();
        // The marks are set before the synchronisation can report: this runs
        // on the main queue and the report is queued behind it.
        m_isActive = true;
        m_isMerge = false;
        cloud.asyncRequestSyncDataForFamilyMerge();
    } else if (word == "MERGE_AGREE") {
        // Each branch sets one mark and clears the other, so the next family synchronisation
        // reports the latest result and not an earlier one still waiting.
        m_isActive = false;
        m_isMerge = true;
        cloud.reloadUserRelativeDataForMergeFamily();
    } else if (word == "MERGE_REJECT") {
        cloud.resetCurrentAccount();
        cloud.beRejected();
    }
}

void DashBoardViewController::didSyncFamily()
{
    // A mark is used up by the alert it raises: it is cleared first, so a further synchronisation
    // with no new merge result shows nothing.
    if (m_isActive) {
        m_isActive = false;
        platform::CustomAlertView::make(std::nullopt, "您邀请的家人已激活帐号", "确定", std::nullopt)->show();
    } else if (m_isMerge) {
        m_isMerge = false;
        UIAlertView::make("提示", "对方同意了您的邀请", "确定")->show();
    }
}

void DashBoardViewController::didRejected() { UIAlertView::make("提示", "对方拒绝了您的邀请", "确定")->show(); }

void DashBoardViewController::didReceiveCurrencyNotification(const std::string& text) { showStatusNotifcation(text); }

}

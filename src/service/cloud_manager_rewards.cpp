/*
 * Sends the reward and bank card requests, which share one bonus root address and add the session
 * key last, and turns each reply into a record, a list or a flag. The blocking methods do the
 * work; each async twin wraps its blocking method in a lambda and hands it over with
 * HandBack::Post. Those lambdas capture this, so the object has to outlive the queued work.
 */
#include "service/cloud_manager_rewards.h"
#include "service/cloud_manager.h"
#include "service/request_helpers.h"

#include "core/app_config.h"
#include "core/model/json_mapper.h"
#include "core/model/reward_records.h"

#include "platform/foundation/format.h"
#include "platform/foundation/json_util.h"
#include "platform/foundation/url.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace sprout {

CloudManager& CloudManagerRewards::self()
{
    // The cast is not checked at run time. It holds because the constructor is protected, so this
    // object exists only as the base part of a derived class, which must be CloudManager.
    return static_cast<CloudManager&>(*this);
}

ServiceAddress CloudManagerRewards::bonusAddress()
{
    return ServiceAddress(self().uriUserBonus());
}

std::string CloudManagerRewards::shareAddress(const std::string& webRoot, const std::string& recommendPath,
                                              const std::string& recommendCode)
{
    // The code comes from the service; as a query value it is encoded so it
    // can never add parameters of its own.
    return ServiceAddress(webRoot + recommendPath).query("recommend_code", recommendCode);
}

std::shared_ptr<UserBonusProfile> CloudManagerRewards::requestGetUserBonusProfile()
{
    int32_t status = 0;
    HttpResult reply = send("GET", bonusAddress().path("/profile").withSessionKey(), &status);
    // An empty dictionary is turned away before mapping, so it never becomes a profile. No error
    // pointer is passed on: the caller sees just null.
    if (!CloudManager::requestSucceeded(status, reply, nullptr) || !reply.isDictionary() || reply.json().empty())
        return nullptr;
    std::shared_ptr<UserBonusProfile> profile = recordFromReply<UserBonusProfile>(reply);
    if (!profile)
        return nullptr;
    std::string webRoot = platform::stringWithFormat("http://%s:%s", webHostName().c_str(), webPortText().c_str());
    profile->recommendUrl =
        shareAddress(webRoot, profile->recommendUrl, profile->userInfo ? profile->userInfo->recommendCode : std::string());
    // Only the presence of the key counts; when it is absent the field is null whatever the
    // mapping left there.
    if (!reply.json().contains("bonusActivity"))
        profile->bonusActivity = nullptr;
    return profile;
}

void CloudManagerRewards::asyncRequestGetUserBonusProfileWithCompletion(
    std::function<void(std::shared_ptr<UserBonusProfile>)> completion)
{
    CloudManager::runAsync(HandBack::Post, [this] { return requestGetUserBonusProfile(); }, std::move(completion));
}

std::shared_ptr<UserInfo> CloudManagerRewards::bindBankCardWithUserInfo(const UserInfo& userInfo, CMErrorPtr* error)
{
    // A raw body: the transport logs the parameters of other bodies, and the
    // holder's name and card must never reach the log.
    nlohmann::json body = rawJsonBody(keyValues(userInfo));
    return recordRequest<UserInfo>(
        "POST", bonusAddress().path("/userinfo").withSessionKey(), error, CMErrorText::MoreInfo, body);
}

void CloudManagerRewards::asyncBindBankCardWithUserInfo(UserInfo userInfo,
                                                        std::function<void(std::shared_ptr<UserInfo>, CMErrorPtr)> completion)
{
    // userInfo is moved into the lambda, so the work owns its copy after the caller has returned.
    runTwinWithError(
        HandBack::Post,
        [this, userInfo = std::move(userInfo)](CMErrorPtr* error) { return bindBankCardWithUserInfo(userInfo, error); },
        std::move(completion));
}

OptionalRecordList<UserBonus> CloudManagerRewards::requestGetBonusListWithMinDataId(int64_t minDataId, CMErrorPtr* error)
{
    return listRequest<UserBonus>(
        "GET", bonusAddress().path("/list").query("minDataId", minDataId).withSessionKey(), error);
}

void CloudManagerRewards::asyncRequestGetBonusListWithMinDataId(
    int64_t minDataId, ListCompletion<UserBonus> completion)
{
    runTwinWithError(
        HandBack::Post, [this, minDataId](CMErrorPtr* error) { return requestGetBonusListWithMinDataId(minDataId, error); },
        std::move(completion));
}

bool CloudManagerRewards::askBonusWithBonusId(int64_t bonusId, CMErrorPtr* error)
{
    int32_t status = 0;
    HttpResult reply =
        send("POST", bonusAddress().id(bonusId).path("/apply").withSessionKey(), &status);
    // Only the first test receives error. A good status with a body other than "ok" gives false
    // without this line adding an error.
    return CloudManager::requestSucceeded(status, reply, error) && flagFromOkReply(reply);
}

void CloudManagerRewards::asyncAskBonusWithBonusId(int64_t bonusId, FlagCompletion completion)
{
    runTwinWithError(HandBack::Post, [this, bonusId](CMErrorPtr* error) { return askBonusWithBonusId(bonusId, error); },
                     std::move(completion));
}

bool CloudManagerRewards::deleteBankCard(CMErrorPtr* error)
{
    // The mapped record is dropped; that the reply could be mapped at all is the result.
    return recordRequest<UserInfo>(
               "DELETE", bonusAddress().path("/userinfo/delete").withSessionKey(), error) != nullptr;
}

void CloudManagerRewards::asyncDeleteBankCardWithCompletion(FlagCompletion completion)
{
    runTwinWithError(HandBack::Post, [this](CMErrorPtr* error) { return deleteBankCard(error); }, std::move(completion));
}

}

#pragma once

// Recommendation rewards and the bank card they are paid to: the user's
// reward summary with the share address that carries the recommendation
// code, the list of recommended schools, the settlement of one school's
// reward, and binding or removing the card. CloudManager inherits these;
// call them on CloudManager::sharedInstance().
//
// Nothing is stored and no event is sent. Each synchronous method blocks its
// thread for the whole exchange. Only the card binding reports an error
// (with the reply's moreInfo); the others show a failure only as null or
// false, the user having been told by the error mapping. The card holder's
// name and the card's details travel only in the request body, which the
// transport never logs.
//
// The twins run on the global queue and post their completion to the main
// queue without waiting; an empty completion is not called.

#include "service/cloud_manager_delegate.h"
#include "service/cm_error.h"
#include "service/service_address.h"
#include "service/completions.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sprout {

class CloudManager;
struct UserBonus;
struct UserBonusProfile;
struct UserInfo;

class CloudManagerRewards : public ServiceCompletions {
public:
    CloudManagerRewards(const CloudManagerRewards&) = delete;
    CloudManagerRewards& operator=(const CloudManagerRewards&) = delete;

    // The reward summary; recommendUrl is the whole share address (the web
    // host, the reply's path and the user's recommendation code). Null on
    // failure or when the reply is an empty dictionary.
    std::shared_ptr<UserBonusProfile> requestGetUserBonusProfile();
    void asyncRequestGetUserBonusProfileWithCompletion(std::function<void(std::shared_ptr<UserBonusProfile>)> completion);

    // Binds the card of userInfo (reallyName, bankName, bankCard and
    // verificationCode filled in); the account's reward record as answered.
    std::shared_ptr<UserInfo> bindBankCardWithUserInfo(const UserInfo& userInfo, CMErrorPtr* error);
    void asyncBindBankCardWithUserInfo(UserInfo userInfo,
                                       std::function<void(std::shared_ptr<UserInfo>, CMErrorPtr)> completion);

    // One page of recommended schools: minDataId 0 for the first, then the
    // bonusId of the last entry held; null unless the reply is an array.
    OptionalRecordList<UserBonus> requestGetBonusListWithMinDataId(int64_t minDataId, CMErrorPtr* error = nullptr);
    void asyncRequestGetBonusListWithMinDataId(int64_t minDataId,
                                               ListCompletion<UserBonus> completion);

    // Applies for the settlement of one entry; true only when the service
    // answered the plain text "ok".
    [[nodiscard]] bool askBonusWithBonusId(int64_t bonusId, CMErrorPtr* error = nullptr);
    void asyncAskBonusWithBonusId(int64_t bonusId, FlagCompletion completion);

    // Removes the card; true for any dictionary answer (an empty one or
    // 204 included) with a status from 200 to 299.
    [[nodiscard]] bool deleteBankCard(CMErrorPtr* error = nullptr);
    void asyncDeleteBankCardWithCompletion(FlagCompletion completion);

    // The share address of a summary: the web pages' root, the path the
    // service gave and the recommendation code as a query value.
    static std::string shareAddress(const std::string& webRoot, const std::string& recommendPath,
                                    const std::string& recommendCode);

protected:
    CloudManagerRewards() = default;
    ~CloudManagerRewards() = default;

private:
    CloudManager& self();
    ServiceAddress bonusAddress();
};

}

// Families and child profiles of CloudManagerChildRecord.

#include "service/cloud_manager.h"
#include "service/cloud_manager_child_record.h"
#include "service/request_helpers.h"
#include "service/request_pattern.h"

#include "core/model/account_info.h"
#include "core/model/class_child_model.h"
#include "core/model/json_mapper.h"
#include "core/model/login_response.h"
#include "core/model/login_result_info.h"
#include "core/model/member_records.h"
#include "core/model/user_profile.h"
#include "core/model/week_summary_records.h"
#include "core/store/db_manager.h"
#include "kit/device_info.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/json_util.h"
#include "platform/foundation/log.h"
#include "platform/foundation/url.h"

#include <nlohmann/json.hpp>

#include <utility>

namespace sprout {

namespace {

// The reply of a successful registration as text, whatever form it came in.
std::string replyText(const HttpResult& reply)
{
    // The forms are tried in order and the first that fits wins: bytes as received, then the
    // response text, then JSON written out again. A reply in none of these forms gives an empty
    // string.
    if (reply.isBytes())
        return reply.bytes();
    if (auto text = reply.responseString())
        return *text;
    // dump() writes compact JSON with its keys sorted, so this text need not match, character for
    // character, what the server sent.
    if (reply.isJson())
        return reply.json().dump();
    return {};
}

// The member as text, or nothing when the key is missing, null or holds another type, so the
// number 5 is not turned into "5". Callers can therefore tell a missing text from an empty one. On
// a value that is no object, find gives end(), which ends here as nothing too.
std::optional<std::string> textMember(const nlohmann::json& dic, const char* key)
{
    auto value = dic.find(key);
    if (value == dic.end() || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

// A missing member reads as 0, so a caller cannot tell it from a member that is really 0. A
// present one goes through integerValue whatever its type.
int64_t integerMember(const nlohmann::json& dic, const char* key)
{
    auto value = dic.find(key);
    return value == dic.end() ? 0 : integerValue(*value);
}

// A text the push lacks counts as a change.
bool sameText(const std::optional<std::string>& pushed, const std::string& stored)
{
    // With a stored text of "", a push holding "" is the same, but a push without the key is not:
    // the empty optional fails the first test before the texts are compared.
    return pushed && *pushed == stored;
}

}

// Reads the account back from the store and makes it the one held in memory. Call it after the
// store has been written: called earlier, it would hold the old account again, and readers would
// miss the change until the next reload.
void CloudManagerChildRecord::holdReloadedAccount()
{
    self().setCurrentAccount(DBManager::sharedInstance().loadAccountInfo());
}

// Registers the parent and the first child in one multipart request. Nothing means the request
// failed; an empty string can still be a success whose reply had no content. Neither the store nor
// the held account is changed here.
std::optional<std::string> CloudManagerChildRecord::createFamilyWithUserInfo(
    const UserProfile& userInfo, const std::string& password, const std::optional<std::string>& userPicture,
    const ChildProfile& childInfo, const std::optional<std::string>& childPicture, const std::string& verificationCode,
    const std::optional<std::string>& invitePhone, CMErrorPtr* error)
{
    nlohmann::json registration {
        { "account", userInfo.cellphone },
        { "password", password },
        { "verificationCode", verificationCode },
        { "displayName", userInfo.displayName },
        { "gender", userInfo.gender },
    };
    // Without an inviting phone the key is left out altogether; it is not sent as null or as an
    // empty text.
    if (invitePhone)
        registration["invitePhone"] = *invitePhone;
    // The two records travel as JSON texts in parts of their own, and a picture adds a part only
    // when there is one, so the request has between two and four parts.
    MultipartParts parts {
        { "registration", platform::prettyJson(registration) },
        { "childProfile", platform::prettyJson(keyValues(childInfo)) },
    };
    if (userPicture)
        parts.emplace_back("userPicture", *userPicture);
    if (childPicture)
        parts.emplace_back("childPicture", *childPicture);
    // Starts at 0, the status that CMErrorPresentation::forError presents as a connection problem
    // and not as a refusal.
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPostMultipart(self().uriCreateFamily(), {}, parts, &status);
    if (!CloudManager::requestSucceeded(status, reply, error, CMErrorText::Empty))
        return std::nullopt;
    return replyText(reply);
}

void CloudManagerChildRecord::asyncCreateFamilyWithUserInfo(UserProfile userInfo, std::string password,
                                                            std::optional<std::string> userPicture, ChildProfile childInfo,
                                                            std::optional<std::string> childPicture,
                                                            std::string verificationCode,
                                                            std::optional<std::string> invitePhone)
{
    // The arguments are moved into the task because it runs after this call has returned, when
    // references to the caller's objects might no longer hold.
    platform::dispatchAsyncGlobal([this, userInfo = std::move(userInfo), password = std::move(password),
                                   userPicture = std::move(userPicture), childInfo = std::move(childInfo),
                                   childPicture = std::move(childPicture), verificationCode = std::move(verificationCode),
                                   invitePhone = std::move(invitePhone)] {
        CMErrorPtr error;
        auto text = createFamilyWithUserInfo(userInfo, password, userPicture, childInfo, childPicture, verificationCode,
                                             invitePhone, &error);
        // A failure and a success with an empty reply both arrive as an empty text, so the
        // delegate has to look at the error to tell them apart.
        self().getDelegate().invoke(&CloudManagerDelegate::didCreateFamily, text.value_or(std::string()), error);
    });
}

// Sends the join request as one JSON part, plus the picture when there is one. tempUserId is the
// id the caller passes in, not one taken from the held account. Nothing is stored on success, so
// the result is only whether the server accepted.
bool CloudManagerChildRecord::joinFamilyWithUserDisplayName(const std::string& name, const std::string& password,
                                                            const std::optional<std::string>& userPicture, int64_t userId,
                                                            CMErrorPtr* error)
{
    nlohmann::json joinRequest { { "displayName", name }, { "password", password }, { "tempUserId", userId } };
    MultipartParts parts { { "familyJoinRequest", platform::prettyJson(joinRequest) } };
    if (userPicture)
        parts.emplace_back("userPicture", *userPicture);
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPostMultipart(self().uriJoinFamily(), {}, parts, &status);
    return CloudManager::requestSucceeded(status, reply, error, CMErrorText::Empty);
}

void CloudManagerChildRecord::asyncjoinFamilyWithUserDisplayName(std::string name, std::string password,
                                                                 std::optional<std::string> userPicture, int64_t userId)
{
    platform::dispatchAsyncGlobal(
        [this, name = std::move(name), password = std::move(password), userPicture = std::move(userPicture), userId] {
            CMErrorPtr error;
            bool joined = joinFamilyWithUserDisplayName(name, password, userPicture, userId, &error);
            self().getDelegate().invoke(&CloudManagerDelegate::didJoinFamily, joined, error);
        });
}

bool CloudManagerChildRecord::submitReplyForWeekSummaryWithText(const WeekSummary& summary, int64_t childId,
                                                                CMErrorPtr* error)
{
    // The address is put together in the order of the calls: class id, "/save", child id, session
    // key. The class is the current one when the request runs, so in the async form a class switch
    // made before the task starts changes where the reply goes.
    return flagRequest("POST",
        ServiceAddress(self().uriWeekSummary())
                .id(self().getCurrentClassId())
                .path("/save")
                .id(childId)
                .withSessionKey(),
        error, CMErrorText::MoreInfo, rawJsonBody(keyValues(summary)));
}

void CloudManagerChildRecord::asyncSubmitReplyForWeekSummaryWithText(WeekSummary summary, int64_t childId,
                                                                     FlagCompletion completion)
{
    runTwinWithError(
        HandBack::Post,
        [this, summary = std::move(summary), childId](CMErrorPtr* error) {
            return submitReplyForWeekSummaryWithText(summary, childId, error);
        },
        std::move(completion));
}

bool CloudManagerChildRecord::agreeOrRejectMerge(bool agree, int64_t invitorId, CMErrorPtr* error)
{
    // The server reads "results" as the text "true" or "false".
    nlohmann::json answer { { "userId", invitorId }, { "results", agree ? "true" : "false" } };
    return flagRequest("PUT", ServiceAddress(self().uriJoinMerge()).withSessionKey(), error,
        CMErrorText::MoreInfo, rawJsonBody(answer));
}

void CloudManagerChildRecord::asyncAgreeOrRejectMerge(bool agree, int64_t invitorId, FlagCompletion completion)
{
    runTwinWithError(
        HandBack::Post,
        [this, agree, invitorId](CMErrorPtr* error) {
            bool answered = agreeOrRejectMerge(agree, invitorId, error);
            // Runs after any accepted answer, a rejection as well as an agreement, and before the
            // result is handed back. The blocking agreeOrRejectMerge does not do this, so its
            // callers keep their present data unless they reload it themselves.
            if (answered)
                self().reloadUserRelativeDataForMergeFamily();
            return answered;
        },
        std::move(completion));
}

bool CloudManagerChildRecord::feedBackWithContent(const std::optional<std::string>& content, CMErrorPtr* error)
{
    // A missing content is sent as an empty text, so the "content" key is present in every
    // request.
    nlohmann::json feedback { { "content", content.value_or(std::string()) }, { "deviceInfo", UIDeviceInfo::deviceInfo() } };
    return flagRequest(
        "POST", ServiceAddress(self().uriFeedBack()).withSessionKey(), error, CMErrorText::MoreInfo, feedback);
}

void CloudManagerChildRecord::asyncFeedBackWithContent(std::optional<std::string> content, FlagCompletion completion)
{
    runTwinWithError(
        HandBack::Post, [this, content = std::move(content)](CMErrorPtr* error) { return feedBackWithContent(content, error); },
        std::move(completion));
}

// Asks the server to invite the phone's owner and returns the server's own "result" word. Nothing
// comes back when the request failed, when the reply is no dictionary, or when "result" is missing
// or no text; no error is handed out to tell these apart.
std::optional<std::string> CloudManagerChildRecord::inviteFamilyWithPhone(const std::string& phone)
{
    int32_t status = 0;
    HttpResult reply = send(
        "GET", ServiceAddress(self().uriEditFamily()).segment(phone).withSessionKey(), &status);
    if (!CloudManager::requestSucceeded(status, reply, nullptr) || !reply.isDictionary())
        return std::nullopt;
    auto result = textMember(reply.json(), "result");
    // An empty optional never equals "ok", so a reply without a result skips the save. Any other
    // word is returned to the caller with the store left alone.
    if (result == "ok") {
        auto account = self().cachedAccount();
        // Either the account or its login info may be absent, so both are checked before the
        // dereference. The outcome of the save is dropped on purpose: the invitation already
        // stands on the server, and the word returned describes only that.
        if (account && account->loginInfo)
            (void)DBManager::sharedInstance().saveData(*account->loginInfo);
    }
    return result;
}

void CloudManagerChildRecord::asyncInviteFamilyWithPhone(std::string phone)
{
    platform::dispatchAsyncGlobal([this, phone = std::move(phone)] {
        // All the failures of inviteFamilyWithPhone reach the delegate as an empty text.
        std::string result = inviteFamilyWithPhone(phone).value_or(std::string());
        self().getDelegate().invoke(&CloudManagerDelegate::didInviteFamily, result);
    });
}

// Sends no request and changes no data; it only passes the event on to the delegate.
void CloudManagerChildRecord::beRejected()
{
    self().getDelegate().invoke(&CloudManagerDelegate::didRejected);
}

// Tells the server alone. The user's local data stays as it was; asyncQuitFamilyWithCompletion
// adds the reload.
bool CloudManagerChildRecord::quitFamily(CMErrorPtr* error)
{
    return flagRequest("GET", ServiceAddress(self().uriBaseV3()).path("/family/quit").withSessionKey(), error);
}

void CloudManagerChildRecord::asyncQuitFamilyWithCompletion(FlagCompletion completion)
{
    runTwinWithError(
        HandBack::Post,
        [this](CMErrorPtr* error) {
            bool left = quitFamily(error);
            // Only an accepted quit reloads the user's data; after a failure the user is still in
            // the family and the present data still applies.
            if (left)
                self().reloadUserRelativeDataForMergeFamily();
            return left;
        },
        std::move(completion));
}

// Creates the child and, when the reply carries a whole account, stores that account and holds it.
// Null means the request failed or the reply could not be read as a record. A non-null result does
// not prove that the account was stored: that also needs a session key in it.
std::shared_ptr<UserLoginResult> CloudManagerChildRecord::createBabyWithUpdateChildRequst(
    const UpdateChildRequest& request, const std::optional<std::string>& sessionKey, CMErrorPtr* error)
{
    // Only an absent key falls back to the current session. A key that is given but empty is used
    // as it is.
    std::string key = sessionKey ? *sessionKey : self().getSessionKey();
    int32_t status = 0;
    HttpResult reply = send("PUT", ServiceAddress(self().uriCreateBaby()).withSessionKey(key), &status, keyValues(request));
    if (!CloudManager::requestSucceeded(status, reply, error))
        return nullptr;
    auto result = recordFromReply<UserLoginResult>(reply);
    // The reply replaces the stored account whole; one without a session key
    // would sign the user out, so it is handed back but not stored.
    if (result && !result->sessionKey.empty()) {
        DBManager::sharedInstance().saveSyncDataLoginResultInfoWithUserLoginReslut(result);
        // Must follow the save, since it reads the account back from the store.
        holdReloadedAccount();
    } else if (result) {
        platform::NSLog("child created, but the reply holds no account; the stored account is kept");
    }
    return result;
}

void CloudManagerChildRecord::asyncCreateBabyWithUpdateChildRequst(UpdateChildRequest request,
                                                                   std::optional<std::string> sessionKey,
                                                                   RecordCompletion<UserLoginResult> completion)
{
    runTwinWithError(
        HandBack::Post,
        [this, request = std::move(request), sessionKey = std::move(sessionKey)](
            CMErrorPtr* error) { return createBabyWithUpdateChildRequst(request, sessionKey, error); },
        std::move(completion));
}

// Sends the changed profile, with the picture when there is one, and merges the child from the
// reply into the stored account. Null means a failed request or an unreadable reply. A child
// without a positive id is still returned, though nothing was stored for it.
std::shared_ptr<ClassChildModel> CloudManagerChildRecord::postUpdateChildRequst(const UpdateChildRequest& request,
                                                                                const std::optional<std::string>& image,
                                                                                CMErrorPtr* error)
{
    // The part names here are "ChildProfile" and "Picture", unlike the "childProfile" and
    // "childPicture" of createFamilyWithUserInfo, so the two lists of parts are not
    // interchangeable.
    MultipartParts parts { { "ChildProfile", platform::prettyJson(keyValues(request)) } };
    if (image)
        parts.emplace_back("Picture", *image);
    int32_t status = 0;
    HttpResult reply =
        HttpUtil::httpPostMultipart(ServiceAddress(self().uriUpdateBabyMsg())
                .withSessionKey()
                .str(), {}, parts, &status);
    if (!CloudManager::requestSucceeded(status, reply, error))
        return nullptr;
    auto child = recordFromReply<ClassChildModel>(reply);
    // A reply without a child id names no child of the account.
    if (child && child->childId > 0) {
        DBManager::sharedInstance().updateLoginResultInfoWithClassChildModel(child);
        holdReloadedAccount();
    }
    return child;
}

void CloudManagerChildRecord::asyncPostUpdateChildRequst(UpdateChildRequest request, std::optional<std::string> image,
                                                         RecordCompletion<ClassChildModel> completion)
{
    // Uses runAsync and builds the pair of result and error itself, because the delegate has to be
    // told as well as the completion.
    CloudManager::runAsync(
        HandBack::Post,
        [this, request = std::move(request), image = std::move(image)] {
            CMErrorPtr error;
            auto child = postUpdateChildRequst(request, image, &error);
            if (child) {
                auto detail = std::make_shared<ChildDetailModel>();
                // The id comes from the request, so it is set even when the reply's child has
                // none. No other field is filled in here, so listeners should take this detail as
                // a notice of which child changed, not as its new profile.
                detail->childId = request.childId;
                self().getDelegate().invoke(&CloudManagerDelegate::didUpdateChildData, detail);
            }
            return std::make_tuple(child, error);
        },
        std::move(completion));
}

// Sends the text to the server only; neither the stored child nor the held account is changed.
bool CloudManagerChildRecord::postInterestingWithChildId(int64_t childId, const std::string& interesting,
                                                         CMErrorPtr* error)
{
    nlohmann::json body { { "id", childId }, { "interesting", interesting } };
    return flagRequest("POST", ServiceAddress(self().uriChildProfileInterestingPost()).withSessionKey(), error,
        CMErrorText::Empty, body);
}

void CloudManagerChildRecord::asyncPostInterestingWithChildId(int64_t childId, std::string interesting,
                                                              FlagCompletion completion)
{
    runTwinWithError(
        HandBack::Post,
        [this, childId, interesting = std::move(interesting)](
            CMErrorPtr* error) { return postInterestingWithChildId(childId, interesting, error); },
        std::move(completion));
}

bool CloudManagerChildRecord::deleteBabyWithChildId(int64_t childId, CMErrorPtr* error)
{
    // The server goes first: when it refuses, the method leaves before touching the store, and the
    // child stays in the local account. Deleting locally first would lose a child the server still
    // has.
    if (!flagRequest(
            "DELETE", ServiceAddress(self().uriDeleteBaby()).id(childId).withSessionKey(), error))
        return false;
    DBManager::sharedInstance().deleteBabyUpdateLoginResultInfoWithChildId(childId);
    // Without this the held account would go on listing the child just removed from the store.
    holdReloadedAccount();
    return true;
}

void CloudManagerChildRecord::asyncDeleteBabyWithChildId(int64_t childId, FlagCompletion completion)
{
    runTwinWithError(
        HandBack::Post, [this, childId](CMErrorPtr* error) { return deleteBabyWithChildId(childId, error); },
        std::move(completion));
}

// Compares a pushed profile with the stored child and saves it only when one of the five compared
// fields differs. Returns the changed child. Null means there was nothing to do: the push is no
// object, its id matches no stored child, or all five fields are equal.
std::shared_ptr<ClassChildModel> CloudManagerChildRecord::isSaveUpdateChildProfile(const nlohmann::json& dic)
{
    if (!dic.is_object())
        return nullptr;
    auto displayName = textMember(dic, "displayName");
    auto picture = textMember(dic, "picture");
    auto recordCover = textMember(dic, "recordCover");
    int64_t birthday = integerMember(dic, "birthday");
    int64_t gender = integerMember(dic, "gender");
    // A push without an id is looked up as child 0.
    auto stored = ClassChildModel::getClassChildModelWithChildId(integerMember(dic, "id"));
    if (!stored)
        return nullptr;
    if (sameText(displayName, stored->displayName) && sameText(picture, stored->picture) &&
        sameText(recordCover, stored->recordCover) && birthday == stored->birthday && gender == stored->gender)
        return nullptr;
    // A copy, so readers of the held account never see a half-changed child.
    auto child = std::make_shared<ClassChildModel>(*stored);
    // The push replaces all five fields, including those it lacks. For a stored picture "a.jpg", a
    // push of only id and displayName differs at the picture, and the child is then saved with an
    // empty picture and cover and with birthday and gender 0.
    child->displayName = displayName.value_or(std::string());
    child->picture = picture.value_or(std::string());
    child->recordCover = recordCover.value_or(std::string());
    child->birthday = birthday;
    child->gender = gender;
    // Store first, then reload: the held account takes on the new child only through what the
    // store gives back.
    DBManager::sharedInstance().updateLoginResultInfoWithClassChildModel(child);
    holdReloadedAccount();
    return child;
}

// Turns a push into the detail handed to listeners, saving the child on the way. Null whenever
// isSaveUpdateChildProfile changed nothing, so a non-null detail means that a change went to the
// store.
std::shared_ptr<ChildDetailModel> CloudManagerChildRecord::updateChildProfileWithDic(const nlohmann::json& dic)
{
    if (dic.is_null())
        return nullptr;
    auto child = isSaveUpdateChildProfile(dic);
    if (!child)
        return nullptr;
    auto detail = std::make_shared<ChildDetailModel>();
    detail->getChildDetailModelWithClassChildModel(*child);
    // Taken straight from the push, because the child that was saved is not given this text; empty
    // when the push has none. It is set after the fill from the child so that the pushed text is
    // the one that stays.
    detail->interesting = textMember(dic, "interesting").value_or(std::string());
    return detail;
}

void CloudManagerChildRecord::asyncUpdateChildProfileWithDic(nlohmann::json dic)
{
    platform::dispatchAsyncGlobal([this, dic = std::move(dic)] {
        // The delegate hears only of real changes. When a full push arrives twice, the second
        // equals the stored child and passes in silence.
        if (auto detail = updateChildProfileWithDic(dic))
            self().getDelegate().invoke(&CloudManagerDelegate::didUpdateChildData, detail);
    });
}

}

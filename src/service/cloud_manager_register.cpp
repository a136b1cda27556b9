/*
 * Turns each registration, verification, password, phone-number and profile-picture action into
 * one blocking request, whose status and reply go through CloudManager::requestSucceeded to give
 * the result and the error. The asynchronous twins capture their arguments, run the blocking
 * method in the background and hand its result to a completion, or to the delegate for
 * registerWithIdentifier. Two paths also change shared state: UploadProfilePicture and
 * updateUserProfile write the profile to the database and then replace the held account with a
 * changed copy.
 */
#include "service/cloud_manager.h"
#include "service/service_address.h"
#include "service/http_util.h"
#include "service/request_body.h"
#include "service/request_helpers.h"

#include "core/model/account_info.h"
#include "core/model/json_mapper.h"
#include "core/store/db_manager.h"

#include "kit/image_expand.h"

#include "platform/foundation/json_util.h"

#include <array>

namespace sprout {

namespace {

constexpr int32_t kInvitedPictureLimit = 640;

// Indexed by the verification type itself: 0 gives "register", 2 gives "bindBankCard". Reordering
// or inserting an entry changes the action sent for existing types.
constexpr std::array<const char*, 4> kFixedActions { "register", "resetpwd", "bindBankCard", "registerTeacher" };

bool flagRequest(int32_t status, const HttpResult& reply, CMErrorPtr* error, CMErrorText text = CMErrorText::Empty)
{
    return CloudManager::requestSucceeded(status, reply, error, text);
}

// The twins that run their completion while the background block waits.
void runFlag(HandBack how, std::function<bool(CMErrorPtr*)> work, ServiceCompletions::FlagCompletion completion)
{
    runTwinWithError(how, std::move(work), std::move(completion));
}

// The held account is shared with other threads, so a changed profile goes
// into a new account that replaces it.
std::shared_ptr<AccountInfo> accountWithProfile(const AccountInfo& account, const UserProfile& profile)
{
    // Just userProfile gets a new object; the rest is carried over field by field. A field added
    // to AccountInfo has to be copied here as well, or the next profile change drops it.
    auto updated = std::make_shared<AccountInfo>();
    updated->loginInfo = account.loginInfo;
    updated->userProfile = std::make_shared<UserProfile>(profile);
    updated->children = account.children;
    updated->classes = account.classes;
    updated->inviteLoginResult = account.inviteLoginResult;
    updated->setChildModel(account.childModel());
    return updated;
}

}

CloudManager& CloudManagerRegister::self()
{
    // Valid because CloudManager derives from this class; on an object that is not part of a
    // CloudManager the cast would be undefined behaviour.
    return static_cast<CloudManager&>(*this);
}

// Gives the action word for a verification type. The table covers 0 to 3, ChangeAccount depends on
// the held account's user type, and other values, negative ones included, give nullopt.
std::optional<std::string> CloudManagerRegister::convertActionFromVerificationCodeType(int32_t type) const
{
    if (type >= 0 && type < static_cast<int32_t>(kFixedActions.size()))
        return std::string(kFixedActions[type]);
    if (type == static_cast<int32_t>(VerificationCodeKind::ChangeAccount)) {
        std::shared_ptr<AccountInfo> account = CloudManager::sharedInstance().cachedAccount();
        // Without a held account or profile parent is false, so the teacher action is chosen.
        bool parent = account && account->userProfile && account->userProfile->userType == kParentUserType;
        return std::string(parent ? "changeParentAccount" : "changeTeacherAccount");
    }
    return std::nullopt;
}

bool CloudManagerRegister::requestVerificationCodeWithPhoneNumber(const std::string& phone, int32_t VerificationCodeType,
                                                                  CMErrorPtr* error)
{
    // An unknown type does not stop the request: it goes out with an empty action and the reply's
    // status decides.
    std::string action = convertActionFromVerificationCodeType(VerificationCodeType).value_or("");
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPost(ServiceAddress(self().uriVerification()).query("action", action).str(), {},
                                          nlohmann::json { { "phone", phone } }, &status);
    return flagRequest(status, reply, error);
}

void CloudManagerRegister::asyncRequestVerificationCodeWithPhoneNumber(const std::string& phone, int32_t VerificationCodeType,
                                                                       FlagCompletion completion)
{
    runFlag(HandBack::Wait, [this, phone, VerificationCodeType](CMErrorPtr* error) {
        return requestVerificationCodeWithPhoneNumber(phone, VerificationCodeType, error);
    }, std::move(completion));
}

bool CloudManagerRegister::verifyVerificationCode(const std::string& code, const std::string& withPhone, int32_t VerificationCodeType,
                                                  CMErrorPtr* error)
{
    // The action is worked out again, for ChangeAccount from the account held now. It matches the
    // one sent when the code was requested as long as the type, and for ChangeAccount the held
    // user type, are the same.
    std::string action = convertActionFromVerificationCodeType(VerificationCodeType).value_or("");
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpGet(ServiceAddress(self().uriVerification())
                                             .query("phone", withPhone)
                                             .query("verificationCode", code)
                                             .query("action", action)
                                             .str(),
                                         {}, nullptr, &status);
    return flagRequest(status, reply, error);
}

void CloudManagerRegister::asyncVerifyVerificationCode(const std::string& code, const std::string& withPhone,
                                                       int32_t VerificationCodeType, FlagCompletion completion)
{
    runFlag(HandBack::Wait, [this, code, withPhone, VerificationCodeType](CMErrorPtr* error) {
        return verifyVerificationCode(code, withPhone, VerificationCodeType, error);
    }, std::move(completion));
}

bool CloudManagerRegister::registerWithIdentifier(const std::string& identifier, const UserProfile& userInfo,
                                                  const std::string& password, const std::string& verificationCode,
                                                  CMErrorPtr* error)
{
    // ordered_json keeps the keys in the order they are added, where plain json would sort them by
    // name, so moving these lines changes the order in the body.
    nlohmann::ordered_json user;
    user["id"] = userInfo.userId;
    user["displayName"] = userInfo.displayName;
    user["cellphone"] = userInfo.cellphone;
    user["picture"] = userInfo.picture;
    nlohmann::ordered_json body;
    body["loginIdentifier"] = identifier;
    body["user"] = user;
    body["password"] = password;
    body["verificationCode"] = verificationCode;
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPost(self().uriRegistration(), {}, orderedJsonBody(body), &status);
    return flagRequest(status, reply, error);
}

void CloudManagerRegister::asyncRegisterWithIdentifier(const std::string& identifier, const std::shared_ptr<UserProfile>& userInfo,
                                                       const std::string& password, const std::string& verificationCode)
{
    // userInfo is captured as a pointer, not copied, so the caller must leave the profile
    // unchanged until the delegate has been told.
    platform::dispatchAsyncGlobal([this, identifier, userInfo, password, verificationCode] {
        CMErrorPtr error;
        // A null userInfo sends a default profile, yet the delegate below still gets the null
        // pointer.
        bool success = registerWithIdentifier(identifier, userInfo ? *userInfo : UserProfile(), password, verificationCode, &error);
        self().getDelegate().invoke(&CloudManagerDelegate::didRegisterWithIdentifier, identifier, userInfo, password, verificationCode,
                                    success, error);
    });
}

// Sends its four values flat, where registerWithIdentifier nests a user object, and takes its
// address from a different function. Neither adds a session key here or reads the held account.
bool CloudManagerRegister::registerWithAccount(const std::string& account, const std::string& password,
                                               const std::string& verificationCode, const std::string& displayName, CMErrorPtr* error)
{
    nlohmann::ordered_json body;
    body["account"] = account;
    body["password"] = password;
    body["verificationCode"] = verificationCode;
    body["displayName"] = displayName;
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPost(self().uriRegistration_new(), {}, orderedJsonBody(body), &status);
    return flagRequest(status, reply, error);
}

void CloudManagerRegister::asyncRegisterWithAccount(const std::string& account, const std::string& password,
                                                    const std::string& verificationCode, const std::string& displayName,
                                                    FlagCompletion completion)
{
    runFlag(HandBack::Wait, [this, account, password, verificationCode, displayName](CMErrorPtr* error) {
        return registerWithAccount(account, password, verificationCode, displayName, error);
    }, std::move(completion));
}

// Sets a new password without the old one: the phone number goes out as the account, and the
// verification code takes the old password's place. No session key is added here, and userType is
// fixed to the parent value, whoever is held.
bool CloudManagerRegister::changePasswordVerificationCodeCellphoneError(const std::string& newPassword,
                                                                        const std::string& verificationCode,
                                                                        const std::string& cellphone, CMErrorPtr* error)
{
    nlohmann::ordered_json body;
    body["account"] = cellphone;
    body["newPassword"] = newPassword;
    body["verificationCode"] = verificationCode;
    body["userType"] = kParentUserType;
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPut(self().uriUserPassword(), {}, orderedJsonBody(body), &status);
    return flagRequest(status, reply, error);
}

void CloudManagerRegister::asyncChangePasswordVerificationCodeCellphoneCompletion(const std::string& newPassword,
                                                                                  const std::string& verificationCode,
                                                                                  const std::string& cellphone,
                                                                                  FlagCompletion completion)
{
    runFlag(HandBack::Wait, [this, newPassword, verificationCode, cellphone](CMErrorPtr* error) {
        return changePasswordVerificationCodeCellphoneError(newPassword, verificationCode, cellphone, error);
    }, std::move(completion));
}

// The counterpart for a user who knows the old password: it goes out as "password" beside
// "newPassword", and the address carries the session key. userType is fixed to the parent value
// here too.
bool CloudManagerRegister::changePasswordOldPasswordAccountError(const std::string& newPassword, const std::string& oldPassword,
                                                                 const std::string& account, CMErrorPtr* error)
{
    nlohmann::ordered_json body;
    body["account"] = account;
    body["newPassword"] = newPassword;
    body["password"] = oldPassword;
    body["userType"] = kParentUserType;
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPut(ServiceAddress(self().uriUserPassword()).withSessionKey().str(), {},
                                         orderedJsonBody(body), &status);
    return flagRequest(status, reply, error);
}

void CloudManagerRegister::asyncChangePasswordOldPasswordAccountCompletion(const std::string& newPassword,
                                                                           const std::string& oldPassword, const std::string& account,
                                                                           FlagCompletion completion)
{
    runFlag(HandBack::Wait, [this, newPassword, oldPassword, account](CMErrorPtr* error) {
        return changePasswordOldPasswordAccountError(newPassword, oldPassword, account, error);
    }, std::move(completion));
}

bool CloudManagerRegister::changeAccountPhoneNumWithNewPhone(const std::string& newPhone, const std::string& psw,
                                                             const std::string& verificationCode, CMErrorPtr* error)
{
    std::shared_ptr<AccountInfo> account = self().cachedAccount();
    nlohmann::ordered_json body;
    body["password"] = psw;
    body["newCellphone"] = newPhone;
    body["verificationCode"] = verificationCode;
    // Taken from the held profile, unlike the password changes, which fix the parent type; 0 is
    // sent when no profile is held.
    body["userType"] = account && account->userProfile ? account->userProfile->userType : 0;
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPost(ServiceAddress(self().uriChangeUserAccount()).withSessionKey().str(), {},
                                          orderedJsonBody(body), &status);
    return flagRequest(status, reply, error);
}

void CloudManagerRegister::asyncChangeAccountPhoneNumWithNewPhone(const std::string& newPhone, const std::string& psw,
                                                                  const std::string& verificationCode, FlagCompletion completion)
{
    // Post lets the background block end without waiting for the completion; the verification,
    // registration and password twins use Wait and hold their block until it has run.
    runFlag(HandBack::Post, [this, newPhone, psw, verificationCode](CMErrorPtr* error) {
        return changeAccountPhoneNumWithNewPhone(newPhone, psw, verificationCode, error);
    }, std::move(completion));
}

// Returns the picture's new address, or "" when the request failed. The upload comes first and the
// stored profile changes just after the server has accepted it, so a failure leaves the old
// picture in place.
std::string CloudManagerRegister::UploadProfilePicture(const std::string& pictureBytes, CMErrorPtr* error)
{
    CloudManager& manager = self();
    std::shared_ptr<AccountInfo> account = manager.cachedAccount();
    int64_t userId = account && account->userProfile ? account->userProfile->userId : 0;
    int32_t status = 0;
    nlohmann::json body = rawBody(pictureBytes);
    HttpResult reply = HttpUtil::httpPost(ServiceAddress(manager.uriUserPicture()).id(userId).withSessionKey().str(),
                                          { { "transfer-coding", "chunked" } }, body, &status);
    if (!CloudManager::requestSucceeded(status, reply, error, CMErrorText::Empty))
        return "";
    std::string address = reply.isBytes() ? reply.bytes() : reply.responseString().value_or("");
    // With an empty address the old picture stays; with no account there is no profile to change,
    // but the address is still returned. An empty result thus does not by itself mean that the
    // request was refused.
    if (address.empty() || !account)
        return address;
    UserProfile profile = account->userProfile ? *account->userProfile : UserProfile();
    profile.picture = address;
    // The same copy goes to the database and into the new account; changing one alone would leave
    // them with different pictures.
    DBManager::sharedInstance().updateLoginResultInfoWithUserProfile(profile);
    manager.setCurrentAccount(accountWithProfile(*account, profile));
    return address;
}

bool CloudManagerRegister::completeInvitedParentMessageWithCompleteInfo(const InviteCompleteInfo& completeInfo,
                                                                        const platform::UIImagePtr& headerImg, CMErrorPtr* error)
{
    MultipartParts parts { { "userInfo", platform::prettyJson(keyValues(completeInfo)) } };
    if (headerImg) {
        // A picture that cannot be scaled is left out and the request still goes ahead, so true
        // does not prove that a picture was sent.
        if (auto bytes = UIImageExpand::scaleImageToData(headerImg, kInvitedPictureLimit))
            parts.emplace_back("userPicture", std::string(bytes->begin(), bytes->end()));
    }
    int32_t status = 0;
    HttpResult reply = HttpUtil::httpPostMultipart(ServiceAddress(self().uriCompleteInvite())
            .withSessionKey()
            .str(), {},
                                                   parts, &status);
    // The other checks in these methods pass CMErrorText::Empty; this one asks for MoreInfo, so
    // keep it apart from flagRequest's default.
    return CloudManager::requestSucceeded(status, reply, error, CMErrorText::MoreInfo);
}

void CloudManagerRegister::asyncCompleteInvitedParentMessageWithCompleteInfo(const InviteCompleteInfo& completeInfo,
                                                                             const platform::UIImagePtr& headerImg,
                                                                             FlagCompletion completion)
{
    runFlag(HandBack::Post, [this, completeInfo, headerImg](CMErrorPtr* error) {
        return completeInvitedParentMessageWithCompleteInfo(completeInfo, headerImg, error);
    }, std::move(completion));
}

// Applies a changed profile on the device alone: no request is sent, and the caller gets no
// result.
void CloudManagerRegister::updateUserProfile(const UserProfile& profile)
{
    CloudManager& manager = self();
    // Reads currentAccount(), where the other methods here read cachedAccount(); keep the
    // difference in mind before sharing code between them.
    std::shared_ptr<AccountInfo> account = manager.currentAccount();
    // Ignores a profile of someone else: with user 7 held, a profile of user 9 changes nothing and
    // the delegate is not called.
    if (!account || !account->userProfile || account->userProfile->userId != profile.userId)
        return;
    DBManager::sharedInstance().updateLoginResultInfoWithUserProfile(profile);
    manager.setCurrentAccount(accountWithProfile(*account, profile));
    // Comes last, so a delegate that reads the account or the database on this call finds the new
    // profile.
    manager.getDelegate().invoke(&CloudManagerDelegate::didUpdateAccountInfo);
}

}

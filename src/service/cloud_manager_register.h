#pragma once

// Registration, verification codes and account changes of CloudManager.

#include "service/cm_error.h"
#include "service/completions.h"

#include "platform/ui/forward.h"

#include <boost/describe.hpp>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

class CloudManager;
struct UserProfile;

// What an invited parent chose when completing the profile.
struct InviteCompleteInfo {
    int64_t inviteId = 0;
    std::string displayName;
    std::string password;
};
BOOST_DESCRIBE_STRUCT(InviteCompleteInfo, (), (inviteId, displayName, password))

// Kinds of SMS verification code.
enum class VerificationCodeKind : int32_t {
    Register = 0,
    ResetPassword = 1,
    BindBankCard = 2,
    RegisterTeacher = 3,
    ChangeAccount = 4,
};

// Every error of these requests carries the status and the reply's
// errorCode; only the invitation completion carries the reply's moreInfo.
// Flags are true on any status 200-299. Completions run on the main queue:
// the "waits" ones while the background block waits (an empty completion is
// allowed), the others posted.
class CloudManagerRegister : public ServiceCompletions {
public:
    virtual ~CloudManagerRegister() = default;

    // The action text of a code type: "register", "resetpwd",
    // "bindBankCard", "registerTeacher", and for 4 "changeParentAccount"
    // (a parent's account is held) or "changeTeacherAccount"; none for any
    // other type.
    std::optional<std::string> convertActionFromVerificationCodeType(int32_t type) const;

    [[nodiscard]] bool requestVerificationCodeWithPhoneNumber(const std::string& phone, int32_t VerificationCodeType, CMErrorPtr* error);
    void asyncRequestVerificationCodeWithPhoneNumber(const std::string& phone, int32_t VerificationCodeType, FlagCompletion completion); // waits
    [[nodiscard]] bool verifyVerificationCode(const std::string& code, const std::string& withPhone, int32_t VerificationCodeType, CMErrorPtr* error);
    void asyncVerifyVerificationCode(const std::string& code, const std::string& withPhone, int32_t VerificationCodeType,
                                     FlagCompletion completion); // waits

    [[nodiscard]] bool registerWithIdentifier(const std::string& identifier, const UserProfile& userInfo, const std::string& password,
                                const std::string& verificationCode, CMErrorPtr* error);
    // No completion: didRegisterWithIdentifier with the arguments, the flag
    // and the error.
    void asyncRegisterWithIdentifier(const std::string& identifier, const std::shared_ptr<UserProfile>& userInfo,
                                     const std::string& password, const std::string& verificationCode);
    [[nodiscard]] bool registerWithAccount(const std::string& account, const std::string& password, const std::string& verificationCode,
                             const std::string& displayName, CMErrorPtr* error);
    void asyncRegisterWithAccount(const std::string& account, const std::string& password, const std::string& verificationCode,
                                  const std::string& displayName, FlagCompletion completion); // waits

    // Password reset by SMS code (no session key; userType always 1).
    [[nodiscard]] bool changePasswordVerificationCodeCellphoneError(const std::string& newPassword, const std::string& verificationCode,
                                                      const std::string& cellphone, CMErrorPtr* error);
    void asyncChangePasswordVerificationCodeCellphoneCompletion(const std::string& newPassword, const std::string& verificationCode,
                                                                const std::string& cellphone, FlagCompletion completion); // waits
    // Password change with the old password (signed in).
    [[nodiscard]] bool changePasswordOldPasswordAccountError(const std::string& newPassword, const std::string& oldPassword,
                                               const std::string& account, CMErrorPtr* error);
    void asyncChangePasswordOldPasswordAccountCompletion(const std::string& newPassword, const std::string& oldPassword,
                                                         const std::string& account, FlagCompletion completion); // waits

    [[nodiscard]] bool changeAccountPhoneNumWithNewPhone(const std::string& newPhone, const std::string& psw, const std::string& verificationCode,
                                           CMErrorPtr* error);
    void asyncChangeAccountPhoneNumWithNewPhone(const std::string& newPhone, const std::string& psw, const std::string& verificationCode,
                                                FlagCompletion completion); // posted

    // Uploads the profile picture; the new picture address, "" on failure.
    // On success the held account's profile takes it and is stored.
    std::string UploadProfilePicture(const std::string& pictureBytes, CMErrorPtr* error);

    [[nodiscard]] bool completeInvitedParentMessageWithCompleteInfo(const InviteCompleteInfo& completeInfo, const platform::UIImagePtr& headerImg,
                                                      CMErrorPtr* error);
    void asyncCompleteInvitedParentMessageWithCompleteInfo(const InviteCompleteInfo& completeInfo, const platform::UIImagePtr& headerImg,
                                                           FlagCompletion completion); // posted

    // Takes over a changed profile of the signed-in user (another user's is
    // ignored): stored, held, then didUpdateAccountInfo.
    void updateUserProfile(const UserProfile& profile);

private:
    CloudManager& self();
};

}

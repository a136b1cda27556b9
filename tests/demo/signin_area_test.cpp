// The demo's sign-in area as a newcomer meets it: a code is asked for a new
// number, registration takes only that code, the new parent signs in with no
// children and creates one, which the next answers carry.
#include "demo_area_test_support.h"

#include "demo/demo_backend.h"

#include "service/cloud_manager.h"
#include "service/cm_error.h"

#include "core/model/class_child_model.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/settings.h"

#include <gtest/gtest.h>

#include <chrono>

namespace sprout {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSigninDemoNewPhone = "13712345678";
constexpr const char* kSigninDemoCode = "246810";
constexpr int32_t kSigninDemoRegisterCode = 0;
constexpr int32_t kSigninDemoResetCode = 1;

class SigninDemoAreaTest : public DemoAreaTest {
};

}

TEST_F(SigninDemoAreaTest, ANewParentRegistersWithTheSentCodeAndCreatesAChild)
{
    CMErrorPtr error;
    // No code was asked for yet: even the right digits are refused.
    EXPECT_FALSE(manager.registerWithAccount(kSigninDemoNewPhone, "secret1", kSigninDemoCode, "新家长", &error));
    ASSERT_TRUE(error);
    // The code the application shows "验证码错误" for.
    EXPECT_EQ(error->serviceStatus, 2034);

    ASSERT_TRUE(manager.requestVerificationCodeWithPhoneNumber(kSigninDemoNewPhone, kSigninDemoRegisterCode, &error));
    EXPECT_FALSE(manager.registerWithAccount(kSigninDemoNewPhone, "secret1", "000000", "新家长", &error));
    ASSERT_TRUE(manager.registerWithAccount(kSigninDemoNewPhone, "secret1", kSigninDemoCode, "新家长", &error));
    // Registered once: neither a second registration nor a code for it.
    EXPECT_FALSE(manager.registerWithAccount(kSigninDemoNewPhone, "secret1", kSigninDemoCode, "新家长", &error));
    EXPECT_FALSE(manager.requestVerificationCodeWithPhoneNumber(kSigninDemoNewPhone, kSigninDemoRegisterCode, &error));

    auto response = signIn(kSigninDemoNewPhone, "secret1");
    ASSERT_TRUE(response && response->userLoginResult);
    EXPECT_TRUE(response->userLoginResult->children.empty());

    UpdateChildRequest child;
    child.displayName = "小新";
    child.birthday = 1'500'000'000'000;
    child.gender = 1;
    child.createBy = "FATHER";
    auto result = manager.createBabyWithUpdateChildRequst(child, std::nullopt, &error);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->children.size(), 1u);
    EXPECT_EQ(result->children[0]->displayName, "小新");
    EXPECT_FALSE(result->children[0]->isInClass());
    EXPECT_FALSE(result->sessionKey.empty());

    // A child without a name is refused with the form's own reason.
    child.displayName.clear();
    EXPECT_FALSE(manager.createBabyWithUpdateChildRequst(child, std::nullopt, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->errorInfo, "名字不能为空");
}

TEST_F(SigninDemoAreaTest, APasswordIsResetOnlyWithTheCodeForThatNumber)
{
    CMErrorPtr error;
    // Not registered: no code is sent.
    EXPECT_FALSE(manager.requestVerificationCodeWithPhoneNumber(kSigninDemoNewPhone, kSigninDemoResetCode, &error));
    ASSERT_TRUE(manager.requestVerificationCodeWithPhoneNumber("13900000001", kSigninDemoResetCode, &error));
    EXPECT_FALSE(manager.changePasswordVerificationCodeCellphoneError("newsecret", "000000", "13900000001", &error));
    ASSERT_TRUE(manager.changePasswordVerificationCodeCellphoneError("newsecret", kSigninDemoCode, "13900000001", &error));
    auto response = signIn("13900000001", "newsecret");
    ASSERT_TRUE(response && response->userLoginResult);
}

}

#pragma once

#include "app/common/profile/banner_tab_view.h"

#include "kit/fenk_parallax_header.h"

#include "core/model/user_profile.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

class ProfileHeaderView;

// What a ProfileHeaderView reports; every method is optional and does
// nothing unless overridden.
class ProfileHeaderViewDelegate {
public:
    virtual ~ProfileHeaderViewDelegate() = default;
    virtual void lookUserLogoClick(ProfileHeaderView& /*header*/, int64_t /*userId*/) { }
    virtual void lookUserFocusClick(ProfileHeaderView& /*header*/, int64_t /*userId*/) { }
    virtual void lookUserFansClick(ProfileHeaderView& /*header*/, int64_t /*userId*/) { }
    virtual void focusUserDidClick(ProfileHeaderView& /*header*/, int64_t /*userId*/, platform::UIButton& /*focusButton*/) { }
    virtual void sendMessageDidClick(ProfileHeaderView& /*header*/, int64_t /*userId*/) { }
    virtual void userNameHavePhoneNumber() { }
};

// The older header of a user's profile: a round avatar over the name, with
// type 2 a bar with the follow button (and the message button when asked
// for), then the two counters "关注" and "粉丝". It lays itself out once when
// made with initFrameWithProfileType and only reports taps; its delegate
// decides what they do (and restyles the follow button). The parallax
// header places it by its class name. Main thread only.
class ProfileHeaderView : public platform::UIView, public FenkProfileCardTyped {
public:
    static constexpr const char* kAvatarPlaceholder = "parent_default_header";
    static constexpr const char* kFollowedTitle = "已关注";
    static constexpr const char* kFollowTitle = "+加关注";
    static constexpr const char* kMessageTitle = "发消息";

    // Stores the values, then lays the header out.
    static std::shared_ptr<ProfileHeaderView> initFrameWithProfileType(const platform::CGRect& frame, int64_t type,
        bool isHaveFocus, bool isShowMsgButton);
    // As a layout resource would: type 0, both flags off, laid out.
    static std::shared_ptr<ProfileHeaderView> initWithCoder(const platform::CGRect& frame);
    // The plain view: nothing is laid out.
    explicit ProfileHeaderView(const platform::CGRect& frame = {});

    std::string className() const override { return "ProfileHeaderView"; }
    int64_t profileCardType() const override { return m_profileCardType; }
    bool isHaveFocus() const { return m_isHaveFocus; }
    bool isShowMsgButton() const { return m_isShowMsgButton; }

    const std::shared_ptr<UserProfile>& profile() const { return m_profile; }
    void setProfile(std::shared_ptr<UserProfile> profile) { m_profile = std::move(profile); }
    void setDelegate(std::weak_ptr<ProfileHeaderViewDelegate> delegate) { m_delegate = std::move(delegate); }

    std::shared_ptr<platform::UIButton> focusButton() const { return m_focusButton.lock(); }
    const std::shared_ptr<platform::UIButton>& messageButton() const { return m_messageButton; }
    const std::vector<std::shared_ptr<BannerTabView>>& bannerTabButtons() const { return m_bannerTabButtons; }
    const std::shared_ptr<platform::UIButton>& userProfileLogo() const { return m_userProfileLogo; }
    const std::shared_ptr<platform::UIImageView>& userProfileLogoImage() const { return m_userProfileLogoImage; }
    const std::shared_ptr<platform::UILabel>& userProfileName() const { return m_userProfileName; }
    const std::shared_ptr<platform::UIView>& addFocusAndMagView() const { return m_addFocusAndMagView; }
    const std::shared_ptr<platform::UIView>& focusAndFansView() const { return m_focusAndFansView; }

    void setFocusButtonStyle(bool followed);
    // The first argument is not read; the avatar loads from the address.
    void setProfileHeaderView(const std::shared_ptr<UserProfile>& unused, const std::string& logoImageURL,
        const std::string& userName);
    // Each counter takes its number when one is given (follows tag 0, fans 1).
    void setTabBarButtonInfo(const std::optional<std::string>& focusNumber, const std::optional<std::string>& fansNumber);

    // Styles a follow button as followed or not; the profile card's header
    // dresses its own button the same way.
    static void styleFocusButton(platform::UIButton& button, bool followed);

private:
    void setUpFrame();
    int64_t userId() const { return m_profile ? m_profile->userId : 0; }
    std::shared_ptr<ProfileHeaderView> self();
    void userLogoButtonClick();
    void foucsButtonClick();
    void fansButtonClick();
    void addFoucsButtonClick();
    void sendMessageButtonClick();
    void userNameTap();

    int64_t m_profileCardType { 0 };
    bool m_isHaveFocus { false };
    bool m_isShowMsgButton { false };
    std::shared_ptr<UserProfile> m_profile;
    std::weak_ptr<ProfileHeaderViewDelegate> m_delegate;
    std::weak_ptr<platform::UIButton> m_focusButton;
    std::shared_ptr<platform::UIButton> m_messageButton;
    std::vector<std::shared_ptr<BannerTabView>> m_bannerTabButtons;
    std::shared_ptr<platform::UIView> m_bottomView;
    std::shared_ptr<platform::UIView> m_userProfileView;
    std::shared_ptr<platform::UIButton> m_userProfileLogo;
    std::shared_ptr<platform::UIImageView> m_userProfileLogoImage;
    std::shared_ptr<platform::UILabel> m_userProfileName;
    std::shared_ptr<platform::UIView> m_addFocusAndMagView;
    std::shared_ptr<platform::UIView> m_focusAndFansView;
};

}

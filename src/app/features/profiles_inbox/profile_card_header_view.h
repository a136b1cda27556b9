#pragma once

#include "app/common/profile/banner_tab_view.h"

#include "restapi/gen/models_users.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// The profile card's table header: the background picture (stretched while
// the card is pulled down), the round avatar, the name, on another user's
// card the follow bar (follow button, and "发消息" when private chat is
// allowed), and the counters follows (tag 1), fans (2) and experience (3).
// It lays itself out from the top and hands itself to its completion
// whenever its height is set (215 on one's own card, 260 on another's).
// Taps go to the card through the handlers. Main thread only.
class ProfileCardHeaderView : public platform::UIView {
public:
    using Completion = std::function<void(const std::shared_ptr<ProfileCardHeaderView>&)>;
    static constexpr const char* kBackgroundImage = "profile_bg.jpg";
    static constexpr int64_t kFollowButtonTag = 1;
    static constexpr int64_t kMessageButtonTag = 2;

    static std::shared_ptr<ProfileCardHeaderView> initWithFrame(const platform::CGRect& frame, Completion completion);
    explicit ProfileCardHeaderView(const platform::CGRect& frame);
    std::string className() const override { return "ProfileCardHeaderView"; }

    // Fills avatar, name and counters; adds the follow bar on another
    // user's card.
    void refreshHeaderWithUserHouseProfile(const GenNewUserHouseProfile& profile);
    void refreshFocusAndMsgViewWithHaveBeenFocus(bool followed);
    void setOffsetY(double y);

    std::function<void()> headerActionHandler;
    std::function<void(int64_t tag)> fanceAndFocusActionHandler;
    std::function<void(int64_t tag, bool followed)> addFanceAndFocusActionHandler;

    double offetHeight() const { return m_offetHeight; }
    double offsetY() const { return m_offsetY; }
    bool haveBeenFocus() const { return m_haveBeenFocus; }
    const std::shared_ptr<platform::UIImageView>& bgImgV() const { return m_bgImgV; }
    const std::shared_ptr<platform::UIButton>& headerButton() const { return m_headerButton; }
    const std::shared_ptr<platform::UIImageView>& headerImageView() const { return m_headerImageView; }
    const std::shared_ptr<platform::UILabel>& userNameL() const { return m_userNameL; }
    const std::shared_ptr<platform::UIView>& focusAndMsgView() const { return m_focusAndMsgView; }
    const std::shared_ptr<platform::UIView>& fanceAndFocusView() const { return m_fanceAndFocusView; }
    std::shared_ptr<BannerTabView> counter(int64_t tag) const;
    std::shared_ptr<platform::UIButton> focusAndMsgButton(int64_t tag) const;

private:
    std::shared_ptr<ProfileCardHeaderView> self();
    void configUI();
    std::shared_ptr<BannerTabView> getBannerTabViewWithTitle(const std::string& title, const platform::CGRect& frame, int64_t tag);
    void refreshGeneralMsgWithProfile(const GenNewUserHouseProfile& profile);
    void refreshAddFocusAndMsgView(bool canSendMessage, const std::string& focusStatus);
    void headerAction();
    void focusAndFanceAction(platform::UIControl& sender);
    void addFocusAndMsgAction(platform::UIControl& sender);
    void finishFrame();

    Completion m_tempCompletion;
    double m_offetHeight { 0 };
    bool m_haveBeenFocus { false };
    std::shared_ptr<platform::UIImageView> m_bgImgV;
    std::shared_ptr<platform::UIButton> m_headerButton;
    std::shared_ptr<platform::UIImageView> m_headerImageView;
    std::shared_ptr<platform::UILabel> m_userNameL;
    std::shared_ptr<platform::UIView> m_focusAndMsgView;
    std::shared_ptr<platform::UIView> m_fanceAndFocusView;
    std::vector<std::shared_ptr<BannerTabView>> m_counters;
    double m_offsetY { 0 };
};

}

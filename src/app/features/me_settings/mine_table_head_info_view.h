#pragma once

#include "app/common/profile/banner_tab_view.h"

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

// The Me tab's header: a banner picture that stretches when the table is
// pulled down, the user's avatar and name over it, and a strip of three
// counters (follows, fans, experience) with a red badge each for news.
class MineTableHeadInfoView : public platform::UIView {
public:
    static constexpr double kHeight = 170;
    static constexpr const char* kBannerImage = "profile_bg.jpg";
    static constexpr const char* kAvatarPlaceholder = "parent_default_header";

    // Builds the views, then hands the header to the completion once.
    static std::shared_ptr<MineTableHeadInfoView> initWithFrame(const platform::CGRect& frame,
        const std::function<void(const std::shared_ptr<MineTableHeadInfoView>&)>& completion);
    explicit MineTableHeadInfoView(const platform::CGRect& frame);
    std::string className() const override { return "MineTableHeadInfoView"; }

    const std::shared_ptr<platform::UIView>& bannerView() const { return m_bannerView; }
    const std::shared_ptr<platform::UIImageView>& bannerImageView() const { return m_bannerImageView; }
    const std::shared_ptr<platform::UIButton>& avatarButton() const { return m_avatarButton; }
    const std::shared_ptr<platform::UIImageView>& avatarImageView() const { return m_avatarImageView; }
    const std::shared_ptr<platform::UILabel>& userNameLabel() const { return m_userNameLabel; }
    const std::vector<std::shared_ptr<BannerTabView>>& bannerTabButtons() const { return m_bannerTabButtons; }
    double offsetY() const { return m_offsetY; }

    void refreshUserNameAndHeaderImg();
    // Counters and badges from the stored user data sums.
    void updateUserDataSumOfTabButtons();
    void refreshTabButtonsCount();
    // Shows (or hides) the badge of the counter tagged with the index.
    void hasNewMsg(bool hasNew, int64_t index);
    static std::string tabButtonCount(int64_t count);
    // The table's vertical offset: a pull (y < 0) stretches the banner.
    void setOffsetY(double y);

    std::function<void()> headerMyLogoClickEvent;
    std::function<void(int64_t tag)> setButtonTabEvent;

private:
    void build();
    void tabButtonClick(platform::UIControl& sender);
    void avatarClick();

    std::shared_ptr<platform::UIView> m_bannerView;
    std::shared_ptr<platform::UIImageView> m_bannerImageView;
    std::shared_ptr<platform::UIView> m_showView;
    std::shared_ptr<platform::UIButton> m_avatarButton;
    std::shared_ptr<platform::UIImageView> m_avatarImageView;
    std::shared_ptr<platform::UILabel> m_userNameLabel;
    std::shared_ptr<platform::UIView> m_showTabView;
    std::vector<std::shared_ptr<BannerTabView>> m_bannerTabButtons;
    double m_offsetY { 0 };
};

}

#pragma once

#include "kit/small_views.h"

#include "platform/ui/control.h"
#include "platform/ui/label.h"

#include <memory>
#include <optional>
#include <string>

namespace sprout {

// One counter of a profile header: a number over a name, with a small red
// badge for news. Made with its frame; the views are built at once.
class BannerTabView : public platform::UIButton {
public:
    explicit BannerTabView(const platform::CGRect& frame = {});
    std::string className() const override { return "BannerTabView"; }

    const std::shared_ptr<platform::UILabel>& numberLable() const { return m_numberLable; }
    const std::shared_ptr<platform::UILabel>& tabNameLable() const { return m_tabNameLable; }
    const std::shared_ptr<RoundCornerLabel>& badgeLabel() const { return m_badgeLabel; }
    const std::optional<std::string>& numberCountStr() const { return m_numberCountStr; }

    // Keeps the text; a text (not nullopt) is also shown as the number.
    void setNumberCountStr(std::optional<std::string> text);
    // Each text is applied only when given.
    void setBannerTabInfo(const std::optional<std::string>& number, const std::optional<std::string>& title);
    void hideBadgeLabel(bool hidden);
    bool isBadgeShown() const { return !m_badgeLabel->isHidden(); }

private:
    std::shared_ptr<platform::UILabel> m_numberLable;
    std::shared_ptr<platform::UILabel> m_tabNameLable;
    std::shared_ptr<RoundCornerLabel> m_badgeLabel;
    std::optional<std::string> m_numberCountStr;
};

}

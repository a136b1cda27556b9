#pragma once

#include "app/common/share/share_footer_view.h"

#include "platform/ui/forward.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// A full-screen panel for a content item: the six share entries (class
// circle, WeChat friends, WeChat moments, QQ friends, Qzone, Weibo) and two
// operations, "删除" (the user's own item) or "举报", and "收藏". It rises
// 366 points from the bottom of the key window, reports the tapped entry's
// index or the operation's identifier, and closes itself. Main thread only.
class SharedBottomView : public platform::UIView {
public:
    using ShareBtnClickBlock = std::function<void(std::int64_t index)>;
    using OperateViewClickBlock = std::function<void(const std::string& identifier)>;

    static constexpr double kOffsetY = 30 + 6 + 190 + 90 + 50;
    static constexpr double kShowSeconds = 0.25;
    static constexpr double kDismissSeconds = 0.3;

    static std::shared_ptr<SharedBottomView> initOfMine(bool isMe);
    // Always another user's item: the array is replaced by the identifiers
    // of "举报" and "收藏".
    static std::shared_ptr<SharedBottomView> initWithBottomOperateArray(const std::vector<std::string>& array);
    SharedBottomView() = default;

    ShareBtnClickBlock shareBtnClickBlock;
    OperateViewClickBlock operateViewClickBlock;

    const std::vector<std::string>& iconTitles() const { return m_iconTitles; }
    const std::vector<std::string>& iconImgNames() const { return m_iconImgNames; }
    const std::vector<std::string>& operateTitleArray() const { return m_operateTitleArray; }
    const std::vector<std::string>& operateViewArray() const { return m_operateViewArray; }
    const std::shared_ptr<platform::UIView>& contentView() const { return m_contentView; }
    const std::shared_ptr<ShareFooterView>& iconView() const { return m_iconView; }
    const std::shared_ptr<platform::UIView>& operateView() const { return m_operateView; }
    const std::shared_ptr<platform::UIView>& cancleView() const { return m_cancleView; }
    double offsetY() const { return m_offsetY; }

    void show();
    void dismiss();

    std::string className() const override { return "SharedBottomView"; }

private:
    void configTitleAndImgNameArr();
    void configUI();

    bool m_isMe { false };
    double m_offsetY { 0 };
    bool m_closing { false };
    std::vector<std::string> m_iconTitles;
    std::vector<std::string> m_iconImgNames;
    std::vector<std::string> m_operateTitleArray;
    std::vector<std::string> m_operateViewArray;
    std::shared_ptr<platform::UIView> m_contentView;
    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<ShareFooterView> m_iconView;
    std::shared_ptr<platform::UIView> m_operateView;
    std::shared_ptr<platform::UIView> m_cancleView;
};

}

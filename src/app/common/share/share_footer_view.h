#pragma once

#include "platform/ui/forward.h"
#include "platform/ui/geometry.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// One share icon: an image above a title, the whole icon a button. A tap
// calls the handler when there is one. Main thread only.
class ShareIconView : public platform::UIView {
public:
    using Handler = std::function<void()>;

    static std::shared_ptr<ShareIconView> create(std::string title, std::string iconName, Handler handler,
                                                 const platform::CGRect& frame = {});
    ShareIconView() = default;

    void buttonClick();
    void layoutSubviews() override;

    const std::string& title() const { return m_title; }
    const std::string& imageName() const { return m_imageName; }
    const std::shared_ptr<platform::UIButton>& button() const { return m_button; }
    const std::shared_ptr<platform::UIImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }

    std::string className() const override { return "ShareIconView"; }

private:
    void initialize();

    std::string m_title;
    std::string m_imageName;
    Handler m_callBack;
    std::shared_ptr<platform::UIButton> m_button;
    std::shared_ptr<platform::UIImageView> m_imageView;
    std::shared_ptr<platform::UILabel> m_titleLabel;
};

// A grid of share icons in at most two rows inside a horizontally paging
// strip; a tap reports the icon's index. The first lineCount icons form the
// first row, the rest the second; the strip is as wide as the first row.
// Main thread only.
class ShareFooterView : public platform::UIView {
public:
    using Handler = std::function<void(std::int64_t index)>;
    static constexpr double kIconHeight = 90;

    static std::shared_ptr<ShareFooterView> create(const platform::CGRect& frame, const std::vector<std::string>& titles,
                                                   const std::vector<std::string>& icons, std::int64_t lineCount,
                                                   Handler handler);
    ShareFooterView() = default;

    const std::vector<std::shared_ptr<ShareIconView>>& icons() const { return m_icons; }
    const std::shared_ptr<platform::UIScrollView>& scrollView() const { return m_scrollView; }
    std::int64_t lineCount() const { return m_lineCount; }

    std::string className() const override { return "ShareFooterView"; }

private:
    void initializeWithTitles(const std::vector<std::string>& titles, const std::vector<std::string>& icons);

    Handler m_callBack;
    std::int64_t m_lineCount { 1 };
    std::shared_ptr<platform::UIScrollView> m_scrollView;
    std::vector<std::shared_ptr<ShareIconView>> m_icons;
};

}

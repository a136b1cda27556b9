#pragma once

#include "app/common/base_view_controller.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/scroll_view.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// One captioned picture about a kindergarten.
struct SchoolDynamicModel {
    std::string content; // the caption
    std::string imgUrl;  // the picture's server path
    uint64_t selNum { 0 };
};

// A page of the pager: the picture, zoomable from 0.4 (the screen's size)
// up to 1, a double tap zooming by 1.5 around the tapped point.
class CustomScrollView : public platform::UIScrollView, public platform::UIScrollViewDelegate {
public:
    static constexpr double kMinimumScale = 0.4;
    static constexpr double kZoomStep = 1.5;

    // A page of the frame's size, its own scroll delegate.
    static std::shared_ptr<CustomScrollView> create(const platform::CGRect& frame);
    explicit CustomScrollView(const platform::CGRect& frame);

    const std::shared_ptr<platform::UIImageView>& imageView() const { return m_imageView; }
    // What the double tap does at the point (in the image view).
    void zoomAtPoint(const platform::CGPoint& point);

    std::shared_ptr<platform::UIView> viewForZoomingInScrollView(platform::UIScrollView&) override { return m_imageView; }
    std::string className() const override { return "CustomScrollView"; }

private:
    std::shared_ptr<platform::UIImageView> m_imageView;
};

// A full-screen black pager of a kindergarten's captioned pictures, one page
// per item; a long caption sits in a panel that an arrow expands and
// collapses. Registered by class name ("SchoolDynamicViewController",
// arguments "dataArray" (objects with "content" and "imgUrl"),
// "titleArray" and "selNum"). Main thread only.
class SchoolDynamicViewController : public BaseViewController, public platform::UIScrollViewDelegate {
public:
    static constexpr double kCaptionFont = 14;
    static constexpr double kCollapsedPanel = 50;

    std::string className() const override { return "SchoolDynamicViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    const std::vector<SchoolDynamicModel>& dataArray() const { return m_dataArray; }
    void setDataArray(std::vector<SchoolDynamicModel> items) { m_dataArray = std::move(items); }
    const std::vector<std::string>& titleArray() const { return m_titleArray; }
    void setTitleArray(std::vector<std::string> titles) { m_titleArray = std::move(titles); }
    uint64_t selNum() const { return m_selNum; }
    void setSelNum(uint64_t selNum) { m_selNum = selNum; }
    const std::shared_ptr<platform::UIScrollView>& pager() const { return m_sc; }
    bool firstClick() const { return m_firstClick; }

    // The caption's measured height plus 10 at the pager's width less 20.
    double captionHeight(const std::string& content) const;
    // The arrow of the page with the tag (100 + page) was tapped.
    void arrowClick(platform::UIControl& sender);

    void scrollViewDidEndDecelerating(platform::UIScrollView&) override;
    void scrollViewDidEndScrollingAnimation(platform::UIScrollView&) override;

protected:
    void viewDidLoad() override;

private:
    void buildPager();
    void showTitleOfPage(int64_t page);

    std::vector<SchoolDynamicModel> m_dataArray;
    std::vector<std::string> m_titleArray;
    uint64_t m_selNum { 0 };
    std::shared_ptr<platform::UIScrollView> m_sc;
    // One flag for the whole screen: the next arrow tap expands.
    bool m_firstClick { false };
};

}

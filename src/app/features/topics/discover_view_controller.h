#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/pagers/yomp_segmented_pager.h"
#include "app/features/topics/topics_support.h"

#include "core/model/topic_records.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/control.h"
#include "platform/ui/view.h"

#include <memory>
#include <vector>

namespace sprout {


// The pager of the Discover tab: one page per joined circle, in the order
// the circles came (a web page for a circle of show type 3, a column of
// posts otherwise), and a button beside the segments that opens the channel
// editor. A circle joined elsewhere arrives by "AddTopicCiccleMenu" and is
// appended as a column, once. Scene "DiscoverCloumnVCID" of storyboard
// "Discover". Main thread only.
class DiscoverCloumnRootViewController : public YompSegmentedPager {
public:
    static constexpr const char* kStoryboard = "Discover";
    static constexpr const char* kScene = "DiscoverCloumnVCID";
    static constexpr double kAddButtonWidth = 40;

    ~DiscoverCloumnRootViewController() override;

    std::vector<std::shared_ptr<TopicCircleMenu>>& cloumnArray() { return m_cloumnArray; }
    void setCloumnArray(std::vector<std::shared_ptr<TopicCircleMenu>> circles) { m_cloumnArray = std::move(circles); }
    const std::shared_ptr<platform::UIButton>& addCloumnBtn() const { return m_addCloumnBtn; }

    // The circle each page shows, in page order.
    const std::vector<std::shared_ptr<TopicCircleMenu>>& pageCircles() const { return m_pageCircles; }

    void addPages();
    // Replaces circles and pages with the list (null: keeps them); page 0
    // is selected either way.
    void updatePagesWithMenus(const std::vector<std::shared_ptr<TopicCircleMenu>>* menus);
    void addTopicCloumnPage(const std::shared_ptr<TopicCircleMenu>& circle);
    // Removes every page of a circle with the same id.
    void removeCurrentPages(const std::shared_ptr<TopicCircleMenu>& circle);
    void receiveAddTopicCiccleMenuNotification(const platform::Notification& notification);
    void addCloumnClick();

    std::string className() const override { return "DiscoverCloumnRootViewController"; }

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<platform::UIViewController> makePage(const std::shared_ptr<TopicCircleMenu>& circle, bool fromNotification) const;
    void showPages(int64_t selected);

    std::vector<std::shared_ptr<TopicCircleMenu>> m_cloumnArray;
    std::vector<std::shared_ptr<TopicCircleMenu>> m_pageCircles;
    std::shared_ptr<platform::UIButton> m_addCloumnBtn;
};

// The root of the Discover tab: asks for the account's circles once and
// embeds the pager when they came; a failed load covers the screen with
// "网络出错，轻触屏幕重新加载", and a tap on it asks again. The bar offers
// search ("搜索") and publishing ("发帖"). Initial scene of storyboard
// "Discover". Main thread only.
class DiscoverViewController : public BaseViewController {
public:
    static constexpr const char* kFailText = "网络出错，轻触屏幕重新加载";

    const std::shared_ptr<platform::UIView>& loadFaildView() const { return m_loadFaildView; }
    const std::shared_ptr<DiscoverCloumnRootViewController>& pager() const { return m_pager; }

    void loadData();
    std::shared_ptr<platform::UIView> loadFailView();
    void searchBtnAction();
    void editBtnAction();

    std::string className() const override { return "DiscoverViewController"; }

protected:
    void viewDidLoad() override;

private:
    void circlesArrived(const std::vector<std::shared_ptr<TopicCircleMenu>>* circles);

    std::shared_ptr<platform::UIView> m_loadFaildView;
    std::shared_ptr<DiscoverCloumnRootViewController> m_pager;
};

}

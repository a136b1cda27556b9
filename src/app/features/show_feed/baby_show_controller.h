#pragma once

#include "app/common/pagers/orvy_segmented_pager_controller.h"
#include "app/common/show/show_tab_titles.h"

#include "app/features/show_feed/baby_show_header_view.h"

#include "restapi/models.h"

#include "service/cloud_manager_delegate.h"

#include "platform/ui/control.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// The floating button that reloads the show page on screen.
class BabyShowRefreshBtn : public platform::UIButton {
public:
    static constexpr const char* kImage = "babyShowRefreshBtn";
    // The button's alpha for a visible header height: it fades in as the
    // header scrolls away.
    static double alphaWithOffset(double visibleHeaderHeight);
    void operateWithOffset(double visibleHeaderHeight);
    std::string className() const override { return "BabyShowRefreshBtn"; }
    std::string displayedText() const override { return "刷新"; }
};

// The show tab: the family's child cards and the banners above a row of
// segments ("精选", "宝宝", "老师", "校园" while signed in and in a school,
// "明星", "专题"), one page per segment, search and publish buttons, and a
// floating refresh button. Keeps the header in step with the account's
// children through the service's events. Main thread only.
class BabyShowController : public OrvySegmentedPagerController,
                           public CloudManagerDelegate,
                           public ShowTabTitlesRefreshing {
public:
    static constexpr const char* kPageName = "新版露莫秀页面";
    static constexpr const char* kSchoolTitle = "校园";
    static constexpr int64_t kSchoolPosition = 3;

    ~BabyShowController() override;

    const std::vector<std::string>& pageTitles() const { return m_pageTitles; }
    const std::vector<std::shared_ptr<platform::UIViewController>>& pages() const { return m_pages; }
    const std::shared_ptr<BabyShowHeaderView>& headerView() const { return m_headerView; }
    const std::shared_ptr<BabyShowRefreshBtn>& refrshBtn() const { return m_refrshBtn; }
    const std::shared_ptr<GenLuMoShowIndexResponse>& tempIndexResp() const { return m_tempIndexResp; }
    bool hidenHeader() const { return m_hidenHeader; }
    void setHidenHeader(bool hiden) { m_hidenHeader = hiden; }
    bool hidenTabBar() const { return m_hidenTabBar; }
    // Also after load: the pages then keep, or give up, the room of the bar.
    void setHidenTabBar(bool hiden);
    void setValue(const std::string& key, const nlohmann::json& value) override;

    void refreshTitles() override;
    void rechangeTitles();
    void loadHeaderData();
    void refreshHeaderWithHeight(double height);
    void refreshHeaderViewWithChildId(int64_t childId);
    void jumpWithType(int64_t type, int64_t childId);
    void operationWithPromptType(int64_t type);
    void jumPubRecordVCWithNeedSelectChild(bool needSelectChild);
    void searchBarAcrion();
    void pubRecordBarBtnAction();
    void refreshBtnAction();
    void getContentOffsetY(double visibleHeaderHeight);

    int64_t numberOfPagesInSegmentedPager(OrvySegmentedPager&) override;
    std::optional<std::string> segmentedPagerTitleForSectionAtIndex(OrvySegmentedPager&, int64_t index) override;
    std::shared_ptr<platform::UIViewController> segmentedPagerViewControllerForPageAtIndex(OrvySegmentedPager&, int64_t index) override;

    void didSyncData() override;
    void didRemoveChildRecord(int64_t recordId) override;
    void didReceiveNewChildRecordWithChildId(int64_t childId) override;
    void didUpdateChildData(const std::shared_ptr<ChildDetailModel>& child) override;

    std::string className() const override { return "BabyShowController"; }

protected:
    void viewDidLoad() override;

private:
    void configNav();
    void configSegmentPager();
    void configHeaderView();
    void isRefreshHeaderData();
    std::shared_ptr<platform::UIViewController> makeSchoolGrid() const;

    std::vector<std::string> m_pageTitles;
    std::vector<std::shared_ptr<platform::UIViewController>> m_pages;
    std::shared_ptr<BabyShowHeaderView> m_headerView;
    std::shared_ptr<platform::UIView> m_headerContainer;
    std::shared_ptr<GenLuMoShowIndexResponse> m_tempIndexResp;
    std::shared_ptr<BabyShowRefreshBtn> m_refrshBtn;
    std::shared_ptr<void> m_offsetObserver;
    bool m_hidenHeader { false };
    bool m_hidenTabBar { false };
};

}

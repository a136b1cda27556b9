#pragma once

// The show detail: a sideways pager with one page per show of the list it
// was opened with. It owns the bar (title, menu of share, public/private
// and delete), sharing, deleting the show on screen, the photo viewer and
// the screens a page asks for. Registered as "BabyShowDetailController"
// ("oldData" and "index" for a list, "showId" for one show).

#include "app/common/base_view_controller.h"
#include "app/common/media/zovi_photo_browser.h"
#include "app/common/show/baby_show_detail_model.h"
#include "app/common/show/show_detail_opening.h"

#include "kit/horizontal_table_view.h"

#include "restapi/models.h"

#include "platform/ui/label.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class BabyShowDetailView;

class BabyShowDetailController : public BaseViewController,
                                 public HorizontalTableViewDelegate,
                                 public ZoviPhotoBrowserDelegate,
                                 public BabyShowDeleteHandling {
public:
    static constexpr int64_t kPageTag = 1234;
    static constexpr const char* kShareFailed = "分享失败";
    static constexpr const char* kGuideKey = "isMore";

    // The one-show pager, not shown; the caller pushes it.
    static std::shared_ptr<BabyShowDetailController> getPushShowDetailControllerWithId(int64_t recordId);
    // The one-show pager pushed on the screen's stack.
    static void pushWithRecordId(int64_t recordId, const std::shared_ptr<platform::UIViewController>& viewController);

    std::string className() const override { return "BabyShowDetailController"; }

    BabyShowDetailList oldData;
    int64_t index { 0 };
    DeleteRecordHandler deleteRecordHandler;
    void setDeleteRecordHandler(DeleteRecordHandler handler) override { deleteRecordHandler = std::move(handler); }

    const BabyShowDetailList& dataSource() const { return m_dataSource; }
    const std::vector<std::shared_ptr<GenLuMoShowDetailResponse>>& cacheData() const { return m_cacheData; }
    const std::shared_ptr<HorizontalTableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }
    std::shared_ptr<BabyShowDetailModel> currentDTO() const { return m_currentDTO; }
    bool isThisRecordOpen() const { return m_isThisRecordOpen; }
    bool isThisRecordEdit() const { return m_isThisRecordEdit; }
    // The page of the show on screen, when it is loaded.
    std::shared_ptr<BabyShowDetailView> currentPage() const;

    // The menu's titles as they would be offered now.
    std::vector<std::string> menuTitles();
    void rightBarAction();
    void shareAction();
    void changePurview();
    void deleteRecord();
    // What the share of the current show would be titled, from its detail.
    static std::string shareTitle(const GenLuMoShowDetailResponse& detail);
    void operateCacheDataWithShowDetailResponse(const std::shared_ptr<GenLuMoShowDetailResponse>& detail);
    void resetRightBarState();

    int64_t numberOfColumnsForTableView(HorizontalTableView&) override;
    std::shared_ptr<platform::UIView> tableViewViewForIndex(HorizontalTableView& tableView, int64_t index) override;
    double columnWidthForTableView(HorizontalTableView&) override;
    void currentIndex(int64_t index) override;

    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override;
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override;

protected:
    void viewDidLoad() override;

private:
    void pushScreen(const std::shared_ptr<platform::UIViewController>& screen);
    void lookBigImageWithUrsArr(const std::vector<std::string>& pictures, int64_t index);
    void jumpShowCollection(int64_t channelId, const std::optional<std::string>& channelName, const std::optional<std::string>& label);
    void removeRecord(int64_t recordId);
    void addHoledView();

    BabyShowDetailList m_dataSource;
    std::vector<std::shared_ptr<GenLuMoShowDetailResponse>> m_cacheData;
    std::vector<ZoviPhotoPtr> m_zoviPhotoArray;
    std::shared_ptr<HorizontalTableView> m_tableView;
    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<BabyShowDetailModel> m_currentDTO;
    std::shared_ptr<GenLuMoShowDetailResponse> m_shareDetailResp;
    bool m_isThisRecordOpen { false };
    bool m_isThisRecordEdit { false };
};

}

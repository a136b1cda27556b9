#pragma once

// A teacher's public show album: the cover with the teacher's avatar and
// name, then the teacher's shows as a timeline grouped by day, paged by
// record time. Registered as the screen "TeacherAlbumListViewController"
// (argument "userId"; 0 or the signed-in user's own id is the owner's
// album, whose cover can be replaced). Main thread only.

#include "app/common/base_view_controller.h"
#include "app/common/media/zovi_photo_browser.h"
#include "app/common/records/child_record_cell.h"
#include "app/common/records/child_record_models.h"

#include "service/cloud_manager_delegate.h"

#include "restapi/models.h"

#include "platform/ui/image.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/label.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace sprout {

// The album's header: the cover, the avatar over its lower right corner and
// the name beside it. A tap on the cover reports code 0, on the avatar 1.
class TeacherShowHeaderView : public platform::UIView {
public:
    static constexpr int64_t kCoverTapped = 0;
    static constexpr int64_t kAvatarTapped = 1;

    explicit TeacherShowHeaderView(const platform::CGRect& frame);
    static std::shared_ptr<TeacherShowHeaderView> make(const platform::CGRect& frame);
    std::string className() const override { return "TeacherShowHeaderView"; }

    void refreshUIWithTeacherShowResp(const GenShowTeacherHouseResponse& response);
    void refreshHeaderBGViewWithImage(const platform::UIImagePtr& image);

    std::function<void(int64_t code)> teacherShowHeaderTapActionHandler;

    const std::shared_ptr<platform::UIImageView>& bgImageView() const { return m_bgImageView; }
    const std::shared_ptr<platform::UIImageView>& headerImageView() const { return m_headerImageView; }
    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }

private:
    void configUI();
    void report(int64_t code);

    std::shared_ptr<platform::UIImageView> m_bgImageView;
    std::shared_ptr<platform::UIImageView> m_headerImageView;
    std::shared_ptr<platform::UILabel> m_nameLabel;
};

class TeacherAlbumListViewController : public BaseTableViewController,
                                       public ChildRecordCellDelegate,
                                       public ZoviPhotoBrowserDelegate,
                                       public CloudManagerDelegate,
                                       public platform::UIImagePickerControllerDelegate {
public:
    static constexpr const char* kClassName = "TeacherAlbumListViewController";
    static constexpr const char* kPageName = "老师秀相册界面";
    static constexpr const char* kCellIdentifier = "TeacherShowCell";
    static constexpr int32_t kCoverUploadSide = 960;
    // The header's codes.
    static constexpr int64_t kCodeCover = 0;
    static constexpr int64_t kCodeAvatar = 1;
    static constexpr int64_t kCodeVisitors = 2;
    static constexpr int64_t kCodeLikes = 3;
    static constexpr int64_t kCodeComments = 4;

    TeacherAlbumListViewController();
    ~TeacherAlbumListViewController() override;
    std::string className() const override { return kClassName; }

    // Makes the album for the user and pushes it, animated, on the screen's
    // navigation stack.
    static void pushWithUserId(int64_t userId, const std::shared_ptr<platform::UIViewController>& from);

    int64_t userId() const { return m_userId; }
    void setUserId(int64_t userId) { m_userId = userId; }
    void setValue(const std::string& key, const nlohmann::json& value) override;
    bool isMine() const { return m_isMine; }
    int64_t recordTime() const { return m_recordTime; }

    const std::vector<std::shared_ptr<ChildRecordModel>>& modelArray() const { return m_modelArray; }
    const std::vector<std::string>& sectionDataArray() const { return m_sectionDataArray; }
    const std::vector<std::shared_ptr<ChildRecordModel>>& sectionRows(const std::string& key) const;
    const std::vector<std::shared_ptr<ChildRecordModel>>& onlyPhotoArray() const { return m_onlyPhotoArray; }
    const std::shared_ptr<TeacherShowHeaderView>& headerView() const { return m_headerView; }
    const std::shared_ptr<GenShowTeacherHouseResponse>& headerHouseResp() const { return m_headerHouseResp; }
    const std::shared_ptr<ZoviPhotoBrowser>& photoBrowser() const { return m_photoBrowser; }

    void loadHeaderData();
    void loadListData();
    void footerRefresh();
    void operateDataWithDataArray(const std::vector<std::shared_ptr<GenChildRecord>>& page);
    void removeChildRecord(int64_t recordId);
    void pubSuccessRefreshUI();
    void headerTapped(int64_t code);
    void changeHeaderBGView();
    void coverDidCrop(const platform::UIImagePtr& image);

    // The slideshow's pictures and captions from a row to the end: every
    // picture of every record, the record's text under its first two.
    struct SlideshowLists {
        std::vector<std::string> pictures;
        std::vector<std::string> captions;
    };
    static SlideshowLists slideshowLists(const std::vector<std::shared_ptr<ChildRecordModel>>& rows, size_t from);

    // ChildRecordCellDelegate.
    void selectRecordImgUrl(const std::vector<std::string>& imgUrls, int64_t index) override;
    void playPictures(const std::shared_ptr<ChildRecordModel>& row) override;
    void clickUrl(const std::string& address) override;
    void clickTopic(const std::string& topic) override;

    // ZoviPhotoBrowserDelegate.
    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override { return m_zoviPhotoArray.size(); }
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override;

    // CloudManagerDelegate.
    void didChangeRecordStatus(const std::string& status, int64_t recordId) override;
    void didRemoveChildRecord(int64_t recordId) override;

    // UIImagePickerControllerDelegate.
    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController&, const platform::UIImagePickerInfo&) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController&) override;

    // The table.
    int64_t numberOfSectionsInTableView(platform::UITableView&) override;
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    template <typename T>
    std::shared_ptr<T> self() { return std::dynamic_pointer_cast<T>(shared_from_this()); }
    void initData();
    void configTableView();
    void presentPicker(platform::UIImagePickerControllerSourceType source);
    void jumpMessageListWithMesageType(int64_t type);
    void showBigHeaderImg();
    std::shared_ptr<ChildRecordModel> rowAt(const platform::NSIndexPath& indexPath) const;

    int64_t m_userId { 0 };
    bool m_isMine { false };
    int64_t m_recordTime { 0 };
    std::shared_ptr<GenShowTeacherHouseResponse> m_headerHouseResp;
    std::vector<std::shared_ptr<ChildRecordModel>> m_modelArray;
    std::map<std::string, std::shared_ptr<ChildRecordModel>> m_modelDict;
    // Shows deleted while the album was open: a page that still holds one
    // does not bring it back.
    std::set<int64_t> m_removedIds;
    std::vector<std::string> m_sectionDataArray;
    std::map<std::string, std::vector<std::shared_ptr<ChildRecordModel>>> m_sectionDict;
    std::vector<std::shared_ptr<ChildRecordModel>> m_onlyPhotoArray;
    std::vector<ZoviPhotoPtr> m_zoviPhotoArray;
    std::shared_ptr<ZoviPhotoBrowser> m_photoBrowser;
    std::shared_ptr<TeacherShowHeaderView> m_headerView;
};

}

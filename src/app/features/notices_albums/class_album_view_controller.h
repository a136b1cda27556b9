#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/class_moment/class_moment_list.h"
#include "app/common/photo_picker/kebz_image_picker_controller.h"
#include "app/features/notices_albums/moment_list_paging.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

struct ClassAlbumSimple;

// The albums of the current class (or `extClassId`), newest first with
// older pages appended, paged by the smallest update time shown. The first
// load shows a loading HUD; a first page with rows installs the pull-down
// and the load-more footer; an empty one shows "这是一个空相册...", a
// failed one "数据加载失败！" with a pull-down to ask again. A tap opens the
// album's detail by class name ("AlbumDetailViewController"). Teachers add
// an album from the bar's "添加": photos from the picker into the photo
// album editor, or a recording into the video album editor. Leaving clears
// the album menu's count. Main thread only.
class ClassAlbumViewController : public BaseTableViewController, public ClassMomentList, public KebzImagePickerControllerDelegate {
public:
    static constexpr const char* kEmptyText = "这是一个空相册...";
    static constexpr const char* kFailedText = "数据加载失败！";
    static constexpr int64_t kClassAlbumMenuId = 6;

    std::string className() const override { return "ClassAlbumViewController"; }

    // Inputs by key too: "extClassId", "hidenPubBtnAction".
    int64_t extClassId() const { return m_extClassId; }
    void setExtClassId(int64_t classId) { m_extClassId = classId; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    const std::vector<std::shared_ptr<ClassAlbumSimple>>& dataSource() const { return m_dataSource; }
    bool firstIn() const { return m_paging.firstIn(); }
    int64_t nextCursor() const;

    void loadData();
    void headerRefresh();
    // The add action: "图文" (photos) or "视频" (a recording).
    void chooseImage();
    void chooseSource(long index);
    void kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController&, const KebzAssetList& assets) override;
    void kebz_imagePickerControllerDidCancel(KebzImagePickerController&) override;
    void pageArrived(const std::optional<std::vector<std::shared_ptr<ClassAlbumSimple>>>& rows);

    // ClassMomentList: kind 1 (class album).
    bool listsDeleteKind(int64_t kind) const override { return kind == kDeleteClassAlbum; }
    void deleteSuccessReloadData() override;
    void editSuccessReloadData() override { headerRefresh(); }

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    std::weak_ptr<ClassAlbumViewController> weakSelf();

    int64_t m_extClassId { 0 };
    bool m_hidenPubBtnAction { false };
    MomentListPaging m_paging;
    std::shared_ptr<ClassAlbumSimple> m_lastOpened;
    std::vector<std::shared_ptr<ClassAlbumSimple>> m_dataSource;
};

}

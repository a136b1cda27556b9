/*
 * Declares a table screen that is its own receiver for cell taps, service notices, the photo
 * browser and the image picker, so their callbacks land on one object. It takes no child when
 * constructed; its inputs come later by key through setValue. Records are held by shared pointer
 * in several containers side by side, a flat list, a map, lists per section and a photo list, so
 * adding or removing one means keeping those containers in step. Pages are asked for with a child
 * id and a record time, and each arriving page goes through didReceivePage before the table is
 * read from the lists.
 */
#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/media/zovi_photo_browser.h"
#include "app/common/records/child_record_cell.h"
#include "app/common/records/child_record_models.h"

#include "service/cloud_manager_delegate.h"

#include "core/model/child_records.h"
#include "core/model/class_child_model.h"

#include "platform/ui/image_picker_controller.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// Forward declarations are enough here because both types appear only inside shared_ptr. Code that
// creates or dereferences one needs the full definition.
struct GenChildRecord;
class NavigationTitleView;

// The timeline of one child's growth records: a cover header (cover,
// avatar, name and age, the likes, visitors and comments counters), the
// records grouped by day, newest first, paged backwards by record time. It
// is opened through pushChildRecordForChild (common/records), which hands it
// "childModel", "childRecordSummary" and "currentUserId" by key. Acting on
// it publishes, changes the cover, opens the child's page, the messages, a
// record's show detail, its pictures and the slideshow. Main thread.
class ChildRecordViewController : public BaseTableViewController,
                                  public ChildRecordCellDelegate,
                                  public CloudManagerDelegate,
                                  public platform::UIImagePickerControllerDelegate,
                                  public ZoviPhotoBrowserDelegate {
public:
    static constexpr const char* kClassName = "ChildRecordViewController";
    static constexpr int32_t kCoverRule = 1;
    static constexpr int32_t kAvatarRule = 3;
    static constexpr int32_t kFullSizeRule = 0;
    static constexpr int32_t kCoverUploadSide = 960;

    ChildRecordViewController();
    ~ChildRecordViewController() override;
    std::string className() const override { return kClassName; }
    // Each call carries one key with its JSON value, so the three inputs named above arrive in
    // separate calls.
    void setValue(const std::string& key, const nlohmann::json& value) override;

    // These accessors return references to the members themselves. A caller that needs the object
    // beyond the next change of the member should copy the shared_ptr, not keep the reference.
    const std::shared_ptr<ClassChildModel>& childModel() const { return m_childModel; }
    const std::shared_ptr<ChildRecordSummary>& childRecordSummary() const { return m_childRecordSummary; }
    int64_t currentUserId() const { return m_currentUserId; }
    bool hasChild() const { return m_hasChild; }
    bool isMine() const { return m_isMine; }
    // A loop over one of these lists must not run code that adds or removes records, since that
    // can invalidate the vector's iterators.
    const std::vector<std::shared_ptr<ChildRecordModel>>& modelArray() const { return m_modelArray; }
    const std::vector<std::string>& sectionDataArray() const { return m_sectionDataArray; }
    // The result is a reference, so whatever is returned for a key without rows has to outlive the
    // call too; a temporary empty vector would dangle.
    const std::vector<std::shared_ptr<ChildRecordModel>>& sectionRows(const std::string& key) const;
    const std::vector<std::shared_ptr<ChildRecordModel>>& onlyPhotoArray() const { return m_onlyPhotoArray; }
    const std::vector<std::shared_ptr<ChildShowModel>>& childShowModelArray() const { return m_childShowModelArray; }
    const std::shared_ptr<platform::UIImageView>& bgImageView() const { return m_bgImageView; }
    const std::shared_ptr<platform::UIImageView>& headerImageView() const { return m_headerImageView; }
    // The navigation bar's title, made on first use and kept.
    const std::shared_ptr<NavigationTitleView>& titleView();
    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }

    void loadChildRecordDataWithChildId(int64_t childId, int64_t recordTime);
    // A page as it arrives: an empty one ends paging, a non-empty one is
    // merged at the end.
    void didReceivePage(const std::vector<std::shared_ptr<GenChildRecord>>& page);
    void getInfoFromArr(const std::vector<std::shared_ptr<GenChildRecord>>& page, bool isOld);
    // Takes a deleted record out of every list.
    void removeChildRecord(int64_t recordId);
    void footerRefresh();

    // Actions.
    void announce();
    void changeBgImage();
    void headerBtnClick();
    void jumpMessageListWithMesageType(int64_t type);
    void support();
    void moreVisitor();
    void comment();
    // The lists the slideshow of a row starts with (pictures, text1, text2).
    struct SlideshowLists {
        std::vector<std::string> pictures;
        std::vector<std::string> text1;
        std::vector<std::string> text2;
    };
    // Being static, it cannot read the controller's state, which is why the rows, the starting
    // position and the birthday all come in as arguments.
    static SlideshowLists slideshowLists(const std::vector<std::shared_ptr<ChildRecordModel>>& rows, size_t from, int64_t birthday);

    // ChildRecordCellDelegate
    void selectRecordImgUrl(const std::vector<std::string>& imgUrls, int64_t index) override;
    void playPictures(const std::shared_ptr<ChildRecordModel>& row) override;
    void clickUrl(const std::string& address) override;
    void clickTopic(const std::string& topic) override;

    // CloudManagerDelegate
    void didReceiveNewChildRecordWithChildId(int64_t childId) override;
    void didChangeRecordStatus(const std::string& status, int64_t recordId) override;
    void didUpdateChildData(const std::shared_ptr<ChildDetailModel>& child) override;
    void didRemoveChildRecord(int64_t recordId) override;

    // ZoviPhotoBrowserDelegate
    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override { return m_zoviPhotoArray.size(); }
    // The count above is the size of m_zoviPhotoArray, so valid indexes run from 0 to that size
    // minus one. The array should not shrink while the browser is using it, or an index it already
    // holds would point past the end.
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override;

    // UIImagePickerControllerDelegate
    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
        const platform::UIImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController& picker) override;

    // UITableView
    int64_t numberOfSectionsInTableView(platform::UITableView&) override;
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    // A height of 0 for every section asks for no section header, although the rows are grouped
    // under section keys.
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return 0; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;
    // Unlike viewDidLoad, this runs again each time the screen comes back into view, so work that
    // must happen once needs its own guard.
    void viewDidAppear(bool animated) override;

private:
    // Gives a shared pointer to this object as one of its bases, such as a delegate interface. The
    // result is null if the object is not a T. It needs an object already owned by a shared_ptr,
    // so it cannot be used in the constructor.
    template<typename T>
    std::shared_ptr<T> self() { return std::dynamic_pointer_cast<T>(shared_from_this()); }
    std::shared_ptr<ChildRecordModel> rowAt(const platform::NSIndexPath& indexPath) const;
    void refreshUI();
    void fetchRecordHouse();
    void reloadFromFirstPage();
    void refreshTableHeaderView();
    std::shared_ptr<platform::UIView> createHeaderView();
    void updateNameLabelText();
    void updateCounters();
    std::shared_ptr<platform::UIView> footerForTableView();
    void addFooter();
    void createNavItem();
    void convertRecordModelToChildShowModel();
    void presentPicker(platform::UIImagePickerControllerSourceType source);
    void coverDidCrop(const platform::UIImagePtr& image);
    void childRefreshed(int64_t childId);

    // Both pointers start null and the accessors hand them out as they are, so a reader has to
    // test them first.
    std::shared_ptr<ClassChildModel> m_childModel;
    std::shared_ptr<ChildRecordSummary> m_childRecordSummary;
    // Both ids are 0 until something assigns them.
    int64_t m_currentUserId { 0 };
    int64_t m_openedChildId { 0 };
    bool m_hasChild { false };
    bool m_isMine { false };
    bool m_firstIn { true };
    bool m_loading { false };
    std::vector<std::shared_ptr<ClassChildModel>> m_children;
    std::vector<std::shared_ptr<ChildRecordModel>> m_modelArray;
    std::map<std::string, std::shared_ptr<ChildRecordModel>> m_modelDict;
    std::vector<std::string> m_sectionDataArray;
    // A std::map iterates in ascending key order and so cannot give the newest-first order of the
    // days by itself; a separate vector of strings can hold that order.
    std::map<std::string, std::vector<std::shared_ptr<ChildRecordModel>>> m_sectionDict;
    std::vector<std::shared_ptr<ChildRecordModel>> m_onlyPhotoArray;
    std::vector<std::shared_ptr<ChildShowModel>> m_childShowModelArray;
    // Backs both photo browser callbacks, the count and the lookup by index, so the two agree as
    // long as they read this one array.
    std::vector<ZoviPhotoPtr> m_zoviPhotoArray;
    std::shared_ptr<ZoviPhotoBrowser> m_photoBrowser;
    std::shared_ptr<platform::UIImageView> m_bgImageView;
    std::shared_ptr<platform::UIImageView> m_headerImageView;
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<NavigationTitleView> m_titleView;
    std::vector<std::shared_ptr<platform::UIButton>> m_counterButtons;
    std::shared_ptr<platform::UILabel> m_notHaveBabyOrRecordLabel;
};

}

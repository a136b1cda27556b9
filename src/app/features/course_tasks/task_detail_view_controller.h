/*
 * Declares a task's detail screen and the table cell that shows one reply. The screen holds the
 * task, its replies and a list of photos, and acts as data source and delegate for its table and
 * as delegate for the photo browser. A cell passes picture taps and deletions out through two
 * handlers, whose argument types match the screen's lookReplyPictures and
 * deleteMomentReolyWithModel. The browser pulls count and photos from the screen's own list, so
 * that list must be filled before a browser opens.
 */
#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/media/zovi_photo_browser.h"

#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// Forward declarations are enough here because these types appear only behind shared_ptr or by
// reference; code that reads their fields needs the full headers.
struct ClassMomentProfile;
struct ClassMomentReply;
class ClassNoticeDetailHeaderFrame;
class ClassNoticeDetailHeaderView;

// One family's reply to a task: avatar, name (orange for a teacher), time,
// text, up to three pictures, and the delete button on the user's own
// replies. Main thread.
class BabyScheduleTaskCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "identifier_BabyScheduleTaskCell";

    using LMTableViewCell::LMTableViewCell;
    std::string className() const override { return "BabyScheduleTaskCell"; }

    void configCellWithModel(const std::shared_ptr<ClassMomentReply>& reply);
    // Static, so a row's height can be worked out from the reply alone, before any cell exists for
    // it.
    static double heightWithModel(const ClassMomentReply& reply);

    // (slot 0-2, the row's photos) when a picture is tapped.
    std::function<void(int64_t, const std::vector<ZoviPhotoPtr>&)> commentImghandler;
    // Receives the reply itself rather than a row number, so it still names the right reply if
    // rows have moved since the cell was filled.
    std::function<void(const std::shared_ptr<ClassMomentReply>&)> deleteCommentHandler;

    const std::shared_ptr<platform::UIImageView>& headerImgV() const { return m_headerImgV; }
    const std::shared_ptr<platform::UILabel>& nameL() const { return m_nameL; }
    const std::shared_ptr<platform::UILabel>& timeL() const { return m_timeL; }
    const std::shared_ptr<platform::UILabel>& contentL() const { return m_contentL; }
    // The array always has three entries, whatever the number of pictures in the reply; a position
    // in it is the slot number given to commentImghandler.
    const std::array<std::shared_ptr<platform::UIImageView>, 3>& commentImgs() const { return m_commentImgs; }
    const std::shared_ptr<platform::UIButton>& deleteBtn() const { return m_deleteBtn; }
    const std::vector<ZoviPhotoPtr>& photoArray() const { return m_photoArray; }

    void layoutSubviews() override;

protected:
    void initialize() override;

private:
    std::shared_ptr<platform::UIImageView> m_headerImgV;
    std::shared_ptr<platform::UILabel> m_nameL;
    std::shared_ptr<platform::UILabel> m_timeL;
    std::shared_ptr<platform::UILabel> m_contentL;
    std::array<std::shared_ptr<platform::UIImageView>, 3> m_commentImgs;
    std::shared_ptr<platform::UIButton> m_deleteBtn;
    std::vector<ZoviPhotoPtr> m_photoArray;
    std::shared_ptr<ClassMomentReply> m_tempModel;
};

// One parent-child task: the task drawn by the notice detail header, then
// "N条回复" with "发表回复", then the replies, newest first. The user's own
// replies can be deleted (removed once the server agrees); "发表回复" opens
// the reply composer once the task has loaded. Main thread.
class BabyScheduleTaskViewController : public BaseTableViewController, public ZoviPhotoBrowserDelegate {
public:
    static constexpr const char* kTitle = "亲子任务";
    static constexpr const char* kPageName = "亲子任务详情界面";

    std::string className() const override { return "BabyScheduleTaskViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    // Only stores the id and starts no request, so a new id has no effect by itself on a task
    // already shown.
    void setMomentId(int64_t momentId) { m_momentId = momentId; }
    int64_t momentId() const { return m_momentId; }
    const std::shared_ptr<ClassMomentProfile>& momentProfile() const { return m_momentProfile; }
    // Returns a reference to the live list, not a copy; copy it before keeping it across a change
    // to the replies.
    const std::vector<std::shared_ptr<ClassMomentReply>>& dataSource() const { return m_dataSource; }
    const std::vector<ZoviPhotoPtr>& zoviPhotoArray() const { return m_zoviPhotoArray; }
    const std::shared_ptr<ClassNoticeDetailHeaderView>& noticeDetailHeaderView() const { return m_noticeDetailHeaderView; }

    void pubCommentAction();
    void deleteMomentReolyWithModel(const std::shared_ptr<ClassMomentReply>& reply);
    void lookBigNoticePicture(int64_t index);
    // The slot is signed while openPhotoBrowser takes an unsigned index, so a negative value must
    // be stopped before the conversion turns it into a huge one.
    void lookReplyPictures(int64_t slot, const std::vector<ZoviPhotoPtr>& photos);

    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override { return m_zoviPhotoArray.size(); }
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override
    {
        // An index past the end gives null instead of reading outside the list: with three photos,
        // 2 returns the last one and 3 returns null.
        return index < m_zoviPhotoArray.size() ? m_zoviPhotoArray[index] : nullptr;
    }

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return 40; }
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView&, int64_t) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<BabyScheduleTaskViewController> self();
    void loadData();
    void configTableViewHeader(const std::shared_ptr<ClassMomentProfile>& task);
    void openPhotoBrowser(uint64_t index);

    int64_t m_momentId { 0 };
    // Null until a task has been stored, so users of momentProfile() must check it first.
    std::shared_ptr<ClassMomentProfile> m_momentProfile;
    std::vector<std::shared_ptr<ClassMomentReply>> m_dataSource;
    // The single list behind both browser callbacks; changing it while a browser is open changes
    // the count and the photos that browser gets.
    std::vector<ZoviPhotoPtr> m_zoviPhotoArray;
    std::shared_ptr<ClassNoticeDetailHeaderView> m_noticeDetailHeaderView;
    std::shared_ptr<ClassNoticeDetailHeaderFrame> m_noticeDetailHeaderFrame;
};

}

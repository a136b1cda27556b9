#pragma once

#include "app/features/notices_albums/moment_detail_screen.h"

#include "app/common/media/zovi_photo_browser.h"

#include "platform/ui/table_view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class ClassNoticeDetailHeaderFrame;
class ClassNoticeDetailHeaderView;
struct ClassMomentProfile;
struct ClassMomentReply;

// One class or school notice: its header (title, kind, time, sender, cover,
// linked text, captioned pictures), the replies below, and a comment bar to
// reply to the notice or, after a tap on a reply, to its sender. A member
// deletes an own reply from its row. The "more" button gives teachers who
// may manage the notice a menu (edit, delete, share) and shares at once for
// everybody else. Opened with the notice id and two flags; also by key
// ("momentId", "isFromSchoolArchives", "isFromMsgNotVC", "momentType").
// Main thread only.
class ClassNoticeDetailController : public MomentDetailScreen,
                                    public platform::UITableViewDataSource,
                                    public platform::UITableViewDelegate,
                                    public ZoviPhotoBrowserDelegate {
public:
    static constexpr const char* kReplyFailed = "回复失败,请检查您的网路";
    static constexpr const char* kDeletedNotice = "来晚了，该条记录已被删除...";
    static constexpr const char* kPlaceholder = "公告";

    ClassNoticeDetailController();
    std::string className() const override { return "ClassNoticeDetailController"; }

    int64_t momentType() const { return m_momentType; }
    void setMomentType(int64_t type) { m_momentType = type; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    const std::shared_ptr<ClassMomentProfile>& model() const { return m_model; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return m_tableView; }
    const std::vector<std::shared_ptr<ClassMomentReply>>& dataSource() const { return m_dataSource; }
    const std::shared_ptr<ClassNoticeDetailHeaderView>& noticeDetailHeaderView() const { return m_headerView; }
    const std::shared_ptr<ClassNoticeDetailHeaderFrame>& noticeDetailHeaderFrame() const { return m_headerFrame; }
    const std::vector<ZoviPhotoPtr>& mwPhotoArray() const { return m_mwPhotoArray; }

    void loadData();
    void configTableViewHeader(const std::shared_ptr<ClassMomentProfile>& notice);
    void sendMsg(const std::string& text) override;
    void moreClick();
    void masterRightBarAction();
    void showShareNotice();
    void lookBigNoticePicture(int64_t index);

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return 10; }
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView&, int64_t) override;
    void tableViewWillDisplayCell(platform::UITableView&, platform::UITableViewCell& cell, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void scrollViewWillBeginDragging(platform::UIScrollView&) override;

    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override;
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override;

protected:
    void viewDidLoad() override;

private:
    std::weak_ptr<ClassNoticeDetailController> weakSelf();
    void ensureTableView();
    void ownReplyDeleted(int64_t momentReplyId) override;
    void openEditor();
    void openDeleteScreen();

    int64_t m_momentType { 2 };
    bool m_isSchoolMaster { false };
    std::shared_ptr<ClassMomentProfile> m_model;
    std::shared_ptr<platform::UITableView> m_tableView;
    std::vector<std::shared_ptr<ClassMomentReply>> m_dataSource;
    std::vector<ZoviPhotoPtr> m_mwPhotoArray;
    std::shared_ptr<ClassNoticeDetailHeaderView> m_headerView;
    std::shared_ptr<ClassNoticeDetailHeaderFrame> m_headerFrame;
};

}

#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/media/zovi_photo_browser.h"

#include "platform/ui/control.h"
#include "platform/ui/label.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

struct GenChildShowVisitMessage;

// One like, visit or comment of a child's records, built for its type.
class ChildRecordMessageListCell : public platform::UITableViewCell {
public:
    ChildRecordMessageListCell(platform::UITableViewCellStyle style, std::string reuseIdentifier, int64_t msgType);
    static std::shared_ptr<ChildRecordMessageListCell> make(const std::string& reuseIdentifier, int64_t msgType);
    std::string className() const override { return "ChildRecordMessageListCell"; }

    void configCellWithModel(const GenChildShowVisitMessage& model, int64_t msgType);
    static double heightWithModel(const GenChildShowVisitMessage& model, int64_t msgType);
    void contentImgVAction();

    std::shared_ptr<platform::UIImageView> headerImgV, contentImgV, supportImgV;
    std::shared_ptr<platform::UILabel> nameL, timeL, commentL;
    std::function<void(const std::string&)> ImgHandle;

protected:
    void layoutSubviews() override;

private:
    void configUIWithMsgType(int64_t msgType);
    std::string m_tempImgStr;
    int64_t m_msgType { 0 };
};

// What other users did with a child's growth records: the likes received
// (msgType 1), the recent visitors (2) or the comments received (3), newest
// first, paged by the last message's id. Opened by class name with
// "msgType" and "childId" (and "recordId" for one record). Main thread.
class ChildRecordMessageListViewController : public BaseTableViewController, public ZoviPhotoBrowserDelegate {
public:
    static constexpr const char* kClassName = "ChildRecordMessageListViewController";

    std::string className() const override { return kClassName; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    int64_t msgType { 1 };
    int64_t childId { 0 };
    int64_t recordId { 0 };
    const std::vector<std::shared_ptr<GenChildShowVisitMessage>>& dataSource() const { return m_dataSource; }

    void loadData();
    void showPicture(const std::string& address);

    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override { return 1; }
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t) override { return m_tempPhoto; }
    // "成长记" in the viewer's panel does nothing on this list.
    void photoBrowserActionButtonPressedForSaveToRecordAtIndex(ZoviPhotoBrowser&, std::uint64_t) override { }

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override { return static_cast<int64_t>(m_dataSource.size()); }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    std::vector<std::shared_ptr<GenChildShowVisitMessage>> m_dataSource;
    std::string m_identifier;
    ZoviPhotoPtr m_tempPhoto;
    bool m_loading { false };
};

}

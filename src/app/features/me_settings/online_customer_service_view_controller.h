#pragma once

#include "app/features/me_settings/consult_tool_view.h"

#include "app/common/photo_picker/album_common_view_controller.h"

#include "service/cloud_manager_delegate.h"

#include "core/model/feedback_records.h"

#include "platform/ui/image_picker_controller.h"
#include "platform/ui/switch_control.h"
#include "platform/ui/table_view.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace sprout {

// The conversation with the service desk ("在线客服"): the newest page on
// opening, older pages when the list is at its very top, newer messages when
// the service says the desk has written, and the user's text and picture
// through the input bar. A sent message shows once the service has stored
// it. Registered as the screen "OnlineCustomerServiceViewController"
// (arguments "isFromOnlineHelpVC", "putFeedBackType").
class OnlineCustomerServiceViewController : public AlbumCommonViewController,
                                            public platform::UIImagePickerControllerDelegate,
                                            public platform::UITableViewDataSource,
                                            public platform::UITableViewDelegate,
                                            public CloudManagerDelegate {
public:
    static constexpr const char* kTitle = "在线客服";
    static constexpr int64_t kHiddenTimeMs = 60000;
    static constexpr int32_t kPictureLimit = 1280;

    OnlineCustomerServiceViewController();
    ~OnlineCustomerServiceViewController() override;
    std::string className() const override { return "OnlineCustomerServiceViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    bool isFromOnlineHelpVC { false };
    int64_t putFeedBackType { 0 };

    const std::shared_ptr<platform::UITableView>& tableView() const { return m_tableView; }
    const std::vector<std::shared_ptr<UserFeedbackPO>>& dataSource() const { return m_dataSource; }
    const std::shared_ptr<ConsultToolView>& toolView() const { return m_toolView; }
    const std::vector<std::shared_ptr<UserFeedbackPO>>& photoArray() const { return m_photoArray; }

    // Marks each message as the user's or the desk's, decides whether its
    // time shows, and puts it at the top (a page of older messages, newest
    // first) or at the end. A message already shown is not added again.
    void appendeingDataSourceWithArray(const std::vector<std::shared_ptr<UserFeedbackPO>>& messages, bool isInsertHeader);
    void sendMsg(const std::string& text, const platform::UIImagePtr& image);
    void rightBarBtn();
    void showPictureSource();
    void pictureSourceClickedButtonAtIndex(long index);
    void showPicture(size_t index);
    void scrollToBottom();
    void keyboardWillShow(const platform::Notification& notification);
    void keyboardWillHide(const platform::Notification& notification);

    void didSyncFeedBack() override;

    int64_t numberOfSectionsInTableView(platform::UITableView&) override { return 1; }
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void scrollViewDidScroll(platform::UIScrollView& scrollView) override;
    void scrollViewWillBeginDragging(platform::UIScrollView& scrollView) override;

    void imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
        const platform::UIImagePickerInfo& info) override;
    void imagePickerControllerDidCancel(platform::UIImagePickerController& picker) override;

protected:
    void viewDidLoad() override;

private:
    using MessageKey = std::tuple<int64_t, int64_t, int64_t, std::string, std::string>;
    static MessageKey keyOf(const UserFeedbackPO& message);
    std::shared_ptr<OnlineCustomerServiceViewController> self();
    std::shared_ptr<platform::UIView> showLoadingIndicator();
    void hideLoadingIndicator();
    void loadOlderMessages();
    void insertOlderPage(const std::vector<std::shared_ptr<UserFeedbackPO>>& messages);
    bool takeNew(const UserFeedbackPO& message);
    void addPhotoImg(const std::shared_ptr<UserFeedbackPO>& message);

    std::shared_ptr<platform::UITableView> m_tableView;
    std::vector<std::shared_ptr<UserFeedbackPO>> m_dataSource;
    std::shared_ptr<ConsultToolView> m_toolView;
    std::vector<std::shared_ptr<UserFeedbackPO>> m_photoArray;
    std::vector<PhotoItem> m_zoviPhotoThum;
    std::vector<PhotoItem> m_zoviThumbs;
    std::shared_ptr<platform::UIActivityIndicatorView> m_indicatorView;
    std::set<MessageKey> m_shown;
    bool m_loadingOlder { false };
};

void registerOnlineCustomerServiceScreen();

}

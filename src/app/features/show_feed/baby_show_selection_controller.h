#pragma once

#include "app/common/base_view_controller.h"
#include "app/common/media/zovi_photo_browser.h"
#include "app/common/show/like_button.h"

#include "app/features/show_feed/show_tab_page.h"

#include "restapi/models.h"

#include "kit/auto_link_label.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// A featured show drawn as a white card: sender, text with its topic label,
// channel button, up to nine pictures, the replies that came with it and a
// bar of like, comment and share. Heights come from the model alone
// (heightCellWithModel), so rows are sized before any cell exists.
class BabyShowSelectionCell : public platform::UITableViewCell, public AutoLinkLabelDelegate {
public:
    static constexpr const char* kReuseIdentifier = "identifier_Cell";
    static constexpr int64_t kAvatarTag = 1234;
    static constexpr int64_t kLikeTag = 10;
    static constexpr int64_t kCommentTag = 11;
    static constexpr int64_t kShareTag = 12;
    static constexpr int64_t kReplyViewTag = 1000;
    static constexpr int64_t kReplyLikeTag = 2345;

    BabyShowSelectionCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);

    static double heightCellWithModel(const std::shared_ptr<GenLuMoShowSimpleDTO>& model);
    // The picture block's height and side for a picture count.
    static double pictureBlockHeight(size_t count, double screenWidth);
    static double pictureSide(size_t count, double screenWidth);
    // The number a phone link dials: digits and a leading "+", spaces and
    // "-" dropped; none when anything else is in it.
    static std::optional<std::string> dialledNumber(const std::string& link);
    // The card's text: "#label#content", "content", "#label#" or empty.
    static std::string cardText(const GenLuMoShowSimpleDTO& model);

    void configModel(const std::shared_ptr<GenLuMoShowSimpleDTO>& model);
    const std::shared_ptr<GenLuMoShowSimpleDTO>& tempSimpleDTO() const { return m_model; }

    std::function<void(int64_t userId)> profileCardLinkHandler;
    std::function<void(const std::shared_ptr<GenLuMoShowSimpleDTO>&)> shareBtnClickBlock;
    std::function<void(const std::string& address)> urlTapActionHandler;
    std::function<void(int64_t channelId, const std::string& channelName)> channelTapActionHandler;
    std::function<void(const std::string& label)> labelTapActionHandler;
    std::function<void(const std::vector<std::string>& pictures, int64_t index)> lookBigImgHandler;
    std::function<void(const std::shared_ptr<GenLuMoShowSimpleDTO>&)> commentLumoShowHandler;

    void headerBtnAction(int64_t tag);
    void operationBGViewBtnAction(int64_t tag);
    void likeBtnAction(int64_t tag);
    void labeAction();
    void autoLinkLabelDidSelectLink(AutoLinkLabel& label, const std::string& link, unsigned type) override;

    const std::shared_ptr<platform::UIView>& bgView() const { return m_bgView; }
    const std::shared_ptr<AutoLinkLabel>& tipLabel() const { return m_tipLabel; }
    const std::shared_ptr<platform::UIButton>& typeBtn() const { return m_typeBtn; }
    const std::shared_ptr<platform::UIView>& imgBgView() const { return m_imgBgView; }
    const std::shared_ptr<platform::UIView>& commentBGView() const { return m_commentBGView; }
    const std::shared_ptr<platform::UIButton>& likeButton() const { return m_likeBtn; }

    std::string className() const override { return "BabyShowSelectionCell"; }

private:
    // One reply's views, kept at their position and refilled for the next
    // show the card is given.
    struct ReplyViews {
        std::shared_ptr<platform::UIView> container;
        std::shared_ptr<platform::UIImageView> avatar;
        std::shared_ptr<platform::UILabel> name;
        std::shared_ptr<platform::UILabel> time;
        std::shared_ptr<LikeButton> like;
        std::shared_ptr<platform::UILabel> content;
        std::shared_ptr<platform::UIView> line;
    };

    void configUI();
    void layoutPictures(double y);
    // Fills the views of reply `position` (from 1) at offsetY, shown after
    // shownBefore other replies; answers their height.
    double commentViewWithModel(const GenLuMoShowReplyDTO& reply, double offsetY, int64_t position, size_t shownBefore,
        const platform::UIImagePtr& avatarPlaceholder);
    ReplyViews makeReplyViews(int64_t position);
    // Takes a kept view off the card and lets go of its picture, dropping
    // any load still on its way.
    static void putAway(const std::shared_ptr<platform::UIView>& view, const std::shared_ptr<platform::UIImageView>& image);
    std::shared_ptr<platform::UIButton> operationButton(const char* image, const char* highlighted, int64_t tag, double x);
    void showLikeState();

    std::shared_ptr<GenLuMoShowSimpleDTO> m_model;
    std::shared_ptr<platform::UIView> m_bgView;
    std::shared_ptr<platform::UIImageView> m_headerImgV;
    std::shared_ptr<platform::UILabel> m_parentLabel;
    std::shared_ptr<platform::UILabel> m_childLabel;
    std::shared_ptr<AutoLinkLabel> m_tipLabel;
    std::shared_ptr<platform::UIButton> m_typeBtn;
    std::shared_ptr<platform::UIView> m_imgBgView;
    std::shared_ptr<platform::UIView> m_commentBGView;
    std::shared_ptr<platform::UIView> m_operationBGView;
    std::shared_ptr<platform::UIButton> m_likeBtn;
    std::shared_ptr<platform::UIButton> m_commentBtn;
    // A reused card keeps its picture and reply views, on the card only while
    // its show has that picture or reply: a scrolled list refills them
    // instead of building new ones for every card it shows.
    std::vector<std::shared_ptr<platform::UIImageView>> m_pictureViews;
    std::vector<ReplyViews> m_replyViews;
};

// The "精选" page: recommended shows as cards, paged by offset; a tap opens
// the detail pager over the loaded shows; shares go out as a public page
// link or as a share card into a class chat. Main thread only.
class BabyShowSelectionController : public BaseTableViewController, public ShowTabPage, public ZoviPhotoBrowserDelegate {
public:
    static constexpr const char* kPageName = "露莫秀精选页面";
    static constexpr const char* kShareFailed = "分享失败";

    const std::vector<std::shared_ptr<GenLuMoShowSimpleDTO>>& dataSource() const { return m_dataSource; }

    void headerLoadData() { loadDataOfHeaderLoad(true); }
    void footerLoadData() { loadDataOfHeaderLoad(false); }
    void loadDataOfHeaderLoad(bool headerLoad);
    // A page of featured shows has come (or failed): the first replaces the
    // list, later ones append. The page is taken over, not copied; its
    // entries are never null (as the REST client's lists are).
    void pageArrived(bool headerLoad, bool success, std::optional<std::vector<std::shared_ptr<GenLuMoShowSimpleDTO>>> page);
    void headerRefresh() override;
    void jumpShowCollectionVCWithId(int64_t channelId, const std::optional<std::string>& channelName, const std::optional<std::string>& label);
    void pushToBabyShowDetailVc(int64_t position);
    void deleteRecordWithRecordId(int64_t recordId);
    void sharedLuMoShow(const std::shared_ptr<GenLuMoShowSimpleDTO>& show);
    void lookBigImageWithUrsArr(const std::vector<std::string>& pictures, int64_t index);

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

    std::uint64_t numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&) override;
    ZoviPhotoPtr photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index) override;

    std::string className() const override { return "BabyShowSelectionController"; }

protected:
    void viewDidLoad() override;

private:
    void installHandlers(BabyShowSelectionCell& cell);
    void pushScreen(const std::shared_ptr<platform::UIViewController>& screen);

    std::vector<std::shared_ptr<GenLuMoShowSimpleDTO>> m_dataSource;
    std::vector<ZoviPhotoPtr> m_zoviPhotoArray;
};

}

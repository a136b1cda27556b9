/*
 * Builds a panel that shows one record above its comments, plus the comment row and a small bar of
 * action buttons. The panel's model has to be set before setUp, which in record mode builds the
 * header from it and starts the refresh footer; each refresh then asks for the replies after the
 * last one held. Blocking service calls run on a background queue and hand their results to the
 * main queue, where the views are changed. Taps travel outward through a weakly held delegate, and
 * the closures hold the panel or row weakly, so a late callback finds nothing to act on once its
 * owner is gone.
 */
#include "app/features/growth_record/comment_view.h"

#include "app/common/app_image.h"
#include "app/common/records/child_record_cell.h"

#include "service/cloud_manager.h"

#include "kit/colors.h"
#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/user_profile.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/color.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"

#include <cmath>

namespace sprout {

namespace {

// This is the width of the main screen, not of the panel. Comment rows and the picture grid are
// laid out from it, so they fit a panel that spans the screen.
double panelScreenWidth() { return platform::UIScreen::mainScreen().bounds().size.width; }

// A comment's text width in the panel: from 50 to 10 inside its right
// edge. Its label and the row are measured at the width the text is drawn
// at, so the label holds every line it draws and the row no more.
double commentTextWidth() { return panelScreenWidth() - 60; }

// The frame alone decides the direction: the header uses flat frames for horizontal rules and a
// frame 1 wide and 20 high for the divider between its two buttons.
std::shared_ptr<platform::UIView> panelLine(const CGRect& frame)
{
    auto line = std::make_shared<platform::UIView>(frame);
    line->setBackgroundColor(UIColor::white(0, 0.15));
    return line;
}

// The picture is a subview and not the button's own image, so it can fill the frame at its own
// aspect ratio. An address may be absent, in which case the placeholder is what there is to show.
std::shared_ptr<platform::UIButton> pictureButton(const CGRect& frame, const std::optional<std::string>& address, const char* placeholder)
{
    auto button = std::make_shared<platform::UIButton>(frame);
    auto picture = std::make_shared<platform::UIImageView>(CGRect { 0, 0, frame.size.width, frame.size.height });
    picture->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    // Aspect fill scales the picture until it covers the frame, so the longer side would spill
    // over its neighbours without clipping.
    picture->setClipsToBounds(true);
    // Touches have to pass through the picture to the button beneath, which holds the tap handler.
    picture->setUserInteractionEnabled(false);
    UIImageViewExpandWebCache::setImageWithURL(picture, address, appImageNamed(placeholder));
    button->addSubview(picture);
    return button;
}

// Yields 0 when there is no account or the account has no profile, so callers can compare ids
// without a null check of their own.
int64_t signedInUserId()
{
    auto account = CloudManager::sharedInstance().currentAccount();
    return account && account->userProfile ? account->userProfile->userId : 0;
}

}

// --- Comment model and row --------------------------------------------------

std::shared_ptr<CommentModel> CommentModel::fromReply(const ChildRecordReply& reply)
{
    auto model = std::make_shared<CommentModel>();
    // The record's id is stored in classNoticeId, the field that row selection passes to the
    // delegate in both modes.
    model->classNoticeId = reply.childRecordId;
    model->content = reply.content;
    model->userId = reply.userId;
    // parentId is the user being answered, not a parent comment. The comment's own id is replyId,
    // which also serves as the paging cursor.
    model->parentId = reply.replyUserId;
    model->replyId = reply.recordReplyId;
    model->createTime = DateHelper::formaterDate(static_cast<double>(reply.createTime), 4);
    // An image address may be missing; an empty string then takes its place.
    model->userHeaderUrl = MyHelper::createImageUrl(reply.userPicture, 3).value_or("");
    model->parentHeaderUrl = MyHelper::createImageUrl(reply.replyUserPicture, 3).value_or("");
    // An empty name leaves the optional unset instead of storing "". configureModel tests for a
    // value to decide which name buttons to show, so an empty string here would show a blank
    // button.
    if (!reply.userName.empty())
        model->userName = reply.userName;
    if (!reply.replyUserName.empty())
        model->parentName = reply.replyUserName;
    return model;
}

// Creates the subviews once per cell, and configureModel fills them for each comment. It calls
// shared_from_this, so the cell must already be owned by a shared_ptr.
void CellForComment::initialize()
{
    const double width = panelScreenWidth();
    auto content = contentView();
    // The cell owns these controls and they own their handlers. A strong pointer in a handler
    // would close a cycle and keep the cell alive for good.
    std::weak_ptr<CellForComment> weak = std::static_pointer_cast<CellForComment>(shared_from_this());
    header = std::make_shared<platform::UIButton>(CGRect { 5, 5, 40, 40 });
    header->addTarget([weak](platform::UIControl&) {
        if (auto cell = weak.lock())
            cell->headerClick();
    }, platform::UIControlEventTouchUpInside);
    content->addSubview(header);
    // Captures by reference, which holds because the lambda is used only while this method runs.
    auto nameButton = [&](double x) {
        auto button = std::make_shared<platform::UIButton>(CGRect { x, 5, 80, 20 });
        button->setTitleFont(UIFont::systemFontOfSize(12));
        button->setTitleColor(UIColor::rgb(8, 80, 142), platform::UIControlStateNormal);
        content->addSubview(button);
        return button;
    };
    peopleA = nameButton(50);
    // The fixed positions line up: the first name spans 50 to 130, this label 135 to 165, and the
    // second name starts at 170.
    replyLabel = std::make_shared<platform::UILabel>(CGRect { 135, 5, 30, 20 });
    replyLabel->setText("回复");
    replyLabel->setFont(UIFont::systemFontOfSize(12));
    content->addSubview(replyLabel);
    peopleB = nameButton(170);
    timeLabel = std::make_shared<platform::UILabel>(CGRect { width - 110, 5, 100, 20 });
    timeLabel->setFont(UIFont::systemFontOfSize(12));
    timeLabel->setTextColor(UIColor::white(0, 0.5));
    timeLabel->setTextAlignment(platform::NSTextAlignment::Right);
    content->addSubview(timeLabel);
    // The height of 20 is only a start; configureModel replaces it with the measured height of the
    // text.
    contentLabel = std::make_shared<platform::UILabel>(CGRect { 50, 30, width - 60, 20 });
    contentLabel->setFont(UIFont::systemFontOfSize(12));
    contentLabel->setNumberOfLines(0);
    content->addSubview(contentLabel);
    deleteAndReportBtn = std::make_shared<LumoTouchView>(CGRect { width - 60, 45, 50, 20 });
    deleteAndReportBtn->clickDeleteOrReportViewBlock = [weak](double x, double y) {
        if (auto cell = weak.lock())
            cell->deleteReplyOrReport({ x, y });
    };
    content->addSubview(deleteAndReportBtn);
}

// Runs again whenever a cell is reused, so each visible part has to be set or hidden here, or it
// would keep the previous comment's value.
void CellForComment::configureModel(const std::shared_ptr<void>& value)
{
    // The cast from a void pointer checks nothing, so the caller must pass a CommentModel. A null
    // pointer is stored, and the views keep what they showed before.
    model = std::static_pointer_cast<CommentModel>(value);
    if (!model)
        return;
    const bool hasWriter = model->userName.has_value();
    const bool hasAnswered = model->parentName.has_value();
    peopleA->setHidden(!hasWriter);
    peopleA->setTitle(model->userName, platform::UIControlStateNormal);
    replyLabel->setHidden(!hasAnswered);
    peopleB->setHidden(!hasAnswered);
    peopleB->setTitle(model->parentName, platform::UIControlStateNormal);
    // The writer's avatar, or the answered user's when the writer is unnamed.
    const std::string& avatar = hasWriter || !hasAnswered ? model->userHeaderUrl : model->parentHeaderUrl;
    // Uses the same condition as the avatar above, so a tap opens the user who is pictured. With
    // no writer name but an answered user named, that is parentId; with neither named it falls
    // back to userId.
    m_userId = hasWriter || !hasAnswered ? model->userId : model->parentId;
    // The text width and font size must match those in heightForCellWithModel, or the label would
    // no longer fit the row height given to the table.
    contentLabel->setFrame({ 50, 30, commentTextWidth(), MyHelper::textFrameWithString(model->content, static_cast<float>(commentTextWidth()), 12).height });
    auto picture = std::make_shared<platform::UIImageView>(CGRect { 0, 0, 40, 40 });
    picture->setUserInteractionEnabled(false);
    // A reused cell still holds the last comment's picture. The loop runs over a copy of the list
    // because removing a view changes the header's own list.
    for (const auto& view : std::vector<std::shared_ptr<platform::UIView>>(header->subviews()))
        view->removeFromSuperview();
    UIImageViewExpandWebCache::setImageWithURLStr(picture, avatar, appImageNamed("parent_default_header"));
    header->addSubview(picture);
    timeLabel->setText(model->createTime);
    contentLabel->setText(model->content);
}

double CellForComment::heightForCellWithModel(const CommentModel& model)
{
    // The text starts at 30, so the 75 adds that offset and 45 below the text. A text 15 high
    // gives a row of 90.
    return MyHelper::textFrameWithString(model.content, static_cast<float>(commentTextWidth()), 12).height + 75;
}

void CellForComment::headerClick()
{
    // Passes on the id chosen by configureModel, not one read from the model, so it stays matched
    // to the avatar.
    if (headerClickBlock)
        headerClickBlock(m_userId);
}

void CellForComment::deleteReplyOrReport(platform::CGPoint point)
{
    // Hands over the whole model with the touch point, since the panel needs the comment's writer
    // to pick the menu entry and the point to place it.
    if (clickDeleteAndReportBtnBlock)
        clickDeleteAndReportBtnBlock(model, point);
}

// --- Function bar -----------------------------------------------------------

FuncView::FuncView(const CGRect& frame)
    : UIView(frame)
{
    // The three buttons share one handler and are told apart by tag: 100 deletes, 101 comments and
    // 102 shares. A new button needs a tag of its own and a branch in btnClick.
    setBackgroundColor(UIColor::rgb(236, 236, 236));
    auto make = [this](const CGRect& buttonFrame, int64_t tag) {
        auto button = std::make_shared<platform::UIButton>(buttonFrame);
        button->setTitleFont(UIFont::systemFontOfSize(12));
        button->setTitleColor(UIColor::rgb(8, 80, 142), platform::UIControlStateNormal);
        button->setTag(tag);
        // A plain this is captured because shared_from_this cannot be used in a constructor. It
        // relies on the buttons not outliving the bar that owns them.
        button->addTarget([this, tag](platform::UIControl&) { btnClick(tag); }, platform::UIControlEventTouchUpInside);
        addSubview(button);
        return button;
    };
    delBtn = make({ 10, 5, 30, 20 }, 100);
    delBtn->setTitle(std::string("删除"), platform::UIControlStateNormal);
    commentBtn = make({ frame.size.width - 65, 5, 60, 20 }, 101);
    commentBtn->setImage(appImageNamed("comment"), platform::UIControlStateNormal);
    // Occupies the same frame as the delete button and starts hidden. Code that shows it should
    // hide the other, or the two titles would be drawn over each other.
    shareBtn = make({ 10, 5, 30, 20 }, 102);
    shareBtn->setTitle(std::string("分享"), platform::UIControlStateNormal);
    shareBtn->setHidden(true);
}

void FuncView::setUp()
{
    // Only this button's position depends on the bar's width, so call this after the frame
    // changes. At a width of 320 it sits at 255 and ends 5 short of the right edge.
    commentBtn->setFrame({ frame().size.width - 65, 5, 60, 20 });
}

void FuncView::btnClick(int64_t tag)
{
    // The record id is read at the time of the tap, so it can be assigned or changed after the bar
    // is built. Without a live delegate the tap does nothing.
    auto receiver = delegate.lock();
    if (!receiver)
        return;
    if (tag == 100)
        receiver->didDelData(recordId);
    else if (tag == 101)
        receiver->comment(recordId);
    else if (tag == 102)
        receiver->shareRecord(recordId);
}

// --- Panel ------------------------------------------------------------------

CommentView::CommentView(const CGRect& frame)
    : UIView(frame)
{
}

// Joins the label and the text, with the label between two # signs so that it can be linked as a
// topic. A label "cat" with text "hi" gives "#cat#hi", the label alone "#cat#", the text alone
// "hi", and neither gives an empty string, for which the header adds no label.
std::string CommentView::headerText(const ChildShowModel& show)
{
    if (!show.label.empty() && !show.contents.empty())
        return "#" + show.label + "#" + show.contents;
    if (show.label.empty())
        return show.contents;
    return "#" + show.label + "#";
}

// Needs a panel already owned by a shared_ptr, with its frame set, since the table takes the
// panel's current bounds. This is why the constructor does none of this work.
void CommentView::setUp(int32_t mode)
{
    m_commentFor = mode;
    setBackgroundColor(UIColor::rgb(236, 236, 236));
    m_tableView = std::make_shared<platform::UITableView>(bounds());
    auto self = std::static_pointer_cast<CommentView>(shared_from_this());
    // The table is owned by the panel, so it gets weak pointers back; strong ones would keep both
    // alive.
    m_tableView->setDataSource(std::weak_ptr<platform::UITableViewDataSource>(self));
    m_tableView->setDelegate(std::weak_ptr<platform::UITableViewDelegate>(self));
    m_tableView->registerClass([](const std::string& identifier) {
        return LMTableViewCell::create<CellForComment>(platform::UITableViewCellStyle::Default, identifier);
    }, CellForComment::kReuseIdentifier);
    if (mode == kRecordMode && model) {
        CloudManager::sharedInstance().asyncVisitSomeBodyChildRecordByRecordId(model->recordId);
        // A bare footer view stops the table from drawing separators for empty rows below the last
        // comment. It is replaced by a note if the first load finds no comments.
        m_tableView->setTableFooterView(std::make_shared<platform::UILabel>());
        m_tableView->setTableHeaderView(createHeaderView());
        m_tempArray.clear();
        std::weak_ptr<CommentView> weak = self;
        m_tableView->setRefreshFooter(platform::RefreshFooter::footerWithRefreshingBlock([weak] {
            if (auto panel = weak.lock())
                panel->footerRefresh();
        }));
        // The first page is loaded through the same footer block as later pulls, so both pass
        // through the guard and cursor in footerRefresh.
        m_tableView->refreshFooter()->beginRefreshing();
    } else {
        // Outside record mode, or without a model, nothing is requested and there is no header or
        // refresh footer; the rows are whatever the comment list already holds.
        m_tableView->setScrollEnabled(false);
    }
    addSubview(m_tableView);
}

// Lays the header out from top to bottom, carrying the vertical position along because the text
// and the picture grid vary in height. It reads the model without a check, so setUp calls it only
// when there is one.
std::shared_ptr<platform::UIView> CommentView::createHeaderView()
{
    const double screen = panelScreenWidth();
    const double width = frame().size.width;
    auto header = std::make_shared<platform::UIView>();
    header->setBackgroundColor(UIColor::whiteColor());
    std::weak_ptr<CommentView> weak = std::static_pointer_cast<CommentView>(shared_from_this());
    // The id is copied out so that the background work touches neither the panel nor its model.
    const int64_t recordId = model->recordId;
    platform::dispatchAsyncGlobal([weak, recordId] {
        auto visitors = CloudManager::sharedInstance().requestGetVisitorWithRecordId(recordId, 0, 0, 2, 10);
        // Views may be changed only on the main thread. The block is queued behind this method,
        // which setUp runs there, so m_visitorView has been created by the time the visitors are
        // shown.
        platform::dispatchAsyncMain([weak, visitors] {
            if (auto panel = weak.lock())
                panel->didFinishLoadingVisitorList(visitors);
        });
    });
    auto avatar = pictureButton({ 10, 5, 50, 50 }, UIImageViewExpandWebCache::urlFromString(model->headerUrl), "child_header_default");
    // Half of the side of 50, which turns the square avatar into a circle.
    avatar->layer().cornerRadius = 25;
    avatar->setClipsToBounds(true);
    avatar->addTarget([weak](platform::UIControl&) {
        auto panel = weak.lock();
        // A child's page is requested with the child id and 0 as the user. Visitor and comment
        // avatars do the reverse, with 0 as the child.
        if (auto receiver = panel ? panel->delegate.lock() : nullptr)
            receiver->jumpToChildShowHomePage(panel->model->childId, 0);
    }, platform::UIControlEventTouchUpInside);
    header->addSubview(avatar);
    auto nameSize = MyHelper::textFrameWithString(model->name, 280, 14);
    auto name = std::make_shared<platform::UILabel>(CGRect { 65, 20, nameSize.width, nameSize.height });
    name->setText(model->name);
    name->setFont(UIFont::systemFontOfSize(14));
    header->addSubview(name);
    auto time = std::make_shared<platform::UILabel>(CGRect { 65, 40, MyHelper::textFrameWithString(model->time, 280, 10).width, 10 });
    time->setText(model->time);
    time->setFont(UIFont::systemFontOfSize(10));
    header->addSubview(time);
    header->addSubview(panelLine({ 10, 60, screen - 20, 0.5 }));

    // Top of the picture grid, just below the line at 60. Text moves it down by its height plus 5,
    // so a text 36 high puts the pictures at 106; without text they start at 65.
    double y = 65;
    const std::string text = headerText(*model);
    if (!text.empty()) {
        const double height = MyHelper::textFrameWithString(text, static_cast<float>(screen - 20), 15).height;
        auto label = std::make_shared<AutoLinkLabel>(CGRect { 10, 65, screen - 20, height });
        label->setFont(UIFont::systemFontOfSize(15));
        label->setNumberOfLines(0);
        label->setADelegate(std::dynamic_pointer_cast<AutoLinkLabelDelegate>(shared_from_this()));
        label->setAutoLinkText(text);
        header->addSubview(label);
        y = 65 + height + 5;
    }
    const size_t count = model->pictures.size();
    // Each grid cell takes 105 of a 320 wide screen: a picture of 100 and a gap of 5. The same
    // factor is used in createRecordButtonsWithImages and must stay equal to it, or the views
    // below would not line up with the grid.
    const double pitch = screen * 0.328125;
    // One picture is drawn at double size, four form a two by two square, and other counts use
    // three columns. An empty list adds no buttons.
    if (count == 1)
        createRecordButtonsWithImages(model->pictures, y, 1, 2, header);
    else if (count == 4)
        createRecordButtonsWithImages(model->pictures, y, 2, 1, header);
    else
        createRecordButtonsWithImages(model->pictures, y, 3, 1, header);
    // Mirrors the layout chosen above. One picture at double size and four in a square both take
    // two rows, and five need ceil(5 / 3) = 2 rows, so on a 320 wide screen each of these is 210
    // high.
    const double gridHeight = count == 0 ? 0 : (count == 1 || count == 4) ? 2 * pitch : std::ceil(static_cast<double>(count) / 3.0) * pitch;
    const double bottom = y + gridHeight + 5;

    auto account = CloudManager::sharedInstance().currentAccount();
    // A record counts as the user's own if they wrote it or if it is about their child. Either one
    // is enough to leave out the report button.
    const bool ownRecord = model->recorderId == signedInUserId() || (account && account->isMyChild(model->childId));
    if (!ownRecord) {
        m_reportButton = std::make_shared<LumoTouchView>(CGRect { screen - 50, bottom, 40, 40 });
        m_reportButton->clickDeleteOrReportViewBlock = [weak](double x, double y) {
            if (auto panel = weak.lock())
                panel->replyChildShowContentClick({ x, y });
        };
        header->addSubview(m_reportButton);
    }
    // The sender line needs both an id to open and a name to show. If either is missing it is left
    // out, but its space stays, as the strip below is placed from bottom.
    if (model->recorderId > 0 && !model->recorderName.empty()) {
        const std::string title = "发自: " + model->recorderName;
        auto recorder = std::make_shared<platform::UIButton>(CGRect { 5, bottom, MyHelper::textFrameWithString(title, 200, 13).width + 20, 13 });
        recorder->setTitle(title, platform::UIControlStateNormal);
        recorder->setTitleFont(UIFont::systemFontOfSize(13));
        recorder->setTitleColor(kOrangeColor, platform::UIControlStateNormal);
        recorder->addTarget([weak](platform::UIControl&) {
            auto panel = weak.lock();
            if (auto receiver = panel ? panel->delegate.lock() : nullptr)
                receiver->jumpProfileVCWithUserId(panel->model->recorderId);
        }, platform::UIControlEventTouchUpInside);
        header->addSubview(recorder);
    }
    // The remaining parts are stacked from bottom: this strip from 25 to 65, the button bar to 95,
    // a line to 96, and the header ends at 97. Changing one height means moving those after it.
    m_visitorView = std::make_shared<platform::UIView>(CGRect { 0, bottom + 25, width, 40 });
    m_visitorView->setBackgroundColor(UIColor::rgb(236, 236, 236));
    header->addSubview(m_visitorView);

    auto bar = std::make_shared<platform::UIView>(CGRect { 0, bottom + 65, width, 30 });
    bar->setBackgroundColor(UIColor::rgb(247, 247, 247));
    // Each button gets half of the width less 20 on both sides. At 320 this one spans 20 to 140,
    // the divider sits at 158, and the comment button spans 180 to 300.
    m_likeButton = std::make_shared<platform::UIButton>(CGRect { 20, 0, width / 2 - 40, 30 });
    m_likeButton->setTitle(" 喜欢(" + model->zanNum + ")", platform::UIControlStateNormal);
    m_likeButton->setImage(appImageNamed("pic_zan"), platform::UIControlStateNormal);
    m_likeButton->setTitleFont(UIFont::systemFontOfSize(12));
    m_likeButton->setTitleColor(UIColor::white(0, 0.5), platform::UIControlStateNormal);
    m_likeButton->addTarget([weak](platform::UIControl&) {
        if (auto panel = weak.lock())
            panel->like();
    }, platform::UIControlEventTouchUpInside);
    bar->addSubview(m_likeButton);
    bar->addSubview(panelLine({ width / 2 - 2, 5, 1, 20 }));
    auto commentButton = std::make_shared<platform::UIButton>(CGRect { width / 2 + 20, 0, width / 2 - 40, 30 });
    commentButton->setTitle(std::string(" 评论"), platform::UIControlStateNormal);
    commentButton->setImage(appImageNamed("pic_comment"), platform::UIControlStateNormal);
    commentButton->setTitleFont(UIFont::systemFontOfSize(12));
    commentButton->setTitleColor(UIColor::white(0, 0.5), platform::UIControlStateNormal);
    commentButton->addTarget([weak](platform::UIControl&) {
        if (auto panel = weak.lock())
            panel->commentChildShow();
    }, platform::UIControlEventTouchUpInside);
    bar->addSubview(commentButton);
    header->addSubview(bar);
    header->addSubview(panelLine({ 0, bottom + 95, width, 1 }));
    // Set last because the height is known only now. The table takes the header's height from this
    // frame when setUp installs it.
    header->setFrame({ 0, 0, width, bottom + 97 });
    return header;
}

// Places the pictures row by row. The multiple enlarges each picture but not the distance between
// them, so a multiple of 2 suits a single picture and would make several overlap.
void CommentView::createRecordButtonsWithImages(const std::vector<std::string>& images, double initialY, int64_t column, double multiple,
    const std::shared_ptr<platform::UIView>& toView)
{
    const double screen = panelScreenWidth();
    const double pitch = screen * 0.328125;
    const double side = multiple * screen * 0.3125;
    std::weak_ptr<CommentView> weak = std::static_pointer_cast<CommentView>(shared_from_this());
    for (size_t i = 0; i < images.size(); ++i) {
        // The remainder gives the column and the quotient the row. With three columns on a 320
        // wide screen, index 4 lands in column 1 of row 1, at x 110 and 105 below the top.
        auto button = pictureButton({ 5 + static_cast<double>(static_cast<int64_t>(i) % column) * pitch,
                                        initialY + static_cast<double>(static_cast<int64_t>(i) / column) * pitch, side, side },
            MyHelper::createImageUrl(images[i], 3), "placeholder");
        button->setTag(static_cast<int64_t>(i));
        // The tap passes the model's picture list, not the images given here, so both must hold
        // the same pictures in the same order for the index to fit.
        button->addTarget([weak, index = static_cast<int64_t>(i)](platform::UIControl&) {
            auto panel = weak.lock();
            if (auto receiver = panel ? panel->delegate.lock() : nullptr)
                receiver->selectImgUrl(panel->model->pictures, index);
        }, platform::UIControlEventTouchUpInside);
        toView->addSubview(button);
    }
}

void CommentView::didFinishLoadingVisitorList(const OptionalRecordList<ChildRecordVisitor>& visitors)
{
    // The strip exists only after createHeaderView has run, so a panel without a header ignores
    // the result.
    if (!m_visitorView)
        return;
    // Clears the strip so that a second result replaces the first. It walks a copy, as removal
    // alters the list of subviews.
    for (const auto& view : std::vector<std::shared_ptr<platform::UIView>>(m_visitorView->subviews()))
        view->removeFromSuperview();
    // A failed request and an empty list look the same to the user: both show the text for no
    // visitors.
    if (!visitors || visitors->empty()) {
        auto none = std::make_shared<platform::UILabel>(m_visitorView->bounds());
        none->setText("   暂无访客");
        none->setFont(UIFont::systemFontOfSize(15));
        m_visitorView->addSubview(none);
        return;
    }
    std::weak_ptr<CommentView> weak = std::static_pointer_cast<CommentView>(shared_from_this());
    const size_t shown = std::min(kVisitorsShown, visitors->size());
    for (size_t i = 0; i < shown; ++i) {
        // Reads the list from its end, so the last entry comes first. With eight visitors,
        // position 0 shows entry 7 and position 1 shows entry 6.
        const auto& visitor = *(*visitors)[visitors->size() - 1 - i];
        auto button = pictureButton({ 5 + 35 * static_cast<double>(i), 5, 30, 30 }, MyHelper::createImageUrl(visitor.userPicture, 3), "parent_default_header");
        button->setTag(visitor.userId);
        // Numbered by place in the strip, not by user, so visitor_0 is the leftmost picture.
        button->setAccessibilityIdentifier("visitor_" + std::to_string(i));
        button->addTarget([weak, userId = visitor.userId](platform::UIControl&) {
            auto panel = weak.lock();
            if (auto receiver = panel ? panel->delegate.lock() : nullptr)
                receiver->jumpToChildShowHomePage(0, userId);
        }, platform::UIControlEventTouchUpInside);
        m_visitorView->addSubview(button);
    }
    // Takes the slot after the last picture. Slots are 35 apart, so after three visitors it starts
    // at 110.
    auto more = std::make_shared<platform::UIButton>(CGRect { 5 + 35 * static_cast<double>(shown), 5, 30, 30 });
    more->setImage(appImageNamed("icon_visitor_more"), platform::UIControlStateNormal);
    more->setAccessibilityIdentifier("more_visitors");
    more->addTarget([weak](platform::UIControl&) {
        auto panel = weak.lock();
        if (auto receiver = panel ? panel->delegate.lock() : nullptr)
            receiver->checkMoreVisitor(panel->model);
    }, platform::UIControlEventTouchUpInside);
    m_visitorView->addSubview(more);
}

void CommentView::footerRefresh()
{
    // A second request before the first answer would use the same cursor and add the same replies
    // twice.
    if (m_loading || !model)
        return;
    m_loading = true;
    // Paging continues from the id of the last comment held, and 0 asks for the first page. If the
    // last reply held has id 57, the next request passes 57.
    const int64_t cursor = comment.empty() ? 0 : comment.back()->replyId;
    std::weak_ptr<CommentView> weak = std::static_pointer_cast<CommentView>(shared_from_this());
    platform::dispatchAsyncGlobal([weak, recordId = model->recordId, cursor] {
        auto replies = CloudManager::sharedInstance().requestGetChildShowReplyByShowId(recordId, cursor, kCommentPage);
        platform::dispatchAsyncMain([weak, replies] {
            if (auto panel = weak.lock())
                panel->didFinishLoadingChildShowReply(replies);
        });
    });
}

void CommentView::didFinishLoadingChildShowReply(const OptionalRecordList<ChildRecordReply>& replies)
{
    // Cleared before the result is examined, so that a failed or empty answer does not block later
    // pulls.
    m_loading = false;
    auto footer = m_tableView->refreshFooter();
    if (footer)
        footer->endRefreshing();
    // A failed request is handled like an empty page. With no comments yet, a note inviting one
    // replaces the footer view and the refresh footer is hidden; with comments present, the footer
    // reports that there are no more.
    if (!replies || replies->empty()) {
        if (comment.empty()) {
            auto note = std::make_shared<platform::UILabel>(CGRect { 0, 0, frame().size.width, 40 });
            note->setText("亲，给个评论吧");
            note->setFont(UIFont::systemFontOfSize(15));
            note->setTextAlignment(platform::NSTextAlignment::Center);
            note->setTextColor(kAccentColor);
            m_tableView->setTableFooterView(note);
            if (footer)
                footer->setHidden(true);
        } else if (footer) {
            footer->setHidden(false);
            footer->endRefreshingWithNoMoreData();
        }
        return;
    }
    // New replies are appended in the order received, which keeps the last element usable as the
    // next cursor. Null entries are skipped.
    for (const auto& reply : *replies)
        if (reply)
            m_tempArray.push_back(CommentModel::fromReply(*reply));
    // The gathered list replaces the shown one as a whole, just before the reload, so the table's
    // row count and contents change together.
    comment = m_tempArray;
    m_tableView->reloadData();
}

std::shared_ptr<platform::UITableViewCell> CommentView::tableViewCellForRowAtIndexPath(platform::UITableView& table, const platform::NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<CellForComment>(table.dequeueReusableCellWithIdentifier(CellForComment::kReuseIdentifier, indexPath));
    // An index outside the list returns the dequeued cell as it is, which avoids reading past the
    // end if the list has changed since the table asked.
    if (!cell || indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(comment.size()))
        return cell;
    cell->configureModel(comment[static_cast<size_t>(indexPath.row)]);
    std::weak_ptr<CommentView> weak = std::static_pointer_cast<CommentView>(shared_from_this());
    // The handlers are assigned on each pass because cells are reused. The mode is checked at the
    // tap, so avatars do nothing outside record mode.
    cell->headerClickBlock = [weak](int64_t userId) {
        auto panel = weak.lock();
        if (!panel || panel->m_commentFor != kRecordMode)
            return;
        if (auto receiver = panel->delegate.lock())
            receiver->jumpToChildShowHomePage(0, userId);
    };
    cell->clickDeleteAndReportBtnBlock = [weak](const std::shared_ptr<CommentModel>& item, platform::CGPoint point) {
        auto panel = weak.lock();
        if (!panel || !item)
            return;
        // The user's own comment offers deletion and another's offers reporting; the title and
        // icon follow the same test.
        const bool own = item->userId == signedInUserId();
        panel->m_popoverView = LumoPopoverView::initWithPoint(point, { own ? "删除" : "举报" }, { own ? "icon_delete_action" : "icon_report_action" });
        // There is a single entry, so the chosen index is ignored. The closure holds the comment
        // itself, so the action still concerns the right one if its cell is reused while the menu
        // is open.
        panel->m_popoverView->selectRowAtIndex = [weak, item](int64_t) {
            auto owner = weak.lock();
            if (!owner || owner->m_commentFor != kRecordMode)
                return;
            // Deleting and reporting share this call. The writer's id goes along with the
            // comment's id, so the receiver can tell the two cases apart.
            if (auto receiver = owner->delegate.lock())
                receiver->sendDeleteAndReportChildComment(item->replyId, item->userId);
        };
        panel->m_popoverView->show();
    };
    return cell;
}

double CommentView::tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath& indexPath)
{
    // The bounds check matches the one used when building cells, so a stale index gets a height of
    // 0 instead of reading past the list.
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(comment.size()))
        return 0;
    return CellForComment::heightForCellWithModel(*comment[static_cast<size_t>(indexPath.row)]);
}

void CommentView::tableViewDidSelectRowAtIndexPath(platform::UITableView& table, const platform::NSIndexPath& indexPath)
{
    // Comes before the early returns, so the row loses its highlight even when nothing else
    // happens.
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(comment.size()))
        return;
    const auto& item = *comment[static_cast<size_t>(indexPath.row)];
    auto receiver = delegate.lock();
    if (!receiver)
        return;
    // Notice mode passes the answered user's id and stops here. Record mode passes the writer's id
    // and name, then tells the receiver which panel the reply came from.
    if (m_commentFor == kNoticeMode) {
        receiver->sendCommentToPeopleForNotice(item.parentId, item.classNoticeId, item.replyId);
        return;
    }
    receiver->sendCommentToPeople(item.userId, item.classNoticeId, item.replyId, item.userName);
    receiver->currentView(*this);
}

void CommentView::like()
{
    std::weak_ptr<CommentView> weak = std::static_pointer_cast<CommentView>(shared_from_this());
    // The title and the delegate are touched only on success, so a refused like leaves the count
    // as it was.
    CloudManager::sharedInstance().asyncFlowersWithRecordId(model->recordId, [weak](bool success, CMErrorPtr) {
        auto panel = weak.lock();
        if (!panel || !success)
            return;
        // The count is kept as text, so it is parsed and raised by one: "12" is shown as 13. The
        // new number is worked out here, not taken from the answer.
        panel->m_likeButton->setTitle(" 喜欢(" + std::to_string(likeCountFromText(panel->model->zanNum) + 1) + ")", platform::UIControlStateNormal);
        if (auto receiver = panel->delegate.lock())
            receiver->likeChildShow(panel->model->recordId);
    });
}

void CommentView::commentChildShow()
{
    if (auto receiver = delegate.lock()) {
        // The receiver first learns which record to comment on and then which panel asked, the
        // same order as when a row is selected.
        receiver->commentChildRecord(model->recordId);
        receiver->currentView(*this);
    }
}

void CommentView::replyChildShowContentClick(platform::CGPoint point)
{
    // The menu is kept in a member, so opening another one replaces it.
    m_popoverView = LumoPopoverView::initWithPoint(point, { "举报" }, { "icon_report_action" });
    std::weak_ptr<CommentView> weak = std::static_pointer_cast<CommentView>(shared_from_this());
    m_popoverView->selectRowAtIndex = [weak](int64_t) {
        if (auto panel = weak.lock())
            panel->report();
    };
    m_popoverView->show();
}

void CommentView::report()
{
    // Captures only the record id, not the panel, so the report completes and its message can
    // appear even if the panel has closed meanwhile. A failed report shows nothing.
    platform::dispatchAsyncGlobal([recordId = model->recordId] {
        const bool reported = CloudManager::sharedInstance().reportTopicPostAndChildShowReplyWithReplyId("BABYSHOW", recordId);
        platform::dispatchAsyncMain([reported] {
            if (reported)
                HudHelper::showSuccess("举报成功", nullptr, 1);
        });
    });
}

void CommentView::autoLinkLabelDidSelectLink(AutoLinkLabel&, const std::string& link, unsigned type)
{
    auto receiver = delegate.lock();
    if (!receiver)
        return;
    // Web addresses and topics go to the delegate, while phone numbers are offered for dialling
    // directly. For a topic the first and last characters are cut off, so "#cat#" becomes "cat".
    // The length test comes first because size() is unsigned, and subtracting 2 from a shorter
    // link would wrap around to a huge length.
    if (type == AutoLinkTypeURL)
        receiver->clickUrl(link);
    else if (type == AutoLinkTypePhoneNumber)
        offerToDial(link);
    else if ((type == AutoLinkTypeEmail || type == AutoLinkTypePoundSign) && link.size() >= 2)
        receiver->clickTopic(link.substr(1, link.size() - 2));
}

}

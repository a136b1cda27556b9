/*
 * Drives a composer whose title, text and captioned pictures all sit in the header view of one
 * table, with a tool bar that follows the keyboard. User actions change dataSource or the field
 * texts; picture changes go through refreshBgcontentView(), which rebuilds the picture rows, and
 * layoutHeader() places everything from a few stored heights and m_titleTop. Scrolling text clear
 * of the keyboard is done by moving m_titleTop, and hiding the keyboard puts it back. For an edit,
 * preFill() loads on a background queue and returns to the main queue to show the result;
 * fillEditPictures() later compares the remaining ids with the loaded ones.
 */
#include "app/common/compose/public_publish_view_controller.h"

#include "app/common/compose/composer_support.h"
#include "app/common/compose/picked_pictures.h"

#include "service/cloud_manager.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"
#include "kit/image_expand.h"

#include "core/helpers/my_helper.h"
#include "core/model/class_moment_records.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/media/image_codec.h"
#include "platform/media/image_loader.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_range.h"
#include "platform/ui/window.h"

#include <algorithm>

namespace sprout {

namespace {

double screenWidth() { return platform::UIScreen::mainScreen().bounds().size.width; }
double screenHeight() { return platform::UIScreen::mainScreen().bounds().size.height; }

// The bars above the screen and the tool bar under it.
constexpr double kBarsHeight = 64;
// Used for the bar's own frame, the table's height and the room left above the keyboard, so these
// three stay in step when it changes.
constexpr double kToolBarHeight = 44;

// The notes of an empty title, by the number of earlier refusals.
const char* missingTitleNote(int64_t refused)
{
    switch (refused) {
    case 0:
        return "您还没有输入标题";
    case 1:
        return "没有标题不能发";
    case 2:
        return "真的需要标题";
    default:
        return "必须输入标题才能发布!!!";
    }
}

// Blocks until the transfer ends, so it belongs on a background queue, where preFill() calls it. A
// path that yields no address, a failed fetch and bytes that do not decode all end in nullptr, and
// the caller need not tell them apart.
platform::UIImagePtr downloadStoredPicture(const std::string& path, int32_t scaleRule)
{
    // The transport's own time-out bounds each picture.
    std::optional<std::string> address = MyHelper::createImageUrl(path, scaleRule);
    std::optional<platform::ImageBytes> bytes = address ? platform::ImageLoader::fetchWithCurl(*address) : std::nullopt;
    if (!bytes)
        return nullptr;
    auto decoded = platform::decodeImage(*bytes);
    return decoded ? platform::UIImage::imageWithImage(std::move(decoded).value()) : nullptr;
}

}

PublicPublishViewController::PublicPublishViewController() = default;

PublicPublishViewController::~PublicPublishViewController()
{
    // The observers were registered under this raw pointer, so they have to go before the memory
    // is released and the address can be used again.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Created on first use and then kept for the life of the screen: restructureData(),
// fillEditPictures() and extending screens all fill the same object, so values set earlier stay
// until they are overwritten.
std::shared_ptr<SubmitPublicPublishModel> PublicPublishViewController::subPubModel()
{
    if (!m_subPubModel)
        m_subPubModel = std::make_shared<SubmitPublicPublishModel>();
    return m_subPubModel;
}

// A quarter of the width left after 40 points: on a screen 375 wide, (375 - 40) * 0.25 = 83.75. It
// is the height of one picture row, whatever the picture's own shape.
double PublicPublishViewController::itemHeight() { return (screenWidth() - 40) * 0.25; }

double PublicPublishViewController::measuredTitleHeight() const
{
    // The width and the 16 repeat the title field's frame and font size from buildHeader(); change
    // them together or the measured height no longer matches what is shown. Before the field
    // exists, an empty string is measured.
    return MyHelper::textFrameWithString(m_titleView ? m_titleView->text() : std::string(), static_cast<float>(screenWidth() - 10), 16).height;
}

double PublicPublishViewController::measuredTextHeight() const
{
    // The same pairing holds here for the content field and its font size 14.
    return MyHelper::textFrameWithString(m_contentView ? m_contentView->text() : std::string(), static_cast<float>(screenWidth() - 10), 14).height;
}

// --- Building -------------------------------------------------------------------

void PublicPublishViewController::viewDidLoad()
{
    AlbumCommonViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    addKeyBoardObserver();

    const double width = screenWidth();
    const double height = view()->bounds().size.height;
    // On a screen 667 high this gives 667 - 64 - 44 = 559 points. The data source is this screen,
    // but what the person edits is in the table's header view, not in rows.
    m_tableView = std::make_shared<platform::UITableView>(CGRect { 0, 0, width, screenHeight() - kBarsHeight - kToolBarHeight },
                                                          platform::UITableViewStyle::Grouped);
    m_tableView->setBackgroundColor(UIColor::whiteColor());
    m_tableView->setDataSource(selfAs<platform::UITableViewDataSource>());
    m_tableView->setDelegate(selfAs<platform::UITableViewDelegate>());
    view()->addSubview(m_tableView);

    m_toolBar = PublicPublishToolBar::initWithFrame({ 0, height - kToolBarHeight, width, kToolBarHeight });
    // Its sides and foot on the view's: it stays at the foot when the stack
    // gives the view its room below the bars.
    m_toolBar->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleTopMargin);
    // The callbacks below are stored in views and bar items that this screen owns. A strong
    // pointer in them would close a cycle and the screen would never be freed, so each one locks
    // the weak pointer when it runs and does nothing once the screen is gone.
    std::weak_ptr<PublicPublishViewController> weak = selfAs<PublicPublishViewController>();
    m_toolBar->selectPicCallBack = [weak] {
        if (auto screen = weak.lock()) {
            // The keyboard goes down and the header is resized before the picture source is asked
            // for.
            screen->resetView();
            screen->selectImgAction();
        }
    };
    m_toolBar->changeKeyBoardCallBack = [weak](bool emoji) {
        if (auto screen = weak.lock())
            screen->changeKeyBoard(emoji);
    };
    view()->addSubview(m_toolBar);

    navigationItem().setLeftBarButtonItem(platform::UIBarButtonItem::withTitle("取消", [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->cancleAction();
    }));
    navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withTitle("提交", [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->submitData();
    }));

    // Needs m_tableView to exist already, since the header takes its height from the table's
    // frame.
    buildHeader();
    m_publishCount = 0;
}

void PublicPublishViewController::addKeyBoardObserver()
{
    std::weak_ptr<PublicPublishViewController> weak = selfAs<PublicPublishViewController>();
    observeComposerKeyboard(this, weak, &PublicPublishViewController::keyboardWillShow, &PublicPublishViewController::keyboardWillHide);
}

void PublicPublishViewController::buildHeader()
{
    const double width = screenWidth();
    // 60 points taller than the table, so there is something to scroll even with no pictures: with
    // a table of 559 the header starts at 619. fitHeader() later only makes it taller.
    m_tableHeaderView = std::make_shared<UIView>(CGRect { 0, 0, width, m_tableView->frame().size.height + 60 });
    m_tableHeaderView->setUserInteractionEnabled(true);
    std::weak_ptr<PublicPublishViewController> weak = selfAs<PublicPublishViewController>();
    // A tap on the empty part of the header starts editing the text, so the person need not hit
    // the small text field itself.
    m_tableHeaderView->onTap = [weak] {
        if (auto screen = weak.lock())
            screen->contentTextFirstResponse();
    };

    m_titleView = std::make_shared<platform::GrowingTextView>(CGRect { 5, 5, width - 10, 35 });
    m_titleView->setPlaceholder(std::string(kTitlePlaceholder));
    m_titleView->setFont(platform::UIFont::boldSystemFontOfSize(16));
    m_titleView->setAccessibilityIdentifier("title");
    m_titleView->setDelegate(selfAs<platform::GrowingTextViewDelegate>());
    m_tableHeaderView->addSubview(m_titleView);

    m_line = std::make_shared<platform::UILabel>();
    m_line->setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.15));
    // A child of the title field, not of the header, so its frame is in the title's coordinates
    // and it moves along with the title.
    m_titleView->addSubview(m_line);

    m_contentView = std::make_shared<PHTextView>();
    m_contentView->setPlaceholder(kContentPlaceholder);
    m_contentView->setFont(platform::UIFont::systemFontOfSize(14));
    m_contentView->setAccessibilityIdentifier("content");
    m_contentView->setDelegate(selfAs<platform::UITextViewDelegate>());
    m_tableHeaderView->addSubview(m_contentView);

    m_bgContentView = std::make_shared<UIView>();
    m_bgContentView->setAccessibilityIdentifier("pictures");
    m_tableHeaderView->addSubview(m_bgContentView);

    m_areaHeight = (width - 40) * 0.25;
    // The content field and the picture area were made without a frame; this gives them one before
    // the table takes the header.
    layoutHeader();
    m_tableView->setTableHeaderView(m_tableHeaderView);
}

// Stacks title, text and pictures downward from m_titleTop with gaps of 10. With the starting
// values the title is at 5 and 35 high, the text starts at 5 + 35 + 10 = 50, and after 50 points
// of text the pictures start at 110. Change one of the stored heights or m_titleTop and call this
// again; setting a frame directly is undone by the next call.
void PublicPublishViewController::layoutHeader()
{
    const double width = screenWidth();
    m_titleView->setFrame({ 5, m_titleTop, width - 10, m_titleHeight });
    m_line->setFrame({ 0, m_titleHeight - 0.5, width - 10, 0.5 });
    m_contentView->setFrame({ 5, m_titleTop + m_titleHeight + 10, width - 10, m_contentHeight });
    m_bgContentView->setFrame({ 0, m_titleTop + m_titleHeight + 10 + m_contentHeight + 10, width, m_areaHeight });
}

std::shared_ptr<EmojiInputView> PublicPublishViewController::emojiInputView()
{
    if (!m_emojiInputView) {
        // One emoji keyboard serves the text and the captions. It does not remember a field;
        // emojiTarget() finds the one being edited at each key.
        m_emojiInputView = makeComposerEmojiKeyboard(selfAs<EmojiInputViewDelegate>());
    }
    return m_emojiInputView;
}

// --- Title and text -----------------------------------------------------------------

void PublicPublishViewController::growingTextViewDidChange(platform::GrowingTextView& growingTextView)
{
    cutComposerText(growingTextView, kMaxTitleLength);
}

void PublicPublishViewController::growingTextViewWillChangeHeight(platform::GrowingTextView&, double height)
{
    // The field reports its new height before taking it, and the text and pictures below are moved
    // by the same layout pass.
    m_titleHeight = height;
    layoutHeader();
}

void PublicPublishViewController::textViewDidBeginEditing(platform::UITextView& textView)
{
    // Scrolled to the top so that the shift worked out in textViewDidChange(), which starts from
    // the content offset, begins at zero.
    if (&textView == m_contentView.get())
        m_tableView->setContentOffset({ 0, 0 });
}

void PublicPublishViewController::textViewDidChange(platform::UITextView& textView)
{
    if (&textView != m_contentView.get())
        return;
    // Cut before measuring, so the height fits the text that is kept and not the part just
    // dropped.
    cutComposerText(textView, kMaxContentLength);
    m_contentHeight = measuredTextHeight() + 33.4;
    // Keep the caret above the keyboard: move the title, and everything
    // under it, up by what does not fit between the bars and the tool bar
    // riding the keyboard. That room is reckoned from the whole screen: the
    // view, once the stack lays it below the bars, is already 64 shorter.
    const double total = m_contentHeight + measuredTitleHeight() + 15;
    const double room = screenHeight() - kBarsHeight - m_keyboardHeight - kToolBarHeight;
    // Example: a screen 667 high with a keyboard of 300 leaves 667 - 64 - 300 - 44 = 259. A total
    // of 535 is 276 too much, so at offset 0 the title goes to 0 - 276 - 20 = -296. When the total
    // fits, m_titleTop is left as it is; keyboardWillHide() sets it back to 5.
    if (total > room)
        m_titleTop = m_tableView->contentOffset().y - (total - room) - 20;
    layoutHeader();
}

void PublicPublishViewController::captionChanged(int64_t index, const std::string& text)
{
    // The index comes from a row built earlier, so it is checked against the list as it is now,
    // and an empty entry is passed over.
    if (index < 0 || index >= static_cast<int64_t>(dataSource.size()) || !dataSource[static_cast<size_t>(index)])
        return;
    dataSource[static_cast<size_t>(index)]->descriptionStr = text;
    // Bring the caption near the top.
    const double y = measuredTitleHeight() + 15 + measuredTextHeight() + 10 + static_cast<double>(index) * itemHeight() + 10;
    m_titleTop = m_tableView->contentOffset().y - y;
    layoutHeader();
}

void PublicPublishViewController::contentTextFirstResponse() { m_contentView->focus(); }

// Asks every field to give up focus instead of looking for the one that has it. The title wraps an
// inner text view, and that inner view is the one holding the focus.
void PublicPublishViewController::hidenKeyBoard()
{
    m_titleView->internalTextView()->resignFirstResponder();
    m_contentView->resignFirstResponder();
    for (const auto& item : contentItems())
        item->textView()->resignFirstResponder();
}

void PublicPublishViewController::resetView()
{
    hidenKeyBoard();
    fitHeader();
}

void PublicPublishViewController::fitHeader()
{
    const double n = static_cast<double>(dataSource.size());
    // Two lower bounds are taken, one from measured text and one from the placed frames, and the
    // larger wins. With width 375, six pictures, a title of 20 and a text of 17, the first is 62 +
    // 502.5 + 50 + 20 + 60 = 694.5. With the title field at 35 and the text field at 60, the
    // picture area ends at 692.5, so the second gives 752.5 and decides.
    double needed = measuredTitleHeight() + 15 + measuredTextHeight() + 10;
    if (n >= 1)
        needed += itemHeight() * n + (10 * n - 10) + 20 + 60;
    // The header holds title, text and pictures at their current places.
    needed = std::max(needed, m_bgContentView->frame().maxY() + 60);
    CGRect frame = m_tableHeaderView->frame();
    frame.size.height = std::max(frame.size.height, needed);
    m_tableHeaderView->setFrame(frame);
    // Set again, although it is the same view, so that the table takes note of the changed height.
    m_tableView->setTableHeaderView(m_tableHeaderView);
}

void PublicPublishViewController::refreshAllUI()
{
    // Replaces whatever the fields hold, including text typed since the screen opened, so titleStr
    // and content must be filled before this runs.
    m_titleView->setText(titleStr);
    m_contentView->setText(content);
    const double title = measuredTitleHeight();
    const double text = measuredTextHeight();
    // A single line keeps the field at its starting 35, while a measured 38 becomes 58. The text
    // below follows the same pattern with a minimum of 60. Both are set before layoutHeader(),
    // which reads them.
    m_titleHeight = title > 34 ? title + 20 : 35;
    m_contentHeight = text > 33 ? text + 40 : 60;
    layoutHeader();
    refreshBgcontentView();
}

void PublicPublishViewController::setInputsEditable(bool editable)
{
    m_titleView->internalTextView()->setEditable(editable);
    m_contentView->setEditable(editable);
    for (const auto& item : contentItems())
        item->textView()->setEditable(editable);
}

void PublicPublishViewController::scrollViewWillBeginDragging(platform::UIScrollView&)
{
    // Fields are locked while a finger drags, so the drag cannot start editing in one it passes
    // over; scrollViewDidEndDragging() unlocks them. The two calls must stay paired, or the
    // composer stays read-only.
    setInputsEditable(false);
    resetView();
}

void PublicPublishViewController::scrollViewDidEndDragging(platform::UIScrollView&, bool) { setInputsEditable(true); }

// --- Keyboards --------------------------------------------------------------------

void PublicPublishViewController::keyboardWillShow(const platform::Notification& notification)
{
    // Kept after the keyboard hides, so it holds the last height seen and not whether a keyboard
    // is up. textViewDidChange() reads it to work out the free room.
    m_keyboardHeight = platform::keyboardFrameFromUserInfo(notification.userInfo, platform::UIKeyboardFrameEndUserInfoKey).size.height;
    CGRect frame = m_toolBar->frame();
    // Measured from the view's own height, in whose coordinates the bar lies: a view of 603 with a
    // keyboard of 300 puts the bar at 603 - 300 - 44 = 259.
    frame.origin.y = view()->bounds().size.height - m_keyboardHeight - kToolBarHeight;
    m_toolBar->setFrame(frame);
}

void PublicPublishViewController::keyboardWillHide(const platform::Notification&)
{
    CGRect frame = m_toolBar->frame();
    frame.origin.y = view()->bounds().size.height - kToolBarHeight;
    m_toolBar->setFrame(frame);
    // Takes back any upward shift made while typing, so the title is at the top of the header
    // again.
    m_titleTop = 5;
    layoutHeader();
}

std::vector<std::shared_ptr<PublicPublishContentView>> PublicPublishViewController::contentItems() const
{
    std::vector<std::shared_ptr<PublicPublishContentView>> items;
    if (!m_bgContentView)
        return items;
    // Read from the view tree, so there is no second list to keep in step; the order is that in
    // which refreshBgcontentView() added the rows, the same as dataSource.
    for (const auto& view : m_bgContentView->subviews())
        if (auto item = std::dynamic_pointer_cast<PublicPublishContentView>(view))
            items.push_back(item);
    return items;
}

std::shared_ptr<platform::UITextView> PublicPublishViewController::firstEditingCaption() const
{
    for (const auto& item : contentItems())
        if (item->textView()->isFirstResponder())
            return item->textView();
    return nullptr;
}

void PublicPublishViewController::changeKeyBoard(bool emoji)
{
    // The title is never the target: with the title or nothing in focus, the switch acts on the
    // text and moves the focus there.
    std::shared_ptr<platform::UITextView> target = firstEditingCaption();
    if (!target)
        target = m_contentView;
    // Set on this one field only, so other fields keep the keyboard they had. A null input view
    // brings back the system keyboard.
    target->setInputView(emoji ? std::static_pointer_cast<UIView>(emojiInputView()) : nullptr);
    // A field in focus keeps showing its current keyboard, so it gives up focus and takes it again
    // to bring up the new one.
    if (target->isFirstResponder())
        target->resignFirstResponder();
    target->focus();
}

// Unlike changeKeyBoard(), this has no fallback: when neither the text nor a caption has focus the
// answer is null, and both emoji callbacks then drop the key.
std::shared_ptr<platform::UITextView> PublicPublishViewController::emojiTarget() const
{
    if (m_contentView->isFirstResponder())
        return m_contentView;
    return firstEditingCaption();
}

void PublicPublishViewController::setEmojiFromEmojiInputView(const std::string& emoji)
{
    if (auto target = emojiTarget())
        target->insertText(emoji);
}

void PublicPublishViewController::deleteEmoji()
{
    if (auto target = emojiTarget())
        target->deleteBackward();
}

// --- Pictures ---------------------------------------------------------------------

bool PublicPublishViewController::atPictureLimit() const
{
    // A maximum of zero or less means no limit. The comparison is >=, so a list already longer
    // than the maximum, as stored pictures can make it, also counts as full.
    return maxImgCount > 0 && static_cast<int64_t>(dataSource.size()) >= maxImgCount;
}

void PublicPublishViewController::selectImgAction()
{
    // At the limit neither the album nor the camera may add one more.
    if (atPictureLimit()) {
        UIAlertViewBuilder::pelk_showAlertViewWithTitle("提示", "最多只可选择" + std::to_string(maxImgCount) + "张照片",
                                                        platform::UIAlertViewStyle::Default, "我知道了", {}, nullptr);
        return;
    }
    std::weak_ptr<PublicPublishViewController> weak = selfAs<PublicPublishViewController>();
    askPictureSource(selfAs<PublicPublishViewController>(), selfAs<platform::UIImagePickerControllerDelegate>(), "请选择", [weak] {
        if (auto screen = weak.lock()) {
            // Worked out just before the album opens, because pictures may have been added or
            // deleted since the last time: a maximum of 9 with 4 present leaves 5. Without a limit
            // the picker's own maximum is left alone.
            if (screen->maxImgCount > 0)
                screen->resetImgCount();
            screen->chooseFromPhotos();
        }
    });
}

void PublicPublishViewController::appendPictures(const std::vector<platform::UIImagePtr>& pictures)
{
    for (const auto& picture : pictures) {
        // Checked for each picture, as the list grows inside the loop: with a maximum of 9 and 7
        // present, four new pictures add two and the rest are dropped without a note. A null
        // picture is skipped and uses up no place.
        if (!picture || atPictureLimit())
            continue;
        auto item = getPubModel();
        item->image = picture;
        dataSource.push_back(item);
    }
    refreshBgcontentView();
}

void PublicPublishViewController::imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
                                                                                   const platform::UIImagePickerInfo& info)
{
    if (info.originalImage) {
        // Asked again here although selectImgAction() has checked, since appendPictures() would
        // drop the shot silently and the person should be told why it is missing.
        if (atPictureLimit())
            UIAlertViewBuilder::pelk_showAlertViewWithTitle("提示", "最多只可选择" + std::to_string(maxImgCount) + "张照片",
                                                            platform::UIAlertViewStyle::Default, "我知道了", {}, nullptr);
        else
            appendPictures({ UIImageExpand::scaleImage(info.originalImage, kPictureSide) });
        // Runs for a refused shot too: the limit governs the post, not the keeping of the photo.
        // The picker is dismissed afterwards in every case, even when no image came back.
        keepCameraShot(picker, info);
    }
    picker.dismissViewControllerAnimated(true);
}

void PublicPublishViewController::imagePickerControllerDidCancel(platform::UIImagePickerController& picker)
{
    picker.dismissViewControllerAnimated(true);
}

void PublicPublishViewController::kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController& picker, const KebzAssetList& assets)
{
    // The list and the views change on the main queue only.
    std::weak_ptr<PublicPublishViewController> weak = selfAs<PublicPublishViewController>();
    takePickedPictures(selfAs<AlbumCommonViewController>(), picker, assets, kPictureSide, [weak](std::vector<platform::UIImagePtr> pictures) {
        if (auto screen = weak.lock()) {
            screen->appendPictures(pictures);
            screen->resetImgCount();
        }
    });
}

void PublicPublishViewController::resetImgCount()
{
    maxSeletedCount = maxImgCount - static_cast<int64_t>(dataSource.size());
}

void PublicPublishViewController::refreshBgcontentView()
{
    // Walks a copy, because removing a view changes the list of subviews being walked.
    for (const auto& view : std::vector<std::shared_ptr<UIView>>(m_bgContentView->subviews()))
        view->removeFromSuperview();
    const double width = screenWidth();
    const double h = itemHeight();
    const double n = static_cast<double>(dataSource.size());
    // Three pictures at width 375 need 83.75 * 3 + 20 + 20 = 291.25. Empty is a case of its own,
    // since the formula would still give 10 points for no pictures.
    m_areaHeight = dataSource.empty() ? 0 : h * n + (10 * n - 10) + 20;
    layoutHeader();
    std::weak_ptr<PublicPublishViewController> weak = selfAs<PublicPublishViewController>();
    for (size_t i = 0; i < dataSource.size(); ++i) {
        auto item = PublicPublishContentView::make({ 0, 0, width - 20, h });
        const auto index = static_cast<int64_t>(i);
        // The position in the list is built into the tags and the caption's identifier, so after a
        // deletion the later rows would carry old numbers. That is why the whole area is rebuilt
        // and no single row is removed.
        item->setImgTag(index + PublicPublishContentView::kImageTagBase, index + PublicPublishContentView::kTextTagBase);
        item->textViewDelegatehandle = [weak](int64_t at, const std::string& text) {
            if (auto screen = weak.lock())
                screen->captionChanged(at, text);
        };
        item->deleteBtnHandle = [weak](int64_t at) {
            if (auto screen = weak.lock())
                screen->deletePicture(at);
        };
        item->textView()->setAccessibilityIdentifier("caption-" + std::to_string(i + 1));
        if (dataSource[i])
            item->configViewWithPubModel(*dataSource[i]);
        // Rows are one height plus a gap of 10 apart: at width 375 the second starts at 93.75 and
        // the third at 187.5.
        item->setFrame({ 0, static_cast<double>(i) * (h + 10), width, h });
        m_bgContentView->addSubview(item);
    }
    // Comes last because it reads the picture area's frame, which layoutHeader() set above.
    fitHeader();
}

void PublicPublishViewController::deletePicture(int64_t index)
{
    hidenKeyBoard();
    if (index < 0 || index >= static_cast<int64_t>(dataSource.size()))
        return;
    std::weak_ptr<PublicPublishViewController> weak = selfAs<PublicPublishViewController>();
    // The item is held, not its index, because the list can change while the question is open; the
    // answer then still removes the picture the person pointed at.
    auto item = dataSource[static_cast<size_t>(index)];
    UIAlertViewBuilder::pelk_showAlertViewWithTitle("提示", "是否删除此条内容,删除后不能恢复!", platform::UIAlertViewStyle::Default, "取消",
        { "确定" }, [weak, item](platform::UIAlertView&, long button) {
            // Button 1 is the confirming one; with any other answer nothing is marked and the list
            // stays as it was.
            auto screen = weak.lock();
            if (!screen || button != 1)
                return;
            screen->m_deleteImgArray.push_back(item);
            screen->refreshUI();
        });
}

void PublicPublishViewController::refreshUI()
{
    if (!m_deleteImgArray.empty()) {
        // Matches by identity, not by content, so two entries with the same picture and caption
        // are told apart. An item already gone from the list is simply not found.
        std::erase_if(dataSource, [this](const auto& item) {
            return std::find(m_deleteImgArray.begin(), m_deleteImgArray.end(), item) != m_deleteImgArray.end();
        });
        m_deleteImgArray.clear();
        refreshBgcontentView();
    }
    // Done even when nothing was marked, so a call always leaves the keyboard down and the header
    // fitted.
    resetView();
}

// --- Checking, submitting and leaving -------------------------------------------------

bool PublicPublishViewController::checkContent()
{
    hidenKeyBoard();
    // The title is checked first and only one message is shown at a time. The count goes up after
    // the note is chosen, so the first refusal uses 0 and the fourth and later ones share the last
    // note; a missing text does not count.
    if (m_titleView->text().empty()) {
        HudHelper::showMessage(missingTitleNote(m_publishCount), view());
        ++m_publishCount;
        return false;
    }
    if (m_contentView->text().empty()) {
        HudHelper::showMessage("您还没有输入内容", view());
        return false;
    }
    return true;
}

void PublicPublishViewController::restructureData()
{
    // Numbered before the list is copied into the submission. Later additions or deletions in
    // dataSource do not reach that copy, so call this again right before each request.
    numberPubModels(dataSource);
    auto submission = subPubModel();
    submission->pubModelArray = dataSource;
    auto moment = std::make_shared<ClassMomentProfile>();
    moment->title = m_titleView->text();
    moment->content = m_contentView->text();
    // Read at the moment of submitting, so the post goes to the class that is current then, not
    // the one current when the screen opened.
    moment->classId = CloudManager::sharedInstance().getCurrentClassId();
    submission->momentProfile = moment;
}

void PublicPublishViewController::cancleAction()
{
    hidenKeyBoard();
    std::weak_ptr<PublicPublishViewController> weak = selfAs<PublicPublishViewController>();
    UIAlertViewBuilder::pelk_showAlertViewWithTitle("提示", "您确定要放弃编辑吗???", platform::UIAlertViewStyle::Default, "取消", { "确定" },
        [weak](platform::UIAlertView&, long button) {
            if (auto screen = weak.lock(); screen && button == 1)
                screen->leaveScreen(false);
        });
}

void PublicPublishViewController::leaveScreen(bool animated)
{
    auto navigation = navigationController();
    // Popping works only with a screen underneath. As the first in its stack, or without a stack,
    // this screen was presented, so it is dismissed instead.
    if (navigation && navigation->viewControllers().size() > 1 && navigation->viewControllers().front().get() != this)
        navigation->popViewControllerAnimated(animated);
    else
        dismissViewControllerAnimated(animated);
}

// --- Pre-filling an edit ---------------------------------------------------------------

std::string PublicPublishViewController::fillEditPictures()
{
    // Loaded ids 11, 12 and 13 with 12 deleted leave 11 and 13 kept, and the answer is "12". It
    // relies on m_loadedPictureIds from preFill(); without that call there is nothing to report as
    // removed.
    const std::vector<int64_t> kept = numberPubModels(dataSource);
    subPubModel()->pubModelArray = dataSource;
    return removedPictureIds(m_loadedPictureIds, kept);
}

void PublicPublishViewController::preFill(std::vector<StoredComposerPicture> pictures, int32_t scaleRule)
{
    // Cleared so that a second call does not mix two posts. The ids are taken before the list is
    // moved into the background task, and do not depend on whether a picture downloads.
    m_loadedPictureIds.clear();
    for (const auto& stored : pictures)
        m_loadedPictureIds.push_back(stored.picId);
    auto hud = HudHelper::showMessag("正在加载...", view());
    std::weak_ptr<PublicPublishViewController> weak = selfAs<PublicPublishViewController>();
    platform::dispatchAsyncGlobal([weak, pictures = std::move(pictures), scaleRule, hud] {
        PubModelList items;
        // The strong pointer lives only for this call, so the slow downloads below do not hold on
        // to a screen the person has left. An override of loadData() runs off the main thread and
        // must not touch views.
        if (auto screen = weak.lock())
            screen->loadData();
        for (const auto& stored : pictures) {
            auto item = getPubModel();
            // A picture that cannot be had stays, empty, as a kept item.
            item->image = downloadStoredPicture(stored.picture, scaleRule);
            if (!item->image)
                platform::logLine("a stored picture of the post could not be loaded; it stays without image");
            item->isNotSubmitImg = true;
            item->picId = stored.picId;
            item->descriptionStr = stored.caption;
            items.push_back(item);
        }
        platform::dispatchAsyncMain([weak, items, hud] {
            // Hidden before the screen is looked up, so the note goes away even if the screen has
            // been closed meanwhile.
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            if (!screen)
                return;
            // Put at the end, so pictures the person added during loading come before the stored
            // ones. The limit is not applied here: all stored pictures enter the list, and
            // atPictureLimit() then refuses further ones.
            screen->dataSource.insert(screen->dataSource.end(), items.begin(), items.end());
            screen->refreshAllUI();
        });
    });
}

}

/*
 * Runs the editor for a topic post with a title, a text and pictures that each have a description.
 * m_imgTempArray and m_imgDescArray run in parallel: index i in both is one picture, and
 * refreshImageButton lays the rows out again after pictures are added or removed. Starting to edit
 * the text or a description shifts the layout upwards, and resetView puts it back. Publishing goes
 * from publishTopicPost, which checks the title, through a circle chooser when no group is set, to
 * sendContent, which uploads and closes the editor on success. m_sending blocks a second send
 * while one is under way.
 */
#include "app/common/compose/publish_topic_post_view_controller.h"

#include "app/common/compose/edit_discover_cloumn_view_controller.h"
#include "app/common/screen_registration.h"
#include "app/common/compose/composer_support.h"
#include "app/common/compose/picked_pictures.h"
#include "app/common/compose/upload_progress_hud.h"
#include "app/common/media/zovi_photo.h"

#include "service/cloud_manager.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"
#include "kit/image_expand.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/topic_records.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_range.h"
#include "platform/ui/window.h"

#include <algorithm>

namespace sprout {

namespace {

double editorWidth() { return platform::UIScreen::mainScreen().bounds().size.width; }
// Side of a square picture button, a quarter of the width after 40 is taken off: a screen 375 wide
// gives (375 - 40) / 4 = 83.75.
double pictureSide() { return (editorWidth() - 40) / 4; }

// Taken off the view's height, together with the tool bar's, for both the table's height and the
// bar's y. The bar therefore starts where the table ends: in a view 667 high both values are 667 -
// 64 - 44 = 559.
constexpr double kTopicBarsHeight = 64;
constexpr double kTopicToolHeight = 44;

// Picks the note for an empty title from the number of earlier refusals. publishTopicPost reads
// the count before raising it, so the first refusal passes 0 and the fourth and later ones reach
// the default.
const char* emptyTitleNote(int64_t refused)
{
    switch (refused) {
    case 0:
        return "您还没有输入标题";
    case 1:
        return "没有标题不能发布";
    case 2:
        return "真的需要标题";
    default:
        return "必须输入标题才能发布!!!";
    }
}

}

PublishTopicPostViewController::PublishTopicPostViewController() = default;

PublishTopicPostViewController::~PublishTopicPostViewController()
{
    // viewDidLoad hands this object's address to observeComposerKeyboard, so whatever is
    // registered under that address has to go before the object does.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void PublishTopicPostViewController::registerScreen()
{
    // These parameter names are the ones setValue looks for; a new parameter has to be added in
    // both places.
    registerScreenByClassName<PublishTopicPostViewController>("PublishTopicPostViewController", { "groupId", "isPushView", "isSelectTopicCircle" });
}

void PublishTopicPostViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // The base class sees the key first. A value of the wrong JSON type is ignored and the member
    // keeps what it had: groupId given as the string "12" changes nothing.
    AlbumCommonViewController::setValue(key, value);
    if (key == "groupId" && value.is_number_integer())
        groupId = value.get<int64_t>();
    else if (key == "isSelectTopicCircle" && value.is_boolean())
        isSelectTopicCircle = value.get<bool>();
    else if (key == "isPushView" && value.is_boolean())
        isPushView = value.get<bool>();
}

// --- Building -------------------------------------------------------------------

void PublishTopicPostViewController::viewDidLoad()
{
    AlbumCommonViewController::viewDidLoad();
    setPageName("发布话题页面");
    view()->setBackgroundColor(UIColor::whiteColor());
    std::weak_ptr<PublishTopicPostViewController> weak = selfAs<PublishTopicPostViewController>();
    observeComposerKeyboard(this, weak, &PublishTopicPostViewController::keyboardWillShow, &PublishTopicPostViewController::keyboardWillHide);

    const double width = editorWidth();
    const double height = view()->bounds().size.height;
    m_tableView = std::make_shared<platform::UITableView>(CGRect { 0, 0, width, height - kTopicBarsHeight - kTopicToolHeight },
                                                          platform::UITableViewStyle::Grouped);
    m_tableView->setBackgroundColor(UIColor::whiteColor());
    m_tableView->setDataSource(selfAs<platform::UITableViewDataSource>());
    m_tableView->setDelegate(selfAs<platform::UITableViewDelegate>());
    view()->addSubview(m_tableView);

    createNav();
    m_imgTempArray.clear();
    m_imgDescArray.clear();
    // Has to follow the table's creation, because the header copies the table's height and is then
    // installed in it.
    buildHeader();
    m_toolView = TopicToolView::initWithFrame({ 0, height - kTopicToolHeight - kTopicBarsHeight, width, kTopicToolHeight });
    view()->addSubview(m_toolView);
    // The callbacks are stored in the tool bar itself, so it must exist by now.
    setToolViewCallBack();
    m_publishCount = 0;
    // The title takes the keyboard once the bar that follows it exists.
    m_titleView->internalTextView()->focus();
}

void PublishTopicPostViewController::createNav()
{
    // The button handlers hold the screen weakly. The screen owns its bar items, so a strong
    // pointer here would keep it alive in a cycle.
    std::weak_ptr<PublishTopicPostViewController> weak = selfAs<PublishTopicPostViewController>();
    navigationItem().setLeftBarButtonItem(platform::UIBarButtonItem::withTitle("取消", [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->cancelEdit();
    }));
    // The wording is settled once, while the view loads, and publishTopicPost tests the same
    // condition again on the tap. Both parameters must be set before the view loads for the button
    // to name the step that follows.
    const bool chooseFirst = isSelectTopicCircle && groupId == 0;
    navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withTitle(chooseFirst ? "下一步" : "发布", [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->publishTopicPost();
    }));
    setNaviTitle();
}

void PublishTopicPostViewController::setNaviTitle() { setTitle(std::string("发表话题")); }

void PublishTopicPostViewController::buildHeader()
{
    const double width = editorWidth();
    // The header starts as tall as the table, so a tap on the blank space below the inputs still
    // lands in it and moves the focus to the text.
    m_headerView = std::make_shared<UIView>(CGRect { 0, 0, width, m_tableView->frame().size.height });
    m_headerView->setUserInteractionEnabled(true);
    std::weak_ptr<PublishTopicPostViewController> weak = selfAs<PublishTopicPostViewController>();
    m_headerView->onTap = [weak] {
        if (auto screen = weak.lock())
            screen->setFirstResponder();
    };

    m_titleView = std::make_shared<platform::GrowingTextView>(CGRect { 5, 5, width - 10, 35 });
    m_titleView->setPlaceholder(std::string("请输入标题,不超过50字"));
    m_titleView->setFont(platform::UIFont::boldSystemFontOfSize(16));
    m_titleView->setAccessibilityIdentifier("title");
    m_titleView->setDelegate(selfAs<platform::GrowingTextViewDelegate>());
    m_headerView->addSubview(m_titleView);
    // The rule is a child of the title view and moves along with it. Its y is measured from the
    // title's top, 35 - 0.5 = 34.5, and has to be set again when the title grows.
    m_line = std::make_shared<platform::UILabel>(CGRect { 0, 35 - 0.5, width - 10, 0.5 });
    m_line->setBackgroundColor(UIColor::blackColor().colorWithAlphaComponent(0.15));
    m_titleView->addSubview(m_line);

    m_contentView = std::make_shared<PHTextView>(CGRect { 5, 35 + 10, width - 10, 35 });
    m_contentView->setPlaceholder("请输入内容");
    m_contentView->setFont(platform::UIFont::systemFontOfSize(14));
    m_contentView->setAccessibilityIdentifier("content");
    m_contentView->setDelegate(selfAs<platform::UITextViewDelegate>());
    m_headerView->addSubview(m_contentView);

    // This height is provisional: refreshImageButton replaces it with the height of the rows, and
    // resetView leaves it out of the header's size while there are no pictures.
    m_imgBackgroundView = std::make_shared<UIView>(CGRect { 0, m_contentView->frame().maxY() + 10, width, (width - 40) / 3 });
    m_imgBackgroundView->setAccessibilityIdentifier("pictures");
    m_headerView->addSubview(m_imgBackgroundView);
    m_tableView->setTableHeaderView(m_headerView);
}

void PublishTopicPostViewController::setToolViewCallBack()
{
    std::weak_ptr<PublishTopicPostViewController> weak = selfAs<PublishTopicPostViewController>();
    m_toolView->selectPictureCallBack = [weak] {
        if (auto screen = weak.lock()) {
            // Editing ends and the layout returns to rest before pictures are added, because
            // refreshImageButton works out the header's height from where the picture area stands
            // at that moment.
            screen->resetView();
            screen->addImage();
        }
    };
    m_toolView->changeKeyboardCallBack = [weak](bool emoji) {
        if (auto screen = weak.lock())
            screen->changeKeyboard(emoji);
    };
}

std::shared_ptr<EmojiInputView> PublishTopicPostViewController::emojiInputView()
{
    // Built on first use and then kept, so the title, the text and the descriptions share one
    // emoji keyboard.
    if (!m_emojiInputView) {
        m_emojiInputView = makeComposerEmojiKeyboard(selfAs<EmojiInputViewDelegate>());
    }
    return m_emojiInputView;
}

std::string PublishTopicPostViewController::titleText() const { return m_titleView ? m_titleView->text() : std::string(); }
std::string PublishTopicPostViewController::contentText() const { return m_contentView ? m_contentView->text() : std::string(); }

// Gives one entry per picture, an empty string where nothing was typed, so that entry i still
// belongs to picture i when both lists are handed to the upload.
std::vector<std::string> PublishTopicPostViewController::captions() const
{
    std::vector<std::string> texts;
    for (const auto& input : m_imgDescArray)
        texts.push_back(input ? input->text() : std::string());
    return texts;
}

// --- Layout and editing ------------------------------------------------------------

void PublishTopicPostViewController::resetView()
{
    // Undoes the shifts made by textViewDidBeginEditing. The frames are set from top to bottom,
    // since the text is placed by the title's lower edge and the pictures by the text's.
    view()->endEditing(true);
    m_titleView->internalTextView()->resignFirstResponder();
    m_contentView->resignFirstResponder();
    for (const auto& input : m_imgDescArray)
        input->resignFirstResponder();
    const double width = editorWidth();
    CGRect title = m_titleView->frame();
    title.origin.y = 5;
    m_titleView->setFrame(title);
    // The text is measured 16 narrower than its view, and 16 is added to the height found. On a
    // screen 375 wide the view is 365 wide and the text is measured at 349; a measured height of
    // 34 makes the view 50 high.
    const double textHeight = MyHelper::textFrameWithString(m_contentView->text(), static_cast<float>(m_contentView->frame().size.width - 16), 14).height;
    m_contentView->setFrame({ 5, title.maxY(), width - 10, textHeight + 16 });
    CGRect area = m_imgBackgroundView->frame();
    area.origin.y = m_contentView->frame().maxY() + 10;
    m_imgBackgroundView->setFrame(area);
    CGRect header = m_headerView->frame();
    const double needed = m_contentView->frame().maxY() + (m_imgTempArray.empty() ? 0 : area.size.height + 15);
    // The header can grow here but not shrink. At 559 high it stays 559 when 400 is needed and
    // becomes 700 when 700 is needed, so the blank space that takes taps is kept.
    header.size.height = std::max(header.size.height, needed);
    m_headerView->setFrame(header);
    // The table is given the header again so that it lays itself out with the new height.
    m_tableView->setTableHeaderView(m_headerView);
}

void PublishTopicPostViewController::setFirstResponder() { m_contentView->focus(); }

void PublishTopicPostViewController::growingTextViewDidChange(platform::GrowingTextView& growingTextView)
{
    cutComposerText(growingTextView, kMaxTitleLength);
}

// Runs while the title still has its old frame, which is what the difference is taken from:
// growing from 35 to 55 moves the text down by 20.
void PublishTopicPostViewController::growingTextViewWillChangeHeight(platform::GrowingTextView& growingTextView, double height)
{
    // The text and the title's rule follow the title's new height.
    const double change = height - growingTextView.frame().size.height;
    m_line->setFrame({ 0, height - 0.5, m_line->frame().size.width, 0.5 });
    CGRect text = m_contentView->frame();
    text.origin.y += change;
    m_contentView->setFrame(text);
}

void PublishTopicPostViewController::textViewDidBeginEditing(platform::UITextView& textView)
{
    // Scrolled back to the top first, because the positions set below are in the header's
    // coordinates and match the screen only at offset 0.
    m_tableView->setContentOffset({ 0, 0 });
    CGRect title = m_titleView->frame();
    // Lifts the title until its lower edge is at y 5: a title 35 high goes to -30. The text, when
    // it is the input being edited, then starts exactly there.
    title.origin.y = 5 - title.size.height;
    m_titleView->setFrame(title);
    if (&textView == m_contentView.get()) {
        // The text fills the room above the tool bar's present position. A bar at y 300 gives a
        // height of 290, and a bar at y 40 still leaves the minimum of 35.
        m_contentView->setFrame({ 5, 5, editorWidth() - 10, std::max(35.0, m_toolView->frame().origin.y - 10) });
        CGRect area = m_imgBackgroundView->frame();
        area.origin.y = m_contentView->frame().maxY() + 10;
        m_imgBackgroundView->setFrame(area);
        return;
    }
    // A description: the text moves up too, the description near the top.
    CGRect text = m_contentView->frame();
    text.origin.y -= text.size.height;
    m_contentView->setFrame(text);
    const double y = textView.frame().origin.y;
    CGRect area = m_imgBackgroundView->frame();
    // Moves the whole area so that the edited description lands at y 10 or 40. With rows 93.75
    // apart, the first one (y 0) puts the area at 10, and the second puts it at 40 - 93.75 =
    // -53.75.
    area.origin.y = (y < 50 ? 10 : 40) - y;
    m_imgBackgroundView->setFrame(area);
}

void PublishTopicPostViewController::textViewDidChange(platform::UITextView& textView)
{
    // The text and the descriptions share this delegate method, so the view's address decides
    // which limit applies. The title is cut in growingTextViewDidChange.
    cutComposerText(textView, &textView == m_contentView.get() ? kMaxContentLength : kMaxDescriptionLength);
}

void PublishTopicPostViewController::setInputsEditable(bool editable)
{
    m_titleView->internalTextView()->setEditable(editable);
    m_contentView->setEditable(editable);
    for (const auto& input : m_imgDescArray)
        input->setEditable(editable);
}

void PublishTopicPostViewController::scrollViewWillBeginDragging(platform::UIScrollView&)
{
    resetView();
    // Inputs stay locked until scrollViewDidEndDragging, so that a drag does not begin an edit and
    // shift the layout that was just put back.
    setInputsEditable(false);
}

void PublishTopicPostViewController::scrollViewDidEndDragging(platform::UIScrollView&, bool) { setInputsEditable(true); }

void PublishTopicPostViewController::keyboardWillShow(const platform::Notification& notification)
{
    // The keyboard observers are set up before the tool bar is made, so a notification can arrive
    // while there is no bar to move.
    if (!m_toolView)
        return;
    const double keyboard = platform::keyboardFrameFromUserInfo(notification.userInfo, platform::UIKeyboardFrameEndUserInfoKey).size.height;
    CGRect frame = m_toolView->frame();
    // Rests the bar on the keyboard's upper edge: a view 603 high, a keyboard of 260 and a bar of
    // 44 give y 299.
    frame.origin.y = view()->bounds().size.height - keyboard - frame.size.height;
    m_toolView->setFrame(frame);
}

void PublishTopicPostViewController::keyboardWillHide(const platform::Notification& notification)
{
    if (!m_toolView)
        return;
    CGRect frame = m_toolView->frame();
    frame.origin.y = composerToolBarYAfterKeyboard(*m_toolView, *view(), notification);
    m_toolView->setFrame(frame);
}

// Searches in picture order and returns null when no description has the focus, which callers use
// to fall through to another input or to do nothing.
std::shared_ptr<platform::UITextView> PublishTopicPostViewController::firstEditingDescription() const
{
    for (const auto& input : m_imgDescArray)
        if (input->isFirstResponder())
            return input;
    return nullptr;
}

// Switches the input that has the focus between the emoji and the system keyboard. When none has
// it, the text is chosen and receives the focus.
void PublishTopicPostViewController::changeKeyboard(bool emoji)
{
    std::shared_ptr<platform::UITextView> target;
    if (m_titleView->internalTextView()->isFirstResponder())
        target = m_titleView->internalTextView();
    else if (auto description = firstEditingDescription())
        target = description;
    else
        target = m_contentView;
    // A null input view brings back the system keyboard. The change shows when the input gains
    // focus, so an input that already has it must give it up and take it again.
    target->setInputView(emoji ? std::static_pointer_cast<UIView>(emojiInputView()) : nullptr);
    if (target->isFirstResponder())
        target->resignFirstResponder();
    target->focus();
}

// The emoji goes to the input that has the focus, at its cursor. Unlike changeKeyboard there is no
// fallback, so with nothing focused it is dropped.
void PublishTopicPostViewController::setEmojiFromEmojiInputView(const std::string& emoji)
{
    if (m_contentView->isFirstResponder())
        m_contentView->insertText(emoji);
    else if (m_titleView->internalTextView()->isFirstResponder())
        m_titleView->internalTextView()->insertText(emoji);
    else if (auto description = firstEditingDescription())
        description->insertText(emoji);
}

void PublishTopicPostViewController::deleteEmoji()
{
    // Looks for the focused input in the same order as setEmojiFromEmojiInputView, so deleting
    // acts on the input that emoji are typed into.
    if (m_contentView->isFirstResponder())
        m_contentView->deleteBackward();
    else if (m_titleView->internalTextView()->isFirstResponder())
        m_titleView->internalTextView()->deleteBackward();
    else if (auto description = firstEditingDescription())
        description->deleteBackward();
}

// --- Pictures ---------------------------------------------------------------------

void PublishTopicPostViewController::setMaxSeletedCount()
{
    // The number of pictures that can still be added. addImage calls this right before opening the
    // photo chooser, because pictures may have come or gone since the last time.
    maxSeletedCount = static_cast<int64_t>(kMaxPictures) - static_cast<int64_t>(m_imgTempArray.size());
}

void PublishTopicPostViewController::addImage()
{
    if (m_imgTempArray.size() >= kMaxPictures) {
        UIAlertViewBuilder::pelk_showAlertViewWithTitle("提示", "最多只可选择20张照片", platform::UIAlertViewStyle::Default, "我知道了", {}, nullptr);
        return;
    }
    std::weak_ptr<PublishTopicPostViewController> weak = selfAs<PublishTopicPostViewController>();
    askPictureSource(selfAs<PublishTopicPostViewController>(), selfAs<platform::UIImagePickerControllerDelegate>(), std::nullopt, [weak] {
        if (auto screen = weak.lock()) {
            screen->setMaxSeletedCount();
            screen->chooseFromPhotos();
        }
    });
}

std::shared_ptr<PHTextView> PublishTopicPostViewController::makeDescriptionInput()
{
    auto input = std::make_shared<PHTextView>();
    input->setPlaceholder("请输入图片描述");
    input->setFont(platform::UIFont::systemFontOfSize(13));
    input->setDelegate(selfAs<platform::UITextViewDelegate>());
    return input;
}

// Adds a picture and its description input as a pair, which keeps the two arrays the same length.
// Null pictures are skipped, and the limit is tested for each one: with two places left and five
// pictures given, the first two usable ones are kept.
void PublishTopicPostViewController::appendPictures(const std::vector<platform::UIImagePtr>& pictures)
{
    for (const auto& picture : pictures) {
        if (!picture || m_imgTempArray.size() >= kMaxPictures)
            continue;
        m_imgTempArray.push_back(picture);
        m_imgDescArray.push_back(makeDescriptionInput());
    }
    refreshImageButton();
}

void PublishTopicPostViewController::imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
                                                                                      const platform::UIImagePickerInfo& info)
{
    // The editor gets a scaled copy, while keepCameraShot receives the picker's own info. The
    // picker is dismissed below even when it delivered no image.
    if (info.originalImage) {
        appendPictures({ UIImageExpand::scaleImage(info.originalImage, kPictureSide) });
        keepCameraShot(picker, info);
    }
    picker.dismissViewControllerAnimated(true);
}

void PublishTopicPostViewController::imagePickerControllerDidCancel(platform::UIImagePickerController& picker)
{
    picker.dismissViewControllerAnimated(true);
}

void PublishTopicPostViewController::kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController& picker, const KebzAssetList& assets)
{
    std::weak_ptr<PublishTopicPostViewController> weak = selfAs<PublishTopicPostViewController>();
    // The pictures arrive through a callback, by which time the editor may have been closed; the
    // weak pointer then lets the result drop.
    takePickedPictures(selfAs<AlbumCommonViewController>(), picker, assets, kPictureSide, [weak](std::vector<platform::UIImagePtr> pictures) {
        if (auto screen = weak.lock())
            screen->appendPictures(pictures);
    });
}

void PublishTopicPostViewController::refreshImageButton()
{
    // Loops over a copy of the list, since removeFromSuperview changes the original. The
    // description inputs leave the view too, but m_imgDescArray still owns them, so their text
    // survives until they are added back.
    for (const auto& view : std::vector<std::shared_ptr<UIView>>(m_imgBackgroundView->subviews()))
        view->removeFromSuperview();
    const double width = editorWidth();
    const double side = pictureSide();
    std::weak_ptr<PublishTopicPostViewController> weak = selfAs<PublishTopicPostViewController>();
    for (size_t i = 0; i < m_imgTempArray.size(); ++i) {
        // One row per picture, 10 apart: with a side of 83.75 the rows start at 0, 93.75 and
        // 187.5.
        const double y = (side + 10) * static_cast<double>(i);
        auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
        button->setFrame({ 10, y, side, side });
        button->setImage(m_imgTempArray[i], platform::UIControlStateNormal);
        // The tag carries the picture's index, and the tap handler subtracts kFirstPictureTag to
        // get it back. Rebuilding the buttons after a removal is what keeps the tags in step with
        // the arrays.
        button->setTag(kFirstPictureTag + static_cast<int64_t>(i));
        button->setAccessibilityIdentifier("picture-" + std::to_string(i + 1));
        button->addTarget([weak](platform::UIControl& sender) {
            if (auto screen = weak.lock())
                screen->showPicture(sender.tag() - kFirstPictureTag);
        }, platform::UIControlEventTouchUpInside);
        m_imgBackgroundView->addSubview(button);
        auto& input = m_imgDescArray[i];
        // The description takes the rest of the row and ends 10 before the right edge: at width
        // 375 it starts at 103.75 and is 261.25 wide, which reaches 365.
        input->setFrame({ side + 20, y, width - side - 30, side });
        input->setAccessibilityIdentifier("description-" + std::to_string(i + 1));
        m_imgBackgroundView->addSubview(input);
    }
    CGRect area = m_imgBackgroundView->frame();
    area.size.height = (side + 10) * static_cast<double>(m_imgTempArray.size());
    m_imgBackgroundView->setFrame(area);
    CGRect header = m_headerView->frame();
    // Measured from the area's present y, so the header makes room for the last row plus 15; as in
    // resetView, it does not shrink when rows go.
    header.size.height = std::max(header.size.height, area.maxY() + 15);
    m_headerView->setFrame(header);
    m_tableView->setTableHeaderView(m_headerView);
}

void PublishTopicPostViewController::showPicture(int64_t index)
{
    // The index comes from a button's tag, so it is checked before it reaches the arrays and the
    // viewer.
    if (index < 0 || index >= static_cast<int64_t>(m_imgTempArray.size()))
        return;
    m_titleView->internalTextView()->resignFirstResponder();
    m_contentView->resignFirstResponder();
    photos.clear();
    thumbs.clear();
    for (const auto& picture : m_imgTempArray) {
        photos.push_back(ZoviPhoto::photoWithImage(picture));
        thumbs.push_back(ZoviPhoto::photoWithImage(picture));
    }
    // Every picture starts selected; one unselected in the viewer goes
    // when the editor shows again.
    m_selections.assign(m_imgTempArray.size(), true);
    openPhotoBrowser(static_cast<size_t>(index), true);
}

void PublishTopicPostViewController::viewWillAppear(bool animated)
{
    AlbumCommonViewController::viewWillAppear(animated);
    // No marks means there is no viewer result to apply, as when the editor first appears or
    // returns from the circle chooser.
    if (m_selections.empty())
        return;
    const auto marks = m_selections;
    // Cleared before anything is removed, so the same marks cannot be applied at a later
    // appearance, when the indexes stand for other pictures.
    m_selections.clear();
    // Marks that no longer match the pictures in number cannot be paired with them, so they are
    // dropped and nothing is removed.
    if (marks.size() != m_imgTempArray.size() || std::all_of(marks.begin(), marks.end(), [](bool kept) { return kept; }))
        return;
    // The picture and its description leave together.
    for (size_t i = marks.size(); i-- > 0;)
        if (!marks[i]) {
            // Going from the back keeps the lower indexes valid: with marks true, false, false,
            // index 2 is erased first and index 1 still points at the right picture.
            m_imgTempArray.erase(m_imgTempArray.begin() + static_cast<std::ptrdiff_t>(i));
            m_imgDescArray.erase(m_imgDescArray.begin() + static_cast<std::ptrdiff_t>(i));
        }
    refreshImageButton();
}

// --- Publishing ---------------------------------------------------------------------

void PublishTopicPostViewController::publishTopicPost()
{
    resetView();
    // A tap during an upload would send the post twice, so it does no more than end the editing.
    if (m_sending)
        return;
    // Counted in UTF-16 units, not visible characters: two emoji outside the basic plane count as
    // 4. Spaces count as well, so a title of spaces is not treated as empty.
    const size_t length = platform::utf16Length(titleText());
    if (length == 0) {
        HudHelper::showMessage(emptyTitleNote(m_publishCount), view());
        ++m_publishCount;
        return;
    }
    if (length < kMinTitleLength) {
        HudHelper::showMessage("标题不能少于5个字！", view());
        return;
    }
    // A groupId of 0 stands for no circle chosen yet. Choosing one sends the post straight away,
    // and since groupId then stays set, another try after a failed upload skips the chooser.
    if (isSelectTopicCircle && groupId == 0) {
        selectTopicCircleAction();
        return;
    }
    sendContent();
}

void PublishTopicPostViewController::selectTopicCircleAction()
{
    view()->endEditing(true);
    auto chooser = std::make_shared<EditDiscoverCloumnViewController>();
    chooser->onlyShowJoinTopic = true;
    chooser->setHidesBottomBarWhenPushed(true);
    // Does nothing here, as the choice comes back through selectDiscoverCloumnBolck.
    chooser->updateCloumnHandler = [](bool, const std::vector<std::shared_ptr<TopicCircleMenu>>&) { };
    std::weak_ptr<PublishTopicPostViewController> weak = selfAs<PublishTopicPostViewController>();
    chooser->selectDiscoverCloumnBolck = [weak](const std::shared_ptr<TopicCircleMenu>& menu, int32_t) {
        if (auto screen = weak.lock())
            screen->refreshTopicCircleTitleWithMenu(menu);
    };
    if (auto navigation = navigationController())
        navigation->pushViewController(chooser, true);
}

void PublishTopicPostViewController::refreshTopicCircleTitleWithMenu(const std::shared_ptr<TopicCircleMenu>& menu)
{
    // A second choice made while the post is being sent is ignored. The chooser stays on the stack
    // above the editor until closeEditor removes both.
    if (!menu || m_sending)
        return;
    groupId = menu->topicMenuId;
    sendContent();
}

void PublishTopicPostViewController::sendContent()
{
    TopicPost post;
    post.title = titleText();
    post.content = contentText();
    post.groupId = groupId;
    auto window = platform::UIApplication::sharedApplication().keyWindow();
    // Shown on the window and not on this screen's view, which the circle chooser may be covering
    // at this point.
    auto hud = showUploadProgressHUD(window);
    // Set before the upload starts, so that a completion arriving at once is not overwritten and
    // the editor left locked.
    m_sending = true;
    const uint64_t total = m_imgTempArray.size();
    std::weak_ptr<PublishTopicPostViewController> weak = selfAs<PublishTopicPostViewController>();
    CloudManager::sharedInstance().asyncPublishTopicPost(m_imgTempArray, captions(), post,
        uploadReports<PublishTopicPostViewController>(hud, total, { true, 2, "发布成功", "请到我的话题查看" }, weak,
            [](PublishTopicPostViewController& screen, bool finished) {
                // Released on failure as well as success. After a failure the editor stays open
                // with its texts and pictures, ready for another try.
                screen.m_sending = false;
                if (!finished)
                    return;
                if (screen.didSendTopicPostCallBack)
                    screen.didSendTopicPostCallBack();
                screen.closeEditor();
            }));
}

// Leaves the editor by popping to the screen beneath it, or by dismissing it when it was not
// pushed or has nothing beneath it on the stack.
void PublishTopicPostViewController::closeEditor()
{
    auto navigation = navigationController();
    if (isPushView && navigation) {
        const auto& stack = navigation->viewControllers();
        auto found = std::find_if(stack.begin(), stack.end(), [this](const auto& screen) { return screen.get() == this; });
        // With a stack of list, editor, chooser this finds the editor and pops to the list; a
        // plain pop would take away just the chooser. An editor at the bottom of the stack has no
        // predecessor, hence the test against begin.
        if (found != stack.end() && found != stack.begin()) {
            // The chooser above the editor leaves with it.
            navigation->popToViewController(*(found - 1), true);
            return;
        }
    }
    dismissViewControllerAnimated(true);
}

void PublishTopicPostViewController::cancelEdit()
{
    view()->endEditing(true);
    std::weak_ptr<PublishTopicPostViewController> weak = selfAs<PublishTopicPostViewController>();
    platform::CustomAlertView::make(std::nullopt, platform::localizedString("Exit the editor?"), platform::localizedString("Cancel"),
        platform::localizedString("Exit"), [weak](bool, long index) {
            auto screen = weak.lock();
            // Buttons count from 0 in the order given, so 1 is the exit button; with another index
            // the editor stays as it is.
            if (!screen || index != 1)
                return;
            screen->m_contentView->resignFirstResponder();
            screen->m_titleView->internalTextView()->resignFirstResponder();
            // A plain pop is enough here, unlike in closeEditor, because the cancel button belongs
            // to this screen's own bar and is tapped with the editor on top.
            if (screen->isPushView && screen->navigationController())
                screen->navigationController()->popViewControllerAnimated(true);
            else
                screen->dismissViewControllerAnimated(true);
        })
        ->show();
}

}

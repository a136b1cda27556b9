/*
 * Builds the form for a new growth record (text, pictures, child, day, public switch, label), and
 * saves and uploads it. Publishing goes in stages: recordRequest gathers the form, sendRecord
 * saves it, and the ids in the reply let uploadPictures send each picture, until pictureAnswered
 * has counted the last answer and closes the screen. The picture array is the source for the
 * tiles, the viewer and the upload, so changes to it are followed by refreshImageButton, which
 * also moves the rows below. Service and picker callbacks hold the screen weakly, so it may go
 * away while they run.
 */
#include "app/features/growth_record/publish_view_controller.h"

#include "app/common/app_image.h"
#include "app/common/compose/comment_image_view.h"
#include "app/common/compose/composer_support.h"

#include "service/cloud_manager.h"

#include "kit/alert_builders.h"
#include "kit/colors.h"
#include "kit/custom_picker_view.h"
#include "kit/hud_helper.h"
#include "kit/image_expand.h"
#include "kit/label_expand.h"

#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/informations.h"
#include "core/store/db_manager.h"

#include "restapi/gen/models_children.h"
#include "restapi/gen/shows_resources.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/foundation/utf8.h"
#include "platform/foundation/uuid.h"
#include "platform/ui/animation.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_range.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sprout {

namespace {

// Format for the day text shown in the date field.
constexpr int64_t kDayText = 3;
// Format used to parse a day and a clock time joined by a space; see setPublishTime.
constexpr int64_t kDayAndTimeType = 2;
constexpr int64_t kRowCount = 4;

double publisherWidth() { return platform::UIScreen::mainScreen().bounds().size.width; }


}

// --- Chip -------------------------------------------------------------------

std::shared_ptr<PublicRecordSelectBabyView> PublicRecordSelectBabyView::make(const std::string& title, Completion completion)
{
    // The completion is stored before configUIWithTitle runs, because that call uses it to get the
    // chip its frame. A chip made without one keeps an empty frame.
    auto chip = std::make_shared<PublicRecordSelectBabyView>();
    chip->setUserInteractionEnabled(true);
    chip->m_completion = std::move(completion);
    chip->configUIWithTitle(title);
    return chip;
}

void PublicRecordSelectBabyView::configUIWithTitle(const std::string& title)
{
    m_checkImage = std::make_shared<platform::UIImageView>(CGRect { 0, 0, 15, 15 });
    m_checkImage->setTag(kCheckImageTag);
    addSubview(m_checkImage);
    // The title is measured against the screen width less 70, so a long name wraps within the row
    // instead of running off it.
    const auto size = MyHelper::textFrameWithString(title, static_cast<float>(publisherWidth() - 70), 15);
    m_nameLabel = std::make_shared<platform::UILabel>(CGRect { 20, 0, size.width + 2, size.height + 2 });
    m_nameLabel->setText(title);
    m_nameLabel->setTextColor(UIColor::white(0, 0.5));
    m_nameLabel->setFont(UIFont::systemFontOfSize(15));
    addSubview(m_nameLabel);
    setIsSelected(false);
    // The caller learns the width the chip needs and must set its frame inside this call, since
    // the height is read right after. A title 40 wide reports 71: the label starts at 20 and ends
    // at 62, leaving 9 free.
    if (m_completion)
        m_completion(*this, size.width + 31);
    // Centred vertically in the frame the completion gave.
    const double height = frame().size.height;
    // In a frame 30 high the 15 point check image lands at y 7.5.
    m_checkImage->setFrame({ 0, (height - 15) / 2, 15, 15 });
    m_nameLabel->setFrame({ 20, (height - size.height - 2) / 2, size.width + 2, size.height + 2 });
}

void PublicRecordSelectBabyView::setIsSelected(bool selected)
{
    m_isSelected = selected;
    m_checkImage->setImage(appImageNamed(selected ? "性别选中" : "性别未选中"));
}

// --- Screen -----------------------------------------------------------------

PublishViewController::PublishViewController() = default;

// The notification centre is given a plain pointer as the observer, so the registration must not
// outlive the screen.
PublishViewController::~PublishViewController() { NotificationCenter::defaultCenter().removeObserver(this); }

void PublishViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    AlbumCommonViewController::setValue(key, value);
    if (key == "isRightItem" && value.is_boolean())
        isRightItem = value.get<bool>();
    else if (key == "needSelectChild" && value.is_boolean())
        needSelectChild = value.get<bool>();
    else if (key == "childId" && value.is_number_integer())
        childId = value.get<int64_t>();
}

void PublishViewController::viewDidAppear(bool animated)
{
    AlbumCommonViewController::viewDidAppear(animated);
    // Only while the screen shows: a picker or the photo viewer over it
    // has keyboards of its own.
    NotificationCenter::defaultCenter().removeObserver(this);
    // Registered after the removal above, so a second appearance does not leave two registrations
    // that would each handle the same keyboard.
    observeComposerKeyboard(this, std::weak_ptr<PublishViewController>(self<PublishViewController>()), &PublishViewController::keyboardWillShow,
        &PublishViewController::keyboardWillHide);
}

void PublishViewController::viewWillDisappear(bool animated)
{
    NotificationCenter::defaultCenter().removeObserver(this);
    AlbumCommonViewController::viewWillDisappear(animated);
}

// The date panel would cover the rows: the form moves up by what it hides
// of them. The text stays put, above its own keyboard.
void PublishViewController::keyboardWillShow(const platform::Notification& notification)
{
    // The text view sits at the top of the form and needs no move; only the date field's panel
    // gets past this check.
    if (!m_bgScroll || !m_infoBgView || (m_tv && m_tv->isFirstResponder()))
        return;
    const double keyboard = platform::keyboardFrameFromUserInfo(notification.userInfo, platform::UIKeyboardFrameEndUserInfoKey).height();
    // The move is the top of the rows plus 145, less the panel's height. Rows starting at 175 with
    // a panel 260 high give 60, so the form goes to y -60; zero or less means nothing has to move.
    const double c = m_infoBgView->frame().origin.y + 145 - keyboard;
    if (c <= 0)
        return;
    m_offsetY = c;
    platform::animateWithDuration(composerKeyboardDuration(notification), [&] {
        CGRect frame = m_bgScroll->frame();
        // Set to -c rather than lowered by c: a second show with another height replaces the first
        // move, and m_offsetY still matches what has to be given back.
        frame.origin.y = -c;
        m_bgScroll->setFrame(frame);
    });
    platform::NSLog("bgScroll.frame.origin.y = %f", m_bgScroll->frame().origin.y);
}

void PublishViewController::keyboardWillHide(const platform::Notification&)
{
    if (!m_bgScroll || (m_tv && m_tv->isFirstResponder()))
        return;
    // Back by what it moved up, once: the text's own keyboard going later
    // finds nothing to give back.
    CGRect frame = m_bgScroll->frame();
    frame.origin.y += std::exchange(m_offsetY, 0.0);
    m_bgScroll->setFrame(frame);
}

void PublishViewController::viewDidLoad()
{
    AlbumCommonViewController::viewDidLoad();
    setPageName("发表成长记");
    view()->setBackgroundColor(kGroupedTableBackgroundColor);
    m_imgTempArray.clear();
    m_zoviPhotosArray.clear();
    m_topicArray = { kNoLabel };
    // The child given by key is the starting choice; buildChildRow replaces it with the first
    // chip's child when chips are shown.
    m_currentChildId = childId;
    m_publishTime = DateHelper::currentTime();

    std::weak_ptr<PublishViewController> weak = self<PublishViewController>();
    // The stored labels are read off the main thread, but added on it, because the popover reads
    // the same array there. They go after the entry for no label.
    platform::dispatchAsyncGlobal([weak] {
        auto stored = DBManager::sharedInstance().getInformationItem(KEY_TOPIC_STRING);
        auto labels = labelsFromText(stored.value_or(""));
        platform::dispatchAsyncMain([weak, labels] {
            if (auto screen = weak.lock())
                screen->m_topicArray.insert(screen->m_topicArray.end(), labels.begin(), labels.end());
        });
    });
    // Must come before createUI, which lays out the tiles from this array.
    if (m_image)
        m_imgTempArray.push_back(m_image);
    createNav();
    createUI();
    getChildRecordLabelData();
}

void PublishViewController::createNav()
{
    setTitle(std::string("发表成长记"));
    std::weak_ptr<PublishViewController> weak = self<PublishViewController>();
    navigationItem().setLeftBarButtonItem(platform::UIBarButtonItem::withTitle("取消", [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->cancelEdit();
    }));
    navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withTitle("发布", [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->publish();
    }));
    for (const auto& item : { navigationItem().leftBarButtonItem(), navigationItem().rightBarButtonItem() })
        item->setTintColor(kAccentColor);
    if (auto stack = navigationController())
        stack->navigationBar().tintColor = kAccentColor;
}

std::shared_ptr<UIView> PublishViewController::createRow(int64_t index, double y, const std::string& title)
{
    const double width = publisherWidth();
    // One point wider than the screen on both sides, so the side borders fall outside it and only
    // the top and bottom lines show.
    auto row = std::make_shared<UIView>(CGRect { -1, y, width + 2, 40 });
    row->setBackgroundColor(UIColor::whiteColor());
    row->layer().borderWidth = 1;
    row->layer().borderColor = UIColor::rgb(233, 233, 233);
    // The tag is how rowWithTag finds the row later; the index must therefore stay the same for a
    // given row.
    row->setTag(kChildRowTag + index);
    auto label = UILabelExpand::labelWithText(title, 15, { 10, 5, index == 3 ? 50.0 : 40.0, 30 }, platform::NSTextAlignment::Center);
    row->addSubview(label);
    m_infoBgView->addSubview(row);
    return row;
}

void PublishViewController::createUI()
{
    const double width = publisherWidth();
    auto root = view();
    m_bgScroll = std::make_shared<platform::UIScrollView>(CGRect { 0, 0, root->frame().size.width, root->frame().size.height - 64 });
    m_bgScroll->setShowsHorizontalScrollIndicator(false);
    root->addSubview(m_bgScroll);

    // Text field, one line of tiles and margins. At width 375 a tile is (375 - 35) / 4 = 85, the
    // 35 being two margins of 10 and three gaps of 5, so the height is 175.
    m_inputBgView = std::make_shared<UIView>(CGRect { 0, 0, width, (width - 35) / 4 + 90 });
    m_inputBgView->setBackgroundColor(UIColor::whiteColor());
    std::weak_ptr<PublishViewController> weak = self<PublishViewController>();
    m_inputBgView->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([weak](platform::UITapGestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->view()->endEditing(true);
    }));
    m_bgScroll->addSubview(m_inputBgView);
    m_tv = std::make_shared<PHTextView>(CGRect { 10, 5, width - 20, 70 });
    m_tv->setFont(UIFont::systemFontOfSize(15));
    m_tv->setPlaceholder("这一刻的想法...");
    m_tv->setDelegate(self<platform::UITextViewDelegate>());
    m_tv->setAccessibilityIdentifier("publish_text");
    m_inputBgView->addSubview(m_tv);

    m_infoBgView = std::make_shared<UIView>(CGRect { 0, m_inputBgView->frame().size.height, width, 180 });
    m_bgScroll->addSubview(m_infoBgView);

    double y = 10;
    // The child row: chips when a child is to be chosen, else no height.
    auto childRow = createRow(0, y, "宝宝:");
    // The row is filled before its frame is set, since its height depends on how many lines the
    // chips take.
    double childHeight = needSelectChild ? buildChildRow(childRow) : 0;
    childRow->setHidden(!needSelectChild);
    childRow->setFrame({ -1, y, width + 2, childHeight });
    // The 180 above counts a child row of 40. Without chips the panel shrinks to 140; with one
    // line of chips the row is 40 and it stays 180.
    m_infoBgView->setFrame({ 0, m_infoBgView->frame().origin.y, width, m_infoBgView->frame().size.height - 40 + childHeight });
    // Rows overlap by one point so that neighbouring borders draw as a single line; hence also the
    // steps of 39 below. One line of chips puts the date row at 10 + 39 = 49, none leaves it at
    // 10.
    y += childHeight > 0 ? childHeight - 1 : 0;

    auto dateRow = createRow(1, y, "日期:");
    m_dateField = std::make_shared<platform::UITextField>(CGRect { 60, 5, width - 70, 30 });
    m_dateField->setText(DateHelper::formaterDate(DateHelper::changeTime(m_publishTime), kDayText));
    m_dateField->setReturnKeyType(platform::UIReturnKeyType::Done);
    m_dateField->setKeyboardType(platform::UIKeyboardType::NumberPad);
    m_dateField->setAccessibilityIdentifier("publish_date");
    // The picker stands in for the keyboard. Cancelling only closes it; a chosen day goes through
    // setPublishTime, and the field shows the text that returns, which may differ from the day
    // picked.
    m_dateField->setInputView(CustomPickerView::initWithFrame({ 0, 0, width, 216 }, CustomPickerView::kDateType, {},
        [weak](bool cancelled, const std::optional<std::string>& day) {
            auto screen = weak.lock();
            if (!screen)
                return;
            screen->m_dateField->resignFirstResponder();
            if (!cancelled)
                screen->m_dateField->setText(screen->setPublishTime(day));
        }));
    dateRow->addSubview(m_dateField);
    // Lies over the field and takes its taps, so the field gets focus through controlClick and the
    // user cannot place a cursor or select text in it.
    auto cover = std::make_shared<platform::UIControl>(m_dateField->frame());
    cover->addTarget([weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->controlClick();
    }, platform::UIControlEventTouchUpInside);
    dateRow->addSubview(cover);
    y += 39;

    auto openRow = createRow(2, y, "公开:");
    m_isOpen = std::make_shared<platform::UISwitch>(CGRect { 60, 5, 100, 30 });
    m_isOpen->setAccessibilityIdentifier("publish_open");
    m_isOpen->addTarget([weak](platform::UIControl& control) {
        // The cast holds because this block is attached to the switch alone.
        if (auto screen = weak.lock())
            screen->switchAction(static_cast<platform::UISwitch&>(control).isOn());
    }, platform::UIControlEventValueChanged);
    openRow->addSubview(m_isOpen);
    m_descLabel = std::make_shared<platform::UILabel>(CGRect { 120, 5, width - 130, 30 });
    m_descLabel->setFont(UIFont::systemFontOfSize(12));
    m_descLabel->setNumberOfLines(2);
    m_descLabel->setText("不公开，仅家人可见");
    openRow->addSubview(m_descLabel);
    y += 39;

    auto topicRow = createRow(3, y, "投稿到:");
    m_topicLabel = std::make_shared<platform::UILabel>(CGRect { 65, 5, width - 70, 30 });
    m_topicLabel->setFont(UIFont::systemFontOfSize(15));
    m_topicLabel->setText(kNoLabel);
    m_topicLabel->setUserInteractionEnabled(true);
    m_topicLabel->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([weak](platform::UITapGestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->selectTopic();
    }));
    topicRow->addSubview(m_topicLabel);
    // Hidden until switchAction makes the record public, as a label is sent only with a public
    // record.
    topicRow->setHidden(true);

    // Last, because it needs the scroll view and both panels, and works out the content height
    // from the final height of the rows.
    refreshImageButton();
}

// Fills the row with one chip per child of the account, left to right with wrapping, and returns
// the height the row needs. With no account or no children that is still one line, 5 + 35 = 40.
double PublishViewController::buildChildRow(const std::shared_ptr<UIView>& row)
{
    auto account = CloudManager::sharedInstance().currentAccount();
    m_currentChildren = account ? account->children : std::vector<std::shared_ptr<ClassChildModel>> {};
    const double width = publisherWidth();
    double x = 60;
    double y = 5;
    std::weak_ptr<PublishViewController> weak = self<PublishViewController>();
    for (size_t i = 0; i < m_currentChildren.size(); ++i) {
        // The block holds x and y by reference and the chip keeps the block, so it must run only
        // within make, as configUIWithTitle does; a call after this method returns would touch
        // dead variables.
        auto chip = PublicRecordSelectBabyView::make(m_currentChildren[i]->displayName, [&x, &y, width](PublicRecordSelectBabyView& view, double chipWidth) {
            // At width 375 the limit is 315. Chips 100 wide start at 60 and 165; a third would
            // reach 370, so it moves to x 60 and y 40, and the row becomes 75 high.
            if (x + chipWidth > width - 60) {
                y += 35;
                x = 60;
            }
            view.setFrame({ x, y, chipWidth, 30 });
            x += chipWidth + 5;
        });
        const int64_t tag = kFirstChipTag + static_cast<int64_t>(i);
        chip->setTag(tag);
        // One child is selected from the start, so a publication with chips on screen has a child
        // even if the user taps none.
        if (i == 0) {
            chip->setIsSelected(true);
            m_currentChildId = m_currentChildren[i]->childId;
        }
        // The block carries the tag rather than the chip, which owns the recognizer and would
        // otherwise keep itself alive.
        chip->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([weak, tag](platform::UITapGestureRecognizer&) {
            if (auto screen = weak.lock())
                screen->selectChildWithTag(tag);
        }));
        row->addSubview(chip);
    }
    return y + 35;
}

// Makes the chips behave as a single choice. The tag less kFirstChipTag is the index into
// m_currentChildren, so both must be built in the same order; a tap on the selected chip changes
// nothing, so there is no way to select none.
void PublishViewController::selectChildWithTag(int64_t tag)
{
    auto row = rowWithTag(kChildRowTag);
    auto chip = row ? std::dynamic_pointer_cast<PublicRecordSelectBabyView>(row->viewWithTag(tag)) : nullptr;
    const int64_t index = tag - kFirstChipTag;
    if (!chip || chip->isSelected() || index < 0 || index >= static_cast<int64_t>(m_currentChildren.size()))
        return;
    for (const auto& view : row->subviews())
        if (auto other = std::dynamic_pointer_cast<PublicRecordSelectBabyView>(view))
            other->setIsSelected(other == chip);
    m_currentChildId = m_currentChildren[static_cast<size_t>(index)]->childId;
}

std::shared_ptr<UIView> PublishViewController::rowWithTag(int64_t tag) const
{
    if (!m_infoBgView)
        return nullptr;
    // Looks at the panel's direct subviews only, so a tag used by a view inside a row is not taken
    // for a row.
    for (const auto& view : m_infoBgView->subviews())
        if (view->tag() == tag)
            return view;
    return nullptr;
}

// --- Pictures ---------------------------------------------------------------

void PublishViewController::refreshImageButton()
{
    const double width = publisherWidth();
    // Runs over a copy, as removing a view changes the list being walked.
    for (const auto& view : std::vector<std::shared_ptr<UIView>>(m_inputBgView->subviews()))
        if (std::dynamic_pointer_cast<CommentImageView>(view))
            view->removeFromSuperview();
    const size_t count = std::min(m_imgTempArray.size(), kMaxPictures);
    const double side = (width - 35) / 4;
    std::weak_ptr<PublishViewController> weak = self<PublishViewController>();
    const auto handlers = CommentImageView::TileHandlers::forScreen(weak, &PublishViewController::showPicture, &PublishViewController::deleteCommentImageV, &PublishViewController::addImage);
    // One tile more than there are pictures, the last having no picture at its index, until the
    // maximum is reached.
    for (size_t i = 0; i <= count && i < kMaxPictures; ++i) {
        // Four tiles to a line. At width 375 the step is 90, so index 5 is at x 10 + 90 = 100 and
        // y 80 + 90 = 170.
        const platform::CGRect frame { 10 + (side + 5) * static_cast<double>(i % 4), 80 + (side + 5) * static_cast<double>(i / 4), side, side };
        auto cell = CommentImageView::makeTile(i, m_imgTempArray, frame, "publish_picture_", handlers);
        m_inputBgView->addSubview(cell);
    }
    // Counts the extra tile too: 3 pictures fit one line, 4 need two, which at width 375 gives 85
    // + 90 + 90 = 265. The cap of three lines limits the height when the count runs past it.
    const double lines = std::ceil(static_cast<double>(count + 1) / 4.0);
    const double lineCount = std::min(lines, 3.0);
    const double height = side + 90 + (lineCount - 1) * (side + 5);
    m_inputBgView->setFrame({ 0, 0, width, height });
    m_infoBgView->setFrame({ 0, height, width, m_infoBgView->frame().size.height });
    // Follows both panel heights, so it has to be set after them; otherwise the lower rows could
    // not be scrolled into view.
    m_bgScroll->setContentSize({ width, height + m_infoBgView->frame().size.height + 10 });
}

void PublishViewController::appendPictures(const std::vector<platform::UIImagePtr>& pictures)
{
    // Null pictures and those past the maximum are dropped without a message.
    for (const auto& picture : pictures)
        if (picture && m_imgTempArray.size() < kMaxPictures)
            m_imgTempArray.push_back(picture);
    refreshImageButton();
}

void PublishViewController::deleteCommentImageV(int64_t index)
{
    if (index < 0 || index >= static_cast<int64_t>(m_imgTempArray.size()))
        return;
    m_imgTempArray.erase(m_imgTempArray.begin() + index);
    refreshImageButton();
}

void PublishViewController::showPicture(int64_t index)
{
    if (index < 0 || index >= static_cast<int64_t>(m_imgTempArray.size()))
        return;
    // The browser asks for its photos by index through photoBrowserPhotoAtIndex, so the array is
    // filled before the browser is made, in the same order as the tiles.
    m_zoviPhotosArray.clear();
    for (const auto& picture : m_imgTempArray)
        m_zoviPhotosArray.push_back(ZoviPhoto::photoWithImage(picture));
    auto browser = ZoviPhotoBrowser::create(self<ZoviPhotoBrowserDelegate>());
    browser->setDisplayActionButton(true);
    browser->setZoomPhotosToFill(false);
    browser->setEnableSwipeToDismiss(true);
    browser->setCurrentPhotoIndex(static_cast<std::uint64_t>(index));
    if (auto navigation = navigationController())
        navigation->pushViewController(browser, true);
}

ZoviPhotoPtr PublishViewController::photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index)
{
    // Past the end the browser gets null instead of a read outside the array.
    return index < m_zoviPhotosArray.size() ? m_zoviPhotosArray[index] : nullptr;
}

void PublishViewController::addImage()
{
    view()->endEditing(true);
    if (m_imgTempArray.size() >= kMaxPictures)
        return;
    std::weak_ptr<PublishViewController> weak = self<PublishViewController>();
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, std::nullopt,
        { platform::localizedString("Take Photo"), platform::localizedString("Choose from Photos") }, platform::localizedString("Cancel"),
        [weak](platform::UIActionSheet&, long index) {
            auto screen = weak.lock();
            if (!screen)
                return;
            using Source = platform::UIImagePickerControllerSourceType;
            if (index == 0 && MyHelper::hasPermissionForCapture()) {
                auto picker = std::make_shared<platform::UIImagePickerController>();
                // A device without a camera falls back to the photo library in the same picker.
                picker->setSourceType(platform::UIImagePickerController::isSourceTypeAvailable(Source::Camera) ? Source::Camera
                                                                                                                : Source::PhotoLibrary);
                picker->setDelegate(screen->self<platform::UIImagePickerControllerDelegate>());
                screen->presentViewController(picker, true);
            } else if (index == 1 && MyHelper::hasPermissionForPhotoGallery()) {
                // Only the free places may be chosen: with 2 pictures held, two fewer than the
                // maximum. The subtraction is unsigned and relies on the array not exceeding the
                // maximum.
                screen->maxSeletedCount = static_cast<int64_t>(kMaxPictures - screen->m_imgTempArray.size());
                screen->chooseFromPhotos();
            }
        });
    sheet->showInView(view());
}

void PublishViewController::imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
    const platform::UIImagePickerInfo& info)
{
    picker.dismissViewControllerAnimated(true);
    if (info.originalImage)
        appendPictures({ UIImageExpand::scaleImage(info.originalImage, kPictureSide) });
}

void PublishViewController::imagePickerControllerDidCancel(platform::UIImagePickerController& picker)
{
    picker.dismissViewControllerAnimated(true);
}

// Scales the chosen photos on a background queue, where many large ones do not freeze the screen,
// and adds them on the main queue. Screen and picker are held weakly; the progress view is held
// strongly so it can be closed in any case.
void PublishViewController::kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController& picker, const KebzAssetList& assets)
{
    auto hud = HudHelper::showMessag("正在处理...", nullptr);
    std::weak_ptr<PublishViewController> weak = self<PublishViewController>();
    std::weak_ptr<KebzImagePickerController> weakPicker = std::dynamic_pointer_cast<KebzImagePickerController>(picker.shared_from_this());
    platform::dispatchAsyncGlobal([weak, weakPicker, assets, hud] {
        std::vector<platform::UIImagePtr> pictures;
        for (const auto& asset : assets)
            if (auto picture = UIImageExpand::scaleImageFromALAsset(asset, kPictureSide))
                pictures.push_back(picture);
        platform::dispatchAsyncMain([weak, weakPicker, pictures, hud] {
            // Before the screen check, so the progress view goes away even if the screen is
            // already gone.
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            if (!screen)
                return;
            // The base class still gets its turn with the picker, but with an empty list, because
            // the pictures are added here, already scaled.
            if (auto shown = weakPicker.lock())
                screen->AlbumCommonViewController::kebz_imagePickerControllerDidSelectAssets(*shown, {});
            screen->appendPictures(pictures);
        });
    });
}

// --- Text, date, public switch and labels -----------------------------------

bool PublishViewController::textViewShouldChangeTextInRange(platform::UITextView& textView, platform::NSRange, const std::string& replacement)
{
    // The return key closes the keyboard instead of adding a line. Only a lone line break counts;
    // pasted text with breaks inside it is let through.
    if (replacement == "\n") {
        textView.resignFirstResponder();
        return false;
    }
    return true;
}

void PublishViewController::textViewDidChange(platform::UITextView& textView)
{
    // Cut between characters as a person sees them: an emoji sequence past
    // the limit goes whole rather than leaving a joiner or a lone part
    // (unless it alone is longer than the limit, when what fits stays).
    if (platform::characterCount(textView.text()) > kMaxTextLength)
        textView.setText(platform::prefixWithinCharacters(textView.text(), kMaxTextLength));
}

void PublishViewController::controlClick()
{
    if (m_dateField)
        m_dateField->becomeFirstResponder();
}

// Turns the picked day into the record's time and returns the text for the date field. The day
// gets the present clock time, so picking today gives about now and not a time ahead, while
// tomorrow is refused. No day gives an empty text and leaves the time unchanged.
std::string PublishViewController::setPublishTime(const std::optional<std::string>& dayText)
{
    if (!dayText)
        return {};
    const std::string now = DateHelper::currentDate();
    const auto space = now.find(' ');
    // What follows the first space: from "2024-05-03 14:20:00" this takes "14:20:00".
    const std::string clock = space == std::string::npos ? std::string() : now.substr(space + 1);
    auto parsed = DateHelper::getDateFromString(*dayText + " " + clock, kDayAndTimeType);
    // A text that cannot be parsed keeps the earlier time, and the field goes back to showing it.
    if (!parsed)
        return DateHelper::formaterDate(DateHelper::changeTime(m_publishTime), kDayText);
    m_publishTime = *parsed;
    // Nor is a record of a day before 1970, where the record's time in
    // milliseconds would fall below 0, which the service takes for none.
    if (m_publishTime > DateHelper::currentTime() || m_publishTime.time_since_epoch().count() < 0) {
        // A refused day becomes the present time, not the earlier choice; the text returned below
        // shows that.
        m_publishTime = DateHelper::currentTime();
        HudHelper::showMessage("请选择正确时间", nullptr);
    }
    return DateHelper::formaterDate(DateHelper::changeTime(m_publishTime), kDayText);
}

void PublishViewController::switchAction(bool on)
{
    const double width = publisherWidth();
    auto topicRow = rowWithTag(kTopicRowTag);
    // m_purview is the state compared against. Without this check a repeated event for the same
    // position would add or take 40 once more, and the heights would drift.
    if (on == (m_purview == 1))
        return;
    const double change = on ? 40 : -40;
    m_descLabel->setText(on ? "公开的照片会被所有人看到" : "不公开，仅亲友可见");
    m_purview = on ? 1 : 0;
    if (topicRow)
        topicRow->setHidden(!on);
    auto frame = m_infoBgView->frame();
    // Panel and scroll content change by the same amount, so the label row can be reached when
    // shown and leaves no gap when hidden.
    m_infoBgView->setFrame({ frame.origin.x, frame.origin.y, width, frame.size.height + change });
    auto size = m_bgScroll->contentSize();
    m_bgScroll->setContentSize({ size.width, size.height + change });
}

// Splits at commas and drops empty pieces: "a,,b," gives "a" and "b", and an empty text gives an
// empty list. Spaces around a piece are kept.
std::vector<std::string> PublishViewController::labelsFromText(const std::string& text)
{
    std::vector<std::string> labels;
    size_t start = 0;
    // After a closing comma start equals the size, where substr still gives an empty piece, and
    // the loop ends at the missing comma.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!piece.empty())
            labels.push_back(piece);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return labels;
}

void PublishViewController::getChildRecordLabelData()
{
    std::weak_ptr<PublishViewController> weak = self<PublishViewController>();
    LuMoShowResource::getChildRecordLabel_rdloadingView(view(), [weak](bool, std::optional<std::string> text) {
        auto screen = weak.lock();
        if (!screen || !text)
            return;
        // A reply replaces the list as a whole; without a text the labels already there stay.
        screen->m_topicArray = labelsFromText(*text);
    });
}

void PublishViewController::selectTopic()
{
    m_listView = PopoverListView::initWithFrame({ 0, 0, 200, 300 });
    m_listView->titleName()->setText("投稿到");
    m_listView->setDatasource(self<PopoverListDatasource>());
    m_listView->setDelegate(self<PopoverListDelegate>());
    const size_t count = m_topicArray.size();
    auto frame = m_listView->frame();
    // Two to five labels take 60 each, so 3 give 180 and 5 give 300. Beyond that the height
    // remains 300, and a single label gets 70.
    if (count >= 2 && count <= 5)
        frame.size.height = 60.0 * static_cast<double>(count);
    else if (count == 1)
        frame.size.height = 70;
    m_listView->setFrame(frame);
    m_listView->show();
}

int64_t PublishViewController::popoverListViewNumberOfRowsInSection(PopoverListView&, int64_t)
{
    return static_cast<int64_t>(m_topicArray.size());
}

std::shared_ptr<platform::UITableViewCell> PublishViewController::popoverListViewCellForRowAtIndexPath(PopoverListView& popover,
    const platform::NSIndexPath& indexPath)
{
    auto cell = popover.dequeueReusablePopoverCellWithIdentifier("identifier");
    if (!cell)
        cell = std::make_shared<platform::UITableViewCell>(platform::UITableViewCellStyle::Default, "identifier");
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_topicArray.size()))
        cell->textLabel()->setText(m_topicArray[static_cast<size_t>(indexPath.row)]);
    return cell;
}

void PublishViewController::popoverListViewDidSelectRowAtIndexPath(PopoverListView& popover, const platform::NSIndexPath& indexPath)
{
    // The label's text is the only record of the choice; recordRequest reads it back from there.
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(m_topicArray.size()))
        m_topicLabel->setText(m_topicArray[static_cast<size_t>(indexPath.row)]);
    popover.dismiss();
}

// --- Publishing -------------------------------------------------------------

bool PublishViewController::isRecordIdList(const std::string& text)
{
    if (text.empty() || text.front() == ',' || text.back() == ',')
        return false;
    bool lastWasComma = false;
    for (char c : text) {
        if (c == ',') {
            if (lastWasComma)
                return false;
            lastWasComma = true;
        } else if (c >= '0' && c <= '9') {
            lastWasComma = false;
        } else {
            return false;
        }
    }
    return true;
}

std::shared_ptr<GenChildRecordRequest> PublishViewController::recordRequest() const
{
    auto request = std::make_shared<GenChildRecordRequest>();
    request->purview = m_purview;
    // Cut down to whole seconds but still in milliseconds: 1700000000987 becomes 1700000000000.
    request->recordTime = static_cast<int64_t>(std::floor(DateHelper::changeTime(m_publishTime) / 1000.0)) * 1000;
    request->content = m_tv ? m_tv->text() : std::string();
    // Without a chosen child the account's current child is used, and 0 if there is no account or
    // child.
    if (m_currentChildId >= 1) {
        request->childId = m_currentChildId;
    } else {
        auto account = CloudManager::sharedInstance().currentAccount();
        auto child = account ? account->childModel() : nullptr;
        request->childId = child ? child->childId : 0;
    }
    const std::string label = m_topicLabel ? m_topicLabel->text() : std::string(kNoLabel);
    // A label picked while the record was public stays on screen after switching back, but is not
    // sent with a private record.
    if (label != kNoLabel && m_purview == 1)
        request->label = label;
    request->pictureCount = static_cast<int32_t>(m_imgTempArray.size());
    return request;
}

void PublishViewController::publish()
{
    view()->endEditing(true);
    // One publication at a time: a second "发布" while one runs would save
    // the record twice.
    if (m_publishing)
        return;
    auto request = recordRequest();
    // A record needs a picture. This return comes before m_publishing is set, so the user can add
    // one and try again.
    if (m_imgTempArray.empty()) {
        platform::CustomAlertView::make(std::nullopt, std::string("请插入图片"), std::string("确定"), std::nullopt)->show();
        return;
    }
    sendRecord(request, {}, 0);
}

// Saves the record, then starts the pictures. Type 0 saves it for the child in the request;
// another type saves it for the ids in children. The flag set here stays set through the uploads
// and is cleared only when the save fails, since success ends in close.
void PublishViewController::sendRecord(const std::shared_ptr<GenChildRecordRequest>& request, const std::string& children, int64_t senderType)
{
    view()->endEditing(true);
    m_publishing = true;
    std::weak_ptr<PublishViewController> weak = self<PublishViewController>();
    // Kept apart from the request, because the child is needed again when the last picture has
    // been answered.
    const int64_t recordChildId = request->childId;
    auto saved = [weak, recordChildId, senderType](bool success, std::optional<std::string> reply) {
        auto screen = weak.lock();
        if (!screen)
            return;
        // Only an id list may enter the picture addresses; anything else is
        // a failed save, and the form keeps what was typed and picked.
        if (!success || !reply || !isRecordIdList(*reply)) {
            screen->m_publishing = false;
            return;
        }
        screen->uploadPictures(*reply, recordChildId, senderType);
    };
    if (senderType == 0)
        LuMoShowResource::saveLuMoShowWithChildRecord(request, view(), saved);
    else
        LuMoShowResource::saveChildRecordWithChildIds(children, request, view(), saved);
}

// Sends each picture as a request of its own, all with the same record ids. It needs at least one
// picture, as the screen is closed by the last answer and not by this method.
void PublishViewController::uploadPictures(const std::string& recordIds, int64_t recordChildId, int64_t senderType)
{
    // Counted against the pictures sent, so a picture deleted meanwhile
    // cannot leave the screen waiting.
    const auto pictures = m_imgTempArray;
    // Reset before the first request goes out, so that no answer is counted and then wiped.
    m_answered = 0;
    m_uploadFailed = false;
    std::weak_ptr<PublishViewController> weak = self<PublishViewController>();
    for (const auto& picture : pictures) {
        auto bytes = UIImageExpand::imageToData(picture);
        MultipartEntity entity;
        // A picture that gives no bytes is still sent, with an empty entity: it too must bring an
        // answer, or the count would never reach the total.
        if (bytes)
            entity["picture"] = std::string(bytes->begin(), bytes->end());
        // Each picture gets a fresh uuid, while the total is copied into the callback and so does
        // not follow later changes to the form.
        LuMoShowResource::createChildRecordPictureWithMultipartEntity(entity, recordIds, platform::uuidString(), view(),
            [weak, total = pictures.size(), recordChildId, senderType](bool success, std::optional<std::string>) {
                if (auto screen = weak.lock())
                    screen->pictureAnswered(success, total, recordChildId, senderType);
            });
    }
}

void PublishViewController::pictureAnswered(bool success, size_t total, int64_t recordChildId, int64_t senderType)
{
    // One failure marks the whole upload, and a later success does not clear it.
    m_uploadFailed = m_uploadFailed || !success;
    // Waits for all answers, whatever their order. With 3 pictures and the second failing, the
    // error appears once, after the third.
    if (++m_answered != total)
        return;
    if (m_uploadFailed)
        HudHelper::showError("操作失败", nullptr, 1);
    // Runs after a failed picture as well, because the record itself is saved by then. Only type 0
    // tells the delegates, with the child the record was saved for; the screen closes after the
    // listeners have been called.
    if (senderType == 0)
        CloudManager::sharedInstance().getDelegate().invoke(&CloudManagerDelegate::didReceiveNewChildRecordWithChildId, recordChildId);
    if (didSendAllRecordBlock)
        didSendAllRecordBlock();
    close();
}

void PublishViewController::cancelEdit()
{
    view()->endEditing(true);
    std::weak_ptr<PublishViewController> weak = self<PublishViewController>();
    platform::CustomAlertView::make(std::nullopt, platform::localizedString("Exit the editor?"), platform::localizedString("Cancel"),
        platform::localizedString("Exit"), [weak](bool, long index) {
            // Index 1 is the second button, which leaves the editor; the other answer keeps the
            // form as it is.
            if (index != 1)
                return;
            if (auto screen = weak.lock())
                screen->close();
        })
        ->show();
}

// Undoes the way the screen was opened: popped if isRightItem is set and there is a navigation
// stack, otherwise dismissed as a presented screen.
void PublishViewController::close()
{
    auto navigation = navigationController();
    if (isRightItem && navigation)
        navigation->popViewControllerAnimated(true);
    else
        dismissViewControllerAnimated(true);
}

}

/*
 * Runs the editing screen on a table that has no rows: the page text and the picture strip both
 * sit in its header. m_items is the one list of picture rows. Stored pictures, camera shots and
 * picked photos are added to it, and after a change drawPictureRows rebuilds the strip from it and
 * lays out the header. Typed captions go straight back into their rows, so a redraw can restore
 * them. submit turns the rows into records for CloudManager, and uploadReport, called on the main
 * queue, drives the HUD, clears m_saving and leaves the screen.
 */
#include "app/features/school_admin/description_editor_view_controller.h"
#include "app/features/school_admin/kindergarten_support.h"

#include "app/features/school_admin/kindergarten_detail_view_controller.h"

#include "app/common/app_image.h"
#include "app/common/compose/composer_support.h"
#include "app/common/compose/picked_pictures.h"
#include "app/common/compose/topic_tool_view.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"
#include "kit/image_expand.h"
#include "kit/placeholder_text_view.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/model/class_moment_records.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/format.h"
#include "platform/media/image_loader.h"
#include "platform/foundation/utf8.h"
#include "platform/ui/animation.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_range.h"

#include <algorithm>

namespace sprout {

namespace {

constexpr int kRuleDescriptionPicture = 5;
constexpr double kEditorToolHeight = 44;



// Side of the square picture and also the height of its row. A width of 375 gives (375 - 40) / 4 =
// 83.75. Drawing and header layout both use this value, so the strip stays exactly as tall as its
// rows.
double editorPictureSide()
{
    return (kindergartenScreenWidth() - 40) / 4;
}

// The text cut to its first `limit` characters (UTF-16 units, as typed),
// never inside one as a person sees it unless that one alone is longer.
std::string cutEditorText(const std::string& text, size_t limit)
{
    return platform::prefixWithinUtf16Units(text, limit);
}


}

// Needs the screen to be owned by a shared_ptr already, so it can't be used in the constructor or
// the destructor. Callbacks keep this weak pointer because the screen owns the views that hold
// them; a strong one would form a cycle and keep the screen alive.
std::weak_ptr<PubKinderRealViewViewController> PubKinderRealViewViewController::weakSelf()
{
    return std::static_pointer_cast<PubKinderRealViewViewController>(shared_from_this());
}

PubKinderRealViewViewController::~PubKinderRealViewViewController()
{
    // The keyboard observation in viewDidLoad is set up with this raw pointer, so it must not
    // outlast the object.
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void PubKinderRealViewViewController::viewDidLoad()
{
    AlbumCommonViewController::viewDidLoad();
    setPageName("园区档案图文编辑");
    setTitle(std::string("档案编辑"));
    view()->setBackgroundColor(UIColor::whiteColor());
    const double width = kindergartenScreenWidth();
    // Screen height less 108 is also the tool bar's resting place, below and in keyboardWillHide.
    // The three must change together, or the table and the bar no longer meet.
    m_tableView = std::make_shared<platform::UITableView>(CGRect(0, 0, width, kindergartenScreenHeight() - 108), platform::UITableViewStyle::Grouped);
    m_tableView->setBackgroundColor(UIColor::whiteColor());
    m_tableView->setDataSource(std::static_pointer_cast<platform::UITableViewDataSource>(weakSelf().lock()));
    m_tableView->setDelegate(std::static_pointer_cast<platform::UITableViewDelegate>(weakSelf().lock()));
    observeComposerKeyboard(this, weakSelf(), &PubKinderRealViewViewController::keyboardWillShow,
                            &PubKinderRealViewViewController::keyboardWillHide);
    view()->addSubview(m_tableView);

    // The header frames given here are only a start; the drawPictureRows call at the end of
    // viewDidLoad sets the real ones through layoutHeader.
    m_headerView = std::make_shared<platform::UIView>(CGRect(0, 0, width, 50));
    m_contentView = std::make_shared<PHTextView>(CGRect(5, 5, width - 10, 35));
    m_contentView->setPlaceholder("请输入要发表内容");
    m_contentView->setFont(UIFont::systemFontOfSize(14));
    m_contentView->setAccessibilityIdentifier("content");
    m_contentView->setDelegate(std::static_pointer_cast<platform::UITextViewDelegate>(weakSelf().lock()));
    m_headerView->addSubview(m_contentView);
    m_imageBGView = std::make_shared<platform::UIView>(CGRect(0, 50, width, 0));
    m_headerView->addSubview(m_imageBGView);
    m_tableView->setTableHeaderView(m_headerView);

    m_toolView = TopicToolView::initWithFrame(CGRect(0, kindergartenScreenHeight() - 108, width, kEditorToolHeight));
    view()->addSubview(m_toolView);
    auto weak = weakSelf();
    m_toolView->selectPictureCallBack = [weak] {
        if (auto screen = weak.lock())
            screen->selectPicture();
    };
    m_toolView->changeKeyboardCallBack = [weak](bool emoji) {
        if (auto screen = weak.lock())
            screen->changeKeyboard(emoji);
    };
    m_emojiInputView = EmojiInputView::init();
    m_emojiInputView->changeEmojiCategoryByIndex(0);
    m_emojiInputView->setDelegate(std::static_pointer_cast<EmojiInputViewDelegate>(weakSelf().lock()));

    navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withTitle("发布", [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->submit();
    }));

    // The model and the edit flag must both be set before the view loads. With the model alone its
    // pictures get no rows here, and deletedPictureIds would then list them all.
    if (m_isEdit && m_descriptionModel) {
        loadStoredPictures();
        m_contentView->setText(m_descriptionModel->content);
    } else {
        m_focusOnAppear = true;
    }
    // Needed even without pictures, because it also sizes the header to the text just loaded.
    drawPictureRows();
}

void PubKinderRealViewViewController::viewDidAppear(bool animated)
{
    AlbumCommonViewController::viewDidAppear(animated);
    // A new page starts with the keyboard up, once the text is on screen.
    if (m_focusOnAppear) {
        // Cleared at once, so coming back from a picker doesn't raise the keyboard again.
        m_focusOnAppear = false;
        m_contentView->focus();
    }
}

// Every stored picture gets its row at once, in the page's order; its image
// arrives later (a picture that cannot be fetched keeps an empty row, and
// its caption and id are still sent).
void PubKinderRealViewViewController::loadStoredPictures()
{
    // The header views and the table must exist before this runs, since a finished image load
    // redraws the strip.
    auto weak = weakSelf();
    for (const auto& picture : m_descriptionModel->descriptionPictures) {
        if (!picture)
            continue;
        PictureItem item;
        item.record.descriptionStr = picture->picDesc;
        item.record.picId = picture->momentPicId;
        // Marks the picture as already stored: submit then neither numbers it nor attaches a
        // bitmap. Its id is what keeps it out of deletedPictureIds.
        item.record.isNotSubmitImg = true;
        m_items.push_back(item);
        auto url = MyHelper::createImageUrl(picture->picture, kRuleDescriptionPicture);
        if (!url || picture->picture.empty())
            continue;
        const int64_t picId = picture->momentPicId;
        // The row is found again by picture id and not by position, because rows may have been
        // added or removed while the image was loading.
        platform::ImageLoader::shared().loadImage(*url, platform::ImageLoaderOptions::RetryFailed, [weak, picId](const platform::ImagePtr& image) {
            auto screen = weak.lock();
            if (!screen || !image)
                return;
            for (auto& row : screen->m_items)
                if (row.record.isNotSubmitImg && row.record.picId == picId && !row.image)
                    row.image = kindergartenImageOf(image);
            screen->drawPictureRows();
        });
    }
}

std::shared_ptr<PHTextView> PubKinderRealViewViewController::captionView(size_t row) const
{
    return row < m_captionViews.size() ? m_captionViews[row] : nullptr;
}

void PubKinderRealViewViewController::drawPictureRows()
{
    // Walks a copy, since taking a view out changes its parent's list of subviews.
    for (const auto& subview : std::vector(m_imageBGView->subviews()))
        subview->removeFromSuperview();
    // Caption views run parallel to m_items: after a redraw, the same position in both means the
    // same row. Other methods find a caption's record by that position.
    m_captionViews.clear();
    const double width = kindergartenScreenWidth();
    const double side = editorPictureSide();
    auto weak = weakSelf();
    for (size_t row = 0; row < m_items.size(); ++row) {
        // Each row takes its side plus a gap of 10. With a side of 83.75, rows start at 0, 93.75
        // and 187.5, the same step layoutHeader uses for the strip's height.
        const double y = static_cast<double>(row) * (side + 10);
        auto strip = std::make_shared<platform::UIView>(CGRect(10, y, width - 20, side));
        strip->setBackgroundColor(UIColor::rgb(241, 241, 241));
        m_imageBGView->addSubview(strip);
        auto picture = std::make_shared<platform::UIImageView>(CGRect(10, y, side, side));
        picture->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
        picture->setClipsToBounds(true);
        picture->setImage(m_items[row].image);
        m_imageBGView->addSubview(picture);
        auto caption = std::make_shared<PHTextView>(CGRect(side + 11, y, width - 24 - (side + 11), side));
        caption->setBackgroundColor(UIColor::rgb(241, 241, 241));
        caption->setPlaceholder("请输入图片描述");
        caption->setFont(UIFont::systemFontOfSize(13));
        caption->setTextContainerInset({ 7, 5, 20, 5 });
        caption->setText(m_items[row].record.descriptionStr);
        caption->setTag(static_cast<int64_t>(row));
        caption->setAccessibilityIdentifier(platform::stringWithFormat("caption%zu", row + 1));
        caption->setDelegate(std::static_pointer_cast<platform::UITextViewDelegate>(weak.lock()));
        m_imageBGView->addSubview(caption);
        m_captionViews.push_back(caption);
        auto remove = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
        remove->setFrame(CGRect(width - 25, y - 2, 20, 20));
        remove->setImage(appImageNamed("btn_icon_delete_gray"), platform::UIControlStateNormal);
        remove->setAccessibilityIdentifier(platform::stringWithFormat("delete%zu", row + 1));
        remove->setTag(static_cast<int64_t>(row));
        // The captured position stays right because each change to the order of rows redraws the
        // strip and replaces these buttons.
        remove->addTarget([weak, row](platform::UIControl&) {
            if (auto screen = weak.lock())
                screen->deletePictureAtRow(row);
        }, platform::UIControlEventTouchUpInside);
        m_imageBGView->addSubview(remove);
    }
    layoutHeader();
}

// Stacks the text above the strip and sizes the header around both, which also undoes the shifts
// made by textViewDidBeginEditing. For a width of 375, text measured at 17 and two pictures: the
// text view gets max(35, 17 + 16) = 35, the strip starts at 5 + 35 + 10 = 50 and is 2 * 93.75 =
// 187.5 tall, and the header is 50 + 187.5 + 15 = 252.5. Without pictures the header ends at 50.
void PubKinderRealViewViewController::layoutHeader()
{
    const double width = kindergartenScreenWidth();
    // Measured with size 14, the font viewDidLoad gives the text view; if one changes without the
    // other, the height no longer fits the text.
    const double textHeight = MyHelper::textFrameWithString(m_contentView->text(), static_cast<float>(width - 10 - 16), 14).height + 16;
    m_contentView->setFrame(CGRect(5, 5, width - 10, std::max(35.0, textHeight)));
    const double picturesTop = m_contentView->frame().maxY() + 10;
    const double picturesHeight = static_cast<double>(m_items.size()) * (editorPictureSide() + 10);
    m_imageBGView->setFrame(CGRect(0, picturesTop, width, picturesHeight));
    const double height = picturesTop + (m_items.empty() ? 0 : picturesHeight + 15);
    m_headerView->setFrame(CGRect(0, 0, width, height));
    // Set again so that the table takes the header's new height.
    m_tableView->setTableHeaderView(m_headerView);
}

// Doesn't check the number of rows: kMaxPictures acts only through the maximum that selectPicture
// gives the photo picker. Null images are skipped, and the strip is redrawn once, after the last
// one.
void PubKinderRealViewViewController::appendPictures(const std::vector<platform::UIImagePtr>& images)
{
    for (const auto& image : images) {
        if (!image)
            continue;
        PictureItem item;
        item.image = UIImageExpand::scaleImage(image, static_cast<int32_t>(kPictureSide));
        m_items.push_back(item);
    }
    drawPictureRows();
}

void PubKinderRealViewViewController::selectPicture()
{
    // Editing moves the text and the strip out of their normal places, so the layout is restored
    // as soon as the keyboard is given up.
    view()->endEditing(true);
    layoutHeader();
    auto weak = weakSelf();
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, std::string("拍一张"), { "从手机相册选择" }, std::string("取消"),
        [weak](platform::UIActionSheet&, long index) {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (index == 0) {
                presentCameraPicker(screen, std::static_pointer_cast<platform::UIImagePickerControllerDelegate>(screen));
            } else if (index == 1 && MyHelper::hasPermissionForPhotoGallery()) {
                // The size is cast to a signed type before the subtraction, so it can go below
                // zero: 17 rows leave 3, while 23 give -3, which the check below raises to 0.
                screen->maxSeletedCount = kMaxPictures - static_cast<int64_t>(screen->m_items.size());
                // Twenty or more listed: the picker takes no maximum (the
                // camera adds beyond twenty as well).
                if (screen->maxSeletedCount < 1)
                    screen->maxSeletedCount = 0;
                screen->chooseFromPhotos();
            }
        });
    sheet->showInView(view());
}

void PubKinderRealViewViewController::imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
    const platform::UIImagePickerInfo& info)
{
    if (info.originalImage)
        appendPictures({ info.originalImage });
    keepCameraShot(picker, info);
    picker.dismissViewControllerAnimated(true);
}

void PubKinderRealViewViewController::imagePickerControllerDidCancel(platform::UIImagePickerController& picker)
{
    picker.dismissViewControllerAnimated(true);
}

void PubKinderRealViewViewController::kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController& picker, const KebzAssetList& assets)
{
    auto weak = weakSelf();
    // Picked photos end in appendPictures just as camera shots do, so both get the same scaling
    // and the same redraw.
    takePickedPictures(std::static_pointer_cast<AlbumCommonViewController>(shared_from_this()), picker, assets, static_cast<int32_t>(kPictureSide),
        [weak](std::vector<platform::UIImagePtr> pictures) {
            if (auto screen = weak.lock())
                screen->appendPictures(pictures);
        });
}

// Returns null when no field has the keyboard. Emoji input is then dropped, while changeKeyboard
// falls back to the page text.
std::shared_ptr<PHTextView> PubKinderRealViewViewController::focusedField() const
{
    for (const auto& caption : m_captionViews)
        if (caption->isFirstResponder())
            return caption;
    return m_contentView->isFirstResponder() ? m_contentView : nullptr;
}

void PubKinderRealViewViewController::changeKeyboard(bool emoji)
{
    auto field = focusedField();
    if (!field)
        field = m_contentView;
    // The input view belongs to this one field, so other fields keep the keyboard they had. Null
    // brings back the system keyboard.
    field->setInputView(emoji ? std::static_pointer_cast<platform::UIView>(m_emojiInputView) : nullptr);
    // Given up and taken again, so the new keyboard shows.
    field->resignFirstResponder();
    field->focus();
}

void PubKinderRealViewViewController::setEmojiFromEmojiInputView(const std::string& emoji)
{
    if (auto field = focusedField())
        field->insertText(emoji);
}

void PubKinderRealViewViewController::deleteEmoji()
{
    if (auto field = focusedField())
        field->deleteBackward();
}

// Moves the text and the strip inside the header without changing the header's own height. The
// shift stays until layoutHeader next runs, on a drag, a redraw or a tap on the picture button.
void PubKinderRealViewViewController::textViewDidBeginEditing(platform::UITextView& textView)
{
    const double width = kindergartenScreenWidth();
    if (&textView == m_contentView.get()) {
        // The page text is typed from the top, reaching down to the tool bar.
        m_tableView->setContentOffset(platform::CGPoint(0, 0));
        // With the tool bar at y = 300 the text becomes 290 tall and ends at 295, and the strip
        // moves down to 305, out from under the typing area. The floor of 35 holds when the bar
        // sits very high.
        m_contentView->setFrame(CGRect(5, 5, width - 10, std::max(35.0, m_toolView->frame().origin.y - 10)));
        CGRect pictures = m_imageBGView->frame();
        pictures.origin.y = m_contentView->frame().maxY() + 10;
        m_imageBGView->setFrame(pictures);
        return;
    }
    for (size_t row = 0; row < m_captionViews.size(); ++row) {
        if (m_captionViews[row].get() != &textView || row >= m_items.size())
            continue;
        m_items[row].record.descriptionStr = textView.text();
        // The text goes up out of sight and the edited row comes near the
        // top, above the keyboard.
        CGRect text = m_contentView->frame();
        text.origin.y = -text.size.height;
        m_contentView->setFrame(text);
        // The row's top is measured inside the strip, so moving the strip by the target less this
        // value lands the row on the target. A row at 187.5 puts the strip at 70 - 187.5 = -117.5,
        // which shows the row at 70. The first row, at 0, goes to 10.
        const double rowTop = textView.frame().origin.y;
        CGRect pictures = m_imageBGView->frame();
        pictures.origin.y = (rowTop < 50 ? 10 : 70) - rowTop;
        m_imageBGView->setFrame(pictures);
    }
}

void PubKinderRealViewViewController::setFieldsEditable(bool editable)
{
    m_contentView->setEditable(editable);
    for (const auto& caption : m_captionViews)
        caption->setEditable(editable);
}

// Dragging is the way out of the editing layout: the keyboard is given up first, then layoutHeader
// puts the shifted text and strip back. Fields are locked in between so that a touch during the
// drag can't start editing and shift them again.
void PubKinderRealViewViewController::scrollViewWillBeginDragging(platform::UIScrollView&)
{
    view()->endEditing(true);
    setFieldsEditable(false);
    layoutHeader();
}

// Typing is allowed again as soon as the finger lifts, even if the table is still gliding.
void PubKinderRealViewViewController::scrollViewDidEndDragging(platform::UIScrollView&, bool) { setFieldsEditable(true); }

void PubKinderRealViewViewController::keyboardWillShow(const platform::Notification& note)
{
    const double keyboard = platform::keyboardFrameFromUserInfo(note.userInfo, platform::UIKeyboardFrameEndUserInfoKey).size.height;
    CGRect frame = m_toolView->frame();
    // Worked out from the view's height and not from the bar's present place, so a change of
    // keyboard height while it is up doesn't add up. A view of 603, a keyboard of 258 and a bar of
    // 44 give 603 - 258 - 44 = 301.
    frame.origin.y = view()->bounds().size.height - keyboard - frame.size.height;
    auto tool = m_toolView;
    platform::animateWithDuration(composerKeyboardDuration(note), [tool, frame] { tool->setFrame(frame); });
}

// Uses the frame the keyboard starts from, which is the height the bar was lifted by. A bar at 301
// with a keyboard of 258 returns to 559, which on a screen of 667 is the resting place, 667 - 108.
// A second hide notice would add the height again, and the minimum stops that.
void PubKinderRealViewViewController::keyboardWillHide(const platform::Notification& note)
{
    const double keyboard = platform::keyboardFrameFromUserInfo(note.userInfo, platform::UIKeyboardFrameBeginUserInfoKey).size.height;
    CGRect frame = m_toolView->frame();
    // Down by the keyboard, never below the tool bar's place at rest.
    frame.origin.y = std::min(frame.origin.y + keyboard, kindergartenScreenHeight() - 108);
    auto tool = m_toolView;
    platform::animateWithDuration(composerKeyboardDuration(note), [tool, frame] { tool->setFrame(frame); });
}

// Limits count UTF-16 units, so an emoji of two units uses up two. If such an emoji takes units
// 5000 and 5001 of the page text, it is dropped whole and 4999 units remain.
void PubKinderRealViewViewController::textViewDidChange(platform::UITextView& textView)
{
    if (&textView == m_contentView.get()) {
        if (platform::utf16Length(textView.text()) > kMaxTextLength)
            m_contentView->setText(cutEditorText(textView.text(), kMaxTextLength));
        return;
    }
    for (size_t row = 0; row < m_captionViews.size(); ++row) {
        if (m_captionViews[row].get() != &textView || row >= m_items.size())
            continue;
        if (platform::utf16Length(textView.text()) > kMaxCaptionLength)
            m_captionViews[row]->setText(cutEditorText(textView.text(), kMaxCaptionLength));
        // Read back from the caption view after the cut, so the record never holds more than the
        // field shows.
        m_items[row].record.descriptionStr = m_captionViews[row]->text();
    }
}

void PubKinderRealViewViewController::deletePictureAtRow(size_t row)
{
    view()->endEditing(true);
    if (row >= m_items.size())
        return;
    // The alert removes the row it asked about, whatever happens meanwhile.
    auto image = m_items[row].image;
    const auto record = m_items[row].record;
    auto weak = weakSelf();
    platform::CustomAlertView::make(std::string("提示"), std::string("删除此条内容后不能恢复!"), std::string("取消"), std::string("确定"),
        [weak, row, image, record](bool cancelled, long) {
            auto screen = weak.lock();
            if (!screen || cancelled || row >= screen->m_items.size())
                return;
            const auto& item = screen->m_items[row];
            // By now the position may name another row. Image, id and caption must all equal the
            // copies taken when the question was asked, otherwise nothing is removed.
            if (item.image != image || item.record.picId != record.picId || item.record.descriptionStr != record.descriptionStr)
                return;
            screen->m_items.erase(screen->m_items.begin() + static_cast<std::ptrdiff_t>(row));
            screen->drawPictureRows();
        })->show();
}

// Compares the model's pictures with the rows still listed. If 11, 12 and 13 are stored and the
// rows hold 11, 13 and a new picture, the result is "12". Without a model there is nothing to
// delete and the string is empty. The model itself isn't changed.
std::string PubKinderRealViewViewController::deletedPictureIds() const
{
    if (!m_descriptionModel)
        return "";
    std::vector<int64_t> kept;
    for (const auto& item : m_items)
        if (item.record.picId > 0)
            kept.push_back(item.record.picId);
    std::string ids;
    for (const auto& picture : m_descriptionModel->descriptionPictures) {
        if (!picture || std::find(kept.begin(), kept.end(), picture->momentPicId) != kept.end())
            continue;
        ids += (ids.empty() ? "" : ",") + std::to_string(picture->momentPicId);
    }
    return ids;
}

void PubKinderRealViewViewController::submit()
{
    view()->endEditing(true);
    // One save at a time: the flag is set below and released only by uploadReport, on failure or
    // when all is through.
    if (m_saving)
        return;
    const std::string text = m_contentView->text();
    // Only a new page is refused when it has neither text nor pictures; a page being edited may be
    // sent empty.
    if (m_items.empty() && !m_isEdit && text.empty()) {
        platform::CustomAlertView::make(std::nullopt, std::string("请编辑内容"), std::nullopt, std::string("确定"))->show();
        return;
    }
    std::vector<SubmitClassMonment> records;
    int32_t newIndex = 0;
    // Taken by reference, since the number and bitmap are written into the rows themselves. Only
    // new pictures are numbered, from 1: for stored, new, stored, new the new ones get 1 and 2.
    // Each try numbers them afresh, so rows deleted after a failed save leave no gap.
    for (auto& item : m_items) {
        if (!item.record.isNotSubmitImg) {
            item.record.pictureIndex = ++newIndex;
            if (item.image && item.image->bitmap)
                item.record.image = *item.image->bitmap;
        }
        records.push_back(item.record);
    }
    m_saving = true;
    m_uploadLabels.clear();
    auto navigation = navigationController();
    m_hud = HudHelper::showMessag("", navigation ? navigation->view() : view());
    m_hud->setMode(platform::ProgressHUDMode::Determinate);
    auto check = std::make_shared<platform::UIImageView>(appImageNamed("ZoviPhotoBrowser.bundle/images/Checkmark.png"));
    m_hud->setCustomView(check);
    // Has to be read before the records are moved into the call below, after which their size
    // can't be relied on.
    const size_t total = records.size();
    auto weak = weakSelf();
    // The reports come on the save's background thread: each one moves to
    // the main queue, and a screen gone meanwhile is left alone.
    CloudManager::sharedInstance().asyncCreateSchoolArchivesTextAndPicWithTitleContent(text, std::move(records), m_descriptionModel,
        deletedPictureIds(), [weak, total](bool success, size_t count) {
            platform::dispatchAsyncMain([weak, success, count, total] {
                if (auto screen = weak.lock())
                    screen->uploadReport(success, count, total);
            });
        });
}

// Handles the three kinds of report: failure, progress and completion. Reports that arrive when no
// save is running are ignored.
void PubKinderRealViewViewController::uploadReport(bool success, size_t count, size_t total)
{
    if (!m_saving || !m_hud)
        return;
    if (!success) {
        // Releasing the flag lets submit run again, and it also makes any later report of this
        // failed save fall out at the check above.
        m_saving = false;
        m_hud->setMode(platform::ProgressHUDMode::Text);
        m_hud->setLabelText("发送失败,请检查您的网络");
        m_uploadLabels.push_back(m_hud->labelText());
        m_hud->setMargin(10);
        m_hud->hide(true, 2);
        return;
    }
    // The label names the picture now under way: with count 1 of 3 the bar stands at a third and
    // the text says 2 / 3. A page without pictures has a total of 0 and never enters here, so
    // there is no division by zero.
    if (count < total) {
        m_hud->setProgress(static_cast<double>(count) / static_cast<double>(total));
        m_hud->setLabelText(platform::stringWithFormat("正在上传: %zu / %zu", count + 1, total));
        m_uploadLabels.push_back(m_hud->labelText());
        return;
    }
    m_saving = false;
    m_hud->setMode(platform::ProgressHUDMode::CustomView);
    m_hud->hide(true, 2);
    auto navigation = navigationController();
    if (!navigation)
        return;
    // Looks for the kindergarten page anywhere in the stack, so screens lying between are popped
    // too. The loop must end right after the pop, which changes the stack being walked. If there
    // is no such page, this screen stays open.
    for (const auto& controller : navigation->viewControllers())
        if (auto page = std::dynamic_pointer_cast<KindergartenDetailViewController>(controller)) {
            page->refreshData();
            navigation->popToViewController(page, true);
            return;
        }
}

}

#include "app/features/picture_books/publish_book_exp_view_controller.h"

#include "app/features/picture_books/picture_book_homes.h"
#include "app/features/picture_books/picture_book_support.h"
#include "app/features/picture_books/ui_names.h"

#include "app/common/compose/composer_support.h"
#include "app/common/compose/picked_pictures.h"
#include "app/common/compose/topic_tool_view.h"
#include "app/common/media/audio_book_player.h"
#include "app/common/media/zovi_photo.h"
#include "app/common/share/share_card_info.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"
#include "kit/image_expand.h"
#include "kit/placeholder_text_view.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/picture_book_records.h"

#include "platform/ui/alert.h"
#include "platform/ui/animation.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/text_range.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace sprout {

using namespace picture_books;

namespace {

constexpr double kToolHeight = 44;
constexpr double kBarsHeight = 64;

}

PublishBookExpViewController::~PublishBookExpViewController()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

void PublishBookExpViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "bookId") {
        if (auto id = idValue(value))
            bookId = *id;
        return;
    }
    AlbumCommonViewController::setValue(key, value);
}

void PublishBookExpViewController::viewDidLoad()
{
    AlbumCommonViewController::viewDidLoad();
    setPageName("绘本心得");
    setTitle("发表心得");
    view()->setBackgroundColor(UIColor::whiteColor());
    auto weak = weakOf(this);
    navigationItem().setLeftBarButtonItem(UIBarButtonItem::withTitle("取消", [weak](UIControl&) {
        if (auto screen = weak.lock())
            screen->backPage();
    }));
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("发布", [weak](UIControl&) {
        if (auto screen = weak.lock())
            screen->publishBookRepayPost();
    }));
    observeComposerKeyboard(this, weak, &PublishBookExpViewController::keyboardWillShow, &PublishBookExpViewController::keyboardWillHide);
    const double W = screenWidth();
    const double height = view()->bounds().size.height;
    m_tableView = std::make_shared<platform::UITableView>(CGRect(0, 0, W, height - kBarsHeight - kToolHeight),
                                                          platform::UITableViewStyle::Grouped);
    m_tableView->setBackgroundColor(UIColor::whiteColor());
    m_tableView->setAccessibilityIdentifier("bookExperienceTable");
    m_tableView->setDataSource(std::static_pointer_cast<platform::UITableViewDataSource>(weakOf(this).lock()));
    m_tableView->setDelegate(std::static_pointer_cast<platform::UITableViewDelegate>(weakOf(this).lock()));
    view()->addSubview(m_tableView);
    // A tap anywhere on the header below the text starts typing.
    m_headerView = UIView::make<UIView>(CGRect(0, 0, W, m_tableView->frame().size.height));
    m_headerView->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([weak](platform::UITapGestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->m_text->focus();
    }));
    m_text = std::make_shared<PHTextView>(CGRect(5, 5, W - 10, 35));
    m_text->setPlaceholder("请输入绘本心得");
    m_text->setFont(UIFont::systemFontOfSize(14));
    m_text->setAccessibilityIdentifier("bookExperienceText");
    m_text->setDelegate(std::static_pointer_cast<PublishBookExpViewController>(shared_from_this()));
    m_headerView->addSubview(m_text);
    m_strip = UIView::make<UIView>(CGRect(10, m_text->frame().maxY() + 10, W, (W - 40) / 3));
    m_strip->setAccessibilityIdentifier("bookExperiencePictures");
    m_headerView->addSubview(m_strip);
    m_tableView->setTableHeaderView(m_headerView);
    m_toolView = TopicToolView::initWithFrame(CGRect(0, height - kToolHeight - kBarsHeight, W, kToolHeight));
    m_toolView->selectPictureCallBack = [weak] {
        if (auto screen = weak.lock()) {
            screen->resetView();
            screen->addImage();
        }
    };
    m_toolView->changeKeyboardCallBack = [weak](bool emoji) {
        if (auto screen = weak.lock())
            screen->changeKeyboard(emoji);
    };
    view()->addSubview(m_toolView);
    m_pictures.clear();
    m_canOpenAudioView = false;
}

void PublishBookExpViewController::viewWillAppear(bool animated)
{
    AlbumCommonViewController::viewWillAppear(animated);
    // Back from the viewer: a picture deselected there leaves the strip.
    if (m_selections.empty())
        return;
    const auto marks = m_selections;
    m_selections.clear();
    if (marks.size() != m_pictures.size() || std::all_of(marks.begin(), marks.end(), [](bool kept) { return kept; }))
        return;
    for (size_t i = marks.size(); i-- > 0;)
        if (!marks[i])
            m_pictures.erase(m_pictures.begin() + static_cast<std::ptrdiff_t>(i));
    refreshImageButton();
}

void PublishBookExpViewController::viewDidAppear(bool animated)
{
    AlbumCommonViewController::viewDidAppear(animated);
    LumoAudioBookListView::dismissAudioBookListView();
}

void PublishBookExpViewController::viewDidDisappear(bool animated)
{
    AlbumCommonViewController::viewDidDisappear(animated);
    if (m_canOpenAudioView)
        m_canOpenAudioView = false;
    else
        LumoAudioBookListView::showAudioBookListView();
}

void PublishBookExpViewController::resetView()
{
    view()->endEditing(true);
    m_text->resignFirstResponder();
    // Out of editing the text takes the height of what it holds (never
    // less than a line to tap), and the strip follows it.
    const double width = m_text->frame().size.width;
    const double textHeight = MyHelper::textFrameWithString(m_text->text(), static_cast<float>(width - 16), 14).height;
    m_text->setFrame(CGRect(5, 5, width, std::max(35.0, textHeight + 16)));
    placeStrip();
}

void PublishBookExpViewController::textViewDidBeginEditing(platform::UITextView&)
{
    // While typing the text reaches down to the tool bar, from the top.
    m_tableView->setContentOffset(CGPoint(0, 0));
    m_text->setFrame(CGRect(5, 5, m_text->frame().size.width, std::max(35.0, m_toolView->frame().origin.y - 10)));
    // The header is not handed to the table again here: that would take the
    // text out of the window and end the typing it begins.
    CGRect strip = m_strip->frame();
    strip.origin.y = m_text->frame().maxY() + 10;
    m_strip->setFrame(strip);
}

void PublishBookExpViewController::scrollViewWillBeginDragging(platform::UIScrollView&)
{
    resetView();
    m_text->setEditable(false);
}

void PublishBookExpViewController::scrollViewDidEndDragging(platform::UIScrollView&, bool) { m_text->setEditable(true); }

void PublishBookExpViewController::placeStrip()
{
    CGRect strip = m_strip->frame();
    strip.origin.y = m_text->frame().maxY() + 10;
    m_strip->setFrame(strip);
    // The header reaches at least to the table's foot (so a tap below the
    // text lands on it) and past the pictures when there are some; it is
    // handed to the table again so the table scrolls over all of it.
    double height = std::max(m_tableView->frame().size.height, m_text->frame().maxY());
    if (!m_pictures.empty())
        height = std::max(height, strip.maxY() + 15);
    CGRect header = m_headerView->frame();
    header.size.height = height;
    m_headerView->setFrame(header);
    m_tableView->setTableHeaderView(m_headerView);
}

void PublishBookExpViewController::keyboardWillShow(const platform::Notification& note)
{
    const double keyboard = platform::keyboardFrameFromUserInfo(note.userInfo, platform::UIKeyboardFrameEndUserInfoKey).size.height;
    CGRect frame = m_toolView->frame();
    frame.origin.y = view()->bounds().size.height - keyboard - frame.size.height;
    moveToolView(frame, note);
}

void PublishBookExpViewController::keyboardWillHide(const platform::Notification& note)
{
    CGRect frame = m_toolView->frame();
    frame.origin.y = composerToolBarYAfterKeyboard(*m_toolView, *view(), note);
    moveToolView(frame, note);
}

void PublishBookExpViewController::moveToolView(const CGRect& frame, const platform::Notification& note)
{
    auto tool = m_toolView;
    platform::animateWithDuration(composerKeyboardDuration(note), [tool, frame] { tool->setFrame(frame); });
}

// --- Text and emoji ------------------------------------------------------------------

bool PublishBookExpViewController::textViewShouldChangeTextInRange(platform::UITextView& textView, platform::NSRange range,
                                                                    const std::string& replacement)
{
    // Typing and pasting stop at 5000 characters, cut between whole
    // characters so no half of a pair is left.
    const size_t current = platform::utf16Length(textView.text());
    const size_t removed = std::min<size_t>(range.length, current);
    const size_t room = kMaxTyped - std::min(kMaxTyped, current - removed);
    if (platform::utf16Length(replacement) <= room)
        return true;
    const std::string fitted = cutToUtf16Units(replacement, room);
    if (!fitted.empty())
        textView.replaceRange(range, fitted);
    return false;
}

std::shared_ptr<EmojiInputView> PublishBookExpViewController::emojiInputView()
{
    if (!m_emojiInputView)
        m_emojiInputView = makeEmojiKeyboardFor(weakOf(this));
    return m_emojiInputView;
}

void PublishBookExpViewController::changeKeyboard(bool emoji)
{
    m_text->setInputView(emoji ? std::static_pointer_cast<UIView>(emojiInputView()) : nullptr);
    if (m_text->isFirstResponder())
        m_text->resignFirstResponder();
    m_text->focus();
}

void PublishBookExpViewController::setEmojiFromEmojiInputView(const std::string& emoji) { m_text->insertText(emoji); }

void PublishBookExpViewController::deleteEmoji() { m_text->deleteBackward(); }

void PublishBookExpViewController::sendEmojiMessage() { publishBookRepayPost(); }

// --- Pictures ------------------------------------------------------------------------

void PublishBookExpViewController::addImage()
{
    resetView();
    if (m_pictures.size() >= kMaxPictures) {
        platform::CustomAlertView::make("提示", "最多只可选择3张照片", "我知道了", std::nullopt)->show();
        return;
    }
    auto weak = weakOf(this);
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, std::string("拍一张"), { "从手机相册选择" },
        std::string("取消"), [weak](platform::UIActionSheet&, long index) {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (index == 0) {
                // Only a picker shown keeps the audio overlay away.
                screen->m_canOpenAudioView = true;
                presentCameraPicker(screen, std::static_pointer_cast<platform::UIImagePickerControllerDelegate>(screen));
                if (!screen->presentedViewController())
                    screen->m_canOpenAudioView = false;
            } else if (index == 1 && MyHelper::hasPermissionForPhotoGallery()) {
                screen->m_canOpenAudioView = true;
                screen->maxSeletedCount = static_cast<int64_t>(kMaxPictures - screen->m_pictures.size());
                screen->chooseFromPhotos();
            }
        });
    sheet->showInView(view());
}

void PublishBookExpViewController::imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
                                                                                       const platform::UIImagePickerInfo& info)
{
    addPicture(info.originalImage);
    keepCameraShot(picker, info);
    picker.dismissViewControllerAnimated(true);
}

void PublishBookExpViewController::imagePickerControllerDidCancel(platform::UIImagePickerController& picker)
{
    picker.dismissViewControllerAnimated(true);
}

void PublishBookExpViewController::kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController& picker,
                                                                              const KebzAssetList& assets)
{
    // The assets are read off the main thread; the list changes on it.
    auto weak = weakOf(this);
    takePickedPictures(std::static_pointer_cast<AlbumCommonViewController>(shared_from_this()), picker, assets, kPictureSide,
        [weak](std::vector<platform::UIImagePtr> pictures) {
            if (auto screen = weak.lock())
                screen->addPictures(pictures);
        });
}

void PublishBookExpViewController::addPictures(const std::vector<platform::UIImagePtr>& images)
{
    for (const auto& image : images)
        if (image && m_pictures.size() < kMaxPictures)
            m_pictures.push_back(UIImageExpand::scaleImage(image, kPictureSide));
    refreshImageButton();
}

void PublishBookExpViewController::refreshImageButton()
{
    for (const auto& old : std::vector<std::shared_ptr<UIView>>(m_strip->subviews()))
        old->removeFromSuperview();
    const double side = (screenWidth() - 40) / 4;
    auto weak = weakOf(this);
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        auto thumb = UIButton::buttonWithType(UIButtonType::Custom);
        thumb->setFrame(CGRect((side + 10) * static_cast<double>(i), 10, side, side));
        thumb->setImage(m_pictures[i], UIControlStateNormal);
        thumb->setTag(kFirstPictureTag + static_cast<int64_t>(i));
        thumb->setAccessibilityIdentifier("bookExperiencePicture" + std::to_string(i + 1));
        thumb->addTarget([weak](UIControl& sender) {
            if (auto screen = weak.lock())
                screen->showPicture(sender.tag() - kFirstPictureTag);
        }, UIControlEventTouchUpInside);
        m_strip->addSubview(thumb);
    }
}

void PublishBookExpViewController::showPicture(int64_t index)
{
    if (index < 0 || index >= static_cast<int64_t>(m_pictures.size()))
        return;
    resetView();
    photos.clear();
    thumbs.clear();
    for (const auto& picture : m_pictures) {
        photos.push_back(ZoviPhoto::photoWithImage(picture));
        thumbs.push_back(ZoviPhoto::photoWithImage(picture));
    }
    m_selections.assign(m_pictures.size(), true);
    // The viewer fades the audio bar as it comes, before this screen's
    // disappearing would show it again over the pictures: leaving for the
    // viewer keeps the bar away, as leaving for a picker does.
    m_canOpenAudioView = true;
    if (!openPhotoBrowser(static_cast<size_t>(index), true))
        m_canOpenAudioView = false;
}

// --- Publishing and leaving ----------------------------------------------------------

void PublishBookExpViewController::publishBookRepayPost()
{
    resetView();
    if (m_publishing)
        return;
    const std::string text = m_text->text();
    const size_t length = platform::utf16Length(text);
    if (length < 5) {
        platform::CustomAlertView::make("提示", "绘本心得内容太少了", "确定", std::nullopt)->show();
        return;
    }
    if (length > 500) {
        platform::CustomAlertView::make("提示", "绘本心得内容太多了", "确定", std::nullopt)->show();
        return;
    }
    m_publishing = true;
    PictureBookReply reply;
    reply.content = text;
    reply.bookId = bookId;
    auto hud = HudHelper::showMessag("", view());
    auto weak = weakOf(this);
    CloudManager::sharedInstance().asyncPostSaveBookCommentByreplyInfo(reply, m_pictures, [weak, hud](bool saved, CMErrorPtr) {
        if (hud)
            hud->hide(true);
        auto screen = weak.lock();
        if (!screen)
            return;
        screen->m_publishing = false;
        if (!saved) {
            HudHelper::showError("发布失败", screen->view(), 1);
            return;
        }
        HudHelper::showSuccess("发布成功", screen->view(), 1);
        if (auto navigation = screen->navigationController())
            navigation->popViewControllerAnimated(true);
    });
}

void PublishBookExpViewController::backPage()
{
    resetView();
    auto navigation = navigationController();
    if (!navigation)
        return;
    // Nothing typed or picked is thrown away without asking.
    if (m_text->text().empty() && m_pictures.empty()) {
        navigation->popViewControllerAnimated(true);
        return;
    }
    auto weak = weakOf(this);
    platform::CustomAlertView::make(std::nullopt, platform::localizedString("Exit the editor?"), platform::localizedString("Cancel"),
        platform::localizedString("Exit"), [weak](bool, long index) {
            auto screen = weak.lock();
            if (screen && index == 1 && screen->navigationController())
                screen->navigationController()->popViewControllerAnimated(true);
        })->show();
}

void registerPublishBookExpScreen()
{
    ScreenRegistry::shared().registerScreen(PublishBookExpViewController::kClassName, [](const nlohmann::json& arguments) {
        auto screen = std::make_shared<PublishBookExpViewController>();
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                screen->setValue(key, value);
        return std::static_pointer_cast<platform::UIViewController>(screen);
    }, { "bookId" });
}

}

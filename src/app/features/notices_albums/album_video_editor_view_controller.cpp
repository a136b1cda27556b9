/*
 * Runs the screen that writes a class album with one video, either new or an edit of an existing
 * one. The fields are filled through setValue before viewDidLoad reads them; after that the
 * recorder's hand-back and removeVideo change them, with m_imgTempArray holding the cover that the
 * table shows. Publishing goes from publishAlbumVedio, which checks the description and video, to
 * sendContent, which reads the files and chooses between the create and edit requests.
 * m_isEditVedio decides whether an edit uploads files, and m_sending keeps a second request from
 * starting while one is under way.
 */
#include "app/features/notices_albums/album_video_editor_view_controller.h"

#include "app/features/notices_albums/album_address.h"
#include "app/features/notices_albums/album_editing.h"
#include "app/features/notices_albums/album_video_editor_parts.h"
#include "app/features/notices_albums/notices_support.h"

#include "app/common/media/video_record_hand_back.h"
#include "app/common/navigation_controllers.h"
#include "app/common/share/share_card_info.h"

#include "kit/hud_helper.h"
#include "kit/placeholder_text_view.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/class_moment_records.h"
#include "core/model/json_mapper.h"
#include "core/model/simple_class_model.h"

#include "platform/foundation/paths.h"
#include "platform/media/image_codec.h"
#include "platform/media/image_loader.h"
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

#include <algorithm>

namespace sprout {

namespace {

// Height of the tool bar only; the 108 in viewDidLoad is a separate number that sets where the
// table ends and the bar begins.
constexpr double kVideoEditorBarHeight = 44;

double albumEditorScreenHeight()
{
    return platform::UIScreen::mainScreen().bounds().size.height;
}

// A local file the recorder wrote, decoded as a picture; null when it does
// not read.
platform::UIImagePtr albumLocalPicture(const std::string& address)
{
    // Gives null for an address that is no local file, which is how loadCover knows to try the
    // server.
    auto path = albumLocalPath(address);
    if (!path)
        return nullptr;
    auto decoded = platform::decodeImageFromFile(*path);
    if (!decoded)
        return nullptr;
    return platform::UIImage::imageWithImage(std::move(decoded).value());
}

}

// The keyboard observers were registered under this pointer, so they must be removed before it
// becomes invalid.
EditAlbumVedioViewController::~EditAlbumVedioViewController()
{
    platform::NotificationCenter::defaultCenter().removeObserver(this);
}

// Works only while a shared_ptr owns the screen, so it can't be used in the constructor or
// destructor. Stored callbacks take this pointer so that they don't keep the screen alive.
std::weak_ptr<EditAlbumVedioViewController> EditAlbumVedioViewController::weakSelf()
{
    return std::static_pointer_cast<EditAlbumVedioViewController>(shared_from_this());
}

// Takes a value only when both key and type fit; one of the wrong type leaves the field as it was.
// Apart from the album detail, values also go on to the base class, whether they were taken or
// not.
void EditAlbumVedioViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    auto number = noticesIntegerValue(value);
    // isEditAlbum and momentId need an integer, and any integer but 0 turns isEditAlbum on.
    if (key == "videoPath" && value.is_string())
        videoPath = value.get<std::string>();
    else if (key == "thumbnailPath" && value.is_string())
        thumbnailPath = value.get<std::string>();
    else if (key == "videoContent" && value.is_string())
        videoContent = value.get<std::string>();
    else if (key == "content" && value.is_string())
        content = value.get<std::string>();
    else if (key == "isEditAlbum" && number)
        isEditAlbum = *number != 0;
    else if (key == "momentId" && number)
        momentId = *number;
    else if (key == "classAlbumDetailResponse" && value.is_object()) {
        // The detail is turned into an object here and is the one value not handed to the base
        // class.
        classAlbumDetailResponse = objectWithKeyValues<ClassAlbumDetailResponse>(value);
        return;
    }
    BaseViewController::setValue(key, value);
}

// Builds the table, bar and description field. The order matters at the end: loadCover reloads the
// table and setToolViewCallBack uses the bar and the field, so all of them must exist by then.
void EditAlbumVedioViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(platform::UIColor::whiteColor());
    const double width = noticesScreenWidth();
    const double height = view()->bounds().height();
    // Stays false until the user removes the video, so an edit of the text alone uploads no files.
    m_isEditVedio = false;
    m_tableView = std::make_shared<platform::UITableView>(CGRect(0, 0, width, height - 108));
    m_tableView->setBackgroundColor(platform::UIColor::whiteColor());
    m_tableView->setSeparatorStyle(platform::UITableViewCellSeparatorStyle::None);
    m_tableView->setTableFooterView(std::make_shared<platform::UIView>());
    // The delegate casts need a shared pointer; it lives only to the end of this method, while the
    // callbacks below use the weak one.
    auto self = weakSelf().lock();
    m_tableView->setDataSource(std::static_pointer_cast<platform::UITableViewDataSource>(self));
    m_tableView->setDelegate(std::static_pointer_cast<platform::UITableViewDelegate>(self));
    view()->addSubview(m_tableView);

    auto weak = weakSelf();
    navigationItem().setLeftBarButtonItem(platform::UIBarButtonItem::withTitle("取消", [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->cancelEdit();
    }));
    navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withTitle("发布", [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->publishAlbumVedio();
    }));
    auto& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(this, platform::UIKeyboardWillShowNotification, [weak](const platform::Notification& note) {
        if (auto screen = weak.lock())
            screen->keyboardWillShow(note);
    });
    center.addObserver(this, platform::UIKeyboardWillHideNotification, [weak](const platform::Notification& note) {
        if (auto screen = weak.lock())
            screen->keyboardWillHide(note);
    });
    m_imgTempArray.clear();

    const double screenHeight = albumEditorScreenHeight();
    m_headerView = std::make_shared<platform::UIView>(CGRect(0, 0, width, screenHeight - 208));
    // The header is taller than the text once resetView has shrunk the field, so a tap below the
    // text also starts editing.
    m_headerView->onTap = [weak] {
        if (auto screen = weak.lock())
            screen->m_contentView->becomeFirstResponder();
    };
    m_toolView = EditAudioToolBarView::initWithFrame(CGRect(0, height - 108, width, kVideoEditorBarHeight));
    view()->addSubview(m_toolView);
    m_contentView = std::make_shared<PHTextView>(CGRect(5, 10, width - 10, screenHeight - 228));
    m_contentView->setPlaceholder(kNoDescription);
    m_contentView->setFont(platform::UIFont::systemFontOfSize(14));
    m_contentView->setAccessibilityIdentifier("videoDescription");
    m_contentView->setDelegate(std::static_pointer_cast<platform::UITextViewDelegate>(self));
    // Read only here: a content value that arrives later doesn't reach the field.
    m_contentView->setText(content);
    m_headerView->addSubview(m_contentView);
    m_tableView->setTableHeaderView(m_headerView);

    if (!thumbnailPath.empty())
        loadCover(thumbnailPath);
    setToolViewCallBack();
}

// Shows a cover from the recorder's file at once, or else fetches it from the server. Until a
// picture is there the table has no row.
void EditAlbumVedioViewController::loadCover(const std::string& address)
{
    if (auto local = albumLocalPicture(address)) {
        m_imgTempArray = { local };
        m_tableView->reloadData();
        return;
    }
    // An edited album's cover comes from the server, only from our hosts.
    auto remote = albumServerFileAddress(address);
    if (!remote)
        return;
    auto weak = weakSelf();
    // The address is kept to be compared on arrival. If the user has removed the video or recorded
    // another meanwhile, thumbnailPath differs and the late picture is dropped instead of covering
    // the new state.
    platform::ImageLoader::shared().loadImage(*remote, platform::ImageLoaderOptions::RetryFailed, [weak, address](const platform::ImagePtr& image) {
        auto screen = weak.lock();
        if (!screen || !image || screen->thumbnailPath != address)
            return;
        screen->m_imgTempArray = { platform::UIImage::imageWithImage(*image) };
        screen->m_tableView->reloadData();
    });
}

// Connects the bar to the screen. The screen owns the bar and the bar keeps these blocks, so they
// hold the screen weakly.
void EditAlbumVedioViewController::setToolViewCallBack()
{
    auto weak = weakSelf();
    m_toolView->sendAlbumVedioBlock = [weak] {
        if (auto screen = weak.lock())
            screen->recordVideo();
    };
    m_toolView->changeKeyboardCallBack = [weak](bool usingEmotion) {
        auto screen = weak.lock();
        if (!screen)
            return;
        // The emoji view is made at its first use and kept for later switches.
        if (usingEmotion && !screen->m_emojiInputView) {
            screen->m_emojiInputView = EmojiInputView::init();
            screen->m_emojiInputView->changeEmojiCategoryByIndex(0);
            screen->m_emojiInputView->setDelegate(std::static_pointer_cast<EmojiInputViewDelegate>(screen));
        }
        auto& input = *screen->m_contentView;
        // A null input view brings back the system keyboard.
        input.setInputView(usingEmotion ? screen->m_emojiInputView : nullptr);
        // Focus is given up and taken again so that the field comes up with the new keyboard;
        // without focus before, the switch simply starts editing.
        if (input.isFirstResponder())
            input.resignFirstResponder();
        input.becomeFirstResponder();
    };
    // An album that already has a cover must lose its video through removeVideo before another can
    // be recorded.
    if (!thumbnailPath.empty())
        m_toolView->setVedioBtnEnable(false);
}

// --- The video -------------------------------------------------------------------

int64_t EditAlbumVedioViewController::tableViewNumberOfRowsInSection(platform::UITableView&, int64_t)
{
    // One row while a cover is held, else none; the code that fills m_imgTempArray puts in a
    // single picture.
    return static_cast<int64_t>(m_imgTempArray.size());
}

std::shared_ptr<platform::UITableViewCell> EditAlbumVedioViewController::tableViewCellForRowAtIndexPath(platform::UITableView& table, const NSIndexPath&)
{
    auto cell = EditAlbumVedioCell::cellWithTableView(table);
    cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
    cell->setCommentImage(m_imgTempArray.empty() ? nullptr : m_imgTempArray.front());
    auto weak = weakSelf();
    // Set on every call because the cell may be a reused one. The handlers hold the screen weakly,
    // since the screen owns the table.
    cell->commentImgVHandle = [weak] {
        if (auto screen = weak.lock())
            screen->playVideo();
    };
    cell->deleteImgHandle = [weak] {
        if (auto screen = weak.lock())
            screen->removeVideo();
    };
    return cell;
}

// Opens the recorder, which is found by name in the registry; without it, or outside a navigation
// controller, nothing happens beyond the keyboard going away.
void EditAlbumVedioViewController::recordVideo()
{
    m_contentView->resignFirstResponder();
    auto recorder = ScreenRegistry::shared().instantiate("LumoRecordVideoViewController");
    if (!recorder || !navigationController())
        return;
    // The result can come back only through this interface, so the block has to be set before the
    // recorder is shown.
    if (auto handBack = std::dynamic_pointer_cast<LumoRecordVideoHandBack>(recorder)) {
        auto weak = weakSelf();
        handBack->lumoRecordVideoCompateBlock = [weak](const std::string& video, const std::string& thumbnail) {
            if (auto screen = weak.lock())
                screen->videoRecorded(video, thumbnail);
        };
    }
    navigationController()->pushViewController(recorder, false);
}

// Takes over the two files from the recorder. videoContent belonged to the previous video and is
// cleared with its cover. If the thumbnail can't be decoded the paths are still kept, but the
// table shows no row.
void EditAlbumVedioViewController::videoRecorded(const std::string& video, const std::string& thumbnail)
{
    videoPath = video;
    thumbnailPath = thumbnail;
    videoContent.clear();
    m_imgTempArray.clear();
    if (auto cover = albumLocalPicture(thumbnail))
        m_imgTempArray.push_back(cover);
    m_tableView->reloadData();
    m_toolView->setVedioBtnEnable(false);
}

// Forgets the video and lets the user record again. Setting m_isEditVedio makes a later edit
// upload new files, and the empty videoPath stops publishing until there is one. Clearing
// thumbnailPath also makes loadCover ignore a cover still on its way.
void EditAlbumVedioViewController::removeVideo()
{
    view()->endEditing(true);
    m_isEditVedio = true;
    videoPath.clear();
    thumbnailPath.clear();
    videoContent.clear();
    m_imgTempArray.clear();
    m_toolView->setVedioBtnEnable(true);
    m_tableView->reloadData();
}

void EditAlbumVedioViewController::playVideo()
{
    view()->endEditing(true);
    if (videoPath.empty())
        return;
    // A recording plays from its file; an album's video is fetched first,
    // only from our own hosts.
    std::string address = videoPath;
    // For a local file the player gets videoContent as its second value; for a server video both
    // values are the checked address.
    std::string source = videoContent;
    if (!albumIsLocalFile(videoPath)) {
        auto remote = albumServerFileAddress(videoPath);
        if (!remote)
            return;
        address = *remote;
        source = *remote;
    }
    auto player = ScreenRegistry::shared().instantiate("LumoVideoPlayViewController", { { "videoURL", address }, { "content", source } });
    if (!player)
        return;
    // The player gets a navigation controller of its own, with the bar hidden, and is presented
    // over the editor.
    auto wrapper = RootNavigationViewController::make(player);
    wrapper->setNavigationBarHidden(true, false);
    presentViewController(wrapper, false);
}

// --- The description ---------------------------------------------------------------

void EditAlbumVedioViewController::textViewDidChange(platform::UITextView& textView)
{
    // The limit counts UTF-16 units, not characters: an emoji outside the basic plane counts as
    // two. The text is set again only when it is over the limit.
    if (platform::utf16Length(textView.text()) > kMaxDescription)
        textView.setText(cutToUtf16Units(textView.text(), kMaxDescription));
}

void EditAlbumVedioViewController::textViewDidBeginEditing(platform::UITextView&)
{
    // Scrolls to the top and fits the field between the top and the tool bar, with 5 free at each
    // end. With the bar at 300 the field is 290 high and runs from 5 to 295. The bar's position at
    // this moment counts, and the height can't fall below 0.
    m_tableView->setContentOffset(platform::CGPoint(0, 0), false);
    CGRect frame = m_contentView->frame();
    frame.origin.y = 5;
    frame.size.height = std::max(m_toolView->frame().minY() - 10, 0.0);
    m_contentView->setFrame(frame);
}

// Shrinks or grows the field to its text, undoing the size set for editing. The text is measured
// 16 narrower than the field and 16 is added to its height, so a text 34 high gives a field of 50.
void EditAlbumVedioViewController::resetView()
{
    CGRect frame = m_contentView->frame();
    const double text = MyHelper::textFrameWithString(m_contentView->text(), static_cast<float>(frame.width() - 16), 14).height;
    frame.size.height = text + 16;
    m_contentView->setFrame(frame);
    CGRect header = m_headerView->frame();
    // The header grows when a long text needs it but is never made smaller here.
    header.size.height = std::max(header.height(), frame.maxY());
    m_headerView->setFrame(header);
    // Setting the header again makes the table take up its new height.
    m_tableView->setTableHeaderView(m_headerView);
}

// The field is locked during the drag so that the finger scrolls the page instead of editing.
// scrollViewDidEndDragging must unlock it, or the description would stay read-only.
void EditAlbumVedioViewController::scrollViewWillBeginDragging(platform::UIScrollView&)
{
    m_contentView->setEditable(false);
    resetView();
}

void EditAlbumVedioViewController::scrollViewDidEndDragging(platform::UIScrollView&, bool)
{
    m_contentView->setEditable(true);
}

// Puts the bar on top of the keyboard. The position is worked out from the view's height and not
// from the bar's last place, so a second notice with another keyboard height doesn't add up. With
// a view 600 high, a keyboard of 216 and a bar of 44, the bar goes to 340.
void EditAlbumVedioViewController::keyboardWillShow(const platform::Notification& notification)
{
    const CGRect keyboard = platform::keyboardFrameFromUserInfo(notification.userInfo, platform::UIKeyboardFrameEndUserInfoKey);
    CGRect frame = m_toolView->frame();
    frame.origin.y = view()->bounds().height() - keyboard.height() - frame.height();
    m_toolView->setFrame(frame);
}

// Moves the bar down by the keyboard's height, from 340 to 556 in the example above. This is
// relative, so it counts on keyboardWillShow having run with the same height.
void EditAlbumVedioViewController::keyboardWillHide(const platform::Notification& notification)
{
    const CGRect keyboard = platform::keyboardFrameFromUserInfo(notification.userInfo, platform::UIKeyboardFrameEndUserInfoKey);
    CGRect frame = m_toolView->frame();
    frame.origin.y += keyboard.height();
    m_toolView->setFrame(frame);
}

// Emoji go in at the cursor, and only while the field has focus; deleteEmoji keeps the same rule.
void EditAlbumVedioViewController::setEmojiFromEmojiInputView(const std::string& emoji)
{
    if (m_contentView->isFirstResponder())
        m_contentView->insertText(emoji);
}

void EditAlbumVedioViewController::deleteEmoji()
{
    if (m_contentView->isFirstResponder())
        m_contentView->deleteBackward();
}

// The emoji keyboard's send key takes the same path as the button in the navigation bar, with the
// same checks.
void EditAlbumVedioViewController::sendEmojiMessage()
{
    publishAlbumVedio();
}

// --- Leaving and publishing ---------------------------------------------------------

void EditAlbumVedioViewController::cancelEdit()
{
    view()->endEditing(true);
    auto weak = weakSelf();
    // The screen closes only from this callback. It may run after the screen has gone, hence the
    // weak pointer.
    albumAskToLeaveEditor([weak] {
        auto screen = weak.lock();
        if (!screen)
            return;
        screen->m_contentView->resignFirstResponder();
        if (screen->navigationController())
            screen->navigationController()->popViewControllerAnimated(true);
    });
}

// Checks the description first and then the video, so with both lacking the user sees only the
// message about the description. Only an empty text is refused; one made of spaces passes.
void EditAlbumVedioViewController::publishAlbumVedio()
{
    resetView();
    if (m_contentView->text().empty()) {
        HudHelper::showMessage(kNoDescription, view());
        return;
    }
    // An edited album passes with the server address it came with, as long as the video wasn't
    // removed.
    if (videoPath.empty()) {
        HudHelper::showMessage(kNoVideo, view());
        return;
    }
    sendContent();
}

// Reads the files if needed, then starts one request and leaves the rest to outcome. The checks
// that can stop it come before the progress view and m_sending are set, so an early return leaves
// nothing to undo.
void EditAlbumVedioViewController::sendContent()
{
    if (m_sending)
        return;
    view()->endEditing(true);
    // A new video goes up whole: the recorder's own files, read now.
    std::optional<std::string> video;
    std::optional<std::string> cover;
    // A new album always uploads. An edit does so only after removeVideo; otherwise both files
    // stay empty optionals and the request carries the text and detail alone.
    const bool sendsVideo = !isEditAlbum || m_isEditVedio;
    if (sendsVideo) {
        auto videoFile = albumLocalPath(videoPath);
        auto coverFile = albumLocalPath(thumbnailPath);
        video = videoFile ? platform::readFileContents(*videoFile) : std::nullopt;
        cover = coverFile ? platform::readFileContents(*coverFile) : std::nullopt;
        // Both files must be readable and hold data; a video without its cover isn't sent.
        if (!video || !cover || video->empty() || cover->empty()) {
            HudHelper::showMessage(kNoVideo, view());
            return;
        }
    }
    auto hud = HudHelper::showMessag("", view());
    // Set before the request starts, because outcome is what clears it.
    m_sending = true;
    auto weak = weakSelf();
    // Holds the progress view strongly and the screen weakly: if the screen has gone, the progress
    // view is still hidden. After a failure the editor stays open with its text and video, and
    // with m_sending cleared the user can publish again.
    auto outcome = [weak, hud](bool success, uint64_t) {
        auto screen = weak.lock();
        if (screen)
            screen->m_sending = false;
        if (!hud)
            return;
        if (!success) {
            hud->setMode(platform::ProgressHUDMode::Text);
            hud->setLabelText(kSendFailed);
            hud->setMargin(10);
            hud->hide(true, 2);
            return;
        }
        hud->setMode(platform::ProgressHUDMode::CustomView);
        hud->hide(true, 2);
        // Only success leaves the editor, and only if the screen still exists.
        if (screen)
            albumReturnToList(*screen);
    };
    auto& manager = CloudManager::sharedInstance();
    if (isEditAlbum) {
        // Works on a copy, so a failed edit leaves the stored detail unchanged. Without a stored
        // detail an empty one is used.
        ClassAlbumDetailResponse detail = classAlbumDetailResponse ? *classAlbumDetailResponse : ClassAlbumDetailResponse();
        // A momentId of 0 counts as not given, and the one received through setValue takes its
        // place.
        if (detail.momentId == 0)
            detail.momentId = momentId;
        detail.content = m_contentView->text();
        manager.asyncEditVedioClassAlbumCreateRequestMoment(video, cover, detail, outcome);
        return;
    }
    ClassAlbumCreateRequest request;
    auto current = SimpleClassModel::getCurrentSimpleClass();
    // Without a current class the request goes out with class 0.
    request.classId = current ? current->classId : 0;
    request.content = m_contentView->text();
    request.albumType = kVideoAlbum;
    manager.asyncPostClassAlbumCreateRequestMoment(video, cover, request, outcome);
}

}

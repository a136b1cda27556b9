/*
 * Shows one class album: it loads the detail, lays out the pictures or the single video in a grid
 * between a header and a footer, and handles comments, sharing, editing and deleting. viewDidLoad
 * creates the grid and, outside the school archives, the reply bar before the load starts, because
 * detailArrived works on both. m_detail stays null until a load succeeds, so the methods that act
 * on the album check it first. Changes to comments or to the fold alter the data and then reload
 * the whole grid. Callbacks hold the screen weakly and do nothing to it once it is gone.
 */
#include "app/features/notices_albums/album_detail_view_controller.h"

#include "app/features/notices_albums/album_address.h"
#include "app/features/notices_albums/album_collection_view_cell.h"
#include "app/features/notices_albums/album_footer_reusable_view.h"
#include "app/features/notices_albums/album_header_reusable_view.h"
#include "app/features/notices_albums/class_notice_delete_view_controller.h"
#include "app/features/notices_albums/moment_reply_bar.h"
#include "app/features/notices_albums/notices_support.h"

#include "app/common/app_image.h"
#include "app/common/class_moment/class_moment_list.h"
#include "app/common/comment_bar/comment_tool_view.h"
#include "app/common/media/zovi_photo.h"
#include "app/common/navigation_controllers.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/class_moment_records.h"
#include "core/model/json_mapper.h"
#include "core/model/user_profile.h"

#include "platform/media/image_loader.h"
#include "platform/ui/alert.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/image.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_range.h"

#include <algorithm>

namespace sprout {

namespace {

constexpr int64_t kShareKindAlbum = 3;

// Gives 0 without an account or profile, which rightItemClick treats like any type other than 2
// and 3: sharing only.
int64_t albumUserType()
{
    auto account = CloudManager::sharedInstance().currentAccount();
    return account && account->userProfile ? account->userProfile->userType : 0;
}

}

// Needs a shared_ptr that already owns the screen, so it cannot be used from the constructor.
std::weak_ptr<AlbumDetailViewController> AlbumDetailViewController::weakSelf()
{
    return std::static_pointer_cast<AlbumDetailViewController>(shared_from_this());
}

AlbumDetailViewController::AlbumDetailViewController()
    : MomentDetailScreen({ kPlaceholder, platform::localizedString("Delete"), platform::localizedString("Cancel"), kDeleteFailed })
{
}

void AlbumDetailViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(platform::UIColor::whiteColor());
    ensureCollectionView();
    // The flag is read while the view loads and has to be set before that. In the archives no bar
    // is made here, which is why detailArrived tests toolView() before using it.
    if (!isFromSchoolArchives()) {
        ensureToolView();
        view()->addSubview(toolView());
    }
    setTitle(platform::localizedString("Album Detail"));
    auto weak = weakSelf();
    navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withImage(appImageNamed("detail_more"), [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->rightItemClick();
    }));
    loadData();
    if (!isFromSchoolArchives())
        setToolViewCallBack();
}

void AlbumDetailViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // The grid's pictures stay on disk; memory goes back when the album is left.
    platform::ImageLoader::shared().clearMemory();
}

void AlbumDetailViewController::ensureCollectionView()
{
    // A second call must not put another grid on the view.
    if (m_collectionView)
        return;
    auto layout = std::make_shared<UICollectionViewFlowLayout>();
    layout->setMinimumInteritemSpacing(1);
    layout->setMinimumLineSpacing(2);
    // Room for the reply bar is left only where there is one; in the archives the grid takes that
    // strip as well.
    const double height = view()->bounds().height() - kMomentTopBarsHeight - (isFromSchoolArchives() ? 0 : kMomentReplyBarHeight);
    m_collectionView = std::make_shared<UICollectionView>(CGRect(0, 0, noticesScreenWidth(), height), layout);
    m_collectionView->setAlwaysBounceVertical(true);
    m_collectionView->setBackgroundColor(platform::UIColor::whiteColor());
    auto self = weakSelf().lock();
    m_collectionView->setDataSource(std::static_pointer_cast<platform::UICollectionViewDataSource>(self));
    m_collectionView->setDelegate(std::static_pointer_cast<platform::UICollectionViewDelegate>(
        std::static_pointer_cast<platform::UICollectionViewDelegateFlowLayout>(self)));
    // The three identifiers registered here are the ones the data source methods dequeue with, and
    // the classes are the ones they cast to. A mismatch makes those casts return null.
    m_collectionView->registerClass<AlbumCollectionViewCell>(kCellIdentifier);
    m_collectionView->registerClassForSupplementaryViewOfKind([] { return AlbumHeaderReusableView::create(); },
        platform::UICollectionElementKindSectionHeader, kHeaderIdentifier);
    m_collectionView->registerClassForSupplementaryViewOfKind([] { return AlbumFooterReusableView::create(); },
        platform::UICollectionElementKindSectionFooter, kFooterIdentifier);
    view()->addSubview(m_collectionView);
}

// --- Loading -------------------------------------------------------------------

void AlbumDetailViewController::loadData()
{
    auto hud = HudHelper::showMessag("", view());
    auto weak = weakSelf();
    CloudManager::sharedInstance().asyncGetClassAlbumSimplesDetailByMomentId(momentId(),
        [weak, hud](std::shared_ptr<ClassAlbumDetailResponse> detail, CMErrorPtr) {
            // Done before the screen is looked up, so the indicator is hidden even when the screen
            // is gone. The error is not read: a null detail stands for every failure.
            if (hud)
                hud->hide(true);
            if (auto screen = weak.lock())
                screen->detailArrived(detail);
        });
}

void AlbumDetailViewController::detailArrived(const std::shared_ptr<ClassAlbumDetailResponse>& detail)
{
    if (detail) {
        m_detail = detail;
        // Folding starts above kFoldedItems: a picture album with exactly that many shows them
        // all. A video album is not folded.
        m_displayShowAllBtn = detail->albumType == kPictureAlbum && detail->momentPictures.size() > kFoldedItems;
        m_collectionView->reloadData();
        return;
    }
    // The grid leaves the view, but m_collectionView still owns it, so later calls on it have a
    // valid object. The menu button goes too, as there is no album to act on.
    m_collectionView->removeFromSuperview();
    if (toolView())
        toolView()->removeFromSuperview();
    m_emptyView = MyHelper::showNoDataWithString(isFromMsgNotVC() ? kDeletedAlbum : kLoadFailed);
    view()->addSubview(m_emptyView);
    navigationItem().setRightBarButtonItem(nullptr);
}

// --- The grid --------------------------------------------------------------------

int64_t AlbumDetailViewController::collectionViewNumberOfItemsInSection(UICollectionView&, int64_t)
{
    if (!m_detail)
        return 0;
    // While the fold flag is set, the grid counts just the first kFoldedItems pictures; the list
    // itself stays complete. A video album has one item, and an unknown type has none.
    if (m_detail->albumType == kPictureAlbum)
        return static_cast<int64_t>(m_displayShowAllBtn ? kFoldedItems : m_detail->momentPictures.size());
    return m_detail->albumType == kVideoAlbum ? 1 : 0;
}

CGSize AlbumDetailViewController::collectionViewLayoutSizeForItemAtIndexPath(UICollectionView&, UICollectionViewFlowLayout&, const NSIndexPath&)
{
    const double width = noticesScreenWidth();
    // 0.003125 is 1/320, so a tile is 78 on a 320-wide screen and grows with the width. Four
    // tiles, three gaps of 1 and the side insets of 2 take 319 of 320, which gives four columns.
    // Wider spacing or insets would drop the fourth.
    if (m_detail && m_detail->albumType == kPictureAlbum)
        return CGSize(width * 0.003125 * 78, width * 0.003125 * 78);
    // 9 times 0.0625 is 9/16, so the cover keeps a 16:9 shape: 290 by 163.125 on a 320-wide
    // screen.
    if (m_detail && m_detail->albumType == kVideoAlbum)
        return CGSize(width - 30, (width - 30) * 9 * 0.0625);
    return CGSize(0, 0);
}

platform::UIEdgeInsets AlbumDetailViewController::collectionViewLayoutInsetForSectionAtIndex(UICollectionView&, UICollectionViewFlowLayout&, int64_t)
{
    return platform::UIEdgeInsets { 2, 2, 2, 2 };
}

CGSize AlbumDetailViewController::collectionViewLayoutReferenceSizeForHeaderInSection(UICollectionView&, UICollectionViewFlowLayout&, int64_t)
{
    // In a vertically scrolling flow layout only the height of a header or footer counts, so the
    // width is left at 0. Until a detail has arrived, the height function is given a null pointer,
    // here and for the footer.
    return CGSize(0, AlbumHeaderReusableView::heightForHeaderWithModel(m_detail.get()));
}

CGSize AlbumDetailViewController::collectionViewLayoutReferenceSizeForFooterInSection(UICollectionView&, UICollectionViewFlowLayout&, int64_t)
{
    return CGSize(0, AlbumFooterReusableView::heightForFooterWithModel(m_detail.get()));
}

std::shared_ptr<platform::UICollectionViewCell> AlbumDetailViewController::collectionViewCellForItemAtIndexPath(UICollectionView& collection,
    const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<AlbumCollectionViewCell>(collection.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    if (!cell || !m_detail)
        return cell;
    cell->setAlbumType(m_detail->albumType);
    // What a person names an item by in the terminal: "albumPhoto1" for the
    // first photo, "albumVideo" for the video.
    cell->imageView()->setAccessibilityIdentifier(m_detail->albumType == kVideoAlbum ? std::string("albumVideo") : "albumPhoto" + std::to_string(indexPath.row + 1));
    if (m_detail->albumType == kPictureAlbum) {
        // The signed row is checked at both ends before the conversion to size_t, where a negative
        // value would become a huge index.
        if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_detail->momentPictures.size())
            return cell;
        const auto& picture = m_detail->momentPictures[static_cast<size_t>(indexPath.row)];
        UIImageViewExpandWebCache::setImageWithURL(cell->imageView(), MyHelper::createImageUrl(picture ? picture->picture : std::string(), 5),
            appImageNamed("childshow_placeholder"));
    } else if (m_detail->albumType == kVideoAlbum) {
        UIImageViewExpandWebCache::setImageWithURL(cell->imageView(), MyHelper::createImageUrl(m_detail->cover, 1),
            appImageNamed("banner_plaveholder.jpg"));
    }
    return cell;
}

std::shared_ptr<platform::UICollectionReusableView> AlbumDetailViewController::collectionViewViewForSupplementaryElementOfKind(
    UICollectionView& collection, const std::string& kind, const NSIndexPath& indexPath)
{
    auto weak = weakSelf();
    if (kind == platform::UICollectionElementKindSectionHeader) {
        auto header = std::dynamic_pointer_cast<AlbumHeaderReusableView>(collection.dequeueReusableSupplementaryViewOfKind(kind, kHeaderIdentifier, indexPath));
        if (!header)
            return header;
        // The grid owns the header and the screen owns the grid, so a strong pointer to the screen
        // in this callback would close a cycle. The footer's callbacks are weak for the same
        // reason.
        header->openUserHomePage = [weak](int64_t userId) {
            if (auto screen = weak.lock()) {
                screen->resignBar();
                screen->openProfileCard(userId);
            }
        };
        header->configureModel(m_detail);
        return header;
    }
    // Any kind other than the section header is treated as a footer.
    auto footer = std::dynamic_pointer_cast<AlbumFooterReusableView>(collection.dequeueReusableSupplementaryViewOfKind(kind, kFooterIdentifier, indexPath));
    if (!footer)
        return footer;
    // The flag and the callbacks are set before configureModel runs, so it can already use them. A
    // recycled footer gets fresh values each time.
    footer->displayShowAllBtn = m_displayShowAllBtn;
    footer->showAllImageBlock = [weak] {
        if (auto screen = weak.lock())
            screen->showAllImages();
    };
    footer->openUserHomePage = [weak](int64_t userId) {
        if (auto screen = weak.lock()) {
            screen->resignBar();
            MyHelper::addZadTrackCustomEvent("classgroup_classalbum_detail_userlogo", std::nullopt);
            screen->openProfileCard(userId);
        }
    };
    footer->configureModel(m_detail, [weak](const std::shared_ptr<ClassMomentReply>& reply) {
        if (auto screen = weak.lock())
            screen->selectReply(reply);
    });
    if (isFromSchoolArchives())
        footer->likeBtn()->setHidden(true);
    return footer;
}

void AlbumDetailViewController::showAllImages()
{
    resignBar();
    // A toggle: the same footer callback unfolds the pictures and folds them again. The reload
    // asks for the item count anew and hands the new flag to the footer.
    m_displayShowAllBtn = !m_displayShowAllBtn;
    m_collectionView->reloadData();
}

void AlbumDetailViewController::collectionViewDidSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath)
{
    view()->endEditing(true);
    if (indexPath.row >= 0)
        openItem(static_cast<size_t>(indexPath.row));
}

void AlbumDetailViewController::openItem(size_t index)
{
    if (!m_detail)
        return;
    if (m_detail->albumType == kVideoAlbum) {
        // The video's address comes from the server: only a server path or
        // an address on our own hosts is played.
        auto address = albumServerFileAddress(m_detail->video);
        // A refused address ends in a message and no player is created.
        if (!address) {
            HudHelper::showMessage("视频地址无效", view());
            return;
        }
        auto player = ScreenRegistry::shared().instantiate("LumoVideoPlayViewController", { { "videoURL", *address }, { "content", *address } });
        if (!player)
            return;
        // The player is presented in a navigation controller of its own with the bar hidden, so it
        // opens even when this screen has none. The photo browser below is pushed and needs one.
        auto wrapper = RootNavigationViewController::make(player);
        wrapper->setNavigationBarHidden(true, false);
        presentViewController(wrapper, false);
        return;
    }
    if (m_detail->albumType != kPictureAlbum || !navigationController())
        return;
    // The browser fetches its photos through the delegate methods below, so the list is rebuilt
    // before the browser is created. It covers the whole album even while the grid is folded,
    // which lets a person swipe on past the fold.
    m_photos.clear();
    for (const auto& picture : m_detail->momentPictures)
        if (auto address = MyHelper::createImageUrl(picture ? picture->picture : std::string(), 0))
            m_photos.push_back(ZoviPhoto::photoWithURL(*address));
    // Also ends the tap when no picture yields an address, since the list is then empty and even
    // index 0 is out of range.
    if (index >= m_photos.size())
        return;
    auto browser = ZoviPhotoBrowser::create(std::static_pointer_cast<ZoviPhotoBrowserDelegate>(weakSelf().lock()));
    browser->setDisplayActionButton(true);
    browser->setZoomPhotosToFill(false);
    browser->setEnableGrid(false);
    browser->setDisplaySaveRecordButton(true);
    browser->setCurrentPhotoIndex(index);
    navigationController()->pushViewController(browser, true);
}

std::uint64_t AlbumDetailViewController::numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&)
{
    return m_photos.size();
}

ZoviPhotoPtr AlbumDetailViewController::photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index)
{
    // An index past the end gives null instead of reading outside the list.
    return index < m_photos.size() ? m_photos[index] : nullptr;
}

void AlbumDetailViewController::photoBrowserActionButtonPressedForSaveToRecordAtIndex(ZoviPhotoBrowser& browser, std::uint64_t index)
{
    browser.presentGrowthRecordPublisher(index);
}

// --- Comments ----------------------------------------------------------------------

void AlbumDetailViewController::scrollViewWillBeginDragging(platform::UIScrollView&)
{
    endReplyOnDrag();
}

void AlbumDetailViewController::sendMsg(const std::string& text)
{
    if (!m_detail)
        return;
    // Checked before the bar is put away and before a row is added, so a comment that is too long
    // changes nothing on screen. A text of exactly kMaxReplyLength UTF-16 units passes.
    if (platform::utf16Length(text) > kMaxReplyLength) {
        HudHelper::showMessage(kReplyTooLong, view());
        return;
    }
    resignBar();
    // The comment appears at once as a provisional row at the top, and the server's answer later
    // replaces or removes it.
    auto provisional = std::make_shared<ClassMomentReply>();
    provisional->replyId = replyId();
    provisional->content = text;
    provisional->type = kMomentReplyComment;
    // The callback keeps this detail alive and edits its list even if the screen has gone or has
    // loaded another one in the meantime.
    auto detail = m_detail;
    detail->momentReplys.insert(detail->momentReplys.begin(), provisional);
    m_collectionView->reloadData();

    auto weak = weakSelf();
    CloudManager::sharedInstance().asyncReplyClassMomentWithMomentId(momentId(), *provisional,
        [weak, detail, provisional](std::shared_ptr<ClassMomentReply> stored) {
            // Each comment takes the place of its own provisional row,
            // wherever later comments and likes have put it.
            auto& replies = detail->momentReplys;
            // Found by pointer, not by content, so two comments with the same text are told apart.
            // After sending A and then B the list starts B, A; when A's answer comes first, A's
            // row is removed and the stored A goes to the top: A, B. B's answer then restores B,
            // A.
            auto found = std::find(replies.begin(), replies.end(), provisional);
            if (found != replies.end())
                replies.erase(found);
            auto screen = weak.lock();
            // On failure the provisional row is simply gone, and clearText is not called here.
            // Only a stored comment empties the input.
            if (stored) {
                replies.insert(replies.begin(), stored);
                if (screen && screen->toolView())
                    screen->toolView()->clearText();
            }
            // If another detail has replaced this one, the grid does not show the edited list and
            // needs no reload.
            if (screen && screen->m_detail == detail)
                screen->m_collectionView->reloadData();
        });
}

void AlbumDetailViewController::selectReply(const std::shared_ptr<ClassMomentReply>& reply)
{
    resignBar();
    replyTo(reply);
}

void AlbumDetailViewController::ownReplyDeleted(int64_t momentReplyId)
{
    if (!m_detail)
        return;
    auto& replies = m_detail->momentReplys;
    // Removes the row from the loaded list without asking the server for the album again. Null
    // entries are skipped, and an unknown id leaves the list as it was.
    auto found = std::find_if(replies.begin(), replies.end(), [momentReplyId](const auto& reply) { return reply && reply->momentReplyId == momentReplyId; });
    if (found != replies.end())
        replies.erase(found);
    m_collectionView->reloadData();
}

// --- Menu ------------------------------------------------------------------------

void AlbumDetailViewController::rightItemClick()
{
    resignBar();
    if (!m_detail)
        return;
    const int64_t userType = albumUserType();
    // User types 2 and 3 get the full menu with editing and deleting, except in the archives.
    // Everyone else goes straight to sharing.
    if (isFromSchoolArchives() || (userType != 2 && userType != 3))
        showShareAlbum();
    else
        showAlbumMenu();
}

void AlbumDetailViewController::showAlbumMenu()
{
    auto weak = weakSelf();
    // The handler goes by position, so the titles and the index tests must stay in the same order:
    // 0 shares, 1 edits, 2 deletes. Any other index does nothing.
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, std::nullopt, { "分享相册", "编辑相册", "删除相册" }, std::string("取消"),
        [weak](platform::UIActionSheet&, long index) {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (index == 0)
                screen->showShareAlbum();
            else if (index == 1)
                screen->editAlbum();
            else if (index == 2)
                screen->deleteAlbum();
        });
    sheet->showInView(view());
}

void AlbumDetailViewController::editAlbum()
{
    if (!m_detail || !navigationController())
        return;
    platform::UIViewControllerPtr editor;
    if (m_detail->albumType == kVideoAlbum) {
        auto video = albumServerFileAddress(m_detail->video);
        auto cover = albumServerFileAddress(m_detail->cover);
        editor = ScreenRegistry::shared().instantiate("EditAlbumVedioViewController",
            { { "videoPath", video.value_or("") }, { "thumbnailPath", cover.value_or("") }, { "videoContent", video.value_or("") },
                { "content", m_detail->content }, { "isEditAlbum", true }, { "momentId", m_detail->momentId },
                { "classAlbumDetailResponse", keyValues(*m_detail) } });
    } else if (m_detail->albumType == kPictureAlbum) {
        // Each picture carries its id as text beside its address, so the editor can tell stored
        // pictures apart. Null entries are left out.
        nlohmann::json pictures = nlohmann::json::array();
        for (const auto& picture : m_detail->momentPictures)
            if (picture)
                pictures.push_back({ { "id", std::to_string(picture->momentPicId) },
                    { "picture", MyHelper::createImageUrl(picture->picture, 0).value_or("") } });
        editor = ScreenRegistry::shared().instantiate("EditAlbumCollectionViewController",
            { { "pictures", pictures }, { "content", m_detail->content }, { "isEditAlbum", true }, { "momentId", m_detail->momentId } });
    }
    // Stays null for an album type with no editor or when the scene could not be made; then
    // nothing is pushed.
    if (editor)
        navigationController()->pushViewController(editor, true);
}

void AlbumDetailViewController::deleteAlbum()
{
    if (!m_detail)
        return;
    // Nothing is deleted here. The delete screen takes a moment profile, so the album's fields are
    // copied into one and passed along with this screen.
    auto profile = std::make_shared<ClassMomentProfile>();
    profile->classMomentId = m_detail->momentId;
    profile->content = m_detail->content;
    profile->type = "CLASS_ALBUM";
    profile->senderId = m_detail->senderId;
    profile->senderName = m_detail->senderName;
    profile->senderPicture = m_detail->senderPicture;
    profile->cover = m_detail->cover;
    profile->albumType = m_detail->albumType;
    profile->momentPictures = m_detail->momentPictures;
    ClassNoticeDeleteViewController::pushVCWithClassMomentProfile(profile, kDeleteClassAlbum, weakSelf().lock());
}

void AlbumDetailViewController::showShareAlbum()
{
    if (!m_detail)
        return;
    const auto& album = *m_detail;
    Share share;
    share.momentId = album.momentId;
    share.title = std::string("班级相册");
    share.content = album.content;
    // A video is represented by its cover. A picture album, or a video without a cover, uses the
    // first picture if there is one; otherwise share.picture keeps its initial value.
    if (album.albumType == kVideoAlbum && !album.cover.empty())
        share.picture = album.cover;
    else if (!album.momentPictures.empty() && album.momentPictures.front())
        share.picture = album.momentPictures.front()->picture;
    share.kind = kShareKindAlbum;
    share.notInClass = kNotInClass;
    share.trackEvent = "classgroup_classalbum_share";
    shareMoment(std::move(share));
}

}

/*
 * Edits an album's description and photos in a grid and sends the result. setValue fills the
 * public inputs, and viewDidLoad copies them into working lists that the grid, the picker and
 * publishing share. m_photosData and m_thumbsData must stay parallel, since one index addresses a
 * photo in one and its thumbnail in the other. The description is typed in the grid's header and
 * reaches m_text through keepText, which has to run before a reload rebuilds that header.
 * sendAlbum reads the working lists, and its progress steps come back on the main queue to
 * sendIndicatorWithSuccess, which ends the sending state.
 */
#include "app/features/notices_albums/album_photo_editor_view_controller.h"

#include "app/features/notices_albums/album_collection_view_cell.h"
#include "app/features/notices_albums/album_editing.h"
#include "app/features/notices_albums/notices_support.h"

#include "app/common/app_image.h"
#include "app/common/media/zovi_photo.h"
#include "app/common/share/share_card_info.h"

#include "kit/hud_helper.h"
#include "kit/image_web_cache.h"
#include "kit/placeholder_text_view.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/model/class_moment_records.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/color.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/text_range.h"
#include "platform/ui/window.h"

#include <algorithm>

namespace sprout {

namespace {

constexpr int64_t kAlbumMomentKind = 1;

std::shared_ptr<platform::UICollectionViewFlowLayout> albumEditorLayout()
{
    auto layout = std::make_shared<platform::UICollectionViewFlowLayout>();
    // Four items share a row: the 40 covers the side insets (20) and three gaps of 5, with 5 to
    // spare. At a width of 320 the side is 70, and 4 * 70 + 15 + 20 = 315 fits; a larger side
    // could push the fourth item to the next row.
    const double side = (noticesScreenWidth() - 40) / 4;
    layout->setItemSize(CGSize(side, side));
    layout->setSectionInset(platform::UIEdgeInsets { 5, 10, 5, 10 });
    layout->setMinimumInteritemSpacing(5);
    layout->setMinimumLineSpacing(5);
    return layout;
}

void albumEditorAlert(const char* key)
{
    platform::CustomAlertView::make(std::nullopt, platform::localizedString(key), platform::localizedString("Ok"), std::nullopt)->show();
}

}

EditAlbumCollectionViewController::EditAlbumCollectionViewController()
    : BaseCollectionViewController(albumEditorLayout())
{
}

std::shared_ptr<EditAlbumCollectionViewController> EditAlbumCollectionViewController::create()
{
    return std::make_shared<EditAlbumCollectionViewController>();
}

// Works only while a shared_ptr owns the screen, so it must not be called from the constructor;
// create gives that ownership.
std::weak_ptr<EditAlbumCollectionViewController> EditAlbumCollectionViewController::weakSelf()
{
    return std::static_pointer_cast<EditAlbumCollectionViewController>(shared_from_this());
}

// A value of the wrong type leaves its field as it was and still goes to the base class, as do the
// accepted values other than the picture list.
void EditAlbumCollectionViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    auto number = noticesIntegerValue(value);
    if (key == "content" && value.is_string())
        content = value.get<std::string>();
    else if (key == "momentId" && number)
        momentId = *number;
    else if (key == "isEditAlbum" && number)
        isEditAlbum = *number != 0;
    else if (key == "pictures" && value.is_array()) {
        // Both lists are emptied first, so a second picture list replaces the earlier one instead
        // of adding to it.
        imageArray.clear();
        picIds.clear();
        for (const auto& picture : value) {
            if (!picture.is_object() || !picture["picture"].is_string())
                continue;
            // The id is checked before either list grows. An entry without a usable id is left out
            // of both, so imageArray[i] and picIds[i] go on describing the same picture.
            auto id = noticesIntegerValue(picture.value("id", nlohmann::json()));
            if (!id)
                continue;
            imageArray.push_back(ZoviPhoto::photoWithURL(picture["picture"].get<std::string>()));
            picIds.push_back(std::to_string(*id));
        }
        // An existing picture is one photo object for both lists.
        thumbsArray = imageArray;
        // The list is the screen's own now; it is not kept as a value.
        return;
    }
    BaseCollectionViewController::setValue(key, value);
}

void EditAlbumCollectionViewController::viewDidLoad()
{
    BaseCollectionViewController::viewDidLoad();
    setPageName("编辑相册");
    auto grid = collectionView();
    grid->setBackgroundColor(platform::UIColor::whiteColor());
    // From here on the working copies are what changes. Inputs set after the view has loaded have
    // no effect on the grid or on what is sent.
    m_thumbsData = thumbsArray;
    m_photosData = imageArray;
    m_delPhotos.clear();
    m_text = content;
    // Only as many ids as photos; a photo without an id is a new one.
    for (size_t i = 0; i < imageArray.size() && i < picIds.size(); ++i)
        m_photoIds.emplace_back(imageArray[i], picIds[i]);
    // The bar items and the view's tap handler are held by the screen, so they capture it weakly;
    // a strong capture would keep it alive after it is popped.
    auto weak = weakSelf();
    navigationItem().setLeftBarButtonItem(platform::UIBarButtonItem::withTitle(platform::localizedString("Cancel"), [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->cancelEdit();
    }));
    navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withTitle(platform::localizedString("Publish"), [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->sendAlbum();
    }));
    grid->registerClass<AlbumCollectionViewCell>(kCellIdentifier);
    grid->registerClassForSupplementaryViewOfKind([] { return std::make_shared<platform::UICollectionReusableView>(); },
        platform::UICollectionElementKindSectionHeader, kHeaderIdentifier);
    view()->onTap = [weak] {
        if (auto screen = weak.lock())
            screen->view()->endEditing(true);
    };
}

void EditAlbumCollectionViewController::viewWillDisappear(bool animated)
{
    // Covers the ways out that don't save the text themselves, such as pushing the viewer, whose
    // selection changes reload the grid and rebuild the input from m_text.
    keepText();
    BaseCollectionViewController::viewWillDisappear(animated);
}

// Until the header has been built there is no input, and m_text keeps the description it was
// loaded with.
void EditAlbumCollectionViewController::keepText()
{
    if (m_tv)
        m_text = m_tv->text();
}

// --- The grid ------------------------------------------------------------------

int64_t EditAlbumCollectionViewController::collectionViewNumberOfItemsInSection(UICollectionView&, int64_t)
{
    // The extra item is the add button, so an album without photos still has one item. With three
    // photos, rows 0 to 2 are photos and row 3 is the button.
    return static_cast<int64_t>(m_thumbsData.size()) + 1;
}

std::shared_ptr<platform::UICollectionViewCell> EditAlbumCollectionViewController::collectionViewCellForItemAtIndexPath(UICollectionView& grid,
    const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<AlbumCollectionViewCell>(grid.dequeueReusableCellWithReuseIdentifier(kCellIdentifier, indexPath));
    if (!cell)
        return cell;
    cell->setAlbumType(kPictureAlbum);
    // A negative row is raised to 0 before the cast, which would otherwise turn it into a huge
    // index and show the add button.
    const auto index = static_cast<size_t>(std::max<int64_t>(indexPath.row, 0));
    if (index >= m_thumbsData.size()) {
        cell->imageView()->setImage(appImageNamed("AlbumAddBtn"));
        cell->imageView()->setAccessibilityIdentifier("albumAddPhotos");
        return cell;
    }
    cell->imageView()->setAccessibilityIdentifier("albumPhoto" + std::to_string(index + 1));
    // A photo with its image in memory is shown directly. Another is loaded by its address, with
    // the placeholder standing in until then.
    auto photo = std::dynamic_pointer_cast<ZoviPhoto>(m_thumbsData[index]);
    if (photo && photo->image())
        cell->imageView()->setImage(photo->image());
    else
        UIImageViewExpandWebCache::setImageWithURL(cell->imageView(), photo ? std::optional<std::string>(photo->photoURL()) : std::nullopt,
            appImageNamed("childshow_placeholder"));
    return cell;
}

CGSize EditAlbumCollectionViewController::collectionViewLayoutReferenceSizeForHeaderInSection(UICollectionView&, platform::UICollectionViewFlowLayout&, int64_t)
{
    const double width = noticesScreenWidth();
    // Measures m_text and not the live input, so typing alone does not change the height. A text
    // 120 high gives 200 + 50 = 250, and one 260 high gives 310.
    const double text = MyHelper::textFrameWithString(m_text, static_cast<float>((width - 30) * width / 320), 15).height;
    return CGSize(width, std::max(200.0, text) + 50);
}

std::shared_ptr<platform::UICollectionReusableView> EditAlbumCollectionViewController::collectionViewViewForSupplementaryElementOfKind(
    UICollectionView& grid, const std::string& kind, const NSIndexPath& indexPath)
{
    auto header = grid.dequeueReusableSupplementaryViewOfKind(kind, kHeaderIdentifier, indexPath);
    if (!header)
        return header;
    // A fresh input each time: the header holds this one description view.
    for (const auto& old : std::vector<std::shared_ptr<platform::UIView>>(header->subviews()))
        old->removeFromSuperview();
    // The header may not have its frame yet: its size is the layout's.
    platform::UICollectionViewFlowLayout unused;
    const CGSize area = collectionViewLayoutReferenceSizeForHeaderInSection(grid, unused, indexPath.section);
    // m_tv always points to the newest input. The one it replaces is dropped with whatever was
    // typed since the last keepText.
    m_tv = std::make_shared<PHTextView>(CGRect(10, 5, std::max(area.width - 20, 0.0), std::max(area.height - 5, 0.0)));
    m_tv->setFont(platform::UIFont::systemFontOfSize(15));
    m_tv->setScrollEnabled(true);
    m_tv->setPlaceholder(platform::localizedString("Please enter an album description"));
    m_tv->setText(m_text);
    m_tv->setAccessibilityIdentifier("albumDescription");
    m_tv->setDelegate(std::static_pointer_cast<platform::UITextViewDelegate>(weakSelf().lock()));
    header->addSubview(m_tv);
    return header;
}

// The limit counts UTF-16 units, not characters: a common Chinese character takes one, an emoji
// outside the basic plane two, so 250 such emoji fill it. A text of exactly 500 units is left
// alone, and the text is set again only when it is too long.
void EditAlbumCollectionViewController::textViewDidChange(platform::UITextView& textView)
{
    if (platform::utf16Length(textView.text()) > kMaxDescription)
        textView.setText(cutToUtf16Units(textView.text(), kMaxDescription));
}

void EditAlbumCollectionViewController::scrollViewWillBeginDragging(platform::UIScrollView&)
{
    view()->endEditing(true);
}

void EditAlbumCollectionViewController::collectionViewDidSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath)
{
    if (m_tv)
        m_tv->resignFirstResponder();
    if (indexPath.row < 0)
        return;
    const auto index = static_cast<size_t>(indexPath.row);
    if (index >= m_thumbsData.size()) {
        // Saved before the picker opens, because addPickedPhotos reloads the grid and the new
        // header takes its text from m_text.
        keepText();
        chooseImage();
        return;
    }
    openViewer(index);
}

// --- Picking -------------------------------------------------------------------

void EditAlbumCollectionViewController::chooseImage()
{
    auto picker = KebzImagePickerController::create();
    picker->setDelegate(std::static_pointer_cast<KebzImagePickerControllerDelegate>(weakSelf().lock()));
    picker->setAllowsMultipleSelection(true);
    picker->setFilterType(KebzImagePickerControllerFilterType::Photos);
    picker->setMaximumNumberOfSelection(0);
    auto navigation = platform::UINavigationController::make(picker);
    // Kept weakly: presenting holds the navigation controller, and this pointer serves only to
    // dismiss it once the picks are in.
    m_picker = navigation;
    presentViewController(navigation, true);
}

void EditAlbumCollectionViewController::kebz_imagePickerControllerDidCancel(KebzImagePickerController&)
{
    dismissViewControllerAnimated(true);
}

void EditAlbumCollectionViewController::kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController&, const KebzAssetList& assets)
{
    // Stays up during decoding; addPickedPhotos hides it.
    m_hud = HudHelper::showMessag(kProcessing, nullptr);
    auto weak = weakSelf();
    // Decoding full pictures takes a while: it runs off the main queue, and
    // the lists change only on the main queue, all at once.
    platform::dispatchAsyncGlobal([weak, assets] {
        auto picked = albumDecodePickedAssets(assets);
        // The worker waits here until the main queue has taken the photos. If the screen is gone
        // by then, the decoded pictures are simply dropped. The lambda is mutable because a
        // captured value is otherwise const and could not be moved out.
        platform::dispatchSyncMain([weak, picked = std::move(picked)]() mutable {
            if (auto screen = weak.lock())
                screen->addPickedPhotos(std::move(picked.photos), std::move(picked.thumbs));
        });
    });
}

void EditAlbumCollectionViewController::addPickedPhotos(std::vector<ZoviPhotoPtr> photos, std::vector<ZoviPhotoPtr> thumbs)
{
    if (m_hud)
        m_hud->hide(true);
    // Both lists must come in the same order and length, or the thumbnails after this point no
    // longer match their photos. Picked photos get no entry in m_photoIds, which is what marks
    // them as new.
    m_photosData.insert(m_photosData.end(), photos.begin(), photos.end());
    m_thumbsData.insert(m_thumbsData.end(), thumbs.begin(), thumbs.end());
    collectionView()->reloadData();
    // The picker is presented by the navigation controller that holds this
    // screen, not by the screen itself: it is found through the picker.
    if (auto picker = m_picker.lock(); picker && picker->presentingViewController())
        picker->dismissViewControllerAnimated(true);
}

// --- Taking out and putting back -------------------------------------------------

void EditAlbumCollectionViewController::openViewer(size_t index)
{
    if (!navigationController())
        return;
    // The viewer works on snapshots, so its indexes hold while the working lists shrink and grow.
    // With A, B, C open, taking out A leaves B, C in the grid, yet index 1 in the viewer is still
    // B; putting A back gives B, C, A. The snapshots are replaced at the next opening, so a photo
    // taken out in an earlier visit can no longer be put back.
    m_photos = m_photosData;
    m_thumbs = m_thumbsData;
    m_selections.assign(m_photos.size(), true);
    auto browser = ZoviPhotoBrowser::create(std::static_pointer_cast<ZoviPhotoBrowserDelegate>(weakSelf().lock()));
    browser->setDisplayActionButton(false);
    browser->setEnableGrid(false);
    browser->setDisplaySelectionButtons(true);
    browser->setZoomPhotosToFill(false);
    browser->setCurrentPhotoIndex(index);
    navigationController()->pushViewController(browser, true);
}

// Compares the photo objects themselves, not their addresses or positions, so the answer survives
// reordering. A newly picked photo has no id.
std::optional<std::string> EditAlbumCollectionViewController::idOf(const ZoviPhotoPtr& photo) const
{
    for (const auto& [owner, id] : m_photoIds)
        if (owner == photo)
            return id;
    return std::nullopt;
}

std::uint64_t EditAlbumCollectionViewController::numberOfPhotosInPhotoBrowser(ZoviPhotoBrowser&)
{
    return m_photos.size();
}

ZoviPhotoPtr EditAlbumCollectionViewController::photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index)
{
    // An index past the end gives null instead of reading outside the snapshot.
    return index < m_photos.size() ? m_photos[index] : nullptr;
}

ZoviPhotoPtr EditAlbumCollectionViewController::photoBrowserThumbPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index)
{
    return index < m_thumbs.size() ? m_thumbs[index] : nullptr;
}

bool EditAlbumCollectionViewController::photoBrowserIsPhotoSelectedAtIndex(ZoviPhotoBrowser&, std::uint64_t index)
{
    return index < m_selections.size() && m_selections[index];
}

void EditAlbumCollectionViewController::photoBrowserPhotoAtIndexSelectedChanged(ZoviPhotoBrowser&, std::uint64_t index, bool selected)
{
    // A repeated report of the same state is ignored; without this check, selecting twice would
    // list the photo twice. The index must also be valid in all three snapshots before anything
    // changes.
    if (index >= m_selections.size() || index >= m_photos.size() || index >= m_thumbs.size() || m_selections[index] == selected)
        return;
    m_selections[index] = selected;
    // These refer to the snapshots, which this method leaves alone. References into the working
    // lists would not survive the erase below.
    const auto& photo = m_photos[index];
    const auto& thumb = m_thumbs[index];
    auto id = idOf(photo);
    if (!selected) {
        // Photo and thumbnail are removed by identity, each from its own list, because their
        // positions there may differ from the viewer's index after earlier changes.
        std::erase(m_photosData, photo);
        std::erase(m_thumbsData, thumb);
        // Only a photo that already has an id needs to be reported as deleted; a new one just
        // leaves the lists.
        if (id)
            m_delPhotos.push_back(*id);
    } else {
        m_photosData.push_back(photo);
        m_thumbsData.push_back(thumb);
        // Putting an existing photo back withdraws its deletion, so taking it out and back in
        // changes nothing but its place.
        if (id)
            std::erase(m_delPhotos, *id);
    }
    collectionView()->reloadData();
}

// --- Leaving and publishing ------------------------------------------------------

void EditAlbumCollectionViewController::cancelEdit()
{
    view()->endEditing(true);
    auto weak = weakSelf();
    // The pop happens in the callback, if the question leads to it. By then the screen may be gone
    // or no longer in a navigation controller, so both are checked.
    albumAskToLeaveEditor([weak] {
        auto screen = weak.lock();
        if (screen && screen->navigationController())
            screen->navigationController()->popViewControllerAnimated(true);
    });
}

void EditAlbumCollectionViewController::sendAlbum()
{
    // Blocks a second tap on Publish while an album is on its way. The flag is set after the
    // checks below, so a refused attempt does not lock the button.
    if (m_sending)
        return;
    // The checks and the record use m_text, so the live input has to be copied first.
    keepText();
    if (m_text.empty()) {
        albumEditorAlert("You haven't entered the album description");
        if (m_tv)
            m_tv->resignFirstResponder();
        return;
    }
    if (m_photosData.empty()) {
        albumEditorAlert("You haven't added photos");
        return;
    }
    if (m_tv)
        m_tv->resignFirstResponder();
    auto host = navigationController() ? navigationController()->view() : view();
    m_hud = platform::ProgressHUD::showHUDAddedTo(host, true);
    m_hud->setMode(platform::ProgressHUDMode::Determinate);
    // The checkmark is prepared now but appears when the last step switches the mode to the custom
    // view.
    m_hud->setCustomView(std::make_shared<platform::UIImageView>(appImageNamed("ZoviPhotoBrowser.bundle/images/Checkmark.png")));
    m_hud->setRemoveFromSuperViewOnHide(true);
    m_sending = true;

    // Photos without an image in memory are left out, so the count can be lower than the number
    // listed: five photos of which two hold an image give 2, possibly even 0.
    std::vector<platform::UIImagePtr> pictures;
    for (const auto& photo : m_photosData)
        if (auto picked = std::dynamic_pointer_cast<ZoviPhoto>(photo); picked && picked->image())
            pictures.push_back(picked->image());
    // Taken before the pictures are moved into the request, after which the vector's size can't be
    // relied on. The progress steps are compared with this number.
    const uint64_t count = pictures.size();
    ClassMomentProfile record;
    record.content = m_text;
    record.classMomentId = momentId;
    record.type = "CLASS_ALBUM";
    auto weak = weakSelf();
    // Steps come on the request's queue; each is shown before the next
    // picture goes.
    auto progress = [weak, count](bool success, uint64_t index) {
        platform::dispatchSyncMain([weak, success, index, count] {
            if (auto screen = weak.lock())
                screen->sendIndicatorWithSuccess(success, index, count);
        });
    };
    auto& manager = CloudManager::sharedInstance();
    if (isEditAlbum) {
        // Joined with commas and no trailing one: ids 12 and 15 become "12,15", and the string is
        // empty when nothing was taken out.
        std::string ids;
        for (const auto& id : m_delPhotos)
            ids += (ids.empty() ? "" : ",") + id;
        manager.asyncEditClassMomentWithPhotos(std::move(pictures), ids, record, progress);
    } else {
        // A new album has nothing to delete, so m_delPhotos plays no part here.
        manager.asyncPutClassMomentWithPhotos(std::move(pictures), {}, record, kAlbumMomentKind, progress);
    }
}

void EditAlbumCollectionViewController::sendIndicatorWithSuccess(bool success, uint64_t sendIndex, uint64_t upLoadSum)
{
    // Steps have a meaning only after sendAlbum has created the HUD; without one nothing changes,
    // not even m_sending.
    if (!m_hud)
        return;
    if (!success) {
        // Clearing the flag allows another try. The text and the photo lists are untouched, so the
        // next attempt starts from the same state.
        m_sending = false;
        m_hud->setMode(platform::ProgressHUDMode::Text);
        m_hud->setLabelText(kSendFailed);
        m_hud->setMargin(10);
        m_hud->hide(true, 2);
        return;
    }
    // An index below the total is a running step. With 3 pictures, index 1 shows a third of the
    // bar and "2 / 3", and index 3 means done. With no pictures, index 0 equals the total and
    // finishes at once; the zero test guards the division for other indexes.
    if (sendIndex != upLoadSum) {
        m_hud->setProgress(upLoadSum == 0 ? 0 : static_cast<double>(sendIndex) / static_cast<double>(upLoadSum));
        m_hud->setLabelText("正在上传: " + std::to_string(sendIndex + 1) + " / " + std::to_string(upLoadSum));
        return;
    }
    m_sending = false;
    m_hud->setMode(platform::ProgressHUDMode::CustomView);
    m_hud->hide(true, 2);
    // Comes last because it may take this screen off the stack. The progress callback holds a
    // strong pointer during the call, so the object outlives it.
    albumReturnToList(*this);
}

}

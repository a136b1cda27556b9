/*
 * Shows the viewer's photos as thumbnails and passes taps and selections back to the viewer. The
 * controller asks the viewer for the count, the photos and their selection, fills a cell, then
 * either shows a picture already in memory or starts its load. Progress and completion come back
 * as notifications, which a cell accepts for its own photo and drops for others. Loads are
 * cancelled when a cell leaves the screen or the grid disappears. Grid and viewer are reached
 * through weak pointers, so the callbacks check that they still exist.
 */
#include "app/common/media/zovi_grid_view_controller.h"

#include "app/common/media/zovi_photo_browser.h"
#include "app/common/app_image.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/application.h"
#include "platform/ui/collection_view_layout.h"
#include "platform/ui/screen.h"
#include "platform/ui/user_interface_idiom.h"

#include <algorithm>
#include <cmath>

namespace sprout {

using namespace platform;

namespace {

constexpr double kGridCellRingSide = 40;
constexpr double kGridCellButtonSide = 44;
constexpr double kGridCellPressedAlpha = 0.6;
// Where the pages' navigation bar ends: the status bar and the bar itself.
constexpr double kGridNavigationBarBottom = 20 + 44;

}

// Cell

ZoviGridCell::ZoviGridCell()
    : m_imageView(std::make_shared<UIImageView>())
    , m_loadingIndicator(std::make_shared<CircularProgressView>(CGRect(0, 0, kGridCellRingSide, kGridCellRingSide)))
    , m_selectedButton(UIButton::buttonWithType(UIButtonType::Custom))
{
    setBackgroundColor(UIColor::white(0.12, 1));
    m_imageView->setFrame(bounds());
    m_imageView->setContentMode(UIViewContentMode::ScaleAspectFill);
    m_imageView->setClipsToBounds(true);
    m_imageView->setAutoresizesSubviews(true);
    addSubview(m_imageView);

    m_selectedButton->setImage(appImageNamed("ZoviPhotoBrowser.bundle/images/ImageSelectedSmallOff.png"), UIControlStateNormal);
    m_selectedButton->setImage(appImageNamed("ZoviPhotoBrowser.bundle/images/ImageSelectedSmallOn.png"), UIControlStateSelected);
    m_selectedButton->setHidden(true);
    m_selectedButton->setFrame({ 0, 0, kGridCellButtonSide, kGridCellButtonSide });
    m_selectedButton->setAccessibilityIdentifier("selectedButton");
    addSubview(m_selectedButton);

    // The platform counts as a current system: a thin ring with square ends.
    m_loadingIndicator->setUserInteractionEnabled(false);
    m_loadingIndicator->setThicknessRatio(0.1);
    m_loadingIndicator->setRoundedCorners(false);
    addSubview(m_loadingIndicator);
}

ZoviGridCell::~ZoviGridCell()
{
    NotificationCenter::defaultCenter().removeObserver(this);
}

// Kept out of the constructor because shared_from_this needs a shared_ptr that already owns the
// cell. Whoever makes a cell calls this right after make_shared; without it the cell hears neither
// its button nor its photo's loading.
void ZoviGridCell::observeNotifications()
{
    auto self = std::static_pointer_cast<ZoviGridCell>(shared_from_this());
    // The closures hold the cell weakly. A strong pointer in the button's closure would form a
    // cycle, cell to button to cell, and one in the notification centre would keep the destructor,
    // which removes the observers, from running.
    std::weak_ptr<ZoviGridCell> weak = self;
    // The selection toggles on touch down, as a finger's first contact.
    m_selectedButton->addTarget([weak](UIControl&) {
        if (auto cell = weak.lock())
            cell->selectionButtonPressed();
    }, UIControlEventTouchDown);
    auto& center = NotificationCenter::defaultCenter();
    center.addObserver(this, kZoviPhotoProgressNotification, [weak](const Notification& note) {
        auto cell = weak.lock();
        const auto* progress = std::any_cast<ZoviPhotoProgress>(&note.object);
        // The any_cast gives null for a payload of another type. Photos are compared by identity,
        // so a late notification for a photo this cell showed before being recycled is dropped.
        if (!cell || !progress || !cell->m_photo || progress->photo != cell->m_photo)
            return;
        cell->m_loadingIndicator->setProgress(std::clamp(static_cast<double>(progress->progress), 0.0, 1.0));
    });
    center.addObserver(this, kZoviPhotoLoadingDidEndNotification, [weak](const Notification& note) {
        auto cell = weak.lock();
        const auto* photo = std::any_cast<ZoviPhotoPtr>(&note.object);
        if (!cell || !photo || !cell->m_photo || *photo != cell->m_photo)
            return;
        // The end of loading covers success and failure alike; whether the photo now holds a
        // picture tells them apart.
        if (cell->m_photo->underlyingImage())
            cell->displayImage();
        else
            cell->showImageFailure();
        // Needed for the success case, since displayImage does not touch the ring.
        cell->m_loadingIndicator->setHidden(true);
    });
}

// Sets up the cell's state but does not put the picture in: with no photo it shows the error
// picture, with a picture in memory it hides the ring and leaves the rest to displayImage, and
// otherwise it starts the ring at zero for a load the caller begins.
void ZoviGridCell::setPhoto(ZoviPhotoPtr photo)
{
    m_photo = std::move(photo);
    if (!m_photo) {
        showImageFailure();
    } else if (m_photo->underlyingImage()) {
        m_loadingIndicator->setHidden(true);
    } else {
        m_loadingIndicator->setProgress(0);
        m_loadingIndicator->setHidden(false);
        hideImageFailure();
    }
}

void ZoviGridCell::displayImage()
{
    m_imageView->setImage(m_photo ? m_photo->underlyingImage() : nullptr);
    // Reads the selection mode at this moment, so setSelectionMode has to come before
    // displayImage, as it does when the grid fills a cell.
    m_selectedButton->setHidden(!m_selectionMode);
    hideImageFailure();
    setNeedsLayout();
}

void ZoviGridCell::showImageFailure()
{
    // The error view is built on the first failure and kept until hideImageFailure drops it, so
    // repeated failures do not stack up several views.
    if (!m_loadingError) {
        m_loadingError = std::make_shared<UIImageView>(appImageNamed("ZoviPhotoBrowser.bundle/images/ImageError.png"));
        m_loadingError->setUserInteractionEnabled(false);
        m_loadingError->sizeToFit();
        addSubview(m_loadingError);
    }
    m_loadingIndicator->setHidden(true);
    m_imageView->setImage(nullptr);
    const CGRect frame = m_loadingError->frame();
    // Rounded down to whole points: a picture 41 wide in a cell 106 wide lands at x = 32, not
    // 32.5.
    m_loadingError->setFrame({ std::floor((bounds().width() - frame.width()) / 2), std::floor((bounds().height() - frame.height()) / 2),
        frame.width(), frame.height() });
}

void ZoviGridCell::hideImageFailure()
{
    if (m_loadingError) {
        m_loadingError->removeFromSuperview();
        m_loadingError.reset();
    }
}

void ZoviGridCell::setIsSelected(bool selected)
{
    m_isSelected = selected;
    m_selectedButton->setSelected(selected);
}

void ZoviGridCell::selectionButtonPressed()
{
    // The button's own flag is flipped first, and the new value is what the viewer receives. If
    // the grid or the viewer is gone, just the button changes.
    m_selectedButton->setSelected(!m_selectedButton->isSelected());
    auto grid = m_gridController.lock();
    auto browser = grid ? grid->browser() : nullptr;
    if (browser)
        browser->setPhotoSelected(m_selectedButton->isSelected(), m_index);
}

// Clearing the photo makes the notification checks fail until setPhoto runs again, so a load still
// under way for the old photo cannot draw into the recycled cell. Index, selection and selection
// mode are left as they were, because the grid sets them when it fills the cell.
void ZoviGridCell::prepareForReuse()
{
    UICollectionViewCell::prepareForReuse();
    m_photo = nullptr;
    m_gridController.reset();
    m_imageView->setImage(nullptr);
    m_loadingIndicator->setProgress(0);
    m_selectedButton->setHidden(true);
    hideImageFailure();
}

void ZoviGridCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    const CGRect cell = bounds();
    m_imageView->setFrame(cell);
    const CGRect ring = m_loadingIndicator->frame();
    m_loadingIndicator->setFrame({ std::floor((cell.width() - ring.width()) / 2), std::floor((cell.height() - ring.height()) / 2),
        ring.width(), ring.height() });
    const CGRect button = m_selectedButton->frame();
    // Pins the button to the top right corner: in a cell 106 wide, a button of 44 starts at x =
    // 62.
    m_selectedButton->setFrame({ cell.width() - button.width(), 0, button.width(), button.height() });
}

void ZoviGridCell::touchesBegan(const std::vector<UITouch>& touches)
{
    m_imageView->setAlpha(kGridCellPressedAlpha);
    UICollectionViewCell::touchesBegan(touches);
}

void ZoviGridCell::touchesEnded(const std::vector<UITouch>& touches)
{
    m_imageView->setAlpha(1);
    UICollectionViewCell::touchesEnded(touches);
}

// A touch can be cancelled instead of ended, for example when scrolling takes it over. Without
// this the thumbnail would stay dimmed.
void ZoviGridCell::touchesCancelled(const std::vector<UITouch>& touches)
{
    m_imageView->setAlpha(1);
    UICollectionViewCell::touchesCancelled(touches);
}

// Grid

ZoviGridViewController::ZoviGridViewController()
    : UICollectionViewController(std::make_shared<UICollectionViewFlowLayout>())
{
    // The device's constants are chosen once, at construction; which orientation's set applies is
    // decided at each call of columns, margin and gutter. The 480 test is an exact match, so other
    // phone heights take the last branch.
    const double screenHeight = UIScreen::mainScreen().bounds().height();
    if (currentUserInterfaceIdiom() == UIUserInterfaceIdiom::Pad) {
        m_columns = 6;
        m_columnsL = 8;
        m_margin = 1;
        m_gutter = 2;
        m_marginL = 1;
        m_gutterL = 2;
    } else if (screenHeight == 480) {
        m_columns = 3;
        m_columnsL = 4;
        m_margin = 0;
        m_gutter = 1;
        m_marginL = 1;
        m_gutterL = 2;
    } else {
        m_columns = 3;
        m_columnsL = 5;
        m_margin = 0;
        m_gutter = 1;
        m_marginL = 0;
        m_gutterL = 2;
    }
}

// The constructor cannot fill m_weakSelf, since no shared_ptr owns the grid yet. A grid made
// without create would hand its cells a null controller, and their selection taps would not reach
// the viewer.
std::shared_ptr<ZoviGridViewController> ZoviGridViewController::create()
{
    auto grid = std::make_shared<ZoviGridViewController>();
    grid->m_weakSelf = grid;
    return grid;
}

// Anything but the two portrait values, an unknown orientation included, gets the landscape
// constants.
bool ZoviGridViewController::isPortrait() const
{
    const auto orientation = UIApplication::sharedApplication().statusBarOrientation();
    return orientation == UIInterfaceOrientationPortrait || orientation == UIInterfaceOrientationPortraitUpsideDown;
}

double ZoviGridViewController::columns() const
{
    return isPortrait() ? m_columns : m_columnsL;
}

double ZoviGridViewController::margin() const
{
    return isPortrait() ? m_margin : m_marginL;
}

double ZoviGridViewController::gutter() const
{
    return isPortrait() ? m_gutter : m_gutterL;
}

void ZoviGridViewController::viewDidLoad()
{
    UICollectionViewController::viewDidLoad();
    auto collection = collectionView();
    // The factory finishes the cell in two steps, since observeNotifications works only on a cell
    // already owned by a shared_ptr.
    collection->registerClass([] {
        auto cell = std::make_shared<ZoviGridCell>();
        cell->observeNotifications();
        return std::static_pointer_cast<UICollectionViewCell>(cell);
    }, ZoviGridCell::kReuseIdentifier);
    collection->setAlwaysBounceVertical(true);
    collection->setBackgroundColor(UIColor::blackColor());
    collection->setAccessibilityIdentifier("grid");
}

void ZoviGridViewController::viewWillDisappear(bool animated)
{
    cancelVisibleLoads();
    UICollectionViewController::viewWillDisappear(animated);
}

void ZoviGridViewController::cancelVisibleLoads()
{
    if (!isViewLoaded())
        return;
    for (const auto& cell : collectionView()->visibleCells())
        if (auto grid = std::dynamic_pointer_cast<ZoviGridCell>(cell); grid && grid->photo())
            grid->photo()->cancelAnyLoading();
}

void ZoviGridViewController::performLayout()
{
    // Keeps the first row clear of the navigation bar: 64 plus the gutter, so 65 for a gutter of 1
    // and 66 for 2. The gutter depends on the orientation, so the inset has to be worked out again
    // after a rotation.
    collectionView()->setContentInset({ kGridNavigationBarBottom + gutter(), 0, 0, 0 });
}

void ZoviGridViewController::refreshData()
{
    performLayout();
    collectionView()->reloadData();
}

void ZoviGridViewController::restorePosition()
{
    auto collection = collectionView();
    performLayout();
    collection->reloadData();
    // Forces the layout now, so that the content has its size before an offset is applied or an
    // item is scrolled to.
    collection->layoutIfNeeded();
    if (m_initialContentOffset.y != kNoOffset)
        collection->setContentOffset(m_initialContentOffset);
    auto viewer = browser();
    if (!viewer)
        return;
    const auto count = static_cast<std::int64_t>(viewer->numberOfPhotos());
    if (count > 0) {
        // Holds the index within the photos there are: index 7 with 5 photos becomes 4. The count
        // is tested first because an empty grid would give -1.
        const auto current = std::min<std::int64_t>(static_cast<std::int64_t>(viewer->currentIndex()), count - 1);
        collection->scrollToItemAtIndexPath(NSIndexPath::indexPathForItem(current, 0), UICollectionViewScrollPositionNone, false);
    }
}

std::int64_t ZoviGridViewController::collectionViewNumberOfItemsInSection(UICollectionView&, std::int64_t)
{
    auto viewer = browser();
    return viewer ? static_cast<std::int64_t>(viewer->numberOfPhotos()) : 0;
}

std::shared_ptr<UICollectionViewCell> ZoviGridViewController::collectionViewCellForItemAtIndexPath(UICollectionView& collection,
    const NSIndexPath& indexPath)
{
    // If the dequeued cell is missing or of another class, a new one is made and wired up the same
    // way as in the registered factory.
    auto cell = std::dynamic_pointer_cast<ZoviGridCell>(collection.dequeueReusableCellWithReuseIdentifier(ZoviGridCell::kReuseIdentifier, indexPath));
    if (!cell) {
        cell = std::make_shared<ZoviGridCell>();
        cell->observeNotifications();
    }
    auto viewer = browser();
    // The negative test comes before the cast to unsigned, which would turn -1 into a huge index.
    // The cell is then returned unfilled.
    if (!viewer || indexPath.item() < 0)
        return cell;
    const auto index = static_cast<std::uint64_t>(indexPath.item());
    ZoviPhotoPtr photo = viewer->thumbPhotoAtIndex(index);
    cell->setPhoto(photo);
    cell->setGridController(m_weakSelf.lock());
    cell->setSelectionMode(m_selectionMode);
    cell->setIsSelected(viewer->photoIsSelectedAtIndex(index));
    cell->setIndex(index);
    // The photo is already set on the cell here, which the load's notifications depend on to find
    // it. A null photo starts no load and keeps the error picture from setPhoto.
    if (viewer->imageForPhoto(photo))
        cell->displayImage();
    else if (photo)
        photo->loadUnderlyingImageAndNotify();
    return cell;
}

void ZoviGridViewController::collectionViewDidSelectItemAtIndexPath(UICollectionView&, const NSIndexPath& indexPath)
{
    auto viewer = browser();
    if (!viewer || indexPath.item() < 0)
        return;
    // The viewer is told the tapped index before it is asked to close the grid, so it has the new
    // photo when the grid goes.
    viewer->setCurrentPhotoIndex(static_cast<std::uint64_t>(indexPath.item()));
    viewer->hideGrid();
}

void ZoviGridViewController::collectionViewDidEndDisplayingCell(UICollectionView&, UICollectionViewCell& cell, const NSIndexPath&)
{
    // The cell still carries its photo at this point if it has not yet been reset for reuse; a
    // cell without one has nothing to cancel.
    if (auto* grid = dynamic_cast<ZoviGridCell*>(&cell); grid && grid->photo())
        grid->photo()->cancelAnyLoading();
}

CGSize ZoviGridViewController::collectionViewLayoutSizeForItemAtIndexPath(UICollectionView&, UICollectionViewFlowLayout&, const NSIndexPath&)
{
    const double width = view()->bounds().width();
    // Takes the gaps and side margins off the width, then shares out the rest. With 3 columns,
    // gutter 1 and margin 0, a width of 375 gives 373 / 3, rounded down to 124. Rounding up to 125
    // would need 377 points, and the flow layout would move the third cell to the next row.
    const double side = std::floor((width - gutter() * (columns() - 1) - 2 * margin()) / columns());
    return { side, side };
}

UIEdgeInsets ZoviGridViewController::collectionViewLayoutInsetForSectionAtIndex(UICollectionView&, UICollectionViewFlowLayout&, std::int64_t)
{
    return { margin(), margin(), margin(), margin() };
}

double ZoviGridViewController::collectionViewLayoutMinimumLineSpacingForSectionAtIndex(UICollectionView&, UICollectionViewFlowLayout&, std::int64_t)
{
    // Rows use the same gap as columns, which keeps the spacing of the square cells even both
    // ways.
    return gutter();
}

double ZoviGridViewController::collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(UICollectionView&, UICollectionViewFlowLayout&,
    std::int64_t)
{
    return gutter();
}

}

/*
 * Declares a thumbnail cell and the collection controller that fills it from a paged photo viewer.
 * The viewer owns the data: the controller asks it for photos and selection, and the cell reports
 * selection changes to it through the controller. Pointers from cell to controller and from
 * controller to viewer are weak, so neither keeps its user alive. The controller has to come from
 * create, and needs its viewer set before it can show photos.
 */
#pragma once

#include "app/common/media/zovi_photo.h"

#include "platform/ui/circular_progress_view.h"
#include "platform/ui/collection_view.h"
#include "platform/ui/collection_view_controller.h"
#include "platform/ui/control.h"
#include "platform/ui/image.h"

#include <cstdint>
#include <limits>
#include <memory>

namespace sprout {

// Forward declarations are enough here, as this header just stores and passes pointers to these
// classes; the source file includes the viewer's header to call it.
class ZoviPhotoBrowser;
class ZoviGridViewController;

// One thumbnail of the grid: the picture (aspect fill), a progress ring
// while it loads, the error picture when it fails, and in selection mode a
// selection button once the picture shows.
class ZoviGridCell : public platform::UICollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "GridCell";

    ZoviGridCell();
    ~ZoviGridCell() override;

    const ZoviPhotoPtr& photo() const { return m_photo; }
    // Resets the ring and the error picture to suit the photo. Showing the picture takes a
    // separate displayImage call.
    void setPhoto(ZoviPhotoPtr photo);
    std::shared_ptr<ZoviGridViewController> gridController() const { return m_gridController.lock(); }
    void setGridController(const std::shared_ptr<ZoviGridViewController>& grid) { m_gridController = grid; }
    std::uint64_t index() const { return m_index; }
    void setIndex(std::uint64_t index) { m_index = index; }
    bool selectionMode() const { return m_selectionMode; }
    // Stores the flag without touching the button, whose visibility follows at the next
    // displayImage.
    void setSelectionMode(bool mode) { m_selectionMode = mode; }
    bool isPhotoSelected() const { return m_isSelected; }
    void setIsSelected(bool selected);

    void displayImage();
    // Also hides the ring and clears any picture, so the error picture stands alone.
    void showImageFailure();
    void selectionButtonPressed();

    const std::shared_ptr<platform::UIImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<platform::CircularProgressView>& loadingIndicator() const { return m_loadingIndicator; }
    const std::shared_ptr<platform::UIImageView>& loadingError() const { return m_loadingError; }
    const std::shared_ptr<platform::UIButton>& selectedButton() const { return m_selectedButton; }

    void prepareForReuse() override;
    void layoutSubviews() override;
    void touchesBegan(const std::vector<platform::UITouch>& touches) override;
    void touchesEnded(const std::vector<platform::UITouch>& touches) override;
    void touchesCancelled(const std::vector<platform::UITouch>& touches) override;
    std::string className() const override { return "ZoviGridCell"; }

private:
    // Lets the controller call observeNotifications, which it must do once a new cell is owned by
    // a shared_ptr.
    friend class ZoviGridViewController;
    void observeNotifications();
    void hideImageFailure();

    std::shared_ptr<platform::UIImageView> m_imageView;
    // Null except while the error picture is showing.
    std::shared_ptr<platform::UIImageView> m_loadingError;
    std::shared_ptr<platform::CircularProgressView> m_loadingIndicator;
    std::shared_ptr<platform::UIButton> m_selectedButton;
    bool m_selectionMode { false };
    bool m_isSelected { false };
    // Weak because the grid's collection view holds the cells; a strong pointer back would keep
    // both alive.
    std::weak_ptr<ZoviGridViewController> m_gridController;
    // Position of the photo in the viewer's list, sent along with a selection change.
    std::uint64_t m_index { 0 };
    // Also the key for matching notifications, by identity. Null from prepareForReuse until the
    // next setPhoto.
    ZoviPhotoPtr m_photo;
};

// All photos of the paged viewer as square thumbnails; a tap opens that
// photo in the viewer and closes the grid. The viewer makes it, embeds it
// and removes it.
class ZoviGridViewController : public platform::UICollectionViewController {
public:
    // Marks a content offset that was not set. It is compared with y alone, so a kept offset of 0,
    // the very top, still counts as a real one.
    static constexpr double kNoOffset = std::numeric_limits<double>::max();

    ZoviGridViewController();
    // Makes the grid and gives it the weak pointer to itself that it passes on to its cells.
    static std::shared_ptr<ZoviGridViewController> create();

    std::shared_ptr<ZoviPhotoBrowser> browser() const { return m_browser.lock(); }
    void setBrowser(std::weak_ptr<ZoviPhotoBrowser> browser) { m_browser = std::move(browser); }
    bool selectionMode() const { return m_selectionMode; }
    void setSelectionMode(bool mode) { m_selectionMode = mode; }
    platform::CGPoint initialContentOffset() const { return m_initialContentOffset; }
    // Takes effect in restorePosition, so it has to be set before that call.
    void setInitialContentOffset(const platform::CGPoint& offset) { m_initialContentOffset = offset; }

    // The layout constants of the device and orientation in force.
    double columns() const;
    double margin() const;
    double gutter() const;

    // Works out the top inset again and reloads the cells, leaving the scroll offset to the
    // collection view.
    void refreshData();
    // After the first layout: the kept offset, then the viewer's current
    // photo scrolled into view.
    void restorePosition();
    // Stops the loads of the thumbnails in view (the grid is going).
    void cancelVisibleLoads();

    std::int64_t collectionViewNumberOfItemsInSection(platform::UICollectionView&, std::int64_t section) override;
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAtIndexPath(platform::UICollectionView&,
        const platform::NSIndexPath& indexPath) override;
    void collectionViewDidSelectItemAtIndexPath(platform::UICollectionView&, const platform::NSIndexPath& indexPath) override;
    void collectionViewDidEndDisplayingCell(platform::UICollectionView&, platform::UICollectionViewCell& cell,
        const platform::NSIndexPath&) override;
    // Square cells, sized so that a full row with its gaps and margins fits the view's width.
    platform::CGSize collectionViewLayoutSizeForItemAtIndexPath(platform::UICollectionView&,
        platform::UICollectionViewFlowLayout&, const platform::NSIndexPath&) override;
    platform::UIEdgeInsets collectionViewLayoutInsetForSectionAtIndex(platform::UICollectionView&,
        platform::UICollectionViewFlowLayout&, std::int64_t) override;
    double collectionViewLayoutMinimumLineSpacingForSectionAtIndex(platform::UICollectionView&,
        platform::UICollectionViewFlowLayout&, std::int64_t) override;
    double collectionViewLayoutMinimumInteritemSpacingForSectionAtIndex(platform::UICollectionView&,
        platform::UICollectionViewFlowLayout&, std::int64_t) override;

    std::string className() const override { return "ZoviGridViewController"; }

protected:
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;

private:
    void performLayout();
    bool isPortrait() const;

    // Names ending in L hold the landscape values, the others the portrait ones. The constructor
    // overwrites all six for the device, so these defaults do not last.
    double m_margin { 0 };
    double m_gutter { 1 };
    double m_marginL { 0 };
    double m_gutterL { 2 };
    double m_columns { 3 };
    double m_columnsL { 5 };
    bool m_selectionMode { false };
    std::weak_ptr<ZoviPhotoBrowser> m_browser;
    // Starts with no kept offset, in which case restorePosition goes straight to the viewer's
    // current photo.
    platform::CGPoint m_initialContentOffset { 0, kNoOffset };
    // Filled by create; weak, since a strong pointer to itself would keep the grid from ever being
    // freed.
    std::weak_ptr<ZoviGridViewController> m_weakSelf;
};

}

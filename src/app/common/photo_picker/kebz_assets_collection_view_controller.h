#pragma once

#include "platform/media/asset.h"
#include "platform/media/assets_library.h"
#include "platform/ui/collection_view_controller.h"
#include "platform/ui/collection_view_layout.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

class KebzImagePickerController;
class KebzAssetsCollectionViewController;
enum class KebzImagePickerControllerFilterType : unsigned;

class KebzAssetsCollectionViewControllerDelegate {
public:
    virtual ~KebzAssetsCollectionViewControllerDelegate() = default;
    virtual void assetsCollectionViewControllerDidSelectAsset(KebzAssetsCollectionViewController&, const std::shared_ptr<platform::ALAsset>&) { }
    virtual void assetsCollectionViewControllerDidDeselectAsset(KebzAssetsCollectionViewController&, const std::shared_ptr<platform::ALAsset>&) { }
    // The grid's Done was tapped.
    virtual void assetsCollectionViewControllerDidFinishSelection(KebzAssetsCollectionViewController&) { }
};

// Four to a row with 2-point gaps.
class KebzAssetsCollectionViewLayout : public platform::UICollectionViewFlowLayout {
public:
    static std::shared_ptr<KebzAssetsCollectionViewLayout> layout();
    KebzAssetsCollectionViewLayout();
};

// The checkmark badge: a white disc, a blue disc inset by 1 and a white tick.
class KebzAssetsCollectionCheckmarkView : public platform::UIView {
public:
    explicit KebzAssetsCollectionCheckmarkView(const platform::CGRect& frame);
    platform::CGSize sizeThatFits(const platform::CGSize&) const override { return { 24, 24 }; }
    void drawRect(const platform::CGRect& rect) override;
    std::string className() const override { return "KebzAssetsCollectionCheckmarkView"; }
};

// The see-through cover of a chosen item, with the badge at its lower right.
class KebzAssetsCollectionOverlayView : public platform::UIView {
public:
    explicit KebzAssetsCollectionOverlayView(const platform::CGRect& frame);
    const std::shared_ptr<KebzAssetsCollectionCheckmarkView>& checkmarkView() const { return m_checkmarkView; }
    std::string className() const override { return "KebzAssetsCollectionOverlayView"; }

private:
    std::shared_ptr<KebzAssetsCollectionCheckmarkView> m_checkmarkView;
};

// The "MM:SS" text of a duration in seconds: whole minutes, then the rest
// rounded up, a rounded-up 60 carried into the minutes.
std::string kebzDurationText(double seconds);

// A video's strip: a dark gradient, a camera icon and the duration.
class KebzAssetsCollectionVideoIndicatorView : public platform::UIView {
public:
    explicit KebzAssetsCollectionVideoIndicatorView(const platform::CGRect& frame);
    double duration() const { return m_duration; }
    void setDuration(double duration);
    void drawRect(const platform::CGRect& rect) override;
    std::string className() const override { return "KebzAssetsCollectionVideoIndicatorView"; }

private:
    double m_duration { 0 };
};

// One asset of the grid: its thumbnail, the overlay while chosen (when the
// grid lets several be chosen) and a video's strip. It shows the asset's
// file name to the terminal and the driver, which find items by text.
class KebzAssetsCollectionViewCell : public platform::UICollectionViewCell {
public:
    KebzAssetsCollectionViewCell();
    const std::shared_ptr<platform::UIImageView>& imageView() const { return m_imageView; }
    const std::shared_ptr<KebzAssetsCollectionOverlayView>& overlayView() const { return m_overlayView; }
    const std::shared_ptr<KebzAssetsCollectionVideoIndicatorView>& videoIndicatorView() const { return m_videoIndicatorView; }
    const std::shared_ptr<platform::ALAsset>& asset() const { return m_asset; }
    void setAsset(std::shared_ptr<platform::ALAsset> asset);
    bool showsOverlayViewWhenSelected() const { return m_showsOverlayViewWhenSelected; }
    void setShowsOverlayViewWhenSelected(bool shows) { m_showsOverlayViewWhenSelected = shows; }
    void setSelected(bool selected) override;
    // Keeps a video's strip along the bottom, 19 points high, whatever size
    // the cell had when its asset was given.
    void layoutSubviews() override;

    std::string displayedText() const override;
    std::string className() const override { return "KebzAssetsCollectionViewCell"; }

private:
    void showOverlayView();
    void hideOverlayView();
    void showVideoIndicatorView();
    void hideVideoIndicatorView();

    std::shared_ptr<platform::UIImageView> m_imageView;
    std::shared_ptr<KebzAssetsCollectionOverlayView> m_overlayView;
    std::shared_ptr<KebzAssetsCollectionVideoIndicatorView> m_videoIndicatorView;
    std::shared_ptr<platform::ALAsset> m_asset;
    bool m_showsOverlayViewWhenSelected { true };
};

class KebzAssetsCollectionFooterView : public platform::UICollectionReusableView {
public:
    KebzAssetsCollectionFooterView();
    const std::shared_ptr<platform::UILabel>& textLabel() const { return m_textLabel; }
    void layoutSubviews() override;
    std::string className() const override { return "KebzAssetsCollectionFooterView"; }

private:
    std::shared_ptr<platform::UILabel> m_textLabel;
};

// The footer text of an album's counts under the filter: the table's
// format for the key, with the counts put in for its number fields.
std::string kebzFooterText(KebzImagePickerControllerFilterType filter, uint64_t photos, uint64_t videos);
// The key of the footer's format.
std::string kebzFooterKey(KebzImagePickerControllerFilterType filter, uint64_t photos, uint64_t videos);

// The assets of one album, four to a row; marks and unmarks go to the
// picker (its delegate), a mark beyond the maximum is refused with an
// alert. Opened by the picker only. Main thread.
class KebzAssetsCollectionViewController : public platform::UICollectionViewController {
public:
    explicit KebzAssetsCollectionViewController(std::shared_ptr<platform::UICollectionViewLayout> layout);
    static std::shared_ptr<KebzAssetsCollectionViewController> create(std::shared_ptr<platform::UICollectionViewLayout> layout);

    std::shared_ptr<KebzImagePickerController> imagePickerController() const { return m_imagePickerController.lock(); }
    void setImagePickerController(std::weak_ptr<KebzImagePickerController> picker) { m_imagePickerController = std::move(picker); }
    std::shared_ptr<KebzAssetsCollectionViewControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<KebzAssetsCollectionViewControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    KebzImagePickerControllerFilterType filterType() const { return m_filterType; }
    void setFilterType(KebzImagePickerControllerFilterType type);
    bool allowsMultipleSelection();
    void setAllowsMultipleSelection(bool allows);
    uint64_t minimumNumberOfSelection() const { return m_minimumNumberOfSelection; }
    void setMinimumNumberOfSelection(uint64_t minimum) { m_minimumNumberOfSelection = minimum; }
    uint64_t maximumNumberOfSelection() const { return m_maximumNumberOfSelection; }
    void setMaximumNumberOfSelection(uint64_t maximum) { m_maximumNumberOfSelection = maximum; }
    const std::optional<std::string>& maxinumNumberTip() const { return m_maxinumNumberTip; }
    void setMaxinumNumberTip(std::optional<std::string> tip) { m_maxinumNumberTip = std::move(tip); }
    const std::shared_ptr<platform::ALAssetsGroup>& assetsGroup() const { return m_assetsGroup; }
    // Takes the album and collects its assets under the filter.
    void setAssetsGroup(std::shared_ptr<platform::ALAssetsGroup> group);
    const std::vector<std::shared_ptr<platform::ALAsset>>& assets() const { return m_assets; }
    uint64_t numberOfAssets() const { return m_numberOfAssets; }
    uint64_t numberOfPhotos() const { return m_numberOfPhotos; }
    uint64_t numberOfVideos() const { return m_numberOfVideos; }

    // Marks the item of the asset with that address, telling no one.
    void selectHavingAsset(const platform::ALAsset& asset);
    void done();
    bool validateMaximumNumberOfSelections(uint64_t count);

    int64_t collectionViewNumberOfItemsInSection(platform::UICollectionView&, int64_t section) override;
    std::shared_ptr<platform::UICollectionViewCell> collectionViewCellForItemAtIndexPath(platform::UICollectionView&,
        const platform::NSIndexPath&) override;
    std::shared_ptr<platform::UICollectionReusableView> collectionViewViewForSupplementaryElementOfKind(platform::UICollectionView&,
        const std::string& kind, const platform::NSIndexPath&) override;
    platform::CGSize collectionViewLayoutSizeForItemAtIndexPath(platform::UICollectionView&, platform::UICollectionViewFlowLayout&,
        const platform::NSIndexPath&) override;
    platform::UIEdgeInsets collectionViewLayoutInsetForSectionAtIndex(platform::UICollectionView&, platform::UICollectionViewFlowLayout&,
        int64_t) override;
    platform::CGSize collectionViewLayoutReferenceSizeForFooterInSection(platform::UICollectionView&, platform::UICollectionViewFlowLayout&,
        int64_t) override;
    bool collectionViewShouldSelectItemAtIndexPath(platform::UICollectionView&, const platform::NSIndexPath&) override;
    void collectionViewDidSelectItemAtIndexPath(platform::UICollectionView&, const platform::NSIndexPath&) override;
    void collectionViewDidDeselectItemAtIndexPath(platform::UICollectionView&, const platform::NSIndexPath&) override;
    std::string className() const override { return "KebzAssetsCollectionViewController"; }

protected:
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

private:
    uint64_t pickedCount() const;
    void updateDoneButton(uint64_t count);
    std::shared_ptr<platform::ALAsset> assetAt(const platform::NSIndexPath& indexPath) const;

    std::weak_ptr<KebzImagePickerController> m_imagePickerController;
    std::weak_ptr<KebzAssetsCollectionViewControllerDelegate> m_delegate;
    KebzImagePickerControllerFilterType m_filterType {};
    uint64_t m_minimumNumberOfSelection { 0 };
    uint64_t m_maximumNumberOfSelection { 0 };
    std::optional<std::string> m_maxinumNumberTip;
    std::shared_ptr<platform::ALAssetsGroup> m_assetsGroup;
    std::vector<std::shared_ptr<platform::ALAsset>> m_assets;
    uint64_t m_numberOfAssets { 0 };
    uint64_t m_numberOfPhotos { 0 };
    uint64_t m_numberOfVideos { 0 };
    bool m_disableScrollToBottom { false };
    bool m_movingToParent { false };
};

}

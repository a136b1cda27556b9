#pragma once

#include "app/common/photo_picker/kebz_assets_collection_view_controller.h"

#include "platform/media/asset.h"
#include "platform/media/assets_library.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/table_view_controller.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

class KebzImagePickerController;

// What the picker lets through: 0 everything, 1 photos, 2 videos.
enum class KebzImagePickerControllerFilterType : unsigned { All = 0, Photos = 1, Videos = 2 };

platform::ALAssetsFilter ALAssetsFilterFromKebzImagePickerControllerFilterType(KebzImagePickerControllerFilterType type);

// The string table of the picker's texts ("title" and the grid's footers).
inline constexpr const char* kKebzImagePickerStringTable = "KebzImagePickerController";
// A text of that table, empty when it has none.
std::string kebzPickerString(std::string_view key);

// The chosen assets, in the order chosen, each once (by address).
using KebzAssetList = std::vector<std::shared_ptr<platform::ALAsset>>;

class KebzImagePickerControllerDelegate {
public:
    virtual ~KebzImagePickerControllerDelegate() = default;
    // A single choice (multiple selection off).
    virtual void kebz_imagePickerControllerDidSelectAsset(KebzImagePickerController&, const std::shared_ptr<platform::ALAsset>&) { }
    // Done: the choices in the order made.
    virtual void kebz_imagePickerControllerDidSelectAssets(KebzImagePickerController&, const KebzAssetList&) { }
    virtual void kebz_imagePickerControllerDidCancel(KebzImagePickerController&) { }
};

// Puts the system button (the localized "Cancel" or "Done") with the action
// on the left or right of the navigation item, or, without an action,
// takes that side's button away. Not animated.
void kebzSetSystemBarButton(platform::UINavigationItem& item, bool right, const char* title, platform::UIControl::Action action);

// The choice counts Done accepts: at least max(minimum, 1), and at most the
// maximum unless the maximum is below that (then there is none).
bool kebzSelectionCountIsValid(uint64_t count, uint64_t minimum, uint64_t maximum);

// The thumbnail of an asset, named after its file, or the blank image when
// it has none (a file that does not decode).
platform::UIImagePtr kebzAssetThumbnail(const platform::ALAsset& asset);

// Stacked thumbnails of an album's newest (up to three) assets, the newest
// in front, each with a half-point white edge.
class KebzImagePickerThumbnailView : public platform::UIView {
public:
    KebzImagePickerThumbnailView();
    void setAssetsGroup(const std::shared_ptr<platform::ALAssetsGroup>& group);
    const std::vector<platform::UIImagePtr>& thumbnailImages() const { return m_thumbnailImages; }
    static platform::UIImagePtr blankImage();
    platform::CGSize sizeThatFits(const platform::CGSize&) const override { return { 70, 74 }; }
    void drawRect(const platform::CGRect& rect) override;
    std::string className() const override { return "KebzImagePickerThumbnailView"; }
    // With the images stacked, back to front ("thumbnails=a.png,b.png").
    std::string describe() const override;

private:
    std::shared_ptr<platform::ALAssetsGroup> m_assetsGroup;
    std::vector<platform::UIImagePtr> m_thumbnailImages;
};

// An album row: stacked thumbnails, the name and the asset count.
class KebzImagePickerGroupCell : public platform::UITableViewCell {
public:
    KebzImagePickerGroupCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    void setAssetsGroup(const std::shared_ptr<platform::ALAssetsGroup>& group);
    const std::shared_ptr<platform::ALAssetsGroup>& assetsGroup() const { return m_assetsGroup; }
    const std::shared_ptr<KebzImagePickerThumbnailView>& thumbnailView() const { return m_thumbnailView; }
    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::UILabel>& countLabel() const { return m_countLabel; }
    std::string className() const override { return "KebzImagePickerGroupCell"; }

private:
    std::shared_ptr<KebzImagePickerThumbnailView> m_thumbnailView;
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<platform::UILabel> m_countLabel;
    std::shared_ptr<platform::ALAssetsGroup> m_assetsGroup;
};

// The multi-photo picker: lists the albums of the photo library (the data
// home's Photos/ folder), pushes an album's grid when one is tapped, keeps
// the choices across albums and reports them to its delegate. It never
// dismisses itself. Hosts make it with create(), set the delegate and the
// options, wrap it in a navigation controller and present that. Main thread.
class KebzImagePickerController : public platform::UITableViewController, public KebzAssetsCollectionViewControllerDelegate {
public:
    static std::shared_ptr<KebzImagePickerController> create();
    KebzImagePickerController();

    static bool isAccessible();

    std::shared_ptr<KebzImagePickerControllerDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<KebzImagePickerControllerDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::vector<std::shared_ptr<platform::ALAssetsGroup>>& assetsGroups() const { return m_assetsGroups; }
    const KebzAssetList& selectedAssets() const { return m_selectedAssets; }
    const std::vector<uint32_t>& groupTypes() const { return m_groupTypes; }
    void setGroupTypes(std::vector<uint32_t> types) { m_groupTypes = std::move(types); }
    KebzImagePickerControllerFilterType filterType() const { return m_filterType; }
    void setFilterType(KebzImagePickerControllerFilterType type) { m_filterType = type; }
    bool showsCancelButton() const { return m_showsCancelButton; }
    void setShowsCancelButton(bool shows);
    bool allowsMultipleSelection() const { return m_allowsMultipleSelection; }
    void setAllowsMultipleSelection(bool allows);
    uint64_t minimumNumberOfSelection() const { return m_minimumNumberOfSelection; }
    void setMinimumNumberOfSelection(uint64_t minimum) { m_minimumNumberOfSelection = minimum; }
    uint64_t maximumNumberOfSelection() const { return m_maximumNumberOfSelection; }
    void setMaximumNumberOfSelection(uint64_t maximum) { m_maximumNumberOfSelection = maximum; }
    const std::optional<std::string>& maxinumNumberTip() const { return m_maxinumNumberTip; }
    void setMaxinumNumberTip(std::optional<std::string> tip) { m_maxinumNumberTip = std::move(tip); }

    bool validateNumberOfSelections(uint64_t count) const;
    // Enumerates the groups of each type in order; the completion gets the
    // albums that hold an asset under the filter, sorted by the types.
    void loadAssetsGroupsWithTypes(const std::vector<uint32_t>& types,
        std::function<void(std::vector<std::shared_ptr<platform::ALAssetsGroup>>)> completion);
    // Stable: by the index of each album's type in the list, unlisted last.
    static std::vector<std::shared_ptr<platform::ALAssetsGroup>> sortAssetsGroups(
        const std::vector<std::shared_ptr<platform::ALAssetsGroup>>& groups, const std::vector<uint32_t>& typesOrder);

    // Events from an album's grid.
    void assetsCollectionViewControllerDidSelectAsset(KebzAssetsCollectionViewController& grid,
        const std::shared_ptr<platform::ALAsset>& asset) override;
    void assetsCollectionViewControllerDidDeselectAsset(KebzAssetsCollectionViewController& grid,
        const std::shared_ptr<platform::ALAsset>& asset) override;
    void assetsCollectionViewControllerDidFinishSelection(KebzAssetsCollectionViewController& grid) override;
    void done();
    void cancel();

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 86; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    std::string className() const override { return "KebzImagePickerController"; }

protected:
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

private:
    void setUpProperties();
    void passSelectedAssetsToDelegate();
    void updateDoneButton();

    std::weak_ptr<KebzImagePickerControllerDelegate> m_delegate;
    platform::ALAssetsLibrary m_assetsLibrary;
    std::vector<std::shared_ptr<platform::ALAssetsGroup>> m_assetsGroups;
    KebzAssetList m_selectedAssets;
    std::vector<uint32_t> m_groupTypes;
    KebzImagePickerControllerFilterType m_filterType { KebzImagePickerControllerFilterType::All };
    bool m_showsCancelButton { false };
    bool m_allowsMultipleSelection { false };
    uint64_t m_minimumNumberOfSelection { 0 };
    uint64_t m_maximumNumberOfSelection { 0 };
    std::optional<std::string> m_maxinumNumberTip;
};

}

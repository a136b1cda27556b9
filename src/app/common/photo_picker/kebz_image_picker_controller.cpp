/*
 * Shows the device's photo albums as a table, opens a grid for the tapped one and reports the
 * picked assets to a delegate. Each appearance loads the albums again, drops those left empty by
 * the filter, sorts them and reloads the table. The picker, not the grid, owns the selection:
 * grids report marks and unmarks back to it, and a new grid is given the marks made so far, so a
 * selection can span albums. In single mode a tap goes straight to the delegate; in multiple mode
 * the list waits for Done, on either screen. The count limits decide whether this screen's Done is
 * enabled.
 */
#include "app/common/photo_picker/kebz_image_picker_controller.h"

#include "platform/foundation/log.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/drawing.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/string_table.h"
#include "platform/ui/table_view.h"

#include <algorithm>

namespace sprout {

namespace {

// Registration in setUpProperties and the dequeue for a row must use this same identifier.
const char* const kKebzGroupCellIdentifier = "GroupCell";

// Compares by address as well as by object, since loading an album again can give new objects for
// the same asset. Assets with an empty address match only themselves; otherwise two unrelated ones
// without an address would count as one.
bool kebzSameAsset(const ALAsset& a, const ALAsset& b)
{
    return &a == &b || (!a.properties().assetURL.empty() && a.properties().assetURL == b.properties().assetURL);
}

}

platform::ALAssetsFilter ALAssetsFilterFromKebzImagePickerControllerFilterType(KebzImagePickerControllerFilterType type)
{
    switch (type) {
    case KebzImagePickerControllerFilterType::Photos:
        return platform::ALAssetsFilter::AllPhotos;
    case KebzImagePickerControllerFilterType::Videos:
        return platform::ALAssetsFilter::AllVideos;
    // All leaves the switch and shares the final return with values outside the enum. Without a
    // default case, a compiler can warn when a new enumerator is not handled.
    case KebzImagePickerControllerFilterType::All:
        break;
    }
    return platform::ALAssetsFilter::AllAssets;
}

std::string kebzPickerString(std::string_view key)
{
    return platform::localizedStringFromTable(key, kKebzImagePickerStringTable, "");
}

// An empty action means no button: the null pointer then clears that side of the bar. The title is
// looked up with localizedString, not in the picker's own table that kebzPickerString reads.
void kebzSetSystemBarButton(platform::UINavigationItem& item, bool right, const char* title, platform::UIControl::Action action)
{
    auto button = action ? platform::UIBarButtonItem::withTitle(platform::localizedString(title), std::move(action)) : nullptr;
    if (right)
        item.setRightBarButtonItem(std::move(button));
    else
        item.setLeftBarButtonItem(std::move(button));
}

bool kebzSelectionCountIsValid(uint64_t count, uint64_t minimum, uint64_t maximum)
{
    // At least one asset is needed even with a minimum of 0, so a count of 0 is never valid.
    uint64_t lower = std::max<uint64_t>(minimum, 1);
    // A maximum below the lower bound means no upper limit. With 2 and 5, counts 2 to 5 pass; with
    // 0 and 0, the lower bound is 1 and any count from 1 up passes.
    if (maximum >= lower)
        return lower <= count && count <= maximum;
    return count >= lower;
}

// Stacked thumbnails.

KebzImagePickerThumbnailView::KebzImagePickerThumbnailView()
    : UIView(CGRect(8, 4, 70, 74))
{
    setBackgroundColor(platform::UIColor::clearColor());
}

UIImagePtr KebzImagePickerThumbnailView::blankImage()
{
    // Built on the first call and shared from then on. The name is set on a copy, so the image
    // that imageWithColor returned stays as it was.
    static const UIImagePtr blank = [] {
        auto image = std::make_shared<platform::UIImage>(*platform::UIImage::imageWithColor(
            platform::UIColor::white(240.0 / 255), { 100, 100 }, platform::UIScreen::mainScreen().scale()));
        image->name = "blank";
        return UIImagePtr(image);
    }();
    return blank;
}

UIImagePtr kebzAssetThumbnail(const ALAsset& asset)
{
    auto picture = platform::assetThumbnail(asset);
    // The size has to be tested before the picture is moved into the image below.
    if (picture.width() <= 0 || picture.height() <= 0)
        return KebzImagePickerThumbnailView::blankImage();
    auto image = std::make_shared<platform::UIImage>(*platform::UIImage::imageWithImage(std::move(picture)));
    // The name is what describe() prints for this thumbnail.
    image->name = asset.properties().fileName;
    return image;
}

// Keeps the thumbnails of the album's last three assets, or fewer if it has fewer, in album order.
// With 10 assets the loop takes indexes 7, 8 and 9; with 2 it starts at 0. A null group leaves the
// view without images.
void KebzImagePickerThumbnailView::setAssetsGroup(const std::shared_ptr<ALAssetsGroup>& group)
{
    m_assetsGroup = group;
    m_thumbnailImages.clear();
    if (group) {
        auto assets = group->assets();
        size_t shown = std::min<size_t>(assets.size(), 3);
        for (size_t i = assets.size() - shown; i < assets.size(); ++i)
            m_thumbnailImages.push_back(kebzAssetThumbnail(*assets[i]));
    }
    setNeedsDisplay();
}

void KebzImagePickerThumbnailView::drawRect(const CGRect&)
{
    auto* context = platform::UIGraphicsGetCurrentContext();
    if (!context)
        return;
    context->setFillColor(platform::UIColor::whiteColor());
    // By the image itself: drawn by its name (the asset's file name, which
    // no resource holds) it would leave nothing but the white edge.
    auto draw = [context](const UIImagePtr& image, const CGRect& rect) {
        // The white square stays visible as a half-point edge: a 62-point card gets a 61-point
        // image set in by 0.5 on each side.
        context->fillRect(rect);
        context->drawSeenImage(image, { rect.origin.x + 0.5, rect.origin.y + 0.5, rect.width() - 1, rect.height() - 1 });
    };
    // Cards are drawn from back to front, so the order of these calls matters. With three images
    // the tops lie at 0, 2 and 4 while the widths grow from 62 to 66 to 70, so each rear card
    // shows only a 2-point strip above the one before it. The last asset is in front, ending at
    // 74, the view's full height.
    const auto& images = m_thumbnailImages;
    if (images.size() == 3)
        draw(images[0], { 4, 0, 62, 62 });
    if (images.size() >= 2)
        draw(images[1], { 2, 2, 66, 66 });
    if (!images.empty())
        draw(images.back(), { 0, 4, 70, 70 });
}

std::string KebzImagePickerThumbnailView::describe() const
{
    std::string line = UIView::describe();
    // Adds the names after one label, as in " thumbnails=a.jpg,b.jpg"; without images the line
    // stays as the base class made it.
    for (size_t i = 0; i < m_thumbnailImages.size(); ++i) {
        const auto& image = m_thumbnailImages[i];
        line += (i ? "," : " thumbnails=") + (image ? image->name : std::string("none"));
    }
    return line;
}

// Album row.

KebzImagePickerGroupCell::KebzImagePickerGroupCell(platform::UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
    setAccessoryType(platform::UITableViewCellAccessoryType::DisclosureIndicator);
    m_thumbnailView = std::make_shared<KebzImagePickerThumbnailView>();
    m_thumbnailView->setAutoresizingMask(platform::UIViewAutoresizingFlexibleRightMargin | platform::UIViewAutoresizingFlexibleBottomMargin);
    contentView()->addSubview(m_thumbnailView);

    const unsigned labelResizing = platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleRightMargin
        | platform::UIViewAutoresizingFlexibleBottomMargin;
    m_nameLabel = std::make_shared<platform::UILabel>(CGRect(96, 22, 180, 21));
    m_nameLabel->setFont(platform::UIFont::systemFontOfSize(17));
    m_nameLabel->setTextColor(platform::UIColor::blackColor());
    m_nameLabel->setAutoresizingMask(labelResizing);
    contentView()->addSubview(m_nameLabel);

    m_countLabel = std::make_shared<platform::UILabel>(CGRect(96, 46, 180, 15));
    m_countLabel->setFont(platform::UIFont::systemFontOfSize(12));
    m_countLabel->setTextColor(platform::UIColor::blackColor());
    m_countLabel->setAutoresizingMask(labelResizing);
    contentView()->addSubview(m_countLabel);
}

// Cells are reused, so every part is set again on each call; a null group gives an empty name and
// a count of 0 rather than the previous album's.
void KebzImagePickerGroupCell::setAssetsGroup(const std::shared_ptr<ALAssetsGroup>& group)
{
    m_assetsGroup = group;
    m_thumbnailView->setAssetsGroup(group);
    m_nameLabel->setText(group ? group->name() : "");
    m_countLabel->setText(std::to_string(group ? group->numberOfAssets() : 0));
}

// The picker.

std::shared_ptr<KebzImagePickerController> KebzImagePickerController::create()
{
    auto picker = std::make_shared<KebzImagePickerController>();
    // Must run after make_shared: setting up the Cancel button calls shared_from_this(), which
    // throws while the constructor is still running. A picker made without create() lacks these
    // defaults and the registered cell class.
    picker->setUpProperties();
    return picker;
}

KebzImagePickerController::KebzImagePickerController()
    : UITableViewController(platform::UITableViewStyle::Plain)
{
}

bool KebzImagePickerController::isAccessible()
{
    return UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::PhotoLibrary)
        && UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType::SavedPhotosAlbum);
}

void KebzImagePickerController::setUpProperties()
{
    m_selectedAssets.clear();
    // The order counts too: sortAssetsGroups ranks albums by where their type stands in this list.
    m_groupTypes = { platform::ALAssetsGroupLibrary, platform::ALAssetsGroupAll };
    m_filterType = KebzImagePickerControllerFilterType::All;
    setShowsCancelButton(true);
    tableView()->setSeparatorStyle(platform::UITableViewCellSeparatorStyle::None);
    tableView()->registerClass<KebzImagePickerGroupCell>(kKebzGroupCellIdentifier);
}

void KebzImagePickerController::setShowsCancelButton(bool shows)
{
    m_showsCancelButton = shows;
    auto self = std::static_pointer_cast<KebzImagePickerController>(shared_from_this());
    kebzSetSystemBarButton(navigationItem(), false, "Cancel",
        shows ? platform::targetAction(self, &KebzImagePickerController::cancel) : platform::UIControl::Action());
}

// Turning this on puts in a new Done button whose enabled state is not set here; updateDoneButton
// does that when the view appears and at each change of the selection.
void KebzImagePickerController::setAllowsMultipleSelection(bool allows)
{
    m_allowsMultipleSelection = allows;
    auto self = std::static_pointer_cast<KebzImagePickerController>(shared_from_this());
    kebzSetSystemBarButton(navigationItem(), true, "Done",
        allows ? platform::targetAction(self, &KebzImagePickerController::done) : platform::UIControl::Action());
}

bool KebzImagePickerController::validateNumberOfSelections(uint64_t count) const
{
    return kebzSelectionCountIsValid(count, m_minimumNumberOfSelection, m_maximumNumberOfSelection);
}

void KebzImagePickerController::updateDoneButton()
{
    // Without multiple selection there is no right button, and nothing needs doing.
    if (auto done = navigationItem().rightBarButtonItem())
        done->setEnabled(validateNumberOfSelections(m_selectedAssets.size()));
}

void KebzImagePickerController::viewDidLoad()
{
    UITableViewController::viewDidLoad();
    setTitle(kebzPickerString("title"));
}

void KebzImagePickerController::viewWillAppear(bool animated)
{
    UITableViewController::viewWillAppear(animated);
    // The callback holds the picker weakly, so a load still under way does not keep a closed
    // picker alive; its result is then dropped.
    std::weak_ptr<UIViewController> weak = weak_from_this();
    loadAssetsGroupsWithTypes(m_groupTypes, [weak](std::vector<std::shared_ptr<ALAssetsGroup>> groups) {
        auto picker = std::static_pointer_cast<KebzImagePickerController>(weak.lock());
        if (!picker)
            return;
        picker->m_assetsGroups = std::move(groups);
        picker->tableView()->reloadData();
    });
    // Does not wait for the albums, as it depends only on the selection, which may have changed
    // while a grid was on top.
    updateDoneButton();
}

// Runs one enumeration per type and gathers all results in one shared Loading. A null group marks
// the end of a type; with two types, the second null brings finished to 2 and the completion
// receives the sorted albums.
void KebzImagePickerController::loadAssetsGroupsWithTypes(const std::vector<uint32_t>& types,
    std::function<void(std::vector<std::shared_ptr<ALAssetsGroup>>)> completion)
{
    struct Loading {
        std::vector<std::shared_ptr<ALAssetsGroup>> kept;
        size_t finished { 0 };
    };
    auto loading = std::make_shared<Loading>();
    std::weak_ptr<UIViewController> weak = weak_from_this();
    // The blocks of all types share this one completion, and they hold it, the types and the
    // results themselves because they can run after this method has returned.
    auto shared = std::make_shared<decltype(completion)>(std::move(completion));
    for (uint32_t type : types) {
        m_assetsLibrary.enumerateGroupsWithTypes(
            type,
            [weak, loading, types, shared](const std::shared_ptr<ALAssetsGroup>& group, bool&) {
                if (group) {
                    auto picker = std::static_pointer_cast<KebzImagePickerController>(weak.lock());
                    auto filter = picker ? picker->m_filterType : KebzImagePickerControllerFilterType::All;
                    // The filter must be set before the count is read: under Photos, an album
                    // holding only videos then counts 0 and is left out.
                    group->setAssetsFilter(ALAssetsFilterFromKebzImagePickerControllerFilterType(filter));
                    if (group->numberOfAssets() > 0)
                        loading->kept.push_back(group);
                } else {
                    ++loading->finished;
                }
                if (loading->finished == types.size() && *shared)
                    (*shared)(sortAssetsGroups(loading->kept, types));
            },
            [](const platform::NSError& error) { platform::NSLog("Error: %s", error.localizedDescription.c_str()); });
    }
}

// A stable insertion sort: each album goes before the first one of higher rank, so albums of equal
// rank keep their order of arrival. A type not in typesOrder ranks as its size, after all listed
// ones. With two listed types, ranks arriving as 2, 0, 2, 1 end as 0, 1, 2, 2.
std::vector<std::shared_ptr<ALAssetsGroup>> KebzImagePickerController::sortAssetsGroups(
    const std::vector<std::shared_ptr<ALAssetsGroup>>& groups, const std::vector<uint32_t>& typesOrder)
{
    auto rank = [&typesOrder](const ALAssetsGroup& group) {
        auto it = std::find(typesOrder.begin(), typesOrder.end(), group.type());
        return static_cast<size_t>(it - typesOrder.begin());
    };
    std::vector<std::shared_ptr<ALAssetsGroup>> sorted;
    for (const auto& group : groups) {
        size_t own = rank(*group);
        auto before = std::find_if(sorted.begin(), sorted.end(), [&](const auto& other) { return rank(*other) > own; });
        sorted.insert(before, group);
    }
    return sorted;
}

int64_t KebzImagePickerController::tableViewNumberOfRowsInSection(platform::UITableView&, int64_t)
{
    return static_cast<int64_t>(m_assetsGroups.size());
}

std::shared_ptr<platform::UITableViewCell> KebzImagePickerController::tableViewCellForRowAtIndexPath(platform::UITableView& table,
    const platform::NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<KebzImagePickerGroupCell>(table.dequeueReusableCellWithIdentifier(kKebzGroupCellIdentifier, indexPath));
    // A row outside the current list gets its cell back without an album being set.
    if (cell && indexPath.row >= 0 && static_cast<size_t>(indexPath.row) < m_assetsGroups.size())
        cell->setAssetsGroup(m_assetsGroups[static_cast<size_t>(indexPath.row)]);
    return cell;
}

void KebzImagePickerController::tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_assetsGroups.size())
        return;
    auto self = std::static_pointer_cast<KebzImagePickerController>(shared_from_this());
    auto grid = KebzAssetsCollectionViewController::create(KebzAssetsCollectionViewLayout::layout());
    // The grid keeps the picker weakly, both here and as its delegate, so the two do not own each
    // other.
    grid->setImagePickerController(self);
    grid->setFilterType(m_filterType);
    grid->setAllowsMultipleSelection(m_allowsMultipleSelection);
    grid->setMinimumNumberOfSelection(m_minimumNumberOfSelection);
    grid->setMaximumNumberOfSelection(m_maximumNumberOfSelection);
    grid->setMaxinumNumberTip(m_maxinumNumberTip);
    grid->setDelegate(std::static_pointer_cast<KebzAssetsCollectionViewControllerDelegate>(self));
    // Comes after the filter, because the grid collects its assets under it here, and before the
    // marks below, which need those assets.
    grid->setAssetsGroup(m_assetsGroups[static_cast<size_t>(indexPath.row)]);
    // Marking this way does not call back to the delegate, so m_selectedAssets is not changed
    // while the loop walks it.
    for (const auto& asset : m_selectedAssets)
        grid->selectHavingAsset(*asset);
    if (auto navigation = navigationController())
        navigation->pushViewController(grid, true);
}

void KebzImagePickerController::assetsCollectionViewControllerDidSelectAsset(KebzAssetsCollectionViewController&,
    const std::shared_ptr<ALAsset>& asset)
{
    if (!asset)
        return;
    // In single mode the asset goes to the delegate at once, and the stored selection and Done are
    // left alone.
    if (!m_allowsMultipleSelection) {
        if (auto d = delegate())
            d->kebz_imagePickerControllerDidSelectAsset(*this, asset);
        return;
    }
    // The same asset may be reported again from another album as a different object; it is kept
    // once, at its first place, so the list stays in the order of picking.
    bool chosen = std::any_of(m_selectedAssets.begin(), m_selectedAssets.end(), [&](const auto& a) { return kebzSameAsset(*a, *asset); });
    if (!chosen)
        m_selectedAssets.push_back(asset);
    updateDoneButton();
}

void KebzImagePickerController::assetsCollectionViewControllerDidDeselectAsset(KebzAssetsCollectionViewController&,
    const std::shared_ptr<ALAsset>& asset)
{
    if (!asset || !m_allowsMultipleSelection)
        return;
    // Matches by address too, so an asset picked in one album can be unmarked in another.
    std::erase_if(m_selectedAssets, [&](const auto& a) { return kebzSameAsset(*a, *asset); });
    updateDoneButton();
}

void KebzImagePickerController::assetsCollectionViewControllerDidFinishSelection(KebzAssetsCollectionViewController&)
{
    passSelectedAssetsToDelegate();
}

void KebzImagePickerController::done()
{
    passSelectedAssetsToDelegate();
}

// Only tells the delegate; closing the picker is not done here, and the selection is kept.
void KebzImagePickerController::cancel()
{
    if (auto d = delegate())
        d->kebz_imagePickerControllerDidCancel(*this);
}

// Both Done buttons end here. The assets go out in the order they were picked, and the selection
// is not cleared afterwards. If the delegate is gone, nothing happens.
void KebzImagePickerController::passSelectedAssetsToDelegate()
{
    if (auto d = delegate())
        d->kebz_imagePickerControllerDidSelectAssets(*this, KebzAssetList(m_selectedAssets));
}

}

#include "app/common/photo_picker/kebz_assets_collection_view_controller.h"

#include "app/common/photo_picker/kebz_image_picker_controller.h"

#include "platform/ui/custom_alert_view.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/drawing.h"
#include "platform/ui/localized.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_measure.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace sprout {

namespace {

const char* const kKebzAssetsCellIdentifier = "AssetsCell";
const char* const kKebzFooterIdentifier = "FooterView";

// Puts the counts into a format's number fields (%d, %ld, %lu, %u, %zu,
// %@, positional %1$ld ...) in order; "%%" is a percent sign. A format from
// a resource file is never handed to printf, so a wrong field cannot read
// what is not there; anything unrecognised stays as written.
std::string kebzFormatCounts(std::string_view format, const std::vector<uint64_t>& values)
{
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        size_t j = i + 1;
        std::optional<size_t> position;
        size_t digitsEnd = j;
        while (digitsEnd < format.size() && std::isdigit(static_cast<unsigned char>(format[digitsEnd])))
            ++digitsEnd;
        if (digitsEnd > j && digitsEnd < format.size() && format[digitsEnd] == '$') {
            size_t parsed = 0;
            auto [end, error] = std::from_chars(format.data() + j, format.data() + digitsEnd, parsed);
            // A position too large to read names no count.
            position = error == std::errc() && end == format.data() + digitsEnd ? parsed : 0;
            j = digitsEnd + 1;
        }
        while (j < format.size() && std::string_view("0123456789-+ #").find(format[j]) != std::string_view::npos)
            ++j;
        while (j < format.size() && std::string_view("lhzqjt").find(format[j]) != std::string_view::npos)
            ++j;
        if (j >= format.size() || std::string_view("diu@").find(format[j]) == std::string_view::npos) {
            out += format[i];
            continue;
        }
        size_t index = position ? *position - 1 : next++;
        if (position && *position == 0)
            index = values.size();
        out += index < values.size() ? std::to_string(values[index]) : std::string();
        i = j;
    }
    return out;
}

}

std::string kebzFooterKey(KebzImagePickerControllerFilterType filter, uint64_t photos, uint64_t videos)
{
    switch (filter) {
    case KebzImagePickerControllerFilterType::Photos:
        return photos == 1 ? "format_photo" : "format_photos";
    case KebzImagePickerControllerFilterType::Videos:
        return videos == 1 ? "format_video" : "format_videos";
    case KebzImagePickerControllerFilterType::All:
        break;
    }
    if (photos == 1)
        return videos == 1 ? "format_photo_and_video" : "format_photo_and_videos";
    return videos == 1 ? "format_photos_and_video" : "format_photos_and_videos";
}

std::string kebzFooterText(KebzImagePickerControllerFilterType filter, uint64_t photos, uint64_t videos)
{
    std::string format = kebzPickerString(kebzFooterKey(filter, photos, videos));
    switch (filter) {
    case KebzImagePickerControllerFilterType::Photos:
        return kebzFormatCounts(format, { photos });
    case KebzImagePickerControllerFilterType::Videos:
        return kebzFormatCounts(format, { videos });
    case KebzImagePickerControllerFilterType::All:
        break;
    }
    return kebzFormatCounts(format, { photos, videos });
}

std::string kebzDurationText(double seconds)
{
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    auto minutes = static_cast<long>(seconds / 60);
    auto rest = static_cast<long>(std::ceil(seconds - static_cast<double>(minutes) * 60));
    // 59.5 s rounds up to a whole minute: "01:00", not "00:60".
    minutes += rest / 60;
    rest %= 60;
    char text[32];
    std::snprintf(text, sizeof text, "%02ld:%02ld", minutes, rest);
    return text;
}

// Layout.

std::shared_ptr<KebzAssetsCollectionViewLayout> KebzAssetsCollectionViewLayout::layout()
{
    return std::make_shared<KebzAssetsCollectionViewLayout>();
}

KebzAssetsCollectionViewLayout::KebzAssetsCollectionViewLayout()
{
    setMinimumLineSpacing(2);
    setMinimumInteritemSpacing(2);
}

// Checkmark, overlay and video strip.

KebzAssetsCollectionCheckmarkView::KebzAssetsCollectionCheckmarkView(const CGRect& frame)
    : UIView(frame)
{
    setBackgroundColor(UIColor::clearColor());
}

void KebzAssetsCollectionCheckmarkView::drawRect(const CGRect&)
{
    auto* context = platform::UIGraphicsGetCurrentContext();
    if (!context)
        return;
    auto box = bounds();
    context->setFillColor(UIColor::whiteColor());
    context->fillEllipseInRect({ 0, 0, box.width(), box.height() });
    context->setFillColor(UIColor::rgb(20, 111, 223));
    context->fillEllipseInRect({ 1, 1, box.width() - 2, box.height() - 2 });
    context->setStrokeColor(UIColor::whiteColor());
    context->setLineWidth(1.2);
    context->moveToPoint(6, 12);
    context->addLineToPoint(10, 16);
    context->addLineToPoint(18, 8);
    context->strokePath();
}

KebzAssetsCollectionOverlayView::KebzAssetsCollectionOverlayView(const CGRect& frame)
    : UIView(frame)
{
    setBackgroundColor(UIColor::white(1, 0.4));
    m_checkmarkView = std::make_shared<KebzAssetsCollectionCheckmarkView>(CGRect(frame.width() - 28, frame.height() - 28, 24, 24));
    m_checkmarkView->setAutoresizingMask(platform::UIViewAutoresizingNone);
    addSubview(m_checkmarkView);
}

KebzAssetsCollectionVideoIndicatorView::KebzAssetsCollectionVideoIndicatorView(const CGRect& frame)
    : UIView(frame)
{
    setBackgroundColor(UIColor::clearColor());
    setClipsToBounds(true);
}

void KebzAssetsCollectionVideoIndicatorView::setDuration(double duration)
{
    m_duration = duration;
    setNeedsDisplay();
}

void KebzAssetsCollectionVideoIndicatorView::drawRect(const CGRect&)
{
    auto* context = platform::UIGraphicsGetCurrentContext();
    if (!context)
        return;
    double width = bounds().width();
    double height = bounds().height();
    context->drawLinearGradient({ UIColor::rgb(0, 0, 0, 0.9), UIColor::rgb(0, 0, 0, 0.45), UIColor::rgb(0, 0, 0, 0) },
        { 0, 0.55, 1 }, { 0, height }, { 0, 0 });

    // The camera: a body with rounded corners and a lens triangle to its right.
    CGRect icon { 5, (height - 8) / 2, 14, 8 };
    double lens = std::ceil(icon.height() / 2);
    context->setFillColor(UIColor::whiteColor());
    context->moveToPoint(icon.maxX(), icon.minY());
    context->addLineToPoint(icon.maxX(), icon.maxY());
    context->addLineToPoint(icon.maxX() - lens, icon.minY() + icon.height() / 2);
    context->closePath();
    context->fillPath();
    context->addRect({ icon.minX(), icon.minY(), icon.width() - lens - 1, icon.height() });
    context->fillPath();

    auto font = platform::UIFont::systemFontOfSize(12);
    std::string text = kebzDurationText(m_duration);
    double textWidth = platform::measureText(text, font).width;
    double lineHeight = platform::lineHeightForFontSize(font.pointSize);
    double right = width - 5;
    context->drawText(text, { std::max(icon.maxX() + 5, right - textWidth), (height - lineHeight) / 2 }, font, UIColor::whiteColor());
}

// Cell.

KebzAssetsCollectionViewCell::KebzAssetsCollectionViewCell()
{
    m_imageView = std::make_shared<platform::UIImageView>(contentView()->bounds());
    m_imageView->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    contentView()->addSubview(m_imageView);
}

void KebzAssetsCollectionViewCell::setAsset(std::shared_ptr<ALAsset> asset)
{
    m_asset = std::move(asset);
    m_imageView->setImage(m_asset ? kebzAssetThumbnail(*m_asset) : KebzImagePickerThumbnailView::blankImage());
    if (m_asset && m_asset->properties().type == platform::ALAssetTypeVideo)
        showVideoIndicatorView();
    else
        hideVideoIndicatorView();
}

void KebzAssetsCollectionViewCell::setSelected(bool selected)
{
    UICollectionViewCell::setSelected(selected);
    if (selected && m_showsOverlayViewWhenSelected)
        showOverlayView();
    else
        hideOverlayView();
}

void KebzAssetsCollectionViewCell::showOverlayView()
{
    hideOverlayView();
    m_overlayView = std::make_shared<KebzAssetsCollectionOverlayView>(contentView()->bounds());
    m_overlayView->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    contentView()->addSubview(m_overlayView);
}

void KebzAssetsCollectionViewCell::hideOverlayView()
{
    if (m_overlayView)
        m_overlayView->removeFromSuperview();
    m_overlayView.reset();
}

void KebzAssetsCollectionViewCell::showVideoIndicatorView()
{
    hideVideoIndicatorView();
    auto box = bounds();
    m_videoIndicatorView = std::make_shared<KebzAssetsCollectionVideoIndicatorView>(CGRect(0, box.height() - 19, box.width(), 19));
    m_videoIndicatorView->setAutoresizingMask(platform::UIViewAutoresizingFlexibleWidth | platform::UIViewAutoresizingFlexibleHeight);
    m_videoIndicatorView->setDuration(m_asset ? m_asset->properties().duration : 0);
    contentView()->addSubview(m_videoIndicatorView);
}

void KebzAssetsCollectionViewCell::hideVideoIndicatorView()
{
    if (m_videoIndicatorView)
        m_videoIndicatorView->removeFromSuperview();
    m_videoIndicatorView.reset();
}

void KebzAssetsCollectionViewCell::layoutSubviews()
{
    UICollectionViewCell::layoutSubviews();
    if (m_videoIndicatorView)
        m_videoIndicatorView->setFrame({ 0, bounds().height() - 19, bounds().width(), 19 });
}

std::string KebzAssetsCollectionViewCell::displayedText() const
{
    if (!m_asset)
        return {};
    return m_asset->properties().fileName + (isSelected() ? " ✓" : "");
}

// Footer.

KebzAssetsCollectionFooterView::KebzAssetsCollectionFooterView()
{
    m_textLabel = std::make_shared<platform::UILabel>();
    m_textLabel->setFont(platform::UIFont::systemFontOfSize(17));
    m_textLabel->setTextColor(UIColor::blackColor());
    m_textLabel->setTextAlignment(platform::NSTextAlignment::Center);
    addSubview(m_textLabel);
}

void KebzAssetsCollectionFooterView::layoutSubviews()
{
    m_textLabel->setFrame({ 0, (bounds().height() - 21) / 2, bounds().width(), 21 });
}

// The grid.

KebzAssetsCollectionViewController::KebzAssetsCollectionViewController(std::shared_ptr<platform::UICollectionViewLayout> layout)
    : UICollectionViewController(std::move(layout))
{
}

std::shared_ptr<KebzAssetsCollectionViewController> KebzAssetsCollectionViewController::create(
    std::shared_ptr<platform::UICollectionViewLayout> layout)
{
    auto grid = std::make_shared<KebzAssetsCollectionViewController>(std::move(layout));
    // The marks come from the picker's choices; appearing must keep them.
    grid->setClearsSelectionOnViewWillAppear(false);
    auto collection = grid->collectionView();
    collection->setBackgroundColor(UIColor::whiteColor());
    collection->registerClass<KebzAssetsCollectionViewCell>(kKebzAssetsCellIdentifier);
    collection->registerClassForSupplementaryViewOfKind([] { return std::make_shared<KebzAssetsCollectionFooterView>(); },
        platform::UICollectionElementKindSectionFooter, kKebzFooterIdentifier);
    grid->m_movingToParent = true;
    return grid;
}

void KebzAssetsCollectionViewController::setFilterType(KebzImagePickerControllerFilterType type)
{
    m_filterType = type;
    if (m_assetsGroup)
        m_assetsGroup->setAssetsFilter(ALAssetsFilterFromKebzImagePickerControllerFilterType(type));
}

bool KebzAssetsCollectionViewController::allowsMultipleSelection()
{
    return collectionView()->allowsMultipleSelection();
}

void KebzAssetsCollectionViewController::setAllowsMultipleSelection(bool allows)
{
    collectionView()->setAllowsMultipleSelection(allows);
    auto self = std::static_pointer_cast<KebzAssetsCollectionViewController>(shared_from_this());
    kebzSetSystemBarButton(navigationItem(), true, "Done",
        allows ? platform::targetAction(self, &KebzAssetsCollectionViewController::done) : platform::UIControl::Action());
}

void KebzAssetsCollectionViewController::setAssetsGroup(std::shared_ptr<platform::ALAssetsGroup> group)
{
    m_assetsGroup = std::move(group);
    m_assets.clear();
    m_numberOfAssets = m_numberOfPhotos = m_numberOfVideos = 0;
    if (m_assetsGroup) {
        setTitle(m_assetsGroup->name());
        m_assetsGroup->setAssetsFilter(ALAssetsFilterFromKebzImagePickerControllerFilterType(m_filterType));
        m_assetsGroup->enumerateAssetsUsingBlock([this](const std::shared_ptr<ALAsset>& asset, int64_t, bool&) {
            if (!asset)
                return;
            ++m_numberOfAssets;
            if (asset->properties().type == platform::ALAssetTypePhoto)
                ++m_numberOfPhotos;
            else if (asset->properties().type == platform::ALAssetTypeVideo)
                ++m_numberOfVideos;
            m_assets.push_back(asset);
        });
    }
    collectionView()->reloadData();
}

void KebzAssetsCollectionViewController::selectHavingAsset(const ALAsset& asset)
{
    const auto& url = asset.properties().assetURL;
    for (size_t i = 0; i < m_assets.size(); ++i) {
        if (m_assets[i]->properties().assetURL == url) {
            collectionView()->selectItemAtIndexPath({ 0, static_cast<int64_t>(i) }, false,
                platform::UICollectionViewScrollPositionNone);
            return;
        }
    }
}

void KebzAssetsCollectionViewController::done()
{
    if (auto d = delegate())
        d->assetsCollectionViewControllerDidFinishSelection(*this);
}

uint64_t KebzAssetsCollectionViewController::pickedCount() const
{
    auto picker = imagePickerController();
    return picker ? picker->selectedAssets().size() : 0;
}

void KebzAssetsCollectionViewController::updateDoneButton(uint64_t count)
{
    if (auto done = navigationItem().rightBarButtonItem())
        done->setEnabled(kebzSelectionCountIsValid(count, m_minimumNumberOfSelection, m_maximumNumberOfSelection));
}

bool KebzAssetsCollectionViewController::validateMaximumNumberOfSelections(uint64_t count)
{
    uint64_t lower = std::max<uint64_t>(m_minimumNumberOfSelection, 1);
    if (m_maximumNumberOfSelection < lower)
        return true;
    if (count > m_maximumNumberOfSelection) {
        std::string message = m_maxinumNumberTip.value_or("最多只可选择" + std::to_string(m_maximumNumberOfSelection) + "张照片");
        platform::CustomAlertView::make("提示", message, "我知道了", std::nullopt)->show();
        return false;
    }
    return true;
}

void KebzAssetsCollectionViewController::viewWillAppear(bool animated)
{
    UICollectionViewController::viewWillAppear(animated);
    if (std::exchange(m_movingToParent, false) && !m_disableScrollToBottom) {
        // Opens on the newest assets. The grid runs the bar's height below
        // the screen, which its inset makes room for, hence the allowance; a
        // short album stays at the top.
        auto collection = collectionView();
        collection->layoutIfNeeded();
        double contentHeight = collection->collectionViewLayout()->collectionViewContentSize().height;
        double allowance = collection->contentInset().top == 0 ? 64 : 0;
        double y = contentHeight - collection->frame().height() + allowance;
        collection->setContentOffset({ 0, std::max(y, collection->minimumContentOffset().y) });
    }
    if (allowsMultipleSelection())
        updateDoneButton(pickedCount());
}

void KebzAssetsCollectionViewController::viewWillDisappear(bool animated)
{
    UICollectionViewController::viewWillDisappear(animated);
    m_disableScrollToBottom = true;
}

void KebzAssetsCollectionViewController::viewDidDisappear(bool animated)
{
    UICollectionViewController::viewDidDisappear(animated);
    m_disableScrollToBottom = false;
}

std::shared_ptr<ALAsset> KebzAssetsCollectionViewController::assetAt(const NSIndexPath& indexPath) const
{
    if (indexPath.section != 0 || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= m_assets.size())
        return nullptr;
    return m_assets[static_cast<size_t>(indexPath.row)];
}

int64_t KebzAssetsCollectionViewController::collectionViewNumberOfItemsInSection(platform::UICollectionView&, int64_t)
{
    return static_cast<int64_t>(m_numberOfAssets);
}

std::shared_ptr<platform::UICollectionViewCell> KebzAssetsCollectionViewController::collectionViewCellForItemAtIndexPath(
    platform::UICollectionView& collection, const NSIndexPath& indexPath)
{
    auto cell = std::dynamic_pointer_cast<KebzAssetsCollectionViewCell>(
        collection.dequeueReusableCellWithReuseIdentifier(kKebzAssetsCellIdentifier, indexPath));
    if (!cell)
        return nullptr;
    cell->setShowsOverlayViewWhenSelected(collection.allowsMultipleSelection());
    cell->setAsset(assetAt(indexPath));
    return cell;
}

std::shared_ptr<platform::UICollectionReusableView> KebzAssetsCollectionViewController::collectionViewViewForSupplementaryElementOfKind(
    platform::UICollectionView& collection, const std::string& kind, const NSIndexPath& indexPath)
{
    if (kind != platform::UICollectionElementKindSectionFooter)
        return nullptr;
    auto footer = std::dynamic_pointer_cast<KebzAssetsCollectionFooterView>(
        collection.dequeueReusableSupplementaryViewOfKind(kind, kKebzFooterIdentifier, indexPath));
    if (footer)
        footer->textLabel()->setText(kebzFooterText(m_filterType, m_numberOfPhotos, m_numberOfVideos));
    return footer;
}

CGSize KebzAssetsCollectionViewController::collectionViewLayoutSizeForItemAtIndexPath(platform::UICollectionView&,
    platform::UICollectionViewFlowLayout&, const NSIndexPath&)
{
    double side = platform::UIScreen::mainScreen().bounds().width() * 77.5 / 320;
    return { side, side };
}

platform::UIEdgeInsets KebzAssetsCollectionViewController::collectionViewLayoutInsetForSectionAtIndex(platform::UICollectionView&,
    platform::UICollectionViewFlowLayout&, int64_t)
{
    return { 2, 2, 2, 2 };
}

CGSize KebzAssetsCollectionViewController::collectionViewLayoutReferenceSizeForFooterInSection(platform::UICollectionView& collection,
    platform::UICollectionViewFlowLayout&, int64_t)
{
    return { collection.frame().width(), 46 };
}

bool KebzAssetsCollectionViewController::collectionViewShouldSelectItemAtIndexPath(platform::UICollectionView&, const NSIndexPath&)
{
    return validateMaximumNumberOfSelections(pickedCount() + 1);
}

void KebzAssetsCollectionViewController::collectionViewDidSelectItemAtIndexPath(platform::UICollectionView& collection,
    const NSIndexPath& indexPath)
{
    if (collection.allowsMultipleSelection())
        updateDoneButton(pickedCount() + 1);
    auto asset = assetAt(indexPath);
    if (auto d = delegate(); d && asset)
        d->assetsCollectionViewControllerDidSelectAsset(*this, asset);
}

void KebzAssetsCollectionViewController::collectionViewDidDeselectItemAtIndexPath(platform::UICollectionView& collection,
    const NSIndexPath& indexPath)
{
    if (collection.allowsMultipleSelection()) {
        uint64_t count = pickedCount();
        updateDoneButton(count > 0 ? count - 1 : 0);
    }
    auto asset = assetAt(indexPath);
    if (auto d = delegate(); d && asset)
        d->assetsCollectionViewControllerDidDeselectAsset(*this, asset);
}

}

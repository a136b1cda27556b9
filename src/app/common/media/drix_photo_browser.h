#pragma once

#include "app/common/media/drix_photo.h"

#include "platform/foundation/ns_error.h"
#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/view_controller.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// The overlay viewer's toolbar asks its viewer to publish the picture.
class DrixPhotoToolbarDelegate {
public:
    virtual ~DrixPhotoToolbarDelegate() = default;
    virtual void saveButtonClick(std::uint64_t index) = 0;
};

// Who receives the picture when the toolbar's save button is tapped (the
// child's growth record). Optional in effect: without a delegate that
// handles it, the save button does nothing.
class DrixPhotoBrowserDelegate {
public:
    virtual ~DrixPhotoBrowserDelegate() = default;
    virtual bool handlesPublishImage() const { return false; }
    // The picture, or null when it has not loaded.
    virtual void publishImageToChildRecord(const platform::UIImagePtr& /*image*/) { }
};

// The bottom bar of the overlay viewer: "i / n" for more than one photo and
// an optional save button.
class DrixPhotoToolbar : public platform::UIView {
public:
    static constexpr double kHeight = 44;
    static constexpr double kSaveButtonX = 20;

    explicit DrixPhotoToolbar(const platform::CGRect& frame);

    // Must be set before the photos.
    void setDisplaySaveButton(bool display) { m_displaySaveButton = display; }
    bool displaySaveButton() const { return m_displaySaveButton; }
    void setDelegate(std::weak_ptr<DrixPhotoToolbarDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::vector<DrixPhotoPtr>& photos() const { return m_photos; }
    void setPhotos(std::vector<DrixPhotoPtr> photos);
    std::uint64_t currentPhotoIndex() const { return m_currentPhotoIndex; }
    // Refreshes the text and the save button for that photo.
    void setCurrentPhotoIndex(std::uint64_t index);
    void saveImage();
    // The photo library's answer after a caller saved the current picture
    // with this toolbar as the completion target.
    void imageDidFinishSavingWithError(const std::optional<platform::NSError>& error);

    const std::shared_ptr<platform::UILabel>& indexLabel() const { return m_indexLabel; }
    const std::shared_ptr<platform::UIButton>& saveImageButton() const { return m_saveImageBtn; }
    std::string className() const override { return "DrixPhotoToolbar"; }

private:
    std::vector<DrixPhotoPtr> m_photos;
    std::uint64_t m_currentPhotoIndex { 0 };
    std::weak_ptr<DrixPhotoToolbarDelegate> m_delegate;
    bool m_displaySaveButton { false };
    std::shared_ptr<platform::UILabel> m_indexLabel;
    std::shared_ptr<platform::UIButton> m_saveImageBtn;
};

// A full-screen photo viewer laid over the key window: the pictures on
// black, paged sideways; a single tap flies the picture back onto its
// thumbnail and closes the viewer. Opening, in this order:
//
//     auto photo = std::make_shared<DrixPhoto>();
//     photo->url = address;
//     photo->setSrcImageView(tappedImageView);   // may be left out
//     auto browser = DrixPhotoBrowser::create();
//     browser->setCurrentPhotoIndex(0);
//     browser->setPhotos({ photo });
//     browser->show();
//
// Nothing needs to keep the viewer: the window's root controller holds it
// until it closes. Main thread only.
class DrixPhotoBrowser : public platform::UIViewController,
                         public platform::UIScrollViewDelegate,
                         public DrixPhotoViewDelegate,
                         public DrixPhotoToolbarDelegate {
public:
    static constexpr double kPadding = 10;
    static constexpr std::int64_t kPageTagBase = 1000;
    static constexpr std::size_t kMaxReusablePages = 2;

    DrixPhotoBrowser() = default;
    static std::shared_ptr<DrixPhotoBrowser> create();

    const std::vector<DrixPhotoPtr>& photos() const { return m_photos; }
    void setPhotos(std::vector<DrixPhotoPtr> photos);
    std::uint64_t currentPhotoIndex() const { return m_currentPhotoIndex; }
    void setCurrentPhotoIndex(std::uint64_t index);
    bool displayToolbar() const { return m_displayToolbar; }
    void setDisplayToolbar(bool display) { m_displayToolbar = display; }
    bool displaySaveButton() const { return m_displaySaveButton; }
    void setDisplaySaveButton(bool display) { m_displaySaveButton = display; }
    void setDelegate(std::weak_ptr<DrixPhotoBrowserDelegate> delegate) { m_delegate = std::move(delegate); }

    // Lays the viewer over the key window as a child of its root controller.
    void show();
    // Warms the image loader's caches for an address, at low priority.
    static void downloadWithURL(const std::string& url);

    const std::shared_ptr<platform::UIScrollView>& photoScrollView() const { return m_photoScrollView; }
    const std::shared_ptr<DrixPhotoToolbar>& toolbar() const { return m_toolbar; }
    std::vector<std::shared_ptr<DrixPhotoView>> visiblePhotoViews() const { return m_visiblePhotoViews; }
    std::size_t reusablePhotoViewCount() const { return m_reusablePhotoViews.size(); }
    bool hasPageSets() const { return m_hasPageSets; }

    void scrollViewDidScroll(platform::UIScrollView&) override;
    void photoViewImageFinishLoad(DrixPhotoView& view) override;
    void photoViewSingleTap(DrixPhotoView& view) override;
    void photoViewDidEndZoom(DrixPhotoView& view) override;
    void saveButtonClick(std::uint64_t index) override;

    std::string className() const override { return "DrixPhotoBrowser"; }

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    void showPhotos();
    void showPhotoViewAtIndex(std::uint64_t index);
    bool isShowingPhotoViewAtIndex(std::uint64_t index) const;
    void updateTollbarState();
    // Status bar back, background clear, toolbar gone; then the viewer
    // leaves the window and its parent.
    void beginClosing();
    void endClosing();

    std::vector<DrixPhotoPtr> m_photos;
    std::uint64_t m_currentPhotoIndex { 0 };
    bool m_displayToolbar { false };
    bool m_displaySaveButton { false };
    std::weak_ptr<DrixPhotoBrowserDelegate> m_delegate;
    std::shared_ptr<platform::UIScrollView> m_photoScrollView;
    bool m_hasPageSets { false };
    std::vector<std::shared_ptr<DrixPhotoView>> m_visiblePhotoViews;
    std::vector<std::shared_ptr<DrixPhotoView>> m_reusablePhotoViews;
    std::shared_ptr<DrixPhotoToolbar> m_toolbar;
    bool m_statusBarHiddenInited { false };
    std::weak_ptr<DrixPhotoBrowser> m_weakSelf;
};

}

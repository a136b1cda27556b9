#pragma once

#include "app/common/media/zovi_photo.h"

#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

struct ClassMomentProfile;
struct ClassMomentPicture;

// One class moment laid out as a single block meant to be a table header:
// the title, the date with the sender, the text, then the moment's pictures
// at full width one below the other, each followed by its caption. The
// pictures download together but are always placed in the order of the
// moment's list; the view grows as they are placed and hands the host
// (itself, the photos placed so far) after each placement, so the host can
// install it again as its header. A picture that cannot be had (no path, a
// failed download) is skipped: the ones after it still appear.
//
// Controller types: kTaskLayout (a parent-child task; a moment without a
// sender reads "亲子任务" after the date) and kArchiveLayout (a kindergarten
// description page; no sender). Main thread only.
class GraphicMixedView : public platform::UIView {
public:
    static constexpr long kTaskLayout = 0;
    static constexpr long kArchiveLayout = 1;
    static constexpr int kPictureTagBase = 5000;

    // (this view, the photos of the placed pictures in list order).
    using Completion = std::function<void(GraphicMixedView& view, const std::vector<ZoviPhotoPtr>& photos)>;
    // Fetches one picture; `done` gets it, or null when it cannot be had,
    // on the main queue.
    using ImageDownload = std::function<void(const std::string& url, std::function<void(platform::UIImagePtr)> done)>;

    // Lays the moment out at once (the view has its first frame when this
    // returns) and starts the downloads.
    static std::shared_ptr<GraphicMixedView> initWithClassMomentProfile(const std::shared_ptr<ClassMomentProfile>& model,
        long controllerType, Completion completion);

    // The downloads every view uses (the shared image loader by default);
    // tests install their own. An empty one restores the default.
    static void setImageDownload(ImageDownload download);

    // Told the position, in the moment's list, of a tapped picture.
    std::function<void(long index)> showImgHandler;

    const std::vector<ZoviPhotoPtr>& photos() const { return m_photos; }
    // The moment's picture placed at that list position, or null.
    std::shared_ptr<platform::UIImageView> pictureViewAtIndex(size_t index) const;
    // Where the picture at that list position stands among photos(): the
    // list position less the pictures before it that were skipped.
    size_t photoIndexOfPicture(size_t index) const;
    std::string className() const override { return "GraphicMixedView"; }

    GraphicMixedView() = default;

private:
    void configUIWithModel(long controllerType);
    void addPictures();
    // One download has answered for the picture at that list position.
    void pictureArrived(size_t index, const platform::UIImagePtr& image);
    void placePicture(size_t index, const platform::UIImagePtr& image);
    void showPicture(size_t index);
    void finishFrame();

    std::shared_ptr<ClassMomentProfile> m_model;
    Completion m_handler;
    std::shared_ptr<platform::UILabel> m_line;
    double m_height { 10 };
    // Pictures that arrived (null: could not be had) and wait for their turn.
    std::map<size_t, platform::UIImagePtr> m_arrived;
    size_t m_nextToPlace { 0 };
    std::vector<ZoviPhotoPtr> m_photos;
    std::map<size_t, std::shared_ptr<platform::UIImageView>> m_pictureViews;
};

}

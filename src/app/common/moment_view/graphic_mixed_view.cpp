/*
 * Lays a moment out from top to bottom with a running height, m_height, which the title, date and
 * text push down first and the pictures later. The text is placed before the factory returns, and
 * only then are the downloads started. Their answers are parked in m_arrived, and pictureArrived
 * drains them in list order, places what it can, resizes the view and calls the host. The download
 * function is shared by the whole process behind a mutex, and each view takes one copy of it for
 * its own loop. Callbacks hold the view weakly, so answers for a released view are dropped.
 */
#include "app/common/moment_view/graphic_mixed_view.h"

#include "kit/auto_link_label.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/class_moment_records.h"

#include "platform/media/image_loader.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/screen.h"

#include <mutex>
#include <utility>

namespace sprout {

namespace {

constexpr double kMargin = 10;
constexpr int kScaleRuleFull = 0;

// The picture is dereferenced at once and so must not be null; the loader callback below tests it
// first. Of the size taken over here, placePicture needs only the proportions.
platform::UIImagePtr imageSharing(const platform::ImagePtr& picture)
{
    auto image = std::make_shared<platform::UIImage>();
    const platform::ImageSize shown = picture->size();
    image->size = { shown.width, shown.height };
    image->scale = picture->scale();
    image->bitmap = picture;
    return image;
}

void loadThroughSharedLoader(const std::string& url, std::function<void(UIImagePtr)> done)
{
    // A failed load still has to answer, with null: an unanswered picture would hold back the ones
    // after it in pictureArrived.
    platform::ImageLoader::shared().loadImage(url, ImageLoaderOptions::RetryFailed | ImageLoaderOptions::LowPriority,
        [done = std::move(done)](const platform::ImagePtr& picture) { done(picture ? imageSharing(picture) : nullptr); });
}

std::mutex& downloadMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hands out a reference to shared state, so a caller must hold downloadMutex for as long as it
// uses the reference.
GraphicMixedView::ImageDownload& installedDownload()
{
    static GraphicMixedView::ImageDownload download;
    return download;
}

GraphicMixedView::ImageDownload currentDownload()
{
    std::lock_guard lock(downloadMutex());
    // The result is a copy made under the lock. The caller can run it after the lock is released,
    // and a later setImageDownload does not change the function in the middle of a view's loop.
    return installedDownload() ? installedDownload() : GraphicMixedView::ImageDownload(loadThroughSharedLoader);
}

double screenWidth()
{
    return platform::UIScreen::mainScreen().bounds().width();
}

double textHeight(const std::string& text, double width, int fontSize)
{
    return MyHelper::textFrameWithString(text, static_cast<float>(width), fontSize).height;
}

std::shared_ptr<AutoLinkLabel> autoLinkLabel(const std::string& text, const CGRect& frame)
{
    auto label = std::make_shared<AutoLinkLabel>(frame);
    label->setFont(UIFont::systemFontOfSize(14));
    label->setNumberOfLines(0);
    label->setTextColor(UIColor::rgb(0, 0, 0, 0.8));
    label->setAutoLinkText(text);
    return label;
}

}

void GraphicMixedView::setImageDownload(ImageDownload download)
{
    std::lock_guard lock(downloadMutex());
    installedDownload() = std::move(download);
}

std::shared_ptr<GraphicMixedView> GraphicMixedView::initWithClassMomentProfile(const std::shared_ptr<ClassMomentProfile>& model,
    long controllerType, Completion completion)
{
    // The view has to be owned by a shared_ptr before layout starts, because addPictures and
    // placePicture call shared_from_this. That is why layout runs here and not in the constructor.
    auto view = std::make_shared<GraphicMixedView>();
    view->setUserInteractionEnabled(true);
    // An empty profile replaces a null model, so the other methods can dereference m_model without
    // a test.
    view->m_model = model ? model : std::make_shared<ClassMomentProfile>();
    // Stored before layout, since an installed download may answer while addPictures is still
    // running.
    view->m_handler = std::move(completion);
    view->configUIWithModel(controllerType);
    return view;
}

std::shared_ptr<platform::UIImageView> GraphicMixedView::pictureViewAtIndex(size_t index) const
{
    auto found = m_pictureViews.find(index);
    return found == m_pictureViews.end() ? nullptr : found->second;
}

// Counts the placed pictures in front of the position. With pictures 0 and 2 placed and 1 skipped,
// position 2 gives 1, which is its index in m_photos.
size_t GraphicMixedView::photoIndexOfPicture(size_t index) const
{
    size_t before = 0;
    for (const auto& [placed, view] : m_pictureViews)
        if (placed < index)
            ++before;
    return before;
}

void GraphicMixedView::configUIWithModel(long controllerType)
{
    const double width = screenWidth();
    const double content = width - 2 * kMargin;
    const auto& model = *m_model;
    m_height = kMargin;

    const double titleHeight = textHeight(model.title, content, 15);
    auto title = std::make_shared<platform::UILabel>(CGRect(kMargin, m_height, content, titleHeight));
    title->setFont(UIFont::boldSystemFontOfSize(15));
    title->setNumberOfLines(0);
    title->setText(model.title);
    addSubview(title);
    m_height += titleHeight + 5;

    std::string sender = model.senderName;
    // Only the task layout fills in a missing sender; with any other type the line is the date and
    // the separating space.
    if (sender.empty() && controllerType == kTaskLayout)
        sender = "亲子任务";
    auto date = std::make_shared<platform::UILabel>(CGRect(kMargin, m_height, content, 15));
    date->setFont(UIFont::systemFontOfSize(12));
    date->setTextColor(UIColor::rgb(0, 0, 0, 0.5));
    date->setText(DateHelper::formaterDate(static_cast<double>(model.updateTime), 2) + " " + sender);
    addSubview(date);
    // With a title 18 high, the date stands at 10 + 18 + 5 = 33 and the next block starts at 58.
    m_height += 25;

    if (!model.content.empty()) {
        const double contentHeight = textHeight(model.content, content, 14);
        addSubview(autoLinkLabel(model.content, CGRect(kMargin, m_height, content, contentHeight)));
        m_height += contentHeight + 20;
    }

    // The line must exist before finishFrame, which dereferences it.
    m_line = std::make_shared<platform::UILabel>();
    m_line->setBackgroundColor(UIColor::rgb(223, 223, 223));
    addSubview(m_line);
    finishFrame();
    if (!model.momentPictures.empty())
        addPictures();
}

void GraphicMixedView::finishFrame()
{
    const double width = screenWidth();
    // The line takes the last point of the height, so it has to move each time the view grows.
    m_line->setFrame(CGRect(0, m_height - 1, width, 1));
    setFrame(CGRect(0, 0, width, m_height));
}

void GraphicMixedView::addPictures()
{
    // Every download starts now, in list order; each arrival waits on the
    // main queue for its turn.
    auto download = currentDownload();
    // A strong pointer in the callbacks would keep the view alive until the last download had
    // answered.
    std::weak_ptr<GraphicMixedView> weak = std::static_pointer_cast<GraphicMixedView>(shared_from_this());
    const auto& pictures = m_model->momentPictures;
    for (size_t index = 0; index < pictures.size(); ++index) {
        const auto& picture = pictures[index];
        auto url = picture ? MyHelper::createImageUrl(picture->picture, kScaleRuleFull) : std::nullopt;
        if (!picture || picture->picture.empty() || !url) {
            // Nothing to fetch: skipped in its turn so the later ones still show.
            m_arrived[index] = nullptr;
            continue;
        }
        download(*url, [weak, index](UIImagePtr image) {
            if (auto view = weak.lock())
                view->pictureArrived(index, image);
        });
    }
    // Pictures without a path at the head of the list are passed at once.
    if (!m_arrived.empty())
        pictureArrived(pictures.size(), nullptr);
}

// An index equal to the list's length records nothing and only drains what is waiting; addPictures
// uses this for the skipped entries. If picture 1 answers before picture 0, it waits; when 0
// arrives, both are placed and the host is called once.
void GraphicMixedView::pictureArrived(size_t index, const UIImagePtr& image)
{
    const size_t count = m_model->momentPictures.size();
    if (index < count) {
        // A second answer for a picture is ignored, whether the first was already passed or still
        // waits. contains also finds a waiting null, which a test of the stored pointer would
        // miss.
        if (index < m_nextToPlace || m_arrived.contains(index))
            return;
        m_arrived[index] = image;
    }
    bool placed = false;
    while (m_nextToPlace < count) {
        auto found = m_arrived.find(m_nextToPlace);
        if (found == m_arrived.end())
            break;
        if (found->second) {
            placePicture(m_nextToPlace, found->second);
            placed = true;
        }
        m_arrived.erase(found);
        ++m_nextToPlace;
    }
    // Passing over skipped pictures changes no height, so the host is not called. A moment with no
    // picture to place never calls the handler.
    if (!placed)
        return;
    finishFrame();
    if (m_handler)
        m_handler(*this, m_photos);
}

void GraphicMixedView::placePicture(size_t index, const UIImagePtr& image)
{
    const double content = screenWidth() - 2 * kMargin;
    const double imageWidth = image->size.width > 0 ? image->size.width : content;
    // Scales to the content width: an image of 1200 x 800 in a content width of 300 becomes 800 *
    // 300 / 1200 = 200 high. A width that is not positive is replaced by the content width, which
    // avoids dividing by zero and keeps the image's own height.
    const double height = image->size.height * content / imageWidth;
    auto pictureView = std::make_shared<platform::UIImageView>(CGRect(kMargin, m_height, content, height));
    pictureView->setImage(image);
    // The tag carries the list position, not the index in m_photos: position 3 gets 5003 even if
    // an earlier picture was skipped.
    pictureView->setTag(static_cast<int64_t>(index) + kPictureTagBase);
    pictureView->setUserInteractionEnabled(true);
    // The picture view is owned by this view, so a strong pointer in its tap handler would form a
    // cycle and neither would be freed.
    std::weak_ptr<GraphicMixedView> weak = std::static_pointer_cast<GraphicMixedView>(shared_from_this());
    pictureView->onTap = [weak, index] {
        if (auto view = weak.lock())
            view->showPicture(index);
    };
    addSubview(pictureView);
    m_pictureViews[index] = pictureView;
    // Appending is enough to keep the photos in list order, because pictureArrived places them in
    // that order.
    m_photos.push_back(ZoviPhoto::photoWithImage(image));
    m_height += height + 8;

    // The entry cannot be null here: addPictures parks null entries as skipped, and those are not
    // placed.
    const auto& caption = m_model->momentPictures[index]->picDesc;
    if (!caption.empty()) {
        const double captionHeight = textHeight(caption, content, 14);
        addSubview(autoLinkLabel(caption, CGRect(kMargin, m_height, content, captionHeight)));
        m_height += captionHeight + 20;
    } else {
        // Without a caption the gap below the picture is 8 + 2 = 10; with one, the caption starts
        // 8 below the picture and is followed by 20.
        m_height += 2;
    }
}

void GraphicMixedView::showPicture(size_t index)
{
    // Read at the time of the tap, so the host can set it after the factory returns. A host that
    // opens photos() must first convert the position with photoIndexOfPicture.
    if (showImgHandler)
        showImgHandler(static_cast<long>(index));
}

}

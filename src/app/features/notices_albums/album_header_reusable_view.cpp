/*
 * Fills an album's section header from its detail record and lays it out. configureModel stores
 * the record, sets the texts and starts loading the avatar, whose callback may arrive after the
 * view has moved on to another album. Sizes come in two steps: the static height method runs
 * without a view, and layoutSubviews then places the labels in the bounds given, so the margins in
 * both must agree.
 */
#include "app/features/notices_albums/album_header_reusable_view.h"

#include "app/common/app_image.h"
#include "app/features/notices_albums/notices_support.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/class_moment_records.h"

#include "platform/media/image_loader.h"
#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"

#include <algorithm>

namespace sprout {

std::shared_ptr<AlbumHeaderReusableView> AlbumHeaderReusableView::create()
{
    // The object must be owned by a shared_ptr before initialize runs, because initialize calls
    // shared_from_this.
    auto view = std::make_shared<AlbumHeaderReusableView>();
    view->initialize();
    return view;
}

void AlbumHeaderReusableView::initialize()
{
    m_headerBtn = std::make_shared<platform::UIButton>();
    m_headerBtn->layer().cornerRadius = 3;
    m_headerBtn->setClipsToBounds(true);
    // The button belongs to this view, so a strong pointer in its handler would form a cycle and
    // neither would be freed.
    std::weak_ptr<AlbumHeaderReusableView> weak = std::static_pointer_cast<AlbumHeaderReusableView>(shared_from_this());
    m_headerBtn->addTarget([weak](platform::UIControl&) {
        auto header = weak.lock();
        if (header && header->m_model && header->openUserHomePage)
            header->openUserHomePage(header->m_model->senderId);
    }, platform::UIControlEventTouchUpInside);
    m_nameLabel = std::make_shared<platform::UILabel>();
    m_nameLabel->setFont(UIFont::boldSystemFontOfSize(15));
    m_timeLabel = std::make_shared<platform::UILabel>();
    m_timeLabel->setFont(UIFont::systemFontOfSize(13));
    m_timeLabel->setTextColor(UIColor::blackColor().colorWithAlphaComponent(0.5));
    m_timeLabel->setTextAlignment(platform::NSTextAlignment::Right);
    m_contentLabel = std::make_shared<platform::UILabel>();
    m_contentLabel->setFont(UIFont::systemFontOfSize(14));
    m_contentLabel->setNumberOfLines(0);
    for (const auto& view : std::initializer_list<std::shared_ptr<platform::UIView>> { m_headerBtn, m_nameLabel, m_timeLabel, m_contentLabel })
        addSubview(view);
}

void AlbumHeaderReusableView::configureModel(const std::shared_ptr<ClassAlbumDetailResponse>& model)
{
    // Stored before the null check, so after a null model a tap reports no id, while the labels
    // keep their texts.
    m_model = model;
    if (!model)
        return;
    // The placeholder goes in first, so a reused header does not show the previous sender's face
    // while the new one loads or if loading fails.
    m_headerBtn->setImage(appImageNamed("parent_default_header"), platform::UIControlStateNormal);
    auto address = MyHelper::createImageUrl(model->senderPicture, 4);
    m_pictureAddress = address.value_or("");
    if (address) {
        std::weak_ptr<AlbumHeaderReusableView> weak = std::static_pointer_cast<AlbumHeaderReusableView>(shared_from_this());
        platform::ImageLoader::shared().loadImage(*address, platform::ImageLoaderOptions::RetryFailed,
            [weak, wanted = *address](const platform::ImagePtr& image) {
                auto header = weak.lock();
                if (header && image && header->m_pictureAddress == wanted)
                    header->m_headerBtn->setImage(platform::UIImage::imageWithImage(*image), platform::UIControlStateNormal);
            });
    }
    m_nameLabel->setText(model->senderName);
    m_timeLabel->setText(DateHelper::formaterDate(static_cast<double>(model->updateTime), 4));
    m_contentLabel->setText(model->content);
    setNeedsLayout();
}

double AlbumHeaderReusableView::heightForHeaderWithModel(const ClassAlbumDetailResponse* model)
{
    // The 40 is the 30 above the text plus 10 below it. A text 17 high gives 57, raised to 60 so
    // that the avatar (10 + 40) keeps its lower margin; a text 50 high gives 90.
    double height = 40;
    if (model && !model->content.empty())
        height += MyHelper::textFrameWithString(model->content, static_cast<float>(noticesScreenWidth() - 70), 14).height;
    return std::max(height, 60.0);
}

void AlbumHeaderReusableView::layoutSubviews()
{
    UICollectionReusableView::layoutSubviews();
    const CGRect area = bounds();
    m_headerBtn->setFrame(CGRect(10, 10, 40, 40));
    const double timeWidth = MyHelper::textFrameWithString(m_timeLabel->text(), 1000, 13).width;
    // The time is measured first because the name gets what is left. With a width of 320 and a
    // time 80 wide, the time starts at 230, the name is 160 wide and the text 250, which is the
    // screen width - 70 used for the height.
    m_timeLabel->setFrame(CGRect(area.width() - 10 - timeWidth, 10, timeWidth, 20));
    m_nameLabel->setFrame(CGRect(60, 10, std::max(m_timeLabel->frame().minX() - 10 - 60, 0.0), 20));
    m_contentLabel->setFrame(CGRect(60, 30, std::max(m_timeLabel->frame().maxX() - 60, 0.0), std::max(area.height() - 30, 0.0)));
}

}

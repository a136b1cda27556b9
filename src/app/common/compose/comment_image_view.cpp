/*
 * A picture cell whose tag carries its index: the tap and the delete button subtract
 * kFirstPictureTag to get back the tile's place in the row. make() adds the tap, makeTile sets up
 * a whole tile, and setCommentImage adds the delete button from the tag and frame it finds, so
 * both have to be set before it.
 */
#include "app/common/compose/comment_image_view.h"

#include "app/common/app_image.h"

#include "platform/ui/gesture_recognizer.h"

namespace sprout {

CommentImageView::CommentImageView()
{
    setContentMode(platform::UIViewContentMode::ScaleAspectFill);
    setClipsToBounds(true);
    setUserInteractionEnabled(true);
}

std::shared_ptr<CommentImageView> CommentImageView::make()
{
    // The view owns the recognizer, so the closure holds the view weakly; inside the constructor
    // that pointer could not be had yet.
    auto view = std::make_shared<CommentImageView>();
    std::weak_ptr<CommentImageView> weak = view;
    view->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([weak](platform::UITapGestureRecognizer&) {
        if (auto cell = weak.lock())
            cell->tapped();
    }));
    return view;
}

std::shared_ptr<CommentImageView> CommentImageView::makeTile(std::size_t index, const std::vector<platform::UIImagePtr>& pictures,
                                                            platform::CGRect frame, const std::string& idPrefix,
                                                            const TileHandlers& handlers)
{
    auto tile = make();
    tile->setFrame(frame);
    if (index < pictures.size()) {
        // Tile 2 gets tag 125, and its taps report 125 - 123 = 2.
        tile->setTag(kFirstPictureTag + static_cast<int64_t>(index));
        tile->setAccessibilityIdentifier(idPrefix + std::to_string(index));
        tile->setCommentImgVHandle(handlers.show);
        tile->setDeleteImgHandle(handlers.remove);
        tile->setCommentImage(pictures[index]);
    } else {
        // With tag 0, tapped() passes -123, which the add closure ignores.
        tile->setTag(0);
        tile->setAccessibilityIdentifier("AlbumAddBtnHL");
        tile->setImage(appImageNamed("AlbumAddBtnHL"));
        tile->setCommentImgVHandle([add = handlers.add](int64_t) {
            if (add)
                add();
        });
    }
    return tile;
}

void CommentImageView::tapped()
{
    if (m_commentImgVHandle)
        m_commentImgVHandle(tag() - kFirstPictureTag);
}

void CommentImageView::setCommentImage(platform::UIImagePtr image)
{
    setImage(std::move(image));
    // The button is made once, so a later picture keeps it. Its index is read from the tag at each
    // tap, its identifier just here.
    if (tag() < kFirstPictureTag || m_deleteButton)
        return;
    // In a frame 80 wide the button starts at x = 60.
    m_deleteButton = std::make_shared<platform::UIButton>(platform::CGRect { frame().size.width - 20, 0, 20, 20 });
    m_deleteButton->setImage(appImageNamed("CommentImageView_delete"), platform::UIControlStateNormal);
    m_deleteButton->setAlpha(0.8);
    m_deleteButton->setAccessibilityIdentifier("delete_picture_" + std::to_string(tag() - kFirstPictureTag));
    std::weak_ptr<CommentImageView> weak = std::static_pointer_cast<CommentImageView>(shared_from_this());
    m_deleteButton->addTarget([weak](platform::UIControl&) {
        if (auto cell = weak.lock(); cell && cell->m_deleteImgHandle)
            cell->m_deleteImgHandle(cell->tag() - kFirstPictureTag);
    }, platform::UIControlEventTouchUpInside);
    addSubview(m_deleteButton);
}

}

#pragma once

#include "platform/ui/control.h"
#include "platform/ui/image.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sprout {

// A square picture cell of a composer: a clipped aspect-fill picture. A tap
// calls commentImgVHandle with (tag - 123); a cell whose tag is above 122
// gets, with its picture, a 20 x 20 delete button at the top right that
// calls deleteImgHandle with (tag - 123). Set the tag before the picture.
// Made with make() so the taps can hold the cell weakly. Main thread.
class CommentImageView : public platform::UIImageView {
public:
    static constexpr int64_t kFirstPictureTag = 123;
    using IndexHandle = std::function<void(int64_t)>;

    CommentImageView();
    static std::shared_ptr<CommentImageView> make();
    std::string className() const override { return "CommentImageView"; }

    void setCommentImage(platform::UIImagePtr image);
    void setCommentImgVHandle(IndexHandle handle) { m_commentImgVHandle = std::move(handle); }
    void setDeleteImgHandle(IndexHandle handle) { m_deleteImgHandle = std::move(handle); }
    const std::shared_ptr<platform::UIButton>& deleteButton() const { return m_deleteButton; }

private:
    void tapped();

    IndexHandle m_commentImgVHandle;
    IndexHandle m_deleteImgHandle;
    std::shared_ptr<platform::UIButton> m_deleteButton;
};

}

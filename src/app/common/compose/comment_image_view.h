#pragma once

#include "platform/ui/control.h"
#include "platform/ui/image.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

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

    // A composer's row of picture tiles, each placed at `frame` before its
    // picture so the delete button lands in its corner: tile `index` of
    // `pictures` shows that picture (a tap shows it, its delete button removes it, each with the
    // tile's index); the tile after the last picture is the add button.
    // `idPrefix` + index names a picture tile for the driver.
    struct TileHandlers {
        IndexHandle show;
        IndexHandle remove;
        std::function<void()> add;

        // The three taps reach the screen's own methods while it lives.
        template <class Screen>
        static TileHandlers forScreen(const std::weak_ptr<Screen>& weak, void (Screen::*show)(int64_t),
                                      void (Screen::*remove)(int64_t), void (Screen::*add)())
        {
            return {
                [weak, show](int64_t index) {
                    if (auto screen = weak.lock())
                        ((*screen).*show)(index);
                },
                [weak, remove](int64_t index) {
                    if (auto screen = weak.lock())
                        ((*screen).*remove)(index);
                },
                [weak, add] {
                    if (auto screen = weak.lock())
                        ((*screen).*add)();
                },
            };
        }
    };
    static std::shared_ptr<CommentImageView> makeTile(std::size_t index, const std::vector<platform::UIImagePtr>& pictures,
                                                      platform::CGRect frame, const std::string& idPrefix, const TileHandlers& handlers);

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

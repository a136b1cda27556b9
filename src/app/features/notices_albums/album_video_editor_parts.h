#pragma once

#include "platform/ui/image.h"
#include "platform/ui/table_view.h"

#include <functional>
#include <memory>

namespace sprout {

// The video album editor's one row: the cover with a shade, the play mark
// and "点击播放" (a tap anywhere on them plays), and a remove button in the
// top right corner.
class EditAlbumVedioCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "editAlbumVedioCell";

    EditAlbumVedioCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    // A reused cell of the table, or a new one (its views built once).
    static std::shared_ptr<EditAlbumVedioCell> cellWithTableView(platform::UITableView& tableView);

    void setCommentImage(const platform::UIImagePtr& image);
    std::function<void()> commentImgVHandle;
    std::function<void()> deleteImgHandle;

    const std::shared_ptr<platform::UIImageView>& vedioImageView() const { return m_vedioImageView; }
    const std::shared_ptr<platform::UIButton>& deleteBtn() const { return m_deleteBtn; }

    void layoutSubviews() override;
    std::string className() const override { return "EditAlbumVedioCell"; }

private:
    void build();

    std::shared_ptr<platform::UIImageView> m_vedioImageView;
    std::shared_ptr<platform::UIView> m_shadeView;
    std::shared_ptr<platform::UIImageView> m_playImageView;
    std::shared_ptr<platform::UILabel> m_playTintlabel;
    std::shared_ptr<platform::UIButton> m_deleteBtn;
};

// The bar under the video editor's description: the record button and the
// button that switches the description between the system keyboard and the
// emoji keyboard.
class EditAudioToolBarView : public platform::UIView {
public:
    static std::shared_ptr<EditAudioToolBarView> initWithFrame(const platform::CGRect& frame);
    explicit EditAudioToolBarView(const platform::CGRect& frame);

    void setVedioBtnEnable(bool enable);
    bool usingEmotion() const { return m_usingEmotion; }
    // Flips the keyboard choice and tells changeKeyboardCallBack.
    void changeKeyboard();

    std::function<void()> sendAlbumVedioBlock;
    std::function<void(bool usingEmotion)> changeKeyboardCallBack;

    const std::shared_ptr<platform::UIButton>& vedioBtn() const { return m_vedioBtn; }
    const std::shared_ptr<platform::UIButton>& emotionBtn() const { return m_emotionBtn; }

    void layoutSubviews() override;
    std::string className() const override { return "EditAudioToolBarView"; }

private:
    void build();

    std::shared_ptr<platform::UIButton> m_vedioBtn;
    std::shared_ptr<platform::UIButton> m_emotionBtn;
    bool m_usingEmotion { false };
};

}

#pragma once

#include "app/common/base_view_controller.h"

#include <memory>
#include <string>

namespace sprout {

struct ClassAlbumSimple;

// One album of the album list: the sender's avatar, name and time, the
// text (at most three lines), a grid of thumbnails three to a row (photo
// album) or the cover with a play mark (video album), the photo total when
// over six, the like and reply counts and "立即查看".
class AlbumTableViewCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "AlbumCell";

    using LMTableViewCell::LMTableViewCell;

    void configureModel(const std::shared_ptr<void>& model) override;
    void configureModel(const std::shared_ptr<ClassAlbumSimple>& model);
    static double heightForCellWithModel(const ClassAlbumSimple& model);
    // "%@赞 " and "%@回复" for counts of at least 1 ("%.1f万" from 10000).
    static std::string countLine(int64_t likeCount, int64_t replyCount);

    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::UILabel>& sumLabel() const { return m_sumLabel; }
    const std::shared_ptr<platform::UILabel>& commentCountLabel() const { return m_commentCountLabel; }
    const std::shared_ptr<platform::UIView>& pictureBgView() const { return m_pictureBgView; }

    void layoutSubviews() override;
    std::string className() const override { return "AlbumTableViewCell"; }

protected:
    void initialize() override;

private:
    std::shared_ptr<ClassAlbumSimple> m_model;
    std::shared_ptr<platform::UIImageView> m_userHeader;
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<platform::UILabel> m_contentLabel;
    std::shared_ptr<platform::UILabel> m_sumLabel;
    std::shared_ptr<platform::UILabel> m_commentCountLabel;
    std::shared_ptr<platform::UIImageView> m_arrowView;
    std::shared_ptr<platform::UILabel> m_promptLabel;
    std::shared_ptr<platform::UIView> m_pictureBgView;
};

}

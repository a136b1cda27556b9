#pragma once

#include "platform/ui/collection_view.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace sprout {

struct ClassAlbumDetailResponse;

// The album detail's section header: the sender's avatar (a tap reports
// the sender's id through openUserHomePage), name and time, and the album's
// text. Main thread only.
class AlbumHeaderReusableView : public platform::UICollectionReusableView {
public:
    static std::shared_ptr<AlbumHeaderReusableView> create();

    void configureModel(const std::shared_ptr<ClassAlbumDetailResponse>& model);
    // 60 for an album without text, else 40 + the text's height in the
    // 14-point font within the screen's width - 70, at least 60.
    static double heightForHeaderWithModel(const ClassAlbumDetailResponse* model);

    std::function<void(int64_t userId)> openUserHomePage;

    const std::shared_ptr<platform::UIButton>& headerBtn() const { return m_headerBtn; }
    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::UILabel>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<platform::UILabel>& contentLabel() const { return m_contentLabel; }

    void layoutSubviews() override;
    std::string className() const override { return "AlbumHeaderReusableView"; }

private:
    void initialize();

    std::shared_ptr<ClassAlbumDetailResponse> m_model;
    std::shared_ptr<platform::UIButton> m_headerBtn;
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<platform::UILabel> m_contentLabel;
    // The avatar address being loaded, so a late picture of another album
    // is ignored.
    std::string m_pictureAddress;
};

}

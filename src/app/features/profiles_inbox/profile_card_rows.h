#pragma once

#include "app/common/base_view_controller.h"

#include "kit/auto_link_label.h"

#include "restapi/gen/models_shared.h"
#include "restapi/gen/models_topics.h"

#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/view.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// A strip of up to four square pictures of a child's growth record or a
// teacher's album, on the profile card. The row is 90 high; each picture is
// 75 square, 5 below the top (the fixed size wins over a bottom pin).
class ChildGrowthPictureCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "ChildGrowthPictureCell";
    static constexpr const char* kPlaceholder = "childshow_placeholder";
    static constexpr double kHeight = 90;
    static constexpr double kPictureSide = 75;

    explicit ChildGrowthPictureCell(std::string reuseIdentifier);
    std::string className() const override { return "ChildGrowthPictureCell"; }

    // An empty list changes nothing. Otherwise the first four pictures show
    // and the views the list does not fill are emptied and hidden, so a
    // reused row never keeps another child's picture.
    void setChildPictureItem(const std::vector<std::shared_ptr<GenChildRecordPicture>>& pictures);

    const std::shared_ptr<platform::UIView>& container() const { return m_container; }
    const std::array<std::shared_ptr<platform::UIImageView>, 4>& pictureViews() const { return m_pictureViews; }

private:
    std::shared_ptr<platform::UIView> m_container;
    std::array<std::shared_ptr<platform::UIImageView>, 4> m_pictureViews;
};

// A topic post on the profile card: a white card with the sender, the
// official / circle-master / tag badges, the time, the comment count, the
// title (with the " 精 " badge for a best post), the body with tappable links
// and up to three pictures. Web links go to openWebBlock; phone numbers are
// offered for dialling through the one dial helper.
class TopicDetailCell : public LMTableViewCell, public AutoLinkLabelDelegate {
public:
    static constexpr const char* kReuseIdentifier = "TopicDetailCell";
    static constexpr const char* kAvatarPlaceholder = "parent_default_header";
    static constexpr const char* kPicturePlaceholder = "childshow_placeholder";
    static constexpr int64_t kCreateTimeKind = 2;

    explicit TopicDetailCell(std::string reuseIdentifier);
    std::string className() const override { return "TopicDetailCell"; }

    // Fills the row; kind 2 shows the creation time, any other the update time.
    void configureModel(const GenTopicPostSimpleDTO& post, int64_t topicIndexType);
    // The row height from the post alone (text measured, no row built).
    static double heightForCellWithModel(const GenTopicPostSimpleDTO& post);

    void autoLinkLabelDidSelectLink(AutoLinkLabel& label, const std::string& link, unsigned type) override;

    std::function<void(const std::string& link)> openWebBlock;

    const std::shared_ptr<platform::UIImageView>& headerView() const { return m_headerView; }
    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::UILabel>& rankDescLabel() const { return m_rankDescLabel; }
    const std::shared_ptr<platform::UILabel>& timeLabel() const { return m_timeLabel; }
    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::UILabel>& officialLabel() const { return m_officialLabel; }
    const std::shared_ptr<platform::UILabel>& masterLabel() const { return m_masterLabel; }
    const std::shared_ptr<AutoLinkLabel>& contentLabel() const { return m_contentLabel; }
    const std::shared_ptr<platform::UIView>& imageBgView() const { return m_imageBgView; }
    const std::array<std::shared_ptr<platform::UIImageView>, 3>& imageViews() const { return m_imageViews; }
    const std::shared_ptr<platform::UIView>& bgView() const { return m_bgView; }
    const std::shared_ptr<platform::UILabel>& commentCountLabel() const { return m_commentCountLabel; }
    const std::shared_ptr<platform::UILabel>& bestLabel() const { return m_bestLabel; }

protected:
    void initialize() override;

private:
    static std::string titleText(const GenTopicPostSimpleDTO& post);
    void updateConstraints(const GenTopicPostSimpleDTO& post);

    std::shared_ptr<platform::UIImageView> m_headerView;
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<platform::UILabel> m_rankDescLabel;
    std::shared_ptr<platform::UILabel> m_timeLabel;
    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<platform::UILabel> m_officialLabel;
    std::shared_ptr<platform::UILabel> m_masterLabel;
    std::shared_ptr<AutoLinkLabel> m_contentLabel;
    std::shared_ptr<platform::UIView> m_imageBgView;
    std::array<std::shared_ptr<platform::UIImageView>, 3> m_imageViews;
    std::shared_ptr<platform::UIView> m_bgView;
    std::shared_ptr<platform::UILabel> m_commentCountLabel;
    std::shared_ptr<platform::UILabel> m_bestLabel;
    std::shared_ptr<platform::UIImageView> m_commentIcon;
};

}

#pragma once

#include "platform/ui/collection_view.h"
#include "platform/ui/table_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

struct ClassAlbumDetailResponse;
struct ClassMomentReply;

// The album detail's section footer: the picture count ("共N张照片" or
// "共1个视频"), "显示全部" while the grid is folded, the names of those who
// liked the album, the like button "老师辛苦啦" while the signed-in user has
// not liked, and the comments as reply rows. The like is sent from here and
// shown at once (own name first); a failed like puts everything back with
// "操作失败,请检查您的网路". Everything else goes to the screen through the
// callbacks. Main thread only.
class AlbumFooterReusableView : public platform::UICollectionReusableView,
                                public platform::UITableViewDataSource,
                                public platform::UITableViewDelegate {
public:
    static constexpr const char* kReplyCellIdentifier = "AlbumReplyCell";
    static constexpr const char* kLikeTitle = "老师辛苦啦";
    static constexpr const char* kShowAllTitle = "显示全部";
    static constexpr const char* kLikeFailed = "操作失败,请检查您的网路";

    static std::shared_ptr<AlbumFooterReusableView> create();

    // The screen sets displayShowAllBtn, showAllImageBlock and
    // openUserHomePage first.
    void configureModel(const std::shared_ptr<ClassAlbumDetailResponse>& model,
                        std::function<void(const std::shared_ptr<ClassMomentReply>&)> selectCommentBlock);
    // 86, plus each comment's row height, plus the likers' line (at least 15)
    // when somebody liked; the same whichever buttons show.
    static double heightForFooterWithModel(const ClassAlbumDetailResponse* model);

    bool displayShowAllBtn { false };
    std::function<void()> showAllImageBlock;
    std::function<void(int64_t userId)> openUserHomePage;

    const std::shared_ptr<platform::UIButton>& likeBtn() const { return m_likeBtn; }
    const std::shared_ptr<platform::UIButton>& showAllImageBtn() const { return m_showAllImageBtn; }
    const std::shared_ptr<platform::UILabel>& sumLabel() const { return m_sumLabel; }
    const std::shared_ptr<platform::UILabel>& likeLabel() const { return m_likeLabel; }
    const std::shared_ptr<platform::UIImageView>& likeView() const { return m_likeView; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return m_tableView; }
    const std::vector<std::shared_ptr<ClassMomentReply>>& replyArray() const { return m_replyArray; }

    void showAllImage();
    void likeAlbum();
    void updateConstraintsAction() { setNeedsLayout(); }

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

    void layoutSubviews() override;
    std::string className() const override { return "AlbumFooterReusableView"; }

private:
    void initialize();
    std::weak_ptr<AlbumFooterReusableView> weakSelf();

    std::shared_ptr<ClassAlbumDetailResponse> m_profile;
    int64_t m_momentId { 0 };
    std::function<void(const std::shared_ptr<ClassMomentReply>&)> m_selectBlock;
    std::vector<std::shared_ptr<ClassMomentReply>> m_replyArray;
    std::shared_ptr<platform::UILabel> m_sumLabel;
    std::shared_ptr<platform::UIButton> m_showAllImageBtn;
    std::shared_ptr<platform::UIView> m_lineView;
    std::shared_ptr<platform::UIImageView> m_likeView;
    std::shared_ptr<platform::UILabel> m_likeLabel;
    std::shared_ptr<platform::UIButton> m_likeBtn;
    std::shared_ptr<platform::UITableView> m_tableView;
};

}

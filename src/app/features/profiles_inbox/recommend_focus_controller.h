/*
 * Declares the recommended-users list: a row that draws one user, the delegate it reports button
 * taps to, and the controller that is both the table's source and that delegate. The row makes no
 * requests itself. It passes itself to the delegate, which reads the user and the button's title
 * from it and calls setFollowed when the service has agreed. Rows should come from
 * cellWithTableView, as that is where the button gets its action.
 */
#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/profile_records.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view_cell.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// Named ahead because the delegate's method takes a cell and the cell in turn holds a delegate.
class FriendRecommendViewCell;

// Implemented by whoever carries out the follow or unfollow for a row; the default does nothing.
class FriendRecommendViewCellDelegate {
public:
    virtual ~FriendRecommendViewCellDelegate() = default;
    // Sent for a tap in either state, so it can ask for an unfollow as well; the receiver tells
    // which from the button's title.
    virtual void recommendCellDidAddFocus(const std::shared_ptr<FriendRecommendViewCell>& /*cell*/) { }
};

// One recommended user: picture, name, description and the follow button,
// whose title ("加关注" or "已关注") is the row's only follow state.
class FriendRecommendViewCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "recommend";
    static constexpr const char* kPlaceholder = "parent_default_header";
    // Doubles as the state a tap is judged by: the controller follows when the button shows
    // exactly this text and unfollows otherwise.
    static constexpr const char* kFollowTitle = "加关注";
    static constexpr const char* kFollowedTitle = "已关注";
    // Has to agree with makeListedUserViews, which places the picture and texts for a row 64 high.
    static constexpr double kHeight = 64;

    // Builds and places the views but leaves the button without an action, because
    // shared_from_this cannot be used until a shared pointer owns the cell.
    explicit FriendRecommendViewCell(std::string reuseIdentifier);
    std::string className() const override { return "FriendRecommendViewCell"; }
    static std::shared_ptr<FriendRecommendViewCell> cellWithTableView(platform::UITableView& table);

    const std::shared_ptr<RecommendFriendModel>& recommandFriendItem() const { return m_recommandFriendItem; }
    // Fills the row from the item and loads its picture; a null item is stored but changes none of
    // the texts.
    void setRecommandFriendItem(const std::shared_ptr<RecommendFriendModel>& item);
    void setDelegate(std::weak_ptr<FriendRecommendViewCellDelegate> delegate) { m_delegate = std::move(delegate); }
    // Hands this cell to the delegate, and so needs the cell to be owned by a shared pointer.
    void recommendClick();
    // The button as followed (grey, "已关注") or not (orange, "加关注").
    void setFollowed(bool followed);

    const std::shared_ptr<platform::UIImageView>& logoImageView() const { return m_logoImageView; }
    const std::shared_ptr<platform::UILabel>& titleLabelView() const { return m_titleLabelView; }
    const std::shared_ptr<platform::UILabel>& contentLabelView() const { return m_contentLabelView; }
    const std::shared_ptr<platform::UIButton>& recommandBtn() const { return m_recommandBtn; }

private:
    // Null until a row is filled; the controller checks for that before it reads the id.
    std::shared_ptr<RecommendFriendModel> m_recommandFriendItem;
    // Weak, so that a row does not keep its screen alive.
    std::weak_ptr<FriendRecommendViewCellDelegate> m_delegate;
    std::shared_ptr<platform::UIImageView> m_logoImageView;
    std::shared_ptr<platform::UILabel> m_titleLabelView;
    std::shared_ptr<platform::UILabel> m_contentLabelView;
    std::shared_ptr<platform::UIButton> m_recommandBtn;
};

// "推荐关注": the users the service recommends, each followed or unfollowed
// with its row's button; a tap elsewhere on the row opens the user's card.
// Loaded once; nothing is stored. Scene "RcommendFocus" of "Friend".
class FocusRecommendController : public BaseTableViewController, public FriendRecommendViewCellDelegate {
public:
    // Texts of the HUDs shown when a follow or unfollow request ends, each for 2 seconds.
    static constexpr const char* kFollowedText = "关注成功";
    static constexpr const char* kFollowFailedText = "关注失败";
    static constexpr const char* kUnfollowedText = "取消关注";
    static constexpr const char* kUnfollowFailedText = "取消失败";

    std::string className() const override { return "FocusRecommendController"; }
    const std::vector<std::shared_ptr<RecommendFriendModel>>& friendGroup() const { return m_friendGroup; }

    // Fetches the list and replaces the rows with it; there is no paging.
    void asyncLoadData();
    void recommendCellDidAddFocus(const std::shared_ptr<FriendRecommendViewCell>& cell) override;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return FriendRecommendViewCell::kHeight; }
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return 2; }
    double tableViewHeightForFooterInSection(platform::UITableView&, int64_t) override { return 1; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    // Holds no null entries, as asyncLoadData drops them; the row methods rely on this.
    std::vector<std::shared_ptr<RecommendFriendModel>> m_friendGroup;
};

}

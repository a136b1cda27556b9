/*
 * Declares a cell that owns its views and follow state, and a table controller that owns the
 * loaded rows. The cell passes avatar taps out through a handler but sends follow requests itself,
 * while the controller handles paging and navigation.
 */
#pragma once

// The people who liked one show ("赞过的人"), paged by offset, each with
// their show and topic counts and a follow button; a row or its picture
// opens the person's profile card. Registered as "BabyShowLikeController"
// with "sId", the show's record id.

#include "app/common/base_view_controller.h"

#include "restapi/models.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// Has to be owned by a shared_ptr before it is configured, since its closures take weak pointers
// to it.
class BabyShowLikeCell : public platform::UITableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "identifier_cell";

    BabyShowLikeCell(platform::UITableViewCellStyle style, const std::string& reuseIdentifier);
    std::string className() const override { return "BabyShowLikeCell"; }

    void configCellWithModel(const std::shared_ptr<GenLuMoShowLikeDto>& model);
    // Fixed for every record: the 50-high avatar with 10 above and below. The controller returns
    // the same 70 separately, so change both together.
    static double heightCellWithModel(const std::shared_ptr<GenLuMoShowLikeDto>&) { return 70; }

    std::function<void(int64_t userId)> headerBtnActionHandler;
    std::function<void()> likeBtnActionHandler;

    // The cell's own copy of the record's attention flag, taken when the record is shown and set
    // after a successful follow.
    bool likedStatus() const { return m_likedStatus; }
    // This and the label getters return null until the first configCellWithModel() has built the
    // views.
    const std::shared_ptr<platform::UIButton>& likeBtn() const { return m_likeBtn; }
    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::UILabel>& showLabel() const { return m_showLabel; }
    const std::shared_ptr<platform::UILabel>& topicLabel() const { return m_topicLabel; }

    void likeBtnAction();

private:
    void build();
    void layoutTexts();
    void resetLikeBtn();

    std::shared_ptr<GenLuMoShowLikeDto> m_tempShowLike;
    bool m_likedStatus { false };
    bool m_built { false };
    std::shared_ptr<platform::UIImageView> m_headerImgv;
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<platform::UILabel> m_showLabel;
    std::shared_ptr<platform::UILabel> m_topicLabel;
    std::shared_ptr<platform::UIButton> m_likeBtn;
};

class BabyShowLikeController : public BaseTableViewController {
public:
    std::string className() const override { return "BabyShowLikeController"; }

    // Set it before the view loads, because viewDidLoad() sends the first request with it.
    int64_t sId { 0 };
    const std::vector<std::shared_ptr<GenLuMoShowLikeDto>>& dataSource() const { return m_dataSource; }
    void footerRefresh();

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 70; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    void loadData();
    void openProfile(int64_t userId);

    std::vector<std::shared_ptr<GenLuMoShowLikeDto>> m_dataSource;
    // Offset of the page last asked for: 0 at first, then the row count at each footer refresh.
    int32_t m_offset { 0 };
};

}

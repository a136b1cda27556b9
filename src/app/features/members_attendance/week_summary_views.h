#pragma once

#include "kit/placeholder_text_view.h"

#include "core/helpers/date_helper.h"
#include "core/model/class_child_model.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/star_rating_control.h"
#include "platform/ui/table_view.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/text_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sprout {

// The word for a star rating: 1 要加油 … 5 非常棒, any other 不错哟.
std::string ratingStrConversion(int64_t rating);

// One of the seven daily-life items of the contact book: its name, the
// teacher's stars and their word, and the teacher's note. Read-only in the
// family's view.
class WSLiveStatusCell : public platform::UITableViewCell, public platform::UITextViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "wSLiveStatusCell";
    static constexpr const char* kNoNoteHint = "老师没有说明";

    static std::shared_ptr<WSLiveStatusCell> cellWithTableView(platform::UITableView& tableView);
    WSLiveStatusCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "WSLiveStatusCell"; }

    // A rating of 0 shows 3 stars; above 5 shows 5 stars with the word of
    // the rating given.
    void setInfoForControl(const std::string& name, int64_t rating, const std::string& note, bool canEnable, int64_t parentId);
    // 80 for an empty or one-line note, else the note's height + 55.
    static double heightWSLiveStatusCell(const std::string& note);

    const std::shared_ptr<platform::UILabel>& statusNameLable() const { return m_statusNameLable; }
    const std::shared_ptr<platform::UILabel>& starTextLable() const { return m_starTextLable; }
    const std::shared_ptr<platform::UILabel>& line() const { return m_line; }
    const std::shared_ptr<platform::StarRatingControl>& ratingControl() const { return m_ratingControl; }
    const std::shared_ptr<PHTextView>& pHTextView() const { return m_pHTextView; }

private:
    void initCellUI();

    std::shared_ptr<platform::UILabel> m_statusNameLable;
    std::shared_ptr<platform::UILabel> m_line;
    std::shared_ptr<platform::UILabel> m_starTextLable;
    std::shared_ptr<platform::StarRatingControl> m_ratingControl;
    std::shared_ptr<PHTextView> m_pHTextView;
};

// The teacher's summary shown as text, or the family's reply as an input
// field, with the writer's name under it. The field keeps at most 300
// UTF-16 units, cut at a character boundary.
class WSLiveStatusCommentCell : public platform::UITableViewCell, public platform::UITextViewDelegate {
public:
    static constexpr const char* kReuseIdentifier = "wSLiveStatusCommentCell";
    static constexpr size_t kReplyLimit = 300;

    static std::shared_ptr<WSLiveStatusCommentCell> cellWithTableView(platform::UITableView& tableView);
    WSLiveStatusCommentCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "WSLiveStatusCommentCell"; }

    void setInfoForControl(const std::string& name, const std::string& said, bool isEnable, int64_t parentId);
    // max(height of the comment, 60) + 60.
    static double heightForCellWithModel(const std::string& said);
    // Told the field's text when editing ends.
    std::function<void(const std::string&)> commentTextDidEndBlock;

    const std::shared_ptr<platform::UILabel>& contentLabel() const { return m_contentLabel; }
    const std::shared_ptr<PHTextView>& pHTextView() const { return m_pHTextView; }
    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }

    void layoutSubviews() override;
    void textViewDidChange(platform::UITextView& textView) override;
    void textViewDidEndEditing(platform::UITextView& textView) override;

private:
    void initCellUI();

    std::shared_ptr<platform::UILabel> m_contentLabel;
    std::shared_ptr<PHTextView> m_pHTextView;
    std::shared_ptr<platform::UILabel> m_nameLabel;
};

class WSLiveStatusHeader;

// What the header tells the contact book. Every method is optional.
class WSLiveStatusHeaderViewDelegate {
public:
    virtual ~WSLiveStatusHeaderViewDelegate() = default;
    virtual void wSLiveStatusHeaderSelectLastWeekDidClicked(WSLiveStatusHeader&) { }
    virtual void wSLiveStatusHeaderSelectNextWeekDidClicked(WSLiveStatusHeader&) { }
    virtual void wSLiveStatusHeaderEvaluationRulesDidClicked(WSLiveStatusHeader&) { }
};

// The contact book's header: the child's round picture and name, the
// week's Monday-to-Sunday span between the week arrows, and "查看规则". The
// next-week arrow is enabled only once the week after the one shown has
// begun.
class WSLiveStatusHeader : public platform::UIView {
public:
    static constexpr double kHeight = 95;

    static std::shared_ptr<WSLiveStatusHeader> initWithFrame(const platform::CGRect& frame, Date weekTime);
    using platform::UIView::UIView;
    std::string className() const override { return "WSLiveStatusHeader"; }

    void refreshHeaderWithClassChildModel(const std::shared_ptr<ClassChildModel>& child, Date weekTime);
    Date weekTime() const { return m_weekTime; }
    void setWeekTime(Date weekTime);
    // Whether the week after the one of the date has begun.
    static bool nextWeekHasBegun(Date weekTime);

    std::shared_ptr<WSLiveStatusHeaderViewDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<WSLiveStatusHeaderViewDelegate> delegate) { m_delegate = std::move(delegate); }

    const std::shared_ptr<platform::UIImageView>& headerView() const { return m_headerView; }
    const std::shared_ptr<platform::UILabel>& nameLabel() const { return m_nameLabel; }
    const std::shared_ptr<platform::UILabel>& dateLabel() const { return m_dateLabel; }
    const std::shared_ptr<platform::UIButton>& lastWeekBtn() const { return m_lastWeekBtn; }
    const std::shared_ptr<platform::UIButton>& nextWeekBtn() const { return m_nextWeekBtn; }
    const std::shared_ptr<platform::UIButton>& evaluationRulesBtn() const { return m_evaluationRulesBtn; }

private:
    void setup();
    void placeDateAndArrow();

    Date m_weekTime;
    std::weak_ptr<WSLiveStatusHeaderViewDelegate> m_delegate;
    std::shared_ptr<platform::UIImageView> m_headerView;
    std::shared_ptr<platform::UILabel> m_nameLabel;
    std::shared_ptr<platform::UILabel> m_dateLabel;
    std::shared_ptr<platform::UIButton> m_lastWeekBtn;
    std::shared_ptr<platform::UIButton> m_nextWeekBtn;
    std::shared_ptr<platform::UIButton> m_evaluationRulesBtn;
};

}

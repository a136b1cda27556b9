#pragma once

#include "core/model/sync_records.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sprout {

// An icon over a title, with a red badge dot hidden at first.
class ButtonStyleExtend : public platform::UIButton {
public:
    static std::shared_ptr<ButtonStyleExtend> create(const platform::CGRect& frame);
    using platform::UIButton::UIButton;
    std::string className() const override { return "ButtonStyleExtend"; }

    void setButtonInfo(const platform::UIImagePtr& image, const std::string& name);
    void hideBadgeLabel(bool hidden);
    void updateBadgeLabelFrame() { }

    const std::shared_ptr<platform::UIImageView>& iconBgView() const { return m_iconBgView; }
    const std::shared_ptr<platform::UILabel>& nameLable() const { return m_nameLable; }
    const std::shared_ptr<platform::UILabel>& badgeLabel() const { return m_badgeLabel; }

private:
    void setup();

    std::shared_ptr<platform::UIImageView> m_iconBgView;
    std::shared_ptr<platform::UILabel> m_nameLable;
    std::shared_ptr<platform::UILabel> m_badgeLabel;
};

// The header of a teacher's task page: an optional banner of the school's
// activity, then two or three icon buttons (student attendance, a growth
// record, and picture-book reading when asked for). No screen places it
// yet. Main thread only.
class TeacherTaskHeaderView : public platform::UIView {
public:
    static constexpr double kRowHeight = 66;

    // 66 high without an activity, 146 with one that has a picture, 96
    // with one that has none.
    static std::shared_ptr<TeacherTaskHeaderView> initFrameWithBookState(bool isShowPictrueBook,
        std::shared_ptr<SchoolActivity> schoolActivity);
    using platform::UIView::UIView;
    std::string className() const override { return "TeacherTaskHeaderView"; }

    bool isShowPictrueBook() const { return m_isShowPictrueBook; }
    const std::shared_ptr<SchoolActivity>& schoolActivity() const { return m_schoolActivity; }
    // Told the tag of a tapped row button: 0 attendance, 1 growth record,
    // 2 picture books.
    std::function<void(int64_t tag)> teacherTaskManagementBooksBlock;
    void hideBadgeLabel(bool hidden);

    const std::shared_ptr<platform::UIButton>& activityBtn() const { return m_activityBtn; }
    const std::shared_ptr<ButtonStyleExtend>& bookBtn() const { return m_bookBtn; }
    const std::vector<std::shared_ptr<ButtonStyleExtend>>& rowButtons() const { return m_rowButtons; }

private:
    void setup();

    bool m_isShowPictrueBook { false };
    std::shared_ptr<SchoolActivity> m_schoolActivity;
    std::shared_ptr<platform::UIButton> m_activityBtn;
    std::shared_ptr<ButtonStyleExtend> m_bookBtn;
    std::vector<std::shared_ptr<ButtonStyleExtend>> m_rowButtons;
};

}

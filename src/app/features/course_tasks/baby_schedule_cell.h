#pragma once

#include "app/common/base_view_controller.h"

#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <array>
#include <functional>
#include <memory>
#include <string>

namespace sprout {

struct GenClassMomentProfile;

// One parent-child task of the week: update time, reply count, title and
// text (each at most three lines) and up to three thumbnails. A task with
// four or more pictures shows its first three. The height rule is a class
// method so the table sizes rows before it builds them. Main thread.
class BabyScheduleCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "BabyScheduleCell";

    using LMTableViewCell::LMTableViewCell;
    std::string className() const override { return "BabyScheduleCell"; }

    void configCellWithClassMomentProfile(const std::shared_ptr<GenClassMomentProfile>& task);
    static double heightWithClassMomentProfile(const GenClassMomentProfile& task);
    // The height of the text at the width and font size, at most three lines.
    static double textHeightWithWidth(double width, const std::string& content, double font);

    const std::shared_ptr<platform::UILabel>& timeL() const { return m_timeL; }
    const std::shared_ptr<platform::UILabel>& replyL() const { return m_replyL; }
    const std::shared_ptr<platform::UILabel>& titleL() const { return m_titleL; }
    const std::shared_ptr<platform::UILabel>& contentL() const { return m_contentL; }
    const std::array<std::shared_ptr<platform::UIImageView>, 3>& imageViews() const { return m_imageViews; }

protected:
    void initialize() override;

private:
    std::shared_ptr<platform::UILabel> m_timeL;
    std::shared_ptr<platform::UILabel> m_replyL;
    std::shared_ptr<platform::UILabel> m_titleL;
    std::shared_ptr<platform::UILabel> m_contentL;
    std::array<std::shared_ptr<platform::UIImageView>, 3> m_imageViews;
};

// The strip above the task rows: a title and a bottom line, and the
// publishing button ("发布" with its icon), hidden until the owner shows
// it. Main thread.
class BabyScheduleSectionView : public platform::UIView {
public:
    static std::shared_ptr<BabyScheduleSectionView> initWithFrame(const platform::CGRect& frame, std::function<void()> completion);
    explicit BabyScheduleSectionView(const platform::CGRect& frame);
    std::string className() const override { return "BabyScheduleSectionView"; }

    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }
    const std::shared_ptr<platform::UIButton>& addScheduleBtn() const { return m_addScheduleBtn; }
    // Calls the owner's add-task action.
    void addSchedule();

private:
    void setUP();

    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::shared_ptr<platform::UIButton> m_addScheduleBtn;
    std::function<void()> m_addTaskHandle;
};

// The publishing look of a button: the title "发布" in RGB 249, 101, 86 with
// the icon "BabySchedule" before it.
void configAddScheduleButton(platform::UIButton& button);

}

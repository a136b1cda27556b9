#pragma once

#include "app/features/course_tasks/course_table_header_view.h"

#include "app/common/base_view_controller.h"

#include "kit/placeholder_text_view.h"

#include "platform/ui/text_view.h"

#include <functional>
#include <memory>
#include <string>

namespace sprout {

inline constexpr int64_t kSelectedCourseModule = 100;
inline constexpr int64_t kNormalCourseModule = 101;
// Courses of this type are the class's own and may be deleted.
inline constexpr int32_t kDeletableCourseType = 2;

// A block of course chips in wrapping rows: the selected courses of a
// half-day (type 100, every chip with a delete mark) or the class's common
// courses (type 101, with an add mark at the end; in editing mode the
// class's own courses carry a delete mark). Main thread.
class CourseModuleView : public platform::UIView {
public:
    static constexpr double kMinHeight = 140;

    std::string className() const override { return "CourseModuleView"; }

    // Rebuilds every chip and reports the height the block needs (never
    // below 140) before it returns.
    void refreshUIWithArray(const CourseItemList& items, bool isEditing, int64_t moduleType, const std::function<void(double)>& completion);
    // The height refreshUIWithArray reports, without building anything.
    static double heightForItems(const CourseItemList& items, int64_t moduleType);

    const CourseItemList& courseContentS() const { return m_items; }
    std::function<void(int64_t)> deleteBtnIndexHandler;
    std::function<void(int64_t)> courseModuleHandler;
    std::function<void()> addBtnHandler;

    void courseModuleBtnAction(int64_t index);
    void deleteBtnAction(int64_t index);
    void addHandlerAction();

private:
    std::shared_ptr<platform::UIView> courseModuleViewWithClassCourseContent(const GenClassCourseContentDTO& item, bool isEditing, int64_t tag);
    bool deletable(int64_t index) const;

    int64_t m_currentType { 0 };
    bool m_isEdit { false };
    CourseItemList m_items;
};

// The courses of one half-day: the chosen ones on top (a tap or the delete
// mark removes one), the class's common courses below (a tap appends one;
// "编辑" lets the class's own courses be deleted on the server; the add mark
// creates a course). "完成" hands the choice back and pops. Main thread.
class BabyScheduleCourseDetailEditController : public BaseTableViewController {
public:
    std::string className() const override { return "BabyScheduleCourseDetailEditController"; }

    void setSelectArray(CourseItemList items) { m_selectArray = std::move(items); }
    void setTimeString(std::string text) { m_timeString = std::move(text); }
    std::function<void(const CourseItemList&)> finishedHandler;

    const CourseItemList& selectCourseArray() const { return m_selectCourseArray; }
    const CourseItemList& normalCourseArray() const { return m_normalCourseArray; }
    bool isEditing() const { return m_isEditing; }
    const std::shared_ptr<CourseModuleView>& selectedCourseView() const { return m_selectedCourseView; }
    const std::shared_ptr<CourseModuleView>& normalCourseView() const { return m_normalCourseView; }
    const std::shared_ptr<platform::UIView>& headerView() const { return m_headerView; }

    void rightBarAction();
    void normalViewEditAction();
    void deleteBtnHandlerWithDeleteIndex(int64_t index, int64_t moduleType);
    void addSelectCourseWithIndex(int64_t index);
    void addNormalCourseWithCourse(const std::shared_ptr<GenClassCourseContentDTO>& course);
    void openCustomCourse();

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<BabyScheduleCourseDetailEditController> self();
    void loadData();
    void configUI();
    void refreshAllUI();
    void refreshSelectCourseView();
    void refreshNormalCourseView();
    void updateViewConstraintsWithHeight(double height, int64_t moduleType);
    void layoutHeader();

    CourseItemList m_selectArray;
    std::string m_timeString;
    CourseItemList m_selectCourseArray;
    CourseItemList m_normalCourseArray;
    bool m_isEditing { false };
    double m_preSelectCourseHeight { 100 };
    double m_preNormalCourseHeight { 150 };
    std::shared_ptr<platform::UIView> m_headerView;
    std::shared_ptr<platform::UILabel> m_headingLabel;
    std::shared_ptr<CourseModuleView> m_selectedCourseView;
    std::shared_ptr<CourseModuleView> m_normalCourseView;
    std::shared_ptr<platform::UIView> m_separator;
    std::shared_ptr<platform::UILabel> m_normalLabel;
    std::shared_ptr<platform::UIButton> m_editBtn;
    std::shared_ptr<platform::UIView> m_dashedLine;
};

// A new course of the class, at most 10 characters; "完成" creates it on the
// server, hands it back and pops. Main thread.
class BabyScheduleCourseAddController : public BaseTableViewController, public platform::UITextViewDelegate {
public:
    static constexpr size_t kMaxLength = 10;

    std::string className() const override { return "BabyScheduleCourseAddController"; }

    std::function<void(const std::shared_ptr<GenClassCourseContentDTO>&)> addCustomCourseHandler;
    const std::shared_ptr<PHTextView>& textView() const { return m_textView; }

    void rightBarAction();
    void showKeyboard();
    void textViewDidChange(platform::UITextView& textView) override;
    void scrollViewDidScroll(platform::UIScrollView&) override;

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<PHTextView> m_textView;
    bool m_creating { false };
};

}

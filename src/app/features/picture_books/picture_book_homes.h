#pragma once

// The two picture-book homes, tabbed pages under one segmented control
// titled "绘本阅读", with "消息" opening the picture-book messages and the
// audio-book player shown each time the home comes into view.
//
// ParentsBookMangerViewController (scene "PictureBooks"/"PictrueBooksParents",
// input `childId`): "我的借阅", "他人借阅" (the child's school), "绘本目录".
// TeacherBooksMangerViewController (scene "PictureBooks"/"TeacherBooksManger",
// input `classId`): "本班孩子", "他人借阅" (the current class's school),
// "绘本目录". Main thread only.

#include "app/common/pagers/yomp_segmented_pager.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace sprout {

class ParentsBookMangerViewController : public YompSegmentedPager {
public:
    std::string className() const override { return "ParentsBookMangerViewController"; }
    int64_t childId() const { return m_childId; }
    void setChildId(int64_t childId) { m_childId = childId; }
    void setValue(const std::string& key, const nlohmann::json& value) override;
    void bookMessageClick();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    int64_t m_childId { 0 };
};

class TeacherBooksMangerViewController : public YompSegmentedPager {
public:
    std::string className() const override { return "TeacherBooksMangerViewController"; }
    int64_t classId() const { return m_classId; }
    void setClassId(int64_t classId) { m_classId = classId; }
    void setValue(const std::string& key, const nlohmann::json& value) override;
    void bookMessageClick();
    // The teachers' lending guide in the in-app browser.
    void teacherBarItemClick();

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    int64_t m_classId { 0 };
};

// An id handed by key: a number, or a text of digits; nullopt otherwise.
std::optional<int64_t> idValue(const nlohmann::json& value);

}

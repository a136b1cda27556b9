#pragma once

#include "app/common/popover/popover_list_view.h"

#include "core/model/reward_records.h"
#include "core/model/simple_class_model.h"

#include "platform/ui/color.h"
#include "platform/ui/label.h"
#include "platform/ui/switch_control.h"
#include "platform/ui/view_controller.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

// Colours from text and from 0-255 components.
struct UIColorColorWithCommon {
    // "#RRGGBB", "0XRRGGBB" or "RRGGBB" (blanks around and letter case do
    // not matter) as an opaque colour; anything else, six characters that
    // are not all hexadecimal digits included, is fully transparent.
    static platform::UIColor colorWithHexString(std::string_view text);
    // Each component divided by 255; the alpha as it is.
    static platform::UIColor colorWithIntRed(double red, double green, double blue, double alpha);
};

// The school's recruitment class: a switch that opens or closes it and the
// ordinary class it is bound to (picked from the account's classes), saved
// together with "保存". It has no opener of its own: it is made by the name
// "ManagerRecruitClassStateController" and pushed. Main thread only.
class ManagerRecruitClassStateController : public platform::UIViewController,
                                           public PopoverListDatasource,
                                           public PopoverListDelegate {
public:
    static constexpr const char* kUnbound = "未绑定";
    static constexpr const char* kBindPrompt = "请绑定班级";
    static constexpr const char* kNotLoaded = "招生班设置还没有读到，请稍后再保存";

    // Builds the whole view and starts the load, as the platform's init
    // does; call it once, right after making the controller.
    static std::shared_ptr<ManagerRecruitClassStateController> make();
    std::string className() const override { return "ManagerRecruitClassStateController"; }

    const std::shared_ptr<RecruitClass>& saveRecruitClass() const { return m_saveRecruitClass; }
    const std::vector<std::shared_ptr<SimpleClassModel>>& currentClassItems() const { return m_currentClassItems; }
    std::shared_ptr<platform::UISwitch> recruiteSwitch() const { return m_recruiteSwitch.lock(); }
    std::shared_ptr<platform::UIView> bingClassView() const { return m_bingClassView.lock(); }
    std::shared_ptr<platform::UILabel> classCheckLable() const { return m_classCheckLable.lock(); }
    const std::shared_ptr<PopoverListView>& listView() const { return m_listView; }

    void switchStateChanged();
    void selectRecruitClass();
    void saveRecruitClassSettingClick();
    // The record a save sends, as the screen shows it; null before a load.
    std::shared_ptr<RecruitClass> recordToSave() const;

    int64_t popoverListViewNumberOfRowsInSection(PopoverListView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> popoverListViewCellForRowAtIndexPath(PopoverListView& popover,
                                                                                   const platform::NSIndexPath& indexPath) override;
    void popoverListViewDidSelectRowAtIndexPath(PopoverListView& popover, const platform::NSIndexPath& indexPath) override;

private:
    void createUi();
    void createRightNavigationBtn();
    void loadBindingRecruitClass();
    void refreshPopData();
    void showRecord(const std::shared_ptr<RecruitClass>& record);

    std::shared_ptr<RecruitClass> m_saveRecruitClass;
    std::vector<std::shared_ptr<SimpleClassModel>> m_currentClassItems;
    std::weak_ptr<platform::UISwitch> m_recruiteSwitch;
    std::weak_ptr<platform::UIView> m_bingClassView;
    std::weak_ptr<platform::UILabel> m_classCheckLable;
    std::shared_ptr<PopoverListView> m_listView;
};

}

/*
 * Joins a three-wheel chooser panel to the screen that feeds it and takes its answer. The panel
 * owns the picker and two buttons and knows the screen only through a weak delegate. The screen is
 * data source and delegate for both its table and the picker, and keeps the chosen place as three
 * row indexes beside an AreaWheels. The child id has to be in place before loadChildDetail is of
 * use, since the state and what is shown follow from that child. The screen in turn holds the
 * panel weakly, so neither side keeps the other alive.
 */
#pragma once

#include "app/features/school_setup/area_wheels.h"

#include "app/common/base_view_controller.h"

#include "service/cloud_manager_delegate.h"
#include "core/model/member_records.h"
#include "core/model/school_records.h"

#include "platform/ui/control.h"
#include "platform/ui/label.h"
#include "platform/ui/picker_view.h"
#include "platform/ui/table_view.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// Declared ahead because the delegate interface below takes a reference to the panel, while the
// panel's own class needs the delegate type.
class LocationSelectorView;

// The one method has an empty body, so an implementer that ignores the buttons need not override
// it.
class LocationSelectorViewDelegate {
public:
    virtual ~LocationSelectorViewDelegate() = default;
    // The button's tag: 0 cancel, 1 confirm.
    virtual void locationSelectorViewLocationSelectorButtonClick(LocationSelectorView&, int64_t /*tag*/) { }
};

// The place chooser's panel: "取消" and "确定" over three wheels.
class LocationSelectorView : public platform::UIView {
public:
    explicit LocationSelectorView(const platform::CGRect& frame = {});

    // Gives null once the delegate has been destroyed or when none was set, so test the result
    // before calling through it.
    std::shared_ptr<LocationSelectorViewDelegate> delegate() const { return m_delegate.lock(); }
    // Only a weak link is stored: the caller must keep the delegate alive, and a screen that owns
    // the panel through its view tree forms no cycle with it.
    void setDelegate(std::weak_ptr<LocationSelectorViewDelegate> delegate) { m_delegate = std::move(delegate); }
    const std::shared_ptr<platform::UIPickerView>& pickerView() const { return m_pickerView; }
    const std::shared_ptr<platform::UIButton>& cancelBtn() const { return m_cancelBtn; }
    const std::shared_ptr<platform::UIButton>& ensureBtn() const { return m_ensureBtn; }

    // The UI framework may call this many times for one view, for example on each change of size,
    // so it has to be repeatable: place subviews here, do not add them.
    void layoutSubviews() override;
    std::string className() const override { return "LocationSelectorView"; }

private:
    void buttonClick(platform::UIControl& sender);

    std::weak_ptr<LocationSelectorViewDelegate> m_delegate;
    std::shared_ptr<platform::UIPickerView> m_pickerView;
    std::shared_ptr<platform::UIButton> m_cancelBtn;
    std::shared_ptr<platform::UIButton> m_ensureBtn;
};

// Where a parent finds the kindergarten of one child: kindergartens near
// the stored position or in a place chosen on three wheels, a keyword
// search, and, while an application to a class is pending, that
// application with the choice to withdraw it. Opened by class name
// ("SearchKindergartenViewController", argument "childId"). Main thread
// only.
class SearchKindergartenViewController : public BaseViewController,
                                         public CloudManagerDelegate,
                                         public platform::UITableViewDataSource,
                                         public platform::UITableViewDelegate,
                                         public platform::UIPickerViewDataSource,
                                         public platform::UIPickerViewDelegate,
                                         public LocationSelectorViewDelegate {
public:
    static constexpr const char* kTitle = "查找幼儿园";
    static constexpr const char* kNoPlace = "请选择地区";
    static constexpr double kRowHeight = 50;
    static constexpr double kHeaderHeight = 50;
    static constexpr double kSelectorHeight = 260;

    enum class State { Loading, Searching, Pending, Left };

    ~SearchKindergartenViewController() override;
    std::string className() const override { return "SearchKindergartenViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    int64_t childId() const { return m_childId; }
    // Stores the id and nothing more. If the screen already shows another child, call
    // loadChildDetail afterwards to bring the rest in line.
    void setChildId(int64_t childId) { m_childId = childId; }
    State state() const { return m_state; }
    const std::string& keyCode() const { return m_keyCode; }
    const std::string& cityName() const { return m_cityName; }
    const std::string& placeHolder() const { return m_placeHolder; }
    // A reference to the live list, not a snapshot: copy it if it must outlast a later search.
    const std::vector<std::shared_ptr<SchoolSearchData>>& promptSchoolArray() const { return m_promptSchoolArray; }
    const std::shared_ptr<platform::UITableView>& tableView() const { return m_tableView; }
    const std::shared_ptr<platform::UILabel>& requestedTextView() const { return m_requestedTextView; }
    const std::shared_ptr<platform::UIButton>& requestedCancelButton() const { return m_requestedCancelButton; }
    const std::shared_ptr<platform::UIView>& bottomSearchView() const { return m_bottomSearchView; }
    // Null while no panel is alive. Hold the returned pointer for as long as the panel is used,
    // since the member itself does not keep it.
    std::shared_ptr<LocationSelectorView> locationSelectorView() const { return m_locationSelectorView.lock(); }
    std::shared_ptr<platform::UIView> locationView() const { return m_locationView.lock(); }
    const std::shared_ptr<platform::UILabel>& addressLabel() const { return m_addressLabel; }
    const AreaWheels& wheels() const { return m_wheels; }
    // Built afresh from the three indexes at each call, in the order province, city, area. A copy
    // taken earlier does not follow later turns of the wheels.
    AreaWheels::Positions wheelPositions() const { return { m_provinceIndex, m_cityIndex, m_areaIndex }; }

    // Reloads the child's details and decides the state anew.
    void loadChildDetail();
    // Opens the place picker (ignored while it is up).
    void showLocationSelector();
    void requestedCancelAction();

    // CloudManagerDelegate
    void didJoinClass(bool success) override;
    // Arrives for a failed withdrawal too, with success false, so the pending application may be
    // treated as gone only when the flag is true.
    void didRevokeJoinClass(bool success) override;
    void didUpdateAccountInfo() override;

    // Table
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    // Same height for each row: with the 50 of the header, a section of 4 rows takes 50 + 4 * 50 =
    // 250.
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return kRowHeight; }
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return kHeaderHeight; }
    std::shared_ptr<platform::UIView> tableViewViewForHeaderInSection(platform::UITableView&, int64_t section) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

    // Wheels
    int64_t numberOfComponentsInPickerView(platform::UIPickerView&) override { return 3; }
    int64_t pickerViewNumberOfRowsInComponent(platform::UIPickerView&, int64_t component) override;
    std::optional<std::string> pickerViewTitleForRow(platform::UIPickerView&, int64_t row, int64_t component) override;
    // reusingView is null when the picker has no view to hand back; a new one has to be made then.
    std::shared_ptr<platform::UIView> pickerViewViewForRow(platform::UIPickerView&, int64_t row, int64_t component,
        const std::shared_ptr<platform::UIView>& reusingView) override;
    double pickerViewRowHeightForComponent(platform::UIPickerView&, int64_t) override { return 35; }
    void pickerViewDidSelectRow(platform::UIPickerView&, int64_t row, int64_t component) override;

    // Replaces the interface's empty default. The panel can reach it only through its weak
    // delegate, so a press after the screen is gone goes nowhere.
    void locationSelectorViewLocationSelectorButtonClick(LocationSelectorView& view, int64_t tag) override;

protected:
    void viewDidLoad() override;

private:
    void decideState();
    void showSearching();
    void checkLocationPermission();
    void resolvePlace();
    void searchByPosition();
    void searchByPlace();
    void openKeywordSearch();
    void closeLocationSelector();

    int64_t m_childId { 0 };
    State m_state { State::Loading };
    std::string m_keyCode;
    std::string m_cityName;
    std::string m_placeHolder;
    std::vector<std::shared_ptr<SchoolSearchData>> m_promptSchoolArray;
    // Null until details have been stored, so code that can run while loading must check it.
    std::shared_ptr<ChildDetailModel> m_childDetailModel;
    // This and the view pointers below start out null, and the public getters pass them on
    // unchanged; a caller that asks too early gets null.
    std::shared_ptr<platform::UITableView> m_tableView;
    std::shared_ptr<platform::UILabel> m_requestedTextView;
    std::shared_ptr<platform::UIButton> m_requestedCancelButton;
    std::shared_ptr<platform::UIView> m_bottomSearchView;
    std::shared_ptr<platform::UILabel> m_addressLabel;
    // Weak, here and for the panel below: the views live as long as something else, such as their
    // superview, holds them, and lock() then yields null without any reset.
    std::weak_ptr<platform::UIView> m_locationView;
    std::weak_ptr<LocationSelectorView> m_locationSelectorView;
    AreaWheels m_wheels;
    // The three indexes start at the first row of each wheel and are read together as one
    // position, so update them together when a turn of one wheel changes what another offers.
    int64_t m_provinceIndex { 0 };
    int64_t m_cityIndex { 0 };
    int64_t m_areaIndex { 0 };
    bool m_firstIn { true };
    bool m_registered { false };
    // Each search takes the next number; a reply of a search that a newer
    // one replaced is dropped, so no kindergarten is listed twice.
    uint64_t m_searchGeneration { 0 };
    uint64_t m_detailGeneration { 0 };
};

}

#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/school_records.h"

#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

// The keyword search of the kindergarten search: the kindergartens of the
// chosen place whose names match the typed keyword, page by page by
// offset; a tap opens the kindergarten page for the child. Registered by
// class name ("SearchKindergartenReasultViewController", arguments
// "childId", "keyCode", "placeHolder"). Main thread only.
class SearchKindergartenReasultViewController : public BaseTableViewController, public platform::UISearchBarDelegate {
public:
    static constexpr double kRowHeight = 50;

    std::string className() const override { return "SearchKindergartenReasultViewController"; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    int64_t childId() const { return m_childId; }
    void setChildId(int64_t childId) { m_childId = childId; }
    const std::string& keyCode() const { return m_keyCode; }
    void setKeyCode(std::string keyCode) { m_keyCode = std::move(keyCode); }
    const std::string& placeHolder() const { return m_placeHolder; }
    void setPlaceHolder(std::string placeHolder) { m_placeHolder = std::move(placeHolder); }
    const std::string& keyWord() const { return m_keyWord; }
    const std::vector<std::shared_ptr<SchoolSearchData>>& searchResultSchoolArray() const { return m_searchResultSchoolArray; }
    const std::shared_ptr<platform::UISearchBar>& searchBar() const { return m_searchBar; }

    // Searches the keyword from the first page, as the keyboard's search
    // button does.
    void searchKeyWord(const std::string& keyWord);

    void searchBarSearchButtonClicked(platform::UISearchBar& searchBar) override;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return kRowHeight; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    void loadFromOffset(int64_t offset);
    void resultsArrived(const std::optional<std::vector<std::shared_ptr<SchoolSearchData>>>& hits);
    void cancelAction();

    int64_t m_childId { 0 };
    std::string m_keyCode;
    std::string m_placeHolder;
    std::string m_keyWord;
    std::vector<std::shared_ptr<SchoolSearchData>> m_searchResultSchoolArray;
    std::shared_ptr<platform::UISearchBar> m_searchBar;
    bool m_firstIn { true };
    // Each request takes the next number; a reply whose number is no longer
    // the newest belongs to a search that was replaced and is dropped.
    uint64_t m_searchGeneration { 0 };
};

}

#pragma once

#include "platform/ui/table_view.h"

#include <memory>
#include <string>
#include <vector>

namespace sprout::platform {

class UISearchBar;
class UISearchDisplayController;
class UIViewController;

class UISearchDisplayDelegate {
public:
    virtual ~UISearchDisplayDelegate() = default;
    virtual void searchDisplayControllerWillBeginSearch(UISearchDisplayController&) { }
    virtual void searchDisplayControllerDidBeginSearch(UISearchDisplayController&) { }
    virtual void searchDisplayControllerWillEndSearch(UISearchDisplayController&) { }
    virtual void searchDisplayControllerDidEndSearch(UISearchDisplayController&) { }
    // Whether the results table should reload for the new text.
    virtual bool searchDisplayControllerShouldReloadTableForSearchString(UISearchDisplayController&, const std::string&) { return true; }
    virtual bool searchDisplayControllerShouldReloadTableForSearchScope(UISearchDisplayController&, int64_t /*scope*/) { return true; }
    virtual void searchDisplayControllerDidShowSearchResultsTableView(UISearchDisplayController&, UITableView&) { }
    virtual void searchDisplayControllerDidHideSearchResultsTableView(UISearchDisplayController&, UITableView&) { }
};

// Searching over a screen: editing the search bar makes it active; while
// active and the bar holds text, a results table on a white ground covers
// what shows of the screen's view below the bar (the list searched does not
// show through) and reloads as the text changes (when the delegate agrees).
// Cancelling (setActive(false)) hides the results and clears the text.
class UISearchDisplayController : public std::enable_shared_from_this<UISearchDisplayController> {
public:
    // Hooks itself to the bar's field; keep the controller alive as long as
    // the screen (the screen usually holds it).
    static std::shared_ptr<UISearchDisplayController> make(const std::shared_ptr<UISearchBar>& searchBar,
        const std::shared_ptr<UIViewController>& contentsController);

    UISearchDisplayController(const UISearchDisplayController&) = delete;
    UISearchDisplayController& operator=(const UISearchDisplayController&) = delete;

    std::shared_ptr<UISearchBar> searchBar() const { return m_searchBar.lock(); }
    std::shared_ptr<UIViewController> searchContentsController() const { return m_contents.lock(); }
    const std::shared_ptr<UITableView>& searchResultsTableView() const { return m_resultsTable; }
    void setSearchResultsDataSource(std::weak_ptr<UITableViewDataSource> dataSource) { m_resultsTable->setDataSource(std::move(dataSource)); }
    void setSearchResultsDelegate(std::weak_ptr<UITableViewDelegate> delegate) { m_resultsTable->setDelegate(std::move(delegate)); }
    std::shared_ptr<UISearchDisplayDelegate> delegate() const { return m_delegate.lock(); }
    void setDelegate(std::weak_ptr<UISearchDisplayDelegate> delegate) { m_delegate = std::move(delegate); }

    bool isActive() const { return m_active; }
    void setActive(bool active, bool animated = false);
    // Whether the results table is on screen now.
    bool isShowingResults() const;
    // The scope buttons under the bar: their titles and a tap on one, which
    // reloads the results when the delegate agrees.
    const std::vector<std::string>& scopeButtonTitles() const { return m_scopeTitles; }
    void setScopeButtonTitles(std::vector<std::string> titles) { m_scopeTitles = std::move(titles); }
    int64_t selectedScopeButtonIndex() const { return m_selectedScope; }
    bool tapScopeButton(int64_t index);

private:
    UISearchDisplayController() = default;
    void textChanged();
    void updateResultsVisibility();

    std::weak_ptr<UISearchBar> m_searchBar;
    std::weak_ptr<UIViewController> m_contents;
    std::weak_ptr<UISearchDisplayDelegate> m_delegate;
    std::shared_ptr<UITableView> m_resultsTable;
    bool m_active { false };
    std::vector<std::string> m_scopeTitles;
    int64_t m_selectedScope { 0 };
};

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::UISearchDisplayController;
using platform::UISearchDisplayDelegate;
}

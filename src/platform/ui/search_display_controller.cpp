/*
 * Shows a results table over a screen while its search bar is being edited. The bar's field drives
 * it through two targets: the start of editing activates the search, and each text change goes
 * through textChanged. Both paths, and ending the search, meet in updateResultsVisibility, which
 * alone adds or removes the table. The delegate is told of each change and can veto reloads.
 */
#include "platform/ui/search_display_controller.h"

#include "platform/ui/text_field.h"
#include "platform/ui/view_controller.h"

#include <algorithm>

namespace sprout::platform {

std::shared_ptr<UISearchDisplayController> UISearchDisplayController::make(const std::shared_ptr<UISearchBar>& searchBar,
    const std::shared_ptr<UIViewController>& contentsController)
{
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<UISearchDisplayController> controller(new UISearchDisplayController);
    controller->m_searchBar = searchBar;
    controller->m_contents = contentsController;
    controller->m_resultsTable = std::make_shared<UITableView>();
    controller->m_resultsTable->setAccessibilityIdentifier("searchResults");
    // The results cover the list they search, on a ground of their own, so
    // nothing of the list shows through between or under their rows.
    controller->m_resultsTable->setBackgroundColor(UIColor::whiteColor());
    if (searchBar && searchBar->searchField()) {
        // The field stores these closures, so they hold the controller weakly; a strong capture
        // would let the field keep it alive after its screen had dropped it.
        std::weak_ptr<UISearchDisplayController> weak = controller;
        searchBar->searchField()->addTarget([weak](UIControl&) {
            if (auto self = weak.lock())
                self->setActive(true);
        },
            UIControlEventEditingDidBegin);
        searchBar->searchField()->addTarget([weak](UIControl&) {
            if (auto self = weak.lock())
                self->textChanged();
        },
            UIControlEventEditingChanged);
    }
    return controller;
}

void UISearchDisplayController::setActive(bool active, bool)
{
    if (active == m_active)
        return;
    // Delegate callbacks may drop the last outside reference to the controller, so this one holds
    // it to the end of the call.
    auto keep = shared_from_this();
    auto delegate = m_delegate.lock();
    if (delegate)
        active ? delegate->searchDisplayControllerWillBeginSearch(*this) : delegate->searchDisplayControllerWillEndSearch(*this);
    // Set before updateResultsVisibility, which reads it, and before the "did" callbacks, so they
    // see the new state.
    m_active = active;
    if (!active) {
        if (auto bar = m_searchBar.lock(); bar && bar->searchField()) {
            bar->searchField()->setText({});
            bar->searchField()->resignFirstResponder();
        }
    }
    updateResultsVisibility();
    if (delegate)
        active ? delegate->searchDisplayControllerDidBeginSearch(*this) : delegate->searchDisplayControllerDidEndSearch(*this);
}

void UISearchDisplayController::textChanged()
{
    if (!m_active)
        setActive(true);
    // Read after activation, whose callbacks may have changed the text. An emptied field hides the
    // table, yet the delegate is still asked about the empty string.
    auto bar = m_searchBar.lock();
    std::string text = bar ? bar->text() : std::string();
    updateResultsVisibility();
    auto delegate = m_delegate.lock();
    if (!delegate || delegate->searchDisplayControllerShouldReloadTableForSearchString(*this, text))
        m_resultsTable->reloadData();
}

void UISearchDisplayController::updateResultsVisibility()
{
    auto bar = m_searchBar.lock();
    auto contents = m_contents.lock();
    bool show = m_active && bar && !bar->text().empty() && contents;
    if (!show) {
        if (!m_resultsTable->superview())
            return;
        m_resultsTable->removeFromSuperview();
        if (auto delegate = m_delegate.lock())
            delegate->searchDisplayControllerDidHideSearchResultsTableView(*this, *m_resultsTable);
        return;
    }
    auto view = contents->view();
    // Below the bar when the bar lies in the screen's view, else all of it:
    // what shows of the view, wherever a list there has scrolled to.
    CGRect area = view->bounds();
    if (bar->isDescendantOfView(*view)) {
        // Window coordinates make this work however deep the bar is nested. With bounds (0, 100,
        // 320, 480) and a bar ending 64 points below the view's top, the area is (0, 164, 320,
        // 416). A bar scrolled off above clamps to 0.
        double barBottom = std::clamp(bar->frameInWindow().maxY() - view->frameInWindow().minY(), 0.0, area.height());
        area = { area.minX(), area.minY() + barBottom, area.width(), area.height() - barBottom };
    }
    m_resultsTable->setFrame(area);
    // The frame is refreshed on every call, but the delegate hears "did show" only when the table
    // is newly added.
    if (m_resultsTable->superview() == view)
        return;
    view->addSubview(m_resultsTable);
    if (auto delegate = m_delegate.lock())
        delegate->searchDisplayControllerDidShowSearchResultsTableView(*this, *m_resultsTable);
}

bool UISearchDisplayController::tapScopeButton(int64_t index)
{
    if (!m_active || index < 0 || index >= static_cast<int64_t>(m_scopeTitles.size()))
        return false;
    auto keep = shared_from_this();
    // Stored before the delegate is asked, so it can already read the new scope. A refused reload
    // still counts as a handled tap.
    m_selectedScope = index;
    auto delegate = m_delegate.lock();
    if (!delegate || delegate->searchDisplayControllerShouldReloadTableForSearchScope(*this, index))
        m_resultsTable->reloadData();
    return true;
}

bool UISearchDisplayController::isShowingResults() const
{
    return m_resultsTable->superview() != nullptr;
}

}

#pragma once

// The school's picture-book catalogue ("绘本目录", a page of both picture-book
// homes) and its title search. Both page by offset (the number of books
// held) with a load-more footer; a tapped book opens its detail. Main thread
// only.

#include "app/common/base_view_controller.h"

#include "core/model/picture_book_records.h"

#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sprout {

class YompSegmentedPager;

class BooksListViewController : public BaseTableViewController {
public:
    static constexpr const char* kTitle = "绘本目录";
    static constexpr const char* kEmptyText = "还没有绘本";

    std::string className() const override { return "BooksListViewController"; }

    std::weak_ptr<YompSegmentedPager> segmentedPager;
    // The teachers' catalogue opens a book with its lesson plan, here and
    // in its search.
    bool opensLessonPlan { false };
    const std::vector<std::shared_ptr<PictureBook>>& booksArray() const { return m_books; }

    // Asks for the page after the books held.
    void loadBooksData();
    void openSearch();

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewWillDisplayCell(platform::UITableView&, platform::UITableViewCell&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

    // A page of the catalogue has come: the first sets up the list (or its
    // empty text), later ones go in below.
    void pageArrived(int64_t offset, const std::vector<std::shared_ptr<PictureBook>>& books);

protected:
    void viewDidLoad() override;

private:
    std::vector<std::shared_ptr<PictureBook>> m_books;
    bool m_firstIn { true };
    bool m_loading { false };
};

class BookSearchReasultViewController : public BaseTableViewController, public platform::UISearchBarDelegate {
public:
    bool opensLessonPlan { false };
    static constexpr const char* kPlaceholder = "请输入绘本名称";
    static constexpr const char* kNoResultText = "没有搜索到您需要的绘本";

    std::string className() const override { return "BookSearchReasultViewController"; }

    const std::vector<std::shared_ptr<PictureBook>>& booksArray() const { return m_books; }
    const std::string& searchTitle() const { return m_searchTitle; }
    const std::shared_ptr<platform::UISearchBar>& searchBar() const { return m_searchBar; }

    // A new search: ignored when empty or equal to the last one.
    void filterContentForSearchText(const std::string& text);
    void loadBooksData();

    void searchBarSearchButtonClicked(platform::UISearchBar& bar) override;
    void scrollViewWillBeginDragging(platform::UIScrollView&) override;

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t section) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;
    void tableViewWillDisplayCell(platform::UITableView&, platform::UITableViewCell&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    void pageArrived(const std::vector<std::shared_ptr<PictureBook>>& books, const std::string& title);

    std::shared_ptr<platform::UISearchBar> m_searchBar;
    std::vector<std::shared_ptr<PictureBook>> m_books;
    std::string m_searchTitle;
    bool m_firstIn { true };
};

// The plain look both lists share: separators, insets and an empty footer.
void configureBookListTable(platform::UITableView& table, const platform::UIColor& background);

}

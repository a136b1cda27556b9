/*
 * Shows two paged lists of picture books, a catalogue and a title search opened from it. Each
 * keeps its books in m_books and sends the vector's size as the offset of the next request, so
 * rows, bounds checks and paging follow from one vector. Replies come back to pageArrived through
 * a weak handle, which adds the page and passes on a callback that asks for the next one. The
 * catalogue holds off overlapping requests with m_loading; the search compares each reply's title
 * with the current one instead.
 */
#include "app/features/picture_books/books_list_view_controller.h"

#include "app/features/picture_books/ui_names.h"

#include "app/features/picture_books/book_cells.h"
#include "app/features/picture_books/picture_book_support.h"

#include "app/common/app_image.h"
#include "app/common/lists/paged_table.h"

#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/refresh_control.h"
#include "platform/ui/screen.h"

namespace sprout {

using namespace picture_books;


void configureBookListTable(UITableView& table, const UIColor& background)
{
    table.setBackgroundColor(background);
    table.setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    table.setTableFooterView(UIView::make<UIView>());
    table.setContentInset(UIEdgeInsets { 0, 0, 50, 0 });
    table.setSeparatorInset({});
}

namespace {

// Null for a row outside the list: with 3 books, rows 0 to 2 give a book, -1 and 3 give null. The
// sign is tested before the cast, since a negative row turned into size_t would become a huge
// index.
std::shared_ptr<PictureBook> bookAt(const std::vector<std::shared_ptr<PictureBook>>& books, const NSIndexPath& indexPath)
{
    if (indexPath.row < 0 || indexPath.row >= static_cast<int64_t>(books.size()))
        return nullptr;
    return books[static_cast<size_t>(indexPath.row)];
}

}

// MARK: - BooksListViewController

void BooksListViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName(kTitle);
    m_firstIn = true;
    auto table = tableView();
    configureBookListTable(*table, UIColor::whiteColor());

    const double width = UIScreen::mainScreen().bounds().width();
    auto header = UIView::make<UIView>(CGRect(0, 0, width, 50));
    header->setBackgroundColor(UIColor::rgb(223, 223, 223, 0.5));
    // A button drawn like a search field: nothing is typed here, a tap opens the search screen. On
    // a screen 375 wide it is 355 wide, and 10 + 30 + 10 fills the header's height of 50.
    auto search = UIButton::buttonWithType(UIButtonType::Custom);
    search->setFrame(CGRect(10, 10, width - 20, 30));
    search->setBackgroundColor(UIColor::whiteColor());
    search->layer().cornerRadius = 5;
    search->setClipsToBounds(true);
    search->setTitle(BookSearchReasultViewController::kPlaceholder, UIControlStateNormal);
    search->setTitleColor(UIColor { 0.694, 0.694, 0.698, 1 }, UIControlStateNormal);
    search->setTitleFont(UIFont::systemFontOfSize(13));
    auto icon = UIView::make<UIImageView>(appImageNamed("searchBarIcon"));
    icon->setFrame(CGRect(10, 7, 15, 15));
    search->addSubview(icon);
    search->addTarget(targetAction(weakOf(this).lock(), &BooksListViewController::openSearch), UIControlEventTouchUpInside);
    header->addSubview(search);
    table->setTableHeaderView(header);
    loadBooksData();
}

// The tracking event goes out before the navigation controller is looked up, so a tap counts even
// when nothing can be pushed. opensLessonPlan is copied at this moment; a later change here does
// not reach a search screen already open.
void BooksListViewController::openSearch()
{
    MyHelper::addZadTrackCustomEvent("classgroup_picturebook_searchbook", std::nullopt);
    if (auto navigation = navigationController())
    {
        auto search = std::make_shared<BookSearchReasultViewController>();
        search->opensLessonPlan = opensLessonPlan;
        navigation->pushViewController(search, true);
    }
}

// With no books held this asks from offset 0 and shows a progress message; with 20 held it asks
// from 20 and shows none.
void BooksListViewController::loadBooksData()
{
    // One page at a time: a footer that fires again while a page is on its
    // way would ask for the same offset twice.
    if (m_loading)
        return;
    m_loading = true;
    const auto offset = static_cast<int64_t>(m_books.size());
    std::shared_ptr<ProgressHUD> hud;
    if (offset == 0)
        hud = HudHelper::showMessag("", view());
    auto weak = weakOf(this);
    CloudManager::sharedInstance().asyncRequestGetBookListByTitle("", offset,
        [weak, hud, offset](OptionalRecordList<PictureBook> books, CMErrorPtr) {
            // Done before the weak handle is checked, so the message goes away even when the
            // screen has been closed in the meantime.
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            if (!screen)
                return;
            // Cleared on success and failure alike, and before pageArrived, so a load asked for
            // from there is not turned away.
            screen->m_loading = false;
            if (books)
                screen->pageArrived(offset, *books);
        });
}

// takePageIntoRows gets the row vector and the first-page flag along with the new page. The
// callback holds the screen weakly; a strong handle would keep a closed screen alive for as long
// as the callback is kept.
void BooksListViewController::pageArrived(int64_t, const std::vector<std::shared_ptr<PictureBook>>& books)
{
    auto weak = weakOf(this);
    takePageIntoRows(*tableView(), m_books, books, m_firstIn, kEmptyText, [weak] {
        if (auto screen = weak.lock())
            screen->loadBooksData();
    });
}

int64_t BooksListViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_books.size());
}

std::shared_ptr<UITableViewCell> BooksListViewController::tableViewCellForRowAtIndexPath(UITableView& table,
                                                                                          const NSIndexPath& indexPath)
{
    auto cell = BookItemViewCell::cellWithTableView(table);
    cell->setBook(bookAt(m_books, indexPath));
    return cell;
}

double BooksListViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&)
{
    return BookItemViewCell::kRowHeight;
}

// Cells carry a separator inset of their own, so the one cleared on the table is cleared here as
// well.
void BooksListViewController::tableViewWillDisplayCell(UITableView&, UITableViewCell& cell, const NSIndexPath&)
{
    cell.setSeparatorInset({});
}

void BooksListViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (auto book = bookAt(m_books, indexPath))
        picture_books::pushBookDetail(*this, book->bookId, opensLessonPlan);
}

// MARK: - BookSearchReasultViewController

void BookSearchReasultViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("绘本搜索页");
    configureBookListTable(*tableView(), UIColor::whiteColor());
    const double width = UIScreen::mainScreen().bounds().width();
    m_searchBar = UIView::make<UISearchBar>(CGRect(0, 0, width, 44));
    m_searchBar->setPlaceholder(std::string(kPlaceholder));
    m_searchBar->setDelegate(std::static_pointer_cast<BookSearchReasultViewController>(shared_from_this()));
    if (auto field = m_searchBar->searchField()) {
        field->setBackgroundColor(UIColor::rgb(226, 226, 226));
        field->layer().borderWidth = 1;
        field->layer().borderColor = UIColor::rgb(220, 220, 220);
        field->layer().cornerRadius = 5;
        field->setClipsToBounds(true);
    }
    navigationItem().titleView = m_searchBar;
    auto weak = weakOf(this);
    // The button belongs to this screen's own navigation item, so a strong capture would make the
    // screen keep itself alive.
    navigationItem().setLeftBarButtonItem(UIBarButtonItem::withTitle("返回", [weak](UIControl&) {
        if (auto screen = weak.lock(); screen && screen->navigationController())
            screen->navigationController()->popViewControllerAnimated(true);
    }));
    if (auto field = m_searchBar->searchField())
        field->becomeFirstResponder();
    m_firstIn = true;
    loadBooksData();
}

void BookSearchReasultViewController::searchBarSearchButtonClicked(UISearchBar& bar)
{
    filterContentForSearchText(bar.text());
}

void BookSearchReasultViewController::scrollViewWillBeginDragging(UIScrollView&)
{
    if (m_searchBar && m_searchBar->searchField())
        m_searchBar->searchField()->resignFirstResponder();
}

// The title is set and the books dropped before the load, which reads both: the new request
// carries the new title and offset 0. The table is not reloaded here, so the old rows can stay on
// screen until the reply; bookAt finds no book for them and a tap opens nothing.
void BookSearchReasultViewController::filterContentForSearchText(const std::string& text)
{
    if (text.empty() || text == m_searchTitle)
        return;
    m_searchTitle = text;
    m_books.clear();
    loadBooksData();
}

// No flag holds back overlapping requests, since a new search must go out while an older one is
// still running. The title is captured by value so that pageArrived can tell which search the page
// belongs to.
void BookSearchReasultViewController::loadBooksData()
{
    const auto offset = static_cast<int64_t>(m_books.size());
    const std::string title = m_searchTitle;
    auto weak = weakOf(this);
    CloudManager::sharedInstance().asyncRequestGetBookListByTitle(title, offset,
        [weak, title, offset](OptionalRecordList<PictureBook> books, CMErrorPtr) {
            auto screen = weak.lock();
            if (!screen)
                return;
            if (books) {
                screen->pageArrived(*books, title);
            } else if (offset == 0) {
                // The list was emptied for this search: show it empty rather
                // than the rows of the search before.
                screen->tableView()->reloadData();
            }
        });
}

// Searching for "cat" and then "dog" can bring the reply for "cat" last; its title no longer
// equals m_searchTitle, and the page is dropped before it touches rows, header or footer.
void BookSearchReasultViewController::pageArrived(const std::vector<std::shared_ptr<PictureBook>>& books,
                                                  const std::string& title)
{
    // A page of a search the person has since replaced is not theirs.
    if (title != m_searchTitle)
        return;
    appendPresent(m_books, books);
    auto table = tableView();
    // Judged by all the books held, not by this page: an empty first page puts up the no-result
    // text, an empty page after 20 books does not.
    table->setTableHeaderView(m_books.empty() ? MyHelper::showNoDataWithString(kNoResultText) : UIView::make<UIView>());
    // A new search may bring more again after the last one ran out.
    if (auto footer = table->refreshFooter())
        footer->resetNoMoreData();
    auto weak = weakOf(this);
    // Told whether this very page was empty, so it has to come after the reset above, which clears
    // the footer's end state.
    takePageIntoFooter(*table, m_firstIn, books.empty(), [weak] {
        if (auto screen = weak.lock())
            screen->loadBooksData();
    });
    table->reloadData();
}

int64_t BookSearchReasultViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_books.size());
}

std::shared_ptr<UITableViewCell> BookSearchReasultViewController::tableViewCellForRowAtIndexPath(UITableView& table,
                                                                                                  const NSIndexPath& indexPath)
{
    auto cell = BookItemViewCell::cellWithTableView(table);
    cell->setBook(bookAt(m_books, indexPath));
    return cell;
}

double BookSearchReasultViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&)
{
    return BookItemViewCell::kRowHeight;
}

void BookSearchReasultViewController::tableViewWillDisplayCell(UITableView&, UITableViewCell& cell, const NSIndexPath&)
{
    cell.setSeparatorInset({});
}

void BookSearchReasultViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (m_searchBar && m_searchBar->searchField())
        m_searchBar->searchField()->resignFirstResponder();
    if (auto book = bookAt(m_books, indexPath))
        picture_books::pushBookDetail(*this, book->bookId, opensLessonPlan);
}

}

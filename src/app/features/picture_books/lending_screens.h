/*
 * Declares the view controllers that lend picture books, settle loans and list a child's past
 * ones, plus the ISBN lookup two of them inherit. A code typed or scanned enters the shared
 * lookup, which carries the child's id and either lends one book or passes several to a selection
 * screen along with that id. The screen that started the lookup is told of a single loan through a
 * virtual hook. Busy flags held per screen keep a second request from overlapping the first, so
 * code that ends a request has to reset them on failure as well as success.
 */
#pragma once

// The screens the lending desk opens: settling a loan (return or loss), a
// child's borrowing history, the barcode scanner, the choice among several
// books of one ISBN and the manual barcode entry. A loan made on the choice
// list or the manual entry reaches the desk through the teachers' home in
// the navigation stack; one made on the scanner through its finish block.
// Main thread only.

#include "app/common/base_view_controller.h"

#include "core/model/picture_book_records.h"

#include "platform/media/barcode_capture.h"
#include "platform/ui/control.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

class BorrowingHistoryHeaderView;
// A forward declaration is enough because the header only holds this type through shared_ptr. Code
// that calls into textView() needs the full definition.
class PHTextView;

// Serves as data source and delegate for a table with one row per section. The fixed heights add
// up to 20 + 105 + 100 = 225 for a section, so a taller cell or footer needs its constant changed
// here too.
class BookReturnAndLostViewController : public BaseViewController,
                                        public platform::UITableViewDataSource,
                                        public platform::UITableViewDelegate {
public:
    std::string className() const override { return "BookReturnAndLostViewController"; }

    // Gives a reference to the held pointer, null until a record is set. Copy it if the record
    // must outlast a later call to the setter.
    const std::shared_ptr<BorrowBookHistory>& borrowBookHistroy() const { return m_record; }
    // A null record keeps the one held.
    void setBorrowBookHistroy(std::shared_ptr<BorrowBookHistory> record);
    // Empty until the opener assigns it. Calling an empty std::function throws
    // std::bad_function_call, so test it before the call.
    std::function<void(bool)> bookReturnAndLostDidBlock;

    void bookReturnClick();
    void bookLosedClick();
    const std::shared_ptr<platform::UIButton>& bookReturnBtn() const { return m_returnButton; }
    const std::shared_ptr<platform::UIButton>& bookLoseBtn() const { return m_loseButton; }

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override { return 1; }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 105; }
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return 20; }
    double tableViewHeightForFooterInSection(platform::UITableView&, int64_t) override { return 100; }
    std::shared_ptr<platform::UIView> tableViewViewForFooterInSection(platform::UITableView&, int64_t) override;

protected:
    void viewDidLoad() override;

private:
    // Takes the outcome with both texts, so a return and a loss can share one ending and differ in
    // wording. The pointers are not owned and must stay valid during the call, as string literals
    // do.
    void settled(bool succeeded, const char* success, const char* failure);

    std::shared_ptr<BorrowBookHistory> m_record;
    std::shared_ptr<platform::UITableView> m_tableView;
    std::shared_ptr<platform::UIButton> m_returnButton;
    std::shared_ptr<platform::UIButton> m_loseButton;
    // Once the loan is settled, neither button sends anything again.
    bool m_settled { false };
    // Kept apart from m_settled because a request under way is temporary, while a settled loan is
    // final.
    bool m_sending { false };
};

class BorrowedBookHistoryController : public BaseTableViewController {
public:
    static constexpr const char* kEmptyText = "没有一条借阅记录呢";
    std::string className() const override { return "BorrowedBookHistoryController"; }

    // The load methods take no argument, so the child has to be set here before they run. An unset
    // id stays 0.
    int64_t childId { 0 };
    // This is the live list, not a snapshot. Adding records can reallocate it and invalidate
    // iterators, so don't hold any across a load.
    const std::vector<std::shared_ptr<BorrowBookHistory>>& borrowHistory() const { return m_history; }
    const std::shared_ptr<PictureBookVip>& vipInfo() const { return m_vip; }

    void loadVipInfo();
    void asyncLoadCommentData();

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 105; }
    // A table calls this whenever a row is about to come into view, including rows scrolled back
    // to, so work started here must tolerate repeats.
    void tableViewWillDisplayCell(platform::UITableView&, platform::UITableViewCell&, const platform::NSIndexPath&) override;
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;

private:
    // A pointer rather than a reference, so null can be told apart from a page that arrived with
    // no records.
    void pageArrived(const std::vector<std::shared_ptr<BorrowBookHistory>>* page);

    std::vector<std::shared_ptr<BorrowBookHistory>> m_history;
    std::shared_ptr<PictureBookVip> m_vip;
    std::shared_ptr<platform::UILabel> m_emptyLabel;
    bool m_firstIn { true };
    bool m_loading { false };
};

// What the scanner and the manual entry share: one lookup at a time of a
// code as an ISBN, lending a single match at once and opening the choice
// list for several.
class IsbnLending {
public:
    virtual ~IsbnLending() = default;
    int64_t childId { 0 };
    // Derived screens can read the flag but not set it, since it is private to this base.
    bool isLookingUp() const { return m_lookingUp; }

protected:
    // The screen that lends; its navigation stack and views.
    virtual platform::UIViewController& lendingScreen() = 0;
    // This base has no shared handle to itself, so the screen supplies one. It is weak so that a
    // pending reply does not keep a closed screen alive; lock() then gives null.
    virtual std::weak_ptr<IsbnLending> lendingHandle() = 0;
    // A single match was lent.
    virtual void lent(const std::shared_ptr<BorrowBookHistory>& record) = 0;
    // Optional, unlike the pure hooks above. Both screens below that derive from this class keep
    // the empty default.
    virtual void lookupFailed() { }

    // With one match the book's id goes to borrowBookByBookIdForChild; with two, both books go to
    // pushSelectScanReasultPageByBookArrays.
    void getScanReasultFromServer(const std::string& code, const std::shared_ptr<platform::UIView>& hudHost);
    // Receives just the book, so the borrower comes from childId, which must be set before a
    // lookup starts.
    void borrowBookByBookIdForChild(int64_t bookId);
    void pushSelectScanReasultPageByBookArrays(std::vector<std::shared_ptr<PictureBook>> books);

private:
    bool m_lookingUp { false };
};

// Derives directly from the platform's controller, not from BaseViewController as the other
// screens with ISBN input or results do, so behaviour added to that base does not reach the
// scanner.
class VarqQRCodeScanController : public platform::UIViewController,
                                 public platform::AVCaptureMetadataOutputObjectsDelegate,
                                 public IsbnLending {
public:
    // The ten kinds the desk accepts, in the desk's order.
    static std::vector<std::string> lendingCodeTypes();

    VarqQRCodeScanController();
    std::string className() const override { return "VarqQRCodeScanController"; }

    int64_t type() const { return m_type; }
    void setType(int64_t type);
    // lendingCodeTypes() returns a new vector by value, so editing this list does not alter the
    // desk's own kinds.
    std::vector<std::string> availableCodeTypes;
    std::function<void(const std::shared_ptr<BorrowBookHistory>&)> bookBorrowFinishBlock;

    bool hasAvailableCodeType(const std::string& type) const;
    // Has no value until a code is stored, which keeps "nothing scanned" distinct from an empty
    // string.
    const std::optional<std::string>& codeInfo() const { return m_codeInfo; }
    const std::shared_ptr<platform::AVCaptureSession>& captureSession() const { return m_session; }
    const std::shared_ptr<platform::UIImageView>& scanAreaView() const { return m_scanArea; }
    bool isAllowScanAreaMask() const { return m_allowMask; }
    void setAllowScanAreaMask(bool allow);
    // The mask around the scan rectangle: its path, empty without one.
    std::vector<platform::CGPoint> scanAreaMaskPath() const;
    void configureScanMaskWithScanRect(const platform::CGRect& rect);
    void writeBookISBN();

    // The camera can report the same code for many frames and several codes in one call, so the
    // limit of one lookup at a time matters most here.
    void captureOutputDidOutputMetadataObjects(platform::AVCaptureMetadataOutput&,
                                               const std::vector<platform::AVMetadataMachineReadableCodeObject>& objects) override;

protected:
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    // IsbnLending is not a view controller itself, so it reaches the navigation stack through this
    // reference.
    platform::UIViewController& lendingScreen() override { return *this; }
    std::weak_ptr<IsbnLending> lendingHandle() override;
    void lent(const std::shared_ptr<BorrowBookHistory>& record) override;

private:
    void configureCaptureSession();
    void removeCaptureSession();

    int64_t m_type { 0 };
    std::optional<std::string> m_codeInfo;
    std::shared_ptr<platform::AVCaptureSession> m_session;
    std::shared_ptr<platform::AVCaptureMetadataOutput> m_output;
    std::shared_ptr<platform::UIImageView> m_scanArea;
    std::shared_ptr<platform::CAShapeLayer> m_mask;
    bool m_allowMask { false };
};

// Gets its books and child once, through the constructor, and offers no setters for them. It does
// not derive from IsbnLending, so it has no lent() hook and guards its own request with m_lending.
class ScanISBNReasultViewController : public BaseViewController,
                                      public platform::UITableViewDataSource,
                                      public platform::UITableViewDelegate {
public:
    ScanISBNReasultViewController(std::vector<std::shared_ptr<PictureBook>> books, int64_t childId);
    std::string className() const override { return "ScanISBNReasultViewController"; }

    const std::vector<std::shared_ptr<PictureBook>>& bookArrays() const { return m_books; }
    int64_t childId() const { return m_childId; }
    // Holds a book's id rather than a row index, and starts at 0.
    int64_t selectBookId() const { return m_selectBookId; }
    void bookBorrowClick();

    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override;
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override { return 105; }
    void tableViewDidSelectRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    std::vector<std::shared_ptr<PictureBook>> m_books;
    int64_t m_childId { 0 };
    int64_t m_selectBookId { 0 };
    std::shared_ptr<platform::UITableView> m_tableView;
    bool m_lending { false };
};

class WriteISBNBorrowBookViewController : public BaseViewController,
                                          public platform::UITextViewDelegate,
                                          public platform::UITableViewDataSource,
                                          public platform::UITableViewDelegate,
                                          public IsbnLending {
public:
    std::string className() const override { return "WriteISBNBorrowBookViewController"; }
    const std::shared_ptr<PHTextView>& textView() const { return m_textView; }
    void borrowBookClick();

    // Asked before the edit is applied, so the text view still holds the old text; returning false
    // rejects the change. A deletion arrives as an empty replacement and a paste as one whole
    // string.
    bool textViewShouldChangeTextInRange(platform::UITextView&, platform::NSRange, const std::string& replacement) override;
    int64_t tableViewNumberOfRowsInSection(platform::UITableView&, int64_t) override { return 2; }
    std::shared_ptr<platform::UITableViewCell> tableViewCellForRowAtIndexPath(platform::UITableView&,
                                                                              const platform::NSIndexPath&) override;
    // Not a constant as on the other screens, because the two rows may differ in height; keep it
    // in step with the row count above.
    double tableViewHeightForRowAtIndexPath(platform::UITableView&, const platform::NSIndexPath&) override;

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    platform::UIViewController& lendingScreen() override { return *this; }
    std::weak_ptr<IsbnLending> lendingHandle() override;
    void lent(const std::shared_ptr<BorrowBookHistory>& record) override;

private:
    std::shared_ptr<PHTextView> m_textView;
    std::shared_ptr<platform::UITableView> m_tableView;
};

// Hands a new loan to the desk of the teachers' home in the stack and goes
// back to that home; false when the stack has no home.
bool returnLoanToTeachersHome(platform::UIViewController& from, const std::shared_ptr<BorrowBookHistory>& record);

}

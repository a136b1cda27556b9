/*
 * Builds the lending table from one flat list of shared group objects, where each group is one
 * table section: a heading or a child. A load from the cloud replaces that list, and the table
 * callbacks look each section up in it to choose the header, the height and the rows. Taps on
 * headers and cells come back through closures that hold the screen weakly, and then open the
 * scanner, the return page, the history page or the invitation alert. Loans and returns edit the
 * child's loan list inside the shared group, set its opened flag and reload the table. The headers
 * and rows are filled again from the groups on a reload, so a change has to reach the group first.
 */
#include "app/features/picture_books/members_books_view_controller.h"

#include "app/features/picture_books/lending_screens.h"
#include "app/features/picture_books/picture_book_support.h"
#include "app/features/picture_books/ui_names.h"

#include "app/common/app_image.h"

#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/date_helper.h"

#include "platform/media/barcode_capture.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"

namespace sprout {

using namespace picture_books;

namespace {

std::shared_ptr<UILabel> deskLabel(const CGRect& frame, double size, const UIColor& color)
{
    auto label = UIView::make<UILabel>(frame);
    label->setFont(UIFont::systemFontOfSize(size));
    label->setTextColor(color);
    return label;
}

std::shared_ptr<UIButton> borderedButton(const std::string& title, const CGRect& frame, const UIColor& border,
                                         const UIColor& titleColor, double size)
{
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(frame);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleColor(titleColor, UIControlStateNormal);
    button->setTitleFont(UIFont::systemFontOfSize(size));
    button->layer().borderWidth = 1;
    button->layer().borderColor = border;
    button->layer().cornerRadius = 2;
    return button;
}

// A title band: "已开通借阅(%ld)" or "未开通借阅(%ld)".
std::shared_ptr<UIView> titleBand(const std::string& title)
{
    // The 45 points are a 10 point gap in the list's background colour plus a 35 point white band.
    // The total has to match the 45 that tableViewHeightForHeaderInSection returns for both
    // headings.
    auto header = UIView::make<UIView>(CGRect(0, 0, screenWidth(), 45));
    header->setBackgroundColor(listBackgroundColor());
    auto band = UIView::make<UIView>(CGRect(0, 10, screenWidth(), 35));
    band->setBackgroundColor(UIColor::whiteColor());
    auto label = deskLabel(CGRect(10, 0, screenWidth() - 20, 35), 15, kText80);
    label->setText(title);
    band->addSubview(label);
    auto line = UIView::make<UIView>(CGRect(0, 34.5, screenWidth(), 0.5));
    line->setBackgroundColor(UIColor::white(223.0 / 255));
    band->addSubview(line);
    header->addSubview(band);
    return header;
}

// A child without membership: picture, name, "还未开通绘本阅读" and "邀请".
std::shared_ptr<UIView> inviteHeader(const PictureBookVip& vip, std::function<void()> invite)
{
    // The 90 points match the height reported for a child without membership. The hairline at 89.5
    // is half a point thick, so it ends exactly at the bottom edge.
    auto header = UIView::make<UIView>(CGRect(0, 0, screenWidth(), 90));
    header->setBackgroundColor(UIColor::whiteColor());
    auto picture = UIView::make<UIImageView>(CGRect(10, 10, 45, 45));
    ringPicture(*picture, 45, false);
    loadPicture(picture, vip.childPicture, 3, kChildPlaceholder);
    header->addSubview(picture);
    auto name = deskLabel(CGRect(0, 55, 65, 25), 13, kText80);
    name->setTextAlignment(NSTextAlignment::Center);
    name->setText(vip.childName);
    header->addSubview(name);
    auto note = deskLabel(CGRect(65, 30, 150, 20), 13, kText50);
    note->setText("还未开通绘本阅读");
    header->addSubview(note);
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRect(screenWidth() - 10 - 65, 30, 65, 30));
    button->setBackgroundColor(accentColor());
    button->setTitle("邀请", UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->layer().cornerRadius = 2;
    // The callback is moved into the button's handler, so it lives as long as that handler. It
    // must therefore not own the screen, and the caller passes one that holds it weakly.
    button->addTarget([invite = std::move(invite)](UIControl&) { invite(); }, UIControlEventTouchUpInside);
    header->addSubview(button);
    auto line = UIView::make<UIView>(CGRect(0, 89.5, screenWidth(), 0.5));
    line->setBackgroundColor(UIColor::white(239.0 / 255));
    header->addSubview(line);
    return header;
}

// A borrowed book with "还书", or the row that opens the child's history.
class DeskRowCell : public UITableViewCell {
public:
    // Creates the three subviews once. showLoan and showHistory then switch the same cell between
    // its two looks, which is why each of them sets everything the other may have changed.
    DeskRowCell()
        : UITableViewCell(UITableViewCellStyle::Default, "teacherBookCell")
    {
        m_name = deskLabel(CGRect(15, 10, screenWidth() - 90, 20), 14, kText80);
        m_time = deskLabel(CGRect(15, 32, screenWidth() - 90, 18), 12, kText50);
        m_button = borderedButton("还书", CGRect(screenWidth() - 15 - 50, 17.5, 50, 25), UIColor::rgb(255, 66, 0),
                                  accentColor(), 13);
        // The casts give the braced list a single element type. Without them the loop could not
        // deduce it from a mix of label and button pointers.
        for (const auto& view : { std::static_pointer_cast<UIView>(m_name), std::static_pointer_cast<UIView>(m_time),
                 std::static_pointer_cast<UIView>(m_button) })
            contentView()->addSubview(view);
        setSelectionStyle(UITableViewCellSelectionStyle::None);
    }
    void showLoan(const BorrowBookHistory& record, std::function<void()> action)
    {
        // Undoes what showHistory left on a reused cell: hidden labels, the wide centred button
        // and its border colour. The title colour needs no reset because both looks use the one
        // set in the constructor. In a 60 point row the button is centred, as 17.5 + 25 + 17.5 =
        // 60.
        m_name->setHidden(false);
        m_time->setHidden(false);
        m_name->setText(record.bookName);
        m_time->setText("借阅时间:" + DateHelper::formaterDate(static_cast<double>(record.createTime), 0));
        m_button->setTitle("还书", UIControlStateNormal);
        m_button->setFrame(CGRect(screenWidth() - 15 - 50, 17.5, 50, 25));
        m_button->layer().borderColor = UIColor::rgb(255, 66, 0);
        setAction(std::move(action));
    }
    void showHistory(std::function<void()> action)
    {
        // The labels are hidden rather than removed, so that a later showLoan can bring them back.
        // The button becomes 100 wide and centred: on a 320 point screen it runs from 110 to 210.
        m_name->setHidden(true);
        m_time->setHidden(true);
        m_button->setTitle("借阅历史", UIControlStateNormal);
        m_button->setFrame(CGRect(screenWidth() / 2 - 50, 15, 100, 30));
        m_button->layer().borderColor = accentColor();
        setAction(std::move(action));
    }
    std::string className() const override { return "TeacherBookViewCell"; }

private:
    void setAction(std::function<void()> action)
    {
        // Old handlers go first. A reused cell would otherwise also run the action of the row it
        // showed before, for example opening the return page for another book.
        m_button->removeAllTargets();
        m_button->addTarget([action = std::move(action)](UIControl&) { action(); }, UIControlEventTouchUpInside);
    }
    std::shared_ptr<UILabel> m_name;
    std::shared_ptr<UILabel> m_time;
    std::shared_ptr<UIButton> m_button;
};

}

// MARK: - TeacherMemberHeaderView

TeacherMemberHeaderView::TeacherMemberHeaderView()
    : UIView(CGRect(0, 0, screenWidth(), kHeight))
{
    setBackgroundColor(UIColor::whiteColor());
    m_picture = UIView::make<UIImageView>(CGRect(10, 10, 45, 45));
    ringPicture(*m_picture, 45, true);
    m_name = deskLabel(CGRect(0, 55, 65, 25), 13, kText80);
    m_name->setTextAlignment(NSTextAlignment::Center);
    // The text column ends where the borrow button begins. At a width of 375 the labels run from
    // 65 to 265, the button from 265 to 325 and the arrow from 335 to 365, so changing one width
    // means checking the others.
    m_expire = deskLabel(CGRect(65, 20, screenWidth() - 65 - 110, 20), 13, kText80);
    m_count = deskLabel(CGRect(65, 45, screenWidth() - 65 - 110, 20), 13, kText80);
    m_borrow = borderedButton("借阅", CGRect(screenWidth() - 40 - 10 - 60, 31, 60, 28), accentColor(), accentColor(), 13);
    m_arrow = UIButton::buttonWithType(UIButtonType::Custom);
    m_arrow->setFrame(CGRect(screenWidth() - 40, 30, 30, 30));
    auto line = UIView::make<UIView>(CGRect(0, kHeight - 0.5, screenWidth(), 0.5));
    line->setBackgroundColor(UIColor::white(239.0 / 255));
    for (const auto& view : { std::static_pointer_cast<UIView>(m_picture), std::static_pointer_cast<UIView>(m_name),
             std::static_pointer_cast<UIView>(m_expire), std::static_pointer_cast<UIView>(m_count),
             std::static_pointer_cast<UIView>(m_borrow), std::static_pointer_cast<UIView>(m_arrow), line })
        addSubview(view);
}

// Flips the flag in the shared group, not in the view, so the row count and the next header built
// for this section both see it. The flag must change before the block runs, because the screen's
// block reloads the table and the reload reads the flag.
void TeacherMemberHeaderView::toggle()
{
    if (!m_group)
        return;
    m_group->opened = !m_group->opened;
    m_arrow->setImage(appImageNamed(m_group->opened ? "gray_arrow_up" : "gray_arrow_down"), UIControlStateNormal);
    if (changeVipGroupisOpenedStateBlock)
        changeVipGroupisOpenedStateBlock();
}

void TeacherMemberHeaderView::setPictureBookGroup(const std::shared_ptr<PictureBookGroups>& group, int64_t section)
{
    // A heading group carries no child, so it is refused here and the header stays as it was.
    if (!group || !group->pictureBookVip)
        return;
    m_group = group;
    m_section = section;
    // The handlers are stored inside this view and its own buttons, so a strong pointer would keep
    // the header alive in a cycle. shared_from_this also means the header must already be owned by
    // a shared_ptr, so this method can't be called from the constructor.
    std::weak_ptr<TeacherMemberHeaderView> weak = std::static_pointer_cast<TeacherMemberHeaderView>(shared_from_this());
    auto toggled = [weak] {
        // The locked pointer keeps the header alive until toggle returns, even if the reload it
        // triggers makes the table drop this view.
        if (auto header = weak.lock())
            header->toggle();
    };
    // Clearing first keeps one handler per button when the same header is filled again. Two toggle
    // handlers on the arrow would open and close the group in a single tap.
    m_arrow->removeAllTargets();
    m_arrow->addTarget([toggled](UIControl&) { toggled(); }, UIControlEventTouchUpInside);
    onTap = toggled;
    m_borrow->removeAllTargets();
    // The group, the tag and borrowBookDidBlock are read at tap time, not captured now. That lets
    // the screen assign the block after this method has returned, and lets the tag be set below.
    m_borrow->addTarget([weak](UIControl&) {
        auto header = weak.lock();
        if (header && header->m_group && header->m_group->pictureBookVip && header->borrowBookDidBlock)
            header->borrowBookDidBlock(header->m_group->pictureBookVip->childId, header->m_group, header->m_borrow->tag());
    }, UIControlEventTouchUpInside);
    // The tag carries the section number to the tap handler, which hands it on to borrowBook as
    // its section argument.
    m_borrow->setTag(section);
    const auto& vip = *group->pictureBookVip;
    m_name->setText(vip.childName);
    loadPicture(m_picture, vip.childPicture, 3, kChildPlaceholder);
    // Expiry is judged against the clock when the header is filled, so a membership that runs out
    // while the list is showing changes look at the next fill. An expired one gets a grey,
    // disabled borrow button, while the arrow keeps working so that the books can still be
    // returned.
    const bool expired = vipExpired(vip, nowMs());
    if (expired) {
        m_expire->setText("借阅服务已到期");
        m_expire->setTextColor(accentColor());
    } else {
        m_expire->setText(vip.expireTimeString);
        m_expire->setTextColor(kText80);
    }
    const UIColor buttonColor = expired ? kText50 : accentColor();
    m_borrow->layer().borderColor = buttonColor;
    m_borrow->setTitleColor(buttonColor, UIControlStateNormal);
    m_borrow->setEnabled(!expired);
    // The full case is tested first. With a maximum of 3, a count of 2 gives "当前借了2本书" and 3 gives
    // "已经借阅满了"; a maximum of 0 with a count of 0 also reads as full, not as "无借阅". This sets only
    // the text: the limit on a tap is checked in borrowBook.
    if (vip.borrowCount >= vip.maxBorrowCount)
        m_count->setText("已经借阅满了");
    else
        m_count->setText(vip.borrowCount <= 0 ? "无借阅" : "当前借了" + std::to_string(vip.borrowCount) + "本书");
    m_arrow->setImage(appImageNamed(group->opened ? "gray_arrow_up" : "gray_arrow_down"), UIControlStateNormal);
}

// MARK: - MembersBooksViewController

void MembersBooksViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName(kTitle);
    m_firstIn = true;
    auto table = tableView();
    table->setRowHeight(60);
    // As in UIKit, an empty footer view stops the table from drawing separators for unused rows
    // below the last section.
    table->setTableFooterView(UIView::make<UIView>());
    table->setBackgroundColor(listBackgroundColor());
    table->setSeparatorStyle(UITableViewCellSeparatorStyle::SingleLine);
    table->setTableHeaderView(createMessageHeaderUiView());
    table->setContentInset(UIEdgeInsets { 0, 0, 50, 0 });
    table->setSeparatorInset({});
    loadClassVips();
}

void MembersBooksViewController::viewWillAppear(bool animated)
{
    BaseTableViewController::viewWillAppear(animated);
    // Rebuilds the banner only if the last one showed unread messages, so that coming back from
    // the message page updates or removes it. The rebuild also refreshes m_isReadMsg; once the
    // count reaches 0, later appearances skip this step.
    if (m_isReadMsg)
        tableView()->setTableHeaderView(createMessageHeaderUiView());
}

std::shared_ptr<UIView> MembersBooksViewController::createMessageHeaderUiView()
{
    const int64_t unread = unreadPictureBookMessageCount();
    // The flag is true while there are unread messages, despite its name. With 3 unread the banner
    // is 50 high and its button reads "3条新消息"; with none, a view of height 0 is returned, which
    // takes the banner's space away.
    m_isReadMsg = unread > 0;
    auto banner = UIView::make<UIView>(CGRect(0, 0, screenWidth(), m_isReadMsg ? 50 : 0));
    banner->setBackgroundColor(UIColor::clearColor());
    if (!m_isReadMsg)
        return banner;
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    button->setFrame(CGRect(screenWidth() / 2 - 60, 8, 120, 35));
    button->setBackgroundColor(UIColor::rgb(85, 86, 87));
    button->setImage(appImageNamed("book_new_message"), UIControlStateNormal);
    button->setTitle(std::to_string(unread) + "条新消息", UIControlStateNormal);
    button->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    button->setTitleFont(UIFont::systemFontOfSize(15));
    button->layer().cornerRadius = 4;
    button->addTarget(targetAction(weakOf(this).lock(), &MembersBooksViewController::messageBtnClick), UIControlEventTouchUpInside);
    banner->addSubview(button);
    return banner;
}

void MembersBooksViewController::messageBtnClick() { pushBookMessages(*this); }

// Used for the first load and for each pull to refresh. The reply holds the screen weakly, so
// leaving the page doesn't keep it alive while the request runs.
void MembersBooksViewController::loadClassVips()
{
    auto hud = HudHelper::showMessag("", view());
    auto weak = weakOf(this);
    CloudManager::sharedInstance().asyncrequestGetClassChildVipByClassId(classId,
        [weak, hud](OptionalRecordList<PictureBookVip> vips, CMErrorPtr) {
            // The HUD is hidden before the screen is checked, so it goes away even when the screen
            // is already gone.
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            if (!screen)
                return;
            // A reply without a list leaves the current groups on display. An empty list is
            // different: it goes through vipsArrived and replaces them.
            if (vips)
                screen->vipsArrived(*vips);
            // Reached on failure as well, otherwise the refresh indicator would go on spinning.
            // The header can be null here because vipsArrived installs it on the first list that
            // arrives.
            if (auto header = screen->tableView()->refreshHeader())
                header->endRefreshing();
        });
}

// Splits the children by vipOpen, keeping the order of the reply within each part, and puts a
// heading before each part. For A (member), B (not) and C (member) the sections become heading, A,
// C, heading, B, with counts 2 and 1. New group objects are made on each load, so children opened
// earlier don't carry that state over.
void MembersBooksViewController::vipsArrived(const std::vector<std::shared_ptr<PictureBookVip>>& vips)
{
    std::vector<std::shared_ptr<PictureBookGroups>> members;
    std::vector<std::shared_ptr<PictureBookGroups>> others;
    for (const auto& vip : vips) {
        if (!vip)
            continue;
        auto group = std::make_shared<PictureBookGroups>();
        group->pictureBookVip = vip;
        group->sectionType = static_cast<int32_t>(vip->vipOpen ? PictureBookGroupSection::VipChild : PictureBookGroupSection::NoVipChild);
        (vip->vipOpen ? members : others).push_back(group);
    }
    // Counted before the headings are inserted. Taken afterwards, both totals in the title bands
    // would be one too high.
    m_vipCount = static_cast<int64_t>(members.size());
    m_noVipCount = static_cast<int64_t>(others.size());
    auto heading = [](PictureBookGroupSection type) {
        auto group = std::make_shared<PictureBookGroups>();
        group->sectionType = static_cast<int32_t>(type);
        return group;
    };
    members.insert(members.begin(), heading(PictureBookGroupSection::VipHeading));
    others.insert(others.begin(), heading(PictureBookGroupSection::NoVipHeading));
    m_groups = std::move(members);
    m_groups.insert(m_groups.end(), others.begin(), others.end());
    auto table = tableView();
    // The refresh header is installed once, when the first list arrives. Its block holds the
    // screen weakly because the screen owns the table that owns the header.
    if (m_firstIn) {
        m_firstIn = false;
        auto weak = weakOf(this);
        table->setRefreshHeader(RefreshHeader::headerWithRefreshingBlock([weak] {
            if (auto screen = weak.lock())
                screen->loadClassVips();
        }));
        // An empty first list drops the two headings as well, leaving no sections at all. No
        // reload is needed, since the table had none before. The refresh header is already in
        // place, so the user can pull to load again.
        if (vips.empty()) {
            table->setShowsVerticalScrollIndicator(false);
            m_groups.clear();
            return;
        }
    }
    table->reloadData();
}

std::shared_ptr<PictureBookGroups> MembersBooksViewController::groupAt(int64_t section) const
{
    // Section numbers are kept across pushed pages and reloads, so one may no longer fit the list.
    // Out of range, including the initial -1, gives null, and callers must test for it. A heading
    // gives a group without a child, which is why many callers test pictureBookVip too.
    if (section < 0 || section >= static_cast<int64_t>(m_groups.size()))
        return nullptr;
    return m_groups[static_cast<size_t>(section)];
}

void MembersBooksViewController::refreshTableView(const std::shared_ptr<BorrowBookHistory>& record)
{
    // Relies on borrowBook having stored the section of the last borrow tap. Before any such tap
    // the value is -1 and nothing happens.
    auto group = groupAt(m_headerSection);
    if (!record || !group || !group->pictureBookVip)
        return;
    group->pictureBookVip->borrowBookHistories.push_back(record);
    group->opened = true;
    tableView()->reloadData();
}

void MembersBooksViewController::borrowBook(const std::shared_ptr<PictureBookGroups>& group, int64_t section)
{
    if (!group || !group->pictureBookVip)
        return;
    const auto& vip = group->pictureBookVip;
    // Counts the child's loan list, which the scanner callback below extends, so loans made during
    // this visit count at once. With a limit of 3, a child with 2 books may scan another, and one
    // with 3 gets the alert and no scanner.
    if (vip->borrowBookHistories.size() >= kDeskLimit) {
        platform::CustomAlertView::make("提示", vip->childName + ",已经借阅了三本书，不能再借阅了.", "确定", std::nullopt)->show();
        return;
    }
    m_headerSection = section;
    auto scanner = std::make_shared<VarqQRCodeScanController>();
    scanner->setType(2);
    scanner->childId = vip->childId;
    scanner->availableCodeTypes = VarqQRCodeScanController::lendingCodeTypes();
    auto weak = weakOf(this);
    // The group is held weakly and directly, not by section number, so the loan goes to the child
    // who was tapped even if positions have changed. If a reload has replaced the groups and the
    // old one is gone, the callback does nothing.
    std::weak_ptr<PictureBookGroups> weakGroup = group;
    scanner->bookBorrowFinishBlock = [weak, weakGroup](const std::shared_ptr<BorrowBookHistory>& record) {
        auto screen = weak.lock();
        auto lent = weakGroup.lock();
        // A null record must not get into the list, because the row code dereferences its entries
        // when it fills a cell.
        if (!screen || !lent || !record || !lent->pictureBookVip)
            return;
        lent->pictureBookVip->borrowBookHistories.push_back(record);
        // Opening the child makes the new loan visible after the reload; a closed group has no
        // rows.
        lent->opened = true;
        screen->tableView()->reloadData();
    };
    if (auto navigation = navigationController())
        navigation->pushViewController(scanner, true);
}

void MembersBooksViewController::returnBook(const std::shared_ptr<BorrowBookHistory>& record, int64_t section)
{
    // Checked before any state changes, so without a navigation controller m_currentSection keeps
    // its old value and no page is built.
    auto navigation = navigationController();
    if (!record || !navigation)
        return;
    m_currentSection = section;
    auto settle = std::make_shared<BookReturnAndLostViewController>();
    settle->setTitle("还书");
    settle->setBorrowBookHistroy(record);
    auto weak = weakOf(this);
    settle->bookReturnAndLostDidBlock = [weak, record](bool settled) {
        auto screen = weak.lock();
        // Leaving the return page without settling reports false and keeps the book in the list.
        if (!screen || !settled)
            return;
        auto group = screen->groupAt(screen->m_currentSection);
        if (!group || !group->pictureBookVip)
            return;
        // Removes by pointer, so it takes out this very record object and not another one with the
        // same contents. If the object isn't in the list, nothing is removed.
        std::erase(group->pictureBookVip->borrowBookHistories, record);
        group->opened = true;
        screen->tableView()->reloadData();
    };
    navigation->pushViewController(settle, true);
}

void MembersBooksViewController::openHistory(int64_t childId)
{
    auto navigation = navigationController();
    if (!navigation)
        return;
    auto history = std::make_shared<BorrowedBookHistoryController>();
    history->setTitle("借阅历史");
    history->childId = childId;
    navigation->pushViewController(history, true);
}

void MembersBooksViewController::inviteChild(int64_t childId, const std::string& childName)
{
    auto weak = weakOf(this);
    auto alert = platform::CustomAlertView::make("邀请开通 ",
        childName + "的家长您好,我园现已提供绘本阅读服务,您只需要开通借阅就可以借阅绘本啦,比购买绘本划算的很多哦~",
        platform::localizedString("Cancel"), platform::localizedString("发送邀请"),
        [weak, childId](bool, long index) {
            auto screen = weak.lock();
            // The buttons are passed as cancel, then send, so index 1 is the send button. Swapping
            // them in the call above would turn a cancel into an invitation.
            if (!screen || index != 1)
                return;
            auto navigation = screen->navigationController();
            // The navigation controller's view is preferred as host, so the progress and the
            // result can still be seen if this page is popped before the reply. The reply captures
            // the host itself and doesn't need the screen.
            auto host = navigation ? navigation->view() : screen->view();
            auto hud = HudHelper::showMessag("", host);
            CloudManager::sharedInstance().asyncPutInviteBookVipByChildId(childId, [hud, host](bool invited, CMErrorPtr) {
                if (hud)
                    hud->hide(true);
                if (invited)
                    HudHelper::showSuccess("邀请成功", host, 0.5);
                else
                    HudHelper::showError("邀请失败", host, 0.5);
            });
        });
    alert->show();
}

int64_t MembersBooksViewController::numberOfSectionsInTableView(UITableView&) { return static_cast<int64_t>(m_groups.size()); }

int64_t MembersBooksViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t section)
{
    auto group = groupAt(section);
    if (!group || group->sectionType != static_cast<int32_t>(PictureBookGroupSection::VipChild) || !group->opened
        || !group->pictureBookVip)
        return 0;
    // One extra row follows the loans for the history button. An opened child with 2 books has 3
    // rows, and one with none still has 1. Headings, closed members and children without
    // membership have no rows.
    return static_cast<int64_t>(group->pictureBookVip->borrowBookHistories.size()) + 1;
}

std::shared_ptr<UITableViewCell> MembersBooksViewController::tableViewCellForRowAtIndexPath(UITableView& table,
                                                                                             const NSIndexPath& indexPath)
{
    // The identifier must equal the one given in the DeskRowCell constructor, or no cell would be
    // reused. The dynamic cast gives null for an empty queue or another cell type, and a new cell
    // is made.
    auto cell = std::dynamic_pointer_cast<DeskRowCell>(table.dequeueReusableCellWithIdentifier("teacherBookCell"));
    if (!cell)
        cell = std::make_shared<DeskRowCell>();
    auto group = groupAt(indexPath.section);
    if (!group || !group->pictureBookVip)
        return cell;
    const auto& loans = group->pictureBookVip->borrowBookHistories;
    auto weak = weakOf(this);
    const int64_t section = indexPath.section;
    // Rows below the loan count show a book and the row after them shows the history button. With
    // 2 loans, rows 0 and 1 are books and row 2 is the history. This has to stay in step with the
    // extra row added in tableViewNumberOfRowsInSection.
    if (indexPath.row >= 0 && indexPath.row < static_cast<int64_t>(loans.size())) {
        auto record = loans[static_cast<size_t>(indexPath.row)];
        cell->showLoan(*record, [weak, record, section] {
            if (auto screen = weak.lock())
                screen->returnBook(record, section);
        });
    } else {
        const int64_t childId = group->pictureBookVip->childId;
        cell->showHistory([weak, childId] {
            if (auto screen = weak.lock())
                screen->openHistory(childId);
        });
    }
    return cell;
}

double MembersBooksViewController::tableViewHeightForHeaderInSection(UITableView&, int64_t section)
{
    auto group = groupAt(section);
    if (!group)
        return 0;
    // These heights must agree with the views built in tableViewViewForHeaderInSection: 45 for a
    // title band, 90 for both kinds of child.
    switch (static_cast<PictureBookGroupSection>(group->sectionType)) {
    case PictureBookGroupSection::VipHeading:
    case PictureBookGroupSection::NoVipHeading:
        return 45;
    case PictureBookGroupSection::VipChild:
    case PictureBookGroupSection::NoVipChild:
        return 90;
    }
    return 0;
}

std::shared_ptr<UIView> MembersBooksViewController::tableViewViewForHeaderInSection(UITableView&, int64_t section)
{
    auto group = groupAt(section);
    if (!group)
        return UIView::make<UIView>();
    auto weak = weakOf(this);
    switch (static_cast<PictureBookGroupSection>(group->sectionType)) {
    case PictureBookGroupSection::VipHeading:
        return titleBand("已开通借阅(" + std::to_string(m_vipCount) + ")");
    case PictureBookGroupSection::NoVipHeading:
        return titleBand("未开通借阅(" + std::to_string(m_noVipCount) + ")");
    case PictureBookGroupSection::VipChild: {
        // A new header is made on each request, so nothing may be kept in the view between
        // reloads. What has to last, such as the opened state, lives in the group.
        auto header = std::make_shared<TeacherMemberHeaderView>();
        header->setPictureBookGroup(group, section);
        header->changeVipGroupisOpenedStateBlock = [weak] {
            if (auto screen = weak.lock())
                screen->tableView()->reloadData();
        };
        // The child id is ignored because borrowBook reads it from the group it is given.
        header->borrowBookDidBlock = [weak](int64_t, const std::shared_ptr<PictureBookGroups>& lent, int64_t at) {
            if (auto screen = weak.lock())
                screen->borrowBook(lent, at);
        };
        return header;
    }
    case PictureBookGroupSection::NoVipChild: {
        if (!group->pictureBookVip)
            return UIView::make<UIView>();
        // The id and name are copied into the closure, so a later tap on the invite button doesn't
        // depend on the group still existing after a reload.
        const int64_t childId = group->pictureBookVip->childId;
        const std::string name = group->pictureBookVip->childName;
        return inviteHeader(*group->pictureBookVip, [weak, childId, name] {
            if (auto screen = weak.lock())
                screen->inviteChild(childId, name);
        });
    }
    }
    return UIView::make<UIView>();
}

void MembersBooksViewController::tableViewWillDisplayCell(UITableView&, UITableViewCell& cell, const NSIndexPath&)
{
    cell.setSeparatorInset({});
}

}

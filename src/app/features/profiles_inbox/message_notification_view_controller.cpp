/*
 * Shows one inbox of stored messages and carries out what a person does with a row. A first load
 * reads the local store on a background queue and returns to the main queue, where the page joins
 * the list that the table callbacks read by row number. Older pages come from the service, asked
 * for by the id of the last row, so the list has to stay ordered from newest to oldest. Replies
 * and deletions go to the service first, and the list changes once they succeed. Callbacks hold
 * the screen weakly, so a late answer to a closed screen is dropped.
 */
#include "app/features/profiles_inbox/message_notification_view_controller.h"

#include "app/features/profiles_inbox/message_notification_cell.h"

#include "app/common/media/audio_book_player.h"
#include "app/common/media/drix_photo.h"
#include "app/common/media/drix_photo_browser.h"
#include "app/common/records/child_record_opener.h"
#include "app/common/web/web_link.h"

#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/informations.h"
#include "core/model/json_mapper.h"
#include "core/model/user_profile.h"
#include "core/store/db_manager.h"

#include "restapi/gen/models_users.h"
#include "restapi/gen/users_resources.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/ui/application.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/window.h"

#include <algorithm>
#include <utility>

namespace sprout {

namespace {

// The class group's picture-book menu.
constexpr int64_t kInboxPictureBookMenu = 12;

// Both inboxes share one table of messages; this category is what keeps their rows apart in the
// queries below.
const char* categoryOf(bool book) { return book ? kPictureBookMessageCategory : kUserMessageCategory; }

double inboxScreenWidth() { return UIScreen::mainScreen().bounds().width(); }
double inboxScreenHeight() { return UIScreen::mainScreen().bounds().height(); }

std::shared_ptr<UIView> inboxKeyWindowView()
{
    return UIApplication::sharedApplication().keyWindow();
}

// Empty text counts as blank too, because all_of is true for an empty range: "" and " \n" are
// blank, " ok " is not. The check goes byte by byte, so only these four ASCII characters count as
// space.
bool blankReply(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; });
}

// What a first load reads, and the unread marks and counters it clears: on
// a background queue.
std::vector<std::shared_ptr<UserMessage>> readFirstPage(bool book)
{
    auto& db = DBManager::sharedInstance();
    const std::string category = categoryOf(book);
    // There is no limit here: 120 unread messages give 120 rows, while the fallback below stops at
    // 50. Both queries sort by falling id, which paging relies on.
    auto unread = db.loadTableData<UserMessage>(
        { " where category = ? and unread = 1 order by userMessageId desc", { category } });
    if (unread.empty())
        return db.loadTableData<UserMessage>({ " where category = ? order by userMessageId desc limit ?",
            { category, MessageNotificationViewController::kFirstPageSize } });
    // The picture-book inbox clears the picture-book count (the class
    // group's menu tip); the ordinary one the count the Me tab's bell shows.
    if (book)
        CloudManager::sharedInstance().clearClassGroupBookMenuTipCount(kInboxPictureBookMenu);
    else
        db.saveInformationItem(KEY_DB_USERMSG_UNREAD_COUNT, "0");
    // A mark the store refuses only shows the messages as unread again.
    (void)db.updateTableData<UserMessage>({ " unread = 0 ", {} }, { " category = ? and unread = 1 ", { category } });
    // These objects were read before the update, so they still carry the old mark and are brought
    // in line with the store by hand. The read has to come first: after the update the query would
    // find nothing unread.
    for (const auto& message : unread)
        message->unread = false;
    return unread;
}

}

// Works only while a shared_ptr owns the screen, as registerScreen arranges with make_shared;
// calling it from a constructor would fail.
std::shared_ptr<MessageNotificationViewController> MessageNotificationViewController::self()
{
    return std::static_pointer_cast<MessageNotificationViewController>(shared_from_this());
}

void MessageNotificationViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // Takes true or false as well as a whole number, where 0 is false and anything else true; a
    // value of another type leaves the flag alone. It must be set before the view loads, since
    // viewDidLoad picks the button and the first query by it.
    if (key == "isBookNotification" && (value.is_boolean() || value.is_number_integer()))
        isBookNotification = value.is_boolean() ? value.get<bool>() : value.get<int64_t>() != 0;
    // The base class is given every key, including the one handled above.
    BaseViewController::setValue(key, value);
}

const std::shared_ptr<UITableView>& MessageNotificationViewController::tableView()
{
    // Built on first use and then kept. The height is taken from the view at that moment: a view
    // 667 high gives a table of 603.
    if (!m_tableView) {
        m_tableView = UIView::make<UITableView>(CGRect(0, 0, inboxScreenWidth(), view()->bounds().height() - 64), UITableViewStyle::Plain);
        m_tableView->setSeparatorStyle(UITableViewCellSeparatorStyle::None);
        // A short list still takes a push upwards, which asks for older messages.
        m_tableView->setAlwaysBounceVertical(true);
        m_tableView->setTableFooterView(UIView::make<UIView>());
        m_tableView->setDataSource(std::static_pointer_cast<platform::UITableViewDataSource>(self()));
        m_tableView->setDelegate(std::static_pointer_cast<platform::UITableViewDelegate>(self()));
        // The reuse identifier must be the one tableViewCellForRowAtIndexPath dequeues by, or no
        // message cell would be made for it.
        m_tableView->registerClass(
            [](const std::string& identifier) -> std::shared_ptr<UITableViewCell> {
                return LMTableViewCell::create<MessageNotificationCell>(identifier);
            },
            MessageNotificationCell::kReuseIdentifier);
    }
    return m_tableView;
}

const std::shared_ptr<CommentToolView>& MessageNotificationViewController::toolView()
{
    // Built once and hidden until startReply shows it. On a screen 667 high it starts at 667 - 44
    // - 64 = 559, so its lower edge is at 603; hideCommentToolView puts it back in the same place.
    if (!m_toolView) {
        m_toolView = CommentToolView::initWithFrame(CGRect(0, inboxScreenHeight() - 44 - 64, inboxScreenWidth(), 44));
        m_toolView->setPlaceHolder("");
        m_toolView->setHidden(true);
    }
    return m_toolView;
}

void MessageNotificationViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(kTitle);
    setPageName(kTitle);
    auto table = tableView();
    // The screen owns the footer and the bar, and these own the callbacks; a strong pointer in a
    // callback would close the circle and keep the screen alive for good.
    std::weak_ptr<MessageNotificationViewController> weak = self();
    m_footer = platform::RefreshFooter::footerWithRefreshingBlock([weak] {
        if (auto screen = weak.lock())
            screen->footerRefresh();
    });
    table->setRefreshFooter(m_footer);
    view()->addSubview(table);
    // A person reaches their own comments from the ordinary inbox.
    if (!isBookNotification)
        navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle(kCommentsButton, [weak](platform::UIControl&) {
            if (auto screen = weak.lock())
                screen->openOwnComments();
        }));
    // The page is handed over through the main queue, so it cannot arrive before this method has
    // finished building the screen.
    loadData();

    auto bar = toolView();
    // Added after the table, so that the bar lies above the rows.
    view()->addSubview(bar);
    bar->sendMsgCallBack = [weak](const std::string& text, const UIImagePtr& image) {
        if (auto screen = weak.lock())
            screen->sendCommmentMsg(text, image);
    };
    bar->setKeyboardWillShowCallBack([weak](const platform::Notification& note) {
        auto screen = weak.lock();
        if (!screen)
            return;
        const CGRect keyboard = platform::keyboardFrameFromUserInfo(note.userInfo, platform::UIKeyboardFrameEndUserInfoKey);
        CGRect frame = screen->toolView()->frame();
        // Sets the bar right on top of the keyboard: with a view 603 high, a keyboard of 300 and a
        // bar of 44, y is 603 - 300 - 44 = 259. The bar's present height is used because its text
        // view can grow.
        frame.origin.y = screen->view()->bounds().height() - keyboard.height() - frame.height();
        screen->toolView()->setFrame(frame);
    });
    bar->setKeyboardWillHideCallBack([weak](const platform::Notification&) {
        // The same lower edge the bar is built with, 603 on a screen 667 high.
        if (auto screen = weak.lock())
            screen->toolView()->restOnFoot(inboxScreenHeight() - 64);
    });
}

void MessageNotificationViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    // Back from an invitation: the answered message is gone from the store.
    if (std::exchange(m_reloadOnReturn, false)) {
        // The list is emptied before loading because firstPageArrived appends to it.
        m_dataSourceM.clear();
        tableView()->reloadData();
        loadData();
    }
}

void MessageNotificationViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    // The picture-book player's overlay would cover the reply bar.
    LumoAudioBookListView::dismissAudioBookListView();
}

void MessageNotificationViewController::loadData()
{
    // The number travels with the task. If load 1 is still reading when load 2 starts, the page of
    // load 1 comes back with a number that no longer matches and is dropped.
    const int64_t load = ++m_load;
    // The old indicator has to go here: m_hud is about to point to a new one, and an outdated load
    // returns before it hides anything.
    if (m_hud)
        m_hud->hide(false);
    m_hud = HudHelper::showMessag("", view());
    std::weak_ptr<MessageNotificationViewController> weak = self();
    // Copied on the main queue, so the background task needs nothing from the screen itself.
    const bool book = isBookNotification;
    platform::dispatchAsyncGlobal([weak, load, book] {
        auto page = readFirstPage(book);
        // Without mutable the captured page would be const, and the move below would quietly copy
        // it.
        platform::dispatchAsyncMain([weak, load, page = std::move(page)]() mutable {
            if (auto screen = weak.lock())
                screen->firstPageArrived(load, std::move(page));
        });
    });
}

void MessageNotificationViewController::firstPageArrived(int64_t load, std::vector<std::shared_ptr<UserMessage>> page)
{
    // Checked before anything else, so an outdated page touches neither the rows nor the indicator
    // of the newer load.
    if (load != m_load)
        return;
    if (m_hud)
        m_hud->hide(true);
    // Appends rather than replaces; whoever loads again clears the list first, or the same
    // messages would be listed twice.
    m_dataSourceM.insert(m_dataSourceM.end(), page.begin(), page.end());
    auto table = tableView();
    table->reloadData();
    // With no rows there is no last id to page from, so the footer is hidden along with the notice
    // taking the header's place.
    if (m_dataSourceM.empty()) {
        table->setTableHeaderView(MyHelper::showNoDataWithString(kEmptyText));
        table->setShowsVerticalScrollIndicator(false);
        if (m_footer)
            m_footer->setHidden(true);
    } else {
        // Undoes what an earlier empty load may have set. The footer is also reset, since an
        // earlier empty older page may have told it that nothing more is to come.
        table->setTableHeaderView(nullptr);
        table->setShowsVerticalScrollIndicator(true);
        if (m_footer) {
            m_footer->setHidden(false);
            m_footer->resetNoMoreData();
        }
    }
}

void MessageNotificationViewController::footerRefresh()
{
    // Calling back() on an empty list is undefined, so there is nothing to ask for; the footer
    // still has to be told to stop refreshing.
    if (m_dataSourceM.empty()) {
        if (m_footer)
            m_footer->endRefreshing();
        return;
    }
    std::weak_ptr<MessageNotificationViewController> weak = self();
    // The last row holds the lowest id shown, and the service is asked for what comes before it.
    CloudManager::sharedInstance().asyncRequestGetOldMessage(m_dataSourceM.back()->userMessageId, isBookNotification,
        [weak](RecordList<UserMessage> page) {
            if (auto screen = weak.lock())
                screen->olderPageArrived(std::move(page));
        });
}

void MessageNotificationViewController::olderPageArrived(std::vector<std::shared_ptr<UserMessage>> page)
{
    // A page asked for twice (the footer pulled again meanwhile) adds only
    // what is older than what is shown.
    const int64_t below = m_dataSourceM.empty() ? INT64_MAX : m_dataSourceM.back()->userMessageId;
    // The bound is taken once, before the loop. If rows end at 40 and the page 39, 38 arrives
    // twice, the first copy is added; for the second the bound is 38 and neither passes. Null
    // entries are skipped.
    for (const auto& message : page)
        if (message && message->userMessageId < below)
            m_dataSourceM.push_back(message);
    // Paging ends only on a page that came back empty, not on one whose messages were all filtered
    // out above.
    if (m_footer) {
        m_footer->endRefreshing();
        if (page.empty())
            m_footer->endRefreshingWithNoMoreData();
    }
    tableView()->reloadData();
}

int64_t MessageNotificationViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return static_cast<int64_t>(m_dataSourceM.size());
}

double MessageNotificationViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    auto row = static_cast<size_t>(indexPath.row);
    // A negative row is tested by itself, since the cast turns -1 into a huge number. A row beyond
    // the list gets no height.
    if (indexPath.row < 0 || row >= m_dataSourceM.size())
        return 0;
    return MessageNotificationCell::heightForCellWithModel(*m_dataSourceM[row]);
}

std::shared_ptr<UITableViewCell> MessageNotificationViewController::tableViewCellForRowAtIndexPath(UITableView& table,
                                                                                                 const NSIndexPath& indexPath)
{
    auto cell = table.dequeueReusableCellWithIdentifier(MessageNotificationCell::kReuseIdentifier, indexPath);
    auto row = static_cast<size_t>(indexPath.row);
    auto messageCell = std::dynamic_pointer_cast<MessageNotificationCell>(cell);
    // The dequeued cell is returned as it is when there is no message for the row, because the
    // table still needs a cell.
    if (!messageCell || indexPath.row < 0 || row >= m_dataSourceM.size())
        return cell;
    // The model is passed as a pointer to void, so the compiler cannot check it; the cell expects
    // a UserMessage.
    messageCell->configureModel(m_dataSourceM[row]);
    std::weak_ptr<MessageNotificationViewController> weak = self();
    // Set again each time a cell is handed out, as cells are reused between rows. The weak pointer
    // avoids a circle from screen to table to cell and back.
    messageCell->showBigPictureBlock = [weak](const std::string& picture, const std::shared_ptr<UIImageView>& source) {
        if (auto screen = weak.lock())
            screen->showPicture(picture, source);
    };
    messageCell->commentMessageBlock = [weak](const std::shared_ptr<UserMessage>& message) {
        if (auto screen = weak.lock())
            screen->startReply(message);
    };
    return cell;
}

void MessageNotificationViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row >= 0 && row < m_dataSourceM.size()) {
        auto message = m_dataSourceM[row];
        // The type text becomes a number through the cell's table, so a new kind of message needs
        // an entry there and a case in openViewByType.
        openViewByType(MessageNotificationCell::convertFromMessageType(message->type), message);
    }
    // Runs for rows that open nothing too, so that no row stays highlighted.
    table.deselectRowAtIndexPath(indexPath, true);
}

std::optional<std::string> MessageNotificationViewController::webMessageAddress(const std::string& dataUrl)
{
    std::string lower;
    for (unsigned char c : dataUrl.substr(0, 8))
        lower.push_back(static_cast<char>(std::tolower(c)));
    if (!lower.starts_with("http://") && !lower.starts_with("https://"))
        return std::nullopt;
    // The address is made from the text as received; the lowercase copy serves only the
    // comparison, since paths may depend on case.
    return webLinkAddress(dataUrl);
}

// Accepts null, so callers can pass on the result of a lookup without testing it first. Outside a
// navigation controller nothing happens.
void MessageNotificationViewController::pushTarget(const UIViewControllerPtr& screen)
{
    if (!screen)
        return;
    if (auto navigation = navigationController())
        navigation->pushViewController(screen, true);
}

void MessageNotificationViewController::openViewByType(int64_t code, const std::shared_ptr<UserMessage>& message)
{
    if (!message)
        return;
    auto& screens = ScreenRegistry::shared();
    // The numbers are those of MessageNotificationCell::convertFromMessageType; the two must
    // change together.
    switch (code) {
    case 1:
        pushTarget(screens.instantiate("BabyShowDetailController", { { "showId", message->dataId } }));
        break;
    case 2:
        pushTarget(screens.instantiate("TopicPostViewController", { { "postId", message->dataId } }));
        break;
    case 3:
        pushTarget(screens.instantiate("ClassNoticeDetailController", { { "momentId", message->dataId }, { "isFromMsgNotVC", true } }));
        break;
    case 4:
        pushTarget(screens.instantiate("AlbumDetailViewController", { { "momentId", message->dataId }, { "isFromMsgNotVC", true } }));
        break;
    case 6:
        pushTarget(screens.instantiate("OnlineCustomerServiceViewController", { { "putFeedBackType", 1 } }));
        break;
    case 7: {
        auto books = UIStoryboard::storyboardWithName("PictureBooks").instantiateViewControllerWithIdentifier("PictrueBooksParents");
        if (!books)
            return;
        // This screen comes from a storyboard and not from the registry, so its argument is set by
        // hand before the push.
        books->setValue("childId", message->dataId);
        books->setHidesBottomBarWhenPushed(true);
        pushTarget(books);
        break;
    }
    case 8: {
        // Only a web address opens: any other scheme from the server is not
        // followed.
        auto address = webMessageAddress(message->dataUrl);
        if (!address) {
            platform::logLine("inbox: a web-link message without an http(s) address is not opened");
            return;
        }
        pushTarget(screens.instantiate("MyWebViewController", { { "address", *address } }));
        break;
    }
    case 9:
        pushTarget(screens.instantiate("BookDetailNewViewController", { { "bookId", message->dataId } }));
        break;
    case 12:
        // The invitation screen deletes the message it answers; the list is
        // read again when it comes back.
        m_reloadOnReturn = true;
        pushTarget(screens.instantiate("SchoolInviteController", { { "userMsg", keyValues(*message) } }));
        break;
    case 13: {
        nlohmann::json arguments = nlohmann::json::object();
        // Parsing with exceptions turned off gives a discarded value for broken or empty text.
        // That is not an object, and neither is a list such as [1], so in those cases the screen
        // opens without a profile.
        auto addition = nlohmann::json::parse(message->addition, nullptr, false);
        if (addition.is_object())
            arguments["familyMergeProfile"] = addition;
        auto merge = screens.instantiate(kFamilyMergeClassName, arguments);
        // The cast gives null if the screen is missing or does not offer this interface; then no
        // handler is set. Otherwise the handler keeps the message alive, but not this inbox.
        if (auto handBack = std::dynamic_pointer_cast<FamilyMergeHandBack>(merge)) {
            std::weak_ptr<MessageNotificationViewController> weak = self();
            handBack->setFamilyMergeOperateHandler([weak, message] {
                if (auto screen = weak.lock())
                    screen->familyMergeResultOperateWithModel(message);
            });
        }
        pushTarget(merge);
        break;
    }
    default:
        // Codes 5, 10, 11 and unknown types open nothing.
        break;
    }
}

void MessageNotificationViewController::familyMergeResultOperateWithModel(const std::shared_ptr<UserMessage>& message)
{
    if (message)
        // The answered invitation is done on the service; a row the store
        // keeps only lists it again.
        (void)DBManager::sharedInstance().cleanTableDataPrimaryKey<UserMessage>(message->userMessageId);
    // The stored row is deleted before this point, so the new load does not find the message
    // again.
    m_dataSourceM.clear();
    tableView()->reloadData();
    loadData();
}

void MessageNotificationViewController::showPicture(const std::string& picture, const std::shared_ptr<UIImageView>& source)
{
    auto photo = std::make_shared<DrixPhoto>();
    // If no address can be made from the picture, the photo gets an empty one.
    photo->url = MyHelper::createImageUrl(picture, 0).value_or("");
    photo->setSrcImageView(source);
    auto browser = DrixPhotoBrowser::create();
    browser->setPhotos({ photo });
    browser->setCurrentPhotoIndex(0);
    browser->show();
}

void MessageNotificationViewController::startReply(const std::shared_ptr<UserMessage>& message)
{
    if (!message)
        return;
    // Stays set after the bar is hidden, which sendCommmentMsg relies on: it hides the bar first
    // and reads the message afterwards.
    m_currentUserMessage = message;
    toolView()->setHidden(false);
    // Focus brings up the keyboard, and its callback from viewDidLoad then lifts the bar above it.
    toolView()->becomeFirstResponder();
}

void MessageNotificationViewController::hideCommentToolView()
{
    // Runs at the start of every drag of the list, so it leaves early when no reply is open. It
    // tests the member and not toolView(), which would build a bar just to hide it.
    if (!m_toolView || m_toolView->isHidden())
        return;
    view()->endEditing(true);
    // The bar's input is told itself as well: the view's end of editing
    // does not reach the input inside the bar's growing text view, which
    // would stay in editing while hidden and keep the next reply's bar down.
    m_toolView->resignFirstResponder();
    // Position, picture and placeholder are reset, but the typed text is left alone for a retry
    // after a failed send.
    m_toolView->setFrame(CGRect(0, inboxScreenHeight() - 44 - 64, inboxScreenWidth(), 44));
    m_toolView->setImg(nullptr);
    m_toolView->setPlaceHolder("");
    m_toolView->setHidden(true);
}

void MessageNotificationViewController::sendCommmentMsg(const std::string& text, const UIImagePtr&)
{
    hideCommentToolView();
    // A copy goes into the callback, so the answer is credited to the message it was written for
    // even if another reply is started meanwhile.
    auto message = m_currentUserMessage;
    if (!message || blankReply(text))
        return;
    auto request = std::make_shared<GenUserMessageReplyRequest>();
    request->messageId = message->userMessageId;
    request->content = text;
    // A reply carries its text only; a picture picked in the bar stays there.
    std::weak_ptr<MessageNotificationViewController> weak = self();
    UserMessageResource::doUserMessageReplyWithUserMessageReplyRequest(request, view(),
        [weak, message](bool ok, std::optional<std::string>) {
            if (auto screen = weak.lock())
                screen->replyFinished(message, ok);
        });
}

void MessageNotificationViewController::replyFinished(const std::shared_ptr<UserMessage>& message, bool ok)
{
    if (!ok) {
        HudHelper::showMessage(kReplyFailed, view());
        return;
    }
    HudHelper::showMessage(kReplied, view());
    // The bar keeps a text until the service has it; an answered one must
    // not open the next reply.
    if (m_toolView)
        m_toolView->clearText();
    // The list normally holds this same object, so the reload at the end shows the new state
    // without reading the store.
    message->hasReplyed = true;
    // The stored row is replaced in one transaction: a stop half-way keeps
    // the old row rather than none. The reply is on the service already.
    (void)DBManager::sharedInstance().replaceData<UserMessage>({ " where userMessageId = ?", { message->userMessageId } }, { message });
    tableView()->reloadData();
}

void MessageNotificationViewController::tableViewCommitEditingStyle(UITableView&, UITableViewCellEditingStyle style,
                                                                    const NSIndexPath& indexPath)
{
    auto row = static_cast<size_t>(indexPath.row);
    if (style != UITableViewCellEditingStyle::Delete || indexPath.row < 0 || row >= m_dataSourceM.size())
        return;
    // The message is kept instead of its row number, which may be out of date by the time the
    // service answers.
    auto message = m_dataSourceM[row];
    std::weak_ptr<MessageNotificationViewController> weak = self();
    platform::dispatchAsyncGlobal([weak, message] {
        // The call returns its result directly and so holds up its thread until it is done, which
        // is why it runs on the background queue. The row stays visible until then.
        const bool deleted = CloudManager::sharedInstance().deleteMessageById(message->userMessageId);
        platform::dispatchAsyncMain([weak, message, deleted] {
            if (auto screen = weak.lock())
                screen->deleteFinished(message, deleted);
        });
    });
}

void MessageNotificationViewController::deleteFinished(const std::shared_ptr<UserMessage>& message, bool deleted)
{
    if (!deleted) {
        auto window = inboxKeyWindowView();
        HudHelper::showError(kDeleteFailed, window ? window : view(), 2);
        return;
    }
    // Found again by the message: rows may have moved meanwhile.
    auto found = std::find(m_dataSourceM.begin(), m_dataSourceM.end(), message);
    if (found == m_dataSourceM.end())
        return;
    auto row = static_cast<int64_t>(found - m_dataSourceM.begin());
    // The row number is worked out first because erasing invalidates the iterator. The list must
    // shrink before the table is told, as the table checks its row count against it.
    m_dataSourceM.erase(found);
    tableView()->deleteRowsAtIndexPaths({ NSIndexPath::indexPathForRow(row, 0) }, UITableViewRowAnimation::Fade);
}

void MessageNotificationViewController::openOwnComments()
{
    auto account = CloudManager::sharedInstance().currentAccount();
    // Without a signed-in account that has a profile there is nothing to show, and the button does
    // nothing.
    if (!account || !account->userProfile)
        return;
    auto comments = ScreenRegistry::shared().instantiate("CommentMeViewController", { { "profile", keyValues(*account->userProfile) } });
    comments->setHidesBottomBarWhenPushed(true);
    pushTarget(comments);
}

void MessageNotificationViewController::registerScreen()
{
    ScreenRegistry::shared().registerScreen("MessageNotificationViewController", [](const nlohmann::json& arguments) -> UIViewControllerPtr {
        auto screen = std::make_shared<MessageNotificationViewController>();
        screen->setStoryboardIdentity("", "MessageNotificationViewController");
        // Arguments that are not an object are ignored and the screen keeps its defaults, which
        // means the ordinary inbox. They go through setValue before the view loads.
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                screen->setValue(key, value);
        return screen;
    }, { "isBookNotification" });
}

}

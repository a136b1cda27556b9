/*
 * Shows one child's details in a table of five fixed rows and starts the actions open to the
 * account that owns the child. viewDidLoad registers for service callbacks, settles whether the
 * child is the account's own, and starts the first load; childId must be set before that. Loads,
 * service updates and the interests editor all change m_childDetailModel and then reload the
 * table. rowShown decides which rows are visible, and the cell, height and tap methods all follow
 * it. Asynchronous callbacks hold the screen weakly, so an answer that arrives after it has closed
 * is dropped.
 */
#include "app/features/growth_record/baby_message_view_controller.h"

#include "app/features/growth_record/child_info_cells.h"

#include "app/common/app_image.h"
#include "app/common/records/child_record_opener.h"

#include "service/cloud_manager.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/account_info.h"
#include "core/model/child_records.h"
#include "core/model/json_mapper.h"
#include "core/model/login_result_info.h"

#include "platform/foundation/notification_center.h"
#include "platform/ui/alert.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/tab_bar_controller.h"
#include "platform/ui/text_field.h"

namespace sprout {

namespace {

// Posted with the child's id both after a successful load and after an update is merged, so
// observers hear of either kind of change.
constexpr const char* kChildInfoSynchronize = "SynchronizeMessage";

// Gives an empty string when there is no account or no login info, so callers need no null checks
// of their own.
std::string sessionKeyOfAccount()
{
    auto account = CloudManager::sharedInstance().currentAccount();
    return account && account->loginInfo ? account->loginInfo->sessionKey : std::string();
}

}

BabyMessageViewController::BabyMessageViewController()
    : BaseTableViewController(platform::UITableViewStyle::Plain)
{
}

BabyMessageViewController::~BabyMessageViewController()
{
    // Uses the raw pointer because shared_from_this can no longer be used once destruction has
    // begun.
    CloudManager::sharedInstance().removeDelegate(this);
}

void BabyMessageViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    BaseTableViewController::setValue(key, value);
    // Only JSON integers are taken: 12 sets the id, while the string "12" is ignored and leaves
    // the earlier value.
    if (key == "childId" && value.is_number_integer())
        childId = value.get<int64_t>();
    else if (key == "userId" && value.is_number_integer())
        userId = value.get<int64_t>();
}

void BabyMessageViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("孩子信息");
    auto table = tableView();
    table->registerClass<BaseMsgCell>(BaseMsgCell::kReuseIdentifier);
    table->registerClass<AddKindergartenCell>(AddKindergartenCell::kReuseIdentifier);
    table->registerClass<RecordCell>(RecordCell::kReuseIdentifier);
    table->registerClass([](const std::string& identifier) { return FamilyCell::make(identifier); }, FamilyCell::kReuseIdentifier);
    table->registerClass<InterestCell>(InterestCell::kReuseIdentifier);
    table->setTableFooterView(std::make_shared<platform::UIView>());
    auto& manager = CloudManager::sharedInstance();
    // Removing first keeps a single registration even if this method runs again for the same
    // screen.
    manager.removeDelegate(this);
    manager.addDelegate(std::dynamic_pointer_cast<CloudManagerDelegate>(shared_from_this()));
    auto account = manager.currentAccount();
    // Worked out once here and kept. Row visibility and the editing actions depend on it, so a
    // childId changed later would not update it.
    m_isMine = account && account->isMyChild(childId);
    loadChildDetailDataWithChildId(childId);
    if (m_isMine) {
        std::weak_ptr<BabyMessageViewController> weak = std::static_pointer_cast<BabyMessageViewController>(shared_from_this());
        navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withImage(appImageNamed("detail_more"), [weak](platform::UIControl&) {
            if (auto screen = weak.lock())
                screen->addOrDeleteBaby();
        }));
    }
    refreshUI();
}

void BabyMessageViewController::viewWillAppear(bool animated)
{
    // The first appearance skips the fetch because viewDidLoad has just started one.
    BaseTableViewController::viewWillAppear(animated);
    // Back from the child form: it saved through the service, so the details
    // are fetched again. The interests editor hands its change back itself.
    if (m_loadedOnce && m_isMine && !m_backFromInterests)
        loadChildDetailDataWithChildId(childId);
    m_loadedOnce = true;
    // Cleared on each appearance, so the skip lasts for one return only: coming back from the
    // interests editor does not fetch, and a later return from the child form does.
    m_backFromInterests = false;
}

void BabyMessageViewController::refreshUI()
{
    setTitle(m_childDetailModel ? std::optional<std::string>(m_childDetailModel->displayName) : std::optional<std::string>(std::string()));
}

void BabyMessageViewController::loadChildDetailDataWithChildId(int64_t id)
{
    auto hud = HudHelper::showMessag("", view());
    std::weak_ptr<BabyMessageViewController> weak = std::static_pointer_cast<BabyMessageViewController>(shared_from_this());
    CloudManager::sharedInstance().asyncGetChildDetailModelByChildId(id, [weak, hud](std::shared_ptr<ChildDetailModel> model, CMErrorPtr) {
        // Hidden before the screen is checked, so the progress display goes away even when the
        // page has already closed.
        if (hud)
            hud->hide(true);
        auto screen = weak.lock();
        if (!screen)
            return;
        // A failed load keeps the details already held; the title and table are still refreshed
        // from them.
        if (model) {
            screen->m_childDetailModel = model;
            platform::NotificationCenter::defaultCenter().postNotificationName(kChildInfoSynchronize, model->childId);
        }
        screen->refreshUI();
        screen->tableView()->reloadData();
    });
}

// Merges an update into the page without a request. Null is ignored.
void BabyMessageViewController::refresUIWithDetailModel(const std::shared_ptr<ChildDetailModel>& model)
{
    if (!model)
        return;
    // Copies just these six fields, so the rest, such as schoolId and recordPictures, keep their
    // loaded values. A new editable field must be added here to show up after an update.
    if (m_childDetailModel) {
        m_childDetailModel->displayName = model->displayName;
        m_childDetailModel->birthday = model->birthday;
        m_childDetailModel->gender = model->gender;
        m_childDetailModel->picture = model->picture;
        m_childDetailModel->interesting = model->interesting;
        m_childDetailModel->recordCover = model->recordCover;
    } else {
        // With nothing loaded yet, the page takes the given object itself, so later changes made
        // here are also seen by others who hold it.
        m_childDetailModel = model;
    }
    refreshUI();
    tableView()->reloadData();
    platform::NotificationCenter::defaultCenter().postNotificationName(kChildInfoSynchronize, m_childDetailModel->childId);
}

// Rows are hidden rather than removed, so row numbers stay the same for every child. The account's
// own child shows rows 0, 1, 3 and 4; another's shows 0, 2 and 4. A row outside 0 to 4 is never
// shown.
bool BabyMessageViewController::rowShown(int64_t row) const
{
    switch (row) {
    case kHeaderRow:
    case kInterestRow:
        return true;
    case kRecordRow:
        return !m_isMine;
    case kKindergartenRow:
    case kFamilyRow:
        return m_isMine;
    default:
        return false;
    }
}

std::shared_ptr<UITableViewCell> BabyMessageViewController::tableViewCellForRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    // Indexed by row number, so the order must match the row constants in the header; the casts
    // further down rely on the same match.
    static const char* const identifiers[] = { BaseMsgCell::kReuseIdentifier, AddKindergartenCell::kReuseIdentifier, RecordCell::kReuseIdentifier,
        FamilyCell::kReuseIdentifier, InterestCell::kReuseIdentifier };
    // Keeps the row inside the identifier array before it is used as an index.
    if (indexPath.row < 0 || indexPath.row > kInterestRow)
        return nullptr;
    auto cell = table.dequeueReusableCellWithIdentifier(identifiers[indexPath.row], indexPath);
    if (!cell)
        return cell;
    // Set on every pass, both ways, because a reused cell may still carry the state of its last
    // use.
    cell->setHidden(!rowShown(indexPath.row));
    const auto* model = m_childDetailModel.get();
    // Until the first load succeeds the cells come back without content; the reload after it fills
    // them.
    if (!model)
        return cell;
    // The table keeps the cells and the cells keep these handlers, so a strong pointer to the
    // screen would form a cycle and it would never be freed.
    std::weak_ptr<BabyMessageViewController> weak = std::static_pointer_cast<BabyMessageViewController>(shared_from_this());
    switch (indexPath.row) {
    case kHeaderRow:
        std::static_pointer_cast<BaseMsgCell>(cell)->configCellWithChildDetailModel(*model, m_isMine);
        break;
    case kKindergartenRow:
        std::static_pointer_cast<AddKindergartenCell>(cell)->configCellWithChildDetailModel(*model);
        break;
    case kRecordRow:
        std::static_pointer_cast<RecordCell>(cell)->configCellImgWithChildIdImgArr(model->recordPictures, m_isMine);
        break;
    case kFamilyRow: {
        auto family = std::static_pointer_cast<FamilyCell>(cell);
        family->configCell(*model, m_isMine);
        family->AlertBlook = [weak](const std::string& relation) {
            if (auto screen = weak.lock())
                screen->inviteParent(relation);
        };
        family->CurrentParentBlook = [weak](const std::shared_ptr<SimpleUserModel>& parent) {
            if (auto screen = weak.lock())
                screen->openParent(parent);
        };
        break;
    }
    // Only the interest row can arrive here, since the range check has excluded everything beyond
    // the five rows.
    default:
        std::static_pointer_cast<InterestCell>(cell)->configInterestWithChildDetailModel(*model, m_isMine);
        break;
    }
    return cell;
}

double BabyMessageViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    // Goes together with the hidden flag on the cell: without the zero height, a hidden row would
    // leave a blank gap.
    if (!rowShown(indexPath.row))
        return 0;
    switch (indexPath.row) {
    case kHeaderRow:
        return 106;
    case kKindergartenRow:
        return 61;
    case kFamilyRow:
        return 138;
    case kRecordRow:
        // The configuring method also returns the height, so a throwaway cell is used to measure.
        // It gets an empty picture list, so the height does not vary with the child's pictures.
        return RecordCell(platform::UITableViewCellStyle::Default, "").configCellImgWithChildIdImgArr({}, m_isMine);
    default: {
        // Stands in until details are loaded, so the row can be measured as for a child without
        // any. Afterwards the height follows the real interests, which is why a change to them
        // needs a table reload.
        ChildDetailModel empty;
        return InterestCell(platform::UITableViewCellStyle::Default, "")
            .configInterestWithChildDetailModel(m_childDetailModel ? *m_childDetailModel : empty, m_isMine);
    }
    }
}

void BabyMessageViewController::push(const std::shared_ptr<platform::UIViewController>& screen, bool hideBottomBar)
{
    // Null is accepted, so a screen from the registry can be passed straight in.
    if (!screen)
        return;
    screen->setHidesBottomBarWhenPushed(hideBottomBar);
    if (auto navigation = navigationController())
        navigation->pushViewController(screen, true);
}

void BabyMessageViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    // Taps do nothing on a hidden row or before the details have loaded.
    if (!rowShown(indexPath.row) || !m_childDetailModel)
        return;
    const auto& model = *m_childDetailModel;
    switch (indexPath.row) {
    // Nothing happens for another's child, because the called method checks ownership itself.
    case kHeaderRow:
        jumpbabyDetailVC();
        break;
    case kKindergartenRow:
        // A child in a class opens the page of its kindergarten; one without opens the search
        // instead, which needs only the child's id.
        if (model.isInClass()) {
            MyHelper::addZadTrackCustomEvent("childinfo_detail_mineschool", std::nullopt);
            auto page = platform::UIStoryboard::storyboardWithName("Setting").instantiateViewControllerWithIdentifier("KindergartenDetailVCID");
            page->setValue("schoolId", model.schoolId);
            page->setValue("tempChildId", model.childId);
            page->setValue("isInClass", true);
            navigationItem().backBarButtonItem = platform::UIBarButtonItem::withTitleAndStyle("返回", platform::UIBarButtonItemStyle::Plain);
            push(page, true);
        } else {
            push(ScreenRegistry::shared().instantiate("SearchKindergartenViewController", { { "childId", model.childId } }), true);
        }
        break;
    case kRecordRow:
        pushChildRecordForChild(model.childId, userId, shared_from_this());
        break;
    case kInterestRow:
        jumpInterestVC();
        break;
    // The family row has no action of its own; its taps come through the two handlers set on the
    // cell.
    default:
        break;
    }
}

void BabyMessageViewController::jumpbabyDetailVC()
{
    if (!m_isMine || !m_childDetailModel)
        return;
    auto form = platform::UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("CreatebabyDetail");
    // The form receives the details as JSON values, not the shared object, so editing there does
    // not alter this page's model.
    form->setValue("detailModel", keyValues(*m_childDetailModel));
    form->setValue("sessionKey", sessionKeyOfAccount());
    push(form, true);
}

void BabyMessageViewController::jumpInterestVC()
{
    if (!m_isMine || !m_childDetailModel)
        return;
    auto editor = platform::UIStoryboard::storyboardWithName(kChildInterestsStoryboard).instantiateViewControllerWithIdentifier(kChildInterestsScene);
    // Checked before anything is pushed: an editor that cannot hand its choice back is not opened.
    auto receiver = std::dynamic_pointer_cast<ChildInterestsHandBack>(editor);
    if (!receiver)
        return;
    editor->setValue("detailModel", keyValues(*m_childDetailModel));
    editor->setValue("currentInteresting", m_childDetailModel->interesting);
    std::weak_ptr<BabyMessageViewController> weak = std::static_pointer_cast<BabyMessageViewController>(shared_from_this());
    receiver->setInterestListBlook([weak](const std::optional<InterestEntries>& chosen) {
        if (auto screen = weak.lock())
            screen->interestsChosen(chosen);
    });
    // Set before the push so that the next viewWillAppear, on the way back, skips the fetch.
    m_backFromInterests = true;
    push(editor, true);
}

// Updates only the page's own copy and sends nothing to the service.
void BabyMessageViewController::interestsChosen(const std::optional<InterestEntries>& chosen)
{
    MyHelper::addZadTrackCustomEvent("childinfo_detail_updatechildInfo_updateinterest", std::nullopt);
    if (!m_childDetailModel)
        return;
    std::string interesting;
    bool first = true;
    // Only the names are kept, in the order of the entries, with a comma before each but the
    // first; the keys are dropped. A missing choice counts as an empty one and clears the
    // interests.
    for (const auto& [key, name] : chosen.value_or(InterestEntries {})) {
        interesting += (first ? "" : ",") + name;
        first = false;
    }
    m_childDetailModel->interesting = interesting;
    tableView()->reloadData();
}

void BabyMessageViewController::addOrDeleteBaby()
{
    std::weak_ptr<BabyMessageViewController> weak = std::static_pointer_cast<BabyMessageViewController>(shared_from_this());
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::nullopt, std::nullopt, { "添加孩子", "删除孩子" }, std::string("取消"),
        [weak](platform::UIActionSheet&, long index) {
            auto screen = weak.lock();
            if (!screen)
                return;
            // The index follows the order of the titles above: 0 adds and 1 deletes. Any other
            // value falls through without action, and deleting also needs loaded details, as the
            // id is taken from them.
            if (index == 0) {
                MyHelper::addZadTrackCustomEvent("childinfo_detail_addchild", std::nullopt);
                auto form = platform::UIStoryboard::storyboardWithName("Login").instantiateViewControllerWithIdentifier("CreatebabyDetail");
                form->setValue("sessionKey", sessionKeyOfAccount());
                form->setValue("isAddChiled", true);
                screen->push(form, true);
            } else if (index == 1 && screen->m_childDetailModel) {
                // Deleted at once, without a second question, as designed.
                CloudManager::sharedInstance().asyncDeleteBabyWithChildId(screen->m_childDetailModel->childId, [weak](bool success, CMErrorPtr) {
                    auto page = weak.lock();
                    // A refused deletion leaves the page open and shows no message from here.
                    if (!page || !success)
                        return;
                    MyHelper::addZadTrackCustomEvent("childinfo_detail_deletechild", std::nullopt);
                    // The message goes on the tab bar controller's view because this page is about
                    // to be popped and would take its own view with it.
                    auto tabs = page->tabBarController();
                    HudHelper::showMessage("您已成功删除孩子~", tabs ? tabs->view() : nullptr);
                    if (auto navigation = page->navigationController())
                        navigation->popToRootViewControllerAnimated(true);
                });
            }
        });
    sheet->showInView(view());
}

// The relation appears only in the prompt's title; the request carries just the phone number.
void BabyMessageViewController::inviteParent(const std::string& relation)
{
    std::weak_ptr<BabyMessageViewController> weak = std::static_pointer_cast<BabyMessageViewController>(shared_from_this());
    UIAlertViewBuilder::pelk_showAlertViewWithTitle(std::nullopt, "邀请" + relation, platform::UIAlertViewStyle::PlainTextInput,
        std::string("确定"), { "取消" }, [weak](platform::UIAlertView& alert, long index) {
            // Index 0 is the confirm button; cancelling, or a page that has closed meanwhile,
            // sends nothing.
            if (index != 0 || !weak.lock())
                return;
            auto field = alert.textFieldAtIndex(0);
            const std::string phone = field ? field->text() : std::string();
            MyHelper::addZadTrackCustomEvent("childinfo_detail_invite_famaily", std::nullopt);
            // A number that fails the check never reaches the service, and the prompt has to be
            // opened again for another try.
            if (!MyHelper::validateMobile(phone)) {
                platform::CustomAlertView::make(std::nullopt, std::string("请输入正确的手机号"), std::string("确定"), std::nullopt)->show();
                return;
            }
            CloudManager::sharedInstance().asyncInviteFamilyWithPhone(phone);
        });
}

// Runs as a service delegate callback. A result other than these three shows nothing, so a new
// result code needs its own branch.
void BabyMessageViewController::didInviteFamily(const std::string& result)
{
    auto tabs = tabBarController();
    auto onto = tabs ? tabs->view() : nullptr;
    if (result == "ok")
        HudHelper::showSuccess("邀请成功", onto, 1.0);
    else if (result == "gender")
        HudHelper::showError("邀请失败，性别冲突，请核对后再试。", onto, 1.0);
    else if (result == "normal")
        HudHelper::showError("邀请失败，对方已是完整家庭，请核对后再试。", onto, 1.0);
}

// Compared with the id the page was opened for, not with the loaded model, so an update that
// arrives before the first load is still taken.
void BabyMessageViewController::didUpdateChildData(const std::shared_ptr<ChildDetailModel>& child)
{
    // A change of another child leaves this page as it is.
    if (child && child->childId == childId)
        refresUIWithDetailModel(child);
}

void BabyMessageViewController::openParent(const std::shared_ptr<SimpleUserModel>& parent)
{
    if (!parent)
        return;
    auto account = CloudManager::sharedInstance().currentAccount();
    // The user's own entry opens the profile page and keeps the bottom bar; anyone else gets a
    // profile card found by user id, with the bar hidden. Without login info, every parent is
    // treated as someone else.
    if (account && account->loginInfo && parent->userId == account->loginInfo->userId) {
        push(platform::UIStoryboard::storyboardWithName("Setting").instantiateViewControllerWithIdentifier("MyProfile"), false);
        return;
    }
    auto card = ScreenRegistry::shared().instantiate("ProfileCardHomeViewController", { { "userId", parent->userId } });
    push(card, true);
}

}

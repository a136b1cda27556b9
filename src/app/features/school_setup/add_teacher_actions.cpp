// The actions of the staff and class manager: adding principals, teachers
// and classes, editing and deleting classes, removing and adjusting
// teachers, deleting an account and calling a member.

#include "app/features/school_setup/add_teacher_view_controller.h"

#include "app/features/school_setup/class_manager_adjust_class_controller.h"
#include "app/features/school_setup/input_teacher_info_view_controller.h"
#include "app/features/school_setup/modify_class_view_controller.h"

#include "app/common/contacts/phone_contacts_view_controller.h"
#include "app/common/phone/dial.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"

#include "restapi/call_frame.h"
#include "restapi/resources.h"
#include "restapi/gen/models_classes.h"

#include "service/cloud_manager.h"

#include "core/model/account_info.h"
#include "core/model/login_result_info.h"

#include "platform/foundation/format.h"
#include "platform/foundation/utf8.h"
#include "platform/ui/application.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/text_field.h"

#include <optional>

namespace sprout {

namespace {

// Sends the generated calls started in its scope with the manager's key (the
// held account's when the manager was given none).
void scopeManagerKey(std::optional<ScopedRestSessionKey>& scope, const std::string& sessionKey)
{
    // The scope object is built in the caller's optional so that it lasts until the caller returns
    // and covers the call started there. As a local of this helper it would end before that call.
    if (!sessionKey.empty())
        scope.emplace(sessionKey);
}

}

void AddTeacherViewController::addMasterOrTeacherOrGoUp(UIControl& sender)
{
    // Tag 100 adds to the first section and tag 101 starts a new class; other tags do nothing.
    if (sender.tag() == 100)
        addTeacher(0);
    else if (sender.tag() == 101)
        addClass();
}

void AddTeacherViewController::addAction(UIControl& sender)
{
    // The sender's tag carries the section index. A section without a class gets no sheet, since
    // every action on it needs one.
    auto record = recordAt(sender.tag());
    if (!record || !record->cls)
        return;
    std::weak_ptr<AddTeacherViewController> weak = std::static_pointer_cast<AddTeacherViewController>(shared_from_this());
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(record->cls->className, std::nullopt,
        { "添加老师", "修改班级信息", "删除班级" }, localizedString("Cancel"), [weak, record](UIActionSheet&, long index) {
            auto screen = weak.lock();
            if (!screen)
                return;
            // The sheet acts on the class it named, wherever it now stands.
            const auto& sections = screen->m_dataSource;
            auto found = std::find(sections.begin(), sections.end(), record);
            if (found == sections.end())
                return;
            // The index is worked out afresh: a sheet opened on section 3 acts on section 2 if an
            // earlier section has been removed in the meantime.
            const auto section = static_cast<int64_t>(found - sections.begin());
            // The sheet counts its actions from 0, while the alerts below count their choices from
            // 1.
            if (index == 0)
                screen->addTeacher(section);
            else if (index == 1)
                screen->modifyClassName(section);
            else if (index == 2)
                screen->deleteClass(section);
        });
    sheet->showInView(view());
}

void AddTeacherViewController::addTeacher(int64_t section)
{
    auto record = recordAt(section);
    if (!record)
        return;
    std::weak_ptr<AddTeacherViewController> weak = std::static_pointer_cast<AddTeacherViewController>(shared_from_this());
    UIAlertViewBuilder::pelk_showAlertViewWithTitle("提示", "请选择添加老师的方式", UIAlertViewStyle::Default, "取消",
        { "输入手机号", "手机通讯录中选择", "现有老师中选择" }, [weak, record](UIAlertView&, long index) {
            auto screen = weak.lock();
            if (!screen)
                return;
            // Found again by pointer, as in addAction, because sections may have moved while the
            // alert was open. A record no longer in the list ends the action.
            auto found = std::find(screen->m_dataSource.begin(), screen->m_dataSource.end(), record);
            if (found == screen->m_dataSource.end())
                return;
            const auto section = static_cast<int64_t>(found - screen->m_dataSource.begin());
            if (index == 1) {
                // Must be set before the segue is performed: prepareForSegue reads the record from
                // this member.
                screen->m_segueRecord = record;
                screen->performSegueWithIdentifier("inputTeacherInfoSegue");
            } else if (index == 2 || index == 3) {
                // Both choices open the same picker. Choice 2 takes the phone's address book,
                // choice 3 the teachers already there.
                screen->assignTeacherToClass(section, index == 2);
            }
        });
}

void AddTeacherViewController::assignTeacherToClass(int64_t section, bool fromAddressBook)
{
    auto record = recordAt(section);
    if (!record)
        return;
    auto picker = std::make_shared<PhoneContactsViewController>();
    // Hands the picker the names and phone numbers of the members the section already has.
    for (const auto& user : record->usersArray)
        picker->existArray.push_back(ContactsExistingMember { user->userName, user->userPhone });
    // A class id of 0 goes with the principals' section and with a record that has no class;
    // isMaster tells the picker which kind it serves.
    picker->classId = record->cls && !record->isSchoolMaster ? record->cls->classId : 0;
    picker->isMaster = record->isSchoolMaster;
    picker->fromAddressBook = fromAddressBook;
    // Without a key of its own the manager leaves the picker's sessionKey as the picker set it up.
    if (!m_sessionKey.empty())
        picker->sessionKey = m_sessionKey;
    picker->setTitle(record->isSchoolMaster ? std::string("添加园长")
                                            : stringWithFormat("%s添加老师", record->cls ? record->cls->className.c_str() : ""));
    std::weak_ptr<AddTeacherViewController> weak = std::static_pointer_cast<AddTeacherViewController>(shared_from_this());
    // The block keeps the record, not the section index, so the chosen teachers reach the right
    // section even if the list has shifted while the picker was open.
    picker->finishSelectBlock = [weak, record](const std::vector<std::shared_ptr<Teacher>>& teachers) {
        if (auto screen = weak.lock())
            screen->mergePickedTeachers(record, teachers);
    };
    if (auto navigation = navigationController())
        navigation->pushViewController(picker, true);
}

void AddTeacherViewController::mergePickedTeachers(const std::shared_ptr<AddTeacherModel>& record, const std::vector<std::shared_ptr<Teacher>>& teachers)
{
    // An empty choice leaves the section as it was, neither expanded nor reloaded.
    if (!record || teachers.empty())
        return;
    record->isExpand = true;
    // Null entries are skipped. No phone numbers are compared here, unlike in
    // mergeEnteredTeachers; the picker was given the section's members beforehand.
    for (const auto& teacher : teachers)
        if (teacher)
            record->usersArray.push_back(staffUserFromTeacher(*teacher));
    loadTeacherManagerData();
}

void AddTeacherViewController::mergeEnteredTeachers(const std::shared_ptr<AddTeacherModel>& record, const std::vector<std::shared_ptr<Teacher>>& teachers)
{
    if (!record || teachers.empty())
        return;
    record->isExpand = true;
    // A teacher whose number is already in the section is not listed twice;
    // the others the server created are.
    for (const auto& teacher : teachers) {
        if (!teacher)
            continue;
        // The search runs over the growing list, so it also catches repeats among the new
        // teachers: of two with the same number, the first is added and the second skipped.
        const bool listed = std::any_of(record->usersArray.begin(), record->usersArray.end(),
            [&teacher](const auto& user) { return user && user->userPhone == teacher->phone; });
        if (!listed)
            record->usersArray.push_back(staffUserFromTeacher(*teacher));
    }
    loadTeacherManagerData();
}

void AddTeacherViewController::modifyClassName(int64_t section)
{
    // Only a section with a class can be edited. As in addTeacher, the record goes into
    // m_segueRecord before the segue starts.
    auto record = recordAt(section);
    if (!record || !record->cls)
        return;
    m_segueRecord = record;
    performSegueWithIdentifier("ModifyClassSegue");
}

void AddTeacherViewController::prepareForSegue(UIStoryboardSegue& segue, const std::shared_ptr<void>& sender)
{
    BaseTableViewController::prepareForSegue(segue, sender);
    // A local copy for the blocks below: a later segue may change m_segueRecord, but the answer of
    // this one still goes to its own record.
    auto record = m_segueRecord;
    auto destination = segue.destinationViewController();
    if (!record || !destination)
        return;
    std::weak_ptr<AddTeacherViewController> weak = std::static_pointer_cast<AddTeacherViewController>(shared_from_this());
    // The identifiers must match those passed to performSegueWithIdentifier in addTeacher and
    // modifyClassName; a segue with another identifier gets nothing set.
    if (segue.identifier() == "inputTeacherInfoSegue") {
        // These values are set by key name, so they need no concrete type. The session key and the
        // completion block do, hence the cast that follows.
        destination->setValue("classId", record->cls && !record->isSchoolMaster ? record->cls->classId : 0);
        destination->setValue("isMaster", record->isSchoolMaster);
        destination->setValue("title", record->isSchoolMaster ? std::string("添加园长")
                                                              : stringWithFormat("%s添加老师", record->cls ? record->cls->className.c_str() : ""));
        if (auto entry = std::dynamic_pointer_cast<InputTeacherInfoViewController>(destination)) {
            entry->sessionKey = m_sessionKey;
            entry->setDidCompleteInputBlock([weak, record](const std::vector<std::shared_ptr<Teacher>>& teachers) {
                if (auto screen = weak.lock())
                    screen->mergeEnteredTeachers(record, teachers);
            });
        }
    } else if (segue.identifier() == "ModifyClassSegue") {
        if (auto editor = std::dynamic_pointer_cast<ModifyClassViewController>(destination)) {
            editor->classProfile = record->cls;
            editor->sessionKey = m_sessionKey;
            // An edited class is not patched into the list; the members are loaded again instead.
            editor->didModifyCompleteClassInfoBlock = [weak] {
                if (auto screen = weak.lock())
                    screen->loadSchoolMemberData();
            };
        }
    }
}

// Called after a class has been created or deleted on the server, so that the signed-in account's
// login result is requested anew.
void AddTeacherViewController::refreshAccountIfSignedIn()
{
    // In the opening flow nobody is signed in yet: there is no account whose
    // classes could follow.
    auto account = CloudManager::sharedInstance().currentAccount();
    if (account && account->loginInfo && account->loginInfo->isLogined)
        CloudManager::sharedInstance().asyncRequestLoginResultInfo();
}

void AddTeacherViewController::deleteClass(int64_t section)
{
    auto record = recordAt(section);
    if (!record || !record->cls)
        return;
    // Classes of the recruit type are refused here with a message, before any confirmation is
    // asked.
    if (record->cls->type == kRecruitClassType) {
        HudHelper::showError("招生班不能删除哦!", nullptr, 1.0);
        return;
    }
    std::weak_ptr<AddTeacherViewController> weak = std::static_pointer_cast<AddTeacherViewController>(shared_from_this());
    CustomAlertView::make("提示", stringWithFormat("确定删除该班级【%s】吗?", record->cls->className.c_str()), localizedString("Cancel"), "确定",
        [weak, record](bool cancelled, long) {
            // The screen is locked anew in the answer and again in the reply, as it may close at
            // either wait. Between them only the HUD and the record are held strongly.
            auto screen = weak.lock();
            if (!screen || cancelled)
                return;
            auto hud = HudHelper::showMessag("", nullptr);
            // This request takes the session key as an argument, so it needs no scoped key as the
            // generated calls do.
            CloudManager::sharedInstance().asyncDeleteClassWithClassId(record->cls->classId, screen->m_sessionKey,
                [weak, hud, record](bool success, CMErrorPtr) {
                    if (hud)
                        hud->hide(true);
                    auto screen = weak.lock();
                    if (!screen || !success)
                        return;
                    screen->refreshAccountIfSignedIn();
                    auto& sections = screen->m_dataSource;
                    // Removed by pointer, not by the index from before the request: other sections
                    // may have come or gone since. If the record is no longer listed, nothing is
                    // erased.
                    sections.erase(std::remove(sections.begin(), sections.end(), record), sections.end());
                    screen->tableView()->reloadData();
                });
        })
        ->show();
}

void AddTeacherViewController::addClass()
{
    // Static, because the alert's block uses the labels after addClass has returned; a static
    // needs no capture.
    static const std::vector<std::string> kLabels { "托班", "小班", "中班", "大班", "其他" };
    std::weak_ptr<AddTeacherViewController> weak = std::static_pointer_cast<AddTeacherViewController>(shared_from_this());
    UIAlertViewBuilder::pelk_showAlertViewWithTitle("提示", "请选择班级类型", UIAlertViewStyle::Default, "取消", kLabels,
        [weak](UIAlertView&, long index) {
            // Lets through 1 to 5, the choices that have a label; cancelling or any other index
            // ends here.
            if (index < 1 || index > static_cast<long>(kLabels.size()))
                return;
            // The position in kLabels is also the class type: "中班" is choice 3, gives type 3 and
            // is read back as kLabels[2]. Reordering the labels would change the type that is
            // sent.
            const int64_t type = index;
            UIAlertViewBuilder::pelk_showAlertViewWithTitle("增加班级",
                stringWithFormat("增加一个【%s】, 请输入班级名称", kLabels[static_cast<size_t>(index - 1)].c_str()),
                UIAlertViewStyle::PlainTextInput, localizedString("Cancel"), { "确定" }, [weak, type](UIAlertView& alert, long answer) {
                    // The screen is looked up only now, when the name is answered; until then both
                    // alerts hold it weakly.
                    auto screen = weak.lock();
                    auto field = alert.textFieldAtIndex(0);
                    // A name with nothing to see is no name: left as an empty one is.
                    if (!screen || answer != 1 || !field || platform::isBlankText(field->text()))
                        return;
                    screen->createClass(type, field->text());
                });
        });
}

void AddTeacherViewController::createClass(int64_t type, const std::string& name)
{
    auto request = std::make_shared<GenSingleClass>();
    request->className = name;
    // A type that classType does not know is sent as an empty string.
    request->classType = classType(type).value_or("");
    auto hud = HudHelper::showMessag("", nullptr);
    std::weak_ptr<AddTeacherViewController> weak = std::static_pointer_cast<AddTeacherViewController>(shared_from_this());
    // Declared in this function so that the key is still in force when the create call below
    // starts. Moving it into an inner block would end it too early.
    std::optional<ScopedRestSessionKey> key;
    scopeManagerKey(key, m_sessionKey);
    ClassResource::createSingleWithSingleClass(request, nullptr, [weak, hud](bool success, std::shared_ptr<GenClassProfile> reply) {
        if (hud)
            hud->hide(true);
        auto screen = weak.lock();
        if (!screen || !success)
            return;
        // A success without a class in the reply is reported as a failure, since there is nothing
        // to build a section from.
        if (!reply) {
            HudHelper::showMessage(kFailed, nullptr);
            return;
        }
        screen->refreshAccountIfSignedIn();
        auto record = std::make_shared<AddTeacherModel>();
        record->cls = AddTeacherModel::getClassProfileWithGen(*reply);
        record->sectionType = StaffSectionType::Class;
        auto& sections = screen->m_dataSource;
        // The new class goes right after the first section, so with 4 sections it lands at index
        // 1. With an empty list the minimum gives 0, which keeps the iterator within the vector.
        sections.insert(sections.begin() + std::min<std::ptrdiff_t>(1, static_cast<std::ptrdiff_t>(sections.size())), record);
        screen->tableView()->reloadData();
        // The new section stands near the top, so the list scrolls there to show it.
        screen->tableView()->setContentOffset(CGPoint(0, 0), true);
    });
}

void AddTeacherViewController::operationWithType(StaffOperation kind, const std::shared_ptr<SimpleUserModel>& user, const NSIndexPath& indexPath)
{
    // The section must still exist for every kind of operation, though only the removals use its
    // record.
    auto record = recordAt(indexPath.section);
    if (!user || !record)
        return;
    switch (kind) {
    // Both kinds share one confirmation, which looks at the record's section type and not at the
    // kind.
    case StaffOperation::CancelMaster:
    case StaffOperation::RemoveTeacher:
        confirmRemoval(kind, user, record);
        break;
    case StaffOperation::AdjustClasses:
        adjustClasses(user);
        break;
    case StaffOperation::DeleteAccount:
        deleteAccount(user);
        break;
    }
}

void AddTeacherViewController::confirmRemoval(StaffOperation, const std::shared_ptr<SimpleUserModel>& user,
    const std::shared_ptr<AddTeacherModel>& record)
{
    // Told apart by the section: the principals' cancels the role, a
    // class's removes from that class. Both are taken now, so the answer
    // acts on what the alert named even if the lists reload meanwhile.
    const bool principals = record->sectionType == StaffSectionType::Principals;
    // 0 when the section has no class. The id is used only for the removal from a class, not for
    // cancelling the role.
    const int64_t classId = record->cls ? record->cls->classId : 0;
    const std::string message = principals
        ? stringWithFormat("确定取消%s园长角色吗?取消后,TA将不能管理任何班级,但帐号会保留.", user->userName.c_str())
        : stringWithFormat("确定从[%s]移除[%s]老师吗?移除后,TA将不能再管理这个班级(移除班级不会删除老师帐号)",
              record->cls ? record->cls->className.c_str() : "", user->userName.c_str());
    std::weak_ptr<AddTeacherViewController> weak = std::static_pointer_cast<AddTeacherViewController>(shared_from_this());
    CustomAlertView::make("请确认", message, "取消", "确定", [weak, user, principals, classId](bool cancelled, long) {
        auto screen = weak.lock();
        // In the opening flow the confirmation only closes.
        if (!screen || cancelled || !screen->m_isManage)
            return;
        auto hud = HudHelper::showMessag("", nullptr);
        // One reply handler for both requests. It hides the HUD first, so that happens even when
        // the screen has closed.
        auto done = [weak, hud](bool success, std::optional<std::string>) {
            if (hud)
                hud->hide(true);
            auto screen = weak.lock();
            if (!screen)
                return;
            if (!success) {
                HudHelper::showMessage(kFailed, nullptr);
                return;
            }
            HudHelper::showSuccess("修改成功", nullptr, 1.0);
            // The lists are loaded again rather than edited here, so the screen shows the
            // membership as the server now has it.
            screen->loadSchoolMemberData();
        };
        std::optional<ScopedRestSessionKey> key;
        // Must come before either call below, since both are generated calls that take the key in
        // force when they start.
        scopeManagerKey(key, screen->m_sessionKey);
        if (principals)
            ClassResource::doCancelMasterWithMasterId(user->userId, nullptr, done);
        else
            ClassResource::doRemoveTeacherWithClassId(classId, user->userId, nullptr, done);
    })->show();
}

void AddTeacherViewController::adjustClasses(const std::shared_ptr<SimpleUserModel>& user)
{
    auto chooser = std::make_shared<ClassManagerAdjustClassController>();
    // Only class sections are offered as targets, in the order they have on screen; the
    // principals' section is left out.
    for (const auto& record : m_dataSource)
        if (record->sectionType == StaffSectionType::Class)
            chooser->classDataSource.push_back(record);
    chooser->currentUserModel = user;
    chooser->sessionKey = m_sessionKey;
    std::weak_ptr<AddTeacherViewController> weak = std::static_pointer_cast<AddTeacherViewController>(shared_from_this());
    // The chooser reports success without any details, so the members are loaded again in full.
    chooser->adjustClassSuccessHandler = [weak] {
        if (auto screen = weak.lock())
            screen->loadSchoolMemberData();
    };
    if (auto navigation = navigationController())
        navigation->pushViewController(chooser, true);
}

void AddTeacherViewController::deleteAccount(const std::shared_ptr<SimpleUserModel>& user)
{
    std::weak_ptr<AddTeacherViewController> weak = std::static_pointer_cast<AddTeacherViewController>(shared_from_this());
    CustomAlertView::make("请确定", stringWithFormat("确定删除[%s]老师帐号吗?删除操作无法恢复,该帐号的露莫豆等信息都将被删除.请谨慎操作!", user->userName.c_str()),
        "取消", "确定", [weak, user](bool cancelled, long) {
            // Cancelling, or a screen that has closed, ends here before any request is sent.
            auto screen = weak.lock();
            if (!screen || cancelled)
                return;
            auto hud = HudHelper::showMessag("", nullptr);
            // Deletes by the user's id alone: no section is passed, and on success the whole
            // member list is loaded again.
            CloudManager::sharedInstance().asyncDeleteTeacherNotHaveClassWithTeacherId(user->userId, screen->m_sessionKey,
                [weak, hud](bool success, CMErrorPtr) {
                    if (hud)
                        hud->hide(true);
                    auto screen = weak.lock();
                    if (!screen)
                        return;
                    if (success)
                        screen->loadSchoolMemberData();
                    else
                        HudHelper::showMessage(kFailed, nullptr);
                });
        })
        ->show();
}

void AddTeacherViewController::phoneNumberHandler(const std::string& phoneNumber)
{
    // Only a number goes to the dialler: a server text with anything else
    // in it is not dialled.
    dialPhoneNumber(phoneNumber);
}

}

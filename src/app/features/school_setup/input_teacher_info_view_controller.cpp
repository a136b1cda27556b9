/*
 * Takes a teacher's name and mobile number from two text fields and sends them to CloudManager as
 * a list of one. Values set through setValue decide the class, the role and the session key;
 * finish, run by the right bar button, checks the input, builds the record and handles the reply.
 * It reads both fields, so viewDidLoad must have run before it. m_sending spans the time between
 * request and reply, and the reply reaches the screen through a weak pointer.
 */
#include "app/features/school_setup/input_teacher_info_view_controller.h"

#include "kit/hud_helper.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"

#include "platform/foundation/utf8.h"
#include "platform/ui/alert.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/screen.h"

namespace sprout {

void InputTeacherInfoViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // The key stops here, while the other values also go on to the base class. A value that is not
    // a string clears it, and finish then sends no key.
    if (key == "sessionKey") {
        sessionKey = value.is_string() ? value.get<std::string>() : std::string();
        return;
    }
    // A known key with a value of the wrong type leaves its field unchanged.
    if (key == "classId" && value.is_number_integer())
        classId = value.get<int64_t>();
    else if (key == "isMaster" && value.is_boolean())
        isMaster = value.get<bool>();
    else if (key == "title" && value.is_string())
        setTitle(value.get<std::string>());
    UIViewController::setValue(key, value);
}

void InputTeacherInfoViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    view()->setBackgroundColor(UIColor::whiteColor());
    auto self = std::static_pointer_cast<InputTeacherInfoViewController>(shared_from_this());
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("完成", targetAction(self, &InputTeacherInfoViewController::finish)));
    const double width = UIScreen::mainScreen().bounds().width();
    m_nameField = UIView::make<UITextField>(CGRect(20, 30, width - 40, 40));
    m_nameField->setAccessibilityIdentifier("teacherNameTF");
    m_nameField->setPlaceholder(std::string("老师姓名"));
    m_nameField->setBorderStyle(UITextBorderStyle::RoundedRect);
    m_phoneField = UIView::make<UITextField>(CGRect(20, 85, width - 40, 40));
    m_phoneField->setAccessibilityIdentifier("teacherPhoneTF");
    m_phoneField->setPlaceholder(std::string("老师手机号"));
    m_phoneField->setBorderStyle(UITextBorderStyle::RoundedRect);
    m_phoneField->setKeyboardType(UIKeyboardType::NumberPad);
    view()->addSubview(m_nameField);
    view()->addSubview(m_phoneField);
    m_nameField->becomeFirstResponder();
}

void InputTeacherInfoViewController::finish()
{
    // A second tap while a request is under way would add the same teacher twice.
    if (m_sending)
        return;
    const std::string name = m_nameField->text();
    const std::string phone = m_phoneField->text();
    auto refuse = [](const char* message) {
        auto alert = UIAlertView::make(std::nullopt, std::string(message), std::string("确定"));
        alert->show();
    };
    if (platform::isBlankText(name))
        return refuse("请输入老师姓名");
    if (!MyHelper::validateMobile(phone))
        return refuse("请输入正确的手机号");
    auto teacher = std::make_shared<Teacher>();
    teacher->name = name;
    teacher->phone = phone;
    // A principal is sent with class 0, whatever classId the opener set.
    teacher->classId = isMaster ? 0 : classId;
    teacher->schoolMaster = isMaster;
    m_sending = true;
    auto hud = HudHelper::showMessag("", view());
    std::weak_ptr<InputTeacherInfoViewController> weak = std::static_pointer_cast<InputTeacherInfoViewController>(shared_from_this());
    const OptionalSessionKey key = sessionKey.empty() ? std::nullopt : OptionalSessionKey(sessionKey);
    CloudManager::sharedInstance().asyncAddTeacherWithTeachers({ teacher }, key, [weak, hud](OptionalRecordList<Teacher> created, CMErrorPtr) {
        // The closure holds the HUD itself, so it is hidden even when the screen has already gone.
        if (hud)
            hud->hide(true);
        auto screen = weak.lock();
        if (!screen)
            return;
        screen->m_sending = false;
        // A refusal has been told by the error mapping; what was typed stays.
        if (!created)
            return;
        // The block runs before the pop, while the screen is still on the stack.
        if (screen->m_didCompleteInput)
            screen->m_didCompleteInput(*created);
        if (auto navigation = screen->navigationController())
            navigation->popViewControllerAnimated(true);
    });
}

}

/*
 * Edits one child's picture, name, birthday and sex, and sends the changes to the service. The
 * child arrives through setValue, viewDidLoad builds the rows, and refreshUI fills them and
 * attaches the pickers. Until the user saves, edits live only in the text fields and in m_img.
 * saveInfo reads them back into a request, falling back to the loaded child's values where a text
 * cannot be interpreted, and closes the screen without waiting for the reply.
 */
#include "app/features/me_settings/child_info_view_controller.h"

#include "app/features/me_settings/me_settings_support.h"

#include "app/common/app_image.h"

#include "kit/custom_picker_view.h"
#include "kit/image_expand.h"
#include "kit/image_web_cache.h"

#include "service/cloud_manager.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/json_mapper.h"

#include "platform/foundation/utf8.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/localized.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"

#include <cstdio>
#include <regex>

namespace sprout {

using namespace platform;

void ChildInfoViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key != "childModel") {
        StaticRowsScreen::setValue(key, value);
        return;
    }
    // The dashboard hands the child's id; a record is taken as it is.
    if (value.is_number_integer()) {
        // An id that matches no child, or a missing account, leaves m_childModel as it was; if it
        // is still null, refreshUI fills nothing and saveInfo sends nothing.
        auto account = CloudManager::sharedInstance().currentAccount();
        if (account)
            for (const auto& child : account->children)
                if (child && child->childId == value.get<int64_t>())
                    m_childModel = child;
    } else if (value.is_object()) {
        m_childModel = objectWithJSONString<ClassChildModel>(value.dump());
    }
}

void ChildInfoViewController::viewDidLoad()
{
    StaticRowsScreen::viewDidLoad();
    setTitle("孩子信息");
    // This shared_ptr shares ownership with the screen but points at its UITextFieldDelegate base,
    // which is a separate part of the object under multiple inheritance.
    auto delegate = std::shared_ptr<UITextFieldDelegate>(shared_from_this(), static_cast<UITextFieldDelegate*>(this));
    auto avatar = makeSettingRow("头像");
    m_childHeader = UIView::make<UIImageView>(CGRect(UIScreen::mainScreen().bounds().width() - 90, 4, 36, 36));
    m_childHeader->setAccessibilityIdentifier("ChildHeader");
    m_childHeader->layer().masksToBounds = true;
    // Half of the 36-point side, which makes the picture a circle; masksToBounds is what cuts the
    // image to that shape.
    m_childHeader->layer().cornerRadius = 18;
    avatar->contentView()->addSubview(m_childHeader);
    m_childNameTF = makeField("ChildNameTF", "请输入孩子名字", false);
    m_childBirthTF = makeField("ChildBirthTF", "请选择生日", false);
    m_childSexTF = makeField("childSexTF", "请选择性别", false);
    for (const auto& field : { m_childNameTF, m_childBirthTF, m_childSexTF })
        field->setDelegate(delegate);
    // The tap handler relies on this order: row 0 is the picture, 2 the birthday and 3 the sex.
    m_rows = { { avatar, fieldRow("名字", m_childNameTF), fieldRow("生日", m_childBirthTF), fieldRow("性别", m_childSexTF) } };
    auto self = std::static_pointer_cast<ChildInfoViewController>(shared_from_this());
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("保存", targetAction(self, &ChildInfoViewController::saveInfo)));
    // Comes last because it writes to the image view and fields created above.
    refreshUI();
}

void ChildInfoViewController::refreshUI()
{
    if (!m_childModel)
        return;
    UIImageViewExpandWebCache::setImageWithURLStr(m_childHeader, MyHelper::createImageUrl(m_childModel->picture, 3).value_or(""),
        appImageNamed("child_header_default"));
    m_childNameTF->setText(m_childModel->displayName);
    m_childBirthTF->setText(DateHelper::formaterDate(static_cast<double>(m_childModel->birthday), 3));
    // Any non-zero gender shows as "男" (male) and 0 as "女" (female). saveInfo translates the text
    // back to 1 or 0, so both places must use the same two strings.
    m_childSexTF->setText(m_childModel->gender != 0 ? "男" : "女");

    const double width = UIScreen::mainScreen().bounds().width();
    // The field keeps its input view, and that view keeps the block, so capturing the field
    // strongly would form a cycle.
    std::weak_ptr<UITextField> birth = m_childBirthTF;
    // As the field's input view, the picker appears in place of the keyboard. The field gives up
    // focus on either outcome, but its text changes only when a result was confirmed.
    m_childBirthTF->setInputView(CustomPickerView::initWithFrame(CGRect(0, 0, width, 216), CustomPickerView::kDateType, {},
        [birth](bool cancelled, const std::optional<std::string>& result) {
            auto field = birth.lock();
            if (!field)
                return;
            field->resignFirstResponder();
            if (!cancelled && result)
                field->setText(*result);
        }));
    std::weak_ptr<UITextField> sex = m_childSexTF;
    m_childSexTF->setInputView(CustomPickerView::initWithFrame(CGRect(0, 0, width, 216), CustomPickerView::kListType, { "男", "女" },
        [sex](bool cancelled, const std::optional<std::string>& result) {
            auto field = sex.lock();
            if (!field)
                return;
            field->resignFirstResponder();
            if (!cancelled && result)
                field->setText(*result);
        }));
}

// Tag 100 focuses the birthday field and 101 the sex field, which brings up their pickers; other
// tags do nothing.
void ChildInfoViewController::birthClick(int64_t tag)
{
    if (tag == 100)
        m_childBirthTF->becomeFirstResponder();
    else if (tag == 101)
        m_childSexTF->becomeFirstResponder();
}

bool ChildInfoViewController::textFieldShouldReturn(UITextField& field)
{
    field.resignFirstResponder();
    return true;
}

void ChildInfoViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section != 0)
        return;
    if (indexPath.row == 0)
        chooseAvatar();
    else if (indexPath.row == 2)
        birthClick(100);
    else if (indexPath.row == 3)
        birthClick(101);
}

void ChildInfoViewController::chooseAvatar()
{
    // Created on the first tap and reused afterwards. The callback holds the screen weakly because
    // the screen owns the picker.
    if (!m_avatarPicker) {
        m_avatarPicker = std::make_shared<AvatarPicker>(weak_from_this());
        std::weak_ptr<ChildInfoViewController> weak = std::static_pointer_cast<ChildInfoViewController>(shared_from_this());
        m_avatarPicker->onCropped = [weak](const UIImagePtr& cropped) {
            if (auto screen = weak.lock())
                screen->cropDidFinish(cropped);
        };
    }
    m_avatarPicker->choose("Modify child avatar", view());
}

void ChildInfoViewController::cropDidFinish(const UIImagePtr& image)
{
    if (!image)
        return;
    // Kept only in memory for saveInfo; leaving the screen without saving discards it.
    m_img = image;
    m_childHeader->setImage(image);
}

// Turns the displayed date back into a time value. "2015年3月7日" matches, is padded to "2015年03月07日"
// and then parsed. Text in another form, including an empty field, gives no value, and saveInfo
// then keeps the stored birthday.
std::optional<int64_t> ChildInfoViewController::birthdayFromText(const std::string& text)
{
    static const std::regex pattern(R"(^(\d{4})年(\d{1,2})月(\d{1,2})日$)");
    std::smatch match;
    if (!std::regex_match(text, match, pattern))
        return std::nullopt;
    char padded[64];
    // The pattern admits at most two digits for month and day, so std::stoi cannot overflow. The
    // result takes 17 bytes in UTF-8 plus the terminator, well within the buffer.
    std::snprintf(padded, sizeof padded, "%s年%02d月%02d日", match[1].str().c_str(), std::stoi(match[2].str()), std::stoi(match[3].str()));
    auto date = DateHelper::getDateFromString(padded, 0);
    if (!date)
        return std::nullopt;
    return static_cast<int64_t>(DateHelper::changeTime(date));
}

void ChildInfoViewController::saveInfo()
{
    const std::string name = trimmedWhiteSpace(m_childNameTF->text());
    // The trimmed name is written back so that the field shows exactly what will be sent. A blank
    // name stops here with an alert and the screen stays open.
    m_childNameTF->setText(name);
    if (isBlankText(name)) {
        showSettingAlert(kEmptyNameMessage, "知道了");
        return;
    }
    if (!m_childModel)
        return;
    // The child in memory is left as it is: the facade puts the service's
    // copy in its place when the update succeeds.
    UpdateChildRequest request;
    request.childId = m_childModel->childId;
    request.displayName = name;
    // Starts from the loaded value, so a text that is neither of the two known words leaves the
    // gender unchanged.
    request.gender = m_childModel->gender;
    if (m_childSexTF->text() == "男")
        request.gender = 1;
    else if (m_childSexTF->text() == "女")
        request.gender = 0;
    request.birthday = birthdayFromText(m_childBirthTF->text()).value_or(m_childModel->birthday);
    // Stays without a value unless a new picture was cropped and could be scaled to the limit; the
    // other fields are sent either way. The string carries raw image bytes, not text.
    std::optional<std::string> picture;
    if (m_img)
        if (auto data = UIImageExpand::scaleImageToData(m_img, kAvatarLimit))
            picture = std::string(data->begin(), data->end());
    CloudManager::sharedInstance().asyncPostUpdateChildRequst(request, picture, {});
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

}

/*
 * Offers a parent the choice to create a child or go on without one, and runs the form that
 * creates or edits the child. The entry screen passes its session key to the form through the
 * segue. viewDidLoad of the form copies the model, if there is one, into plain members; the cells
 * are configured from these members and write changes back through weakly bound blocks, so a
 * reload never depends on a cell. finishBarBtn validates the members and submit sends them, as a
 * creation or an update depending on whether a model was present at load. A creation continues in
 * routeAfterCreation, while an update refreshes the model, tells the opener and pops the form.
 */
#include "app/features/signin/create_baby_view_controller.h"

#include "app/features/signin/baby_interest_view_controller.h"
#include "app/features/signin/guide_join_school_view_controller.h"
#include "app/features/signin/signin_support.h"

#include "app/common/app_image.h"

#include "service/cloud_manager.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/account_info.h"
#include "core/model/json_mapper.h"

#include "kit/alert_builders.h"
#include "kit/hud_helper.h"
#include "kit/image_expand.h"
#include "kit/image_web_cache.h"

#include "platform/foundation/utf8.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/table_view.h"

#include <cmath>

namespace sprout {

namespace {

constexpr double kChildFormRowHeight = 49;
constexpr int32_t kChildPictureLimit = 640;

// JSON null, a number or any other type gives nullopt, so passing null clears a key set before.
std::optional<std::string> jsonTextOrNone(const nlohmann::json& value)
{
    return value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
}

// A screen that carries no storyboard name falls back to "Login".
UIStoryboard childFormStoryboard(const UIViewController& screen)
{
    return UIStoryboard::storyboardWithName(screen.storyboardName().empty() ? "Login" : screen.storyboardName());
}

// The relationship a parent's gender implies: 0 mother, 1 father.
std::optional<std::string> childFormRelationshipForGender(int64_t gender)
{
    // Any other value gives nullopt. The form then has no relationship, and finishBarBtn refuses
    // to go on until one is chosen.
    if (gender == 0)
        return std::string("妈妈");
    if (gender == 1)
        return std::string("爸爸");
    return std::nullopt;
}

}

// The entry.

void CreatebabyViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // A session key is kept only as the property, never among the values
    // a screen dump shows.
    if (key == "sessionkey") {
        // The key is spelled "sessionkey" here and "sessionKey" in the form; both spellings must
        // be kept, as the comparison is case-sensitive.
        m_sessionkey = jsonTextOrNone(value);
        return;
    }
    UIViewController::setValue(key, value);
}

void CreatebabyViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setTitle(std::string("创建孩子"));
    view()->setBackgroundColor(UIColor::whiteColor());
    auto self = std::static_pointer_cast<CreatebabyViewController>(shared_from_this());
    m_createBtn = makeSigninButton(CGRect(30, 200, 260, 40), "创建孩子");
    m_createBtn->setBackgroundColor(signinAccentColor());
    m_createBtn->setTitleColor(UIColor::whiteColor(), UIControlStateNormal);
    m_createNoBtn = makeSigninButton(CGRect(30, 260, 260, 40), "暂不创建");
    m_createNoBtn->setTitleColor(signinAccentColor(), UIControlStateNormal);
    m_createNoBtn->layer().borderWidth = 1;
    m_createNoBtn->layer().borderColor = UIColor::rgb(249, 101, 86);
    for (const auto& button : { m_createBtn, m_createNoBtn }) {
        button->layer().cornerRadius = 2;
        button->setClipsToBounds(true);
        view()->addSubview(button);
    }
    m_createBtn->addTarget(targetAction(self, &CreatebabyViewController::createBabyAction), UIControlEventTouchUpInside);
    m_createNoBtn->addTarget(targetAction(self, &CreatebabyViewController::createNoBabyAction), UIControlEventTouchUpInside);
    // The bar is opaque on a phone; the headless bar has no translucency.
}

void CreatebabyViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    navigationItem().hidesBackButton = true;
}

void CreatebabyViewController::createBabyAction()
{
    performSegueWithIdentifier("CreateBabyDetailVC");
}

void CreatebabyViewController::createNoBabyAction()
{
    presentViewController(childFormStoryboard(*this).instantiateViewControllerWithIdentifier("DashBoard"), false);
}

void CreatebabyViewController::prepareForSegue(UIStoryboardSegue& segue, const std::shared_ptr<void>& sender)
{
    BaseViewController::prepareForSegue(segue, sender);
    // A missing session key is sent as JSON null, which the form turns back into nullopt.
    if (segue.identifier() == "CreateBabyDetailVC" && segue.destinationViewController())
        segue.destinationViewController()->setValue("sessionKey", m_sessionkey ? nlohmann::json(*m_sessionkey) : nlohmann::json());
}

// The form.

void CreateBabyDetailViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // Returns before the base class sees the key, as the entry screen does with its own.
    if (key == "sessionKey") {
        m_sessionKey = jsonTextOrNone(value);
        return;
    }
    // The child to edit, as its opener hands a record by key; set before the
    // view loads, like the property.
    if (key == "detailModel" && value.is_object()) {
        m_detailModel = objectWithKeyValues<ChildDetailModel>(value);
        return;
    }
    // Unlike the two keys above, the flags also go on to the base class. A value that is not a
    // boolean leaves the flag unchanged.
    if (key == "isFromTeacherInviteVC" && value.is_boolean())
        m_isFromTeacherInviteVC = value.get<bool>();
    else if (key == "isFromSchoolInviteVC" && value.is_boolean())
        m_isFromSchoolInviteVC = value.get<bool>();
    else if (key == "isAddChiled" && value.is_boolean())
        m_isAddChiled = value.get<bool>();
    UIViewController::setValue(key, value);
}

void CreateBabyDetailViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("创建孩子资料");
    setTitle(std::string("孩子资料"));
    auto self = std::static_pointer_cast<CreateBabyDetailViewController>(shared_from_this());
    if (m_isFromTeacherInviteVC) {
        // No way back: the parent has just completed the invitation.
        navigationItem().setLeftBarButtonItem(UIBarButtonItem::withTitle("", {}));
    } else {
        auto cancel = std::make_shared<UIButton>(CGRect(0, 0, 40, 30));
        cancel->setTitle(std::string("取消"), UIControlStateNormal);
        cancel->setTitleColor(signinAccentColor(), UIControlStateNormal);
        cancel->addTarget(targetAction(self, &CreateBabyDetailViewController::leftBarBtnAction), UIControlEventTouchUpInside);
        navigationItem().setLeftBarButtonItem(UIBarButtonItem::withCustomView(cancel));
    }
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("完成", targetAction(self, &CreateBabyDetailViewController::finishBarBtn)));
    m_createBabySuccess = false;

    // Outside a teacher's invitation the relationship follows from the account's gender: 0 gives
    // "妈妈", 1 gives "爸爸", and 2 gives none. A missing account or profile counts as 0. After an
    // invitation it starts empty, so the parent has to choose.
    if (!m_isFromTeacherInviteVC) {
        auto account = CloudManager::sharedInstance().currentAccount();
        m_parentType = account && account->userProfile ? account->userProfile->gender : 0;
        m_relationshipString = childFormRelationshipForGender(m_parentType);
    } else {
        m_parentType = 0;
        m_relationshipString.reset();
    }
    // Fixed here for the life of the form: it selects the cells' contents, the row heights and the
    // kind of request. The model therefore has to be set before the view loads.
    m_childDetailModelNULL = !m_detailModel;
    if (m_detailModel) {
        m_displayName = m_detailModel->displayName;
        m_birthday = m_detailModel->birthday;
        m_gender = m_detailModel->gender;
        // A child whose stored interests are empty has none: the edit then
        // asks before it goes out, as for a child without a picture.
        if (!m_detailModel->interesting.empty())
            m_interestString = m_detailModel->interesting;
        else
            m_interestString.reset();
        // What an image view shows at once: the cached picture, else the
        // placeholder.
        auto probe = std::make_shared<platform::UIImageView>();
        auto address = MyHelper::createImageUrl(m_detailModel->picture, 4);
        UIImageViewExpandWebCache::setImageWithURLStr(probe, address.value_or(""), appImageNamed("child_header_default"));
        m_headerImg = probe->image();
    }
}

// Section 0 holds picture, name, birthday and sex in that order; the relationship and the
// interests each have a section with a single row. The row numbers are repeated in the cell and
// height methods and must agree with them.
int64_t CreateBabyDetailViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t section)
{
    return section == 0 ? 4 : 1;
}

// Reuses a cell when the table has one, otherwise creates the class that belongs to the
// identifier. Callers cast the result statically, so an identifier has to keep its class.
// "Name_Cell" and "RelationshipCell" differ from the class names, and an unlisted identifier gives
// a plain cell.
std::shared_ptr<UITableViewCell> CreateBabyDetailViewController::makeCell(UITableView& table, const char* identifier)
{
    auto cell = table.dequeueReusableCellWithIdentifier(identifier);
    if (cell)
        return cell;
    const std::string name = identifier;
    using Style = platform::UITableViewCellStyle;
    if (name == "BabyHeaderImgCell")
        return LMTableViewCell::create<BabyHeaderImgCell>(Style::Default, name);
    if (name == "Name_Cell")
        return LMTableViewCell::create<NameCell>(Style::Default, name);
    if (name == "BirthdayCell")
        return LMTableViewCell::create<BirthdayCell>(Style::Default, name);
    if (name == "SexCell")
        return LMTableViewCell::create<SexCell>(Style::Default, name);
    if (name == "RelationshipCell")
        return LMTableViewCell::create<RelationsshipYouAndBabyCell>(Style::Default, name);
    if (name == "BabyInterestCell")
        return LMTableViewCell::create<BabyInterestCell>(Style::Default, name);
    return std::make_shared<UITableViewCell>(Style::Default, name);
}

std::shared_ptr<UITableViewCell> CreateBabyDetailViewController::tableViewCellForRowAtIndexPath(UITableView& table,
    const NSIndexPath& indexPath)
{
    // The cells belong to the table, which belongs to this screen, so blocks stored in them must
    // not hold the screen strongly. The static cast in screenOf is valid because the handle is
    // always made from this object.
    std::weak_ptr<UIViewController> weak = weak_from_this();
    auto screenOf = [](const std::weak_ptr<UIViewController>& handle) {
        return std::static_pointer_cast<CreateBabyDetailViewController>(handle.lock());
    };
    if (indexPath.section == 0 && indexPath.row == 0) {
        // A new child has no picture row, yet an empty cell of height 0 keeps its place. Name,
        // birthday and sex thus stay at rows 1 to 3 in both modes.
        if (m_childDetailModelNULL)
            return makeCell(table, "emptyIdentifier");
        auto cell = std::static_pointer_cast<BabyHeaderImgCell>(makeCell(table, "BabyHeaderImgCell"));
        cell->configHeaderImgWithChildDetailModel(m_detailModel, m_isSelectedHeaderImg, [weak, screenOf] {
            auto screen = screenOf(weak);
            return screen ? screen->m_headerImg : nullptr;
        });
        // Set again on each configuration because a dequeued cell may still carry an earlier
        // block.
        cell->HeaderImgBlook = [weak, screenOf] {
            if (auto screen = screenOf(weak))
                screen->choosePicture();
        };
        return cell;
    }
    if (indexPath.section == 0 && indexPath.row == 1) {
        auto cell = std::static_pointer_cast<NameCell>(makeCell(table, "Name_Cell"));
        cell->configNameWithDisplayName(m_displayName, m_childDetailModelNULL);
        // The member, not the text field, is what finishBarBtn checks and submit sends, so it has
        // to follow every change.
        cell->TextFiieldBlook = [weak, screenOf](const std::string& text) {
            if (auto screen = screenOf(weak))
                screen->m_displayName = text;
        };
        return cell;
    }
    if (indexPath.section == 0 && indexPath.row == 2) {
        auto cell = std::static_pointer_cast<BirthdayCell>(makeCell(table, "BirthdayCell"));
        cell->configBirthDay(m_birthday, m_childDetailModelNULL, [weak, screenOf](const std::string& text) {
            auto screen = screenOf(weak);
            if (!screen)
                return;
            // The panel reports the day as text, which is parsed back into a date and then a
            // number. The fraction is cut off before the value is stored; finishBarBtn reads 0 as
            // no birthday chosen.
            auto date = DateHelper::getDateFromString(text, 0);
            screen->m_birthday = int64_t(std::trunc(DateHelper::changeTime(date)));
        });
        return cell;
    }
    if (indexPath.section == 0 && indexPath.row == 3) {
        auto cell = std::static_pointer_cast<SexCell>(makeCell(table, "SexCell"));
        cell->setBtnImageWithChildGender(m_gender);
        cell->sexBlock = [weak, screenOf](int64_t gender) {
            if (auto screen = screenOf(weak))
                screen->m_gender = gender;
        };
        return cell;
    }
    if (indexPath.section == 1) {
        auto cell = std::static_pointer_cast<RelationsshipYouAndBabyCell>(makeCell(table, "RelationshipCell"));
        // Reads the member when the cell asks, so a reload after the chooser shows the new
        // relationship. nullopt stands for not known yet.
        cell->setRelationshipWithBlook([weak, screenOf]() -> std::optional<std::string> {
            auto screen = screenOf(weak);
            return screen ? screen->m_relationshipString : std::nullopt;
        });
        return cell;
    }
    auto cell = std::static_pointer_cast<BabyInterestCell>(makeCell(table, "BabyInterestCell"));
    // A new child's tags come from the entries the chooser returned, an edited child's from the
    // joined text. tableViewHeightForRowAtIndexPath makes the same choice, and the two must match
    // or the row would not fit its tags.
    if (m_childDetailModelNULL)
        cell->configInterestWithDic(m_interestDic);
    else
        cell->configCellInterstWithStr(m_interestString.value_or(""));
    return cell;
}

double CreateBabyDetailViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    if (indexPath.section == 0 && indexPath.row == 0)
        return m_childDetailModelNULL ? 0 : 110;
    if (indexPath.section != 2)
        return kChildFormRowHeight;
    // With nothing chosen yet there are no tags to measure, so the row keeps the standard height.
    if (m_childDetailModelNULL && (!m_interestDic || m_interestDic->empty()))
        return kChildFormRowHeight;
    // The height depends on how the tags wrap, so a throwaway cell is configured just to measure
    // it. The cells the table is showing or keeping for reuse stay untouched.
    auto fresh = LMTableViewCell::create<BabyInterestCell>(platform::UITableViewCellStyle::Default, "BabyInterestCell");
    return m_childDetailModelNULL ? fresh->cellHeightWithDic(m_interestDic) : fresh->configCellInterstWithStr(m_interestString.value_or(""));
}

double CreateBabyDetailViewController::tableViewHeightForHeaderInSection(UITableView&, int64_t section)
{
    // Nearly zero instead of zero, since a grouped table in UIKit can take 0 as a request for its
    // default header height.
    return section == 0 ? 0.1 : 10;
}

void CreateBabyDetailViewController::tableViewDidSelectRowAtIndexPath(UITableView& table, const NSIndexPath& indexPath)
{
    table.deselectRowAtIndexPath(indexPath, true);
    if (indexPath.section == 1) {
        // The cast turns a negative value into a huge one, so -1 passes the test just as 2 does
        // and only 0 and 1 fail. These are the two genders with an implied relationship, which
        // then cannot be changed here.
        if (m_isFromTeacherInviteVC || uint64_t(m_parentType) >= 2)
            performSegueWithIdentifier("RelationShipYouAndBabyVC");
    } else if (indexPath.section == 2) {
        performSegueWithIdentifier("BabySelectedVC");
    }
}

void CreateBabyDetailViewController::prepareForSegue(UIStoryboardSegue& segue, const std::shared_ptr<void>& sender)
{
    BaseTableViewController::prepareForSegue(segue, sender);
    std::weak_ptr<UIViewController> weak = weak_from_this();
    if (segue.identifier() == "RelationShipYouAndBabyVC") {
        // The hook has to be in place before the chooser is used. A destination of another class
        // is still shown, but without a way to report back.
        if (auto chooser = std::dynamic_pointer_cast<RelationshipYouAndBabyViewController>(segue.destinationViewController()))
            chooser->RelationshipBlock = [weak](const std::string& relationship) {
                auto screen = std::static_pointer_cast<CreateBabyDetailViewController>(weak.lock());
                if (!screen)
                    return;
                screen->m_relationshipString = relationship;
                screen->tableView()->reloadData();
            };
    } else if (segue.identifier() == "BabySelectedVC") {
        // Recorded when the chooser opens, whether or not the parent then changes anything.
        MyHelper::addZadTrackCustomEvent("childinfo_detail_updateinterest", std::nullopt);
        if (auto chooser = std::dynamic_pointer_cast<BabyInterestViewController>(segue.destinationViewController())) {
            // Hands over the current text, so a second visit starts from the latest choice and not
            // from the stored record.
            chooser->setCurrentInteresting(m_interestString);
            chooser->InterestListBlook = [weak](const std::optional<InterestEntries>& selection) {
                auto screen = std::static_pointer_cast<CreateBabyDetailViewController>(weak.lock());
                if (!screen)
                    return;
                // Both forms of the selection are updated together: the entries draw a new child's
                // tags, while the text draws an edited child's tags and is what submit sends in
                // either mode.
                screen->m_interestDic = selection;
                screen->m_interestString = joinInterestNames(selection);
                screen->tableView()->reloadData();
            };
        }
    }
}

void CreateBabyDetailViewController::choosePicture()
{
    std::weak_ptr<UIViewController> weak = weak_from_this();
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::string("请选择"), std::nullopt, { "拍一张", "从手机相册选取" },
        std::string("取消"), [weak](UIActionSheet&, long index) {
            // Index 0 is the camera and 1 the library. The tapped source's permission is checked
            // just before its picker opens; a cancel does nothing.
            auto screen = std::static_pointer_cast<CreateBabyDetailViewController>(weak.lock());
            if (!screen)
                return;
            // The permission helpers explain a refusal themselves.
            if (index == 0 && MyHelper::hasPermissionForCapture())
                screen->presentPicker(UIImagePickerControllerSourceType::Camera);
            else if (index == 1 && MyHelper::hasPermissionForPhotoGallery())
                screen->presentPicker(UIImagePickerControllerSourceType::PhotoLibrary);
        });
    sheet->showInView(view());
}

void CreateBabyDetailViewController::presentPicker(UIImagePickerControllerSourceType source)
{
    auto picker = std::make_shared<UIImagePickerController>();
    picker->setSourceType(source);
    // Lets the user crop inside the picker, which is why the edited image is preferred when the
    // picker reports back.
    picker->setAllowsEditing(true);
    picker->setDelegate(screenAs<platform::UIImagePickerControllerDelegate>(*this));
    presentViewController(picker, true);
}

void CreateBabyDetailViewController::imagePickerControllerDidFinishPickingMediaWithInfo(UIImagePickerController& picker,
    const platform::UIImagePickerInfo& info)
{
    // Falls back to the original when there is no edited image. With neither, the earlier picture
    // and the flag stay as they were, and the picker still closes.
    if (auto picked = info.editedImage ? info.editedImage : info.originalImage) {
        m_headerImg = picked;
        // Has two effects: the picture cell now shows m_headerImg instead of loading the child's
        // stored picture, and submit includes the picture in an update.
        m_isSelectedHeaderImg = true;
        tableView()->reloadData();
    }
    picker.dismissViewControllerAnimated(true);
}

void CreateBabyDetailViewController::imagePickerControllerDidCancel(UIImagePickerController& picker)
{
    picker.dismissViewControllerAnimated(true);
}

void CreateBabyDetailViewController::leftBarBtnAction()
{
    std::weak_ptr<UIViewController> weak = weak_from_this();
    UIAlertViewBuilder::pelk_showAlertViewWithTitle(std::nullopt, std::string("退出此次编辑?"), platform::UIAlertViewStyle::Default,
        std::string("取消"), { "确定" }, [weak](platform::UIAlertView&, long index) {
            auto screen = weak.lock();
            auto navigation = screen ? screen->navigationController() : nullptr;
            // Index 0 is the cancel button, so only "确定" at index 1 leaves. The edits are dropped
            // and changeMsgSuccessHandler is not called.
            if (navigation && index == 1)
                navigation->popViewControllerAnimated(true);
        });
}

void CreateBabyDetailViewController::finishBarBtn()
{
    // Ends editing first, so that a field still in use can finish before the members are read.
    view()->endEditing(true);
    // Name, birthday and relationship are required in both modes. Each tap reports only the first
    // one missing.
    if (platform::isBlankText(m_displayName)) {
        showFormAlert("名字不能为空");
        return;
    }
    if (m_birthday == 0) {
        showFormAlert("生日不能为空");
        return;
    }
    if (!m_relationshipString) {
        showFormAlert("请选择与孩子关系");
        return;
    }
    // A new child goes out without the question below, which concerns editing only.
    if (m_childDetailModelNULL) {
        submit();
        return;
    }
    std::optional<std::string> message;
    // At most one gap is named: if picture and interests are both missing, the message speaks of
    // the picture.
    if (!m_headerImg)
        message = "您未设置孩子头像\n";
    else if (!m_interestString)
        message = "您未设置孩子兴趣\n";
    if (!message) {
        submit();
        return;
    }
    std::weak_ptr<UIViewController> weak = weak_from_this();
    UIAlertViewBuilder::pelk_showAlertViewWithTitle(std::nullopt, message, platform::UIAlertViewStyle::Default, std::string("稍后完善"),
        { "立即完善" }, [weak](platform::UIAlertView&, long index) {
            auto screen = std::static_pointer_cast<CreateBabyDetailViewController>(weak.lock());
            // Here the cancel slot, index 0, is "稍后完善" and means sending as it is. Index 1,
            // "立即完善", just closes the alert and returns to the form, the reverse of the alert in
            // leftBarBtnAction.
            if (screen && index == 0)
                screen->submit();
        });
}

void CreateBabyDetailViewController::submit()
{
    // One request at a time: the flag is set before sending, and both replies clear it before they
    // look at the outcome, so a failed attempt can be repeated.
    if (m_submitting)
        return;
    UpdateChildRequest request;
    request.displayName = m_displayName;
    request.birthday = m_birthday;
    request.gender = m_gender;
    request.interesting = m_interestString.value_or("");
    // Matched by text, so these literals must equal those of childFormRelationshipForGender and
    // the relationship chooser. Any other text leaves createBy at its default.
    if (m_relationshipString == "妈妈")
        request.createBy = "MOTHER";
    else if (m_relationshipString == "爸爸")
        request.createBy = "FATHER";
    std::weak_ptr<UIViewController> weak = weak_from_this();
    m_submitting = true;

    if (m_childDetailModelNULL) {
        auto hud = HudHelper::showMessag("正在提交...", view());
        CloudManager::sharedInstance().asyncCreateBabyWithUpdateChildRequst(request, m_sessionKey,
            [weak, hud](std::shared_ptr<UserLoginResult> result, CMErrorPtr error) {
                // The block owns the indicator and hides it before checking for the screen, so it
                // goes away on success, on failure and when the form is already gone.
                if (hud)
                    hud->hide(true);
                auto screen = std::static_pointer_cast<CreateBabyDetailViewController>(weak.lock());
                if (!screen)
                    return;
                screen->m_submitting = false;
                // After a failure the form stays open with everything entered still in its
                // members.
                if (error || !result)
                    return;
                // Must be set before the call below, which returns at once without it.
                screen->m_createBabySuccess = true;
                screen->routeAfterCreation();
            });
        return;
    }

    // Only the update path gets here, so viewDidLoad has seen a model; the dereference relies on
    // the model staying set since then.
    request.childId = m_detailModel->childId;
    // The picture goes only when one was picked here: re-sending what the
    // form shows would upload the placeholder or a re-compressed copy.
    std::optional<std::string> picture;
    // If the picture cannot be turned into data, the update goes out without one. The string
    // serves as a byte container here, not as text.
    if (m_isSelectedHeaderImg)
        if (auto data = UIImageExpand::scaleImageToData(m_headerImg, kChildPictureLimit))
            picture = std::string(data->begin(), data->end());
    const std::string interesting = request.interesting.value_or("");
    CloudManager::sharedInstance().asyncPostUpdateChildRequst(request, picture,
        [weak, interesting](std::shared_ptr<ClassChildModel> child, CMErrorPtr) {
            auto screen = std::static_pointer_cast<CreateBabyDetailViewController>(weak.lock());
            if (!screen)
                return;
            screen->m_submitting = false;
            // A missing child is the sign of failure; the error itself is not looked at, and the
            // form stays open.
            if (!child)
                return;
            // The order matters: the reply is copied into the model first, then the interests that
            // were sent are written over whatever the copy left there.
            screen->m_detailModel->getChildDetailModelWithClassChildModel(*child);
            screen->m_detailModel->interesting = interesting;
            // Called before the pop, so the opener already has the updated model when it
            // reappears.
            if (screen->changeMsgSuccessHandler)
                screen->changeMsgSuccessHandler(screen->m_detailModel);
            if (auto navigation = screen->navigationController())
                navigation->popViewControllerAnimated(true);
        });
}

// Picks the next screen after a creation. A child already in a class leads to the dashboard, even
// when the form came from a school invitation; otherwise an invitation returns to its opener, and
// everyone else goes on to the guide for joining a school.
void CreateBabyDetailViewController::routeAfterCreation()
{
    if (!m_childDetailModelNULL || !m_createBabySuccess)
        return;
    platform::UserDefaults::standard().setBool(kFromLoginKey, false);
    // The reply's own result is not passed in, so the child with the highest id in the current
    // account is taken as the new one: of 12, 40 and 31 it is 40. Null entries are skipped, an
    // equal id later in the list wins, and without an account or children newest stays null.
    std::shared_ptr<ClassChildModel> newest;
    if (auto account = CloudManager::sharedInstance().currentAccount())
        for (const auto& child : account->children)
            if (child && (!newest || child->childId >= newest->childId))
                newest = child;
    auto storyboard = childFormStoryboard(*this);
    if (newest && newest->isInClass()) {
        presentViewController(storyboard.instantiateViewControllerWithIdentifier("DashBoard"), false);
        return;
    }
    auto navigation = navigationController();
    if (m_isFromSchoolInviteVC) {
        // The handler runs before the pop, while this form is still on the navigation stack.
        if (fromSchoolInvoteVCHandler)
            fromSchoolInvoteVCHandler();
        if (navigation)
            navigation->popViewControllerAnimated(true);
        return;
    }
    auto guide = storyboard.instantiateViewControllerWithIdentifier("GuideJoinVCID");
    // The typed screen receives the child and the picture directly. Any other class gets only the
    // child, as JSON under a key, and nothing when there is no child.
    if (auto joinGuide = std::dynamic_pointer_cast<GuideJoinSchoolViewController>(guide)) {
        joinGuide->setChildModel(newest);
        joinGuide->setHeaderImg(m_headerImg);
    } else if (newest) {
        guide->setValue("childModel", keyValues(*newest));
    }
    if (navigation)
        navigation->pushViewController(guide, true);
}

}

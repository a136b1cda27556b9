/*
 * Builds the delete form for one class item and carries the deletion from the typed reason to the
 * return to the list. The item and its kind come in through pushVCWithClassMomentProfile or, key
 * by key, through setValue; both must be set before viewDidLoad, because configUI builds its texts
 * from them once. The button runs confirmBtnAction, whose alert leads to deleteWithReason, and a
 * successful answer pops the navigation stack. The callbacks hold the screen weakly, so an answer
 * that comes after the screen is gone is dropped.
 */
#include "app/features/notices_albums/class_notice_delete_view_controller.h"

#include "app/features/notices_albums/notices_support.h"

#include "app/common/class_moment/class_moment_list.h"
#include "app/common/share/share_card_info.h"

#include "kit/button_expand.h"
#include "kit/hud_helper.h"
#include "kit/placeholder_text_view.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/class_moment_records.h"

#include "platform/foundation/utf8.h"
#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"

#include <cstdio>

namespace sprout {

namespace {

// Pairs a kind number with the bracketed name that titleDesp puts into its sentence.
struct DeleteKind {
    int64_t kind;
    const char* label;
};

constexpr DeleteKind kDeleteKinds[] = {
    { kDeleteClassAlbum, "【班级相册】" },
    { kDeleteClassNotice, "【班级公告】" },
    { kDeleteSchoolNotice, "【园区公告】" },
    { kDeleteParentTask, "【亲子任务】" },
};

// Searches the table; a kind that is not in it, such as the initial 0 of m_momentType, gives an
// empty label, and the sentence is then built without one.
const char* kindLabel(int64_t kind)
{
    for (const auto& entry : kDeleteKinds)
        if (entry.kind == kind)
            return entry.label;
    return "";
}

// Height of the text when wrapped at the width. configUI passes the same width and font size that
// it gives the label, so a change to one has to be made to the other.
double textHeight(const std::string& text, double width, int64_t fontSize)
{
    return MyHelper::textFrameWithString(text, static_cast<float>(width), fontSize).height;
}

}

std::shared_ptr<ClassNoticeDeleteViewController> ClassNoticeDeleteViewController::pushVCWithClassMomentProfile(
    std::shared_ptr<ClassMomentProfile> profile, int64_t deleteClassMomentVCType, const platform::UIViewControllerPtr& viewController)
{
    // Null when there is no controller or it is in no navigation stack; then no screen is made and
    // the caller gets null.
    auto navigation = viewController ? viewController->navigationController() : nullptr;
    if (!profile || !navigation)
        return nullptr;
    auto screen = std::make_shared<ClassNoticeDeleteViewController>();
    // Both values go in before the push: the form is built from them when the view loads, and the
    // setters do not rebuild it.
    screen->setMomentProfile(std::move(profile));
    screen->setMomentType(deleteClassMomentVCType);
    navigation->pushViewController(screen, true);
    return screen;
}

void ClassNoticeDeleteViewController::registerScreen()
{
    ScreenRegistry::shared().registerScreen("ClassNoticeDeleteViewController", [](const nlohmann::json& arguments) -> platform::UIViewControllerPtr {
        auto screen = std::make_shared<ClassNoticeDeleteViewController>();
        // Arguments that are not a JSON object are skipped, which leaves the screen with kind 0
        // and no item.
        if (arguments.is_object())
            for (const auto& [key, value] : arguments.items())
                screen->setValue(key, value);
        return screen;
    }, { "momentType", "momentProfile" });
}

void ClassNoticeDeleteViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    if (key == "momentType") {
        // A value that cannot be read as an integer leaves the kind as it was.
        if (auto number = noticesIntegerValue(value))
            m_momentType = *number;
    } else if (key == "momentProfile" && value.is_object()) {
        // Here the item is built from JSON, while pushVCWithClassMomentProfile shares the caller's
        // record.
        m_momentProfile = BaseModel::createModelFromDic<ClassMomentProfile>(value);
    }
    // The base class gets every key, also the two handled above.
    BaseTableViewController::setValue(key, value);
}

std::string ClassNoticeDeleteViewController::senderName() const
{
    return m_momentProfile ? m_momentProfile->senderName : std::string();
}

std::string ClassNoticeDeleteViewController::titleDesp() const
{
    if (!m_momentProfile)
        return {};
    const auto& moment = *m_momentProfile;
    // Albums are described by their text, all other kinds by their title.
    std::string subject = m_momentType == kDeleteClassAlbum ? moment.content : moment.title;
    // Cut before the sentence is put together, so the closing bracket and the picture count behind
    // the subject are never lost: of a subject of 25 units at most the first 20 stay.
    subject = cutToUtf16Units(subject, kMaxSubjectLength);
    std::string text = "您确定删除" + senderName() + "老师发布的" + kindLabel(m_momentType) + ":\n";
    // Only a video album ends in "(视频)". Everything else gets a picture count: a class notice
    // titled "春游" with three pictures ends in "【春游】(含3张图片)".
    if (m_momentType == kDeleteClassAlbum && moment.albumType == kVideoAlbum)
        return text + "【" + subject + "】(视频)";
    return text + "【" + subject + "】(含" + std::to_string(moment.momentPictures.size()) + "张图片)";
}

void ClassNoticeDeleteViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("删除公告原因");
    configUI();
}

void ClassNoticeDeleteViewController::configUI()
{
    const double W = platform::UIScreen::mainScreen().bounds().size.width;
    const std::string description = titleDesp();
    // Each part between line breaks is measured on its own, and the heights are added to 4 spare
    // points.
    double descriptionHeight = 4;
    size_t start = 0;
    // With "ab\ncd" start is 0, then 3; the second part has no further break and ends the loop.
    // The comparison includes the size so that an empty part after a final break is measured too.
    while (start <= description.size()) {
        const size_t end = description.find('\n', start);
        descriptionHeight += textHeight(description.substr(start, end == std::string::npos ? std::string::npos : end - start), W - 30, 15);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    const std::string hint = "您输入的删除原因会发送给" + senderName() + "老师";
    const double hintHeight = textHeight(hint, W - 34, 13) + 4;

    auto header = std::make_shared<platform::UIView>();
    auto descriptionLabel = std::make_shared<platform::UILabel>(CGRect(15, 15, W - 30, descriptionHeight));
    descriptionLabel->setFont(UIFont::systemFontOfSize(15));
    descriptionLabel->setTextColor(UIColor::blackColor().colorWithAlphaComponent(0.8));
    descriptionLabel->setNumberOfLines(0);
    descriptionLabel->setText(description);
    header->addSubview(descriptionLabel);

    // From here each frame is derived from the view above it, so the order of creation matters.
    // With a description 40 high the label ends at 55, the separator sits at 65, the text view
    // runs from 75 to 175 and the hint starts at 185.
    auto separator = std::make_shared<platform::UIView>(CGRect(15, descriptionLabel->frame().maxY() + 10, W - 30, 1));
    separator->setBackgroundColor(UIColor::rgb(231, 231, 231));
    header->addSubview(separator);

    m_textView = std::make_shared<PHTextView>(CGRect(15, separator->frame().minY() + 10, W - 30, 100));
    m_textView->setAccessibilityIdentifier("deleteReason");
    m_textView->setFont(UIFont::systemFontOfSize(14));
    m_textView->setPlaceholder(kPlaceholder);
    m_textView->setTextColor(UIColor::blackColor().colorWithAlphaComponent(0.8));
    m_textView->setBackgroundColor(UIColor::rgb(231, 231, 231));
    // Makes this screen hear of each edit, which is how textViewDidChange can enforce the length
    // limit.
    m_textView->setDelegate(std::static_pointer_cast<platform::UITextViewDelegate>(
        std::static_pointer_cast<ClassNoticeDeleteViewController>(shared_from_this())));
    header->addSubview(m_textView);

    auto hintLabel = std::make_shared<platform::UILabel>(CGRect(17, m_textView->frame().maxY() + 10, W - 34, hintHeight));
    hintLabel->setFont(UIFont::systemFontOfSize(13));
    hintLabel->setNumberOfLines(0);
    hintLabel->setTextColor(UIColor::rgb(242, 106, 88));
    hintLabel->setText(hint);
    header->addSubview(hintLabel);

    auto button = std::make_shared<platform::UIButton>(CGRect(20, hintLabel->frame().maxY() + 30, W - 40, 40));
    button->setTitle(std::string("确定删除"), platform::UIControlStateNormal);
    UIButtonExpand::setBackgroundImageWithColor(*button, UIColor::rgb(6, 190, 4), platform::UIControlStateNormal);
    UIButtonExpand::setBackgroundImageWithColor(*button, UIColor::rgb(5, 172, 4), platform::UIControlStateHighlighted);
    button->layer().cornerRadius = 3;
    button->setClipsToBounds(true);
    // The button lives in this screen's own view tree; a strong pointer in its action would make
    // the screen keep itself alive.
    std::weak_ptr<ClassNoticeDeleteViewController> weak = std::static_pointer_cast<ClassNoticeDeleteViewController>(shared_from_this());
    button->addTarget([weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->confirmBtnAction();
    }, platform::UIControlEventTouchUpInside);
    header->addSubview(button);

    // The button is 40 high, so counting 60 from its top leaves 20 points free below it.
    header->setFrame(CGRect(0, 0, W, button->frame().minY() + 60));
    tableView()->setTableHeaderView(header);
    // As in UIKit, an empty footer keeps the table from drawing separator lines for rows that do
    // not exist.
    tableView()->setTableFooterView(std::make_shared<platform::UIView>());
}

void ClassNoticeDeleteViewController::textViewDidChange(platform::UITextView& textView)
{
    // Counted in UTF-16 units, so an emoji outside the basic plane takes two of the 100.
    if (platform::utf16Length(textView.text()) <= kMaxReasonLength)
        return;
    textView.setText(cutToUtf16Units(textView.text(), kMaxReasonLength));
    HudHelper::showMessage(kReasonTooLong, view());
}

void ClassNoticeDeleteViewController::scrollViewDidScroll(platform::UIScrollView&)
{
    view()->endEditing(true);
}

void ClassNoticeDeleteViewController::confirmBtnAction()
{
    view()->endEditing(true);
    // The text is copied here and travels through the alert, so what gets sent is the reason that
    // was checked and confirmed.
    const std::string reason = m_textView ? m_textView->text() : std::string();
    if (platform::isBlankText(reason)) {
        HudHelper::showMessage(kReasonMissing, view());
        return;
    }
    std::weak_ptr<ClassNoticeDeleteViewController> weak = std::static_pointer_cast<ClassNoticeDeleteViewController>(shared_from_this());
    auto alert = platform::CustomAlertView::make(std::string("提示"), "您输入的删除原因会发送给<" + senderName() + ">,确定要删除吗",
        std::string("取消"), std::string("确定"), [weak, reason](bool cancelled, long index) {
            // Index 1 is the confirm button; any other way of closing the alert deletes nothing.
            if (cancelled || index != 1)
                return;
            if (auto screen = weak.lock())
                screen->deleteWithReason(reason);
        });
    alert->show();
}

void ClassNoticeDeleteViewController::deleteWithReason(const std::string& reason)
{
    // While a request is running, a second confirmation is ignored.
    if (!m_momentProfile || m_deleting)
        return;
    m_deleting = true;
    std::weak_ptr<ClassNoticeDeleteViewController> weak = std::static_pointer_cast<ClassNoticeDeleteViewController>(shared_from_this());
    CloudManager::sharedInstance().asyncDeleteClassMomentWithMomentId(m_momentProfile->classMomentId, reason, [weak](bool deleted, CMErrorPtr) {
        auto screen = weak.lock();
        if (!screen)
            return;
        // Cleared before the outcome is looked at, so after a failed deletion the form stays open
        // and can be confirmed again.
        screen->m_deleting = false;
        if (!deleted)
            return;
        // The list need not be the screen directly below: when a detail screen opened this one,
        // popping to the list removes both.
        auto list = findClassMomentList(*screen, screen->m_momentType);
        auto navigation = screen->navigationController();
        if (!list || !navigation)
            return;
        // The list is told before the pop. A controller that is not a ClassMomentList is still
        // popped to, just without the reload.
        if (auto refresh = std::dynamic_pointer_cast<ClassMomentList>(list))
            refresh->deleteSuccessReloadData();
        navigation->popToViewController(list, true);
    });
}

}

/*
 * Shows a school's contact card and lets a viewer with edit rights change part of it. Both screens
 * stack their rows with one helper and a running y, then install the result as the table's header
 * view. The card opens the editor through a segue, handing over its record and a callback. The
 * editor sends a copy to the service and, once that succeeds, writes it into the record and calls
 * back, which makes the card redraw. A freshly picked logo travels along as an image and takes
 * precedence over the stored one.
 */
#include "app/features/school_admin/material_view_controllers.h"
#include "app/features/school_admin/kindergarten_support.h"

#include "app/common/app_image.h"
#include "app/common/phone/dial.h"
#include "app/common/web/my_web_view_controller.h"
#include "app/common/web/web_link.h"

#include "kit/alert_builders.h"
#include "kit/colors.h"
#include "kit/image_web_cache.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/model/archive_records.h"

#include "platform/foundation/format.h"
#include "platform/ui/bar_item.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/table_view.h"
#include "platform/ui/text_field.h"

#include <cctype>

namespace sprout {

namespace {

// Rule numbers passed to createImageUrl: this one for the picture opened in the photo browser, the
// next for the round logo on the card.
constexpr int kMaterialRuleFull = 0;
constexpr int kMaterialRuleLogo = 3;
constexpr double kMaterialLogoSide = 80;
constexpr double kMaterialRowHeight = 44;
// What the editor says of a count of children the record cannot hold; the
// service refuses such a count in the same words.
constexpr const char* kChildNumberRange = "孩子人数应在0到2147483647之间";


// Adds a title and an empty value label at y, then moves y down one row, so the order of calls is
// the order on screen. Returns the value label for the caller to fill or to use as a frame. At a
// width of 375 the value starts at 110 and is 250 wide, which leaves 15 at the right edge.
std::shared_ptr<platform::UILabel> addMaterialRow(platform::UIView& card, double& y, const std::string& title)
{
    const double width = kindergartenScreenWidth();
    auto name = std::make_shared<platform::UILabel>(CGRect(15, y, 90, kMaterialRowHeight));
    name->setText(title);
    name->setFont(UIFont::systemFontOfSize(15));
    name->setTextColor(UIColor::rgb(0, 0, 0, 0.5));
    card.addSubview(name);
    auto value = std::make_shared<platform::UILabel>(CGRect(110, y, width - 125, kMaterialRowHeight));
    value->setFont(UIFont::systemFontOfSize(15));
    card.addSubview(value);
    y += kMaterialRowHeight;
    return value;
}

// Needs the logo's frame to be set already, since the radius is half its width: 40 for a side of
// 80. Without the clipping the picture's corners would still show outside the circle.
void makeMaterialLogoRound(platform::UIImageView& logo)
{
    logo.layer().cornerRadius = logo.frame().width() / 2;
    logo.setClipsToBounds(true);
    logo.setContentMode(platform::UIViewContentMode::ScaleAspectFill);
}

}

// MARK: - KingdergartenMaterialViewController

std::weak_ptr<KingdergartenMaterialViewController> KingdergartenMaterialViewController::weakSelf()
{
    // shared_from_this needs a shared_ptr that already owns the screen, so this cannot be called
    // from a constructor. The handlers below capture the weak pointer because the screen holds the
    // views that store them; a strong one would form a cycle and keep the screen alive.
    return std::static_pointer_cast<KingdergartenMaterialViewController>(shared_from_this());
}

void KingdergartenMaterialViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("幼儿园资料");
    setTitle(std::string("幼儿园资料"));
    // The views must exist before fillCard writes into them.
    buildCard();
    fillCard();
    // Read once, here: the edit button appears only if the flag was set before the view loaded.
    if (!m_canEdit)
        return;
    auto weak = weakSelf();
    navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withTitle("编辑", [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->editBarBtnAction();
    }));
}

// Creates the views without any school data; fillCard supplies that and can run again later
// without a rebuild.
void KingdergartenMaterialViewController::buildCard()
{
    const double width = kindergartenScreenWidth();
    auto card = std::make_shared<platform::UIView>(CGRect(0, 0, width, 0));
    card->setBackgroundColor(UIColor::whiteColor());
    auto weak = weakSelf();
    m_headerImgV = std::make_shared<platform::UIImageView>(CGRect((width - kMaterialLogoSide) / 2, 20, kMaterialLogoSide, kMaterialLogoSide));
    makeMaterialLogoRound(*m_headerImgV);
    m_headerImgV->setUserInteractionEnabled(true);
    m_headerImgV->setAccessibilityIdentifier("logo");
    m_headerImgV->onTap = [weak] {
        if (auto screen = weak.lock())
            screen->openLogo();
    };
    card->addSubview(m_headerImgV);
    // The first row starts at 115: a top margin of 20, the logo's 80 and a gap of 15.
    double y = 20 + kMaterialLogoSide + 15;
    m_kindergartenName = addMaterialRow(*card, y, "幼儿园名称");
    // This row is added for its title, its frame and the step in y; its value label then gives way
    // to a button of the same frame, so that the number can be tapped.
    auto phoneTitle = addMaterialRow(*card, y, "联系电话");
    m_phoneNumber = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    m_phoneNumber->setFrame(phoneTitle->frame());
    m_phoneNumber->setTitleColor(UIColor::rgb(64, 177, 253), platform::UIControlStateNormal);
    m_phoneNumber->addTarget([weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->phoneButtonAction();
    }, platform::UIControlEventTouchUpInside);
    phoneTitle->removeFromSuperview();
    card->addSubview(m_phoneNumber);
    m_area = addMaterialRow(*card, y, "所在城市");
    m_address = addMaterialRow(*card, y, "详细地址");
    m_website = addMaterialRow(*card, y, "幼儿园网址");
    m_website->setUserInteractionEnabled(true);
    m_website->onTap = [weak] {
        if (auto screen = weak.lock())
            screen->openWebsite();
    };
    m_childNumber = addMaterialRow(*card, y, "孩子人数");
    // The height is known only after the last row. Six rows of 44 take y from 115 to 379, so the
    // card becomes 389 high.
    card->setFrame(CGRect(0, 0, width, y + 10));
    tableView()->setTableHeaderView(card);
    tableView()->setTableFooterView(std::make_shared<platform::UIView>());
}

// Writes the current record and logo into the card. It runs on load and again after each save, so
// it must overwrite everything it set before.
void KingdergartenMaterialViewController::fillCard()
{
    // Stands in when there is no record, so the lines below need no null checks. It is declared
    // outside the conditional because the reference may point at it until the end of the method.
    SchoolMessage empty;
    const SchoolMessage& school = m_schoolMessage ? *m_schoolMessage : empty;
    m_kindergartenName->setText(school.fullName);
    m_address->setText(school.address);
    m_website->setText(school.website);
    m_area->setText(school.city);
    m_childNumber->setText(platform::stringWithFormat("%d 个孩子", school.childNum));
    m_phoneNumber->setTitle(school.telephone, platform::UIControlStateNormal);

    auto placeholder = appImageNamed(kKindergartenPlaceholder);
    // Rebuilt on each fill: exactly one photo is pushed below, whichever branch runs, and it
    // matches the logo on the card.
    m_photos.clear();
    // A picture handed back by the editor wins over the record's logo, so the card shows it at
    // once without a download.
    if (m_headerImg) {
        m_headerImgV->setImage(m_headerImg);
        m_photos.push_back(ZoviPhoto::photoWithImage(m_headerImg));
    } else if (!school.logo.empty()) {
        UIImageViewExpandWebCache::setImageWithURL(m_headerImgV, MyHelper::createImageUrl(school.logo, kMaterialRuleLogo), placeholder);
        auto full = MyHelper::createImageUrl(school.logo, kMaterialRuleFull);
        // When no address can be made from the logo's name, the browser gets the placeholder
        // instead of a photo without a source.
        m_photos.push_back(full ? ZoviPhoto::photoWithURL(*full) : ZoviPhoto::photoWithImage(placeholder));
    } else {
        m_headerImgV->setImage(placeholder);
        m_photos.push_back(ZoviPhoto::photoWithImage(placeholder));
    }
}

void KingdergartenMaterialViewController::phoneButtonAction()
{
    // Dialled only as digits with an optional leading "+": the number is
    // free text from the school's card.
    if (m_schoolMessage && !m_schoolMessage->telephone.empty())
        dialPhoneNumber(m_schoolMessage->telephone);
}

// Does nothing without a record, with an empty website, or when webLinkAddress yields no address,
// so tapping a blank row has no effect.
void KingdergartenMaterialViewController::openWebsite()
{
    if (!m_schoolMessage)
        return;
    auto address = webLinkAddress(m_schoolMessage->website);
    if (!address || m_schoolMessage->website.empty())
        return;
    auto browser = MyWebViewController::initWithAddress(*address);
    if (auto navigation = navigationController(); browser && navigation)
        navigation->pushViewController(browser, true);
}

// The browser receives no picture here; it asks this screen, its delegate, through
// photoBrowserPhotoAtIndex. It opens at index 0, the single entry fillCard leaves in the list.
void KingdergartenMaterialViewController::openLogo()
{
    auto browser = ZoviPhotoBrowser::create(std::static_pointer_cast<ZoviPhotoBrowserDelegate>(weakSelf().lock()));
    browser->setDisplayActionButton(true);
    browser->setZoomPhotosToFill(false);
    browser->setEnableGrid(false);
    browser->setDisplaySaveRecordButton(true);
    browser->setCurrentPhotoIndex(0);
    if (auto navigation = navigationController())
        navigation->pushViewController(browser, true);
}

ZoviPhotoPtr KingdergartenMaterialViewController::photoBrowserPhotoAtIndex(ZoviPhotoBrowser&, std::uint64_t index)
{
    // An index past the end gives null rather than reading outside the list.
    return index < m_photos.size() ? m_photos[index] : nullptr;
}

void KingdergartenMaterialViewController::photoBrowserActionButtonPressedForSaveToRecordAtIndex(ZoviPhotoBrowser& browser, std::uint64_t index)
{
    browser.presentGrowthRecordPublisher(index);
}

void KingdergartenMaterialViewController::editBarBtnAction()
{
    performSegueWithIdentifier("EditKinderMaterialVCSegue");
}

// Runs between editBarBtnAction's request and the editor's appearance, which is the moment to hand
// over the record: the editor fills its fields from it when its view loads. The cast yields null
// for a segue to another kind of screen, which is then left alone.
void KingdergartenMaterialViewController::prepareForSegue(platform::UIStoryboardSegue& segue, const std::shared_ptr<void>&)
{
    auto editor = std::dynamic_pointer_cast<EditKinderMaterialViewController>(segue.destinationViewController());
    if (!editor)
        return;
    editor->setSchoolMessage(m_schoolMessage);
    auto weak = weakSelf();
    editor->SuccessSchoolMsgBlook = [weak](const std::shared_ptr<SchoolMessage>& message, const platform::UIImagePtr& logo) {
        if (auto screen = weak.lock())
            screen->applySavedMaterial(message, logo);
    };
}

// Takes what the editor saved. A null argument means no change: after a save without a new
// picture, a logo picked in an earlier edit stays on the card.
void KingdergartenMaterialViewController::applySavedMaterial(const std::shared_ptr<SchoolMessage>& message, const platform::UIImagePtr& logo)
{
    if (message)
        m_schoolMessage = message;
    if (logo)
        m_headerImg = logo;
    fillCard();
}

// MARK: - EditKinderMaterialViewController

std::weak_ptr<EditKinderMaterialViewController> EditKinderMaterialViewController::weakSelf()
{
    return std::static_pointer_cast<EditKinderMaterialViewController>(shared_from_this());
}

// Reads leading whitespace, one optional sign and then digits, stopping at the first other
// character: " 42 kids" gives 42. Text without digits, the empty field included, gives 0. Only a
// number outside the int32 range gives nullopt; negative ones are returned, and the caller has to
// refuse them.
std::optional<int32_t> EditKinderMaterialViewController::childNumberFromText(const std::string& text)
{
    size_t at = 0;
    // The cast matters because isspace and isdigit are undefined for negative char values, which
    // bytes of Chinese text can be.
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    int64_t value = 0;
    bool digits = false;
    while (at < text.size() && std::isdigit(static_cast<unsigned char>(text[at]))) {
        digits = true;
        value = value * 10 + (text[at++] - '0');
        // Checked after every digit, so the 64-bit value cannot overflow however long the text is.
        // For "2147483648" the last step gives 214748364 * 10 + 8, one above the maximum, and the
        // result is nullopt; with a leading minus the limit is one higher and the same digits
        // pass.
        if (value > (negative ? -int64_t { INT32_MIN } : int64_t { INT32_MAX }))
            return std::nullopt;
    }
    if (!digits)
        return 0;
    return static_cast<int32_t>(negative ? -value : value);
}

std::shared_ptr<platform::UITextField> EditKinderMaterialViewController::addField(platform::UIView& card, double& y,
    const std::string& title, const std::string& identifier, const std::string& text)
{
    // The label is made only to reserve the row and lend its frame; the field then replaces it,
    // which keeps the editor's rows aligned with the card's.
    auto value = addMaterialRow(card, y, title);
    auto field = std::make_shared<platform::UITextField>(value->frame());
    field->setAccessibilityIdentifier(identifier);
    field->setPlaceholder(title);
    field->setText(text);
    value->removeFromSuperview();
    card.addSubview(field);
    return field;
}

void EditKinderMaterialViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("编辑幼儿园资料");
    setTitle(std::string("编辑幼儿园资料"));
    SchoolMessage empty;
    const SchoolMessage& school = m_schoolMessage ? *m_schoolMessage : empty;
    const double width = kindergartenScreenWidth();
    auto card = std::make_shared<platform::UIView>(CGRect(0, 0, width, 0));
    card->setBackgroundColor(UIColor::whiteColor());
    auto weak = weakSelf();
    m_headerImgV = std::make_shared<platform::UIImageView>(CGRect((width - kMaterialLogoSide) / 2, 20, kMaterialLogoSide, kMaterialLogoSide));
    makeMaterialLogoRound(*m_headerImgV);
    m_headerImgV->setUserInteractionEnabled(true);
    m_headerImgV->setAccessibilityIdentifier("logo");
    m_headerImgV->onTap = [weak] {
        if (auto screen = weak.lock())
            screen->headerImgTap();
    };
    UIImageViewExpandWebCache::setImageWithURL(m_headerImgV,
        school.logo.empty() ? std::nullopt : MyHelper::createImageUrl(school.logo, kMaterialRuleLogo), appImageNamed(kKindergartenPlaceholder));
    card->addSubview(m_headerImgV);
    double y = 20 + kMaterialLogoSide + 15;
    // Name and city are plain labels here and submitBtnAction does not read them, so the copy it
    // sends keeps their old values.
    addMaterialRow(*card, y, "幼儿园名称")->setText(school.fullName);
    m_phoneFiled = addField(*card, y, "联系电话", "phone", school.telephone);
    addMaterialRow(*card, y, "所在城市")->setText(school.city);
    m_addressFiled = addField(*card, y, "详细地址", "address", school.address);
    m_websitFiled = addField(*card, y, "幼儿园网址", "website", school.website);
    m_peopleNumberFiled = addField(*card, y, "孩子人数", "childNum", platform::stringWithFormat("%d", school.childNum));
    auto submit = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    submit->setFrame(CGRect(15, y + 20, width - 30, 44));
    submit->setTitle(std::string("保存"), platform::UIControlStateNormal);
    submit->setTitleColor(UIColor::whiteColor(), platform::UIControlStateNormal);
    submit->setBackgroundColor(kAccentColor);
    submit->addTarget([weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->submitBtnAction();
    }, platform::UIControlEventTouchUpInside);
    card->addSubview(submit);
    // The button ends at y + 64, which leaves a margin of 20 beneath it.
    card->setFrame(CGRect(0, 0, width, y + 84));
    tableView()->setTableHeaderView(card);
    tableView()->setTableFooterView(std::make_shared<platform::UIView>());
    m_phoneFiled->becomeFirstResponder();
}

void EditKinderMaterialViewController::headerImgTap()
{
    auto weak = weakSelf();
    // Indexes follow the order of the titles: 0 is the camera, 1 the library. Any other index, or
    // a refused permission, opens nothing.
    auto sheet = UIActionSheetBuilder::pelk_actionSheetWithTitle(std::string("请选择"), std::nullopt, { "拍一张", "从手机相册选取" },
        std::string("取消"), [weak](platform::UIActionSheet&, long index) {
            auto screen = weak.lock();
            if (!screen)
                return;
            using Source = platform::UIImagePickerControllerSourceType;
            // A device without a camera takes the picture from its library.
            if (index == 0 && MyHelper::hasPermissionForCapture())
                screen->presentPicker(platform::UIImagePickerController::isSourceTypeAvailable(Source::Camera) ? Source::Camera
                                                                                                             : Source::PhotoLibrary);
            else if (index == 1 && MyHelper::hasPermissionForPhotoGallery())
                screen->presentPicker(Source::PhotoLibrary);
        });
    sheet->showInView(view());
}

void EditKinderMaterialViewController::presentPicker(platform::UIImagePickerControllerSourceType source)
{
    auto picker = std::make_shared<platform::UIImagePickerController>();
    picker->setSourceType(source);
    picker->setAllowsEditing(true);
    // The picker reports back through this delegate, so it is set before the picker is presented.
    picker->setDelegate(std::static_pointer_cast<platform::UIImagePickerControllerDelegate>(weakSelf().lock()));
    presentViewController(picker, true);
}

void EditKinderMaterialViewController::imagePickerControllerDidFinishPickingMediaWithInfo(platform::UIImagePickerController& picker,
    const platform::UIImagePickerInfo& info)
{
    // The cropped picture is preferred, and the original serves when there is none. With neither,
    // the earlier choice stays, but the picker still closes.
    auto image = info.editedImage ? info.editedImage : info.originalImage;
    if (image) {
        // Kept only on this screen for now; it is uploaded when the form is submitted, so leaving
        // without saving discards it.
        m_headerImg = image;
        m_headerImgV->setImage(image);
        tableView()->reloadData();
    }
    picker.dismissViewControllerAnimated(true);
}

void EditKinderMaterialViewController::imagePickerControllerDidCancel(platform::UIImagePickerController& picker)
{
    picker.dismissViewControllerAnimated(true);
}

// Checks the count, sends a copy of the record with the four edited fields, and touches the shared
// record only in the success branch. A second tap while a request is running is ignored.
void EditKinderMaterialViewController::submitBtnAction()
{
    if (!m_schoolMessage || m_saving)
        return;
    // A count past what the record holds, or below none, would be saved as
    // another number than the one typed: the principal is told, and the
    // card keeps its count.
    const auto childNum = childNumberFromText(m_peopleNumberFiled->text());
    // Two cases end here: "3000000000" parses to nullopt, and "-5" parses but is negative. An
    // empty field counts as 0 and goes through. The saving flag is not yet set, so the principal
    // can correct the number and submit again.
    if (!childNum || *childNum < 0) {
        platform::CustomAlertView::make(std::nullopt, std::string(kChildNumberRange), std::nullopt, std::string("确定"))->show();
        return;
    }
    // The edits travel in a copy: the shared record (the card, the
    // kindergarten page) takes them only once the service has them.
    auto edited = std::make_shared<SchoolMessage>(*m_schoolMessage);
    edited->telephone = m_phoneFiled->text();
    edited->address = m_addressFiled->text();
    edited->website = m_websitFiled->text();
    edited->childNum = *childNum;
    m_saving = true;
    auto weak = weakSelf();
    // The image is null when no new picture was picked. The handler holds the edited copy itself,
    // because the fields may have changed by the time the answer arrives.
    CloudManager::sharedInstance().asyncPostKindergartenMessageWithImg(m_headerImg, *edited, [weak, edited](bool success, CMErrorPtr) {
        auto screen = weak.lock();
        if (!screen)
            return;
        // Cleared before the result is examined, so that a failed save can be tried again with the
        // text still in the fields.
        screen->m_saving = false;
        if (!success) {
            platform::CustomAlertView::make(std::nullopt, std::string("提交失败"), std::nullopt, std::string("确定"))->show();
            return;
        }
        *screen->m_schoolMessage = *edited;
        // Called after the record has taken the edits and before the alert appears, so the card
        // underneath is already up to date when the editor closes.
        if (screen->SuccessSchoolMsgBlook)
            screen->SuccessSchoolMsgBlook(screen->m_schoolMessage, screen->m_headerImg);
        // The editor closes only when the alert is dismissed. The weak pointer is locked again
        // because the screen may have gone in the meantime.
        platform::CustomAlertView::make(std::nullopt, std::string("修改成功"), std::nullopt, std::string("确定"), [weak](bool, long) {
            if (auto editor = weak.lock())
                if (auto navigation = editor->navigationController())
                    navigation->popViewControllerAnimated(true);
        })->show();
    });
}

}

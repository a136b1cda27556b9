/*
 * Provides two table rows of class contacts: a classmate with picture, name and both parents, and
 * an invited person with a phone number to tap. In each, initialize builds the views once and the
 * configure method fills them for a row, so initialize must have run first. As table cells are
 * reused, configuring writes each text and picture again, also when there is no model.
 */
#include "app/features/members_attendance/class_mate_cells.h"

#include "app/common/app_image.h"

#include "kit/colors.h"
#include "kit/image_web_cache.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/screen.h"

namespace sprout {

namespace {

// A missing parent leaves the prefix standing alone, so the line keeps its place in the row.
std::string parentLine(const char* prefix, const std::shared_ptr<SimpleUserModel>& parent)
{
    return std::string(prefix) + (parent ? parent->userName : std::string());
}

}

// MARK: - ClassMatesCell

ClassMatesCell::ClassMatesCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : BaseClassMateCell(style, std::move(reuseIdentifier))
{
}

// The 40-point picture with radius 20 becomes a circle, and the name below shares its centre at x
// 30. The parents' lines start at 60, clear of both.
void ClassMatesCell::initialize()
{
    m_actualContentView = UIView::make<UIView>(CGRect(0, 0, UIScreen::mainScreen().bounds().width(), 65));
    contentView()->addSubview(m_actualContentView);
    m_headerView = UIView::make<UIImageView>(CGRect(10, 5, 40, 40));
    m_headerView->layer().cornerRadius = 20;
    m_headerView->setClipsToBounds(true);
    m_headerView->setUserInteractionEnabled(true);
    m_headerView->setImage(appImageNamed(kPlaceholder));
    m_nameLabel = UIView::make<UILabel>(CGRect(5, 50, 50, 10));
    m_nameLabel->setTextAlignment(NSTextAlignment::Center);
    m_nameLabel->setFont(UIFont::systemFontOfSize(11));
    m_fatherLabel = UIView::make<UILabel>(CGRect(60, 10, 130, 20));
    m_fatherLabel->setFont(UIFont::systemFontOfSize(14));
    m_motherLabel = UIView::make<UILabel>(CGRect(60, 35, 130, 20));
    m_motherLabel->setFont(UIFont::systemFontOfSize(14));
    for (const auto& view : { std::static_pointer_cast<UIView>(m_headerView), std::static_pointer_cast<UIView>(m_nameLabel),
             std::static_pointer_cast<UIView>(m_fatherLabel), std::static_pointer_cast<UIView>(m_motherLabel) })
        m_actualContentView->addSubview(view);
}

// The pointer comes without its type and the cast does not check it, so the caller must pass a
// ClassChildMember or null; anything else is undefined behaviour.
void ClassMatesCell::configureModel(const std::shared_ptr<void>& model)
{
    configureModel(std::static_pointer_cast<ClassChildMember>(model), 3);
}

// A null model gives an empty name, bare parent prefixes and the placeholder, so nothing of the
// previous classmate stays in a reused row.
void ClassMatesCell::configureModel(const std::shared_ptr<ClassChildMember>& model, int64_t)
{
    m_model = model;
    const std::string picture = model ? model->picture : std::string();
    // The placeholder goes along with each request, and an empty address is passed when
    // createImageUrl yields none.
    UIImageViewExpandWebCache::setImageWithURLStr(m_headerView, MyHelper::createImageUrl(picture, 4).value_or(""),
        appImageNamed(kPlaceholder));
    m_nameLabel->setText(model ? model->displayName : std::string());
    m_fatherLabel->setText(parentLine("爸爸:", model ? model->father : nullptr));
    m_motherLabel->setText(parentLine("妈妈:", model ? model->mother : nullptr));
}

// MARK: - ClassMatesForwardCell

ClassMatesForwardCell::ClassMatesForwardCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : BaseClassMateCell(style, std::move(reuseIdentifier))
{
}

// Must run on a cell that a shared pointer already owns, because the tap handler needs
// shared_from_this; it can't move into the constructor.
void ClassMatesForwardCell::initialize()
{
    setSelectionStyle(UITableViewCellSelectionStyle::None);
    const double width = UIScreen::mainScreen().bounds().width();
    m_actualContentView = UIView::make<UIView>(CGRect(0, 0, width, kHeight));
    m_actualContentView->setBackgroundColor(UIColor::whiteColor());
    m_actualContentView->setUserInteractionEnabled(true);
    contentView()->addSubview(m_actualContentView);
    m_headerImgV = UIView::make<UIImageView>(CGRect(10, 5, 40, 40));
    m_headerImgV->layer().cornerRadius = 20;
    m_headerImgV->setClipsToBounds(true);
    m_nameL = UIView::make<UILabel>(CGRect(60, 10, 130, 40));
    m_nameL->setTextColor(kDarkTextColor);
    m_nameL->setFont(UIFont::systemFontOfSize(14));
    // Placed from the right edge: on a screen 375 wide it runs from 235 to 365, which leaves a
    // margin of 10.
    m_phoneL = UIView::make<UILabel>(CGRect(width - 140, 10, 130, 40));
    m_phoneL->setTextColor(UIColor::rgb(64, 177, 253));
    m_phoneL->setFont(UIFont::systemFontOfSize(15));
    m_phoneL->setTextAlignment(NSTextAlignment::Center);
    // Labels ignore touches by default, so without this the tap recogniser added below would never
    // fire.
    m_phoneL->setUserInteractionEnabled(true);
    // The cell owns the label and the label its recogniser, so a strong pointer in the handler
    // would keep the cell alive for good.
    std::weak_ptr<ClassMatesForwardCell> weak = std::static_pointer_cast<ClassMatesForwardCell>(shared_from_this());
    m_phoneL->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UITapGestureRecognizer&) {
        if (auto cell = weak.lock())
            cell->phoneTapAction();
    }));
    m_actualContentView->addSubview(m_headerImgV);
    m_actualContentView->addSubview(m_nameL);
    m_actualContentView->addSubview(m_phoneL);
}

// Texts are emptied before the null check, so a reused row without an invite shows no old name or
// number. The picture is the placeholder for every invite.
void ClassMatesForwardCell::configCellWithTeacherinvitePO(const std::shared_ptr<TeacherInviteModel>& invite)
{
    m_invite = invite;
    // The width is read again for each row, so the content follows the screen's present width and
    // not the one at creation.
    m_actualContentView->setFrame(CGRect(0, 0, UIScreen::mainScreen().bounds().width(), kHeight));
    m_nameL->setText("");
    m_phoneL->setText("");
    m_headerImgV->setImage(appImageNamed(ClassMatesCell::kPlaceholder));
    if (!invite)
        return;
    m_nameL->setText(invite->inviteeUserName);
    m_phoneL->setText(invite->inviteePhone);
}

// Hands over the text the label shows, which is empty when the row has no invite, so the receiver
// must expect an empty number. Without a block the tap does nothing.
void ClassMatesForwardCell::phoneTapAction()
{
    if (phoneNumberBlock)
        phoneNumberBlock(m_phoneL->text());
}

}

/*
 * Builds and fills one staff row: picture, name, tappable phone number and up to two operation
 * buttons. The views are created once, in initialize, with the buttons hidden; configureModel then
 * fills them for a user and shows the buttons that fit the section, and layoutSubviews gives the
 * name the room that is left. A button tap goes through btnAction, which turns the tag back into a
 * StaffOperation and hands it to operationHander with the user and index path of the last
 * configureModel call.
 */
#include "app/features/school_setup/add_teacher_cell.h"

#include "app/common/app_image.h"

#include "kit/image_web_cache.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"

#include <algorithm>

namespace sprout {

// No views are built here: initialize needs shared_from_this, which works only once a shared_ptr
// owns the cell.
AddTeacherCell::AddTeacherCell(UITableViewCellStyle style, std::string reuseIdentifier)
    : LMTableViewCell(style, std::move(reuseIdentifier))
{
}

std::shared_ptr<UIButton> AddTeacherCell::getGeneralBtnWithTag(int64_t tag, const std::string& title)
{
    auto button = UIButton::buttonWithType(UIButtonType::Custom);
    // The tag is the button's only link to its operation; btnAction reads it back.
    button->setTag(tag);
    button->setHidden(true);
    button->setTitle(title, UIControlStateNormal);
    button->setTitleFont(UIFont::systemFontOfSize(15));
    button->setTitleColor(UIColor::rgb(78, 101, 149), UIControlStateNormal);
    // The buttons live as long as the cell's content view; the cell is
    // reached weakly all the same, as a reused cell may outlive a table.
    std::weak_ptr<AddTeacherCell> weak = std::static_pointer_cast<AddTeacherCell>(shared_from_this());
    button->addTarget([weak](UIControl& sender) {
        if (auto cell = weak.lock())
            cell->btnAction(sender);
    },
        UIControlEventTouchUpInside);
    contentView()->addSubview(button);
    return button;
}

void AddTeacherCell::initialize()
{
    m_headerView = UIView::make<UIImageView>(CGRect(15, 10, 40, 40));
    m_headerView->setImage(appImageNamed("parent_default_header@2x"));
    m_nameLabel = UIView::make<UILabel>();
    m_phoneLabel = UIView::make<UILabel>();
    m_phoneLabel->setFont(UIFont::systemFontOfSize(15));
    m_phoneLabel->setTextColor(UIColor { 0, 0, 0, 0.5 });
    // A label ignores touches by default, so without this the tap recognizer below would never
    // fire.
    m_phoneLabel->setUserInteractionEnabled(true);
    std::weak_ptr<AddTeacherCell> weak = std::static_pointer_cast<AddTeacherCell>(shared_from_this());
    m_phoneLabel->addGestureRecognizer(std::make_shared<UITapGestureRecognizer>([weak](UITapGestureRecognizer&) {
        if (auto cell = weak.lock())
            cell->phoneAction();
    }));
    contentView()->addSubview(m_headerView);
    contentView()->addSubview(m_nameLabel);
    contentView()->addSubview(m_phoneLabel);
    // The offsets 0 to 3 must equal the StaffOperation values, as btnAction casts the offset
    // straight to the enum.
    m_cancleMasterBtn = getGeneralBtnWithTag(kFirstButtonTag, "[取消园长]");
    m_moveTeacherBtn = getGeneralBtnWithTag(kFirstButtonTag + 1, "[移出]");
    m_adjustTeacherBtn = getGeneralBtnWithTag(kFirstButtonTag + 2, "[调整]");
    m_deleteTeacherBtn = getGeneralBtnWithTag(kFirstButtonTag + 3, "[删除帐号]");
}

void AddTeacherCell::layoutSubviews()
{
    LMTableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double height = contentView()->bounds().height();
    m_headerView->setFrame(CGRect(15, 10, 40, 40));
    const double middle = (height - 40) / 2;
    // Shares its place with the delete button, which works because configureModel never shows
    // both.
    m_cancleMasterBtn->setFrame(CGRect(width - 10 - 80, middle, 80, 40));
    m_adjustTeacherBtn->setFrame(CGRect(width - 10 - 60, middle, 60, 40));
    m_moveTeacherBtn->setFrame(CGRect(width - 10 - 60 - 20 - 60, middle, 60, 40));
    m_deleteTeacherBtn->setFrame(CGRect(width - 10 - 80, middle, 80, 40));
    // A long name stops 10 before the first button shown, so it is cut
    // with "…" there rather than drawn under the buttons' titles.
    double nameEnd = width - 10;
    // In a class row 320 wide the move button starts at 170 and the adjust button at 250, so the
    // name ends at 160 and is 95 wide.
    for (const auto* shown : { &m_cancleMasterBtn, &m_moveTeacherBtn, &m_adjustTeacherBtn, &m_deleteTeacherBtn })
        if (!(*shown)->isHidden())
            nameEnd = std::min(nameEnd, (*shown)->frame().minX() - 10);
    // The lower bound keeps the width from going negative while the content view is still very
    // narrow.
    m_nameLabel->setFrame(CGRect(65, 15, std::max(0.0, nameEnd - 65), 25));
    m_phoneLabel->setFrame(CGRect(65, 30, 150, 15));
}

std::shared_ptr<UIButton> AddTeacherCell::button(StaffOperation kind) const
{
    switch (kind) {
    case StaffOperation::CancelMaster:
        return m_cancleMasterBtn;
    case StaffOperation::RemoveTeacher:
        return m_moveTeacherBtn;
    case StaffOperation::AdjustClasses:
        return m_adjustTeacherBtn;
    case StaffOperation::DeleteAccount:
        return m_deleteTeacherBtn;
    }
    return nullptr;
}

void AddTeacherCell::configureModel(const std::shared_ptr<SimpleUserModel>& user, StaffSectionType type, const NSIndexPath& indexPath)
{
    if (!user)
        return;
    m_tempModel = user;
    m_tempIndexPath = indexPath;
    m_phoneNumber = user->userPhone;
    m_nameLabel->setText(user->userName);
    m_phoneLabel->setText(user->userPhone);
    UIImageViewExpandWebCache::setImageWithURLStr(m_headerView, MyHelper::createImageUrl(user->userPicture, 3).value_or(""),
        appImageNamed("parent_default_header@2x"));
    auto show = [this](bool master, bool move, bool adjust, bool remove) {
        m_cancleMasterBtn->setHidden(!master);
        m_moveTeacherBtn->setHidden(!move);
        m_adjustTeacherBtn->setHidden(!adjust);
        m_deleteTeacherBtn->setHidden(!remove);
    };
    // One's own row is tested first, so the section type cannot bring its buttons back.
    if (MyHelper::isCurrentUser(user->userId))
        show(false, false, false, false);
    else if (type == StaffSectionType::Principals)
        show(true, false, false, false);
    else if (type == StaffSectionType::Class)
        show(false, true, true, false);
    else if (type == StaffSectionType::Unassigned)
        show(false, false, false, true);
    // The name's width depends on which buttons are hidden, so a reused cell must be laid out
    // again.
    setNeedsLayout();
}

void AddTeacherCell::btnAction(UIControl& sender)
{
    // Tag 1001 gives 1, RemoveTeacher; the range check below keeps other tags from being cast to a
    // value the enum lacks.
    const int64_t kind = sender.tag() - kFirstButtonTag;
    if (kind < 0 || kind > 3 || !operationHander || !m_tempModel)
        return;
    operationHander(static_cast<StaffOperation>(kind), m_tempModel, m_tempIndexPath);
}

void AddTeacherCell::phoneAction()
{
    if (phoneNumberHandler)
        phoneNumberHandler(m_phoneNumber);
}

}

/*
 * Lays out the rows of a child's page and fills them from the child's data. Fixed subviews are
 * created once, by the constructors or, for the family row, by make(); the configuration methods
 * then rewrite texts, pictures and visibility. Since a table hands the same cell out for different
 * data, they also undo what an earlier call left: hidden slots are shown again, and thumbnails,
 * parent pictures and interest labels are removed before new ones are added. Taps in the family
 * row come back through the state its last configuration stored.
 */
#include "app/features/growth_record/child_info_cells.h"

#include "app/common/app_image.h"

#include "kit/image_web_cache.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/model/child_records.h"
#include "core/model/member_records.h"

#include "platform/ui/color.h"
#include "platform/ui/screen.h"

#include <cmath>

namespace sprout {

namespace {

// Read afresh at each call, but a view placed in a constructor keeps the position worked out from
// the width at that moment.
double childInfoWidth() { return platform::UIScreen::mainScreen().bounds().size.width; }

std::shared_ptr<UILabel> infoLabel(const std::shared_ptr<platform::UIView>& into, const CGRect& frame, double size)
{
    auto label = std::make_shared<UILabel>(frame);
    label->setFont(UIFont::systemFontOfSize(size));
    into->addSubview(label);
    return label;
}

std::shared_ptr<UIImageView> infoImage(const std::shared_ptr<platform::UIView>& into, const CGRect& frame, const char* name)
{
    auto view = std::make_shared<UIImageView>(frame);
    view->setImage(appImageNamed(name));
    into->addSubview(view);
    return view;
}

// At a width of 375 the arrow runs from x = 350 to 360, which leaves 15 to the right edge.
std::shared_ptr<UIImageView> rowArrow(const std::shared_ptr<platform::UIView>& into)
{
    return infoImage(into, { childInfoWidth() - 25, 20, 10, 15 }, "arrow_right");
}

// The first character (code point) of a text.
std::string firstCharacter(const std::string& text)
{
    if (text.empty())
        return {};
    const auto lead = static_cast<unsigned char>(text[0]);
    // The UTF-8 lead byte tells how many bytes the character takes: 0x41 means one, 0xE9 means
    // three. Cutting after a single byte would leave half a character; the min() below covers a
    // text that ends too early.
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    return text.substr(0, std::min(length, text.size()));
}

}

BaseMsgCell::BaseMsgCell(platform::UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
    auto content = contentView();
    headerImg = infoImage(content, { 15, 18, 70, 70 }, "child_header_default");
    name = infoLabel(content, { 100, 15, 150, 22 }, 17);
    gender = infoLabel(content, { 100, 40, 40, 18 }, 13);
    birthDay = infoLabel(content, { 140, 40, 130, 18 }, 13);
    animal = infoLabel(content, { 100, 64, 40, 18 }, 13);
    constellation = infoLabel(content, { 140, 64, 100, 18 }, 13);
    arrow = rowArrow(content);
}

void BaseMsgCell::configCellWithChildDetailModel(const ChildDetailModel& model, bool isMine)
{
    arrow->setHidden(!isMine);
    // Half the width of 70 gives a radius of 35 and so a circle. The radius cuts the picture off
    // just because clipping is switched on as well.
    headerImg->layer().cornerRadius = headerImg->frame().size.width / 2;
    headerImg->setClipsToBounds(true);
    UIImageViewExpandWebCache::setImageWithURL(headerImg, MyHelper::createImageUrl(model.picture, 4), appImageNamed("child_header_default"));
    name->setText(model.displayName);
    // Zero is the one value shown as 女; any other number shows 男.
    gender->setText(model.gender != 0 ? "男" : "女");
    // A negative birthday means that there is no date to show. The three labels are emptied, not
    // skipped, because a reused cell would go on showing the previous child's date and signs. Zero
    // counts as a real date.
    if (model.birthday < 0) {
        birthDay->setText("");
        animal->setText("");
        constellation->setText("");
        return;
    }
    birthDay->setText(DateHelper::formaterDate(static_cast<double>(model.birthday), 3));
    // Dividing and multiplying by 1000 drops the milliseconds: 1500999 becomes 1500000. The lunar
    // text and the constellation below both start from this whole second.
    const Date born = DateHelper::dateWithMilliseconds(static_cast<double>(model.birthday / 1000 * 1000));
    animal->setText(firstCharacter(MyHelper::LunarForSolar(born)));
    constellation->setText(MyHelper::getAstroWithMonth(static_cast<int32_t>(DateHelper::month(born)), static_cast<int32_t>(DateHelper::day(born))) + "座");
}

AddKindergartenCell::AddKindergartenCell(platform::UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
    titleImg = infoImage(contentView(), { 15, 18, 25, 25 }, "kindergarten_title");
    titleLabel = infoLabel(contentView(), { 50, 15, 200, 30 }, 15);
    rowArrow(contentView());
}

void AddKindergartenCell::configCellWithChildDetailModel(const ChildDetailModel& model)
{
    titleImg->layer().cornerRadius = 2;
    titleImg->setClipsToBounds(true);
    // A classId above zero means the child already belongs to a class, so the row offers the
    // kindergarten itself; otherwise it offers to join one.
    titleLabel->setText(model.classId > 0 ? "我的幼儿园" : "加入幼儿园");
}

RecordCell::RecordCell(platform::UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
    titleImg = infoImage(contentView(), { 15, 18, 25, 25 }, "record_title");
    infoLabel(contentView(), { 50, 15, 200, 30 }, 15)->setText("成长记");
    arrow = rowArrow(contentView());
}

double RecordCell::configCellImgWithChildIdImgArr(const std::vector<std::shared_ptr<ChildRecordPicture>>& pictures, bool isMine)
{
    titleImg->layer().cornerRadius = 2;
    titleImg->setClipsToBounds(true);
    arrow->setHidden(isMine);
    // The width is shared out as 17 on the left, 25 on the right, two gaps of 25 and three
    // squares. At 375 a side is 283 / 3, about 94.3, and the third square starts near 255.7 and
    // ends at 350.
    const double side = (childInfoWidth() - 17 - 25 - 50) / 3;
    for (int64_t i = 0; i < 3; ++i) {
        // The old thumbnail is found by its tag and removed first; otherwise each configuration
        // would stack three more views on the cell.
        if (auto old = contentView()->viewWithTag(kFirstThumbnailTag + i))
            old->removeFromSuperview();
        auto thumbnail = std::make_shared<UIImageView>(CGRect { 17 + static_cast<double>(i) * (side + 25), 60, side, side });
        thumbnail->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
        thumbnail->setClipsToBounds(true);
        thumbnail->setTag(kFirstThumbnailTag + i);
        auto placeholder = appImageNamed("family_record_placeholder.png");
        // A missing or null picture leaves the placeholder in its place, so three squares are
        // shown even for an empty list. Pictures after the third are ignored.
        if (i < static_cast<int64_t>(pictures.size()) && pictures[static_cast<size_t>(i)])
            UIImageViewExpandWebCache::setImageWithURL(thumbnail, MyHelper::createImageUrl(pictures[static_cast<size_t>(i)]->picture, 3), placeholder);
        else
            thumbnail->setImage(placeholder);
        contentView()->addSubview(thumbnail);
    }
    // The square, the 60 above it and 20 below: about 174.3 at a width of 375.
    return side + 60 + 20;
}

FamilyCell::FamilyCell(platform::UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
}

// Builds the subviews outside the constructor because the button actions need a weak pointer to
// the cell, and that exists only once a shared_ptr owns it. A cell made with the constructor alone
// has null slots and labels, which configCell() would dereference.
std::shared_ptr<FamilyCell> FamilyCell::make(std::string reuseIdentifier)
{
    auto cell = std::make_shared<FamilyCell>(platform::UITableViewCellStyle::Default, std::move(reuseIdentifier));
    auto content = cell->contentView();
    cell->titleImg = infoImage(content, { 15, 10, 25, 25 }, "family_title");
    infoLabel(content, { 50, 5, 200, 30 }, 15)->setText("家庭成员");
    // The cell owns its buttons and the buttons own their actions, so a strong pointer here would
    // form a cycle and the cell would never be freed.
    std::weak_ptr<FamilyCell> weak = cell;
    // Places one 60 by 60 button and binds it to a member function. The helper itself captures by
    // reference, which holds because it runs only inside make(); the action stored in the button
    // captures by value.
    auto slot = [&](double x, int64_t tag, void (FamilyCell::*action)()) {
        auto button = std::make_shared<platform::UIButton>(CGRect { x, 45, 60, 60 });
        button->setTag(tag);
        button->setAccessibilityIdentifier(tag == kFatherTag ? "father_slot" : "mother_slot");
        button->addTarget([weak, action](platform::UIControl&) {
            if (auto strong = weak.lock())
                ((*strong).*action)();
        }, platform::UIControlEventTouchUpInside);
        content->addSubview(button);
        return button;
    };
    cell->relationBtn_one = slot(30, kFatherTag, &FamilyCell::currentParentBtnAction);
    cell->relationBtn_two = slot(120, kMotherTag, &FamilyCell::addRealtionBtnAction);
    cell->relationLabel_0ne = infoLabel(content, { 30, 110, 60, 20 }, 13);
    cell->relationLabel_0ne->setTextAlignment(platform::NSTextAlignment::Center);
    cell->relationLabel_two = infoLabel(content, { 120, 110, 60, 20 }, 13);
    cell->relationLabel_two->setTextAlignment(platform::NSTextAlignment::Center);
    return cell;
}

// Empties a slot for reuse: parent pictures are subviews, while the add mark is the background
// image, so both have to go. The loop walks a copy because removing a view changes the slot's own
// list.
void FamilyCell::clearSlot(const std::shared_ptr<platform::UIButton>& slot)
{
    for (const auto& view : std::vector<std::shared_ptr<platform::UIView>>(slot->subviews()))
        if (std::dynamic_pointer_cast<UIImageView>(view))
            view->removeFromSuperview();
    slot->setBackgroundImage(nullptr, platform::UIControlStateNormal);
}

// Adds a picture on top of whatever the slot holds, so clearSlot() has to come first. Both slots
// have the same size, which lets the first one's frame serve for either.
void FamilyCell::showParent(const std::shared_ptr<platform::UIButton>& slot, const SimpleUserModel& parent)
{
    auto picture = std::make_shared<UIImageView>(CGRect { 0, 0, relationBtn_one->frame().size.width, relationBtn_one->frame().size.height });
    // Touches pass through the picture to the button beneath; the tap action belongs to the
    // button.
    picture->setUserInteractionEnabled(false);
    UIImageViewExpandWebCache::setImageWithURL(picture, MyHelper::createImageUrl(parent.userPicture, 4), appImageNamed("parent_default_header.png"));
    slot->addSubview(picture);
}

// Fills the two slots. With isMine set both stay visible, and a missing parent gets the add mark.
// Without it there is nothing to add, so missing parents are hidden and a mother without a father
// moves into the first slot. The profiles and flags stored here decide later what a tap does.
void FamilyCell::configCell(const ChildDetailModel& model, bool isMine)
{
    m_isMine = isMine;
    m_fatherProfile = model.father;
    m_motherProfile = model.mother;
    m_isFatherHave = false;
    m_isMotherHave = false;
    titleImg->layer().cornerRadius = 2;
    titleImg->setClipsToBounds(true);
    // Back to a common start: an earlier call may have hidden a slot or left a picture or an add
    // mark in it.
    for (const auto& slot : { relationBtn_one, relationBtn_two }) {
        clearSlot(slot);
        slot->layer().cornerRadius = 5;
        slot->setClipsToBounds(true);
        slot->setHighlighted(false);
        slot->setHidden(false);
    }
    relationLabel_0ne->setHidden(false);
    relationLabel_two->setHidden(false);
    auto addMark = appImageNamed("添加妈妈时");
    if (m_fatherProfile) {
        m_isFatherHave = true;
        showParent(relationBtn_one, *m_fatherProfile);
        relationLabel_0ne->setText("爸爸");
    } else if (isMine) {
        relationBtn_one->setBackgroundImage(addMark, platform::UIControlStateNormal);
        relationLabel_0ne->setText("爸爸");
    } else {
        // Only the mother can be shown here, and she takes slot one. m_isMotherHave stays false
        // because it speaks of slot two; judgeRrelationBtn() handles this case under the father's
        // tag.
        relationBtn_two->setHidden(true);
        relationLabel_two->setHidden(true);
        if (m_motherProfile) {
            showParent(relationBtn_one, *m_motherProfile);
            relationLabel_0ne->setText("妈妈");
        } else {
            relationBtn_one->setHidden(true);
            relationLabel_0ne->setHidden(true);
        }
        // Going on would fill the hidden second slot with the mother as well and set
        // m_isMotherHave.
        return;
    }
    if (m_motherProfile) {
        m_isMotherHave = true;
        showParent(relationBtn_two, *m_motherProfile);
        relationLabel_two->setText("妈妈");
    } else if (isMine) {
        relationBtn_two->setBackgroundImage(addMark, platform::UIControlStateNormal);
        relationLabel_two->setText("妈妈");
    } else {
        relationBtn_two->setHidden(true);
        relationLabel_two->setHidden(true);
    }
}

void FamilyCell::currentParentBtnAction()
{
    // Set before the call, because judgeRrelationBtn() takes the relation word from this member
    // and not from the tag.
    m_matherOrFather = 1;
    judgeRrelationBtn(kFatherTag);
}

void FamilyCell::addRealtionBtnAction()
{
    m_matherOrFather = 2;
    judgeRrelationBtn(kMotherTag);
}

// Turns a tap into one of two callbacks: a known parent is opened, a missing one is invited by
// relation word. The tag picks the slot. In slot one, no father and m_isMine false means that the
// mother is on show there, so her profile is opened; it is null if there is no mother either.
void FamilyCell::judgeRrelationBtn(int64_t tag)
{
    const std::string relation = m_matherOrFather == 1 ? "爸爸" : m_matherOrFather == 2 ? "妈妈" : "";
    auto open = [this](const std::shared_ptr<SimpleUserModel>& parent) {
        if (CurrentParentBlook)
            CurrentParentBlook(parent);
    };
    // relation is captured by reference, so this lambda must not be stored beyond the method.
    auto invite = [this, &relation] {
        if (AlertBlook)
            AlertBlook(relation);
    };
    if (tag == kFatherTag) {
        if (m_isFatherHave)
            open(m_fatherProfile);
        else if (m_isMine)
            invite();
        else
            open(m_motherProfile);
    } else if (tag == kMotherTag) {
        // m_isMine needs no test here: configCell() hides this slot when m_isMine is false and it
        // has no mother to show, so a touch cannot reach it then.
        if (m_isMotherHave)
            open(m_motherProfile);
        else
            invite();
    }
}

InterestCell::InterestCell(platform::UITableViewCellStyle style, std::string reuseIdentifier)
    : UITableViewCell(style, std::move(reuseIdentifier))
{
    titleImg = infoImage(contentView(), { 15, 18, 25, 25 }, "interest_title");
    infoLabel(contentView(), { 50, 15, 200, 30 }, 15)->setText("兴趣爱好");
    arrow = rowArrow(contentView());
}

// Splits the comma-separated interests and lays them out three to a row, returning the height the
// row needs for them.
double InterestCell::configInterestWithChildDetailModel(const ChildDetailModel& model, bool isMine)
{
    titleImg->layer().cornerRadius = 2;
    titleImg->setClipsToBounds(true);
    arrow->setHidden(!isMine);
    // The number of labels differs from child to child, so they share one tag and are swept out
    // together. The copy keeps the loop valid while views are removed.
    for (const auto& view : std::vector<std::shared_ptr<platform::UIView>>(contentView()->subviews()))
        if (view->tag() == kInterestTag)
            view->removeFromSuperview();
    std::vector<std::string> interests;
    size_t start = 0;
    const std::string& text = model.interesting;
    // Empty pieces are dropped: "a,,b," gives a and b. After a closing comma start equals the
    // text's length, where substr() is still allowed and yields one last empty piece before the
    // break.
    while (start <= text.size()) {
        const size_t comma = text.find(',', start);
        std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!piece.empty())
            interests.push_back(std::move(piece));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    if (interests.empty())
        return 65;
    // Four interests need two rows, so the height becomes 65 + 120 = 185.
    const double rows = std::ceil(static_cast<double>(interests.size()) / 3.0);
    // 25 at each side and two gaps of 20 are taken off first; a width of 375 leaves 95 for each
    // label.
    const double width = (childInfoWidth() - 50 - 40) / 3;
    for (size_t i = 0; i < interests.size(); ++i) {
        // The fifth interest has i = 4, so column 1 and row 1: x = 25 + 115 = 140 and y = 125 at a
        // width of 375.
        const double column = static_cast<double>(i % 3);
        const double row = static_cast<double>(i / 3);
        auto label = std::make_shared<UILabel>(CGRect { 25 + column * (width + 20), 65 + row * 60, width, 40 });
        label->setText(interests[i]);
        label->setFont(UIFont::systemFontOfSize(14));
        label->setTextAlignment(platform::NSTextAlignment::Center);
        label->setTextColor(UIColor::white(112.0 / 255));
        // Half the label's height of 40, which rounds the ends fully.
        label->layer().cornerRadius = 20;
        label->layer().borderWidth = 1;
        label->layer().borderColor = UIColor::white(0.8);
        label->setClipsToBounds(true);
        label->setTag(kInterestTag);
        contentView()->addSubview(label);
    }
    return 65 + rows * 60;
}

}

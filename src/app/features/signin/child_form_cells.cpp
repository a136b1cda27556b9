/*
 * Builds the rows of a child form (picture, name, birthday, sex, relationship and interests) and
 * the small list in which a relationship is chosen. The cells create their views in initialize and
 * are filled by a separate configure call, which may come again when a cell is reused. User input
 * leaves a cell through its block, and an unset block is skipped. The interests row also works out
 * its own height, which depends on how many names it is given.
 */
#include "app/features/signin/child_form_cells.h"

#include "app/common/app_image.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"

#include "kit/custom_picker_view.h"
#include "kit/image_web_cache.h"

#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"

#include <cmath>
#include <set>

namespace sprout {

namespace {

constexpr double kChildCellHeight = 49;
// A label height of 40 plus a gap of 20 to the next row.
constexpr double kInterestRowPitch = 60;
constexpr double kBirthdayPanelHeight = 216;

double childFormScreenWidth() { return platform::UIScreen::mainScreen().bounds().size.width; }

// Gives a cell a shared_ptr of its own type for use as an action target. The cell must already be
// owned by a shared_ptr, so this can't be called from a constructor; the cells call it from
// initialize or later.
template<typename Cell>
std::shared_ptr<Cell> childCellSelf(Cell& cell)
{
    return std::static_pointer_cast<Cell>(cell.shared_from_this());
}

}

// The picture.

void BabyHeaderImgCell::initialize()
{
    const CGRect frame((childFormScreenWidth() - 80) / 2, 15, 80, 80);
    m_pictureView = std::make_shared<UIImageView>(frame);
    // The button has the same frame as the picture view and is added after it, so it lies on top:
    // it takes the taps and, while it has no background image, lets the picture show through.
    m_headerImgBtn = std::make_shared<UIButton>(frame);
    m_headerImgBtn->setAccessibilityIdentifier("headerImgBtn");
    contentView()->addSubview(m_pictureView);
    contentView()->addSubview(m_headerImgBtn);
    m_headerImgBtn->addTarget(targetAction(childCellSelf(*this), &BabyHeaderImgCell::headerImgBtnAction), UIControlEventTouchUpInside);
}

// Chooses between two layers. A freshly picked image goes on the button and covers the picture
// view; otherwise the button is cleared and the child's stored picture is loaded underneath.
void BabyHeaderImgCell::configHeaderImgWithChildDetailModel(const std::shared_ptr<ChildDetailModel>& model, bool haveHeaderSelectImg,
    const std::function<UIImagePtr()>& retBlook)
{
    for (auto* round : { static_cast<UIView*>(m_headerImgBtn.get()), static_cast<UIView*>(m_pictureView.get()) }) {
        // Half the width of 80 gives a radius of 40, which makes the square a circle once it is
        // clipped.
        round->layer().cornerRadius = round->frame().size.width / 2;
        round->setClipsToBounds(true);
    }
    if (haveHeaderSelectImg) {
        // If the block is unset or returns no image, the button keeps the background it had, and
        // the stored picture isn't loaded either.
        if (auto picked = retBlook ? retBlook() : nullptr)
            m_headerImgBtn->setBackgroundImage(picked, UIControlStateNormal);
        return;
    }
    // Without this, an image picked earlier would still cover the picture loaded below.
    m_headerImgBtn->setBackgroundImage(nullptr, UIControlStateNormal);
    // No model, or no address made from its picture, ends up as "" with the placeholder passed
    // along.
    auto address = model ? MyHelper::createImageUrl(model->picture, 4) : std::nullopt;
    UIImageViewExpandWebCache::setImageWithURLStr(m_pictureView, address.value_or(""), appImageNamed("头像.png"));
}

void BabyHeaderImgCell::headerImgBtnAction()
{
    if (HeaderImgBlook)
        HeaderImgBlook();
}

// The name.

void NameCell::initialize()
{
    auto title = std::make_shared<UILabel>(CGRect(15, 0, 80, kChildCellHeight));
    title->setText("名字");
    contentView()->addSubview(title);
    m_nameTF = std::make_shared<UITextField>(CGRect(100, 5, childFormScreenWidth() - 115, 39));
    m_nameTF->setAccessibilityIdentifier("nameTF");
    m_nameTF->setPlaceholder(std::string("请输入孩子名字"));
    // This shared_ptr shares ownership with the cell but points at its text field delegate part,
    // so no separate delegate object is needed.
    m_nameTF->setDelegate(std::shared_ptr<platform::UITextFieldDelegate>(shared_from_this(), this));
    contentView()->addSubview(m_nameTF);
}

// May be called again for a reused cell. The target is added on the first call only, as a second
// one could report each edit twice.
void NameCell::configNameWithDisplayName(const std::string& displayName, bool childProfileNull)
{
    if (!m_registered) {
        // A reused cell keeps its one registration.
        m_nameTF->addTarget(targetAction(childCellSelf(*this), &NameCell::textFieldEditChanged), UIControlEventEditingChanged);
        m_registered = true;
    }
    // Without a profile the field is left alone, so text already typed survives a reload.
    if (!childProfileNull)
        m_nameTF->setText(displayName);
}

// Reports the whole text after each edit, not just the character typed, so the receiver can simply
// overwrite its value.
void NameCell::textFieldEditChanged()
{
    if (TextFiieldBlook)
        TextFiieldBlook(m_nameTF->text());
}

// Giving up first responder is what closes the keyboard when return is pressed.
bool NameCell::textFieldShouldReturn(UITextField& field)
{
    field.resignFirstResponder();
    return true;
}

void NameCell::textFieldDidEndEditing(UITextField& field)
{
    field.resignFirstResponder();
}

// The birthday.

void BirthdayCell::initialize()
{
    auto title = std::make_shared<UILabel>(CGRect(15, 0, 80, kChildCellHeight));
    title->setText("生日");
    contentView()->addSubview(title);
    m_birthTF = std::make_shared<UITextField>(CGRect(100, 5, childFormScreenWidth() - 115, 39));
    m_birthTF->setAccessibilityIdentifier("birthTF");
    m_birthTF->setPlaceholder(std::string("请选择孩子生日"));
    contentView()->addSubview(m_birthTF);
}

// Puts a date picker in place of the keyboard. Each call makes a new picker around the new block,
// so a refilled cell reports to its latest caller. The field's text is set from the birthday only
// when there is a child model.
void BirthdayCell::configBirthDay(int64_t birthday, bool childDetailModelNull, std::function<void(const std::string&)> blook)
{
    if (!childDetailModelNull)
        m_birthTF->setText(DateHelper::formaterDate(double(birthday), 3));
    // The field holds the picker and the picker holds the block, so a strong pointer to the field
    // would form a cycle.
    std::weak_ptr<UITextField> weakField = m_birthTF;
    m_birthTF->setInputView(CustomPickerView::initWithFrame(CGRect(0, 0, childFormScreenWidth(), kBirthdayPanelHeight),
        CustomPickerView::kDateType, {},
        [weakField, blook = std::move(blook)](bool cancelled, const std::optional<std::string>& text) {
            auto field = weakField.lock();
            if (!field)
                return;
            // Comes before the cancel check, so the panel closes on cancel as well; only then is
            // an empty or missing date ignored.
            field->resignFirstResponder();
            if (cancelled || !text || text->empty())
                return;
            field->setText(*text);
            // Setting the text from code doesn't count as an edit by the user, so the new date has
            // to be reported by hand.
            if (blook)
                blook(field->text());
        }));
}

// The sex.

void SexCell::initialize()
{
    auto title = std::make_shared<UILabel>(CGRect(15, 0, 80, kChildCellHeight));
    title->setText("性别");
    contentView()->addSubview(title);
    m_girlBtn = UIButton::buttonWithType(UIButtonType::System, CGRect(100, 9, 70, 31));
    m_girlBtn->setTitle(std::string("女孩"), UIControlStateNormal);
    // The tags 1 and 2 only tell the buttons apart and aren't gender values: the girl button has
    // tag 1 and reports 0, the boy button has tag 2 and reports 1.
    m_girlBtn->setTag(1);
    m_boyBtn = UIButton::buttonWithType(UIButtonType::System, CGRect(190, 9, 70, 31));
    m_boyBtn->setTitle(std::string("男孩"), UIControlStateNormal);
    m_boyBtn->setTag(2);
    auto self = childCellSelf(*this);
    for (const auto& button : { m_girlBtn, m_boyBtn }) {
        button->addTarget(targetAction(self, &SexCell::sexBtnAction), UIControlEventTouchUpInside);
        contentView()->addSubview(button);
    }
}

// Only 1 selects the boy button; any other value, such as 0, selects the girl button, so exactly
// one of them is selected afterwards.
void SexCell::setBtnImageWithChildGender(int64_t gender)
{
    for (const auto& button : { m_girlBtn, m_boyBtn }) {
        button->setImage(appImageNamed("性别未选中"), UIControlStateNormal);
        button->setImage(appImageNamed("性别选中"), UIControlStateSelected);
    }
    m_boyBtn->setSelected(gender == 1);
    m_girlBtn->setSelected(gender != 1);
}

// Selects the tapped button and clears the other, then reports 0 for the girl and 1 for the boy.
// The report is sent even if the tapped button was already selected.
void SexCell::sexBtnAction(UIControl& sender)
{
    int64_t gender = 0;
    if (sender.tag() == 1) {
        m_girlBtn->setSelected(true);
        m_boyBtn->setSelected(false);
    } else if (sender.tag() == 2) {
        m_boyBtn->setSelected(true);
        m_girlBtn->setSelected(false);
        gender = 1;
    }
    if (sexBlock)
        sexBlock(gender);
}

// The relationship.

void RelationsshipYouAndBabyCell::initialize()
{
    auto title = std::make_shared<UILabel>(CGRect(15, 0, 120, kChildCellHeight));
    title->setText("与孩子关系");
    contentView()->addSubview(title);
    const double width = childFormScreenWidth();
    m_realationshipLabel = std::make_shared<UILabel>(CGRect(width - 115, 0, 100, kChildCellHeight));
    m_realationshipLabel->setTextAlignment(NSTextAlignment::Right);
    // The label and the arrow overlap at the right edge, so one is shown at a time: the arrow
    // until a relationship is known, then the text.
    m_realationshipLabel->setHidden(true);
    m_imgArrow = std::make_shared<UIImageView>(CGRect(width - 25, 17, 8, 15));
    m_imgArrow->setImage(appImageNamed("arrow_right"));
    contentView()->addSubview(m_realationshipLabel);
    contentView()->addSubview(m_imgArrow);
}

// Asks the block for the text once, during the call. With no block or no value the row stays as it
// is, so an earlier relationship isn't cleared.
void RelationsshipYouAndBabyCell::setRelationshipWithBlook(const std::function<std::optional<std::string>()>& blook)
{
    auto relationship = blook ? blook() : std::nullopt;
    if (!relationship)
        return;
    m_realationshipLabel->setText(*relationship);
    m_realationshipLabel->setHidden(false);
    m_imgArrow->setHidden(true);
}

// The interests.

InterestEntries interestEntriesFromString(std::string_view text)
{
    // Splits at commas, keeps the first of repeated parts in their order and uses the part as both
    // halves of its entry. "绘画,书法,绘画" gives two entries. Empty text gives one entry with empty
    // halves, not an empty list, and configInterestWithDic relies on that difference.
    InterestEntries entries;
    std::set<std::string, std::less<>> seen;
    size_t start = 0;
    while (true) {
        size_t comma = text.find(',', start);
        std::string part(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
        // The second value of insert is false for a part seen before, which is how a repeat is
        // skipped.
        if (seen.insert(part).second)
            entries.emplace_back(part, part);
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    return entries;
}

void BabyInterestCell::initialize()
{
    auto title = std::make_shared<UILabel>(CGRect(15, 0, 120, kChildCellHeight));
    title->setText("孩子兴趣");
    contentView()->addSubview(title);
    m_changeLabel = std::make_shared<UILabel>(CGRect(childFormScreenWidth() - 115, 0, 100, kChildCellHeight));
    m_changeLabel->setText("修改兴趣");
    m_changeLabel->setTextAlignment(NSTextAlignment::Right);
    contentView()->addSubview(m_changeLabel);
}

// Rebuilds the name labels from scratch and sets m_height to match. Three inputs differ here:
// nullopt or an empty list hides the "修改兴趣" label, a single empty name keeps it with no labels
// below, and real names show both.
void BabyInterestCell::configInterestWithDic(const std::optional<InterestEntries>& entries)
{
    m_changeLabel->setHidden(false);
    // Works on a copy of the list, because removing a view changes the list held by its parent.
    auto subviews = contentView()->subviews();
    for (const auto& subview : subviews)
        if (subview->tag() == kInterestTagLabel && std::dynamic_pointer_cast<UILabel>(subview))
            subview->removeFromSuperview();
    const size_t count = entries ? entries->size() : 0;
    // This is what empty text parses to, so the row shrinks to its title line of 49.
    if (count == 1 && entries->front().second.empty()) {
        m_height = kChildCellHeight;
        return;
    }
    // Rounds up to rows of three: 4 names need 2 rows and 7 need 3.
    const size_t rows = (count + 2) / 3;
    const double width = childFormScreenWidth();
    // The 90 is two margins of 25 and two gaps of 20, the same split as in the chooser's grid, so
    // a width of 375 gives labels 95 wide.
    const double tagWidth = (width - 90) / 3;
    int column = 0;
    int row = 0;
    for (size_t i = 0; i < count; ++i) {
        const auto& name = (*entries)[i].second;
        // Skipped before the column moves on, so an empty name leaves no hole between the labels.
        if (name.empty())
            continue;
        // Index 4 in a full list sits in column 1 of row 1: its top is 49 + 60 = 109, and at width
        // 375 its left edge is 25 + 115 = 140.
        auto tagLabel = std::make_shared<UILabel>(CGRect(25 + column * (tagWidth + 20), 49 + row * kInterestRowPitch, tagWidth, 40));
        tagLabel->setTag(kInterestTagLabel);
        tagLabel->setText(name);
        tagLabel->setFont(UIFont::systemFontOfSize(14));
        tagLabel->setTextAlignment(NSTextAlignment::Center);
        tagLabel->setTextColor(UIColor::rgb(112, 112, 112));
        tagLabel->layer().cornerRadius = 20;
        tagLabel->layer().borderWidth = 1;
        tagLabel->layer().borderColor = UIColor::rgb(204, 204, 204);
        tagLabel->setClipsToBounds(true);
        contentView()->addSubview(tagLabel);
        if (column > 1)
            ++row;
        column = column < 2 ? column + 1 : 0;
    }
    // Four names give 2 * 60 + 49 = 169; with none, only the title line of 49 is left.
    m_height = double(rows) * kInterestRowPitch + kChildCellHeight;
    if (count == 0)
        m_changeLabel->setHidden(true);
}

// Measuring isn't free of effects: it fills the cell with these entries, replacing the labels it
// showed before.
double BabyInterestCell::cellHeightWithDic(const std::optional<InterestEntries>& entries)
{
    configInterestWithDic(entries);
    return m_height;
}

// Takes comma-joined text, fills the cell and returns its height. Empty text gives 49 and leaves
// "修改兴趣" visible.
double BabyInterestCell::configCellInterstWithStr(std::string_view text)
{
    return cellHeightWithDic(interestEntriesFromString(text));
}

// The relationship chooser.

void RelationshipYouAndBabyViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    // An empty footer keeps a plain table from drawing separator lines for blank rows below the
    // last entry.
    tableView()->setTableFooterView(std::make_shared<UIView>());
    setTitle(std::string("关系"));
}

int64_t RelationshipYouAndBabyViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return int64_t(m_relationshipArray.size());
}

std::shared_ptr<UITableViewCell> RelationshipYouAndBabyViewController::tableViewCellForRowAtIndexPath(UITableView& table,
    const NSIndexPath& indexPath)
{
    auto cell = table.dequeueReusableCellWithIdentifier("RelationshipRow");
    // The dequeue returns nothing while there is no cell to reuse, so one is made here with the
    // same identifier and can be reused later.
    if (!cell)
        cell = std::make_shared<UITableViewCell>(platform::UITableViewCellStyle::Default, "RelationshipRow");
    if (indexPath.row >= 0 && size_t(indexPath.row) < m_relationshipArray.size())
        cell->textLabel()->setText(m_relationshipArray[size_t(indexPath.row)]);
    return cell;
}

void RelationshipYouAndBabyViewController::tableViewDidSelectRowAtIndexPath(UITableView&, const NSIndexPath& indexPath)
{
    // A row outside the list is ignored entirely, so the screen stays open and nothing is
    // reported.
    if (indexPath.row < 0 || size_t(indexPath.row) >= m_relationshipArray.size())
        return;
    // The choice is reported before the pop, so the form already has it when it comes back into
    // view.
    if (RelationshipBlock)
        RelationshipBlock(m_relationshipArray[size_t(indexPath.row)]);
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

}

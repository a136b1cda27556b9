/*
 * Shows a grid of interest buttons and passes on what the user picked. The cell holds the
 * selection as a map from button tag to name and reports the whole map after an accepted tap; the
 * controller turns it into entries, from which the joined text is made. The starting text has to
 * be set before the table asks for its cell, because the grid is filled from it once. Finishing
 * either hands the entries straight back or, with a child model set, posts the joined names first
 * and hands them back on success.
 */
#include "app/features/signin/baby_interest_view_controller.h"

#include "app/features/signin/signin_support.h"

#include "service/cloud_manager.h"

#include "core/model/json_mapper.h"

#include "kit/alert_builders.h"
#include "kit/colors.h"
#include "kit/hud_helper.h"

#include "platform/ui/font.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/table_view.h"

#include <algorithm>

namespace sprout {

namespace {

constexpr const char* kInterestGridIdentifier = "BabySelectedInterestCell";

// Goes through the entries parser, so repeats are dropped: "绘画,书法,绘画" gives two names. Empty text
// gives one empty name, which matches no button.
std::vector<std::string> interestParts(const std::string& text)
{
    std::vector<std::string> parts;
    for (auto& entry : interestEntriesFromString(text))
        parts.push_back(entry.second);
    return parts;
}

// A plain split that keeps repeated parts, for the change test's counts.
std::vector<std::string> interestSplit(const std::string& text)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        // Text without a comma gives one part, so "" becomes a single empty part and "绘画," becomes
        // two, the last one empty.
        size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            return parts;
        start = comma + 1;
    }
}

}

// Both nullopt and an empty list give "". Only the second half of an entry is used, so it makes no
// difference whether the first half holds a name or a button tag.
std::string joinInterestNames(const std::optional<InterestEntries>& entries)
{
    std::string joined;
    if (!entries)
        return joined;
    for (const auto& entry : *entries) {
        // The address test adds the comma after an empty first name as well: the names "" and "绘画"
        // give ",绘画", where a test on joined alone would lose the separator.
        if (!joined.empty() || &entry != &entries->front())
            joined += ",";
        joined += entry.second;
    }
    return joined;
}

// The grid.

void BabySelectedInterestCell::initCellWithInteresting(const std::optional<std::string>& interesting)
{
    // The selection is rebuilt from the text on each call, so taps made since the last call are
    // dropped. The block isn't called from here, so filling the grid doesn't count as a change by
    // the user.
    m_dict.clear();
    // A reused cell keeps its buttons; only the selection is rebuilt.
    auto preselected = interesting ? interestParts(*interesting) : std::vector<std::string> {};
    const double width = platform::UIScreen::mainScreen().bounds().size.width;
    // The 90 is two side margins of 25 and two gaps of 20. A width of 375 leaves 95 for each of
    // the three buttons.
    const double buttonWidth = (width - 90) / 3;
    // Rounds up to whole rows: 22 interests give (22 + 2) / 3 = 8.
    const size_t rows = (kChildInterests.size() + 2) / 3;
    auto self = std::static_pointer_cast<BabySelectedInterestCell>(shared_from_this());
    int column = 0;
    int row = 0;
    for (size_t i = 0; i < kChildInterests.size(); ++i) {
        // The tag follows from the index, so it is how a button is found again on later calls and
        // also the key in m_dict. Reordering the interests changes which tag a name has.
        const int64_t tag = kChildInterestFirstTag + int64_t(i);
        std::shared_ptr<UIButton> button;
        if (m_built) {
            button = std::dynamic_pointer_cast<UIButton>(contentView()->viewWithTag(tag));
        } else {
            // Index 4 lands in column 1 of row 1, so its top is 69 + 60 = 129. The pitch of 60 is
            // a button height of 40 plus a gap of 20.
            button = std::make_shared<UIButton>(CGRect(25 + column * (buttonWidth + 20), 69 + row * 60, buttonWidth, 40));
            button->setTitle(std::string(kChildInterests[i]), UIControlStateNormal);
            button->layer().cornerRadius = 20;
            button->layer().borderWidth = 1;
            button->layer().borderColor = UIColor::rgb(204, 204, 204);
            button->setClipsToBounds(true);
            button->setTitleFont(UIFont::systemFontOfSize(14));
            button->setTitleColor(UIColor::rgb(112, 112, 112), UIControlStateNormal);
            button->setTitleColor(UIColor::whiteColor(), UIControlStateSelected);
            button->setBackgroundImage(platform::UIImage::imageWithColor(UIColor::rgb(248, 248, 248), { 1, 1 }, 1), UIControlStateNormal);
            button->setBackgroundImage(platform::UIImage::imageWithColor(kAccentColor, { 1, 1 }, 1), UIControlStateSelected);
            button->setTag(tag);
            button->addTarget(targetAction(self, &BabySelectedInterestCell::btnAction), UIControlEventTouchUpInside);
            contentView()->addSubview(button);
        }
        if (!button)
            continue;
        // Only names from the fixed list can match, so any other name in the text selects nothing
        // and doesn't enter m_dict.
        const bool chosen = std::find(preselected.begin(), preselected.end(), kChildInterests[i]) != preselected.end();
        button->setSelected(chosen);
        if (chosen)
            m_dict[tag] = kChildInterests[i];
        // The row moves on after the third column, and the column then goes back to 0.
        if (column > 1)
            ++row;
        column = column < 2 ? column + 1 : 0;
    }
    m_built = true;
    // With 8 rows this is 8 * 60 + 84 = 564.
    m_height = double(rows) * 60 + 84;
}

// Flips the button first and then checks the limit. The map doesn't hold the tapped button yet, so
// a size of 5 lets a sixth choice in, and at 6 the button is flipped back and the block isn't
// called. Switching a button off is possible at any size.
void BabySelectedInterestCell::btnAction(UIControl& sender)
{
    auto* button = dynamic_cast<UIButton*>(&sender);
    if (!button)
        return;
    button->setSelected(!button->isSelected());
    if (button->isSelected() && m_dict.size() >= kChildInterestLimit) {
        button->setSelected(false);
        showFormAlert("最多给孩子选择六个兴趣哦!");
        return;
    }
    // The map is sorted by tag, so the names are reported in grid order and not in the order of
    // the taps.
    if (button->isSelected())
        m_dict[button->tag()] = button->titleForState(UIControlStateNormal).value_or("");
    else
        m_dict.erase(button->tag());
    if (SelectedInterestBlook)
        SelectedInterestBlook(m_dict);
}

// The chooser.

void BabyInterestViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    // A value of the wrong type clears the property and doesn't keep the old one; the same goes
    // for detailModel below. Both keys are still passed on to the base class.
    if (key == "currentInteresting")
        m_currentInteresting = value.is_string() ? std::optional(value.get<std::string>()) : std::nullopt;
    else if (key == "detailModel")
        m_detailModel = value.is_object() ? objectWithKeyValues<ChildDetailModel>(value) : nullptr;
    UIViewController::setValue(key, value);
}

void BabyInterestViewController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("孩子兴趣");
    setTitle(std::string("孩子兴趣"));
    auto self = std::static_pointer_cast<BabyInterestViewController>(shared_from_this());
    auto cancel = std::make_shared<UIButton>(CGRect(0, 0, 40, 30));
    cancel->setTitle(std::string("取消"), UIControlStateNormal);
    cancel->setTitleColor(signinAccentColor(), UIControlStateNormal);
    cancel->addTarget(targetAction(self, &BabyInterestViewController::leftBarBtnAction), UIControlEventTouchUpInside);
    navigationItem().setLeftBarButtonItem(UIBarButtonItem::withCustomView(cancel));
    navigationItem().setRightBarButtonItem(UIBarButtonItem::withTitle("完成", targetAction(self, &BabyInterestViewController::finishedBarBtn)));
    m_interestingTouched = false;
    // Seeds the selection from the text, so finishing without a tap hands the preselected names
    // back. These entries have the name in both halves, while entries made after a tap have the
    // tag first. Without text the selection stays nullopt.
    if (m_currentInteresting && !m_currentInteresting->empty())
        m_selectedDic = interestEntriesFromString(*m_currentInteresting);
}

int64_t BabyInterestViewController::tableViewNumberOfRowsInSection(UITableView&, int64_t)
{
    return 1;
}

// The screen keeps the cell in m_cell and returns that same one on each call, bypassing the
// table's reuse.
std::shared_ptr<UITableViewCell> BabyInterestViewController::tableViewCellForRowAtIndexPath(UITableView&, const NSIndexPath&)
{
    // One grid for the screen's life: rebuilding it would drop the taps.
    if (!m_cell) {
        m_cell = LMTableViewCell::create<BabySelectedInterestCell>(platform::UITableViewCellStyle::Default, kInterestGridIdentifier);
        m_cell->setSelectionStyle(platform::UITableViewCellSelectionStyle::None);
        m_cell->initCellWithInteresting(m_currentInteresting);
        // The screen owns the cell and the cell owns this block, so a strong pointer here would
        // keep both alive for good.
        std::weak_ptr<UIViewController> weak = weak_from_this();
        m_cell->SelectedInterestBlook = [weak](const std::map<int64_t, std::string>& dict) {
            auto screen = std::static_pointer_cast<BabyInterestViewController>(weak.lock());
            if (!screen)
                return;
            InterestEntries entries;
            for (const auto& [tag, name] : dict)
                entries.emplace_back(std::to_string(tag), name);
            screen->m_selectedDic = std::move(entries);
            // Stays true even if later taps restore the first selection; interestChanged then
            // decides whether there is something to send.
            screen->m_interestingTouched = true;
        };
    }
    return m_cell;
}

// Measures a throwaway cell. Filling m_cell here instead would wipe the user's taps, and the
// height depends on the number of interests alone, so passing no text gives the same result.
double BabyInterestViewController::tableViewHeightForRowAtIndexPath(UITableView&, const NSIndexPath&)
{
    auto fresh = LMTableViewCell::create<BabySelectedInterestCell>(platform::UITableViewCellStyle::Default, kInterestGridIdentifier);
    fresh->initCellWithInteresting(std::nullopt);
    return fresh->cellHeight();
}

std::string BabyInterestViewController::interestingWithDic() const
{
    return joinInterestNames(m_selectedDic);
}

// Compares the number of parts, then looks up each old part among the new ones, so order doesn't
// count: "绘画,书法" against "书法,绘画" is unchanged. No text and no selection both split into one empty
// part and are unchanged too.
bool BabyInterestViewController::interestChanged() const
{
    auto before = interestSplit(m_currentInteresting.value_or(""));
    auto after = interestSplit(interestingWithDic());
    if (before.size() != after.size())
        return true;
    for (const auto& part : before)
        if (std::find(after.begin(), after.end(), part) == after.end())
            return true;
    return false;
}

// Without a child model nothing is sent and the selection goes back as it is, nullopt included.
// With one, the user must have tapped and the names must differ, or a hint is shown and the screen
// stays open.
void BabyInterestViewController::finishedBarBtn()
{
    if (!m_detailModel) {
        if (InterestListBlook)
            InterestListBlook(m_selectedDic);
        close();
        return;
    }
    if (!m_interestingTouched || !interestChanged()) {
        HudHelper::showMessage("请您修改孩子兴趣后再提交", view());
        return;
    }
    // A second tap is ignored until the reply has come in, so one edit isn't posted twice.
    if (m_sending)
        return;
    m_sending = true;
    const std::string interesting = interestingWithDic();
    m_detailModel->interesting = interesting;
    std::weak_ptr<UIViewController> weak = weak_from_this();
    CloudManager::sharedInstance().asyncPostInterestingWithChildId(m_detailModel->childId, interesting, [weak](bool ok, CMErrorPtr) {
        auto screen = std::static_pointer_cast<BabyInterestViewController>(weak.lock());
        if (!screen)
            return;
        // Reset before the result is looked at, so the user can try again after a failure; the
        // screen stays open with the selection in place.
        screen->m_sending = false;
        if (!ok) {
            showFormAlert("修改兴趣失败");
            return;
        }
        if (screen->InterestListBlook)
            screen->InterestListBlook(screen->m_selectedDic);
        screen->close();
    });
}

// Asks before leaving. Index 0 is the cancel button and 1 is "确定", so only the latter closes the
// screen, and the selection isn't handed back.
void BabyInterestViewController::leftBarBtnAction()
{
    std::weak_ptr<UIViewController> weak = weak_from_this();
    UIAlertViewBuilder::pelk_showAlertViewWithTitle(std::nullopt, std::string("退出此次编辑?"), platform::UIAlertViewStyle::Default,
        std::string("取消"), { "确定" }, [weak](platform::UIAlertView&, long index) {
            auto screen = std::static_pointer_cast<BabyInterestViewController>(weak.lock());
            if (screen && index == 1)
                screen->close();
        });
}

// Does nothing when the screen isn't inside a navigation controller.
void BabyInterestViewController::close()
{
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

}

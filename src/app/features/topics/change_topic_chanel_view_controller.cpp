/*
 * Lets the user choose and order topic circles, shown as two grids of chips, four to a row: the
 * joined ones above, the others below. The loaded menus are split into m_topDataSource and
 * m_bottomDataSource, and m_topViewArr and m_bottomViewArr hold the chips at the same indexes;
 * outside a drag each pair must stay in step. Taps move a chip between the grids and drags reorder
 * the upper one. Every such edit changes the arrays first and then calls the reconfig methods,
 * which derive each frame from the index. Both lists are sent when edit mode ends, and when the
 * editor is left through a picked circle or after a change.
 */
#include "app/features/topics/change_topic_chanel_view_controller.h"

#include "app/common/app_image.h"
#include "app/features/topics/topics_support.h"

#include "restapi/gen/models_topics.h"
#include "restapi/gen/topic_posts_resources.h"

#include "kit/colors.h"

#include "platform/foundation/dispatch.h"
#include "platform/foundation/log.h"
#include "platform/ui/animation.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"

#include <algorithm>
#include <cmath>

namespace sprout {

namespace {

// The y at which the joined grid starts, below the title row. topChipFrame and slotAtPoint both
// build on it, so that a drop lands in the slot the user sees.
constexpr double kTopTop = 35;
const UIColor kNameColour = UIColor::rgb(51, 51, 51);
const UIColor kFixedColour = UIColor::rgb(192, 192, 192);
const UIColor kCurrentColour = kAccentColor;
const UIColor kNewCurrentColour = UIColor::rgb(0, 141, 255);


// Rounds up to whole rows of four: 4 chips give (4 + 3) / 4 = 1, 5 give 2, and 0 give 0.
size_t rowsFor(size_t count) { return (count + 3) / 4; }

// Removes the first match only and does nothing when there is none. moveDrag relies on that, since
// the gap view is not in the list the first time. The lists hold shared pointers, so the same
// object is matched, not an equal name.
template<typename T>
void eraseValue(std::vector<T>& list, const T& value)
{
    auto found = std::find(list.begin(), list.end(), value);
    if (found != list.end())
        list.erase(found);
}

}

// MARK: - Chip

TopicChannelView::TopicChannelView(const CGRect& frame)
    : UIView(frame)
{
    // Chip frames touch each other; this inset of 5 on each side is what makes the visible gap
    // between names.
    m_contentLabel = UIView::make<UILabel>(CGRect(5, 5, frame.width() - 10, frame.height() - 10));
    m_contentLabel->setTextAlignment(NSTextAlignment::Center);
    m_contentLabel->setBackgroundColor(UIColor::rgb(236, 236, 236));
    m_contentLabel->setTextColor(kNameColour);
    m_contentLabel->setFont(UIFont::systemFontOfSize(getTextSizeWithInOrOut(false)));
    // A touch on the name is a touch on the chip.
    m_contentLabel->setUserInteractionEnabled(true);
    // The cross overlaps the label's top right corner and is added after it, so that it is drawn
    // on top.
    m_closeImageView = UIView::make<UIImageView>(CGRect(frame.width() - 16.5, 1.5, 15, 15));
    m_closeImageView->setImage(appImageNamed("topic_icon_delete_black"));
    m_closeImageView->setHidden(true);
    addSubview(m_contentLabel);
    addSubview(m_closeImageView);
}

// While held, the label grows to fill the chip and both turn translucent, which makes the chip
// look lifted. Only the inside of the chip changes, so its centre can be moved at the same time.
void TopicChannelView::inOrOutTouching(bool held)
{
    const CGRect bounds = this->bounds();
    if (held) {
        m_contentLabel->setFrame(bounds);
        m_contentLabel->setFont(UIFont::systemFontOfSize(getTextSizeWithInOrOut(true)));
        setBackgroundColor(m_contentLabel->backgroundColor());
        setAlpha(0.7);
        m_contentLabel->setAlpha(0.7);
    } else {
        // The same inset as in the constructor; the two have to be changed together.
        m_contentLabel->setFrame({ 5, 5, bounds.width() - 10, bounds.height() - 10 });
        m_contentLabel->setFont(UIFont::systemFontOfSize(getTextSizeWithInOrOut(false)));
        setBackgroundColor(UIColor::clearColor());
        setAlpha(1);
        m_contentLabel->setAlpha(1);
    }
}

// MARK: - Geometry

double ChangeTopicChanelViewController::chipWidth() { return (topicScreenWidth() - 10) / 4; }
// On a screen 360 wide a chip is (360 - 10) / 4 = 87.5 wide and 87.5 * 4 / 7 = 50 high. The worked
// numbers below use these sizes.
double ChangeTopicChanelViewController::chipHeight() { return chipWidth() * 4 / 7; }

// Counts at least one row, so the lower section keeps its distance from the title when nothing is
// joined.
double ChangeTopicChanelViewController::topHeight() const
{
    return chipHeight() * static_cast<double>(std::max<size_t>(rowsFor(m_topViewArr.size()), 1));
}

// Used only for the content size, not to place chips. From four chips on it adds 30 points of room
// to the rows.
double ChangeTopicChanelViewController::bottomHeight() const
{
    const size_t count = m_bottomViewArr.size();
    if (count > 3)
        return chipHeight() * static_cast<double>(rowsFor(count)) + 30;
    return chipHeight();
}

// Index 5 is column 1 of row 1: x = 87.5 + 5 = 92.5 and y = 50 + 35 = 85.
CGRect ChangeTopicChanelViewController::topChipFrame(size_t index) const
{
    return { static_cast<double>(index % 4) * chipWidth() + 5, static_cast<double>(index / 4) * chipHeight() + kTopTop, chipWidth(),
        chipHeight() };
}

// Depends on the number of joined chips through topHeight, so the lower grid must be laid out
// again whenever a chip enters or leaves the upper one. The 60 is repeated where m_bottomTitle
// gets its frame and has to agree with it.
CGRect ChangeTopicChanelViewController::bottomChipFrame(size_t index) const
{
    const double titleY = topHeight() + 60;
    return { static_cast<double>(index % 4) * chipWidth() + 5, titleY + 30 + static_cast<double>(index / 4) * chipHeight(), chipWidth(),
        chipHeight() };
}

// Turns a point in the scroll view into an index of the joined grid, or nothing when it lies
// outside. The result can lie past the last chip, as on the empty end of a row, so callers must
// check it against the list size.
std::optional<int64_t> ChangeTopicChanelViewController::slotAtPoint(const CGPoint& point) const
{
    const double w = chipWidth();
    const double h = chipHeight();
    if (point.x < 5 || point.x > topicScreenWidth() - 5 || point.y < kTopTop || point.y > topHeight() + kTopTop)
        return std::nullopt;
    // The places of the fixed circles in the first row are no target. This takes the fixed circles
    // to be the first m_cannotMoveCount of the list; later rows are not tested here, and endDrag
    // covers them with its own lower limit.
    if (point.y < h + kTopTop && point.x < static_cast<double>(m_cannotMoveCount) * w + 5)
        return std::nullopt;
    const auto row = static_cast<int64_t>(std::floor((point.y - kTopTop) / h));
    const auto column = static_cast<int64_t>(std::floor(std::floor(point.x - 5) / w));
    // With two rows, the point (200, 90) gives row floor(55 / 50) = 1 and column floor(195 / 87.5)
    // = 2, so slot 6. The limit of 3 is for the right edge: x = 355 would otherwise give column 4
    // and spill into the next row.
    return row * 4 + std::min<int64_t>(column, 3);
}

// MARK: - Loading

std::shared_ptr<ChangeTopicChanelViewController> ChangeTopicChanelViewController::self()
{
    // Works only while the editor is owned by a shared_ptr, so it cannot be called from a
    // constructor.
    return std::static_pointer_cast<ChangeTopicChanelViewController>(shared_from_this());
}

std::shared_ptr<TopicCircleMenu> ChangeTopicChanelViewController::getCircleMenuWithGenMenu(const GenTopicMenuDTO& menu)
{
    auto circle = std::make_shared<TopicCircleMenu>();
    circle->topicMenuId = menu.sid;
    circle->name = menu.name;
    circle->joined = menu.joined;
    circle->editeable = menu.editable;
    circle->showType = menu.showType;
    circle->website = menu.website;
    return circle;
}

// One entry of the body that submitTopicCircles sends. The keys are part of the request, including
// "editeable" in this spelling, so renaming a field must not change them.
nlohmann::json ChangeTopicChanelViewController::circleKeyValues(const TopicCircleMenu& circle)
{
    return { { "id", circle.topicMenuId }, { "name", circle.name }, { "joined", circle.joined }, { "editeable", circle.editeable },
        { "showType", circle.showType }, { "website", circle.website }, { "isSelected", circle.isSelected },
        { "isEdit", circle.isEdit } };
}

void ChangeTopicChanelViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    setPageName("话题圈频道编辑");
    // Until a reconfig method sets this, the close button leaves without saving.
    m_haveChangeChanel = false;
    view()->setBackgroundColor(UIColor::rgb(245, 245, 245));
    // The close button comes first, so an editor whose list does not load
    // can still be left.
    addCloseButton();
    std::weak_ptr<ChangeTopicChanelViewController> weak = self();
    TopicPostResource::getAllTopicMenuDTOsloadingView(view(), [weak](bool, std::optional<std::vector<std::shared_ptr<GenTopicMenuDTO>>> menus) {
        auto editor = weak.lock();
        if (!editor)
            return;
        // No list means that configUI never runs: there is no scroll view or edit button, and
        // closing simply dismisses. An empty list is different and still builds the editor.
        if (!menus) {
            NSLog("ChangeTopicChanelViewController: the circles did not load");
            return;
        }
        editor->configJoinedArray(*menus);
    });
}

void ChangeTopicChanelViewController::addCloseButton()
{
    m_closeButton = UIButton::buttonWithType(UIButtonType::Custom);
    m_closeButton->setFrame({ topicScreenWidth() - 50, 20, 40, 40 });
    m_closeButton->setImage(appImageNamed("topic_chanel_close_normal"), UIControlStateNormal);
    m_closeButton->setImage(appImageNamed("topic_chanel_close_select"), UIControlStateSelected);
    // A picture alone; the terminal and tests find it by its name.
    m_closeButton->setAccessibilityIdentifier("closeChannelEditor");
    // The button belongs to the view and not to the scroll view, so it stays in place while the
    // chips scroll.
    m_closeButton->addTarget(targetAction(self(), &ChangeTopicChanelViewController::closeButtonAct), UIControlEventTouchUpInside);
    view()->addSubview(m_closeButton);
}

// Null entries are skipped and the order of the reply is kept. The same circle object sits in
// m_cloumnArray and in one of the two section lists, so a change to its joined flag is seen
// through both.
void ChangeTopicChanelViewController::configJoinedArray(const std::vector<std::shared_ptr<GenTopicMenuDTO>>& menus)
{
    m_cloumnArray.clear();
    m_topDataSource.clear();
    m_bottomDataSource.clear();
    for (const auto& menu : menus) {
        if (!menu)
            continue;
        auto circle = getCircleMenuWithGenMenu(*menu);
        m_cloumnArray.push_back(circle);
        (circle->joined ? m_topDataSource : m_bottomDataSource).push_back(circle);
    }
    configUI();
}

// Needs m_scrollView to exist. The chip starts at the origin, and the caller gives it its place
// once its index is known.
std::shared_ptr<TopicChannelView> ChangeTopicChanelViewController::makeChip(const std::shared_ptr<TopicCircleMenu>& circle)
{
    auto chip = UIView::make<TopicChannelView>(CGRect(0, 0, chipWidth(), chipHeight()));
    chip->circle = circle;
    chip->contentLabel()->setText(circle->name);
    // Names can repeat on the pager behind the editor; the chip has its own.
    chip->setAccessibilityIdentifier("circle-" + circle->name);
    m_scrollView->addSubview(chip);
    return chip;
}

// Gives a chip the behaviour of the joined grid. It also serves chips that come up from the lower
// grid, so the old recognizers go first; otherwise one tap would still run the action of the other
// section. A fixed circle gets a tap and the grey colour but no drag.
void ChangeTopicChanelViewController::makeJoined(const std::shared_ptr<TopicChannelView>& chip)
{
    for (const auto& recognizer : std::vector<std::shared_ptr<UIGestureRecognizer>> { chip->tap, chip->pan, chip->longPress })
        if (recognizer)
            chip->removeGestureRecognizer(recognizer);
    // Cleared so that a fixed chip holds no stale recognizer; inOrOutEditWithEditing tests pan for
    // null before it switches it.
    chip->pan.reset();
    chip->longPress.reset();
    std::weak_ptr<ChangeTopicChanelViewController> weak = self();
    // The chip owns its recognizers and they own these closures, so a strong pointer to the chip
    // would keep it alive for ever.
    std::weak_ptr<TopicChannelView> weakChip = chip;
    const bool fixed = !chip->circle->editeable;
    chip->tap = std::make_shared<UITapGestureRecognizer>([weak, weakChip, fixed](UITapGestureRecognizer&) {
        auto editor = weak.lock();
        auto tapped = weakChip.lock();
        if (!editor || !tapped)
            return;
        if (fixed)
            editor->defaultTopTap(tapped);
        else
            editor->topTapAct(tapped);
    });
    chip->addGestureRecognizer(chip->tap);
    if (fixed) {
        chip->contentLabel()->setTextColor(kFixedColour);
        return;
    }
    const auto drag = [weak, weakChip](UIGestureRecognizer& gesture, bool byLongPress) {
        auto editor = weak.lock();
        auto dragged = weakChip.lock();
        if (!editor || !dragged || !editor->m_scrollView)
            return;
        // Measured in the scroll view, the space in which chip centres and slots are expressed, so
        // the scroll offset needs no correction.
        const CGPoint finger = gesture.locationInView(editor->m_scrollView.get());
        switch (gesture.state()) {
        case UIGestureRecognizerState::Began:
            editor->beginDrag(dragged, finger, byLongPress);
            break;
        case UIGestureRecognizerState::Changed:
            editor->moveDrag(finger);
            break;
        case UIGestureRecognizerState::Ended:
            editor->endDrag(finger, false);
            break;
        // An interrupted gesture still has to end the drag, or the chip would stay out of the
        // lists and block the next one.
        case UIGestureRecognizerState::Cancelled:
        case UIGestureRecognizerState::Failed:
            editor->endDrag(finger, true);
            break;
        default:
            break;
        }
    };
    chip->pan = std::make_shared<UIPanGestureRecognizer>([drag](UIGestureRecognizer& gesture) { drag(gesture, false); });
    // Outside edit mode the pan is off, so that a swipe starting on a chip is not taken as a drag.
    // The long press stays on, as it is also a way into edit mode.
    chip->pan->setEnabled(m_isEditing);
    chip->longPress = std::make_shared<UILongPressGestureRecognizer>([drag](UIGestureRecognizer& gesture) { drag(gesture, true); });
    chip->addGestureRecognizer(chip->pan);
    chip->addGestureRecognizer(chip->longPress);
    chip->closeImageView()->setHidden(!m_isEditing);
}

// The counterpart of makeJoined for the lower grid: a tap is the only gesture, and the cross is
// hidden. The name colour is set again because the chip may arrive in the colour of the current
// circle.
void ChangeTopicChanelViewController::makeOther(const std::shared_ptr<TopicChannelView>& chip)
{
    for (const auto& recognizer : std::vector<std::shared_ptr<UIGestureRecognizer>> { chip->tap, chip->pan, chip->longPress })
        if (recognizer)
            chip->removeGestureRecognizer(recognizer);
    chip->pan.reset();
    chip->longPress.reset();
    std::weak_ptr<ChangeTopicChanelViewController> weak = self();
    std::weak_ptr<TopicChannelView> weakChip = chip;
    chip->tap = std::make_shared<UITapGestureRecognizer>([weak, weakChip](UITapGestureRecognizer&) {
        auto editor = weak.lock();
        auto tapped = weakChip.lock();
        if (editor && tapped)
            editor->bottomTapAct(tapped);
    });
    chip->addGestureRecognizer(chip->tap);
    chip->closeImageView()->setHidden(true);
    chip->contentLabel()->setTextColor(kNameColour);
}

void ChangeTopicChanelViewController::configUI()
{
    const double width = topicScreenWidth();
    m_cannotMoveCount = 0;
    m_scrollView = UIView::make<UIScrollView>(CGRect(0, 65, width, topicScreenHeight() - 65));
    m_scrollView->setBackgroundColor(UIColor::rgb(245, 245, 245));
    view()->addSubview(m_scrollView);

    m_topTitle = UIView::make<UILabel>(CGRect(10, 5, 80, 20));
    m_topTitle->setText("我的话题圈");
    m_topTitle->setFont(UIFont::systemFontOfSize(16));
    m_topTitle->setTextColor(UIColor { 0, 0, 0, 0.8 });
    m_editHint = UIView::make<UILabel>(CGRect(95, 10, 80, 15));
    m_editHint->setText("拖拽可以排序");
    m_editHint->setFont(UIFont::systemFontOfSize(11));
    m_editHint->setTextColor(kFixedColour);
    m_editHint->setHidden(true);
    m_editButton = UIButton::buttonWithType(UIButtonType::Custom);
    m_editButton->setFrame({ width - 60, 0, 50, 23 });
    m_editButton->setTitle("编辑", UIControlStateNormal);
    m_editButton->setTitleFont(UIFont::systemFontOfSize(12));
    m_editButton->setTitleColor(kCurrentColour, UIControlStateNormal);
    m_editButton->layer().cornerRadius = 5;
    m_editButton->layer().borderWidth = 1;
    m_editButton->layer().borderColor = kCurrentColour;
    m_editButton->addTarget(targetAction(self(), &ChangeTopicChanelViewController::editOrderAct), UIControlEventTouchUpInside);
    m_bottomTitle = UIView::make<UILabel>();
    m_bottomTitle->setText("更多话题圈");
    m_bottomTitle->setFont(UIFont::systemFontOfSize(16));
    for (const auto& view : std::vector<std::shared_ptr<UIView>> { m_topTitle, m_editHint, m_editButton, m_bottomTitle })
        m_scrollView->addSubview(view);

    m_topViewArr.clear();
    m_bottomViewArr.clear();
    // A circle shown on the pager is remembered along with its chip, so that colourCurrent and
    // closeButtonAct can find it later. If the current circle is not among the joined ones, both
    // stay unset.
    for (const auto& circle : m_topDataSource) {
        auto chip = makeChip(circle);
        makeJoined(chip);
        if (!circle->editeable)
            ++m_cannotMoveCount;
        if (m_currentTopicGroup && circle->topicMenuId == m_currentTopicGroup->topicMenuId) {
            // Has to come after makeJoined, which would paint a fixed chip grey again.
            chip->contentLabel()->setTextColor(kCurrentColour);
            m_initialIndexModel = circle;
            m_initalTouchView = chip;
        }
        m_topViewArr.push_back(chip);
    }
    for (const auto& circle : m_bottomDataSource) {
        auto chip = makeChip(circle);
        makeOther(chip);
        m_bottomViewArr.push_back(chip);
    }
    // Frames are set only when both arrays are full, because the lower grid starts below the final
    // number of joined rows. They are set here directly, since the reconfig methods would mark the
    // lists as changed.
    for (size_t i = 0; i < m_topViewArr.size(); ++i)
        m_topViewArr[i]->setFrame(topChipFrame(i));
    for (size_t i = 0; i < m_bottomViewArr.size(); ++i)
        m_bottomViewArr[i]->setFrame(bottomChipFrame(i));
    m_bottomTitle->setFrame({ 10, topHeight() + 60, 150, 20 });
    updateContentSize();
}

void ChangeTopicChanelViewController::updateContentSize()
{
    // The lower chips start at topHeight + 90. With the sizes above, this leaves 45 points under
    // the last chip for up to three chips and 75 for more.
    if (m_scrollView)
        m_scrollView->setContentSize({ topicScreenWidth(), topHeight() + 85 + bottomHeight() + chipHeight() });
}

// Places the joined chips and the title below them by index. It also marks the lists as changed,
// so it belongs after a user's edit only; a drag that ends where it began counts as one too.
void ChangeTopicChanelViewController::reconfigTopView()
{
    for (size_t i = 0; i < m_topViewArr.size(); ++i)
        m_topViewArr[i]->setFrame(topChipFrame(i));
    if (m_bottomTitle)
        m_bottomTitle->setFrame({ 10, topHeight() + 60, 150, 20 });
    updateContentSize();
    m_haveChangeChanel = true;
}

// Reads the joined count for its offsets, so both view arrays must be up to date before the call.
void ChangeTopicChanelViewController::reconfigBottomView()
{
    for (size_t i = 0; i < m_bottomViewArr.size(); ++i)
        m_bottomViewArr[i]->setFrame(bottomChipFrame(i));
    if (m_bottomTitle)
        m_bottomTitle->setFrame({ 10, topHeight() + 60, 150, 20 });
    updateContentSize();
    m_haveChangeChanel = true;
}

// MARK: - Taps

void ChangeTopicChanelViewController::topTapAct(std::shared_ptr<TopicChannelView> chip)
{
    // Acts only on a chip that is in the joined grid at this moment; its index there is also the
    // page to open.
    auto found = std::find(m_topViewArr.begin(), m_topViewArr.end(), chip);
    if (found == m_topViewArr.end())
        return;
    const auto index = static_cast<int64_t>(found - m_topViewArr.begin());
    // Outside edit mode a tap picks the circle and leaves the editor; in edit mode it takes the
    // circle out of the joined ones.
    if (!m_isEditing) {
        returnToHomeWithIndex(index);
        return;
    }
    if (!chip->circle->editeable)
        return;
    m_scrollView->bringSubviewToFront(chip);
    m_topViewArr.erase(found);
    eraseValue(m_topDataSource, chip->circle);
    chip->circle->joined = false;
    // The chip goes to the head of the lower grid, and its circle to the head of the matching
    // list, to keep the two in step.
    m_bottomViewArr.insert(m_bottomViewArr.begin(), chip);
    m_bottomDataSource.insert(m_bottomDataSource.begin(), chip->circle);
    // The block captures by reference, so it has to run before animateWithDuration returns.
    animateWithDuration(0.3, [&] {
        reconfigTopView();
        reconfigBottomView();
        chip->closeImageView()->setHidden(true);
    });
    makeOther(chip);
}

// A fixed circle can be opened but not removed, so in edit mode the tap does nothing.
void ChangeTopicChanelViewController::defaultTopTap(std::shared_ptr<TopicChannelView> chip)
{
    if (m_isEditing)
        return;
    auto found = std::find(m_topViewArr.begin(), m_topViewArr.end(), chip);
    if (found != m_topViewArr.end())
        returnToHomeWithIndex(static_cast<int64_t>(found - m_topViewArr.begin()));
}

// Joins a circle in either mode. Nothing is sent here; the new lists go out when edit mode ends or
// the editor is left.
void ChangeTopicChanelViewController::bottomTapAct(std::shared_ptr<TopicChannelView> chip)
{
    auto found = std::find(m_bottomViewArr.begin(), m_bottomViewArr.end(), chip);
    if (found == m_bottomViewArr.end())
        return;
    m_bottomViewArr.erase(found);
    eraseValue(m_bottomDataSource, chip->circle);
    chip->circle->joined = true;
    // A fixed circle keeps its rule when it comes up: it joins the fixed
    // circles at the head, which nothing may pass.
    size_t at = m_topViewArr.size();
    if (!chip->circle->editeable) {
        // With two fixed circles among six, the new one goes in at index 2 and the count becomes
        // 3. A circle that can be edited goes to the end instead.
        at = static_cast<size_t>(std::clamp<int64_t>(m_cannotMoveCount, 0, static_cast<int64_t>(m_topViewArr.size())));
        ++m_cannotMoveCount;
    }
    m_topViewArr.insert(m_topViewArr.begin() + static_cast<std::ptrdiff_t>(at), chip);
    m_topDataSource.insert(m_topDataSource.begin() + static_cast<std::ptrdiff_t>(at), chip->circle);
    // Reads m_isEditing, so a chip that comes up during editing can be dragged and shows its cross
    // at once.
    makeJoined(chip);
    if (chip->circle->editeable)
        chip->contentLabel()->setTextColor(kNameColour);
    // A current circle that is joined again gets a highlight colour of its own, different from the
    // one set at loading.
    if (m_currentTopicGroup && chip->circle->topicMenuId == m_currentTopicGroup->topicMenuId && !m_isEditing)
        chip->contentLabel()->setTextColor(kNewCurrentColour);
    animateWithDuration(0.3, [&] {
        reconfigTopView();
        reconfigBottomView();
    });
}

// Edit mode drops the highlight of the current circle, and leaving it brings the highlight back,
// but only if the circle is still joined. One that was moved down keeps the colour makeOther gave
// it.
void ChangeTopicChanelViewController::colourCurrent()
{
    if (!m_initalTouchView || !m_initialIndexModel)
        return;
    const bool fixed = !m_initialIndexModel->editeable;
    if (m_isEditing)
        m_initalTouchView->contentLabel()->setTextColor(fixed ? kFixedColour : kNameColour);
    else if (m_initialIndexModel->joined)
        m_initalTouchView->contentLabel()->setTextColor(kCurrentColour);
}

void ChangeTopicChanelViewController::editOrderAct() { inOrOutEditWithEditing(!m_isEditing); }

void ChangeTopicChanelViewController::inOrOutEditWithEditing(bool editing)
{
    if (!m_editButton)
        return;
    // Worked out before the flag is overwritten. Only the step from editing to not editing sends
    // the lists; entering, or setting the same mode again, does not.
    const bool leaving = m_isEditing && !editing;
    m_isEditing = editing;
    m_editButton->setTitle(editing ? "完成" : "编辑", UIControlStateNormal);
    m_editHint->setHidden(!editing);
    for (const auto& chip : m_topViewArr) {
        if (chip->pan)
            chip->pan->setEnabled(editing);
        chip->closeImageView()->setHidden(!editing || !chip->circle->editeable);
    }
    colourCurrent();
    if (leaving)
        submitTopicCircles();
}

void ChangeTopicChanelViewController::closeButtonAct()
{
    if (!m_haveChangeChanel) {
        dismissViewControllerAnimated(true);
        return;
    }
    // -1 stands for no page to select. Otherwise it is the new position of the circle the editor
    // was opened on: moved from index 3 to 1, it gives 1.
    int64_t index = -1;
    if (m_initialIndexModel && m_initialIndexModel->joined) {
        auto found = std::find(m_topDataSource.begin(), m_topDataSource.end(), m_initialIndexModel);
        if (found != m_topDataSource.end())
            index = static_cast<int64_t>(found - m_topDataSource.begin());
    }
    saveAndLeave(index);
}

// Picking a circle saves the lists as well, whether or not they were changed.
void ChangeTopicChanelViewController::returnToHomeWithIndex(int64_t index) { saveAndLeave(index); }

void ChangeTopicChanelViewController::saveAndLeave(int64_t index)
{
    // The pager rebuilds its pages on the first one when the saved list
    // arrives, so the page is chosen only once the editor is gone and the
    // save has answered, whichever comes last; a failed save leaves the
    // pages as they were and the choice still applies.
    auto waiting = std::make_shared<int>(2);
    // Copied out of the editor, because the callback runs when the editor may already be gone.
    auto select = selectDiscoverCloumnBolck;
    // Both calls below share this counter. The first to finish takes it from 2 to 1, the second to
    // 0, and only then is the page selected. It is set before either call starts, so an immediate
    // answer is counted correctly.
    const auto oneDone = [waiting, select, index] {
        if (--*waiting == 0 && select && index >= 0)
            select(nullptr, index);
    };
    submitTopicCircles(oneDone);
    dismissViewControllerAnimated(true, oneDone);
}

// Sends the joined circles first and then the others, each in their present order, so the position
// in the array carries the user's sorting.
void ChangeTopicChanelViewController::submitTopicCircles(std::function<void()> answered)
{
    auto body = nlohmann::json::array();
    for (const auto& circle : m_topDataSource)
        body.push_back(circleKeyValues(*circle));
    for (const auto& circle : m_bottomDataSource)
        body.push_back(circleKeyValues(*circle));
    // A copy, so that the reply can still be delivered after the editor is dismissed.
    auto handler = updateCloumnHandler;
    TopicPostResource::saveTopicMenuDTOsWithMenus(body, view(),
        [handler, answered](bool success, std::optional<std::vector<std::shared_ptr<GenTopicMenuDTO>>> saved) {
            // The handler hears only of a successful save that returned a list, while answered
            // runs either way, since saveAndLeave counts on it. The handler goes first, so the
            // pager has its new circles before a page is selected.
            if (success && saved && handler) {
                std::vector<std::shared_ptr<TopicCircleMenu>> circles;
                for (const auto& menu : *saved)
                    if (menu)
                        circles.push_back(getCircleMenuWithGenMenu(*menu));
                handler(true, nullptr, circles);
            }
            if (answered)
                answered();
        });
}

// MARK: - Dragging

void ChangeTopicChanelViewController::beginDrag(std::shared_ptr<TopicChannelView> chip, const CGPoint& finger, bool byLongPress)
{
    // One drag at a time. A chip carries both a pan and a long press, and the one that begins
    // first owns the drag.
    if (m_touchingView || !chip->circle->editeable)
        return;
    auto found = std::find(m_topViewArr.begin(), m_topViewArr.end(), chip);
    if (found == m_topViewArr.end())
        return;
    // Done while the chip is still in m_topViewArr, because the mode switch walks that array to
    // enable the pan and show the cross.
    if (byLongPress && !m_isEditing)
        inOrOutEditWithEditing(true);
    if (!byLongPress && !m_isEditing)
        return;
    m_dragByLongPress = byLongPress;
    m_scrollView->bringSubviewToFront(chip);
    chip->inOrOutTouching(true);
    // The starting index is also the fallback: endDrag puts the chip back here if it is not
    // dropped on a slot.
    m_moveIndex = static_cast<int64_t>(found - m_topViewArr.begin());
    m_touchingView = chip;
    m_touchingModel = chip->circle;
    m_topViewArr.erase(found);
    eraseValue(m_topDataSource, chip->circle);
    // The empty circle keeps the length of m_topDataSource unchanged while the dragged one is out.
    // endDrag must take it out again before it inserts by index.
    m_placeHolderModel = std::make_shared<TopicCircleMenu>();
    m_topDataSource.push_back(m_placeHolderModel);
    m_oldCenter = chip->center();
    // The distance from the chip's centre to the finger, kept for the whole drag so the chip does
    // not jump. A finger at (110, 70) on a centre at (100, 60) gives (10, 10).
    m_fingerOffset = { finger.x - m_oldCenter.x, finger.y - m_oldCenter.y };
    m_lastSlot = 0;
    if (byLongPress)
        animateWithDuration(0.1, [&] { chip->setCenter({ finger.x - m_fingerOffset.x, finger.y - m_fingerOffset.y }); });
}

void ChangeTopicChanelViewController::moveDrag(const CGPoint& finger)
{
    if (!m_touchingView)
        return;
    const CGPoint center { finger.x - m_fingerOffset.x, finger.y - m_fingerOffset.y };
    m_touchingView->setCenter(center);
    // The chip's centre decides the slot, not the finger, which may rest near the chip's edge.
    auto slot = slotAtPoint(center);
    // Within the same slot only the chip follows the finger; otherwise each small move would start
    // the layout animation again.
    if (!slot || *slot == m_lastSlot)
        return;
    m_lastSlot = *slot;
    // The marker for the gap is made on first use and then reused by later drags.
    if (!m_clearView) {
        m_clearView = UIView::make<TopicChannelView>(CGRect(0, 0, chipWidth(), chipHeight()));
        m_clearView->contentLabel()->setHidden(true);
        auto mark = UIView::make<UIImageView>(CGRect(5, 5, chipWidth() - 10, chipHeight() - 10));
        mark->setImage(appImageNamed("topic_chanel_lanmu"));
        m_clearView->addSubview(mark);
    }
    // Taken out before the size check, so the slot is an index among the remaining chips. With six
    // joined, five remain: slot 5 still fits at the end, while 6 and 7 are refused.
    eraseValue(m_topViewArr, m_clearView);
    if (*slot > static_cast<int64_t>(m_topViewArr.size())) {
        NSLog("计算index 超出范围");
        return;
    }
    m_topViewArr.insert(m_topViewArr.begin() + static_cast<std::ptrdiff_t>(*slot), m_clearView);
    // Inserted at the bottom of the scroll view, so that it does not cover a chip.
    if (!m_clearView->superview())
        m_scrollView->insertSubview(m_clearView, 0);
    // The gap view makes up for the dragged chip, so the row count and the lower grid stay as they
    // were and only the joined chips need a new layout.
    animateWithDuration(0.5, [&] { reconfigTopView(); });
}

void ChangeTopicChanelViewController::endDrag(const CGPoint& finger, bool cancelled)
{
    auto chip = m_touchingView;
    // An end without a running drag is ignored, for instance from a gesture that beginDrag had
    // turned away.
    if (!chip)
        return;
    chip->inOrOutTouching(false);
    const CGPoint center { finger.x - m_fingerOffset.x, finger.y - m_fingerOffset.y };
    auto slot = cancelled ? std::nullopt : slotAtPoint(center);
    // Cancelled or dropped outside: m_moveIndex still holds the starting index, so the chip goes
    // back to where it was.
    if (!slot) {
        if (m_dragByLongPress)
            NSLog("长按手势结束: 超出范围");
        animateWithDuration(0.5, [&] { chip->setCenter(m_oldCenter); });
    } else {
        m_moveIndex = *slot;
    }
    m_lastSlot = 0;
    if (m_clearView) {
        // The gap view and the placeholder both have to go before the insertion; then the two
        // lists have equal length and one index fits both.
        eraseValue(m_topViewArr, m_clearView);
        m_clearView->removeFromSuperview();
    }
    eraseValue(m_topDataSource, m_placeHolderModel);
    m_placeHolderModel.reset();
    // Never ahead of the fixed circles.
    const int64_t at = std::max<int64_t>(m_moveIndex, m_cannotMoveCount);
    if (at >= 0 && at < static_cast<int64_t>(m_topViewArr.size())) {
        m_topViewArr.insert(m_topViewArr.begin() + static_cast<std::ptrdiff_t>(at), chip);
        m_topDataSource.insert(m_topDataSource.begin() + static_cast<std::ptrdiff_t>(at), m_touchingModel);
    } else {
        // A slot past the end means the last place: of six chips, one dropped on slot 7 becomes
        // index 5.
        m_topViewArr.push_back(chip);
        m_topDataSource.push_back(m_touchingModel);
    }
    // Clearing the dragged chip is what allows beginDrag to start the next one.
    m_touchingView.reset();
    m_touchingModel.reset();
    animateWithDuration(0.3, [&] { reconfigTopView(); });
}

}

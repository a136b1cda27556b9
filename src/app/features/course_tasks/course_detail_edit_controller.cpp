/*
 * Lets the user put together the courses of one half-day from a common list, and add new entries
 * to that list. CourseModuleView draws a list as wrapping chips and reports taps by index through
 * its handlers. The half-day screen owns two such blocks and the arrays behind them; after a
 * change it redraws a block, which reports its new height, and the table header is laid out again.
 * The add screen creates a course on the server and passes it back for the common list. The picked
 * courses leave through finishedHandler when "完成" is tapped.
 */
#include "app/features/course_tasks/course_detail_edit_controller.h"
#include "app/features/course_tasks/course_tasks_support.h"

#include "app/common/app_image.h"
#include "app/common/share/share_card_info.h"

#include "kit/colors.h"
#include "kit/hud_helper.h"
#include "kit/label_expand.h"

#include "restapi/gen/models_classes.h"

#include "service/cloud_manager.h"

#include "core/helpers/my_helper.h"
#include "core/model/course_records.h"

#include "platform/ui/bar_item.h"
#include "platform/ui/color.h"
#include "platform/ui/control.h"
#include "platform/ui/font.h"
#include "platform/ui/gesture_recognizer.h"
#include "platform/ui/label.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/text_range.h"

#include <algorithm>

namespace sprout {

namespace {

constexpr double kChipHeight = 40;
constexpr double kChipGap = 7;
constexpr double kAddMarkWidth = 60;
constexpr double kAddMarkHeight = 30;


UIColor accent()
{
    return kAccentColor;
}

// The 30 points over the text width are shared out by the chip builder: text 50 wide gives a chip
// of 80 and a button of 70, which leaves 20 around the text and 10 at the right for the delete
// mark to stick out.
double chipWidth(const std::string& content)
{
    const double limit = courseScreenWidth() - 30;
    return MyHelper::textFrameWithString(content, static_cast<float>(limit), 13).width + 30;
}

// Where each chip and the add mark of a block go, and its height.
struct ModuleFlow {
    std::vector<CGRect> chips;
    std::optional<CGRect> addMark;
    double height { 0 };
};

// Places chips from left to right and starts a new row when the next one does not fit. With a
// screen 375 wide the limit is 345, so chips of 100, 120 and 110 start at x 0, 107 and 234 and
// fill 344. The add mark would need 344 + 7 + 60 = 411, so it goes to a new row at y 50, and the
// height is 40 + 10 + 30 = 80 before the kMinHeight floor.
ModuleFlow flowModule(const CourseItemList& items, int64_t moduleType)
{
    ModuleFlow flow;
    const double limit = courseScreenWidth() - 30;
    // Width used in the current row, gaps included. It returns to 0 with each new row of chips.
    double rowWidth = 0;
    // A null item still gets a chip, sized for empty text, so that chips and items keep the same
    // indexes.
    for (const auto& item : items) {
        const double width = chipWidth(item ? item->content : std::string());
        CGRect frame(0, 0, width, kChipHeight);
        if (flow.chips.empty()) {
            flow.height += kChipHeight;
        } else if (rowWidth + kChipGap + width > limit) {
            frame.origin.y = flow.chips.back().maxY() + 10;
            rowWidth = 0;
            flow.height += 10 + kChipHeight;
        } else {
            frame.origin = { flow.chips.back().maxX() + kChipGap, flow.chips.back().minY() };
            rowWidth += kChipGap;
        }
        rowWidth += width;
        flow.chips.push_back(frame);
    }
    // The add mark belongs to the common block and follows the last chip. In an empty block it
    // sits at the origin and adds no height, which leaves the size to the floor below.
    if (moduleType == kNormalCourseModule) {
        if (flow.chips.empty()) {
            flow.addMark = CGRect(0, 0, kAddMarkWidth, kAddMarkHeight);
        } else if (rowWidth + kChipGap + kAddMarkWidth > limit) {
            flow.addMark = CGRect(0, flow.chips.back().maxY() + 10, kAddMarkWidth, kAddMarkHeight);
            flow.height += 10 + kAddMarkHeight;
        } else {
            const CGRect& last = flow.chips.back();
            // The mark is 30 high and a chip 40, so it is centred on the chip: beside a chip at y
            // 0 it starts at 20 - 15 = 5.
            flow.addMark = CGRect(last.maxX() + kChipGap, courseMidY(last) - kAddMarkHeight / 2, kAddMarkWidth, kAddMarkHeight);
        }
    }
    flow.height = std::max(flow.height, CourseModuleView::kMinHeight);
    return flow;
}

// Turns a server record into the item type the chips use. The record's id is carried over as sid,
// which a later deletion sends back to the server.
std::shared_ptr<GenClassCourseContentDTO> courseItem(const ClassCourseContent& content)
{
    auto item = std::make_shared<GenClassCourseContentDTO>();
    item->sid = content.courseContentId;
    item->type = static_cast<int32_t>(content.type);
    item->content = content.content;
    return item;
}

}

// MARK: - Chip block

double CourseModuleView::heightForItems(const CourseItemList& items, int64_t moduleType)
{
    // Uses the same flow as the drawing, so a height asked for in advance agrees with the one
    // refreshUIWithArray reports.
    return flowModule(items, moduleType).height;
}

// In the selected block each valid index can be removed, whatever its type. In the common block it
// takes an item of type kDeletableCourseType, and a null item there gives false.
bool CourseModuleView::deletable(int64_t index) const
{
    if (index < 0 || index >= static_cast<int64_t>(m_items.size()))
        return false;
    const auto& item = m_items[static_cast<size_t>(index)];
    return m_currentType == kSelectedCourseModule || (item && item->type == kDeletableCourseType);
}

// Rebuilds the block from nothing. The chips carry their index at the time of drawing, so the
// owner has to call this after each change of its list, or a tap would name the wrong item. The
// type is stored first because the chip builder reads m_currentType, and the items are kept for
// the check in deletable.
void CourseModuleView::refreshUIWithArray(const CourseItemList& items, bool isEditing, int64_t moduleType,
    const std::function<void(double)>& completion)
{
    m_currentType = moduleType;
    m_isEdit = isEditing;
    m_items = items;
    // Goes over a copy, since removing a view changes the list of subviews being walked.
    for (const auto& view : std::vector<std::shared_ptr<UIView>>(subviews()))
        view->removeFromSuperview();
    const ModuleFlow flow = flowModule(items, moduleType);
    for (size_t i = 0; i < items.size(); ++i) {
        auto chip = courseModuleViewWithClassCourseContent(items[i] ? *items[i] : GenClassCourseContentDTO {}, isEditing, static_cast<int64_t>(i));
        chip->setFrame(flow.chips[i]);
        addSubview(chip);
    }
    if (flow.addMark) {
        auto add = std::make_shared<platform::UIImageView>(appImageNamed("add_Circle_gray"));
        add->setAccessibilityIdentifier("add_Circle_gray");
        add->setUserInteractionEnabled(true);
        add->setFrame(*flow.addMark);
        // The recognizer hangs on a subview of this block, so a strong pointer would keep the
        // block alive through its own child. shared_from_this also means that the block must
        // already be held by a shared_ptr when it is filled.
        std::weak_ptr<CourseModuleView> weak = std::static_pointer_cast<CourseModuleView>(shared_from_this());
        add->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([weak](platform::UITapGestureRecognizer&) {
            if (auto module = weak.lock())
                module->addHandlerAction();
        }));
        addSubview(add);
    }
    // The height is reported last, when the chips are in place, because the owner answers by
    // laying out its whole header again.
    if (completion)
        completion(flow.height);
}

std::shared_ptr<UIView> CourseModuleView::courseModuleViewWithClassCourseContent(const GenClassCourseContentDTO& item, bool isEditing, int64_t tag)
{
    const double width = chipWidth(item.content);
    auto container = std::make_shared<UIView>(CGRect(0, 0, width, kChipHeight));
    std::weak_ptr<CourseModuleView> weak = std::static_pointer_cast<CourseModuleView>(shared_from_this());
    auto button = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    // The button is inset within the chip by 6 at the top and bottom and by 10 at the right, which
    // leaves the corner free for the delete mark.
    button->setFrame(CGRect(0, 6, width - 10, kChipHeight - 12));
    button->setTitle(item.content, platform::UIControlStateNormal);
    button->setTitleFont(UIFont::systemFontOfSize(13));
    button->setTitleColor(UIColor::blackColor().colorWithAlphaComponent(0.5), platform::UIControlStateNormal);
    button->layer().cornerRadius = 3;
    button->layer().borderWidth = 1;
    button->layer().borderColor = UIColor::blackColor().colorWithAlphaComponent(0.5);
    button->setTag(tag);
    button->addTarget([weak, tag](platform::UIControl&) {
        if (auto module = weak.lock())
            module->courseModuleBtnAction(tag);
    }, platform::UIControlEventTouchUpInside);
    container->addSubview(button);
    // The selected block shows the mark on each chip. The common block shows it while editing, and
    // just on items of the deletable type.
    if (m_currentType == kSelectedCourseModule || (isEditing && item.type == kDeletableCourseType)) {
        auto remove = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
        // The 20-point mark is centred on x = width - 10, the right edge of the button, and so
        // straddles its upper corner.
        remove->setFrame(CGRect(width - 20, 0, 20, 20));
        remove->setImage(appImageNamed("btn_icon_delete_black@2x.png"), platform::UIControlStateNormal);
        remove->setAccessibilityIdentifier("删除 " + item.content);
        remove->setTag(tag);
        remove->addTarget([weak, tag](platform::UIControl&) {
            if (auto module = weak.lock())
                module->deleteBtnAction(tag);
        }, platform::UIControlEventTouchUpInside);
        container->addSubview(remove);
    }
    return container;
}

// Outside editing a tap picks the course. While editing it acts like the delete mark, if the item
// may be deleted. The screen draws the selected block with editing on, so a tap on a picked course
// takes it out again.
void CourseModuleView::courseModuleBtnAction(int64_t index)
{
    if (!m_isEdit) {
        if (courseModuleHandler)
            courseModuleHandler(index);
        return;
    }
    if (deletable(index) && deleteBtnIndexHandler)
        deleteBtnIndexHandler(index);
}

// No check for deletable here, as the mark is drawn just on chips that may go. The screen still
// tests the index against its own list.
void CourseModuleView::deleteBtnAction(int64_t index)
{
    if (deleteBtnIndexHandler)
        deleteBtnIndexHandler(index);
}

void CourseModuleView::addHandlerAction()
{
    if (m_currentType == kNormalCourseModule && addBtnHandler)
        addBtnHandler();
}

// MARK: - Half-day screen

std::shared_ptr<BabyScheduleCourseDetailEditController> BabyScheduleCourseDetailEditController::self()
{
    return std::static_pointer_cast<BabyScheduleCourseDetailEditController>(shared_from_this());
}

void BabyScheduleCourseDetailEditController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("课程表详情编辑页");
    setTitle(std::string("课程"));
    std::weak_ptr<BabyScheduleCourseDetailEditController> weak = self();
    navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withTitle("完成", [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->rightBarAction();
    }));
    m_isEditing = false;
    // Starting heights for the first layout. Each is replaced when its block has been drawn and
    // reports its real height.
    m_preSelectCourseHeight = 100;
    m_preNormalCourseHeight = 150;
    // Editing works on a copy of the list that was handed in. Leaving without "完成" therefore drops
    // the picks, since finishedHandler is not called.
    m_selectCourseArray = m_selectArray;
    m_normalCourseArray.clear();
    // The views must exist before the two calls below, which fill them. The picked courses are
    // drawn at once, while the common ones wait for the server's reply.
    configUI();
    loadData();
    refreshSelectCourseView();
}

void BabyScheduleCourseDetailEditController::configUI()
{
    const double width = courseScreenWidth();
    tableView()->setTableFooterView(std::make_shared<UIView>());
    m_headerView = std::make_shared<UIView>(CGRect(0, 0, width, 0));
    auto strip = std::make_shared<UIView>(CGRect(0, 0, width, 40));
    strip->setBackgroundColor(kGroupedTableBackgroundColor);
    m_headingLabel = std::make_shared<platform::UILabel>();
    m_headingLabel->setText(m_timeString);
    m_headingLabel->setFont(UIFont::systemFontOfSize(15));
    m_headingLabel->setTextColor(UIColor::blackColor().colorWithAlphaComponent(0.8));
    m_headingLabel->setFrame(CGRect(15, 10, width - 30, 20));
    strip->addSubview(m_headingLabel);
    m_headerView->addSubview(strip);

    std::weak_ptr<BabyScheduleCourseDetailEditController> weak = self();
    m_selectedCourseView = std::make_shared<CourseModuleView>();
    m_selectedCourseView->setAccessibilityIdentifier("selected_courses");
    // Both blocks report deletions to the same method, and the module type tells it which list the
    // index belongs to. This block gets no handler for picking or adding, because it is drawn in
    // editing mode and has no add mark.
    m_selectedCourseView->deleteBtnIndexHandler = [weak](int64_t index) {
        if (auto screen = weak.lock())
            screen->deleteBtnHandlerWithDeleteIndex(index, kSelectedCourseModule);
    };
    m_separator = UILabelExpand::labelOfCellLine();
    m_normalLabel = std::make_shared<platform::UILabel>();
    m_normalLabel->setText("常用课程");
    m_normalLabel->setFont(UIFont::systemFontOfSize(15));
    m_normalLabel->setTextColor(UIColor::blackColor().colorWithAlphaComponent(0.8));
    m_editBtn = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    m_editBtn->setTitle(std::string("编辑"), platform::UIControlStateNormal);
    m_editBtn->setTitleFont(UIFont::systemFontOfSize(13));
    m_editBtn->setTitleColor(accent(), platform::UIControlStateNormal);
    m_editBtn->layer().borderWidth = 1;
    m_editBtn->layer().borderColor = accent();
    m_editBtn->layer().cornerRadius = 15;
    m_editBtn->addTarget([weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->normalViewEditAction();
    }, platform::UIControlEventTouchUpInside);
    m_dashedLine = UILabelExpand::labelOfVirtualLineWithSize({ width - 40, 1 });
    m_normalCourseView = std::make_shared<CourseModuleView>();
    m_normalCourseView->setAccessibilityIdentifier("common_courses");
    m_normalCourseView->deleteBtnIndexHandler = [weak](int64_t index) {
        if (auto screen = weak.lock())
            screen->deleteBtnHandlerWithDeleteIndex(index, kNormalCourseModule);
    };
    m_normalCourseView->courseModuleHandler = [weak](int64_t index) {
        if (auto screen = weak.lock())
            screen->addSelectCourseWithIndex(index);
    };
    m_normalCourseView->addBtnHandler = [weak] {
        if (auto screen = weak.lock())
            screen->openCustomCourse();
    };
    // The casts give the braced list a single element type, without which the loop would not
    // compile.
    for (const auto& view : { std::static_pointer_cast<UIView>(m_selectedCourseView), std::static_pointer_cast<UIView>(m_separator),
             std::static_pointer_cast<UIView>(m_normalLabel), std::static_pointer_cast<UIView>(m_editBtn), std::static_pointer_cast<UIView>(m_dashedLine),
             std::static_pointer_cast<UIView>(m_normalCourseView) })
        m_headerView->addSubview(view);
    layoutHeader();
}

// Each frame hangs on the one above, so a new height in either block moves what lies below it.
// With 100 and 150 the selected block spans 50 to 150, the separator is at 160, the label at 176,
// the dashed line at 221 and the common block spans 242 to 392.
void BabyScheduleCourseDetailEditController::layoutHeader()
{
    const double width = courseScreenWidth();
    m_selectedCourseView->setFrame(CGRect(15, 50, width - 30, m_preSelectCourseHeight));
    m_separator->setFrame(CGRect(0, m_selectedCourseView->frame().maxY() + 10, width, 1));
    m_normalLabel->setFrame(CGRect(15, m_separator->frame().maxY() + 15, 100, 30));
    m_editBtn->setFrame(CGRect(width - 15 - 70, m_normalLabel->frame().minY(), 70, 30));
    m_dashedLine->setFrame(CGRect(20, m_normalLabel->frame().maxY() + 15, width - 40, 1));
    m_normalCourseView->setFrame(CGRect(15, m_dashedLine->frame().maxY() + 20, width - 30, m_preNormalCourseHeight));
    // The sum repeats the offsets of the frames above and adds 40 at the bottom: with 100 and 150
    // it gives 392 + 40 = 432. A changed gap above has to be changed here as well.
    m_headerView->setFrame(CGRect(0, 0, width, m_preSelectCourseHeight + 10 + 40 + 11 + 45 + 16 + (m_preNormalCourseHeight + 20) + 40));
    // Set again after each resize, so that the table works with the header's new height.
    tableView()->setTableHeaderView(m_headerView);
}

void BabyScheduleCourseDetailEditController::loadData()
{
    std::weak_ptr<BabyScheduleCourseDetailEditController> weak = self();
    CloudManager::sharedInstance().asyncGetClassCourseContentsWithClassId(CloudManager::sharedInstance().getCurrentClassId(),
        [weak](OptionalRecordList<ClassCourseContent> list, CMErrorPtr) {
            auto screen = weak.lock();
            // Without a list the present courses stay as they are.
            if (!screen || !list)
                return;
            // The reply replaces the whole list. Null records are left out, and
            // addNormalCourseWithCourse refuses null too, so the deletion below can read sid from
            // an entry without a check.
            screen->m_normalCourseArray.clear();
            for (const auto& content : *list)
                if (content)
                    screen->m_normalCourseArray.push_back(courseItem(*content));
            screen->refreshNormalCourseView();
        });
}

void BabyScheduleCourseDetailEditController::refreshAllUI()
{
    refreshSelectCourseView();
    refreshNormalCourseView();
}

// Editing is passed as true whatever m_isEditing says, since that flag belongs to the common
// block. It is this that makes a tap on a picked course remove it.
void BabyScheduleCourseDetailEditController::refreshSelectCourseView()
{
    std::weak_ptr<BabyScheduleCourseDetailEditController> weak = self();
    m_selectedCourseView->refreshUIWithArray(m_selectCourseArray, true, kSelectedCourseModule, [weak](double height) {
        if (auto screen = weak.lock())
            screen->updateViewConstraintsWithHeight(height, kSelectedCourseModule);
    });
}

void BabyScheduleCourseDetailEditController::refreshNormalCourseView()
{
    std::weak_ptr<BabyScheduleCourseDetailEditController> weak = self();
    // Here m_isEditing decides whether a tap picks a course or deletes it, and whether delete
    // marks are drawn.
    m_normalCourseView->refreshUIWithArray(m_normalCourseArray, m_isEditing, kNormalCourseModule, [weak](double height) {
        if (auto screen = weak.lock())
            screen->updateViewConstraintsWithHeight(height, kNormalCourseModule);
    });
}

// Called by a block during its redraw. Just the height of that block changes, but the whole header
// is laid out again because the parts below it move.
void BabyScheduleCourseDetailEditController::updateViewConstraintsWithHeight(double height, int64_t moduleType)
{
    (moduleType == kSelectedCourseModule ? m_preSelectCourseHeight : m_preNormalCourseHeight) = height;
    layoutHeader();
}

void BabyScheduleCourseDetailEditController::addSelectCourseWithIndex(int64_t index)
{
    if (index < 0 || index >= static_cast<int64_t>(m_normalCourseArray.size()))
        return;
    // The course is appended, so the list keeps the order of picking, and the same course can be
    // picked more than once. Both lists then share the one item.
    m_selectCourseArray.push_back(m_normalCourseArray[static_cast<size_t>(index)]);
    refreshAllUI();
}

void BabyScheduleCourseDetailEditController::deleteBtnHandlerWithDeleteIndex(int64_t index, int64_t moduleType)
{
    if (moduleType == kSelectedCourseModule) {
        if (index < 0 || index >= static_cast<int64_t>(m_selectCourseArray.size()))
            return;
        // Taking a course out of the picks is local: nothing is sent to the server, and just the
        // entry at this index goes, even if the same course was picked twice.
        m_selectCourseArray.erase(m_selectCourseArray.begin() + index);
        refreshSelectCourseView();
        return;
    }
    if (index < 0 || index >= static_cast<int64_t>(m_normalCourseArray.size()))
        return;
    auto item = m_normalCourseArray[static_cast<size_t>(index)];
    std::weak_ptr<BabyScheduleCourseDetailEditController> weak = self();
    // A common course leaves the list after the server has confirmed the deletion; on failure it
    // stays. The item is captured in place of the index because the list can change meanwhile: a
    // course added at the front would move index 2 to 3.
    CloudManager::sharedInstance().asyncDeleteClassCourseContentWithContentId(item->sid, [weak, item](bool deleted, CMErrorPtr) {
        auto screen = weak.lock();
        if (!screen || !deleted)
            return;
        // The item itself goes, wherever it stands when the reply comes.
        auto& list = screen->m_normalCourseArray;
        // Compares pointers, so another course with the same text stays. Picks already made from
        // this item are in the other list and remain there.
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
        screen->refreshNormalCourseView();
    });
}

void BabyScheduleCourseDetailEditController::normalViewEditAction()
{
    // The flag is switched before the title and the redraw, as both read it: while editing the
    // button says "完成", otherwise "编辑".
    m_isEditing = !m_isEditing;
    m_editBtn->setTitle(std::string(m_isEditing ? "完成" : "编辑"), platform::UIControlStateNormal);
    refreshNormalCourseView();
}

void BabyScheduleCourseDetailEditController::addNormalCourseWithCourse(const std::shared_ptr<GenClassCourseContentDTO>& course)
{
    if (!course)
        return;
    // New courses go to the front, which shifts the index of each course behind them; the redraw
    // below gives the chips their new indexes.
    m_normalCourseArray.insert(m_normalCourseArray.begin(), course);
    refreshNormalCourseView();
}

void BabyScheduleCourseDetailEditController::openCustomCourse()
{
    if (!navigationController())
        return;
    auto add = std::make_shared<BabyScheduleCourseAddController>();
    std::weak_ptr<BabyScheduleCourseDetailEditController> weak = self();
    // The add screen calls this before it closes itself, so the new chip is in place when this
    // screen comes back into view.
    add->addCustomCourseHandler = [weak](const std::shared_ptr<GenClassCourseContentDTO>& course) {
        if (auto screen = weak.lock())
            screen->addNormalCourseWithCourse(course);
    };
    navigationController()->pushViewController(add, true);
}

void BabyScheduleCourseDetailEditController::rightBarAction()
{
    // The result is handed over before the screen is popped, while it is sure to be alive. The
    // list may be empty, which tells the receiver that no courses are left.
    if (finishedHandler)
        finishedHandler(m_selectCourseArray);
    if (auto navigation = navigationController())
        navigation->popViewControllerAnimated(true);
}

// MARK: - Custom course

void BabyScheduleCourseAddController::viewDidLoad()
{
    BaseTableViewController::viewDidLoad();
    setPageName("添加课程编辑页");
    setTitle(std::string("添加课程"));
    std::weak_ptr<BabyScheduleCourseAddController> weak = std::static_pointer_cast<BabyScheduleCourseAddController>(shared_from_this());
    navigationItem().setRightBarButtonItem(platform::UIBarButtonItem::withTitle("完成", [weak](platform::UIControl&) {
        if (auto screen = weak.lock())
            screen->rightBarAction();
    }));
    const auto screenBounds = platform::UIScreen::mainScreen().bounds();
    auto header = std::make_shared<UIView>(CGRect(0, 0, screenBounds.width(), screenBounds.height() - 64));
    // The header covers nearly the whole screen, so a tap outside the small text box also brings
    // the keyboard back, for instance after scrolling or the length message has closed it.
    header->addGestureRecognizer(std::make_shared<platform::UITapGestureRecognizer>([weak](platform::UITapGestureRecognizer&) {
        if (auto screen = weak.lock())
            screen->showKeyboard();
    }));
    m_textView = std::make_shared<PHTextView>(CGRect(15, 15, screenBounds.width() - 30, 100));
    m_textView->setAccessibilityIdentifier("course_text");
    m_textView->setPlaceholder("输入您要自定义的课程(最多输入10个字)");
    m_textView->setFont(UIFont::systemFontOfSize(15));
    // The pointer is cast down to this class first and from there to the delegate interface it
    // implements.
    m_textView->setDelegate(std::static_pointer_cast<platform::UITextViewDelegate>(std::static_pointer_cast<BabyScheduleCourseAddController>(shared_from_this())));
    header->addSubview(m_textView);
    tableView()->setTableHeaderView(header);
    tableView()->setTableFooterView(std::make_shared<UIView>());
    m_textView->becomeFirstResponder();
}

void BabyScheduleCourseAddController::textViewDidChange(platform::UITextView& textView)
{
    // Length is counted in UTF-16 units, so a Chinese character in common use counts one and an
    // emoji two or more. Text exactly at the limit passes. After a cut the text is within the
    // limit, so a further change notice caused by setText would end at this check.
    const std::string text = textView.text();
    if (platform::utf16Length(text) <= kMaxLength)
        return;
    // The cut backs off to a whole character, never half an emoji.
    textView.setText(cutToUtf16Units(text, kMaxLength));
    HudHelper::showMessage("最多输入10个字", view());
    view()->endEditing(true);
}

void BabyScheduleCourseAddController::scrollViewDidScroll(platform::UIScrollView&)
{
    view()->endEditing(true);
}

void BabyScheduleCourseAddController::showKeyboard()
{
    m_textView->becomeFirstResponder();
}

void BabyScheduleCourseAddController::rightBarAction()
{
    const std::string text = m_textView->text();
    // Empty text is refused here with a message, before a request is made.
    if (text.empty()) {
        HudHelper::showMessage("添加的课程不能为空", view());
        return;
    }
    // While a request is under way further taps on "完成" are ignored, as each would create another
    // course on the server.
    if (m_creating)
        return;
    m_creating = true;
    std::weak_ptr<BabyScheduleCourseAddController> weak = std::static_pointer_cast<BabyScheduleCourseAddController>(shared_from_this());
    CloudManager::sharedInstance().asyncCreateClassCourseContentWithClassId(CloudManager::sharedInstance().getCurrentClassId(), text,
        [weak](std::shared_ptr<ClassCourseContent> created, CMErrorPtr) {
            auto screen = weak.lock();
            if (!screen)
                return;
            // Cleared for success and failure alike, so after a failed request the screen stays
            // open with its text and the user can try again.
            screen->m_creating = false;
            if (!created)
                return;
            // The course goes back with the id the server gave it, so it can be deleted later in
            // the same visit. The handler runs before the pop, which may release this screen.
            if (screen->addCustomCourseHandler)
                screen->addCustomCourseHandler(courseItem(*created));
            if (auto navigation = screen->navigationController())
                navigation->popViewControllerAnimated(true);
        });
}

}

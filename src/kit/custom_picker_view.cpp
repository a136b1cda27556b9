/*
 * Builds a panel holding one wheel and two buttons and passes the outcome to a completion block.
 * The factory fills the fields, then createWithType makes the wheel and the buttons. A turned date
 * wheel writes its text to m_ret at once, while a list wheel is read only when the confirm button
 * is tapped. Both paths end in btnClick, which calls the block.
 */
#include "kit/custom_picker_view.h"

#include "kit/local_date_text.h"

#include "platform/ui/screen.h"

#include <chrono>

namespace sprout {

using namespace platform;

namespace {

constexpr const char* kCustomPickerDatePattern = "yyyy年MM月dd日";

}

CustomPickerView::CustomPickerView(const CGRect& frame)
    : UIView(frame)
{
}

std::shared_ptr<CustomPickerView> CustomPickerView::initWithFrame(const CGRect& frame, int64_t type,
    std::vector<std::string> dataSource, DismissCompletion completion)
{
    // Set up here and not in the constructor because createWithType calls shared_from_this, which
    // needs a shared owner. The texts are stored first, so a list wheel that asks for rows during
    // set-up finds them.
    auto view = UIView::make<CustomPickerView>(frame);
    view->m_completionBlock = std::move(completion);
    view->m_dataSource = std::move(dataSource);
    view->m_pickerType = type;
    view->createWithType(type);
    return view;
}

void CustomPickerView::createWithType(int64_t type)
{
    // The buttons span y 5 to 25, so the wheel starts at 25; a panel 241 high leaves it 216.
    CGRect wheelFrame(0, 25, frame().width(), frame().height() - 25);
    auto self = std::static_pointer_cast<CustomPickerView>(shared_from_this());
    if (type == kDateType) {
        m_picker = UIView::make<UIDatePicker>(wheelFrame);
        m_picker->setDatePickerMode(UIDatePickerMode::Date);
        m_picker->setLocale("zh_CN");
        m_picker->setDate(std::chrono::system_clock::now());
        m_picker->addTarget(targetAction(self, &CustomPickerView::dateChange), UIControlEventValueChanged);
        addSubview(m_picker);
    } else if (type == kListType) {
        m_pickerView = UIView::make<UIPickerView>(wheelFrame);
        m_pickerView->setDataSource(self);
        m_pickerView->setDelegate(self);
        addSubview(m_pickerView);
    }
    double screenWidth = UIScreen::mainScreen().bounds().width();
    struct Spec {
        const char* title;
        CGRect frame;
        int64_t tag;
    };
    // The panel holds the buttons and they hold their handlers, so a strong capture would form a
    // cycle that keeps the panel alive.
    std::weak_ptr<CustomPickerView> weak = self;
    for (const Spec& spec : { Spec { "确定", CGRect(screenWidth - 50, 5, 40, 20), kConfirmTag },
             Spec { "取消", CGRect(10, 5, 40, 20), kCancelTag } }) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame(spec.frame);
        button->setTitle(std::string(spec.title), UIControlStateNormal);
        button->setTitleColor(UIColor::blackColor(), UIControlStateNormal);
        button->setTag(spec.tag);
        int64_t tag = spec.tag;
        button->addTarget(
            [weak, tag](UIControl&) {
                if (auto strong = weak.lock())
                    strong->btnClick(tag);
            },
            UIControlEventTouchUpInside);
        addSubview(button);
    }
}

void CustomPickerView::dateChange()
{
    if (m_picker)
        m_ret = LocalDateText::format(m_picker->date(), kCustomPickerDatePattern);
}

void CustomPickerView::btnClick(int64_t tag)
{
    // Keeps the panel alive to the end of the call, even if the block drops the last outside
    // reference.
    auto keep = shared_from_this();
    if (tag == kCancelTag) {
        if (m_completionBlock)
            m_completionBlock(true, std::nullopt);
        return;
    }
    // An empty m_ret means the date wheel has reported no change yet, so the date it stands on is
    // read now.
    if (m_pickerType == kDateType && !m_ret)
        dateChange();
    if (m_pickerType == kListType && m_pickerView) {
        int64_t row = m_pickerView->selectedRowInComponent(0);
        // A wheel that was never turned stands on its first row.
        if (row < 0)
            row = 0;
        if (row < int64_t(m_dataSource.size()))
            m_ret = m_dataSource[size_t(row)];
    }
    if (m_completionBlock)
        m_completionBlock(false, m_ret);
}

int64_t CustomPickerView::pickerViewNumberOfRowsInComponent(UIPickerView&, int64_t)
{
    return int64_t(m_dataSource.size());
}

std::optional<std::string> CustomPickerView::pickerViewTitleForRow(UIPickerView&, int64_t row, int64_t)
{
    if (row < 0 || row >= int64_t(m_dataSource.size()))
        return std::nullopt;
    return m_dataSource[size_t(row)];
}

}

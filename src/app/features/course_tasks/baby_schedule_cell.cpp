#include "app/features/course_tasks/baby_schedule_cell.h"
#include "app/features/course_tasks/course_tasks_support.h"

#include "app/common/app_image.h"

#include "kit/image_web_cache.h"

#include "restapi/gen/models_class_moments.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"

#include <algorithm>

namespace sprout {

namespace {

constexpr double kImageWidth = 80;
constexpr double kImageHeight = 60;


std::shared_ptr<UILabel> getPubLabel(double fontSize, const UIColor& color)
{
    auto label = std::make_shared<UILabel>();
    label->setNumberOfLines(0);
    label->setFont(UIFont::systemFontOfSize(fontSize));
    label->setTextColor(color);
    return label;
}

size_t pictureCount(const GenClassMomentProfile& task)
{
    return task.momentPictures.size();
}

double textWidth(size_t pictures)
{
    return pictures == 1 ? courseScreenWidth() - 120 : courseScreenWidth() - 20;
}

}

double BabyScheduleCell::textHeightWithWidth(double width, const std::string& content, double font)
{
    const double height = MyHelper::textFrameWithString(content, static_cast<float>(width), static_cast<int64_t>(font)).height;
    const double line = MyHelper::textFrameWithString("我", static_cast<float>(width), static_cast<int64_t>(font)).height;
    if (line <= 0)
        return height;
    return height / line < 3 ? height : 3 * line;
}

double BabyScheduleCell::heightWithClassMomentProfile(const GenClassMomentProfile& task)
{
    const size_t n = pictureCount(task);
    const double w = textWidth(n);
    const double t = textHeightWithWidth(w, task.title, 14) + 8;
    const double c = textHeightWithWidth(w, task.content, 13) + 8;
    if (n == 0)
        return t + 30 + c + 10;
    if (n == 1)
        return std::max(t + 30 + c, 100.0) + 10;
    return t + 30 + c + 74 + 10;
}

void BabyScheduleCell::initialize()
{
    const UIColor grey = UIColor::rgb(111, 111, 111);
    m_timeL = getPubLabel(14, grey);
    m_replyL = getPubLabel(14, grey);
    m_replyL->setTextAlignment(platform::NSTextAlignment::Right);
    m_titleL = getPubLabel(14, UIColor::rgb(46, 51, 57));
    m_contentL = getPubLabel(13, grey);
    for (const auto& label : { m_timeL, m_replyL, m_titleL, m_contentL })
        contentView()->addSubview(label);
    for (auto& image : m_imageViews) {
        image = std::make_shared<platform::UIImageView>();
        image->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
        image->setClipsToBounds(true);
        image->setHidden(true);
        contentView()->addSubview(image);
    }
}

void BabyScheduleCell::configCellWithClassMomentProfile(const std::shared_ptr<GenClassMomentProfile>& task)
{
    for (const auto& image : m_imageViews)
        image->setHidden(true);
    if (!task)
        return;
    const double width = courseScreenWidth();
    m_timeL->setText(DateHelper::formaterDate(static_cast<double>(task->updateTime), 4));
    m_replyL->setText("回复(" + std::to_string(task->replyCount) + ")");
    m_titleL->setText(task->title);
    m_contentL->setText(task->content);
    const size_t n = pictureCount(*task);
    const double w = textWidth(n);
    const double t = textHeightWithWidth(w, task->title, 14) + 8;
    const double c = textHeightWithWidth(w, task->content, 13) + 8;
    m_timeL->setFrame(CGRect(15, 10, 150, 20));
    m_replyL->setFrame(CGRect(175, 10, width - 20 - 175, 20));

    // Four or more pictures show the first three, as three do.
    const size_t shown = std::min<size_t>(n, 3);
    for (size_t i = 0; i < shown; ++i) {
        const auto& picture = task->momentPictures[i];
        m_imageViews[i]->setHidden(false);
        UIImageViewExpandWebCache::setImageWithURL(m_imageViews[i], MyHelper::createImageUrl(picture ? picture->picture : std::string(), 4),
            appImageNamed("bg_table_header"));
    }
    if (n == 1) {
        const double imageX = width - 20 - kImageWidth;
        m_titleL->setFrame(CGRect(15, 32, imageX - 5 - 15, t));
        m_contentL->setFrame(CGRect(15, 32 + t + 2, imageX - 5 - 15, c));
        const double top = t + 32 + 2 + c <= 100 ? 40 : m_contentL->frame().maxY() - kImageHeight;
        m_imageViews[0]->setFrame(CGRect(imageX, top, kImageWidth, kImageHeight));
        return;
    }
    m_titleL->setFrame(CGRect(15, 32, width - 35, t));
    m_contentL->setFrame(CGRect(15, 32 + t + 2, width - 35, c));
    const double top = m_contentL->frame().maxY() + 10;
    for (size_t i = 0; i < shown; ++i)
        m_imageViews[i]->setFrame(CGRect(15 + static_cast<double>(i) * (kImageWidth + 10), top, kImageWidth, kImageHeight));
}

// MARK: - Section header

std::shared_ptr<BabyScheduleSectionView> BabyScheduleSectionView::initWithFrame(const CGRect& frame, std::function<void()> completion)
{
    auto view = std::make_shared<BabyScheduleSectionView>(frame);
    view->m_addTaskHandle = std::move(completion);
    view->setUP();
    return view;
}

BabyScheduleSectionView::BabyScheduleSectionView(const CGRect& frame)
    : UIView(frame)
{
}

void BabyScheduleSectionView::setUP()
{
    const CGRect bounds = this->bounds();
    setBackgroundColor(UIColor::whiteColor());
    m_titleLabel = std::make_shared<UILabel>();
    m_titleLabel->setText("亲子任务");
    m_titleLabel->setFont(UIFont::systemFontOfSize(15));
    m_titleLabel->setFrame(CGRect(15, (bounds.height() - 30) / 2, 150, 30));
    addSubview(m_titleLabel);
    auto line = std::make_shared<UILabel>();
    line->setBackgroundColor(UIColor::rgb(223, 223, 223));
    line->setFrame(CGRect(0, bounds.height() - 0.5, bounds.width(), 0.5));
    addSubview(line);

    m_addScheduleBtn = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
    m_addScheduleBtn->setFrame(CGRect(bounds.width() - 90, (bounds.height() - 30) / 2, 90, 30));
    configAddScheduleButton(*m_addScheduleBtn);
    m_addScheduleBtn->setHidden(true);
    std::weak_ptr<BabyScheduleSectionView> weak = std::static_pointer_cast<BabyScheduleSectionView>(shared_from_this());
    m_addScheduleBtn->addTarget([weak](platform::UIControl&) {
        if (auto view = weak.lock())
            view->addSchedule();
    }, platform::UIControlEventTouchUpInside);
    addSubview(m_addScheduleBtn);
}

void BabyScheduleSectionView::addSchedule()
{
    if (m_addTaskHandle)
        m_addTaskHandle();
}

void configAddScheduleButton(platform::UIButton& button)
{
    button.setTitle(std::string("发布"), platform::UIControlStateNormal);
    button.setTitleFont(UIFont::systemFontOfSize(15));
    button.setTitleColor(UIColor::rgb(249, 101, 86), platform::UIControlStateNormal);
    button.setImage(appImageNamed("BabySchedule"), platform::UIControlStateNormal);
}

}

/*
 * Builds a header from an optional activity banner above a row of equally wide icon buttons.
 * initFrameWithBookState chooses the total height and setup fills it, working out the banner
 * height from the same activity, so both sets of numbers must change together. Each button gets
 * its subviews on creation and its icon frame when setButtonInfo is called. Taps leave through
 * teacherTaskManagementBooksBlock with the button's tag, and the book button is also kept apart so
 * that hideBadgeLabel can reach its badge.
 */
#include "app/features/members_attendance/teacher_task_header_view.h"

#include "app/common/app_image.h"

#include "kit/colors.h"
#include "kit/image_web_cache.h"
#include "kit/small_views.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/screen.h"

namespace sprout {

namespace {

// Serves both as the button's title and as the test in setButtonInfo that gives the book button
// its own layout, so the two cannot drift apart.
constexpr const char* kBookTitle = "绘本阅读";

}

// MARK: - ButtonStyleExtend

std::shared_ptr<ButtonStyleExtend> ButtonStyleExtend::create(const CGRect& frame)
{
    auto button = UIView::make<ButtonStyleExtend>(frame);
    button->setup();
    return button;
}

void ButtonStyleExtend::setup()
{
    // Label and badge are placed from the width at this moment, so the frame must be set before
    // setup runs; create passes it in first.
    const double w = frame().width();
    setUserInteractionEnabled(true);
    m_iconBgView = UIView::make<platform::UIImageView>();
    // The icon and the name ignore touches so that a tap on them reaches the button itself.
    m_iconBgView->setUserInteractionEnabled(false);
    m_nameLable = UIView::make<UILabel>(CGRect(0, 37, w, 25));
    m_nameLable->setFont(UIFont::systemFontOfSize(14));
    m_nameLable->setTextColor(UIColor::whiteColor());
    m_nameLable->setTextAlignment(NSTextAlignment::Center);
    m_nameLable->setUserInteractionEnabled(false);
    m_badgeLabel = UIView::make<RoundCornerLabel>(CGRect(w - 10, 8, 8, 8));
    m_badgeLabel->setBackgroundColor(UIColor::redColor());
    m_badgeLabel->setHidden(true);
    addSubview(m_iconBgView);
    addSubview(m_nameLable);
    addSubview(m_badgeLabel);
}

void ButtonStyleExtend::setButtonInfo(const platform::UIImagePtr& image, const std::string& name)
{
    const double w = frame().width();
    m_iconBgView->setImage(image);
    m_nameLable->setText(name);
    // Without an image the icon gets a frame of zero size, unless the book title below sets a
    // fixed one.
    double iconWidth = image ? image->size.width : 0;
    double iconHeight = image ? image->size.height : 0;
    if (name == kBookTitle) {
        const double t = MyHelper::textFrameWithString(name, static_cast<float>(w), 14).width;
        // The name is centred, so its right edge lies at half the button plus half the text, and
        // the badge starts there: a button 120 wide with text 56 wide gives 60 + 28 = 88.
        m_badgeLabel->setFrame(CGRect(t / 2 + w / 2, 45, 10, 10));
        iconWidth = 21;
        iconHeight = 21;
    }
    // The icon is centred at 35% of the height, leaving room for the name below: in a button 60
    // high the centre is 21, so an icon 21 high starts at 10.5.
    const double centreY = 0.35 * frame().height();
    m_iconBgView->setFrame(CGRect(w / 2 - iconWidth / 2, centreY - iconHeight / 2, iconWidth, iconHeight));
}

void ButtonStyleExtend::hideBadgeLabel(bool hidden)
{
    m_badgeLabel->setHidden(hidden);
}

// MARK: - TeacherTaskHeaderView

std::shared_ptr<TeacherTaskHeaderView> TeacherTaskHeaderView::initFrameWithBookState(bool isShowPictrueBook,
    std::shared_ptr<SchoolActivity> schoolActivity)
{
    const double width = platform::UIScreen::mainScreen().bounds().width();
    double height = kRowHeight;
    // Each height is setup's banner plus 66 for the button row: 30 + 66 = 96 without a picture, 80
    // + 66 = 146 with one.
    if (schoolActivity)
        height = schoolActivity->picture.empty() ? 96 : 146;
    auto header = UIView::make<TeacherTaskHeaderView>(CGRect(0, 0, width, height));
    header->m_isShowPictrueBook = isShowPictrueBook;
    header->m_schoolActivity = std::move(schoolActivity);
    // Has to come after both fields are set, since setup reads them, and after make has returned,
    // since setup calls shared_from_this, which needs an owning shared_ptr.
    header->setup();
    return header;
}

void TeacherTaskHeaderView::setup()
{
    const double W = platform::UIScreen::mainScreen().bounds().width();
    setBackgroundColor(UIColor { 0.365, 0.455, 0.518, 1 });
    double bannerHeight = 0;
    if (m_schoolActivity) {
        const bool hasPicture = !m_schoolActivity->picture.empty();
        bannerHeight = hasPicture ? 80 : 30;
        m_activityBtn = platform::UIButton::buttonWithType(platform::UIButtonType::Custom);
        m_activityBtn->setFrame(CGRect(0, 0, W, bannerHeight));
        // A tap on the banner does nothing yet.
        m_activityBtn->addTarget([](UIControl&) { }, UIControlEventTouchUpInside);
        if (hasPicture) {
            auto picture = UIView::make<platform::UIImageView>(CGRect(0, 0, W, bannerHeight));
            picture->setUserInteractionEnabled(false);
            UIImageViewExpandWebCache::setImageWithURLStr(picture, MyHelper::createImageUrl(m_schoolActivity->picture, 0).value_or(""),
                appImageNamed("placeholder"));
            m_activityBtn->addSubview(picture);
        } else if (!m_schoolActivity->title.empty()) {
            m_activityBtn->setBackgroundColor(UIColor::rgb(251, 241, 210));
            // The title ends at W - 30 and the mark's right edge is at W - 10, so a mark up to 20
            // wide does not overlap it.
            auto title = UIView::make<UILabel>(CGRect(10, 0, W - 40, bannerHeight));
            title->setFont(UIFont::systemFontOfSize(14));
            title->setTextColor(kAccentColor);
            title->setText(m_schoolActivity->title);
            title->setUserInteractionEnabled(false);
            m_activityBtn->addSubview(title);
            auto mark = UIView::make<platform::UIImageView>();
            mark->setImage(appImageNamed("R_yellow_acc"));
            const auto size = mark->image() ? mark->image()->size : platform::CGSize { 0, 0 };
            mark->setFrame(CGRect(W - 10 - size.width, (bannerHeight - size.height) / 2, size.width, size.height));
            m_activityBtn->addSubview(mark);
        }
        addSubview(m_activityBtn);
    }
    struct Entry {
        const char* icon;
        const char* title;
    };
    // The position in this table becomes the button's tag and so the value the owner's block
    // receives; reordering entries changes what a tap means. The book entry must stay last,
    // because a count of 2 simply leaves it off.
    static constexpr Entry kEntries[] = { { "班级考勤", "学生考勤" }, { "发成长记", "发成长记" }, { "book_header_cover", kBookTitle } };
    const int n = m_isShowPictrueBook ? 3 : 2;
    // The header owns the buttons and they hold the handlers, so a strong pointer would form a
    // cycle.
    std::weak_ptr<TeacherTaskHeaderView> weak = std::static_pointer_cast<TeacherTaskHeaderView>(shared_from_this());
    for (int i = 0; i < n; ++i) {
        // W is a double, so nothing is truncated: at width 375, three buttons start at 0, 125 and
        // 250, and two at 0 and 187.5.
        auto button = ButtonStyleExtend::create(CGRect(i * W / n, bannerHeight, W / n, kRowHeight));
        button->setTag(i);
        button->setButtonInfo(appImageNamed(kEntries[i].icon), kEntries[i].title);
        button->addTarget([weak](UIControl& sender) {
            auto header = weak.lock();
            // The block is read at the time of the tap, so the owner may set it after creation;
            // until then taps are ignored.
            if (header && header->teacherTaskManagementBooksBlock)
                header->teacherTaskManagementBooksBlock(sender.tag());
        }, UIControlEventTouchUpInside);
        addSubview(button);
        m_rowButtons.push_back(button);
        if (i == 2)
            m_bookBtn = button;
    }
}

void TeacherTaskHeaderView::hideBadgeLabel(bool hidden)
{
    // The book button is null when the header was made without it, and the call then does nothing.
    if (m_bookBtn)
        m_bookBtn->hideBadgeLabel(hidden);
}

}

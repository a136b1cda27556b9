#include "app/features/picture_books/picture_book_support.h"

#include "app/features/picture_books/ui_names.h"

#include "app/common/app_image.h"

#include "kit/image_web_cache.h"

#include "service/cloud_manager_inbox.h"

#include "core/helpers/date_helper.h"
#include "core/helpers/my_helper.h"
#include "core/helpers/screen_registry.h"
#include "core/model/picture_book_records.h"
#include "core/model/topic_records.h"
#include "core/store/db_manager.h"

#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/window.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/screen.h"
#include "platform/ui/view.h"

#include <nlohmann/json.hpp>
#include "platform/ui/view_controller.h"

#include <cstdio>

namespace sprout::picture_books {

std::string countText(int64_t count)
{
    if (count <= 9999)
        return std::to_string(count);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f万", static_cast<float>(count) / 10000.0f);
    return text;
}

std::optional<std::pair<std::string, platform::UIColor>> loanState(std::string_view status)
{
    const platform::UIColor grey { 0, 0, 0, 0.5 };
    if (status == "BORROWED")
        return std::pair { std::string("借阅中"), accentColor() };
    if (status == "RETURNED")
        return std::pair { std::string("已归还"), grey };
    if (status == "LOSED")
        return std::pair { std::string("已丢失"), grey };
    return std::nullopt;
}

int64_t unreadPictureBookMessageCount()
{
    return DBManager::sharedInstance().getTableDataCount<UserMessage>(
        { "category = ? and unread = ?", { std::string(kPictureBookMessageCategory), int64_t { 1 } } });
}

bool vipExpired(const PictureBookVip& vip, int64_t now) { return vip.isExpiredAt(now); }

std::shared_ptr<platform::UIView> keyWindow() { return platform::UIApplication::sharedApplication().keyWindow(); }

double screenWidth() { return platform::UIScreen::mainScreen().bounds().width(); }

int64_t nowMs() { return static_cast<int64_t>(DateHelper::changeTime(DateHelper::currentTime())); }

void pushBookDetail(platform::UIViewController& from, int64_t bookId, bool withLessonPlan)
{
    auto navigation = from.navigationController();
    if (!navigation)
        return;
    nlohmann::json arguments { { "bookId", bookId } };
    if (withLessonPlan)
        arguments["bookDetailFromAppBuild"] = 1;
    auto detail = ScreenRegistry::shared().instantiate("BookDetailNewViewController", arguments);
    detail->setTitle(kBookDetailTitle);
    navigation->pushViewController(detail, true);
}

void pushBookMessages(platform::UIViewController& from)
{
    auto navigation = from.navigationController();
    if (!navigation)
        return;
    navigation->pushViewController(
        ScreenRegistry::shared().instantiate("MessageNotificationViewController", { { "isBookNotification", true } }), true);
}

void loadPicture(const std::shared_ptr<platform::UIImageView>& view, std::string_view path, int32_t rule,
                 const char* placeholder)
{
    UIImageViewExpandWebCache::setImageWithURLStr(view, MyHelper::createImageUrl(path, rule).value_or(""),
                                                  appImageNamed(placeholder));
}

void ringPicture(platform::UIView& picture, double side, bool ring)
{
    picture.layer().cornerRadius = side / 2;
    picture.setClipsToBounds(true);
    picture.layer().borderWidth = ring ? 3 : 0;
    picture.layer().borderColor = ring ? std::optional(ringColor()) : std::optional(platform::UIColor::clearColor());
}

}

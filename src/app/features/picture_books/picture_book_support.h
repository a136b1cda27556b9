#pragma once

// What the picture-book screens share: the count texts of books, loans and
// experiences, a loan's state text, the unread picture-book message count,
// the pushes that open a book, and the colours of the lending lists.

#include "kit/colors.h"

#include "platform/ui/color.h"
#include "platform/ui/forward.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace sprout {

struct PictureBookVip;

namespace picture_books {

inline constexpr const char* kStoryboard = "PictureBooks";
inline constexpr const char* kParentsScene = "PictrueBooksParents";
inline constexpr const char* kTeachersScene = "TeacherBooksManger";
inline constexpr const char* kBookDetailTitle = "绘本详情";
inline constexpr const char* kChildPlaceholder = "parent_default_header";
inline constexpr const char* kBookPlaceholder = "childshow_placeholder";
inline constexpr const char* kCommentIcon = "iconfont-pinglun";

inline platform::UIColor accentColor() { return kAccentColor; }
inline platform::UIColor listBackgroundColor() { return { 0.91, 0.929, 0.961, 1 }; }
inline const platform::UIColor kText80 { 0, 0, 0, 0.8 };
inline const platform::UIColor kText50 { 0, 0, 0, 0.5 };
inline platform::UIColor ringColor() { return { 0.988, 0.867, 0.459, 1 }; }

// A count as the lists show it: the whole number up to 9999, from 10000 on
// "%.1f万" of the count in ten-thousands (12345 gives "1.2万").
std::string countText(int64_t count);

// "借阅中" in the accent colour, "已归还" or "已丢失" in black at 50 %; none for
// any other status, so a row shows no state rather than a stale one.
std::optional<std::pair<std::string, platform::UIColor>> loanState(std::string_view status);

// The picture-book messages of the inbox not read yet, counted in the local
// message table with bound values.
int64_t unreadPictureBookMessageCount();

// Whether a membership has run out at nowMs (equal is still running).
bool vipExpired(const PictureBookVip& vip, int64_t nowMs);
int64_t nowMs();

// The main screen's width.
double screenWidth();

// The key window, where outcome notes of the lending flow show.
std::shared_ptr<platform::UIView> keyWindow();

// Pushes the book detail for that book on the screen's navigation stack,
// in display mode 1 (with the lesson plan) when asked.
void pushBookDetail(platform::UIViewController& from, int64_t bookId, bool withLessonPlan = false);

// Pushes the picture-book messages of the inbox.
void pushBookMessages(platform::UIViewController& from);

// An image view that loads a server picture by scale rule.
void loadPicture(const std::shared_ptr<platform::UIImageView>& view, std::string_view path, int32_t rule,
                 const char* placeholder);

// The round child picture with its yellow ring.
void ringPicture(platform::UIView& picture, double side, bool ring);

}

}

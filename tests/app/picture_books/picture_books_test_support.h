#pragma once

// What the picture-book screen tests share: the area's scenes on the shared
// screen fixture, the reply records the fake back end gives, and readers of
// what a person sees.

#include "app/features/picture_books/scenes.h"

#include "app/support/screen_test.h"

#include "core/model/picture_book_records.h"

#include "platform/ui/dump.h"
#include "platform/ui/label.h"
#include "platform/ui/table_view.h"

#include <nlohmann/json.hpp>

#include <string>

namespace sprout {

inline constexpr const char* kBookBase = "/api/rest/v4/book/";

inline nlohmann::json bookJson(int64_t id, const std::string& title, int64_t comments = 0, int64_t borrows = 0)
{
    return { { "bookId", id }, { "title", title }, { "desp", title + "的故事" }, { "cover", "/files/cover.png" },
             { "commentCount", comments }, { "borrowCount", borrows } };
}

inline nlohmann::json loanJson(int64_t id, int64_t childId, const std::string& book, const char* status = "BORROWED")
{
    return { { "id", id }, { "childId", childId }, { "bookId", 1000 + id }, { "bookName", book }, { "childName", "宝宝" },
             { "createTime", 1765000000000 }, { "status", status } };
}

class PictureBooksTest : public ScreenTest {
protected:
    void SetUp() override
    {
        ScreenTest::SetUp();
        static bool registered = false;
        if (!registered) {
            registerPictureBooksScenes();
            registered = true;
        }
    }

    // Whether any view on screen shows exactly this text.
    bool shows(const std::string& text) const { return platform::findViewWithText(window, text) != nullptr; }
};

}

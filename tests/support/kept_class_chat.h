#pragma once

// The class chat of a school kept in a data home, filled to a page of about
// 0.9 MB, for the tests and benchmarks of large pages: as many texts (500)
// as a page holds, each of 500 characters of three bytes, from the parent
// 张伟, written into the file while no demo runs on it. Header-only.

#include "long_chat_texts.h"

#include "demo/demo_backend.h"

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>

namespace sprout {

// Whether the texts were written.
inline bool fillTheKeptClassChat(const std::filesystem::path& home)
{
    sqlite3* db = nullptr;
    bool filled = sqlite3_open_v2(DemoBackend::keptFileIn(home).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK;
    sqlite3_stmt* insert = nullptr;
    filled = filled && sqlite3_exec(db, "begin", nullptr, nullptr, nullptr) == SQLITE_OK
        && sqlite3_prepare_v2(db, "insert into chat_messages (receiverType, receiverId, senderId, contentType, content, sendTime, updateTime) "
                                  "values (1, 101, 2001, 1, ?, ?, ?)", -1, &insert, nullptr) == SQLITE_OK;
    const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    for (int i = 0; filled && i < 500; ++i) {
        const std::string text = longChatText(i);
        sqlite3_bind_text(insert, 1, text.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(insert, 2, now + i);
        sqlite3_bind_int64(insert, 3, now + i);
        filled = sqlite3_step(insert) == SQLITE_DONE;
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    filled = filled && sqlite3_exec(db, "commit", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return filled;
}

}

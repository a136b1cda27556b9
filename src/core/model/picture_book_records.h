#pragma once

// The school's picture-book library: books and their detail, electronic
// pages, audio play information, reading experiences, borrowings, a child's
// lending membership, a membership order and the service page.

#include "core/model/base_model.h"
#include "core/model/key_value_coding.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// One reading experience of a book.
struct PictureBookReply {
    int64_t rid = 0; // JSON key "id"
    int64_t updateTime = 0;
    bool deleted = false;
    int64_t bookId = 0;
    std::string content;
    std::string firstPicture;
    std::string secondPicture;
    std::string thirdPicture;
    int32_t likeCount = 0;
    int64_t senderId = 0;
    std::string senderName;
    std::string senderPicture;
    bool top = false;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(PictureBookReply, (),
                      (rid, updateTime, deleted, bookId, content, firstPicture, secondPicture, thirdPicture, likeCount, senderId,
                       senderName, senderPicture, top))

// A book of the catalogue, of a lookup by ISBN, or one book's detail.
struct PictureBook : BaseModel {
    int64_t bookId = 0;
    std::string title;
    std::string publisher;
    std::string isbn;
    std::string explainUrl; // the lesson-plan page
    // The hot reading experiences of a detail; unset when the reply has none.
    std::optional<std::vector<std::shared_ptr<PictureBookReply>>> hotPictureBookReply;
    std::string desp;
    std::string cover;
    int32_t totalCount = 0;
    int64_t borrowCount = 0;
    bool imaged = false;      // has electronic pages
    bool audio = false;       // has an audio reading
    bool teacherPlan = false; // has a lesson plan
    int32_t commentCount = 0;
    int32_t hotCommentCount = 0;
    bool isSelected = false; // screen state, never in a reply
    bool audioCanPlay = false;
    std::string audiobook;
    bool isPlaying = false; // screen state, never in a reply

    // A book with each entry set on the field of its name; null when a key
    // names no field.
    static std::shared_ptr<PictureBook> pictureBookWithDict(const nlohmann::json& dict) { return recordWithDict<PictureBook>(dict); }
};
BOOST_DESCRIBE_STRUCT(PictureBook, (BaseModel),
                      (bookId, title, publisher, isbn, explainUrl, hotPictureBookReply, desp, cover, totalCount, borrowCount, imaged,
                       audio, teacherPlan, commentCount, hotCommentCount, isSelected, audioCanPlay, audiobook, isPlaying))

// One page of an electronic book.
struct PictureBookImagesDTO {
    int32_t index = 0;
    std::string picture;
};
BOOST_DESCRIBE_STRUCT(PictureBookImagesDTO, (), (index, picture))

// The electronic pages of one book, in reading order.
struct ElectronicPictureBook {
    std::vector<std::shared_ptr<PictureBookImagesDTO>> pictureBookImages;
    std::string audiobook;
};
BOOST_DESCRIBE_STRUCT(ElectronicPictureBook, (), (pictureBookImages, audiobook))

// What the audio player needs before it plays a book.
struct PictureBookPlayInfo {
    int64_t bookId = 0;
    bool audioCanPlay = false; // false: the player opens a web page instead
    std::string audiobook;
};
BOOST_DESCRIBE_STRUCT(PictureBookPlayInfo, (), (bookId, audioCanPlay, audiobook))

// One borrowing of one copy by one child; `status` is "BORROWED",
// "RETURNED" or "LOSED" as the server sets it.
struct BorrowBookHistory {
    int64_t historyId = 0; // JSON key "id"; the paging cursor
    int64_t schoolBookId = 0;
    int64_t childId = 0;
    std::string childName;
    std::string childPicture;
    int64_t bookId = 0;
    std::string bookCover;
    std::string bookName;
    std::string explainUrl;
    std::string expireTimeString;
    int64_t createTime = 0;
    int32_t commentCount = 0;
    std::string desp;
    std::string status;

    static const KeyTable& replacedKeyFromPropertyName();
};
BOOST_DESCRIBE_STRUCT(BorrowBookHistory, (),
                      (historyId, schoolBookId, childId, childName, childPicture, bookId, bookCover, bookName, explainUrl,
                       expireTimeString, createTime, commentCount, desp, status))

// A child's lending membership and current borrowings.
struct PictureBookVip {
    int64_t childId = 0;
    std::string childName;
    std::string childPicture;
    int64_t expireTime = 0; // end of the membership, ms
    bool vipOpen = false;
    std::string expireTimeString;
    int32_t borrowCount = 0;
    int32_t maxBorrowCount = 0;
    std::vector<std::shared_ptr<BorrowBookHistory>> borrowBookHistories;
    std::string guideUrl;

    // The membership has run out at that time (ms).
    bool isExpiredAt(int64_t nowMs) const { return nowMs > expireTime; }
    // The child holds as many books as allowed.
    bool isFull() const { return borrowCount >= maxBorrowCount; }
    // As PictureBook::pictureBookWithDict.
    static std::shared_ptr<PictureBookVip> pictureBookVipWithDict(const nlohmann::json& dict)
    {
        return recordWithDict<PictureBookVip>(dict);
    }
};
BOOST_DESCRIBE_STRUCT(PictureBookVip, (),
                      (childId, childName, childPicture, expireTime, vipOpen, expireTimeString, borrowCount, maxBorrowCount,
                       borrowBookHistories, guideUrl))

// Kinds of row of the class-membership list (PictureBookGroups::sectionType).
enum class PictureBookGroupSection : int32_t {
    VipHeading = 0,
    VipChild = 1,
    NoVipHeading = 2,
    NoVipChild = 3,
};

// One row of the class-membership list of the teachers' lending screen.
struct PictureBookGroups {
    std::shared_ptr<PictureBookVip> pictureBookVip; // null for a heading
    int32_t sectionType = 0;                        // PictureBookGroupSection
    bool opened = false;                            // the row shows the borrowings

    bool isOpened() const { return opened; }
};

// An order for the lending membership.
struct PayVipInfo {
    std::string title;
    std::string subTitle;
    float price = 0;
    std::string alipayNotifyUrl;
    std::string alipayReturnUrl;
    std::string orderNumber;
};
BOOST_DESCRIBE_STRUCT(PayVipInfo, (), (title, subTitle, price, alipayNotifyUrl, alipayReturnUrl, orderNumber))

struct PictureBookServiceNews {
    std::string title;
    std::string subtitle;
    std::string desp;
    double distance = 0;
    std::vector<std::string> pictureList;
};
BOOST_DESCRIBE_STRUCT(PictureBookServiceNews, (), (title, subtitle, desp, distance, pictureList))

// The school's picture-book service page.
struct PictureBookService {
    std::string pictureBookCount; // a text
    std::string title;
    std::string desp;
    std::string btnName;
    std::string ruleDespUrl;
    int32_t btnStatus = 0;
    std::string btnUrl;
    std::vector<std::shared_ptr<PictureBookServiceNews>> serviceNews;
};
BOOST_DESCRIBE_STRUCT(PictureBookService, (), (pictureBookCount, title, desp, btnName, ruleDespUrl, btnStatus, btnUrl, serviceNews))

}

#pragma once

// The follows and favourites of the demo's people. Each is one row (a
// follow in profile_card_follows, a favourite in favourites) that every
// screen reads: the follow and fan lists and their counters, the follow
// buttons of posts and shows, both favourites lists and the "已收藏" of a
// post's or show's detail. Two tables for one fact drift apart, and a
// person then sees a counter, a list and a button that disagree.

#include "demo/demo_support.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace sprout {

inline constexpr const char* kDemoFavouriteTopicPost = "TOPIC_POST";
inline constexpr const char* kDemoFavouriteShow = "CHILD_RECORD";

bool demoFollows(sqlite3* db, int64_t userId, int64_t followedId);

// The social counters of the configuration's "userData" answer, each
// counted from the rows the list it stands for shows: the follows and
// fans, the new items of the people followed (as the follow list shows
// them since the user's last look at it), the fans who came since the last
// look at the fan list, and the level.
nlohmann::json demoUserDataSum(sqlite3* db, int64_t userId);

// The public items a person published after the moment given (growth
// records open to all, topic posts not deleted): the new items a
// follower's list marks them with, beside those the fixture seeds.
int64_t demoNewPublicItems(sqlite3* db, int64_t userId, int64_t since);

// One page of a user's favourites, newest first: those below the id given
// (0 for the first page). A post's or show's row is named from the post or
// show itself.
nlohmann::json demoFavouritesPage(sqlite3* db, int64_t userId, int64_t below, int64_t pageSize);

bool demoIsFavourite(sqlite3* db, int64_t userId, const std::string& type, int64_t itemId);

// Adds (once, however often asked) or removes the user's favourite.
void demoSetFavourite(sqlite3* db, int64_t userId, const std::string& type, int64_t itemId, bool favourite);

// Removes every favourite of an item that is gone.
void demoDropFavourites(sqlite3* db, const std::string& type, int64_t itemId);

// Deletes the favourite with its own id: 404 when there is none, 403 when
// it is another user's.
ScriptedReply demoDeleteFavourite(sqlite3* db, const DemoUser& user, int64_t id);

// What one person did with another's record, show, post or reply, as a
// message in the other's inbox (the inbox area's table), brought by their
// next new-message fetch as unread. The type is the inbox's
// ("LIKE_CHILD_RECORD", "REPLY_TOPIC_POST", "CLASS_NOTICE", ...); `data*`
// name the thing the message is about, which its row opens. A reply may be
// answered from the inbox, a like, a service message ("SYSTEM_MESSAGE") or
// a picture-book message not: `commentId` is the comment the
// message reports (the top one of its thread where comments nest), which
// such an answer answers. A picture-book message goes to the picture-book
// inbox ("PICTURE_BOOK"), every other to the bell's ("USER_MESSAGE"). A
// person's own doing, or one to nobody (0), sends nothing. Every call is one
// event and one message, whatever its words: a second comment of the same
// words, a book lent again, a second notice deleted for the same reason are
// each told. An act that must not be told twice (a like, once per person;
// an invitation still open) is held back where it happens, before this.
// `source` names the comment or like the message tells of (its table, and
// its id, or for a like the item's, its sender being the liker), so that
// undoing it takes the message back (demoTakeBack).
struct DemoInboxSource {
    const char* kind { "" };
    int64_t id { 0 };
};
struct DemoInboxNote {
    int64_t to { 0 };
    int64_t from { 0 };
    const char* type { "" };
    const char* category { "USER_MESSAGE" };
    std::string content;
    int64_t dataId { 0 };
    std::string dataContent;
    std::string dataPicture;
    int64_t commentId { 0 };
    DemoInboxSource source {};
};
void demoNotify(sqlite3* db, const DemoInboxNote& note);

// A comment deleted (an answer, a like taken back, each with the item that
// held it) no longer stands, so the messages that told of it go from every
// inbox whose owner has not fetched them yet: what waits there is what
// still stands, and writing and deleting again and again leaves nothing
// behind. A message already fetched stays with the one who read it. Takes
// back those of the source kind whose ids `ids` selects (a query of its
// own bound `values`; the comment and the answers filed under it), from
// the sender `from` alone when it is not 0 (a like: the item's id, the
// liker's doing).
void demoTakeBack(sqlite3* db, const char* kind, const char* ids, const std::vector<DemoValue>& values, int64_t from = 0);
// The same for one comment or like.
void demoTakeBack(sqlite3* db, const DemoInboxSource& source, int64_t from = 0);

// A show's reply and a show's like as their messages name them: the show
// detail writes and deletes them, the user's own comment list deletes them
// too.
inline constexpr const char* kDemoShowReplySource = "show_feed_replies";
inline constexpr const char* kDemoShowLikeSource = "show_feed_likes";
// Deletes a show's reply with the answers filed under it, and takes back
// their messages.
void demoDeleteShowReply(sqlite3* db, int64_t replyId);

}

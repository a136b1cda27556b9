// The picture-book lending of the demo school: the catalogue and its title
// search, a book's detail, electronic pages and reading experiences (list,
// like once per reader, delete one's own, publish with pictures), the share
// key, and the lending desk (ISBN lookup, lending, return, loss, the
// memberships of a class with their loans, a child's and a school's loans,
// invitations; a loan, a return, a loss and an invitation each reach the
// child's family as a picture-book message); with the membership guide, the membership page, the
// teachers' lending guide and one lesson plan as small web pages. Tables in
// resources/demo/picture_books.sql.

#include "demo/areas/social.h"
#include "demo/demo_files.h"
#include "demo/demo_support.h"

#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace sprout {

namespace picture_books_demo {

using nlohmann::json;

// The route table, the kept pictures' kind and serveUpload all take this prefix from here. The
// trailing slash belongs to it, since serveUpload cuts exactly this many characters to get at the
// file's name.
constexpr const char* kUploadPrefix = "/demo/picture_books/uploads/";
// The page addresses stand both in kRoutes and in servePage, which compares the request's whole
// path with them, so a changed address has to change here and nowhere else.
constexpr const char* kGuidePage = "/demo/picture_books/guide.html";
constexpr const char* kMembershipPage = "/app/pay/child/bookvip.shtml";
constexpr const char* kTeacherGuidePage = "/xieyi/book_teacher.html";
// The lesson plans: one book has a page of the demo's web host, one an
// address elsewhere (which the application does not load), others none.
constexpr int64_t kLessonBook = 16001;
constexpr int64_t kOutsideLessonBook = 16002;
constexpr const char* kLessonPage = "/demo/picture_books/lesson-16001.html";
// The catalogue is paged by offset, while the loans and the replies are paged by the smallest id
// already received, so a row added meanwhile does not shift their pages.
constexpr int64_t kCataloguePage = 10;
constexpr int64_t kLoanPage = 4;
constexpr int64_t kReplyPage = 10;
// The books a child may have out at once: lend() refuses the fourth. Its refusal and the
// membership guide both say three in words, so those texts change together with this number.
constexpr int64_t kDeskLimit = 3;
// How long a family's invitation to the lending desk stays open.
constexpr int64_t kInviteOpenMs = 7 * kDemoDayMs;


// Every refusal made through here has the status 400, and the code tells the cases apart. A code
// stands for one reason wherever it is used: 7103 is a missing book in lend(), bookDetail() and
// saveReply() alike.
ScriptedReply refused(int64_t code, const char* reason) { return ScriptedReply::error(400, code, reason); }

// Reads the columns by their position in kBookColumns, so the row has to come from a query that
// starts with that text.
json bookJson(DemoStatement& row)
{
    // The two comment counts (9 and 10) are counted from the replies while the query runs; the
    // borrow count (8) is a stored total that lend() raises.
    return { { "bookId", row.integer(0) }, { "title", row.text(1) }, { "desp", row.text(2) }, { "cover", row.text(3) },
             { "isbn", row.text(4) }, { "audio", row.integer(5) != 0 }, { "audioCanPlay", row.integer(6) != 0 },
             { "audiobook", row.text(7) }, { "borrowCount", row.integer(8) }, { "commentCount", row.integer(9) },
             { "hotCommentCount", row.integer(10) }, { "publisher", row.text(11) } };
}

// Ends after the table with a space, so that callers append their own "where" and use the alias b.
// bookJson reads these by number: a column put in the middle would shift all that follow it. The
// counts are subqueries, so a book without replies still comes as one row.
constexpr const char* kBookColumns
    = "select b.id, b.title, b.desp, b.cover, b.isbn, b.audio, b.audioCanPlay, b.audiobook, b.borrowCount, "
      "(select count(*) from picture_books_replies r where r.bookId = b.id), "
      "(select count(*) from picture_books_replies r where r.bookId = b.id and r.hot = 1), b.publisher from picture_books_books b ";

// Takes a row of kReplyColumns, where the three pictures are columns 4 to 6 and the sender's name
// and picture 9 and 10.
json replyJson(DemoStatement& row)
{
    json reply { { "id", row.integer(0) }, { "bookId", row.integer(1) }, { "senderId", row.integer(2) },
                 { "content", row.text(3) }, { "likeCount", row.integer(7) }, { "updateTime", row.integer(8) },
                 { "senderName", row.text(9) }, { "senderPicture", row.text(10) } };
    // An empty slot has its key left out instead of being sent as an empty text. With a second
    // picture alone, slot 1 reads column 5 into "secondPicture", and the other two keys are
    // absent.
    const char* keys[] = { "firstPicture", "secondPicture", "thirdPicture" };
    for (int slot = 0; slot < 3; ++slot)
        if (!row.text(4 + slot).empty())
            reply[keys[slot]] = row.text(4 + slot);
    return reply;
}

// The inner join brings the sender's present name and picture, and leaves out a reply whose sender
// has no row in users.
constexpr const char* kReplyColumns
    = "select r.id, r.bookId, r.senderId, r.content, r.firstPicture, r.secondPicture, r.thirdPicture, r.likeCount, "
      "r.updateTime, u.displayName, u.picture from picture_books_replies r join users u on u.id = r.senderId ";

// Takes a row of kLoanColumns. The status goes out as it is stored: BORROWED, RETURNED or LOSED.
json loanJson(DemoStatement& row)
{
    // The demo has one id for a book, so column 2 answers both as bookId and as schoolBookId.
    return { { "id", row.integer(0) }, { "childId", row.integer(1) }, { "bookId", row.integer(2) }, { "schoolBookId", row.integer(2) },
             { "createTime", row.integer(3) }, { "status", row.text(4) }, { "childName", row.text(5) },
             { "childPicture", row.text(6) }, { "bookName", row.text(7) }, { "bookCover", row.text(8) },
             { "desp", row.text(9) }, { "commentCount", row.integer(10) } };
}

// Callers append further joins and a "where", and rely on the aliases l, c and b: schoolHistory()
// joins the classes through c.classId. A loan whose child or book has no row is not listed.
constexpr const char* kLoanColumns
    = "select l.id, l.childId, l.bookId, l.createTime, l.status, c.displayName, c.picture, b.title, b.cover, b.desp, "
      "(select count(*) from picture_books_replies r where r.bookId = b.id) "
      "from picture_books_loans l join children c on c.id = l.childId join picture_books_books b on b.id = l.bookId ";

// Writes a time in milliseconds as a calendar date of the process's own time zone.
std::string expireText(int64_t ms)
{
    time_t seconds = static_cast<time_t>(ms / 1000);
    struct tm local {};
    localtime_r(&seconds, &local);
    char text[64];
    // tm_year counts from 1900 and tm_mon from 0, so the values 125, 2 and 1 become "2025年3月1日".
    std::snprintf(text, sizeof text, "%d年%d月%d日", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    return text;
}

// Whether the user may see the child: a guardian, or a teacher of its class.
bool maySeeChild(sqlite3* db, const DemoUser& user, int64_t childId)
{
    // A child that does not exist can be seen by nobody, so callers need no check of their own
    // that it is there.
    DemoStatement child(db, "select classId from children where id = ?", { childId });
    if (!child.step())
        return false;
    // For a teacher the class alone decides; her guardians rows are not looked at, even for a
    // child of her own.
    if (user.userType == kDemoTeacherType)
        return user.inClass(child.integer(0));
    return DemoStatement(db, "select 1 from guardians where userId = ? and childId = ?", { user.id, childId }).step();
}

// A child's membership as the application reads it, or JSON null when there is no such child. The
// host is the one the request came to, so that the guide's address leads back to the same server.
json vipJson(sqlite3* db, int64_t childId, const std::string& host, bool withLoans)
{
    // The left join keeps a child that has no membership row yet; an inner join would answer for
    // it as if the child did not exist.
    DemoStatement child(db,
        "select c.displayName, c.picture, v.vipOpen, v.expireTime, v.maxBorrowCount from children c "
        "left join picture_books_vips v on v.childId = c.id where c.id = ?", { childId });
    if (!child.step())
        return nullptr;
    // The flag alone decides here, so a lapsed membership still shows as open with its past date.
    // lend() compares the date itself before it lends.
    const bool open = child.integer(2) != 0;
    json vip { { "childId", childId }, { "childName", child.text(0) }, { "childPicture", child.text(1) }, { "vipOpen", open },
               { "expireTime", child.integer(3) }, { "expireTimeString", open ? expireText(child.integer(3)) : "" },
               { "maxBorrowCount", open ? child.integer(4) : kDeskLimit },
               { "guideUrl", "http://" + host + kGuidePage } };
    json loans = json::array();
    // The loans are read even when withLoans is false, because borrowCount is their number.
    // Returned and lost books do not count.
    DemoStatement rows(db, (std::string(kLoanColumns) + "where l.childId = ? and l.status = 'BORROWED' order by l.id").c_str(), { childId });
    while (rows.step())
        loans.push_back(loanJson(rows));
    vip["borrowCount"] = loans.size();
    if (withLoans)
        vip["borrowBookHistories"] = loans;
    return vip;
}

// One page of loans, newest first. `where` is joined into the SQL as text, so it has to be a fixed
// fragment; it holds the word "where" and exactly one question mark, which id fills. A second one
// would shift the cursor and the limit.
json loanPage(sqlite3* db, const char* where, int64_t id, int64_t cursor)
{
    json page = json::array();
    // The cursor is bound twice: 0 starts at the newest loan, another value asks for the ids below
    // it. With loans 1 to 6 and a page of four, cursor 0 gives 6, 5, 4, 3 and cursor 3 gives 2, 1.
    DemoStatement rows(db, (std::string(kLoanColumns) + where + " and (? = 0 or l.id < ?) order by l.id desc limit ?").c_str(),
                       { id, cursor, cursor, kLoanPage });
    while (rows.step())
        page.push_back(loanJson(rows));
    return page;
}

// "《title》" of the school's book, empty when there is none.
std::string bookTitle(sqlite3* db, int64_t bookId)
{
    DemoStatement book(db, "select title from picture_books_books where id = ?", { bookId });
    return book.step() ? "《" + book.text(0) + "》" : std::string();
}

// The book of a loan, or 0 when there is no such loan; notifyFamily() takes 0 as "no book" and
// quotes the child instead.
int64_t loanBook(sqlite3* db, int64_t loanId)
{
    DemoStatement loan(db, "select bookId from picture_books_loans where id = ?", { loanId });
    return loan.step() ? loan.integer(0) : 0;
}

// What the lending desk does for a child reaches the child's family: each
// guardian finds it among the picture-book messages (at the next
// synchronisation), whose row opens the child's picture-book home. The
// message quotes the book, or for an invitation the child.
void notifyFamily(sqlite3* db, const DemoUser& teacher, int64_t childId, const std::function<std::string(const std::string& child)>& content,
    int64_t bookId = 0)
{
    // The child's row gives the name that `content` puts into the sentence; without it nobody is
    // told.
    DemoStatement child(db, "select displayName, picture from children where id = ?", { childId });
    if (!child.step())
        return;
    std::string quoted = child.text(0);
    std::string picture = child.text(1);
    // A message about a book replaces both the quoted name and the picture. If the book has no
    // row, both are empty; the child's own are not kept beside it.
    if (bookId != 0) {
        DemoStatement book(db, "select cover from picture_books_books where id = ?", { bookId });
        quoted = bookTitle(db, bookId);
        picture = book.step() ? book.text(0) : std::string();
    }
    // Made once, before the loop, so all guardians read the same sentence. `content` is called
    // within this function, which is why callers may capture their locals by reference.
    const std::string text = content(child.text(0));
    DemoStatement guardians(db, "select userId from guardians where childId = ? order by userId", { childId });
    while (guardians.step())
        demoNotify(db, { .to = guardians.integer(0), .from = teacher.id, .type = "PICTURE_BOOK", .category = "PICTURE_BOOK", .content = text,
                           .dataId = childId, .dataContent = quoted, .dataPicture = picture });
}

// Checks first and writes last: the first check that fails gives the answer, and the loan and the
// book's total are written only after all of them have passed.
ScriptedReply lend(sqlite3* db, const DemoUser& user, int64_t childId, int64_t bookId)
{
    // A guardian passes maySeeChild() too, so the user type has to be tested as well to keep
    // lending with the teachers of the child's class.
    if (user.userType != kDemoTeacherType || !maySeeChild(db, user, childId))
        return demoForbidden();
    // No membership row and a closed membership get the same refusal; a lapsed one gets its own
    // below.
    DemoStatement vip(db, "select vipOpen, expireTime from picture_books_vips where childId = ?", { childId });
    if (!vip.step() || vip.integer(0) == 0)
        return refused(7101, "这个孩子还没有开通借阅");
    // The stored moment itself still counts as valid; the refusal starts one millisecond later.
    if (demoNowMs() > vip.integer(1))
        return refused(7102, "这个孩子的借阅服务已到期");
    if (!DemoStatement(db, "select 1 from picture_books_books where id = ?", { bookId }).step())
        return refused(7103, "学校没有这本绘本");
    // A book is out to one child at a time. The query does not name the child, so a repeated
    // request for the same child is refused here as well.
    if (DemoStatement(db, "select 1 from picture_books_loans where bookId = ? and status = 'BORROWED'", { bookId }).step())
        return refused(7104, "这本绘本已经借出去了");
    // The count is taken before the new loan: with two books out the third is lent, with three out
    // the request is refused.
    DemoStatement count(db, "select count(*) from picture_books_loans where childId = ? and status = 'BORROWED'", { childId });
    if (count.step() && count.integer(0) >= kDeskLimit)
        return refused(7105, "已经借满三本了");
    DemoStatement(db, "insert into picture_books_loans (childId, bookId, createTime, status) values (?, ?, ?, 'BORROWED')",
                  { childId, bookId, demoNowMs() }).run();
    // A running total of lendings. Neither giveBack() nor lose() lowers it.
    DemoStatement(db, "update picture_books_books set borrowCount = borrowCount + 1 where id = ?", { bookId }).run();
    // last_insert_rowid() names the connection's latest insert. The update above leaves it alone,
    // but another insert would move it, so the loan is read back before the family's messages are
    // made.
    DemoStatement row(db, (std::string(kLoanColumns) + "where l.id = last_insert_rowid()").c_str());
    if (!row.step())
        return refused(7106, "借阅没有记下");
    json loan = loanJson(row);
    notifyFamily(db, user, childId, [&](const std::string& child) { return child + "借阅了" + bookTitle(db, bookId); }, bookId);
    return ScriptedReply::json(loan);
}

// A loan still out, that the teacher may settle.
std::optional<ScriptedReply> openLoan(sqlite3* db, const DemoUser& user, int64_t historyId, int64_t* childId)
{
    // A value returned from here is a refusal for the caller to pass on as it is. nullopt means go
    // on, and only then has *childId been set.
    if (user.userType != kDemoTeacherType)
        return demoForbidden();
    DemoStatement loan(db, "select childId, status from picture_books_loans where id = ?", { historyId });
    if (!loan.step())
        return refused(7107, "没有这条借阅记录");
    // Comes before the status check, so that a teacher of another class is refused without
    // learning whether the book is still out.
    if (!maySeeChild(db, user, loan.integer(0)))
        return demoForbidden();
    // RETURNED and LOSED are final: a second return, or a loss reported after the return, ends
    // here and sends the family no second message.
    if (loan.text(1) != "BORROWED")
        return refused(7108, "这本绘本已经还过或报失了");
    *childId = loan.integer(0);
    return std::nullopt;
}

// A reply's pictures, each kept while its reply is.
constexpr DemoFileColumn kReplyPictureColumns[] = { { "picture_books_replies", "firstPicture" },
    { "picture_books_replies", "secondPicture" }, { "picture_books_replies", "thirdPicture" } };
// One description used in three places: saveReply() keeps files by it, serveUpload() finds them by
// it, and the area at the end of the file registers it.
constexpr DemoUploadKind kReplyPictures { kUploadPrefix, "", "", kReplyPictureColumns };

// Publishes a reading experience from a request of several parts: the JSON record in
// "pictureBookReply" and up to three pictures, each under the name of its slot.
ScriptedReply saveReply(sqlite3* db, const RecordedRequest& request, const DemoUser& user)
{
    json record;
    std::string pictures[3];
    const char* names[] = { "firstPicture", "secondPicture", "thirdPicture" };
    // The parts may come in any order, as each is recognised by its name. If a name comes twice,
    // the later part replaces the earlier one.
    for (const auto& part : request.parts) {
        // With exceptions turned off, broken JSON gives a discarded value instead of a throw. That
        // is not an object, so the check after the loop refuses it just like a part that never
        // came.
        if (part.name == "pictureBookReply")
            record = json::parse(part.content, nullptr, false);
        for (int slot = 0; slot < 3; ++slot)
            if (part.name == names[slot] && !part.content.empty()) {
                // By 128 random bits, as every file the demo keeps: no
                // address is found by counting.
                pictures[slot] = demoKeepUpload(db, user.id, kReplyPictures, part.content);
            }
    }
    // is_object() has to come first, because value() throws on anything but an object. The null
    // default makes a missing text fail the string test.
    if (!record.is_object() || !record.value("content", json()).is_string())
        return refused(7110, "心得内容不完整");
    auto bookId = demoField(record, "bookId");
    const std::string content = record["content"].get<std::string>();
    if (!bookId || !DemoStatement(db, "select 1 from picture_books_books where id = ?", { *bookId }).step())
        return refused(7103, "学校没有这本绘本");
    // The composer publishes 5 to 500 characters (the most is the request's
    // check).
    if (demoUtf16Units(content) < 5)
        return refused(7111, "绘本心得内容太少了");
    // A book's reviews are its comments, held to the bound every item's are.
    if (auto full = demoCommentsRefused(db, "select count(*) from picture_books_replies where bookId = ?", { *bookId }))
        return *full;
    // A slot without a picture is stored as an empty text, which replyJson() later leaves out. The
    // like count and the hot mark are not named here and start from the table's defaults.
    DemoStatement(db,
        "insert into picture_books_replies (bookId, senderId, content, firstPicture, secondPicture, thirdPicture, updateTime) "
        "values (?, ?, ?, ?, ?, ?, ?)", { *bookId, user.id, content, pictures[0], pictures[1], pictures[2], demoStamp(db) }).run();
    return ScriptedReply::text("ok");
}

using DemoReply = std::optional<ScriptedReply>;

using Numbers = const std::vector<int64_t>&;

DemoReply catalogue(const DemoCall& call)
{
    const RecordedRequest& request = call.request;
    // The offset counts books, not pages: 0 gives the first ten, 10 the next ten, and one past the
    // end an empty list.
    auto offset = demoQueryNumber(request, "offset");
    if (!offset || *offset < 0)
        return demoBadRequest("分页位置不正确");
    json list = json::array();
    // instr finds the words anywhere in the title and takes % and _ as plain characters, which
    // "like" would treat as wildcards.
    DemoStatement rows(call.db, (std::string(kBookColumns) + "where instr(b.title, ?) > 0 order by b.sort limit ? offset ?").c_str(),
                       { request.queryValue("title").value_or(""), kCataloguePage, *offset });
    while (rows.step())
        list.push_back(bookJson(rows));
    return ScriptedReply::json(list);
}

// The lookup behind a scanned or typed barcode. The number has to match in full; an unknown one
// gives an empty list and not a refusal, and several books with one ISBN all come back.
DemoReply byIsbn(const DemoCall& call)
{
    json list = json::array();
    DemoStatement rows(call.db, (std::string(kBookColumns) + "where b.isbn = ? order by b.sort").c_str(),
                       { call.request.queryValue("isbn").value_or("") });
    while (rows.step())
        list.push_back(bookJson(rows));
    return ScriptedReply::json(list);
}

DemoReply vipsOfClass(const DemoCall& call, int64_t classId)
{
    // Each child of the class is listed, with or without a membership, together with the books it
    // has out, so the desk needs no further request per child.
    const DemoUser& user = call.signedIn();
    if (user.userType != kDemoTeacherType || !user.inClass(classId))
        return demoForbidden();
    json list = json::array();
    DemoStatement children(call.db, "select id from children where classId = ? order by id", { classId });
    while (children.step())
        list.push_back(vipJson(call.db, children.integer(0), call.request.header("Host"), true));
    return ScriptedReply::json(list);
}

DemoReply invite(const DemoCall& call, int64_t childId)
{
    const DemoUser& user = call.signedIn();
    if (user.userType != kDemoTeacherType || !maySeeChild(call.db, user, childId))
        return demoForbidden();
    // One open invitation per child: the family has it in the inbox for a
    // week to decide on, and a repeat meanwhile (the same teacher's or
    // another's) is answered as sent without telling the family again.
    const int64_t now = demoNowMs();
    // With the seven days of kInviteOpenMs, an invitation sent six days ago is still open, while
    // one sent exactly seven days ago is not and makes way for a new one.
    DemoStatement open(call.db, "select 1 from picture_books_invites where childId = ? and inviteTime > ?", { childId, now - kInviteOpenMs });
    if (open.step())
        return ScriptedReply::text("ok");
    // Only the open one is kept.
    DemoStatement(call.db, "delete from picture_books_invites where childId = ?", { childId }).run();
    // The week runs from this moment. A repeat while it is open returned earlier, so asking again
    // does not lengthen it.
    DemoStatement(call.db, "insert into picture_books_invites (childId, inviterId, inviteTime) values (?, ?, ?)",
                  { childId, user.id, now }).run();
    notifyFamily(call.db, user, childId, [](const std::string& child) { return "邀请您为" + child + "开通绘本借阅会员"; });
    return ScriptedReply::text("ok");
}

DemoReply giveBack(const DemoCall& call, int64_t childId, int64_t loanId)
{
    int64_t owner = 0;
    if (auto refusal = openLoan(call.db, call.signedIn(), loanId, &owner))
        return refusal;
    // openLoan() finds the loan by its own id, so the child named in the path still has to be
    // compared with the loan's child before anything is written.
    if (owner != childId)
        return refused(7109, "这条借阅不是这个孩子的");
    // The row stays and only changes its status: the histories go on listing it, and loanBook()
    // can still read its book on the next line.
    DemoStatement(call.db, "update picture_books_loans set status = 'RETURNED' where id = ?", { loanId }).run();
    const int64_t bookId = loanBook(call.db, loanId);
    notifyFamily(call.db, call.signedIn(), childId, [&](const std::string& child) { return child + "归还了" + bookTitle(call.db, bookId); },
        bookId);
    return ScriptedReply::text("ok");
}

DemoReply lose(const DemoCall& call, int64_t loanId)
{
    int64_t childId = 0;
    // The path names no child and the route asks only for a signed-in user, so openLoan() does the
    // whole check of teacher and class and also tells whose loan it is.
    if (auto refusal = openLoan(call.db, call.signedIn(), loanId, &childId))
        return refusal;
    DemoStatement(call.db, "update picture_books_loans set status = 'LOSED' where id = ?", { loanId }).run();
    const int64_t bookId = loanBook(call.db, loanId);
    notifyFamily(call.db, call.signedIn(), childId,
        [&](const std::string& child) { return child + "借阅的" + bookTitle(call.db, bookId) + "已登记丢失"; }, bookId);
    return ScriptedReply::text("ok");
}

// The cursor of the loan and reply lists. The callers turn nullopt into a refusal, and loanPage()
// and bookReplies() take 0 as "from the newest".
std::optional<int64_t> cursorOf(const DemoCall& call)
{
    return demoQueryNumber(call.request, "minDataId");
}

DemoReply childHistory(const DemoCall& call, int64_t childId)
{
    auto cursor = cursorOf(call);
    if (!cursor || !maySeeChild(call.db, call.signedIn(), childId))
        return demoForbidden();
    // Loans of every status are listed here, unlike in vipJson(), which shows the ones still out.
    return ScriptedReply::json(loanPage(call.db, "where l.childId = ?", childId, *cursor));
}

DemoReply schoolHistory(const DemoCall& call, int64_t schoolId)
{
    auto cursor = cursorOf(call);
    if (!cursor)
        return demoBadRequest("分页编号不正确");
    // The extra join stands before the "where", as SQL requires. A loan is found through the class
    // its child is in now, so it moves along when the child changes class.
    return ScriptedReply::json(loanPage(call.db, "join classes k on k.id = c.classId where k.schoolId = ?", schoolId, *cursor));
}

DemoReply membership(const DemoCall& call, int64_t childId)
{
    if (!maySeeChild(call.db, call.signedIn(), childId))
        return refused(7112, "这不是您的孩子");
    // maySeeChild() has already ruled out an unknown child, so vipJson() does not give null here.
    // The loans are left out and only their number is sent.
    return ScriptedReply::json(vipJson(call.db, childId, call.request.header("Host"), false));
}

// The play information of a book of the library that has a reading (the
// audio-book player's books among them).
DemoReply bookPlayInfo(const DemoCall& call, int64_t bookId)
{
    // A book without a reading is treated like one that does not exist: no reply is made for it
    // here.
    DemoStatement row(call.db, "select audioCanPlay, audiobook from picture_books_books where id = ? and audio = 1", { bookId });
    if (!row.step())
        return std::nullopt;
    return ScriptedReply::json({ { "bookId", bookId }, { "audioCanPlay", row.integer(0) != 0 }, { "audiobook", row.text(1) } });
}

DemoReply bookDetail(const DemoCall& call, int64_t bookId)
{
    sqlite3* db = call.db;
    const std::string host = call.request.header("Host");
    DemoStatement row(db, (std::string(kBookColumns) + "where b.id = ?").c_str(), { bookId });
    if (!row.step())
        return refused(7103, "学校没有这本绘本");
    json book = bookJson(row);
    // All hot replies come with the book, newest first and without paging; the full list is read
    // page by page through bookReplies().
    json hot = json::array();
    DemoStatement replies(db, (std::string(kReplyColumns) + "where r.bookId = ? and r.hot = 1 order by r.id desc").c_str(), { bookId });
    while (replies.step())
        hot.push_back(replyJson(replies));
    book["hotPictureBookReply"] = hot;
    // For books without a lesson plan the key is left out altogether.
    if (bookId == kLessonBook)
        book["explainUrl"] = "http://" + host + kLessonPage;
    else if (bookId == kOutsideLessonBook)
        book["explainUrl"] = "http://lessons.example.invalid/16002.html";
    return ScriptedReply::json(book);
}

DemoReply bookPages(const DemoCall& call, int64_t bookId)
{
    json pages = json::array();
    // The pages are put in order by their stored index; a book without any gives an empty list,
    // not a refusal.
    DemoStatement rows(call.db, "select idx, picture from picture_books_pages where bookId = ? order by idx", { bookId });
    while (rows.step())
        pages.push_back({ { "index", rows.integer(0) }, { "picture", rows.text(1) } });
    return ScriptedReply::json({ { "pictureBookImages", pages }, { "audiobook", "" } });
}

DemoReply bookReplies(const DemoCall& call, int64_t bookId)
{
    auto cursor = cursorOf(call);
    if (!cursor)
        return demoBadRequest("分页编号不正确");
    json list = json::array();
    // Paged like the loans: the reader sends the smallest id of the ten received and gets the ten
    // below it.
    DemoStatement rows(call.db, (std::string(kReplyColumns) + "where r.bookId = ? and (? = 0 or r.id < ?) order by r.id desc limit ?").c_str(),
                       { bookId, *cursor, *cursor, kReplyPage });
    while (rows.step())
        list.push_back(replyJson(rows));
    return ScriptedReply::json(list);
}

DemoReply likeReply(const DemoCall& call, int64_t replyId)
{
    sqlite3* db = call.db;
    if (!DemoStatement(db, "select 1 from picture_books_replies where id = ?", { replyId }).step())
        return refused(7113, "这条心得已经删除了");
    // An insert that is ignored changes 0 rows, so a second like by the same reader leaves the
    // count as it is and is still answered "ok". run() is tested first because after a failed
    // statement sqlite3_changes() would still report an earlier one, and no other write may come
    // between the two.
    if (DemoStatement(db, "insert or ignore into picture_books_likes (replyId, userId) values (?, ?)", { replyId, call.signedIn().id }).run()
        && sqlite3_changes(db) > 0)
        DemoStatement(db, "update picture_books_replies set likeCount = likeCount + 1 where id = ?", { replyId }).run();
    return ScriptedReply::text("ok");
}

DemoReply deleteReply(const DemoCall& call, int64_t replyId)
{
    DemoStatement owner(call.db, "select senderId from picture_books_replies where id = ?", { replyId });
    if (!owner.step())
        return refused(7113, "这条心得已经删除了");
    // The sender alone may delete; being a teacher gives no right to it.
    if (owner.integer(0) != call.signedIn().id)
        return refused(7114, "只能删除自己的心得");
    // The books' comment counts need no update, since kBookColumns and kLoanColumns count the rows
    // that are left.
    DemoStatement(call.db, "delete from picture_books_replies where id = ?", { replyId }).run();
    return ScriptedReply::text("ok");
}

std::optional<ScriptedReply> shareBook(const DemoCall& call)
{
    auto bookId = call.number("bookId");
    if (!bookId)
        return demoBadRequest("绘本编号不正确");
    // For book 16001 the key starts with "book16001-", followed by random text. It is made anew
    // for each request and not stored here.
    return ScriptedReply::text("book" + std::to_string(*bookId) + "-" + demoRandomText(6));
}

// Both texts go into the page as markup, without escaping, so they have to be fixed texts such as
// those servePage() passes.
std::string page(const std::string& title, const std::string& body)
{
    return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>" + title + "</title></head><body><h1>" + title
        + "</h1>" + body + "</body></html>";
}

std::optional<ScriptedReply> serveUpload(const DemoCall& call)
{
    // Relies on the route having matched the prefix: substr() throws when the path is shorter. The
    // name is a view into the request's path and is valid only as long as the request is.
    const std::string_view name = std::string_view(call.request.path).substr(std::string_view(kUploadPrefix).size());
    if (auto file = demoServeUpload(call.db, kReplyPictures, name, "image/jpeg"))
        return file;
    return ScriptedReply::text("没有这张图片", 404);
}

// One handler for the four page routes. A new page needs its address in kRoutes and a branch here;
// otherwise it falls through to the nullopt at the end.
std::optional<ScriptedReply> servePage(const DemoCall& call)
{
    const RecordedRequest& request = call.request;
    const std::string html = "text/html;charset=UTF-8";
    if (request.path == kGuidePage)
        return ScriptedReply::text(page("绘本借阅会员", "<p>开通借阅会员后，孩子每次可以从幼儿园借三本绘本回家。</p>"
                                                     "<p>点击下方的“申请借阅”开通。</p>"), 200, html);
    if (request.path == kMembershipPage) {
        // The nullopt default makes a missing childId and one that is no number look alike. The
        // number only chooses the text shown; no child is looked up.
        const bool digits = demoQueryNumber(request, "childId", std::nullopt).has_value();
        return ScriptedReply::text(page("开通绘本借阅", digits ? "<p>演示：会员费用在这一页支付，演示中不收费。</p>"
                                                              : "<p>缺少孩子的编号。</p>"), 200, html);
    }
    if (request.path == kLessonPage)
        return ScriptedReply::text(page("《猜猜我有多爱你》教案", "<p>活动目标：感受大兔子和小兔子之间的爱，学说“我爱你像……那么多”。</p>"
                                                        "<p>活动准备：绘本、兔子头饰。</p>"
                                                        "<p>活动过程：一、看封面猜故事；二、师幼共读；三、比一比谁的爱更多。</p>"), 200, html);
    if (request.path == kTeacherGuidePage)
        return ScriptedReply::text(page("绘本借阅操作指南", "<p>点开孩子，点“借阅”扫描绘本背面的条形码；扫不出来时点“输入条码”。</p>"), 200, html);
    return std::nullopt;
}

// The requests of the catalogue, the loans, the memberships, the reading
// notes and the play information of the library's books with a reading;
// the audio-book player's list of them is the media area's.
constexpr DemoRoute kRoutes[] = {
    { "GET", "/api/rest/v4/book/list", catalogue, DemoAccess::SignedIn },
    { "GET", "/api/rest/v4/book/borrow", byIsbn, DemoAccess::SignedIn },
    { "PUT", "/api/rest/v4/book/{childId}/borrow/{bookId}", [](const DemoCall& call) {
         // The numbers arrive in the order of the names listed here, so n[0] is the child and n[1]
         // the book. Swapping the names would swap lend()'s arguments without an error from the
         // compiler, as both are int64_t.
         return demoWithNumbers(call, { "childId", "bookId" }, [&](Numbers n) { return lend(call.db, call.signedIn(), n[0], n[1]); });
     }, demoFamilyOrTeachersOf("childId") },
    { "GET", "/api/rest/v4/book/{classId}/vips", [](const DemoCall& call) {
         return demoWithNumbers(call, { "classId" }, [&](Numbers n) { return vipsOfClass(call, n[0]); });
     }, demoClassMembersOf("classId") },
    { "PUT", "/api/rest/v4/book/invite/{childId}", [](const DemoCall& call) {
         return demoWithNumbers(call, { "childId" }, [&](Numbers n) { return invite(call, n[0]); });
     }, demoFamilyOrTeachersOf("childId") },
    { "POST", "/api/rest/v4/book/{childId}/{loanId}/return", [](const DemoCall& call) {
         return demoWithNumbers(call, { "childId", "loanId" }, [&](Numbers n) { return giveBack(call, n[0], n[1]); });
     }, demoFamilyOrTeachersOf("childId") },
    { "POST", "/api/rest/v4/book/{loanId}/losed", [](const DemoCall& call) {
         return demoWithNumbers(call, { "loanId" }, [&](Numbers n) { return lose(call, n[0]); });
     }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v4/book/{childId}/history", [](const DemoCall& call) {
         return demoWithNumbers(call, { "childId" }, [&](Numbers n) { return childHistory(call, n[0]); });
     }, demoFamilyOrTeachersOf("childId") },
    { "GET", "/api/rest/v4/book/{schoolId}/other/history", [](const DemoCall& call) {
         // schoolHistory() does not look at the user at all, so the access rule of this route is
         // what keeps the list to the people of the school.
         return demoWithNumbers(call, { "schoolId" }, [&](Numbers n) { return schoolHistory(call, n[0]); });
     }, demoSchoolPeopleOf("schoolId") },
    { "GET", "/api/rest/v4/book/vip/{childId}/myinfo", [](const DemoCall& call) {
         return demoWithNumbers(call, { "childId" }, [&](Numbers n) { return membership(call, n[0]); });
     }, demoFamilyOrTeachersOf("childId") },
    { "GET", "/api/rest/v4/book/{bookId}/detailed", [](const DemoCall& call) {
         return demoWithNumbers(call, { "bookId" }, [&](Numbers n) { return bookDetail(call, n[0]); });
     }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v4/book/{bookId}/playinfo", [](const DemoCall& call) {
         return demoWithNumbers(call, { "bookId" }, [&](Numbers n) { return bookPlayInfo(call, n[0]); });
     }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v4/book/{bookId}/electronic", [](const DemoCall& call) {
         return demoWithNumbers(call, { "bookId" }, [&](Numbers n) { return bookPages(call, n[0]); });
     }, DemoAccess::SignedIn },
    { "GET", "/api/rest/v4/book/{bookId}/reply", [](const DemoCall& call) {
         return demoWithNumbers(call, { "bookId" }, [&](Numbers n) { return bookReplies(call, n[0]); });
     }, DemoAccess::SignedIn },
    { "POST", "/api/rest/v4/book/reply/{replyId}/like", [](const DemoCall& call) {
         return demoWithNumbers(call, { "replyId" }, [&](Numbers n) { return likeReply(call, n[0]); });
     }, DemoAccess::SignedIn },
    { "DELETE", "/api/rest/v4/book/reply/{replyId}/delete", [](const DemoCall& call) {
         return demoWithNumbers(call, { "replyId" }, [&](Numbers n) { return deleteReply(call, n[0]); });
     }, DemoAccess::SignedIn },
    { "POST", "/api/rest/v4/book/reply/save", [](const DemoCall& call) -> DemoReply {
         // The book's id comes in the JSON part and not in the path. The lambda names its return
         // type because saveReply() gives a plain ScriptedReply, while a route's handler returns
         // an optional one.
         return saveReply(call.db, call.request, call.signedIn());
     }, DemoAccess::SignedIn },
    { "PUT", "/api/rest/v1/share/book/{bookId}", shareBook, DemoAccess::SignedIn },
    { "GET", kUploadPrefix, serveUpload, DemoAccess::Files },
    { "GET", kGuidePage, servePage, DemoAccess::Page },
    { "GET", kMembershipPage, servePage, DemoAccess::Page },
    { "GET", kLessonPage, servePage, DemoAccess::Page },
    { "GET", kTeacherGuidePage, servePage, DemoAccess::Page },
};

}

// A const object at namespace scope is visible only in its own file unless it is declared extern,
// which lets other files refer to this area. The uploads are given as a pointer and a count, here
// the one kind.
extern const DemoArea kPictureBooksDemoArea { .name = "picture_books", .routes = picture_books_demo::kRoutes, .uploads = { &picture_books_demo::kReplyPictures, 1 } };

}

// The chat's videos, links and share cards: links and cards open what they
// point at, a failed video is sent again with the same bytes, and what
// received messages name is fetched only from our own hosts.
#include "chat_content_fixture.h"

namespace sprout {
namespace {

// Follows one row through a refused send and a resend from its failure mark. The row is fetched
// once and read again at the end, so the resend has to update it in place.
TEST_F(ChatContentTest, AFailedVideoIsResentWithTheSameBytesAndPlaysOnlyOnceSent)
{
    backend.on("POST", kContentSendPath, ScriptedReply::error(500, 1, "down"));
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    chat->sendVideo(fileAddress(videoPath), fileAddress(thumbPath));
    settle();
    ASSERT_EQ(chat->chatMsgDataSource().size(), 1u);
    auto row = chat->chatMsgDataSource().back();
    EXPECT_EQ(row->sendState, ChatSendState::Failed);
    EXPECT_EQ(row->chatMsg->content, fileAddress(videoPath)) << "the row keeps its local video";
    auto cell = visibleCell(*chat, 0);
    ASSERT_NE(cell, nullptr);
    // The tap must be accepted; otherwise finding no presented screen below would prove nothing.
    ASSERT_TRUE(cell->pictureBottomView()->tap());
    settle();
    EXPECT_EQ(navigation->presentedViewController(), nullptr) << "a video not sent does not play";

    // Drops the scripted 500 so that the resend can only meet the success reply.
    backend.clearScript();
    backend.on("POST", kContentSendPath, ScriptedReply::json(storedVideo(701)));
    ASSERT_NE(cell->failureIV(), nullptr);
    auto tap = std::dynamic_pointer_cast<platform::UITapGestureRecognizer>(cell->failureIV()->gestureRecognizers().front());
    ASSERT_NE(tap, nullptr);
    // Fires the failure mark's own recognizer. The resend waits for confirmation, so the alert has
    // to be answered before anything is sent.
    tap->fire();
    ASSERT_TRUE(platform::answerAlert(platform::localizedString("Ok")));
    settle();
    EXPECT_EQ(row->sendState, ChatSendState::Sent);
    // 701 comes from the scripted reply: the row has taken over the server's id.
    EXPECT_EQ(row->chatMsg->msgId, 701);
    // The refused attempt and the resend, with no further retry in between.
    EXPECT_EQ(requestsTo("POST", kContentSendPath).size(), 2u);
    auto sent = lastSend();
    ASSERT_TRUE(sent.has_value());
    // Compared with the bytes saved in SetUp, so a resend with an empty, cut or re-encoded file
    // would fail here.
    EXPECT_EQ(part(*sent, "video"), videoBytes);
    EXPECT_EQ(part(*sent, "thumb"), thumbBytes);
}

TEST_F(ChatContentTest, AVideoThatCannotBeReadSendsNothingAndSaysSo)
{
    auto notVideo = platform::dataHome() / "recorded" / "notes.txt";
    ASSERT_TRUE(platform::writeFileAtomically(notVideo, "not a video"));
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    // One way to fail per row: a file that is no video, a missing video, a missing thumbnail, and
    // a web address where a local file is needed.
    const std::pair<std::string, std::string> cases[] = {
        { fileAddress(notVideo), fileAddress(thumbPath) },
        { fileAddress(platform::dataHome() / "recorded" / "gone.mp4"), fileAddress(thumbPath) },
        { fileAddress(videoPath), fileAddress(platform::dataHome() / "recorded" / "gone.png") },
        { "http://file.example.test/v.mp4", fileAddress(thumbPath) },
    };
    for (const auto& [video, thumb] : cases) {
        // Cleared in each round so that the notes gathered below belong to this pair alone.
        platform::ProgressHUD::clearShownHUDs();
        chat->sendVideo(video, thumb);
        settle();
        // The refusal has to come before a row is added; a failed row would offer a resend that
        // could not work either.
        EXPECT_TRUE(chat->chatMsgDataSource().empty()) << video << " " << thumb;
        std::vector<std::string> notes;
        for (const auto& hud : platform::ProgressHUD::shownHUDs())
            if (auto label = std::dynamic_pointer_cast<platform::UILabel>(hud->customView()))
                notes.push_back(label->text());
        // Comparing the whole list also catches a second note for the same failure.
        EXPECT_EQ(notes, (std::vector<std::string> { "视频文件无法读取" })) << video << " " << thumb;
    }
    // Counted once after the loop, so it covers all the pairs.
    EXPECT_EQ(requestsTo("POST", kContentSendPath).size(), 0u);
}

// What received messages name is fetched only from our own hosts; anything
// else shows the placeholder and goes nowhere.
TEST_F(ChatContentTest, MediaOfReceivedMessagesComesOnlyFromOurHosts)
{
    ShareCardInfo card;
    card.title = "好文";
    card.shareNativeCall = std::make_shared<ShareNativeCall>();
    card.shareNativeCall->aciton = "topicPost";
    card.shareNativeCall->content = "12";
    card.imageUrl = "http://evil.test/c.jpg";
    // In these rows content type 2 is a picture, 4 a video and 5 a share card. Ids 1 to 6 become
    // rows 0 to 5.
    store(1, 2, "http://evil.test/p.jpg");
    store(2, 2, "/files/ok.jpg");
    store(3, 4, "http://evil.test/v.mp4");
    store(4, 4, "file:///etc/passwd");
    store(5, 5, shareCardText(card));
    // The same card is used again; row 4 is unaffected because its text was already written out by
    // the store above.
    card.imageUrl = "/files/card.jpg";
    store(6, 5, shareCardText(card));
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    ASSERT_EQ(chat->chatMsgDataSource().size(), 6u);

    struct Case {
        int64_t row;
        std::string picture; // what the picture view loads
        std::string video;   // the address a tap plays
    };
    // Covers the picture and video rows only; the two cards in rows 4 and 5 are checked after the
    // loop. Row 1 alone has a picture to load, and no row has a video address.
    const Case cases[] = {
        { 0, "", "" },
        { 1, "/files/ok.jpg@!", "" },
        { 2, "", "" },
        { 3, "", "" },
    };
    for (const auto& c : cases) {
        auto cell = shownCell(*chat, c.row);
        ASSERT_NE(cell, nullptr) << c.row;
        const auto& loaded = cell->pictureBottomView()->imageUrl();
        if (c.picture.empty())
            EXPECT_EQ(loaded, "") << c.row;
        else
            EXPECT_TRUE(loaded.starts_with(backend.baseUrl() + c.picture)) << loaded;
        EXPECT_EQ(cell->videoURL(), c.video) << c.row;
        // Tapping must be accepted even where there is nothing to show, so that the missing player
        // is the chat's decision and not a lost tap.
        ASSERT_TRUE(cell->pictureBottomView()->tap());
        settle();
        EXPECT_EQ(navigation->presentedViewController(), nullptr) << c.row;
        // A tap may push a screen on the stack, as a picture's viewer is. It is popped so that the
        // next row is tapped in the chat itself.
        if (navigation->topViewController() != chat) {
            navigation->popViewControllerAnimated(false);
            settle();
        }
    }
    auto foreignCard = shownCell(*chat, 4);
    auto ownCard = shownCell(*chat, 5);
    ASSERT_NE(foreignCard, nullptr);
    ASSERT_NE(ownCard, nullptr);
    ASSERT_NE(foreignCard->shareCardView()->shareCardInfo(), nullptr);
    // Only the foreign image is dropped from the card; the title checked next must survive.
    EXPECT_EQ(foreignCard->shareCardView()->shareCardInfo()->imageUrl, std::nullopt) << "shows the placeholder";
    EXPECT_EQ(foreignCard->shareCardView()->shareCardInfo()->title, std::optional<std::string>("好文"));
    // A card keeps the server path as sent, without the host in front.
    EXPECT_EQ(ownCard->shareCardView()->shareCardInfo()->imageUrl, std::optional<std::string>("/files/card.jpg"));

    // The viewer holds only the picture on our host.
    chat->showPicture(chat->chatMsgDataSource()[1]);
    settle();
    auto viewer = std::dynamic_pointer_cast<ZoviPhotoBrowser>(navigation->topViewController());
    ASSERT_NE(viewer, nullptr);
    // The chat holds two picture messages, so a count of one shows that the foreign one was left
    // out of the viewer.
    EXPECT_EQ(viewer->numberOfPhotos(), 1u);
    navigation->popViewControllerAnimated(false);
    settle();
    // These are the requests that reached the test back end, so this catches a foreign address
    // passed on to it, for example joined to its base as a path.
    for (const auto& request : backend.requests())
        EXPECT_EQ(request.target.find("evil"), std::string::npos) << request.target;
}

TEST_F(ChatContentTest, LinksOpenTheBrowserNumbersAskBeforeCallingAndAvatarsOpenCards)
{
    // A host of the reserved ".test" domain: nothing answers it.
    const std::string page = "http://sprout.test/page";
    // Link and number share one message, so both must be found inside running text and told apart.
    store(1, 1, "看看 " + page + " 或打 13800000000");
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    auto cell = visibleCell(*chat, 0);
    ASSERT_NE(cell, nullptr);

    std::vector<std::string> links;
    for (const auto& link : cell->chatText()->links())
        links.push_back(link.value);
    // The links found are printed on failure, to show how the text was split.
    ASSERT_TRUE(cell->chatText()->tapLinkWithText(page)) << ::testing::PrintToString(links);
    settle();
    auto browser = std::dynamic_pointer_cast<MyWebViewController>(navigation->topViewController());
    ASSERT_NE(browser, nullptr);
    ASSERT_TRUE(browser->request().has_value());
    // The address alone, without the words around it in the message.
    EXPECT_EQ(browser->request()->URL, page);
    navigation->popViewControllerAnimated(false);
    settle();

    auto& application = platform::UIApplication::sharedApplication();
    // The application object is shared, so the list may already hold entries; only the change in
    // its length counts.
    const size_t openedBefore = application.openedURLs().size();
    ASSERT_TRUE(cell->chatText()->tapLinkWithText("13800000000"));
    auto alert = std::dynamic_pointer_cast<platform::CustomAlertView>(platform::AlertCenter::shared().topAlert());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), "13800000000");
    // The alert is answered twice in this test: Cancel must leave the list as it was, and Call
    // must add the number.
    ASSERT_TRUE(platform::answerAlert(platform::localizedString("Cancel")));
    EXPECT_EQ(application.openedURLs().size(), openedBefore) << "cancel calls nobody";
    ASSERT_TRUE(cell->chatText()->tapLinkWithText("13800000000"));
    ASSERT_TRUE(platform::answerAlert(platform::localizedString("Call")));
    // back() on an empty vector is undefined, so the test stops here when nothing was opened.
    ASSERT_FALSE(application.openedURLs().empty());
    EXPECT_EQ(application.openedURLs().back(), "tel://13800000000");

    // The sender's avatar opens their card.
    ASSERT_TRUE(cell->userPictureImageView()->tap());
    settle();
    auto card = navigation->topViewController();
    ASSERT_NE(card, chat);
    EXPECT_TRUE(card->className() == "ProfileCardHomeViewController" || card->storyboardIdentifier() == "ProfileCardHomeViewController");
    // The sender's id, 77, must be handed to the card, not the signed-in user's.
    EXPECT_EQ(card->valueForKey("userId"), nlohmann::json(kContentTeacher));
    navigation->popViewControllerAnimated(false);
    settle();

    // A link that is no web address opens nothing.
    chat->openUrl("javascript:alert(1)");
    settle();
    EXPECT_EQ(navigation->topViewController(), chat);
}

TEST_F(ChatContentTest, ShareCardsOpenWhatTheyPointAt)
{
    backend.on("GET", "/shared", ScriptedReply::text("<html></html>", 200, "text/html"));
    // An empty `screen` means the tap must leave the chat on top. An empty `key` means there is no
    // value to check on the pushed screen.
    struct Case {
        std::string action;
        std::string content;
        std::string shareUrl;
        std::string screen; // the class pushed, "" for nothing
        std::string key;
        int64_t value;
    };
    // Known actions open a screen by the id in `content`. "parentTask" opens nothing even though
    // it has a working web address, while an unknown action falls back to its web address, and
    // only if that is a web page.
    const std::vector<Case> cases {
        { "topicPost", "12", "", "TopicPostViewController", "postId", 12 },
        { "babyShow", "34", "", "BabyShowDetailController", "showId", 34 },
        { "classPicture", "56", "", "AlbumDetailViewController", "momentId", 56 },
        { "classAnnouncements", "57", "", "ClassNoticeDetailController", "momentId", 57 },
        { "kinderArchive", "900", "", "KindergartenDetailViewController", "schoolId", 900 },
        { "pictureBook", "9", "", "BookDetailNewViewController", "bookId", 9 },
        { "parentTask", "3", backend.baseUrl() + "/shared", "", "", 0 },
        { "otherAction", "", backend.baseUrl() + "/shared", "MyWebViewController", "", 0 },
        { "otherAction", "", "javascript:alert(1)", "", "", 0 },
    };
    int64_t id = 1;
    for (const auto& c : cases) {
        ShareCardInfo card;
        card.title = c.action;
        card.shareNativeCall = std::make_shared<ShareNativeCall>();
        card.shareNativeCall->aciton = c.action;
        card.shareNativeCall->content = c.content;
        // Leaves the optional unset for an empty address, so the card's text is made without one.
        if (!c.shareUrl.empty())
            card.shareUrl = c.shareUrl;
        store(id++, 5, shareCardText(card));
    }
    // After nine cases `id` is 10, so the unreadable card is the last row, number 9.
    store(id, 5, "{not json");
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    ASSERT_EQ(chat->chatMsgDataSource().size(), cases.size() + 1);

    // Runs one step past the cases on purpose, for the unreadable card. `broken` has to be tested
    // before each use of cases[i], which does not exist in that round.
    for (size_t i = 0; i <= cases.size(); ++i) {
        const bool broken = i == cases.size();
        const std::string name = broken ? "unreadable card" : cases[i].action + " " + cases[i].shareUrl;
        SCOPED_TRACE(name);
        auto cell = shownCell(*chat, static_cast<int64_t>(i));
        ASSERT_NE(cell, nullptr);
        ASSERT_TRUE(cell->shareCardView()->tap());
        settle();
        auto top = navigation->topViewController();
        if (broken || cases[i].screen.empty()) {
            EXPECT_EQ(top, chat);
            // Nothing was pushed, so there is nothing to pop; popping here could leave the chat.
            continue;
        }
        const Case& c = cases[i];
        ASSERT_NE(top, chat);
        // A placeholder stands for the screen named by its storyboard identifier. The key is only
        // checked there, as its values can be read back by name.
        const bool placeholder = top->className() == "PlaceholderViewController";
        EXPECT_EQ(placeholder ? top->storyboardIdentifier() : top->className(), c.screen);
        if (placeholder && !c.key.empty()) {
            EXPECT_EQ(top->valueForKey(c.key), nlohmann::json(c.value));
        }
        if (c.action == "pictureBook") {
            EXPECT_EQ(top->title(), std::optional<std::string>("绘本详情"));
        }
        if (c.screen == "MyWebViewController") {
            auto browser = std::dynamic_pointer_cast<MyWebViewController>(top);
            ASSERT_NE(browser, nullptr);
            EXPECT_EQ(browser->request()->URL, c.shareUrl);
        }
        // Back to the chat, or the next round would find this screen on top and could not tell a
        // new one from it.
        navigation->popViewControllerAnimated(false);
        settle();
    }
}

// A long press highlights the content and offers the row's menu; saving a
// received video fetches it once into the caches.
TEST_F(ChatContentTest, ALongPressOffersTheRowsMenuAndSavesAVideoOnce)
{
    store(1, 1, "明天带水彩笔");
    store(2, 3, "/files/chat/a.amr");
    store(3, 4, "/files/chat/v.mp4");
    backend.on("GET", "/files/chat/v.mp4", ScriptedReply::text(videoBytes, 200, "video/mp4"));
    // A reply is at hand for a repeated fetch too, so that a repeat would go through and be caught
    // by the count at the end.
    backend.on("GET", "/files/chat/v.mp4", ScriptedReply::text(videoBytes, 200, "video/mp4"));
    // The name is the server path with each slash turned into an underscore: "/files/chat/v.mp4"
    // becomes "_files_chat_v.mp4".
    auto cached = platform::cachesDirectory() / "videos" / "_files_chat_v.mp4";
    // A copy left by an earlier run would spare the first fetch and spoil the count. Removing a
    // file that is not there is no error.
    std::filesystem::remove(cached);
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    auto& menu = platform::UIMenuController::sharedMenuController();

    // Text: copy.
    auto text = shownCell(*chat, 0);
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(platform::longPress(text->msgContentView(), 1.0));
    EXPECT_TRUE(text->isHighlighted());
    ASSERT_TRUE(menu.isMenuVisible());
    EXPECT_EQ(menu.visibleTitles(), (std::vector<std::string> { platform::localizedString("Copy") }));
    ASSERT_TRUE(platform::answerMenu(platform::localizedString("Copy")));
    EXPECT_EQ(platform::UIPasteboard::generalPasteboard().string(), std::optional<std::string>("明天带水彩笔"));
    // Choosing from the menu ends the highlight as well.
    EXPECT_FALSE(text->isHighlighted());

    // Someone else's voice: highlighted, no menu, until the table is dragged.
    auto voice = shownCell(*chat, 1);
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(platform::longPress(voice->msgContentView(), 1.0));
    EXPECT_TRUE(voice->isHighlighted());
    EXPECT_FALSE(menu.isMenuVisible());
    // Called directly in place of a drag. With no menu to answer, this is what ends the highlight
    // here.
    chat->scrollViewWillBeginDragging(*chat->tableView());
    EXPECT_FALSE(voice->isHighlighted());

    // A received video: saved twice, fetched once.
    for (int round = 0; round < 2; ++round) {
        // Each round must show its own note, so the one from the round before is cleared.
        platform::ProgressHUD::clearShownHUDs();
        auto video = shownCell(*chat, 2);
        ASSERT_NE(video, nullptr);
        ASSERT_TRUE(platform::longPress(video->msgContentView(), 1.0));
        ASSERT_TRUE(platform::answerMenu("保存到相册")) << round;
        settle();
        // The first round has to write the file, and the second has to leave it whole.
        EXPECT_EQ(platform::readFileContents(cached), videoBytes) << round;
        std::vector<std::string> notes;
        for (const auto& hud : platform::ProgressHUD::shownHUDs())
            notes.push_back(hud->labelText());
        EXPECT_EQ(notes, (std::vector<std::string> { "已保存" })) << round;
    }
    // Two saves and one request: the second round was served from the cached file.
    EXPECT_EQ(requestsTo("GET", "/files/chat/v.mp4").size(), 1u);
    std::filesystem::remove(cached);
}

// A touch beginning in a row, wherever in it, puts either keyboard away:
// the bar and the table come back to the view's foot and the text typed
// stays in the input. It also ends a long press's highlight in any row.
TEST_F(ChatContentTest, ATouchInARowPutsTheKeyboardAwayAndEndsHighlights)
{
    store(1, 3, "/files/chat/a.amr");
    store(2, 1, "明天带水彩笔");
    auto chat = openChat();
    ASSERT_NE(chat, nullptr);
    const auto& bar = chat->toolView();
    auto input = bar->GrowingTextView();

    struct Case {
        const char* way;
        // Whether the round switches to the emoji keyboard after typing. `touch` reports whether
        // its tap found a target, which the loop checks before looking at the effects.
        bool emoji;
        std::function<bool()> touch;
    };
    const Case cases[] = {
        { "the teacher's text over the system keyboard", false, [] { return platform::tapText("明天带水彩笔"); } },
        { "the row over the emoji keyboard", true, [] { return platform::tapRowWithText("明天带水彩笔"); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.way);
        ASSERT_TRUE(platform::typeInto("chatInput", "你好"));
        // Typing has already raised the system keyboard, so the switch starts from a visible one.
        if (c.emoji)
            bar->changeKeyBoard();
        settle();
        ASSERT_TRUE(platform::UIKeyboard::isVisible());
        // The bar's foot is at 244 + 44 = 288. Once the keyboard is gone it is at 460 + 44 = 504,
        // so either keyboard takes up 216 points.
        ASSERT_EQ(bar->frame(), (CGRect { 0, 244, 320, 44 }));

        EXPECT_TRUE(c.touch());
        settle();
        EXPECT_FALSE(platform::UIKeyboard::isVisible());
        EXPECT_FALSE(input->internalTextView()->isFirstResponder());
        EXPECT_EQ(bar->frame(), (CGRect { 0, 460, 320, 44 }));
        // The table ends at 460, exactly where the bar begins, so no row stays hidden behind it.
        EXPECT_EQ(chat->tableView()->frame(), (CGRect { 0, 0, 320, 460 }));
        EXPECT_EQ(input->text(), "你好");
        // The next round expects the input to hold just what it typed.
        input->setText("");
    }

    auto voice = shownCell(*chat, 0);
    ASSERT_NE(voice, nullptr);
    ASSERT_TRUE(platform::longPress(voice->msgContentView(), 1.0));
    ASSERT_TRUE(voice->isHighlighted());
    // The touch lands in the text row while the voice row is the highlighted one, so the highlight
    // must be ended across rows.
    EXPECT_TRUE(platform::tapText("明天带水彩笔"));
    EXPECT_FALSE(voice->isHighlighted()) << "the next touch in any row ends it";
}

}
}

/*
 * Drives the photo and the video album editors through their public methods and checks the
 * requests they send, the notices they raise and the screen left on top. A test scripts replies on
 * the fake backend, puts the album list at the bottom of the navigation stack, pushes an editor
 * over it, publishes, then lets pending work settle before it looks at results. Replies have to be
 * scripted and editor values set before the screen is shown, since showing it starts loading.
 * After a successful send the editor gives way to the list, while a failed one leaves it on top
 * with its input.
 */
#include "notices_albums_test_support.h"

#include "app/features/notices_albums/album_photo_editor_view_controller.h"
#include "app/features/notices_albums/album_video_editor_parts.h"
#include "app/features/notices_albums/album_video_editor_view_controller.h"
#include "app/features/notices_albums/class_album_view_controller.h"

#include "app/common/media/zovi_photo.h"
#include "app/common/media/zovi_photo_browser.h"

#include "kit/placeholder_text_view.h"

#include "platform/foundation/paths.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/storyboard.h"
#include "platform/ui/text_range.h"

#include <filesystem>
#include <fstream>

namespace sprout {

namespace {

const std::string kAlbumEditList = "/api/rest/class/album/351/5/list";
const std::string kMomentCreate = "/api/rest/v3/school/class/moment/5/create";
// Both editors save changes to an existing album here. For a new one they part ways: photos go
// through kMomentCreate, a video through kVideoPost and then kVideoUpload.
const std::string kMomentEdit = "/api/rest/v3/school/class/moment/5/edit";
const std::string kVideoPost = "/api/rest/class/album/351/create";
const std::string kVideoUpload = "/api/rest/class/album/351/create/video";

// Builds a small one-colour picture in memory, so a test needs no file or download. Calls return
// separate objects, which lets a picture and its thumbnail be told apart by pointer.
ZoviPhotoPtr pickedPhoto()
{
    return ZoviPhoto::photoWithImage(platform::UIImage::imageWithImage(
        platform::Image::filled(8, 6, platform::PixelFormat::Rgb8, platform::PixelColor::fromComponents(0.2, 0.4, 0.6))));
}

// Gives nullopt both when no alert is up and when the top one is of another kind, so tests compare
// against a filled optional instead of reading through a null pointer.
std::optional<std::string> customAlertMessage()
{
    auto alert = std::dynamic_pointer_cast<platform::CustomAlertView>(platform::AlertCenter::shared().topAlert());
    return alert ? alert->message() : std::nullopt;
}

class AlbumEditorTest : public NoticesScreenTest {
protected:
    // The base set-up runs first because the steps after it use what it prepares. User type 2 is
    // one that may publish, as the last test in this group shows.
    void SetUp() override
    {
        NoticesScreenTest::SetUp();
        signInAs(2);
        backend.on("GET", kAlbumEditList, ScriptedReply::json(nlohmann::json::array({ { { "id", 1 }, { "updateTime", 10 }, { "content", "旧相册" } } })));
        // Scripted for the whole group so that a send which also makes these calls gets an answer.
        // No test here looks for them by path.
        backend.on("PUT", "/api/rest/v3/school/class/moment/5/event/*", ScriptedReply::text("ok"));
        backend.on("POST", "/api/rest/v3/school/class/moment/notify_transfer_completed/*", ScriptedReply::text("ok"));
    }

    // The album list at the bottom, the editor pushed over it.
    std::shared_ptr<ClassAlbumViewController> showList()
    {
        auto list = std::dynamic_pointer_cast<ClassAlbumViewController>(
            platform::UIStoryboard::storyboardWithName("ClassGroup").instantiateViewControllerWithIdentifier("ClassAlbumViewController"));
        showInStack(list);
        settle();
        return list;
    }

    // Returns the editor it was given, keeping its concrete type, so creating, pushing and keeping
    // it fit in one expression. Settling here means the first layout and any loading are done
    // before the test goes on.
    template<typename Editor>
    std::shared_ptr<Editor> push(std::shared_ptr<Editor> editor)
    {
        navigation->pushViewController(editor, false);
        settle();
        return editor;
    }

    // The process id in the name keeps test runs in parallel from overwriting one another's files.
    // The temporary stream closes at the end of its statement, so the bytes are on disk before the
    // path is returned. Using the same name twice in one process replaces the earlier content.
    std::filesystem::path writeFile(const std::string& name, const std::string& bytes)
    {
        auto path = std::filesystem::temp_directory_path() / ("albums-test-" + std::to_string(::getpid()) + "-" + name);
        std::ofstream(path, std::ios::binary) << bytes;
        files.push_back(path);
        return path;
    }

    void TearDown() override
    {
        // Files stay until the test is over, because editors are handed paths and not contents.
        // Removing one that is already gone is not an error for std::filesystem.
        for (const auto& file : files)
            std::filesystem::remove(file);
        NoticesScreenTest::TearDown();
    }

    std::vector<std::filesystem::path> files;
};

// --- Photo album editor -------------------------------------------------------------

TEST_F(AlbumEditorTest, TakingOutAndPuttingBackTracksPictureIdsByPhoto)
{
    backend.on("POST", kMomentEdit, ScriptedReply::text("ok"));
    showList();
    auto editor = EditAlbumCollectionViewController::create();
    // An album being edited arrives as pictures that already have server ids. Those ids are what
    // delPhotos reports later, so they are chosen to differ from the positions 0 to 2.
    editor->setValue("pictures", nlohmann::json::array({ { { "id", 501 }, { "picture", "http://pictures.test/10x10/a.png" } },
                                     { { "id", 502 }, { "picture", "http://pictures.test/10x10/b.png" } },
                                     { { "id", 503 }, { "picture", "http://pictures.test/10x10/c.png" } } }));
    editor->setValue("content", "秋游");
    editor->setValue("isEditAlbum", true);
    editor->setValue("momentId", 77);
    push(editor);
    EXPECT_EQ(editor->collectionView()->numberOfItemsInSection(0), 4) << "the add item comes last";
    // Taken before anything is removed, so the check further down can prove that the very same
    // photo object comes back and not a fresh one for the same address.
    const auto first = editor->photosData()[0];

    ASSERT_TRUE(platform::tapItem(0, 0));
    settle();
    auto viewer = std::dynamic_pointer_cast<ZoviPhotoBrowser>(navigation->topViewController());
    ASSERT_TRUE(viewer);
    // Without action button, grid and arrows nothing is left for a toolbar.
    EXPECT_FALSE(viewer->displayNavArrows());
    EXPECT_FALSE(viewer->toolbar()->superview());
    // The index counts in the browser's own list, which does not shrink. After 0 is taken out,
    // index 2 still means the third photo, 503, although the grid holds just two by then. Putting
    // 0 back drops 501 from delPhotos and leaves the photos as 502, 501.
    editor->photoBrowserPhotoAtIndexSelectedChanged(*viewer, 0, false);
    editor->photoBrowserPhotoAtIndexSelectedChanged(*viewer, 2, false);
    EXPECT_EQ(editor->delPhotos(), (std::vector<std::string> { "501", "503" })) << "in the order taken out";
    editor->photoBrowserPhotoAtIndexSelectedChanged(*viewer, 0, true);
    EXPECT_EQ(editor->delPhotos(), (std::vector<std::string> { "503" }));
    ASSERT_EQ(editor->photosData().size(), 2u);
    EXPECT_EQ(editor->photosData().back(), first) << "a photo put back goes to the end";
    // The browser has to go before sending, so that the editor is on top again when it returns to
    // the list.
    navigation->popViewControllerAnimated(false);
    settle();

    editor->sendAlbum();
    settle();
    auto edits = requestsTo("POST", kMomentEdit);
    ASSERT_EQ(edits.size(), 1u);
    // The query names the pictures to take off the album: 503 stayed out, while 501 was put back
    // and so must not appear.
    EXPECT_EQ(edits[0].queryValue("momentPictureIds"), std::optional<std::string>("503"));
    auto body = nlohmann::json::parse(edits[0].body, nullptr, false);
    EXPECT_EQ(body["id"], 77);
    EXPECT_EQ(body["type"], "CLASS_ALBUM");
    EXPECT_EQ(body["content"], "秋游");
    EXPECT_TRUE(requestsTo("PUT", "/api/rest/v3/school/class/moment/5/create/77/picture").empty()) << "no new pictures";
    EXPECT_TRUE(std::dynamic_pointer_cast<ClassAlbumViewController>(navigation->topViewController())) << "back at the list";
    // One request came from showing the list at the start and the second from the return after
    // saving.
    EXPECT_EQ(requestsTo("GET", kAlbumEditList).size(), 2u) << "refreshed from the start";
}

TEST_F(AlbumEditorTest, PhotosPickedFromTheAddItemLandInTheGridAndThePickerGoes)
{
    showList();
    auto editor = EditAlbumCollectionViewController::create();
    // Pictures and thumbnails are parallel lists: the same index means the same photo, so both
    // have to grow together.
    editor->imageArray.push_back(pickedPhoto());
    editor->thumbsArray.push_back(pickedPhoto());
    push(editor);
    // With one photo in the grid the add item sits at index 1. A tap on index 0 would reach the
    // photo instead.
    ASSERT_TRUE(platform::tapItem(0, 1)) << "the add item";
    settle();
    auto presented = std::dynamic_pointer_cast<platform::UINavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(presented);
    auto picker = std::dynamic_pointer_cast<KebzImagePickerController>(presented->topViewController());
    ASSERT_TRUE(picker);

    // An empty selection is a valid answer from the picker: it still has to close, and the grid
    // keeps its one photo plus the add item, which makes 2.
    editor->kebz_imagePickerControllerDidSelectAssets(*picker, {});
    settle();
    EXPECT_FALSE(navigation->presentedViewController()) << "the picker is dismissed, so publish can be reached";
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_EQ(editor->collectionView()->numberOfItemsInSection(0), 2);

    // Photos handed over without a picker on screen leave the list's stack alone.
    editor->addPickedPhotos({ pickedPhoto() }, { pickedPhoto() });
    settle();
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_EQ(editor->photosData().size(), 2u);
}

TEST_F(AlbumEditorTest, NewAlbumSendsEachPictureWithItsStepAndReturnsToTheList)
{
    // The reply to the create request is the new album's id. The editor puts 901 into the path of
    // the picture uploads, so the two scripted replies have to agree.
    backend.on("POST", kMomentCreate, ScriptedReply::text("901"));
    backend.on("PUT", "/api/rest/v3/school/class/moment/5/create/901/picture", ScriptedReply::text("ok"));
    showList();
    auto editor = EditAlbumCollectionViewController::create();
    for (int i = 0; i < 3; ++i) {
        editor->imageArray.push_back(pickedPhoto());
        editor->thumbsArray.push_back(pickedPhoto());
    }
    push(editor);
    editor->tv()->insertText("春游");

    // The steps as the request reports them, one by one.
    editor->sendAlbum();
    ASSERT_TRUE(editor->hud());
    // The step is counted from zero. The label shows step + 1, while the bar shows the share
    // already finished: step 0 of 3 reads 1 / 3 at 0, and step 2 reads 3 / 3 at two thirds.
    editor->sendIndicatorWithSuccess(true, 0, 3);
    EXPECT_EQ(editor->hud()->labelText(), "正在上传: 1 / 3");
    EXPECT_DOUBLE_EQ(editor->hud()->progress(), 0);
    editor->sendIndicatorWithSuccess(true, 2, 3);
    EXPECT_EQ(editor->hud()->labelText(), "正在上传: 3 / 3");
    EXPECT_DOUBLE_EQ(editor->hud()->progress(), 2.0 / 3);
    // Up to here the progress was reported by hand. Settling lets the real requests run, one
    // create and then three uploads.
    settle();
    EXPECT_EQ(requestsTo("PUT", "/api/rest/v3/school/class/moment/5/create/901/picture").size(), 3u);
    auto create = requestsTo("POST", kMomentCreate);
    ASSERT_EQ(create.size(), 1u);
    ASSERT_FALSE(create[0].parts.empty());
    // The create request is multipart and its first part holds the album record as JSON. The check
    // above keeps the index valid.
    auto record = nlohmann::json::parse(create[0].parts[0].content, nullptr, false);
    EXPECT_EQ(record["type"], "CLASS_ALBUM");
    EXPECT_EQ(record["content"], "春游");
    EXPECT_TRUE(std::dynamic_pointer_cast<ClassAlbumViewController>(navigation->topViewController()));
}

TEST_F(AlbumEditorTest, PhotoEditorChecksTextThenPhotosAndAFailureKeepsEverything)
{
    backend.on("POST", kMomentCreate, ScriptedReply::error(500, 1, "down"));
    showList();
    auto editor = push(EditAlbumCollectionViewController::create());
    editor->sendAlbum();
    EXPECT_EQ(customAlertMessage(), std::optional<std::string>("You haven't entered the album description"));
    // The alert has to be answered before the next attempt, or the following check could read the
    // old message.
    platform::AlertCenter::shared().answer("Ok");
    editor->tv()->insertText("   ");
    editor->sendAlbum();
    EXPECT_EQ(customAlertMessage(), std::optional<std::string>("You haven't added photos")) << "spaces pass the text check";
    platform::AlertCenter::shared().answer("Ok");
    // Both refusals happened before any sending, so the count still stands at the list's own
    // request.
    EXPECT_EQ(backend.requestCount(), 1u) << "only the list's page went out";

    // With text and a photo present both checks pass, and the send now reaches the scripted 500.
    // The photo, the text and the editor itself must survive it so the user can try again.
    editor->addPickedPhotos({ pickedPhoto() }, { pickedPhoto() });
    editor->sendAlbum();
    settle();
    EXPECT_EQ(editor->hud()->labelText(), EditAlbumCollectionViewController::kSendFailed);
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_EQ(editor->photosData().size(), 1u);
    EXPECT_EQ(editor->tv()->text(), "   ");
}

TEST_F(AlbumEditorTest, DescriptionsAreCutWithoutSplittingACharacter)
{
    showList();
    auto photos = push(EditAlbumCollectionViewController::create());
    // The emoji takes two UTF-16 units, so the text is 499 + 2 = 501 long against a limit of 500.
    // Cutting at 500 would leave half of the pair, hence the whole character goes.
    std::string text(499, 'a');
    photos->tv()->setText(text + "😀");
    photos->textViewDidChange(*photos->tv());
    EXPECT_EQ(photos->tv()->text(), text) << "501 units back off to 499, not half a character";

    auto video = push(std::make_shared<EditAlbumVedioViewController>());
    // The video editor has its own, larger limit of 5000. Plain letters take one unit apiece, so
    // just the one surplus letter is dropped.
    video->contentView()->setText(std::string(5001, 'b'));
    video->textViewDidChange(*video->contentView());
    EXPECT_EQ(platform::utf16Length(video->contentView()->text()), 5000u);
}

TEST_F(AlbumEditorTest, WithoutAListBelowTheEditorLeavesAfterSuccess)
{
    backend.on("POST", kMomentEdit, ScriptedReply::text("ok"));
    // A plain controller stands at the bottom, so the search for an album list in the stack finds
    // nothing. The editor must still leave the screen, and the test does not fix where it goes.
    showInStack(std::make_shared<platform::UIViewController>());
    auto editor = EditAlbumCollectionViewController::create();
    editor->setValue("pictures", nlohmann::json::array({ { { "id", 501 }, { "picture", "http://pictures.test/10x10/a.png" } } }));
    editor->setValue("content", "秋游");
    editor->setValue("isEditAlbum", true);
    editor->setValue("momentId", 77);
    push(editor);
    editor->sendAlbum();
    settle();
    EXPECT_NE(navigation->topViewController(), editor);
}

// --- Video album editor -------------------------------------------------------------

TEST_F(AlbumEditorTest, VideoEditorChecksTheTextFirstThenTheVideo)
{
    showList();
    auto editor = push(std::make_shared<EditAlbumVedioViewController>());
    // The first attempt has neither text nor video and the second has text only, so the two
    // notices come in the order of the checks.
    editor->publishAlbumVedio();
    editor->contentView()->insertText("合唱");
    editor->publishAlbumVedio();
    auto notes = hudTexts();
    // Guards the index below: with fewer than two texts the unsigned subtraction would wrap
    // around.
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[notes.size() - 2], EditAlbumVedioViewController::kNoDescription);
    EXPECT_EQ(notes.back(), EditAlbumVedioViewController::kNoVideo);
    settle();
    EXPECT_TRUE(requestsTo("PUT", kVideoPost).empty());
}

TEST_F(AlbumEditorTest, RecordingRemovingAndPlayingTheVideo)
{
    auto cover = platform::encodePng(platform::Image::filled(4, 3, platform::PixelFormat::Rgb8, platform::PixelColor::fromComponents(1, 0, 0)));
    ASSERT_TRUE(cover);
    const auto coverBytes = std::move(cover).value();
    const auto coverFile = writeFile("cover.png", std::string(coverBytes.begin(), coverBytes.end()));
    // The length 12 is needed because the bytes start with zeros, at which a plain C string would
    // end. The literal is split after \x18 since a hex escape swallows any hex digits that follow,
    // and the f of ftyp is one.
    const auto videoFile = writeFile("clip.mp4", std::string("\0\0\0\x18" "ftypmp42", 12));
    showList();
    auto editor = push(std::make_shared<EditAlbumVedioViewController>());
    EXPECT_TRUE(editor->toolView()->vedioBtn()->isEnabled());
    editor->videoRecorded("file://" + videoFile.string(), "file://" + coverFile.string());
    EXPECT_TRUE(editor->hasCover());
    EXPECT_EQ(editor->tableView()->numberOfRowsInSection(0), 1);
    EXPECT_FALSE(editor->toolView()->vedioBtn()->isEnabled()) << "one video at a time";

    editor->playVideo();
    settle();
    auto presented = std::dynamic_pointer_cast<platform::UINavigationController>(navigation->presentedViewController());
    ASSERT_TRUE(presented);
    // The player is the top controller inside a presented navigation controller, and it must get
    // the recorded address unchanged, scheme included.
    EXPECT_EQ(presented->topViewController()->valueForKey("videoURL"), nlohmann::json("file://" + videoFile.string()));
    navigation->dismissViewControllerAnimated(false);
    settle();

    // Removal undoes what recording did: the cover and the row go and the record button works
    // again. It also marks the video as changed, which isEditVedio reports.
    editor->removeVideo();
    EXPECT_TRUE(editor->isEditVedio());
    EXPECT_FALSE(editor->hasCover());
    EXPECT_EQ(editor->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_TRUE(editor->toolView()->vedioBtn()->isEnabled());
}

TEST_F(AlbumEditorTest, NewVideoAlbumSendsThePostThenTheVideoWithItsCover)
{
    // As with photos, the first reply is the new album's id. Here it travels as the momentId field
    // of the upload, so the post has to be answered before the video can go out.
    backend.on("PUT", kVideoPost, ScriptedReply::text("902"));
    backend.on("POST", kVideoUpload, ScriptedReply::text("ok"));
    const auto coverFile = writeFile("cover.jpg", "JPEGDATA");
    const auto videoFile = writeFile("clip.mp4", std::string("\0\0\0\x18" "ftypmp42", 12));
    showList();
    auto editor = std::make_shared<EditAlbumVedioViewController>();
    // Setting both paths before the push stands in for a recording made earlier, so videoRecorded
    // is not called here.
    editor->videoPath = "file://" + videoFile.string();
    editor->thumbnailPath = "file://" + coverFile.string();
    push(editor);
    editor->contentView()->insertText("合唱排练");
    editor->sendEmojiMessage();
    settle();
    auto posts = requestsTo("PUT", kVideoPost);
    ASSERT_EQ(posts.size(), 1u);
    auto body = nlohmann::json::parse(posts[0].body, nullptr, false);
    EXPECT_EQ(body["classId"], kNoticesClass);
    EXPECT_EQ(body["albumType"], 1);
    EXPECT_EQ(body["content"], "合唱排练");
    auto uploads = requestsTo("POST", kVideoUpload);
    ASSERT_EQ(uploads.size(), 1u);
    // Collected by name so the order of the parts does not matter. A part that was not sent reads
    // as an empty string and fails its check.
    std::map<std::string, std::string> parts;
    for (const auto& part : uploads[0].parts)
        parts[part.name] = part.content;
    EXPECT_EQ(parts["cover"], "JPEGDATA");
    EXPECT_EQ(parts["video"].size(), 12u);
    EXPECT_EQ(parts["momentId"], "902");
    EXPECT_TRUE(std::dynamic_pointer_cast<ClassAlbumViewController>(navigation->topViewController()));
}

TEST_F(AlbumEditorTest, EditingOnlyTheTextSendsNoVideoAndAFailedUploadKeepsTheInput)
{
    backend.on("POST", kMomentEdit, ScriptedReply::text("ok"));
    backend.on("POST", kVideoUpload, ScriptedReply::error(500, 1, "down"));
    showList();
    auto editor = std::make_shared<EditAlbumVedioViewController>();
    editor->setValue("videoPath", "/files/clip.mp4");
    editor->setValue("thumbnailPath", "");
    editor->setValue("content", "合唱");
    editor->setValue("isEditAlbum", true);
    editor->setValue("momentId", 77);
    editor->setValue("classAlbumDetailResponse", { { "id", 77 }, { "senderId", 700 }, { "senderName", "王老师" }, { "content", "合唱" } });
    push(editor);
    // The text is added to the content loaded from the album, so 合唱 becomes 合唱排练. The video is
    // left alone, and that decides that no upload follows.
    editor->contentView()->insertText("排练");
    editor->publishAlbumVedio();
    settle();
    auto edits = requestsTo("POST", kMomentEdit);
    ASSERT_EQ(edits.size(), 1u);
    auto body = nlohmann::json::parse(edits[0].body, nullptr, false);
    EXPECT_EQ(body["id"], 77);
    EXPECT_EQ(body["content"], "合唱排练");
    EXPECT_TRUE(requestsTo("POST", kVideoUpload).empty()) << "the album keeps its video";
    EXPECT_TRUE(std::dynamic_pointer_cast<ClassAlbumViewController>(navigation->topViewController()));

    // A new recording whose upload fails: the editor stays with its input.
    const auto coverFile = writeFile("cover2.jpg", "JPEGDATA");
    const auto videoFile = writeFile("clip2.mp4", std::string("\0\0\0\x18" "ftypmp42", 12));
    auto again = std::make_shared<EditAlbumVedioViewController>();
    again->setValue("content", "合唱");
    again->setValue("isEditAlbum", true);
    again->setValue("classAlbumDetailResponse", { { "id", 77 }, { "content", "合唱" } });
    push(again);
    // Removing and then recording replaces the album's video, so this time publishing has to
    // upload. The scripted 500 answers it.
    again->removeVideo();
    again->videoRecorded("file://" + videoFile.string(), "file://" + coverFile.string());
    again->publishAlbumVedio();
    settle();
    // The first half sent no upload, so a count of one means a single attempt with no repeat after
    // the failure.
    EXPECT_EQ(requestsTo("POST", kVideoUpload).size(), 1u);
    auto notes = hudTexts();
    EXPECT_EQ(notes.back(), EditAlbumVedioViewController::kSendFailed);
    EXPECT_EQ(navigation->topViewController(), again);
    EXPECT_EQ(again->contentView()->text(), "合唱");
    EXPECT_EQ(again->videoPath, "file://" + videoFile.string());
}

TEST_F(AlbumEditorTest, EmojiButtonSwitchesTheKeyboardBackAndForth)
{
    showList();
    auto editor = push(std::make_shared<EditAlbumVedioViewController>());
    // The first switch installs the emoji view as the text view's input and also gives the text
    // view focus, although nothing was tapped. The second clears the input view, which brings the
    // system keyboard back.
    editor->toolView()->changeKeyboard();
    EXPECT_TRUE(editor->contentView()->inputView());
    EXPECT_EQ(editor->contentView()->inputView(), editor->emojiInputView());
    EXPECT_TRUE(editor->contentView()->isFirstResponder());
    editor->setEmojiFromEmojiInputView("😀");
    EXPECT_EQ(editor->contentView()->text(), "😀");
    editor->toolView()->changeKeyboard();
    EXPECT_FALSE(editor->contentView()->inputView()) << "back to the system keyboard";
}

TEST_F(AlbumEditorTest, OnlyTeachersGetTheAddActionAndItOffersPhotosOrAVideo)
{
    // The add button depends on two things together: types 2 and 3 get it and type 1 does not, but
    // a list told to hide publishing drops it even for type 2.
    struct Case {
        int64_t userType;
        bool hidePublishing;
        bool add;
    };
    for (const Case& c : { Case { 1, false, false }, Case { 2, false, true }, Case { 3, false, true }, Case { 2, true, false } }) {
        signInAs(c.userType);
        auto list = std::make_shared<ClassAlbumViewController>();
        list->setValue("hidenPubBtnAction", c.hidePublishing);
        showInStack(list);
        settle();
        auto add = list->navigationItem().rightBarButtonItem();
        EXPECT_EQ(static_cast<bool>(add), c.add) << c.userType << c.hidePublishing;
        if (!add)
            continue;
        list->chooseImage();
        auto sheet = std::dynamic_pointer_cast<platform::UIActionSheet>(platform::AlertCenter::shared().topAlert());
        ASSERT_TRUE(sheet);
        EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string> { "图文", "视频", "取消" }));
        // Cancelling clears the sheet, so the next round does not find this one still on top.
        platform::AlertCenter::shared().answer("取消");
        settle();
    }
}

}

}

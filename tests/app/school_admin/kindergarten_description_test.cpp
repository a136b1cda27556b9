/*
 * Drives the editor for a kindergarten description page and the page that shows one, from typing
 * and picture handling to the requests they send. Most tests open the editor on writtenPage,
 * change something, call submit and read back what the scripted backend received. A save sends the
 * text first and then one request per picture, and only a complete save returns to the
 * kindergarten page and reloads it. Dialogs hold an action back until AlertCenter answers them,
 * and settle has to run after each step before its effect can be checked.
 */
#include "kindergarten_test_support.h"

#include "app/common/compose/topic_tool_view.h"
#include "app/features/school_admin/description_editor_view_controller.h"
#include "app/features/school_admin/description_page_view_controller.h"
#include "app/features/school_admin/kindergarten_support.h"

#include "kit/placeholder_text_view.h"

#include "core/model/archive_records.h"

#include "platform/foundation/settings.h"
#include "platform/media/assets_library.h"
#include "platform/ui/alert.h"
#include "platform/ui/custom_alert_view.h"
#include "platform/ui/image.h"
#include "platform/ui/driver.h"
#include "platform/ui/image_picker_controller.h"
#include "platform/ui/keyboard.h"
#include "platform/ui/progress_hud.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;
using nlohmann::json;

namespace {

constexpr const char* kTextPath = "/api/rest/v3/school/save/description";
// The 501 in this path matches both the momentId of writtenPage and the id that the scripted text
// reply returns. Changing one means changing all three.
constexpr const char* kPicturePath = "/api/rest/v3/school/save/description/501/picture";

class KindergartenDescriptionTest : public KindergartenScreenTest {
protected:
    void SetUp() override
    {
        KindergartenScreenTest::SetUp();
        signInTeacher(true);
        openPage();
    }

    // The written scenery page, with pictures 71, 72 and 73.
    std::shared_ptr<SchoolDescriptionModel> writtenPage()
    {
        auto model = std::make_shared<SchoolDescriptionModel>();
        model->momentId = 501;
        model->type = "SCHOOL_SCENERY";
        model->content = "原来的文字";
        // Id, path and caption all carry the same number, so a request shows which picture it came
        // from even after others were removed.
        for (int64_t id : { 71, 72, 73 }) {
            auto picture = std::make_shared<ClassMomentPicture>();
            picture->momentPicId = id;
            picture->picture = "/p/" + std::to_string(id) + ".png";
            picture->picDesc = "说明" + std::to_string(id);
            model->descriptionPictures.push_back(picture);
        }
        return model;
    }

    // Model and mode are set before the push, because the editor builds its view from them. The
    // tests pass true for a page already written and false for a new one.
    std::shared_ptr<PubKinderRealViewViewController> openEditor(std::shared_ptr<SchoolDescriptionModel> model, bool isEdit)
    {
        auto editor = std::make_shared<PubKinderRealViewViewController>();
        editor->setDescriptionModel(std::move(model));
        editor->setIsEdit(isEdit);
        navigation->pushViewController(editor, false);
        settle();
        return editor;
    }

    static UIImagePtr picture() { return UIImage::imageWithColor(UIColor::redColor(), { 40, 30 }, 1); }

    // Parsing is told not to throw, so a malformed part comes back as a discarded value and a
    // missing one as null. Either way the comparison in the test fails with a readable message
    // instead of an exception.
    static json momentPicture(const RecordedRequest& request)
    {
        for (const auto& part : request.parts)
            if (part.name == "momentPicture")
                return json::parse(part.content, nullptr, false);
        return json();
    }
    // Looks for the image itself, as opposed to the describing part read above. A picture the
    // service already has is sent without it.
    static bool hasPicturePart(const RecordedRequest& request)
    {
        for (const auto& part : request.parts)
            if (part.name == "picture")
                return true;
        return false;
    }
};

TEST_F(KindergartenDescriptionTest, SavingSendsTheTextThenEveryPictureInListOrder)
{
    backend.on("POST", kTextPath, ScriptedReply::text("501"));
    backend.on("POST", kPicturePath, ScriptedReply::text("ok"));
    auto editor = openEditor(writtenPage(), true);
    ASSERT_EQ(editor->subClassMomentArray().size(), 3u);
    EXPECT_EQ(editor->contentView()->text(), "原来的文字");

    // This only raises the question; the row is removed once 确定 is answered below. The list is
    // then 71, 73.
    editor->deletePictureAtRow(1);
    settle();
    EXPECT_EQ(alertTexts().back(), "提示|删除此条内容后不能恢复!");
    AlertCenter::shared().answer("确定");
    settle();
    // The new pictures go to the end, at rows 2 and 3, so caption 2 belongs to the first of them.
    editor->appendPictures({ picture(), picture() });
    editor->captionView(2)->insertText("新图");
    editor->contentView()->setText("新的文字");
    backend.clearRequests();
    editor->submit();
    settle();

    auto text = requestsTo("POST", kTextPath);
    ASSERT_EQ(text.size(), 1u);
    // The text request names the removed pictures, not the kept ones.
    EXPECT_EQ(text[0].queryValue("pictureIds"), "72");
    EXPECT_EQ(text[0].jsonBody(), json({ { "type", "SCHOOL_SCENERY" }, { "content", "新的文字" } }));
    auto pictures = requestsTo("POST", kPicturePath);
    // Two kept and two new pictures. Kept ones go out too, since their captions may have changed.
    ASSERT_EQ(pictures.size(), 4u);
    EXPECT_EQ(momentPicture(pictures[0]), json({ { "description", "说明71" }, { "id", 71 } }));
    EXPECT_FALSE(hasPicturePart(pictures[0]));
    EXPECT_EQ(momentPicture(pictures[1]), json({ { "description", "说明73" }, { "id", 73 } }));
    // A new picture is sent with id 0 and a pictureIndex that counts the new pictures only, from
    // 1. Kept pictures have their real id and no index.
    EXPECT_EQ(momentPicture(pictures[2]), json({ { "description", "新图" }, { "pictureIndex", 1 }, { "id", 0 } }));
    EXPECT_TRUE(hasPicturePart(pictures[2]));
    EXPECT_EQ(momentPicture(pictures[3]), json({ { "description", "" }, { "pictureIndex", 2 }, { "id", 0 } }));
    EXPECT_EQ(editor->uploadLabels(),
        (std::vector<std::string> { "正在上传: 1 / 4", "正在上传: 2 / 4", "正在上传: 3 / 4", "正在上传: 4 / 4" }));
    // Back on the kindergarten page, which fetched its profile again.
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(requestsTo("GET", kKgProfilePath).size(), 1u);
}

TEST_F(KindergartenDescriptionTest, RemovingEverythingFromAWrittenPageStillSaves)
{
    backend.on("POST", kTextPath, ScriptedReply::text("501"));
    auto editor = openEditor(writtenPage(), true);
    // Row 0 is removed three times because the rows below move up after each removal. Each one
    // needs its own confirmation.
    for (int i = 0; i < 3; ++i) {
        editor->deletePictureAtRow(0);
        settle();
        AlertCenter::shared().answer("确定");
        settle();
    }
    editor->contentView()->setText("");
    backend.clearRequests();
    editor->submit();
    settle();
    ASSERT_EQ(requestsTo("POST", kTextPath).size(), 1u);
    // The ids appear in the order of removal, which here is also the list order.
    EXPECT_EQ(requestsTo("POST", kTextPath)[0].queryValue("pictureIds"), "71,72,73");
    EXPECT_TRUE(requestsTo("POST", kPicturePath).empty());
    EXPECT_EQ(navigation->topViewController(), page);
}

TEST_F(KindergartenDescriptionTest, ANewEmptyPageIsNotSentAndBlanksCountAsText)
{
    auto model = std::make_shared<SchoolDescriptionModel>();
    model->type = "SCHOOL_STUDENT";
    auto editor = openEditor(model, false);
    // A page opened as new takes the focus by itself, so typing can start at once.
    EXPECT_TRUE(editor->contentView()->isFirstResponder());
    editor->submit();
    settle();
    // Nothing stands before the bar, so this alert has no title, while the one for deleting has 提示
    // there.
    EXPECT_EQ(alertTexts().back(), "|请编辑内容");
    EXPECT_TRUE(requestsTo("POST", kTextPath).empty());
    AlertCenter::shared().answer("确定");

    backend.on("POST", kTextPath, ScriptedReply::text("777"));
    // Three spaces are enough to get past the check for empty content, so the text is not trimmed
    // before it is tested.
    editor->contentView()->setText("   ");
    editor->submit();
    settle();
    EXPECT_EQ(requestsTo("POST", kTextPath).size(), 1u);
}

TEST_F(KindergartenDescriptionTest, AFailedSaveSaysSoAndKeepsEverything)
{
    backend.on("POST", kTextPath, ScriptedReply::text("501"));
    backend.on("POST", kPicturePath, ScriptedReply::error(500, 1, ""));
    auto editor = openEditor(writtenPage(), true);
    editor->submit();
    settle();
    // A refused picture is sent again, a bounded number of times.
    const size_t attempts = requestsTo("POST", kPicturePath).size();
    EXPECT_GT(attempts, 1u);
    EXPECT_LE(attempts, 5u);
    EXPECT_EQ(editor->uploadLabels().back(), "发送失败,请检查您的网络");
    EXPECT_EQ(navigation->topViewController(), editor);
    // After a failure the editor stays open with its pictures and text, so the person can submit
    // again without redoing anything.
    EXPECT_EQ(editor->subClassMomentArray().size(), 3u);
    EXPECT_EQ(editor->contentView()->text(), "原来的文字");

    // A text the service does not take stops before any picture.
    backend.clearScript();
    backend.on("POST", kTextPath, ScriptedReply::error(500, 1, ""));
    backend.clearRequests();
    editor->submit();
    settle();
    EXPECT_TRUE(requestsTo("POST", kPicturePath).empty());
    EXPECT_EQ(editor->uploadLabels().back(), "发送失败,请检查您的网络");
}

TEST_F(KindergartenDescriptionTest, TextAndCaptionsAreCutToTheirLimits)
{
    auto editor = openEditor(writtenPage(), true);
    editor->contentView()->setText(std::string(4999, 'a'));
    // 4999 letters and two more would be 5001, so only the b fits and the text ends at 5000.
    editor->contentView()->insertText("bc");
    EXPECT_EQ(editor->contentView()->text().size(), 5000u);
    editor->captionView(0)->setText(std::string(1000, 'a'));
    // The caption is already full at 1000, so the new character is dropped whole. As it takes
    // several bytes in UTF-8, a size still at exactly 1000 also shows that no part of it was kept.
    editor->captionView(0)->insertText("字");
    EXPECT_EQ(editor->captionView(0)->text().size(), 1000u);
    // The record behind the row has to follow the field, since the save reads the description from
    // the list.
    EXPECT_EQ(editor->subClassMomentArray()[0].record.descriptionStr.size(), 1000u);
}

TEST_F(KindergartenDescriptionTest, TheEmojiButtonSwapsTheKeyboardOfTheFocusedField)
{
    auto editor = openEditor(writtenPage(), true);
    // The focus decides which field gets the emoji keyboard and the emoji, so it must be set
    // first.
    editor->captionView(1)->becomeFirstResponder();
    editor->changeKeyboard(true);
    EXPECT_TRUE(editor->captionView(1)->inputView());
    EXPECT_TRUE(editor->captionView(1)->isFirstResponder());
    editor->setEmojiFromEmojiInputView("😀");
    // Text put in by the emoji keyboard reaches the record as well, just as typed text does.
    EXPECT_EQ(editor->subClassMomentArray()[1].record.descriptionStr, "说明72😀");
    editor->changeKeyboard(false);
    // No input view means the field is back on the system keyboard.
    EXPECT_FALSE(editor->captionView(1)->inputView());
}

TEST_F(KindergartenDescriptionTest, ThePagesPrincipalChangesTheCoverAndGoesBackToTheReloadedPage)
{
    backend.on("POST", "/api/rest/v3/school/save/SCHOOL_SCENERY/cover", ScriptedReply::json(json::object()));
    // 101 opens the page whose type is SCHOOL_SCENERY, as the path of the cover request further
    // down confirms.
    page->jumpHeaderDetailVCWithSchoolDescModel(101);
    settle();
    auto shown = std::dynamic_pointer_cast<KinderArchivesHeaderDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->hasPrincipalMenu());
    shown->showPrincipalMenu();
    settle();
    EXPECT_EQ(sheetButtons(), (std::vector<std::string> { "编辑资料", "修改封面", "取消" }));
    // The sheet is closed unused, because uploadCover is called directly and needs no picture
    // picker.
    AlertCenter::shared().answer("取消");
    backend.clearRequests();
    shown->uploadCover(picture());
    settle();
    auto sent = requestsTo("POST", "/api/rest/v3/school/save/SCHOOL_SCENERY/cover");
    ASSERT_EQ(sent.size(), 1u);
    // The request holds the image and nothing else; the type of page is told by the path alone.
    ASSERT_EQ(sent[0].parts.size(), 1u);
    EXPECT_EQ(sent[0].parts[0].name, "cover");
    EXPECT_EQ(hudTexts().back(), "上传成功");
    EXPECT_EQ(navigation->topViewController(), page);
    EXPECT_EQ(requestsTo("GET", kKgProfilePath).size(), 1u);
}

TEST_F(KindergartenDescriptionTest, AFailedCoverStaysAndNoPageBelowStillCloses)
{
    backend.on("POST", "/api/rest/v3/school/save/SCHOOL_SCENERY/cover", ScriptedReply::error(500, 1, ""));
    page->jumpHeaderDetailVCWithSchoolDescModel(101);
    settle();
    auto shown = std::dynamic_pointer_cast<KinderArchivesHeaderDetailViewController>(navigation->topViewController());
    ASSERT_TRUE(shown);
    shown->uploadCover(picture());
    settle();
    EXPECT_EQ(hudTexts().back(), "请检查网络");
    // A failed upload leaves the page open, so the cover can be tried again.
    EXPECT_EQ(navigation->topViewController(), shown);

    // Without a kindergarten page beneath: no note, the page still closes.
    backend.on("POST", "/api/rest/v3/school/save/SCHOOL_SCENERY/cover", ScriptedReply::json(json::object()));
    auto alone = std::make_shared<KinderArchivesHeaderDetailViewController>();
    alone->setSchoolDscripModel(shown->schoolDscripModel());
    // A second stack with a plain controller at its root, so there is no kindergarten page for the
    // upload to inform.
    auto stack = showInNavigation(std::make_shared<UIViewController>());
    stack->pushViewController(alone, false);
    settle();
    // The failure message from the first half would otherwise still be in the list that is
    // expected to be empty.
    ProgressHUD::clearShownHUDs();
    alone->uploadCover(picture());
    settle();
    EXPECT_TRUE(hudTexts().empty());
    // One controller left means the page closed itself and the plain root is on top.
    EXPECT_EQ(stack->viewControllers().size(), 1u);
}

}

namespace {

TEST_F(KindergartenDescriptionTest, TheToolBarRidesOnTheKeyboardOfANewPage)
{
    auto model = std::make_shared<SchoolDescriptionModel>();
    model->type = "SCHOOL_TEACHER";
    auto editor = openEditor(model, false);
    // A new page starts typing at once: the bar sits on the keyboard.
    ASSERT_TRUE(editor->contentView()->isFirstResponder());
    const double height = editor->view()->bounds().size.height;
    // The lower edge of the bar meets the upper edge of the keyboard.
    EXPECT_EQ(editor->toolView()->frame().maxY(), height - UIKeyboard::kSystemKeyboardHeight);
    // The text reaches down to it while typed.
    EXPECT_EQ(editor->contentView()->frame().maxY(), editor->toolView()->frame().origin.y - 5);
    editor->view()->endEditing(true);
    settle();
    // With the keyboard gone the bar returns to its resting place, 108 above the bottom of the
    // screen.
    EXPECT_EQ(editor->toolView()->frame().origin.y, kindergartenScreenHeight() - 108);
    // The emoji keyboard is as tall as it is: the bar follows it too.
    editor->changeKeyboard(true);
    settle();
    // Uses the keyboard's current frame, not the system height from above, because the emoji
    // keyboard may differ in height.
    EXPECT_EQ(editor->toolView()->frame().maxY(), height - UIKeyboard::frame().size.height);
}

TEST_F(KindergartenDescriptionTest, DraggingLaysTheTextOutAndStopsTypingUntilTheFingerLifts)
{
    auto editor = openEditor(writtenPage(), true);
    ASSERT_TRUE(editor->captionView(1)->focus());
    // A caption being typed brings its row near the top, the text out of sight.
    EXPECT_EQ(editor->contentView()->frame().maxY(), 0);
    // The caption's frame is relative to the picture area, so the two origins are added to get its
    // place in the header.
    EXPECT_EQ(editor->imageBGView()->frame().origin.y + editor->captionView(1)->frame().origin.y, 70);
    // Long enough to be taller than the table, which the height check below depends on.
    editor->contentView()->setText(std::string(3000, 'x'));

    // The delegate method is called by hand instead of through a drag, so the state between the
    // start and the end of dragging can be looked at.
    editor->scrollViewWillBeginDragging(*editor->tableView());
    EXPECT_FALSE(editor->captionView(1)->isFirstResponder());
    EXPECT_FALSE(editor->contentView()->isEditable());
    for (size_t row = 0; row < 3; ++row)
        EXPECT_FALSE(editor->captionView(row)->isEditable());
    // Laid out at its own size: the long text is all there, the pictures
    // follow 10 below and the header holds both.
    EXPECT_EQ(editor->contentView()->frame().origin.y, 5);
    EXPECT_GT(editor->contentView()->frame().size.height, editor->tableView()->frame().size.height);
    EXPECT_EQ(editor->imageBGView()->frame().origin.y, editor->contentView()->frame().maxY() + 10);
    // The header ends 15 below the pictures. If its height did not follow the text, the table
    // could not scroll to the last rows.
    EXPECT_EQ(editor->headerView()->frame().size.height, editor->imageBGView()->frame().maxY() + 15);
    // The false says that no deceleration follows, so editing has to come back right here.
    editor->scrollViewDidEndDragging(*editor->tableView(), false);
    EXPECT_TRUE(editor->contentView()->isEditable());
    EXPECT_TRUE(editor->captionView(2)->isEditable());

    // A person's drag scrolls past the first screen and leaves typing on.
    ASSERT_TRUE(scrollBy(0, -500));
    settle();
    EXPECT_GT(editor->tableView()->contentOffset().y, 0);
    EXPECT_TRUE(editor->contentView()->isEditable());
    // Typing the text again starts from the top.
    ASSERT_TRUE(editor->contentView()->focus());
    EXPECT_EQ(editor->tableView()->contentOffset().y, 0);
}

TEST_F(KindergartenDescriptionTest, ACameraPictureJoinsTheListAndIsKeptInThePhotoAlbum)
{
    auto editor = openEditor(writtenPage(), true);
    // These settings are shared by the whole process, so the test clears this one at its end.
    Settings::shared().set("cameraAvailable", "1");
    // The album may already hold pictures, so later checks compare with this count and not with a
    // fixed number.
    const auto before = ALAssetsLibrary().groups(ALAssetsGroupSavedPhotos, nullptr)->front()->numberOfAssets();
    editor->selectPicture();
    ASSERT_TRUE(answerAlert("拍一张"));
    settle();
    auto camera = std::dynamic_pointer_cast<UIImagePickerController>(navigation->presentedViewController());
    ASSERT_TRUE(camera);
    ASSERT_EQ(camera->sourceType(), UIImagePickerControllerSourceType::Camera);
    UIImagePickerInfo info;
    // Wider than the editor keeps: 2560 is brought down to 1280, half the width.
    info.originalImage = UIImage::imageWithColor(UIColor::redColor(), { 2560, 1000 }, 1);
    editor->imagePickerControllerDidFinishPickingMediaWithInfo(*camera, info);
    settle();
    ASSERT_EQ(editor->subClassMomentArray().size(), 4u);
    EXPECT_EQ(editor->subClassMomentArray()[3].image->size.width, 1280);
    EXPECT_FALSE(editor->subClassMomentArray()[3].record.isNotSubmitImg);
    EXPECT_EQ(navigation->presentedViewController(), nullptr);
    // Exactly one more picture in the album: the camera shot is written there once.
    EXPECT_EQ(ALAssetsLibrary().groups(ALAssetsGroupSavedPhotos, nullptr)->front()->numberOfAssets(), before + 1);

    // Without a camera the library stands in, and what it gives is not
    // written back to the album.
    Settings::shared().set("cameraAvailable", "0");
    editor->selectPicture();
    ASSERT_TRUE(answerAlert("拍一张"));
    settle();
    auto library = std::dynamic_pointer_cast<UIImagePickerController>(navigation->presentedViewController());
    ASSERT_TRUE(library);
    EXPECT_EQ(library->sourceType(), UIImagePickerControllerSourceType::PhotoLibrary);
    // The same info is passed as for the camera, so only the picker's source can explain why the
    // album does not grow this time.
    editor->imagePickerControllerDidFinishPickingMediaWithInfo(*library, info);
    settle();
    EXPECT_EQ(editor->subClassMomentArray().size(), 5u);
    EXPECT_EQ(ALAssetsLibrary().groups(ALAssetsGroupSavedPhotos, nullptr)->front()->numberOfAssets(), before + 1);
    Settings::shared().clear("cameraAvailable");
}

}

/*
 * Walks from the kindergarten page to the school's card and on to its editor, with the back end
 * scripted. The page and the editor hold the same school record, so a save that succeeds shows on
 * the page's record and on the card below the editor. Most tests follow one order: script the
 * save, open card and editor, fill the fields, submit, settle, and only then compare the request,
 * the alert, the stack and the record. One test at the end needs no screen and checks how the
 * typed count is read.
 */
#include "kindergarten_test_support.h"

#include "app/features/school_admin/material_view_controllers.h"

#include "core/model/archive_records.h"

#include "platform/ui/alert.h"
#include "platform/ui/application.h"
#include "platform/ui/image.h"
#include "platform/ui/text_field.h"

#include <gtest/gtest.h>

using namespace sprout;
using namespace sprout::platform;
using nlohmann::json;

namespace {

constexpr const char* kEditPath = "/api/rest/v3/school/edit";

class KindergartenMaterialTest : public KindergartenScreenTest {
protected:
    // Signing in comes before openPage, so the page is built for that viewer. Each call makes a
    // new page and a new stack, and the members page and navigation then point to the new ones.
    // The result is null when content() did not bring the card to the top, which is why callers
    // test it.
    std::shared_ptr<KingdergartenMaterialViewController> openMaterial(bool principal)
    {
        signInTeacher(principal);
        openPage();
        page->content();
        settle();
        return std::dynamic_pointer_cast<KingdergartenMaterialViewController>(navigation->topViewController());
    }
    // Calls the bar button's action directly, so it does not depend on the button being there. It
    // reads navigation, so openMaterial must have run first.
    std::shared_ptr<EditKinderMaterialViewController> openEditor(const std::shared_ptr<KingdergartenMaterialViewController>& material)
    {
        material->editBarBtnAction();
        settle();
        return std::dynamic_pointer_cast<EditKinderMaterialViewController>(navigation->topViewController());
    }
    // Keeps the order of the parts in the request, so comparing with a list checks the order too:
    // the record first, then the logo.
    static std::vector<std::string> partNames(const RecordedRequest& request)
    {
        std::vector<std::string> names;
        for (const auto& part : request.parts)
            names.push_back(part.name);
        return names;
    }
};

TEST_F(KindergartenMaterialTest, TheCardShowsTheSchoolAndOnlyItsPrincipalMayEdit)
{
    auto material = openMaterial(false);
    ASSERT_TRUE(material);
    EXPECT_EQ(material->title().value_or(""), "幼儿园资料");
    EXPECT_TRUE(material->navigationItem().rightBarButtonItems.empty());
    // The number is shown as the profile has it, dash and space included; they are dropped only
    // for dialling.
    EXPECT_EQ(material->phoneNumber()->currentTitle().value_or(""), "021-6487 1234");
    // No logo stored: the placeholder, and the viewer opens on it.
    EXPECT_EQ(material->headerImgV()->image()->name, "family_record_placeholder");
    EXPECT_EQ(material->photos().size(), 1u);

    // A second page for the other viewer. The card opened above belongs to the earlier stack and
    // is not looked at again.
    auto principal = openMaterial(true);
    ASSERT_EQ(principal->navigationItem().rightBarButtonItems.size(), 1u);
    EXPECT_EQ(principal->navigationItem().rightBarButtonItem()->title().value_or(""), "编辑");
}

TEST_F(KindergartenMaterialTest, ThePhoneIsDialledAsDigitsAndTheSiteOpensOnlyOverHttp)
{
    auto material = openMaterial(false);
    auto& application = UIApplication::sharedApplication();
    material->phoneButtonAction();
    ASSERT_FALSE(application.openedURLs().empty());
    // "021-6487 1234" loses its dash and its space, which leaves 02164871234.
    EXPECT_EQ(application.openedURLs().back(), "tel://02164871234");

    // The depth is taken first so that the checks measure the change: a refused address adds no
    // screen, an accepted one adds exactly one.
    const size_t before = navigation->viewControllers().size();
    // The record is changed under the open card, so openWebsite has to read the address when it is
    // called, not when the card was built.
    material->schoolMessage()->website = "javascript:alert(1)";
    material->openWebsite();
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), before);
    material->schoolMessage()->website = "http://www.example.com";
    material->openWebsite();
    settle();
    EXPECT_EQ(navigation->viewControllers().size(), before + 1);
}

TEST_F(KindergartenMaterialTest, ASaveWithoutALogoSendsTheRecordAloneAndUpdatesTheSharedRecord)
{
    // The reply is an empty object. What the card and the record show after the save therefore
    // comes from the form and not from the answer.
    backend.on("POST", kEditPath, ScriptedReply::json(json::object()));
    auto material = openMaterial(true);
    auto editor = openEditor(material);
    ASSERT_TRUE(editor);
    // Editor and page share one record; the later checks on the page's record rest on this.
    EXPECT_EQ(editor->schoolMessage(), page->schoolMessageModel());
    editor->phoneFiled()->setText("021-1111");
    // Text without a leading number counts as 0 and is sent as such, unlike a number out of range,
    // which is refused.
    editor->peopleNumberFiled()->setText("abc");
    editor->submitBtnAction();
    settle();
    auto sent = requestsTo("POST", kEditPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(partNames(sent[0]), (std::vector<std::string> { "schoolProfile" }));
    auto profile = json::parse(sent[0].parts[0].content);
    EXPECT_EQ(profile["telephone"], "021-1111");
    EXPECT_EQ(profile["childNum"], 0);
    EXPECT_EQ(profile["id"], kKgSchool);
    // alertTexts joins title and message with a bar, so an alert without a title starts with the
    // bar.
    EXPECT_EQ(alertTexts().back(), "|修改成功");
    // The stack is compared after the alert is answered; by then the editor has gone and the card
    // is on top again.
    AlertCenter::shared().answer("确定");
    settle();
    EXPECT_EQ(navigation->topViewController(), material);
    EXPECT_EQ(page->schoolMessageModel()->telephone, "021-1111");
    EXPECT_EQ(material->phoneNumber()->currentTitle().value_or(""), "021-1111");
    EXPECT_EQ(material->headerImgV()->image()->name, "family_record_placeholder");
}

TEST_F(KindergartenMaterialTest, ASaveWithANewLogoSendsItAndTheCardShowsIt)
{
    backend.on("POST", kEditPath, ScriptedReply::json(json::object()));
    auto material = openMaterial(true);
    auto editor = openEditor(material);
    UIImagePickerInfo info;
    // The picture is made in memory and handed to the delegate method, so no picker has to be
    // shown. The picker object below only fills the parameter.
    info.editedImage = UIImage::imageWithColor(UIColor::redColor(), { 50, 50 }, 1);
    auto picker = std::make_shared<UIImagePickerController>();
    editor->imagePickerControllerDidFinishPickingMediaWithInfo(*picker, info);
    editor->submitBtnAction();
    settle();
    auto sent = requestsTo("POST", kEditPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(partNames(sent[0]), (std::vector<std::string> { "schoolProfile", "logo" }));
    AlertCenter::shared().answer("确定");
    settle();
    // The very image that was picked is expected. The reply names no logo and downloads fail in
    // these tests, so it could not have come from the back end.
    EXPECT_EQ(material->headerImgV()->image(), info.editedImage);
}

TEST_F(KindergartenMaterialTest, AFailedSaveKeepsTheEditsInTheFieldsOnly)
{
    backend.on("POST", kEditPath, ScriptedReply::error(500, 1, ""));
    auto material = openMaterial(true);
    auto editor = openEditor(material);
    editor->addressFiled()->setText("新地址");
    editor->submitBtnAction();
    settle();
    EXPECT_EQ(alertTexts().back(), "|提交失败");
    AlertCenter::shared().answer("确定");
    settle();
    EXPECT_EQ(navigation->topViewController(), editor);
    EXPECT_EQ(editor->addressFiled()->text(), "新地址");
    // The shared record still has the address of the scripted profile. Typed text must not reach
    // it before the save succeeds, or the page would show something the school never stored.
    EXPECT_EQ(page->schoolMessageModel()->address, "漕溪北路88号");
}

// A count the record cannot hold is not sent as another number: the
// principal is told, the editor stays with what was typed, and the card
// keeps its count.
TEST_F(KindergartenMaterialTest, ACountOfChildrenPastItsRangeIsRefusedAndTheCardKeepsItsCount)
{
    backend.on("POST", kEditPath, ScriptedReply::json(json::object()));
    auto material = openMaterial(true);
    auto editor = openEditor(material);
    ASSERT_TRUE(editor);
    // Three ways out of range: twenty nines do not fit 64 bits, 2147483648 is one above the
    // largest 32-bit value, and -5 fits 32 bits but is below zero.
    for (const char* typed : { "99999999999999999999", "2147483648", "-5" }) {
        SCOPED_TRACE(typed);
        editor->peopleNumberFiled()->setText(typed);
        editor->submitBtnAction();
        settle();
        // The request list is not cleared between turns, so a request from an earlier value would
        // show here too.
        EXPECT_TRUE(requestsTo("POST", kEditPath).empty());
        EXPECT_EQ(alertTexts().back(), "|孩子人数应在0到2147483647之间");
        AlertCenter::shared().answer("确定");
        settle();
        EXPECT_EQ(navigation->topViewController(), editor);
        EXPECT_EQ(editor->peopleNumberFiled()->text(), typed);
        EXPECT_EQ(page->schoolMessageModel()->childNum, 168);
        EXPECT_EQ(material->childNumber()->text(), "168 个孩子");
    }
    // The upper bound itself is accepted. It is sent from the same editor, so three refusals must
    // not block a later save.
    editor->peopleNumberFiled()->setText("2147483647");
    editor->submitBtnAction();
    settle();
    auto sent = requestsTo("POST", kEditPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(json::parse(sent[0].parts[0].content)["childNum"], 2147483647);
}

TEST(EditKinderMaterial, TheNumberOfChildrenIsItsLeadingInteger)
{
    // Nullopt where the leading integer does not fit 32 bits.
    const std::vector<std::pair<std::string, std::optional<int32_t>>> cases { { "168", 168 }, { "12人", 12 }, { " 7", 7 }, { "abc", 0 },
        { "", 0 }, { "-3", -3 }, { "2147483647", INT32_MAX }, { "2147483648", std::nullopt }, { "99999999999", std::nullopt },
        { "99999999999999999999", std::nullopt }, { "-99999999999", std::nullopt } };
    // Reading stops at the first character that is no digit, so "12人" gives 12, and a leading
    // space is skipped. "-3" stays -3 here: refusing negative counts belongs to the submit, not to
    // this function.
    for (const auto& [text, number] : cases)
        EXPECT_EQ(EditKinderMaterialViewController::childNumberFromText(text), number) << text;
}

}

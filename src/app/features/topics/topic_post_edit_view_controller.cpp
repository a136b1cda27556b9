/*
 * Loads an existing topic post into the inherited composer and sends the edited version. The post
 * arrives as JSON through setValue, is unpacked into title, text and pictures, and the edited text
 * is read back from the views on submit. submitData checks the state and the title length, has
 * configSubmitData fill the publish model, then starts an upload whose completion clears m_sending
 * and, on success, runs the reload callback and pops the screen.
 */
#include "app/features/topics/topic_post_edit_view_controller.h"

#include "app/common/screen_registration.h"
#include "app/common/compose/upload_progress_hud.h"

#include "service/cloud_manager.h"

#include "kit/hud_helper.h"

#include "core/helpers/screen_registry.h"
#include "core/model/json_mapper.h"

#include "platform/foundation/dispatch.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/progress_hud.h"
#include "platform/ui/text_range.h"

namespace sprout {

void TopicPostEditViewController::registerScreen()
{
    registerScreenByClassName<TopicPostEditViewController>("TopicPostEditViewController", { "topicPostModel" });
}

void TopicPostEditViewController::setValue(const std::string& key, const nlohmann::json& value)
{
    PublicPublishViewController::setValue(key, value);
    // A value that is not a JSON object leaves topicPostModel as it was; while it is null, no
    // pictures are filled in and submitData returns early.
    if (key == "topicPostModel" && value.is_object())
        topicPostModel = objectWithKeyValues<TopicPostDetailResponse>(value);
}

void TopicPostEditViewController::viewDidLoad()
{
    PublicPublishViewController::viewDidLoad();
    setTitle(std::string("话题编辑"));
    std::vector<StoredComposerPicture> pictures;
    if (topicPostModel)
        for (const auto& picture : topicPostModel->imageTextList)
            if (picture)
                pictures.push_back({ picture->postPicId, picture->picture, picture->picDesc });
    preFill(std::move(pictures), 2);
}

void TopicPostEditViewController::loadData()
{
    if (!topicPostModel)
        return;
    titleStr = topicPostModel->title;
    content = topicPostModel->content;
}

void TopicPostEditViewController::configSubmitData()
{
    TopicPostCreateRequest request;
    request.topicId = topicPostModel ? topicPostModel->topicPostId : 0;
    request.groupId = topicPostModel ? topicPostModel->menuId : 0;
    request.title = titleView()->text();
    request.content = contentView()->text();
    request.pictureIds = fillEditPictures();
    subPubModel()->topicPostReq = request;
}

void TopicPostEditViewController::submitData()
{
    hidenKeyBoard();
    // One edit at a time: a second "提交" while one runs would send it twice.
    if (m_sending || !topicPostModel)
        return;
    // Counted in UTF-16 units, so an emoji outside the basic plane counts twice: three letters and
    // one such emoji make 3 + 2 = 5 and pass.
    const size_t length = platform::utf16Length(titleView()->text());
    if (length == 0) {
        HudHelper::showMessage("必须输入标题才能发布!!!", view());
        return;
    }
    if (length < 5) {
        HudHelper::showMessage("标题不能少于5个字！", view());
        return;
    }
    // The request must be in subPubModel() before the upload starts, because the upload is handed
    // that model and not the views.
    configSubmitData();
    auto navigation = navigationController();
    auto hud = showUploadProgressHUD(navigation ? navigation->view() : view());
    m_sending = true;
    const uint64_t total = subPubModel()->pubModelArray.size();
    std::weak_ptr<TopicPostEditViewController> weak = selfAs<TopicPostEditViewController>();
    // The label shows the number itself, so the end reads n / n.
    CloudManager::sharedInstance().asyncEditTopicPost(subPubModel(), topicPostModel->imageTextList,
        uploadReports<TopicPostEditViewController>(hud, total, { false, 1, {}, {} }, weak, [](TopicPostEditViewController& screen, bool finished) {
            // Cleared on failure too, so the person can submit again.
            screen.m_sending = false;
            if (!finished)
                return;
            if (screen.reloadTopicDetailBlock)
                screen.reloadTopicDetailBlock();
            if (auto stack = screen.navigationController())
                stack->popViewControllerAnimated(true);
        }));
}

}

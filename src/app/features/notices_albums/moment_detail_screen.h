#pragma once

#include "app/common/base_view_controller.h"

#include "platform/foundation/notification_center.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

class CommentToolView;
struct ClassMomentReply;

// What a notice's and an album's detail do alike around their own content:
// the keys they are opened with, the comment bar that comments on the moment
// or, after a tap on a comment, answers its sender, the deletion of an own
// comment, the sender's card and the share of the moment. Each screen draws
// its content and keeps its comments in its own way. Main thread only.
class MomentDetailScreen : public BaseViewController {
public:
    static constexpr size_t kMaxReplyLength = 200;
    static constexpr const char* kReplyTooLong = "字数超过200限制";
    static constexpr const char* kLoadFailed = "数据加载失败！";
    static constexpr const char* kShareFailed = "分享失败";

    // The texts that differ between the two screens.
    struct Texts {
        const char* placeholder;     // the bar's hint when it comments on the moment
        std::string deleteTitle;     // the own comment's sheet
        std::string cancelTitle;
        const char* deleteFailed;    // shown when the server keeps the comment; null: nothing
    };

    // What a share shows and where the card goes.
    struct Share {
        int64_t momentId { 0 };
        std::optional<std::string> title;
        std::string content;
        std::optional<std::string> picture;
        int64_t kind { 0 };
        std::optional<std::string> notInClass;  // the default message when unset
        const char* trackEvent { "" };
    };

    int64_t momentId() const { return m_momentId; }
    void setMomentId(int64_t momentId) { m_momentId = momentId; }
    bool isFromSchoolArchives() const { return m_isFromSchoolArchives; }
    void setIsFromSchoolArchives(bool value) { m_isFromSchoolArchives = value; }
    bool isFromMsgNotVC() const { return m_isFromMsgNotVC; }
    void setIsFromMsgNotVC(bool value) { m_isFromMsgNotVC = value; }
    void setValue(const std::string& key, const nlohmann::json& value) override;

    const std::shared_ptr<CommentToolView>& toolView() const { return m_toolView; }
    // Whom the next comment answers: a sender's id, 0 for the moment itself
    // (while an own comment's sheet is up, that comment's id).
    int64_t replyId() const { return m_replyId; }

    void setToolViewCallBack();
    virtual void sendMsg(const std::string& text) = 0;
    void keyboardWillShow(const platform::Notification& notification);
    void keyboardWillHide(const platform::Notification& notification);

protected:
    explicit MomentDetailScreen(Texts texts);

    void ensureToolView();
    void resignBar();
    // A drag puts the raised bar back and forgets whom it answered.
    void endReplyOnDrag();
    // A tap on a comment: an own one offers its deletion, another's sender
    // is answered.
    void replyTo(const std::shared_ptr<ClassMomentReply>& reply);
    // Called once the server has deleted an own comment.
    virtual void ownReplyDeleted(int64_t momentReplyId) = 0;
    void openProfileCard(int64_t userId);
    // Asks for the share key off the main thread and shows the share panel.
    void shareMoment(Share share);

private:
    std::weak_ptr<MomentDetailScreen> weakBase();
    void deleteOwnReply(int64_t momentReplyId);

    const Texts m_texts;
    int64_t m_momentId { 0 };
    bool m_isFromSchoolArchives { false };
    bool m_isFromMsgNotVC { false };
    bool m_isChangeToolViewF { false };
    bool m_sharing { false };
    int64_t m_replyId { 0 };
    std::shared_ptr<CommentToolView> m_toolView;
};

}

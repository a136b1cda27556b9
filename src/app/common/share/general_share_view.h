#pragma once

#include "app/common/share/share_card_info.h"

#include "platform/ui/forward.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sprout {

// The share panel most content screens show from their share button: "分享到"
// with up to six entries, four per line. The class circle ("班级圈", shown
// when asked for) turns the item into a share card and hands it to the
// caller's action (which opens forwarding); the other five share the item's
// public page to WeChat friends, WeChat moments, QQ friends, Qzone and Weibo
// with its picture as thumbnail. A tap runs the entry and hides the panel;
// a tap on the dimmed area above hides it without a choice. Main thread
// only.
class GeneralShareView : public platform::UIView {
public:
    using CompletionAction = std::function<void(const ShareCardInfoPtr& card)>;

    struct Entry {
        const char* text;
        const char* image;
        std::int64_t code;
    };
    static const std::vector<Entry>& entries();

    static constexpr double kEntryHeight = 90;
    static constexpr int kEntriesPerLine = 4;

    // The one process-wide instance that holds the latest caller's action; it
    // is never shown itself.
    static std::shared_ptr<GeneralShareView> sharedManager();

    // Stores the action and shows a panel with the class circle; returns the
    // panel shown.
    static std::shared_ptr<GeneralShareView> sharedWithSharedKey(const std::optional<std::string>& sharedKey,
        const std::optional<std::string>& title, const std::optional<std::string>& description,
        const std::optional<std::string>& imgUrl, const std::shared_ptr<platform::UIView>& showView,
        CompletionAction otherBtnAction);
    // The same, with the class circle only when asked for.
    static std::shared_ptr<GeneralShareView> sharedWithSharedKey(const std::optional<std::string>& sharedKey,
        const std::optional<std::string>& title, const std::optional<std::string>& description,
        const std::optional<std::string>& imgUrl, const std::shared_ptr<platform::UIView>& showView, bool andIsClassShare,
        CompletionAction otherBtnAction);

    // Builds and shows a new panel over the view (the key window when null).
    std::shared_ptr<GeneralShareView> configWithSharedKey(const std::optional<std::string>& sharedKey,
        const std::optional<std::string>& title, const std::optional<std::string>& description,
        const std::optional<std::string>& imgUrl, const std::shared_ptr<platform::UIView>& showView,
        bool andIsHaveClassShare);
    // Performs the entry of the code for the item.
    void sharedSelected(std::int64_t code, const std::optional<std::string>& sharedKey, const std::optional<std::string>& title,
                        const std::optional<std::string>& description, const std::optional<std::string>& imgUrl);

    const CompletionAction& completionAction() const { return m_completionAction; }
    void setCompletionAction(CompletionAction action) { m_completionAction = std::move(action); }

    // The shown panel's entry buttons in order, and its body.
    const std::vector<std::shared_ptr<platform::UIButton>>& entryButtons() const { return m_buttons; }
    const std::shared_ptr<platform::UIView>& contentView() const { return m_contentView; }
    // Takes the panel off screen.
    void hide();

    std::string className() const override { return "GeneralShareView"; }

private:
    CompletionAction m_completionAction;
    std::shared_ptr<platform::UIView> m_contentView;
    std::vector<std::shared_ptr<platform::UIButton>> m_buttons;
};

}

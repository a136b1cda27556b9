#pragma once

#include "platform/ui/control.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/segmented_control.h"
#include "platform/ui/view.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sprout {

// The emoji list: category key → emoji in display order.
using EmojisDictionary = std::map<std::string, std::vector<std::string>>;

// Reads the property list "EmojisList": a dictionary of arrays of strings.
// An unreadable file, another root or non-text entries give what could be
// read (entries that are not strings are skipped), never a failure.
EmojisDictionary loadEmojisList(const std::filesystem::path& file);
// "EmojisList.plist" in the resources folder (setting "resourcesDirectory").
std::filesystem::path emojisListPath();

// What the keyboard tells its owner; the owner edits its own text.
class EmojiInputViewDelegate {
public:
    virtual ~EmojiInputViewDelegate() = default;
    virtual void sendEmojiMessage() = 0;
    virtual void deleteEmoji() = 0;
    virtual void setEmojiFromEmojiInputView(const std::string& emoji) = 0;
};

class EmojiImagePageViewDelegate {
public:
    virtual ~EmojiImagePageViewDelegate() = default;
    virtual void selectedEmojiatIndex(int64_t index) = 0;
    virtual void deleteEmoji() = 0;
};

// One page of twenty emoji and the delete key (3 rows of 7 cells).
class EmojiImagePageView : public platform::UIView {
public:
    static constexpr int64_t kEmojisPerPage = 20;
    static constexpr int64_t kColumns = 7;
    static constexpr int64_t kRows = 3;
    static constexpr double kHeight = 136;
    static constexpr const char* kDeleteIdentifier = "emojiDelete";

    // A clear view of screen width x 136 over the whole category's array.
    static std::shared_ptr<EmojiImagePageView> initWithEmojiArray(std::shared_ptr<const std::vector<std::string>> emojis);
    explicit EmojiImagePageView(std::shared_ptr<const std::vector<std::string>> emojis);

    const std::vector<std::string>& emojiCodeArray() const { return *m_emojiCodeArray; }
    void setDelegate(std::weak_ptr<EmojiImagePageViewDelegate> delegate) { m_delegate = std::move(delegate); }

    // Lays out the page's emoji buttons (tag = index in the category) and
    // the delete key right after the last one.
    void drawPageAtIndex(int64_t page);

    std::string className() const override { return "EmojiImagePageView"; }

private:
    void selected(platform::UIControl& sender);
    void deleteEmojiTapped();

    std::shared_ptr<const std::vector<std::string>> m_emojiCodeArray;
    std::weak_ptr<EmojiImagePageViewDelegate> m_delegate;
};

// The emoji keyboard input bars use as their text view's input view: five
// categories as pages of twenty emoji, a page control, a bar of category
// buttons and "发送". Made with init(), then changeEmojiCategoryByIndex(0),
// then setDelegate. Main thread only.
class EmojiInputView : public platform::UIView,
                       public platform::UIScrollViewDelegate,
                       public EmojiImagePageViewDelegate {
public:
    static constexpr int kCategoryCount = 5;
    static constexpr double kHeight = 216;
    static constexpr const char* kSendTitle = "发送";

    // The keyboard, built, with the list read from emojisListPath(); no
    // category shown yet.
    static std::shared_ptr<EmojiInputView> init();
    // The same over a given list (tests, other callers' lists).
    static std::shared_ptr<EmojiInputView> initWithEmojis(EmojisDictionary emojis);
    explicit EmojiInputView(EmojisDictionary emojis);

    // The key of category 0..4 ("People", "Objects", "Nature", "Places",
    // "Symbols"); empty beyond.
    static std::string categoryKey(int64_t index);

    const EmojisDictionary& emojiDic() const { return m_emojiDic; }
    const std::vector<std::string>& emojiCodeArray() const { return *m_emojiCodeArray; }
    int64_t currentCategory() const { return m_currentCategory; }
    int64_t pageCount() const { return static_cast<int64_t>(m_emojiViews.size()); }
    // The page view of a built page; null for a page not built yet.
    std::shared_ptr<EmojiImagePageView> pageView(int64_t page) const;
    const std::vector<std::shared_ptr<platform::UIButton>>& categoryButtons() const { return m_btnArray; }
    const std::shared_ptr<platform::UIScrollView>& scrollView() const { return m_scrollView; }
    const std::shared_ptr<platform::UIPageControl>& pageControl() const { return m_pageControl; }
    const std::shared_ptr<platform::UIButton>& sendButton() const { return m_sendButton; }

    void setDelegate(std::weak_ptr<EmojiInputViewDelegate> delegate) { m_delegate = std::move(delegate); }
    // For a delegate that only forwards to an owner the keyboard must not
    // keep alive (a bar held weakly): the keyboard holds it for its life.
    void setRetainedDelegate(std::shared_ptr<EmojiInputViewDelegate> delegate)
    {
        m_delegate = delegate;
        m_retainedDelegate = std::move(delegate);
    }

    // Acts as a tap on the category's button; an index outside 0..4 does nothing.
    void changeEmojiCategoryByIndex(int64_t index);
    void changeEmojiCategory(platform::UIControl& button);
    void drawInputView(int64_t category);
    void loadScrollViewWithPage(int64_t page);
    void clickpagecontrol();

    // Page and scroll events.
    void selectedEmojiatIndex(int64_t index) override;
    void deleteEmoji() override;
    void scrollViewDidScroll(platform::UIScrollView& scrollView) override;
    void scrollViewWillBeginDragging(platform::UIScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::UIScrollView& scrollView) override;

    std::string className() const override { return "EmojiInputView"; }

private:
    void build();
    void sendEmoji();

    EmojisDictionary m_emojiDic;
    std::shared_ptr<const std::vector<std::string>> m_emojiCodeArray;
    std::vector<std::shared_ptr<EmojiImagePageView>> m_emojiViews;
    std::vector<std::shared_ptr<platform::UIButton>> m_btnArray;
    std::shared_ptr<platform::UIScrollView> m_scrollView;
    std::shared_ptr<platform::UIPageControl> m_pageControl;
    std::shared_ptr<platform::UIButton> m_sendButton;
    std::weak_ptr<EmojiInputViewDelegate> m_delegate;
    std::shared_ptr<EmojiInputViewDelegate> m_retainedDelegate;
    bool m_pageControlUsed { false };
    int64_t m_currentCategory { -1 };
};

// An emoji keyboard for an input bar (anything with setEmojiFromEmojiInputView,
// deleteEmoji and sendEmojiMessage): the keyboard lives inside the bar as its
// input view, so it reaches the bar through a bridge that does not keep the
// bar alive.
template <class Bar>
std::shared_ptr<EmojiInputView> makeEmojiKeyboardFor(std::weak_ptr<Bar> bar)
{
    class Bridge : public EmojiInputViewDelegate {
    public:
        explicit Bridge(std::weak_ptr<Bar> target)
            : m_bar(std::move(target))
        {
        }
        void sendEmojiMessage() override
        {
            if (auto target = m_bar.lock())
                target->sendEmojiMessage();
        }
        void deleteEmoji() override
        {
            if (auto target = m_bar.lock())
                target->deleteEmoji();
        }
        void setEmojiFromEmojiInputView(const std::string& emoji) override
        {
            if (auto target = m_bar.lock())
                target->setEmojiFromEmojiInputView(emoji);
        }

    private:
        std::weak_ptr<Bar> m_bar;
    };
    auto keyboard = EmojiInputView::init();
    keyboard->changeEmojiCategoryByIndex(0);
    keyboard->setRetainedDelegate(std::make_shared<Bridge>(std::move(bar)));
    return keyboard;
}

}

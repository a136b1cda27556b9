/*
 * Builds an emoji keyboard from a property list that maps category names to emoji strings. The
 * input view creates its fixed parts once, then fills a paged scroll view afresh whenever another
 * category is chosen. Pages are created on demand, the visible one and its neighbours, as scroll
 * and page-control events come in. A tap travels from a button's tag through the page view to the
 * input view, which turns the index into a string for its own delegate. Both views hold their
 * delegates weakly, so a tap after the delegate is gone does nothing.
 */
#include "app/common/emoji/emoji_keyboard.h"

#include "app/common/app_image.h"
#include "app/common/app_resources.h"

#include "platform/foundation/settings.h"
#include "platform/ui/color.h"
#include "platform/ui/font.h"
#include "platform/ui/image.h"
#include "platform/ui/screen.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <type_traits>

namespace sprout {

using namespace platform;

namespace {

// Freeing the root frees the whole tree, so nodes taken from it must not be freed separately or
// used afterwards.
struct EmojiPlistDeleter {
    void operator()(plist_t node) const { plist_free(node); }
};
using EmojiPlistPtr = std::unique_ptr<std::remove_pointer_t<plist_t>, EmojiPlistDeleter>;

// The three tables run in parallel: one index picks the key, the normal icon and the selected
// icon, and it is also the tag of the category's button. The keys must match those in the property
// list, or the category shows no emojis.
constexpr const char* kEmojiCategoryKeys[EmojiInputView::kCategoryCount] = { "People", "Objects", "Nature", "Places", "Symbols" };
constexpr const char* kEmojiCategoryIcons[EmojiInputView::kCategoryCount] = { "emoji_keybord_face_icon", "emoji_keybord_bell_icon",
    "emoji_keybord_flower_icon", "emoji_keybord_car_icon", "emoji_keybord_characters_icon" };
constexpr const char* kEmojiCategorySelectedIcons[EmojiInputView::kCategoryCount] = { "emoji_keybord_face_sicon",
    "emoji_keybord_bell_sicon", "emoji_keybord_flower_sicon", "emoji_keybord_car_sicon", "emoji_keybord_characters_sicon" };
constexpr double kEmojiBottomBarTop = 162;
constexpr double kEmojiBottomBarHeight = 54;
constexpr double kEmojiCellWidthRatio = 0.13125;
constexpr double kEmojiCellHeight = 42;

std::vector<std::string> emojiStringsOf(plist_t array)
{
    std::vector<std::string> strings;
    // A value that is not an array counts as an empty category, and entries that are not strings
    // are skipped, so positions in the result can differ from those in the file.
    if (plist_get_node_type(array) != PLIST_ARRAY)
        return strings;
    const uint32_t count = plist_array_get_size(array);
    for (uint32_t i = 0; i < count; ++i) {
        plist_t item = plist_array_get_item(array, i);
        if (plist_get_node_type(item) != PLIST_STRING)
            continue;
        // The library returns an allocated copy that the caller must free; the vector has made its
        // own copy by then.
        char* value = nullptr;
        plist_get_string_val(item, &value);
        if (value)
            strings.emplace_back(value);
        std::free(value);
    }
    return strings;
}

}

EmojisDictionary loadEmojisList(const std::filesystem::path& file)
{
    EmojisDictionary emojis;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return emojis;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    plist_t raw = nullptr;
    // Data that cannot be parsed leaves the root null, which ends like an unreadable file: with an
    // empty dictionary.
    plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
    EmojiPlistPtr root(raw);
    if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
        return emojis;
    // The iterator and each key are allocated for the caller and freed here, while the values
    // still belong to the root. A null key marks the end.
    plist_dict_iter iter = nullptr;
    plist_dict_new_iter(root.get(), &iter);
    for (;;) {
        char* key = nullptr;
        plist_t value = nullptr;
        plist_dict_next_item(root.get(), iter, &key, &value);
        if (!key)
            break;
        emojis[key] = emojiStringsOf(value);
        std::free(key);
    }
    std::free(iter);
    return emojis;
}

std::filesystem::path emojisListPath()
{
    return appResourcePath("EmojisList.plist");
}

// MARK: - EmojiImagePageView

EmojiImagePageView::EmojiImagePageView(std::shared_ptr<const std::vector<std::string>> emojis)
    : UIView(CGRect(0, 0, UIScreen::mainScreen().bounds().width(), kHeight))
    , m_emojiCodeArray(emojis ? std::move(emojis) : std::make_shared<const std::vector<std::string>>())
{
    setBackgroundColor(UIColor::clearColor());
}

std::shared_ptr<EmojiImagePageView> EmojiImagePageView::initWithEmojiArray(std::shared_ptr<const std::vector<std::string>> emojis)
{
    return UIView::make<EmojiImagePageView>(std::move(emojis));
}

// Adds buttons without removing earlier ones, so it must run once per page view;
// loadScrollViewWithPage sees to that.
void EmojiImagePageView::drawPageAtIndex(int64_t page)
{
    const double width = UIScreen::mainScreen().bounds().width();
    const double cellWidth = kEmojiCellWidthRatio * width;
    auto self = std::static_pointer_cast<EmojiImagePageView>(shared_from_this());
    // The constructor swaps a null list for an empty one, so the pointer can be dereferenced here.
    const auto count = static_cast<int64_t>(m_emojiCodeArray->size());
    for (int64_t cell = 0; cell < kRows * kColumns; ++cell) {
        const int64_t row = cell / kColumns;
        const int64_t column = cell % kColumns;
        // Cells scale with the screen's width but not in height: at 320 points a cell is 42 wide,
        // and column 2 starts at 13 + 84 = 97.
        const CGRect frame(13 + column * cellWidth, 5 + kEmojiCellHeight * row, cellWidth, kEmojiCellHeight);
        // Counts through the whole category, not the page, so the tag set from it below is enough
        // to find the emoji without knowing the page.
        const int64_t index = kEmojisPerPage * page + cell;
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame(frame);
        button->setBackgroundColor(UIColor::clearColor());
        // The delete key closes the page: in the last cell of a full page,
        // or right after the category's last emoji.
        if (cell == kEmojisPerPage || index >= count) {
            button->setImage(appImageNamed("emoji_keybord_delete_icon"), UIControlStateNormal);
            button->setAccessibilityIdentifier(kDeleteIdentifier);
            button->addTarget(targetAction(self, &EmojiImagePageView::deleteEmojiTapped), UIControlEventTouchUpInside);
            addSubview(button);
            // Leaves the remaining cells of a short page empty. This branch also keeps the lookup
            // below within the array.
            return;
        }
        button->setTitle((*m_emojiCodeArray)[static_cast<size_t>(index)], UIControlStateNormal);
        button->setTitleFont(UIFont::fontWithName("AppleColorEmoji", 27));
        button->setTag(index);
        button->addTarget(targetAction(self, &EmojiImagePageView::selected), UIControlEventTouchUpInside);
        addSubview(button);
    }
}

void EmojiImagePageView::selected(UIControl& sender)
{
    if (auto delegate = m_delegate.lock())
        delegate->selectedEmojiatIndex(sender.tag());
}

void EmojiImagePageView::deleteEmojiTapped()
{
    if (auto delegate = m_delegate.lock())
        delegate->deleteEmoji();
}

// MARK: - EmojiInputView

EmojiInputView::EmojiInputView(EmojisDictionary emojis)
    : UIView(CGRect(0, 0, UIScreen::mainScreen().bounds().width(), kHeight))
    , m_emojiDic(std::move(emojis))
    , m_emojiCodeArray(std::make_shared<const std::vector<std::string>>())
{
    setBackgroundColor(UIColor::clearColor());
}

std::shared_ptr<EmojiInputView> EmojiInputView::init()
{
    // If the list cannot be read, the keyboard still appears, with its categories empty.
    return initWithEmojis(loadEmojisList(emojisListPath()));
}

std::shared_ptr<EmojiInputView> EmojiInputView::initWithEmojis(EmojisDictionary emojis)
{
    auto view = UIView::make<EmojiInputView>(std::move(emojis));
    // Kept out of the constructor because build calls shared_from_this, which needs a shared
    // pointer that already owns the view.
    view->build();
    return view;
}

std::string EmojiInputView::categoryKey(int64_t index)
{
    // Guards the table against an index outside it.
    if (index < 0 || index >= kCategoryCount)
        return {};
    return kEmojiCategoryKeys[index];
}

// Creates the fixed parts without choosing a category, so the grid stays empty until a category
// change draws it. A second call would add a second set of views and buttons.
void EmojiInputView::build()
{
    const double width = bounds().width();
    // The bar has six equal slots, with the categories from the left and the send button in the
    // last: at 390 points a slot is 65 wide and send starts at 325.
    const double slot = width / 6;
    auto self = std::static_pointer_cast<EmojiInputView>(shared_from_this());
    setAccessibilityIdentifier("EmojiInputView");

    auto background = UIView::make<UIImageView>(appImageNamed("emoji_keybord_bg"));
    background->setFrame(CGRect(0, 0, width, kEmojiBottomBarTop));
    addSubview(background);

    auto bottomBar = UIView::make<UIImageView>(CGRect(0, kEmojiBottomBarTop, width, kEmojiBottomBarHeight));
    // Image views ignore touches by default, which would also cut off the buttons placed inside
    // this one.
    bottomBar->setUserInteractionEnabled(true);
    addSubview(bottomBar);

    for (int i = 0; i < kCategoryCount; ++i) {
        auto button = UIButton::buttonWithType(UIButtonType::Custom);
        button->setFrame(CGRect(i * slot, 0, slot, kEmojiBottomBarHeight));
        // changeEmojiCategory reads the category from this tag.
        button->setTag(i);
        button->setAccessibilityIdentifier(kEmojiCategoryKeys[i]);
        button->setImage(appImageNamed(kEmojiCategoryIcons[i]), UIControlStateNormal);
        button->setBackgroundImage(appImageNamed("emoji_keybord_icon_bg"), UIControlStateNormal);
        button->setImage(appImageNamed(kEmojiCategorySelectedIcons[i]), UIControlStateSelected);
        button->setBackgroundImage(appImageNamed("emoji_keybord_icon_sbg"), UIControlStateSelected);
        button->addTarget(targetAction(self, &EmojiInputView::changeEmojiCategory), UIControlEventTouchUpInside);
        bottomBar->addSubview(button);
        m_btnArray.push_back(button);
    }

    m_scrollView = UIView::make<UIScrollView>(CGRect(0, 0, width, EmojiImagePageView::kHeight));
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setBackgroundColor(UIColor::clearColor());
    m_scrollView->setDelegate(std::static_pointer_cast<UIScrollViewDelegate>(self));
    addSubview(m_scrollView);

    m_sendButton = UIButton::buttonWithType(UIButtonType::Custom);
    m_sendButton->setFrame(CGRect(5 * slot, 0, slot, kEmojiBottomBarHeight));
    m_sendButton->setTitle(std::string(kSendTitle), UIControlStateNormal);
    m_sendButton->setTitleFont(UIFont::systemFontOfSize(15));
    m_sendButton->setTitleColor(UIColor { 0, 0, 0, 0.5 }, UIControlStateNormal);
    m_sendButton->setTitleColor(UIColor::whiteColor(), UIControlStateHighlighted);
    m_sendButton->setBackgroundImage(appImageNamed("emoji_keybord_icon_bg"), UIControlStateNormal);
    m_sendButton->setBackgroundImage(appImageNamed("emoji_keybord_switch_sicon"), UIControlStateHighlighted);
    m_sendButton->addTarget(targetAction(self, &EmojiInputView::sendEmoji), UIControlEventTouchUpInside);
    bottomBar->addSubview(m_sendButton);

    m_pageControl = UIView::make<UIPageControl>(CGRect(0, EmojiImagePageView::kHeight, width, 10));
    m_pageControl->setPageIndicatorTintColor(UIColor::white(0.67));
    m_pageControl->setCurrentPageIndicatorTintColor(UIColor::white(0.4));
    m_pageControl->addTarget(targetAction(self, &EmojiInputView::clickpagecontrol), UIControlEventValueChanged);
    addSubview(m_pageControl);
}

std::shared_ptr<EmojiImagePageView> EmojiInputView::pageView(int64_t page) const
{
    // Null is also the answer for a page in range that has not been loaded yet.
    if (page < 0 || page >= pageCount())
        return nullptr;
    return m_emojiViews[static_cast<size_t>(page)];
}

void EmojiInputView::changeEmojiCategoryByIndex(int64_t index)
{
    if (index < 0 || index >= static_cast<int64_t>(m_btnArray.size()))
        return;
    // Goes through the button, so the selected state changes just as with a tap.
    changeEmojiCategory(*m_btnArray[static_cast<size_t>(index)]);
}

void EmojiInputView::changeEmojiCategory(UIControl& button)
{
    // Choosing the current category again keeps the page the person is on.
    if (button.tag() == m_currentCategory)
        return;
    for (const auto& each : m_btnArray)
        each->setSelected(false);
    button.setSelected(true);
    drawInputView(button.tag());
}

void EmojiInputView::drawInputView(int64_t category)
{
    m_currentCategory = category;
    auto found = m_emojiDic.find(categoryKey(category));
    // Pages hold the array they were made with, so the category's array is
    // shared, not copied per page.
    m_emojiCodeArray = std::make_shared<const std::vector<std::string>>(
        found == m_emojiDic.end() ? std::vector<std::string>() : found->second);
    const auto count = static_cast<int64_t>(m_emojiCodeArray->size());
    // Rounds up: if a page held 20, 41 emojis would need (41 + 19) / 20 = 3 pages, and none would
    // need 0. The delete key has a cell of its own, so a full last page needs no extra one.
    const int64_t pages = (count + EmojiImagePageView::kEmojisPerPage - 1) / EmojiImagePageView::kEmojisPerPage;
    // Drops the old category's pages and leaves empty slots for loadScrollViewWithPage to fill, so
    // this must come before the call below.
    m_emojiViews.assign(static_cast<size_t>(pages), nullptr);
    m_pageControl->setNumberOfPages(pages);
    m_pageControl->setCurrentPage(0);
    // Walks a copy of the list, because removing a view changes the scroll view's own.
    for (auto subviews = m_scrollView->subviews(); const auto& view : subviews)
        view->removeFromSuperview();
    const double width = m_scrollView->bounds().width();
    m_scrollView->setContentSize(CGSize(static_cast<double>(pages) * width, EmojiImagePageView::kHeight));
    // The second page is left to the first scroll event, which loads the neighbours.
    loadScrollViewWithPage(0);
    m_scrollView->setContentOffset(CGPoint(0, 0));
}

void EmojiInputView::loadScrollViewWithPage(int64_t page)
{
    // Callers pass page - 1 and page + 1 unchecked; those beyond either end stop here.
    if (page < 0 || page >= pageCount())
        return;
    // A reference, so the new page view is stored in its slot.
    auto& entry = m_emojiViews[static_cast<size_t>(page)];
    if (!entry) {
        entry = EmojiImagePageView::initWithEmojiArray(m_emojiCodeArray);
        entry->setDelegate(std::static_pointer_cast<EmojiImagePageViewDelegate>(
            std::static_pointer_cast<EmojiInputView>(shared_from_this())));
    }
    // A page already in the scroll view is neither placed nor drawn again. With a width of 320,
    // page 2 sits at x = 640.
    if (entry->superview() != m_scrollView) {
        const CGRect scrollFrame = m_scrollView->frame();
        entry->setFrame(CGRect(static_cast<double>(page) * scrollFrame.width(), 0, scrollFrame.width(), scrollFrame.height()));
        m_scrollView->addSubview(entry);
        entry->drawPageAtIndex(page);
    }
}

void EmojiInputView::sendEmoji()
{
    // Carries no text: picked emojis have already gone to the delegate one by one.
    if (auto delegate = m_delegate.lock())
        delegate->sendEmojiMessage();
}

void EmojiInputView::clickpagecontrol()
{
    const int64_t page = m_pageControl->currentPage();
    // Loaded before the move, because scrollViewDidScroll returns early while the flag below is
    // set and would not load them.
    loadScrollViewWithPage(page - 1);
    loadScrollViewWithPage(page);
    loadScrollViewWithPage(page + 1);
    // The scroll events of this animation would move the page control back
    // through the pages in between; they leave it alone until it ends.
    m_pageControlUsed = true;
    m_scrollView->setContentOffset(CGPoint(static_cast<double>(page) * m_scrollView->frame().width(), 0), true);
}

void EmojiInputView::selectedEmojiatIndex(int64_t index)
{
    // The index comes from a button's tag and is checked against the category now shown.
    if (index < 0 || index >= static_cast<int64_t>(m_emojiCodeArray->size()))
        return;
    if (auto delegate = m_delegate.lock())
        delegate->setEmojiFromEmojiInputView((*m_emojiCodeArray)[static_cast<size_t>(index)]);
}

void EmojiInputView::deleteEmoji()
{
    if (auto delegate = m_delegate.lock())
        delegate->deleteEmoji();
}

void EmojiInputView::scrollViewDidScroll(UIScrollView& scrollView)
{
    // Set while a tap on the page control is moving the pages.
    if (m_pageControlUsed)
        return;
    const double width = scrollView.frame().width();
    // A view without width has no pages to tell apart, and the division below needs a width above
    // zero.
    if (width <= 0)
        return;
    // Picks the page that covers more than half of the view: at width 320, offset 150 gives page 0
    // and offset 170 gives page 1. The floor matters at offset 150, where a plain cast would turn
    // the small negative quotient into 0 and so give page 1.
    const auto page = static_cast<int64_t>(std::floor((scrollView.contentOffset().x - width / 2) / width)) + 1;
    m_pageControl->setCurrentPage(page);
    loadScrollViewWithPage(page - 1);
    loadScrollViewWithPage(page);
    loadScrollViewWithPage(page + 1);
}

void EmojiInputView::scrollViewWillBeginDragging(UIScrollView&)
{
    // A drag takes over from the page control, so scroll events update it and load pages again.
    m_pageControlUsed = false;
}

void EmojiInputView::scrollViewDidEndDecelerating(UIScrollView&)
{
    m_pageControlUsed = false;
}

}

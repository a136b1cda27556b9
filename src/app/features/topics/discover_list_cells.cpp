/*
 * Builds the picture strip, the two-row blocks and the tile grid. The two cells create their
 * subviews once in initialize(); later configure calls only put new images and titles into those
 * views, so initialize() has to run first. Taps travel outwards: a row's button calls the row's
 * callback, which calls the cell's clickAction() with a tag, and that looks up the target in the
 * model kept by the last configureModel(). A tile's tap hands its location to the grid, which
 * passes it on to its own handler.
 */
#include "app/features/topics/discover_list_cells.h"

#include "app/common/app_image.h"
#include "app/features/topics/topics_support.h"

#include "kit/image_web_cache.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/color.h"
#include "platform/ui/font.h"

#include <cmath>

namespace sprout {

namespace {

constexpr double kRowHeight = 40;
const UIColor kLineColour { 0, 0, 0, 0.15 };

// White, a thin border, rounded and clipped: every card of the older list.
std::shared_ptr<UIView> makeCard()
{
    auto card = UIView::make<UIView>();
    card->setBackgroundColor(UIColor::whiteColor());
    card->layer().borderWidth = 1;
    card->layer().borderColor = UIColor { 0, 0, 0, 0.1 };
    card->layer().cornerRadius = 3;
    card->setClipsToBounds(true);
    return card;
}

// Only the highlighted state gets a background image, so at rest the button shows the white card
// behind it and the image appears only while a finger is down.
std::shared_ptr<UIButton> pressedLookButton()
{
    auto button = UIButton::buttonWithType(platform::UIButtonType::Custom);
    button->setBackgroundImage(appImageNamed("chat_input_voice_btn"), UIControlStateHighlighted);
    return button;
}

// Height of the strip cell, also used as the height of one grid row. At a screen width of 320 a
// picture is (320 - 20) / 5 = 60 wide and the result is 76: the square, 5 above and below it
// inside the card, and 3 above and below the card.
double stripHeight() { return (topicScreenWidth() - 20) / 5 + 16; }

// Counts entries, not usable ones: a null post still takes a row. More than two entries count as
// two, because the cell has just two row views; a null list counts as none.
size_t rowsShown(const DiscoverNormalCell::Model& model)
{
    if (const auto* posts = std::get_if<std::vector<std::shared_ptr<TopicPost>>>(&model))
        return std::min<size_t>(posts->size(), 2);
    if (const auto* list = std::get_if<std::shared_ptr<DiscoverList>>(&model))
        return *list ? std::min<size_t>((*list)->functionItems.size(), 2) : 0;
    return 0;
}

}

// MARK: - Picture strip

double DiscoverChildShowCell::heightForCellWithModel(const std::vector<std::shared_ptr<ChildRecordPicture>>&) { return stripHeight(); }

void DiscoverChildShowCell::initialize()
{
    const double width = topicScreenWidth();
    m_bgView = makeCard();
    m_bgView->setFrame({ 5, 3, width - 10, stripHeight() - 6 });
    // The 20 is the card's margin of 5 and the inner margin of 5 on both sides. At a width of 320
    // the squares start at 5, 65, 125, 185 and 245 and end at 305, which leaves 5 inside the
    // 310-wide card.
    const double side = (width - 20) / 5;
    for (size_t i = 0; i < m_images.size(); ++i) {
        m_images[i] = UIView::make<UIImageView>(CGRect(5 + static_cast<double>(i) * side, 5, side, side));
        m_images[i]->setContentMode(platform::UIViewContentMode::ScaleAspectFill);
        m_images[i]->setClipsToBounds(true);
        m_bgView->addSubview(m_images[i]);
    }
    contentView()->addSubview(m_bgView);
}

void DiscoverChildShowCell::configurePictures(const std::vector<std::shared_ptr<ChildRecordPicture>>& pictures)
{
    m_images[0]->setImage(appImageNamed("discover_new.jpg"));
    // Picture i goes to place i + 1, since place 0 holds the fixed image. A null entry skips its
    // own place without moving the later ones: { A, null, C } fills places 1 and 3.
    for (size_t i = 0; i < 4 && i < pictures.size(); ++i)
        if (pictures[i])
            UIImageViewExpandWebCache::setImageWithURLStr(m_images[i + 1], MyHelper::createImageUrl(pictures[i]->picture, 3).value_or(""),
                appImageNamed("childshow_placeholder"));
}

// MARK: - Item row

DiscoverNormalCellView::DiscoverNormalCellView(std::function<void(UIButton&)> selectionBlock)
    : m_callBack(std::move(selectionBlock))
{
    m_button = pressedLookButton();
    // The callback holds a bare this, so the button must not fire after the row is gone. The cast
    // holds because the action is attached to m_button alone, which is therefore the sender.
    m_button->addTarget([this](platform::UIControl& sender) {
        if (m_callBack)
            m_callBack(static_cast<UIButton&>(sender));
    }, UIControlEventTouchUpInside);
    m_label = UIView::make<UILabel>();
    m_label->setFont(UIFont::systemFontOfSize(13));
    m_label->setTextColor(UIColor { 0, 0, 0, 0.8 });
    // A touch on the title is a touch on the row.
    m_label->setUserInteractionEnabled(true);
    m_arrow = UIView::make<UIImageView>(appImageNamed("arrow_normal"));
    m_line = UIView::make<UIView>();
    m_line->setBackgroundColor(kLineColour);
    addSubview(m_button);
    m_button->addSubview(m_label);
    addSubview(m_arrow);
    addSubview(m_line);
}

void DiscoverNormalCellView::setTitle(const std::string& title) { m_label->setText(title); }

void DiscoverNormalCellView::layoutSubviews()
{
    const CGRect bounds = this->bounds();
    m_button->setFrame(bounds);
    m_arrow->setFrame({ bounds.width() - 20 - 10, (bounds.height() - 15) / 2, 10, 15 });
    // The title is a child of the button, but the button starts at the row's origin, so both use
    // the same coordinates. In a 310 by 40 row the arrow starts at 280 and the title runs from 15
    // to 270, ending 10 short of it.
    m_label->setFrame({ 15, 2, m_arrow->frame().minX() - 10 - 15, bounds.height() - 4 });
    m_line->setFrame({ 15, bounds.height() - 0.5, bounds.width() - 15, 0.5 });
}

// MARK: - Block cell

double DiscoverNormalCell::heightForCellWithModel(const Model& model)
{
    if (std::holds_alternative<std::monostate>(model))
        return 46;
    // 40 for the header and 6 for the margins around the card, then 40 for each row shown: one
    // item gives 86, two or more give 126. The full height matches the card made in initialize(),
    // 120 high with 3 above and below.
    return 46 + kRowHeight * static_cast<double>(rowsShown(model));
}

void DiscoverNormalCell::initialize()
{
    const double width = topicScreenWidth() - 10;
    m_bgView = makeCard();
    m_bgView->setFrame({ 5, 3, width, 46 + 2 * kRowHeight - 6 });
    auto header = pressedLookButton();
    header->setFrame({ 0, 0, width, kRowHeight });
    header->setTag(0);
    header->addTarget([this](platform::UIControl&) { clickAction(0); }, UIControlEventTouchUpInside);
    m_iconView = UIView::make<UIImageView>(CGRect(10, 5, 30, 30));
    m_iconView->layer().cornerRadius = 3;
    m_iconView->setClipsToBounds(true);
    m_titleLabel = UIView::make<UILabel>(CGRect(50, 5, width - 120, 30));
    m_titleLabel->setFont(UIFont::boldSystemFontOfSize(14));
    auto all = UIView::make<UILabel>(CGRect(width - 10 - 60, 5, 60, 30));
    all->setText("查看全部");
    all->setFont(UIFont::systemFontOfSize(13));
    all->setTextColor(UIColor::lightGrayColor());
    all->setTextAlignment(platform::NSTextAlignment::Right);
    auto line = UIView::make<UIView>(CGRect(0, kRowHeight, width, 0.5));
    line->setBackgroundColor(kLineColour);
    for (const auto& view : std::vector<std::shared_ptr<UIView>> { header, m_iconView, m_titleLabel, all, line })
        m_bgView->addSubview(view);
    for (size_t i = 0; i < m_views.size(); ++i) {
        // Rows are tagged from 1 because 0 is the header. The tag is captured by value, so each
        // row keeps its own number after the loop ends.
        const int64_t tag = static_cast<int64_t>(i) + 1;
        m_views[i] = UIView::make<DiscoverNormalCellView>([this, tag](UIButton& button) {
            button.setTag(tag);
            clickAction(tag);
        });
        // The extra 0.5 clears the header's line. The second row starts at 80.5, which puts its
        // own line at 120, the lower edge of the card, where the card's clipping hides it.
        m_views[i]->setFrame({ 0, kRowHeight + 0.5 + static_cast<double>(i) * kRowHeight, width, kRowHeight });
        m_bgView->addSubview(m_views[i]);
    }
    contentView()->addSubview(m_bgView);
}

void DiscoverNormalCell::configureModel(const Model& model)
{
    if (const auto* posts = std::get_if<std::vector<std::shared_ptr<TopicPost>>>(&model)) {
        // The model is kept so that clickAction() can find the tapped item later. It is stored
        // only in the branches that also refresh the views, so taps match what is on screen.
        m_clickObj = model;
        m_iconView->setImage(appImageNamed("discover_2"));
        m_titleLabel->setText("话题圈");
        // Both rows are written each time, with an empty title where there is no item, so that a
        // reused cell does not keep a title from its previous model.
        for (size_t i = 0; i < m_views.size(); ++i)
            m_views[i]->setTitle(i < posts->size() && (*posts)[i] ? (*posts)[i]->title : "");
    } else if (const auto* list = std::get_if<std::shared_ptr<DiscoverList>>(&model); list && *list) {
        m_clickObj = model;
        UIImageViewExpandWebCache::setImageWithURLStr(m_iconView, MyHelper::createImageUrl((*list)->icon, 4).value_or(""),
            appImageNamed("childshow_placeholder"));
        m_titleLabel->setText((*list)->title);
        const auto& items = (*list)->functionItems;
        for (size_t i = 0; i < m_views.size(); ++i)
            m_views[i]->setTitle(i < items.size() && items[i] ? items[i]->title : "");
    }
}

void DiscoverNormalCell::clickAction(int64_t tag)
{
    if (!clickBlock)
        return;
    // Starts out empty and is handed on even if nothing below matches. Tapping the header of a
    // posts block, or row 2 when there is one post, therefore still calls clickBlock, with the
    // empty alternative.
    ClickResult result;
    if (const auto* posts = std::get_if<std::vector<std::shared_ptr<TopicPost>>>(&m_clickObj)) {
        if (tag >= 1 && static_cast<size_t>(tag) <= posts->size())
            result = (*posts)[static_cast<size_t>(tag - 1)];
    } else if (const auto* list = std::get_if<std::shared_ptr<DiscoverList>>(&m_clickObj); list && *list) {
        const auto& items = (*list)->functionItems;
        if (tag == 0)
            result = (*list)->location;
        else if (static_cast<size_t>(tag) <= items.size() && items[static_cast<size_t>(tag - 1)])
            result = items[static_cast<size_t>(tag - 1)]->location;
    }
    clickBlock(result);
}

// MARK: - Tiles

DiscoverGirdView::DiscoverGirdView(std::shared_ptr<DiscoverGird> model, std::function<void(const std::string&)> handler)
    : m_model(std::move(model))
    , m_callBack(std::move(handler))
{
    m_button = pressedLookButton();
    m_button->addTarget([this](platform::UIControl&) { buttonClick(); }, UIControlEventTouchUpInside);
    m_label = UIView::make<UILabel>();
    m_label->setFont(UIFont::systemFontOfSize(13));
    m_label->setTextAlignment(platform::NSTextAlignment::Center);
    m_label->setUserInteractionEnabled(true);
    m_icon = UIView::make<UIImageView>();
    m_icon->setContentMode(platform::UIViewContentMode::ScaleAspectFit);
    // A null model leaves a blank tile that still takes its place in the grid; buttonClick() then
    // reports nothing.
    if (m_model) {
        m_label->setText(m_model->title);
        UIImageViewExpandWebCache::setImageWithURLStr(m_icon, MyHelper::createImageUrl(m_model->icon, 3).value_or(""),
            appImageNamed("childshow_placeholder"));
    }
    addSubview(m_button);
    m_button->addSubview(m_label);
    m_button->addSubview(m_icon);
}

void DiscoverGirdView::layoutSubviews()
{
    const CGRect bounds = this->bounds();
    m_button->setFrame(bounds);
    m_label->setFrame({ 0, bounds.height() - 5 - 20, bounds.width(), 20 });
    // The icon fills what is left above the title, with 10 above and below. In a tile 67 high the
    // title starts at 42 and the icon is 22 square. The lower bound of 0 covers a layout pass
    // before the tile has a size.
    const double side = std::max(0.0, m_label->frame().minY() - 10 - 10);
    m_icon->setFrame({ (bounds.width() - side) / 2, 10, side, side });
    if (m_bottomLine)
        m_bottomLine->setFrame({ 0, bounds.height() - 0.5, bounds.width(), 0.5 });
    if (m_rightLine)
        m_rightLine->setFrame({ bounds.width() - 0.5, 0, 0.5, bounds.height() });
}

void DiscoverGirdView::addBottomLine()
{
    m_bottomLine = UIView::make<UIView>();
    m_bottomLine->setBackgroundColor(kLineColour);
    addSubview(m_bottomLine);
    setNeedsLayout();
}

void DiscoverGirdView::addRightLine()
{
    m_rightLine = UIView::make<UIView>();
    m_rightLine->setBackgroundColor(kLineColour);
    addSubview(m_rightLine);
    setNeedsLayout();
}

void DiscoverGirdView::buttonClick()
{
    if (m_callBack && m_model)
        m_callBack(m_model->location);
}

DiscoverFooterView::DiscoverFooterView(const std::vector<std::shared_ptr<DiscoverGird>>& dataSource,
    std::function<void(const std::string&)> handler)
    : m_callBack(std::move(handler))
{
    const double width = topicScreenWidth();
    // Rounds up to whole rows: 4 items give 1, 5 give 2 and none gives 0.
    m_page = static_cast<int64_t>((dataSource.size() + 3) / 4);
    setFrame({ 0, 0, width, static_cast<double>(m_page) * stripHeight() });
    auto card = makeCard();
    card->setFrame({ 5, 3, width - 10, frame().height() - 9 });
    addSubview(card);
    // With no rows there are no tiles to place, and the division by m_page below must not be
    // reached.
    if (m_page == 0)
        return;
    const double tileWidth = card->frame().width() / 4;
    const double tileHeight = card->frame().height() / static_cast<double>(m_page);
    for (size_t i = 0; i < dataSource.size(); ++i) {
        auto tile = UIView::make<DiscoverGirdView>(dataSource[i], [this](const std::string& location) {
            if (m_callBack)
                m_callBack(location);
        });
        tile->setFrame({ static_cast<double>(i % 4) * tileWidth, static_cast<double>(i / 4) * tileHeight, tileWidth, tileHeight });
        // Lines are drawn between rows only. With five items the tiles of the first row get one
        // and the fifth does not, as the card's border closes the last row.
        if (static_cast<int64_t>(i / 4) + 1 < m_page)
            tile->addBottomLine();
        // The fourth tile of a row ends at the card's border and needs no line. The last tile of a
        // short row does get one, which closes it off from the empty space.
        if ((i + 1) % 4 != 0)
            tile->addRightLine();
        card->addSubview(tile);
        m_tiles.push_back(tile);
    }
}

}

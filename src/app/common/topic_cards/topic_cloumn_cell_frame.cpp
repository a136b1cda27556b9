/*
 * Works out the rectangles of a topic card from the screen width, the title and the number of
 * pictures. Setting a post does all of it at once, from top to bottom: each part starts from the
 * bottom edge of the one above, so the footer gives the card's height and that gives the cell's.
 */
#include "app/common/topic_cards/topic_cloumn_cell_frame.h"

#include "core/helpers/my_helper.h"

#include "platform/ui/screen.h"

#include <algorithm>
#include <cstdio>

namespace sprout {

std::string topicCountText(int64_t count)
{
    if (count < 10000)
        return std::to_string(count);
    char text[32];
    std::snprintf(text, sizeof text, "%.1f万", static_cast<double>(static_cast<float>(count) / 10000.0f));
    return text;
}

size_t TopicCloumnCellFrame::pictureCount() const
{
    return m_topicPostList ? m_topicPostList->pictureList.size() : 0;
}

void TopicCloumnCellFrame::setTopicPostList(std::shared_ptr<TopicPostList> post)
{
    m_topicPostList = std::move(post);
    // Everything is cleared before the null check, so a null post leaves empty rectangles and a
    // height of 0.
    m_header = m_title = m_imageOne = m_imageTwo = m_imageThree = m_footer = m_bgView = CGRect {};
    m_cellHeight = 0;
    if (!m_topicPostList)
        return;

    const double width = platform::UIScreen::mainScreen().bounds().width();
    const double side = thumbnailWidth(width);
    const double thumbHeight = kThumbnailRatio * side;
    const double line = MyHelper::textOfAlineHeightWithFontSize(static_cast<int64_t>(kTitleFontSize));
    const auto titleHeight = [&](double within, int lines) {
        const double measured = MyHelper::textFrameWithString(m_topicPostList->title, static_cast<float>(within),
            static_cast<int64_t>(kTitleFontSize)).height;
        // The height is capped at whole lines: with a line of 17, a title measuring 51 is cut to
        // 34 when two lines are allowed.
        return std::min(measured, lines * line);
    };

    m_header = CGRect(0, 0, width, kHeaderHeight);
    const size_t count = pictureCount();
    if (count == 0) {
        m_title = CGRect(8, 55, width - 16, titleHeight(width - 16, 2));
        m_footer = CGRect(0, m_title.maxY() + 5, width, kFooterHeight);
    } else if (count == 1) {
        // Starting at 8, this width brings the title exactly to the picture's left edge, at width
        // - 16 - side.
        const double titleWidth = width - 24 - side;
        m_title = CGRect(8, 60, titleWidth, titleHeight(titleWidth, 3));
        m_imageOne = CGRect(width - 16 - side, 50, side, thumbHeight);
        // Beside a single picture the footer follows the picture, however
        // tall the title is.
        m_footer = CGRect(0, m_imageOne.maxY() + 5, width, kFooterHeight);
    } else {
        m_title = CGRect(8, 55, width - 16, titleHeight(width - 16, 2));
        // Three thumbnails share the row with four equal gaps: a width of 375 and a side of 105
        // give gaps of 15 and pictures at 15, 135 and 255. Two pictures use the same grid.
        const double gap = (width - 3 * side) / 4;
        const double top = m_title.maxY() + 5;
        m_imageOne = CGRect(gap, top, side, thumbHeight);
        m_imageTwo = CGRect(gap + m_imageOne.maxX(), top, side, thumbHeight);
        m_imageThree = CGRect(gap + m_imageTwo.maxX(), top, side, thumbHeight);
        m_footer = CGRect(0, m_imageOne.maxY() + 5, width, kFooterHeight);
    }
    m_bgView = CGRect(0, 0, width, m_footer.maxY());
    m_cellHeight = m_bgView.maxY() + 10;
}

}

#pragma once

#include "core/model/topic_records.h"

#include "platform/ui/geometry.h"

#include <cstdint>
#include <memory>

namespace sprout {

// The layout of one topic post card, worked out once from the post and the
// main screen's width before any cell exists: the sender header, the title
// (capped at two lines, three beside a single picture), up to three
// thumbnails, the footer and the white card, with a 10-point gap of
// background colour under the card. Lists keep one per post and take the row
// height from it; the cell only places its views at these rectangles.
class TopicCloumnCellFrame {
public:
    static constexpr double kHeaderHeight = 45;
    static constexpr double kFooterHeight = 40;
    static constexpr double kTitleFontSize = 15;
    static constexpr double kThumbnailRatio = 0.7;

    // 1: the header shows the post's circle as a tag; anything else hides it.
    int32_t showType() const { return m_showType; }
    void setShowType(int32_t showType) { m_showType = showType; }
    bool isTopPost() const { return m_isTopPost; }
    void setIsTopPost(bool isTopPost) { m_isTopPost = isTopPost; }

    const std::shared_ptr<TopicPostList>& topicPostList() const { return m_topicPostList; }
    // Stores the post and computes every rectangle and the height; a null
    // post leaves an empty layout of height 0.
    void setTopicPostList(std::shared_ptr<TopicPostList> post);

    // The thumbnail width for a screen width: three across with 10 points
    // between and around them.
    static double thumbnailWidth(double screenWidth) { return (screenWidth - 20 - 10) / 3; }
    // How many pictures the post has (its picture list's length).
    size_t pictureCount() const;

    const platform::CGRect& topicCloumnHeaderF() const { return m_header; }
    const platform::CGRect& titleF() const { return m_title; }
    const platform::CGRect& imageOneF() const { return m_imageOne; }
    const platform::CGRect& imageTwoF() const { return m_imageTwo; }
    const platform::CGRect& imageThreeF() const { return m_imageThree; }
    const platform::CGRect& topicCloumnFooterF() const { return m_footer; }
    const platform::CGRect& bgViewF() const { return m_bgView; }
    double cellHeight() const { return m_cellHeight; }

private:
    int32_t m_showType { 0 };
    bool m_isTopPost { false };
    std::shared_ptr<TopicPostList> m_topicPostList;
    platform::CGRect m_header {};
    platform::CGRect m_title {};
    platform::CGRect m_imageOne {};
    platform::CGRect m_imageTwo {};
    platform::CGRect m_imageThree {};
    platform::CGRect m_footer {};
    platform::CGRect m_bgView {};
    double m_cellHeight { 0 };
};

// A count as the cards and headers show it: the number itself up to 9999,
// then "%.1f万" of count / 10000 (1.0万, 1.2万).
std::string topicCountText(int64_t count);

}

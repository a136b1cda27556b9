/*
 * Gives the topic records their renamed JSON keys and works out the display height of a reply's
 * picture. Each table pairs a property name with the JSON key that stands for it, in that order.
 * The tables are function-local statics, built on the first call and shared by later ones, so the
 * returned references stay valid while the program runs.
 */
#include "core/model/topic_records.h"

#include "core/helpers/web_image_size_manager.h"

namespace sprout {

const KeyTable& TopicCircleMenu::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "topicMenuId", "id" } };
    return table;
}

const KeyTable& TopicPostList::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "topicPostId", "id" } };
    return table;
}

const KeyTable& TopicMenuIndex::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "topicMenuId", "id" } };
    return table;
}

const KeyTable& TopicPostPicture::replacedKeyFromPropertyName()
{
    // The one table here with two renames: both the id and the description of a picture block
    // differ from their JSON keys.
    static const KeyTable table { { "postPicId", "id" }, { "picDesc", "description" } };
    return table;
}

const KeyTable& TopicPostReplySimpleV40DTO::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "topicReplyId", "id" } };
    return table;
}

const KeyTable& TopicPostReplyV40Response::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "topicReplyId", "id" } };
    return table;
}

const KeyTable& TopicPostDetailResponse::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "topicPostId", "id" } };
    return table;
}

const KeyTable& TopicGroupPost::replacedKeyFromPropertyName()
{
    // The property and its key differ only in case, so the entry is still needed wherever keys are
    // compared exactly.
    static const KeyTable table { { "ID", "id" } };
    return table;
}

const KeyTable& TopicGroup::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "topicGroupId", "id" } };
    return table;
}

const KeyTable& TopicPost::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "topicPostId", "id" } };
    return table;
}

const KeyTable& TopicPostReply::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "postReplyId", "id" } };
    return table;
}

const KeyTable& UserFavourite::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "userFavouriteId", "id" } };
    return table;
}

const KeyTable& UserMessage::replacedKeyFromPropertyName()
{
    static const KeyTable table { { "userMessageId", "id" } };
    return table;
}

// postReplyId must be filled first, since it is the key of the size lookup. On a screen 375 points
// wide the column is 345, so a remembered 690 x 400 picture gets height 400 x 345 / 690 = 200.
void TopicPostReply::fillImgHeight(double screenWidth)
{
    // The picture fits a column 30 points narrower than the screen and is
    // never enlarged; a remembered size without a usable width gives none.
    auto height = WebImageSizeManager::sharedManager().fittedImageHeightWithId(postReplyId, "TopicPostReply", screenWidth - 30);
    // Without a result the earlier imgHeight stays; it is not reset to 0.
    if (height)
        imgHeight = *height;
}

}

/*
 * Fills the two kinds of menu row from their records: each configure method sets the icon, then
 * passes title, preview, time and unread count to the inherited showPreview.
 */
#include "app/features/class_chat/cells/class_group_menu_cell.h"

#include "kit/image_web_cache.h"

#include "core/helpers/my_helper.h"
#include "core/model/chat_records.h"
#include "core/model/member_records.h"

#include "platform/ui/image.h"

#include <cstdio>

namespace sprout {

void ClassGroupMenuCell::configureModel(const ClassGroupMenu& menu)
{
    // The icons are small files of the package, read as they are rather
    // than kept in the image cache.
    char iconName[40];
    // Menu 3 gives "group_menu_3@2x"; even a 20-character number needs only 35 bytes with the
    // terminator, so the buffer holds every id.
    std::snprintf(iconName, sizeof iconName, "group_menu_%ld@2x", static_cast<long>(menu.menuId));
    menuIcon()->setImage(platform::UIImage::imageNamed(iconName));
    showPreview(menu.title, menu.content, menu.time, menu.notificationCount);
}

void PeerChatMenuCell::configureCell(const PeerChatMenu& menu, const SimpleUserModel* peerProfile)
{
    // A null profile becomes an empty picture name here.
    const std::string picture = peerProfile ? peerProfile->userPicture : std::string();
    UIImageViewExpandWebCache::setImageWithURL(menuIcon(), MyHelper::createImageUrl(picture, 4), platform::UIImage::imageNamed("parent_default_header"));
    showPreview(peerProfile ? peerProfile->userName : std::string(), menu.content, menu.time, menu.notificationCount);
}

}

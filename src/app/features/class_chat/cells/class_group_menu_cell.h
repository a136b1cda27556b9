#pragma once

#include "app/features/class_chat/cells/chat_menu_row_cell.h"

#include <string>

namespace sprout {

struct ClassGroupMenu;
struct PeerChatMenu;
struct SimpleUserModel;

// One row of the class-group menu: the menu's icon (a package picture named
// by the menu number), title, preview, time and unread count.
class ClassGroupMenuCell : public ChatMenuRowCell {
public:
    static constexpr const char* kReuseIdentifier = "GroupMenuCell";
    static constexpr double kRowHeight = 61;

    using ChatMenuRowCell::ChatMenuRowCell;
    void configureModel(const ClassGroupMenu& menu);
    std::string className() const override { return "ClassGroupMenuCell"; }
};

// One private conversation: the other user's picture and name, the preview,
// time and unread count.
class PeerChatMenuCell : public ChatMenuRowCell {
public:
    static constexpr const char* kReuseIdentifier = "PeerChatMenuCell";

    using ChatMenuRowCell::ChatMenuRowCell;
    // peerProfile may be null: placeholder picture and an empty name.
    void configureCell(const PeerChatMenu& menu, const SimpleUserModel* peerProfile);
    std::string className() const override { return "PeerChatMenuCell"; }
};

}

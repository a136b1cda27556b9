#pragma once

#include "app/common/pagers/yomp_segmented_pager.h"

#include <string>

namespace sprout {

// A container of message pages, switched by their segments only (its pages
// are given by whoever makes it). Leaving it marks every stored message
// read. Registered by class name "MessageViewController".
class MessageViewController : public YompSegmentedPager {
public:
    std::string className() const override { return "MessageViewController"; }
    // Clears the unread mark of every stored message.
    static void markEveryMessageRead();

    static void registerScreen();

protected:
    void viewDidLoad() override;
    void viewDidDisappear(bool animated) override;
};

}

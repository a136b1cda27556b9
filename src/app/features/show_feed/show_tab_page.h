#pragma once

namespace sprout {

// A page of the show tab: the tab's refresh button starts its pull-down.
class ShowTabPage {
public:
    virtual ~ShowTabPage() = default;
    virtual void headerRefresh() = 0;
};

}

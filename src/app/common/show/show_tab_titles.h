#pragma once

namespace sprout {

// The show tab's root adopts this: the signed-in dashboard, when it rebuilds
// its tabs, keeps the show tab and asks it to bring its segments in step with
// the account (the school segment comes and goes with a school).
class ShowTabTitlesRefreshing {
public:
    virtual ~ShowTabTitlesRefreshing() = default;
    virtual void refreshTitles() = 0;
};

}

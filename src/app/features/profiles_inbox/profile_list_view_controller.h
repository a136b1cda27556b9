#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/user_profile.h"

#include "platform/ui/refresh_control.h"
#include "platform/ui/table_view.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace sprout {

// What the lists on a user's profile share ("收藏", "话题"): the user they
// belong to (argument "profile"), the grey list without separators, and
// their pages taken with a load-more footer (the first page's empty text
// when it brings nothing). Each list asks for its own pages and draws its
// own rows. Main thread only.
class ProfileListViewController : public BaseTableViewController {
public:
    std::shared_ptr<UserProfile> profile;

    void setValue(const std::string& key, const nlohmann::json& value) override;
    const std::shared_ptr<platform::RefreshFooter>& footer() const { return m_footer; }

    // Asks for the next page; one at a time.
    virtual void asyncLoadData() = 0;

    // The rows sit one under the other, with no gap above or below.
    double tableViewHeightForHeaderInSection(platform::UITableView&, int64_t) override { return 0; }
    double tableViewHeightForFooterInSection(platform::UITableView&, int64_t) override { return 0; }

protected:
    ProfileListViewController(const char* title, const char* pageName, const char* emptyText);

    // Titles and styles the list; the list's own viewDidLoad then asks for
    // its first page.
    void viewDidLoad() override;
    // Whether a page may be asked for now: false while one is on its way.
    bool startLoading();
    // Takes a page that came (nullopt: it failed, and the footer is left
    // ready to ask again); false when there are no rows to show.
    bool takePage(std::optional<bool> pageEmpty);

private:
    const char* m_title;
    const char* m_pageName;
    const char* m_emptyText;
    std::shared_ptr<platform::RefreshFooter> m_footer;
    bool m_firstIn { true };
    bool m_loading { false };
};

}

#pragma once

#include "platform/ui/collection_view_controller.h"
#include "platform/ui/table_view_cell.h"
#include "platform/ui/table_view_controller.h"
#include "platform/ui/view_controller.h"

#include <memory>
#include <optional>
#include <string>

namespace sprout {

// What the three screen bases share: each appearance begins a page view and
// each disappearance ends one under the screen's page name; a memory warning
// drops the pictures held in memory (the disk cache keeps them).
class PageViewReporting {
public:
    // The name page views are reported under. A screen sets it when it
    // loads; one that has not by its first appearance takes its navigation
    // title then (or "(null)") and keeps that for its lifetime.
    const std::optional<std::string>& pageName() const { return m_pageName; }
    void setPageName(std::string name) { m_pageName = std::move(name); }

protected:
    void reportAppeared(const platform::UIViewController& screen);
    void reportWillDisappear(const platform::UIViewController& screen);
    static void dropPicturesInMemory();

private:
    const std::string& resolvedPageName(const platform::UIViewController& screen);

    std::optional<std::string> m_pageName;
};

// The base of the application's screens; they stay in portrait.
class BaseViewController : public platform::UIViewController, public PageViewReporting {
public:
    std::string className() const override { return "BaseViewController"; }
    void didReceiveMemoryWarning() override { dropPicturesInMemory(); }
    bool shouldAutorotate() const { return true; }

protected:
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
};

// The same for screens that are one table.
class BaseTableViewController : public platform::UITableViewController, public PageViewReporting {
public:
    using UITableViewController::UITableViewController;
    std::string className() const override { return "BaseTableViewController"; }
    void didReceiveMemoryWarning() override { dropPicturesInMemory(); }
    bool shouldAutorotate() const { return true; }

protected:
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
};

// The same for screens that are one collection.
class BaseCollectionViewController : public platform::UICollectionViewController, public PageViewReporting {
public:
    using UICollectionViewController::UICollectionViewController;
    std::string className() const override { return "BaseCollectionViewController"; }
    void didReceiveMemoryWarning() override { dropPicturesInMemory(); }
    bool shouldAutorotate() const { return true; }

protected:
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
};

// The base of the list cells: a subclass builds its views in initialize(),
// which runs once the cell is made, and fills them from one model object in
// configureModel().
class LMTableViewCell : public platform::UITableViewCell {
public:
    LMTableViewCell(platform::UITableViewCellStyle style, std::string reuseIdentifier);
    std::string className() const override { return "LMTableViewCell"; }
    virtual void configureModel(const std::shared_ptr<void>& /*model*/) { }

    // Cells are made through this, so that initialize() runs on a finished
    // object (a constructor cannot call a subclass's override).
    template<typename Cell, typename... Args>
    static std::shared_ptr<Cell> create(Args&&... args)
    {
        auto cell = std::make_shared<Cell>(std::forward<Args>(args)...);
        static_cast<LMTableViewCell&>(*cell).initialize();
        return cell;
    }

protected:
    virtual void initialize() { }
};

}

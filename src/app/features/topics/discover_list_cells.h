#pragma once

#include "app/common/base_view_controller.h"

#include "core/model/child_records.h"
#include "core/model/discover_records.h"
#include "core/model/topic_records.h"

#include "platform/ui/control.h"
#include "platform/ui/image.h"
#include "platform/ui/label.h"
#include "platform/ui/view.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace sprout {

// The older discover list's parts: a strip of recent growth-record
// pictures, blocks of two item rows (topic posts or a function list) and a
// grid of function tiles. Each lays itself out from the main screen's width
// and reports taps through its block.

// A strip of five squares: "discover_new.jpg", then up to four pictures.
class DiscoverChildShowCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "discoverChildShowCell";
    using LMTableViewCell::LMTableViewCell;

    static double heightForCellWithModel(const std::vector<std::shared_ptr<ChildRecordPicture>>& pictures);
    // Places without a picture keep what they showed.
    void configurePictures(const std::vector<std::shared_ptr<ChildRecordPicture>>& pictures);
    const std::array<std::shared_ptr<platform::UIImageView>, 5>& imageViews() const { return m_images; }

    std::string className() const override { return "DiscoverChildShowCell"; }

protected:
    void initialize() override;

private:
    std::shared_ptr<platform::UIView> m_bgView;
    std::array<std::shared_ptr<platform::UIImageView>, 5> m_images;
};

// One item row: its title, an arrow and a line under it.
class DiscoverNormalCellView : public platform::UIView {
public:
    explicit DiscoverNormalCellView(std::function<void(platform::UIButton&)> selectionBlock);
    void setTitle(const std::string& title);
    const std::shared_ptr<platform::UILabel>& label() const { return m_label; }
    const std::shared_ptr<platform::UIButton>& button() const { return m_button; }
    void layoutSubviews() override;
    std::string className() const override { return "DiscoverNormalCellView"; }

private:
    std::function<void(platform::UIButton&)> m_callBack;
    std::shared_ptr<platform::UIButton> m_button;
    std::shared_ptr<platform::UILabel> m_label;
    std::shared_ptr<platform::UIImageView> m_arrow;
    std::shared_ptr<platform::UIView> m_line;
};

// A block: header (icon, title, "查看全部") and two item rows.
class DiscoverNormalCell : public LMTableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "discoverNormalCell";
    using Model = std::variant<std::monostate, std::vector<std::shared_ptr<TopicPost>>, std::shared_ptr<DiscoverList>>;
    // A tapped post, a location text, or nothing.
    using ClickResult = std::variant<std::monostate, std::shared_ptr<TopicPost>, std::string>;
    using LMTableViewCell::LMTableViewCell;

    static double heightForCellWithModel(const Model& model);
    // Any other model changes nothing.
    void configureModel(const Model& model);
    // 0 the header, 1 and 2 the rows.
    void clickAction(int64_t tag);

    const std::shared_ptr<platform::UILabel>& titleLabel() const { return m_titleLabel; }
    const std::array<std::shared_ptr<DiscoverNormalCellView>, 2>& views() const { return m_views; }

    std::function<void(const ClickResult&)> clickBlock;

    std::string className() const override { return "DiscoverNormalCell"; }

protected:
    void initialize() override;

private:
    Model m_clickObj;
    std::shared_ptr<platform::UIView> m_bgView;
    std::shared_ptr<platform::UIImageView> m_iconView;
    std::shared_ptr<platform::UILabel> m_titleLabel;
    std::array<std::shared_ptr<DiscoverNormalCellView>, 2> m_views;
};

// One function tile: icon over its title; a tap hands on its location.
class DiscoverGirdView : public platform::UIView {
public:
    DiscoverGirdView(std::shared_ptr<DiscoverGird> model, std::function<void(const std::string&)> handler);
    void addBottomLine();
    void addRightLine();
    void buttonClick();
    bool hasBottomLine() const { return m_bottomLine != nullptr; }
    bool hasRightLine() const { return m_rightLine != nullptr; }
    void layoutSubviews() override;
    std::string className() const override { return "DiscoverGirdView"; }

private:
    std::shared_ptr<DiscoverGird> m_model;
    std::function<void(const std::string&)> m_callBack;
    std::shared_ptr<platform::UIButton> m_button;
    std::shared_ptr<platform::UILabel> m_label;
    std::shared_ptr<platform::UIImageView> m_icon;
    std::shared_ptr<platform::UIView> m_bottomLine;
    std::shared_ptr<platform::UIView> m_rightLine;
};

// The tile grid, four tiles a row, as many rows as the items need.
class DiscoverFooterView : public platform::UIView {
public:
    DiscoverFooterView(const std::vector<std::shared_ptr<DiscoverGird>>& dataSource, std::function<void(const std::string&)> handler);
    int64_t page() const { return m_page; }
    const std::vector<std::shared_ptr<DiscoverGirdView>>& tiles() const { return m_tiles; }
    std::string className() const override { return "DiscoverFooterView"; }

private:
    int64_t m_page { 0 };
    std::function<void(const std::string&)> m_callBack;
    std::vector<std::shared_ptr<DiscoverGirdView>> m_tiles;
};

}

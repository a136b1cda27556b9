#pragma once

#include "platform/ui/geometry.h"
#include "platform/ui/layout_constraint.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace sprout::platform {

// One attribute of one view, as the right-hand side of a builder line.
struct LayoutItem {
    std::shared_ptr<UIView> view;
    NSLayoutAttribute attribute { NSLayoutAttribute::NotAnAttribute };
};

// The end of one builder line: adjusts the constraints the line makes
// before they are installed.
class ConstraintDescription {
public:
    // Added to every constant.
    ConstraintDescription& offset(double amount);
    // Moves leading edges in by the amount and trailing edges in the other
    // way (left/top +amount, right/bottom -amount, sizes -2 x amount).
    ConstraintDescription& inset(double amount);
    ConstraintDescription& multipliedBy(double multiplier);
    ConstraintDescription& priority(UILayoutPriority priority);

private:
    friend class ConstraintMaker;
    struct Line {
        NSLayoutAttribute attribute;
        NSLayoutRelation relation;
        std::shared_ptr<UIView> other;
        NSLayoutAttribute otherAttribute;
        double multiplier { 1 };
        double constant { 0 };
    };
    std::vector<Line> m_lines;
    UILayoutPriority m_priority { UILayoutPriorityRequired };
};

// A small builder of constraints on one view, read as sentences:
//
//   makeConstraints(icon, [&](ConstraintMaker& make) {
//       make.centerY().left().equalTo(chip);
//       make.size().equalTo(CGSize { 15, 15 });
//       make.left().equalTo({ icon, NSLayoutAttribute::Right }).offset(5);
//   });
//
// Selected attributes are related to the same attributes of another view, to
// one attribute of another view, or to a constant (sizes take it as is;
// positions take it from the superview's same attribute). The view stops
// translating its frame into constraints.
class ConstraintMaker {
public:
    explicit ConstraintMaker(std::shared_ptr<UIView> view);

    ConstraintMaker& left();
    ConstraintMaker& right();
    ConstraintMaker& top();
    ConstraintMaker& bottom();
    ConstraintMaker& leading();
    ConstraintMaker& trailing();
    ConstraintMaker& width();
    ConstraintMaker& height();
    ConstraintMaker& centerX();
    ConstraintMaker& centerY();
    ConstraintMaker& edges();
    ConstraintMaker& size();
    ConstraintMaker& center();

    ConstraintDescription& equalTo(const std::shared_ptr<UIView>& view);
    ConstraintDescription& equalTo(const LayoutItem& item);
    ConstraintDescription& equalTo(double constant);
    ConstraintDescription& equalTo(CGSize size);
    ConstraintDescription& greaterThanOrEqualTo(const std::shared_ptr<UIView>& view);
    ConstraintDescription& greaterThanOrEqualTo(const LayoutItem& item);
    ConstraintDescription& greaterThanOrEqualTo(double constant);
    ConstraintDescription& lessThanOrEqualTo(const std::shared_ptr<UIView>& view);
    ConstraintDescription& lessThanOrEqualTo(const LayoutItem& item);
    ConstraintDescription& lessThanOrEqualTo(double constant);

    // The constraints of every finished line, not yet installed.
    std::vector<NSLayoutConstraintPtr> constraints() const;

private:
    ConstraintMaker& select(std::initializer_list<NSLayoutAttribute> attributes);
    ConstraintDescription& relate(NSLayoutRelation relation, const std::shared_ptr<UIView>& view,
        NSLayoutAttribute attribute, std::optional<CGSize> size, double constant);

    std::shared_ptr<UIView> m_view;
    std::vector<NSLayoutAttribute> m_selected;
    std::vector<std::unique_ptr<ConstraintDescription>> m_descriptions;
};

// Builds and installs the constraints; returns them.
std::vector<NSLayoutConstraintPtr> makeConstraints(const std::shared_ptr<UIView>& view,
    const std::function<void(ConstraintMaker&)>& build);
// Takes off every constraint the builder made for the view before, then makes.
std::vector<NSLayoutConstraintPtr> remakeConstraints(const std::shared_ptr<UIView>& view,
    const std::function<void(ConstraintMaker&)>& build);
// Changes the constant and priority of the builder's constraints that relate
// the same attributes the same way; installs those that are new.
std::vector<NSLayoutConstraintPtr> updateConstraints(const std::shared_ptr<UIView>& view,
    const std::function<void(ConstraintMaker&)>& build);

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::ConstraintMaker;
using platform::makeConstraints;
}

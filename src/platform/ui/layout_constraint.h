#pragma once

#include "platform/ui/forward.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace sprout::platform {

enum class NSLayoutAttribute {
    NotAnAttribute,
    Left,
    Right,
    Top,
    Bottom,
    Leading,
    Trailing,
    Width,
    Height,
    CenterX,
    CenterY,
};

enum class NSLayoutRelation { LessThanOrEqual = -1, Equal = 0, GreaterThanOrEqual = 1 };

enum class UILayoutConstraintAxis { Horizontal, Vertical };

using UILayoutPriority = double;
constexpr UILayoutPriority UILayoutPriorityRequired = 1000;
constexpr UILayoutPriority UILayoutPriorityDefaultHigh = 750;
constexpr UILayoutPriority UILayoutPriorityDefaultLow = 250;
constexpr UILayoutPriority UILayoutPriorityFittingSizeLevel = 50;

// The alignment options of the visual format: every view of the line is
// also aligned on the attribute.
enum NSLayoutFormatOptions : unsigned {
    NSLayoutFormatAlignmentNone = 0,
    NSLayoutFormatAlignAllLeft = 1 << 1,
    NSLayoutFormatAlignAllRight = 1 << 2,
    NSLayoutFormatAlignAllTop = 1 << 3,
    NSLayoutFormatAlignAllBottom = 1 << 4,
    NSLayoutFormatAlignAllCenterX = 1 << 9,
    NSLayoutFormatAlignAllCenterY = 1 << 10,
};

using LayoutViewDictionary = std::map<std::string, std::shared_ptr<UIView>, std::less<>>;
using LayoutMetricDictionary = std::map<std::string, double, std::less<>>;

// "first.attribute (relation) second.attribute x multiplier + constant" at a
// priority. Items are held weakly: the views own their constraints. An
// active constraint is installed on the nearest common ancestor of its items
// and takes part in the next layout pass; the constant and the priority may
// change at any time and are picked up by the next pass incrementally.
class NSLayoutConstraint : public std::enable_shared_from_this<NSLayoutConstraint> {
public:
    NSLayoutConstraint(const std::shared_ptr<UIView>& firstItem, NSLayoutAttribute firstAttribute,
        NSLayoutRelation relation, const std::shared_ptr<UIView>& secondItem, NSLayoutAttribute secondAttribute,
        double multiplier, double constant);
    NSLayoutConstraint(const NSLayoutConstraint&) = delete;
    NSLayoutConstraint& operator=(const NSLayoutConstraint&) = delete;

    static std::shared_ptr<NSLayoutConstraint> constraintWithItem(const std::shared_ptr<UIView>& view1,
        NSLayoutAttribute attr1, NSLayoutRelation relation, const std::shared_ptr<UIView>& view2,
        NSLayoutAttribute attr2, double multiplier, double constant);

    // The constraints of a visual format line such as
    // "H:|-5-[field]-5-[button(==35)]-5-|", over the named views (which must
    // share one superview when the line reaches the superview). On a format
    // error the result is empty, the reason is logged ("Unable to parse
    // constraint format: ...") and, when asked for, returned in error.
    static std::vector<std::shared_ptr<NSLayoutConstraint>> constraintsWithVisualFormat(std::string_view format,
        unsigned options, const LayoutMetricDictionary& metrics, const LayoutViewDictionary& views,
        std::string* error = nullptr);

    static void activateConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);
    static void deactivateConstraints(const std::vector<std::shared_ptr<NSLayoutConstraint>>& constraints);

    std::shared_ptr<UIView> firstItem() const { return m_firstItem.lock(); }
    std::shared_ptr<UIView> secondItem() const { return m_secondItem.lock(); }
    NSLayoutAttribute firstAttribute() const { return m_firstAttribute; }
    NSLayoutAttribute secondAttribute() const { return m_secondAttribute; }
    NSLayoutRelation relation() const { return m_relation; }
    double multiplier() const { return m_multiplier; }

    double constant() const { return m_constant; }
    void setConstant(double constant);
    UILayoutPriority priority() const { return m_priority; }
    void setPriority(UILayoutPriority priority);
    const std::string& identifier() const { return m_identifier; }
    void setIdentifier(std::string identifier) { m_identifier = std::move(identifier); }

    bool isActive() const { return !m_owner.expired(); }
    // Installs the constraint on the nearest common ancestor of its items,
    // or takes it off the view that holds it.
    void setActive(bool active);
    // The view holding the constraint while it is active.
    std::shared_ptr<UIView> owningView() const { return m_owner.lock(); }

    // A process-unique number; the layout engine keys its rows by it.
    uint64_t serial() const { return m_serial; }
    // "<first>.<attr> == <second>.<attr> x1 +5 @750", views by identifier,
    // else class name, for logs and dumps.
    std::string describe() const;

private:
    friend class UIView;

    std::weak_ptr<UIView> m_firstItem;
    NSLayoutAttribute m_firstAttribute;
    NSLayoutRelation m_relation;
    std::weak_ptr<UIView> m_secondItem;
    NSLayoutAttribute m_secondAttribute;
    double m_multiplier;
    double m_constant;
    UILayoutPriority m_priority { UILayoutPriorityRequired };
    std::string m_identifier;
    std::weak_ptr<UIView> m_owner;
    uint64_t m_serial;
};

using NSLayoutConstraintPtr = std::shared_ptr<NSLayoutConstraint>;

const char* describeLayoutAttribute(NSLayoutAttribute attribute);

// A counter bumped by every change that may move a constrained frame
// (constraints installed or removed, constants, priorities, frames of views
// the engine reads); a layout pass re-solves only when it moved.
uint64_t layoutGeneration();
void bumpLayoutGeneration();
// Moved with layoutGeneration by every change except a constraint's new
// constant: while it stands still, the constants edited since a layout
// generation are all that changed, and a pass hands the solver only those.
uint64_t layoutStructureGeneration();
// Calls visit with every live constraint whose constant was set after the
// generation, oldest edit first (a constraint edited twice comes twice),
// and returns true; complete only while layoutStructureGeneration() has not
// moved since. Only the latest edits are kept: false, visiting nothing,
// when some made after the generation are gone.
bool forEachConstantEditSince(uint64_t generation, const std::function<void(const NSLayoutConstraintPtr&)>& visit);

}

// Screens and services name these without the platform prefix.
namespace sprout {
using platform::NSLayoutAttribute;
using platform::NSLayoutConstraint;
using platform::NSLayoutRelation;
}

/*
 * Turns chained layout descriptions into constraints and keeps track of them for each view. A
 * build callback selects attributes on a maker, a relation call turns the selection into the lines
 * of one description, and modifiers on that description then edit those lines. The constraint
 * objects are created only after the callback returns, so modifiers may follow the relation in any
 * order. Installed constraints are noted in the view's auto layout record, which later remake and
 * update calls use to find them.
 */
#include "platform/ui/layout_builder.h"

#include "platform/ui/layout_engine.h"
#include "platform/ui/view.h"

#include "platform/foundation/log.h"

namespace sprout::platform {

namespace {

bool isSizeAttribute(NSLayoutAttribute attribute)
{
    return attribute == NSLayoutAttribute::Width || attribute == NSLayoutAttribute::Height;
}

// The far sides, where moving inwards means a negative constant; inset depends on this.
bool isTrailingAttribute(NSLayoutAttribute attribute)
{
    return attribute == NSLayoutAttribute::Right || attribute == NSLayoutAttribute::Bottom
        || attribute == NSLayoutAttribute::Trailing;
}

// Constant and priority are left out because updateConstraints overwrites those on a match. The
// multiplier counts, so a line with a new multiplier matches nothing and is added beside the old
// constraint.
bool sameRelation(const NSLayoutConstraint& a, const NSLayoutConstraint& b)
{
    return a.firstItem() == b.firstItem() && a.firstAttribute() == b.firstAttribute() && a.relation() == b.relation()
        && a.secondItem() == b.secondItem() && a.secondAttribute() == b.secondAttribute()
        && a.multiplier() == b.multiplier();
}

// The maker lives only for this call, so a callback must not keep references to it or to its
// descriptions. The constraints returned are not active yet.
std::vector<NSLayoutConstraintPtr> builtConstraints(const std::shared_ptr<UIView>& view,
    const std::function<void(ConstraintMaker&)>& build)
{
    ConstraintMaker maker(view);
    if (build)
        build(maker);
    return maker.constraints();
}

// The record's entries are weak: they don't keep a constraint alive, and readers must lock them
// and allow for expired ones.
std::vector<NSLayoutConstraintPtr> installBuilt(const std::shared_ptr<UIView>& view, std::vector<NSLayoutConstraintPtr> made)
{
    auto& record = view->ensureAutoLayout();
    for (const auto& c : made) {
        c->setActive(true);
        record.builderConstraints.push_back(c);
    }
    return made;
}

}

// Adds to the constant, so calls accumulate: equalTo(10).offset(5) ends at 15.
ConstraintDescription& ConstraintDescription::offset(double amount)
{
    for (auto& line : m_lines)
        line.constant += amount;
    return *this;
}

// Moves the edges inwards on both sides. With 10, left and top get +10, right and bottom -10, and
// a width or height loses 20, one inset for each side. Centre attributes count as near sides and
// shift by +10.
ConstraintDescription& ConstraintDescription::inset(double amount)
{
    for (auto& line : m_lines) {
        if (isSizeAttribute(line.attribute))
            line.constant -= 2 * amount;
        else
            line.constant += isTrailingAttribute(line.attribute) ? -amount : amount;
    }
    return *this;
}

// Replaces the multiplier instead of compounding it: after 2 and then 0.5 it is 0.5.
ConstraintDescription& ConstraintDescription::multipliedBy(double multiplier)
{
    for (auto& line : m_lines)
        line.multiplier = multiplier;
    return *this;
}

ConstraintDescription& ConstraintDescription::priority(UILayoutPriority priority)
{
    m_priority = priority;
    return *this;
}

ConstraintMaker::ConstraintMaker(std::shared_ptr<UIView> view)
    : m_view(std::move(view))
{
    // The mask must not yield constraints of its own, which could conflict with the built ones.
    // This happens even when the callback describes nothing.
    if (m_view)
        m_view->setTranslatesAutoresizingMaskIntoConstraints(false);
}

// Selections pile up until a relation call consumes them, so left().top().equalTo(view) gives two
// lines.
ConstraintMaker& ConstraintMaker::select(std::initializer_list<NSLayoutAttribute> attributes)
{
    m_selected.insert(m_selected.end(), attributes.begin(), attributes.end());
    return *this;
}

ConstraintMaker& ConstraintMaker::left() { return select({ NSLayoutAttribute::Left }); }
ConstraintMaker& ConstraintMaker::right() { return select({ NSLayoutAttribute::Right }); }
ConstraintMaker& ConstraintMaker::top() { return select({ NSLayoutAttribute::Top }); }
ConstraintMaker& ConstraintMaker::bottom() { return select({ NSLayoutAttribute::Bottom }); }
ConstraintMaker& ConstraintMaker::leading() { return select({ NSLayoutAttribute::Leading }); }
ConstraintMaker& ConstraintMaker::trailing() { return select({ NSLayoutAttribute::Trailing }); }
ConstraintMaker& ConstraintMaker::width() { return select({ NSLayoutAttribute::Width }); }
ConstraintMaker& ConstraintMaker::height() { return select({ NSLayoutAttribute::Height }); }
ConstraintMaker& ConstraintMaker::centerX() { return select({ NSLayoutAttribute::CenterX }); }
ConstraintMaker& ConstraintMaker::centerY() { return select({ NSLayoutAttribute::CenterY }); }
ConstraintMaker& ConstraintMaker::edges()
{
    return select({ NSLayoutAttribute::Top, NSLayoutAttribute::Left, NSLayoutAttribute::Bottom, NSLayoutAttribute::Right });
}
ConstraintMaker& ConstraintMaker::size() { return select({ NSLayoutAttribute::Width, NSLayoutAttribute::Height }); }
ConstraintMaker& ConstraintMaker::center() { return select({ NSLayoutAttribute::CenterX, NSLayoutAttribute::CenterY }); }

// Makes one line for each selected attribute, all in one description, so a modifier chained on the
// result reaches them all. With nothing selected the description is empty and yields no
// constraints.
ConstraintDescription& ConstraintMaker::relate(NSLayoutRelation relation, const std::shared_ptr<UIView>& view,
    NSLayoutAttribute attribute, std::optional<CGSize> size, double constant)
{
    auto description = std::make_unique<ConstraintDescription>();
    for (NSLayoutAttribute selected : m_selected) {
        ConstraintDescription::Line line { selected, relation, view, attribute, 1, constant };
        if (size) {
            line.other = nullptr;
            line.constant = selected == NSLayoutAttribute::Width ? size->width : size->height;
        } else if (!view) {
            // A bare number: a size as it is, a position from the superview.
            if (!isSizeAttribute(selected))
                line.other = m_view ? m_view->superview() : nullptr;
            // top().equalTo(10) becomes the superview's top plus 10. The superview is read here,
            // so the view must be added to it before the build. An empty view pointer takes this
            // path too, with constant 0.
            line.otherAttribute = selected;
        } else if (attribute == NSLayoutAttribute::NotAnAttribute) {
            // A bare view pairs like with like, left to left; a LayoutItem naming an attribute
            // keeps it, so top can be tied to another view's bottom.
            line.otherAttribute = selected;
        }
        description->m_lines.push_back(line);
    }
    // Without this the next chain in the same callback would constrain these attributes again.
    m_selected.clear();
    m_descriptions.push_back(std::move(description));
    // The description is held by pointer, so this reference survives later growth of the list.
    return *m_descriptions.back();
}

ConstraintDescription& ConstraintMaker::equalTo(const std::shared_ptr<UIView>& view)
{
    return relate(NSLayoutRelation::Equal, view, NSLayoutAttribute::NotAnAttribute, std::nullopt, 0);
}
ConstraintDescription& ConstraintMaker::equalTo(const LayoutItem& item)
{
    return relate(NSLayoutRelation::Equal, item.view, item.attribute, std::nullopt, 0);
}
ConstraintDescription& ConstraintMaker::equalTo(double constant)
{
    return relate(NSLayoutRelation::Equal, nullptr, NSLayoutAttribute::NotAnAttribute, std::nullopt, constant);
}
ConstraintDescription& ConstraintMaker::equalTo(CGSize size)
{
    return relate(NSLayoutRelation::Equal, nullptr, NSLayoutAttribute::NotAnAttribute, size, 0);
}
ConstraintDescription& ConstraintMaker::greaterThanOrEqualTo(const std::shared_ptr<UIView>& view)
{
    return relate(NSLayoutRelation::GreaterThanOrEqual, view, NSLayoutAttribute::NotAnAttribute, std::nullopt, 0);
}
ConstraintDescription& ConstraintMaker::greaterThanOrEqualTo(const LayoutItem& item)
{
    return relate(NSLayoutRelation::GreaterThanOrEqual, item.view, item.attribute, std::nullopt, 0);
}
ConstraintDescription& ConstraintMaker::greaterThanOrEqualTo(double constant)
{
    return relate(NSLayoutRelation::GreaterThanOrEqual, nullptr, NSLayoutAttribute::NotAnAttribute, std::nullopt, constant);
}
ConstraintDescription& ConstraintMaker::lessThanOrEqualTo(const std::shared_ptr<UIView>& view)
{
    return relate(NSLayoutRelation::LessThanOrEqual, view, NSLayoutAttribute::NotAnAttribute, std::nullopt, 0);
}
ConstraintDescription& ConstraintMaker::lessThanOrEqualTo(const LayoutItem& item)
{
    return relate(NSLayoutRelation::LessThanOrEqual, item.view, item.attribute, std::nullopt, 0);
}
ConstraintDescription& ConstraintMaker::lessThanOrEqualTo(double constant)
{
    return relate(NSLayoutRelation::LessThanOrEqual, nullptr, NSLayoutAttribute::NotAnAttribute, std::nullopt, constant);
}

// Creates new, inactive constraints on each call, in the order they were described.
std::vector<NSLayoutConstraintPtr> ConstraintMaker::constraints() const
{
    std::vector<NSLayoutConstraintPtr> made;
    for (const auto& description : m_descriptions) {
        for (const auto& line : description->m_lines) {
            // A position needs something to be measured from, so such a line is logged and dropped
            // while the others are still made. A size can stand on its constant alone.
            if (!line.other && !isSizeAttribute(line.attribute)) {
                NSLog("Constraint builder: %s has no superview to place %s against", m_view->className().c_str(),
                    describeLayoutAttribute(line.attribute));
                continue;
            }
            auto c = NSLayoutConstraint::constraintWithItem(m_view, line.attribute, line.relation, line.other,
                line.other ? line.otherAttribute : NSLayoutAttribute::NotAnAttribute, line.multiplier, line.constant);
            c->setPriority(description->m_priority);
            made.push_back(c);
        }
    }
    return made;
}

// Adds to whatever is already there: calling it twice with the same build leaves both sets active.
// For a null view the callback isn't run.
std::vector<NSLayoutConstraintPtr> makeConstraints(const std::shared_ptr<UIView>& view,
    const std::function<void(ConstraintMaker&)>& build)
{
    if (!view)
        return {};
    return installBuilt(view, builtConstraints(view, build));
}

// Replaces what the builder installed on this view; constraints activated by other means aren't in
// the record and stay.
std::vector<NSLayoutConstraintPtr> remakeConstraints(const std::shared_ptr<UIView>& view,
    const std::function<void(ConstraintMaker&)>& build)
{
    if (!view)
        return {};
    auto& record = view->ensureAutoLayout();
    for (const auto& weak : record.builderConstraints)
        if (auto c = weak.lock())
            c->setActive(false);
    // Cleared before the new build, which appends its own entries to the same record.
    record.builderConstraints.clear();
    return makeConstraints(view, build);
}

// Changes constants and priorities in place. If width was built as 100, a build with
// width().equalTo(120) sets 120 on the same constraint object. Constraints the build doesn't
// mention stay as they are.
std::vector<NSLayoutConstraintPtr> updateConstraints(const std::shared_ptr<UIView>& view,
    const std::function<void(ConstraintMaker&)>& build)
{
    if (!view)
        return {};
    auto& record = view->ensureAutoLayout();
    std::erase_if(record.builderConstraints, [](const auto& weak) { return weak.expired(); });
    std::vector<NSLayoutConstraintPtr> result;
    std::vector<NSLayoutConstraintPtr> fresh;
    for (const auto& made : builtConstraints(view, build)) {
        NSLayoutConstraintPtr existing;
        for (const auto& weak : record.builderConstraints) {
            auto c = weak.lock();
            // An inactive constraint is passed over, since updating it would have no effect on the
            // layout; a new one is made instead.
            if (c && c->isActive() && sameRelation(*c, *made)) {
                existing = c;
                break;
            }
        }
        if (existing) {
            existing->setConstant(made->constant());
            existing->setPriority(made->priority());
            result.push_back(existing);
        } else {
            // Held back until the loop ends, so lines of this build are matched only against
            // constraints that were there before it.
            fresh.push_back(made);
        }
    }
    // New constraints follow the updated ones in the result, so its order can differ from the
    // build's.
    for (const auto& c : installBuilt(view, fresh))
        result.push_back(c);
    return result;
}

}

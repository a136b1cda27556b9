/*
 * Makes layout constraints, one at a time or by parsing a visual format string, installs them on
 * views, and keeps the counters that tell a layout pass how much work it has. A constraint starts
 * inactive; activating it finds the nearest common ancestor of its items and hands it to that
 * view, which becomes its owner. Constant changes are logged one by one so that a pass can replay
 * them, while a priority or structural change empties that log and forces a full pass. The
 * counters and the log are globals shared by every view tree.
 */
#include "platform/ui/layout_constraint.h"

#include "platform/ui/view.h"

#include "platform/foundation/log.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <iterator>
#include <optional>

namespace sprout::platform {

namespace {

// The engine adds constraints in serial order, so of two that conflict the one made later gives
// way. Its internal rows use ids from 1 << 62 up, which keeps them apart from these.
std::atomic<uint64_t> g_constraintSerial { 1 };
uint64_t g_layoutGeneration { 1 };
// Holds the value g_layoutGeneration had at the last change that was not a constant, so it never
// runs ahead of it.
uint64_t g_layoutStructureGeneration { 1 };

// The reference is weak so that the log does not keep a discarded constraint alive; dead entries
// are skipped when the log is walked.
struct ConstantEdit {
    uint64_t generation;
    std::weak_ptr<NSLayoutConstraint> constraint;
};
// The constants edited since the structure last changed, oldest (lowest
// generation) first. A full list lets its older half go, so that a constant
// edited on every frame does not send every tree the whole way now and
// then: only a pass older than the edits kept does.
constexpr size_t kMaxConstantEdits = 1024;
// Generations rise strictly from front to back, because each entry is appended with a freshly
// incremented counter. The binary search in forEachConstantEditSince depends on that.
std::vector<ConstantEdit> g_constantEdits;
// The generation of the latest edit let go.
uint64_t g_constantEditsDroppedThrough { 0 };

std::string layoutViewName(const std::shared_ptr<UIView>& view)
{
    if (!view)
        return "nil";
    return view->accessibilityIdentifier().empty() ? view->className() : view->accessibilityIdentifier();
}

// The nearest view that is, or contains, both.
std::shared_ptr<UIView> commonAncestor(const std::shared_ptr<UIView>& a, const std::shared_ptr<UIView>& b)
{
    // A constraint against a plain constant, such as a fixed width, has no second item and so
    // lives on the first view itself.
    if (!b)
        return a;
    for (auto v = a; v; v = v->superview())
        if (b->isDescendantOfView(*v))
            return v;
    // The views are in separate trees; setActive logs this and leaves the constraint inactive.
    return nullptr;
}

// The visual format language, read left to right with one character of
// look-ahead. Errors stop at the first problem.
class VisualFormatReader {
public:
    // Keeps a view of the text and references to both dictionaries, so all three must outlive the
    // reader.
    VisualFormatReader(std::string_view format, unsigned options, const LayoutMetricDictionary& metrics,
        const LayoutViewDictionary& views)
        : m_text(format)
        , m_options(options)
        , m_metrics(metrics)
        , m_views(views)
    {
    }

    // Good for one call, since it moves the result out. On failure the constraints read so far are
    // dropped and error is set to a text that is never empty, which is how the caller tells a
    // failure from an empty result.
    std::vector<NSLayoutConstraintPtr> read(std::string& error)
    {
        if (!readLine()) {
            error = m_error + " (at " + std::to_string(m_pos) + " in \"" + std::string(m_text) + "\")";
            return {};
        }
        return std::move(m_result);
    }

private:
    // The defaults are the flush connection: equal, zero points, required. A set view takes the
    // place of the constant.
    struct Predicate {
        NSLayoutRelation relation { NSLayoutRelation::Equal };
        double constant { 0 };
        std::shared_ptr<UIView> view;
        UILayoutPriority priority { UILayoutPriorityRequired };
    };

    // Keeps the first message only, and returns false so that a caller can report and leave in one
    // statement.
    bool fail(std::string message)
    {
        if (m_error.empty())
            m_error = std::move(message);
        return false;
    }

    bool atEnd() const { return m_pos >= m_text.size(); }
    // The zero character at the end matches nothing the reader looks for, so accept and the
    // scanning loops stop there without a bounds check of their own.
    char peek() const { return atEnd() ? '\0' : m_text[m_pos]; }
    bool accept(char c)
    {
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    NSLayoutAttribute leadAttribute() const { return m_vertical ? NSLayoutAttribute::Top : NSLayoutAttribute::Leading; }
    NSLayoutAttribute trailAttribute() const { return m_vertical ? NSLayoutAttribute::Bottom : NSLayoutAttribute::Trailing; }
    NSLayoutAttribute sizeAttribute() const { return m_vertical ? NSLayoutAttribute::Height : NSLayoutAttribute::Width; }

    // Alternates views and connections. "H:|-5-[field]-5-[button(==35)]-5-|" gives, in this order:
    // field.leading == superview.leading + 5, button.width == 35, button.leading == field.trailing
    // + 5, superview.trailing == button.trailing + 5. Without a prefix the line is horizontal.
    bool readLine()
    {
        if (m_text.size() >= 2 && (m_text[0] == 'H' || m_text[0] == 'V') && m_text[1] == ':') {
            m_vertical = m_text[0] == 'V';
            m_pos = 2;
        }
        std::vector<std::shared_ptr<UIView>> line;
        bool leadingBar = accept('|');
        // The connection read last, waiting for the view on its far side. It is filled before
        // every connect that dereferences it and emptied once that view is in the line.
        std::optional<std::vector<Predicate>> pending;
        if (leadingBar && !readConnection(pending, 20))
            return false;
        for (;;) {
            if (!accept('['))
                return fail("Expected a view");
            std::shared_ptr<UIView> view;
            if (!readView(view))
                return false;
            // The opening bar can only be resolved now, because the superview is known through the
            // first view. The closing bar asks the last view in the same way.
            if (line.empty() && leadingBar) {
                auto superview = view->superview();
                if (!superview)
                    return fail("Unable to interpret '|' character, because the related view doesn't have a superview");
                connect(*pending, superview, leadAttribute(), view, leadAttribute());
            } else if (!line.empty()) {
                connect(*pending, line.back(), trailAttribute(), view, leadAttribute());
            }
            line.push_back(view);
            pending.reset();
            if (atEnd())
                break;
            if (peek() == '|' || peek() == '-' || peek() == '[') {
                bool toBar = false;
                if (!readConnection(pending, 8, &toBar))
                    return false;
                if (toBar) {
                    auto superview = view->superview();
                    if (!superview)
                        return fail("Unable to interpret '|' character, because the related view doesn't have a superview");
                    // The superview is the "after" item here, so a positive spacing keeps the view
                    // inside its trailing edge.
                    connect(*pending, view, trailAttribute(), superview, trailAttribute());
                    if (!atEnd())
                        return fail("Expected the end of the format after '|'");
                    break;
                }
                continue;
            }
            return fail("Expected '-', '[' or '|'");
        }
        // Alignment relates neighbours in the line, so it waits until every view has been read.
        align(line);
        return true;
    }

    // A connection: "-pred-", "-" (the standard space) or nothing (flush).
    // With toBar given, a closing "|" may end it.
    bool readConnection(std::optional<std::vector<Predicate>>& out, double standard, bool* toBar = nullptr)
    {
        std::vector<Predicate> predicates;
        if (accept('-')) {
            // A lone "-" is 8 between views and 20 next to a superview edge. The opening bar
            // passes 20 as the standard; the closing bar is recognised by looking ahead.
            if (peek() == '[' || peek() == '|') {
                predicates.push_back({ NSLayoutRelation::Equal, toBar && peek() == '|' ? 20.0 : standard, nullptr, UILayoutPriorityRequired });
            } else {
                // A spacing may carry several predicates: "-(>=5,<=10)-" makes two constraints
                // between the same two edges. View names are refused, as a gap is not a view's
                // size.
                if (!readPredicateList(predicates, false))
                    return false;
                if (!accept('-'))
                    return fail("Expected '-' after a spacing");
            }
        } else {
            // "[a][b]" still needs a constraint, so a missing spacing becomes one predicate of
            // zero rather than an empty list.
            predicates.push_back({});
        }
        if (toBar)
            *toBar = accept('|');
        // Also catches a format that stops after a spacing, such as "[a]-5-", where peek gives the
        // zero character.
        if (toBar && !*toBar && peek() != '[')
            return fail("Expected a view after a spacing");
        out = std::move(predicates);
        return true;
    }

    bool readView(std::shared_ptr<UIView>& view)
    {
        std::string name = readName();
        if (name.empty())
            return fail("Expected a view name");
        auto it = m_views.find(name);
        // A null entry counts as unknown, since the view is dereferenced later to find its
        // superview.
        if (it == m_views.end() || !it->second)
            return fail("Unknown view name " + name);
        view = it->second;
        if (peek() == '(') {
            std::vector<Predicate> predicates;
            if (!readPredicateList(predicates, true))
                return false;
            for (const auto& predicate : predicates) {
                // "[a(==b)]" relates a's size to b's same dimension, while "[a(==35)]" has no
                // second item. The dimension is the width, or the height in a "V:" line.
                auto c = predicate.view
                    ? NSLayoutConstraint::constraintWithItem(view, sizeAttribute(), predicate.relation, predicate.view, sizeAttribute(), 1, 0)
                    : NSLayoutConstraint::constraintWithItem(view, sizeAttribute(), predicate.relation, nullptr, NSLayoutAttribute::NotAnAttribute, 1, predicate.constant);
                c->setPriority(predicate.priority);
                m_result.push_back(c);
            }
        }
        if (!accept(']'))
            return fail("Expected ']'");
        return true;
    }

    // Parentheses allow a comma-separated list with relations and priorities. Without them exactly
    // one number or metric is read, always as an equality.
    bool readPredicateList(std::vector<Predicate>& out, bool allowViews)
    {
        if (accept('(')) {
            do {
                Predicate predicate;
                if (!readPredicate(predicate, allowViews))
                    return false;
                out.push_back(predicate);
            } while (accept(','));
            if (!accept(')'))
                return fail("Expected ')'");
            return true;
        }
        Predicate predicate;
        if (!readObject(predicate, false))
            return false;
        out.push_back(predicate);
        return true;
    }

    bool readPredicate(Predicate& predicate, bool allowViews)
    {
        // substr throws if its start is past the end, so m_pos must never exceed the text's
        // length; at the end it yields an empty piece that matches no relation. With no relation
        // written, "(35)" means the same as "(==35)".
        if (m_text.substr(m_pos, 2) == "==" || m_text.substr(m_pos, 2) == "<=" || m_text.substr(m_pos, 2) == ">=") {
            char c = m_text[m_pos];
            predicate.relation = c == '=' ? NSLayoutRelation::Equal : c == '<' ? NSLayoutRelation::LessThanOrEqual : NSLayoutRelation::GreaterThanOrEqual;
            m_pos += 2;
        }
        if (!readObject(predicate, allowViews))
            return false;
        if (accept('@')) {
            // The priority may be a metric name too. Its range is not checked here; the engine
            // clamps it to 1 through 1000 when it builds the row.
            std::optional<double> priority = readConstant();
            if (!priority)
                return fail("Expected a priority");
            predicate.priority = *priority;
        }
        return true;
    }

    bool readObject(Predicate& predicate, bool allowViews)
    {
        size_t start = m_pos;
        // Metrics are tried before views, so a name found in both dictionaries means the metric.
        if (auto constant = readConstant()) {
            predicate.constant = *constant;
            return true;
        }
        m_pos = start;
        std::string name = readName();
        if (allowViews && !name.empty()) {
            if (auto it = m_views.find(name); it != m_views.end() && it->second) {
                predicate.view = it->second;
                return true;
            }
        }
        return fail(name.empty() ? "Expected a number or a metric" : "Unknown metric or view " + name);
    }

    // A number or the name of a metric.
    std::optional<double> readConstant()
    {
        size_t start = m_pos;
        if (peek() == '-' || peek() == '+')
            ++m_pos;
        size_t digits = m_pos;
        while (std::isdigit(static_cast<unsigned char>(peek())) || peek() == '.')
            ++m_pos;
        if (m_pos > digits) {
            // stod throws for text without a digit, such as a lone ".", and for a number out of
            // range. Both become an ordinary format error instead of an exception leaving the
            // parser.
            try {
                return std::stod(std::string(m_text.substr(start, m_pos - start)));
            } catch (...) {
                m_pos = start;
                return std::nullopt;
            }
        }
        // Goes back to before the sign, so a sign is accepted only in front of digits: "-gap"
        // finds no name here and is refused.
        m_pos = start;
        std::string name = readName();
        if (auto it = m_metrics.find(name); !name.empty() && it != m_metrics.end())
            return it->second;
        m_pos = start;
        return std::nullopt;
    }

    std::string readName()
    {
        size_t start = m_pos;
        // The character functions are undefined for negative values other than EOF, hence the
        // casts. A name that starts with anything but a letter or underscore comes back empty and
        // consumes nothing.
        if (std::isalpha(static_cast<unsigned char>(peek())) || peek() == '_') {
            while (std::isalnum(static_cast<unsigned char>(peek())) || peek() == '_')
                ++m_pos;
        }
        return std::string(m_text.substr(start, m_pos - start));
    }

    // "after.attr (rel) before.attr + c": the format reads left to right, the
    // closing bar being the "after" of the last view.
    void connect(const std::vector<Predicate>& predicates, const std::shared_ptr<UIView>& before,
        NSLayoutAttribute beforeAttribute, const std::shared_ptr<UIView>& after, NSLayoutAttribute afterAttribute)
    {
        for (const auto& predicate : predicates) {
            auto c = NSLayoutConstraint::constraintWithItem(after, afterAttribute, predicate.relation, before, beforeAttribute, 1, predicate.constant);
            c->setPriority(predicate.priority);
            m_result.push_back(c);
        }
    }

    // Chains each view to the one before it, so three views aligned on centerY give b == a and c
    // == b. A line of one view adds nothing.
    void align(const std::vector<std::shared_ptr<UIView>>& line)
    {
        static constexpr std::pair<unsigned, NSLayoutAttribute> kAlignments[] = {
            { NSLayoutFormatAlignAllLeft, NSLayoutAttribute::Left },
            { NSLayoutFormatAlignAllRight, NSLayoutAttribute::Right },
            { NSLayoutFormatAlignAllTop, NSLayoutAttribute::Top },
            { NSLayoutFormatAlignAllBottom, NSLayoutAttribute::Bottom },
            { NSLayoutFormatAlignAllCenterX, NSLayoutAttribute::CenterX },
            { NSLayoutFormatAlignAllCenterY, NSLayoutAttribute::CenterY },
        };
        for (const auto& [flag, attribute] : kAlignments) {
            if (!(m_options & flag))
                continue;
            for (size_t i = 1; i < line.size(); ++i)
                m_result.push_back(NSLayoutConstraint::constraintWithItem(line[i], attribute, NSLayoutRelation::Equal, line[i - 1], attribute, 1, 0));
        }
    }

    std::string_view m_text;
    unsigned m_options;
    const LayoutMetricDictionary& m_metrics;
    const LayoutViewDictionary& m_views;
    size_t m_pos { 0 };
    bool m_vertical { false };
    std::string m_error;
    std::vector<NSLayoutConstraintPtr> m_result;
};

}

uint64_t layoutGeneration()
{
    return g_layoutGeneration;
}

// Both counters take the same new value. The log can be emptied because a pass that sees a new
// structure generation solves the whole tree and reads every constant itself.
// g_constantEditsDroppedThrough is not raised, so callers of forEachConstantEditSince must compare
// structure generations first.
void bumpLayoutGeneration()
{
    g_layoutStructureGeneration = ++g_layoutGeneration;
    g_constantEdits.clear();
}

uint64_t layoutStructureGeneration()
{
    return g_layoutStructureGeneration;
}

bool forEachConstantEditSince(uint64_t generation, const std::function<void(const NSLayoutConstraintPtr&)>& visit)
{
    // A generation equal to the mark is fine: that pass had already seen the last edit let go.
    if (generation < g_constantEditsDroppedThrough)
        return false;
    // Finds the first edit newer than the generation. With edits at 7, 9 and 12 and a generation
    // of 9, the walk starts at 12.
    auto first = std::partition_point(g_constantEdits.begin(), g_constantEdits.end(),
        [generation](const ConstantEdit& edit) { return edit.generation <= generation; });
    if (first == g_constantEdits.end())
        return true;
    // The visitor may lay out, which may edit again: walk a copy, made in
    // room kept from the last walk unless this one runs inside another, so
    // that a pass allocates nothing once warm.
    static std::vector<ConstantEdit> spare;
    // Counts nested walks. Only the outermost borrows the spare buffer; an inner one starts with
    // an empty vector, so it cannot overwrite the copy being walked.
    static int walking = 0;
    std::vector<ConstantEdit> edits;
    if (walking == 0)
        edits.swap(spare);
    // The copy must be complete before the first visit, because a setConstant inside the visitor
    // may grow or trim the log and invalidate the iterators.
    edits.assign(first, g_constantEdits.end());
    ++walking;
    for (const ConstantEdit& edit : edits)
        if (auto constraint = edit.constraint.lock())
            visit(constraint);
    --walking;
    if (walking == 0) {
        // Clearing releases the weak references but keeps the capacity, which the swap then hands
        // back for the next walk.
        edits.clear();
        spare.swap(edits);
    }
    return true;
}

const char* describeLayoutAttribute(NSLayoutAttribute attribute)
{
    switch (attribute) {
    case NSLayoutAttribute::Left: return "left";
    case NSLayoutAttribute::Right: return "right";
    case NSLayoutAttribute::Top: return "top";
    case NSLayoutAttribute::Bottom: return "bottom";
    case NSLayoutAttribute::Leading: return "leading";
    case NSLayoutAttribute::Trailing: return "trailing";
    case NSLayoutAttribute::Width: return "width";
    case NSLayoutAttribute::Height: return "height";
    case NSLayoutAttribute::CenterX: return "centerX";
    case NSLayoutAttribute::CenterY: return "centerY";
    case NSLayoutAttribute::NotAnAttribute: break;
    }
    return "none";
}

// Without a second item the second attribute is forced to NotAnAttribute, whatever was passed. The
// engine relies on this: a missing item with a real attribute means the view has gone, and it
// skips that constraint, while NotAnAttribute means a plain constant.
NSLayoutConstraint::NSLayoutConstraint(const std::shared_ptr<UIView>& firstItem, NSLayoutAttribute firstAttribute,
    NSLayoutRelation relation, const std::shared_ptr<UIView>& secondItem, NSLayoutAttribute secondAttribute,
    double multiplier, double constant)
    : m_firstItem(firstItem)
    , m_firstAttribute(firstAttribute)
    , m_relation(relation)
    , m_secondItem(secondItem)
    , m_secondAttribute(secondItem ? secondAttribute : NSLayoutAttribute::NotAnAttribute)
    , m_multiplier(multiplier)
    , m_constant(constant)
    , m_serial(g_constraintSerial++)
{
}

std::shared_ptr<NSLayoutConstraint> NSLayoutConstraint::constraintWithItem(const std::shared_ptr<UIView>& view1,
    NSLayoutAttribute attr1, NSLayoutRelation relation, const std::shared_ptr<UIView>& view2, NSLayoutAttribute attr2,
    double multiplier, double constant)
{
    // Shared ownership is required, as setConstant and setActive obtain pointers to the constraint
    // from itself.
    return std::make_shared<NSLayoutConstraint>(view1, attr1, relation, view2, attr2, multiplier, constant);
}

// The constraints come back inactive. The caller's error string is written only on failure, so it
// keeps its old content after a success.
std::vector<NSLayoutConstraintPtr> NSLayoutConstraint::constraintsWithVisualFormat(std::string_view format,
    unsigned options, const LayoutMetricDictionary& metrics, const LayoutViewDictionary& views, std::string* error)
{
    std::string reason;
    auto constraints = VisualFormatReader(format, options, metrics, views).read(reason);
    if (!reason.empty()) {
        NSLog("Unable to parse constraint format: %s", reason.c_str());
        if (error)
            *error = reason;
    }
    return constraints;
}

// Null entries are skipped. A constraint that cannot be activated is logged and the rest still go
// in.
void NSLayoutConstraint::activateConstraints(const std::vector<NSLayoutConstraintPtr>& constraints)
{
    for (const auto& c : constraints)
        if (c)
            c->setActive(true);
}

void NSLayoutConstraint::deactivateConstraints(const std::vector<NSLayoutConstraintPtr>& constraints)
{
    for (const auto& c : constraints)
        if (c)
            c->setActive(false);
}

void NSLayoutConstraint::setConstant(double constant)
{
    // Setting the same value again moves no counter, so it does not cause another solve.
    if (m_constant == constant)
        return;
    m_constant = constant;
    // At 1024 entries the oldest 512 go, and the mark becomes the generation of entry 511. It has
    // to be read before the erase, which destroys that entry.
    if (g_constantEdits.size() >= kMaxConstantEdits) {
        auto kept = g_constantEdits.begin() + kMaxConstantEdits / 2;
        g_constantEditsDroppedThrough = std::prev(kept)->generation;
        g_constantEdits.erase(g_constantEdits.begin(), kept);
    }
    // Only the general counter moves, which lets the engine replay this edit instead of syncing
    // the tree. No view is marked as needing layout here.
    g_constantEdits.push_back({ ++g_layoutGeneration, weak_from_this() });
}

void NSLayoutConstraint::setPriority(UILayoutPriority priority)
{
    if (m_priority == priority)
        return;
    m_priority = priority;
    // Moves the structure even when the constraint is not installed, so parsing a format with
    // "@750" also sends the next pass the whole way.
    bumpLayoutGeneration();
}

// Active means that the owning view is alive, so a constraint whose owner has died counts as
// inactive and can be activated again. The owner's add and remove methods update m_owner, move the
// counters and ask for layout.
void NSLayoutConstraint::setActive(bool active)
{
    if (active == isActive())
        return;
    if (!active) {
        if (auto owner = owningView())
            owner->removeConstraint(shared_from_this());
        return;
    }
    auto first = firstItem();
    // An expired first item leaves no owner, and ends in the same log line as items from unrelated
    // trees.
    auto owner = first ? commonAncestor(first, secondItem()) : nullptr;
    if (!owner) {
        NSLog("Unable to activate constraint %s: its items have no common ancestor", describe().c_str());
        return;
    }
    owner->addConstraint(shared_from_this());
}

std::string NSLayoutConstraint::describe() const
{
    // Indexed by the relation's value plus one, so the order must follow the enum: LessThanOrEqual
    // is -1 and reads entry 0, GreaterThanOrEqual is 1 and reads entry 2.
    static constexpr const char* kRelations[] = { "<=", "==", ">=" };
    std::string text = layoutViewName(firstItem()) + "." + describeLayoutAttribute(m_firstAttribute) + " "
        + kRelations[static_cast<int>(m_relation) + 1] + " ";
    // A multiplier of 1 and a constant of 0 are left out next to a second item. Without one the
    // constant is the whole right side, so it is written even when zero.
    if (m_secondAttribute != NSLayoutAttribute::NotAnAttribute) {
        text += layoutViewName(secondItem()) + "." + describeLayoutAttribute(m_secondAttribute);
        if (m_multiplier != 1)
            text += " x" + describeNumber(m_multiplier);
        if (m_constant != 0)
            text += (m_constant > 0 ? " +" : " ") + describeNumber(m_constant);
    } else {
        text += describeNumber(m_constant);
    }
    if (m_priority < UILayoutPriorityRequired)
        text += " @" + describeNumber(m_priority);
    return text;
}

}

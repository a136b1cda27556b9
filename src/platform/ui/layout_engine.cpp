#include "platform/ui/layout_engine.h"

#include "platform/ui/animation_blocks.h"
#include "platform/ui/drawing.h"

#include "platform/foundation/log.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <typeinfo>

namespace sprout::platform {

namespace {

// A required constraint that cannot hold is kept at this priority, so it
// gives way to everything else.
constexpr double kBrokenPriority = 1;
// Internal rows (frame pins, intrinsic sizes) are keyed above every
// constraint serial.
constexpr uint64_t kInternalIdBase = uint64_t(1) << 62;

int g_constraintLayoutDepth = 0;

[[gnu::noinline]] double roundLargeToHalfPoint(double value)
{
    return std::round(value * 2) / 2;
}

// std::round(value * 2) / 2, without the library call: a layout pass
// rounds four edges per view.
[[gnu::always_inline]] inline double roundToHalfPoint(double value)
{
    double doubled = value * 2;
    if (!(std::fabs(doubled) < 1.0e15))
        return roundLargeToHalfPoint(value);
    // Halves go away from zero; written without branches, as whether an
    // edge lies past a half is a coin toss for the branch predictor.
    double magnitude = std::fabs(doubled);
    double whole = static_cast<double>(static_cast<int64_t>(magnitude));
    whole += static_cast<double>(magnitude - whole >= 0.5);
    return std::copysign(whole, doubled) / 2;
}

LayoutSolver::Relation solverRelation(NSLayoutRelation relation)
{
    switch (relation) {
    case NSLayoutRelation::LessThanOrEqual: return LayoutSolver::Relation::LessThanOrEqual;
    case NSLayoutRelation::GreaterThanOrEqual: return LayoutSolver::Relation::GreaterThanOrEqual;
    case NSLayoutRelation::Equal: break;
    }
    return LayoutSolver::Relation::Equal;
}

std::shared_ptr<UIView> layoutRootOf(UIView& view)
{
    std::shared_ptr<UIView> root = view.shared_from_this();
    while (auto parent = root->superview())
        root = parent;
    return root;
}

bool treeHasConstraints(const UIView& view)
{
    if (view.autoLayout() && !view.autoLayout()->constraints.empty())
        return true;
    return std::any_of(view.subviews().begin(), view.subviews().end(), [](const auto& sub) { return treeHasConstraints(*sub); });
}

// Solves the root's tree, making its engine the first time constraints
// appear in it.
void solveConstraintTree(UIView& root, bool always)
{
    ViewAutoLayout* record = root.autoLayout();
    if (!record || !record->engine) {
        if (!treeHasConstraints(root))
            return;
        root.ensureAutoLayout().engine = std::make_shared<LayoutEngine>();
        record = root.autoLayout();
    }
    if (always || record->engine->solvedGeneration() != layoutGeneration()) {
        auto engine = record->engine; // layOut may reach back into the tree
        engine->layOut(root);
    }
}

}

const UIView* g_viewTakingSolvedFrame = nullptr;

// The pass.

ConstraintLayoutScope::ConstraintLayoutScope(UIView& view)
    : m_view(view)
{
    if (g_constraintLayoutDepth++ == 0) {
        auto root = layoutRootOf(m_view);
        root->updateConstraintsIfNeeded();
        solveConstraintTree(*root, true);
    }
}

ConstraintLayoutScope::~ConstraintLayoutScope()
{
    // The display pass follows the outermost layout pass.
    if (--g_constraintLayoutDepth == 0)
        displayViewTree(*layoutRootOf(m_view));
}

void ConstraintLayoutScope::resolveBeforeLayoutSubviews()
{
    auto root = layoutRootOf(m_view);
    if (root->autoLayout() && root->autoLayout()->engine)
        solveConstraintTree(*root, false);
}

// The engine.

void LayoutEngine::layOut(UIView& root)
{
    // A frame the engine sets may resize the views below it that follow
    // their frames (autoresizing); when one of those is read by the engine
    // (a container whose constraints place its content), that moves the
    // structure, and the tree is solved again with its new frame rather
    // than taken as solved.
    const uint64_t structure = layoutStructureGeneration();
    if (m_solvedStructure == structure && applyConstantEdits() && layoutStructureGeneration() == structure) {
        m_solvedGeneration = layoutGeneration();
        m_solvedStructure = layoutStructureGeneration();
        return;
    }
    m_placementsIndexed = false;
    std::vector<UIView*> order;
    // A multi-line label's height follows the width it was given, so a
    // second round settles what the first one changed.
    for (int round = 0; round < 3; ++round) {
        syncTree(root, order);
        const uint64_t beforeFrames = layoutStructureGeneration();
        writeFrames(root);
        bool moved = layoutStructureGeneration() != beforeFrames;
        for (UIView* view : order) {
            auto found = m_views.find(view);
            if (found != m_views.end() && found->second.seen && syncIntrinsic(found->second, *view))
                moved = true;
        }
        if (!moved)
            break;
    }
    indexPlacements(root);
    m_solvedGeneration = layoutGeneration();
    m_solvedStructure = layoutStructureGeneration();
}

bool LayoutEngine::applyConstantEdits()
{
    if (!m_placementsIndexed)
        return false;
    bool applied = true;
    bool complete = forEachConstantEditSince(m_solvedGeneration, [&](const NSLayoutConstraintPtr& constraint) {
        auto found = m_constraints.find(constraint->serial());
        if (!applied || found == m_constraints.end())
            return; // not one of this tree's
        ConstraintEntry& entry = found->second;
        if (entry.constant == constraint->constant())
            return;
        // A broken constraint goes back in at its own priority, and a
        // refused constant breaks it: both are the full pass's work.
        if (entry.broken || !m_solver.setConstant(constraint->serial(), -constraint->constant())) {
            applied = false;
            return;
        }
        entry.constant = constraint->constant();
    });
    if (!complete || !applied)
        return false;
    // Labels and images do not all say when their content size changes, so
    // those are read again; when one moved the full pass settles it. Their
    // priorities cannot have moved (that is a full pass).
    for (ViewEntry* entry : m_sizedEntries) {
        if (entry->view.expired())
            return false;
        if (entry->intrinsicInputs && entry->intrinsicInputs->size == entry->self->intrinsicContentSize())
            continue;
        if (syncIntrinsic(*entry, *entry->self))
            return false;
    }
    // Only the views whose values moved are placed again, with the views
    // whose origins hang on theirs.
    ++m_framePass;
    // Room for every slot, each marked once: marking one is a store.
    m_dirty.resize(m_slots.size());
    size_t dirtyCount = 0;
    auto mark = [this, &dirtyCount](uint32_t index) {
        Slot& slot = m_slots[index];
        if (slot.placed && slot.dirtyPass != m_framePass) {
            slot.dirtyPass = m_framePass;
            m_dirty[dirtyCount++] = index;
        }
    };
    if (m_solver.takeChangedVariables(m_changedVariables)) {
        for (Variable variable : m_changedVariables) {
            if (variable >= m_variableSlots.size() || m_variableSlots[variable].slot == kNoSlot)
                continue;
            auto [index, which] = m_variableSlots[variable];
            Slot& slot = m_slots[index];
            double value = m_solver.value(variable);
            if (slot.values[which] == value)
                continue;
            slot.values[which] = value;
            // Edges are rounded, not lengths: the far edge follows both.
            bool horizontal = which == PinLeft || which == PinWidth;
            double& farEdge = horizontal ? slot.right : slot.bottom;
            farEdge = roundToHalfPoint(horizontal ? slot.values[PinLeft] + slot.values[PinWidth]
                                                  : slot.values[PinTop] + slot.values[PinHeight]);
            mark(index);
            if (which == PinLeft || which == PinTop) {
                double rounded = roundToHalfPoint(value);
                double& kept = which == PinLeft ? slot.left : slot.top;
                if (kept != rounded) {
                    kept = rounded;
                    for (uint32_t child = slot.childrenBegin; child < slot.childrenEnd; ++child)
                        mark(m_slotChildren[child]);
                }
            }
        }
    } else {
        for (uint32_t index = 0; index < m_slots.size(); ++index) {
            readValues(m_slots[index]);
            mark(index);
        }
    }
    // The frames come from the values kept, which setting a frame does not
    // move: each is set as soon as it is worked out. No view of the tree
    // leaves it without a new structure, so the views are looked at only
    // when one setFrame made one.
    m_resized.clear();
    uint64_t structure = layoutStructureGeneration();
    for (size_t i = 0; i < dirtyCount; ++i) {
        const Slot& slot = m_slots[m_dirty[i]];
        if (layoutStructureGeneration() != structure && slot.entry->view.expired())
            continue;
        const Slot& parent = m_slots[slot.parent];
        CGRect frame(slot.left - parent.left, slot.top - parent.top, slot.right - slot.left, slot.bottom - slot.top);
        // A plain view moved outside any animation block: all setFrame
        // does with a frame the engine solved comes down to the new origin
        // (no layout, no drawing, nothing below resized, nothing to
        // animate). Other classes may do more when they move.
        UIView& view = *slot.view;
        if (slot.plain && view.m_frame.size == frame.size && !animationBlocksCollecting()) {
            view.m_frame.origin = frame.origin;
            continue;
        }
        setPlacedFrame(*slot.entry, view, frame);
    }
    // A view given a new width may want another height.
    for (const auto& [entry, view] : m_resized)
        if (!entry->view.expired() && syncIntrinsic(*entry, *view))
            return false;
    return true;
}

void LayoutEngine::readValues(Slot& slot)
{
    for (size_t i = 0; i < slot.values.size(); ++i)
        slot.values[i] = m_solver.value(slot.entry->variables[i]);
    slot.left = roundToHalfPoint(slot.values[PinLeft]);
    slot.top = roundToHalfPoint(slot.values[PinTop]);
    slot.right = roundToHalfPoint(slot.values[PinLeft] + slot.values[PinWidth]);
    slot.bottom = roundToHalfPoint(slot.values[PinTop] + slot.values[PinHeight]);
}

void LayoutEngine::indexPlacements(UIView& root)
{
    (void)m_solver.takeChangedVariables(m_changedVariables);
    m_sizedEntries.clear();
    // In the order of the variables, which is the order the solver lists
    // the changed ones in.
    std::vector<ViewEntry*> entries;
    entries.reserve(m_views.size());
    for (auto& [pointer, entry] : m_views)
        if (!entry.view.expired())
            entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(),
        [](const ViewEntry* a, const ViewEntry* b) { return a->variables[0] < b->variables[0]; });
    m_slots.assign(entries.size(), Slot {});
    std::fill(m_variableSlots.begin(), m_variableSlots.end(), VariableSlot {});
    std::unordered_map<const ViewEntry*, uint32_t> slotOf;
    slotOf.reserve(entries.size());
    for (uint32_t index = 0; index < entries.size(); ++index) {
        ViewEntry& entry = *entries[index];
        slotOf.emplace(&entry, index);
        Slot& slot = m_slots[index];
        slot.entry = &entry;
        slot.view = entry.self;
        readValues(slot);
        for (uint32_t which = 0; which < entry.variables.size(); ++which) {
            Variable variable = entry.variables[which];
            if (variable >= m_variableSlots.size())
                m_variableSlots.resize(variable + 1);
            m_variableSlots[variable] = { index, which };
        }
    }
    // Each parent's placed children side by side.
    std::vector<std::pair<uint32_t, uint32_t>> childOf;
    for (uint32_t index = 0; index < entries.size(); ++index) {
        ViewEntry& entry = *entries[index];
        Slot& slot = m_slots[index];
        if (entry.self == &root || !entry.parentEntry)
            continue;
        auto parent = slotOf.find(entry.parentEntry);
        if (parent == slotOf.end())
            continue;
        const ViewAutoLayout* record = entry.self->autoLayout();
        if (!record || record->translates)
            continue;
        slot.placed = true;
        slot.parent = parent->second;
        // A plain view has no content size, now or later, and does
        // nothing of its own when its frame is set.
        slot.plain = typeid(*entry.self) == typeid(UIView);
        if (!slot.plain)
            m_sizedEntries.push_back(&entry);
        childOf.emplace_back(parent->second, index);
    }
    std::sort(childOf.begin(), childOf.end());
    m_slotChildren.clear();
    for (const auto& [parent, child] : childOf) {
        Slot& slot = m_slots[parent];
        if (slot.childrenBegin == slot.childrenEnd)
            slot.childrenBegin = slot.childrenEnd = static_cast<uint32_t>(m_slotChildren.size());
        m_slotChildren.push_back(child);
        ++slot.childrenEnd;
    }
    m_placementsIndexed = true;
}

void LayoutEngine::syncTree(UIView& root, std::vector<UIView*>& order)
{
    for (auto& [view, entry] : m_views)
        entry.seen = false;
    for (auto& [id, entry] : m_constraints)
        entry.seen = false;
    order.clear();
    std::vector<UIView*> stack { &root };
    std::vector<NSLayoutConstraintPtr> constraints;
    while (!stack.empty()) {
        UIView* view = stack.back();
        stack.pop_back();
        order.push_back(view);
        if (const ViewAutoLayout* record = view->autoLayout())
            constraints.insert(constraints.end(), record->constraints.begin(), record->constraints.end());
        const auto& subs = view->subviews();
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            stack.push_back(it->get());
    }
    // Views first, then their pins and intrinsic sizes, then the screen's
    // own constraints: a constraint that fights a pinned frame is the one
    // that gives way.
    std::vector<std::pair<NSLayoutConstraintPtr, std::pair<ViewEntry*, ViewEntry*>>> resolved;
    for (const auto& c : constraints) {
        auto first = c->firstItem();
        auto second = c->secondItem();
        ViewEntry* a = first ? enter(*first, root) : nullptr;
        ViewEntry* b = second ? enter(*second, root) : nullptr;
        if (!a || (second && !b) || (!second && c->secondAttribute() != NSLayoutAttribute::NotAnAttribute))
            continue;
        resolved.push_back({ c, { a, b } });
    }
    for (UIView* view : order) {
        auto found = m_views.find(view);
        if (found == m_views.end() || !found->second.seen)
            continue;
        syncPins(found->second, *view, view == &root);
        syncIntrinsic(found->second, *view);
    }
    // Constraints taken off go first, so a replacement does not meet the
    // one it replaces; then the rest in the order they were made, so of two
    // that conflict the later one gives way.
    for (const auto& [c, items] : resolved)
        if (auto found = m_constraints.find(c->serial()); found != m_constraints.end())
            found->second.seen = true;
    sweepConstraints();
    std::sort(resolved.begin(), resolved.end(), [](const auto& a, const auto& b) { return a.first->serial() < b.first->serial(); });
    for (const auto& [c, items] : resolved)
        syncConstraint(c, root);
    sweepViews();
}

LayoutEngine::ViewEntry* LayoutEngine::enter(UIView& view, UIView& root)
{
    auto found = m_views.find(&view);
    if (found != m_views.end() && found->second.view.lock().get() != &view) {
        // Another view now lives at this address: forget the old one.
        ViewEntry stale = found->second;
        for (auto& fixed : stale.pins)
            clearFixed(fixed);
        for (auto& fixed : stale.intrinsic)
            clearFixed(fixed);
        m_views.erase(found);
        found = m_views.end();
    }
    if (found != m_views.end() && found->second.seen)
        return &found->second;
    auto parent = view.superview();
    if (!parent && &view != &root)
        return nullptr;
    ViewEntry* parentEntry = parent ? enter(*parent, root) : nullptr;
    if (parent && !parentEntry)
        return nullptr;
    if (found == m_views.end()) {
        ViewEntry entry;
        entry.view = view.weak_from_this();
        entry.self = &view;
        for (auto& variable : entry.variables)
            variable = m_solver.addVariable();
        found = m_views.emplace(&view, entry).first;
    }
    ViewEntry& entry = found->second;
    entry.parentEntry = parentEntry;
    if (entry.parent != parent.get()) {
        // The pins name the parent's variables.
        clearFixed(entry.pins[PinLeft]);
        clearFixed(entry.pins[PinTop]);
        entry.parent = parent.get();
    }
    entry.seen = true;
    view.ensureAutoLayout();
    return &entry;
}

void LayoutEngine::syncPins(ViewEntry& entry, UIView& view, bool isRoot)
{
    const ViewAutoLayout* record = view.autoLayout();
    bool pinned = isRoot || !record || record->translates;
    if (!pinned) {
        for (auto& fixed : entry.pins)
            clearFixed(fixed);
        return;
    }
    CGRect frame = view.frame();
    const ViewEntry* parent = entry.parent ? &m_views.at(entry.parent) : nullptr;
    auto pin = [&](Pin which, Variable variable, std::optional<Variable> parentVariable, double value) {
        LayoutSolver::Constraint c;
        c.terms.push_back({ variable, 1 });
        if (parentVariable)
            c.terms.push_back({ *parentVariable, -1 });
        c.constant = -value;
        // A pin follows its view's frame, so it moves whenever the view does.
        c.editable = true;
        setFixed(entry.pins[which], std::move(c));
    };
    auto parentVar = [&](int index) -> std::optional<Variable> {
        return parent ? std::optional<Variable>(parent->variables[index]) : std::nullopt;
    };
    pin(PinLeft, entry.variables[PinLeft], parentVar(PinLeft), isRoot ? 0 : frame.origin.x);
    pin(PinTop, entry.variables[PinTop], parentVar(PinTop), isRoot ? 0 : frame.origin.y);
    pin(PinWidth, entry.variables[PinWidth], std::nullopt, frame.width());
    pin(PinHeight, entry.variables[PinHeight], std::nullopt, frame.height());
}

bool LayoutEngine::syncIntrinsic(ViewEntry& entry, const UIView& view)
{
    const ViewAutoLayout* record = view.autoLayout();
    // Only the root is entered without a parent.
    bool sized = record && !record->translates && entry.parent;
    CGSize size = sized ? view.intrinsicContentSize() : CGSize { UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric };
    auto horizontal = static_cast<size_t>(UILayoutConstraintAxis::Horizontal);
    auto vertical = static_cast<size_t>(UILayoutConstraintAxis::Vertical);
    double compressionW = record ? record->compression[horizontal] : 0;
    double compressionH = record ? record->compression[vertical] : 0;
    double huggingW = record ? record->hugging[horizontal] : 0;
    double huggingH = record ? record->hugging[vertical] : 0;
    ViewEntry::IntrinsicInputs inputs { sized, size, { compressionW, compressionH, huggingW, huggingH } };
    if (entry.intrinsicInputs == inputs)
        return false;
    entry.intrinsicInputs = inputs;
    bool moved = false;
    auto hold = [&](Intrinsic which, Variable variable, double value, LayoutSolver::Relation relation, UILayoutPriority priority) {
        Fixed& fixed = entry.intrinsic[which];
        if (value < 0) {
            moved |= fixed.id != 0;
            clearFixed(fixed);
            return;
        }
        if (fixed.id != 0 && fixed.constant == -value && fixed.priority == priority)
            return;
        moved = true;
        setFixed(fixed, { { { variable, 1 } }, -value, relation, priority });
    };
    using R = LayoutSolver::Relation;
    // Sizes never go below zero, whatever gives way.
    auto notNegative = [&](Intrinsic which, Variable variable) {
        Fixed& fixed = entry.intrinsic[which];
        if (!sized)
            clearFixed(fixed);
        else if (fixed.id == 0 || fixed.constant != 0 || fixed.priority != UILayoutPriorityRequired)
            setFixed(fixed, { { { variable, 1 } }, 0, R::GreaterThanOrEqual, UILayoutPriorityRequired });
    };
    notNegative(WidthNotNegative, entry.variables[PinWidth]);
    notNegative(HeightNotNegative, entry.variables[PinHeight]);
    hold(WidthAtLeast, entry.variables[PinWidth], size.width, R::GreaterThanOrEqual, compressionW);
    hold(WidthAtMost, entry.variables[PinWidth], size.width, R::LessThanOrEqual, huggingW);
    hold(HeightAtLeast, entry.variables[PinHeight], size.height, R::GreaterThanOrEqual, compressionH);
    hold(HeightAtMost, entry.variables[PinHeight], size.height, R::LessThanOrEqual, huggingH);
    return moved;
}

void LayoutEngine::setFixed(Fixed& fixed, LayoutSolver::Constraint constraint)
{
    if (fixed.id != 0 && fixed.priority == constraint.priority) {
        if (fixed.constant == constraint.constant)
            return;
        if (m_solver.setConstant(fixed.id, constraint.constant)) {
            fixed.constant = constraint.constant;
            return;
        }
    }
    if (fixed.id == 0)
        fixed.id = kInternalIdBase + m_nextInternalId++;
    fixed.constant = constraint.constant;
    fixed.priority = constraint.priority;
    if (!m_solver.addConstraint(fixed.id, constraint)) {
        NSLog("Unable to simultaneously satisfy constraints: a frame or content size conflicts with required constraints; it is kept at the lowest priority");
        constraint.priority = kBrokenPriority;
        (void)m_solver.addConstraint(fixed.id, constraint);
    }
}

void LayoutEngine::clearFixed(Fixed& fixed)
{
    if (fixed.id != 0)
        m_solver.removeConstraint(fixed.id);
    fixed = {};
}

LayoutSolver::Constraint LayoutEngine::expressionFor(const NSLayoutConstraint& constraint, const ViewEntry& first,
    const ViewEntry* second) const
{
    LayoutSolver::Constraint c;
    auto append = [&c](const ViewEntry& entry, NSLayoutAttribute attribute, double scale) {
        const auto& v = entry.variables;
        switch (attribute) {
        case NSLayoutAttribute::Left:
        case NSLayoutAttribute::Leading:
            c.terms.push_back({ v[PinLeft], scale });
            break;
        case NSLayoutAttribute::Right:
        case NSLayoutAttribute::Trailing:
            c.terms.push_back({ v[PinLeft], scale });
            c.terms.push_back({ v[PinWidth], scale });
            break;
        case NSLayoutAttribute::Top:
            c.terms.push_back({ v[PinTop], scale });
            break;
        case NSLayoutAttribute::Bottom:
            c.terms.push_back({ v[PinTop], scale });
            c.terms.push_back({ v[PinHeight], scale });
            break;
        case NSLayoutAttribute::Width:
            c.terms.push_back({ v[PinWidth], scale });
            break;
        case NSLayoutAttribute::Height:
            c.terms.push_back({ v[PinHeight], scale });
            break;
        case NSLayoutAttribute::CenterX:
            c.terms.push_back({ v[PinLeft], scale });
            c.terms.push_back({ v[PinWidth], scale / 2 });
            break;
        case NSLayoutAttribute::CenterY:
            c.terms.push_back({ v[PinTop], scale });
            c.terms.push_back({ v[PinHeight], scale / 2 });
            break;
        case NSLayoutAttribute::NotAnAttribute:
            break;
        }
    };
    append(first, constraint.firstAttribute(), 1);
    if (second)
        append(*second, constraint.secondAttribute(), -constraint.multiplier());
    c.constant = -constraint.constant();
    c.relation = solverRelation(constraint.relation());
    c.priority = std::clamp(constraint.priority(), 1.0, UILayoutPriorityRequired);
    return c;
}

void LayoutEngine::syncConstraint(const NSLayoutConstraintPtr& constraint, UIView& root)
{
    uint64_t id = constraint->serial();
    auto first = constraint->firstItem();
    auto second = constraint->secondItem();
    ViewEntry* a = enter(*first, root);
    ViewEntry* b = second ? enter(*second, root) : nullptr;
    auto found = m_constraints.find(id);
    if (found != m_constraints.end()) {
        ConstraintEntry& entry = found->second;
        entry.seen = true;
        if (entry.priority == constraint->priority() && entry.constant == constraint->constant())
            return;
        if (!entry.broken && entry.priority == constraint->priority()
            && m_solver.setConstant(id, -constraint->constant())) {
            entry.constant = constraint->constant();
            return;
        }
        m_solver.removeConstraint(id);
        m_constraints.erase(found);
    }
    ConstraintEntry entry { constraint, constraint->constant(), constraint->priority(), false, true };
    entry.broken = !addOrBreak(id, expressionFor(*constraint, *a, b), *constraint);
    m_constraints[id] = entry;
}

bool LayoutEngine::addOrBreak(uint64_t id, LayoutSolver::Constraint constraint, const NSLayoutConstraint& source)
{
    if (m_solver.addConstraint(id, constraint))
        return true;
    std::string views = (source.firstItem() ? source.firstItem()->className() + " " + source.firstItem()->accessibilityIdentifier() : std::string("nil"));
    if (auto second = source.secondItem())
        views += ", " + second->className() + " " + second->accessibilityIdentifier();
    NSLog("Unable to simultaneously satisfy constraints. Will attempt to recover by breaking %s (views: %s)",
        source.describe().c_str(), views.c_str());
    constraint.priority = kBrokenPriority;
    (void)m_solver.addConstraint(id, constraint);
    return false;
}

void LayoutEngine::sweepConstraints()
{
    for (auto it = m_constraints.begin(); it != m_constraints.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        m_solver.removeConstraint(it->first);
        it = m_constraints.erase(it);
    }
}

void LayoutEngine::sweepViews()
{
    for (auto it = m_views.begin(); it != m_views.end();) {
        if (it->second.seen) {
            ++it;
            continue;
        }
        for (auto& fixed : it->second.pins)
            clearFixed(fixed);
        for (auto& fixed : it->second.intrinsic)
            clearFixed(fixed);
        it = m_views.erase(it);
    }
}

void LayoutEngine::writeFrames(UIView& root)
{
    placeFrames(root);
    setPlacedFrames();
}

void LayoutEngine::placeFrames(UIView& root)
{
    // Every frame is read before any is set, as setting one may move
    // others; the entries stay put meanwhile (nothing enters or leaves).
    m_placements.clear();
    ++m_framePass;
    auto roundedOrigin = [this](ViewEntry& entry) {
        if (entry.roundedPass != m_framePass) {
            entry.roundedPass = m_framePass;
            entry.roundedLeft = roundToHalfPoint(m_solver.value(entry.variables[PinLeft]));
            entry.roundedTop = roundToHalfPoint(m_solver.value(entry.variables[PinTop]));
        }
    };
    for (auto& [pointer, entry] : m_views) {
        if (pointer == &root || !entry.parentEntry || entry.view.expired())
            continue;
        const ViewAutoLayout* record = pointer->autoLayout();
        if (!record || record->translates)
            continue;
        ViewEntry& parent = *entry.parentEntry;
        roundedOrigin(parent);
        roundedOrigin(entry);
        double left = entry.roundedLeft;
        double top = entry.roundedTop;
        double right = roundToHalfPoint(m_solver.value(entry.variables[PinLeft]) + m_solver.value(entry.variables[PinWidth]));
        double bottom = roundToHalfPoint(m_solver.value(entry.variables[PinTop]) + m_solver.value(entry.variables[PinHeight]));
        m_placements.push_back({ &entry, const_cast<UIView*>(pointer),
            CGRect(left - parent.roundedLeft, top - parent.roundedTop, right - left, bottom - top) });
    }
}

void LayoutEngine::setPlacedFrames()
{
    m_resized.clear();
    for (const Placement& placement : m_placements)
        if (!placement.entry->view.expired())
            setPlacedFrame(*placement.entry, *placement.view, placement.frame);
}

void LayoutEngine::setPlacedFrame(ViewEntry& entry, UIView& view, const CGRect& frame)
{
    const CGRect& current = view.frame();
    if (current == frame)
        return;
    // A move keeps the view's own layout and content size: only a new size
    // marks it, and may ask for another height.
    bool resized = !(current.size == frame.size);
    const UIView* outer = g_viewTakingSolvedFrame;
    g_viewTakingSolvedFrame = &view;
    view.setFrame(frame);
    g_viewTakingSolvedFrame = outer;
    if (resized)
        m_resized.emplace_back(&entry, &view);
}

// The view's side.

ViewAutoLayout& UIView::ensureAutoLayout()
{
    if (!m_autoLayout)
        m_autoLayout = std::make_unique<ViewAutoLayout>();
    return *m_autoLayout;
}

bool UIView::translatesAutoresizingMaskIntoConstraints() const
{
    return !m_autoLayout || m_autoLayout->translates;
}

void UIView::setTranslatesAutoresizingMaskIntoConstraints(bool translates)
{
    if (translatesAutoresizingMaskIntoConstraints() == translates)
        return;
    ensureAutoLayout().translates = translates;
    bumpLayoutGeneration();
    setNeedsLayout();
}

void UIView::addConstraint(const NSLayoutConstraintPtr& constraint)
{
    if (!constraint)
        return;
    if (auto owner = constraint->owningView(); owner.get() == this)
        return;
    else if (owner)
        owner->removeConstraint(constraint);
    ensureAutoLayout().constraints.push_back(constraint);
    constraint->m_owner = weak_from_this();
    bumpLayoutGeneration();
    setNeedsLayout();
}

void UIView::addConstraints(const std::vector<NSLayoutConstraintPtr>& constraints)
{
    for (const auto& c : constraints)
        addConstraint(c);
}

void UIView::removeConstraint(const NSLayoutConstraintPtr& constraint)
{
    if (!m_autoLayout || !constraint)
        return;
    auto& list = m_autoLayout->constraints;
    auto it = std::find(list.begin(), list.end(), constraint);
    if (it == list.end())
        return;
    list.erase(it);
    constraint->m_owner.reset();
    bumpLayoutGeneration();
    setNeedsLayout();
}

void UIView::removeConstraints(const std::vector<NSLayoutConstraintPtr>& constraints)
{
    for (const auto& c : constraints)
        removeConstraint(c);
}

std::vector<NSLayoutConstraintPtr> UIView::constraints() const
{
    return m_autoLayout ? m_autoLayout->constraints : std::vector<NSLayoutConstraintPtr> {};
}

CGSize UIView::intrinsicContentSize() const
{
    return { UIViewNoIntrinsicMetric, UIViewNoIntrinsicMetric };
}

void UIView::invalidateIntrinsicContentSize()
{
    bumpLayoutGeneration();
    if (auto parent = superview())
        parent->setNeedsLayout();
}

UILayoutPriority UIView::contentHuggingPriorityForAxis(UILayoutConstraintAxis axis) const
{
    return m_autoLayout ? m_autoLayout->hugging[static_cast<size_t>(axis)] : UILayoutPriorityDefaultLow;
}

void UIView::setContentHuggingPriority(UILayoutPriority priority, UILayoutConstraintAxis axis)
{
    ensureAutoLayout().hugging[static_cast<size_t>(axis)] = priority;
    bumpLayoutGeneration();
}

UILayoutPriority UIView::contentCompressionResistancePriorityForAxis(UILayoutConstraintAxis axis) const
{
    return m_autoLayout ? m_autoLayout->compression[static_cast<size_t>(axis)] : UILayoutPriorityDefaultHigh;
}

void UIView::setContentCompressionResistancePriority(UILayoutPriority priority, UILayoutConstraintAxis axis)
{
    ensureAutoLayout().compression[static_cast<size_t>(axis)] = priority;
    bumpLayoutGeneration();
}

void UIView::setNeedsUpdateConstraints()
{
    m_needsUpdateConstraints = true;
    markConstraintUpdatesBelow();
}

void UIView::markConstraintUpdatesBelow()
{
    for (UIView* view = this; view && !view->m_constraintUpdatesBelow; view = view->m_superview.lock().get())
        view->m_constraintUpdatesBelow = true;
}

void UIView::updateConstraintsIfNeeded()
{
    if (!m_constraintUpdatesBelow)
        return;
    std::shared_ptr<UIView> keep = shared_from_this();
    m_constraintUpdatesBelow = false;
    // Subviews first, as their constraints feed their parents'.
    if (std::any_of(m_subviews.begin(), m_subviews.end(), [](const auto& sub) { return sub->m_constraintUpdatesBelow; })) {
        auto subviews = m_subviews;
        for (const auto& sub : subviews)
            sub->updateConstraintsIfNeeded();
    }
    if (m_needsUpdateConstraints) {
        m_needsUpdateConstraints = false;
        updateConstraints();
    }
}

}

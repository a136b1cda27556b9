#pragma once

#include "platform/ui/layout_constraint.h"
#include "platform/ui/layout_solver.h"
#include "platform/ui/view.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace sprout::platform {

class LayoutEngine;

// What a view keeps for auto layout; made the first time the view takes part.
struct ViewAutoLayout {
    std::vector<NSLayoutConstraintPtr> constraints;
    bool translates { true };
    std::array<UILayoutPriority, 2> hugging { UILayoutPriorityDefaultLow, UILayoutPriorityDefaultLow };
    std::array<UILayoutPriority, 2> compression { UILayoutPriorityDefaultHigh, UILayoutPriorityDefaultHigh };
    // What the constraint builder installed for this view.
    std::vector<std::weak_ptr<NSLayoutConstraint>> builderConstraints;
    // Held by the root of a tree only.
    std::shared_ptr<LayoutEngine> engine;
};

// The solver of one view tree, kept between passes so that each pass hands
// it only what changed. Every view an active constraint names takes part,
// with its ancestors up to the root: views that translate their frames (and
// the root) are pinned to their frames; the others are solved, their
// intrinsic sizes held at their hugging and compression priorities.
// Positions are solved in the root's coordinates and written back relative
// to the superview, edges rounded to half points as on a 2x screen.
class LayoutEngine {
public:
    LayoutEngine() = default;
    LayoutEngine(const LayoutEngine&) = delete;
    LayoutEngine& operator=(const LayoutEngine&) = delete;

    // Brings the solver in line with the tree and writes the solved frames.
    void layOut(UIView& root);
    uint64_t solvedGeneration() const { return m_solvedGeneration; }
    size_t constraintCount() const { return m_solver.constraintCount(); }

private:
    using Variable = LayoutSolver::Variable;
    enum Pin { PinLeft, PinTop, PinWidth, PinHeight, PinCount };
    enum Intrinsic { WidthAtLeast, WidthAtMost, HeightAtLeast, HeightAtMost, WidthNotNegative, HeightNotNegative, IntrinsicCount };

    struct Fixed {
        uint64_t id { 0 };
        double constant { 0 };
        double priority { 0 };
    };
    struct ViewEntry {
        std::weak_ptr<UIView> view;
        UIView* self { nullptr };
        UIView* parent { nullptr };
        // The parent's entry, as of the pass that last entered this one.
        ViewEntry* parentEntry { nullptr };
        std::array<Variable, 4> variables {};
        // The origin in the root's coordinates, rounded, as of full pass
        // roundedPass (a parent's is read once for all its children).
        uint64_t roundedPass { 0 };
        double roundedLeft { 0 };
        double roundedTop { 0 };
        // What the intrinsic constraints were last made from: a view whose
        // content size and priorities stay the same costs one comparison.
        struct IntrinsicInputs {
            bool sized { false };
            CGSize size;
            std::array<double, 4> priorities {};
            bool operator==(const IntrinsicInputs&) const = default;
        };
        std::optional<IntrinsicInputs> intrinsicInputs;
        bool seen { false };
        std::array<Fixed, PinCount> pins;
        std::array<Fixed, IntrinsicCount> intrinsic;
    };
    struct ConstraintEntry {
        std::weak_ptr<NSLayoutConstraint> constraint;
        double constant { 0 };
        double priority { 0 };
        bool broken { false };
        bool seen { false };
    };

    static constexpr uint32_t kNoSlot = UINT32_MAX;
    // What a re-solve reads and writes for one entered view, kept side by
    // side in the order of the views' variables (the order the solver lists
    // them in), so that a re-solve walks memory front to back. Made again by
    // every full pass; between full passes no view enters or leaves.
    struct Slot {
        // The variables' values as last read; the edges, rounded, in the
        // root's coordinates.
        std::array<double, 4> values {};
        double left { 0 }, top { 0 }, right { 0 }, bottom { 0 };
        ViewEntry* entry { nullptr };
        UIView* view { nullptr };
        uint32_t parent { kNoSlot };
        // The placed slots whose origins hang on this one's, in
        // m_slotChildren.
        uint32_t childrenBegin { 0 }, childrenEnd { 0 };
        // Whether the engine sets this view's frame, and whether the view
        // is a plain UIView (which setFrame does nothing more with).
        bool placed { false };
        bool plain { false };
        uint64_t dirtyPass { 0 };
    };

    // The view's entry, made with its ancestors' when new; null when the
    // view does not lie in the root's tree.
    ViewEntry* enter(UIView& view, UIView& root);
    void syncPins(ViewEntry& entry, UIView& view, bool isRoot);
    // Intrinsic-size constraints; true when one of them moved.
    bool syncIntrinsic(ViewEntry& entry, const UIView& view);
    void syncConstraint(const NSLayoutConstraintPtr& constraint, UIView& root);
    void setFixed(Fixed& fixed, LayoutSolver::Constraint constraint);
    void clearFixed(Fixed& fixed);
    bool addOrBreak(uint64_t id, LayoutSolver::Constraint constraint, const NSLayoutConstraint& source);
    LayoutSolver::Constraint expressionFor(const NSLayoutConstraint& constraint, const ViewEntry& first,
        const ViewEntry* second) const;
    void sweepConstraints();
    void sweepViews();
    // Writes the solved frames; the entries of the views whose sizes
    // changed are left in m_resized.
    void writeFrames(UIView& root);
    // writeFrames in two steps: the frames to set, into m_placements, then
    // setting them.
    void placeFrames(UIView& root);
    void setPlacedFrames();
    // Sets one frame, noting the view in m_resized when its size changes.
    void setPlacedFrame(ViewEntry& entry, UIView& view, const CGRect& frame);
    // Hands the solver the constants edited since the last pass, when
    // nothing else changed, and sets the frames of the views whose values
    // moved; false when the full pass must run instead.
    bool applyConstantEdits();
    // After a full pass: every entered view's slot (which views the engine
    // places, under which parents) with its values, and which slot each
    // variable belongs to.
    void indexPlacements(UIView& root);
    // Reads the slot's four values and rounds its edges.
    void readValues(Slot& slot);
    void syncTree(UIView& root, std::vector<UIView*>& order);

    LayoutSolver m_solver;
    std::unordered_map<const UIView*, ViewEntry> m_views;
    std::unordered_map<uint64_t, ConstraintEntry> m_constraints;
    uint64_t m_nextInternalId { 1 };
    uint64_t m_solvedGeneration { 0 };
    uint64_t m_solvedStructure { 0 };
    // Kept between passes so that a pass allocates nothing once warm.
    struct Placement {
        ViewEntry* entry;
        UIView* view;
        CGRect frame;
    };
    std::vector<Placement> m_placements;
    std::vector<std::pair<ViewEntry*, UIView*>> m_resized;
    uint64_t m_framePass { 0 };
    std::vector<Slot> m_slots;
    std::vector<uint32_t> m_slotChildren;
    // Indexed by variable: its slot and which of the four it is.
    struct VariableSlot {
        uint32_t slot { kNoSlot };
        uint32_t which { 0 };
    };
    std::vector<VariableSlot> m_variableSlots;
    // The placed views whose content size may change: all but plain views.
    std::vector<ViewEntry*> m_sizedEntries;
    bool m_placementsIndexed { false };
    std::vector<Variable> m_changedVariables;
    std::vector<uint32_t> m_dirty;
};

// True while the engine sets this view's solved frame: a frame the engine
// itself worked out moves nothing it reads, so setting it does not send the
// next pass of every tree the whole way.
extern const UIView* g_viewTakingSolvedFrame;
inline bool isTakingSolvedFrame(const UIView& view)
{
    return g_viewTakingSolvedFrame == &view;
}

// Wraps one view's step of the layout pass: the outermost step updates the
// constraints of the whole tree and solves them; every step re-solves before
// its layoutSubviews when something moved since.
class ConstraintLayoutScope {
public:
    explicit ConstraintLayoutScope(UIView& view);
    ~ConstraintLayoutScope();
    ConstraintLayoutScope(const ConstraintLayoutScope&) = delete;
    ConstraintLayoutScope& operator=(const ConstraintLayoutScope&) = delete;

    void resolveBeforeLayoutSubviews();

private:
    UIView& m_view;
};

}

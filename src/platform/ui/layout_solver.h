#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace sprout::platform {

// An incremental linear-constraint solver of the Cassowary kind: a simplex
// tableau kept in solved form, so adding or removing one constraint, or
// changing one constraint's constant, costs a few pivots instead of a solve
// from scratch.
//
// A constraint is "sum of coefficient x variable + constant (relation) 0"
// with a priority from 1 to 1000. Priority 1000 is required: it holds
// exactly or the constraint is refused. Lower priorities are weighted
// errors; a higher priority wins over a lower one for all but very large
// differences in points (the weight grows tenfold every 111 levels), and
// neighbouring priorities are close to equal weights.
//
// Every symbol knows the rows that hold it, so a substitution or a pivot
// touches those rows only and a tableau of many independent pieces grows
// about linearly.
//
// A required equality leaves no marker in the rows unless its constant is
// edited: such markers never enter a solution, and a chain of equalities
// (each top below the one before) would otherwise carry every earlier
// marker in every later row, so that rows, and the time to add one, grow
// with the chain. The price: taking such an equality out means solving the
// rest again from scratch (once, before the solver is next used), and its
// first constant edit does the same to put the marker in; later edits are
// in place.
//
// Single-threaded; every call leaves the tableau optimal and feasible.
class LayoutSolver {
public:
    using Variable = uint32_t;
    using ConstraintId = uint64_t;
    static constexpr double kRequired = 1000;

    enum class Relation { LessThanOrEqual, Equal, GreaterThanOrEqual };

    struct Term {
        Variable variable;
        double coefficient;
    };

    struct Constraint {
        std::vector<Term> terms;
        double constant { 0 };
        Relation relation { Relation::Equal };
        double priority { kRequired };
        // For a required equality whose constant is expected to move (a
        // frame's pin): it keeps its marker in the rows from the start, so
        // even its first move re-solves in place.
        bool editable { false };
    };

    LayoutSolver() = default;
    LayoutSolver(const LayoutSolver&) = delete;
    LayoutSolver& operator=(const LayoutSolver&) = delete;

    Variable addVariable();
    // The variable's value in the current solution (0 until constrained);
    // solves again first when a removal left that owing. Inline: a layout
    // pass reads four of these per view.
    double value(Variable variable)
    {
        if (m_rebuildOwed)
            rebuild();
        const Row* row = rowFor(variable);
        return row ? row->constant : 0.0;
    }

    bool hasConstraint(ConstraintId id) const { return m_constraints.contains(id); }
    size_t constraintCount() const { return m_constraints.size(); }
    // Adds the constraint under the id (replacing one already there). A
    // required constraint that cannot hold with those already added is
    // refused: false, and the solver is as before.
    [[nodiscard]] bool addConstraint(ConstraintId id, Constraint constraint);
    void removeConstraint(ConstraintId id);
    // Moves the constraint's constant and re-solves from the current
    // solution. A required constraint that can no longer hold is refused:
    // false, and the constraint keeps its old constant.
    [[nodiscard]] bool setConstant(ConstraintId id, double constant);

    // The variables whose values may have moved since the last call (a
    // superset: some may hold the same value), cleared by the call; false
    // when any variable may have moved (the solver started again from
    // scratch), and the list is then empty. A caller that keeps values
    // reads again only the ones listed.
    bool takeChangedVariables(std::vector<Variable>& changed);

    // True when every symbol's record of the rows that hold it matches the
    // rows; for tests.
    bool indexIsConsistent() const;

private:
    enum class SymbolType : uint8_t { External, Slack, Error, Dummy };
    using Symbol = uint32_t;
    static constexpr Symbol kNoSymbol = 0;

    // "basic = constant + sum of cells" once solved for its basic symbol.
    struct Row {
        double constant { 0 };
        std::vector<std::pair<Symbol, double>> cells; // sorted by symbol

        double coefficientFor(Symbol symbol) const;
        void insert(Symbol symbol, double coefficient);
        // Adds other x coefficient; symbols that appear are appended to
        // added and those that cancel out to removed, when given. True
        // when a cell it changed came out negative.
        bool insert(const Row& other, double coefficient, std::vector<Symbol>* added = nullptr,
            std::vector<Symbol>* removed = nullptr);
        void remove(Symbol symbol);
        void reverseSign();
        void solveFor(Symbol symbol);
        void solveFor(Symbol lhs, Symbol rhs);
        // Replaces the symbol by the row; true when it occurred.
        bool substitute(Symbol symbol, const Row& row);
    };
    // The basic symbols whose rows hold one symbol, in no order.
    using Column = std::vector<Symbol>;

    struct Tag {
        Symbol marker { kNoSymbol };
        Symbol other { kNoSymbol };
        // The marker's and the other symbol's coefficients in the row as built.
        double markerCoefficient { 0 };
        double otherCoefficient { 0 };
    };

    struct Entry {
        Constraint constraint;
        Tag tag;
        // False for a required equality whose marker stayed out of the rows.
        bool marked { true };
    };

    Symbol newSymbol(SymbolType type);
    SymbolType typeOf(Symbol symbol) const { return m_symbolTypes[symbol]; }
    bool isRestricted(Symbol symbol) const { return typeOf(symbol) != SymbolType::External; }
    static double strengthOf(double priority);

    // A required equality's marker goes into the row only when it is
    // editable.
    Row createRow(const Constraint& constraint, Tag& tag);
    Symbol chooseSubject(const Row& row, const Tag& tag) const;
    bool allDummies(const Row& row) const;
    bool addWithArtificialVariable(Row& row);
    void substitute(Symbol symbol, const Row& row);
    bool optimize(Row& objective);
    // Optimizes the solver's objective, unless nothing in it went negative
    // since it was last optimal.
    void optimizeObjective();
    bool dualOptimize();
    Symbol enteringSymbol(const Row& objective) const;
    Symbol dualEnteringSymbol(const Row& row) const;
    Symbol leavingSymbol(Symbol entering) const;
    Symbol markerLeavingSymbol(Symbol marker) const;
    // The tableau's rows go in and out through these, which keep the
    // columns in step with the cells.
    const Row* rowFor(Symbol basic) const { return basic < m_rows.size() ? m_rows[basic].get() : nullptr; }
    void growIndex();
    void putRow(Symbol basic, Row row);
    Row takeRow(Symbol basic);
    void dropFromColumn(Symbol symbol, Symbol basic);
    // Records that the basic symbol's row, and so its value, may have moved.
    void noteMoved(Symbol basic)
    {
        if (basic < m_movedMarks.size() && !m_movedMarks[basic] && typeOf(basic) == SymbolType::External) {
            m_movedMarks[basic] = 1;
            m_moved[m_movedCount++] = basic;
        }
    }
    // The column's basics in ascending order, so that ties and the order of
    // infeasible rows do not depend on how the column was filled.
    std::vector<Symbol> sortedColumn(Symbol symbol) const;
    void removeMarkerEffects(Symbol marker, double strength);
    bool insertEntry(ConstraintId id, const Constraint& constraint);
    void eraseEntry(ConstraintId id);
    // Puts every constraint back from scratch, in the order of their ids;
    // the way out when an edit leaves the tableau without a feasible basis.
    void rebuild();
    // Runs the rebuild a removal left owing.
    void settle();

    std::vector<SymbolType> m_symbolTypes { SymbolType::Dummy };
    // Internal symbols a rebuild let go, lowest last, for new rows to reuse.
    std::vector<Symbol> m_freeSymbols;
    bool m_rebuildOwed { false };
    // Indexed by symbol: the row a basic symbol is solved for, null for a
    // parametric one; and the column of every symbol.
    std::vector<std::unique_ptr<Row>> m_rows;
    std::vector<Column> m_columns;
    // The variables noteMoved recorded since the last takeChangedVariables,
    // each once, in the first m_movedCount places (room for every symbol,
    // so that noting one is a store); m_allMoved after a rebuild.
    std::vector<Symbol> m_moved;
    size_t m_movedCount { 0 };
    std::vector<uint8_t> m_movedMarks;
    bool m_allMoved { true };
    std::map<ConstraintId, Entry> m_constraints;
    std::vector<Symbol> m_infeasible;
    Row m_objective;
    bool m_objectiveMayImprove { false };
    Row* m_artificial { nullptr };
};

}

/*
 * Solves linear constraints with a tableau of rows, one per basic symbol. Symbols inside the rows
 * count as zero, so a row's constant is its symbol's value. A new constraint becomes a row over
 * the current non-basic symbols, is solved for one of them and substituted into the other rows;
 * primal pivots then lower the weighted error. A changed constant shifts row constants and is
 * repaired by dual pivots. Cells and their column index must change together, and a basic symbol
 * must not occur inside any row. A refused constraint leaves partial changes behind, so its
 * callers rebuild from the stored constraints.
 */
#include "platform/ui/layout_solver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sprout::platform {

namespace {

// Absolute, not relative, tolerance: smaller cells are dropped by the inserts, and smaller
// constants count as zero in the feasibility tests.
constexpr double kSolverEpsilon = 1.0e-8;

bool solverNearZero(double value)
{
    return value < kSolverEpsilon && -value < kSolverEpsilon;
}

}

// Rows.

double LayoutSolver::Row::coefficientFor(Symbol symbol) const
{
    // Needs the cells sorted by symbol. An absent symbol reads as exactly 0.0, which callers
    // compare against directly.
    auto it = std::lower_bound(cells.begin(), cells.end(), symbol, [](const auto& cell, Symbol s) { return cell.first < s; });
    return it != cells.end() && it->first == symbol ? it->second : 0.0;
}

void LayoutSolver::Row::insert(Symbol symbol, double coefficient)
{
    auto it = std::lower_bound(cells.begin(), cells.end(), symbol, [](const auto& cell, Symbol s) { return cell.first < s; });
    if (it != cells.end() && it->first == symbol) {
        it->second += coefficient;
        // A cancelled cell is erased rather than kept as rounding residue, since a later pivot
        // would divide by it.
        if (solverNearZero(it->second))
            cells.erase(it);
    } else if (!solverNearZero(coefficient)) {
        cells.insert(it, { symbol, coefficient });
    }
}

// The other row must not be this one, because the resize below changes the cells being read.
// Example with coefficient 1: {1:2, 3:1} plus {2:1, 3:-1} fills the tail with {2:1} and {3:0.0},
// reports 2 as added and 3 as removed, and squeezes down to {1:2, 2:1}. The sign result covers
// only the cells the other row touched.
bool LayoutSolver::Row::insert(const Row& other, double coefficient, std::vector<Symbol>* added,
    std::vector<Symbol>* removed)
{
    constant += other.constant * coefficient;
    if (other.cells.empty())
        return false;
    // Both cell lists are sorted: merge them from the back into the room
    // made at the end, so a row that has the capacity allocates nothing;
    // cells that come out zero are marked 0.0 (no kept cell is) and
    // squeezed out after.
    bool negative = false;
    auto original = static_cast<std::ptrdiff_t>(cells.size());
    cells.resize(cells.size() + other.cells.size());
    std::ptrdiff_t a = original - 1;
    std::ptrdiff_t b = static_cast<std::ptrdiff_t>(other.cells.size()) - 1;
    std::ptrdiff_t out = static_cast<std::ptrdiff_t>(cells.size()) - 1;
    // While b is not negative, out is at least a + b + 1, so a write never lands on a cell of this
    // row that is still unread. Once b runs out, the remaining front cells are already in place.
    while (b >= 0) {
        const auto& theirs = other.cells[static_cast<size_t>(b)];
        if (a >= 0 && cells[static_cast<size_t>(a)].first > theirs.first) {
            cells[static_cast<size_t>(out--)] = cells[static_cast<size_t>(a--)];
            continue;
        }
        double value = theirs.second * coefficient;
        bool existed = a >= 0 && cells[static_cast<size_t>(a)].first == theirs.first;
        if (existed)
            value += cells[static_cast<size_t>(a--)].second;
        // A new symbol that comes out near zero is reported in neither list, as it was not in the
        // row before and is not after.
        if (solverNearZero(value)) {
            value = 0.0;
            if (existed && removed)
                removed->push_back(theirs.first);
        } else {
            negative |= value < 0.0;
            if (!existed && added)
                added->push_back(theirs.first);
        }
        cells[static_cast<size_t>(out--)] = { theirs.first, value };
        --b;
    }
    // cells[0..a] stayed where they were; the merged tail starts at out + 1.
    auto write = static_cast<size_t>(a + 1);
    // Skips the zero marks; write never passes read, so the copy is safe in place.
    for (auto read = static_cast<size_t>(out + 1); read < cells.size(); ++read)
        if (cells[read].second != 0.0)
            cells[write++] = cells[read];
    cells.resize(write);
    return negative;
}

void LayoutSolver::Row::remove(Symbol symbol)
{
    auto it = std::lower_bound(cells.begin(), cells.end(), symbol, [](const auto& cell, Symbol s) { return cell.first < s; });
    if (it != cells.end() && it->first == symbol)
        cells.erase(it);
}

void LayoutSolver::Row::reverseSign()
{
    constant = -constant;
    for (auto& cell : cells)
        cell.second = -cell.second;
}

// Reads the row as 0 = constant + a·symbol + rest and turns it into symbol = -(constant + rest)/a.
// The symbol must be present, or this divides by zero.
void LayoutSolver::Row::solveFor(Symbol symbol)
{
    double coefficient = -1.0 / coefficientFor(symbol);
    remove(symbol);
    constant *= coefficient;
    for (auto& cell : cells)
        cell.second *= coefficient;
}

void LayoutSolver::Row::solveFor(Symbol lhs, Symbol rhs)
{
    // Turns "lhs = row" into "0 = row - lhs" first, which is the pivot step. For x = 10 + 2s,
    // solving for s gives 10 + 2s - x = 0, then s = -5 + 0.5x.
    insert(lhs, -1.0);
    solveFor(rhs);
}

// The given row must not hold the symbol itself, or it would come straight back. The solver's own
// substitute does the same for tableau rows but also updates the columns; this one suits rows
// outside the index.
bool LayoutSolver::Row::substitute(Symbol symbol, const Row& row)
{
    double coefficient = coefficientFor(symbol);
    if (coefficient == 0.0)
        return false;
    remove(symbol);
    insert(row, coefficient);
    return true;
}

// The solver.

LayoutSolver::Symbol LayoutSolver::newSymbol(SymbolType type)
{
    // Variables always get a fresh number, since callers hold on to them; only internal symbols
    // are recycled. Number 0 is taken from the start by the table's first element, so it can mean
    // "no symbol".
    if (type != SymbolType::External && !m_freeSymbols.empty()) {
        Symbol symbol = m_freeSymbols.back();
        m_freeSymbols.pop_back();
        m_symbolTypes[symbol] = type;
        return symbol;
    }
    m_symbolTypes.push_back(type);
    return static_cast<Symbol>(m_symbolTypes.size() - 1);
}

void LayoutSolver::growIndex()
{
    // The four arrays share one size and rebuild clears them together, so testing one is enough.
    // Rows live behind pointers, so references to them survive this growth.
    if (m_columns.size() < m_symbolTypes.size()) {
        m_columns.resize(m_symbolTypes.size());
        m_rows.resize(m_symbolTypes.size());
        m_movedMarks.resize(m_symbolTypes.size());
        m_moved.resize(m_symbolTypes.size());
    }
}

// The row must already be solved for the basic symbol, which must have no row yet. Columns are
// filled before the row is moved from.
void LayoutSolver::putRow(Symbol basic, Row row)
{
    growIndex();
    for (const auto& [symbol, coefficient] : row.cells)
        m_columns[symbol].push_back(basic);
    m_rows[basic] = std::make_unique<Row>(std::move(row));
    noteMoved(basic);
}

// The basic symbol must have a row. The move is noted here as well as in putRow, because a
// variable left without a row falls back to the value 0.
LayoutSolver::Row LayoutSolver::takeRow(Symbol basic)
{
    Row row = std::move(*m_rows[basic]);
    m_rows[basic].reset();
    noteMoved(basic);
    for (const auto& [symbol, coefficient] : row.cells)
        dropFromColumn(symbol, basic);
    return row;
}

void LayoutSolver::dropFromColumn(Symbol symbol, Symbol basic)
{
    Column& column = m_columns[symbol];
    // From the back: the rows that leave soonest are mostly the ones put
    // last, and a marker of the root's frame sits in very many rows.
    auto it = std::find(column.rbegin(), column.rend(), basic);
    if (it == column.rend())
        return;
    *it = column.back();
    column.pop_back();
}

bool LayoutSolver::indexIsConsistent() const
{
    std::vector<Column> expected(m_columns.size());
    // Going through the basics in ascending order builds each expected column already sorted,
    // ready to compare with sortedColumn. A duplicate or missing entry in a column shows up as a
    // difference.
    for (Symbol basic = 0; basic < m_rows.size(); ++basic) {
        if (!m_rows[basic])
            continue;
        for (const auto& [symbol, coefficient] : m_rows[basic]->cells) {
            if (symbol >= expected.size() || rowFor(symbol))
                return false; // a basic symbol inside a row
            expected[symbol].push_back(basic);
        }
    }
    for (Symbol symbol = 0; symbol < m_columns.size(); ++symbol)
        if (sortedColumn(symbol) != expected[symbol])
            return false;
    return true;
}

std::vector<LayoutSolver::Symbol> LayoutSolver::sortedColumn(Symbol symbol) const
{
    if (symbol >= m_columns.size())
        return {};
    // A copy, so callers can walk it while pivots or substitutions edit the real column.
    std::vector<Symbol> basics = m_columns[symbol];
    std::sort(basics.begin(), basics.end());
    return basics;
}

bool LayoutSolver::takeChangedVariables(std::vector<Variable>& changed)
{
    // Runs an owed rebuild first, so that its "everything moved" result is reported by this call
    // and not the next.
    settle();
    changed.clear();
    auto moved = m_moved.begin() + static_cast<std::ptrdiff_t>(m_movedCount);
    // Marks are cleared even when the list is not handed out; a mark left set would keep that
    // variable from being noted again.
    for (auto it = m_moved.begin(); it != moved; ++it)
        m_movedMarks[*it] = 0;
    bool listed = !m_allMoved;
    m_allMoved = false;
    if (listed)
        changed.assign(m_moved.begin(), moved);
    m_movedCount = 0;
    return listed;
}

LayoutSolver::Variable LayoutSolver::addVariable()
{
    return newSymbol(SymbolType::External);
}

double LayoutSolver::strengthOf(double priority)
{
    // Priority 111 weighs 10 and 999 weighs 10^9. Values between 999 and required are clamped to
    // 999.
    return std::pow(10.0, std::clamp(priority, 1.0, 999.0) / 111.0);
}

bool LayoutSolver::addConstraint(ConstraintId id, Constraint constraint)
{
    if (m_constraints.contains(id))
        removeConstraint(id);
    settle();
    if (insertEntry(id, constraint))
        return true;
    // A refused constraint may leave pivots behind that half take it in;
    // starting again without it is the one sure way back.
    rebuild();
    return false;
}

// Stores the entry only once its row is in the tableau. On false, createRow may already have added
// objective weights and the artificial phase may have pivoted, so the caller has to rebuild.
bool LayoutSolver::insertEntry(ConstraintId id, const Constraint& constraint)
{
    Tag tag;
    Row row = createRow(constraint, tag);
    // Tested before the redundant case below may add the marker, so it tells whether createRow put
    // it in.
    bool marked = row.coefficientFor(tag.marker) != 0.0;
    Symbol subject = chooseSubject(row, tag);
    if (subject == kNoSymbol && allDummies(row)) {
        // Dummies stay at zero, so with nothing else in the row the constant must be zero too.
        // With x = 10 in place, a second x = 10 leaves 0 and is redundant; x = 12 leaves 2 and is
        // refused.
        if (!solverNearZero(row.constant))
            return false;
        // Redundant: it sits on its own marker, which no other row holds.
        if (!marked)
            row.insert(tag.marker, tag.markerCoefficient);
        marked = true;
        subject = tag.marker;
    }
    if (subject == kNoSymbol) {
        if (!addWithArtificialVariable(row))
            return false;
    } else {
        // The subject is replaced in all other rows before its own row goes in, which keeps basic
        // symbols out of the rows.
        row.solveFor(subject);
        substitute(subject, row);
        putRow(subject, std::move(row));
    }
    m_constraints[id] = { constraint, tag, marked };
    optimizeObjective();
    return true;
}

void LayoutSolver::removeConstraint(ConstraintId id)
{
    auto found = m_constraints.find(id);
    if (found == m_constraints.end())
        return;
    if (m_rebuildOwed || !found->second.marked) {
        // Nothing in the rows tells this one's share apart: the rest is
        // solved again, once for any number of removals.
        m_constraints.erase(found);
        m_rebuildOwed = true;
        return;
    }
    eraseEntry(id);
    optimizeObjective();
}

// Expects the id to exist and its marker to be in the rows. It does not optimize the objective;
// callers do, directly or through insertEntry.
void LayoutSolver::eraseEntry(ConstraintId id)
{
    auto found = m_constraints.find(id);
    Tag tag = found->second.tag;
    double priority = found->second.constraint.priority;
    m_constraints.erase(found);
    // The objective's weights go first, while the rows still express the errors the way the
    // objective does.
    if (priority < kRequired) {
        double strength = strengthOf(priority);
        if (typeOf(tag.marker) == SymbolType::Error)
            removeMarkerEffects(tag.marker, strength);
        if (tag.other != kNoSymbol && typeOf(tag.other) == SymbolType::Error)
            removeMarkerEffects(tag.other, strength);
    }
    // A basic marker occurs in no other row, so dropping its row drops the constraint.
    if (rowFor(tag.marker)) {
        (void)takeRow(tag.marker);
        return;
    }
    Symbol leaving = markerLeavingSymbol(tag.marker);
    if (leaving == kNoSymbol)
        return;
    // Pivots the marker into the basis and then does not put its row back: after the substitution
    // nothing refers to the constraint any more.
    Row row = takeRow(leaving);
    row.solveFor(leaving, tag.marker);
    substitute(tag.marker, row);
}

bool LayoutSolver::setConstant(ConstraintId id, double constant)
{
    settle();
    auto found = m_constraints.find(id);
    if (found == m_constraints.end())
        return false;
    Entry& entry = found->second;
    double delta = constant - entry.constraint.constant;
    if (delta == 0.0)
        return true;
    if (!entry.marked) {
        // The first edit of an unmarked equality: solve the rest again and
        // put it back with its marker in, so that this and later edits find
        // the rows it moves. Put back last, it is the one refused when the
        // new constant does not fit.
        Constraint original = entry.constraint;
        // Makes createRow put the marker in. Both versions are copied before the entry is erased,
        // since the entry reference dies with it.
        original.editable = true;
        Constraint changed = original;
        changed.constant = constant;
        m_constraints.erase(found);
        rebuild();
        if (insertEntry(id, changed))
            return true;
        rebuild();
        if (!insertEntry(id, original))
            rebuild();
        return false;
    }
    const Tag tag = entry.tag;
    // A required equality that was redundant sits on its dummy; moving its
    // constant makes a new constraint, so take it out and put it in again.
    if (typeOf(tag.marker) == SymbolType::Dummy && rowFor(tag.marker)) {
        Constraint changed = entry.constraint;
        Constraint original = changed;
        changed.constant = constant;
        eraseEntry(id);
        if (insertEntry(id, changed))
            return true;
        rebuild();
        m_constraints.erase(id);
        if (!insertEntry(id, original))
            rebuild();
        return false;
    }
    entry.constraint.constant = constant;
    // The row as built was 0 = c + ... + k·marker (+ k'·other). Shifting c by
    // delta equals shifting the marker by delta/k wherever it appears.
    auto markFeasibility = [this](Symbol basic, const Row& row) {
        // Only internal symbols must stay non-negative; a variable may go below zero.
        if (row.constant < 0.0 && isRestricted(basic))
            m_infeasible.push_back(basic);
    };
    // For x <= 100, built as -100 + x + s with k = 1, a basic slack reads s = 100 - x. Moving the
    // constant to -80 gives delta 20 and s = 80 - x.
    if (Row* row = m_rows.size() > tag.marker ? m_rows[tag.marker].get() : nullptr) {
        row->constant -= delta / tag.markerCoefficient;
        markFeasibility(tag.marker, *row);
    } else if (Row* other = tag.other != kNoSymbol && m_rows.size() > tag.other ? m_rows[tag.other].get() : nullptr) {
        other->constant -= delta / tag.otherCoefficient;
        markFeasibility(tag.other, *other);
    } else {
        // The marker is non-basic, so its rows carry the shift. An editable x = 50 is solved as x
        // = 50 - d with k = 1; moving the constant from -50 to -80 gives delta -30, and -1 * -30 /
        // 1 raises x to 80.
        for (Symbol basic : sortedColumn(tag.marker)) {
            Row& row = *m_rows[basic];
            double coefficient = row.coefficientFor(tag.marker);
            if (coefficient == 0.0)
                continue;
            row.constant += coefficient * delta / tag.markerCoefficient;
            noteMoved(basic);
            markFeasibility(basic, row);
        }
    }
    if (dualOptimize())
        return true;
    // No feasible basis with the new constant: the constraints conflict.
    entry.constraint.constant = constant - delta;
    rebuild();
    return false;
}

// The entries are moved out first because insertEntry refills m_constraints as it goes. Variables
// keep their numbers, while internal symbols are dealt out afresh, so tags from before are void.
void LayoutSolver::rebuild()
{
    auto entries = std::move(m_constraints);
    m_constraints.clear();
    m_rows.clear();
    m_columns.clear();
    m_infeasible.clear();
    m_objective = Row {};
    m_objectiveMayImprove = false;
    m_rebuildOwed = false;
    m_moved.clear();
    m_movedCount = 0;
    m_movedMarks.clear();
    m_allMoved = true;
    // Every internal symbol is let go, so that rebuilds do not grow the
    // symbol table.
    m_freeSymbols.clear();
    // Pushed from high to low, so newSymbol pops the lowest number first.
    for (Symbol symbol = static_cast<Symbol>(m_symbolTypes.size() - 1); symbol > kNoSymbol; --symbol)
        if (typeOf(symbol) != SymbolType::External)
            m_freeSymbols.push_back(symbol);
    for (auto& [id, entry] : entries)
        (void)insertEntry(id, entry.constraint);
}

void LayoutSolver::settle()
{
    if (m_rebuildOwed)
        rebuild();
}

// Builds 0 = constant + terms + internal symbols. It also adds the error weights to m_objective,
// so it changes the solver before the constraint is accepted.
LayoutSolver::Row LayoutSolver::createRow(const Constraint& constraint, Tag& tag)
{
    Row row;
    row.constant = constraint.constant;
    for (const Term& term : constraint.terms) {
        if (solverNearZero(term.coefficient))
            continue;
        // A basic variable is replaced by its row, so the new row mentions non-basic symbols only.
        if (const Row* basic = rowFor(term.variable))
            row.insert(*basic, term.coefficient);
        else
            row.insert(term.variable, term.coefficient);
    }
    bool required = constraint.priority >= kRequired;
    double strength = required ? 0.0 : strengthOf(constraint.priority);
    if (constraint.relation == Relation::Equal) {
        if (required) {
            // The marker is allocated even when it stays out of the row, so the tag always names
            // one.
            tag.marker = newSymbol(SymbolType::Dummy);
            tag.markerCoefficient = 1.0;
            if (constraint.editable)
                row.insert(tag.marker, 1.0);
        } else {
            // Two non-negative errors split a signed miss: the terms plus constant equal marker
            // minus other. Both carry the same weight, so a miss costs the same in either
            // direction.
            tag.marker = newSymbol(SymbolType::Error);
            tag.other = newSymbol(SymbolType::Error);
            tag.markerCoefficient = -1.0;
            tag.otherCoefficient = 1.0;
            row.insert(tag.marker, -1.0);
            row.insert(tag.other, 1.0);
            m_objective.insert(tag.marker, strength);
            m_objective.insert(tag.other, strength);
        }
    } else {
        // With "<=", expression + slack = 0 keeps the expression at or below zero; with ">=" the
        // slack is subtracted. A non-required one adds an error of the opposite sign that takes up
        // the violation at a cost.
        double coefficient = constraint.relation == Relation::LessThanOrEqual ? 1.0 : -1.0;
        tag.marker = newSymbol(SymbolType::Slack);
        tag.markerCoefficient = coefficient;
        row.insert(tag.marker, coefficient);
        if (!required) {
            tag.other = newSymbol(SymbolType::Error);
            tag.otherCoefficient = -coefficient;
            row.insert(tag.other, -coefficient);
            m_objective.insert(tag.other, strength);
        }
    }
    // A non-negative constant is needed both by the artificial variable, which starts at that
    // value, and by chooseSubject's sign test. The tag keeps the signs from before the flip, which
    // match the constraint's own constant as setConstant shifts it.
    if (row.constant < 0.0)
        row.reverseSign();
    return row;
}

// Picks a symbol the row can be solved for without pivoting. Variables come first since they may
// take either sign. Otherwise the constraint's own new symbol must have a negative coefficient:
// with x = 10, adding x <= 14 gives 4 - s, so s = 4.
LayoutSolver::Symbol LayoutSolver::chooseSubject(const Row& row, const Tag& tag) const
{
    for (const auto& [symbol, coefficient] : row.cells)
        if (typeOf(symbol) == SymbolType::External)
            return symbol;
    auto pivotable = [this](Symbol s) { return s != kNoSymbol && (typeOf(s) == SymbolType::Slack || typeOf(s) == SymbolType::Error); };
    if (pivotable(tag.marker) && row.coefficientFor(tag.marker) < 0.0)
        return tag.marker;
    if (pivotable(tag.other) && row.coefficientFor(tag.other) < 0.0)
        return tag.other;
    return kNoSymbol;
}

bool LayoutSolver::allDummies(const Row& row) const
{
    return std::all_of(row.cells.begin(), row.cells.end(), [this](const auto& cell) { return typeOf(cell.first) == SymbolType::Dummy; });
}

// Finds a feasible start by minimizing an artificial variable equal to the row. With x = 10 fixed,
// x <= 6 gives 4 + s, which cannot go below 4 as s is non-negative, so it is refused. Expects a
// non-negative row constant.
bool LayoutSolver::addWithArtificialVariable(Row& row)
{
    Symbol artificial = newSymbol(SymbolType::Slack);
    putRow(artificial, row);
    Row objective = row;
    // Lets substitute keep this local objective in step with the pivots; the pointer is cleared
    // again before the local goes away.
    m_artificial = &objective;
    optimize(objective);
    m_artificial = nullptr;
    bool success = solverNearZero(objective.constant);
    // The artificial may still be basic, possibly at zero. It is pivoted out for a slack or error
    // so that it can be deleted; dummies may not enter.
    if (rowFor(artificial)) {
        Row basic = takeRow(artificial);
        if (basic.cells.empty())
            return success;
        Symbol entering = kNoSymbol;
        for (const auto& [symbol, coefficient] : basic.cells) {
            if (typeOf(symbol) == SymbolType::Slack || typeOf(symbol) == SymbolType::Error) {
                entering = symbol;
                break;
            }
        }
        if (entering == kNoSymbol)
            return false;
        basic.solveFor(artificial, entering);
        substitute(entering, basic);
        putRow(entering, std::move(basic));
    }
    if (artificial < m_columns.size()) {
        // Edits the rows directly and clears the column afterwards, because dropFromColumn would
        // change the column under the loop. Left in, the artificial could grow above zero later
        // and loosen the constraint.
        for (Symbol basic : m_columns[artificial])
            m_rows[basic]->remove(artificial);
        m_columns[artificial].clear();
    }
    m_objective.remove(artificial);
    return success;
}

// Replaces the symbol in the tableau, the objective and any artificial objective. The row must not
// hold the symbol, as its column is emptied up front.
void LayoutSolver::substitute(Symbol symbol, const Row& row)
{
    growIndex();
    if (!m_columns[symbol].empty()) {
        std::vector<Symbol> basics = sortedColumn(symbol);
        m_columns[symbol].clear();
        std::vector<Symbol> added, removed;
        for (Symbol basic : basics) {
            Row& r = *m_rows[basic];
            noteMoved(basic);
            double coefficient = r.coefficientFor(symbol);
            r.remove(symbol);
            added.clear();
            removed.clear();
            r.insert(row, coefficient, &added, &removed);
            for (Symbol s : added)
                m_columns[s].push_back(basic);
            for (Symbol s : removed)
                dropFromColumn(s, basic);
            // Only queued here; dualOptimize checks the row again, as later pivots may have
            // repaired it.
            if (isRestricted(basic) && r.constant < 0.0)
                m_infeasible.push_back(basic);
        }
    }
    if (double coefficient = m_objective.coefficientFor(symbol); coefficient != 0.0) {
        m_objective.remove(symbol);
        // Untouched cells keep their sign, so an objective that was optimal can improve only if a
        // merged cell came out negative.
        m_objectiveMayImprove |= m_objective.insert(row, coefficient);
    }
    if (m_artificial)
        m_artificial->substitute(symbol, row);
}

void LayoutSolver::optimizeObjective()
{
    if (!m_objectiveMayImprove)
        return;
    optimize(m_objective);
    // Cleared after the pivots, since their substitutions may set it again.
    m_objectiveMayImprove = false;
}

// The objective must be m_objective or the row m_artificial points to: the loop does not update it
// itself but relies on substitute, and would otherwise keep seeing the same entering symbol.
bool LayoutSolver::optimize(Row& objective)
{
    for (;;) {
        Symbol entering = enteringSymbol(objective);
        if (entering == kNoSymbol)
            return true;
        Symbol leaving = leavingSymbol(entering);
        if (leaving == kNoSymbol)
            return false; // unbounded; cannot happen with error-only objectives
        Row row = takeRow(leaving);
        row.solveFor(leaving, entering);
        substitute(entering, row);
        putRow(entering, std::move(row));
    }
}

// Repairs negative restricted rows while keeping the objective optimal. The queue may hold symbols
// that left the basis or recovered, so each is checked when popped.
bool LayoutSolver::dualOptimize()
{
    while (!m_infeasible.empty()) {
        Symbol leaving = m_infeasible.back();
        m_infeasible.pop_back();
        const Row* found = rowFor(leaving);
        if (!found || solverNearZero(found->constant) || found->constant >= 0.0)
            continue;
        Symbol entering = dualEnteringSymbol(*found);
        // The row is negative and no symbol allowed to enter can raise it, so the constraints
        // conflict.
        if (entering == kNoSymbol) {
            m_infeasible.clear();
            return false;
        }
        Row row = takeRow(leaving);
        row.solveFor(leaving, entering);
        substitute(entering, row);
        putRow(entering, std::move(row));
    }
    return true;
}

// Takes the lowest-numbered candidate. Together with the lowest-symbol tie break in leavingSymbol
// this is Bland's rule, which prevents endless cycling.
LayoutSolver::Symbol LayoutSolver::enteringSymbol(const Row& objective) const
{
    for (const auto& [symbol, coefficient] : objective.cells)
        if (typeOf(symbol) != SymbolType::Dummy && coefficient < 0.0)
            return symbol;
    return kNoSymbol;
}

LayoutSolver::Symbol LayoutSolver::dualEnteringSymbol(const Row& row) const
{
    Symbol entering = kNoSymbol;
    double best = std::numeric_limits<double>::max();
    for (const auto& [symbol, coefficient] : row.cells) {
        if (coefficient > 0.0 && typeOf(symbol) != SymbolType::Dummy) {
            // The smallest ratio keeps objective coefficients from going negative. For -6 + 2a +
            // 3b with objective 4a + 9b the ratios are 2 and 3: entering a leaves b at 9 - 6 = 3,
            // while entering b would leave a at 4 - 6 = -2.
            double ratio = m_objective.coefficientFor(symbol) / coefficient;
            if (ratio < best) {
                best = ratio;
                entering = symbol;
            }
        }
    }
    return entering;
}

LayoutSolver::Symbol LayoutSolver::leavingSymbol(Symbol entering) const
{
    Symbol leaving = kNoSymbol;
    double best = std::numeric_limits<double>::max();
    if (entering >= m_columns.size())
        return kNoSymbol;
    // Of equal ratios the lowest basic symbol leaves, whatever the column's order.
    for (Symbol basic : m_columns[entering]) {
        if (!isRestricted(basic))
            continue;
        const Row& row = *m_rows[basic];
        double coefficient = row.coefficientFor(entering);
        if (coefficient < 0.0) {
            // How far the entering symbol can grow before this row reaches zero. For s = 10 - 2e
            // and t = 6 - 3e the limits are 5 and 2, so t leaves; letting s leave would put t at
            // -9.
            double ratio = -row.constant / coefficient;
            if (ratio < best || (ratio == best && basic < leaving)) {
                best = ratio;
                leaving = basic;
            }
        }
    }
    return leaving;
}

// Chooses the row to give up for a marker about to be deleted, so the remaining restricted rows
// stay non-negative. Rows that shrink as the marker grows come first, then rows that shrink as it
// falls, each by smallest ratio. A variable's row is used only when no restricted row holds the
// marker.
LayoutSolver::Symbol LayoutSolver::markerLeavingSymbol(Symbol marker) const
{
    double best1 = std::numeric_limits<double>::max();
    double best2 = best1;
    Symbol first = kNoSymbol, second = kNoSymbol, third = kNoSymbol;
    if (marker >= m_columns.size())
        return kNoSymbol;
    for (Symbol basic : m_columns[marker]) {
        const Row& row = *m_rows[basic];
        double coefficient = row.coefficientFor(marker);
        if (coefficient == 0.0)
            continue;
        if (!isRestricted(basic)) {
            if (third == kNoSymbol || basic > third)
                third = basic;
        } else if (coefficient < 0.0) {
            double ratio = -row.constant / coefficient;
            if (ratio < best1 || (ratio == best1 && basic < first)) {
                best1 = ratio;
                first = basic;
            }
        } else {
            double ratio = row.constant / coefficient;
            if (ratio < best2 || (ratio == best2 && basic < second)) {
                best2 = ratio;
                second = basic;
            }
        }
    }
    return first != kNoSymbol ? first : second != kNoSymbol ? second : third;
}

// Takes back the weight createRow added. If the error is basic, the objective holds its row in its
// place, so that row is subtracted at the same strength.
void LayoutSolver::removeMarkerEffects(Symbol marker, double strength)
{
    if (const Row* row = rowFor(marker))
        m_objective.insert(*row, -strength);
    else
        m_objective.insert(marker, -strength);
    m_objectiveMayImprove = true;
}

}

#include "platform/ui/layout_solver.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sprout::platform {

namespace {

constexpr double kSolverEpsilon = 1.0e-8;

bool solverNearZero(double value)
{
    return value < kSolverEpsilon && -value < kSolverEpsilon;
}

}

// Rows.

double LayoutSolver::Row::coefficientFor(Symbol symbol) const
{
    auto it = std::lower_bound(cells.begin(), cells.end(), symbol, [](const auto& cell, Symbol s) { return cell.first < s; });
    return it != cells.end() && it->first == symbol ? it->second : 0.0;
}

void LayoutSolver::Row::insert(Symbol symbol, double coefficient)
{
    auto it = std::lower_bound(cells.begin(), cells.end(), symbol, [](const auto& cell, Symbol s) { return cell.first < s; });
    if (it != cells.end() && it->first == symbol) {
        it->second += coefficient;
        if (solverNearZero(it->second))
            cells.erase(it);
    } else if (!solverNearZero(coefficient)) {
        cells.insert(it, { symbol, coefficient });
    }
}

void LayoutSolver::Row::insert(const Row& other, double coefficient, std::vector<Symbol>* added,
    std::vector<Symbol>* removed)
{
    constant += other.constant * coefficient;
    // Both cell lists are sorted: merge them in one pass.
    std::vector<std::pair<Symbol, double>> merged;
    merged.reserve(cells.size() + other.cells.size());
    auto a = cells.begin();
    auto b = other.cells.begin();
    while (a != cells.end() || b != other.cells.end()) {
        if (b == other.cells.end() || (a != cells.end() && a->first < b->first)) {
            merged.push_back(*a++);
        } else if (a == cells.end() || b->first < a->first) {
            double value = b->second * coefficient;
            if (!solverNearZero(value)) {
                merged.emplace_back(b->first, value);
                if (added)
                    added->push_back(b->first);
            }
            ++b;
        } else {
            double value = a->second + b->second * coefficient;
            if (!solverNearZero(value))
                merged.emplace_back(a->first, value);
            else if (removed)
                removed->push_back(a->first);
            ++a;
            ++b;
        }
    }
    cells = std::move(merged);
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
    insert(lhs, -1.0);
    solveFor(rhs);
}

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
    m_symbolTypes.push_back(type);
    return static_cast<Symbol>(m_symbolTypes.size() - 1);
}

void LayoutSolver::growIndex()
{
    if (m_columns.size() < m_symbolTypes.size()) {
        m_columns.resize(m_symbolTypes.size());
        m_rows.resize(m_symbolTypes.size());
    }
}

void LayoutSolver::putRow(Symbol basic, Row row)
{
    growIndex();
    for (const auto& [symbol, coefficient] : row.cells)
        m_columns[symbol].push_back(basic);
    m_rows[basic] = std::make_unique<Row>(std::move(row));
}

LayoutSolver::Row LayoutSolver::takeRow(Symbol basic)
{
    Row row = std::move(*m_rows[basic]);
    m_rows[basic].reset();
    for (const auto& [symbol, coefficient] : row.cells)
        dropFromColumn(symbol, basic);
    return row;
}

void LayoutSolver::dropFromColumn(Symbol symbol, Symbol basic)
{
    Column& column = m_columns[symbol];
    auto it = std::find(column.begin(), column.end(), basic);
    if (it == column.end())
        return;
    *it = column.back();
    column.pop_back();
}

bool LayoutSolver::indexIsConsistent() const
{
    std::vector<Column> expected(m_columns.size());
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
    std::vector<Symbol> basics = m_columns[symbol];
    std::sort(basics.begin(), basics.end());
    return basics;
}

LayoutSolver::Variable LayoutSolver::addVariable()
{
    return newSymbol(SymbolType::External);
}

double LayoutSolver::value(Variable variable) const
{
    const Row* row = rowFor(variable);
    return row ? row->constant : 0.0;
}

double LayoutSolver::strengthOf(double priority)
{
    return std::pow(10.0, std::clamp(priority, 1.0, 999.0) / 111.0);
}

bool LayoutSolver::addConstraint(ConstraintId id, Constraint constraint)
{
    if (m_constraints.contains(id))
        removeConstraint(id);
    if (insertEntry(id, constraint))
        return true;
    // A refused constraint may leave pivots behind that half take it in;
    // starting again without it is the one sure way back.
    rebuild();
    return false;
}

bool LayoutSolver::insertEntry(ConstraintId id, const Constraint& constraint)
{
    Tag tag;
    Row row = createRow(constraint, tag);
    Symbol subject = chooseSubject(row, tag);
    if (subject == kNoSymbol && allDummies(row)) {
        if (!solverNearZero(row.constant))
            return false;
        subject = tag.marker;
    }
    if (subject == kNoSymbol) {
        if (!addWithArtificialVariable(row))
            return false;
    } else {
        row.solveFor(subject);
        substitute(subject, row);
        putRow(subject, std::move(row));
    }
    m_constraints[id] = { constraint, tag };
    optimize(m_objective);
    return true;
}

void LayoutSolver::removeConstraint(ConstraintId id)
{
    auto found = m_constraints.find(id);
    if (found == m_constraints.end())
        return;
    eraseEntry(id);
    optimize(m_objective);
}

void LayoutSolver::eraseEntry(ConstraintId id)
{
    auto found = m_constraints.find(id);
    Tag tag = found->second.tag;
    double priority = found->second.constraint.priority;
    m_constraints.erase(found);
    if (priority < kRequired) {
        double strength = strengthOf(priority);
        if (typeOf(tag.marker) == SymbolType::Error)
            removeMarkerEffects(tag.marker, strength);
        if (tag.other != kNoSymbol && typeOf(tag.other) == SymbolType::Error)
            removeMarkerEffects(tag.other, strength);
    }
    if (rowFor(tag.marker)) {
        (void)takeRow(tag.marker);
        return;
    }
    Symbol leaving = markerLeavingSymbol(tag.marker);
    if (leaving == kNoSymbol)
        return;
    Row row = takeRow(leaving);
    row.solveFor(leaving, tag.marker);
    substitute(tag.marker, row);
}

bool LayoutSolver::setConstant(ConstraintId id, double constant)
{
    auto found = m_constraints.find(id);
    if (found == m_constraints.end())
        return false;
    Entry& entry = found->second;
    double delta = constant - entry.constraint.constant;
    if (delta == 0.0)
        return true;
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
        if (row.constant < 0.0 && isRestricted(basic))
            m_infeasible.push_back(basic);
    };
    if (Row* row = m_rows.size() > tag.marker ? m_rows[tag.marker].get() : nullptr) {
        row->constant -= delta / tag.markerCoefficient;
        markFeasibility(tag.marker, *row);
    } else if (Row* other = tag.other != kNoSymbol && m_rows.size() > tag.other ? m_rows[tag.other].get() : nullptr) {
        other->constant -= delta / tag.otherCoefficient;
        markFeasibility(tag.other, *other);
    } else {
        for (Symbol basic : sortedColumn(tag.marker)) {
            Row& row = *m_rows[basic];
            double coefficient = row.coefficientFor(tag.marker);
            if (coefficient == 0.0)
                continue;
            row.constant += coefficient * delta / tag.markerCoefficient;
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

void LayoutSolver::rebuild()
{
    auto entries = std::move(m_constraints);
    m_constraints.clear();
    m_rows.clear();
    m_columns.clear();
    m_infeasible.clear();
    m_objective = Row {};
    for (auto& [id, entry] : entries)
        (void)insertEntry(id, entry.constraint);
}

LayoutSolver::Row LayoutSolver::createRow(const Constraint& constraint, Tag& tag)
{
    Row row;
    row.constant = constraint.constant;
    for (const Term& term : constraint.terms) {
        if (solverNearZero(term.coefficient))
            continue;
        if (const Row* basic = rowFor(term.variable))
            row.insert(*basic, term.coefficient);
        else
            row.insert(term.variable, term.coefficient);
    }
    bool required = constraint.priority >= kRequired;
    double strength = required ? 0.0 : strengthOf(constraint.priority);
    if (constraint.relation == Relation::Equal) {
        if (required) {
            tag.marker = newSymbol(SymbolType::Dummy);
            tag.markerCoefficient = 1.0;
            row.insert(tag.marker, 1.0);
        } else {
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
    if (row.constant < 0.0)
        row.reverseSign();
    return row;
}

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

bool LayoutSolver::addWithArtificialVariable(Row& row)
{
    Symbol artificial = newSymbol(SymbolType::Slack);
    putRow(artificial, row);
    Row objective = row;
    m_artificial = &objective;
    optimize(objective);
    m_artificial = nullptr;
    bool success = solverNearZero(objective.constant);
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
        for (Symbol basic : m_columns[artificial])
            m_rows[basic]->remove(artificial);
        m_columns[artificial].clear();
    }
    m_objective.remove(artificial);
    return success;
}

void LayoutSolver::substitute(Symbol symbol, const Row& row)
{
    growIndex();
    if (!m_columns[symbol].empty()) {
        std::vector<Symbol> basics = sortedColumn(symbol);
        m_columns[symbol].clear();
        std::vector<Symbol> added, removed;
        for (Symbol basic : basics) {
            Row& r = *m_rows[basic];
            double coefficient = r.coefficientFor(symbol);
            r.remove(symbol);
            added.clear();
            removed.clear();
            r.insert(row, coefficient, &added, &removed);
            for (Symbol s : added)
                m_columns[s].push_back(basic);
            for (Symbol s : removed)
                dropFromColumn(s, basic);
            if (isRestricted(basic) && r.constant < 0.0)
                m_infeasible.push_back(basic);
        }
    }
    m_objective.substitute(symbol, row);
    if (m_artificial)
        m_artificial->substitute(symbol, row);
}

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

bool LayoutSolver::dualOptimize()
{
    while (!m_infeasible.empty()) {
        Symbol leaving = m_infeasible.back();
        m_infeasible.pop_back();
        const Row* found = rowFor(leaving);
        if (!found || solverNearZero(found->constant) || found->constant >= 0.0)
            continue;
        Symbol entering = dualEnteringSymbol(*found);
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
            double ratio = -row.constant / coefficient;
            if (ratio < best || (ratio == best && basic < leaving)) {
                best = ratio;
                leaving = basic;
            }
        }
    }
    return leaving;
}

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

void LayoutSolver::removeMarkerEffects(Symbol marker, double strength)
{
    if (const Row* row = rowFor(marker))
        m_objective.insert(*row, -strength);
    else
        m_objective.insert(marker, -strength);
}

}

// Every picture the code names is one the resources hold: a name a screen
// asks for by text, through a constant, a table, a helper's parameter or a
// format ("group_menu_%ld@2x": some picture of that form) finds a file, so
// no screen draws the grey stand-in of a missing picture.
#include "shell_test_support.h"

#include "platform/foundation/paths.h"
#include "platform/ui/image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <tuple>
#include <vector>

using namespace sprout;

namespace {

// Text of nothing but white space gives an empty string; the early return matters because
// find_first_not_of then has no position to cut from.
std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Past the string or character literal that opens at `at`.
size_t pastQuoted(const std::string& text, size_t at)
{
    const char quote = text[at];
    // A backslash skips the character after it, so an escaped quote inside a literal does not end
    // it.
    for (++at; at < text.size() && text[at] != quote; ++at)
        if (text[at] == '\\')
            ++at;
    // This is the index of the closing quote itself, so the step of the caller's own loop moves
    // past it. An unclosed literal runs to the end of the text.
    return at;
}

// The top-level pieces of `text` between separators `at` says start one
// (commas of an argument list, the parts of a sum); brackets and literals
// keep theirs.
template<typename Split>
std::vector<std::string> splitTopLevel(const std::string& text, Split splitsAt)
{
    // Split at commas, the text f(a, b), "c,d" gives two pieces, f(a, b) and "c,d": the first
    // comma is inside brackets and the last inside a literal.
    std::vector<std::string> pieces;
    int depth = 0;
    size_t start = 0;
    for (size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"' || c == '\'') {
            at = pastQuoted(text, at);
        } else if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            --depth;
        } else if (depth == 0) {
            // The callback answers with the width of the separator, 0 for none, and is asked only
            // outside brackets and literals.
            if (size_t width = splitsAt(text, at)) {
                pieces.push_back(trimmed(text.substr(start, at - start)));
                start = at + width;
                // The loop adds one more, so a separator of width 1 needs no extra step.
                at += width - 1;
            }
        }
    }
    // The last piece is added even when empty, so empty text gives one empty piece and not none.
    pieces.push_back(trimmed(text.substr(start)));
    return pieces;
}

// The arguments of the call whose opening parenthesis is at `open`.
std::vector<std::string> argumentsAt(const std::string& text, size_t open)
{
    int depth = 0;
    for (size_t at = open; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"' || c == '\'') {
            at = pastQuoted(text, at);
        } else if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if ((c == ')' || c == ']' || c == '}') && --depth == 0) {
            // The opening parenthesis was the first to raise the depth, so reaching 0 means its
            // partner. Empty brackets return early, since splitting them would give one empty
            // argument.
            auto inside = text.substr(open + 1, at - open - 1);
            if (trimmed(inside).empty())
                return {};
            return splitTopLevel(inside, [](const std::string& t, size_t i) -> size_t { return t[i] == ',' ? 1 : 0; });
        }
    }
    // A call that is not closed looks the same to callers as one without arguments.
    return {};
}

// The text from the brace at "open" to its partner, both included. Curly brackets alone are
// counted. An unclosed brace, or a position of npos from a failed search, gives an empty string.
std::string bracedSpan(const std::string& text, size_t open)
{
    int depth = 0;
    for (size_t at = open; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"' || c == '\'')
            at = pastQuoted(text, at);
        else if (c == '{')
            ++depth;
        else if (c == '}' && --depth == 0)
            return text.substr(open, at - open + 1);
    }
    return {};
}

// The content of an expression that is one string literal from end to end, with escapes left as
// written. Something like "a" + b is no single literal and gives nullopt, so it is taken apart
// elsewhere.
std::optional<std::string> wholeLiteral(const std::string& expression)
{
    static const std::regex literal(R"re(^(?:u8)?"((?:[^"\\]|\\.)*)"$)re");
    std::smatch match;
    if (std::regex_match(expression, match, literal))
        return match[1].str();
    return std::nullopt;
}

// The contents of the string literals in the text, in order and at whatever depth of brackets.
std::vector<std::string> literalsIn(const std::string& text)
{
    std::vector<std::string> found;
    for (size_t at = 0; at < text.size(); ++at) {
        // Character literals are stepped over first, or a quote mark written as a character would
        // seem to open a string.
        if (text[at] == '\'') {
            at = pastQuoted(text, at);
        } else if (text[at] == '"') {
            const size_t end = pastQuoted(text, at);
            found.push_back(text.substr(at + 1, end - at - 1));
            at = end;
        }
    }
    return found;
}

bool isWordCharacter(char c)
{
    // The cast keeps bytes above 127, as in UTF-8 text, from reaching isalnum as negative numbers,
    // for which its behaviour is undefined.
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Where `word` stands in `text` as a whole word.
std::vector<size_t> wordsAt(const std::string& text, const std::string& word)
{
    // The places come in rising order, which forwardsLookup relies on to stop early.
    std::vector<size_t> places;
    for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
        // Letters, digits and underscores on either side rule a match out, so icon is not found in
        // icons or tab_icon, but is found in row.icon and Row::icon.
        const bool startsWord = at == 0 || !isWordCharacter(text[at - 1]);
        const bool endsWord = at + word.size() >= text.size() || !isWordCharacter(text[at + word.size()]);
        if (startsWord && endsWord)
            places.push_back(at);
    }
    return places;
}

// The answer may be the text's size, so callers compare it before reading a character there.
size_t skipSpace(const std::string& text, size_t at)
{
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    return at;
}

// The closing bracket that matches the opening one at `open`.
size_t matching(const std::string& text, size_t open)
{
    int depth = 0;
    for (size_t at = open; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '"' || c == '\'')
            at = pastQuoted(text, at);
        else if (c == '(' || c == '[' || c == '{')
            ++depth;
        else if ((c == ')' || c == ']' || c == '}') && --depth == 0)
            return at;
    }
    // Callers must test for npos before going on from the result: adding one to it wraps round to
    // 0.
    return std::string::npos;
}

// The identifier that ends just before `end`.
std::string identifierBefore(const std::string& text, size_t end)
{
    // In front of a parenthesis this gives the name of the function. After a lambda's closing
    // bracket there is no word character, so the answer is empty, which passedAs takes as the sign
    // of a lambda.
    size_t stop = end;
    while (stop > 0 && std::isspace(static_cast<unsigned char>(text[stop - 1])))
        --stop;
    size_t start = stop;
    while (start > 0 && isWordCharacter(text[start - 1]))
        --start;
    return text.substr(start, stop - start);
}

// Past what may stand between a function's parameters and its body
// ("const", "override", "-> type", a constructor's list); npos when no
// body follows (a declaration or a call).
size_t bodyAfterParameters(const std::string& text, size_t close)
{
    // For f(int a) const { the answer is the brace; for f(a); or f(a) + b it is npos.
    for (size_t at = close + 1; at < text.size(); ++at) {
        const char c = text[at];
        if (c == '{')
            return at;
        if (c == ';' || c == ')' || c == ',' || c == '}' || c == '=' || c == '"' || c == '.' || c == '?' || c == '+')
            return std::string::npos;
        // A bracketed group such as the one after noexcept, or an entry of a constructor's list,
        // is jumped over whole, so the characters inside it do not end the search.
        if (c == '(' || c == '[')
            at = matching(text, at);
        // Without this test the loop's step would turn npos into 0 and scan the text again from
        // its start.
        if (at == std::string::npos)
            return std::string::npos;
    }
    return std::string::npos;
}

// Reads an expression the code hands a picture lookup back to the names it
// can take. A part read from a number ("std::to_string(i)", "%ld") stands
// as "*": the name is a pattern. What cannot be read back is kept, with
// its file, in `unread`.
class NameReader {
public:
    explicit NameReader(std::map<std::string, std::string> sources)
        : m_sources(std::move(sources))
    {
    }

    // Besides plain names this can hold patterns with "*" and the empty string, which a branch
    // meaning no picture leaves here.
    std::set<std::string> names;
    // An entry is an expression with its file. Trial readings in givenTo and passedAs restore an
    // earlier copy when they come to nothing, so a failed guess need not stay here.
    std::set<std::string> unread;

    // Reads the names handed to each lookup; a lookup that hands its own
    // parameter on to another is read at its callers.
    void readCalls(const std::vector<std::string>& lookups)
    {
        // The whole list goes along with each name, because one lookup may hand its parameter to
        // another.
        for (const auto& callee : lookups)
            readCalls(callee, lookups);
    }

    void readCalls(const std::string& callee, const std::vector<std::string>& lookups)
    {
        // The search is by text, so it meets declarations and definitions as well as calls. Those,
        // and calls inside a lookup that pass on its parameter, are left out below; of a real call
        // the first argument is read.
        for (const auto& [file, text] : m_sources) {
            for (size_t at : wordsAt(text, callee)) {
                const size_t open = skipSpace(text, at + callee.size());
                if (open >= text.size() || text[open] != '(')
                    continue;
                const auto arguments = argumentsAt(text, open);
                if (arguments.empty() || declaresParameter(arguments.front()) || forwardsLookup(text, at, arguments.front(), lookups))
                    continue;
                for (const auto& name : read(arguments.front(), file, 0))
                    names.insert(name);
            }
        }
    }

private:
    // Source text by path. The readers look things up across files here, and readInBody replaces
    // one entry for the length of a reading.
    std::map<std::string, std::string> m_sources;

    // Whether the call at `at` sits in the body of a lookup and hands on
    // that lookup's parameter.
    static bool forwardsLookup(const std::string& text, size_t at, const std::string& argument, const std::vector<std::string>& lookups)
    {
        // A bare identifier, or one wrapped in std::string or std::string_view, counts as handing
        // on. An argument such as prefix + name does not match and is read like other expressions.
        static const std::regex wrapped(R"re(^(?:std::string(?:_view)?\()?(\w+)\)?$)re");
        std::smatch match;
        if (!std::regex_match(argument, match, wrapped))
            return false;
        for (const auto& lookup : lookups) {
            for (size_t place : wordsAt(text, lookup)) {
                // A body that encloses the call must begin before it, and the places are in rising
                // order, so the rest can be left.
                if (place >= at)
                    break;
                const size_t open = skipSpace(text, place + lookup.size());
                if (open >= text.size() || text[open] != '(')
                    continue;
                const size_t close = matching(text, open);
                const size_t body = close == std::string::npos ? close : bodyAfterParameters(text, close);
                // Calls and declarations have no body and are passed over, as is a body that
                // starts after the call or closes before it.
                if (body == std::string::npos || body > at || matching(text, body) < at)
                    continue;
                // The body encloses the call; what remains is whether the argument is named in
                // that function's parameter list. If it is a local variable instead, the call is
                // read as usual.
                if (!wordsAt(text.substr(open, close - open), match[1].str()).empty())
                    return true;
            }
        }
        return false;
    }

    // Tells a declared parameter from a passed value by its shape: const std::string& name and int
    // index = 0 match, a lone name or a literal does not. Text containing "::k" is taken as a
    // value whatever its shape.
    static bool declaresParameter(const std::string& argument)
    {
        static const std::regex parameter(R"re(^(?:const\s+)?[\w:<>]+(?:\s*[*&]+\s*|\s+)\w+(?:\s*=.*)?$)re");
        return std::regex_match(argument, parameter) && argument.find("::k") == std::string::npos;
    }

    // Records the expression and gives back an empty set, the sign of failure throughout the
    // reader, so callers can return this call directly.
    std::set<std::string> unreadable(const std::string& expression, const std::string& file)
    {
        unread.insert(expression + " (" + file + ")");
        return {};
    }

    // The files to look in for what `file` uses: itself and its header or
    // source; then, when `everywhere`, every other (for a constant, or a
    // helper of the shared code), else those of its own folder.
    std::vector<std::string> nearFirst(const std::string& file, bool everywhere = true) const
    {
        // For src/app/a/b.cpp the stem is src/app/a/b, which finds b.h, and the folder is
        // src/app/a/. The order counts: the file itself comes first, and givenTo and fieldValues
        // stop at the nearest file that yields a name.
        const std::string stem = file.substr(0, file.rfind('.'));
        const std::string folder = file.substr(0, file.rfind('/') + 1);
        std::vector<std::string> files { file };
        for (const char* extension : { ".h", ".cpp" })
            if (m_sources.count(stem + extension) && stem + extension != file)
                files.push_back(stem + extension);
        for (const auto& [other, text] : m_sources) {
            // The second condition keeps files of deeper folders out: after the folder's own part
            // no further slash may follow.
            const bool near = other.starts_with(folder) && other.find('/', folder.size()) == std::string::npos;
            if ((everywhere || near) && std::find(files.begin(), files.end(), other) == files.end())
                files.push_back(other);
        }
        return files;
    }

    // What a file holds may be called from anywhere: the kit's, the
    // platform's and the shared screens' helpers.
    static bool sharedCode(const std::string& file)
    {
        return file.starts_with("src/kit/") || file.starts_with("src/platform/") || file.starts_with("src/app/common/")
            || file.starts_with("src/core/");
    }

    // Gives the set of names an expression can take by testing its form from the outside in:
    // brackets, literal, list, known wrappers, format, choice, sum, and last a name to look up
    // elsewhere. The parts are read by this same method, one level deeper.
    std::set<std::string> read(std::string expression, const std::string& file, int depth)
    {
        expression = trimmed(expression);
        // Reading follows names to their definitions and callers, which can lead round in a
        // circle; the limit ends such a chain and reports where it stopped.
        if (depth > 6)
            return unreadable(expression, file);
        // The outer pair is removed only if the first parenthesis closes at the last character. In
        // (a) + (b) it closes earlier, so the brackets stay and the sum is split further down.
        while (expression.size() > 2 && expression.front() == '(' && bracedFromParen(expression) == expression.size() - 1)
            expression = trimmed(expression.substr(1, expression.size() - 2));
        if (auto literal = wholeLiteral(expression))
            return { *literal };
        // A braced list stands for a set of candidates, so its literals are taken at whatever
        // depth they stand.
        if (!expression.empty() && expression.front() == '{') {
            auto literals = literalsIn(expression);
            return std::set<std::string>(literals.begin(), literals.end());
        }
        static const std::regex wrapped(R"re(^(?:std::string(?:_view)?|std::move|platform::localizedString)\((.*)\)$)re");
        std::smatch match;
        // A wrapper is looked through only with a single argument; std::string called with a count
        // and a character falls on to the later forms.
        if (std::regex_match(expression, match, wrapped) && argumentsAt(expression, expression.find('(')).size() == 1)
            return read(match[1].str(), file, depth + 1);
        // An expression that is itself a lookup yields a picture, and the name behind it is that
        // call's first argument.
        static const std::regex lookup(R"re(^(?:\w+::)*(?:appImageNamed|imageNamed)\((.*)\)$)re");
        if (std::regex_match(expression, match, lookup))
            return read(argumentsAt(expression, expression.find('(')).front(), file, depth + 1);
        static const std::regex number(R"re(^std::to_string\(.*\)$)re");
        if (std::regex_match(expression, number))
            return { "*" };
        static const std::regex format(R"re(^(?:stringWithFormat|std::format)\((.*)\)$)re");
        if (std::regex_match(expression, format))
            return readFormat(argumentsAt(expression, expression.find('(')), file, depth);

        // A choice: the names of both branches; the second may choose again.
        auto choice = splitTopLevel(expression, [](const std::string& t, size_t i) -> size_t { return t[i] == '?' ? 1 : 0; });
        if (choice.size() >= 2) {
            // The condition is dropped and the text taken from the first branch on, with later
            // question marks left in. For a ? "x" : b ? "y" : "z" this is "x" : b ? "y" : "z".
            const std::string rest = trimmed(expression.substr(expression.find(choice[1], choice[0].size())));
            auto branches = splitTopLevel(rest, [](const std::string& t, size_t i) -> size_t {
                // The colons of a "::" do not separate branches.
                const bool scope = (i + 1 < t.size() && t[i + 1] == ':') || (i > 0 && t[i - 1] == ':');
                return t[i] == ':' && !scope ? 1 : 0;
            });
            if (branches.size() < 2)
                return unreadable(expression, file);
            // Everything after the first separating colon is read as one expression, so b ? "y" :
            // "z" is a choice again and the result is x, y and z.
            const size_t firstColon = rest.find(branches[1], branches[0].size());
            auto names = read(branches[0], file, depth + 1);
            auto other = read(rest.substr(firstColon), file, depth + 1);
            names.insert(other.begin(), other.end());
            return names;
        }
        // A sum: every name each part can take, one after another.
        auto parts = splitTopLevel(expression, [](const std::string& t, size_t i) -> size_t { return t[i] == '+' ? 1 : 0; });
        // The sum comes after the choice because + binds tighter than ?:, so a plus inside a
        // branch belongs to that branch.
        if (parts.size() > 1) {
            // Starting from one empty name, each part multiplies the set: "tab_" + (on ? "a" :
            // "b") + std::to_string(i) becomes tab_a* and tab_b*.
            std::set<std::string> names { "" };
            for (const auto& part : parts) {
                auto tails = read(part, file, depth + 1);
                // One part that cannot be read spoils the whole sum, since a name with a gap in it
                // could not be checked.
                if (tails.empty())
                    return {};
                std::set<std::string> longer;
                for (const auto& head : names)
                    for (const auto& tail : tails)
                        longer.insert(head + tail);
                names = std::move(longer);
            }
            return names;
        }
        return readName(expression, file, depth);
    }

    // The index of the parenthesis that closes the first one opened. When there is none, npos
    // differs from the last index in the caller's test and the brackets stay on.
    static size_t bracedFromParen(const std::string& text)
    {
        int depth = 0;
        for (size_t at = 0; at < text.size(); ++at) {
            if (text[at] == '"' || text[at] == '\'')
                at = pastQuoted(text, at);
            else if (text[at] == '(')
                ++depth;
            else if (text[at] == ')' && --depth == 0)
                return at;
        }
        return std::string::npos;
    }

    // Fills the fields of a printf format: numbers become "*", and %s or %@ take the names their
    // argument can have. With group_menu_%ld@2x the result is group_menu_*@2x.
    std::set<std::string> readFormat(const std::vector<std::string>& arguments, const std::string& file, int depth)
    {
        if (arguments.empty())
            return unreadable("a format", file);
        // The format may itself be a choice or a constant, so it can have several values, and each
        // is filled in turn.
        std::set<std::string> formats = read(arguments.front(), file, depth + 1);
        std::set<std::string> names;
        for (const auto& format : formats) {
            std::set<std::string> filled { "" };
            // Argument 0 is the format, so the fields count from 1. The index advances for number
            // fields too, which keeps a later %s on its own argument.
            size_t argument = 1;
            static const std::regex field(R"re(%[-+ #0-9.]*(?:l|ll|z|h)?([dius@]))re");
            std::string rest = format;
            std::smatch match;
            while (std::regex_search(rest, match, field)) {
                std::set<std::string> values { "*" };
                if (match[1].str() == "s" || match[1].str() == "@")
                    values = argument < arguments.size() ? read(arguments[argument], file, depth + 1) : std::set<std::string> { "*" };
                ++argument;
                // Each name so far is extended by the text before the field and by each value, so
                // two values for one field double the set.
                std::set<std::string> longer;
                for (const auto& head : filled)
                    for (const auto& value : values)
                        longer.insert(head + match.prefix().str() + value);
                filled = std::move(longer);
                // The match points into "rest", so the prefix has to be used up before this line
                // replaces the text.
                rest = match.suffix().str();
            }
            // What follows the last field is added here; a format without fields comes through
            // unchanged.
            for (const auto& head : filled)
                names.insert(head + rest);
        }
        return names;
    }

    // A constant, a table, a table's field, a parameter, a member or a
    // local variable, or a function's result.
    std::set<std::string> readName(const std::string& expression, const std::string& file, int depth)
    {
        // These forms are tried in the order of the tests below. A constant would also match the
        // plain variable form, so it has to be tested first.
        static const std::regex constant(R"re(^(?:\w+::)*(k[A-Z]\w*)$)re");
        // An element is read by the name of its table alone. The index is ignored, so the whole
        // table's names are candidates.
        static const std::regex element(R"re(^(?:\w+::)*(\w+)(?:\[[^\]]*\])+$)re");
        static const std::regex field(R"re(^(?:\*)?(?:\w+::)*\w+(?:\[[^\]]*\])*(?:\.|->)(\w+)$)re");
        static const std::regex variable(R"re(^(?:\*)?(\w+)$)re");
        static const std::regex result(R"re(^(?:\w+::)*(\w+)\((.*)\)$)re");
        std::smatch match;
        if (std::regex_match(expression, match, constant) || std::regex_match(expression, match, element)) {
            auto names = givenTo(match[1].str(), file, depth);
            return names.empty() ? unreadable(expression, file) : names;
        }
        if (std::regex_match(expression, match, field)) {
            auto names = fieldValues(match[1].str(), file, depth);
            return names.empty() ? unreadable(expression, file) : names;
        }
        if (std::regex_match(expression, match, variable)) {
            // A bare word is first taken for a parameter and looked up at the callers; only when
            // that yields nothing is it taken for a variable or member and searched for values
            // given to it.
            auto names = passedAs(match[1].str(), file, depth);
            if (names.empty())
                names = givenTo(match[1].str(), file, depth);
            return names.empty() ? unreadable(expression, file) : names;
        }
        if (std::regex_match(expression, match, result)) {
            auto names = returnedBy(match[1].str(), file, depth);
            return names.empty() ? unreadable(expression, file) : names;
        }
        return unreadable(expression, file);
    }

    // What a constant, table, member or variable is given where it is
    // defined or assigned: "NAME = expr", "NAME { ... }", "NAME(expr)" in a
    // constructor's list, "NAME.push_back(expr)", "NAME.insert(at, { ... })".
    std::set<std::string> givenTo(const std::string& name, const std::string& file, int depth)
    {
        std::set<std::string> names;
        // A constant may be defined anywhere; a member or local variable
        // lives in its own file and header.
        const bool constant = name.size() > 1 && name[0] == 'k' && std::isupper(static_cast<unsigned char>(name[1]));
        auto files = nearFirst(file, constant);
        if (!constant)
            files.resize(std::min<size_t>(files.size(), 2));
        for (const auto& source : files) {
            const std::string& text = m_sources.at(source);
            for (size_t at : wordsAt(text, name)) {
                // Another object's member of that name is another thing,
                // but for the members of this class ("m_…"), which its
                // makers may set.
                const bool member = name.starts_with("m_");
                if (at > 0 && (text[at - 1] == ':' || (!member && (text[at - 1] == '.' || text[at - 1] == '>'))))
                    continue;
                size_t after = skipSpace(text, at + name.size());
                // Steps over the brackets of a declared array or an indexed assignment, so that
                // names[] = { and names[2] = are both seen as giving a value.
                while (after < text.size() && text[after] == '[') {
                    after = matching(text, after);
                    if (after == std::string::npos)
                        break;
                    after = skipSpace(text, after + 1);
                }
                // An unclosed bracket above leaves npos here, which is turned away by the same
                // test.
                if (after >= text.size())
                    continue;
                // A buffer a format is printed into.
                if (at >= 9 && text.compare(at - 9, 9, "snprintf(") == 0) {
                    // The character before the name is the opening parenthesis. The buffer and its
                    // size are the first two arguments, so the format begins at the third:
                    // snprintf(name, sizeof(name), "tab_%d", i) gives tab_*.
                    auto arguments = argumentsAt(text, at - 1);
                    if (arguments.size() >= 3) {
                        auto read = readFormat(std::vector<std::string>(arguments.begin() + 2, arguments.end()), source, depth + 1);
                        names.insert(read.begin(), read.end());
                    }
                    continue;
                }
                // Sixteen characters are enough to recognise the longest beginning tested below,
                // .emplace_back( with fourteen.
                const std::string rest = text.substr(after, 16);
                std::vector<std::string> values;
                if (rest[0] == '{') {
                    for (const auto& literal : literalsIn(bracedSpan(text, after)))
                        names.insert(literal);
                    continue;
                }
                // A second equals sign makes it a comparison, which gives the name no value.
                if (rest[0] == '=' && rest.size() > 1 && rest[1] != '=') {
                    const size_t start = skipSpace(text, after + 1);
                    if (start < text.size() && text[start] == '{') {
                        for (const auto& literal : literalsIn(bracedSpan(text, start)))
                            names.insert(literal);
                        continue;
                    }
                    // The value runs to the semicolon that ends the statement. Literals and
                    // bracketed parts are jumped over, so a semicolon inside a string or a lambda
                    // does not cut it short.
                    size_t stop = start;
                    for (; stop < text.size() && text[stop] != ';'; ++stop) {
                        if (text[stop] == '"' || text[stop] == '\'')
                            stop = pastQuoted(text, stop);
                        else if (text[stop] == '(' || text[stop] == '[' || text[stop] == '{')
                            stop = matching(text, stop);
                        // Tested before the loop's step, which would otherwise wrap npos round to
                        // the start of the text.
                        if (stop == std::string::npos)
                            break;
                    }
                    if (stop == std::string::npos)
                        continue;
                    values.push_back(trimmed(text.substr(start, stop - start)));
                } else if (rest.starts_with(".insert(")) {
                    const size_t open = text.find('{', after);
                    for (const auto& literal : literalsIn(bracedSpan(text, open)))
                        names.insert(literal);
                    continue;
                } else if (rest.starts_with(".push_back(") || rest.starts_with(".emplace_back(")) {
                    values = argumentsAt(text, text.find('(', after));
                } else if (rest[0] == '(') {
                    auto arguments = argumentsAt(text, after);
                    // A function of that name declared, defined or called: not a value.
                    const size_t close = matching(text, after);
                    // An entry of a constructor's list holds one value. A body after the
                    // parentheses normally means a function definition, but for an "m_" name it
                    // may be the constructor's own body following its last entry, so that test is
                    // waived there.
                    if (arguments.size() != 1 || declaresParameter(arguments.front())
                        || (!member && close != std::string::npos && bodyAfterParameters(text, close) != std::string::npos))
                        continue;
                    values = arguments;
                } else {
                    continue;
                }
                for (const auto& value : values) {
                    // A variable assigned to itself by name adds nothing and would only use up the
                    // reading depth.
                    if (value.empty() || declaresParameter(value) || value == name)
                        continue;
                    // One unreadable assignment should not count while others give names, so its
                    // reports are undone. If none gives a name, readName reports the variable
                    // itself.
                    std::set<std::string> before = unread;
                    auto read = this->read(value, source, depth + 1);
                    if (read.empty()) {
                        unread = std::move(before);
                        continue;
                    }
                    names.insert(read.begin(), read.end());
                }
            }
            // The nearest file that gives a value decides; the same name used farther away is not
            // mixed in.
            if (!names.empty())
                return names;
        }
        return names;
    }

    // The values a field takes in the rows of the tables of the struct
    // that holds it: the field's place among the struct's members picks the
    // item of each braced row of as many items.
    std::set<std::string> fieldValues(const std::string& field, const std::string& file, int depth)
    {
        // With a struct of title and icon, the field icon has index 1, and the row { "Me",
        // "me_icon" } yields me_icon.
        static const std::regex kConstant(R"re(^(?:\w+::)*k[A-Z]\w*$)re");
        static const std::regex member(R"re(([A-Za-z_]\w*)\s*(?:\{[^{}]*\})?\s*;)re");
        std::set<std::string> names;
        for (const auto& source : nearFirst(file)) {
            const std::string& text = m_sources.at(source);
            if (wordsAt(text, field).empty())
                continue;
            for (size_t keyword : wordsAt(text, "struct")) {
                // Whichever comes first decides: a semicolon means the struct is merely declared
                // or named there and has no members to read.
                const size_t open = text.find_first_of("{;", keyword);
                if (open == std::string::npos || text[open] != '{')
                    continue;
                const std::string braced = bracedSpan(text, open);
                // A struct with braces inside, such as methods, is passed over, because the simple
                // member pattern is meant for plain rows of data.
                if (braced.size() < 2 || braced.find('{', 1) != std::string::npos)
                    continue;
                const std::string body = braced.substr(1, braced.size() - 2);
                std::vector<std::string> members;
                for (std::sregex_iterator m(body.begin(), body.end(), member), mend; m != mend; ++m)
                    members.push_back((*m)[1].str());
                auto place = std::find(members.begin(), members.end(), field);
                if (place == members.end())
                    continue;
                const size_t index = static_cast<size_t>(place - members.begin());
                for (size_t open = text.find('{'); open != std::string::npos; open = text.find('{', open + 1)) {
                    const std::string row = bracedSpan(text, open);
                    // Only innermost braces can be rows; the brace round a whole table contains
                    // others and is passed over, and its rows are met later in the same loop.
                    if (row.size() < 2 || row.find('{', 1) != std::string::npos)
                        continue;
                    auto items = splitTopLevel(row.substr(1, row.size() - 2), [](const std::string& t, size_t i) -> size_t {
                        return t[i] == ',' ? 1 : 0;
                    });
                    // A row belongs to the struct if it has as many items as there are members,
                    // since the item is then picked by the member's place.
                    if (items.size() != members.size())
                        continue;
                    const std::string& item = items[index];
                    // Braces of other kinds can hold as many items, so the item is accepted only
                    // as a literal or a constant.
                    if (wholeLiteral(item) || std::regex_match(item, kConstant)) {
                        auto read = this->read(item, source, depth + 1);
                        names.insert(read.begin(), read.end());
                    }
                }
                if (!names.empty())
                    return names;
            }
        }
        return names;
    }

    // The values callers pass for a parameter of that name of the function
    // or lambda the lookup sits in: each call of it by name, the argument in
    // the parameter's place.
    std::set<std::string> passedAs(const std::string& parameter, const std::string& file, int depth)
    {
        const std::string& text = m_sources.at(file);
        // The function's name, the parameter's place, and whether it is a
        // lambda (called in its own file alone).
        std::set<std::tuple<std::string, size_t, bool, std::string>> functions;
        // The word may occur anywhere in the file, so each place is tried as a possible parameter,
        // and those that do not sit in the parameter list of something with a body drop out.
        for (size_t at : wordsAt(text, parameter)) {
            // The parenthesis the word sits in, if a function's parameters.
            size_t open = at;
            // This counter is for parentheses and hides the reading depth of the same name inside
            // the loop. Going backwards, a closing one raises it, and the first opening one
            // without a partner starts the list.
            int depth = 0;
            while (open > 0) {
                const char c = text[--open];
                if (c == ')')
                    ++depth;
                else if (c == '(' && depth-- == 0)
                    break;
                else if (c == ';' || c == '{' || c == '}')
                    break;
            }
            // The walk stopped at a brace, a semicolon or the start of the text, so the word is
            // not inside parentheses.
            if (text[open] != '(')
                continue;
            const size_t close = matching(text, open);
            if (close == std::string::npos || close < at || bodyAfterParameters(text, close) == std::string::npos)
                continue;
            std::string function = identifierBefore(text, open);
            const bool lambda = function.empty();
            // The class a member function is defined for ("Class::name(").
            std::string owner;
            if (size_t name = text.rfind(function, open); !lambda && name != std::string::npos && name >= 2 && text.compare(name - 2, 2, "::") == 0)
                owner = identifierBefore(text, name - 2);
            if (function.empty() && open > 0) {
                // A lambda: "name = [captures](parameters) {".
                size_t bracket = open;
                while (bracket > 0 && std::isspace(static_cast<unsigned char>(text[bracket - 1])))
                    --bracket;
                if (bracket > 0 && text[bracket - 1] == ']') {
                    // From auto addTab = [this](const char* image) { the bracket leads back to the
                    // equals sign and then to the name addTab. A lambda not assigned to a name
                    // stays nameless and is skipped below.
                    size_t start = text.rfind('[', bracket - 1);
                    while (start > 0 && std::isspace(static_cast<unsigned char>(text[start - 1])))
                        --start;
                    if (start > 0 && text[start - 1] == '=')
                        function = identifierBefore(text, start - 1);
                }
            }
            // Control statements have the same shape as a definition, a word, parentheses and a
            // body, but nobody calls them.
            if (function.empty() || function == "if" || function == "for" || function == "while" || function == "switch")
                continue;
            auto parameters = splitTopLevel(text.substr(open + 1, close - open - 1), [](const std::string& t, size_t i) -> size_t {
                return t[i] == ',' ? 1 : 0;
            });
            for (size_t i = 0; i < parameters.size(); ++i) {
                // The word has to be part of a declaration, which fixes its place in the list;
                // that place picks the argument at the callers. The set keeps a function once,
                // however often its body uses the word.
                auto places = wordsAt(parameters[i], parameter);
                if (!places.empty() && declaresParameter(parameters[i]))
                    functions.emplace(function, i, lambda, owner);
            }
        }
        std::set<std::string> names;
        const std::string stem = file.substr(0, file.rfind('.'));
        for (const auto& [function, index, lambda, owner] : functions) {
            auto files = nearFirst(file, sharedCode(file));
            // The file itself stands first in the list, so this leaves just the file the lambda is
            // defined in.
            if (lambda)
                files.resize(1);
            for (const auto& source : files) {
                const std::string& other = m_sources.at(source);
                // Elsewhere a member function is called by its class's name
                // or on an object.
                const bool home = source.substr(0, source.rfind('.')) == stem;
                for (size_t at : wordsAt(other, function)) {
                    const bool byClass = at >= owner.size() + 2 && other.compare(at - owner.size() - 2, owner.size() + 2, owner + "::") == 0;
                    const bool onObject = (at >= 1 && other[at - 1] == '.') || (at >= 2 && other.compare(at - 2, 2, "->") == 0);
                    // In the function's own source and header a bare call is enough. A free
                    // function has no owner, so its calls are accepted everywhere searched.
                    if (!owner.empty() && !home && !byClass && !onObject)
                        continue;
                    const size_t open = skipSpace(other, at + function.size());
                    if (open >= other.size() || other[open] != '(')
                        continue;
                    auto arguments = argumentsAt(other, open);
                    // Left out are calls too short to reach the parameter, which then uses its
                    // default, the function's own declaration, and calls that pass on a variable
                    // of the same name.
                    if (arguments.size() <= index || declaresParameter(arguments[index]) || arguments[index] == parameter)
                        continue;
                    // A helper may take a picture as well as a name: an
                    // argument that reads back to no name is a picture.
                    std::set<std::string> before = unread;
                    // The argument is read in the caller's file, where its own names are defined.
                    auto read = this->read(arguments[index], source, depth + 1);
                    if (read.empty())
                        unread = std::move(before);
                    names.insert(read.begin(), read.end());
                }
            }
        }
        return names;
    }

    // The values a function returns: every "return expr;" in its body.
    std::set<std::string> returnedBy(const std::string& function, const std::string& file, int depth)
    {
        std::set<std::string> names;
        for (const auto& source : nearFirst(file)) {
            const std::string& text = m_sources.at(source);
            for (size_t at : wordsAt(text, function)) {
                const size_t open = skipSpace(text, at + function.size());
                if (open >= text.size() || text[open] != '(')
                    continue;
                const size_t close = matching(text, open);
                const size_t body = close == std::string::npos ? close : bodyAfterParameters(text, close);
                // Calls and declarations come up in the search too; only a place with a body has
                // return statements to read.
                if (body == std::string::npos)
                    continue;
                const std::string braced = bracedSpan(text, body);
                static const std::regex returned(R"re(\breturn\s+([^;]+);)re");
                for (std::sregex_iterator it(braced.begin(), braced.end(), returned), end; it != end; ++it) {
                    auto read = readInBody(trimmed((*it)[1].str()), braced, source, depth + 1);
                    names.insert(read.begin(), read.end());
                }
                // The first body found decides, even if it gave no name; readName then reports the
                // call as unreadable.
                return names;
            }
        }
        return names;
    }

    // A returned expression whose locals are defined in the body.
    std::set<std::string> readInBody(const std::string& expression, const std::string& body, const std::string& file, int depth)
    {
        // The file's text is replaced by the body for one reading, so a local name is not confused
        // with the same name in another function of that file. The entry exists already, so loops
        // over the map are not disturbed, and returnedBy searches its own copy of the body.
        const std::string saved = m_sources[file];
        m_sources[file] = body;
        auto names = read(expression, file, depth);
        // The full text must be back before the next reading looks into this file.
        m_sources[file] = saved;
        return names;
    }
};

// Whether the resources hold a picture for the name, a "*" in it standing
// for a number.
bool resolves(const std::string& name, const std::set<std::string>& files)
{
    // A complete name is asked for as a screen would ask, and an image without a bitmap counts as
    // missing.
    if (name.find('*') == std::string::npos) {
        auto image = platform::UIImage::imageNamed(name);
        return image && image->bitmap;
    }
    // Turns the name into a regular expression: "*" becomes one or more digits, letters, digits
    // and bytes of UTF-8 characters stay as they are, and the rest is escaped so that a dot or
    // plus means itself.
    std::string pattern;
    for (char c : name)
        pattern += c == '*' ? std::string("[0-9]+") : (std::isalnum(static_cast<unsigned char>(c)) || c & 0x80 ? std::string(1, c) : std::string("\\") + c);
    const std::regex form("^" + pattern + "(?:\\.png|@2x\\.png)?$");
    return std::any_of(files.begin(), files.end(), [&](const std::string& file) { return std::regex_match(file, form); });
}

class ImageNamesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Names are looked up in the resources of the source tree. Images registered by name are
        // dropped as well, so one left by another test cannot answer for a missing file.
        platform::setResourceLocator([](std::string_view name) { return std::filesystem::path(SPROUT_SOURCE_DIR "/resources") / name; });
        platform::UIImage::unregisterNamedImages();
    }
    void TearDown() override
    {
        // The locator and the registered images belong to the whole process, so both are reset for
        // the tests that follow.
        platform::setResourceLocator({});
        platform::UIImage::unregisterNamedImages();
    }
};

TEST_F(ImageNamesTest, EveryPictureTheCodeNamesIsInTheResources)
{
    // The layers that name pictures: the screens, the core's helpers (the
    // empty list's picture), the kit and the platform.
    NameReader reader(applicationSources({ "src/app", "src/core", "src/kit", "src/platform" }));
    reader.readCalls({ "appImageNamed", "imageNamed", "resizedImageWithName" });
    std::string unread;
    for (const auto& expression : reader.unread)
        unread += "\n  " + expression;
    // EXPECT lets the test go on, so one run lists both the unreadable lookups and the missing
    // pictures.
    EXPECT_TRUE(reader.unread.empty()) << "lookups whose names the check cannot read back:" << unread;
    // If the lookups were renamed or the sources not found, there would be no names and nothing
    // missing; this bound keeps the test from passing that way.
    ASSERT_GT(reader.names.size(), 100u) << "the sources' lookups were not found";

    std::set<std::string> files;
    const std::filesystem::path root = SPROUT_SOURCE_DIR "/resources";
    // Paths are kept relative to the resources folder, the form in which resolves compares them
    // with a pattern.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.is_regular_file())
            files.insert(std::filesystem::relative(entry.path(), root).string());
    std::set<std::string> missing;
    // The empty name stands for no picture, as in a choice between a name and "", so it is not
    // looked up.
    for (const auto& name : reader.names)
        if (!name.empty() && !resolves(name, files))
            missing.insert(name);
    std::string listed;
    for (const auto& name : missing)
        listed += "\n  " + name;
    EXPECT_TRUE(missing.empty()) << "names the resources do not hold:" << listed;
}

}

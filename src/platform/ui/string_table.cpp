/*
 * Looks texts up in tables held in one process-wide map, loading a table at the first lookup that
 * names it. The parser loops over entries using a small cursor that skips blanks and comments,
 * reads quoted texts and counts lines. A lookup holds the mutex even while it reads a file, so
 * other threads wait and do not load the same table again. A failed load is stored as an empty
 * table and is not retried until setStringTable() forgets it.
 */
#include "platform/ui/string_table.h"

#include "platform/foundation/log.h"
#include "platform/foundation/paths.h"

#include <cctype>
#include <filesystem>
#include <mutex>

namespace sprout::platform {

namespace {

struct StringTables {
    std::mutex mutex;
    // guarded by mutex
    std::map<std::string, StringTable, std::less<>> tables;
};

StringTables& stringTables()
{
    static StringTables instance;
    return instance;
}

// A reader over the text that knows its line, for error messages.
struct StringsReader {
    std::string_view text;
    size_t at { 0 };
    int line { 1 };

    bool atEnd() const { return at >= text.size(); }
    // Neither this nor advance() checks the range, so callers test atEnd() first.
    char peek() const { return text[at]; }
    // Every move of the cursor goes through here, which keeps the line right across comments and
    // quoted texts that span lines.
    void advance()
    {
        if (text[at] == '\n')
            ++line;
        ++at;
    }

    // Skips white space and both kinds of comment; false on an unclosed one.
    bool skipSpace()
    {
        while (!atEnd()) {
            // The cast is needed because std::isspace is undefined for negative values, which
            // bytes above 127 have where char is signed.
            if (std::isspace(static_cast<unsigned char>(peek()))) {
                advance();
            } else if (text.substr(at, 2) == "//") {
                // Stops at the newline; the next round skips and counts it as white space.
                while (!atEnd() && peek() != '\n')
                    advance();
            } else if (text.substr(at, 2) == "/*") {
                auto end = text.find("*/", at + 2);
                if (end == std::string_view::npos)
                    return false;
                while (at < end + 2)
                    advance();
            } else {
                break;
            }
        }
        return true;
    }

    // Reads from the opening quote to just past the closing one. On nullopt the cursor may already
    // have moved, so the parser gives up instead of trying again.
    std::optional<std::string> quoted()
    {
        if (atEnd() || peek() != '"')
            return std::nullopt;
        advance();
        std::string out;
        while (!atEnd() && peek() != '"') {
            char c = peek();
            advance();
            if (c != '\\') {
                out += c;
                continue;
            }
            if (atEnd())
                return std::nullopt;
            char escaped = peek();
            advance();
            // Any other escaped character stands for itself, which covers the quote and the
            // backslash; \q gives q.
            switch (escaped) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            default: out += escaped; break;
            }
        }
        if (atEnd())
            return std::nullopt;
        advance();
        return out;
    }
};

StringTable loadStringTable(std::string_view name)
{
    auto path = resourcePath(std::string(name) + ".strings");
    auto contents = readFileContents(path);
    if (!contents) {
        logLine("no string table " + path.string());
        return {};
    }
    std::string error;
    auto parsed = parseStringsFile(*contents, &error);
    if (!parsed) {
        logLine("string table " + path.string() + " is malformed: " + error);
        return {};
    }
    return std::move(*parsed);
}

}

std::optional<StringTable> parseStringsFile(std::string_view text, std::string* error)
{
    StringsReader reader { text };
    StringTable table;
    auto failAt = [&](int line, std::string_view what) -> std::optional<StringTable> {
        if (error)
            *error = "line " + std::to_string(line) + ": " + std::string(what);
        return std::nullopt;
    };
    auto fail = [&](std::string_view what) { return failAt(reader.line, what); };
    while (true) {
        if (!reader.skipSpace())
            return fail("unclosed comment");
        if (reader.atEnd())
            break;
        int keyLine = reader.line;
        auto key = reader.quoted();
        if (!key)
            return failAt(keyLine, "expected a quoted key");
        // The order matters: atEnd() guards peek(). An unclosed comment at this point is reported
        // as the missing sign.
        if (!reader.skipSpace() || reader.atEnd() || reader.peek() != '=')
            return fail("expected '=' after the key");
        reader.advance();
        if (!reader.skipSpace())
            return fail("unclosed comment");
        int valueLine = reader.line;
        auto value = reader.quoted();
        if (!value)
            return failAt(valueLine, "expected a quoted text");
        if (!reader.skipSpace() || reader.atEnd() || reader.peek() != ';')
            return fail("expected ';' after the text");
        reader.advance();
        // A key given twice keeps its later text.
        table[std::move(*key)] = std::move(*value);
    }
    return table;
}

std::string localizedStringFromTable(std::string_view key, std::string_view table, std::string_view defaultValue)
{
    auto& tables = stringTables();
    std::lock_guard lock(tables.mutex);
    auto it = tables.tables.find(table);
    if (it == tables.tables.end())
        it = tables.tables.emplace(std::string(table), loadStringTable(table)).first;
    if (auto text = it->second.find(key); text != it->second.end())
        return text->second;
    return std::string(defaultValue);
}

void setStringTable(const std::string& table, std::optional<StringTable> texts)
{
    auto& tables = stringTables();
    std::lock_guard lock(tables.mutex);
    // The new table stands in whole: a key it lacks gives the caller's default value, not the text
    // from the file.
    if (texts)
        tables.tables[table] = std::move(*texts);
    else
        tables.tables.erase(table);
}

}

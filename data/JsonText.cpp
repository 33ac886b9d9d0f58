#include "data/JsonText.h"

#include <exception>

std::optional<Json::Value> parseJsonText(const std::string& text, std::string& error) {
    Json::Value root;
    Json::Reader reader;
    try {
        // The reader throws on some inputs (nesting deeper than its stack limit) instead of
        // reporting a parse failure; both count as "not JSON".
        if (reader.parse(text, root, false))
            return root;
        error = reader.getFormattedErrorMessages();
    } catch (const std::exception& thrown) {
        error = thrown.what();
    }
    // The reader's message spans lines ("* Line 1, Column 5\n  Syntax error: ..."); one line
    // with the first error is enough for the log.
    std::string line;
    for (char c : error.substr(0, error.find("\n*", 1))) {
        if (c == '\n' && !line.empty() && line.find(':') == std::string::npos) {
            line += ": ";
        } else if (c == '\n' || c == ' ') {
            if (!line.empty() && line.back() != ' ')
                line += ' ';
        } else if (c != '*' || !line.empty()) {
            line += c;
        }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    error = line;
    if (error.empty())
        error = "parse error";
    return std::nullopt;
}

bool survivesJsonText(const std::string& text) {
    if (text.find('\0') != std::string::npos)
        return false;
    Json::Value reread;
    Json::Reader reader;
    return reader.parse(Json::valueToQuotedString(text.c_str()), reread, false) &&
           reread.isString() && reread.asString() == text;
}

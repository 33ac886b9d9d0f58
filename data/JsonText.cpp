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
    // The reader's message spans several lines; the first says where and what.
    size_t start = error.find_first_not_of("* \n");
    if (start == std::string::npos)
        start = 0;
    size_t end = error.find('\n', start);
    error = error.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (error.empty())
        error = "parse error";
    return std::nullopt;
}

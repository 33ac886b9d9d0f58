#pragma once
// Parsing of the game's JSON files (catalogue and records) with jsoncpp's reader, made safe for
// damaged input: a text that is not JSON gives nothing and a short reason, never an exception.

#include <json/json.h>

#include <optional>
#include <string>

// The parsed value of `text`; nothing when it is not JSON, with the first reason in `error`.
std::optional<Json::Value> parseJsonText(const std::string& text, std::string& error);

// Whether `text` comes back unchanged after being written as a JSON string and read again. The
// writer replaces bytes that are not UTF-8, so a picture name that fails this would be stored
// under another name and its results would never be found again.
bool survivesJsonText(const std::string& text);

#pragma once
// The player's own picture packages: pictures the player added are copied into "player/" of the
// save folder, together with a catalogue file of the same format as "package.json". Their
// content names begin with "player/", which Files look up in the save folder,
// so they load, key records and sort like the shipped pictures.

#include <string>

// Content-name prefix of every file of the player's packages.
constexpr const char* kPlayerPrefix = "player/";
// The player's catalogue, by content name.
constexpr const char* kPlayerCatalogue = "player/package.json";

// Makes content names beginning with "player/" resolve in the save folder.
void mountPlayerFolder();

// Whether `name` is a content name of the player's packages.
bool isPlayerContentName(const std::string& name);

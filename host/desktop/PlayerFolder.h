// Where the desktop game keeps the player's things: the settings file, and the kept runs in a
// folder beside it.
#pragma once

#include <optional>
#include <string>

#include "common/Replay.h"

// The per-user settings file (SDL's preference folder), or "" when there is none (logged).
std::string defaultSettingsPath();
// The settings file of a launch: the one given, or the per-user one.
std::string settingsPathFor(const std::string& given);

// A replay named on the command line: a link (or its "run=" fragment), a replay file, or the id
// of a run kept beside the settings file (givenSettings, or the per-user one, which is only
// looked for then). Refused with a sentence for the player in error.
std::optional<Replay> findReplay(const std::string& what, const std::string& givenSettings, std::string& error);

// The page a link opens when --base is not given: the address the site was last published at
// (./hopdash publish keeps it in link-base.txt beside the settings file), else the page that
// ./hopdash web serves on this machine. A kept address that is no longer a good one is said
// and passed over.
constexpr const char* kLocalPage = "http://127.0.0.1:8080/";
std::string linkBaseFile(const std::string& settingsFile);
std::string defaultLinkBase(const std::string& settingsFile);
// Checks base and keeps it as the default of later links; false with the reason in error.
bool rememberLinkBase(const std::string& settingsFile, const std::string& base, std::string& error);

// ./hopdash replay --list: one line for each kept run; the exit status.
int listKeptRuns(const std::string& settingsFile);

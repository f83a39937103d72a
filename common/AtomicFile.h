// Replacing a file so that a crash at any moment leaves either the old file or the new one.
#pragma once

#include <string>

// Writes data to a temporary file of a name no one else holds (created exclusively beside
// path), syncs it, renames it over path and syncs the folder. False, with the reason in why,
// when any of it fails; the temporary file is removed then.
bool writeFileAtomically(const std::string& path, const std::string& data, std::string& why);

/*
 * Prints lines to stderr unless quieted, and keeps the names of problem files in one process-wide
 * list until clearProblemAssets empties it.
 */
#include "engine/base/Log.h"

#include <algorithm>
#include <cstdio>

namespace hd {
namespace {
std::vector<std::string> g_problems;
bool g_quiet = false;
}  // namespace

void logLine(const std::string& line) {
    if (!g_quiet) std::fprintf(stderr, "%s\n", line.c_str());
}

void logAssetProblem(const std::string& file, const std::string& what) {
    // Matched by file name alone: a second, different problem with the same file is dropped.
    if (std::find(g_problems.begin(), g_problems.end(), file) != g_problems.end()) return;
    g_problems.push_back(file);
    logLine(file + ": " + what);
}

const std::vector<std::string>& problemAssets() { return g_problems; }
void clearProblemAssets() { g_problems.clear(); }
void setLogQuiet(bool quiet) { g_quiet = quiet; }

}  // namespace hd

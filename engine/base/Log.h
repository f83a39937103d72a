// One-line diagnostics. Asset problems are also remembered, so the simulator can list them.
#pragma once

#include <string>
#include <vector>

namespace hd {

void logLine(const std::string& line);
// "<file>: <what went wrong>" once per file; the game goes on with an empty node.
void logAssetProblem(const std::string& file, const std::string& what);
const std::vector<std::string>& problemAssets();
void clearProblemAssets();
// Quiets stderr output (tests that provoke errors on purpose); lines are still recorded.
void setLogQuiet(bool quiet);

}  // namespace hd

// Running a shell line from a test: its exit status and what it wrote to standard output (a
// line that wants standard error too ends in 2>&1).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct ShellRun {
    int status = -1;  // -1: it could not start, or a signal ended it
    std::string out;
};

inline ShellRun runShell(const std::string& line) {
    ShellRun r;
    FILE* pipe = popen(line.c_str(), "r");
    if (!pipe) return r;
    char buf[4096];
    for (std::size_t n; (n = fread(buf, 1, sizeof buf, pipe)) > 0;) r.out.append(buf, n);
    const int raw = pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// The words of a tool's command line, read one at a time: options with a value ("--seed 5"),
// flags ("--quiet") and plain words (a level, a script). Numbers go through the checked reader,
// so every tool takes and refuses the same forms and says so in the same words.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

// One line that names the option and what is wrong with it.
struct ArgError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A mistake on a tool's command line: one line that names it and where the options are listed,
// "TOOL: WHY (TOOL --help lists the options)", not the whole usage. Returns 2, the status for it.
int refuseArgs(const std::string& tool, const std::string& why);

class ArgReader {
public:
    ArgReader(int argc, char** argv, int first = 1) : argc_(argc), argv_(argv), at_(first - 1) {}

    // Moves to the next word; false past the last.
    bool next();
    const std::string& word() const { return word_; }
    bool isOption() const { return !word_.empty() && word_[0] == '-'; }

    // The word after the current option, taken as its value.
    std::string text();
    long long whole(long long least, long long most);
    uint64_t unsigned64();
    double decimal(double least, double most);
    // The value last taken, as written, for a message that quotes it.
    const std::string& value() const { return value_; }

private:
    int argc_;
    char** argv_;
    int at_;
    std::string word_;
    std::string value_;
};

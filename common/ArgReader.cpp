/*
 * Steps through argv with one cursor shared by option words and their values, so a value taken by
 * text() is not met again by next().
 */
#include "common/ArgReader.h"

#include "common/Numbers.h"

#include <iostream>

int refuseArgs(const std::string& tool, const std::string& why) {
    std::cerr << tool << ": " << why << " (" << tool << " --help lists the options)\n";
    return 2;
}

bool ArgReader::next() {
    // at_ is the index of the word last taken: with argc_ 3 and at_ 2 nothing is left, and word_
    // keeps its old content.
    if (at_ + 1 >= argc_) return false;
    word_ = argv_[++at_];
    return true;
}

std::string ArgReader::text() {
    // Whatever follows is taken, even another option: "--seed --quiet" gives --seed the text
    // "--quiet".
    if (at_ + 1 >= argc_) throw ArgError(word_ + " needs a value");
    value_ = argv_[++at_];
    return value_;
}

namespace {

template <class T>
T checkedOr(const std::string& option, std::optional<T> value, const std::string& problem) {
    if (!value) throw ArgError(option + ": " + problem);
    return *value;
}

}  // namespace

long long ArgReader::whole(long long least, long long most) {
    const std::string option = word_;
    std::string problem;
    auto v = checked::whole(text(), least, most, problem);
    return checkedOr(option, v, problem);
}

uint64_t ArgReader::unsigned64() {
    const std::string option = word_;
    std::string problem;
    auto v = checked::unsigned64(text(), problem);
    return checkedOr(option, v, problem);
}

double ArgReader::decimal(double least, double most) {
    const std::string option = word_;
    std::string problem;
    auto v = checked::decimal(text(), least, most, problem);
    return checkedOr(option, v, problem);
}

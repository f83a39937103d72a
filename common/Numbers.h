// Numbers read from text that a person or a file wrote: a replay, a simulator command, an
// option. The whole word must be the number, in plain decimal, within the range asked for;
// nothing else is taken (no hex, no exponent, no "10abc", no nan or inf, no leading '+').
// A word refused leaves what is wrong in `problem`, for a message that names the item.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace checked {

// A whole number from least to most: "12", "-3".
std::optional<long long> whole(std::string_view word, long long least, long long most, std::string& problem);
// A whole number from 0 to 2^64-1 (a seed).
std::optional<uint64_t> unsigned64(std::string_view word, std::string& problem);
// A decimal number from least to most: "12", "-0.5", "3.25".
std::optional<double> decimal(std::string_view word, double least, double most, std::string& problem);
// The word for a message: its first 24 bytes in quotes, "..." when there was more, control
// and non-ASCII bytes, quotes and backslashes as \xNN.
std::string quoted(std::string_view word);

}  // namespace checked

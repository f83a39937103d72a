// Reading a whole file that must be a plain file of bounded size. A FIFO would block the start,
// a link to a device could be read without end: only regular files are read, up to a limit.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace hd {

struct FileBytes {
    std::optional<std::string> bytes;  // the contents, when they could be read
    bool missing = false;              // nothing at all at the path (not even a dangling link)
    std::string problem;               // why not, when bytes is empty: "is a directory", ...
};

// Opens path without blocking, refuses anything but a regular file (after following links)
// and any file longer than `limit` bytes.
FileBytes readRegularFile(const std::string& path, std::size_t limit);

}  // namespace hd

// hopdash_monkey: the seeded monkey of tools/monkey/Monkey.h.
//   hopdash_monkey --seed N --events M [--report K]
#include <iostream>
#include <string>

#include "common/Numbers.h"
#include "engine/base/Log.h"
#include "tools/monkey/Monkey.h"

namespace {

int usage() {
    std::cerr << "usage: hopdash_monkey --seed N --events M [--report K]\n";
    return 2;
}

}  // namespace

// The exit status tells a script the result: 0 when the run passed, 1 when it failed, 2 when the
// command line was refused and nothing was played.
int main(int argc, char** argv) {
    MonkeyOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Each option takes a value, so one in last place is refused before its name is looked at.
        if (i + 1 >= argc) return usage();
        std::string problem;
        if (a == "--seed") {
            auto v = checked::unsigned64(argv[++i], problem);
            // The comma operator prints the message first, then makes 2 the returned value.
            if (!v) return std::cerr << "hopdash_monkey: --seed: " << problem << '\n', 2;
            o.seed = *v;
        } else if (a == "--events" || a == "--report") {
            auto v = checked::whole(argv[++i], 0, 1'000'000'000'000LL, problem);
            if (!v) return std::cerr << "hopdash_monkey: " << a << ": " << problem << '\n', 2;
            (a == "--events" ? o.events : o.report) = *v;
        } else {
            return usage();
        }
    }
    hd::setLogQuiet(true);
    return runMonkey(o).ok ? 0 : 1;
}

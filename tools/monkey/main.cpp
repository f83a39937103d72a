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

// A mistake on the command line: one line that names it, not the whole usage.
int refuse(const std::string& why) {
    std::cerr << "hopdash_monkey: " << why << " (hopdash_monkey --help lists the options)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    MonkeyOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") return usage();
        if (a != "--seed" && a != "--events" && a != "--report") return refuse("unknown option " + checked::quoted(a));
        if (i + 1 >= argc) return refuse(a + " needs a value");
        std::string problem;
        if (a == "--seed") {
            auto v = checked::unsigned64(argv[++i], problem);
            if (!v) return refuse(a + ": " + problem);
            o.seed = *v;
        } else {
            auto v = checked::whole(argv[++i], 0, 1'000'000'000'000LL, problem);
            if (!v) return refuse(a + ": " + problem);
            (a == "--events" ? o.events : o.report) = *v;
        }
    }
    hd::setLogQuiet(true);
    return runMonkey(o).ok ? 0 : 1;
}

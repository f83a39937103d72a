// hopdash_monkey: the seeded monkey of tools/monkey/Monkey.h.
//   hopdash_monkey [--seed N] [--events M] [--report K]   (seed 1, 10,000 events by default)
#include <iostream>
#include <string>

#include "common/ArgReader.h"
#include "common/Numbers.h"
#include "engine/base/Log.h"
#include "tools/monkey/Monkey.h"

namespace {

// The 2 goes back through main as the exit status, so a call for help is not mistaken for a
// finished run, which ends with 0 or 1.
int usage() {
    std::cerr << "usage: hopdash_monkey [--seed N] [--events M] [--report K]\n"
                 "  seed 1 and 10000 events unless given; a progress line every K events\n";
    return 2;
}

int refuse(const std::string& why) { return refuseArgs("hopdash_monkey", why); }

}  // namespace

int main(int argc, char** argv) {
    MonkeyOptions o;
    ArgReader args(argc, argv);
    try {
        while (args.next()) {
            const std::string& a = args.word();
            if (a == "-h" || a == "--help") return usage();
            if (a == "--seed") o.seed = args.unsigned64();
            else if (a == "--events") o.events = args.whole(0, 1'000'000'000'000LL);
            else if (a == "--report") o.report = args.whole(0, 1'000'000'000'000LL);
            else return refuse("unknown option " + checked::quoted(a));
        }
    } catch (const ArgError& e) {
        // A bad value leaves the loop by a throw and ends here, before runMonkey is reached, so no
        // run starts on half-read options.
        return refuse(e.what());
    }
    hd::setLogQuiet(true);
    // The failure text is not printed here: out stays null, and just the verdict becomes the exit
    // status.
    return runMonkey(o).ok ? 0 : 1;
}

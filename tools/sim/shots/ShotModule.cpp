// The drawing module: the headless backend and SDL, loaded by the simulator and the solver at
// their first picture. Engine code it shares with the program binds to the program's own copy
// (the program exports its symbols), so singletons such as the texture cache stay single.
#include "tools/sim/shots/ShotModule.h"

extern "C" hd::HeadlessBackend* hopdash_make_shot_backend(int width, int height) {
    return new hd::HeadlessBackend(width, height);
}

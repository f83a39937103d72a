#include "stages/stage17.h"

using namespace hd;

// Course still to be laid out.
bool stage17::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

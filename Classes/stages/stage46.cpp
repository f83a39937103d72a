#include "stages/stage46.h"

using namespace hd;

// Course still to be laid out.
bool stage46::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

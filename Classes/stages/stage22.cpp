#include "stages/stage22.h"

using namespace hd;

// Course still to be laid out.
bool stage22::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

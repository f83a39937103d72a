#include "stages/stage19.h"

using namespace hd;

// Course still to be laid out.
bool stage19::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

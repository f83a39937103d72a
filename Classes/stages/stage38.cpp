#include "stages/stage38.h"

using namespace hd;

// Course still to be laid out.
bool stage38::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

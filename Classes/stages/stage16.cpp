#include "stages/stage16.h"

using namespace hd;

// Course still to be laid out.
bool stage16::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

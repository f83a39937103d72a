#include "stages/stage18.h"

using namespace hd;

// Course still to be laid out.
bool stage18::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

#include "stages/stage14.h"

using namespace hd;

// Course still to be laid out.
bool stage14::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

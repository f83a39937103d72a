#include "stages/stage28.h"

using namespace hd;

// Course still to be laid out.
bool stage28::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

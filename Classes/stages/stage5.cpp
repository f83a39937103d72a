#include "stages/stage5.h"

using namespace hd;

// Course still to be laid out.
bool stage5::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

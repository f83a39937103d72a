#include "stages/stage37.h"

using namespace hd;

// Course still to be laid out.
bool stage37::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

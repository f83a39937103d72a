#include "stages/stage48.h"

using namespace hd;

// Course still to be laid out.
bool stage48::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

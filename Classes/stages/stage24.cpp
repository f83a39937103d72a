#include "stages/stage24.h"

using namespace hd;

// Course still to be laid out.
bool stage24::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

#include "stages/stage29.h"

using namespace hd;

// Course still to be laid out.
bool stage29::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

#include "stages/stage39.h"

using namespace hd;

// Course still to be laid out.
bool stage39::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

#include "stages/stage40.h"

using namespace hd;

// Course still to be laid out.
bool stage40::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

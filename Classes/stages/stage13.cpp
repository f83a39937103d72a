#include "stages/stage13.h"

using namespace hd;

// Course still to be laid out.
bool stage13::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

#include "stages/stage11.h"

using namespace hd;

// Course still to be laid out.
bool stage11::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

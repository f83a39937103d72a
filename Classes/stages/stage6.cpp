#include "stages/stage6.h"

using namespace hd;

// Course still to be laid out.
bool stage6::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

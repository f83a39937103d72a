#include "stages/stage41.h"

using namespace hd;

// Course still to be laid out.
bool stage41::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

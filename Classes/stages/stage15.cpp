#include "stages/stage15.h"

using namespace hd;

// Course still to be laid out.
bool stage15::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

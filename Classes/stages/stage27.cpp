#include "stages/stage27.h"

using namespace hd;

// Course still to be laid out.
bool stage27::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

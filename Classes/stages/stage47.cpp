#include "stages/stage47.h"

using namespace hd;

// Course still to be laid out.
bool stage47::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

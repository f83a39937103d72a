#include "stages/stage36.h"

using namespace hd;

// Course still to be laid out.
bool stage36::init() {
    if (!CoreLevel::init()) return false;
    return true;
}

#include "stages/StageTable.h"

#include <array>

#include "stages/stage1.h"
#include "stages/stage2.h"
#include "stages/stage3.h"
#include "stages/stage4.h"

namespace {

using Factory = CoreLevel* (*)();

template <class Stage>
CoreLevel* make() {
    return Stage::create();
}

// One entry per level, in order; the catalogue grows at the end.
constexpr std::array kStages = {
    &make<stage1>, &make<stage2>, &make<stage3>, &make<stage4>,
};

}  // namespace

CoreLevel* createStage(int n) {
    if (n < 1 || n > static_cast<int>(kStages.size())) n = static_cast<int>(kStages.size());
    return kStages[static_cast<std::size_t>(n - 1)]();
}

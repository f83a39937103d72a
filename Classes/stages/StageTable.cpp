/*
 * Turns a level number into a new level object through a constant table of factory functions, one
 * per stage class. Instantiating make for each class gives functions of one shared signature,
 * which an array can hold; createStage picks an entry and calls it. No level is kept here, so each
 * call builds another one. The order of the table is the order of the levels, so moving an entry
 * renumbers them.
 */
#include "stages/StageTable.h"

#include <array>

#include "stages/stage1.h"
#include "stages/stage2.h"
#include "stages/stage3.h"
#include "stages/stage4.h"
#include "stages/stage5.h"
#include "stages/stage6.h"
#include "stages/stage7.h"
#include "stages/stage8.h"
#include "stages/stage9.h"
#include "stages/stage10.h"
#include "stages/stage11.h"
#include "stages/stage12.h"
#include "stages/stage13.h"
#include "stages/stage14.h"
#include "stages/stage15.h"
#include "stages/stage16.h"
#include "stages/stage17.h"
#include "stages/stage18.h"
#include "stages/stage19.h"
#include "stages/stage20.h"
#include "stages/stage21.h"
#include "stages/stage22.h"
#include "stages/stage23.h"
#include "stages/stage24.h"
#include "stages/stage25.h"
#include "stages/stage26.h"
#include "stages/stage27.h"
#include "stages/stage28.h"
#include "stages/stage29.h"
#include "stages/stage30.h"
#include "stages/stage31.h"
#include "stages/stage32.h"
#include "stages/stage33.h"
#include "stages/stage34.h"
#include "stages/stage35.h"
#include "stages/stage36.h"
#include "stages/stage37.h"
#include "stages/stage38.h"
#include "stages/stage39.h"
#include "stages/stage40.h"
#include "stages/stage41.h"
#include "stages/stage42.h"
#include "stages/stage43.h"
#include "stages/stage44.h"
#include "stages/stage45.h"
#include "stages/stage46.h"
#include "stages/stage47.h"
#include "stages/stage48.h"
#include "stages/stage49.h"
#include "stages/stage50.h"

namespace {

using Factory = CoreLevel* (*)();

// Returning Stage* as CoreLevel* needs the complete class, hence the include of every stage header
// above.
template <class Stage>
CoreLevel* make() {
    return Stage::create();
}

// One entry per level, in order.
constexpr std::array<Factory, 50> kStages = {
    &make<stage1>, &make<stage2>, &make<stage3>, &make<stage4>, &make<stage5>,
    &make<stage6>, &make<stage7>, &make<stage8>, &make<stage9>, &make<stage10>,
    &make<stage11>, &make<stage12>, &make<stage13>, &make<stage14>, &make<stage15>,
    &make<stage16>, &make<stage17>, &make<stage18>, &make<stage19>, &make<stage20>,
    &make<stage21>, &make<stage22>, &make<stage23>, &make<stage24>, &make<stage25>,
    &make<stage26>, &make<stage27>, &make<stage28>, &make<stage29>, &make<stage30>,
    &make<stage31>, &make<stage32>, &make<stage33>, &make<stage34>, &make<stage35>,
    &make<stage36>, &make<stage37>, &make<stage38>, &make<stage39>, &make<stage40>,
    &make<stage41>, &make<stage42>, &make<stage43>, &make<stage44>, &make<stage45>,
    &make<stage46>, &make<stage47>, &make<stage48>, &make<stage49>, &make<stage50>,
};

}  // namespace

CoreLevel* createStage(int n) {
    // 0, -3 and 51 all become 50, so the index below stays within 0 to 49. The bound comes from
    // the table's size, not from kLevelCount, so adding a level means changing both.
    if (n < 1 || n > static_cast<int>(kStages.size())) n = static_cast<int>(kStages.size());
    return kStages[static_cast<std::size_t>(n - 1)]();
}

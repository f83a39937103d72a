/*
 * Keeps the process-wide motor pointer, which starts out at a do-nothing object.
 */
#include "engine/platform/Haptics.h"

namespace hd {

namespace {
class NoHaptics : public Haptics {
public:
    void vibrate(int) override {}
};
NoHaptics g_none;
Haptics* g_current = &g_none;
}  // namespace

Haptics* Haptics::current() { return g_current; }
// Swapping nullptr for g_none here lets callers use current() unchecked.
void Haptics::setCurrent(Haptics* haptics) { g_current = haptics ? haptics : &g_none; }

}  // namespace hd

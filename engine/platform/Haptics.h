// A device's vibration motor. The game asks for a short pulse where a player feels a blow (a
// death, a hit); the host installs what its device has: the page's navigator.vibrate, or
// nothing at all (the desktop and the simulator have no motor; tests install a recorder).
#pragma once

#include <vector>

namespace hd {

class Haptics {
public:
    virtual ~Haptics() = default;

    // One pulse of this many milliseconds, where the device has a motor; nothing otherwise.
    virtual void vibrate(int milliseconds) = 0;

    // The motor in use; never null (one that does nothing when none is installed).
    static Haptics* current();
    // Installs haptics (not owned; it must outlive its use), or the one that does nothing for nullptr.
    static void setCurrent(Haptics* haptics);
};

// Keeps every pulse asked for, for tests.
class RecordingHaptics : public Haptics {
public:
    void vibrate(int milliseconds) override { pulses.push_back(milliseconds); }
    std::vector<int> pulses;
};

}  // namespace hd

/*
 * Keeps the pointer that shared() returns, set on construction and cleared on destruction, and
 * forwards run() to the launch hook.
 */
#include "engine/platform/Application.h"

#include <cassert>

namespace hd {

Application* Application::instance_ = nullptr;

Application::Application() {
    assert(!instance_ && "only one application object may exist");
    instance_ = this;
}

Application::~Application() {
    if (instance_ == this) instance_ = nullptr;
}

bool Application::run() { return applicationDidFinishLaunching(); }

}  // namespace hd

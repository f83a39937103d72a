#include "engine/base/Ref.h"

#include <cassert>

namespace hd {
namespace {
long g_live = 0;
}

Ref::Ref() { ++g_live; }
Ref::~Ref() {
    --g_live;
    assert(refCount_ == 0 && "a Ref was deleted while references to it remain; use release()");
}

void Ref::release() {
    assert(refCount_ > 0 && "release() on an object with no references left");
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    ReleasePool::instance().add(this);
    return this;
}

long Ref::liveCount() { return g_live; }

ReleasePool& ReleasePool::instance() {
    static ReleasePool pool;
    return pool;
}

void ReleasePool::drain() {
    // Releasing may destroy objects whose destructors autorelease more; those wait for the next drain.
    draining_.swap(pending_);
    for (Ref* r : draining_) r->release();
    draining_.clear();
}

}  // namespace hd

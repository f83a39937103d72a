// Intrusive reference counting. A new object starts with one reference owned by its creator;
// autorelease() hands that reference to the release pool, which drops it at the end of the frame.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

namespace hd {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++refCount_; }
    void release();
    // Schedules one release for the end of the current frame and returns this.
    Ref* autorelease();
    int refCount() const { return refCount_; }

    // How many Ref objects are alive: tests use it to find leaks and double frees.
    static long liveCount();

protected:
    Ref();

private:
    int refCount_ = 1;
};

// The end-of-frame pool. Director drains it after every step; tests may drain it by hand.
class ReleasePool {
public:
    static ReleasePool& instance();
    void add(Ref* r) { pending_.push_back(r); }
    // Releases everything added so far; objects added while draining wait for the next drain.
    void drain();
    std::size_t size() const { return pending_.size(); }

private:
    std::vector<Ref*> pending_;
    std::vector<Ref*> draining_;
};

// The one holder type for a reference kept beyond the frame.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }  // NOLINT: implicit by design
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }
    RefPtr& operator=(T* p) { return *this = RefPtr(p); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    operator T*() const { return p_; }  // NOLINT: reads like a plain pointer
    void reset() { *this = RefPtr(); }

private:
    T* p_ = nullptr;
};

// new T(args...) handed to the release pool: the factory idiom of the engine.
template <class T, class... A>
T* makeAutoreleased(A&&... args) {
    T* t = new T(std::forward<A>(args)...);
    t->autorelease();
    return t;
}

}  // namespace hd

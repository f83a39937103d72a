#include "host/android/HostBridge.h"

namespace hd::host {

namespace {
JavaVM* g_vm = nullptr;
}

void setJavaVM(JavaVM* vm) { g_vm = vm; }
JavaVM* javaVM() { return g_vm; }

}  // namespace hd::host

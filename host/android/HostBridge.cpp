#include "host/android/HostBridge.h"

#include "engine/base/Log.h"

namespace hd::host {

namespace {
JavaVM* g_vm = nullptr;
jclass g_native = nullptr;  // global reference to org.hopdash.HopdashNative
jmethodID g_gameEnded = nullptr;

// FindClass here runs with the class loader of the class that loaded the library, so the
// host's own classes are found; from a later call on another thread they might not be.
void lookUpHostClass(JNIEnv* env) {
    jclass local = env->FindClass("org/hopdash/HopdashNative");
    if (!local) {
        env->ExceptionClear();
        logLine("host: no class org.hopdash.HopdashNative; the app is not told when the game ends");
        return;
    }
    g_native = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    g_gameEnded = env->GetStaticMethodID(g_native, "onGameEnded", "()V");
    if (!g_gameEnded) {
        env->ExceptionClear();
        logLine("host: HopdashNative has no static onGameEnded(); the app is not told when the game ends");
    }
}
}  // namespace

void setJavaVM(JavaVM* vm) {
    g_vm = vm;
    JNIEnv* env = nullptr;
    if (vm && vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_OK) lookUpHostClass(env);
}

JavaVM* javaVM() { return g_vm; }

void tellHostGameEnded() {
    if (!g_vm || !g_gameEnded) return;
    JNIEnv* env = nullptr;
    // Every entry call comes on a thread the VM knows; a detached one would be a host fault.
    if (g_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) != JNI_OK) {
        logLine("host: the game ended on a thread the Java VM does not know; the app was not told");
        return;
    }
    env->CallStaticVoidMethod(g_native, g_gameEnded);
    if (env->ExceptionCheck()) {
        // The host's own fault; it must not unwind through the engine's frames.
        env->ExceptionDescribe();
        env->ExceptionClear();
    }
}

}  // namespace hd::host

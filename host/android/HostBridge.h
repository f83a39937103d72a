// Keeps what the library needs to call back into the host app: the Java VM it was loaded into.
// Set once from JNI_OnLoad; read later on the game thread.
#pragma once

#include <jni.h>

namespace hd::host {

void setJavaVM(JavaVM* vm);
// The VM the library was loaded into, or null before the library-load call.
JavaVM* javaVM();

}  // namespace hd::host

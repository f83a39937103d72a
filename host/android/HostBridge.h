// Keeps what the library needs to call back into the host app: the Java VM it was loaded into
// and the host class it calls. Set once from JNI_OnLoad; used later on the game thread.
#pragma once

#include <jni.h>

namespace hd::host {

void setJavaVM(JavaVM* vm);
// The VM the library was loaded into, or null before the library-load call.
JavaVM* javaVM();

// Tells the host app that the game has ended (Back on the home menu), through the static
// HopdashNative.onGameEnded(); the app finishes its activity. Logs and returns if the host
// class has no such method.
void tellHostGameEnded();

}  // namespace hd::host

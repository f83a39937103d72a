# The Java host check: compiles the host's Java classes and runs them against libhopdash.so.
# Included from the top CMakeLists once the `hopdash` library target exists. A sanitized
# library cannot be loaded into an unsanitized JVM, so the sanitizer build leaves it out.
if(HOPDASH_SANITIZE OR NOT TARGET hopdash)
  return()
endif()
find_package(Java COMPONENTS Development)
if(NOT Java_FOUND)
  message(STATUS "No JDK: the Java host test is not registered")
  return()
endif()

set(HD_JAVA_SOURCES
  ${CMAKE_SOURCE_DIR}/host/java/org/hopdash/HopdashNative.java
  ${CMAKE_SOURCE_DIR}/host/java/org/hopdash/HostCheck.java)
set(HD_JAVA_CLASSES ${CMAKE_BINARY_DIR}/java-classes)
add_custom_command(
  OUTPUT ${HD_JAVA_CLASSES}/org/hopdash/HostCheck.class ${HD_JAVA_CLASSES}/org/hopdash/HopdashNative.class
  COMMAND ${Java_JAVAC_EXECUTABLE} -Xlint:all -Werror -d ${HD_JAVA_CLASSES} ${HD_JAVA_SOURCES}
  DEPENDS ${HD_JAVA_SOURCES}
  COMMENT "Compiling the Java host classes")
add_custom_target(hopdash_java ALL DEPENDS ${HD_JAVA_CLASSES}/org/hopdash/HostCheck.class)
add_dependencies(hopdash_java hopdash)

add_test(NAME JavaHost.SurfaceLifecycle
  COMMAND ${Java_JAVA_EXECUTABLE} -Xcheck:jni -Djava.library.path=$<TARGET_FILE_DIR:hopdash>
          -cp ${HD_JAVA_CLASSES} org.hopdash.HostCheck)
set_tests_properties(JavaHost.SurfaceLifecycle PROPERTIES
  TIMEOUT 120
  ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy;HOPDASH_SETTINGS=${CMAKE_BINARY_DIR}/java-host-settings.json")

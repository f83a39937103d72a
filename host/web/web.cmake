# The web build (emscripten, from ./hopdash web): engine, game, the web backend and the web host
# in one wasm module, the assets packed beside it, our own page. No SDL, no tests here.
# HOPDASH_WEB_DEPS is the staging folder host/web/toolchain.sh fills: include/ with links to the
# header-only libraries (nlohmann, stb) and tinyxml2/ with its Debian source.
set(HOPDASH_WEB_DEPS "" CACHE PATH "staging folder of the web build's dependencies")
if(NOT EXISTS "${HOPDASH_WEB_DEPS}/tinyxml2/tinyxml2.cpp" OR NOT EXISTS "${HOPDASH_WEB_DEPS}/include/nlohmann/json.hpp")
  message(FATAL_ERROR "HOPDASH_WEB_DEPS (${HOPDASH_WEB_DEPS}) lacks tinyxml2/ or include/: run ./hopdash web")
endif()
set(HOPDASH_WEB_RESOURCES "${CMAKE_SOURCE_DIR}/Resources" CACHE PATH "generated assets to pack")

# Built for size (the module is most of what a phone downloads before the first frame), with
# link-time optimisation; as the native builds, asserts stay on in what testers play.
set(CMAKE_CXX_FLAGS_RELEASE "-Oz -flto")
set(CMAKE_C_FLAGS_RELEASE "-Oz -flto")
# exceptions: the JSON reader throws on a bad file and the engine catches it. WebAssembly's own
# exceptions (every browser since 2022): no JavaScript trampoline around each call that may
# throw, a smaller module (-11 KB compressed) and a faster one.
add_compile_options(-fwasm-exceptions -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)

add_library(hd_tinyxml2 STATIC "${HOPDASH_WEB_DEPS}/tinyxml2/tinyxml2.cpp")
target_include_directories(hd_tinyxml2 SYSTEM PUBLIC "${HOPDASH_WEB_DEPS}/tinyxml2")
target_compile_options(hd_tinyxml2 PRIVATE -w)

file(GLOB_RECURSE WEB_ENGINE_SOURCES CONFIGURE_DEPENDS engine/*.cpp)
list(FILTER WEB_ENGINE_SOURCES EXCLUDE REGEX "engine/backend/")
file(GLOB WEB_BACKEND_SOURCES CONFIGURE_DEPENDS engine/backend/web/*.cpp)
file(GLOB_RECURSE WEB_GAME_SOURCES CONFIGURE_DEPENDS Classes/*.cpp)
file(GLOB WEB_COMMON_SOURCES CONFIGURE_DEPENDS common/*.cpp)
file(GLOB WEB_HOST_SOURCES CONFIGURE_DEPENDS host/web/*.cpp)
# stb is not written for our warning flags
set_source_files_properties(engine/backend/web/StbImage.cpp PROPERTIES COMPILE_OPTIONS "-w")

add_executable(hopdash_web ${WEB_ENGINE_SOURCES} ${WEB_BACKEND_SOURCES} ${WEB_GAME_SOURCES} ${WEB_COMMON_SOURCES} ${WEB_HOST_SOURCES})
target_include_directories(hopdash_web PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/Classes)
target_include_directories(hopdash_web SYSTEM PRIVATE "${HOPDASH_WEB_DEPS}/include")
target_link_libraries(hopdash_web PRIVATE hd_tinyxml2)
set_target_properties(hopdash_web PROPERTIES SUFFIX ".js")
set(HOPDASH_WEB_EXPORTS "_main,_malloc,_free,_hd_web_shot,_hd_web_hold_clock,_hd_web_paused,_hd_web_store,_hd_web_state,_hd_web_replay,_hd_web_replay_drawn,_hd_web_paint_counts,_hd_web_step,_hd_web_hero_drawn_x,_hd_web_pointer,_hd_web_ended,_hd_web_safe_area")
target_link_options(hopdash_web PRIVATE
  -fwasm-exceptions -Oz -flto
  # The assets are not linked in: host/web/package.py packs them per density and the page
  # writes each pack into the file system as it comes.
  -sFORCE_FILESYSTEM=1
  -sALLOW_MEMORY_GROWTH=1
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=1 -sMAX_WEBGL_VERSION=1
  -sEXPORTED_FUNCTIONS=${HOPDASH_WEB_EXPORTS}
  -sEXPORTED_RUNTIME_METHODS=ccall,cwrap,FS,UTF8ToString)
# The page's side of the web backends. SHELL: keeps each "--js-library" with its file, since
# CMake drops an option that repeats one before it.
foreach(library web_audio canvas_2d page_backend)
  target_link_options(hopdash_web PRIVATE "SHELL:--js-library \"${CMAKE_SOURCE_DIR}/engine/backend/web/${library}.js\"")
  set_property(TARGET hopdash_web APPEND PROPERTY LINK_DEPENDS "${CMAKE_SOURCE_DIR}/engine/backend/web/${library}.js")
endforeach()
# The site (packs, page, hashed names, compressed copies) is laid out by host/web/package.py,
# which web.sh runs after every build: it reads the assets and the page as they are then.

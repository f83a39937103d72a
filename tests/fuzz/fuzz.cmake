# The libFuzzer programs, one per tests/fuzz/fuzz_*.cpp, with address and undefined-behaviour
# sanitizers. Configured on its own (build-fuzz/) with clang: ./hopdash fuzz.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "HOPDASH_FUZZ needs clang (CXX=clang++)")
endif()
set(HOPDASH_FUZZ_SANITIZERS address,undefined,float-cast-overflow)
set(HOPDASH_FUZZ_IGNORE -fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/tests/fuzz/coverage-ignore.txt)
# Everything is instrumented for coverage; only the fuzz programs get libFuzzer's main.
foreach(t hd_engine hd_backend hopdash_game hd_common hd_sim hd_shots_linked)
  target_compile_options(${t} PRIVATE -fsanitize=fuzzer-no-link,${HOPDASH_FUZZ_SANITIZERS} ${HOPDASH_FUZZ_IGNORE}
                         -fno-omit-frame-pointer -fno-sanitize-recover=undefined,float-cast-overflow)
endforeach()
file(GLOB FUZZ_MAINS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzz_*.cpp)
foreach(main ${FUZZ_MAINS})
  get_filename_component(name ${main} NAME_WE)
  add_executable(${name} ${main} ${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzTargets.cpp)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,${HOPDASH_FUZZ_SANITIZERS} -fno-omit-frame-pointer
                         -fno-sanitize-recover=undefined,float-cast-overflow)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,${HOPDASH_FUZZ_SANITIZERS})
  target_link_libraries(${name} PRIVATE hd_sim hd_shots_linked)
endforeach()

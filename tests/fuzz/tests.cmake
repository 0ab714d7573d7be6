# Every fuzz target is also built with the ordinary compiler and replays its seeds and its findings
# (tests/fuzz/regressions/<target>/) as a test; libFuzzer itself runs only under `make fuzz`.
file(GLOB QY_FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*.cpp)
foreach(src ${QY_FUZZ_TARGETS})
    get_filename_component(target ${src} NAME_WE)
    add_executable(fuzz_replay_${target} ${src} ${CMAKE_CURRENT_SOURCE_DIR}/support/fuzz_replay_main.cpp)
    target_link_libraries(fuzz_replay_${target} PRIVATE qyfil32 qyrt)
    add_test(NAME fuzz_replay_${target}
        COMMAND fuzz_replay_${target} ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/seeds
            ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/regressions/${target})
endforeach()

# tools/: the build's own programs, run as the build runs them.
qy_add_test(test_tools SOURCES tools/build_neo_test.cpp LIBS qyfil32 qyrt)
target_compile_definitions(test_tools PRIVATE QY_BUILD_NEO="$<TARGET_FILE:build_neo>")
add_dependencies(test_tools build_neo)

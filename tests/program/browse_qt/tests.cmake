# The message browses under Qt's offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
qy_add_test(test_program_browse_qt GUI_MAIN
    SOURCES
        program/browse_qt/browse_screenshot_test.cpp
        program/browse_qt/standard_search_screenshot_test.cpp
        program/browse_qt/lookups_screenshot_test.cpp
        program/browse_qt/word_search_screenshot_test.cpp
    LIBS quillery_frame qyfil32 qyrt Qt6::Widgets Qt6::Test)
target_compile_definitions(test_program_browse_qt PRIVATE QY_BUILD_DIR="${PROJECT_BINARY_DIR}")

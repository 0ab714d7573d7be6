# The import set-up windows under Qt's offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
qy_add_test(test_library_setup_qt GUI_MAIN
    SOURCES
        library/setup_qt/setup_screenshot_test.cpp
        library/setup_qt/task_screenshot_test.cpp
        library/setup_qt/merge_screenshot_test.cpp
    LIBS qyfil32 qyrt Qt6::Widgets Qt6::Test)
target_compile_definitions(test_library_setup_qt PRIVATE QY_BUILD_DIR="${PROJECT_BINARY_DIR}")

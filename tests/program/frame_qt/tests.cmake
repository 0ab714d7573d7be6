# The application frame under Qt's offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
qy_add_test(test_program_frame_qt GUI_MAIN
    SOURCES
        program/frame_qt/frame_screenshot_test.cpp
        program/frame_qt/database_selection_screenshot_test.cpp
        program/frame_qt/import_end_to_end_test.cpp
        program/frame_qt/tool_windows_screenshot_test.cpp
    LIBS quillery_frame qyfil32 qyrt Qt6::Widgets Qt6::Test)
target_compile_definitions(test_program_frame_qt PRIVATE QY_BUILD_DIR="${PROJECT_BINARY_DIR}")

# quillery32 itself, ended by the operating system's signals.
qy_add_test(test_program_exit_signals GUI_MAIN
    SOURCES
        program/frame_qt/exit_signals_test.cpp
    LIBS quillery_frame qyfil32 qyrt Qt6::Widgets Qt6::Test)
target_compile_definitions(test_program_exit_signals PRIVATE QY_BUILD_DIR="${PROJECT_BINARY_DIR}")
add_dependencies(test_program_exit_signals quillery32)

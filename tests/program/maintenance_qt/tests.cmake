# The maintenance windows under Qt's offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
qy_add_test(test_program_maintenance_qt GUI_MAIN
    SOURCES
        program/maintenance_qt/topic_list_screenshot_test.cpp
    LIBS quillery_frame qyfil32 qyrt Qt6::Widgets Qt6::Test)
target_compile_definitions(test_program_maintenance_qt PRIVATE QY_BUILD_DIR="${PROJECT_BINARY_DIR}")

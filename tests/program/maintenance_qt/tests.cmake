# The maintenance windows under Qt's offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
# The person windows.
qy_add_test(test_program_persons_qt GUI_MAIN
    SOURCES
        program/maintenance_qt/person_screenshot_test.cpp
    LIBS quillery_frame qyfil32 qyrt Qt6::Widgets Qt6::Test)
target_compile_definitions(test_program_persons_qt PRIVATE QY_BUILD_DIR="${PROJECT_BINARY_DIR}")
# The topic windows and the address-book export.
qy_add_test(test_program_topics_qt GUI_MAIN
    SOURCES
        program/maintenance_qt/topic_list_screenshot_test.cpp
    LIBS quillery_frame qyfil32 qyrt Qt6::Widgets Qt6::Test)
target_compile_definitions(test_program_topics_qt PRIVATE QY_BUILD_DIR="${PROJECT_BINARY_DIR}")

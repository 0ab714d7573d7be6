# The database list windows under Qt's offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
qy_add_test(test_library_tables_qt GUI_MAIN
    SOURCES
        library/tables_qt/database_list_screenshot_test.cpp
        library/tables_qt/topics_screenshot_test.cpp
    LIBS qyfil32 qyrt Qt6::Widgets Qt6::Test)
target_compile_definitions(test_library_tables_qt PRIVATE QY_BUILD_DIR="${PROJECT_BINARY_DIR}")

# The word index's windows under Qt's offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
qy_add_test(test_library_wordindex_qt GUI_MAIN
    SOURCES
        library/wordindex_qt/word_index_screenshot_test.cpp
        library/wordindex_qt/word_lists_screenshot_test.cpp
        library/wordindex_qt/pro_search_screenshot_test.cpp
        library/wordindex_qt/pro_search_help_test.cpp
    LIBS qyfil32 qyrt Qt6::Widgets Qt6::Test)
target_compile_definitions(test_library_wordindex_qt PRIVATE QY_BUILD_DIR="${PROJECT_BINARY_DIR}")

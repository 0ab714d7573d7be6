# runtime/qt, under Qt's offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
qy_add_test(test_runtime_qt GUI_MAIN
    SOURCES
        runtime/qt/window_test.cpp
        runtime/qt/list_test.cpp
        runtime/qt/text_box_test.cpp
        runtime/qt/dialogs_test.cpp
        runtime/qt/report_test.cpp
        runtime/qt/screenshot_test.cpp
        runtime/qt/icons_test.cpp
        runtime/qt/input_test.cpp
    LIBS qyrt Qt6::Widgets Qt6::Test)
# Pictures and documents for people to look at go to the build tree.
target_compile_definitions(test_runtime_qt PRIVATE QY_BUILD_DIR="${PROJECT_BINARY_DIR}")

# The maintenance windows under Qt's offscreen platform.
find_package(Qt6 REQUIRED COMPONENTS Widgets Test)
file(GLOB QY_MAINTENANCE_QT_TESTS CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/*_test.cpp)
qy_add_test(test_program_maintenance_qt GUI_MAIN
    SOURCES ${QY_MAINTENANCE_QT_TESTS}
    LIBS quillery_frame qyfil32 qyrt Qt6::Widgets Qt6::Test)
target_compile_definitions(test_program_maintenance_qt PRIVATE QY_BUILD_DIR="${PROJECT_BINARY_DIR}")

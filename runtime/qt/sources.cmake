# runtime/qt, the Qt 6 Widgets backend, part of libqyrt.
find_package(Qt6 REQUIRED COMPONENTS Widgets PrintSupport)
target_sources(qyrt PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/app.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bars.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clipboard.cpp
    ${CMAKE_CURRENT_LIST_DIR}/controls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/convert.cpp
    ${CMAKE_CURRENT_LIST_DIR}/cursor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialog_units.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/drag_drop.cpp
    ${CMAKE_CURRENT_LIST_DIR}/gui.cpp
    ${CMAKE_CURRENT_LIST_DIR}/help.cpp
    ${CMAKE_CURRENT_LIST_DIR}/icons.cpp
    ${CMAKE_CURRENT_LIST_DIR}/icons_program.cpp
    ${CMAKE_CURRENT_LIST_DIR}/keys.cpp
    ${CMAKE_CURRENT_LIST_DIR}/list_model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/lists.cpp
    ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
    ${CMAKE_CURRENT_LIST_DIR}/picture_input.cpp
    ${CMAKE_CURRENT_LIST_DIR}/popup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/qt_backend.cpp
    ${CMAKE_CURRENT_LIST_DIR}/report_print.cpp
    ${CMAKE_CURRENT_LIST_DIR}/resources.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sheet.cpp
    ${CMAKE_CURRENT_LIST_DIR}/sound.cpp
    ${CMAKE_CURRENT_LIST_DIR}/splitter.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_box.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_positions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window_view.cpp
)
target_link_libraries(qyrt PRIVATE Qt6::Widgets Qt6::PrintSupport)
# A program run from the build tree finds the source tree's resources.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/resources.cpp PROPERTIES
    COMPILE_DEFINITIONS QY_RESOURCE_DIR="${PROJECT_SOURCE_DIR}/resources")

# runtime/ui and runtime/headless, part of libqyrt.
target_sources(qyrt PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/accept.cpp
    ${CMAKE_CURRENT_LIST_DIR}/backend.cpp
    ${CMAKE_CURRENT_LIST_DIR}/builder.cpp
    ${CMAKE_CURRENT_LIST_DIR}/controls.cpp
    ${CMAKE_CURRENT_LIST_DIR}/dialogs.cpp
    ${CMAKE_CURRENT_LIST_DIR}/display.cpp
    ${CMAKE_CURRENT_LIST_DIR}/events.cpp
    ${CMAKE_CURRENT_LIST_DIR}/input.cpp
    ${CMAKE_CURRENT_LIST_DIR}/list.cpp
    ${CMAKE_CURRENT_LIST_DIR}/list_format.cpp
    ${CMAKE_CURRENT_LIST_DIR}/message_box.cpp
    ${CMAKE_CURRENT_LIST_DIR}/model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/page_browse.cpp
    ${CMAKE_CURRENT_LIST_DIR}/popup.cpp
    ${CMAKE_CURRENT_LIST_DIR}/props.cpp
    ${CMAKE_CURRENT_LIST_DIR}/report.cpp
    ${CMAKE_CURRENT_LIST_DIR}/signal_watch.cpp
    ${CMAKE_CURRENT_LIST_DIR}/thread_registry.cpp
    ${CMAKE_CURRENT_LIST_DIR}/use_var.cpp
    ${CMAKE_CURRENT_LIST_DIR}/window.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../headless/headless.cpp
    ${CMAKE_CURRENT_LIST_DIR}/../headless/waits.cpp
)

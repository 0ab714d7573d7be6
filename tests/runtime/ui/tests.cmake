# runtime/ui and runtime/headless.
qy_add_test(test_runtime_ui
    SOURCES
        runtime/ui/list_format_test.cpp
        runtime/ui/events_test.cpp
        runtime/ui/window_test.cpp
        runtime/ui/list_test.cpp
        runtime/ui/dialogs_test.cpp
        runtime/ui/drag_drop_test.cpp
        runtime/ui/controls_test.cpp
        runtime/ui/report_test.cpp
        runtime/ui/thread_registry_test.cpp
        runtime/ui/page_browse_test.cpp
    LIBS qyrt)

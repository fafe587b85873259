# Tests of the splash window and the main frame.
vos_add_gtest(frame_splash_window_test SOURCES splash_window_test.cpp LIBRARIES vos_frame vos_test_support WINDOW)
add_dependencies(frame_splash_window_test qv6eng)

# Tests of the splash window and the main frame.
vos_add_gtest(frame_splash_window_test SOURCES splash_window_test.cpp LIBRARIES vos_frame vos_test_support WINDOW)
add_dependencies(frame_splash_window_test qv6eng)
vos_add_gtest(frame_main_window_test SOURCES main_frame_test.cpp
              LIBRARIES vos_app_test_fakes snapin_test_support vos_frame WINDOW)
add_dependencies(frame_main_window_test qv6eng sample_snapin)

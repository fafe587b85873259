# Tests of the splash window and the main frame.
vos_add_gtest(frame_splash_window_test SOURCES splash_window_test.cpp LIBRARIES vos_frame vos_test_support WINDOW)
add_dependencies(frame_splash_window_test qv6eng)
vos_add_gtest(frame_main_window_test SOURCES main_frame_test.cpp
              LIBRARIES vos_app_test_fakes snapin_test_support vos_frame WINDOW)
add_dependencies(frame_main_window_test qv6eng sample_snapin VOS)
# Their windows take the foreground, and the frames are real "Dunmarrow" windows: a
# console started by another test at the same time would find them as its running
# copy. They run alone.
set_tests_properties(frame_splash_window_test frame_main_window_test PROPERTIES RUN_SERIAL TRUE)
vos_add_gtest(frame_storage_change_test SOURCES storage_change_test.cpp LIBRARIES vos_frame WINDOW)

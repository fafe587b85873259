# The About box, the File Versions dialog and the Current User dialog.
add_library(frame_blank_module SHARED BlankModule.cpp)
set_target_properties(frame_blank_module PROPERTIES PREFIX "" OUTPUT_NAME frame_blank_module)

# A snap-in whose file groups a test hands it through its own exports.
add_library(frame_file_group_snapin SHARED FileGroupSnapin.cpp)
set_target_properties(frame_file_group_snapin PROPERTIES PREFIX "" OUTPUT_NAME frame_file_group_snapin)
target_link_libraries(frame_file_group_snapin PRIVATE vos_outside)

add_library(frame_info_test_support STATIC InfoDialogFixture.cpp VersionResource.cpp)
target_link_libraries(frame_info_test_support PUBLIC vos_frame snapin_test_support vos_test_support)
add_dependencies(frame_info_test_support frame_blank_module frame_file_group_snapin qv6eng sample_snapin)

vos_add_gtest(frame_file_versions_info_test SOURCES FileVersionInfoTest.cpp FileGroupCopyTest.cpp
              LIBRARIES frame_info_test_support)
# Again with a German user: the version strings looked for follow the user's
# language, and the time stamps keep their one format. Wine takes the user's locale
# from LANG and writes it to the prefix's registry, so this run goes alone.
add_test(NAME frame_file_versions_info_test_german COMMAND frame_file_versions_info_test --gtest_brief=1
         WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/bin")
set_tests_properties(frame_file_versions_info_test_german PROPERTIES
  ENVIRONMENT "${VOS_TEST_ENVIRONMENT};LANG=de_DE.UTF-8;LC_ALL=de_DE.UTF-8"
  TIMEOUT 300 RUN_SERIAL TRUE)
vos_add_gtest(frame_info_dialogs_test SOURCES AboutDlgTest.cpp FileVersionDlgTest.cpp CurrentUserDlgTest.cpp
              LIBRARIES frame_info_test_support vos_app_test_fakes WINDOW)
add_dependencies(frame_info_dialogs_test fileobjects)
# Runs the dialogs modally: they take the activation, which another test's windows
# would disturb.
vos_add_gtest(frame_about_modal_test SOURCES AboutModalTest.cpp LIBRARIES frame_info_test_support WINDOW)
set_tests_properties(frame_about_modal_test PROPERTIES RUN_SERIAL TRUE)

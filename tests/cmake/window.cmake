# The window's run tests convert with the fake tool of tests/helpers.
quarvel_test_settings(gui/test_runwindow DEPENDS conv_faketool)

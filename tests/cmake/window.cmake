# The window's run tests convert with the fake tool of tests/helpers.
quarvel_test_settings(gui/test_runwindow DEPENDS conv_faketool)
quarvel_test_settings(gui/test_bookchoices DEPENDS conv_faketool)
# The command line's --help and --version are tried on the real program.
quarvel_test_settings(gui/test_startupdocuments DEPENDS quarvel)

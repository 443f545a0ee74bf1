# The book reader's end-to-end test has calibre write seven books.
quarvel_test_settings(e2e/test_calibrebooks PROPERTIES TIMEOUT 900)

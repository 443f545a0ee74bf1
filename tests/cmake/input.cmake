# The folder scan's benchmark program: the Add All scan of one folder, run
# headless by bench/scan/run.py against find(1).
add_executable(scanbench ${CMAKE_SOURCE_DIR}/bench/scan/scanbench.cpp)
target_link_libraries(scanbench PRIVATE quarvel_core)
set_target_properties(scanbench PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)

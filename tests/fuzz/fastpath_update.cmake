companion_fuzzer(fastpath_update SOURCES
  ${PROJECT_SOURCE_DIR}/src/rdp/fastpath/update.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/fastpath/input.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/fastpath/protocol.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/wire/stream.cpp)

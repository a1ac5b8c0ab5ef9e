companion_fuzzer(slow_path_bitmap SOURCES
  ${PROJECT_SOURCE_DIR}/src/rdp/client/slow_path_bitmap.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/pdu/share_headers.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/wire/reader.cpp)

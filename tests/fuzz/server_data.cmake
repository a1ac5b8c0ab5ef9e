companion_fuzzer(server_data SOURCES
  ${PROJECT_SOURCE_DIR}/src/rdp/gcc/conference.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/pdu/server_data_blocks.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/per/per.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/wire/reader.cpp)

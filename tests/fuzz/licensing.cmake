companion_fuzzer(licensing SOURCES
  ${PROJECT_SOURCE_DIR}/src/rdp/pdu/licensing.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/headers/security.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/wire/reader.cpp)

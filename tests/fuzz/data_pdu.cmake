companion_fuzzer(data_pdu SOURCES
  ${PROJECT_SOURCE_DIR}/src/rdp/pdu/data.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/pdu/share_headers.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/pdu/finalization.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/pdu/error_info.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/wire/reader.cpp)

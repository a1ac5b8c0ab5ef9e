companion_fuzzer(x224_negotiation SOURCES
  ${PROJECT_SOURCE_DIR}/src/rdp/x224/tpdu.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/pdu/negotiation.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/wire/reader.cpp)

companion_fuzzer(tpkt SOURCES
  ${PROJECT_SOURCE_DIR}/src/rdp/tpkt/tpkt.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/x224/x224.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/x224/tpdu.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/wire/stream.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/wire/reader.cpp)

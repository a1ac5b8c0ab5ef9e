companion_fuzzer(mcs SOURCES
  ${PROJECT_SOURCE_DIR}/src/rdp/mcs/connect_pdu.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/mcs/domain_pdu.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/gcc/conference.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/ber/ber.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/per/per.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/wire/reader.cpp)

companion_fuzzer(demand_active SOURCES
  ${PROJECT_SOURCE_DIR}/src/rdp/pdu/demand_active.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/pdu/capability_set.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/pdu/capability_bodies.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/pdu/share_headers.cpp
  ${PROJECT_SOURCE_DIR}/src/rdp/wire/reader.cpp)

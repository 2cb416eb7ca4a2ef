# The backend test talks to a mocked BlueZ over a private D-Bus bus (Linux only).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  find_package(Qt6 REQUIRED COMPONENTS DBus)
  target_link_libraries(${target} PRIVATE Qt6::DBus)
endif()
set_tests_properties(${layer}.${area} PROPERTIES TIMEOUT 300)

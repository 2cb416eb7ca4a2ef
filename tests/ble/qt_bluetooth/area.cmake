# The backend test talks to a mocked BlueZ over a private D-Bus bus (Linux only).
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  find_package(Qt6 REQUIRED COMPONENTS DBus)
  target_link_libraries(${target} PRIVATE Qt6::DBus)
else()
  # Without BlueZ the relay to the virtual DSP is neither built nor given to moc.
  set_source_files_properties(${dir}/dsp_relay.h ${dir}/dsp_relay.cpp ${dir}/bluez_mock.cpp
    TARGET_DIRECTORY ${target} PROPERTIES HEADER_FILE_ONLY ON SKIP_AUTOMOC ON)
endif()
set_tests_properties(${layer}.${area} PROPERTIES TIMEOUT 300)

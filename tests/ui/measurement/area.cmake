# The applied fit is followed to the virtual DSP with the end-to-end fixture
# of the virtual DSP's own tests.
target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/ble/virtual_dsp_e2e/end_to_end_fixture.cpp)
target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/tests/ble/virtual_dsp_e2e)
target_link_libraries(${target} PRIVATE korvell_ble)

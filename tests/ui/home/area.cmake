# The link safety test runs against the virtual DSP.
target_link_libraries(${target} PRIVATE korvell_ble)

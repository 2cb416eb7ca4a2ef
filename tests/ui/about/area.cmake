# The about page is followed to the virtual DSP.
target_link_libraries(${target} PRIVATE korvell_ble)

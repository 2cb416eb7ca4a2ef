target_link_libraries(${target} PRIVATE korvell_rta)

# The tests build and read JSON presets themselves.
find_package(nlohmann_json REQUIRED)
target_link_libraries(${target} PRIVATE nlohmann_json::nlohmann_json)
# The program itself is run once, to see its exit status on a full disk.
add_dependencies(${target} korvell-preset)
target_compile_definitions(${target} PRIVATE KORVELL_PRESET_TOOL="$<TARGET_FILE:korvell-preset>")

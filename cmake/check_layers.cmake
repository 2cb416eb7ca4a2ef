# Checks the layer rules on the sources: run as
#   cmake -DSOURCE_DIR=<tree with src/> [-DUI_LINKS=<korvell_ui's link libraries>] -P check_layers.cmake
# and fails, naming every offending line, when
# - a file in src/ui includes the protocol, the topic bus, the link or the store's DataCenter
#   (screens reach the device through the session and the notifiers),
# - a file in src/core includes Qt (core is standard C++ only),
# - src/ble and src/ui include each other (the app wires the backends),
# - korvell_ui links the Bluetooth backends.
cmake_minimum_required(VERSION 3.22)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "check_layers: SOURCE_DIR is not set")
endif()

set(violations "")

# Appends one line per #include in the files below folder that matches pattern.
function(forbid_includes folder pattern why)
  file(GLOB_RECURSE files "${SOURCE_DIR}/${folder}/*.h" "${SOURCE_DIR}/${folder}/*.cpp")
  foreach(file ${files})
    file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
    foreach(line ${lines})
      if(line MATCHES "#[ \t]*include[ \t]*[<\"](${pattern})")
        file(RELATIVE_PATH relative "${SOURCE_DIR}" "${file}")
        string(STRIP "${line}" line)
        string(REPLACE ";" "," line "${line}")
        list(APPEND violations "${relative}: ${line} (${why})")
      endif()
    endforeach()
  endforeach()
  set(violations "${violations}" PARENT_SCOPE)
endfunction()

forbid_includes(src/ui "core/protocol/|core/bus/|core/link/|core/store/data_center\\.h"
  "screens reach the device through the session and the notifiers")
forbid_includes(src/core "Q[A-Za-z]|Qt[A-Za-z]*/"
  "core is standard C++ only")
forbid_includes(src/ui "ble/" "the app wires the backends")
forbid_includes(src/ble "ui/" "backends know nothing of the screens")

if(DEFINED UI_LINKS)
  foreach(library ${UI_LINKS})
    if(library MATCHES "korvell_ble|korvell::ble|Qt6?::Bluetooth")
      list(APPEND violations "korvell_ui links ${library} (the app wires the backends)")
    endif()
  endforeach()
endif()

list(LENGTH violations count)
if(count GREATER 0)
  string(REPLACE ";" "\n  " listing "${violations}")
  message(FATAL_ERROR "${count} layer rule(s) broken:\n  ${listing}")
endif()
message(STATUS "layer rules kept")

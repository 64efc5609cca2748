# The framework's version, read from its public header (Analytics/Version.hpp) so that the package,
# the pkg-config file and the shared library say what the framework says: OVRIX_VERSION ("1.1.9").
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../Analytics/Version.hpp lines
     REGEX "^#define OVRIX_VERSION_(MAJOR|MINOR|PATCH) [0-9]+$")
set(OVRIX_VERSION "")
foreach(part MAJOR MINOR PATCH)
  set(number "")
  foreach(line IN LISTS lines)
    if(line MATCHES "^#define OVRIX_VERSION_${part} ([0-9]+)$")
      set(number ${CMAKE_MATCH_1})
    endif()
  endforeach()
  if(number STREQUAL "")
    message(FATAL_ERROR "Analytics/Version.hpp defines no OVRIX_VERSION_${part}")
  endif()
  list(APPEND OVRIX_VERSION ${number})
endforeach()
list(JOIN OVRIX_VERSION "." OVRIX_VERSION)

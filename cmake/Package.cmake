# The installed package (docs/install.md): `cmake --install` puts the framework's static libraries in
# lib/, their headers in include/OvrixKit/ (included by their path from the project root, as in the
# tree), the resources in share/OvrixKit/resources (where the installed libraries look for them), the
# CMake package (find_package(OvrixKit): OvrixKit::<library> and OvrixKit::OvrixKit) and the
# pkg-config file OvrixKit.pc.
include(CMakePackageConfigHelpers)

# What a host links: the capture flow and the simulated device.
add_library(ovrix_kit INTERFACE)
target_link_libraries(ovrix_kit INTERFACE ovrix_ui platform_sim)
set_target_properties(ovrix_kit PROPERTIES EXPORT_NAME OvrixKit)
install(TARGETS ovrix_kit EXPORT OvrixKitTargets)
add_library(OvrixKit::OvrixKit ALIAS ovrix_kit)

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/OvrixKit)
install(DIRECTORY platform core Zip Analytics Shared ui DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/OvrixKit
        FILES_MATCHING PATTERN "*.hpp")
install(DIRECTORY resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/OvrixKit/resources)
install(EXPORT OvrixKitTargets NAMESPACE OvrixKit:: DESTINATION ${package_dir})

get_property(OVRIX_PACKAGE_PKGS GLOBAL PROPERTY OVRIX_PKGS)
list(REMOVE_DUPLICATES OVRIX_PACKAGE_PKGS)
configure_package_config_file(cmake/OvrixKitConfig.cmake.in ${PROJECT_BINARY_DIR}/OvrixKitConfig.cmake
                              INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OvrixKitConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/OvrixKitConfig.cmake ${PROJECT_BINARY_DIR}/OvrixKitConfigVersion.cmake
        DESTINATION ${package_dir})

# The pkg-config file lists the static libraries so that each comes before those it needs.
get_property(libraries GLOBAL PROPERTY OVRIX_INSTALLED_LIBRARIES)
set(ordered "")
function(ovrix_visit target)
  if(target IN_LIST visited)
    return()
  endif()
  list(APPEND visited ${target})
  set(visited ${visited} PARENT_SCOPE)
  get_property(deps GLOBAL PROPERTY OVRIX_DEPS_${target})
  foreach(dep IN LISTS deps)
    ovrix_visit(${dep})
    set(visited ${visited} PARENT_SCOPE)
  endforeach()
  list(PREPEND ordered ${target})
  set(ordered ${ordered} PARENT_SCOPE)
endfunction()
set(visited "")
foreach(target IN LISTS libraries)
  ovrix_visit(${target})
endforeach()
list(TRANSFORM ordered PREPEND "-l" OUTPUT_VARIABLE OVRIX_PACKAGE_LIBS)
list(JOIN OVRIX_PACKAGE_LIBS " " OVRIX_PACKAGE_LIBS)
list(JOIN OVRIX_PACKAGE_PKGS " " OVRIX_PACKAGE_REQUIRES)

# The prefix is known for certain only when installing (`cmake --install --prefix` may choose it
# then), so the library that names the installed resources and the pkg-config file are made then.
configure_file(cmake/InstallTimeFiles.cmake.in ${PROJECT_BINARY_DIR}/InstallTimeFiles.cmake @ONLY)
install(SCRIPT ${PROJECT_BINARY_DIR}/InstallTimeFiles.cmake)

# A host built out of tree against the package installed from this build, and run.
if(OVRIX_SANITIZE STREQUAL "address")
  set(host_flags "-fsanitize=address,undefined")
elseif(OVRIX_SANITIZE STREQUAL "thread")
  set(host_flags "-fsanitize=thread")
else()
  set(host_flags "")
endif()
add_test(NAME InstalledPackage.HostOutOfTree
         COMMAND ${PROJECT_SOURCE_DIR}/tests/install/install-and-host.sh ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}
                 ${PROJECT_BINARY_DIR}/install-test "${host_flags}")
set_tests_properties(InstalledPackage.HostOutOfTree PROPERTIES LABELS "root;install" TIMEOUT 600
                     ENVIRONMENT OVRIX_AUDIO_OUTPUT=silent)

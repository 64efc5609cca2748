# The installed package (docs/install.md): `cmake --install` puts the framework, as one library named
# after the project (libOvrixKit.a, or libOvrixKit.so with BUILD_SHARED_LIBS), in lib/, the headers of
# its API in include/OvrixKit/ (included by their path from the project root, as in the tree), the
# resources in share/OvrixKit/resources, the CMake package (find_package(OvrixKit): OvrixKit::OvrixKit)
# and the pkg-config file OvrixKit.pc. Nothing in it names the prefix: a program built against it
# finds the package, and so the resources, where the package lies when the program is built.
include(CMakePackageConfigHelpers)

# The headers a host includes (docs/host.md). They are installed with every header they include.
set(OVRIX_API_HEADERS
  ui/CaptureFlow/OvrixSessionViewController.hpp
  ui/CaptureFlow/OvrixSessionViewControllerDelegate.hpp
  ui/Theme/OvrixThemeConfiguration.hpp
  core/CaptureSession/CaptureSession.hpp
  core/CaptureSession/CaptureSessionState.hpp
  Analytics/Version.hpp
  platform/foundation/Bundle.hpp
  platform/foundation/Locale.hpp
  platform/dispatch/DispatchQueue.hpp
  platform/dispatch/RunLoop.hpp
  platform/dispatch/ManualClock.hpp
  platform/dispatch/Timer.hpp
  platform/ui/Window.hpp
  platform/ui/WindowHost.hpp
  platform/ui/ButtonsOnScreen.hpp
  platform/graphics/Canvas.hpp
  platform/graphics/Bitmap.hpp
  platform/sim/SimulatedDevice.hpp
  platform/sim/Scene.hpp
)

# ovrix_header_closure(<out> headers...): the headers and, recursively, every header of the project
# they include ("..." includes are by path from the project root).
function(ovrix_header_closure out)
  set(pending ${ARGN})
  set(seen "")
  while(pending)
    list(POP_FRONT pending header)
    if(header IN_LIST seen)
      continue()
    endif()
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
      message(FATAL_ERROR "Package: ${header} is included but does not exist")
    endif()
    list(APPEND seen ${header})
    file(STRINGS ${PROJECT_SOURCE_DIR}/${header} includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" included "${line}")
      list(APPEND pending ${included})
    endforeach()
  endwhile()
  list(SORT seen)
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

ovrix_header_closure(OVRIX_INSTALLED_HEADERS ${OVRIX_API_HEADERS})
list(TRANSFORM OVRIX_INSTALLED_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE scanned)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${scanned})
foreach(header IN LISTS OVRIX_INSTALLED_HEADERS)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/OvrixKit/${folder})
endforeach()

# The library: every module's objects, and the resources folder that the program's build names.
get_property(modules GLOBAL PROPERTY OVRIX_PACKAGE_MODULES)
set(objects "")
foreach(module IN LISTS modules)
  list(APPEND objects $<TARGET_OBJECTS:${module}>)
endforeach()
add_library(ovrix_kit ${objects} ${PROJECT_SOURCE_DIR}/platform/foundation/PackageResourcesFolder.cpp)
add_library(OvrixKit::OvrixKit ALIAS ovrix_kit)
target_include_directories(ovrix_kit PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                         $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/OvrixKit>)
target_compile_features(ovrix_kit PUBLIC cxx_std_20)
set_target_properties(ovrix_kit PROPERTIES OUTPUT_NAME OvrixKit EXPORT_NAME OvrixKit
                      VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})

# What the library needs of the system, as linker flags: `-l<name>` for each library the
# dependencies' pkg-config files name, and a `-L` for a folder the linker does not search anyway.
# Programs linking the static library get these and nothing else of the dependencies (no
# pkg-config look-ups, no include paths); the shared library takes them itself.
get_property(pkgs GLOBAL PROPERTY OVRIX_PACKAGE_PKGS)
list(REMOVE_DUPLICATES pkgs)
set(link_flags "")
foreach(pkg IN LISTS pkgs)
  string(MAKE_C_IDENTIFIER "${pkg}" id)
  foreach(dir IN LISTS ${id}_LIBRARY_DIRS)
    if(NOT dir IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
      list(APPEND link_flags -L${dir})
    endif()
  endforeach()
  list(TRANSFORM ${id}_LIBRARIES PREPEND -l OUTPUT_VARIABLE libraries)
  list(APPEND link_flags ${libraries} ${${id}_LDFLAGS_OTHER})
endforeach()
list(APPEND link_flags -pthread)
list(REMOVE_DUPLICATES link_flags)
target_link_libraries(ovrix_kit PRIVATE ${link_flags})
if(BUILD_SHARED_LIBS AND OVRIX_SANITIZE STREQUAL "")
  # Every symbol the framework uses must be found when the library is linked, not in the host.
  target_link_options(ovrix_kit PRIVATE -Wl,--no-undefined)
endif()

install(TARGETS ovrix_kit EXPORT OvrixKitTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/OvrixKit/resources)

# The CMake package.
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/OvrixKit)
set(OVRIX_RESOURCES_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/OvrixKit/resources)
install(EXPORT OvrixKitTargets NAMESPACE OvrixKit:: DESTINATION ${package_dir})
configure_package_config_file(cmake/OvrixKitConfig.cmake.in ${PROJECT_BINARY_DIR}/OvrixKitConfig.cmake
                              INSTALL_DESTINATION ${package_dir} PATH_VARS OVRIX_RESOURCES_INSTALL_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OvrixKitConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/OvrixKitConfig.cmake ${PROJECT_BINARY_DIR}/OvrixKitConfigVersion.cmake
        DESTINATION ${package_dir})

# The pkg-config file names the prefix relative to its own folder (${pcfiledir}).
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(OVRIX_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH up /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" up "${up}")
  set(OVRIX_PC_PREFIX "\${pcfiledir}/${up}")
endif()
if(BUILD_SHARED_LIBS)
  # The host finds the library where it was built against it, without a setting.
  set(OVRIX_PC_LIBS "-Wl,-rpath,\${libdir} -lOvrixKit")
else()
  list(JOIN link_flags " " flags)
  set(OVRIX_PC_LIBS "-lOvrixKit ${flags}")
endif()
configure_file(cmake/OvrixKit.pc.in ${PROJECT_BINARY_DIR}/OvrixKit.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/OvrixKit.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# The installed package (docs/install.md): `cmake --install` puts in lib/ the framework, as one library
# named after the project (libOvrixKit.a, or libOvrixKit.so with BUILD_SHARED_LIBS), and the
# simulated phone, as a library of its own that a Linux host links beside it (libOvrixKitSimulator);
# the headers of their API in include/OvrixKit/ (included by their path from the project root, as in
# the tree), the resources in share/OvrixKit/resources, the CMake package (find_package(OvrixKit
# [COMPONENTS Simulator]): OvrixKit::OvrixKit, OvrixKit::Simulator) and the pkg-config files
# OvrixKit.pc and OvrixKitSimulator.pc. Nothing in it names the prefix: a program built against it
# finds the package, and so the resources, where the package lies when the program is built. Nothing
# made for tests is in it (testing/).
include(CMakePackageConfigHelpers)

# The headers a host includes (docs/host.md), the framework's and the simulated phone's. They are
# installed with every header they include.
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
)
set(OVRIX_SIMULATOR_API_HEADERS
  platform/sim/SimulatedWorld.hpp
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

ovrix_header_closure(OVRIX_INSTALLED_HEADERS ${OVRIX_API_HEADERS} ${OVRIX_SIMULATOR_API_HEADERS})
list(TRANSFORM OVRIX_INSTALLED_HEADERS PREPEND ${PROJECT_SOURCE_DIR}/ OUTPUT_VARIABLE scanned)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${scanned})
foreach(header IN LISTS OVRIX_INSTALLED_HEADERS)
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/OvrixKit/${folder})
endforeach()

# What a library needs of the system, as linker flags: `-l<name>` for each library the dependencies'
# pkg-config files name, and a `-L` for a folder the linker does not search anyway. Programs linking
# the static libraries get these and nothing else of the dependencies (no pkg-config look-ups, no
# include paths); the shared libraries take them themselves.
function(ovrix_package_link_flags out)
  set(flags "")
  foreach(pkg IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER "${pkg}" id)
    foreach(dir IN LISTS ${id}_LIBRARY_DIRS)
      if(NOT dir IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
        list(APPEND flags -L${dir})
      endif()
    endforeach()
    list(TRANSFORM ${id}_LIBRARIES PREPEND -l OUTPUT_VARIABLE libraries)
    list(APPEND flags ${libraries} ${${id}_LDFLAGS_OTHER})
  endforeach()
  list(APPEND flags -pthread)
  list(REMOVE_DUPLICATES flags)
  set(${out} ${flags} PARENT_SCOPE)
endfunction()

# ovrix_package_library(<target> <name> <part> [sources...]): the library <name> made of the objects of
# the modules that ovrix_module put in <part>.
function(ovrix_package_library target name part)
  get_property(modules GLOBAL PROPERTY OVRIX_PACKAGE_MODULES_${part})
  set(objects "")
  foreach(module IN LISTS modules)
    list(APPEND objects $<TARGET_OBJECTS:${module}>)
  endforeach()
  add_library(${target} ${objects} ${ARGN})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                           $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/OvrixKit>)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name}
                        VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  get_property(pkgs GLOBAL PROPERTY OVRIX_PACKAGE_PKGS_${part})
  ovrix_package_link_flags(flags ${pkgs})
  target_link_libraries(${target} PRIVATE ${flags})
  if(BUILD_SHARED_LIBS AND OVRIX_SANITIZE STREQUAL "")
    # Every symbol the library uses must be found when it is linked, not in the host.
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set(${target}_LINK_FLAGS ${flags} PARENT_SCOPE)
endfunction()

# The framework, with the resources folder that the program's build names.
ovrix_package_library(ovrix_kit OvrixKit OvrixKit ${PROJECT_SOURCE_DIR}/platform/foundation/PackageResourcesFolder.cpp)
add_library(OvrixKit::OvrixKit ALIAS ovrix_kit)
set_target_properties(ovrix_kit PROPERTIES EXPORT_NAME OvrixKit)
# The simulated phone, on top of the framework.
ovrix_package_library(ovrix_kit_simulator OvrixKitSimulator Simulator)
add_library(OvrixKit::Simulator ALIAS ovrix_kit_simulator)
set_target_properties(ovrix_kit_simulator PROPERTIES EXPORT_NAME Simulator)
target_link_libraries(ovrix_kit_simulator PUBLIC ovrix_kit)

install(TARGETS ovrix_kit EXPORT OvrixKitTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS ovrix_kit_simulator EXPORT OvrixKitSimulatorTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(DIRECTORY resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/OvrixKit/resources)

# The CMake package.
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/OvrixKit)
set(OVRIX_RESOURCES_INSTALL_DIR ${CMAKE_INSTALL_DATADIR}/OvrixKit/resources)
install(EXPORT OvrixKitTargets NAMESPACE OvrixKit:: DESTINATION ${package_dir})
install(EXPORT OvrixKitSimulatorTargets NAMESPACE OvrixKit:: DESTINATION ${package_dir})
configure_package_config_file(cmake/OvrixKitConfig.cmake.in ${PROJECT_BINARY_DIR}/OvrixKitConfig.cmake
                              INSTALL_DESTINATION ${package_dir} PATH_VARS OVRIX_RESOURCES_INSTALL_DIR)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/OvrixKitConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/OvrixKitConfig.cmake ${PROJECT_BINARY_DIR}/OvrixKitConfigVersion.cmake
        DESTINATION ${package_dir})

# The pkg-config files name the prefix relative to their own folder (${pcfiledir}).
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(OVRIX_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
else()
  file(RELATIVE_PATH up /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
  string(REGEX REPLACE "/$" "" up "${up}")
  set(OVRIX_PC_PREFIX "\${pcfiledir}/${up}")
endif()
foreach(library OvrixKit OvrixKitSimulator)
  if(BUILD_SHARED_LIBS)
    # The host finds the library where it was built against it, without a setting.
    set(OVRIX_PC_LIBS "-Wl,-rpath,\${libdir} -l${library}")
  else()
    if(library STREQUAL "OvrixKit")
      list(JOIN ovrix_kit_LINK_FLAGS " " flags)
    else()
      # The simulated phone needs nothing of the system beyond what the framework does.
      list(REMOVE_ITEM ovrix_kit_simulator_LINK_FLAGS ${ovrix_kit_LINK_FLAGS})
      list(JOIN ovrix_kit_simulator_LINK_FLAGS " " flags)
    endif()
    string(STRIP "-l${library} ${flags}" OVRIX_PC_LIBS)
  endif()
  configure_file(cmake/${library}.pc.in ${PROJECT_BINARY_DIR}/${library}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${library}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

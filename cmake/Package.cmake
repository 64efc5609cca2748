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

# The headers a host includes (docs/host.md), the framework's and the simulated phone's, the errors it
# catches by name among them. They are installed with every header they include; a header whose calls
# throw an error of their own includes the error's header, so that a host can catch it by type.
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
  platform/graphics/GraphicsError.hpp
  platform/foundation/FileError.hpp
  platform/foundation/Exhaustion.hpp
)
set(OVRIX_SIMULATOR_API_HEADERS
  platform/sim/SimulatedWorld.hpp
  platform/sim/Scene.hpp
  platform/sim/SceneFileError.hpp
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

# ovrix_package_library(<target> <name> <part> <STATIC|SHARED> [sources...]): the library <name> made
# of the objects of the modules that ovrix_module put in <part>. Programs linking it compile as C++20
# or newer, include by path from the project root and know where the framework's resources lie.
function(ovrix_package_library target name part type)
  get_property(modules GLOBAL PROPERTY OVRIX_PACKAGE_MODULES_${part})
  set(objects "")
  foreach(module IN LISTS modules)
    list(APPEND objects $<TARGET_OBJECTS:${module}>)
  endforeach()
  add_library(${target} ${type} ${objects} ${ARGN})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>
                                           $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/OvrixKit>)
  target_compile_features(${target} PUBLIC cxx_std_20)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${name}
                        VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR})
  get_property(pkgs GLOBAL PROPERTY OVRIX_PACKAGE_PKGS_${part})
  ovrix_package_link_flags(flags ${pkgs})
  target_link_libraries(${target} PRIVATE ${flags})
  set_property(TARGET ${target} PROPERTY OVRIX_LINK_FLAGS ${flags})
  if(type STREQUAL "SHARED" AND OVRIX_SANITIZE STREQUAL "")
    # Every symbol the library uses must be found when it is linked, not in the host.
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
endfunction()

# The resources folder a program's build names (platform/foundation/ProgramResourcesFolder.hpp): a
# folder of the package, and the resources relative to it.
if(IS_ABSOLUTE "${CMAKE_INSTALL_DATADIR}")
  set(OVRIX_INSTALLED_RESOURCES OVRIX_PACKAGE_FOLDER=${CMAKE_INSTALL_DATADIR} OVRIX_RESOURCES_FOLDER=OvrixKit/resources)
else()
  set(OVRIX_INSTALLED_RESOURCES OVRIX_PACKAGE_FOLDER=$<INSTALL_PREFIX>
                                OVRIX_RESOURCES_FOLDER=${CMAKE_INSTALL_DATADIR}/OvrixKit/resources)
endif()
add_library(ovrix_package_resources OBJECT ${PROJECT_SOURCE_DIR}/platform/foundation/PackageResourcesFolder.cpp)
target_include_directories(ovrix_package_resources PRIVATE ${PROJECT_SOURCE_DIR})

# ovrix_package_libraries(<target> <STATIC|SHARED>): the framework, <target>, with the resources folder
# that the program's build names, and the simulated phone on top of it, <target>_simulator.
function(ovrix_package_libraries target type)
  ovrix_package_library(${target} OvrixKit OvrixKit ${type} $<TARGET_OBJECTS:ovrix_package_resources>)
  set_target_properties(${target} PROPERTIES EXPORT_NAME OvrixKit)
  # A program built in a tree that adds this one (add_subdirectory) reads the source tree's resources.
  target_compile_definitions(${target} INTERFACE
    "$<BUILD_INTERFACE:OVRIX_PACKAGE_FOLDER=${PROJECT_SOURCE_DIR};OVRIX_RESOURCES_FOLDER=resources>"
    "$<INSTALL_INTERFACE:${OVRIX_INSTALLED_RESOURCES}>")
  ovrix_package_library(${target}_simulator OvrixKitSimulator Simulator ${type})
  set_target_properties(${target}_simulator PROPERTIES EXPORT_NAME Simulator)
  target_link_libraries(${target}_simulator PUBLIC ${target})
endfunction()

# ovrix_install_package(<target>): installs the framework <target> and the simulated phone
# <target>_simulator (ovrix_package_libraries) with the headers, the resources, the CMake package
# and the pkg-config files, its rules in the current folder.
function(ovrix_install_package target)
  get_target_property(type ${target} TYPE)
  foreach(header IN LISTS OVRIX_INSTALLED_HEADERS)
    get_filename_component(folder ${header} DIRECTORY)
    install(FILES ${PROJECT_SOURCE_DIR}/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/OvrixKit/${folder})
  endforeach()
  install(TARGETS ${target} EXPORT ${target}_targets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(TARGETS ${target}_simulator EXPORT ${target}_simulator_targets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/resources/ DESTINATION ${CMAKE_INSTALL_DATADIR}/OvrixKit/resources)

  # The CMake package.
  set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/OvrixKit)
  set(out ${CMAKE_CURRENT_BINARY_DIR})
  install(EXPORT ${target}_targets FILE OvrixKitTargets.cmake NAMESPACE OvrixKit:: DESTINATION ${package_dir})
  install(EXPORT ${target}_simulator_targets FILE OvrixKitSimulatorTargets.cmake NAMESPACE OvrixKit::
          DESTINATION ${package_dir})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/OvrixKitConfig.cmake.in ${out}/OvrixKitConfig.cmake
                                INSTALL_DESTINATION ${package_dir})
  write_basic_package_version_file(${out}/OvrixKitConfigVersion.cmake
                                   VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
  install(FILES ${out}/OvrixKitConfig.cmake ${out}/OvrixKitConfigVersion.cmake DESTINATION ${package_dir})

  # The pkg-config files name the prefix relative to their own folder (${pcfiledir}).
  if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
    set(OVRIX_PC_PREFIX "${CMAKE_INSTALL_PREFIX}")
    set(OVRIX_PC_RESOURCES "-DOVRIX_PACKAGE_FOLDER=\${resourcesdir} -DOVRIX_RESOURCES_FOLDER=.")
  else()
    file(RELATIVE_PATH up /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
    string(REGEX REPLACE "/$" "" up "${up}")
    set(OVRIX_PC_PREFIX "\${pcfiledir}/${up}")
    # The folder last: one that ends in a slash stays apart from the rest.
    set(OVRIX_PC_RESOURCES "-DOVRIX_RESOURCES_FOLDER=${up}/${CMAKE_INSTALL_DATADIR}/OvrixKit/resources -DOVRIX_PACKAGE_FOLDER=\${pcfiledir}")
  endif()
  get_target_property(kit_flags ${target} OVRIX_LINK_FLAGS)
  get_target_property(simulator_flags ${target}_simulator OVRIX_LINK_FLAGS)
  foreach(library OvrixKit OvrixKitSimulator)
    if(type STREQUAL "SHARED_LIBRARY")
      # The host finds the library where it was built against it, without a setting.
      set(OVRIX_PC_LIBS "-Wl,-rpath,\${libdir} -l${library}")
    else()
      if(library STREQUAL "OvrixKit")
        list(JOIN kit_flags " " flags)
      else()
        # The simulated phone needs nothing of the system beyond what the framework does.
        list(REMOVE_ITEM simulator_flags ${kit_flags})
        list(JOIN simulator_flags " " flags)
      endif()
      string(STRIP "-l${library} ${flags}" OVRIX_PC_LIBS)
    endif()
    configure_file(${PROJECT_SOURCE_DIR}/cmake/${library}.pc.in ${out}/${library}.pc @ONLY)
    install(FILES ${out}/${library}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
  endforeach()
endfunction()

if(BUILD_SHARED_LIBS)
  ovrix_package_libraries(ovrix_kit SHARED)
else()
  ovrix_package_libraries(ovrix_kit STATIC)
endif()
add_library(OvrixKit::OvrixKit ALIAS ovrix_kit)
add_library(OvrixKit::Simulator ALIAS ovrix_kit_simulator)
ovrix_install_package(ovrix_kit)

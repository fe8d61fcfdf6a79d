# Builds for use (Release, RelWithDebInfo, MinSizeRel) get the distribution's hardening, as its own
# packages do: fortified functions, the stack protector, read-only relocations bound at start.
# The flags come from dpkg-buildflags where it is installed; the build type keeps its own choice
# of optimisation and debug information. Fortifying needs an optimised build, so Debug and the
# sanitizer builds stay as they are.
option(PWB_HARDENING "Build with the distribution's hardening flags (dpkg-buildflags)" ON)
if(PWB_HARDENING AND NOT PWB_SANITIZE AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  find_program(PWB_DPKG_BUILDFLAGS dpkg-buildflags)
  if(PWB_DPKG_BUILDFLAGS)
    # "+all" adds bind-now, which Debian leaves out by default.
    set(maint_options "hardening=+all")
    if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
      set(maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS}")
    endif()
    foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
      execute_process(
        COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=${maint_options}
                ${PWB_DPKG_BUILDFLAGS} --get ${kind}
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE flags
        OUTPUT_STRIP_TRAILING_WHITESPACE
        COMMAND_ERROR_IS_FATAL ANY)
      separate_arguments(flags UNIX_COMMAND "${flags}")
      list(FILTER flags EXCLUDE REGEX "^-(g|O.*)$")
      set(PWB_HARDENING_${kind} ${flags})
    endforeach()
    add_compile_options(${PWB_HARDENING_CPPFLAGS} ${PWB_HARDENING_CXXFLAGS})
    add_link_options(${PWB_HARDENING_LDFLAGS})
    set(shown ${PWB_HARDENING_CPPFLAGS} ${PWB_HARDENING_CXXFLAGS} ${PWB_HARDENING_LDFLAGS})
    list(JOIN shown " " shown)
    message(STATUS "Hardening from dpkg-buildflags: ${shown}")
  endif()
endif()

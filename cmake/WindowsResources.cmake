# sweepkit_windows_resources(TARGET DESCRIPTION [ICON file.ico]): gives a
# Windows program its version record (FileVersion = ProductVersion = the
# project's version, the description, product, company and copyright), the
# manifest (common controls 6, asInvoker, long paths, per-monitor DPI) and,
# with ICON, its icon.
function(sweepkit_windows_resources target description)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "ICON" "")
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(SWEEPKIT_RC_NAME ${target})
  set(SWEEPKIT_RC_DESCRIPTION "${description}")
  set(SWEEPKIT_RC_VERSION
      "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  set(SWEEPKIT_RC_VERSION_COMMAS
      "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(SWEEPKIT_RC_MANIFEST ${dir}/${target}.manifest)
  set(SWEEPKIT_RC_ICON_LINE "")
  if(arg_ICON)
    set(SWEEPKIT_RC_ICON_LINE "1 ICON \"${arg_ICON}\"")
  endif()
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in
                 ${SWEEPKIT_RC_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in
                 ${dir}/${target}.rc @ONLY)
  set_source_files_properties(${dir}/${target}.rc PROPERTIES
    OBJECT_DEPENDS "${arg_ICON};${SWEEPKIT_RC_MANIFEST}")
  target_sources(${target} PRIVATE ${dir}/${target}.rc ${arg_ICON})
  if(MSVC)
    # The manifest comes from the resource file.
    target_link_options(${target} PRIVATE /MANIFEST:NO)
  endif()
endfunction()

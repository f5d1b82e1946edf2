# zelvor_version_resource(<target> <description> <original file name>
#                         [PRODUCT_NAME <name>] [INTERNAL_NAME <name>] [SELF_REGISTER])
#
# Gives a Windows binary its version resource (VERSIONINFO). The numbers are always the
# top-level project's version, so that every binary, the installer and the Debian package carry
# the same one. PRODUCT_NAME defaults to the project's name, INTERNAL_NAME to the original file
# name without its extension; SELF_REGISTER adds the empty "OLESelfRegister" entry that marks a
# DLL as registering itself through DllRegisterServer. Elsewhere than on Windows it does nothing,
# so callers need no condition of their own.
set(ZELVOR_PUBLISHER "Zelvor" CACHE STRING "Publisher named in version resources and packages")
set(ZELVOR_VERSION_RESOURCE_TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/version_resource.rc.in)

function(zelvor_version_resource target description original_name)
  if(NOT WIN32)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 3 arg "SELF_REGISTER" "PRODUCT_NAME;INTERNAL_NAME" "")
  if(arg_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zelvor_version_resource: unknown arguments ${arg_UNPARSED_ARGUMENTS}")
  endif()

  set(ZVR_DESCRIPTION "${description}")
  set(ZVR_ORIGINAL_NAME "${original_name}")
  set(ZVR_PRODUCT_NAME "${CMAKE_PROJECT_NAME}")
  if(arg_PRODUCT_NAME)
    set(ZVR_PRODUCT_NAME "${arg_PRODUCT_NAME}")
  endif()
  get_filename_component(ZVR_INTERNAL_NAME "${original_name}" NAME_WLE)
  if(arg_INTERNAL_NAME)
    set(ZVR_INTERNAL_NAME "${arg_INTERNAL_NAME}")
  endif()
  set(ZVR_SELF_REGISTER "")
  if(arg_SELF_REGISTER)
    set(ZVR_SELF_REGISTER "VALUE \"OLESelfRegister\", \"\"")
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
    set(ZVR_FILE_TYPE VFT_DLL)
  else()
    set(ZVR_FILE_TYPE VFT_APP)
  endif()

  zelvor_version_numbers(ZVR_VERSION_COMMAS ZVR_VERSION_DOTS)
  set(ZVR_PUBLISHER "${ZELVOR_PUBLISHER}")
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version.rc)
  configure_file(${ZELVOR_VERSION_RESOURCE_TEMPLATE} ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()

# The project version as the four numbers of a version resource, "1,0,0,1" and "1.0.0.1"
# (missing parts are 0).
function(zelvor_version_numbers commas_var dots_var)
  set(parts)
  foreach(part MAJOR MINOR PATCH TWEAK)
    set(n "${CMAKE_PROJECT_VERSION_${part}}")
    if(n STREQUAL "")
      set(n 0)
    endif()
    list(APPEND parts ${n})
  endforeach()
  list(JOIN parts "," commas)
  list(JOIN parts "." dots)
  set(${commas_var} "${commas}" PARENT_SCOPE)
  set(${dots_var} "${dots}" PARENT_SCOPE)
endfunction()

# The binaries a release ships, found by the file names they are built as, so that a binary is
# packaged, and its version resource checked, as soon as its folder builds it.
#   Windows: zelvor.exe, ZelvorExtension.dll, Tesmora.dll, zlv.exe
#   elsewhere: zlv

# All targets defined in dir and below it.
function(zelvor_targets_below dir out_var)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    zelvor_targets_below(${sub} sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out_var} ${targets} PARENT_SCOPE)
endfunction()

# The target whose output is named base_name (case as the file system sees it on Windows:
# without regard to case), or "" when none is built.
function(zelvor_target_named base_name out_var)
  zelvor_targets_below(${CMAKE_SOURCE_DIR} targets)
  string(TOLOWER "${base_name}" wanted)
  set(found "")
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY)$")
      continue()
    endif()
    get_target_property(name ${t} OUTPUT_NAME)
    if(NOT name)
      set(name ${t})
    endif()
    string(TOLOWER "${name}" name)
    if(name STREQUAL wanted)
      set(found ${t})
    endif()
  endforeach()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

# The shipped targets that this build defines, in the order above.
function(zelvor_shipped_targets out_var)
  if(WIN32)
    set(names zelvor ZelvorExtension Tesmora zlv)
  else()
    set(names zlv)
  endif()
  set(shipped)
  foreach(name ${names})
    zelvor_target_named(${name} t)
    if(t)
      list(APPEND shipped ${t})
    endif()
  endforeach()
  set(${out_var} ${shipped} PARENT_SCOPE)
endfunction()

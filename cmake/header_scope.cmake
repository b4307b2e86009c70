# Each library says which headers the code that links it may include; the
# build then refuses any other (no project-wide include path). A scope is a
# folder in the build tree holding links to just those headers or folders,
# under their source paths, so includes keep reading "base/text.h".
#
#   zam_headers(<target> <PUBLIC|PRIVATE|INTERFACE> <path> ...)
#
# <path> is a file or folder relative to the source root. PUBLIC headers are
# seen by the target and by whatever links it; PRIVATE ones by the target only.
function(zam_headers target visibility)
  set(scope "${CMAKE_BINARY_DIR}/header_scopes/${target}.${visibility}")
  foreach(path IN LISTS ARGN)
    if(NOT EXISTS "${CMAKE_SOURCE_DIR}/${path}")
      message(FATAL_ERROR "zam_headers(${target}): no ${path} in the source tree")
    endif()
    get_filename_component(parent "${scope}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${path}" "${scope}/${path}" SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${visibility} "${scope}")
endfunction()

# Every target below the calling folder may include <path> (tests and
# benchmarks reach their own helpers this way).
function(zam_folder_headers path)
  set(scope "${CMAKE_BINARY_DIR}/header_scopes/folder.${path}")
  get_filename_component(parent "${scope}/${path}" DIRECTORY)
  file(MAKE_DIRECTORY "${parent}")
  file(CREATE_LINK "${CMAKE_SOURCE_DIR}/${path}" "${scope}/${path}" SYMBOLIC)
  include_directories("${scope}")
endfunction()

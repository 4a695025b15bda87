# Compile options shared by every target of ours.
function(kelmora_target_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(KELMORA_WARNINGS_AS_ERRORS)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
  # QCoro's coroutines and Qt's signals need no keywords of their own.
  target_compile_definitions(${target} PRIVATE QT_NO_KEYWORDS)
endfunction()

# Sources of one folder tree, found at configure time and re-checked at build time.
function(kelmora_sources out_var)
  set(found)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE dir_sources CONFIGURE_DEPENDS
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp"
      "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.h")
    list(APPEND found ${dir_sources})
  endforeach()
  set(${out_var} ${found} PARENT_SCOPE)
endfunction()

# The Qt, QCoro and JSON headers most sources include, parsed once per target instead of once per
# source: a quarter off a fresh build of the program. ccache cannot cache a compile that reads a
# precompiled header and does better without one, so they are left out when a compiler launcher is set.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(kelmora_precompiled_headers_default OFF)
else()
  set(kelmora_precompiled_headers_default ON)
endif()
option(KELMORA_PRECOMPILED_HEADERS "Precompile the heaviest shared headers of the program's libraries"
       ${kelmora_precompiled_headers_default})

function(kelmora_precompiled_headers target)
  if(KELMORA_PRECOMPILED_HEADERS)
    target_precompile_headers(${target} PRIVATE <QString> <QWidget> <QCoro/QCoroTask> <nlohmann/json.hpp>)
  endif()
endfunction()

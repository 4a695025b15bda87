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

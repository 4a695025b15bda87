# A second build of every target under AddressSanitizer and UndefinedBehaviorSanitizer: any report
# fails the test that made it by the sanitizers' own exit status; the only leaks accepted are those
# named in tests/sanitizers/leak_suppressions.txt (`make sanitizers`). With the fuzz targets every
# target also carries libFuzzer's coverage, so that the fuzzers link the very libraries the program
# is built from.
option(KELMORA_SANITIZERS "Build every target under AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(KELMORA_FUZZ "Also build the fuzz targets under fuzz/ and run each as a test (clang, with KELMORA_SANITIZERS)" OFF)

if(KELMORA_FUZZ AND NOT (KELMORA_SANITIZERS AND CMAKE_CXX_COMPILER_ID MATCHES "Clang"))
  message(FATAL_ERROR "KELMORA_FUZZ needs clang and KELMORA_SANITIZERS (-DCMAKE_CXX_COMPILER=clang++-14)")
endif()

if(KELMORA_SANITIZERS)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  if(KELMORA_FUZZ)
    # clang 14 cannot assemble a coroutine that carries both coverage and the function-type check
    # ("Cannot represent a difference across sections"); that one check is left out here.
    add_compile_options(-fsanitize=fuzzer-no-link -fno-sanitize=function)
  endif()
endif()

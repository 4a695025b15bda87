# A second build of every target under AddressSanitizer and UndefinedBehaviorSanitizer: any report
# fails the test that made it. With the fuzz targets every target also carries libFuzzer's
# coverage, so that the fuzzers link the very libraries the program is built from.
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
  # The one leak accepted is a coroutine frame still suspended when a program ends (a call never
  # answered, a wait never ended): such frames hold one another, so LeakSanitizer finds them as
  # indirect leaks only. So every report fails a test by what it says (a "Direct leak", an
  # AddressSanitizer error, a runtime error), not by the exit status, which is left to the test:
  # the tests run with ASAN_OPTIONS=exitcode=0 (`make sanitizers`).
  set(KELMORA_SANITIZER_PROPERTIES FAIL_REGULAR_EXPRESSION "Direct leak of|ERROR: AddressSanitizer|runtime error:")
endif()

# Hardening as Debian's own package builds have it (dpkg-buildflags with
# hardening=+all): position-independent executables, full RELRO (relocations
# read-only and every symbol bound at start), the strong stack protector,
# format-string checks, and glibc's fortified functions. Included before any
# target is made, so every target of the tree is built this way.
#
# _FORTIFY_SOURCE works only with optimisation (glibc warns otherwise), so it
# is left out of Debug builds, and out of sanitizer and fuzzer builds, whose
# interceptors and the fortified functions get in each other's way.
option(CALC_HARDENING "Build with Debian's hardening flags" ON)

if(CALC_HARDENING)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)

  add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
  add_link_options(LINKER:-z,relro LINKER:-z,now)

  set(CALC_FORTIFY_CONFIGS Release RelWithDebInfo MinSizeRel)
  if(CALC_SANITIZE OR CALC_FUZZ)
    set(CALC_FORTIFY_CONFIGS "")
  endif()
  if(CALC_FORTIFY_CONFIGS)
    list(JOIN CALC_FORTIFY_CONFIGS "," _calc_fortify_configs)
    # -U first: a compiler that defines its own level is set to ours.
    add_compile_options("$<$<CONFIG:${_calc_fortify_configs}>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
    unset(_calc_fortify_configs)
  endif()
endif()

# One interface target carries the project's warning flags; every target of
# ours links it.
add_library(calc_warnings INTERFACE)
add_library(calc::warnings ALIAS calc_warnings)
target_compile_options(calc_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wnon-virtual-dtor
  $<$<BOOL:${CALC_WERROR}>:-Werror>)

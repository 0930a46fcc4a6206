# CALC_SANITIZE builds the whole tree with AddressSanitizer and
# UndefinedBehaviorSanitizer; any report ends the process with an error.
if(CALC_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# The real program on the Wayland compositors people use, each headless and
# started by the kit (kit/wayland.py): sway (run as nobody, as it will not
# run as root), kwin_wayland (a plain copy of the binary, on its virtual
# backend) and mutter (one virtual monitor). Pointer and keyboard input come
# from a client of the tests' own (kit/wayland_input.py) where the compositor
# takes it; on mutter the program is worked through AT-SPI only. Figures the
# compositors decide (where a drag lands when the program could not answer
# in time, what a corner leaves on the screen) are printed in the log.
foreach(compositor sway kwin_wayland mutter)
  if(compositor STREQUAL "mutter")
    set(test_name real_window_on_mutter_wayland)
  else()
    set(test_name real_window_on_${compositor})
  endif()
  add_test(NAME ${test_name}
    COMMAND ${CALC_SYSTEM_PYTHON} ${here}/wayland_desktops_test.py ${program} ${keymap} ${compositor} ${entry})
  set_tests_properties(${test_name} PROPERTIES TIMEOUT 300 LABELS desktop)
  if(CALC_SANITIZE)
    # As for weston: Qt's Wayland client leaves blocks behind at exit that
    # are not ours; our own code's leaks are checked on X11 and by valgrind.
    set_tests_properties(${test_name} PROPERTIES ENVIRONMENT
      "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1:detect_stack_use_after_return=1")
  endif()
endforeach()

# Warnings and sanitizers as INTERFACE targets, linked PRIVATE to each of our targets.

add_library(rechtecke_warnings INTERFACE)
target_compile_options(rechtecke_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual
  $<$<BOOL:${RECHTECKE_WERROR}>:-Werror>)

add_library(rechtecke_sanitizers INTERFACE)
if(RECHTECKE_SANITIZE)
  # Asserts stay on in this build (RelWithDebInfo would define NDEBUG), so
  # that the preconditions written as asserts are checked by every test run.
  target_compile_options(rechtecke_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -UNDEBUG)
  target_link_options(rechtecke_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

# Warnings and sanitizers as INTERFACE targets, linked PRIVATE to each of our targets.

add_library(rechtecke_warnings INTERFACE)
target_compile_options(rechtecke_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wsign-conversion
  -Wnon-virtual-dtor -Wold-style-cast -Woverloaded-virtual
  $<$<BOOL:${RECHTECKE_WERROR}>:-Werror>)

add_library(rechtecke_sanitizers INTERFACE)
if(RECHTECKE_SANITIZE)
  target_compile_options(rechtecke_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(rechtecke_sanitizers INTERFACE -fsanitize=address,undefined)
endif()

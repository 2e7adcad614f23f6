# The page is made with the rest when Debian's emscripten is installed: a
# build of its own (web/CMakeLists.txt) with emscripten's toolchain, whose
# rechtecke.html lands in the build folder beside the programs. Without
# emscripten the desktop build goes on and says in one line that the page
# was skipped.
option(RECHTECKE_WEB "Build the page rechtecke.html when emscripten is installed" ON)
set(RECHTECKE_PAGE "")
if(RECHTECKE_WEB AND NOT RECHTECKE_SANITIZE AND NOT RECHTECKE_FUZZ)
  find_program(RECHTECKE_EMXX em++)
  find_file(RECHTECKE_EMSCRIPTEN_TOOLCHAIN Emscripten.cmake
    PATHS /usr/share/emscripten/cmake/Modules/Platform /usr/lib/emscripten/cmake/Modules/Platform
    NO_DEFAULT_PATH)
  find_path(RECHTECKE_BOOST_INCLUDE boost/math/distributions/normal.hpp)
  # esbuild puts the page's scripts together, as tests/web's lockfile pins it.
  find_program(RECHTECKE_ESBUILD esbuild PATHS ${PROJECT_SOURCE_DIR}/tests/web/node_modules/.bin
    NO_DEFAULT_PATH)
  if(RECHTECKE_EMXX AND RECHTECKE_EMSCRIPTEN_TOOLCHAIN AND RECHTECKE_BOOST_INCLUDE
     AND NOT RECHTECKE_ESBUILD)
    message(NOTICE "rechtecke.html skipped: esbuild is not installed in tests/web "
                   "(bash scripts/install-deps.sh --web)")
  elseif(RECHTECKE_EMXX AND RECHTECKE_EMSCRIPTEN_TOOLCHAIN AND RECHTECKE_BOOST_INCLUDE)
    include(ExternalProject)
    set(RECHTECKE_PAGE ${PROJECT_BINARY_DIR}/rechtecke.html)
    # Debian's em++ finds its JavaScript modules only through NODE_PATH.
    set(emEnv ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
    ExternalProject_Add(rechtecke_web
      SOURCE_DIR ${PROJECT_SOURCE_DIR}/web
      BINARY_DIR ${PROJECT_BINARY_DIR}/web
      CONFIGURE_COMMAND ${emEnv} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR>
        -G ${CMAKE_GENERATOR}
        -DCMAKE_TOOLCHAIN_FILE=${RECHTECKE_EMSCRIPTEN_TOOLCHAIN}
        -DCMAKE_BUILD_TYPE=Release
        -DRECHTECKE_PAGE_OUTPUT=${RECHTECKE_PAGE}
        -DRECHTECKE_VERSION=${PROJECT_VERSION}
        -DRECHTECKE_BOOST_DIR=${RECHTECKE_BOOST_INCLUDE}/boost
        -DRECHTECKE_ESBUILD=${RECHTECKE_ESBUILD}
      BUILD_COMMAND ${emEnv} ${CMAKE_COMMAND} --build <BINARY_DIR>
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON
      BUILD_BYPRODUCTS ${RECHTECKE_PAGE}
      USES_TERMINAL_BUILD ON)
  else()
    message(NOTICE "rechtecke.html skipped: emscripten is not installed "
                   "(apt install emscripten, or bash scripts/install-deps.sh --web)")
  endif()
endif()

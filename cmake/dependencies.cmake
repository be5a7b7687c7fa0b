# Finds the system libraries the project links; every one comes from a Debian package named in ./setup.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(GTest REQUIRED)
find_package(benchmark REQUIRED)
find_package(pugixml REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
pkg_check_modules(UTF8PROC REQUIRED IMPORTED_TARGET libutf8proc)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(TURBOJPEG REQUIRED IMPORTED_TARGET libturbojpeg)
# Voice: the chat's push-to-talk packets are Opus.
pkg_check_modules(OPUS REQUIRED IMPORTED_TARGET opus)
find_path(STB_INCLUDE_DIR stb_image.h PATH_SUFFIXES stb REQUIRED)

# Text shaping, for the window and for the headless runner's label fitting alike.
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(HARFBUZZ REQUIRED IMPORTED_TARGET harfbuzz)
pkg_check_modules(FRIBIDI REQUIRED IMPORTED_TARGET fribidi)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)
if(WW_DESKTOP)
  find_package(SDL2 REQUIRED)
  find_package(OpenGL REQUIRED COMPONENTS OpenGL)
  # The camera: libv4l2 turns every webcam's format into RGB frames.
  pkg_check_modules(V4L2 REQUIRED IMPORTED_TARGET libv4l2)
endif()
find_package(CURL REQUIRED)
# cpp-httplib: the test server of the game's HTTP client tests; the content server has its own core.
pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
# io_uring: the realtime service batches its sends through it, and the loopback send benchmark
# measures it.
pkg_check_modules(LIBURING REQUIRED IMPORTED_TARGET liburing)
# The realtime service and its client: Boost.Asio and Boost.Beast (header-only) for the client's
# WebSocket and the service's HTTP upgrade (past it the service frames WebSocket itself), and the
# content server's HTTP on event loops;
# msgpack-cxx (its package is "msgpack", its target msgpackc-cxx) for the wire format.
find_package(Boost 1.74 REQUIRED)
find_package(msgpack CONFIG REQUIRED)
# The 3D world's vectors, matrices and quaternions (header-only).
find_package(glm REQUIRED)

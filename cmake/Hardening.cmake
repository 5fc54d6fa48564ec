# Debian's hardening flags, as dpkg-buildflags gives them with hardening=+all on
# Debian 12: stack protector, fortified functions, format checks, full RELRO
# with immediate binding, and a position-independent executable. Left out of
# the sanitizer and fuzz builds, whose run time does those checks its own way.
if(NIMBET_SANITIZE OR NIMBET_FUZZ)
  return()
endif()
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
add_compile_options(-fstack-protector-strong -Wformat -Werror=format-security)
# Fortified functions need optimisation: not in a Debug build.
add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
add_link_options(-Wl,-z,relro -Wl,-z,now)

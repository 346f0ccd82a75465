# SPDX-License-Identifier: MIT
# The protections Debian's hardening asks of an installed program, as defaults
# for a plain build. A distribution's own flags (CMAKE_CXX_FLAGS, for Debian
# from dpkg-buildflags) come after these defaults and so take precedence.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckPIESupported)

# Position-independent executables, so that the program's own code is
# randomised in memory too.
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

# Stack smashing and stack clash protection, and control-flow protection
# (CET on x86) where the compiler has them.
set(vesk_hardening_flags "")
foreach(flag -fstack-protector-strong -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "VESK_COMPILER_HAS${flag}" has_flag)
  check_cxx_compiler_flag(${flag} ${has_flag})
  if(${has_flag})
    string(APPEND vesk_hardening_flags " ${flag}")
  endif()
endforeach()
set(CMAKE_CXX_FLAGS "${vesk_hardening_flags} ${CMAKE_CXX_FLAGS}")
string(STRIP "${CMAKE_CXX_FLAGS}" CMAKE_CXX_FLAGS)

# Checked string and memory functions. They need optimisation, and the
# sanitizers check more than they do. Defining the macro where the builder's
# flags or the compiler already do would redefine it (a warning), so it is
# added only where neither does.
string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
set(builder_flags "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}}")
if(NOT VESK_SANITIZE AND NOT VESK_BUILD_FUZZ AND NOT builder_flags MATCHES "_FORTIFY_SOURCE")
  set(CMAKE_REQUIRED_FLAGS -O2)
  check_cxx_source_compiles("
    #ifdef _FORTIFY_SOURCE
    #error the compiler defines _FORTIFY_SOURCE itself
    #endif
    int main() { return 0; }" VESK_COMPILER_LEAVES_FORTIFY_SOURCE_UNDEFINED)
  unset(CMAKE_REQUIRED_FLAGS)
  if(VESK_COMPILER_LEAVES_FORTIFY_SOURCE_UNDEFINED)
    add_compile_definitions($<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:_FORTIFY_SOURCE=2>)
  endif()
endif()

# Full RELRO: the relocated data and the whole GOT read-only after start-up.
add_link_options(LINKER:-z,relro,-z,now)

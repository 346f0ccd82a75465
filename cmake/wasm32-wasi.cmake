# SPDX-License-Identifier: MIT
# WebAssembly with WASI, through Debian's clang, wasi-libc and the wasm32 builds
# of libc++ (packages libc++-N-dev-wasm32 and friends for clang N).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET wasm32-wasi)
set(CMAKE_CXX_COMPILER_TARGET wasm32-wasi)
# Its C++ runtime is built without exceptions.
set(CMAKE_CXX_FLAGS_INIT -fno-exceptions)
# A whole program cannot be linked in CMake's compiler checks before the
# exports are known; a static library is enough to check the compiler.
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Cross build for 64-bit ARM Linux with Debian's cross toolchain
# (crossbuild-essential-arm64) and the :arm64 multi-arch -dev packages;
# scripts/setup-arm64 installs both. Test programs run under qemu-user, so
# ctest and the test discovery work as on the build machine.
#
# Tools that run during the build cannot run here natively: pass
# -DFZ_HOST_TOOLS=<host build>/bin, where a native build made them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

find_program(FZ_QEMU_AARCH64 qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${FZ_QEMU_AARCH64})

# Multi-arch keeps the arm64 libraries beside the amd64 ones under /usr, so
# the search stays on the host's prefixes; the library architecture above
# makes it look in lib/aarch64-linux-gnu first.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")

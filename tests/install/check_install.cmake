# Installs the build into a fresh prefix, then builds and runs the host of
# host/ against it through find_package and through pkg-config. A cross
# build passes TOOLCHAIN_FILE, C_COMPILER and EMULATOR: the host is built
# with the same toolchain and run under the emulator, with the installed
# bin/ (where a DLL lives) on its search path.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed: ${ARGN}\n${out}\n${err}")
  endif()
  set(last_output "${out}" PARENT_SCOPE)
endfunction()

set(config_args "")
if(CONFIG)
  set(config_args --config ${CONFIG})
endif()
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} ${config_args})
file(GLOB libdirs ${prefix}/lib*)
list(GET libdirs 0 libdir)

# find_package(bzdecode)
set(toolchain_args "")
set(exe "")
if(TOOLCHAIN_FILE)
  set(exe .exe)
  # A cross toolchain searches packages only below its target root, so
  # the package is named directly.
  set(toolchain_args -DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN_FILE}
      -Dbzdecode_DIR=${libdir}/cmake/bzdecode -Dbzreader_DIR=${libdir}/cmake/bzreader)
  set(ENV{WINEPATH} ${prefix}/bin)
endif()
if(NOT C_COMPILER)
  set(C_COMPILER cc)
endif()
run(${CMAKE_COMMAND} -S ${HOST_SOURCE_DIR} -B ${WORK_DIR}/host-build ${toolchain_args}
    -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_BUILD_RPATH=${libdir})
run(${CMAKE_COMMAND} --build ${WORK_DIR}/host-build)
run(${EMULATOR} ${WORK_DIR}/host-build/host_cmake${exe})
run(${EMULATOR} ${WORK_DIR}/host-build/reader_host_cmake${exe})

# pkg-config
set(ENV{PKG_CONFIG_PATH} ${libdir}/pkgconfig)
run(pkg-config --cflags --libs bzdecode)
string(STRIP "${last_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
if(TOOLCHAIN_FILE)
  run(${C_COMPILER} ${HOST_SOURCE_DIR}/host.c ${flags} -o ${WORK_DIR}/host_pkgconfig.exe)
  run(${EMULATOR} ${WORK_DIR}/host_pkgconfig.exe)
else()
  run(${C_COMPILER} ${HOST_SOURCE_DIR}/host.c ${flags} -Wl,-rpath,${libdir} -o ${WORK_DIR}/host_pkgconfig)
  run(${WORK_DIR}/host_pkgconfig)
endif()
# The installed reader tool starts from the prefix alone: its RUNPATH leads
# it to the installed libraries.
if(NOT TOOLCHAIN_FILE AND EXISTS ${prefix}/bin/bzdecode)
  run(${prefix}/bin/bzdecode --version)
endif()

# The reader engine through its own pkg-config file.
run(pkg-config --cflags --libs bzreader)
string(STRIP "${last_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
if(TOOLCHAIN_FILE)
  run(${C_COMPILER} ${HOST_SOURCE_DIR}/reader_host.c ${flags} -o ${WORK_DIR}/reader_pkgconfig.exe)
  run(${EMULATOR} ${WORK_DIR}/reader_pkgconfig.exe)
else()
  run(${C_COMPILER} ${HOST_SOURCE_DIR}/reader_host.c ${flags} -Wl,-rpath,${libdir}
      -o ${WORK_DIR}/reader_pkgconfig)
  run(${WORK_DIR}/reader_pkgconfig)
endif()
# The libdir a host passes to -rpath is the prefix's own, without ".."
# steps; a static link of the engine takes the C++ runtime from
# Libs.private (a C compiler's link brings none).
if(NOT TOOLCHAIN_FILE)
  run(pkg-config --variable=libdir bzreader)
  string(STRIP "${last_output}" pc_libdir)
  get_filename_component(real_libdir ${libdir} REALPATH)
  if(NOT pc_libdir STREQUAL libdir AND NOT pc_libdir STREQUAL real_libdir)
    message(FATAL_ERROR "pkg-config's libdir is ${pc_libdir}, not ${libdir}")
  endif()
  run(pkg-config --static --libs-only-other --libs-only-l bzreader)
  string(STRIP "${last_output}" static_flags)
  string(REPLACE "-lbzreader" "${libdir}/libbzreader.a" static_flags "${static_flags}")
  separate_arguments(static_flags UNIX_COMMAND "${static_flags}")
  run(pkg-config --cflags bzreader)
  string(STRIP "${last_output}" cflags)
  separate_arguments(cflags UNIX_COMMAND "${cflags}")
  run(${C_COMPILER} ${HOST_SOURCE_DIR}/reader_host.c ${cflags} ${static_flags} -o ${WORK_DIR}/reader_static)
  run(env -u LD_LIBRARY_PATH ${WORK_DIR}/reader_static)
endif()
message(STATUS "installed libraries link and run through CMake and pkg-config")

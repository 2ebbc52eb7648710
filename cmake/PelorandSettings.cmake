# Compile settings shared by every target of the project.
add_library(pelorand_settings INTERFACE)
target_compile_features(pelorand_settings INTERFACE cxx_std_20)
target_compile_definitions(pelorand_settings INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_CAST_TO_ASCII
    QT_NO_CONTEXTLESS_CONNECT
    QT_USE_QSTRINGBUILDER
    QT_NO_KEYWORDS
    QT_DISABLE_DEPRECATED_UP_TO=0x060400)
target_compile_options(pelorand_settings INTERFACE
    -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
    $<$<CXX_COMPILER_ID:GNU>:-fcoroutines>)

if(PELORAND_FUZZ)
    # The libFuzzer build (clang): the program's code carries the fuzzer's coverage hooks and
    # both sanitizers; only the fuzz targets link libFuzzer's own main. clang 14 cannot emit
    # coroutines with the function-type check, so that one check is left out.
    target_compile_options(pelorand_settings INTERFACE
        -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
        -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1 -g1)
    target_link_options(pelorand_settings INTERFACE -fsanitize=address,undefined)
elseif(PELORAND_SANITIZE)
    # The sanitizers instrument the program's own code: the targets marked with
    # pelorand_instrument (the two libraries, the login module and the program). Tests,
    # benchmarks and tools link the sanitizers' run-time, so every allocation, and every access
    # the program's code makes, is checked, but their own code is compiled without the checks:
    # it is half the build, and instrumenting it costs two fifths of its compile time.
    # Line tables are enough for the sanitizers' stack traces and keep the build folder small.
    # With GCC, -Og compiles a quarter faster than -O1, and the sanitized tests still run in
    # seconds. The test build (scripts/test) uses clang unoptimised: it compiles the program's
    # code in under half the time of its -O1, the tests run as fast, and clang 14 at -O1
    # miscompiles a coroutine that awaits an answer given later (the pinned-shortcut
    # confirmation). clang 14 cannot emit coroutines with the function-type check either, so
    # that one check is left out.
    set(instrumented "$<BOOL:$<TARGET_PROPERTY:PELORAND_INSTRUMENTED>>")
    set(clang "$<CXX_COMPILER_ID:Clang>")
    target_compile_options(pelorand_settings INTERFACE
        "$<${instrumented}:-fsanitize=address$<COMMA>undefined;-fno-sanitize-recover=undefined>"
        "$<$<AND:${instrumented},${clang}>:-fno-sanitize=function>"
        -fno-omit-frame-pointer "$<IF:${clang},-O0,-Og>" -g1)
    target_link_options(pelorand_settings INTERFACE -fsanitize=address,undefined)
endif()

# Marks the program's own targets, which the sanitizer build instruments.
function(pelorand_instrument)
    set_target_properties(${ARGN} PROPERTIES PELORAND_INSTRUMENTED TRUE)
endfunction()

# Precompiled headers: the few heavy headers most files include (a whole-module header costs
# more to load than it saves). PELORAND_PCH=OFF builds without them.
option(PELORAND_PCH "Use precompiled headers" ON)
# Shared program libraries keep each test executable small: the test build uses them, the program
# itself links them statically.
option(PELORAND_SHARED_LIBS "Build the program's libraries as shared libraries" OFF)
if(PELORAND_SHARED_LIBS)
    set(PELORAND_LIBRARY_TYPE SHARED)
    # A changed library is loaded at run time: its users need no new link.
    set(CMAKE_LINK_DEPENDS_NO_SHARED ON)
else()
    set(PELORAND_LIBRARY_TYPE STATIC)
endif()
set(PELORAND_BASE_PCH
    <QObject> <QString> <QList> <QHash> <QVariant> <QUrl> <QPointer> <QDateTime>
    <optional> <memory> <functional> <vector>
    <nlohmann/json.hpp> <qcoro/qcorotask.h>)
set(PELORAND_UI_PCH ${PELORAND_BASE_PCH}
    <QWidget> <QPainter> <QLabel> <QVBoxLayout> <QEvent> <QMouseEvent>)

function(pelorand_precompile target)
    if(PELORAND_PCH)
        target_precompile_headers(${target} PRIVATE ${ARGN})
    endif()
endfunction()

set(PELORAND_BASE_TEST_DIRS
    auth data fake models network platform services userdata utils viewModels)

if(PELORAND_WERROR)
    target_compile_options(pelorand_settings INTERFACE -Werror)
endif()

# LLVM's linker links the sanitized libraries and test executables in about a third of the time
# of the default one; the test build (scripts/test) uses it.
option(PELORAND_LLD "Link with LLVM's linker (lld)" OFF)
if(PELORAND_LLD)
    target_link_options(pelorand_settings INTERFACE -fuse-ld=lld)
endif()

# The tests of one top folder of tests/ share one executable (fewer links and code generator
# runs, and fuller batches in the unity build); each test file keeps its one QtTest class and is
# registered with ctest on its own, as <folder>_<file> after the file's own folder, running only
# that class. Files are plain QtTest files: the runner's header, included before each of them,
# turns QTEST_MAIN into a registration. SINGLE names files that get an executable of their own
# (with QtTest's own main); ENVIRONMENT_<file stem> entries are added to that test's
# environment and win over the defaults.
set(PELORAND_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen" "TZ=Asia/Shanghai" "LANG=C.UTF-8"
    "QT_LOGGING_RULES=qt.qpa.*=false"
    "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
    # use_tls=0: the leak checker of this toolchain (clang 14) records the dynamic thread-local
    # blocks of libraries loaded later (image plugins' libraries) wrongly under glibc 2.36, and
    # now and then scans such a record's garbage range at exit and crashes ("Tracer caught
    # signal 11", seen as "DTLS 10 at 0x2b7b-0x800003c7d" in its log). Without thread-local
    # storage among its roots it can only report more, never fewer, leaks.
    "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0:use_tls=0"
    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# The support library a test folder links: the base folders link only the base library.
function(pelorand_test_support_for dir out)
    string(REGEX MATCH "^[^/]+" top "${dir}")
    if(top IN_LIST PELORAND_BASE_TEST_DIRS OR dir MATCHES "^theme/color")
        set(${out} pelorand_test_support PARENT_SCOPE)
    else()
        set(${out} pelorand_test_support_ui PARENT_SCOPE)
    endif()
endfunction()

# Classes are read by moc without the system include folders (see the script).
if(UNIX)
    get_target_property(PELORAND_REAL_MOC Qt6::moc LOCATION)
    set(PELORAND_TEST_MOC "${CMAKE_BINARY_DIR}/moc_project_includes_only.sh")
    configure_file("${CMAKE_CURRENT_LIST_DIR}/moc_project_includes_only.sh.in"
        "${PELORAND_TEST_MOC}" @ONLY
        FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
        WORLD_READ WORLD_EXECUTE)
endif()

function(pelorand_use_fast_moc target)
    if(PELORAND_TEST_MOC)
        set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${PELORAND_TEST_MOC}")
    endif()
endfunction()

# reusePch: the target compiles with its support library's precompiled header, which includes
# the runner's header (so only grouped tests may).
function(pelorand_link_test_support target support reusePch)
    target_link_libraries(${target} PRIVATE ${support})
    pelorand_use_fast_moc(${target})
    if(support STREQUAL "pelorand_test_support_ui")
        pelorand_link_icon_font(${target})
    endif()
    if(PELORAND_PCH AND reusePch)
        target_precompile_headers(${target} REUSE_FROM ${support})
        # The code generator's collection file of a test target is empty; loading the
        # precompiled header for it costs more than compiling the rest of the file.
        set_source_files_properties(
            "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/mocs_compilation.cpp"
            TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
endfunction()

function(pelorand_register_test name command)
    cmake_parse_arguments(PARSE_ARGV 2 arg "" "" "ENVIRONMENT")
    add_test(NAME ${name} COMMAND ${command} ${arg_UNPARSED_ARGUMENTS})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300
        ENVIRONMENT "${PELORAND_TEST_ENVIRONMENT};${arg_ENVIRONMENT}")
endfunction()

# pelorand_add_test_group(<group> <files relative to tests/>...): the executable <group>_tests
# (the group is a folder relative to tests/, "/" written as "_") runs the classes of the files.
function(pelorand_add_test_group group)
    set(files ${ARGN})
    string(REPLACE "/" "_" prefix "${group}")
    set(target ${prefix}_tests)
    pelorand_test_support_for("${group}" support)
    add_executable(${target} ${files})
    target_link_libraries(${target} PRIVATE pelorand_test_runner)
    pelorand_link_test_support(${target} ${support} TRUE)
    if(NOT PELORAND_PCH)
        target_compile_options(${target} PRIVATE
            -include "${CMAKE_SOURCE_DIR}/tests/support/runner/grouped_test_main.h")
    endif()
    pelorand_unity(${target} BATCH_SIZE ${PELORAND_UNITY_TEST_BATCH_SIZE})
    foreach(file IN LISTS files)
        get_filename_component(stem "${file}" NAME_WE)
        get_filename_component(dir "${file}" DIRECTORY)
        string(REPLACE "/" "_" file_prefix "${dir}")
        pelorand_register_test(${file_prefix}_${stem} ${target} ${stem}
            ENVIRONMENT ${PELORAND_TEST_ENVIRONMENT_${stem}})
    endforeach()
endfunction()

# A test with an executable of its own, for one that links more than its folder does.
function(pelorand_add_single_test source)
    get_filename_component(stem "${source}" NAME_WE)
    get_filename_component(dir "${source}" DIRECTORY)
    string(REPLACE "/" "_" prefix "${dir}")
    set(target ${prefix}_${stem})
    pelorand_test_support_for("${dir}" support)
    add_executable(${target} "${source}")
    # QtTest's own main: the runner's header stays out of this target.
    pelorand_link_test_support(${target} ${support} FALSE)
    pelorand_register_test(${target} ${target} ENVIRONMENT ${PELORAND_TEST_ENVIRONMENT_${stem}})
endfunction()

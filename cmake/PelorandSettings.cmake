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
    # Line tables are enough for the sanitizers' stack traces and keep the build folder small.
    target_compile_options(pelorand_settings INTERFACE
        -fsanitize=address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer -O1 -g1)
    target_link_options(pelorand_settings INTERFACE -fsanitize=address,undefined)
endif()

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

# One QtTest executable per test file, registered with ctest. Entries given after
# ENVIRONMENT are added to the test's environment and win over the defaults.
function(pelorand_add_test source)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "ENVIRONMENT")
    get_filename_component(name "${source}" NAME_WE)
    file(RELATIVE_PATH rel "${CMAKE_SOURCE_DIR}/tests" "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
    get_filename_component(dir "${rel}" DIRECTORY)
    string(REPLACE "/" "_" prefix "${dir}")
    if(prefix)
        set(name "${prefix}_${name}")
    endif()
    # Tests of the base folders link only the base library.
    string(REGEX MATCH "^[^/]+" top "${rel}")
    if(top IN_LIST PELORAND_BASE_TEST_DIRS OR rel MATCHES "^theme/color/")
        set(support pelorand_test_support)
    else()
        set(support pelorand_test_support_ui)
    endif()
    add_executable(${name} "${source}")
    target_link_libraries(${name} PRIVATE ${support})
    if(support STREQUAL "pelorand_test_support_ui")
        pelorand_link_icon_font(${name})
    endif()
    if(PELORAND_PCH)
        target_precompile_headers(${name} REUSE_FROM ${support})
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set(environment
        "QT_QPA_PLATFORM=offscreen" "TZ=Asia/Shanghai" "LANG=C.UTF-8"
        "QT_LOGGING_RULES=qt.qpa.*=false"
        "ASAN_OPTIONS=detect_leaks=1:abort_on_error=0"
        "LSAN_OPTIONS=suppressions=${CMAKE_SOURCE_DIR}/tests/lsan.supp:print_suppressions=0"
        "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1"
        ${arg_ENVIRONMENT})
    set_tests_properties(${name} PROPERTIES TIMEOUT 300 ENVIRONMENT "${environment}")
endfunction()

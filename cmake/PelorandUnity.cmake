# Unity builds: the files of a target are compiled in batches, each batch one translation unit,
# so the headers and templates its files share are parsed, instantiated and generated once per
# batch instead of once per file. The test build (scripts/test) turns it on; the program's own
# build compiles file by file.
#
# A batch must still be valid C++ when its files follow one another, so the batches are chosen
# from what each file declares for itself (see pelorand_unity_file_traits):
# - two files that define the same file-local name (in the anonymous namespace, static, or any
#   other name at the start of a line) never share a batch, so neither a redefinition nor a
#   quiet change of overload can happen;
# - a file with `using namespace` at file scope (other than for the literal-operator namespaces
#   below) is compiled on its own: the directive would reach into the files after it, and the
#   names of the files before it would meet the namespace's names;
# - a file with such a directive inside a function starts a batch, so names from files before
#   it cannot make its calls ambiguous.
# The batches are worked out when CMake configures. Every file read here is a dependency of the
# configure step, so after a file changes the build configures again first and the batches
# follow the file's new names (a few seconds per build that follows an edit).
option(PELORAND_UNITY "Compile the libraries and tests in batches of files (unity build)" OFF)
set(PELORAND_UNITY_BATCH_SIZE 32 CACHE STRING "Most files in one batch of a unity build")
# Test files generate several times the code of a program file of the same length (every check
# is a macro): their batches are smaller, so that a batch compiles in under a gigabyte.
set(PELORAND_UNITY_TEST_BATCH_SIZE 8 CACHE STRING "Most test files in one batch of a unity build")

# Namespaces whose using-directive can stay open across files: their names are literal
# operators only.
set(PELORAND_UNITY_HARMLESS_NAMESPACES
    "Qt::StringLiterals" "Qt::Literals::StringLiterals" "Qt::Literals"
    "std::string_view_literals" "std::chrono_literals" "std::literals")

# Words that begin a line without declaring a name of their own.
set(PELORAND_UNITY_NOT_NAMES
    namespace template extern return static_assert public private protected typedef friend)

# pelorand_unity_file_traits(<file> <names var> <opens var> <scoped var>)
# <names>: the names the file declares at the start of a line (clang-format puts every
# declaration of namespace scope there), or for a macro call at the start of a line the whole
# call. <opens>: TRUE when the file has a using-directive at file scope. <scoped>: TRUE when it
# has one inside a function.
function(pelorand_unity_file_traits file names_var opens_var scoped_var)
    file(READ "${file}" text)
    # An attribute that opens a line ([[noreturn]] void fail(...)) hides the name after it.
    string(REGEX REPLACE "\n\\[\\[[A-Za-z0-9_:, ()\"]*\\]\\] *" "\n" text "${text}")
    # List separators and brackets would split or join the lines below.
    string(REPLACE ";" " " text "${text}")
    string(REPLACE "[" " " text "${text}")
    string(REPLACE "]" " " text "${text}")
    string(REPLACE "\\" " " text "${text}")
    string(REGEX MATCHALL "\n[ ]*using namespace [A-Za-z0-9_:]+" directives "\n${text}")
    set(opens FALSE)
    set(scoped FALSE)
    foreach(directive IN LISTS directives)
        string(REGEX MATCH "^\n( *)using namespace ([A-Za-z0-9_:]+)" _ "${directive}")
        if(CMAKE_MATCH_2 IN_LIST PELORAND_UNITY_HARMLESS_NAMESPACES)
            continue()
        endif()
        if(CMAKE_MATCH_1 STREQUAL "")
            set(opens TRUE)
        else()
            set(scoped TRUE)
        endif()
    endforeach()

    string(REGEX MATCHALL "\n[A-Za-z_][^\n]*" lines "\n${text}")
    set(names)
    foreach(line IN LISTS lines)
        string(SUBSTRING "${line}" 1 -1 line)
        string(REGEX MATCH "^[A-Za-z_][A-Za-z0-9_]*" first "${line}")
        if(first IN_LIST PELORAND_UNITY_NOT_NAMES OR line MATCHES "^using namespace ")
            continue()
        endif()
        if(line MATCHES "^[A-Z][A-Z0-9_]*\\(")
            # A macro call such as QTEST_MAIN(TestClass): the call itself is what must not repeat.
            string(REPLACE " " "" name "${line}")
        elseif(line MATCHES "^(struct|class|union|enum class|enum struct|enum) +([A-Za-z_][A-Za-z0-9_]*)")
            set(name "${CMAKE_MATCH_2}")
        elseif(line MATCHES "^using ([A-Za-z_][A-Za-z0-9_]*) *=")
            set(name "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^using [A-Za-z0-9_:]*::([A-Za-z_][A-Za-z0-9_]*)")
            set(name "${CMAKE_MATCH_1}")
        elseif(line MATCHES "^([^(={]*[^A-Za-z0-9_:(={])?([A-Za-z_][A-Za-z0-9_]*) *[(={]")
            # A function or variable: the identifier before the first parenthesis, brace or
            # equals sign, unless it is qualified (a member or a declared function's definition).
            set(name "${CMAKE_MATCH_2}")
        else()
            continue()
        endif()
        list(APPEND names "${name}")
    endforeach()
    list(REMOVE_DUPLICATES names)
    set(${names_var} "${names}" PARENT_SCOPE)
    set(${opens_var} ${opens} PARENT_SCOPE)
    set(${scoped_var} ${scoped} PARENT_SCOPE)
endfunction()

# pelorand_unity(<target> [BATCH_SIZE <n>]): compiles the target's C++ files in batches of at
# most <n> files (PELORAND_UNITY_BATCH_SIZE by default), in the order the target lists them, when
# PELORAND_UNITY is on.
function(pelorand_unity target)
    if(NOT PELORAND_UNITY)
        return()
    endif()
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "BATCH_SIZE" "")
    set(batch_size ${PELORAND_UNITY_BATCH_SIZE})
    if(arg_BATCH_SIZE)
        set(batch_size ${arg_BATCH_SIZE})
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
    # In a batch every file is an included one: GCC's check for types of the anonymous
    # namespace inside types of a header (coroutine frames are such types) would fire on all
    # of them.
    target_compile_options(${target} PRIVATE
        $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)

    # First fit: each file joins the first batch that has room and no name of the file.
    set(batches 0)
    set(open_batches)
    foreach(source IN LISTS sources)
        if(NOT source MATCHES "\\.cpp$")
            continue()
        endif()
        get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${source_dir}")
        # Generated files (code generators' output) and files that CMake compiles on their own
        # anyway stay out. A generated file that only includes a file of the tree under other
        # names joins them: PELORAND_UNITY_TRAITS_OF names that file, and
        # PELORAND_UNITY_IGNORED_NAMES the names it gives others.
        string(FIND "${path}" "${CMAKE_BINARY_DIR}/" in_build)
        get_source_file_property(skip "${path}" TARGET_DIRECTORY ${target}
            SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(definitions "${path}" TARGET_DIRECTORY ${target}
            COMPILE_DEFINITIONS)
        get_source_file_property(traits_of "${path}" TARGET_DIRECTORY ${target}
            PELORAND_UNITY_TRAITS_OF)
        if(NOT traits_of)
            set(traits_of "${path}")
        elseif(in_build EQUAL 0)
            set(in_build -1)
        endif()
        if(in_build EQUAL 0 OR skip OR definitions)
            continue()
        endif()
        pelorand_unity_file_traits("${traits_of}" names opens scoped)
        get_source_file_property(ignored "${path}" TARGET_DIRECTORY ${target}
            PELORAND_UNITY_IGNORED_NAMES)
        if(ignored)
            list(REMOVE_ITEM names ${ignored})
        endif()
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${traits_of}")
        if(opens)
            continue()
        endif()
        set(chosen "")
        if(NOT scoped)
            foreach(batch IN LISTS open_batches)
                set(clash FALSE)
                foreach(name IN LISTS names)
                    if(name IN_LIST batch_${batch}_names)
                        set(clash TRUE)
                        break()
                    endif()
                endforeach()
                if(NOT clash)
                    set(chosen ${batch})
                    break()
                endif()
            endforeach()
        endif()
        if(chosen STREQUAL "")
            set(chosen ${batches})
            math(EXPR batches "${batches} + 1")
            set(batch_${chosen}_names)
            set(batch_${chosen}_count 0)
            list(APPEND open_batches ${chosen})
        endif()
        set_source_files_properties("${path}" TARGET_DIRECTORY ${target}
            PROPERTIES UNITY_GROUP "${chosen}")
        list(APPEND batch_${chosen}_names ${names})
        math(EXPR batch_${chosen}_count "${batch_${chosen}_count} + 1")
        if(batch_${chosen}_count GREATER_EQUAL batch_size)
            list(REMOVE_ITEM open_batches ${chosen})
        endif()
    endforeach()
endfunction()

# Files that travel inside the program: the text font, the icon font and Qt's own Chinese
# texts, so that every platform shows the same text, icons and built-in dialogs. They are taken
# from the build machine (scripts/install-deps.sh installs them) and compiled into one large
# resource, in a static library that only the program, its start-up benchmark and the test of
# these files link, so that the other tests stay small.
set(PELORAND_ICON_FONT_VERSION "7.4.47")
set(PELORAND_ICON_FONT_SHA256 "61e8aba5a4e981fe22cf7c8e8bcdbea00476e75c62c37f01bf7ee33361d68428")
set(PELORAND_ICON_FONT
    "${PROJECT_SOURCE_DIR}/.cache/mdi-font-${PELORAND_ICON_FONT_VERSION}/materialdesignicons-webfont.ttf"
    CACHE FILEPATH "Material Design Icons font of the pinned release")
find_file(PELORAND_TEXT_FONT_REGULAR NotoSansCJK-Regular.ttc
    PATHS /usr/share/fonts/opentype/noto NO_DEFAULT_PATH
    DOC "Noto Sans CJK collection, regular weight")
find_file(PELORAND_TEXT_FONT_BOLD NotoSansCJK-Bold.ttc
    PATHS /usr/share/fonts/opentype/noto NO_DEFAULT_PATH
    DOC "Noto Sans CJK collection, bold weight")
find_path(PELORAND_QT_TRANSLATIONS_DIR qtbase_zh_CN.qm
    PATHS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_TRANSLATIONS}" /usr/share/qt6/translations
    NO_DEFAULT_PATH
    DOC "Folder of Qt's translations")

if(NOT EXISTS "${PELORAND_ICON_FONT}")
    message(FATAL_ERROR "The icon font ${PELORAND_ICON_FONT} is missing: run scripts/install-deps.sh")
endif()
file(SHA256 "${PELORAND_ICON_FONT}" icon_font_sha256)
if(NOT icon_font_sha256 STREQUAL PELORAND_ICON_FONT_SHA256)
    message(FATAL_ERROR "The icon font ${PELORAND_ICON_FONT} is not the pinned release")
endif()
foreach(required PELORAND_TEXT_FONT_REGULAR PELORAND_TEXT_FONT_BOLD PELORAND_QT_TRANSLATIONS_DIR)
    if(NOT ${required})
        message(FATAL_ERROR "${required} not found: run scripts/install-deps.sh")
    endif()
endforeach()

set(bundle_files
    "fonts/NotoSansCJK-Regular.ttc=${PELORAND_TEXT_FONT_REGULAR}"
    "fonts/NotoSansCJK-Bold.ttc=${PELORAND_TEXT_FONT_BOLD}"
    "translations/qtbase_zh_CN.qm=${PELORAND_QT_TRANSLATIONS_DIR}/qtbase_zh_CN.qm")
if(EXISTS "${PELORAND_QT_TRANSLATIONS_DIR}/qtwebengine_zh_CN.qm")
    list(APPEND bundle_files
        "translations/qtwebengine_zh_CN.qm=${PELORAND_QT_TRANSLATIONS_DIR}/qtwebengine_zh_CN.qm")
endif()

# The licence texts of the components the program ships, shown by its licences page: the
# Debian packages' copyright files and the icon font's own licence. A file this machine lacks
# is left out (the page lists what it carries).
set(PELORAND_LICENSE_SOURCES
    "qt=/usr/share/doc/libqt6core6/copyright"
    "qcoro=/usr/share/doc/libqcoro6core0/copyright"
    "nlohmann-json=/usr/share/doc/nlohmann-json3-dev/copyright"
    "gumbo=/usr/share/doc/libgumbo1/copyright"
    "qtkeychain=/usr/share/doc/libqt6keychain1/copyright"
    "noto-cjk=/usr/share/doc/fonts-noto-cjk/copyright"
    "materialdesignicons=${PROJECT_SOURCE_DIR}/.cache/mdi-font-${PELORAND_ICON_FONT_VERSION}/LICENSE")
foreach(entry IN LISTS PELORAND_LICENSE_SOURCES)
    string(REGEX REPLACE "=.*" "" license_id "${entry}")
    string(REGEX REPLACE "^[^=]*=" "" license_path "${entry}")
    if(EXISTS "${license_path}")
        list(APPEND bundle_files "licenses/${license_id}.txt=${license_path}")
    else()
        message(STATUS "Licence text of ${license_id} not found at ${license_path}; not carried")
    endif()
endforeach()

# Writes a resource file of alias=path entries under ":/bundle" and builds it, uncompressed so
# that fonts are read in place, into a static library.
function(pelorand_add_carried_files library)
    set(qrc "<RCC>\n  <qresource prefix=\"/bundle\">\n")
    foreach(entry IN LISTS ARGN)
        string(REGEX REPLACE "=.*" "" alias "${entry}")
        string(REGEX REPLACE "^[^=]*=" "" path "${entry}")
        string(APPEND qrc "    <file alias=\"${alias}\">${path}</file>\n")
    endforeach()
    string(APPEND qrc "  </qresource>\n</RCC>\n")
    file(CONFIGURE OUTPUT "${CMAKE_BINARY_DIR}/${library}.qrc" CONTENT "${qrc}" @ONLY)
    qt_add_big_resources(${library}_objects "${CMAKE_BINARY_DIR}/${library}.qrc"
        OPTIONS --no-compress)
    add_library(${library} STATIC ${${library}_objects})
    set_target_properties(${library} PROPERTIES LINKER_LANGUAGE CXX)
endfunction()

# The icon font is small and every screen draws it, so widget tests carry it too.
pelorand_add_carried_files(pelorand_icon_font
    "fonts/materialdesignicons-webfont.ttf=${PELORAND_ICON_FONT}")
pelorand_add_carried_files(pelorand_bundle ${bundle_files})

# Links the carried files into an executable; nothing refers to them by symbol, so the whole
# archive is kept.
function(pelorand_link_bundle target)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,pelorand_bundle>")
endfunction()

function(pelorand_link_icon_font target)
    target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,pelorand_icon_font>")
endfunction()

# The window as a Windows program: no console beside it, its icon, version and
# manifest in the .exe, and Qt's Chinese texts and a qt.conf built in.
# Included from app/CMakeLists.txt on Windows only.

# The build machine's translations are those of the very Qt version the program is
# built on (the cross-built Qt comes from the same source package).
find_file(ZANDREL_QTBASE_QM qtbase_zh_CN.qm
          PATHS /usr/share/qt6/translations NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(ZANDREL_WINDOWS_QRC ${CMAKE_CURRENT_BINARY_DIR}/windows.qrc)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/windows/windows.qrc.in ${ZANDREL_WINDOWS_QRC} @ONLY)

# The .ico holds every size of the desktop's icon, largest last as Explorer wants.
find_program(ZANDREL_MAGICK convert REQUIRED)
set(ZANDREL_ICON ${CMAKE_CURRENT_BINARY_DIR}/zandrel.ico)
set(icon_pictures)
foreach(size 16 32 48 64 128 256)
    list(APPEND icon_pictures ${CMAKE_CURRENT_SOURCE_DIR}/images/icon/org.zandrel.Zandrel-${size}.png)
endforeach()
add_custom_command(OUTPUT ${ZANDREL_ICON}
                   COMMAND ${ZANDREL_MAGICK} ${icon_pictures} ${ZANDREL_ICON}
                   DEPENDS ${icon_pictures}
                   COMMENT "Making the program's icon")

include(${PROJECT_SOURCE_DIR}/packaging/windows/Resources.cmake)
zandrel_windows_resources(zandrel "Zandrel 文件加密工具" ${CMAKE_CURRENT_SOURCE_DIR}/windows/zandrel.rc.in
                          ${CMAKE_CURRENT_SOURCE_DIR}/windows/zandrel.manifest DEPENDS ${ZANDREL_ICON})
# The icon is made in this folder's build step; the resource compiler needs it first.
add_custom_target(zandrel_icon DEPENDS ${ZANDREL_ICON})

target_sources(zandrel PRIVATE ${ZANDREL_WINDOWS_QRC})
add_dependencies(zandrel zandrel_icon)
# A GUI program: Windows opens no console for it, and main comes through WinMain.
set_target_properties(zandrel PROPERTIES WIN32_EXECUTABLE ON)

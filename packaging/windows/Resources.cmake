# The resources Explorer and the system read from a Windows program: its version
# information (packaging/windows/version-info.rc.in) and its manifest, with an icon
# where the program's resource script names one.
#   zandrel_windows_resources(TARGET DESCRIPTION RC_TEMPLATE MANIFEST_TEMPLATE [DEPENDS FILE...])
# Leaves TARGET.rc and TARGET.manifest in the current binary folder.
set(ZANDREL_VERSION_QUAD ${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.0.0)
set(ZANDREL_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},0,0)

function(zandrel_windows_resources target description rc_template manifest_template)
    cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
    set(ZANDREL_EXE_NAME ${target})
    set(ZANDREL_DESCRIPTION ${description})
    set(ZANDREL_MANIFEST ${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest)
    configure_file(${manifest_template} ${ZANDREL_MANIFEST} @ONLY)
    set(version_info ${CMAKE_CURRENT_BINARY_DIR}/version-info.rc)
    configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/version-info.rc.in ${version_info} @ONLY)
    set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    configure_file(${rc_template} ${rc} @ONLY)
    set_source_files_properties(${rc} PROPERTIES
        OBJECT_DEPENDS "${ZANDREL_MANIFEST};${version_info};${ARG_DEPENDS}")
    target_sources(${target} PRIVATE ${rc})
endfunction()

# The Debian package of the app (./run package): the binary, the install folder, the desktop
# entry, its icon and the AppStream metainfo. No test or demo-server file has an install rule.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvel-app)
set(CPACK_PACKAGE_VENDOR Tarvel)
set(CPACK_PACKAGE_CONTACT "Tarvel <apps@tarvel.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "The companion app of a game: news, videos, magazines and its community")
# The package is the game's build: its version is the descriptor's, so that each release of the
# game upgrades the one installed (the program's own version stays in --version).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bundle/app.json)
file(READ ${CMAKE_SOURCE_DIR}/bundle/app.json TARVEL_DESCRIPTOR)
string(JSON CPACK_PACKAGE_VERSION GET "${TARVEL_DESCRIPTOR}" version)
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}_${CPACK_PACKAGE_VERSION}_amd64")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# What dpkg-shlibdeps cannot see: the QML modules and the web view's helper process. The
# typeface ships in the install folder.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-layouts, \
qml6-module-qtquick-templates, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, qml6-module-qtwebengine, \
qml6-module-qtmultimedia")
include(CPack)

# The translation catalogues. lrelease turns resources/translations/*.ts into
# .qm files placed where the application looks for them (usr/share/
# vellumcraftdesktop/translations/ beside the program) and embedded under
# ":/lang/<code>". Qt's own catalogues of the same languages are copied into
# the "Qt" sub-folder when the system has them (Debian: qttranslations5-l10n).
# lupdate never runs at build time: it rewrites the .ts files in the source
# tree; scripts/update-translations does that on purpose.

set(VC_LANGUAGES en fr de)
set(VC_TRANSLATIONS_DIR ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/usr/share/vellumcraftdesktop/translations)

# Adds the catalogues to `target` (the resource library): builds them, embeds
# them and copies Qt's catalogues beside them.
function(vc_add_translations target)
  set(ts_files)
  foreach(lang ${VC_LANGUAGES})
    list(APPEND ts_files ${CMAKE_SOURCE_DIR}/resources/translations/vellumcraftdesktop_${lang}.ts)
  endforeach()
  set_source_files_properties(${ts_files} PROPERTIES OUTPUT_LOCATION ${VC_TRANSLATIONS_DIR})
  qt5_add_translation(qm_files ${ts_files})

  # The embedded copies, under the bare language code.
  set(qrc ${CMAKE_CURRENT_BINARY_DIR}/vctranslations.qrc)
  set(qrc_text "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n  <qresource prefix=\"/lang\">\n")
  foreach(lang ${VC_LANGUAGES})
    string(APPEND qrc_text
           "    <file alias=\"${lang}\">${VC_TRANSLATIONS_DIR}/vellumcraftdesktop_${lang}.qm</file>\n")
  endforeach()
  string(APPEND qrc_text "  </qresource>\n</RCC>\n")
  file(CONFIGURE OUTPUT ${qrc} CONTENT "${qrc_text}")
  qt5_add_resources(qrc_sources ${qrc})
  set_source_files_properties(${qrc_sources} PROPERTIES SKIP_AUTOGEN ON)

  # Qt's catalogue qt_<code> loads only together with the catalogues it
  # names as dependencies (in Qt 5.15: qtbase, qtscript, qtmultimedia,
  # qtxmlpatterns), so those are copied with it.
  get_target_property(qmake Qt5::qmake IMPORTED_LOCATION)
  execute_process(COMMAND ${qmake} -query QT_INSTALL_TRANSLATIONS
                  OUTPUT_VARIABLE qt_translations OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(qt_copies)
  foreach(lang ${VC_LANGUAGES})
    foreach(part qt qtbase qtscript qtmultimedia qtxmlpatterns)
      set(from ${qt_translations}/${part}_${lang}.qm)
      if(qt_translations AND EXISTS ${from})
        set(to ${VC_TRANSLATIONS_DIR}/Qt/${part}_${lang}.qm)
        add_custom_command(OUTPUT ${to}
          COMMAND ${CMAKE_COMMAND} -E copy_if_different ${from} ${to}
          DEPENDS ${from} VERBATIM)
        list(APPEND qt_copies ${to})
      endif()
    endforeach()
  endforeach()
  if(NOT qt_copies)
    message(STATUS "Qt's own catalogues not found in '${qt_translations}' (package qttranslations5-l10n)")
  endif()

  target_sources(${target} PRIVATE ${qm_files} ${qrc_sources} ${qt_copies})
endfunction()

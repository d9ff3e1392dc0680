# The Qt program glimmerly: the forms and the small Qt-side layers.
find_package(Qt6 REQUIRED COMPONENTS Widgets)
find_package(X11)

# The Qt side as a library, so that the GUI tests drive the same forms.
add_library(glimmerly_ui STATIC
  shell/MainForm.cpp
  shell/DM1.cpp
  shell/ErrorBox.cpp
  shell/HelpHook.cpp
  shell/HelpViewer.cpp
  shell/UpDown.cpp
  shell/artwork.cpp
  slots/BitmapInfoForm.cpp
)
set_target_properties(glimmerly_ui PROPERTIES AUTOMOC ON)
target_link_libraries(glimmerly_ui PUBLIC glimmerly_core Qt6::Widgets)

# The display questions: RandR on X11, "cannot" where X11 is missing.
# X11 is linked into the program only, never into the core.
if(X11_FOUND AND X11_Xrandr_FOUND)
  add_library(glimmerly_display STATIC platform/display_modes.cpp)
  target_link_libraries(glimmerly_display PUBLIC X11::X11 X11::Xrandr)
else()
  add_library(glimmerly_display STATIC platform/display_modes_none.cpp)
endif()

add_executable(glimmerly shell/main.cpp)
target_link_libraries(glimmerly PRIVATE glimmerly_ui glimmerly_display)
set_target_properties(glimmerly PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR})

# The help file sits beside the executable, where the program looks for it.
set(GLIMMERLY_HELP_SOURCE ${PROJECT_SOURCE_DIR}/help/glimmerly.hlp)
set(GLIMMERLY_HELP_FILE ${PROJECT_BINARY_DIR}/glimmerly.HLP)
add_custom_command(OUTPUT ${GLIMMERLY_HELP_FILE}
  COMMAND ${CMAKE_COMMAND} -E copy ${GLIMMERLY_HELP_SOURCE} ${GLIMMERLY_HELP_FILE}
  DEPENDS ${GLIMMERLY_HELP_SOURCE}
  COMMENT "Copying the help file beside glimmerly")

# The icon for the desktop's menu, drawn by the same code as the window's.
add_executable(glimmerly-make-artwork shell/make_artwork.cpp shell/artwork.cpp)
target_link_libraries(glimmerly-make-artwork PRIVATE Qt6::Gui)
set(GLIMMERLY_ICON ${PROJECT_BINARY_DIR}/glimmerly.png)
add_custom_command(OUTPUT ${GLIMMERLY_ICON}
  COMMAND glimmerly-make-artwork ${GLIMMERLY_ICON} 128
  DEPENDS glimmerly-make-artwork
  COMMENT "Drawing the icon")
add_custom_target(glimmerly_files ALL DEPENDS ${GLIMMERLY_HELP_FILE} ${GLIMMERLY_ICON})
add_dependencies(glimmerly glimmerly_files)

include(GNUInstallDirs)
install(TARGETS glimmerly RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${GLIMMERLY_HELP_FILE} DESTINATION ${CMAKE_INSTALL_DATADIR}/glimmerly)
install(FILES ${GLIMMERLY_ICON} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/shell/glimmerly.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

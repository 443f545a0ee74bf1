# The application icon is compiled into the window's library.
qt_add_resources(quarvel_app_ui "assets"
  PREFIX "/assets"
  BASE ${PROJECT_SOURCE_DIR}/assets
  FILES ${PROJECT_SOURCE_DIR}/assets/quarvel.png)

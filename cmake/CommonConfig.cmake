# Flags shared by every target of the project.
add_library(lineo_common INTERFACE)
target_compile_definitions(lineo_common INTERFACE
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_CAST_FROM_ASCII
  QT_USE_QSTRINGBUILDER
  LINEO_VERSION="${PROJECT_VERSION}")
target_compile_options(lineo_common INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(LINEO_WERROR)
  target_compile_options(lineo_common INTERFACE -Werror)
endif()

# Flags shared by every target of the project.
add_library(lineo_common INTERFACE)
# Headers are named from src/: "db/dataset/dataset.h", "shell/datagrid.h".
target_include_directories(lineo_common INTERFACE ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(lineo_common INTERFACE
  QT_NO_CONTEXTLESS_CONNECT
  QT_NO_CAST_FROM_ASCII
  QT_USE_QSTRINGBUILDER
  LINEO_VERSION="${PROJECT_VERSION}")
target_compile_options(lineo_common INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(LINEO_WERROR)
  target_compile_options(lineo_common INTERFACE -Werror)
endif()
# Standard-library checks where speed does not matter.
target_compile_definitions(lineo_common INTERFACE $<$<CONFIG:Debug>:_GLIBCXX_ASSERTIONS>)
if(LINEO_SANITIZE)
  set(lineo_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_compile_options(lineo_common INTERFACE ${lineo_sanitize_flags})
  target_link_options(lineo_common INTERFACE ${lineo_sanitize_flags})
  target_compile_definitions(lineo_common INTERFACE _GLIBCXX_ASSERTIONS)
endif()

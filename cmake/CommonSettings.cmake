# Build settings every target of the project links: standard, warnings, sanitizers.
option(TREKVOZ_STRICT_WARNINGS "Add the stricter warnings (pedantic, shadow, casts, ...)" OFF)

set(CMAKE_CXX_EXTENSIONS OFF)

add_library(trekvoz_settings INTERFACE)
target_compile_features(trekvoz_settings INTERFACE cxx_std_20)
target_compile_options(trekvoz_settings INTERFACE -Wall -Wextra -Werror)
if(TREKVOZ_STRICT_WARNINGS)
    target_compile_options(trekvoz_settings INTERFACE
        -Wpedantic -Wshadow -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual
        -Wmissing-declarations -Wformat=2 -Wundef)
endif()
target_compile_definitions(trekvoz_settings INTERFACE
    QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING)
target_include_directories(trekvoz_settings INTERFACE ${CMAKE_CURRENT_LIST_DIR}/..)

if(TREKVOZ_SANITIZE)
    set(sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    target_compile_options(trekvoz_settings INTERFACE ${sanitize_flags})
    target_link_options(trekvoz_settings INTERFACE ${sanitize_flags})
endif()

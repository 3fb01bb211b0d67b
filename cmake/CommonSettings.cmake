# Build settings every target of the project links: standard, warnings, sanitizers.
option(TREKVOZ_WERROR "Turn warnings into errors (the project's own CI builds set it)" OFF)
option(TREKVOZ_STRICT_WARNINGS "Add the stricter warnings (pedantic, shadow, casts, ...)" OFF)
# OFF, address (ON means the same: AddressSanitizer with UndefinedBehaviorSanitizer) or thread.
set(TREKVOZ_SANITIZE OFF CACHE STRING "Build with sanitizers: OFF, address (or ON), thread")

set(CMAKE_CXX_EXTENSIONS OFF)

add_library(trekvoz_settings INTERFACE)
target_compile_features(trekvoz_settings INTERFACE cxx_std_20)
target_compile_options(trekvoz_settings INTERFACE -Wall -Wextra)
if(TREKVOZ_WERROR)
    target_compile_options(trekvoz_settings INTERFACE -Werror)
endif()
if(TREKVOZ_STRICT_WARNINGS)
    target_compile_options(trekvoz_settings INTERFACE
        -Wpedantic -Wshadow -Wold-style-cast -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual
        -Wmissing-declarations -Wformat=2 -Wundef)
    # Which lock guards what (platform/system/Mutex.h), checked where the compiler can.
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_compile_options(trekvoz_settings INTERFACE -Wthread-safety -Werror=thread-safety)
    endif()
endif()
target_compile_definitions(trekvoz_settings INTERFACE
    QT_NO_KEYWORDS QT_NO_CAST_FROM_ASCII QT_NO_CAST_TO_ASCII QT_NO_URL_CAST_FROM_STRING)
target_include_directories(trekvoz_settings INTERFACE ${CMAKE_CURRENT_LIST_DIR}/..)

string(TOLOWER "${TREKVOZ_SANITIZE}" sanitize)
if(sanitize STREQUAL "thread")
    set(sanitize_flags -fsanitize=thread -fno-omit-frame-pointer)
elseif(sanitize MATCHES "^(address|on|yes|true|1)$")
    set(sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
elseif(NOT sanitize MATCHES "^(|off|no|false|0)$")
    message(FATAL_ERROR "TREKVOZ_SANITIZE: '${TREKVOZ_SANITIZE}' is none of OFF, address, thread")
endif()
if(sanitize_flags)
    target_compile_options(trekvoz_settings INTERFACE ${sanitize_flags})
    target_link_options(trekvoz_settings INTERFACE ${sanitize_flags})
endif()

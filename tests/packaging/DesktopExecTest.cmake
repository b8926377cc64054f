# The desktop entry's Exec value for installed paths: as the freedesktop Desktop Entry format quotes
# arguments, then escaped as the file's string values are. Run with cmake -P.
include("${CMAKE_CURRENT_LIST_DIR}/../../packaging/DesktopEntry.cmake")

set(failures 0)
function(expect path expected)
  ostrel_desktop_exec("${path}" value)
  if(NOT value STREQUAL expected)
    message(SEND_ERROR "Exec for '${path}' is '${value}', not '${expected}'")
  endif()
endfunction()

expect("/usr/bin/ostrel" "/usr/bin/ostrel")
expect("/opt/my apps/bin/ostrel" "\"/opt/my apps/bin/ostrel\"")
expect("/opt/100%/bin/ostrel" "/opt/100%%/bin/ostrel")
expect("/opt/a\$b/ostrel" "\"/opt/a\\\\\$b/ostrel\"")
expect("/opt/a`b/ostrel" "\"/opt/a\\\\`b/ostrel\"")
expect("/opt/a\"b/ostrel" "\"/opt/a\\\\\"b/ostrel\"")
expect("/opt/a\\b/ostrel" "\"/opt/a\\\\\\\\b/ostrel\"")
expect("/opt/it's/ostrel" "\"/opt/it's/ostrel\"")
expect("/opt/a;b&c/ostrel" "\"/opt/a;b&c/ostrel\"")

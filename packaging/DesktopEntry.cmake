# The desktop entry's Exec line, made at install time, when the final prefix is known
# (cmake --install --prefix, or the package's /usr).

# The Exec value for a program path, as the freedesktop Desktop Entry format asks: '%' doubled; a path
# with a reserved character is put in double quotes, with '"', '`', '$' and '\' escaped by a
# backslash inside them; and every backslash escaped once more as the file's string values are.
function(ostrel_desktop_exec path out)
  string(REPLACE "%" "%%" value "${path}")
  if(value MATCHES "[ \t\n\"'\\\\><~|&;$*?#()`]")
    string(REPLACE "\\" "\\\\" value "${value}")
    string(REPLACE "\"" "\\\"" value "${value}")
    string(REPLACE "`" "\\`" value "${value}")
    string(REPLACE "$" "\\$" value "${value}")
    set(value "\"${value}\"")
  endif()
  string(REPLACE "\\" "\\\\" value "${value}")
  string(REPLACE "\n" "\\n" value "${value}")
  set(${out} "${value}" PARENT_SCOPE)
endfunction()

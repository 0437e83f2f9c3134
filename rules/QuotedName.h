#pragma once
#include <string>
#include <string_view>

// A file name as a message shows it. A name that a terminal would act on or split
// (control characters such as a line break or an escape, and bytes that are not
// UTF-8) is quoted the way GNU tools quote it, so that it can be pasted into a shell:
// "a\nb" becomes 'a'$'\n''b', an escape $'\033'. Every other name, in any script,
// is left as it is. A quoted name is plain, so quoting twice changes nothing.
std::string QuotedName(std::string_view name);

# Reads a dpkg status file and prints the stanzas of a minimal system: the installed
# packages of Priority required and, over and over, what they depend on or
# pre-depend on (an alternative or a virtual package by every installed provider).
#   awk -f minimal-status.awk /var/lib/dpkg/status
BEGIN { RS = ""; FS = "\n" }
function names(list, out,    parts, i, name) {
    gsub(/\([^)]*\)|\[[^]]*\]|<[^>]*>/, "", list)
    gsub(/[|]/, ",", list)
    split(list, parts, ",")
    for (i in parts) {
        name = parts[i]
        gsub(/^[ \t]+|[ \t]+$/, "", name)
        sub(/:.*/, "", name)
        if (name != "") out[name] = 1
    }
}
{
    package = ""; installed = 0; required = 0; depends = ""; provides = ""
    for (i = 1; i <= NF; i++) {
        if ($i ~ /^Package: /) package = substr($i, 10)
        else if ($i ~ /^Status: .* installed$/) installed = 1
        else if ($i ~ /^Priority: required$/) required = 1
        else if ($i ~ /^(Pre-)?Depends: /) depends = depends "," substr($i, index($i, ":") + 1)
        else if ($i ~ /^Provides: /) provides = substr($i, 11)
    }
    if (!installed) next
    stanza[package] = $0
    dependencies[package] = depends
    delete provided
    names(provides, provided)
    for (name in provided) providers[name] = providers[name] " " package
    if (required) queue[package] = 1
}
END {
    while (length(queue) > 0) {
        for (package in queue) break
        delete queue[package]
        if (package in chosen || !(package in stanza)) continue
        chosen[package] = 1
        delete wanted
        names(dependencies[package], wanted)
        for (name in wanted) {
            if (name in stanza) queue[name] = 1
            count = split(providers[name], by, " ")
            for (i = 1; i <= count; i++) queue[by[i]] = 1
        }
    }
    for (package in chosen) print stanza[package] "\n"
}

#!/usr/bin/env bash
# check_object_graph.sh <nm> <static library>...
#
# Fails when object files of the libraries reach each other in a cycle: A uses a symbol that B
# defines and B, directly or through others, one that A defines. Within a cycle a program that
# needs one object links them all, whatever it uses. Prints each cycle's objects. Only strong
# definitions count: an inline function or template every user compiles for itself (a weak
# definition) makes no edge.
set -euo pipefail
nm=$1
shift

for library in "$@"; do
    # "<library>:<member>:<address> <type> <name>", the address blank for "U"
    "$nm" -A "$library" 2>/dev/null | sed "s|^$library:||"
done | awk '
    {
        member = substr($0, 1, index($0, ":") - 1)
        type = $(NF - 1); symbol = $NF
        if (type == "U") { uses[member] = uses[member] " " symbol }
        else if (type ~ /^[TDBRG]$/) { definer[symbol] = member }
        objects[member] = 1
    }
    function connect(v,    i, n, list, w) {
        index_of[v] = low[v] = ++counter
        stack[++depth] = v; on_stack[v] = 1
        n = split(edges[v], list, " ")
        for (i = 1; i <= n; i++) {
            w = list[i]
            if (!(w in index_of)) { connect(w); if (low[w] < low[v]) low[v] = low[w] }
            else if (on_stack[w] && index_of[w] < low[v]) low[v] = index_of[w]
        }
        if (low[v] == index_of[v]) {
            component = ""; size = 0
            do { w = stack[depth--]; on_stack[w] = 0; component = component " " w; size++ } while (w != v)
            if (size > 1) { print "cycle:" component; cycles++ }
        }
    }
    END {
        for (m in uses) {
            n = split(uses[m], list, " ")
            for (i = 1; i <= n; i++) {
                d = definer[list[i]]
                if (d != "" && d != m && !((m, d) in seen)) { seen[m, d] = 1; edges[m] = edges[m] " " d; count++ }
            }
        }
        for (m in objects) if (!(m in index_of)) connect(m)
        printf "%d object files, %d dependencies between them, %d cycles\n", length(objects), count, cycles
        exit cycles > 0
    }'

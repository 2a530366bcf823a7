# The summary of ./dev count: instructions per operation of each row (name, figure, operations,
# posting thread's count, working threads' count; tab-separated), then the figures and the ratios
# that have targets, with their targets, as Markdown tables.
BEGIN { FS = "\t" }
{
    name[NR] = $1; figure[$1] = $2
    if ($3 == 0) { failed = 1; poster[$1] = worker[$1] = both[$1] = 0; next }
    poster[$1] = $4 / $3; worker[$1] = $5 / $3; both[$1] = ($4 + $5) / $3
}
function shown(value) { return value == 0 ? "-" : sprintf("%.1f", value) }
function bounded(label, value, target) {
    printf "| %s | %.0f | <= %d %s |\n", label, value, target, value <= target ? "met" : "MISSED"
}
function ratio(label, over, under, target) {
    value = under > 0 ? over / under : 0
    verdict = target == "" ? "" : sprintf("<= %.2f %s", target, value <= target ? "met" : "MISSED")
    printf "| %s | %.2f | %s |\n", label, value, verdict
}
END {
    print "\nInstructions per operation (callgrind, bursts 11 to 20 of each row: the count at 20 bursts minus the count at 10)\n"
    print "| row | poster | worker | both |"
    print "|---|---:|---:|---:|"
    for (i = 1; i <= NR; ++i) {
        n = name[i]
        printf "| %s | %s | %s | %s |\n", figure[n], shown(poster[n]), shown(worker[n]), shown(both[n])
    }
    print "\n| figure (instructions per operation) | value | target |"
    print "|---|---:|---|"
    bounded("relay, trace off, poster and worker", both["relay"], 1750)
    bounded("error round, trace off, worker", worker["error_round"], 9500)
    bounded("relay levels 1-3, lines dropped, over relay trace off", both["relay_dropped"] - both["relay"], 1500)
    print "\n| ratio (instructions) | value | target |"
    print "|---|---:|---|"
    ratio("relay / composite floor", both["relay"], both["composite_floor"], 1.15)
    ratio("relay's worker / the floor's worker + the plain chart", worker["relay"],
          worker["composite_floor"] + both["plain_chart"], "")
    ratio("relay / Boost peer", both["relay"], both["peer"], 0.45)
    ratio("relay levels 1-3, lines dropped / relay trace off", both["relay_dropped"], both["relay"], "")
    ratio("relay levels 1-3, lines formatted / relay trace off", both["relay_formatted"], both["relay"], "")
    ratio("chart / plain chart", both["chart"], both["plain_chart"], 1.5)
    ratio("relay round trip / floor round trip", both["relay_round_trip"], both["floor_round_trip"], "")
    ratio("error round / its tasks on the bare active object", both["error_round"], both["floor_error_round"], "")
    ratio("trace reader --format / built-in layout", both["trace_reader_format"], both["trace_reader"], 2.0)
    ratio("trace reader --trace-json / summary only", both["trace_reader_json"], both["trace_reader"], "")
    if (failed) { print "\nSome rows failed; their figures are missing."; exit 1 }
}

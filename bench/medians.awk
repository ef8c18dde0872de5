# Reads Google Benchmark's JSON output and prints, per benchmark, one line:
#   NAME MEDIAN_NS MIN_NS MAX_NS faces=F edges=E vertices=V silhouette_edges=S polygons=P
#        pass_threads=T
# over its repetitions (in nanoseconds: CPU time, or wall time for the benchmarks timed with
# it, whose names lose their "/real_time"), the counters each has from its runs, in the order
# the benchmarks are registered (repetitions may have run interleaved).
# Usage: awk -f medians.awk results.json

function toNs(value, unit)
{
    if (unit == "us") return value * 1e3
    if (unit == "ms") return value * 1e6
    if (unit == "s") return value * 1e9
    return value
}

# "key": value  ->  key and value, quotes and the trailing comma removed.
{
    line = $0
    sub(/^[ \t]*/, "", line)
    sub(/,$/, "", line)
}

line ~ /^"benchmarks"/ { inside = 1 }
!inside { next }

line == "{" { delete field; next }

line ~ /^"[a-z_]+": / {
    key = line; sub(/^"/, "", key); sub(/".*/, "", key)
    value = line; sub(/^"[a-z_]+": /, "", value); gsub(/"/, "", value)
    field[key] = value
    next
}

line == "}" && field["run_type"] == "iteration" {
    name = field["name"]
    clock = "cpu_time"
    if (sub(/\/real_time$/, "", name)) clock = "real_time"
    if (!(name in count))
    {
        order[++names] = name
        rank[name] = field["family_index"] * 100000 + field["per_family_instance_index"]
        counters[name] = ""
        wantedCount = split("faces edges vertices silhouette_edges polygons pass_threads",
            wanted, " ")
        for (k = 1; k <= wantedCount; k++)
            if (wanted[k] in field)
                counters[name] = counters[name] " " wanted[k] "=" field[wanted[k]] + 0
    }
    times[name, ++count[name]] = toNs(field[clock] + 0, field["time_unit"])
}

END {
    for (i = 2; i <= names; i++)
        for (j = i; j > 1 && rank[order[j - 1]] > rank[order[j]]; j--)
        {
            t = order[j]; order[j] = order[j - 1]; order[j - 1] = t
        }
    for (i = 1; i <= names; i++)
    {
        name = order[i]
        n = count[name]
        for (a = 1; a <= n; a++) sorted[a] = times[name, a]
        for (a = 2; a <= n; a++)
            for (b = a; b > 1 && sorted[b - 1] > sorted[b]; b--)
            {
                t = sorted[b]; sorted[b] = sorted[b - 1]; sorted[b - 1] = t
            }
        median = n % 2 ? sorted[(n + 1) / 2] : (sorted[n / 2] + sorted[n / 2 + 1]) / 2
        printf "%s %.6g %.6g %.6g%s\n", name, median, sorted[1], sorted[n], counters[name]
    }
}

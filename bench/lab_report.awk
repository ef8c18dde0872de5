# Turns the lab's measurements of one run of scripts/bench.sh into its reports: the lab's
# tables and findings (for bench/results.md), the README's summary of the whole run, and the
# data files of the plots.
# Input lines (from medians.awk, lab_frames.sh, lab_replay.sh and frames.sh):
#   bench NAME MEDIAN_NS MIN_NS MAX_NS counter=value...
#   labframes_run ROUNDS PERIOD TIMED SIZE
#   labframe MESH POLYGONS WIDTH HEIGHT METHOD SIDES ARRAYS COUNTED FPS FPS_MIN FPS_MAX FRAMES
#            ROUNDS AMBIENT_MS COUNTING_MS LIT_MS TIMED_FRAMES DROPPED TIMED_FPS
#   labreplay_run SKIP TRACED MOST
#   labreplay MESH POLYGONS METHOD PERIODS PROGRAM_FPS TITLE_MIN TITLE_MAX REPLAY_FPS
#             REPLAY_FRAMES ROUNDS RATIO_MEDIAN RATIO_MIN RATIO_MAX
#   labmemory MESH POLYGONS RSS_KB PEAK_KB
#   frame SIZE SETTING PERIODS PROGRAM_FPS ... (umbrascope's, for its summary and the pixels)
# Variables: reps, cores (the machine's), and the files to write: table (the lab's tables),
# findings (its list of what the run found), summary (the README's sentences) and plots (the
# folder of the plots' data files).

function thousands(n,    s, out)
{
    s = sprintf("%.0f", n)
    out = ""
    while (length(s) > 3)
    {
        out = "," substr(s, length(s) - 2) out
        s = substr(s, 1, length(s) - 3)
    }
    return s out
}

function duration(ns)
{
    if (ns >= 1e9) return sprintf("%.3g s", ns / 1e9)
    if (ns >= 1e6) return sprintf("%.3g ms", ns / 1e6)
    if (ns >= 1e3) return sprintf("%.3g µs", ns / 1e3)
    return sprintf("%.3g ns", ns)
}

# Nanoseconds per item, to three digits at most.
function per(ns)
{
    return ns >= 100 ? sprintf("%.0f", ns) : ns >= 10 ? sprintf("%.1f", ns) : sprintf("%.2f", ns)
}

function rate(fps)
{
    return fps >= 100 ? sprintf("%.0f", fps) : sprintf("%.1f", fps)
}

function span(a, b)
{
    return a == b ? a : a " to " b
}

function row(what, result, how)
{
    printf "| %s | %s | %s |\n", what, result, how > table
}

function heading(text)
{
    print "" > table
    print "### " text > table
    print "" > table
    print "| Measured | Result | How it was measured |" > table
    print "|---|---|---|" > table
}

# Writes text to file as Markdown lines of at most 100 columns, the first starting with first,
# the others with rest.
function wrap(file, text, first, rest,    words, n, i, line)
{
    n = split(text, words, " ")
    line = first
    for (i = 1; i <= n; i++)
    {
        if (line != first && line != rest && length(line) + 1 + length(words[i]) > 100)
        {
            print line > file
            line = rest
        }
        line = line (line == first || line == rest ? "" : " ") words[i]
    }
    print line > file
}

function percent(x)
{
    return x < 1 ? sprintf("%.1g%%", x) : sprintf("%.0f%%", x)
}

# A mesh's name as the tables give it: its file, with its polygons.
function meshName(mesh, polygons)
{
    return (mesh == "cube" ? "the lab's cube" : "`" mesh "`") " (" thousands(polygons) \
        " polygons)"
}

# The same at the start of a table's row.
function rowName(mesh, polygons,    name)
{
    name = meshName(mesh, polygons)
    return toupper(substr(name, 1, 1)) substr(name, 2)
}

function settingName(method, sides, arrays)
{
    return method (sides == "two-sided" ? ", two-sided" : ", two-pass") \
        (arrays == "client" ? ", client memory" : "")
}

# Sorts keys[1..n] by the numbers in value[keys[i]], smallest first.
function sortBy(keys, n, value,    i, j, t)
{
    for (i = 2; i <= n; i++)
        for (j = i; j > 1 && value[keys[j - 1]] > value[keys[j]]; j--)
        {
            t = keys[j]; keys[j] = keys[j - 1]; keys[j - 1] = t
        }
}

$1 == "bench" {
    name = $2
    median[name] = $3; low[name] = $4; high[name] = $5
    for (k = 6; k <= NF; k++)
    {
        split($k, kv, "=")
        counter[name, kv[1]] = kv[2]
    }
    # SilhouettePass/triangles:T/n:N/threads:K, SpherePolygonEdges/triangles:T/n:N
    if (name ~ /^(SilhouettePass|SpherePolygonEdges|SphereVolume)\//)
    {
        split(name, part, "/")
        family = part[1]
        shape = family != "SphereVolume" && part[2] == "triangles:1" ? "triangles" : "quads"
        threads = family == "SilhouettePass" ? substr(part[4], 9) + 0 : 1
        if (family == "SilhouettePass")
        {
            silName[shape, threads, ++silCount[shape, threads]] = name
            if (threads > 1) manyThreads = threads
        }
        else if (family == "SpherePolygonEdges")
            edgeName[shape, ++edgeCount[shape]] = name
        else
            oldName[++oldCount] = name
    }
    # The quadratic builder's largest mesh.
    if (name ~ /^SphereBuildEdgeList\// && counter[name, "faces"] > counter[quadratic, "faces"])
        quadratic = name
    if (name ~ /^FileLoad\//)
        fileName[++files] = substr(name, 10)
}

$1 == "labframes_run" { frameRounds = $2; framePeriod = $3; frameTimed = $4; frameSize = $5 }

$1 == "labframe" {
    n = ++frameRows
    lMesh[n] = $2; lPolygons[n] = $3; lWidth[n] = $4; lHeight[n] = $5; lMethod[n] = $6
    lSides[n] = $7; lArrays[n] = $8; lCounted[n] = $9; lFps[n] = $10; lLo[n] = $11
    lHi[n] = $12; lFrames[n] = $13; lRounds[n] = $14; lAmbient[n] = $15; lCounting[n] = $16
    lLit[n] = $17; lTimed[n] = $18; lDropped[n] = $19; lTimedFps[n] = $20
    setting = $6 "-" $7 ($8 == "client" ? "-client" : "")
    if ($8 == "client") clientSeen = 1
    if (!(setting in seenSetting))
    {
        seenSetting[setting] = 1
        settings[++settingCount] = setting
    }
    at[$2, $4, setting] = n
    if (!(($2) in meshPolygons))
    {
        meshPolygons[$2] = $3
        meshes[++meshCount] = $2
    }
    sizesOf[$2] = sizesOf[$2] + 1
    if (sizesOf[$2] > sizesOf[pixelMesh] || pixelMesh == "") pixelMesh = $2
    if (!(($2, $4) in seenSize))
    {
        seenSize[$2, $4] = 1
        meshSize[$2, ++meshSizes[$2]] = $4
    }
}

$1 == "labreplay_run" { replaySkip = $2; replayTraced = $3; replayMost = $4 }

$1 == "labreplay" {
    n = ++replayRows
    rMesh[n] = $2; rPolygons[n] = $3; rMethod[n] = $4; rPeriods[n] = $5; rFps[n] = $6
    rLo[n] = $7; rHi[n] = $8; rReplay[n] = $9; rFrames[n] = $10; rRounds[n] = $11
    rRatio[n] = $12; rRatioLo[n] = $13; rRatioHi[n] = $14
}

$1 == "labmemory" {
    n = ++memoryRows
    mMesh[n] = $2; mPolygons[n] = $3; mRss[n] = $4; mPeak[n] = $5
    if ($2 == "cube") cubeRss = $4
}

$1 == "frame" && $3 == "both" { appFps[$2] = $5; appSizes[++appSizeCount] = $2 }

END {
    gbench = "Google Benchmark: the best of " reps " runs, interleaved with the other " \
        "benchmarks', the median beside it"

    # -- Edge lists and loading --
    heading("The lab: edge lists and mesh files")
    for (s = 1; s <= 2; s++)
    {
        shape = s == 1 ? "quads" : "triangles"
        for (v = 1; v <= edgeCount[shape]; v++)
        {
            name = edgeName[shape, v]
            polygons = counter[name, "polygons"]
            perPolygon = low[name] / polygons
            edgePer[shape, v] = perPolygon
            edgePolygons[shape, v] = polygons
            growth = v == 1 ? "" : sprintf(", %.1f× the smallest's",
                perPolygon / edgePer[shape, 1])
            how = "Same"
            if (s == 1 && v == 1)
                how = gbench "; CPU time. The build the lab runs on every mesh it loads, " \
                    "through a hash of each edge's endpoints, what it made freed in the loop " \
                    "as the lab frees it. Meshes: `cubeSphere` (`src/scene/generated.h`), " \
                    "n×n cells per cube face on the unit sphere, as quads or split into " \
                    "triangles"
            row(sprintf("`buildPolygonEdges`, sphere of %s %s (%s edges)", thousands(polygons),
                shape, thousands(counter[name, "edges"])),
                sprintf("%s per build = **%s ns per polygon**%s (median %s)", duration(low[name]),
                per(perPolygon), growth, duration(median[name])), how)
        }
    }
    for (f = 1; f <= files; f++)
    {
        file = fileName[f]
        load = "FileLoad/" file
        edges = "FilePolygonEdges/" file
        polygons = counter[load, "polygons"]
        loadPer[f] = low[load] / polygons
        edgeFilePer[f] = low[edges] / polygons
        filePolygons[f] = polygons
        row(sprintf("`loadMeshFile`, `%s` (%s polygons)", file, thousands(polygons)),
            sprintf("**%s** = %s ns per polygon (median %s)", duration(low[load]),
                per(loadPer[f]), duration(median[load])),
            f == 1 ? gbench "; CPU time. Read, parsed and welded from the page cache" : \
                "As for `" fileName[1] "`")
        row(sprintf("`buildPolygonEdges`, `%s` (%s edges)", file,
                thousands(counter[edges, "edges"])),
            sprintf("%s = **%s ns per polygon** (median %s)", duration(low[edges]),
                per(edgeFilePer[f]), duration(median[edges])),
            "As for the spheres, on the mesh as loaded")
    }

    # -- Silhouette pass --
    heading("The lab: silhouette pass")
    for (s = 1; s <= 2; s++)
    {
        shape = s == 1 ? "quads" : "triangles"
        for (v = 1; v <= silCount[shape, 1]; v++)
        {
            one = silName[shape, 1, v]
            many = silName[shape, manyThreads, v]
            polygons = counter[one, "polygons"]
            silOne[shape, v] = low[one] / polygons
            silMany[shape, v] = low[many] / polygons
            silPolygons[shape, v] = polygons
            result = sprintf("one thread: %s = **%s ns per polygon** (median %s); %d threads: " \
                "%s = **%s ns per polygon** (median %s), %.1f× as fast", duration(low[one]),
                per(silOne[shape, v]), per(median[one] / polygons), manyThreads,
                duration(low[many]), per(silMany[shape, v]), per(median[many] / polygons),
                low[one] / low[many])
            # The cube code's path on the same quad sphere, when it was measured.
            for (o = 1; o <= oldCount; o++)
                if (shape == "quads" && counter[oldName[o], "faces"] == polygons)
                    result = result sprintf("; the cube code's path: %s ns per face, %.1f× " \
                        "the one-thread pass", per(low[oldName[o]] / polygons),
                        low[oldName[o]] / low[one])
            how = "Same"
            if (v == 1 && s == 1)
                how = gbench "; wall time, the pass spreading over threads. " \
                    "`findLightSilhouette`, every polygon classified against the light and " \
                    "every edge whose two polygons disagree kept, into the same vectors each " \
                    "time as the lab's frames do; " manyThreads " threads: every core (a mesh " \
                    "too small to gain from more keeps to one). The cube code's path: the " \
                    "\"Silhouette + extrusion\" rows above, `drawEdgeVolume` into the sink"
            row(sprintf("Silhouette pass, sphere of %s %s (%s edges, %s silhouette edges)",
                thousands(polygons), shape, thousands(counter[one, "edges"]),
                thousands(counter[one, "silhouette_edges"])), result, how)
        }
    }
    for (f = 1; f <= files; f++)
    {
        one = "FileSilhouettePass/" fileName[f] "/threads:1"
        many = "FileSilhouettePass/" fileName[f] "/threads:" manyThreads
        polygons = counter[one, "polygons"]
        fileSilOne[f] = low[one] / polygons
        row(sprintf("Silhouette pass, `%s` (%s silhouette edges)", fileName[f],
                thousands(counter[one, "silhouette_edges"])),
            sprintf("one thread: %s = **%s ns per polygon**; %d threads: %s = **%s ns per " \
                "polygon**", duration(low[one]), per(fileSilOne[f]), manyThreads,
                duration(low[many]), per(low[many] / polygons)),
            "Same, fitted into the scene as the lab fits it, from the lab's first light")
    }

    # -- Frames --
    heading(sprintf("The lab: frames at %d×%d", frameSize, frameSize))
    first = 1
    for (m = 1; m <= meshCount; m++)
        for (t = 1; t <= settingCount; t++)
        {
            n = at[meshes[m], frameSize, settings[t]]
            if (n == "") continue
            frameRow(n, first)
            first = 0
        }
    if (meshSizes[pixelMesh] > 1)
    {
        heading(sprintf("The lab: `%s` at every window size", pixelMesh))
        first = 1
        for (z = 1; z <= meshSizes[pixelMesh]; z++)
        {
            if (meshSize[pixelMesh, z] == frameSize) continue
            for (t = 1; t <= settingCount; t++)
            {
                n = at[pixelMesh, meshSize[pixelMesh, z], settings[t]]
                if (n != "")
                {
                    frameRow(n, 2)
                }
            }
        }
    }

    # -- The real lab and its replay --
    heading("The real lab beside its GL replay, and its memory")
    for (n = 1; n <= replayRows; n++)
    {
        how = "As above"
        if (n == 1)
            how = sprintf("`umbrascope-lab --mesh FILE --method zpass` under Xvfb, drawing " \
                "continuously (key `f`), the methods switched with `m`: the frame rate its " \
                "title gives per period, whole frames per second, times the period's length " \
                "between title updates; %d rounds of %s, each followed by a replay with the " \
                "lab stopped. Replay: `apitrace trace --api gl` of the lab started in the " \
                "method, drawing continuously until its title had counted %d frames or more; " \
                "after its first %d frames, which fill the GL buffers and stay in, up to %s " \
                "steady frames kept (`apitrace trim`), replayed with `glretrace --benchmark` " \
                "on the same display, timed from the 2nd steady frame on (the whole replay " \
                "minus one cut after the 1st). The ratio is the median of the rounds'", rRounds[n],
                rPeriods[n] == 1 ? "one title period" : rPeriods[n] " periods",
                replaySkip + replayTraced, replaySkip, replayMost)
        row(sprintf("The real lab, %s, %s", meshName(rMesh[n], rPolygons[n]), rMethod[n]),
            sprintf("**%s fps** (title %d–%d); GL replay %s fps; **program/replay %.3f** " \
                "(rounds %.3f–%.3f)", rate(rFps[n]), rLo[n], rHi[n], rate(rReplay[n]), rRatio[n],
                rRatioLo[n], rRatioHi[n]), how)
    }
    for (n = 1; n <= memoryRows; n++)
    {
        extra = ""
        if (mMesh[n] != "cube" && cubeRss > 0)
        {
            extra = sprintf("; %s bytes per polygon over the cube's", thousands((mRss[n] - \
                cubeRss) * 1024 / mPolygons[n]))
            bytesPer[mMesh[n]] = (mRss[n] - cubeRss) * 1024 / mPolygons[n]
        }
        row(sprintf("Memory of the real lab, %s", meshName(mMesh[n], mPolygons[n])),
            sprintf("resident **%.0f MB**, at most %.0f MB%s", mRss[n] / 1024, mPeak[n] / 1024,
                extra),
            n == 1 ? "`VmRSS` and `VmHWM` of `/proc/PID/status`, read while the lab draws " \
                "continuously (after its replay rounds for a mesh), in MB of 2^20 bytes; per " \
                "polygon: (resident − the cube's resident) ÷ polygons" : "Same")
        rssOf[mMesh[n]] = mRss[n]
        polygonsOf[mMesh[n]] = mPolygons[n]
    }

    # -- Plot data --
    for (s = 1; s <= 2; s++)
    {
        shape = s == 1 ? "quads" : "triangles"
        for (v = 1; v <= silCount[shape, 1]; v++)
        {
            print silPolygons[shape, v], silOne[shape, v] > (plots "/sil-" shape "-one.dat")
            print silPolygons[shape, v], silMany[shape, v] > (plots "/sil-" shape "-many.dat")
        }
    }
    for (o = 1; o <= oldCount; o++)
        print counter[oldName[o], "faces"], low[oldName[o]] / counter[oldName[o], "faces"] \
            > (plots "/sil-old.dat")
    for (t = 1; t <= settingCount; t++)
    {
        # The meshes drawn in this setting, fewest polygons first.
        kc = 0
        for (m = 1; m <= meshCount; m++)
        {
            n = at[meshes[m], frameSize, settings[t]]
            if (n != "") { key[++kc] = meshes[m]; value[meshes[m]] = lPolygons[n] }
        }
        sortBy(key, kc, value)
        for (m = 1; m <= kc; m++)
        {
            n = at[key[m], frameSize, settings[t]]
            print lPolygons[n], 1000 / lFps[n] > (plots "/polygons-" settings[t] ".dat")
        }
        for (z = 1; z <= meshSizes[pixelMesh]; z++)
        {
            n = at[pixelMesh, meshSize[pixelMesh, z], settings[t]]
            if (n != "") print lWidth[n] * lHeight[n] / 1e6, 1000 / lFps[n] \
                > (plots "/pixels-" settings[t] ".dat")
        }
    }
    for (z = 1; z <= appSizeCount; z++)
        print appSizes[z] * appSizes[z] / 1e6, 1000 / appFps[appSizes[z]] \
            > (plots "/pixels-umbrascope.dat")
    printf "cores = %d\npixelmesh = \"%s\"\nframesize = %d\n", manyThreads, pixelMesh,
        frameSize > (plots "/plotvars.gp")

    # -- Findings --
    # Silhouettes: the size nearest 10^5 and the spread from 10^4 on, per shape.
    for (s = 1; s <= 2; s++)
    {
        shape = s == 1 ? "quads" : "triangles"
        near[shape] = 1
        lo[shape] = hi[shape] = 0
        for (v = 1; v <= silCount[shape, 1]; v++)
        {
            if (abs(log(silPolygons[shape, v] / 1e5)) < \
                abs(log(silPolygons[shape, near[shape]] / 1e5)))
                near[shape] = v
            if (silPolygons[shape, v] >= 5e3)
            {
                if (lo[shape] == 0 || silOne[shape, v] < lo[shape]) lo[shape] = silOne[shape, v]
                if (silOne[shape, v] > hi[shape]) hi[shape] = silOne[shape, v]
            }
        }
    }
    tv = near["triangles"]
    qv = near["quads"]
    last = silCount["triangles", 1]
    text = sprintf("**Silhouette pass** (`findLightSilhouette`): on one thread %s ns per " \
        "polygon at %s triangles and %s ns at %s quads (goal: under 3 ns: %s); from about " \
        "10^4 to 10^6 polygons it stays within %s–%s ns for triangles and %s–%s ns for " \
        "quads, %.2f× and %.2f× from least to most. On %d threads: %s ns at %s triangles " \
        "(%.1f× as fast) and %s ns at %s (%.1f×).",
        per(silOne["triangles", tv]), thousands(silPolygons["triangles", tv]),
        per(silOne["quads", qv]), thousands(silPolygons["quads", qv]),
        silOne["triangles", tv] < 3 && silOne["quads", qv] < 3 ? "met" : "not met",
        per(lo["triangles"]), per(hi["triangles"]), per(lo["quads"]), per(hi["quads"]),
        hi["triangles"] / lo["triangles"], hi["quads"] / lo["quads"], manyThreads,
        per(silMany["triangles", tv]), thousands(silPolygons["triangles", tv]),
        silOne["triangles", tv] / silMany["triangles", tv], per(silMany["triangles", last]),
        thousands(silPolygons["triangles", last]),
        silOne["triangles", last] / silMany["triangles", last])
    oLo = oHi = 0
    for (o = 1; o <= oldCount; o++)
    {
        x = low[oldName[o]] / counter[oldName[o], "faces"]
        if (oLo == 0 || x < oLo) oLo = x
        if (x > oHi) oHi = x
    }
    text = text sprintf(" The cube code's immediate-mode path (`drawEdgeVolume`, silhouette " \
        "and extrusion into a sink) takes %s–%s ns per face on the quad spheres of %s to %s " \
        "faces in the same run: %.1f× the new pass's one-thread time at %s quads.", per(oLo),
        per(oHi), thousands(counter[oldName[1], "faces"]),
        thousands(counter[oldName[oldCount], "faces"]),
        (oldAt(silPolygons["quads", qv]) > 0 ? oldAt(silPolygons["quads", qv]) / \
            silOne["quads", qv] : 0), thousands(silPolygons["quads", qv]))
    wrap(findings, text, "- ", "  ")
    silSummary = sprintf("the silhouette pass takes %s ns per polygon on one thread at %s " \
        "triangles (goal: under 3 ns) and %s ns on %d threads, where the cube code's " \
        "immediate-mode path takes %s–%s ns per face", per(silOne["triangles", tv]),
        thousands(silPolygons["triangles", tv]), per(silMany["triangles", tv]), manyThreads,
        per(oLo), per(oHi))

    # Edge lists.
    text = "**Edge lists** (`buildPolygonEdges`):"
    for (s = 1; s <= 2; s++)
    {
        shape = s == 1 ? "quads" : "triangles"
        list = ""
        for (v = 1; v <= edgeCount[shape]; v++)
            list = list (v > 1 ? ", " : "") sprintf("%s ns at %s", per(edgePer[shape, v]),
                thousands(edgePolygons[shape, v]))
        k = edgeCount[shape]
        g = edgePer[shape, k] / edgePer[shape, 1]
        text = text sprintf(" %s per polygon for %s (%.1f× from least to most polygons: %s)%s",
            list, shape, g, g < 1.5 ? "flat, linear time" : "not flat, more than linear time",
            s == 1 ? ";" : ".")
        if (s == 2) edgeGrowth = g
    }
    text = text sprintf(" `buildEdgeList` takes %s per face at %s faces (the rows above). " \
        "Files:", duration(low[quadratic] / counter[quadratic, "faces"]),
        thousands(counter[quadratic, "faces"]))
    for (f = 1; f <= files; f++)
        text = text sprintf(" `%s` loads in %s (%s ns per polygon) and builds its edges in " \
            "%s (%s ns per polygon)%s", fileName[f], duration(low["FileLoad/" fileName[f]]),
            per(loadPer[f]), duration(low["FilePolygonEdges/" fileName[f]]), per(edgeFilePer[f]),
            f < files ? ";" : ".")
    wrap(findings, text, "- ", "  ")

    # Frame rates per mesh and method.
    text = sprintf("**Lab frame rate** at %d×%d, both lights, frames per second two-pass " \
        "(two-sided):", frameSize, frameSize)
    for (m = 1; m <= meshCount; m++)
    {
        mesh = meshes[m]
        list = ""
        for (t = 1; t <= 3; t++)
        {
            method = t == 1 ? "zpass" : t == 2 ? "zfail" : "auto"
            a = at[mesh, frameSize, method "-two-pass"]
            b = at[mesh, frameSize, method "-two-sided"]
            if (a == "") continue
            list = list (list == "" ? "" : ", ") method " " rate(lFps[a]) \
                (b != "" ? " (" rate(lFps[b]) ")" : "")
        }
        c = at[mesh, frameSize, "auto-two-pass-client"]
        if (c != "")
            list = list ", auto from client memory " rate(lFps[c])
        text = text sprintf(" %s: %s%s", meshName(mesh, meshPolygons[mesh]), list,
            m < meshCount ? ";" : ".")
    }
    if (clientSeen)
        text = text " \"From client memory\": every volume rebuilt and every array drawn from " \
            "client memory each frame, as the lab drew before its GL buffers; the other " \
            "figures draw from buffers, each volume kept while its light stands still."
    # Two-sided against two-pass, every mesh and method: the frame time's ratio.
    tLo = tHi = tc = 0
    for (m = 1; m <= meshCount; m++)
        for (t = 1; t <= 3; t++)
        {
            method = t == 1 ? "zpass" : t == 2 ? "zfail" : "auto"
            a = at[meshes[m], frameSize, method "-two-pass"]
            b = at[meshes[m], frameSize, method "-two-sided"]
            if (a == "" || b == "") continue
            r = lFps[a] / lFps[b]
            if (tLo == 0 || r < tLo) tLo = r
            if (r > tHi) tHi = r
            sided[++tc] = tc
            sidedRatio[tc] = r
        }
    sortBy(sided, tc, sidedRatio)
    tMedian = tc % 2 ? sidedRatio[sided[(tc + 1) / 2]] : (sidedRatio[sided[tc / 2]] + \
        sidedRatio[sided[tc / 2 + 1]]) / 2
    text = text sprintf(" Two-sided counting takes %.2f–%.2f× the two-pass frame's time over " \
        "the %d meshes and 3 methods, %.2f× in the median.", tLo, tHi, meshCount, tMedian)
    wrap(findings, text, "- ", "  ")

    # Where the frame's GPU time goes, with auto, and how the queries' sum compares with the
    # wall time of the frames they timed.
    text = "**Passes** (GPU time from `GL_TIME_ELAPSED`, auto, two-pass):"
    over = 0
    for (m = 1; m <= meshCount; m++)
    {
        n = at[meshes[m], frameSize, "auto-two-pass"]
        if (n == "") continue
        sum = lAmbient[n] + lCounting[n] + lLit[n]
        text = text sprintf(" %s: ambient %s, counting %s, lit %s%s",
            meshName(meshes[m], meshPolygons[meshes[m]]), percent(100 * lAmbient[n] / sum),
            percent(100 * lCounting[n] / sum), percent(100 * lLit[n] / sum),
            m < meshCount ? ";" : ".")
    }
    shareLo = shareHi = 0
    for (n = 1; n <= frameRows; n++)
    {
        share = (lAmbient[n] + lCounting[n] + lLit[n]) * lTimedFps[n] / 1000
        if (shareLo == 0 || share < shareLo) shareLo = share
        if (share > shareHi) shareHi = share
        if (share > 1) over++
    }
    text = text sprintf(" Over every setting the three sum to %s–%s of the timed frames' " \
        "wall time", percent(100 * shareLo), percent(100 * shareHi))
    if (over > 0)
        text = text sprintf("; in %d of %d settings to more than all of it, so on this " \
            "renderer they tell the passes' shares, not a split of the frame's time", over,
            frameRows)
    text = text "."
    wrap(findings, text, "- ", "  ")

    # Pixels.
    if (meshSizes[pixelMesh] > 1)
    {
        zLo = meshSize[pixelMesh, 1]
        zHi = meshSize[pixelMesh, meshSizes[pixelMesh]]
        text = sprintf("**Pixels:** from %d×%d to %d×%d (%g× the pixels) a frame of `%s` takes",
            zLo, zLo, zHi, zHi, (zHi / zLo) * (zHi / zLo), pixelMesh)
        list = ""
        for (t = 1; t <= settingCount; t++)
        {
            a = at[pixelMesh, zLo, settings[t]]
            b = at[pixelMesh, zHi, settings[t]]
            if (a == "" || b == "") continue
            list = list (list == "" ? " " : ", ") sprintf("%.1f× as long with %s",
                lFps[a] / lFps[b], settingName(lMethod[a], lSides[a], lArrays[a]))
        }
        text = text list "."
        if (appSizeCount > 1)
            text = text sprintf(" `umbrascope`'s cube frame takes %.1f× as long from %d×%d " \
                "to %d×%d.",
                appFps[appSizes[1]] / appFps[appSizes[appSizeCount]], appSizes[1], appSizes[1],
                appSizes[appSizeCount], appSizes[appSizeCount])
        wrap(findings, text, "- ", "  ")
    }

    # Replay and memory.
    pLo = pHi = 0
    for (n = 1; n <= replayRows; n++)
    {
        if (pLo == 0 || rRatio[n] < pLo) pLo = rRatio[n]
        if (rRatio[n] > pHi) pHi = rRatio[n]
    }
    # Three decimals: the goal's verdict must not hang on a rounding the reader cannot see.
    replayText = sprintf("the real lab draws its frames at %.3f–%.3f times the rate of " \
        "`glretrace --benchmark` replaying the same GL calls (goal: at least 0.95: %s)",
        pLo, pHi, pLo >= 0.95 ? "met" : "not met")
    slowest = 0
    for (n = 1; n <= replayRows; n++)
        if (slowest == 0 || rFps[n] < rFps[slowest]) slowest = n
    text = sprintf("**Replay:** drawing continuously, %s, over %d meshes and 3 methods (median " \
        "of %d rounds each). The title gives whole frames per second, so at the slowest, %s " \
        "fps (%s, %s), each period's figure is good to ±%.0f%%.", replayText, replayRows / 3,
        rRounds[1], rate(rFps[slowest]), rMesh[slowest], rMethod[slowest],
        100 * 0.5 / rFps[slowest])
    # The real lab's own rate against lab_frames' frame alone, same mesh and method.
    gLo = gHi = 0
    for (n = 1; n <= replayRows; n++)
    {
        a = at[rMesh[n], frameSize, rMethod[n] "-two-pass"]
        if (a == "") continue
        g = rFps[n] / lFps[a]
        if (gLo == 0 || g < gLo) gLo = g
        if (g > gHi) gHi = g
    }
    if (gHi > 0)
        text = text sprintf(" Its title's rate is %.2f–%.2f× what `lab_frames` measured for " \
            "the same mesh and method in its own stage of the run, with the lab's heads-up line " \
            "and pass timers on top of the frame.", gLo, gHi)
    wrap(findings, text, "- ", "  ")
    text = sprintf("**Memory:** the real lab holds %.0f MB resident with its cube;", cubeRss / 1024)
    biggest = ""
    for (n = 1; n <= memoryRows; n++)
    {
        if (mMesh[n] == "cube") continue
        text = text sprintf(" %.0f MB with %s, %s bytes per polygon over the cube's%s",
            mRss[n] / 1024, meshName(mMesh[n], mPolygons[n]), thousands(bytesPer[mMesh[n]]),
            n < memoryRows ? ";" : ".")
        if (biggest == "" || mPolygons[n] > polygonsOf[biggest]) biggest = mMesh[n]
    }
    wrap(findings, text, "- ", "  ")

    # -- The README's summary --
    base = appSizes[1]
    text = sprintf("`umbrascope` draws **%s** frames per second at %d×%d with both lights " \
        "(%s at %d×%d). In the lab, %s. At %d×%d with both lights,",
        rate(appFps[base]), base, base, rate(appFps[appSizes[appSizeCount]]),
        appSizes[appSizeCount], appSizes[appSizeCount], silSummary, frameSize, frameSize)
    list = ""
    for (m = 1; m <= meshCount; m++)
    {
        n = at[meshes[m], frameSize, "auto-two-pass"]
        if (n == "" || meshPolygons[meshes[m]] < 1e4) continue
        list = list (list == "" ? " " : ", ") sprintf("%s draws at **%s** fps", meshName(meshes[m],
            meshPolygons[meshes[m]]), rate(lFps[n]))
    }
    text = text list
    k = edgeCount["triangles"]
    list = ""
    for (m = 1; m <= meshCount; m++)
    {
        n = at[meshes[m], frameSize, "auto-two-pass-client"]
        if (n == "" || meshPolygons[meshes[m]] < 1e4) continue
        list = list (list == "" ? "" : ", ") rate(lFps[n])
    }
    if (list != "")
        text = text sprintf(" (auto, two-pass, from GL buffers; %s fps from client memory " \
            "with every volume rebuilt each frame).", list)
    else
        text = text " (auto, two-pass)."
    text = text sprintf(" `buildPolygonEdges` takes %s ns per polygon " \
        "at %s triangles and %s ns at %s.", per(edgePer["triangles", 1]),
        thousands(edgePolygons["triangles", 1]), per(edgePer["triangles", k]),
        thousands(edgePolygons["triangles", k]))
    text = text sprintf(" Drawing continuously, %s; with %s it holds " \
        "%.0f MB, %s bytes per polygon over its cube's %.0f MB.", replayText,
        meshName(biggest, polygonsOf[biggest]), rssOf[biggest] / 1024,
        thousands(bytesPer[biggest]), cubeRss / 1024)
    wrap(summary, text, "", "")
}

function abs(x)
{
    return x < 0 ? -x : x
}

# The cube code's time per face on the quad sphere of `faces`, 0 when it was not measured.
function oldAt(faces,    o)
{
    for (o = 1; o <= oldCount; o++)
        if (counter[oldName[o], "faces"] == faces)
            return low[oldName[o]] / faces
    return 0
}

# One row of the frame tables; first: 1 for the first row of its table, 2 for one in the
# pixel table.
function frameRow(n, first,    sum, how, result, what)
{
    sum = lAmbient[n] + lCounting[n] + lLit[n]
    what = sprintf("%s, %d×%d, %s", rowName(lMesh[n], lPolygons[n]), lWidth[n], lHeight[n],
        settingName(lMethod[n], lSides[n], lArrays[n]))
    result = sprintf("**%s fps** = %.2f ms (rounds %s–%s); GPU: ambient %.2f, counting %.2f, " \
        "lit %.2f ms (%s, %s, %s), their sum %s of a timed frame's %.2f ms", rate(lFps[n]),
        1000 / lFps[n], rate(lLo[n]), rate(lHi[n]), lAmbient[n], lCounting[n], lLit[n],
        percent(100 * lAmbient[n] / sum), percent(100 * lCounting[n] / sum),
        percent(100 * lLit[n] / sum), percent(100 * sum * lTimedFps[n] / 1000),
        1000 / lTimedFps[n])
    if (lMethod[n] == "auto")
        result = result "; auto counted each light with " lCounted[n]
    how = "As above"
    if (first == 1)
        how = sprintf("`bench/lab_frames`: the lab's frame (`renderLabFrame`, the lab's " \
            "library) drawn back to back in a GLUT window under Xvfb with buffer swaps, vsync " \
            "off, as the lab draws with its frame rate on (without its heads-up line): the " \
            "mesh and each light's volume in GL buffers, the volume kept while its light " \
            "stands still, as they do here (client memory: `LabScene::buffered` off, every " \
            "volume rebuilt and every array drawn from client memory each frame). %d " \
            "rounds of every setting in turn, %s s of frames each after two unmeasured ones; " \
            "the median round. Then %s s of frames with a `GL_TIME_ELAPSED` query around the " \
            "ambient pass and each light's counting and lit pass, read back three frames " \
            "later (never in their own frame); mean ms per frame and each pass's share of " \
            "their sum, and that sum against the timed frames' own wall time", frameRounds,
            framePeriod, frameTimed)
    if (lDropped[n] > 0)
        how = how sprintf(" (%d timed frames' results not back in time, left out)", lDropped[n])
    row(what, result, how)
}

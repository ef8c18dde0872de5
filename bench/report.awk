# Turns the measurements of one run of scripts/bench.sh into its two reports: the full table,
# every figure with how it was measured (for bench/results.md), and the README's short summary,
# its sentences worked out from the same figures.
# Input lines (from frames.sh, instructions.sh and medians.awk):
#   frame SIZE SETTING PERIODS PROGRAM_FPS TITLE_MIN TITLE_MAX REPLAY_FPS REPLAY_FRAMES ROUNDS
#         RATIO_MEDIAN RATIO_MIN RATIO_MAX
#   instructions_run DRIVER WIDTH HEIGHT SECONDS
#   instructions SETTING FRAMES PER_FRAME SHADOW_PER_FRAME
#   bench NAME MEDIAN_NS MIN_NS MAX_NS counter=value...
# Variables: cores, cpu, renderer, date, load, reps, elapsed (seconds the measuring took), and
# the files to write: table (the table), intro (the README section's heading and first
# paragraph) and findings (the list of what the run found, in the README and above the table).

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

# A time in ns, in the unit that reads best.
function duration(ns)
{
    if (ns >= 1e6) return sprintf("%.3g ms", ns / 1e6)
    if (ns >= 1e3) return sprintf("%.3g µs", ns / 1e3)
    return sprintf("%.3g ns", ns)
}

function rate(fps)
{
    return fps >= 100 ? sprintf("%.0f", fps) : sprintf("%.1f", fps)
}

function square(size)
{
    return size "×" size
}

# "best (median M)" of a benchmark's runs.
function figure(name)
{
    return "**" duration(low[name]) "** (median " duration(median[name]) ")"
}

# The same for a benchmark run once per light.
function perLight(family, unit)
{
    return "light 0: " figure(family "/light:0") ", light 1: " figure(family "/light:1") unit
}

function row(what, result, how)
{
    printf "| %s | %s | %s |\n", what, result, how > table
}

# "a to b", or just "a" when both read the same.
function span(a, b)
{
    return a == b ? a : a " to " b
}

# Writes text to file as Markdown lines of at most 100 columns, the first starting with first,
# the others with rest (a list item's marker and its indent).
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

# A share in percent, to one significant digit below 1%.
function percent(x)
{
    return sprintf(x < 1 ? "%.1g%%" : "%.2g%%", x)
}

# The frame time in ms at a size in a setting (0 if not measured).
function frameMs(size, setting)
{
    return fps[size, setting] > 0 ? 1000 / fps[size, setting] : 0
}

$1 == "frame" {
    n = ++frameRows
    fSize[n] = $2; fSetting[n] = $3; fPeriods[n] = $4; fFps[n] = $5; fLo[n] = $6; fHi[n] = $7
    fReplay[n] = $8; fReplayFrames[n] = $9; fRounds[n] = $10
    fRatio[n] = $11; fRatioLo[n] = $12; fRatioHi[n] = $13
    if (!(($2) in seenSize))
    {
        seenSize[$2] = 1
        sizes[++sizeCount] = $2
    }
    fps[$2, $3] = $5
}

$1 == "instructions_run" { iDriver = $2; iWidth = $3; iHeight = $4; iSeconds = $5 }

$1 == "instructions" {
    iFrames[$2] = $3; iPerFrame[$2] = $4; iShadow[$2] = $5
}

$1 == "bench" {
    name = $2
    median[name] = $3; low[name] = $4; high[name] = $5
    for (k = 6; k <= NF; k++)
    {
        split($k, kv, "=")
        counter[name, kv[1]] = kv[2]
    }
    if (name ~ /^SphereVolume\//) volumeSizes[++volumes] = name
    if (name ~ /^SphereBuildEdgeList\//) buildSizes[++builds] = name
}

END {
    settingWords["both"] = "both lights"; settingWords["light0"] = "light 0 only"
    settingWords["light1"] = "light 1 only"; settingWords["none"] = "no light"
    # The order the summary names the settings in.
    order[1] = "both"; order[2] = "light0"; order[3] = "light1"; order[4] = "none"
    baseSize = sizes[1]
    gbench = "Google Benchmark, CPU time: the best of " reps " runs, interleaved with the " \
        "other benchmarks' so a burst of load on the machine touches few of them; the " \
        "median beside it"

    # -- The table --
    print "| Measured | Result | How it was measured |" > table
    print "|---|---|---|" > table
    row("Machine", cores " cores, " cpu "; GL: " renderer,
        "`nproc`, `/proc/cpuinfo`, `glGetString` in a window on the benchmarks' Xvfb; load " \
        "average " load " at the start")
    row("Date", date, "`date -u` at the start of the run")

    for (n = 1; n <= frameRows; n++)
    {
        size = fSize[n]
        ms = 1000 / fFps[n]
        growth = ""
        if (size != baseSize && frameMs(baseSize, fSetting[n]) > 0)
            growth = sprintf(" (%.1f× the %s frame's time for %d× its pixels)",
                ms / frameMs(baseSize, fSetting[n]), square(baseSize),
                (size / baseSize) * (size / baseSize))
        what = sprintf("Frame rate, %s (%.2f Mpx), %s", square(size), size * size / 1e6,
            settingWords[fSetting[n]])
        result = sprintf("**%s fps** = %.2f ms/frame%s; GL replay %s fps; " \
            "**program/replay %.2f** (rounds %.2f–%.2f)", rate(fFps[n]), ms, growth,
            rate(fReplay[n]), fRatio[n], fRatioLo[n], fRatioHi[n])
        periods = fPeriods[n] == 1 ? "one title period" : fPeriods[n] " title periods"
        if (n == 1)
            how = sprintf("The real program, untraced, under Xvfb on Mesa, vsync off " \
                "(`vblank_mode=0`), lights switched with `xdotool key`, size set with " \
                "`xdotool windowsize`: the frames its title counted in %d periods (%d–%d " \
                "each) ÷ the time between those title updates. Replay: `apitrace trace " \
                "--api gl` of the program in this setting, cut to these frames (`apitrace " \
                "trim`), `glretrace --benchmark` on the same display, %s frames, each " \
                "replay from its 2nd frame. The two take turns, %d rounds of %s and one " \
                "replay with the program stopped; the ratio is the median of the rounds' " \
                "ratios", fRounds[n] * fPeriods[n], fLo[n], fHi[n],
                thousands(fReplayFrames[n]), fRounds[n], periods)
        else
            how = sprintf("As above: %d rounds of %s, title periods of %d–%d frames, " \
                "replay of %s frames", fRounds[n], periods, fLo[n], fHi[n],
                thousands(fReplayFrames[n]))
        row(what, result, how)
    }

    c = "CubeBuildEdgeList"
    row("`buildEdgeList` on the cube (6 faces → 12 edges)", figure(c) " per build",
        gbench ". The records, never freed by the program, are freed in batches with the " \
        "clock stopped")
    f = "CubeSilhouetteTests"
    row("`isSilhouetteEdge` over the cube's 12 edges (24 plane tests)",
        perLight(f, " per pass (" counter[f "/light:0", "silhouette_edges"] " silhouette edges)"),
        "Same; the light steps along its animation path every iteration")
    f = "CubeShadowVolume"
    row("`drawShadowVolume`, one call (one counting pass)",
        perLight(f, " (" counter[f "/light:0", "vertices"] " vertices)"),
        "Same; the `shadow` library linked with a sink for `glBegin`, `glEnd`, `glColor3f` " \
        "and `glVertex3fv` that sums what it receives")
    f = "CubeShadowVolumesPerLightFrame"
    row("`drawShadowVolume` twice: one light's share of a frame",
        perLight(f, " per light per frame"),
        "Same; the two calls of the two counting passes")
    row("Instructions per frame in the project's own code",
        "both lights: **" thousands(iPerFrame["both"]) "**, light 0 only: **" \
        thousands(iPerFrame["light0"]) "**, light 1 only: **" thousands(iPerFrame["light1"]) \
        "**; of which `shadow.cpp`: " thousands(iShadow["both"]) ", " \
        thousands(iShadow["light0"]) " and " thousands(iShadow["light1"]),
        "`valgrind --tool=callgrind` on the real program (" iDriver ", " iWidth "×" iHeight \
        " window): each setting counted from zeroed counters for " iSeconds " s " \
        "(`callgrind_control`), " iFrames["both"] ", " iFrames["light0"] " and " \
        iFrames["light1"] " frames; self instructions of the functions in `src/`, without " \
        "what they call in GL, GLU, GLUT or libc and without start-up, resize and key " \
        "handling, ÷ frames (calls of `renderShadowedLights`)")

    for (v = 1; v <= volumes; v++)
    {
        name = volumeSizes[v]
        faces = counter[name, "faces"]
        perFace = low[name] / faces
        if (v == 1) firstPerFace = perFace
        volumePerFace[v] = perFace
        volumeFaces[v] = faces
        what = sprintf("Silhouette + extrusion, sphere of %s faces (%s edges, %d silhouette " \
            "edges)", thousands(faces), thousands(counter[name, "edges"]),
            counter[name, "vertices"] / 4)
        result = sprintf("%s per pass = **%.1f ns per face**, %.2f× the smallest mesh's " \
            "(median %.1f ns)", duration(low[name]), perFace, perFace / firstPerFace,
            median[name] / faces)
        if (v == 1)
            how = gbench ". `drawEdgeVolume`, the loop behind `drawShadowVolume`, " \
                "over the mesh's tables, into the sink. Mesh: `cubeSphere` " \
                "(`src/scene/generated.h`), a cube cut into n×n quads per face, pushed onto " \
                "a sphere; closed and consistently wound (checked). Its edge list is built " \
                "once before the clock by " \
                "`buildUniformEdges`, checked record for record against `buildEdgeList` on " \
                "the sizes below, and walked where that leaves its records: in one vector, " \
                "16 bytes apart"
        else
            how = "Same"
        row(what, result, how)
    }
    for (v = 1; v <= builds; v++)
    {
        name = buildSizes[v]
        faces = counter[name, "faces"]
        perFace = low[name] / faces
        growth = ""
        if (v > 1)
        {
            buildGrowth[v] = perFace / previous
            buildStep[v] = faces / previousFaces
            growth = sprintf("; ×%.1f per face for ×%.0f faces", buildGrowth[v], buildStep[v])
        }
        what = sprintf("`buildEdgeList`, sphere of %s faces", thousands(faces))
        result = sprintf("%s per build = %s per face%s (median %s per build)",
            duration(low[name]), duration(perFace), growth, duration(median[name]))
        if (v == 1)
            how = gbench "; records freed with the clock stopped. Quadratic by design: each " \
                "corner searches the list from its front"
        else
            how = "Same"
        row(what, result, how)
        previous = perFace
        previousFaces = faces
    }

    # -- The summary --
    print "## Benchmarks" > intro
    print "" > intro
    wrap(intro, sprintf("`./scripts/bench.sh` installs what it needs, builds optimised in " \
        "`build-bench/`, runs the benchmarks and writes " \
        "[`bench/results.md`](bench/results.md), every figure with how it was measured, the " \
        "plots in `docs/` and this section; it is not part of the test suite. The latest run, %s, took %d min " \
        "%02d s on %s cores (%s) with %s; load average %s at the start.", date, int(elapsed / 60), elapsed % 60, cores, cpu, renderer, load), "", "")

    # Frame rates at every size, the settings always in the same order.
    text = "**Frame rate** of the real program under Xvfb, in frames per second with both " \
        "lights, light 0 only, light 1 only and no light:"
    for (s = 1; s <= sizeCount; s++)
    {
        size = sizes[s]
        list = ""
        for (o = 1; o <= 4; o++)
            if (fps[size, order[o]] > 0)
                list = list (list == "" ? "" : ", ") (o == 1 ? "**" rate(fps[size, order[o]]) \
                    "**" : rate(fps[size, order[o]]))
        text = text sprintf(" %s %s%s", square(size), list, s < sizeCount ? ";" : ".")
    }
    wrap(findings, text, "- ", "  ")

    # How the frame's time follows its pixels and its lights.
    text = "**Pixels and lights:**"
    for (s = 2; s <= sizeCount; s++)
    {
        lo = hi = 0
        for (o = 1; o <= 4; o++)
        {
            a = frameMs(sizes[s - 1], order[o])
            b = frameMs(sizes[s], order[o])
            if (a > 0 && b > 0)
            {
                g = b / a
                if (lo == 0 || g < lo) lo = g
                if (g > hi) hi = g
            }
        }
        pixels = (sizes[s] / sizes[s - 1]) * (sizes[s] / sizes[s - 1])
        growthLo[s] = lo; growthHi[s] = hi; growthPixels[s] = pixels
        text = text sprintf(" from %s to %s %s %s times as long for %g times the pixels%s",
            square(sizes[s - 1]), square(sizes[s]), s == 2 ? "a frame takes" : "it takes",
            span(sprintf("%.1f", lo), sprintf("%.1f", hi)), pixels, s < sizeCount ? ";" : ".")
    }
    if (sizeCount >= 2 && growthHi[2] < growthPixels[2])
        text = text sprintf(" At %s a part of the frame that does not grow with the pixels " \
            "weighs more (this run does not break it down).", square(sizes[1]))
    top = sizes[sizeCount]
    if (frameMs(top, "none") > 0)
    {
        text = text sprintf(" Each light adds its two volume passes and its lit pass: at %s " \
            "a frame takes %.1f times the unlit frame's time with both lights", square(top),
            frameMs(top, "both") / frameMs(top, "none"))
        if (frameMs(top, "light0") > 0)
            text = text sprintf(", %.1f with light 0 only",
                frameMs(top, "light0") / frameMs(top, "none"))
        if (frameMs(top, "light1") > 0)
            text = text sprintf(", %.1f with light 1 only",
                frameMs(top, "light1") / frameMs(top, "none"))
        text = text "."
    }
    wrap(findings, text, "- ", "  ")

    # The program's own code against its frame.
    shadowNs0 = low["CubeShadowVolumesPerLightFrame/light:0"]
    shadowNs1 = low["CubeShadowVolumesPerLightFrame/light:1"]
    share = 100 * (shadowNs0 + shadowNs1) / (frameMs(baseSize, "both") * 1e6)
    text = sprintf("**The program's own code:** %s instructions per frame with both lights, " \
        "%s with light 0 only and %s with light 1 only (`shadow.cpp`: %s, %s and %s); the " \
        "shadow code takes %s for light 0 and %s for light 1 per frame on the CPU, %s of " \
        "the %.2f ms frame with both lights at %s.", thousands(iPerFrame["both"]),
        thousands(iPerFrame["light0"]), thousands(iPerFrame["light1"]),
        thousands(iShadow["both"]), thousands(iShadow["light0"]), thousands(iShadow["light1"]),
        duration(shadowNs0), duration(shadowNs1), percent(share), frameMs(baseSize, "both"),
        square(baseSize))
    if (share < 1)
        text = text " It is not what sets the frame rate: the GL work is."
    wrap(findings, text, "- ", "  ")

    # The program beside a replay of its own GL calls.
    mLo = mHi = rLo = rHi = 0
    for (n = 1; n <= frameRows; n++)
    {
        if (n == 1 || fRatio[n] < mLo) mLo = fRatio[n]
        if (n == 1 || fRatio[n] > mHi) mHi = fRatio[n]
        if (n == 1 || fRatioLo[n] < rLo) rLo = fRatioLo[n]
        if (n == 1 || fRatioHi[n] > rHi) rHi = fRatioHi[n]
    }
    pLo = sprintf("%.0f%%", 100 * (mLo - 1))
    pHi = sprintf("%.0f%%", 100 * (mHi - 1))
    if (mLo >= 1)
        verdict = sprintf("draws its frames %s faster than `glretrace --benchmark` replays " \
            "the very same GL calls, so it adds nothing measurable on top of them; the gap " \
            "is glretrace's own overhead, which was not broken down", span(pLo, pHi))
    else if (mHi <= 1)
        verdict = sprintf("draws its frames %s slower than `glretrace --benchmark` replays " \
            "the very same GL calls", span(sprintf("%.0f%%", 100 * (1 - mHi)),
            sprintf("%.0f%%", 100 * (1 - mLo))))
    else
        verdict = sprintf("draws its frames from %.0f%% slower to %s faster than " \
            "`glretrace --benchmark` replays the very same GL calls", 100 * (1 - mLo), pHi)
    wrap(findings, sprintf("**Replay:** the program %s (the median of %d rounds in each of the %d " \
        "settings; single rounds from %.2f to %.2f).", verdict,
        fRounds[1], frameRows, rLo, rHi), "- ", "  ")

    # Past the cube: how the shadow code and the edge list builder scale.
    vLo = vHi = volumePerFace[1]
    for (v = 2; v <= volumes; v++)
    {
        if (volumePerFace[v] < vLo) vLo = volumePerFace[v]
        if (volumePerFace[v] > vHi) vHi = volumePerFace[v]
    }
    text = sprintf("**Larger meshes:** silhouette detection and extrusion take %s ns per " \
        "face from %s to %s faces", span(sprintf("%.1f", vLo), sprintf("%.1f", vHi)),
        thousands(volumeFaces[1]), thousands(volumeFaces[volumes]))
    if (vHi / vLo < 1.2)
        text = text ", so they scale linearly"
    else
        text = text sprintf(": %.1f times as much per face at the most", vHi / vLo)
    gLo = gHi = buildGrowth[2]
    sLo = sHi = buildStep[2]
    for (v = 3; v <= builds; v++)
    {
        if (buildGrowth[v] < gLo) gLo = buildGrowth[v]
        if (buildGrowth[v] > gHi) gHi = buildGrowth[v]
        if (buildStep[v] < sLo) sLo = buildStep[v]
        if (buildStep[v] > sHi) sHi = buildStep[v]
    }
    step = sprintf(sLo == sHi ? "for every %g times the faces" : "per step of %g to %g times " \
        "the faces", sLo, sHi)
    first = buildSizes[1]
    last = buildSizes[builds]
    # Time as a power of the faces, from the smallest mesh to the largest.
    power = log(low[last] / low[first]) / log(counter[last, "faces"] / counter[first, "faces"])
    shape = power >= 1.75 ? "close to quadratic" : power > 1.25 ? "worse than linear" : "linear"
    text = text sprintf(". `buildEdgeList`, which searches its list from the front for every " \
        "corner, takes %s times as long per face %s (%s at %s faces; time grows as " \
        "faces^%.1f): %s, harmless for the cube's 6 faces (%s per build)%s.",
        span(sprintf("%.1f", gLo), sprintf("%.1f", gHi)), step,
        duration(low[last]), thousands(counter[last, "faces"]), power, shape,
        duration(low["CubeBuildEdgeList"]), power > 1.25 ? ", not for a large mesh" : "")
    wrap(findings, text, "- ", "  ")
}

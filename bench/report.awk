# Turns the measurements of one run of scripts/bench.sh into one Markdown table.
# Input lines (from frames.sh, instructions.sh and medians.awk):
#   frame SIZE LIGHTS PROGRAM_FPS TITLE_MIN TITLE_MAX REPLAY_FPS REPLAY_FRAMES ROUNDS
#         RATIO_MEDIAN RATIO_MIN RATIO_MAX
#   instructions FRAMES PER_FRAME VOLUME_CALLS SHADOW_PER_LIGHT_FRAME
#   bench NAME MEDIAN_NS MIN_NS MAX_NS counter=value...
# Variables: cores, cpu, renderer, date, load, reps.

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
    printf "| %s | %s | %s |\n", what, result, how
}

$1 == "frame" {
    n = ++frameRows
    fSize[n] = $2; fLights[n] = $3; fFps[n] = $4; fLo[n] = $5; fHi[n] = $6
    fReplay[n] = $7; fReplayFrames[n] = $8; fRounds[n] = $9
    fRatio[n] = $10; fRatioLo[n] = $11; fRatioHi[n] = $12
    if ($2 == 600) base[$3] = 1000 / $4
}

$1 == "instructions" { iFrames = $2; iPerFrame = $3; iVolumes = $4; iPerLight = $5 }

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
    lightWords[0] = "no light"; lightWords[1] = "light 1 only"; lightWords[2] = "both lights"
    gbench = "Google Benchmark, CPU time: the best of " reps " runs, interleaved with the " \
        "other benchmarks' so a burst of load on the machine touches few of them; the " \
        "median beside it"

    print "| Measured | Result | How it was measured |"
    print "|---|---|---|"
    row("Machine", cores " cores, " cpu "; GL: " renderer,
        "`nproc`, `/proc/cpuinfo`, `glGetString` in a window on the benchmarks' Xvfb; load " \
        "average " load " at the start (the machine is shared)")
    row("Date", date, "`date -u` at the start of the run")

    for (n = 1; n <= frameRows; n++)
    {
        size = fSize[n]
        ms = 1000 / fFps[n]
        growth = ""
        if (size != 600)
            growth = sprintf(" (%.1f× the 600×600 frame's time for %d× its pixels)",
                ms / base[fLights[n]], (size / 600) * (size / 600))
        what = sprintf("Frame rate, %d×%d (%.2f Mpx), %s", size, size, size * size / 1e6,
            lightWords[fLights[n]])
        result = sprintf("**%s fps** = %.2f ms/frame%s; GL replay %s fps; " \
            "**program/replay %.2f** (rounds %.2f–%.2f)", rate(fFps[n]), ms, growth,
            rate(fReplay[n]), fRatio[n], fRatioLo[n], fRatioHi[n])
        if (n == 1)
            how = sprintf("The real program, untraced, under Xvfb on Mesa, vsync off " \
                "(`vblank_mode=0`), lights switched with `xdotool key`, size set with " \
                "`xdotool windowsize`: the frames its title counted in %d periods (%d–%d " \
                "each) ÷ the time between those title updates. Replay: `apitrace trace " \
                "--api gl` of the program in this setting, cut to these frames (`apitrace " \
                "trim`), `glretrace --benchmark` on the same display, %s frames, each " \
                "replay from its 2nd frame. The two take turns, %d rounds of one title " \
                "period and one replay with the program stopped; the ratio is the median " \
                "of the rounds' ratios", fRounds[n], fLo[n], fHi[n],
                thousands(fReplayFrames[n]), fRounds[n])
        else
            how = sprintf("As above: %d rounds, title periods of %d–%d frames, replay of " \
                "%s frames", fRounds[n], fLo[n], fHi[n], thousands(fReplayFrames[n]))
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
        "**" thousands(iPerFrame) "** per frame with both lights, of which `shadow.cpp`: **" \
        thousands(iPerLight) "** per light",
        "`valgrind --tool=callgrind` on the real program (softpipe, 40×40 window, " iFrames \
        " frames): self instructions of the functions in `src/`, without what they call in " \
        "GL, GLU, GLUT or libc and without start-up, resize and key handling, ÷ frames " \
        "(calls of `renderShadowedLights`); per light ÷ half the " iVolumes " volume calls")

    for (v = 1; v <= volumes; v++)
    {
        name = volumeSizes[v]
        faces = counter[name, "faces"]
        perFace = low[name] / faces
        if (v == 1) firstPerFace = perFace
        what = sprintf("Silhouette + extrusion, sphere of %s faces (%s edges, %d silhouette " \
            "edges)", thousands(faces), thousands(counter[name, "edges"]),
            counter[name, "vertices"] / 4)
        result = sprintf("%s per pass = **%.1f ns per face**, %.2f× the smallest mesh's " \
            "(median %.1f ns)", duration(low[name]), perFace, perFace / firstPerFace,
            median[name] / faces)
        if (v == 1)
            how = gbench ". `drawEdgeVolume`, the loop behind `drawShadowVolume`, " \
                "over the mesh's tables, into the sink. Mesh: a cube " \
                "cut into n×n quads per face, pushed onto a sphere; closed and consistently " \
                "wound (checked). Its edge list is built once before the clock by the " \
                "benchmark's own hash-indexed builder, checked record for record against " \
                "`buildEdgeList` on the sizes below"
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
            growth = sprintf("; ×%.1f per face for ×%.0f faces", perFace / previous,
                faces / previousFaces)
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
}

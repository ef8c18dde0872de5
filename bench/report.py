#!/usr/bin/env python3
"""The report of one run of scripts/bench.sh, from the files its measuring steps wrote.

Reads, in the run's folder: run.txt (when and where it ran, from scripts/bench.sh),
shadow_bench.json (Google Benchmark, with repetitions: only its median aggregates are read),
frames.csv (bench/frames.sh), labframes.csv (bench/lab_frames.sh), labreach.csv
(bench/lab_reach.sh, when the run has it), labreplay.csv and labmemory.csv (bench/lab_replay.sh),
labbytes.csv (bench/lab_bytes.sh, when the run has it), laborbit.csv (bench/lab_orbit.sh, when the
run has it), labmethods.csv (bench/lab_methods.sh, when the run has it). Writes bench/results.md (every figure,
the goals beside their targets, then bench/findings.md as written), the README's section
between its benchmark markers, and the plots' data files for bench/plots.gp.

  report.py --run DIR   writes the report of the run in DIR (again, after a change of report)
  report.py --check     only checks that README.md has its markers, once each
  report.py --bytes DIR rewrites only results.md's bytes per polygon, from DIR/labbytes.csv
  report.py --orbit DIR rewrites only the figures standing and orbiting, from DIR/laborbit.csv,
                        in results.md and between the README's orbit markers
  report.py --methods DIR rewrites only results.md's methods side by side, from
                        DIR/labmethods.csv

Figures only: what they show is written by a person in bench/findings.md.
"""
import argparse
import csv
import json
import pathlib
import statistics
import sys
import textwrap
from collections import defaultdict

ROOT = pathlib.Path(__file__).resolve().parent.parent
BEGIN = "<!-- benchmarks: begin -->"
END = "<!-- benchmarks: end -->"
ORBIT_BEGIN = "<!-- orbit: begin -->"
ORBIT_END = "<!-- orbit: end -->"
NS_PER_UNIT = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
# Counters of the benchmarks, in the order the table shows them.
COUNTERS = ("polygons", "faces", "edges", "silhouette_edges", "vertices", "pass_threads")


# -- Numbers as the report writes them --

def thousands(n):
    return f"{round(n):,}"


def duration(ns):
    """A time in the unit that reads best, three significant digits."""
    for unit, scale in (("s", 1e9), ("ms", 1e6), ("µs", 1e3)):
        if ns >= scale:
            return f"{ns / scale:.3g} {unit}"
    return f"{ns:.3g} ns"


def rate(fps):
    return f"{fps:.0f}" if fps >= 100 else f"{fps:.1f}"


def span(values, form):
    low, high = form(min(values)), form(max(values))
    return low if low == high else f"{low}–{high}"


def table(header, rows):
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(str(cell) for cell in row) + " |" for row in rows]
    return "\n".join(lines) + "\n"


def paragraph(text):
    return textwrap.fill(text, 100, break_on_hyphens=False) + "\n"


# -- The run's data --

class Benchmark:
    """Google Benchmark's median over the repetitions of one benchmark."""

    def __init__(self, row):
        self.name = row["run_name"]
        self.family = self.name.split("/")[0]
        self.repetitions = int(row["repetitions"])
        # The benchmarks that spread work over threads are timed on the wall clock.
        clock = "real_time" if self.name.endswith("/real_time") else "cpu_time"
        self.clock = clock.replace("_", " ")
        self.ns = row[clock] * NS_PER_UNIT[row["time_unit"]]
        self.counters = {key: row[key] for key in COUNTERS if key in row}
        # Repetitions run interleaved: the order they were registered in.
        self.order = (row["family_index"], row["per_family_instance_index"])

    def per_item(self):
        """Nanoseconds per polygon or per face, and which, when the benchmark counts them."""
        for item in ("polygons", "faces"):
            if self.counters.get(item):
                return self.ns / self.counters[item], item[:-1]
        return None, None

    def arg(self, key):
        """The value of an argument named in the benchmark's name ("n:91"), or None."""
        for part in self.name.split("/"):
            if part.startswith(key + ":"):
                return part[len(key) + 1:]
        return None


def read_benchmarks(path):
    """The median of each benchmark, in the order they were registered, and the CPUs counted."""
    with open(path, encoding="utf-8") as file:
        run = json.load(file)
    medians = sorted((Benchmark(row) for row in run["benchmarks"] if row.get("run_type") ==
                      "aggregate" and row.get("aggregate_name") == "median"),
                     key=lambda b: b.order)
    if not medians:
        raise SystemExit(f"report.py: no median aggregate in {path}: run with repetitions")
    return medians, run["context"]["num_cpus"]


def family(benchmarks, name):
    rows = [b for b in benchmarks if b.family == name]
    if not rows:
        raise SystemExit(f"report.py: no benchmark {name} in the run")
    return rows


def read_csv(path):
    with open(path, encoding="utf-8", newline="") as file:
        return list(csv.DictReader(file))


def grouped(rows, keys):
    """Rows (dicts or objects) grouped by the values of keys, in the order the groups first
    appear."""
    groups = defaultdict(list)
    for row in rows:
        value = row.get if isinstance(row, dict) else lambda key: getattr(row, key)
        groups[tuple(value(key) for key in keys)].append(row)
    return groups


def against_replay(rounds, program_frames):
    """A program's frame rate beside its GL replay's, from rounds that took turns: both rates
    over all rounds, and program over replay per round (median, least, most)."""
    frames = [program_frames(r) for r in rounds]
    seconds = [float(r["title_to"]) - float(r["title_from"]) for r in rounds]
    replay_frames = [int(r["replay_frames"]) for r in rounds]
    replay_seconds = [float(r["replay_seconds"]) - float(r["warm_seconds"]) for r in rounds]
    ratios = [(f / s) / (rf / rs)
              for f, s, rf, rs in zip(frames, seconds, replay_frames, replay_seconds)]
    return {"fps": sum(frames) / sum(seconds), "replay": sum(replay_frames) / sum(replay_seconds),
            "replayed": sum(replay_frames), "ratio": statistics.median(ratios),
            "ratios": ratios, "rounds": len(rounds)}


class Run:
    def __init__(self, folder):
        self.benchmarks, self.cores = read_benchmarks(folder / "shadow_bench.json")
        self.frames = {}
        for (size, setting), rounds in grouped(read_csv(folder / "frames.csv"),
                                               ("size", "setting")).items():
            figures = against_replay(rounds, lambda r: int(r["title_frames"]))
            figures["titles"] = [int(r["title_frames"]) for r in rounds]
            self.frames[int(size), setting] = figures
        self.lab = read_csv(folder / "labframes.csv")
        reach = folder / "labreach.csv"
        self.reach = read_csv(reach) if reach.exists() else []
        scene = folder / "labscene.csv"
        self.scene = read_csv(scene) if scene.exists() else []
        methods = folder / "labmethods.csv"
        self.methods = read_csv(methods) if methods.exists() else []
        for row in self.lab + self.reach + self.scene:
            row["fps"] = [float(fps) for fps in row["round_fps"].split()]
            row["median"] = statistics.median(row["fps"])
            row["size"] = int(row["width"]) * int(row["height"])
            row["setting"] = setting_name(row)
        self.replays = []
        for (mesh, polygons, method), rounds in grouped(read_csv(folder / "labreplay.csv"),
                                                        ("mesh", "polygons", "method")).items():
            # The title gives whole frames per second; times the period, the frames it drew.
            figures = against_replay(rounds, lambda r: float(r["title_fps"]) * (
                float(r["title_to"]) - float(r["title_from"])))
            figures.update(mesh=mesh, polygons=int(polygons), method=method,
                           titles=[int(r["title_fps"]) for r in rounds])
            self.replays.append(figures)
        self.memory = read_csv(folder / "labmemory.csv")
        per_polygon = folder / "labbytes.csv"
        self.bytes = read_csv(per_polygon) if per_polygon.exists() else []
        orbit = folder / "laborbit.csv"
        self.orbit = read_csv(orbit) if orbit.exists() else []
        # What the lab holds with its own cube, the meshes' memory is measured against.
        self.cube_kb = next(int(m["rss_kb"]) for m in self.memory if m["mesh"] == "cube")
        # The size every mesh was drawn at, and the mesh drawn at every size.
        sizes = defaultdict(set)
        for row in self.lab:
            sizes[row["mesh"]].add(row["size"])
        self.frame_size = min(set.intersection(*sizes.values()))
        self.pixel_mesh = max(sizes, key=lambda mesh: len(sizes[mesh]))

    def lab_rows(self, size):
        return [row for row in self.lab if row["size"] == size]

    def default_fps(self, mesh):
        """The median frame rate of a mesh as the lab draws it by default (auto, two-pass, from
        GL buffers) at the size every mesh was drawn at."""
        for row in self.lab_rows(self.frame_size):
            if (row["mesh"], row["method"], row["sides"], row["arrays"]) == (
                    mesh, "auto", "two-pass", "buffers"):
                return row["median"]
        raise SystemExit(f"report.py: no default frame of {mesh} in labframes.csv")

    def frame_size_name(self):
        row = self.lab_rows(self.frame_size)[0]
        return f"{row['width']}×{row['height']}"

    def lab_fps(self, mesh, setting):
        """The median frame rate of a mesh in a setting at the size every mesh was drawn at."""
        for row in self.lab_rows(self.frame_size):
            if row["mesh"] == mesh and row["setting"] == setting:
                return rate(row["median"])
        return ""


def setting_name(row):
    name = f"{row['method']}, {row['sides']}"
    return name + (", client memory" if row["arrays"] == "client" else "")


# The three frames the reach rows hold side by side: (volumes, arrays) of each.
REACH_KINDS = {"clamped": ("clamped", "buffers"), "infinite": ("infinite", "buffers"),
               "before": ("infinite", "buffers no-cuts no-scissor")}
REACH_SHOWN = {"clamped": "clamped volumes, the cuts and the scissor (the lab's default)",
               "infinite": "volumes to infinity, the cuts and the scissor",
               "before": "volumes to infinity, no cuts, no scissor (the frame before all three)"}


def reach_groups(rows):
    """The reach rows by (mesh, polygons, width, height, raster_threads, method, sides), each a
    dict from clamped, infinite and before to its row, in the order they first appear."""
    groups = {}
    for row in rows:
        kind = next((k for k, v in REACH_KINDS.items()
                     if v == (row["volumes"], row["arrays"])), None)
        if kind:
            key = tuple(row[k] for k in ("mesh", "polygons", "width", "height", "raster_threads",
                                         "method", "sides"))
            groups.setdefault(key, {})[kind] = row
    return groups


def mesh_name(mesh, polygons):
    shown = "the lab's cube" if mesh == "cube" else f"`{mesh}`"
    return f"{shown} ({thousands(polygons)} polygons)"


# -- Goals: each a measured figure beside its target --

SILHOUETTE_TARGET_NS = 3.0
REPLAY_TARGET = 0.95
SHEET_FRAME_TARGET = 1.5
REACH_TARGET = 2.0
# Where the clamped volumes' goal is read: the window's side and LP_NUM_THREADS.
REACH_SIDE = "600"
REACH_THREADS = "3"


def reach_goals(run):
    """Clamped over the frame before the issue's three changes, auto, two-pass, on every mesh
    but the cube; the ratio against infinite volumes with the cuts and the scissor beside it."""
    rows = []
    for (mesh, _, width, height, threads, method, sides), kinds in reach_groups(
            getattr(run, "reach", [])).items():
        if (mesh == "cube" or (width, height, threads, method, sides) !=
                (REACH_SIDE, REACH_SIDE, REACH_THREADS, "auto", "two-pass")):
            continue
        clamped, infinite, before = (kinds[k]["median"] for k in ("clamped", "infinite", "before"))
        ratio = round(clamped / before, 2)
        rows.append((f"Clamped volumes with the cuts and the scissor over the frame before them "
                     f"(infinite, no cuts, no scissor), `{mesh}`, {width}×{height}, auto, both "
                     f"lights, LP_NUM_THREADS={threads}: {rate(clamped)} against {rate(before)} "
                     f"fps (against infinite with the cuts and the scissor, {rate(infinite)} fps: "
                     f"{clamped / infinite:.2f} times)", f"at least {REACH_TARGET:g} times",
                     f"{ratio:.2f} times", ratio >= REACH_TARGET))
    return rows


SCENE_TARGET = 1.2


def scene_goals(run):
    """A scene file's objects (bench/lab_scene.sh) against one mesh of as many polygons, each
    drawn auto, two-pass, from GL buffers: the frame time's ratio, the frame with one object
    moving every frame beside it."""
    rows = getattr(run, "scene", [])
    scenes = [r for r in rows if r["mesh"].endswith(".json")]
    still = next((r for r in scenes if r["arrays"] == "buffers"), None)
    moving = next((r for r in scenes if r["arrays"] == "buffers moving"), None)
    single = next((r for r in rows if not r["mesh"].endswith(".json")
                   and r["arrays"] == "buffers"), None)
    if not (still and single):
        return []
    ratio = round(single["median"] / still["median"], 2)
    text = (f"The frame of a scene of objects (`{still['mesh']}`, "
            f"{thousands(int(still['polygons']))} polygons) against one mesh of as many "
            f"(`{single['mesh']}`, {thousands(int(single['polygons']))}), "
            f"{still['width']}×{still['height']}, auto, both lights, "
            f"LP_NUM_THREADS={still['raster_threads']}: {rate(still['median'])} against "
            f"{rate(single['median'])} fps")
    if moving:
        text += f"; with one object moving every frame, {rate(moving['median'])} fps"
    return [(text, f"at most {SCENE_TARGET:g} times the frame time", f"{ratio:.2f} times",
             ratio <= SCENE_TARGET)]


def goals(run):
    """(goal, target, measured, met) rows; each verdict on the figure as shown."""
    rows = []
    # The silhouette pass on one thread, on the sphere of each shape nearest 10^5 polygons.
    one_thread = [b for b in family(run.benchmarks, "SilhouettePass")
                  if b.counters.get("pass_threads") == 1]
    for shape in sorted({b.arg("triangles") for b in one_thread}):
        nearest = min((b for b in one_thread if b.arg("triangles") == shape),
                      key=lambda b: abs(b.counters["polygons"] - 1e5))
        ns = round(nearest.per_item()[0], 2)
        rows.append((f"Silhouette pass, one thread, about 10^5 polygons "
                     f"(`{nearest.name}`, {thousands(nearest.counters['polygons'])})",
                     f"under {SILHOUETTE_TARGET_NS:g} ns per polygon", f"{ns:.2f} ns",
                     ns < SILHOUETTE_TARGET_NS))
    # A set of sheets: its silhouette pass on one thread, and its frame against a closed mesh's of
    # about as many polygons (the pair bench.sh names in the run's facts).
    for sheet in family(run.benchmarks, "SheetSilhouettePass"):
        ns = round(sheet.per_item()[0], 2)
        rows.append((f"Silhouette pass of one open sheet, one thread (`{sheet.name}`, "
                     f"{thousands(sheet.counters['polygons'])} polygons)",
                     f"under {SILHOUETTE_TARGET_NS:g} ns per polygon", f"{ns:.2f} ns",
                     ns < SILHOUETTE_TARGET_NS))
    pair = getattr(run, "sheet_pair", None)
    if pair:
        open_fps, closed_fps = (run.default_fps(mesh) for mesh in pair)
        cost = round(closed_fps / open_fps, 2)
        rows.append((f"The frame of `{pair[0]}` (a set of sheets) against `{pair[1]}` (closed), "
                     f"{run.frame_size_name()}, auto, both lights: {rate(open_fps)} against "
                     f"{rate(closed_fps)} fps", f"at most {SHEET_FRAME_TARGET:g} times the cost",
                     f"{cost:.2f} times", cost <= SHEET_FRAME_TARGET))
    rows += reach_goals(run)
    rows += scene_goals(run)
    # Every mesh and method: the lab's frame rate over its replay's, the median of the rounds.
    worst = min(run.replays, key=lambda r: r["ratio"])
    ratio = round(worst["ratio"], 3)
    every = span([r["ratio"] for r in run.replays], "{:.3f}".format)
    rows.append(("The real lab's frame rate over `glretrace --benchmark` replaying its GL calls,"
                 f" the lowest of {len(run.replays)} medians (`{worst['mesh']}`, "
                 f"{worst['method']}; all {every})",
                 f"at least {REPLAY_TARGET:g}", f"{ratio:.3f}", ratio >= REPLAY_TARGET))
    rows += orbit_goals(orbit_figures(getattr(run, "orbit", [])))
    return rows


def goals_table(run):
    return table(("Goal", "Target", "Measured", "Met"),
                 [(goal, target, f"**{measured}**", "yes" if met else "**no**")
                  for goal, target, measured, met in goals(run)])


# -- results.md --

def machine_table(run, args):
    return table(("Run", ""), [
        ("Started", args.started),
        ("Measuring took", f"{args.seconds // 60} min {args.seconds % 60} s"),
        ("Machine", f"{run.cores} cores, {args.cpu}; load average {args.load} at the start"),
        ("GL", args.renderer),
        ("Google Benchmark", f"median of {run.benchmarks[0].repetitions} repetitions"),
    ])


def frames_table(run):
    rows = []
    for (size, setting), f in run.frames.items():
        rows.append((f"{size}×{size}", setting, f"**{rate(f['fps'])}**",
                     f"{1e3 / f['fps']:.2f}", span(f["titles"], str), rate(f["replay"]),
                     thousands(f["replayed"]), f"**{f['ratio']:.2f}**",
                     span(f["ratios"], "{:.2f}".format), f["rounds"]))
    return table(("Window", "Lights on", "fps", "ms/frame", "frames per title period",
                  "replay fps", "frames replayed", "program/replay", "rounds' ratios", "rounds"),
                 rows)


def benchmark_tables(run):
    """One table per benchmark family, in the order they were registered."""
    parts = []
    for (name,), rows in grouped(run.benchmarks, ("family",)).items():
        lines = []
        for b in rows:
            per, item = b.per_item()
            counted = ", ".join(f"{key} {thousands(value)}" for key, value in b.counters.items())
            lines.append((f"`{b.name}`", f"**{duration(b.ns)}**",
                          f"{duration(per)} per {item}" if per is not None else "", counted))
        parts.append(f"### {name}, {rows[0].clock}\n\n" +
                     table(("Benchmark", "median", "per item", "counters"), lines))
    return "\n".join(parts)


def lab_table(rows):
    lines = []
    for r in rows:
        passes = [float(r[key]) for key in ("ambient_ms", "counting_ms", "lit_ms")]
        timed_ms = 1e3 / float(r["timed_fps"])
        lines.append((mesh_name(r["mesh"], int(r["polygons"])), f"{r['width']}×{r['height']}",
                      r["setting"], r["counted"], f"**{rate(r['median'])}**",
                      span(r["fps"], rate), f"{1e3 / r['median']:.2f}",
                      " / ".join(f"{ms:.2f}" for ms in passes),
                      f"{100 * sum(passes) / timed_ms:.0f}%"))
    return table(("Mesh", "Window", "Setting", "Counted with", "fps", "rounds",
                  "ms/frame", "GPU ms: ambient / counting / lit", "GPU sum of a timed frame"),
                 lines)


def reach_table(run):
    lines = []
    for (mesh, polygons, width, height, threads, method, sides), kinds in reach_groups(
            run.reach).items():
        fps = {k: kinds[k]["median"] if k in kinds else None for k in REACH_KINDS}
        shown = [f"**{rate(fps[k])}**" if fps[k] else "" for k in REACH_KINDS]
        over = [f"{fps['clamped'] / fps[k]:.2f}" if fps["clamped"] and fps[k] else ""
                for k in ("infinite", "before")]
        lines.append((mesh_name(mesh, int(polygons)), f"{width}×{height}", threads,
                      f"{method}, {sides}", *shown, *over))
    return table(("Mesh", "Window", "LP_NUM_THREADS", "Setting", "fps, clamped",
                  "fps, infinite", "fps, before", "clamped / infinite", "clamped / before"),
                 lines)


def reach_detail_table(run):
    lines = []
    for r in run.reach:
        kind = next((k for k, v in REACH_KINDS.items() if v == (r["volumes"], r["arrays"])), "")
        screens = [int(r[key]) / r["size"] for key in ("volume_passing", "volume_rasterised")]
        cpu = [float(r[key]) for key in ("ambient_cpu_ms", "counting_cpu_ms", "lit_cpu_ms")]
        gpu = [float(r[key]) for key in ("ambient_ms", "counting_ms", "lit_ms")]
        lines.append((mesh_name(r["mesh"], int(r["polygons"])), f"{r['width']}×{r['height']}",
                      r["raster_threads"], r["setting"], kind,
                      f"{r['counted']}; {r['reached']}" if r.get("reached") else r["counted"],
                      f"**{rate(r['median'])}**",
                      " / ".join(f"{s:.2f}" for s in screens),
                      " / ".join(f"{ms:.1f}" for ms in cpu), f"{float(r['frame_cpu_ms']):.1f}",
                      f"{1e3 / float(r['timed_fps']):.1f}",
                      " / ".join(f"{ms:.2f}" for ms in gpu)))
    return table(("Mesh", "Window", "LP_NUM_THREADS", "Setting", "Frame",
                  "Counted with; volumes as counted", "fps",
                  "volume fragments per frame, in windows: passing / rasterised",
                  "main thread CPU ms: ambient / counting / lit", "main thread CPU ms, frame",
                  "wall ms, timed frame", "GPU ms: ambient / counting / lit"), lines)


def reach_section(run):
    if not run.reach:
        return []
    return [
        "## The lab's volumes clamped and to infinity, both lights\n",
        paragraph("Three frames side by side, each in every method: **clamped** is "
                  f"{REACH_SHOWN['clamped']}; **infinite** {REACH_SHOWN['infinite']}; "
                  f"**before** {REACH_SHOWN['before']}, in auto only. The cuts: the ambient and"
                  " lit passes draw only the polygons that can face the eye, a lit pass only those"
                  " its light also reaches; the scissor: a light's volume counted inside the"
                  " window rectangle its shadow can reach. The medians of the rounds' frame rates,"
                  " and the ratios of those medians. LP_NUM_THREADS is llvmpipe's raster threads"
                  " (a process each)."),
        reach_table(run),
        "### Each frame's volume fragments and main-thread time\n",
        paragraph("Volume fragments: every light's volume draws of one frame inside a"
                  " GL_SAMPLES_PASSED query, in frames of their own after the timed ones, in"
                  " windows' worth of pixels: passing the depth test as the counting pass has it,"
                  " and rasterised (the same draws with the depth test off; inside the scissor"
                  " where it is on). Main thread CPU: CLOCK_THREAD_CPUTIME_ID of the thread"
                  " making the GL calls, per timed frame, in each pass (counting includes"
                  " bringing the volume up to date) and in the whole frame with its swap; on"
                  " llvmpipe it does the vertex work, setup and binning, the raster threads the"
                  " rest. Wall ms is a timed frame's, beside them."),
        reach_detail_table(run),
    ]


def replay_table(run):
    return table(("Mesh", "Method", "fps", "title", "replay fps", "program/replay",
                  "rounds' ratios", "rounds"),
                 [(mesh_name(r["mesh"], r["polygons"]), r["method"], f"**{rate(r['fps'])}**",
                   span(r["titles"], str), rate(r["replay"]), f"**{r['ratio']:.3f}**",
                   span(r["ratios"], "{:.3f}".format), r["rounds"]) for r in run.replays])


def memory_table(run):
    rows = []
    for m in run.memory:
        polygons, rss = int(m["polygons"]), int(m["rss_kb"])
        over = "" if m["mesh"] == "cube" else thousands((rss - run.cube_kb) * 1024 / polygons)
        rows.append((mesh_name(m["mesh"], polygons), f"**{rss / 1024:.0f}**",
                     f"{int(m['peak_kb']) / 1024:.0f}", over))
    return table(("Mesh", "resident MB", "peak MB", "bytes per polygon over the cube's"), rows)


# What each mode of bench/lab_bytes.sh runs, as the table names it.
BYTES_MODES = {"read": "reading the file alone (welded)", "check": "`--check`",
               "snapshot": "`--snapshot`, shaded", "truth": "`--snapshot --view diff` (truth)"}
BYTES_TITLE = "## The lab's memory per polygon"
METHODS_TITLE = "## Every way to count, side by side, both lights"


def bytes_figures(rows):
    """Per mode, in the order first met: the two sizes' polygons and median peaks in kB, the
    bytes per polygon between them and what is left at none."""
    figures = []
    for (mode,), runs in grouped(rows, ("mode",)).items():
        peaks = {}
        for (polygons,), group in grouped(runs, ("polygons",)).items():
            peaks[int(polygons)] = statistics.median(int(r["peak_kb"]) for r in group)
        small, large = min(peaks), max(peaks)
        if small == large:
            raise SystemExit(f"report.py: labbytes.csv has one size only for {mode}")
        per = (peaks[large] - peaks[small]) * 1024 / (large - small)
        figures.append({"mode": mode, "small": small, "large": large, "small_kb": peaks[small],
                        "large_kb": peaks[large], "per_polygon": per,
                        "fixed_mb": (peaks[small] * 1024 - per * small) / 2 ** 20})
    return figures


def bytes_section(rows):
    lines = [(BYTES_MODES.get(f["mode"], f["mode"]),
              f"{f['small_kb'] / 1024:.0f} / {f['large_kb'] / 1024:.0f}",
              f"**{f['per_polygon']:.0f}**", f"{f['fixed_mb']:.0f}") for f in bytes_figures(rows)]
    sizes = bytes_figures(rows)[0]
    return [BYTES_TITLE + "\n",
            paragraph(f"Peak resident memory (the median of each size's runs) on spheres of "
                      f"{thousands(sizes['small'])} and {thousands(sizes['large'])} triangles read"
                      " from OFF files; per polygon, the difference between the two over the"
                      " difference in polygons; at none, what that line leaves at 0 polygons."),
            table(("Run", "peak MB, smaller / larger", "bytes per polygon", "MB at none"), lines)]


def method_rows(rows):
    """The method rows with their medians, frame times against depth-fail's and depth-pass's
    (two-pass, from GL buffers, clamped volumes) on the same mesh and camera, and fragments per
    frame in windows' worth of pixels; in the order run."""
    for row in rows:
        row["median"] = statistics.median(float(fps) for fps in row["round_fps"].split())
    plain = {(r["mesh"], r["camera"], r["method"]): r["median"] for r in rows
             if r["arrays"] == "buffers" and r["sides"] == "two-pass"}
    shown = []
    for r in rows:
        forms = r["arrays"].split()[1:]
        pixels = int(r["width"]) * int(r["height"])
        against = [plain.get((r["mesh"], r["camera"], m)) for m in ("zfail", "zpass")]
        shown.append({
            "mesh": mesh_name(r["mesh"], int(r["polygons"])), "camera": r["camera"],
            "setting": ", ".join([r["method"], *forms]), "counted": r["counted"],
            "fps": r["median"], "ms": 1e3 / r["median"],
            "against": [f / r["median"] if f else None for f in against],
            "passing": int(r["volume_passing"]) / pixels,
            "rasterised": int(r["volume_rasterised"]) / pixels})
    return shown


def methods_section(rows):
    lines = [(m["mesh"], m["camera"], m["setting"], m["counted"], f"**{rate(m['fps'])}**",
              f"{m['ms']:.2f}", *(f"{a:.2f}" if a else "" for a in m["against"]),
              f"{m['passing']:.2f} / {m['rasterised']:.2f}") for m in method_rows(rows)]
    return [METHODS_TITLE + "\n",
            paragraph("`bench/lab_methods.sh`: each counting method and form at 600×600, two-pass"
                      f" from GL buffers, LP_NUM_THREADS={rows[0]['raster_threads']}, with the eye"
                      " outside every"
                      " volume (the lab's default camera) and inside light 0's (the worked"
                      " example's camera, `0.5 0.4 -0.3` towards `3 1 -3`). Frame time against"
                      " depth-fail's and depth-pass's on the same mesh and camera: above 1 slower."
                      " Volume fragments per frame in windows' worth of pixels, passing the depth"
                      " test as counting has it and rasterised (`zpplus`'s rasterised figure is"
                      " its passing one: its start turns the depth test back on)."),
            table(("Mesh", "Eye", "Setting", "Counted with", "fps", "ms/frame",
                   "× zfail's time", "× zpass's time", "fragments: passing / rasterised"),
                  lines)]


def replace_methods_section(text, rows):
    """results.md with its methods section new: where it was, or before the bytes per polygon
    or, failing those, the findings."""
    section = "\n".join(part.rstrip("\n") + "\n" for part in methods_section(rows))
    lines = text.split("\n")
    if METHODS_TITLE in lines:
        begin = lines.index(METHODS_TITLE)
        end = next(k for k in range(begin + 1, len(lines)) if lines[k].startswith("## "))
    else:
        begin = end = next(k for k, line in enumerate(lines)
                           if line in (BYTES_TITLE, "## How the figures are measured"))
    return "\n".join(lines[:begin]) + "\n" + section + "\n" + "\n".join(lines[end:])


def replace_bytes_section(text, rows, findings):
    """results.md with its bytes per polygon section new, where it was or before the findings,
    and the findings after it as they now stand."""
    section = "\n".join(part.rstrip("\n") + "\n" for part in [*bytes_section(rows), findings])
    lines = text.split("\n")
    begin = next(k for k, line in enumerate(lines)
                 if line in (BYTES_TITLE, "## How the figures are measured"))
    return "\n".join(lines[:begin]) + "\n" + section


# -- Standing and orbiting, without and with the truth view (bench/lab_orbit.sh) --

ORBIT_TITLE = "## The lab standing and orbiting, without and with the truth view"
ORBIT_SIDE = "600"
# The arrays column of each setting, and the name its ratio to standing is shown under.
ORBIT_KINDS = {"standing": "buffers", "orbiting": "buffers orbit", "truth": "buffers truth",
               "truth orbiting": "buffers truth orbit"}
# Each ratio to standing and its least, at ORBIT_SIDE, and how its goal names it.
ORBIT_TARGETS = {"orbiting": 0.9, "truth": 0.9, "truth orbiting": 0.5}
ORBIT_GOALS = {"orbiting": "orbiting", "truth": "with the truth view, standing,",
               "truth orbiting": "with the truth view, orbiting,"}


def orbit_figures(rows):
    """Per mesh and size, in the order first met: the median of the rounds of each setting and
    each setting's over standing's."""
    figures = []
    for (mesh, polygons, width), group in grouped(rows, ("mesh", "polygons", "width")).items():
        fps = {row["arrays"]: statistics.median(float(f) for f in row["round_fps"].split())
                 for row in group}
        missing = [arrays for arrays in ORBIT_KINDS.values() if arrays not in fps]
        if missing:
            raise SystemExit(f"report.py: laborbit.csv lacks {', '.join(missing)} for {mesh}")
        median = {kind: fps[arrays] for kind, arrays in ORBIT_KINDS.items()}
        figures.append({"mesh": mesh, "polygons": int(polygons), "width": width, "fps": median,
                        "ratio": {kind: round(median[kind] / median["standing"], 2)
                                  for kind in ORBIT_TARGETS}})
    return figures


def orbit_goals(figures):
    rows = []
    shown = [f for f in figures if f["width"] == ORBIT_SIDE]
    if not shown:
        return rows
    for kind, target in ORBIT_TARGETS.items():
        worst = min(shown, key=lambda f: f["ratio"][kind])
        every = span([f["ratio"][kind] for f in shown], "{:.2f}".format)
        rows.append((f"The lab {ORBIT_GOALS[kind]} over standing without it,"
                     f" {ORBIT_SIDE}×{ORBIT_SIDE}, auto, both lights,"
                     f" LP_NUM_THREADS=3, the lowest of {len(shown)} meshes"
                     f" (`{worst['mesh']}`; all {every})", f"at least {target:g}",
                     f"{worst['ratio'][kind]:.2f}", worst["ratio"][kind] >= target))
    return rows


def orbit_table(figures):
    return table(("Mesh", "Window", *(f"fps, {kind}" for kind in ORBIT_KINDS),
                  *(f"{kind} / standing" for kind in ORBIT_TARGETS)),
                 [(mesh_name(f["mesh"], f["polygons"]), f"{f['width']}×{f['width']}",
                   *(rate(f["fps"][kind]) for kind in ORBIT_KINDS),
                   *(f"**{f['ratio'][kind]:.2f}**" for kind in ORBIT_TARGETS))
                  for f in figures])


def orbit_section(rows):
    figures = orbit_figures(rows)
    return [ORBIT_TITLE + "\n",
            paragraph("The lab's frame (`bench/lab_frames.cpp`), auto, two-pass, both lights, from"
                      " GL buffers, under LP_NUM_THREADS=3: standing, with the eye turning 1 degree"
                      " a frame about the target (`--turntable 1`), and each with the truth view"
                      " drawn over it; the median of each setting's rounds, the settings taking"
                      " turns, each starting from the lab's camera."),
            table(("Goal", "Target", "Measured", "Met"),
                  [(goal, target, f"**{measured}**", "yes" if met else "**no**")
                   for goal, target, measured, met in orbit_goals(figures)]),
            orbit_table(figures)]


def replace_orbit_section(text, rows, findings):
    """results.md with its section standing and orbiting new, where it was or before the bytes
    per polygon (else before the findings), and the findings after all as they now stand."""
    lines = text.split("\n")
    head = lines[:lines.index("## How the figures are measured")]
    if ORBIT_TITLE in head:
        begin = head.index(ORBIT_TITLE)
        end = next((k for k in range(begin + 1, len(head)) if head[k].startswith("## ")),
                   len(head))
        del head[begin:end]
    at = head.index(BYTES_TITLE) if BYTES_TITLE in head else len(head)
    parts = ["\n".join(head[:at]), *orbit_section(rows), "\n".join(head[at:]), findings]
    return "\n".join(part.strip("\n") + "\n" for part in parts if part.strip("\n"))


def orbit_readme_block(rows):
    figures = orbit_figures(rows)
    return [ORBIT_BEGIN + "\n",
            f"The lab standing and orbiting, without and with the truth view, {ORBIT_SIDE}×"
            f"{ORBIT_SIDE} and larger, auto, both lights, LP_NUM_THREADS=3, frames per second:\n",
            orbit_table(figures), ORBIT_END + "\n"]


def replace_orbit_block(readme, rows):
    """The README with the block between its orbit markers (inside the benchmark markers) new."""
    lines = readme.split("\n")
    if lines.count(ORBIT_BEGIN) != 1 or lines.count(ORBIT_END) != 1:
        raise SystemExit(f"report.py: README.md needs the lines {ORBIT_BEGIN} and {ORBIT_END},"
                         " once each")
    begin, end = lines.index(ORBIT_BEGIN), lines.index(ORBIT_END)
    block = "\n".join(part.rstrip("\n") + "\n" for part in orbit_readme_block(rows))
    return "\n".join(lines[:begin] + block.rstrip("\n").split("\n") + lines[end + 1:])


def results(run, args, findings):
    others = [size for size in sorted({row["size"] for row in run.lab}) if size != run.frame_size]
    side = round(run.frame_size ** 0.5)
    parts = [
        "# Benchmark results\n",
        paragraph("Written by `./scripts/bench.sh` (its report, `bench/report.py`): the figures"
                  " of its latest run, each goal beside its target. What they show is written by"
                  " hand in `bench/findings.md`, at the end; a new run replaces the figures, not"
                  " the findings."),
        "## The run\n", machine_table(run, args),
        "## Goals\n", goals_table(run),
        "## umbrascope: frame rate beside its GL replay\n", frames_table(run),
        "## Shadow and mesh code on the CPU\n",
        paragraph("Google Benchmark's median of each benchmark's repetitions, per iteration;"
                  " per item: per polygon or face it counts."),
        benchmark_tables(run),
        f"## The lab's frames at {side}×{side}, both lights\n",
        lab_table(run.lab_rows(run.frame_size)),
        f"## The lab's frames of `{run.pixel_mesh}` at the other window sizes\n",
        lab_table([row for row in run.lab if row["mesh"] == run.pixel_mesh
                   and row["size"] in others]),
        *reach_section(run),
        *(methods_section(run.methods) if run.methods else []),
        "## The real lab beside its GL replay\n", replay_table(run),
        "## The real lab's memory\n", memory_table(run),
        *(orbit_section(run.orbit) if run.orbit else []),
        *(bytes_section(run.bytes) if run.bytes else []),
        findings,
    ]
    return "\n".join(part.rstrip("\n") + "\n" for part in parts)


# -- The README's section --

def readme_section(run, args):
    side = round(run.frame_size ** 0.5)
    sizes = sorted({size for size, _ in run.frames})
    umbrascope = table(["Lights on"] + [f"{size}×{size}" for size in sizes],
                       [[setting] + [rate(run.frames[size, setting]["fps"]) for size in sizes]
                        for setting in dict.fromkeys(setting for _, setting in run.frames)])
    memory = {m["mesh"]: int(m["rss_kb"]) for m in run.memory}
    shown = ("auto, two-pass", "auto, two-sided")
    lab = table(("Mesh", *(f"fps, {setting}" for setting in shown), "resident MB"),
                [(mesh_name(mesh, int(rows[0]["polygons"])),
                  *(run.lab_fps(mesh, setting) for setting in shown),
                  f"{memory[mesh] / 1024:.0f}" if mesh in memory else "")
                 for (mesh,), rows in grouped(run.lab_rows(run.frame_size), ("mesh",)).items()])
    reach = []
    rows = [(mesh_name(mesh, int(polygons)), threads,
             *(rate(kinds[k]["median"]) if k in kinds else "" for k in REACH_KINDS))
            for (mesh, polygons, width, _, threads, method, sides), kinds in
            reach_groups(run.reach).items()
            if (width, method, sides) == (REACH_SIDE, "auto", "two-pass")]
    if rows:
        reach = [f"The lab's volumes at {REACH_SIDE}×{REACH_SIDE}, auto, two-pass, both lights, "
                 "frames per second: clamped with the cuts and the scissor, infinite with them, "
                 "infinite without them (before):\n",
                 table(("Mesh", "LP_NUM_THREADS", "clamped", "infinite", "before"), rows),
                 "![The lab's frame rate with its volumes clamped, to infinity, and to infinity"
                 " without the cuts and the scissor](docs/bench-reach.png)\n"]
    return "\n".join(part.rstrip("\n") + "\n" for part in [
        "## Benchmarks\n",
        paragraph("`./scripts/bench.sh` installs what it needs, builds optimised in"
                  " `build-bench/`, runs the benchmarks and writes"
                  " [`bench/results.md`](bench/results.md), the plots in `docs/` and this"
                  " section through `bench/report.py`; it is not part of the test suite. What the"
                  " figures show is written by hand in [`bench/findings.md`](bench/findings.md)."
                  f" The latest run, {args.started}, took {args.seconds // 60} min"
                  f" {args.seconds % 60} s on {run.cores} cores ({args.cpu}) with {args.renderer};"
                  f" load average {args.load} at the start."),
        goals_table(run),
        "`umbrascope`, frames per second:\n", umbrascope,
        f"The lab at {side}×{side}, both lights, from GL buffers:\n", lab, *reach,
        *(orbit_readme_block(run.orbit) if run.orbit else []),
        "![The silhouette pass's time per polygon against polygons, one thread and every core,"
        " beside the cube code's path](docs/bench-silhouette.png)\n",
        "![The lab's frame time against its mesh's polygons for each counting"
        " method](docs/bench-polygons.png)\n",
        "![The lab's frame time against the window's pixels for each counting method, and"
        " umbrascope's](docs/bench-pixels.png)\n",
    ])


def bounds(text):
    lines = text.split("\n")
    if lines.count(BEGIN) != 1 or lines.count(END) != 1 or lines.index(BEGIN) > lines.index(END):
        raise SystemExit(f"report.py: README.md needs the lines {BEGIN} and {END}, once each"
                         " and in that order")
    return lines.index(BEGIN), lines.index(END)


def replace_section(text, section):
    begin, end = bounds(text)
    lines = text.split("\n")
    return "\n".join(lines[:begin + 1] + section.rstrip("\n").split("\n") + [""] + lines[end:])


# -- The plots' data --

def write_plot_data(run, folder):
    folder.mkdir(parents=True, exist_ok=True)

    def write(name, points):
        with open(folder / f"{name}.dat", "w", encoding="utf-8") as file:
            file.writelines(f"{x:.6g} {y:.6g}\n" for x, y in sorted(points))

    passes = family(run.benchmarks, "SilhouettePass")
    most = max(b.counters["pass_threads"] for b in passes)
    for shape, shape_name in (("0", "quads"), ("1", "triangles")):
        for threads, threads_name in ((1, "one"), (most, "many")):
            write(f"sil-{shape_name}-{threads_name}",
                  [(b.counters["polygons"], b.per_item()[0]) for b in passes
                   if b.arg("triangles") == shape and b.counters["pass_threads"] == threads])
    volumes = family(run.benchmarks, "SphereVolume")
    write("sil-old", [(b.counters["faces"], b.per_item()[0]) for b in volumes])
    for (setting,), rows in grouped(run.lab, ("setting",)).items():
        name = setting.replace(", ", "-").replace("client memory", "client")
        write(f"polygons-{name}", [(int(r["polygons"]), 1e3 / r["median"])
                                   for r in run.lab_rows(run.frame_size)
                                   if r["setting"] == setting])
        write(f"pixels-{name}", [(r["size"] / 1e6, 1e3 / r["median"]) for r in rows
                                 if r["mesh"] == run.pixel_mesh])
    # The three frames of each mesh and thread count at the goal's size, auto, two-pass: a
    # quoted label (only a quote is special in it, and dropped) and the three frame rates.
    with open(folder / "reach.dat", "w", encoding="utf-8") as file:
        for (mesh, _, width, _, threads, method, sides), kinds in reach_groups(
                run.reach).items():
            if (width, method, sides) == (REACH_SIDE, "auto", "two-pass") and len(kinds) == 3:
                label = f"{mesh}, {threads} threads".replace('"', "")
                file.write(f'"{label}" ' + " ".join(f"{kinds[k]['median']:.6g}" for k in
                                                     ("before", "infinite", "clamped")) + "\n")
    write("pixels-umbrascope", [(size * size / 1e6, 1e3 / f["fps"])
                                for (size, setting), f in run.frames.items() if setting == "both"])
    methods = " ".join(dict.fromkeys(r["method"] for r in run.lab))
    # Names from the data as gnuplot's single-quoted strings, where only a quote is special (and
    # doubled), so no file name can become a command of the plots' script.
    names = {"pixelmesh": run.pixel_mesh, "methods": methods, "volume": volumes[0].family,
             "pass": passes[0].family}
    with open(folder / "plotvars.gp", "w", encoding="utf-8") as file:
        file.write(f"cores = {int(most)}\nframesize = {round(run.frame_size ** 0.5)}\n"
                   f"reachside = {int(REACH_SIDE)}\n")
        file.writelines(f"{key} = '{value.replace(chr(39), chr(39) * 2)}'\n"
                        for key, value in names.items())


def read_facts(path):
    """The run's facts, one KEY=VALUE a line: started, seconds, load, cpu and renderer."""
    lines = path.read_text(encoding="utf-8").splitlines()
    facts = dict(line.partition("=")[::2] for line in lines if line)
    missing = {"started", "seconds", "load", "cpu", "renderer"} - facts.keys()
    if missing:
        raise SystemExit(f"report.py: {path} lacks {', '.join(sorted(missing))}")
    return argparse.Namespace(**{**facts, "seconds": int(facts["seconds"])})


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--run", type=pathlib.Path, help="the run's folder")
    group.add_argument("--check", action="store_true", help="only check README.md's markers")
    group.add_argument("--orbit", type=pathlib.Path,
                       help="a folder holding laborbit.csv: rewrites only the figures standing and"
                            " orbiting, in results.md and between the README's orbit markers")
    group.add_argument("--bytes", type=pathlib.Path,
                       help="a folder holding labbytes.csv alone: rewrites only results.md's "
                            "section of bytes per polygon")
    group.add_argument("--methods", type=pathlib.Path,
                       help="a folder holding labmethods.csv alone: rewrites only results.md's "
                            "section of the counting methods side by side")
    args = parser.parse_args(argv)
    if args.methods:
        results_md = ROOT / "bench" / "results.md"
        rows = read_csv(args.methods / "labmethods.csv")
        results_md.write_text(replace_methods_section(results_md.read_text(encoding="utf-8"),
                                                      rows), encoding="utf-8")
        sys.stdout.write("\n".join(part.rstrip("\n") + "\n" for part in methods_section(rows)))
        return
    if args.bytes:
        results_md = ROOT / "bench" / "results.md"
        rows = read_csv(args.bytes / "labbytes.csv")
        findings = (ROOT / "bench" / "findings.md").read_text(encoding="utf-8")
        results_md.write_text(replace_bytes_section(results_md.read_text(encoding="utf-8"), rows,
                                                    findings), encoding="utf-8")
        sys.stdout.write("\n".join(part.rstrip("\n") + "\n" for part in bytes_section(rows)))
        return
    readme = (ROOT / "README.md").read_text(encoding="utf-8")
    bounds(readme)
    if args.check:
        return
    if args.orbit:
        results_md = ROOT / "bench" / "results.md"
        rows = read_csv(args.orbit / "laborbit.csv")
        findings = (ROOT / "bench" / "findings.md").read_text(encoding="utf-8")
        results_md.write_text(replace_orbit_section(results_md.read_text(encoding="utf-8"), rows,
                                                    findings), encoding="utf-8")
        (ROOT / "README.md").write_text(replace_orbit_block(readme, rows), encoding="utf-8")
        sys.stdout.write("\n".join(part.rstrip("\n") + "\n" for part in orbit_section(rows)))
        return
    run = Run(args.run)
    facts = read_facts(args.run / "run.txt")
    if getattr(facts, "sheet", None):
        run.sheet_pair = (facts.sheet, facts.sheet_closed)
    findings = (ROOT / "bench" / "findings.md").read_text(encoding="utf-8")
    write_plot_data(run, args.run / "plots")
    (ROOT / "bench" / "results.md").write_text(results(run, facts, findings), encoding="utf-8")
    section = readme_section(run, facts)
    (ROOT / "README.md").write_text(replace_section(readme, section), encoding="utf-8")
    sys.stdout.write(section)


if __name__ == "__main__":
    main(sys.argv[1:])

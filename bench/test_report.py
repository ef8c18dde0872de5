"""Tests of the benchmark report and of the trace cutting, on small runs written out by hand.

  python3 -m unittest bench/test_report.py     (scripts/bench.sh runs it before measuring)
"""
import json
import pathlib
import sys
import tempfile
import types
import unittest

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import report  # noqa: E402
import trace_frames  # noqa: E402


def gb_row(name, order, kind, real, cpu, unit="ns", **counters):
    row = {"name": name + ("" if kind == "iteration" else "_" + kind), "run_name": name,
           "run_type": "iteration" if kind == "iteration" else "aggregate", "repetitions": 3,
           "real_time": real, "cpu_time": cpu, "time_unit": unit, "family_index": order[0],
           "per_family_instance_index": order[1]}
    if kind != "iteration":
        row["aggregate_name"] = kind
    row.update(counters)
    return row


class GoogleBenchmarkMedians(unittest.TestCase):
    def read(self, rows):
        with tempfile.TemporaryDirectory() as folder:
            path = pathlib.Path(folder) / "run.json"
            path.write_text(json.dumps({"context": {"num_cpus": 15}, "benchmarks": rows}))
            return report.read_benchmarks(path)

    def test_only_the_median_aggregate_in_its_clock_and_unit(self):
        # Interleaved repetitions: the rows come in any order, the registered order is kept.
        rows = [
            gb_row("C", (2, 0), "median", 1.5, 4.0, "s"),
            gb_row("A/n:2", (0, 1), "iteration", 9.0, 9.0, "us", faces=6),
            gb_row("A/n:2", (0, 1), "mean", 8.0, 8.0, "us", faces=6),
            gb_row("A/n:2", (0, 1), "median", 7.0, 3.0, "us", faces=6),
            gb_row("B/real_time", (1, 0), "median", 2.5, 0.1, "ms", polygons=1000,
                   pass_threads=15),
            gb_row("A/n:1", (0, 0), "median", 1.0, 1.0),
            gb_row("C", (2, 0), "stddev", 0.5, 0.5, "s"),
        ]
        benchmarks, cpus = self.read(rows)
        self.assertEqual(cpus, 15)
        # name, nanoseconds (CPU time unless timed on the wall clock), per item and its kind.
        want = [("A/n:1", 1.0, None, None), ("A/n:2", 3e3, 500.0, "face"),
                ("B/real_time", 2.5e6, 2.5e3, "polygon"), ("C", 4e9, None, None)]
        got = [(b.name, b.ns, *b.per_item()) for b in benchmarks]
        self.assertEqual(got, want)
        self.assertEqual(benchmarks[2].counters, {"polygons": 1000, "pass_threads": 15})
        self.assertEqual(benchmarks[1].arg("n"), "2")

    def test_a_run_without_repetitions_is_refused(self):
        with self.assertRaises(SystemExit):
            self.read([gb_row("A", (0, 0), "iteration", 1.0, 1.0)])


def round_row(frames, seconds, replay_frames, replay_seconds, warm_seconds):
    return {"title_frames": frames, "title_from": "100.5", "title_to": str(100.5 + seconds),
            "replay_frames": replay_frames, "replay_seconds": replay_seconds,
            "warm_seconds": warm_seconds}


class AgainstReplay(unittest.TestCase):
    def test_ratio_is_the_median_of_each_rounds_ratio(self):
        # Program fps 100, 300, 200, 400 against replays of 100 fps (after the warm part),
        # except the last round's 200 fps: ratios 1, 3, 2, 2.
        rounds = [round_row(100, 1.0, 50, 0.75, 0.25), round_row(600, 2.0, 100, 1.5, 0.5),
                  round_row(200, 1.0, 100, 1.25, 0.25), round_row(400, 1.0, 100, 0.75, 0.25)]
        got = report.against_replay(rounds, lambda r: int(r["title_frames"]))
        self.assertEqual(got["ratios"], [1.0, 3.0, 2.0, 2.0])
        self.assertEqual(got["ratio"], 2.0)
        self.assertEqual(got["fps"], 1300 / 5.0)
        self.assertEqual(got["replay"], 350 / 3.0)
        self.assertEqual(got["rounds"], 4)

    def test_odd_rounds_take_the_middle_one(self):
        rounds = [round_row(f, 1.0, 10, 1.0, 0.0) for f in (30, 10, 20)]
        self.assertEqual(report.against_replay(rounds, lambda r: r["title_frames"])["ratio"], 2.0)


class Goals(unittest.TestCase):
    def test_each_goal_on_its_figure_as_shown(self):
        def silhouette(shape, n, threads, polygons, us):
            name = f"SilhouettePass/triangles:{shape}/n:{n}/threads:{threads}/real_time"
            return report.Benchmark(gb_row(name, (0, 0), "median", us, 0.0, "us",
                                           polygons=polygons, pass_threads=threads))

        run = types.SimpleNamespace(benchmarks=[
            silhouette(0, 41, 1, 10086, 20.0),
            silhouette(0, 129, 1, 99846, 299.0),  # 2.995 ns: shown as 2.99, under 3
            silhouette(0, 129, 15, 99846, 900.0),
            silhouette(1, 91, 1, 99372, 298.6),  # 3.005 ns: shown as 3.00, not under 3
            silhouette(1, 289, 1, 1002252, 1000.0),
            report.Benchmark(gb_row("SheetSilhouettePass/real_time", (1, 0), "median", 250.0,
                                    0.0, "us", polygons=99845, pass_threads=1)),
        ], replays=[{"mesh": "a.off", "method": "zpass", "ratio": 1.2},
                    {"mesh": "b.off", "method": "zfail", "ratio": 0.94951}])
        got = [(measured, met) for _, _, measured, met in report.goals(run)]
        self.assertEqual(got, [("2.99 ns", True), ("3.00 ns", False), ("2.50 ns", True),
                               ("0.950", True)])

    def test_a_set_of_sheets_against_its_closed_pair(self):
        def frame(mesh, method, sides, arrays, fps):
            return {"mesh": mesh, "method": method, "sides": sides, "arrays": arrays,
                    "width": "600", "height": "600", "size": 360000, "median": fps}

        sheet = report.Benchmark(gb_row("SheetSilhouettePass/real_time", (0, 0), "median", 310.0,
                                        0.0, "us", polygons=99845, pass_threads=1))
        closed = report.Benchmark(gb_row("SilhouettePass/triangles:0/n:129/threads:1/real_time",
                                         (0, 0), "median", 270.0, 0.0, "us", polygons=99846,
                                         pass_threads=1))
        run = report.Run.__new__(report.Run)
        run.benchmarks = [closed, sheet]
        run.replays = [{"mesh": "a.off", "method": "zpass", "ratio": 1.0}]
        run.lab = [frame("bowl.off", "auto", "two-pass", "buffers", 20.0),
                   frame("bowl.off", "auto", "two-pass", "client", 99.0),
                   frame("bowl.off", "zpass", "two-pass", "buffers", 99.0),
                   frame("ball.off", "auto", "two-pass", "buffers", 30.0)]
        run.frame_size = 360000
        run.sheet_pair = ("bowl.off", "ball.off")
        got = [(measured, met) for _, _, measured, met in report.goals(run)]
        # 3.10 ns is not under 3; 30 over 20 fps is 1.5 times the cost, which is allowed: the
        # default setting's rows alone are read, not the faster ones beside them.
        self.assertEqual(got, [("2.70 ns", True), ("3.10 ns", False), ("1.50 times", True),
                               ("1.000", True)])


    def test_clamped_volumes_against_the_frame_before_them(self):
        def frame(mesh, side, threads, sides, volumes, arrays, fps):
            return {"mesh": mesh, "polygons": "1000", "width": side, "height": side,
                    "raster_threads": threads, "method": "auto", "sides": sides,
                    "volumes": volumes, "arrays": arrays, "median": fps}

        def three(mesh, side, threads, sides, clamped, infinite, before):
            return [frame(mesh, side, threads, sides, "clamped", "buffers", clamped),
                    frame(mesh, side, threads, sides, "infinite", "buffers", infinite),
                    frame(mesh, side, threads, sides, "infinite", "buffers no-cuts no-scissor",
                          before)]

        silhouette = report.Benchmark(gb_row("SilhouettePass/triangles:0/n:129/threads:1/"
                                             "real_time", (0, 0), "median", 200.0, 0.0, "us",
                                             polygons=100000, pass_threads=1))
        sheet = report.Benchmark(gb_row("SheetSilhouettePass/real_time", (1, 0), "median",
                                        250.0, 0.0, "us", polygons=100000, pass_threads=1))
        # Only 600x600, 3 raster threads, auto two-pass, the cube left out; a row with one cut
        # off is none of the three frames, however fast.
        reach = (three("bunny.off", "600", "3", "two-pass", 30.0, 20.0, 15.0) +
                 three("bunny.off", "600", "15", "two-pass", 90.0, 20.0, 15.0) +
                 three("bunny.off", "1200", "3", "two-pass", 90.0, 20.0, 15.0) +
                 three("bunny.off", "600", "3", "two-sided", 90.0, 20.0, 15.0) +
                 [frame("bunny.off", "600", "3", "two-pass", "clamped", "buffers no-scissor",
                        99.0)] +
                 three("cube", "600", "3", "two-pass", 10.0, 10.0, 10.0) +
                 three("arm.off", "600", "3", "two-pass", 19.94, 12.0, 10.0))
        run = types.SimpleNamespace(benchmarks=[silhouette, sheet], reach=reach, replays=[
            {"mesh": "a.off", "method": "zpass", "ratio": 1.0}])
        got = report.goals(run)
        # 2.00 is at least 2; 1.994 is shown as 1.99, which is not.
        self.assertEqual([(measured, met) for _, _, measured, met in got],
                         [("2.00 ns", True), ("2.50 ns", True), ("2.00 times", True),
                          ("1.99 times", False), ("1.000", True)])
        self.assertIn("`bunny.off`", got[2][0])
        self.assertIn("30.0 against 15.0 fps", got[2][0])
        self.assertIn("20.0 fps: 1.50 times", got[2][0])


    def test_a_scene_of_objects_against_one_mesh(self):
        def frame(mesh, arrays, fps):
            return {"mesh": mesh, "polygons": "645888", "width": "600", "height": "600",
                    "raster_threads": "3", "method": "auto", "sides": "two-pass",
                    "arrays": arrays, "median": fps}

        silhouette = report.Benchmark(gb_row("SilhouettePass/triangles:0/n:129/threads:1/"
                                             "real_time", (0, 0), "median", 200.0, 0.0, "us",
                                             polygons=100000, pass_threads=1))
        sheet = report.Benchmark(gb_row("SheetSilhouettePass/real_time", (1, 0), "median",
                                        250.0, 0.0, "us", polygons=100000, pass_threads=1))

        def goals(scene):
            run = types.SimpleNamespace(benchmarks=[silhouette, sheet], scene=scene, replays=[
                {"mesh": "a.off", "method": "zpass", "ratio": 1.0}])
            # The silhouette passes' two goals first, the replay's last.
            return report.goals(run)[2:-1]

        # 30 fps against 25 is 1.2 times the frame time, allowed; 24.9 shown as 1.20 too; 24.5
        # is 1.22 times. A client-memory row of the single mesh is not its frame.
        for fps, measured, met in ((25.0, "1.20 times", True), (24.9, "1.20 times", True),
                                   (24.5, "1.22 times", False)):
            got = goals([frame("sphere-64x.off", "client", 99.0),
                         frame("sphere-64x.off", "buffers", 30.0),
                         frame("grid.json", "buffers", fps),
                         frame("grid.json", "buffers moving", 12.0)])
            self.assertEqual((got[0][2], got[0][3]), (measured, met))
            self.assertIn("with one object moving every frame, 12.0 fps", got[0][0])
        # Without the scene's rows, no goal of it.
        self.assertEqual(goals([frame("sphere-64x.off", "buffers", 30.0)]), [])


class BytesPerPolygon(unittest.TestCase):
    # Two sizes, the median of each size's runs: read grows 66 bytes a polygon over 4 MiB.
    ROWS = [{"mode": m, "polygons": str(n), "run": str(r), "peak_kb": str(kb)}
            for m, n, r, kb in (("read", 1000, 1, 4160), ("read", 1000, 2, 9999),
                                ("read", 1000, 3, 4161), ("read", 3000, 1, 4289),
                                ("truth", 1000, 1, 2048), ("truth", 3000, 1, 3072))]

    def test_the_slope_between_the_sizes_and_what_it_leaves_at_none(self):
        got = [(f["mode"], f["small"], f["large"], f["small_kb"], f["large_kb"], f["per_polygon"],
                f["fixed_mb"]) for f in report.bytes_figures(self.ROWS)]
        # read: (4289 - 4161) kB over 2000 polygons; truth: 1024 kB over 2000.
        self.assertEqual(got, [("read", 1000, 3000, 4161, 4289, 65.536,
                                (4161 * 1024 - 65536) / 2 ** 20),
                               ("truth", 1000, 3000, 2048, 3072, 524.288, 1.5)])

    def test_one_size_is_refused(self):
        with self.assertRaises(SystemExit):
            report.bytes_figures(self.ROWS[:3])

    def test_the_section_replaced_in_place_or_put_before_the_findings_as_they_stand(self):
        text = "# R\n\n## A\n\nx\n\n## How the figures are measured\n\nold\n"
        findings = "## How the figures are measured\n\nnew\n"
        once = report.replace_bytes_section(text, self.ROWS, findings)
        self.assertTrue(once.startswith("# R\n\n## A\n\nx\n\n" + report.BYTES_TITLE + "\n"))
        self.assertTrue(once.endswith("|\n\n" + findings), once)
        self.assertEqual(once.count(report.BYTES_TITLE), 1)
        self.assertIn("| **66** |", once)
        self.assertEqual(report.replace_bytes_section(once, self.ROWS, findings), once)


class StandingAndOrbiting(unittest.TestCase):
    # Two meshes at 600 and one at 1800: each setting's rounds, the median read.
    @staticmethod
    def rows(bunny_orbit="40 44 30"):
        fps = {"buffers": "50 52 48", "buffers orbit": bunny_orbit, "buffers truth": "46 47 45",
               "buffers truth orbit": "25 26 24"}
        out = [{"mesh": "bunny.off", "polygons": "75408", "width": "600", "arrays": a,
                "round_fps": f} for a, f in fps.items()]
        out += [{"mesh": "cube", "polygons": "6", "width": w, "arrays": a, "round_fps": "100"}
                for w in ("600", "1800") for a in fps]
        return out

    def test_the_goals_read_the_lowest_ratio_at_600(self):
        got = report.orbit_goals(report.orbit_figures(self.rows()))
        # bunny: 40 / 50, 46 / 50, 25 / 50; the cube's are all 1.
        self.assertEqual([(measured, met) for _, _, measured, met in got],
                         [("0.80", False), ("0.92", True), ("0.50", True)])
        self.assertIn("`bunny.off`; all 0.80–1.00", got[0][0])
        self.assertIn("of 2 meshes", got[0][0])

    def test_a_setting_missing_is_refused(self):
        with self.assertRaises(SystemExit):
            report.orbit_figures(self.rows()[1:])

    def test_the_section_replaced_in_place_before_the_bytes_and_the_findings(self):
        findings = "## How the figures are measured\n\nnew\n"
        text = f"# R\n\n## A\n\nx\n\n{report.BYTES_TITLE}\n\nb\n\n{findings}"
        once = report.replace_orbit_section(text, self.rows(), findings)
        self.assertTrue(once.startswith("# R\n\n## A\n\nx\n\n" + report.ORBIT_TITLE + "\n"))
        self.assertIn("|\n\n" + report.BYTES_TITLE + "\n\nb\n\n" + findings, once)
        self.assertIn("| **0.80** |", once)
        twice = report.replace_orbit_section(once, self.rows("45 45 45"), findings)
        self.assertEqual(twice.count(report.ORBIT_TITLE), 1)
        self.assertNotIn("| **0.80** |", twice)
        self.assertIn("| **0.90** |", twice)
        self.assertEqual(report.replace_orbit_section(once, self.rows(), findings), once)

    def test_the_readme_block_replaced_between_its_markers(self):
        text = f"a\n{report.ORBIT_BEGIN}\nold\n{report.ORBIT_END}\nb\n"
        got = report.replace_orbit_block(text, self.rows())
        self.assertTrue(got.startswith(f"a\n{report.ORBIT_BEGIN}\n"))
        self.assertTrue(got.endswith(f"\n{report.ORBIT_END}\nb\n"))
        self.assertNotIn("old", got)
        self.assertEqual(report.replace_orbit_block(got, self.rows()), got)
        with self.assertRaises(SystemExit):
            report.replace_orbit_block("a\nb\n", self.rows())


def method_row(camera, method, arrays, fps):
    return {"mesh": "cube", "polygons": "6", "width": "10", "height": "10", "camera": camera,
            "method": method, "sides": "two-pass", "arrays": arrays, "counted": method,
            "round_fps": " ".join(fps), "raster_threads": "3", "volume_passing": "150",
            "volume_rasterised": "400"}


class MethodsSideBySide(unittest.TestCase):
    # Each row's frame time against zfail's and zpass's of its own mesh and camera, the forms
    # after the method; none where that camera has no such row.
    ROWS = [method_row("outside", "zpass", "buffers", ("90", "100", "300")),
            method_row("outside", "zfail", "buffers", ("50", "50", "40")),
            method_row("outside", "zfail", "buffers polygons far-clamp", ("25",)),
            method_row("inside", "zfail", "buffers", ("10",)),
            method_row("inside", "zpplus", "buffers", ("20",))]

    def test_frame_times_against_depth_fail_and_depth_pass_of_the_same_eye(self):
        got = [(m["camera"], m["setting"], m["fps"], m["against"], m["passing"], m["rasterised"])
               for m in report.method_rows(self.ROWS)]
        self.assertEqual(got, [("outside", "zpass", 100.0, [0.5, 1.0], 1.5, 4.0),
                               ("outside", "zfail", 50.0, [1.0, 2.0], 1.5, 4.0),
                               ("outside", "zfail, polygons, far-clamp", 25.0, [2.0, 4.0], 1.5,
                                4.0),
                               ("inside", "zfail", 10.0, [1.0, None], 1.5, 4.0),
                               ("inside", "zpplus", 20.0, [0.5, None], 1.5, 4.0)])

    def test_the_section_replaced_in_place_or_put_before_the_bytes(self):
        text = "# R\n\n## A\n\nx\n\n" + report.BYTES_TITLE + "\n\nb\n"
        once = report.replace_methods_section(text, self.ROWS)
        self.assertTrue(once.startswith("# R\n\n## A\n\nx\n\n" + report.METHODS_TITLE + "\n"))
        self.assertTrue(once.endswith(report.BYTES_TITLE + "\n\nb\n"), once)
        self.assertIn("| 2.00 | 4.00 |", once)
        self.assertEqual(report.replace_methods_section(once, self.ROWS), once)


class ReadmeSection(unittest.TestCase):
    def test_replaces_only_between_the_markers(self):
        text = f"# T\nbefore\n{report.BEGIN}\nold\nlines\n\n{report.END}\nafter\n"
        want = f"# T\nbefore\n{report.BEGIN}\n## New\n\n{report.END}\nafter\n"
        self.assertEqual(report.replace_section(text, "## New\n"), want)

    def test_markers_missing_twice_or_swapped_are_refused(self):
        for text in (f"{report.BEGIN}\n", f"{report.BEGIN}\n{report.END}\n{report.END}\n",
                     f"{report.END}\n{report.BEGIN}\n", f"x {report.BEGIN}\n{report.END}\n"):
            with self.subTest(text=text), self.assertRaises(SystemExit):
                report.bounds(text)


# A dump of four frames: start-up (calls 0-2), a reshape to 600x600 in frame 1, then frames
# with light 0, both lights, both lights, and a swap cut short by the end of the run.
DUMP = """\
0 glEnable(cap = GL_DEPTH_TEST)
1 glViewport(x = 0, y = 0, width = 300, height = 300) // fake
2 glViewport(x = 0, y = 0, width = 600, height = 600)
3 glClear(mask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT)
4 glEnable(cap = GL_LIGHT0)
5 glXSwapBuffers(dpy = 0x1, drawable = 2)
6 glMatrixMode(mode = GL_PROJECTION)
7 glViewport(x = 0, y = 0, width = 600, height = 600)
8 glMatrixMode(mode = GL_MODELVIEW)
9 glEnable(cap = GL_LIGHT0)
10 glXSwapBuffers(dpy = 0x1, drawable = 2)
11 glEnable(cap = GL_LIGHT0)
12 glEnable(cap = GL_LIGHT1)
13 glXSwapBuffers(dpy = 0x1, drawable = 2)
14 glEnable(cap = GL_LIGHT1)
15 glEnable(cap = GL_LIGHT0)
16 glXSwapBuffers(dpy = 0x1, drawable = 2)
17 glXSwapBuffers(dpy = 0x1, drawable = 2) // incomplete
"""


class TraceCuts(unittest.TestCase):
    def test_umbrascope_keeps_start_up_and_the_reshape_in_force(self):
        lines = DUMP.splitlines()
        want = {"warm": "0-2,6-8,11-13", "full": "0-2,6-8,11-16", "frames": 2, "warmframes": 1}
        self.assertEqual(trace_frames.umbrascope_sets(lines, 600, 3, 0), want)
        cut = trace_frames.umbrascope_sets(lines, 600, 3, 1)
        self.assertEqual((cut["full"], cut["frames"]), ("0-2,6-8,11-13", 1))

    def test_umbrascope_refuses_a_setting_it_drew_once(self):
        for size, lights in ((600, 1), (1200, 3), (600, 0)):
            with self.subTest(size=size, lights=lights), self.assertRaises(SystemExit):
                trace_frames.umbrascope_sets(DUMP.splitlines(), size, lights, 0)

    def test_lab_keeps_the_skipped_frames_whole(self):
        lines = DUMP.splitlines()
        self.assertEqual(trace_frames.lab_sets(lines, 1, 0),
                         {"warm": "0-10", "full": "0-16", "frames": 3, "warmframes": 2})
        self.assertEqual(trace_frames.lab_sets(lines, 1, 2)["full"], "0-13")
        with self.assertRaises(SystemExit):
            trace_frames.lab_sets(lines, 3, 0)


if __name__ == "__main__":
    unittest.main()

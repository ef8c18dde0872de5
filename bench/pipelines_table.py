#!/usr/bin/env python3
"""Turns lab_pipelines' CSV into the README's table: per mesh and pipeline, frames per second
with the lights standing and with a light moving every frame, and the main thread's CPU time
per frame in each."""
import csv
import sys


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: pipelines_table.py PIPELINES.csv")
    with open(sys.argv[1], newline="") as f:
        rows = list(csv.DictReader(line for line in f if not line.startswith("#")))
    keyed = {}
    order = []
    for r in rows:
        key = (r["mesh"], r["polygons"], r["pipeline"], r["method"])
        if key not in keyed:
            keyed[key] = {}
            order.append(key)
        keyed[key][r["lights"]] = r
    print("| mesh | polygons | pipeline | method | fps standing | fps moving "
          "| CPU ms standing | CPU ms moving |")
    print("| --- | ---: | --- | --- | ---: | ---: | ---: | ---: |")
    for key in order:
        s = keyed[key].get("standing", {})
        m = keyed[key].get("moving", {})
        print("| {} | {} | {} | {} | {} | {} | {} | {} |".format(
            key[0], key[1], key[2], key[3], s.get("fps", "-"), m.get("fps", "-"),
            s.get("frame_cpu_ms", "-"), m.get("frame_cpu_ms", "-")))


main()

#!/usr/bin/env python3
"""Prints the results of several Google Benchmark JSON files as one table."""
import json
import sys


def fmt_time(ns):
    if ns >= 1e9:
        return f"{ns / 1e9:.2f} s"
    if ns >= 1e6:
        return f"{ns / 1e6:.2f} ms"
    if ns >= 1e3:
        return f"{ns / 1e3:.1f} us"
    return f"{ns:.0f} ns"


def main(paths):
    rows = []
    for p in paths:
        try:
            data = json.load(open(p))
        except (OSError, ValueError):
            continue
        for b in data.get("benchmarks", []):
            if b.get("run_type") == "aggregate" and b.get("aggregate_name") not in ("median",):
                continue
            unit = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}[b.get("time_unit", "ns")]
            skip = {"name", "run_name", "run_type", "repetitions", "repetition_index", "threads", "iterations",
                    "real_time", "cpu_time", "time_unit", "family_index", "per_family_instance_index",
                    "aggregate_name", "aggregate_unit", "label", "error_occurred", "error_message"}
            counters = {k: v for k, v in b.items() if k not in skip}
            extra = ", ".join(f"{k}={v:.4g}" if isinstance(v, float) else f"{k}={v}" for k, v in counters.items())
            if b.get("label"):
                extra = (b["label"] + "; " + extra) if extra else b["label"]
            rows.append((b["name"], fmt_time(b["real_time"] * unit), extra))
    w = max([len(r[0]) for r in rows] + [9])
    print(f"{'benchmark':<{w}}  {'time':>10}  figures")
    print("-" * (w + 30))
    for name, t, extra in rows:
        print(f"{name:<{w}}  {t:>10}  {extra}")


if __name__ == "__main__":
    main(sys.argv[1:])

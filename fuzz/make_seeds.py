#!/usr/bin/env python3
"""Writes the fuzzers' seed corpus in fuzz/corpus/, or with --check compares it with what it would
write and fails on any difference.

Each seed is what its fuzzer reads (fuzz_input.h): the password's length in the first byte, the
password, then the data. roundtrip gets each sealed-data vector of tests/data as payload,
unseal and stream_differential the same vector's sealed bytes. paths_differential gets keys and
block counts around the bitsliced batch sizes (64 to 512 blocks), both directions, in place and
not, from a fixed random sequence.
Run from anywhere: python3 fuzz/make_seeds.py [--check]
"""
import pathlib
import random
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
VECTORS = ROOT / "tests" / "data"
VECTOR_NAMES = ["ascii", "chinese_crlf", "empty_password", "no_fill", "zero_bytes"]

# (choices byte: bit 0 deciphers, bit 1 in place, the byte mod 8 a partial block; block count)
PATH_CASES = [(0x00, 1), (0x03, 0x82), (0x01, 0x1FF), (0x02, 0x201), (0x01, 0x44C)]


def with_password(password: bytes, data: bytes) -> bytes:
    return bytes([len(password)]) + password + data


def seeds() -> dict:
    out = {}
    for name in VECTOR_NAMES:
        password = (VECTORS / f"{name}.password").read_bytes()
        out[f"roundtrip/{name}"] = with_password(
            password, (VECTORS / f"{name}.payload").read_bytes())
        sealed = with_password(password, (VECTORS / f"{name}.sealed").read_bytes())
        out[f"unseal/{name}"] = sealed
        out[f"stream_differential/{name}"] = sealed
    rng = random.Random(4601)
    for i, (choices, count) in enumerate(PATH_CASES):
        key = rng.randbytes(8)
        out[f"paths_differential/seed{i}"] = (
            key + bytes([choices]) + count.to_bytes(2, "big") + rng.randbytes(64))
    return out


def main() -> int:
    check = sys.argv[1:] == ["--check"]
    wanted = seeds()
    present = {str(p.relative_to(CORPUS)) for p in CORPUS.glob("*/*")}
    if check:
        wrong = sorted(n for n, b in wanted.items()
                       if not (CORPUS / n).is_file() or (CORPUS / n).read_bytes() != b)
        wrong += sorted(present - wanted.keys())
        for name in wrong:
            print(f"fuzz/corpus/{name} differs from what make_seeds.py writes", file=sys.stderr)
        return 1 if wrong else 0
    for name in present - wanted.keys():
        (CORPUS / name).unlink()
    for name, data in wanted.items():
        (CORPUS / name).parent.mkdir(parents=True, exist_ok=True)
        (CORPUS / name).write_bytes(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())

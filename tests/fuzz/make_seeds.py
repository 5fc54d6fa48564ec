#!/usr/bin/env python3
"""Writes the hand-made seeds of each fuzz target into tests/fuzz/corpus/TARGET
(the fuzzer adds its own finds there in `make fuzz`). Each seed is named for
what it holds; the bytes follow the target's own reading of its input."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))

C, EN, DE, FF = range(4)  # the locales, by the first byte's low two bits
TEXT, BINARY, TIME = 0, 4, 8  # the conversion, by the first byte's next bits


def conversions():
    texts = [("number", C, b"12.5"), ("blanks_sign_exponent", C, b"  -3.5E+2 "), ("empty", C, b""),
             ("letters", C, b"abc"), ("too_large", C, b"1e309"), ("tiny", C, b"1e-400"),
             ("int_overflow", C, b"32768"), ("int_half_even", C, b"2.5"), ("long_range", C, b"2147483648"),
             ("twenty_digits", C, b"12345678901234567890"), ("arabic_digits", C, "١٢٣".encode()),
             ("control", C, b"1\x002"), ("comma_en", EN, b"1,5"), ("comma_de", DE, b"1,5"),
             ("point_de", DE, b"1.5"), ("time_ff", FF, b"12"), ("minus_zero", C, b"-0"),
             ("long", C, b"9" * 400)]
    out = {"text_" + n: bytes([TEXT + loc]) + t for n, loc, t in texts}
    for n, f, d in [("zeros", 0.0, 0.0), ("halves", 2.5, -3.5), ("edges", 2147483647.5, 3.5e38),
                    ("inf_nan", float("inf"), float("nan")), ("tiny", 1e-45, 1e-320)]:
        out["binary_" + n] = bytes([BINARY]) + struct.pack("<fd", f, d)
    for n, loc, h, m, s, inday in [("noon", C, 12, 0, 0, 1), ("last_second", EN, 23, 59, 60, 1),
                                   ("out_of_day", C, 24, 61, -1, 0), ("ff_no_seconds", FF, 7, 5, 9, 1),
                                   ("de", DE, 0, 0, 0, 1)]:
        out["time_" + n] = bytes([TIME + loc]) + struct.pack("<iiiB", h, m, s, inday)
    return out


def tip_field():
    return {"empty": b"", "short": b"Nimbet Note", "exactly_64": b"x" * 64, "longer": b"tip " * 40,
            "code_page": "€äöü ß ‘quotes’ – …".encode(), "outside": "漢字 Ω ❤".encode(),
            "pair": "😀 and 😀".encode(), "invalid_utf8": b"\xff\xfe\xc3(\xe2\x82", "nul": b"a\x00b"}


# Tray steps: (op, argument); op 0-4 a mouse action (0 move, 1 left down,
# 2 up, 3 double, 4-6 right, 7-8 middle), 5 clock steps of 8 ms, 6 menu, 7 shown.
def tray_messages():
    down, up, dbl, rdown, rup = 1, 2, 3, 4, 5
    seqs = {
        "click_then_wait": [(0, down), (0, up), (5, 80)],
        "double_click": [(0, down), (0, up), (0, dbl), (0, up), (5, 100)],
        "right_click_menu_on": [(6, 1), (0, rdown), (0, rup), (5, 10)],
        "hidden_then_clicked": [(7, 0), (0, down), (0, up), (7, 1), (0, down), (0, up), (5, 255)],
        "up_without_down": [(0, up), (0, up), (5, 70), (0, dbl)],
        "moves": [(0, 0)] * 20 + [(5, 1)],
    }
    return {n: bytes(b for step in s for b in step) for n, s in seqs.items()}


# Property-bag steps: name index, then a value and a default (kind byte, then
# its bytes: 1 text with its length, 2 int16, 3 int32, 4 the icon, 5 no picture).
def property_bag():
    def text(s):
        return bytes([1, len(s)]) + s
    empty = bytes([0])
    tip, visible, icon = 0, 1, 3
    seqs = {
        "tip_text": bytes([tip]) + text(b"Hello") + empty + empty,
        "tip_default": bytes([tip]) + text(b"") + text(b"") + empty,
        "visible_true": bytes([visible]) + bytes([2]) + struct.pack("<h", -1) + bytes([2, 0, 0]) + empty,
        "visible_as_text": bytes([visible]) + text(b"yes") + empty + empty,
        "icon": bytes([icon, 4, 5]) + empty,
        "icon_none": bytes([icon, 5, 4]) + empty,
        "long_as_tip": bytes([tip, 3]) + struct.pack("<i", 70000) + empty + empty,
    }
    return seqs


for target, seeds in [("conversions", conversions()), ("tip_field", tip_field()),
                      ("tray_messages", tray_messages()), ("property_bag", property_bag())]:
    d = os.path.join(here, "corpus", target)
    os.makedirs(d, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(d, "seed_" + name), "wb") as f:
            f.write(data)

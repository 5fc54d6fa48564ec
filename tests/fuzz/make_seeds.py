#!/usr/bin/env python3
"""Writes the hand-made seeds of each fuzz target into tests/fuzz/corpus/TARGET
(the fuzzer adds its own finds there in `make fuzz`). Each seed is named for
what it holds; the bytes follow the target's own reading of its input."""
import json
import os
import re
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


def recorded(prefix):
    """The recordings of record_desks.py whose names start with prefix."""
    d = os.path.join(here, "recorded")
    found = []
    for name in sorted(os.listdir(d)) if os.path.isdir(d) else []:
        if name.startswith(prefix) and name.endswith(".json"):
            with open(os.path.join(d, name)) as f:
                found.append((name[len(prefix):-len(".json")].lstrip("-"), json.load(f)))
    return found


# One-program channel steps: op, connection, then for a write its piece
# (length, bytes); op 0 connects, 1 writes, 3 ends the writing, 4 closes, 5
# turns the holder's event loop.
def single_instance():
    OPEN, WRITE, END, CLOSE, TURN = 0, 1, 3, 4, 5

    def write(c, data):
        return bytes([WRITE, c, len(data)]) + data

    seeds = {}
    for _, rec in recorded("single_instance"):
        written = [bytes.fromhex(h) for h in rec["written"]]
        for start, data in zip(rec["starts"], written):
            name = re.sub(r"[^a-z]+", "_", start.lower()).strip("_")
            seeds["recorded_" + name] = bytes([OPEN, 0]) + write(0, data) + bytes([TURN, 0])
            seeds["recorded_%s_in_pieces" % name] = bytes([OPEN, 0]) + b"".join(
                write(0, data[i:i + 1]) + bytes([TURN, 0]) for i in range(len(data)))
            seeds["recorded_%s_then_gone" % name] = bytes([OPEN, 0]) + write(0, data) + bytes([CLOSE, 0, TURN, 0])
        together = b"".join(bytes([OPEN, 0]) for _ in written)
        together += b"".join(write(i, data) for i, data in enumerate(written)) + bytes([TURN, 0])
        seeds["recorded_all_at_once"] = together
    hand = {"unknown": b"help\n", "too_long": b"a" * 70, "crlf": b"restore\r\n", "empty_line": b"\n",
            "two_lines": b"restore\nquit\n", "nul": b"quit\0\n", "no_line": b"restore"}
    for name, data in hand.items():
        seeds[name] = bytes([OPEN, 0]) + write(0, data) + bytes([END, 0, TURN, 0])
    seeds["silent_then_ended"] = bytes([OPEN, 0, END, 0, TURN, 0])
    return seeds


# Status-notifier steps: a byte whose low three bits are zero sets the menu
# (count, then each entry's byte); any other is followed by a call: the member
# (its number; the top bit for arguments of any kind), then its arguments.
SNI_MEMBERS = ["Activate", "SecondaryActivate", "ContextMenu", "Scroll", "GetLayout", "GetGroupProperties",
               "GetProperty", "Event", "EventGroup", "AboutToShow", "AboutToShowGroup", "Get", "GetAll", "Set",
               "Introspect", "ProvideXdgActivationToken"]
SNI_NAMES = ["label", "enabled", "type", "children-display", "visible", "icon-name"]
SNI_EVENTS = ["clicked", "opened", "closed", "hovered"]
SNI_ITEM_PROPERTIES = ["Category", "Id", "Title", "Status", "WindowId", "IconName", "IconPixmap", "ToolTip",
                       "ItemIsMenu", "Menu"]
SNI_MENU_PROPERTIES = ["Version", "TextDirection", "Status", "IconThemePath"]


def sni_id(i):
    return bytes([i + 1]) if -1 <= i <= 10 else bytes([0xF0]) + struct.pack("<i", i)


def sni_text(pool, value):
    if value in pool:
        return bytes([pool.index(value)])
    data = value.encode()[:255]
    return bytes([len(pool), len(data)]) + data


def sni_call(call):
    """One recorded call in the target's steps, or None for one it does not make."""
    member, args = call["member"], call["args"]
    if member not in SNI_MEMBERS:
        return None
    on_item = call["interface"] == "org.kde.StatusNotifierItem" or call["path"] == "/StatusNotifierItem"
    i = SNI_MEMBERS.index(member)
    out = bytes([1, i])
    values = [v for _, v in args]
    ints = [int(v) for t, v in args if t in ("int32", "uint32")]
    strings = [v for t, v in args if t == "string"]
    if i >= SNI_MEMBERS.index("Get"):
        out += bytes([1 if on_item or (strings and strings[0] == "org.kde.StatusNotifierItem") else 0])
    if member in ("Activate", "SecondaryActivate", "ContextMenu"):
        out += b"".join(struct.pack("<h", max(-32768, min(32767, v))) for v in (ints + [0, 0])[:2])
    elif member == "Scroll":
        out += struct.pack("<bB", max(-128, min(127, (ints or [0])[0])), 1 if "vertical" in values else 0)
    elif member == "GetLayout":
        parent, depth = (ints + [0, -1])[:2]
        out += sni_id(parent) + bytes([(depth + 1) % 4]) + bytes([len(strings)])
        out += b"".join(sni_text(SNI_NAMES, n) for n in strings)
    elif member == "GetGroupProperties":
        out += bytes([len(ints)]) + b"".join(sni_id(v) for v in ints) + bytes([len(strings)])
        out += b"".join(sni_text(SNI_NAMES, n) for n in strings)
    elif member == "GetProperty":
        out += sni_id((ints or [0])[0]) + bytes([1]) + sni_text(SNI_NAMES, (strings or ["label"])[0])
    elif member == "Event":
        out += sni_id((ints or [0])[0]) + sni_text(SNI_EVENTS, (strings or ["clicked"])[0])
        out += struct.pack("<H", (ints or [0])[-1] & 0xFFFF)
    elif member == "EventGroup":
        # Each event a struct: its id, its name, its data, its time.
        events, current = [], None
        for t, v in args:
            if t == "struct":
                current = [None, None]
                events.append(current)
            elif current is not None and t == "int32" and current[0] is None:
                current[0] = int(v)
            elif current is not None and t == "string" and current[1] is None:
                current[1] = v
        events = [(i or 0, e or "clicked") for i, e in events]
        out += bytes([len(events)]) + b"".join(sni_id(v) + sni_text(SNI_EVENTS, e) for v, e in events)
    elif member == "AboutToShow":
        out += sni_id((ints or [0])[0])
    elif member == "AboutToShowGroup":
        out += bytes([len(ints)]) + b"".join(sni_id(v) for v in ints)
    elif member in ("Get", "Set"):
        pool = SNI_ITEM_PROPERTIES if on_item or strings[:1] == ["org.kde.StatusNotifierItem"] else SNI_MENU_PROPERTIES
        name = strings[1] if len(strings) > 1 else ""
        out += bytes([pool.index(name) if name in pool else len(pool)])
        if member == "Set":
            out += bytes([0]) + struct.pack("<i", 1)
    elif member == "ProvideXdgActivationToken":
        token = (strings or [""])[0].encode()[:40]
        out += bytes([len(token)]) + token
    return out


def status_notifier():
    seeds = {}
    for kind, rec in recorded("status_notifier"):
        steps = [c for c in (sni_call(call) for call in rec["calls"]) if c]
        if steps:
            seeds["recorded_" + kind] = b"".join(steps)
            # The same host with the program's menu changed under it between calls.
            seeds["recorded_%s_menu_changes" % kind] = b"".join(
                s + (bytes([0, 5, 0, 1, 3, 2, 8]) if n % 3 == 2 else b"") for n, s in enumerate(steps))
    menu = bytes([0, 4, 0, 1, 3, 2])
    seeds["layout_after_new_menu"] = menu + bytes([1, 4]) + sni_id(0) + bytes([0, 0])
    seeds["click_separator_and_past_end"] = bytes([1, 7]) + sni_id(3) + bytes([0, 0, 0]) + bytes([1, 7]) + sni_id(9) \
        + bytes([0, 0, 0])
    seeds["group_with_unknown"] = bytes([1, 8, 3]) + sni_id(1) + bytes([0]) + sni_id(40) + bytes([0]) + sni_id(0) \
        + bytes([1])
    seeds["write_title"] = bytes([1, 13, 1, 2, 2, 5]) + b"title"
    seeds["wrong_arguments"] = bytes([1, 0x80 + 4, 2, 2, 3, 65, 66, 67, 0, 1, 2, 3, 4])
    return seeds


# Display: the screens (count, then x, y, width - 200, height - 200 as 16-bit
# values), the twips a pixel (index), four windows (framed and mapped bits,
# then x, y as signed 16-bit values and width - 1, height - 1), then steps: op,
# window, and the op's bytes. Op 0 writes a root property, 1 a window's, 3 maps,
# 4 unmaps, 7 changes the screens, 8 lets a burst settle. A property: its kind
# (type; 0x40 format 8, 0x80 format 16), its count, then each value (one byte:
# that times 8; 0xE0 and four bytes: any).
ROOT_ATOMS = ["_NET_WORKAREA", "_NET_CURRENT_DESKTOP", "_NET_SUPPORTED", "_GTK_WORKAREAS_D0", "_GTK_WORKAREAS_D1",
              "_GTK_WORKAREAS_D2", "_GTK_WORKAREAS_D3"]
WINDOW_ATOMS = ["_NET_WM_STRUT_PARTIAL", "_NET_WM_STRUT"]
TYPES = {"CARDINAL": 0, "ATOM": 3, "WINDOW": 4, "STRING": 5}


def display_property(type_name, fmt, data):
    kind = TYPES.get(type_name, 5) | {8: 0x40, 16: 0x80, 32: 0}[fmt]
    if fmt == 32:
        values = list(struct.unpack("<%dI" % (len(data) // 4), data))
    else:
        data = data + b"\0" * (-len(data) % 4)
        values = list(struct.unpack("<%dI" % (len(data) // 4), data))
    values = values[:19]
    out = bytes([kind, len(values)])
    for v in values:
        out += bytes([v // 8]) if v % 8 == 0 and v // 8 < 0xE0 else bytes([0xE0]) + struct.pack("<I", v)
    return out


def display_screens(screens):
    return bytes([len(screens) - 1]) + b"".join(
        struct.pack("<HHHH", x, y, max(0, w - 200), max(0, h - 200)) for x, y, w, h in screens[:3])


def display():
    seeds = {}
    SETTLE = bytes([8, 0])
    for kind, rec in recorded("display"):
        panels = rec["panels"][:4]
        head = display_screens(rec["screens"]) + bytes([0])
        for n in range(4):
            if n < len(panels):
                x, y, w, h = panels[n]["geometry"]
                head += bytes([(1 if panels[n]["framed"] else 0) | 2]) + struct.pack("<hhHH", x, y, w - 1, h - 1)
            else:
                head += bytes([0]) + struct.pack("<hhHH", 0, 0, 99, 99)
        writes = b""
        for name, (t, fmt, data) in rec["root"].items():
            if name in ROOT_ATOMS:
                writes += bytes([0, 0, ROOT_ATOMS.index(name)]) + display_property(t, fmt, bytes.fromhex(data))
        for n, p in enumerate(panels):
            for name, (t, fmt, data) in p["props"].items():
                writes += bytes([1, n, WINDOW_ATOMS.index(name)]) + display_property(t, fmt, bytes.fromhex(data))
        seeds["recorded_" + kind] = head + writes + SETTLE
        # The desk holding still: everything written again as it was.
        seeds["recorded_%s_written_again" % kind] = head + writes + SETTLE + writes + SETTLE
        # The panel gone and back.
        seeds["recorded_%s_panel_restarted" % kind] = head + writes + SETTLE + bytes([4, 0]) + SETTLE \
            + bytes([3, 0]) + writes + SETTLE
        # The screens changed to the other desks' and back.
        seeds["recorded_%s_screens_change" % kind] = head + writes + SETTLE + bytes([7, 0]) \
            + display_screens([[0, 0, 1280, 800], [1280, 0, 1024, 768]]) + SETTLE + bytes([7, 0]) \
            + display_screens(rec["screens"]) + SETTLE
    return seeds


for target, seeds in [("conversions", conversions()), ("tip_field", tip_field()),
                      ("tray_messages", tray_messages()), ("property_bag", property_bag()),
                      ("single_instance", single_instance()), ("status_notifier", status_notifier()),
                      ("display", display())]:
    d = os.path.join(here, "corpus", target)
    os.makedirs(d, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(d, "seed_" + name), "wb") as f:
            f.write(data)

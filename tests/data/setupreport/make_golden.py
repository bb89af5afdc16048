#!/usr/bin/env python3
"""Makes the configuration blocks and the expected HTML reports of the
configuration report test, each report written out here from the report's
layout on its own (not by the program), so that the test compares two
independent writings of the same page.

Each case gives <name>.blk (the whole 5,260-byte configuration block in host
order, as the view holds it) and <name>.htm (the report expected of it for
the case's model and variant, with the code page CP1252 and the built-in
English words). Run from this folder: python3 make_golden.py
"""
import random
import struct

SYSTEM, CAMERA, STATUS = 8, 8 + 1024, 8 + 1024 + 4096
BLOCK_SIZE = STATUS + 132

# cameras, audio inputs, sensors, alarm outputs by (model, variant)
MODELS = {
    (3, 0): (16, 4, 16, 8), (3, 1): (8, 8, 16, 8),
    (7, 0): (4, 2, 4, 2), (7, 1): (4, 2, 4, 2),
    (8, 0): (16, 8, 4, 2), (8, 1): (8, 8, 4, 2),
    (9, 0): (16, 4, 16, 8), (9, 1): (8, 8, 16, 8),
}

PTZ = ["N/A", "PELCO D-Type Control", "PANASONIC WV-CS850", "SAMSUNG SCC-641", "TOA CC551", "LILIN FastDome",
       "ELMO PTC-200C", "CANON VC-C4/VC-C50i", "VICTOR TK-S576", "HITRON Fastrax-II", "ULTRAK KD6",
       "AD Super Dome700", "FINEST CRR-1600", "TOA C-SC50A/CS80", "HONEYWELL HRX-2000", "VICON V1311RB",
       "SAMSUNG SPD 1600", "IKEGAMI PCS-70", "BOSCH LTC-0285", "SIMAC FastDome", "NICECAM MP-1000",
       "HONEYWELL VCLTP", "SUNGJIN RX 2000/3000", "MIKAMI PTC-103HU", "JVC TK-676E", "IKEGAMI PCS-358",
       "PELCO P-Type(Covi)", "DMP23-H2", "D-MAX DSC230S", "NEWBORN SPEED DOME", "AD SPEED DOME",
       "Honeywell ScanDomeII", "SENSORMATIC SpeedDome", "LG Multix"]


class Block:
    def __init__(self):
        self.b = bytearray(BLOCK_SIZE)

    def put(self, base, off, fmt, value):
        struct.pack_into("<" + fmt, self.b, base + off, value)

    def get(self, base, off, fmt):
        return struct.unpack_from("<" + fmt, self.b, base + off)[0]

    def text(self, base, off, data):
        self.b[base + off:base + off + len(data)] = data

    def field(self, base, off, width):
        raw = bytes(self.b[base + off:base + off + width])
        return raw.split(b"\0", 1)[0]

    # shorthands
    def sys(self, off, fmt="B"):
        return self.get(SYSTEM, off, fmt)

    def cam(self, off, fmt="B"):
        return self.get(CAMERA, off, fmt)

    def st(self, off, fmt="B"):
        return self.get(STATUS, off, fmt)


def make_block(seed, model, ntsc, raid):
    r = random.Random(seed)
    k = Block()
    # Reserved and unused bytes hold noise; the report must not show them.
    for i in range(8, BLOCK_SIZE):
        k.b[i] = r.randrange(256)
    P = k.put
    # --- status part
    k.text(STATUS, 0, bytes([0x00, 0x1A, 0xB2]))
    flags = 0x1000 | 0x4000 | 0x80 | (0x10000 if raid else 0)
    if seed % 2:
        flags = 0x2000 | (0x10000 if raid else 0)
    P(STATUS, 4, "I", flags)
    P(STATUS, 8, "B", 0x12)            # revision 2.2
    P(STATUS, 10, "B", 1 if ntsc else 0)
    P(STATUS, 11, "B", 0x21)
    P(STATUS, 12, "B", 0b00110111)     # disks present
    P(STATUS, 13, "B", 0b00000111)     # mirror members present
    P(STATUS, 14, "B", 0b00000010)     # SMART alert on disk 1
    P(STATUS, 15, "B", 0b00100000)     # error on disk 5
    for d in range(8):
        P(STATUS, 16 + 4 * d, "I", (d + 1) * 250_000_000 + 123)
        P(STATUS, 48 + 4 * d, "I", (d + 1) * 40_000_000 + 999_999)
    P(STATUS, 80, "H", 0xA5C3)
    P(STATUS, 82, "H", 0x0F0F)
    P(STATUS, 84, "H", 0x8001)
    P(STATUS, 86, "H", 0x0082)
    P(STATUS, 89, "B", 0x05)
    P(STATUS, 90, "H", 0x3C3C)
    P(STATUS, 99, "b", -5)
    P(STATUS, 100, "b", 41)
    P(STATUS, 101, "b", 0)
    P(STATUS, 102, "B", 100)
    if seed % 3 == 2:
        P(STATUS, 113, "B", 0)          # no recording
    else:
        for off, v in zip(range(105, 115), [7, 59, 3, 23, 1, 31, 2, 12, 55, 56]):
            P(STATUS, off, "B", v)
    P(STATUS, 115, "B", 6)
    P(STATUS, 117, "B", 0x0D if seed % 2 == 0 else 0)
    # --- system part
    P(SYSTEM, 0, "H", model << 8)
    P(SYSTEM, 3, "B", 42)
    for off, ip in [(4, 0xC0A8010A), (8, 0xC0A80101), (12, 0xFFFFFF00), (16, 0), (20, 0x0A000001), (24, 0x7F000001),
                    (28, 0x01020304)]:
        P(SYSTEM, off, "I", ip)
    P(SYSTEM, 32, "B", seed % 2)
    P(SYSTEM, 33, "B", [0, 1, 2, 3, 7][seed % 5])
    P(SYSTEM, 34, "h", [-300, 0, 540, 345, -720][seed % 5])
    for n in range(15):
        base = 36 + 24 * n
        if n in (1, 4, 14):
            k.text(SYSTEM, base + 4, b"\0" * 8)
            continue
        rights = r.randrange(1 << 32)
        if n == 0:
            rights = 0xFFFFFFFF
        if n == 2:
            rights = 0                  # no rights at all
        if n == 3:
            rights = 0x00F700FF & ~0x80  # time limit off, limit stored
        P(SYSTEM, base, "I", rights)
        names = {0: b"admin\0\0\0", 2: b"EightChr", 5: b"a<b>&\"c\0", 6: b"caf\xe9\0\0\0\0"}
        k.text(SYSTEM, base + 4, names.get(n, b"user%02d\0" % n))
        k.text(SYSTEM, base + 12, b"97531864")
        P(SYSTEM, base + 20, "H", [0xFFFF, 0x0000, 0x00F5, 0x8001][n % 4])
        P(SYSTEM, base + 22, "H", [0x0F0F, 0xFFFF, 0x0000, 0x1234][n % 4])
        P(SYSTEM, 652 + 4 * n, "I", [0xFFFFFF, 0x00FF00F0, 0, 0xFF000001][n % 4])
    k.text(SYSTEM, 396, b"Gate & <Yard>123" if seed % 2 else b"Warehouse\0\0\0\0\0\0\0")
    for day in range(7):
        for hour in range(24):
            P(SYSTEM, 412 + day * 24 + hour, "B", 0 if seed % 3 == 1 else (day + hour) % 10)
    P(SYSTEM, 580, "B", seed % 2)
    P(SYSTEM, 581, "B", 1)
    P(SYSTEM, 582, "H", [0, 32767, 8, 15, 22, 31, 183, 3, 36][seed % 9])
    P(SYSTEM, 584, "B", [0, 3, 5, 10, 60][seed % 5])
    P(SYSTEM, 585, "B", [0, 1, 2, 5, 9][seed % 5])
    P(SYSTEM, 587, "B", seed % 2)
    k.text(SYSTEM, 588, b"installer@example.com".ljust(40, b"\0") if seed % 2 else b"x" * 40)
    for i, ip in enumerate([0, 0x0A0A0A0A, 0, 0xFEDCBA98]):
        P(SYSTEM, 628 + 4 * i, "I", ip)
    P(SYSTEM, 644, "H", [0, 25, 50, 150, 200, 1000, 3450, 4500, 10000, 77][seed % 10])
    P(SYSTEM, 646, "H", 0 if seed % 2 else 5000)
    P(SYSTEM, 648, "B", (seed + 1) % 2)
    P(SYSTEM, 649, "B", [0, 1, 4][seed % 3])
    # --- camera part
    for n in range(16):
        P(CAMERA, 8 * n, "B", [1, 2, 3, 4, 7, 16, 30, 120][(n + seed) % 8])
        P(CAMERA, 8 * n + 1, "B", (n + seed) % 9)
        P(CAMERA, 8 * n + 4, "B", n % 2)
        P(CAMERA, 8 * n + 5, "B", [0x11, 0x02, 0x13, 0x14, 0x09, 0x0A, 0x10, 0x1F][(n + seed) % 8])
        P(CAMERA, 8 * n + 6, "B", [255, 0, 1, 3][n % 4])
        full = 330 if ntsc else 396
        P(CAMERA, 128 + 80 * n, "H", [full, 100, full, 396 if ntsc else 330][n % 4])
        P(CAMERA, 130 + 80 * n, "B", n % 9)
        P(CAMERA, 1408 + n, "B", [0, 1, 2, 5][n % 4])
        P(CAMERA, 1424 + n, "B", [0, 1, 2, 3][(n + 1) % 4])
        P(CAMERA, 1568 + n, "B", [255, 0, 1, 2, 8, 40][n % 6])
        P(CAMERA, 1588 + 4 * n, "B", n % 2)
        P(CAMERA, 1589 + 4 * n, "B", [0, 26, 128, 255, 77][n % 5])
        P(CAMERA, 1590 + 4 * n, "B", [0, 71, 127, 200][n % 4])
        P(CAMERA, 1591 + 4 * n, "B", [64, 11, 12, 127][n % 4])
        labels = {0: b"Front Door\0\0\0\0\0\0", 1: b"<script>alert(1)", 2: b"SixteenCharsLong", 3: b"Caf\xe9 & Bar\0\0\0\0\0\0",
                  4: b"\0" * 16}
        k.text(CAMERA, 1652 + 16 * n, labels.get(n, (b"Camera %d" % (n + 1)).ljust(16, b"\0")))
        P(CAMERA, 1908 + n, "B", [0, 1, 33, 34, 12][n % 5])
        P(CAMERA, 1924 + n, "B", (n * 7) % 100)
        P(CAMERA, 1940 + n, "B", [0, 1, 2, 3][n % 4])
        P(CAMERA, 2128 + 2 * n, "H", [0, 1, 0x82, 0xAB][n % 4])
        P(CAMERA, 2160 + n, "B", [255, 0, 2, 12, 24, 100][n % 6])
    for s in range(16):
        P(CAMERA, 1956 + 2 * s, "H", [0, 3, 0x81][s % 3])
        P(CAMERA, 1988 + 2 * s, "H", [0, 0xFFFF, 0x0A0B][s % 3])
        P(CAMERA, 2020 + s, "B", [2, 255, 0, 11, 12][s % 5])
        P(CAMERA, 2036 + s, "B", [255, 0, 15, 128][s % 4])
        P(CAMERA, 2052 + s, "B", [3, 255, 9][s % 3])
        P(CAMERA, 2076 + s, "B", [0xFF, 2, 0x80, 15][s % 4])
        P(CAMERA, 2092 + s, "B", s % 9)
        P(CAMERA, 3636 + s, "B", (s + 4) % 9)
    P(CAMERA, 2068, "H", 0x5A5A)
    P(CAMERA, 2070, "H", 0x0003)
    P(CAMERA, 2072, "H", 0xC00C)
    P(CAMERA, 2074, "H", 0x0101)
    P(CAMERA, 1584, "H", 0x96E1)
    for off, v in [(2176, 0x0001), (2178, 0x8002), (2180, 0x00F0), (2182, 0x0F00), (2184, 0xF000)]:
        P(CAMERA, off, "H", v)
    for e in range(3):
        P(CAMERA, 2188 + 2 * e, "H", [0, 2, 0xFF][e])
        P(CAMERA, 2204 + e, "B", [255, 0, 6][e])
    P(CAMERA, 2212, "B", 0b101)
    P(CAMERA, 2213, "B", 0b010)
    P(CAMERA, 2214, "B", 0b100)
    emails = [b"alarm@example.com", b"", b"a" * 40, b"x<y>@example.com", b"last@example.com"]
    for m, e in enumerate(emails):
        k.text(CAMERA, 2216 + 40 * m, e.ljust(40, b"\0"))
    for d, num in enumerate([b"0123456789", b"1,2,3", b"9" * 24]):
        k.text(CAMERA, 2416 + 24 * d, num.ljust(24, b"\0"))
    for j in range(57):
        P(CAMERA, 2488 + 20 * j + 2, "H", (j * 3) % 100)
        for c in range(16):
            P(CAMERA, 2488 + 20 * j + 4 + c, "B", [c, (j + c) % 16, 0xF3, 0x10][(j + c) % 4])
    P(CAMERA, 3630, "B", seed % 2)
    P(CAMERA, 3634, "B", (seed + 1) % 2)
    P(CAMERA, 3632, "H", [1, 60, 600, 45][seed % 4])
    return k


# ---------------------------------------------------------------- the page

def esc(raw):
    """DVR bytes as page text (CP1252: every byte but 0x81, 0x8D, 0x8F,
    0x90, 0x9D is defined; controls become '?')."""
    out = []
    for c in raw:
        if c in (0x81, 0x8D, 0x8F, 0x90, 0x9D) or c < 0x20 or c == 0x7F:
            out.append(b"?")
        elif c == ord("&"):
            out.append(b"&amp;")
        elif c == ord("<"):
            out.append(b"&lt;")
        elif c == ord(">"):
            out.append(b"&gt;")
        elif c == ord('"'):
            out.append(b"&quot;")
        else:
            out.append(bytes([c]))
    return b"".join(out).decode("latin-1")


def onoff(v):
    return "On" if v else "Off"


def bit(mask, n):
    return (mask >> n) & 1


def duration(seconds):
    if seconds == -1:
        return "INF"
    if seconds == 0:
        seconds = 1
    if seconds > 59:
        return "%dm" % (seconds // 60)
    return "%ds" % seconds


def dur5(v):
    return duration(-1 if v == 255 else v * 5)


def speed(v):
    if v > 3:
        return "%d" % (v // 4)
    if v == 1:
        return "1/4"
    return "1/2"


def rate(v):
    if v == 255:
        return "Buf"
    if v == 0:
        return "Off"
    return speed(v)


def s8(v):
    return v - 256 if v > 127 else v


def input_number(v):
    v = s8(v)
    return "Off" if v == -1 else "#%d" % (v + 1)


def channel(v):
    v = s8(v)
    return "Off" if v < 0 else "%d" % (v + 1)


def hex_or_off(v, digits):
    return "Off" if v == 0 else ("0x%0" + str(digits) + "X") % v


def preset(cam, a, b):
    return "Off" if cam & 0x80 else "%d : %d / %d" % (cam + 1, a + 1, b + 1)


def ranges(first, all_mask, mask):
    if mask == all_mask:
        return "*"
    parts, n = [], 0
    while n < 32:
        if bit(mask, n):
            m = n
            while m + 1 < 32 and bit(mask, m + 1):
                m += 1
            parts.append("%d" % (first + n) if m == n else "%d-%d" % (first + n, first + m))
            n = m + 1
        else:
            n += 1
    return ",".join(parts)


def disk_text(k, d):
    if not bit(k.st(12), d):
        return "N/A"
    size = k.st(16 + 4 * d, "I") // 1000000
    if bit(k.st(15), d):
        return "%dGB (Error)" % size
    if bit(k.st(14), d):
        return "%dGB (SMART Alert)" % size
    return "%dGB (%dGB free)" % (size, k.st(48 + 4 * d, "I") // 1000000)


def mirrored_text(k, d):
    partner = d + 2 if d < 2 else d - 2
    present, smart, error = k.st(13), k.st(14), k.st(15)
    if not bit(present, d):
        return "N/A (RAID-1)" if bit(present, partner) else "N/A"
    if bit(error, d):
        if bit(smart, d):
            return "Error (SMART Alert)"
        return "Error (RAID-1)" if bit(present, partner) else "Error"
    first = d & 1
    size = k.st(16 + 4 * first, "I") // 1000000
    if bit(smart, d):
        return "%dGB (SMART Alert)" % size
    if d < 2 or not bit(present, partner) or bit(smart, partner) or bit(error, partner):
        return "%dGB (%dGB free)" % (size, k.st(48 + 4 * first, "I") // 1000000)
    return "%dGB (RAID-1)" % size


def ip(v):
    return "%d.%d.%d.%d" % (v >> 24, (v >> 16) & 255, (v >> 8) & 255, v & 255)


def report(k, model, variant):
    cams, audio, sensors, outputs = MODELS[(model, variant)]
    ntsc = k.st(10) != 0
    flags = k.st(4, "I")
    o = []
    w = o.append
    w("<html>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">\n")
    w("<style>\n <!--\n")
    for rule in [
        " table{border:none;border-collapse:collapse;font-family:Microsoft Sans Serif;font-size:12;text-align:center}",
        " tr{align=center}",
        " td{border:solid gray 1}",
        " .s1{background:#E0E0E0}",
        " .s2{border:none}",
        " .b1{border-right-style:dashed}",
        " .b2{border-bottom-style:dashed}",
        " .b3{border-right-style:dashed;border-bottom-style:dashed}",
        " .r1{border-top-width:2;border-left-width:2;border-bottom-width:2;border-right-style:dashed;}",
        " .r2{border-top-width:2;border-right-width:2;border-bottom-width:2}",
        " .r3{border-top-width:2;border-left-width:2;border-right-width:2;border-bottom-style:dashed;}",
        " .r4{border-left-width:2;border-right-width:2;border-bottom-width:2}",
    ]:
        w(rule + "\n")
    w(" //-->\n</style>\n<body bgcolor=white text=black lang=EN-US>\n")
    gap = "</table>\n<p></p><p></p><p></p>\n"

    def section(equals, name):
        w("<!" + "=" * equals + name + "->\n<center><hr width=800></center>\n<table align=center>\n")

    def widths(ws):
        w(" <tr height=0>" + "".join("<td width=%d class=s2></td>" % x for x in ws) + "</tr>\n")

    def title(span, text, blank=" "):
        w(blank + "<tr><td colspan=%d align=left class=s2>%s</td></tr>\n" % (span, text))

    def heads(hs, blank=" "):
        w(blank + "<tr>" + "".join("<td width=%d class=s1>%s</td>" % (x, t) for t, x in hs) + "</tr>\n")

    # 1. DVR Information
    section(61, "DVR Information")
    widths([98, 118, 28, 28, 28, 28, 28, 8, 18, 28, 28, 28, 28, 18, 8, 28, 28, 28, 28, 29])
    title(20, "DVR Information")
    rev = k.st(8)
    ver = k.st(11)
    w(" <tr><td colspan=2 class=s1>Version</td><td colspan=18>DVR  %d.%d.%d (Rev %d.%d)</td></tr>\n"
      % (ver >> 4, ver & 15, k.st(115), (rev >> 4) + 1, rev & 15))
    ok = lambda f: "OK" if flags & f else "N/A"
    w(" <tr><td colspan=2 rowspan=2 class=s1>Module</td><td colspan=6 class=s1>Audio</td><td colspan=6 class=s1>USB</td>"
      "<td colspan=6 class=s1>SCSI</td></tr>\n  <tr align=center><td colspan=6>%s</td><td colspan=6>%s</td>"
      "<td colspan=6>%s</td></tr>\n" % (ok(0x1000), ok(0x4000), ok(0x2000)))
    w(" <tr><td colspan=2 class=s1>MAC Address</td><td colspan=18>02-7A-C1-%02X-%02X-%02X  (%dMbps)</td></tr>\n"
      % (k.st(0), k.st(1), k.st(2), k.st(102)))
    w(" <tr><td colspan=2 class=s1>Temperature</td>")
    if flags & 0x80:
        w("<td colspan=6>%d</td><td colspan=6>%d</td><td colspan=6>%d</td></tr>\n" % (k.st(99, "b"), k.st(100, "b"), k.st(101, "b")))
    else:
        w("<td colspan=18>N/A</td></tr>\n")
    w(" <tr><td colspan=2 class=s1>Fan Status</td>")
    fans = k.st(117)
    if fans:
        names = {0: "N/A", 1: "Fail", 2: "Fail", 3: "OK"}
        w("<td colspan=6>%s</td><td colspan=6>%s</td><td colspan=6>%s</td></tr>\n"
          % tuple(names[(fans >> (2 * i)) & 3] for i in range(3)))
    else:
        w("<td colspan=18>N/A</td></tr>\n")
    w(" <tr><td colspan=2 class=s1>VGA Mode</td><td colspan=18>%s</td></tr>\n" % ("NTSC" if ntsc else "PAL"))
    w(" <tr><td colspan=2 class=s1>Record File</td>")
    if k.st(113):
        s = lambda o: k.st(o)
        w("<td colspan=18>%04d/%02d/%02d   %02d:%02d  ~  %04d/%02d/%02d   %02d:%02d</td></tr>\n"
          % (s(113) + 1970, s(111), s(109), s(107), s(105), s(114) + 1970, s(112), s(110), s(108), s(106)))
    else:
        w("<td colspan=18>N/A</td></tr>\n")
    raid = bool(flags & 0x10000)
    w(" <tr><td class=s1>HDD</td>" if model in (8, 9) else " <tr><td rowspan=2 class=s1>HDD</td>")
    if model == 7:
        t = (lambda d: mirrored_text(k, d)) if raid else (lambda d: disk_text(k, d))
        c3, c4 = (" class=r3", " class=r4") if raid else ("", "")
        w("<td class=s1>Internal</td><td colspan=4%s>%s</td><td colspan=5></td><td colspan=5></td><td colspan=4></td></tr>\n"
          % (c3, t(0)))
        w("  <tr><td class=s1>Removable</td><td colspan=4%s>%s</td><td colspan=5></td><td colspan=5></td><td colspan=4></td></tr>\n"
          % (c4, t(2)))
    else:
        if raid:
            w("<td class=s1>Internal</td><td colspan=4 class=r1>%s</td><td colspan=5 class=r2>%s</td>"
              "<td colspan=5 class=r1>%s</td><td colspan=4 class=r2>%s</td></tr>\n"
              % tuple(mirrored_text(k, d) for d in (0, 2, 1, 3)))
        else:
            w("<td class=s1>Internal</td><td colspan=4>%s</td><td colspan=5>%s</td><td colspan=5>%s</td><td colspan=4>%s</td></tr>\n"
              % tuple(disk_text(k, d) for d in range(4)))
        if model not in (8, 9):
            w("  <tr><td class=s1>External</td><td colspan=4>%s</td><td colspan=5>%s</td><td colspan=5>%s</td><td colspan=4>%s</td></tr>\n"
              % tuple(disk_text(k, d) for d in range(4, 8)))
    w(" <tr><td rowspan=7 class=s1>I/O State</td><td class=s1>Channel</td>")
    for ch in range(1, 17):
        w(("<td colspan=2 class=s1>%d</td>" if ch in (6, 11) else "<td class=s1>%d</td>") % ch)
    for name, mask, count in [("Camera Input", k.st(80, "H"), cams), ("Record Video", k.st(90, "H"), cams),
                              ("Record Audio", k.st(89), audio), ("Motion Detection", k.st(82, "H"), cams),
                              ("Sensor Input", k.st(84, "H"), sensors), ("Alarm Output", k.st(86, "H"), outputs)]:
        w("\n  <tr><td class=s1>%s</td>" % name)
        for ch in range(1, 17):
            w("<td colspan=2>" if ch in (6, 11) else "<td>")
            if ch <= count:
                w("O" if bit(mask, ch - 1) else "X")
            w("</td>")
    w("\n")

    # 2. Record Information
    w(gap)
    section(58, "Record Information")
    title(11, "Record Information", "")
    heads([("CH", 47)] + [(t, 62) for t in ["Mode", "Event", "Res.", "Comp.", "FPS", "Audio", "Network", "M.Lev.", "M.Reg.", "Pre."]], "")
    full = 330 if ntsc else 396
    for n in range(cams):
        mode = k.cam(1408 + n)
        event = k.cam(1424 + n)
        res = k.cam(5 + 8 * n) & 15
        restext = {1: "QCIF", 2: "CIF", 3: "Half D1", 10: "QVGA"}.get(res, "D1")
        part = k.cam(4 + 8 * n) != 0 and k.cam(128 + 80 * n, "H") != full
        # Compression and motion sensitivity read as on the Record Setup page, 1 to 9.
        w(" <tr><td class=s1>%d</td><td>%s</td><td>%s</td><td>%s</td><td>%d</td><td>%s</td><td>%s</td><td>%s</td><td>%d</td>"
          "<td>%s</td><td>%s</td></tr>\n"
          % (n + 1, ["Off", "Man.", "Sch."][mode] if mode < 3 else "%d" % mode,
             ["Off", "MD", "Sens."][event] if event < 3 else "%d" % event, restext, k.cam(1 + 8 * n) + 1,
             speed(k.cam(8 * n)), input_number(k.cam(6 + 8 * n)), onoff(bit(k.cam(1584, "H"), n)),
             k.cam(130 + 80 * n) + 1, "Part" if part else "Full", rate(k.cam(1568 + n))))

    # 3. Camera Information
    w(gap)
    section(58, "Camera Information")
    title(9, "Camera Information")
    heads([("CH", 47), ("Bright", 62), ("Contr.", 62), ("Satur.", 62), ("AGC", 62), ("Controller", 157), ("Port", 47),
           ("ID", 47), ("Label", 127)])
    pct = lambda i: "%d%%" % (min(i, 10) * 10)
    for n in range(cams):
        ctl = k.cam(1908 + n)
        port = k.cam(1940 + n) - (0 if model == 7 else 1)
        w(" <tr><td class=s1>%d</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%d</td><td>%s</td></tr>\n"
          % (n + 1, pct(k.cam(1589 + 4 * n) // 25), pct(k.cam(1590 + 4 * n) // 12), pct(k.cam(1591 + 4 * n) // 12),
             onoff(k.cam(1588 + 4 * n)), PTZ[ctl] if ctl <= 33 else "?", {0: "Ext.", 1: "Int."}.get(port, "?"),
             k.cam(1924 + n), esc(k.field(CAMERA, 1652 + 16 * n, 16))))

    # 4. Sensor Information
    w(gap)
    section(58, "Sensor Information")
    title(11, "Sensor Information")
    heads([("CH", 47)] + [(t, 62) for t in ["Type", "Rec.", "Dur.", "Disp.", "Spot", "Pre", "Alarm", "Beep", "E-Mail", "Dial-Up"]])
    for s in range(sensors):
        w(" <tr><td class=s1>%d</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td>"
          "<td>%s</td><td>%s</td></tr>\n"
          % (s + 1, "N.C." if bit(k.cam(2068, "H"), s) else "N.O.", hex_or_off(k.cam(1988 + 2 * s, "H"), 4),
             dur5(k.cam(2020 + s)), channel(k.cam(2052 + s)), channel(k.cam(2036 + s)),
             preset(k.cam(2076 + s), k.cam(2092 + s), k.cam(3636 + s)), hex_or_off(k.cam(1956 + 2 * s, "H"), 2),
             onoff(bit(k.cam(2070, "H"), s)), onoff(bit(k.cam(2072, "H"), s)), onoff(bit(k.cam(2074, "H"), s))))

    # 5. Motion Information
    w(gap)
    section(58, "Motion Information")
    title(8, "Motion Information")
    heads([("CH", 47), ("Dur.", 89)] + [(t, 90) for t in ["Disp.", "Spot", "Alarm", "Beep", "E-Mail", "Dial-Up"]])
    for n in range(cams):
        w(" <tr><td class=s1>%d</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td></tr>\n"
          % (n + 1, dur5(k.cam(2160 + n)), onoff(bit(k.cam(2178, "H"), n)), onoff(bit(k.cam(2176, "H"), n)),
             hex_or_off(k.cam(2128 + 2 * n, "H"), 2), onoff(bit(k.cam(2180, "H"), n)), onoff(bit(k.cam(2182, "H"), n)),
             onoff(bit(k.cam(2184, "H"), n))))

    # 6. ETC Information
    w(gap)
    section(61, "ETC Information")
    title(6, "ETC Information")
    heads([("Type", 155), ("Dur.", 105), ("Alarm", 105), ("Beep", 105), ("E-Mail", 106), ("Dial-Up", 106)])
    for e, name in enumerate(["Hard Disk", "Video Loss", "Password"]):
        w(" <tr><td class=s1>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td><td>%s</td></tr>\n"
          % (name, dur5(k.cam(2204 + e)), hex_or_off(k.cam(2188 + 2 * e, "H"), 2), onoff(bit(k.cam(2212), e)),
             onoff(bit(k.cam(2213), e)), onoff(bit(k.cam(2214), e))))

    # 7. E-Mail & Dial-Up Information
    w(gap)
    section(48, "E-Mail &amp; Dial-Up Information")
    title(3, "E-Mail &amp; Dial-Up Information")
    w(" <tr><td rowspan=5 width=105 class=s1>E-Mail Address</td><td width=47 class=s1>1</td><td width=539>%s</td></tr>\n"
      % esc(k.field(CAMERA, 2216, 40)))
    for m in range(1, 5):
        w("  <tr><td class=s1>%d</td><td>%s</td></tr>\n" % (m + 1, esc(k.field(CAMERA, 2216 + 40 * m, 40))))
    w(" <tr><td rowspan=3 class=s1>Dial Number</td><td class=s1>1</td><td>%s</td></tr>\n" % esc(k.field(CAMERA, 2416, 24)))
    for d in range(1, 3):
        w("  <tr><td class=s1>%d</td><td>%s</td></tr>\n" % (d + 1, esc(k.field(CAMERA, 2416 + 24 * d, 24))))

    # 8. Display Information
    w(gap)
    section(57, "Display Information")
    widths([98, 118, 28, 8, 18, 18, 8, 28, 28, 8, 18, 18, 8, 28, 28, 8, 18, 18, 8, 28, 28, 8, 18, 18, 8, 29])
    title(26, "Display Information")
    w(" <tr><td colspan=2 class=s1>TV Flicker Free</td><td colspan=24>%s</td></tr>\n" % onoff(k.cam(3630)))
    w(" <tr><td colspan=2 class=s1>Video Loss Skip</td><td colspan=24>%s</td></tr>\n" % onoff(k.cam(3634)))
    if ntsc:
        w(" <tr><td colspan=2 class=s1>CRT/TV/LCD</td><td colspan=24>%s</td></tr>\n" % ("CRT/LCD" if k.sys(587) else "CRT+TV"))
    else:
        w(" <tr><td colspan=2 class=s1>CRT/TV/LCD</td><td colspan=24>CRT+TV</td></tr>\n")
    w(" <tr><td colspan=2 class=s1>Spot Rotation</td><td colspan=24>%s</td></tr>\n" % duration(k.cam(3632, "H")))

    def cam_of(j, win):
        v = k.cam(2488 + 20 * j + 4 + win)
        return "%d" % (v + 1) if v < 16 else "N/A"

    def dwell(j):
        return k.cam(2488 + 20 * j + 2, "H")

    NR = "</tr>\n  <tr>"
    if model == 7:
        w("<!=1-Split->\n <tr><td rowspan=4 class=s1>Split</td><td rowspan=2 class=s1>1</td>")
        w("".join("<td colspan=6>%s</td>" % cam_of(j, 0) for j in range(4)))
        w(NR)
        w("".join("<td colspan=6>%d</td>" % dwell(j) for j in range(4)))
        w("</tr>\n<!=4-Split->\n <tr><td rowspan=2 class=s1>4</td>")
        w("<td colspan=12 class=b3>%s</td><td colspan=12 class=b2>%s</td></tr>\n" % (cam_of(32, 0), cam_of(32, 1)))
        w("  <tr><td colspan=12 class=b1>%s</td><td colspan=12>%s</td></tr>\n" % (cam_of(32, 2), cam_of(32, 3)))
    else:
        H = lambda g, v="height=38 ": v if g == 0 else ""
        four_first = lambda j, g: "<td %scolspan=3 class=b3>%s</td><td colspan=3 class=b2>%s</td>" % (H(g), cam_of(j, 0), cam_of(j, 1))
        eight_last = lambda j, a: ("<td class=b1>%s</td><td colspan=2 class=b1>%s</td><td colspan=2 class=b1>%s</td><td>%s</td>"
                                   % tuple(cam_of(j, a + i) for i in range(4)))
        ten_middle = lambda j, a: ("<td class=b3>%s</td><td colspan=2 class=b3>%s</td><td colspan=2 class=b3>%s</td><td class=b2>%s</td>"
                                   % tuple(cam_of(j, a + i) for i in range(4)))
        dw6 = lambda first: "".join("<td colspan=6>%d</td>" % dwell(j) for j in range(first, first + 4))
        w("<!=1-Split->\n <tr><td rowspan=36 class=s1>Split</td>")
        w("<td rowspan=2 class=s1>1</td>")
        for g in range(4):
            w("<td>%s</td><td colspan=2>%s</td><td colspan=2>%s</td><td>%s</td>" % tuple(cam_of(4 * g + i, 0) for i in range(4)))
        w(NR)
        for g in range(4):
            w("<td>%d</td><td colspan=2>%d</td><td colspan=2>%d</td><td>%d</td>" % tuple(dwell(4 * g + i) for i in range(4)))
        w("</tr>\n<!=2H-Split->\n <tr><td rowspan=2 class=s1>2H</td>")
        for g in range(4):
            a, b = 16 + 2 * g, 17 + 2 * g
            w("<td %sclass=b1>%s</td><td colspan=2>%s</td><td colspan=2 class=b1>%s</td><td>%s</td>"
              % (H(g), cam_of(a, 0), cam_of(a, 1), cam_of(b, 0), cam_of(b, 1)))
        w(NR)
        w("".join("<td colspan=3>%d</td>" % dwell(j) for j in range(16, 24)))
        if model not in (8, 9):
            w("</tr>\n<!=2V-Split->\n <tr><td rowspan=3 class=s1>2V</td>")
            w("".join("<td colspan=3 class=b2>%s</td>" % cam_of(j, 0) for j in range(24, 32)))
            w(NR)
            w("".join("<td colspan=3>%s</td>" % cam_of(j, 1) for j in range(24, 32)))
            w(NR)
            w("".join("<td colspan=3>%d</td>" % dwell(j) for j in range(24, 32)))
        w("</tr>\n<!=4-Split->\n <tr><td rowspan=3 class=s1>4</td>")
        w("".join(four_first(32 + g, g) for g in range(4)))
        w(NR)
        w("".join("<td %scolspan=3 class=b1>%s</td><td colspan=3>%s</td>" % (H(g), cam_of(32 + g, 2), cam_of(32 + g, 3))
                  for g in range(4)))
        w(NR)
        w(dw6(32))
        w("</tr>\n<!=7-Split->\n <tr><td rowspan=4 class=s1>7</td>")
        w("".join(four_first(36 + g, g) for g in range(4)))
        w(NR)
        w("".join("<td rowspan=2 colspan=3 class=b1>%s</td><td colspan=2 class=b3>%s</td><td class=b2>%s</td>"
                  % (cam_of(36 + g, 2), cam_of(36 + g, 3), cam_of(36 + g, 4)) for g in range(4)))
        w(NR)
        w("".join("<td colspan=2 class=b1>%s</td><td>%s</td>" % (cam_of(36 + g, 5), cam_of(36 + g, 6)) for g in range(4)))
        w(NR)
        w(dw6(36))
        w("</tr>\n<!=8-Split->\n <tr><td rowspan=5 class=s1>8</td>")
        w("".join("<td rowspan=3 colspan=5 class=b3>%s</td><td class=b2>%s</td>" % (cam_of(40 + g, 0), cam_of(40 + g, 1))
                  for g in range(4)))
        w(NR)
        w("".join("<td class=b2>%s</td>" % cam_of(40 + g, 2) for g in range(4)))
        w(NR)
        w("".join("<td class=b2>%s</td>" % cam_of(40 + g, 3) for g in range(4)))
        w(NR)
        w("".join(eight_last(40 + g, 4) for g in range(4)))
        w(NR)
        w(dw6(40))
        w("</tr>\n<!=9-Split->\n <tr><td rowspan=4 class=s1>9</td>")
        H9 = lambda g: H(g, "height=25 ")
        for a in (0, 3):
            w("".join("<td %scolspan=2 class=b3>%s</td><td colspan=2 class=b3>%s</td><td colspan=2 class=b2>%s</td>"
                      % (H9(g), cam_of(44 + g, a), cam_of(44 + g, a + 1), cam_of(44 + g, a + 2)) for g in range(4)))
            w(NR)
        w("".join("<td %scolspan=2 class=b1>%s</td><td colspan=2 class=b1>%s</td><td colspan=2>%s</td>"
                  % (H9(g), cam_of(44 + g, 6), cam_of(44 + g, 7), cam_of(44 + g, 8)) for g in range(4)))
        w(NR)
        w(dw6(44))
        w("</tr>\n<!=10-Split->\n <tr><td rowspan=4 class=s1>10</td>")
        w("".join(four_first(48 + g, g) for g in range(4)))
        w(NR)
        w("".join(ten_middle(48 + g, 2) for g in range(4)))
        w(NR)
        w("".join(eight_last(48 + g, 6) for g in range(4)))
        w(NR)
        w(dw6(48))
        w("</tr>\n<!=13-Split->\n <tr><td rowspan=5 class=s1>13</td>")
        w("".join("<td rowspan=2 colspan=3 class=b3>%s</td><td colspan=2 class=b3>%s</td><td colspan=1 class=b2>%s</td>"
                  % (cam_of(52 + g, 0), cam_of(52 + g, 1), cam_of(52 + g, 2)) for g in range(4)))
        w(NR)
        w("".join("<td colspan=2 class=b3>%s</td><td colspan=1 class=b2>%s</td>" % (cam_of(52 + g, 3), cam_of(52 + g, 4))
                  for g in range(4)))
        w(NR)
        w("".join(ten_middle(52 + g, 5) for g in range(4)))
        w(NR)
        w("".join(eight_last(52 + g, 9) for g in range(4)))
        w(NR)
        w(dw6(52))
        w("</tr>\n<!=16-Split->\n <tr><td rowspan=4 class=s1>16</td>")
        for row in range(3):
            w("<td colspan=6 class=b3>%s</td><td colspan=6 class=b3>%s</td><td colspan=6 class=b3>%s</td><td colspan=6 class=b2>%s</td>"
              % tuple(cam_of(56, 4 * row + i) for i in range(4)) + "</tr>\n  <tr>")
        w("<td colspan=6 class=b1>%s</td><td colspan=6 class=b1>%s</td><td colspan=6 class=b1>%s</td><td colspan=6>%s</td></tr>\n"
          % tuple(cam_of(56, 12 + i) for i in range(4)))

    # 9. Network Information
    w(gap)
    section(57, "Network Information")
    title(2, "Network Information")
    w(" <tr><td width=347 class=s1>Boot Protocol</td><td width=347>%s</td></tr>\n"
      % ("Dynamic IP (DHCP)" if k.sys(32) else "Static IP"))
    for name, off in [("IP Address", 4), ("Gateway Address", 8), ("Subnet Mask", 12), ("Remote Mask", 16),
                      ("NTP Server", 20), ("SMTP Server", 24)]:
        w(" <tr><td class=s1>%s</td><td>%s</td></tr>\n" % (name, ip(k.sys(off, "I"))))
    w(" <tr><td class=s1>E-Mail Address</td><td>%s</td></tr>\n" % esc(k.field(SYSTEM, 588, 40)))
    w(" <tr><td rowspan=5 class=s1>Alarm Server</td><td>%s</td></tr>\n" % ip(k.sys(28, "I")))
    for off in (628, 632, 636, 640):
        w(" <tr><td>%s</td></tr>\n" % ip(k.sys(off, "I")))
    bc = {0: "Off", 25: "256Kbps", 50: "512Kbps", 150: "T1/LAN (1.5Mbps)", 200: "E1/LAN (2.0Mbps)", 1000: "10Mbps LAN",
          3450: "E3/LAN (34.5Mbps)", 4500: "T3/LAN (45Mbps)", 10000: "100Mbps LAN"}
    w(" <tr><td class=s1>Broadcast</td><td>%s</td></tr>\n" % bc.get(k.sys(644, "H"), "Off"))
    port = k.sys(646, "H")
    if port == 0:
        w(" <tr><td class=s1>Port</td><td>2710(2711)</td></tr>\n")
    else:
        w(" <tr><td class=s1>Port</td><td>%d(%d)</td></tr>\n" % (port, port + 1))

    # 10. System Information
    w(gap)
    section(58, "System Information")
    title(2, "System Information")
    tz = k.sys(34, "h")
    w(" <tr><td width=347 class=s1>Time Zone</td><td width=347>GMT%s%02d:%02d</td></tr>\n"
      % ("-" if tz < 1 else "+", abs(tz) // 60, abs(tz) % 60))
    dst = ["None", "European Union", "United States", "Australia"]
    w(" <tr><td class=s1>DST Zone</td><td>%s</td></tr>\n" % (dst[k.sys(33)] if k.sys(33) < 4 else "Unknown"))
    w(" <tr><td class=s1>System Name</td><td>%s</td></tr>\n" % esc(k.field(SYSTEM, 396, 16)))
    w(" <tr><td class=s1>System ID</td><td>%d</td></tr>\n" % k.sys(3))
    w(" <tr><td class=s1>HDD SMART</td><td>%s</td></tr>\n" % onoff(k.sys(581)))
    w(" <tr><td class=s1>HDD Failure</td><td>%s</td></tr>\n" % onoff(k.sys(648)))
    fd = k.sys(582, "H")
    entry = 1 if fd == 32767 else min((fd + 6) // 7, 6)
    fdt = ["Off", "Automatic", "Automatic (1 Week)", "Automatic (2 Week)", "Automatic (3 Week)", "Automatic (1 Month)",
           "Automatic (6 Month)"][entry]
    w(" <tr><td class=s1>File Delete</td><td>%s</td></tr>\n" % fdt)
    kl = k.sys(584)
    w(" <tr><td class=s1>Auto Keylock</td><td>%s</td></tr>\n" % ("Off" if kl == 0 else "%dm" % kl))
    serial = ["None", "Dial-Up Modem", "ATM QLR-5800", "DVR HX7720", "DVR HX7700", "Ethernet:RS-232"]
    w(" <tr><td class=s1>Serial Communication</td><td>%s</td></tr>\n" % (serial[k.sys(585)] if k.sys(585) <= 5 else "Unknown"))
    sp = ["Internal", "External"]
    w(" <tr><td class=s1>Sensor Port</td><td>%s</td></tr>\n" % (sp[k.sys(649)] if k.sys(649) <= 1 else "Unknown"))

    # 11. User Management
    w(gap)
    section(61, "User Management")
    widths([40, 100, 100, 100, 100, 200, 47])
    title(7, "User Management")
    w(" <tr class=s1><td>ID</td><td>Name</td><td>Password</td><td>Local Access</td><td>Network Access</td>"
      "<td colspan=2>Time &amp; Channel</td></tr>\n")
    for n in range(15):
        base = 36 + 24 * n
        name = k.field(SYSTEM, base + 4, 8)
        if not name:
            w(" <tr><td class=s1>%02d</td><td></td><td></td><td></td><td></td><td colspan=2></td></tr>\n" % n)
            continue
        rights = k.sys(base, "I")
        local = "-".join(c for i, c in enumerate("SFRLPDBT") if bit(rights, i))
        net = "-".join(c for i, c in zip([16, 17, 18, 20, 21, 22, 23], "SFLPVIC") if bit(rights, i))
        limit = k.sys(652 + 4 * n, "I") & 0xFFFFFF
        time = ranges(0, 0xFFFFFF, limit) if bit(rights, 7) and limit else "-"
        search = k.sys(base + 22, "H")
        view = k.sys(base + 20, "H")
        stext = ranges(1, 0xFFFF, search) if bit(rights, 1) and search else "-"
        vtext = ranges(1, 0xFFFF, view) if bit(rights, 21) and view else "-"
        w(" <tr><td rowspan=3 class=s1>%02d</td><td rowspan=3>%s</td><td rowspan=3>********</td><td rowspan=3>%s</td>"
          "<td rowspan=3>%s</td><td>%s</td><td class=s1>Time</td></tr>\n  <tr><td>%s</td><td class=s1>Search</td></tr>\n"
          "  <tr><td>%s</td><td class=s1>View</td></tr>\n" % (n, esc(name), local, net, time, stext, vtext))
    w(" <tr><td colspan=7 align=left class=s2>* S:Setup, F:Search, R:Record, L:Log View, P:PTZ Control, D:Display, "
      "B:Backup, T:Time Limit, V:View, I:Information, C:Control</td></tr>\n")

    # 12. Week Schedule
    w(gap)
    section(63, "Week Schedule")
    title(8, "Week Schedule : %s" % onoff(k.sys(580)))
    heads([("", 47), ("SUN", 90), ("MON", 90), ("TUE", 90), ("WED", 90), ("THU", 90), ("FRI", 90), ("SAT", 89)])
    for h in range(24):
        cells = []
        for day in range(7):
            v = k.sys(412 + day * 24 + h)
            cells.append("#%d" % v if v else "")
        w(" <tr><td class=s1>%d</td>" % h + "".join("<td>%s</td>" % c for c in cells) + "</tr>\n")
    w("</table>\n")
    w("<p></p><p></p><p></p>\n<center><hr width=800></center>\n</body>\n</html>")
    return "".join(o).encode("latin-1")


# name: (seed, model, variant, ntsc, raid)
CASES = {
    "model7": (4, 7, 0, True, False),
    "model7_raid": (7, 7, 1, False, True),
    "model8_raid": (11, 8, 1, True, True),
    "model9": (2, 9, 0, False, False),
    "model3": (6, 3, 0, True, False),
    "model3_raid": (9, 3, 1, False, True),
}

if __name__ == "__main__":
    for name, (seed, model, variant, ntsc, raid) in CASES.items():
        block = make_block(seed, model, ntsc, raid)
        with open(name + ".blk", "wb") as f:
            f.write(block.b)
        with open(name + ".htm", "wb") as f:
            f.write(report(block, model, variant))

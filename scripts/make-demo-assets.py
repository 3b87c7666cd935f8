#!/usr/bin/env python3
"""Writes the demo server's application assets and the shipped default pictures: small real PNG
files and a two-second MP4 (uncompressed RGB frames), deterministic so a re-run changes nothing.
Run from the repository root: scripts/make-demo-assets.py"""
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "server/data/app/assets")
DEFAULT = os.path.join(ROOT, "bundle/default")


def png(width, height, pixel, alpha=False):
    """RGB, or RGBA when alpha (pixel then gives four values)."""
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")


def box(kind, payload):
    return struct.pack(">I", 8 + len(payload)) + kind + payload


def full(kind, version, flags, payload):
    return box(kind, struct.pack(">I", (version << 24) | flags) + payload)


MATRIX = struct.pack(">9I", 0x10000, 0, 0, 0, 0x10000, 0, 0, 0, 0x40000000)


def mp4(width, height, fps, frames):
    size = width * height * 3
    ftyp = box(b"ftyp", b"isom" + struct.pack(">I", 0x200) + b"isomiso2mp41")
    mdat = box(b"mdat", b"".join(frames))
    offset = len(ftyp) + 8
    duration_ms = len(frames) * 1000 // fps
    mvhd = full(b"mvhd", 0, 0, struct.pack(">IIII", 0, 0, 1000, duration_ms) + struct.pack(">IH", 0x10000, 0x100)
                + b"\x00" * 10 + MATRIX + b"\x00" * 24 + struct.pack(">I", 2))
    tkhd = full(b"tkhd", 0, 3, struct.pack(">IIIII", 0, 0, 1, 0, duration_ms) + b"\x00" * 8
                + struct.pack(">HHHH", 0, 0, 0, 0) + MATRIX + struct.pack(">II", width << 16, height << 16))
    mdhd = full(b"mdhd", 0, 0, struct.pack(">IIIIHH", 0, 0, fps, len(frames), 0x55C4, 0))
    hdlr = full(b"hdlr", 0, 0, struct.pack(">I", 0) + b"vide" + b"\x00" * 12 + b"VideoHandler\x00")
    vmhd = full(b"vmhd", 0, 1, b"\x00" * 8)
    dinf = box(b"dinf", full(b"dref", 0, 0, struct.pack(">I", 1) + full(b"url ", 0, 1, b"")))
    name = b"\x03raw" + b"\x00" * 28
    entry = box(b"raw ", b"\x00" * 6 + struct.pack(">H", 1) + b"\x00" * 16 + struct.pack(">HHIII", width, height,
                0x480000, 0x480000, 0) + struct.pack(">H", 1) + name + struct.pack(">Hh", 24, -1))
    stbl = box(b"stbl", full(b"stsd", 0, 0, struct.pack(">I", 1) + entry)
               + full(b"stts", 0, 0, struct.pack(">III", 1, len(frames), 1))
               + full(b"stsc", 0, 0, struct.pack(">IIII", 1, 1, len(frames), 1))
               + full(b"stsz", 0, 0, struct.pack(">II", size, len(frames)))
               + full(b"stco", 0, 0, struct.pack(">II", 1, offset)))
    minf = box(b"minf", vmhd + dinf + stbl)
    trak = box(b"trak", tkhd + box(b"mdia", mdhd + hdlr + minf))
    return ftyp + mdat + box(b"moov", mvhd + trak)


def gradient(r, g, b):
    return lambda x, y: (min(255, r + x * 2) % 256, min(255, g + y * 2) % 256, b)


def badge(r, g, b, size):
    def pixel(x, y):
        inside = (x - size / 2) ** 2 + (y - size / 2) ** 2 < (size / 2.4) ** 2
        return (r, g, b) if inside else (20, 20, 24)
    return pixel


def icon(r, g, b, size):
    """A disc on a transparent ground, its rim smoothed: the shape a tinted tab icon keeps."""
    def pixel(x, y):
        edge = size / 2.4 - ((x + 0.5 - size / 2) ** 2 + (y + 0.5 - size / 2) ** 2) ** 0.5
        return (r, g, b, max(0, min(255, round((edge + 0.5) * 255))))
    return pixel


def logo(r, g, b, width, height):
    """The gradient in a frame with rounded corners on a transparent ground, its rim smoothed."""
    radius = height / 4
    colour = gradient(r, g, b)
    def pixel(x, y):
        cx = min(max(x + 0.5, radius), width - radius)
        cy = min(max(y + 0.5, radius), height - radius)
        edge = radius - ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
        return (*colour(x, y), max(0, min(255, round((edge + 0.5) * 255))))
    return pixel


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def frames(width, height, count):
    out = []
    for i in range(count):
        row = b"".join(bytes(((x * 5 + i * 12) % 256, (i * 20) % 256, 160)) for x in range(width))
        out.append(row * height)
    return out


ICONS = {"icon_home": (230, 80, 40), "icon_news": (40, 160, 220), "icon_videos": (200, 40, 120),
         "icon_gallery": (60, 200, 90), "icon_newsstand": (240, 190, 40), "icon_user": (140, 90, 220),
         "icon_legal": (120, 120, 120), "icon_downloads": (40, 200, 200),
         "platform_ios": (200, 200, 200), "platform_android": (120, 200, 60)}
# The action bar's pictures sit on the bar as the tab icons do: shapes on a transparent ground.
GRAPHICS = {"logo_1485542007": logo(180, 30, 30, 96, 48), "home_1485542007": icon(240, 240, 240, 48),
            "back_1485542007": icon(200, 200, 240, 48), "submenu_1485542007": icon(240, 200, 120, 48)}

for name, colour in ICONS.items():
    write(f"{ASSETS}/icons/{name}.png", png(48, 48, icon(*colour, 48), alpha=True))
for name, pixel in GRAPHICS.items():
    write(f"{ASSETS}/system/{name}.png", png(96 if name.startswith("logo") else 48, 48, pixel, alpha=True))
write(f"{ASSETS}/adverts/fullpage_1485542007.png", png(90, 160, gradient(20, 40, 120)))
write(f"{ASSETS}/adverts/trailer_still_1485542007.png", png(96, 54, gradient(120, 20, 20)))
write(f"{ASSETS}/adverts/trailer_1485542007.mp4", mp4(48, 32, 10, frames(48, 32, 20)))
write(f"{ASSETS}/adverts/banner_1485542007.png", png(160, 40, gradient(30, 120, 30)))
for name, colour in {"soundtrack": (200, 60, 60), "ringtone": (60, 60, 200), "wallpaper_north": (40, 120, 160),
                     "wallpaper_guild": (160, 120, 40)}.items():
    write(f"{ASSETS}/downloads/{name}_thumb.png", png(64, 64, badge(*colour, 64)))
write(os.path.join(ROOT, "server/data/app/packshots/packshot_tarvel.png"), png(120, 160, gradient(60, 60, 60)))

write(f"{DEFAULT}/defaultimage.png", png(64, 36, gradient(50, 50, 60)))
for name in ("logo", "home", "back", "submenu"):
    write(f"{DEFAULT}/{name}.png", png(48, 48, icon(220, 220, 220, 48), alpha=True))
for name in ("icon_home", "icon_news", "icon_videos", "icon_user"):
    write(f"{DEFAULT}/{name}.png", png(48, 48, icon(*ICONS[name], 48), alpha=True))

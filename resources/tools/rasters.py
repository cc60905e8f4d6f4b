# SPDX-License-Identifier: GPL-3.0-or-later
"""Raster helpers for the resource scripts: render SVG through the Qt helper,
and pack the pixels into ICO and GIF files (the standard library cannot)."""

import os
import struct
import subprocess
import tempfile


def render(renderer, jobs):
    """Renders [(width, height, svg_path, out_path), ...] in one run of the helper."""
    args = [renderer]
    for width, height, svg, out in jobs:
        args += [str(width), str(height), svg, out]
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    subprocess.run(args, check=True, env=env)


def render_rgba(renderer, svg, width, height):
    """Straight RGBA bytes of svg drawn at width x height."""
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "pixels.rgba")
        render(renderer, [(width, height, svg, out)])
        with open(out, "rb") as f:
            return f.read()


def render_png(renderer, svg, width, height):
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "image.png")
        render(renderer, [(width, height, svg, out)])
        with open(out, "rb") as f:
            return f.read()


def _dib_entry(rgba, size):
    """An ICO image as a 32-bit bottom-up DIB with its AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    for y in range(size - 1, -1, -1):
        row = bytearray()
        for x in range(size):
            r, g, b, a = rgba[(y * size + x) * 4:(y * size + x) * 4 + 4]
            row += bytes((b, g, r, a))
        rows.append(bytes(row))
    mask_stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for y in range(size - 1, -1, -1):
        bits = bytearray(mask_stride)
        for x in range(size):
            if rgba[(y * size + x) * 4 + 3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + b"".join(rows) + bytes(mask)


def write_ico(path, renderer, svg, sizes=(16, 24, 32, 48, 64, 128, 256), png_from=128):
    """A multi-size ICO: DIB images below png_from pixels, PNG payloads above."""
    images = []
    for size in sizes:
        if size >= png_from:
            data = render_png(renderer, svg, size, size)
        else:
            data = _dib_entry(render_rgba(renderer, svg, size, size), size)
        images.append((size, data))
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size >= 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(path, "wb") as f:
        f.write(out)


def _flatten(rgba, background=(255, 255, 255)):
    pixels = []
    for i in range(0, len(rgba), 4):
        r, g, b, a = rgba[i:i + 4]
        pixels.append(tuple((c * a + bg * (255 - a)) // 255
                            for c, bg in zip((r, g, b), background)))
    return pixels


def _palette(pixels):
    """Up to 256 colours: the most frequent ones, after a 4-bit-per-channel bucketing."""
    counts = {}
    for p in pixels:
        counts[p] = counts.get(p, 0) + 1
    if len(counts) <= 256:
        return list(counts)
    buckets = {}
    for p, n in counts.items():
        key = (p[0] >> 4, p[1] >> 4, p[2] >> 4)
        entry = buckets.setdefault(key, [0, 0, 0, 0])
        entry[0] += p[0] * n
        entry[1] += p[1] * n
        entry[2] += p[2] * n
        entry[3] += n
    ranked = sorted(buckets.values(), key=lambda e: -e[3])[:256]
    return [(e[0] // e[3], e[1] // e[3], e[2] // e[3]) for e in ranked]


def _lzw(indices, min_code_size=8):
    clear = 1 << min_code_size
    end = clear + 1
    out = bytearray()
    bit_buffer = 0
    bit_count = 0

    def emit(code, width):
        nonlocal bit_buffer, bit_count
        bit_buffer |= code << bit_count
        bit_count += width
        while bit_count >= 8:
            out.append(bit_buffer & 0xFF)
            bit_buffer >>= 8
            bit_count -= 8

    table = {(i,): i for i in range(clear)}
    next_code = end + 1
    width = min_code_size + 1
    emit(clear, width)
    current = ()
    for index in indices:
        candidate = current + (index,)
        if candidate in table:
            current = candidate
            continue
        emit(table[current], width)
        if next_code < 4096:
            table[candidate] = next_code
            next_code += 1
            if next_code > (1 << width) and width < 12:
                width += 1
        else:
            emit(clear, width)
            table = {(i,): i for i in range(clear)}
            next_code = end + 1
            width = min_code_size + 1
        current = (index,)
    if current:
        emit(table[current], width)
    emit(end, width)
    if bit_count:
        out.append(bit_buffer & 0xFF)
    return bytes(out)


def write_gif(path, rgba, width, height):
    """A GIF89a of opaque pixels (alpha flattened onto white)."""
    pixels = _flatten(rgba)
    palette = _palette(pixels)
    nearest = {}
    indices = []
    for p in pixels:
        if p not in nearest:
            nearest[p] = min(range(len(palette)), key=lambda i: sum(
                (a - b) * (a - b) for a, b in zip(p, palette[i])))
        indices.append(nearest[p])
    while len(palette) < 256:
        palette.append((0, 0, 0))
    data = _lzw(indices)
    out = bytearray(b"GIF89a")
    out += struct.pack("<HHBBB", width, height, 0xF7, 0, 0)
    for colour in palette:
        out += bytes(colour)
    out += b"\x2c" + struct.pack("<HHHHB", 0, 0, width, height, 0) + b"\x08"
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out += bytes((len(chunk),)) + chunk
    out += b"\x00\x3b"
    with open(path, "wb") as f:
        f.write(out)

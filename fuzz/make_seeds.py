#!/usr/bin/env python3
"""Writes the fuzzers' seeds into fuzz/seeds/<target>/: hand-made stored,
deflated, data-descriptor and traversal-name archives, small hand-made
assets, and, given the generated pack (make_seeds.py path/to/Quorvel.yip),
one valid file per asset format out of it."""
import io
import os
import struct
import sys
import zipfile
import zlib

here = os.path.dirname(os.path.abspath(__file__))
out_dir = os.path.join(here, "seeds", "fuzz_archive")
os.makedirs(out_dir, exist_ok=True)


def save_seed(target, name, data):
    folder = os.path.join(here, "seeds", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)

picture = bytes((i * 7) & 0xFF for i in range(300))
text = b"tunnel.raw keret.raw " * 12


def save(name, data):
    with open(os.path.join(out_dir, name), "wb") as f:
        f.write(data)


def archive(entries, compression, stream=False):
    buffer = io.BytesIO()
    target = buffer
    if stream:  # an unseekable output makes zipfile write data descriptors
        class Unseekable(io.RawIOBase):
            def writable(self):
                return True

            def write(self, b):
                return buffer.write(b)
        target = Unseekable()
    with zipfile.ZipFile(target, "w", compression=compression) as z:
        for name, data in entries:
            z.writestr(name, data)
    return buffer.getvalue()


def local_record(name, method, data, raw):
    header = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, 0, 0x21,
                         zlib.crc32(data), len(raw), len(data), len(name), 0)
    return header + name + raw


def raw_deflate(data, level=9, strategy=zlib.Z_DEFAULT_STRATEGY):
    c = zlib.compressobj(level, zlib.DEFLATED, -15, 8, strategy)
    return c.compress(data) + c.flush()


save("stored.zip", archive([("a.raw", picture), ("dir/", b""), ("b.txt", text)], zipfile.ZIP_STORED))
save("deflated.zip", archive([("a.raw", picture), ("B.TXT", text)], zipfile.ZIP_DEFLATED))
save("descriptor.zip", archive([("a.raw", picture), ("b.txt", text)], zipfile.ZIP_DEFLATED, stream=True))
save("traversal.zip", archive([("../escape.raw", text), ("/etc/abs.raw", text), ("sub\\back.raw", text)],
                              zipfile.ZIP_STORED))
save("fixed_blocks.zip", local_record(b"f.raw", 8, text, raw_deflate(text, 9, zlib.Z_FIXED))
     + local_record(b"s.raw", 8, text, raw_deflate(text, 0)) + struct.pack("<I", 0x02014B50))
save("method6.zip", local_record(b"six.raw", 6, text, text) + struct.pack("<I", 0x02014B50))


# Hand-made assets: a tetrahedron, a small picture for each pixel size, maps.
tetrahedron = struct.pack("<ii", 4, 4) + struct.pack("<12f", 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1) \
    + struct.pack("<12i", 0, 1, 2, 0, 1, 3, 0, 2, 3, 1, 2, 3)
save_seed("fuzz_mesh", "tetrahedron._3d", tetrahedron)
save_seed("fuzz_raw_picture", "rgba_8x4.raw", bytes([1]) + bytes(range(128)))
save_seed("fuzz_raw_picture", "rgb_1x1.raw", bytes([2, 255, 128, 0]))
save_seed("fuzz_city_maps", "short_maps.map", bytes([0x0F]) + bytes(range(256)) * 4)



def scene_file(texture_names, n=4):
    out = struct.pack("<ii", n, len(texture_names))
    for name in texture_names:
        out += bytes([len(name)]) + name.ljust(9, b"\0")[:9] + struct.pack("<fIff", 1.0, 0, 1.0, 1.0)
    point = struct.pack("<3f", 1, 2, 3)
    out += struct.pack("<i", 1) + struct.pack("<f", 60) + point * n * 2 + struct.pack("<f", 0) * n
    out += struct.pack("<i", 1)                                        # one object
    out += struct.pack("<i", 3) + point * 3 + struct.pack("<2f", 0, 1) * 3
    out += struct.pack("<i", 1) + struct.pack("<3i", 0, 1, 2) + point * 3
    out += bytes([1]) + point * n + bytes([0]) + bytes([1]) + point * n
    out += struct.pack("<i", 0) + struct.pack("<i", 7)                 # texture index, trailing value
    return out


save_seed("fuzz_scene_file", "small.p3d", scene_file([b"wall"]))
save_seed("fuzz_scene_file", "traversal_name.p3d", scene_file([b"../x", b"a/b"]))
save_seed("fuzz_scene_file", "repeated_name.p3d", scene_file([b"wall", b"wall"]))

# Archives read by the asset loaders: each format stored and deflated, and
# lone members whose local headers claim 2^31 - 1 bytes (a stored one claims
# that much data too, a deflated one keeps its true compressed size).
def dated_archive(entries):
    """Like archive(), but with fixed dates, so that the seeds do not change."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        for name, data, compression in entries:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            info.compress_type = compression
            z.writestr(info, data)
    return buffer.getvalue()


def claiming_2gib(name, payload, method):
    raw = raw_deflate(payload) if method == 8 else payload
    header = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, 0, 0x21, zlib.crc32(payload),
                         len(raw) if method == 8 else 0x7FFFFFFF, 0x7FFFFFFF, len(name), 0)
    return header + name + raw + struct.pack("<I", 0x02014B50)


STORED, DEFLATED = zipfile.ZIP_STORED, zipfile.ZIP_DEFLATED
save_seed("fuzz_archive_assets", "meshes.zip",
          dated_archive([("t._3d", tetrahedron, STORED), ("d._3d", tetrahedron, DEFLATED)]))
save_seed("fuzz_archive_assets", "scene.zip",
          dated_archive([("s.p3d", scene_file([b"wall"]), DEFLATED), ("wall.raw", bytes(256 * 256 * 3), DEFLATED)]))
save_seed("fuzz_archive_assets", "picture_and_map.zip",
          dated_archive([("p.raw", bytes((i * 7) & 0xFF for i in range(32 * 32 * 3)), DEFLATED),
                         ("grid.map", bytes(range(256)) * 16, STORED)]))
save_seed("fuzz_archive_assets", "mesh_claims_2gib.zip",
          claiming_2gib(b"m1._3d", struct.pack("<ii", (0x7FFFFFFF - 8) // 12, 0), 0))
save_seed("fuzz_archive_assets", "scene_claims_2gib.zip",
          claiming_2gib(b"star.p3d", struct.pack("<iiii", 0, 0, 0, (0x7FFFFFFF - 16) // 15), 8))

# The scripted mouse's points: a few, the corners of the range, a long
# sweep, and a list whose last point is out of range.
save_seed("fuzz_mouse_path", "points.txt", b"320,240;100,50")
save_seed("fuzz_mouse_path", "last_out_of_range.txt", b"320,240;65536,1")
save_seed("fuzz_mouse_path", "range_corners.txt", b"0,0;65535,65535;0,65535;65535,0")
save_seed("fuzz_mouse_path", "sweep.txt", b";".join(b"%d,%d" % (i * 37 % 800, i * 11 % 600) for i in range(200)))


# PNG pictures as validation reads its references: small ones of several
# colour types, bit depths and interlacing, and a header that claims a
# picture far larger than any reference.
def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png(width, height, depth, colour, rows, interlace=0, palette=b""):
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, interlace)
    out = b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", header)
    if palette:
        out += png_chunk(b"PLTE", palette)
    return out + png_chunk(b"IDAT", zlib.compress(rows)) + png_chunk(b"IEND", b"")


save_seed("fuzz_png_header", "rgb_4x3.png",
          png(4, 3, 8, 2, b"".join(b"\0" + bytes((x * 60 + y * 20 + c * 5) & 0xFF for x in range(4) for c in range(3))
                                   for y in range(3))))
save_seed("fuzz_png_header", "palette_2x2.png", png(2, 2, 8, 3, b"\0\0\1\0\2\0", palette=b"\xff\0\0\0\xff\0\0\0\xff"))
save_seed("fuzz_png_header", "grey16_3x2.png", png(3, 2, 16, 0, b"\0" + bytes(range(6)) + b"\2" + bytes(range(6, 12))))
save_seed("fuzz_png_header", "rgba_interlaced_3x3.png",
          # Adam7 passes 1, 4, 5, 6 and 7 (2 and 3 are empty at 3 x 3), a filter byte a row.
          png(3, 3, 8, 6, bytes(1 + 4) + bytes(1 + 4) + bytes(1 + 8) + bytes(1 + 4) * 2 + bytes(1 + 12), 1))
save_seed("fuzz_png_header", "claims_20000x20000.png", png(20000, 20000, 8, 2, b"\0" * 60001))

# One valid file per format from the generated pack.
if len(sys.argv) > 1:
    with zipfile.ZipFile(sys.argv[1]) as pack:
        save_seed("fuzz_mesh", "pack_6._3d", pack.read("6._3d"))
        save_seed("fuzz_raw_picture", "pack_0.raw", bytes([0]) + pack.read("0.raw"))  # 32 x 32 RGB
        save_seed("fuzz_city_maps", "pack_cammap.map", bytes([0x0F]) + pack.read("cammap.map"))
        names = pack.namelist()
        if "star.p3d" in names:
            save_seed("fuzz_scene_file", "pack_star.p3d", pack.read("star.p3d"))

#!/usr/bin/env python3
"""Writes the hand-made seed archives of the archive fuzzer into
fuzz/seeds/fuzz_archive/: stored, deflated, data-descriptor and
traversal-name archives, kept small so the fuzzer mutates them quickly."""
import io
import os
import struct
import zipfile
import zlib

here = os.path.dirname(os.path.abspath(__file__))
out_dir = os.path.join(here, "seeds", "fuzz_archive")
os.makedirs(out_dir, exist_ok=True)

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

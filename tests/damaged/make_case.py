#!/usr/bin/env python3
"""Builds one damaged copy of the generated pack in a directory.

usage: make_case.py PACK MP3 CASE DIR

DIR gets a "Quorvel.yip" and a "Quorvel.mp3" damaged the way CASE says, and
any loose files the case puts beside them. The cases are the inputs a user
can meet: a broken download, a hand-edited asset, a stray directory.
"""
import io
import os
import shutil
import struct
import sys
import zipfile
import zlib

MESHES = ["6._3d", "kocka2._3d"] + ["m%d._3d" % i for i in range(1, 9)]
SCENES = ["d1.p3d", "star.p3d"]
MAPS = ["cammap.map", "automap.map", "grid.map", "colormap.map"]


def member(pack, name):
    with zipfile.ZipFile(pack) as z:
        return z.read(name)


def write(directory, name, data):
    with open(os.path.join(directory, name), "wb") as f:
        f.write(data)


def truncate_archive(fraction_or_bytes):
    def damage(directory):
        path = os.path.join(directory, "Quorvel.yip")
        size = os.path.getsize(path)
        keep = fraction_or_bytes if isinstance(fraction_or_bytes, int) else int(size * fraction_or_bytes)
        if keep < 0:
            keep = size + keep
        with open(path, "r+b") as f:
            f.truncate(keep)
    return damage


def local_header_offset(path, name):
    with zipfile.ZipFile(path) as z:
        return z.getinfo(name).header_offset


def corrupt_deflate(directory):
    # Flip bytes in the middle of keret.raw's compressed data: the member
    # either fails to inflate or inflates to data whose CRC does not match.
    path = os.path.join(directory, "Quorvel.yip")
    with zipfile.ZipFile(path) as z:
        info = z.getinfo("keret.raw")
    with open(path, "r+b") as f:
        f.seek(info.header_offset + 26)
        name_len, extra_len = struct.unpack("<HH", f.read(4))
        data = info.header_offset + 30 + name_len + extra_len
        middle = data + info.compress_size // 2
        f.seek(middle)
        chunk = bytearray(f.read(64))
        for i in range(len(chunk)):
            chunk[i] ^= 0x5A
        f.seek(middle)
        f.write(chunk)


def crc_mismatch(directory):
    # keret.raw's data intact, its recorded CRC-32 off by one.
    path = os.path.join(directory, "Quorvel.yip")
    offset = local_header_offset(path, "keret.raw")
    with open(path, "r+b") as f:
        f.seek(offset + 14)
        crc = struct.unpack("<I", f.read(4))[0]
        f.seek(offset + 14)
        f.write(struct.pack("<I", crc ^ 1))


def unknown_method(directory):
    # keret.raw's method set to 99 in its local header and its central record.
    path = os.path.join(directory, "Quorvel.yip")
    with open(path, "r+b") as f:
        blob = bytearray(f.read())
    offset = local_header_offset(path, "keret.raw")
    struct.pack_into("<H", blob, offset + 8, 99)
    pos = blob.find(b"PK\x01\x02")
    while pos >= 0:
        name_len = struct.unpack_from("<H", blob, pos + 28)[0]
        if bytes(blob[pos + 46:pos + 46 + name_len]) == b"keret.raw":
            struct.pack_into("<H", blob, pos + 10, 99)
            break
        pos = blob.find(b"PK\x01\x02", pos + 4)
    with open(path, "wb") as f:
        f.write(blob)


class NonSeekable(io.RawIOBase):
    """A write-only stream without tell/seek, so zipfile writes data descriptors."""

    def __init__(self, f):
        self.f = f

    def writable(self):
        return True

    def write(self, b):
        return self.f.write(b)

    def seekable(self):
        return False

    def tell(self):
        raise OSError("not seekable")


def data_descriptor(directory):
    path = os.path.join(directory, "Quorvel.yip")
    with zipfile.ZipFile(path) as src:
        members = [(i.filename, src.read(i.filename)) for i in src.infolist()]
    with open(path, "wb") as raw:
        with zipfile.ZipFile(NonSeekable(raw), "w", zipfile.ZIP_DEFLATED) as out:
            for name, data in members:
                out.writestr(name, data)


def for_each(names, change):
    """Each named member of the pack, changed, as a loose file beside it."""
    def damage(directory, pack):
        for name in names:
            data = bytearray(member(pack, name))
            change(data)
            write(directory, name, data)
    return damage


def for_each_mesh(change):
    return for_each(MESHES, change)


def mesh_bogus_count(data):
    struct.pack_into("<i", data, 0, 0x7FFFFFF0)


def mesh_face_index(value):
    def change(data):
        v, f = struct.unpack_from("<ii", data, 0)
        struct.pack_into("<i", data, 8 + 12 * v + 12 * (f // 2) + 4, v if value == "V" else value)
    return change


def mesh_largest_zero(data):
    # Every coordinate at most 0, the largest exactly 0: the scale divides by 0.
    v = struct.unpack_from("<i", data, 0)[0]
    for i in range(3 * v):
        x = struct.unpack_from("<f", data, 8 + 4 * i)[0]
        struct.pack_into("<f", data, 8 + 4 * i, -abs(x))
    struct.pack_into("<f", data, 8, 0.0)


def for_each_scene(change):
    return for_each(SCENES, change)


def scene_texture_name(length, text):
    def change(data):
        record = 8  # after pointCount and textureCount
        data[record] = length
        data[record + 1:record + 1 + len(text)] = text
    return change


def scene_point_count(n):
    def change(data):
        struct.pack_into("<i", data, 0, n)
    return change


def scene_without_camera(data):
    n, t = struct.unpack_from("<ii", data, 0)
    at = 8 + 26 * t
    cameras = struct.unpack_from("<i", data, at)[0]
    data[at:at + 4 + cameras * (4 + 28 * n)] = struct.pack("<i", 0)


def scene_texture_index(data):
    # The last object's textureIndex sits right before the trailing value.
    struct.pack_into("<i", data, len(data) - 8, 9999)


def maps_short(directory, pack):
    for name in MAPS:
        write(directory, name, member(pack, name)[:-10])


def loose(name, data):
    def damage(directory, pack):
        write(directory, name, data)
    return damage


def loose_directory(name):
    def damage(directory, pack):
        os.mkdir(os.path.join(directory, name))
    return damage


def remove(name):
    def damage(directory):
        os.remove(os.path.join(directory, name))
    return damage


def tiny_archive(name, payload, deflated):
    """A whole archive of one member whose local header claims 2^31 - 1
    bytes. A stored member claims that much compressed data too, running past
    the end of the file; a deflated one keeps its true compressed size (one
    stored deflate block)."""
    name = name.encode()
    if deflated:
        data = bytes([1]) + struct.pack("<HH", len(payload), len(payload) ^ 0xFFFF) + payload
        method, compressed = 8, len(data)
    else:
        data = payload
        method, compressed = 0, 0x7FFFFFFF
    crc = zlib.crc32(payload)
    local = struct.pack("<IHHHHHIIIHH", 0x04034B50, 20, 0, method, 0, 0x21, crc, compressed, 0x7FFFFFFF,
                        len(name), 0) + name + data
    central = struct.pack("<IHHHHHHIIIHHHHHII", 0x02014B50, 20, 20, 0, method, 0, 0x21, crc, len(data),
                          len(payload), len(name), 0, 0, 0, 0, 0, 0) + name
    end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, 1, 1, len(central), len(local), 0)
    return local + central + end


def claimed_2gib(name, payload, deflated):
    def damage(directory):
        write(directory, "Quorvel.yip", tiny_archive(name, payload, deflated))
    return damage


# Counts that fit in 2^31 - 1 bytes: a mesh of 178956969 vertices and no
# faces; a scene of no points, textures or cameras and 143165575 objects.
MESH_2GIB = struct.pack("<ii", (0x7FFFFFFF - 8) // 12, 0)
SCENE_2GIB = struct.pack("<iiii", 0, 0, 0, (0x7FFFFFFF - 16) // 15)


def cut_before_central_directory(directory):
    # The file ends right after the last member's data: every member is there,
    # the central directory and the end record are gone.
    path = os.path.join(directory, "Quorvel.yip")
    with open(path, "rb") as f:
        blob = f.read()
    end = blob.rfind(b"PK\x05\x06")
    start = struct.unpack_from("<I", blob, end + 16)[0]
    truncate_archive(start)(directory)


def fifo(name):
    def damage(directory):
        path = os.path.join(directory, name)
        if os.path.exists(path):
            os.remove(path)
        os.mkfifo(path)
    return damage


def symlink_loop(name):
    def damage(directory):
        path = os.path.join(directory, name)
        os.remove(path)
        os.symlink(name, path)
    return damage


def music_directory(directory):
    os.remove(os.path.join(directory, "Quorvel.mp3"))
    os.mkdir(os.path.join(directory, "Quorvel.mp3"))


def music_truncated(seconds):
    def damage(directory):
        path = os.path.join(directory, "Quorvel.mp3")
        size = os.path.getsize(path)
        with open(path, "r+b") as f:
            f.truncate(int(size * seconds / 204.0))
    return damage


def music_garbage(directory):
    write(directory, "Quorvel.mp3", bytes((i * 131 + 7) & 0xFF for i in range(100000)))


# Damage to the copied pack itself (takes DIR) ...
PACK_CASES = {
    "archive_missing": remove("Quorvel.yip"),
    "archive_truncated_100": truncate_archive(100),
    "archive_truncated_half": truncate_archive(0.5),
    "archive_truncated_end_record": truncate_archive(-10),
    "archive_truncated_central": truncate_archive(-2000),
    "member_corrupt_deflate": corrupt_deflate,
    "member_crc_mismatch": crc_mismatch,
    "member_unknown_method": unknown_method,
    "archive_data_descriptor": data_descriptor,
    "archive_mesh_claims_2gib": claimed_2gib("m1._3d", MESH_2GIB, False),
    "archive_scene_claims_2gib": claimed_2gib("star.p3d", SCENE_2GIB, True),
    # A member name that would clear the screen if it reached the console raw.
    "archive_name_escape": claimed_2gib("m1\x1b[2J._3d", MESH_2GIB, False),
    "archive_cut_before_central_directory": cut_before_central_directory,
    "archive_fifo": fifo("Quorvel.yip"),
    "music_truncated_10s": music_truncated(10),
    "music_garbage": music_garbage,
    "music_missing": remove("Quorvel.mp3"),
    "music_empty": music_truncated(0),
    "music_fifo": fifo("Quorvel.mp3"),
    "music_directory": music_directory,
    "music_symlink_loop": symlink_loop("Quorvel.mp3"),
}
# ... and loose files beside it (take DIR and the original pack).
LOOSE_CASES = {
    "mesh_bogus_count": for_each_mesh(mesh_bogus_count),
    "mesh_face_index_v": for_each_mesh(mesh_face_index("V")),
    "mesh_face_index_minus_1": for_each_mesh(mesh_face_index(-1)),
    "mesh_largest_coordinate_0": for_each_mesh(mesh_largest_zero),
    "scene_name_length_200": for_each_scene(scene_texture_name(200, b"")),
    "scene_name_slash": for_each_scene(scene_texture_name(8, b"a/b.raw\0")),
    "scene_name_dotdot": for_each_scene(scene_texture_name(2, b"..")),
    "scene_name_device": for_each_scene(scene_texture_name(3, b"CON")),
    "scene_name_drive": for_each_scene(scene_texture_name(7, b"C:keret")),
    "scene_name_stream": for_each_scene(scene_texture_name(7, b"k.raw:s")),
    "scene_name_escape": for_each_scene(scene_texture_name(8, b"\x1b[2Jevil")),
    "scene_point_count_0": for_each_scene(scene_point_count(0)),
    "scene_point_count_1": for_each_scene(scene_point_count(1)),
    "scene_texture_index": for_each_scene(scene_texture_index),
    "scene_star_without_camera": for_each(["star.p3d"], scene_without_camera),
    "maps_10_bytes_short": maps_short,
    "keret_3_bytes": loose("keret.raw", b"abc"),
    "loose_directory": loose_directory("keret.raw"),
}


def main():
    pack, mp3, case, directory = sys.argv[1:5]
    os.makedirs(directory, exist_ok=True)
    shutil.copyfile(pack, os.path.join(directory, "Quorvel.yip"))
    shutil.copyfile(mp3, os.path.join(directory, "Quorvel.mp3"))
    if case in PACK_CASES:
        PACK_CASES[case](directory)
    elif case in LOOSE_CASES:
        LOOSE_CASES[case](directory, pack)
    elif case != "intact":
        sys.exit("make_case.py: unknown case " + case)


if __name__ == "__main__":
    main()

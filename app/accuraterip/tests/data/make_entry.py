#!/usr/bin/python3
"""Writes the AccurateRip entry the entry tests read, from a disc image's real checksums.

    app/accuraterip/tests/data/make_entry.py build/bin/qm_discimage OUT_FOLDER

The disc is qm_discimage's tone image of three tracks of 225, 150 and 188 sectors. Every
value of the entry comes from tools that are not this program's:
- the track checksums from whipper's accuraterip-checksum, run on each track's WAV
  (the BIN's bytes of the track behind a CD WAV header);
- the CDDB disc id from libdiscid (python3-libdiscid), id1 and id2 from the published
  rule (sums of the track offsets and of offset x track number, the lead-out included);
- the bytes packed with struct in the database's layout, then read back with whipper's
  own reader of database answers (whipper.common.accurip), which must see the same.
The entry holds two pressings: the disc's v2 checksums (confidence 12), then its v1
checksums (confidence 3). The offset-finding CRCs are fixed markers (the program does
not use them). It prints the values for the test.
"""
import os
import struct
import subprocess
import sys
import tempfile

import libdiscid
from whipper.common import accurip

SECTORS = [225, 150, 188]
OFFSET_MARKER = 0xA1B2C3D0


def wav(pcm):
    header = b"RIFF" + struct.pack("<I", 36 + len(pcm)) + b"WAVEfmt "
    header += struct.pack("<IHHIIHH", 16, 1, 2, 44100, 44100 * 4, 4, 16)
    return header + b"data" + struct.pack("<I", len(pcm)) + pcm


def checksum(path, number, version):
    out = subprocess.run(["accuraterip-checksum", "--accuraterip-" + version, path, str(number),
                          str(len(SECTORS))], check=True, capture_output=True, text=True).stdout
    return int(out.strip(), 16)


def main():
    discimage, out_folder = sys.argv[1], sys.argv[2]
    work = tempfile.mkdtemp()
    cue = os.path.join(work, "disc.cue")
    subprocess.run([discimage, cue, "--sectors", ",".join(map(str, SECTORS))], check=True)
    with open(os.path.join(work, "disc.bin"), "rb") as f:
        image = f.read()
    v1, v2, at = [], [], 0
    for n, length in enumerate(SECTORS, 1):
        path = os.path.join(work, "t%d.wav" % n)
        with open(path, "wb") as f:
            f.write(wav(image[at:at + length * 2352]))
        at += length * 2352
        v1.append(checksum(path, n, "v1"))
        v2.append(checksum(path, n, "v2"))

    offsets = [sum(SECTORS[:i]) for i in range(len(SECTORS))]
    leadout = sum(SECTORS)
    disc = libdiscid.put(1, len(SECTORS), leadout + 150, [o + 150 for o in offsets])
    cddb = int(disc.freedb_id, 16)
    id1 = (sum(offsets) + leadout) & 0xFFFFFFFF
    id2 = (sum(max(o, 1) * (i + 1) for i, o in enumerate(offsets)) +
           leadout * (len(SECTORS) + 1)) & 0xFFFFFFFF

    entry = b""
    for confidence, crcs in ((12, v2), (3, v1)):
        entry += struct.pack("<BIII", len(crcs), id1, id2, cddb)
        for n, crc in enumerate(crcs):
            entry += struct.pack("<BII", confidence, crc, OFFSET_MARKER + n)

    responses = accurip._split_responses(entry)
    assert [r.num_tracks for r in responses] == [3, 3]
    for r, confidence, crcs in zip(responses, (12, 3), (v2, v1)):
        assert (r.discId1, r.discId2, r.cddbDiscId) == ("%08x" % id1, "%08x" % id2, "%08x" % cddb)
        assert r.confidences == [confidence] * 3 and r.checksums == ["%08x" % c for c in crcs]

    name = "dBAR-%03d-%08x-%08x-%08x.bin" % (len(SECTORS), id1, id2, cddb)
    with open(os.path.join(out_folder, name), "wb") as f:
        f.write(entry)
    print(name)
    print("id1 %08x id2 %08x cddb %08x" % (id1, id2, cddb))
    print("v1", " ".join("%08x" % c for c in v1))
    print("v2", " ".join("%08x" % c for c in v2))


if __name__ == "__main__":
    main()

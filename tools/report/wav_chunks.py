"""The chunks of a RIFF WAVE file, shared by the scripts that read the renderer's and hosts' WAV
files (each decodes the sample formats it expects)."""
import struct


def wav_chunks(path):
    """{tag: bytes} of the file's chunks ("fmt ", "data", ...); ValueError when it is no WAV file."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        raise ValueError(path + ": not a WAV file")
    chunks, pos = {}, 12
    while pos + 8 <= len(data):
        tag, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        chunks.setdefault(tag.decode("latin-1"), data[pos + 8:pos + 8 + size])
        pos += 8 + size + (size & 1)
    return chunks

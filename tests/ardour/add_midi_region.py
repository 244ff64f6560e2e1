#!/usr/bin/env python3
"""Puts a MIDI file into an Ardour 7 session as a region at the start of a MIDI track's playlist
(Ardour's Lua tool cannot import one), and sets the session range to cover it plus a tail.
Prints the range's length in seconds.

    add_midi_region.py SESSION_FOLDER TRACK_NAME INPUT.mid TAIL_SECONDS

The session (one .ardour file in the folder) must have a single tempo, as the file is played in
beats: the MIDI file's own tempo is not read.
"""
import glob, os, struct, sys
import xml.etree.ElementTree as ET

TICKS_PER_BEAT = 1920  # Ardour's beat time

def read_vlq(data, i):
    value = 0
    while True:
        b = data[i]; i += 1
        value = (value << 7) | (b & 0x7F)
        if b < 0x80:
            return value, i

def write_vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F)); value >>= 7
    return bytes(reversed(out))

def merge_to_type0(data):
    """Every track's events in one track (the session's file format), their order kept."""
    fmt, ntracks, division = struct.unpack(">HHH", data[8:14])
    events = []  # (tick, order, bytes)
    pos, order = 14, 0
    for _ in range(ntracks):
        length = struct.unpack(">I", data[pos + 4:pos + 8])[0]
        track = data[pos + 8:pos + 8 + length]
        pos += 8 + length
        i, tick, running = 0, 0, None
        while i < len(track):
            delta, i = read_vlq(track, i)
            tick += delta
            status = track[i]
            if status == 0xFF:
                kind = track[i + 1]
                size, j = read_vlq(track, i + 2)
                if kind != 0x2F:
                    events.append((tick, order, track[i:j + size]))
                i = j + size
            else:
                if status & 0x80:
                    running = status; i += 1
                n = 1 if running & 0xF0 in (0xC0, 0xD0) else 2
                events.append((tick, order, bytes([running]) + track[i:i + n]))
                i += n
            order += 1
    events.sort()
    body, last = b"", 0
    for tick, _, message in events:
        body += write_vlq(tick - last) + message
        last = tick
    body += write_vlq(0) + b"\xFF\x2F\x00"
    end_tick = last
    return (b"MThd" + struct.pack(">IHHH", 6, 0, 1, division) + b"MTrk" + struct.pack(">I", len(body)) + body,
            end_tick, division)

def main():
    folder, track_name, midi_path, tail = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    session_file, = glob.glob(os.path.join(folder, "*.ardour"))
    # Ardour looks for a session's files under the name of its folder.
    midi_folder = os.path.join(folder, "interchange", os.path.basename(os.path.abspath(folder)), "midifiles")
    os.makedirs(midi_folder, exist_ok=True)
    data, end_tick, division = merge_to_type0(open(midi_path, "rb").read())
    source_name = "demo_riff.mid"
    with open(os.path.join(midi_folder, source_name), "wb") as out:
        out.write(data)

    tree = ET.parse(session_file)
    root = tree.getroot()
    rate = int(root.get("sample-rate"))
    tempo_map = root.find("TempoMap")
    superclock = int(tempo_map.get("superclocks-per-second"))
    tempo = tempo_map.find(".//Tempo")
    bpm = float(tempo.get("npm"))
    next_id = max(int(e.get("id")) for e in root.iter() if e.get("id", "").isdigit()) + 1000

    length_ticks = (end_tick * TICKS_PER_BEAT + division - 1) // division
    seconds = end_tick / division * 60.0 / bpm
    source_id, whole_id, region_id = str(next_id), str(next_id + 1), str(next_id + 2)

    sources = root.find("Sources")
    source = ET.SubElement(sources, "Source", {"name": source_name, "type": "midi", "flags": "", "id": source_id,
                                               "origin": "", "take-id": ""})
    # Ardour glides between a file's pitch-bend and controller values unless told not to: the
    # plug-in must get the file's events as they are, as the renderer gives them.
    for channel in range(16):
        for parameter in ["midi-pitch-bender-%d" % channel] + ["midicc-%d-%d" % (channel, cc) for cc in range(128)]:
            ET.SubElement(source, "InterpolationStyle", {"parameter": parameter, "style": "Discrete"})
    common = {"muted": "0", "opaque": "1", "locked": "0", "video-locked": "0", "automatic": "0",
              "import": "0", "external": "0", "sync-marked": "0", "left-of-split": "0",
              "right-of-split": "0", "hidden": "0", "position-locked": "0", "valid-transients": "0",
              "start": "b0", "length": "b%d@b0" % length_ticks, "position": "b0",
              "sync-position": "b0", "stretch": "1",
              "shift": "1", "layering-index": "0", "tags": "", "contents": "1", "type": "midi",
              "first-edit": "nothing", "source-0": source_id, "master-source-0": source_id}
    regions = root.find("Regions")
    ET.SubElement(regions, "Region", dict(common, name="demo_riff", id=whole_id, **{"whole-file": "1"}))
    playlist = next(p for p in root.iter("Playlist") if p.get("name") == track_name)
    ET.SubElement(playlist, "Region", dict(common, name="demo_riff.1", id=region_id, **{"whole-file": "0"}))

    locations = root.find("Locations")
    end = int((seconds + tail) * superclock)
    ET.SubElement(locations, "Location", {"id": str(next_id + 3), "name": "session", "start": "a0",
                                          "end": "a%d" % end, "flags": "IsSessionRange",
                                          "locked": "0", "timestamp": "0", "cue": "0"})
    tree.write(session_file, encoding="UTF-8", xml_declaration=True)
    print("%.3f" % (seconds + tail))

main()

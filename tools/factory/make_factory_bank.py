#!/usr/bin/env python3
"""Writes resources/QKVX_FactoryBank.xml, the program bank the instrument installs on first start.

The programs are designed here (values are normalised 0..1, as the bank stores them) and written in
the bank's own text form: declaration, empty line, two-blank indent, CR LF, attributes wrapped past
60 columns, every value as the float the parameter holds, printed the way the program prints
doubles. The test ProgramFactoryBank.ResourceIsLaidOutAsTheManagerWritesBanks checks the result
byte for byte against the program's own writer, and ProgramFactoryBank.SoundsAreDistinctAndUsable
renders every program and prints the measurements used to voice them.

    python3 tools/factory/make_factory_bank.py
"""

import math
import os
import struct

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
OUT_FILE = os.path.join(REPO, "resources", "QKVX_FactoryBank.xml")
NEWLINE = "\r\n"
WRAP = 60

# (ID, name, default) in the processor's parameter order.
PARAMETERS = [
    ("sld_Volume", "Volume", 1.0),
    ("sld_Damper", "Damper", 0.0),
    ("btn_Brilliant", "Brilliant", 1.0),
    ("btn_Treble", "Treble", 1.0),
    ("btn_Medium", "Medium", 1.0),
    ("btn_Soft", "Soft", 1.0),
    ("btn_CD", "C/D", 1.0),
    ("btn_AB", "A/B", 1.0),
    ("sld_StringQuality", "Strings Quality", 0.5),
    ("sld_HammerTipsHardness", "HammerTips Hardness", 0.5),
    ("sld_ReleaseLength", "Release Length", 0.5),
    ("sld_WoodNoise", "Wood Noise", 0.5),
    ("sld_BridgePickupPosition", "Bridge Pickup Position", 0.5),
    ("sld_NeckPickupPosition", "Neck Pickup Position", 0.5),
    ("sld_PickupFeedback", "Pickup Feedback", 0.0),
    ("btn_WahSwitch", "WahWah On/Off", 0.0),
    ("cmb_WahType", "WahWah Type", 0.0),
    ("sld_WahRateSens", "WahWah Rate/Sens", 0.5),
    ("btn_AmpSwitch", "Amp On/Off", 0.0),
    ("cmb_AmpType", "Amp Type", 0.0),
    ("sld_Overdrive", "Amp Overdrive", 0.1),
    ("btn_PhaserSwitch", "Phaser On/Off", 0.0),
    ("sld_PhaserRate", "Phaser Rate", 0.2),
    ("sld_PhaserDepth", "Phaser Depth", 0.9),
    ("sld_DelayLevel", "Delay Level", 0.0),
    ("sld_DelayTime", "Delay Time", 0.6),
    ("sld_DelayFeedback", "Delay Feedback", 0.4),
    ("sld_DelaySpread", "Delay Spread", 1.0),
    ("sld_ReverbLevel", "Reverb Level", 0.3),
    ("sld_ReverbDecay", "Reverb Decay", 0.5),
    ("sld_ReverbDamp", "Reverb Damping", 0.5),
    ("sld_ReverbSize", "Reverb Size", 0.5),
]

# Choice lists are stored normalised: item n of k is (n - 1) / (k - 1).
WAH_LFO, WAH_DYNAMIC, WAH_MANUAL = 0.0, 1.0 / 3.0, 2.0 / 3.0
AMP_TWIN, AMP_JCM, AMP_AC, AMP_RJC, AMP_BASS = 0.0, 0.25, 0.5, 0.75, 1.0

# Entries of parameters the instrument no longer has; the first two programs still carry them, in
# the place of the phaser's rate and depth, which those two programs lack.
LEGACY = {
    "btn_Brilliance": ("Brilliance", "btn_Brilliant"),
    "sld_WahRange": ("WahWah Range", "sld_WahRateSens"),
    "sld_PhaserRateSens": ("Phaser Rate/Sens", "btn_PhaserSwitch"),
    "sld_PhaserRange": ("Phaser Range", "sld_PhaserRateSens"),
}

# Each program lists what differs from the parameter defaults. Measured facts the designs lean
# on: "Release Length" shortens the ring after the key comes up as it grows; "Damper" mutes and
# darkens the strings; the Soft switch alone is dark and the Brilliant switch alone thin; a harder
# hammer-tip setting sounds rounder; pickup feedback lengthens the sustain until notes swell.
PROGRAMS = [
    # The plain instrument: neck pickup, every tone switch in, a little room.
    ("This is Qel Klavex", dict(
        sld_Volume=1.0, sld_ReverbLevel=0.25, sld_ReverbDecay=0.4),
     dict(btn_Brilliance=1.0, sld_WahRange=0.5, sld_PhaserRateSens=0.3, sld_PhaserRange=0.7)),
    # Bright and glassy: the bridge pickup moved towards the bridge, ringing into a wide,
    # shimmering echo and a bright hall.
    ("Sirius", dict(
        sld_Volume=0.75, btn_Medium=0.0, btn_Soft=0.0, btn_AB=0.0, sld_BridgePickupPosition=0.2,
        sld_HammerTipsHardness=0.3, sld_ReleaseLength=0.3, sld_DelayLevel=0.45, sld_DelayTime=0.45,
        sld_DelayFeedback=0.45, sld_DelaySpread=0.75, sld_ReverbLevel=0.4, sld_ReverbDecay=0.7,
        sld_ReverbDamp=0.2, sld_ReverbSize=0.8),
     dict(sld_WahRange=0.6, sld_PhaserRateSens=0.4, sld_PhaserRange=0.5)),
    # Both pickups through a slow, deep phaser, long cross-panned echoes and a huge hall.
    ("Outta Space", dict(
        sld_Volume=0.85, btn_CD=0.0, sld_ReleaseLength=0.2, btn_PhaserSwitch=1.0,
        sld_PhaserRate=0.2, sld_PhaserDepth=1.0, sld_DelayLevel=0.55, sld_DelayTime=0.8,
        sld_DelayFeedback=0.6, sld_DelaySpread=0.6, sld_ReverbLevel=0.55, sld_ReverbDecay=0.85,
        sld_ReverbSize=1.0, sld_ReverbDamp=0.35), {}),
    # A guitar hero's rig: bridge pickup, a half-open pedal wah, a crunchy stack, slap-back echo.
    ("Jiminet", dict(
        sld_Volume=0.7, btn_AB=0.0, btn_WahSwitch=1.0, cmb_WahType=WAH_MANUAL, btn_AmpSwitch=1.0,
        cmb_AmpType=AMP_JCM, sld_Overdrive=0.55, sld_DelayLevel=0.525, sld_DelayTime=0.3,
        sld_DelayFeedback=0.3, sld_ReverbLevel=0.2), {}),
    # Muted strings under a wah that an LFO opens and closes in time: tight and rhythmic.
    ("Trampled", dict(
        sld_Volume=0.38, sld_Damper=0.35, btn_Soft=0.0, btn_AB=0.0, sld_ReleaseLength=0.8,
        btn_WahSwitch=1.0, cmb_WahType=WAH_LFO, sld_WahRateSens=0.55, btn_AmpSwitch=1.0,
        cmb_AmpType=AMP_TWIN, sld_Overdrive=0.25, sld_ReverbLevel=0.15), {}),
    # The dry, percussive funk clav: bridge pickup, bright switches, lightly muted strings that
    # stop as soon as the key comes up.
    ("Very superstitious", dict(
        sld_Volume=1.0, sld_Damper=0.3, btn_Medium=0.0, btn_Soft=0.0, btn_AB=0.0,
        sld_StringQuality=0.7, sld_HammerTipsHardness=0.3, sld_ReleaseLength=1.0,
        sld_ReverbLevel=0.08, sld_ReverbDecay=0.3), {}),
    # Mellow and warm: neck pickup, soft and medium switches, long ring, a gentle slow phaser,
    # a distant echo and a hall.
    ("The ballad", dict(
        sld_Volume=0.95, btn_Brilliant=0.0, btn_Treble=0.0, sld_HammerTipsHardness=0.8,
        sld_ReleaseLength=0.1, sld_WoodNoise=0.3, btn_PhaserSwitch=1.0, sld_PhaserRate=0.1,
        sld_PhaserDepth=0.6, sld_DelayLevel=0.3, sld_DelayTime=0.7, sld_DelayFeedback=0.35,
        sld_ReverbLevel=0.45, sld_ReverbDecay=0.75, sld_ReverbDamp=0.6, sld_ReverbSize=0.8), {}),
    # A hot valve amp fed the dark switches, with a fast phaser and a little pickup feedback:
    # thick, growling, moving, close.
    ("Burning lamp", dict(
        sld_Volume=1.0, btn_CD=0.0, btn_Brilliant=0.0, btn_Treble=0.0, sld_ReleaseLength=0.85,
        btn_AmpSwitch=1.0, cmb_AmpType=AMP_RJC, sld_Overdrive=0.75, btn_PhaserSwitch=1.0,
        sld_PhaserRate=0.45, sld_PhaserDepth=0.8, sld_PickupFeedback=0.3, sld_ReverbLevel=0.15), {}),
    # Lead guitar: pickups out of phase into a screaming amp, feedback that makes notes swell,
    # echo and room.
    ("Wannabe Guitar", dict(
        sld_Volume=0.95, btn_CD=0.0, btn_AB=0.0, sld_BridgePickupPosition=0.2,
        sld_ReleaseLength=0.6, btn_AmpSwitch=1.0, cmb_AmpType=AMP_AC, sld_Overdrive=0.9,
        sld_PickupFeedback=0.5, sld_DelayLevel=0.5, sld_DelayTime=0.5, sld_DelayFeedback=0.45,
        sld_DelaySpread=0.7, sld_ReverbLevel=0.3), {}),
    # Quacking envelope wah through the bass amp, with a short echo.
    ("The duck", dict(
        sld_Volume=0.7, btn_CD=0.0, btn_WahSwitch=1.0, cmb_WahType=WAH_DYNAMIC, sld_WahRateSens=0.6,
        btn_AmpSwitch=1.0, cmb_AmpType=AMP_BASS, sld_Overdrive=0.3, sld_DelayLevel=0.475,
        sld_DelayTime=0.25, sld_DelayFeedback=0.25, sld_ReverbLevel=0.15), {}),
    # Envelope wah and phaser on a clean amp, short muted notes: the busy, sweaty funk rhythm.
    ("Get up", dict(
        sld_Volume=0.22, sld_Damper=0.3, btn_Soft=0.0, btn_AB=0.0, sld_ReleaseLength=0.9,
        btn_WahSwitch=1.0, cmb_WahType=WAH_DYNAMIC, sld_WahRateSens=0.4, btn_AmpSwitch=1.0,
        cmb_AmpType=AMP_TWIN, sld_Overdrive=0.2, btn_PhaserSwitch=1.0, sld_PhaserRate=0.35,
        sld_PhaserDepth=0.5, sld_ReverbLevel=0.15), {}),
]


def as_float32(value):
    return struct.unpack("<f", struct.pack("<f", value))[0]


def held_value(pid, value):
    """The value the parameter holds after being set to `value`, as a saved program stores it.

    Sliders move in steps of 0.001 and choice lists and switches in whole steps of their plain
    range; the parameter snaps in single precision, so 0.475 is held as 0.4750000238418579."""
    value = as_float32(value)
    if pid.startswith("btn_") or pid.startswith("cmb_"):
        top = {"cmb_WahType": 3.0, "cmb_AmpType": 4.0}.get(pid, 1.0)
        step = math.floor(as_float32(as_float32(top * value) + 0.5))
        return as_float32(step / top)
    interval = as_float32(0.001)
    steps = math.floor(as_float32(as_float32(value / interval) + 0.5))
    return as_float32(interval * steps)


def trim_zeros(text):
    """Drops trailing zeros of the fraction, keeping one digit after the point."""
    whole, _, fraction = text.partition(".")
    fraction = fraction.rstrip("0") or "0"
    return whole + "." + fraction


def serialise_double(value):
    """The program's shortest exact printing of a double (values of a normalised parameter)."""
    magnitude = abs(value)
    if magnitude <= 1.0e-5:
        if value != 0.0:
            raise ValueError("tiny values are not used in programs")
        return "0.0"
    if value == int(value):
        return "%.1f" % value
    if magnitude >= 1.0:
        raise ValueError("normalised values are at most 1")
    if magnitude >= 1.0e-1:
        places = 16
    elif magnitude >= 1.0e-2:
        places = 17
    elif magnitude >= 1.0e-3:
        places = 18
    elif magnitude >= 1.0e-4:
        places = 19
    else:
        places = 20
    return trim_zeros("%.*f" % (places, value))


def escape(text):
    return text.replace("&", "&amp;").replace('"', "&quot;").replace(">", "&gt;").replace("<", "&lt;")


def element(indent, tag, attributes, children=None):
    """One element as the program writes it: attributes wrap once a line's attributes pass 60."""
    text = " " * indent + "<" + tag
    line_length = 0
    for name, value in attributes:
        if line_length > WRAP:
            text += NEWLINE + " " * (indent + len(tag) + 1)
            line_length = 0
        attribute = ' %s="%s"' % (name, escape(value))
        text += attribute
        line_length += len(attribute)
    if not children:
        return text + "/>"
    text += ">"
    for child in children:
        text += NEWLINE + child
    return text + NEWLINE + " " * indent + "</" + tag + ">"


def entries(settings, legacy):
    values = {pid: default for pid, _, default in PARAMETERS}
    for pid, value in settings.items():
        if pid not in values:
            raise KeyError(pid)
        values[pid] = value
    missing = {"sld_PhaserRate", "sld_PhaserDepth"} if legacy else set()
    after = {anchor: pid for pid, (_, anchor) in LEGACY.items() if pid in legacy}

    result = []
    def add(pid, name, value):
        result.append(element(4, "Parameter", [("ID", pid), ("Name", name),
                                                ("Value", serialise_double(value))]))
        if pid in after:
            legacy_id = after[pid]
            add(legacy_id, LEGACY[legacy_id][0], as_float32(legacy[legacy_id]))

    for pid, name, _ in PARAMETERS:
        if pid not in missing:
            add(pid, name, held_value(pid, values[pid]))
    return result


def main():
    programs = []
    for program_id, (name, settings, legacy) in enumerate(PROGRAMS):
        attributes = [("ID", str(program_id)), ("Name", name), ("Description", ""),
                      ("Favorite", "0"), ("ProgramChange", "-1")]
        programs.append(element(2, "Program", attributes, entries(settings, legacy)))
    text = '<?xml version="1.0" encoding="UTF-8"?>' + NEWLINE + NEWLINE
    text += element(0, "Klavex", [], programs) + NEWLINE
    with open(OUT_FILE, "wb") as out:
        out.write(text.encode("utf-8"))
    print("wrote %s (%d programs, %d bytes)" % (OUT_FILE, len(programs), len(text)))


if __name__ == "__main__":
    main()

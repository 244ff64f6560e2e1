-- Run by ardour7-lua: a new session (KLAVEX_SESSION_DIR) at 48 kHz and 100 BPM with one MIDI track
-- whose instrument is the installed Klavex (KLAVEX_FORMAT: LV2 or VST3). The program named
-- KLAVEX_PROGRAM is chosen from Ardour's preset list, then the Volume set to KLAVEX_VOLUME (0..1),
-- and the session saved and closed.
local format = os.getenv ("KLAVEX_FORMAT")
local folder = os.getenv ("KLAVEX_SESSION_DIR")
local program = os.getenv ("KLAVEX_PROGRAM")
local volume = tonumber (os.getenv ("KLAVEX_VOLUME"))
local common = loadfile (os.getenv ("KLAVEX_LUA_DIR") .. "/common.lua") ()

-- The backend's own buffer size (1024). Set to 512 from Lua before the session opens, Ardour 7.3
-- corrupts its heap while exporting and aborts when the export's channels are freed (double
-- free, invalid pointer), with its own synth as much as with Klavex.
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
print ("buffer size " .. backend:buffer_size ())
assert (create_session (folder, "klavex", 48000), "no session")

local tempo = Temporal.TempoMap.fetch_writable ()
tempo:set_tempo (Temporal.Tempo (100, 100, 4), Temporal.timepos_t (0))
Temporal.TempoMap.update (tempo)

local info = common.plugin_info (format)
assert (not info:isnil (), "Ardour does not know Klavex as " .. format)
local midi = ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1)
local stereo = ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2)
local tracks = Session:new_midi_track (midi, stereo, true, info, nil, nil, 1, "Klavex",
                                       ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
assert (tracks:size () == 1, "no track")
local insert = common.klavex (Session)
local plugin = insert:plugin (0)

local chosen = plugin:preset_by_label (program)
assert (chosen and chosen.valid, "no preset called " .. program .. " in Ardour's list")
assert (plugin:load_preset (chosen), "the preset did not load")
ARDOUR.LuaAPI.usleep (200000)
common.set_volume (insert, format, volume)
ARDOUR.LuaAPI.usleep (200000)
print ("volume set", common.volume (insert, format))

Session:save_state ("", false, false, false, false, false)
close_session ()
quit ()

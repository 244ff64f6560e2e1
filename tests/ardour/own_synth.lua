-- Run by ardour7-lua (see ardour_own_synth_deaths.sh): KLAVEX_MAKE=1 makes the session
-- (KLAVEX_SESSION_DIR, 48 kHz, 100 BPM) with one MIDI track "Klavex" played by Ardour's own
-- synth; otherwise opens it, exports it and closes it KLAVEX_TAKES times, appending "exported N"
-- and "closed N" to KLAVEX_MARKS. No Klavex is loaded.
local folder = os.getenv ("KLAVEX_SESSION_DIR")
local common = loadfile (os.getenv ("KLAVEX_LUA_DIR") .. "/common.lua") ()
AudioEngine:set_backend ("None (Dummy)", "", "")

if os.getenv ("KLAVEX_MAKE") == "1" then
	assert (create_session (folder, "klavex", 48000), "no session")
	local tempo = Temporal.TempoMap.fetch_writable ()
	tempo:set_tempo (Temporal.Tempo (100, 100, 4), Temporal.timepos_t (0))
	Temporal.TempoMap.update (tempo)
	local info = ARDOUR.LuaAPI.new_plugin_info ("https://community.ardour.org/node/7596", ARDOUR.PluginType.LV2)
	assert (not info:isnil (), "no Reasonable Synth")
	local tracks = Session:new_midi_track (ARDOUR.ChanCount (ARDOUR.DataType ("midi"), 1),
	                                       ARDOUR.ChanCount (ARDOUR.DataType ("audio"), 2), true, info, nil, nil,
	                                       1, "Klavex", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
	assert (tracks:size () == 1, "no track")
	Session:save_state ("", false, false, false, false, false)
	close_session ()
else
	for take = 1, tonumber (os.getenv ("KLAVEX_TAKES")) do
		assert (load_session (folder, "klavex"), "the session did not open")
		ARDOUR.LuaAPI.usleep (300000)
		common.export_take (os.getenv ("KLAVEX_EXPORT_DIR"), take)
		common.mark ("exported " .. take)
		close_session ()
		common.mark ("closed " .. take)
	end
end
quit ()

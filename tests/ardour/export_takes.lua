-- Run by ardour7-lua: opens the session (KLAVEX_SESSION_DIR) KLAVEX_TAKES times, each time
-- reporting what Ardour reads of the plug-in and exporting the session range as
-- KLAVEX_EXPORT_DIR/take<N>.wav, then closing it again. Lines it prints for the checking script:
--   preset LABEL             the preset Ardour shows as the plug-in's
--   volume VALUE             the Volume as Ardour reads it
--   exported N               take N written
local format = os.getenv ("KLAVEX_FORMAT")
local folder = os.getenv ("KLAVEX_SESSION_DIR")
local takes = tonumber (os.getenv ("KLAVEX_TAKES"))
local out = os.getenv ("KLAVEX_EXPORT_DIR")
local common = loadfile (os.getenv ("KLAVEX_LUA_DIR") .. "/common.lua") ()

-- The backend's own buffer size (1024). Set to 512 from Lua before the session opens, Ardour 7.3
-- corrupts its heap while exporting and aborts when the export's channels are freed (double
-- free, invalid pointer), with its own synth as much as with Klavex.
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
print ("buffer size " .. backend:buffer_size ())

for take = 1, takes do
	assert (load_session (folder, "klavex"), "the session did not open")
	local insert = common.klavex (Session)
	-- A few cycles of the engine: an LV2 plug-in's reports reach Ardour from its output port.
	ARDOUR.LuaAPI.usleep (300000)
	if take == 1 then
		print ("preset " .. insert:plugin (0):last_preset ().label)
		print (string.format ("volume %.6f", common.volume (insert, format)))
	end
	local export = Session:simple_export ()
	export:set_name ("take" .. take)
	export:set_folder (out)
	-- WAV at the session's rate (Ardour's own preset)
	assert (export:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348"), "no WAV export preset")
	assert (export:run_export (), "the export failed")
	print ("exported " .. take)
	close_session ()
end
quit ()

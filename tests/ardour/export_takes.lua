-- Run by ardour7-lua: for takes KLAVEX_FIRST_TAKE to KLAVEX_TAKES, opens the session
-- (KLAVEX_SESSION_DIR), exports the session range as KLAVEX_EXPORT_DIR/take<N>.wav and closes it
-- again. Lines it appends to the file KLAVEX_MARKS, each written out at once (Ardour may die
-- before its own output is flushed):
--   preset LABEL             the preset Ardour shows as the plug-in's (first take only)
--   volume VALUE             the Volume as Ardour reads it (first take only)
--   exported N               take N's export finished and its file closed
--   closed N                 the session closed after take N
local format = os.getenv ("KLAVEX_FORMAT")
local folder = os.getenv ("KLAVEX_SESSION_DIR")
local takes = tonumber (os.getenv ("KLAVEX_TAKES"))
local out = os.getenv ("KLAVEX_EXPORT_DIR")
local first = tonumber (os.getenv ("KLAVEX_FIRST_TAKE") or "1")
local common = loadfile (os.getenv ("KLAVEX_LUA_DIR") .. "/common.lua") ()

local mark = common.mark

-- The backend's own buffer size (1024). Ardour 7.3 corrupts its heap now and then while it exports
-- or closes the session after an export, with its own synth as with Klavex, and aborts (double
-- free, invalid pointer); more often with a buffer size of 512 (see check_ardour.sh).
local backend = AudioEngine:set_backend ("None (Dummy)", "", "")
print ("buffer size " .. backend:buffer_size ())

for take = first, takes do
	assert (load_session (folder, "klavex"), "the session did not open")
	local insert = common.klavex (Session)
	-- A few cycles of the engine: an LV2 plug-in's reports reach Ardour from its output port.
	ARDOUR.LuaAPI.usleep (300000)
	if take == 1 then
		mark ("preset " .. insert:plugin (0):last_preset ().label)
		mark (string.format ("volume %.6f", common.volume (insert, format)))
	end
	common.export_take (out, take)
	mark ("exported " .. take)
	close_session ()
	mark ("closed " .. take)
end
quit ()

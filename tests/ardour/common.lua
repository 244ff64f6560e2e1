-- What the Klavex scripts for ardour7-lua share: finding the plug-in, its Volume and its LV2
-- controls. Loaded with loadfile (); returns a table of functions.
local common = {}
local uri = "https://orvanta.com/plugins/klavex"
-- Ardour's automation type of an LV2 plug-in's patch parameters (not named in its Lua bindings).
local property_automation = 8

function common.plugin_info (format)
	if format == "LV2" then
		return ARDOUR.LuaAPI.new_plugin_info (uri, ARDOUR.PluginType.LV2)
	end
	return ARDOUR.LuaAPI.new_plugin_info ("Klavex", ARDOUR.PluginType.VST3)
end

function common.klavex (session)
	local route = session:route_by_name ("Klavex")
	assert (not route:isnil (), "no track Klavex")
	local processor = route:nth_plugin (0)
	assert (not processor:isnil (), "no plug-in on the track")
	return processor:to_insert ()
end

-- The LV2 plug-in's controls as Ardour knows them: { id = control } with the parameter's ID
-- (e.g. "sld_Volume").
function common.lv2_controls (insert)
	local controls = {}
	local automatable = insert:to_automatable ()
	for urid = 1, 4000 do
		local control = automatable:automation_control (Evoral.Parameter (property_automation, 0, urid), false)
		if not control:isnil () then
			local id = control:name ():match (":([%w_]+)$")
			if id then controls[id] = control end
		end
	end
	return controls
end

-- The Volume's number among the VST3 plug-in's input controls, as Ardour's Lua calls count them.
local function vst3_volume_index (insert)
	local plugin = insert:plugin (0)
	local control = 0
	for i = 0, plugin:parameter_count () - 1 do
		if plugin:parameter_is_control (i) and plugin:parameter_is_input (i) then
			if plugin:parameter_label (i) == "Volume" then return control end
			control = control + 1
		end
	end
	error ("no Volume parameter")
end

function common.set_volume (insert, format, value)
	if format == "LV2" then
		common.lv2_controls (insert)["sld_Volume"]:set_value (value, PBD.GroupControlDisposition.NoGroup)
	else
		assert (ARDOUR.LuaAPI.set_processor_param (insert, vst3_volume_index (insert), value))
	end
end

function common.volume (insert, format)
	if format == "LV2" then
		return common.lv2_controls (insert)["sld_Volume"]:get_value ()
	end
	return (ARDOUR.LuaAPI.get_processor_param (insert, vst3_volume_index (insert), true))
end

-- Appends a line to the file named by KLAVEX_MARKS and closes it, so that the line is there even
-- when Ardour aborts right after (its own output is lost then).
function common.mark (line)
	local file = assert (io.open (os.getenv ("KLAVEX_MARKS"), "a"))
	file:write (line .. "\n")
	file:close ()
end

-- Exports the open session's range as FOLDER/take<TAKE>.wav, at the session's rate (Ardour's own
-- WAV preset).
function common.export_take (folder, take)
	local export = Session:simple_export ()
	export:set_name ("take" .. take)
	export:set_folder (folder)
	assert (export:set_preset ("75969a1c-3133-4694-864b-a1fa50e43348"), "no WAV export preset")
	assert (export:run_export (), "the export failed")
end

return common

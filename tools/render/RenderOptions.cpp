/*
 * Turns the command-line arguments into a RenderOptions. ParseRenderOptions first looks for
 * --help, then walks the arguments once: each option that takes a value goes to its handler in
 * OptionsWithValue, flags are set, and the rest are collected as file names. Handlers parse text
 * strictly and write either into the options or into the error text, and the first false return
 * ends the parse. After the walk a listing returns early; otherwise the starting-value options
 * must not conflict, and exactly two files must remain, resolved against the working directory.
 */
#include "tools/render/RenderOptions.h"

#include "core/Parameters.h"
#include "tools/render/ParameterGuide.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>

namespace
{
// Whole text as a number, nothing before or after it ("12abc", "", "1e999" are refused).
bool ParseNumber (const juce::String& text, double& value)
{
    // Blanks around the number are allowed, and an empty or blank text is refused before strtod.
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return false;
    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    value = std::strtod (utf8.c_str(), &end);
    // strtod must consume the whole text, and the finiteness test refuses infinities and NaN:
    // "1e999" overflows to infinity and is refused.
    return end == utf8.c_str() + utf8.size() && std::isfinite (value);
}

bool ParseWholeNumber (const juce::String& text, int& value)
{
    double number = 0.0;
    // Only whole values no larger than 1e9 in size pass, so the cast to int cannot overflow:
    // "48000.0" is accepted as 48000, and "44100.5" is refused.
    if (! ParseNumber (text, number) || number != std::floor (number) || std::abs (number) > 1.0e9)
        return false;
    value = static_cast<int> (number);
    return true;
}

using OptionHandler = std::function<bool (const juce::String& value, RenderOptions&, juce::String& error)>;

bool SetRate (const juce::String& value, RenderOptions& options, juce::String& error)
{
    int rate = 0;
    if (! ParseWholeNumber (value, rate) || rate < minRenderRate || rate > maxRenderRate)
    {
        error = "--rate " + value + " must be a whole number of Hz from " + juce::String (minRenderRate) + " to "
                + juce::String (maxRenderRate);
        return false;
    }
    options.rate = rate;
    return true;
}

bool SetBlockSize (const juce::String& value, RenderOptions& options, juce::String& error)
{
    // The text is parsed straight into options.blockSize, and the whole parse fails when the value
    // is out of range.
    if (! ParseWholeNumber (value, options.blockSize) || options.blockSize < 1 || options.blockSize > 65536)
    {
        error = "--block-size " + value + " must be a whole number from 1 to 65536";
        return false;
    }
    return true;
}

bool SetBitDepth (const juce::String& value, RenderOptions& options, juce::String& error)
{
    if (! ParseWholeNumber (value, options.bitDepth)
        || (options.bitDepth != 16 && options.bitDepth != 24 && options.bitDepth != 32))
    {
        error = "--bit-depth " + value + " must be 16, 24 or 32";
        return false;
    }
    return true;
}

bool SetTail (const juce::String& value, RenderOptions& options, juce::String& error)
{
    // An hour of tail is far beyond any sound the instrument makes; more is a typing mistake.
    double seconds = 0.0;
    // A tail of 0 is allowed, and the render then ends at the last MIDI event.
    if (! ParseNumber (value, seconds) || seconds < 0.0 || seconds > 3600.0)
    {
        error = "--tail " + value + " must be a number of seconds from 0 to 3600";
        return false;
    }
    options.tailSeconds = seconds;
    return true;
}

bool SetMaxLength (const juce::String& value, RenderOptions& options, juce::String& error)
{
    // No upper bound is set here, so any finite positive value passes.
    if (! ParseNumber (value, options.maxLengthSeconds) || options.maxLengthSeconds <= 0.0)
    {
        error = "--max-length " + value + " must be a positive number of seconds";
        return false;
    }
    return true;
}

bool SetProgram (const juce::String& value, RenderOptions& options, juce::String& error)
{
    int index = 0;
    // Only negative and fractional numbers are refused here; the number is not checked against the
    // bank.
    if (! ParseWholeNumber (value, index) || index < 0)
    {
        error = "--program " + value + " must be a program number (see --list-programs)";
        return false;
    }
    options.programIndex = index;
    return true;
}

bool SetProgramName (const juce::String& value, RenderOptions& options, juce::String&)
{
    // The name is stored exactly as typed, even when empty.
    options.programName = value;
    return true;
}

bool SetState (const juce::String& value, RenderOptions& options, juce::String&)
{
    // A relative name resolves against the working directory at parse time, and the file is not
    // opened here.
    options.stateFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
    return true;
}

bool SetProgramFile (const juce::String& value, RenderOptions& options, juce::String&)
{
    options.programFile = juce::File::getCurrentWorkingDirectory().getChildFile (value);
    return true;
}

bool SetDataFolder (const juce::String& value, RenderOptions& options, juce::String& error)
{
    if (value.isEmpty())
    {
        error = "--data-dir needs a folder";
        return false;
    }
    // A relative folder becomes a full path from the working directory, and a slash is appended.
    options.dataFolder = juce::File::getCurrentWorkingDirectory().getChildFile (value).getFullPathName() + "/";
    return true;
}

bool AddSetting (const juce::String& value, RenderOptions& options, juce::String& error)
{
    // The split is at the first "=": "sld_ReverbLevel=0.5" gives sld_ReverbLevel and 0.5, while
    // "id==1" leaves "=1", which is no number.
    const auto id = value.upToFirstOccurrenceOf ("=", false, false);
    const auto number = value.fromFirstOccurrenceOf ("=", false, false);
    double v = 0.0;
    if (! value.contains ("=") || id.isEmpty() || ! ParseNumber (number, v))
    {
        error = "--set " + value + " must be ID=VALUE with a number VALUE";
        return false;
    }
    // The checks run in the order format, ID, range, so an unknown ID is reported with up to three
    // suggestions even when its value is also out of range.
    if (Klavex::getParameterIndexFromID (id) < 0)
    {
        error = "--set " + value + ": unknown parameter ID " + id + " (closest: "
                + ParameterGuide::ClosestIds (id).joinIntoString (", ") + "; see --list-parameters)";
        return false;
    }
    if (v < 0.0 || v > 1.0)
    {
        error = "--set " + value + ": value " + number + " is outside 0..1";
        return false;
    }
    // Settings keep the order of the command line, and a repeated ID adds another entry instead of
    // replacing the first.
    options.settings.push_back ({ id, static_cast<float> (v) });
    return true;
}

const std::map<juce::String, OptionHandler>& OptionsWithValue()
{
    // Built once, on first use. The keys are the options that need a value, given either as
    // --option=value or as the next argument.
    static const std::map<juce::String, OptionHandler> handlers {
        { "--rate", SetRate },           { "--block-size", SetBlockSize }, { "--bit-depth", SetBitDepth },
        { "--tail", SetTail },           { "--program", SetProgram },      { "--program-name", SetProgramName },
        { "--state", SetState },         { "--set", AddSetting },          { "--data-dir", SetDataFolder },
        { "--max-length", SetMaxLength }, { "--program-file", SetProgramFile },
    };
    return handlers;
}

bool CheckStartingValuesChoice (const RenderOptions& options, juce::String& error)
{
    // --program 3 together with --init counts as two choices and fails.
    const int choices = (options.programIndex ? 1 : 0) + (options.programName ? 1 : 0)
                        + (options.initialise ? 1 : 0) + (options.stateFile ? 1 : 0) + (options.programFile ? 1 : 0);
    if (choices > 1)
    {
        error = "choose only one of --program, --program-name, --program-file, --init and --state";
        return false;
    }
    return true;
}
} // namespace

namespace
{
// --help wins over everything else on the line, mistakes included.
bool AsksForHelp (const juce::StringArray& args)
{
    for (const auto& arg : args)
    {
        // Arguments after "--" are file names, so a file called --help there does not ask for
        // help. Before it, even an option's value of --help does.
        if (arg == "--")
            return false;
        if (arg == "--help" || arg == "-h")
            return true;
    }
    return false;
}

// What a listing does not use, said back to the user.
juce::StringArray IgnoredByListing (const juce::StringArray& args)
{
    juce::StringArray ignored;
    for (int i = 0; i < args.size(); ++i)
    {
        const auto arg = args[i];
        // --data-dir is the only option a listing uses, so it is left out of the list with its
        // value, in either the "=" form or the separate form.
        if (arg == "--list-programs" || arg == "--list-parameters" || arg.startsWith ("--data-dir="))
            continue;
        if (arg == "--data-dir")
        {
            // Skips the folder name that follows.
            ++i;
            continue;
        }
        ignored.add (arg);
    }
    return ignored;
}
} // namespace

bool ParseRenderOptions (const juce::StringArray& args, RenderOptions& options, juce::String& error)
{
    if (AsksForHelp (args))
    {
        options.showHelp = true;
        return true;
    }

    juce::StringArray files;
    for (int i = 0; i < args.size(); ++i)
    {
        auto arg = args[i];
        juce::String inlineValue;
        // Only arguments starting with "--" are split at "=", so a file name such as out=1.wav
        // stays whole.
        const bool hasInlineValue = arg.startsWith ("--") && arg.contains ("=");
        if (hasInlineValue)
        {
            inlineValue = arg.fromFirstOccurrenceOf ("=", false, false);
            arg = arg.upToFirstOccurrenceOf ("=", false, false);
        }

        const auto handler = OptionsWithValue().find (arg);
        if (handler != OptionsWithValue().end())
        {
            // The value is missing when the option is the last argument and has no "=" part.
            if (! hasInlineValue && i + 1 >= args.size())
            {
                error = arg + " needs a value";
                return false;
            }
            // The next argument is taken as the value even when it starts with a dash: "--tail -1"
            // reaches SetTail, which refuses it as negative.
            if (! handler->second (hasInlineValue ? inlineValue : args[++i], options, error))
                return false;
        }
        else if (hasInlineValue)
        {
            // A flag written with "=", such as --force=1, is refused here as unknown.
            error = "unknown option " + arg + " (see --help)";
            return false;
        }
        else if (arg == "--init")
            options.initialise = true;
        else if (arg == "--list-programs")
            options.listPrograms = true;
        else if (arg == "--list-parameters")
            options.listParameters = true;
        else if (arg == "--force" || arg == "-y")
            options.force = true;
        else if (arg == "--")
        {
            // Everything after "--" is a file name, even text starting with a dash.
            while (++i < args.size())
                files.add (args[i]);
        }
        else if (arg.startsWith ("-") && arg != "-")
        {
            // A lone "-" falls through to the file names.
            error = "unknown option " + arg + " (see --help)";
            return false;
        }
        else
            files.add (arg);
    }

    // A listing skips the checks below, so conflicting starting values or a wrong number of files
    // do not matter, and the unused arguments are kept to be reported.
    if (options.listPrograms || options.listParameters)
    {
        options.ignoredByListing = IgnoredByListing (args);
        return true;
    }
    if (! CheckStartingValuesChoice (options, error))
        return false;
    if (files.size() != 2)
    {
        error = files.size() < 2 ? "expected INPUT.mid and OUTPUT.wav (see --help)"
                                 : "too many arguments: " + files.joinIntoString (" ");
        return false;
    }
    const auto cwd = juce::File::getCurrentWorkingDirectory();
    // Both names resolve against the working directory, and this step does not check whether they
    // exist.
    options.input = cwd.getChildFile (files[0]);
    options.output = cwd.getChildFile (files[1]);
    return true;
}

juce::String RenderUsage()
{
    // The rate range in the text comes from minRenderRate and maxRenderRate, so it always matches
    // the limits that SetRate enforces.
    return "Usage: klavex-render [options] INPUT.mid OUTPUT.wav\n"
           "       klavex-render [--data-dir DIR] --list-programs\n"
           "       klavex-render --list-parameters\n"
           "\n"
           "Plays a standard MIDI file through the Klavex instrument, exactly as the plug-in would,\n"
           "and writes a stereo WAV file. The same inputs and options give the same file, bit for bit.\n"
           "OUTPUT.wav is never the input file, and a file already there is replaced only with --force.\n"
           "\n"
           "Audio:\n"
           "  --rate HZ            output rate, " + juce::String (minRenderRate) + " to " + juce::String (maxRenderRate)
           + " (default 44100); the instrument computes\n"
           "                       at 44100 or 48000: their multiples repeat samples, other rates are\n"
           "                       converted from the nearer one\n"
           "  --block-size N       samples per processing block, 1..65536 (default 512); each MIDI event\n"
           "                       acts at its own sample whatever the block size, as in the plug-in\n"
           "  --bit-depth 16|24|32 sample format; 32 is floating point (default 24)\n"
           "  --tail SECONDS       render exactly this long after the last MIDI event; without it the\n"
           "                       render goes on until the sound has stayed below -90 dBFS for half a\n"
           "                       second after the last event (at most 30 s after it)\n"
           "  --max-length SECONDS refuse MIDI files (with a given tail) longer than this (default 3600)\n"
           "  --force, -y          replace OUTPUT.wav if it exists\n"
           "\n"
           "Sound (at most one of the first five; without any, program 0 plays, as in the plug-in):\n"
           "  --program N          program number N of the bank\n"
           "  --program-name NAME  the bank's program called NAME (letter case and blanks around it do\n"
           "                       not matter)\n"
           "  --program-file FILE  the program of an exported program file (.klavex), as it sounds\n"
           "                       recalled from the bank\n"
           "  --init               every parameter at its default value\n"
           "  --state FILE         a saved plug-in state\n"
           "  --set ID=VALUE       set parameter ID (e.g. sld_ReverbLevel) to VALUE in 0..1, after the\n"
           "                       above; may be repeated (see --list-parameters)\n"
           "\n"
           "Other:\n"
           "  --data-dir DIR       data folder (options, program bank, tuning table) instead of\n"
           "                       ~/.config/Orvanta/Klavex/; the first use of a folder measures the\n"
           "                       string tuning, which takes a few seconds\n"
           "  --list-programs      print the number and name of every program of the bank, then exit\n"
           "  --list-parameters    print every parameter ID with its name, default and what its values\n"
           "                       mean, then exit\n"
           "  --help               this text (whatever else the command line holds)\n"
           "\n"
           "Before the first MIDI event the instrument runs 0.2 s of silence that is not written: the\n"
           "effect switches take 150 ms to change (at a fade to silence) and must be in place, at full\n"
           "level, when the first note plays. A MIDI program change acts where it stands, like --program\n"
           "at time 0. The length is printed before the render and a summary line (length, rate, sound,\n"
           "peak level) after it, on the error output.\n"
           "\n"
           "Exit status: 0 on success; 2 for a wrong command line (an unknown option, parameter ID or\n"
           "program, a value out of range, the output named as the input, a MIDI file longer than\n"
           "--max-length); 1 when the input, the state or the data folder cannot be read or set up, or\n"
           "the output cannot be written or already exists. No output file is left behind on failure.\n";
}

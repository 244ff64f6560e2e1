#pragma once

// Where this build folder keeps what its test programs and benchmarks share or run. The build writes
// the definitions into a source file of each program's own (cmake/KlavexBuildPaths.cmake), so that
// the build folder's path is compiled into that one small file: every other file compiles the same
// in every clone, wherever it lives, and a clone in another folder finds it in the compiler cache.
// A program defines only the paths it uses.
namespace BuildPaths
{
const char* TestTuningCache();  // tuning tables measured once per test program, shared by its processes
const char* RenderTool();       // the klavex-render program
const char* DemoMidi();         // the demo phrase, resources/demo/funk_riff.mid
const char* RenderTestCache();  // tuning tables the renderer tests measure once
const char* Vst3Bundle();       // the built VST3 bundle
const char* Lv2Folder();        // the folder holding the built LV2 bundle
const char* HostTuningCache();  // tuning tables the host tests measure once
} // namespace BuildPaths

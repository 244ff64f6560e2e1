#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "tests/BuildPaths.h"
#include "tests/host/TuningTables.h"
#include "tests/host/WindowManagerAtoms.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

// The plug-ins keep their data under $HOME: each test process gets a home of its own (named by
// its process id, so parallel runs never meet), seeded with both tuning tables.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    if (::testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    const auto home = std::filesystem::temp_directory_path() / ("klavex-host-" + std::to_string (getpid()));
    TuningTables::Seed ((home / ".config/Orvanta/Klavex").string(), BuildPaths::HostTuningCache(),
                        std::filesystem::read_symlink ("/proc/self/exe").string());
    setenv ("HOME", home.c_str(), 1);
    CreateWindowManagerAtoms();

    int result = 0;
    {
        const juce::ScopedJuceInitialiser_GUI gui;
        result = RUN_ALL_TESTS();
    }
    std::error_code error;
    std::filesystem::remove_all (home, error);
    return result;
}

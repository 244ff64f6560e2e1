#include "standalone/SettingsFile.h"

#include <gtest/gtest.h>

TEST (SettingsFile, LivesInAFolderNamedAfterTheProgram)
{
    const auto file = QelStandalone::SettingsFile::MakeOptions ("Klavex").getDefaultFile();
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Klavex").getChildFile ("Klavex.settings");
    EXPECT_EQ (file, expected);
}

TEST (SettingsFile, OnlyAnUnreadableFileIsSetAside)
{
    struct Case
    {
        const char* content;
        bool setAside;
    };
    const Case cases[] = {
        { "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"windowX\" val=\"10\"/></PROPERTIES>", false },
        { "<PROPERTIES/>", false },
        { "<PROPERTIES><VALUE name=\"windowX\" val=\"1", true }, // cut short
        { "garbage \x01\x02 that is no XML", true },
        { "<OTHER/>", true },
        { "", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content);
        juce::TemporaryFile folder;
        folder.getFile().createDirectory();
        const auto file = folder.getFile().getChildFile ("Klavex.settings");
        const auto aside = folder.getFile().getChildFile ("Klavex.settings.corrupt");
        ASSERT_TRUE (file.replaceWithText (c.content));

        EXPECT_EQ (QelStandalone::SettingsFile::SetAsideIfUnreadable (file), c.setAside);
        EXPECT_EQ (file.existsAsFile(), ! c.setAside);
        EXPECT_EQ (aside.existsAsFile(), c.setAside);
        if (c.setAside)
        {
            EXPECT_EQ (aside.loadFileAsString(), juce::String (c.content));
        }
        folder.getFile().deleteRecursively();
    }
}

TEST (SettingsFile, MissingFileIsLeftAlone)
{
    juce::TemporaryFile missing;
    EXPECT_FALSE (QelStandalone::SettingsFile::SetAsideIfUnreadable (missing.getFile()));
    EXPECT_FALSE (missing.getFile().existsAsFile());
}

/*
 * Checks how the standalone program finds, vets and opens its settings file.
 * SettingsFile::MakeOptions names the file. SetAsideIfUnreadable renames a damaged or non-regular
 * file to a .corrupt name. DecodeBlob accepts stored state only when its declared size matches its
 * characters. Open reads and saves through the framework's PropertiesFile. Each test works in a
 * temporary folder of its own and deletes it recursively, because the folder holds files. The last
 * two tests make their checks inside an AsAnotherUser scope, since permissions do not stop root.
 */
#include "standalone/SettingsFile.h"
#include "tests/core/ProgramFaults.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace
{
// Builds depth opening tags followed by as many closing ones, so Nested (2) is "<a><a></a></a>".
// Each level adds 7 characters, so Nested (100000) is 700000 characters of well-formed but very
// deep XML.
juce::String Nested (int depth) { return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth); }

// A valid settings document holding one value. It is the content that must either come back
// unchanged or be read as windowX = 10.
const juce::String windowAtTen = "<PROPERTIES><VALUE name=\"windowX\" val=\"10\"/></PROPERTIES>";

// The program's settings options with the file in a fresh folder of its own, removed afterwards.
struct SettingsFolder
{
    juce::TemporaryFile folder;
    // Starts from the program's own options, so every field except the folder matches what the
    // program uses.
    juce::PropertiesFile::Options options = QelStandalone::SettingsFile::MakeOptions ("Klavex");

    SettingsFolder()
    {
        // The TemporaryFile only reserves a unique name; making it a directory turns it into the
        // settings folder.
        folder.getFile().createDirectory();
        // A full path as folderName puts the default file directly inside this folder. The
        // permission tests rely on this when they expect exactly one entry there.
        options.folderName = folder.getFile().getFullPathName();
    }
    // Removes the folder with its contents. The permission tests restore write permission on the
    // folder before this runs.
    ~SettingsFolder() { folder.getFile().deleteRecursively(); }

    juce::File File (const juce::String& name) const { return folder.getFile().getChildFile (name); }
};
} // namespace

TEST (SettingsFile, LivesInAFolderNamedAfterTheProgram)
{
    // Built from unchanged options, so this is where a real user's file goes: the program name
    // serves as both the folder and the file stem.
    const auto file = QelStandalone::SettingsFile::MakeOptions ("Klavex").getDefaultFile();
    const auto expected = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("Klavex").getChildFile ("Klavex.settings");
    EXPECT_EQ (file, expected);
}

TEST (SettingsFile, OnlyAnUnreadableFileIsSetAside)
{
    struct Case
    {
        juce::String content;
        bool setAside;
    };
    // Each case pairs the file's text with whether it must be moved aside. Valid documents, an
    // empty PROPERTIES element and an empty blob value must stay where they are. The filterState
    // cases declare a size before the dot: 3 fits the four characters, while -1 and 99999999999 do
    // not.
    const Case cases[] = {
        { "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"windowX\" val=\"10\"/></PROPERTIES>", false },
        { "<PROPERTIES/>", false },
        { "<PROPERTIES><VALUE name=\"windowX\" val=\"1", true }, // cut short
        { "garbage \x01\x02 that is no XML", true },
        { "<OTHER/>", true },
        { "", true },
        // Nested past what the recursive parser survives: refused before it parses.
        { "<PROPERTIES>" + Nested (100000) + "</PROPERTIES>", true },
        // A state blob whose size is not what its characters make up ("-1" took all memory).
        { "<PROPERTIES><VALUE name=\"filterState\" val=\"-1.AAAA\"/></PROPERTIES>", true },
        { "<PROPERTIES><VALUE name=\"filterState\" val=\"99999999999.AAAA\"/></PROPERTIES>", true },
        { "<PROPERTIES><VALUE name=\"filterState\" val=\"3.AAAA\"/></PROPERTIES>", false },
        { "<PROPERTIES><VALUE name=\"filterState\" val=\"\"/></PROPERTIES>", false },
    };

    for (const auto& c : cases)
    {
        // Only the first 80 characters name the case in a failure message, because the nested case
        // is 700000 characters long.
        SCOPED_TRACE (c.content.substring (0, 80));
        // A fresh folder for each case, so an aside file left by one case cannot change the
        // outcome of the next.
        juce::TemporaryFile folder;
        folder.getFile().createDirectory();
        const auto file = folder.getFile().getChildFile ("Klavex.settings");
        const auto aside = folder.getFile().getChildFile ("Klavex.settings.corrupt");
        ASSERT_TRUE (file.replaceWithText (c.content));

        // The return value, the file's presence and the aside file's presence must all agree: true
        // means the file was renamed, not copied or deleted.
        EXPECT_EQ (QelStandalone::SettingsFile::SetAsideIfUnreadable (file), c.setAside);
        EXPECT_EQ (file.existsAsFile(), ! c.setAside);
        EXPECT_EQ (aside.existsAsFile(), c.setAside);
        if (c.setAside)
        {
            // The aside copy holds the damaged text byte for byte.
            EXPECT_EQ (aside.loadFileAsString(), c.content);
        }
        // Removed explicitly because the TemporaryFile was turned into a directory that now holds
        // files.
        folder.getFile().deleteRecursively();
    }
}

TEST (SettingsFile, MissingFileIsLeftAlone)
{
    juce::TemporaryFile missing;
    // A TemporaryFile that was never written names a path with nothing at it. A missing file is
    // not damage, and the call must not create one.
    EXPECT_FALSE (QelStandalone::SettingsFile::SetAsideIfUnreadable (missing.getFile()));
    EXPECT_FALSE (missing.getFile().existsAsFile());
}

TEST (SettingsFile, WhatIsNoRegularFileIsSetAsideUnread)
{
    juce::TemporaryFile folder;
    folder.getFile().createDirectory();
    const auto file = folder.getFile().getChildFile ("Klavex.settings");
    const auto aside = folder.getFile().getChildFile ("Klavex.settings.corrupt");
    // Three things at the settings path that are not regular files: a link to /dev/zero, whose
    // reads yield zeros without end; a FIFO, whose opening for reading waits for a writer; and a
    // directory.
    const std::function<bool()> makers[] = {
        [&] { return juce::File ("/dev/zero").createSymbolicLink (file, true); },
        [&] { return ::mkfifo (file.getFullPathName().toRawUTF8(), 0600) == 0; },
        [&] { return file.createDirectory().wasOk(); },
    };
    for (const auto& make : makers)
    {
        // Clears the previous round's aside entry, so each round is checked under the plain
        // .corrupt name rather than a numbered one.
        aside.deleteRecursively();
        ASSERT_TRUE (make());
        EXPECT_TRUE (QelStandalone::SettingsFile::SetAsideIfUnreadable (file));
        // exists follows a link to its target, and /dev/zero exists, so isSymbolicLink is needed
        // to catch a link left at either name.
        EXPECT_FALSE (file.exists() || file.isSymbolicLink());
        EXPECT_TRUE (aside.exists() || aside.isSymbolicLink());
    }
    folder.getFile().deleteRecursively();
}

TEST (SettingsFile, BlobsDecodeOnlyWithTheSizeTheirCharactersMakeUp)
{
    juce::MemoryBlock original;
    // 1000 bytes, each taken from one byte of the counter, so the size before the dot has four
    // digits.
    for (int i = 0; i < 1000; ++i)
        original.append (&i, 1);
    // Each case is the stored text and the size it must decode to, or -1 where it must be refused.
    // The cases bear out six bits per character: 3 bytes need 4 characters and 4 bytes need 6. So
    // "5.AAAA" (too few) and "3.AAAAA" (one too many) fail. A sign, a space, a missing size or
    // dot, a character outside the alphabet and sizes beyond int fail too.
    const std::pair<juce::String, int> cases[] = {
        { original.toBase64Encoding(), 1000 }, { "0.", 0 }, { "3.AAAA", 3 }, { "4.AAAAAA", 4 },
        { "-1.AAAA", -1 }, { "99999999999.AAAA", -1 }, { "4294967295.AAAA", -1 }, { "5.AAAA", -1 }, { "3.AAAAA", -1 },
        { "3.AA?A", -1 }, { ".AAAA", -1 }, { "3 .AAAA", -1 }, { "+3.AAAA", -1 }, { "AAAA", -1 }, { "", -1 },
    };
    for (const auto& [text, size] : cases)
    {
        // Starts non-empty to show two things: a refused text leaves the block empty rather than
        // holding stale bytes, and an accepted text replaces the block's contents.
        juce::MemoryBlock blob ("left over", 9);
        EXPECT_EQ (QelStandalone::SettingsFile::DecodeBlob (text, blob), size >= 0) << text;
        EXPECT_EQ ((int) blob.getSize(), std::max (size, 0)) << text;
    }
    juce::MemoryBlock decoded;
    // The round trip compares the bytes themselves, not only the size.
    ASSERT_TRUE (QelStandalone::SettingsFile::DecodeBlob (original.toBase64Encoding(), decoded));
    EXPECT_EQ (decoded, original);
}

TEST (SettingsFile, EveryUnreadableFileKeepsACopyOfItsOwn)
{
    juce::TemporaryFile folder;
    ASSERT_TRUE (folder.getFile().createDirectory());
    const auto file = folder.getFile().getChildFile ("Klavex.settings");
    // Three damaged files written in turn at the same path. Each set-aside must pick a name not
    // yet taken.
    for (const char* damaged : { "first <", "second <", "third <" })
    {
        ASSERT_TRUE (file.replaceWithText (damaged));
        EXPECT_TRUE (QelStandalone::SettingsFile::SetAsideIfUnreadable (file));
    }
    // The first copy keeps the plain name and later ones take (2) and (3) before the .corrupt
    // ending, so no earlier copy is overwritten.
    EXPECT_EQ (folder.getFile().getChildFile ("Klavex.settings.corrupt").loadFileAsString(), "first <");
    EXPECT_EQ (folder.getFile().getChildFile ("Klavex.settings (2).corrupt").loadFileAsString(), "second <");
    EXPECT_EQ (folder.getFile().getChildFile ("Klavex.settings (3).corrupt").loadFileAsString(), "third <");
    folder.getFile().deleteRecursively();
}

TEST (SettingsFile, ALinkedFileIsWrittenThroughTheLink)
{
    const SettingsFolder folder;
    const auto& options = folder.options;
    // The settings path itself is made a symbolic link to a file elsewhere in the folder.
    const auto link = options.getDefaultFile();
    const auto elsewhere = folder.File ("dotfiles/klavex.xml");
    ASSERT_TRUE (elsewhere.getParentDirectory().createDirectory());
    ASSERT_TRUE (elsewhere.replaceWithText (windowAtTen));
    ASSERT_TRUE (elsewhere.createSymbolicLink (link, true));

    {
        // The inner scope ends the settings object before the checks below, so whatever it writes
        // is on disk by then.
        const auto settings = QelStandalone::SettingsFile::Open (options);
        EXPECT_EQ (settings->getIntValue ("windowX"), 10);
        settings->setValue ("windowX", 20);
        EXPECT_TRUE (settings->save());
    }
    // Saving must write into the link's target and leave the link in place, not replace it with a
    // regular file.
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_TRUE (elsewhere.loadFileAsString().contains ("\"20\""));
}

TEST (SettingsFile, AFileWeMayNotReadIsNoDamageAndIsLeftAlone)
{
    const SettingsFolder folder;
    const auto& options = folder.options;
    const auto file = options.getDefaultFile();
    ASSERT_TRUE (file.replaceWithText (windowAtTen));
    // The folder is anyone's to write, so only the file's own permission stops the reader.
    ASSERT_EQ (::chmod (folder.File ("").getFullPathName().toRawUTF8(), 0777), 0);
    // Mode 0 takes every permission from the owner as well. The AsAnotherUser scope below is what
    // lets this mode stop the read.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0), 0);
    {
        const AsAnotherUser user; // as root, permissions would not stop the reader
        // Lack of read permission is not damage, so the file is not renamed even though the folder
        // would allow it.
        EXPECT_FALSE (QelStandalone::SettingsFile::SetAsideIfUnreadable (file));
        const auto settings = QelStandalone::SettingsFile::Open (options);
        // Opened over a file it cannot read, the settings start empty.
        EXPECT_FALSE (settings->containsKey ("windowX"));
        settings->setValue ("windowX", 20);
        settings->saveIfNeeded(); // must not write over the user's file
    }
    // Permission is restored first so the file can be read back here.
    ASSERT_EQ (::chmod (file.getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_EQ (file.loadFileAsString(), windowAtTen);
    // The folder holds only the user's file: no .corrupt copy and nothing left over from a save.
    EXPECT_EQ (folder.File ("").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

// A damaged file that cannot be moved aside (its folder is not ours to write) stays as it is and
// never reaches the framework's reader: nested this deep, that reader overflows its stack.
TEST (SettingsFile, ADamagedFileThatCannotBeMovedIsNeitherReadNorSavedOver)
{
    const SettingsFolder folder;
    const auto& options = folder.options;
    const auto file = options.getDefaultFile();
    const auto damaged = "<PROPERTIES>" + Nested (100000) + "</PROPERTIES>";
    ASSERT_TRUE (file.replaceWithText (damaged));
    // 0555 lets the folder be read but not written, so no rename and no new file can happen in it.
    ASSERT_EQ (::chmod (folder.File ("").getFullPathName().toRawUTF8(), 0555), 0);
    {
        const AsAnotherUser user; // as root, the folder's permission would not stop the move
        // The rename fails, so the call reports the file as not set aside.
        EXPECT_FALSE (QelStandalone::SettingsFile::SetAsideIfUnreadable (file));
        const auto settings = QelStandalone::SettingsFile::Open (options);
        // Open must start empty rather than parse the file it could not move away.
        EXPECT_TRUE (settings->getAllProperties().getAllKeys().isEmpty());
        settings->setValue ("windowX", 20);
        settings->saveIfNeeded();
    }
    ASSERT_EQ (::chmod (folder.File ("").getFullPathName().toRawUTF8(), 0755), 0);
    // After write permission is back, the damaged text is unchanged and is the folder's only
    // entry, so saving did not replace it.
    EXPECT_EQ (file.loadFileAsString(), damaged);
    EXPECT_EQ (folder.File ("").getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1);
}

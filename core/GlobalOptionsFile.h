#pragma once

#include <juce_events/juce_events.h>

#include "programs/ProgramBankFile.h"

// The global options file ("Klavex.globals" in the data folder): the options every instance on
// the machine shares, as text under case-sensitive keys, in the framework's property-file XML
// (<PROPERTIES><VALUE name="..." val="..."/></PROPERTIES>), so files written before stay readable.
//
// A file that cannot be read as such (damaged, empty, too large, not a file) is kept aside as
// "Klavex.globals.corrupt" (numbered like a bank's copies) and the options start from their
// defaults; one we may not read is left alone and never written. Only changes are saved, 3 s after
// the last one and when the object goes: under a lock, the file is read again and only the keys
// this instance changed are replaced in it, so another instance's changes stay; the write replaces
// the file whole, through a link when it is one.
//
// Message thread (it saves from a timer); the values are guarded, so reading from another thread
// is safe.
class GlobalOptionsFile : private juce::Timer
{
public:
    explicit GlobalOptionsFile (const juce::File& file);
    ~GlobalOptionsFile() override;

    // The stored text, empty when the key is absent.
    juce::String GetValue (const juce::String& key) const;
    // Stores `value` under `key`; saved later. Storing the text already there changes nothing.
    void SetValue (const juce::String& key, const juce::String& value);

    bool NeedsSaving() const;
    // Writes this instance's changes now. False when they could not be written (they stay pending).
    bool Save();

    // What loading found wrong, in words for the user (the kept copy's path among them); empty when
    // nothing was. Once: the text is cleared.
    juce::String TakeNotice();

    static constexpr int millisecondsBeforeSaving = 3000;

private:
    const juce::File file;
    ProgramBankFile::FileLock lock;
    juce::CriticalSection valuesLock;
    juce::StringPairArray values { false }; // keys compared with their letter case
    juce::StringArray changedKeys;
    bool writable = true; // false while the file is one we may not read: writing would replace it
    juce::String notice;

    void timerCallback() override;
    // The file's values; false (and nothing read) when it is missing or unreadable, with `status`
    // telling which.
    static bool ReadValues (const juce::File& file, juce::StringPairArray& into, ProgramBankFile::Status& status);

    JUCE_DECLARE_NON_COPYABLE (GlobalOptionsFile)
};

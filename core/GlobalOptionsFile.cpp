/*
 * Loads the options under the file lock when constructed, then keeps them in memory behind
 * valuesLock and records each key whose text changes. SetValue restarts the timer, and the timer,
 * the destructor or a direct call then runs Save. Save takes the same file lock, reads the file
 * again through ReadValues, lays the changed keys over what it finds and writes the whole result.
 */
#include "core/GlobalOptionsFile.h"

#include <utility>

namespace
{
const char* const rootTag = "PROPERTIES";
const char* const valueTag = "VALUE";
} // namespace

GlobalOptionsFile::GlobalOptionsFile (const juce::File& optionsFile) : file (optionsFile), lock (optionsFile)
{
    const ProgramBankFile::ScopedFileLock fileLock (lock);
    auto status = ProgramBankFile::Status::missing;
    // A missing file is not a fault: values stay empty, writable stays true and no notice is set.
    if (ReadValues (file, values, status) || status == ProgramBankFile::Status::missing)
        return;

    const auto quoted = [] (const juce::File& f) { return "\"" + f.getFullPathName() + "\""; };
    if (status == ProgramBankFile::Status::noAccess)
    {
        // Save then returns false instead of replacing a file whose values could not be read.
        writable = false;
        notice = "The global options " + quoted (file) + " may not be read (permission denied). They were left as "
                 "they are and the defaults are used; changes are not saved.";
        return;
    }
    juce::File kept;
    // Once the file is moved aside, a later save writes a new one in its place, so writable stays
    // true.
    if (ProgramBankFile::SetAside (file, &kept))
    {
        notice = "The global options could not be read. They are kept as " + quoted (kept)
                 + "; the defaults are used.";
        return;
    }
    writable = false;
    notice = "The global options " + quoted (file) + " could not be read, nor moved aside: they were left as they "
             "are and the defaults are used; changes are not saved.";
}

GlobalOptionsFile::~GlobalOptionsFile()
{
    stopTimer();
    if (NeedsSaving())
        Save();
}

bool GlobalOptionsFile::ReadValues (const juce::File& source, juce::StringPairArray& into, ProgramBankFile::Status& status)
{
    const auto document = ProgramBankFile::Read (source, rootTag);
    status = document.status;
    if (document.status != ProgramBankFile::Status::readable)
        return false;
    for (auto* entry : document.root->getChildWithTagNameIterator (valueTag))
    {
        const auto name = entry->getStringAttribute ("name");
        if (name.isEmpty())
            continue;
        // The framework stores a value that is itself XML as a child element.
        if (auto* xml = entry->getFirstChildElement())
            into.set (name, xml->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
        else
            into.set (name, entry->getStringAttribute ("val"));
    }
    return true;
}

juce::String GlobalOptionsFile::GetValue (const juce::String& key) const
{
    const juce::ScopedLock guard (valuesLock);
    return values[key];
}

void GlobalOptionsFile::SetValue (const juce::String& key, const juce::String& value)
{
    if (key.isEmpty())
        return;
    {
        const juce::ScopedLock guard (valuesLock);
        // The containsKey test matters because values[key] gives empty text for an absent key, and
        // without it an absent key set to "" would never be stored.
        if (values.containsKey (key) && values[key] == value)
            return;
        values.set (key, value);
        changedKeys.addIfNotAlreadyThere (key);
    }
    // Each change restarts the countdown, so a burst of changes is saved once, 3000 ms after the
    // last.
    startTimer (millisecondsBeforeSaving);
}

bool GlobalOptionsFile::NeedsSaving() const
{
    const juce::ScopedLock guard (valuesLock);
    return ! changedKeys.isEmpty();
}

bool GlobalOptionsFile::Save()
{
    stopTimer();
    // The lock is held through the write, so a SetValue on another thread waits instead of adding
    // a key that the clear below would drop unsaved.
    const juce::ScopedLock guard (valuesLock);
    if (changedKeys.isEmpty())
        return true;
    if (! writable)
        return false;

    const ProgramBankFile::ScopedFileLock fileLock (lock);
    // What another instance wrote since, with this instance's changes over it.
    juce::StringPairArray merged { false };
    auto status = ProgramBankFile::Status::missing;
    if (! ReadValues (file, merged, status))
    {
        if (status == ProgramBankFile::Status::noAccess)
            return false;
        if (status != ProgramBankFile::Status::missing && ! ProgramBankFile::SetAside (file))
            return false;
        // With no readable file to merge into, every value this instance holds is written, not
        // only the changed ones.
        merged = values;
    }
    for (const auto& key : changedKeys)
        merged.set (key, values[key]);

    juce::XmlElement root (rootTag);
    for (const auto& key : merged.getAllKeys())
    {
        auto* entry = root.createNewChildElement (valueTag);
        entry->setAttribute ("name", key);
        entry->setAttribute ("val", merged[key]);
    }
    if (! ProgramBankFile::WriteXml (file, root))
        return false;
    // This is reached only after a successful write; each earlier false return leaves the keys
    // pending.
    changedKeys.clear();
    return true;
}

juce::String GlobalOptionsFile::TakeNotice()
{
    return std::exchange (notice, {});
}

void GlobalOptionsFile::timerCallback()
{
    Save(); // stops the timer: a failed save is tried again at the next change and at the end
}

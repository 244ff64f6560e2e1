#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

#include "core/Parameters.h"

// The program bank: an XML file of named parameter sets in the data folder, seeded from the
// factory bank embedded in the program. Runs on the message thread (the plug-in state may use it
// from the host's state thread); bank files are only ever replaced whole, never patched.
class QelProgramManager
{
public:
    struct ProgramStruct
    {
        int ID = 0;
        juce::String Name;
        juce::String Description;
        bool Favorite = false;
        int ProgramChange = 0;
        struct Entry
        {
            juce::String paramID;
            juce::String paramName;
            float value = 0.0f;      // normalised
            juce::String valueString;
        };
        juce::Array<Entry> parameters; // file order

        bool operator< (const ProgramStruct& other) const { return ID < other.ID; }
    };

    // Reads nothing yet: the processor calls LoadBankAtStartUp once its parameters exist.
    QelProgramManager (const juce::String& settingsFolder,
                       const juce::Array<juce::AudioProcessorParameter*>& parameters);

    // Loads the user's bank, installs the factory bank when there is no readable one, then
    // recalls program 0.
    void LoadBankAtStartUp();

    bool LoadProgramBankFromFile();
    void ReloadFactoryBank();
    int SaveProgram (const juce::String& name);
    void RecallProgramAtIndex (int index);
    void RecallInitializedProgram();
    juce::Array<ProgramStruct> GetProgramList() const;
    int GetNumPrograms() const;                    // lock-free: safe on the audio thread
    juce::String GetProgramName (int index) const; // the processor's getProgramName rules
    void ChangeProgramName (int index, const juce::String& name);
    void DeleteProgram (int index); // the editor's "delete current program"

    juce::File GetBankFile() const;
    juce::File GetBackupFile() const;

    const juce::String tagName { "Klavex" };
    int currentIndex = -1;

private:
    enum class Backup { currentBank, none };

    juce::String settingsFolder;
    juce::String bankFile;
    juce::Array<juce::AudioProcessorParameter*> parameters;

    mutable juce::CriticalSection programsLock; // guards `programs` against the state thread
    juce::Array<ProgramStruct> programs;
    std::atomic<int> numPrograms { 0 };

    // Set by LoadProgramBankFromFile when it moved an unreadable bank aside; the backup then
    // still holds the last good bank and must not be replaced by the stand-in bank.
    bool setAsideUnreadableBank = false;

    void InstallFactoryBank (Backup backup);
    // Rebuilds `programs` from a bank's root element (emptied when there is none).
    void SetProgramsFrom (const juce::XmlElement* root);
    // The largest ID plus 1 (0 in an empty bank); false when the largest ID cannot grow.
    bool NextFreeId (int& id) const;
    // The ID of the program at `index`, or false when the index is outside the list.
    bool GetProgramId (int index, int& id) const;
    int FindIndexOfId (int id) const;
    bool BackUpBank() const;
    static ProgramStruct ParseProgram (const juce::XmlElement& element);
};

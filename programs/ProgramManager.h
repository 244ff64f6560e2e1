#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

#include "instrument/AudioThreadHandover.h"
#include "core/Parameters.h"
#include "programs/ProgramBankFile.h"
#include "instrument/ProgramSnapshot.h"
#include "programs/ProgramValues.h"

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

    // Reads nothing yet. At start-up the processor loads the bank, reloads the factory bank when
    // that fails, and recalls program 0.
    QelProgramManager (const juce::String& settingsFolder,
                       const juce::Array<juce::AudioProcessorParameter*>& parameters);

    bool LoadProgramBankFromFile();
    void ReloadFactoryBank();
    // The start-up load, as one step that other instances sharing the data folder wait for: the
    // bank is loaded, and the factory bank installed when it cannot be (unless it is only not
    // ours to read). What went wrong is kept for TakeNotice.
    void LoadAtStartUp();
    // What the start-up load found wrong, in words for the user (the kept copy's path among
    // them); empty when nothing was. Once: the text is cleared.
    juce::String TakeNotice();
    // Stores the current values as the program called `name` (trimmed): the program of that name
    // when there is one, else a new one. Returns the index of the stored program, or -1 when the
    // name is empty or the bank cannot be written.
    int SaveProgram (const juce::String& name);
    void RecallProgramAtIndex (int index);
    void RecallInitializedProgram();
    juce::Array<ProgramStruct> GetProgramList() const;
    int GetNumPrograms() const;                    // lock-free: safe on the audio thread
    juce::String GetProgramName (int index) const; // the processor's getProgramName rules
    // The index of the first listed program called `name` (trimmed), the one SaveProgram (name)
    // overwrites; -1 when there is none.
    int FindProgramNamed (const juce::String& name) const;
    // True when a parameter differs from what recalling the program at `index` sets.
    bool IsProgramChanged (int index) const;
    // What recalling the program at `index` sets, from memory (the editor's compare). False when
    // the index is outside the list or the bank holds no such program.
    bool GetStoredValues (int index, ProgramValues::RecalledValues& values) const;
    // Renames the program at `index` (the name trimmed); false when the name is empty, the index
    // is outside the list or the bank cannot be written.
    bool ChangeProgramName (int index, const juce::String& name);
    // The editor's "delete current program". Returns the index of the program that takes the
    // deleted one's place (the next, or the last when the deleted one was last), or -1 when
    // nothing was deleted.
    int DeleteProgram (int index);

    // Marks or unmarks the program at `index` as a favourite (its "Favorite" attribute, which
    // every reader of the bank already takes for a mark only). False when the index is outside the
    // list or the bank cannot be written.
    bool SetFavourite (int index, bool favourite);

    // Program files (ProgramFile.h). A copy of the bank file's element of the program at `index`,
    // or of the bank file's root; null when the program or the bank cannot be read.
    std::unique_ptr<juce::XmlElement> CopyProgramElement (int index) const;
    std::unique_ptr<juce::XmlElement> CopyBank() const;
    // Adds copies of checked programs (ProgramFile::Read) at the end of the bank, each with an ID
    // of its own, unmarked, its name numbered when another program has it ("Funky 2"). The bank
    // is backed up and replaced whole. Returns the list index of the first added program, or -1
    // when the bank cannot be read or written (it is left as it was).
    int AddPrograms (const juce::OwnedArray<juce::XmlElement>& checkedPrograms);
    // Replaces the bank by checked programs (IDs from 0, names numbered where two are alike,
    // favourites kept); the old bank goes to the backup first. False when nothing was written.
    bool ReplaceBank (const juce::OwnedArray<juce::XmlElement>& checkedPrograms);

    juce::File GetBankFile() const;
    juce::File GetBackupFile() const;

    // Audio thread, at the start of a block: takes the latest snapshot of the bank, which a MIDI
    // program change recalls from until the next block. Null before the first load.
    const ProgramSnapshot* AdoptSnapshot() noexcept
    {
        snapshot.AdoptPending();
        return snapshot.Current();
    }
    // Message thread: frees a snapshot the audio thread has let go of.
    void CollectRetiredSnapshot();

    const juce::String tagName { "Klavex" };
    std::atomic<int> currentIndex { -1 }; // also set by MIDI program changes on the audio thread

private:
    juce::String settingsFolder;
    juce::String bankFile;
    juce::Array<juce::AudioProcessorParameter*> parameters;

    mutable juce::CriticalSection programsLock; // guards `programs` against the state thread
    juce::Array<ProgramStruct> programs;
    std::vector<ProgramSnapshot::Program> recalled; // what recalling each program sets, as listed
    std::atomic<int> numPrograms { 0 };

    AudioThreadHandover<ProgramSnapshot> snapshot;
    juce::CriticalSection snapshotLock; // serialises publishing and collecting

    // Held for every read-change-write of the bank file, so that instances sharing the data
    // folder never number two programs alike or write over each other's change.
    ProgramBankFile::FileLock bankLock;
    // What the last load found, for the start-up notice.
    ProgramBankFile::Status lastLoadStatus = ProgramBankFile::Status::missing;
    juce::File lastKeptAs;
    juce::String notice;

    // True while the bank file is the one-program bank that loading wrote after moving an
    // unreadable bank aside: the backup still holds the last good bank and must keep it.
    bool bankIsStandIn = false;

    // Rebuilds `programs` from a bank's root element (emptied when there is none), and the
    // snapshot that MIDI program changes recall from.
    void SetProgramsFrom (const juce::XmlElement* root);
    void PublishSnapshot (const juce::XmlElement* root, const juce::Array<ProgramStruct>& list);
    // The ID of the program at `index`, or false when the index is outside the list.
    bool GetProgramId (int index, int& id) const;

    // The bank file's element of the program at `index` (the first child with its ID), with the
    // document that owns it; `element` is null when the index, the bank or the ID is not there.
    // An index outside the list finds nothing: acting on some other program instead (renaming or
    // deleting it) would change a program the user never selected.
    struct ProgramInBank
    {
        std::unique_ptr<juce::XmlElement> root;
        juce::XmlElement* element = nullptr;
    };
    ProgramInBank FindProgramInBank (int index) const;
    int FindIndexOfId (int id) const;
    bool BackUpBank() const;
    static ProgramStruct ParseProgram (const juce::XmlElement& element);
};

#pragma once

#include "tests/core/ProcessorTestSupport.h"

#include "BinaryData.h"
#include "programs/ProgramManager.h"

#include <cmath>
#include <memory>
#include <string>

// A data folder and a processor started on it, with direct access to the bank files.
struct ProgramBankFixture : ::testing::Test
{
    TempDataFolder data;
    std::unique_ptr<KlavexAudioProcessor> processor;

    juce::File Bank() const { return data.File ("Klavex.programs"); }
    juce::File Backup() const { return data.File ("Klavex.programs.bak"); }
    juce::File SetAside() const { return data.File ("Klavex.programs.corrupt"); }

    // Starts the processor on whatever the folder holds (nothing: a first start).
    void Start() { processor = std::make_unique<KlavexAudioProcessor> (data.Path()); }

    void StartWithBank (const juce::String& bankText)
    {
        WriteBank (bankText);
        Start();
    }

    void WriteBank (const juce::String& bankText) const { ASSERT_TRUE (Bank().replaceWithText (bankText)); }

    QelProgramManager& Manager() const { return *processor->getProgramManager(); }

    float Value (int index) const { return processor->getParameters()[index]->getValue(); }

    // What damaged input must never leave: a parameter that is not a number in 0..1, a current
    // program index below -1.
    void ExpectSaneParameters() const
    {
        for (int i = 0; i < Klavex::numParameters; ++i)
        {
            const float v = Value (i);
            ASSERT_TRUE (std::isfinite (v) && v >= 0.0f && v <= 1.0f) << "parameter " << i << " = " << v;
        }
        ASSERT_GE (processor->getCurrentProgram(), -1);
    }

    // Every parameter to a value that no test bank uses, so a recall shows what it changed.
    void SetAllParameters (float v) const
    {
        for (int i = 0; i < Klavex::numParameters; ++i)
            SetParameter (*processor, i, v);
    }

    juce::Array<int> ListedIds() const
    {
        juce::Array<int> ids;
        for (const auto& program : Manager().GetProgramList())
            ids.add (program.ID);
        return ids;
    }
};

// Raw bytes as a string: compared and printed safely even when empty.
inline std::string FileBytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes.getSize() == 0 ? std::string() : std::string ((const char*) bytes.getData(), bytes.getSize());
}

inline std::string FactoryBankBytes()
{
    int size = 0;
    const char* data = BinaryData::getNamedResource ("QKVX_FactoryBank_xml", size);
    return data != nullptr ? std::string (data, static_cast<size_t> (size)) : std::string();
}

// Replaces `file` with exactly these bytes (an empty file when there are none).
inline bool WriteBytes (const juce::File& file, const std::string& bytes)
{
    return file.deleteFile() && file.create() && file.appendData (bytes.data(), bytes.size());
}

// A bank file: the root around the given program elements.
inline juce::String BankWith (const juce::String& programs, const juce::String& root = "Klavex")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + root + ">" + programs + "</" + root + ">";
}

// Every file and folder in `folder`, hidden ones included (that is where temporary files go).
inline juce::StringArray FileNamesIn (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false))
        names.add (f.getFileName());
    names.sort (false);
    return names;
}

#include "tests/core/ProgramBankWriter.h"

#include "tests/core/ProcessorTestSupport.h"
#include "programs/ProgramManager.h"

int RunProgramBankWriter (const juce::String& dataFolder, int writer, int saves)
{
    KlavexAudioProcessor processor (dataFolder);
    const juce::File folder (dataFolder);
    // Both writers save at the same time: each waits for the other to be ready.
    ReadyFile (folder, writer).create();
    for (int wait = 0; ! GoFile (folder).exists(); ++wait)
    {
        if (wait > 60000)
            return 2;
        juce::Thread::sleep (1);
    }
    for (int save = 0; save < saves; ++save)
    {
        SetParameter (processor, Klavex::Volume, WriterVolume (writer, save));
        if (processor.getProgramManager()->SaveProgram (WriterProgramName (writer, save)) < 0)
            return 1;
    }
    return 0;
}

#include "tools/render/WavOutput.h"

WavOutput::~WavOutput()
{
    writer.reset();
    temporary.reset(); // deletes the temporary file unless Commit moved it
}

juce::String WavOutput::WriteError() const
{
    const auto reason = stream != nullptr ? stream->getStatus().getErrorMessage() : juce::String();
    return "cannot write " + destination.getFullPathName() + (reason.isNotEmpty() ? ": " + reason : juce::String());
}

bool WavOutput::Open (const juce::File& file, double sampleRate, int bitDepth, juce::String& error)
{
    destination = file;
    if (destination.isDirectory())
    {
        error = "cannot write " + destination.getFullPathName() + ": it is a folder";
        return false;
    }
    if (! destination.getParentDirectory().isDirectory())
    {
        error = "cannot write " + destination.getFullPathName() + ": its folder does not exist";
        return false;
    }
    if (destination.existsAsFile() && ! destination.hasWriteAccess())
    {
        error = "cannot write " + destination.getFullPathName() + ": permission denied";
        return false;
    }

    temporary = std::make_unique<juce::TemporaryFile> (destination, juce::TemporaryFile::useHiddenFile);
    auto output = std::make_unique<juce::FileOutputStream> (temporary->getFile());
    if (! output->openedOk())
    {
        stream = output.get();
        error = WriteError();
        stream = nullptr;
        return false;
    }

    stream = output.get();
    writer.reset (juce::WavAudioFormat().createWriterFor (output.get(), sampleRate, 2, bitDepth, {}, 0));
    if (writer == nullptr)
    {
        stream = nullptr;
        error = "cannot write " + destination.getFullPathName() + ": unsupported WAV format";
        return false;
    }
    output.release(); // the writer owns it now
    return true;
}

bool WavOutput::Write (const juce::AudioBuffer<float>& block, juce::String& error)
{
    if (block.getNumSamples() == 0)
        return true;
    if (! writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples()) || stream->getStatus().failed())
    {
        error = WriteError();
        return false;
    }
    return true;
}

bool WavOutput::Commit (juce::String& error)
{
    // The header learns the final length when the writer flushes.
    writer->flush();
    const bool written = stream->getStatus().wasOk();
    if (! written)
        error = WriteError();
    stream = nullptr;
    writer.reset();
    if (! written)
        return false;
    if (! temporary->overwriteTargetFileWithTemporary())
    {
        error = "cannot write " + destination.getFullPathName() + ": cannot replace it";
        return false;
    }
    return true;
}

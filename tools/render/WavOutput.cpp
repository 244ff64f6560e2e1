/*
 * Writes a stereo WAV into a hidden temporary file beside the destination and moves it over the
 * destination only on Commit. Calls go Open, then Write any number of times, then Commit. Write
 * and Commit use the writer and stream that a successful Open leaves behind, and the destructor
 * throws away anything that was not committed.
 */
#include "tools/render/WavOutput.h"

WavOutput::~WavOutput()
{
    // The writer is reset first because it owns the stream onto the temporary file; only after
    // that is the file deleted.
    writer.reset();
    temporary.reset(); // deletes the temporary file unless Commit moved it
}

juce::String WavOutput::CannotWrite (const juce::String& reason) const
{
    return "cannot write " + destination.getFullPathName() + (reason.isNotEmpty() ? ": " + reason : juce::String());
}

bool WavOutput::Open (const juce::File& file, double sampleRate, int bitDepth, juce::String& error)
{
    destination = file;
    if (destination.isDirectory())
    {
        error = CannotWrite ("it is a folder");
        return false;
    }
    if (! destination.getParentDirectory().isDirectory())
    {
        error = CannotWrite ("its folder does not exist");
        return false;
    }
    // Write access is checked only for an existing file; for a new file the folder is tested when
    // the temporary file is opened below.
    if (destination.existsAsFile() && ! destination.hasWriteAccess())
    {
        error = CannotWrite ("permission denied");
        return false;
    }

    temporary = std::make_unique<juce::TemporaryFile> (destination, juce::TemporaryFile::useHiddenFile);
    auto output = std::make_unique<juce::FileOutputStream> (temporary->getFile());
    if (! output->openedOk())
    {
        error = CannotWrite (output->getStatus().getErrorMessage());
        return false;
    }

    writer.reset (juce::WavAudioFormat().createWriterFor (output.get(), sampleRate, 2, bitDepth, {}, 0));
    if (writer == nullptr)
    {
        error = CannotWrite ("unsupported WAV format");
        return false;
    }
    // Ownership passes to the writer only once the writer exists; if createWriterFor fails, the
    // unique_ptr still deletes the stream on return.
    stream = output.release(); // the writer owns it now
    return true;
}

bool WavOutput::Write (const juce::AudioBuffer<float>& block, juce::String& error)
{
    // An empty block writes nothing and counts as success.
    if (block.getNumSamples() == 0)
        return true;
    if (! writer->writeFromAudioSampleBuffer (block, 0, block.getNumSamples()) || stream->getStatus().failed())
    {
        error = CannotWrite (stream->getStatus().getErrorMessage());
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
        error = CannotWrite (stream->getStatus().getErrorMessage());
    // The pointer is cleared before the writer is destroyed, because destroying the writer deletes
    // the stream; after a failure the temporary file is left for the destructor to delete.
    stream = nullptr;
    writer.reset();
    if (! written)
        return false;
    if (! temporary->overwriteTargetFileWithTemporary())
    {
        error = CannotWrite ("cannot replace it");
        return false;
    }
    return true;
}

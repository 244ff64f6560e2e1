// klavex-artwork: paints the instrument's pictures and writes them as PNG files.
//   klavex-artwork OUTPUT_FOLDER    writes every picture into the folder (created if needed)
// Running it again gives byte-identical files; resources/images holds its output.

#include <iostream>
#include "Artwork.h"
#include "ArtworkKit.h"

int main (int argc, char* argv[])
{
    if (argc != 2)
    {
        std::cerr << "usage: klavex-artwork OUTPUT_FOLDER\n";
        return 2;
    }

    juce::String error;
    if (! Artwork::Fonts::load (error))
    {
        std::cerr << "klavex-artwork: " << error << "\n";
        return 1;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! folder.createDirectory())
    {
        std::cerr << "klavex-artwork: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& picture : Artwork::allPictures())
    {
        const auto file = folder.getChildFile (picture.fileName);
        if (! Artwork::writePng (picture.paint(), file))
        {
            std::cerr << "klavex-artwork: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }
        std::cout << picture.fileName << "\n";
    }
    return 0;
}

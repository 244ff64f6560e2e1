// klavex-artwork: paints the instrument's pictures and writes them as PNG files.
//   klavex-artwork OUTPUT_FOLDER    writes every picture into the folder (created if needed)
//   klavex-artwork --app-icons OUTPUT_FOLDER
//                                   writes the program's desktop icon at every size
//                                   (resources/icons holds them; they are not embedded)
//   klavex-artwork --preview LAYOUT IMAGE_FOLDER PAGE OUT.png
//                                   a review picture of one page of a layout (see LayoutPreview.h)
// Running it again gives byte-identical files; resources/images holds its output.

#include <iostream>
#include "Artwork.h"
#include "ArtworkKit.h"
#include "LayoutPreview.h"
#include "core/UntrustedXml.h"

namespace
{
int writePreview (const juce::File& layout, const juce::File& images, const juce::String& page, const juce::File& out)
{
    juce::ScopedJuceInitialiser_GUI gui;
    // Only a regular file of a sane size is read (a layout is a few hundred kilobytes).
    const auto bytes = UntrustedXml::ReadFile (layout, 4 * 1024 * 1024);
    if (bytes.problem != UntrustedXml::Problem::none)
    {
        std::cerr << "klavex-artwork: " << bytes.message << "\n";
        return 1;
    }
    const auto text = juce::String::createStringFromData (bytes.data.getData(), static_cast<int> (bytes.data.getSize()));
    const auto picture = Artwork::previewPage (text, page, images);
    if (! picture.isValid())
    {
        std::cerr << "klavex-artwork: no page named " << page << "\n";
        return 1;
    }
    return Artwork::writePng (picture, out) ? 0 : 1;
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc == 6 && juce::String (argv[1]) == "--preview")
    {
        const auto here = juce::File::getCurrentWorkingDirectory();
        return writePreview (here.getChildFile (argv[2]), here.getChildFile (argv[3]), argv[4], here.getChildFile (argv[5]));
    }

    const bool appIcons = argc == 3 && juce::String (argv[1]) == "--app-icons";
    if (argc != 2 && ! appIcons)
    {
        std::cerr << "usage: klavex-artwork OUTPUT_FOLDER | --app-icons OUTPUT_FOLDER"
                     " | --preview LAYOUT IMAGE_FOLDER PAGE OUT.png\n";
        return 2;
    }

    juce::String error;
    if (! Artwork::Fonts::load (error))
    {
        std::cerr << "klavex-artwork: " << error << "\n";
        return 1;
    }

    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[argc - 1]);
    if (! folder.createDirectory())
    {
        std::cerr << "klavex-artwork: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (const auto& picture : appIcons ? Artwork::appIcons() : Artwork::allPictures())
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

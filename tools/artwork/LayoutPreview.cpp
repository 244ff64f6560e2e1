#include "LayoutPreview.h"

namespace Artwork
{
namespace
{
juce::XmlElement* typeElementOf (const juce::XmlElement& parameter)
{
    for (auto* child : parameter.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (parameter.getStringAttribute ("Type")))
            return child;
    return nullptr;
}

juce::Colour colourAttribute (const juce::XmlElement* element, const char* name, juce::Colour fallback)
{
    if (element == nullptr || element->getStringAttribute (name).isEmpty())
        return fallback;
    return juce::Colour::fromString (element->getStringAttribute (name));
}

// Stand-in widgets painted the way the interface's own widgets draw themselves.
class StandIn : public juce::Component
{
public:
    StandIn (const juce::XmlElement& parameter, juce::Image picture)
        : element (parameter), settings (typeElementOf (parameter)), image (std::move (picture))
    {
        type = element.getStringAttribute ("Type");
        value = element.getDoubleAttribute ("Default");
        setInterceptsMouseClicks (false, false);
    }

    void paint (juce::Graphics& g) override
    {
        const auto w = (float) getWidth(), h = (float) getHeight();
        if (type == "ImgButton" && image.isValid())
        {
            const auto frameHeight = image.getHeight() / 2;
            const auto frame = value > 0 ? 1 : 0;
            g.drawImage (image, 0, 0, getWidth(), getHeight(), 0, frame * frameHeight, image.getWidth(), frameHeight);
        }
        else if (type == "ImgSlider" && image.isValid())
        {
            const auto travel = getHeight() - image.getHeight();
            g.drawImageAt (image, 0, (int) (travel - value * travel));
        }
        else if (type == "SingleImgButton" && image.isValid())
        {
            g.setOpacity ((float) (settings != nullptr ? settings->getDoubleAttribute ("Opacity", 1.0) : 1.0));
            g.drawImage (image, getLocalBounds().toFloat());
        }
        else if (type == "RockerSwitch")
        {
            const auto on = value > 0;
            g.setColour (juce::Colour (0xffa0a0a0));
            g.drawRect (juce::Rectangle<float> (0, 0, 80, h), 1.0f);
            g.fillRect (juce::Rectangle<float> (on ? 40.0f : 0.0f, 0, 40, h));
            g.setColour (juce::Colours::black);
            g.setFont (juce::jmin (0.75f * h, 15.0f));
            g.drawText (on ? settings->getStringAttribute ("OnLabel", "ON") : settings->getStringAttribute ("OffLabel", "OFF"),
                        juce::Rectangle<float> (on ? 40.0f : 0.0f, 0, 40, h), juce::Justification::centred);
        }
        else if (type == "CustomSlider")
        {
            const auto bar = colourAttribute (settings, "Color", juce::Colours::transparentBlack);
            const auto track = juce::Colour ((juce::uint8) (bar.getRed() / 2 / 2), (juce::uint8) (bar.getGreen() / 2 / 2),
                                             (juce::uint8) (bar.getBlue() / 2 / 2), bar.getAlpha());
            g.setColour (track);
            g.fillRoundedRectangle (0, 0, w, h, 5.0f);
            const auto thumb = h - 4.0f;
            g.setColour (bar);
            g.fillRoundedRectangle (2.0f + (w - thumb - 4.0f) * (float) value, 2.0f, thumb, h - 4.0f, 5.0f);
            g.drawRoundedRectangle (0, 0, w, h, 5.0f, 1.0f);
        }
        else if (type == "CustomKnob")
        {
            const auto r = (float) juce::jmin (getWidth() / 2, getHeight() / 2) - 4.0f;
            const auto centre = getLocalBounds().toFloat().getCentre();
            const auto circle = juce::Rectangle<float> (2 * r, 2 * r).withCentre (centre);
            juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 10, { 2, 2 }).drawForRectangle (g, circle.toNearestInt());
            g.setColour (colourAttribute (settings, "BackgroundColor", juce::Colour (0xff404040)));
            g.fillEllipse (circle);
            g.setColour (juce::Colours::white);
            g.setFont (12.0f);
            g.drawText (settings->getStringAttribute ("InnerLabel"), circle, juce::Justification::centred);
            g.setColour (colourAttribute (settings, "OutlineColor", juce::Colour (0xff606060)));
            g.drawEllipse (circle, 1.0f);
            const auto angle = juce::MathConstants<float>::pi * (1.2f + 1.6f * (float) value);
            juce::Path notch;
            notch.addRectangle (-1.5f, -r, 3.0f, 0.3f * r);
            g.setColour (colourAttribute (settings, "NotchColor", juce::Colour (0xffabab2a)));
            g.fillPath (notch, juce::AffineTransform::rotation (angle).translated (centre));
        }
        else if (type == "CustomComboBox" && ! settings->getBoolAttribute ("MenuMode"))
        {
            g.fillAll (colourAttribute (settings, "LabelBackgroundColor", juce::Colour (0xff101010)));
            g.setColour (colourAttribute (settings, "OutlineColor", juce::Colours::grey));
            g.drawRect (getLocalBounds(), 1);
            const auto text = colourAttribute (settings, "TextColor", juce::Colours::white);
            g.setColour (text);
            if (settings->getBoolAttribute ("DrawArrow", true))
            {
                juce::Path arrow;
                arrow.startNewSubPath (w - 27, (float) (getHeight() / 2 - 2));
                arrow.lineTo (w - 20, (float) (getHeight() / 2 + 3));
                arrow.lineTo (w - 13, (float) (getHeight() / 2 - 2));
                g.strokePath (arrow, juce::PathStrokeType (2.0f));
            }
            juce::String shown = "Funky Clav 1";
            for (auto* item : settings->getChildWithTagNameIterator ("Item"))
                if (item->getIntAttribute ("ID") == (int) value)
                    shown = item->getStringAttribute ("Text");
            g.setFont (juce::jmax (h - 8.0f, 8.0f) * 0.75f);
            g.drawFittedText (shown, getLocalBounds().reduced (2), juce::Justification::centredLeft, 1);
        }
        else if (type == "TextButton")
        {
            g.setColour (colourAttribute (settings, "Color", juce::Colours::transparentBlack));
            g.fillRoundedRectangle (getLocalBounds().toFloat(), 4.0f);
            g.setColour (juce::Colours::white);
            g.setFont (15.0f);
            g.drawText (element.getStringAttribute ("Label"), getLocalBounds(), juce::Justification::centred);
        }
        else if (type == "Label")
        {
            g.setColour (colourAttribute (settings, "Color", juce::Colours::transparentBlack));
            auto font = juce::Font (juce::jmax (h - 4.0f, 8.0f) * 0.75f);
            const auto style = settings->getStringAttribute ("Style");
            font.setBold (style.containsIgnoreCase ("Bold"));
            g.setFont (font);
            const auto centred = settings->getStringAttribute ("Justify").containsIgnoreCase ("Centered");
            g.drawText (settings->getAllSubText().trim(), getLocalBounds().reduced (5, 0),
                        centred ? juce::Justification::centred : juce::Justification::centredLeft);
        }
    }

private:
    const juce::XmlElement& element;
    const juce::XmlElement* settings;
    juce::Image image;
    juce::String type;
    double value = 0.0;
};

juce::String requiredPicture (const juce::XmlElement& parameter)
{
    const auto* settings = typeElementOf (parameter);
    if (settings == nullptr)
        return {};
    for (auto* attribute : { "ButtonImage", "SliderImage", "KnobImage" })
        if (settings->hasAttribute (attribute))
            return settings->getStringAttribute (attribute);
    return {};
}

// Captions that the interface attaches to a widget (above it, or at its left).
bool hasCaption (const juce::String& type, const juce::String& label)
{
    if (type == "CustomSlider" || type == "CustomKnob")
        return true;
    return (type == "CustomComboBox" || type == "RockerSwitch") && label.isNotEmpty();
}
} // namespace

juce::Image previewPage (const juce::XmlElement& product, const juce::String& pageName, const juce::File& imageFolder)
{
    const juce::XmlElement* panel = nullptr;
    if (auto* window = product.getChildByName ("MainWindow"))
        for (auto* candidate : window->getChildWithTagNameIterator ("Panel"))
            if (candidate->getStringAttribute ("Name") == pageName)
                panel = candidate;
    if (panel == nullptr)
        return {};

    juce::Component page;
    page.setSize (product.getIntAttribute ("Width"), product.getIntAttribute ("Height"));
    page.setOpaque (true);
    juce::OwnedArray<juce::Component> parts;
    auto add = [&] (juce::Component* part) { page.addAndMakeVisible (parts.add (part)); return part; };

    auto* backdrop = static_cast<juce::ImageComponent*> (add (new juce::ImageComponent()));
    backdrop->setBounds (page.getLocalBounds());
    const auto background = panel->getStringAttribute ("Background");
    if (background.isNotEmpty())
        backdrop->setImage (juce::ImageFileFormat::loadFrom (imageFolder.getChildFile (background)), juce::RectanglePlacement::doNotResize);

    for (auto* parameter : panel->getChildWithTagNameIterator ("Parameter"))
    {
        const auto type = parameter->getStringAttribute ("Type");
        const auto label = parameter->getStringAttribute ("Label");
        const juce::Rectangle<int> bounds (parameter->getIntAttribute ("PosX"), parameter->getIntAttribute ("PosY"),
                                           parameter->getIntAttribute ("Width"), parameter->getIntAttribute ("Height"));
        const auto labelColour = juce::Colour::fromString (parameter->getStringAttribute ("LabelColor", "0xFFFFFFFF"));

        if (type == "Group")
        {
            auto* group = static_cast<juce::GroupComponent*> (add (new juce::GroupComponent ({}, label)));
            group->setColour (juce::GroupComponent::textColourId, labelColour);
            group->setColour (juce::GroupComponent::outlineColourId,
                              juce::Colour ((juce::uint8) (labelColour.getRed() / 1.8), (juce::uint8) (labelColour.getGreen() / 1.8),
                                            (juce::uint8) (labelColour.getBlue() / 1.8), labelColour.getAlpha()));
            group->setBounds (bounds);
            continue;
        }

        const auto pictureName = requiredPicture (*parameter);
        const auto picture = pictureName.isEmpty() ? juce::Image()
                                                   : juce::ImageFileFormat::loadFrom (imageFolder.getChildFile (pictureName));
        auto* widget = add (new StandIn (*parameter, picture));
        widget->setBounds (bounds);

        if (hasCaption (type, label))
        {
            auto* caption = static_cast<juce::Label*> (add (new juce::Label ({}, label)));
            caption->setColour (juce::Label::textColourId, labelColour);
            caption->setFont ((float) parameter->getDoubleAttribute ("LabelSize", 15.0));
            const auto position = typeElementOf (*parameter) != nullptr
                                      ? typeElementOf (*parameter)->getStringAttribute ("LabelPosition", type == "CustomComboBox" ? "" : "Top")
                                      : juce::String ("Top");
            if (type == "CustomKnob")
                caption->setJustificationType (juce::Justification::centred);
            caption->attachToComponent (widget, position != "Top");
        }
    }
    return page.createComponentSnapshot (page.getLocalBounds(), true, 1.0f);
}
} // namespace Artwork

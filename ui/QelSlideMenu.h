#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A full-size overlay: a dimming cover and a menu panel that slides in from the left. Items are
    reported by number (the item ID) through onSelect once the panel has slid out again. Entries
    whose text begins with "-" are separators (any text after the dashes is shown as a caption). */
class QelSlideMenu : public juce::Component, public juce::KeyListener
{
public:
    /** The sliding panel: a title band of header height on top, the entries below it. */
    class MenuPanel : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
        int headerHeight = 30;
        juce::Colour panelColour { juce::Colours::black };
        juce::String title;
    };

    /** Dims the page behind the panel. */
    class BackgroundCover : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
    };

    /** A choosable entry; its component ID is the item ID. */
    class MenuLabel : public juce::Label
    {
    public:
        MenuLabel (const juce::String& text, const juce::String& shortcutText);
        void paint (juce::Graphics&) override;
        juce::String shortcut;
    };

    /** A line between groups of entries; clicking it does nothing. */
    class MenuSeparator : public juce::Label
    {
    public:
        explicit MenuSeparator (const juce::String& caption);
        void paint (juce::Graphics&) override;
        juce::Colour lineColour;
    };

    QelSlideMenu();
    ~QelSlideMenu() override;

    /** Called with the item number of the chosen entry after the panel has slid out. */
    std::function<void (int)> onSelect;

    /** Appends an entry: a separator when the text begins with "-", else a choosable item. */
    void addItem (const juce::String& text, int itemId, const juce::String& shortcut = {});

    /** Colour of the panel, the highlight (brightened) and the separators (contrasting). */
    void setMenuColour (juce::Colour colour);
    /** Entry height, also the height of the title band. */
    void setItemHeight (int height);
    /** Pixels between entries. */
    void setItemSpacing (int pixels) noexcept { itemSpacing = juce::jmax (0, pixels); }
    void setAnimationTime (int milliseconds) noexcept { animationTime = juce::jmax (0, milliseconds); }
    /** The panel's size; it slides between (-width, 0) and (0, 0). */
    void setPanelSize (int width, int height);
    void setTitle (const juce::String& title);

    /** Shows the cover and slides the panel in, with the entries laid out under the title band. */
    void Show();
    /** Slides the panel out; the whole menu becomes invisible after the animation time. */
    void Hide();

    MenuPanel& getPanel() noexcept { return panel; }
    BackgroundCover& getCover() noexcept { return cover; }
    int getNumEntries() const noexcept { return entries.size(); }
    juce::Label* getEntry (int index) const noexcept { return entries[index]; }
    juce::Rectangle<int> getShownPanelBounds() const noexcept { return shownBounds; }
    juce::Rectangle<int> getHiddenPanelBounds() const noexcept { return hiddenBounds; }

    void resized() override;
    void mouseMove (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    using juce::Component::keyPressed;

private:
    void layoutEntries();
    int itemNumberOf (juce::Component* source) const;

    MenuPanel panel;
    BackgroundCover cover;
    juce::OwnedArray<juce::Label> entries;
    juce::Colour menuColour { juce::Colours::black };
    juce::Rectangle<int> hiddenBounds { -200, 0, 200, 0 };
    juce::Rectangle<int> shownBounds { 0, 0, 200, 0 };
    int itemHeight = 30;
    int itemSpacing = 0;
    int animationTime = 250;

    JUCE_DECLARE_WEAK_REFERENCEABLE (QelSlideMenu)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelSlideMenu)
};

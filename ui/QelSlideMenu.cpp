/*
 * Shows a menu panel that slides in from the left edge over a dimming cover, with entries stacked
 * as labels under a title header. Clicks on entries, the panel or the cover all reach this menu's
 * mouseUp through mouse listeners. Show lays the entries out and slides the panel to its shown
 * bounds. Hide slides it back out and hides the whole menu once the animation time has passed. The
 * chosen item reaches onSelect after that same delay, through a weak reference in case the menu is
 * gone.
 */
#include "ui/QelSlideMenu.h"

namespace
{
// All animations run on the desktop's shared animator, which outlives the menu, so the destructor
// cancels this menu's animations.
juce::ComponentAnimator& animator() { return juce::Desktop::getInstance().getAnimator(); }
} // namespace

//============================================================================== parts
void QelSlideMenu::MenuPanel::paint (juce::Graphics& g)
{
    g.fillAll (panelColour);
    g.setColour (panelColour.darker (0.4f));
    // The header band, darker than the panel, reaches 5 pixels past headerHeight, which is where
    // layoutEntries places the first entry.
    g.fillRect (0, 0, getWidth(), headerHeight + 5);

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (0.9f * (float) headerHeight));
    g.drawText (title, 5, 5, getWidth() - 5, headerHeight - 10, juce::Justification::centredLeft, true);
}

void QelSlideMenu::BackgroundCover::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black.withAlpha ((juce::uint8) 0x80));
}

QelSlideMenu::MenuLabel::MenuLabel (const juce::String& text, const juce::String& shortcutText)
    : juce::Label (text, text), shortcut (shortcutText)
{
}

void QelSlideMenu::MenuLabel::paint (juce::Graphics& g)
{
    juce::Label::paint (g);
    if (shortcut.isEmpty())
        return;

    g.setColour (juce::Colours::white);
    g.setFont (juce::Font (0.65f * (float) getHeight()));
    // The shortcut is right-aligned; the trailing space keeps it off the edge.
    g.drawText (shortcut + " ", getLocalBounds(), juce::Justification::centredRight, false);
}

QelSlideMenu::MenuSeparator::MenuSeparator (const juce::String& caption)
    : juce::Label ({}, caption)
{
    // itemNumberOf reads this ID, so a separator gives -2.
    setComponentID ("-2");
    setJustificationType (juce::Justification::centred);
}

void QelSlideMenu::MenuSeparator::paint (juce::Graphics& g)
{
    juce::Label::paint (g);

    const auto thickness = 0.1f * (float) getHeight();
    // Without a caption the line runs through the middle; with one it lies along the bottom, under
    // the text. A height of 20 gives a 2-pixel line at y 19.
    const auto y = getText().isEmpty() ? (float) getHeight() * 0.5f : (float) getHeight() - thickness * 0.5f;
    g.setColour (lineColour);
    g.drawLine (0.0f, y, (float) getWidth(), y, thickness);
}

//============================================================================== the menu
QelSlideMenu::QelSlideMenu()
{
    addAndMakeVisible (cover);
    addAndMakeVisible (panel);
    // Releases on the cover or on bare panel reach mouseUp, which closes the menu.
    cover.addMouseListener (this, false);
    panel.addMouseListener (this, false);
    // The panel waits off to the left until Show is called.
    panel.setBounds (hiddenBounds);

    // Keyboard focus lets Escape reach keyPressed.
    setWantsKeyboardFocus (true);
    addKeyListener (this);
    setVisible (false);
}

QelSlideMenu::~QelSlideMenu()
{
    animator().cancelAnimation (&panel, false);
    animator().cancelAnimation (&cover, false);
    removeKeyListener (this);
}

void QelSlideMenu::addItem (const juce::String& text, int itemId, const juce::String& shortcut)
{
    // A text starting with "-" makes a separator whose caption is the text without its leading
    // dashes: "--Tools" gives "Tools", and "-" gives a bare line.
    if (text.startsWith ("-"))
    {
        auto* separator = new MenuSeparator (text.trimCharactersAtStart ("-"));
        const auto colour = menuColour.contrasting (0.25f);
        separator->lineColour = colour;
        separator->setColour (juce::Label::textColourId, colour);
        entries.add (separator);
        panel.addAndMakeVisible (separator);
        return;
    }

    auto* label = new MenuLabel (text, shortcut);
    // The item ID is stored as the component ID, which itemNumberOf reads back. The listener
    // brings hover and release events to this menu.
    label->setComponentID (juce::String (itemId));
    label->addMouseListener (this, false);
    entries.add (label);
    panel.addAndMakeVisible (label);
}

void QelSlideMenu::setMenuColour (juce::Colour colour)
{
    menuColour = colour;
    panel.panelColour = colour;

    // Existing separators are recoloured here; separators added later read menuColour in addItem.
    for (auto* entry : entries)
        if (auto* separator = dynamic_cast<MenuSeparator*> (entry))
        {
            separator->lineColour = colour.contrasting (0.25f);
            separator->setColour (juce::Label::textColourId, separator->lineColour);
        }
    repaint();
}

void QelSlideMenu::setItemHeight (int height)
{
    itemHeight = juce::jmax (1, height);
    // The header takes the same height as an entry.
    panel.headerHeight = itemHeight;
}

void QelSlideMenu::setPanelSize (int width, int height)
{
    width = juce::jmax (0, width);
    height = juce::jmax (0, height);
    // The hidden bounds sit one panel width to the left of the menu, so the panel is fully out of
    // view.
    hiddenBounds = { -width, 0, width, height };
    shownBounds = { 0, 0, width, height };
    // While the menu is shown, the new bounds wait for the next Show or Hide.
    if (! isVisible())
        panel.setBounds (hiddenBounds);
}

void QelSlideMenu::setTitle (const juce::String& title)
{
    panel.title = title;
    panel.repaint();
}

void QelSlideMenu::resized()
{
    cover.setBounds (getLocalBounds());
}

void QelSlideMenu::layoutEntries()
{
    // Example: after setItemHeight (30), the first entry sits at y 35 and each next one sits 30
    // plus itemSpacing lower.
    int y = panel.headerHeight + 5;
    for (auto* entry : entries)
    {
        entry->setBounds (0, y, shownBounds.getWidth(), itemHeight);
        entry->setFont (juce::Font (juce::jmax (1.0f, 0.6f * (float) itemHeight)));
        // Clears any hover highlight left from the last opening.
        entry->setColour (juce::Label::backgroundColourId, juce::Colours::transparentWhite);
        y += itemHeight + itemSpacing;
    }
}

void QelSlideMenu::Show()
{
    // Stops a Hide that is still sliding out, so it cannot finish after this opening.
    animator().cancelAnimation (&panel, false);
    animator().cancelAnimation (&cover, false);
    layoutEntries();

    setVisible (true);
    toFront (true);
    // The cover may still be faded out from the last Hide, so its alpha is restored.
    cover.setAlpha (1.0f);
    cover.setVisible (true);
    panel.setVisible (true);
    panel.setBounds (hiddenBounds);

    if (animationTime > 0 && isShowing())
        animator().animateComponent (&panel, shownBounds, 1.0f, animationTime, false, 1.0, 1.0);
    else
        panel.setBounds (shownBounds);

    if (isShowing())
        grabKeyboardFocus();
}

void QelSlideMenu::Hide()
{
    const bool animate = animationTime > 0 && isShowing();
    // The slide always starts from fully open, even if Show's slide was still running.
    panel.setBounds (shownBounds);

    if (animate)
    {
        // With the proxy flag set, the animator hides the panel itself and slides a proxy image of
        // it.
        animator().animateComponent (&panel, hiddenBounds, 1.0f, animationTime, true, 1.0, 1.0);
        if (cover.isShowing())
            animator().fadeOut (&cover, animationTime);
    }
    else
    {
        panel.setBounds (hiddenBounds);
    }
    // The cover is hidden at once; any fade runs on the animator's proxy.
    cover.setVisible (false);

    if (! animate)
    {
        setVisible (false);
        return;
    }

    juce::WeakReference<QelSlideMenu> weakThis (this);
    // The whole menu is hidden after the slide. The weak reference skips this if the menu was
    // deleted meanwhile.
    juce::Timer::callAfterDelay (animationTime, [weakThis] {
        if (auto* menu = weakThis.get())
            menu->setVisible (false);
    });
}

int QelSlideMenu::itemNumberOf (juce::Component* source) const
{
    // getIntValue reads the ID set in addItem. Only an ID reading -1 falls back to the entry's
    // index: a third entry added with ID -1 gives 2.
    const auto number = source->getComponentID().getIntValue();
    if (number != -1)
        return number;
    for (int i = 0; i < entries.size(); ++i)
        if (entries.getUnchecked (i) == source)
            return i;
    return -1;
}

void QelSlideMenu::mouseMove (const juce::MouseEvent& e)
{
    for (auto* entry : entries)
        entry->setColour (juce::Label::backgroundColourId, juce::Colours::transparentWhite);

    if (auto* label = dynamic_cast<MenuLabel*> (e.eventComponent))
        label->setColour (juce::Label::backgroundColourId, menuColour.brighter (0.4f));
}

void QelSlideMenu::mouseUp (const juce::MouseEvent& e)
{
    // The menu closes on every release, whether or not an entry was hit.
    Hide();

    auto* label = dynamic_cast<MenuLabel*> (e.eventComponent);
    if (label == nullptr || onSelect == nullptr)
        return; // a release on the cover or the panel only closes the menu

    const auto number = itemNumberOf (label);
    if (animationTime <= 0)
    {
        auto select = onSelect; // the owner may delete the menu from here
        select (number);
        return;
    }

    juce::WeakReference<QelSlideMenu> weakThis (this);
    // The number is captured by value, and onSelect runs only once the slide-out time has passed
    // and the menu still exists.
    juce::Timer::callAfterDelay (animationTime, [weakThis, number] {
        if (auto* menu = weakThis.get())
            if (menu->onSelect != nullptr)
                menu->onSelect (number);
    });
}

bool QelSlideMenu::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && key.getModifiers() == juce::ModifierKeys())
        Hide();
    // Returns true for every key, so no key press gets past the menu while it has focus.
    return true;
}

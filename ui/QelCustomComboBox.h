#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A drop-down list whose list is not a pop-up window but a panel that grows out of the box inside
    the same page, with an animated open and close. Items are reported by item ID.

    The owner fills it with addItem (a text of "-" makes a separator line), may empty it with clear,
    selects from outside with setSelectedId (no change notification) and hears the user's choices
    through onChange. In menu mode the box draws nothing: it is an invisible click area that opens
    a menu. */
class QelCustomComboBox : public juce::Component,
                          public juce::KeyListener,
                          public juce::FocusChangeListener,
                          private juce::Timer
{
public:
    /** One entry of the list. */
    class ClickableLabel : public juce::Label
    {
    public:
        ClickableLabel (const juce::String& text, int itemId, bool isEnabled, bool isSeparator);

        int getItemId() const noexcept { return itemId; }
        bool isSelected() const noexcept { return selected; }
        bool isSeparator() const noexcept { return separator; }

        bool isMarked() const noexcept { return marked; }
        /** Where a click sets or clears the mark, in the entry's own coordinates (empty when the
            box has no marks). */
        juce::Rectangle<int> getMarkArea() const;

        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        friend class QelCustomComboBox;
        int itemId;
        bool selected = false;
        bool enabled;
        bool separator;
        bool usesBoxTextColour = false; // follows the box's text colour when that changes
        bool markable = false;          // draws a star at its right end, filled when marked
        bool marked = false;
        std::function<void (int)> onClick;
        std::function<void (int)> onMarkClick;
    };

    /** The scrolling view of the list: draws the frame and the "more above / below" arrows. */
    class ViewportWithOverlay : public juce::Viewport
    {
    public:
        void paintOverChildren (juce::Graphics&) override;
    };

    /** Holds the entries; draws the list background and the marker of the selected entry. */
    class ListContainerComponent : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;
        int markerPosition = 0; // 0: no marker
    };

    /** The defaults of the class; the layout passes its own animation time (0 when absent). */
    explicit QelCustomComboBox (int animationTimeMs = 150, bool drawArrow = true, bool menuMode = false);
    ~QelCustomComboBox() override;

    /** Called after the user picks an item, also when it was already selected. */
    std::function<void()> onChange;

    /** Appends an entry. A text of exactly "-" makes a separator. A transparent black colour means
        the box's own text colour (juce::ComboBox::textColourId). A disabled entry cannot be picked. */
    void addItem (const juce::String& text, int itemId, bool enabled = true,
                  juce::Colour colour = juce::Colours::transparentBlack, bool marked = false);

    /** Marks (the program list's favourites): every entry shows a star at its right end, and a
        click on the star calls onMarkClicked with the entry's ID instead of choosing it. Above the
        entries a row with `filterText` shows only the marked entries, or all again; the list stays
        open meanwhile and onMarkedOnlyChange hears the new state. */
    void setMarkable (bool shouldShowMarks, const juce::String& filterText = {});
    bool isMarkable() const noexcept { return markable; }
    std::function<void (int itemId)> onMarkClicked;
    std::function<void (bool markedOnly)> onMarkedOnlyChange;
    /** Sets an entry's mark and its text colour (as addItem reads it) without closing the list. */
    void setItemMarked (int itemId, bool marked, juce::Colour colour = juce::Colours::transparentBlack);
    /** Shows only marked entries (and the filter row) when the list opens, or at once when open. */
    void setShowMarkedOnly (bool markedOnly);
    bool isShowingMarkedOnly() const noexcept { return markedOnly; }
    /** The row above the entries that switches the filter (no entry: item ID 0). */
    ClickableLabel& getFilterRow() noexcept { return filterRow; }

    /** Deletes every entry; the selected ID and the shown text stay. */
    void clear();

    int getNumItems() const noexcept { return items.size(); }
    ClickableLabel* getItem (int index) const noexcept { return items[index]; }

    /** Selects from outside, without calling onChange: marks every entry with that ID and shows
        its text (an ID no entry has leaves the text as it was). */
    void setSelectedId (int itemId);
    int getSelectedId() const noexcept { return selectedId; }

    /** The text shown in the box. */
    const juce::String& getCurrentText() const noexcept { return currentText; }
    /** Shows a text of the owner's in the box (the selection stays). */
    void setCurrentText (const juce::String& text)
    {
        currentText = text;
        repaint();
    }

    /** Closes the list (animated). */
    void Hide();
    /** Opens the list (animated), as a click on the closed box does: for a list another control
        opens (the box itself may take no clicks). */
    void Show() { if (! isListAttached()) openList(); }

    /** True while the list is fully open. */
    bool isOpen() const noexcept { return open; }
    bool isOpenedAbove() const noexcept { return openedAbove; }
    /** True from the moment the list is put on the page until it is taken off again. */
    bool isListAttached() const noexcept { return listView.getParentComponent() != nullptr; }

    void setForceOpenBelow (bool shouldOpenBelow) noexcept { forceOpenBelow = shouldOpenBelow; }
    /** Entry size in pixels; 0 uses the box's own width / height. */
    void setItemWidth (int width) noexcept { itemWidth = juce::jmax (0, width); }
    void setItemHeight (int height) noexcept { itemHeight = juce::jmax (0, height); }
    void setAnimationTime (int milliseconds) noexcept { animationTime = juce::jmax (0, milliseconds); }
    int getAnimationTime() const noexcept { return animationTime; }
    void setDrawArrow (bool shouldDraw) { drawArrow = shouldDraw; repaint(); }
    void setMenuMode (bool isMenu) { menuMode = isMenu; repaint(); }
    bool isMenuMode() const noexcept { return menuMode; }
    /** The font of the box text; its height is set when the box draws itself. */
    void setFont (const juce::Font& newFont) { font = newFont; repaint(); }

    ViewportWithOverlay& getListView() noexcept { return listView; }
    ListContainerComponent& getListContainer() noexcept { return listContainer; }

    void paint (juce::Graphics&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void colourChanged() override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    using juce::Component::keyPressed;
    void globalFocusChanged (juce::Component* focusedComponent) override;

private:
    /** Hears every mouse release on the page while the list is open. */
    struct PageClickWatcher : public juce::MouseListener
    {
        explicit PageClickWatcher (QelCustomComboBox& b) : box (b) {}
        void mouseUp (const juce::MouseEvent&) override;
        QelCustomComboBox& box;
    };

    enum class Pending { nothing, finishOpening, finishClosing };

    void openList();
    // Puts the shown rows into the list; returns the row of the first selected entry, or -1.
    int layOutRows();
    void prepareMarks (ClickableLabel& item);
    // Where the open list goes on the page (sets openedAbove).
    juce::Rectangle<int> openBounds();
    void itemClicked (int itemId);
    void finishOpening();
    void finishClosing();
    void timerCallback() override;
    void copyColoursToList();
    bool isPartOfList (const juce::Component*) const;
    void moveListView (juce::Rectangle<int> target);

    bool open = false;
    bool openedAbove = false;
    bool forceOpenBelow = false;
    ListContainerComponent listContainer;
    ViewportWithOverlay listView;
    int selectedId = 0;
    juce::OwnedArray<ClickableLabel> items;
    juce::Font font;
    int animationTime;
    bool drawArrow;
    bool menuMode;
    int itemHeight = 0;
    int itemWidth = 0;
    juce::String currentText;
    bool markable = false;
    bool markedOnly = false;
    ClickableLabel filterRow { {}, 0, true, false };

    PageClickWatcher pageClickWatcher { *this };
    juce::Component::SafePointer<juce::Component> listParent;
    Pending pending = Pending::nothing;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelCustomComboBox)
};

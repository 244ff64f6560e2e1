// The editor at every size: zoom from the corner handle, the host and the file menu; the size kept
// per instance and as the default; clicks computed from the layout's own coordinates land on their
// controls at 50 to 200 %; at 200 % the pictures are drawn from their larger versions, as sharp as
// at 100 %.
#include "tests/editor/EditorInWindow.h"

#include <cmath>

namespace
{
using EditorTest::EditorFixture;
using EditorTest::EditorInWindow;

// The editor in its window at a zoom.
struct ZoomedEditor : EditorInWindow
{
    void Zoom (int percent)
    {
        editor->SetZoom (percent);
        page->setSize (editor->getWidth(), editor->getHeight());
        EditorTest::Pump (20);
    }

    // Where a point of a control's layout rectangle (fractions of its size) is in the window at
    // the zoom, computed from the layout coordinates alone: what the user sees scaled.
    juce::Point<int> Scaled (juce::Component& control, float x, float y) const
    {
        const auto layout = UI().getLocalArea (&control, control.getLocalBounds()).toFloat();
        const float zoom = (float) editor->getZoomPercent() / 100.0f;
        return juce::Point<float> ((layout.getX() + x * layout.getWidth()) * zoom,
                                   (layout.getY() + y * layout.getHeight()) * zoom).roundToInt();
    }
};

TEST_F (ZoomedEditor, ClicksLandOnTheirControlsAtEverySize)
{
    Open();
    for (const int percent : { 50, 100, 150, 200 })
    {
        SCOPED_TRACE (percent);
        Zoom (percent);
        ASSERT_EQ (editor->getBounds(), juce::Rectangle<int> (1024 * percent / 100, 512 * percent / 100));

        // A tone switch toggles.
        auto& treble = Parameter ("btn_Treble");
        const float trebleBefore = treble.getValue();
        mouse->click (Scaled (Control ("btn_Treble"), 0.5f, 0.5f));
        EditorTest::Pump (20);
        EXPECT_NE (treble.getValue(), trebleBefore) << "the tone switch";

        // A list opens where it belongs and its next entry is chosen.
        auto& amp = Parameter ("cmb_AmpType");
        const float ampBefore = amp.getValue();
        auto& box = dynamic_cast<QelCustomComboBox&> (Control ("cmb_AmpType"));
        mouse->click (Scaled (box, 0.5f, 0.5f));
        ASSERT_TRUE (EditorTest::PumpUntil ([&] { return box.isOpen(); }));
        const auto& list = box.getListView();
        EXPECT_TRUE (UI().getLocalBounds().contains (UI().getLocalArea (&list, list.getLocalBounds()))) << "inside the window";
        // An entry the user sees (the list scrolls to show the selected one) other than the selected one.
        QelCustomComboBox::ClickableLabel* item = nullptr;
        for (int i = 0; i < box.getNumItems() && item == nullptr; ++i)
            if (box.getItem (i)->getItemId() != box.getSelectedId() && list.getViewArea().contains (box.getItem (i)->getBounds()))
                item = box.getItem (i);
        ASSERT_NE (item, nullptr);
        mouse->click (Scaled (*item, 0.5f, 0.5f));
        EditorTest::Pump (20);
        EXPECT_NE (amp.getValue(), ampBefore) << "the list";
        EXPECT_EQ (box.getSelectedId(), item->getItemId());
        EditorTest::PumpUntil ([&] { return ! box.isListAttached(); });

        // A bar slider follows a drag the length of a quarter of its width, whatever the size.
        auto& delay = Parameter ("sld_DelayLevel");
        const float delayBefore = delay.getValue();
        const float direction = delayBefore > 0.5f ? -1.0f : 1.0f;
        auto& slider = Control ("sld_DelayLevel");
        const auto from = Scaled (slider, 0.5f, 0.5f);
        const auto to = Scaled (slider, 0.5f + 0.25f * direction, 0.5f);
        mouse->move (from);
        mouse->down (from);
        for (int step = 1; step <= 4; ++step)
            mouse->drag (from + (to - from) * step / 4);
        mouse->up (to);
        EditorTest::Pump (20);
        EXPECT_GT ((delay.getValue() - delayBefore) * direction, 0.05f) << "the slider moved its way";

        // The bubble points at the control it speaks of.
        auto& bubble = editor->getBubble();
        ASSERT_TRUE (bubble.isVisible());
        const auto control = UI().getLocalArea (&slider, slider.getLocalBounds());
        EXPECT_TRUE (bubble.getBounds().getHorizontalRange().contains (control.getCentreX()));
        EXPECT_LE (bubble.getBounds().getBottom(), control.getY() + 8);
    }
}

TEST_F (ZoomedEditor, TheCornerHandleKeepsTheShapeWithinHalfAndTwiceTheSize)
{
    Open();
    const struct
    {
        juce::Rectangle<int> asked;
        juce::Rectangle<int> got;
    } cases[] = {
        { { 0, 0, 3000, 1000 }, { 0, 0, 2048, 1024 } },
        { { 0, 0, 100, 100 }, { 0, 0, 512, 256 } },
        { { 0, 0, 1280, 640 }, { 0, 0, 1280, 640 } },
    };
    for (const auto& c : cases)
    {
        editor->SetZoom (100);
        editor->setBoundsConstrained (c.asked);
        EXPECT_EQ (editor->getLocalBounds(), c.got) << c.asked.toString();
    }
    // Any other shape asked for becomes 2:1.
    editor->setBoundsConstrained ({ 0, 0, 1500, 900 });
    EXPECT_EQ (editor->getWidth(), 2 * editor->getHeight());
    editor->setBoundsConstrained ({ 0, 0, 1280, 640 });
    EXPECT_EQ (editor->getZoomPercent(), 125);
    EXPECT_EQ (processor->editorZoomPercent.load(), 125) << "kept for this instance";

    // The handle itself, dragged by the mouse.
    editor->SetZoom (100);
    page->setSize (2048, 1024);
    juce::Component* corner = nullptr;
    for (auto* child : editor->getChildren())
        if (dynamic_cast<juce::ResizableCornerComponent*> (child) != nullptr)
            corner = child;
    ASSERT_NE (corner, nullptr);
    EXPECT_TRUE (corner->isVisible());
    EXPECT_EQ (corner->getBounds().getBottomRight(), editor->getLocalBounds().getBottomRight());
    const auto grip = page->getLocalPoint (corner, corner->getLocalBounds().getCentre());
    mouse->move (grip);
    mouse->down (grip);
    mouse->drag (grip + juce::Point<int> (256, 100));
    mouse->up (grip + juce::Point<int> (256, 100));
    EditorTest::Pump (20);
    EXPECT_EQ (editor->getWidth(), 2 * editor->getHeight());
    EXPECT_EQ (editor->getZoomPercent(), 125);
    EXPECT_TRUE (EditorTest::PumpUntil ([&] { return Option ("EditorZoom") == "125"; })) << "the default for new instances";
}

TEST_F (ZoomedEditor, TheFileMenuOffersTheZoomSizesInsideTheWindow)
{
    Open();
    editor->OfferKeyboardToggle (false, [] {}); // the standalone program's two rows more
    auto& menu = *Widget<QelCustomComboBox> ("cmb_FileMenu", "MAIN");
    mouse->click (At ("cmb_FileMenu"));
    ASSERT_TRUE (EditorTest::PumpUntil ([&] { return menu.isOpen(); }));
    auto& view = menu.getListView();
    EditorTest::PumpUntil ([&] { return ! juce::Desktop::getInstance().getAnimator().isAnimating (&view); });
    EXPECT_LE (view.getBottom(), 512) << "inside the window";
    EXPECT_GE (view.getHeight(), menu.getListContainer().getHeight()) << "every row shown, nothing scrolled away";

    QelCustomComboBox::ClickableLabel* zoomEntry = nullptr;
    for (int i = 0; i < menu.getNumItems(); ++i)
        if (menu.getItem (i)->getText() == "Zoom...")
            zoomEntry = menu.getItem (i);
    ASSERT_NE (zoomEntry, nullptr);
    mouse->click (page->getLocalPoint (zoomEntry, zoomEntry->getLocalBounds().getCentre()));

    auto& sizes = *Widget<QelCustomComboBox> ("cmb_Zoom", "MAIN");
    ASSERT_TRUE (EditorTest::PumpUntil ([&] { return sizes.isOpen(); })) << "the sizes open after the menu";
    EXPECT_EQ (sizes.getSelectedId(), 100) << "the current size is marked";
    EXPECT_LE (sizes.getListView().getBottom(), 512);
    QelCustomComboBox::ClickableLabel* larger = nullptr;
    for (int i = 0; i < sizes.getNumItems(); ++i)
        if (sizes.getItem (i)->getItemId() == 150)
            larger = sizes.getItem (i);
    ASSERT_NE (larger, nullptr);
    mouse->click (page->getLocalPoint (larger, larger->getLocalBounds().getCentre()));
    EditorTest::Pump (20);

    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (1536, 768));
    EXPECT_EQ (Option ("EditorZoom"), "150");
    EXPECT_EQ (processor->editorZoomPercent.load(), 150);
}

// A host's display scale enlarges the editor itself: no transform on the editor (which some hosts
// crop), none through the framework's global scale factor.
TEST_F (EditorFixture, TheHostsScaleResizesTheEditorItself)
{
    Start();
    const struct
    {
        int zoom;
        float hostScale;
        juce::Rectangle<int> size;
    } cases[] = {
        { 100, 2.0f, { 2048, 1024 } },
        { 150, 1.5f, { 2304, 1152 } },
        { 50, 1.25f, { 640, 320 } },
        { 100, std::nanf (""), { 1024, 512 } },
        { 100, -3.0f, { 1024, 512 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.hostScale);
        editor->SetZoom (c.zoom);
        editor->setScaleFactor (c.hostScale);
        EXPECT_EQ (editor->getBounds(), c.size);
        EXPECT_TRUE (editor->getTransform().isIdentity());
        EXPECT_EQ (editor->getZoomPercent(), c.zoom) << "the zoom stays the user's";
        EXPECT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);
        const auto* constrainer = editor->getConstrainer();
        EXPECT_EQ (constrainer->getMaximumWidth(), 2 * c.size.getWidth() * 100 / c.zoom);
    }
}

// The size travels in the plug-in state; states without it (older versions) and broken ones leave
// the size alone, and the options' default decides for a new instance.
TEST_F (EditorFixture, EachInstanceKeepsItsSizeInItsState)
{
    Start();
    editor->SetZoom (150);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    const auto xml = juce::AudioProcessor::getXmlFromBinary (state.getData(), (int) state.getSize());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getIntAttribute ("StateVersion"), 2);
    EXPECT_EQ (xml->getFirstChildElement()->getTagName(), "Program") << "readers that take the first child";
    holder.reset();
    processor->SetGlobalOption ("EditorZoom", "75"); // another instance chose 75 % since

    const auto reopenedWith = [this] (const juce::MemoryBlock& blob)
    {
        holder.reset();
        processor = std::make_unique<KlavexAudioProcessor> (data.Path());
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
        holder.reset (processor->createEditor());
        return dynamic_cast<KlavexAudioProcessorEditor&> (*holder).getZoomPercent();
    };
    EXPECT_EQ (reopenedWith (state), 150) << "this instance's own size";

    const auto variant = [&xml] (const std::function<void (juce::XmlElement&)>& change)
    {
        auto copy = *xml;
        change (copy);
        juce::MemoryBlock blob;
        juce::AudioProcessor::copyXmlToBinary (copy, blob);
        return blob;
    };
    const struct
    {
        const char* what;
        std::function<void (juce::XmlElement&)> change;
    } ignored[] = {
        { "an older state without it", [] (auto& root) { root.removeChildElement (root.getChildByName ("Editor"), true); root.removeAttribute ("StateVersion"); } },
        { "too large", [] (auto& root) { root.getChildByName ("Editor")->setAttribute ("Zoom", "9999"); } },
        { "too small", [] (auto& root) { root.getChildByName ("Editor")->setAttribute ("Zoom", "10"); } },
        { "negative", [] (auto& root) { root.getChildByName ("Editor")->setAttribute ("Zoom", "-150"); } },
        { "no number", [] (auto& root) { root.getChildByName ("Editor")->setAttribute ("Zoom", "big"); } },
        { "beyond every int", [] (auto& root) { root.getChildByName ("Editor")->setAttribute ("Zoom", "99999999999999999999"); } },
    };
    for (const auto& c : ignored)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (reopenedWith (variant (c.change)), 75) << "the default for new instances";
    }

    // An older state's parameters load as before.
    const auto older = variant ([] (auto& root) { root.removeChildElement (root.getChildByName ("Editor"), true); });
    const auto restore = processor->RestoreState (older.getData(), (int) older.getSize());
    EXPECT_TRUE (restore.recognised);
    EXPECT_EQ (restore.parametersSet, Klavex::numParameters);

    // A state restored while the editor is open brings its size along.
    processor->setStateInformation (state.getData(), (int) state.getSize());
    EditorTest::Pump (30);
    EXPECT_EQ (dynamic_cast<KlavexAudioProcessorEditor&> (*holder).getZoomPercent(), 150);
    EXPECT_EQ (holder->getWidth(), 1536);
}

TEST_F (EditorFixture, ANewInstanceTakesTheDefaultSizeWithinItsRange)
{
    const std::pair<const char*, int> cases[] = { { "125", 125 }, { "300", 200 }, { "20", 50 }, { "x", 100 }, { "", 100 } };
    for (const auto& [text, zoom] : cases)
    {
        SCOPED_TRACE (text);
        holder.reset();
        processor.reset();
        {
            KlavexAudioProcessor options (data.Path());
            options.SetGlobalOption ("EditorZoom", text);
        }
        Start();
        EXPECT_EQ (editor->getZoomPercent(), zoom);
        EXPECT_EQ (editor->getWidth(), 1024 * zoom / 100);
    }
}
} // namespace

namespace
{
// The left outline of a tone switch at the editor's zoom: the pixels, along a row through its lit
// lower face, between the black shadow it casts into its slot and its face, where the darker side
// wall is. Pixels count as shadow or face within 15 % of the contrast between the two; a picture
// stretched to twice its size blurs every edge over a pixel or two more.
int ToneSwitchOutlineWidth (KlavexAudioProcessorEditor& editor, juce::Component& toneSwitch)
{
    const float zoom = (float) editor.getZoomPercent() / 100.0f;
    const auto shot = editor.createComponentSnapshot (editor.getLocalBounds(), false, 1.0f);
    const auto layout = editor.getPluginUI()->getLocalArea (&toneSwitch, toneSwitch.getLocalBounds()).toFloat();
    const int y = juce::roundToInt ((layout.getY() + 124.0f) * zoom);
    const int left = juce::roundToInt (layout.getX() * zoom);
    const auto luminance = [&] (float layoutX)
    { return shot.getPixelAt (left + juce::roundToInt (layoutX * zoom), y).getPerceivedBrightness(); };

    const float face = luminance (11.0f);
    float black = face;
    for (float x = 0.0f; x < 11.0f; x += 1.0f / zoom)
        black = juce::jmin (black, luminance (x));
    const float margin = 0.15f * (face - black);
    int lastBlack = -1, firstFace = -1;
    for (int i = 0; i < juce::roundToInt (11.0f * zoom); ++i)
    {
        const float l = shot.getPixelAt (left + i, y).getPerceivedBrightness();
        if (l <= black + margin)
            lastBlack = i;
        else if (l >= face - margin && lastBlack >= 0 && firstFace < 0)
            firstFace = i;
    }
    if (lastBlack < 0 || firstFace < 0)
        return -1;
    return firstFace - lastBlack - 1;
}
} // namespace

TEST_F (EditorFixture, AtTwiceTheSizeEdgesAreAsSharpAsAt100Percent)
{
    Start();
    auto& toneSwitch = *Widget<juce::Component> ("btn_Treble", "MAIN");
    const int at100 = ToneSwitchOutlineWidth (*editor, toneSwitch);
    ASSERT_GT (at100, 0) << "the side wall is seen at all";
    editor->SetZoom (200);
    EXPECT_EQ (ToneSwitchOutlineWidth (*editor, toneSwitch), 2 * at100) << "twice as wide, no wider";
}

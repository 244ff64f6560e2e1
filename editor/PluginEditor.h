#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <array>
#include <functional>
#include <memory>

#include "core/Parameters.h"

#include "editor/HtmlBrowser.h"
#include "editor/QelAnimatedAboutScreen.h"
#include "editor/QelDialogWindow.h"
#include "editor/QelLogo.h"

class KlavexAudioProcessor;
class PluginUI;
class QelCustomComboBox;
class MobileStyleTextEditor;
class MidiKeyboardWithOverlays;

// The instrument's window content. It builds the interface from the embedded layout, wires the
// widgets with special IDs to the processor, the program bank and the global options, lays its
// own overlays over it (dialog, logo, value bubble, about screen) and scales it to its size.
//
// Message thread only. What the processor has to show (values changed, the program changed, a
// retuning ended) the editor takes from what the processor publishes (EditorNews) on each tick of
// its timer; it reaches the processor through its parameters, program calls and the lock-free
// command paths, never the audio-thread objects.
class KlavexAudioProcessorEditor : public juce::AudioProcessorEditor,
                                   public juce::KeyListener,
                                   public juce::Timer,
                                   public juce::MidiKeyboardState::Listener,
                                   public juce::FileDragAndDropTarget
{
public:
    using HtmlBrowser = ::HtmlBrowser;

    explicit KlavexAudioProcessorEditor (KlavexAudioProcessor&);
    ~KlavexAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    // Listens to the dialog's keys: notes that the dialog, open, answers this one.
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    // Escape closes the about screen, the manual and the settings pages, as their close buttons
    // do; the dialog and the text entries answer it themselves. Ctrl+Z undoes, Ctrl+Shift+Z redoes.
    bool keyPressed (const juce::KeyPress&) override;
    void timerCallback() override;
    // Shows what the processor published since the last look; every tick of the timer does.
    void ShowNews();
    void handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity) override;
    // Program files (.klavex, .klavexbank) dropped on the window are imported.
    bool isInterestedInFileDrag (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void FillProgramLists();
    // Shows, once, what the processor found wrong with the data folder's files when it started.
    void ShowDataNotices();
    void ShowBubbleForParameter (const juce::String& parameterID, double plainValue);
    void ShowAboutScreen();

    // The size: `zoom` percent of the design size (50 to 200, always 2:1) times the host's display
    // scale. The corner handle, the host's window and the file menu's zoom sizes change it; this
    // instance keeps it in its state, and the last one chosen is the default for new instances.
    void SetZoom (int percent);
    int getZoomPercent() const noexcept { return zoomPercent; }
    float getHostScale() const noexcept { return hostScale; }
    // The host's display scale (LV2 ui:scaleFactor, VST3 content scale). The editor grows by it
    // itself, instead of the framework's transform of the whole editor (which some Linux hosts
    // crop); the framework's global scale factor is never touched.
    void setScaleFactor (float newScale) override;

    // The standalone program's on-screen keyboard: an entry at the end of the file menu ("Show
    // Keyboard" or "Hide Keyboard" as `keyboardShown` says) calls `toggle`. Called again to rename it.
    void OfferKeyboardToggle (bool keyboardShown, std::function<void()> toggle);

    // How the editor asks for files: the framework's file chooser, replaced in tests. A question
    // to save asks for one file (`proposal` first); one to open for one or, when `many`, several.
    // The answer gets the chosen files, none when the user cancelled.
    struct FileQuestion
    {
        juce::String title;
        juce::File proposal;
        juce::String patterns; // "*.klavex;*.klavexbank"
        bool saving = false;
        bool many = false;
    };
    using FileAnswer = std::function<void (const juce::Array<juce::File>&)>;
    std::function<void (const FileQuestion&, FileAnswer)> askForFiles;

    // Program files. Imports add the readable files' programs to the bank (refused files are
    // listed with their reasons) and select the first added one.
    void ImportProgramFiles (const juce::Array<juce::File>& files);
    void ExportCurrentProgramTo (const juce::File& file);
    void ExportBankTo (const juce::File& file);
    // Asks, then replaces the bank by the programs of `file`.
    void ImportBankFrom (const juce::File& file);

    // The command handler: every widget action of the interface (product code, widget ID, value).
    void HandleCommand (const juce::String& widgetID, double value);

    // Inspection (tests, screenshots).
    PluginUI* getPluginUI() const noexcept { return pluginUI.get(); }
    QelDialogWindow& getDialog() noexcept { return *dialog; }
    CQelLogo& getLogo() noexcept { return *logo; }
    QelAnimatedAboutScreen* getAboutScreen() const noexcept { return aboutScreen.get(); }
    juce::BubbleMessageComponent& getBubble() noexcept { return *bubble; }
    QelCustomComboBox* getProgramList() const noexcept { return programList; }
    MobileStyleTextEditor* getTextEntry() const noexcept { return textEntry.get(); }
    HtmlBrowser& getBrowser() noexcept { return browser; }
    const juce::String& getBubbleText() const noexcept { return lastBubbleText; }

    // The timer's interval while something moves (sound, the about screen), and while nothing
    // does: then it only looks for news and sound, at a pace that costs next to nothing.
    static constexpr int timerMilliseconds = 33;
    static constexpr int restingTimerMilliseconds = 100;

private:
    int designWidth = 1024, designHeight = 512;
    int zoomPercent = 100;
    float hostScale = 1.0f;
    bool zoomFollowsSize = false; // off while the editor sets its own size
    // Writes the zoom as the default for new instances once the size has settled (a drag of the
    // corner resizes many times a second; the options file is written once).
    struct ZoomDefaultWriter : juce::Timer
    {
        std::function<void()> write;
        void timerCallback() override
        {
            stopTimer();
            write();
        }
    } zoomDefaultWriter;
    KlavexAudioProcessor& processor;
    std::unique_ptr<PluginUI> pluginUI;
    QelCustomComboBox* programList = nullptr;
    std::unique_ptr<MobileStyleTextEditor> textEntry;
    std::unique_ptr<QelDialogWindow> dialog;
    std::unique_ptr<CQelLogo> logo;
    std::unique_ptr<QelAnimatedAboutScreen> aboutScreen;
    juce::MidiKeyboardState keyboardState;
    std::unique_ptr<MidiKeyboardWithOverlays> keyboard;
    std::unique_ptr<juce::BubbleMessageComponent> bubble;
    HtmlBrowser browser;
    std::unique_ptr<juce::Label> entryHint; // the name entry's hint, inside textEntry
    juce::String lastBubbleText;
    bool keyAnsweredByDialog = false;
    std::function<void()> keyboardToggle;

    void MakeUI();
    // Zoom (EditorZoom.cpp).
    int InitialZoom();
    void MakeResizable();
    void ApplySizeLimits();
    juce::Rectangle<int> SizeForZoom (int percent) const;
    // resized(): the zoom follows a size the user or the host chose.
    void NoteZoomOfScale (float scale);
    void WriteZoomDefault();
    // A state restored while the editor is open brings its size along.
    void FollowStoredZoom();
    void OpenZoomChoices();
    void ShowGlobalOptions();
    void CreateOnScreenKeyboard();

    // Commands (EditorCommands.cpp).
    bool HandlePageCommand (const juce::String& widgetID);
    bool HandleHelpCommand (const juce::String& widgetID);
    bool HandleGlobalOptionCommand (const juce::String& widgetID, double value);
    bool HandleProgramCommand (const juce::String& widgetID, double value);
    void ChangeGlobalTuning (double value);
    void OpenProgramNameEntry();
    void SaveProgramAs (const juce::String& name);
    void StoreProgram (const juce::String& name);
    void ShowSaveError();
    void OpenRenameEntry();
    void RenameCurrentProgram (const juce::String& name);
    bool RefuseEmptyName (const juce::String& name); // true (and says so) when it is empty
    juce::String CurrentProgramName(); // empty when the current index is outside the list
    void OpenSearchEntry();
    void SearchManual (const juce::String& text);
    void HandleFileMenu (int itemID);
    // A program chosen in the editor (list, previous, next): an undo step.
    void SelectProgram (int index);
    // The file menu's "Undo ..." and "Redo ..." entries: what they would do, dimmed when nothing.
    void ShowUndoMenuItems();
    bool HandleUndoKey (const juce::KeyPress& key);
    void DeleteCurrentProgram();
    // Program files and favourites (EditorProgramFiles.cpp).
    void SetUpFavourites();
    void ToggleFavourite (int index);
    void AskForExportFile (bool wholeBank);
    void AskForImportFiles (bool wholeBank);
    void AskWithFileChooser (const FileQuestion& question, FileAnswer answer);
    std::unique_ptr<juce::FileChooser> fileChooser;
    juce::File programFilesFolder; // where the last program file was chosen
    void SetParameterFromWidget (const juce::String& parameterID, double value);
    // A widget's drag begins or ends: the host hears one change gesture for the whole drag.
    void HandleGesture (const juce::String& widgetID, bool starting);
    void EndOpenGestures();
    // Per parameter, how many widget drags are under way (the host's gesture is open while > 0).
    std::array<int, Klavex::numParameters> openGestures {};
    void ShowProgramSelection();
    void ShowProgramName();
    // The controls of the parameters whose bits are set in `which`, from the sounding values.
    void ShowValues (std::uint32_t which);
    // The editor's own keys (see keyPressed); whether it used the key.
    bool HandleKey (const juce::KeyPress& key);
    MobileStyleTextEditor& ReplaceTextEntry (int maximumLength);

    // The plain value a widget of this parameter shows (+1 for lists).
    double WidgetValueOfParameter (int index) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KlavexAudioProcessorEditor)
};
